// The start-up of the compiler's units: the initialisations of every unit
// that has one, in link order, and their finalisations in reverse.  The
// process entry runs them once; so does a fuzz target that runs whole
// compilations.
//
// The explicit start-up list of unit initialisations in link order
// (`initialise_compiler_units`) and their finalisations in reverse
// (`finalise_compiler_units`), shared by the process entry and the
// whole-compilation fuzz target.
#pragma once

namespace qxc {

// The initialisation of each unit of the start-up list in link order.
void initialise_compiler_units();
// The finalisations of the units whose initialisation has run, in reverse
// order.
void finalise_compiler_units();

}  // namespace qxc
