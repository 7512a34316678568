/*
 * Starts other programs, either detached or awaited to their end, and ends this one. A failed
 * start surfaces as an AppError, whereas a program that starts and then fails is reported through
 * its result. The instance is chosen on each call, with a test's runner taking precedence.
 */
#include "platform/process_runner.h"

#include "platform/app_error.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace larkmend::platform {

namespace {

ProcessRunner*& testRunner()
{
    static ProcessRunner* runner = nullptr;
    return runner;
}

} // namespace

QCoro::Task<void> ProcessRunner::startDetached(QString program, QStringList arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Starting is quick; it needs no wait of its own.
    if (!process.startDetached())
        throw AppError(QStringLiteral("Cannot start %1: %2").arg(program, process.errorString()));
    co_return;
}

// The parameters are taken by value so that the coroutine holds its own copies while it is
// suspended.
QCoro::Task<ProcessResult> ProcessRunner::run(QString program, QStringList arguments)
{
    // A program that is not there would only be reported when the start's wait ran out.
    if (QStandardPaths::findExecutable(program).isEmpty() && !QFileInfo(program).isExecutable())
        throw AppError(QStringLiteral("Cannot start %1: no such program").arg(program));
    QProcess process;
    if (!co_await qCoro(process).start(program, arguments))
        throw AppError(QStringLiteral("Cannot start %1: %2").arg(program, process.errorString()));
    // A negative time means no limit.
    co_await qCoro(process).waitForFinished(std::chrono::milliseconds(-1));
    ProcessResult result;
    // An exit code has meaning only after a normal exit: a program returning 3 gives 3, a crashed
    // one -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    co_return result;
}

void ProcessRunner::exitApplication(int code)
{
    // This only asks the event loop to stop, so the code after the call still runs.
    QCoreApplication::exit(code);
}

ProcessRunner& ProcessRunner::instance()
{
    static ProcessRunner system;
    return testRunner() ? *testRunner() : system;
}

void ProcessRunner::setInstanceForTests(ProcessRunner* runner)
{
    testRunner() = runner;
}

} // namespace larkmend::platform
