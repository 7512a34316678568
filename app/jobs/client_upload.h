#pragma once

#include "data/company_records.h"
#include "platform/xlsx/xlsx_sheet_reader.h"
#include "ui/message_bar.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace larkmend::jobs {

// What the upload of a client spreadsheet found: the clients of the valid rows and a message for every row that
// failed, both in row order.
struct ClientUploadCheck {
    bool hasRows = false; // false: the workbook has no rows at all, not even a header
    QList<data::Client> clients;
    QStringList failures;
};

// For whom the rows are checked.
struct ClientUploadContext {
    qint64 companyId = 0;
    QString country;    // "India" checks mobiles and GSTINs more strictly
    QStringList states; // the country's states; empty: any state is taken as written
    data::DateTime now; // the creation time of every client
};

inline const QString kNoRowsOfData = QStringLiteral("The uploaded Excel file has no rows of data.");

// Checks the rows of the upload spreadsheet: the first row is the header and is not read; blank rows are
// skipped; columns A to J are name, type, mobile, state, e-mail, address, GSTIN, date of birth, opening
// balance and source. A failed row's message names it by the spreadsheet's own row number.
ClientUploadCheck checkClientRows(const QList<xlsx::SheetRow>& rows, const ClientUploadContext& context);

// Reads the workbook off the UI thread, loads the country's states and checks the rows. Throws AppError when
// the workbook cannot be read.
QCoro::Task<ClientUploadCheck> checkClientUpload(QByteArray workbook, qint64 companyId, QString country);

// The lines of the upload summary.
QString parsedClientsText(const ClientUploadCheck& check);
QString failedRowsText(const ClientUploadCheck& check);
QString importQuestionText(const ClientUploadCheck& check);

// Stores the clients in one transaction, all or none, and answers how many it stored. Give a named coroutine
// (or a plain function returning its task), never a capturing lambda coroutine.
using StoreClients = std::function<QCoro::Task<int>(QList<data::Client>)>;

struct ClientImportResult {
    QString message;
    ui::Tone tone = ui::Tone::Success;
};

// Stores the valid clients of an upload and says what happened: every one stored, fewer than offered, or
// nothing because the store failed (its console line written).
QCoro::Task<ClientImportResult> importClients(QList<data::Client> clients, StoreClients store);

} // namespace larkmend::jobs
