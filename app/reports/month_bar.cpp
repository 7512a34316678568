/*
 * Keeps one date, the first day of the shown month, and routes both buttons through step(), which
 * moves the date, rewrites the label and then announces the new month.
 */
#include "reports/month_bar.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

namespace larkmend::reports {

namespace {

QToolButton* monthStepButton(ui::Glyph glyph, const QString& name, QWidget* parent)
{
    QToolButton* button = ui::glyphButton(glyph, ui::Theme::text, QString(), parent);
    button->setObjectName(name);
    button->setIconSize(QSize(24, 24));
    return button;
}

} // namespace

MonthBar::MonthBar(QDate month, QWidget* parent)
    : QWidget(parent)
    , m_month(month.year(), month.month(), 1)
    , m_label(new QLabel(this))
{
    m_label->setObjectName(QStringLiteral("monthText"));
    m_label->setFont(ui::boldFont(m_label->font(), 1.15));
    m_label->setAlignment(Qt::AlignCenter);
    // Keeps the buttons from shifting between short and long month names, as long as the text fits
    // this width.
    m_label->setMinimumWidth(160);
    QToolButton* previous = monthStepButton(ui::Glyph::ChevronLeft, QStringLiteral("previousMonth"), this);
    QToolButton* next = monthStepButton(ui::Glyph::ChevronRight, QStringLiteral("nextMonth"), this);
    connect(previous, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next, &QToolButton::clicked, this, [this] { step(1); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->addStretch(1);
    row->addWidget(previous);
    row->addWidget(m_label);
    row->addWidget(next);
    row->addStretch(1);
    // Fills the label through the normal path; a step of zero leaves the month alone and emits
    // nothing.
    step(0);
}

void MonthBar::step(int months)
{
    // Day 1 exists in each month, so addMonths() never has to shorten the day, as it would from 31
    // January to February.
    m_month = m_month.addMonths(months);
    m_label->setText(QLocale::c().toString(m_month, QStringLiteral("MMMM yyyy")));
    if (months != 0)
        emit monthChanged(m_month);
}

} // namespace larkmend::reports
