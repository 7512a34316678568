#pragma once

#include "ui/form.h"

#include <QCoroTask>
#include <QWidget>

class QPushButton;

namespace larkmend::ui {
class PickerField;
class TextField;
} // namespace larkmend::ui

namespace larkmend::shell {

class AppScope;
class CompaniesState;
class SessionState;
class WelcomeFrame;

// Creates a company with its owner's contact and login. In first-company mode the login screen shows it in
// place of its form while the database holds no company; otherwise it is opened on top of the login and
// closes after a registration or on "Back to Login". A registration never leaves a session open: the user
// then logs in through the login form.
class CompanyRegistrationScreen : public QWidget {
    Q_OBJECT
public:
    CompanyRegistrationScreen(AppScope& scope, bool firstCompanyMode, QWidget* parent = nullptr);

    QCoro::Task<void> submit();

private:
    QCoro::Task<void> takeFirstContact();
    QCoro::Task<void> chooseCountry();
    void backToLogin();

    CompaniesState& m_companies;
    SessionState& m_session;
    const bool m_firstCompanyMode;
    ui::Form m_form;
    QString m_country = QStringLiteral("India");

    WelcomeFrame* m_frame;
    ui::TextField* m_name;
    ui::PickerField* m_countryField;
    ui::TextField* m_email;
    ui::TextField* m_mobile;
    ui::TextField* m_username;
    ui::TextField* m_password;
    QPushButton* m_registerButton;
};

} // namespace larkmend::shell
