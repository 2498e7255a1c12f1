/*
 * Serves the vehicle datasets and keeps values that the client sets for later calls. A dataset's
 * text can arrive with the request or beforehand through AlteraCommandText, which stores it in
 * textos_ for AS_GetRecords to pick up. LerParametroServer and LerVeiculoServer skip the providers
 * and return two related datasets in a single call, using the same statements. The generated Set
 * and Get methods meet in grava and le, which share the map valores_ under the value's name.
 */
#include "server/modules/TdmVeiculoCompartilhadoServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/data/Formats.h"
#include "server/modules/ChamadasModulo.h"

namespace server {

namespace {

// The providers with SQL of their own: the row or rows of their table by the
// client dataset's parameters, keyed as the table.
struct ProvedorFixo {
    const char* nome;
    const char* sql;
    const char* tabela;
    QStringList chave;
};

// This statement and the three below are used both by the providers and by the two Ler methods, so
// a change to one alters the rows in both places.
const QString veiculoSql = QStringLiteral("select * from VEI_VEICULO where EMPRESA = :Empresa and VEICULO = :Veiculo");
const QString formulaSql =
    QStringLiteral("select * from VEI_FORMULA_LINHA where EMPRESA = :Empresa and FORMULA = :Formula order by LINHA_FORMULA");
const QString parametroSql = QStringLiteral("select * from VEI_PARAMETRO where EMPRESA = :Empresa and REVENDA = :Revenda");
const QString revendaSql = QStringLiteral("select * from GER_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda");

// The providers of the client's other datasets run the client's text.
const char* const provedoresTexto[] = {"dspDespesa", "dspIndice", "dspValorIndice", "dspIndice1", "dspLinha",
                                       "dspMovimento", "dspMovimentoVeiculo", "dspBonusOpcVei", "dspBonus",
                                       "dspBonusPacote", "dspBonusOpcional", "dspRetornoTotal", "dspRetorno",
                                       "dspAuxiliar", "dspEdicao"};

// The dataset a provider serves: "dsp" + X serves "cds" + X.
QString conjuntoDo(const QString& provedor)
{
    return QStringLiteral("cds") + provedor.mid(3);
}

// The names must match the ":" parameters of the statement, such as Empresa for ":Empresa"; the
// order of the list follows the caller.
SqlParams porNome(std::initializer_list<std::pair<const char*, QVariant>> valores)
{
    SqlParams p;
    for (const auto& [nome, valor] : valores)
        p.append({QString::fromLatin1(nome), valor});
    return p;
}

}  // namespace

TdmVeiculoCompartilhadoServer::TdmVeiculoCompartilhadoServer(Session& session)
    : WithProviders(session, StandardProviders(), ProviderRules{{QStringLiteral("dspVeiculo")}, false})
{
}

ProviderRegistry TdmVeiculoCompartilhadoServer::StandardProviders()
{
    ProviderRegistry r;
    // The same key columns serve the parameter and the dealership tables, which hold their rows by
    // company and dealership.
    const QStringList empresaRevenda = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA")};
    r.add({QStringLiteral("dspVeiculo"), veiculoSql, QStringLiteral("VEI_VEICULO"),
           {QStringLiteral("EMPRESA"), QStringLiteral("VEICULO")}, true});
    r.add({QStringLiteral("dspFormulaLinha"), formulaSql, QStringLiteral("VEI_FORMULA_LINHA"),
           {QStringLiteral("EMPRESA"), QStringLiteral("FORMULA"), QStringLiteral("LINHA_FORMULA")}, true});
    r.add({QStringLiteral("dspParametro"), parametroSql, QStringLiteral("VEI_PARAMETRO"), empresaRevenda, true});
    r.add({QStringLiteral("dspRevenda"), revendaSql, QStringLiteral("GER_REVENDA"), empresaRevenda, true});
    r.add({QStringLiteral("dspSubsidio"), QStringLiteral("select * from VEI_SUBSIDIO where EMPRESA = :Empresa order by SUBSIDIO"),
           QStringLiteral("VEI_SUBSIDIO"), {QStringLiteral("EMPRESA"), QStringLiteral("SUBSIDIO")}, true});
    r.add({QStringLiteral("dspSubsidioPeriodo"),
           QStringLiteral("select * from VEI_SUBSIDIO_PERIODO where EMPRESA = :Empresa and SUBSIDIO = :Subsidio "
                          "order by DTA_INICIO"),
           QStringLiteral("VEI_SUBSIDIO_PERIODO"),
           {QStringLiteral("EMPRESA"), QStringLiteral("SUBSIDIO"), QStringLiteral("DTA_INICIO")}, true});
    // Statement, table and key stay empty because they depend on the text the client supplies;
    // changes are accepted for these too.
    for (const char* nome : provedoresTexto)
        r.add({QString::fromLatin1(nome), {}, {}, {}, true});
    return r;
}

void TdmVeiculoCompartilhadoServer::AlteraCommandText(const QString& pNomeCds, const QString& pCommandText)
{
    // The reverse of conjuntoDo: "cdsLinha" becomes "dspLinha". The name is accepted only if it
    // starts with "cds" and its provider is registered, so a misspelt name fails here and not at
    // the later read.
    const QString provedor = QStringLiteral("dsp") + pNomeCds.mid(3);
    if (!pNomeCds.startsWith(QStringLiteral("cds")) || !StandardProviders().find(provedor))
        throw EServerError(QStringLiteral("Conjunto de dados %1 não pertence ao módulo.").arg(pNomeCds));
    // A second text for the same dataset replaces the first. It stays in force for later requests
    // until replaced, and storing an empty text has the same effect as never having stored one.
    textos_.insert(pNomeCds, pCommandText);
}

void TdmVeiculoCompartilhadoServer::FechaSds(const QString&) {}

void TdmVeiculoCompartilhadoServer::LimpaSQLConnection()
{
    // Only the providers are told to forget; the stored texts and the values of the accessors
    // remain.
    providers_.forget();
}

QVariant TdmVeiculoCompartilhadoServer::AS_GetRecords(const QString& ProviderName, int Count, int& RecsOut, int,
                                                      const QString& CommandText, std::optional<QByteArray>& ParamReader,
                                                      std::optional<QByteArray>&)
{
    // The request's own text wins, then the stored one. If both are blank, an empty text goes on
    // to the provider, which is the normal case for those with a statement of their own.
    QString texto = CommandText;
    if (texto.trimmed().isEmpty())
        texto = textos_.value(conjuntoDo(ProviderName));
    return providers_.getRecords(session().sql(), ProviderName, Count, RecsOut, texto, ParamReader);
}

bool TdmVeiculoCompartilhadoServer::LerParametroServer(int pfEmpresa, int pfRevenda, QVariant& pcdsParametro,
                                                       QVariant& pcdsRevenda, int& pUB, int& pUF, double& pPis_Cofins)
{
    try {
        const SqlParams chave = porNome({{"Empresa", pfEmpresa}, {"Revenda", pfRevenda}});
        // Counts only the VEI_PARAMETRO rows, and the result depends on it alone: a dealership row
        // that is missing from GER_REVENDA does not turn the answer into false.
        int linhas = 0;
        pcdsParametro = recordsPacket(session().sql(), parametroSql, chave, -1, &linhas);
        pcdsRevenda = recordsPacket(session().sql(), revendaSql, chave, -1, nullptr);
        // These three come from the module's getters, not from the rows just read, so they must
        // have been set before this call.
        pUB = GetUB();
        pUF = GetUF();
        pPis_Cofins = GetPis_Cofins();
        return linhas > 0;
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

bool TdmVeiculoCompartilhadoServer::LerVeiculoServer(int pfEmpresa, const QString& pfVeiculo, QVariant& pcdsVeiculo,
                                                     QVariant& pcdsFormulaLinha, bool)
{
    try {
        const SqlParams chave = porNome({{"Empresa", pfEmpresa}, {"Veiculo", pfVeiculo}});
        int linhas = 0;
        pcdsVeiculo = recordsPacket(session().sql(), veiculoSql, chave, -1, &linhas);
        // The formula code is read by a query of its own, because the vehicle's row is already
        // packed for the client in pcdsVeiculo.
        const SqlRows formulas = session().sql().query(
            QStringLiteral("select FORMULA from VEI_VEICULO where EMPRESA = :Empresa and VEICULO = :Veiculo"), chave, 1);
        // The formula lines are queried even when the vehicle isn't found, so the second output is
        // filled in that case as well. A null FORMULA matches no line, since an SQL comparison
        // with null is not true.
        const QVariant formula = formulas.rows.isEmpty() ? QVariant(QString()) : formulas.rows.first().value(0);
        pcdsFormulaLinha =
            recordsPacket(session().sql(), formulaSql, porNome({{"Empresa", pfEmpresa}, {"Formula", formula}}), -1, nullptr);
        // True means the vehicle exists; one without formula lines still gives true.
        return linhas > 0;
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

void TdmVeiculoCompartilhadoServer::AtribuiConexao(const QJsonValue& pfConexao)
{
    // Null and undefined both become the text "null". Objects and arrays are written as compact
    // JSON, which QJsonDocument can do only for those two; a plain value is turned into text
    // directly, so a string carries no quotes.
    QString argumento = QStringLiteral("null");
    if (pfConexao.isObject())
        argumento = QString::fromUtf8(QJsonDocument(pfConexao.toObject()).toJson(QJsonDocument::Compact));
    else if (pfConexao.isArray())
        argumento = QString::fromUtf8(QJsonDocument(pfConexao.toArray()).toJson(QJsonDocument::Compact));
    else if (!pfConexao.isNull() && !pfConexao.isUndefined())
        argumento = pfConexao.toVariant().toString();
    atendeChamadaModulo(session(), className(), QStringLiteral("AtribuiConexao"), argumento);
}

void TdmVeiculoCompartilhadoServer::CriadmServer()
{
    atendeChamadaModulo(session(), className(), QStringLiteral("CriadmServer"));
}

bool TdmVeiculoCompartilhadoServer::ExisteSalesChrysler()
{
    atendeChamadaModulo(session(), className(), QStringLiteral("ExisteSalesChrysler"));
    // Only a capital "S" means yes; a missing or differently written setting gives false.
    return ajusteModulo(session(), className(), QStringLiteral("SALES_CHRYSLER")) == u"S";
}

// The accessors: each value by the name after Set/Get; the text twins of the
// processing date read and write the date itself. A text that is no date is
// refused with the platform's message.
namespace {
const QString dataProcessamento = QStringLiteral("tPvDataProcessamento");
const QString dataProcessamentoTexto = QStringLiteral("tPvDataProcessamentoStr");
}  // namespace

// Setting the date as text changes the same entry that the date setter writes, so both getters
// agree afterwards. The text is parsed before the insert: if StrToDateTime refuses it, the earlier
// date stays.
void TdmVeiculoCompartilhadoServer::grava(const QString& nome, const QVariant& valor)
{
    if (nome == dataProcessamentoTexto)
        valores_.insert(dataProcessamento, StrToDateTime(valor.toString()));
    else
        valores_.insert(nome, valor);
}

// The text is made from the stored date at each read. A date never set reads as 0, which is the
// platform's day zero and not an empty text.
QVariant TdmVeiculoCompartilhadoServer::le(const QString& nome) const
{
    if (nome == dataProcessamentoTexto)
        return DateTimeToStr(valores_.value(dataProcessamento).toDouble());
    return valores_.value(nome);
}

// The getter macro picks one of these four by joining its K argument to the prefix, so a new kind
// of value in the accessor list needs a conversion here. Dates pass through double, their day
// count.
#define ZELT_VEI_SRV_COMO_integer(v) (v).toInt()
#define ZELT_VEI_SRV_COMO_double(v) (v).toDouble()
#define ZELT_VEI_SRV_COMO_string(v) (v).toString()
#define ZELT_VEI_SRV_COMO_datetime(v) TDateTime((v).toDouble())
// M is the method, P the value's name and T its C++ type. The name is turned into text by #P, so a
// setter and a getter share a value only when their P is spelt the same.
#define ZELT_VEI_SRV_DEF_SET(M, P, K, T) \
    void TdmVeiculoCompartilhadoServer::M(T pValor) { grava(QStringLiteral(#P), QVariant(pValor)); }
#define ZELT_VEI_SRV_DEF_GET(M, P, K, T) \
    T TdmVeiculoCompartilhadoServer::M() { return ZELT_VEI_SRV_COMO_##K(le(QStringLiteral(#P))); }
// The two lists expand into one method definition per entry, so an accessor is added or renamed in
// the lists and not in this place.
ZELT_SETTERS_TdmVeiculoCompartilhadoServer(ZELT_VEI_SRV_DEF_SET)
ZELT_GETTERS_TdmVeiculoCompartilhadoServer(ZELT_VEI_SRV_DEF_GET)
#undef ZELT_VEI_SRV_DEF_SET
#undef ZELT_VEI_SRV_DEF_GET

void registerTdmVeiculoCompartilhadoServer(ServerClassRegistry& registry)
{
    registry.add(TdmVeiculoCompartilhadoServer::className(),
                 [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmVeiculoCompartilhadoServer>(s)); });
}

}  // namespace server
