/*
 * Sends the client's double-taxation requests to the web API and keeps what came back. The posting
 * methods differ only in their route: each calls ChamaApi, which picks the base address, makes the
 * request, judges and logs the answer and leaves it in FResponse, which the method then returns. A
 * failed request ends in the same field, with its details in Error and in a file written by
 * GravaArquivoErro. The balance and workshop-item methods skip that path and hand their arguments
 * straight to the general data module.
 */
#include "client/functions/uBitributacaoMetodos.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "client/functions/udmFuncoesGerais.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/uBuscasSessao.h"
#include "client/utils/uLogProcessos.h"
#include "client/utils/uRequisicaoWeb.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include <nlohmann/json.hpp>

namespace functions::bitributacao {

namespace {

// ChamaApi looks for this name inside the route to decide how the answer is judged, so it must
// stay part of the route that ReprocessaNotasPendentes posts to.
const QString kReprocessa = QStringLiteral("ReprocessaNotasPendentes");
// The start of a reprocessing answer whose first invoice went well.
const QString kReprocessamentoOk = QStringLiteral("[{\"Codigo\":0,");
const QString kAvisoSemGravacao =
    QStringLiteral("Informação da BITRIBUTAÇÃO não foi gravada\r\nPossível causa - acesso ao ZELT DMS WEB");
const QString kRotaExternalLogin = QStringLiteral("/#/externallogin?token=");

// Turns a null session pointer into an Exception with a readable message, so callers can use the
// reference without testing it. The pointer is read again at each call.
TAplicacao& sessao()
{
    if (!Aplicacao)
        throw Exception(QStringLiteral("A sessão não foi criada."));
    return *Aplicacao;
}

}  // namespace

void registraLog(const QString& texto1, const QString& texto2)
{
    GravaLogArquivo(kArquivoLog, texto1, texto2);
}

QString pastaErros()
{
    // Worked out at each call, so it follows a change of the current folder while the program
    // runs.
    return QDir::current().filePath(QStringLiteral("BitributacaoErrors"));
}

}  // namespace functions::bitributacao

using functions::bitributacao::registraLog;

QString GuidSemChaves()
{
    const QUuid guid = QUuid::createUuid();
    // A null id would otherwise come out as a text of zeros, which looks like a real GUID.
    if (guid.isNull())
        return {};
    return guid.toString(QUuid::WithoutBraces).toUpper();
}

// Error exists from the start, so a caller may read it before the first request.
TBitributacaoMetodos::TBitributacaoMetodos() : Error(std::make_unique<TBitributacaoError>()) {}

TBitributacaoMetodos::~TBitributacaoMetodos() = default;

// An answer goes to FResponse as received, even when its Codigo is not 0; that case is only logged
// and leaves Error empty. A failure puts a summary in the same field, so a caller has to look at
// Error as well as at the text.
void TBitributacaoMetodos::ChamaApi(const QString& rota, const QString& metodo, const QString& corpo)
{
    using namespace functions::bitributacao;
    FResponse.clear();
    TAplicacao& apl = sessao();
    // The configured address wins; the session's default base serves only when none is set.
    const QString base = apl.URL_API_ZELT().isEmpty() ? apl.APIZeltDMS() : apl.URL_API_ZELT();
    // Replaces the whole object: a pointer or reference a caller took from Error before this call
    // is no longer valid.
    Error = std::make_unique<TBitributacaoError>();
    TRetornoBitributacao retorno;
    const QString url = base + rota;
    // What the error file says was sent: the route of a GET, the body otherwise.
    const QString enviado = metodo == QLatin1String("GET") ? rota : corpo;
    try {
        // Raised inside the try, so a refused method ends like a missing answer: error file, log
        // and dialog.
        if (metodo != QLatin1String("GET") && metodo != QLatin1String("POST"))
            throw Exception(QStringLiteral("Invalid Method"));
        // The default base is always called with authentication; a configured address follows the
        // session's own setting.
        const bool autentica = apl.URL_API_ZELT().isEmpty() ? true : apl.AutenticaZeltDMS();
        const QString resposta = functions::moduloGeral().RequisicaoJSON(url, metodo, corpo, true, autentica);
        // FromJsonText raises on anything but a JSON object, and a reprocessing answer is a list,
        // one object per invoice. That route is therefore judged by its text:
        // [{"Codigo":0,"Mensagem":"x"}] logs as OK, while the same list with a blank after the
        // colon does not.
        if (!rota.contains(kReprocessa)) {
            retorno.FromJsonText(resposta);
            if (retorno.Codigo == 0)
                registraLog(QStringLiteral("Retorno OK "), retorno.Mensagem);
            else
                registraLog(QStringLiteral("Retorno com Erro : "), resposta);
        } else if (resposta.contains(kReprocessamentoOk)) {
            registraLog(QStringLiteral("ReprocessaNotasPendentes Retorno OK "), resposta);
        } else {
            registraLog(QStringLiteral("ReprocessaNotasPendentes Retorno não OK "), resposta);
        }
        // Set only after the answer was read, so a text that is not a JSON object never gets here
        // and the handler's summary stands instead.
        FResponse = resposta;
    } catch (const utils::EHTTPProtocolo& e) {
        // HTTP error statuses have their own handler ahead of the general one, because they fill
        // the code and show no dialog.
        Error->error.code = QString::number(e.ErrorCode);
        Error->error._message =
            e.ErrorMessage.isEmpty() ? e.Message : functions::moduloGeral().TrataRetornoZeltDMS(e.ErrorMessage);
        GravaArquivoErro(enviado, Error->error._message);
        // The parts are joined without separators: status 500 with the message "Falha" gives
        // "Código Erro:500Falha}".
        FResponse = QStringLiteral("Código Erro:") + Error->error.code + Error->error._message + QStringLiteral("}");
        registraLog(QStringLiteral("Erro do retorno do Envio JSON Exception 1:"), FResponse);
    } catch (const std::exception& e) {
        // An Exception carries its text as a QString in Message; other exceptions only have
        // what(), read here as UTF-8.
        const auto* propria = dynamic_cast<const Exception*>(&e);
        Error->error._message = propria ? propria->Message : QString::fromUtf8(e.what());
        GravaArquivoErro(enviado, Error->error._message);
        FResponse = QStringLiteral("Código Erro:") + Error->error._message + QStringLiteral("}");
        registraLog(QStringLiteral("Erro do retorno do Envio JSON Exception 2:"), FResponse);
        // Comes last because the dialog waits for the user: by then the file, the log and
        // FResponse are already written.
        MostraMensagemDlg(kAvisoSemGravacao, mtWarning, {mbOK});
    }
}

void TBitributacaoMetodos::GravaArquivoErro(const QString& envio, const QString& erro)
{
    // The error file is a report beside the log: its own failures are not reported.
    const QString pasta = functions::bitributacao::pastaErros();
    // mkpath also succeeds when the folder is already there, so only a folder that cannot be made
    // stops the report.
    if (!QDir().mkpath(pasta))
        return;
    const QString nome = QStringLiteral("Bitributacao-") + GuidSemChaves() + QStringLiteral("-") +
                         FormatDateTime(QStringLiteral("ddmmyyyyhhnnss"), Now()) + QStringLiteral(".txt");
    QFile arquivo(QDir(pasta).filePath(nome));
    // NewOnly refuses an existing name, so a report never overwrites an earlier one.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    arquivo.write(ToWin1252(QStringLiteral("Envio: ") + envio + QStringLiteral("\r\nErro: ") + erro + QStringLiteral("\r\n")));
}

// FResponse and Error belong to the last request made on this object. The returned text is a copy,
// but Error has to be read before the next call. The same holds for the other posting methods.
QString TBitributacaoMetodos::ExclusaoNotaEntrada(const QString& PJSONEnvio)
{
    ChamaApi(QStringLiteral("/Pecas/PecPecaDuasTributacoes/ExcluiNotaEntrada"), QStringLiteral("POST"), PJSONEnvio);
    return FResponse;
}

QString TBitributacaoMetodos::GravaNotaPecPecaDuasTributacoes(const QString& PJSONEnvio)
{
    ChamaApi(QStringLiteral("/Pecas/PecPecaDuasTributacoes/GravaNotaPecPecaDuasTributacoes"), QStringLiteral("POST"), PJSONEnvio);
    return FResponse;
}

QString TBitributacaoMetodos::PermiteCancelarExcluirNotaPecPecaDuasTributacoes(const QString& PJSONEnvio)
{
    ChamaApi(QStringLiteral("/Pecas/PecPecaDuasTributacoes/PermiteCancelarExcluirNotaPecPecaDuasTributacoes"), QStringLiteral("POST"),
             PJSONEnvio);
    return FResponse;
}

QString TBitributacaoMetodos::CancelaNotaPecPecaDuasTributacoes(const QString& PJSONEnvio)
{
    ChamaApi(QStringLiteral("/Pecas/PecPecaDuasTributacoes/CancelaNotaPecPecaDuasTributacoes"), QStringLiteral("POST"), PJSONEnvio);
    return FResponse;
}

QString TBitributacaoMetodos::ReprocessaNotasPendentes(const QString& PJSONEnvio)
{
    // This route contains kReprocessa, which selects the text check in ChamaApi. Renaming one
    // without the other would send the list to FromJsonText and turn each good answer into a
    // failure.
    ChamaApi(QStringLiteral("/Pecas/PecPecaDuasTributacoes/ReprocessaNotasPendentes"), QStringLiteral("POST"), PJSONEnvio);
    return FResponse;
}

QString TBitributacaoMetodos::SelecionaNotaBiTributacoesPendetes(const QString& PJSONEnvio)
{
    ChamaApi(QStringLiteral("/Pecas/PecPecaDuasTributacoes/SelecionaNotaBiTributacoesPendetes"), QStringLiteral("POST"), PJSONEnvio);
    return FResponse;
}

QString TBitributacaoMetodos::ChamaGravaOSOfiPecaDuasTributacoes(const QString& PJSONEnvio)
{
    Q_UNUSED(PJSONEnvio);
    return {};
}

// Does not pass through ChamaApi: FResponse and Error still describe the last web request and say
// nothing about this call. This applies to the other forwarding methods below too.
void TBitributacaoMetodos::SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                                   const QString& SerieNotaFiscal, const QString& TipoTransacao,
                                                                   int Contador, int ItemEstoque, int OrdemItemNf,
                                                                   double quantidadeUtilizada)
{
    functions::moduloGeral().SubtraiQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao,
                                                                     Contador, ItemEstoque, OrdemItemNf, quantidadeUtilizada);
}

void TBitributacaoMetodos::SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                                const QString& SerieNotaFiscal, const QString& TipoTransacao,
                                                                int Contador, int ItemEstoque, int OrdemItemNf,
                                                                double quantidadeDevolvida)
{
    functions::moduloGeral().SomaQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao,
                                                                  Contador, ItemEstoque, OrdemItemNf, quantidadeDevolvida);
}

bool TBitributacaoMetodos::ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento)
{
    return functions::moduloGeral().ExclusaoItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
}

bool TBitributacaoMetodos::DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento,
                                         double Quantidade)
{
    return functions::moduloGeral().DevolveItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento, Quantidade);
}

bool TBitributacaoMetodos::Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento,
                                                                int NroSolicitacao, int NroLancamento, int ItemEstoque,
                                                                const QString& TipoOperacao)
{
    return functions::moduloGeral().Orcamento_OperacoesNaPecPecaDuasTrib(Empresa, Revenda, Contato, NroOrcamento, NroSolicitacao,
                                                                         NroLancamento, ItemEstoque, TipoOperacao);
}

void TBitributacaoMetodos::AbreTelaExternaConsultaMovimentoBiTributacao(
    const TFiltrosConsultaMovimentoBiTributacao& FiltrosConsultaMovimentoBiTributacao)
{
    TdmGeral& geral = functions::moduloGeral();
    // The filters are built with one JSON library and handed over in Qt's type, so they cross as
    // UTF-8 text.
    const QJsonValue filtros =
        QJsonDocument::fromJson(utils::json::texto(FiltrosConsultaMovimentoBiTributacao.ToJson()).toUtf8()).object();
    // The token is fetched first: if that raises, no browser is opened.
    const QString token = geral.TokenExternalLogin(QStringLiteral("consulta-bi-tributacao"), filtros);
    // The browser is started and left alone: what it does is not checked.
    geral.AbrirNavegador(functions::bitributacao::sessao().URLZeltDMS(), functions::bitributacao::kRotaExternalLogin + token);
}
