#pragma once
// The TLS library cleans up at the process's exit by default, deleting the
// key its threads' state hangs on: a worker that ends after that (one joined
// by a static object's destructor, or still running when main returns) then
// leaves its error record and random generators behind. Called first in
// main, before any thread starts, it keeps the library from cleaning up at
// exit: every thread's state goes with its thread, and the process's end
// frees the rest.

namespace ovwebtools {

// False when the library refused to start.
bool InitCryptoForProcess();

}  // namespace ovwebtools
