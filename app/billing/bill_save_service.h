#pragma once

#include "billing/bill_saver.h"
#include "data/business_repository.h"

#include <QDateTime>
#include <QPointer>

#include <memory>

namespace larkmend::billing {

class BillEditorScreen;
class BillEditorState;

// What a press of GENERATE BILL / UPDATE BILL (draft false) or SAVE DRAFT (draft true) stores, read from the
// editor: the bill, its lines (parts of a repair job that are no products yet carry the product to make), and
// with a bill the counter, the quotation, the payment and the job. The editor's checks have passed.
data::BillSave billSaveFromEditor(const BillEditorState& state, qint64 companyId, bool draft, const QDateTime& now);

// The bill save of every editor: stores the whole bill in one transaction, then reads the company again when the
// save raised its bill counter (the next bill's number).
class BillSaveService : public BillSaver {
public:
    QCoro::Task<data::SavedBill> saveBill(shell::AppScope& scope, data::BillSave save) override;
};

// A press of GENERATE BILL / UPDATE BILL (draft false) or SAVE DRAFT (draft true): checks the editor, has `saver`
// store the bill it holds, says how it went, then resets the editor for the next bill or, for an edited bill,
// closes it once the document is offered. A failed store reaches the caller.
QCoro::Task<void> saveFromEditor(QPointer<BillEditorScreen> editor, std::shared_ptr<BillSaver> saver, bool draft);

} // namespace larkmend::billing
