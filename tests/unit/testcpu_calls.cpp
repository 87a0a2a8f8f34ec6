// Calls on the test machine: its parameter manager with register and stack
// locations, the routine being compiled, and routines called by name that
// hand their arguments to the test.
#include "testcpu_calls.h"

#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "driver/globals.h"
#include "metadata/rttiwriter.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc::testing_cpu {

using namespace qxc;

namespace {

constexpr int testcalls_register_count = 8;

// Widths other than 1, 2 and 4 bytes take the full 64-bit register, so a part of 8 bytes and one
// with no small integer size are treated alike.
TSubRegister testcalls_subregister(std::int64_t bytes) {
  switch (bytes) {
    case 1: return R_SUBL;
    case 2: return R_SUBW;
    case 4: return R_SUBD;
    default: return R_SUBQ;
  }
}

// The type a location part holds: the value's type, or a pointer to it.
tdef* testcalls_passed_type(tparamanager* manager, tparavarsym* para, tproccalloption calloption) {
  // An untyped parameter has no value type to describe, so it becomes a plain pointer even when
  // the manager given here does not report it as passed by address.
  if (manager->passes_by_address(para->var_spez, para->var_def, calloption) || para->var_def->def_kind == formaldef)
    return void_pointer_type;
  return para->var_def;
}

// Clearing first lets a location be computed again without piling up parts. `def` is the passed
// type, so a value sent by address is described at pointer size. The index alone picks the place:
// index 7 is register 7, index 8 is stack offset 0 and index 10 is offset 16.
void testcalls_fill_location(TCGPara& location, tdef* def, int index) {
  location.clear_parts();
  location.def = def;
  location.alignment = 8;
  location.size = tcgsize_of_type(def);
  location.byte_size = def->byte_size();
  TCGParaLocation* part = location.append_part();
  part->def = def;
  // A type with no matching machine size keeps OS_NO in the location, but its part gets a full 8
  // bytes. This must be set before the register is made, because the subregister is looked up from
  // it.
  part->size = location.size == OS_NO ? OS_64 : location.size;
  if (index < testcalls_register_count) {
    part->loc = LOC_REGISTER;
    part->register_ = make_register(R_INTREGISTER, static_cast<TSuperRegister>(index),
                                    testcalls_subregister(tcgsize_byte_size[part->size]));
  } else {
    part->loc = LOC_REFERENCE;
    part->reference.base = NR_STACK_POINTER_REG;
    part->reference.offset = 8 * (index - testcalls_register_count);
  }
}

// The incoming move of the bridge on the machine: a register or memory part
// into a register or memory destination.
void testcalls_incoming_parameter(TAsmList* list, tdef* def, const TCGPara& parameter, tlocation& destination,
                                  bool reuse) {
  // With `reuse` the parameter stays where the caller put it, so a move would be wrong. A
  // parameter without a part, or with a void one, has nothing to move.
  if (reuse || parameter.first_part == nullptr || parameter.first_part->loc == LOC_VOID) return;
  const TCGParaLocation& part = *parameter.first_part;
  if (part.loc == LOC_REGISTER || part.loc == LOC_CREGISTER) {
    current_hlcg->store_register_to_location(list, def, def, part.register_, destination);
    return;
  }
  // The stack slot is wrapped as a memory location so that the code generator's ordinary load and
  // store can read it. It carries no_temp_position because the slot belongs to the caller's
  // argument area and not to the temporary generator.
  treference slot;
  make_base_reference(slot, part.reference.base, static_cast<std::int32_t>(part.reference.offset), no_temp_position,
                      8, tvolatilityset{});
  tlocation from;
  clear_reference_location(from, LOC_REFERENCE, tcgsize_of_type(def), 8, tvolatilityset{});
  from.reference = slot;
  if (destination.kind == LOC_REGISTER || destination.kind == LOC_CREGISTER)
    current_hlcg->load_location_to_register(list, def, def, from, destination.register_);
  else
    current_hlcg->store_location_to_reference(list, def, def, from, destination.reference);
}

}  // namespace

// The inherited rules are asked first, and this override can only add cases to them. A value of
// exactly 8 bytes still travels by value, while one of 9 bytes is passed as a pointer.
bool ttestcallparamanager::passes_by_address(tvarspez varspez, tdef* def, tproccalloption calloption) {
  if (ttestparamanager_cpu::passes_by_address(varspez, def, calloption)) return true;
  if (def->def_kind == formaldef || is_open_array_type(def) || is_array_of_const_type(def)) return true;
  return def->byte_size() > 8;
}

// Both sides get the same placement; `side` only picks which location is filled. The return value
// is the stack space the arguments take in bytes: 10 parameters leave two beyond the registers,
// giving 16, and 8 or fewer give 0.
std::int64_t ttestcallparamanager::compute_parameter_locations(tabstractprocdef* def, tcallercallee side) {
  const std::int32_t count = def->parameters != nullptr ? def->parameters->item_count() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    tparavarsym* para = def->parameter_at(i);
    tdef* passed = testcalls_passed_type(this, para, def->calling_convention);
    TCGPara& location = side == callerside ? *para->caller_loc : *para->callee_loc;
    testcalls_fill_location(location, passed, i);
  }
  TCGPara& result = def->result_location[side == callerside ? callerside_location : calleeside_location];
  compute_result_location(def, side, nullptr, result);
  return count > testcalls_register_count ? 8 * (count - testcalls_register_count) : 0;
}

void ttestcallparamanager::compute_result_location(tabstractprocdef* def, tcallercallee /*side*/,
                                                   tdef* explicit_def, TCGPara& location) {
  TCgSize size = OS_NO;
  // A true return means the location needs no further work here, so no register part may be added
  // to it.
  if (prepare_result_location(def, explicit_def, size, location)) return;
  TCGParaLocation* part = location.append_part();
  part->def = location.def;
  part->size = size == OS_NO ? OS_64 : size;
  part->loc = LOC_REGISTER;
  part->register_ = make_register(R_INTREGISTER, 0, testcalls_subregister(tcgsize_byte_size[part->size]));
}

// Only a callee-side location in memory qualifies, so a parameter in a register is never used in
// place. Turning off `stack_parameters_in_place` makes this answer false for stack parameters as
// well.
bool ttestcallparamanager::parameter_used_in_place(tparavarsym* para, tproccalloption /*calloption*/) {
  return stack_parameters_in_place && para->callee_loc->first_part != nullptr &&
         para->callee_loc->first_part->loc == LOC_REFERENCE;
}

// Each global is saved just before it is replaced, and the destructor puts the saved values back.
// Sessions that overlap must therefore end in the reverse order of their creation.
ttestcallsession::ttestcallsession() {
  saved_manager_ = paramanager;
  manager = create<ttestcallparamanager>();
  paramanager = manager;
  saved_procinfo_ = current_procinfo;
  routine = create<ttestcallprocinfo>(nullptr);
  routine->frame_pointer = ttestbackend::frame_register();
  current_procinfo = routine;
  saved_incoming_ = load_parameter_from_incoming_location_hook;
  load_parameter_from_incoming_location_hook = testcalls_incoming_parameter;
}

// Each global is restored before the object it pointed to is freed, so none is left pointing at
// released memory.
ttestcallsession::~ttestcallsession() {
  load_parameter_from_incoming_location_hook = saved_incoming_;
  current_procinfo = saved_procinfo_;
  free_object(routine);
  paramanager = saved_manager_;
  free_object(manager);
}

ttestcallrecorder::ttestcallrecorder(ttestmachine& machine, const std::vector<tprocdef*>& routines,
                                     tcallback on_call)
    : on_call_(std::move(on_call)) {
  // The closure holds `this` and the routine pointer, so the recorder must stay at its address,
  // and the routines alive, for as long as the machine may call these entries. The vector itself
  // is not needed afterwards.
  for (tprocdef* routine : routines)
    machine.routines[routine->assembler_name().str()] = [this, routine](ttestmachine& m) { run_call(routine, m); };
}

// Stack arguments are found relative to the stack pointer, so this has to come before a run that
// passes any. With the pointer unchanged, parameter 8 is read at 0x8000 and parameter 9 at 0x8008.
void ttestcallrecorder::prepare(ttestmachine& machine) {
  machine.write_register(NR_STACK_POINTER_REG, ttestcallsession::stack_address);
  machine.write_register(ttestbackend::frame_register(), ttestcallsession::frame_address);
}

// Stands in for the body of the called routine. All arguments are read before the answer is
// written, because register 0 holds both parameter 0 and the result. A parameter passed by address
// is recorded as its address, not as the value behind it.
void ttestcallrecorder::run_call(tprocdef* routine, ttestmachine& machine) {
  ttestcall call{routine->assembler_name().str(), {}};
  routine->ensure_parameter_locations(callerside);
  const std::int32_t count = routine->parameters != nullptr ? routine->parameters->item_count() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const TCGParaLocation* part = routine->parameter_at(i)->caller_loc->first_part;
    const int bytes = tcgsize_byte_size[part->size];
    if (part->loc == LOC_REFERENCE) {
      const std::uint64_t sp = machine.read_register(part->reference.base);
      call.arguments.push_back(machine.load(sp + static_cast<std::uint64_t>(part->reference.offset), bytes));
    } else {
      call.arguments.push_back(machine.read_register(part->register_));
    }
  }
  // Recording comes before the callback, so the callback already finds this call at the end of
  // `calls`. Without a callback the answer is 0.
  calls.push_back(call);
  const std::uint64_t answer = on_call_ ? on_call_(call, machine) : 0;
  const TCGParaLocation* result = routine->result_location[callerside_location].first_part;
  // The answer is dropped when the routine has no result part or its result is not in a register.
  if (result != nullptr && result->loc == LOC_REGISTER) machine.write_register(result->register_, answer);
}

}  // namespace qxc::testing_cpu
