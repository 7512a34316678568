#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace larkmend::platform {

// How a program that ran to its end ended.
struct ProcessResult {
    int exitCode = -1; // -1 when it crashed
    QByteArray standardOutput;
    QByteArray standardError;
};

// Starting other programs and ending this one, behind a seam so that tests see the command lines and the
// process survives them.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // Starts the program with the arguments, without a shell, and returns once it has started (not when it
    // ends). Fails with an AppError when it cannot be started.
    virtual QCoro::Task<void> startDetached(QString program, QStringList arguments);
    // Runs the program with the arguments, without a shell, and waits (without blocking) for it to end, however
    // long that takes: an elevation prompt waits for the user. Fails with an AppError when it cannot be started.
    virtual QCoro::Task<ProcessResult> run(QString program, QStringList arguments);
    // Ends the application's process with the code.
    virtual void exitApplication(int code);

    // The process's runner: the system's unless a test put another in its place.
    static ProcessRunner& instance();
    // Tests: use `runner` (not owned) until called again with nullptr.
    static void setInstanceForTests(ProcessRunner* runner);
};

} // namespace larkmend::platform
