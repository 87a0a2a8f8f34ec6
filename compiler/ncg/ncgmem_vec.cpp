// The processor-independent code generation of indexing: elements of static,
// open, dynamic and bit-packed arrays, characters of strings, and their range
// checks.
#include <functional>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/pasbase.h"
#include "driver/utilroutines.h"
#include "ncg/ncgmem.h"
#include "ncg/pass_2.h"
#include "nodes/ncon.h"
#include "nodes/nutils.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Turns an indexing node into a location that addresses the element. generate_code emits the
// indexed operand and makes location describe its storage: the operand's own memory, or the memory
// behind a loaded pointer for long strings and dynamic arrays. It then folds in a static array's
// lower bound and hands over to index_by_constant, which computes the displacement at compile
// time, or index_by_variable, which emits address arithmetic. The methods share their state
// through location, so a range check has to run before the index is added, while the reference's
// base still describes the pointer.
TAsmList* ncgmemvec_list() { return current_asmdata->current_list; }

std::uint8_t ncgmemvec_alignment_of(tdef* def) {
  // A null type or a non-positive natural alignment becomes 1, because
  // add_register_index_to_reference rejects an alignment of 0.
  const std::int8_t a = def != nullptr ? def->natural_alignment() : 1;
  return static_cast<std::uint8_t>(a > 0 ? a : 1);
}

// The largest power of two up to the alignment that divides the offset;
// alignments stay below 256, so the offset's low byte decides.
std::uint8_t ncgmemvec_dividing_alignment(std::uint8_t alignment, aint offset) {
  // An alignment of 0 is handed back as it is. Otherwise alignment 8 with offset 12 gives 4, and
  // so does offset -4, whose low byte is 252.
  if (alignment == 0) return 0;
  const auto low_byte = static_cast<std::int32_t>(static_cast<std::uint64_t>(offset) & 0xFFu);
  return static_cast<std::uint8_t>(largest_dividing_alignment(alignment, low_byte));
}

bool ncgmemvec_is_indexed_string(tdef* def) {
  // These strings are reached through a pointer. Short strings are not among them: their
  // characters lie in the operand's own memory behind the length byte, so they are indexed without
  // the one-character correction made in set_up_string_location.
  return is_ansistring_type(def) || is_widestring_type(def) || is_unicodestring_type(def);
}

bool ncgmemvec_is_register_kind(TCGLoc kind) { return kind == LOC_REGISTER || kind == LOC_CREGISTER; }

// The base-2 logarithm of the unit a bit-packed element of the size is read
// from; -1 when no unit holds it.
std::int32_t ncgmemvec_unit_log2(aint bits) {
  // Callers use 1 << a as the unit's size in bytes and 1 << (a + 3) as its size in bits, so a
  // result of 1 stands for a unit of 2 bytes or 16 bits.
  if (bits <= 0 || bits > 64) return -1;
  std::int32_t a = 0;
  log2_if_power_of_two(lookup_size_class_table(bits), a);
  return a;
}

constexpr TCgSize ncgmemvec_address_size = build_pointer_size == 8 ? OS_64 : OS_32;

}  // namespace

aint tcgvecnode::element_size() {
  // The unit of the result depends on the array: bits for a bit-packed one, bytes otherwise.
  // Callers must divide by 8 before using a bit-packed size as a byte step.
  if (flags.contains(nf_memindex)) return 1;
  if (left->resultdef->def_kind != arraydef) return resultdef->byte_size();
  auto* array = static_cast<tarraydef*>(left->resultdef);
  if (array->array_options.contains(ado_IsBitPacked)) return array->element_bit_size();
  return array->element_byte_size();
}

bool tcgvecnode::element_needs_subset_reference() {
  if (!is_bitpacked_array_type(left->resultdef) || !is_ordinal_type(resultdef)) return false;
  const aint bits = element_size();
  std::int32_t unused = 0;
  // A 16-bit element fills 2 bytes and can be addressed like any other. A 3-bit element does not
  // end on a byte boundary, and a 24-bit one takes 3 bytes, which is no power of two, so both need
  // a subset reference.
  return bits % 8 != 0 || !log2_if_power_of_two(bits / 8, unused);
}

bool tcgvecnode::index_register_usable(TCgSize size) {
  // Both sizes go through the same table, so a size is accepted when it shares its entry with the
  // address size, not just when the two are identical. An index that fails here is converted to
  // ptr_uint_type by index_by_variable.
  return tcgsize_signed[size] == tcgsize_signed[ncgmemvec_address_size];
}

void tcgvecnode::add_constant_index_to_reference(treference& ref, aint index, aint element_size) {
  // The arithmetic wraps instead of overflowing, and negative values are expected: generate_code
  // passes the negated lower bound as the index.
  ref.offset = wrap_add<aint>(ref.offset, wrap_mul<aint>(index, element_size));
}

void tcgvecnode::add_register_index_to_reference(TRegister index, tdef* /*index_def*/, aint element_size) {
  TAsmList* list = ncgmemvec_list();
  treference& ref = location.reference;
  // The product goes to a new register because the index may live in a LOC_CREGISTER, whose value
  // must survive the indexing.
  if (element_size != 1) {
    TRegister scaled = current_hlcg->new_address_register(list, ptr_uint_type);
    current_hlcg->operation_constant_register_to_register(list, OP_IMUL, ptr_uint_type, element_size, index, scaled);
    index = scaled;
  }
  // The index takes the first free slot of the reference. When base and index are both in use, the
  // address so far is computed into one new register, which frees the index slot.
  if (ref.base == 0) {
    ref.base = index;
  } else if (ref.index == 0) {
    ref.index = index;
  } else {
    TRegister base = current_hlcg->new_address_register(list, void_pointer_type);
    current_cg->load_address_to_register(list, ref, base);
    // These fields are copied out first because make_base_reference rebuilds the same reference
    // they are read from.
    const treftemppos temp_position = ref.temp_position;
    const std::uint8_t alignment = ref.alignment;
    const tvolatilityset volatility = ref.volatility;
    make_base_reference(ref, base, 0, temp_position, alignment, volatility);
    ref.index = index;
  }
  if (ref.alignment == 0) {
    report_internal_error(2009020704);
    return;
  }
  // The index is unknown here, so the element is just known to lie a multiple of the element size
  // away. With alignment 8 and 12-byte elements, 4 remains.
  ref.alignment = ncgmemvec_dividing_alignment(ref.alignment, element_size);
}

void tcgvecnode::add_bitpacked_index_to_reference(TRegister index, tdef* index_def, aint element_bits) {
  TAsmList* list = ncgmemvec_list();
  std::int32_t unused = 0;
  // Elements that can be addressed as whole bytes, and those of non-ordinal type, take the plain
  // path with a byte step. Their lower bound is already in the offset, so it must not be
  // subtracted again.
  if ((element_bits % 8 == 0 && log2_if_power_of_two(element_bits / 8, unused)) || !is_ordinal_type(resultdef)) {
    add_register_index_to_reference(index, index_def, element_bits / 8);
    return;
  }
  if (element_bits > 64) {
    report_internal_error(200608051);
    return;
  }
  const std::int32_t a = ncgmemvec_unit_log2(resultdef->bits_when_packed());
  if (a < 0) {
    report_internal_error(2006081201);
    return;
  }
  auto* array = static_cast<tarraydef*>(left->resultdef);
  // The element's bit offset from the array's start.
  TRegister bit_offset = current_hlcg->new_address_register(list, ptr_uint_type);
  // For subset elements generate_code leaves the lower bound out of the offset, since a bound
  // times a bit size need not be whole bytes. It is removed here, before scaling to bits.
  current_hlcg->operation_constant_register_to_register(list, OP_SUB, ptr_uint_type, array->low_range, index,
                                                        bit_offset);
  current_hlcg->operation_constant_register(list, OP_IMUL, ptr_uint_type, element_bits, bit_offset);
  // The byte offset of the unit that holds its first bit.
  TRegister unit_offset = current_hlcg->new_address_register(list, ptr_uint_type);
  // The shift right counts whole units and the shift left turns them into bytes. For 3-bit
  // elements, lower bound 0, index 7 and a = 1, the bit offset is 21: 21 >> 4 is 1 unit, or 2
  // bytes.
  current_hlcg->operation_constant_register_to_register(list, OP_SHR, ptr_uint_type, a + 3, bit_offset, unit_offset);
  current_hlcg->operation_constant_register(list, OP_SHL, ptr_uint_type, a, unit_offset);
  // Work on a copy, because clear_location below wipes the reference inside location.
  treference ref = location.reference;
  if (ref.base == 0) {
    ref.base = unit_offset;
  } else if (ref.index == 0) {
    ref.index = unit_offset;
  } else {
    TRegister sum = current_hlcg->new_address_register(list, ptr_uint_type);
    current_hlcg->operation_register_register_to_register(list, OP_ADD, ptr_uint_type, ref.index, unit_offset, sum);
    ref.index = sum;
  }
  // What remains is the bit position inside the unit; in the example above 21 & 15 is 5. This has
  // to follow the computation of unit_offset, which needs the full bit offset.
  current_hlcg->operation_constant_register(list, OP_AND, ptr_uint_type, (aint{1} << (a + 3)) - 1, bit_offset);
  // Kind and size are read before the location is cleared. The constant form is kept so that an
  // element of a read-only array stays read-only.
  const bool constant_array = location.kind == LOC_CREFERENCE;
  const TCgSize size = location.size;
  clear_location(location, constant_array ? LOC_CSUBSETREF : LOC_SUBSETREF, size);
  location.sref.ref = ref;
  location.sref.ref.alignment = ncgmemvec_alignment_of(array);
  // The position is known at run time only, so it is carried by the register and start_bit stays
  // 0; index_by_constant does the reverse.
  location.sref.bit_index_register = bit_offset;
  location.sref.start_bit = 0;
  location.sref.bit_length = static_cast<std::uint8_t>(resultdef->bits_when_packed());
  location.sref.signed_field = is_signed_type(resultdef);
}

// ---------------------------------------------------------------------------
// Generation

void tcgvecnode::set_up_string_location() {
  TAsmList* list = ncgmemvec_list();
  if (flags.contains(nf_callunique)) {
    report_internal_error(200304236);
    return;
  }
  const bool ansi = is_ansistring_type(left->resultdef);
  const std::uint8_t char_size = ansi ? 1 : 2;
  clear_reference_location(location, location.kind, location.size, char_size, tvolatilityset{});
  const tlocation& pointer = left->location;
  switch (pointer.kind) {
    case LOC_CONSTANT:
      // A constant pointer becomes the offset and the base stays 0. call_range_check_helper relies
      // on that 0 to tell this case from a pointer in a register.
      location.reference.offset = pointer.value;
      break;
    case LOC_REGISTER:
    case LOC_CREGISTER:
      location.reference.base = pointer.register_;
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      // The operand's memory holds the pointer, not the characters, so the pointer is loaded first
      // and then serves as the base.
      location.reference.base = current_hlcg->new_address_register(list, left->resultdef);
      current_hlcg->load_reference_to_register(list, left->resultdef, left->resultdef, pointer.reference,
                                               location.reference.base);
      break;
    default:
      report_internal_error(2002032218);
      return;
  }
  // Without zero-based strings the first character has index 1, so the base address moves back by
  // one character. For 2-byte characters, index 3 gives -2 + 6 = 4, the third character.
  if (!current_settings.local_switches.contains(cs_zerobasedstrings))
    location.reference.offset = wrap_sub<aint>(location.reference.offset, char_size);
}

void tcgvecnode::set_up_dynamic_array_location() {
  TAsmList* list = ncgmemvec_list();
  // The kind and size set by generate_code are kept. The array's own lower bound plays no part:
  // generate_code skips it for dynamic arrays, so index 0 is the address in the pointer.
  clear_reference_location(location, location.kind, location.size, build_pointer_size, tvolatilityset{});
  const tlocation& pointer = left->location;
  switch (pointer.kind) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
      location.reference.base = pointer.register_;
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      location.reference.base = current_hlcg->new_address_register(list, left->resultdef);
      current_hlcg->load_reference_to_register(list, left->resultdef, left->resultdef, pointer.reference,
                                               location.reference.base);
      break;
    default:
      report_internal_error(2002032219);
  }
}

void tcgvecnode::generate_code() {
  TAsmList* list = ncgmemvec_list();
  const aint bits_or_bytes = element_size();
  const bool bitpacked = is_bitpacked_array_type(left->resultdef);
  // For elements smaller than a byte this is 0. That does no harm for ordinal ones, since they
  // take the subset path, which works in bits.
  const aint byte_step = bitpacked ? bits_or_bytes / 8 : bits_or_bytes;
  generate_node_code(left);
  if (code_generation_failed) return;

  const TCgSize size = tcgsize_of_type(resultdef);
  // This location is provisional. The string and dynamic array set-ups take their kind and size
  // from it, while the last branch below replaces it with the operand's location.
  if (is_memory_kind(left->location.kind))
    clear_reference_location(location, left->location.kind, size, left->location.reference.alignment,
                             left->location.reference.volatility);
  else
    clear_reference_location(location, LOC_REFERENCE, size, ncgmemvec_alignment_of(resultdef), tvolatilityset{});

  tdef* indexed = left->resultdef;
  if (ncgmemvec_is_indexed_string(indexed)) {
    set_up_string_location();
  } else if (is_dynamic_array_type(indexed)) {
    set_up_dynamic_array_location();
  } else {
    const TCGLoc kind = left->location.kind;
    // Indexing needs an address, so an operand held in registers is first written to memory. The
    // second test is a range of TCGLoc values and depends on the order of that enumeration.
    if (kind == LOC_REGISTER || kind == LOC_CREGISTER || (kind >= LOC_MMREGISTER && kind <= LOC_CSUBSETREG))
      current_hlcg->force_location_into_memory(list, left->location, indexed);
    location = left->location;
  }
  if (!is_memory_kind(location.kind)) {
    report_internal_error(200411013);
    return;
  }
  // Folding the lower bound in here lets both index methods use the index as written. For
  // array[5..10] of 4-byte elements the offset starts at -20, and index 7 adds 28, which gives 8,
  // the third element.
  if (indexed->def_kind == arraydef && !is_dynamic_array_type(indexed) && !element_needs_subset_reference())
    add_constant_index_to_reference(location.reference, wrap_neg<aint>(static_cast<tarraydef*>(indexed)->low_range),
                                    byte_step);

  if (is_ordinal_constant(right))
    index_by_constant(byte_step);
  else
    index_by_variable(byte_step);
  // location may have been copied from the whole operand, size included, so the element's size is
  // put back last.
  location.size = size;
}

void tcgvecnode::index_by_constant(aint byte_step) {
  const aint index = static_cast<tordconstnode*>(right)->value.svalue;
  // A constant index needs no code of its own, but the helper call reads right->location, which is
  // filled by generating the node. Static arrays pass through emit_string_range_check without a
  // call.
  if (current_settings.local_switches.contains(cs_check_range)) {
    generate_node_code(right);
    if (is_dynamic_array_type(left->resultdef))
      emit_dynamic_array_range_check();
    else
      emit_string_range_check();
  }
  if (element_needs_subset_reference()) {
    const std::int32_t a = ncgmemvec_unit_log2(resultdef->bits_when_packed());
    if (a < 0) {
      report_internal_error(2006081212);
      return;
    }
    auto* array = static_cast<tarraydef*>(left->resultdef);
    // With 3-bit elements, lower bound 1 and index 4 the bit offset is 9. For a = 0 that is one
    // whole unit, so the offset grows by 1 byte and start_bit becomes 1.
    const auto bit = static_cast<std::uint64_t>(
        wrap_mul<aint>(element_size(), wrap_sub<aint>(index, array->low_range)));
    treference ref = location.reference;
    const auto units = static_cast<aint>(bit >> (a + 3));
    ref.offset = wrap_add<aint>(ref.offset, wrap_mul<aint>(units, aint{1} << a));
    ref.alignment = ncgmemvec_alignment_of(array);
    const bool constant_array = location.kind == LOC_CREFERENCE;
    const TCgSize size = location.size;
    clear_location(location, constant_array ? LOC_CSUBSETREF : LOC_SUBSETREF, size);
    location.sref.ref = ref;
    // The whole position is known at compile time, so no register takes part and start_bit alone
    // selects the bit.
    location.sref.bit_index_register = 0;
    location.sref.start_bit = static_cast<std::uint8_t>(bit & ((std::uint64_t{1} << (a + 3)) - 1));
    location.sref.bit_length = static_cast<std::uint8_t>(resultdef->bits_when_packed());
    location.sref.signed_field = is_signed_type(resultdef);
    return;
  }
  const aint displacement = wrap_mul<aint>(index, byte_step);
  location.reference.offset = wrap_add<aint>(location.reference.offset, displacement);
  location.reference.alignment = ncgmemvec_dividing_alignment(location.reference.alignment, displacement);
}

void tcgvecnode::fold_constant_index_part(aint element_bytes) {
  // slot refers to the pointer in the tree that holds the operation, below any neutral
  // conversions, so assigning to it later splices the new index into place.
  tnode*& slot = skip_neutral_type_conversions(right);
  if (slot->nodetype != addn && slot->nodetype != subn) return;
  auto* operation = static_cast<tbinarynode*>(slot);
  tnode* kept = nullptr;
  aint constant = 0;
  if (is_ordinal_constant(operation->right)) {
    constant = static_cast<tordconstnode*>(operation->right)->value.svalue;
    // Subtracting a constant is adding its negation: a[i - 2] with 4-byte elements leaves index i
    // and adds -8 to the offset. A constant on the left of a subtraction is not folded, because i
    // would then have to be negated.
    if (slot->nodetype == subn) constant = wrap_neg<aint>(constant);
    kept = operation->left;
    // The kept operand is detached from the operation so that deleting the operation does not take
    // it along.
    operation->left = nullptr;
  } else if (slot->nodetype == addn && is_ordinal_constant(operation->left)) {
    constant = static_cast<tordconstnode*>(operation->left)->value.svalue;
    kept = operation->right;
    operation->right = nullptr;
  } else {
    return;
  }
  kept->parent = slot->parent;
  delete slot;
  slot = kept;
  location.reference.offset = wrap_add<aint>(location.reference.offset, wrap_mul<aint>(constant, element_bytes));
}

void tcgvecnode::index_by_variable(aint byte_step) {
  TAsmList* list = ncgmemvec_list();
  const bool bitpacked = is_bitpacked_array_type(left->resultdef);
  // Folding changes the index that a range check would see, so it is left out when checks are on.
  // Bit-packed arrays are excluded because byte_step may not express their element size. It has to
  // precede the generation of right, whose tree it rewrites.
  if (current_settings.optimizer_switches.contains(cs_opt_level1) &&
      !current_settings.local_switches.contains(cs_check_range) && !bitpacked)
    fold_constant_index_part(byte_step);
  if (!is_memory_kind(location.kind)) {
    report_internal_error(200304237);
    return;
  }
  generate_node_code(right);
  if (code_generation_failed) return;
  if ((right->expectloc == LOC_JUMP) != (right->location.kind == LOC_JUMP)) {
    report_internal_error(2006010801);
    return;
  }
  tdef* index_def = right->resultdef;
  // Address arithmetic needs the index in a register of address width. A register that already
  // qualifies is used directly, without a copy.
  if (!ncgmemvec_is_register_kind(right->location.kind) || !index_register_usable(right->location.size)) {
    current_hlcg->force_location_into_register(list, right->location, right->resultdef, ptr_uint_type, false);
    index_def = ptr_uint_type;
  }
  // The check comes after the index is in its register and before it is added, since adding may
  // place the index in an empty base.
  if (current_settings.local_switches.contains(cs_check_range)) {
    if (is_dynamic_array_type(left->resultdef))
      emit_dynamic_array_range_check();
    else
      emit_string_range_check();
  }
  if (bitpacked)
    add_bitpacked_index_to_reference(right->location.register_, index_def, element_size());
  else
    add_register_index_to_reference(right->location.register_, index_def, element_size());
}

// ---------------------------------------------------------------------------
// Range checks

void tcgvecnode::emit_dynamic_array_range_check() {
  if (left->resultdef->def_kind != arraydef) return;
  auto* array = static_cast<tarraydef*>(left->resultdef);
  // An array that is really a converted pointer carries no length to check against, and other
  // arrays without ado_IsDynamicArray are passed over as well.
  if (array->array_options.contains(ado_IsConvertedPointer)) return;
  if (array->array_options.contains(ado_IsDynamicArray)) call_range_check_helper(shortstring("kzr_dynarray_rangecheck"));
}

void tcgvecnode::emit_string_range_check() {
  // Callers come here for everything that is not a dynamic array, so static arrays and short
  // strings have to drop out without a call.
  if (!ncgmemvec_is_indexed_string(left->resultdef)) return;
  auto* string = static_cast<tstringdef*>(left->resultdef);
  call_range_check_helper(shortstring("kzr_") + string->helper_name_part() + shortstring("_rangecheck"));
}

void tcgvecnode::call_range_check_helper(const shortstring& name) {
  TAsmList* list = ncgmemvec_list();
  // The indexed pointer is the base of the element's reference (or, for a
  // constant pointer, the constant the offset started from).
  const tlocation pointer = left->location;
  const TRegister base = location.reference.base;
  // The index at the width of the helper's parameter.
  tlocation index;
  clear_location(index, LOC_CONSTANT, ncgmemvec_address_size);
  // A constant index is passed on as a constant. Any other is loaded into a new signed register,
  // which leaves the register used for addressing untouched.
  if (right->location.kind == LOC_CONSTANT) {
    index.value = right->location.value;
  } else {
    clear_location(index, LOC_REGISTER, ncgmemvec_address_size);
    index.register_ = current_hlcg->new_integer_register(list, ptr_sint_type);
    current_hlcg->load_location_to_register(list, right->resultdef, ptr_sint_type, right->location, index.register_);
  }
  // The pointer comes first and the index second. The loaders capture local variables by
  // reference, so they may run only while this function is active.
  const std::vector<thlcgobj::tparameterloader> loaders{
      [&](const TCGPara& para) {
        if (base != 0)
          current_hlcg->load_register_to_parameter(list, void_pointer_type, base, para);
        else
          current_hlcg->load_constant_to_parameter(list, void_pointer_type, pointer.value, para);
      },
      [&](const TCGPara& para) { current_hlcg->load_location_to_parameter(list, ptr_sint_type, index, para); },
  };
  current_hlcg->call_helper_with_arguments(list, name, loaders);
}

}  // namespace qxc
