/*
 * Builds the settings page as a set of tabs, fills it from the current company's record and this
 * PC's settings, and writes both back with one save. Values without a plain text field, such as
 * the images, the country, the GST rate and the printer, are held in members: handlers write user
 * input into them and the refresh methods show them. The tabs must be built before the first
 * refresh, and filling waits for the event loop. Actions that wait for a dialog, a file or a store
 * are coroutines, which check that the screen still exists before they use it again.
 */
#include "shell/settings_screen.h"

#include "data/app_database.h"
#include "data/money.h"
#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/console.h"
#include "platform/image_picker.h"
#include "platform/printers.h"
#include "shell/app_root.h"
#include "shell/app_scope.h"
#include "shell/companies_state.h"
#include "shell/country_picker.h"
#include "shell/database_backup_actions.h"
#include "shell/page_permissions.h"
#include "shell/page_registry.h"
#include "shell/pc_settings.h"
#include "shell/session_state.h"
#include "ui/confirm_dialog.h"
#include "ui/drop_down_field.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/multi_line_field.h"
#include "ui/picker_field.h"
#include "ui/progress_circle.h"
#include "ui/signature_dialog.h"
#include "ui/state_selector_field.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "ui/write_outcome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace larkmend::shell {

namespace {

// At this window width and narrower the save action is an icon button.
constexpr int kIconSaveAtMostWidth = 600;
constexpr int kCardMaxWidth = 800;
// Side of the square logo preview and also the height of the signature preview, so the two boxes
// line up.
constexpr int kLogoSize = 96;
constexpr QSize kSignatureSize(220, kLogoSize);

const QString kIndia = QStringLiteral("India");
// Entry 0 of the printer list, which moves the installed printers up by one: m_printers[0] is
// entry 1.
const QString kNoPrinter = QStringLiteral("None (Show System Print Dialog)");
// Written with one decimal because refreshGst finds the held rate by comparing text: rateText
// turns 18 into "18.0", which matches, while "18" would not.
const std::array<QString, 5> kRateChoices = {QStringLiteral("0.0"), QStringLiteral("5.0"), QStringLiteral("12.0"),
                                             QStringLiteral("18.0"), QStringLiteral("28.0")};
const QString kFallbackRate = QStringLiteral("18.0");

// The initialiser is what counts here: it registers the factory of this screen under the settings
// page's key while the program's statics are set up.
const bool settingsScreenRegistered = registerPageScreen(page::settings, &makeScreen<SettingsScreen>);

ui::TextField* textField(const QString& label, const QString& hint = {})
{
    auto* field = new ui::TextField(label);
    field->setHint(hint);
    return field;
}

QLabel* heading(const QString& text, double scale = 1.15)
{
    auto* label = new QLabel(text);
    label->setFont(ui::boldFont(label->font(), scale));
    label->setWordWrap(true);
    return label;
}

QLabel* note(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    return label;
}

// Equal stretch gives both widgets the same width, and top alignment keeps them level when one is
// taller. The row has no parent yet; the caller adds it to a column, which takes it over.
QHBoxLayout* sideBySide(QWidget* left, QWidget* right)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    return row;
}

// A tab's page: a card at most 800 wide, centred, in a vertically scrolling area. Answers the card's column.
QWidget* tabPage(QVBoxLayout*& column)
{
    auto* scroll = new QScrollArea;
    // Lets the content follow the width of the area; otherwise it would stay at its preferred size
    // and the card could not shrink or grow with the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* centred = new QHBoxLayout(content);
    centred->setContentsMargins(16, 16, 16, 16);
    auto* card = new QFrame;
    card->setProperty("card", true);
    card->setMaximumWidth(kCardMaxWidth);
    column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    auto* cardColumn = new QVBoxLayout;
    cardColumn->addWidget(card);
    // Takes the spare height, so the card of a short tab is only as tall as its content.
    cardColumn->addStretch();
    centred->addStretch();
    // The large factor gives the card the width first; the plain stretches on both sides share
    // only what is left beyond its maximum, which keeps it in the middle.
    centred->addLayout(cardColumn, 100);
    centred->addStretch();
    scroll->setWidget(content);
    return scroll;
}

QPushButton* outlinedButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setProperty("variant", QStringLiteral("outlined"));
    return button;
}

// An empty answer means valid. Without the India rule any text that is not blank passes; with it
// "98765 43210" fails, because trimming removes only the outer spaces.
QString mobileMessage(const QString& value, bool india)
{
    static const QRegularExpression tenDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{10}")));
    const QString mobile = value.trimmed();
    if (mobile.isEmpty())
        return QStringLiteral("Mobile number is required");
    if (india && !tenDigits.match(mobile).hasMatch())
        return QStringLiteral("Mobile number must be exactly 10 digits");
    return {};
}

// The number is optional, so blank text is valid. For India only the length after trimming is
// checked, not the characters.
QString gstinMessage(const QString& value, bool india)
{
    const QString gstin = value.trimmed();
    if (!gstin.isEmpty() && india && gstin.size() != 15)
        return QStringLiteral("GSTIN must be exactly 15 characters");
    return {};
}

// A counter is a whole number of 0 or more; left empty it restarts at 1.
QString counterMessage(const QString& value)
{
    // Fifteen digits at most, so the largest accepted value, 999999999999999, still fits a 64-bit
    // integer. A sign, a decimal point or a space between digits fails the match.
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,15}")));
    const QString text = value.trimmed();
    if (!text.isEmpty() && !whole.match(text).hasMatch())
        return QStringLiteral("Enter a whole number of 0 or more");
    return {};
}

QString upiMessage(const QString& value)
{
    // Checks the shape only: neither side may contain "@", so exactly one is accepted. "ab@upi"
    // passes and "a@upi" fails, because the first part needs two characters. Blank text passes
    // below, since the ID is optional.
    static const QRegularExpression upi(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]{2,256}@[A-Za-z0-9.-]{2,64}")));
    const QString text = value.trimmed();
    if (!text.isEmpty() && !upi.match(text).hasMatch())
        return QStringLiteral("Enter a valid UPI ID, e.g. mobile@upi");
    return {};
}

// The rate as the field holds it: "18.0" for 18, "7.5" for 7.5.
QString rateText(double rate)
{
    // The cast drops the fraction, so only a whole rate equals its own cast; it gets the one
    // decimal that the entries of kRateChoices carry. Other rates are written without padding
    // zeros. The rate has to lie within the range of qint64 for the cast to be defined.
    if (rate == static_cast<double>(static_cast<qint64>(rate)))
        return QString::number(rate, 'f', 1);
    return QString::number(rate, 'g', 15);
}

// Answers a null pixmap both for empty text and for bytes that cannot be read as an image, so
// callers need a single isNull test.
QPixmap decodedImage(const QString& base64)
{
    QPixmap image;
    if (!base64.isEmpty())
        image.loadFromData(QByteArray::fromBase64(base64.toLatin1()));
    return image;
}

// The image cropped to fill a square.
QPixmap squareCrop(const QPixmap& image, int side)
{
    // The shorter side is scaled to the square's side and the longer one sticks out: 400 by 200
    // becomes 192 by 96 for a side of 96.
    const QPixmap scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Half of the surplus is cut off at each end: 192 wide leaves 96 over, so the copy starts 48
    // pixels in. The direction without surplus starts at 0.
    return scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side);
}

} // namespace

SettingsScreen::SettingsScreen(AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_session(scope.session())
    , m_companies(scope.companies())
    , m_pcSettings(scope.pcSettings())
    , m_tabs(new QTabWidget(this))
    , m_saveButton(new QPushButton(ui::glyphIcon(ui::Glyph::Save, ui::Theme::card), QStringLiteral("Save Settings")))
    , m_saveProgress(new ui::ProgressCircle(18))
{
    setObjectName(QStringLiteral("settingsScreen"));
    m_saveButton->setObjectName(QStringLiteral("saveSettings"));
    m_saveButton->setToolTip(QStringLiteral("Save Settings"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveSettings(); });
    // A submit from the form takes the same path as the button; saveSettings returns at once while
    // a save is running.
    m_form.setSubmit([this] { saveSettings(); });

    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(true);
    // setTabVisible below addresses tabs by position, so the order here has to agree with the
    // values of AiFeatures and Database. Inserting or moving a tab means changing them too.
    m_tabs->addTab(companyProfileTab(), QStringLiteral("Company Profile"));
    m_tabs->addTab(documentConfigTab(), QStringLiteral("Document Config"));
    m_tabs->addTab(termsTab(), QStringLiteral("Terms"));
    // "&&" shows one ampersand; a single one would mark a keyboard shortcut.
    m_tabs->addTab(billingTaxesTab(), QStringLiteral("Billing && Taxes"));
    m_tabs->addTab(printingTab(), QStringLiteral("Printing"));
    m_tabs->addTab(aiFeaturesTab(), QStringLiteral("AI Features"));
    m_tabs->addTab(databaseTab(), QStringLiteral("Database"));
    // The key is a credential of the whole installation and an import replaces every company's data: staff whose
    // list grants "settings" see neither.
    const bool administrator = hasRole(m_session.currentUser(), Role::Admin);
    // A hidden tab keeps its position and its widgets. That is why fill and saveSettings can use
    // m_aiKey whatever the user's role is.
    m_tabs->setTabVisible(AiFeatures, administrator);
    m_tabs->setTabVisible(Database, administrator);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(24, 16, 24, 8);
    auto* title = heading(QStringLiteral("Settings & Configuration"), 1.5);
    title->setWordWrap(false);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(m_saveProgress);
    titleRow->addWidget(m_saveButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(titleRow);
    layout->addWidget(m_tabs, 1);

    // These calls read widgets from several tabs, so they have to come after the tabs are built.
    // They give the page a consistent look before it is filled: placeholders for missing images
    // and a printer list with its first entry.
    refreshImages();
    refreshGst();
    refreshPrinting();
    refreshSaveButton();
    // Filled after the first frame, from what the session and this PC's settings hold then.
    QTimer::singleShot(0, this, [this] { fill(); });
}

QWidget* SettingsScreen::companyProfileTab()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(column);

    m_logoPreview = new QLabel;
    m_logoPreview->setObjectName(QStringLiteral("logoPreview"));
    m_logoPreview->setFixedSize(kLogoSize, kLogoSize);
    m_logoPreview->setAlignment(Qt::AlignCenter);
    m_logoPreview->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 8px;")
                                     .arg(ui::cssColor(ui::Theme::fieldFill), ui::cssColor(ui::Theme::border)));
    auto* uploadLogo = outlinedButton(QStringLiteral("Upload Logo"));
    // The flag picks the target: true replaces the logo, false the signature.
    connect(uploadLogo, &QPushButton::clicked, this, [this] { uploadImage(true); });
    auto* logoColumn = new QVBoxLayout;
    logoColumn->addWidget(heading(QStringLiteral("Company Logo"), 1.0));
    logoColumn->addWidget(m_logoPreview);
    logoColumn->addWidget(uploadLogo, 0, Qt::AlignLeft);
    logoColumn->addStretch();

    m_signaturePreview = new QLabel;
    m_signaturePreview->setObjectName(QStringLiteral("signaturePreview"));
    m_signaturePreview->setFixedSize(kSignatureSize);
    m_signaturePreview->setAlignment(Qt::AlignCenter);
    // Takes over the logo preview's frame, which therefore has to be styled first.
    m_signaturePreview->setStyleSheet(m_logoPreview->styleSheet());
    auto* uploadSignature = outlinedButton(QStringLiteral("Upload Image"));
    connect(uploadSignature, &QPushButton::clicked, this, [this] { uploadImage(false); });
    auto* drawSignature = outlinedButton(QStringLiteral("Draw Signature"));
    connect(drawSignature, &QPushButton::clicked, this, [this] { drawSignatureImage(); });
    auto* signatureButtons = new QHBoxLayout;
    signatureButtons->addWidget(uploadSignature);
    signatureButtons->addWidget(drawSignature);
    signatureButtons->addStretch();
    auto* signatureColumn = new QVBoxLayout;
    signatureColumn->addWidget(heading(QStringLiteral("Authorised Signatory"), 1.0));
    signatureColumn->addWidget(m_signaturePreview);
    signatureColumn->addLayout(signatureButtons);
    signatureColumn->addStretch();

    auto* images = new QHBoxLayout;
    images->setSpacing(32);
    images->addLayout(logoColumn);
    images->addLayout(signatureColumn);
    images->addStretch();
    column->addLayout(images);

    m_name = textField(QStringLiteral("Company Name"));
    m_name->setValidator(ui::notBlank(QStringLiteral("Company name is required")));
    m_countryField = new ui::PickerField(QStringLiteral("Country"));
    m_countryField->setValue(m_country);
    connect(m_countryField, &ui::PickerField::pickRequested, this, [this] { chooseCountry(); });
    m_address = new ui::MultiLineField(QStringLiteral("Address"), 3);
    m_email = textField(QStringLiteral("Email"));
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_mobile = textField(QStringLiteral("Mobile"));
    m_mobile->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The India rules follow the country stored for the company, not the one chosen before saving.
    m_mobile->setValidator([this](const QString& value) {
        // Read when the validator runs, not when the tab is built, so the rule follows the record
        // the session holds at that time. With no current company only the check for an empty
        // number remains.
        const auto& company = m_session.currentCompany();
        return mobileMessage(value, company && company->country == kIndia);
    });
    m_stateField = new ui::StateSelectorField(m_country, QString());
    m_gstin = textField(QStringLiteral("GSTIN"));
    // Uses the stored country like the mobile number: picking India in the form adds the length
    // check only after that choice has been saved.
    m_gstin->setValidator([this](const QString& value) {
        const auto& company = m_session.currentCompany();
        return gstinMessage(value, company && company->country == kIndia);
    });
    m_website = textField(QStringLiteral("Website"));

    column->addWidget(m_name);
    column->addWidget(m_countryField);
    column->addWidget(m_address);
    column->addLayout(sideBySide(m_email, m_mobile));
    column->addLayout(sideBySide(m_stateField, m_gstin));
    column->addWidget(m_website);
    // Joining the form is what lets a validator stop a save. The other fields of this tab are
    // given no validator here and stay out of it.
    for (ui::FormField* field : {static_cast<ui::FormField*>(m_name), static_cast<ui::FormField*>(m_mobile),
                                 static_cast<ui::FormField*>(m_gstin)})
        m_form.add(field);
    return page;
}

QWidget* SettingsScreen::documentConfigTab()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(column);
    column->addWidget(heading(QStringLiteral("Document Identifiers")));
    column->addWidget(note(QStringLiteral("Define prefixes or styles for Jobs and Billings, e.g., 'LM-2024-'")));
    m_jobIdStyle = textField(QStringLiteral("Job ID Prefix/Style"));
    m_jobIdStart = textField(QStringLiteral("Job ID Start Number"));
    m_billingIdStyle = textField(QStringLiteral("Billing ID Prefix/Style"));
    m_billingIdStart = textField(QStringLiteral("Billing ID Start Number"));
    for (ui::TextField* counter : {m_jobIdStart, m_billingIdStart}) {
        // The hint only suggests a suitable on-screen keyboard; the validator on the next line is
        // what refuses other characters.
        counter->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
        counter->setValidator(counterMessage);
        m_form.add(counter);
    }
    column->addLayout(sideBySide(m_jobIdStyle, m_jobIdStart));
    column->addLayout(sideBySide(m_billingIdStyle, m_billingIdStart));
    column->addSpacing(8);
    column->addWidget(heading(QStringLiteral("External Links")));
    m_reviewLink = textField(QStringLiteral("Google Review Link"), QStringLiteral("https://g.page/r/..."));
    column->addWidget(m_reviewLink);
    return page;
}

QWidget* SettingsScreen::termsTab()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(column);
    column->addWidget(heading(QStringLiteral("Terms & Conditions (Printed on Slips)")));
    m_termsInward = new ui::MultiLineField(QStringLiteral("Inward Slip Terms"), 4);
    m_termsOutward = new ui::MultiLineField(QStringLiteral("Outward Slip Terms"), 4);
    m_termsPayment = new ui::MultiLineField(QStringLiteral("Payment Slip Terms"), 4);
    m_termsBill = new ui::MultiLineField(QStringLiteral("Billing Invoice Terms"), 4);
    // These texts have no rule to meet, so they are not added to the form and cannot block a save.
    for (ui::MultiLineField* terms : {m_termsInward, m_termsOutward, m_termsPayment, m_termsBill})
        column->addWidget(terms);
    return page;
}

QWidget* SettingsScreen::billingTaxesTab()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(column);
    column->addWidget(heading(QStringLiteral("Billing & Taxes")));
    column->addWidget(note(QStringLiteral("Manage your billing preferences and GST Tax configurations globally.")));
    m_upiId = textField(QStringLiteral("Business UPI ID"), QStringLiteral("e.g. mobile@upi or businessname@bank"));
    m_upiId->setValidator(upiMessage);
    m_form.add(m_upiId);
    column->addWidget(m_upiId);
    column->addWidget(note(
        QStringLiteral("If provided, a QR code will automatically be generated on Bill Invoices and Payment Slips.")));

    // One container for the GST widgets, so that refreshGst can hide them together when the
    // company is not in India.
    m_gstControls = new QWidget;
    auto* gst = new QVBoxLayout(m_gstControls);
    gst->setContentsMargins(0, 8, 0, 0);
    gst->setSpacing(10);
    m_gstSwitch = new QCheckBox(QStringLiteral("Enable GST Features"));
    m_gstSwitch->setFont(ui::boldFont(m_gstSwitch->font()));
    // Answers the user's clicks. refreshGst blocks the signals of the switch while it sets it, so
    // the call below does not lead back here.
    connect(m_gstSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_gstEnabled = on;
        refreshGst();
    });
    gst->addWidget(m_gstSwitch);
    gst->addWidget(note(QStringLiteral("Turn on/off GST input fields in Invoices, Quotations, and Purchases.")));
    m_gstRate = new ui::DropDownField(QStringLiteral("Default GST Rate (%)"));
    QStringList choices;
    // The percent sign belongs to the shown text only. refreshGst adds the same sign to select an
    // entry, so the two places have to change together.
    for (const QString& choice : kRateChoices)
        choices << choice + QLatin1Char('%');
    m_gstRate->setItems(choices);
    // The signal comes from a user's pick and not from a change made in code, so the entry that
    // refreshGst selects does not overwrite the held rate. The index fits kRateChoices because the
    // entries were added in its order.
    connect(m_gstRate->comboBox(), &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(kRateChoices.size()))
            m_gstRateText = kRateChoices[index];
    });
    gst->addWidget(m_gstRate);
    column->addWidget(m_gstControls);
    return page;
}

QWidget* SettingsScreen::printingTab()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(column);
    column->addWidget(heading(QStringLiteral("Default Printer Settings")));
    column->addWidget(note(QStringLiteral("Select a system printer to enable fast one-click printing. Includes USB, "
                                          "Network, and Wi-Fi printers.")));
    m_printer = new ui::DropDownField(QStringLiteral("Default Printer"));
    m_printer->comboBox()->setPlaceholderText(QStringLiteral("Select a Printer"));
    // Entry 0 or no entry (-1) clears the choice; entry 2 takes m_printers[1]. An index past the
    // list changes nothing.
    connect(m_printer->comboBox(), &QComboBox::activated, this, [this](int index) {
        if (index <= 0)
            m_printerName.reset();
        else if (index - 1 < m_printers.size())
            m_printerName = m_printers.at(index - 1);
        // Brings the direct print switch in line, which can be used only while a printer is
        // chosen.
        refreshPrinting();
    });
    column->addWidget(m_printer);
    m_directPrintSwitch = new QCheckBox(QStringLiteral("Enable Direct Print (Bypass Preview)"));
    m_directPrintSwitch->setFont(ui::boldFont(m_directPrintSwitch->font()));
    connect(m_directPrintSwitch, &QCheckBox::toggled, this, [this](bool on) { m_directPrint = on; });
    column->addWidget(m_directPrintSwitch);
    column->addWidget(note(QStringLiteral(
        "If a default printer is selected, hitting 'Print' anywhere in the app will send the document directly to "
        "the printer without opening the PDF preview screen.")));
    return page;
}

QWidget* SettingsScreen::aiFeaturesTab()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(column);
    column->addWidget(heading(QStringLiteral("Gemini AI Integration")));
    column->addWidget(note(QStringLiteral(
        "Set your Google Gemini API Key here. This is required for features like AI OCR Bill Extraction.")));
    m_aiKey = textField(QStringLiteral("Gemini API Key"), QStringLiteral("AIzaSy..."));
    // Masked, with the eye button to check what was typed.
    m_aiKey->setObscured(true);
    column->addWidget(m_aiKey);
    column->addWidget(note(QStringLiteral("Note: The API key is stored locally on this device.")));
    return page;
}

QWidget* SettingsScreen::databaseTab()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(column);
    column->addWidget(heading(QStringLiteral("Local Storage Controls")));
    column->addWidget(note(QStringLiteral(
        "Export database backups to share or secure records externally. Import previous database archives to replace "
        "current local tables. Make sure you back up records regularly.")));
    // Both buttons are kept as members because each action disables its own while the backup work
    // runs, so that a second click cannot start it again.
    m_exportButton =
        new QPushButton(ui::glyphIcon(ui::Glyph::Download, ui::Theme::card), QStringLiteral("Export Backup"));
    m_importButton = outlinedButton(QStringLiteral("Import / Restore Backup"));
    m_importButton->setIcon(ui::glyphIcon(ui::Glyph::UploadFile, ui::Theme::primary));
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportBackup(); });
    connect(m_importButton, &QPushButton::clicked, this, [this] { importBackup(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_exportButton, 1);
    buttons->addWidget(m_importButton, 1);
    column->addLayout(buttons);
    return page;
}

// Copies the stored values into fields and members, and leaves the page as built when no company
// is current. The members are set before the refreshes that read them. Running it again would
// replace edits that have not been saved.
void SettingsScreen::fill()
{
    const std::optional<data::Company>& current = m_session.currentCompany();
    if (!current)
        return;
    const data::Company& company = *current;
    m_name->setText(company.name);
    m_address->setText(company.address);
    m_email->setText(company.email);
    m_mobile->setText(company.mobile);
    m_gstin->setText(company.gstin);
    m_website->setText(company.website);
    m_logo = company.logoBase64;
    m_signature = company.signatureBase64;
    m_country = company.country;
    m_countryField->setValue(m_country);
    m_stateField->setCountry(m_country);
    m_stateField->setValue(company.state);
    m_jobIdStyle->setText(company.jobIdStyle);
    // The text as filled in is remembered as the baseline that saveSettings compares the field
    // with, to tell whether the user changed the counter.
    m_filledJobIdStart = QString::number(company.jobIdStart);
    m_jobIdStart->setText(m_filledJobIdStart);
    m_billingIdStyle->setText(company.billingIdStyle);
    m_filledBillingIdStart = QString::number(company.billingIdStart);
    m_billingIdStart->setText(m_filledBillingIdStart);
    m_reviewLink->setText(company.googleReviewLink);
    m_aiKey->setText(m_pcSettings.geminiApiKey());
    // Held as text so that it can be matched with kRateChoices; saveSettings turns it back into a
    // number.
    m_gstRateText = rateText(m_pcSettings.defaultGstPercentage());
    m_upiId->setText(company.upiId);
    m_gstEnabled = m_pcSettings.isGstEnabled();
    m_termsInward->setText(company.termsInward);
    m_termsOutward->setText(company.termsOutward);
    m_termsPayment->setText(company.termsPayment);
    m_termsBill->setText(company.termsBill);
    m_printerName = m_pcSettings.defaultPrinterName();
    m_directPrint = m_pcSettings.enableDirectPrint();
    refreshImages();
    refreshGst();
    refreshPrinting();
    // Comes after m_printerName is set, because loadPrinters ends with a refresh that looks for
    // that name in the new list.
    loadPrinters();
}

// Failing to list the printers is not fatal: the error goes to the console, the list becomes empty
// and the chosen name in m_printerName is left alone.
void SettingsScreen::loadPrinters()
{
    try {
        m_printers = platform::Printers::instance().names();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error loading printers: ") + platform::describeError(error));
        m_printers.clear();
    }
    refreshPrinting();
}

void SettingsScreen::refreshImages()
{
    const QPixmap logo = decodedImage(m_logo);
    // Null stands for no logo as well as for data that cannot be decoded; both show the
    // placeholder icon.
    if (logo.isNull()) {
        m_logoPreview->setPixmap(ui::glyphIcon(ui::Glyph::Business, ui::Theme::mutedText).pixmap(40, 40));
    } else {
        m_logoPreview->setPixmap(squareCrop(logo, kLogoSize));
    }
    const QPixmap signature = decodedImage(m_signature);
    if (signature.isNull()) {
        m_signaturePreview->setPixmap(QPixmap());
        // A label shows either a picture or a text. Setting the text replaces the picture, and a
        // signature set later replaces the text again.
        m_signaturePreview->setText(QStringLiteral("No Signature"));
    } else {
        // Fitted whole instead of cropped, since a signature must stay readable to its ends. The
        // limit is 212 by 88 in a box of 220 by 96, which leaves at least 4 pixels free on each
        // side.
        m_signaturePreview->setPixmap(
            signature.scaled(kSignatureSize - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

// Shows the held GST values. Visibility depends on the stored country, so saveSettings calls this
// again after a save that may have changed it.
void SettingsScreen::refreshGst()
{
    const std::optional<data::Company>& company = m_session.currentCompany();
    m_gstControls->setVisible(company && company->country == kIndia);
    // Without this, setChecked could emit toggled, whose handler calls this method again.
    const QSignalBlocker blocking(m_gstSwitch);
    m_gstSwitch->setChecked(m_gstEnabled);
    m_gstRate->setVisible(m_gstEnabled);
    const auto shown = std::find(kRateChoices.cbegin(), kRateChoices.cend(), m_gstRateText);
    // A held rate of 7.5 has no entry, so the fallback entry is selected. Only the display falls
    // back: m_gstRateText keeps its value until the user picks another rate.
    const QString choice = shown != kRateChoices.cend() ? *shown : kFallbackRate;
    m_gstRate->setCurrentText(choice + QLatin1Char('%'));
}

// Rebuilds the list from m_printers and selects the held printer, so it has to run after either of
// them changes.
void SettingsScreen::refreshPrinting()
{
    QComboBox* combo = m_printer->comboBox();
    // Emptying and refilling the list moves its current index several times; the signals stay
    // blocked until the method ends.
    const QSignalBlocker blocking(combo);
    combo->clear();
    combo->addItem(kNoPrinter);
    combo->addItems(m_printers);
    // A stored printer that is no longer installed stays the default until another entry is picked.
    const qsizetype listed = m_printerName ? m_printers.indexOf(*m_printerName) : -1;
    // One more than the position in m_printers, because the entry for no printer comes first:
    // position 1 selects entry 2, and -1 selects entry 0.
    combo->setCurrentIndex(listed >= 0 ? int(listed) + 1 : 0);
    const QSignalBlocker blockingSwitch(m_directPrintSwitch);
    m_directPrintSwitch->setChecked(m_directPrint);
    // An empty stored name counts as no printer. The name is tested rather than the list, so a
    // chosen printer that is not listed at the moment still leaves the switch usable.
    m_directPrintSwitch->setEnabled(m_printerName && !m_printerName->isEmpty());
}

// The look of the button depends on m_saving and on the window's width, so this has to run after a
// change of either.
void SettingsScreen::refreshSaveButton()
{
    // Measures the top-level window, not this page: at 600 the button shows its icon alone, at 601
    // it shows text. Without a parent the screen is its own window, and a later resize sets the
    // matching form.
    const bool iconOnly = window()->width() <= kIconSaveAtMostWidth;
    m_saveButton->setEnabled(!m_saving);
    m_saveProgress->setVisible(m_saving);
    if (iconOnly) {
        m_saveButton->setText(QString());
        // In the narrow form the icon goes too while saving; the progress circle beside the button
        // is then the sign that work is under way.
        m_saveButton->setIcon(m_saving ? QIcon() : ui::glyphIcon(ui::Glyph::Save, ui::Theme::card));
    } else {
        m_saveButton->setText(m_saving ? QStringLiteral("Saving...") : QStringLiteral("Save Settings"));
        m_saveButton->setIcon(ui::glyphIcon(ui::Glyph::Save, ui::Theme::card));
    }
}

void SettingsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshSaveButton();
}

// Searches by ancestry because a field sits deep inside its tab, below the scroll area and the
// card. A field outside the tabs leaves the current tab as it is.
void SettingsScreen::showTabOf(const QWidget* field)
{
    for (int index = 0; index < m_tabs->count(); ++index) {
        if (m_tabs->widget(index)->isAncestorOf(field)) {
            m_tabs->setCurrentIndex(index);
            return;
        }
    }
}

// Changes the form only; the stored country, and the India rules with it, change with the next
// save. A dismissed picker leaves everything as it was.
QCoro::Task<void> SettingsScreen::chooseCountry()
{
    // Becomes null when the screen is destroyed, which can happen while the coroutine waits. It
    // has to be tested before a member is used after a wait.
    QPointer<SettingsScreen> self(this);
    auto picking = pickCountry(this, m_country);
    const std::optional<QString> picked = co_await picking;
    if (!self || !picked)
        co_return;
    m_country = *picked;
    m_countryField->setValue(m_country);
    m_stateField->setCountry(m_country);
}

// Puts the picked file's bytes into the chosen member as Base64 text and shows them; saveSettings
// is what stores them. An error is written to the console and the previous image stays.
QCoro::Task<void> SettingsScreen::uploadImage(bool logo)
{
    QPointer<SettingsScreen> self(this);
    try {
        auto picking = platform::pickPhoto(platform::ImagePicker::instance(), platform::ImageSource::Gallery);
        const std::optional<QString> file = co_await picking;
        if (!file)
            co_return;
        // The function owns a copy of the path and touches neither the screen nor a widget, so it
        // can run apart from both and outlast the screen.
        auto reading = platform::runInBackground<QByteArray>([path = *file] {
            QFile image(path);
            if (!image.open(QIODevice::ReadOnly))
                throw platform::AppError(QStringLiteral("Cannot open %1: %2").arg(path, image.errorString()));
            return image.readAll();
        });
        const QByteArray bytes = co_await reading;
        // The first test of the pointer comes here because nothing between the first wait and this
        // line uses the screen.
        if (!self)
            co_return;
        (logo ? m_logo : m_signature) = QString::fromLatin1(bytes.toBase64());
        refreshImages();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error picking image: ") + platform::describeError(error));
    }
}

// Writes to the same member as an uploaded signature, so the later of the two replaces the
// earlier. Cancelling the drawing keeps the present one.
QCoro::Task<void> SettingsScreen::drawSignatureImage()
{
    QPointer<SettingsScreen> self(this);
    auto drawing = ui::drawSignature(this);
    const std::optional<QByteArray> png = co_await drawing;
    if (!self || !png)
        co_return;
    m_signature = QString::fromLatin1(png->toBase64());
    refreshImages();
}

// Validates, copies every value it needs, then stores the company, the PC settings and the key in
// that order. Because the copying is done before the first wait, edits made during the save are
// not part of it, and the writing can go on after the screen is closed.
QCoro::Task<void> SettingsScreen::saveSettings()
{
    // The disabled button is not enough, since the form can submit as well.
    if (m_saving)
        co_return;
    if (!m_form.validate()) {
        // Leads the user to the first field found with a message. Its tab is opened before the
        // focus is set, because a field on a tab that is not shown cannot be seen or typed into.
        for (ui::FormField* field : findChildren<ui::FormField*>()) {
            if (!field->message().isEmpty()) {
                showTabOf(field);
                field->focusInput();
                break;
            }
        }
        co_return;
    }
    const std::optional<data::Company>& current = m_session.currentCompany();
    if (!current)
        co_return;

    QPointer<SettingsScreen> self(this);
    // The two states may outlive the screen or go before it, so each has its own guard, and the
    // code after a wait reaches them through these pointers instead of the screen's members.
    QPointer<CompaniesState> companies(&m_companies);
    QPointer<PcSettings> pcSettings(&m_pcSettings);
    // Set before the first wait, so that a second click or submit meanwhile finds it and returns.
    m_saving = true;
    refreshSaveButton();

    // Starting from the stored record keeps whatever this page does not edit. It has to be a copy:
    // the session may replace its record while the save waits, and the reference would then show
    // other values.
    data::Company company = *current;
    company.name = m_name->text().trimmed();
    company.address = m_address->text();
    company.email = m_email->text();
    company.mobile = m_mobile->text();
    company.state = m_stateField->value();
    company.gstin = m_gstin->text();
    company.website = m_website->text();
    company.logoBase64 = m_logo;
    company.signatureBase64 = m_signature;
    company.country = m_country;
    company.jobIdStyle = m_jobIdStyle->text();
    company.jobIdStart = data::readQuantity(m_jobIdStart->text());
    company.billingIdStyle = m_billingIdStyle->text();
    company.billingIdStart = data::readQuantity(m_billingIdStart->text());
    company.googleReviewLink = m_reviewLink->text().trimmed();
    company.upiId = m_upiId->text().trimmed();
    company.termsInward = m_termsInward->text().trimmed();
    company.termsOutward = m_termsOutward->text();
    company.termsPayment = m_termsPayment->text();
    company.termsBill = m_termsBill->text();
    // Bills and jobs raise the counters while this page is open: only a counter the user changed is written.
    const QString jobIdStart = m_jobIdStart->text();
    const QString billingIdStart = m_billingIdStart->text();
    // With 41 filled in, a field still reading 41 gives false even if the stored counter has moved
    // on to 45; a field changed to 100 gives true.
    const data::CounterWrites counters{.jobIdStart = jobIdStart != m_filledJobIdStart,
                                       .billingIdStart = billingIdStart != m_filledBillingIdStart};
    const QString aiKey = m_aiKey->text().trimmed();
    // Local copies, because the members are out of reach once the screen is gone, and a switch
    // flipped during a wait should not end up in a half-finished save.
    const bool gstEnabled = m_gstEnabled;
    const double rate = data::readAmount(m_gstRateText);
    const std::optional<QString> printer = m_printerName;
    const bool directPrint = m_directPrint;

    QString failure;
    try {
        // Goes first because the other steps depend on it: if it throws, for example over a
        // company name already in use, neither the PC settings nor the key is written.
        auto updating = companies->updateCompany(company, counters);
        co_await updating;
        // Tested after each wait, since the settings object may have been destroyed in the
        // meantime and the next step would call into it.
        if (!pcSettings)
            co_return;
        auto storingGst = pcSettings->setGstSettings(gstEnabled, rate);
        co_await storingGst;
        if (!pcSettings)
            co_return;
        auto storingPrinter = pcSettings->savePrinterSettings(printer, directPrint);
        co_await storingPrinter;
    } catch (...) {
        // Kept as text and shown further down, after the test that the screen is still there to
        // show it.
        failure = ui::failureReason(std::current_exception());
    }
    // The key lives in the system's protected storage, which a PC may lack: it is written only when it changed,
    // and its failure is said on its own, after everything else has been stored.
    QString keyFailure;
    if (failure.isEmpty() && pcSettings && aiKey != pcSettings->geminiApiKey()) {
        try {
            auto storingKey = pcSettings->setGeminiApiKey(aiKey);
            co_await storingKey;
        } catch (...) {
            keyFailure = ui::failureReason(std::current_exception());
        }
    }
    // The writing above does not need the screen, but the rest does: it resets the button and
    // reports the outcome.
    if (!self)
        co_return;
    m_saving = false;
    refreshSaveButton();
    if (!failure.isEmpty()) {
        // This is the wording SQLite uses for a broken uniqueness rule; it is replaced by a
        // sentence the user can act on.
        if (failure.contains(QLatin1String("UNIQUE constraint failed")))
            failure = QStringLiteral("A company with this name already exists. Please choose a unique name.");
        ui::showMessage(this, QStringLiteral("Failed to save settings: ") + failure, ui::Tone::Failure);
        co_return;
    }
    // The saved texts become the new baseline, so saving again without an edit does not write the
    // counters a second time. The copies are used, not the fields, so a counter edited during the
    // save still counts as changed. After a failure this line is not reached, and a retry writes
    // the counters.
    m_filledJobIdStart = jobIdStart;
    m_filledBillingIdStart = billingIdStart;
    refreshGst();
    // Reported after the baseline has moved, because everything except the key has been stored by
    // now.
    if (!keyFailure.isEmpty()) {
        ui::showMessage(this, QStringLiteral("Settings saved, but the AI key could not be stored: ") + keyFailure,
                        ui::Tone::Failure);
        co_return;
    }
    ui::showMessage(this, QStringLiteral("Settings saved successfully!"), ui::Tone::Success);
}

QCoro::Task<void> SettingsScreen::exportBackup()
{
    QPointer<SettingsScreen> self(this);
    // The tab's visibility was decided once when the screen was built; the role is tested again at
    // the time of the click.
    if (!hasRole(m_session.currentUser(), Role::Admin))
        co_return;
    m_exportButton->setEnabled(false);
    auto exporting = exportDatabaseBackup(this, data::AppDatabase::instance());
    const std::optional<QString> result = co_await exporting;
    if (!self)
        co_return;
    m_exportButton->setEnabled(true);
    reportBackupResult(this, result, QStringLiteral("Backup exported successfully!"));
}

QCoro::Task<void> SettingsScreen::importBackup()
{
    QPointer<SettingsScreen> self(this);
    // The role is tested before the question is asked, so other users do not even see the warning.
    if (!hasRole(m_session.currentUser(), Role::Admin))
        co_return;
    const ui::Confirmation confirmation{
        .title = QStringLiteral("Restore Database Backup"),
        .text = QStringLiteral("Warning: Restoring will overwrite all current companies and client records. Make sure "
                               "you have exported a backup of your current database first. Proceed?"),
        .confirmLabel = QStringLiteral("Overwrite"),
        .cancelLabel = QStringLiteral("Cancel"),
        .destructive = true,
    };
    auto asking = ui::confirm(this, confirmation);
    const bool confirmed = co_await asking;
    // Cancelling ends here, before the button is disabled or the database touched.
    if (!self || !confirmed)
        co_return;
    m_importButton->setEnabled(false);
    auto importing = importDatabaseBackup(this, data::AppDatabase::instance());
    const std::optional<QString> result = co_await importing;
    // No result text means that the database was replaced. This comes before the test of the
    // screen, because the restart is needed even if the screen was closed during the import.
    if (!result) {
        // Every holder of this generation read the replaced database: the whole interface starts again.
        restartAppThenSay(QStringLiteral("Database restored successfully!"));
        co_return;
    }
    if (!self)
        co_return;
    // Reached only when the import returned a text instead of success: the interface goes on
    // running, so the button has to work again.
    m_importButton->setEnabled(true);
    reportBackupResult(this, result, QStringLiteral("Database restored successfully!"));
}

} // namespace larkmend::shell
