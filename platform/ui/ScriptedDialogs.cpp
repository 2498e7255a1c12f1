/*
 * Answers the program's dialogs from a queue of expected steps, so that code which asks the user
 * can run unattended. The expect calls append steps; a dialog method describes its request in a
 * DialogRecord, hands it to take, and turns the returned step into its answer. Steps are used
 * strictly in order, and a mismatch is reported through fail and then thrown. Constructing an
 * object makes it the current dialog service; destroying it reports leftover steps and puts the
 * previous object back.
 */
#include "platform/ui/ScriptedDialogs.h"

#include <QtDebug>

namespace ui {

namespace {
ScriptedDialogs::FailureHandler g_defaultHandler;
// The innermost live object; each object keeps the one it replaced in previous_, which forms a
// stack.
DialogService* g_installed = nullptr;
}  // namespace

QString kindName(DialogRecord::Kind k)
{
    switch (k) {
    case DialogRecord::Kind::Message: return QStringLiteral("mensagem");
    case DialogRecord::Kind::Input: return QStringLiteral("caixa de entrada");
    case DialogRecord::Kind::OpenFile: return QStringLiteral("abrir arquivo");
    case DialogRecord::Kind::SaveFile: return QStringLiteral("salvar arquivo");
    case DialogRecord::Kind::Color: return QStringLiteral("cor");
    case DialogRecord::Kind::Reconcile: return QStringLiteral("erro de atualização");
    case DialogRecord::Kind::Form: return QStringLiteral("formulário");
    }
    return QString();
}

// Affects only objects constructed later, because the constructor copies the handler.
void ScriptedDialogs::setDefaultFailureHandler(FailureHandler handler) { g_defaultHandler = std::move(handler); }

ScriptedDialogs::ScriptedDialogs() : handler_(g_defaultHandler)
{
    previous_ = g_installed;
    g_installed = this;
    setDialogService(this);
}

// Nested objects must be destroyed in reverse order of construction, since previous_ is reinstated
// without checking which object is current.
ScriptedDialogs::~ScriptedDialogs()
{
    for (const Step& s : script_)
        fail(QStringLiteral("Diálogo esperado e não mostrado: %1 \"%2\"").arg(kindName(s.kind), s.match));
    g_installed = previous_;
    setDialogService(previous_);
}

void ScriptedDialogs::fail(const QString& message)
{
    // Stored before the handler runs, so the failure is kept even if the handler throws.
    failures_ << message;
    if (handler_)
        handler_(message);
    else
        qWarning().noquote() << message;
}

ScriptedDialogs::Step ScriptedDialogs::take(const DialogRecord& record)
{
    // Recorded before the checks, so asked_ also holds the dialogs that were refused.
    asked_ << record;
    const QString shown = record.kind == DialogRecord::Kind::Form ? record.name : record.text;
    if (script_.empty()) {
        const QString m = QStringLiteral("Diálogo inesperado: %1 \"%2\"").arg(kindName(record.kind), shown);
        fail(m);
        throw EUnexpectedDialog(m);
    }
    Step step = script_.front();
    const bool kindOk = step.kind == record.kind;
    bool textOk = true;
    // Without match text any dialog of the right kind passes. A form needs its exact object name,
    // other kinds only a substring: "gravar" accepts the message "Deseja gravar?", but "Form" does
    // not accept a form named "Form2".
    if (!step.match.isEmpty())
        textOk = record.kind == DialogRecord::Kind::Form ? record.name == step.match : record.text.contains(step.match);
    if (!kindOk || !textOk) {
        const QString m = QStringLiteral("Diálogo inesperado: %1 \"%2\"; esperado: %3 \"%4\"")
                              .arg(kindName(record.kind), shown, kindName(step.kind), step.match);
        fail(m);
        throw EUnexpectedDialog(m);
    }
    // Removed only after both checks pass; a mismatched step stays at the front and the destructor
    // reports it too.
    script_.pop_front();
    return step;
}

ScriptedDialogs& ScriptedDialogs::expectMessage(const QString& textContains, TModalResult answer)
{
    Step s{DialogRecord::Kind::Message, textContains};
    s.result = answer;
    script_.push_back(s);
    return *this;
}

// An answer of nullopt plays a cancelled dialog: inputQuery then returns false and leaves the
// caller's value alone.
ScriptedDialogs& ScriptedDialogs::expectInput(const QString& promptContains, std::optional<QString> answer)
{
    Step s{DialogRecord::Kind::Input, promptContains};
    s.text = std::move(answer);
    script_.push_back(s);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenFile(std::optional<QString> fileName)
{
    Step s{DialogRecord::Kind::OpenFile, QString()};
    s.text = std::move(fileName);
    script_.push_back(s);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveFile(std::optional<QString> fileName)
{
    Step s{DialogRecord::Kind::SaveFile, QString()};
    s.text = std::move(fileName);
    script_.push_back(s);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectColor(std::optional<QColor> color)
{
    Step s{DialogRecord::Kind::Color, QString()};
    s.color = color;
    script_.push_back(s);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectReconcile(TReconcileAction answer)
{
    Step s{DialogRecord::Kind::Reconcile, QString()};
    s.action = answer;
    script_.push_back(s);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectForm(const QString& objectName, std::function<TModalResult(QDialog*)> answer)
{
    Step s{DialogRecord::Kind::Form, objectName};
    s.form = std::move(answer);
    script_.push_back(s);
    return *this;
}

TModalResult ScriptedDialogs::messageDlg(const MessageRequest& request)
{
    DialogRecord r;
    r.kind = DialogRecord::Kind::Message;
    r.title = request.title.isEmpty() ? titleOf(request.type) : request.title;
    r.text = request.text;
    r.type = request.type;
    r.buttons = request.buttons;
    r.defaultButton = defaultButtonOf(request);
    const Step s = take(r);
    // An answer must be one of the dialog's buttons.
    bool offered = false;
    for (TMsgDlgBtn b : request.buttons.list())
        offered = offered || modalResultOf(b) == s.result;
    // With only an OK button, a scripted mrYes ends here. The step has already left the queue, so
    // the destructor does not report it again.
    if (!offered) {
        const QString m = QStringLiteral("Resposta %1 não é um botão do diálogo \"%2\"").arg(s.result).arg(request.text);
        fail(m);
        throw EUnexpectedDialog(m);
    }
    return s.result;
}

bool ScriptedDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    DialogRecord r;
    r.kind = DialogRecord::Kind::Input;
    r.title = caption;
    r.text = prompt;
    r.value = value;
    const Step s = take(r);
    if (!s.text)
        return false;
    value = *s.text;
    return true;
}

bool ScriptedDialogs::fileDialog(const FileDialogRequest& request, QString& fileName)
{
    DialogRecord r;
    // The kind follows request.save, so a step from expectOpenFile cannot answer a save dialog.
    r.kind = request.save ? DialogRecord::Kind::SaveFile : DialogRecord::Kind::OpenFile;
    r.title = request.title;
    r.value = request.fileName;
    r.filter = request.filter;
    const Step s = take(r);
    if (!s.text)
        return false;
    fileName = *s.text;
    return true;
}

bool ScriptedDialogs::colorDialog(QColor& color)
{
    DialogRecord r;
    r.kind = DialogRecord::Kind::Color;
    const Step s = take(r);
    if (!s.color)
        return false;
    color = *s.color;
    return true;
}

TReconcileAction ScriptedDialogs::reconcileError(ReconcileRequest& request)
{
    DialogRecord r;
    r.kind = DialogRecord::Kind::Reconcile;
    r.title = request.updateKind;
    r.text = request.message;
    r.name = request.caption;
    // Only the action is returned; the request itself is not changed.
    return take(r).action;
}

TModalResult ScriptedDialogs::showModal(QDialog* form)
{
    // The script sees the dialog as the user would.
    fitToCaption(*form);
    DialogRecord r;
    r.kind = DialogRecord::Kind::Form;
    r.title = form->windowTitle();
    r.name = form->objectName();
    const Step s = take(r);
    // The step is already off the queue, so the callback may open further dialogs, answered by the
    // next steps. Without a callback the result is mrOk and the form is never executed.
    return s.form ? s.form(form) : mrOk;
}

}  // namespace ui
