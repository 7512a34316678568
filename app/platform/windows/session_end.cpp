#include "platform/windows/session_end.h"

#include <windows.h>

namespace larkmend::platform::windows {

SessionEnd::SessionEnd()
    : m_finished(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

SessionEnd::~SessionEnd()
{
    if (m_finished)
        CloseHandle(m_finished);
}

std::optional<std::intptr_t> SessionEnd::handle(void* window, unsigned message, std::uintptr_t wParam,
                                                const std::function<void()>& startClose, unsigned waitMs)
{
    switch (message) {
    case WM_QUERYENDSESSION:
        if (waitForFinish(0))
            return TRUE;
        // Holding the end back: Windows names the reason to the user until the close has finished.
        if (!m_blockedWindow && ShutdownBlockReasonCreate(static_cast<HWND>(window), kReason))
            m_blockedWindow = window;
        if (!m_closeStarted) {
            m_closeStarted = true;
            startClose();
        }
        return FALSE;
    case WM_ENDSESSION:
        // The end goes ahead (the user chose to end the session anyway): the process ends when this returns.
        if (wParam)
            waitForFinish(waitMs);
        return 0;
    default:
        return std::nullopt;
    }
}

void SessionEnd::finish()
{
    SetEvent(m_finished);
    if (m_blockedWindow) {
        ShutdownBlockReasonDestroy(static_cast<HWND>(m_blockedWindow));
        m_blockedWindow = nullptr;
    }
}

bool SessionEnd::waitForFinish(unsigned waitMs) const
{
    return WaitForSingleObject(m_finished, waitMs) == WAIT_OBJECT_0;
}

} // namespace larkmend::platform::windows
