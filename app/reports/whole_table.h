#pragma once

#include <QStackedWidget>
#include <QString>

class QLabel;
class QTableView;

namespace larkmend::reports {

// A report table that shows all its rows at their full height (the page around it scrolls, the table only
// sideways), or a text in its place while it has none.
class WholeTable : public QStackedWidget {
    Q_OBJECT
public:
    explicit WholeTable(const QString& emptyText, QWidget* parent = nullptr);

    QTableView* view() const { return m_view; }
    // After the model changed: fits the table to its rows, or shows the text.
    void refit();

private:
    QTableView* m_view;
    QLabel* m_empty;
};

} // namespace larkmend::reports
