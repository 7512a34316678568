#pragma once

#include "platform/console.h"

#include <QStringList>

namespace larkmend::test {

// Collects the console lines written while it lives, then puts the previous sink back.
class ConsoleCapture {
public:
    ConsoleCapture()
        : m_previous(platform::setConsoleSink([this](const QString& line) { m_lines << line; }))
    {
    }
    ~ConsoleCapture() { platform::setConsoleSink(m_previous); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
    platform::ConsoleSink m_previous;
};

} // namespace larkmend::test
