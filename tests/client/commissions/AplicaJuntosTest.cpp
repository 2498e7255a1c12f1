// The session's joint apply of several datasets in one transaction, on the
// stand-in with the demo database: all of them stored, or none and every
// change still pending (also the rows of a refused dataset the server took
// before the refusal, which the rollback undid).
#include <QScopeGuard>

#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/session/GravacaoServidor.h"
#include "platform/data/ClientDataSet.h"
#include "tests/client/commissions/CadastroFixture.h"

namespace {

class AplicaJuntos : public comissao::Cadastro {
protected:
    void SetUp() override
    {
        Cadastro::SetUp();
        dm.cdsRegra.CommandText = QStringLiteral("select * from MCC_REGRA where COD_REGRA = 30");
        dm.cdsRegra.Open();
        dm.cdsPeriodo.Open();
        ASSERT_EQ(dm.cdsRegra.RecordCount(), 1);
        ASSERT_GE(dm.cdsPeriodo.RecordCount(), 2);
    }
    // Changes a field of the current row into the change log only.
    static void muda(TClientDataSet& ds, const QString& campo, const QString& valor)
    {
        const auto depois = ds.AfterPost;
        ds.AfterPost = nullptr;
        const auto volta = qScopeGuard([&] { ds.AfterPost = depois; });
        ds.Edit();
        ds.FieldByName(campo).SetAsString(valor);
        ds.Post();
    }
    QString descricaoRegra() { return Texto(QStringLiteral("select DES_REGRA from MCC_REGRA where COD_REGRA = 30")); }
};

// Rule 30's description, then two periods' codes as they were (an update of
// each); the server refuses the second period. Nothing is stored, and the
// rule's change and both periods' stay pending, the first period's too,
// although the server had taken it before the refusal.
TEST_F(AplicaJuntos, ARefusalLeavesEveryDatasetsChangesPending)
{
    const QString antes = descricaoRegra();
    muda(dm.cdsRegra, QStringLiteral("DES_REGRA"), QStringLiteral("JUNTOS"));
    ASSERT_TRUE(dm.cdsPeriodo.Locate(QStringLiteral("COD_PERIODO"), 202501));
    muda(dm.cdsPeriodo, QStringLiteral("DTA_FIM"), QStringLiteral("30/01/2025"));
    ASSERT_TRUE(dm.cdsPeriodo.Locate(QStringLiteral("COD_PERIODO"), 202502));
    muda(dm.cdsPeriodo, QStringLiteral("DTA_FIM"), QStringLiteral("27/02/2025"));
    Banco(QStringLiteral("create trigger recusa_fevereiro before update on MCC_PERIODO when old.COD_PERIODO = 202502 "
                         "begin select raise(abort, 'fevereiro recusado'); end;"));
    dialogos.expectReconcile(raSkip);

    EXPECT_FALSE(session::aplicaJuntos(conexao, {&dm.cdsRegra, &dm.cdsPeriodo}));
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(descricaoRegra(), antes);
    // 31/01/2025 and 28/02/2025 as stored: neither end changed.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = 202501 and DTA_FIM = to_date('31/01/2025','dd/mm/yyyy')")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = 202502 and DTA_FIM = to_date('28/02/2025','dd/mm/yyyy')")), 1);
    EXPECT_EQ(dm.cdsRegra.ChangeCount(), 1);
    EXPECT_EQ(dm.cdsPeriodo.ChangeCount(), 2);

    // The refusal gone, the same changes are sent again and all are stored.
    Banco(QStringLiteral("drop trigger recusa_fevereiro;"));
    EXPECT_TRUE(session::aplicaJuntos(conexao, {&dm.cdsRegra, &dm.cdsPeriodo}));
    EXPECT_EQ(descricaoRegra(), QStringLiteral("JUNTOS"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = 202501 and DTA_FIM = to_date('30/01/2025','dd/mm/yyyy')")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = 202502 and DTA_FIM = to_date('27/02/2025','dd/mm/yyyy')")), 1);
    EXPECT_EQ(dm.cdsRegra.ChangeCount(), 0);
    EXPECT_EQ(dm.cdsPeriodo.ChangeCount(), 0);
}

}  // namespace
