// Forward and overload matching of routine definitions.
#include "parser/pparautl.h"

#include "symbols/symdef.h"

namespace qxc {

bool add_routine_definition(tprocdef*&) { return false; }
bool generic_routine_signatures_match(tprocdef*, tprocdef*) { return false; }
bool check_generic_parameter_names_equal(tprocdef*, tprocdef*) { return true; }

}  // namespace qxc
