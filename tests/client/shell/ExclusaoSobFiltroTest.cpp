// Deleting under the result list's filter row, on the vacations screen opened
// from the main window's toolbar: the question names the record the list
// shows, and after the delete the current record is one the list shows (the
// nearest row) or, the list showing none, no record at all: the page shows
// nothing and Ctrl+Delete reaches nothing the list hides.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntFerias.h"
#include "client/components/EditSelRegistro.h"
#include "client/shell/TfrmLogin.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TMaskEdit.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/data/DateTime.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Skins.h"
#include "platform/ui/GridModel.h"
#include "tests/client/shell/DatasCadastroFixture.h"

namespace {

// The first data row the list shows.
int primeiraLinha(ui::GridWidget* lista)
{
    for (int r = 0; r < lista->model()->displayRowCount(); ++r)
        if (lista->model()->sourceRowOfDisplay(r) >= 0)
            return r;
    return -1;
}

// The main window as the user gets it: logged in from the command line and
// shown (offscreen).
class ExclusaoSobFiltro : public shelltest::DatasCadastro {
protected:
    // The salesperson of dealership 1.1 whose name starts with `nome`.
    int vendedor(const char* nome)
    {
        return conexao.ExecutaSQLInteger(
            QStringLiteral("select min(USU.USUARIO) from GER_USUARIO USU, FAT_VENDEDOR VEN where USU.USUARIO = "
                           "VEN.USUARIO and VEN.EMPRESA = 1 and VEN.REVENDA = 1 and USU.NOME like '%1%'")
                .arg(QString::fromLatin1(nome)));
    }
    QString nomeDe(int usuario)
    {
        return Texto(QStringLiteral("select NOME from GER_USUARIO where USUARIO = %1").arg(usuario));
    }
    int ausencias()
    {
        return conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_FERIAS"));
    }
    // The toolbar's "Férias", "Todos", "&Procurar", the filter row's
    // "Usuário" typed, a double-click on the first row shown: the screen on
    // the record page, the focus in "Início".
    TfrmMntFerias* abreFiltrada(const QString& filtro)
    {
        TfrmMntFerias* tela = abreFerias();
        if (!tela)
            return nullptr;
        ui::GridWidget* lista = tela->vwResultado->gridWidget();
        QLineEdit* filtroUsuario = lista->filterEdit(QStringLiteral("USUARIO"));
        if (!filtroUsuario)
            return nullptr;
        QTest::mouseClick(filtroUsuario, Qt::LeftButton);
        QTest::keyClicks(filtroUsuario, filtro);
        QCoreApplication::processEvents();
        QTableView* vista = lista->view();
        const QModelIndex primeira = vista->model()->index(primeiraLinha(lista), 0);
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(primeira).center());
        QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(primeira).center());
        QTest::mouseClick(tela->edtInicio->Edit(), Qt::LeftButton);
        return tela;
    }
    // FERNANDA away 5 to 9 January and 2 to 6 March 2026, TATIANA 2 to 6
    // February, and no other absence.
    void tresAusencias(int& tatiana, int& fernanda)
    {
        tatiana = vendedor("TATIANA");
        fernanda = vendedor("FERNANDA");
        ASSERT_GT(tatiana, 0);
        ASSERT_GT(fernanda, 0);
        Sql(QStringLiteral("delete from MCC_FERIAS;"
                           "insert into MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM) values (%1, %3, %4);"
                           "insert into MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM) values (%2, %5, %6);"
                           "insert into MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM) values (%1, %7, %8);")
                .arg(fernanda)
                .arg(tatiana)
                .arg(EncodeDate(2026, 1, 5))
                .arg(EncodeDate(2026, 1, 9))
                .arg(EncodeDate(2026, 2, 2))
                .arg(EncodeDate(2026, 2, 6))
                .arg(EncodeDate(2026, 3, 2))
                .arg(EncodeDate(2026, 3, 6)));
    }
    static void ctrlDelete(TfrmMntFerias* tela)
    {
        QTest::keyClick(tela->edtInicio->Edit(), Qt::Key_Delete, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    // The rows the list shows.
    static int linhas(TfrmMntFerias* tela)
    {
        ui::GridModel* modelo = tela->vwResultado->gridWidget()->model();
        int n = 0;
        for (int r = 0; r < modelo->displayRowCount(); ++r)
            n += modelo->sourceRowOfDisplay(r) >= 0 ? 1 : 0;
        return n;
    }
};

// TATIANA's one absence between FERNANDA's: filtered to "TATIANA" the list
// shows one row; Ctrl+Delete asks about it by name and "Sim" deletes it. The
// list is then empty, and so is the page (FERNANDA's absence is not shown,
// ✖ is off, ✚ on), and Ctrl+Delete asks nothing and deletes nothing.
TEST_F(ExclusaoSobFiltro, TheLastRowShownDeletedLeavesNoRecordToDelete)
{
    int tatiana = 0, fernanda = 0;
    ASSERT_NO_FATAL_FAILURE(tresAusencias(tatiana, fernanda));
    TfrmMntFerias* tela = abreFiltrada(QStringLiteral("TATIANA"));
    ASSERT_NE(tela, nullptr);
    ASSERT_EQ(linhas(tela), 1);
    ASSERT_EQ(tela->edtVendedor->edit()->text(), QString::number(tatiana));

    dialogos.expectMessage(QStringLiteral("Excluir este registro?\n") + nomeDe(tatiana) + QStringLiteral(" - 02/02/2026 - 06/02/2026"),
                           mrYes);
    ctrlDelete(tela);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(ausencias(), 2);
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1").arg(tatiana)), 0);

    EXPECT_EQ(linhas(tela), 0);
    // The dataset holds what the list shows: no record, and one may be inserted.
    EXPECT_TRUE(tela->dtsCadastro->DataSet()->IsEmpty());
    EXPECT_TRUE(tela->navManutencao->Button(nbInsert)->isEnabled());
    EXPECT_EQ(tela->edtVendedor->edit()->text(), QString());
    EXPECT_EQ(tela->edtInicio->Edit()->text().remove(QRegularExpression(QStringLiteral("[^0-9]"))), QString());
    EXPECT_FALSE(tela->navManutencao->Button(nbDelete)->isEnabled());
    ctrlDelete(tela);  // the scripted dialogs fail on any question
    EXPECT_EQ(ausencias(), 2);

    // The filter row emptied shows the records again, and the page one of them.
    QLineEdit* filtroUsuario = tela->vwResultado->gridWidget()->filterEdit(QStringLiteral("USUARIO"));
    filtroUsuario->clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(linhas(tela), 2);
    EXPECT_NE(tela->dtsCadastro->State(), dsInactive);
}

// FERNANDA's two absences around TATIANA's: filtered to "FERNANDA" the list
// shows two rows; the first deleted, the current record is FERNANDA's other
// absence (the row the list shows next), never TATIANA's, and the next
// Ctrl+Delete names and deletes that one.
TEST_F(ExclusaoSobFiltro, AfterADeleteTheCurrentRecordIsTheNextRowShown)
{
    int tatiana = 0, fernanda = 0;
    ASSERT_NO_FATAL_FAILURE(tresAusencias(tatiana, fernanda));
    TfrmMntFerias* tela = abreFiltrada(QStringLiteral("FERNANDA"));
    ASSERT_NE(tela, nullptr);
    ASSERT_EQ(linhas(tela), 2);
    const QString fernandaNome = nomeDe(fernanda);
    dialogos.expectMessage(QStringLiteral("Excluir este registro?\n") + fernandaNome + QStringLiteral(" - 05/01/2026 - 09/01/2026"), mrYes);
    ctrlDelete(tela);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(linhas(tela), 1);
    EXPECT_EQ(tela->edtVendedor->edit()->text(), QString::number(fernanda));

    dialogos.expectMessage(QStringLiteral("Excluir este registro?\n") + fernandaNome + QStringLiteral(" - 02/03/2026 - 06/03/2026"), mrYes);
    ctrlDelete(tela);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1").arg(fernanda)), 0);
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1").arg(tatiana)), 1);
}

}  // namespace
