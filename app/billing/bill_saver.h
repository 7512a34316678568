#pragma once

#include <QCoroTask>
#include <QPointer>

#include <memory>

namespace larkmend::billing {

class BillEditorScreen;

// What the bill editor's save buttons run. The editor checks nothing itself: the save reads the bill from the
// editor's state, stores it, says how it went, and then resets the editor for the next bill or closes it. Each
// press is awaited with its button disabled.
class BillSaver {
public:
    virtual ~BillSaver() = default;
    // GENERATE BILL (a new bill or a finalised draft) or UPDATE BILL (an edited one).
    virtual QCoro::Task<void> saveBill(QPointer<BillEditorScreen> editor) = 0;
    // SAVE DRAFT.
    virtual QCoro::Task<void> saveDraftBill(QPointer<BillEditorScreen> editor) = 0;
};

// The save every bill editor uses unless it is given its own; the bill save registers it from its source file
// when the application library loads. Null until then, and the buttons then do nothing.
std::shared_ptr<BillSaver> registeredBillSaver();
bool registerBillSaver(std::shared_ptr<BillSaver> saver);

} // namespace larkmend::billing
