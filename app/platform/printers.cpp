#include "platform/printers.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace larkmend::platform {

namespace {

Printers*& replacement()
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
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

Printers& Printers::instance()
{
    static Printers system;
    return replacement() ? *replacement() : system;
}

void Printers::setInstanceForTests(Printers* printers)
{
    replacement() = printers;
}

} // namespace larkmend::platform
