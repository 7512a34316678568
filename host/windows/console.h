#pragma once

namespace larkmend::host::windows {

// Gives the program's standard output and error a console: the one it was started from, else a new one when a
// debugger runs it. A program started from Explorer keeps none, and its console lines go nowhere.
void attachConsole();

} // namespace larkmend::host::windows
