/*
 * Turns a pick request from the base field into a search dialog over the equipment names, then
 * stores the choice as the field's value and announces it. The dialog works on its own copy of the
 * names, so setEquipments may run while it is open.
 */
#include "jobs/equipment_selector_field.h"

#include "ui/searchable_list_dialog.h"

#include <QPointer>

namespace larkmend::jobs {

EquipmentSelectorField::EquipmentSelectorField(const QString& label, QWidget* parent)
    : PickerField(label, parent)
{
    connect(this, &PickerField::pickRequested, this, [this] { chooseEquipment(); });
}

void EquipmentSelectorField::setEquipments(const QList<data::Equipment>& equipments)
{
    // Replaces only the names on offer; the shown value stays, even when it is no longer among
    // them.
    m_names.clear();
    for (const data::Equipment& equipment : equipments)
        m_names.append(equipment.name);
}

QCoro::Task<void> EquipmentSelectorField::chooseEquipment()
{
    QPointer<EquipmentSelectorField> self(this);
    auto picking = pickEquipment(this, m_names, value());
    const std::optional<QString> picked = co_await picking;
    // Closing the dialog without a choice keeps the old value and emits nothing.
    if (!self || !picked)
        co_return;
    setValue(*picked);
    emit equipmentChosen(*picked);
}

QCoro::Task<std::optional<QString>> pickEquipment(QWidget* parent, QStringList names, QString chosen)
{
    ui::SearchableList list{.title = QStringLiteral("Select Equipment"),
                            .searchHint = QStringLiteral("Search equipment..."),
                            .emptyText = QStringLiteral("No equipment found."),
                            .items = std::move(names),
                            .selected = std::move(chosen)};
    auto picking = ui::pickFromList(parent, std::move(list));
    co_return co_await picking;
}

} // namespace larkmend::jobs
