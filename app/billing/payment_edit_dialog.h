#pragma once

#include "data/billing_records.h"

#include <QDialog>

class QPlainTextEdit;

namespace larkmend::ui {
class DateTextField;
class TextField;
} // namespace larkmend::ui

namespace larkmend::billing {

// "Edit Payment Receipt": the mode text, the day it was received on and the remarks of a stored payment. The client
// and the amount stay as they are (a note says how to change them). "Update" accepts only a day that is a date
// ("yyyy-MM-dd", typed or picked); the other texts are taken as they are.
class PaymentEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit PaymentEditDialog(const data::Payment& payment, QWidget* parent = nullptr);

    // Valid once accepted.
    QString paymentMode() const;
    QString date() const;
    QString remarks() const;

    ui::DateTextField* dateField() const { return m_date; }

private:
    void update();

    ui::TextField* m_mode;
    ui::DateTextField* m_date;
    QPlainTextEdit* m_remarks;
};

} // namespace larkmend::billing
