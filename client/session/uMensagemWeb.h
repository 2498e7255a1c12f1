#pragma once
// Questions for the web front end: when the session runs behind it, a dialog
// cannot be shown, so the question is published as JSON (`RetornoCallback`) and
// the session waits until the front end's answer (`MensagemWebConfirmacao`)
// carries the question's id.
#include <QJsonObject>
#include <QObject>
#include <QString>

class TAplicacao;

enum TTiposMensagemPerguntas {
    ttPergunta, ttInformacao, ttAlerta, ttErro, ttInputBox, ttSelecionaRegistro, ttPanelForm, ttRelatorio, ttForm,
    ttDocumentoWord
};

class TResultadoSelRegistro {
public:
    QString listaSelecionados;
    bool retorno = false;
    QString descSelecionados;
    QString selecionados;
    QJsonObject ToJson() const;
};

class TMensagemWebConfirmacao {
public:
    int Resposta = 0;
    double id = 0;
    QString Observacao;
    int Tipo = 0;
    TResultadoSelRegistro* ResultadoSelRegistro = nullptr;  // not owned
    QJsonObject ToJson() const;
};

class TMensagemWebPergunta {
public:
    // `pTempoMilissegundo` bounds the wait for the answer.
    TMensagemWebPergunta(int pTempoMilissegundo, TTiposMensagemPerguntas ptipo);

    bool WebRespondeu = false;
    double id = 0;  // random whole number 0..99998
    TTiposMensagemPerguntas tipo;
    QString mensagem;
    QString nomeComponente;
    int tempoEmSegundo = 0;

    // Waits for the session's answer with this id, looking at once and then
    // every 1,000 ms on the process clock; takes its `Resposta` and, unless it is
    // a record-picker answer (Tipo 5), clears the session's reference. Raises
    // when no answer came within the question's time.
    int Resposta(TAplicacao& apl);
    void VerificaResposta() { WebRespondeu = false; }
    // Members in declaration order; the timer and the picker data are null.
    QJsonObject ToJson() const;
    QString ToJsonText() const;

private:
    int tempoMs_;
};

// A form question on behalf of the data module `modulo` (its class name goes
// to `nomeComponente`): published in the session, answered by the front end.
// The session keeps the question as `MensagemPergunta` (and owns it).
int PerguntaWeb(TAplicacao& apl, const QObject& modulo);
