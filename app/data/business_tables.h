#pragma once

#include <QString>

// The names the business repository's files share in their statements.
namespace larkmend::data {

inline const QString kInvoices = QStringLiteral("invoices");
inline const QString kInvoiceItems = QStringLiteral("invoice_items");
inline const QString kProducts = QStringLiteral("products");
inline const QString kPurchases = QStringLiteral("purchases");
inline const QString kIsDeleted = QStringLiteral("is_deleted");

} // namespace larkmend::data
