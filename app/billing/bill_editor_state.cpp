/*
 * Holds the values of one bill while it is being edited and tells its listeners through changed()
 * when they move. Amounts stay as the text that was typed and are turned into numbers only when
 * totals or lines are worked out, so the totals are never stored. Clients are read one at a time
 * into a small cache, because a bill needs only its own. The loaders read what they need first and
 * then fill the bill in one synchronous step. Work that goes on after an await first checks a
 * QPointer to the state, since the page may have been closed meanwhile.
 */
#include "billing/bill_editor_state.h"

#include "billing/bill_choices.h"
#include "billing/bill_numbering.h"
#include "billing/invoice_output.h"
#include "data/business_data_state.h"
#include "data/client_repository.h"
#include "data/data_change.h"
#include "data/inward_entries_state.h"
#include "data/money.h"
#include "documents/pdf_document_service.h"
#include "parties/client_rules.h"
#include "platform/app_error.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/pc_settings.h"
#include "shell/session_state.h"

#include <QPointer>

namespace larkmend::billing {

namespace {

const QString kUnknownClient = QStringLiteral("Unknown Client");

} // namespace

// The date starts as the present moment; start() replaces it with the stored date when a bill is
// edited.
BillEditorState::BillEditorState(shell::AppScope& scope, std::optional<data::Invoice> invoice, QObject* parent)
    : QObject(parent)
    , m_scope(scope)
    , m_invoice(std::move(invoice))
    , m_invoiceDate{platform::Clock::now()}
{
    // Clients read earlier stay in m_clients, so without this a client edited elsewhere would keep
    // its old name and state on the bill.
    data::DataChanges::instance().follow(this, data::ChangedTable::Clients,
                                         [this](data::DataChange change) { return followClients(std::move(change)); });
}

// A stored bill outranks a draft id, so the mode is Edit whenever m_invoice is set. Otherwise the
// answer follows m_draftBillId and changes as drafts are loaded, deleted or reset.
BillEditorMode BillEditorState::mode() const
{
    if (m_invoice)
        return BillEditorMode::Edit;
    return m_draftBillId ? BillEditorMode::FinalizeDraft : BillEditorMode::Create;
}

QString BillEditorState::title() const
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a mode is added. Edit leaves the switch for the return below it.
    switch (mode()) {
    case BillEditorMode::Create:
        return QStringLiteral("Create Bill / Invoice");
    case BillEditorMode::FinalizeDraft:
        return QStringLiteral("Finalize Draft Bill");
    case BillEditorMode::Edit:
        break;
    }
    return QStringLiteral("Edit Bill / Invoice");
}

QString BillEditorState::mainButtonText() const
{
    // Finalising a draft shares the text of a new bill; only a stored bill is updated.
    return m_invoice ? QStringLiteral("UPDATE BILL") : QStringLiteral("GENERATE BILL");
}

std::optional<data::Company> BillEditorState::company() const
{
    return m_scope.session().currentCompany();
}

const QList<data::Product>& BillEditorState::allProducts() const
{
    return m_scope.businessData().allProducts();
}

// Empty in two cases: no client is chosen, or the chosen one has not been read into the cache yet.
// A caller that must tell them apart has to look at m_selectedClientId.
std::optional<data::Client> BillEditorState::selectedClient() const
{
    if (m_selectedClientId)
        if (const auto found = m_clients.constFind(*m_selectedClientId); found != m_clients.cend())
            return *found;
    return std::nullopt;
}

QString BillEditorState::clientName(qint64 clientId) const
{
    const auto found = m_clients.constFind(clientId);
    return found != m_clients.cend() ? found->name : kUnknownClient;
}

// Gives names for a list of bills or quotations without touching the m_clients cache. Clients that
// are not returned are simply absent from the hash, and without a current company the hash is
// empty, so callers need a fallback of their own.
QCoro::Task<QHash<qint64, QString>> BillEditorState::clientNames(QList<qint64> clientIds) const
{
    const std::optional<data::Company> current = company();
    QHash<qint64, QString> names;
    if (!current || !current->id)
        co_return names;
    auto reading = data::ClientRepository().listClientsById(data::CompanyId(*current->id), std::move(clientIds));
    const QList<data::Client> clients = co_await reading;
    for (const data::Client& client : clients)
        names.insert(client.id.value_or(0), client.name);
    co_return names;
}

// Puts a client into the cache unless it is there already. A client that isn't found leaves the
// cache unchanged, and a failed read throws to whoever awaits. To read a client afresh, its entry
// must be removed first, as followClients does.
QCoro::Task<void> BillEditorState::readClient(qint64 clientId)
{
    const std::optional<data::Company> current = company();
    if (!current || !current->id || m_clients.contains(clientId))
        co_return;
    QPointer<BillEditorState> self(this);
    auto reading = jobs::readClient(data::CompanyId(*current->id), clientId);
    const std::optional<data::Client> client = co_await reading;
    // The state may have been destroyed during the await, so self is tested before the member is
    // touched.
    if (self && client)
        m_clients.insert(clientId, *client);
}

QCoro::Task<QList<data::Quotation>> BillEditorState::offeredQuotations() const
{
    return m_scope.businessData().getOpenQuotations();
}

QList<data::InwardEntry> BillEditorState::offeredJobs() const
{
    // The id of the edited bill's own job goes along with the unbilled entries, the chosen client
    // and the linked job, and the free function of the same name decides from them. It needs the
    // billing:: prefix because the member hides it.
    const std::optional<QString> editedJobId = m_invoice ? m_invoice->jobId : std::nullopt;
    return billing::offeredJobs(m_scope.inwardEntries().unbilledEntries(), m_selectedClientId, editedJobId,
                                m_linkedJob);
}

double BillEditorState::taxPercent() const
{
    return data::readAmount(m_taxText);
}

// Worked out afresh from the texts at each call, so it can't lag behind a setter. Without a linked
// job the job amount is passed as absent, which is not the same as an amount of zero.
BillTotals BillEditorState::totals() const
{
    const std::optional<double> jobAmount = m_linkedJob ? std::optional(m_linkedJob->finalBillAmount) : std::nullopt;
    return computeBillTotals(billSubtotal(m_lines, jobAmount), {.discountValue = data::readAmount(m_discountText),
                                                                .discountIsPercent = m_discountIsPercent,
                                                                .taxPercent = taxPercent(),
                                                                .deliveryCharge = data::readAmount(m_deliveryText),
                                                                .paidAmount = data::readAmount(m_paidText)});
}

// Counts as intra-state while the seller or the buyer is unknown, which includes the time a chosen
// client is still being read. The summary can therefore switch its tax rows when the client
// arrives and changed() is emitted. The order of the tests also keeps the two optionals from being
// read while empty.
bool BillEditorState::isIntraStateSupply() const
{
    const std::optional<data::Company> seller = company();
    const std::optional<data::Client> buyer = selectedClient();
    return !seller || !buyer || PdfDocumentService::isIntraStateSupply(seller->state, buyer->state);
}

QList<SummaryRow> BillEditorState::summaryRows() const
{
    return billSummaryRows(totals(), taxPercent(), isIntraStateSupply(), m_paymentMode);
}

double BillEditorState::entryRowTotal() const
{
    // Quantity times rate before any discount or tax: 3 at a rate of 12.5 shows 37.5.
    return double(data::readQuantity(m_entry.quantity)) * data::readAmount(m_entry.rate);
}

// Like the setters below, it signals even when the text is the same as before. A view that writes
// its fields on changed() must not send that write back here, or the two would call each other
// without end.
void BillEditorState::setDiscountText(const QString& text)
{
    m_discountText = text;
    emit changed();
}

void BillEditorState::setDiscountIsPercent(bool percent)
{
    // The typed value is not converted: a text of 10 that meant 10 percent now means an amount of
    // 10, and the other way round.
    m_discountIsPercent = percent;
    emit changed();
}

void BillEditorState::setTaxText(const QString& text)
{
    m_taxText = text;
    emit changed();
}

void BillEditorState::setDeliveryText(const QString& text)
{
    m_deliveryText = text;
    emit changed();
}

void BillEditorState::setPaidText(const QString& text)
{
    m_paidText = text;
    emit changed();
}

void BillEditorState::setPaymentMode(const QString& mode)
{
    // An empty mode becomes Cash, the same value resetBillEditor sets, so this setter never leaves
    // the bill without a payment mode.
    m_paymentMode = mode.isEmpty() ? QStringLiteral("Cash") : mode;
    emit changed();
}

void BillEditorState::setInvoiceNumberText(const QString& text)
{
    m_invoiceNumberText = text;
    emit changed();
}

void BillEditorState::setInvoiceDate(const QDate& date)
{
    // Only the day changes; the time of day already held is kept. A bill of 14:30 moved to another
    // date is still of 14:30.
    m_invoiceDate = {QDateTime(date, m_invoiceDate.moment.time())};
    emit changed();
}

void BillEditorState::setEntrySerial(const QString& text)
{
    m_entry.serial = text;
    emit changed();
}

void BillEditorState::setEntryQuantity(const QString& text)
{
    m_entry.quantity = text;
    emit changed();
}

void BillEditorState::setEntryRate(const QString& text)
{
    m_entry.rate = text;
    emit changed();
}

// An index outside the list is ignored. Unlike the other setters it does not emit changed(), so
// listeners aren't prompted to redraw while a serial is typed into the table.
void BillEditorState::setLineSerial(qsizetype index, const QString& serial)
{
    if (index >= 0 && index < m_lines.size())
        m_lines[index].serial = serial;
}

// Fills the editor in two stages, each ended by changed(): first the values already in memory,
// then those that need reading. m_started turns true only with the last stage.
QCoro::Task<void> BillEditorState::start()
{
    QPointer<BillEditorState> self(this);
    const std::optional<data::Company> current = company();
    // Without a stored company nothing can be read, but the editor still counts as started so that
    // the page does not wait for ever.
    if (!current || !current->id) {
        m_started = true;
        emit changed();
        co_return;
    }
    // The number and the tax come first: what they need (the company's counter, this PC's tax settings, the
    // stored bill) is held already, while the lists below can take seconds on a large shop.
    if (m_invoice) {
        // A reference is enough here because nothing is awaited while it is in use; further down,
        // where awaits follow, a copy is taken instead.
        const data::Invoice& invoice = *m_invoice;
        m_selectedClientId = invoice.clientId;
        m_invoiceDate = invoice.date;
        m_invoiceNumberText = invoice.invoiceNumber;
        m_discountText = data::decimalText(invoice.discountPercentage);
        m_deliveryText = data::decimalText(invoice.deliveryCharge);
        m_taxText = data::decimalText(invoice.taxPercentage);
        m_paidText = data::decimalText(invoice.paidAmount);
        // The stored percentage gives back the same discount.
        m_discountIsPercent = true;
    } else {
        assignDefaultInvoiceNumber(); // written at once: a company is current
        // With GST switched off the tax text keeps the value it had.
        if (m_scope.pcSettings().isGstEnabled())
            m_taxText = data::decimalText(m_scope.pcSettings().defaultGstPercentage());
    }
    emit changed();

    const data::CompanyId companyId(*current->id);
    auto loadingJobs = m_scope.inwardEntries().loadUnbilledInwardEntries(companyId);
    co_await loadingJobs;
    if (!self)
        co_return;
    // The stored bill's client; a client picked or linked later is read then.
    if (m_selectedClientId) {
        auto readingClient = readClient(*m_selectedClientId);
        co_await readingClient;
        if (!self)
            co_return;
    }

    // A new bill has no stored items or job to find, so its start ends here.
    if (!m_invoice) {
        m_started = true;
        emit changed();
        co_return;
    }

    // The copy lives in the coroutine and stays valid across the awaits below, even if the state
    // and its m_invoice are destroyed.
    const data::Invoice invoice = *m_invoice;
    m_clientFieldText = clientName(invoice.clientId);

    // What was filled stays when the items cannot be read; the editor counts as started either way.
    std::exception_ptr failure;
    // The failure is kept and not thrown at once, so that m_started is set and changed() emitted
    // before the caller hears of it.
    try {
        auto finding = findJob(invoice);
        const std::optional<data::InwardEntry> job = co_await finding;
        if (!self)
            co_return;
        auto reading = m_scope.businessData().getInvoiceItems(data::Id<data::Invoice>(invoice.id.value_or(0)));
        const QList<data::InvoiceItem> items = co_await reading;
        if (!self)
            co_return;
        // The job and the lines are assigned only after both reads have succeeded, so a failed
        // read leaves neither half filled. The stored lines come first because the job's billable
        // parts are then added to that same list.
        m_linkedJob = job;
        m_lines = storedLines(items, current->id.value_or(0), job);
        if (job)
            addBillablePartsFromJob(m_lines, *job, allProducts());
    } catch (...) {
        failure = std::current_exception();
    }
    // The state may also have gone while a read was failing; then no member is touched and the
    // failure is dropped.
    if (!self)
        co_return;
    m_started = true;
    emit changed();
    if (failure)
        std::rethrow_exception(failure);
}

// Takes the invoice by value, since a reference could dangle once the coroutine is suspended.
QCoro::Task<std::optional<data::InwardEntry>> BillEditorState::findJob(data::Invoice invoice)
{
    const std::optional<data::Company> current = company();
    if (!current || !current->id)
        co_return std::nullopt;
    auto looking = findBillJob(m_scope, *current->id, std::move(invoice));
    co_return co_await looking;
}

// Turns stored items into editor lines and works out again which of them came from the job. The
// match is by product: if the job's parts name product A and the bill holds A and B, the line of A
// gets the job's id and B gets none. Without a job no line is marked.
QList<InvoiceEditorLine> BillEditorState::storedLines(const QList<data::InvoiceItem>& items, qint64 companyId,
                                                      const std::optional<data::InwardEntry>& job) const
{
    const QList<data::ConsumedPart> parts =
        job ? readJobParts(*job, QStringLiteral("Error checking parts consumed for draft item: "))
            : QList<data::ConsumedPart>();
    QList<InvoiceEditorLine> lines;
    lines.reserve(items.size());
    for (const data::InvoiceItem& item : items) {
        // A product that is no longer held still yields a line, so the bill keeps as many lines as
        // it has stored items.
        InvoiceEditorLine line{.product = heldProductOrUnknown(item.productId, companyId, allProducts()),
                               .quantity = item.quantity,
                               .unitPrice = item.unitPrice,
                               .serial = item.serialNo};
        if (job && jobNamesProduct(parts, line.product))
            line.sourceJobId = job->jobId;
        lines.append(line);
    }
    return lines;
}

void BillEditorState::selectClient(qint64 clientId)
{
    m_selectedClientId = clientId;
    // A client not read yet shows its name once it has come.
    m_clientFieldText = m_clients.contains(clientId) ? clientName(clientId) : QString();
    // A job belongs to one client, so choosing another client ends the link. Only the link goes
    // here; the lines in m_lines are left as they are.
    if (m_linkedJob && m_linkedJob->clientId != clientId)
        m_linkedJob.reset();
    emit changed();
    if (!m_clients.contains(clientId))
        readSelectedClient(); // started, not awaited
}

// An edited client (its name, state or GSTIN) is read again; the chosen one at once.
QCoro::Task<void> BillEditorState::followClients(data::DataChange change)
{
    // The cached copies must go before the new read, because readClient skips a client that is
    // still in the cache. Changed clients other than the chosen one are read when they are next
    // needed.
    for (const qint64 id : std::as_const(change.ids))
        m_clients.remove(id);
    if (m_selectedClientId && change.ids.contains(*m_selectedClientId)) {
        auto reading = readSelectedClient();
        co_await reading;
    }
}

// Needs a chosen client, since the id is taken from the optional without a test. A failure is
// written to the console and not thrown, because callers that start this without awaiting it could
// not receive it.
QCoro::Task<void> BillEditorState::readSelectedClient()
{
    QPointer<BillEditorState> self(this);
    // The id is held apart from the member so the two can be compared after the await. If client 5
    // is chosen and then client 8 before 5 has arrived, the read for 5 leaves the field to the
    // read for 8.
    const qint64 clientId = *m_selectedClientId;
    try {
        auto reading = readClient(clientId);
        co_await reading;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error reading the client: ") +
                              platform::describeError(std::current_exception()));
        co_return;
    }
    // Shown only while it is still the client chosen.
    if (!self || m_selectedClientId != clientId)
        co_return;
    m_clientFieldText = clientName(clientId);
    emit changed();
}

// Replaces the linked job; an empty argument only unlinks and leaves the client chosen. The old
// job's lines go out while its id is still at hand, before m_linkedJob is overwritten. The new job
// then brings its client and its parts.
void BillEditorState::linkInwardJob(std::optional<data::InwardEntry> job)
{
    if (m_linkedJob) {
        removeJobLines(m_lines, m_linkedJob->jobId);
        // Taking lines out shifts the positions of those that remain, so an edit that refers to a
        // line by index can't go on.
        dropLineEdit();
    }
    m_linkedJob = std::move(job);
    if (m_linkedJob) {
        m_selectedClientId = m_linkedJob->clientId;
        // A client not read yet shows its name once it has come.
        m_clientFieldText = m_clients.contains(m_linkedJob->clientId) ? clientName(m_linkedJob->clientId) : QString();
        addJobPartLines(m_lines, *m_linkedJob, allProducts());
    }
    emit changed();
    if (m_linkedJob && !m_clients.contains(m_linkedJob->clientId))
        readSelectedClient(); // started, not awaited
}

void BillEditorState::unlinkInwardJob()
{
    linkInwardJob(std::nullopt);
}

// An empty result means the change was accepted. The editing methods below follow the same
// convention: a returned text is a reason to show the user.
std::optional<QString> BillEditorState::refusalMessage(StockRefusal refusal) const
{
    return refusal ? std::optional(stockRefusalMessage(*refusal)) : std::nullopt;
}

std::optional<QString> BillEditorState::addLine(const InvoiceEditorLine& line)
{
    // Quantity and price are checked before the stock, so the list is untouched when either is
    // wrong.
    if (std::optional<QString> problem = lineProblem(line.quantity, line.unitPrice))
        return problem;
    const StockRefusal refusal = addBillLine(m_lines, line, allProducts());
    if (!refusal)
        emit changed();
    return refusalMessage(refusal);
}

std::optional<QString> BillEditorState::stepLineQuantity(qsizetype index, int delta)
{
    // The billing:: prefix calls the free function; without it the member of the same name would
    // be found instead. A refused step emits no changed().
    const StockRefusal refusal = billing::stepLineQuantity(m_lines, index, delta, allProducts());
    if (!refusal)
        emit changed();
    return refusalMessage(refusal);
}

void BillEditorState::removeBillLine(qsizetype index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines.removeAt(index);
    if (m_entry.editedLine) {
        if (*m_entry.editedLine == index)
            clearEntryRow();
        else if (*m_entry.editedLine > index)
            --*m_entry.editedLine;
    }
    emit changed();
}

std::optional<QString> BillEditorState::editBillLine(qsizetype index, const QString& serial,
                                                     const QString& quantityText, const QString& priceText)
{
    if (index < 0 || index >= m_lines.size())
        return std::nullopt;
    // The edit is made on a copy, so a refused quantity or price leaves the stored line as it was.
    InvoiceEditorLine edited = m_lines.at(index);
    edited.serial = serial.trimmed();
    // Text that does not read as a number keeps the line's present value; the same goes for the
    // price below.
    edited.quantity = data::readWholeNumber(quantityText).value_or(edited.quantity);
    edited.unitPrice = data::readDecimal(priceText).value_or(edited.unitPrice);
    if (std::optional<QString> problem = lineProblem(edited.quantity, edited.unitPrice))
        return problem;
    m_lines[index] = edited;
    emit changed();
    return std::nullopt;
}

// Copies the line into the entry row and leaves it in m_lines, so cancelling the edit loses
// nothing. addEntryRowLine later replaces it at the remembered index.
void BillEditorState::takeLineIntoEntryRow(qsizetype index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    const InvoiceEditorLine& line = m_lines.at(index);
    // The whole product is kept as well as its id, because a product without a usable id could not
    // be looked up again when the row is added.
    m_entry = {.productId = hasProductId(line.product) ? line.product.id : std::nullopt,
               .productText = line.product.name,
               .serial = line.serial,
               .quantity = QString::number(line.quantity),
               .rate = data::decimalText(line.unitPrice),
               .editedLine = index,
               .editedProduct = line.product};
    emit changed();
}

void BillEditorState::cancelEntryRowEdit()
{
    clearEntryRow();
    emit changed();
}

// Emits nothing itself; the callers signal once their other changes are made.
void BillEditorState::clearEntryRow()
{
    m_entry = BillEntryRow();
}

void BillEditorState::dropLineEdit()
{
    // The edited line is gone with the lines it stood among; a plain entry keeps what was typed.
    if (m_entry.editedLine)
        clearEntryRow();
}

// Works in two ways. While a line is being edited it only swaps the product and keeps the typed
// quantity, rate and serial until the row is confirmed. Otherwise choosing the product adds the
// line straight away.
std::optional<QString> BillEditorState::chooseEntryRowProduct(const data::Product& product)
{
    if (m_entry.editedLine) {
        m_entry.productId = product.id;
        m_entry.productText = product.name;
        m_entry.editedProduct = product;
        emit changed();
        return std::nullopt;
    }
    // A rate that gives no number falls back to the product's price: a product priced at 250 then
    // comes in at 250, while a typed 240 is used as it stands.
    const InvoiceEditorLine line{.product = product,
                                 .quantity = data::readQuantity(m_entry.quantity),
                                 .unitPrice = data::readDecimal(m_entry.rate).value_or(product.price),
                                 .serial = m_entry.serial.trimmed()};
    // A refused quantity or rate stays in the entry row to be put right.
    if (std::optional<QString> problem = lineProblem(line.quantity, line.unitPrice))
        return problem;
    // A refusal over stock still clears the row and signals, unlike a refused quantity or rate,
    // which returns before this.
    const StockRefusal refusal = addBillLine(m_lines, line, allProducts());
    clearEntryRow();
    emit changed();
    return refusalMessage(refusal);
}

std::optional<QString> BillEditorState::addEntryRowLine()
{
    // An edited line brings its own product, which need not be among those held. A new entry is
    // looked up by id, and only when it has one, since two empty ids would compare equal.
    std::optional<data::Product> product;
    if (m_entry.editedLine)
        product = m_entry.editedProduct;
    else if (m_entry.productId)
        for (const data::Product& held : allProducts())
            if (held.id == m_entry.productId)
                product = held;
    if (!product)
        return QStringLiteral("Select a product first");

    InvoiceEditorLine line{.product = *product,
                           .quantity = data::readQuantity(m_entry.quantity),
                           .unitPrice = data::readDecimal(m_entry.rate).value_or(product->price),
                           .serial = m_entry.serial.trimmed()};
    if (std::optional<QString> problem = lineProblem(line.quantity, line.unitPrice))
        return problem;
    StockRefusal refusal;
    // The edited line's job id is carried over to its replacement, so the line still counts as the
    // job's when that job is unlinked later.
    if (m_entry.editedLine) {
        const qsizetype index = *m_entry.editedLine;
        if (index < m_lines.size())
            line.sourceJobId = m_lines.at(index).sourceJobId;
        refusal = replaceBillLine(m_lines, index, line, allProducts());
    } else {
        refusal = addBillLine(m_lines, line, allProducts());
    }
    clearEntryRow();
    emit changed();
    return refusalMessage(refusal);
}

// Expects the quotation's client to be in the cache already, as loadQuotation arranges; otherwise
// the client field stays empty. The bill's number and date are left alone.
void BillEditorState::loadQuotationIntoBill(const data::Quotation& quotation, const QList<data::QuotationItem>& items)
{
    dropLineEdit();
    // A bill comes from a draft or a quotation, not both, so each loader clears the other's id.
    m_draftBillId.reset();
    m_loadedQuotationId = quotation.id;
    m_selectedClientId = quotation.clientId;
    const std::optional<data::Client> client = selectedClient();
    m_clientFieldText = client ? client->name : QString();
    // A quotation of another client takes the bill away from the linked job, as picking that client would.
    if (m_linkedJob && m_linkedJob->clientId != quotation.clientId)
        m_linkedJob.reset();
    m_discountText = data::decimalText(quotation.discountPercentage);
    // What was stored is a percentage; with the switch left on amount, a 10 percent discount would
    // be taken as a sum of 10.
    m_discountIsPercent = true;
    m_taxText = data::decimalText(quotation.taxPercentage);
    m_deliveryText = data::decimalText(quotation.deliveryCharge);
    m_paidText = QStringLiteral("0");
    m_lines.clear();
    for (const data::QuotationItem& item : items)
        m_lines.append({.product = heldProductOrUnknown(item.productId, quotation.companyId, allProducts()),
                        .quantity = item.quantity,
                        .unitPrice = item.unitPrice,
                        .serial = item.serialNo});
    emit changed();
}

void BillEditorState::loadDraftIntoBill(const data::Invoice& draft, const QList<data::InvoiceItem>& items,
                                        std::optional<data::InwardEntry> job)
{
    dropLineEdit();
    m_draftBillId = draft.id;
    m_loadedQuotationId.reset();
    m_selectedClientId = draft.clientId;
    const std::optional<data::Client> client = selectedClient();
    m_clientFieldText = client ? client->name : QString();
    // A draft's own "DRAFT-" number is no bill number: the bill gets the next real one.
    if (isDraftBillNumber(draft.invoiceNumber))
        assignDefaultInvoiceNumber(); // started, not awaited
    else
        m_invoiceNumberText = draft.invoiceNumber;
    m_invoiceDate = draft.date;
    m_discountText = data::decimalText(draft.discountPercentage);
    m_discountIsPercent = true;
    m_taxText = data::decimalText(draft.taxPercentage);
    m_deliveryText = data::decimalText(draft.deliveryCharge);
    m_paidText = QStringLiteral("0");
    // From here on the job is read through m_linkedJob, because the parameter has been moved from.
    // It must be set before storedLines, which marks the job's lines by it.
    m_linkedJob = std::move(job);
    m_lines = storedLines(items, draft.companyId, m_linkedJob);
    if (m_linkedJob)
        addBillablePartsFromJob(m_lines, *m_linkedJob, allProducts());
    emit changed();
}

// Both reads are finished before the bill is changed, so a failed read leaves the bill on screen
// as it was.
QCoro::Task<void> BillEditorState::loadQuotation(data::Quotation quotation)
{
    QPointer<BillEditorState> self(this);
    auto reading = m_scope.businessData().getQuotationItems(data::Id<data::Quotation>(quotation.id.value_or(0)));
    const QList<data::QuotationItem> items = co_await reading;
    if (!self)
        co_return;
    auto readingClient = readClient(quotation.clientId);
    co_await readingClient;
    if (self)
        loadQuotationIntoBill(quotation, items);
}

QCoro::Task<void> BillEditorState::loadDraft(data::Invoice draft)
{
    QPointer<BillEditorState> self(this);
    auto reading = m_scope.businessData().getInvoiceItems(data::Id<data::Invoice>(draft.id.value_or(0)));
    const QList<data::InvoiceItem> items = co_await reading;
    if (!self)
        co_return;
    // The search gets its own copy of the draft, which is still needed for the client and the
    // final fill.
    auto finding = findJob(draft);
    std::optional<data::InwardEntry> job = co_await finding;
    if (!self)
        co_return;
    auto readingClient = readClient(draft.clientId);
    co_await readingClient;
    if (self)
        loadDraftIntoBill(draft, items, std::move(job));
}

QCoro::Task<QList<data::Invoice>> BillEditorState::draftBills() const
{
    auto reading = m_scope.businessData().getDraftBills();
    co_return co_await reading;
}

// Does nothing for a draft without an id or when no company is current. A failed deletion throws
// before the link to the draft is cleared.
QCoro::Task<void> BillEditorState::deleteDraft(data::Invoice draft)
{
    QPointer<BillEditorState> self(this);
    const std::optional<data::Company> current = company();
    if (!draft.id || !current || !current->id)
        co_return;
    auto deleting = m_scope.businessData().deleteInvoice(data::Id<data::Invoice>(*draft.id));
    co_await deleting;
    if (!self)
        co_return;
    // The bill on screen no longer finalises a draft that is gone.
    if (m_draftBillId == draft.id) {
        // The lines and amounts stay on screen; without the draft id the editor goes back to
        // making a new bill.
        m_draftBillId.reset();
        emit changed();
    }
}

// Empties the bill for the next one. The discount, tax, delivery charge and date keep their
// values, and with assignNumber false so does the number.
void BillEditorState::resetBillEditor(bool assignNumber)
{
    m_selectedClientId.reset();
    m_clientFieldText.clear();
    m_linkedJob.reset();
    m_draftBillId.reset();
    m_loadedQuotationId.reset();
    m_lines.clear();
    m_paymentMode = QStringLiteral("Cash");
    m_paidText = QStringLiteral("0");
    dropLineEdit();
    if (assignNumber)
        assignDefaultInvoiceNumber(); // started, not awaited
    emit changed();
}

// A QCoro task runs at once up to its first real suspension. With a current company there is none,
// so the number is set before the call returns and the caller's own changed() shows it.
QCoro::Task<void> BillEditorState::assignDefaultInvoiceNumber()
{
    QPointer<BillEditorState> self(this);
    const std::optional<data::Company> current = company();
    // A company numbers its bills by its own counter, held already; only a bill made without one counts the
    // bills, which takes a query.
    qint64 billsHeld = 0;
    if (!current) {
        auto counting = m_scope.businessData().countInvoices();
        billsHeld = co_await counting;
        if (!self)
            co_return;
    }
    // The number is built from today's date, not from the date chosen for the bill.
    m_invoiceNumberText = defaultInvoiceNumber(current, billsHeld, platform::Clock::now().date());
    // Without a company the number arrives after the caller has already signalled, so it needs a
    // signal of its own.
    if (!current)
        emit changed();
}

} // namespace larkmend::billing
