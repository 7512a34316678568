#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QTabWidget;
class QVBoxLayout;

namespace larkmend::reports {

// A report's figures and its table. From kTabsBelow logical pixels of width they stand together, the figures
// above the heading and the table or in a column of their own beside them; on a narrower area they are two tabs,
// the figures (scrollable) first and the table without its heading.
class ReportSplitView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabsBelow = 900;
    static constexpr int kBesideWidth = 300;

    enum class Wide { FiguresAbove, FiguresBeside };

    struct Parts {
        QWidget* figures = nullptr;
        QString figuresTab;
        // Over the table in the wide layout; none when empty.
        QString heading;
        QWidget* table = nullptr;
        QString tableTab;
        Wide wide = Wide::FiguresAbove;
    };

    explicit ReportSplitView(Parts parts, QWidget* parent = nullptr);

    bool isTabbed() const { return m_tabbed; }
    QTabWidget* tabs() const { return m_tabs; }

signals:
    void tabbedChanged(bool tabbed);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool tabbed);

    Parts m_parts;
    bool m_tabbed = false;
    QStackedLayout* m_stack;
    QWidget* m_wideView;
    QVBoxLayout* m_wideFigures;
    QVBoxLayout* m_wideTable;
    QTabWidget* m_tabs;
    QVBoxLayout* m_tabFigures;
    QVBoxLayout* m_tabTable;
};

} // namespace larkmend::reports
