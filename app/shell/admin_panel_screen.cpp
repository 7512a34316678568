/*
 * Lets an administrator list, create, edit and delete the accounts of the current company, next to
 * a tab with its activity log. A load fills m_adminUsers with the owner and the staff, and
 * refresh() builds the cards from that list; the buttons on the cards start the edit and delete
 * paths. A finished save or delete reloads the accounts and the first log page instead of patching
 * the cards in place. This work runs in coroutines that nobody awaits, so each holds a QPointer to
 * the page and copies the company before it suspends.
 */
#include "shell/admin_panel_screen.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "shell/activity_log_view.h"
#include "shell/app_scope.h"
#include "shell/companies_state.h"
#include "shell/page_permissions.h"
#include "shell/password_hash.h"
#include "shell/session_state.h"
#include "shell/user_editor_dialog.h"
#include "ui/confirm_dialog.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/progress_circle.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::shell {

namespace {

// The colour tints both the role chip and the avatar of a card. A role that matches none of the
// names, an empty one included, gets the muted text colour.
QColor roleColour(const QString& role)
{
    if (role == roleName(Role::Admin))
        return ui::Theme::error;
    if (role == roleName(Role::FrontDesk))
        return {37, 99, 235};
    if (role == roleName(Role::Technician))
        return {234, 88, 12};
    if (role == roleName(Role::HR))
        return {147, 51, 234};
    return ui::Theme::mutedText;
}

QLabel* chip(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("chip"));
    label->setStyleSheet(
        QStringLiteral("color: %1; background-color: %2; border-radius: 8px; padding: 1px 8px; font-weight: bold;")
            .arg(ui::cssColor(colour), ui::cssColor(colour, 30)));
    return label;
}

QLabel* boldLabel(const QString& text, double scale, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(ui::boldFont(label->font(), scale));
    return label;
}

} // namespace

// m_administrator reads m_session, which is declared earlier in the class and so is already bound;
// the declaration order must stay that way. The role is tested once, and a change of role during
// the life of the page has no effect on it.
AdminPanelScreen::AdminPanelScreen(AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_session(scope.session())
    , m_companies(scope.companies())
    , m_administrator(hasRole(m_session.currentUser(), Role::Admin))
{
    setObjectName(QStringLiteral("adminPanelScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(boldLabel(QStringLiteral("Admin Control Panel"), 1.5, this));
    // The early return leaves m_tabs, m_usersBody, m_cards and m_log null. The load, save and
    // delete coroutines test m_administrator before they reach any of them; refresh() has no such
    // test and must not be called for this user.
    if (!m_administrator) {
        // No stored permission list opens this page: without the role nothing of the accounts is read.
        m_loadingUsers = false;
        auto* refusal = new QLabel(QStringLiteral("Only an administrator can manage users."), this);
        refusal->setObjectName(QStringLiteral("refusal"));
        layout->addWidget(refusal);
        layout->addStretch();
        return;
    }
    m_tabs = new QTabWidget(this);
    m_usersBody = new QStackedWidget(this);
    m_log = new ActivityLogView(m_session, this);

    auto* usersTab = new QWidget(m_tabs);
    auto* usersLayout = new QVBoxLayout(usersTab);
    auto* header = new QHBoxLayout;
    header->addWidget(boldLabel(QStringLiteral("Company Users & Staff Accounts"), 1.15, usersTab), 1);
    auto* add = new QPushButton(QStringLiteral("Add New User"), usersTab);
    connect(add, &QPushButton::clicked, this, [this] { showUserEditor(std::nullopt); });
    header->addWidget(add);
    usersLayout->addLayout(header);

    // Index 0 is the progress page and index 1 the scrolled cards. refresh() selects them by
    // number, so the two addWidget() calls must keep this order.
    m_usersBody->addWidget(ui::progressPage(36, m_usersBody));
    auto* scroll = new QScrollArea(m_usersBody);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* cards = new QWidget(scroll);
    // Constructing the layout on the widget is what lets refresh() and userCard() find the parent
    // of new cards through m_cards->parentWidget().
    m_cards = new QVBoxLayout(cards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(10);
    scroll->setWidget(cards);
    m_usersBody->addWidget(scroll);
    usersLayout->addWidget(m_usersBody, 1);

    m_tabs->addTab(usersTab, QStringLiteral("User Management"));
    m_tabs->addTab(m_log, QStringLiteral("Activity Logs"));
    layout->addWidget(m_tabs, 1);
    // Needs m_usersBody and m_cards, so it comes after both are built. m_loadingUsers starts as
    // true, which makes this first call show the progress page.
    refresh();
    loadAdminUsers(); // started, not awaited
}

// The result goes to the editor and decides in saveUser() whether the current owner password is
// asked for: an owner session skips that check.
bool AdminPanelScreen::isOwnerSession() const
{
    return !m_session.currentUser() || !m_session.currentUser()->id;
}

QCoro::Task<void> AdminPanelScreen::loadAdminUsers()
{
    const QPointer<AdminPanelScreen> self(this);
    if (!m_administrator)
        co_return;
    // Each load takes a new number. If loads 4 and 5 overlap, the answer to 4 finds the counter at
    // 5 and is dropped, so a late answer cannot overwrite a newer list, and only load 5 ends the
    // progress page.
    const int generation = ++m_usersGeneration;
    m_loadingUsers = true;
    refresh();
    // A copy, since the session's company may change while the read is suspended, and the owner's
    // entry must belong to the company whose staff were read.
    const std::optional<data::Company> company = m_session.currentCompany();
    if (!company || !company->id) {
        m_loadingUsers = false;
        refresh();
        co_return;
    }
    QList<data::User> staff;
    QString failure;
    try {
        auto reading = m_users.listCompanyUsers(data::CompanyId(*company->id));
        staff = co_await reading;
    } catch (const std::exception& error) {
        // Only noted here and reported after the check below, so a page that is gone or a load
        // that was overtaken shows no message.
        failure = platform::describeError(error);
    }
    // self is tested first: m_usersGeneration is a member and must not be read once the page has
    // been destroyed.
    if (!self || generation != m_usersGeneration)
        co_return;
    // A failed read still lists the owner, and says why the staff are missing.
    m_adminUsers = adminPanelUsers(*company, staff);
    m_loadingUsers = false;
    refresh();
    if (!failure.isEmpty()) {
        platform::consoleLine(QStringLiteral("Error loading users: ") + failure);
        ui::showMessage(this, QStringLiteral("Error loading users: ") + failure, ui::Tone::Failure);
    }
}

// Returns null without the role or without a current company. Otherwise the dialog is shown and
// returned at once, and each saveRequested starts saveUser() on it.
UserEditorDialog* AdminPanelScreen::showUserEditor(std::optional<data::User> user)
{
    const std::optional<data::Company>& company = m_session.currentCompany();
    if (!m_administrator || !company)
        return nullptr;
    auto* dialog = new UserEditorDialog(std::move(user), *company, isOwnerSession(), this);
    // saveUser() suspends, and the dialog may be closed meanwhile; the QPointer then turns null
    // where a plain pointer would dangle.
    const QPointer<UserEditorDialog> editor(dialog);
    connect(dialog, &UserEditorDialog::saveRequested, this, [this, editor] { saveUser(editor); });
    ui::showDialog(dialog); // not awaited: the save closes it
    return dialog;
}

// Works in the order check, hash, write, log. An exception skips the steps after it and ends in
// `failure`, so a wrong owner password or a failed hash leaves the records untouched.
QCoro::Task<void> AdminPanelScreen::saveUser(QPointer<UserEditorDialog> dialog)
{
    const QPointer<AdminPanelScreen> self(this);
    if (!m_administrator || !dialog || !m_session.currentCompany() || !m_session.currentCompany()->id)
        co_return;
    const data::Company company = *m_session.currentCompany();
    // The dialog's answers are all copied before the first co_await. After that the dialog may be
    // gone, and each later use of it tests the pointer first.
    const UserEditorInput input = dialog->input();
    const std::optional<data::User> editing = dialog->editing();
    const bool masterAdmin = dialog->isMasterAdmin();
    const bool changesOwnerLogin = dialog->changesOwnerLogin();

    data::User candidate;
    candidate.id = editing ? editing->id : std::nullopt;
    candidate.companyId = *company.id;
    candidate.fullName = input.fullName;
    candidate.mobile = input.mobile;
    candidate.email = input.email;
    candidate.username = input.username;
    // An edit starts from the stored password, which is replaced further down only if a new one
    // was typed. Leaving the field empty therefore keeps the old password.
    candidate.password = editing ? editing->password : QString();
    candidate.role = input.role;
    candidate.permissions = storedPermissions(input.role, input.modules);
    candidate.createdAt = editing ? editing->createdAt : data::DateTime{QDateTime::currentDateTime()};
    // Compares with the accounts as last loaded and returns before setSaving(true), so the dialog
    // stays open for another name.
    if (isDuplicateUsername(m_adminUsers, candidate, editing, company)) {
        ui::showMessage(dialog, QStringLiteral("Username already exists for this company!"), ui::Tone::Failure);
        co_return;
    }

    dialog->setSaving(true);
    QString failure;
    try {
        // Applies when somebody other than the owner changes the owner's login. A stored
        // administrator who renames the owner must give the owner's current password, which is
        // compared with the one in the company record; the owner doing the same is not asked.
        if (masterAdmin && changesOwnerLogin && !isOwnerSession()) {
            auto verifying = verifyPassword(input.ownerPassword, company.password);
            if (!co_await verifying)
                throw platform::AppError(QStringLiteral("the current owner password is not correct"));
        }
        if (!input.password.isEmpty()) {
            auto hashing = hashPassword(input.password);
            candidate.password = co_await hashing;
        }
        // The page may have gone during the password work. m_users and m_session below are reached
        // through it, so nothing is written in that case.
        if (!self)
            co_return;
        if (!editing) {
            auto inserting = m_users.insertUser(candidate);
            co_await inserting;
            auto logging = m_session.logActivity(QStringLiteral("CREATE_USER"), QStringLiteral("Created user: ") +
                                                                                    candidate.username + " (" +
                                                                                    candidate.role + ")");
            co_await logging;
        } else if (masterAdmin) {
            // The owner's login is kept in the company record, not in a user row. Only the
            // username and, if one was typed, the password are taken over; the rest of the company
            // copy is written back as it was.
            data::Company owner = company;
            owner.username = candidate.username;
            if (!input.password.isEmpty())
                owner.password = candidate.password;
            auto updating = m_companies.updateCompany(owner);
            co_await updating;
            auto logging = m_session.logActivity(QStringLiteral("UPDATE_USER"),
                                                 QStringLiteral("Updated Master Admin credentials"));
            co_await logging;
        } else {
            auto updating = m_users.updateUserRecord(candidate);
            // The result is the number of rows changed. 0 means the account vanished while it was
            // being edited, which is reported as a failure and not logged as an update.
            if (co_await updating == 0)
                throw platform::AppError(QStringLiteral("the user no longer exists"));
            auto logging = m_session.logActivity(QStringLiteral("UPDATE_USER"), QStringLiteral("Updated user: ") +
                                                                                    candidate.username + " (" +
                                                                                    candidate.role + ")");
            co_await logging;
        }
    } catch (const std::exception& error) {
        failure = platform::describeError(error);
    }
    if (!self)
        co_return;
    // A failed save keeps the dialog open, out of its saving state, for another try, and reloads
    // nothing.
    if (!failure.isEmpty()) {
        if (dialog) {
            dialog->setSaving(false);
            ui::showMessage(dialog, QStringLiteral("Error saving user: ") + failure, ui::Tone::Failure);
        }
        co_return;
    }
    if (dialog)
        dialog->accept();
    ui::showMessage(this, editing ? QStringLiteral("User updated") : QStringLiteral("User created"), ui::Tone::Success);
    // Both are started, not awaited. The reload also renews the list that the next duplicate check
    // uses, and page 1 is where the new log entry appears, as the log runs newest first.
    loadAdminUsers();
    m_log->loadActivityLogPage(1);
}

// Takes the user by value: the coroutine suspends while the question is open, and a reference into
// m_adminUsers could dangle after a reload.
QCoro::Task<void> AdminPanelScreen::deleteUser(data::User user)
{
    const QPointer<AdminPanelScreen> self(this);
    const std::optional<data::Company> company = m_session.currentCompany();
    if (!m_administrator || !company || !company->id)
        co_return;
    // Empty in an owner session. Two empty optionals compare equal, so an account without an id is
    // refused then too. With user 7 logged in, account 7 is refused, and so is the account that
    // bears the owner's username.
    const std::optional<qint64> currentId = m_session.currentUser() ? m_session.currentUser()->id : std::nullopt;
    if (user.id == currentId || user.username == company->username) {
        auto* box = new QMessageBox(
            QMessageBox::Warning, QStringLiteral("Action Restricted"),
            QStringLiteral("You cannot delete the currently logged-in user or the primary company owner user."),
            QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("actionRestricted"));
        auto showing = ui::showDialog(box);
        co_await showing;
        co_return;
    }
    const ui::Confirmation question{
        .title = QStringLiteral("Delete User: ") + user.username,
        .text = QStringLiteral("Are you sure you want to delete '") + user.fullName +
                QStringLiteral("'? This action cannot be undone."),
        .confirmLabel = QStringLiteral("Delete"),
        .cancelLabel = QStringLiteral("Cancel"),
        .destructive = true,
    };
    auto asking = ui::confirm(this, question);
    // The operands run from left to right, so self is tested after the question has been answered,
    // when the page may already be gone. The id is tested because it is dereferenced below.
    if (!co_await asking || !self || !user.id)
        co_return;
    QString failure;
    try {
        auto deleting = m_users.deleteUserRecord(data::CompanyId(*company->id), data::Id<data::User>(*user.id));
        if (co_await deleting == 0)
            throw platform::AppError(QStringLiteral("the user no longer exists"));
        auto logging =
            m_session.logActivity(QStringLiteral("DELETE_USER"), QStringLiteral("Deleted user: ") + user.username);
        co_await logging;
    } catch (const std::exception& error) {
        failure = platform::describeError(error);
    }
    if (!self)
        co_return;
    if (failure.isEmpty())
        ui::showMessage(this, QStringLiteral("User deleted"), ui::Tone::Success);
    else
        ui::showMessage(this, QStringLiteral("Error deleting user: ") + failure, ui::Tone::Failure);
    // Runs after a failure as well: if the row had already been deleted elsewhere, its card
    // disappears now.
    loadAdminUsers();
    m_log->loadActivityLogPage(1);
}

void AdminPanelScreen::refresh()
{
    m_usersBody->setCurrentIndex(m_loadingUsers ? 0 : 1);
    // takeAt() hands over the layout item but leaves the widget alive, so both need deleting.
    // deleteLater() waits for the event loop, which keeps a button alive while its click is still
    // being handled. The closing stretch has no widget, hence the test.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (m_loadingUsers)
        return;
    QWidget* cards = m_cards->parentWidget();
    for (const data::User& user : std::as_const(m_adminUsers))
        m_cards->addWidget(userCard(user));
    if (m_adminUsers.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No custom users created yet. Use 'Add New User' to add staff."), cards);
        none->setAlignment(Qt::AlignCenter);
        m_cards->addWidget(none);
    }
    // Takes up the spare height so that a few cards stay at the top. It is removed with the cards
    // on the next refresh.
    m_cards->addStretch();
}

QWidget* AdminPanelScreen::userCard(const data::User& user)
{
    const std::optional<data::Company>& company = m_session.currentCompany();
    // The owner is recognised by the username in the company record. The match adds the extra chip
    // and leaves out the delete button; deleteUser() makes the same comparison again.
    const bool owner = company && user.username == company->username;
    const QColor colour = roleColour(user.role);

    auto* card = new QFrame(m_cards->parentWidget());
    card->setObjectName(QStringLiteral("userCard"));
    card->setProperty("card", true);
    card->setProperty("username", user.username);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);

    auto* avatar = new QLabel(card);
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(ui::glyphIcon(ui::Glyph::Person, colour).pixmap(26, 26));
    // A radius of 22 is half of the 44-pixel side, which turns the square label into a circle.
    avatar->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 22px;").arg(ui::cssColor(colour, 30)));
    layout->addWidget(avatar, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(boldLabel(user.fullName, 1.0, card));
    titleRow->addWidget(chip(user.role, colour, card));
    if (owner)
        titleRow->addWidget(chip(QStringLiteral("Primary Owner"), ui::Theme::success, card));
    titleRow->addStretch();
    texts->addLayout(titleRow);
    auto* subtitle = new QLabel(QStringLiteral("Username: ") + user.username + QStringLiteral("  |  Phone: ") +
                                    user.mobile + QStringLiteral("\nEmail: ") + user.email,
                                card);
    subtitle->setObjectName(QStringLiteral("userDetails"));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);

    auto* edit = new QToolButton(card);
    edit->setObjectName(QStringLiteral("editUser"));
    edit->setIcon(ui::glyphIcon(ui::Glyph::Edit, ui::Theme::primary));
    edit->setToolTip(QStringLiteral("Edit"));
    edit->setAutoRaise(true);
    // The user is captured by value, so the button acts on the account this card shows even after
    // m_adminUsers has been replaced.
    connect(edit, &QToolButton::clicked, this, [this, user] { showUserEditor(user); });
    layout->addWidget(edit);
    if (!owner) {
        auto* remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("deleteUser"));
        remove->setIcon(ui::glyphIcon(ui::Glyph::Delete, ui::Theme::error));
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, user] { deleteUser(user); });
        layout->addWidget(remove);
    }
    return card;
}

QWidget* makeAdminPanelScreen(AppScope& scope)
{
    // Created without a parent, so the caller has to take ownership.
    return new AdminPanelScreen(scope);
}

} // namespace larkmend::shell
