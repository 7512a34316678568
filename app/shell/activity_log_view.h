#pragma once

#include "data/activity_log_repository.h"
#include "platform/sqlite/database.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;

namespace larkmend::ui {
class Pager;
}

namespace larkmend::shell {

class SessionState;

// A stored timestamp as the log shows it, "dd/MM/yyyy HH:mm"; a text that does not read as a moment unchanged.
QString activityTimestampText(const QString& stored);

// The workbook of the export: the bold header "Timestamp", "User", "Action Type", "Details" in row 1 and one
// row per activity row below it, every value as text.
QByteArray activityLogWorkbook(const sqlite::Rows& rows);

// The chosen file name with ".xlsx" appended unless it already ends so (in any letter case).
QString withXlsxExtension(const QString& path);

// The "Activity Logs" tab of the admin panel: the current company's activity, newest first, 20 to a page, a
// search over four columns, and the export of every row to a workbook.
class ActivityLogView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit ActivityLogView(SessionState& session, QWidget* parent = nullptr);

    // Reads one page with the search text of this moment.
    QCoro::Task<void> loadActivityLogPage(int page = 1);
    QCoro::Task<void> exportActivityLogs();

    const sqlite::Rows& rows() const { return m_rows; }
    int page() const { return m_page; }
    qint64 totalCount() const { return m_totalCount; }
    bool isLoading() const { return m_loading; }
    // Rises by one each time a page load finishes, failed or not.
    int loadsFinished() const { return m_loadsFinished; }

signals:
    void changed();

private:
    void refresh();

    SessionState& m_session;
    data::ActivityLogRepository m_repository;
    sqlite::Rows m_rows;
    bool m_loading = true;
    int m_page = 1;
    qint64 m_totalCount = 0;
    int m_generation = 0;
    int m_loadsFinished = 0;

    QStackedWidget* m_body;
    QLineEdit* m_search;
    QTimer* m_searchDebounce;
    QPushButton* m_export;
    QLabel* m_empty;
    QTableView* m_table;
    ui::Pager* m_pager;
};

} // namespace larkmend::shell
