#pragma once

#include "data/inward_entry.h"
#include "platform/sqlite/database.h"

#include <QString>

namespace larkmend::test {

// The rows the reports read, stored with plain values; each returns the new id.
struct ReportRows {
    sqlite::Database db;

    qint64 addClient(qint64 companyId, const QString& name, bool deleted = false) const;
    qint64 addPayment(qint64 companyId, qint64 clientId, double amount, const QString& mode, const QString& date,
                      const QString& createdAt = QStringLiteral("2026-12-01T09:00:00.000")) const;
    qint64 addCategory(qint64 companyId, const QString& name) const;
    qint64 addExpense(qint64 companyId, qint64 categoryId, double amount, const QString& date,
                      const QString& remarks = {}) const;
    qint64 addInvoice(qint64 companyId, qint64 clientId, double total, double paid, bool deleted = false,
                      bool draft = false) const;
    qint64 addJob(qint64 companyId, qint64 clientId, const QString& createdAt, const QString& partsConsumed) const;
    // A user of the company with the role ("Technician", "Admin", ...).
    qint64 addUser(qint64 companyId, const QString& fullName, const QString& role) const;
};

// A new job as the job editor hands it to the save: "Received", pending at the workshop and at the counter, booked
// now, its lists empty.
data::InwardEntry newJobEntry(qint64 companyId, qint64 clientId);

} // namespace larkmend::test
