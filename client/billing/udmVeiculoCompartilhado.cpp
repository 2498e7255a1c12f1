#include "client/billing/udmVeiculoCompartilhado.h"

TdmVeiculoCompartilhado* dmVeiculoCompartilhado = nullptr;

TdmVeiculoCompartilhado::TdmVeiculoCompartilhado(TdmConexao* conexao, QObject* parent) : QObject(parent)
{
    Q_UNUSED(conexao);
}

TdmVeiculoCompartilhado::~TdmVeiculoCompartilhado() = default;

void TdmVeiculoCompartilhado::AtribuiConexao(TSQLConnection* pfConexao)
{
    Q_UNUSED(pfConexao);
}
