#pragma once

#include "data/data_change.h"
#include "data/paged_list_state.h"
#include "data/record_id.h"
#include "reports/report_period.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace larkmend::shell {
class SessionState;
}

namespace larkmend::ui {
class TitleBar;
}

namespace larkmend::reports {

// What every report page has: the title bar with its "Export Report" button (and, on a page with a period, its
// "Filter by Date Range" button and the period line under the bar), and a body that a centred progress indicator
// stands in for while the page loads.
//
// A report loads through its loader (setLoader): the rows of the session's company, read off the UI thread, then
// shown. Every load takes a new generation: a load that a newer one has overtaken (a period picked while it
// ran) is dropped whole, so the newest load decides what shows. A failing load ends the loading too: the page
// shows its empty result and the red message bar "Could not load the report: <reason>". Without a current company
// the page stays loading.
class MonthBar;

class ReportPage : public QWidget {
    Q_OBJECT
public:
    // How far the title, the header rows and the body stand in from the page's sides.
    static constexpr int kMargin = 24;

    bool isLoading() const { return m_loading; }
    // The period shown; the default month of the page's creation on a page without a filter.
    const ReportPeriod& period() const { return m_period; }
    QToolButton* exportButton() const { return m_export; }

    // Loads the page anew (at its start and after a period is picked).
    void load();

signals:
    // A load has ended, shown or failed; an overtaken load ends nothing.
    void loaded();

protected:
    ReportPage(const shell::SessionState& session, const QString& title, QWidget* parent = nullptr);

    ui::TitleBar* titleBar() const { return m_titleBar; }
    const shell::SessionState& session() const { return m_session; }

    // What "Export Report" hands the exporter for the session's company: the rows and the title as the page
    // shows them when it is pressed, under `headers`.
    void setExport(QStringList headers, std::function<QList<QStringList>()> rows, std::function<QString()> title);
    void setExport(QStringList headers, std::function<QList<QStringList>()> rows, const QString& title);

    // The page's period with its "Filter by Date Range" button and the period line; a picked period loads the page
    // again.
    void addPeriodFilter(ReportPeriod initial);
    // The period from the page's own date button (the page loads it with load()).
    void setPeriod(ReportPeriod period);
    // `pickReportPeriod` over the page: a picked period becomes the page's and loads; closed without one, nothing
    // changes.
    QCoro::Task<void> pickPeriod();

    // The month bar of a monthly return under the title bar: the page's period is the month it shows, and a
    // change of month loads the page again.
    MonthBar* addMonthBar(QDate today);

    // Loads the page again whenever a write to one of `tables` for the session's company has landed.
    void reloadOnWritesTo(const QList<data::ChangedTable>& tables);

    // The widget the page shows once loaded.
    void setBody(QWidget* body);
    // A body of parts top to bottom within the pages' margins; answers its layout (its widget is the parts'
    // parent).
    QVBoxLayout* setColumnBody();
    // The same in a body that scrolls vertically.
    QVBoxLayout* setScrollingBody();
    // A widget that stays above the body, shown while the page loads too (a search row).
    void addHeader(QWidget* header);

    // How the page loads: `fetch` reads the result for the company (the page's period as it is when the load
    // starts), `show` takes it into the page's state and redraws. A failed fetch shows Result{}.
    template<typename Result>
    void setLoader(std::function<QCoro::Task<Result>(data::CompanyId)> fetch, std::function<void(Result)> show)
    {
        m_startLoad = [fetch = std::move(fetch), show = std::move(show)](ReportPage* page, quint64 ticket,
                                                                         data::CompanyId company) {
            runLoad<Result>(page, ticket, company, fetch, show);
        };
    }

private:
    template<typename Result>
    static QCoro::Task<void> runLoad(QPointer<ReportPage> page, quint64 ticket, data::CompanyId company,
                                     std::function<QCoro::Task<Result>(data::CompanyId)> fetch,
                                     std::function<void(Result)> show)
    {
        std::optional<Result> result;
        std::exception_ptr failure;
        try {
            auto reading = fetch(company);
            result = co_await reading;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!page || !page->m_generation.isCurrent(ticket))
            co_return;
        show(result ? std::move(*result) : Result{});
        page->endLoad(failure);
    }

    static QCoro::Task<void> reloadAfter(QPointer<ReportPage> page, data::DataChange change);
    void endLoad(const std::exception_ptr& failure);
    void showLoading(bool loading);

    const shell::SessionState& m_session;
    ui::TitleBar* m_titleBar;
    QToolButton* m_export;
    QLabel* m_periodLine;
    QVBoxLayout* m_header;
    QStackedWidget* m_stack;
    QWidget* m_progress;
    ReportPeriod m_period;
    bool m_loading = false;
    data::LoadGeneration m_generation;
    std::function<void(ReportPage*, quint64, data::CompanyId)> m_startLoad;
};

} // namespace larkmend::reports
