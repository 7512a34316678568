#pragma once

#include "data/company_records.h"
#include "data/user_repository.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace larkmend::shell {

class ActivityLogView;
class AppScope;
class CompaniesState;
class SessionState;
class UserEditorDialog;

// The administrators' page: the company's accounts (the owner's and the staff's) with their editor, and the
// activity log.
class AdminPanelScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminPanelScreen(AppScope& scope, QWidget* parent = nullptr);

    const QList<data::User>& adminUsers() const { return m_adminUsers; }
    bool isLoadingUsers() const { return m_loadingUsers; }
    // Null for a user without the role "Admin", who is shown no accounts.
    ActivityLogView* activityLog() const { return m_log; }

    QCoro::Task<void> loadAdminUsers();
    // Opens the editor for the account, or for a new one; the returned dialog saves through this panel.
    UserEditorDialog* showUserEditor(std::optional<data::User> user);
    QCoro::Task<void> deleteUser(data::User user);

private:
    QCoro::Task<void> saveUser(QPointer<UserEditorDialog> dialog);
    // The owner is the one logged in: no stored user is current, or the current one is the owner's in-memory user.
    bool isOwnerSession() const;
    void refresh();
    QWidget* userCard(const data::User& user);

    SessionState& m_session;
    CompaniesState& m_companies;
    data::UserRepository m_users;
    QList<data::User> m_adminUsers;
    bool m_loadingUsers = true;
    int m_usersGeneration = 0;

    // Checked here too: the page must not rely on the menus that hide it.
    const bool m_administrator;
    // Null for a user without the role.
    QTabWidget* m_tabs = nullptr;
    QStackedWidget* m_usersBody = nullptr;
    QVBoxLayout* m_cards = nullptr;
    ActivityLogView* m_log = nullptr;
};

QWidget* makeAdminPanelScreen(AppScope& scope);

} // namespace larkmend::shell
