#pragma once
// The record navigator: buttons that move through a data source's dataset and
// insert, delete, edit, post, cancel and re-read it. Buttons follow the
// dataset's state (first and prior off at the beginning, post and cancel only
// while editing...), can be hidden, carry hints, and can be clicked from code.
// BeforeAction runs before every action and can stop it with Abort().
#include "platform/ui/DataLinks.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QToolButton;

enum TNavigateBtn {
    nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh,
    nbApplyUpdates, nbCancelUpdates
};

class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget* parent = nullptr);

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* ds);

    // The first ten buttons show by default; apply and cancel updates are hidden.
    bool ButtonVisible(TNavigateBtn b) const;
    void SetButtonVisible(TNavigateBtn b, bool on);
    void SetVisibleButtons(const QList<TNavigateBtn>& buttons);
    bool ButtonEnabled(TNavigateBtn b) const;
    QToolButton* Button(TNavigateBtn b) const { return buttons_[b]; }

    // Hints in button order (first, prior, next, last, insert, delete, edit,
    // post, cancel, refresh, apply, cancel updates); missing ones keep theirs.
    QStringList Hints() const;
    void SetHints(const QStringList& hints);

    // Delete asks "Excluir registro?" first (OK / Cancel).
    bool ConfirmDelete = true;

    std::function<void(TDBNavigator&, TNavigateBtn)> BeforeAction;
    std::function<void(TDBNavigator&, TNavigateBtn)> OnClick;

    // Runs a button's action as a click would (also when the button is
    // hidden). An Abort() in BeforeAction stops it silently; other errors
    // reach the caller.
    void BtnClick(TNavigateBtn b);

private:
    void updateButtons();
    void act(TNavigateBtn b);

    TCallbackLink link_;
    QToolButton* buttons_[12] = {};
};
