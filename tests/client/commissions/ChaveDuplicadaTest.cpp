// A new scheme typed with the key of a stored one, saved on the scheme screen
// as the user does: the table's key refuses it, and the refusal names the
// whole key (company, dealership and code) by the labels the screen shows,
// never by its columns; the new scheme stays in editing and the stored one
// is untouched.
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntFormulaComissao.h"
#include "client/components/EditSelRegistro.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "tests/client/commissions/TelaComissaoFixture.h"

namespace {

class ChaveDuplicada : public comissao::TelaAberta<TfrmMntFormulaComissao> {};

TEST_F(ChaveDuplicada, ARecusaNomeiaAChaveInteiraPelosRotulos)
{
    const QString daOficina = QStringLiteral(" from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 and DES_COMISSAO = 'OFICINA'");
    const int existente = Conta(QStringLiteral("select COD_COMISSAO") + daOficina);
    ASSERT_GT(existente, 0);
    QTest::mouseClick(tela->navManutencao->Button(nbInsert), Qt::LeftButton);
    TClientDataSet& comissao = dm.cdsComissao;
    ASSERT_EQ(comissao.State(), dsInsert);

    const auto digita = [](QWidget* edit, const QString& texto) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, texto);
    };
    digita(tela->edtCodigo, QString::number(existente));
    digita(tela->edtDescricao, QStringLiteral("repetida"));
    // The key is refused as soon as it is whole (the dealership typed last);
    // the save is refused again, should the user go on.
    const QString recusa = QStringLiteral("Já existe um registro com estes valores em \"Empresa\", \"Revenda\" e \"Código\".");
    dialogos.expectMessage(recusa, mrOk);
    for (TDBEditSelRegistro* chave : {tela->edtEmpresa, tela->edtRevenda}) {
        digita(chave->edit(), QStringLiteral("1"));
        QTest::keyClick(chave->edit(), Qt::Key_Tab);
    }
    // The salespeople come from their picker (the edit is read-only).
    comissao.FieldByName(QStringLiteral("VENDEDOR")).SetAsString(QStringLiteral("10"));

    dialogos.expectReconcile(raSkip);
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    ASSERT_FALSE(dialogos.asked().isEmpty());
    EXPECT_EQ(dialogos.asked().last().text, recusa);
    EXPECT_NE(comissao.State(), dsBrowse);
    EXPECT_EQ(Conta(QStringLiteral("select count(*)") + daOficina), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_COMISSAO where DES_COMISSAO = 'REPETIDA'")), 0);
}

}  // namespace
