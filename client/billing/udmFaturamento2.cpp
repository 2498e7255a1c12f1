#include "client/billing/udmFaturamento2.h"

TdmFaturamento2* dmFaturamento2 = nullptr;

TdmFaturamento2::TdmFaturamento2(TdmConexao* conexao, QObject* parent) : QObject(parent)
{
    Q_UNUSED(conexao);
}

TdmFaturamento2::~TdmFaturamento2() = default;

void TdmFaturamento2::SetaConexao(QObject* apl)
{
    Q_UNUSED(apl);
}
