// Two bookkeepers on one stand-in, each with the rule screen of their own
// session on the same rule: a save of a field the other changed meanwhile is
// reported through the reconcile dialog and stores nothing; saves of different
// fields are both kept.
#include <QLineEdit>

#include "client/commissions/MntRegra.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "tests/client/commissions/SeletorComissaoFixture.h"

namespace {

using namespace commissions;

const QString kAlteradoPorOutro = QStringLiteral("Registro não encontrado ou alterado por outro usuário.");

class RegraConcorrente : public comissao::Comissao {
protected:
    comissao::Globais globais{cliente};
    comissao::Cliente outro{servidor->port()};
    TfrmMntRegra* primeira = nullptr;
    TfrmMntRegra* segunda = nullptr;
    int regra = 0;

    void SetUp() override
    {
        regra = Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = 'VEICULOS PERCENTUAL FIXO'"));
        primeira = ui::createForm<TfrmMntRegra>(&dm);
        segunda = ui::createForm<TfrmMntRegra>(outro.dm.get());
        for (TfrmMntRegra* tela : {primeira, segunda}) {
            tela->show();
            tela->btnLimparClick();
            tela->edtRegra->setText(QString::number(regra));
            tela->btnProcurarClick();
        }
    }
    void TearDown() override
    {
        delete primeira;
        delete segunda;
    }

    // Edits one field of the shown rule on `tela` and presses post.
    static void Grava(TfrmMntRegra* tela, TdmVazozidizIzovezodazor& modulo, const char* campo, const QString& valor)
    {
        tela->navManutencao->BtnClick(nbEdit);
        modulo.cdsRegra.FieldByName(QString::fromLatin1(campo)).SetAsString(valor);
        tela->navManutencao->BtnClick(nbPost);
    }
    QString Gravado(const char* campo)
    {
        return conexao.ExecutaSQLString(
            QStringLiteral("select %1 from MCC_REGRA where COD_REGRA = %2").arg(QLatin1String(campo)).arg(regra));
    }
};

TEST_F(RegraConcorrente, OMesmoCampoEhRecusadoAoSegundo)
{
    ASSERT_GT(regra, 0);
    Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA U1"));
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);

    dialogos.expectReconcile(raSkip);
    Grava(segunda, *outro.dm, "DES_REGRA", QStringLiteral("REGRA U2"));
    ASSERT_FALSE(dialogos.asked().isEmpty());
    EXPECT_EQ(dialogos.asked().last().text, kAlteradoPorOutro);
    EXPECT_EQ(outro.dm->cdsRegra.State(), dsEdit);  // the second user's text is still there to decide on
    EXPECT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA U1"));
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("DES_REGRA")).AsString(), QStringLiteral("REGRA U1"));
}

TEST_F(RegraConcorrente, CamposDiferentesSaoGravadosPelosDois)
{
    ASSERT_GT(regra, 0);
    ASSERT_EQ(Gravado("ATIVA"), QStringLiteral("S"));
    Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA U1"));
    Grava(segunda, *outro.dm, "ATIVA", QStringLiteral("N"));
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(outro.dm->cdsRegra.State(), dsBrowse);
    EXPECT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA U1"));
    EXPECT_EQ(Gravado("ATIVA"), QStringLiteral("N"));
}

}  // namespace
