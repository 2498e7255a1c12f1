#include "server/modules/TdmVeiculoCompartilhadoServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

void registerTdmVeiculoCompartilhadoServer(ServerClassRegistry& registry)
{
    registry.add(TdmVeiculoCompartilhadoServer::className(),
                 [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmVeiculoCompartilhadoServer>(s)); });
}

}  // namespace server
