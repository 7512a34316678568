#pragma once

#include "parties/client_selector_field.h"
#include "ui/searchable_list_dialog.h"

#include <QComboBox>
#include <QListWidget>
#include <QStringList>
#include <QtTest>

namespace larkmend::test {

// Opens the client field's search as a click does and answers the names its first rows list once they have come;
// the dialog is closed again.
inline QStringList offeredClients(ui::ClientSelectorField* field)
{
    QTest::mouseClick(field->findChild<QComboBox*>(), Qt::LeftButton);
    auto* dialog = field->findChild<ui::SearchableListDialog*>();
    if (!dialog)
        return {};
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("items"));
    static_cast<void>(QTest::qWaitFor([list] { return list->count() > 0; }));
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text().section(QLatin1Char('\n'), 0, 0);
    dialog->reject();
    return names;
}

} // namespace larkmend::test
