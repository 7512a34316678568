/*
 * Collects a company, a username and a password, logs in through SessionState and keeps its view
 * in step with the companies, the start and the PC's pairing. Change signals of those three lead
 * to refresh(), which swaps between the login form and the first company's registration and
 * updates the list and the pairing box. submitLogin() and disconnectPairedClient() are coroutines:
 * the screen may be destroyed while they wait, so each holds a QPointer to it and checks that
 * before touching the screen again.
 */
#include "shell/login_screen.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "shell/app_root.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "shell/companies_state.h"
#include "shell/company_registration_screen.h"
#include "shell/pc_settings.h"
#include "shell/session_state.h"
#include "shell/welcome_frame.h"
#include "ui/confirm_dialog.h"
#include "ui/drop_down_field.h"
#include "ui/first_focus.h"

#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace larkmend::shell {

namespace {

// How long the "Restarting app" message stays in view before the restart.
constexpr int kRestartDelayMs = 1000;

// Two links of a chain.
QPixmap linkIcon()
{
    // Drawn at twice the size and scaled down for smooth edges: the 4 px pen ends up 2 px wide.
    // The links span -17 to 3 and -3 to 17 along the axis, so they overlap by 6 in the middle, and
    // the turn by -45 degrees makes the chain rise to the right.
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ui::Theme::primary, 4));
    painter.translate(20, 20);
    painter.rotate(-45);
    painter.drawRoundedRect(QRectF(-17, -6, 20, 12), 6, 6);
    painter.drawRoundedRect(QRectF(-3, -6, 20, 12), 6, 6);
    // The painter has to let go of the pixmap before it is read for scaling.
    painter.end();
    return pixmap.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

LoginScreen::LoginScreen(AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_start(scope.appState())
    , m_session(scope.session())
    , m_companies(scope.companies())
    , m_pcSettings(scope.pcSettings())
    , m_frame(new WelcomeFrame({.headline = QStringLiteral("Welcome back to Larkmend"),
                                .blurb = QStringLiteral("Switch company, run updates, and manage your customer "
                                                        "database securely."),
                                .title = QStringLiteral("Account Login"),
                                .subtitle = QStringLiteral("Select your company and enter password to access "
                                                           "database.")},
                               this))
    , m_company(new ui::DropDownField(QStringLiteral("Select Company"), m_frame))
    , m_username(new ui::TextField(QStringLiteral("Username"), m_frame))
    , m_password(new ui::TextField(QStringLiteral("Password"), m_frame))
    , m_makeDefault(new QCheckBox(QStringLiteral("Make this my default company"), m_frame))
{
    m_company->setValidator(ui::notEmpty(QStringLiteral("Please select a company")));
    m_username->setHint(QStringLiteral("Enter username"));
    m_username->setValidator(ui::notBlank(QStringLiteral("Please enter username")));
    m_password->setHint(QStringLiteral("Enter password"));
    m_password->setObscured(true);
    m_password->setValidator(ui::notEmpty(QStringLiteral("Please enter password")));
    m_form.add(m_company);
    m_form.add(m_username);
    m_form.add(m_password);

    m_logIn = new QPushButton(QStringLiteral("Log In"), m_frame);
    // The returned task is not kept. QCoro starts a task at once, so the checks and the disabling
    // of the button run within the click, up to the first wait.
    connect(m_logIn, &QPushButton::clicked, this, [this] { submitLogin(); });
    m_form.setSubmit([this] { submitLogin(); });
    // Enter moves on to the next field; in the password it logs in.
    m_form.setSubmitField(m_password);

    // Both are built before the first refresh(), which sets the visibility of the two boxes and
    // the text of m_pairedWith, a label that buildPairingBox() creates.
    m_registerLink = buildFooter();
    m_pairingBox = buildPairingBox();
    QVBoxLayout* form = m_frame->formLayout();
    form->addWidget(m_company);
    form->addWidget(m_username);
    form->addWidget(m_password);
    form->addWidget(m_makeDefault);
    form->addWidget(m_logIn);
    form->addWidget(m_registerLink);
    form->addWidget(m_pairingBox);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    connect(&m_start, &AppState::changed, this, &LoginScreen::refresh);
    connect(&m_companies, &CompaniesState::companiesChanged, this, &LoginScreen::refresh);
    connect(&m_pcSettings, &PcSettings::changed, this, &LoginScreen::refresh);
    refresh();
    // In the first-company mode the registration stands in the form's place (the field is never shown) and keeps
    // the focus.
    ui::focusWhenFirstShown(m_company->comboBox());
    // Runs from the event loop after construction, and not at all if the screen is gone by then.
    // An empty list at that moment leaves the field as it is.
    QTimer::singleShot(0, this, &LoginScreen::selectFirstCompany);
}

QWidget* LoginScreen::buildFooter()
{
    auto* footer = new QWidget(m_frame);
    auto* question = new QLabel(QStringLiteral("Need to manage another business?"), footer);
    auto* registerCompany = new QPushButton(QStringLiteral("Register Company"), footer);
    registerCompany->setProperty("variant", QStringLiteral("text"));
    connect(registerCompany, &QPushButton::clicked, this, &LoginScreen::openRegistration);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(question);
    layout->addWidget(registerCompany);
    layout->addStretch();
    return footer;
}

QWidget* LoginScreen::buildPairingBox()
{
    auto* box = new QFrame(m_frame);
    box->setProperty("card", true);
    auto* icon = new QLabel(box);
    icon->setPixmap(linkIcon());
    m_pairedWith = new QLabel(box);
    m_pairedWith->setObjectName(QStringLiteral("pairedWith"));
    m_pairedWith->setWordWrap(true);
    auto* disconnect = new QPushButton(QStringLiteral("Disconnect"), box);
    disconnect->setProperty("variant", QStringLiteral("text"));
    disconnect->setProperty("tone", QStringLiteral("danger"));
    connect(disconnect, &QPushButton::clicked, this, [this] { disconnectPairedClient(); });
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 8, 8, 8);
    layout->addWidget(icon);
    layout->addWidget(m_pairedWith, 1);
    layout->addWidget(disconnect);
    return box;
}

void LoginScreen::refresh()
{
    // A database that could not be opened is not an empty installation: the start screen says why instead.
    const bool firstCompany =
        m_companies.companies().isEmpty() && !m_start.isLoading() && m_start.databaseError().isEmpty();
    // Only a change of mode builds or removes the registration, so a refresh in between keeps the
    // same widget and what has been typed into it.
    if (firstCompany && !m_firstCompany) {
        m_firstCompany = new CompanyRegistrationScreen(m_scope, true, this);
        layout()->addWidget(m_firstCompany);
    } else if (!firstCompany && m_firstCompany) {
        // Its own registration may be what ends this mode; it goes once that call has returned.
        m_firstCompany->hide();
        m_firstCompany->deleteLater();
        // Cleared by hand, because the widget lives on until the event loop deletes it and a
        // further refresh() must not take it for the current one.
        m_firstCompany = nullptr;
    }
    m_frame->setVisible(!firstCompany);

    QStringList names;
    for (const data::Company& company : m_companies.companies())
        names.append(company.name);
    m_company->setItems(names);
    // A PC paired with a host offers the way out of the pairing in place of the registration of
    // another company.
    m_registerLink->setVisible(!m_pcSettings.isPairedClient());
    m_pairingBox->setVisible(m_pcSettings.isPairedClient());
    m_pairedWith->setText(QStringLiteral("Paired with PC: ") + m_pcSettings.pairedHostIp());
}

// The list is ordered by name; the stored default company is not consulted.
void LoginScreen::selectFirstCompany()
{
    if (!m_companies.companies().isEmpty())
        m_company->setCurrentText(m_companies.companies().first().name);
}

void LoginScreen::openRegistration()
{
    // Passes false where refresh() passes true: here the registration is a page pushed on top and
    // does not take the form's place. Without a navigator nothing is built.
    if (QPointer<ui::Navigator> navigator = ui::appNavigator())
        navigator->push(new CompanyRegistrationScreen(m_scope, false));
}

QCoro::Task<void> LoginScreen::submitLogin()
{
    // One login at a time, from the button or the keyboard.
    if (!m_logIn->isEnabled() || !m_form.validate())
        co_return;
    m_frame->setErrorText(QString());
    // Taken before the first wait: afterwards the screen, the session or the companies may be
    // gone, and the pointers show it. The field values are copied for the same reason.
    QPointer<LoginScreen> self(this);
    QPointer<SessionState> session(&m_session);
    QPointer<CompaniesState> companies(&m_companies);
    const QString company = m_company->currentText();
    const QString username = m_username->text().trimmed();
    // Taken as typed, spaces included, unlike the trimmed username.
    const QString password = m_password->text();
    const bool makeDefault = m_makeDefault->isChecked();

    // The disabled button is also the lock that the check at the top tests, so Enter in the
    // password field cannot start a second login while this one waits.
    m_logIn->setEnabled(false);
    const bool loggedIn = co_await session->login(company, username, password);
    if (self)
        m_logIn->setEnabled(true);
    if (!loggedIn) {
        if (self)
            m_frame->setErrorText(QStringLiteral("Invalid credentials. Please verify username/password."));
        co_return;
    }
    // The start screen has most likely replaced this one by now; the default is set all the same.
    if (!session || !companies || !makeDefault || !session->currentCompany() || !session->currentCompany()->id)
        co_return;
    // The id is optional; the check above has made sure that it is set, so a company without one
    // ends there.
    const qint64 companyId = *session->currentCompany()->id;
    // The login has already succeeded by now, so a failure here is only logged and takes nothing
    // back.
    try {
        co_await companies->setDefaultCompany(companyId);
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error setting the default company: ") + platform::describeError(error));
    }
}

QCoro::Task<void> LoginScreen::disconnectPairedClient()
{
    // Tested after both waits, the question and the disconnecting, as the screen can go during
    // either; declining changes nothing.
    QPointer<LoginScreen> self(this);
    ui::Confirmation question{
        .title = QStringLiteral("Confirm Disconnect"),
        .text = QStringLiteral("Are you sure you want to disconnect from Host PC database and switch back to local?"),
        .confirmLabel = QStringLiteral("Disconnect"),
        .cancelLabel = QStringLiteral("Cancel"),
        .destructive = true};
    const bool confirmed = co_await ui::confirm(this, std::move(question));
    if (!self || !confirmed)
        co_return;
    QPointer<PcSettings> pcSettings(&m_pcSettings);
    co_await pcSettings->disconnectPairedClient();
    if (!self)
        co_return;
    ui::showMessage(this, QStringLiteral("Disconnected. Restarting app..."));
    QTimer::singleShot(kRestartDelayMs, this, [] { restartApp(); });
}

} // namespace larkmend::shell
