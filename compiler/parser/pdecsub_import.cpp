// Import names of external routines and public alias names.
#include "parser/pdecsub.h"

#include "symbols/symdef.h"

namespace qxc {

void directive_external(tabstractprocdef* /*def*/) {}

shortstring external_import_name(tprocdef* /*def*/) { return shortstring(); }

// No import or public names yet: the routine keeps its default assembler name.
void set_routine_assembler_names(tprocdef* /*def*/) {}

}  // namespace qxc
