// Web questions: their JSON and the wait for the front end's answer, on a
// manual clock whose pauses deliver the answers.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "client/session/uAplicacao.h"
#include "client/session/uMensagemWeb.h"
#include "platform/data/Exceptions.h"
#include "platform/os/Clock.h"

namespace {

// Any QObject stands for the asking data module; its class name is sent.
using TdmGeral = QTimer;

// Each pause runs the next step (the front end answering), then moves time.
class RelogioEntrega : public os::ManualClock {
public:
    std::function<void(int)> aoDormir;
    void sleepMs(qint64 ms) override
    {
        if (aoDormir)
            aoDormir(sleeps());
        ManualClock::sleepMs(ms);
    }
};

TEST(MensagemWeb, FormQuestionJson)
{
    TMensagemWebPergunta p(90000, ttForm);
    p.nomeComponente = QStringLiteral("TdmGeral");
    const QString texto = p.ToJsonText();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("{\"Timer\":null,\"WebRespondeu\":false,\"id\":"))) << texto.toStdString();
    EXPECT_TRUE(texto.endsWith(QStringLiteral(
        ",\"tipo\":8,\"mensagem\":\"\",\"nomeComponente\":\"TdmGeral\",\"tempoEmSegundo\":0,\"dadosSelRegistro\":null}")))
        << texto.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(texto.toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("id")).toDouble(), p.id);
    EXPECT_GE(p.id, 0);
    EXPECT_LE(p.id, 99998);
    EXPECT_EQ(p.id, std::floor(p.id));
}

TEST(MensagemWeb, WaitTakesOnlyItsOwnAnswer)
{
    struct Caso {
        const char* nome;
        int tipo;
        bool ficaNaSessao;
    };
    for (const Caso& c : {Caso{"form answer is taken away", 0, false}, Caso{"picker answer stays", 5, true}}) {
        SCOPED_TRACE(c.nome);
        TAplicacao apl;
        RelogioEntrega relogio;
        os::ClockGuard guarda(relogio);
        TdmGeral modulo;
        apl.SetPilhaCallback(3);
        TMensagemWebConfirmacao outra{7, -1, {}, 0, nullptr};
        TMensagemWebConfirmacao minha{6, 0, {}, c.tipo, nullptr};
        relogio.aoDormir = [&](int n) {
            EXPECT_EQ(apl.PilhaCallback(), 0);  // counted down while waiting
            EXPECT_FALSE(apl.RetornoCallback().isEmpty());
            if (n == 0)
                apl.SetMensagemWebConfirmacao(&outra);  // another question's answer: left alone
            if (n == 2) {
                EXPECT_EQ(apl.MensagemWebConfirmacao(), &outra);
                minha.id = apl.MensagemPergunta()->id;
                apl.SetMensagemWebConfirmacao(&minha);
            }
        };
        EXPECT_EQ(PerguntaWeb(apl, modulo), 6);
        EXPECT_EQ(relogio.sleeps(), 4);  // one pause follows the successful look
        EXPECT_EQ(apl.PilhaCallback(), 3);
        EXPECT_EQ(apl.MensagemWebConfirmacao(), c.ficaNaSessao ? &minha : nullptr);
        EXPECT_TRUE(apl.RetornoCallback().contains(QStringLiteral("\"nomeComponente\":\"QTimer\"")));
        apl.SetMensagemWebConfirmacao(nullptr);
    }
}

TEST(MensagemWeb, WaitIsBounded)
{
    TAplicacao apl;
    RelogioEntrega relogio;
    os::ClockGuard guarda(relogio);
    TdmGeral modulo;
    apl.SetPilhaCallback(2);
    EXPECT_THROW(PerguntaWeb(apl, modulo), Exception);
    EXPECT_EQ(relogio.totalSlept(), 90000);  // the form question's 90 s
    EXPECT_EQ(apl.PilhaCallback(), 2);
}

}  // namespace
