#pragma once
// The scripted dialog service for GoogleTest programs: an unexpected dialog or
// an expected one that never came fails the running test.
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace testsupport {

class DialogScript : public ui::ScriptedDialogs {
public:
    DialogScript()
    {
        setFailureHandler([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    }
};

}  // namespace testsupport
