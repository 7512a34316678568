#pragma once

#include "data/company_records.h"
#include "ui/picker_field.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <optional>

namespace larkmend::jobs {

// The kind of device of a repair job, chosen from the company's equipment master: a box that shows the chosen
// name (a job keeps the name as text, so a name no longer in the master still shows). A click opens the
// equipment search. The owner gives the live equipments (BusinessDataState's, every one of the company) and
// sets the value whenever its choice changes.
class EquipmentSelectorField : public ui::PickerField {
    Q_OBJECT
public:
    explicit EquipmentSelectorField(const QString& label = QStringLiteral("Select Equipment"),
                                    QWidget* parent = nullptr);

    void setEquipments(const QList<data::Equipment>& equipments);
    QStringList equipmentNames() const { return m_names; }

signals:
    // The user chose an equipment in the dialog; the field shows it already.
    void equipmentChosen(const QString& name);

private:
    QCoro::Task<void> chooseEquipment();

    QStringList m_names;
};

// Lets the user search the equipment names (letter case ignored) and choose one: the chosen name, or none when
// the dialog was closed without a choice. Every entry equal to `chosen` is marked.
QCoro::Task<std::optional<QString>> pickEquipment(QWidget* parent, QStringList names, QString chosen);

} // namespace larkmend::jobs
