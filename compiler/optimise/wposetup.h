// Start-up and shutdown of whole-program optimisation.
#pragma once

namespace qxc {

// Prepares whole-program optimisation for the compilation; raises
// ECompilerAbort when an error was reported while doing so.
void wpo_init();
// Ends it and empties the names of the two feedback files.
void wpo_done();

}  // namespace qxc
