/*
 * Collects a username and password for one company and logs in to it through the session of the
 * scope. Both fields and the submit handler are registered with m_form, so submitting the form and
 * pressing the button lead to the same switchCompany(). That coroutine validates, copies the
 * input, and disables the button for as long as the login runs. The dialog or its scope may go
 * away meanwhile, so both are held through QPointer and the dialog is looked at again after the
 * wait.
 */
#include "shell/switch_company_dialog.h"

#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace larkmend::shell {

namespace {

ui::TextField* credentialField(const QString& label, ui::Glyph glyph, const QString& requiredMessage, QWidget* parent)
{
    auto* field = new ui::TextField(label, parent);
    field->lineEdit()->addAction(ui::glyphIcon(glyph, ui::Theme::mutedText), QLineEdit::LeadingPosition);
    // The message is captured by value because the validator outlives this call. An empty string
    // is the answer for a valid value.
    field->setValidator(
        [requiredMessage](const QString& value) { return value.isEmpty() ? requiredMessage : QString(); });
    return field;
}

} // namespace

SwitchCompanyDialog::SwitchCompanyDialog(AppScope& scope, data::Company company, QWidget* parent)
    : QDialog(parent)
    , m_scope(&scope)
    , m_company(std::move(company))
    , m_username(
          credentialField(QStringLiteral("Username"), ui::Glyph::Person, QStringLiteral("Username is required"), this))
    , m_password(
          credentialField(QStringLiteral("Password"), ui::Glyph::Lock, QStringLiteral("Password is required"), this))
    , m_switch(new QPushButton(QStringLiteral("Switch Context"), this))
{
    const QString title = QStringLiteral("Log in to ") + m_company.name;
    setWindowTitle(title);
    setMinimumWidth(400);
    auto* heading = new QLabel(title, this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    heading->setFont(headingFont);
    auto* text = new QLabel(QStringLiteral("Enter the credentials for a user in ") + m_company.name +
                                QStringLiteral(" to switch context."),
                            this);
    text->setWordWrap(true);
    // Always hidden: no button to show the typed password here.
    m_password->lineEdit()->setEchoMode(QLineEdit::Password);
    m_form.add(m_username);
    m_form.add(m_password);
    m_form.setSubmit([this] { switchCompany(); });

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a dialog are auto-default, so a focused Cancel would take over the Enter
    // key. Turning that off leaves Enter with "Switch Context".
    cancel->setAutoDefault(false);
    m_switch->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_switch, &QPushButton::clicked, this, [this] { switchCompany(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_switch);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addWidget(m_username);
    layout->addWidget(m_password);
    layout->addLayout(buttons);
}

QCoro::Task<void> SwitchCompanyDialog::switchCompany()
{
    QPointer<SwitchCompanyDialog> self(this);
    // The disabled button doubles as the mark of a running login. Validation comes last, so field
    // errors appear only when a login could really start.
    if (!m_scope || !m_switch->isEnabled() || !m_form.validate())
        co_return;
    const QString companyName = m_company.name;
    // The username loses surrounding spaces, while the password is taken exactly as typed because
    // spaces can belong to it.
    const QString username = m_username->text().trimmed();
    const QString password = m_password->text();
    // One login at a time: a second press would race the first.
    m_switch->setEnabled(false);
    const bool switched = co_await m_scope->session().login(companyName, username, password);
    // If the dialog was destroyed or cancelled during the login, there is nothing left to update
    // or close, and no message is shown.
    if (!self || !isVisible())
        co_return;
    // Enabled again before the result is looked at, so that wrong credentials can be corrected and
    // sent once more.
    m_switch->setEnabled(true);
    // Messages go to the window under the dialog, which stays when the dialog closes.
    const QPointer<QWidget> anchor = parentWidget();
    if (!switched) {
        ui::showMessage(anchor, QStringLiteral("Incorrect username or password!"), ui::Tone::Failure);
        co_return;
    }
    // The scope's holders follow the session to the new company by themselves.
    accept();
    // After accept() this uses just the local copies of the anchor and the name, nothing that
    // belongs to the dialog.
    ui::showMessage(anchor, QStringLiteral("Switched to company '") + companyName + QStringLiteral("'"),
                    ui::Tone::Success);
}

} // namespace larkmend::shell
