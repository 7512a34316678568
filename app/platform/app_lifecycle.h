#pragma once

namespace larkmend::platform {

// The states the application passes through, as the window system reports them.
enum class AppLifecycleState { Resumed, Inactive, Hidden, Paused, Detached };

// The answer to the platform's request to end the application.
enum class AppExitAnswer { Exit, Cancel };

} // namespace larkmend::platform
