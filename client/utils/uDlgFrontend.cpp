#include "client/utils/uDlgFrontend.h"

#include "platform/data/Exceptions.h"
#include <nlohmann/json.hpp>

using utils::json::membroCaracter;
using utils::json::membroObjeto;
using utils::json::membroTexto;

namespace {

std::unique_ptr<TDlgBotao> botao(const QString& texto, QChar icone, QChar posicao)
{
    auto b = std::make_unique<TDlgBotao>();
    b->TextoDoBotao = texto;
    b->IdentificadorIcone = icone;
    b->PosicaoDoIcone = posicao;
    return b;
}

}  // namespace

TJson TDlgBotao::ToJson(TContextoJson* ctx, bool) const
{
    TJson j = TJson::object();
    membroCaracter(j, "IdentificadorIcone", IdentificadorIcone);
    membroCaracter(j, "PosicaoDoIcone", PosicaoDoIcone);
    membroTexto(j, "TextoDoBotao", TextoDoBotao);
    membroObjeto(j, "Valor", Valor, ctx);
    return j;
}

int TDlgMensagem::AddBotao(std::unique_ptr<TDlgBotao> NovoBotao)
{
    ListaDeBotoes.push_back(std::move(NovoBotao));
    return int(ListaDeBotoes.size()) - 1;
}

void TDlgMensagem::Limpar()
{
    TextoDeConfirmacao.clear();
    FFuncao = -1;
    UsuarioAprovador = -1;
    IdentificadorIcone = u' ';
    LimparBotoes();
}

void TDlgMensagem::LimparBotoes() { ListaDeBotoes.clear(); }

TJson TDlgMensagem::ToJson(TContextoJson* ctx, bool) const
{
    TJson j = TJson::object();
    membroTexto(j, "TextoDeConfirmacao", TextoDeConfirmacao);
    j["FFuncao"] = FFuncao;
    membroCaracter(j, "IdentificadorIcone", IdentificadorIcone);
    j["UsuarioAprovador"] = UsuarioAprovador;
    TJson botoes = TJson::array();
    for (const auto& b : ListaDeBotoes)
        botoes.push_back(b ? b->ToJson(ctx, false) : TJson(nullptr));
    j["ListaDeBotoes"] = std::move(botoes);
    membroObjeto(j, "InformacoesComplementares", InformacoesComplementares, ctx);
    j["StatusCode"] = StatusCode;
    membroTexto(j, "VarResposta", VarResposta);
    return j;
}

QString TDlgMensagem::ToJsonString() const { return utils::json::texto(ToJson()); }

TJson TRespostaFront::ToJson(TContextoJson*, bool) const
{
    TJson j = TJson::object();
    membroTexto(j, "Variavel", Variavel);
    membroCaracter(j, "Resposta", Resposta);
    return j;
}

void TDlgFrontend::adicionaAviso(const QString& mensagem, int usuario, TDlgFrontInterruptType interrupcao,
                                 int funcao, const TObjetoJson* informacoes, int statusCode)
{
    auto m = std::make_unique<TDlgMensagem>();
    m->TextoDeConfirmacao = mensagem;
    m->FFuncao = funcao;
    m->UsuarioAprovador = usuario;
    m->IdentificadorIcone = u'!';
    m->StatusCode = statusCode;
    m->InformacoesComplementares = informacoes;
    m->AddBotao(botao(QStringLiteral("Ok"), u'V', u'L'));
    AddDlgMensagem(std::move(m));
    AtualizarInterrupcao(interrupcao);
}

void TDlgFrontend::DialogoAviso(const QString& sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                                int iPfFuncao, const TObjetoJson* oPfInformacoesComplementares)
{
    adicionaAviso(sPfMensagem, iPfUsuario, oPfInterrupcao, iPfFuncao, oPfInformacoesComplementares, 412);
}

void TDlgFrontend::DialogoAbortar(const QString& sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                                  int iPfFuncao, const TObjetoJson* oPfInformacoesComplementares)
{
    adicionaAviso(sPfMensagem, iPfUsuario, oPfInterrupcao, iPfFuncao, oPfInformacoesComplementares, 413);
}

void TDlgFrontend::DialogoConfirmacao(const QString& sPfMensagem, int iPfUsuario,
                                      TDlgFrontInterruptType oPfInterrupcao, int iPfFuncao,
                                      const QString& sPfVarResposta)
{
    auto m = std::make_unique<TDlgMensagem>();
    m->TextoDeConfirmacao = sPfMensagem;
    m->FFuncao = iPfFuncao;
    m->UsuarioAprovador = iPfUsuario;
    m->IdentificadorIcone = u'?';
    m->StatusCode = 208;
    m->VarResposta = sPfVarResposta;
    m->AddBotao(botao(QStringLiteral("Sim"), u'U', u'L'));
    m->AddBotao(botao(QStringLiteral("Não"), u'D', u'L'));
    AddDlgMensagem(std::move(m));
    AtualizarInterrupcao(oPfInterrupcao);
}

int TDlgFrontend::AddDlgMensagem(std::unique_ptr<TDlgMensagem> NovoDlgMsg)
{
    ListaDlgMsg.push_back(std::move(NovoDlgMsg));
    return int(ListaDlgMsg.size()) - 1;
}

int TDlgFrontend::AddRespostaFront(std::unique_ptr<TRespostaFront> NovaResposta)
{
    ListaRespFront.push_back(std::move(NovaResposta));
    return int(ListaRespFront.size()) - 1;
}

void TDlgFrontend::AtualizarInterrupcao(TDlgFrontInterruptType NovaInterrupcao)
{
    if (Interrupcao != itSemInterrupcao)
        return;
    Interrupcao = NovaInterrupcao;
    if (NovaInterrupcao != itSemInterrupcao)
        ErroProcesso = true;
}

QString TDlgFrontend::BuscarResposta(const QString& Variavel) const
{
    for (auto it = ListaRespFront.rbegin(); it != ListaRespFront.rend(); ++it)
        if (*it && (*it)->Variavel == Variavel)
            return (*it)->Resposta.isNull() ? QString() : QString((*it)->Resposta);
    return {};
}

QString TDlgFrontend::BuscarMensagem(int iPfInd) const
{
    if (iPfInd < 0 || iPfInd >= TotalMsgs() || !ListaDlgMsg[size_t(iPfInd)])
        throw Exception(QStringLiteral("Mensagem %1 não existe na lista de diálogos (%2 mensagens).")
                            .arg(iPfInd)
                            .arg(TotalMsgs()));
    return ListaDlgMsg[size_t(iPfInd)]->TextoDeConfirmacao;
}

void TDlgFrontend::Limpar()
{
    Interrupcao = itSemInterrupcao;
    ErroProcesso = false;
    LimparListaDlgMsg();
}

TJson TDlgFrontend::ToJson(TContextoJson* ctx, bool) const
{
    TJson j = TJson::object();
    j["Interrupcao"] = int(Interrupcao);
    TJson mensagens = TJson::array();
    for (const auto& m : ListaDlgMsg)
        mensagens.push_back(m ? m->ToJson(ctx, false) : TJson(nullptr));
    j["ListaDlgMsg"] = std::move(mensagens);
    j["ErroProcesso"] = ErroProcesso;
    TJson respostas = TJson::array();
    for (const auto& r : ListaRespFront)
        respostas.push_back(r ? r->ToJson(ctx, false) : TJson(nullptr));
    j["ListaRespFront"] = std::move(respostas);
    membroObjeto(j, "InformacoesComplementares", InformacoesComplementares, ctx);
    return j;
}
