// The type-aware code generator: register files by type, register requests,
// the generic location dispatch, and the conversion of any location into a
// register.
#include "codegen/hlcgobj.h"

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cg64.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"

namespace qxc {

// Turns operations on typed values into code according to where each value lives. The location
// methods test loc.kind and hand the matching part of the location (register, bit field in a
// register or in memory, or memory reference) to a narrower method. Those narrower methods either
// end in a runtime error here and need an override, or are composed from such primitives.
// force_location_into_register goes furthest: it accepts jumps and flags too, and rewrites the
// location to name the register. Register requests go to the shared current_cg, so the low-level
// generator must exist before any of this runs.
thlcgobj* current_hlcg = nullptr;
// The hooks and access objects start out null, so code that calls through one depends on its
// having been installed first.
tbranch_on_boolean_location_proc branch_on_boolean_location_hook = nullptr;
tstore_incoming_parameter_values_proc store_incoming_parameter_values_hook = nullptr;
tload_parameter_from_incoming_location_proc load_parameter_from_incoming_location_hook = nullptr;
const tnodejumpaccess* node_jump_access = nullptr;
const tregistervariableaccess* register_variable_access = nullptr;

namespace {

// A body that ends here is a primitive the target's generator has to override. The generic methods
// call these primitives, so a missing override shows up only when such a method runs, as a runtime
// error and not at build time.
[[noreturn]] void hlcgobj_abstract() { run_time_error(rte_abstract_method); }

// The operations whose operands the three-operand form may exchange.
bool hlcgobj_commutes(topcg op) {
  // Subtraction and shifts are absent because their operands cannot trade places: 10 - 3 is 7, but
  // 3 - 10 is -7. An operation added here loses the scratch register in
  // operation_register_register_to_register.
  return op == OP_MOVE || op == OP_ADD || op == OP_AND || op == OP_IMUL || op == OP_MUL || op == OP_OR ||
         op == OP_XOR;
}

}  // namespace

// Chooses the register file from the kind of type alone, without looking at its size.
// new_register_matching_def builds on this choice, so moving a kind to another group changes the
// registers that constants, comparisons and forced locations receive.
TRegisterType register_type_for_def(tdef* def) {
  switch (def->def_kind) {
    case arraydef:
    case pointerdef:
    case stringdef:
    case procdef:
    case objectdef:
    case formaldef:
    case procvardef:
    case classrefdef:
      return R_ADDRESSREGISTER;
    case recorddef:
    case orddef:
    case enumdef:
    case setdef:
      return R_INTREGISTER;
    case floatdef:
      // The order matters: vector registers win even when emulation is switched on, and only
      // without them does emulation send a float to integer registers. The floating-point file is
      // what remains.
      if (floats_in_vector_registers()) return R_MMREGISTER;
      if (current_settings.module_switches.contains(cs_fp_emulation)) return R_INTREGISTER;
      return R_FPUREGISTER;
    case filedef:
    case forwarddef:
    case variantdef:
    case undefineddef:
      // These kinds are known but have no register file, so the caller gets an answer it can test.
      // A kind not listed at all is an internal error instead.
      return R_INVALIDREGISTER;
    default:
      report_internal_error(2010120506);
  }
}

void thlcgobj::set_up_register_allocators() { hlcgobj_abstract(); }
void thlcgobj::tear_down_register_allocators() { hlcgobj_abstract(); }
void thlcgobj::emit_interface_method_wrapper(TAsmList*, tprocdef*, const shortstring&, aint) { hlcgobj_abstract(); }

// States what a method must be before a wrapper can stand in for it: a plain procedure or
// function, not a constructor or other special routine, belonging to a struct, called on an
// instance, and entered in an object's symbol table. Class, static, interrupt and I/O-checked
// routines are rejected, as are method pointers.
void check_interface_wrapper_routine(tprocdef* procdef) {
  if (procdef->routine_kind != potype_procedure && procdef->routine_kind != potype_function)
    report_internal_error(200006137);
  const tprocoptions& options = procdef->routine_options;
  // The null test on owner_struct comes first, and owner is likewise tested before its table_kind
  // is read, so an incomplete definition ends in an internal error and not in a null access.
  if (procdef->owner_struct == nullptr || options.contains(po_classmethod) || options.contains(po_staticmethod) ||
      options.contains(po_methodpointer) || options.contains(po_interrupt) || options.contains(po_iocheck))
    report_internal_error(200006138);
  if (procdef->owner == nullptr || procdef->owner->table_kind != ObjectSymtable) report_internal_error(200109191);
}

// Decides whether the wrapper's symbol must be visible outside its object file. The tests run from
// the module, through smart linking, to the place where the struct is declared; the first that
// holds gives true.
bool interface_wrapper_is_global(tprocdef* procdef) {
  tsymbolmodule* module = symbol_current_module != nullptr ? symbol_current_module() : nullptr;
  // With no module hook or no current module the answer is also true, so the absence of
  // information leads to a global symbol. This test must stay ahead of the others, which assume an
  // ordinary unit.
  if (module == nullptr || module->is_program_module() || module->is_library_module()) return true;
  // Each form of smart linking needs two conditions together: sections need support from both
  // assembler and target, libraries need the module switch and a target that allows them. One half
  // alone does not make the wrapper global.
  const bool section_smart = target_assembler.flags.contains(af_smartlink_sections) &&
                             target_system.flags.contains(tf_smartlink_sections);
  const bool library_smart = current_settings.module_switches.contains(cs_create_smart) &&
                             target_system.flags.contains(tf_smartlink_library);
  if (section_smart || library_smart) return true;
  // What counts is the table that holds the struct, not the one that holds the method, since a
  // method's own table is the struct's. A struct declared in any other kind of table, or without
  // an owner, gives a local wrapper.
  const TSymtable* owner = procdef->owner_struct != nullptr ? procdef->owner_struct->owner : nullptr;
  return owner != nullptr && owner->table_kind == globalsymtable;
}

// In this group the type serves only to give an operand size; the register file is fixed by the
// method called. A caller that does not know the file should use new_register_matching_def. Flags
// and temporary registers ignore the type.
TRegister thlcgobj::new_integer_register(TAsmList* list, tdef* def) {
  return current_cg->new_integer_register(list, tcgsize_of_type(def));
}
TRegister thlcgobj::new_address_register(TAsmList* list, tdef* def) {
  return current_cg->new_address_register(list, tcgsize_of_type(def));
}
TRegister thlcgobj::new_fpu_register(TAsmList* list, tdef* def) {
  return current_cg->new_fpu_register(list, tcgsize_of_type(def));
}
TRegister thlcgobj::new_mm_register(TAsmList* list, tdef* def) {
  return current_cg->new_mm_register(list, tcgsize_of_type(def));
}
TRegister thlcgobj::new_flags_register(TAsmList* list, tdef* /*def*/) { return current_cg->new_flags_register(list); }
TRegister thlcgobj::new_temporary_register(TAsmList* list, tdef* /*def*/) {
  return current_cg->new_temporary_register(list);
}

TRegister thlcgobj::new_register_matching_def(TAsmList* list, tdef* def) {
  switch (register_type_for_def(def)) {
    case R_INTREGISTER:
      return new_integer_register(list, def);
    case R_FPUREGISTER:
      return new_fpu_register(list, def);
    case R_MMREGISTER:
      return new_mm_register(list, def);
    case R_ADDRESSREGISTER:
      return new_address_register(list, def);
    default:
      // Reached when register_type_for_def answers R_INVALIDREGISTER, for instance for a variant
      // or a file: such a value cannot be held in one register of its own type.
      report_internal_error(2010122901);
  }
}

void thlcgobj::load_constant_to_register(TAsmList*, tdef*, aint, TRegister) { hlcgobj_abstract(); }
void thlcgobj::store_constant_to_reference(TAsmList* list, tdef* def, aint value, const treference& ref) {
  // Through a register of the destination type.
  TRegister r = new_register_matching_def(list, def);
  load_constant_to_register(list, def, value, r);
  store_register_to_reference(list, def, def, r, ref);
}
void thlcgobj::store_register_to_reference(TAsmList*, tdef*, tdef*, TRegister, const treference&) {
  hlcgobj_abstract();
}
void thlcgobj::move_register_to_register(TAsmList*, tdef*, tdef*, TRegister, TRegister) { hlcgobj_abstract(); }
void thlcgobj::load_reference_to_register(TAsmList*, tdef*, tdef*, const treference&, TRegister) {
  hlcgobj_abstract();
}
void thlcgobj::load_address_to_register(TAsmList*, tdef*, tdef*, const treference&, TRegister) {
  hlcgobj_abstract();
}
void thlcgobj::copy_reference_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const treference& source,
                                           const treference& destination) {
  // Equal references need no code, and the early return also avoids asking for a register.
  // Otherwise the load converts to todef, so the store already sees a value of the destination
  // type on both sides.
  if (same_reference(source, destination)) return;
  TRegister r = new_integer_register(list, todef);
  load_reference_to_register(list, fromdef, todef, source, r);
  store_register_to_reference(list, todef, todef, r, destination);
}
void thlcgobj::copy_block(TAsmList* list, tdef* def, const treference& source, const treference& destination) {
  // One register's worth, in the register file the type's values live in.
  const bool vector = def->def_kind == floatdef ? floats_in_vector_registers(static_cast<tfloatdef*>(def))
                                                : floats_in_vector_registers();
  // A float type is asked about itself, while every other type follows the general setting. Where
  // floats live in vector registers, a record or an integer is therefore copied through one as
  // well; the integer path is left for targets without them.
  if (vector)
    copy_reference_to_reference_via_mm(list, def, def, source, destination, scalar_move_shuffle);
  else if (def->def_kind == floatdef)
    copy_fpu_reference_to_reference(list, def, def, source, destination);
  else
    copy_reference_to_reference(list, def, def, source, destination);
}
void thlcgobj::point_reference_at_field(TAsmList*, tdef*, tfieldvarsym* field, treference& ref) {
  // The reference is changed in place and offsets add up: stepping to a field at 8 and then to one
  // inside it at 4 moves the reference by 12. Pass a copy if the start of the record is still
  // needed.
  ref.offset += field->field_offset;
  // The alignment can only be kept if the field starts where the record does. A record aligned to
  // 8 with a field at offset 4 leaves an address known to be aligned to 4, and claiming 8 could
  // select an access the address does not allow.
  if (field->field_offset != 0)
    ref.alignment = static_cast<std::uint8_t>(
        largest_dividing_alignment(ref.alignment, static_cast<std::int32_t>(field->field_offset)));
}

void thlcgobj::load_constant_to_location(TAsmList* list, tdef* def, aint value, const tlocation& loc) {
  // The kind groups are tested one after another, and each reads a different member of the
  // location: register_, sreg, sref or reference. Only the member that belongs to loc.kind is
  // meaningful, so a new branch must pair the two correctly. A constant, flags or jump location
  // cannot be a destination and ends in the internal error.
  if (is_integer_register_kind(loc.kind))
    load_constant_to_register(list, def, value, loc.register_);
  else if (is_subset_register_kind(loc.kind))
    load_constant_to_register_bitfield(list, def, value, loc.sreg);
  else if (is_subset_reference_kind(loc.kind))
    load_constant_to_memory_bitfield(list, def, value, loc.sref);
  else if (is_memory_kind(loc.kind))
    store_constant_to_reference(list, def, value, loc.reference);
  else
    report_internal_error(2010120401);
}

void thlcgobj::store_register_to_location(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                          const tlocation& loc) {
  if (is_integer_register_kind(loc.kind))
    move_register_to_register(list, fromdef, todef, r, loc.register_);
  else if (is_subset_register_kind(loc.kind))
    store_register_to_register_bitfield(list, fromdef, todef, r, loc.sreg);
  else if (is_subset_reference_kind(loc.kind))
    store_register_to_memory_bitfield(list, fromdef, todef, r, loc.sref);
  else if (is_mm_register_kind(loc.kind))
    move_integer_register_to_mm_register(list, fromdef, todef, r, loc.register_, scalar_move_shuffle);
  else if (is_memory_kind(loc.kind))
    store_register_to_reference(list, fromdef, todef, r, loc.reference);
  else
    report_internal_error(2010120402);
}

void thlcgobj::load_location_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                         TRegister r) {
  // A constant has no source type to convert from, so it is loaded directly as todef. Flags and
  // jumps are not accepted here; force_location_into_register deals with them before it calls this
  // method.
  if (loc.kind == LOC_CONSTANT)
    load_constant_to_register(list, todef, loc.value, r);
  else if (is_integer_register_kind(loc.kind))
    move_register_to_register(list, fromdef, todef, loc.register_, r);
  else if (is_subset_register_kind(loc.kind))
    load_register_bitfield_to_register(list, fromdef, todef, loc.sreg, r);
  else if (is_subset_reference_kind(loc.kind))
    load_memory_bitfield_to_register(list, fromdef, todef, loc.sref, r);
  else if (is_memory_kind(loc.kind))
    load_reference_to_register(list, fromdef, todef, loc.reference, r);
  else
    report_internal_error(2010120201);
}

void thlcgobj::store_location_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                           const treference& ref) {
  // The constant is stored as todef and fromdef is ignored. In the memory case the copy passes
  // through a register and emits nothing when source and destination are the same reference.
  if (loc.kind == LOC_CONSTANT)
    store_constant_to_reference(list, todef, loc.value, ref);
  else if (is_integer_register_kind(loc.kind))
    store_register_to_reference(list, fromdef, todef, loc.register_, ref);
  else if (is_subset_register_kind(loc.kind))
    store_register_bitfield_to_reference(list, fromdef, todef, loc.sreg, ref);
  else if (is_subset_reference_kind(loc.kind))
    store_memory_bitfield_to_reference(list, fromdef, todef, loc.sref, ref);
  else if (is_memory_kind(loc.kind))
    copy_reference_to_reference(list, fromdef, todef, loc.reference, ref);
  else
    report_internal_error(2010120403);
}

void thlcgobj::operation_constant_register(TAsmList*, topcg, tdef*, aint, TRegister) { hlcgobj_abstract(); }
void thlcgobj::operation_register_register(TAsmList*, topcg, tdef*, TRegister, TRegister) { hlcgobj_abstract(); }
void thlcgobj::operation_constant_register_to_register(TAsmList* list, topcg op, tdef* def, aint value,
                                                       TRegister source, TRegister destination) {
  // The source register keeps its value, since the operation works on the copy in destination. The
  // order is fixed: the constant operation reads and writes destination, so the move has to come
  // first.
  move_register_to_register(list, def, def, source, destination);
  operation_constant_register(list, op, def, value, destination);
}
// Computes source2 op source1 into destination: for a subtraction with source1 holding 3 and
// source2 holding 10, destination ends as 7. The second operand is moved into place first and the
// first one is then applied to it.
void thlcgobj::operation_register_register_to_register(TAsmList* list, topcg op, tdef* def, TRegister source1,
                                                       TRegister source2, TRegister destination) {
  if (source1 == destination) {
    // Moving source2 in first would overwrite source1.
    if (hlcgobj_commutes(op)) {
      // Destination already holds source1, so applying source2 to it gives the same value with no
      // scratch register and no move.
      operation_register_register(list, op, def, source2, destination);
      return;
    }
    // The operation is carried out in a scratch register so that source1 is still intact when it
    // is read. Destination is overwritten only by the last move.
    const TRegister t = new_integer_register(list, def);
    move_register_to_register(list, def, def, source2, t);
    operation_register_register(list, op, def, source1, t);
    move_register_to_register(list, def, def, t, destination);
    return;
  }
  // If source2 is the destination this move changes nothing, so that overlap needs no special
  // case; only source1 sharing the destination does.
  move_register_to_register(list, def, def, source2, destination);
  operation_register_register(list, op, def, source1, destination);
}
void thlcgobj::operation_constant_location(TAsmList* list, topcg op, tdef* def, aint value,
                                           const tlocation& loc) {
  if (is_integer_register_kind(loc.kind))
    operation_constant_register(list, op, def, value, loc.register_);
  else if (is_subset_register_kind(loc.kind))
    operation_constant_register_bitfield(list, op, def, def, value, loc.sreg);
  else if (is_subset_reference_kind(loc.kind))
    operation_constant_memory_bitfield(list, op, def, def, value, loc.sref);
  else if (is_memory_kind(loc.kind))
    operation_constant_reference(list, op, def, value, loc.reference);
  else
    report_internal_error(2010120428);
}
void thlcgobj::operation_register_location(TAsmList* list, topcg op, tdef* def, TRegister r,
                                           const tlocation& loc) {
  if (is_integer_register_kind(loc.kind))
    operation_register_register(list, op, def, r, loc.register_);
  else if (is_subset_register_kind(loc.kind))
    operation_register_register_bitfield(list, op, def, def, r, loc.sreg);
  else if (is_subset_reference_kind(loc.kind))
    operation_register_memory_bitfield(list, op, def, def, r, loc.sref);
  else if (is_memory_kind(loc.kind))
    operation_register_reference(list, op, def, r, loc.reference);
  else
    report_internal_error(2010120429);
}

void thlcgobj::compare_constant_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value,
                                                    TRegister r, TAsmLabel* label) {
  // The constant is put into a register of the type's own file and passed as the first operand,
  // ahead of r. That order belongs to the meaning of cmp: exchanging the two would reverse a
  // less-than or greater-than test.
  TRegister constant = new_register_matching_def(list, def);
  load_constant_to_register(list, def, value, constant);
  compare_register_register_and_branch(list, def, cmp, constant, r, label);
}
void thlcgobj::compare_register_register_and_branch(TAsmList*, tdef*, TOpCmp, TRegister, TRegister, TAsmLabel*) {
  hlcgobj_abstract();
}
void thlcgobj::compare_constant_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value,
                                                    const tlocation& loc, TAsmLabel* label) {
  if (is_integer_register_kind(loc.kind)) {
    compare_constant_register_and_branch(list, def, cmp, value, loc.register_, label);
  } else if (is_bitpacked_kind(loc.kind)) {
    // A bit field cannot be compared where it lies, so it is first extracted into a full register
    // of the same type. The field itself is only read.
    const TRegister r = new_integer_register(list, def);
    load_location_to_register(list, def, def, loc, r);
    compare_constant_register_and_branch(list, def, cmp, value, r, label);
  } else if (is_memory_kind(loc.kind)) {
    compare_constant_reference_and_branch(list, def, cmp, value, loc.reference, label);
  } else {
    report_internal_error(2010120430);
  }
}
void thlcgobj::compare_location_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const tlocation& loc,
                                                    TRegister r, TAsmLabel* label) {
  // A constant on the left needs no separate comparison: it takes the constant-and-register form,
  // which keeps the constant as first operand. The operand order therefore stays the same in every
  // branch.
  if (loc.kind == LOC_CONSTANT)
    compare_constant_register_and_branch(list, def, cmp, static_cast<aint>(loc.value), r, label);
  else if (is_integer_register_kind(loc.kind))
    compare_register_register_and_branch(list, def, cmp, loc.register_, r, label);
  else if (is_subset_register_kind(loc.kind))
    compare_register_bitfield_register_and_branch(list, def, def, cmp, loc.sreg, r, label);
  else if (is_subset_reference_kind(loc.kind))
    compare_memory_bitfield_register_and_branch(list, def, def, cmp, loc.sref, r, label);
  else if (is_memory_kind(loc.kind))
    compare_reference_register_and_branch(list, def, cmp, loc.reference, r, label);
  else
    report_internal_error(2010120431);
}
void thlcgobj::jump_always(TAsmList*, TAsmLabel*) { hlcgobj_abstract(); }
void thlcgobj::jump_on_flags(TAsmList*, const TResFlags&, TAsmLabel*) { hlcgobj_abstract(); }
void thlcgobj::flags_to_register(TAsmList*, tdef*, const TResFlags&, TRegister) { hlcgobj_abstract(); }


void thlcgobj::emit_label(TAsmList* list, TAsmLabel* label) { current_cg->emit_label(list, label); }

#if defined(QXC_CPU_I386)
namespace {

// A 64-bit value in the i386 compiler: a pair of 32-bit registers.  A
// narrower source fills the low register as a 32-bit value and the high one
// by the source's sign.
void hlcgobj_force_into_register_pair(thlcgobj* hl, TAsmList* list, tlocation& loc, tdef* fromdef,
                                      bool may_stay_constant, TCgSize size) {
  // A source that is already 64 bits wide needs no extension, only two registers to live in. A
  // constant-register pair is kept as it is when the caller allows that; anything else gets a
  // fresh pair, which later code may overwrite.
  if (loc.size == OS_64 || loc.size == OS_S64) {
    tregister64 pair;
    const bool keep = may_stay_constant && loc.kind == LOC_CREGISTER;
    if (keep) {
      pair = make_register_pair(loc.register_, loc.register_high);
    } else {
      pair = make_register_pair(current_cg->new_integer_register(list, OS_32),
                                current_cg->new_integer_register(list, OS_32));
    }
    current_cg64->load_location_to_register_pair(list, loc, pair);
    const TCGLoc entry_kind = loc.kind;
    // clear_location wipes the reference, so the copy has to be taken first for the temporary to
    // be released afterwards. The release comes after the load, because the memory must stay
    // reserved until it has been read.
    tlocation old = loc;
    clear_location(loc, keep ? LOC_CREGISTER : LOC_REGISTER, size);
    loc.register_ = pair.reglo;
    loc.register_high = pair.reghi;
    if (entry_kind == LOC_REFERENCE) release_location_temp(list, old);
    return;
  }
  // tcgsize_unsigned maps a size to its unsigned counterpart, so a size that maps to itself is
  // unsigned. This decides both how the low half is widened and what goes into the high half.
  const bool unsigned_source = tcgsize_unsigned[loc.size] == loc.size;
  const bool constant = loc.kind == LOC_CONSTANT;
  const aint constant_value = loc.value;
  // The low half as a 32-bit value of the source's signedness.
  const TCgSize low_size = unsigned_source ? OS_32 : OS_S32;
  // The low half is worked out on a copy, because loc must keep its original kind and reference
  // for the release at the end.
  tlocation low_loc = loc;
  TRegister low;
  if (loc.kind == LOC_REGISTER) {
    // A narrower value is extended within its own register: the bits above
    // it are not part of it (a function result in al, say).
    low = current_cg->resize_register(list, loc.register_, OS_32);
    // A signed byte holding -5 becomes FFFFFFFB in the low register. A 4-byte source already fills
    // it and needs no extension.
    if (tcgsize_byte_size[loc.size] < 4) current_cg->move_register_to_register(list, loc.size, low_size, loc.register_, low);
    clear_location(low_loc, LOC_REGISTER, OS_32);
    low_loc.register_ = low;
  } else {
    low = current_cg->new_integer_register(list, OS_32);
  }
  if (low_loc.kind == LOC_JUMP || low_loc.kind == LOC_FLAGS || low_loc.kind == LOC_SUBSETREG ||
      low_loc.kind == LOC_CSUBSETREG || low_loc.kind == LOC_SUBSETREF || low_loc.kind == LOC_CSUBSETREF) {
    // Flags, jumps and bit fields first become an ordinary register of the source type through the
    // general method, which also places the jump labels. The result is then widened into the low
    // register with the source's signedness.
    tlocation copy = low_loc;
    hl->force_location_into_register(list, copy, fromdef, fromdef, false);
    current_cg->move_register_to_register(list, copy.size, low_size, copy.register_, low);
  } else if (low_loc.kind == LOC_REGISTER && low_loc.register_ == low) {
    // already in place
  } else {
    current_cg->load_location_to_register(list, low_size, low_loc, low);
  }
  TRegister high = current_cg->new_integer_register(list, OS_32);
  // The high half is 0 for an unsigned source. For a signed one it repeats the sign: shifting the
  // low half FFFFFFFB right by 31 arithmetically gives FFFFFFFF, so the pair still reads -5,
  // whereas 5 gives 0. The low register must be complete before the shift reads it; a constant's
  // sign is known here and needs no shift.
  if (unsigned_source)
    current_cg->load_constant_to_register(list, OS_32, 0, high);
  else if (constant)
    current_cg->load_constant_to_register(list, OS_32, constant_value < 0 ? -1 : 0, high);
  else
    current_cg->operation_constant_register_to_register(list, OP_SAR, OS_32, 31, low, high);
  const TCGLoc entry_kind = loc.kind;
  tlocation old = loc;
  clear_location(loc, LOC_REGISTER, size);
  loc.register_ = low;
  loc.register_high = high;
  if (entry_kind == LOC_REFERENCE) release_location_temp(list, old);
}

}  // namespace
#endif

// Loads any supported location into one register and rewrites loc to name it, so the caller goes
// on with a plain register of todef's size. Without may_stay_constant the value always lands in a
// newly requested register, which the caller can change without touching a variable.
void thlcgobj::force_location_into_register(TAsmList* list, tlocation& loc, tdef* fromdef, tdef* todef,
                                            bool may_stay_constant) {
  const TCgSize size = tcgsize_of_type(todef);
#if defined(QXC_CPU_I386)
  if (size == OS_64 || size == OS_S64) {
    hlcgobj_force_into_register_pair(this, list, loc, fromdef, may_stay_constant, size);
    return;
  }
#endif
  const std::int32_t bytes = tcgsize_byte_size[size];
  const TCGLoc entry_kind = loc.kind;
  // A constant register is reused only when no conversion is due: the byte counts must match and,
  // below 8 bytes, the signedness too. A signed 32-bit register wanted as unsigned 32-bit gets a
  // new register, while signed and unsigned 64-bit may share one.
  const bool keep = may_stay_constant && loc.kind == LOC_CREGISTER && tcgsize_byte_size[loc.size] == bytes &&
                    (loc.size == size || bytes == 8);
  const TRegister r = keep ? loc.register_ : new_register_matching_def(list, todef);
  bool narrowed = false;
  if (loc.kind == LOC_JUMP) {
    // True is all ones for a Boolean whose every non-zero value is true.
    const aint truth = is_c_style_boolean_type(todef) ? -1 : 1;
    TAsmLabel* done = nullptr;
    current_asmdata->create_jump_label(done);
    // The true label stands first, so code that falls through counts as true. The jump to done
    // keeps that path from running into the load of 0; both of the location's labels are placed
    // here and must not be emitted again.
    emit_label(list, loc.true_label);
    load_constant_to_register(list, todef, truth, r);
    jump_always(list, done);
    emit_label(list, loc.false_label);
    load_constant_to_register(list, todef, 0, r);
    emit_label(list, done);
  } else if (loc.kind == LOC_FLAGS) {
    flags_to_register(list, todef, loc.resflags, r);
    // The release is recorded after flags_to_register, since the conversion still reads the flags.
    list->append_item(tai_regalloc::create_release(0x05000000, nullptr));
  } else {
    // The source is wider than the target type, so the location is first made to describe just its
    // low part. A register is viewed at the smaller size; keep is false here because the byte
    // counts differ, so the value goes to a new register.
    if (bytes < tcgsize_byte_size[loc.size]) {
      if (loc.kind == LOC_REGISTER || loc.kind == LOC_CREGISTER) {
        loc.register_ = current_cg->resize_register(list, loc.register_, size);
      } else if (is_memory_kind(loc.kind) && target_system.endian == endian_big) {
        // On a big-endian target the low-order bytes lie at the end of the value: narrowing 4
        // bytes to 2 moves the offset up by 2. On a little-endian target they lie at the start and
        // the offset stays.
        const aint grow = tcgsize_byte_size[loc.size] - bytes;
        loc.reference.offset += grow;
        loc.reference.alignment = static_cast<std::uint8_t>(
            largest_dividing_alignment(loc.reference.alignment, static_cast<std::int32_t>(loc.reference.offset)));
      }
      narrowed = true;
    }
    if (narrowed) loc.size = size;
    load_location_to_register(list, fromdef, todef, loc, r);
  }
  tlocation old = loc;
  clear_location(loc, keep ? LOC_CREGISTER : LOC_REGISTER, size);
  loc.register_ = r;
  // entry_kind was saved before loc was rewritten, and only a LOC_REFERENCE gives its temporary
  // back. The release follows the load that reads the memory, so the slot cannot be handed out too
  // early.
  if (entry_kind == LOC_REFERENCE) release_location_temp(list, old);
}

void release_code_generators() {
  // The type-aware generator goes first, while the low-level generators its methods forward to
  // still exist. No code may be generated after this call until both have been set up again.
  free_and_nil(current_hlcg);
  tcg::release_low_level_code_generators();
}

}  // namespace qxc
