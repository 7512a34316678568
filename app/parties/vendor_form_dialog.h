#pragma once

#include "data/company_records.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace larkmend::data {
class VendorsState;
}

namespace larkmend::ui {
class Form;
class StateSelectorField;
class TextField;
} // namespace larkmend::ui

namespace larkmend::jobs {

// The GSTIN rule of the party forms: for a company in "India" (exactly) a GSTIN that is not blank has 15
// characters once trimmed. The message, or an empty text when the GSTIN passes.
QString gstinProblem(const QString& gstin, const QString& companyCountry);

// Adds a vendor of the company, or edits one. "Save" checks the form, then stores the vendor through
// VendorsState (which reloads its page) with the button disabled until the write has ended: the dialog closes
// and the message bar of the opener's window says so in green once it went through; a failure is said in red and
// leaves the dialog open. The company's country decides the GSTIN rule and the states offered.
class VendorFormDialog : public QDialog {
    Q_OBJECT
public:
    VendorFormDialog(data::VendorsState& vendors, std::optional<data::Vendor> vendor, data::CompanyId companyId,
                     QString country, QWidget* parent = nullptr);
    ~VendorFormDialog() override;

    // The vendor as the form stands (trimmed texts, the opening balance 0 when it reads as no number).
    data::Vendor vendorFromForm() const;

private:
    QCoro::Task<void> save();

    data::VendorsState& m_vendors;
    std::optional<data::Vendor> m_edited;
    data::CompanyId m_companyId;
    QString m_country;
    std::unique_ptr<ui::Form> m_form;
    ui::TextField* m_name;
    ui::TextField* m_mobile;
    ui::TextField* m_email;
    ui::TextField* m_gstin;
    ui::TextField* m_openingBalance;
    ui::StateSelectorField* m_state;
    QPlainTextEdit* m_address;
    QPushButton* m_save;
};

// Opens the vendor form over the parent's window and waits until it has closed. The country is the current
// company's ("India" when none is current).
QCoro::Task<void> openVendorForm(QWidget* parent, data::VendorsState& vendors, std::optional<data::Vendor> vendor,
                                 data::CompanyId companyId, QString country);

} // namespace larkmend::jobs
