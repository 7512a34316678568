#pragma once

#include <QComboBox>
#include <QList>
#include <QString>

#include <optional>

namespace larkmend::inventory {

// Fills a combo box with `noneLabel` followed by the live entries (their ids as item data) and chooses `chosen`.
// An entry that is no longer live is not offered, so the choice falls back to `noneLabel`.
template<typename Entry>
void fillEntryChoice(QComboBox* combo, const QString& noneLabel, const QList<Entry>& live,
                     const std::optional<qint64>& chosen)
{
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItem(noneLabel);
    for (const Entry& entry : live)
        combo->addItem(entry.name, entry.id.value_or(-1));
    const int index = chosen ? combo->findData(*chosen) : -1;
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

// The chosen entry's id; none for the first item.
inline std::optional<qint64> chosenEntry(const QComboBox* combo)
{
    const QVariant id = combo->currentData();
    return id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
}

} // namespace larkmend::inventory
