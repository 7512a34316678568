#pragma once

#include "data/paged_list_state.h"
#include "shell/session_state.h"
#include "ui/list_page_binder.h"

#include <QList>
#include <QWidget>

#include <utility>

namespace larkmend::shell {

// The binder of a list screen over one paged list of a holder (ui::ListPageBinder), for the company the session
// holds: the list starts, searches and pages for that company, and the view is brought up to date whenever the
// session changes (no company, no entries counted).
template<typename Record>
class ListBinder : public ui::ListPageBinder<data::PagedListState<Record>, data::CompanyId> {
public:
    ListBinder(data::PagedListState<Record>& list, SessionState& session, ui::SearchField* search,
               QList<ui::RecordColumn<Record>> columns, int breakWidth, QWidget* screen)
        : ui::ListPageBinder<data::PagedListState<Record>, data::CompanyId>(
              list, [&session] { return session.currentCompanyId(); }, search, std::move(columns), breakWidth, screen)
    {
        QObject::connect(&session, &SessionState::sessionChanged, this->view(), [this] { this->refresh(); });
    }
};

} // namespace larkmend::shell
