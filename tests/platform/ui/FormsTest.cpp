/*
 * Checks the life of a form, alone and as a document window of the main window: set-up, showing,
 * activation, closing and release. The small screens below count the calls they receive and answer
 * close requests from plain fields, which each test sets before it acts. Closed forms are released
 * by deferred deletion, so a test first closes, then calls flushDeletes, and then looks at its
 * QPointers, which turn null once the object is gone.
 */
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Timers.h"
#include "tests/support/DialogScript.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A base screen whose set-up needs the descendant's widgets.
class BaseScreen : public ui::Form {
public:
    // Finds the edit only if the descendant's constructor has already run, which is why this work
    // cannot be done in the base constructor. ScreenB has no such edit, so there chaveFound stays
    // false.
    void initForm() override
    {
        ui::Form::initForm();
        chaveFound = ui::findComponent(this, QStringLiteral("edtChave")) != nullptr;
        ++inits;
    }
    void FormCloseQuery(bool& canClose) override { canClose = allowClose; }
    void FormShow() override { ++shows; }
    void FormActivate() override { ++activations; }
    int activations = 0;
    bool chaveFound = false;
    bool allowClose = true;
    int inits = 0;
    int shows = 0;
};

class ScreenA : public BaseScreen {
public:
    ScreenA()
    {
        setObjectName(QStringLiteral("frmA"));
        setWindowTitle(QStringLiteral("Tela A"));
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edtChave"));
    }
};

class ScreenB : public BaseScreen {
public:
    ScreenB() { setObjectName(QStringLiteral("frmB")); }
};

// No event loop runs in these tests, so objects waiting for deferred deletion would stay alive.
// This delivers those events at once, for all objects.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

TEST(Forms, TwoPhaseSetUpSeesTheDescendantsWidgets)
{
    std::unique_ptr<ScreenA> a(ui::createForm<ScreenA>());
    EXPECT_TRUE(a->chaveFound);
    // The form was already set up by createForm, so this further call must not run initForm again.
    a->ensureInitialized();
    EXPECT_EQ(a->inits, 1);
    // A form built without CreateForm gets its second phase before the first show.
    ScreenA plain;
    EXPECT_EQ(plain.inits, 0);
    plain.setAttribute(Qt::WA_DontShowOnScreen);
    plain.show();
    // Showing a form that is already visible must not count as another show.
    plain.show();
    EXPECT_EQ(plain.inits, 1);
    EXPECT_EQ(plain.shows, 1);
}

TEST(Forms, OpenOnceBringsTheOpenScreenToFront)
{
    ui::MdiMainWindow main;
    main.setAttribute(Qt::WA_DontShowOnScreen);
    main.show();
    ScreenA* a1 = main.OpenOnce<ScreenA>();
    ScreenB* b = main.OpenOnce<ScreenB>();
    EXPECT_EQ(main.mdiArea()->activeSubWindow()->widget(), b);
    // Minimized first, so that opening it again has to restore the window as well as activate it.
    a1->subWindow()->showMinimized();
    ScreenA* a2 = main.OpenOnce<ScreenA>();
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(main.childForms().size(), 2);
    EXPECT_EQ(main.mdiArea()->activeSubWindow()->widget(), a1);
    EXPECT_FALSE(a1->subWindow()->isMinimized());
    EXPECT_EQ(a1->shows, 1);
    EXPECT_EQ(a1->inits, 1);
}

TEST(Forms, AScreenCanVetoItsClose)
{
    ui::MdiMainWindow main;
    main.setAttribute(Qt::WA_DontShowOnScreen);
    main.show();
    QPointer<ScreenA> a = main.OpenOnce<ScreenA>();
    QPointer<ScreenB> b = main.OpenOnce<ScreenB>();
    // One refusal does not stop the round: the other screen is still closed, and the result is
    // false because one remains.
    a->allowClose = false;
    EXPECT_FALSE(main.closeAllChildren());
    flushDeletes();
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);  // the other one closed and was freed
    EXPECT_FALSE(main.close());  // the main window stays while a screen refuses
    a->allowClose = true;
    EXPECT_TRUE(main.closeAllChildren());
    flushDeletes();
    EXPECT_FALSE(a);
}

namespace {
// Its close action is whatever next holds at that moment. It starts as caNone, so a close is
// refused until a test chooses otherwise.
class HidingScreen : public BaseScreen {
public:
    HidingScreen() { setObjectName(QStringLiteral("frmEsconde")); }
    void FormClose(TCloseAction& action) override { action = next; }
    TCloseAction next = caNone;
};
}  // namespace

TEST(Forms, CloseActionDecidesWhatHappens)
{
    ui::MdiMainWindow main;
    main.setAttribute(Qt::WA_DontShowOnScreen);
    main.show();
    QPointer<HidingScreen> s = main.OpenOnce<HidingScreen>();
    s->subWindow()->close();
    flushDeletes();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->subWindow()->isVisible());  // caNone refuses
    s->next = caFree;
    s->subWindow()->close();
    flushDeletes();
    EXPECT_FALSE(s);
}

// A screen's own close button closes the form itself, not its document
// window: the window goes with it, freed or hidden as the close action says,
// and a refused close leaves both.
TEST(Forms, AScreenClosingItselfTakesItsDocumentWindowAlong)
{
    ui::MdiMainWindow main;
    main.setAttribute(Qt::WA_DontShowOnScreen);
    main.show();
    QPointer<HidingScreen> s = main.OpenOnce<HidingScreen>();
    QPointer<QMdiSubWindow> janela = s->subWindow();
    s->close();  // caNone
    flushDeletes();
    ASSERT_TRUE(s);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(s->isVisible());

    // Hiding closes the screen without freeing it: the document window must still exist, but no
    // longer be visible.
    s->next = caHide;
    s->close();
    flushDeletes();
    ASSERT_TRUE(janela);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_TRUE(main.closeAllChildren());  // a hidden screen does not hold the main window

    // Brings the hidden screen back, so that the last close starts from a visible window and has
    // to free both objects.
    main.bringToFront(s);
    s->show();
    ASSERT_TRUE(janela->isVisible());
    s->next = caFree;
    s->close();
    flushDeletes();
    EXPECT_FALSE(s);
    EXPECT_FALSE(janela);
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
}

TEST(Forms, ScreensOfTheAreaAreActivatedAndTheirTimersSuspended)
{
    ui::MdiMainWindow main;
    main.setObjectName(QStringLiteral("frmMenu"));
    main.setAttribute(Qt::WA_DontShowOnScreen);
    main.show();
    ScreenA* a = main.OpenOnce<ScreenA>();
    auto* timer = new QTimer(a);
    timer->setObjectName(QStringLiteral("tmrAtualiza"));
    // A minute is long enough for the timer not to fire during the test; only its active state
    // matters.
    timer->start(60000);
    main.OpenOnce<ScreenB>();
    // Opening the screen may already have activated it, so the test compares the difference made
    // by reopening and not a total.
    const int before = a->activations;
    main.OpenOnce<ScreenA>();
    EXPECT_EQ(a->activations, before + 1);

    ui::suspendTimers();
    // A suspended timer is listed by its form's object name and its own, joined by "#$#", so both
    // need a name here.
    EXPECT_TRUE(ui::suspendedTimers().contains(QStringLiteral("frmA#$#tmrAtualiza")));
    EXPECT_FALSE(timer->isActive());
    ui::resumeTimers();
    EXPECT_TRUE(timer->isActive());
}
