#pragma once

#include "data/company_records.h"
#include "ui/form.h"
#include "ui/state_selector_field.h"

#include <QCoroTask>
#include <QDate>
#include <QDialog>
#include <QString>

#include <optional>

namespace larkmend::ui {
class DropDownField;
class MultiLineField;
class PickerField;
class TextField;
} // namespace larkmend::ui

namespace larkmend::jobs {

// Adds or edits one client of a company. The checks are stricter for a company in "India" (a 10-digit mobile,
// a 15-character GSTIN). The dialog stores nothing: "Save Client" closes it with the complete record, which the
// opener stores. An edited client keeps its id, creation time and deleted flag, and its type or source when
// that is none of the listed ones and the user picks no other.
class ClientFormDialog : public QDialog {
    Q_OBJECT
public:
    // `country`: the company's country, which the checks and the state list follow.
    ClientFormDialog(std::optional<data::Client> client, qint64 companyId, QString country, QWidget* parent = nullptr,
                     ui::StateSelectorField::StatesLoader statesLoader = {});

    // The record saved, none until "Save Client" has passed its checks.
    const std::optional<data::Client>& savedClient() const { return m_saved; }

private:
    void save();
    QCoro::Task<void> pickDateOfBirth();
    data::Client buildClient() const;

    const std::optional<data::Client> m_client;
    const qint64 m_companyId;
    const QString m_country;
    std::optional<QDate> m_dateOfBirth;
    std::optional<data::Client> m_saved;

    ui::Form m_form;
    ui::DropDownField* m_type;
    ui::TextField* m_name;
    ui::TextField* m_mobile;
    ui::TextField* m_email;
    ui::MultiLineField* m_address;
    ui::StateSelectorField* m_state;
    ui::TextField* m_gstin;
    ui::PickerField* m_dob;
    ui::TextField* m_openingBalance;
    ui::DropDownField* m_source;
};

// Opens the form over the parent's window and answers the saved record, or none when it was left without saving.
QCoro::Task<std::optional<data::Client>> editClientInForm(QWidget* parent, std::optional<data::Client> client,
                                                          qint64 companyId, QString country);

} // namespace larkmend::jobs
