#pragma once

#include "data/app_database.h"
#include "data/date_time_text.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace larkmend::data {

// A repair job as the job reports read it, with the name of its client.
struct JobReportRow {
    qint64 id = 0;
    QString jobId;
    // None when the client row is missing.
    std::optional<QString> clientName;
    // Whether the client is a live client of the job's company.
    bool clientLive = false;
    QString equipment;
    QString productNameModel;
    QString problems;
    QString status;
    QString jobStatus;
    QString deliveryStatus;
    QString actionTaken;
    DateTime createdAt;
    double amountByEngg = 0.0;
    double finalBillAmount = 0.0;
    bool isReturnCase = false;
    std::optional<qint64> assignedTo;

    static JobReportRow fromRow(const sqlite::Row& row);
};

// Where a serial number or IMEI was seen: a purchase that brought the unit in, a bill line that sold it, or a
// repair job that received it.
struct SerialSighting {
    enum class Kind { Purchase, Sale, RepairJob };

    Kind kind = Kind::Purchase;
    // The stored date text of the purchase, the bill or the job.
    QString date;
    // The product bought or sold; empty for a job, or when the product is gone.
    QString productName;
    // The vendor of a purchase; the client of a sale or a job (none unless a live client of the company).
    std::optional<QString> party;
    // The purchase's invoice number, the bill's number or the job's number.
    QString number;
    // A job's status, equipment and model.
    QString status;
    QString equipment;
    QString productNameModel;

    static SerialSighting fromRow(const sqlite::Row& row);
};

// The reads of the stock, serial and repair-job reports, each one statement that lets a database error through.
class OperationsReportRepository {
public:
    explicit OperationsReportRepository(AppDatabase& database = AppDatabase::instance());

    // Which jobs of a range a read takes, and how much of each.
    enum class JobRead {
        // Every job, whole.
        All,
        // The return cases, whole.
        ReturnCases,
        // The jobs assigned to someone, each with only what the leaderboard counts: its id, created_at, status,
        // job_status, delivery_status, amount_by_engg and assigned_to (the rest stays empty).
        Assigned,
    };

    // The company's jobs created in the range of days (as ReportRepository counts days), newest first.
    QCoro::Task<QList<JobReportRow>> jobsCreatedIn(CompanyId companyId, QDate first, QDate last,
                                                   JobRead read = JobRead::All) const;
    // Every live purchase, line of a live final bill and job of the company whose serial contains `needle`, a
    // lower-cased text that is not empty: the serial is compared lower-cased, as a plain substring (no wildcards).
    QCoro::Task<QList<SerialSighting>> serialSightings(CompanyId companyId, QString needle) const;

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data

// A long list grows by moving its records' bytes, not record by record.
Q_DECLARE_TYPEINFO(larkmend::data::JobReportRow, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(larkmend::data::SerialSighting, Q_RELOCATABLE_TYPE);
