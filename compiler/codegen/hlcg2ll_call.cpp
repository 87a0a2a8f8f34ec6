// The bridge's calls and caller-side parameters: the low-level generator
// passes the value by its operand size and emits the call; the result
// location comes from the called routine.
#include "codegen/cgobj.h"
#include "codegen/hlcg2ll.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

// Replaces the type of a parameter load with the operand size that tcgsize_of_type gives for it
// and forwards the value and parameter location to the low-level generator. A call is emitted
// first, and call_result_location then fills in where the caller finds the result, working from
// the called routine's definition. Emission goes through the shared current_cg, which must be set
// before these methods run.
void thlcg2ll::load_register_to_parameter(TAsmList* list, tdef* def, TRegister r, const TCGPara& para) {
  current_cg->load_register_to_parameter(list, tcgsize_of_type(def), r, para);
}
void thlcg2ll::load_constant_to_parameter(TAsmList* list, tdef* def, aint value, const TCGPara& para) {
  current_cg->load_constant_to_parameter(list, tcgsize_of_type(def), value, para);
}
void thlcg2ll::load_reference_to_parameter(TAsmList* list, tdef* def, const treference& ref, const TCGPara& para) {
  current_cg->load_reference_to_parameter(list, tcgsize_of_type(def), ref, para);
}
// The low-level method takes no operand size here, because what is passed is the address and not
// the value at it; the type is therefore ignored.
void thlcg2ll::load_address_to_parameter(TAsmList* list, tdef* /*def*/, const treference& ref, const TCGPara& para) {
  current_cg->load_address_to_parameter(list, ref, para);
}

void thlcg2ll::load_fpu_register_to_parameter(TAsmList* list, tdef* def, TRegister r, const TCGPara& para) {
  current_cg->load_fpu_register_to_parameter(list, tcgsize_of_type(def), r, para);
}
void thlcg2ll::load_fpu_reference_to_parameter(TAsmList* list, tdef* def, const treference& ref,
                                               const TCGPara& para) {
  current_cg->load_fpu_reference_to_parameter(list, tcgsize_of_type(def), ref, para);
}

// The parameter list takes no part in emitting the call. forced_def only reaches the result step;
// a call through a register has no such type and hands null to that step.
void thlcg2ll::call_routine_by_name(TAsmList* list, tprocdef* pd, const shortstring& name,
                                    std::span<TCGPara* const> /*paras*/, tdef* forced_def, bool weak,
                                    TCGPara& result) {
  current_cg->call_routine_by_name(list, name, weak);
  call_result_location(pd, forced_def, result);
}

void thlcg2ll::call_routine_by_register(TAsmList* list, tabstractprocdef* pd, TRegister r,
                                        std::span<TCGPara* const> /*paras*/, TCGPara& result) {
  current_cg->call_routine_by_register(list, r);
  call_result_location(pd, nullptr, result);
}

void thlcg2ll::emit_profiling_call(TAsmList* list) { current_cg->emit_profiling_call(list); }

}  // namespace qxc
