#pragma once
// The main loop's thread, and the rule that nothing waits for the network on
// it. The program's main loop registers its thread (the shell does at
// launch and clears it when the loop ends); every call that blocks until a
// network answer comes checks first. On the registered thread that is a
// fault: in debug and sanitizer builds the process stops with a FATAL line
// naming the caller; in other builds the line is logged and the call goes
// on. A thread that never registered (a worker, a test's own thread with no
// main loop) may wait.

namespace ovwebtools {

// The calling thread runs the main loop from now on.
void SetMainLoopThread();
// No main loop runs any more.
void ClearMainLoopThread();
bool IsMainLoopThread();
// Whether a wait on the main loop's thread stops the process (debug and sanitizer builds).
bool MainLoopWaitsAreFatal();

// Called by every call that waits for a network answer, with its name.
void CheckNetworkWaitAllowed(const char* caller);

}  // namespace ovwebtools
