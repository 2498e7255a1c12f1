#include "platform/ui/Forms.h"

#include "platform/ui/Controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

Form::Form(QWidget* parent) : QWidget(parent) { setKind(this, ControlKind::Form); }

void Form::ensureInitialized()
{
    if (initialized_)
        return;
    initialized_ = true;
    initForm();
}

QMdiSubWindow* Form::subWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void Form::showEvent(QShowEvent* e)
{
    ensureInitialized();
    QWidget::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void Form::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Screens inside a document area are activated by the area instead.
    if (e->type() == QEvent::ActivationChange && isWindow() && isActiveWindow())
        FormActivate();
}

void Form::closeEvent(QCloseEvent* e)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        e->ignore();
        return;
    }
    TCloseAction action = subWindow() ? caFree : caHide;
    if (modalHost_)
        action = caHide;
    FormClose(action);
    switch (action) {
    case caNone:
        e->ignore();
        return;
    case caMinimize:
        e->ignore();
        if (QMdiSubWindow* sw = subWindow())
            sw->showMinimized();
        else
            showMinimized();
        return;
    case caHide:
        if (QMdiSubWindow* sw = subWindow())
            sw->setAttribute(Qt::WA_DeleteOnClose, false);
        e->accept();
        break;
    case caFree:
        e->accept();
        if (QMdiSubWindow* sw = subWindow())
            sw->setAttribute(Qt::WA_DeleteOnClose, true);
        else if (!modalHost_)
            deleteLater();
        break;
    }
    if (modalHost_ && modalResult_ == mrNone)
        modalResult_ = mrCancel;
    // A screen that closes itself (its own close button) takes its document
    // window along instead of leaving an empty frame. When the document window
    // is the one closing, its close of the form is this one and the nested call
    // returns at once.
    if (QMdiSubWindow* sw = subWindow())
        sw->close();
    emit closed();
}

TModalResult Form::ShowModal()
{
    ensureInitialized();
    // The form is shown inside a dialog that hands it back afterwards. A form
    // given a size opens at that size (the layout alone would shrink the
    // dialog to its contents' hint).
    QDialog host(parentWidget() ? parentWidget()->window() : nullptr);
    host.setObjectName(objectName());
    host.setWindowTitle(windowTitle());
    QWidget* oldParent = parentWidget();
    const QSize given = testAttribute(Qt::WA_Resized) ? size() : QSize();
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    setParent(&host);
    layout->addWidget(this);
    if (given.isValid())
        host.resize(given);
    show();
    modalHost_ = &host;
    modalResult_ = mrNone;
    connect(this, &Form::closed, &host, [&host, this] { host.done(modalResult_); });
    const TModalResult r = dialogs().showModal(&host);
    if (modalResult_ == mrNone)
        modalResult_ = r;
    modalHost_ = nullptr;
    disconnect(this, &Form::closed, &host, nullptr);
    hide();
    setParent(oldParent);
    return modalResult_;
}

void Form::setModalResult(TModalResult r)
{
    modalResult_ = r;
    if (modalHost_ && r != mrNone)
        close();
}

MdiMainWindow::MdiMainWindow(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this))
{
    area_->setObjectName(QStringLiteral("mdiArea"));
    // A screen opened beside a maximized one leaves it maximized, and a screen
    // larger than the area can still be reached whole.
    area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(area_);
    setKind(this, ControlKind::Form);
    // A screen of the area is activated when its sub-window becomes the active one.
    // The active document window takes no focus from a click on a part of it
    // that takes none (a navigator's button, a label): the control being typed
    // in keeps the focus, and what it holds is neither written nor refused by
    // a click that did not leave it. The others take the click's focus, which
    // makes them the active one.
    connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sw) {
        for (QMdiSubWindow* w : area_->subWindowList())
            w->setFocusPolicy(w == sw ? Qt::NoFocus : Qt::StrongFocus);
        if (auto* form = sw ? qobject_cast<Form*>(sw->widget()) : nullptr)
            form->FormActivate();
    });
}

QList<QWidget*> MdiMainWindow::childForms() const
{
    QList<QWidget*> out;
    for (QMdiSubWindow* sw : area_->subWindowList(QMdiArea::CreationOrder))
        if (sw->widget())
            out << sw->widget();
    return out;
}

QMdiSubWindow* MdiMainWindow::addChild(QWidget* form)
{
    // The area sizes a new document window by its screen's size hint; a screen
    // that set its own size opens at that size instead.
    const QSize asked = form->testAttribute(Qt::WA_Resized) ? form->size() : QSize();
    QMdiSubWindow* sw = area_->addSubWindow(form);
    sw->setAttribute(Qt::WA_DeleteOnClose, true);
    sw->setWindowTitle(form->windowTitle());
    form->show();
    sw->show();
    // What the screen laid out when first shown (its lists' columns, say)
    // counts in the window's least size before the window is placed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (asked.isValid())
        sw->resize(sw->size() - form->size() + asked);
    placeCentred(sw);
    area_->setActiveSubWindow(sw);
    keepFocusIn(form);
    return sw;
}

// The keyboard belongs to the screen just opened or brought forward: when
// none of its controls took the focus as it showed, its first control in
// the tab order does (Esc and the screen's keys then reach it at once).
void MdiMainWindow::keepFocusIn(QWidget* form)
{
    QWidget* atual = QApplication::focusWidget();
    if (atual && (atual == form || form->isAncestorOf(atual)))
        return;
    if (QWidget* proprio = form->focusWidget(); proprio && proprio->isVisible() && proprio->isEnabled()) {
        proprio->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    // A control that takes data first (a page's tabs and the buttons only
    // when there is none).
    for (bool qualquer : {false, true})
        for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
            if (form->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                (qualquer || (!qobject_cast<QTabBar*>(w) && !qobject_cast<QAbstractButton*>(w)))) {
                w->setFocus(Qt::ActiveWindowFocusReason);
                return;
            }
}

void MdiMainWindow::placeCentred(QMdiSubWindow* sw)
{
    if (sw->isMaximized() || sw->isMinimized())
        return;
    const QSize room = area_->viewport()->size();
    const QSize size = sw->size().boundedTo(room).expandedTo(sw->minimumSizeHint());
    sw->resize(size);
    // The main form's centre, in the area's coordinates; then pulled back so
    // the whole window lies inside the area (its top-left corner first when it
    // cannot fit).
    const QPoint centre = area_->viewport()->mapFrom(this, rect().center());
    const auto clamp = [](int middle, int extent, int space) {
        return std::max(0, std::min(middle - extent / 2, space - extent));
    };
    sw->move(clamp(centre.x(), size.width(), room.width()), clamp(centre.y(), size.height(), room.height()));
}

void MdiMainWindow::bringToFront(QWidget* form)
{
    for (QMdiSubWindow* sw : area_->subWindowList())
        if (sw->widget() == form) {
            if (sw->isMinimized())
                sw->showNormal();
            sw->show();
            sw->raise();
            area_->setActiveSubWindow(sw);
            keepFocusIn(form);
            return;
        }
}

bool MdiMainWindow::closeAllChildren()
{
    area_->closeAllSubWindows();
    // A screen that refused stays in the list (hidden ones closed with caHide
    // do not count).
    for (QMdiSubWindow* sw : area_->subWindowList())
        if (sw->isVisible())
            return false;
    return true;
}

void MdiMainWindow::closeEvent(QCloseEvent* e)
{
    if (!closeAllChildren()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

}  // namespace ui
