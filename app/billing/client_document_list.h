#pragma once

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

} // namespace larkmend::billing
