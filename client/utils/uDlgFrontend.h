#pragma once
// The dialogs a business routine would have shown, collected for a web front
// end: warnings, aborts and yes/no questions with their buttons, the answers the
// front end already gave, and how the process should stop. The list travels as
// JSON (see uObjetoJson.h) and comes back with the answers.
#include "client/utils/uObjetoJson.h"

#include <QString>
#include <memory>
#include <vector>

enum TDlgFrontInterruptType { itSemInterrupcao, itExit, itAbort };

class TDlgBotao : public TObjetoJson {
public:
    QChar IdentificadorIcone;  // the button's icon
    QChar PosicaoDoIcone;      // where the icon stands
    QString TextoDoBotao;
    const TObjetoJson* Valor = nullptr;  // not owned

    TJson ToJson(TContextoJson* ctx = nullptr, bool SomenteLinhaDataSet = false) const override;
};

class TDlgMensagem : public TObjetoJson {
public:
    QString TextoDeConfirmacao;
    int FFuncao = 0;  // the permission function concerned
    QChar IdentificadorIcone;
    int UsuarioAprovador = 0;
    std::vector<std::unique_ptr<TDlgBotao>> ListaDeBotoes;  // owned
    const TObjetoJson* InformacoesComplementares = nullptr;  // not owned
    int StatusCode = 0;
    QString VarResposta;  // the name of the answer variable

    // Appends a button (the message owns it) and returns its index.
    int AddBotao(std::unique_ptr<TDlgBotao> NovoBotao);
    // Empties the text, sets function and approver to -1, the icon to a blank and
    // frees the buttons; status code, answer variable and extra data stay.
    void Limpar();
    void LimparBotoes();

    TJson ToJson(TContextoJson* ctx = nullptr, bool SomenteLinhaDataSet = false) const override;
    QString ToJsonString() const;
};

class TRespostaFront : public TObjetoJson {
public:
    QString Variavel;  // the answer variable's name
    QChar Resposta;

    TJson ToJson(TContextoJson* ctx = nullptr, bool SomenteLinhaDataSet = false) const override;
};

class TDlgFrontend : public TObjetoJson {
public:
    TDlgFrontInterruptType Interrupcao = itSemInterrupcao;
    std::vector<std::unique_ptr<TDlgMensagem>> ListaDlgMsg;  // owned
    bool ErroProcesso = false;
    std::vector<std::unique_ptr<TRespostaFront>> ListaRespFront;  // owned
    const TObjetoJson* InformacoesComplementares = nullptr;  // not owned

    // A warning ("!", 412, one "Ok" button) that may end the process.
    void DialogoAviso(const QString& sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                      int iPfFuncao, const TObjetoJson* oPfInformacoesComplementares = nullptr);
    // The same with status 413: the process is aborted.
    void DialogoAbortar(const QString& sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                        int iPfFuncao, const TObjetoJson* oPfInformacoesComplementares = nullptr);
    // A yes/no question ("?", 208, "Sim" and "Não") answered into sPfVarResposta.
    void DialogoConfirmacao(const QString& sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                            int iPfFuncao, const QString& sPfVarResposta);

    int AddDlgMensagem(std::unique_ptr<TDlgMensagem> NovoDlgMsg);
    int AddRespostaFront(std::unique_ptr<TRespostaFront> NovaResposta);

    // The first interruption requested wins; any interruption marks the process as failed.
    void AtualizarInterrupcao(TDlgFrontInterruptType NovaInterrupcao);

    // The answer of the last entry for the variable, as one character; "" when none.
    QString BuscarResposta(const QString& Variavel) const;
    // The text of message iPfInd (from 0). Raises Exception outside the list.
    QString BuscarMensagem(int iPfInd) const;

    bool TemMensagem() const { return !ListaDlgMsg.empty(); }
    int TotalMsgs() const { return int(ListaDlgMsg.size()); }
    bool SemInterrupcao() const { return Interrupcao == itSemInterrupcao; }
    bool InterrupcaoExit() const { return Interrupcao == itExit; }
    bool InterrupcaoAbort() const { return Interrupcao == itAbort; }

    // A new pass: no interruption, no error, no messages; the answers stay.
    void Limpar();
    void LimparListaDlgMsg() { ListaDlgMsg.clear(); }
    void LimparRespFront() { ListaRespFront.clear(); }

    TJson ToJson(TContextoJson* ctx = nullptr, bool SomenteLinhaDataSet = false) const override;

private:
    void adicionaAviso(const QString& mensagem, int usuario, TDlgFrontInterruptType interrupcao, int funcao,
                       const TObjetoJson* informacoes, int statusCode);
};
