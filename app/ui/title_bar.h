#pragma once

#include <QFrame>
#include <QString>

namespace larkmend::ui {

// The bar along the top of a page that was pushed on a navigator: a back button, which closes the page by
// popping the nearest navigator it sits in, and the page's title.
class TitleBar : public QFrame {
    Q_OBJECT
public:
    explicit TitleBar(const QString& title, QWidget* parent = nullptr);
};

} // namespace larkmend::ui
