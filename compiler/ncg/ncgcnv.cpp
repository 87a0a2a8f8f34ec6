// The code generation of type conversions and of the as operator, and the
// installation of their node classes.
#include "ncg/ncgcnv.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/tgobj.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/messageout.h"
#include "modules/fmodule.h"
#include "ncg/pass_2.h"
#include "nodes/ncon.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The result is at least 1, also for a null type or one whose natural alignment is 0 or negative,
// so a location built from it carries no zero alignment.
std::uint8_t ncgcnv_alignment_of(tdef* def) {
  const std::int8_t a = def != nullptr ? def->natural_alignment() : 1;
  return static_cast<std::uint8_t>(a > 0 ? a : 1);
}

// A null type counts as no float, so the caller needs no check of its own.
bool ncgcnv_is_float(tdef* def) { return def != nullptr && def->def_kind == floatdef; }

bool ncgcnv_in_float_register(const tlocation& loc) {
  return is_fpu_register_kind(loc.kind) || is_mm_register_kind(loc.kind);
}

// Such a value exists only as a pair of branch targets or a processor condition. It has no bits to
// copy or retype until it is forced into a register.
bool ncgcnv_is_jump_or_flags(TCGLoc kind) { return kind == LOC_JUMP || kind == LOC_FLAGS; }

// Retypes a memory location from a pointer to `fromdef` to a pointer to
// `todef`.
void ncgcnv_retype_reference(TAsmList* list, tdef* fromdef, tdef* todef, treference& ref) {
  current_hlcg->retype_reference(list, tpointerdef::shared_pointer_to(fromdef), tpointerdef::shared_pointer_to(todef),
                                 ref);
}

// Whether the vector registers hold values of the type: the x87 stack
// alone holds an extended.
bool ncgcnv_in_vector_registers(tdef* def) {
  // The kind is tested first because the cast holds only for float types. Unlike
  // `ncgcnv_is_float`, this one needs a type that isn't null.
  return def->def_kind == floatdef && floats_in_vector_registers(static_cast<tfloatdef*>(def));
}

// A value on the x87 stack converted into a vector register of the result
// type: stored as that type (which rounds it) and loaded from there.
void ncgcnv_fpu_register_to_mm_result(TAsmList* list, tdef* source_def, TRegister source, tdef* result_def,
                                      tlocation& result) {
  treference temp;
  // The slot has the size of the result type, not of the source, because the store already
  // converts: an extended on its way to a double takes 8 bytes here.
  current_tg->allocate_temp_for_type(list, result_def->byte_size(), result_def, tt_normal, temp);
  current_hlcg->store_fpu_register_to_reference(list, source_def, result_def, source, temp);
  clear_location(result, LOC_MMREGISTER, tcgsize_of_type(result_def));
  result.register_ = current_hlcg->new_mm_register(list, result_def);
  current_hlcg->load_reference_to_mm_register(list, result_def, result_def, temp, result.register_,
                                              scalar_move_shuffle);
  // The value is in the vector register by now, so the slot may be reused.
  current_tg->release_temp(list, temp);
}

}  // namespace

// True only for a Windows target that supports packages, and there unless the active module is
// compiled with `cs_compilesystem`: a module that defines the system data itself reaches it
// directly. With no active module the answer is true as well.
bool system_data_is_indirect() {
  if (!target_system.flags.contains(tf_supports_packages)) return false;
  if (!is_windows_family(target_system.system)) return false;
  return active_module == nullptr || !current_settings.module_switches.contains(cs_compilesystem);
}

// ---------------------------------------------------------------------------
// The driver

void tcgtypeconvnode::generate_code() {
  // The three kinds left out here call `generate_node_code(left)` in their own methods, and
  // `generate_code_bool_2_bool` looks at the operand's expected location before that. Generating
  // the operand here too would emit its code twice. A new kind must either rely on this call or be
  // added to the condition, not both.
  if (convtype != tc_int_2_bool && convtype != tc_bool_2_bool && convtype != tc_bool_2_int) {
    generate_node_code(left);
    if (code_generation_failed) return;
  }
  run_kind_generate_code(convtype);
}

// Passes the operand's location on and changes only its size, except where the register class
// doesn't suit the result. A float result can't stay a constant or sit in an integer register, and
// a non-float result can't stay in a float register; both go through memory, where the bits can be
// read as either type.
void tcgtypeconvnode::generate_code_nothing() {
  TAsmList* list = current_asmdata->current_list;
  duplicate_location(location, left->location);
  const bool float_result = ncgcnv_is_float(resultdef);
  const bool in_float_register = ncgcnv_in_float_register(location);
  if ((float_result && (location.kind == LOC_CONSTANT || !in_float_register)) ||
      (!float_result && in_float_register))
    current_hlcg->force_location_into_memory(list, location, left->resultdef);
  // Set after the spill, since that still writes the value under the operand's type.
  location.size = tcgsize_of_type(resultdef);
}

// The element's own location serves as that of the array, so no more is needed than for a
// conversion that changes nothing.
void tcgtypeconvnode::generate_code_elem_2_openarray() { generate_code_nothing(); }

// ---------------------------------------------------------------------------
// Integers

void tcgtypeconvnode::generate_code_int_2_int() {
  TAsmList* list = current_asmdata->current_list;
  // The check has to see the operand before it is narrowed, so it comes first. Explicit and
  // internal conversions cut the value without a check.
  if (!flags.contains(nf_explicit) && !flags.contains(nf_internal))
    current_hlcg->emit_range_check(list, left->location, left->resultdef, resultdef);
  const TCgSize new_size = tcgsize_of_type(resultdef);
  const asizeint old_bytes = left->resultdef->byte_size();
  const asizeint new_bytes = resultdef->byte_size();
  duplicate_location(location, left->location);
  // A constant the optimisers left as the value of an operand (the last
  // statement of an expanded block) is fitted to the new width, as folding
  // the conversion would have done.
  if (location.kind == LOC_CONSTANT && new_bytes < 8 && !is_void_type(left->resultdef)) {
    // The width test above keeps the shift below 64, where it would be undefined. With a 1-byte
    // signed result, 200 is masked to 0xC8; bit 7 is set, so the upper bits are filled and the
    // constant becomes -56. For an unsigned result it stays 200, and 300 becomes 44 in both cases.
    const std::uint64_t mask = (std::uint64_t{1} << (8 * new_bytes)) - 1;
    std::uint64_t bits = location.uvalue & mask;
    if (is_signed_type(resultdef) && (bits >> (8 * new_bytes - 1)) != 0) bits |= ~mask;
    location.uvalue = bits;
    location.size = new_size;
    return;
  }
  // With equal widths the bits stay as they are and the location is only relabelled. Bit-packed
  // operands are excluded because they have to be extracted first, which the last step of the
  // method does.
  if ((old_bytes == new_bytes && !is_bitpacked_kind(left->location.kind)) || is_void_type(left->resultdef)) {
    location.size = new_size;
    // When only the signedness changes, as from a signed to an unsigned 32-bit type, the upper
    // part of the register may still follow the old type, so a move extends it anew. An 8-byte
    // value leaves no upper part to correct. The kind becomes LOC_REGISTER because the fresh
    // register is no longer that of a variable.
    if (is_integer_register_kind(location.kind) && left->location.size != new_size && new_bytes < 8) {
      location.kind = LOC_REGISTER;
      location.register_ = current_hlcg->new_integer_register(list, resultdef);
      current_hlcg->move_register_to_register(list, left->resultdef, resultdef, left->location.register_,
                                              location.register_);
    } else if (is_memory_kind(location.kind)) {
      ncgcnv_retype_reference(list, left->resultdef, resultdef, location.reference);
    }
    return;
  }
  // Narrowing in memory emits no load: the reference is made to address the low-order bytes.
  if (new_bytes < old_bytes && is_memory_kind(location.kind)) {
    ncgcnv_retype_reference(list, left->resultdef, resultdef, location.reference);
    location.size = new_size;
    if (target_system.endian == endian_big) {
      // On a big-endian target the low-order bytes come last. Reading 1 byte of a 4-byte value
      // moves the offset by 3, and the alignment is lowered to what still holds at the shifted
      // address.
      const std::int32_t difference = static_cast<std::int32_t>(old_bytes - new_bytes);
      location.reference.offset = wrap_add(location.reference.offset, static_cast<aint>(difference));
      location.reference.alignment = static_cast<std::uint8_t>(
          largest_dividing_alignment(location.reference.alignment, difference));
    }
    return;
  }
  if (is_integer_register_kind(location.kind) && new_bytes < old_bytes) {
    // A narrower register must hold the value extended from its own size,
    // which forcing the location only renames to: move it explicitly.  Even
    // a 32-bit value is moved rather than read through its sub-register:
    // what widens it again, or keeps it in a register variable, takes the
    // whole register and relies on the high half being clear.
    clear_location(location, LOC_REGISTER, new_size);
    location.register_ = current_hlcg->new_integer_register(list, resultdef);
    current_hlcg->move_register_to_register(list, left->resultdef, resultdef, left->location.register_,
                                            location.register_);
    return;
  }
  // What is left is mainly widening, along with bit-packed operands of the same width. Forcing the
  // location into a register extends the value or extracts it.
  current_hlcg->force_location_into_register(list, location, left->resultdef, resultdef, false);
}

// ---------------------------------------------------------------------------
// Booleans

void tcgtypeconvnode::generate_code_int_2_bool() {
  TAsmList* list = current_asmdata->current_list;
  generate_node_code(left);
  if (code_generation_failed) return;
  // An explicit conversion keeps the operand's bits instead of reducing them to false and true: a
  // byte holding 2 stays 2. An operand that is a jump or a flags condition has no bits to keep and
  // goes on to the branching form.
  if (flags.contains(nf_explicit) && !ncgcnv_is_jump_or_flags(left->location.kind)) {
    // The operand was expected as a jump or flags but arrived as a value, so the earlier pass and
    // the generated code disagree.
    if (ncgcnv_is_jump_or_flags(left->expectloc)) report_internal_error(2014122901);
    const TCgSize new_size = tcgsize_of_type(resultdef);
    duplicate_location(location, left->location);
    // Memory of the same byte size can simply be relabelled. An integer register is relabelled
    // only if its size matches exactly, signedness included; otherwise the value is fitted through
    // a register.
    if (tcgsize_byte_size[left->location.size] == tcgsize_byte_size[new_size] &&
        (left->location.size == new_size || !is_integer_register_kind(left->location.kind))) {
      location.size = new_size;
    } else {
      current_hlcg->force_location_into_register(list, location, left->resultdef, resultdef, false);
    }
    return;
  }
  // Without a processor flags condition of its own this form branches on
  // the value and sets the result on each side.
  TAsmLabel* true_label = nullptr;
  TAsmLabel* false_label = nullptr;
  TAsmLabel* done_label = nullptr;
  switch (left->location.kind) {
    // A jump operand has already branched to its own two labels, so these are reused and no
    // comparison is emitted. They are placed further down, in front of the code that loads the
    // result.
    case LOC_JUMP:
      true_label = left->location.true_label;
      false_label = left->location.false_label;
      break;
    case LOC_CONSTANT:
    case LOC_REGISTER:
    case LOC_CREGISTER:
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
    case LOC_SUBSETREG:
    case LOC_CSUBSETREG:
    case LOC_SUBSETREF:
    case LOC_CSUBSETREF:
      // A plain value is compared with 0: anything other than 0 goes to the true label and the
      // rest takes the jump that follows.
      current_asmdata->create_jump_label(true_label);
      current_asmdata->create_jump_label(false_label);
      current_hlcg->compare_constant_location_and_branch(list, left->resultdef, OC_NE, 0, left->location, true_label);
      current_hlcg->jump_always(list, false_label);
      break;
    default:
      report_internal_error(200311301);
      return;
  }
  current_asmdata->create_jump_label(done_label);
  // Both sides load the same register, so the result is in one place whichever way the branch
  // went.
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  location.register_ = current_hlcg->new_integer_register(list, resultdef);
  current_hlcg->emit_label(list, true_label);
  // True is all bits set for a C-style boolean and 1 for the others: an operand of 2 yields -1 or
  // 1, and 0 yields 0 in both.
  current_hlcg->load_constant_to_register(list, resultdef, is_c_style_boolean_type(resultdef) ? -1 : 1,
                                          location.register_);
  current_hlcg->jump_always(list, done_label);
  current_hlcg->emit_label(list, false_label);
  current_hlcg->load_constant_to_register(list, resultdef, 0, location.register_);
  current_hlcg->emit_label(list, done_label);
  // The comparison was the last use of the operand, so a temporary that held it can be given back.
  if (is_memory_kind(left->location.kind)) release_location_temp(list, left->location);
}

void tcgtypeconvnode::generate_code_bool_2_bool() {
  // A condition passes through as it is, without being turned into a value and back. C-style
  // results are excluded because their true value has to be -1, which a value made later from the
  // bare condition would not guarantee.
  if (ncgcnv_is_jump_or_flags(left->expectloc) && !is_c_style_boolean_type(resultdef)) {
    generate_node_code(left);
    if (code_generation_failed) return;
    // The operand must arrive in the form the earlier pass announced, since this branch was chosen
    // on that prediction alone.
    if (left->location.kind != left->expectloc) report_internal_error(2010081601);
    duplicate_location(location, left->location);
    return;
  }
  const bool c_style_source = is_c_style_boolean_type(left->resultdef);
  const bool c_style_result = is_c_style_boolean_type(resultdef);
  // With the same size and the same style, the operand's true and false are already those of the
  // result, so the plain value copy is enough.
  if (left->resultdef->byte_size() == resultdef->byte_size() && c_style_source == c_style_result) {
    generate_code_bool_2_int();
    return;
  }
  // Dropping the flag keeps `generate_code_int_2_bool` off its path that preserves the bits, so a
  // value of another size is tested against 0 and set anew. The flag stays off the node
  // afterwards.
  if (left->resultdef->byte_size() != resultdef->byte_size()) flags.exclude(nf_explicit);
  generate_code_int_2_bool();
}

void tcgtypeconvnode::generate_code_bool_2_int() {
  TAsmList* list = current_asmdata->current_list;
  generate_node_code(left);
  if (code_generation_failed) return;
  duplicate_location(location, left->location);
  const TCgSize new_size = tcgsize_of_type(resultdef);
  // An explicit conversion of equal width reuses the operand's location: a 1-byte boolean in
  // memory is read as a 1-byte integer at the same address. A register qualifies only with exactly
  // the same size. Everything else is forced into a register, which is also where a jump or flags
  // operand becomes a number.
  if (flags.contains(nf_explicit) && !ncgcnv_is_jump_or_flags(left->location.kind) &&
      (left->location.size == new_size ||
       (tcgsize_byte_size[left->location.size] == tcgsize_byte_size[new_size] && is_memory_kind(left->location.kind)))) {
    location.size = new_size;
    return;
  }
  current_hlcg->force_location_into_register(list, location, left->resultdef, resultdef, false);
}

// ---------------------------------------------------------------------------
// Strings, arrays and pointers

void tcgtypeconvnode::load_empty_string_address(TRegister r) {
  TAsmList* list = current_asmdata->current_list;
  const shortstring name("KZR_EMPTYCHAR");
  treference ref;
  make_symbol_reference(ref, current_asmdata->reference_external_symbol(name, AT_DATA, system_data_is_indirect()), 0,
                        1, {});
  // The module also records the external symbol by name. Without an active module there is nowhere
  // to record it, and only the reference is made.
  if (active_module != nullptr) active_module->add_referenced_asm_symbol_name(name, AB_EXTERNAL, AT_DATA);
  current_hlcg->load_address_to_register(list, char_type, resultdef, ref, r);
}

void tcgtypeconvnode::generate_code_cstring_2_pchar() {
  TAsmList* list = current_asmdata->current_list;
  if (left->nodetype != stringconstn) {
    report_internal_error(200601131);
    return;
  }
  if (resultdef->def_kind != pointerdef ||
      (!is_char_type(static_cast<tpointerdef*>(resultdef)->pointed_def) &&
       !is_widechar_type(static_cast<tpointerdef*>(resultdef)->pointed_def))) {
    report_internal_error(2014032802);
    return;
  }
  auto* text = static_cast<tstringconstnode*>(left);
  switch (text->cst_type) {
    case cst_conststring:
    case cst_shortstring: {
      clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
      location.register_ = current_hlcg->new_address_register(list, resultdef);
      // Works on a copy, so that moving the offset leaves the literal's own location unchanged.
      treference ref = left->location.reference;
      // Byte 0 of a short string is its length, so the characters start at offset 1.
      if (text->cst_type == cst_shortstring) ref.offset = wrap_add(ref.offset, static_cast<aint>(1));
      current_hlcg->load_address_to_register(list, char_type, resultdef, ref, location.register_);
      break;
    }
    case cst_longstring:
      report_internal_error(8888);
      break;
    case cst_ansistring:
    case cst_widestring:
    case cst_unicodestring:
      // A literal of these types that isn't empty already has the string pointer at its location,
      // which is passed on. An empty one has no characters to point to and gets the address of the
      // shared empty character.
      if (text->len != 0) {
        duplicate_location(location, left->location);
        location.size = tcgsize_of_type(resultdef);
      } else {
        clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
        location.register_ = current_hlcg->new_address_register(list, resultdef);
        load_empty_string_address(location.register_);
      }
      break;
    default:
      report_internal_error(200808241);
  }
}

// A conversion of this kind must have been replaced by other nodes before code generation, so
// arriving here is an internal error.
void tcgtypeconvnode::generate_code_cstring_2_int() { report_internal_error(200510013); }

// An empty ansistring is a nil pointer, while the result must point to readable text. The pointer
// is loaded and tested, and only when it is 0 does the code fall through and load the empty
// character's address into the same register. Any other pointer skips that load.
void tcgtypeconvnode::generate_code_ansistring_2_pchar() {
  TAsmList* list = current_asmdata->current_list;
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  location.register_ = current_hlcg->new_address_register(list, resultdef);
  current_hlcg->load_location_to_register(list, left->resultdef, resultdef, left->location, location.register_);
  TAsmLabel* done_label = nullptr;
  current_asmdata->create_jump_label(done_label);
  current_hlcg->compare_constant_register_and_branch(list, resultdef, OC_NE, 0, location.register_, done_label);
  load_empty_string_address(location.register_);
  current_hlcg->emit_label(list, done_label);
}

// Emits no code: the operand must already be an array of characters, whose location becomes the
// result.
void tcgtypeconvnode::generate_code_string_2_chararray() {
  if (!is_char_array_type(left->resultdef)) {
    report_internal_error(200108292);
    return;
  }
  duplicate_location(location, left->location);
}

// The pointer is the address of the array, so the operand must be in memory. Its reference is used
// here without a test of the location kind.
void tcgtypeconvnode::generate_code_array_2_pointer() {
  TAsmList* list = current_asmdata->current_list;
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  location.register_ = current_hlcg->new_address_register(list, resultdef);
  current_hlcg->load_address_to_register(list, left->resultdef, resultdef, left->location.reference,
                                         location.register_);
}

void tcgtypeconvnode::generate_code_pointer_2_array() {
  TAsmList* list = current_asmdata->current_list;
  const tlocation operand = left->location;
  // The result is the memory the pointer refers to, so the pointer's value becomes the address
  // part of a reference and the array itself isn't touched. The alignment comes from the array
  // type, as the pointer says nothing about it.
  clear_reference_location(location, LOC_REFERENCE, OS_NO, ncgcnv_alignment_of(resultdef), {});
  switch (operand.kind) {
    case LOC_CONSTANT:
      // A constant pointer needs no register: a value of 4096 gives a reference with offset 4096
      // and no base.
      location.reference.offset = static_cast<aint>(operand.value);
      break;
    case LOC_REGISTER:
    case LOC_CREGISTER:
      location.reference.base = operand.register_;
      break;
    case LOC_SUBSETREG:
    case LOC_CSUBSETREG:
    case LOC_SUBSETREF:
    case LOC_CSUBSETREF:
    case LOC_CREFERENCE:
    case LOC_REFERENCE:
      // A pointer that is itself in memory or bit-packed has to be loaded first, because a
      // reference takes its base from a register. Once loaded, the temporary it came from is free.
      location.reference.base = current_hlcg->new_address_register(list, left->resultdef);
      current_hlcg->load_location_to_register(list, left->resultdef, left->resultdef, operand,
                                              location.reference.base);
      release_location_temp(list, operand);
      break;
    default:
      report_internal_error(2002032216);
  }
}

void tcgtypeconvnode::generate_code_char_2_string() {
  TAsmList* list = current_asmdata->current_list;
  if (!is_shortstring_type(resultdef)) {
    report_internal_error(4179);
    return;
  }
  treference temp;
  // A short string takes 256 bytes, a length byte and up to 255 characters. The temporary isn't
  // released here because it is the result.
  current_tg->allocate_temp_for_type(list, 256, shortstring_type, tt_normal, temp);
  clear_reference_location(location, LOC_REFERENCE, OS_NO, 2, {});
  location.reference = temp;
  treference start = temp;
  ncgcnv_retype_reference(list, shortstring_type, left->resultdef, start);
  // The operand is stored whole from byte 0 on, and no length is written separately, so its value
  // must bring the length byte along with the character. Retyping the reference lets the store use
  // the operand's width instead of the string's.
  current_hlcg->store_location_to_reference(list, left->resultdef, left->resultdef, left->location, start);
  release_location_temp(list, left->location);
}

// Like the conversion from a character to a character below, this kind must be gone before code
// generation.
void tcgtypeconvnode::generate_code_cord_2_pointer() { report_internal_error(47423985); }

void tcgtypeconvnode::generate_code_char_2_char() { report_internal_error(2007081202); }

// ---------------------------------------------------------------------------
// Reals

void tcgtypeconvnode::generate_code_real_2_real() {
  TAsmList* list = current_asmdata->current_list;
  tdef* source_def = left->resultdef;
  // A float held in an integer register is moved to a vector register first, so that the switch
  // below meets only float registers and memory.
  if (is_integer_register_kind(left->location.kind))
    current_hlcg->force_location_into_mm_register(list, left->location, source_def, false);
  // The earlier pass has settled which register class the result uses, and what consumes this node
  // relies on it. Every path therefore ends in that class or in an internal error.
  const TCGLoc wanted = expectloc;
  const TCgSize size = tcgsize_of_type(resultdef);
  switch (left->location.kind) {
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
      if (wanted == LOC_FPUREGISTER) {
        clear_location(location, LOC_FPUREGISTER, size);
        location.register_ = current_hlcg->new_fpu_register(list, resultdef);
        current_hlcg->move_fpu_register_to_register(list, source_def, resultdef, left->location.register_,
                                                    location.register_);
      } else if (wanted == LOC_MMREGISTER && !ncgcnv_in_vector_registers(source_def)) {
        // No direct move leads from the x87 stack to a vector register, so the value goes through
        // a temporary and is rounded to the result type on the way.
        ncgcnv_fpu_register_to_mm_result(list, source_def, left->location.register_, resultdef, location);
      } else if (wanted == LOC_MMREGISTER) {
        // The source type fits a vector register, so the operand is moved there under its own
        // type, and the move that follows converts it to the result type.
        current_hlcg->force_location_into_mm_register(list, left->location, source_def, false);
        clear_location(location, LOC_MMREGISTER, size);
        location.register_ = current_hlcg->new_mm_register(list, resultdef);
        current_hlcg->move_mm_register_to_register(list, source_def, resultdef, left->location.register_,
                                                   location.register_, scalar_move_shuffle);
      } else {
        report_internal_error(2003012262);
      }
      break;
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER:
      if (wanted == LOC_FPUREGISTER) {
        // The operand changes register class first, still under its own type; the move between two
        // registers of the same class then converts it.
        current_hlcg->force_location_into_fpu_register(list, left->location, source_def, false);
        clear_location(location, LOC_FPUREGISTER, size);
        location.register_ = current_hlcg->new_fpu_register(list, resultdef);
        current_hlcg->move_fpu_register_to_register(list, source_def, resultdef, left->location.register_,
                                                    location.register_);
      } else if (wanted == LOC_MMREGISTER) {
        clear_location(location, LOC_MMREGISTER, size);
        location.register_ = current_hlcg->new_mm_register(list, resultdef);
        current_hlcg->move_mm_register_to_register(list, source_def, resultdef, left->location.register_,
                                                   location.register_, scalar_move_shuffle);
      } else {
        report_internal_error(2003012261);
      }
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      // A vector register can't load a value of this type from memory. It is read onto the x87
      // stack first and then takes the same way as a register operand.
      if (wanted == LOC_MMREGISTER && !ncgcnv_in_vector_registers(source_def)) {
        TRegister loaded = current_hlcg->new_fpu_register(list, source_def);
        current_hlcg->load_reference_to_fpu_register(list, source_def, source_def, left->location.reference,
                                                     loaded);
        // Released before the helper allocates its own temporary, which may then take the same
        // slot. The `break` below skips the release at the end of the case, so this isn't done
        // twice.
        release_location_temp(list, left->location);
        ncgcnv_fpu_register_to_mm_result(list, source_def, loaded, resultdef, location);
        break;
      }
      if (wanted == LOC_MMREGISTER) {
        clear_location(location, LOC_MMREGISTER, size);
        location.register_ = current_hlcg->new_mm_register(list, resultdef);
        current_hlcg->load_reference_to_mm_register(list, source_def, resultdef, left->location.reference,
                                                    location.register_, scalar_move_shuffle);
      } else {
        // Loaded under its own type, with the conversion left to the register move after it.
        TRegister loaded = current_hlcg->new_fpu_register(list, source_def);
        current_hlcg->load_reference_to_fpu_register(list, source_def, source_def, left->location.reference,
                                                     loaded);
        clear_location(location, LOC_FPUREGISTER, size);
        location.register_ = current_hlcg->new_fpu_register(list, resultdef);
        current_hlcg->move_fpu_register_to_register(list, source_def, resultdef, loaded, location.register_);
      }
      release_location_temp(list, left->location);
      break;
    default:
      report_internal_error(2002032215);
  }
}

// ---------------------------------------------------------------------------
// Routine values

void tcgtypeconvnode::generate_code_proc_2_procvar() {
  TAsmList* list = current_asmdata->current_list;
  auto* result_def = static_cast<tabstractprocdef*>(resultdef);
  auto* operand_def = static_cast<tabstractprocdef*>(left->resultdef);
  // An operand larger than a bare code address carries a second part beside it, such as the `self`
  // of a method pointer.
  const bool two_part_operand = operand_def->byte_size() != operand_def->code_address_def()->byte_size();
  if (result_def->is_plain_address()) {
    clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
    if (two_part_operand) {
      switch (left->location.kind) {
        case LOC_REGISTER:
        case LOC_CREGISTER:
          // Only the code half is wanted. It is the high register of the pair on big-endian
          // targets and the low one on the others, and it is taken over without a move.
          location.register_ = target_system.endian == endian_big ? left->location.register_high
                                                                   : left->location.register_;
          break;
        case LOC_REFERENCE:
        case LOC_CREFERENCE: {
          // In memory the code half comes first, so the reference keeps its offset and is only
          // retyped to an address-only routine type, which makes the load read one pointer and not
          // the whole record.
          tdef* code_only = operand_def->copy_signature_as(procvardef, pc_address_only, shortstring());
          treference ref = left->location.reference;
          ncgcnv_retype_reference(list, operand_def, code_only, ref);
          location.register_ = current_hlcg->new_address_register(list, code_only);
          current_hlcg->load_reference_to_register(list, code_only, code_only, ref, location.register_);
          break;
        }
        default:
          report_internal_error(2013031502);
      }
      return;
    }
    if (!is_memory_kind(left->location.kind)) {
      report_internal_error(2013031501);
      return;
    }
    // The operand is the routine itself, so the value wanted is its address and not the contents
    // of memory there.
    location.register_ = current_hlcg->new_address_register(list, resultdef);
    current_hlcg->load_address_to_register(list, left->resultdef, resultdef, left->location.reference,
                                           location.register_);
    return;
  }
  // Both sides have two parts, so the location can be passed on unchanged.
  if (!operand_def->is_plain_address()) {
    duplicate_location(location, left->location);
    return;
  }
  if (!is_memory_kind(left->location.kind)) {
    report_internal_error(2013031503);
    return;
  }
  // A bare routine turned into a two-part value is built in a temporary as a record. Without a
  // parameter table, or at level 2 or below, that is a method pointer with a `self` field; from
  // level 3 on it is a nested routine pointer with `parentfp`.
  const bool method_pointer = result_def->parameter_table == nullptr || result_def->parameter_table->level <= 2;
  tdef* record = method_pointer ? static_cast<tdef*>(methodpointer_type) : static_cast<tdef*>(nestedprocpointer_type);
  treference temp;
  current_tg->allocate_temp_for_type(list, resultdef->byte_size(), resultdef, tt_normal, temp);
  clear_reference_location(location, LOC_REFERENCE, tcgsize_of_type(resultdef), 8, {});
  location.reference = temp;
  TRegister code = current_hlcg->new_address_register(list, code_pointer_type);
  current_hlcg->load_address_to_register(list, left->resultdef, code_pointer_type, left->location.reference, code);
  current_hlcg->store_register_to_named_field(list, code_pointer_type, record, code, shortstring("proc"), temp);
  // A plain routine has neither an object nor a parent frame, so the second part is set to 0 and
  // not left with whatever the temporary held. The record stays allocated because it is the
  // result.
  current_hlcg->store_constant_to_named_field(list, record, 0,
                                              shortstring(method_pointer ? "self" : "parentfp"), temp);
}

void tcgtypeconvnode::generate_code_nil_2_methodprocvar() {
  TAsmList* list = current_asmdata->current_list;
  // The code half is the low register, the data half the high one.
  clear_location(location, LOC_REGISTER, integer_tcgsize(2 * void_pointer_type->byte_size()));
  // Both halves are cleared, since the value is a register pair of two pointers, 16 bytes where a
  // pointer has 8. Setting the code half alone would leave the other register undefined.
  location.register_high = current_hlcg->new_address_register(list, void_pointer_type);
  current_hlcg->load_constant_to_register(list, void_pointer_type, 0, location.register_high);
  location.register_ = current_hlcg->new_address_register(list, code_pointer_type);
  current_hlcg->load_constant_to_register(list, code_pointer_type, 0, location.register_);
}

// ---------------------------------------------------------------------------
// Classes to interfaces

void tcgtypeconvnode::generate_code_class_2_intf() {
  TAsmList* list = current_asmdata->current_list;
  const tlocation operand = left->location;
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  switch (operand.kind) {
    case LOC_CONSTANT:
      location.register_ = current_hlcg->new_address_register(list, resultdef);
      current_hlcg->load_constant_to_register(list, resultdef, static_cast<aint>(operand.value), location.register_);
      break;
    case LOC_REGISTER:
      // The operand's register is taken over, and the addition at the end changes it in place.
      // That is allowed only because it doesn't belong to a variable.
      location.register_ = operand.register_;
      current_hlcg->retype_pointer_register(list, left->resultdef, resultdef, location.register_);
      break;
    case LOC_CREGISTER:
      // This register holds a variable, so the value is copied; adding the offset in place would
      // change the variable.
      location.register_ = current_hlcg->new_address_register(list, resultdef);
      current_hlcg->move_register_to_register(list, left->resultdef, resultdef, operand.register_,
                                              location.register_);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      location.register_ = current_hlcg->new_address_register(list, resultdef);
      current_hlcg->load_reference_to_register(list, left->resultdef, resultdef, operand.reference,
                                               location.register_);
      release_location_temp(list, operand);
      break;
    default:
      report_internal_error(121120001);
      return;
  }
  auto* interface_def = static_cast<tobjectdef*>(resultdef);
  TImplementedInterface* entry = nullptr;
  // The search starts at the operand's class and goes up through its ancestors, so the entry
  // closest to the class wins when several of them implement the interface.
  for (auto* c = static_cast<tobjectdef*>(left->resultdef); c != nullptr && entry == nullptr; c = c->parent)
    entry = implemented_interface_entry_for(c, interface_def);
  if (entry == nullptr) {
    report_internal_error(2002081301);
    return;
  }
  // The addition below works only when the interface is found at a fixed offset within the object,
  // so other kinds of entry must not arrive here.
  if (entry->entry_type != etStandard) {
    report_internal_error(200802163);
    return;
  }
  TAsmLabel* nil_label = nullptr;
  current_asmdata->create_jump_label(nil_label);
  if (nil_label == nullptr) {
    report_internal_error(2013120101);
    return;
  }
  // Nil must remain nil. With an offset of 24, an object at 0x1000 gives the interface 0x1018, but
  // without this branch a nil object would give 24, which no longer compares equal to nil.
  current_hlcg->compare_constant_register_and_branch(list, resultdef, OC_EQ, 0, location.register_, nil_label);
  current_hlcg->operation_constant_register(list, OP_ADD, resultdef, entry->effective_offset(), location.register_);
  current_hlcg->emit_label(list, nil_label);
}

// ---------------------------------------------------------------------------
// as

void tcgasnode::generate_code() {
  // The operator's work is done by a helper call that must be attached to the node before code
  // generation. Its code is generated here, and its result location becomes that of the node.
  if (helper_call == nullptr) {
    report_internal_error(2027010620);
    return;
  }
  generate_node_code(helper_call);
  if (code_generation_failed) return;
  duplicate_location(location, helper_call->location);
}

// ---------------------------------------------------------------------------
// Installation

namespace {
// These records need static storage because the class variables keep pointing at them after the
// installation has returned.
ttypeconvnode_class ncgcnv_typeconv_record{};
tasnode_class ncgcnv_as_record{};
}  // namespace

void ncgcnv_initialisation() {
  // The general record is copied first, and then only its `tnode_class` part and its creation
  // function are replaced, so its other entries stay as they were. The class variable is switched
  // last, when the record is complete.
  ncgcnv_typeconv_record = ttypeconvnode_class_record;
  static_cast<tnode_class&>(ncgcnv_typeconv_record) = {tcgtypeconvnode::static_class(), &bare_node<tcgtypeconvnode>,
                                                       &load_node<tcgtypeconvnode>};
  ncgcnv_typeconv_record.create_conversion = [](tnode* node, tdef* def) -> ttypeconvnode* {
    return new tcgtypeconvnode(node, def);
  };
  typeconvnode_class = &ncgcnv_typeconv_record;

  // Copies whatever record is installed at this moment, so `asnode_class` must already point to
  // one when this routine runs.
  ncgcnv_as_record = *asnode_class;
  static_cast<tnode_class&>(ncgcnv_as_record) = {tcgasnode::static_class(), &bare_node<tcgasnode>,
                                                 &load_node<tcgasnode>};
  ncgcnv_as_record.create_as = [](tnode* left, tnode* right) -> tasnode* { return new tcgasnode(left, right); };
  asnode_class = &ncgcnv_as_record;
}

}  // namespace qxc
