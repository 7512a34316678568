#pragma once

#include "data/company_records.h"
#include "data/record_id.h"
#include "ui/picker_field.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace larkmend::jobs {

// The vendor of a form, chosen from the vendors its owner gives: the box labelled "Select Vendor" shows the
// chosen one as "name (mobile)", nothing while none of the given vendors is chosen. A click opens the vendor
// search. The field fetches nothing; the owner hands it every live vendor of the company (loadVendorChoices).
class VendorSelectorField : public ui::PickerField {
    Q_OBJECT
public:
    explicit VendorSelectorField(QWidget* parent = nullptr);

    void setVendors(QList<data::Vendor> vendors);
    const QList<data::Vendor>& vendors() const { return m_vendors; }
    // The owner's choice; the box follows it whenever it changes.
    void setSelectedVendorId(std::optional<qint64> vendorId);
    std::optional<qint64> selectedVendorId() const { return m_selected; }

signals:
    // The user chose a vendor in the dialog; the field shows it already.
    void vendorChosen(qint64 vendorId);

private:
    void showSelected();
    QCoro::Task<void> chooseVendor();

    QList<data::Vendor> m_vendors;
    std::optional<qint64> m_selected;
};

// What the field shows for a vendor.
QString vendorFieldText(const data::Vendor& vendor);

// Lets the user search the vendors (by name, mobile, address or GSTIN, letter case ignored) and choose one:
// the chosen vendor, or none when the dialog was closed without a choice. The vendor with the selected id is
// marked.
QCoro::Task<std::optional<data::Vendor>> pickVendor(QWidget* parent, QList<data::Vendor> vendors,
                                                    std::optional<qint64> selectedId);

// Every live vendor of the company, by name, as the pickers offer them (not the page a list shows).
QCoro::Task<QList<data::Vendor>> loadVendorChoices(data::CompanyId companyId);

} // namespace larkmend::jobs
