/*
 * Builds the form for adding or editing one vendor and carries its save through to the store. The
 * presence of a vendor to edit decides the title, the starting values, which write is called and
 * the wording of the outcome. The save button and the form's submit both lead to the same save
 * routine, which validates, gathers the fields into a record, awaits the write and closes the
 * dialog on success. The vendors state is held by reference and must outlive the dialog.
 */
#include "parties/vendor_form_dialog.h"

#include "data/money.h"
#include "data/vendors_state.h"
#include "parties/client_rules.h"
#include "ui/form.h"
#include "ui/show_dialog.h"
#include "ui/state_selector_field.h"
#include "ui/text_field.h"
#include "ui/write_outcome.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace larkmend::jobs {

namespace {

constexpr int kGstinLength = 15;
constexpr int kDialogWidth = 500;

} // namespace

// Blank text passes, so the GSTIN is optional even in India; otherwise the length alone is tested,
// not the characters. With surrounding spaces a 15-character entry still passes, and the same
// trimming is applied when the record is built.
QString gstinProblem(const QString& gstin, const QString& companyCountry)
{
    const QString trimmed = gstin.trimmed();
    if (trimmed.isEmpty() || companyCountry != QStringLiteral("India") || trimmed.size() == kGstinLength)
        return {};
    return QStringLiteral("GSTIN must be exactly 15 characters long");
}

// The country and the edited vendor are moved into their members first, and the state field is
// built from those members. They must stay declared before it, since members are initialised in
// declaration order and the parameters are empty after the move.
VendorFormDialog::VendorFormDialog(data::VendorsState& vendors, std::optional<data::Vendor> vendor,
                                   data::CompanyId companyId, QString country, QWidget* parent)
    : QDialog(parent)
    , m_vendors(vendors)
    , m_edited(std::move(vendor))
    , m_companyId(companyId)
    , m_country(std::move(country))
    , m_form(std::make_unique<ui::Form>())
    , m_name(new ui::TextField(QStringLiteral("Vendor/Company Name *")))
    , m_mobile(new ui::TextField(QStringLiteral("Mobile Number")))
    , m_email(new ui::TextField(QStringLiteral("Email")))
    , m_gstin(new ui::TextField(QStringLiteral("GSTIN")))
    , m_openingBalance(new ui::TextField(QStringLiteral("Opening Balance (₹)")))
    , m_state(new ui::StateSelectorField(m_country, m_edited ? m_edited->state : QString()))
    , m_address(new QPlainTextEdit)
    , m_save(new QPushButton(QStringLiteral("Save"), this))
{
    const QString title = m_edited ? QStringLiteral("Edit Vendor") : QStringLiteral("Add New Vendor");
    setWindowTitle(title);
    setFixedWidth(kDialogWidth);

    m_name->setValidator(ui::notBlank(QStringLiteral("Name is required")));
    // The rule captures its own copy of the country, so it does not depend on the dialog's
    // lifetime.
    m_gstin->setValidator([country = m_country](const QString& value) { return gstinProblem(value, country); });
    m_state->requireState(QStringLiteral("State is required"));
    // This is a hint for on-screen keyboards and rejects nothing; other text can still be typed
    // and is dealt with when the amount is read.
    m_openingBalance->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (m_edited) {
        m_name->setText(m_edited->name);
        m_mobile->setText(m_edited->mobile);
        m_email->setText(m_edited->email);
        m_gstin->setText(m_edited->gstin);
        m_address->setPlainText(m_edited->address);
        m_openingBalance->setText(data::decimalText(m_edited->openingBalance));
    } else {
        m_openingBalance->setText(QStringLiteral("0.0"));
    }
    // The casts give the list one element type, which a braced list in a range loop needs. The
    // address is a plain text edit rather than a form field, so it takes no part in validation.
    for (ui::FormField* field : {static_cast<ui::FormField*>(m_name), static_cast<ui::FormField*>(m_mobile),
                                 static_cast<ui::FormField*>(m_email), static_cast<ui::FormField*>(m_gstin),
                                 static_cast<ui::FormField*>(m_openingBalance), static_cast<ui::FormField*>(m_state)})
        m_form->add(field);
    m_form->setSubmit([this] { save(); });

    auto* heading = new QLabel(title, this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    // The heading scales with the platform font: 10 points become 13.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    heading->setFont(headingFont);

    auto* addressLabel = new QLabel(QStringLiteral("Address"));
    m_address->setObjectName(QStringLiteral("address"));
    // Tab moves on to the next control instead of entering a tab character in the address.
    m_address->setTabChangesFocus(true);
    // Room for two lines of text plus 24 pixels: a line spacing of 16 gives a height of 56.
    m_address->setFixedHeight(m_address->fontMetrics().lineSpacing() * 2 + 24);

    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->addWidget(m_name, 0, 0, 1, 2);
    grid->addWidget(m_mobile, 1, 0);
    grid->addWidget(m_email, 1, 1);
    grid->addWidget(m_gstin, 2, 0);
    grid->addWidget(m_openingBalance, 2, 1);
    grid->addWidget(m_state, 3, 0, 1, 2);
    grid->addWidget(addressLabel, 4, 0, 1, 2);
    grid->addWidget(m_address, 5, 0, 1, 2);
    // The empty row below the address takes the spare height, so the fields stay together at the
    // top.
    grid->setRowStretch(6, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    // The form lies on the dialog's own white.
    scroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which turns background filling on for the widget it is given.
    body->setAutoFillBackground(false);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setProperty("variant", QStringLiteral("text"));
    // Dialog buttons are auto-default unless told otherwise, and Enter in a field could then press
    // Cancel. Both buttons opt out.
    cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    // The dialog opens no taller than its opener's window: 560 pixels over a window of 800, 480
    // over one of 480. The form scrolls when its fields need more.
    resize(kDialogWidth, qMin(560, parent ? parent->window()->height() : 560));
    m_name->focusInput();
}

// Defined here, where the form's type is complete; the header just declares that type, and the
// owning pointer needs the full definition to delete it.
VendorFormDialog::~VendorFormDialog() = default;

data::Vendor VendorFormDialog::vendorFromForm() const
{
    data::Vendor vendor;
    // An edit keeps the id and creation time of the vendor it started from, while a new vendor has
    // no id yet and is stamped with the current time.
    if (m_edited) {
        vendor.id = m_edited->id;
        vendor.createdAt = m_edited->createdAt;
    } else {
        vendor.createdAt = {QDateTime::currentDateTime()};
    }
    // The company comes from the dialog, not from the edited record.
    vendor.companyId = m_companyId.value();
    vendor.name = m_name->text().trimmed();
    vendor.mobile = m_mobile->text().trimmed();
    vendor.email = m_email->text().trimmed();
    vendor.gstin = m_gstin->text().trimmed();
    vendor.address = m_address->toPlainText().trimmed();
    vendor.state = m_state->value();
    vendor.openingBalance = data::readAmount(m_openingBalance->text());
    vendor.isDeleted = false;
    return vendor;
}

QCoro::Task<void> VendorFormDialog::save()
{
    // The form's submit does not pass through the button, so the enabled state is tested here too;
    // a second submit during a write ends at once. Validation comes after it and stops the save
    // before anything is gathered.
    if (!m_save->isEnabled() || !m_form->validate())
        co_return;
    QPointer<VendorFormDialog> self(this);
    data::Vendor vendor = vendorFromForm();
    // The name is copied before the record is moved into the write, because the success message
    // still needs it.
    const QString name = vendor.name;
    const bool adding = !m_edited;
    // One branch runs, so the record is moved once.
    auto storing = adding ? m_vendors.addVendor(std::move(vendor)) : m_vendors.updateVendor(std::move(vendor));
    ui::WriteOutcome outcome{
        .success = QStringLiteral("Vendor '") + name +
                   (adding ? QStringLiteral("' added successfully.") : QStringLiteral("' updated successfully.")),
        .failure = adding ? QStringLiteral("Failed to add vendor: ") : QStringLiteral("Failed to update vendor: "),
        // A failure is said over the dialog, which stays open; a success over the opener.
        .successAnchor = QPointer<QWidget>(parentWidget())};
    auto writing = ui::awaitWrite(this, {m_save}, std::move(storing), std::move(outcome));
    const bool stored = co_await writing;
    // The pointer is tested first because the dialog may have been destroyed during the write.
    // After a failed write nothing happens here, and the entered values stay for another try.
    if (self && stored)
        accept();
}

// Completes when the dialog has closed and returns no result, so a caller cannot tell from it
// whether a vendor was stored.
QCoro::Task<void> openVendorForm(QWidget* parent, data::VendorsState& vendors, std::optional<data::Vendor> vendor,
                                 data::CompanyId companyId, QString country)
{
    auto showing =
        ui::showDialog(new VendorFormDialog(vendors, std::move(vendor), companyId, std::move(country), parent));
    co_await showing;
}

} // namespace larkmend::jobs
