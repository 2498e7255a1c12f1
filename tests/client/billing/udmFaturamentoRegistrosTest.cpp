// The billing module's records against the stand-in: which handlers each kind
// of dataset binds, what the change log keeps of posts and deletes (only what
// the server took), and the small rules of single registers.
#include "tests/client/billing/FaturamentoFixture.h"

#include "client/utils/uQVUtils.h"
#include "platform/data/Exceptions.h"

namespace {

using teste::Faturamento;

class RegistrosFaturamento : public Faturamento {
protected:
    TClientDataSet& Abre(TClientDataSet& ds)
    {
        ds.Close();
        ds.Open();
        return ds;
    }
    void Insere(TClientDataSet& ds, std::initializer_list<std::pair<const char*, QVariant>> valores)
    {
        ds.Append();
        for (const auto& [campo, valor] : valores)
            ds.FieldByName(QLatin1String(campo)).SetAsVariant(valor);
        ds.Post();
    }
};

// Which events each kind of dataset binds, and how its deletes are logged.
TEST_F(RegistrosFaturamento, EachKindOfDatasetBindsItsHandlers)
{
    TdmFaturamento& m = *modulo;
    struct Caso {
        TClientDataSet& ds;
        bool reconcilia, aplicaPost, aplicaExclusao, cancela, logaPost, antesExclusao;
    };
    const Caso casos[] = {
        {m.cdsDadosCliente, false, false, false, false, false, false},  // no handler at all
        {m.cdsMovtoNotaGNRE, false, false, false, false, false, false},
        {m.cdsConCliente, true, false, false, false, false, false},     // read only
        {m.cdsCon, true, false, false, false, false, false},
        {m.cdsItemEstoque, true, false, true, true, false, false},      // posts stay pending
        {m.cdsRefCSTIPI, true, true, false, true, false, false},        // deletes stay pending
        {m.cdsBanco, true, true, true, true, false, false},             // shared handlers only
        {m.cdsRegiao, true, true, true, true, true, true},              // logged, copy before delete
        {m.cdsProfissao, true, true, true, true, true, true},           // logged, "E" at once
        {m.cdsCEP, true, true, true, true, true, false},                // posts logged, deletes not
        {m.cdsMovtoNotaItem, true, true, true, true, true, false},
        {m.cdsCFOPorUF, true, true, true, true, false, false},          // log handlers not bound
        {m.cdsContatosFCX, true, true, true, true, true, false},        // its own check before a post
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ds.Name.toStdString());
        EXPECT_EQ(bool(c.ds.OnReconcileError), c.reconcilia);
        EXPECT_EQ(bool(c.ds.AfterPost), c.aplicaPost);
        EXPECT_EQ(bool(c.ds.AfterDelete), c.aplicaExclusao);
        EXPECT_EQ(bool(c.ds.AfterCancel), c.cancela);
        EXPECT_EQ(bool(c.ds.BeforePost), c.logaPost);
        EXPECT_EQ(bool(c.ds.BeforeDelete), c.antesExclusao);
    }
    // The registers whose log handlers are kept but not bound still know their table.
    const billing::TabelaLogada* cfop = m.Registro().tabela(m.cdsCFOPorUF);
    ASSERT_NE(cfop, nullptr);
    EXPECT_EQ(cfop->tabela, QStringLiteral("FAT_CFOP_UF"));
    EXPECT_FALSE(cfop->logaPost);
    EXPECT_EQ(cfop->exclusao, billing::ExclusaoLog::Nenhuma);
    EXPECT_EQ(m.Registro().tabela(m.cdsProfissao)->exclusao, billing::ExclusaoLog::Imediata);
    EXPECT_EQ(m.Registro().tabela(m.cdsBanco), nullptr);
    // The download authorisations carry the definition of their client before any row comes.
    const TFieldDef* cliente = m.cdsAutorizaDownloadNfe.FieldDefs.Find(QStringLiteral("CLIENTE"));
    ASSERT_NE(cliente, nullptr);
    EXPECT_EQ(cliente->DataType, ftFMTBcd);
    EXPECT_TRUE(cliente->Required);
}

// Edit logs "A", insert "I", with the region's code as key; a post step in
// browse mode logs nothing. Every entry is committed with its row.
TEST_F(RegistrosFaturamento, APostLogsItsTypeAndKey)
{
    TClientDataSet& ds = Abre(modulo->cdsRegiao);
    ASSERT_TRUE(ds.Locate(QStringLiteral("REGIAO"), QStringLiteral("SUL")));
    ds.Edit();
    ds.FieldByName(QStringLiteral("DES_REGIAO")).SetAsString(QStringLiteral("SUL DO PAIS"));
    ds.Post();
    Insere(ds, {{"REGIAO", QStringLiteral("OESTE")}, {"DES_REGIAO", QStringLiteral("REGIAO OESTE")}});
    modulo->Registro().logaPost(ds);  // browse mode

    EXPECT_EQ(Logs(), (QStringList{QStringLiteral("A FAT_REGIAO SUL"), QStringLiteral("I FAT_REGIAO OESTE")}));
    EXPECT_EQ(Valor(QStringLiteral("select DES_REGIAO from FAT_REGIAO where REGIAO = 'SUL'")).toString(),
              QStringLiteral("SUL DO PAIS"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from FAT_REGIAO where REGIAO = 'OESTE'")).toInt(), 1);
    EXPECT_FALSE(conexao.EmTransacao());
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// Copy form: a refused delete comes back and logs nothing; an accepted one
// logs "E" with the key read from the copy's old values.
TEST_F(RegistrosFaturamento, ACopyDeleteLogsOnlyWhatTheServerTook)
{
    TClientDataSet& ds = Abre(modulo->cdsRegiao);
    Recusa(QStringLiteral("DELETE"), QStringLiteral("FAT_REGIAO"));
    ASSERT_TRUE(ds.Locate(QStringLiteral("REGIAO"), QStringLiteral("SUL")));
    dialogos.expectReconcile(raCancel);
    ds.Delete();
    ASSERT_EQ(dialogos.asked().size(), 1);
    EXPECT_EQ(dialogos.asked()[0].name, QStringLiteral("Erro na Alteração"));
    EXPECT_TRUE(ds.Locate(QStringLiteral("REGIAO"), QStringLiteral("SUL")));
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_TRUE(Logs().isEmpty());
    EXPECT_FALSE(conexao.EmTransacao());

    Sql(QStringLiteral("DROP TRIGGER RECUSA_DELETE_FAT_REGIAO;"));
    ASSERT_TRUE(ds.Locate(QStringLiteral("REGIAO"), QStringLiteral("NORTE")));
    ds.Delete();
    EXPECT_EQ(Logs(), QStringList{QStringLiteral("E FAT_REGIAO NORTE")});
    ASSERT_NE(modulo->cdsLcDelete(), nullptr);
    EXPECT_EQ(modulo->cdsLcDelete()->FieldByName(QStringLiteral("REGIAO")).AsString(), QStringLiteral("NORTE"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from FAT_REGIAO where REGIAO = 'NORTE'")).toInt(), 0);
    EXPECT_FALSE(conexao.EmTransacao());
}

// At-once form: the "E" is written before the apply, in the apply's
// transaction, so a delete the server refuses keeps no "E".
TEST_F(RegistrosFaturamento, AnAtOnceDeleteKeepsNoLogWhenRefused)
{
    TClientDataSet& ds = Abre(modulo->cdsProfissao);
    Recusa(QStringLiteral("DELETE"), QStringLiteral("FAT_PROFISSAO"));
    ASSERT_TRUE(ds.Locate(QStringLiteral("PROFISSAO"), QStringLiteral("ENG")));
    dialogos.expectReconcile(raCancel);
    ds.Delete();
    EXPECT_TRUE(ds.Locate(QStringLiteral("PROFISSAO"), QStringLiteral("ENG")));
    EXPECT_TRUE(Logs().isEmpty());
    EXPECT_FALSE(conexao.EmTransacao());

    Sql(QStringLiteral("DROP TRIGGER RECUSA_DELETE_FAT_PROFISSAO;"));
    ds.Delete();
    EXPECT_EQ(Logs(), QStringList{QStringLiteral("E FAT_PROFISSAO ENG")});
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from FAT_PROFISSAO where PROFISSAO = 'ENG'")).toInt(), 0);
}

// A line of an invoice is deleted at once and not logged; the cross
// reference's key starts with the dealership.
TEST_F(RegistrosFaturamento, LinesDeleteUnloggedAndCrossReferencesKeyByDealershipFirst)
{
    const QString linhas = QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where EMPRESA = 1 and REVENDA = 1");
    const int antes = Valor(linhas).toInt();
    ASSERT_GT(antes, 0);
    TClientDataSet& itens = modulo->cdsMovtoNotaItem;
    itens.Params.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    itens.Params.ParamByName(QStringLiteral("REVENDA")).SetAsInteger(1);
    Abre(itens).Delete();
    EXPECT_EQ(Valor(linhas).toInt(), antes - 1);
    EXPECT_TRUE(Logs().isEmpty());

    TClientDataSet& ref = modulo->cdsReferenciaCruzada;
    ref.Params.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    ref.Params.ParamByName(QStringLiteral("REVENDA")).SetAsInteger(3);
    Insere(Abre(ref), {{"EMPRESA", 1}, {"REVENDA", 3}, {"TIPO_TRANSACAO", QStringLiteral("V02")}});
    EXPECT_EQ(Logs(), QStringList{QStringLiteral("I FAT_REFERENCIA_CRUZADA 3-1-V02")});
}

// A cancel drops every pending change of a dataset that keeps them, and
// leaves a dataset without any as it was.
TEST_F(RegistrosFaturamento, ACancelDropsThePendingChanges)
{
    TClientDataSet& estoque = modulo->cdsItemEstoque;  // posts stay pending
    estoque.FieldDefs.Add(QStringLiteral("EMPRESA"), ftInteger);
    estoque.FieldDefs.Add(QStringLiteral("ITEM_ESTOQUE"), ftString, 20);
    estoque.CreateDataSet();
    Insere(estoque, {{"EMPRESA", 1}, {"ITEM_ESTOQUE", QStringLiteral("FILTRO-01")}});
    Insere(estoque, {{"EMPRESA", 1}, {"ITEM_ESTOQUE", QStringLiteral("VELA-02")}});
    ASSERT_EQ(estoque.ChangeCount(), 2);
    estoque.Append();
    estoque.Cancel();
    EXPECT_EQ(estoque.ChangeCount(), 0);
    EXPECT_EQ(estoque.RecordCount(), 0);

    TClientDataSet& regiao = Abre(modulo->cdsRegiao);
    const int linhas = regiao.RecordCount();
    regiao.Append();
    regiao.FieldByName(QStringLiteral("REGIAO")).SetAsString(QStringLiteral("LESTE"));
    regiao.Cancel();
    EXPECT_EQ(regiao.RecordCount(), linhas);
    EXPECT_EQ(regiao.ChangeCount(), 0);
    EXPECT_TRUE(Logs().isEmpty());
}

// A target without a month stays in insert mode silently; one without a
// value is stored as 0. The month shows as "YYYY/MM".
TEST_F(RegistrosFaturamento, SalespersonTargetsNeedAMonth)
{
    TClientDataSet& ds = modulo->cdsObjetivoVendedor;
    for (const char* p : {"Empresa", "Revenda"})
        ds.Params.ParamByName(QLatin1String(p)).SetAsInteger(1);
    ds.Params.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(4501);
    Abre(ds);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ANO_MES")).DisplayText(), QStringLiteral("2026/03"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VAL_OBJETIVO")).DisplayText(), QStringLiteral("150.000,00"));

    ds.Append();
    for (const char* c : {"EMPRESA", "REVENDA"})
        ds.FieldByName(QLatin1String(c)).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("VENDEDOR")).SetAsInteger(4501);
    EXPECT_THROW(ds.Post(), EAbort);
    EXPECT_EQ(ds.State(), dsInsert);
    ds.FieldByName(QStringLiteral("ANO_MES")).SetAsInteger(202604);
    ds.Post();
    EXPECT_EQ(Valor(QStringLiteral("select VAL_OBJETIVO from FAT_OBJETIVO_VENDEDOR where VENDEDOR = 4501 and ANO_MES = 202604")),
              QVariant(0));
    EXPECT_EQ(Logs(), QStringList{QStringLiteral("I FAT_OBJETIVO_VENDEDOR 1-1-4501-202604")});
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// The new extension password goes encrypted into the row; the clear text and
// the flag are gone after the post, also when the server refused it.
TEST_F(RegistrosFaturamento, TheExtensionPasswordIsStoredEncryptedAndForgotten)
{
    TClientDataSet& ds = modulo->cdsCadVendedor;
    for (const char* p : {"Empresa", "Revenda"})
        ds.Params.ParamByName(QLatin1String(p)).SetAsInteger(1);
    Abre(ds);
    ds.Append();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FUNCAO")).AsString(), QStringLiteral("V"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PARTICIPA_CHECKIN")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VISIVEL_OPERACOES_SITE")).AsString(), QStringLiteral("N"));
    for (const char* c : {"EMPRESA", "REVENDA"})
        ds.FieldByName(QLatin1String(c)).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("VENDEDOR")).SetAsInteger(4502);
    modulo->sPbSenhaRamal = QStringLiteral("4321");
    modulo->bPbSenhaAlterada = true;
    ds.Post();
    const QString gravada =
        Valor(QStringLiteral("select SENHA_RAMAL from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1 and VENDEDOR = 4502")).toString();
    EXPECT_NE(gravada, QStringLiteral("4321"));
    EXPECT_EQ(DeCript(gravada), QStringLiteral("4321"));
    EXPECT_TRUE(modulo->sPbSenhaRamal.isEmpty());
    EXPECT_FALSE(modulo->bPbSenhaAlterada);
    EXPECT_EQ(Logs(), QStringList{QStringLiteral("I FAT_VENDEDOR 1-1-4502")});

    Recusa(QStringLiteral("UPDATE"), QStringLiteral("FAT_VENDEDOR"));
    ds.Edit();
    modulo->sPbSenhaRamal = QStringLiteral("9999");
    modulo->bPbSenhaAlterada = true;
    dialogos.expectReconcile(raCancel);
    ds.Post();
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_FALSE(modulo->bPbSenhaAlterada);
    EXPECT_EQ(DeCript(Valor(QStringLiteral("select SENHA_RAMAL from FAT_VENDEDOR where VENDEDOR = 4502")).toString()),
              QStringLiteral("4321"));
    EXPECT_EQ(Logs().size(), 1);
}

// Defaults and stamps of single registers.
TEST_F(RegistrosFaturamento, SmallRulesFillTheirFields)
{
    TClientDataSet& saida = Abre(modulo->cdsTipoSaida);
    Insere(saida, {{"TIPO_SAIDA", QStringLiteral("B")}});
    EXPECT_EQ(Valor(QStringLiteral("select ATUALIZA_DEMANDA from FAT_TIPO_SAIDA where TIPO_SAIDA = 'B'")).toString(),
              QStringLiteral("N"));

    TClientDataSet& cep = Abre(modulo->cdsCEP);
    EXPECT_EQ(cep.FieldByName(QStringLiteral("CEP")).EditMask, QStringLiteral("!00000\\-999;0;_"));
    ASSERT_TRUE(cep.Locate(QStringLiteral("CEP"), QStringLiteral("01310100")));
    cep.Edit();
    cep.FieldByName(QStringLiteral("LOGRADOURO")).SetAsString(QStringLiteral("AV. PAULISTA"));
    cep.Post();
    EXPECT_EQ(Valor(QStringLiteral("select DTA_ULT_ALTERACAO from FAT_CEP where CEP = '01310100'")).toDouble(),
              EncodeDate(2026, 5, 10));

    // Company and dealership of a new row come from the session, whatever
    // the dataset's parameters say.
    apl.SetEmpresa(3);
    apl.SetRevenda(7);
    for (TClientDataSet* ds : {&modulo->cdsRefTransacaoOrigem, &modulo->cdsCadatroMaqCartaoPOS, &modulo->cdsMapaTransferencia}) {
        SCOPED_TRACE(ds->Name.toStdString());
        ds->FieldDefs.Add(QStringLiteral("EMPRESA"), ftInteger);
        ds->FieldDefs.Add(QStringLiteral("REVENDA"), ftInteger);
        ds->CreateDataSet();
        ds->Append();
        EXPECT_EQ(ds->FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 3);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("REVENDA")).AsInteger(), 7);
        ds->Cancel();
    }
    EXPECT_EQ(Logs(), (QStringList{QStringLiteral("I FAT_TIPO_SAIDA B"), QStringLiteral("A FAT_CEP 01310100")}));
}

}  // namespace
