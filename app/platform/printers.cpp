/*
 * Lists and opens printers through Qt, with a pointer that lets tests substitute their own object.
 * The pointer is checked on each call of instance, so a reference fetched earlier does not follow
 * a later replacement.
 */
#include "platform/printers.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace larkmend::platform {

namespace {

Printers*& printersReplacement()
{
    static Printers* printers = nullptr;
    return printers;
}

} // namespace

QStringList Printers::names() const
{
    return QPrinterInfo::availablePrinterNames();
}

std::unique_ptr<QPrinter> Printers::open(const QString& name) const
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // An unknown name gives null rather than falling back to another printer.
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

Printers& Printers::instance()
{
    static Printers system;
    return printersReplacement() ? *printersReplacement() : system;
}

void Printers::setInstanceForTests(Printers* printers)
{
    printersReplacement() = printers;
}

} // namespace larkmend::platform
