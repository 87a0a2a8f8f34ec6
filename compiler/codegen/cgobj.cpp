// The low-level code generator: registers through the allocators, claims,
// markers, and the operations a back end must supply.
#include "codegen/cgobj.h"

#include <cstring>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cg128.h"
#include "codegen/cg64.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"

namespace qxc {

// Starts as nil and is owned by whoever runs the body. release_low_level_code_generators frees the
// object and clears the pointer, so no other pointer to it may be used after that call.
tcg* current_cg = nullptr;

namespace {

// Stands in for the body of an operation that a back end has to override. It ends the compiler
// with the run-time error for calling an abstract method, so a forgotten override shows up at its
// first use and emits no wrong code.
[[noreturn]] void cgobj_abstract() { run_time_error(rte_abstract_method); }

// Picks the register width for addresses from the pointer size of the build: 8 bytes gives R_SUBQ,
// any other size gives R_SUBD.
TSubRegister cgobj_address_subregister() { return build_pointer_size == 8 ? R_SUBQ : R_SUBD; }

}  // namespace

tcg::tcg() = default;

// The shuffle must not be nil, because its length is read at once. The caller gets its own bytes,
// so the in-place reduction leaves the original untouched, and a pointer into the vector is good
// for as long as the vector lives.
std::vector<std::uint8_t> in_place_shuffle_copy(const tmmshuffle* shuffle) {
  std::vector<std::uint8_t> bytes(1 + static_cast<std::size_t>(shuffle->len));
  // The size is one byte for the length plus one for each entry, so a shuffle with len 4 copies 5
  // bytes. Copying just the fixed part of the struct could cut off the entries behind it.
  std::memcpy(bytes.data(), shuffle, bytes.size());
  strip_shuffle(reinterpret_cast<tmmshuffle*>(bytes.data()));
  return bytes;
}

// The pair generator goes by a different global in each build: current_cg64 on i386 and
// current_cg128 elsewhere. The conditional therefore has to match the one that declares them.
void tcg::release_low_level_code_generators() {
  free_and_nil(current_cg);
#if defined(QXC_CPU_I386)
  free_and_nil(current_cg64);
#else
  free_and_nil(current_cg128);
#endif
}

#if defined(QXC_CPU_I386)
// The halves are passed by position, low first, so this line depends on the field order of
// tregister64.
tregister64 make_register_pair(TRegister low, TRegister high) { return tregister64{low, high}; }
#else
tregister128 make_register_pair(TRegister low, TRegister high) { return tregister128{low, high}; }
#endif

// ---------------------------------------------------------------------------
// Registers and allocators.

void tcg::set_up_register_allocators() {
  // The base fills no slot. A back end that overrides this must create its allocators after
  // calling it, since an allocator stored earlier would be wiped out here.
  for (auto& a : allocators) a = nullptr;
  // The hook keeps a pointer to this generator, so it has to be cleared before the generator goes
  // away; tear_down_register_allocators does that.
  add_reg_instruction_hook = tadd_reg_instruction_proc::bind<&tcg::record_register_use>(this);
  // Uses are recorded at weight 100 until somebody changes the field, which makes 100 the baseline
  // that other weights are compared with.
  execution_weight = 100;
}

// Clears the slots without freeing the allocators. Whoever created them must free them before this
// runs, because the pointers are lost here.
void tcg::tear_down_register_allocators() {
  for (auto& a : allocators) a = nullptr;
  add_reg_instruction_hook = tadd_reg_instruction_proc();
}

// Common path for the integer, floating-point and vector requests. The type indexes the table
// without a range test, so callers must pass a real register type. The error number is reported
// when that type has no allocator.
TRegister tcg::new_register_of_type(TAsmList* list, TRegisterType type, TCgSize size, std::int32_t error) {
  if (allocators[type] == nullptr) report_internal_error(error);
  return allocators[type]->new_virtual_register(list, subregister_for_tcgsize(type, size));
}

TRegister tcg::new_integer_register(TAsmList* list, TCgSize size) {
  return new_register_of_type(list, R_INTREGISTER, size, 200312122);
}

// The requested size is ignored, as an address register has pointer width. A processor with
// separate address registers supplies them from their own allocator; otherwise the request falls
// through to the integer one.
TRegister tcg::new_address_register(TAsmList* list, TCgSize /*size*/) {
  if (allocators[R_ADDRESSREGISTER] != nullptr)
    return allocators[R_ADDRESSREGISTER]->new_virtual_register(list, cgobj_address_subregister());
  if (allocators[R_INTREGISTER] != nullptr)
    return allocators[R_INTREGISTER]->new_virtual_register(list, cgobj_address_subregister());
  // Reached when neither allocator exists. The report must not return, since there is no register
  // to hand back.
  report_internal_error(200312121);
}

TRegister tcg::new_fpu_register(TAsmList* list, TCgSize size) {
  return new_register_of_type(list, R_FPUREGISTER, size, 200312123);
}

TRegister tcg::new_mm_register(TAsmList* list, TCgSize size) {
  return new_register_of_type(list, R_MMREGISTER, size, 2003121214);
}

// The base has no flags registers to give out, so a back end that needs them has to override this.
TRegister tcg::new_flags_register(TAsmList* /*list*/) { report_internal_error(200807238); }

TRegister tcg::new_temporary_register(TAsmList* list) {
  if (allocators[R_TEMPREGISTER] == nullptr) report_internal_error(200312122);
  return allocators[R_TEMPREGISTER]->new_virtual_register(list, cgobj_address_subregister());
}

// Target of the instruction hook. A register whose type has no allocator is skipped quietly,
// unlike in record_move_instruction, because instructions may name registers that nobody
// allocates.
void tcg::record_register_use(tai_cpu_abstract* instruction, TRegister r) {
  TRegisterType type = register_type_of(r);
  // The range test must come first, as it guards the index into the table.
  if (type < TRegisterType_count && allocators[type] != nullptr)
    allocators[type]->record_register_use(instruction, r, execution_weight);
}

void tcg::record_move_instruction(tai_cpu_abstract* instruction) {
  // An instruction without operands, or whose first operand is not a register, keeps this invalid
  // type and is meant to end in the error below. The first operand alone decides which allocator
  // learns of the move.
  TRegisterType type = R_INVALIDREGISTER;
  if (instruction->operand_count > 0 && instruction->operands[0]->operand_type == top_reg)
    type = register_type_of(instruction->operands[0]->reg);
  if (type >= TRegisterType_count || allocators[type] == nullptr) report_internal_error(200310095);
  allocators[type]->record_move(instruction);
}

// A type without an allocator counts as not in use, so callers may ask about register files the
// processor lacks.
bool tcg::register_type_in_use(TRegisterType type) {
  return type < TRegisterType_count && allocators[type] != nullptr && allocators[type]->is_in_use();
}

// Claiming a processor register is strict: a type without an allocator is an internal error, as a
// claim that went nowhere would let the register be handed out twice.
void tcg::reserve_cpu_register(TAsmList* list, TRegister r) {
  TRegisterType type = register_type_of(r);
  if (type >= TRegisterType_count || allocators[type] == nullptr) report_internal_error(200312125);
  allocators[type]->reserve_cpu_register(list, r);
}

void tcg::release_cpu_register(TAsmList* list, TRegister r) {
  TRegisterType type = register_type_of(r);
  if (type >= TRegisterType_count || allocators[type] == nullptr) report_internal_error(200312126);
  allocators[type]->release_cpu_register(list, r);
}

void tcg::reserve_cpu_register_set(TAsmList* list, TRegisterType type, const tcpuregisterset& set) {
  if (type >= TRegisterType_count || allocators[type] == nullptr) report_internal_error(200310092);
  allocators[type]->reserve_cpu_register_set(list, set);
}

void tcg::release_cpu_register_set(TAsmList* list, TRegisterType type, const tcpuregisterset& set) {
  if (type >= TRegisterType_count || allocators[type] == nullptr) report_internal_error(200310093);
  allocators[type]->release_cpu_register_set(list, set);
}

// A helper call destroys the volatile registers of every file in use; the
// vector file is claimed too, since floating-point values live there on
// the processors that keep them in vector registers.
void tcg::reserve_volatile_registers(TAsmList* list) {
  // The integer file is claimed without asking whether it is in use, so an integer allocator must
  // exist or the set claim reports an error. The other files are asked first, which keeps
  // processors without them out of that error.
  reserve_cpu_register_set(list, R_INTREGISTER, paramanager->volatile_integer_registers(pocall_stdcall));
  if (register_type_in_use(R_ADDRESSREGISTER))
    reserve_cpu_register_set(list, R_ADDRESSREGISTER, paramanager->volatile_address_registers(pocall_stdcall));
  if (register_type_in_use(R_FPUREGISTER))
    reserve_cpu_register_set(list, R_FPUREGISTER, paramanager->volatile_fpu_registers(pocall_stdcall));
  if (register_type_in_use(R_MMREGISTER))
    reserve_cpu_register_set(list, R_MMREGISTER, paramanager->volatile_mm_registers(pocall_stdcall));
}

// Mirror of reserve_volatile_registers, with the same calling convention and the same tests. The
// two must change together, or a register would stay claimed or be released without a claim.
void tcg::release_volatile_registers(TAsmList* list) {
  release_cpu_register_set(list, R_INTREGISTER, paramanager->volatile_integer_registers(pocall_stdcall));
  if (register_type_in_use(R_ADDRESSREGISTER))
    release_cpu_register_set(list, R_ADDRESSREGISTER, paramanager->volatile_address_registers(pocall_stdcall));
  if (register_type_in_use(R_FPUREGISTER))
    release_cpu_register_set(list, R_FPUREGISTER, paramanager->volatile_fpu_registers(pocall_stdcall));
  if (register_type_in_use(R_MMREGISTER))
    release_cpu_register_set(list, R_MMREGISTER, paramanager->volatile_mm_registers(pocall_stdcall));
}

void tcg::allocate_registers_in_list(TAsmList* list, tai* head) {
  // The integer and address files come last, so whatever an earlier pass adds to the list is still
  // there for them to process. Moving them forward would leave such additions without registers.
  // R_TEMPREGISTER is not in this sequence.
  for (TRegisterType type : {R_FPUREGISTER, R_MMXREGISTER, R_MMREGISTER, R_SPECIALREGISTER, R_INTREGISTER,
                             R_ADDRESSREGISTER})
    if (allocators[type] != nullptr) allocators[type]->allocate_registers(list, head);
}

// Gives the same register seen at another width, not a new one; no value is moved or extended.
TRegister tcg::resize_register(TAsmList* list, TRegister r, TCgSize size) {
  TRegister resized = r;
  set_subregister(resized, subregister_for_tcgsize(register_type_of(r), size));
  // A marker is added just when the width really changes, so asking for the width r already has
  // leaves the list alone.
  if (resized != r) list->append_item(tai_regalloc::create_resize(resized));
  return resized;
}

void tcg::emit_label(TAsmList* list, TAsmLabel* label) { list->append_item(tai_label::create_for_label(label)); }

void tcg::mark_register_allocated(TAsmList* list, TRegister r) {
  list->append_item(tai_regalloc::create_allocation(r, nullptr));
}

void tcg::mark_register_released(TAsmList* list, TRegister r) {
  // Register 0 stands for no register, so a caller may release an optional register without
  // testing it first.
  if (r != 0) list->append_item(tai_regalloc::create_release(r, nullptr));
}

void tcg::mark_register_synchronised(TAsmList* list, TRegister r) {
  auto marker = tai_regalloc::create_sync(r);
  // The marker goes into the list before the use is recorded, so the position given to the
  // allocator is already a real place in the list.
  list->append_item(marker);
  // The allocator keeps the item only as a position in the list.
  record_register_use(reinterpret_cast<tai_cpu_abstract*>(static_cast<tai*>(marker)), r);
}

void tcg::set_live_range_direction(TRADirection direction) {
  for (auto a : allocators)
    if (a != nullptr) a->set_scan_direction(direction);
}

// Rewrites r in place through its allocator. A register of a type without an allocator is left as
// it is.
void tcg::map_virtual_to_real_register(TRegister& r) {
  TRegisterType type = register_type_of(r);
  if (type < TRegisterType_count && allocators[type] != nullptr) allocators[type]->translate_register(r);
}

// The two tests are independent: a weak external variable gets both flags, a weak external
// function just is_weak, and an ordinary function none.
tindsymflags tcg::indirect_symbol_flags(const TAsmSymbol* symbol) {
  tindsymflags flags;
  if (symbol->binding == AB_WEAK_EXTERNAL) flags.include(is_weak);
  if (symbol->symbol_type != AT_FUNCTION) flags.include(is_data);
  return flags;
}

void tcg::after_fpu_operation(TAsmList* list) {
  // Outside a routine there is nothing to mark, so the flag is skipped, but the check below is
  // still requested.
  if (current_procinfo != nullptr) current_procinfo->fpu_work_pending = true;
  check_fpu_exceptions(list, false, true);
}

void tcg::call_helper_by_name(TAsmList* list, const shortstring& name) {
  // The claim must surround the call, so that no live value sits in a register the helper may
  // overwrite. Releasing before the call would remove that protection.
  reserve_volatile_registers(list);
  call_routine_by_name(list, name, false);
  release_volatile_registers(list);
}

// ---------------------------------------------------------------------------
// The core a back end supplies, and the slots with an error of their own.

void tcg::call_routine_by_name(TAsmList*, const shortstring&, bool) { cgobj_abstract(); }
void tcg::call_routine_by_register(TAsmList*, TRegister) { cgobj_abstract(); }
// The base treats a static routine like any other non-weak one, so overriding call_routine_by_name
// covers both.
void tcg::call_routine_by_name_static(TAsmList* list, const shortstring& name) {
  call_routine_by_name(list, name, false);
}
void tcg::load_constant_to_register(TAsmList*, TCgSize, aint, TRegister) { cgobj_abstract(); }
void tcg::store_register_to_reference(TAsmList*, TCgSize, TCgSize, TRegister, const treference&) {
  cgobj_abstract();
}
void tcg::move_register_to_register(TAsmList*, TCgSize, TCgSize, TRegister, TRegister) { cgobj_abstract(); }
void tcg::load_reference_to_register(TAsmList*, TCgSize, TCgSize, const treference&, TRegister) {
  cgobj_abstract();
}
void tcg::load_address_to_register(TAsmList*, const treference&, TRegister) { cgobj_abstract(); }
// This and the other slots with numbered errors are not required of each back end. Reaching one
// means that code was generated for a feature the current back end does not offer.
void tcg::bit_scan_register(TAsmList*, bool, TCgSize, TCgSize, TRegister, TRegister) {
  report_internal_error(2014070601);
}
void tcg::multiply_high_registers(TAsmList*, TCgSize, TRegister, TRegister, TRegister) {
  report_internal_error(2014060801);
}
void tcg::move_fpu_register_to_register(TAsmList*, TCgSize, TCgSize, TRegister, TRegister) { cgobj_abstract(); }
void tcg::load_reference_to_fpu_register(TAsmList*, TCgSize, TCgSize, const treference&, TRegister) {
  cgobj_abstract();
}
void tcg::store_fpu_register_to_reference(TAsmList*, TCgSize, TCgSize, TRegister, const treference&) {
  cgobj_abstract();
}
void tcg::move_mm_register_to_register(TAsmList*, TCgSize, TCgSize, TRegister, TRegister, pmmshuffle) {
  report_internal_error(200807231);
}
void tcg::load_reference_to_mm_register(TAsmList*, TCgSize, TCgSize, const treference&, TRegister, pmmshuffle) {
  report_internal_error(200807232);
}
void tcg::store_mm_register_to_reference(TAsmList*, TCgSize, TCgSize, TRegister, const treference&, pmmshuffle) {
  report_internal_error(200807233);
}
void tcg::mm_operation_register_register(TAsmList*, topcg, TCgSize, TRegister, TRegister, pmmshuffle) {
  report_internal_error(200807234);
}
void tcg::mm_operation_register_register_to_register(TAsmList*, topcg, TCgSize, TRegister, TRegister, TRegister,
                                                     pmmshuffle) {
  report_internal_error(2013061102);
}
void tcg::mm_operation_reference_register_to_register(TAsmList*, topcg, TCgSize, const treference&, TRegister,
                                                      TRegister, pmmshuffle) {
  report_internal_error(2013061101);
}
void tcg::operation_constant_register(TAsmList*, topcg, TCgSize, aint, TRegister) { cgobj_abstract(); }
void tcg::operation_register_register(TAsmList*, topcg, TCgSize, TRegister, TRegister) { cgobj_abstract(); }
void tcg::compare_register_register_and_branch(TAsmList*, TCgSize, TOpCmp, TRegister, TRegister, TAsmLabel*) {
  cgobj_abstract();
}
void tcg::jump_to_symbol(TAsmList*, const shortstring&) { cgobj_abstract(); }
void tcg::jump_always(TAsmList*, TAsmLabel*) { cgobj_abstract(); }
void tcg::jump_on_flags(TAsmList*, const TResFlags&, TAsmLabel*) { cgobj_abstract(); }
void tcg::flags_to_register(TAsmList*, TCgSize, const TResFlags&, TRegister) { cgobj_abstract(); }
void tcg::copy_block(TAsmList*, const treference&, const treference&, aint) { cgobj_abstract(); }
// Forwards to copy_block, so a processor that cannot copy unaligned data that way needs its own
// version.
void tcg::copy_block_unaligned(TAsmList* list, const treference& source, const treference& destination,
                               aint length) {
  copy_block(list, source, destination, length);
}
void tcg::emit_overflow_check(TAsmList*, const tlocation&, tdef*) { cgobj_abstract(); }
// Drops the separate overflow location and checks from loc and def alone. A back end that produces
// such a location must override this to make use of it.
void tcg::emit_overflow_check_with_location(TAsmList* list, const tlocation& loc, tdef* def, const tlocation&) {
  emit_overflow_check(list, loc, def);
}
// Does nothing by default, so callers can request the call without asking whether the target
// supports it.
void tcg::emit_profiling_call(TAsmList*) {}
void tcg::allocate_stack_space(TAsmList*, aint) { report_internal_error(2014070602); }
void tcg::emit_routine_entry(TAsmList*, aint, bool) { cgobj_abstract(); }
void tcg::emit_routine_exit(TAsmList*, aint, bool) { cgobj_abstract(); }
void tcg::set_up_got_register(TAsmList*) {}
// An ordinary jump suffices where leaving a protected block needs no unwinding; targets that
// unwind through the system override it.
void tcg::emit_local_unwind_jump(TAsmList* list, TAsmLabel* label) { jump_always(list, label); }
void tcg::check_fpu_exceptions(TAsmList*, bool, bool) {}
void tcg::reserved_hook() {}

}  // namespace qxc
