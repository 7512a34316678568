/*
 * Collects a new company's details in a validated form, registers it and sends the user back to
 * the login. The form object checks the fields and starts submit() from the keyboard, the button
 * starts it directly. m_country is the value behind the country field, and both the mobile check
 * and the registration read it. Registering makes the new company current, so submit() logs out
 * again before it reports success. The screen can be deleted during that, which is why submit()
 * works on copies and guarded pointers once it has begun to wait.
 */
#include "shell/company_registration_screen.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/companies_state.h"
#include "shell/country_picker.h"
#include "shell/session_state.h"
#include "shell/welcome_frame.h"
#include "ui/first_focus.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/picker_field.h"
#include "ui/text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace larkmend::shell {

namespace {

WelcomeTexts welcomeTexts(bool firstCompanyMode)
{
    return {.headline = QStringLiteral("Scale your repair business with precision."),
            .blurb = QStringLiteral("Manage multiple companies, track clients, and optimize workflows in one place."),
            .title = firstCompanyMode ? QStringLiteral("Setup First Company") : QStringLiteral("Register New Company"),
            .subtitle = firstCompanyMode ? QStringLiteral("Get started by registering your main company details.")
                                         : QStringLiteral("Add a new company to manage its operations separately.")};
}

// Like mobileMessage(), returns the message to show, or an empty string when the value is
// accepted. The test only looks for an "@" anywhere: "me@" passes, "me" does not.
QString emailMessage(const QString& value)
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("Please enter email address");
    if (!value.contains(QLatin1Char('@')))
        return QStringLiteral("Please enter a valid email address");
    return {};
}

QString mobileMessage(const QString& value, const QString& country)
{
    // The anchored pattern has to match the whole text; unanchored, eleven digits would pass
    // because they contain ten. Being static, it is built only once.
    static const QRegularExpression tenDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{10}")));
    const QString mobile = value.trimmed();
    if (mobile.isEmpty())
        return QStringLiteral("Please enter mobile number");
    // The digit rule holds for India alone: ten digits followed by a space pass, since the text is
    // trimmed, and a country prefix fails. For another country any text that is not blank will do.
    if (country == QLatin1String("India") && !tenDigits.match(mobile).hasMatch())
        return QStringLiteral("Mobile number must be exactly 10 digits");
    return {};
}

ui::TextField* textField(const QString& label, const QString& hint, QWidget* parent)
{
    auto* field = new ui::TextField(label, parent);
    field->setHint(hint);
    return field;
}

} // namespace

// The fields take m_frame as their parent in the initializer list. That works because the class
// declares m_frame before them: members are initialised in the order of declaration, not in the
// order written here.
CompanyRegistrationScreen::CompanyRegistrationScreen(AppScope& scope, bool firstCompanyMode, QWidget* parent)
    : QWidget(parent)
    , m_companies(scope.companies())
    , m_session(scope.session())
    , m_firstCompanyMode(firstCompanyMode)
    , m_frame(new WelcomeFrame(welcomeTexts(firstCompanyMode), this))
    , m_name(textField(QStringLiteral("Company Name"), QStringLiteral("Enter company name"), m_frame))
    , m_countryField(new ui::PickerField(QStringLiteral("Country"), m_frame))
    , m_email(textField(QStringLiteral("Owner's Email"), QStringLiteral("Enter email address"), m_frame))
    , m_mobile(textField(QStringLiteral("Owner's Mobile"), QStringLiteral("Enter mobile number"), m_frame))
    , m_username(textField(QStringLiteral("Admin Username"), QStringLiteral("Enter admin username"), m_frame))
    , m_password(textField(QStringLiteral("Admin Password"), QStringLiteral("Enter admin password"), m_frame))
{
    m_name->setValidator(ui::notBlank(QStringLiteral("Please enter company name")));
    m_countryField->setValue(m_country);
    connect(m_countryField, &ui::PickerField::pickRequested, this, [this] { chooseCountry(); });
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->setValidator(emailMessage);
    m_mobile->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The country is read when the check runs, not when it is set up, so a country picked later
    // changes the rule for a number already typed.
    m_mobile->setValidator([this](const QString& value) { return mobileMessage(value, m_country); });
    m_username->setValidator(ui::notBlank(QStringLiteral("Please enter username")));
    m_password->setObscured(true);
    m_password->setValidator(ui::notEmpty(QStringLiteral("Please enter password")));

    // "&&" shows one ampersand; a single one would mark a keyboard shortcut.
    m_registerButton = new QPushButton(QStringLiteral("Register && Proceed"), m_frame);
    connect(m_registerButton, &QPushButton::clicked, this, [this] { submit(); });
    m_form.setSubmit([this] { submit(); });
    // Enter moves on to the next field; in the password, the last, it registers.
    m_form.setSubmitField(m_password);

    QVBoxLayout* form = m_frame->formLayout();
    // One list gives both the order on the screen and the order in which the form receives the
    // fields. A new field belongs before the password, which has to stay last to act as the submit
    // field.
    const QList<ui::FormField*> fields = {m_name, m_countryField, m_email, m_mobile, m_username, m_password};
    for (ui::FormField* field : fields) {
        m_form.add(field);
        form->addWidget(field);
    }
    form->addWidget(m_registerButton);
    ui::focusWhenFirstShown(m_name->lineEdit());
    if (!firstCompanyMode) {
        auto* back = new QPushButton(QStringLiteral("Back to Login"), m_frame);
        back->setProperty("variant", QStringLiteral("text"));
        connect(back, &QPushButton::clicked, this, &CompanyRegistrationScreen::backToLogin);
        form->addWidget(back, 0, Qt::AlignHCenter);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // In first-company mode the login screen has just found no company: there is no contact to take.
    if (!firstCompanyMode)
        QTimer::singleShot(0, this, [this] { takeFirstContact(); });
}

// A new company of an existing installation carries the owner contact of the first company by name.
QCoro::Task<void> CompanyRegistrationScreen::takeFirstContact()
{
    // Started by a zero timer, so it runs from the event loop after the constructor has returned.
    // When the load fails or finds no company, both contact fields stay empty and editable, and
    // the user fills them in by hand.
    QPointer<CompanyRegistrationScreen> self(this);
    try {
        co_await m_companies.loadCompanies();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error loading companies: ") + platform::describeError(error));
        co_return;
    }
    if (!self || m_companies.companies().isEmpty())
        co_return;
    // The reference is used up before any further co_await, as a later load could replace the list
    // under it.
    const data::Company& first = m_companies.companies().first();
    m_email->setText(first.email);
    m_mobile->setText(first.mobile);
    // The contact can no longer be edited, but submit() reads and sends it like the other fields.
    m_email->setReadOnly(true);
    m_mobile->setReadOnly(true);
}

QCoro::Task<void> CompanyRegistrationScreen::chooseCountry()
{
    QPointer<CompanyRegistrationScreen> self(this);
    const std::optional<QString> picked = co_await pickCountry(this, m_country);
    // Without a pick the earlier country stays, in the field and in m_country alike.
    if (!self || !picked)
        co_return;
    m_country = *picked;
    m_countryField->setValue(m_country);
}

// The register button doubles as the busy flag: it is disabled until registerCompany() returns,
// and the Enter key is refused by the same test. That test comes before the validation, so a
// second attempt ends without checking the fields again.
QCoro::Task<void> CompanyRegistrationScreen::submit()
{
    // One registration at a time, from the button or the keyboard.
    if (!m_registerButton->isEnabled() || !m_form.validate())
        co_return;
    m_frame->setErrorText(QString());
    QPointer<CompanyRegistrationScreen> self(this);
    // The states are guarded apart from the screen, because each of the three may be gone when the
    // coroutine resumes.
    QPointer<CompaniesState> companies(&m_companies);
    QPointer<SessionState> session(&m_session);
    // The new company is current for a moment, and the start screen shows the shell meanwhile: in
    // first-company mode this screen goes with the login. The window stays to carry the message.
    QPointer<QWidget> window(this->window());
    // The values are copied before the first co_await, after which the fields may no longer exist.
    const QString name = m_name->text().trimmed();
    const QString username = m_username->text().trimmed();
    // Taken exactly as typed, unlike the trimmed texts around it: spaces at either end are part of
    // the password.
    const QString password = m_password->text();
    const QString email = m_email->text().trimmed();
    const QString mobile = m_mobile->text().trimmed();
    const QString country = m_country;

    m_registerButton->setEnabled(false);
    const bool registered = co_await companies->registerCompany(name, username, password, email, mobile, country);
    // The button is given back after success and failure alike, provided the screen still exists.
    if (self)
        m_registerButton->setEnabled(true);
    // registerCompany() answers false for a taken name and for an error, so one message has to
    // cover both.
    if (!registered) {
        if (self)
            m_frame->setErrorText(QStringLiteral("Company name already exists or registration failed."));
        co_return;
    }
    if (!companies)
        co_return;
    try {
        // A failed reload is only logged, because the logout below must still follow: the new
        // company is current at this point.
        co_await companies->loadCompanies();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error loading companies: ") + platform::describeError(error));
    }
    if (!session)
        co_return;
    co_await session->logout();
    ui::showMessage(window, QStringLiteral("Company registered successfully! Please login."), ui::Tone::Success);
    // In first-company mode the screen stands in the login's place and was not opened as a page,
    // so there is nothing to close.
    if (self && !m_firstCompanyMode)
        backToLogin();
}

void CompanyRegistrationScreen::backToLogin()
{
    QPointer<ui::Navigator> navigator = ui::appNavigator();
    // Pops only while this screen is the page on top. Otherwise the call, for instance after the
    // user has already gone back, would close a different page.
    if (navigator && navigator->currentPage() == this)
        navigator->pop();
}

} // namespace larkmend::shell
