#pragma once

#include "data/company_records.h"
#include "data/data_change.h"
#include "data/paged_list_state.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace larkmend::data {

// The clients of the screens: one page of the company's clients with its search, and every client of the
// company for the lists that still name their rows' clients from it (the bills, the sales returns), read only once
// such a screen has asked for them; pickers and forms search and read clients in SQL instead. Company-blind: each
// operation takes the company from its caller and the holder keeps what the last call loaded. A load that a newer load
// of the same list has overtaken is dropped. Emits changed() whenever the loading flag or a list changes.
class ClientsState : public QObject {
    Q_OBJECT
public:
    explicit ClientsState(QObject* parent = nullptr);

    // The session's company: a new one starts the load of its page (not awaited), from the first page without a
    // search, and drops the clients of the company before; every client of the new one is read too once a screen
    // has asked for every client, behind the pages. The company already followed, or none (-1), loads nothing.
    void setCurrentCompany(qint64 companyId);

    // The page as the list screens bind to it: its loads, search and moves.
    PagedListState<Client>& pagedClients() { return *m_page; }
    // Every client of the company that is not deleted, newest first.
    const QList<Client>& allClients() const { return m_allClients; }
    bool isLoading() const { return m_loading.isLoading() || m_page->isLoading(); }

    QCoro::Task<void> fetchAllClients(CompanyId companyId);

    // Each stores; the page and every client of the company follow the write. False after a failed store.
    QCoro::Task<bool> addClient(Client client);
    QCoro::Task<bool> updateClient(Client client);
    QCoro::Task<bool> softDeleteClient(CompanyId companyId, Id<Client> clientId);
    // Stores many new clients of the company in one transaction, all or none, followed by one reload; answers
    // how many it stored. A failed store reaches the caller and reloads nothing.
    QCoro::Task<int> addClients(CompanyId companyId, QList<Client> clients);

signals:
    void changed();

private:
    template<typename Write>
    QCoro::Task<bool> store(CompanyId companyId, QString failureLine, Write write);
    // After a committed write of the company's clients: the page (moved back from an emptied last page) and every
    // client of the company.
    QCoro::Task<void> followChange(DataChange change);

    FollowedCompany m_followedCompany;

    QList<Client> m_allClients;
    // Whether a screen has asked for every client.
    bool m_allClientsWanted = false;
    PagedListState<Client>* m_page;
    LoadGeneration m_allClientsGeneration;
    LoadingCount m_loading;
};

} // namespace larkmend::data
