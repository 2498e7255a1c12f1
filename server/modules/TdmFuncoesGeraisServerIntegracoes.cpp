// The stand-in's credit service, SMS gateway and payment-hub mail: the real
// ones lie outside this program and are not reachable here.
#include "server/modules/TdmFuncoesGeraisServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "server/core/Session.h"

namespace server {

namespace {

// Wraps a value for a positional ? mark, with the name left empty. Since nothing ties a value to a
// column by name, each list of parameters has to follow the order of the marks in its statement.
SqlParam ligado(const QVariant& v)
{
    return {QString(), v};
}

// Joins the three numbers with no separator or padding: 55, 11 and 987654321 give "5511987654321".
// They arrive as integers, so a leading zero in the area code is already gone and cannot appear in
// the text.
QString celularDe(int codPais, int ddd, int celular)
{
    return QStringLiteral("%1%2%3").arg(codPais).arg(ddd).arg(celular);
}

}  // namespace

// Answers true only when the customer's row leaves a positive balance after the used amount is
// taken from the limit. With a limit of 1000 and 749.90 used, pVlrDisponivel is 250.10 and the
// result is true; with 1250 used it is -250 and the result is false, the negative figure still
// going back to the caller.
bool TdmFuncoesGeraisServer::VerificaClienteSAP(int pCliente, double& pVlrLimite, double& pVlrUtilizado, double& pVlrDisponivel,
                                                int& pCodClienteFaturamento)
{
    SqlRows rows;
    try {
        rows = sql().query(QStringLiteral("select VLR_LIMITE, VLR_UTILIZADO, COD_CLIENTE_FATURAMENTO, ERRO from ZELT_CREDITO_SAP "
                                          "where CLIENTE = ?"),
                           {ligado(pCliente)});
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
    // Cleared before the row is looked at, so that neither an unknown customer nor a row with an
    // ERRO text leaves the caller's earlier figures in the outputs. A failing query throws before
    // this point and leaves them untouched.
    pVlrLimite = pVlrUtilizado = pVlrDisponivel = 0;
    pCodClienteFaturamento = 0;
    if (rows.rows.isEmpty())
        return false;
    const QVariantList& r = rows.rows.first();
    // Trimmed so that a column holding only blanks counts as no error.
    const QString erro = r.value(3).toString().trimmed();
    if (!erro.isEmpty())
        throw EServerError(erro);
    pVlrLimite = r.value(0).toDouble();
    pVlrUtilizado = r.value(1).toDouble();
    // Rounding to cents comes before the test below, so a remainder under half a cent is not taken
    // for credit: 1000 less 999.999 becomes 0 and the customer is refused.
    pVlrDisponivel = std::round((pVlrLimite - pVlrUtilizado) * 100.0) / 100.0;
    pCodClienteFaturamento = r.value(2).toInt();
    return pVlrDisponivel > 0;
}

// Ends in one row of ZELT_SMS_CONTATO, with the answer true once the insert has gone through. A
// refusal by the user is the only way to get false; a database failure arrives as EServerError.
bool TdmFuncoesGeraisServer::GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular, const QString& sPfTipoSMS,
                                            const QString& sPfTextoTAG, bool bPfPerguntar, const CallbackRef& cbPfMensagem,
                                            const QString& sPfTipoOS, int iPfNroOS, int iPfNroContato, int iPfEmpresaProposta,
                                            int iPfRevendaProposta, int iPfPropostaProposta, int iPfTipoRevisaoServico,
                                            const QString& iPfChassi, const QString& iPfCampanhaRecall)
{
    const QString celular = celularDe(iPfCodPais, iPfDDD, iPfCelular);
    // Without a callback there is nobody to ask, so the contact is recorded even when bPfPerguntar
    // is set.
    if (bPfPerguntar && !cbPfMensagem.IsNull()) {
        // The text before #$# names the kind of dialog and the rest is the question. The answer
        // has to be a JSON true: toBool gives false for a null, a number or a text, so such
        // replies count as "No".
        const QJsonValue resposta = cbPfMensagem.Execute(
            QStringLiteral("mtConfirmation#$#Confirma o envio de SMS para o celular %1 do cliente %2?").arg(celular).arg(iPfCliente));
        if (!resposta.toBool())
            return false;
    }
    // Arguments that have no column of their own in the table are kept together as one compact
    // JSON text in ARGUMENTOS.
    const QJsonObject argumentos{{QStringLiteral("sPfTipoOS"), sPfTipoOS},
                                 {QStringLiteral("iPfNroOS"), iPfNroOS},
                                 {QStringLiteral("iPfNroContato"), iPfNroContato},
                                 {QStringLiteral("iPfEmpresaProposta"), iPfEmpresaProposta},
                                 {QStringLiteral("iPfRevendaProposta"), iPfRevendaProposta},
                                 {QStringLiteral("iPfPropostaProposta"), iPfPropostaProposta},
                                 {QStringLiteral("iPfTipoRevisaoServico"), iPfTipoRevisaoServico},
                                 {QStringLiteral("iPfChassi"), iPfChassi},
                                 {QStringLiteral("iPfCampanhaRecall"), iPfCampanhaRecall}};
    try {
        sql().execute(QStringLiteral("insert into ZELT_SMS_CONTATO (METODO, CLIENTE, CELULAR, TIPO_SMS, TEXTO, ARGUMENTOS) "
                                     "values ('GeraContatoSMS', ?, ?, ?, ?, ?)"),
                      {ligado(iPfCliente), ligado(celular), ligado(sPfTipoSMS), ligado(sPfTextoTAG),
                       ligado(QString::fromUtf8(QJsonDocument(argumentos).toJson(QJsonDocument::Compact)))});
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
    return true;
}

// Writes to the same table as GeraContatoSMS, told apart by METODO, and adds the date of the
// action. It asks nothing, so the callback plays no part in the result.
bool TdmFuncoesGeraisServer::GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfCodPais,
                                                 int iPfDDD, int iPfCelular, int iPfFormaContato, const QString& tPfDtaProvidencia,
                                                 const QString& sPfTexto, const QString& sPfTipoSMS, const CallbackRef& cbPfMensagem)
{
    Q_UNUSED(cbPfMensagem);
    TDateTime data = 0;
    // Checked before the insert, so a refused date leaves no row behind.
    if (!TryStrToDateTime(tPfDtaProvidencia, data))
        throw EServerError(QStringLiteral("'%1' não é uma data válida.").arg(tPfDtaProvidencia));
    const QJsonObject argumentos{{QStringLiteral("iPfEmpresa"), iPfEmpresa},
                                 {QStringLiteral("iPfRevenda"), iPfRevenda},
                                 {QStringLiteral("iPfContato"), iPfContato},
                                 {QStringLiteral("iPfFormaContato"), iPfFormaContato}};
    try {
        // DATA_TEXTO gets the parsed date in one fixed layout, whatever format the client's text
        // had, so the stored texts sort by time. In this layout nn stands for minutes, as mm is
        // the month.
        sql().execute(QStringLiteral("insert into ZELT_SMS_CONTATO (METODO, CLIENTE, CELULAR, TIPO_SMS, TEXTO, DATA_TEXTO, ARGUMENTOS) "
                                     "values ('GravaProvidenciaSMS', ?, ?, ?, ?, ?, ?)"),
                      {ligado(iPfCliente), ligado(celularDe(iPfCodPais, iPfDDD, iPfCelular)), ligado(sPfTipoSMS), ligado(sPfTexto),
                       ligado(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), data)),
                       ligado(QString::fromUtf8(QJsonDocument(argumentos).toJson(QJsonDocument::Compact)))});
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
    return true;
}

// The "OK" says that the row was stored, and failure never comes back as another text: it is
// thrown as EServerError.
QString TdmFuncoesGeraisServer::EnviaEmailDrovix(const QString& pEmail, const QString& pUrl, const QString& pAnexo,
                                                 const QString& pNroOS, const QByteArray& pFileStr, const QString& pTipo,
                                                 const QString& pStatus)
{
    try {
        // The attachment's bytes are bound last, to CONTEUDO, although pFileStr comes before pTipo
        // and pStatus in the signature.
        sql().execute(QStringLiteral("insert into ZELT_EMAIL_DROVIX (EMAIL, URL, ANEXO, NRO_OS, TIPO, STATUS, CONTEUDO) "
                                     "values (?, ?, ?, ?, ?, ?, ?)"),
                      {ligado(pEmail), ligado(pUrl), ligado(pAnexo), ligado(pNroOS), ligado(pTipo), ligado(pStatus), ligado(pFileStr)});
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
    return QStringLiteral("OK");
}

}  // namespace server
