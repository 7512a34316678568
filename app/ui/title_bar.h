#pragma once

#include <QFrame>
#include <QString>

#include <optional>

class QLabel;
class QToolButton;

namespace larkmend::ui {

// The bar along the top of a page that was pushed on a navigator: a back button, which closes the page by
// popping the nearest navigator it sits in (shown only while there is a page below to return to), and the page's
// title.
class TitleBar : public QFrame {
    Q_OBJECT
public:
    explicit TitleBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Starts the bar's back arrow (or, without one, its title) `left` pixels from its edge, in line with the
    // page's body under it.
    void setLeadingInset(int left);
    // Places a widget (an action of the page) at the end of the bar.
    void addTrailingWidget(QWidget* widget);

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // The back button (or its keys) is closing the page; the navigator pops it right after.
    void leaving();

private:
    void placeLeading(bool withBack);

    QLabel* m_title;
    QToolButton* m_back;
    std::optional<int> m_leadingInset;
};

} // namespace larkmend::ui
