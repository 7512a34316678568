/*
 * Lets the user view, add and delete the entries of one master list, either categories or
 * locations, chosen by the kind given at construction. The rows are rebuilt from BusinessDataState
 * in refresh(), at the start and on each changed signal. add() and remove() start the matching
 * write on that state and wait for its outcome through ui::awaitWrite. Neither edits the list
 * widget directly: a successful write reaches the rows through the signal.
 */
#include "inventory/master_list_dialog.h"

#include "data/business_data_state.h"
#include "ui/dialog_parts.h"
#include "ui/write_outcome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace larkmend::inventory {

namespace {

struct Names {
    QString title;
    QString empty;
    QString entryLabel;
};

Names namesOf(MasterListDialog::Kind kind)
{
    if (kind == MasterListDialog::Kind::Categories)
        return {QStringLiteral("Manage Categories"), QStringLiteral("No categories found"),
                QStringLiteral("New Category Name (Press Enter to add)")};
    // Every kind other than Categories gets the location wording, so a third kind would need its
    // own branch here and in the methods that choose by kind.
    return {QStringLiteral("Manage Locations / Racks"), QStringLiteral("No locations found"),
            QStringLiteral("New Location Name (Press Enter to add)")};
}

// The live entries as (id, name), by name.
template<typename Entry>
QList<std::pair<qint64, QString>> entries(const QList<Entry>& live)
{
    QList<std::pair<qint64, QString>> listed;
    // The order is that of the list given. An entry without an id is listed with -1.
    for (const Entry& entry : live)
        listed.append({entry.id.value_or(-1), entry.name});
    return listed;
}

} // namespace

MasterListDialog::MasterListDialog(Kind kind, data::BusinessDataState& businessData, QWidget* parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_businessData(businessData)
    , m_list(new QListWidget)
    , m_empty(new QLabel)
    , m_entry(new QLineEdit)
{
    const Names names = namesOf(kind);
    setWindowTitle(names.title);
    QLabel* title = ui::headingLabel(names.title);

    m_empty->setText(names.empty);
    m_empty->setAlignment(Qt::AlignCenter);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    auto* entryLabel = new QLabel(names.entryLabel);
    connect(m_entry, &QLineEdit::returnPressed, this, [this] { add(); });

    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a QDialog are auto-default, so Enter in the name field would also press one
    // of them. Turning this off here and on the delete buttons leaves Enter to add the name and
    // nothing else.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* content = new QWidget;
    content->setFixedSize(400, 350);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_list, 1);
    contentLayout->addWidget(m_empty, 1);
    contentLayout->addWidget(entryLabel);
    contentLayout->addWidget(m_entry);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addWidget(title);
    layout->addWidget(content);
    layout->addLayout(buttons);

    connect(&m_businessData, &data::BusinessDataState::changed, this, &MasterListDialog::refresh);
    refresh();
}

void MasterListDialog::refresh()
{
    const auto listed =
        m_kind == Kind::Categories ? entries(m_businessData.allCategories()) : entries(m_businessData.allLocations());
    // Clearing also discards the row widgets, so the new delete buttons start out enabled.
    m_list->clear();
    for (const auto& [id, name] : listed) {
        auto* item = new QListWidgetItem(m_list);
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 2, 4, 2);
        rowLayout->addWidget(new QLabel(name), 1);
        auto* remove = new QPushButton(QStringLiteral("Delete"));
        remove->setProperty("variant", QStringLiteral("text"));
        remove->setProperty("tone", QStringLiteral("danger"));
        remove->setAutoDefault(false);
        remove->setToolTip(QStringLiteral("Delete"));
        // The id and name are copied into the handler, since the loop's variables are gone by the
        // time of a click. The button's name hides the method, hence the call through this.
        connect(remove, &QPushButton::clicked, this, [this, id = id, name = name, remove] {
            // Disabled at once, so that a second click cannot start the same delete again.
            // remove() passes no widgets to awaitWrite, so this is where the button is blocked.
            remove->setEnabled(false);
            this->remove(id, name);
        });
        rowLayout->addWidget(remove);
        // An item does not take its size from the widget set on it, so the row's height is handed
        // over explicitly.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
    // Exactly one of the list and the empty message is visible, and it takes the stretching space.
    m_list->setVisible(!listed.isEmpty());
    m_empty->setVisible(listed.isEmpty());
}

QCoro::Task<void> MasterListDialog::add()
{
    QPointer<MasterListDialog> self(this);
    const QString name = m_entry->text().trimmed();
    // A name of blanks only is ignored. The field is disabled while an add is running, so a
    // further call then has no effect.
    if (name.isEmpty() || !m_entry->isEnabled())
        co_return;
    data::BusinessDataState& businessData = m_businessData;
    auto adding = m_kind == Kind::Categories ? businessData.addCategory(name) : businessData.addLocation(name);
    auto reporting = ui::awaitWrite(this, {m_entry}, std::move(adding),
                                    {.success = QStringLiteral("\"%1\" added").arg(name),
                                     .failure = QStringLiteral("Could not add \"%1\": ").arg(name)});
    const bool added = co_await reporting;
    // The dialog may have been closed and destroyed during the write, so its members are used only
    // after this check.
    if (!self)
        co_return;
    // The field loses the focus while it is disabled, so it is given back for the next name. After
    // a failure the text stays and can be corrected.
    m_entry->setFocus();
    if (added)
        m_entry->clear();
}

QCoro::Task<void> MasterListDialog::remove(qint64 id, QString name)
{
    QPointer<MasterListDialog> self(this);
    data::BusinessDataState& businessData = m_businessData;
    auto deleting = m_kind == Kind::Categories ? businessData.deleteCategory(data::Id<data::Category>(id))
                                               : businessData.deleteLocation(data::Id<data::Location>(id));
    auto reporting = ui::awaitWrite(this, {}, std::move(deleting),
                                    {.success = QStringLiteral("\"%1\" deleted").arg(name),
                                     .failure = QStringLiteral("Could not delete \"%1\": ").arg(name)});
    const bool deleted = co_await reporting;
    // A refused delete leaves the entry; its button comes back.
    if (self && !deleted)
        refresh();
}

} // namespace larkmend::inventory
