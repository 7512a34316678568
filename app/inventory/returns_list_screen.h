#pragma once

#include "inventory/return_side.h"
#include "shell/app_scope.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QBoxLayout;
class QPushButton;

namespace larkmend::ui {
class RecordListView;
class SearchField;
} // namespace larkmend::ui

namespace larkmend::inventory {

// The returns of one kind, ten at a time, newest first, with a search by party or remarks: from each return its
// items, its edit in the return form, its note (debit or credit) and its delete. The same screen lists purchase
// and sales returns through its side; it opens with the search cleared, whatever the list held before.
class ReturnsListScreen : public QWidget {
    Q_OBJECT
public:
    using SideFactory = std::shared_ptr<ReturnSide> (*)();

    ReturnsListScreen(shell::AppScope& scope, SideFactory makeSide, QWidget* parent = nullptr);
    ~ReturnsListScreen() override;

    // The returns of the page shown.
    QList<ReturnEntry> entries() const;
    ui::RecordListView& list() { return *m_list; }
    const ReturnSide& side() const { return *m_side; }

    void openForm(std::optional<ReturnEntry> entry);
    QCoro::Task<void> showItems(ReturnEntry entry);
    QCoro::Task<void> exportNote(ReturnEntry entry);
    QCoro::Task<void> deleteReturn(ReturnEntry entry, QPointer<QWidget> button);
    // The note's document as the output dialog gets it (for the tests and the screenshots).
    QCoro::Task<QByteArray> noteDocument(ReturnEntry entry);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> loadParties(data::CompanyId company);
    void place();
    QString partyName(const ReturnEntry& entry) const;
    QWidget* actionButtons(const ReturnEntry& entry, bool tips);

    shell::AppScope& m_scope;
    shell::SessionState& m_session;
    shell::PcSettings& m_pcSettings;
    data::BusinessDataState& m_data;
    SideFactory m_makeSide;
    std::shared_ptr<ReturnSide> m_side;

    QBoxLayout* m_heading;
    ui::SearchField* m_search;
    ui::RecordListView* m_list;
    QPushButton* m_newButton;
    // Last: the list goes before the members its rows read.
    std::unique_ptr<ReturnsListBinding> m_binding;
};

} // namespace larkmend::inventory
