// The i386 parameter manager: which values each calling convention passes
// by address, where parameters and results live on both sides of a call
// (eax, edx and ecx for the register convention, the stack in 4-byte
// slots otherwise, results in eax, eax:edx or st), and the registers a call
// destroys and a routine preserves.  Installed as the current parameter
// manager at start-up.
//
// The i386 parameter manager `tcpuparamanager` (made the current
// `paramanager` by `cpupara_initialisation`): by-address passing per
// convention and target, the register convention's eax, edx, ecx
// (`create_register_locations`: no records, arrays or floats by value, the
// rest on the stack from the last), stack slots (`create_stack_locations`:
// from the last parameter under pascal and register, the parent frame pointer
// of a nested routine value always in the slot farthest from the return
// address, one part per value with a fixed outgoing area, else parts of at
// most 4 bytes, esp on the caller side, ebp + the first-parameter offset or
// esp + 4 without a frame on the callee side, 40 more for interrupt routines,
// Darwin callers widening 1-3 bytes), results in eax, eax:edx or st, records
// returned in registers by target (Win32, OS/2, the BSDs, Darwin) and
// one-float records as floats, variadic arguments after the declared ones,
// the destroyed and preserved registers.
#pragma once

#include <cstdint>

#include "codegen/paramgr.h"

namespace qxc {

class tparalist;

class tcpuparamanager : public tparamanager {
  QXC_CLASS(tcpuparamanager, tparamanager)

  // The callee uses the incoming memory when every part of its location
  // is memory; internal error 200410102 for a location without parts.
  bool parameter_used_in_place(tparavarsym* para, tproccalloption calloption) override;
  bool returns_result_in_hidden_parameter(tdef* def, tabstractprocdef* routine) override;
  bool passes_by_address(tvarspez varspez, tdef* def, tproccalloption calloption) override;
  // 2 for the old convention on the DOS targets, else 4.
  std::int32_t parameter_stack_alignment(tproccalloption calloption) override;

  tcpuregisterset volatile_integer_registers(tproccalloption calloption) override;
  tcpuregisterset volatile_fpu_registers(tproccalloption calloption) override;
  tcpuregisterset volatile_mm_registers(tproccalloption calloption) override;
  std::span<const TSuperRegister> callee_saved_integer_registers(tproccalloption calloption) override;

  std::int64_t compute_parameter_locations(tabstractprocdef* def, tcallercallee side) override;
  void compute_result_location(tabstractprocdef* def, tcallercallee side, tdef* explicit_def,
                               TCGPara& location) override;
  std::int64_t compute_varargs_locations(tabstractprocdef* def, tvarargsparalist* arguments) override;
  // The parts' processor registers, but for the x87 stack, whose depth the
  // code generator models (reserving st is an internal error there).
  void reserve_parameter_registers(TAsmList* list, const TCGPara& location) override;
  // Without a fixed outgoing area a stack part stays a reference to its
  // slot: the value is pushed from wherever it is evaluated.
  void build_parameter_location(TAsmList* list, tproccalloption calloption, tparavarsym* para,
                                bool direct_to_stack, TCGPara& location) override;

  // The side's stack parts of the parameters of the list; `stack_size`
  // runs on from its value.
  void create_stack_locations(tabstractprocdef* def, tcallercallee side, tparalist* parameters,
                              std::int64_t& stack_size);
  // The register convention: the first three qualifying parameters in eax,
  // edx and ecx, the others on the stack from the last one on.
  void create_register_locations(tabstractprocdef* def, tcallercallee side, std::int64_t& stack_size,
                                 tparalist* parameters);

 private:
  // The stack parts of one parameter at `stack_size` (steps shared by both
  // conventions); `register_rules` leaves out the no-frame and Darwin rules.
  void create_stack_location(tabstractprocdef* def, tcallercallee side, tparavarsym* para,
                             std::int64_t& stack_size, bool register_rules);
};

// Makes a tcpuparamanager the current parameter manager.
void cpupara_initialisation();

}  // namespace qxc
