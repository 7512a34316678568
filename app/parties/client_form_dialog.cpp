/*
 * Shows the form for adding or editing a client and turns its fields into a data::Client. The
 * constructor builds the fields, gives them their validators and fills them from the client or
 * with defaults; save() validates, stores the result of buildClient() and accepts the dialog.
 * editClientInForm() wraps this for callers: it awaits the dialog and returns the client, or
 * nothing on cancel. The form itself writes no record; that is left to whoever receives the
 * client. The country decides how strictly mobile number and GSTIN are checked.
 */
#include "parties/client_form_dialog.h"

#include "data/money.h"
#include "parties/client_rules.h"
#include "ui/date_picker.h"
#include "ui/dialog_title_row.h"
#include "ui/drop_down_field.h"
#include "ui/multi_line_field.h"
#include "ui/picker_field.h"
#include "ui/show_dialog.h"
#include "ui/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace larkmend::jobs {

namespace {

constexpr int kContentWidth = 600;
const QString kIndia = QStringLiteral("India");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

bool isTenDigits(const QString& text)
{
    // \A and \z tie the match to the whole text; a plain $ would also accept a line break at the
    // end. [0-9] keeps out digits of other scripts.
    static const QRegularExpression pattern(QStringLiteral(R"(\A[0-9]{10}\z)"));
    return pattern.match(text).hasMatch();
}

ui::TextField* textField(const QString& label, const QString& hint, QWidget* parent)
{
    auto* field = new ui::TextField(label, parent);
    field->setHint(hint);
    return field;
}

} // namespace

// An empty client means adding, a filled one editing; m_client keeps the original so that
// buildClient() can carry over what the form does not show.
ClientFormDialog::ClientFormDialog(std::optional<data::Client> client, qint64 companyId, QString country,
                                   QWidget* parent, ui::StateSelectorField::StatesLoader statesLoader)
    : QDialog(parent)
    , m_client(std::move(client))
    , m_companyId(companyId)
    , m_country(std::move(country))
{
    const QString title = m_client ? QStringLiteral("Edit Client") : QStringLiteral("Add Client");
    setWindowTitle(title);

    auto* content = new QWidget(this);
    m_type = new ui::DropDownField(QStringLiteral("Client Type *"), content);
    m_type->setItems(clientTypes());
    m_name = textField(QStringLiteral("Client Name *"), QStringLiteral("Enter full name"), content);
    m_mobile = textField(QStringLiteral("Mobile Number *"), QStringLiteral("10-digit mobile number"), content);
    m_mobile->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = textField(QStringLiteral("Email Address"), QStringLiteral("client@example.com"), content);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Two lines high, so a locality fits under the street.
    m_address = new ui::MultiLineField(QStringLiteral("Address"), 2, content);
    m_address->setHint(QStringLiteral("Street address, Locality"));
    m_address->setReturnMovesOn(true);
    m_state =
        new ui::StateSelectorField(m_country, m_client ? m_client->state : QString(), content, std::move(statesLoader));
    m_gstin = textField(QStringLiteral("GSTIN"), QStringLiteral("15-digit GSTIN number"), content);
    m_dob = new ui::PickerField(QStringLiteral("Date of Birth"), content);
    m_dob->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    m_openingBalance = textField(QStringLiteral("Opening Balance"), QStringLiteral("0.00"), content);
    m_openingBalance->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_source = new ui::DropDownField(QStringLiteral("Source"), content);
    m_source->setItems(clientSources());

    m_name->setValidator(ui::notBlank(QStringLiteral("Please enter client name")));
    // A validator returns the error text, or an empty string when the value is fine. The number is
    // required everywhere, but its length counts only for India: there "98765 43210" fails because
    // of the space, elsewhere it passes.
    m_mobile->setValidator([this](const QString& value) {
        const QString mobile = value.trimmed();
        if (mobile.isEmpty())
            return QStringLiteral("Please enter mobile number");
        if (m_country == kIndia && !isTenDigits(mobile))
            return QStringLiteral("Mobile number must be exactly 10 digits");
        return QString();
    });
    m_email->setValidator([](const QString& value) {
        const QString email = value.trimmed();
        return !email.isEmpty() && !isValidEmail(email) ? QStringLiteral("Please enter a valid email address")
                                                        : QString();
    });
    m_state->requireState(QStringLiteral("Please select a state"));
    // Optional, and only its length is checked, and only for India. Spaces around it do not count,
    // as buildClient() trims them too.
    m_gstin->setValidator([this](const QString& value) {
        const QString gstin = value.trimmed();
        return !gstin.isEmpty() && m_country == kIndia && gstin.size() != 15
                   ? QStringLiteral("GSTIN must be exactly 15 characters long")
                   : QString();
    });
    // An empty balance is accepted; any other text must be readable as a decimal number.
    m_openingBalance->setValidator([](const QString& value) {
        return !value.isEmpty() && !data::readDecimal(value) ? QStringLiteral("Please enter a valid amount")
                                                             : QString();
    });

    if (m_client) {
        m_type->setCurrentText(m_client->type);
        m_source->setCurrentText(m_client->source);
        m_name->setText(m_client->name);
        m_address->setText(m_client->address);
        m_email->setText(m_client->email);
        m_mobile->setText(m_client->mobile);
        m_gstin->setText(m_client->gstin);
        m_dob->setValue(m_client->dob);
        // The stored text is shown as it is, even when it is no valid date. m_dateOfBirth is then
        // left empty, and the picker opens at its default day.
        if (const QDate date = QDate::fromString(m_client->dob, kDateFormat); date.isValid())
            m_dateOfBirth = date;
        m_openingBalance->setText(data::decimalText(m_client->openingBalance));
    } else {
        m_type->setCurrentText(QStringLiteral("Walk-in"));
        m_source->setCurrentText(QStringLiteral("Google"));
        m_openingBalance->setText(QStringLiteral("0.0"));
    }
    connect(m_dob, &ui::PickerField::pickRequested, this, [this] { pickDateOfBirth(); });

    // Listed in the order in which the fields appear on the screen; save() relies on this form
    // object to validate them.
    for (ui::FormField* field : std::initializer_list<ui::FormField*>{
             m_type, m_name, m_mobile, m_email, m_address, m_state, m_gstin, m_dob, m_openingBalance, m_source})
        m_form.add(field);
    m_form.setSubmit([this] { save(); });
    // Enter moves from field to field; in the opening balance it saves.
    m_form.setSubmitField(m_openingBalance);

    auto* dateAndBalance = new QHBoxLayout;
    dateAndBalance->setSpacing(16);
    dateAndBalance->addWidget(m_dob, 1, Qt::AlignTop);
    dateAndBalance->addWidget(m_openingBalance, 1, Qt::AlignTop);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 12, 0);
    column->setSpacing(14);
    for (QWidget* field :
         std::initializer_list<QWidget*>{m_type, m_name, m_mobile, m_email, m_address, m_state, m_gstin})
        column->addWidget(field);
    column->addLayout(dateAndBalance);
    column->addWidget(m_source);
    column->addStretch();
    content->setMinimumWidth(kContentWidth);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setProperty("variant", QStringLiteral("text"));
    // Buttons in a QDialog are auto-default otherwise, and Enter in a line edit would press one
    // instead of moving to the next field.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* saveButton = new QPushButton(QStringLiteral("Save Client"), this);
    saveButton->setAutoDefault(false);
    connect(saveButton, &QPushButton::clicked, this, &ClientFormDialog::save);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 20);
    layout->setSpacing(12);
    layout->addLayout(ui::dialogTitleRow(this, title));
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    // Nine tenths of the parent window, at most 760: a window 800 high gives 720, one 1000 high
    // gives 760 instead of 900. Without a parent it is 720.
    const int height = parent ? parent->window()->height() * 9 / 10 : 720;
    // The dialog's side margins take 48 of the extra 72 pixels; the other 24 leave room for the
    // vertical scroll bar beside the content.
    resize(kContentWidth + 72, qMin(height, 760));
    m_name->focusInput();
}

QCoro::Task<void> ClientFormDialog::pickDateOfBirth()
{
    QPointer<ClientFormDialog> self(this);
    // Starts at the date known so far, or at 1 January 2000. The picker is given 1900 to today as
    // its range, so a birth date does not lie in the future.
    const QDate initial = m_dateOfBirth.value_or(QDate(2000, 1, 1));
    auto picking = ui::pickDate(this, initial, QDate(1900, 1, 1), QDate::currentDate());
    const std::optional<QDate> picked = co_await picking;
    // The dialog may have been closed while the picker was open; a cancelled picker leaves the old
    // date in place.
    if (!self || !picked)
        co_return;
    // Both must change together: m_dateOfBirth is where the picker starts next time, while
    // buildClient() reads the text in m_dob.
    m_dateOfBirth = *picked;
    m_dob->setValue(picked->toString(kDateFormat));
}

data::Client ClientFormDialog::buildClient() const
{
    data::Client client;
    // A new client has no id yet; an edited one keeps its own, so that the result still refers to
    // the same record.
    client.id = m_client ? m_client->id : std::nullopt;
    client.companyId = m_companyId;
    // A type or source of an edited client that the lists do not hold shows no choice and is kept.
    client.type = m_type->currentText().isEmpty() && m_client ? m_client->type : m_type->currentText();
    client.source = m_source->currentText().isEmpty() && m_client ? m_client->source : m_source->currentText();
    client.name = m_name->text().trimmed();
    client.address = m_address->value().trimmed();
    client.state = m_state->value();
    client.email = m_email->text().trimmed();
    client.mobile = m_mobile->text().trimmed();
    // Upper-casing comes after validation and leaves the checked length as it was:
    // "22aaaaa0000a1z5" is stored as "22AAAAA0000A1Z5".
    client.gstin = m_gstin->text().trimmed().toUpper();
    // Taken as text, so a stored date that could not be parsed survives an edit unchanged unless a
    // new one is picked.
    client.dob = m_dob->value();
    client.openingBalance = data::readAmount(m_openingBalance->text());
    client.isDeleted = m_client ? m_client->isDeleted : false;
    // Editing keeps the original creation time; only a new client gets the current one.
    client.createdAt = m_client ? m_client->createdAt : data::DateTime{QDateTime::currentDateTime()};
    return client;
}

void ClientFormDialog::save()
{
    if (!m_form.validate())
        return;
    // Must be set before accept(), because editClientInForm() reads it once the dialog has
    // finished.
    m_saved = buildClient();
    accept();
}

QCoro::Task<std::optional<data::Client>> editClientInForm(QWidget* parent, std::optional<data::Client> client,
                                                          qint64 companyId, QString country)
{
    QPointer<ClientFormDialog> dialog(new ClientFormDialog(std::move(client), companyId, std::move(country), parent));
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    // The dialog can be destroyed together with its parent while it is shown, so the pointer is
    // checked as well as the result; both cases count as a cancel.
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return dialog->savedClient();
}

} // namespace larkmend::jobs
