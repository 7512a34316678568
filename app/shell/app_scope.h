#pragma once

#include <QObject>
#include <QPointer>

namespace larkmend::data {
class BillsState;
class BusinessDataState;
class ClientsState;
class ExpensesState;
class InwardEntriesState;
class MastersState;
class PaymentsState;
class ProductsState;
class PurchasesState;
class QuotationsState;
class ReturnsState;
class VendorsState;
} // namespace larkmend::data

namespace larkmend::shell {

class AppState;
class CompaniesState;
class NavigationState;
class PcSettings;
class SessionState;

// The state holders of one generation of the user interface, each created on its first lookup and handed to
// every screen of that generation. Every holder that holds a company follows the session's: it is handed the
// company held when it is created and each company the session moves to after, so no screen sets a holder's company
// itself. The holders of what a shop sells, buys and bills come with the business data, which loads them together.
// Restarting the application deletes the scope and with it every holder.
class AppScope : public QObject {
    Q_OBJECT
public:
    explicit AppScope(QObject* parent = nullptr);

    // The whole state, for what starts the application; a screen takes the slices it shows.
    AppState& appState();
    SessionState& session();
    CompaniesState& companies();
    NavigationState& navigation();
    PcSettings& pcSettings();
    data::BusinessDataState& businessData();
    data::BillsState& bills();
    data::ClientsState& clients();
    data::ExpensesState& expenses();
    data::InwardEntriesState& inwardEntries();
    data::MastersState& masters();
    data::PaymentsState& payments();
    data::ProductsState& products();
    data::PurchasesState& purchases();
    data::QuotationsState& quotations();
    data::ReturnsState& returns();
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
    QPointer<data::ExpensesState> m_expenses;
    QPointer<data::InwardEntriesState> m_inwardEntries;
    QPointer<data::PaymentsState> m_payments;
    QPointer<data::VendorsState> m_vendors;
};

} // namespace larkmend::shell
