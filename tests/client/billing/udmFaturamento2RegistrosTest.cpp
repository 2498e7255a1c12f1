// The second billing module's write-through and change log against the
// stand-in on a copy of the demo database: the table and key each logged
// dataset writes, deletes logged from the copy taken before them, and the
// faults mended here: a change the server refuses leaves no log row (the log
// and the apply share one transaction, rolled back before the reconcile dialog
// opens), a caller's transaction is joined and left to the caller, and a
// reduction's substitution rows go only when the reduction goes. Also the
// formats set on open and the expense-process checks.
#include <QDate>

#include <gtest/gtest.h>

#include "client/billing/udmFaturamento2.h"
#include "client/general/ServicosGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/Exceptions.h"
#include "server/modules/TdmFaturamento2Server.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"

namespace {

using DataSetDoModulo = TClientDataSet TdmFaturamento2::*;

const QString kMoeda = QStringLiteral("###,###,##0.00");

// A list of log entries, one a line, as a failed comparison prints it.
std::string Linhas(const QStringList& l)
{
    return l.join(u'\n').toStdString();
}

// Reconcile dialogs and refusals that note whether the connection had a
// transaction open when they came up.
class DialogosComTransacao : public testsupport::DialogScript {
public:
    std::function<bool()> emTransacao;
    QList<bool> abertas;
    TReconcileAction reconcileError(ui::ReconcileRequest& pedido) override
    {
        abertas << emTransacao();
        return DialogScript::reconcileError(pedido);
    }
    TModalResult messageDlg(const ui::MessageRequest& pedido) override
    {
        abertas << emTransacao();
        return DialogScript::messageDlg(pedido);
    }
};

// Company 1, dealership 1, user 7. The change log writes one header row
// (type, table) and one item row (the key) in the open transaction, and
// remembers what it was asked ("type table key").
class Registros : public ::testing::Test {
protected:
    Registros()
    {
        teste::ConectaDireto(apl, conexao, servidor->port());
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetUsuario(7);
        apl.SetDataProcessamento(FromQDate(QDate(2026, 3, 18)));
        Aplicacao = &apl;
        dialogos.emTransacao = [this] { return conexao.EmTransacao(); };
        logInicial = Conta(QStringLiteral("select coalesce(max(LOG_CADASTROS), 0) from GER_LOG_CADASTROS"));
        general::servicosGeral().gravaLogAlteracao = [this](TClientDataSet&, const QString& tabela, const QString& chave,
                                                            const QString& tipo, int, int) {
            pedidos << tipo + u' ' + tabela + u' ' + chave;
            EXPECT_TRUE(conexao.EmTransacao()) << "log written outside a transaction";
            const int numero =
                conexao.ExecutaSQLInteger(QStringLiteral("select coalesce(max(LOG_CADASTROS), 0) + 1 from GER_LOG_CADASTROS"));
            EXPECT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into GER_LOG_CADASTROS (LOG_CADASTROS, EMPRESA, REVENDA, "
                                                          "USUARIO, TIPO_ALTERACAO, TABELA) values (%1, 1, 1, 7, '%2', '%3')")
                                               .arg(numero)
                                               .arg(tipo, tabela)));
            EXPECT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into GER_LOG_CADASTROS_ITENS (LOG_CADASTROS, CAMPO, "
                                                          "CONTEUDO_CHAVE) values (%1, 'X', '%2')")
                                               .arg(numero)
                                               .arg(chave)));
        };
        modulo = std::make_unique<TdmFaturamento2>(&conexao);
        dmFaturamento2 = modulo.get();
    }
    ~Registros() override
    {
        general::servicosGeral() = {};
        dmFaturamento2 = nullptr;
        Aplicacao = nullptr;
    }

    // A count read from the database itself: what is committed.
    int Conta(const QString& sql)
    {
        server::SqlConnection c;
        c.open(banco);
        return c.query(sql).rows.at(0).at(0).toInt();
    }
    void Sql(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }
    // The log rows committed since the test began, "type table key".
    QStringList Gravados()
    {
        server::SqlConnection c;
        c.open(banco);
        QStringList out;
        for (const QVariantList& r :
             c.query(QStringLiteral("select l.TIPO_ALTERACAO, l.TABELA, i.CONTEUDO_CHAVE from GER_LOG_CADASTROS l "
                                    "join GER_LOG_CADASTROS_ITENS i on i.LOG_CADASTROS = l.LOG_CADASTROS "
                                    "where l.LOG_CADASTROS > %1 order by l.LOG_CADASTROS")
                         .arg(logInicial))
                 .rows)
            out << r[0].toString() + u' ' + r[1].toString() + u' ' + r[2].toString();
        return out;
    }
    // Opens `ds` with its parameters in order.
    static void Abre(TClientDataSet& ds, const QVariantList& parametros)
    {
        ds.Close();
        for (int i = 0; i < parametros.size(); ++i)
            ds.Params[i].Value = parametros[i];
        ds.Open();
    }
    // "FIELD=value;..." into the current row, each as text.
    static void Preenche(TClientDataSet& ds, const QString& campos)
    {
        for (const QString& c : campos.split(u';', Qt::SkipEmptyParts))
            ds.FieldByName(c.section(u'=', 0, 0)).SetAsString(c.section(u'=', 1));
    }
    // A new accounting code of company 1 posted through the module.
    void NovoCodigoContabil(int revenda, const QString& codigo)
    {
        TClientDataSet& ds = modulo->cdsCodigoContabil;
        if (!ds.Active())
            Abre(ds, {1, revenda});
        ds.Append();
        Preenche(ds, QStringLiteral("EMPRESA=1;REVENDA=%1;CODIGO_CONTABIL=%2").arg(revenda).arg(codigo));
        ds.Post();
    }

    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir);
    std::unique_ptr<server::AppServer> servidor =
        teste::IniciaServidorBanco(banco, [](server::ServerClassRegistry& r) { server::registerTdmFaturamento2Server(r); });
    DialogosComTransacao dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmFaturamento2> modulo;
    int logInicial = 0;
    QStringList pedidos;
    const QString reducao = QStringLiteral("16/03/2026");  // the demo's reductions
};

// Each logged dataset writes its own table with its key fields' values joined
// by "-": "I" on a new row, "A" on an edit, and "E" on a delete where deletes
// are logged; every entry is committed with the change.
TEST_F(Registros, EachLoggedDatasetLogsItsTableAndKey)
{
    // The masters of the detail datasets stand on a row.
    Abre(modulo->cdsFormulaComissao, {1, 1});
    Abre(modulo->cdsComissaoVariavel, {1, 1});
    struct Caso {
        DataSetDoModulo dataSet;
        QVariantList parametros;
        const char* campos;
        const char* tabela;
        const char* chave;
        bool logaExclusao;
    };
    const Caso casos[] = {
        {&TdmFaturamento2::cdsDadoAdicional, {1, 1, 80020, "P"}, "EMPRESA=1;REVENDA=1;CONTATO=80020;ORIGEM=P",
         "FAT_DADO_ADICIONAL", "1-1-80020-P", true},
        {&TdmFaturamento2::cdsDadoAdicionalMovida, {1, 1, 80021, "P"}, "EMPRESA=1;REVENDA=1;CONTATO=80021;ORIGEM=P",
         "FAT_DADO_ADICIONAL", "1-1-80021-P", true},
        {&TdmFaturamento2::cdsObservacaoNota, {1, 1, 80022, "O"}, "EMPRESA=1;REVENDA=1;CONTATO=80022;ORIGEM=O",
         "FAT_DADO_ADICIONAL", "1-1-80022-O", false},
        {&TdmFaturamento2::cdsObservacaoNota2, {1, 1, 80023}, "EMPRESA=1;REVENDA=1;CONTATO=80023;ORIGEM=O",
         "FAT_DADO_ADICIONAL", "1-1-80023-O", false},
        {&TdmFaturamento2::cdsDadoAdicionalEmbalagem, {1, 1, 80001, "P"},
         "EMPRESA=1;REVENDA=1;CONTATO=80001;ORIGEM=P;ID_EMBALAGEM=7", "FAT_DADOS_ADIC_EMBALAGENS", "1-1-80001-P-7", true},
        {&TdmFaturamento2::cdsImpressoraFiscal, {1, 1}, "EMPRESA=1;REVENDA=1;IMPRESSORA=9", "FAT_IMPRESSORA_FISCAL", "1-1-9",
         true},
        {&TdmFaturamento2::cdsImpFiscalAliq, {1, 1}, "EMPRESA=1;REVENDA=1;IMPRESSORA=9;POSICAO_IMPRESSORA=1;CODIGO_TRIBUTACAO=T07",
         "FAT_IMP_FISCAL_ALIQUOTA", "1-1-9-1-T07", true},
        {&TdmFaturamento2::cdsRefCruzadaAliq, {1, 1}, "EMPRESA=1;REVENDA=1;IMPRESSORA=9;POSICAO_IMPRESSORA=2",
         "FAT_IMP_FISCAL_REFERENCIA", "1-1-9-2", true},
        {&TdmFaturamento2::cdsReducaoZ, {1, 1}, "EMPRESA=1;REVENDA=1;IMPRESSORA=9;DTA_REDUCAO=18/03/2026",
         "FAT_IMP_FISCAL_REDUCAOZ", "1-1-9-18/03/2026", true},
        {&TdmFaturamento2::cdsFormulaComissao, {1, 1}, "EMPRESA=1;REVENDA=1;FORMULA=81", "FAT_FORMULA_COMISSAO", "1-1-81",
         true},
        {&TdmFaturamento2::cdsLinhaFormula, {1, 1, 80}, "EMPRESA=1;REVENDA=1;FORMULA=80;SEQUENCIA=3",
         "FAT_LINHA_FORMULA_COMIS", "1-1-80-3", true},
        {&TdmFaturamento2::cdsRefCruzChefia, {1, 1},
         "EMPRESA=1;REVENDA=1;TIPO_FUNCIONARIO=V;DEPARTAMENTO=81;SECAO=1;TIPO_ITEM=P;CATEGORIA_ITEM=2;VEI_NOVO_USADO=N",
         "FAT_COMISSAO_CHEFIA", "1-1-V-81-1-P-2-N", false},
        {&TdmFaturamento2::cdsMntRefCruzChefia, {},
         "EMPRESA=1;REVENDA=1;TIPO_FUNCIONARIO=V;DEPARTAMENTO=82;SECAO=1;TIPO_ITEM=P;CATEGORIA_ITEM=2;VEI_NOVO_USADO=N",
         "FAT_COMISSAO_CHEFIA", "1-1-V-82-1-P-2-N", true},
        {&TdmFaturamento2::cdsRefCruzVendas, {1, 1},
         "EMPRESA=1;REVENDA=1;DEPARTAMENTO=81;SECAO=1;MODALIDADE=V;TIPO_ITEM=P;CATEGORIA_ITEM=2;VEI_NOVO_USADO=N;"
         "TIPO_TRANSACAO=P21;CATEGORIA=1;CODFISCAL_OPERACAO=5102;GRUPO_DESCONTO=A;VENDEDOR=2",
         "FAT_COMISSAO_VENDAS", "1-1-81-1-V-P-2-N-P21-1-5102-A-2", false},
        {&TdmFaturamento2::cdsMntRefCruzVendas, {},
         "EMPRESA=1;REVENDA=1;DEPARTAMENTO=82;SECAO=1;MODALIDADE=V;TIPO_ITEM=P;CATEGORIA_ITEM=2;VEI_NOVO_USADO=N;"
         "TIPO_TRANSACAO=P21;CATEGORIA=1;CODFISCAL_OPERACAO=5102;GRUPO_DESCONTO=A;VENDEDOR=2",
         "FAT_COMISSAO_VENDAS", "1-1-82-1-V-P-2-N-P21-1-5102-A-2", true},
        {&TdmFaturamento2::cdsMntRefCruzMecanico, {},
         "EMPRESA=1;REVENDA=1;TIPO_OS=C;CATEGORIA_OS=2;CATEGORIA_SERVICO=ELE;MECANICO=3", "FAT_COMISSAO_MECANICO",
         "1-1-C-2-ELE-3", true},
        {&TdmFaturamento2::cdsComissaoVariavel, {1, 1}, "EMPRESA=1;REVENDA=1;COD_COMISSAO=802", "FAT_COMISSAO", "1-1-802",
         true},
        {&TdmFaturamento2::cdsComissaoSequencia, {1, 1, 801}, "EMPRESA=1;REVENDA=1;COD_COMISSAO=801;SEQUENCIA=3",
         "FAT_COMISSAO_VARIAVEL", "1-1-801-3", true},
        {&TdmFaturamento2::cdsRefCSTPisCofins, {1, 1},
         "EMPRESA=1;REVENDA=1;TIPO_TRANSACAO=P21;CODFISCAL_OPERACAO=6102;PESSOA_FISICA_JURIDICA=F;"
         "COM_SEM_BASE_PIS_COFINS=S;COM_SEM_VALOR_PIS_COFINS=S;POSICAO_FISCAL1=2;POSICAO_FISCAL2=3",
         "FAT_CST_PIS_COFINS", "1-1-P21-6102-F-S-S-2-3", true},
        {&TdmFaturamento2::cdsRefNCMCodTribCFOP, {1, 1},
         "EMPRESA=1;REVENDA=1;NCM_INICIAL=84000000;NCM_FINAL=84999999;TIPO_TRANSACAO=P21;CATEGORIA=2;UF=SC;"
         "COD_TRIBUTACAO_ORI=T12",
         "FAT_REF_NCM_COD_TRIB", "1-1-84000000-84999999-P21-2-SC-T12", true},
        {&TdmFaturamento2::cdsImpostoNcmNbs, {}, "UF=SC;TABELA_NCM_NBS=NBS;CODIGO_NCM_NBS=1.0101", "FAT_IMPOSTO_NCM_NBS",
         "SC-NBS-1.0101", true},
        {&TdmFaturamento2::cdsImpostos, {1, 1, 80002, "1", "P21", 1},
         "ID_MOV_IMP=980002;EMPRESA=1;REVENDA=1;NUMERO_NOTA_FISCAL=80002;SERIE_NOTA_FISCAL=1;TIPO_TRANSACAO=P21;"
         "CONTADOR=1",
         "FAT_MOVIMENTO_IMPOSTOS", "1-1-80002-1-P21-1", true},
        {&TdmFaturamento2::cdsCodFiscalOperacao2, {1, 1}, "EMPRESA=1;REVENDA=1;CODFISCAL_OPERACAO=5949",
         "FAT_CODFISCAL_OPERACAO", "1-1-5949", true},
        {&TdmFaturamento2::cdsCodigoContabil, {1, 1}, "EMPRESA=1;REVENDA=1;CODIGO_CONTABIL=31", "FAT_CODIGO_CONTABIL",
         "1-1-31", true},
        {&TdmFaturamento2::cdsInscrEstadST, {1, 1}, "EMPRESA=1;REVENDA=1;UF=PR", "GER_INSCR_ESTADUAL_ST", "1-1-PR", true},
        {&TdmFaturamento2::cdsModeloNFUsoFiscal, {}, "COD_MODELO_NF_USOFISCAL=65", "FAT_MODELO_NF_USOFISCAL", "65", true},
    };
    QStringList esperados;
    for (const Caso& c : casos) {
        TClientDataSet& ds = modulo.get()->*c.dataSet;
        SCOPED_TRACE(ds.Name.toStdString());
        Abre(ds, c.parametros);
        const int linhas = ds.RecordCount();
        ds.Append();
        Preenche(ds, QString::fromLatin1(c.campos));
        ds.Post();
        ds.Edit();
        ds.Post();
        ds.Delete();
        EXPECT_EQ(ds.RecordCount(), linhas);
        EXPECT_EQ(ds.ChangeCount(), 0);
        const QString entrada = QStringLiteral(" %1 %2").arg(QLatin1String(c.tabela), QLatin1String(c.chave));
        esperados << u'I' + entrada << u'A' + entrada;
        if (c.logaExclusao)
            esperados << u'E' + entrada;
        EXPECT_FALSE(conexao.EmTransacao());
    }
    EXPECT_EQ(Linhas(pedidos), Linhas(esperados));
    EXPECT_EQ(Linhas(Gravados()), Linhas(esperados));
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// The accounting code 1-2-30: "I" when posted, "E" from the copy's old values
// when deleted; a delete the server refuses brings the row back and logs
// nothing, and its dialog, "Erro na Alteração", finds no transaction open.
TEST_F(Registros, AnAccountingCodeIsLoggedByItsKeyAndARefusedDeleteLogsNothing)
{
    TClientDataSet& ds = modulo->cdsCodigoContabil;
    NovoCodigoContabil(2, QStringLiteral("30"));
    EXPECT_EQ(Gravados(), QStringList{QStringLiteral("I FAT_CODIGO_CONTABIL 1-2-30")});
    ds.Delete();
    ASSERT_TRUE(modulo->cdsLcDelete());
    EXPECT_EQ(modulo->cdsLcDelete()->FieldByName(QStringLiteral("CODIGO_CONTABIL")).AsString(), QStringLiteral("30"));
    EXPECT_EQ(Gravados(), (QStringList{QStringLiteral("I FAT_CODIGO_CONTABIL 1-2-30"), QStringLiteral("E FAT_CODIGO_CONTABIL 1-2-30")}));

    NovoCodigoContabil(2, QStringLiteral("32"));
    Sql(QStringLiteral("delete from FAT_CODIGO_CONTABIL where EMPRESA = 1 and REVENDA = 2 and CODIGO_CONTABIL = '32'"));
    dialogos.expectReconcile(raSkip);
    ds.Delete();
    EXPECT_TRUE(ds.Locate(QStringLiteral("CODIGO_CONTABIL"), QStringLiteral("32")));
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(Gravados().size(), 3);  // the new row's "I", no "E"
    ASSERT_EQ(dialogos.asked().size(), 1);
    EXPECT_EQ(dialogos.asked()[0].name, QStringLiteral("Erro na Alteração"));
    EXPECT_EQ(dialogos.abertas, QList<bool>{false});
    EXPECT_FALSE(conexao.EmTransacao());
}

// A post the server refuses, new or edited, leaves no log row: the log was
// written in the apply's transaction, rolled back before the dialog came up
// (the taken key of a new row said in the user's words, the edited row's
// refusal through the reconcile dialog). Cancelling afterwards brings the
// row back as it was.
TEST_F(Registros, ARefusedPostLeavesNoLogRow)
{
    TClientDataSet& ds = modulo->cdsCodigoContabil;
    dialogos.expectMessage(QStringLiteral("Já existe um registro com est"), mrOk).expectReconcile(raSkip);
    NovoCodigoContabil(1, QStringLiteral("10"));  // the demo's code
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    EXPECT_EQ(ds.ChangeCount(), 0);

    NovoCodigoContabil(1, QStringLiteral("33"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("CODIGO_CONTABIL")).SetAsString(QStringLiteral("10"));
    ds.Post();
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_TRUE(ds.Locate(QStringLiteral("CODIGO_CONTABIL"), QStringLiteral("33")));

    EXPECT_EQ(pedidos, (QStringList{QStringLiteral("I FAT_CODIGO_CONTABIL 1-1-10"), QStringLiteral("I FAT_CODIGO_CONTABIL 1-1-33"),
                                    QStringLiteral("A FAT_CODIGO_CONTABIL 1-1-10")}));
    EXPECT_EQ(Gravados(), QStringList{QStringLiteral("I FAT_CODIGO_CONTABIL 1-1-33")});
    EXPECT_EQ(dialogos.abertas, (QList<bool>{false, false}));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CODIGO_CONTABIL where EMPRESA = 1 and REVENDA = 1 and CODIGO_CONTABIL = '10'")), 1);
    EXPECT_FALSE(conexao.EmTransacao());
}

// A post that fails on the client after its log (a required field left
// empty) takes the log back with it; the row stays as typed until cancelled.
TEST_F(Registros, APostThatFailsAfterItsLogTakesTheLogBack)
{
    TClientDataSet& ds = modulo->cdsCodigoContabil;
    Abre(ds, {1, 1});
    ds.FieldByName(QStringLiteral("CONTA_DEBITO")).Required = true;
    ds.Append();
    Preenche(ds, QStringLiteral("EMPRESA=1;REVENDA=1;CODIGO_CONTABIL=34"));
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_FALSE(conexao.EmTransacao());
    ds.Cancel();
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("I FAT_CODIGO_CONTABIL 1-1-34")});
    EXPECT_TRUE(Gravados().isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CODIGO_CONTABIL where CODIGO_CONTABIL = '34'")), 0);
}

// Inside a transaction of the caller the change and its log wait for the
// caller: nothing is committed until it commits, and its rollback takes both.
TEST_F(Registros, ACallersTransactionIsJoinedAndLeftToIt)
{
    struct Caso {
        const char* codigo;
        bool confirma;
    };
    for (const Caso c : {Caso{"35", true}, Caso{"36", false}}) {
        SCOPED_TRACE(c.codigo);
        const int antes = Gravados().size();
        ASSERT_TRUE(conexao.IniciaTransacao());
        NovoCodigoContabil(1, QLatin1String(c.codigo));
        EXPECT_TRUE(conexao.EmTransacao());
        EXPECT_EQ(Gravados().size(), antes);
        if (c.confirma)
            conexao.ComitaTransacao();
        else
            conexao.RollbackTransacao();
        const QString onde = QStringLiteral(" where CODIGO_CONTABIL = '%1'").arg(QLatin1String(c.codigo));
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CODIGO_CONTABIL") + onde), c.confirma ? 1 : 0);
        EXPECT_EQ(Gravados().size(), antes + (c.confirma ? 1 : 0));
    }
}

// A delete from the second additional-data dataset logs the row deleted
// there, not the row at the same place in the first.
TEST_F(Registros, ADeleteFromTheMovedAdditionalDataLogsItsOwnRow)
{
    Abre(modulo->cdsDadoAdicional, {1, 1, 80001, "P"});
    Abre(modulo->cdsDadoAdicionalMovida, {1, 1, 80002, "O"});
    ASSERT_EQ(modulo->cdsDadoAdicional.RecNo(), modulo->cdsDadoAdicionalMovida.RecNo());
    modulo->cdsDadoAdicionalMovida.Delete();
    EXPECT_EQ(Gravados(), QStringList{QStringLiteral("E FAT_DADO_ADICIONAL 1-1-80002-O")});
    EXPECT_EQ(modulo->cdsLcDelete()->FieldByName(QStringLiteral("CONTATO")).AsInteger(), 80002);
    EXPECT_EQ(modulo->cdsDadoAdicional.RecordCount(), 1);
}

// Formats go on the fields a dataset has: a title list without VALOR opens
// and formats the selected value; the printer and tier datasets format what
// their providers answer.
TEST_F(Registros, FormatsGoOnTheFieldsPresent)
{
    TClientDataSet& titulos = modulo->cdsTituloAux;
    titulos.FieldDefs.Add(QStringLiteral("TITULO"), ftInteger);
    titulos.FieldDefs.Add(QStringLiteral("VALOR_SELECIONADO"), ftFloat);
    EXPECT_NO_THROW(titulos.CreateDataSet());
    EXPECT_EQ(titulos.FieldByName(QStringLiteral("VALOR_SELECIONADO")).DisplayFormat, kMoeda);
    EXPECT_TRUE(titulos.FieldByName(QStringLiteral("TITULO")).DisplayFormat.isEmpty());

    Abre(modulo->cdsImpressoraFiscal, {1, 1});
    Abre(modulo->cdsComissaoSequencia, {1, 1, 801});
    Abre(modulo->cdsReducaoBase, {1, 1, 3, FromQDate(QDate(2026, 3, 16))});
    struct Caso {
        TClientDataSet* ds;
        const char* campo;
        QString formato;
    };
    const Caso casos[] = {
        {&modulo->cdsImpressoraFiscal, "IMPRESSORA", QStringLiteral("#0")},
        {&modulo->cdsComissaoSequencia, "VAL_INICIAL", QStringLiteral("###,###,###,##0.00")},
        {&modulo->cdsComissaoSequencia, "VAL_FINAL", QStringLiteral("###,###,###,##0.00")},
        {&modulo->cdsComissaoSequencia, "PER_COMISSAO", QStringLiteral("##0.00")},
        {&modulo->cdsComissaoSequencia, "SEQUENCIA", QString()},
        {&modulo->cdsReducaoBase, "BASE_IMPOSTO", kMoeda},
        {&modulo->cdsReducaoBase, "VAL_IMPOSTO", kMoeda},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.ds->FieldByName(QLatin1String(c.campo)).DisplayFormat, c.formato) << c.ds->Name.toStdString() << " " << c.campo;
    ASSERT_TRUE(modulo->cdsComissaoSequencia.Locate(QStringLiteral("SEQUENCIA"), 2));
    EXPECT_EQ(modulo->cdsComissaoSequencia.FieldByName(QStringLiteral("VAL_INICIAL")).DisplayText(), QStringLiteral("50.000,01"));
}

// An expense process needs its origin where the dealership controls the
// budget (dealership 1), a description and a value; a new one belongs to
// the session's company, dealership and user, pending from the processing
// date.
TEST_F(Registros, ExpenseProcessChecks)
{
    struct Caso {
        const char* nome;
        int revenda;
        const char* campos;
        const char* mensagem;  // empty: refused silently; null: stored
    };
    const Caso casos[] = {
        {"sem origem, orçamento controlado", 1, "DESCRICAO=PINTURA;VAL_PROCESSO=10", "Falta informar o campo [Origem]."},
        {"descrição em branco", 1, "ORIGEM=OF;DESCRICAO=   ;VAL_PROCESSO=10", ""},
        {"sem valor", 2, "DESCRICAO=PINTURA", ""},
        {"sem origem, orçamento livre", 2, "DESCRICAO=PINTURA;VAL_PROCESSO=10", nullptr},
    };
    TClientDataSet& ds = modulo->cdsProcessoDespesa;
    ds.CommandText = QStringLiteral("select * from FAT_PROCESSO_DESPESA where EMPRESA = 1");
    ds.Open();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apl.SetRevenda(c.revenda);
        ds.Append();
        Preenche(ds, QStringLiteral("NRO_PROCESSO=2;") + QLatin1String(c.campos));
        if (!c.mensagem) {
            ds.Post();
            continue;
        }
        if (*c.mensagem)
            dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
        EXPECT_THROW(ds.Post(), EAbort);
        EXPECT_EQ(ds.State(), dsInsert);
        ds.Cancel();
    }
    EXPECT_EQ(dialogos.asked().size(), 1);
    server::SqlConnection c;
    c.open(banco);
    const auto linhas = c.query(QStringLiteral("select EMPRESA, REVENDA, SITUACAO, USUARIO, DTA_OCORRENCIA from "
                                               "FAT_PROCESSO_DESPESA where NRO_PROCESSO = 2"))
                            .rows;
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toInt(), 1);
    EXPECT_EQ(linhas[0][1].toInt(), 2);
    EXPECT_EQ(linhas[0][2].toString(), QStringLiteral("P"));
    EXPECT_EQ(linhas[0][3].toInt(), 7);
    EXPECT_EQ(linhas[0][4].toDouble(), FromQDate(QDate(2026, 3, 18)));
}

// A new row of the CST accounting references belongs to the session's
// company and dealership.
TEST_F(Registros, ANewCstAccountingReferenceTakesTheSessionsDealership)
{
    apl.SetRevenda(2);
    TClientDataSet& ds = modulo->cdsInfRegCSTCTB;
    ds.FieldDefs.Add(QStringLiteral("EMPRESA"), ftInteger);
    ds.FieldDefs.Add(QStringLiteral("REVENDA"), ftInteger);
    ds.CreateDataSet();
    ds.Append();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("REVENDA")).AsInteger(), 2);
}

// --- Fiscal printer records ---------------------------------------------------------

// New base and substitution rows of the demo's reduction (printer 3 of 1/1)
// are logged with the key they took from the reduction, the substitution row
// with the fiscal operation code of cdsCodFiscalOperacao2's current row.
TEST_F(Registros, ReductionDetailsAreLoggedWithTheKeyTheyTook)
{
    const TDateTime dia = FromQDate(QDate(2026, 3, 16));
    Abre(modulo->cdsReducaoZ, {1, 1});
    Abre(modulo->cdsCodFiscalOperacao2, {1, 1});
    ASSERT_TRUE(modulo->cdsCodFiscalOperacao2.Locate(QStringLiteral("CODFISCAL_OPERACAO"), QStringLiteral("6102")));
    TClientDataSet& st = modulo->cdsReducaoST;
    Abre(st, {1, 1, 3, dia});
    EXPECT_EQ(st.FieldByName(QStringLiteral("VAL_ST")).DisplayFormat, kMoeda);
    st.Append();
    st.FieldByName(QStringLiteral("VAL_ST")).SetAsFloat(4.1);
    st.Post();
    TClientDataSet& base = modulo->cdsReducaoBase;
    Abre(base, {1, 1, 3, dia});
    base.Append();
    base.FieldByName(QStringLiteral("POSICAO_IMPRESSORA")).SetAsInteger(3);
    base.Post();
    EXPECT_EQ(Gravados(), (QStringList{QStringLiteral("I FAT_IMP_FISCAL_REDZ_ST 1-1-3-") + reducao + QStringLiteral("-6102"),
                                       QStringLiteral("I FAT_IMP_FISCAL_BASE 1-1-3-") + reducao + QStringLiteral("-3")}));
}

// A reduction's substitution rows go with it or not at all: when the server
// refuses the reduction's own delete they are still there and nothing is
// logged; when it takes it they are gone and the delete is logged.
TEST_F(Registros, AReductionAndItsSubstitutionRowsGoTogether)
{
    const QString substituicoes = QStringLiteral(
        "select count(*) from FAT_IMP_FISCAL_REDZ_ST where EMPRESA = 1 and REVENDA = 1 and IMPRESSORA = 3");
    ASSERT_EQ(Conta(substituicoes), 2);
    Abre(modulo->cdsReducaoZ, {1, 1});
    TClientDataSet& ds = modulo->cdsReducaoZ;
    ASSERT_EQ(ds.RecordCount(), 1);

    Sql(QStringLiteral("CREATE TRIGGER REDUCAOZ_FECHADA BEFORE DELETE ON FAT_IMP_FISCAL_REDUCAOZ "
                       "BEGIN SELECT RAISE(ABORT, 'redução já escriturada'); END;"));
    dialogos.expectReconcile(raSkip);
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(Conta(substituicoes), 2);
    EXPECT_TRUE(Gravados().isEmpty());
    EXPECT_EQ(dialogos.abertas, QList<bool>{false});
    EXPECT_FALSE(conexao.EmTransacao());

    Sql(QStringLiteral("DROP TRIGGER REDUCAOZ_FECHADA"));
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(Conta(substituicoes), 0);
    EXPECT_EQ(Linhas(Gravados()), "E FAT_IMP_FISCAL_REDUCAOZ 1-1-3-" + reducao.toStdString());
    EXPECT_FALSE(conexao.EmTransacao());
}

}  // namespace
