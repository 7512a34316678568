#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace larkmend::platform::windows {

// The session's end (logoff, shutdown, restart) held back while the application closes and encrypts its
// database. Windows ends the process as soon as its WM_ENDSESSION handler returns, so the close is started at the
// query, on the normal event loop, and the end waits only for the close's completion.
class SessionEnd {
public:
    // What Windows shows beside the program while it holds the end back.
    static constexpr const wchar_t* kReason = L"Saving your shop's data...";

    SessionEnd();
    ~SessionEnd();
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // Handles the session messages of a top-level window (an HWND): the query holds the end with the reason and
    // calls `startClose` (once per run); the end waits for `finish`, at most `waitMs`. Other messages: nothing.
    std::optional<std::intptr_t> handle(void* window, unsigned message, std::uintptr_t wParam,
                                        const std::function<void()>& startClose, unsigned waitMs);

    // The close has finished (call on the window's thread): lets the waits go and drops the reason.
    void finish();

    // Waits for `finish`, at most `waitMs`; true when it came.
    bool waitForFinish(unsigned waitMs) const;

private:
    void* m_finished;
    void* m_blockedWindow = nullptr;
    bool m_closeStarted = false;
};

} // namespace larkmend::platform::windows
