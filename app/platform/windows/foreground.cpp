/*
 * Grants the foreground right to any process, not one ID.
 */
#include "platform/windows/foreground.h"

#include <windows.h>

namespace larkmend::platform::windows {

void allowOtherToComeForward()
{
    AllowSetForegroundWindow(ASFW_ANY);
}

} // namespace larkmend::platform::windows
