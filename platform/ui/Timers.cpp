#include "platform/ui/Timers.h"

#include "platform/ui/Controls.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace ui {

namespace {

QList<QPointer<QObject>>& modules()
{
    static QList<QPointer<QObject>> list;
    return list;
}

struct Suspended {
    QString entry;
    QString ownerName;
    QString timerName;
    QPointer<QTimer> timer;
};

QList<Suspended>& suspended()
{
    static QList<Suspended> list;
    return list;
}

}  // namespace

void registerDataModule(QObject* module)
{
    if (!module || dataModules().contains(module))
        return;
    setKind(module, ControlKind::DataModule);
    modules() << QPointer<QObject>(module);
}

void unregisterDataModule(QObject* module)
{
    modules().removeIf([module](const QPointer<QObject>& p) { return p.isNull() || p == module; });
}

QList<QObject*> dataModules()
{
    QList<QObject*> out;
    for (const QPointer<QObject>& p : modules())
        if (p)
            out << p.data();
    return out;
}

QList<QObject*> applicationOwners()
{
    QList<QObject*> out;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget* w : tops) {
            if (!isKind(w, ControlKind::Form))
                continue;
            out << w;
            const QList<QMdiArea*> areas = w->findChildren<QMdiArea*>();
            for (QMdiArea* a : areas)
                for (QMdiSubWindow* sw : a->subWindowList(QMdiArea::CreationOrder))
                    if (sw->widget())
                        out << sw->widget();
        }
    }
    out << dataModules();
    return out;
}

QList<QTimer*> timersOf(QObject* owner)
{
    QList<QTimer*> out;
    for (QObject* c : components(owner))
        if (auto* t = qobject_cast<QTimer*>(c))
            out << t;
    return out;
}

QTimer* findTimer(const QString& ownerName, const QString& timerName)
{
    for (QObject* owner : applicationOwners()) {
        if (owner->objectName() != ownerName)
            continue;
        for (QTimer* t : timersOf(owner))
            if (t->objectName() == timerName)
                return t;
        return nullptr;
    }
    return nullptr;
}

void suspendTimers(QObject* owner)
{
    if (!owner) {
        suspended().clear();
        for (QObject* o : applicationOwners())
            suspendTimers(o);
        return;
    }
    for (QTimer* t : timersOf(owner)) {
        if (!t->isActive())
            continue;
        Suspended s;
        s.ownerName = owner->objectName();
        s.timerName = t->objectName();
        s.entry = s.ownerName + QStringLiteral("#$#") + s.timerName;
        s.timer = t;
        suspended() << s;
        t->stop();
    }
}

void resumeTimers()
{
    const QList<Suspended> list = std::exchange(suspended(), {});
    for (const Suspended& s : list)
        if (s.timer)
            s.timer->start();
}

QStringList suspendedTimers()
{
    QStringList out;
    for (const Suspended& s : suspended())
        out << s.entry;
    return out;
}

}  // namespace ui
