#pragma once

#include "billing/bill_lines.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QListWidget;

namespace larkmend::billing {

// "Add Item to Bill": a product of the company, quantity, price and serial; none when cancelled. The price
// starts from the chosen product's; the dialog stays open while a product, quantity or price is missing.
QCoro::Task<std::optional<InvoiceEditorLine>> askBillItem(QWidget* parent, QList<data::Product> products);

// The texts of the narrow layout's line edit, as typed.
struct LineEditTexts {
    QString serial;
    QString quantity;
    QString unitPrice;
};
// "Edit <product>": the line's serial, quantity and unit price; none when cancelled.
QCoro::Task<std::optional<LineEditTexts>> askLineEdit(QWidget* parent, InvoiceEditorLine line);

// One stored document offered for loading into the bill.
struct LoadChoice {
    QString title;
    QString subtitle;
};

// A list of stored documents to load one from ("Load Quotation", "Load Draft Bill"), each tile with a bold title
// over its subtitle, and with a delete button when the list offers deleting. A tap on a tile closes the dialog
// with its row (chosenRow); the close button closes it without one.
class LoadChoiceDialog : public QDialog {
    Q_OBJECT
public:
    LoadChoiceDialog(const QString& title, const QList<LoadChoice>& choices, bool deletable, QWidget* parent = nullptr);

    int chosenRow() const { return m_chosenRow; }

signals:
    // The delete button of the row was pressed; the dialog stays open.
    void deleteRequested(int row, QWidget* button);

private:
    QListWidget* m_list;
    int m_chosenRow = -1;
};

} // namespace larkmend::billing
