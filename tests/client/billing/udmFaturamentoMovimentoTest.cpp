// Invoice movement against the stand-in with the demo rows: the date rules of
// a header's post in their order, the front-desk contact check (with a server
// that refuses the lock probe, as a database holding the row would), the
// service-request check and the workflow document number on receivables.
#include "tests/client/billing/FaturamentoFixture.h"
#include "platform/data/Exceptions.h"
#include "server/core/ServerClass.h"
#include "tests/client/billing/CondicoesRateioFixture.h"

#include <QCborArray>

namespace {

using teste::Faturamento;

constexpr int kNotaConsolidada = 99450001;  // 1.1, 10/04/2026, STATUS "F"
constexpr int kNotaRascunho = 99450002;     // 1.1, 11/04/2026, STATUS "N"
constexpr int kNotaDescLivre = 99450003;    // 1.2 (no journal row), free text, entry 09/05/2026

// The four refusals, declared in the order the header's post checks them: document date, journal
// date, consolidated month, current date.
const QString kDocumento = QStringLiteral("Data de entrada/saída não pode ser menor que a data do documento.");
const QString kDiario = QStringLiteral("[Erro 2358] Data de Entrada/Saída não pode ser menor que a data do diário contábil.");
const QString kConsolidada =
    QStringLiteral("Não é possível alterar o mês/ano da data de entrada/saída em uma nota fiscal já consolidada.");
const QString kDataAtual = QStringLiteral("Usuário não autorizado a dar entrada na nota com data diferente da data atual!");

// Day first, as the dates are written in the cases; EncodeDate takes year, month, day.
TDateTime Dia(int d, int m, int a = 2026) { return EncodeDate(a, m, d); }

class Movimento : public Faturamento {
protected:
    // Opens the header dataset of the invoice's dealership on the invoice.
    TClientDataSet& Capa(int revenda, int nota)
    {
        TClientDataSet& ds = modulo->cdsMovtoCapa;
        // Closed first so that the parameters apply to a new read. Each call therefore starts from
        // the stored rows, including dates accepted by earlier cases.
        ds.Close();
        ds.Params.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
        ds.Params.ParamByName(QStringLiteral("REVENDA")).SetAsInteger(revenda);
        ds.Open();
        EXPECT_TRUE(ds.Locate(QStringLiteral("NUMERO_NOTA_FISCAL"), nota));
        return ds;
    }
};

// Each rule in turn, with the first refusal it meets; an accepted post is
// stored and logged.
TEST_F(Movimento, HeaderDatesAreCheckedInOrder)
{
    struct Caso {
        const char* nome;
        int usuario;
        int revenda, nota;
        // The document date and the entry date, written to the row in that order before the post.
        TDateTime documento, entrada;
        QString recusa;  // empty: accepted
        // Null keeps the invoice's own TIPO_TRANSACAO.
        const char* tipo = nullptr;  // another transaction type for the invoice
    };
    // Where a date breaks two rules, the earlier one speaks: entry 30/03 against document 31/03
    // also falls before the journal, yet gives the document message. The journal check counts the
    // time of day: 31/03 at midnight is refused, 31/03 at 10:00 passes. That case uses the draft,
    // since the consolidated invoice could not leave April. For the free-text invoice, user 4512
    // is refused on 09/05 but not on 10/05 or 11/05, and an unknown transaction type switches that
    // rule off.
    const Caso casos[] = {
        {"entrada no dia do documento", 4513, 1, kNotaConsolidada, Dia(20, 4), Dia(20, 4), {}},
        {"entrada um dia antes do documento", 4513, 1, kNotaConsolidada, Dia(20, 4), Dia(19, 4), kDocumento},
        {"entrada antes do documento e no diário", 4513, 1, kNotaConsolidada, Dia(31, 3), Dia(30, 3), kDocumento},
        {"entrada no dia do diário", 4513, 1, kNotaConsolidada, Dia(31, 3), Dia(31, 3), kDiario},
        {"entrada no diário às 10h", 4513, 1, kNotaRascunho, Dia(31, 3), Dia(31, 3) + 10.0 / 24, {}},
        {"isento do diário, consolidada fora do mês", 4511, 1, kNotaConsolidada, Dia(31, 3), Dia(31, 3), kConsolidada},
        {"consolidada para o mês seguinte", 4513, 1, kNotaConsolidada, Dia(10, 4), Dia(1, 5), kConsolidada},
        {"revenda sem diário", 4513, 2, kNotaDescLivre, Dia(2, 1, 1900), Dia(2, 1, 1900), {}},
        {"descrição livre sem a permissão 1011", 4513, 2, kNotaDescLivre, Dia(8, 5), Dia(9, 5), {}},
        {"descrição livre antes do processamento", 4512, 2, kNotaDescLivre, Dia(8, 5), Dia(9, 5), kDataAtual},
        {"descrição livre no processamento", 4512, 2, kNotaDescLivre, Dia(8, 5), Dia(10, 5), {}},
        {"descrição livre depois do processamento", 4512, 2, kNotaDescLivre, Dia(8, 5), Dia(11, 5), {}},
        {"tipo de transação que não existe", 4512, 2, kNotaDescLivre, Dia(8, 5), Dia(9, 5), {}, "X99"},
    };
    int aceitos = 0;
    // Dialogs seen so far. An accepted post must leave the count alone, and a refused one must add
    // exactly one.
    qsizetype perguntas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Set before the post because the outcome depends on the user: for the same 31/03 dates,
        // 4513 is stopped by the journal and 4511 gets past it to the consolidated rule.
        apl.SetUsuario(c.usuario);
        TClientDataSet& ds = Capa(c.revenda, c.nota);
        ds.Edit();
        ds.FieldByName(QStringLiteral("DTA_DOCUMENTO")).SetAsDateTime(c.documento);
        ds.FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA")).SetAsDateTime(c.entrada);
        if (c.tipo)
            ds.FieldByName(QStringLiteral("TIPO_TRANSACAO")).SetAsString(QLatin1String(c.tipo));
        if (c.recusa.isEmpty()) {
            ds.Post();
            ++aceitos;
            // Read from the table and not from the dataset, so this shows that the post reached
            // the database with its time part kept.
            EXPECT_EQ(Valor(QStringLiteral("select DTA_ENTRADA_SAIDA from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = %1").arg(c.nota))
                          .toDouble(),
                      c.entrada);
            EXPECT_EQ(dialogos.asked().size(), perguntas);
        } else {
            // The answer has to be scripted before Post, which opens the dialog while it runs.
            dialogos.expectMessage(c.recusa, mrOk);
            EXPECT_THROW(ds.Post(), EAbort);
            // The refusal leaves the row in edit with the user's values. The Cancel at the end of
            // this branch drops them before Capa closes and reopens the dataset.
            EXPECT_EQ(ds.State(), dsEdit);
            ASSERT_EQ(dialogos.asked().size(), ++perguntas);
            const ui::DialogRecord& d = dialogos.asked().last();
            EXPECT_EQ(d.text, c.recusa);
            // The current-date rule is shown as information, the other three as errors.
            EXPECT_EQ(d.type, c.recusa == kDataAtual ? mtInformation : mtError);
            EXPECT_EQ(d.buttons, TMsgDlgButtons{mbOK});
            ds.Cancel();
        }
    }
    const QStringList logs = Logs();
    // One log entry for each accepted post, seven with the present cases; a refused post writes
    // none.
    EXPECT_EQ(logs.size(), aceitos);
    EXPECT_EQ(logs.value(0), QStringLiteral("A FAT_MOVIMENTO_CAPA 1-1-99450001-U-O01-1"));
}

// A contact with a consolidated invoice cannot go back to pending: its edit
// is cancelled. The contact is the row being posted, wherever the other
// front-desk dataset stands.
TEST_F(Movimento, AContactWithAnInvoiceStaysAsItWas)
{
    // Placed on a contact that could be changed freely. A check that read this dataset's row
    // instead of the one being posted would let the change below through.
    TClientDataSet& fc = modulo->cdsContatosFC;
    fc.Open();
    ASSERT_TRUE(fc.Locate(QStringLiteral("CONTATO"), 9450002));  // no consolidated invoice

    TClientDataSet& ds = modulo->cdsContatosFCX;
    ds.Params.ParamByName(QStringLiteral("Cliente")).SetAsInteger(99450001);
    ds.Open();
    ASSERT_TRUE(ds.Locate(QStringLiteral("CONTATO"), 9450001));
    ds.Edit();
    ds.FieldByName(QStringLiteral("SITUACAO")).SetAsString(QStringLiteral("P"));
    dialogos.expectMessage(QStringLiteral("[Erro 2490] Já existe nota fiscal emitida para este contato.\r\n Não será possível "
                                          "alterar sua Situação para Pendente."),
                           mrOk);
    EXPECT_THROW(ds.Post(), EAbort);
    // Here the refusal also cancels the edit, so the dataset is back in browse with the old value.
    // This differs from the header dates, where the row stays in edit.
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("F"));
    EXPECT_EQ(Valor(QStringLiteral("select SITUACAO from FAT_FRENTE_CAIXA where CONTATO = 9450001")).toString(), QStringLiteral("F"));

    // A draft invoice does not hold the contact.
    ASSERT_TRUE(ds.Locate(QStringLiteral("CONTATO"), 9450002));
    // Same dataset and same change on the other contact: an invoice only holds the contact once it
    // is consolidated.
    ds.Edit();
    ds.FieldByName(QStringLiteral("SITUACAO")).SetAsString(QStringLiteral("P"));
    ds.Post();
    EXPECT_EQ(Valor(QStringLiteral("select SITUACAO from FAT_FRENTE_CAIXA where CONTATO = 9450002")).toString(), QStringLiteral("P"));
    // Neither the refused change nor the accepted one writes a log entry.
    EXPECT_TRUE(Logs().isEmpty());
}

// A billing server whose database holds contact 9450003's front-desk row: the
// lock probe on it fails at once.
class FaturamentoTravado : public server::TdmFaturamentoServer {
public:
    using TdmFaturamentoServer::TdmFaturamentoServer;
    // Intercepts calls before they reach the real billing server and fails just one statement; the
    // rest behaves as usual.
    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext& ctx) override
    {
        // The fifth argument is read as the SQL text. The size check comes first because methods
        // with fewer arguments pass through here too.
        const QString texto = args.size() > 4 ? args.at(4).toString() : QString();
        // Both conditions on the text are needed: the row-lock clause picks out the probe from
        // ordinary reads, and the contact number leaves probes on other contacts free.
        if (method == u"AS_GetRecords" && texto.contains(QStringLiteral("for update nowait")) &&
            texto.contains(QStringLiteral("CONTATO = 9450003")))
            throw server::EServerError(QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified"));
        return TdmFaturamentoServer::dispatch(method, args, ctx);
    }
};

class MovimentoTravado : public Faturamento {
protected:
    // The registration is handed to the base constructor because the server class must be in place
    // before a session asks for it; the derived body would be too late.
    MovimentoTravado()
        : Faturamento([](server::ServerClassRegistry& r) {
              r.add(server::TdmFaturamentoServer::className(), [](server::Session& s) {
                  return std::unique_ptr<server::ServerClass>(std::make_unique<FaturamentoTravado>(s));
              });
          })
    {
    }
};

// On Oracle the front desk's row lock refuses the change; a free row passes.
// SQL Server has no probe.
TEST_F(MovimentoTravado, AContactHeldByTheFrontDeskIsRefusedOnOracle)
{
    TClientDataSet& ds = modulo->cdsContatosFCX;
    ds.Params.ParamByName(QStringLiteral("Cliente")).SetAsInteger(99450001);
    ds.Open();
    // When Post throws, the exception leaves the lambda and the dataset stays in edit, so the
    // caller has to cancel before using it again.
    auto muda = [&](int contato, const QString& situacao) {
        EXPECT_TRUE(ds.Locate(QStringLiteral("CONTATO"), contato));
        ds.Edit();
        ds.FieldByName(QStringLiteral("SITUACAO")).SetAsString(situacao);
        ds.Post();
    };
    // Guards the premise: with another database type there would be no probe, and the refusal
    // below could not happen.
    ASSERT_EQ(apl.BancoDados(), QStringLiteral("ORACLE"));  // what the stand-in's connection reports
    dialogos.expectMessage(QStringLiteral("O contato está bloqueado pelo Frente de Caixa, favor fechar o frente de caixa antes "
                                          "de alterar a situação do contato."),
                           mrOk);
    EXPECT_THROW(muda(9450003, QStringLiteral("P")), EAbort);
    // The lock refusal keeps the edit open, unlike the one for a consolidated invoice, so the user
    // can close the front desk and post again.
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    muda(9450002, QStringLiteral("P"));

    // The server still refuses the probe for 9450003, so a post that passes now shows that the
    // probe was not sent.
    apl.SetBancoDados(QStringLiteral("SQLSERVER"));
    muda(9450003, QStringLiteral("P"));
    // Contacts 9450002 and 9450003, one changed under each database type.
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from FAT_FRENTE_CAIXA where SITUACAO = 'P'")).toInt(), 2);
    EXPECT_EQ(dialogos.asked().size(), 1);
}

TEST_F(Movimento, AServiceRequestIsNeededOnlyWhenTheClientAsks)
{
    struct Caso {
        int contato, cliente;
        bool ok;
    };
    // Contact 9450003 passes with client 99450002 and fails with 99450001, so the client decides
    // whether a request is needed. Contact 9450002 passes even with the client that asks for one.
    const Caso casos[] = {{9450003, 99450002, true}, {9450002, 99450001, true}, {9450003, 99450001, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.contato);
        // Old text again, to show that a successful check empties the message.
        QString erro = QStringLiteral("anterior");
        EXPECT_EQ(modulo->ValidaSolicitacaoServico(1, 1, c.contato, c.cliente, erro), c.ok);
        EXPECT_EQ(erro, c.ok ? QString() : QStringLiteral("Informe a Solicitação de Serviço pelo botão < Inf. "
                                                            "Adicionais>, para enviar ao frente de caixa."));
    }
}

// The document number reaches the invoice's receivables only; an incomplete
// key does nothing, a number with decimals is refused before any statement.
TEST_F(Movimento, TheWorkflowDocumentGoesOnTheInvoicesReceivables)
{
    // Reads the client's receivables as operation/instalment:document. The list covers a second
    // operation too, so a change that spread beyond the invoice would be seen.
    auto documentos = [&] {
        QStringList out;
        for (const QVariantList& r : Consulta(QStringLiteral(
                 "select OPERACAO, DUPLICATA, DOCUMENTO_ZEEV from FIN_TITULO where CLIENTE = 99450001 order by OPERACAO, DUPLICATA")))
            out << QStringLiteral("%1/%2:%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return out;
    };
    const QStringList antes = documentos();

    // Invoice number 0, and then an empty third value, each make the key incomplete. Both calls
    // return quietly without touching a row.
    modulo->AtualizaTitulosDocumentoZeev(1, 1, 0, QStringLiteral("U"), QStringLiteral("O01"), 1, QStringLiteral("Z-1"));
    modulo->AtualizaTitulosDocumentoZeev(1, 1, kNotaConsolidada, QString(), QStringLiteral("O01"), 1, QStringLiteral("Z-1"));
    EXPECT_EQ(documentos(), antes);
    // The number parameter accepts a fraction, and 12.5 must not be rounded or cut to some other
    // invoice's number. It raises EConvertError and the rows stay as they were.
    EXPECT_THROW(modulo->AtualizaTitulosDocumentoZeev(1, 1, 12.5, QStringLiteral("U"), QStringLiteral("O01"), 1,
                                                      QStringLiteral("Z-1")),
                 EConvertError);
    EXPECT_EQ(documentos(), antes);

    // The apostrophe checks that the text is stored as given and does not end the SQL literal
    // early.
    modulo->AtualizaTitulosDocumentoZeev(1, 1, kNotaConsolidada, QStringLiteral("U"), QStringLiteral("O01"), 1,
                                         QStringLiteral("ZV-77 D'Ávila"));
    // Both instalments of operation 99450001 get the number. 99450002/1 belongs to the same client
    // but not to this invoice, so it stays empty.
    EXPECT_EQ(documentos(), (QStringList{QStringLiteral("99450001/1:ZV-77 D'Ávila"), QStringLiteral("99450001/2:ZV-77 D'Ávila"),
                                         QStringLiteral("99450002/1:")}));

    // From here on updates of FIN_TITULO are refused, to see whether the failure reaches the
    // caller.
    Recusa(QStringLiteral("UPDATE"), QStringLiteral("FIN_TITULO"));
    try {
        modulo->AtualizaTitulosDocumentoZeev(1, 1, kNotaConsolidada, QStringLiteral("U"), QStringLiteral("O01"), 1,
                                             QStringLiteral("ZV-78"));
        // Reached only if the call returns normally, which would mean the refusal was swallowed.
        ADD_FAILURE() << "a refused update was reported as done";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("registro bloqueado"))) << e.Message.toStdString();
    }
}

}  // namespace

// ----------------------------------------------------------------------------
// Payment conditions of the billing module on the stand-in: defaults, the
// origin pair and the two ranges, the day rows following the current
// condition, and the delete that takes the day rows along in one transaction.

namespace {

using teste::CondicoesRateio;

const QString kErroFaixa = QStringLiteral("[Erro 2324] Valor mínimo não pode ser superior ao valor máximo");
// Counts the stored day rows of condition 4 in company 1, three at the start. Company 2 has a
// condition 4 too, so the company filter matters.
const QString kDiasCondicao4 = QStringLiteral(
    "select count(*) from FAT_CONDICAO_PAGAMENTO_DIAS where EMPRESA = 1 and CONDICAO = 4");

class Condicoes : public CondicoesRateio {
protected:
    Condicoes()
    {
        // The company parameter must be set before Open, since the rows are read for that company.
        dm->cdsCondicaoPagto.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
        dm->cdsCondicaoPagto.Open();
    }
    void VaiPara(int condicao)
    {
        // A failed ASSERT leaves only this helper and not the test that called it; the test goes
        // on with the cursor where it was.
        ASSERT_TRUE(dm->cdsCondicaoPagto.Locate(QStringLiteral("CONDICAO"), condicao));
    }
    // The QTDE_DIAS of the day rows the detail shows, in order.
    QList<int> Dias()
    {
        QList<int> out;
        TClientDataSet& d = dm->cdsCondicaoDias;
        // Walks the detail's own cursor, so the dataset is at its end afterwards. It sees only the
        // rows that the current condition's filter lets through.
        for (d.First(); !d.Eof(); d.Next())
            out << d.FieldByName(QStringLiteral("QTDE_DIAS")).AsInteger();
        return out;
    }
    int Conta(const QString& sql) { return Valor(sql).toInt(); }
};

TEST_F(Condicoes, NewConditionsStartWithTheirDefaults)
{
    TClientDataSet& c = dm->cdsCondicaoPagto;
    // The defaults are set by the append, before the user types anything. Nothing is posted: the
    // Cancel below drops the row.
    c.Append();
    EXPECT_EQ(c.FieldByName(QStringLiteral("BLOQUEIA_CREDITO")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(c.FieldByName(QStringLiteral("SOLICITA_APROVACAO")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(c.FieldByName(QStringLiteral("RESTRICAO_NFE")).AsInteger(), 0);
    EXPECT_EQ(c.FieldByName(QStringLiteral("ENVIA_DROVIX")).AsString(), QStringLiteral("N"));
    c.Cancel();

    TClientDataSet& r = dm->cdsRefCondicaoPagto;
    r.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    r.Open();
    r.Append();
    EXPECT_EQ(r.FieldByName(QStringLiteral("BLOQUEIA_CREDITO")).AsString(), QStringLiteral("N"));
    // The reference dataset shares the credit default but leaves this field null, unlike the
    // maintenance dataset above.
    EXPECT_TRUE(r.FieldByName(QStringLiteral("ENVIA_DROVIX")).IsNull());
    r.Cancel();
}

// Each case posts a new condition 20 of company 1 with its bounds and origin
// (-1: left null) and says whether error 2324 stops it and what the row holds
// afterwards (the adjustments stay, also on a refused post).
TEST_F(Condicoes, OriginPairAndRangesAreCheckedBeforeThePost)
{
    struct Caso {
        const char* nome;
        // The value -1 means the field is not touched. Zero would be written, which matters
        // because null and 0 give different results here.
        int diasMin, diasMax, cartaoMin, cartaoMax, origem, revendaOrigem;
        bool recusa;
        // What the row holds after the post or its refusal. The card maximum has no expectation of
        // its own.
        QVariant esperadoDiasMin, esperadoDiasMax, esperadoCartaoMin, esperadoOrigem;
    };
    const QVariant nulo;
    // If one bound of a pair is given, the missing one becomes 0 before the comparison. Minimum 5
    // alone is then compared as 5 to 0 and refused, while maximum 10 alone becomes 0 to 10 and
    // passes. With both bounds null nothing is filled in. An origin without its dealership is not
    // an error: it is cleared back to null and the post goes on.
    const Caso casos[] = {
        {"minimum without maximum", 5, -1, -1, -1, -1, -1, true, 5, 0, nulo, nulo},
        {"no bounds at all", -1, -1, -1, -1, -1, -1, false, nulo, nulo, nulo, nulo},
        {"maximum without minimum", -1, 10, -1, -1, -1, -1, false, 0, 10, nulo, nulo},
        {"minimum above maximum", 30, 10, -1, -1, -1, -1, true, 30, 10, nulo, nulo},
        {"card minimum without maximum", -1, -1, 3, -1, -1, -1, true, nulo, nulo, 3, nulo},
        {"card maximum without minimum", -1, -1, -1, 6, -1, -1, false, nulo, nulo, 0, nulo},
        {"origin without its dealership", -1, -1, -1, -1, 2, -1, false, nulo, nulo, nulo, nulo},
        {"origin with its dealership", -1, -1, -1, -1, 2, 1, false, nulo, nulo, nulo, 2},
    };
    TClientDataSet& c = dm->cdsCondicaoPagto;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto poe = [&c](const char* campo, int v) {
            if (v >= 0)
                c.FieldByName(QLatin1String(campo)).SetAsInteger(v);
        };
        c.Append();
        c.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
        c.FieldByName(QStringLiteral("CONDICAO")).SetAsInteger(20);
        poe("DIAS_MINIMO", caso.diasMin);
        poe("DIAS_MAXIMO", caso.diasMax);
        poe("QTDE_PARCELAS_CARTAO_MIN", caso.cartaoMin);
        poe("QTDE_PARCELAS_CARTAO_MAX", caso.cartaoMax);
        poe("ORIGEM", caso.origem);
        poe("REVENDA_ORIGEM", caso.revendaOrigem);
        if (caso.recusa) {
            dialogos.expectMessage(kErroFaixa, mrOk);
            EXPECT_THROW(c.Post(), EAbort);
        } else {
            c.Post();
        }
        // A refused post leaves the new row in insert, which is why the adjusted values can still
        // be read below.
        EXPECT_EQ(c.State(), caso.recusa ? dsInsert : dsBrowse);
        if (caso.recusa) {
            EXPECT_EQ(UltimoDialogo(), kErroFaixa);
        }
        EXPECT_EQ(c.FieldByName(QStringLiteral("DIAS_MINIMO")).AsVariant(), caso.esperadoDiasMin);
        EXPECT_EQ(c.FieldByName(QStringLiteral("DIAS_MAXIMO")).AsVariant(), caso.esperadoDiasMax);
        EXPECT_EQ(c.FieldByName(QStringLiteral("QTDE_PARCELAS_CARTAO_MIN")).AsVariant(), caso.esperadoCartaoMin);
        EXPECT_EQ(c.FieldByName(QStringLiteral("ORIGEM")).AsVariant(), caso.esperadoOrigem);
        if (caso.recusa) {
            c.Cancel();
            // The row never reached the table, so the next case can use number 20 again.
            EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO where EMPRESA = 1 and CONDICAO = 20")), 0);
        } else {
            EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO where EMPRESA = 1 and CONDICAO = 20")), 1);
            ASSERT_TRUE(c.Locate(QStringLiteral("CONDICAO"), 20));
            // Removes the accepted row for the same reason: the next case appends condition 20 of
            // company 1 again.
            c.Delete();
        }
    }
    EXPECT_FALSE(conexao.EmTransacao());
}

// The day rows follow the current condition; moving within the company reads
// nothing again; a new day row belongs to the current condition.
TEST_F(Condicoes, TheDayRowsFollowTheCurrentCondition)
{
    int aberturas = 0;
    // The handler already in place is kept and called from the counting one. Replacing it outright
    // would drop the work it does before the rows are read.
    auto antes = dm->cdsCondicaoDias.BeforeOpen;
    dm->cdsCondicaoDias.BeforeOpen = [&](TClientDataSet& d) {
        ++aberturas;
        antes(d);
    };
    VaiPara(4);
    EXPECT_EQ(Dias(), (QList<int>{30, 60, 90}));
    const int primeira = aberturas;
    VaiPara(1);
    EXPECT_TRUE(Dias().isEmpty());
    // Changing the condition changes only a filter over rows already read, so condition 1 with no
    // day rows still shows an empty list.
    EXPECT_EQ(dm->cdsCondicaoDias.Filter(), QStringLiteral("CONDICAO = 1"));
    VaiPara(9);
    EXPECT_EQ(Dias(), (QList<int>{30}));
    EXPECT_EQ(aberturas, primeira);
    // At most one, not exactly one: the detail may have been opened before the counter was put in
    // place.
    EXPECT_LE(primeira, 1);

    // Neither EMPRESA nor CONDICAO is set here. The query below finds the row under company 1 and
    // condition 9, so both were filled from the current condition.
    dm->cdsCondicaoDias.Append();
    dm->cdsCondicaoDias.FieldByName(QStringLiteral("SEQUENCIA")).SetAsInteger(2);
    dm->cdsCondicaoDias.FieldByName(QStringLiteral("QTDE_DIAS")).SetAsInteger(60);
    dm->cdsCondicaoDias.Post();
    EXPECT_EQ(Conta(QStringLiteral("select QTDE_DIAS from FAT_CONDICAO_PAGAMENTO_DIAS where EMPRESA = 1 and CONDICAO = 9 "
                                   "and SEQUENCIA = 2")),
              60);
}

TEST_F(Condicoes, DeletingAConditionTakesItsDayRowsAndLogsIt)
{
    VaiPara(4);
    // A single delete by the caller: the day rows are removed along with the condition, in the
    // same transaction, without a separate call.
    dm->cdsCondicaoPagto.Delete();

    EXPECT_EQ(Conta(kDiasCondicao4), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO where EMPRESA = 1 and CONDICAO = 4")), 0);
    // Company 2's condition 4 keeps its days.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO_DIAS where EMPRESA = 2 and CONDICAO = 4")), 3);
    // One entry for the condition under its EMPRESA-CONDICAO key, and none for the three day rows.
    // The next check confirms that the log table has one record for it as well.
    EXPECT_EQ(logs, QStringList{QStringLiteral("E FAT_CONDICAO_PAGAMENTO 1-4")});
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TABELA = 'FAT_CONDICAO_PAGAMENTO'")), 1);
    EXPECT_FALSE(conexao.EmTransacao());
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// Deleting through the lookup dataset takes the day rows of the condition it
// deletes, not those of the condition current in the maintenance dataset.
TEST_F(Condicoes, DeletingThroughTheLookupTakesTheDeletedConditionsDays)
{
    // The maintenance dataset stays on condition 4 while the lookup deletes condition 9, so taking
    // the key from the wrong dataset would remove the wrong days.
    VaiPara(4);
    TClientDataSet& busca = dm->cdsBuscaCondicao;
    busca.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    busca.Params.ParamByName(QStringLiteral("Condicao")).SetAsInteger(9);
    busca.Open();
    busca.Delete();

    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO_DIAS where EMPRESA = 1 and CONDICAO = 9")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO where EMPRESA = 1 and CONDICAO = 9")), 0);
    EXPECT_EQ(Conta(kDiasCondicao4), 3);
    // The maintenance side is undisturbed: its detail still shows the days of condition 4.
    EXPECT_EQ(Dias(), (QList<int>{30, 60, 90}));
    EXPECT_TRUE(logs.isEmpty());  // the lookup's deletes are not logged
    EXPECT_FALSE(conexao.EmTransacao());
}

// The server refuses the second day row: one reconcile dialog, the first day
// row comes back with the rest, the condition stays.
TEST_F(Condicoes, ARefusedDayRowRollsBackAndStopsTheDelete)
{
    // The trigger refuses only sequence 2, so sequence 1 has already been deleted in the open
    // transaction when the failure comes. That makes the rollback visible.
    Sql(QStringLiteral("create trigger DIA_EM_USO before delete on FAT_CONDICAO_PAGAMENTO_DIAS when old.SEQUENCIA = 2 "
                       "begin select raise(abort, 'parcela em uso'); end;"));
    VaiPara(4);
    dialogos.expectReconcile(raCancel);
    // The failure on a day row aborts the delete before the condition itself is removed.
    EXPECT_THROW(dm->cdsCondicaoPagto.Delete(), EAbort);

    EXPECT_EQ(dialogos.asked().size(), 1);
    // Three and not two: the first day row is back, so the rollback covered the delete that had
    // succeeded.
    EXPECT_EQ(Conta(kDiasCondicao4), 3);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO where EMPRESA = 1 and CONDICAO = 4")), 1);
    // The client side must agree with the database: the condition is still current and its detail
    // lists the same three days.
    EXPECT_EQ(dm->cdsCondicaoPagto.FieldByName(QStringLiteral("CONDICAO")).AsInteger(), 4);
    EXPECT_EQ(Dias(), (QList<int>{30, 60, 90}));
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_FALSE(conexao.EmTransacao());
}

// The server refuses the condition itself: its day rows, already deleted in
// the same transaction, come back with it, and no delete is logged.
TEST_F(Condicoes, ARefusedConditionGetsItsDayRowsBack)
{
    // This time the day rows can be deleted and the condition cannot, so the failure comes at the
    // last step of the transaction.
    Sql(QStringLiteral("create trigger CONDICAO_EM_USO before delete on FAT_CONDICAO_PAGAMENTO "
                       "begin select raise(abort, 'condicao em uso'); end;"));
    VaiPara(4);
    dialogos.expectReconcile(raCancel);
    // No exception is expected here, unlike the refused day row. The reconcile dialog is what
    // reports the failure, so a caller cannot tell from a normal return that the condition is
    // gone.
    dm->cdsCondicaoPagto.Delete();

    EXPECT_EQ(dialogos.asked().size(), 1);
    EXPECT_EQ(Conta(kDiasCondicao4), 3);
    // Looks the condition up again before reading its days, since the detail follows whichever
    // condition is current after the failed delete.
    ASSERT_TRUE(dm->cdsCondicaoPagto.Locate(QStringLiteral("CONDICAO"), 4));
    EXPECT_EQ(Dias(), (QList<int>{30, 60, 90}));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TABELA = 'FAT_CONDICAO_PAGAMENTO'")), 0);
    // The rollback must also close the transaction, or the next change would run inside the old
    // one.
    EXPECT_FALSE(conexao.EmTransacao());
}

// Insert and delete through the dataset are each logged under the four-part key
// EMPRESA-REVENDA-TIPO_TRANSACAO-CONDICAO.
TEST_F(Condicoes, CrossReferencesAreLoggedWithTheirKey)
{
    TClientDataSet& r = dm->cdsRefCruzadaPagto;
    r.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    r.Params.ParamByName(QStringLiteral("Revenda")).SetAsInteger(1);
    r.Open();
    r.Append();
    // The key fields are set by hand and condition 9 is used, so both entries must read 1-1-P01-9.
    r.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    r.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
    r.FieldByName(QStringLiteral("TIPO_TRANSACAO")).SetAsString(QStringLiteral("P01"));
    r.FieldByName(QStringLiteral("CONDICAO")).SetAsInteger(9);
    r.Post();
    r.Delete();
    // The "E" entry has the same key as the "I" entry, so the key is built from the row being
    // deleted and not from whichever row is current afterwards.
    EXPECT_EQ(logs, (QStringList{QStringLiteral("I FAT_REFCRUZADA_PAGTO 1-1-P01-9"),
                                 QStringLiteral("E FAT_REFCRUZADA_PAGTO 1-1-P01-9")}));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_REFCRUZADA_PAGTO where CONDICAO = 9")), 0);
}

}  // namespace
