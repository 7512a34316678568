#pragma once

#include "billing/bill_lines.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QListWidget;

namespace larkmend::billing {

// The add-item dialog of the bill's and the quotation's narrow layouts (ui::LineItemDialog) under `title`, with
// the company's products in its product field; the price starts from the chosen product's. The line it gives
// holds the product, the quantity (1 when it is not a whole number), the price (0 when it is not a number) and
// the serial as typed; none when cancelled.
QCoro::Task<std::optional<InvoiceEditorLine>> askLineItem(QWidget* parent, QString title,
                                                          QList<data::Product> products);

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
