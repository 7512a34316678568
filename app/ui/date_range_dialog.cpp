/*
 * Edits a start and an end day in two date fields that share the same outer limits. A change to
 * the start raises or lowers the end field's minimum, and Qt moves an end that falls below it:
 * with the end on 5 March, a start of 8 March pushes the end to 8 March. The dialog stores no
 * dates of its own; the getters read the fields.
 */
#include "ui/date_range_dialog.h"

#include "ui/date_picker.h"
#include "ui/dialog_parts.h"
#include "ui/dialog_title_row.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace larkmend::ui {

namespace {

QDateEdit* dateEdit(QDate first, QDate last, QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setDateRange(first, last);
    // The popup must be switched on before this, since calendarWidget() returns null without it.
    dressCalendar(edit->calendarWidget());
    return edit;
}

} // namespace

DateRangeDialog::DateRangeDialog(QDate firstAllowed, QDate lastAllowed, QDate start, QDate end, QWidget* parent)
    : QDialog(parent)
    , m_start(dateEdit(firstAllowed, lastAllowed, this))
    , m_end(dateEdit(firstAllowed, lastAllowed, this))
{
    setObjectName(QStringLiteral("dateRangeDialog"));
    setWindowTitle(QStringLiteral("Select Date Range"));
    m_start->setObjectName(QStringLiteral("rangeStart"));
    m_end->setObjectName(QStringLiteral("rangeEnd"));
    // The last day follows the first, so no backwards range can be confirmed.
    connect(m_start, &QDateEdit::dateChanged, this, [this](QDate first) { m_end->setMinimumDate(first); });
    // Runs after the connection is made, so that the initial start already limits the end.
    setRange(start, end);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->addRow(QStringLiteral("From"), m_start);
    form->addRow(QStringLiteral("To"), m_end);
    QDialogButtonBox* buttons = okCancelButtons(this, QStringLiteral("Apply"));
    // The heading inside the dialog, as the other dialogs have it: a window title alone is cut by a narrow frame.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 20);
    layout->setSpacing(16);
    // Takes its text from the window title, which therefore has to be set earlier.
    layout->addLayout(dialogTitleRow(this, windowTitle()));
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(380);
    m_start->setFocus(Qt::OtherFocusReason);
}

QDate DateRangeDialog::start() const
{
    return m_start->date();
}

QDate DateRangeDialog::end() const
{
    return m_end->date();
}

void DateRangeDialog::setRange(QDate start, QDate end)
{
    // The start goes first. Moving from 10-20 March to 1-5 January, the end set first would still
    // be held at 10 March; this way the minimum has already dropped to 1 January.
    m_start->setDate(start);
    m_end->setDate(end);
}

} // namespace larkmend::ui
