// For-in loops: the choice of enumeration and the tree each kind becomes.
#include "nodes/nflw.h"

#include "driver/messageout.h"

namespace qxc {

// Least bodies until for-in loops are lowered.
tnode* create_for_in_loop(tnode*, tnode*, tnode*) { report_internal_error(2026122830); }
tnode* create_type_for_in_loop(tnode*, tnode*, tnode*) { report_internal_error(2026122830); }
tnode* create_objc_fast_enumeration_loop(tnode*, tnode*, tnode*) { report_internal_error(2026122830); }
tnode* create_string_for_in_loop(tnode*, tnode*, tnode*) { report_internal_error(2026122830); }
tnode* create_array_for_in_loop(tnode*, tnode*, tnode*) { report_internal_error(2026122830); }
tnode* create_set_for_in_loop(tnode*, tnode*, tnode*) { report_internal_error(2026122830); }
tnode* create_enumerator_for_in_loop(tnode*, tnode*, tnode*, tprocdef*, tprocdef*, tpropertysym*) {
  report_internal_error(2026122830);
}

}  // namespace qxc
