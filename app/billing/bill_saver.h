#pragma once

#include "data/business_repository.h"

#include <QCoroTask>

#include <memory>

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::billing {

// What the bill editor's save buttons store through. The editor checks the bill, builds the BillSave from what it
// holds and hands it over; the saver stores it in one transaction and returns what was stored. The holders that
// keep rows the save changed (payments, jobs, the quotation) follow the data layer's change notice by themselves.
// A failed store reaches the caller.
class BillSaver {
public:
    virtual ~BillSaver() = default;
    virtual QCoro::Task<data::SavedBill> saveBill(shell::AppScope& scope, data::BillSave save) = 0;
};

// The save every bill editor uses unless it is given its own; the bill save registers it from its source file
// when the application library loads. Null until then, and the buttons then do nothing.
std::shared_ptr<BillSaver> registeredBillSaver();
bool registerBillSaver(std::shared_ptr<BillSaver> saver);

} // namespace larkmend::billing
