/*
 * Builds the two-column frame around a login or registration form: a gradient brand panel on the
 * left and a scrolling form column on the right. The constructor creates both brand versions once,
 * and resizeEvent merely switches which one shows, so crossing the break point rebuilds nothing
 * and keeps what the user has typed. Callers add their inputs to the layout from formLayout(), the
 * last item of the column, directly under the error box. The box's own hidden state doubles as the
 * record of whether there is an error.
 */
#include "shell/welcome_frame.h"

#include "shell/brand_logo.h"

#include "ui/break_point.h"
#include "ui/theme.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace larkmend::shell {

namespace {

constexpr int kFormMaxWidth = 450;
constexpr int kPanelBrandSize = 80;
constexpr int kNarrowBrandSize = 56;

// The scale multiplies the point size the label starts with: 10 points at 1.8 give 18. A font
// sized in pixels reports -1 points, so this relies on one sized in points.
QLabel* scaledLabel(const QString& text, double scale, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(bold);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

QWidget* welcomePanel(const WelcomeTexts& texts, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("welcomePanel"));
    // The id selector keeps the gradient to the panel itself, running from its top left to its
    // bottom right corner, while the QLabel rule colours the labels inside it.
    panel->setStyleSheet(QStringLiteral("QFrame#welcomePanel { background: qlineargradient(x1: 0, y1: 0, x2: 1, "
                                        "y2: 1, stop: 0 %1, stop: 1 %2); } QLabel { color: %3; }")
                             .arg(ui::Theme::primary.name(), ui::Theme::secondary.name(), ui::Theme::card.name()));
    auto* headline = scaledLabel(texts.headline, 2.0, true, panel);
    headline->setObjectName(QStringLiteral("headline"));
    auto* blurb = scaledLabel(texts.blurb, 1.15, false, panel);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(16);
    layout->addStretch();
    layout->addWidget(new BrandLogo(kPanelBrandSize, BrandName::Light, panel));
    layout->addSpacing(16);
    layout->addWidget(headline);
    layout->addWidget(blurb);
    layout->addStretch();
    return panel;
}

} // namespace

WelcomeFrame::WelcomeFrame(const WelcomeTexts& texts, QWidget* parent)
    : QWidget(parent)
    , m_panel(welcomePanel(texts, this))
    , m_narrowBrand(new BrandLogo(kNarrowBrandSize, BrandName::Dark, this))
    , m_error(new QLabel(this))
    , m_formLayout(new QVBoxLayout)
{
    auto* form = new QWidget(this);
    form->setMaximumWidth(kFormMaxWidth);
    auto* title = scaledLabel(texts.title, 1.8, true, form);
    title->setObjectName(QStringLiteral("title"));
    auto* subtitle = scaledLabel(texts.subtitle, 1.0, false, form);
    QPalette muted = subtitle->palette();
    muted.setColor(QPalette::WindowText, ui::Theme::mutedText);
    subtitle->setPalette(muted);

    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->setWordWrap(true);
    // Each arg() fills the lowest marker left, wherever it occurs, so the first call sets both %1
    // colours and the calls must stay in this order. Alpha 25 of 255 tints the box at about a
    // tenth.
    m_error->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: rgba(%2, %3, %4, 25); border: 1px "
                                          "solid %1; border-radius: %5px; padding: 10px; }")
                               .arg(ui::Theme::error.name())
                               .arg(ui::Theme::error.red())
                               .arg(ui::Theme::error.green())
                               .arg(ui::Theme::error.blue())
                               .arg(ui::Theme::cornerRadius));
    m_error->hide();

    m_formLayout->setSpacing(16);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(8);
    formColumn->addWidget(m_narrowBrand, 0, Qt::AlignHCenter);
    formColumn->addWidget(title);
    formColumn->addWidget(subtitle);
    formColumn->addSpacing(16);
    formColumn->addWidget(m_error);
    formColumn->addLayout(m_formLayout);

    // A short window scrolls the form rather than squeezing its inputs. The form is centred between stretches
    // rather than by alignment, so that its height is reckoned at the width it really gets: wrapped texts (the
    // fields' messages) then count in full.
    form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The form takes nearly the whole row until it reaches its maximum; in a row of 600 pixels it
    // stops at 450 and the stretches get 75 each.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(form, 100);
    row->addStretch(1);
    auto* content = new QWidget;
    auto* centring = new QVBoxLayout(content);
    centring->setContentsMargins(32, 32, 32, 32);
    centring->addStretch();
    centring->addLayout(row);
    centring->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panel, 1);
    layout->addWidget(scroll, 1);
}

void WelcomeFrame::setErrorText(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QString WelcomeFrame::errorText() const
{
    // isHidden() asks about the label's own state; isVisible() would also be false while the frame
    // itself is not on screen yet, losing an error set before that.
    return m_error->isHidden() ? QString() : m_error->text();
}

void WelcomeFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The window's width decides, not the frame's, and the check runs again on each resize of the
    // frame.
    const bool narrow = ui::isNarrow(window()->width(), ui::BreakPoint::BrandPanel);
    m_panel->setVisible(!narrow);
    m_narrowBrand->setVisible(narrow);
}

} // namespace larkmend::shell
