#pragma once

#include <QNetworkReply>

#include <memory>

namespace larkmend::platform {

// A network reply owned by the coroutine that waits for it. A reply resumes its waiter from inside its own
// signals and goes on using itself afterwards, so it is deleted once control is back in the event loop. The owner
// is a local of the coroutine's body, never a parameter: a parameter lives until the coroutine's frame goes, after
// the awaiting code has resumed, and that code may delete the manager and with it every reply it made.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};
using OwnedReply = std::unique_ptr<QNetworkReply, DeleteLater>;

} // namespace larkmend::platform
