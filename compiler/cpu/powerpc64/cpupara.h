// The PowerPC64 parameter manager: where the ELFv2, 64-bit ELF, AIX and
// Darwin conventions place every parameter and result (r3-r10, f1-f13, the
// parameter save area above the linkage area), homogeneous float
// aggregates, records in registers, hidden results, variable arguments,
// and the registers a call destroys and a routine preserves.  Installed as
// the current parameter manager at start-up.
//
// `tcpuparamanager`, the parameter manager of the ELFv2, 64-bit ELF, AIX and
// Darwin conventions: by-address passing, hidden results by ABI (ELFv2: float
// aggregates of up to eight members and other records up to 16 bytes in
// registers), `compute_location_of_type` (r3-r10, f1-f13, float aggregates
// element by element taking their doublewords of the save area, records as
// integer data with the big-endian shifts and tail padding, the save area
// above the linkage area through r1 or, on the callee side, r12 with
// `keeps_caller_stack_pointer`), lists (a C-style array of const ends them),
// results, variable arguments (floats in integer registers, an area of at
// least 64 bytes), helper-call locations by number, r0/r3-r12 and f0-f13
// destroyed, r14-r31 kept; made the current `paramanager` by
// `cpupara_initialisation`.
#pragma once

#include <cstdint>

#include "codegen/paramgr.h"

namespace qxc {
class tparalist;
}  // namespace qxc

namespace qxc::powerpc64 {

class tcpuparamanager : public tparamanager {
  QXC_CLASS(tcpuparamanager, tparamanager)

  bool returns_result_in_hidden_parameter(tdef* def, tabstractprocdef* routine) override;
  bool passes_by_address(tvarspez varspez, tdef* def, tproccalloption calloption) override;
  // r0 and r3-r12 (and r2 on Darwin); f0-f13.
  tcpuregisterset volatile_integer_registers(tproccalloption calloption) override;
  tcpuregisterset volatile_fpu_registers(tproccalloption calloption) override;
  // r14-r31 in ascending order.
  std::span<const TSuperRegister> callee_saved_integer_registers(tproccalloption calloption) override;
  // Integer-like helper arguments: r3-r10, then 8-byte slots from r1 + 8.
  void parameter_location_by_index(tabstractprocdef* def, std::int32_t n, TCGPara& location) override;
  std::int64_t compute_parameter_locations(tabstractprocdef* def, tcallercallee side) override;
  void compute_result_location(tabstractprocdef* def, tcallercallee side, tdef* explicit_def,
                               TCGPara& location) override;
  std::int64_t compute_varargs_locations(tabstractprocdef* def, tvarargsparalist* arguments) override;
  // Explicit parameter registers are internal error 200404182.
  bool set_register_parameter_location(tparavarsym* para, const shortstring& register_name) override;

  // The counters of one computation.
  struct tcounters {
    std::uint16_t next_int = 3;
    std::uint16_t next_fpu = 1;
    std::uint16_t next_mm = 2;
    std::int64_t stack_offset = 0;
  };
  // r3, f1, v2 and the offset past the linkage area (32 or 48 bytes).
  static tcounters initial_register_counters();
  // The register kind that holds values of the type; internal error
  // 2002071001 for a kind that cannot be passed.
  static TCGLoc location_kind_of_type(tdef* def);
  // Places one value of the type as `varspez` on the side.
  void compute_location_of_type(TCGPara& location, tvarspez varspez, tdef* def, tcounters& counters, bool variadic,
                                bool force_to_memory, tcallercallee side, tabstractprocdef* routine);
  // The locations of the parameters of a list; the final stack offset.
  std::int64_t compute_locations_of_list(tabstractprocdef* routine, tcallercallee side, tparalist* parameters,
                                         tcounters& counters, bool variadic);
};

// Makes a tcpuparamanager the current parameter manager.
void cpupara_initialisation();

}  // namespace qxc::powerpc64

namespace qxc {
// The manager processor-independent tests derive from, and the start-up.
using powerpc64::cpupara_initialisation;
using powerpc64::tcpuparamanager;
}  // namespace qxc
