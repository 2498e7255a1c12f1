#include "platform/os/Process.h"

#include "platform/os/Paths.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace os {

namespace {

// A program named by a Windows path is mapped; a bare name is searched on PATH.
QString programPath(const QString& program)
{
    return isWindowsPath(program) ? mapPath(program) : program;
}

// Why a program cannot be started, before asking the system to start it: a
// missing file gives the file-not-found code, a file that cannot run "access
// denied".
bool precheck(const QString& program, ProcessResult& r)
{
    QString path = program;
    if (!program.contains(u'/')) {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty()) {
            r.status = ProcessResult::Status::FailedToStart;
            r.errorCode = kErrorFileNotFound;
            r.errorText = QStringLiteral("O sistema não pode encontrar o arquivo especificado: %1").arg(program);
            return false;
        }
    }
    const QFileInfo fi(path);
    if (!fi.exists()) {
        r.status = ProcessResult::Status::FailedToStart;
        r.errorCode = kErrorFileNotFound;
        r.errorText = QStringLiteral("O sistema não pode encontrar o arquivo especificado: %1").arg(program);
        return false;
    }
    if (fi.isDir() || !fi.isExecutable()) {
        r.status = ProcessResult::Status::FailedToStart;
        r.errorCode = kErrorAccessDenied;
        r.errorText = QStringLiteral("Acesso negado: %1").arg(program);
        return false;
    }
    return true;
}

}  // namespace

Process::Process() = default;

Process::~Process()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        // Leave it running: let go of the QProcess without killing the child.
        process_->setParent(nullptr);
        QProcess* p = process_.release();
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    }
}

void Process::setWorkingDirectory(const QString& dir)
{
    if (!process_)
        process_ = std::make_unique<QProcess>();
    process_->setWorkingDirectory(dir);
}

bool Process::start(const QString& program, const QStringList& arguments)
{
    result_ = ProcessResult{};
    const QString mapped = programPath(program);
    if (!precheck(mapped, result_))
        return false;
    if (!process_)
        process_ = std::make_unique<QProcess>();
    process_->setProgram(mapped);
    process_->setArguments(arguments);
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->start();
    if (!process_->waitForStarted(30000)) {
        result_.status = ProcessResult::Status::FailedToStart;
        result_.errorCode = kErrorStartFailed;
        result_.errorText = process_->errorString();
        return false;
    }
    result_.status = ProcessResult::Status::StillRunning;
    return true;
}

ProcessResult Process::wait(int boundMs)
{
    if (!process_ || result_.status == ProcessResult::Status::FailedToStart)
        return result_;
    if (process_->state() != QProcess::NotRunning)
        process_->waitForFinished(boundMs < 0 ? 0 : boundMs);
    if (process_->state() != QProcess::NotRunning) {
        result_.status = ProcessResult::Status::StillRunning;
        return result_;
    }
    if (process_->exitStatus() == QProcess::CrashExit) {
        result_.status = ProcessResult::Status::Crashed;
        result_.exitCode = -1;
    } else {
        result_.status = ProcessResult::Status::Finished;
        result_.exitCode = process_->exitCode();
    }
    return result_;
}

bool Process::running() const { return process_ && process_->state() != QProcess::NotRunning; }

qint64 Process::processId() const { return process_ ? process_->processId() : 0; }

void Process::kill()
{
    if (!running())
        return;
    process_->kill();
    process_->waitForFinished(5000);
    result_.status = ProcessResult::Status::Crashed;
    result_.exitCode = -1;
}

QByteArray Process::readAllStandardOutput()
{
    return process_ ? process_->readAllStandardOutput() : QByteArray();
}

ProcessResult runAndWait(const QString& program, const QStringList& arguments, int boundMs)
{
    Process p;
    if (!p.start(program, arguments))
        return p.result();
    return p.wait(boundMs);
}

bool startDetached(const QString& program, const QStringList& arguments, ProcessResult* error)
{
    ProcessResult r;
    const QString mapped = programPath(program);
    if (!precheck(mapped, r)) {
        if (error)
            *error = r;
        return false;
    }
    if (!QProcess::startDetached(mapped, arguments)) {
        if (error) {
            r.status = ProcessResult::Status::FailedToStart;
            r.errorCode = kErrorStartFailed;
            r.errorText = QStringLiteral("Não foi possível iniciar %1").arg(program);
            *error = r;
        }
        return false;
    }
    return true;
}

QStringList splitCommandLine(const QString& commandLine)
{
    QStringList parts;
    QString current;
    bool inQuotes = false;
    bool hasToken = false;
    for (const QChar c : commandLine) {
        if (c == u'"') {
            inQuotes = !inQuotes;
            hasToken = true;
        } else if (!inQuotes && (c == u' ' || c == u'\t')) {
            if (hasToken)
                parts << current;
            current.clear();
            hasToken = false;
        } else {
            current += c;
            hasToken = true;
        }
    }
    if (hasToken)
        parts << current;
    return parts;
}

}  // namespace os
