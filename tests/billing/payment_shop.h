/*
 * Sets up a logged-in company with clients and bills, and reads back the stored amounts and row
 * counts that a payment changes. A client comes first, because its id goes into each of its bills.
 * Bills are inserted straight into the invoices table, while a new client is also loaded into the
 * session's client list.
 */
#pragma once

#include "await.h"
#include "session_fixture.h"
#include "stored_rows.h"

#include "data/billing_records.h"
#include "data/clients_state.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QWidget>

namespace larkmend::test {

// A logged-in shop whose clients owe bills, as the payment screens find it.
class PaymentShop {
public:
    sqlite::Database database() { return m_session.database().database(); }
    qint64 companyId() const { return m_session.companyId(); }
    qint64 otherCompanyId() const { return m_session.otherCompanyId(); }
    shell::AppScope& scope() { return m_session.scope(); }

    // A live client of the company, offered by the client pickers at once.
    qint64 addClient(const QString& name, double openingBalance = 0.0, qint64 companyId = 0)
    {
        // 0 stands for the session's own company; another id makes a client of a different
        // company.
        const qint64 company = companyId ? companyId : this->companyId();
        const qint64 id = test::addClient(database(), company, name);
        await(database().rawUpdate("UPDATE clients SET opening_balance = ?, mobile = '98450 12345' WHERE id = ?",
                                   {openingBalance, id}));
        // The list is read only after the update, so it carries the balance and the mobile number.
        // It is the session company's list even when the client belongs to another.
        await(scope().clients().fetchAllClients(this->companyId()));
        return id;
    }

    // The defaults make a live, unpaid bill of 1000; a test names only what differs.
    struct Bill {
        QString number;
        double total = 1000.0;
        double paid = 0.0;
        QDate date = QDate(2025, 3, 4);
        bool draft = false;
        bool deleted = false;
    };

    qint64 addBill(qint64 clientId, const Bill& bill, qint64 companyId = 0)
    {
        data::Invoice invoice;
        invoice.companyId = companyId ? companyId : this->companyId();
        invoice.clientId = clientId;
        invoice.invoiceNumber = bill.number;
        invoice.totalAmount = bill.total;
        invoice.paidAmount = bill.paid;
        invoice.date = {QDateTime(bill.date, QTime(10, 15))};
        invoice.isDraft = bill.draft;
        invoice.isDeleted = bill.deleted;
        return await(database().insert("invoices", invoice.toRow()));
    }

    double paidAmount(qint64 billId)
    {
        // The bill must exist, because first() needs a row.
        return await(database().rawQuery("SELECT paid_amount FROM invoices WHERE id = ?", {billId}))
            .first()
            .value("paid_amount")
            .toDouble();
    }

    qint64 rowCount(const QString& table)
    {
        return await(database().rawQuery("SELECT COUNT(*) AS n FROM " + table)).first().value("n").toLongLong();
    }

private:
    SessionFixture m_session;
};

// The calendar of the date picker while one is shown; null otherwise.
inline QCalendarWidget* shownCalendar()
{
    // Only visible windows count, since a closed picker can stay among the top-level widgets.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            if (auto* calendar = window->findChild<QCalendarWidget*>(QStringLiteral("calendar")))
                return calendar;
    return nullptr;
}

} // namespace larkmend::test
