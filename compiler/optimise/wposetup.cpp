// Start-up and shutdown of whole-program optimisation.
#include "optimise/wposetup.h"

#include "driver/comphook.h"
#include "driver/globals.h"
#include "optimise/optdead.h"
#include "optimise/optvirt.h"
#include "optimise/wpoinfo.h"

namespace qxc {

// Switches the compiler from the neutral whole-program defaults to working ones and back. wpo_init
// installs the unit-information class and the manager, then loads the feedback; wpo_done undoes
// this, also when wpo_init fails.
void wpo_init() {
  unitwpoinfo_class = &unitwpoinfo_class_record;
  auto* manager = create<twpoinfomanager>();
  global_wpo_manager = manager;
  // Registration comes before loading, since a section without a registered component is skipped.
  manager->register_component_class(&progdevirtinfo_class_record);
  manager->register_component_class(&wpodeadcodeinfofromexternallinker_class_record);
  try {
    if (!wpo_feedback_input.empty()) manager->set_input_file(wpo_feedback_input);
    if (!wpo_feedback_output.empty()) manager->set_output_file(wpo_feedback_output);
    manager->check_and_load_feedback();
    if (error_already_reported) throw ECompilerAbort();
  } catch (...) {
    // The compilation ends before it is set up: nothing shuts this down
    // later.
    wpo_done();
    throw;
  }
}

void wpo_done() {
  // The default manager is never freed here, as it stands in again afterwards.
  if (global_wpo_manager != default_wpo_manager()) free_object(global_wpo_manager);
  global_wpo_manager = default_wpo_manager();
  unitwpoinfo_class = &unitwpoinfobase_class_record;
  wpo_feedback_input.clear();
  wpo_feedback_output.clear();
}

}  // namespace qxc
