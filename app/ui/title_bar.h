#pragma once

#include <QFrame>
#include <QString>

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
    // Places a widget (an action of the page) at the end of the bar.
    void addTrailingWidget(QWidget* widget);

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // The back button (or its keys) is closing the page; the navigator pops it right after.
    void leaving();

private:
    QLabel* m_title;
    QToolButton* m_back;
};

} // namespace larkmend::ui
