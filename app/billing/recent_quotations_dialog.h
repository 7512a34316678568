#pragma once

#include "data/records.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <optional>

class QTableView;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::billing {

// A quotation as the recent-quotations dialog lists it, with its client (the "Unknown" placeholder when gone).
struct RecentQuotation {
    data::Quotation quotation;
    data::Client client;
};

// "Recent Quotations": every live quotation of the company, newest first, as read when the dialog opened, in a
// table (date, number, client, amount, "Billed" or "Quoted"), each with its document button and, while not
// billed, a delete button. "Close" closes it.
class RecentQuotationsDialog : public QDialog {
    Q_OBJECT
public:
    RecentQuotationsDialog(QList<RecentQuotation> rows, QWidget* parent = nullptr);

    const QList<RecentQuotation>& rows() const { return m_rows; }
    QTableView* table() const { return m_table; }

signals:
    // The rows are read once, when the dialog opens; the table's model resets only on this.
    void rowsChanged();
    void documentRequested(int row);
    void deleteRequested(int row);

private:
    QList<RecentQuotation> m_rows;
    QTableView* m_table = nullptr;
};

// The rows of the dialog: the quotations as stored now, with their clients read by id as they stand. Failures
// reach the caller.
QCoro::Task<QList<RecentQuotation>> recentQuotations(shell::AppScope& scope);

// Opens the dialog over the editor. A delete is awaited and said, then the dialog opens again over the reloaded
// list; a row's document goes through the output dialog while the editor is shown.
QCoro::Task<void> showRecentQuotationsDialog(QWidget* editor, shell::AppScope& scope);

} // namespace larkmend::billing
