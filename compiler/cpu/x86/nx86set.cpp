// The x86 `in` test and case statement, and the installation of their node
// classes.
#include "cpu/x86/nx86set.h"

#include <cstdint>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "cpu/x86/cpubase.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/pasbase.h"
#include "driver/systems.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/ncon.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// The cast is unchecked: `current_cg` must be a `tcgx86` whenever code of this unit runs.
tcgx86* x86set_cg() { return static_cast<tcgx86*>(current_cg); }

void x86set_emit(TAsmList* list, taicpu* instruction) { list->append_item(instruction); }

// A reference brought into the form the encoder takes, on a copy.
treference x86set_simple_reference(TAsmList* list, const treference& ref) {
  // Simplifying may change the reference, so it works on a copy and the node's location keeps its
  // own.
  treference simplified = ref;
  x86set_cg()->simplify_reference(list, simplified);
  return simplified;
}

bool x86set_in_register(TCGLoc kind) { return kind == LOC_REGISTER || kind == LOC_CREGISTER; }
bool x86set_in_memory(TCGLoc kind) { return kind == LOC_REFERENCE || kind == LOC_CREFERENCE; }

// The low 32 bits of a label value, as the compares take them.
aint x86set_label_value(const Tconstexprint& v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v.uvalue)); }

}  // namespace

// ---------------------------------------------------------------------------
// in

bool tx86innode::analyse_set_constant(const std::uint8_t* set, bool small_form, tsetparts& parts,
                                      std::int32_t& part_count, bool& has_ranges) {
  // An empty set would yield no runs, and `emit_compare_and_jump` reads the last run without
  // checking the count, so an empty set stops here with an internal error.
  bool empty = true;
  for (std::int32_t i = 0; i < 32 && empty; ++i) empty = set[i] == 0;
  if (empty) report_internal_error(2002072301);
  has_ranges = false;
  // On false the caller must not use the runs: it falls back to a form that tests bits.
  if (!tcginnode::analyse_set_ranges(set, parts, part_count, small_form)) return false;
  for (std::int32_t i = 0; i < part_count; ++i) has_ranges = has_ranges || parts[i].range;
  return true;
}

tnode* tx86innode::first_pass() {
  // The result is a processor flag, not a value in a register; `generate_code` picks which flag.
  expectloc = LOC_FLAGS;
  first_pass_in_place(right);
  first_pass_in_place(left);
  return nullptr;
}

namespace {

// `bt` of the bit number in a register against the set in a register or
// memory; the internal error for a set anywhere else.
void x86set_emit_bit_test(TAsmList* list, TRegister bit_number, const tlocation& set, std::int32_t error) {
  // The operand size is 32 bits in both forms, so a set in a register must fill a 32-bit register,
  // and one in memory is read in 32-bit units.
  if (x86set_in_register(set.kind))
    x86set_emit(list, taicpu::create_with_two_registers(A_BT, S_L, bit_number, set.register_));
  else if (x86set_in_memory(set.kind))
    x86set_emit(list, taicpu::create_with_register_then_reference(A_BT, S_L, bit_number,
                                                                  x86set_simple_reference(list, set.reference)));
  else
    report_internal_error(error);
}

// One `in` test's code: the form chosen for it, the types its operands'
// locations hold, and a step per form.
struct x86set_in_code {
  tx86innode& node;
  // The list is taken once, at construction, and the steps append to it.
  TAsmList* list = current_asmdata->current_list;
  tdef* const elementdef = node.left->resultdef;
  tsetdef* const setdef = static_cast<tsetdef*>(node.right->resultdef);
  bool small_form = false;
  bool jump_form = false;
  bool has_ranges = false;
  tsetparts parts{};
  std::int32_t part_count = 0;
  bool signed_element = false;
  tdef* operand_type = nullptr;
  tdef* unsigned_type = nullptr;
  TCgSize operand_size = OS_NO;
  topsize operand_opsize = S_NO;
  // What each operand's location holds now: its own type until it is
  // forced into a register of another.
  tdef* left_def = nullptr;
  tdef* right_def = nullptr;
  TCgSize element_size = OS_NO;
  std::int64_t set_base = 0;
  // Both labels stay null until `not_in_range` creates them; only the forms with a range check use
  // them.
  TAsmLabel* in_range = nullptr;
  TAsmLabel* done = nullptr;

  explicit x86set_in_code(tx86innode& n) : node(n) {}

  void choose_form();
  void generate_operands();
  void set_operand_types();
  void emit_compare_and_jump();
  void not_in_range();
  void clear_carry_to_done();
  void emit_small_set_test();
  void emit_constant_set_test();
  void emit_constant_element_test();
  void emit_bit_test();
};

// The bit test of a set of at most 32 bits is enough for an unsigned
// element below 32; a constant set of few runs is tested by compares and
// jumps.
void x86set_in_code::choose_form() {
  // An element type 0..31 qualifies, while 0..255 does not, since its values could exceed the 32
  // bits. Signed elements are left out because a negative value would need a check.
  if (is_small_set_type(setdef) && !is_signed_type(elementdef)) {
    if (elementdef->def_kind == orddef)
      small_form = constexprint_less(static_cast<torddef*>(elementdef)->high, constexprint_from_int64(32));
    else if (elementdef->def_kind == enumdef)
      small_form = static_cast<tenumdef*>(elementdef)->max_value < 32;
  }
  // Only a constant set whose value is present can become compares. `small_form` is passed on to
  // the analysis, so it must be decided first.
  if (node.right->nodetype == setconstn) {
    const auto* constant = static_cast<tsetconstnode*>(node.right);
    if (constant->value_set != nullptr)
      jump_form = tx86innode::analyse_set_constant(constant->value_set, small_form, parts, part_count, has_ranges);
  }
}

void x86set_in_code::generate_operands() {
  // In the jump form the set exists only as immediates in the compares, so no code is generated
  // for the right operand and its location must not be read later.
  if (jump_form) {
    generate_node_code(node.left);
  } else {
    order_binary_operands(&node);
    generate_node_code(node.left);
    generate_node_code(node.right);
    // Ordering may have exchanged the operands; they are put back because the later steps take the
    // element on the left and the set on the right.
    if (node.flags.contains(nf_swapped)) node.swap_operands();
  }
}

void x86set_in_code::set_operand_types() {
  // The tests work on 32 bits. A signed element is sign-extended, so a negative one becomes a
  // large number in the unsigned compares and falls outside the set.
  signed_element = is_signed_type(elementdef);
  operand_type = integer_type_for_ordtype(signed_element ? s32bit : u32bit);
  unsigned_type = integer_type_for_ordtype(u32bit);
  operand_size = signed_element ? OS_S32 : OS_32;
  operand_opsize = tcgsize_to_opsize[operand_size];
  left_def = elementdef;
  right_def = setdef;
  // Remembered before any forced load, because the jump form and the in-place memory compare need
  // the size the element was generated with.
  element_size = node.left->location.size;
  set_base = setdef->set_base;

  const TCGLoc left_kind = node.left->location.kind;
  // Later steps handle an element only as a constant, in a register or in memory; whatever else
  // comes out of the operand is loaded here. `left_def` has to follow each such load.
  if (left_kind != LOC_CONSTANT && !x86set_in_register(left_kind) && !x86set_in_memory(left_kind)) {
    current_hlcg->force_location_into_register(list, node.left->location, left_def, operand_type, true);
    left_def = operand_type;
  }
  // A set held in part of a register cannot be an operand of `bt` or `test`, so it is loaded into
  // a register of its own.
  if (!jump_form && (node.right->location.kind == LOC_SUBSETREG || node.right->location.kind == LOC_CSUBSETREG)) {
    current_hlcg->force_location_into_register(list, node.right->location, right_def, operand_type, true);
    right_def = operand_type;
  }
}

// The runs of a constant set as compares and jumps to one label.
void x86set_in_code::emit_compare_and_jump() {
  // The subtractions below change this register in place, so after the first run with a nonzero
  // start it no longer holds the element itself.
  current_hlcg->force_location_into_register(list, node.left->location, left_def, operand_type, false);
  const TRegister element = node.left->location.register_;
  clear_location(node.location, LOC_FLAGS, OS_NO);
  // A range compare answers in the carry and a single-value compare in the zero flag. As soon as
  // one range is present, the carry has to serve for both.
  node.location.resflags = has_ranges ? F_C : F_E;
  TAsmLabel* hit = nullptr;
  current_asmdata->create_jump_label(hit);
  std::int32_t adjustment = 0;
  // The register holds the element minus `adjustment` at the top of each round. For the set 3..5,
  // 9 the code subtracts 3, jumps if below 3, then compares with 6. Element 5 gives 2 and hits,
  // element 9 gives 6 and hits, element 2 wraps to a huge unsigned number and misses both.
  for (std::int32_t i = 0; i < part_count; ++i) {
    const tsetpart& part = parts[i];
    if (part.range && part.stop - part.start == 255 && element_size == OS_8) {
      // Every value of a byte is a member.
      x86set_emit(list, taicpu::create_without_operands(A_STC, S_NO));
      current_hlcg->jump_always(list, hit);
    } else if (part.range) {
      // One unsigned compare checks both ends of the run: values under the start wrap round to
      // large numbers. A taken jump arrives with the carry set by the compare.
      if (part.start != 0)
        current_cg->operation_constant_register(list, OP_SUB, operand_size, part.start - adjustment, element);
      adjustment = part.start;
      current_cg->compare_constant_register_and_branch(list, operand_size, OC_B, part.stop - part.start + 1,
                                                       element, hit);
    } else {
      // The flags are marked as in use from the compare to the jump, so that nothing put between
      // them may destroy them.
      current_cg->mark_register_allocated(list, NR_EFLAGS);
      x86set_emit(list, taicpu::create_with_constant_then_register(A_CMP, operand_opsize,
                                                                   part.stop - adjustment, element));
      // stc leaves the zero flag alone: with ranges about, the carry is
      // the answer on every path to the common label.
      if (has_ranges) x86set_emit(list, taicpu::create_without_operands(A_STC, S_NO));
      current_hlcg->jump_on_flags(list, F_E, hit);
      current_cg->mark_register_released(list, NR_EFLAGS);
    }
  }
  // If the last run is a single value, its compare may leave the carry set for a smaller element:
  // after the subtraction above, element 4 gives 1, and 1 against 6 borrows. A last range needs no
  // `clc`, since a jump not taken means no borrow.
  if (has_ranges && !parts[part_count - 1].range)
    x86set_emit(list, taicpu::create_without_operands(A_CLC, S_NO));
  current_hlcg->emit_label(list, hit);
}

void x86set_in_code::not_in_range() {
  // Only creates the two labels and emits nothing. The range check jumps to `in_range`, and
  // `clear_carry_to_done` places that label.
  current_asmdata->create_jump_label(in_range);
  current_asmdata->create_jump_label(done);
}

void x86set_in_code::clear_carry_to_done() {
  // Reached when the range check did not jump: a clear carry means not a member, and the bit test
  // is skipped. The caller must place `done` after its `bt`.
  x86set_emit(list, taicpu::create_without_operands(A_CLC, S_NO));
  current_hlcg->jump_always(list, done);
  current_hlcg->emit_label(list, in_range);
}

// A set of at most 32 bits and an unsigned element below 32: `test` of a
// mask for a constant element, else `bt`.
void x86set_in_code::emit_small_set_test() {
  tlocation& left_loc = node.left->location;
  tlocation& right_loc = node.right->location;
  if (left_loc.kind == LOC_CONSTANT) {
    // `test` leaves a nonzero result exactly when the bit is set, hence the flag. With base 0,
    // element 5 gives the mask 32.
    node.location.resflags = F_NE;
    const auto mask = static_cast<std::int32_t>(
        std::uint32_t{1} << (static_cast<std::uint64_t>(left_loc.value - set_base) & 31));
    const topsize set_opsize = tcgsize_to_opsize[right_loc.size];
    if (x86set_in_register(right_loc.kind))
      x86set_emit(list, taicpu::create_with_constant_then_register(A_TEST, set_opsize, mask, right_loc.register_));
    else if (x86set_in_memory(right_loc.kind))
      x86set_emit(list, taicpu::create_with_constant_then_reference(
                            A_TEST, set_opsize, mask, x86set_simple_reference(list, right_loc.reference)));
    else
      report_internal_error(200203312);
    return;
  }
  current_hlcg->force_location_into_register(list, left_loc, left_def, unsigned_type, true);
  left_def = unsigned_type;
  // The bit number counts from the set's base. No range check follows, because `choose_form`
  // admitted only unsigned elements below 32.
  subtract_constant_from_register_location(list, unsigned_type, left_loc, set_base);
  // `bt` has no byte form, and a 32-bit one on a set of 1 or 2 bytes in memory would read past it.
  // A constant set is neither in a register nor in memory, so it is loaded too.
  if (tcgsize_byte_size[right_loc.size] < 4 || right_loc.kind == LOC_CONSTANT) {
    current_hlcg->force_location_into_register(list, right_loc, right_def, unsigned_type, true);
    right_def = unsigned_type;
  }
  node.location.resflags = F_C;
  x86set_emit_bit_test(list, left_loc.register_, right_loc, 2002032210);
}

// A constant set of too many runs: only elements 0 to 31 above the base
// can be members, tested in the constant loaded into a register.
void x86set_in_code::emit_constant_set_test() {
  tlocation& left_loc = node.left->location;
  node.location.resflags = F_C;
  not_in_range();
  // A constant element has no register or memory to compare, and a nonzero base has to be
  // subtracted in a register. Otherwise an element in memory can be compared where it is.
  if (left_loc.kind == LOC_CONSTANT || set_base != 0) {
    current_hlcg->force_location_into_register(list, left_loc, left_def, operand_type, true);
    left_def = operand_type;
    subtract_constant_from_register_location(list, operand_type, left_loc, set_base);
  }
  TRegister bit_number = 0;
  if (x86set_in_register(left_loc.kind)) {
    // The bit number gets its own 32-bit register. The check is unsigned, so an element of -1
    // counts as 4294967295 and is refused along with those above 31.
    bit_number = current_hlcg->new_integer_register(list, operand_type);
    current_hlcg->move_register_to_register(list, left_def, operand_type, left_loc.register_, bit_number);
    current_cg->compare_constant_register_and_branch(list, operand_size, OC_BE, 31, bit_number, in_range);
    clear_carry_to_done();
  } else {
    // The compare uses the element's own size so that only its bytes are read. The load into a
    // register comes after the check, on the path where the value is 0 to 31.
    const treference element_ref = x86set_simple_reference(list, left_loc.reference);
    current_cg->mark_register_allocated(list, NR_EFLAGS);
    x86set_emit(list, taicpu::create_with_constant_then_reference(A_CMP, tcgsize_to_opsize[element_size], 31,
                                                                  element_ref));
    current_hlcg->jump_on_flags(list, F_BE, in_range);
    current_cg->mark_register_released(list, NR_EFLAGS);
    clear_carry_to_done();
    bit_number = current_cg->new_integer_register(list, OS_32);
    current_cg->load_reference_to_register(list, tcgsize_unsigned[element_size], OS_32, left_loc.reference,
                                           bit_number);
  }
  // With a register operand `bt` takes the bit number modulo 32, so 33 would test bit 1; the range
  // check before it rules that out. At `done` the carry holds the answer from either path.
  const TRegister members = current_cg->new_integer_register(list, OS_32);
  current_cg->load_constant_to_register(list, OS_32, static_cast<aint>(node.right->location.value), members);
  x86set_emit(list, taicpu::create_with_two_registers(A_BT, S_L, bit_number, members));
  current_hlcg->emit_label(list, done);
}

// A constant element: `test` of its bit in its byte of memory or in the
// register.
void x86set_in_code::emit_constant_element_test() {
  tlocation& right_loc = node.right->location;
  const std::int64_t value = node.left->location.value;
  // The constant must fall into the bytes the set occupies, otherwise this is an internal error.
  // Testing against the base first keeps the unsigned difference from wrapping.
  if (value < set_base ||
      (static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(set_base)) / 8 >=
          static_cast<std::uint64_t>(setdef->byte_size()))
    report_internal_error(2007020201);
  const auto bit = static_cast<std::uint64_t>(value - set_base);
  node.location.resflags = F_NE;
  // Only the byte with the bit is tested: bit 13 lies in byte 1 under the mask 32.
  if (x86set_in_memory(right_loc.kind)) {
    treference byte_ref = right_loc.reference;
    byte_ref.offset = wrap_add(byte_ref.offset, static_cast<aint>(bit >> 3));
    x86set_emit(list, taicpu::create_with_constant_then_reference(A_TEST, S_B, static_cast<std::int32_t>(1u << (bit & 7)),
                                                                  x86set_simple_reference(list, byte_ref)));
  } else if (x86set_in_register(right_loc.kind)) {
    // In a register the mask covers the whole operand, so bit 13 gives 8192.
    x86set_emit(list, taicpu::create_with_constant_then_register(
                          A_TEST, tcgsize_to_opsize[right_loc.size],
                          static_cast<std::int32_t>(std::uint32_t{1} << (bit & 31)), right_loc.register_));
  } else {
    report_internal_error(2007051901);
  }
}

// `bt` of the element's bit number, guarded where the element's type
// reaches beyond the set.
void x86set_in_code::emit_bit_test() {
  tlocation& left_loc = node.left->location;
  tlocation& right_loc = node.right->location;
  current_hlcg->force_location_into_register(list, left_loc, left_def, operand_type, true);
  left_def = operand_type;
  subtract_constant_from_register_location(list, operand_type, left_loc, set_base);
  // `bt` is emitted with 32-bit operands, so a set in a register is brought to that size; a set in
  // memory stays where it is.
  if (x86set_in_register(right_loc.kind)) {
    current_hlcg->force_location_into_register(list, right_loc, right_def, operand_type, true);
    right_def = operand_type;
  }
  // Elements the set cannot hold must not reach the bit test, which reads
  // memory beyond the set for them.
  bool guard = signed_element;
  // The guard is dropped only if the declared range of the element lies within the set's base and
  // maximum: 0..255 against a set of 0..99 needs it, 0..50 does not.
  if (elementdef->def_kind == orddef) {
    const auto* ord = static_cast<torddef*>(elementdef);
    guard = guard || constexprint_less(ord->low, constexprint_from_int64(set_base)) ||
            constexprint_greater(ord->high, constexprint_from_int64(setdef->set_max));
  } else if (elementdef->def_kind == enumdef) {
    const auto* en = static_cast<tenumdef*>(elementdef);
    guard = guard || en->min_value < set_base || en->max_value > setdef->set_max;
  }
  node.location.resflags = F_C;
  if (guard) {
    not_in_range();
    // The base is already subtracted, so one unsigned compare with the width of the set covers
    // both ends; smaller elements have wrapped to large numbers.
    current_cg->compare_constant_register_and_branch(list, operand_size, OC_BE, setdef->set_max - set_base,
                                                     left_loc.register_, in_range);
    clear_carry_to_done();
  }
  // The two error numbers tell whether the guard was emitted when the set turned up in an
  // unexpected location.
  x86set_emit_bit_test(list, left_loc.register_, right_loc, guard ? 2007020301 : 2007020302);
  if (guard) current_hlcg->emit_label(list, done);
}

}  // namespace

void tx86innode::generate_code() {
  // The order of the steps matters: the form decides which operands are generated, and the operand
  // types are read from the locations those leave behind.
  x86set_in_code code(*this);
  code.choose_form();
  code.generate_operands();
  // After a failure the operands' locations cannot be relied on, so nothing more is emitted.
  if (code_generation_failed) return;
  code.set_operand_types();
  // This form sets up the result location itself and returns before the release below, as its set
  // operand was never generated.
  if (code.jump_form) {
    code.emit_compare_and_jump();
    return;
  }
  clear_location(location, LOC_FLAGS, OS_NO);
  // The order of the tests counts: when set and element are both constant outside the small form,
  // the constant set step takes them and loads the element into a register.
  if (code.small_form)
    code.emit_small_set_test();
  else if (right->location.kind == LOC_CONSTANT)
    code.emit_constant_set_test();
  else if (left->location.kind == LOC_CONSTANT)
    code.emit_constant_element_test();
  else
    code.emit_bit_test();
  release_location_temp(code.list, right->location);
}

// ---------------------------------------------------------------------------
// case

bool tx86casenode::jump_tables_supported() { return true; }

void tx86casenode::emit_jump_table_case(pcaselabel root, std::int64_t lowest, std::int64_t highest) {
  TAsmList* list = current_asmdata->current_list;
  TCgSize size = tcgsize_of_type(operand_def);
  std::int64_t table_start = lowest;
  // Subtracting the lowest label lets one unsigned compare catch both sides. For labels 3 to 7 a
  // selector of 2 wraps to a huge number, 8 gives 5, and both exceed 4 and go to the else block.
  // The selector register is changed by this.
  if (!jump_table_without_range) {
    current_cg->operation_constant_register(list, OP_SUB, size, lowest, selector_register);
    current_cg->compare_constant_register_and_branch(list, size, OC_A, wrap_sub(highest, lowest), selector_register,
                                                     else_label);
    table_start = 0;
    // The selector now counts from 0, so widening it must not bring in a sign.
    size = tcgsize_unsigned[size];
  }
  TAsmLabel* table = nullptr;
  current_asmdata->create_data_label(table);
  // The index zero-extended after the range check, sign-extended without.
  const TRegister index = current_cg->resize_register(list, selector_register, OS_32);
  current_cg->move_register_to_register(list, size, OS_32, selector_register, index);
  treference entry;
  // The offset makes the entry of the lowest value the first one. Without the range check and with
  // a lowest label of 3 it is -12, so selector 3 addresses -12 + 3 * 4 = 0. After the check it is
  // 0.
  make_symbol_reference(entry, table, static_cast<std::int32_t>(wrap_mul(table_start, std::int64_t{-4})), 4, {});
  entry.index = index;
  entry.scale_factor = 4;

  const bool apple = target_system.system == system_i386_darwin || target_system.system == system_i386_iphonesim;
  const bool got_relative = current_settings.module_switches.contains(cs_create_pic) && !apple;
  // These entries hold distances from the global offset table, so the entry is loaded and the
  // table's register added before the jump. Otherwise the processor jumps straight through the
  // entry.
  if (got_relative) {
    const TRegister target = current_cg->new_address_register(list, OS_32);
    current_cg->load_reference_to_register(list, OS_32, OS_32, entry, target);
    current_cg->operation_register_register(list, OP_ADD, OS_32, current_procinfo->got_register, target);
    x86set_emit(list, taicpu::create_with_register(A_JMP, S_NO, target));
  } else {
    x86set_emit(list, taicpu::create_with_reference(A_JMP, S_NO, x86set_simple_reference(list, entry)));
  }

  TAsmList* data = apple ? current_asmdata->lists[al_const] : current_procinfo->data;
  append_section_with_alignment(data, sec_rodata, current_procinfo->procdef->assembler_name(), 4, secorder_default);
  data->append_item(tai_label::create_for_label(table));
  // The entry kind has to match the jump emitted above: offsets for the form that adds the table
  // register, full addresses for the jump through memory.
  const taiconst_type entry_kind = got_relative ? aitconst_gotoff_symbol : aitconst_32bit;
  auto add_entry = [&](TAsmLabel* target) {
    data->append_item(tai_const::new_typed_symbol_address(entry_kind, target));
  };
  // One entry per value from the lowest label to the highest, the holes
  // pointing to the else block.
  std::int64_t last = std::int64_t{static_cast<std::int32_t>(lowest)} - 1;
  // Labels must come in ascending order, as an entry's position is its value. Labels 3 and 5..6
  // give the block of 3, the else block for 4, then the block of 5..6 twice.
  for (pcaselabel label : case_labels_in_order(root)) {
    const std::int64_t low = x86set_label_value(label->low_value);
    const std::int64_t high = x86set_label_value(label->high_value);
    for (std::int64_t v = last + 1; v < low; ++v) add_entry(else_label);
    TAsmLabel* block = label_of_case_block(label->block_index);
    for (std::int64_t v = low; v <= high; ++v) add_entry(block);
    last = high;
  }
}

void tx86casenode::emit_test_sequence(pcaselabel root) {
  // The running subtraction below starts from 0 and counts upwards, so a signed selector with a
  // negative lowest label takes the other sequence.
  if (with_sign && constexprint_less(lowest_label, constexprint_from_int64(0))) {
    emit_label_test_sequence(root);
    return;
  }
  TAsmList* list = current_asmdata->current_list;
  const TCgSize size = tcgsize_of_type(operand_def);
  const topsize opsize = tcgsize_to_opsize[size];
  const TResFlags flag_less = with_sign ? F_L : F_B;
  const TResFlags flag_less_equal = with_sign ? F_LE : F_BE;
  Tconstexprint type_low;
  Tconstexprint type_high;
  type_value_range(left->resultdef, type_low, type_high);

  // A subtraction whose borrow the unsigned jump after it reads: never a
  // decrement, which leaves the carry alone.
  auto subtract = [&](aint value) {
    // Signed jumps read the sign and overflow flags, which a decrement does set, so only the
    // unsigned case must insist on `sub`.
    if (!with_sign && value == 1)
      x86set_emit(list, taicpu::create_with_constant_then_register(A_SUB, opsize, 1, selector_register));
    else
      current_cg->operation_constant_register(list, OP_SUB, size, value, selector_register);
  };

  // The selector register holds the selector minus `last` after each label. For unsigned labels 2
  // and 4..6, selector 5 becomes 3, then 1, then borrows on the final 2 and jumps to the block of
  // 4..6.
  aint last = 0;
  bool last_was_range = false;
  bool first = true;
  for (pcaselabel label : case_labels_in_order(root)) {
    const aint low = x86set_label_value(label->low_value);
    const aint high = x86set_label_value(label->high_value);
    TAsmLabel* block = label_of_case_block(label->block_index);
    // Selectors below the first label leave here, so the first range needs no jump after its
    // subtraction. The compare is not needed if the label starts at the type's lowest value.
    if (first && constexprint_greater(label->low_value, type_low))
      current_cg->compare_constant_register_and_branch(list, size, less_condition, low, selector_register,
                                                       else_label);
    if (constexprint_equal(label->low_value, label->high_value)) {
      // A first label of 0 equals the initial `last`: no subtraction takes place that would set
      // the flags, so the value is compared with 0.
      if (low == last) {
        current_cg->compare_constant_register_and_branch(list, size, OC_EQ, 0, selector_register, block);
      } else {
        current_cg->operation_constant_register(list, OP_SUB, size, wrap_sub(low, last), selector_register);
        current_hlcg->jump_on_flags(list, F_E, block);
      }
      last = low;
      last_was_range = false;
    } else {
      // The subtraction is left out only when the range starts at 0 and 0 is the type's lowest
      // value; the register then already counts from the start of the range.
      if (first) {
        if (constexprint_greater(label->low_value, type_low) ||
            !constexprint_equal(type_low, constexprint_from_int64(0)))
          current_cg->operation_constant_register(list, OP_SUB, size, low, selector_register);
      } else {
        const aint gap = wrap_sub(low, last);
        subtract(gap);
        // Directly after a range, selectors up to its end have already jumped away, so with a gap
        // of 1 nothing smaller can be left. After a single value, smaller selectors may still be
        // around and the jump is needed.
        if (gap != 1 || !last_was_range) current_hlcg->jump_on_flags(list, flag_less, else_label);
      }
      // The register now counts from the end of the range: selectors inside give 0 or less, which
      // the flags of this subtraction report.
      subtract(wrap_sub(high, low));
      current_hlcg->jump_on_flags(list, flag_less_equal, block);
      last = high;
      last_was_range = true;
    }
    first = false;
  }
  current_hlcg->jump_always(list, else_label);
}

void tx86casenode::emit_label_tree_branches(pcaselabel node, const Tconstexprint& parent_bound) {
  TAsmList* list = current_asmdata->current_list;
  list->append_item(
      alignment_item_class->create_with_alignment(static_cast<std::uint8_t>(current_settings.alignment.jump_align)));
  // The parent's compares jump to this label, so the code labels of the tree must exist before the
  // recursion starts.
  current_hlcg->emit_label(list, node->code_label);
  // Without a child on one side, no label can match there and the selector goes to the else block.
  TAsmLabel* less_target = node->below != nullptr ? node->below->code_label : else_label;
  TAsmLabel* greater_target = node->above != nullptr ? node->above->code_label : else_label;
  const TResFlags flag_greater = with_sign ? F_G : F_A;
  const aint low = static_cast<aint>(node->low_value.svalue);
  const aint high = static_cast<aint>(node->high_value.svalue);
  const Tconstexprint one = constexprint_from_int64(1);
  // `parent_bound` is the parent's edge that faces this node. Under a parent 1..4 the node 5..9
  // gets the bound 4, and since 5 - 1 = 4 no smaller selector can arrive, so that compare is
  // dropped.
  const bool below_open = !constexprint_equal(constexprint_subtract(node->low_value, one), parent_bound);
  const bool above_open = !constexprint_equal(constexprint_add(node->high_value, one), parent_bound);
  if (constexprint_equal(node->low_value, node->high_value)) {
    // The two targets are the same only when both are the else block, so one test for inequality
    // replaces the two jumps.
    if (less_target == greater_target) {
      current_hlcg->compare_constant_register_and_branch(list, operand_def, OC_NE, low, selector_register,
                                                         less_target);
    } else {
      if (below_open)
        current_hlcg->compare_constant_register_and_branch(list, operand_def, less_condition, low, selector_register,
                                                           less_target);
      if (above_open) {
        // The second jump can reuse the flags only if the first compare was emitted; otherwise it
        // needs a compare of its own.
        if (below_open)
          current_hlcg->jump_on_flags(list, flag_greater, greater_target);
        else
          current_hlcg->compare_constant_register_and_branch(list, operand_def, greater_condition, low,
                                                             selector_register, greater_target);
      }
    }
  } else {
    // The two ends of a range are different constants, so each open side has its own compare and
    // no flags are shared.
    if (below_open)
      current_hlcg->compare_constant_register_and_branch(list, operand_def, less_condition, low, selector_register,
                                                         less_target);
    if (above_open)
      current_hlcg->compare_constant_register_and_branch(list, operand_def, greater_condition, high,
                                                         selector_register, greater_target);
  }
  // Only selectors equal to the value or inside the range are left at this point.
  current_hlcg->jump_always(list, label_of_case_block(node->block_index));
  // Each child is given the edge of this node that lies on its side, which is what lets it drop a
  // needless compare.
  if (node->below != nullptr) emit_label_tree_branches(node->below, node->low_value);
  if (node->above != nullptr) emit_label_tree_branches(node->above, node->high_value);
}

// ---------------------------------------------------------------------------
// Class records

namespace {

// `innode_class` and `casenode_class` will point at these records, so they have static storage.
tinnode_class nx86set_in_record{};
tcasenode_class nx86set_case_record{};

}  // namespace

void nx86set_initialisation() {
  // The record is written as a whole and takes nothing over from the one installed before. The
  // general binary creator ignores the node type it is given, as this class stands for a single
  // operator.
  nx86set_in_record = {{{tx86innode::static_class(), bare_node<tx86innode>, load_node<tx86innode>},
                        [](tnodetype, tnode* l, tnode* r) -> tbinopnode* { return new tx86innode(l, r); }},
                       [](tnode* element, tnode* set) -> tinnode* { return new tx86innode(element, set); }};
  innode_class = &nx86set_in_record;

  // The case record is replaced in the same way; nodes created through `casenode_class` from here
  // on are of the x86 class.
  nx86set_case_record = {{tx86casenode::static_class(), bare_node<tx86casenode>, load_node<tx86casenode>},
                         [](tnode* selector) -> tcasenode* { return new tx86casenode(selector); }};
  casenode_class = &nx86set_case_record;
}

}  // namespace qxc
