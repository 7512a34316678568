#pragma once

#include "data/company_records.h"
#include "ui/form.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

class QPushButton;

namespace larkmend::ui {
class TextField;
}

namespace larkmend::shell {

class AppScope;

// Asks for the credentials of a user of one company and logs in to it: an ordinary login that replaces the open
// session. Closes itself on success, with a message on the window, or on "Cancel"; wrong credentials leave it
// open with a red message.
class SwitchCompanyDialog : public QDialog {
    Q_OBJECT
public:
    SwitchCompanyDialog(AppScope& scope, data::Company company, QWidget* parent);

    QCoro::Task<void> switchCompany();

private:
    // The scope goes with its generation of the interface, which a restart may end while the dialog is open.
    QPointer<AppScope> m_scope;
    data::Company m_company;
    ui::Form m_form;
    ui::TextField* m_username;
    ui::TextField* m_password;
    QPushButton* m_switch;
};

} // namespace larkmend::shell
