#pragma once

#include "ui/text_field.h"

#include <QCoroTask>

namespace larkmend::ui {

// A day in a form, typed or picked: a click on the input opens the date picker (2000-01-01 to 2100-01-01) on the
// day the text holds as an ISO date, or on today; a picked day replaces the text as "yyyy-MM-dd", a cancelled
// pick leaves it.
class DateTextField : public TextField {
    Q_OBJECT
public:
    explicit DateTextField(const QString& label, QWidget* parent = nullptr);

    QCoro::Task<void> pickDay();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_picking = false;
};

} // namespace larkmend::ui
