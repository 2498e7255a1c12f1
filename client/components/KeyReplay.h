#pragma once
// Keys a control gives itself after the handling of the current event ends.
//
// The numeric edits undo a refused keystroke the way the user would: a
// Backspace that arrives after the keystroke and deletes the character before
// the caret. The keys are delivered to the control itself, as ordinary key
// events through its own handlers (so a key handler of the screen sees them
// too); nothing is put into the system's input. Inside a key event that the
// control brackets with a Scope they are delivered when the outermost scope
// ends; queued from anywhere else (a paste, a text set by code) they are
// delivered from the event loop.
#include <QString>
#include <QPointer>
#include <deque>

class QWidget;

namespace components {

class KeyReplay {
public:
    explicit KeyReplay(QWidget* target);

    // A press and a release of the key (text: what the key types, if anything).
    void enqueue(int key, const QString& text = QString());
    void enqueueBackspace();
    bool pending() const { return !queue_.empty(); }

    // Brackets the handling of one event of the target.
    class Scope {
    public:
        explicit Scope(KeyReplay& replay);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        KeyReplay& replay_;
    };

    // Delivers the queued keys now (a key delivered may queue more).
    void flush();

private:
    struct Key {
        int key;
        QString text;
    };
    QPointer<QWidget> target_;
    std::deque<Key> queue_;
    int depth_ = 0;
    bool flushing_ = false;
    bool posted_ = false;
};

}  // namespace components
