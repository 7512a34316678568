/*
 * Holds one shared bill saver in a function-local static, built on first use, so registration may
 * run during static initialisation.
 */
#include "billing/bill_saver.h"

namespace larkmend::billing {

namespace {

std::shared_ptr<BillSaver>& registered()
{
    static std::shared_ptr<BillSaver> saver;
    return saver;
}

} // namespace

std::shared_ptr<BillSaver> registeredBillSaver()
{
    return registered();
}

bool registerBillSaver(std::shared_ptr<BillSaver> saver)
{
    registered() = std::move(saver);
    return true;
}

} // namespace larkmend::billing
