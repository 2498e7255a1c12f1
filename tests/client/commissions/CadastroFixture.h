#pragma once
// The commission set-up screens on the commission screens' fixture, with the
// database changed behind the server's back where a test needs it, and the
// demo salesperson with two absences in 2026 (9 to 20 March, 20 April to
// 8 May).
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include "client/components/TDBDatePicker.h"
#include "client/components/TMaskEdit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/commissions/TelaComissaoFixture.h"

namespace comissao {

class Cadastro : public TelaComissao {
protected:
    // Changes the database behind the server's back (its next statement sees it).
    void Banco(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }
    // The salesperson of dealership 1.1 with two absences in 2026.
    int VendedorComDuasAusencias()
    {
        return Conta(QStringLiteral("select USUARIO from MCC_FERIAS where DTA_FERIAS_INI = "
                                    "to_date('20/04/2026','dd/mm/yyyy')"));
    }
};

// A double-click on the row of `codigo` (the first column) in the result grid
// of a screen with a query tab: the record tab on that record.
template <class Tela>
void abrePelaLinha(Tela& tela, int codigo)
{
    QTableView* visao = tela.vwResultado->gridWidget()->view();
    for (int linha = 0; linha < visao->model()->rowCount(); ++linha) {
        const QModelIndex i = visao->model()->index(linha, 0);
        if (i.data().toInt() != codigo)
            continue;
        visao->scrollTo(i);
        const QPoint ponto = visao->visualRect(i).center();
        QTest::mouseClick(visao->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(visao->viewport(), Qt::LeftButton, {}, ponto);
        ASSERT_EQ(tela.pgePrincipal->currentWidget(), tela.tabManutencao);
        return;
    }
    FAIL() << "not listed: " << codigo;
}

// The grid's highlight (its selection), its current row, its row marker and
// the record `codigo` the form shows (looked up in the first column): the same
// row, or none at all when the grid does not show the record.
inline void confereDestaque(ui::GridWidget& grade, int codigo)
{
    QTableView* visao = grade.view();
    int mostrada = -1;
    for (int linha = 0; linha < visao->model()->rowCount(); ++linha)
        if (visao->model()->index(linha, 0).data().toInt() == codigo)
            mostrada = linha;
    EXPECT_EQ(visao->currentIndex().isValid() ? visao->currentIndex().row() : -1, mostrada);
    EXPECT_EQ(grade.model()->indicatorRow(), mostrada);
    QList<int> selecionadas;
    for (const QModelIndex& i : visao->selectionModel()->selectedRows())
        selecionadas << i.row();
    EXPECT_EQ(selecionadas, mostrada < 0 ? QList<int>() : QList<int>{mostrada});
}

// A screen of kind Tela as the toolbar opens it: a document window of the
// main window, at the size the main window opens.
template <class Tela>
class NaJanela : public Cadastro {
protected:
    void SetUp() override
    {
        Cadastro::SetUp();
        principal.setAttribute(Qt::WA_DontShowOnScreen);
        principal.resize(1280, 800);
        principal.show();
        QApplication::setActiveWindow(&principal);
    }
    void TearDown() override
    {
        if (tela)
            delete tela->subWindow();
        liberaFechadas();
        Cadastro::TearDown();
    }
    template <class... Args>
    void abre(Args&&... args)
    {
        tela = principal.OpenOnce<Tela>(std::forward<Args>(args)...);
        QApplication::setActiveWindow(&principal);
    }
    // Types the digits of a date into a picker, as a user who clicks it.
    static void digitaData(TDBDatePicker* picker, const QString& digitos)
    {
        TMaskEdit* edit = picker->Edit();
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, digitos);
    }
    // Empties a text field as a user does: a click, Ctrl+A, Backspace.
    static void apagaTexto(QLineEdit* edit)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
    }

    ui::MdiMainWindow principal;
    QPointer<Tela> tela;
};

}  // namespace comissao
