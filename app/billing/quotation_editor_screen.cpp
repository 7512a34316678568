/*
 * Lets the user write a quotation or change a stored one, saves it and passes its PDF to the
 * output dialog. The lines, the tax text and the charge fields are what the figures are worked out
 * from; changes to them lead to refresh, showRows or showTotals, which read them afresh. The
 * constructor builds the widgets, and the first show then runs start, which loads the stored
 * quotation or finds a free number. Dialogs, reads and writes are coroutines, and those that go on
 * to use the screen hold a QPointer to it, because it can be closed while they wait.
 */
#include "billing/quotation_editor_screen.h"

#include "billing/bill_choices.h"
#include "billing/bill_editor_dialogs.h"
#include "billing/product_selector_field.h"
#include "billing/quotation_document.h"
#include "billing/quotation_output.h"
#include "billing/recent_quotations_dialog.h"
#include "data/business_data_state.h"
#include "data/money.h"
#include "data/quotations_state.h"
#include "documents/document_output.h"
#include "documents/pdf_document_service.h"
#include "documents/pdf_progress.h"
#include "parties/client_rules.h"
#include "parties/client_selector_field.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/pc_settings.h"
#include "shell/session_state.h"
#include "ui/date_picker.h"
#include "ui/icons.h"
#include "ui/line_item_dialog.h"
#include "ui/line_items_table.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/picker_field.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "ui/title_bar.h"
#include "ui/write_outcome.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace larkmend::billing {

namespace {

// The C locale keeps the month names English whatever the system language is, as in "07 Mar 2025".
QString dayText(const QDateTime& date)
{
    return QLocale::c().toString(date.date(), QStringLiteral("dd MMM yyyy"));
}

QFrame* card()
{
    auto* frame = new QFrame;
    frame->setProperty("card", true);
    return frame;
}

// The label of a charge field above its input.
QWidget* labelled(const QString& label, QWidget* input)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* title = new QLabel(label);
    title->setObjectName(QStringLiteral("fieldLabel"));
    layout->addWidget(title);
    layout->addWidget(input);
    return box;
}

QString breakdownItem(const QString& label, const QString& value, const QString& style = {})
{
    // Escaping has to come before the blanks are replaced, or the ampersand of each "&nbsp;" would
    // be escaped as well. With no ordinary blank left inside an item, the wrapping label breaks
    // lines between items, not between a label and its amount.
    QString item =
        (label + QStringLiteral(": ") + value).toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    return style.isEmpty() ? item : QStringLiteral("<span style=\"%1\">%2</span>").arg(style, item);
}

} // namespace

// Builds every widget once, for both layouts, and connects them. Which of them are visible and
// where the charge fields sit is left to placeForWidth, first called through refresh at the end.
// The scope's parts are kept as references, so they must outlive the screen.
QuotationEditorScreen::QuotationEditorScreen(shell::AppScope& scope, std::optional<data::Quotation> quotation,
                                             QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_session(scope.session())
    , m_pcSettings(scope.pcSettings())
    , m_businessData(scope.businessData())
    , m_quotation(std::move(quotation))
    , m_openedWithQuotation(m_quotation.has_value())
    , m_date(platform::Clock::now())
    , m_scroll(new QScrollArea)
    , m_bodyLayout(new QVBoxLayout)
    , m_clientField(new ui::ClientSelectorField(QStringLiteral("Select Client")))
    , m_number(new QLineEdit)
    , m_dateField(new ui::PickerField(QStringLiteral("Quotation Date")))
    , m_headerGrid(new QGridLayout)
    , m_quickAdd(new QLineEdit)
    , m_addItemButton(new QPushButton(ui::glyphIcon(ui::Glyph::Add, Qt::white), QStringLiteral("Add Item")))
    , m_table(new ui::LineItemsTable(ui::productLineColumns(QStringLiteral("RATE"))))
    , m_discount(new QLineEdit(QStringLiteral("0")))
    , m_delivery(new QLineEdit(QStringLiteral("0")))
    , m_taxField(new QLineEdit(QStringLiteral("0")))
    , m_taxChoice(new QComboBox)
    , m_narrowCharges(new QWidget)
    , m_narrowChargesLayout(new QVBoxLayout(m_narrowCharges))
    , m_wideCharges(new QWidget)
    , m_breakdown(new QLabel)
    , m_wideBar(new QWidget)
    , m_narrowBar(new QWidget)
    , m_narrowTotal(new QLabel)
    , m_saveButton(new QPushButton(m_openedWithQuotation ? QStringLiteral("UPDATE QUOTATION")
                                                         : QStringLiteral("GENERATE QUOTATION")))
{
    setObjectName(QStringLiteral("quotationEditorScreen"));
    setAutoFillBackground(true);

    // Title bar with the recent quotations.
    auto* titleBar =
        new ui::TitleBar(m_openedWithQuotation ? QStringLiteral("Edit Quotation") : QStringLiteral("Create Quotation"));
    auto* history = new QToolButton;
    history->setObjectName(QStringLiteral("recentQuotations"));
    history->setIcon(ui::glyphIcon(ui::Glyph::MenuBook, ui::Theme::primary));
    history->setIconSize(QSize(22, 22));
    history->setToolTip(QStringLiteral("Recent Quotations"));
    history->setAutoRaise(true);
    titleBar->layout()->addWidget(history);
    connect(history, &QToolButton::clicked, this, [this] { showRecentQuotations(); });

    // Header card: client, number, date.
    m_clientField->setPlaceholderText(QStringLiteral("Tap to search client"));
    m_clientField->setObjectName(QStringLiteral("clientField"));
    connect(m_clientField, &ui::ClientSelectorField::clientPicked, this, [this](qint64 id) {
        setClient(id);
        m_entryProduct->setFocus();
    });
    m_number->setObjectName(QStringLiteral("quotationNumber"));
    // The client field is placed in the header as it is, while the number goes in together with
    // its label; placeForWidth moves these boxes, not the bare inputs.
    m_clientBox = m_clientField;
    m_numberBox = labelled(QStringLiteral("Quotation No"), m_number);
    m_dateField->setObjectName(QStringLiteral("dateField"));
    connect(m_dateField, &ui::PickerField::pickRequested, this, [this] { pickQuotationDate(); });
    QFrame* headerCard = card();
    m_headerGrid->setContentsMargins(16, 12, 16, 12);
    m_headerGrid->setHorizontalSpacing(16);
    headerCard->setLayout(m_headerGrid);

    // Items card: title, quick add, "Add Item", the table.
    auto* itemsTitle = new QLabel(QStringLiteral("Quotation Items"));
    itemsTitle->setFont(ui::boldFont(itemsTitle->font(), 1.15));
    m_quickAdd->setObjectName(QStringLiteral("quickAdd"));
    m_quickAdd->setPlaceholderText(QStringLiteral("Enter Sl No/IMEI/Bar Code"));
    m_quickAdd->addAction(ui::glyphIcon(ui::Glyph::Search, ui::Theme::mutedText), QLineEdit::LeadingPosition);
    m_quickAdd->setMinimumWidth(160);
    m_quickAdd->setMaximumWidth(320);
    connect(m_quickAdd, &QLineEdit::returnPressed, this, [this] { quickAddByCode(m_quickAdd->text()); });
    m_addItemButton->setObjectName(QStringLiteral("addItem"));
    connect(m_addItemButton, &QPushButton::clicked, this, [this] { showAddItemDialog(); });
    auto* itemsHeader = new QHBoxLayout;
    itemsHeader->addWidget(itemsTitle);
    itemsHeader->addStretch(1);
    itemsHeader->addWidget(m_quickAdd, 2);
    itemsHeader->addWidget(m_addItemButton);

    m_table->setObjectName(QStringLiteral("itemsTable"));
    QFrame* itemsCard = card();
    itemsCard->setObjectName(QStringLiteral("itemsCard"));
    auto* itemsLayout = new QVBoxLayout(itemsCard);
    itemsLayout->setContentsMargins(16, 12, 16, 12);
    itemsLayout->addLayout(itemsHeader);
    itemsLayout->addWidget(m_table);

    // Entry row.
    m_entryAdd = ui::glyphButton(ui::Glyph::Add, ui::Theme::primary, QStringLiteral("Add"));
    m_entryAdd->setObjectName(QStringLiteral("entryAdd"));
    connect(m_entryAdd, &QToolButton::clicked, this, &QuotationEditorScreen::addEntryRowLine);
    // The table makes the entry row's fields and hands them back. The screen keeps the pointers to
    // read, fill and clear the row itself.
    const ui::ProductEntryRow entryRow = m_table->setProductEntryRow({m_entryAdd}, QStringLiteral("entryPrice"));
    m_entryProduct = entryRow.product;
    // The product box opens the product search on a click or key, which eventFilter turns into a
    // call of pickEntryRowProduct.
    m_entryProduct->installEventFilter(this);
    m_entrySerial = entryRow.serial;
    m_entryQuantity = entryRow.quantity;
    m_entryPrice = entryRow.price;
    m_entryTotal = entryRow.total;
    connect(m_entryQuantity, &QLineEdit::textChanged, this, &QuotationEditorScreen::showTotals);
    connect(m_entryPrice, &QLineEdit::textChanged, this, &QuotationEditorScreen::showTotals);

    // Charges.
    m_discount->setObjectName(QStringLiteral("discount"));
    m_delivery->setObjectName(QStringLiteral("delivery"));
    m_taxField->setObjectName(QStringLiteral("taxField"));
    m_taxChoice->setObjectName(QStringLiteral("taxChoice"));
    connect(m_discount, &QLineEdit::textChanged, this, &QuotationEditorScreen::showTotals);
    connect(m_delivery, &QLineEdit::textChanged, this, &QuotationEditorScreen::showTotals);
    // textEdited and activated fire on the user's own actions only. setTaxText writes to both
    // controls, so with textChanged or currentTextChanged it would call itself again.
    connect(m_taxField, &QLineEdit::textEdited, this, [this](const QString& text) { setTaxText(text); });
    connect(m_taxChoice, &QComboBox::activated, this, [this](int index) { setTaxText(m_taxChoice->itemText(index)); });
    m_narrowChargesLayout->setContentsMargins(0, 0, 0, 0);
    m_narrowChargesLayout->setSpacing(12);
    m_narrowChargesLayout->addWidget(labelled(QStringLiteral("Discount (%)"), m_discount));
    m_narrowChargesLayout->addWidget(labelled(QStringLiteral("Tax (%)"), m_taxField));
    m_narrowChargesLayout->addWidget(labelled(QStringLiteral("Delivery (₹)"), m_delivery));
    // Starts empty; placeForWidth puts the charge boxes in when the window is wide.
    auto* wideCharges = new QHBoxLayout(m_wideCharges);
    wideCharges->setContentsMargins(0, 0, 0, 0);
    wideCharges->setSpacing(16);
    m_taxChoiceBox = labelled(QStringLiteral("Tax (%)"), m_taxChoice);
    // Kept in the bar while the GST switch hides it.
    m_taxChoiceBox->setParent(m_wideCharges);
    m_taxChoiceBox->hide();

    // The scrolling body.
    auto* body = new QWidget;
    body->setLayout(m_bodyLayout);
    m_bodyLayout->setSpacing(16);
    m_bodyLayout->addWidget(headerCard);
    m_bodyLayout->addWidget(itemsCard);
    m_bodyLayout->addWidget(m_narrowCharges);
    m_bodyLayout->addStretch(1);
    m_scroll->setWidget(body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Bottom bar: wide (charges, breakdown and button) or narrow (total and a full-width button).
    m_breakdown->setObjectName(QStringLiteral("breakdown"));
    m_breakdown->setWordWrap(true);
    m_breakdown->setTextFormat(Qt::RichText);
    m_saveButton->setObjectName(QStringLiteral("saveQuotation"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveQuotation(); });
    auto* wideBar = new QVBoxLayout(m_wideBar);
    wideBar->setContentsMargins(0, 0, 0, 0);
    wideBar->setSpacing(12);
    wideBar->addWidget(m_wideCharges);
    // This row must stay the second item of the wide bar, because placeForWidth fetches it by that
    // position to move the save button in and out.
    auto* totalsRow = new QHBoxLayout;
    totalsRow->setSpacing(16);
    totalsRow->addWidget(m_breakdown, 1);
    wideBar->addLayout(totalsRow);
    auto* narrowBar = new QVBoxLayout(m_narrowBar);
    narrowBar->setContentsMargins(0, 0, 0, 0);
    narrowBar->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("TOTAL ESTIMATE"));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    m_narrowTotal->setObjectName(QStringLiteral("narrowTotal"));
    m_narrowTotal->setFont(ui::boldFont(m_narrowTotal->font(), 1.6));
    narrowBar->addWidget(caption);
    narrowBar->addWidget(m_narrowTotal);
    QFrame* bottom = card();
    bottom->setObjectName(QStringLiteral("bottomBar"));
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(24, 12, 24, 12);
    bottomLayout->addWidget(m_wideBar);
    bottomLayout->addWidget(m_narrowBar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(bottom);

    // The chosen client's state decides between CGST and SGST or IGST.
    connect(m_clientField, &ui::ClientSelectorField::clientRead, this, &QuotationEditorScreen::showTotals);
    // New business data redraws the rows and totals. The lines hold their own copies of products,
    // so a product changed elsewhere does not alter a line already written.
    connect(&m_businessData, &data::BusinessDataState::changed, this, &QuotationEditorScreen::showRows);
    connect(&m_session, &shell::SessionState::sessionChanged, this, &QuotationEditorScreen::refresh);
    connect(&m_pcSettings, &shell::PcSettings::changed, this, &QuotationEditorScreen::refresh);
    if (const std::optional<data::CompanyId> company = m_session.currentCompanyId())
        m_clientField->setSource(ui::companyClients(*company));
    refresh();
}

QuotationEditorScreen::~QuotationEditorScreen() = default;

// Measures the whole window rather than this widget, so the choice of layout does not depend on
// how much of the window the screen itself is given.
bool QuotationEditorScreen::isWide() const
{
    return window()->width() >= kWideWidth;
}

// Returns null for an unknown id. Callers copy the product they need at once and keep no such
// pointer across a co_await, since the product list may change meanwhile.
const data::Product* QuotationEditorScreen::product(qint64 id) const
{
    for (const data::Product& product : m_businessData.allProducts())
        if (product.id == id)
            return &product;
    return nullptr;
}

QString QuotationEditorScreen::numberText() const
{
    return m_number->text();
}

// Worked out from the field texts on each call and never stored, so the shown total and the saved
// one come from the same reading.
QuotationTotals QuotationEditorScreen::totals() const
{
    return quotationTotals(m_lines, m_discount->text(), m_taxText, m_delivery->text());
}

bool QuotationEditorScreen::isIntraState() const
{
    // Until both company and client are known, the supply counts as within the state, so the
    // breakdown shows CGST and SGST. The clientRead signal brings the totals up to date once the
    // client's record has arrived.
    const std::optional<data::Company>& company = m_session.currentCompany();
    const std::optional<data::Client>& client = m_clientField->client();
    if (!company || !client)
        return true;
    return PdfDocumentService::isIntraStateSupply(company->state, client->state);
}

void QuotationEditorScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeForWidth();
    // A widget gets a show event each time it reappears, for example after a page above it closes.
    // The flag keeps start from running again and overwriting what the user has entered.
    if (m_started)
        return;
    m_started = true;
    // After the first frame, as the page's start-up.
    QTimer::singleShot(0, this, [this] { start(); });
}

void QuotationEditorScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeForWidth();
}

bool QuotationEditorScreen::eventFilter(QObject* watched, QEvent* event)
{
    // While the box is disabled its events pass through untouched, so a locked quotation cannot
    // open the search this way.
    if (watched == m_entryProduct && m_entryProduct->isEnabled()) {
        const bool clicked = event->type() == QEvent::MouseButtonRelease;
        const bool keyed =
            event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                  static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter ||
                                                  static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space);
        // Returning true ends the event here; the box itself never sees the click or key. Other
        // keys, such as Tab, go on to it as usual.
        if (clicked || keyed) {
            pickEntryRowProduct();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Fills the screen for a new or a stored quotation. As long as the screen still exists, each way
// out emits started, also after a failed read, so a listener is not left waiting. After each wait
// the screen is checked before its members are used.
QCoro::Task<void> QuotationEditorScreen::start()
{
    QPointer<QuotationEditorScreen> self(this);
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company) {
        emit started();
        co_return;
    }
    // A new quotation takes the default GST rate only when GST is switched on; otherwise the tax
    // field keeps its "0". The number comes last because it needs a read.
    if (!m_quotation) {
        if (m_pcSettings.isGstEnabled())
            setTaxText(data::decimalText(m_pcSettings.defaultGstPercentage()));
        auto numbering = assignDefaultQuotationNumber();
        co_await numbering;
        if (self)
            emit started();
        co_return;
    }
    const data::Quotation quotation = *m_quotation;
    // The mark as stored now decides, not as the opener last read it; without the stored row the opener's stands.
    try {
        auto reading = m_businessData.getQuotation(data::Id<data::Quotation>(quotation.id.value_or(0)));
        const std::optional<data::Quotation> stored = co_await reading;
        if (!self)
            co_return;
        // Only a stored "billed" is taken over. A stored row without the mark leaves the opener's
        // value as it was.
        if (stored && stored->isBilled)
            m_quotation->isBilled = true;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error loading quotation: ") +
                              ui::failureReason(std::current_exception()));
        if (!self)
            co_return;
    }
    // Set before the refresh below, so a billed quotation is already locked while its items are
    // still being read.
    m_readOnly = m_quotation->isBilled;
    m_clientId = quotation.clientId;
    m_clientField->setClientId(quotation.clientId);
    // The stored moment becomes local time, so that the date field and the date picker work with
    // the user's own calendar day.
    m_date = quotation.date.moment.toLocalTime();
    m_number->setText(quotation.quotationNumber);
    m_discount->setText(data::decimalText(quotation.discountPercentage));
    m_delivery->setText(data::decimalText(quotation.deliveryCharge));
    setTaxText(data::decimalText(quotation.taxPercentage));
    // Shows the header, the charges and the lock right away; the items follow after a second read.
    refresh();
    QList<data::QuotationItem> items;
    try {
        auto reading = m_businessData.getQuotationItems(data::Id<data::Quotation>(quotation.id.value_or(0)));
        items = co_await reading;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error loading quotation items: ") +
                              ui::failureReason(std::current_exception()));
        if (self)
            emit started();
        co_return;
    }
    if (!self)
        co_return;
    // The lines are filled in one go after the read, with no wait in between, so a half-filled
    // list is never drawn.
    m_lines.clear();
    for (const data::QuotationItem& item : items) {
        QuotationEditorLine line{.quantity = item.quantity, .unitPrice = item.unitPrice, .serial = item.serialNo};
        if (const data::Product* found = product(item.productId)) {
            line.product = *found;
        } else {
            // A product no longer in the list still gets a line with its quantity, price and
            // serial, so the subtotal stays what it was: 2 at 150 still count as 300.
            line.product.companyId = company->value();
            line.product.name = QStringLiteral("Unknown Product");
        }
        m_lines.append(line);
    }
    refresh();
    emit started();
}

// Reads the company's numbers that begin with this year's prefix and puts the next one into the
// field. The year is that of today's clock, not of the quotation date. If the read fails, the
// error is logged and the number is worked out from an empty list, so the field is still filled.
QCoro::Task<void> QuotationEditorScreen::assignDefaultQuotationNumber()
{
    QPointer<QuotationEditorScreen> self(this);
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company)
        co_return;
    const int year = platform::Clock::now().date().year();
    QStringList used;
    try {
        auto reading = m_businessData.quotations().quotationNumbers(*company, quotationNumberPrefix(year));
        used = co_await reading;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error reading quotation numbers: ") +
                              ui::failureReason(std::current_exception()));
    }
    if (self)
        m_number->setText(nextQuotationNumber(year, used));
}

// Keeps the id here as well as in the field, because the field's client record may arrive later;
// saving depends on m_clientId alone.
void QuotationEditorScreen::setClient(qint64 clientId)
{
    m_clientId = clientId;
    m_clientField->setClientId(clientId);
    showTotals();
}

// The one way to change the tax. It keeps the text field of the narrow layout and the drop-down of
// the wide one in step, so the rate survives when the window crosses the width limit, and
// m_taxText is what the calculations read.
void QuotationEditorScreen::setTaxText(const QString& text)
{
    m_taxText = text;
    // Writing the same text again would move the cursor to the end while the user types in the
    // middle of it.
    if (m_taxField->text() != text)
        m_taxField->setText(text);
    const double rate = data::readAmount(text);
    const QStringList choices = taxRateChoices(rate);
    QStringList current;
    for (int i = 0; i < m_taxChoice->count(); ++i)
        current << m_taxChoice->itemText(i);
    // The drop-down is refilled only if its choices really differ, as they depend on the current
    // rate. Setting the current text comes after that, since clearing removes the selection.
    if (current != choices) {
        m_taxChoice->clear();
        m_taxChoice->addItems(choices);
    }
    m_taxChoice->setCurrentText(taxRateChoice(rate));
    showTotals();
}

// Goes through addLine, which may merge the new line into an existing one; addScannedLine appends
// directly where that is not wanted.
void QuotationEditorScreen::addQuotationLine(const data::Product& product, qint64 quantity, const QString& serial,
                                             double unitPrice)
{
    addLine(m_lines, {.product = product, .quantity = quantity, .unitPrice = unitPrice, .serial = serial});
    refresh();
}

void QuotationEditorScreen::changeLineQuantity(int index, int delta)
{
    // The namespace is needed: without it the name would mean this member function, which takes
    // other arguments.
    billing::changeLineQuantity(m_lines, index, delta);
    refresh();
}

void QuotationEditorScreen::removeQuotationLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines.removeAt(index);
    refresh();
}

// Redraws everything that depends on state. The layout comes first, because the rows are drawn
// differently in a wide and a narrow window.
void QuotationEditorScreen::refresh()
{
    placeForWidth();
    m_dateField->setValue(dayText(m_date));
    showRows();
}

// Moves the same widgets between two layouts instead of keeping two sets, so typed text,
// connections and focus targets stay single. It runs on every resize and refresh, and does its
// work only when the width class has changed or, in a wide window, when the GST switch no longer
// matches whether the tax drop-down is in the bar.
void QuotationEditorScreen::placeForWidth()
{
    const bool wide = isWide();
    const bool gst = m_pcSettings.isGstEnabled();
    auto* wideCharges = static_cast<QHBoxLayout*>(m_wideCharges->layout());
    const bool taxShown = wideCharges->indexOf(m_taxChoiceBox) >= 0;
    if (m_wide != wide || (wide && taxShown != gst)) {
        m_wide = wide;
        // The charge fields move between the body (narrow) and the bottom bar (wide).
        QWidget* discountBox = m_discount->parentWidget();
        QWidget* deliveryBox = m_delivery->parentWidget();
        QWidget* taxFieldBox = m_taxField->parentWidget();
        auto* totalsRow = static_cast<QHBoxLayout*>(m_wideBar->layout()->itemAt(1)->layout());
        // Boxes are taken out of both layouts without asking where they are; removing a widget
        // from a layout that does not hold it does nothing.
        for (QWidget* box : {discountBox, taxFieldBox, deliveryBox, m_taxChoiceBox}) {
            m_narrowChargesLayout->removeWidget(box);
            wideCharges->removeWidget(box);
        }
        totalsRow->removeWidget(m_saveButton);
        m_narrowBar->layout()->removeWidget(m_saveButton);
        // Clears the fixed width of 180 that the wide layout sets, so the button can fill the
        // narrow bar. The height stays at 46 in both.
        m_saveButton->setMinimumSize(0, 46);
        m_saveButton->setMaximumSize(QWIDGETSIZE_MAX, 46);
        // The wide bar offers the tax as a drop-down, and only with GST on. The narrow body always
        // shows the free text field instead.
        if (wide) {
            wideCharges->addWidget(discountBox, 1);
            if (gst)
                wideCharges->addWidget(m_taxChoiceBox, 1);
            wideCharges->addWidget(deliveryBox, 1);
            m_taxChoiceBox->setVisible(gst);
            taxFieldBox->hide();
            m_saveButton->setFixedWidth(180);
            totalsRow->addWidget(m_saveButton, 0, Qt::AlignVCenter);
        } else {
            m_taxChoiceBox->hide();
            m_narrowChargesLayout->addWidget(discountBox);
            m_narrowChargesLayout->addWidget(taxFieldBox);
            m_narrowChargesLayout->addWidget(deliveryBox);
            taxFieldBox->show();
            m_narrowBar->layout()->addWidget(m_saveButton);
        }
        discountBox->show();
        deliveryBox->show();
        m_narrowCharges->setVisible(!wide);
        m_wideBar->setVisible(wide);
        m_narrowBar->setVisible(!wide);
        m_addItemButton->setVisible(!wide);
        const int margin = wide ? 24 : 16;
        m_bodyLayout->setContentsMargins(margin, margin, margin, margin);
        // Header: three side by side (5 : 3 : 3), or the client above number and date.
        for (QWidget* field : {m_clientBox, m_numberBox, static_cast<QWidget*>(m_dateField)})
            m_headerGrid->removeWidget(field);
        // Stretch factors stay on a column after its widget has gone. Without the reset, the third
        // column would go on claiming its share of the narrow header, where only two are used.
        for (int column = 0; column < 3; ++column)
            m_headerGrid->setColumnStretch(column, 0);
        if (wide) {
            m_headerGrid->addWidget(m_clientBox, 0, 0, Qt::AlignTop);
            m_headerGrid->addWidget(m_numberBox, 0, 1, Qt::AlignTop);
            m_headerGrid->addWidget(m_dateField, 0, 2, Qt::AlignTop);
            m_headerGrid->setColumnStretch(0, 5);
            m_headerGrid->setColumnStretch(1, 3);
            m_headerGrid->setColumnStretch(2, 3);
        } else {
            m_headerGrid->addWidget(m_clientBox, 0, 0, 1, 2);
            m_headerGrid->addWidget(m_numberBox, 1, 0, Qt::AlignTop);
            m_headerGrid->addWidget(m_dateField, 1, 1, Qt::AlignTop);
            m_headerGrid->setColumnStretch(0, 1);
            m_headerGrid->setColumnStretch(1, 1);
        }
        // The entry row and the table's fit depend on the width, so they are brought in line with
        // the new layout.
        showRows();
    }
}

// The callbacks hold the line's position, not the line. They are right only as long as the rows
// are rebuilt after lines are added or removed, which is why those methods end in refresh. The
// amounts are worked out here: 3 at 250 show a total of 750.
ui::LineItemsRow QuotationEditorScreen::lineRow(int index)
{
    const QuotationEditorLine& line = m_lines.at(index);
    return ui::LineItemsTable::productLineRow(
        {.name = line.product.name,
         .serial = line.serial,
         .quantity = line.quantity,
         .priceText = data::shownRupeeText(line.unitPrice),
         .totalText = data::shownRupeeText(double(line.quantity) * line.unitPrice),
         .edit = [this, index] { editQuotationLine(index); },
         .remove = [this, index] { removeQuotationLine(index); },
         .step = [this, index](int delta) { changeLineQuantity(index, delta); },
         // Each keystroke is the line's serial at once; nothing else changes, so the field keeps its focus.
         .serialEdited =
             [this, index](const QString& text) {
                 if (index < m_lines.size())
                     m_lines[index].serial = text;
             },
         .enabled = !m_readOnly});
}

// Rebuilds all rows from m_lines and applies the lock to every input in one place. The entry row
// appears in a wide window only; a narrow one has the "Add Item" button instead.
void QuotationEditorScreen::showRows()
{
    QList<ui::LineItemsRow> rows;
    for (int i = 0; i < m_lines.size(); ++i)
        rows.append(lineRow(i));
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_entryAdd, m_entryProduct, m_entrySerial, m_entryQuantity, m_entryPrice})
        control->setEnabled(!m_readOnly);
    m_table->setEntryRowShown(isWide());
    m_table->setFitsNarrowRoom(!isWide());
    m_table->setRows(rows);
    m_quickAdd->setEnabled(!m_readOnly);
    m_addItemButton->setEnabled(!m_readOnly);
    for (QWidget* field : std::initializer_list<QWidget*>{m_clientField, m_number, m_dateField, m_discount, m_delivery,
                                                          m_taxField, m_taxChoice})
        field->setEnabled(!m_readOnly);
    showTotals();
}

// Recalculates every shown figure and decides whether saving is possible. It leaves the rows
// alone, so it can run on each keystroke in a charge field without disturbing the field being
// typed in.
void QuotationEditorScreen::showTotals()
{
    const QuotationTotals figures = totals();
    // An unreadable quantity counts as 1, the same as when the row is added, so the preview and
    // the added line agree.
    const qint64 quantity = data::readWholeNumber(m_entryQuantity->text()).value_or(1);
    m_entryTotal->setText(data::shownRupeeText(double(quantity) * data::readAmount(m_entryPrice->text())));

    const double rate = data::readAmount(m_taxText);
    QStringList items{breakdownItem(QStringLiteral("Sub Total"), data::shownRupeeText(figures.subtotal)),
                      breakdownItem(QStringLiteral("Discount"),
                                    QStringLiteral("-") + data::shownRupeeText(figures.discount),
                                    QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::success)))};
    // Within the state the tax is shown as two equal halves: a tax of 180 at 18 percent reads CGST
    // (9.0%) +90 and SGST (9.0%) +90. Across states it is a single IGST (18.0%) of +180. Without a
    // positive tax, one "Tax" item of zero stands in their place.
    if (data::isPositiveAmount(figures.tax) && isIntraState()) {
        const QString half = QString::number(rate / 2, 'f', 1);
        items << breakdownItem(QStringLiteral("CGST (%1%)").arg(half),
                               QStringLiteral("+") + data::shownRupeeText(figures.tax / 2))
              << breakdownItem(QStringLiteral("SGST (%1%)").arg(half),
                               QStringLiteral("+") + data::shownRupeeText(figures.tax / 2));
    } else if (data::isPositiveAmount(figures.tax)) {
        items << breakdownItem(QStringLiteral("IGST (%1%)").arg(QString::number(rate, 'f', 1)),
                               QStringLiteral("+") + data::shownRupeeText(figures.tax));
    } else {
        items << breakdownItem(QStringLiteral("Tax"), data::shownRupeeText(0));
    }
    items << breakdownItem(QStringLiteral("Delivery"), QStringLiteral("+") + data::shownRupeeText(figures.delivery))
          << breakdownItem(QStringLiteral("Total Estimate"), data::shownRupeeText(figures.total),
                           QStringLiteral("font-weight: bold; font-size: large; color: %1;")
                               .arg(ui::cssColor(ui::Theme::primary)));
    m_breakdown->setText(items.join(QStringLiteral(" &nbsp; &nbsp; ")));
    m_narrowTotal->setText(data::shownRupeeText(figures.total));
    // The same three conditions are tested again at the start of saveQuotation, so a call that
    // does not come from the button is held back too.
    m_saveButton->setEnabled(!m_lines.isEmpty() && !m_saving && !m_readOnly);
}

// Adds what stands in the entry row and empties the row for the next product. Focus returns to the
// product box, so several lines can be entered by keyboard alone.
void QuotationEditorScreen::addEntryRowLine()
{
    if (!m_entryProductId) {
        ui::showMessage(this, QStringLiteral("Select a product first"));
        return;
    }
    // Looked up again by id rather than remembered, so the line gets the product as it is now, and
    // one removed since it was chosen is turned down.
    const data::Product* chosen = product(*m_entryProductId);
    if (!chosen) {
        ui::showMessage(this, QStringLiteral("Select a product first"));
        return;
    }
    const qint64 quantity = data::readWholeNumber(m_entryQuantity->text()).value_or(1);
    // A price that cannot be read falls back to the product's own. A readable 0 is kept, so an
    // item can be offered free of charge.
    const double price = data::readDecimal(m_entryPrice->text()).value_or(chosen->price);
    addLine(m_lines,
            {.product = *chosen, .quantity = quantity, .unitPrice = price, .serial = m_entrySerial->text().trimmed()});
    m_entryProductId.reset();
    m_entryProduct->clear();
    m_entrySerial->clear();
    m_entryQuantity->setText(QStringLiteral("1"));
    m_entryPrice->clear();
    refresh();
    m_entryProduct->setFocus();
}

// Fills the entry row without adding a line, so that serial, quantity and price can still be
// changed before the add button is pressed.
void QuotationEditorScreen::chooseEntryProduct(const data::Product& chosen)
{
    m_entryProductId = chosen.id;
    m_entryProduct->setText(chosen.name);
    m_entryPrice->setText(data::decimalText(chosen.price));
    showTotals();
    m_entrySerial->setFocus();
}

QCoro::Task<void> QuotationEditorScreen::pickEntryRowProduct()
{
    QPointer<QuotationEditorScreen> self(this);
    auto picking = pickProduct(this, m_businessData.allProducts(), m_entryProductId);
    const std::optional<data::Product> chosen = co_await picking;
    if (!self || !chosen)
        co_return;
    // The width is asked after the dialog closes, as the window may have been resized meanwhile. A
    // narrow window has no entry row to fill, so the product becomes a line of quantity 1 at once.
    if (isWide())
        chooseEntryProduct(*chosen);
    else
        addQuotationLine(*chosen, 1, QString(), chosen->price);
}

// Finds products by a scanned or typed code among the products and the purchases. One match is
// added directly, several open the product search limited to them, and none gives a message. In
// the first two cases the code becomes the line's serial.
QCoro::Task<void> QuotationEditorScreen::quickAddByCode(QString text)
{
    QPointer<QuotationEditorScreen> self(this);
    const QString code = text.trimmed();
    if (code.isEmpty() || m_readOnly)
        co_return;
    const QList<data::Product> matches = scanMatches(m_businessData.allProducts(), m_businessData.allPurchases(), code);
    // Emptied and focused before anything else happens, so the next scan starts in a clean field
    // whatever this one leads to.
    m_quickAdd->clear();
    m_quickAdd->setFocus();
    if (matches.isEmpty()) {
        ui::showMessage(this, QStringLiteral("No product found"), ui::Tone::Failure);
        co_return;
    }
    if (matches.size() == 1) {
        addScannedLine(matches.first(), code);
        co_return;
    }
    auto picking = pickProduct(this, matches, std::nullopt);
    const std::optional<data::Product> chosen = co_await picking;
    if (self && chosen)
        addScannedLine(*chosen, code);
}

void QuotationEditorScreen::addScannedLine(const data::Product& scanned, const QString& code)
{
    // Every scan is a piece of its own: its serial makes it a line, never merged into another.
    m_lines.append({.product = scanned, .quantity = 1, .unitPrice = scanned.price, .serial = code});
    refresh();
    m_quickAdd->setFocus();
    ui::showMessage(this, scanned.name + QStringLiteral(" added"), ui::Tone::Success, std::chrono::seconds(1));
}

// Changes a line in one of two ways: a wide window takes it back into the entry row, a narrow one
// asks in a dialog and changes the line where it is. In the wide case the line leaves the list at
// once and counts again only when the entry row is added.
QCoro::Task<void> QuotationEditorScreen::editQuotationLine(int index)
{
    QPointer<QuotationEditorScreen> self(this);
    if (index < 0 || index >= m_lines.size() || m_readOnly)
        co_return;
    // A copy, because the wide branch removes the line from the list and the narrow one waits for
    // a dialog before using it.
    const QuotationEditorLine line = m_lines.at(index);
    if (isWide()) {
        // Back into the entry row, to be added again (and merged) with the entry row's add.
        m_entryProductId = line.product.id;
        m_entryProduct->setText(line.product.name);
        m_entrySerial->setText(line.serial);
        m_entryQuantity->setText(QString::number(line.quantity));
        m_entryPrice->setText(data::decimalText(line.unitPrice));
        removeQuotationLine(index);
        m_entryQuantity->setFocus();
        co_return;
    }
    auto asking = ui::askLineItemTexts(new ui::LineItemDialog(
        line.product.name, {line.serial, QString::number(line.quantity), data::decimalText(line.unitPrice)}, this));
    // The list may have grown shorter while the dialog was open, so the position is tested a
    // second time before it is used.
    const std::optional<ui::LineItemTexts> texts = co_await asking;
    if (!self || !texts || index >= m_lines.size())
        co_return;
    // A quantity or price that is not a number keeps the line's own.
    QuotationEditorLine& edited = m_lines[index];
    edited.serial = texts->serial.trimmed();
    edited.quantity = data::readWholeNumber(texts->quantity).value_or(edited.quantity);
    edited.unitPrice = data::readDecimal(texts->price).value_or(edited.unitPrice);
    refresh();
}

// The dialog answers a line of the invoice editor's type; its product, quantity, serial and price
// are passed on one by one to make a quotation line.
QCoro::Task<void> QuotationEditorScreen::showAddItemDialog()
{
    QPointer<QuotationEditorScreen> self(this);
    if (m_readOnly)
        co_return;
    auto asking = askLineItem(this, QStringLiteral("Add Item to Quotation"), m_businessData.allProducts());
    const std::optional<InvoiceEditorLine> line = co_await asking;
    if (self && line)
        addQuotationLine(line->product, line->quantity, line->serial, line->unitPrice);
}

QCoro::Task<void> QuotationEditorScreen::showRecentQuotations()
{
    auto showing = billing::showRecentQuotationsDialog(this, m_scope);
    co_await showing;
}

QCoro::Task<void> QuotationEditorScreen::pickQuotationDate()
{
    QPointer<QuotationEditorScreen> self(this);
    auto picking = ui::pickDate(this, m_date.date(), QDate(2000, 1, 1), QDate(2100, 1, 1));
    const std::optional<QDate> picked = co_await picking;
    if (!self || !picked)
        co_return;
    // The picked day starts at local midnight; the time of day that a new quotation took from the
    // clock is dropped.
    m_date = QDateTime(*picked, QTime(0, 0));
    refresh();
}

// Checks the entry, stores it, builds the PDF and then clears or closes the editor, in that order.
// Storing comes before the PDF, so a failed PDF loses nothing that was entered. A failed check or
// write leaves the screen as it was and shows a message; a second call while one is running
// returns at once.
QCoro::Task<void> QuotationEditorScreen::saveQuotation()
{
    QPointer<QuotationEditorScreen> self(this);
    if (m_saving || m_readOnly || m_lines.isEmpty())
        co_return;
    if (!m_clientId) {
        ui::showMessage(this, QStringLiteral("Please select a client"), ui::Tone::Failure);
        co_return;
    }
    // The trimmed number is kept in a local because the field gets the next free number before the
    // closing message is shown.
    const QString number = m_number->text().trimmed();
    if (number.isEmpty()) {
        ui::showMessage(this, QStringLiteral("Quotation Number is required"), ui::Tone::Failure);
        co_return;
    }
    if (const std::optional<QString> problem = quotationSaveProblem(m_lines, m_discount->text())) {
        ui::showMessage(this, *problem, ui::Tone::Failure);
        co_return;
    }
    const std::optional<data::Company> company = m_session.currentCompany();
    if (!company || !company->id)
        co_return;

    // Everything to be stored is gathered before the first wait, so record and items stay as they
    // were when the button was pressed, and the PDF shows just what was stored.
    const QuotationTotals figures = totals();
    data::Quotation record;
    record.id = m_quotation ? m_quotation->id : std::nullopt;
    record.companyId = *company->id;
    record.clientId = *m_clientId;
    record.quotationNumber = number;
    record.totalAmount = figures.total;
    record.date = {m_date};
    record.discountPercentage = data::readAmount(m_discount->text());
    record.taxPercentage = data::readAmount(m_taxText);
    record.deliveryCharge = figures.delivery;
    QList<data::QuotationItem> items;
    for (const QuotationEditorLine& line : std::as_const(m_lines)) {
        data::QuotationItem item;
        item.productId = line.product.id.value_or(0);
        item.quantity = line.quantity;
        item.unitPrice = line.unitPrice;
        item.serialNo = line.serial;
        items.append(item);
    }

    // Disables the button through showTotals. Each later way out on which the screen still exists
    // has to set the flag back, or saving would stay blocked.
    m_saving = true;
    showTotals();
    // Noted before addQuotation supplies an id; asked later, a new quotation would look like an
    // edited one and be reported as updated.
    const bool editing = record.id.has_value();
    data::QuotationsState& quotations = m_businessData.quotations();
    try {
        if (editing) {
            auto writing = quotations.editQuotation(record, items);
            co_await writing;
        } else {
            auto writing = quotations.addQuotation(record, items);
            record.id = co_await writing;
        }
    } catch (...) {
        if (self) {
            m_saving = false;
            showTotals();
            ui::showMessage(
                this, QStringLiteral("Could not save the quotation: ") + ui::failureReason(std::current_exception()),
                ui::Tone::Failure);
        }
        co_return;
    }
    if (!self)
        co_return;
    // Stored: pressing the button again rewrites this quotation rather than storing it once more.
    m_quotation = record;

    // Read by its id: a client picked a moment ago may not have come to the field yet.
    std::optional<data::Client> client;
    // A failed read is only logged. The client then stays empty and the document prints the
    // "Unknown Client" placeholder, since the quotation itself is already stored.
    try {
        auto readingClient = jobs::readClient(data::CompanyId(*company->id), record.clientId);
        client = co_await readingClient;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error reading the client: ") +
                              platform::describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    std::optional<QByteArray> document;
    try {
        QList<data::Product> products = m_businessData.allProducts();
        // The function refers to locals of this coroutine, which stay alive because the coroutine
        // is suspended until the PDF is done. It moves the product list away, so it can run only
        // once.
        auto building = runWithPdfProgress(
            this, [&] { return buildQuotationPdf(std::move(products), client, *company, record, items); });
        document = co_await building;
    } catch (...) {
        if (self) {
            // The lines and the client stay on screen, so saving can be tried again; m_quotation
            // already has the id, and the next attempt goes through editQuotation.
            m_saving = false;
            showTotals();
            ui::showMessage(this,
                            QStringLiteral("Quotation saved, but its PDF could not be made: ") +
                                ui::failureReason(std::current_exception()),
                            ui::Tone::Failure);
        }
        co_return;
    }
    if (!self)
        co_return;
    m_saving = false;
    m_clientId.reset();
    m_clientField->setClientId(std::nullopt);
    m_lines.clear();
    // Holds the page on which the message and the output dialog will appear. It begins as this
    // screen and is a guarded pointer, as either page may be gone by the time it is used.
    QPointer<QWidget> anchor = this;
    if (m_openedWithQuotation) {
        // The editor closes; the message and the document go over the page it returns to.
        ui::Navigator* navigator = ui::Navigator::of(this);
        // With a depth of 1 there is no page to return to, so the editor stays open and remains
        // the anchor.
        if (navigator && navigator->depth() > 1) {
            navigator->pop();
            anchor = navigator->currentPage();
        }
    } else {
        // Forgetting the stored record makes the next save a new quotation instead of a rewrite of
        // this one. The fresh number is read only after that, when the one just stored can be
        // counted as used.
        m_quotation.reset();
        refresh();
        auto numbering = assignDefaultQuotationNumber();
        co_await numbering;
        if (!self)
            co_return;
    }
    if (!anchor)
        co_return;
    ui::showMessage(
        anchor,
        QStringLiteral("Quotation ") + number +
            (editing ? QStringLiteral(" updated successfully!") : QStringLiteral(" generated successfully!")),
        ui::Tone::Success);
    showDocumentOutputDialog(anchor, m_pcSettings, quotationFileName(record), *document,
                             quotationDocumentTitle(record));
}

} // namespace larkmend::billing
