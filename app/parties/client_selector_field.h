#pragma once

#include "data/client_repository.h"
#include "data/data_change.h"
#include "data/paged_list_state.h"
#include "data/record_id.h"
#include "ui/picker_field.h"
#include "ui/searchable_list_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace larkmend::ui {

using data::ClientSummary;

// Where the client picker looks for clients, as the user types: never the whole table at once.
class ClientSource {
public:
    virtual ~ClientSource() = default;
    // The clients whose name, mobile or address contains `search`, in the list's order: `count` of them from
    // `offset`. An empty search finds every client.
    virtual QCoro::Task<QList<ClientSummary>> findClients(QString search, int offset, int count) const = 0;
    // The client of this id, none when there is none.
    virtual QCoro::Task<std::optional<data::Client>> client(qint64 clientId) const = 0;
};

// The live clients of one company, newest first, read from the database.
std::shared_ptr<const ClientSource> companyClients(data::CompanyId companyId);

// The clients to choose one from, found by the source as the user types: the first rows of a search at once, more
// as the list is scrolled to its end. A search answered after a newer one was asked for is dropped. The client
// with `selected` is marked where it shows.
class ClientSearchDialog : public SearchableListDialog {
    Q_OBJECT
public:
    ClientSearchDialog(std::shared_ptr<const ClientSource> source, std::optional<qint64> selected,
                       QWidget* parent = nullptr);

    // The client of the row chosen, none until one is.
    std::optional<ClientSummary> chosenClient() const;

private:
    QCoro::Task<void> search(QString text);
    QCoro::Task<void> readMore();
    SearchableList rowsOf(const QList<ClientSummary>& clients) const;

    std::shared_ptr<const ClientSource> m_source;
    std::optional<qint64> m_selected;
    QList<ClientSummary> m_rows;
    // The search text of the rows shown.
    QString m_rowsSearch;
    // The search whose rows are shown or coming; an answer to an older one is dropped.
    data::LoadGeneration m_searches;
    // Whether the search may find rows after those shown, and whether they are being read.
    bool m_moreToRead = false;
    bool m_readingMore = false;
};

// Lets the user search the clients by name, mobile or address and pick one: the picked client, or none when the
// dialog was closed without a choice. `selected` is marked.
QCoro::Task<std::optional<ClientSummary>> pickClient(QWidget* parent, std::shared_ptr<const ClientSource> source,
                                                     std::optional<qint64> selected);

// The client of a form: a box that shows the chosen client as "name (mobile)". A click opens the client search
// over the source's clients; a pick sets the chosen id and says so (clientPicked). The chosen client's record is
// read from the source (again after a write to it) and says so (clientRead); a client chosen by id (setClientId)
// shows once it has come, an id of no client shows nothing. The field's value, as the form's validator sees it,
// is the shown text: empty while no client is shown.
class ClientSelectorField : public PickerField {
    Q_OBJECT
public:
    explicit ClientSelectorField(const QString& label, QWidget* parent = nullptr);

    // Where the search and the chosen client are read; the chosen client is read again from it.
    void setSource(std::shared_ptr<const ClientSource> source);
    bool hasSource() const { return m_source != nullptr; }

    std::optional<qint64> clientId() const { return m_clientId; }
    // Chooses the client of this id, and shows it once it is read.
    void setClientId(std::optional<qint64> clientId);
    // The chosen client's record once read; none before, and for an id of no client.
    const std::optional<data::Client>& client() const { return m_client; }

signals:
    void clientPicked(qint64 clientId);
    void clientRead();

private:
    QCoro::Task<void> chooseClient();
    QCoro::Task<void> readClient();
    QCoro::Task<void> followChange(data::DataChange change);
    void showClient();

    std::shared_ptr<const ClientSource> m_source;
    std::optional<qint64> m_clientId;
    // The chosen client as last read.
    std::optional<data::Client> m_client;
    // The read of the chosen client whose answer counts; an older one is dropped.
    data::LoadGeneration m_reads;
};

} // namespace larkmend::ui
