#pragma once
// A message the test's script answers after `antes` ran, while it is up (a
// colleague saving while the user reads a question, a look at the screen
// behind a refusal); every other dialog goes to the script unchanged.
#include <functional>
#include <utility>

#include "platform/ui/Dialogs.h"

namespace shelltest {

class AntesDaResposta : public ui::DialogService {
public:
    // `inicio`: how the message's text starts; empty, the first message or
    // reconcile dialog.
    AntesDaResposta(ui::DialogService& roteiro, QString inicio, std::function<void()> antes)
        : roteiro_(roteiro), inicio_(std::move(inicio)), antes_(std::move(antes))
    {
        ui::setDialogService(this);
    }
    ~AntesDaResposta() override { ui::setDialogService(&roteiro_); }

    TModalResult messageDlg(const ui::MessageRequest& r) override
    {
        if (antes_ && r.text.startsWith(inicio_))
            std::exchange(antes_, {})();
        return roteiro_.messageDlg(r);
    }
    bool inputQuery(const QString& c, const QString& p, QString& v) override { return roteiro_.inputQuery(c, p, v); }
    bool fileDialog(const ui::FileDialogRequest& r, QString& f) override { return roteiro_.fileDialog(r, f); }
    bool colorDialog(QColor& c) override { return roteiro_.colorDialog(c); }
    TModalResult showModal(QDialog* form) override { return roteiro_.showModal(form); }
    TReconcileAction reconcileError(ui::ReconcileRequest& r) override
    {
        if (antes_ && inicio_.isEmpty())
            std::exchange(antes_, {})();
        return roteiro_.reconcileError(r);
    }

private:
    ui::DialogService& roteiro_;
    QString inicio_;
    std::function<void()> antes_;
};

}  // namespace shelltest
