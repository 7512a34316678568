#pragma once

#include "data/inward_entry.h"
#include "data/stock_records.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QString>

#include <optional>

class QCheckBox;
class QToolButton;

namespace larkmend::ui {
class PickerField;
class TextField;
} // namespace larkmend::ui

namespace larkmend::jobs {

// One part used on a repair job, edited in place in the parts tab: the part (a product of the company or a
// custom name), the quantity, the unit price and whether it is billed. A chosen product fills in the unit price
// of its newest purchase (its own price when it was never bought). Nothing here reads or moves stock.
class JobPartRow : public QFrame {
    Q_OBJECT
public:
    static const QString kOthers;

    JobPartRow(data::ConsumedPart part, QList<data::Product> products, QList<data::Purchase> purchases,
               QWidget* parent = nullptr);

    const data::ConsumedPart& part() const { return m_part; }
    // The chosen name: none, a product's name or kOthers.
    const std::optional<QString>& chosenName() const { return m_chosen; }
    // The lists reloaded: the part keeps its name, which shows only while a product still has it.
    void setProducts(QList<data::Product> products, QList<data::Purchase> purchases);
    // Applies a choice of the search: a product's name, or kOthers for a custom part.
    void choose(const QString& name);

    ui::TextField* customNameField() const { return m_customName; }
    ui::TextField* quantityField() const { return m_quantity; }
    ui::TextField* priceField() const { return m_price; }
    ui::PickerField* partField() const { return m_partField; }
    QCheckBox* billableBox() const { return m_billable; }

signals:
    void changed();
    void removeRequested();

private:
    QCoro::Task<void> pickPart();
    void showChoice();

    data::ConsumedPart m_part;
    QList<data::Product> m_products;
    QList<data::Purchase> m_purchases;
    std::optional<QString> m_chosen;

    ui::PickerField* m_partField;
    ui::TextField* m_customName;
    ui::TextField* m_quantity;
    ui::TextField* m_price;
    QCheckBox* m_billable;
    QToolButton* m_remove;
};

// The search dialog of "Select Part": "Others / Custom Part" (while the search is part of the word "others")
// and the products whose name or description holds the search, each with its price and stock. Answers the
// chosen name (kOthers for the custom part), none when closed without a choice.
QCoro::Task<std::optional<QString>> pickPartName(QWidget* parent, QList<data::Product> products, QString chosen);

} // namespace larkmend::jobs
