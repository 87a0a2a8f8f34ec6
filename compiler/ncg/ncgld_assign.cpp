// The code generation of assignments and array constructors.
#include "ncg/ncgld.h"

namespace qxc {

void tcgassignmentnode::generate_code() { tnode::generate_code(); }

bool tcgassignmentnode::try_reuse_right_temp(TAsmList*, tnode*&, treference&) { return false; }

void tcgarrayconstructornode::generate_code() { tnode::generate_code(); }

void tcgarrayconstructornode::advance_element_hook(treference&) {}

void tcgarrayconstructornode::advance_element_offset(treference&, asizeint) {}

void move_variable_to_reference(tloadnode*, const treference&) {}

}  // namespace qxc
