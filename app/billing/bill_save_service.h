#pragma once

#include "billing/bill_saver.h"
#include "data/business_repository.h"

#include <QDateTime>

namespace larkmend::billing {

class BillEditorState;

// What a press of GENERATE BILL / UPDATE BILL (draft false) or SAVE DRAFT (draft true) stores, read from the
// editor: the bill, its lines (parts of a repair job that are no products yet carry the product to make), and
// with a bill the counter, the quotation, the payment and the job. The editor's checks have passed.
data::BillSave billSaveFromEditor(const BillEditorState& state, qint64 companyId, bool draft, const QDateTime& now);

// The bill save of every editor: checks the editor, stores the whole bill in one transaction, refreshes what it
// touched, resets the editor and offers the bill's document.
class BillSaveService : public BillSaver {
public:
    QCoro::Task<void> saveBill(QPointer<BillEditorScreen> editor) override;
    QCoro::Task<void> saveDraftBill(QPointer<BillEditorScreen> editor) override;
};

} // namespace larkmend::billing
