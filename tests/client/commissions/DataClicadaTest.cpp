// The date edits typed into as a user does: a click anywhere in the edit,
// then the digits. Both kinds of picker, on the vacations screen as the main
// window opens it: the search's days and the absence's first and last day.
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "client/commissions/MntFerias.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TDatePicker.h"
#include "client/components/TMaskEdit.h"
#include "client/utils/uFormularios.h"
#include "platform/data/DateTime.h"
#include "platform/ui/DBNavigator.h"
#include "tests/client/commissions/CadastroFixture.h"

namespace {

class DataClicada : public comissao::NaJanela<TfrmMntFerias> {
protected:
    void SetUp() override
    {
        NaJanela::SetUp();
        abre(nullptr, &dm);
    }
    // A click at `x` of the picker's edit (a share of its width), the digits
    // of 10 April 2025 and Tab: the edit shows that day and the picker holds it.
    template <class Picker>
    void digitaClicandoEm(Picker* picker, double x)
    {
        TMaskEdit* edit = picker->Edit();
        ASSERT_TRUE(edit->isVisible() && edit->isEnabled());
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(int(edit->width() * x), edit->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, QStringLiteral("10042025"));
        EXPECT_EQ(edit->text(), QStringLiteral("10/04/2025"));
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(picker->Date(), EncodeDate(2025, 4, 10));
    }
};

// Wherever the click falls (the start, the middle of the month, past the
// year), on an empty edit or one holding a date, the digits typed fill the
// day, the month and the year: the date stored is the one typed, never
// "11/00/4202" or a valid "16/12/2100" made of the digits out of place.
TEST_F(DataClicada, DigitsTypedAfterAClickAnywhereAreTheDate)
{
    const double pontos[] = {0.05, 0.25, 0.5, 0.95};
    for (TDatePicker* filtro : {tela->edtDataIniCon, tela->edtDataFimCon})
        for (double x : pontos) {
            SCOPED_TRACE(filtro->objectName().toStdString() + " at " + std::to_string(x));
            filtro->Clear();
            digitaClicandoEm(filtro, x);
            filtro->SetDate(EncodeDate(2026, 12, 31));
            digitaClicandoEm(filtro, x);
        }
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    QTest::mouseClick(tela->navManutencao->Button(nbInsert), Qt::LeftButton);
    ASSERT_EQ(dm.cdsFerias.State(), dsInsert);
    for (TDBDatePicker* dia : {tela->edtInicio, tela->edtFim})
        for (double x : pontos) {
            SCOPED_TRACE(dia->objectName().toStdString() + " at " + std::to_string(x));
            digitaClicandoEm(dia, x);
        }
    EXPECT_EQ(dm.cdsFerias.FieldByName(QStringLiteral("DTA_FERIAS_INI")).AsDateTime(), EncodeDate(2025, 4, 10));
    QTest::mouseClick(tela->navManutencao->Button(nbCancel), Qt::LeftButton);
}

}  // namespace
