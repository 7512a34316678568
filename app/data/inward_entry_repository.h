#pragma once

#include "data/app_database.h"
#include "data/inward_entry.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace larkmend::data {

// The SQL of the repair-job cards (`inward_entries`). Job numbers repeat across companies, so a job is reached
// by its number or its id only within its own company. An empty search text means no search; otherwise the job
// number, the serial or IMEI number, the client's name and the equipment are matched with LIKE.
class InwardEntryRepository {
public:
    explicit InwardEntryRepository(AppDatabase& database = AppDatabase::instance());

    // A page of 10, newest first.
    QCoro::Task<QList<InwardEntry>> listInwardEntriesPage(CompanyId companyId, int offset, QString search) const;
    // The number of jobs the same search lists, without limit and offset.
    QCoro::Task<qint64> countInwardEntries(CompanyId companyId, QString search) const;
    // Every job of the company, newest first, read in the worker's background lane behind the screens' pages.
    QCoro::Task<QList<InwardEntry>> listInwardEntries(CompanyId companyId) const;
    QCoro::Task<std::optional<InwardEntry>> findInwardEntryByJobId(CompanyId companyId, QString jobId) const;
    QCoro::Task<std::optional<InwardEntry>> findInwardEntryById(CompanyId companyId, Id<InwardEntry> id) const;
    QCoro::Task<qint64> insertInwardEntry(InwardEntry entry) const;
    // Rewrites every column of the row of the entry's id within the entry's company; returns the rows changed.
    QCoro::Task<int> updateInwardEntryRecord(InwardEntry entry) const;

    // Stores a new job under the company's next number: the style followed by job_id_start + 1, with the counter
    // raised in the same transaction, so two saves never share a number. Returns the job as written: with its
    // new id and number.
    QCoro::Task<InwardEntry> insertNumberedInwardEntry(InwardEntry entry) const;
    // Writes the named columns of the job of the entry's id within the entry's company; the company, the status,
    // the creation time and the number are never among them. A job still without a number receives one as a new
    // job does. Fails with "Job not found" when the company holds no such job.
    QCoro::Task<void> updateInwardEntryColumns(InwardEntry entry, QStringList columns) const;

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data
