#pragma once
// Forms and the multiple-document main window.
//
// Set-up is two-phase: a screen's constructor builds its widgets; then
// initForm() runs the set-up that needs them (a base screen's own set-up,
// which a C++ base constructor could not do because the descendant's widgets
// did not exist yet). createForm<T>() does both; a form shown without it runs
// initForm() before its first show.
#include "platform/ui/Dialogs.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <utility>

class QDialog;

// What closing does to a form: the platform's own enumeration, global as the
// system's code names it.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

namespace ui {

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    // Second phase; runs once. Descendants that override it call the base.
    virtual void initForm() {}
    void ensureInitialized();
    bool initialized() const { return initialized_; }

    // Closing: FormCloseQuery may refuse; FormClose chooses what happens to
    // the form (none refuses too). The default action is caFree for a child of
    // the main window's document area and caHide otherwise.
    virtual void FormCloseQuery(bool& canClose) { Q_UNUSED(canClose); }
    virtual void FormClose(TCloseAction& action) { Q_UNUSED(action); }
    // The first show, and every activation.
    virtual void FormShow() {}
    virtual void FormActivate() {}

    // The sub-window when the form lives in a document area.
    QMdiSubWindow* subWindow() const;

    // Shows the form as a modal dialog through the dialog service (so tests
    // answer it) and returns the modal result.
    TModalResult ShowModal();
    // Ends a modal show with a result (when the form is not modal: closes it).
    void setModalResult(TModalResult r);
    TModalResult modalResult() const { return modalResult_; }

signals:
    void closed();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool initialized_ = false;
    bool shown_ = false;
    TModalResult modalResult_ = mrNone;
    QDialog* modalHost_ = nullptr;
};

// Builds a form and runs its second phase.
template <class T, class... Args>
T* createForm(Args&&... args)
{
    T* form = new T(std::forward<Args>(args)...);
    form->ensureInitialized();
    return form;
}

// The main window: a document area that holds the screens.
class MdiMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MdiMainWindow(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return area_; }
    QList<QWidget*> childForms() const;

    // Opens a screen of class T once: when one is open it comes to the front
    // (restored when minimized); otherwise it is created (both phases), added
    // to the area and shown.
    template <class T, class... Args>
    T* OpenOnce(Args&&... args)
    {
        for (QWidget* w : childForms())
            if (auto* existing = dynamic_cast<T*>(w)) {
                bringToFront(existing);
                return existing;
            }
        T* form = createForm<T>(std::forward<Args>(args)...);
        addChild(form);
        return form;
    }

    // Adds a form (already set up) as a document window and shows it centred
    // on the main window, whole inside the document area (as large as its
    // content asks, no larger than the area); a maximized screen beside it
    // stays maximized.
    QMdiSubWindow* addChild(QWidget* form);
    void bringToFront(QWidget* form);
    // Asks every screen to close; false when one refused.
    bool closeAllChildren();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void placeCentred(QMdiSubWindow* sw);
    void keepFocusIn(QWidget* form);

    QMdiArea* area_;
};

}  // namespace ui
