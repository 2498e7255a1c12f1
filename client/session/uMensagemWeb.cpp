#include "client/session/uMensagemWeb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <QRandomGenerator>

#include "client/session/uAplicacao.h"
#include "platform/data/Exceptions.h"
#include "platform/os/Clock.h"

QJsonObject TResultadoSelRegistro::ToJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("FlistaSelecionados"), listaSelecionados);
    o.insert(QStringLiteral("FRetorno"), retorno);
    o.insert(QStringLiteral("FdescSelecionados"), descSelecionados);
    o.insert(QStringLiteral("FSelecionados"), selecionados);
    return o;
}

QJsonObject TMensagemWebConfirmacao::ToJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("FResposta"), Resposta);
    o.insert(QStringLiteral("Fid"), id);
    o.insert(QStringLiteral("FObservacao"), Observacao);
    o.insert(QStringLiteral("FTipo"), Tipo);
    o.insert(QStringLiteral("FResultadoSelRegistro"),
             ResultadoSelRegistro ? QJsonValue(ResultadoSelRegistro->ToJson()) : QJsonValue(QJsonValue::Null));
    return o;
}

TMensagemWebPergunta::TMensagemWebPergunta(int pTempoMilissegundo, TTiposMensagemPerguntas ptipo)
    : id(QRandomGenerator::global()->bounded(99999)), tipo(ptipo), tempoMs_(pTempoMilissegundo)
{
}

QJsonObject TMensagemWebPergunta::ToJson() const
{
    // QJsonObject keeps its members sorted; ToJsonText writes them in declaration order.
    QJsonObject o;
    o.insert(QStringLiteral("Timer"), QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("WebRespondeu"), WebRespondeu);
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("tipo"), int(tipo));
    o.insert(QStringLiteral("mensagem"), mensagem);
    o.insert(QStringLiteral("nomeComponente"), nomeComponente);
    o.insert(QStringLiteral("tempoEmSegundo"), tempoEmSegundo);
    o.insert(QStringLiteral("dadosSelRegistro"), QJsonValue(QJsonValue::Null));
    return o;
}

QString TMensagemWebPergunta::ToJsonText() const
{
    const QJsonObject o = ToJson();
    QString texto = QStringLiteral("{");
    bool primeiro = true;
    for (const char* nome : {"Timer", "WebRespondeu", "id", "tipo", "mensagem", "nomeComponente", "tempoEmSegundo", "dadosSelRegistro"}) {
        const QString n = QString::fromLatin1(nome);
        QJsonArray umValor{o.value(n)};
        QString valor = QString::fromUtf8(QJsonDocument(umValor).toJson(QJsonDocument::Compact));
        valor = valor.mid(1, valor.size() - 2);  // the value alone, without the array's brackets
        texto += (primeiro ? QString() : QStringLiteral(",")) + QLatin1Char('"') + n + QStringLiteral("\":") + valor;
        primeiro = false;
    }
    return texto + QLatin1Char('}');
}

int TMensagemWebPergunta::Resposta(TAplicacao& apl)
{
    int resposta = 1;
    const os::Deadline limite(tempoMs_);
    while (!WebRespondeu) {
        TMensagemWebConfirmacao* c = apl.MensagemWebConfirmacao();
        if (c && c->id == id) {
            WebRespondeu = true;
            resposta = c->Resposta;
            if (c->Tipo != 5)
                apl.SetMensagemWebConfirmacao(nullptr);
        } else if (limite.expired()) {
            throw Exception(QStringLiteral("Tempo de espera da resposta esgotado."));
        }
        os::sleep(1000);
    }
    return resposta;
}

int PerguntaWeb(TAplicacao& apl, const QObject& modulo)
{
    auto* pergunta = new TMensagemWebPergunta(90000, ttForm);
    delete apl.MensagemPergunta();  // the previous question is replaced
    apl.SetMensagemPergunta(pergunta);
    pergunta->nomeComponente = QString::fromLatin1(modulo.metaObject()->className());
    apl.SetRetornoCallback(pergunta->ToJsonText());
    const int pilha = std::max(apl.PilhaCallback(), 0);
    apl.SetPilhaCallback(0);
    struct Restaura {
        TAplicacao& apl;
        int pilha;
        ~Restaura() { apl.SetPilhaCallback(pilha); }
    } restaura{apl, pilha};
    return pergunta->Resposta(apl);
}
