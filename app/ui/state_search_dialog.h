#pragma once

#include "ui/searchable_list_dialog.h"

namespace larkmend::ui {

// The searchable list of a country's states, `selected` marked (no row is when it is not among them).
class StateSearchDialog : public SearchableListDialog {
    Q_OBJECT
public:
    StateSearchDialog(const QStringList& names, const QString& selected, QWidget* parent = nullptr);
};

// Lets the user search the states and pick one: the picked name, or none when the dialog was closed without a
// choice.
QCoro::Task<std::optional<QString>> pickState(QWidget* parent, QStringList names, QString selected);

} // namespace larkmend::ui
