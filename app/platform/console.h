#pragma once

#include <QString>

#include <functional>

namespace larkmend::platform {

// Writes one line to standard output. This is the application's only log: no file, no levels.
void consoleLine(const QString& text);

// Tests read the console through a sink; returns the sink it replaces (an empty sink writes to stdout).
using ConsoleSink = std::function<void(const QString&)>;
ConsoleSink setConsoleSink(ConsoleSink sink);

} // namespace larkmend::platform
