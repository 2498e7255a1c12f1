// The reconcile dialog's "Corrigir" on the permissions screen: a corrected
// record passes the checks the screen's save runs (its user and scheme type
// required), refused in the screen's words with nothing sent.
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntPermissoes.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "tests/client/commissions/ConciliacaoNaTela.h"
#include "tests/client/commissions/TelaComissaoFixture.h"

namespace {

class CorrecaoConferida : public comissao::TelaComissao {};

TEST_F(CorrecaoConferida, APermissionCorrectedWithoutItsUserIsRefusedAsItsSaveRefusesIt)
{
    std::unique_ptr<TfrmMntPermissoes> tela(ui::createForm<TfrmMntPermissoes>(nullptr, &dm));
    tela->show();
    QApplication::setActiveWindow(tela.get());
    TClientDataSet& ds = dm.cdsPermissoes;
    ASSERT_FALSE(ds.IsEmpty());
    const QString onde = QStringLiteral(" where USUARIO = %1 and TIPO_FORMULA = %2")
                             .arg(ds.FieldByName(QStringLiteral("USUARIO")).AsInteger())
                             .arg(ds.FieldByName(QStringLiteral("TIPO_FORMULA")).AsInteger());
    TAplicacao aplColega;
    TdmConexao colega{&aplColega};
    teste::ConectaDireto(aplColega, colega, servidor->port());
    ASSERT_TRUE(colega.ExecutaDML(QStringLiteral("update MCC_PERMISSAO set TIPO_PERMISSAO = '001'") + onde));

    QTest::mouseClick(tela->navCadastro->Button(nbEdit), Qt::LeftButton);
    tela->clxPermissao->setStates(QStringLiteral("100"));
    const QString recusa = QStringLiteral("Campo requerido não informado. [Usuário]");
    dialogos.expectMessage(recusa, mrOk);
    {
        comissao::ConciliacaoNaTela conciliacao(dialogos);
        conciliacao.acao = QStringLiteral("Corrigir");
        conciliacao.correcoes = {{QStringLiteral("Usuário"), QStringLiteral(" ")}};
        // The user's code as it was: no correction, the record sent as typed.
        conciliacao.depoisDaRecusa = {
            {QStringLiteral("Usuário"), ds.FieldByName(QStringLiteral("USUARIO")).AsString()}};
        QTest::mouseClick(tela->navCadastro->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
        EXPECT_EQ(conciliacao.vistos.size(), 1);
    }
    EXPECT_EQ(dialogos.pending(), 0);
    ASSERT_FALSE(dialogos.asked().isEmpty());
    EXPECT_EQ(dialogos.asked().last().text, recusa);
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_PERMISSAO from MCC_PERMISSAO") + onde), QStringLiteral("100"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERMISSAO where USUARIO is null")), 0);
    EXPECT_EQ(ds.State(), dsBrowse);
}

}  // namespace
