// The keyboard stays in the screen: every screen with a list that the main
// window's toolbar opens takes the focus as it shows (Esc, typed on the main
// window as a user types it, reaches the screen at once and closes it), and
// a list's cell edited and left by Return or Tab keeps the focus in its list:
// Down moves to the next row, a digit edits the cell again, Esc answers.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string_view>

#include "client/commissions/MntLayoutArquivo.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "tests/client/shell/MenuFixture.h"

namespace {

struct TelaComLista {
    const char* botao;
    // Esc, with nothing being edited, closes the screen from the control that
    // takes the focus as it opens (the base screens answer Esc in their
    // edits; some open on a picker's button or on their list, as the system
    // places them).
    bool escFecha;
};

void PrintTo(const TelaComLista& t, std::ostream* os)
{
    *os << t.botao;
}

QString nomeDoFoco()
{
    QWidget* foco = QApplication::focusWidget();
    if (!foco)
        return QStringLiteral("(nenhum)");
    return QString::fromLatin1(foco->metaObject()->className()) + QLatin1Char(' ') + foco->objectName() +
           QStringLiteral(" em ") + (foco->window() ? foco->window()->objectName() : QString());
}

class FocoDasTelas : public shelltest::RoadLogada {
protected:
    // The screen of `botao`, opened as the toolbar (or, for the permissions,
    // whose button stands hidden, the main window's handler) opens it.
    QWidget* abreTela(TfrmMenu& m, const char* botao)
    {
        QApplication::setActiveWindow(&m);
        // The buttons of these stand hidden: the main window's handlers open them.
        if (std::string_view(botao) == "btnPermissoes") {
            m.btnPermissoesClick();
        } else if (std::string_view(botao) == "btnExtras") {
            m.btnExtrasClick();
        } else if (std::string_view(botao) == "btnLog") {
            m.btnLogClick();
        } else {
            auto* b = m.findChild<QToolButton*>(QString::fromLatin1(botao));
            if (!b)
                return nullptr;
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        return m.tela(botao);
    }
    static bool focoEm(QWidget* tela)
    {
        QWidget* foco = QApplication::focusWidget();
        return tela && foco && (foco == tela || tela->isAncestorOf(foco));
    }
};

class FocoAoAbrir : public FocoDasTelas, public ::testing::WithParamInterface<TelaComLista> {};

TEST_P(FocoAoAbrir, TheScreenTakesTheKeyboardAsItOpensAndEscClosesIt)
{
    const TelaComLista& t = GetParam();
    TfrmMenu& m = abre();
    QPointer<QWidget> tela = abreTela(m, t.botao);
    ASSERT_TRUE(tela);
    EXPECT_TRUE(focoEm(tela)) << nomeDoFoco().toStdString();
    if (!t.escFecha)
        return;
    QTest::keyClick(m.windowHandle(), Qt::Key_Escape);
    liberaFechadas();
    EXPECT_TRUE(tela.isNull() || !tela->isVisible()) << nomeDoFoco().toStdString();
    EXPECT_EQ(dialogos.pending(), 0);
}

INSTANTIATE_TEST_SUITE_P(Telas, FocoAoAbrir,
                         ::testing::Values(TelaComLista{"btnFerias", true}, TelaComLista{"btnRegras", false},
                                           TelaComLista{"btnFormulas", false}, TelaComLista{"btnPeriodo", false},
                                           TelaComLista{"btnPermissoes", false}, TelaComLista{"btnExtras", false},
                                           TelaComLista{"btnLog", false}, TelaComLista{"btnLayoutArquivo", true},
                                           TelaComLista{"btnCalculo", false}),
                         [](const auto& info) { return std::string(info.param.botao); });

// "Campos Selecionados" of Layout Txt: the width of its first field typed and
// left by Return or Tab; then each key a user goes on with.
TEST_F(FocoDasTelas, AfterAChosenFieldsCellIsEditedTheKeysStayInTheList)
{
    Sql(QStringLiteral("update MCC_LAYOUT_ARQUIVO set SELECIONADO = 'S', ORDEM = COD_CAMPO, TAMANHO = 10, DECIMAIS = 0"));
    const struct {
        const char* nome;
        Qt::Key sai;     // how the cell is left
        Qt::Key depois;  // the key that follows
    } casos[] = {
        {"Return, Down", Qt::Key_Return, Qt::Key_Down},
        {"Tab, Down", Qt::Key_Tab, Qt::Key_Down},
        {"Return, a digit", Qt::Key_Return, Qt::Key_7},
        {"Tab, a digit", Qt::Key_Tab, Qt::Key_7},
        {"Return, Esc", Qt::Key_Return, Qt::Key_Escape},
        {"Tab, Esc", Qt::Key_Tab, Qt::Key_Escape},
    };
    TfrmMenu& m = abre();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(QStringLiteral("update MCC_LAYOUT_ARQUIVO set TAMANHO = 10"));
        QPointer<QWidget> tela = abreTela(m, "btnLayoutArquivo");
        auto* layout = qobject_cast<TfrmMntLayoutArquivo*>(tela.data());
        ASSERT_NE(layout, nullptr);
        ui::GridWidget& lista = *layout->vwSelecionados->gridWidget();
        QTableView* vista = lista.view();
        int tamanho = -1;
        for (int c = 0; c < lista.model()->visibleColumnCount(); ++c)
            if (lista.model()->visibleColumn(c).fieldName == QLatin1String("TAMANHO"))
                tamanho = c;
        ASSERT_GE(tamanho, 0);
        const QModelIndex celula = vista->model()->index(0, tamanho);
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(celula).center());
        // The first digit opens the cell's editor with it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << nomeDoFoco().toStdString();
        QTest::keyClick(editor, Qt::Key_2);
        QTest::keyClick(editor, c.sai);
        QCoreApplication::processEvents();
        EXPECT_TRUE(QApplication::focusWidget() && QApplication::focusWidget()->isVisible()) << nomeDoFoco().toStdString();
        EXPECT_EQ(vista->model()->index(0, tamanho).data(Qt::DisplayRole).toString(), QStringLiteral("12"));
        ASSERT_TRUE(focoEm(tela)) << nomeDoFoco().toStdString();
        const int linha = vista->currentIndex().row();
        QTest::keyClick(m.windowHandle(), c.depois);
        QCoreApplication::processEvents();
        switch (c.depois) {
        case Qt::Key_Down:
            EXPECT_TRUE(focoEm(tela)) << nomeDoFoco().toStdString();
            EXPECT_EQ(vista->currentIndex().row(), linha + 1);
            break;
        case Qt::Key_7: {
            // A digit opens the current cell's editor with it.
            auto* outro = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(outro, nullptr) << nomeDoFoco().toStdString();
            EXPECT_TRUE(focoEm(tela));
            EXPECT_EQ(outro->text(), QStringLiteral("7"));
            QTest::keyClick(outro, Qt::Key_Escape);
            break;
        }
        case Qt::Key_Escape:
            // Cancelar: nothing stored.
            liberaFechadas();
            EXPECT_TRUE(tela.isNull() || !tela->isVisible());
            EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_LAYOUT_ARQUIVO where TAMANHO = 12")), 0);
            break;
        default:
            break;
        }
        if (tela) {
            tela->close();
            liberaFechadas();
        }
        EXPECT_EQ(dialogos.pending(), 0);
    }
}

}  // namespace
