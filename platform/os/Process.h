#pragma once
// Starting outside programs. A program is always started with an argument list
// (never a command text through a shell), and every wait has a bound whose
// outcome says plainly whether the program ended or is still running.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace os {

// Error codes of a start that failed, in the numbering the system's callers know.
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorStartFailed = 1;

struct ProcessResult {
    enum class Status {
        Finished,       // ended by itself; exitCode holds its exit status
        Crashed,        // ended by a signal
        StillRunning,   // the bound passed and the program had not ended
        FailedToStart,  // never ran; errorCode and errorText say why
    };
    Status status = Status::FailedToStart;
    int exitCode = 0;
    int errorCode = 0;
    QString errorText;

    bool finished() const { return status == Status::Finished; }
    bool stillRunning() const { return status == Status::StillRunning; }
};

// One outside program. Dropping a running one leaves it running (detached),
// as a started program outlives the wait of the one that started it.
class Process {
public:
    Process();
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void setWorkingDirectory(const QString& dir);
    // Starts the program; false when it could not be started (see result()).
    bool start(const QString& program, const QStringList& arguments);
    // Waits at most boundMs for the program to end.
    ProcessResult wait(int boundMs);
    bool running() const;
    qint64 processId() const;
    // Ends the program at once (and reaps it).
    void kill();
    // The last known outcome.
    ProcessResult result() const { return result_; }
    QByteArray readAllStandardOutput();

private:
    std::unique_ptr<QProcess> process_;
    ProcessResult result_;
};

// Starts a program and waits for it up to boundMs. A program still running when
// the bound passes is left running and reported as StillRunning.
ProcessResult runAndWait(const QString& program, const QStringList& arguments, int boundMs);

// Starts a program without waiting for it. False (with the reason in *error)
// when it could not be started.
bool startDetached(const QString& program, const QStringList& arguments, ProcessResult* error = nullptr);

// Splits a Windows-style command line ("C:\Program Files\x.exe" "a b" c) into
// program and arguments: blanks separate, double quotes group, no other
// character has a meaning (nothing is expanded, nothing reaches a shell).
QStringList splitCommandLine(const QString& commandLine);

}  // namespace os
