#pragma once
// The controls of a form as the system's screens see them: each component
// with its owner, visual parent, name (objectName), kind, visibility and help
// keyword, in creation order; the walk into group boxes, panels, page controls
// and tab sheets; reading, writing, clearing and the "holds a value" test per
// kind; and the markers "has its own key handler" / "has its own exit handler".
//
// Creation order is the order of the object tree: a form's children in the
// order they were added, depth first (the order in which a form built from the
// top down creates them). Qt keeps siblings in stacking order, so a widget
// raised by code (QWidget::raise) moves after its siblings; tab pages and
// splitter panes are taken in their own order. The inner widgets Qt builds inside its controls
// ("qt_..." names) are not components; the page stack of a tab widget and the
// viewport of a scroll area are looked through, so a tab page's parent is its
// tab widget; so is a splitter, so the panels it sizes have the splitter's
// parent as theirs.
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QLabel;
class QWidget;

namespace ui {

enum class ControlKind {
    Other,
    // Owners and containers
    Form, Frame, DataModule, Panel, GroupBox, PageControl, TabSheet, ScrollBox,
    // Entry controls
    Edit, Memo, CheckBox, RadioButton, RadioGroup, ComboBox, LookupCombo, SpinEdit, CheckListBox, ListBox,
    DatePicker, MonthYearEdit, NumericEdit, KeyEdit,
    // Data-aware entry controls
    DBEdit, DBNumericEdit, DBMemo, DBCheckBox, DBComboBox, DBLookupCombo, DBRadioGroup, DBCheckListBox,
    DBSpinEdit, DBDatePicker, DBText,
    // Others
    Label, Button, Navigator, Grid, StatusBar, Splitter, Timer, DataSource,
};

QString kindName(ControlKind k);
ControlKind kindFromName(const QString& name);  // Other when unknown

// The kind of a component: the one set with SetKind, else one derived from its
// Qt class (QLineEdit: Edit, QTabWidget: PageControl, a plain QWidget or QFrame:
// Panel, ...).
ControlKind kindOf(const QObject* o);
void setKind(QObject* o, ControlKind k);
// True when the component is of that kind or of one built on it (a numeric
// edit is also an edit; a data-aware numeric edit also a data-aware edit).
bool isKind(const QObject* o, ControlKind k);
// The kinds the walk goes into: group box, panel, page control, tab sheet
// (a radio group is a group box on screen, but holds no controls of its own).
bool isContainerKind(ControlKind k);

// Owner: the one set with SetOwner, else the nearest enclosing form, frame or
// data module (or top-level window).
QObject* ownerOf(const QObject* o);
void setOwner(QObject* o, QObject* owner);

// The visual parent (nullptr for non-visual components and windows).
QWidget* parentOf(const QObject* o);

// The visibility flag of the control itself (not whether it is on screen now:
// a control on a page that is not showing is still visible).
bool isVisibleFlag(const QObject* o);

QString helpKeyword(const QObject* o);
void setHelpKeyword(QObject* o, const QString& keyword);

// The components an owner owns, in creation order. Components owned by a
// frame or a form inside it belong to that one, not to the outer owner.
QList<QObject*> components(QObject* owner);
// One line of an owner's component list.
struct ComponentInfo {
    QObject* object = nullptr;
    QObject* owner = nullptr;
    QWidget* parent = nullptr;
    QString name;
    ControlKind kind = ControlKind::Other;
    bool visible = false;
    QString helpKeyword;
};
QList<ComponentInfo> componentList(QObject* owner);

// By name (exact, as the platform's FindComponent is used here): nullptr when
// missing. ComponentByName throws Exception "Componente não encontrado: X".
QObject* findComponent(QObject* owner, const QString& name);
QObject* componentByName(QObject* owner, const QString& name);

// The screens' walk: for each component the form owns, in order, whose parent
// is the container: visit it; then, when it is a group box, panel, page control
// or tab sheet, walk it the same way.
void walkControls(QObject* form, QWidget* container, const std::function<void(QObject*)>& visit);
QList<QObject*> controlsUnder(QObject* form, QWidget* container);

// Values by kind. Text controls hold a QString; check boxes and radio buttons a
// bool; radio groups and combo boxes their item index (int); spin edits an
// int; check-list boxes a QVariantList of bools; list boxes a QStringList.
// Controls of other kinds answer through ValueAccess or their user property.
QVariant getValue(const QObject* o);
// Writes a value; a value that does not convert throws EConvertError, a
// component that holds no value throws Exception.
void setValue(QObject* o, const QVariant& value);
// Clears as the screens' clearing does: texts emptied, radio groups and combo
// boxes without choice, lookup keys null, check boxes unchecked, spin edits 0,
// every item of check-list boxes unchecked; custom controls by their own clear.
// False when the kind has nothing to clear.
bool clearValue(QObject* o);
// The filter test: a text not empty, an item chosen, a check box checked, a
// check-list item checked, a spin edit not 0, a date above 0...
bool holdsValue(const QObject* o);

// Custom controls (date pickers, numeric edits, key edits, data-aware ones)
// implement this to answer the calls above.
class ValueAccess {
public:
    virtual ~ValueAccess() = default;
    virtual QVariant value() const = 0;
    virtual void setValue(const QVariant& v) = 0;
    virtual void clearValue() = 0;
    virtual bool holdsValue() const = 0;
};

// An edit the user cannot type into (filled by a picker) looks so: the window's
// background colour instead of the editable white, and the arrow cursor.
void showAsReadOnly(QWidget* edit);

// A caption beside a field looks as the field does: dimmed while the field is
// disabled, however it was disabled (its own state or a parent's).
void dimWithField(QLabel* caption, QWidget* field);

// A row of tool buttons the keyboard reaches: F10 in `window` puts the focus
// on the first button that can be pressed, Tab reaches them too; Left and
// Right move along the row (wrapping), Enter or Space press the button, Esc
// gives the focus back to where it was before F10.
void keyboardToolbar(QWidget* window, QWidget* bar);

// Key and exit handlers, as the platform's OnKeyDown and OnExit events: a
// handler may set key to 0 to swallow the key. A control whose class handles
// its keys or its exit itself is marked so that a screen does not hook it.
using KeyDownHandler = std::function<void(QWidget* sender, int& key, Qt::KeyboardModifiers shift)>;
using NotifyHandler = std::function<void(QWidget* sender)>;
void setOnKeyDown(QWidget* w, KeyDownHandler handler);  // empty handler removes it
void setOnExit(QWidget* w, NotifyHandler handler);
bool hasOwnKeyHandler(const QObject* o);
bool hasOwnExitHandler(const QObject* o);
void markOwnKeyHandler(QObject* o, bool on = true);
void markOwnExitHandler(QObject* o, bool on = true);

}  // namespace ui
