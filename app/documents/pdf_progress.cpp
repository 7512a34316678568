#include "documents/pdf_progress.h"

#include "ui/theme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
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
        const QRectF arc = QRectF(rect()).adjusted(3, 3, -3, -3);
        const int start = -qRound(m_turn->currentValue().toDouble() * 16);
        painter.drawArc(arc, start, 270 * 16);
    }

private:
    QVariantAnimation* m_turn;
};

} // namespace

PdfProgressDialog::PdfProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("pdfProgressDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);

    auto* text = new QLabel(QStringLiteral("Generating PDF..."), this);
    QFont font = text->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    text->setFont(font);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kGap);
    layout->addWidget(new Spinner(this));
    layout->addWidget(text);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PdfProgressDialog::finish()
{
    m_finishing = true;
    done(QDialog::Accepted);
    deleteLater();
}

void PdfProgressDialog::reject()
{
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

PdfProgress::PdfProgress(QWidget* context)
    : m_dialog(new PdfProgressDialog(context))
{
    m_dialog->open();
}

PdfProgress::~PdfProgress()
{
    if (m_dialog)
        m_dialog->finish();
}

} // namespace larkmend::billing
