#pragma once

#include "data/business_data_state.h"
#include "data/clients_state.h"
#include "shell/list_binder.h"
#include "ui/list_page.h"
#include "ui/record_table_model.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

namespace larkmend::billing {

// The leading columns of a list of clients' documents (bills, quotations): the row actions (a cell the screen
// fills), the day, the document's number in bold and the customer's name.
template<typename Record>
QList<ui::RecordColumn<Record>> clientDocumentColumns(QString numberTitle, QString Record::*number,
                                                      std::function<QString(const Record&)> customer)
{
    return {
        {.title = QStringLiteral("Actions"), .text = [](const Record&) { return QVariant(); }},
        {.title = QStringLiteral("Date"),
         .text = [](const Record& record) { return ui::shownDay(record.date.moment); }},
        {.title = std::move(numberTitle),
         .text = [number](const Record& record) { return record.*number; },
         .weight = QFont::Bold},
        {.title = QStringLiteral("Customer"),
         .text = [customer = std::move(customer)](const Record& record) { return customer(record); }},
    };
}

// Binds a list of clients' documents to what it reads besides its page: every client of the company, loaded when
// the list starts, for the names its rows show. The screen redraws (its figures) whenever the business data or the
// clients change, as when the list does.
template<typename Record>
void followClients(shell::ListBinder<Record>& binder, data::BusinessDataState& businessData,
                   data::ClientsState& clients, std::function<void()> redraw)
{
    binder.setStartHook([&clients](data::CompanyId company) { clients.fetchAllClients(company); });
    binder.setRedraw(std::move(redraw));
    binder.redrawWhenChanged(businessData, clients);
}

} // namespace larkmend::billing
