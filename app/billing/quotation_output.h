#pragma once

#include "data/records.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>

#include <optional>

class QWidget;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::billing {

// The quotation's document for the given client: its items read, then built under the progress dialog over the
// context with the products of the business data and the current company. Failures reach the caller.
QCoro::Task<QByteArray> makeQuotationDocument(QWidget* context, shell::AppScope& scope, data::Quotation quotation,
                                              std::optional<data::Client> client);

// The list's and the recent-quotations dialog's "Preview / Print PDF": the document for the quotation's client,
// read by its id ("Unknown Client" when gone), then, while the screen is shown, the output dialog with
// "Quotation_<no>.pdf". A failure closes the progress dialog and is said in red.
QCoro::Task<void> previewQuotationPdf(QWidget* screen, shell::AppScope& scope, data::Quotation quotation);
// The list's "Share Quotation PDF": the same document, saved through the file picker under its file name.
QCoro::Task<void> shareQuotationPdf(QWidget* screen, shell::AppScope& scope, data::Quotation quotation);

} // namespace larkmend::billing
