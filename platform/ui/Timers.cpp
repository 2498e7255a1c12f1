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

void RegisterDataModule(QObject* module)
{
    if (!module || DataModules().contains(module))
        return;
    SetKind(module, ControlKind::DataModule);
    modules() << QPointer<QObject>(module);
}

void UnregisterDataModule(QObject* module)
{
    modules().removeIf([module](const QPointer<QObject>& p) { return p.isNull() || p == module; });
}

QList<QObject*> DataModules()
{
    QList<QObject*> out;
    for (const QPointer<QObject>& p : modules())
        if (p)
            out << p.data();
    return out;
}

QList<QObject*> ApplicationOwners()
{
    QList<QObject*> out;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget* w : tops) {
            if (!IsKind(w, ControlKind::Form))
                continue;
            out << w;
            const QList<QMdiArea*> areas = w->findChildren<QMdiArea*>();
            for (QMdiArea* a : areas)
                for (QMdiSubWindow* sw : a->subWindowList(QMdiArea::CreationOrder))
                    if (sw->widget())
                        out << sw->widget();
        }
    }
    out << DataModules();
    return out;
}

QList<QTimer*> TimersOf(QObject* owner)
{
    QList<QTimer*> out;
    for (QObject* c : Components(owner))
        if (auto* t = qobject_cast<QTimer*>(c))
            out << t;
    return out;
}

QTimer* FindTimer(const QString& ownerName, const QString& timerName)
{
    for (QObject* owner : ApplicationOwners()) {
        if (owner->objectName() != ownerName)
            continue;
        for (QTimer* t : TimersOf(owner))
            if (t->objectName() == timerName)
                return t;
        return nullptr;
    }
    return nullptr;
}

void SuspendTimers(QObject* owner)
{
    if (!owner) {
        suspended().clear();
        for (QObject* o : ApplicationOwners())
            SuspendTimers(o);
        return;
    }
    for (QTimer* t : TimersOf(owner)) {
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

void ResumeTimers()
{
    const QList<Suspended> list = std::exchange(suspended(), {});
    for (const Suspended& s : list)
        if (s.timer)
            s.timer->start();
}

QStringList SuspendedTimers()
{
    QStringList out;
    for (const Suspended& s : suspended())
        out << s.entry;
    return out;
}

}  // namespace ui
