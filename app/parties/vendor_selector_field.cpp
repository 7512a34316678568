/*
 * Shows one vendor out of a list supplied from outside and lets the user change it through a
 * search dialog. The field stores the list and the chosen id separately and works out its text
 * again whenever either is set, so the two can arrive in any order. A click runs the picker on
 * that list, and a pick goes through the same setter the owner uses before it is announced.
 */
#include "parties/vendor_selector_field.h"

#include "data/vendor_repository.h"
#include "ui/searchable_list_dialog.h"

#include <QPointer>

namespace larkmend::jobs {

VendorSelectorField::VendorSelectorField(QWidget* parent)
    : PickerField(QStringLiteral("Select Vendor"), parent)
{
    setPlaceholderText(QStringLiteral("Select Vendor"));
    connect(this, &PickerField::pickRequested, this, [this] { chooseVendor(); });
}

// The chosen id is kept even when the new list lacks it: the box goes empty and fills again once a
// later list contains that vendor.
void VendorSelectorField::setVendors(QList<data::Vendor> vendors)
{
    m_vendors = std::move(vendors);
    showSelected();
}

void VendorSelectorField::setSelectedVendorId(std::optional<qint64> vendorId)
{
    m_selected = vendorId;
    showSelected();
}

void VendorSelectorField::showSelected()
{
    QString text;
    if (m_selected) {
        for (const data::Vendor& vendor : std::as_const(m_vendors)) {
            // The choice is known to be set here, so a vendor without an id cannot match.
            if (vendor.id == m_selected) {
                text = vendorFieldText(vendor);
                break;
            }
        }
    }
    setValue(text);
}

QCoro::Task<void> VendorSelectorField::chooseVendor()
{
    QPointer<VendorSelectorField> self(this);
    // The picker takes the list by value, so replacing the field's vendors while the dialog is
    // open does not alter the rows being chosen from.
    auto picking = pickVendor(this, m_vendors, m_selected);
    const std::optional<data::Vendor> picked = co_await picking;
    // A closed dialog or a vendor without an id leaves the earlier choice in place and emits
    // nothing.
    if (!self || !picked || !picked->id)
        co_return;
    // The choice is set before the signal, so a listener that asks the field for its id gets the
    // new one.
    setSelectedVendorId(picked->id);
    emit vendorChosen(*picked->id);
}

QString vendorFieldText(const data::Vendor& vendor)
{
    return vendor.name + QStringLiteral(" (") + vendor.mobile + QLatin1Char(')');
}

QCoro::Task<std::optional<data::Vendor>> pickVendor(QWidget* parent, QList<data::Vendor> vendors,
                                                    std::optional<qint64> selectedId)
{
    ui::SearchableList list{.title = QStringLiteral("Select Vendor"),
                            .searchHint = QStringLiteral("Search vendor by name, phone, address..."),
                            .emptyText = QStringLiteral("No vendors found.")};
    // The three texts are appended once per vendor and in the same order, so a row number stands
    // for the same vendor in every list and in the vendors themselves.
    for (int row = 0; row < vendors.size(); ++row) {
        const data::Vendor& vendor = vendors.at(row);
        list.items.append(vendor.name);
        list.details.append(QStringLiteral("Ph: ") + vendor.mobile + QStringLiteral(" | Address: ") + vendor.address);
        // The four texts apart, so that a query never matches across two of them.
        list.searchTexts.append(
            QStringList{vendor.name, vendor.mobile, vendor.address, vendor.gstin}.join(QChar(QChar::LineSeparator)));
        // If several vendors carry the selected id, the first one is marked.
        if (selectedId && vendor.id == selectedId && list.selectedRow < 0)
            list.selectedRow = row;
    }
    auto picking = ui::pickRowFromList(parent, std::move(list));
    const std::optional<int> row = co_await picking;
    // The row is used as an index into the vendors, so a missing or out-of-range row counts as no
    // choice.
    if (!row || *row < 0 || *row >= vendors.size())
        co_return std::nullopt;
    co_return vendors.at(*row);
}

QCoro::Task<QList<data::Vendor>> loadVendorChoices(data::CompanyId companyId)
{
    const data::VendorRepository repository;
    auto listing = repository.getAllVendors(companyId);
    co_return co_await listing;
}

} // namespace larkmend::jobs
