#pragma once

#include "data/business_repository.h"
#include "data/purchase_bill.h"

#include <QList>

#include <optional>
#include <utility>

namespace larkmend::test {

// The save of a bill and its lines of stored products, with nothing else going with it (no counter, payment,
// quotation or job): a bill without an id is added, one with an id rewritten.
inline data::BillSave billSave(data::Invoice invoice, const QList<data::InvoiceItem>& items)
{
    data::BillSave save{.invoice = std::move(invoice), .lines = {}};
    for (const data::InvoiceItem& item : items)
        save.lines << data::BillLine{item, std::nullopt};
    return save;
}

// A new purchase bill of these rows of stored products, replacing none.
inline data::PurchaseBill purchaseBill(data::CompanyId companyId, const QList<data::Purchase>& rows)
{
    data::PurchaseBill bill{.companyId = companyId, .lines = {}, .replaces = std::nullopt};
    for (const data::Purchase& row : rows)
        bill.lines << data::PurchaseBillLine{row, std::nullopt};
    return bill;
}

} // namespace larkmend::test
