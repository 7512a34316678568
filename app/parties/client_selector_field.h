#pragma once

#include "ui/picker_field.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace larkmend::ui {

// A client as the picker offers it.
struct ClientChoice {
    qint64 id = 0;
    QString name;
    QString mobile;
    QString address;
};

// The client of a form: a box that shows the chosen client as "name (mobile)", empty while none of the offered
// clients has the chosen id. A click opens the client search dialog over the offered clients; a pick sets the
// chosen id and says so (clientPicked). Offer every live client of the company, never one page of a list. The
// field's value, as the form's validator sees it, is the shown text: empty while no offered client is chosen.
class ClientSelectorField : public PickerField {
    Q_OBJECT
public:
    explicit ClientSelectorField(const QString& label, QWidget* parent = nullptr);

    // Offers the records' clients, in their order; any record with `id`, `name`, `mobile` and `address`.
    template<typename Client>
    void setClients(const QList<Client>& clients)
    {
        QList<ClientChoice> choices;
        choices.reserve(clients.size());
        for (const Client& client : clients)
            if (client.id)
                choices.append({*client.id, client.name, client.mobile, client.address});
        setChoices(std::move(choices));
    }
    void setChoices(QList<ClientChoice> choices);
    const QList<ClientChoice>& choices() const { return m_choices; }

    std::optional<qint64> clientId() const { return m_clientId; }
    // Chooses the client of this id, also one not (yet) offered: it shows once it is.
    void setClientId(std::optional<qint64> clientId);

signals:
    void clientPicked(qint64 clientId);

private:
    QCoro::Task<void> chooseClient();
    void showClient();

    QList<ClientChoice> m_choices;
    std::optional<qint64> m_clientId;
};

// Lets the user search the clients by name, mobile or address and pick one: the picked client's id, or none
// when the dialog was closed without a choice. `selected` is marked.
QCoro::Task<std::optional<qint64>> pickClient(QWidget* parent, QList<ClientChoice> clients,
                                              std::optional<qint64> selected);

} // namespace larkmend::ui
