#pragma once
// The timers of the application, by owner and name, so that all of them can be
// stopped while a message from the server is on screen (their events must not
// start another server call in the middle of one) and started again after.
//
// Owners are the forms of the application (top-level windows and the screens
// of document areas, in that order) and then the data modules registered here.
// Only timers owned directly by an owner count; an owner's components are
// components(owner) (Controls.h).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace ui {

// Non-visual owners (data modules). They are forgotten when destroyed.
void registerDataModule(QObject* module);
void unregisterDataModule(QObject* module);
QList<QObject*> dataModules();

// Forms in screen order, then data modules.
QList<QObject*> applicationOwners();

// The enabled timers an owner owns directly.
QList<QTimer*> timersOf(QObject* owner);
// Finds a timer by owner name and timer name (nullptr when either is missing).
QTimer* findTimer(const QString& ownerName, const QString& timerName);

// Stops every running timer of every owner (owner == nullptr starts a new
// list) or of one owner (added to the current list), and remembers each as
// owner name + "#$#" + timer name.
void suspendTimers(QObject* owner = nullptr);
// Starts again the timers stopped since the list was started, and empties it.
// A timer that is gone is skipped.
void resumeTimers();
QStringList suspendedTimers();

// Suspends all timers for a scope.
class TimerSuspension {
public:
    TimerSuspension() { suspendTimers(); }
    ~TimerSuspension() { resumeTimers(); }
    TimerSuspension(const TimerSuspension&) = delete;
    TimerSuspension& operator=(const TimerSuspension&) = delete;
};

}  // namespace ui
