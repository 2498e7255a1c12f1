#pragma once
// The HTTP layer under the web API calls: one request routine for GET, POST,
// PUT and DELETE with JSON, a multipart form post, the token request of the
// client-credentials grant, the authenticated request that sends the token and
// the user's number, and the reader of the JSON table message.
//
// Requests go through Qt Network over TLS 1.2 or later with the server's
// certificate verified; they block the calling thread until the answer arrives
// (user input is held back meanwhile). The globals below make requests
// non-reentrant: a request started while another one waits (from a timer, say)
// raises Exception and sends nothing.
#include "client/utils/uObjetoJson.h"
#include "platform/data/Exceptions.h"

#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

class TClientDataSet;

// Headers every request of this unit adds; empty except during an
// authenticated request.
extern QList<QPair<QByteArray, QByteArray>> CabecalhosRequisicao;
// The HTTP status of the last ExecutaRequisicao: the answer's status, or -1
// when no status could be read (transport failure).
extern int StatusRequisicao;

namespace utils {

// The server answered with a status outside 2xx. ErrorMessage holds the
// answer's body as text, Endereco the address asked (without user, password
// or query), so a caller can tell the token request from its own.
class EHTTPProtocolo : public Exception {
public:
    EHTTPProtocolo(int codigo, const QString& mensagem, QString corpo, QString endereco = {})
        : Exception(mensagem), ErrorCode(codigo), ErrorMessage(std::move(corpo)), Endereco(std::move(endereco)) {}
    int ErrorCode;
    QString ErrorMessage;
    QString Endereco;
};

// No answer: connection refused or timed out, name not found, TLS refused.
class EHTTPConexao : public Exception {
public:
    using Exception::Exception;
};

// The request went out whole and its answer was lost: the connection was cut
// or the wait for the answer (TempoLimiteRespostaMs) ran out. The server may
// have acted on it.
class ERespostaPerdida : public EHTTPConexao {
public:
    using EHTTPConexao::EHTTPConexao;
};

}  // namespace utils

// How a request of this unit waits once it has been sent, for the caller that
// sets it (ExecutaRequisicao reads it at the start of each request):
// `esperaRespostaMs` bounds the wait for the answer (0: no bound, as a server
// may take its time), and `umEnvioSo` keeps a body from being sent a second
// time when the connection is cut before the answer (the network layer would
// otherwise send it again on a new connection). A lost answer then raises
// utils::ERespostaPerdida.
struct TEsperaRequisicao {
    int esperaRespostaMs = 0;
    bool umEnvioSo = false;
};
extern TEsperaRequisicao EsperaRequisicao;

namespace utils {

// Sets EsperaRequisicao for its lifetime and puts the earlier one back.
class EsperaDaRequisicao {
public:
    explicit EsperaDaRequisicao(TEsperaRequisicao espera) : anterior_(EsperaRequisicao) { EsperaRequisicao = espera; }
    ~EsperaDaRequisicao() { EsperaRequisicao = anterior_; }
    EsperaDaRequisicao(const EsperaDaRequisicao&) = delete;
    EsperaDaRequisicao& operator=(const EsperaDaRequisicao&) = delete;

private:
    TEsperaRequisicao anterior_;
};

}  // namespace utils

// The token answer of the web API.
class TRetornoAutenticacaoZeltDMS : public TObjetoJson {
public:
    QString access_token;
    int expires_in = 0;  // seconds
    QString token_type;

    TJson ToJson(TContextoJson* ctx = nullptr, bool SomenteLinhaDataSet = false) const override;
    // Reads the object from its JSON text; raises Exception when the text is not
    // a token object (no access_token and token_type texts).
    static TRetornoAutenticacaoZeltDMS FromJson(const QString& texto);
};

// One field of a multipart form.
struct TCampoFormulario {
    QString Nome;
    QString Valor;                // sent as UTF-8
    QByteArray TipoConteudo;      // "application/json; charset=utf-8", or empty
    QByteArray Codificacao;       // Content-Transfer-Encoding, or empty
};
using TFormularioMultipart = QList<TCampoFormulario>;

// Connect time-out of every request, in milliseconds.
constexpr int TempoLimiteConexaoMs = 10000;

// Sends one request. metodo is "GET", "POST", "PUT" or "DELETE" (exactly);
// another method raises Exception without sending anything. The body is sent
// in UTF-8 when `utf8` is set, else in Windows-1252. GET and POST write the
// answer into `streamResposta` when one is given (the response text then stays
// empty); a GET answer text is read in the body's encoding, POST and PUT
// answers by their declared charset (UTF-8 when none is declared); DELETE
// sends its body only when one is given and returns no answer. Raises utils::EHTTPProtocolo for a status outside 2xx and
// utils::EHTTPConexao when no answer came; StatusRequisicao is set in every case.
void ExecutaRequisicao(const QString& URL, const QString& metodo, const QString& corpo, bool utf8,
                       const QString& tipoConteudo, QIODevice* streamResposta, QString& resposta);

// Posts the form and returns the answer's text (by its declared charset).
QString PostaFormulario(const QString& URL, const TFormularioMultipart& formulario);

// Asks base + "/token" for a token with the client-credentials grant and
// returns the authorisation value: token type, a blank, access token.
QString BuscaToken(const QString& base, const QString& usuario, const QString& senha);

// Gets a token, sends the request to base + "/" + rota with the headers
// Authorization and CodUser (JSON, UTF-8), and empties the header list
// afterwards, also when the token request or the request itself fails.
void ExecutaRequisicaoAutenticada(const QString& base, const QString& rota, const QString& metodo,
                                  const QString& corpo, const QString& usuario, const QString& senha,
                                  int codUsuario, QIODevice* streamResposta, QString& resposta);

// Reads the JSON table message {"tabela", "where", "acao", "dataset": [rows]}.
// The text is first brought to 7-bit ASCII (any other character becomes "?").
// The rows' members become the fields (in order of first appearance; numbers as
// integer or float fields, texts as string fields, booleans as boolean fields,
// nested values as their JSON text); a missing or empty "dataset" gives a
// dataset without fields. Raises Exception when the text is not a JSON object
// or has no "tabela".
void JSONParaDataSet(const QString& texto, std::unique_ptr<TClientDataSet>& dataSet, QString& tabela,
                     QString& condicao, QString& acao);
