#pragma once

#include "data/app_database.h"
#include "data/record_id.h"
#include "data/records.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

namespace larkmend::data {

// The SQL of sales returns (goods a client brings back, a credit note) and purchase returns (goods sent back to a
// vendor, a debit note). A return and its items are always written together in one transaction. Returns have no
// soft delete: removing one removes its rows. A return is reached by its id only within the given company.
// Nothing is caught here.
class ReturnsRepository {
public:
    explicit ReturnsRepository(AppDatabase& database = AppDatabase::instance());

    // Every return of the company, newest return date first, read in the background lane behind the pages.
    QCoro::Task<QList<SalesReturn>> listSalesReturns(CompanyId companyId) const;
    QCoro::Task<QList<PurchaseReturn>> listPurchaseReturns(CompanyId companyId) const;
    // One return of the company by its id; none when the company has no such return.
    QCoro::Task<std::optional<SalesReturn>> getSalesReturn(CompanyId companyId, Id<SalesReturn> salesReturnId) const;
    QCoro::Task<std::optional<PurchaseReturn>> getPurchaseReturn(CompanyId companyId,
                                                                 Id<PurchaseReturn> purchaseReturnId) const;
    // The items of one return of the company, in stored order.
    QCoro::Task<QList<SalesReturnItem>> listSalesReturnItems(CompanyId companyId, Id<SalesReturn> salesReturnId) const;
    QCoro::Task<QList<PurchaseReturnItem>> listPurchaseReturnItems(CompanyId companyId,
                                                                   Id<PurchaseReturn> purchaseReturnId) const;

    // Pages of 10 rows from `offset`, and the number of rows the same search lists. An empty search means no
    // condition; otherwise a return matches on its client's (vendor's) name or its remarks.
    QCoro::Task<QList<SalesReturn>> listSalesReturnsPage(CompanyId companyId, int offset, QString search) const;
    QCoro::Task<qint64> countSalesReturns(CompanyId companyId, QString search) const;
    QCoro::Task<QList<PurchaseReturn>> listPurchaseReturnsPage(CompanyId companyId, int offset, QString search) const;
    QCoro::Task<qint64> countPurchaseReturns(CompanyId companyId, QString search) const;

    // The units of each product (by product id) that the returns of one bill took back: a sales bill by its
    // id, a purchase bill by the ids of its purchases rows: the returns of every row, live or retired by an edit,
    // of the same seller and invoice number (a purchase return names one of them). The return `except` (the one
    // being edited) does not count.
    QCoro::Task<QHash<qint64, qint64>> salesReturnedOfBill(CompanyId companyId, Id<Invoice> invoiceId,
                                                           std::optional<qint64> except) const;
    QCoro::Task<QHash<qint64, qint64>> purchaseReturnedOfBill(CompanyId companyId, QList<qint64> purchaseIds,
                                                              std::optional<qint64> except) const;

    // An insert returns the new return's id. An update rewrites the return under its own id (so its credit or
    // debit note keeps its number) and replaces its items; it returns that id. The company is the record's.
    QCoro::Task<qint64> insertSalesReturn(SalesReturn salesReturn, QList<SalesReturnItem> items) const;
    QCoro::Task<qint64> updateSalesReturn(Id<SalesReturn> salesReturnId, SalesReturn salesReturn,
                                          QList<SalesReturnItem> items) const;
    QCoro::Task<void> removeSalesReturn(CompanyId companyId, Id<SalesReturn> salesReturnId) const;
    QCoro::Task<qint64> insertPurchaseReturn(PurchaseReturn purchaseReturn, QList<PurchaseReturnItem> items) const;
    QCoro::Task<qint64> updatePurchaseReturn(Id<PurchaseReturn> purchaseReturnId, PurchaseReturn purchaseReturn,
                                             QList<PurchaseReturnItem> items) const;
    QCoro::Task<void> removePurchaseReturn(CompanyId companyId, Id<PurchaseReturn> purchaseReturnId) const;

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data
