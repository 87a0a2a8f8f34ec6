// The PowerPC case statement and the installation of its node class.
#include "cpu/powerpc64/nppcset.h"

#include <cstdint>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/cgcpu.h"
#include "driver/constint.h"
#include "driver/utilroutines.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc::powerpc64 {

namespace {

// Emits the two forms of a case statement: an indirect jump through a table of offsets, and a
// chain of tests that uses up the selector by repeated subtraction. The table form works on a copy
// of the selector, while the chain changes selector_register itself, so each step counts from the
// label before it. Selectors unsuited to the chain go to the inherited label tests. Both forms
// rely on labels in ascending order and send unmatched values to else_label.
// nppcset_initialisation makes new case nodes use this class.
TAsmList* nppcset_list() { return current_asmdata->current_list; }
tcgppc* nppcset_cg() { return static_cast<tcgppc*>(current_cg); }
void nppcset_emit(taicpu* instruction) { nppcset_list()->append_item(instruction); }

}  // namespace

// Only the limit for linear tests is set; max_spread keeps the value the caller passed in.
void tgppccasenode::set_case_costs(std::int32_t& max_linear_list, std::int64_t& /*max_spread*/) {
  max_linear_list = 10;
}

bool tgppccasenode::jump_tables_supported() { return true; }

// The highest value must be the upper bound of the last label, because no slots are written after
// that label while the range check admits everything up to highest.
void tgppccasenode::emit_jump_table_case(pcaselabel root, std::int64_t lowest, std::int64_t highest) {
  TAsmList* list = nppcset_list();
  tcgppc* cg = nppcset_cg();
  tdef* index_def = integer_type_for_ordtype(is_signed_type(operand_def) ? s64bit : u64bit);
  const TRegister index = current_hlcg->new_integer_register(list, index_def);
  current_hlcg->move_register_to_register(list, operand_def, index_def, selector_register, index);
  // Rebasing lets one unsigned comparison catch both ends. With labels from 5 to 9, selector 9
  // gives 4 and passes, 10 gives 5 and fails, and 3 wraps to 2^64 - 2 and fails too.
  cg->operation_constant_register(list, OP_SUB, OS_64, lowest, index);
  if (!jump_table_without_range)
    cg->compare_constant_register_and_branch(list, OS_64, OC_A, wrap_sub(highest, lowest), index, else_label);
  TAsmLabel* table = nullptr;
  current_asmdata->create_jump_label(table);
  // Slots are 4 bytes wide. The scaling follows the range check, since the shift would drop the
  // top bits that mark an index as out of range.
  cg->operation_constant_register(list, OP_SHL, OS_64, 2, index);
  const TRegister base = cg->new_address_register(list, OS_64);
  treference table_ref;
  make_symbol_reference(table_ref, table, 0, 4, tvolatilityset());
  cg->load_address_to_register(list, table_ref, base);
  treference entry_ref;
  make_base_reference(entry_ref, base, 0, no_temp_position, 4, tvolatilityset());
  entry_ref.index = index;
  const TRegister target = cg->new_address_register(list, OS_64);
  // The slot is loaded with its sign because a block placed before the table has a negative
  // distance. Adding the table's address turns the distance into the target.
  cg->load_reference_to_register(list, OS_S32, OS_64, entry_ref, target);
  cg->operation_register_register(list, OP_ADD, OS_64, base, target);
  nppcset_emit(taicpu::create_reg(a_mtctr, target));
  nppcset_emit(taicpu::create_none(a_bctr));
  // The table in the code: one distance per value, the holes to the else
  // block.
  cg->emit_label(list, table);
  // Tracks the value that the next slot stands for. Labels 5 and 7..8 produce four slots: the
  // block of 5, else for 6, then the block of 7..8 twice.
  std::int64_t next = lowest;
  for (pcaselabel label : case_labels_in_order(root)) {
    const auto low = static_cast<std::int64_t>(label->low_value.svalue);
    const auto high = static_cast<std::int64_t>(label->high_value.svalue);
    for (; next < low; next = wrap_add(next, std::int64_t{1}))
      list->append_item(tai_const::new_symbol_distance(aitconst_32bit, table, else_label));
    TAsmLabel* block = label_of_case_block(label->block_index);
    // The end test follows the append, so a range ending at High(Int64) stops before v wraps
    // around.
    for (std::int64_t v = low;; v = wrap_add(v, std::int64_t{1})) {
      list->append_item(tai_const::new_symbol_distance(aitconst_32bit, table, block));
      if (v == high) break;
    }
    next = wrap_add(high, std::int64_t{1});
  }
}

// The selector is changed for good, and callers must account for it in their next distance. The
// sum is negated in 64 bits, so n = -2^31 gives 2^31 without overflow.
void tgppccasenode::subtract_recording(std::int64_t n) {
  const auto value = static_cast<std::int32_t>(n);
  const std::int64_t negated = -static_cast<std::int64_t>(value);
  // This is the range of the signed 16-bit immediate of addic. An n of 32768 still fits as -32768,
  // but -32768 needs 32768 and takes the register form.
  if (negated >= -32768 && negated <= 32767) {
    nppcset_emit(taicpu::create_reg_reg_const(a_addic_, selector_register, selector_register, negated));
    return;
  }
  const TRegister r = nppcset_cg()->new_integer_register(nppcset_list(), OS_64);
  nppcset_cg()->load_constant_to_register(nppcset_list(), OS_64, negated, r);
  nppcset_emit(taicpu::create_reg_reg_reg(a_add_, selector_register, selector_register, r));
}

void tgppccasenode::emit_test_sequence(pcaselabel root) {
  const TCgSize size = tcgsize_of_type(operand_def);
  Tconstexprint type_low;
  Tconstexprint type_high;
  type_value_range(operand_def, type_low, type_high);
  // True when all values of the type fit a 16-bit immediate, signed or unsigned; plain comparisons
  // are then short enough and the chain gains nothing.
  const bool compare_immediates_suffice =
      !constexprint_less(type_low, constexprint_from_int64(-32768)) &&
      !constexprint_less(constexprint_from_int64(65535), type_high);
  if ((with_sign && constexprint_less(lowest_label, constexprint_from_int64(0))) || size == OS_32 || size == OS_64 ||
      size == OS_S64 || compare_immediates_suffice) {
    emit_label_test_sequence(root);
    return;
  }
  TAsmList* list = nppcset_list();
  tcgppc* cg = nppcset_cg();
  std::int64_t last = 0;
  bool last_was_range = false;
  bool first = true;
  // For labels 3 and 5..7 the chain sends values below 3 to else, subtracts 3 and tests EQ,
  // subtracts 2 and tests LT, then subtracts 2 and tests LE. Selector 6 becomes 3, 1 and -1 and
  // enters the range's block; selector 4 becomes 1 and -1 and leaves at LT.
  for (pcaselabel label : case_labels_in_order(root)) {
    const auto low = static_cast<std::int64_t>(label->low_value.svalue);
    const auto high = static_cast<std::int64_t>(label->high_value.svalue);
    TAsmLabel* block = label_of_case_block(label->block_index);
    const bool above_minimum = constexprint_less(type_low, label->low_value);
    // Without this test a value below a leading range would be negative after the subtractions and
    // pass the range's LE test.
    if (first && above_minimum)
      cg->compare_constant_register_and_branch(list, size, less_condition, low, selector_register, else_label);
    if (low == high) {
      // A first label of 0 needs no subtraction, so no recorded result exists in CR0 and the
      // selector is compared explicitly.
      if (low == last) {
        cg->compare_constant_register_and_branch(list, size, OC_EQ, 0, selector_register, block);
      } else {
        subtract_recording(low - last);
        cg->jump_on_flags(list, TResFlags{1, F_EQ}, block);
      }
      last = low;
      last_was_range = false;
    } else {
      if (first) {
        if (above_minimum) subtract_recording(low);
      } else {
        subtract_recording(low - last);
        // Directly after a range, the values still in the chain are at least last + 1, so the
        // difference cannot be negative and the test is dropped. After a single label smaller
        // values may remain, so it is kept.
        if (!(low - last == 1 && last_was_range)) cg->jump_on_flags(list, TResFlags{1, F_LT}, else_label);
      }
      subtract_recording(high - low);
      cg->jump_on_flags(list, TResFlags{1, F_LE}, block);
      // The selector now holds its original value less high, so the next distance is measured from
      // there.
      last = high;
      last_was_range = true;
    }
    first = false;
  }
  cg->jump_always(list, else_label);
}

namespace {
tcasenode_class nppcset_record{};
}  // namespace

void nppcset_initialisation() {
  // Fills the whole record in one assignment before the class variable is pointed at it.
  nppcset_record = {{tgppccasenode::static_class(), bare_node<tgppccasenode>, load_node<tgppccasenode>},
                    [](tnode* selector) -> tcasenode* { return new tgppccasenode(selector); }};
  casenode_class = &nppcset_record;
}

}  // namespace qxc::powerpc64
