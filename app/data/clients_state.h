#pragma once

#include "data/company_records.h"
#include "data/paged_list.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace larkmend::data {

// The clients of the screens: one page of the company's clients with its search, and every client of the
// company for the screens that pick one. Company-blind: each operation takes the company from its caller and
// the holder keeps what the last call loaded. A load that a newer load of the same list has overtaken is
// dropped. Emits changed() whenever the loading flag or a list changes.
class ClientsState : public QObject {
    Q_OBJECT
public:
    explicit ClientsState(QObject* parent = nullptr);

    const PagedList<Client>& page() const { return m_page; }
    // Every client of the company that is not deleted, newest first.
    const QList<Client>& allClients() const { return m_allClients; }
    bool isLoading() const { return m_loading.isLoading(); }

    // Reloads the page the list stands on, with its search text.
    QCoro::Task<void> fetchClientsPage(qint64 companyId);
    QCoro::Task<void> fetchAllClients(qint64 companyId);
    // Searches from the first page; the text is taken as typed.
    QCoro::Task<void> searchClients(qint64 companyId, QString text);
    QCoro::Task<void> nextClientsPage(qint64 companyId);
    QCoro::Task<void> previousClientsPage(qint64 companyId);
    QCoro::Task<void> goToClientsPage(qint64 companyId, int page);

    // Each stores, then reloads the page and every client of the company; false after a failed store.
    QCoro::Task<bool> addClient(Client client);
    QCoro::Task<bool> updateClient(Client client);
    QCoro::Task<bool> softDeleteClient(CompanyId companyId, Id<Client> clientId);

signals:
    void changed();

private:
    template<typename Write>
    QCoro::Task<bool> storeThenReload(qint64 companyId, QString failureLine, Write write);

    QList<Client> m_allClients;
    PagedList<Client> m_page;
    LoadGeneration m_pageGeneration;
    LoadGeneration m_allClientsGeneration;
    LoadingCount m_loading;
};

} // namespace larkmend::data
