/*
 * Forwards the percentage question for a parts origin to the server proxy built in the
 * constructor. The free function goes through dmPeca, which the constructor leaves unset: whoever
 * creates a module must assign it.
 */
#include "client/functions/udmPeca.h"

#include "client/session/uModulos.h"
#include "client/session/udmConexao.h"
#include "proxy/TdmPecaServerClient.h"

TdmPeca* dmPeca = nullptr;

TdmPeca::TdmPeca(TdmConexao* conexao, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmPeca"));
    proxy_ = std::make_unique<TdmPecaServerClient>(session::conexaoDoModulo(conexao).SQLConnection.DBXConnection());
}

TdmPeca::~TdmPeca()
{
    // Only the registered instance clears the global; destroying another one leaves it in place.
    if (dmPeca == this)
        dmPeca = nullptr;
}

bool TdmPeca::UtilizaPoliticaOrigemPercentual(int Empresa, int Revenda, const QString& Origem, double& Percentual)
{
    return proxy_->UtilizaPoliticaOrigemPercentual(Empresa, Revenda, Origem, Percentual);
}

namespace functions {

bool utilizaPoliticaOrigemPercentual(int empresa, int revenda, const QString& origem, double& percentual)
{
    if (!dmPeca) {
        percentual = 0;
        return false;
    }
    return dmPeca->UtilizaPoliticaOrigemPercentual(empresa, revenda, origem, percentual);
}

}  // namespace functions
