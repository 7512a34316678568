#pragma once

#include "reports/gst_figures.h"
#include "reports/report_page.h"

#include <QList>
#include <QStringList>

#include <functional>

class QLabel;
class QTableView;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::ui {
class SummaryCards;
}

namespace larkmend::reports {

class ReportPager;

// What a GST register pulls in for the company and its period, and the note it shows over its table (empty for
// none).
struct GstRegisterLoad {
    QList<GstRegisterRow> rows;
    QString note;
};

// A GST register: the period's lines (a bill or a purchases row each) with their taxable value and tax, under the
// period's totals, 20 lines a page, exported whole.
class GstRegisterScreen : public ReportPage {
    Q_OBJECT
public:
    const QList<GstRegisterRow>& rows() const { return m_rows; }
    const QList<GstRegisterRow>& shownRows() const { return m_shown; }
    ui::SummaryCards* cards() const { return m_cards; }
    QTableView* table() const { return m_table; }
    ReportPager* pager() const { return m_pager; }

signals:
    void shownRowsChanged();

protected:
    struct Look {
        QString title;
        // The five figures: the totals of the taxable value, CGST, SGST, IGST and the total.
        QStringList cardTitles;
        QString numberTitle;
        QString partyTitle;
        bool showsGstin = false;
        QString totalTitle;
        QStringList exportHeaders;
        std::function<QList<QStringList>(const QList<GstRegisterRow>&)> exportRows;
        std::function<QCoro::Task<GstRegisterLoad>(data::CompanyId, ReportPeriod, QString companyState)> fetch;
    };

    GstRegisterScreen(shell::AppScope& scope, Look look, QWidget* parent);

private:
    void showLoad(GstRegisterLoad load);
    void showPage();

    QList<GstRegisterRow> m_rows;
    QList<GstRegisterRow> m_shown;
    ui::SummaryCards* m_cards;
    QLabel* m_note;
    QTableView* m_table;
    ReportPager* m_pager;
};

// The period's final bills, one line each, with the tax of their invoices.
class GstSalesRegisterScreen : public GstRegisterScreen {
    Q_OBJECT
public:
    explicit GstSalesRegisterScreen(shell::AppScope& scope, QWidget* parent = nullptr);
};

// The period's live purchases rows, one line each, with the input tax of their own rates.
class GstPurchaseRegisterScreen : public GstRegisterScreen {
    Q_OBJECT
public:
    explicit GstPurchaseRegisterScreen(shell::AppScope& scope, QWidget* parent = nullptr);
};

} // namespace larkmend::reports
