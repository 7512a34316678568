#include "windows/console.h"

#include <cstdio>
#include <io.h>
#include <iostream>

#include <windows.h>

namespace larkmend::host::windows {

namespace {

// Points `stream` at the new console; when it cannot be reopened, its descriptor becomes a copy of standard
// output's, which then is the console.
void reopenOnConsole(FILE* stream, int descriptor)
{
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

void attachDebugConsole()
{
    if (!AllocConsole())
        return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios_base::sync_with_stdio(true);
}

} // namespace

void attachConsole()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        attachDebugConsole();
}

} // namespace larkmend::host::windows
