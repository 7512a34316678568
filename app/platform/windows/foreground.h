#pragma once

namespace larkmend::platform::windows {

// Lets whichever process this one wakes take the foreground: Windows allows it only when the process in front
// (this one, just started by the user) says so.
void allowOtherToComeForward();

} // namespace larkmend::platform::windows
