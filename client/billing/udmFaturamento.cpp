#include "client/billing/udmFaturamento.h"

TdmFaturamento* dmFaturamento = nullptr;

TdmFaturamento::TdmFaturamento(TdmConexao* conexao, QObject* parent) : QObject(parent)
{
    Q_UNUSED(conexao);
}

TdmFaturamento::~TdmFaturamento() = default;

void TdmFaturamento::SetaConexao(QObject* apl)
{
    Q_UNUSED(apl);
}
