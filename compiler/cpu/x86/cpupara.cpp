// The x86 parameter manager's least answers and its installation.
#include "cpu/x86/cpupara.h"

#include "codegen/parabase.h"
#include "driver/messageout.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

bool tcpuparamanager::passes_by_address(tvarspez varspez, tdef* def, tproccalloption /*calloption*/) {
  if (varspez == vs_var || varspez == vs_out || varspez == vs_constref) return true;
  return def == nullptr || def->def_kind == formaldef || is_open_array_type(def) || is_array_of_const_type(def);
}

std::int64_t tcpuparamanager::compute_parameter_locations(tabstractprocdef* /*def*/, tcallercallee /*side*/) {
  report_internal_error(2026122714);
}

void tcpuparamanager::compute_result_location(tabstractprocdef* def, tcallercallee /*side*/, tdef* explicit_def,
                                              TCGPara& location) {
  TCgSize size;
  if (!prepare_result_location(def, explicit_def, size, location)) report_internal_error(2026122714);
}

std::int64_t tcpuparamanager::compute_varargs_locations(tabstractprocdef* /*def*/, tvarargsparalist* /*arguments*/) {
  report_internal_error(2026122714);
}

void cpupara_initialisation() {
  free_object(paramanager);
  paramanager = create<tcpuparamanager>();
}

}  // namespace qxc
