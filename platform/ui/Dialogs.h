#pragma once
// Every modal question of the program goes through one dialog service: message
// dialogs, input boxes, file and colour dialogs, the reconcile-error dialog and
// the modal forms of the screens. The program runs with the Qt service; tests
// install a scripted one (ScriptedDialogs.h), so nothing ever blocks on exec().
#include "platform/data/ClientDataSet.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <utility>

class QDialog;
class QWidget;

// Dialog kinds and buttons, with the platform's names.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };

// A set of buttons (bit i = button i).
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> list)
    {
        for (TMsgDlgBtn b : list)
            bits_ |= 1u << b;
    }
    constexpr bool contains(TMsgDlgBtn b) const { return bits_ & (1u << b); }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;
    QList<TMsgDlgBtn> list() const;

private:
    unsigned bits_ = 0;
};

// Modal results, with the platform's values.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

// The answer of the reconcile-error dialog for one row that the server refused
// is the dataset's TReconcileAction (raSkip, raAbort, raMerge, raCorrect,
// raCancel, raRefresh).

namespace ui {

// The modal result a button gives.
TModalResult modalResultOf(TMsgDlgBtn b);

// One message dialog.
struct MessageRequest {
    QString title;  // empty: the title of the kind (see TitleOf)
    QString text;
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons = {mbOK};
    // The button that Enter presses; when not among the buttons, the first of
    // OK, Yes, Retry that is, else the first button.
    int defaultButton = -1;  // a TMsgDlgBtn, or -1 for the rule above
};

// Resolves the default and the cancel button (Esc) of a request.
TMsgDlgBtn defaultButtonOf(const MessageRequest& r);
TMsgDlgBtn cancelButtonOf(const MessageRequest& r);

// Portuguese titles and captions.
QString titleOf(TMsgDlgType t);          // "Aviso", "Erro", "Informação", "Confirmação", custom: application name
QString buttonCaption(TMsgDlgBtn b);     // "&Sim", "&Não", "OK", "&Cancelar", ...

struct FileDialogRequest {
    bool save = false;
    QString title;
    // The platform's filter text: "Arquivo XLS|*.xls|Otros|*.*" (pairs of
    // description and masks separated by "|").
    QString filter;
    QString defaultExt;  // "xls" or "*.xls"; added to a name typed without extension
    QString initialDir;
    QString fileName;    // proposed name
};

// Converts a platform filter text into Qt's filter list ("Arquivo XLS (*.xls)").
QStringList qtFilters(const QString& platformFilter);
// Adds the default extension to a chosen name that has none.
QString withDefaultExt(const QString& fileName, const QString& defaultExt);

// A check's refusal: the sentence, and the kind of box it is told in (a
// sentence alone is a warning). Empty text: taken.
struct Refusal {
    QString text;
    TMsgDlgType kind = mtWarning;
    Refusal() = default;
    Refusal(QString sentence, TMsgDlgType type = mtWarning) : text(std::move(sentence)), kind(type) {}
    bool isEmpty() const { return text.isEmpty(); }
};

struct ReconcileRequest {
    QString message;     // the server's error text
    QString updateKind;  // "Modificado", "Inserido", "Excluído"
    struct FieldValues {
        QString field;
        QString newValue;
        QString oldValue;
        QString currentValue;  // the value now on the server, when known
        bool correctable = false;  // its new value may be corrected under "Corrigir"
    };
    QList<FieldValues> fields;
    QString caption;         // the dialog's caption; empty: "Erro de Atualização - " + updateKind
    QString actionsCaption;  // the caption of the group of actions; empty: "Ação de conciliação"
    // Reads a corrected new value of fields[field] as the field takes it
    // (an amount typed as the dialog shows it, "130.000,00", is 130000,00).
    // None: the text as typed.
    std::function<QString(int field, const QString& value)> readCorrection;
    // Checks a corrected new value of fields[field], as read: empty when it
    // is taken, else the sentence that refuses it (the dialog then stays open
    // on it). None: every text is taken.
    std::function<QString(int field, const QString& value)> checkCorrection;
    // Checks the record as corrected, once every corrected value passed
    // checkCorrection: `values` holds each field's new value (as read),
    // `corrected` the fields the user corrected. Empty when the record is
    // taken, else the refusal, told in its own kind of box (the dialog then
    // stays open on the first corrected field). None: every record is taken.
    std::function<Refusal(const QStringList& values, const QList<int>& corrected)> checkRecord;
};

// The service. Every answer says what the user did; nothing here throws for a
// cancelled dialog.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual TModalResult messageDlg(const MessageRequest& request) = 0;
    // Input box: true with the value typed, false when cancelled (value untouched).
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // File dialogs: true with the chosen file in fileName.
    virtual bool fileDialog(const FileDialogRequest& request, QString& fileName) = 0;
    virtual bool colorDialog(QColor& color) = 0;
    // The action chosen for a refused row. Under raCorrect each field's
    // newValue holds what the user corrected it to (the others as they came).
    virtual TReconcileAction reconcileError(ReconcileRequest& request) = 0;
    // A screen's own modal form (named by its objectName).
    virtual TModalResult showModal(QDialog* form) = 0;
};

// The width a window needs to show its whole caption in its title bar: the
// caption in the title's (bold) font beside the window's icon and its buttons.
int captionWidth(const QString& caption);
// Widens a dialog (a fixed-size one too) to at least captionWidth of its
// title; a dialog already as wide is left alone. A dialog with a grid or box
// layout (message and input boxes size themselves from it when shown) is
// widened through that layout.
void fitToCaption(QDialog& dialog);

// The service in use (the Qt one unless another was installed).
DialogService& dialogs();
// Installs a service (not owned); nullptr restores the Qt one.
void setDialogService(DialogService* service);

// The Qt implementation (real, modal dialogs).
class QtDialogService : public DialogService {
public:
    TModalResult messageDlg(const MessageRequest& request) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool fileDialog(const FileDialogRequest& request, QString& fileName) override;
    bool colorDialog(QColor& color) override;
    TReconcileAction reconcileError(ReconcileRequest& request) override;
    TModalResult showModal(QDialog* form) override;
};

// The message dialog with Portuguese title and buttons.
TModalResult messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int defaultButton = -1);
// The same with a title of the caller's.
TModalResult messageDlgTitle(const QString& title, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                             int defaultButton = -1);
// File dialogs; an empty text when cancelled.
QString openFileDialog(const FileDialogRequest& request);
QString saveFileDialog(FileDialogRequest request);

// The exception display: the message of an Exception (or of any standard
// exception) in an error dialog; the silent EAbort shows nothing.
void showException(const std::exception& e);
// Runs fn; an exception is shown as above and false returned. Used where an
// action starts from an event (a click, a key, a focus change), which must not
// let an exception reach the event loop.
bool guarded(const std::function<void()>& fn);

// Shows the hourglass for as long as it lives (nests).
class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

}  // namespace ui

// The platform's own routines.
// A plain message with an OK button, titled with the application's name.
void ShowMessage(const QString& text);
// Input box: the value typed, or the default when cancelled.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue);
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
