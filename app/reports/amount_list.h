#pragma once

#include <QColor>
#include <QList>
#include <QStackedWidget>
#include <QString>

class QListView;

namespace larkmend::reports {

// One line of an amount list: a bold title over a subtitle, and on the right an amount under an optional caption.
struct AmountLine {
    QString title;
    QString subtitle;
    QString amount;
};

// The lists of the report pages that show one line per receipt, expense or client: a scrolling list with a divider
// between lines (only the lines in view are painted), or a centred text when there are none. With an avatar, each
// line starts with a round badge holding the title's first letter in capitals; with a caption, the amount has that
// small grey text above it.
class AmountList : public QStackedWidget {
    Q_OBJECT
public:
    struct Look {
        QColor amountColor;
        QString emptyText;
        bool avatar = false;
        QString caption;
    };

    explicit AmountList(Look look, QWidget* parent = nullptr);

    void setLines(QList<AmountLine> lines);
    const QList<AmountLine>& lines() const;
    QListView* view() const { return m_view; }

signals:
    // A line was chosen (a click, or Enter on the current line).
    void activated(int line);

private:
    class Model;
    class Delegate;

    Model* m_model;
    QListView* m_view;
};

} // namespace larkmend::reports
