#pragma once

#include "platform/console.h"

#include <QString>
#include <QStringList>

namespace larkmend::test {

// Collects the console lines written while it lives into `lines`, and lets them go to standard output again
// when it ends, so a failing test never leaves the capture on for the next one.
class ConsoleCapture {
public:
    explicit ConsoleCapture(QStringList& lines)
    {
        platform::setConsoleSink([&lines](const QString& line) { lines << line; });
    }
    ~ConsoleCapture() { platform::setConsoleSink({}); }

    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
};

} // namespace larkmend::test
