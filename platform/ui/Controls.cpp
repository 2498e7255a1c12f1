/*
 * Gives Qt objects a common component model: a kind, an owner, a value, a help keyword, and key
 * and exit handlers. Kind and owner come from dynamic properties where these are set, and are
 * otherwise worked out from the Qt class and the parent chain; the component lists, the search by
 * name and walkControls all rest on them. The value functions test for ValueAccess first and then
 * for known classes, so a control's own idea of its value wins over that of its Qt base. Handlers,
 * dimmed captions and toolbar keys work through event filters owned by the widget they serve.
 */
#include "platform/ui/Controls.h"

#include "platform/data/Exceptions.h"
#include "platform/ui/StdControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMetaProperty>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace ui {

namespace {

// Names of the dynamic properties that keep a component's data on the object itself, so that an
// object of a plain Qt class can carry it too.
const char* const kKindProperty = "zeltKind";
const char* const kOwnerProperty = "zeltOwner";
const char* const kHelpProperty = "helpKeyword";
const char* const kOwnKeyProperty = "zeltOwnKeyHandler";
const char* const kOwnExitProperty = "zeltOwnExitHandler";

struct KindEntry {
    ControlKind kind;
    const char* name;
};

// setKind stores the name and kindOf looks it up here again, so a kind without a row in this table
// would come back as Other.
const KindEntry kKinds[] = {
    {ControlKind::Other, "Other"},
    {ControlKind::Form, "Form"},
    {ControlKind::Frame, "Frame"},
    {ControlKind::DataModule, "DataModule"},
    {ControlKind::Panel, "Panel"},
    {ControlKind::GroupBox, "GroupBox"},
    {ControlKind::PageControl, "PageControl"},
    {ControlKind::TabSheet, "TabSheet"},
    {ControlKind::ScrollBox, "ScrollBox"},
    {ControlKind::Edit, "Edit"},
    {ControlKind::Memo, "Memo"},
    {ControlKind::CheckBox, "CheckBox"},
    {ControlKind::RadioButton, "RadioButton"},
    {ControlKind::RadioGroup, "RadioGroup"},
    {ControlKind::ComboBox, "ComboBox"},
    {ControlKind::LookupCombo, "LookupCombo"},
    {ControlKind::SpinEdit, "SpinEdit"},
    {ControlKind::CheckListBox, "CheckListBox"},
    {ControlKind::ListBox, "ListBox"},
    {ControlKind::DatePicker, "DatePicker"},
    {ControlKind::MonthYearEdit, "MonthYearEdit"},
    {ControlKind::NumericEdit, "NumericEdit"},
    {ControlKind::KeyEdit, "KeyEdit"},
    {ControlKind::DBEdit, "DBEdit"},
    {ControlKind::DBNumericEdit, "DBNumericEdit"},
    {ControlKind::DBMemo, "DBMemo"},
    {ControlKind::DBCheckBox, "DBCheckBox"},
    {ControlKind::DBComboBox, "DBComboBox"},
    {ControlKind::DBLookupCombo, "DBLookupCombo"},
    {ControlKind::DBRadioGroup, "DBRadioGroup"},
    {ControlKind::DBCheckListBox, "DBCheckListBox"},
    {ControlKind::DBSpinEdit, "DBSpinEdit"},
    {ControlKind::DBDatePicker, "DBDatePicker"},
    {ControlKind::DBText, "DBText"},
    {ControlKind::Label, "Label"},
    {ControlKind::Button, "Button"},
    {ControlKind::Navigator, "Navigator"},
    {ControlKind::Grid, "Grid"},
    {ControlKind::StatusBar, "StatusBar"},
    {ControlKind::Splitter, "Splitter"},
    {ControlKind::Timer, "Timer"},
    {ControlKind::DataSource, "DataSource"},
};

// The kind a kind is built on (Other when none).
ControlKind baseKind(ControlKind k)
{
    // One step down per call; isKind repeats it until it reaches Other. A new kind built on
    // another one needs its case here.
    switch (k) {
    case ControlKind::NumericEdit: return ControlKind::Edit;
    case ControlKind::DBNumericEdit: return ControlKind::DBEdit;
    default: return ControlKind::Other;
    }
}

// QTabWidget keeps its pages in an inner stacked widget that is recognised by the object name Qt
// gives it. The pages are children of that stack, not of the tab widget itself, so the tree
// functions have to see through it.
bool isTabStack(const QObject* o)
{
    return o && o->objectName() == QLatin1String("qt_tabwidget_stackedwidget") && qobject_cast<const QTabWidget*>(o->parent());
}

bool isScrollViewport(const QObject* o)
{
    return o && o->objectName() == QLatin1String("qt_scrollarea_viewport") && qobject_cast<const QAbstractScrollArea*>(o->parent());
}

// Qt's own inner objects of a control are not components.
bool isInner(const QObject* o) { return o->objectName().startsWith(QLatin1String("qt_")); }

// Kinds that own the components inside them: collect does not go into them, and ownerOf ends its
// climb at the first one.
bool isOwnerKind(ControlKind k)
{
    return k == ControlKind::Form || k == ControlKind::Frame || k == ControlKind::DataModule;
}

// Works out the kind of an untagged object. The order of the tests matters: a page of a tab widget
// is a TabSheet whatever its class, so that test comes before the class tests, and a specific
// class has to be tested before the class it derives from.
ControlKind derivedKind(const QObject* o)
{
    if (qobject_cast<const QTimer*>(o))
        return ControlKind::Timer;
    const auto* w = qobject_cast<const QWidget*>(o);
    if (!w)
        return ControlKind::Other;
    if (isTabStack(w->parentWidget()))
        return ControlKind::TabSheet;
    if (qobject_cast<const QDialog*>(o) || qobject_cast<const QMainWindow*>(o))
        return ControlKind::Form;
    if (qobject_cast<const QTabWidget*>(o))
        return ControlKind::PageControl;
    if (qobject_cast<const QGroupBox*>(o))
        return ControlKind::GroupBox;
    if (qobject_cast<const QLineEdit*>(o))
        return ControlKind::Edit;
    if (qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QTextEdit*>(o))
        return ControlKind::Memo;
    if (qobject_cast<const QCheckBox*>(o))
        return ControlKind::CheckBox;
    if (qobject_cast<const QRadioButton*>(o))
        return ControlKind::RadioButton;
    if (qobject_cast<const QComboBox*>(o))
        return ControlKind::ComboBox;
    if (qobject_cast<const QSpinBox*>(o))
        return ControlKind::SpinEdit;
    if (qobject_cast<const QListWidget*>(o))
        return ControlKind::ListBox;
    // Check boxes and radio buttons are abstract buttons as well; tested after this line they
    // would be taken for plain buttons.
    if (qobject_cast<const QAbstractButton*>(o))
        return ControlKind::Button;
    if (qobject_cast<const QLabel*>(o))
        return ControlKind::Label;
    if (qobject_cast<const QTableView*>(o))
        return ControlKind::Grid;
    if (qobject_cast<const QStatusBar*>(o))
        return ControlKind::StatusBar;
    if (qobject_cast<const QSplitter*>(o))
        return ControlKind::Splitter;
    if (qobject_cast<const QScrollArea*>(o))
        return ControlKind::ScrollBox;
    if (w->isWindow() && !w->parentWidget())
        return ControlKind::Form;
    // Compared by identity because a cast to QWidget would succeed for each widget that gets here.
    // Only plain QWidget and QFrame objects become panels; a subclass with a meta-object of its
    // own stays Other until setKind tags it.
    const QMetaObject* mo = o->metaObject();
    if (mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject)
        return ControlKind::Panel;
    return ControlKind::Other;
}

// Widgets and timers count by themselves, other objects only once setKind has tagged them. Layouts
// and objects with a name starting with "qt_" are left out even when tagged.
bool isComponent(const QObject* o)
{
    if (isInner(o) || qobject_cast<const QLayout*>(o))
        return false;
    return o->isWidgetType() || qobject_cast<const QTimer*>(o) || o->property(kKindProperty).isValid();
}

// Leaf controls keep their inner widgets to themselves.
bool descends(const QObject* o)
{
    switch (kindOf(o)) {
    case ControlKind::Panel:
    case ControlKind::GroupBox:
    case ControlKind::PageControl:
    case ControlKind::TabSheet:
    case ControlKind::ScrollBox:
    case ControlKind::Splitter:
    case ControlKind::StatusBar:
        return true;
    // An unrecognised widget may well hold others, so it is searched; a tagged object that is no
    // widget is not.
    case ControlKind::Other:
        return o->isWidgetType();
    default:
        return false;
    }
}

// A node's children in the order they were added. The pages of a tab widget
// are taken in page order: the page stack raises the current page, which
// moves it to the end of its parent's children (a splitter does the same).
QObjectList orderedChildren(const QObject* node)
{
    QObjectList list = node->children();
    if (isTabStack(node)) {
        const auto* tabs = static_cast<const QTabWidget*>(node->parent());
        std::stable_sort(list.begin(), list.end(), [tabs](QObject* a, QObject* b) {
            auto index = [tabs](QObject* o) {
                const int i = o->isWidgetType() ? tabs->indexOf(static_cast<QWidget*>(o)) : -1;
                // Children that are not pages get the highest index and so end up behind the
                // pages, where the stable sort leaves them in their existing order.
                return i < 0 ? INT_MAX : i;
            };
            return index(a) < index(b);
        });
    } else if (const auto* split = qobject_cast<const QSplitter*>(node)) {
        // A splitter raises its widgets as it lays them out; their place in it
        // is their order.
        std::stable_sort(list.begin(), list.end(), [split](QObject* a, QObject* b) {
            auto index = [split](QObject* o) {
                const int i = o->isWidgetType() ? split->indexOf(static_cast<QWidget*>(o)) : -1;
                return i < 0 ? INT_MAX : i;
            };
            return index(a) < index(b);
        });
    }
    return list;
}

// Walks the tree depth first, adding each component before what lies inside it. Page stacks and
// viewports are not listed themselves, but their children are, as if they lay directly in the tab
// widget or scroll area.
void collect(const QObject* node, QList<QObject*>& out)
{
    for (QObject* c : orderedChildren(node)) {
        if (isTabStack(c) || isScrollViewport(c)) {
            collect(c, out);
            continue;
        }
        if (!isComponent(c))
            continue;
        out << c;
        // A frame, a form or a data module inside owns what lies inside it.
        if (isOwnerKind(kindOf(c)))
            continue;
        if (descends(c))
            collect(c, out);
    }
}

// For the text abc and the word inteiro the message reads 'abc' não é um valor inteiro válido.
[[noreturn]] void convertError(const QVariant& v, const char* what)
{
    throw EConvertError(QStringLiteral("'%1' não é um valor %2 válido").arg(v.toString(), QString::fromLatin1(what)));
}

// Types other than the three tested here go through their text, which must be a whole number: " 7
// " gives 7, while 2.5 and an empty text raise EConvertError. An untyped null has an empty text
// too, which is why callers that accept null test for it first.
int toInt(const QVariant& v)
{
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt)
        return v.toInt();
    bool ok = false;
    const int i = v.toString().trimmed().toInt(&ok);
    if (!ok)
        convertError(v, "inteiro");
    return i;
}

// An integer is true when it is not 0, but as text only True, False, 1 and 0 are accepted, the
// words in any case; an empty text is refused, not read as false.
bool toBool(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toLongLong() != 0;
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
        return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
        return false;
    convertError(v, "booleano");
}

// Being noreturn, it can stand at the end of getValue in place of a return.
[[noreturn]] void noValue(const QObject* o)
{
    throw Exception(QStringLiteral("O componente '%1' não guarda valor").arg(o->objectName()));
}

// Handlers installed by SetOnKeyDown and SetOnExit.
class HandlerFilter : public QObject {
public:
    // The object name serves twice: filterOf and the hasOwn functions find the filter by it, and
    // its "qt_" start marks the filter as an inner object. As a child of the widget, the filter is
    // destroyed with it.
    explicit HandlerFilter(QWidget* owner) : QObject(owner), widget_(owner) { setObjectName(QStringLiteral("qt_zelt_handlers")); }
    KeyDownHandler keyDown;
    NotifyHandler exit;

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && keyDown) {
            auto* ke = static_cast<QKeyEvent*>(e);
            const int original = ke->key();
            // The handler works on a copy of the code. Only setting it to zero has an effect;
            // another code put in its place is ignored and the event goes on with its original
            // key.
            int key = original;
            keyDown(widget_, key, ke->modifiers());
            // Swallowed when the handler zeroed it (a key that came without a
            // code, as composed characters may, goes on as it is).
            if (original != 0 && key == 0)
                return true;
        } else if (e->type() == QEvent::FocusOut && exit) {
            // Qt also sends FocusOut when the whole window is deactivated, so the handler can run
            // without the user moving to another control.
            exit(widget_);
        }
        // The exit handler cannot hold the event back: the widget still receives its own FocusOut.
        return false;
    }

private:
    // The widget the handlers were set on; they are given this one even when the event arrived at
    // its focus proxy.
    QWidget* widget_;
};

// Returns the widget's single filter, made on first use. A composite control receives its keys at
// its focus proxy, so the filter is installed there too. The proxy is read only at that moment:
// set it before the first handler, or its events will not be seen.
HandlerFilter* filterOf(QWidget* w)
{
    auto* f = w->findChild<HandlerFilter*>(QStringLiteral("qt_zelt_handlers"), Qt::FindDirectChildrenOnly);
    if (!f) {
        f = new HandlerFilter(w);
        w->installEventFilter(f);
        if (QWidget* proxy = w->focusProxy())
            proxy->installEventFilter(f);
    }
    return f;
}

}  // namespace

QString kindName(ControlKind k)
{
    for (const KindEntry& e : kKinds)
        if (e.kind == k)
            return QString::fromLatin1(e.name);
    return QStringLiteral("Other");
}

// Matches the exact case. An unknown name gives Other, and kindOf then does not fall back on the
// object's class.
ControlKind kindFromName(const QString& name)
{
    for (const KindEntry& e : kKinds)
        if (name == QLatin1String(e.name))
            return e.kind;
    return ControlKind::Other;
}

ControlKind kindOf(const QObject* o)
{
    if (!o)
        return ControlKind::Other;
    const QVariant tag = o->property(kKindProperty);
    if (tag.isValid())
        return kindFromName(tag.toString());
    return derivedKind(o);
}

void setKind(QObject* o, ControlKind k) { o->setProperty(kKindProperty, kindName(k)); }

// Follows baseKind down from the object's kind: a DBNumericEdit is also a DBEdit, but not an Edit,
// as DBEdit has no base kind.
bool isKind(const QObject* o, ControlKind k)
{
    for (ControlKind c = kindOf(o); c != ControlKind::Other; c = baseKind(c))
        if (c == k)
            return true;
    // The loop stops before it compares Other, so a question for Other itself is answered here,
    // and is true only for an object whose own kind is Other.
    return k == ControlKind::Other && kindOf(o) == ControlKind::Other;
}

// The kinds walkControls goes into. A splitter is missing because parentOf looks through it: the
// panels in it already appear as children of the widget around it.
bool isContainerKind(ControlKind k)
{
    return k == ControlKind::GroupBox || k == ControlKind::Panel || k == ControlKind::PageControl || k == ControlKind::TabSheet ||
           k == ControlKind::ScrollBox;
}

QObject* ownerOf(const QObject* o)
{
    if (!o)
        return nullptr;
    const QVariant explicitOwner = o->property(kOwnerProperty);
    // A property holding a null pointer is still set, so setOwner with null leaves the object
    // without an owner instead of returning it to the parent chain.
    if (explicitOwner.isValid())
        return explicitOwner.value<QObject*>();
    for (QObject* p = o->parent(); p; p = p->parent()) {
        if (isOwnerKind(kindOf(p)))
            return p;
        // Stops at a window of any kind, so a control in a child window that is not tagged as a
        // form is not credited to the form behind it.
        if (p->isWidgetType() && static_cast<QWidget*>(p)->isWindow())
            return p;
    }
    return nullptr;
}

void setOwner(QObject* o, QObject* owner) { o->setProperty(kOwnerProperty, QVariant::fromValue(owner)); }

QWidget* parentOf(const QObject* o)
{
    const auto* w = qobject_cast<const QWidget*>(o);
    // A window may have a parent widget, but it does not lie inside it, so it has no parent here.
    if (!w || w->isWindow())
        return nullptr;
    QWidget* p = w->parentWidget();
    // Looked through: a tab widget's page stack, a scroll area's viewport and
    // a splitter (which on the system's screens sits beside the panels it
    // sizes, not around them).
    while (p && (isTabStack(p) || isScrollViewport(p) || qobject_cast<const QSplitter*>(p)))
        p = p->parentWidget();
    return p;
}

// Tells whether the object itself was hidden, not whether it can be seen now: a control on a form
// not yet shown, or inside a hidden panel, still gives true. Both attributes are needed because Qt
// marks a new widget as hidden before its first show; only together with the explicit flag does
// that mean someone hid it. Objects that are not widgets give false.
bool isVisibleFlag(const QObject* o)
{
    const auto* w = qobject_cast<const QWidget*>(o);
    if (!w)
        return false;
    return !(w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden));
}

QString helpKeyword(const QObject* o) { return o ? o->property(kHelpProperty).toString() : QString(); }

void setHelpKeyword(QObject* o, const QString& keyword) { o->setProperty(kHelpProperty, keyword); }

// Builds the list anew on each call, containers before their contents. The search by name and
// walkControls take their order from it.
QList<QObject*> components(QObject* owner)
{
    QList<QObject*> out;
    if (!owner)
        return out;
    collect(owner, out);
    // Components given to another owner explicitly are not this owner's; those
    // given to this owner from elsewhere are not found by the tree walk and are
    // left to their explicit owner's code.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [owner](QObject* c) {
                                 const QVariant e = c->property(kOwnerProperty);
                                 return e.isValid() && e.value<QObject*>() != owner;
                             }),
              out.end());
    return out;
}

// A snapshot: later changes of name, parent or visibility do not reach the entries, and the object
// pointers in them are not cleared when a component is destroyed.
QList<ComponentInfo> componentList(QObject* owner)
{
    QList<ComponentInfo> out;
    for (QObject* c : components(owner))
        out << ComponentInfo{c, ownerOf(c), parentOf(c), c->objectName(), kindOf(c), isVisibleFlag(c), helpKeyword(c)};
    return out;
}

QObject* findComponent(QObject* owner, const QString& name)
{
    // Unnamed components have an empty name, so without this test an empty name would find the
    // first of them. Of several components with the same name, the first in tree order is
    // returned.
    if (name.isEmpty())
        return nullptr;
    const QList<QObject*> all = components(owner);
    for (QObject* c : all)
        if (c->objectName() == name)
            return c;
    return nullptr;
}

QObject* componentByName(QObject* owner, const QString& name)
{
    if (QObject* c = findComponent(owner, name))
        return c;
    throw Exception(QStringLiteral("Componente não encontrado: %1").arg(name));
}

// Visits the controls under a container, each before its own contents. The component list is taken
// once, so visit must not delete any component still to come. Descent follows isContainerKind,
// which is narrower than the tree walk of components: what lies in an unrecognised widget is in
// the list but is not visited from outside that widget.
void walkControls(QObject* form, QWidget* container, const std::function<void(QObject*)>& visit)
{
    const QList<QObject*> all = components(form);
    std::function<void(QWidget*)> walk = [&](QWidget* parent) {
        for (QObject* c : all) {
            if (parentOf(c) != parent)
                continue;
            visit(c);
            if (isContainerKind(kindOf(c)))
                walk(static_cast<QWidget*>(c));
        }
    };
    walk(container);
}

QList<QObject*> controlsUnder(QObject* form, QWidget* container)
{
    QList<QObject*> out;
    walkControls(form, container, [&](QObject* c) { out << c; });
    return out;
}

// The type of the result depends on the control: an index for radio groups and combo boxes (-1
// when an ordinary combo box has no selection), a list of booleans for check lists, a list of
// lines for list boxes, and text, a boolean or a number for the rest. Code that stores the value
// has to know which one it gets.
QVariant getValue(const QObject* o)
{
    if (const auto* va = dynamic_cast<const ValueAccess*>(o))
        return va->value();
    if (const auto* rg = qobject_cast<const TRadioGroup*>(o))
        return rg->itemIndex();
    if (const auto* cl = qobject_cast<const TCheckListBox*>(o)) {
        QVariantList states;
        for (int i = 0; i < cl->count(); ++i)
            states << cl->checked(i);
        return states;
    }
    if (const auto* e = qobject_cast<const QLineEdit*>(o))
        return e->text();
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(o))
        return m->toPlainText();
    if (const auto* m = qobject_cast<const QTextEdit*>(o))
        return m->toPlainText();
    // A button that cannot be checked is not handled here and goes on to the user property below.
    if (const auto* b = qobject_cast<const QAbstractButton*>(o); b && b->isCheckable())
        return b->isChecked();
    if (const auto* c = qobject_cast<const QComboBox*>(o))
        return c->currentIndex();
    if (const auto* s = qobject_cast<const QSpinBox*>(o))
        return s->value();
    if (const auto* l = qobject_cast<const QListWidget*>(o)) {
        QStringList lines;
        for (int i = 0; i < l->count(); ++i)
            lines << l->item(i)->text();
        return lines;
    }
    if (const auto* l = qobject_cast<const QLabel*>(o))
        return l->text();
    // The user property is the one a Qt class declares as its main value, such as the date of a
    // QDateEdit, so editors without a branch above work too.
    const QMetaProperty user = o->metaObject()->userProperty();
    if (user.isValid())
        return user.read(o);
    noValue(o);
}

// Puts a value in the form getValue returns back into the control, and takes text forms as well.
// An untyped null empties a text control and deselects in a radio group or combo box, but a
// checkable button or a spin box refuses it with EConvertError.
void setValue(QObject* o, const QVariant& value)
{
    if (auto* va = dynamic_cast<ValueAccess*>(o)) {
        va->setValue(value);
        return;
    }
    if (auto* rg = qobject_cast<TRadioGroup*>(o)) {
        rg->setItemIndex(value.isNull() ? -1 : toInt(value));
        return;
    }
    if (auto* cl = qobject_cast<TCheckListBox*>(o)) {
        if (value.typeId() == QMetaType::QVariantList) {
            const QVariantList states = value.toList();
            // A list shorter than the control leaves the remaining boxes as they are, and surplus
            // states are ignored.
            for (int i = 0; i < cl->count() && i < states.size(); ++i)
                cl->setChecked(i, toBool(states[i]));
        } else {
            const QString s = value.toString();
            // The whole text is checked before setStates is called, so a bad character raises the
            // error while the boxes are still untouched.
            for (QChar c : s)
                if (c != u'0' && c != u'1')
                    convertError(value, "de marcação");
            cl->setStates(s);
        }
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(o)) {
        e->setText(value.toString());
        return;
    }
    if (auto* m = qobject_cast<QPlainTextEdit*>(o)) {
        m->setPlainText(value.toString());
        return;
    }
    if (auto* m = qobject_cast<QTextEdit*>(o)) {
        m->setPlainText(value.toString());
        return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(o); b && b->isCheckable()) {
        b->setChecked(toBool(value));
        return;
    }
    if (auto* c = qobject_cast<QComboBox*>(o)) {
        const int i = value.isNull() ? -1 : toInt(value);
        // An index outside the list deselects instead of failing: with three items, both 5 and -2
        // end as -1.
        c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1);
        return;
    }
    if (auto* s = qobject_cast<QSpinBox*>(o)) {
        s->setValue(toInt(value));
        return;
    }
    if (auto* l = qobject_cast<QListWidget*>(o)) {
        l->clear();
        QStringList lines = value.typeId() == QMetaType::QStringList ? value.toStringList()
                                                                      : value.toString().split(u'\n');
        // A final line break ends the last line and does not start another: "a\r\nb\r\n" splits
        // into three parts, the empty third is dropped here, and the loop below strips the
        // carriage returns, leaving a and b. An empty text gives no lines at all.
        if (value.typeId() != QMetaType::QStringList && !lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QString& line : lines)
            if (line.endsWith(u'\r'))
                line.chop(1);
        l->addItems(lines);
        return;
    }
    if (auto* l = qobject_cast<QLabel*>(o)) {
        l->setText(value.toString());
        return;
    }
    const QMetaProperty user = o->metaObject()->userProperty();
    if (user.isValid() && user.isWritable()) {
        // write reports false when the value cannot be converted to the property's type, and the
        // message then names that type.
        if (!user.write(o, value))
            convertError(value, user.typeName());
        return;
    }
    noValue(o);
}

// Returns false, changing nothing, for a control it does not know how to empty; radio buttons,
// list boxes and labels are among these unless they implement ValueAccess.
bool clearValue(QObject* o)
{
    if (auto* va = dynamic_cast<ValueAccess*>(o)) {
        va->clearValue();
        return true;
    }
    if (auto* rg = qobject_cast<TRadioGroup*>(o)) {
        rg->setItemIndex(-1);
        return true;
    }
    if (auto* cl = qobject_cast<TCheckListBox*>(o)) {
        cl->setAllChecked(false);
        return true;
    }
    if (auto* e = qobject_cast<QLineEdit*>(o)) {
        e->clear();
        return true;
    }
    if (auto* m = qobject_cast<QPlainTextEdit*>(o)) {
        m->clear();
        return true;
    }
    if (auto* m = qobject_cast<QTextEdit*>(o)) {
        m->clear();
        return true;
    }
    if (auto* b = qobject_cast<QCheckBox*>(o)) {
        b->setChecked(false);
        return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(o)) {
        c->setCurrentIndex(-1);
        // An editable box can hold typed text that belongs to no item, and holdsValue goes by that
        // text, so it is emptied as well.
        if (c->isEditable())
            c->setEditText(QString());
        return true;
    }
    if (auto* s = qobject_cast<QSpinBox*>(o)) {
        // QSpinBox keeps the number within its range, so a box that runs from 1 to 10 ends at 1.
        s->setValue(0);
        return true;
    }
    return false;
}

// Counts a spin box at 0 and an unticked check box as empty. Controls that clearValue does not
// handle give false here too.
bool holdsValue(const QObject* o)
{
    if (const auto* va = dynamic_cast<const ValueAccess*>(o))
        return va->holdsValue();
    if (const auto* rg = qobject_cast<const TRadioGroup*>(o))
        return rg->itemIndex() >= 0;
    if (const auto* cl = qobject_cast<const TCheckListBox*>(o))
        return cl->anyChecked();
    if (const auto* e = qobject_cast<const QLineEdit*>(o))
        return !e->text().isEmpty();
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(o))
        return !m->toPlainText().isEmpty();
    if (const auto* m = qobject_cast<const QTextEdit*>(o))
        return !m->toPlainText().isEmpty();
    if (const auto* b = qobject_cast<const QCheckBox*>(o))
        return b->isChecked();
    if (const auto* c = qobject_cast<const QComboBox*>(o))
        return c->isEditable() ? !c->currentText().isEmpty() : c->currentIndex() >= 0;
    if (const auto* s = qobject_cast<const QSpinBox*>(o))
        return s->value() != 0;
    return false;
}

// Replaces the handler set before; an empty one removes it, after which hasOwnKeyHandler no longer
// counts the filter.
void setOnKeyDown(QWidget* w, KeyDownHandler handler)
{
    filterOf(w)->keyDown = std::move(handler);
}

void setOnExit(QWidget* w, NotifyHandler handler) { filterOf(w)->exit = std::move(handler); }

// Looks the filter up without filterOf, which would create one just by being asked. The property
// covers handling that was not installed through setOnKeyDown.
bool hasOwnKeyHandler(const QObject* o)
{
    if (!o)
        return false;
    if (o->property(kOwnKeyProperty).toBool())
        return true;
    const auto* f = o->findChild<HandlerFilter*>(QStringLiteral("qt_zelt_handlers"), Qt::FindDirectChildrenOnly);
    return f && f->keyDown;
}

bool hasOwnExitHandler(const QObject* o)
{
    if (!o)
        return false;
    if (o->property(kOwnExitProperty).toBool())
        return true;
    const auto* f = o->findChild<HandlerFilter*>(QStringLiteral("qt_zelt_handlers"), Qt::FindDirectChildrenOnly);
    return f && f->exit;
}

// Switching the mark off does not remove a handler set with setOnKeyDown, which still counts as
// the control's own.
void markOwnKeyHandler(QObject* o, bool on) { o->setProperty(kOwnKeyProperty, on); }

void markOwnExitHandler(QObject* o, bool on) { o->setProperty(kOwnExitProperty, on); }

// Changes only the look: the field takes the window's background and a plain arrow cursor, while
// whether it can be edited is left to the caller. The disabled colours stay as they were.
void showAsReadOnly(QWidget* edit)
{
    QPalette p = edit->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::Base, p.color(g, QPalette::Window));
    edit->setPalette(p);
    edit->setCursor(Qt::ArrowCursor);
}

namespace {

// The caption's side of dimWithField: lives as a child of the caption and
// watches the field.
class CaptionOfField : public QObject {
public:
    CaptionOfField(QLabel* caption, QWidget* field) : QObject(caption), caption_(caption), field_(field)
    {
        field->installEventFilter(this);
        // The filter reports changes only, so the caption takes over the field's present state
        // here.
        caption_->setEnabled(field->isEnabled());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == field_ && event->type() == QEvent::EnabledChange)
            caption_->setEnabled(field_->isEnabled());
        return false;
    }

private:
    QLabel* caption_;
    // Guarded because the field may be destroyed before the caption. The caption needs no guard:
    // it is this object's parent and outlives it.
    QPointer<QWidget> field_;
};

}  // namespace

void dimWithField(QLabel* caption, QWidget* field)
{
    new CaptionOfField(caption, field);
}

namespace {

// The keys of a toolbar (keyboardToolbar): lives as a child of the bar.
class ToolbarKeys : public QObject {
public:
    ToolbarKeys(QWidget* window, QWidget* bar) : QObject(bar), bar_(bar)
    {
        auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
        f10->setObjectName(QStringLiteral("toolbarShortcut"));
        // The shortcut belongs to the window, but the connection ends with this object, so F10
        // does nothing once the bar is gone.
        connect(f10, &QShortcut::activated, this, [this] { enter(); });
        // Only buttons already in the bar are prepared, so keyboardToolbar has to be called after
        // they have been added.
        for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            // With tab focus only, a mouse click on a button leaves the focus in the field the
            // user was working in.
            b->setFocusPolicy(Qt::TabFocus);
            b->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* b = qobject_cast<QToolButton*>(watched);
        if (!b || e->type() != QEvent::KeyPress)
            return false;
        const QList<QToolButton*> row = buttons();
        const int i = int(row.indexOf(b));
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (i >= 0) {
                // Left is a step of size minus one, which keeps the remainder from going negative:
                // with four buttons, left from 0 gives (0 + 3) % 4 = 3, and right from 3 gives 0,
                // so the row wraps at both ends.
                const int step = static_cast<QKeyEvent*>(e)->key() == Qt::Key_Right ? 1 : int(row.size()) - 1;
                row.at((i + step) % int(row.size()))->setFocus(Qt::TabFocusReason);
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            b->click();
            // Consumed here, so that the key does not also press the default button of a dialog.
            return true;
        case Qt::Key_Escape:
            // The widget that had the focus may have been destroyed, hidden or disabled by a
            // toolbar action in the meantime; the button then just gives up the focus.
            if (before_ && before_->isVisible() && before_->isEnabled())
                before_->setFocus(Qt::OtherFocusReason);
            else
                b->clearFocus();
            return true;
        default:
            return false;
        }
    }

private:
    // The buttons that can be pressed, left to right.
    QList<QToolButton*> buttons() const
    {
        // Collected anew for each key, since buttons can be hidden or disabled between two
        // presses. Sorting by x makes the arrow keys follow the screen and not the order in which
        // the buttons were created.
        QList<QToolButton*> row;
        for (QToolButton* b : bar_->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (b->isVisibleTo(bar_) && b->isEnabled())
                row << b;
        std::stable_sort(row.begin(), row.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
        return row;
    }
    void enter()
    {
        const QList<QToolButton*> row = buttons();
        if (row.isEmpty())
            return;
        QWidget* now = QApplication::focusWidget();
        // F10 pressed while already in the bar must not replace the remembered widget with a
        // toolbar button, or Escape would no longer lead back to the field.
        if (!row.contains(qobject_cast<QToolButton*>(now)))
            before_ = now;
        row.first()->setFocus(Qt::ShortcutFocusReason);
    }

    QWidget* bar_;
    QPointer<QWidget> before_;
};

}  // namespace

void keyboardToolbar(QWidget* window, QWidget* bar) { new ToolbarKeys(window, bar); }

}  // namespace ui
