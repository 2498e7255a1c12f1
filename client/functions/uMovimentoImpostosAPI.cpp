/*
 * Asks the web API to calculate the CBS, IBS and IS taxes and converts the request and answer
 * objects to and from JSON. Two field tables drive the conversion: escreve and le walk the same
 * table, so a member has one name in both directions. BuscaMovimentoImpostos hands the request
 * text to ChamaApiImpostos, which posts it and leaves the answer in FResponse. HTTP errors pass
 * through trataErroProtocolo and come back as text, while other failures are logged, shown to the
 * user and end in Abort. GravaLogApi serves both the error entries and the optional debug entries,
 * in the log file the caller names.
 */
#include "client/functions/uMovimentoImpostosAPI.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/utils/uMensagem.h"
#include "client/utils/uRequisicaoWeb.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "platform/os/Paths.h"
#include <nlohmann/json.hpp>

namespace functions {
// The path is also written out inside kErro3802 and kSem3802, so a change here has to be made in
// those messages too.
const QString kRotaMovimentoImpostos = QStringLiteral("/api/fiscal/tributacao");
const QString kMetodoMovimentoImpostos = QStringLiteral("POST");
const QString kLinguagemMovimentoImpostos = QStringLiteral("pt-br");
// Only the presence of this file in the current folder matters: it switches on the debug entries
// of ChamaApiImpostos, and its contents are not read there.
const QString kArquivoDepuracaoImpostos = QStringLiteral("tarvekFiscal.ini");
}  // namespace functions

namespace {

// Ends in "log: " because the path of the log file is appended wherever this text is used.
const QString kErro3801 = QStringLiteral(
    "[Erro 3801] Problemas no recebimento da resposta do retorno do Cálculo  dos impostos CBS / IBS/ IS! Para mais detalhes, veja no "
    "arquivo de log: ");
const QString kErro3800 = QStringLiteral(
    "[Erro 3800] Não foi possível localizar os dados para calcular os Impostos CBS / IBS / IS - entre em contato com o suporte.");
const QString kErro3802 = QStringLiteral(
    "[Erro 3802] Erro ao encontrar API BuscaCalcularMovimentoImpostos da ROTA=/api/fiscal/tributacao : ZeltDMS Web desatualizado ou "
    "parado.");
// The same sentence as kErro3802 without its number, with a leading blank; the dialogs show it on
// a line of its own after the numbered one.
const QString kSem3802 = QStringLiteral(
    " Erro ao encontrar API BuscaCalcularMovimentoImpostos da ROTA=/api/fiscal/tributacao : ZeltDMS Web desatualizado ou parado.");

// One field of a transfer object and its JSON member of the same name.
template <class T>
struct CampoJson {
    const char* nome;
    // Exactly one of these four pointers is set in an entry, and that one tells escreve and le the
    // field's type. The campo helpers fill them by position, so the order of the members here must
    // match their initialisers.
    int T::*inteiro = nullptr;
    double T::*real = nullptr;
    bool T::*logico = nullptr;
    QString T::*texto = nullptr;
    bool data = false;  // a double holding a date-time
};

// The overloads let the compiler choose the slot from the field's own type, so a table line needs
// only the name and the member.
template <class T>
CampoJson<T> campo(const char* nome, int T::*c)
{
    return {nome, c};
}
template <class T>
CampoJson<T> campo(const char* nome, double T::*c)
{
    return {nome, nullptr, c};
}
template <class T>
CampoJson<T> campo(const char* nome, bool T::*c)
{
    return {nome, nullptr, nullptr, c};
}
template <class T>
CampoJson<T> campo(const char* nome, QString T::*c)
{
    return {nome, nullptr, nullptr, nullptr, c};
}
// A date-time is a plain double to the compiler. Listing one with campo would compile, but would
// write a day count instead of ISO text, so dates need this helper.
template <class T>
CampoJson<T> campoData(const char* nome, double T::*c)
{
    return {nome, nullptr, c, nullptr, nullptr, true};
}

QString textoData(TDateTime valor, bool universal)
{
    QDateTime dt = ToQDateTime(valor);
    // The Z is a literal in the format and is true only because of toUTC before it. On a machine
    // three hours behind UTC, 10:00 local is written as 13:00:00.000Z; without universal it stays
    // 10:00:00.000 with no zone.
    if (universal)
        return dt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

TDateTime leData(const QString& texto)
{
    // Tries the form with milliseconds first, then the plain one. A text neither can read raises,
    // and so does an empty text, unlike an empty number, which counts as 0.
    QDateTime dt = QDateTime::fromString(texto, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(texto, Qt::ISODate);
    if (!dt.isValid())
        throw EConvertError(QStringLiteral("Data inválida no JSON: '%1'.").arg(texto));
    // A text with Z or an offset names a fixed instant and is moved to local time; one without a
    // zone is already taken as local. Three hours behind UTC, 13:00:00Z is read as 10:00.
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toLocalTime();
    return FromQDateTime(dt);
}

// Writes each field of the table, zeros and empty texts included, so the receiver gets the full
// set of members. N comes from the array itself, so a table can grow without a count to keep up.
template <class T, std::size_t N>
TJson escreve(const T& o, const CampoJson<T> (&campos)[N], bool universal)
{
    TJson j = TJson::object();
    for (const CampoJson<T>& c : campos) {
        // The date test must come before the one for real: a date entry has its real pointer set
        // as well and would otherwise go out as a number.
        if (c.inteiro)
            j[c.nome] = o.*c.inteiro;
        else if (c.data)
            j[c.nome] = textoData(o.*c.real, universal).toStdString();
        else if (c.real)
            j[c.nome] = o.*c.real;
        else if (c.logico)
            j[c.nome] = o.*c.logico;
        else
            j[c.nome] = (o.*c.texto).toStdString();
    }
    return j;
}

// A number from a JSON number or a numeric text ("." decimals); anything else raises.
double numero(const TJson& v, const char* nome)
{
    if (v.is_number())
        return v.get<double>();
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        // Blanks are trimmed and an empty text counts as 0. The conversion ignores the system's
        // locale: "1.5" gives 1.5, while "1,5" fails and raises below.
        const QString t = QString::fromStdString(v.get<std::string>()).trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d;
    }
    throw EConvertError(QStringLiteral("Valor inválido no JSON para %1.").arg(QLatin1String(nome)));
}

// Fills an object from JSON without resetting it: a missing or null member leaves the field as it
// was. Fields are assigned one by one, so when a member raises, those earlier in the table are
// already changed.
template <class T, std::size_t N>
void le(T& o, const CampoJson<T> (&campos)[N], const TJson& j)
{
    if (!j.is_object())
        throw EConvertError(QStringLiteral("O JSON não é um objeto."));
    for (const CampoJson<T>& c : campos) {
        const auto it = j.find(c.nome);
        if (it == j.end() || it->is_null())
            continue;
        const TJson& v = *it;
        // Whole numbers are cut towards zero, 2.9 giving 2. Dates are taken from text only. A
        // boolean also accepts a number or a numeric text: "1" is true, "0" and an empty text are
        // false, and the text "true" raises. A text field given another kind of value keeps that
        // value's JSON text.
        if (c.inteiro)
            o.*c.inteiro = int(numero(v, c.nome));
        else if (c.data)
            o.*c.real = leData(QString::fromStdString(v.get<std::string>()));
        else if (c.real)
            o.*c.real = numero(v, c.nome);
        else if (c.logico)
            o.*c.logico = v.is_boolean() ? v.get<bool>() : numero(v, c.nome) != 0;
        else
            o.*c.texto = v.is_string() ? QString::fromStdString(v.get<std::string>()) : utils::json::texto(v);
    }
}

using Req = TRequest_RetornaMovimentoImpostos;
// A field of the request is sent and read only if it has a line here. The quoted name is what
// travels, so it has to match the API's member even if the C++ field is renamed.
const CampoJson<Req> kCamposRequisicao[] = {
    campo("Empresa", &Req::Empresa),
    campo("Revenda", &Req::Revenda),
    campo("OrigemDaTabelaImpostos", &Req::OrigemDaTabelaImpostos),
    campo("RealizaGravacao", &Req::RealizaGravacao),
    campo("Contato", &Req::Contato),
    campoData("DataMovimentacao", &Req::DataMovimentacao),
    campo("CodigoCliente", &Req::CodigoCliente),
    campo("UFCliente", &Req::UFCliente),
    campo("CodMunicipioCliente", &Req::CodMunicipioCliente),
    campo("CategoriaCliente", &Req::CategoriaCliente),
    campo("VeiculoServico", &Req::VeiculoServico),
    campo("NCM", &Req::NCM),
    campo("ItemEstoque", &Req::ItemEstoque),
    campo("BaseCalculo", &Req::BaseCalculo),
    campo("TipoTransacao", &Req::TipoTransacao),
    campo("PropostaVeiculo", &Req::PropostaVeiculo),
    campo("NegociacaoVeiculo", &Req::NegociacaoVeiculo),
    campo("OrdemItem", &Req::OrdemItem),
    campo("NroOs", &Req::NroOs),
    campo("NroLancamento", &Req::NroLancamento),
    campo("NroSolicitacao", &Req::NroSolicitacao),
    campo("NroLancamentoSol", &Req::NroLancamentoSol),
    campo("NBSServico", &Req::NBSServico),
    campo("Quantidade", &Req::Quantidade),
};

using Resp = TResponse_GeraMovimentoImpostos;
// Has no date entries, which is why the answer's JSON is the same whether or not universal time is
// asked for.
const CampoJson<Resp> kCamposResposta[] = {
    campo("CstCbsIbs", &Resp::CstCbsIbs),
    campo("CodClassifIbsCbs", &Resp::CodClassifIbsCbs),
    campo("CstIs", &Resp::CstIs),
    campo("CodClassTribIs", &Resp::CodClassTribIs),
    campo("VItemRefTrib", &Resp::VItemRefTrib),
    campo("BaseCbsIbs", &Resp::BaseCbsIbs),
    campo("AliquotaCbs", &Resp::AliquotaCbs),
    campo("AliquotaEfetivaCbs", &Resp::AliquotaEfetivaCbs),
    campo("ValorCbs", &Resp::ValorCbs),
    campo("ValorCbsIsento", &Resp::ValorCbsIsento),
    campo("AliquotaIbsEstadual", &Resp::AliquotaIbsEstadual),
    campo("AliquotaEfetivaIbsEstadual", &Resp::AliquotaEfetivaIbsEstadual),
    campo("ValorIbsEstadual", &Resp::ValorIbsEstadual),
    campo("AliquotaIbsMunicipal", &Resp::AliquotaIbsMunicipal),
    campo("AliquotaEfetivaIbsMunicipal", &Resp::AliquotaEfetivaIbsMunicipal),
    campo("ValorIbsMunicipal", &Resp::ValorIbsMunicipal),
    campo("ValorIbsIsento", &Resp::ValorIbsIsento),
    campo("BaseIs", &Resp::BaseIs),
    campo("AliquotaIs", &Resp::AliquotaIs),
    campo("ValorIs", &Resp::ValorIs),
    campo("ReducaoAliquotaCbs", &Resp::ReducaoAliquotaCbs),
    campo("ReducaoAliquotaIbsMun", &Resp::ReducaoAliquotaIbsMun),
    campo("ReducaoAliquotaIbsEst", &Resp::ReducaoAliquotaIbsEst),
    campo("DiferimentoCbs", &Resp::DiferimentoCbs),
    campo("DiferimentoIbsEstadual", &Resp::DiferimentoIbsEstadual),
    campo("DiferimentoIbsMunicipal", &Resp::DiferimentoIbsMunicipal),
    campo("ValorDiferimentoCbs", &Resp::ValorDiferimentoCbs),
    campo("ValorDiferimentoIbsEstadual", &Resp::ValorDiferimentoIbsEstadual),
    campo("ValorDiferimentoIbsMunicipal", &Resp::ValorDiferimentoIbsMunicipal),
    campo("CstReg", &Resp::CstReg),
    campo("ClassifTribReg", &Resp::ClassifTribReg),
    campo("AliquotaIbsUfReg", &Resp::AliquotaIbsUfReg),
    campo("TribIbsUfReg", &Resp::TribIbsUfReg),
    campo("AliquotaIbsMunReg", &Resp::AliquotaIbsMunReg),
    campo("TribIbsMunReg", &Resp::TribIbsMunReg),
    campo("AliquotaCbsReg", &Resp::AliquotaCbsReg),
    campo("TribCbsReg", &Resp::TribCbsReg),
    campo("AliquotaIbsUfGov", &Resp::AliquotaIbsUfGov),
    campo("TribIbsUfGov", &Resp::TribIbsUfGov),
    campo("AliquotaIbsMunGov", &Resp::AliquotaIbsMunGov),
    campo("TribIbsMunGov", &Resp::TribIbsMunGov),
    campo("AliquotaCbsGov", &Resp::AliquotaCbsGov),
    campo("TribCbsGov", &Resp::TribCbsGov),
    campo("EhSuframa", &Resp::EhSuframa),
    campo("EhOrgaoPublico", &Resp::EhOrgaoPublico),
    campo("ServidorPublico", &Resp::ServidorPublico),
    campo("TipoEnteGov", &Resp::TipoEnteGov),
    campo("PercentualRedutorGov", &Resp::PercentualRedutorGov),
    campo("TipoOperGov", &Resp::TipoOperGov),
    campo("EhZonaFranca", &Resp::EhZonaFranca),
    campo("EhPessoaJuridica", &Resp::EhPessoaJuridica),
    campo("EhNullGrupoIs", &Resp::EhNullGrupoIs),
    campo("EhNullGrupoRegular", &Resp::EhNullGrupoRegular),
    campo("IdCstIs", &Resp::IdCstIs),
    campo("IdCstIbsCbs", &Resp::IdCstIbsCbs),
    campo("IdCstIbsCbsReg", &Resp::IdCstIbsCbsReg),
    campo("IdReferenciaCst", &Resp::IdReferenciaCst),
    campo("CodClassifPresumido", &Resp::CodClassifPresumido),
    campo("PercentualCredPresIbs", &Resp::PercentualCredPresIbs),
    campo("PercentualCredPresCbs", &Resp::PercentualCredPresCbs),
    campo("BaseCalculoCredPresumido", &Resp::BaseCalculoCredPresumido),
    campo("ValorCredPresIbs", &Resp::ValorCredPresIbs),
    campo("ValorCredPresCbs", &Resp::ValorCredPresCbs),
    campo("ValorEstCredIbs", &Resp::ValorEstCredIbs),
    campo("ValorEstCredCbs", &Resp::ValorEstCredCbs),
    campo("LogNFChave", &Resp::LogNFChave),
};

QString textoJson(const TJson& j, bool ident)
{
    // With ident the text is indented by two blanks per level; otherwise it is one compact line,
    // the form suited to sending.
    return QString::fromStdString(ident ? j.dump(2) : j.dump());
}

}  // namespace

// ---- request and answer --------------------------------------------------------------

TJson TRequest_RetornaMovimentoImpostos::AsJSONObject(bool UniversalTime) const
{
    return escreve(*this, kCamposRequisicao, UniversalTime);
}

QString TRequest_RetornaMovimentoImpostos::AsJSON(bool Ident, bool UniversalTime) const
{
    return textoJson(AsJSONObject(UniversalTime), Ident);
}

void TRequest_RetornaMovimentoImpostos::AssignFromJSON(const TJson& json)
{
    le(*this, kCamposRequisicao, json);
}

void TRequest_RetornaMovimentoImpostos::AssignFromJSON(const QString& json)
{
    // The text is parsed before any field is touched, so one that cannot be parsed leaves the
    // object unchanged.
    AssignFromJSON(utils::json::le(json));
}

TJson TResponse_GeraMovimentoImpostos::AsJSONObject() const
{
    return escreve(*this, kCamposResposta, false);
}

// The second parameter is unnamed because it changes nothing: the answer's table holds no dates.
QString TResponse_GeraMovimentoImpostos::AsJSON(bool Ident, bool) const
{
    return textoJson(AsJSONObject(), Ident);
}

void TResponse_GeraMovimentoImpostos::AssignFromJSON(const TJson& json)
{
    le(*this, kCamposResposta, json);
}

void TResponse_GeraMovimentoImpostos::AssignFromJSON(const QString& json)
{
    AssignFromJSON(utils::json::le(json));
}

QString TMovimentoImpostosError::RetornaMensagemErro() const
{
    // The first entry with the tag decides, in any letter case and even if its description is
    // empty; _message serves only when no entry has the tag.
    for (const TMovimentoImpostos& l : error.languages)
        if (l.tag.compare(functions::kLinguagemMovimentoImpostos, Qt::CaseInsensitive) == 0)
            return l.description;
    return error._message;
}

// ---- requests ------------------------------------------------------------------------------

TMovimentoImpostosMetodos::TMovimentoImpostosMetodos(TAplicacao* apl, TdmGeral* geral)
    : apl_(apl ? apl : Aplicacao), geral_(geral ? geral : dmGeral)
{
}

// Returns only when the request was made or failed with an HTTP error. Other failures have already
// been shown to the user and leave as EAbort, which the caller should let pass without a second
// message.
QString TMovimentoImpostosMetodos::BuscaMovimentoImpostos(const QString& PJSONEnvio, const QString& sPfFileLog)
{
    ChamaApiImpostos(functions::kRotaMovimentoImpostos, functions::kMetodoMovimentoImpostos, sPfFileLog, PJSONEnvio);
    return FResponse;
}

void TMovimentoImpostosMetodos::GravaLogApi(const QString& envio, const QString& erro, const QString& arquivo)
{
    // Appended: a failed write leaves the earlier entries as they were.
    const QString carimbo = FormatDateTime(QStringLiteral("ddmmyyyyhhnnss"), Now());
    // One entry is two lines under the same time stamp, " Envio: " with what was sent and " Erro.:
    // " with what went wrong, so the pair can be matched in a shared log.
    const QByteArray linhas = ToWin1252(carimbo + QStringLiteral(" Envio: ") + envio + QStringLiteral("\r\n") + carimbo +
                                        QStringLiteral(" Erro.: ") + erro + QStringLiteral("\r\n"));
    QFile f(os::mapPath(arquivo));  // the folder and name as the system writes them
    // An open that fails or a short write raises, so a log path that cannot be used does not go
    // unnoticed.
    if (!f.open(QIODevice::Append) || f.write(linhas) != linhas.size())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo de log \"%1\".").arg(arquivo));
}

// Records an HTTP error in Error and the log and answers the text for the user. With status 500, a
// plain text "Falha" gives "[Mensagem: Falha] [Erro: 500]", and an object whose MensagemDeErro is
// "Falha" gives "Falha. [Erro: 500]". An object without that member, or a text that only starts
// like one, gives an empty text, and ChamaApiImpostos then shows its general message.
QString TMovimentoImpostosMetodos::trataErroProtocolo(int status, const QString& corpo, const QString& mensagem, const QString& envio,
                                                      const QString& arquivoLog)
{
    Error.error.code = QString::number(status);
    const QString texto = corpo.isEmpty() ? mensagem : geral_->TrataRetornoZeltDMS(corpo);
    Error.error._message = texto;
    // Logged before the message is picked out of the JSON, so the file keeps the full text.
    GravaLogApi(envio, texto, arquivoLog);
    if (!texto.startsWith(QLatin1Char('{')))
        return QStringLiteral("[Mensagem: ") + texto + QStringLiteral("] [Erro: ") + Error.error.code + QStringLiteral("]");
    QString resposta;
    try {
        const TJson j = utils::json::le(texto);
        // On a value that is not an object find answers end(), so it can be called before the kind
        // is tested.
        const auto it = j.find("MensagemDeErro");
        if (j.is_object() && it != j.end())
            resposta = (it->is_string() ? QString::fromStdString(it->get<std::string>()) : utils::json::texto(*it)) +
                       QStringLiteral(". [Erro: ") + Error.error.code + QStringLiteral("]");
    } catch (const Exception&) {
        // Not JSON after all: no answer text of its own.
    }
    return resposta;
}

// The inner try covers the request itself; the outer one covers the preparation and whatever the
// inner handlers raise. After an HTTP error control goes on to the end of the method, where the
// text is shown; after any other Exception it leaves by Abort.
void TMovimentoImpostosMetodos::ChamaApiImpostos(const QString& rota, const QString& metodo, const QString& arquivoLog,
                                                 const QString& corpo)
{
    bool depuracao = false;
    try {
        // Looked up at each call, in any letter case, so debugging can be switched on and off
        // while the program runs. A failed lookup counts as off.
        depuracao = !os::findFileNoCase(QDir::currentPath(), functions::kArquivoDepuracaoImpostos).isEmpty();
    } catch (const std::exception&) {
        depuracao = false;
    }
    FResponse.clear();
    Error = TMovimentoImpostosError();
    const QString envio = metodo == u"GET" ? rota : corpo;
    QString textoErro;
    QString resposta;
    try {
        QString endereco = (apl_->URL_API_ZELT().isEmpty() ? apl_->APIZeltDMS() : apl_->URL_API_ZELT()) + rota;
        // An address configured with quotes around it would otherwise carry them into the request.
        endereco.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
        if (metodo != u"GET" && metodo != u"POST")
            throw Exception(QStringLiteral("Invalid Method"));
        const bool autentica = apl_->URL_API_ZELT().isEmpty() || apl_->AutenticaZeltDMS();
        try {
            // Debug entries reuse the two-line form: the marker stands in the place of what was
            // sent and the JSON follows " Erro.: ", though nothing failed. They are written inside
            // the try, so one that cannot be written is handled like a failed request.
            if (depuracao)
                GravaLogApi(QStringLiteral("debugando JSONEnvio:"), corpo, arquivoLog);
            resposta = geral_->RequisicaoJSON(endereco, metodo, corpo, true, autentica, nullptr);
            if (depuracao)
                GravaLogApi(QStringLiteral("debugando JSONRetorno:"), resposta, arquivoLog);
        } catch (const utils::EHTTPProtocolo& e) {
            // Nothing is shown yet: resposta is still empty, so the method reaches its last lines,
            // which show textoErro once.
            FResponse = trataErroProtocolo(e.ErrorCode, e.ErrorMessage, e.Message, envio, arquivoLog);
            textoErro = FResponse;
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& e) {
            Error.error._message = e.Message;
            GravaLogApi(envio, e.Message, arquivoLog);
            // Set before Abort so that whoever catches the EAbort still finds the reason in
            // FResponse.
            FResponse = QStringLiteral("Código Erro:") + e.Message + QStringLiteral("}");
            MensagemDlg(kErro3802 + QStringLiteral("\r") + kSem3802 + kErro3801 + arquivoLog, mtError, {mbOK});
            Abort();
        }
    } catch (const EAbort&) {
        // Lets the Abort of the inner handler through. Without this, the Exception handler below
        // could log the failure again and show a second message.
        throw;
    } catch (const utils::EHTTPProtocolo& e) {
        // An HTTP error that arises outside the inner handlers is kept in Error and the log only:
        // no dialog, an empty answer and a normal return.
        trataErroProtocolo(e.ErrorCode, e.ErrorMessage, e.Message, envio, arquivoLog);
        FResponse.clear();
        return;
    } catch (const Exception& e) {
        // Takes failures of the preparation, such as a refused method. Unlike the inner handler it
        // leaves FResponse empty, so the reason is found in Error.
        Error.error._message = e.Message;
        GravaLogApi(envio, e.Message, arquivoLog);
        MensagemDlg(kErro3802 + QStringLiteral("\r") + kSem3802 + arquivoLog, mtError, {mbOK});
        FResponse.clear();
        Abort();
    }
    if (!resposta.isEmpty()) {
        FResponse = resposta;
        return;
    }
    // Reached with no answer in two cases: an HTTP error, whose text is shown if it has one, or a
    // request that succeeded with an empty body, which gets the general message. FResponse stays
    // empty in the second case.
    MensagemDlg(textoErro.isEmpty() ? kErro3800 + kErro3801 + arquivoLog : textoErro, mtError, {mbOK});
    FResponse = textoErro;
}

// Exposed for the general-functions module: the error text that stands for
// "no answer" and the exception text after it.
namespace functions {
QString erroSemRespostaImpostos(const QString& arquivoLog)
{
    // Built from the same pieces, in the same order, as the general message ChamaApiImpostos
    // shows; the two have to change together to stay equal.
    return kErro3800 + kErro3801 + arquivoLog;
}
QString erroRecebimentoImpostos(const QString& arquivoLog)
{
    return kErro3801 + arquivoLog;
}
}  // namespace functions
