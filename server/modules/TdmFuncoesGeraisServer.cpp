/*
 * Answers a client session's general calls from the database: start-up and version checks, small
 * look-ups on users, clients and dealerships, tax codes worked out from flags, and a simulated
 * NF-e service. Database errors caught here as Exception are passed on as EServerError with the
 * same message text. The NF-e calls meet in atendeNFe, which records the arguments, then takes the
 * reply configured for the method's name or the defaults its caller supplies; the callers then
 * shape that reply into their own output parameters. VerificaServidoNFeVKR leaves the state code
 * and consultation address in the session values, and ConsultaNfe reads them, so the first has to
 * run before the second.
 */
#include "server/modules/TdmFuncoesGeraisServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"

#include "server/core/Session.h"

namespace server {

namespace {

// Wraps a value for a statement that marks its parameters with "?". The name stays empty because
// such parameters are matched by position, so the list at the call must follow the order of the
// marks in the text.
SqlParam valorLigado(const QVariant& v)
{
    return {QString(), v};
}

// The group answered for a user unknown or without a group (0 is the group
// that sees every dealership).
constexpr int kSemGrupo = -1;

// "1.10.2" against "1.9": part by part as numbers, a missing part counting 0.
int comparaVersoes(const QString& a, const QString& b)
{
    // Comparing numbers keeps 1.10.2 above 1.9: the first parts are equal, then 10 > 9 gives 1,
    // where a text comparison would put "10" before "9".
    const QStringList pa = a.trimmed().split(QLatin1Char('.')), pb = b.trimmed().split(QLatin1Char('.'));
    // Runs to the longer of the two lists. value(i) past the end gives an empty string, which
    // converts to 0, so "1.0" and "1.0.0" are equal. A part that is not a number also counts as 0.
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const qint64 x = pa.value(i).toLongLong(), y = pb.value(i).toLongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace

// Serves two purposes in CriadmServer: it is the version answered to the client and the highest
// database version this code accepts. Raising it changes both.
const QString TdmFuncoesGeraisServer::kVersaoDll = QStringLiteral("1.0");

TdmFuncoesGeraisServer::TdmFuncoesGeraisServer(Session& session) : WithProviders(session, StandardProviders(), {}) {}

// Builds the table of providers handed to the base class by the constructor. Entries with a SQL
// text give the table and key columns next to it; the first three leave these empty because the
// client sends the text.
ProviderRegistry TdmFuncoesGeraisServer::StandardProviders()
{
    ProviderRegistry r;
    // The client's text; changes go to the table the text read.
    for (const char* name : {"dspAux", "dspAux2", "dspRateio"})
        r.add({QString::fromLatin1(name), {}, {}, {}, true});
    // Key columns shared by the three providers on CAC_PROVIDENCIA. They match the four conditions
    // of the keyed query below, so one key picks the same record for reading and for writing.
    const QStringList chaveProvidencia = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("CONTATO"),
                                          QStringLiteral("PROVIDENCIA")};
    for (const char* name : {"dspFordFacil", "dspFordSEIS"})
        r.add({QString::fromLatin1(name),
               QStringLiteral("select * from CAC_PROVIDENCIA where EMPRESA = :Empresa and REVENDA = :Revenda "
                              "and CONTATO = :Contato and PROVIDENCIA = :Providencia"),
               QStringLiteral("CAC_PROVIDENCIA"), chaveProvidencia, true});
    // Reads the whole table in key order and takes no parameters, unlike the two providers above,
    // which open one record by its full key.
    r.add({QStringLiteral("dspFordAux"), QStringLiteral("select * from CAC_PROVIDENCIA order by EMPRESA, REVENDA, CONTATO, PROVIDENCIA"),
           QStringLiteral("CAC_PROVIDENCIA"), chaveProvidencia, false});
    // Shared by the two CAC_SMS providers, which differ in the SITUACAO they select: 'P' for
    // dspEnviaSMS and 'E' for dspEmailSMS. A record whose SITUACAO changes from one to the other
    // moves between the two datasets the next time they are opened.
    const QStringList chaveSms = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("SMS")};
    r.add({QStringLiteral("dspEnviaSMS"),
           QStringLiteral("select * from CAC_SMS where EMPRESA = :Empresa and REVENDA = :Revenda and SITUACAO = 'P' order by SMS"),
           QStringLiteral("CAC_SMS"), chaveSms, true});
    r.add({QStringLiteral("dspEmailSMS"),
           QStringLiteral("select * from CAC_SMS where EMPRESA = :Empresa and REVENDA = :Revenda and SITUACAO = 'E' order by SMS"),
           QStringLiteral("CAC_SMS"), chaveSms, true});
    // The condition 1 = 0 matches no row, so the client receives the columns of FAT_MOVIMENTO_ITEM
    // with an empty dataset. No key is given here.
    r.add({QStringLiteral("dspMovtoItemSubstituido"),
           QStringLiteral("select * from FAT_MOVIMENTO_ITEM where 1 = 0"),
           QStringLiteral("FAT_MOVIMENTO_ITEM"),
           {},
           false});
    return r;
}

SqlSession& TdmFuncoesGeraisServer::sql()
{
    return session().sql();
}

// ---- start-up and login ------------------------------------------------------------

bool TdmFuncoesGeraisServer::CriadmServer(QString& pVersaoDll)
{
    // Filled before the query, so the client also learns the server's version when the answer is
    // false.
    pVersaoDll = kVersaoDll;
    try {
        // One row newer than kVersaoDll is enough to answer false: "1.0.1" against "1.0" compares
        // 1 with a missing part, 0, and fails. An older or equal version passes, and so does an
        // empty table, because the loop then finds nothing to object to.
        const SqlRows rows = sql().query(QStringLiteral("select VERSAO from GER_DBVERSAO"));
        for (const QVariantList& r : rows.rows)
            if (comparaVersoes(r.value(0).toString(), kVersaoDll) > 0)
                return false;
        return true;
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

// Acceptance is a silent return and refusal is an EServerError whose text is meant for the user. A
// version counts as accepted unless GER_VERSAO_RECUSADA lists it.
void TdmFuncoesGeraisServer::VerificaVersao(const QString& pPrograma, const QString& pVersao)
{
    SqlRows rows;
    try {
        // The program name is matched without regard to case, and a row with '*' refuses the
        // version for whatever program asks. The version is compared as text, not part by part as
        // in comparaVersoes, so a row for "1.0" does not refuse "1.0.0".
        rows = sql().query(QStringLiteral("select MOTIVO from GER_VERSAO_RECUSADA where (upper(PROGRAMA) = upper(?) or PROGRAMA = '*') "
                                          "and VERSAO = ?"),
                           {valorLigado(pPrograma), valorLigado(pVersao.trimmed())});
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
    if (rows.rows.isEmpty())
        return;
    // Both values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a "%2" inside the client's version text would be taken for a marker.
    QString texto = QStringLiteral("A versão %1 do programa %2 não é mais aceita por este servidor. Atualize o programa.")
                        .arg(pVersao.trimmed(), pPrograma);
    // The reason is optional: a null or blank MOTIVO leaves the standard sentence alone. When
    // several rows match, the reason comes from the first one returned.
    const QString motivo = rows.rows.first().value(0).toString().trimmed();
    if (!motivo.isEmpty())
        texto += QLatin1Char(' ') + motivo;
    throw EServerError(texto);
}

// Loads the four-decimals setting of the dealerships in PEC_PARAMETRO into usa4Casas_, keyed by
// company and dealership. Calling it again replaces the whole map, so dealerships removed from the
// table disappear from it too.
void TdmFuncoesGeraisServer::PovoaUsa4CasasDecimais()
{
    try {
        const SqlRows rows = sql().query(QStringLiteral("select EMPRESA, REVENDA, UTILIZA_4_CASAS_DECIMAIS from PEC_PARAMETRO"));
        // Cleared after the query has succeeded: if the query throws, the settings loaded earlier
        // stay in place.
        usa4Casas_.clear();
        // A value other than "S", null included, is stored as false. A dealership without a row
        // gets no entry at all.
        for (const QVariantList& r : rows.rows)
            usa4Casas_.insert({r.value(0).toInt(), r.value(1).toInt()}, r.value(2).toString().trimmed() == u"S");
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

// ---- look-ups -------------------------------------------------------------------------

int TdmFuncoesGeraisServer::BuscaGrupo(int PUsuario)
{
    try {
        const SqlRows rows = sql().query(QStringLiteral("select GRUPO from GER_USUARIO where USUARIO = ?"), {valorLigado(PUsuario)});
        // Group 0 opens every dealership: a user unknown or without a group
        // is no member of it.
        if (rows.rows.isEmpty() || rows.rows.first().value(0).isNull())
            return kSemGrupo;
        // toInt() turns a null into 0, which is a real group with full access, so the null test
        // above has to stay ahead of this conversion.
        return rows.rows.first().value(0).toInt();
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

// Gives the rate stored for the client and type, with the type trimmed before the search. No row
// and a null rate both give 0.0, so the caller cannot tell a missing rate from a rate of zero.
double TdmFuncoesGeraisServer::BuscaAliquotaIR(int PCliente, const QString& PTipo)
{
    try {
        const SqlRows rows = sql().query(QStringLiteral("select ALIQUOTA_IR from FAT_CLIENTE_ALIQUOTA_IR where CLIENTE = ? and TIPO = ?"),
                                         {valorLigado(PCliente), valorLigado(PTipo.trimmed())});
        return rows.rows.isEmpty() ? 0.0 : rows.rows.first().value(0).toDouble();
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

// Reads one S/N column of the dealership's GER_REVENDA row for the three Utiliza... methods. An
// unknown dealership, a null and a value other than "S" all give false.
bool TdmFuncoesGeraisServer::chaveRevenda(int empresa, int revenda, const char* coluna)
{
    // The column names are this file's own constants, never the client's.
    try {
        // A column name cannot be bound as a parameter, so it is put into the text with arg(),
        // while the two key values are bound. A new caller must likewise pass a constant name.
        const SqlRows rows =
            sql().query(QStringLiteral("select %1 from GER_REVENDA where EMPRESA = ? and REVENDA = ?").arg(QLatin1String(coluna)),
                        {valorLigado(empresa), valorLigado(revenda)});
        return !rows.rows.isEmpty() && rows.rows.first().value(0).toString().trimmed() == u"S";
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

bool TdmFuncoesGeraisServer::UtilizaWebVeiculos(int pEmpresa, int pRevenda)
{
    return chaveRevenda(pEmpresa, pRevenda, "UTILIZA_WEB_VEICULOS");
}

bool TdmFuncoesGeraisServer::UtilizaDrovix(int pEmpresa, int pRevenda)
{
    return chaveRevenda(pEmpresa, pRevenda, "UTILIZA_DROVIX");
}

bool TdmFuncoesGeraisServer::UtilizaLutova(int pEmpresa, int pRevenda)
{
    return chaveRevenda(pEmpresa, pRevenda, "UTILIZA_LUTOVA");
}

// ---- CST rules ----------------------------------------------------------------------

namespace {

// Tells an entry from an exit by the first digit of the CFOP: "1102" is an entry, "5102" is not.
// An empty or blank code gives a null QChar, which equals none of the three digits, so it is
// treated as an exit.
bool ehEntrada(const QString& cfop)
{
    const QChar primeiro = cfop.trimmed().isEmpty() ? QChar() : cfop.trimmed().at(0);
    return primeiro == u'1' || primeiro == u'2' || primeiro == u'3';
}

// What the stand-in keeps of a call: passwords never.
QString argumentosGravados(QVariantMap argumentos)
{
    for (auto it = argumentos.begin(); it != argumentos.end(); ++it)
        if (it.key().contains(QLatin1String("Password"), Qt::CaseInsensitive) ||
            it.key().contains(QLatin1String("Senha"), Qt::CaseInsensitive))
            it.value() = QStringLiteral("***");
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(argumentos)).toJson(QJsonDocument::Compact));
}

// A one-page PDF naming the key: the stand-in's printed form.
QString pdfDanfe(const QString& chave)
{
    return QStringLiteral("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                          "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                          "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\n"
                          "% DANFE ") + chave + QStringLiteral("\ntrailer<</Root 1 0 R>>\n%%EOF\n");
}

// The arguments every event carries, by name.
QVariantMap argumentosEvento(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                             const QString& pWebService, const QString& MotivoEvento, double PNrRequisicao, int pFusoLocal,
                             const QString& POrgao)
{
    return {{QStringLiteral("pEmpresa"), pEmpresa},          {QStringLiteral("pRevenda"), pRevenda},
            {QStringLiteral("pSequencia"), pSequencia},      {QStringLiteral("pTipoEvento"), pTipoEvento},
            {QStringLiteral("pChaveAcesso"), pChaveAcesso},  {QStringLiteral("pWebService"), pWebService},
            {QStringLiteral("MotivoEvento"), MotivoEvento},  {QStringLiteral("PNrRequisicao"), PNrRequisicao},
            {QStringLiteral("pFusoLocal"), pFusoLocal},      {QStringLiteral("POrgao"), POrgao}};
}

// HTML escaping replaces <, >, & and the double quote, which covers text placed between tags, as
// the callers here do.
QString escapaXml(const QString& texto)
{
    return texto.toHtmlEscaped();
}

}  // namespace

// The rules look at the CFOP and the with/without flags only.
QString TdmFuncoesGeraisServer::RetornaCSTPisCofins(const QString&, const QString&, const QString&, const QString& PCFOP, const QString&,
                                                    const QString& PComSemValorPisCofins, const QString&, QString& sPfNatOperacaoCred,
                                                    const QString& PComSemBasePisCofins, QString& sPfNAT_REC)
{
    const bool entrada = ehEntrada(PCFOP);
    // Both outputs are emptied first because no path fills both. Without this, a value left in the
    // caller's variables by an earlier call would pass for a result.
    sPfNatOperacaoCred.clear();
    sPfNAT_REC.clear();
    // Just "N" means without; an empty flag or another letter counts as with. Because this test
    // comes first, an item with neither base nor value gets 73 or 06, not 71 or 07.
    if (PComSemBasePisCofins.trimmed() == u"N") {
        if (!entrada)
            sPfNAT_REC = QStringLiteral("999");
        return entrada ? QStringLiteral("73") : QStringLiteral("06");
    }
    // Reached when there is a base but no value. Neither extra output applies here, so both stay
    // empty.
    if (PComSemValorPisCofins.trimmed() == u"N")
        return entrada ? QStringLiteral("71") : QStringLiteral("07");
    if (entrada)
        sPfNatOperacaoCred = QStringLiteral("01");
    return entrada ? QStringLiteral("50") : QStringLiteral("01");
}

// Uses the same entry test and flag reading as RetornaCSTPisCofins, but looks at the value flag
// before the base flag. With both flags "N", CFOP "1102" gives "02" and "5102" gives "52". An exit
// code is the entry code plus 50: 00/50, 02/52, 03/53.
QString TdmFuncoesGeraisServer::RetornaCSTIPI(const QString&, const QString&, const QString&, const QString& PCFOP, const QString&,
                                              const QString& PComSemValorIPI, const QString&, const QString& PComSemBaseIPI)
{
    const bool entrada = ehEntrada(PCFOP);
    if (PComSemValorIPI.trimmed() == u"N")
        return entrada ? QStringLiteral("02") : QStringLiteral("52");
    if (PComSemBaseIPI.trimmed() == u"N")
        return entrada ? QStringLiteral("03") : QStringLiteral("53");
    return entrada ? QStringLiteral("00") : QStringLiteral("50");
}

// ---- the stand-in NF-e service ------------------------------------------------------

TdmFuncoesGeraisServer::RespostaNFe TdmFuncoesGeraisServer::atendeNFe(const QString& metodo, const QVariantMap& argumentos,
                                                                      const QString& statusPadrao, const QString& motivoPadrao)
{
    RespostaNFe r;
    try {
        // Recorded before the reply is looked up, so calls answered with defaults are in the table
        // too. If the insert fails, the caller gets an EServerError and no reply.
        sql().execute(QStringLiteral("insert into ZELT_NFE_CHAMADA (METODO, ARGUMENTOS) values (?, ?)"),
                      {valorLigado(metodo), valorLigado(argumentosGravados(argumentos))});
        const SqlRows rows = sql().query(
            QStringLiteral("select RESULTADO, STATUS, MOTIVO, PROTOCOLO, XML from ZELT_NFE_RESPOSTA where METODO = ?"), {valorLigado(metodo)});
        // Without a configured reply, resultado keeps the value RespostaNFe starts with and xml is
        // not filled, which makes the callers build their own XML.
        if (rows.rows.isEmpty()) {
            r.status = statusPadrao;
            r.motivo = motivoPadrao;
            // Makes a 15-digit protocol: "135" and the hash of the access key cut to at most nine
            // digits and padded to twelve. A hash of 1234567890123 leaves 567890123 and gives
            // "135000567890123". Deriving it from the key lets a repeated call for the same
            // invoice get the same number. The key must be in the map under pChaveAcesso.
            r.protocolo = QStringLiteral("135%1").arg(qAbs(qHash(argumentos.value(QStringLiteral("pChaveAcesso")).toString())) % 1000000000,
                                                       12, 10, QLatin1Char('0'));
            return r;
        }
        const QVariantList& linha = rows.rows.first();
        // Refusal takes an explicit "N"; a null or blank RESULTADO counts as success. The other
        // columns are copied as they are, so a null STATUS becomes an empty text even though the
        // caller supplied a default.
        r.resultado = linha.value(0).toString().trimmed() != u"N";
        r.status = linha.value(1).toString();
        r.motivo = linha.value(2).toString();
        r.protocolo = linha.value(3).toString();
        r.xml = linha.value(4).toString();
        return r;
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

// Second half of the event methods: sends the collected arguments through atendeNFe with default
// status 135, then fills the five outputs from the reply. The outputs are filled on refusal as
// well, so the caller can show the reason when the result is false.
bool TdmFuncoesGeraisServer::respondeEvento(const QString& metodo, const QVariantMap& argumentos, QString& pDescrStatus,
                                            QString& pProtocolo, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento)
{
    const RespostaNFe r = atendeNFe(metodo, argumentos, QStringLiteral("135"), QStringLiteral("Evento registrado e vinculado a NF-e"));
    pDescrStatus = r.motivo;
    pProtocolo = r.protocolo;
    // The status travels as text and becomes a number here; a configured status that is not a
    // number turns into 0.
    pStatus = r.status.toInt();
    // The request XML is rebuilt from the argument map, so it shows the common event fields and
    // none of the extras an event method adds. Free text is escaped, and the single arg() call
    // keeps a "%1" typed in the reason from being taken for a marker.
    pXmlEnvioEvento = QStringLiteral("<envEvento><cOrgao>%1</cOrgao><tpEvento>%2</tpEvento><chNFe>%3</chNFe><fuso>%4</fuso>"
                                     "<xJust>%5</xJust></envEvento>")
                          .arg(escapaXml(argumentos.value(QStringLiteral("POrgao")).toString()),
                               escapaXml(argumentos.value(QStringLiteral("pTipoEvento")).toString()),
                               escapaXml(argumentos.value(QStringLiteral("pChaveAcesso")).toString()),
                               argumentos.value(QStringLiteral("pFusoLocal")).toString(),
                               escapaXml(argumentos.value(QStringLiteral("MotivoEvento")).toString()));
    // A configured XML is passed on unchanged. Otherwise a minimal return is built from the same
    // status, reason and protocol as the other outputs, so the two agree.
    pXmlEvento = !r.xml.isEmpty() ? r.xml
                                  : QStringLiteral("<retEvento><cStat>%1</cStat><xMotivo>%2</xMotivo><nProt>%3</nProt></retEvento>")
                                        .arg(escapaXml(r.status), escapaXml(r.motivo), escapaXml(r.protocolo));
    return r.resultado;
}

bool TdmFuncoesGeraisServer::EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                                       const QString& pWebService, const QString& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                                       QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                                       int pFusoLocal, const QString& POrgao, const QString& pCNPJ)
{
    // The pattern of the event methods: collect the common arguments, add the method's own, and
    // let respondeEvento fill the outputs. The additions reach the recorded call, not the XML.
    QVariantMap a = argumentosEvento(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService, MotivoEvento, PNrRequisicao, pFusoLocal, POrgao);
    a.insert(QStringLiteral("pCNPJ"), pCNPJ);
    return respondeEvento(QStringLiteral("EventoNFe"), a, pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento);
}

bool TdmFuncoesGeraisServer::EventoAtorInteressado(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                                                   const QString& pChaveAcesso, const QString& pWebService, const QString& MotivoEvento,
                                                   double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus,
                                                   QString& pXmlEvento, QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao,
                                                   const QString& pCNPJ, const QString& pCNPJAutorizado, const QString& pTpAutorizacao)
{
    // Adds the authorised party and the kind of authorisation to the record. The reply is looked
    // up under this method's own name, so it can be configured apart from that of EventoNFe.
    QVariantMap a = argumentosEvento(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService, MotivoEvento, PNrRequisicao, pFusoLocal, POrgao);
    a.insert(QStringLiteral("pCNPJ"), pCNPJ);
    a.insert(QStringLiteral("pCNPJAutorizado"), pCNPJAutorizado);
    a.insert(QStringLiteral("pTpAutorizacao"), pTpAutorizacao);
    return respondeEvento(QStringLiteral("EventoAtorInteressado"), a, pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento);
}

bool TdmFuncoesGeraisServer::EventoECONF(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                                         const QString& pWebService, const QString& MotivoEvento, double PNrRequisicao,
                                         QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento,
                                         QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao, const QString& pCNPJ,
                                         const QString& sPfTPAG, const QString& sPfIndPag, const QString& sPfCNPJPag,
                                         const QString& sPfUFPag, const QString& sPfCNPJIF, const QString& sPftBand, const QString& sPfcAut,
                                         const QString& sPfCNPJReceb, const QString& sPfUFReceb, double dPfValor, TDateTime dtPfDataRec)
{
    // The payment details are recorded under their parameter names and do not influence the reply;
    // nothing here checks them.
    QVariantMap a = argumentosEvento(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService, MotivoEvento, PNrRequisicao, pFusoLocal, POrgao);
    a.insert(QStringLiteral("pCNPJ"), pCNPJ);
    a.insert(QStringLiteral("sPfTPAG"), sPfTPAG);
    a.insert(QStringLiteral("sPfIndPag"), sPfIndPag);
    a.insert(QStringLiteral("sPfCNPJPag"), sPfCNPJPag);
    a.insert(QStringLiteral("sPfUFPag"), sPfUFPag);
    a.insert(QStringLiteral("sPfCNPJIF"), sPfCNPJIF);
    a.insert(QStringLiteral("sPftBand"), sPftBand);
    a.insert(QStringLiteral("sPfcAut"), sPfcAut);
    a.insert(QStringLiteral("sPfCNPJReceb"), sPfCNPJReceb);
    a.insert(QStringLiteral("sPfUFReceb"), sPfUFReceb);
    a.insert(QStringLiteral("dPfValor"), dPfValor);
    // Converted to double so that the date is stored as a plain JSON number, like the amount
    // beside it.
    a.insert(QStringLiteral("dtPfDataRec"), double(dtPfDataRec));
    return respondeEvento(QStringLiteral("EventoECONF"), a, pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento);
}

bool TdmFuncoesGeraisServer::EventoProrrogSuspICMS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                                                   const QString& pChaveAcesso, const QString& pWebService, const QString& MotivoEvento,
                                                   const QString& sPfProtAutNFe, double PNrRequisicao, QString& pDescrStatus,
                                                   QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                                                   int pFusoLocal, const QString& POrgao, const QString& pCNPJ)
{
    // Differs from EventoNFe by the authorisation protocol, which is recorded with the call. It is
    // an input and has no bearing on the protocol returned in pProtocoloEvento.
    QVariantMap a = argumentosEvento(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService, MotivoEvento, PNrRequisicao, pFusoLocal, POrgao);
    a.insert(QStringLiteral("sPfProtAutNFe"), sPfProtAutNFe);
    a.insert(QStringLiteral("pCNPJ"), pCNPJ);
    return respondeEvento(QStringLiteral("EventoProrrogSuspICMS"), a, pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento);
}

bool TdmFuncoesGeraisServer::EventoCBSIBS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                                          const QString& pOrdem, const QString& pWebService, const QString& MotivoEvento,
                                          const QString& sPfProtAutNFe, double PNrRequisicao, QString& pDescrStatus,
                                          QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                                          int pFusoLocal, const QString& POrgao, const QString& pCNPJ, const QString& pUNIDADE, double pIBS,
                                          double pCBS, double pQUANTIDADE, double pCRED_IBS, double pCRED_CBS, TDateTime dtPfData,
                                          double pBC, double pPCRED_IBS, double pPCRED_CBS, int pCCredPres)
{
    // The tax amounts, quantity and credit figures go into the record exactly as received, with no
    // rounding or cross-check, so a stored call shows what the client sent.
    QVariantMap a = argumentosEvento(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService, MotivoEvento, PNrRequisicao, pFusoLocal, POrgao);
    a.insert(QStringLiteral("pOrdem"), pOrdem);
    a.insert(QStringLiteral("sPfProtAutNFe"), sPfProtAutNFe);
    a.insert(QStringLiteral("pCNPJ"), pCNPJ);
    a.insert(QStringLiteral("pUNIDADE"), pUNIDADE);
    a.insert(QStringLiteral("pIBS"), pIBS);
    a.insert(QStringLiteral("pCBS"), pCBS);
    a.insert(QStringLiteral("pQUANTIDADE"), pQUANTIDADE);
    a.insert(QStringLiteral("pCRED_IBS"), pCRED_IBS);
    a.insert(QStringLiteral("pCRED_CBS"), pCRED_CBS);
    a.insert(QStringLiteral("dtPfData"), double(dtPfData));
    a.insert(QStringLiteral("pBC"), pBC);
    a.insert(QStringLiteral("pPCRED_IBS"), pPCRED_IBS);
    a.insert(QStringLiteral("pPCRED_CBS"), pPCRED_CBS);
    a.insert(QStringLiteral("pCCredPres"), pCCredPres);
    return respondeEvento(QStringLiteral("EventoCBSIBS"), a, pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento);
}

bool TdmFuncoesGeraisServer::CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pChaveAcesso, const QString& MotivoCC,
                                              double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus,
                                              QString& pXmlEvento, QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao)
{
    // The signature has no event type and no web service, so the type is fixed at 110110 and the
    // service left empty. The correction text takes the place of the event's reason and therefore
    // appears in xJust of the request XML.
    QVariantMap a = argumentosEvento(pEmpresa, pRevenda, pSequencia, QStringLiteral("110110"), pChaveAcesso, QString(), MotivoCC, PNrRequisicao, pFusoLocal, POrgao);
    return respondeEvento(QStringLiteral("CartaCorrecaoNFe"), a, pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento);
}

bool TdmFuncoesGeraisServer::CancelaNFe(int pEmpresa, int pRevenda, const QString& pChaveAcesso, const QString& pProtocoloEmissao,
                                        const QString& pJustificativa, const QString& pWebService, const QString& pVersao,
                                        double PNrRequisicao, QString& pDescrStatusNFE, QString& pProtocoloCancel, int& pStatus,
                                        QString& pXmlCancel, int pFusoLocal, QString& pDanfe, const QString& sPfTipoEvento, int iPfSequencia)
{
    // Calls atendeNFe directly because a cancellation has its own defaults, status 101, and its
    // own XML, and returns no request XML. The invoice key is recorded as pChaveAcesso, the name
    // the default protocol is derived from.
    const RespostaNFe r = atendeNFe(QStringLiteral("CancelaNFe"),
                                    {{QStringLiteral("pEmpresa"), pEmpresa}, {QStringLiteral("pRevenda"), pRevenda},
                                     {QStringLiteral("pChaveAcesso"), pChaveAcesso}, {QStringLiteral("pProtocoloEmissao"), pProtocoloEmissao},
                                     {QStringLiteral("pJustificativa"), pJustificativa}, {QStringLiteral("pWebService"), pWebService},
                                     {QStringLiteral("pVersao"), pVersao}, {QStringLiteral("PNrRequisicao"), PNrRequisicao},
                                     {QStringLiteral("pFusoLocal"), pFusoLocal}, {QStringLiteral("sPfTipoEvento"), sPfTipoEvento},
                                     {QStringLiteral("iPfSequencia"), iPfSequencia}},
                                    QStringLiteral("101"), QStringLiteral("Cancelamento de NF-e homologado"));
    pDescrStatusNFE = r.motivo;
    pProtocoloCancel = r.protocolo;
    pStatus = r.status.toInt();
    // The built XML repeats the key and the justification from the call, both escaped; a
    // configured XML replaces it whole.
    pXmlCancel = !r.xml.isEmpty() ? r.xml
                                  : QStringLiteral("<retCancNFe><cStat>%1</cStat><xMotivo>%2</xMotivo><chNFe>%3</chNFe><xJust>%4</xJust>"
                                                   "</retCancNFe>")
                                        .arg(escapaXml(r.status), escapaXml(r.motivo), escapaXml(pChaveAcesso), escapaXml(pJustificativa));
    // Made from the key alone, so the printed form is returned even when the configured reply
    // refuses the cancellation.
    pDanfe = pdfDanfe(pChaveAcesso);
    return r.resultado;
}

bool TdmFuncoesGeraisServer::InutilizaNFEServer(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial,
                                                double pNroFinal, int pNfeCodigoUf, int pNfeAmbiente, const QString& pWsNfeInutilizacao,
                                                const QString& pNfeTipoUtilizacao, const QString& pWsIntegracaoNfe, const QString& pCNPJ,
                                                const QString& pNfeCertificado, const QString& pPathCertificado,
                                                const QString& pPasswordCertificado, QString& pStatus, QString& pMotivo,
                                                QString& pProtocolo, QString& pXmlInutilizacao)
{
    // Voids a range of numbers, so there is no access key among the arguments. The certificate's
    // password is passed under a name containing "Password", which is what makes
    // argumentosGravados mask it before the call is stored.
    const RespostaNFe r = atendeNFe(
        QStringLiteral("InutilizaNFEServer"),
        {{QStringLiteral("pAno"), pAno}, {QStringLiteral("pModelo"), pModelo}, {QStringLiteral("pSerie"), pSerie},
         {QStringLiteral("pJustificativa"), pJustificativa}, {QStringLiteral("pNroInicial"), pNroInicial},
         {QStringLiteral("pNroFinal"), pNroFinal}, {QStringLiteral("pNfeCodigoUf"), pNfeCodigoUf},
         {QStringLiteral("pNfeAmbiente"), pNfeAmbiente}, {QStringLiteral("pWsNfeInutilizacao"), pWsNfeInutilizacao},
         {QStringLiteral("pNfeTipoUtilizacao"), pNfeTipoUtilizacao}, {QStringLiteral("pWsIntegracaoNfe"), pWsIntegracaoNfe},
         {QStringLiteral("pCNPJ"), pCNPJ}, {QStringLiteral("pNfeCertificado"), pNfeCertificado},
         {QStringLiteral("pPathCertificado"), pPathCertificado}, {QStringLiteral("pPasswordCertificado"), pPasswordCertificado}},
        QStringLiteral("102"), QStringLiteral("Inutilização de número homologado"));
    // The status stays text in this method, unlike the event and cancellation methods, which
    // convert it to a number.
    pStatus = r.status;
    pMotivo = r.motivo;
    pProtocolo = r.protocolo;
    pXmlInutilizacao = !r.xml.isEmpty() ? r.xml
                                        : QStringLiteral("<retInutNFe><cStat>%1</cStat><xMotivo>%2</xMotivo><nNFIni>%3</nNFIni>"
                                                         "<nNFFin>%4</nNFFin></retInutNFe>")
                                              .arg(escapaXml(r.status), escapaXml(r.motivo), FloatToStr(pNroInicial), FloatToStr(pNroFinal));
    return r.resultado;
}

bool TdmFuncoesGeraisServer::VerificaServidoNFeVKR(int pEmpresa, int pRevenda, QString& PDescrStatusNFE, QString& PStatusNFE,
                                                   bool pEmissaoNfe, const QString& pTipoNota)
{
    // Does two jobs: answers whether the NF-e service is up, and prepares the session for
    // ConsultaNfe. The second part runs whatever the first one answered, even a configured
    // refusal.
    const RespostaNFe r = atendeNFe(QStringLiteral("VerificaServidoNFeVKR"),
                                    {{QStringLiteral("pEmpresa"), pEmpresa}, {QStringLiteral("pRevenda"), pRevenda},
                                     {QStringLiteral("pEmissaoNfe"), pEmissaoNfe}, {QStringLiteral("pTipoNota"), pTipoNota}},
                                    QStringLiteral("107"), QStringLiteral("Serviço em Operação"));
    PDescrStatusNFE = r.motivo;
    PStatusNFE = r.status;
    try {
        // The inner join needs the dealership's NFE_UF_NORMAL to exist in GER_ESTADO; otherwise no
        // row comes back and the session values stay as they were. The web service is an outer
        // join, so a state without one still yields its code, with an empty address.
        const SqlRows rows = sql().query(QStringLiteral("select ES.COD_UF, WS.PRO_NFECONSULTAPROTOCOLO, WS.HOM_NFECONSULTAPROTOCOLO"
                                                        " from GER_REVENDA REV inner join GER_ESTADO ES on ES.UF = REV.NFE_UF_NORMAL"
                                                        " left outer join GER_NFE_WEBSERVICE WS on WS.WS_UF = ES.WS_UF"
                                                        " where REV.EMPRESA = ? and REV.REVENDA = ?"),
                                         {valorLigado(pEmpresa), valorLigado(pRevenda)});
        if (!rows.rows.isEmpty()) {
            const QVariantList& linha = rows.rows.first();
            // NfeAmbiente is read from the session, not set here. The value 1 takes the PRO_
            // column; another value takes the HOM_ column, and so does a missing one, which reads
            // as 0.
            const bool producao = session().values.value(QStringLiteral("NfeAmbiente")).toInt() == 1;
            session().values.insert(QStringLiteral("NfeCodigoUf"), linha.value(0).toInt());
            session().values.insert(QStringLiteral("WsNfeConsultaProtocolo"), linha.value(producao ? 1 : 2).toString());
        }
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
    return r.resultado;
}

void TdmFuncoesGeraisServer::ConsultaNfe(const QString& pChaveNFe, QString& pStatus, QString& pMotivo, QString& pProtoco,
                                         QString& pDtHrProcessamento, const CallbackRef& cbPfMensagem, int pRequisicao)
{
    Q_UNUSED(cbPfMensagem);
    // The two session values come from VerificaServidoNFeVKR and are recorded to show what the
    // consultation would have used; they do not change the reply. The invoice key is stored as
    // pChaveAcesso, not under its parameter name, so that atendeNFe can derive the protocol from
    // it.
    const RespostaNFe r = atendeNFe(QStringLiteral("ConsultaNfe"),
                                    {{QStringLiteral("pChaveAcesso"), pChaveNFe}, {QStringLiteral("pRequisicao"), pRequisicao},
                                     {QStringLiteral("WsNfeConsultaProtocolo"), session().values.value(QStringLiteral("WsNfeConsultaProtocolo"))},
                                     {QStringLiteral("NfeCodigoUf"), session().values.value(QStringLiteral("NfeCodigoUf"))}},
                                    QStringLiteral("100"), QStringLiteral("Autorizado o uso da NF-e"));
    pStatus = r.status;
    pMotivo = r.motivo;
    pProtoco = r.protocolo;
    // The processing time is the server's clock at the moment of this call, as text, so asking
    // twice about one invoice can give two different times.
    pDtHrProcessamento = DateTimeToStr(Now());
}

void TdmFuncoesGeraisServer::CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString& pChaveNFe, int& pTipoIntegracaoNFe,
                                              QString& pLogotipo, QString& pMarcaDagua, bool PUtiliza4DecimaisPecas)
{
    // Reuses the general reply for other purposes: the status carries the integration type, the
    // reason the watermark and the XML the logo's name. With the defaults, the type is 0 and the
    // watermark is empty. RESULTADO has no effect here because the method returns nothing.
    const RespostaNFe r = atendeNFe(QStringLiteral("CriaImprimeDanfe"),
                                    {{QStringLiteral("pEmpresa"), pEmpresa}, {QStringLiteral("pRevenda"), pRevenda},
                                     {QStringLiteral("pChaveAcesso"), pChaveNFe}, {QStringLiteral("PUtiliza4DecimaisPecas"), PUtiliza4DecimaisPecas}},
                                    QStringLiteral("0"), QString());
    pTipoIntegracaoNFe = r.status.toInt();
    // Without a configured name, the logo is named after the dealership: company 1, dealership 2
    // gives "logotipo_1_2.bmp". Only the name is made here; the file is not looked for.
    pLogotipo = r.xml.isEmpty() ? QStringLiteral("logotipo_%1_%2.bmp").arg(pEmpresa).arg(pRevenda) : r.xml;
    pMarcaDagua = r.motivo;
}

// Offers two classes, this one and TdmPecaServer, so a server that calls this function needs no
// separate registration for the second.
void registerTdmFuncoesGeraisServer(ServerClassRegistry& registry)
{
    // The registry keeps a function, not an object: an instance is created when the function is
    // called with a session, and the returned unique_ptr makes the caller its owner.
    registry.add(TdmFuncoesGeraisServerStub::className(),
                 [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmFuncoesGeraisServer>(s)); });
    registry.add(TdmPecaServerStub::className(),
                 [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmPecaServer>(s)); });
}

}  // namespace server
