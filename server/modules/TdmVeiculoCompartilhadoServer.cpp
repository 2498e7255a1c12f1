#include "server/modules/TdmVeiculoCompartilhadoServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/data/Formats.h"
#include "server/modules/ChamadasModulo.h"

namespace server {

void TdmVeiculoCompartilhadoServer::AtribuiConexao(const QJsonValue& pfConexao)
{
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
    return ajusteModulo(session(), className(), QStringLiteral("SALES_CHRYSLER")) == u"S";
}

// The accessors: each value by the name after Set/Get; the text twins of the
// processing date read and write the date itself. A text that is no date is
// refused with the platform's message.
namespace {
const QString dataProcessamento = QStringLiteral("tPvDataProcessamento");
const QString dataProcessamentoTexto = QStringLiteral("tPvDataProcessamentoStr");
}  // namespace

void TdmVeiculoCompartilhadoServer::grava(const QString& nome, const QVariant& valor)
{
    if (nome == dataProcessamentoTexto)
        valores_.insert(dataProcessamento, StrToDateTime(valor.toString()));
    else
        valores_.insert(nome, valor);
}

QVariant TdmVeiculoCompartilhadoServer::le(const QString& nome) const
{
    if (nome == dataProcessamentoTexto)
        return DateTimeToStr(valores_.value(dataProcessamento).toDouble());
    return valores_.value(nome);
}

#define ZELT_VEI_SRV_COMO_integer(v) (v).toInt()
#define ZELT_VEI_SRV_COMO_double(v) (v).toDouble()
#define ZELT_VEI_SRV_COMO_string(v) (v).toString()
#define ZELT_VEI_SRV_COMO_datetime(v) TDateTime((v).toDouble())
#define ZELT_VEI_SRV_DEF_SET(M, P, K, T) \
    void TdmVeiculoCompartilhadoServer::M(T pValor) { grava(QStringLiteral(#P), QVariant(pValor)); }
#define ZELT_VEI_SRV_DEF_GET(M, P, K, T) \
    T TdmVeiculoCompartilhadoServer::M() { return ZELT_VEI_SRV_COMO_##K(le(QStringLiteral(#P))); }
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
