// The code generation of set elements, `in` and the case statement, and
// the installation of their node classes.
#include "ncg/ncgset.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/tgobj.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/pasbase.h"
#include "nodes/ncon.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Appends an item built from the `jump_align` setting. The callers place it right before a label
// that is reached by jumps, so the padding falls between the code above and the label.
void ncgset_append_jump_alignment(TAsmList* list) {
  list->append_item(
      alignment_item_class->create_with_alignment(static_cast<std::uint8_t>(current_settings.alignment.jump_align)));
}

tdef* ncgset_signed32_def() { return integer_type_for_ordtype(s32bit); }
tdef* ncgset_unsigned32_def() { return integer_type_for_ordtype(u32bit); }

// The payload of a label value as the 64-bit constant the code generators
// take (unsigned values above 2^63 wrap, as the registers do).
aint ncgset_label_constant(const Tconstexprint& v) { return static_cast<aint>(v.svalue); }

}  // namespace

// Walks the tree in order with an explicit stack instead of recursion, so the depth of an
// unbalanced label tree costs heap and not call stack. A root 5 with 2 below and 9 above gives 2,
// 5, 9, and a null root gives an empty vector. The vector holds the node pointers themselves, so a
// caller may relink the nodes afterwards without losing the order.
std::vector<pcaselabel> case_labels_in_order(pcaselabel root) {
  std::vector<pcaselabel> result;
  std::vector<pcaselabel> pending;
  pcaselabel current = root;
  while (current != nullptr || !pending.empty()) {
    while (current != nullptr) {
      pending.push_back(current);
      current = current->below;
    }
    current = pending.back();
    pending.pop_back();
    result.push_back(current);
    current = current->above;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Set elements

void tcgsetelementnode::generate_code() {
  // The node has no code of its own: it takes over the location of its left operand. A right
  // operand (a range of elements) is not handled here and stops with an internal error.
  if (right != nullptr) report_internal_error(2015111106);
  generate_node_code(left);
  location = left->location;
}

// ---------------------------------------------------------------------------
// in

bool tcginnode::analyse_set_ranges(const std::uint8_t* set, tsetparts& ranges, std::int32_t& count, bool small) {
  // Both outputs are reset first. On a false return they hold only the runs found before the limit
  // was reached and must not be used. An empty set returns true with a count of 0.
  ranges = tsetparts{};
  count = 0;
  std::int32_t limit = 5;
  if (small)
    limit = 3;
  else if (current_settings.optimizer_switches.contains(cs_opt_size))
    limit = 8;
  // Elements are visited in ascending order, so the runs come out ascending and disjoint, which
  // the subtracting tests in `generate_code` rely on. The set {1, 2, 3, 7} gives the range 1..3
  // and the single element 7, with a count of 2.
  for (std::int32_t element = 0; element < 256; ++element) {
    // Bit `element & 7` of byte `element >> 3` is the member flag: element 10 is bit 2 of byte 1.
    if ((set[element >> 3] & (1u << (element & 7))) == 0) continue;
    // The sum is computed as an int, so a run that ends at 255 yields 256 and does not wrap to 0.
    if (count > 0 && ranges[count - 1].stop + 1 == element) {
      tsetpart& last = ranges[count - 1];
      // A run starts as a single element with only `stop` set. The second adjacent element turns
      // it into a range, and the old `stop` becomes its `start`, so `start` has a meaning only
      // when `range` is true.
      if (!last.range) {
        last.range = true;
        last.start = last.stop;
      }
      last.stop = static_cast<std::uint8_t>(element);
      continue;
    }
    // The test comes before the write, so the count stays within the limit. No limit may exceed
    // `max_set_parts`, the size of the array.
    if (count >= limit) return false;
    ranges[count].range = false;
    ranges[count].stop = static_cast<std::uint8_t>(element);
    ++count;
  }
  return true;
}

// Called from both `first_pass` and `generate_code`, which must get the same answer, since the
// first announces the jump location that the second delivers. `small` is set even when the result
// is false, because `generate_code` then uses it to choose between the two bit tests. The runs are
// filled in only for a constant right operand that has a value.
bool tcginnode::use_jump_tests(tsetparts& ranges, std::int32_t& count, bool& small) {
  small = false;
  tdef* elementdef = left->resultdef;
  // A small-set test has no bounds check, so it requires an unsigned element type whose highest
  // value is below 32. A type 0..31 qualifies, while 0..32 does not.
  if (is_small_set_type(right->resultdef) && !is_signed_type(elementdef)) {
    if (elementdef->def_kind == orddef) {
      const Tconstexprint high = static_cast<torddef*>(elementdef)->high;
      small = constexprint_less(high, constexprint_from_int64(32));
    } else if (elementdef->def_kind == enumdef) {
      small = static_cast<tenumdef*>(elementdef)->max_value < 32;
    }
  }
  if (right->nodetype != setconstn) return false;
  const auto* set = static_cast<tsetconstnode*>(right);
  if (set->value_set == nullptr) return false;
  return analyse_set_ranges(set->value_set, ranges, count, small);
}

tnode* tcginnode::first_pass() {
  // The inherited pass may replace the whole node. The replacement is returned at once, as the
  // choice of jump tests would concern a node that is no longer used.
  tnode* replacement = tinnode::first_pass();
  if (replacement != nullptr) return replacement;
  tsetparts ranges;
  std::int32_t count = 0;
  bool small = false;
  // Tells the parent node that the result arrives as a pair of jump labels and not in a register.
  // A parent that checks its operands as the nodes here do reports an internal error when the two
  // disagree.
  if (use_jump_tests(ranges, count, small)) expectloc = LOC_JUMP;
  return nullptr;
}

// Leaves the tested bit in a new register of the result type. A constant element has the base
// subtracted at compile time. Any other element is loaded and reduced by emitted code. No bounds
// test is emitted, so the caller must have established `small` first.
void tcginnode::generate_in_small_set(tdef* elementdef, std::int64_t setbase) {
  TAsmList* list = current_asmdata->current_list;
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  location.register_ = current_hlcg->new_integer_register(list, resultdef);
  if (left->location.kind == LOC_CONSTANT) {
    current_hlcg->test_bit_constant_index_in_location(list, right->resultdef, resultdef,
                                                      wrap_sub(left->location.value, setbase), right->location,
                                                      location.register_);
    return;
  }
  current_hlcg->force_location_into_register(list, left->location, left->resultdef, elementdef, false);
  subtract_constant_from_register_location(list, elementdef, left->location, setbase);
  current_hlcg->test_bit_register_index_in_location(list, elementdef, right->resultdef, resultdef,
                                                    left->location.register_, right->location,
                                                    location.register_);
}

void tcginnode::generate_code() {
  TAsmList* list = current_asmdata->current_list;
  tsetparts ranges;
  std::int32_t count = 0;
  bool small = false;
  // The strategy is fixed before any operand is generated, because it decides whether the set is
  // generated at all and whether the operands may change places.
  const bool jump_tests = use_jump_tests(ranges, count, small);
  tdef* const compare_def = is_signed_type(left->resultdef) ? ncgset_signed32_def() : ncgset_unsigned32_def();
  tdef* const bit_def = ncgset_unsigned32_def();

  // For jump tests the operands keep their order: only the left one is generated, and it has to be
  // the element. For the bit tests the exchange is allowed and is recorded in `nf_swapped`.
  if (!jump_tests) order_binary_operands(this);
  // The operands in the order chosen; after an exchange the element is the
  // right operand.
  tnode* const element = flags.contains(nf_swapped) ? right : left;
  generate_node_code(left);
  // After an exchange the element is the right operand and has no location yet, so this check is
  // limited to an element on the left. The same check after the right operand covers both cases.
  if ((element->expectloc == LOC_JUMP) != (element->location.kind == LOC_JUMP) && element == left)
    report_internal_error(2007070101);
  if (!jump_tests) generate_node_code(right);
  if ((element->expectloc == LOC_JUMP) != (element->location.kind == LOC_JUMP)) report_internal_error(2007070101);
  if (code_generation_failed) return;
  // From here on `left` is the element and `right` the set again, whatever the order of generation
  // was.
  if (flags.contains(nf_swapped)) swap_operands();

  auto* setdef = static_cast<tsetdef*>(right->resultdef);
  const std::int64_t setbase = setdef->set_base;
  const std::int64_t setmax = setdef->set_max;

  if (jump_tests) {
    TAsmLabel* true_label = nullptr;
    TAsmLabel* false_label = nullptr;
    current_asmdata->create_jump_label(true_label);
    current_asmdata->create_jump_label(false_label);
    make_jump_location(location, true_label, false_label);
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, compare_def, false);
    const bool byte_element = tcgsize_of_type(left->resultdef) == OS_8;
    // `last` is the amount already subtracted from the element register. Later constants are
    // reduced by it. For the set {3, 10..20, 30} the tests are: equal to 3, subtract 10 and below
    // 11, then equal to 20 (30 - 10).
    std::int64_t last = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      const tsetpart& part = ranges[i];
      // Each byte value is a member of the run 0..255, so the answer is known without a
      // comparison.
      if (part.range && byte_element && part.stop - part.start == 255) {
        current_hlcg->jump_always(list, location.true_label);
      } else if (part.range) {
        // Runs ascend, so a run that starts at 0 is the first one and nothing has been subtracted
        // yet. The register then already holds the offset from the start.
        if (part.start != 0) {
          // A register variable keeps its value: the first reduction
          // copies it into a fresh register, later ones reduce the copy.
          subtract_constant_from_register_location(list, compare_def, left->location, part.start - last);
          last = part.start;
        }
        // One unsigned comparison covers both bounds. For the run 10..20 the element 5 becomes 5 -
        // 10, which wraps to a huge unsigned value and is not below 11. This holds for a signed
        // element type too, as the condition is the unsigned one.
        current_hlcg->compare_constant_register_and_branch(list, compare_def, OC_B, part.stop - part.start + 1,
                                                           left->location.register_, location.true_label);
      } else {
        current_hlcg->compare_constant_register_and_branch(list, compare_def, OC_EQ, part.stop - last,
                                                           left->location.register_, location.true_label);
      }
    }
    // Reached when no run matched. With an empty set this jump is the only test code.
    current_hlcg->jump_always(list, location.false_label);
  } else if (small) {
    generate_in_small_set(compare_def, setbase);
  } else {
    // The bit is fetched into a 32-bit register whatever the result type is. The shared end of
    // this branch converts it to the size of the result.
    clear_location(location, LOC_REGISTER, OS_32);
    location.register_ = current_hlcg->new_integer_register(list, bit_def);
    if (right->location.kind == LOC_CONSTANT) {
      // The set's value is in the instruction: only elements 0 to 31 above
      // the base can be members.  The bound is compared unsigned, so that a
      // negative element is outside too.
      current_hlcg->force_location_into_register(list, left->location, left->resultdef, bit_def, false);
      subtract_constant_from_register_location(list, bit_def, left->location, setbase);
      TAsmLabel* test_label = nullptr;
      TAsmLabel* done_label = nullptr;
      current_asmdata->create_jump_label(test_label);
      current_asmdata->create_jump_label(done_label);
      current_hlcg->compare_constant_register_and_branch(list, bit_def, OC_BE, 31, left->location.register_,
                                                         test_label);
      // An element out of bounds gives 0 without touching the set. Both paths write the same
      // register before they meet at the done label.
      current_hlcg->load_constant_to_register(list, bit_def, 0, location.register_);
      current_hlcg->jump_always(list, done_label);
      current_hlcg->emit_label(list, test_label);
      current_hlcg->test_bit_register_index_in_location(list, bit_def, right->resultdef, bit_def,
                                                        left->location.register_, right->location,
                                                        location.register_);
      current_hlcg->emit_label(list, done_label);
    } else if (left->location.kind == LOC_CONSTANT) {
      const std::int64_t element_value = left->location.value;
      // The element and the set's size are both known, so an element outside the stored bytes is
      // an internal error and not a run-time test. With base 0 and 32 bytes, element 300 would lie
      // in byte 37 and is rejected. The comparison with the base comes first, since the unsigned
      // difference would wrap for a lower element.
      if (element_value < setbase ||
          (static_cast<std::uint64_t>(element_value) - static_cast<std::uint64_t>(setbase)) / 8 >=
              static_cast<std::uint64_t>(setdef->byte_size()))
        report_internal_error(2007020402);
      current_hlcg->test_bit_constant_index_in_location(list, right->resultdef, bit_def, element_value - setbase,
                                                        right->location, location.register_);
    } else {
      current_hlcg->force_location_into_register(list, left->location, left->resultdef, compare_def, false);
      subtract_constant_from_register_location(list, compare_def, left->location, setbase);
      // The bounds test is left out when the element type cannot leave the set's range. For a set
      // 0..255, an unsigned element type 0..255 needs no guard, while 0..65535 does. A signed
      // comparison type forces the guard whatever the declared bounds are.
      bool guard = is_signed_type(compare_def);
      tdef* elementdef = left->resultdef;
      if (elementdef->def_kind == orddef) {
        const auto* ord = static_cast<torddef*>(elementdef);
        guard = guard || constexprint_less(ord->low, constexprint_from_int64(setbase)) ||
                constexprint_greater(ord->high, constexprint_from_int64(setmax));
      } else if (elementdef->def_kind == enumdef) {
        const auto* en = static_cast<tenumdef*>(elementdef);
        guard = guard || en->min_value < setbase || en->max_value > setmax;
      }
      TAsmLabel* test_label = nullptr;
      TAsmLabel* done_label = nullptr;
      if (guard) {
        current_asmdata->create_jump_label(test_label);
        current_asmdata->create_jump_label(done_label);
        // The base has already been subtracted, so the bound is the width of the range. The
        // comparison is unsigned, so an element below the base has wrapped to a large value and
        // fails as well.
        current_hlcg->compare_constant_register_and_branch(list, compare_def, OC_BE, setmax - setbase,
                                                           left->location.register_, test_label);
        current_hlcg->load_constant_to_register(list, bit_def, 0, location.register_);
        current_hlcg->jump_always(list, done_label);
        current_hlcg->emit_label(list, test_label);
      }
      current_hlcg->test_bit_register_index_in_location(list, compare_def, right->resultdef, bit_def,
                                                        left->location.register_, right->location,
                                                        location.register_);
      if (guard) current_hlcg->emit_label(list, done_label);
    }
    // The size is stored first because the conversion on the next line reads it.
    location.size = tcgsize_of_type(resultdef);
    location.register_ = current_cg->resize_register(list, location.register_, location.size);
  }
  // The set was not generated for the jump tests.
  if (!jump_tests) release_location_temp(list, right->location);
}

// ---------------------------------------------------------------------------
// case

void tcgcasenode::set_case_costs(std::int32_t& /*max_linear_list*/, std::int64_t& /*max_spread*/) {}

// A back end that returns true here must also override `emit_jump_table_case`, whose version in
// this class only raises an internal error.
bool tcgcasenode::jump_tables_supported() { return false; }

void tcgcasenode::emit_jump_table_case(pcaselabel /*root*/, std::int64_t /*lowest*/, std::int64_t /*highest*/) {
  report_internal_error(200209161);
}

// The labels exist only while `generate_code` runs: it creates them before the tests and clears
// them at the end. A call outside that span returns null for an existing block.
TAsmLabel* tcgcasenode::label_of_case_block(std::int32_t index) {
  if (blocks == nullptr || index < 0 || index >= blocks->count) report_internal_error(200411301);
  auto* block = static_cast<pcaseblock>(blocks->item_at(index));
  if (block == nullptr) report_internal_error(200411301);
  return block->code_label;
}

// Invariant: once a label has been handled, `selector_register` holds the selector minus `last`.
// The original value is gone after the first subtraction, so no later code may read the selector
// from this register. The selector must be in a single register, which `generate_code` ensures by
// sending register pairs to the other sequence.
void tcgcasenode::emit_test_sequence(pcaselabel root) {
  if (with_sign && constexprint_less(lowest_label, constexprint_from_int64(0))) {
    emit_label_test_sequence(root);
    return;
  }
  TAsmList* list = current_asmdata->current_list;
  const TCgSize register_size = common_tcgsize_of_register(selector_register);
  // When the register is wider than the operand type, the value is extended into a new register.
  // The register and `operand_def` change together, so that the subtractions and comparisons below
  // use one width. The branch conditions keep the signedness of the selector.
  if (tcgsize_of_type(operand_def) != register_size) {
    tdef* wide = integer_type_for_ordtype(register_size == OS_64 || register_size == OS_S64 ? s64bit : s32bit);
    TRegister widened = current_hlcg->new_integer_register(list, wide);
    current_hlcg->move_register_to_register(list, operand_def, wide, selector_register, widened);
    selector_register = widened;
    operand_def = wide;
  }
  Tconstexprint type_low;
  Tconstexprint type_high;
  // The range is taken from the selector's own type, because `operand_def` may have been widened
  // above.
  type_value_range(left->resultdef, type_low, type_high);
  const TRegister scratch = current_hlcg->new_integer_register(list, operand_def);
  // Keeps the value from before the subtraction in `scratch`. The branches compare that copy,
  // because an unsigned selector may wrap in the subtraction and would then no longer compare
  // correctly as less.
  auto subtract = [&](aint value) {
    current_hlcg->move_register_to_register(list, operand_def, operand_def, selector_register, scratch);
    current_hlcg->operation_constant_register(list, OP_SUB, operand_def, value, selector_register);
  };

  const std::vector<pcaselabel> ordered = case_labels_in_order(root);
  aint last = 0;
  bool first = true;
  // Example with the labels 3 and 5..8 and selector 7: it is not below 3; 3 is subtracted (leaving
  // 4) and 7 is not 3; 2 is subtracted (leaving 2) and 4 is not below 2; 3 is subtracted and 2 is
  // at most 3, so the branch to the block is taken.
  for (pcaselabel label : ordered) {
    const aint low = ncgset_label_constant(label->low_value);
    const aint high = ncgset_label_constant(label->high_value);
    TAsmLabel* block = label_of_case_block(label->block_index);
    if (first && constexprint_greater(label->low_value, type_low))
      current_hlcg->compare_constant_register_and_branch(list, operand_def, less_condition, low, selector_register,
                                                         else_label);
    if (constexprint_equal(label->low_value, label->high_value)) {
      // This happens for a first label 0, as `last` starts at 0. Nothing needs subtracting and the
      // register is compared with 0 directly.
      if (low == last) {
        current_hlcg->compare_constant_register_and_branch(list, operand_def, OC_EQ, 0, selector_register, block);
      } else {
        subtract(wrap_sub(low, last));
        current_hlcg->compare_constant_register_and_branch(list, operand_def, OC_EQ, wrap_sub(low, last), scratch,
                                                           block);
      }
      last = low;
    } else {
      // The lower bound of a first range has been tested above, or no value of the type lies below
      // it. Only the reduction remains, and a first range starting at 0 in a type starting at 0
      // needs none.
      if (first) {
        const bool type_starts_at_zero = constexprint_equal(type_low, constexprint_from_int64(0));
        if (constexprint_greater(label->low_value, type_low) || !type_starts_at_zero) subtract(low);
      } else {
        subtract(wrap_sub(low, last));
        // Labels ascend, so a selector in the gap before this range can match no later label
        // either and goes straight to the else block.
        current_hlcg->compare_constant_register_and_branch(list, operand_def, less_condition, wrap_sub(low, last),
                                                           scratch, else_label);
      }
      subtract(wrap_sub(high, low));
      current_hlcg->compare_constant_register_and_branch(list, operand_def, less_equal_condition,
                                                         wrap_sub(high, low), scratch, block);
      // The second subtraction has moved the register from `low` to `high`, so the next distance
      // is counted from the end of the range.
      last = high;
    }
    first = false;
  }
  current_hlcg->jump_always(list, else_label);
}

void tcgcasenode::compare_selector_pair_and_branch(TOpCmp cmp, std::int64_t value, TAsmLabel* label) {
  TAsmList* list = current_asmdata->current_list;
  // Each half is sign-extended from 32 bits. The value 4294967301 splits into the high half 1 and
  // the low half 5.
  const auto low = static_cast<aint>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
  const auto high = static_cast<aint>(static_cast<std::int32_t>(static_cast<std::uint64_t>(value) >> 32));
  TAsmLabel* decided = nullptr;
  current_asmdata->create_jump_label(decided);
  switch (cmp) {
    case OC_EQ:
      // Unequal high halves settle the question, so the low halves are compared only when the high
      // ones match.
      current_cg->compare_constant_register_and_branch(list, OS_32, OC_NE, high, selector_register_high, decided);
      current_cg->compare_constant_register_and_branch(list, OS_32, OC_EQ, low, selector_register, label);
      break;
    case OC_NE:
      current_cg->compare_constant_register_and_branch(list, OS_32, OC_NE, high, selector_register_high, label);
      current_cg->compare_constant_register_and_branch(list, OS_32, OC_NE, low, selector_register, label);
      break;
    default: {
      // The high halves with the selector's signedness: strictly on the
      // branch's side jumps, strictly on the other side stays.
      const bool below = cmp == OC_LT || cmp == OC_LTE || cmp == OC_B || cmp == OC_BE;
      // Whether equality counts matters only in the low halves, because the high halves are tested
      // strictly in both directions. For less than 4294967301, the selector 4294967299 has the
      // same high half 1, and 3 below 5 takes the branch.
      const bool or_equal = cmp == OC_LTE || cmp == OC_GTE || cmp == OC_BE || cmp == OC_AE;
      const TOpCmp toward = below ? (with_sign ? OC_LT : OC_B) : (with_sign ? OC_GT : OC_A);
      const TOpCmp away = below ? (with_sign ? OC_GT : OC_A) : (with_sign ? OC_LT : OC_B);
      const TOpCmp low_cmp = below ? (or_equal ? OC_BE : OC_B) : (or_equal ? OC_AE : OC_A);
      current_cg->compare_constant_register_and_branch(list, OS_32, toward, high, selector_register_high, label);
      current_cg->compare_constant_register_and_branch(list, OS_32, away, high, selector_register_high, decided);
      current_cg->compare_constant_register_and_branch(list, OS_32, low_cmp, low, selector_register, label);
    }
  }
  current_hlcg->emit_label(list, decided);
}

// Compares the selector with the label values themselves and leaves its register unchanged. That
// makes it usable for register pairs and for negative labels.
void tcgcasenode::emit_label_test_sequence(pcaselabel root) {
  TAsmList* list = current_asmdata->current_list;
  const std::vector<pcaselabel> ordered = case_labels_in_order(root);
  pcaselabel previous = nullptr;
  auto branch = [&](TOpCmp cmp, const Tconstexprint& value, TAsmLabel* target) {
    if (selector_register_high != 0)
      compare_selector_pair_and_branch(cmp, static_cast<std::int64_t>(value.svalue), target);
    else
      current_hlcg->compare_constant_register_and_branch(list, operand_def, cmp, ncgset_label_constant(value),
                                                         selector_register, target);
  };
  for (pcaselabel label : ordered) {
    TAsmLabel* block = label_of_case_block(label->block_index);
    if (constexprint_equal(label->low_value, label->high_value)) {
      branch(OC_EQ, label->low_value, block);
    } else {
      // After a range 1..3 has failed, the selector is known to be above 3, so a range 4..6 needs
      // only its upper bound. A single label before the range does not allow this: failing the
      // test for 3 does not exclude a selector of 1.
      const bool follows_range =
          previous != nullptr && !constexprint_equal(previous->low_value, previous->high_value) &&
          constexprint_equal(constexprint_add(previous->high_value, constexprint_from_int64(1)), label->low_value);
      if (!follows_range) branch(less_condition, label->low_value, else_label);
      branch(less_equal_condition, label->high_value, block);
    }
    previous = label;
  }
  current_hlcg->jump_always(list, else_label);
}

// Emits the node first and then its subtrees, so the branches lead forward to labels that must
// already have been created. A missing child is replaced by the else label. The parent's bound is
// not needed in this version.
void tcgcasenode::emit_label_tree_branches(pcaselabel node, const Tconstexprint& /*parent_bound*/) {
  TAsmList* list = current_asmdata->current_list;
  ncgset_append_jump_alignment(list);
  current_hlcg->emit_label(list, node->code_label);
  TAsmLabel* less_target = node->below != nullptr ? node->below->code_label : else_label;
  TAsmLabel* greater_target = node->above != nullptr ? node->above->code_label : else_label;
  const aint low = ncgset_label_constant(node->low_value);
  const aint high = ncgset_label_constant(node->high_value);
  if (!constexprint_equal(node->low_value, node->high_value)) {
    current_hlcg->compare_constant_register_and_branch(list, operand_def, less_condition, low, selector_register,
                                                       less_target);
    current_hlcg->compare_constant_register_and_branch(list, operand_def, greater_condition, high,
                                                       selector_register, greater_target);
  } else if (less_target == greater_target) {
    current_hlcg->compare_constant_register_and_branch(list, operand_def, OC_NE, low, selector_register,
                                                       less_target);
  } else {
    current_hlcg->compare_constant_register_and_branch(list, operand_def, less_condition, low, selector_register,
                                                       less_target);
    current_hlcg->compare_constant_register_and_branch(list, operand_def, greater_condition, low,
                                                       selector_register, greater_target);
  }
  // Neither branch was taken, so the selector equals the label or lies within its range.
  current_hlcg->jump_always(list, label_of_case_block(node->block_index));
  if (node->below != nullptr) emit_label_tree_branches(node->below, node->low_value);
  if (node->above != nullptr) emit_label_tree_branches(node->above, node->high_value);
}

namespace {

// Links labels[first..last] into a balanced tree; returns its root.
pcaselabel ncgset_balance_labels(std::vector<pcaselabel>& labels, std::int64_t first, std::int64_t last) {
  // The indices are signed because the left part of a run starting at 0 may end at -1, which is
  // the empty case. Five labels get index 2 as root, with 0 and 3 as its children and 1 and 4
  // above those.
  if (first > last) return nullptr;
  const std::int64_t middle = first + (last - first) / 2;
  pcaselabel root = labels[static_cast<std::size_t>(middle)];
  root->below = ncgset_balance_labels(labels, first, middle - 1);
  root->above = ncgset_balance_labels(labels, middle + 1, last);
  return root;
}

}  // namespace

void tcgcasenode::emit_search_tree_case(pcaselabel root) {
  std::vector<pcaselabel> ordered = case_labels_in_order(root);
  if (ordered.empty()) return;
  // The links of the existing nodes are overwritten, so the order had to be saved first, and
  // `root` is no longer the top of the tree. The member `labels` takes the new root. The ascending
  // order is unchanged. With 64 labels, a search visits at most 7 nodes.
  labels = ncgset_balance_labels(ordered, 0, static_cast<std::int64_t>(ordered.size()) - 1);
  // Labels are created for all nodes before any code is emitted, because a parent branches to its
  // children before they are laid out.
  for (pcaselabel label : ordered) current_asmdata->create_jump_label(label->code_label);
  emit_label_tree_branches(labels, constexprint_add(labels->high_value, constexprint_from_int64(10)));
}

void tcgcasenode::generate_code() {
  TAsmList* list = current_asmdata->current_list;
  clear_location(location, LOC_VOID, OS_NO);
  // A case statement may be nested in other flow control. The flag is cleared at the end only if
  // it was not set on entry, so that an inner statement does not clear it for the outer one.
  const bool was_in_flow_control = active_flow_control.contains(fc_inflowcontrol);
  active_flow_control.include(fc_inflowcontrol);

  current_asmdata->create_jump_label(end_label);
  current_asmdata->create_jump_label(else_label);
  if (blocks != nullptr)
    for (std::int32_t i = 0; i < blocks->count; ++i)
      if (auto* block = static_cast<pcaseblock>(blocks->item_at(i)); block != nullptr)
        current_asmdata->create_jump_label(block->code_label);

  // The signedness of the selector picks the conditions once, and the test sequences and the
  // search tree share them. They have to be set before any test is emitted.
  with_sign = is_signed_type(left->resultdef);
  greater_condition = with_sign ? OC_GT : OC_A;
  less_condition = with_sign ? OC_LT : OC_B;
  less_equal_condition = with_sign ? OC_LTE : OC_BE;

  generate_node_code(left);
  if ((left->expectloc == LOC_JUMP) != (left->location.kind == LOC_JUMP)) report_internal_error(2006050501);
  // The early exit must restore the flow control flag as well, or it would stay set for the code
  // that follows.
  if (code_generation_failed) {
    if (!was_in_flow_control) active_flow_control.exclude(fc_inflowcontrol);
    return;
  }
  operand_def = left->resultdef;
  current_hlcg->force_location_into_register(list, left->location, operand_def, operand_def, false);
  selector_register = left->location.register_;
  // A 64-bit selector on a 32-bit target is a register pair, compared half
  // by half.
  const TCgSize selector_size = tcgsize_of_type(operand_def);
  selector_register_high = build_word_size < 8 && (selector_size == OS_64 || selector_size == OS_S64)
                               ? left->location.register_high
                               : 0;
  lowest_label = lowest_case_label_value(labels);

  Tconstexprint type_low;
  Tconstexprint type_high;
  type_value_range(left->resultdef, type_low, type_high);
  const Tconstexprint highest = highest_case_label_value(labels);
  // True when the lowest and highest labels are the bounds of the selector's type, such as 0 and
  // 255 for a byte. Gaps between the labels do not matter. Below, it raises the initial length of
  // the linear list from 2 to 4.
  jump_table_without_range = constexprint_equal(lowest_label, type_low) && constexprint_equal(highest, type_high);

  if (labels == nullptr) {
    current_hlcg->jump_always(list, else_label);
  } else if (selector_register_high != 0) {
    emit_label_test_sequence(labels);
  } else if (!current_settings.optimizer_switches.contains(cs_opt_level1)) {
    emit_test_sequence(labels);
  } else {
    const std::int32_t n = count_case_labels(labels);
    const Tconstexprint spread = constexprint_subtract(highest, lowest_label);
    // Every label value is a signed 64-bit value.
    const bool labels_fit = highest.is_signed || highest.uvalue <= static_cast<std::uint64_t>(INT64_MAX);
    const std::int64_t lowest64 = ncgset_label_constant(lowest_label);
    const std::int64_t highest64 = ncgset_label_constant(highest);
    // For size, a table needs more than 2 labels and a spread of at most 3 per label. With 5
    // labels, that is a spread of up to 15.
    if (current_settings.optimizer_switches.contains(cs_opt_size)) {
      if (jump_tables_supported() && labels_fit && n > 2 && !spread.overflow &&
          !constexprint_less(spread, constexprint_from_int64(0)) &&
          !constexprint_greater(spread, constexprint_multiply(constexprint_from_int64(3), constexprint_from_int64(n))))
        emit_jump_table_case(labels, lowest64, highest64);
      else
        emit_test_sequence(labels);
    } else {
      std::int32_t max_linear_list = jump_table_without_range ? 4 : 2;
      std::int64_t max_spread = 4 * static_cast<std::int64_t>(n);
      // The back end may change both limits, so the defaults must be set before this call.
      set_case_costs(max_linear_list, max_spread);
      // With the default limits, the labels 10, 20 and 30 exceed a linear list of 2, but their
      // spread of 20 is not below 12. No table is built, and as 3 is under 64 the test sequence is
      // used.
      if (n > max_linear_list) {
        if (jump_tables_supported() && labels_fit && !spread.overflow &&
            constexprint_less(spread, constexprint_from_int64(max_spread)))
          emit_jump_table_case(labels, lowest64, highest64);
        else if (n < 64)
          emit_test_sequence(labels);
        else
          emit_search_tree_case(labels);
      } else {
        emit_test_sequence(labels);
      }
    }
  }

  if (blocks != nullptr) {
    for (std::int32_t i = 0; i < blocks->count; ++i) {
      auto* block = static_cast<pcaseblock>(blocks->item_at(i));
      if (block == nullptr) continue;
      ncgset_append_jump_alignment(list);
      // The label is emitted even for a block without a statement, since the tests branch to it.
      current_hlcg->emit_label(list, block->code_label);
      if (block->statement != nullptr) generate_node_code(block->statement);
      if (const tfileposinfo* last = list->last_source_position(); last != nullptr) current_file_position = *last;
      current_hlcg->jump_always(list, end_label);
    }
  }
  ncgset_append_jump_alignment(list);
  // The tests end with a jump here when nothing matched. The else code runs on into the end label
  // and needs no jump. Without an else block, both labels mark the same place.
  current_hlcg->emit_label(list, else_label);
  if (else_block != nullptr) generate_node_code(else_block);
  ncgset_append_jump_alignment(list);
  current_hlcg->emit_label(list, end_label);
  // The labels belong to this run of code generation, so they are dropped from the blocks once the
  // code is laid out.
  if (blocks != nullptr)
    for (std::int32_t i = 0; i < blocks->count; ++i)
      if (auto* block = static_cast<pcaseblock>(blocks->item_at(i)); block != nullptr) block->code_label = nullptr;

  if (!was_in_flow_control) active_flow_control.exclude(fc_inflowcontrol);
}

// ---------------------------------------------------------------------------
// Class records

namespace {

// The records have static storage because the global class variables keep pointers to them. They
// stay empty until `ncgset_initialisation` fills them.
tsetelementnode_class ncgset_setelement_record{};
tinnode_class ncgset_in_record{};
tcasenode_class ncgset_case_record{};

}  // namespace

// Each record is filled before its address is stored in the class variable. Nodes created through
// these variables afterwards are of the code-generating classes here, while the callers see only
// the base types.
void ncgset_initialisation() {
  ncgset_setelement_record = {
      {tcgsetelementnode::static_class(), bare_node<tcgsetelementnode>, load_node<tcgsetelementnode>},
      [](tnode* l, tnode* r) -> tsetelementnode* { return new tcgsetelementnode(l, r); }};
  setelementnode_class = &ncgset_setelement_record;

  // The record is nested and carries two constructors: a general one for binary operators, which
  // ignores the node type it is given, and a direct one taking the element and the set. Both
  // create the same class.
  ncgset_in_record = {{{tcginnode::static_class(), bare_node<tcginnode>, load_node<tcginnode>},
                       [](tnodetype, tnode* l, tnode* r) -> tbinopnode* { return new tcginnode(l, r); }},
                      [](tnode* element, tnode* set) -> tinnode* { return new tcginnode(element, set); }};
  innode_class = &ncgset_in_record;

  ncgset_case_record = {{tcgcasenode::static_class(), bare_node<tcgcasenode>, load_node<tcgcasenode>},
                        [](tnode* selector) -> tcasenode* { return new tcgcasenode(selector); }};
  casenode_class = &ncgset_case_record;
}

}  // namespace qxc
