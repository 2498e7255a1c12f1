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
