/*
 * Lets the user pick a client in a searchable dialog and shows the choice in a field as "name
 * (mobile)". Both read through a ClientSource, which companyClients() supplies for one company.
 * The dialog loads matches in batches and keeps m_rows in step with the list, so that a row number
 * leads back to its client. The field keeps the chosen id and reads the full record when it has
 * none. Tickets guard the reads: begin() outdates earlier tickets, and an answer whose ticket is
 * no longer current is dropped.
 */
#include "parties/client_selector_field.h"

#include "data/data_change.h"
#include "parties/client_rules.h"
#include "platform/console.h"

#include <QPointer>

namespace larkmend::ui {

namespace {

// The rows a search shows at once, and reads again each time the list is scrolled to its end.
constexpr int kBatch = 50;

QString nameAndMobile(const QString& name, const QString& mobile)
{
    return name + QStringLiteral(" (") + mobile + QLatin1Char(')');
}

// Binds the client lookups to one company. It holds nothing but the company's id and its methods
// are const, so a field and its dialog can share one instance.
class CompanyClients : public ClientSource {
public:
    explicit CompanyClients(data::CompanyId companyId)
        : m_companyId(companyId)
    {
    }

    QCoro::Task<QList<ClientSummary>> findClients(QString search, int offset, int count) const override
    {
        return data::ClientRepository().findClientSummaries(m_companyId, std::move(search), offset, count);
    }

    QCoro::Task<std::optional<data::Client>> client(qint64 clientId) const override
    {
        return jobs::readClient(m_companyId, clientId);
    }

private:
    data::CompanyId m_companyId;
};

SearchableList clientList()
{
    return {.title = QStringLiteral("Select Client"),
            .searchHint = QStringLiteral("Search client by name, phone, or address..."),
            .emptyText = QStringLiteral("No clients found.")};
}

} // namespace

std::shared_ptr<const ClientSource> companyClients(data::CompanyId companyId)
{
    return std::make_shared<CompanyClients>(companyId);
}

ClientSearchDialog::ClientSearchDialog(std::shared_ptr<const ClientSource> source, std::optional<qint64> selected,
                                       QWidget* parent)
    : SearchableListDialog(clientList(), parent)
    , m_source(std::move(source))
    , m_selected(selected)
{
    // Both handlers are connected before searchByQuery() runs, so a search it requests finds its
    // listener.
    connect(this, &SearchableListDialog::searchRequested, this, [this](const QString& text) { search(text); });
    connect(this, &SearchableListDialog::endReached, this, [this] { readMore(); });
    searchByQuery();
}

// The row number is an index into m_rows; one outside it, as when nothing is chosen, gives none.
std::optional<ClientSummary> ClientSearchDialog::chosenClient() const
{
    const int row = chosenRow();
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row);
}

SearchableList ClientSearchDialog::rowsOf(const QList<ClientSummary>& clients) const
{
    SearchableList list;
    list.items.reserve(clients.size());
    list.details.reserve(clients.size());
    // The marked row is the list's size before the append, which is the index this client is about
    // to get. It counts within the batch passed in, not within all the rows shown.
    for (const ClientSummary& client : clients) {
        // Two clients may share a name: the chosen one is marked by its place.
        if (m_selected && client.id == *m_selected)
            list.selectedRow = int(list.items.size());
        list.items.append(client.name);
        list.details.append(QStringLiteral("Ph: ") + client.mobile + QStringLiteral(" | Address: ") + client.address);
    }
    return list;
}

// The text is taken by value because it is used again after the wait, when a caller's string could
// be gone.
QCoro::Task<void> ClientSearchDialog::search(QString text)
{
    QPointer<ClientSearchDialog> self(this);
    const quint64 ticket = m_searches.begin();
    // The coroutine's own share keeps the source alive through the read even if the dialog is
    // deleted meanwhile.
    const std::shared_ptr<const ClientSource> source = m_source;
    // The rows shown are of the search before: none are read after them.
    m_moreToRead = false;
    try {
        auto finding = source->findClients(text, 0, kBatch);
        QList<ClientSummary> found = co_await finding;
        if (!self || !m_searches.isCurrent(ticket))
            co_return;
        m_rowsSearch = text;
        // A full batch means there may be more. With exactly 50 matches the flag is set, the next
        // read from offset 50 brings no rows, and readMore() clears it.
        m_moreToRead = found.size() == kBatch;
        // A readMore() outdated by this search returns without resetting its flag, so it is reset
        // here; otherwise scrolling would load nothing more.
        m_readingMore = false;
        // Held before they show: Enter typed meanwhile picks among them at once.
        m_rows = std::move(found);
        showRows(rowsOf(m_rows));
    } catch (...) {
        // After a failure the earlier rows stay on show, and m_moreToRead stays off, so none are
        // added to them.
        if (self && m_searches.isCurrent(ticket))
            platform::consoleLine(QStringLiteral("Error searching clients: ") +
                                  platform::describeError(std::current_exception()));
    }
}

QCoro::Task<void> ClientSearchDialog::readMore()
{
    // The end of the list can be reached again while a batch is on its way; the second flag keeps
    // the same rows from being read twice.
    if (!m_moreToRead || m_readingMore)
        co_return;
    QPointer<ClientSearchDialog> self(this);
    // Rows after these belong to the search shown: a newer search drops them.
    const quint64 ticket = m_searches.begin();
    const std::shared_ptr<const ClientSource> source = m_source;
    m_readingMore = true;
    try {
        // Searches for the text that produced the rows shown, which may differ from what is typed
        // by now. The rows held give the offset: with 50 held, this asks for the 51st to the
        // 100th.
        auto finding = source->findClients(m_rowsSearch, int(m_rows.size()), kBatch);
        const QList<ClientSummary> found = co_await finding;
        if (!self || !m_searches.isCurrent(ticket))
            co_return;
        m_readingMore = false;
        m_moreToRead = found.size() == kBatch;
        m_rows.append(found);
        appendRows(rowsOf(found));
    } catch (...) {
        if (self && m_searches.isCurrent(ticket)) {
            // m_moreToRead is still set, so the next scroll to the end tries this batch again.
            m_readingMore = false;
            platform::consoleLine(QStringLiteral("Error searching clients: ") +
                                  platform::describeError(std::current_exception()));
        }
    }
}

QCoro::Task<std::optional<ClientSummary>> pickClient(QWidget* parent, std::shared_ptr<const ClientSource> source,
                                                     std::optional<qint64> selected)
{
    QPointer<ClientSearchDialog> dialog(new ClientSearchDialog(std::move(source), selected, parent));
    auto picking = pickRowFromList(dialog.data());
    const std::optional<int> row = co_await picking;
    // The dialog may be deleted along with its parent during the wait, so it is checked before it
    // is asked for the client.
    if (!row || !dialog)
        co_return std::nullopt;
    co_return dialog->chosenClient();
}

ClientSelectorField::ClientSelectorField(const QString& label, QWidget* parent)
    : PickerField(label, parent)
{
    connect(this, &PickerField::pickRequested, this, [this] { chooseClient(); });
    data::DataChanges::instance().follow(this, data::ChangedTable::Clients,
                                         [this](data::DataChange change) { return followChange(std::move(change)); });
}

// An edited or deleted chosen client is read again.
QCoro::Task<void> ClientSelectorField::followChange(data::DataChange change)
{
    // The id is kept and just the record dropped, so showClient() reads it afresh. For a deleted
    // client the read answers none and the field stays blank.
    if (m_clientId && change.ids.contains(*m_clientId)) {
        m_client.reset();
        showClient();
    }
    co_return;
}

// The chosen id stays and is looked up in the new source. Without a source the field goes blank.
void ClientSelectorField::setSource(std::shared_ptr<const ClientSource> source)
{
    m_source = std::move(source);
    m_client.reset();
    showClient();
}

void ClientSelectorField::setClientId(std::optional<qint64> clientId)
{
    // Setting the same id again keeps the record already read and starts no new read.
    if (clientId == m_clientId)
        return;
    m_clientId = clientId;
    m_client.reset();
    showClient();
}

void ClientSelectorField::showClient()
{
    // A read still under way is of a client chosen before.
    m_reads.begin();
    if (m_client) {
        setValue(nameAndMobile(m_client->name, m_client->mobile));
        return;
    }
    // Blanked before the read, so the previous client's name never stands beside the new id.
    setValue(QString());
    if (m_clientId && m_source)
        readClient(); // started, not awaited
}

QCoro::Task<void> ClientSelectorField::readClient()
{
    QPointer<ClientSelectorField> self(this);
    const quint64 ticket = m_reads.begin();
    const std::shared_ptr<const ClientSource> source = m_source;
    // Needs both an id and a source, which showClient() has checked before the call.
    const qint64 clientId = *m_clientId;
    try {
        auto reading = source->client(clientId);
        std::optional<data::Client> client = co_await reading;
        if (!self || !m_reads.isCurrent(ticket))
            co_return;
        m_client = std::move(client);
        setValue(m_client ? nameAndMobile(m_client->name, m_client->mobile) : QString());
        // Sent as well when the read found no client; m_client is empty then.
        emit clientRead();
    } catch (...) {
        if (self && m_reads.isCurrent(ticket))
            platform::consoleLine(QStringLiteral("Error reading the client: ") +
                                  platform::describeError(std::current_exception()));
    }
}

QCoro::Task<void> ClientSelectorField::chooseClient()
{
    if (!m_source)
        co_return;
    QPointer<ClientSelectorField> self(this);
    auto picking = pickClient(this, m_source, m_clientId);
    const std::optional<ClientSummary> picked = co_await picking;
    if (!self || !picked)
        co_return;
    // Set directly, since setClientId() would return early when the same client is picked again.
    // This way its record is read afresh.
    m_clientId = picked->id;
    m_client.reset();
    showClient();
    // What the list showed stands in until the record has come.
    setValue(nameAndMobile(picked->name, picked->mobile));
    // Tells of a pick by the user; setClientId() does not send it. The full record may still be on
    // its way, and clientRead() follows once it has come.
    emit clientPicked(picked->id);
}

} // namespace larkmend::ui
