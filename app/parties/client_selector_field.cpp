#include "parties/client_selector_field.h"

#include "ui/searchable_list_dialog.h"

#include <QPointer>

namespace larkmend::ui {

namespace {

QString nameAndMobile(const ClientChoice& client)
{
    return client.name + QStringLiteral(" (") + client.mobile + QLatin1Char(')');
}

} // namespace

ClientSelectorField::ClientSelectorField(const QString& label, QWidget* parent)
    : PickerField(label, parent)
{
    connect(this, &PickerField::pickRequested, this, [this] { chooseClient(); });
}

void ClientSelectorField::setChoices(QList<ClientChoice> choices)
{
    m_choices = std::move(choices);
    showClient();
}

void ClientSelectorField::setClientId(std::optional<qint64> clientId)
{
    m_clientId = clientId;
    showClient();
}

void ClientSelectorField::showClient()
{
    for (const ClientChoice& client : m_choices)
        if (m_clientId && client.id == *m_clientId) {
            setValue(nameAndMobile(client));
            return;
        }
    setValue(QString());
}

QCoro::Task<void> ClientSelectorField::chooseClient()
{
    QPointer<ClientSelectorField> self(this);
    auto picking = pickClient(this, m_choices, m_clientId);
    const std::optional<qint64> picked = co_await picking;
    if (!self || !picked)
        co_return;
    setClientId(*picked);
    emit clientPicked(*picked);
}

QCoro::Task<std::optional<qint64>> pickClient(QWidget* parent, QList<ClientChoice> clients,
                                              std::optional<qint64> selected)
{
    SearchableList list{.title = QStringLiteral("Select Client"),
                        .searchHint = QStringLiteral("Search client by name, phone, or address..."),
                        .emptyText = QStringLiteral("No clients found.")};
    list.items.reserve(clients.size());
    list.details.reserve(clients.size());
    list.searchTexts.reserve(clients.size());
    for (const ClientChoice& client : std::as_const(clients)) {
        // Two clients may share a name: the chosen one is marked by its place.
        if (selected && client.id == *selected)
            list.selectedRow = int(list.items.size());
        list.items.append(client.name);
        list.details.append(QStringLiteral("Ph: ") + client.mobile + QStringLiteral(" | Address: ") + client.address);
        // Separated by a character no one types, so a search never matches across two fields.
        list.searchTexts.append(client.name + QChar(0x1f) + client.mobile + QChar(0x1f) + client.address);
    }
    auto picking = pickRowFromList(new SearchableListDialog(list, parent));
    const std::optional<int> row = co_await picking;
    if (!row || *row < 0 || *row >= clients.size())
        co_return std::nullopt;
    co_return clients.at(*row).id;
}

} // namespace larkmend::ui
