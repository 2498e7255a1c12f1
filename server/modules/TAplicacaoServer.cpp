/*
 * Keeps the application's settings in the session's value map, where configuration, single setters
 * and a bulk upload from the client all write. The constructor seeds the map, macros generate the
 * accessors, and AtualizaVariaveis stores many values at once. Values keep the kind they arrived
 * in, so conversion happens on reading, in the Como functions. Two administrative calls are
 * answered with an error, and the registration function creates the object for a session.
 */
#include "server/modules/TAplicacaoServer.h"

#include <QDateTime>
#include <QHash>
#include <cmath>
#include <limits>

#include "platform/data/Formats.h"
#include "platform/net/ProviderPacket.h"
#include "server/core/AppServer.h"
#include "server/core/Session.h"

namespace server {

void AplicacaoServerSettings::load(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("Aplicacao"));
    // The current member is the fallback, so a key absent from the settings leaves its value as it
    // was.
    usuarioOracle = settings.value(QStringLiteral("UsuarioOracle"), usuarioOracle).toString();
    dtaCompilacao = settings.value(QStringLiteral("DtaCompilacao"), dtaCompilacao).toString();
    settings.endGroup();
    settings.beginGroup(QStringLiteral("NFe"));
    for (const QString& key : settings.childKeys())
        valores.insert(key, settings.value(key));
    settings.endGroup();
}

TAplicacaoServer::TAplicacaoServer(Session& session, std::shared_ptr<const AplicacaoServerSettings> settings)
    : TAplicacaoServerStub(session)
{
    // What this server knows before the client stores anything. A value the
    // session already holds (the class is created once per session) stays.
    const ServerConfig& c = session.server().config();
    // Declared in the constructor's scope so that the reference below stays valid when no settings
    // were passed.
    const AplicacaoServerSettings padrao;
    const AplicacaoServerSettings& s = settings ? *settings : padrao;
    // The configured values go in first and the inserts below replace equal names: a "Porta" from
    // the NFe group gives way to the port of the running server.
    QVariantMap inicial = s.valores;
    inicial.insert(QStringLiteral("BancoDados"), c.databaseKind);
    inicial.insert(QStringLiteral("DriverBanco"), c.databaseDriver);
    inicial.insert(QStringLiteral("DataBase"), c.databaseName);
    inicial.insert(QStringLiteral("Espelhado"), c.mirrored);
    inicial.insert(QStringLiteral("Porta"), QString::number(session.server().port()));
    inicial.insert(QStringLiteral("UsuarioOracle"), s.usuarioOracle);
    inicial.insert(QStringLiteral("DtaCompilacao"), s.dtaCompilacao);
    QVariantMap& valores = session.values;
    for (auto it = inicial.cbegin(); it != inicial.cend(); ++it)
        if (!valores.contains(it.key()))
            valores.insert(it.key(), it.value());
}

namespace {

// The session property an accessor serves: the name after its Set/Get prefix,
// save where the client's property is named otherwise (the session upload
// stores by the client's names). DtaCompilacao is the server's own value.
QString Propriedade(const char* nome)
{
    // The map's keys are case-sensitive, so without this table "BiTributacao" and "Bitributacao"
    // would be two separate entries, and a getter would miss what the client uploaded.
    static const QHash<QString, QString> outrosNomes = {
        {QStringLiteral("txtContingenciaNFe"), QStringLiteral("DiretorioTxtContigencia")},
        {QStringLiteral("BiTributacao"), QStringLiteral("Bitributacao")},
    };
    const QString n = QLatin1String(nome);
    return outrosNomes.value(n, n);
}

}  // namespace

// A name that was never stored gives an invalid QVariant, which the conversions below turn into
// empty text, 0 or false.
QVariant TAplicacaoServer::Le(const char* nome) const
{
    return session().values.value(Propriedade(nome));
}

void TAplicacaoServer::Grava(const char* nome, QVariant valor)
{
    session().values.insert(Propriedade(nome), std::move(valor));
}

namespace {

// The session value in the kind a getter answers. Values from the session
// upload arrive in the column of their row's kind (a text property may come up
// as a number), values from the configuration as text. The error names the
// member, never the value (it may be a password).
[[noreturn]] void Inconvertivel(const char* membro, const char* tipo)
{
    throw EServerError(QStringLiteral("TAplicacaoServer.%1: o valor da sessão não é %2.")
                           .arg(QLatin1String(membro), QLatin1String(tipo)));
}

bool EhTexto(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QString;
}

// The unused second parameter gives it the same call form as the other conversions, as the getter
// macro requires.
QString ComoTexto(const QVariant& v, const char*)
{
    if (v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return FloatToStr(v.toDouble());
    // QVariant's own toString would write a date in ISO form.
    case QMetaType::QDateTime:
        return DateTimeToStr(FromQDateTime(v.toDateTime()));
    default:
        return v.toString();
    }
}

double ComoReal(const QVariant& v, const char* membro)
{
    if (v.isNull())
        return 0;
    if (v.metaType().id() == QMetaType::QDateTime)
        return FromQDateTime(v.toDateTime());
    bool ok = false;
    double d = v.toDouble(&ok);
    // Qt's conversion comes first and takes "1.5" with a point; text it refuses gets a second try
    // with TryStrToFloat.
    if (!ok && EhTexto(v))
        ok = TryStrToFloat(v.toString(), d);
    // Qt also reads "nan" and "inf" as numbers. NaN must stop here, because it would slip through
    // both range comparisons in ComoInteiro.
    if (!ok || !std::isfinite(d))
        Inconvertivel(membro, "um número");
    return d;
}

int ComoInteiro(const QVariant& v, const char* membro)
{
    const double d = ComoReal(v, membro);
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The range is tested on the
    // rounded value, before the cast, which is undefined for a double outside int: 2147483647.4
    // passes, 2147483647.5 is refused.
    const double r = std::round(d);
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        Inconvertivel(membro, "um número inteiro");
    return int(r);
}

bool ComoLogico(const QVariant& v, const char* membro)
{
    if (v.isNull())
        return false;
    // Text must be one of the listed words after trimming and upper-casing, so " s " is true and
    // "2" an error. A numeric 2 skips this branch and is true through toBool.
    if (EhTexto(v)) {
        const QString t = v.toString().trimmed().toUpper();
        if (t == u"TRUE" || t == u"S" || t == u"1")
            return true;
        if (t == u"FALSE" || t == u"N" || t == u"0" || t.isEmpty())
            return false;
        Inconvertivel(membro, "um valor lógico");
    }
    return v.toBool();
}

// Blank text counts as no date and gives 0. Anything that is not text goes through ComoReal, which
// turns a QDateTime into its day number and null into 0.
TDateTime ComoDataHora(const QVariant& v, const char* membro)
{
    if (EhTexto(v)) {
        TDateTime t = 0;
        if (v.toString().trimmed().isEmpty())
            return 0;
        if (!TryStrToDateTime(v.toString(), t))
            Inconvertivel(membro, "uma data");
        return t;
    }
    return ComoReal(v, membro);
}

}  // namespace

// The getter's conversion by the kind the method table gives.
#define ZELT_APL_SRV_COMO_string ComoTexto
#define ZELT_APL_SRV_COMO_boolean ComoLogico
#define ZELT_APL_SRV_COMO_integer ComoInteiro
#define ZELT_APL_SRV_COMO_double ComoReal
#define ZELT_APL_SRV_COMO_datetime ComoDataHora
// P becomes the key of the session value, while M is the method's name and, in the getter, the
// name shown in a conversion error.
#define ZELT_APL_SRV_DEF_SET(M, P, K, T) \
    void TAplicacaoServer::M(T fValor) { Grava(#P, QVariant(fValor)); }
// K is pasted onto the prefix to pick the conversion: integer gives ZELT_APL_SRV_COMO_integer,
// thus ComoInteiro. A new kind in the method table needs its own define above.
#define ZELT_APL_SRV_DEF_GET(M, P, K, T) \
    T TAplicacaoServer::M() { return ZELT_APL_SRV_COMO_##K(Le(#P), #M); }
ZELT_SETTERS_TAplicacaoServer(ZELT_APL_SRV_DEF_SET)
ZELT_GETTERS_TAplicacaoServer(ZELT_APL_SRV_DEF_GET)

bool TAplicacaoServer::AtualizaVariaveis(const QVariant& pcdsAtualiza)
{
    if (pcdsAtualiza.metaType().id() != QMetaType::QByteArray)
        throw EServerError(QStringLiteral("TAplicacaoServer.AtualizaVariaveis: esperado o pacote de dados das variáveis."));
    net::PacketTable t;
    try {
        t = net::decodePacket(pcdsAtualiza.toByteArray());
    } catch (const Exception& e) {
        // A bad packet is an error of this call, not of the connection.
        throw EServerError(QStringLiteral("TAplicacaoServer.AtualizaVariaveis: %1").arg(e.Message));
    }
    const int nome = t.fieldIndex(QStringLiteral("VARIAVEL"));
    if (nome < 0)
        throw EServerError(QStringLiteral("TAplicacaoServer.AtualizaVariaveis: o pacote não tem a coluna VARIAVEL."));
    // The order sets the precedence: the first of these columns that is not null supplies the
    // value. A column absent from the packet has a negative index and is skipped.
    const int colunas[] = {t.fieldIndex(QStringLiteral("VALORS")), t.fieldIndex(QStringLiteral("VALORF")),
                           t.fieldIndex(QStringLiteral("VALORB")), t.fieldIndex(QStringLiteral("VALORD"))};

    // Read every row first, then store: a packet that cannot be read changes
    // nothing.
    QList<QPair<QString, QVariant>> linhas;
    bool todas = true;
    for (const QVariantList& row : t.rows) {
        const QString variavel = nome < row.size() ? row[nome].toString().trimmed() : QString();
        // A blank name or one over 50 characters drops only its own row; the others are still
        // stored, and the result false reports the omission.
        if (variavel.isEmpty() || variavel.size() > 50) {
            todas = false;
            continue;
        }
        // Stays invalid when all value columns are null; storing it overwrites an earlier value,
        // so the getters then answer empty, 0 or false.
        QVariant valor;
        for (const int c : colunas)
            if (c >= 0 && c < row.size() && !row[c].isNull()) {
                valor = row[c];
                break;
            }
        if (valor.metaType().id() == QMetaType::QDateTime)
            valor = FromQDateTime(valor.toDateTime());
        linhas.append({variavel, valor});
    }
    // Names are stored as the client sent them, without Propriedade, which maps to those same
    // names. If a name occurs twice, the later row wins.
    QVariantMap& valores = session().values;
    for (const auto& [variavel, valor] : linhas)
        valores.insert(variavel, valor);
    return todas;
}

void TAplicacaoServer::EncerraPID(const QString&)
{
    throw EServerError(QStringLiteral("EncerraPID não é permitido neste servidor: nenhum processo foi encerrado."));
}

void TAplicacaoServer::ExecutaComandoWinAdm(const QString&, const QString&)
{
    throw EServerError(QStringLiteral("ExecutaComandoWinAdm não é permitido neste servidor: nenhum comando foi executado."));
}

void registerTAplicacaoServer(ServerClassRegistry& registry, std::shared_ptr<const AplicacaoServerSettings> settings)
{
    // The lambda holds its own shared pointer, so the settings outlive the caller's copy, and the
    // sessions' objects read the same constant instance.
    registry.add(TAplicacaoServerStub::className(), [settings](Session& s) {
        return std::unique_ptr<ServerClass>(std::make_unique<TAplicacaoServer>(s, settings));
    });
}

}  // namespace server
