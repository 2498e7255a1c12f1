// The vehicle module's values kept by the server module: each property
// reaches its own server member and comes back unchanged, the processing date
// travels to the second, and each session keeps its own values.
#include <gtest/gtest.h>

#include "client/billing/udmVeiculoCompartilhado.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/DateTime.h"
#include "server/modules/TdmVeiculoCompartilhadoServer.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"

namespace {

// A distinct value per position, in the property's type.
template <typename T>
T ValorTeste(int i);
template <>
double ValorTeste<double>(int i) { return i * 1000.25; }
template <>
int ValorTeste<int>(int i) { return i * 7; }
template <>
QString ValorTeste<QString>(int i) { return QStringLiteral("texto %1").arg(i); }

class VeiculoCompartilhado : public ::testing::Test {
protected:
    VeiculoCompartilhado() { teste::ConectaDireto(apl, conexao, servidor->port()); }

    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir);
    std::unique_ptr<server::AppServer> servidor =
        teste::IniciaServidorBanco(banco, [](server::ServerClassRegistry& r) { server::registerTdmVeiculoCompartilhadoServer(r); });
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
};

// Every property is its own value on the server: each gets a different value
// and all read back as sent, so no two share a member.
TEST_F(VeiculoCompartilhado, EachPropertyKeepsItsOwnValueOnTheServer)
{
    TdmVeiculoCompartilhado m(&conexao);
    int i = 0;
#define ZELT_TESTE_GRAVA(N, T, G, S) \
    ++i;                             \
    m.Set##N(ValorTeste<T>(i));
#define ZELT_TESTE_LE(N, T, G, S)                                        \
    ++i;                                                                 \
    EXPECT_EQ(m.N(), ValorTeste<T>(i)) << #N;
    ZELT_VEICULO_PROPRIEDADES(ZELT_TESTE_GRAVA)
    i = 0;
    ZELT_VEICULO_PROPRIEDADES(ZELT_TESTE_LE)
#undef ZELT_TESTE_GRAVA
#undef ZELT_TESTE_LE
    EXPECT_EQ(i, 40);
}

// The date goes as text: seconds kept, milliseconds dropped; midnight stays a
// plain date.
TEST_F(VeiculoCompartilhado, TheProcessingDateTravelsToTheSecond)
{
    TdmVeiculoCompartilhado m(&conexao);
    const QDate dia(2026, 3, 17);
    struct Caso {
        QTime enviada, lida;
    };
    const Caso casos[] = {{QTime(14, 35, 27, 862), QTime(14, 35, 27)},
                          {QTime(0, 0, 0), QTime(0, 0, 0)},
                          {QTime(23, 59, 59, 999), QTime(23, 59, 59)}};
    for (const Caso& c : casos) {
        m.SettPvDataProcessamento(FromQDateTime(QDateTime(dia, c.enviada)));
        EXPECT_EQ(ToQDateTime(m.tPvDataProcessamento()), QDateTime(dia, c.lida)) << c.enviada.toString().toStdString();
    }
}

// A second session starts from nothing.
TEST_F(VeiculoCompartilhado, EachSessionHasItsOwnValues)
{
    TdmVeiculoCompartilhado m(&conexao);
    m.SetdPbValorVenda(89990.50);
    m.SetMens_Assunto(QStringLiteral("Proposta aprovada"));

    TAplicacao apl2;
    TdmConexao conexao2{&apl2};
    teste::ConectaDireto(apl2, conexao2, servidor->port());
    TdmVeiculoCompartilhado outro(&conexao2);
    EXPECT_EQ(outro.dPbValorVenda(), 0.0);
    EXPECT_EQ(outro.Mens_Assunto(), QString());
    EXPECT_EQ(m.dPbValorVenda(), 89990.50);
}

}  // namespace
