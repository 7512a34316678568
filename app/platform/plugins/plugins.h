#pragma once

namespace larkmend::platform {

class WindowManager;

// The plugins' native halves as registered at start-up: by the entry point from what the host hands over,
// by tests with fakes. A plugin that is not registered is null.
class Plugins {
public:
    static WindowManager* windowManager();
    static void registerWindowManager(WindowManager* windowManager);
};

} // namespace larkmend::platform
