#include "platform/ui/Dialogs.h"
#include "platform/ui/LaterMessage.h"

#include "platform/ui/ScriptedDialogs.h"

#include "platform/data/FailureTexts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

QList<TMsgDlgBtn> TMsgDlgButtons::list() const
{
    QList<TMsgDlgBtn> out;
    for (int b = mbYes; b <= mbClose; ++b)
        if (contains(static_cast<TMsgDlgBtn>(b)))
            out << static_cast<TMsgDlgBtn>(b);
    return out;
}

namespace ui {

TModalResult modalResultOf(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrNone;
    case mbClose: return mrClose;
    }
    return mrNone;
}

namespace {
QtDialogService g_qt;
DialogService* g_service = &g_qt;
}  // namespace

DialogService& dialogs() { return *g_service; }

void setDialogService(DialogService* service) { g_service = service ? service : &g_qt; }

TMsgDlgBtn defaultButtonOf(const MessageRequest& r)
{
    if (r.defaultButton >= mbYes && r.defaultButton <= mbClose && r.buttons.contains(static_cast<TMsgDlgBtn>(r.defaultButton)))
        return static_cast<TMsgDlgBtn>(r.defaultButton);
    for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry})
        if (r.buttons.contains(b))
            return b;
    const QList<TMsgDlgBtn> all = r.buttons.list();
    return all.isEmpty() ? mbOK : all.first();
}

TMsgDlgBtn cancelButtonOf(const MessageRequest& r)
{
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK})
        if (r.buttons.contains(b))
            return b;
    const QList<TMsgDlgBtn> all = r.buttons.list();
    return all.isEmpty() ? mbOK : all.last();
}

QString titleOf(TMsgDlgType t)
{
    switch (t) {
    case mtWarning: return QStringLiteral("Aviso");
    case mtError: return QStringLiteral("Erro");
    case mtInformation: return QStringLiteral("Informação");
    case mtConfirmation: return QStringLiteral("Confirmação");
    case mtCustom: break;
    }
    return QCoreApplication::applicationName();
}

QString buttonCaption(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return QStringLiteral("&Sim");
    case mbNo: return QStringLiteral("&Não");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("&Cancelar");
    case mbAbort: return QStringLiteral("&Abortar");
    case mbRetry: return QStringLiteral("&Repetir");
    case mbIgnore: return QStringLiteral("&Ignorar");
    case mbAll: return QStringLiteral("&Todos");
    case mbNoToAll: return QStringLiteral("Não para todos");
    case mbYesToAll: return QStringLiteral("Sim para todos");
    case mbHelp: return QStringLiteral("A&juda");
    case mbClose: return QStringLiteral("&Fechar");
    }
    return QString();
}

QStringList qtFilters(const QString& platformFilter)
{
    QStringList out;
    const QStringList parts = platformFilter.split(u'|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(u';', u' ');
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), masks.simplified());
    }
    return out;
}

QString withDefaultExt(const QString& fileName, const QString& defaultExt)
{
    if (fileName.isEmpty() || defaultExt.isEmpty())
        return fileName;
    QString ext = defaultExt;
    if (ext.startsWith(QLatin1String("*.")))
        ext = ext.mid(2);
    else if (ext.startsWith(u'.'))
        ext = ext.mid(1);
    if (ext.isEmpty() || ext.contains(u'*') || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + u'.' + ext;
}

namespace {

// Room of a title bar beside its caption: the window's icon and its buttons
// (close, and on some desktops a help or minimise button), with their margins.
constexpr int kTitleBarRoom = 110;
const QString kCaptionStrut = QStringLiteral("qt_captionStrut");

}  // namespace

int captionWidth(const QString& caption)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarRoom;
}

void fitToCaption(QDialog& dialog)
{
    const int wanted = captionWidth(dialog.windowTitle());
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    auto* box = qobject_cast<QBoxLayout*>(dialog.layout());
    if (grid || box) {
        // A dialog sized by its layout (message and input boxes fix their size
        // from it when shown) gets a strut of no height as wide as the caption.
        auto* strut = dialog.findChild<QWidget*>(kCaptionStrut, Qt::FindDirectChildrenOnly);
        if (!strut) {
            strut = new QWidget(&dialog);
            strut->setObjectName(kCaptionStrut);
            strut->setFixedHeight(0);
            if (grid)
                grid->addWidget(strut, grid->rowCount(), 0, 1, grid->columnCount());
            else
                box->addWidget(strut);
        }
        strut->setMinimumWidth(wanted);
    } else {
        if (dialog.maximumWidth() < wanted)
            dialog.setMaximumWidth(wanted);
        if (dialog.minimumWidth() < wanted)
            dialog.setMinimumWidth(wanted);
    }
    if (dialog.width() < wanted)
        dialog.resize(wanted, dialog.height());
}

TModalResult QtDialogService::messageDlg(const MessageRequest& request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.title.isEmpty() ? titleOf(request.type) : request.title);
    box.setText(request.text);
    switch (request.type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: box.setIcon(QMessageBox::NoIcon); break;
    }
    const TMsgDlgBtn def = defaultButtonOf(request);
    const TMsgDlgBtn esc = cancelButtonOf(request);
    QHash<QAbstractButton*, TModalResult> results;
    QList<TMsgDlgBtn> buttons = request.buttons.list();
    if (buttons.isEmpty())
        buttons << mbOK;
    for (TMsgDlgBtn b : buttons) {
        QPushButton* button = box.addButton(buttonCaption(b), QMessageBox::ActionRole);
        button->setObjectName(QStringLiteral("btn%1").arg(int(b)));
        results.insert(button, modalResultOf(b));
        if (b == def)
            box.setDefaultButton(button);
        if (b == esc)
            box.setEscapeButton(button);
    }
    fitToCaption(box);
    box.exec();
    return results.value(box.clickedButton(), modalResultOf(esc));
}

bool QtDialogService::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Cancelar"));
    fitToCaption(dlg);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = dlg.textValue();
    return true;
}

namespace {

// Qt's own file dialog, asking the program's question before a save replaces
// a file: Qt's question calls the file "it" in the feminine and comes in a box
// too narrow for the dialog's title. "Não" goes back to the dialog, as Qt's does.
class SaveOrOpenFileDialog : public QFileDialog {
public:
    SaveOrOpenFileDialog(QtDialogService& service, const FileDialogRequest& request)
        : QFileDialog(QApplication::activeWindow(), request.title, request.initialDir), service_(service)
    {
        setAcceptMode(request.save ? AcceptSave : AcceptOpen);
        setFileMode(request.save ? AnyFile : ExistingFile);
        setOption(DontConfirmOverwrite);
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (acceptMode() == AcceptSave && !files.isEmpty() && QFileInfo(files.first()).isFile() &&
            !replaceConfirmed(files.first()))
            return;
        QFileDialog::accept();
    }

private:
    bool replaceConfirmed(const QString& file)
    {
        MessageRequest question;
        question.title = windowTitle();
        question.text = QStringLiteral("%1 já existe.\nDeseja substituí-lo?").arg(QFileInfo(file).fileName());
        question.type = mtWarning;
        question.buttons = {mbYes, mbNo};
        question.defaultButton = mbNo;
        return service_.messageDlg(question) == mrYes;
    }

    QtDialogService& service_;
};

}  // namespace

bool QtDialogService::fileDialog(const FileDialogRequest& request, QString& fileName)
{
    SaveOrOpenFileDialog dlg(*this, request);
    // Qt's own dialog speaks the program's language (its translations); a desktop's
    // native one would follow the desktop's.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = qtFilters(request.filter);
    if (!filters.isEmpty())
        dlg.setNameFilters(filters);
    QString ext = request.defaultExt;
    if (ext.startsWith(QLatin1String("*.")))
        ext = ext.mid(2);
    if (!ext.isEmpty() && !ext.contains(u'*'))
        dlg.setDefaultSuffix(ext);
    if (!request.fileName.isEmpty())
        dlg.selectFile(request.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    fileName = dlg.selectedFiles().first();
    return true;
}

bool QtDialogService::colorDialog(QColor& color)
{
    const QColor chosen = QColorDialog::getColor(color, QApplication::activeWindow(), QStringLiteral("Cor"),
                                                 QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

namespace {

// The share of the screen's width the reconcile dialog may take at most
// (what is left keeps its frame on the screen).
constexpr double kReconcileMaxScreenShare = 0.95;

// The window the reconcile dialog answers (its parent's window), if any.
const QWidget* answeredWindow(const QDialog& dlg)
{
    return dlg.parentWidget() ? dlg.parentWidget()->window() : nullptr;
}

// The screen the reconcile dialog opens on: that of the window it answers.
const QScreen* reconcileScreen(const QDialog& dlg)
{
    const QWidget* over = answeredWindow(dlg);
    const QScreen* screen = over ? over->screen() : dlg.screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The decoration the window manager puts around the reconcile dialog, known
// only once it is shown: as around the window it answers (the program's
// windows are decorated alike), else a title bar.
QMargins reconcileFrame(const QDialog& dlg)
{
    const QWidget* over = answeredWindow(dlg);
    if (over && over->isVisible()) {
        const QRect outer = over->frameGeometry();
        const QRect inner = over->geometry();
        return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom()};
    }
    return {0, dlg.style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0};
}

// The width at which the reconcile dialog's table shows every column of its
// values whole (each already fitted to its texts): the server's refusal is
// only understood by comparing the new, old and current values side by side.
int reconcileTableWidth(const QTableWidget& table)
{
    int columns = 0;
    for (int c = 0; c < table.columnCount(); ++c)
        columns += table.columnWidth(c);
    return columns + table.verticalHeader()->sizeHint().width() + 2 * table.frameWidth() +
           table.verticalScrollBar()->sizeHint().width();
}

// The widest the reconcile dialog may open: most of its screen, its frame
// included.
int reconcileMostWidth(const QDialog& dlg, const QMargins& frame)
{
    const QScreen* screen = reconcileScreen(dlg);
    return screen ? int(screen->availableGeometry().width() * kReconcileMaxScreenShare) - frame.left() - frame.right()
                  : std::numeric_limits<int>::max();
}

// The fewest rows of values the reconcile dialog keeps in sight on a small
// screen.
constexpr int kReconcileLeastRows = 3;

// The height of the reconcile dialog at `width`: every row of its table when
// the screen holds them, else the table gives up rows (they scroll) until the
// message, the actions and the buttons are on the screen with the window's
// frame.
int reconcileDialogHeight(QDialog& dlg, QTableWidget& table, int width, const QMargins& frame)
{
    const auto wanted = [&] {
        QLayout* l = dlg.layout();
        return l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
    };
    const QScreen* screen = reconcileScreen(dlg);
    if (!screen)
        return wanted();
    const int most = int(screen->availableGeometry().height() * kReconcileMaxScreenShare) - frame.top() - frame.bottom();
    const int excess = wanted() - most;
    if (excess > 0) {
        int least = 2 * table.frameWidth() + table.horizontalHeader()->sizeHint().height() +
                    table.horizontalScrollBar()->sizeHint().height();
        for (int r = 0; r < std::min(table.rowCount(), kReconcileLeastRows); ++r)
            least += table.rowHeight(r);
        table.setMinimumHeight(std::max(least, table.minimumHeight() - excess));
    }
    return std::min(wanted(), std::max(most, dlg.minimumSizeHint().height()));
}

// Centres the reconcile dialog over the window it answers (the screen when
// none), then moves it in until its frame lies on that screen whole. Qt's
// own placement, centred on a window wider than the screen or near its edge,
// counts the frame on one side only and leaves the other off the screen.
void placeReconcileDialog(QDialog& dlg, const QMargins& frame)
{
    const QScreen* screen = reconcileScreen(dlg);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QWidget* over = answeredWindow(dlg);
    QRect outer(QPoint(0, 0), dlg.size().grownBy(frame));
    outer.moveCenter((over ? over->frameGeometry() : area).center());
    // A frame larger than the screen keeps its top left corner (the title
    // bar and the first rows) on it.
    outer.moveLeft(std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())));
    outer.moveTop(std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
    // A window's position is that of its frame.
    dlg.move(outer.topLeft());
}

// The column of the reconcile dialog's table a correction is typed in.
constexpr int kNewValueColumn = 1;

// Under "Corrigir" the new values of the correctable fields are edited in
// place (a click on the chosen cell, a double-click, F2 or typing over);
// under any other action no cell is, and an edit still open is closed.
void allowCorrections(QTableWidget& table, const ReconcileRequest& request, bool allow)
{
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c) {
            QTableWidgetItem* item = table.item(r, c);
            const bool editable = allow && c == kNewValueColumn && request.fields[r].correctable;
            item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
        }
    if (!allow)
        table.setCurrentIndex(QModelIndex());
    table.setEditTriggers(allow ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                      QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
}

// The corrections typed in the table, each read and checked by the request;
// false (after the refusal is shown, the cell current again) when one is
// refused.
bool takeCorrections(QTableWidget& table, ReconcileRequest& request)
{
    // An edit still open (OK clicked, or Enter pressed, in the cell) counts
    // as typed.
    table.setCurrentIndex(QModelIndex());
    QStringList values;
    QList<int> corrections;
    const auto refuse = [&table](const Refusal& refusal, int row) {
        messageDialog(refusal.text, refusal.kind, {mbOK});
        table.setCurrentCell(row, kNewValueColumn);
        return false;
    };
    for (int r = 0; r < table.rowCount(); ++r) {
        QString value = table.item(r, kNewValueColumn)->text();
        const bool corrected = request.fields[r].correctable && value != request.fields[r].newValue;
        if (corrected && request.readCorrection)
            value = request.readCorrection(r, value);
        const QString refusal = corrected && request.checkCorrection ? request.checkCorrection(r, value) : QString();
        if (!refusal.isEmpty())
            return refuse(refusal, r);
        if (corrected)
            corrections << r;
        values << value;
    }
    // The record as corrected passes what the record's own checks ask.
    if (!corrections.isEmpty() && request.checkRecord) {
        const Refusal refusal = request.checkRecord(values, corrections);
        if (!refusal.isEmpty())
            return refuse(refusal, corrections.first());
    }
    for (int r = 0; r < table.rowCount(); ++r)
        request.fields[r].newValue = values[r];
    return true;
}

// The reconcile dialog's table of values, one row per field, each column
// fitted to its texts.
QTableWidget* reconcileTable(QDialog& dlg, const ReconcileRequest& request)
{
    auto* table = new QTableWidget(int(request.fields.size()), 4, &dlg);
    table->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Valor Novo"),
                                      QStringLiteral("Valor Antigo"), QStringLiteral("Valor Atual")});
    for (int i = 0; i < request.fields.size(); ++i) {
        const auto& f = request.fields[i];
        table->setItem(i, 0, new QTableWidgetItem(f.field));
        table->setItem(i, 1, new QTableWidgetItem(f.newValue));
        table->setItem(i, 2, new QTableWidgetItem(f.oldValue));
        table->setItem(i, 3, new QTableWidgetItem(f.currentValue));
    }
    allowCorrections(*table, request, false);
    table->resizeColumnsToContents();
    // Stretched only once fitted: the header keeps the last column at least
    // as wide as it was when the stretch began (the default section width,
    // wider than a short text), which the dialog's width would not count.
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// The reconcile table tall enough for every row, and no taller
// (reconcileDialogHeight gives up what the screen cannot hold). A scroll bar
// below the rows only when its columns, `width` wide, are `sideways`: wider
// than the screen allows; else the dialog opens wide enough for them and
// never narrows into cut columns.
void sizeReconcileTable(QTableWidget& table, int width, bool sideways)
{
    table.setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!sideways)
        table.setMinimumWidth(width);
    table.setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    int rowsHeight = 2 * table.frameWidth() + table.horizontalHeader()->sizeHint().height() +
                     (sideways ? table.horizontalScrollBar()->sizeHint().height() : 0);
    for (int r = 0; r < table.rowCount(); ++r)
        rowsHeight += table.rowHeight(r);
    table.setMinimumHeight(rowsHeight);
}

}  // namespace

TReconcileAction QtDialogService::reconcileError(ReconcileRequest& request)
{
    QDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(request.caption.isEmpty() ? QStringLiteral("Erro de Atualização - %1").arg(request.updateKind)
                                                 : request.caption);
    auto* layout = new QVBoxLayout(&dlg);
    auto* message = new QLabel(request.message, &dlg);
    message->setWordWrap(true);
    layout->addWidget(message);

    auto* table = reconcileTable(dlg, request);
    const QMargins frame = reconcileFrame(dlg);
    const QMargins margins = layout->contentsMargins();
    const int tableWidth = reconcileTableWidth(*table);
    const int columnsWidth = tableWidth + margins.left() + margins.right();
    const int mostWidth = reconcileMostWidth(dlg, frame);
    sizeReconcileTable(*table, tableWidth, columnsWidth > mostWidth);
    layout->addWidget(table);

    auto* group = new QGroupBox(request.actionsCaption.isEmpty() ? QStringLiteral("Ação de conciliação") : request.actionsCaption,
                                &dlg);
    auto* groupLayout = new QVBoxLayout(group);
    auto* choices = new QButtonGroup(&dlg);
    const QList<QPair<TReconcileAction, QString>> actions = {
        {raSkip, QStringLiteral("Ignorar")},  {raCancel, QStringLiteral("Cancelar")},
        {raCorrect, QStringLiteral("Corrigir")}, {raRefresh, QStringLiteral("Atualizar")},
        {raMerge, QStringLiteral("Mesclar")},
    };
    for (const auto& [action, caption] : actions) {
        auto* radio = new QRadioButton(caption, group);
        choices->addButton(radio, int(action));
        groupLayout->addWidget(radio);
    }
    choices->button(int(raSkip))->setChecked(true);
    QObject::connect(choices->button(int(raCorrect)), &QAbstractButton::toggled, table,
                     [table, &request](bool on) { allowCorrections(*table, request, on); });
    layout->addWidget(group);

    auto* box = new QDialogButtonBox(&dlg);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, &dlg, [&] {
        if (choices->checkedId() != int(raCorrect) || takeCorrections(*table, request))
            dlg.accept();
    });
    QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(box);
    // The caption's strut first: sized after it, the dialog keeps room for
    // every row (a longer caption, as for a row another user deleted, would
    // otherwise squeeze the table behind scroll bars).
    fitToCaption(dlg);
    // The table's own size hint is its whole contents: the least that holds
    // the rest (the caption's strut among it) is what counts beside it.
    const int width = std::max(dlg.minimumSizeHint().width(), std::min(columnsWidth, mostWidth));
    dlg.resize(width, reconcileDialogHeight(dlg, *table, width, frame));
    placeReconcileDialog(dlg, frame);

    if (dlg.exec() != QDialog::Accepted)
        return raAbort;
    return static_cast<TReconcileAction>(choices->checkedId());
}

TModalResult QtDialogService::showModal(QDialog* form)
{
    fitToCaption(*form);
    const int r = form->exec();
    // QDialog's Accepted/Rejected map to OK/Cancel; other codes pass as they are.
    if (r == QDialog::Accepted)
        return mrOk;
    if (r == QDialog::Rejected)
        return mrCancel;
    return r;
}

TModalResult messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int defaultButton)
{
    MessageRequest r;
    r.text = text;
    r.type = type;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return dialogs().messageDlg(r);
}

TModalResult messageDlgTitle(const QString& title, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                             int defaultButton)
{
    MessageRequest r;
    r.title = title;
    r.text = text;
    r.type = type;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return dialogs().messageDlg(r);
}

void messageWhenReturned(const QString& text, TMsgDlgType type)
{
    messageWhenReturned(text, type, {});
}

void messageWhenReturned(const QString& text, TMsgDlgType type, std::function<bool()> stillDue)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [text, type, stillDue = std::move(stillDue)] {
            if (stillDue && !stillDue())
                return;
            try {
                messageDialog(text, type, {mbOK});
            } catch (const EUnexpectedDialog&) {
                // A test's script failure, already reported: it has nowhere
                // else to go from the event loop.
            }
        },
        Qt::QueuedConnection);
}

QString openFileDialog(const FileDialogRequest& request)
{
    FileDialogRequest r = request;
    r.save = false;
    QString name = r.fileName;
    return dialogs().fileDialog(r, name) ? name : QString();
}

QString saveFileDialog(FileDialogRequest request)
{
    request.save = true;
    QString name = request.fileName;
    if (!dialogs().fileDialog(request, name))
        return QString();
    return withDefaultExt(name, request.defaultExt);
}

namespace {

// Every failure a screen did not handle ends here: an engine's own text that
// escaped its caller's wording is said in the user's words.
QString failureText(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return data::userFailureText(ex->Message);
    return QString::fromLocal8Bit(e.what());
}

}  // namespace

void showException(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    messageDialog(failureText(e), mtError, {mbOK});
}

bool guardedWhenReturned(const std::function<void()>& fn, std::function<bool()> stillDue)
{
    try {
        fn();
        return true;
    } catch (const EUnexpectedDialog&) {
        throw;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        messageWhenReturned(failureText(e), mtError, std::move(stillDue));
        return false;
    }
}

bool guarded(const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (const EUnexpectedDialog&) {
        throw;  // a test's script failure is not the program's error to show
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        showException(e);
        return false;
    }
}

HourglassCursor::HourglassCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

HourglassCursor::~HourglassCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

}  // namespace ui

void ShowMessage(const QString& text) { ui::messageDlgTitle(QCoreApplication::applicationName(), text, mtCustom, {mbOK}); }

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue)
{
    QString value = defaultValue;
    if (!ui::dialogs().inputQuery(caption, prompt, value))
        return defaultValue;
    return value;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    return ui::dialogs().inputQuery(caption, prompt, value);
}
