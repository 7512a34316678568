#pragma once

#include "platform/console.h"

#include <QString>
#include <QStringList>

namespace larkmend::test {

// Collects the console lines written while it lives (into `lines`, or into a list of its own), and lets them go
// to standard output again when it ends, so a failing test never leaves the capture on for the next one.
class ConsoleCapture {
public:
    ConsoleCapture()
        : ConsoleCapture(m_ownLines)
    {
    }
    explicit ConsoleCapture(QStringList& lines)
        : m_lines(lines)
    {
        platform::setConsoleSink([&lines](const QString& line) { lines << line; });
    }
    ~ConsoleCapture() { platform::setConsoleSink({}); }

    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_ownLines;
    QStringList& m_lines;
};

} // namespace larkmend::test
