#pragma once

#include <QWidget>

namespace larkmend::shell {

// The first screen until the application's root takes its place.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(QWidget* parent = nullptr);
};

} // namespace larkmend::shell
