/*
 * Edits or creates one user of a company: contact data, login, role and the modules the user may
 * open. The dialog stores nothing itself; submit() validates and emits saveRequested, and input()
 * gives the listener the values. m_role and m_modules hold the choice, and showModules() copies it
 * to the check boxes. The company's owner is a special case, with a fixed role and modules but an
 * editable username. The free functions build the user list, find username clashes and turn
 * modules into their stored form.
 */
#include "shell/user_editor_dialog.h"

#include "shell/page_permissions.h"
#include "shell/session_state.h"
#include "ui/drop_down_field.h"
#include "ui/form.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace larkmend::shell {

namespace {

const QString kRequired = QStringLiteral("Required");

// The full set is taken from the defaults of the Admin role, so a change to those defaults also
// changes what "all" expands to in this dialog.
QStringList everyModule()
{
    return defaultModulesForRole(roleName(Role::Admin));
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    return label;
}

} // namespace

// The owner comes first, built from the company. A staff entry with the same username is left out,
// so the owner isn't listed twice.
QList<data::User> adminPanelUsers(const data::Company& company, const QList<data::User>& staff)
{
    QList<data::User> shown{companyOwner(company)};
    for (const data::User& user : staff)
        if (user.username != company.username)
            shown << user;
    return shown;
}

// Looks for another entry with the candidate's username, ignoring case: "Anna" clashes with
// "anna". Two kinds of match are excused below, and both apply only while an existing user is
// edited.
bool isDuplicateUsername(const QList<data::User>& shown, const data::User& candidate,
                         const std::optional<data::User>& editing, const data::Company& company)
{
    const bool editingOwner = editing && editing->username == company.username;
    for (const data::User& entry : shown) {
        if (entry.username.compare(candidate.username, Qt::CaseInsensitive) != 0)
            continue;
        // The user being edited may keep the present username.
        if (editing && entry.id == candidate.id)
            continue;
        // The owner's entry is also recognised by the company's username, whatever its id. An
        // owner "boss" can therefore become "Boss" without clashing with the entry for "boss".
        if (editingOwner && entry.username.compare(company.username, Qt::CaseInsensitive) == 0)
            continue;
        return true;
    }
    return false;
}

// An Admin is stored as the single word "all", whatever the module list holds. The constructor
// expands that word again when the user is opened.
QStringList storedPermissions(const QString& role, const QStringList& modules)
{
    return role == roleName(Role::Admin) ? QStringList{QStringLiteral("all")} : modules;
}

// The owner test reads m_editing after the argument was moved into it, so m_editing has to be
// declared before m_masterAdmin.
UserEditorDialog::UserEditorDialog(std::optional<data::User> editing, const data::Company& company, bool ownerSession,
                                   QWidget* parent)
    : QDialog(parent)
    , m_editing(std::move(editing))
    , m_companyUsername(company.username)
    , m_masterAdmin(m_editing && m_editing->username == company.username)
    , m_ownerSession(ownerSession)
    , m_fullName(new ui::TextField(QStringLiteral("Full Name"), this))
    , m_mobile(new ui::TextField(QStringLiteral("Mobile"), this))
    , m_email(new ui::TextField(QStringLiteral("Email"), this))
    , m_username(new ui::TextField(QStringLiteral("Username"), this))
    , m_password(new ui::TextField(QStringLiteral("Password"), this))
    , m_roleField(new ui::DropDownField(QStringLiteral("Role Selection"), this))
{
    setObjectName(QStringLiteral("userEditorDialog"));
    setWindowTitle(m_editing ? QStringLiteral("Edit User: ") + m_editing->username : QStringLiteral("Create New User"));
    setFixedWidth(500);

    // The owner gets everything regardless of what is stored, an existing user gets the stored
    // role and permissions, and a new one starts as a Technician with that role's defaults.
    if (m_masterAdmin) {
        m_role = roleName(Role::Admin);
        m_modules = everyModule();
    } else if (m_editing) {
        m_role = m_editing->role;
        m_modules = m_editing->permissions.contains(QStringLiteral("all")) ? everyModule()
                                                                           : grantedPages(m_editing->permissions);
    } else {
        m_role = roleName(Role::Technician);
        m_modules = defaultModulesForRole(m_role);
    }

    // Created without a parent; the outer scroll area takes it over in setWidget() further down.
    auto* content = new QWidget;
    auto* form = new QVBoxLayout(content);
    form->setSpacing(10);
    auto* title = new QLabel(windowTitle(), content);
    title->setFont(ui::boldFont(title->font(), 1.25));
    form->addWidget(title);

    // The stored password is never shown: the field always starts empty.
    if (m_editing) {
        m_fullName->setText(m_editing->fullName);
        m_mobile->setText(m_editing->mobile);
        m_email->setText(m_editing->email);
        m_username->setText(m_editing->username);
    }
    m_password->setObscured(true);
    // The username of an existing staff member is fixed. It can be typed for a new user and
    // changed for the owner.
    m_username->setReadOnly(m_editing && !m_masterAdmin);
    for (ui::TextField* field : {m_fullName, m_mobile, m_email, m_username})
        field->setValidator(ui::notBlank(kRequired));
    // Only a new user must have a password. For an existing one the field may stay empty, which
    // changesOwnerLogin() reads as no new password.
    if (!m_editing)
        m_password->setValidator(ui::notEmpty(kRequired));
    form->addWidget(m_fullName);
    form->addWidget(m_mobile);
    form->addWidget(m_email);
    form->addWidget(m_username);
    if (m_masterAdmin)
        form->addWidget(note(QStringLiteral("Master Admin — username can be updated"), content));
    form->addWidget(m_password);

    for (ui::FormField* field : {static_cast<ui::FormField*>(m_fullName), static_cast<ui::FormField*>(m_mobile),
                                 static_cast<ui::FormField*>(m_email), static_cast<ui::FormField*>(m_username),
                                 static_cast<ui::FormField*>(m_password)})
        m_form.add(field);

    // Another administrator changes the owner's login only after typing the owner's password again.
    if (m_masterAdmin && !m_ownerSession) {
        // The field exists only in this case; otherwise the pointer stays null and input() reports
        // an empty string.
        m_ownerPassword = new ui::TextField(QStringLiteral("Current Owner Password"), content);
        m_ownerPassword->setObscured(true);
        // The rule is worked out at validation time from the other fields: changing just the
        // mobile number needs no owner password, typing a new username does.
        m_ownerPassword->setValidator(
            [this](const QString& value) { return changesOwnerLogin() && value.isEmpty() ? kRequired : QString(); });
        form->addWidget(m_ownerPassword);
        form->addWidget(note(QStringLiteral("Needed to change the owner's username or password"), content));
        m_form.add(m_ownerPassword);
    }

    m_roleField->setItems(userRoles());
    m_roleField->setCurrentText(m_role);
    m_roleField->setEnabled(!m_masterAdmin);
    // textActivated reports choices made by the user, not setCurrentText(). Filling in the stored
    // role above therefore doesn't replace the stored modules with the role's defaults.
    connect(m_roleField->comboBox(), &QComboBox::textActivated, this, &UserEditorDialog::chooseRole);
    form->addWidget(m_roleField);
    if (m_masterAdmin)
        form->addWidget(note(QStringLiteral("Master Admin role cannot be changed"), content));

    auto* heading = new QLabel(QStringLiteral("Configure Permissions / Features Access"), content);
    heading->setFont(ui::boldFont(heading->font()));
    form->addWidget(heading);
    auto* boxes = new QFrame(content);
    boxes->setObjectName(QStringLiteral("moduleList"));
    boxes->setStyleSheet(QStringLiteral("QFrame#moduleList { border: 1px solid %1; border-radius: 8px; }")
                             .arg(ui::cssColor(ui::Theme::border)));
    auto* boxesLayout = new QVBoxLayout(boxes);
    for (const Module& module : grantableModules()) {
        auto* box = new QCheckBox(module.label, boxes);
        // The key ties the box to its entry in m_modules; showModules() reads it back.
        box->setProperty("pageKey", module.pageKey);
        box->setEnabled(!m_masterAdmin);
        // clicked isn't emitted by setChecked(), so the call to showModules() can't trigger this
        // handler again. Removing the key before adding it keeps it in the list at most once. The
        // key is copied into the handler because the loop variable is gone by the time of a click.
        connect(box, &QCheckBox::clicked, this, [this, key = module.pageKey](bool ticked) {
            m_modules.removeAll(key);
            if (ticked)
                m_modules << key;
            showModules();
        });
        boxesLayout->addWidget(box);
        m_moduleBoxes << box;
    }
    auto* boxesScroll = new QScrollArea(content);
    boxesScroll->setWidget(boxes);
    boxesScroll->setWidgetResizable(true);
    boxesScroll->setMaximumHeight(250);
    // As tall as the list up to that height: the form around it would otherwise squeeze it to two entries.
    boxesScroll->setMinimumHeight(std::min(250, boxes->sizeHint().height()));
    boxesScroll->setFrameShape(QFrame::NoFrame);
    form->addWidget(boxesScroll);
    showModules();

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(m_editing ? QStringLiteral("Update User") : QStringLiteral("Create User"), this);
    m_save->setDefault(true);
    // Submitting the form and pressing the button share submit(), so both pass the same checks.
    m_form.setSubmit([this] { submit(); });
    connect(m_save, &QPushButton::clicked, this, &UserEditorDialog::submit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    resize(500, 640);
}

// Text fields are trimmed, while both passwords are passed on as typed. The modules are the plain
// ticked keys, not yet in the form that storedPermissions() gives.
UserEditorInput UserEditorDialog::input() const
{
    return {.fullName = m_fullName->text().trimmed(),
            .mobile = m_mobile->text().trimmed(),
            .email = m_email->text().trimmed(),
            .username = m_username->text().trimmed(),
            .password = m_password->text(),
            .role = m_role,
            .modules = m_modules,
            .ownerPassword = m_ownerPassword ? m_ownerPassword->text() : QString()};
}

// With the company username "boss", the input "boss " is no change because it is trimmed, but
// "Boss" is one because case counts here. Any text in the password field counts as a change as
// well.
bool UserEditorDialog::changesOwnerLogin() const
{
    return m_masterAdmin && (m_username->text().trimmed() != m_companyUsername || !m_password->text().isEmpty());
}

// Disabling the button also stops submission through the form, because submit() checks it.
void UserEditorDialog::setSaving(bool saving)
{
    m_save->setEnabled(!saving);
}

// Choosing a role replaces the ticks made by hand with that role's defaults. The owner's role
// stays as it is.
void UserEditorDialog::chooseRole(const QString& role)
{
    if (role.isEmpty() || m_masterAdmin)
        return;
    m_role = role;
    m_modules = defaultModulesForRole(role);
    m_roleField->setCurrentText(role);
    showModules();
}

void UserEditorDialog::submit()
{
    // The button is checked first, so a save in progress neither validates again nor emits a
    // second request.
    if (m_save->isEnabled() && m_form.validate())
        emit saveRequested();
}

// m_modules is the source and the boxes merely mirror it, so this has to run after a change to the
// list.
void UserEditorDialog::showModules()
{
    for (QCheckBox* box : m_moduleBoxes)
        box->setChecked(m_modules.contains(box->property("pageKey").toString()));
}

} // namespace larkmend::shell
