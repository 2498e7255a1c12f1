// Fiscal references and accounting codes through the billing module: the
// CFPS look-up, the transaction list, the reference defaults, the effective
// ICMS rate and the accounting-code checks, on the demo's 1/1 (Porto Alegre,
// RS): CFPS P01 inside without services 9101, O01 inside with services 9201,
// O01 to SC outside with services 9202; accounts 1.1 synthetic, 1.1.01 and
// 3.1.01 analytic.
#include "tests/client/billing/ClientesFiscalFixture.h"

namespace teste {
namespace {

using Referencias = ClientesFiscal;

TEST_F(Referencias, BuscaCFPS)
{
    // An empty cfps means that no reference may be found.
    struct Caso {
        const char* descricao;
        int cliente;
        double servicos;
        const char* transacao;
        const char* cfps;
    };
    // The limit for services lies at 0.001: that amount still counts as none, 0.0011 counts as
    // services. P01 has a reference without services and O01 only references with them, so O01
    // with 0.0 finds nothing. An unknown client is treated like one without a delivery place, that
    // is, as inside the municipality.
    const Caso casos[] = {
        // 9101 has no delivery place: the dealership's state and municipality.
        {"no delivery place, no services", 9101, 0.0, "P01", "9101"},
        {"services of 0.0005 are none", 9101, 0.0005, "P01", "9101"},
        {"services of 0.001 are none", 9101, 0.001, "P01", "9101"},
        {"services of 0.0011", 9101, 0.0011, "O01", "9201"},
        {"services, but no reference without them", 9101, 0.0, "O01", ""},
        {"delivery in Porto Alegre", 9105, 150.0, "O01", "9201"},
        {"delivery in Joinville, SC", 9106, 150.0, "O01", "9202"},
        {"unknown client", 123456, 150.0, "O01", "9201"},
        {"quoted transaction", 9101, 0.0, "P01' or '1'='1", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        EXPECT_EQ(modulo->BuscaCFPS(c.cliente, c.servicos, 999.0, QLatin1String(c.transacao)), QLatin1String(c.cfps));
    }
}

// A reference saved without a service stores its transaction type there, and
// is then what BuscaCFPS finds for that transaction.
TEST_F(Referencias, ACfpsReferenceWithoutServiceIsFoundForItsTransaction)
{
    TClientDataSet& ds = modulo->cdsRefCFPS;
    ds.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    ds.Params.ParamByName(QStringLiteral("revenda")).SetAsInteger(1);
    ds.Open();
    ds.Append();
    // Checked right after Append: the state comes from the dealership and the list below does not
    // set it.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("UF")).AsString(), QStringLiteral("RS"));
    // SERVICO is given as two blanks, which must count as no service just as an empty field would.
    for (const auto& [campo, valor] : {std::pair{"EMPRESA", "1"}, {"REVENDA", "1"}, {"TIPO_TRANSACAO", "V01"},
                                       {"DENTRO_FORA_MUNICIPIO", "D"}, {"COM_SEM_SERVICOS", "S"}, {"SERVICO", "  "},
                                       {"CFPS", "9301"}})
        ds.FieldByName(QLatin1String(campo)).SetAsString(QLatin1String(valor));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SERVICO")).AsString(), QStringLiteral("V01"));
    // Client 9101 has no delivery place, so it counts as inside ("D"), and services of 0 match the
    // "S" saved in COM_SEM_SERVICOS.
    EXPECT_EQ(modulo->BuscaCFPS(9101, 0, 0, QStringLiteral("V01")), QStringLiteral("9301"));
    // The last part of the logged key is V01, so the entry is made with the service already filled
    // in and not with the blanks.
    EXPECT_EQ(logs, (QList<LogPedidoFaturamento>{{QStringLiteral("FAT_REF_CFPS"), QStringLiteral("1-1-V01-RS-D-S-V01"), QStringLiteral("I")}}));
}

TEST_F(Referencias, GetSelectTransacaoListsTheDealershipsVisibleTransactions)
{
    // The extra condition is placed between the fixed filter and the order clause; with an empty
    // one, the two blanks around its place remain, which is why the expected text has two.
    const QString vazia = modulo->GetSelectTransacao(1, 1, QString());
    EXPECT_TRUE(vazia.endsWith(QStringLiteral("and coalesce(TT.INATIVO_CONSULTAS, 'N') = 'N'  order by CO.DES_CODFISCAL_OPERACAO, "
                                              "CF.CODFISCAL_OPERACAO")))
        << vazia.toStdString();

    // condicao is put into the where clause as it stands, so it must bring its own "and".
    struct Caso {
        int empresa, revenda;
        QString condicao;
        QStringList transacoes;
    };
    // In the order of the CFOPs' descriptions: 6108 "VENDA A NAO ..." before
    // 5405 "VENDA COM ...".
    const Caso casos[] = {
        {1, 1, QString(), {QStringLiteral("V01"), QStringLiteral("P01")}},  // V03 is hidden from lists
        {1, 1, QStringLiteral("and CF.TIPO_TRANSACAO = 'P01'"), {QStringLiteral("P01")}},
        {1, 2, QString(), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.condicao.toStdString());
        TClientDataSet* ds = nullptr;
        // The assertion comes before the pointer is used, so a failed query stops the test with
        // the connection's message.
        ASSERT_TRUE(conexao.RetornaDataset(ds, modulo->GetSelectTransacao(c.empresa, c.revenda, c.condicao))) << conexao.GetMensagemErro().toStdString();
        // The dataset returned through the pointer belongs to the caller; this frees it at the end
        // of each case, also when a check fails.
        std::unique_ptr<TClientDataSet> dono(ds);
        QStringList lidas;
        for (ds->First(); !ds->Eof(); ds->Next())
            lidas << ds->FieldByName(QStringLiteral("TIPO_TRANSACAO")).AsString();
        // Dealership 2 has no transactions: its query still succeeds, with no rows.
        EXPECT_EQ(lidas, c.transacoes);
    }
}

TEST_F(Referencias, ReferenceDefaults)
{
    TdmFaturamento& m = *modulo;
    // CFOP reference: state of the dealership, empty situation stored null,
    // a blank original tax code takes the tax code.
    TClientDataSet& ref = m.cdsRefCodigoFiscal;
    ref.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    ref.Params.ParamByName(QStringLiteral("revenda")).SetAsInteger(1);
    ref.Open();
    ref.Append();
    EXPECT_EQ(ref.FieldByName(QStringLiteral("UF")).AsString(), QStringLiteral("RS"));
    for (const auto& [campo, valor] : {std::pair{"EMPRESA", "1"}, {"REVENDA", "1"}, {"TIPO_TRANSACAO", "D01"}, {"CATEGORIA", "2"},
                                       {"CODIGO_TRIBUTACAO", "60"}, {"CODIGO_TRIBUTACAO_ORI", " "}, {"CODFISCAL_OPERACAO", "5405"},
                                       {"SITUACAO", ""}})
        ref.FieldByName(QLatin1String(campo)).SetAsString(QLatin1String(valor));
    ref.Post();
    // Read back from the server, where coalesce makes the null visible as "nula"; an empty text
    // stored as such would show nothing after the bar.
    EXPECT_EQ(Texto(QStringLiteral("select CODIGO_TRIBUTACAO_ORI || '|' || coalesce(SITUACAO, 'nula') from FAT_REF_CODIGO_FISCAL "
                                   "where TIPO_TRANSACAO = 'D01'")),
              QStringLiteral("60|nula"));

    // Tax-code cross-reference: origin "D" unless given.
    TClientDataSet& trib = m.cdsRefTributacao;
    trib.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    trib.Params.ParamByName(QStringLiteral("revenda")).SetAsInteger(1);
    trib.Open();
    // The null pointer stands for "origin not given" and leaves CFO_ORIGEM untouched, so V01 must
    // get "D" while P01 keeps its "E". The cast gives both entries of the list one type, without
    // which it could not be deduced.
    for (const char* origem : {static_cast<const char*>(nullptr), "E"}) {
        trib.Append();
        trib.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
        trib.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
        trib.FieldByName(QStringLiteral("TIPO_TRANSACAO")).SetAsString(origem ? QStringLiteral("P01") : QStringLiteral("V01"));
        trib.FieldByName(QStringLiteral("CODIGO_TRIBUTACAO")).SetAsString(QStringLiteral("0"));
        if (origem)
            trib.FieldByName(QStringLiteral("CFO_ORIGEM")).SetAsString(QLatin1String(origem));
        trib.Post();
    }
    // Sorted by transaction type, so P01 comes first although V01 was posted first.
    EXPECT_EQ(Texto(QStringLiteral("select group_concat(TIPO_TRANSACAO || CFO_ORIGEM, ',') from "
                                   "(select * from FAT_REF_CODIGO_TRIBUTACAO order by TIPO_TRANSACAO)")),
              QStringLiteral("P01E,V01D"));

    // CFOP: every flag "N"; its per-state rows follow the current CFOP.
    TClientDataSet& cfop = m.cdsCodFiscalOperacao;
    cfop.Params.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    cfop.Params.ParamByName(QStringLiteral("REVENDA")).SetAsInteger(1);
    cfop.Open();
    cfop.Append();
    // The flags are filled as soon as the row is appended, so they are checked without a post and
    // the row is cancelled.
    for (const char* flag : {"ICMS_RETIDO_SUBST", "SOMA_ICMS_RETIDO", "ARREDONDA_ICMS", "PAGA_COMISSAO", "ENVIA_GARANTIA"})
        EXPECT_EQ(cfop.FieldByName(QLatin1String(flag)).AsString(), QStringLiteral("N")) << flag;
    cfop.Cancel();
    // The CFOP must be current before cdsCFOPorUF is used, since the detail rows and the key of a
    // new one are taken from it.
    ASSERT_TRUE(cfop.Locate(QStringLiteral("CODFISCAL_OPERACAO"), QStringLiteral("6108")));
    m.cdsCFOPorUF.Open();
    EXPECT_EQ(m.cdsCFOPorUF.RecordCount(), 10);
    m.cdsCFOPorUF.Append();
    EXPECT_EQ(m.cdsCFOPorUF.FieldByName(QStringLiteral("CODFISCAL_OPERACAO")).AsString(), QStringLiteral("6108"));
    EXPECT_EQ(m.cdsCFOPorUF.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 1);
    m.cdsCFOPorUF.Cancel();

    // IPI classification: no client until one is chosen.
    TClientDataSet& ipi = m.cdsCodEnquadramentoIPI;
    ipi.Params.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    ipi.Params.ParamByName(QStringLiteral("REVENDA")).SetAsInteger(1);
    ipi.Open();
    ipi.Append();
    EXPECT_TRUE(ipi.FieldByName(QStringLiteral("CLIENTE")).IsNull());
    ipi.Cancel();

    // The rows that were cancelled leave no entry.
    EXPECT_EQ(logs.size(), 3);  // the CFOP reference and the two cross-references
}

TEST_F(Referencias, EffectiveIcmsRate)
{
    TClientDataSet& ds = modulo->cdsAliqICMSEfetivo;
    ds.Open();
    // The rate is looked up by CFOP and operation rate: a second one of the
    // same pair is a key violation of the dataset.
    ds.IndexDefs.Add(QStringLiteral("CHAVE"), QStringLiteral("CODFISCAL_OPERACAO;ALIQ_ICMS_OP"), ixUnique);
    ds.SetIndexName(QStringLiteral("CHAVE"));

    struct Caso {
        const char* descricao;
        QVariant cfop, operacao, efetivo;
        // dsInsert means that the post was refused and the row is still being entered; dsBrowse
        // means that it was stored.
        TDataSetState estado;  // after the post
    };
    const Caso casos[] = {
        {"no operation rate", QStringLiteral("6108"), QVariant(), 12.0, dsInsert},
        {"no CFOP", QVariant(), 17.0, 12.0, dsInsert},
        {"no effective rate", QStringLiteral("6108"), 17.0, QVariant(), dsInsert},
        {"complete", QStringLiteral("6108"), 17.0, 12.0, dsBrowse},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        ds.Append();
        ds.FieldByName(QStringLiteral("CODFISCAL_OPERACAO")).SetAsVariant(c.cfop);
        ds.FieldByName(QStringLiteral("ALIQ_ICMS_OP")).SetAsVariant(c.operacao);
        ds.FieldByName(QStringLiteral("ALIQ_ICMS_EF")).SetAsVariant(c.efetivo);
        // The abort is swallowed here because the state checked below tells the outcome; another
        // exception would still fail the test.
        try {
            ds.Post();
        } catch (const EAbort&) {
        }
        EXPECT_EQ(ds.State(), c.estado);
        if (ds.State() != dsBrowse)
            ds.Cancel();
    }
    // Incomplete rows are refused without any dialog, unlike the duplicate that follows.
    EXPECT_TRUE(dialogos.asked().isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_ALIQ_ICMS_EFETIVO where CODFISCAL_OPERACAO = '6108'")), 1);

    dialogos.expectMessage(QStringLiteral("Registro já cadastrado!"), mrOk);
    ds.Append();
    // The pair 5405 and 17.0 is already stored. The new effective rate of 7.0 does not help,
    // because the index covers the CFOP and the operation rate alone.
    ds.FieldByName(QStringLiteral("CODFISCAL_OPERACAO")).SetAsString(QStringLiteral("5405"));
    ds.FieldByName(QStringLiteral("ALIQ_ICMS_OP")).SetAsFloat(17.0);
    ds.FieldByName(QStringLiteral("ALIQ_ICMS_EF")).SetAsFloat(7.0);
    EXPECT_THROW(ds.Post(), EAbort);
    EXPECT_EQ(ds.State(), dsInsert);
    ASSERT_EQ(dialogos.asked().size(), 1);
    EXPECT_EQ(dialogos.asked()[0].type, mtError);
    ds.Cancel();  // no handler of its own: the change log is left alone
    EXPECT_EQ(ds.ChangeCount(), 0);

    ASSERT_TRUE(ds.Locate(QStringLiteral("CODFISCAL_OPERACAO"), QStringLiteral("5405")));
    // The deletion reaches the server without a separate apply, as the count below shows.
    ds.Delete();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_ALIQ_ICMS_EFETIVO where CODFISCAL_OPERACAO = '5405'")), 0);
    // This dataset writes no log entries, neither for the row posted nor for the one deleted.
    EXPECT_TRUE(logs.isEmpty());
}

TEST_F(Referencias, AccountingCodeChecks)
{
    TClientDataSet& ds = modulo->cdsCodigoContabil;
    ds.Params.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    ds.Params.ParamByName(QStringLiteral("REVENDA")).SetAsInteger(1);
    ds.Open();
    struct Caso {
        const char* codigo;
        const char* debito;
        const char* credito;
        const char* tipo;
        QString mensagem;  // empty: posted
    };
    const QString erro2051 = QStringLiteral("[Erro 2051] Contas devem ser analiticas.");
    const QString falta = QStringLiteral("Falta informar o campo [Tipo Referencia].");
    // C5 lacks the reference type and also has a synthetic debit account; that it gets the message
    // about the type proves the order of the checks. The debit of C3 is refused although its
    // credit is empty, so one filled account is enough to be checked.
    const Caso casos[] = {
        {"C1", "1.1", "3.1.01", "V", erro2051},    // synthetic debit
        {"C2", "1.1.01", "1.1", "V", erro2051},    // synthetic credit
        {"C3", "9.9.99", "", "V", erro2051},       // not in the chart
        {"C4", "1.1.01", "3.1.01", nullptr, falta},  // asked before the accounts
        {"C5", "1.1", "3.1.01", nullptr, falta},
        {"C6", "1.1.01", "3.1.01", "V", {}},
        {"C7", "", "", "V", {}},                   // no account: nothing to check, stored null
        {"C8", "1.1.01' or '1'='1", "", "V", erro2051},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        ds.Append();
        // The test installs no new-row handler, so company and dealership are filled by hand.
        ds.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("CODIGO_CONTABIL")).SetAsString(QLatin1String(c.codigo));
        ds.FieldByName(QStringLiteral("CONTA_DEBITO")).SetAsString(QLatin1String(c.debito));
        ds.FieldByName(QStringLiteral("CONTA_CREDITO")).SetAsString(QLatin1String(c.credito));
        // A null tipo leaves the field untouched, so it is still null at the post.
        if (c.tipo)
            ds.FieldByName(QStringLiteral("TIPO_REFERENCIA")).SetAsString(QLatin1String(c.tipo));
        if (c.mensagem.isEmpty()) {
            ds.Post();
            EXPECT_EQ(ds.State(), dsBrowse);
            continue;
        }
        dialogos.expectMessage(c.mensagem, mrOk);
        // Posted directly, to see that the refused row stays in insert state where it could be
        // corrected; the Cancel then clears it for the next case.
        EXPECT_THROW(ds.Post(), EAbort);
        EXPECT_EQ(ds.State(), dsInsert);
        ds.Cancel();
    }
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(CONTA_DEBITO, 'nula') || coalesce(CONTA_CREDITO, 'nula') from FAT_CODIGO_CONTABIL "
                                   "where CODIGO_CONTABIL = 'C7'")),
              QStringLiteral("nulanula"));
    // Only the two rows that were posted are logged; the six refused ones leave no trace.
    EXPECT_EQ(logs, (QList<LogPedidoFaturamento>{
                        {QStringLiteral("FAT_CODIGO_CONTABIL"), QStringLiteral("1-1-C6"), QStringLiteral("I")},
                        {QStringLiteral("FAT_CODIGO_CONTABIL"), QStringLiteral("1-1-C7"), QStringLiteral("I")}}));
}

}  // namespace
}  // namespace teste
