#pragma once

#include <QObject>
#include <QPointer>

namespace larkmend::data {
class BusinessDataState;
class ClientsState;
class InwardEntriesState;
class PaymentsState;
class VendorsState;
} // namespace larkmend::data

namespace larkmend::shell {

class AppState;

// The state holders of one generation of the user interface, each created on its first lookup and handed to
// every screen of that generation. Every holder follows the session's company: it is handed the company held
// when it is created and each company AppState moves to after, so no screen sets a holder's company itself.
// Restarting the application deletes the scope and with it every holder.
class AppScope : public QObject {
    Q_OBJECT
public:
    explicit AppScope(QObject* parent = nullptr);

    AppState& appState();
    data::BusinessDataState& businessData();
    data::ClientsState& clients();
    data::InwardEntriesState& inwardEntries();
    data::PaymentsState& payments();
    data::VendorsState& vendors();

private:
    template<typename Holder>
    Holder& lookUp(QPointer<Holder>& holder)
    {
        if (!holder) {
            holder = new Holder(this);
            follow(*holder);
        }
        return *holder;
    }
    template<typename Holder>
    void follow(Holder& holder);

    QPointer<AppState> m_appState;
    QPointer<data::BusinessDataState> m_businessData;
    QPointer<data::ClientsState> m_clients;
    QPointer<data::InwardEntriesState> m_inwardEntries;
    QPointer<data::PaymentsState> m_payments;
    QPointer<data::VendorsState> m_vendors;
};

} // namespace larkmend::shell
