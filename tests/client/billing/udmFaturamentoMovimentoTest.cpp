// Invoice movement against the stand-in with the demo rows: the date rules of
// a header's post in their order, the front-desk contact check (with a server
// that refuses the lock probe, as a database holding the row would), the
// service-request check and the workflow document number on receivables.
#include <QCborArray>

#include "tests/client/billing/FaturamentoFixture.h"

#include "platform/data/Exceptions.h"
#include "server/core/ServerClass.h"

namespace {

using teste::Faturamento;

constexpr int kNotaConsolidada = 99450001;  // 1.1, 10/04/2026, STATUS "F"
constexpr int kNotaRascunho = 99450002;     // 1.1, 11/04/2026, STATUS "N"
constexpr int kNotaDescLivre = 99450003;    // 1.2 (no journal row), free text, entry 09/05/2026

const QString kDocumento = QStringLiteral("Data de entrada/saída não pode ser menor que a data do documento.");
const QString kDiario = QStringLiteral("[Erro 2358] Data de Entrada/Saída não pode ser menor que a data do diário contábil.");
const QString kConsolidada =
    QStringLiteral("Não é possível alterar o mês/ano da data de entrada/saída em uma nota fiscal já consolidada.");
const QString kDataAtual = QStringLiteral("Usuário não autorizado a dar entrada na nota com data diferente da data atual!");

TDateTime Dia(int d, int m, int a = 2026) { return EncodeDate(a, m, d); }

class Movimento : public Faturamento {
protected:
    // Opens the header dataset of the invoice's dealership on the invoice.
    TClientDataSet& Capa(int revenda, int nota)
    {
        TClientDataSet& ds = modulo->cdsMovtoCapa;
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
        TDateTime documento, entrada;
        QString recusa;  // empty: accepted
        const char* tipo = nullptr;  // another transaction type for the invoice
    };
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
    qsizetype perguntas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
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
            EXPECT_EQ(Valor(QStringLiteral("select DTA_ENTRADA_SAIDA from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = %1").arg(c.nota))
                          .toDouble(),
                      c.entrada);
            EXPECT_EQ(dialogos.asked().size(), perguntas);
        } else {
            dialogos.expectMessage(c.recusa, mrOk);
            EXPECT_THROW(ds.Post(), EAbort);
            EXPECT_EQ(ds.State(), dsEdit);
            ASSERT_EQ(dialogos.asked().size(), ++perguntas);
            const ui::DialogRecord& d = dialogos.asked().last();
            EXPECT_EQ(d.text, c.recusa);
            EXPECT_EQ(d.type, c.recusa == kDataAtual ? mtInformation : mtError);
            EXPECT_EQ(d.buttons, TMsgDlgButtons{mbOK});
            ds.Cancel();
        }
    }
    const QStringList logs = Logs();
    EXPECT_EQ(logs.size(), aceitos);
    EXPECT_EQ(logs.value(0), QStringLiteral("A FAT_MOVIMENTO_CAPA 1-1-99450001-U-O01-1"));
}

// A contact with a consolidated invoice cannot go back to pending: its edit
// is cancelled. The contact is the row being posted, wherever the other
// front-desk dataset stands.
TEST_F(Movimento, AContactWithAnInvoiceStaysAsItWas)
{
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
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("F"));
    EXPECT_EQ(Valor(QStringLiteral("select SITUACAO from FAT_FRENTE_CAIXA where CONTATO = 9450001")).toString(), QStringLiteral("F"));

    // A draft invoice does not hold the contact.
    ASSERT_TRUE(ds.Locate(QStringLiteral("CONTATO"), 9450002));
    ds.Edit();
    ds.FieldByName(QStringLiteral("SITUACAO")).SetAsString(QStringLiteral("P"));
    ds.Post();
    EXPECT_EQ(Valor(QStringLiteral("select SITUACAO from FAT_FRENTE_CAIXA where CONTATO = 9450002")).toString(), QStringLiteral("P"));
    EXPECT_TRUE(Logs().isEmpty());
}

// A billing server whose database holds contact 9450003's front-desk row: the
// lock probe on it fails at once.
class FaturamentoTravado : public server::TdmFaturamentoServer {
public:
    using TdmFaturamentoServer::TdmFaturamentoServer;
    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext& ctx) override
    {
        const QString texto = args.size() > 4 ? args.at(4).toString() : QString();
        if (method == u"AS_GetRecords" && texto.contains(QStringLiteral("for update nowait")) &&
            texto.contains(QStringLiteral("CONTATO = 9450003")))
            throw server::EServerError(QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified"));
        return TdmFaturamentoServer::dispatch(method, args, ctx);
    }
};

class MovimentoTravado : public Faturamento {
protected:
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
    auto muda = [&](int contato, const QString& situacao) {
        EXPECT_TRUE(ds.Locate(QStringLiteral("CONTATO"), contato));
        ds.Edit();
        ds.FieldByName(QStringLiteral("SITUACAO")).SetAsString(situacao);
        ds.Post();
    };
    ASSERT_EQ(apl.BancoDados(), QStringLiteral("ORACLE"));  // what the stand-in's connection reports
    dialogos.expectMessage(QStringLiteral("O contato está bloqueado pelo Frente de Caixa, favor fechar o frente de caixa antes "
                                          "de alterar a situação do contato."),
                           mrOk);
    EXPECT_THROW(muda(9450003, QStringLiteral("P")), EAbort);
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    muda(9450002, QStringLiteral("P"));

    apl.SetBancoDados(QStringLiteral("SQLSERVER"));
    muda(9450003, QStringLiteral("P"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from FAT_FRENTE_CAIXA where SITUACAO = 'P'")).toInt(), 2);
    EXPECT_EQ(dialogos.asked().size(), 1);
}

TEST_F(Movimento, AServiceRequestIsNeededOnlyWhenTheClientAsks)
{
    struct Caso {
        int contato, cliente;
        bool ok;
    };
    const Caso casos[] = {{9450003, 99450002, true}, {9450002, 99450001, true}, {9450003, 99450001, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.contato);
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
    auto documentos = [&] {
        QStringList out;
        for (const QVariantList& r : Consulta(QStringLiteral(
                 "select OPERACAO, DUPLICATA, DOCUMENTO_ZEEV from FIN_TITULO where CLIENTE = 99450001 order by OPERACAO, DUPLICATA")))
            out << QStringLiteral("%1/%2:%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return out;
    };
    const QStringList antes = documentos();

    modulo->AtualizaTitulosDocumentoZeev(1, 1, 0, QStringLiteral("U"), QStringLiteral("O01"), 1, QStringLiteral("Z-1"));
    modulo->AtualizaTitulosDocumentoZeev(1, 1, kNotaConsolidada, QString(), QStringLiteral("O01"), 1, QStringLiteral("Z-1"));
    EXPECT_EQ(documentos(), antes);
    EXPECT_THROW(modulo->AtualizaTitulosDocumentoZeev(1, 1, 12.5, QStringLiteral("U"), QStringLiteral("O01"), 1,
                                                      QStringLiteral("Z-1")),
                 EConvertError);
    EXPECT_EQ(documentos(), antes);

    modulo->AtualizaTitulosDocumentoZeev(1, 1, kNotaConsolidada, QStringLiteral("U"), QStringLiteral("O01"), 1,
                                         QStringLiteral("ZV-77 D'Ávila"));
    EXPECT_EQ(documentos(), (QStringList{QStringLiteral("99450001/1:ZV-77 D'Ávila"), QStringLiteral("99450001/2:ZV-77 D'Ávila"),
                                         QStringLiteral("99450002/1:")}));

    Recusa(QStringLiteral("UPDATE"), QStringLiteral("FIN_TITULO"));
    try {
        modulo->AtualizaTitulosDocumentoZeev(1, 1, kNotaConsolidada, QStringLiteral("U"), QStringLiteral("O01"), 1,
                                             QStringLiteral("ZV-78"));
        ADD_FAILURE() << "a refused update was reported as done";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("registro bloqueado"))) << e.Message.toStdString();
    }
}

}  // namespace
