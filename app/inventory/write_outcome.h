#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>

namespace larkmend::inventory {

// The reason a write failed, as the message bar shows it: an application error's own words, otherwise the
// error's printed form.
QString failureReason(std::exception_ptr error);

// Awaits a write with the given buttons disabled, so a second press meanwhile does nothing, then says in the
// anchor's message bar how it went: `success` in green, or `failurePrefix` and the reason in red. True when the
// write succeeded; nothing is shown when the anchor went meanwhile.
QCoro::Task<bool> reportWrite(QPointer<QWidget> anchor, QCoro::Task<void> writing, QList<QPointer<QWidget>> buttons,
                              QString success, QString failurePrefix);

} // namespace larkmend::inventory
