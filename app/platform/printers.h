#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

namespace larkmend::platform {

// The printers installed on the system, through Qt Print Support. Tests put printers of their own in its place.
class Printers {
public:
    virtual ~Printers() = default;

    // The printers' names in the system's order.
    virtual QStringList names() const;
    // A printer ready to take a job, or null when no printer bears that name. The printer may be handed to a
    // worker thread and painted on there.
    virtual std::unique_ptr<QPrinter> open(const QString& name) const;

    // The process's printers: the system's unless a test put others in their place.
    static Printers& instance();
    // Tests: use `printers` (not owned) until called again with nullptr.
    static void setInstanceForTests(Printers* printers);
};

} // namespace larkmend::platform
