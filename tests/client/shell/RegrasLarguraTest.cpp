// The rules screen opened from the toolbar of a main window with room for
// it: the screen opens as wide as its kind pages ask, so no page, sub-page or
// the cost formula's lines are cut at the right until scrolled.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntRegra.h"
#include "tests/client/shell/MenuFixture.h"

namespace {

using LarguraRegras = shelltest::RoadLogada;

TEST_F(LarguraRegras, WithRoomTheKindPagesOpenWhole)
{
    TfrmMenu& m = abre();
    m.showNormal();
    m.resize(1600, 1000);
    QApplication::processEvents();
    QTest::mouseClick(m.btnRegras, Qt::LeftButton);
    auto* tela = qobject_cast<TfrmMntRegra*>(m.tela("btnRegras"));
    ASSERT_NE(tela, nullptr);
    QApplication::processEvents();
    auto* janela = qobject_cast<QMdiSubWindow*>(tela->parentWidget());
    ASSERT_NE(janela, nullptr);
    QMdiArea* area = m.mdiArea();
    EXPECT_TRUE(area->viewport()->rect().contains(janela->geometry()))
        << janela->geometry().x() << "+" << janela->geometry().width() << " in " << area->viewport()->width();

    // The record, and inside it the kind pages, scroll sideways only when
    // the window cannot show them whole.
    auto* paginas = tela->findChild<QScrollArea*>(QStringLiteral("scrTipoRegra"));
    ASSERT_NE(paginas, nullptr);
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    for (int p = commissions::pgVeiculos; p <= commissions::pgAgendamento; ++p) {
        tela->pgcTipoRegra->setTabVisible(p, true);
        tela->pgcTipoRegra->setCurrentIndex(p);
        QTabWidget* subPaginas = tela->pgcSubTipo[size_t(p)];
        for (int s = 0; s < subPaginas->count(); ++s) {
            SCOPED_TRACE(tela->pgcTipoRegra->tabText(p).toStdString() + " / " + subPaginas->tabText(s).toStdString());
            subPaginas->setCurrentIndex(s);
            QApplication::processEvents();
            for (QScrollArea* rolagem : {tela->scrCentral, paginas})
                EXPECT_EQ(rolagem->horizontalScrollBar()->maximum(), 0)
                    << rolagem->objectName().toStdString() << ": " << rolagem->widget()->width() << " in "
                    << rolagem->viewport()->width();
        }
    }
}

}  // namespace
