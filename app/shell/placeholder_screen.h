#pragma once

#include <QWidget>

namespace larkmend::shell {

// A page whose screen has not been built yet: its title, centred.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(const QString& title, QWidget* parent = nullptr);
};

} // namespace larkmend::shell
