#pragma once
// The scripted dialog service for GoogleTest programs: an unexpected dialog or
// an expected one that never came fails the running test.
#include "platform/ui/ScriptedDialogs.h"

#include <QDialog>
#include <QPushButton>
#include <functional>

#include <gtest/gtest.h>

namespace testsupport {

class DialogScript : public ui::ScriptedDialogs {
public:
    DialogScript()
    {
        setFailureHandler([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    }
};

// The scripted dialogs, noting for each message whether it was asked while
// the test was still sending an event to a control (inside a Sending scope):
// a refusal a control finds in its own key, text change or focus-out is told
// only once that handler has returned, never by a modal loop inside it.
class DialogScriptAfterHandler : public DialogScript {
public:
    class Sending {
    public:
        Sending() { sending_ = true; }
        ~Sending() { sending_ = false; }
        Sending(const Sending&) = delete;
        Sending& operator=(const Sending&) = delete;
    };
    TModalResult messageDlg(const ui::MessageRequest& request) override
    {
        askedWhileSending << sending_;
        return DialogScript::messageDlg(request);
    }
    QList<bool> askedWhileSending;

private:
    static inline bool sending_ = false;
};

// Answers a form dialog by clicking its button `objectName` (mrNone when it
// has none): the dialog's result is the answer.
inline std::function<TModalResult(QDialog*)> clicaBotao(const char* objectName)
{
    return [objectName](QDialog* d) {
        auto* b = d->findChild<QPushButton*>(QString::fromLatin1(objectName));
        if (!b)
            return mrNone;
        b->click();
        return d->result();
    };
}

}  // namespace testsupport
