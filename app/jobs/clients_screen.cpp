/*
 * Lists the clients page by page through a ListBinder, which supplies the model and the view, and
 * runs the actions behind the header buttons and each client's own buttons. Actions that wait are
 * coroutines: they keep a QPointer to the screen, because it can be destroyed while a dialog or a
 * write is pending. A disabled header button blocks a second add, upload or template download,
 * while m_busyClients blocks edit and delete by client id. An upload passes from file bytes to
 * checkClientUpload, then to a summary dialog and, if accepted, to importValidClients.
 */
#include "jobs/clients_screen.h"

#include "data/clients_state.h"
#include "data/money.h"
#include "jobs/client_template.h"
#include "jobs/client_upload.h"
#include "parties/client_form_dialog.h"
#include "parties/client_ledger_screen.h"
#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/console.h"
#include "platform/file_write.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/busy_rows.h"
#include "ui/confirm_dialog.h"
#include "ui/country_states.h"
#include "ui/elided_label.h"
#include "ui/file_dialogs.h"
#include "ui/icons.h"
#include "ui/list_page.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/record_list_view.h"
#include "ui/record_table_model.h"
#include "ui/search_field.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::jobs {

namespace {

// The values are positions in the constructor's column list and must follow its order: Actions 0,
// Name 1, Type 2. A column inserted before Type without a new value here would put the chips into
// the wrong cells.
enum ClientListColumn { ActionsColumn, NameColumn, TypeColumn };

// Compares the exact text, letter case included. Any other type, an empty one too, falls through
// to the grey at the end.
QColor typeColor(const QString& type)
{
    if (type == QLatin1String("Dealer"))
        return {30, 64, 175};
    if (type == QLatin1String("Premium"))
        return {14, 165, 233};
    return {71, 85, 105};
}

// Text and background both derive from the one type colour, so a further type needs a change in
// typeColor only.
QLabel* typeChip(const QString& type, QWidget* parent)
{
    auto* chip = new QLabel(type, parent);
    chip->setObjectName(QStringLiteral("typeChip"));
    const QColor color = typeColor(type);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; font-weight: bold; "
                                       "border-radius: 10px; padding: 2px 10px; }")
                            .arg(ui::cssColor(color), ui::cssColor(color, 38)));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

// The chip sits in its cell as in a card: at its own size, not stretched over the cell.
QWidget* chipCell(const QString& type)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(typeChip(type, cell));
    // Takes the spare width, so the chip keeps to the start of the cell.
    layout->addStretch();
    return cell;
}

// The object name tells the buttons of one row apart. The same names recur in every row, so a
// lookup by name has to start from that row's own widget.
QToolButton* iconButton(ui::Glyph glyph, const QColor& color, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(ui::glyphIcon(glyph, color));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The label has the only stretch factor, so it gets all the width that the icon leaves.
QWidget* iconLine(ui::Glyph glyph, const QString& text, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* icon = new QLabel(line);
    icon->setPixmap(ui::glyphIcon(glyph, ui::Theme::mutedText).pixmap(16, 16));
    auto* label = new ui::ElidedLabel(line);
    label->setText(text);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(icon);
    layout->addWidget(label, 1);
    return line;
}

QPushButton* headerButton(ui::Glyph glyph, const QString& text, bool prominent, QWidget* parent)
{
    auto* button =
        new QPushButton(ui::glyphIcon(glyph, prominent ? ui::Theme::card : ui::Theme::primary), text, parent);
    // Set before the button is first shown, because a style sheet that selects on a property does
    // not notice a later change by itself.
    if (!prominent)
        button->setProperty("variant", QStringLiteral("text"));
    return button;
}

QCoro::Task<QByteArray> readFileBytes(QString path)
{
    // The lambda owns a copy of the path, since the work may run after this function has returned.
    return platform::runInBackground<QByteArray>([path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw platform::AppError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
        return file.readAll();
    });
}

// A default QColor is invalid and adds no colour rule, so such a line keeps the inherited text
// colour. The dialog title, for example, passes {} and true and gets only the bold rule.
QLabel* summaryLine(const QString& text, QWidget* parent, const QColor& color = {}, bool bold = false)
{
    auto* line = new QLabel(text, parent);
    line->setWordWrap(true);
    QString style;
    if (color.isValid())
        style += QStringLiteral("color: %1;").arg(ui::cssColor(color));
    if (bold)
        style += QStringLiteral("font-weight: bold;");
    line->setStyleSheet(style);
    return line;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    // With QFrame's default plain shadow the line is drawn in the foreground colour, so "color" is
    // the property that tints it.
    line->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::border)));
    return line;
}

// The upload's summary: how many rows passed and failed, why each failed, and the question.
QDialog* uploadSummaryDialog(const ClientUploadCheck& check, QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("uploadSummary"));
    dialog->setWindowTitle(QStringLiteral("Bulk Upload Summary"));
    auto* title = summaryLine(QStringLiteral("Bulk Upload Summary"), dialog, {}, true);
    QFont titleFont = title->font();
    // Scales the inherited size instead of fixing one, so the title follows the application font:
    // 10 points become 12.5.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);

    auto* content = new QWidget(dialog);
    auto* column = new QVBoxLayout(content);
    column->addWidget(summaryLine(parsedClientsText(check), content, ui::Theme::success, true));
    column->addWidget(summaryLine(failedRowsText(check), content, ui::Theme::error, true));
    column->addWidget(divider(content));
    // Without failures the section is left out together with its closing divider, so two dividers
    // never stand next to each other.
    if (!check.failures.isEmpty()) {
        column->addWidget(summaryLine(QStringLiteral("Errors:"), content, {}, true));
        for (const QString& failure : check.failures)
            column->addWidget(summaryLine(failure, content, ui::Theme::error));
        column->addWidget(divider(content));
    }
    column->addWidget(summaryLine(importQuestionText(check), content));
    column->addStretch();
    auto* scroll = new QScrollArea(dialog);
    // Makes the content follow the width of the viewport, which the word-wrapped lines need to
    // break properly. Only the height then grows past the visible area and scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setProperty("variant", QStringLiteral("text"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    // With no valid client there is no button that accepts, so the dialog can only be rejected and
    // uploadClients imports nothing.
    if (!check.clients.isEmpty()) {
        auto* import = new QPushButton(QStringLiteral("Import Valid Clients"), dialog);
        QObject::connect(import, &QPushButton::clicked, dialog, &QDialog::accept);
        buttons->addWidget(import);
    }
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    // Each failure adds 24 pixels to a base of 220, held between 260 and 80 % of the window's
    // height. One failure gives 244, raised to 260; ten give 460; fifty would give 1420, cut to
    // 640 in a window 800 high, and the rest scrolls.
    const int rows = static_cast<int>(check.failures.size());
    dialog->resize(540, qBound(260, 220 + rows * 24, parent ? parent->window()->height() * 8 / 10 : 600));
    return dialog;
}

// Initialising this constant is what registers the screen for its page. The value itself only
// gives the call a place to run at program start.
const bool clientsScreenRegistered = shell::registerPageScreen(shell::page::clients, &shell::makeScreen<ClientsScreen>);

} // namespace

// The session, the settings and the clients holder are kept as references into the scope, so they
// must outlive this widget. The search field and the buttons are created in the initialiser list
// because the binder and its layout take them in the body.
ClientsScreen::ClientsScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_session(scope.session())
    , m_pcSettings(scope.pcSettings())
    , m_clients(scope.clients())
    , m_search(new ui::SearchField(QStringLiteral("Search by Name, Mobile, Email, or Type..."), this))
    , m_templateButton(headerButton(ui::Glyph::Download, QStringLiteral("Download Sample"), false, this))
    , m_uploadButton(headerButton(ui::Glyph::UploadFile, QStringLiteral("Bulk Upload"), false, this))
    , m_addButton(headerButton(ui::Glyph::Add, QStringLiteral("Add Client"), true, this))
{
    setObjectName(QStringLiteral("clientsScreen"));
    // Actions and Type return an empty QVariant because the cell widget factories below fill those
    // cells.
    const QList<ui::RecordColumn<data::Client>> columns{
        {.title = QStringLiteral("Actions"), .text = [](const data::Client&) { return QVariant(); }},
        {.title = QStringLiteral("Name"),
         .text = [](const data::Client& client) { return client.name; },
         .weight = QFont::DemiBold},
        {.title = QStringLiteral("Type"), .text = [](const data::Client&) { return QVariant(); }},
        {.title = QStringLiteral("Mobile"), .text = [](const data::Client& client) { return client.mobile; }},
        {.title = QStringLiteral("State"), .text = [](const data::Client& client) { return client.state; }},
        {.title = QStringLiteral("Email"), .text = [](const data::Client& client) { return ui::orDash(client.email); }},
        {.title = QStringLiteral("GSTIN"), .text = [](const data::Client& client) { return ui::orDash(client.gstin); }},
        {.title = QStringLiteral("Bal (₹)"),
         .text = [](const data::Client& client) { return data::amountText(client.openingBalance); },
         .alignment = Qt::AlignRight | Qt::AlignVCenter},
    };
    m_binder = std::make_unique<shell::ListBinder<data::Client>>(m_clients.pagedClients(), m_session, m_search, columns,
                                                                 tableWidth, this);
    // Fetched before the factories are set: they go through m_model whenever a row is built, and
    // the set-up calls need m_list.
    m_model = m_binder->model();
    m_list = m_binder->view();
    m_list->setEmptyState(ui::Glyph::People, QStringLiteral("No clients found"),
                          QStringLiteral("Add a new client to get started."));
    // The factories receive a row number and look the record up when called, so they show what the
    // model holds at that moment and not a client captured here.
    m_list->setCellWidgetFactory(ActionsColumn,
                                 [this](int row) { return actionButtons(m_model->recordAt(row), true); });
    m_list->setCellWidgetFactory(TypeColumn, [this](int row) { return chipCell(m_model->recordAt(row).type); });
    m_list->setCardFactory([this](int row) { return clientCard(m_model->recordAt(row)); });

    // The returned tasks are dropped. A QCoro task starts at once and runs on without its handle,
    // so a click does not block, but nothing awaits the result: the user learns the outcome only
    // from the messages the coroutines show.
    connect(m_templateButton, &QPushButton::clicked, this, [this] { downloadTemplate(); });
    connect(m_uploadButton, &QPushButton::clicked, this, [this] { uploadClients(); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { addClient(); });

    m_binder->layOut(ui::listPageHeader(QStringLiteral("Clients Management"),
                                        QStringLiteral("Manage details, view categories and select active clients."),
                                        {m_templateButton, m_uploadButton, m_addButton}, this),
                     {m_search});
}

// Falls back to India when no company is open or its country is empty, so the form and the upload
// check get a country in every case. For the upload this fallback also means the stricter mobile
// and GSTIN checks.
QString ClientsScreen::country() const
{
    const std::optional<data::Company>& company = m_session.currentCompany();
    return company && !company->country.isEmpty() ? company->country : QStringLiteral("India");
}

// Serves the table cell and the card alike; only the table asks for tooltips. Each click handler
// keeps its own copy of the client and so acts on the record as it was when the row was built,
// even if the model has changed since.
QWidget* ClientsScreen::actionButtons(const data::Client& client, bool withTooltips)
{
    auto* actions = new QWidget;
    auto* ledger = iconButton(ui::Glyph::MenuBook, ui::Theme::primary, QStringLiteral("viewLedger"), actions);
    auto* edit = iconButton(ui::Glyph::Edit, ui::Theme::secondary, QStringLiteral("editClient"), actions);
    auto* remove = iconButton(ui::Glyph::Delete, ui::Theme::error, QStringLiteral("deleteClient"), actions);
    if (withTooltips) {
        ledger->setToolTip(QStringLiteral("View Ledger"));
        edit->setToolTip(QStringLiteral("Edit Client"));
        remove->setToolTip(QStringLiteral("Delete Client (Soft)"));
    }
    // Read once, while the buttons are built. A client without an id never counts as busy, but
    // editClient and deleteClient return at once for it. The ledger button stays enabled during a
    // write, since opening the ledger does not change the client.
    const bool busy = client.id && m_busyClients.contains(*client.id);
    edit->setEnabled(!busy);
    remove->setEnabled(!busy);
    connect(ledger, &QToolButton::clicked, this, [this, client] { openLedger(client); });
    connect(edit, &QToolButton::clicked, this, [this, client] { editClient(client); });
    connect(remove, &QToolButton::clicked, this, [this, client] { deleteClient(client); });
    auto* layout = new QHBoxLayout(actions);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    layout->addWidget(ledger);
    layout->addWidget(edit);
    layout->addWidget(remove);
    return actions;
}

// Mobile and state get a line in any case and the e-mail only when there is one, so cards can
// differ in height. The GSTIN appears only in the table.
QWidget* ClientsScreen::clientCard(const data::Client& client)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("clientCard"));
    card->setProperty("card", true);
    auto* name = new ui::ElidedLabel(card);
    name->setText(client.name);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.15);
    name->setFont(nameFont);
    auto* first = new QHBoxLayout;
    // The name takes the free width and the fixed-size chip stays whole beside it.
    first->addWidget(name, 1);
    first->addWidget(typeChip(client.type, card));

    auto* balance = new QLabel(QStringLiteral("Balance: ₹") + data::amountText(client.openingBalance), card);
    balance->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* last = new QHBoxLayout;
    last->addWidget(balance, 1);
    last->addWidget(actionButtons(client, false));

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 12, 8);
    layout->setSpacing(6);
    layout->addLayout(first);
    layout->addWidget(iconLine(ui::Glyph::Phone, client.mobile, card));
    if (!client.email.isEmpty())
        layout->addWidget(iconLine(ui::Glyph::Email, client.email, card));
    layout->addWidget(iconLine(ui::Glyph::Place, client.state, card));
    layout->addWidget(divider(card));
    layout->addLayout(last);
    return card;
}

QCoro::Task<void> ClientsScreen::addClient()
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    // The button's enabled state doubles as the mark that an add is being stored, so a call during
    // that time does nothing.
    if (!company || !m_addButton->isEnabled())
        co_return;
    QPointer<ClientsScreen> self(this);
    // The company is read before the form opens, so the new client belongs to the company that was
    // current at the click, even if the session changes meanwhile.
    auto editing = editClientInForm(this, std::nullopt, company->value(), country());
    const std::optional<data::Client> client = co_await editing;
    if (!self || !client)
        co_return;
    // Disabled only for the store itself, after the form has returned a client. Leaving the form
    // without one therefore needs no re-enabling.
    m_addButton->setEnabled(false);
    auto adding = m_clients.addClient(*client);
    const bool added = co_await adding;
    // If the screen went away during the store, the add is not undone; only its message is
    // dropped.
    if (!self)
        co_return;
    m_addButton->setEnabled(true);
    if (added)
        ui::showMessage(this, QStringLiteral("Client '%1' added successfully.").arg(client->name), ui::Tone::Success);
    else
        ui::showMessage(this, QStringLiteral("Failed to save client"), ui::Tone::Failure);
}

// Takes the client by value because the coroutine outlives the call. A reference would point into
// the click handler's copy, which dies when the row's buttons are rebuilt.
QCoro::Task<void> ClientsScreen::editClient(data::Client client)
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company || !client.id || m_busyClients.contains(*client.id))
        co_return;
    QPointer<ClientsScreen> self(this);
    const qint64 id = *client.id;
    auto editing = editClientInForm(this, client, company->value(), country());
    const std::optional<data::Client> edited = co_await editing;
    // The busy set is asked again because another write to the same client may have begun while
    // the form was open.
    if (!self || !edited || m_busyClients.contains(id))
        co_return;
    // Marked before updateClient is called, so no second write can slip in between. Nothing here
    // clears the mark: finishRowWrite gets the set, the list and the id in order to end it after
    // the write.
    m_busyClients.setBusy(m_list, id, true);
    auto updating = ui::finishRowWrite(this, &m_busyClients, m_list, id, m_clients.updateClient(*edited),
                                       QStringLiteral("Client '%1' updated successfully.").arg(edited->name),
                                       QStringLiteral("Failed to save client"));
    co_await updating;
}

// Follows the same steps as editClient, with a confirmation in place of the form, and takes the
// client by value for the same reason.
QCoro::Task<void> ClientsScreen::deleteClient(data::Client client)
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company || !client.id || m_busyClients.contains(*client.id))
        co_return;
    QPointer<ClientsScreen> self(this);
    const qint64 id = *client.id;
    ui::Confirmation question{.title = QStringLiteral("Delete Client"),
                              .text = QStringLiteral("Are you sure you want to delete client '%1'?").arg(client.name),
                              .confirmLabel = QStringLiteral("Delete"),
                              .cancelLabel = QStringLiteral("Cancel"),
                              .destructive = true};
    auto asking = ui::confirm(this, std::move(question));
    const bool confirmed = co_await asking;
    // A delete confirmed after another write to this client has begun is dropped without a
    // message.
    if (!self || !confirmed || m_busyClients.contains(id))
        co_return;
    m_busyClients.setBusy(m_list, id, true);
    // Uses the company id read before the question, so the delete stays with the company that was
    // current at the click.
    auto deleting = ui::finishRowWrite(this, &m_busyClients, m_list, id,
                                       m_clients.softDeleteClient(*company, data::Id<data::Client>(id)),
                                       QStringLiteral("Client '%1' deleted successfully.").arg(client.name),
                                       QStringLiteral("Failed to delete client '%1'").arg(client.name));
    co_await deleting;
}

// A reference is enough here, since the method runs to its end without waiting. Nothing opens when
// no Navigator is found for this widget.
void ClientsScreen::openLedger(const data::Client& client)
{
    if (ui::Navigator* navigator = ui::Navigator::of(this))
        navigator->push(new ClientLedgerScreen(m_session, m_pcSettings, client));
}

QCoro::Task<void> ClientsScreen::uploadClients()
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company || !m_uploadButton->isEnabled())
        co_return;
    QPointer<ClientsScreen> self(this);
    // Stays disabled from the file dialog until the import has ended, so only one upload runs at a
    // time on this screen.
    m_uploadButton->setEnabled(false);
    // Stays empty when no file was chosen or a step threw, and then neither branch after the try
    // block runs.
    std::optional<ClientUploadCheck> check;
    // Covers choosing, reading and checking. The import lies outside because importClients reports
    // a failed store in its result.
    try {
        auto choosing = ui::chooseFileToOpen(this, QStringLiteral("Select Client Excel File"),
                                             QStringLiteral("Excel files (*.xlsx)"));
        const std::optional<QString> path = co_await choosing;
        if (path) {
            auto reading = readFileBytes(*path);
            const QByteArray workbook = co_await reading;
            auto checking = checkClientUpload(workbook, company->value(), country());
            check = co_await checking;
        }
    } catch (...) {
        // C++ forbids co_await inside a handler, so the failure is reported here with plain calls,
        // and whatever must wait follows after the block.
        const QString error = platform::describeError(std::current_exception());
        platform::consoleLine(QStringLiteral("Error bulk uploading: ") + error);
        ui::showMessage(self, QStringLiteral("Failed to parse Excel file: ") + error, ui::Tone::Failure);
    }
    if (!self)
        co_return;
    // Only a workbook without a single row gets this notice. One with just a header has hasRows
    // set and goes on to the summary, which then offers no import.
    if (check && !check->hasRows) {
        ui::Confirmation notice{
            .title = QStringLiteral("Error"), .text = kNoRowsOfData, .confirmLabel = QStringLiteral("OK")};
        auto telling = ui::confirm(this, std::move(notice));
        co_await telling;
    } else if (check) {
        // The dialog is a child of this screen and is destroyed with it, hence the QPointer. For
        // the same reason the answer counts only while the screen still exists.
        QPointer<QDialog> summary(uploadSummaryDialog(*check, this));
        auto showing = ui::showDialog(summary);
        const int answer = co_await showing;
        if (self && answer == QDialog::Accepted) {
            auto importing = importValidClients(*company, check->clients);
            co_await importing;
        }
    }
    // Reached after a cancelled choice, a failure, the notice and the import alike. The early
    // returns need no such step: they happen before the button is disabled or when the screen is
    // gone.
    if (self)
        m_uploadButton->setEnabled(true);
}

QCoro::Task<void> ClientsScreen::importValidClients(data::CompanyId companyId, QList<data::Client> clients)
{
    QPointer<ClientsScreen> self(this);
    // The holder is watched separately from the screen, so the store step depends on neither this
    // nor m_clients still being there.
    QPointer<data::ClientsState> holder(&m_clients);
    // The lambda captures, yet it is no coroutine: it only returns the task of addClients, so its
    // captures are not needed once the call has returned. Adding a co_await to it would break the
    // rule stated at StoreClients.
    auto importing = importClients(std::move(clients), [holder, companyId](QList<data::Client> valid) {
        // Throwing here makes a vanished holder count as a failed store, before anything is
        // written.
        if (!holder)
            throw platform::AppError(QStringLiteral("The clients are no longer open"));
        return holder->addClients(companyId, std::move(valid));
    });
    const ClientImportResult result = co_await importing;
    if (self)
        ui::showMessage(this, result.message, result.tone);
}

// Builds the workbook first and asks for the place afterwards, so a failed build shows up before
// the user has picked a file name.
QCoro::Task<void> ClientsScreen::downloadTemplate()
{
    if (!m_templateButton->isEnabled())
        co_return;
    QPointer<ClientsScreen> self(this);
    m_templateButton->setEnabled(false);
    // Copied before the first wait, so the states loaded are those of the country at the click.
    const QString countryName = country();
    try {
        auto loadingStates = ui::loadStatesOfCountry(countryName);
        const QStringList states = co_await loadingStates;
        auto building = buildClientTemplate(states);
        const QByteArray workbook = co_await building;
        // The save dialog needs a living parent. Returning here skips the re-enabling below, which
        // is harmless because the button went with the screen.
        if (!self)
            co_return;
        auto choosing = ui::chooseFileToSave(this, QStringLiteral("Save Client Template"), kClientTemplateFileName);
        const std::optional<QString> path = co_await choosing;
        // Without a path nothing is written and no message appears; the button is simply enabled
        // again.
        if (path) {
            auto writing = platform::writeFileInBackground(*path, workbook);
            co_await writing;
            // Passes self and not this, because the screen may have gone during the write; the
            // pointer is then null instead of dangling.
            ui::showMessage(self, QStringLiteral("Template downloaded to ") + *path, ui::Tone::Success);
        }
    } catch (...) {
        const QString error = platform::describeError(std::current_exception());
        platform::consoleLine(QStringLiteral("Error downloading template: ") + error);
        ui::showMessage(self, QStringLiteral("Failed to download template: ") + error, ui::Tone::Failure);
    }
    if (self)
        m_templateButton->setEnabled(true);
}

} // namespace larkmend::jobs
