#pragma once

#include "data/report_repository.h"
#include "reports/report_page.h"

#include <QList>

class QLabel;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::reports {

class WholeTable;

// The input GST that bill lines sold without GST drew from taxed purchases, per month and product, over all months.
class SuppressedItcScreen : public ReportPage {
    Q_OBJECT
public:
    explicit SuppressedItcScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    const QList<data::SuppressedItcRow>& rows() const { return m_rows; }

signals:
    void rowsChanged();

private:
    void showRows(QList<data::SuppressedItcRow> rows);

    QList<data::SuppressedItcRow> m_rows;
    QLabel* m_total;
    WholeTable* m_table;
};

} // namespace larkmend::reports
