/*
 * Queues keys for a widget and sends each to it as a press and a release. enqueue() leaves
 * delivery to the outermost Scope or to a running flush(), and otherwise posts a single call to
 * the event loop. flush() drains the queue in order.
 */
#include "client/components/KeyReplay.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWidget>

namespace components {

KeyReplay::KeyReplay(QWidget* target) : target_(target) {}

void KeyReplay::enqueue(int key, const QString& text)
{
    queue_.push_back({key, text});
    if (depth_ > 0 || flushing_ || posted_ || !target_)
        return;
    posted_ = true;
    QMetaObject::invokeMethod(
        target_,
        [this] {
            posted_ = false;
            flush();
        },
        Qt::QueuedConnection);
}

void KeyReplay::enqueueBackspace() { enqueue(Qt::Key_Backspace, QStringLiteral("\b")); }

KeyReplay::Scope::Scope(KeyReplay& replay) : replay_(replay) { ++replay_.depth_; }

KeyReplay::Scope::~Scope()
{
    if (--replay_.depth_ == 0)
        replay_.flush();
}

void KeyReplay::flush()
{
    if (flushing_ || depth_ > 0)
        return;
    flushing_ = true;
    // Keys queued by a handler during sendEvent() join this loop, because flushing_ turns a nested
    // flush() away.
    while (!queue_.empty() && target_) {
        const Key k = queue_.front();
        queue_.pop_front();
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, k.text);
        QCoreApplication::sendEvent(target_, &press);
        // The press may have deleted the widget, which nulls the QPointer.
        if (!target_)
            break;
        QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier, k.text);
        QCoreApplication::sendEvent(target_, &release);
    }
    queue_.clear();
    flushing_ = false;
}

}  // namespace components
