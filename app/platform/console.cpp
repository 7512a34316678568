/*
 * Sends each line to the one shared sink while it is set, else to standard output as UTF-8.
 */
#include "platform/console.h"

#include <cstdio>

namespace larkmend::platform {

namespace {
ConsoleSink& sink()
{
    static ConsoleSink current;
    return current;
}
} // namespace

void consoleLine(const QString& text)
{
    if (sink()) {
        sink()(text);
        return;
    }
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Output to a pipe or file is buffered in blocks; flushing makes each line appear at once.
    std::fflush(stdout);
}

ConsoleSink setConsoleSink(ConsoleSink replacement)
{
    ConsoleSink previous = std::move(sink());
    sink() = std::move(replacement);
    return previous;
}

} // namespace larkmend::platform
