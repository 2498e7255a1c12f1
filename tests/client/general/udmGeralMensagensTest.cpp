// The general data module's message callback and its error reports: the
// server's messages as the user sees and answers them, the reports a server
// method hands over while it runs, logged and shown a second later.
#include "tests/client/general/GeralFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include "client/general/TfrmMsgErro.h"
#include "platform/data/DateTime.h"
#include "platform/ui/Timers.h"

namespace geral {
namespace {

// Plays a server that sends messages to the client in the middle of a call, and checks the
// dialogs, the replies and the error log. Values reach callbackGeral directly through Responde, or
// from GeralQueAvisa while BuscaProximoNumero runs. Text opens a dialog at once and its answer
// travels back; an object is a report, which waits in dm.relatoriosPendentes until a tick of
// tmrMensagemErro writes it to GER_LOG_ERRO and shows it. The tests call that tick by hand, and
// gAgora supplies the time written in the rows.
TDateTime gAgora = 0;
TDateTime Agora()
{
    return gAgora;
}

// The general module of the stand-in, with a counter that first hands the
// client each of the messages queued here, keeping the replies.
struct Avisos {
    // Filled by a test just before the call that is to deliver it; one call takes the whole list.
    QList<QJsonValue> enviar;
    QList<QJsonValue> respostas;
};

// The server creates and owns these objects, so a test cannot reach one directly. The Avisos
// shared with the fixture is the way in for messages and the way out for replies.
class GeralQueAvisa : public GeralServerGravado {
public:
    GeralQueAvisa(server::Session& s, std::shared_ptr<Gravacao> g, std::shared_ptr<Avisos> a)
        : GeralServerGravado(s, std::make_shared<server::GeralServerSettings>(), std::move(g)), a_(std::move(a))
    {
    }
    int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo,
                           const server::CallbackRef& cbPfMensagem, int PIncremento) override
    {
        // std::exchange empties the queue before the first message goes out, so a later call sends
        // nothing twice. Execute returns the client's reply, so the replies stand in the order of
        // the messages.
        for (const QJsonValue& v : std::exchange(a_->enviar, {}))
            a_->respostas.append(cbPfMensagem.Execute(v));
        return GeralServerGravado::BuscaProximoNumero(PEmpresa, PRevenda, PTabela, PCampo, cbPfMensagem, PIncremento);
    }

private:
    std::shared_ptr<Avisos> a_;
};

// The order of the members matters, since they are built from top to bottom and destroyed in
// reverse. The directory and the database copy come before the server that opens it, the server
// before the client that needs its port, and the client is gone before the server stops.
class Mensagens : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir);
    std::shared_ptr<Gravacao> gravacao = std::make_shared<Gravacao>();
    std::shared_ptr<Avisos> avisos = std::make_shared<Avisos>();
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, [this](server::ServerClassRegistry& r) {
        // Puts GeralQueAvisa behind the class name TdmGeralServer. The factory holds its own
        // copies of the shared pointers, so the test and the server's objects work on the same
        // queue.
        r.add(QStringLiteral("TdmGeralServer"), [g = gravacao, a = avisos](server::Session& s) {
            return std::unique_ptr<server::ServerClass>(std::make_unique<GeralQueAvisa>(s, g, a));
        });
    });
    testsupport::DialogScript dialogos;
    Cliente cliente{servidor->port()};
    TdmGeral& dm = *cliente.dm;

    void SetUp() override
    {
        gAgora = EncodeDateTime(2026, 12, 10, 14, 25, 30, 0);
        SetClockSource(&Agora);
        cliente.apl.SetDataProcessamento(EncodeDate(2026, 12, 10));
        // The session's clock reads through the process's connection module.
        dmConexao = &cliente.conexao;
        // Makes dm the module that callbackGeral answers for. Responde dereferences callbackGeral,
        // so no test can use it before this line.
        general::TMessageCallback::CreateCallback(&dm);
        // Linhas reads the whole table, so rows that came with the database copy would spoil the
        // comparisons.
        cliente.conexao.ExecutaDML(QStringLiteral("delete from GER_LOG_ERRO"));
    }
    void TearDown() override
    {
        // dmConexao points into cliente, which is destroyed after TearDown; cleared here, it is
        // not left dangling.
        dmConexao = nullptr;
        SetClockSource(nullptr);
    }

    // Skips the server and hands the value to the callback as if it had just arrived.
    QJsonValue Responde(const QJsonValue& v) { return general::callbackGeral->Execute(v); }
    QJsonValue Responde(const char* texto) { return Responde(QJsonValue(QString::fromUtf8(texto))); }

    // Fires the report timer once, as its tick would, answering the error form.
    void Dispara(QStringList* formularios = nullptr)
    {
        // A report must have started the timer. The tick's method is then called directly, so the
        // test does not wait out the 1000 ms.
        ASSERT_TRUE(dm.tmrMensagemErro.isActive());
        EXPECT_EQ(dm.tmrMensagemErro.interval(), 1000);
        // Queued before the tick because the form opens and is answered inside it. If a list is
        // given, it gets the window title, the form name, the date and the message, joined by a
        // bar.
        dialogos.expectForm(QStringLiteral("frmMsgErro"), [formularios](QDialog* f) {
            if (formularios)
                *formularios << f->windowTitle() + u'|' + f->findChild<QLabel*>(QStringLiteral("labFormulario"))->text() + u'|' +
                                    f->findChild<QLabel*>(QStringLiteral("labDataErro"))->text() + u'|' +
                                    f->findChild<QPlainTextEdit*>(QStringLiteral("memoLog"))->toPlainText();
            return mrOk;
        });
        dm.tmrMensagemErroTimer();
    }
    // Gives each row as one text, its columns joined by a bar. The rows are sorted by MENSAGEM, so
    // tests with several reports choose messages whose first letters fix the order.
    QStringList Linhas()
    {
        TClientDataSet* ds = nullptr;
        EXPECT_TRUE(cliente.conexao.RetornaDataset(
            ds, QStringLiteral("select USUARIO, TO_CHAR(DTA_ERRO, 'DD/MM/YYYY HH24:MI:SS') DTA, FORMULARIO, MENSAGEM, SQL, EMESSAGE, "
                               "EMPRESA, REVENDA, ZELT_DMS from GER_LOG_ERRO order by MENSAGEM")));
        // The dataset now belongs to the caller, and this owner frees it on return.
        std::unique_ptr<TClientDataSet> dono(ds);
        QStringList linhas;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList campos;
            for (int i = 0; i < ds->FieldCount(); ++i)
                campos << ds->Fields(i).AsString();
            linhas << campos.join(u'|');
        }
        return linhas;
    }
};

TEST_F(Mensagens, EachKindShowsItsDialogAndReplies)
{
    // Text without the marker is shown whole, as a warning. Otherwise what follows the first #$#
    // is shown, so mtError#$#a#$#b displays a#$#b. Only a confirmation answered mrYes replies
    // true.
    struct Caso {
        const char* mensagem;
        TMsgDlgType tipo;
        TMsgDlgButtons botoes;
        const char* mostrado;
        TModalResult resposta;
        bool volta;
    } casos[] = {
        {"Mensagem sem marcador", mtWarning, {mbOK}, "Mensagem sem marcador", mrOk, false},
        {"mtError#$#Falha ao gravar", mtError, {mbOK}, "Falha ao gravar", mrOk, false},
        {"mtInformation#$#Concluído", mtInformation, {mbOK}, "Concluído", mrOk, false},
        {"mtCustom#$#Livre", mtCustom, {mbOK}, "Livre", mrOk, false},
        {"mtWarning#$#Cuidado", mtWarning, {mbOK}, "Cuidado", mrOk, false},
        {"mtConfirmation#$#Prossegue?", mtConfirmation, {mbYes, mbNo}, "Prossegue?", mrYes, true},
        {"mtConfirmation#$#Prossegue?", mtConfirmation, {mbYes, mbNo}, "Prossegue?", mrNo, false},
        // The library's confirmation is a confirmation here too, answered true or false.
        {"mtConfirmationDLL#$#Grava?", mtConfirmation, {mbYes, mbNo}, "Grava?", mrYes, true},
        {"mtConfirmationDLL#$#Grava?", mtConfirmation, {mbYes, mbNo}, "Grava?", mrNo, false},
        // The kind word may stand anywhere, and information is looked for first.
        {"Aviso#$#veja mtInformation aqui", mtInformation, {mbOK}, "veja mtInformation aqui", mrOk, false},
        {"mtError#$#mtInformation antes", mtInformation, {mbOK}, "mtInformation antes", mrOk, false},
        {"mtError#$#a#$#b", mtError, {mbOK}, "a#$#b", mrOk, false},
    };
    for (const Caso& c : casos) {
        // A new script for each case, so that asked() holds the dialog of this case alone and
        // index 0 is the right one.
        testsupport::DialogScript d;
        d.expectMessage(QString(), c.resposta);
        EXPECT_EQ(Responde(c.mensagem), QJsonValue(c.volta)) << c.mensagem;
        ASSERT_EQ(d.asked().size(), 1);
        EXPECT_EQ(d.asked()[0].type, c.tipo) << c.mensagem;
        EXPECT_EQ(d.asked()[0].buttons, c.botoes) << c.mensagem;
        EXPECT_EQ(d.asked()[0].text, QString::fromUtf8(c.mostrado)) << c.mensagem;
    }
}

TEST_F(Mensagens, InputBoxRepliesTheTypedTextOrTheDefault)
{
    // After the kind come title, question and default. The default takes all that is left, so
    // a#$#b stays in one piece, and parts that are not sent are empty. Without typed text the
    // reply is the default: 10 comes back where 25 was not entered.
    struct Caso {
        const char* mensagem;
        std::optional<QString> digitado;
        const char *titulo, *pergunta, *padrao, *resposta;
    } casos[] = {
        {"InputBox#$#Título#$#Informe o lote#$#10", QStringLiteral("25"), "Título", "Informe o lote", "10", "25"},
        {"InputBox#$#Título#$#Informe o lote#$#10", std::nullopt, "Título", "Informe o lote", "10", "10"},
        {"InputBox#$#Título#$#Informe#$#a#$#b", std::nullopt, "Título", "Informe", "a#$#b", "a#$#b"},
        {"InputBox#$#Título", QStringLiteral("x"), "Título", "", "", "x"},
    };
    for (const Caso& c : casos) {
        testsupport::DialogScript d;
        d.expectInput(QString(), c.digitado);
        EXPECT_EQ(Responde(c.mensagem), QJsonValue(QString::fromUtf8(c.resposta))) << c.mensagem;
        ASSERT_EQ(d.asked().size(), 1);
        EXPECT_EQ(d.asked()[0].title, QString::fromUtf8(c.titulo));
        EXPECT_EQ(d.asked()[0].text, QString::fromUtf8(c.pergunta));
        EXPECT_EQ(d.asked()[0].value, QString::fromUtf8(c.padrao));
    }
}

TEST_F(Mensagens, NumbersAreShownAndOtherValuesIgnored)
{
    // A number is turned into text and treated like a message without a marker: a warning that
    // replies false.
    dialogos.expectMessage(QStringLiteral("42"), mrOk);
    EXPECT_EQ(Responde(QJsonValue(42)), QJsonValue(false));
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    for (const QJsonValue& v : {QJsonValue(true), QJsonValue(QJsonValue::Null), QJsonValue(QJsonArray{1, 2})})
        EXPECT_EQ(Responde(v), QJsonValue(false));
    // Still 1, the dialog of the number: true, null and the array opened none, and none of them
    // was queued as a report.
    EXPECT_EQ(dialogos.asked().size(), 1);
    EXPECT_FALSE(dm.tmrMensagemErro.isActive());
}

TEST_F(Mensagens, AReportDuringAServerCallIsLoggedAndShownAtTheTimersTick)
{
    // The codes travel as text. POutro is a key the log has no use for, and it must leave no trace
    // in the row.
    const QJsonObject relatorio{{QStringLiteral("PForm"), QStringLiteral("frmPedido")},
                                {QStringLiteral("PMens"), QStringLiteral("Erro ao gravar o pedido")},
                                {QStringLiteral("PSQL"), QStringLiteral("insert into PED values (1)")},
                                {QStringLiteral("PEmesage"), QStringLiteral("ORA-00001")},
                                {QStringLiteral("PUsuario"), QStringLiteral("12")},
                                {QStringLiteral("PEmpresa"), QStringLiteral("1")},
                                {QStringLiteral("PRevenda"), QStringLiteral("2")},
                                {QStringLiteral("POutro"), QStringLiteral("ignorado")}};
    // The question is answered within the call; the report that follows only gets false back and
    // waits for the timer.
    avisos->enviar = {QJsonValue(QStringLiteral("mtConfirmation#$#Continua?")), relatorio};
    dialogos.expectMessage(QStringLiteral("Continua?"), mrYes);
    // Serves here as the server call during which the queued messages travel; the number it
    // returns is not used.
    dm.BuscaProximoNumero(1, 1, QStringLiteral("GER_LOG_CADASTROS"), QStringLiteral("LOG_CADASTROS"));
    EXPECT_EQ(avisos->respostas, (QList<QJsonValue>{QJsonValue(true), QJsonValue(false)}));
    // Nothing is shown inside the call; the timer shows it.
    EXPECT_EQ(dialogos.asked().size(), 1);
    EXPECT_TRUE(Linhas().isEmpty());

    QStringList formularios;
    Dispara(&formularios);
    EXPECT_FALSE(dm.tmrMensagemErro.isActive());
    // The codes 12, 1 and 2 land in USUARIO, EMPRESA and REVENDA. The time is that of gAgora, and
    // the closing N is the ZELT_DMS column.
    EXPECT_EQ(Linhas(), QStringList{QStringLiteral(
                            "12|10/12/2026 14:25:30|frmPedido|Erro ao gravar o pedido|insert into PED values (1)|ORA-00001|1|2|N")});
    EXPECT_EQ(formularios, QStringList{QStringLiteral("Aviso de Erro|frmPedido|10/12/2026 14:25:30|Erro ao gravar o pedido")});
}

TEST_F(Mensagens, EveryReportStandsAloneAndNoneIsLost)
{
    // Two reports before the timer fires, the second without SQL: two rows,
    // the second with no SQL of the first.
    Responde(QJsonObject{{QStringLiteral("PMens"), QStringLiteral("A primeira")},
                         {QStringLiteral("PSQL"), QStringLiteral("select 1 from DUAL")},
                         {QStringLiteral("PUsuario"), QStringLiteral("5")}});
    Responde(QJsonObject{{QStringLiteral("PMens"), QStringLiteral("B segunda")}, {QStringLiteral("PEmpresa"), QStringLiteral("3")}});
    QStringList formularios;
    // A tick takes one report, the oldest, and leaves the timer running while others wait.
    Dispara(&formularios);
    EXPECT_TRUE(dm.tmrMensagemErro.isActive());  // the second waits its own tick
    Dispara(&formularios);
    EXPECT_FALSE(dm.tmrMensagemErro.isActive());
    // Codes that were not sent are written as 0 and missing texts as empty: the first row has user
    // 5 and 0 for company and dealership, the second user 0 and company 3.
    EXPECT_EQ(Linhas(), (QStringList{QStringLiteral("5|10/12/2026 14:25:30||A primeira|select 1 from DUAL||0|0|N"),
                                     QStringLiteral("0|10/12/2026 14:25:30||B segunda|||3|0|N")}));
    EXPECT_EQ(formularios.size(), 2);
    EXPECT_TRUE(formularios[1].endsWith(QStringLiteral("|B segunda")));
}

TEST_F(Mensagens, ReportValuesAreDecodedAndStrippedOfQuotes)
{
    // Quotes are taken out of the values, also in the middle: frm"X" is stored as frmX. The
    // backslashes of the path stay single, as they were before the JSON.
    Responde(QJsonObject{{QStringLiteral("PMens"), QStringLiteral("Arquivo \"C:\\Temp\\a.txt\" não encontrado")},
                         {QStringLiteral("PForm"), QStringLiteral("frm\"X\"")}});
    Dispara();
    EXPECT_EQ(Linhas(), QStringList{QStringLiteral("0|10/12/2026 14:25:30|frmX|Arquivo C:\\Temp\\a.txt não encontrado|||0|0|N")});
}

TEST_F(Mensagens, ABadCodeCountsZeroAndTheTimersRunAgain)
{
    // A running timer that belongs to dm, named so that it can be found in the list of suspended
    // ones. At 60000 ms it does not come due while the test runs.
    QTimer vivo(&dm);
    vivo.setObjectName(QStringLiteral("tmrVivo"));
    vivo.start(60000);
    bool ativoDurante = true;
    QStringList suspensos;
    // Neither x nor 1,5 is a whole number, so both are logged as 0; the 2 beside them is kept, and
    // the report is not dropped.
    avisos->enviar = {QJsonObject{{QStringLiteral("PUsuario"), QStringLiteral("x")},
                                  {QStringLiteral("PEmpresa"), QStringLiteral("1,5")},
                                  {QStringLiteral("PRevenda"), QStringLiteral("2")},
                                  {QStringLiteral("PMens"), QStringLiteral("Código ruim")}},
                      QJsonValue(QStringLiteral("mtInformation#$#Durante"))};
    // The dialog opens while the server call is still under way, so this script can look at the
    // timers at that moment and then answer as usual.
    class Observa : public testsupport::DialogScript {
    public:
        // Must be set before the first message arrives, as calling an empty std::function throws.
        std::function<void()> durante;
        TModalResult messageDlg(const ui::MessageRequest& r) override
        {
            durante();
            return DialogScript::messageDlg(r);
        }
    } observa;
    observa.durante = [&] {
        ativoDurante = vivo.isActive();
        suspensos = ListaTimersSuspensos();
    };
    observa.expectMessage(QStringLiteral("Durante"), mrOk);
    dm.BuscaProximoNumero(1, 1, QStringLiteral("GER_LOG_CADASTROS"), QStringLiteral("LOG_CADASTROS"));
    // The value noted inside the dialog: the timer stood still during the call. It runs again once
    // the call has returned, as checked below.
    EXPECT_FALSE(ativoDurante);
    EXPECT_TRUE(suspensos.contains(QStringLiteral("dmGeral#$#tmrVivo")));
    EXPECT_TRUE(vivo.isActive());
    // The report came in while the timers were suspended, and its own timer must still be running
    // after the call.
    EXPECT_TRUE(dm.tmrMensagemErro.isActive());
    // Dispara would queue the form in dialogos, but observa is answering here, so the form is
    // queued there and the tick called by hand.
    observa.expectForm(QStringLiteral("frmMsgErro"), [](QDialog*) { return mrOk; });
    dm.tmrMensagemErroTimer();
    EXPECT_EQ(Linhas(), QStringList{QStringLiteral("0|10/12/2026 14:25:30||Código ruim|||0|2|N")});
}

TEST_F(Mensagens, TheForwarderFollowsTheCurrentInstanceAndOutlivesTheModule)
{
    // Fetched once and used in three situations: with dm as the current module, with outro, and
    // with none.
    TDBXCallback* encaminha = general::encaminhaCallbackGeral();
    dialogos.expectMessage(QStringLiteral("Pergunta"), mrYes);
    EXPECT_EQ(encaminha->Execute(QJsonValue(QStringLiteral("mtConfirmation#$#Pergunta"))), QJsonValue(true));
    {
        // Lives to the end of this block. While it is current, a report goes to its own queue and
        // dm's stays empty; its end also clears callbackGeral.
        TdmGeral outro(&cliente.conexao, &cliente.apl);
        general::TMessageCallback::CreateCallback(&outro);
        encaminha->Execute(QJsonObject{{QStringLiteral("PMens"), QStringLiteral("do outro")}});
        EXPECT_EQ(outro.relatoriosPendentes.size(), 1u);
        EXPECT_TRUE(dm.relatoriosPendentes.empty());
    }
    // The module it answered for is gone: nothing is shown, the answer is false.
    EXPECT_FALSE(general::callbackGeral);
    // The forwarder itself is still valid and may be called. No dialog is queued for this message,
    // since none should open.
    EXPECT_EQ(encaminha->Execute(QJsonValue(QStringLiteral("mtError#$#Sem módulo"))), QJsonValue(false));
}

TEST_F(Mensagens, AFailedLogRowShowsNoFormAndReachesTheCaller)
{
    // Without the log table the row cannot be written: the form is not shown
    // and is freed, and the next report still gets its turn.
    cliente.conexao.ExecutaDML(QStringLiteral("alter table GER_LOG_ERRO rename to GER_LOG_ERRO_X"));
    Responde(QJsonObject{{QStringLiteral("PMens"), QStringLiteral("um")}});
    Responde(QJsonObject{{QStringLiteral("PMens"), QStringLiteral("dois")}});
    // The exception leaves the tick's method. The first report had already been taken from the
    // queue, so one of the two is left, and the timer stays active for it.
    EXPECT_ANY_THROW(dm.tmrMensagemErroTimer());
    EXPECT_EQ(frmMsgErro, nullptr);
    EXPECT_EQ(dm.relatoriosPendentes.size(), 1u);
    EXPECT_TRUE(dm.tmrMensagemErro.isActive());
}

}  // namespace
}  // namespace geral
