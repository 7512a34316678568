#pragma once

#include "ui/form.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace larkmend::ui {
class DropDownField;
class TextField;
} // namespace larkmend::ui

namespace larkmend::shell {

class AppScope;
class AppState;
class CompaniesState;
class PcSettings;
class SessionState;
class CompanyRegistrationScreen;
class WelcomeFrame;

// What the start screen shows while no company is current: a company, a username and a password to log in
// with. While the opened database holds no company it shows the first company's registration instead. On a
// PC that uses a host PC's database it names the host and offers to disconnect from it (and then restarts).
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(AppScope& scope, QWidget* parent = nullptr);

    QCoro::Task<void> submitLogin();
    QCoro::Task<void> disconnectPairedClient();

private:
    void refresh();
    void selectFirstCompany();
    void openRegistration();
    QWidget* buildFooter();
    QWidget* buildPairingBox();

    AppScope& m_scope;
    // The start, whose progress and database error decide whether "no company yet" shows.
    const AppState& m_start;
    SessionState& m_session;
    CompaniesState& m_companies;
    PcSettings& m_pcSettings;
    ui::Form m_form;

    WelcomeFrame* m_frame;
    ui::DropDownField* m_company;
    ui::TextField* m_username;
    ui::TextField* m_password;
    QCheckBox* m_makeDefault;
    QPushButton* m_logIn;
    QWidget* m_registerLink;
    QWidget* m_pairingBox;
    QLabel* m_pairedWith;
    // The first company's registration, while the database holds no company.
    QPointer<CompanyRegistrationScreen> m_firstCompany;
};

} // namespace larkmend::shell
