#include "client/billing/udmVeiculoCompartilhado.h"

#include <QJsonValue>

#include "client/session/udmConexao.h"
#include "proxy/TdmVeiculoCompartilhadoServerClient.h"

TdmVeiculoCompartilhado* dmVeiculoCompartilhado = nullptr;

TdmVeiculoCompartilhado::TdmVeiculoCompartilhado(TdmConexao* conexao, QObject* parent) : QObject(parent), ligacao_(conexao)
{
    setObjectName(QStringLiteral("dmVeiculoCompartilhado"));
    for (TClientDataSet* ds : {&cdsVeiculo, &cdsCusteio, &cdsParametro}) {
        ds->ProviderName = QStringLiteral("dsp") + ds->Name.mid(3);
        ligacao_.adiciona({ds, nullptr, nullptr});
    }
    billing::executaCriacao([this] { DataModuleCreate(); });
}

TdmVeiculoCompartilhado::~TdmVeiculoCompartilhado()
{
    if (dmVeiculoCompartilhado == this)
        dmVeiculoCompartilhado = nullptr;
}

void TdmVeiculoCompartilhado::DataModuleCreate()
{
    ligacao_.ligaDataSets(ligacao_.conexao().DSProviderdmVeiculoCompartilhado, false);
    CriaProxy();
    xPbVeiculoCompartilhadoSC->CriadmServer();
    ligacao_.marcaServidorCriado();
}

void TdmVeiculoCompartilhado::AtribuiConexao(TSQLConnection* pfConexao)
{
    Q_UNUSED(pfConexao);
    Servidor().AtribuiConexao(QJsonValue(QJsonValue::Null));
}

void TdmVeiculoCompartilhado::CriaProxy()
{
    xPbVeiculoCompartilhadoSC =
        std::make_unique<TdmVeiculoCompartilhadoServerClient>(ligacao_.conexao().SQLConnection.DBXConnection());
}

TdmVeiculoCompartilhadoServerClient& TdmVeiculoCompartilhado::Servidor()
{
    return ligacao_.servidor(xPbVeiculoCompartilhadoSC, QStringLiteral("TdmVeiculoCompartilhadoServer"));
}
