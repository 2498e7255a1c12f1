/*
 * Exercises the helpers that present a Qt widget tree as a form of named components, along with
 * timer suspension and keyboard use of a toolbar. Most tests build a SampleForm, whose nested
 * tabs, group box, panels, frame and timer give the walks something to descend into or stop at.
 * The listing tests compare object names joined in order, so both membership and sequence count.
 * The value tests fill, read and clear the same controls through the generic functions, and the
 * event tests send Qt events straight to the widgets. Nothing in SampleForm is shown; the toolbar
 * test builds its own window, because it depends on real focus.
 */
#include "platform/data/Exceptions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Timers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using ui::ControlKind;

namespace {

// Builds a named child and puts it in the parent's layout when there is one. A parent that should
// lay out its children therefore needs its layout before the first call; without one the child is
// merely parented.
template <class T, class... A>
T* make(QWidget* parent, const char* name, A&&... args)
{
    // The parent goes last because that is where Qt widget constructors take it, so any extra
    // arguments come before it.
    T* w = new T(std::forward<A>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    if (parent && parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

// A filter screen: a page control with two tab sheets, a group box and a panel
// inside the first, a panel outside, a frame with its own control, a timer.
struct SampleForm {
    SampleForm()
    {
        form = std::make_unique<ui::Form>();
        form->setObjectName(QStringLiteral("frmTeste"));
        new QVBoxLayout(form.get());
        pge = make<QTabWidget>(form.get(), "pgePrincipal");
        // Created without a parent: addTab() moves the page into the tab widget, which owns it
        // from then on.
        tabFiltro = new QWidget;
        tabFiltro->setObjectName(QStringLiteral("tabFiltro"));
        new QVBoxLayout(tabFiltro);
        pge->addTab(tabFiltro, QStringLiteral("Filtro"));
        tabOutra = new QWidget;
        tabOutra->setObjectName(QStringLiteral("tabOutra"));
        pge->addTab(tabOutra, QStringLiteral("Outra"));
        edtA = make<QLineEdit>(tabFiltro, "edtA");
        grp = make<QGroupBox>(tabFiltro, "grpOpcoes");
        new QVBoxLayout(grp);
        chkB = make<QCheckBox>(grp, "chkB");
        clbC = make<TCheckListBox>(grp, "clbC");
        clbC->setItems({QStringLiteral("A"), QStringLiteral("B")});
        rgpD = make<TRadioGroup>(grp, "rgpD");
        rgpD->setItems({QStringLiteral("Todos"), QStringLiteral("Ativos"), QStringLiteral("Inativos")});
        pnl = make<QFrame>(tabFiltro, "pnlX");
        new QVBoxLayout(pnl);
        cbxE = make<QComboBox>(pnl, "cbxE");
        cbxE->addItems({QStringLiteral("Um"), QStringLiteral("Dois")});
        // Adding items to an empty combo box selects the first one. Going back to -1 leaves the
        // combo without a value, which the checks on an untouched form rely on.
        cbxE->setCurrentIndex(-1);
        speF = make<QSpinBox>(pnl, "speF");
        edtOutra = make<QLineEdit>(tabOutra, "edtOutra");
        // A plain QWidget with no kind set, later expected to count as a Panel. It has no layout,
        // so edtFora is only parented to it.
        pnlFora = make<QWidget>(form.get(), "pnlFora");
        edtFora = make<QLineEdit>(pnlFora, "edtFora");
        fra = make<QWidget>(form.get(), "fraX");
        // The class is the same as pnlFora's, so the kind has to be stated for this widget to act
        // as a frame that owns the controls inside it.
        ui::setKind(fra, ControlKind::Frame);
        edtNoFrame = make<QLineEdit>(fra, "edtNoFrame");
        tmr = new QTimer(form.get());
        tmr->setObjectName(QStringLiteral("tmrX"));
    }
    // Owns the whole tree. The raw pointers below are its descendants and are valid only while the
    // form lives.
    std::unique_ptr<ui::Form> form;
    QTabWidget* pge;
    QWidget *tabFiltro, *tabOutra, *pnlFora, *fra;
    QGroupBox* grp;
    QFrame* pnl;
    QLineEdit *edtA, *edtOutra, *edtFora, *edtNoFrame;
    QCheckBox* chkB;
    TCheckListBox* clbC;
    TRadioGroup* rgpD;
    QComboBox* cbxE;
    QSpinBox* speF;
    QTimer* tmr;
};

// Turns a list into one string, so a single comparison covers the count, the names and their
// order. It relies on object names having no spaces.
std::string names(const QList<QObject*>& list)
{
    QStringList out;
    for (QObject* o : list)
        out << o->objectName();
    return out.join(u' ').toStdString();
}

std::string joined(const QStringList& l) { return l.join(u' ').toStdString(); }

}  // namespace

// The order is creation order among siblings, taken depth first: tabOutra was created before edtA,
// yet it comes after everything on tabFiltro. The frame itself is listed under the form, while
// edtNoFrame is not.
TEST(Controls, ComponentsInCreationOrderWithOwnerParentAndKind)
{
    SampleForm s;
    EXPECT_EQ(names(ui::components(s.form.get())),
              joined(QStringList{"pgePrincipal", "tabFiltro", "edtA", "grpOpcoes", "chkB", "clbC", "rgpD", "pnlX", "cbxE",
                           "speF", "tabOutra", "edtOutra", "pnlFora", "edtFora", "fraX", "tmrX"}));
    // The frame owns its own control.
    EXPECT_EQ(names(ui::components(s.fra)), "edtNoFrame");
    EXPECT_EQ(ui::ownerOf(s.edtNoFrame), s.fra);
    EXPECT_EQ(ui::ownerOf(s.chkB), s.form.get());

    // Qt's own parent of a tab page is the stacked widget inside the QTabWidget; parentOf() has to
    // step over it to reach the page control.
    EXPECT_EQ(ui::parentOf(s.tabFiltro), s.pge);  // through the page stack
    EXPECT_EQ(ui::parentOf(s.edtA), s.tabFiltro);
    // The timer is a QObject child of the form, but it isn't a visual control, so it has an owner
    // and no parent control.
    EXPECT_EQ(ui::parentOf(s.tmr), nullptr);

    struct Case {
        QObject* o;
        ControlKind kind;
    };
    const Case kinds[] = {
        {s.pge, ControlKind::PageControl}, {s.tabFiltro, ControlKind::TabSheet}, {s.grp, ControlKind::GroupBox},
        {s.pnl, ControlKind::Panel},       {s.pnlFora, ControlKind::Panel},     {s.fra, ControlKind::Frame},
        {s.edtA, ControlKind::Edit},       {s.chkB, ControlKind::CheckBox},     {s.clbC, ControlKind::CheckListBox},
        {s.rgpD, ControlKind::RadioGroup}, {s.cbxE, ControlKind::ComboBox},     {s.speF, ControlKind::SpinEdit},
        {s.tmr, ControlKind::Timer},       {s.form.get(), ControlKind::Form},
    };
    // Comparing kind names instead of enum values makes a failure readable, and the object name
    // tells which control it was.
    for (const Case& c : kinds)
        EXPECT_EQ(ui::kindName(ui::kindOf(c.o)), ui::kindName(c.kind)) << c.o->objectName().toStdString();

    // edtNoFrame exists but belongs to the frame, so a search in the form returns null.
    // componentByName() is the strict variant: it throws, naming the component, instead of
    // returning null.
    EXPECT_EQ(ui::findComponent(s.form.get(), QStringLiteral("edtNoFrame")), nullptr);
    EXPECT_EQ(ui::componentByName(s.form.get(), QStringLiteral("speF")), s.speF);
    try {
        ui::componentByName(s.form.get(), QStringLiteral("edtNaoExiste"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Componente não encontrado: edtNaoExiste"));
    }
}

// The starting container is left out of its own result, and containers below it are entered as
// they are met. The frame is listed but its edit isn't, and the timer is missing because it is no
// control.
TEST(Controls, WalkGoesIntoContainersOfTheGivenOneOnly)
{
    SampleForm s;
    EXPECT_EQ(names(ui::controlsUnder(s.form.get(), s.tabFiltro)),
              joined(QStringList{"edtA", "grpOpcoes", "chkB", "clbC", "rgpD", "pnlX", "cbxE", "speF"}));
    // From the page control: its sheets, then what lies on each.
    EXPECT_EQ(names(ui::controlsUnder(s.form.get(), s.pge)),
              joined(QStringList{"tabFiltro", "edtA", "grpOpcoes", "chkB", "clbC", "rgpD", "pnlX", "cbxE", "speF", "tabOutra",
                           "edtOutra"}));
    // A frame is not searched.
    EXPECT_EQ(names(ui::controlsUnder(s.form.get(), s.form.get())),
              joined(QStringList{"pgePrincipal", "tabFiltro", "edtA", "grpOpcoes", "chkB", "clbC", "rgpD", "pnlX", "cbxE",
                           "speF", "tabOutra", "edtOutra", "pnlFora", "edtFora", "fraX"}));
}

// QSplitter makes itself the Qt parent of the widgets added to it. The logical parent is still the
// form, while the walk lists the splitter and then the panels with their contents.
TEST(Controls, PanelsInASplitterBelongToTheSplittersParent)
{
    ui::Form form;
    auto* split = new QSplitter(&form);
    split->setObjectName(QStringLiteral("splCentral"));
    auto* left = new QWidget;
    left->setObjectName(QStringLiteral("pnlEsquerdo"));
    split->addWidget(left);
    auto* right = new QWidget;
    right->setObjectName(QStringLiteral("pnlCentral"));
    split->addWidget(right);
    auto* edt = new QLineEdit(right);
    edt->setObjectName(QStringLiteral("edtChave"));
    EXPECT_EQ(ui::parentOf(right), &form);
    EXPECT_EQ(names(ui::controlsUnder(&form, &form)), "splCentral pnlEsquerdo pnlCentral edtChave");
}

TEST(Controls, HoldsValueAndClearPerKind)
{
    SampleForm s;
    // Walks the tab afresh on each call, passing containers as well as fields, so holdsValue()
    // must also cope with a group box or a panel.
    auto anyHolds = [&] {
        for (QObject* c : ui::controlsUnder(s.form.get(), s.tabFiltro))
            if (ui::holdsValue(c))
                return true;
        return false;
    };
    // Holds on an untouched form because the edits are empty, the spin box is at 0, nothing is
    // ticked and the combo was put back to -1.
    EXPECT_FALSE(anyHolds());

    // Each of these alone makes the filter tab hold a value.
    const std::function<void()> fills[] = {
        [&] { s.edtA->setText(QStringLiteral("x")); },
        [&] { s.chkB->setChecked(true); },
        [&] { s.clbC->setChecked(1, true); },
        [&] { s.rgpD->setItemIndex(0); },
        [&] { s.cbxE->setCurrentIndex(1); },
        [&] { s.speF->setValue(3); },
    };
    // The fills share one form, so each step needs the previous clear to have worked. Radio item 0
    // counts as a value here, which means that "nothing chosen" must be distinct from the first
    // item.
    for (const auto& fill : fills) {
        fill();
        EXPECT_TRUE(anyHolds());
        for (QObject* c : ui::controlsUnder(s.form.get(), s.tabFiltro))
            ui::clearValue(c);
        EXPECT_FALSE(anyHolds());
    }
    // An editable combo holds a value by its text.
    s.cbxE->setEditable(true);
    // The text matches neither item, so the index can't tell that the combo is filled; clearing
    // has to empty the text too.
    s.cbxE->setEditText(QStringLiteral("livre"));
    EXPECT_TRUE(ui::holdsValue(s.cbxE));
    ui::clearValue(s.cbxE);
    EXPECT_EQ(s.cbxE->currentText(), QString());
}

TEST(Controls, GetAndSetValuesWithConversion)
{
    SampleForm s;
    ui::setValue(s.edtA, QStringLiteral("abc"));
    ui::setValue(s.chkB, QStringLiteral("True"));
    // One flag per item: A off and B on, which states() gives back as "01".
    ui::setValue(s.clbC, QVariantList{false, true});
    ui::setValue(s.speF, QStringLiteral("12"));
    // An index out of range is handled by kind. With three radio items 9 becomes 2, the last one;
    // with two combo items it becomes -1, no choice.
    ui::setValue(s.rgpD, 9);   // beyond the items: the last one
    ui::setValue(s.cbxE, 9);   // beyond the items: none
    EXPECT_EQ(ui::getValue(s.edtA).toString(), QStringLiteral("abc"));
    EXPECT_EQ(ui::getValue(s.chkB).toBool(), true);
    EXPECT_EQ(ui::getValue(s.clbC).toList(), (QVariantList{false, true}));
    EXPECT_EQ(s.clbC->states(), QStringLiteral("01"));
    EXPECT_EQ(ui::getValue(s.speF).toInt(), 12);
    EXPECT_EQ(ui::getValue(s.rgpD).toInt(), 2);
    EXPECT_EQ(ui::getValue(s.cbxE).toInt(), -1);

    // Text that doesn't convert raises EConvertError: a word for a number, an unknown boolean, and
    // a states text with a character other than 0 or 1. A timer has no value to set, so that write
    // throws too.
    EXPECT_THROW(ui::setValue(s.speF, QStringLiteral("doze")), EConvertError);
    EXPECT_THROW(ui::setValue(s.chkB, QStringLiteral("talvez")), EConvertError);
    EXPECT_THROW(ui::setValue(s.clbC, QStringLiteral("1x")), EConvertError);
    EXPECT_THROW(ui::setValue(s.tmr, 1), Exception);
    EXPECT_EQ(ui::getValue(s.speF).toInt(), 12);  // unchanged by the failed writes
}

TEST(Controls, VisibilityHelpKeywordAndHandlers)
{
    SampleForm s;
    s.edtFora->hide();
    EXPECT_FALSE(ui::isVisibleFlag(s.edtFora));
    // The form was never shown, so QWidget::isVisible() would be false for every control. The flag
    // reflects the control's own setting, not whether it can be seen now.
    EXPECT_TRUE(ui::isVisibleFlag(s.edtOutra));  // on a page that is not showing
    ui::setHelpKeyword(s.edtA, QStringLiteral("Cliente"));
    EXPECT_EQ(ui::helpKeyword(s.edtA), QStringLiteral("Cliente"));
    const QList<ui::ComponentInfo> list = ui::componentList(s.form.get());
    const auto info = std::find_if(list.begin(), list.end(), [&](const ui::ComponentInfo& i) { return i.object == s.edtA; });
    ASSERT_NE(info, list.end());
    EXPECT_EQ(info->owner, s.form.get());
    EXPECT_EQ(info->parent, s.tabFiltro);
    EXPECT_EQ(info->name, QStringLiteral("edtA"));
    EXPECT_EQ(info->kind, ControlKind::Edit);
    EXPECT_TRUE(info->visible);
    EXPECT_EQ(info->helpKeyword, QStringLiteral("Cliente"));

    EXPECT_FALSE(ui::hasOwnKeyHandler(s.edtA));
    QList<int> keys;
    // The key arrives by reference and setting it to 0 consumes it. The handler runs before the
    // edit handles the key, so X is recorded in keys but doesn't reach the text, while Y does
    // both.
    ui::setOnKeyDown(s.edtA, [&](QWidget* sender, int& key, Qt::KeyboardModifiers) {
        EXPECT_EQ(sender, s.edtA);
        keys << key;
        if (key == Qt::Key_X)
            key = 0;  // swallowed
    });
    EXPECT_TRUE(ui::hasOwnKeyHandler(s.edtA));
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(s.edtA, &f2);
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(s.edtA, &x);
    QKeyEvent y(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    QApplication::sendEvent(s.edtA, &y);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_F2, Qt::Key_X, Qt::Key_Y}));
    EXPECT_EQ(s.edtA->text(), QStringLiteral("y"));

    EXPECT_FALSE(ui::hasOwnExitHandler(s.edtOutra));
    // Only sets the mark; no handler is installed by this call.
    ui::markOwnExitHandler(s.edtOutra);
    EXPECT_TRUE(ui::hasOwnExitHandler(s.edtOutra));
    int exits = 0;
    ui::setOnExit(s.edtFora, [&](QWidget*) { ++exits; });
    // Sending the event directly avoids the need for a shown window with real focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(s.edtFora, &out);
    EXPECT_EQ(exits, 1);
}

TEST(Timers, SuspendAndResumeByOwnerAndName)
{
    SampleForm s;
    // A minute is far longer than the test runs, so no timeout interferes; only the active state
    // matters.
    s.tmr->start(60000);
    auto* idle = new QTimer(s.form.get());
    idle->setObjectName(QStringLiteral("tmrParado"));
    QObject module;
    module.setObjectName(QStringLiteral("dmGeral"));
    // Registration makes the module's timers part of the suspension, next to those of the form.
    ui::registerDataModule(&module);
    auto* keepAlive = new QTimer(&module);
    keepAlive->setObjectName(QStringLiteral("tmrKeepAlive"));
    keepAlive->start(60000);
    auto* gone = new QTimer(&module);
    gone->setObjectName(QStringLiteral("tmrSome"));
    gone->start(60000);

    ui::suspendTimers();
    // Each entry is the owner's name, the separator and the timer's name. The stopped tmrParado is
    // absent, which is how resuming knows to leave it alone.
    EXPECT_EQ(joined(ui::suspendedTimers()),
              joined(QStringList{"frmTeste#$#tmrX", "dmGeral#$#tmrKeepAlive", "dmGeral#$#tmrSome"}));
    EXPECT_FALSE(s.tmr->isActive());
    EXPECT_FALSE(keepAlive->isActive());
    EXPECT_EQ(ui::findTimer(QStringLiteral("dmGeral"), QStringLiteral("tmrKeepAlive")), keepAlive);
    // Its entry is still in the suspended list at this point, so resuming has to cope with a timer
    // that can't be found.
    delete gone;  // a timer that went away meanwhile is skipped

    ui::resumeTimers();
    EXPECT_TRUE(s.tmr->isActive());
    EXPECT_TRUE(keepAlive->isActive());
    EXPECT_FALSE(idle->isActive());  // it was not running, so it stays stopped
    EXPECT_TRUE(ui::suspendedTimers().isEmpty());
    // The module is a local object, so it is taken off the register before it goes out of scope.
    ui::unregisterDataModule(&module);
}

// A toolbar of the main window reached from the keyboard: F10 from an edit,
// the arrows along the buttons that can be pressed (a disabled or hidden one
// is skipped, both ends wrap), Enter presses, Esc goes back to the edit.
TEST(KeyboardToolbar, F10ArrowsEnterAndEsc)
{
    QWidget janela;
    // Lets the window count as shown, which focus needs, without appearing on the screen.
    janela.setAttribute(Qt::WA_DontShowOnScreen);
    auto* barra = new QWidget(&janela);
    auto* linha = new QHBoxLayout(barra);
    QStringList clicados;
    QList<QToolButton*> botoes;
    for (const char* texto : {"Um", "Dois", "Tres", "Quatro", "Cinco"}) {
        auto* b = new QToolButton(barra);
        b->setText(QString::fromLatin1(texto));
        // Starts the buttons without focus, so the Tab focus found after F10 must come from the
        // keyboard support.
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QToolButton::clicked, [&clicados, b] { clicados << b->text(); });
        linha->addWidget(b);
        botoes << b;
    }
    // With Dois disabled and Quatro hidden, the arrows should move among Um, Tres and Cinco,
    // indexes 0, 2 and 4.
    botoes[1]->setEnabled(false);
    botoes[3]->setVisible(false);
    auto* edit = new QLineEdit(&janela);
    auto* coluna = new QVBoxLayout(&janela);
    coluna->addWidget(barra);
    coluna->addWidget(edit);
    ui::keyboardToolbar(&janela, barra);
    janela.show();
    // hasFocus() is true only inside the active window, so activation comes before setFocus().
    QApplication::setActiveWindow(&janela);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());

    QTest::keyClick(edit, Qt::Key_F10);
    EXPECT_TRUE(botoes[0]->hasFocus());
    EXPECT_NE(botoes[0]->focusPolicy() & Qt::TabFocus, 0);
    QTest::keyClick(botoes[0], Qt::Key_Right);
    EXPECT_TRUE(botoes[2]->hasFocus());
    QTest::keyClick(botoes[2], Qt::Key_Right);
    EXPECT_TRUE(botoes[4]->hasFocus());
    // Cinco is the last usable button, so Right wraps to Um; Left from there wraps back to Cinco,
    // and one more Left skips Quatro to reach Tres.
    QTest::keyClick(botoes[4], Qt::Key_Right);
    EXPECT_TRUE(botoes[0]->hasFocus());
    QTest::keyClick(botoes[0], Qt::Key_Left);
    EXPECT_TRUE(botoes[4]->hasFocus());
    QTest::keyClick(botoes[4], Qt::Key_Left);
    // Return and Space each press the focused button once, hence "Tres" twice in the list.
    QTest::keyClick(botoes[2], Qt::Key_Return);
    QTest::keyClick(botoes[2], Qt::Key_Space);
    EXPECT_EQ(clicados, (QStringList{QStringLiteral("Tres"), QStringLiteral("Tres")}));
    QTest::keyClick(botoes[2], Qt::Key_Escape);
    EXPECT_TRUE(edit->hasFocus());
}

