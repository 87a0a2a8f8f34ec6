// Code-generation utilities: the routines the type-aware code generator's
// bridge reaches through its hooks.
#include "ncg/ncgutil.h"

#include "codegen/hlcgobj.h"
#include "driver/messageout.h"

namespace qxc {

// Not built yet: each stops with its own internal error.
void branch_on_boolean_location(TAsmList*, tnode*, TAsmLabel*, TAsmLabel*) { report_internal_error(2026122852); }
void store_incoming_parameter_values(TAsmList*) { report_internal_error(2026122853); }
void load_parameter_from_incoming_location(TAsmList*, tdef*, const TCGPara&, tlocation&, bool) {
  report_internal_error(2026122854);
}

void ncgutil_initialisation() {
  branch_on_boolean_location_hook = branch_on_boolean_location;
  store_incoming_parameter_values_hook = store_incoming_parameter_values;
  load_parameter_from_incoming_location_hook = load_parameter_from_incoming_location;
}

}  // namespace qxc
