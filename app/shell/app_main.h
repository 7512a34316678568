#pragma once

#include <QtGlobal>

// The application library's entry point, resolved by the host at run time.

namespace larkmend::platform {
class HostView;
}

// Symbol name the host looks up in the application library.
#define LARKMEND_APP_MAIN_SYMBOL "larkmend_app_main"

extern "C" {
// `argv` holds the command-line arguments without the program path, as UTF-8. Returns 0 when the
// application has started; anything else means it could not, and the host ends with exit code 1.
using LarkmendAppMain = int (*)(larkmend::platform::HostView* host, int argc, const char* const* argv);

Q_DECL_EXPORT int larkmend_app_main(larkmend::platform::HostView* host, int argc, const char* const* argv);
}
