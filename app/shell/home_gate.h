#pragma once

#include <QPointer>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

namespace larkmend::shell {

class AppScope;
class AppState;

// Decides between the faces of the application as its start and its session change: a loading page while it starts, the
// reason and a "Retry" button when the database could not be opened, the login while no company is current,
// and the logged-in shell otherwise. A face is built anew only when the face changes.
class HomeGate : public QWidget {
    Q_OBJECT
public:
    using FaceFactory = std::function<QWidget*(AppScope&)>;
    HomeGate(AppScope& scope, FaceFactory login, FaceFactory shell, QWidget* parent = nullptr);

    enum class Face { None, Loading, DatabaseError, Login, Shell };
    Face face() const { return m_face; }

private:
    void refresh();
    QWidget* loadingPage();
    QWidget* databaseErrorPage(std::optional<QTime> triedAgainAt);

    AppScope& m_scope;
    AppState& m_state;
    FaceFactory m_login;
    FaceFactory m_shell;
    Face m_face = Face::None;
    bool m_retrying = false;
    QPointer<QWidget> m_content;
};

} // namespace larkmend::shell
