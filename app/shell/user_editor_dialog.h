#pragma once

#include "data/company_records.h"
#include "ui/form.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCheckBox;
class QPushButton;

namespace larkmend::ui {
class DropDownField;
class TextField;
} // namespace larkmend::ui

namespace larkmend::shell {

// The accounts the admin panel lists: the company's owner first (built from the company row, never stored as a
// user), then the staff in their order, leaving out a stored user with exactly the owner's username.
QList<data::User> adminPanelUsers(const data::Company& company, const QList<data::User>& staff);

// Whether the candidate's username is taken by another listed account, letter case ignored. The edited account
// itself does not count, nor, while the owner's account is edited, the owner's entry.
bool isDuplicateUsername(const QList<data::User>& shown, const data::User& candidate,
                         const std::optional<data::User>& editing, const data::Company& company);

// The stored permission list: ["all"] for an administrator, else the ticked page keys.
QStringList storedPermissions(const QString& role, const QStringList& modules);

// What the editor's form holds when the user asks to save.
struct UserEditorInput {
    QString fullName;
    QString mobile;
    QString email;
    QString username;
    // As typed; empty keeps the stored password of an edited account.
    QString password;
    QString role;
    QStringList modules;
    // Typed again to change the owner's login from a session that is not the owner's; empty otherwise.
    QString ownerPassword;
};

// Creates a staff account or edits one, or the owner's login. The dialog only collects and checks the input;
// the admin panel saves it (saveRequested) and closes the dialog once the save has finished.
class UserEditorDialog : public QDialog {
    Q_OBJECT
public:
    // `ownerSession`: the company's owner is the one logged in, so the owner's login may be changed without
    // typing its password again.
    UserEditorDialog(std::optional<data::User> editing, const data::Company& company, bool ownerSession,
                     QWidget* parent = nullptr);

    const std::optional<data::User>& editing() const { return m_editing; }
    bool isMasterAdmin() const { return m_masterAdmin; }
    QString selectedRole() const { return m_role; }
    const QStringList& selectedModules() const { return m_modules; }
    UserEditorInput input() const;
    // Whether saving this input changes the owner's login (its username or its password).
    bool changesOwnerLogin() const;
    // While a save runs the save button is disabled, so a second press does nothing.
    void setSaving(bool saving);

    void chooseRole(const QString& role);

signals:
    void saveRequested();

private:
    // Enter in a field or the save button: validates, then asks the panel to save.
    void submit();
    void showModules();

    std::optional<data::User> m_editing;
    QString m_companyUsername;
    bool m_masterAdmin = false;
    bool m_ownerSession = false;
    QString m_role;
    QStringList m_modules;

    ui::TextField* m_fullName;
    ui::TextField* m_mobile;
    ui::TextField* m_email;
    ui::TextField* m_username;
    ui::TextField* m_password;
    ui::TextField* m_ownerPassword = nullptr;
    ui::DropDownField* m_roleField;
    QList<QCheckBox*> m_moduleBoxes;
    ui::Form m_form;
    QPushButton* m_save;
};

} // namespace larkmend::shell
