#include "client/utils/UVariaveis.h"
#include "client/utils/VKRUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(UVariaveis, StartEmptyAndOrdinalsAreTheWireValues)
{
    // Before the connection check runs, components see client-server mode.
    EXPECT_TRUE(TecnologiaGlobal.isEmpty());
    EXPECT_TRUE(BancoDadosGlobal.isEmpty());
    EXPECT_EQ(RemoteServerGlobal, nullptr);
    EXPECT_EQ(ConexaoSCGlobal, nullptr);
    EXPECT_TRUE(DirExportacaoGlobal.isEmpty());
    EXPECT_EQ(MenuTipoTelaGlobal, 0);
    EXPECT_FALSE(TipoTelaGlobal);
    EXPECT_EQ(MenuGlobal, 0);

    EXPECT_EQ(static_cast<int>(TTipoEncaminhamento::Operador), 0);
    EXPECT_EQ(static_cast<int>(TTipoEncaminhamento::Ambos), 2);
    EXPECT_EQ(static_cast<int>(TPrioridadeEncaminhamento::VendedorCadastroCliente), 1);
}

}  // namespace
