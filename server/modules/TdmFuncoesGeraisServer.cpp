#include "server/modules/TdmFuncoesGeraisServer.h"

#include <QStringList>

#include "server/core/Session.h"

namespace server {

namespace {

SqlParam valorLigado(const QVariant& v)
{
    return {QString(), v};
}

// "1.10.2" against "1.9": part by part as numbers, a missing part counting 0.
int comparaVersoes(const QString& a, const QString& b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.')), pb = b.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const qint64 x = pa.value(i).toLongLong(), y = pb.value(i).toLongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace

const QString TdmFuncoesGeraisServer::kVersaoDll = QStringLiteral("1.0");

TdmFuncoesGeraisServer::TdmFuncoesGeraisServer(Session& session) : WithProviders(session, StandardProviders(), {}) {}

ProviderRegistry TdmFuncoesGeraisServer::StandardProviders()
{
    ProviderRegistry r;
    // The client's text; changes go to the table the text read.
    for (const char* name : {"dspAux", "dspAux2", "dspRateio"})
        r.add({QString::fromLatin1(name), {}, {}, {}, true});
    const QStringList chaveProvidencia = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("CONTATO"),
                                          QStringLiteral("PROVIDENCIA")};
    for (const char* name : {"dspFordFacil", "dspFordSEIS"})
        r.add({QString::fromLatin1(name),
               QStringLiteral("select * from CAC_PROVIDENCIA where EMPRESA = :Empresa and REVENDA = :Revenda "
                              "and CONTATO = :Contato and PROVIDENCIA = :Providencia"),
               QStringLiteral("CAC_PROVIDENCIA"), chaveProvidencia, true});
    r.add({QStringLiteral("dspFordAux"), QStringLiteral("select * from CAC_PROVIDENCIA order by EMPRESA, REVENDA, CONTATO, PROVIDENCIA"),
           QStringLiteral("CAC_PROVIDENCIA"), chaveProvidencia, false});
    const QStringList chaveSms = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("SMS")};
    r.add({QStringLiteral("dspEnviaSMS"),
           QStringLiteral("select * from CAC_SMS where EMPRESA = :Empresa and REVENDA = :Revenda and SITUACAO = 'P' order by SMS"),
           QStringLiteral("CAC_SMS"), chaveSms, true});
    r.add({QStringLiteral("dspEmailSMS"),
           QStringLiteral("select * from CAC_SMS where EMPRESA = :Empresa and REVENDA = :Revenda and SITUACAO = 'E' order by SMS"),
           QStringLiteral("CAC_SMS"), chaveSms, true});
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
    pVersaoDll = kVersaoDll;
    try {
        const SqlRows rows = sql().query(QStringLiteral("select VERSAO from GER_DBVERSAO"));
        for (const QVariantList& r : rows.rows)
            if (comparaVersoes(r.value(0).toString(), kVersaoDll) > 0)
                return false;
        return true;
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

void TdmFuncoesGeraisServer::VerificaVersao(const QString& pPrograma, const QString& pVersao)
{
    SqlRows rows;
    try {
        rows = sql().query(QStringLiteral("select MOTIVO from GER_VERSAO_RECUSADA where (upper(PROGRAMA) = upper(?) or PROGRAMA = '*') "
                                          "and VERSAO = ?"),
                           {valorLigado(pPrograma), valorLigado(pVersao.trimmed())});
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
    if (rows.rows.isEmpty())
        return;
    QString texto = QStringLiteral("A versão %1 do programa %2 não é mais aceita por este servidor. Atualize o programa.")
                        .arg(pVersao.trimmed(), pPrograma);
    const QString motivo = rows.rows.first().value(0).toString().trimmed();
    if (!motivo.isEmpty())
        texto += QLatin1Char(' ') + motivo;
    throw EServerError(texto);
}

void TdmFuncoesGeraisServer::PovoaUsa4CasasDecimais()
{
    try {
        const SqlRows rows = sql().query(QStringLiteral("select EMPRESA, REVENDA, UTILIZA_4_CASAS_DECIMAIS from PEC_PARAMETRO"));
        usa4Casas_.clear();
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
        return rows.rows.isEmpty() ? 0 : rows.rows.first().value(0).toInt();
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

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

bool TdmFuncoesGeraisServer::chaveRevenda(int empresa, int revenda, const char* coluna)
{
    // The column names are this file's own constants, never the client's.
    try {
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

void registerTdmFuncoesGeraisServer(ServerClassRegistry& registry)
{
    registry.add(TdmFuncoesGeraisServerStub::className(),
                 [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmFuncoesGeraisServer>(s)); });
    registry.add(TdmPecaServerStub::className(),
                 [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmPecaServer>(s)); });
}

}  // namespace server
