// Array constructors used as set constructors.
#include "nodes/ncnv.h"

#include "driver/messageout.h"

namespace qxc {

// Stand-ins until the array constructor class is built: no constructor
// node exists yet.
bool array_constructor_fits_set(tarrayconstructornode* node) {
  if (node == nullptr) report_internal_error(2015050401);
  return false;
}

void convert_array_constructor_to_set(tnode*&) { report_internal_error(2026122793); }

}  // namespace qxc
