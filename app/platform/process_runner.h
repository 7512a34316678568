#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace larkmend::platform {

// Starting other programs and ending this one, behind a seam so that tests see the command lines and the
// process survives them.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // Starts the program with the arguments, without a shell, and returns once it has started (not when it
    // ends). Fails with an AppError when it cannot be started.
    virtual QCoro::Task<void> startDetached(QString program, QStringList arguments);
    // Ends the application's process with the code.
    virtual void exitApplication(int code);

    // The process's runner: the system's unless a test put another in its place.
    static ProcessRunner& instance();
    // Tests: use `runner` (not owned) until called again with nullptr.
    static void setInstanceForTests(ProcessRunner* runner);
};

} // namespace larkmend::platform
