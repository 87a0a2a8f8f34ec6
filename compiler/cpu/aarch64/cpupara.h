// The AArch64 parameter manager: where the platform's procedure-call standard
// (and its Darwin/iOS variant) places every parameter and result, and the
// registers a call destroys and a routine preserves.  Installed as the
// current parameter manager at start-up.
//
// The AArch64 parameter manager `tcpuparamanager` (made the current
// `paramanager` by `cpupara_initialisation`): x0-x7 and v0-v7 in order, a
// value never split between registers and stack and a register file closed
// once a value of its class went to the stack, homogeneous float aggregates
// of one to four floats in vector registers
// (`is_homogeneous_float_aggregate`), by-address passing of larger records,
// arrays and sets, the hidden result address in x8, stack slots from sp
// (caller) or x29 + 16 (callee) rounded to 8 (exact and naturally aligned for
// Darwin/iOS non-variadic values), small ordinals widened on the receiving
// side (Linux: the callee takes all 64 bits unsigned; Darwin/iOS: the caller
// widens to 32), the array-of-const placeholder under the C conventions,
// variadic calls (on Darwin/iOS all on the stack), the destroyed and
// preserved registers.
#pragma once

#include <cstdint>

#include "codegen/paramgr.h"

namespace qxc {

class tparalist;

class tcpuparamanager : public tparamanager {
  QXC_CLASS(tcpuparamanager, tparamanager)

  // The callee uses the incoming memory in place when its location is one
  // memory part.
  bool parameter_used_in_place(tparavarsym* para, tproccalloption calloption) override;
  bool returns_result_in_hidden_parameter(tdef* def, tabstractprocdef* routine) override;
  bool passes_by_address(tvarspez varspez, tdef* def, tproccalloption calloption) override;

  // x0 to x18 and x30; v0 to v7 and v16 to v31; no floating-point registers.
  tcpuregisterset volatile_integer_registers(tproccalloption calloption) override;
  tcpuregisterset volatile_fpu_registers(tproccalloption calloption) override;
  tcpuregisterset volatile_mm_registers(tproccalloption calloption) override;
  // x19 to x28 and v8 to v15, in saving order.
  std::span<const TSuperRegister> callee_saved_integer_registers(tproccalloption calloption) override;
  std::span<const TSuperRegister> callee_saved_mm_registers(tproccalloption calloption) override;

  std::int64_t compute_parameter_locations(tabstractprocdef* def, tcallercallee side) override;
  void compute_result_location(tabstractprocdef* def, tcallercallee side, tdef* explicit_def,
                               TCGPara& location) override;
  std::int64_t compute_varargs_locations(tabstractprocdef* def, tvarargsparalist* arguments) override;

  // The counters of one computation, reset before each.
  std::uint16_t next_int_register = 0;  // 0 to 8
  std::uint16_t next_mm_register = 0;   // 0 to 8
  std::int64_t stack_offset = 0;        // bytes of stack parameter area used

  void reset_parameter_counters();
  // The locations of the parameters of the list on that side.
  void compute_parameter_list_locations(tabstractprocdef* def, tcallercallee side, tparalist* parameters,
                                        bool variadic);
  // The location of one value of the type passed as `varspez`; with
  // `stack_only` an integer-class value goes to the stack.
  void compute_location_for_type(TCGPara& location, tabstractprocdef* def, tvarspez varspez, tcallercallee side,
                                 tdef* def_of_value, bool variadic, bool stack_only);
  // The register class that holds values of the type (LOC_REGISTER,
  // LOC_MMREGISTER or LOC_REFERENCE); internal error 2002071001 for a type
  // kind that cannot be passed.
  TCGLoc parameter_location_kind(tdef* def);
};

// Whether the type is a record or array of one to four floating-point
// values of one type and nothing else (a plain float type counts as one);
// `element` receives the float type.
bool is_homogeneous_float_aggregate(tdef* def, tdef*& element);

// Makes a tcpuparamanager the current parameter manager.
tparamanager* create_parameter_manager();
void cpupara_initialisation();

}  // namespace qxc
