/*
 * Edits three lists of named entries through one set of widgets. A table of kinds holds the words
 * and the read, add, rename and remove calls for each list, and a tab works from its kind without
 * knowing the entry type. Tabs do not change their own rows after a write:
 * BusinessDataState::changed runs MastersScreen::refresh, which has every tab read its list again.
 * Rows are torn down on every refresh, so the handlers carry a row's button as a QPointer and its
 * data as a copy.
 */
#include "jobs/masters_screen.h"

#include "data/business_data_state.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "ui/icons.h"
#include "ui/progress_circle.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"
#include "ui/write_outcome.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace larkmend::jobs {

namespace {

struct MasterRow {
    qint64 id = 0;
    QString name;
};

// One kind of master: its words and how it is read and written through the business data.
struct MasterKind {
    QString tabTitle;
    // Singular, since it is set into headings, prompts and messages: "Category" gives "Add
    // Category" and "No Category found. Add one above."
    QString word;
    std::function<QList<MasterRow>(const data::BusinessDataState&)> rows;
    std::function<QCoro::Task<void>(data::BusinessDataState&, QString)> add;
    std::function<QCoro::Task<void>(data::BusinessDataState&, qint64, QString)> rename;
    std::function<QCoro::Task<void>(data::BusinessDataState&, qint64)> remove;
};

// Binds member functions of BusinessDataState into lambdas that hide the entry type. Entry is
// named in the call and fixes the id type too, so passing the rename or the delete of another list
// does not compile.
template<typename Entry>
MasterKind masterKind(QString tabTitle, QString word, const QList<Entry>& (data::BusinessDataState::*list)() const,
                      QCoro::Task<void> (data::BusinessDataState::*add)(QString),
                      QCoro::Task<void> (data::BusinessDataState::*rename)(data::Id<Entry>, QString),
                      QCoro::Task<void> (data::BusinessDataState::*remove)(data::Id<Entry>))
{
    return {.tabTitle = std::move(tabTitle),
            .word = std::move(word),
            .rows =
                [list](const data::BusinessDataState& business) {
                    QList<MasterRow> rows;
                    for (const Entry& entry : (business.*list)())
                        rows.append({entry.id.value_or(0), entry.name});
                    return rows;
                },
            .add = [add](data::BusinessDataState& business, QString name) { return (business.*add)(std::move(name)); },
            .rename = [rename](data::BusinessDataState& business, qint64 id,
                               QString name) { return (business.*rename)(data::Id<Entry>(id), std::move(name)); },
            .remove = [remove](data::BusinessDataState& business,
                               qint64 id) { return (business.*remove)(data::Id<Entry>(id)); }};
}

const QList<MasterKind>& masterKinds()
{
    using B = data::BusinessDataState;
    // Built on the first call and kept for the rest of the program. Each MasterTab stores a
    // reference to its element, so the list must stay static and unchanged.
    static const QList<MasterKind> kinds{
        masterKind<data::Equipment>(QStringLiteral("Equipments"), QStringLiteral("Equipment"), &B::allEquipments,
                                    &B::addEquipment, &B::updateEquipment, &B::deleteEquipment),
        masterKind<data::Problem>(QStringLiteral("Problems"), QStringLiteral("Problem"), &B::allProblems,
                                  &B::addProblem, &B::updateProblem, &B::deleteProblem),
        masterKind<data::Category>(QStringLiteral("Categories"), QStringLiteral("Category"), &B::allCategories,
                                   &B::addCategory, &B::updateCategory, &B::deleteCategory),
    };
    return kinds;
}

const bool mastersScreenRegistered = shell::registerPageScreen(shell::page::masters, &shell::makeScreen<MastersScreen>);

} // namespace

// One tab: the heading with its add button, and the entries in a card, or the empty text.
class MasterTab : public QWidget {
public:
    // m_card and m_empty start without a parent and get one below, when a layout or the stack
    // takes them in. The rows are not made here; the first refresh adds them.
    MasterTab(const MasterKind& kind, data::BusinessDataState& business, QWidget* parent)
        : QWidget(parent)
        , m_kind(kind)
        , m_business(business)
        , m_add(
              new QPushButton(ui::glyphIcon(ui::Glyph::Add, ui::Theme::card), QStringLiteral("Add ") + kind.word, this))
        , m_lists(new QStackedWidget(this))
        , m_card(new QFrame)
        , m_empty(new QLabel(QStringLiteral("No ") + kind.word + QStringLiteral(" found. Add one above.")))
    {
        auto* heading = new QLabel(QStringLiteral("Manage ") + kind.word, this);
        QFont headingFont = heading->font();
        headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
        headingFont.setBold(true);
        heading->setFont(headingFont);
        m_add->setObjectName(QStringLiteral("add"));
        connect(m_add, &QPushButton::clicked, this, [this] { addEntry(); });

        m_card->setProperty("card", true);
        m_rows = new QVBoxLayout(m_card);
        m_rows->setContentsMargins(0, 4, 0, 4);
        m_rows->setSpacing(0);
        auto* holder = new QWidget;
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holderLayout->addWidget(m_card);
        // The stretch takes the height left over, so a short list keeps its card at the top at its
        // natural height.
        holderLayout->addStretch();
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(holder);
        scroll->viewport()->setAutoFillBackground(false);
        // QScrollArea::setWidget turns on the background fill of the widget it is given, so the
        // fill has to be turned off after that call, not before.
        holder->setAutoFillBackground(false);
        m_empty->setObjectName(QStringLiteral("empty"));
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
        // The order sets the indexes that refresh uses: 0 for the entries, 1 for the empty text.
        m_lists->addWidget(scroll);
        m_lists->addWidget(m_empty);

        auto* top = new QHBoxLayout;
        top->addWidget(heading, 1);
        top->addWidget(m_add);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(16);
        layout->addLayout(top);
        layout->addWidget(m_lists, 1);
    }

    // Drops all rows and builds them anew from the business data. This destroys the edit and
    // delete buttons too, perhaps while a write begun from one of them is still under way.
    void refresh()
    {
        const QList<MasterRow> rows = m_kind.rows(m_business);
        // takeAt hands over the layout item, which does not own its widget, so both are deleted.
        // The next item moves to position 0, and the loop ends when takeAt returns null.
        while (QLayoutItem* item = m_rows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (int index = 0; index < rows.size(); ++index) {
            // Dividers go between entries only: three entries make five widgets, two of them
            // lines.
            if (index > 0) {
                auto* divider = new QFrame(m_card);
                divider->setFrameShape(QFrame::HLine);
                divider->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::border)));
                m_rows->addWidget(divider);
            }
            m_rows->addWidget(rowWidget(rows.at(index)));
        }
        m_lists->setCurrentIndex(rows.isEmpty() ? 1 : 0);
    }

private:
    QWidget* rowWidget(const MasterRow& row)
    {
        auto* line = new QWidget(m_card);
        line->setObjectName(QStringLiteral("entry"));
        auto* name = new QLabel(row.name, line);
        name->setObjectName(QStringLiteral("name"));
        auto* edit = ui::glyphButton(ui::Glyph::Edit, ui::Theme::primary, QStringLiteral("Edit"), line);
        auto* remove = ui::glyphButton(ui::Glyph::Delete, ui::Theme::error, QStringLiteral("Delete"), line);
        // The row is captured by value, as the list it came from is a local of refresh. The button
        // is turned into a QPointer at the call, so it reads as null once a refresh has deleted
        // it.
        connect(edit, &QToolButton::clicked, this, [this, row, edit] { renameEntry(row, edit); });
        connect(remove, &QToolButton::clicked, this, [this, row, remove] { deleteEntry(row, remove); });
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(16, 4, 8, 4);
        layout->addWidget(name, 1);
        layout->addWidget(edit);
        layout->addWidget(remove);
        return line;
    }

    QCoro::Task<void> addEntry()
    {
        // The tab can be destroyed while the dialog is open. Testing self right after the wait,
        // before any member is read, ends the coroutine in that case; an empty optional means that
        // no name was confirmed.
        QPointer<MasterTab> self(this);
        const QString word = m_kind.word;
        auto asking =
            askMasterName(this, QStringLiteral("Add ") + word,
                          QStringLiteral("Enter ") + word + QStringLiteral(" name"), QString(), QStringLiteral("Add"));
        const std::optional<QString> name = co_await asking;
        if (!self || !name)
            co_return;
        auto adding = m_kind.add(m_business, *name);
        ui::WriteOutcome outcome{.success = word + QStringLiteral(" '") + *name + QStringLiteral("' added."),
                                 .failure = QStringLiteral("Failed to add ") + word + QStringLiteral(": ")};
        auto writing = ui::awaitWrite(this, {m_add}, std::move(adding), std::move(outcome));
        co_await writing;
    }

    // Starts the dialog with the present name. Confirming it unchanged still sends the rename,
    // since the two are not compared.
    QCoro::Task<void> renameEntry(MasterRow row, QPointer<QWidget> button)
    {
        QPointer<MasterTab> self(this);
        const QString word = m_kind.word;
        auto asking = askMasterName(this, QStringLiteral("Edit ") + word,
                                    QStringLiteral("Enter new ") + word + QStringLiteral(" name"), row.name,
                                    QStringLiteral("Save"));
        const std::optional<QString> name = co_await asking;
        if (!self || !name)
            co_return;
        auto renaming = m_kind.rename(m_business, row.id, *name);
        ui::WriteOutcome outcome{.success = word + QStringLiteral(" renamed to '") + *name + QStringLiteral("'."),
                                 .failure = QStringLiteral("Failed to rename ") + word + QStringLiteral(": ")};
        auto writing = ui::awaitWrite(this, {button}, std::move(renaming), std::move(outcome));
        co_await writing;
    }

    QCoro::Task<void> deleteEntry(MasterRow row, QPointer<QWidget> button)
    {
        const QString word = m_kind.word;
        ui::WriteOutcome outcome{.success = word + QStringLiteral(" '") + row.name + QStringLiteral("' deleted."),
                                 .failure = QStringLiteral("Failed to delete ") + word + QStringLiteral(": ")};
        // The removal goes in as a function and not as a started task, so nothing is asked of the
        // business data until confirmThenDelete calls it.
        auto deleting = ui::confirmThenDelete(
            this, button, QStringLiteral("Confirm Delete"),
            QStringLiteral("Are you sure you want to delete '") + row.name + QStringLiteral("'?"),
            [this, id = row.id] { return m_kind.remove(m_business, id); }, std::move(outcome));
        co_await deleting;
    }

    const MasterKind& m_kind;
    data::BusinessDataState& m_business;
    QPushButton* m_add;
    QStackedWidget* m_lists;
    QFrame* m_card;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_empty;
};

MastersScreen::MastersScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_business(scope.businessData())
    , m_body(new QStackedWidget(this))
    , m_tabs(new QTabWidget)
{
    Q_UNUSED(mastersScreenRegistered);
    auto* title = new QLabel(QStringLiteral("Masters"), this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);

    // kind must be a reference to the static list's element: MasterTab keeps it, and a copy would
    // die at the end of each turn.
    for (const MasterKind& kind : masterKinds()) {
        auto* page = new MasterTab(kind, m_business, m_tabs);
        m_pages.append(page);
        m_tabs->addTab(page, kind.tabTitle);
    }
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ui::ProgressCircle(40, loading), 0, Qt::AlignCenter);
    // Index 0 is the tabs and 1 the loading circle, as refresh expects.
    m_body->addWidget(m_tabs);
    m_body->addWidget(loading);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(m_body, 1);

    connect(&m_business, &data::BusinessDataState::changed, this, &MastersScreen::refresh);
    refresh();
}

// All tabs are rebuilt on each change, whichever list it concerned, and also while the loading
// circle hides them.
void MastersScreen::refresh()
{
    m_body->setCurrentIndex(m_business.isLoading() ? 1 : 0);
    for (MasterTab* page : std::as_const(m_pages))
        page->refresh();
}

// Callers pass temporaries that die at the end of the statement creating the task, while their
// co_await comes in a later one, so the strings are taken by value.
QCoro::Task<std::optional<QString>> askMasterName(QWidget* parent, QString title, QString hint, QString initial,
                                                  QString confirmLabel)
{
    // The dialog is a child of parent and is deleted with it, even during the wait; the pointer
    // then turns null, which is tested before the field is read.
    QPointer<QDialog> dialog(new QDialog(parent));
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(360);
    auto* heading = new QLabel(title, dialog);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    heading->setFont(headingFont);
    auto* field = new QLineEdit(initial, dialog);
    field->setObjectName(QStringLiteral("name"));
    field->setPlaceholderText(hint);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a dialog are auto-default, and one with the focus takes Enter. Turning that
    // off here leaves Enter to the confirming button.
    cancel->setAutoDefault(false);
    auto* confirmButton = new QPushButton(confirmLabel, dialog);
    confirmButton->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QDialog* shown = dialog;
    QObject::connect(confirmButton, &QPushButton::clicked, dialog, [shown, field] {
        // Enter in the field presses the default button, so it passes this check too. A refused
        // name gives no message.
        if (!field->text().trimmed().isEmpty())
            shown->accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirmButton);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(field);
    layout->addLayout(buttons);
    field->setFocus(Qt::OtherFocusReason);

    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    // The field is found by the object name set above; the two must match, or findChild returns
    // null. Only the ends are trimmed: " Laser printer " gives "Laser printer".
    co_return dialog->findChild<QLineEdit*>(QStringLiteral("name"))->text().trimmed();
}

} // namespace larkmend::jobs
