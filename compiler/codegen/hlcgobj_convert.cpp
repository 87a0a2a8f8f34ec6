// The type-aware code generator's floating-point and vector moves between
// locations, and the conversions of a location into a register of another
// file, into memory or into the reference of the data it designates.
#include <cstring>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cg128.h"
#include "codegen/cg64.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/procinfo.h"
#include "symbols/symbase.h"
#include "codegen/tgobj.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The base class versions of the register moves all end here, so a code generator that uses one
// without overriding it stops with a run-time error instead of silently emitting no code.
[[noreturn]] void hlcgconvert_abstract() { run_time_error(rte_abstract_method); }

// The same processor register, whatever sub-register names it.
bool hlcgconvert_same_register(TRegister a, TRegister b) {
  return register_type_of(a) == register_type_of(b) && superregister_of(a) == superregister_of(b);
}

// The location becomes the memory of the temporary, with its old size and
// the type's natural alignment.
void hlcgconvert_become_temporary(tlocation& loc, tdef* def, const treference& temp) {
  // The size is read out first because the location is rebuilt on the next statement.
  const TCgSize size = loc.size;
  clear_reference_location(loc, LOC_REFERENCE, size, static_cast<std::uint8_t>(def->natural_alignment()),
                           tvolatilityset());
  // Assigning the temporary's reference replaces every field of the old one, so the alignment just
  // computed from the type is saved here and put back afterwards. Volatility is emptied again for
  // the same reason.
  const std::uint8_t alignment = loc.reference.alignment;
  loc.reference = temp;
  loc.reference.alignment = alignment;
  loc.reference.volatility = tvolatilityset();
}

}  // namespace

// Bytes of the temporary that holds a value of the type: a dynamic or open
// array is held by its pointer.
std::int64_t memory_temp_size_of_type(tdef* def) {
  // The size of the array's data does not matter here: with 8-byte pointers a dynamic array of any
  // length asks for 8 bytes. Every other type asks for its own byte size.
  if (is_dynamic_array_type(def) || is_open_array_type(def)) return build_pointer_size;
  return def->byte_size();
}

// A vector register is put into memory as one scalar, which only a
// floating-point value is.
void check_vector_register_holds_float(tdef* def) {
  if (def->def_kind != floatdef) report_internal_error(2012062301);
}

// ---------------------------------------------------------------------------
// Floating-point registers.

void thlcgobj::move_fpu_register_to_register(TAsmList*, tdef*, tdef*, TRegister, TRegister) {
  hlcgconvert_abstract();
}
void thlcgobj::load_reference_to_fpu_register(TAsmList*, tdef*, tdef*, const treference&, TRegister) {
  hlcgconvert_abstract();
}
void thlcgobj::store_fpu_register_to_reference(TAsmList*, tdef*, tdef*, TRegister, const treference&) {
  hlcgconvert_abstract();
}

// The conversion falls on whichever side is narrower. Copying a 4-byte value to an 8-byte one
// widens it on the load and stores it unchanged; copying 8 bytes to 4 loads it unchanged and
// narrows it on the store. With equal sizes the source type is used for the register.
void thlcgobj::copy_fpu_reference_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const treference& source,
                                               const treference& destination) {
  // Through a register of the wider type, so that no precision is lost.
  tdef* wide = todef->byte_size() > fromdef->byte_size() ? todef : fromdef;
  const TRegister r = new_fpu_register(list, wide);
  load_reference_to_fpu_register(list, fromdef, wide, source, r);
  store_fpu_register_to_reference(list, wide, todef, r, destination);
}

// The register ends up holding the value as todef. Only floating-point registers and memory are
// accepted, so a value in a vector register has to be put into memory first, as
// force_location_into_fpu_register does.
void thlcgobj::load_fpu_location_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                             TRegister r) {
  if (is_fpu_register_kind(loc.kind))
    move_fpu_register_to_register(list, fromdef, todef, loc.register_, r);
  else if (is_memory_kind(loc.kind))
    load_reference_to_fpu_register(list, fromdef, todef, loc.reference, r);
  else
    report_internal_error(2010120412);
}

void thlcgobj::store_fpu_location_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                               const treference& ref) {
  if (is_fpu_register_kind(loc.kind)) {
    // A value already in a register needs no second one: the store itself converts from fromdef to
    // todef.
    store_fpu_register_to_reference(list, fromdef, todef, loc.register_, ref);
  } else if (is_memory_kind(loc.kind)) {
    // The precision changes on the load.
    const TRegister r = new_fpu_register(list, todef);
    load_reference_to_fpu_register(list, fromdef, todef, loc.reference, r);
    // The register already holds a todef value, so the store names todef on both sides and
    // converts nothing more.
    store_fpu_register_to_reference(list, todef, todef, r, ref);
  } else {
    report_internal_error(2014080802);
  }
}

// The mirror image of load_fpu_location_to_register, with the same two kinds accepted. The
// location is only written through and its description does not change, which is why it can be
// const.
void thlcgobj::store_fpu_register_to_location(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                              const tlocation& loc) {
  if (is_fpu_register_kind(loc.kind))
    move_fpu_register_to_register(list, fromdef, todef, r, loc.register_);
  else if (is_memory_kind(loc.kind))
    store_fpu_register_to_reference(list, fromdef, todef, r, loc.reference);
  else
    report_internal_error(2010120413);
}

// ---------------------------------------------------------------------------
// Vector registers.

void thlcgobj::move_mm_register_to_register(TAsmList*, tdef*, tdef*, TRegister, TRegister, pmmshuffle) {
  hlcgconvert_abstract();
}
void thlcgobj::load_reference_to_mm_register(TAsmList*, tdef*, tdef*, const treference&, TRegister, pmmshuffle) {
  hlcgconvert_abstract();
}
void thlcgobj::store_mm_register_to_reference(TAsmList*, tdef*, tdef*, TRegister, const treference&, pmmshuffle) {
  hlcgconvert_abstract();
}
void thlcgobj::move_integer_register_to_mm_register(TAsmList*, tdef*, tdef*, TRegister, TRegister, pmmshuffle) {
  hlcgconvert_abstract();
}
void thlcgobj::move_mm_register_to_integer_register(TAsmList*, tdef*, tdef*, TRegister, TRegister, pmmshuffle) {
  hlcgconvert_abstract();
}

void thlcgobj::copy_reference_to_reference_via_mm(TAsmList* list, tdef* fromdef, tdef* todef,
                                                  const treference& source, const treference& destination,
                                                  pmmshuffle shuffle) {
  // The intermediate register has the destination's type, so any conversion happens on the load
  // and the store is a plain todef to todef move. The same shuffle is handed to both steps.
  const TRegister r = new_mm_register(list, todef);
  load_reference_to_mm_register(list, fromdef, todef, source, r, shuffle);
  store_mm_register_to_reference(list, todef, todef, r, destination, shuffle);
}

// Each kind of source has its own path into r, and each path converts from fromdef to todef in its
// last move. Constants and floating-point registers match none of them and end in the internal
// error; force_location_into_mm_register spills the latter to memory before calling.
void thlcgobj::load_location_to_mm_register(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                            TRegister r, pmmshuffle shuffle) {
  if (is_integer_register_kind(loc.kind)) {
    move_integer_register_to_mm_register(list, fromdef, todef, loc.register_, r, shuffle);
  } else if (is_mm_register_kind(loc.kind)) {
    move_mm_register_to_register(list, fromdef, todef, loc.register_, r, shuffle);
  } else if (is_bitpacked_kind(loc.kind)) {
    // A bit field is extracted into an integer register of its own type first.
    const TRegister t = new_integer_register(list, fromdef);
    // The extraction names fromdef twice so that it only isolates the field's bits; the change to
    // todef is left to the move into the vector register.
    load_location_to_register(list, fromdef, fromdef, loc, t);
    move_integer_register_to_mm_register(list, fromdef, todef, t, r, shuffle);
  } else if (is_memory_kind(loc.kind)) {
    load_reference_to_mm_register(list, fromdef, todef, loc.reference, r, shuffle);
  } else {
    report_internal_error(2010120414);
  }
}

// Accepts fewer kinds than the load: an integer register or a bit field is a valid source there
// but is refused here as a destination.
void thlcgobj::store_mm_register_to_location(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                             const tlocation& loc, pmmshuffle shuffle) {
  if (is_mm_register_kind(loc.kind))
    move_mm_register_to_register(list, fromdef, todef, r, loc.register_, shuffle);
  else if (is_memory_kind(loc.kind))
    store_mm_register_to_reference(list, fromdef, todef, r, loc.reference, shuffle);
  else
    report_internal_error(2010120415);
}

// Writes a location to memory by way of a vector register of type todef, whatever kind the
// location has. In the cases that need such a register, the conversion is done on the way into it
// and the final store is todef to todef.
void thlcgobj::store_location_to_reference_via_mm(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                                  const treference& ref, pmmshuffle shuffle) {
  if (is_integer_register_kind(loc.kind)) {
    const TRegister v = new_mm_register(list, todef);
    move_integer_register_to_mm_register(list, fromdef, todef, loc.register_, v, shuffle);
    store_mm_register_to_reference(list, todef, todef, v, ref, shuffle);
  } else if (is_mm_register_kind(loc.kind)) {
    // The value is already in a vector register, so no new one is requested and the store does the
    // conversion.
    store_mm_register_to_reference(list, fromdef, todef, loc.register_, ref, shuffle);
  } else if (is_bitpacked_kind(loc.kind)) {
    const TRegister t = new_integer_register(list, fromdef);
    const TRegister v = new_mm_register(list, todef);
    load_location_to_register(list, fromdef, fromdef, loc, t);
    move_integer_register_to_mm_register(list, fromdef, todef, t, v, shuffle);
    store_mm_register_to_reference(list, todef, todef, v, ref, shuffle);
  } else if (is_memory_kind(loc.kind)) {
    const TRegister v = new_mm_register(list, todef);
    load_reference_to_mm_register(list, fromdef, todef, loc.reference, v, shuffle);
    store_mm_register_to_reference(list, todef, todef, v, ref, shuffle);
  } else {
    report_internal_error(2014080803);
  }
}

// ---------------------------------------------------------------------------
// Location conversions.

void thlcgobj::force_location_into_fpu_register(TAsmList* list, tlocation& loc, tdef* def, bool may_stay_variable) {
  // With may_stay_variable false, even a value in a variable's own register is copied to a new
  // one, so the caller may overwrite the result without changing the variable.
  if (loc.kind == LOC_FPUREGISTER || (loc.kind == LOC_CFPUREGISTER && may_stay_variable)) return;
  // There is no direct move from a vector to a floating-point register here. The spill rewrites
  // loc as a memory reference, so the load below takes its memory path, and the temporary it
  // created is the one released afterwards.
  if (is_mm_register_kind(loc.kind)) force_location_into_memory(list, loc, def);
  const TRegister r = new_fpu_register(list, def);
  load_fpu_location_to_register(list, def, def, loc, r);
  // The temporary may be given back only after the load has been emitted, and before the location
  // is cleared, since the reference that identifies it is lost then.
  release_location_temp(list, loc);
  const TCgSize size = loc.size;
  clear_location(loc, LOC_FPUREGISTER, size);
  // Set last, because clearing the location would wipe it.
  loc.register_ = r;
}

// Afterwards loc is a reference, and a location that was already in memory is left untouched, so
// calling this twice allocates only one temporary.
void thlcgobj::force_location_into_memory(TAsmList* list, tlocation& loc, tdef* def) {
  if (is_memory_kind(loc.kind)) return;
  const bool to_store = loc.kind == LOC_CONSTANT || is_integer_register_kind(loc.kind) ||
                        is_bitpacked_kind(loc.kind) || is_fpu_register_kind(loc.kind) ||
                        is_mm_register_kind(loc.kind);
  // Checked before the temporary is requested, so an unsupported kind is reported before anything
  // is allocated.
  if (!to_store) report_internal_error(2011010304);
  if (is_mm_register_kind(loc.kind)) check_vector_register_holds_float(def);
  treference temp;
  current_tg->allocate_temp_for_type(list, memory_temp_size_of_type(def), def, tt_normal, temp);
  if (is_fpu_register_kind(loc.kind))
    store_fpu_register_to_reference(list, def, def, loc.register_, temp);
  else if (is_mm_register_kind(loc.kind))
    store_mm_register_to_reference(list, def, def, loc.register_, temp, scalar_move_shuffle);
  else
    store_location_to_reference(list, def, def, loc, temp);
  // The location must describe the old place until the store has been emitted; only then is it
  // turned into the temporary.
  hlcgconvert_become_temporary(loc, def, temp);
}

// Both loc and def are updated: def comes back as the type the register really holds, which may be
// a float type although an integer went in. Callers must use the returned def for later moves. On
// the early return def stays as it was.
void thlcgobj::force_location_into_mm_register(TAsmList* list, tlocation& loc, tdef*& def, bool may_stay_variable) {
  if (loc.kind == LOC_MMREGISTER || (loc.kind == LOC_CMMREGISTER && may_stay_variable)) return;
  if (is_fpu_register_kind(loc.kind)) {
    treference temp;
    current_tg->allocate_temp_for_type(list, def->byte_size(), def, tt_normal, temp);
    store_fpu_register_to_reference(list, def, def, loc.register_, temp);
    // The location keeps its old size but is now memory, so the code below loads it like any other
    // reference.
    hlcgconvert_become_temporary(loc, def, temp);
  }
  // An integer value is moved as the bit pattern of a float of its size.
  tdef* fromdef = def;
  // The choice follows the size of the location, not def. For example, a location of size OS_S64
  // gives fromdef the signed 64-bit integer type, whose 8 bytes then select s64real_type as the
  // register's type. Sizes not listed keep def as the source type.
  switch (loc.size) {
    case OS_32: fromdef = integer_type_for_ordtype(u32bit); break;
    case OS_S32: fromdef = integer_type_for_ordtype(s32bit); break;
    case OS_64: fromdef = integer_type_for_ordtype(u64bit); break;
    case OS_S64: fromdef = integer_type_for_ordtype(s64bit); break;
    default: break;
  }
  tdef* newdef = fromdef;
  // Sources of 4 or 8 bytes are always held as a single or double, even if def was another type of
  // that size. Any other size keeps its own type for the register.
  if (fromdef->byte_size() == 4)
    newdef = s32real_type;
  else if (fromdef->byte_size() == 8)
    newdef = s64real_type;
  const TRegister r = new_mm_register(list, newdef);
  load_location_to_mm_register(list, fromdef, newdef, loc, r, scalar_move_shuffle);
  release_location_temp(list, loc);
  // The size is taken from the new type because the old one may be an integer size, such as OS_32
  // for a value now held as a 4-byte float.
  clear_location(loc, LOC_MMREGISTER, tcgsize_of_type(newdef));
  loc.register_ = r;
  def = newdef;
}

// The pointed-to type is ignored in this version. The offset is kept as a signed 32-bit number, so
// it has to fit that range; the calls in reference_from_location pass 0.
void thlcgobj::init_base_offset_reference(tdef* /*pointed_def*/, treference& ref, TRegister base, aint offset,
                                          treftemppos temp_position, std::uint8_t alignment,
                                          tvolatilityset volatility) {
  make_base_reference(ref, base, static_cast<std::int32_t>(offset), temp_position, alignment, volatility);
}

// holds_pointer tells what the location contains: true means its value is the address of the data,
// false means the location is the data itself.
void thlcgobj::reference_from_location(TAsmList* list, tdef* pointed_def, const tlocation& loc, treference& ref,
                                       bool holds_pointer, std::uint8_t alignment) {
  if (is_integer_register_kind(loc.kind)) {
    // A register has no address, so data that sits in one cannot be referenced; only a pointer
    // held there can serve as a base.
    if (!holds_pointer) report_internal_error(200410231);
    init_base_offset_reference(pointed_def, ref, loc.register_, 0, no_temp_position, alignment, tvolatilityset());
  } else if (is_memory_kind(loc.kind)) {
    if (!holds_pointer) {
      // Byte for byte, padding included, as references are compared.
      std::memcpy(&ref, &loc.reference, sizeof ref);
      // The copied reference keeps the location's own alignment; the alignment argument applies
      // only where a new reference is built from a pointer.
      return;
    }
    // The pointer is itself in memory, so it is fetched into a new address register first, and the
    // result refers to offset 0 from that register.
    const TRegister a = new_address_register(list, void_pointer_type);
    load_reference_to_register(list, void_pointer_type, void_pointer_type, loc.reference, a);
    init_base_offset_reference(pointed_def, ref, a, 0, no_temp_position, alignment, tvolatilityset());
  } else {
    report_internal_error(200309181);
  }
}

// Allocates and moves in one step, returning the new register in copy. Integer and address
// registers share the same move and differ only in how the new register is requested; vector
// registers are refused.
void thlcgobj::copy_to_new_register_of_type(TAsmList* list, tdef* def, TRegister r, TRegister& copy,
                                            TRegisterType type) {
  switch (type) {
    case R_INTREGISTER:
      copy = new_integer_register(list, def);
      move_register_to_register(list, def, def, r, copy);
      break;
    case R_ADDRESSREGISTER:
      copy = new_address_register(list, def);
      move_register_to_register(list, def, def, r, copy);
      break;
    case R_FPUREGISTER:
      copy = new_fpu_register(list, def);
      move_fpu_register_to_register(list, def, def, r, copy);
      break;
    default:
      report_internal_error(2013112910);
  }
}

void thlcgobj::copy_location_to_new_registers(TAsmList* list, tdef* def, const tlocation& source,
                                              tlocation& destination) {
  // Starting from a full copy carries over constants, offsets, sizes and alignment, so the cases
  // below replace only the register numbers. The source itself is never changed.
  destination = source;
  // A base or index register of a reference is copied unless it is the
  // frame or stack pointer, which no variable owns.
  auto copy_address_register = [&](TRegister& r) {
    // Zero means that the reference has no such register.
    if (r == 0) return;
    if (hlcgconvert_same_register(r, NR_STACK_POINTER_REG)) return;
    if (current_procinfo != nullptr && hlcgconvert_same_register(r, current_procinfo->frame_pointer)) return;
    const TRegisterType type = register_type_of(r);
    if (type != R_INTREGISTER && type != R_FPUREGISTER && type != R_ADDRESSREGISTER)
      report_internal_error(2013112915);
    TRegister copy = 0;
    // Whatever the type of the data, a base or index is part of an address, so it is copied as an
    // untyped pointer rather than as def.
    copy_to_new_register_of_type(list, void_pointer_type, r, copy, type);
    r = copy;
  };
  switch (source.kind) {
    case LOC_CONSTANT:
      break;
    // Only registers that belong to variables are copied; a plain register is reported as an
    // internal error.
    case LOC_REGISTER:
    case LOC_FPUREGISTER:
      report_internal_error(2012012702);
    case LOC_CREGISTER:
      copy_to_new_register_of_type(list, def, source.register_, destination.register_, R_INTREGISTER);
      break;
    case LOC_CFPUREGISTER:
      copy_to_new_register_of_type(list, def, source.register_, destination.register_, R_FPUREGISTER);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      // Base and index are handled independently, so a register used as both is copied twice, into
      // two different new registers.
      copy_address_register(destination.reference.base);
      copy_address_register(destination.reference.index);
      break;
    default:
      report_internal_error(2012012701);
  }
}

// ---------------------------------------------------------------------------
// Record fields by name.

void thlcgobj::named_field_reference(TAsmList* list, tdef* recorddef, const shortstring& name,
                                     const treference& recref, treference& fieldref, tdef*& fielddef) {
  tsym* member = lookup_structure_member(recorddef, name);
  // The name must belong to a field. A missing name, or one that denotes another kind of member,
  // is an internal error, which also makes the cast below valid.
  if (member == nullptr || member->sym_kind != fieldvarsym) report_internal_error(2015111901);
  auto* field = static_cast<tfieldvarsym*>(member);
  // The record's reference is copied whole and only the copy is moved to the field, so callers can
  // use recref again for the next field.
  std::memcpy(&fieldref, &recref, sizeof fieldref);
  point_reference_at_field(list, recorddef, field, fieldref);
  fielddef = field->var_def;
}

void thlcgobj::store_register_to_named_field(TAsmList* list, tdef* fromdef, tdef* recorddef, TRegister r,
                                             const shortstring& name, const treference& recref) {
  treference fieldref;
  tdef* fielddef = nullptr;
  // This call fills in both the field's reference and its type, and the store needs that type to
  // convert from fromdef to what the field holds.
  named_field_reference(list, recorddef, name, recref, fieldref, fielddef);
  store_register_to_reference(list, fromdef, fielddef, r, fieldref);
}

void thlcgobj::store_constant_to_named_field(TAsmList* list, tdef* recorddef, aint value, const shortstring& name,
                                             const treference& recref) {
  treference fieldref;
  tdef* fielddef = nullptr;
  named_field_reference(list, recorddef, name, recref, fieldref, fielddef);
  store_constant_to_reference(list, fielddef, value, fieldref);
}

void thlcgobj::load_named_field_to_register(TAsmList* list, tdef* recorddef, tdef* todef, const shortstring& name,
                                            const treference& recref, TRegister r) {
  treference fieldref;
  tdef* fielddef = nullptr;
  named_field_reference(list, recorddef, name, recref, fieldref, fielddef);
  load_reference_to_register(list, fielddef, todef, fieldref, r);
}

// Unlike load_named_field_to_register, the caller names no type: the register is chosen to match
// the field, the value is loaded without conversion, and both the type and the register are handed
// back.
void thlcgobj::load_named_field_to_new_register(TAsmList* list, tdef* recorddef, const shortstring& name,
                                                const treference& recref, tdef*& fielddef, TRegister& r) {
  treference fieldref;
  named_field_reference(list, recorddef, name, recref, fieldref, fielddef);
  r = new_register_matching_def(list, fielddef);
  load_reference_to_register(list, fielddef, fielddef, fieldref, r);
}

// ---------------------------------------------------------------------------
// Register variables into new registers.

namespace {

bool hlcgconvert_is_register_variable(TCGLoc kind) {
  return kind == LOC_CREGISTER || kind == LOC_CFPUREGISTER || kind == LOC_CMMXREGISTER || kind == LOC_CMMREGISTER;
}

// The symbol an exit assigns: "self" in a constructor, otherwise the
// function result when the routine has one that is used.
tsym* hlcgconvert_function_result_symbol() {
  if (current_procinfo == nullptr || current_procinfo->procdef == nullptr) return nullptr;
  tprocdef* procdef = current_procinfo->procdef;
  if (procdef->routine_kind == potype_constructor) {
    if (procdef->parameter_table == nullptr) return nullptr;
    return static_cast<tsym*>(procdef->parameter_table->find_plain(shortstring("self")));
  }
  if (procdef->result_def == nullptr || is_void_type(procdef->result_def)) return nullptr;
  tsym* result = procdef->result_symbol;
  // A result symbol with no references counts as no result, so the caller gets null just as for a
  // routine without a result type.
  return result != nullptr && result->ref_count > 0 ? result : nullptr;
}

}  // namespace

// Moves a register variable to a new register in three stages: request the register, let the walk
// over the node tree do the replacement, then update this node's location. Other kinds of
// location, and times when variables may not be moved, leave everything as it is.
void thlcgobj::give_register_variable_new_register(TAsmList* list, tnode*& node, bool copy) {
  if (node_jump_access == nullptr || register_variable_access == nullptr) report_internal_error(2026122851);
  const tregistervariableaccess& access = *register_variable_access;
  tlocation& loc = node_jump_access->location(node);
  if (!hlcgconvert_is_register_variable(loc.kind) || !access.may_move_register_variables()) return;
  treplaceregrec replacement;
  // The old register is recorded now, because the copy further down needs it as its source.
  replacement.old_register = loc.register_;
  // A value twice as wide as a register lives in a pair.
#if defined(QXC_CPU_I386)
  replacement.pair = loc.kind == LOC_CREGISTER && (loc.size == OS_64 || loc.size == OS_S64);
  constexpr TCgSize hlcgconvert_half_size = OS_32;
#else
  // On these targets a 128-bit integer takes two 64-bit registers, while an OS_64 value is a
  // single one. On i386 the same OS_64 value is a pair of 32-bit halves.
  replacement.pair = loc.kind == LOC_CREGISTER && (loc.size == OS_128 || loc.size == OS_S128);
  constexpr TCgSize hlcgconvert_half_size = OS_64;
#endif
  if (replacement.pair) replacement.old_register_high = loc.register_high;
  // Registers are requested on the current assembler list, whereas the copy and the variable's
  // location entry go to the list passed in; the two need not be the same.
  TAsmList* request_list = current_asmdata->current_list;
  tdef* def = node_jump_access->result_type(node);
  switch (loc.kind) {
    case LOC_CREGISTER:
      if (replacement.pair) {
        replacement.new_register = current_cg->new_integer_register(request_list, hlcgconvert_half_size);
        replacement.new_register_high = current_cg->new_integer_register(request_list, hlcgconvert_half_size);
      } else if (register_type_of(loc.register_) == R_ADDRESSREGISTER) {
        // An address register is replaced by another address register, so the value stays usable
        // where that class of register is needed.
        replacement.new_register = new_address_register(request_list, def);
      } else {
        replacement.new_register = current_cg->new_integer_register(request_list, loc.size);
      }
      break;
    case LOC_CFPUREGISTER:
      replacement.new_register = current_cg->new_fpu_register(request_list, loc.size);
      break;
    case LOC_CMMREGISTER:
      replacement.new_register = current_cg->new_mm_register(request_list, loc.size);
      break;
    default:
      // Leaving here, before the walk, means that no node has been renamed and the location still
      // names the right register.
      return;  // a register of the old vector unit stays
  }
  // Must be filled in before the walk, which receives the whole record.
  replacement.function_result = hlcgconvert_function_result_symbol();
  // If the walk returns false, nothing is copied and the location keeps its old register; the one
  // just requested stays unused.
  if (!access.walk(node, this, replacement)) return;
  // Without copy, no move is emitted and the new register holds no value yet, so the caller has to
  // assign it before it is read.
  if (copy) {
    if (replacement.pair) {
#if defined(QXC_CPU_I386)
      current_cg64->move_register_pair_to_register_pair(
          list, make_register_pair(replacement.old_register, replacement.old_register_high),
          make_register_pair(replacement.new_register, replacement.new_register_high));
#else
      current_cg128->move_register_pair(list, make_register_pair(replacement.old_register, replacement.old_register_high),
                                        make_register_pair(replacement.new_register, replacement.new_register_high));
#endif
    } else if (loc.kind == LOC_CREGISTER) {
      move_register_to_register(list, def, def, replacement.old_register, replacement.new_register);
    } else if (loc.kind == LOC_CFPUREGISTER) {
      current_cg->move_fpu_register_to_register(list, loc.size, loc.size, replacement.old_register,
                                                replacement.new_register);
    } else if (loc.kind == LOC_CMMREGISTER) {
      move_mm_register_to_register(list, def, def, replacement.old_register, replacement.new_register, nullptr);
    } else {
      report_internal_error(2006090920);
    }
  }
  // The location changes only after the walk has succeeded and any copy has been emitted. For a
  // pair both halves must change together, or the value would be split between an old and a new
  // register.
  loc.register_ = replacement.new_register;
  if (replacement.pair) loc.register_high = replacement.new_register_high;
  // When a variable was found, an entry with its new register or pair is added after the copy, so
  // it takes effect once the value has been moved.
  if (replacement.variable_found != nullptr) {
    list->append_item(replacement.pair
                          ? tai_varloc::create_for_register_pair(replacement.variable_found,
                                                                 replacement.new_register,
                                                                 replacement.new_register_high)
                          : tai_varloc::create_for_register(replacement.variable_found, replacement.new_register));
  }
}

// Handles a single node with the same record that the walk receives. Whether an exit is pending is
// asked again on each call, so a change between two nodes is taken into account.
foreachnoderesult thlcgobj::rename_register_in_node(tnode*& node, treplaceregrec& replacement) {
  if (register_variable_access == nullptr) report_internal_error(2026122851);
  return register_variable_access->rename_step(node, replacement, register_variable_access->exit_pending());
}

}  // namespace qxc
