#pragma once
// The application object: asking the program to end. Terminate does not stop
// the caller; the program ends when control next returns to the event loop
// (also when the loop has not started yet: the request waits for it).
#include <QObject>

class TApplication {
public:
    void Terminate();
    // Whether Terminate was asked in this process.
    bool Terminated() const { return terminated_; }
    // Tests: forget an earlier request.
    void ResetTerminated() { terminated_ = false; }

private:
    bool terminated_ = false;
};

extern TApplication Application;
