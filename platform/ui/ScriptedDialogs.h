#pragma once
// A dialog service for tests: it answers from a script given in advance, in
// order, records every dialog it was asked to show, and treats a dialog that
// the script does not expect as a failure (the call throws EUnexpectedDialog,
// so the code under test cannot run on with a made-up answer, and the failure
// handler is told). Expectations left unanswered when the script goes away
// are reported through the failure handler too.
//
//   ui::ScriptedDialogs dialogs;                        // installs itself
//   dialogs.expectMessage("Excluir este registro?", mrYes);
//   ... code that asks ...
//   EXPECT_EQ(dialogs.asked()[0].buttons, (TMsgDlgButtons{mbYes, mbNo}));
#include "platform/data/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <optional>

namespace ui {

class EUnexpectedDialog : public Exception {
public:
    using Exception::Exception;
};

struct DialogRecord {
    enum class Kind { Message, Input, OpenFile, SaveFile, Color, Reconcile, Form };
    Kind kind = Kind::Message;
    QString title;    // message title (resolved), input caption, file dialog title, form caption
    QString text;     // message text, input prompt, reconcile message
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons;
    TMsgDlgBtn defaultButton = mbOK;
    QString value;    // input default, file dialog proposed name
    QString filter;   // file dialog filter (platform form)
    QString name;     // form objectName, reconcile dialog caption
};

QString kindName(DialogRecord::Kind k);

class ScriptedDialogs : public DialogService {
public:
    using FailureHandler = std::function<void(const QString&)>;

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Expectations, answered in the order given. A text to match, when not
    // empty, must be contained in the dialog's text (message, prompt,
    // reconcile message) or equal the form's objectName.
    ScriptedDialogs& expectMessage(const QString& textContains, TModalResult answer);
    ScriptedDialogs& expectInput(const QString& promptContains, std::optional<QString> answer);  // nullopt = cancel
    ScriptedDialogs& expectOpenFile(std::optional<QString> fileName);
    ScriptedDialogs& expectSaveFile(std::optional<QString> fileName);
    ScriptedDialogs& expectColor(std::optional<QColor> color);
    ScriptedDialogs& expectReconcile(TReconcileAction answer);
    ScriptedDialogs& expectForm(const QString& objectName, std::function<TModalResult(QDialog*)> answer);

    const QList<DialogRecord>& asked() const { return asked_; }
    int pending() const { return int(script_.size()); }
    const QStringList& failures() const { return failures_; }

    // Where failures go (default: a warning on the log). Tests built on
    // GoogleTest install one that fails the running test.
    static void setDefaultFailureHandler(FailureHandler handler);
    void setFailureHandler(FailureHandler handler) { handler_ = std::move(handler); }

    // DialogService
    TModalResult messageDlg(const MessageRequest& request) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool fileDialog(const FileDialogRequest& request, QString& fileName) override;
    bool colorDialog(QColor& color) override;
    TReconcileAction reconcileError(ReconcileRequest& request) override;
    TModalResult showModal(QDialog* form) override;

private:
    struct Step {
        DialogRecord::Kind kind;
        QString match;
        TModalResult result = mrNone;
        std::optional<QString> text;
        std::optional<QColor> color;
        TReconcileAction action = raSkip;
        std::function<TModalResult(QDialog*)> form;
    };
    Step take(const DialogRecord& record);
    void fail(const QString& message);

    std::deque<Step> script_;
    QList<DialogRecord> asked_;
    QStringList failures_;
    FailureHandler handler_;
    DialogService* previous_ = nullptr;
};

}  // namespace ui
