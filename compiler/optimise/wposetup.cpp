// Start-up and shutdown of whole-program optimisation.  For now there is
// nothing to prepare: start-up only checks for reported errors.
#include "optimise/wposetup.h"

#include "driver/comphook.h"
#include "driver/globals.h"

namespace qxc {

void wpo_init() {
  if (error_already_reported) throw ECompilerAbort();
}

void wpo_done() {
  wpo_feedback_input.clear();
  wpo_feedback_output.clear();
}

}  // namespace qxc
