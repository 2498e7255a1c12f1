// NF-e events, cancellation, voiding, the service check that refreshes the
// session's NF-e settings, and access-key validation. The client works out the
// receiving body of an event and the local time-zone offset; the server builds,
// signs and sends the XML. XML texts travel as Unicode and are handed back to
// the caller in the Windows-1252 code page.
#include "client/functions/udmFuncoesGerais.h"

#include "client/components/MAEdit.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "platform/os/Registry.h"
#include "proxy/TAplicacaoServerClient.h"
#include "proxy/TdmFuncoesGeraisServerClient.h"

namespace {

// Body code sent when no dealership-specific one applies: RetornaOrgaoEvento falls back to it for
// the "SV" authorizer type, and EventoCBSIBS sends it without any lookup.
const QString kOrgaoNacional = QStringLiteral("91");
// Registry path below HKEY_LOCAL_MACHINE where Windows keeps the time zone in force. The
// backslashes are doubled because this is an ordinary C++ literal, so the key really starts with a
// single backslash.
const QString kChaveFusoWindows = QStringLiteral("\\SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation");
// Compared with characters 21 and 22 of an access key, which carry the document model. It is kept
// as text because it is matched against a slice of the key.
const QString kModeloNFe = QStringLiteral("55");
// Full length of an access key: 43 digits of content followed by one check digit, so the check
// digit sits at index 43.
constexpr int kTamanhoChave = 44;

// Event types of the recipient's manifestation (confirmation, awareness,
// unknown operation, operation not carried out).
bool ehManifestacaoDestinatario(const QString& tipoEvento)
{
    // The answer decides which column group orgaoEventoRevenda reads, so a new manifestation type
    // has to be added here too; otherwise it would be sent with the body of ordinary events.
    return tipoEvento == u"210200" || tipoEvento == u"210210" || tipoEvento == u"210220" || tipoEvento == u"210240";
}

// Shared warning for the three ways ValidaChaveAcesso can refuse a key: a bad check digit, a
// failed service check and an unaccepted query status. It informs the user and returns nothing, so
// the caller still has to return false itself.
void avisoChaveAcesso(const QString& codigo, const QString& motivo)
{
    // Both texts go in through a single arg() call, which replaces %1 and %2 in one pass. With two
    // chained calls, a "%1" inside a reason sent by the service could be mistaken for a
    // placeholder.
    MensagemDlg(QStringLiteral("[Erro 2647] Não foi possível validar a chave de acesso.\r\nMotivo [%1] - [%2] ").arg(codigo, motivo),
                mtWarning, {mbOK});
}

// Puts back the session's query service and state code when it goes away,
// whatever happened in between.
class RestauraConsultaProtocolo {
public:
    // Copies the two settings at construction, so the guard has to be created before either is
    // changed. It holds a reference to the session, which must outlive it.
    explicit RestauraConsultaProtocolo(TAplicacao& apl)
        : apl_(apl), servico_(apl.WsNfeConsultaProtocolo()), codigoUf_(apl.NfeCodigoUf())
    {
    }
    // Runs on normal exit and when an exception leaves the block, which is why the override in
    // ValidaChaveAcesso needs no explicit undo.
    ~RestauraConsultaProtocolo()
    {
        // Destructors are noexcept by default, so an exception escaping from a setter would end
        // the program, even more surely while another one is already unwinding the stack.
        try {
            apl_.SetWsNfeConsultaProtocolo(servico_);
            apl_.SetNfeCodigoUf(codigoUf_);
        } catch (...) {
            // A destructor must not throw; the mirror is refreshed at the next write.
        }
    }
    // Copying is disabled because each copy would write the saved values back at its own end of
    // life, possibly over settings changed in the meantime.
    RestauraConsultaProtocolo(const RestauraConsultaProtocolo&) = delete;
    RestauraConsultaProtocolo& operator=(const RestauraConsultaProtocolo&) = delete;

private:
    TAplicacao& apl_;
    QString servico_;
    int codigoUf_;
};

}  // namespace

// ---- time zone and receiving body --------------------------------------------------

void TdmFuncoesGerais::FusoHorarioWindows(int& pFuso)
{
    TRegistry registro;
    registro.setRootKey(RootKey::HKEY_LOCAL_MACHINE);
    // ActiveTimeBias is in minutes and is what must be added to local time to get UTC, daylight
    // saving included: a machine at UTC-3 gives 180. When the key or the value is missing, pFuso
    // is left as the caller set it, so callers must initialize it.
    if (registro.OpenKeyReadOnly(kChaveFusoWindows) && registro.ValueExists(QStringLiteral("ActiveTimeBias")))
        pFuso = registro.ReadInteger(QStringLiteral("ActiveTimeBias"));
}

// Offset for a given dealership, with the machine's own as second choice. EventoNFe and
// EventoAtorInteressado call it with the dealership they are given; the other events go through
// FusoHorarioRevenda.
int TdmFuncoesGerais::fusoHorarioDe(int pEmpresa, int pRevenda)
{
    // The coalesce turns a null column into 0, so an offset not filled in and one stored as 0 both
    // lead to the fallback below.
    int fuso = conexao().ExecutaSQLInteger(QStringLiteral(" select coalesce(FUSO_HORARIO, 0)   from GER_REVENDA  where EMPRESA = ") +
                                           QString::number(pEmpresa) + QStringLiteral("   and REVENDA = ") + QString::number(pRevenda));
    // Zero stands for "not configured" here. If the registry has no value either, fuso stays 0 and
    // that is what gets sent.
    if (fuso == 0)
        FusoHorarioWindows(fuso);
    return fuso;
}

// Offset of the dealership the session is logged in to, whatever dealership the event itself is
// for.
int TdmFuncoesGerais::FusoHorarioRevenda()
{
    return fusoHorarioDe(session().Empresa(), session().Revenda());
}

// Finds the body in two steps: first the column of the web-service table for the dealership's
// state, then the state table when that is empty. The column depends on the environment and on
// whether the event is a manifestation, so with environment 1 and manifestation true it reads
// PRO_ORGAO_MANDEST.
QString TdmFuncoesGerais::orgaoEventoRevenda(int pEmpresa, int pRevenda, bool manifestacao)
{
    // Any environment other than 1 selects the HOM_ columns. The value is the session's copy,
    // which VerificaServidoNFeVKR refreshes from the server.
    const bool producao = session().NfeAmbiente() == 1;
    const QString coluna = manifestacao ? (producao ? QStringLiteral("PRO_ORGAO_MANDEST") : QStringLiteral("HOM_ORGAO_MANDEST"))
                                        : (producao ? QStringLiteral("PRO_ORGAO_EVENTO") : QStringLiteral("HOM_ORGAO_EVENTO"));
    // sdsAux2 is a member shared with RetornaOrgaoEvento, so it is closed before its command
    // changes. A caller still reading rows from it would lose them.
    sdsAux2.Close();
    sdsAux2.CommandText = QStringLiteral("select WEB.") + coluna +
                          QStringLiteral(" as ORGAO from GER_NFE_WEBSERVICE WEB inner join GER_REVENDA REV on REV.NFE_UF_NORMAL = WEB.WS_UF"
                                         " where REV.EMPRESA = ") +
                          QString::number(pEmpresa) + QStringLiteral(" and REV.REVENDA = ") + QString::number(pRevenda);
    sdsAux2.Open();
    // The value is copied into a string before the dataset is closed, since the field cannot be
    // read afterwards. Trimming makes a column holding just blanks count as empty and so reach the
    // fallback.
    QString orgao = sdsAux2.IsEmpty() ? QString() : sdsAux2.FieldByName(QStringLiteral("ORGAO")).AsString().trimmed();
    sdsAux2.Close();
    // The fallback goes by the state of the session's dealership, not by pEmpresa and pRevenda.
    if (orgao.isEmpty())
        orgao = conexao().ExecutaSQLString(QStringLiteral("select ORGAO_RECEPCAO_EVENTO_NFE from GER_ESTADO where UF = ") +
                                           QuotedStr(session().UFRevenda()));
    return orgao;
}

// Differs from orgaoEventoRevenda in three ways: it knows the correction-letter columns, it treats
// "0" as not filled in, and for an "SV" authorizer it falls back to the national body instead of
// the state table.
QString TdmFuncoesGerais::RetornaOrgaoEvento(int pEmpresa, int pRevenda)
{
    sdsAux2.Close();
    sdsAux2.CommandText = QStringLiteral("select WEB.TIPO_AUTORIZADO, WEB.PRO_ORGAO_EVENTO, WEB.HOM_ORGAO_EVENTO, WEB.PRO_ORGAO_CCORRECAO,"
                                         " WEB.HOM_ORGAO_CCORRECAO from GER_NFE_WEBSERVICE WEB"
                                         " inner join GER_REVENDA REV on REV.NFE_UF_NORMAL = WEB.WS_UF where REV.EMPRESA = ") +
                          QString::number(pEmpresa) + QStringLiteral(" and REV.REVENDA = ") + QString::number(pRevenda);
    sdsAux2.Open();
    // Both stay empty when the join finds no row, which sends the code below to the state table.
    QString tipoAutorizado, orgao;
    if (!sdsAux2.IsEmpty()) {
        const bool producao = session().NfeAmbiente() == 1;
        // The correction-letter columns are chosen by whether the session has a correction-letter
        // service configured, not by the kind of event being sent. With that service set and
        // environment 1, every caller gets PRO_ORGAO_CCORRECAO.
        const bool cartaCorrecao = !session().WsNfeCartaCorrecao().isEmpty();
        const char* coluna = cartaCorrecao ? (producao ? "PRO_ORGAO_CCORRECAO" : "HOM_ORGAO_CCORRECAO")
                                           : (producao ? "PRO_ORGAO_EVENTO" : "HOM_ORGAO_EVENTO");
        tipoAutorizado = sdsAux2.FieldByName(QStringLiteral("TIPO_AUTORIZADO")).AsString().trimmed();
        orgao = sdsAux2.FieldByName(QString::fromLatin1(coluna)).AsString().trimmed();
    }
    sdsAux2.Close();
    // A configured body wins over everything else. For example, "0" with type "SV" gives "91", "0"
    // with another type gives the state table's code, and "35" is returned as it is.
    if (orgao.isEmpty() || orgao == u"0")
        orgao = tipoAutorizado == u"SV" ? kOrgaoNacional
                                        : conexao().ExecutaSQLString(QStringLiteral("select ORGAO_RECEPCAO_EVENTO_NFE from GER_ESTADO where UF = ") +
                                                                     QuotedStr(session().UFRevenda()));
    return orgao;
}

// ---- events -----------------------------------------------------------------------

bool TdmFuncoesGerais::EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                                 const QString& pWebService, const QByteArray& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                                 QString& pProtocoloEvento, int& pStatus, QByteArray& pXmlEvento, QByteArray& pXmlEnvioEvento,
                                 const QString& pCNPJ)
{
    // Offset and body are both resolved for the dealership passed in, before the call, because the
    // server receives them as plain arguments.
    const int fuso = fusoHorarioDe(pEmpresa, pRevenda);
    // The event type alone decides the column group: "210210" reads the manifestation columns,
    // while a type outside the four listed reads the ordinary event ones.
    const QString orgao = orgaoEventoRevenda(pEmpresa, pRevenda, ehManifestacaoDestinatario(pTipoEvento));
    // The two XML buffers go both ways: their current content is decoded and sent, and the proxy
    // may replace it. The locals are needed because the proxy works on QString while the caller
    // holds bytes.
    QString xmlEvento = FromWin1252(pXmlEvento), xmlEnvio = FromWin1252(pXmlEnvioEvento);
    const bool resultado = proxy().EventoNFe(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService,
                                             FromWin1252(MotivoEvento), PNrRequisicao, pDescrStatus, pProtocoloEvento, pStatus, xmlEvento,
                                             xmlEnvio, fuso, orgao, pCNPJ);
    // The texts are handed back whatever the result, so a refused event still returns what the
    // server produced. If the proxy throws, these lines are not reached and the caller's buffers
    // keep their input.
    pXmlEvento = ToWin1252(xmlEvento);
    pXmlEnvioEvento = ToWin1252(xmlEnvio);
    return resultado;
}

// Same path as EventoNFe, with the authorized party's CNPJ and the authorization type added. The
// reason is already a QString here, so it goes to the proxy without conversion.
bool TdmFuncoesGerais::EventoAtorInteressado(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                                             const QString& pChaveAcesso, const QString& pWebService, const QString& MotivoEvento,
                                             double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus,
                                             QByteArray& pXmlEvento, QByteArray& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao,
                                             const QString& pCNPJ, const QString& pCNPJAutorizado, const QString& pTpAutorizacao)
{
    // Like the other events, the offset sent is the dealership's (or the
    // machine's); the caller's body and offset are not used.
    Q_UNUSED(pFusoLocal);
    // The parameter remains in the signature, but the value sent is the one looked up below.
    Q_UNUSED(POrgao);
    const int fuso = fusoHorarioDe(pEmpresa, pRevenda);
    // The flag is fixed at true, so this event takes its body from the manifestation columns
    // without its type being tested.
    const QString orgao = orgaoEventoRevenda(pEmpresa, pRevenda, true);
    QString xmlEvento = FromWin1252(pXmlEvento), xmlEnvio = FromWin1252(pXmlEnvioEvento);
    const bool resultado = proxy().EventoAtorInteressado(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService,
                                                         MotivoEvento, PNrRequisicao, pDescrStatus, pProtocoloEvento, pStatus, xmlEvento,
                                                         xmlEnvio, fuso, orgao, pCNPJ, pCNPJAutorizado, pTpAutorizacao);
    pXmlEvento = ToWin1252(xmlEvento);
    pXmlEnvioEvento = ToWin1252(xmlEnvio);
    return resultado;
}

// Sends the payment details through to the server unchanged; this method adds the offset and the
// body and converts the two XML texts.
bool TdmFuncoesGerais::EventoECONF(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                                   const QString& pWebService, const QString& sPfMotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                                   QString& pProtocoloEvento, int& pStatus, QByteArray& pXmlEvento, QByteArray& pXmlEnvioEvento,
                                   const QString& pCNPJ, const QString& sPfTPAG, const QString& sPfIndPag, const QString& sPfCNPJPag,
                                   const QString& sPfUFPag, const QString& sPfCNPJIF, const QString& sPftBand, const QString& sPfcAut,
                                   const QString& sPfCNPJReceb, const QString& sPfUFReceb, double dPfValor, TDateTime dtPfDataRec)
{
    // The offset is that of the session's dealership, while the body on the next line is looked up
    // with the pEmpresa and pRevenda received.
    const int fuso = FusoHorarioRevenda();
    const QString orgao = RetornaOrgaoEvento(pEmpresa, pRevenda);
    QString xmlEvento = FromWin1252(pXmlEvento), xmlEnvio = FromWin1252(pXmlEnvioEvento);
    const bool resultado = proxy().EventoECONF(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService, sPfMotivoEvento,
                                               PNrRequisicao, pDescrStatus, pProtocoloEvento, pStatus, xmlEvento, xmlEnvio, fuso, orgao,
                                               pCNPJ, sPfTPAG, sPfIndPag, sPfCNPJPag, sPfUFPag, sPfCNPJIF, sPftBand, sPfcAut, sPfCNPJReceb,
                                               sPfUFReceb, dPfValor, dtPfDataRec);
    pXmlEvento = ToWin1252(xmlEvento);
    pXmlEnvioEvento = ToWin1252(xmlEnvio);
    return resultado;
}

// Follows the same steps as EventoECONF. What it adds is sPfProtAutNFe, forwarded untouched next
// to the reason.
bool TdmFuncoesGerais::EventoProrrogSuspICMS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                                             const QString& pChaveAcesso, const QString& pWebService, const QString& sPfMotivoEvento,
                                             const QString& sPfProtAutNFe, double PNrRequisicao, QString& pDescrStatus,
                                             QString& pProtEnvioEvento, int& pStatus, QByteArray& pXmlEvento, QByteArray& pXmlEnvioEvento,
                                             const QString& pCNPJ)
{
    const int fuso = FusoHorarioRevenda();
    const QString orgao = RetornaOrgaoEvento(pEmpresa, pRevenda);
    QString xmlEvento = FromWin1252(pXmlEvento), xmlEnvio = FromWin1252(pXmlEnvioEvento);
    const bool resultado = proxy().EventoProrrogSuspICMS(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService,
                                                         sPfMotivoEvento, sPfProtAutNFe, PNrRequisicao, pDescrStatus, pProtEnvioEvento,
                                                         pStatus, xmlEvento, xmlEnvio, fuso, orgao, pCNPJ);
    pXmlEvento = ToWin1252(xmlEvento);
    pXmlEnvioEvento = ToWin1252(xmlEnvio);
    return resultado;
}

// The one event here that looks up no body: it passes kOrgaoNacional for every dealership and
// environment, so changes to the web-service table do not affect it. The tax amounts and
// quantities are forwarded without calculation or rounding.
bool TdmFuncoesGerais::EventoCBSIBS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                                    const QString& pOrdem, const QString& pWebService, const QString& sPfMotivoEvento,
                                    const QString& sPfProtAutNFe, double PNrRequisicao, QString& pDescrStatus, QString& pProtEnvioEvento,
                                    int& pStatus, QByteArray& pXmlEvento, QByteArray& pXmlEnvioEvento, const QString& pCNPJ,
                                    const QString& pUNIDADE, double pIBS, double pCBS, double pQUANTIDADE, double pCRED_IBS,
                                    double pCRED_CBS, TDateTime dtPfData, double pBC, double pPCRED_IBS, double pPCRED_CBS, int pCCredPres)
{
    const int fuso = FusoHorarioRevenda();
    QString xmlEvento = FromWin1252(pXmlEvento), xmlEnvio = FromWin1252(pXmlEnvioEvento);
    const bool resultado = proxy().EventoCBSIBS(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pOrdem, pWebService,
                                                sPfMotivoEvento, sPfProtAutNFe, PNrRequisicao, pDescrStatus, pProtEnvioEvento, pStatus,
                                                xmlEvento, xmlEnvio, fuso, kOrgaoNacional, pCNPJ, pUNIDADE, pIBS, pCBS, pQUANTIDADE,
                                                pCRED_IBS, pCRED_CBS, dtPfData, pBC, pPCRED_IBS, pPCRED_CBS, pCCredPres);
    pXmlEvento = ToWin1252(xmlEvento);
    pXmlEnvioEvento = ToWin1252(xmlEnvio);
    return resultado;
}

// Takes no event type and no service address, unlike the other events. The correction text arrives
// as Windows-1252 bytes and is decoded in the call itself because it does not come back.
bool TdmFuncoesGerais::CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pChaveAcesso, const QByteArray& MotivoCC,
                                        double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus,
                                        QByteArray& pXmlEvento, QByteArray& pXmlEnvioEvento)
{
    const int fuso = FusoHorarioRevenda();
    // RetornaOrgaoEvento reads the correction-letter columns when the session has that service
    // configured, so the session settings should be loaded before this call.
    const QString orgao = RetornaOrgaoEvento(pEmpresa, pRevenda);
    QString xmlEvento = FromWin1252(pXmlEvento), xmlEnvio = FromWin1252(pXmlEnvioEvento);
    const bool resultado = proxy().CartaCorrecaoNFe(pEmpresa, pRevenda, pSequencia, pChaveAcesso, FromWin1252(MotivoCC), PNrRequisicao,
                                                    pDescrStatus, pProtocoloEvento, pStatus, xmlEvento, xmlEnvio, fuso, orgao);
    pXmlEvento = ToWin1252(xmlEvento);
    pXmlEnvioEvento = ToWin1252(xmlEnvio);
    return resultado;
}

// Sends the offset but no body. Besides the cancellation XML, pDanfe also goes both ways and is
// converted on the way in and out.
bool TdmFuncoesGerais::CancelaNFe(int pEmpresa, int pRevenda, const QString& pChaveAcesso, const QString& pProtocoloEmissao,
                                  const QString& pJustificativa, const QString& pWebService, const QString& pVersao, double PNrRequisicao,
                                  QString& pDescrStatusNFE, QString& pProtocoloCancel, int& pStatus, QByteArray& pXmlCancel,
                                  QByteArray& pDanfe, const QString& sPfTipoEvento, int iPfSequencia)
{
    const int fuso = FusoHorarioRevenda();
    QString xmlCancel = FromWin1252(pXmlCancel), danfe = FromWin1252(pDanfe);
    const bool resultado = proxy().CancelaNFe(pEmpresa, pRevenda, pChaveAcesso, pProtocoloEmissao, pJustificativa, pWebService, pVersao,
                                              PNrRequisicao, pDescrStatusNFE, pProtocoloCancel, pStatus, xmlCancel, fuso, danfe,
                                              sPfTipoEvento, iPfSequencia);
    pXmlCancel = ToWin1252(xmlCancel);
    pDanfe = ToWin1252(danfe);
    return resultado;
}

// Needs neither offset nor body. Environment, state code, service addresses and certificate data
// all come from the parameters, not from the session, so the caller must pass values that belong
// together.
bool TdmFuncoesGerais::InutilizaNFEServer(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial,
                                          double pNroFinal, int pNfeCodigoUf, int pNfeAmbiente, const QString& pWsNfeInutilizacao,
                                          const QString& pNfeTipoUtilizacao, const QString& pWsIntegracaoNfe, const QString& pCNPJ,
                                          const QString& pNfeCertificado, const QString& pPathCertificado,
                                          const QString& pPasswordCertificado, QString& pStatus, QString& pMotivo, QString& pProtocolo,
                                          QByteArray& pXmlInutilizacao)
{
    QString xml = FromWin1252(pXmlInutilizacao);
    const bool resultado = proxy().InutilizaNFEServer(pAno, pModelo, pSerie, pJustificativa, pNroInicial, pNroFinal, pNfeCodigoUf,
                                                      pNfeAmbiente, pWsNfeInutilizacao, pNfeTipoUtilizacao, pWsIntegracaoNfe, pCNPJ,
                                                      pNfeCertificado, pPathCertificado, pPasswordCertificado, pStatus, pMotivo,
                                                      pProtocolo, xml);
    pXmlInutilizacao = ToWin1252(xml);
    return resultado;
}

// ---- service check and access key ---------------------------------------------

bool TdmFuncoesGerais::VerificaServidoNFeVKR(int pEmpresa, int pRevenda, QString& PDescrStatusNFE, QString& PStatusNFE, bool pEmissaoNfe,
                                             const QString& pTipoNota)
{
    // Cleared first so that text from an earlier check is not shown as the answer to this one.
    PDescrStatusNFE.clear();
    PStatusNFE.clear();
    // The check has to come before the copy below, which reads the server session as it stands
    // after the call. The copy is made even when the result is false, so a failed check still
    // refreshes the settings.
    const bool resultado = proxy().VerificaServidoNFeVKR(pEmpresa, pRevenda, PDescrStatusNFE, PStatusNFE, pEmissaoNfe, pTipoNota);

    // The server session's NF-e settings, certificate password included: it
    // stays in the session's memory and is never written anywhere.
    TAplicacao& apl = session();
    // The proxy is dereferenced without a test, so the session's xPbAplicacaoSC must already be
    // set when this method is called.
    TAplicacaoServerClient& servidor = *apl.xPbAplicacaoSC;
    // This value picks between the PRO_ and HOM_ columns in both body lookups and in
    // ValidaChaveAcesso, so those depend on the last refresh.
    apl.SetNfeAmbiente(servidor.GetNfeAmbiente());
    apl.SetNfeTipoUtilizacao(servidor.GetNfeTipoUtilizacao());
    apl.SetWsIntegracaoNfe(servidor.GetWsIntegracaoNfe());
    apl.SetPathSchemaNfe(servidor.GetPathSchemaNfe());
    apl.SetNfeCodigoUf(servidor.GetNfeCodigoUf());
    apl.SetNfeCertificado(servidor.GetNfeCertificado());
    apl.SetPathNfeEmitida(servidor.GetPathNfeEmitida());
    apl.SetPathCertificado(servidor.GetPathCertificado());
    apl.SetPasswordCertificado(servidor.GetPasswordCertificado());
    apl.SetUsaNFCe(servidor.GetUsaNFCe());
    apl.SetUrlPlenkoClient(servidor.GetUrlPlenkoClient());
    apl.SetTipoContingenciaNFe(servidor.GetTipoContingenciaNFe());
    apl.SetVersaoNfeOrigem(servidor.GetVersaoNfeOrigem());
    apl.SetSincroniaNfeOrigem(servidor.GetSincroniaNfeOrigem());
    apl.SetWsRecepcaoDpec(servidor.GetWsRecepcaoDpec());
    apl.SetWsNfeRecepcao(servidor.GetWsNfeRecepcao());
    apl.SetWsNfeRetRecepcao(servidor.GetWsNfeRetRecepcao());
    apl.SetWsNfeCancelamento(servidor.GetWsNfeCancelamento());
    apl.SetWsNfeInutilizacao(servidor.GetWsNfeInutilizacao());
    // ValidaChaveAcesso replaces this address and the state code for a single query and puts back
    // the values copied here.
    apl.SetWsNfeConsultaProtocolo(servidor.GetWsNfeConsultaProtocolo());
    apl.SetWsNfeStatusServico(servidor.GetWsNfeStatusServico());
    apl.SetWsNfeEvento(servidor.GetWsNfeEvento());
    // Whether this is empty also matters: RetornaOrgaoEvento uses it to decide between the
    // correction-letter and the event columns.
    apl.SetWsNfeCartaCorrecao(servidor.GetWsNfeCartaCorrecao());
    apl.SetWsNfeManifestoDest(servidor.GetWsNfeManifestoDest());
    apl.SetWsNfeDistribuicaoDFe(servidor.GetWsNfeDistribuicaoDFe());
    apl.SetWsNfeDistribuicaoCTe(servidor.GetWsNfeDistribuicaoCTe());
    // The getter and the setter have different names: the server's txtContingenciaNFe value feeds
    // the client's DiretorioTxtContigencia.
    apl.SetDiretorioTxtContigencia(servidor.GettxtContingenciaNFe());
    return resultado;
}

// Checks run from cheap to costly: local tests on the key, then the service check, then a query of
// the key at its issuing state. True means the key was accepted or did not need checking; each
// false has already shown its warning.
bool TdmFuncoesGerais::ValidaChaveAcesso(int pEmpresa, int pRevenda, const QString& pChaveAcesso)
{
    if (pChaveAcesso.isEmpty())
        return true;
    // Index 20 is the start of the two-digit model. A key with "65" there is accepted without
    // further checks, and so is a text too short to have those characters, because mid() then
    // returns less than "55".
    if (pChaveAcesso.mid(20, 2) != kModeloNFe)
        return true;
    // The length is tested first so that the digit is computed on a full set of 43 characters. The
    // result is compared with the character at index 43, the last of a 44-digit key.
    if (pChaveAcesso.size() < kTamanhoChave ||
        CalculaDigitoModulo11(pChaveAcesso.left(kTamanhoChave - 1), 9, false) != pChaveAcesso.mid(kTamanhoChave - 1, 1)) {
        avisoChaveAcesso(QStringLiteral("99"), QStringLiteral("Chave de Acesso da Nota Fiscal Eletrônica inválida."));
        return false;
    }

    QString descricao, status;
    // Besides telling whether the service answers, this call refreshes the session, so the
    // environment read further down is the server's current one.
    if (!VerificaServidoNFeVKR(pEmpresa, pRevenda, descricao, status, false, QStringLiteral("NFe"))) {
        avisoChaveAcesso(status, descricao);
        return false;
    }

    QString motivo, protocolo;
    // Cleared so that the status left by the service check cannot be taken for the answer to the
    // key query.
    status.clear();
    {
        TAplicacao& apl = session();
        // Created after the service check on purpose: the guard then saves the refreshed values.
        // Created earlier, it would put back the old ones and undo part of the refresh.
        const RestauraConsultaProtocolo restaura(apl);
        // An access key begins with the code of the issuing state, so one starting with "35" is
        // queried at the service for COD_UF 35, whatever the dealership's own state.
        const int codigoUf = StrToInt(pChaveAcesso.left(2));
        const bool producao = apl.NfeAmbiente() == 1;
        TClientDataSet* servico = nullptr;
        const bool leu = conexao().RetornaDataset(
            servico, QStringLiteral("select WS.PRO_NFECONSULTAPROTOCOLO, WS.HOM_NFECONSULTAPROTOCOLO, ES.UF, ES.COD_UF"
                                    " from GER_NFE_WEBSERVICE WS inner join GER_ESTADO ES on WS.WS_UF = ES.WS_UF where ES.COD_UF = ") +
                         QString::number(codigoUf));
        // Takes ownership straight after the query, so the dataset is freed on every way out of
        // the block, including an exception.
        const std::unique_ptr<TClientDataSet> dono(servico);
        // Without a row for the state, the address already in the session stays in use, while the
        // state code is still changed below.
        if (leu && servico && !servico->IsEmpty())
            apl.SetWsNfeConsultaProtocolo(
                servico->FieldByName(producao ? QStringLiteral("PRO_NFECONSULTAPROTOCOLO") : QStringLiteral("HOM_NFECONSULTAPROTOCOLO")).AsString());
        apl.SetNfeCodigoUf(codigoUf);
        TDateTime processamento = 0;
        // Stays inside the block so that it runs while the issuing state's address and code are in
        // the session; the guard restores both at the closing brace.
        ConsultaNfe(pChaveAcesso, status, motivo, protocolo, processamento, 0);
    }
    // These three statuses accept the key. Any other one, an empty status included, leads to the
    // warning with the reason the query gave.
    if (status == u"100" || status == u"150" || status == u"124")
        return true;
    avisoChaveAcesso(status, motivo);
    return false;
}
