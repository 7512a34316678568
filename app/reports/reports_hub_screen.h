#pragma once

#include "reports/report_catalog.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::reports {

// One card of the hub: the report's icon on a tinted tile, its title in bold and its subtitle, each on one line
// and cut with an ellipsis, and a chevron. Disabled while its report has no page.
class ReportHubCardButton : public QAbstractButton {
    Q_OBJECT
public:
    ReportHubCardButton(ReportHubCard card, QWidget* parent = nullptr);

    const ReportHubCard& card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter opens the focused card, as a click does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    ReportHubCard m_card;
};

// The cards of one group, in cells at most 350 logical pixels wide, 16 apart, each 2.6 times as wide as high:
// as many columns as the width allows.
class ReportCardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCellWidth = 350;
    static constexpr int kSpacing = 16;
    static constexpr double kWidthToHeight = 2.6;

    explicit ReportCardGrid(QWidget* parent = nullptr);

    void addCard(QWidget* card);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int width);

    QList<QWidget*> m_cards;
    int m_columns = 1;
};

// The first page of the reports section: "Reports Hub" over the three groups of report cards. A tap on a card
// pushes its report's page onto the section's navigator.
class ReportsHubScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportsHubScreen(shell::AppScope& scope, QWidget* parent = nullptr);

private:
    void open(Report report);

    shell::AppScope& m_scope;
};

} // namespace larkmend::reports
