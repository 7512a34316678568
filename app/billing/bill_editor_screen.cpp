/*
 * Builds the page that edits one bill and keeps it in step with a BillEditorState. Control runs in
 * a ring: a widget's user signal calls the state, the state emits changed, and refresh() writes
 * the state back into the widgets. Both layouts are built once, and placeLayout() shows the parts
 * that fit the width, so some values have two or three widgets. Actions that open dialogs, load or
 * save are coroutines; they hold a QPointer to the screen and test it before touching the page
 * after a wait, as the page may be gone by then.
 */
#include "billing/bill_editor_screen.h"

#include "billing/bill_choices.h"
#include "billing/bill_editor_dialogs.h"
#include "billing/bill_editor_state.h"
#include "billing/bill_save_service.h"
#include "billing/product_selector_field.h"
#include "data/business_data_state.h"
#include "data/clients_state.h"
#include "data/inward_entries_state.h"
#include "data/money.h"
#include "parties/client_form_dialog.h"
#include "parties/client_selector_field.h"
#include "shell/app_scope.h"
#include "shell/pc_settings.h"
#include "shell/session_state.h"
#include "ui/break_point.h"
#include "ui/confirm_dialog.h"
#include "ui/date_picker.h"
#include "ui/drop_down_field.h"
#include "ui/icons.h"
#include "ui/line_item_dialog.h"
#include "ui/line_items_table.h"
#include "ui/list_page.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/picker_field.h"
#include "ui/progress_circle.h"
#include "ui/searchable_list_dialog.h"
#include "ui/show_dialog.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "ui/title_bar.h"
#include "ui/write_outcome.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace larkmend::billing {

namespace {

// The clients the documents of a chooser name, for their names.
template<typename Document>
QList<qint64> clientIdsOf(const QList<Document>& documents)
{
    // The ids keep the order of the documents and may repeat: two drafts for client 4 give 4
    // twice.
    QList<qint64> clientIds;
    clientIds.reserve(documents.size());
    for (const Document& document : documents)
        clientIds.append(document.clientId);
    return clientIds;
}

// The first and last day the invoice date picker is given to offer.
const QDate kFirstBillDate(2000, 1, 1);
const QDate kLastBillDate(2100, 1, 1);

// Makes a label without a parent, so the caller must put it into a layout of a widget, which then
// owns it. `scale` multiplies the default font size: 1.6 turns 10 points into 16.
QLabel* colouredLabel(const QColor& color, bool bold = false, double scale = 1.0)
{
    auto* label = new QLabel;
    QFont font = label->font();
    font.setBold(bold);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(color)));
    return label;
}

QColor summaryColour(SummaryStyle style)
{
    // Each style is listed and there is no default, so a compiler can warn when a style is added
    // without a colour. Plain leaves the switch for the normal text colour below.
    switch (style) {
    case SummaryStyle::Positive:
        return ui::Theme::success;
    case SummaryStyle::Alert:
        return ui::Theme::error;
    case SummaryStyle::Total:
        return ui::Theme::primary;
    case SummaryStyle::Plain:
        break;
    }
    return ui::Theme::text;
}

// A text differing from the input's is written into it; the input being typed in keeps its cursor otherwise.
void showText(QLineEdit* edit, const QString& text)
{
    // setText() does not emit textEdited, the signal the screen's inputs are connected through, so
    // a text written here does not return to the state as if it had been typed.
    if (edit->text() != text)
        edit->setText(text);
}

void setFieldLabel(ui::FormField* field, const QString& text)
{
    // The label is found by its object name inside the field; a field without such a child is left
    // as it is.
    if (auto* label = field->findChild<QLabel*>(QStringLiteral("fieldLabel")))
        label->setText(text);
}

void clearGrid(QGridLayout* grid)
{
    // takeAt() hands the item over, so it is deleted here, but its widget is a separate object.
    // The widget is hidden at once because deleteLater() acts when control is back in the event
    // loop, and until then old cells would show through the new ones.
    while (QLayoutItem* item = grid->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// Sums up in one string what the items table shows; refresh() compares it with the last one to
// decide whether the rows must be rebuilt. A further value shown in a row belongs in here too, or
// a change to that value alone would leave the old row standing.
QString tableKey(const BillEditorState& state, bool narrow)
{
    QStringList parts{narrow ? QStringLiteral("n") : QStringLiteral("w")};
    if (const std::optional<data::InwardEntry>& job = state.linkedJob())
        parts << job->jobId;
    // Line indexes start at 0, so -1 can stand for no line being edited.
    parts << QString::number(state.entryRow().editedLine.value_or(-1));
    // A product without an id is written as -2. The price gets 17 significant digits, enough to
    // tell any two doubles apart, so even a tiny change of price gives a new key.
    for (const InvoiceEditorLine& line : state.lines())
        parts << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(line.product.id.value_or(-2))
                     .arg(line.product.name)
                     .arg(line.quantity)
                     .arg(line.unitPrice, 0, 'g', 17)
                     .arg(line.sourceJobId.value_or(QString()))
                     .arg(line.serial);
    // Joined with a control character, which is not normally typed, so that the end of one part
    // and the start of the next cannot be mistaken for each other.
    return parts.join(QChar(0x1f));
}

// The documents a "Load" action offers; none after a failed read, which the screen, while shown, tells in red
// after `failure`.
template<typename Record>
QCoro::Task<std::optional<QList<Record>>> readOffered(QPointer<QWidget> screen, QCoro::Task<QList<Record>> reading,
                                                      QString failure)
{
    // An empty list and a failed read stay apart: the caller answers an empty list with its own
    // message, while nothing at all means the user has already been told and the action just ends.
    try {
        co_return co_await reading;
    } catch (...) {
        if (screen)
            ui::showMessage(screen, failure + ui::failureReason(std::current_exception()), ui::Tone::Failure);
    }
    co_return std::nullopt;
}

} // namespace

// The order matters: the state comes first because the title is read from it, then all widgets are
// built, then they are placed, and refresh() runs last since it touches nearly every one of them.
// `saver` may be null; save() then does nothing.
BillEditorScreen::BillEditorScreen(shell::AppScope& scope, std::optional<data::Invoice> invoice,
                                   std::shared_ptr<BillSaver> saver, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(new BillEditorState(scope, std::move(invoice), this))
    , m_saver(std::move(saver))
{
    setObjectName(QStringLiteral("billEditor"));
    setAutoFillBackground(true);
    m_titleBar = new ui::TitleBar(m_state->title(), this);
    m_loadDraft = ui::glyphButton(ui::Glyph::Description, ui::Theme::primary, QStringLiteral("Load Draft"), this);
    m_loadQuotation =
        ui::glyphButton(ui::Glyph::RequestQuote, ui::Theme::primary, QStringLiteral("Load Quotation"), this);
    m_startBusy = new ui::ProgressCircle(20, m_titleBar);
    m_startBusy->setObjectName(QStringLiteral("startBusy"));
    m_startBusy->setToolTip(QStringLiteral("Loading…"));
    m_titleBar->addTrailingWidget(m_startBusy);
    m_titleBar->addTrailingWidget(m_loadDraft);
    m_titleBar->addTrailingWidget(m_loadQuotation);
    // The lambdas start a coroutine and drop its task; it runs on by itself and reports failures
    // on the screen.
    connect(m_loadDraft, &QToolButton::clicked, this, [this] { chooseDraft(); });
    connect(m_loadQuotation, &QToolButton::clicked, this, [this] { chooseQuotation(); });

    auto* column = new QWidget;
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(16);
    m_column->addWidget(buildHeader());
    m_column->addWidget(buildItemsSection());
    m_adjustments = buildAdjustmentsForm();
    m_column->addWidget(m_adjustments);
    m_column->addStretch();
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("billScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(column);

    auto* footer = m_footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("billFooterBar"));
    footer->setProperty("card", true);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(16, 12, 16, 12);
    m_wideFooter = buildWideFooter();
    // Its width never holds the window above the break point: a window made narrow at once takes the narrow
    // layout rather than being kept as wide as the wide footer.
    m_wideFooter->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Both footers exist for the life of the page. Their buttons and fields are collected in
    // shared lists, through which refresh() updates the hidden footer along with the visible one.
    m_narrowFooter = buildNarrowFooter();
    footerLayout->addWidget(m_wideFooter);
    footerLayout->addWidget(m_narrowFooter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(footer);

    // Connected after the building is done, because refresh() uses the widgets without testing
    // them for null. Company data and jobs are followed as well as the bill, so a change made
    // elsewhere reaches the open page.
    connect(m_state, &BillEditorState::changed, this, &BillEditorScreen::refresh);
    connect(&m_scope.businessData(), &data::BusinessDataState::changed, this, &BillEditorScreen::refresh);
    connect(&m_scope.inwardEntries(), &data::InwardEntriesState::changed, this, &BillEditorScreen::refresh);
    // resizeEvent() acts on a change of layout alone, so the first placement has to be made here,
    // before any resize.
    m_narrow = ui::isNarrow(width(), ui::BreakPoint::BillEditor);
    placeLayout();
    // Clients belong to a company, so the field gets its source only when a company with a stored
    // id is current.
    if (const std::optional<data::Company>& company = m_scope.session().currentCompany(); company && company->id)
        m_client->setSource(ui::companyClients(data::CompanyId(*company->id)));
    refresh();
}

BillEditorScreen::~BillEditorScreen() = default;

// Creates the header's fields with the card as their parent but leaves the grid empty;
// placeLayout() puts them into cells, as their places differ between the layouts.
QWidget* BillEditorScreen::buildHeader()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("billHeaderSection"));
    card->setProperty("card", true);
    m_headerGrid = new QGridLayout(card);
    m_headerGrid->setContentsMargins(16, 16, 16, 16);
    m_headerGrid->setHorizontalSpacing(16);
    m_headerGrid->setVerticalSpacing(12);

    m_clientBox = new QWidget(card);
    auto* clientColumn = new QVBoxLayout(m_clientBox);
    clientColumn->setContentsMargins(0, 0, 0, 0);
    clientColumn->setSpacing(4);
    m_client = new ui::ClientSelectorField(QStringLiteral("Select Client"), m_clientBox);
    m_client->setPlaceholderText(QStringLiteral("Tap to search client"));
    // After the pick the focus moves on to the product of the entry row. In the narrow layout that
    // row is not shown, and the focus is left alone.
    connect(m_client, &ui::ClientSelectorField::clientPicked, this, [this](qint64 clientId) {
        m_state->selectClient(clientId);
        if (m_entryProduct->isVisible())
            m_entryProduct->setFocus(Qt::OtherFocusReason);
    });
    m_gstinRow = new QWidget(m_clientBox);
    auto* gstinLayout = new QHBoxLayout(m_gstinRow);
    gstinLayout->setContentsMargins(0, 0, 0, 0);
    m_gstin = new QLabel(m_gstinRow);
    m_gstin->setObjectName(QStringLiteral("gstin"));
    auto* editClient = new QPushButton(QStringLiteral("Edit Client"), m_gstinRow);
    editClient->setProperty("variant", QStringLiteral("text"));
    // Written with `this->` because the local button of the same name hides the method.
    connect(editClient, &QPushButton::clicked, this, [this] { this->editClient(); });
    gstinLayout->addWidget(m_gstin, 1);
    gstinLayout->addWidget(editClient);
    clientColumn->addWidget(m_client);
    clientColumn->addWidget(m_gstinRow);

    m_job = new ui::PickerField(QStringLiteral("Link Inward Job"), card);
    connect(m_job, &ui::PickerField::pickRequested, this, [this] { pickJob(); });
    m_number = boundField(
        QStringLiteral("Invoice No"), [this] { return m_state->invoiceNumberText(); },
        [this](const QString& text) { m_state->setInvoiceNumberText(text); });
    // boundField() returns a field without a parent. It is given the card here, since it enters
    // the grid later than the others in this method are created.
    m_number->setParent(card);
    m_date = new ui::PickerField(QStringLiteral("Invoice Date"), card);
    connect(m_date, &ui::PickerField::pickRequested, this, [this] { pickInvoiceDate(); });
    return card;
}

// Builds the heading and the items table. The two ways to add a line share the section: the button
// opens a dialog in the narrow layout, and the table's entry row serves the wide one.
QWidget* BillEditorScreen::buildItemsSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("billItemsSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    auto* headingRow = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Invoice Items"), section);
    heading->setFont(ui::boldFont(heading->font(), 1.2));
    m_addItem = new QPushButton(QStringLiteral("Add Item"), section);
    connect(m_addItem, &QPushButton::clicked, this, [this] { addItemFromDialog(); });
    headingRow->addWidget(heading, 1);
    headingRow->addWidget(m_addItem);
    column->addLayout(headingRow);

    auto* card = new QFrame(section);
    card->setProperty("card", true);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    m_table = new ui::LineItemsTable(ui::productLineColumns(QStringLiteral("RATE")), card);
    m_table->setObjectName(QStringLiteral("billItemsTable"));
    cardLayout->addWidget(m_table);
    column->addWidget(card);
    // Needs m_table, to which the entry row is added, so it comes after the table is created.
    buildEntryRow();
    return section;
}

// Sets up the table's input row for wide windows. The table creates the inputs, and this method
// keeps pointers to them and ties them to the entry row held by the state, both ways.
void BillEditorScreen::buildEntryRow()
{
    m_entryAdd = ui::glyphButton(ui::Glyph::Add, ui::Theme::success, QStringLiteral("Add Item"));
    m_entryAdd->setObjectName(QStringLiteral("entryAdd"));
    m_entryCancel = ui::glyphButton(ui::Glyph::Close, ui::Theme::mutedText, QStringLiteral("Cancel Edit"));
    // A refusal by the state is shown as a message. The focus returns to the product either way,
    // so several lines can be entered one after another from the keyboard.
    const auto addEntry = [this] {
        say(m_state->addEntryRowLine());
        m_entryProduct->setFocus(Qt::OtherFocusReason);
    };
    connect(m_entryAdd, &QToolButton::clicked, this, addEntry);
    connect(m_entryCancel, &QToolButton::clicked, this, [this] { m_state->cancelEntryRowEdit(); });

    const ui::ProductEntryRow row =
        m_table->setProductEntryRow({m_entryAdd, m_entryCancel}, QStringLiteral("entryRate"));
    m_entryProduct = row.product;
    // The product input opens a picker instead of taking text, so its clicks and keys are caught
    // in eventFilter().
    m_entryProduct->installEventFilter(this);
    m_entrySerial = row.serial;
    m_entryQuantity = row.quantity;
    m_entryRate = row.price;
    m_entryTotal = row.total;
    m_entryTotal->setText(data::shownRupeeText(0));
    // These bindings carry state to input during refresh(); the textEdited connections below carry
    // typing back.
    bindText(m_entrySerial, [this] { return m_state->entryRow().serial; });
    bindText(m_entryQuantity, [this] { return m_state->entryRow().quantity; });
    bindText(m_entryRate, [this] { return m_state->entryRow().rate; });
    connect(m_entrySerial, &QLineEdit::textEdited, m_state, &BillEditorState::setEntrySerial);
    connect(m_entryQuantity, &QLineEdit::textEdited, m_state, &BillEditorState::setEntryQuantity);
    connect(m_entryRate, &QLineEdit::textEdited, m_state, &BillEditorState::setEntryRate);
}

void BillEditorScreen::bindText(QLineEdit* edit, std::function<QString()> text)
{
    // Registers how an input gets its text; refresh() calls every binding. The plain pointer is
    // kept as long as the screen, so a bound input must not be deleted earlier.
    m_textBindings.emplace_back(edit, std::move(text));
}

// Makes a text field tied to the state in both directions: `text` supplies what is shown and
// `edited` receives what the user types. The field has no parent until the caller places it.
ui::TextField* BillEditorScreen::boundField(const QString& label, std::function<QString()> text,
                                            std::function<void(const QString&)> edited)
{
    auto* field = new ui::TextField(label);
    bindText(field->lineEdit(), std::move(text));
    connect(field->lineEdit(), &QLineEdit::textEdited, this, std::move(edited));
    return field;
}

// Builds the discount input with its two mode buttons. It is called once for each layout, and each
// call adds its field and button pair to the lists refresh() walks, so both copies show the same
// value and mode. `field` hands the input back to the caller.
QWidget* BillEditorScreen::discountControls(ui::TextField*& field)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    field = boundField(
        QStringLiteral("Discount (%)"), [this] { return m_state->discountText(); },
        [this](const QString& text) { m_state->setDiscountText(text); });
    m_discountFields.push_back(field);
    auto* percent = new QPushButton(QStringLiteral("%"), box);
    auto* rupees = new QPushButton(QStringLiteral("₹"), box);
    // The mode in use filled, the other outlined.
    const QString look = QStringLiteral("QPushButton { background-color: transparent; color: %1; border: 1px solid %1; "
                                        "padding: 8px 0; } QPushButton:checked { background-color: %1; color: %2; }")
                             .arg(ui::cssColor(ui::Theme::primary), ui::cssColor(ui::Theme::card));
    for (QPushButton* button : {percent, rupees}) {
        button->setCheckable(true);
        button->setFixedWidth(40);
        button->setObjectName(QStringLiteral("discountMode"));
        button->setStyleSheet(look);
    }
    connect(percent, &QPushButton::clicked, this, [this] { m_state->setDiscountIsPercent(true); });
    connect(rupees, &QPushButton::clicked, this, [this] { m_state->setDiscountIsPercent(false); });
    m_discountToggles.emplace_back(percent, rupees);
    row->addWidget(field, 1);
    row->addWidget(percent, 0, Qt::AlignBottom);
    row->addWidget(rupees, 0, Qt::AlignBottom);
    return box;
}

// One field for each footer, all tied to the same payment mode. The signal `activated` comes from
// a choice made by the user, not from a text set in code, so refresh() can set the field without
// starting a new edit.
ui::DropDownField* BillEditorScreen::paymentModeField()
{
    auto* field = new ui::DropDownField(QStringLiteral("Payment Mode"));
    field->setItems(kPaymentModes);
    connect(field->comboBox(), &QComboBox::activated, this,
            [this, field] { m_state->setPaymentMode(field->currentText()); });
    m_paymentModes.push_back(field);
    return field;
}

// The narrow layout's card of adjustments, placed in the scrolled column to keep the footer low.
// The tax is typed freely here, while the wide footer has a list: a typed 7.5 shows up there as an
// extra entry through taxRateChoices().
QWidget* BillEditorScreen::buildAdjustmentsForm()
{
    auto* form = new QFrame;
    form->setObjectName(QStringLiteral("billAdjustmentsForm"));
    form->setProperty("card", true);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    ui::TextField* discount = nullptr;
    column->addWidget(discountControls(discount));
    column->addWidget(boundField(
        QStringLiteral("Tax (%)"), [this] { return m_state->taxText(); },
        [this](const QString& text) { m_state->setTaxText(text); }));
    column->addWidget(boundField(
        QStringLiteral("Delivery Charges (₹)"), [this] { return m_state->deliveryText(); },
        [this](const QString& text) { m_state->setDeliveryText(text); }));
    column->addWidget(paidField(QStringLiteral("Paid Amount (₹)")));
    return form;
}

// An edited bill's paid amount is shown, not typed: money moves through payments.
ui::TextField* BillEditorScreen::paidField(const QString& label)
{
    ui::TextField* field = boundField(
        label, [this] { return m_state->paidText(); }, [this](const QString& text) { m_state->setPaidText(text); });
    // All paid fields share this object name on purpose: refresh() finds them by it to make them
    // read-only for an edited bill, so the two places must keep the same name.
    field->lineEdit()->setObjectName(QStringLiteral("paidAmount"));
    return field;
}

// Builds the wide layout's footer: one row with all adjustments, and below it the summary next to
// the save buttons. The summary grid stays empty and the main button without text until refresh()
// fills them.
QWidget* BillEditorScreen::buildWideFooter()
{
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("wideFooter"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    auto* adjustments = new QHBoxLayout;
    ui::TextField* discount = nullptr;
    adjustments->addWidget(discountControls(discount), 2);
    m_taxChoice = new ui::DropDownField(QStringLiteral("Tax (%)"));
    m_taxChoice->setObjectName(QStringLiteral("taxRateDropdown"));
    // The chosen entry goes to the state as text, the same way a typed rate does, so "18.0" from
    // the list and "18.0" from the narrow form are handled alike.
    connect(m_taxChoice->comboBox(), &QComboBox::activated, this,
            [this] { m_state->setTaxText(m_taxChoice->currentText()); });
    // A second name for the tax list, through which refresh() hides it when GST is switched off in
    // the settings.
    m_wideTax = m_taxChoice;
    adjustments->addWidget(m_taxChoice, 1);
    adjustments->addWidget(boundField(
                               QStringLiteral("Delivery Charges (₹)"), [this] { return m_state->deliveryText(); },
                               [this](const QString& text) { m_state->setDeliveryText(text); }),
                           1);
    ui::DropDownField* mode = paymentModeField();
    mode->setFixedWidth(140);
    adjustments->addWidget(mode);
    adjustments->addWidget(paidField(QStringLiteral("Paid Amount (₹)")), 1);
    column->addLayout(adjustments);

    auto* bottom = new QHBoxLayout;
    auto* summary = new QFrame(footer);
    summary->setObjectName(QStringLiteral("billSummaryPanel"));
    summary->setFrameShape(QFrame::StyledPanel);
    m_summary = new QGridLayout(summary);
    m_summary->setContentsMargins(12, 8, 12, 8);
    m_summary->setHorizontalSpacing(24);
    m_summary->setVerticalSpacing(8);
    bottom->addWidget(summary, 1);
    auto* buttons = new QVBoxLayout;
    auto* draft = new QPushButton(QStringLiteral("SAVE DRAFT"), footer);
    draft->setProperty("variant", QStringLiteral("text"));
    draft->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; }").arg(ui::cssColor(ui::Theme::primary)));
    draft->setFixedSize(160, 36);
    auto* main = new QPushButton(footer);
    main->setFixedSize(160, 40);
    buttons->addWidget(draft);
    buttons->addWidget(main);
    bottom->addLayout(buttons);
    column->addLayout(bottom);
    m_draftButtons.push_back(draft);
    m_mainButtons.push_back(main);
    // The flag tells save() whether to store a draft (true) or the finished bill (false).
    connect(draft, &QPushButton::clicked, this, [this] { save(true); });
    connect(main, &QPushButton::clicked, this, [this] { save(false); });
    return footer;
}

// Builds the narrow layout's footer. Instead of the summary grid it shows three labels for total,
// balance and paid; the other adjustments sit in the form above, and payment mode and paid amount
// are repeated here to stay in reach.
QWidget* BillEditorScreen::buildNarrowFooter()
{
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("narrowFooter"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QHBoxLayout;
    fields->addWidget(paymentModeField(), 1);
    fields->addWidget(paidField(QStringLiteral("Paid (₹)")), 1);
    column->addLayout(fields);

    auto* totals = new QHBoxLayout;
    auto* totalColumn = new QVBoxLayout;
    auto* caption = colouredLabel(ui::Theme::mutedText, true, 0.85);
    caption->setText(QStringLiteral("TOTAL AMOUNT"));
    m_narrowTotal = colouredLabel(ui::Theme::text, true, 1.6);
    m_narrowTotal->setObjectName(QStringLiteral("narrowTotal"));
    totalColumn->addWidget(caption);
    totalColumn->addWidget(m_narrowTotal);
    auto* balanceColumn = new QVBoxLayout;
    m_narrowBalance = colouredLabel(ui::Theme::error, true);
    m_narrowBalance->setObjectName(QStringLiteral("narrowBalance"));
    m_narrowPaid = colouredLabel(ui::Theme::success);
    m_narrowPaid->setObjectName(QStringLiteral("narrowPaid"));
    for (QLabel* label : {m_narrowBalance, m_narrowPaid}) {
        label->setAlignment(Qt::AlignRight);
        balanceColumn->addWidget(label);
    }
    totals->addLayout(totalColumn, 1);
    totals->addLayout(balanceColumn);
    column->addLayout(totals);

    auto* buttons = new QHBoxLayout;
    auto* draft = new QPushButton(QStringLiteral("SAVE DRAFT"), footer);
    draft->setProperty("variant", QStringLiteral("text"));
    draft->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; }").arg(ui::cssColor(ui::Theme::primary)));
    auto* main = new QPushButton(footer);
    // The stretches give the main button twice the draft button's share: about 100 and 200 pixels
    // out of 300.
    buttons->addWidget(draft, 1);
    buttons->addWidget(main, 2);
    column->addLayout(buttons);
    m_draftButtons.push_back(draft);
    m_mainButtons.push_back(main);
    connect(draft, &QPushButton::clicked, this, [this] { save(true); });
    connect(main, &QPushButton::clicked, this, [this] { save(false); });
    return footer;
}

void BillEditorScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = ui::isNarrow(width(), ui::BreakPoint::BillEditor);
    // Work is done only when the width crosses the break point, not at each step of a drag. The
    // refresh() after the move is needed because the layout is part of the table's key, so the
    // rows are rebuilt for the new form.
    if (narrow != m_narrow) {
        m_narrow = narrow;
        placeLayout();
        refresh();
    }
}

void BillEditorScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes each time the page appears again, for instance after another page covered
    // it. The flag lets the loading be scheduled once, so a return to the page does not start the
    // bill anew.
    if (m_startScheduled)
        return;
    m_startScheduled = true;
    // After the first frame, so the page shows at once however long the loads take.
    QTimer::singleShot(0, this, [this] { runStart(); });
}

// Turns a click, Enter, Return or Space on the entry row's product input into opening the picker.
// Returning true keeps the input from handling the event too; other keys, such as Tab, go through
// as usual.
bool BillEditorScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_entryProduct) {
        const bool clicked = event->type() == QEvent::MouseButtonRelease;
        // The cast is valid because the type has been tested first; for any other event `key` is
        // null and `opened` stays false.
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        const bool opened =
            key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
        if (clicked || opened) {
            pickEntryProduct();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Moves the header's fields into the cells of the current layout and shows the parts that go with
// it. It reads m_narrow, so that must be set before the call, and it may be called any number of
// times.
void BillEditorScreen::placeLayout()
{
    m_headerGrid->removeWidget(m_clientBox);
    m_headerGrid->removeWidget(m_job);
    m_headerGrid->removeWidget(m_number);
    m_headerGrid->removeWidget(m_date);
    // A grid remembers a column's stretch after its widgets have gone. Without the reset, columns
    // 2 and 3 of the wide layout would still claim room in the narrow one.
    for (int column = 0; column < 4; ++column)
        m_headerGrid->setColumnStretch(column, 0);
    if (m_narrow) {
        // Client and job take a full row each across both columns; number and date share the third
        // row in equal halves.
        m_headerGrid->addWidget(m_clientBox, 0, 0, 1, 2);
        m_headerGrid->addWidget(m_job, 1, 0, 1, 2);
        m_headerGrid->addWidget(m_number, 2, 0);
        m_headerGrid->addWidget(m_date, 2, 1);
        m_headerGrid->setColumnStretch(0, 1);
        m_headerGrid->setColumnStretch(1, 1);
    } else {
        m_headerGrid->addWidget(m_clientBox, 0, 0, Qt::AlignTop);
        m_headerGrid->addWidget(m_job, 0, 1, Qt::AlignTop);
        m_headerGrid->addWidget(m_number, 0, 2, Qt::AlignTop);
        m_headerGrid->addWidget(m_date, 0, 3, Qt::AlignTop);
        // Client and job get 3 parts each, number and date 2 each: of 1000 pixels, spacing aside,
        // that is 300, 300, 200 and 200.
        for (const auto& [column, stretch] : {std::pair{0, 3}, {1, 3}, {2, 2}, {3, 2}})
            m_headerGrid->setColumnStretch(column, stretch);
    }
    m_addItem->setVisible(m_narrow);
    m_adjustments->setVisible(m_narrow);
    m_wideFooter->setVisible(!m_narrow);
    m_narrowFooter->setVisible(m_narrow);
}

// Writes the whole state into the widgets. It runs after every change, so it must give the same
// page when repeated, must not disturb an input being typed in, and must not trigger edits of the
// state. It changes nothing in the bill itself.
void BillEditorScreen::refresh()
{
    const BillEditorState& state = *m_state;
    m_titleBar->setTitle(state.title());
    m_loadDraft->setVisible(state.offersLoading());
    m_loadQuotation->setVisible(state.offersLoading());
    // The number and the tax show at once; the page waits, disabled and with its busy sign, for the lists its
    // pickers offer (and a stored bill's lines).
    const bool started = state.isStarted();
    m_startBusy->setVisible(!started);
    m_scroll->widget()->setEnabled(started);
    m_footer->setEnabled(started);
    // Done once, on the first refresh after the start, so later ones do not pull the focus away
    // from the user. It follows setEnabled() because a disabled widget cannot take the focus.
    if (started && !m_firstFieldFocused) {
        m_firstFieldFocused = true;
        m_client->focusInput();
    }

    m_client->setClientId(state.selectedClientId());
    // A client no longer among the live ones still shows by what the editor calls it.
    m_client->setPlaceholderText(state.clientFieldText().isEmpty() ? QStringLiteral("Tap to search client")
                                                                   : state.clientFieldText());
    // Empty while no client is chosen or the chosen one cannot be found; the GSTIN row with its
    // edit button is then hidden.
    const std::optional<data::Client> client = state.selectedClient();
    m_gstinRow->setVisible(client.has_value());
    if (client) {
        // A missing number is written out in the error colour rather than left blank, so it is
        // noticed before the bill is saved.
        const bool hasGstin = !client->gstin.isEmpty();
        m_gstin->setText(QStringLiteral("GSTIN: ") + (hasGstin ? client->gstin : QStringLiteral("Not updated")));
        m_gstin->setStyleSheet(
            QStringLiteral("color: %1;").arg(ui::cssColor(hasGstin ? ui::Theme::success : ui::Theme::error)));
    }
    m_job->setValue(state.linkedJob() ? jobChoiceText(*state.linkedJob()) : kNoJobChoice);
    m_date->setValue(ui::shownDay(state.invoiceDate().moment));

    // Each bound input is compared with the state's text first, so the one being typed in is
    // normally left untouched.
    for (const auto& [edit, text] : m_textBindings)
        showText(edit, text());
    const QString discountLabel =
        state.discountIsPercent() ? QStringLiteral("Discount (%)") : QStringLiteral("Discount (₹)");
    for (ui::TextField* field : m_discountFields)
        setFieldLabel(field, discountLabel);
    // Both checks are set from the state in each pair, so one button of a pair is on and the other
    // off, in the hidden layout as well.
    for (const auto& [percent, rupees] : m_discountToggles) {
        percent->setChecked(state.discountIsPercent());
        rupees->setChecked(!state.discountIsPercent());
    }
    {
        // The combo box is kept silent while its list is replaced, so no passing entry is reported
        // as a change. The block ends with the braces, and the box signals again after them.
        const QSignalBlocker blocker(m_taxChoice->comboBox());
        // The items come before the current text: a rate such as 7.5 becomes an entry only through
        // this call, and the next one selects it.
        m_taxChoice->setItems(taxRateChoices(state.taxPercent()));
        m_taxChoice->setCurrentText(taxRateChoice(state.taxPercent()));
    }
    m_wideTax->setVisible(m_scope.pcSettings().isGstEnabled());
    for (ui::DropDownField* mode : m_paymentModes) {
        const QSignalBlocker blocker(mode->comboBox());
        mode->setCurrentText(state.paymentMode());
    }

    const QString key = tableKey(state, m_narrow);
    // Rows are rebuilt only when something they show has changed. Typing a delivery charge alters
    // the totals but not the key, so the table with its focus and serial inputs stays as it is.
    if (key != m_tableKey) {
        m_tableKey = key;
        rebuildTable();
    }
    const BillEntryRow& entry = state.entryRow();
    showText(m_entryProduct, entry.productText);
    m_entryTotal->setText(data::shownRupeeText(state.entryRowTotal()));
    // The same row both adds and edits; while a line is being edited it offers a way to cancel,
    // and its add button is described as saving.
    m_entryCancel->setVisible(entry.editedLine.has_value());
    m_entryAdd->setToolTip(entry.editedLine ? QStringLiteral("Save Item") : QStringLiteral("Add Item"));

    // The summary is made anew each time, since the number of rows depends on the tax: eight when
    // it is split into two halves, seven with a single tax row.
    clearGrid(m_summary);
    const QList<SummaryRow> rows = state.summaryRows();
    constexpr int kSummaryColumns = 4;
    for (int index = 0; index < rows.size(); ++index) {
        const SummaryRow& row = rows.at(index);
        auto* cell = new QWidget;
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        const bool strong = row.style == SummaryStyle::Total || row.style == SummaryStyle::Alert;
        QLabel* label = colouredLabel(ui::Theme::mutedText, strong, 0.9);
        label->setText(row.label + QStringLiteral(": "));
        QLabel* value = colouredLabel(summaryColour(row.style), strong, row.style == SummaryStyle::Total ? 1.25 : 1.0);
        value->setObjectName(QStringLiteral("summaryValue"));
        value->setText(row.value);
        layout->addWidget(label);
        layout->addWidget(value);
        layout->addStretch();
        // Fills the grid row by row: index 5 goes to row 1, column 1. Eight rows of the summary
        // fill two grid rows exactly.
        m_summary->addWidget(cell, index / kSummaryColumns, index % kSummaryColumns);
    }
    const BillTotals totals = state.totals();
    m_narrowTotal->setText(data::shownRupeeText(totals.total));
    m_narrowBalance->setText(QStringLiteral("Balance Due: ") + data::shownRupeeText(totals.balanceDue));
    m_narrowPaid->setText(QStringLiteral("Paid: ") + data::shownRupeeText(totals.paid) + QStringLiteral(" (") +
                          state.paymentMode() + QLatin1Char(')'));

    // Every save button, in both footers, is off while the state says the bill cannot be saved or
    // while a save is running.
    for (QPushButton* main : m_mainButtons) {
        main->setText(state.mainButtonText());
        main->setEnabled(state.canSave() && !m_saving);
    }
    // An edited bill is not saved as a draft.
    const bool edits = state.mode() == BillEditorMode::Edit;
    for (QPushButton* draft : m_draftButtons) {
        draft->setEnabled(state.canSave() && !m_saving);
        draft->setVisible(!edits);
    }
    // Searches the whole page below this widget, so the paid fields of the narrow form and of both
    // footers are reached.
    for (QLineEdit* paid : findChildren<QLineEdit*>(QStringLiteral("paidAmount")))
        paid->setReadOnly(edits);
}

// Describes the table's rows from scratch: the linked job first, if there is one, then the product
// lines. refresh() calls it when the key has changed.
void BillEditorScreen::rebuildTable()
{
    QList<ui::LineItemsRow> rows;
    if (const std::optional<data::InwardEntry>& job = m_state->linkedJob()) {
        const QString name = QStringLiteral("Repair/Service: %1 (%2)").arg(job->equipment, job->productNameModel);
        const QString amount = data::shownRupeeText(job->finalBillAmount);
        const QString jobId = job->jobId;
        // The cells are made by a function that the table may call after this method has ended, so
        // it holds copies of the texts and no reference to the job.
        rows.append({.key = QStringList{name, jobId, amount}.join(QChar(0x1f)),
                     .cells = [this, name, jobId, amount]() -> QList<QWidget*> {
                         QToolButton* remove =
                             ui::glyphButton(ui::Glyph::Delete, ui::Theme::error, QStringLiteral("Remove Job"));
                         remove->setObjectName(QStringLiteral("unlinkJob"));
                         connect(remove, &QToolButton::clicked, this, [this] { m_state->unlinkInwardJob(); });
                         // A job counts as one piece, so its rate and its total are the same
                         // amount.
                         return {ui::LineItemsTable::buttonsCell({remove}),
                                 ui::LineItemsTable::textCell(name, true),
                                 ui::LineItemsTable::textCell(jobId),
                                 ui::LineItemsTable::textCell(QStringLiteral("1"), false, Qt::AlignRight),
                                 ui::LineItemsTable::amountCell(amount),
                                 ui::LineItemsTable::amountCell(amount, true)};
                     }});
    }

    // Without an edited line this is empty and equals no index, so no row is highlighted.
    const std::optional<qsizetype> edited = m_state->entryRow().editedLine;
    const QList<InvoiceEditorLine>& lines = m_state->lines();
    // The index counts product lines only: the first is 0 even below a job row. The callbacks keep
    // that number, which stays right because adding, removing or reordering different lines
    // changes the key and leads to new rows.
    for (int index = 0; index < lines.size(); ++index) {
        const InvoiceEditorLine& line = lines.at(index);
        rows.append(ui::LineItemsTable::productLineRow(
            {.name = line.product.name,
             .serial = line.serial,
             .quantity = line.quantity,
             .priceText = data::shownRupeeText(line.unitPrice),
             .totalText = data::shownRupeeText(double(line.quantity) * line.unitPrice),
             .edit = [this, index] { editLine(index); },
             .remove = [this, index] { m_state->removeBillLine(index); },
             .step = [this, index](int delta) { say(m_state->stepLineQuantity(index, delta)); },
             // The serial goes straight into the line; the table needs no redraw for it.
             .serialEdited = [state = m_state, index](const QString& text) { state->setLineSerial(index, text); },
             .highlighted = edited == index}));
    }
    // The entry row belongs to the wide layout; narrow windows add and edit lines through dialogs.
    m_table->setEntryRowShown(!m_narrow);
    m_table->setFitsNarrowRoom(m_narrow);
    m_table->setRows(rows);
}

// Takes the answer of a state method that may refuse a change: a text is shown as a failure, and
// an empty optional means there is nothing to tell.
void BillEditorScreen::say(const std::optional<QString>& message)
{
    if (message)
        ui::showMessage(this, *message, ui::Tone::Failure);
}

// Starts the state's loading and then emits started(), also after a failure, so whoever waits for
// the signal is not left hanging. If the screen was destroyed meanwhile, neither message nor
// signal is sent.
QCoro::Task<void> BillEditorScreen::runStart()
{
    QPointer<BillEditorScreen> self(this);
    try {
        // The task is held in a local variable, so it lives in the coroutine's frame until the
        // wait is over.
        auto starting = m_state->start();
        co_await starting;
    } catch (...) {
        if (self)
            ui::showMessage(this,
                            QStringLiteral("Failed to load the bill: ") + ui::failureReason(std::current_exception()),
                            ui::Tone::Failure);
    }
    if (self)
        emit started();
}

QCoro::Task<void> BillEditorScreen::pickJob()
{
    QPointer<BillEditorScreen> self(this);
    // A copy taken before the dialog opens: the row that comes back counts in this list, whatever
    // happens to the stored jobs in the meantime.
    const QList<data::InwardEntry> jobs = m_state->offeredJobs();
    ui::SearchableList list{.title = QStringLiteral("Link Inward Job"),
                            .searchHint = QStringLiteral("Search job..."),
                            .emptyText = QStringLiteral("No jobs found."),
                            .items = {kNoJobChoice}};
    // Row 0 is the entry for no job, so each job sits one row below its index: the job at index 1
    // is row 2. Row 0 remains marked when no offered job is the linked one.
    list.selectedRow = 0;
    for (int row = 0; row < jobs.size(); ++row) {
        list.items.append(jobChoiceText(jobs.at(row)));
        if (m_state->linkedJob() && m_state->linkedJob()->jobId == jobs.at(row).jobId)
            list.selectedRow = row + 1;
    }
    auto picking = ui::pickRowFromList(this, std::move(list));
    const std::optional<int> row = co_await picking;
    if (!self || !row)
        co_return;
    // Turns the row back into an index: row 2 links jobs.at(1), while row 0 passes no job.
    // Cancelling has returned above and leaves the link unchanged.
    m_state->linkInwardJob(*row > 0 && *row <= jobs.size() ? std::optional(jobs.at(*row - 1)) : std::nullopt);
}

QCoro::Task<void> BillEditorScreen::pickInvoiceDate()
{
    QPointer<BillEditorScreen> self(this);
    // The stored moment is turned into local time before the day is read. A bill made at 20:00 UTC
    // on the 3rd is already the 4th in India, where it is 01:30.
    const QDate initial = m_state->invoiceDate().moment.toLocalTime().date();
    auto picking = ui::pickDate(this, initial, kFirstBillDate, kLastBillDate);
    const std::optional<QDate> picked = co_await picking;
    if (self && picked)
        m_state->setInvoiceDate(*picked);
}

QCoro::Task<void> BillEditorScreen::editClient()
{
    QPointer<BillEditorScreen> self(this);
    // The client is copied and stays valid during the dialog. The company is a reference into the
    // session and is read before the first wait only.
    const std::optional<data::Client> client = m_state->selectedClient();
    const std::optional<data::Company>& company = m_scope.session().currentCompany();
    // The form needs a client to fill it and the id of a stored company; without either the button
    // does nothing.
    if (!client || !company || !company->id)
        co_return;
    auto editing = jobs::editClientInForm(this, client, *company->id, company->country);
    const std::optional<data::Client> edited = co_await editing;
    if (!self || !edited)
        co_return;
    // The holder reports its own failure on the console and keeps the old client.
    auto storing = edited->id ? m_scope.clients().updateClient(*edited) : m_scope.clients().addClient(*edited);
    co_await storing;
}

// Opens the product picker for the entry row with the row's present product marked. Cancelling
// leaves the row and the focus as they were.
QCoro::Task<void> BillEditorScreen::pickEntryProduct()
{
    QPointer<BillEditorScreen> self(this);
    auto picking = pickProduct(this, m_state->allProducts(), m_state->entryRow().productId);
    const std::optional<data::Product> picked = co_await picking;
    if (!self || !picked)
        co_return;
    say(m_state->chooseEntryRowProduct(*picked));
    // Asked after the choice has been applied. When a line is being edited the quantity is the
    // likely next input; otherwise the focus goes back to the product, ready for another pick.
    if (m_state->entryRow().editedLine)
        m_entryQuantity->setFocus(Qt::OtherFocusReason);
    else
        m_entryProduct->setFocus(Qt::OtherFocusReason);
}

// The narrow layout's way to add a line. The products are handed over as they are when the dialog
// opens, and the finished line is offered to the state, which may refuse it with a message.
QCoro::Task<void> BillEditorScreen::addItemFromDialog()
{
    QPointer<BillEditorScreen> self(this);
    auto asking = askLineItem(this, QStringLiteral("Add Item to Bill"), m_state->allProducts());
    const std::optional<InvoiceEditorLine> line = co_await asking;
    if (self && line)
        say(m_state->addLine(*line));
}

// Edits a line in the way the layout allows: wide windows lift it into the entry row and end
// there, while narrow ones open a dialog and write the three texts back afterwards.
QCoro::Task<void> BillEditorScreen::editLine(int index)
{
    if (!m_narrow) {
        m_state->takeLineIntoEntryRow(index);
        m_entryQuantity->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    if (index < 0 || index >= m_state->lines().size())
        co_return;
    QPointer<BillEditorScreen> self(this);
    // A copy, since the state's list can change while the dialog is open; it also serves below to
    // tell whether the index still means the same line.
    const InvoiceEditorLine line = m_state->lines().at(index);
    auto asking = ui::askLineItemTexts(new ui::LineItemDialog(
        line.product.name, {line.serial, QString::number(line.quantity), data::decimalText(line.unitPrice)}, this));
    const std::optional<ui::LineItemTexts> texts = co_await asking;
    // The line may have moved meanwhile: edit it only while it is the line the dialog showed.
    if (!self || !texts || index >= m_state->lines().size() ||
        m_state->lines().at(index).product.name != line.product.name)
        co_return;
    say(m_state->editBillLine(index, texts->serial, texts->quantity, texts->price));
}

// Reads the quotations, looks up their clients' names, lets the user choose one and loads it into
// the bill. Each wait can end with the screen gone, a failed read or a cancelled dialog, and each
// of these ends the action with the bill unchanged.
QCoro::Task<void> BillEditorScreen::chooseQuotation()
{
    QPointer<BillEditorScreen> self(this);
    auto reading = readOffered(QPointer<QWidget>(this), m_state->offeredQuotations(),
                               QStringLiteral("Failed to load quotations: "));
    const std::optional<QList<data::Quotation>> offered = co_await reading;
    if (!self || !offered)
        co_return;
    // Refers to the list in `offered`, which lives in the coroutine's frame, so it stays valid
    // through the waits below.
    const QList<data::Quotation>& quotations = *offered;
    if (quotations.isEmpty()) {
        ui::showMessage(this, QStringLiteral("No quotations found"));
        co_return;
    }
    auto naming = m_state->clientNames(clientIdsOf(quotations));
    const QHash<qint64, QString> names = co_await naming;
    if (!self)
        co_return;
    const QString unknown = QStringLiteral("Unknown Client");
    QList<LoadChoice> choices;
    choices.reserve(quotations.size());
    // Choices are added in the order of the quotations, which lets the chosen row serve as an
    // index into them later. A client without a known name gets the fallback text.
    for (const data::Quotation& quotation : quotations)
        choices.append({quotation.quotationNumber, names.value(quotation.clientId, unknown) +
                                                       QStringLiteral(" - Rs. ") +
                                                       data::amountText(quotation.totalAmount)});
    auto* dialog = new LoadChoiceDialog(QStringLiteral("Load Quotation"), choices, false, this);
    QPointer<LoadChoiceDialog> guard(dialog);
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    // The row is read only from a dialog that still exists and was accepted; -1 would mean that no
    // tile was tapped.
    if (!self || !guard || result != QDialog::Accepted || guard->chosenRow() < 0)
        co_return;
    const data::Quotation& chosen = quotations.at(guard->chosenRow());
    try {
        auto loading = m_state->loadQuotation(chosen);
        co_await loading;
    } catch (...) {
        if (self)
            ui::showMessage(this,
                            QStringLiteral("Failed to load quotation: ") + ui::failureReason(std::current_exception()),
                            ui::Tone::Failure);
    }
}

// Works like chooseQuotation(), with tiles that can also be deleted. A deletion ends this run
// through a rejected dialog, and deleteDraft() then starts a new one with a fresh list.
QCoro::Task<void> BillEditorScreen::chooseDraft()
{
    QPointer<BillEditorScreen> self(this);
    auto reading =
        readOffered(QPointer<QWidget>(this), m_state->draftBills(), QStringLiteral("Failed to load drafts: "));
    const std::optional<QList<data::Invoice>> offered = co_await reading;
    if (!self || !offered)
        co_return;
    const QList<data::Invoice>& drafts = *offered;
    if (drafts.isEmpty()) {
        ui::showMessage(this, QStringLiteral("No draft bills found"));
        co_return;
    }
    auto naming = m_state->clientNames(clientIdsOf(drafts));
    const QHash<qint64, QString> names = co_await naming;
    if (!self)
        co_return;
    const QString unknown = QStringLiteral("Unknown Client");
    QList<LoadChoice> choices;
    for (const data::Invoice& draft : drafts)
        choices.append({draft.invoiceNumber, names.value(draft.clientId, unknown) + QStringLiteral(" • ") +
                                                 data::shownRupeeText(draft.totalAmount) + QStringLiteral(" • ") +
                                                 ui::shownDay(draft.date.moment)});
    auto* dialog = new LoadChoiceDialog(QStringLiteral("Load Draft Bill"), choices, true, this);
    QPointer<LoadChoiceDialog> guard(dialog);
    // The lambda keeps its own copy of the drafts, so the row from the signal fits the list the
    // dialog was built from. The guard is null if the dialog has gone.
    connect(dialog, &LoadChoiceDialog::deleteRequested, this,
            [this, guard, drafts](int row, QWidget* button) { deleteDraft(guard.data(), drafts.at(row), button); });
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    if (!self || !guard || result != QDialog::Accepted || guard->chosenRow() < 0)
        co_return;
    // Copied, so the draft handed to the loading does not depend on the list.
    const data::Invoice chosen = drafts.at(guard->chosenRow());
    try {
        auto loading = m_state->loadDraft(chosen);
        co_await loading;
    } catch (...) {
        if (self)
            ui::showMessage(this,
                            QStringLiteral("Failed to load draft: ") + ui::failureReason(std::current_exception()),
                            ui::Tone::Failure);
    }
}

// Asks, deletes and reopens the list. The parameters are taken by value because the coroutine runs
// on after the signal's arguments are gone; the dialog and the button are guarded pointers, as
// either may be destroyed during a wait.
QCoro::Task<void> BillEditorScreen::deleteDraft(QPointer<QDialog> dialog, data::Invoice draft, QPointer<QWidget> button)
{
    QPointer<BillEditorScreen> self(this);
    ui::Confirmation question{.title = QStringLiteral("Delete Draft"),
                              .text = QStringLiteral("Delete draft '%1'?").arg(draft.invoiceNumber),
                              .confirmLabel = QStringLiteral("Delete"),
                              .cancelLabel = QStringLiteral("Cancel"),
                              .destructive = true};
    // The question stands over the list it was asked from, or over the screen if the list has been
    // closed.
    auto asking = ui::confirm(dialog ? static_cast<QWidget*>(dialog.data()) : this, question);
    const bool confirmed = co_await asking;
    // A "no" returns here and leaves the list of drafts open as it was.
    if (!self || !confirmed)
        co_return;
    ui::WriteOutcome outcome{.success = QStringLiteral("Draft '%1' deleted").arg(draft.invoiceNumber),
                             .failure = QStringLiteral("Failed to delete draft: ")};
    auto deleting = ui::awaitWrite(this, {button}, m_state->deleteDraft(draft), outcome);
    const bool deleted = co_await deleting;
    if (!self)
        co_return;
    // The list closes after a failed deletion too. Its rejection makes the waiting chooseDraft()
    // return without loading anything; a new list is opened only when the draft has really gone.
    if (dialog)
        dialog->reject();
    if (deleted)
        chooseDraft(); // started, not awaited: the shorter list, or "No draft bills found"
}

// Saves the bill as a draft or in full through the saver. m_saving is set before the first wait,
// so a second press while one save is running returns at once.
QCoro::Task<void> BillEditorScreen::save(bool draft)
{
    if (!m_saver || m_saving)
        co_return;
    QPointer<BillEditorScreen> self(this);
    // The copied pointer keeps the saver alive until the save has ended, even if the screen is
    // destroyed in the middle of it.
    const std::shared_ptr<BillSaver> saver = m_saver;
    m_saving = true;
    // Shows the save buttons as disabled straight away, since refresh() takes m_saving into
    // account.
    refresh();
    try {
        auto saving = saveFromEditor(self, saver, draft);
        co_await saving;
    } catch (...) {
        if (self)
            ui::showMessage(this, ui::failureReason(std::current_exception()), ui::Tone::Failure);
    }
    if (!self)
        co_return;
    // Reached after success and after a failure alike, so the buttons work again and a failed save
    // can be repeated.
    m_saving = false;
    refresh();
}

// Opens the editor on the page stack `from` belongs to, or on the application's own when there is
// none. With no stack at all it returns null before an editor is built, so callers must test the
// result.
BillEditorScreen* openBillEditor(QWidget* from, shell::AppScope& scope, std::optional<data::Invoice> invoice)
{
    ui::Navigator* navigator = from ? ui::Navigator::of(from) : nullptr;
    if (!navigator)
        navigator = ui::appNavigator();
    if (!navigator)
        return nullptr;
    auto* editor = new BillEditorScreen(scope, std::move(invoice));
    navigator->push(editor);
    return editor;
}

} // namespace larkmend::billing
