#pragma once

#include "data/billing_records.h"
#include "data/inward_entry.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::billing {

// "Invoice_<number>.pdf" and "Invoice <number>".
QString invoiceFileName(const data::Invoice& invoice);
QString invoiceDocumentTitle(const data::Invoice& invoice);

// A stored bill's repair job in the company: by its id when the bill carries one, else by its job number; none
// without either.
QCoro::Task<std::optional<data::InwardEntry>> findBillJob(shell::AppScope& scope, qint64 companyId,
                                                          data::Invoice invoice);

// The bill's document under the progress dialog over the context, for its client among the company's live
// clients ("Unknown Client" when gone), with the products of the business data and the current company.
// Failures reach the caller.
QCoro::Task<QByteArray> makeInvoiceDocument(QWidget* context, shell::AppScope& scope, data::Invoice invoice,
                                            QList<data::InvoiceItem> items, std::optional<data::InwardEntry> job);

// The list's "Preview / Print PDF": the stored bill's items and job read, the document made, then, while the
// screen is shown, the output dialog. A failure is said in red.
QCoro::Task<void> previewInvoicePdf(QWidget* screen, shell::AppScope& scope, data::Invoice invoice);
// The list's "Share Invoice PDF": the same document, saved through the file picker at once.
QCoro::Task<void> shareInvoicePdf(QWidget* screen, shell::AppScope& scope, data::Invoice invoice);

} // namespace larkmend::billing
