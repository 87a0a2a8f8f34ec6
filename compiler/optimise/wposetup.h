// Start-up and shutdown of whole-program optimisation.
//
// Start-up and shutdown of whole-program optimisation: `wpo_init` (the
// unit-information class `tunitwpoinfo`, the manager `twpoinfomanager` in
// `global_wpo_manager`, the components `tprogdevirtinfo` and
// `twpodeadcodeinfofromexternallinker` registered in that order, the input
// and output feedback files, the checks and the reading; `ECompilerAbort`
// after a reported error), `wpo_done`.
//
// The whole-program units (wpoinfo, optvirt, optdead, wposetup) include,
// beyond the rule of optimise/, symbols/ and modules/fmodule.h: the object
// types, their references in compiled-unit files, the loaded modules and the
// executable they read after the link.
#pragma once

namespace qxc {

// Prepares whole-program optimisation for the compilation; raises
// ECompilerAbort when an error was reported while doing so.
void wpo_init();
// Ends it and empties the names of the two feedback files.
void wpo_done();

}  // namespace qxc
