// The message dialog, the timer suspension and the server's message callback,
// the last one also end to end: a server method calls the client back while it
// runs, the client answers through the dialog service, the server gets it.
#include "tests/support/StandInConnection.h"
#include "client/utils/uMensagem.h"

#include "platform/net/NetSettings.h"
#include "platform/net/SQLConnection.h"
#include "platform/net/WireValue.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Timers.h"
#include "server/core/AppServer.h"
#include "tests/support/DialogScript.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// An error handed over with the database engine's own text is shown in the
// user's words; the program's own texts, and other kinds, as they are.
TEST(MensagemDlg, AnEngineTextIsShownInTheUsersWords)
{
    const struct {
        TMsgDlgType tipo;
        const char* texto;
        const char* mostrado;
    } casos[] = {
        {mtError, "UNIQUE constraint failed: GER_REVENDA.EMPRESA", "Já existe um registro com esta chave."},
        {mtError, "no such table: GER_EMPRESA_COPIA", "O banco de dados recusou a operação."},
        {mtError, "Revenda matriz não informada.", "Revenda matriz não informada."},
        {mtInformation, "Execução encerrada com sucesso!", "Execução encerrada com sucesso!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        testsupport::DialogScript dialogs;
        dialogs.expectMessage(QString::fromUtf8(c.mostrado), mrOk);
        MensagemDlg(QString::fromUtf8(c.texto), c.tipo, {mbOK});
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked()[0].text, QString::fromUtf8(c.mostrado));
    }
}

TEST(MensagemDlg, PortugueseTitleButtonsAndDefault)
{
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        int defaultButton;
        TModalResult answer;
        QString title;
        TMsgDlgBtn expectedDefault;
    } cases[] = {
        {mtConfirmation, {mbYes, mbNo}, -1, mrNo, QStringLiteral("Confirmação"), mbYes},
        {mtConfirmation, {mbYes, mbNo, mbCancel}, mbNo, mrCancel, QStringLiteral("Confirmação"), mbNo},
        {mtWarning, {mbOK}, -1, mrOk, QStringLiteral("Aviso"), mbOK},
        {mtError, {mbAbort, mbRetry, mbIgnore}, -1, mrIgnore, QStringLiteral("Erro"), mbRetry},
        {mtInformation, {mbOK}, -1, mrOk, QStringLiteral("Informação"), mbOK},
        {mtCustom, {mbOK}, -1, mrOk, QCoreApplication::applicationName(), mbOK},
    };
    for (const Case& c : cases) {
        testsupport::DialogScript dialogs;
        dialogs.expectMessage(QStringLiteral("Texto"), c.answer);
        EXPECT_EQ(MensagemDlg(QStringLiteral("Texto"), c.type, c.buttons, c.defaultButton), c.answer);
        ASSERT_EQ(dialogs.asked().size(), 1);
        const ui::DialogRecord& r = dialogs.asked()[0];
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_EQ(r.defaultButton, c.expectedDefault) << c.title.toStdString();
    }
    // The captions: Portuguese where the dialog translates them, the
    // platform's for OK.
    const std::pair<TMsgDlgBtn, const char*> captions[] = {
        {mbYes, "&Sim"},      {mbNo, "&Não"},      {mbCancel, "&Cancelar"}, {mbAbort, "&Abortar"},
        {mbRetry, "&Repetir"}, {mbIgnore, "&Ignorar"}, {mbAll, "&Todos"},      {mbHelp, "A&juda"},
        {mbOK, "OK"},
    };
    for (const auto& [b, caption] : captions)
        EXPECT_EQ(ui::buttonCaption(b), QString::fromUtf8(caption));
}

// What the server sends, what the user is shown and answers, what goes back.
TEST(MessageCallback, EachKindShowsItsDialogAndReplies)
{
    struct Case {
        const char* message;
        TMsgDlgType shownAs;
        TMsgDlgButtons buttons;
        const char* shownText;
        TModalResult answer;
        QJsonValue reply;
    } cases[] = {
        {"mtError#$#Falha ao gravar", mtError, {mbOK}, "Falha ao gravar", mrOk, QJsonValue(false)},
        {"mtInformation#$#Processo concluído", mtInformation, {mbOK}, "Processo concluído", mrOk, QJsonValue(false)},
        {"mtConfirmation#$#Confirma?", mtConfirmation, {mbYes, mbNo}, "Confirma?", mrYes, QJsonValue(true)},
        {"mtConfirmation#$#Confirma?", mtConfirmation, {mbYes, mbNo}, "Confirma?", mrNo, QJsonValue(false)},
        {"mtConfirmationDLL#$#Confirma?", mtConfirmation, {mbYes, mbNo}, "Confirma?", mrYes, QJsonValue(QStringLiteral("SIM"))},
        {"mtConfirmationDLL#$#Confirma?", mtConfirmation, {mbYes, mbNo}, "Confirma?", mrNo, QJsonValue(QStringLiteral("NAO"))},
        {"mtCustom#$#Aviso livre", mtCustom, {mbOK}, "Aviso livre", mrOk, QJsonValue(false)},
        // No separator: the whole text as a warning.
        {"Mensagem sem tipo", mtWarning, {mbOK}, "Mensagem sem tipo", mrOk, QJsonValue(false)},
        // Unknown kind: the part after the separator as a warning.
        {"mtOutro#$#Texto", mtWarning, {mbOK}, "Texto", mrOk, QJsonValue(false)},
        // The kind is looked for anywhere in the text, in a fixed order.
        {"mtError#$#mtInformation missing", mtInformation, {mbOK}, "mtInformation missing", mrOk, QJsonValue(false)},
        // Only the first separator splits; the rest is the text.
        {"mtError#$#a#$#b", mtError, {mbOK}, "a#$#b", mrOk, QJsonValue(false)},
    };
    TMessageCallback::CreateCallback();
    ASSERT_TRUE(CallbackMensagem);
    for (const Case& c : cases) {
        testsupport::DialogScript dialogs;
        dialogs.expectMessage(QString(), c.answer);
        EXPECT_EQ(CallbackMensagem->Execute(QJsonValue(QString::fromUtf8(c.message))), c.reply) << c.message;
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked()[0].type, c.shownAs) << c.message;
        EXPECT_EQ(dialogs.asked()[0].buttons, c.buttons) << c.message;
        EXPECT_EQ(dialogs.asked()[0].text, QString::fromUtf8(c.shownText)) << c.message;
    }
}

TEST(MessageCallback, InputBoxRepliesTheValueOrTheDefault)
{
    struct Case {
        const char* message;
        std::optional<QString> typed;
        const char* caption;
        const char* prompt;
        const char* defaultValue;
        const char* reply;
    } cases[] = {
        {"InputBox#$#Título#$#Informe o valor#$#10", std::nullopt, "Título", "Informe o valor", "10", "10"},
        {"InputBox#$#Título#$#Informe o valor#$#10", QStringLiteral("25"), "Título", "Informe o valor", "10", "25"},
        {"InputBox#$#Título#$#Informe", QStringLiteral("x"), "Título", "Informe", "", "x"},
        {"InputBox#$#Título", std::nullopt, "Título", "", "", ""},
    };
    TMessageCallback::CreateCallback();
    for (const Case& c : cases) {
        testsupport::DialogScript dialogs;
        dialogs.expectInput(QString(), c.typed);
        EXPECT_EQ(CallbackMensagem->Execute(QJsonValue(QString::fromUtf8(c.message))),
                  QJsonValue(QString::fromUtf8(c.reply)))
            << c.message;
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked()[0].title, QString::fromUtf8(c.caption));
        EXPECT_EQ(dialogs.asked()[0].text, QString::fromUtf8(c.prompt));
        EXPECT_EQ(dialogs.asked()[0].value, QString::fromUtf8(c.defaultValue));
    }
}

// A dialog service that looks at the timers while a message is on screen and
// may fail the way a broken dialog would.
class WatchingDialogs : public testsupport::DialogScript {
public:
    std::function<void()> During;
    TModalResult messageDlg(const ui::MessageRequest& request) override
    {
        if (During)
            During();
        return DialogScript::messageDlg(request);
    }
};

TEST(MessageCallback, TimersStopWhileTheMessageIsOpenAndStartAgainEvenOnError)
{
    ui::Form form;
    form.setObjectName(QStringLiteral("frmComissao"));
    QTimer running(&form);
    running.setObjectName(QStringLiteral("tmrAtualiza"));
    running.start(60000);
    QTimer stopped(&form);
    stopped.setObjectName(QStringLiteral("tmrParado"));
    QObject module;
    module.setObjectName(QStringLiteral("dmConexao"));
    ui::registerDataModule(&module);
    QTimer keepAlive(&module);
    keepAlive.setObjectName(QStringLiteral("tmrDatasnap"));
    keepAlive.start(60000);

    TMessageCallback::CreateCallback();
    QStringList seen;
    bool activeDuring = true;
    {
        WatchingDialogs dialogs;
        dialogs.During = [&] {
            seen = ListaTimersSuspensos();
            activeDuring = running.isActive() || keepAlive.isActive() || stopped.isActive();
        };
        dialogs.expectMessage(QStringLiteral("Falha"), mrOk);
        CallbackMensagem->Execute(QJsonValue(QStringLiteral("mtError#$#Falha")));
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("frmComissao#$#tmrAtualiza"), QStringLiteral("dmConexao#$#tmrDatasnap")}));
    EXPECT_FALSE(activeDuring);
    EXPECT_TRUE(running.isActive());
    EXPECT_TRUE(keepAlive.isActive());
    EXPECT_FALSE(stopped.isActive());  // not listed, so it stays stopped
    EXPECT_TRUE(ListaTimersSuspensos().isEmpty());

    // The dialog fails: the error goes on to the caller, the timers run again.
    {
        WatchingDialogs dialogs;
        dialogs.During = [] { throw Exception(QStringLiteral("janela indisponível")); };
        EXPECT_THROW(CallbackMensagem->Execute(QJsonValue(QStringLiteral("mtConfirmation#$#Confirma?"))), Exception);
    }
    EXPECT_TRUE(running.isActive());
    EXPECT_TRUE(keepAlive.isActive());
    EXPECT_TRUE(ListaTimersSuspensos().isEmpty());

    // One owner at a time: only its own timers.
    SuspendeTimers(&module);
    EXPECT_EQ(ListaTimersSuspensos(), QStringList{QStringLiteral("dmConexao#$#tmrDatasnap")});
    EXPECT_TRUE(running.isActive());
    ReativaTimers();
    EXPECT_TRUE(keepAlive.isActive());
    ui::unregisterDataModule(&module);
}

TEST(MessageCallback, CreateCallbackReplacesTheInstanceAndExecuteRunsTheHeldMethod)
{
    TMessageCallback::CreateCallback();
    const TMessageCallback* first = CallbackMensagem.get();
    TMessageCallback::CreateCallback();
    EXPECT_NE(CallbackMensagem.get(), nullptr);
    EXPECT_NE(CallbackMensagem.get(), first);

    TMessageCallback own([](const QJsonValue& v) { return QJsonValue(v.toString() + QStringLiteral("!")); });
    EXPECT_EQ(own.Execute(QJsonValue(QStringLiteral("ok"))), QJsonValue(QStringLiteral("ok!")));
}

// A server class of this test only: "Processa" sends each of the given
// messages to the client's callback while it runs and answers the replies.
class TMensagemTesteServer : public server::ServerClass {
public:
    using ServerClass::ServerClass;
    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext& ctx) override
    {
        if (method != QLatin1String("Processa") || args.size() != 2)
            server::notAvailable(QStringLiteral("TMensagemTesteServer.") + method);
        const QJsonArray mensagens = net::readJson(args.at(0), QStringLiteral("mensagens")).toArray();
        const server::CallbackRef cb(&ctx, net::readCallback(args.at(1), QStringLiteral("cbPfMensagem")));
        QJsonArray respostas;
        for (const QJsonValue& m : mensagens)
            respostas.append(cb.Execute(m));
        return {QCborValue(), QCborValue(), net::wireJson(respostas)};
    }
};

class MessageCallbackEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        server::ServerConfig config;
        config.address = QHostAddress::LocalHost;
        config.port = 0;
        server::ServerClassRegistry classes;
        classes.add(QStringLiteral("TMensagemTesteServer"), [](server::Session& s) {
            return std::unique_ptr<server::ServerClass>(std::make_unique<TMensagemTesteServer>(s));
        });
        appServer = std::make_unique<server::AppServer>(config, classes);
        QString error;
        ASSERT_TRUE(appServer->start(&error)) << error.toStdString();
        conn = std::make_unique<TSQLConnection>();
        conn->Params = testsupport::StandInParams(appServer->port());
        conn->Open();
    }
    void TearDown() override
    {
        conn.reset();
        if (appServer)
            appServer->stop();
    }

    QJsonArray Processa(const QJsonArray& mensagens, TDBXCallback* cb)
    {
        const QCborArray answer = conn->DBXConnection()->Call(QStringLiteral("TMensagemTesteServer.Processa"),
                                                               {net::wireJson(mensagens), net::wireCallback(1)}, {{1, cb}});
        return net::readJson(answer.last(), QStringLiteral("resultado")).toArray();
    }

    std::unique_ptr<server::AppServer> appServer;
    std::unique_ptr<TSQLConnection> conn;
};

TEST_F(MessageCallbackEndToEnd, TheServerAsksDuringAMethodAndGetsTheUsersAnswers)
{
    TMessageCallback::CreateCallback();
    testsupport::DialogScript dialogs;
    dialogs.expectMessage(QStringLiteral("Falha ao gravar"), mrOk)
        .expectMessage(QStringLiteral("Confirma a baixa?"), mrYes)
        .expectMessage(QStringLiteral("Confirma?"), mrNo)
        .expectInput(QStringLiteral("Informe o valor"), QStringLiteral("42"))
        .expectInput(QStringLiteral("Informe o valor"), std::nullopt);
    const QJsonArray mensagens{QStringLiteral("mtError#$#Falha ao gravar"),
                               QStringLiteral("mtConfirmationDLL#$#Confirma a baixa?"),
                               QStringLiteral("mtConfirmation#$#Confirma?"),
                               QStringLiteral("InputBox#$#Título#$#Informe o valor#$#10"),
                               QStringLiteral("InputBox#$#Título#$#Informe o valor#$#10")};
    const QJsonArray respostas = Processa(mensagens, CallbackMensagem.get());
    EXPECT_EQ(respostas, (QJsonArray{false, QStringLiteral("SIM"), false, QStringLiteral("42"), QStringLiteral("10")}));
    EXPECT_EQ(dialogs.asked().size(), 5);
    EXPECT_EQ(dialogs.asked()[0].type, mtError);
    EXPECT_EQ(dialogs.asked()[3].title, QStringLiteral("Título"));
    EXPECT_TRUE(ListaTimersSuspensos().isEmpty());
}

TEST_F(MessageCallbackEndToEnd, AFailingDialogReachesTheServerAsTheCallsError)
{
    TMessageCallback::CreateCallback();
    ui::Form form;
    form.setObjectName(QStringLiteral("frmComissao"));
    QTimer running(&form);
    running.setObjectName(QStringLiteral("tmrAtualiza"));
    running.start(60000);
    WatchingDialogs dialogs;
    dialogs.During = [] { throw Exception(QStringLiteral("janela indisponível")); };
    QString error;
    try {
        Processa(QJsonArray{QStringLiteral("mtConfirmation#$#Confirma?")}, CallbackMensagem.get());
    } catch (const Exception& e) {
        error = e.Message;
    }
    EXPECT_EQ(error, QStringLiteral("janela indisponível"));
    EXPECT_TRUE(running.isActive());
    // The connection goes on.
    dialogs.During = nullptr;
    dialogs.expectMessage(QStringLiteral("Pronto"), mrOk);
    EXPECT_EQ(Processa(QJsonArray{QStringLiteral("mtInformation#$#Pronto")}, CallbackMensagem.get()), QJsonArray{false});
}

}  // namespace
