/*
 * Shows a frameless modal card with a turning arc and a heading while work goes on. The progress
 * line and the Cancel button start hidden and appear on request. PdfProgress opens the dialog in
 * its constructor and finishes it in its destructor, so the dialog follows a C++ scope, and
 * m_finishing makes reject() and closeEvent() hold it open until then.
 */
#include "documents/pdf_progress.h"

#include "ui/theme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace larkmend::billing {

namespace {

constexpr qreal kCornerRadius = 16;
constexpr int kPadding = 24;
constexpr int kGap = 24;
constexpr int kSpinnerSize = 36;

// An arc that turns for as long as it is shown.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent)
        : QWidget(parent)
        , m_turn(new QVariantAnimation(this))
    {
        setFixedSize(kSpinnerSize, kSpinnerSize);
        m_turn->setStartValue(0.0);
        m_turn->setEndValue(360.0);
        m_turn->setDuration(1000);
        // A loop count of -1 repeats without end. The turn from 360 back to 0 is not visible, as
        // both angles draw the same arc.
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
        m_turn->start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(ui::Theme::primary, 4);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // The pen is 4 wide and reaches 2 beyond the arc's line, so an inset of 3 keeps the stroke
        // from being clipped: 36 becomes a circle of 30.
        const QRectF arc = QRectF(rect()).adjusted(3, 3, -3, -3);
        // drawArc counts in sixteenths of a degree, counter-clockwise when positive. The minus
        // sign makes the arc turn clockwise: at 90 degrees the start is -1440.
        const int start = -qRound(m_turn->currentValue().toDouble() * 16);
        painter.drawArc(arc, start, 270 * 16);
    }

private:
    QVariantAnimation* m_turn;
};

} // namespace

PdfProgressDialog::PdfProgressDialog(QWidget* parent, const QString& text)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_progress(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("pdfProgressDialog"));
    // Without this the corners outside the rounded card would be filled with the window's
    // background.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);

    auto* heading = new QLabel(text, this);
    QFont font = heading->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    heading->setFont(font);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    m_progress->hide();
    m_cancel->setProperty("variant", QStringLiteral("text"));
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &PdfProgressDialog::cancelRequested);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(heading);
    texts->addWidget(m_progress);
    auto* row = new QHBoxLayout;
    row->setSpacing(kGap);
    row->addWidget(new Spinner(this));
    row->addLayout(texts);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(8);
    layout->addLayout(row);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    // Keeps the dialog at its layout's size hint, so it grows by itself when the progress line or
    // Cancel is shown later.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PdfProgressDialog::finish()
{
    // Must come before the dialog is closed, because it is what lets reject() and closeEvent()
    // through.
    m_finishing = true;
    done(QDialog::Accepted);
    deleteLater();
}

void PdfProgressDialog::setProgressText(const QString& text)
{
    m_progress->setText(text);
    m_progress->show();
}

void PdfProgressDialog::offerCancel()
{
    m_cancel->show();
}

void PdfProgressDialog::reject()
{
    // QDialog sends Escape here; leaving out the base call is what keeps the dialog open.
    if (m_finishing)
        QDialog::reject();
}

void PdfProgressDialog::closeEvent(QCloseEvent* event)
{
    if (!m_finishing)
        event->ignore();
}

void PdfProgressDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(card, ui::Theme::card);
}

PdfProgress::PdfProgress(QWidget* context, const QString& text)
    : m_dialog(new PdfProgressDialog(context, text))
{
    // open() returns at once, unlike exec(), so the caller can start its work while the dialog is
    // shown.
    m_dialog->open();
}

PdfProgress::~PdfProgress()
{
    // Null when the context was deleted first and took the dialog, its child, along.
    if (m_dialog)
        m_dialog->finish();
}

} // namespace larkmend::billing
