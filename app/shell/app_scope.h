#pragma once

#include <QObject>
#include <QPointer>

namespace larkmend::shell {

class AppState;

// The state holders of one generation of the user interface, each created on its first lookup and handed to
// every screen of that generation. Restarting the application deletes the scope and with it every holder.
class AppScope : public QObject {
    Q_OBJECT
public:
    explicit AppScope(QObject* parent = nullptr);

    AppState& appState();

private:
    QPointer<AppState> m_appState;
};

} // namespace larkmend::shell
