// The AArch64 case statement's jump tables and cost figures, and the
// installation of its node class.
#include "cpu/aarch64/ncpuset.h"

#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/procinfo.h"
#include "cpu/aarch64/aasmcpu.h"
#include "driver/pasbase.h"
#include "driver/systems.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

// Only the limit for linear tests is changed; the spread keeps the value the caller passed in.
void taarch64casenode::set_case_costs(std::int32_t& max_linear_list, std::int64_t& /*max_spread*/) {
  max_linear_list = 10;
}

bool taarch64casenode::jump_tables_supported() { return true; }

void taarch64casenode::emit_jump_table_case(pcaselabel root, std::int64_t lowest, std::int64_t highest) {
  TAsmList* list = current_asmdata->current_list;
  const bool apple = is_darwin_family(target_system.system);
  const taiconst_type entry_kind = apple ? aitconst_darwin_dwarf_delta32 : aitconst_32bit;

  // The index: the selector extended to 64 bits, less the lowest label.
  tdef* const index_def = integer_type_for_ordtype(is_signed_type(operand_def) ? s64bit : u64bit);
  // The extension follows the selector's signedness, so that a signed byte of -1 arrives as a
  // 64-bit -1 and, with a lowest label of -1, gives index 0.
  const TRegister index = current_hlcg->new_integer_register(list, index_def);
  current_hlcg->move_register_to_register(list, operand_def, index_def, selector_register, index);
  current_cg->operation_constant_register(list, OP_SUB, OS_64, lowest, index);
  // One unsigned comparison catches both ends, since a selector below the lowest label wraps to a
  // huge index. With labels 3 to 10 the limit is 7: selector 2 gives 2^64 - 1 and selector 11
  // gives 8, and both go to the else block.
  if (!jump_table_without_range)
    current_cg->compare_constant_register_and_branch(list, OS_64, OC_A, wrap_sub(highest, lowest), index,
                                                     else_label);

  TAsmLabel* table_label = nullptr;
  current_asmdata->create_data_label(table_label);
  // The table's address serves twice: as the base for reading the entry and as the origin that the
  // entry's distance is added to.
  const TRegister base = current_cg->new_address_register(list, OS_64);
  treference table_ref;
  make_symbol_reference(table_ref, table_label, 0, 4, tvolatilityset());
  current_cg->load_address_to_register(list, table_ref, base);

  treference entry_ref;
  make_base_reference(entry_ref, base, 0, no_temp_position, 4, tvolatilityset());
  entry_ref.index = index;
  entry_ref.shift_mode = SM_LSL;
  entry_ref.shift_amount = 2;
  const TRegister target = current_cg->new_address_register(list, OS_64);
  // Entries are 4 bytes, hence the index shifted by 2: index 5 reads at byte 20. The load extends
  // the sign because a block may lie before the table, which makes its distance negative.
  current_cg->load_reference_to_register(list, OS_S32, OS_64, entry_ref, target);
  current_cg->operation_register_register(list, OP_ADD, OS_64, base, target);
  list->append_item(taicpu::create_reg(A_BR, target));

  // The table goes to the routine's data list and not to the instruction list, so it does not land
  // in the path of execution after the branch.
  TAsmList* data = current_procinfo->data;
  append_section_with_alignment(data, apple ? sec_code : sec_rodata,
                                current_procinfo->procdef->assembler_name(), 4, secorder_default);
  if (apple) data->append_item(tai_directive::create_with_text(asd_data_region, "jt32"));
  data->append_item(tai_label::create_for_label(table_label));
  // One entry per value from the lowest to the highest label, the holes
  // pointing to the else block.
  std::int64_t last = lowest;
  bool first = true;
  // The labels must come in ascending order without overlap. Labels 1..2 and 5 give block, block,
  // else, else, block: five entries for indexes 0 to 4. Nothing is added after the final label, so
  // the highest value passed in must be that label's upper end, or the range check would admit
  // indexes beyond the table.
  for (pcaselabel label : case_labels_in_order(root)) {
    const auto low = static_cast<std::int64_t>(label->low_value.svalue);
    const auto high = static_cast<std::int64_t>(label->high_value.svalue);
    for (std::int64_t v = first ? lowest : wrap_add(last, std::int64_t{1}); v < low; v = wrap_add(v, std::int64_t{1}))
      data->append_item(tai_const::new_symbol_distance(entry_kind, table_label, else_label));
    TAsmLabel* block = label_of_case_block(label->block_index);
    // The end is tested after the entry is written and by equality, so a range that reaches the
    // largest 64-bit value still stops; a test of v <= high would hold forever once v wrapped.
    for (std::int64_t v = low;; v = wrap_add(v, std::int64_t{1})) {
      data->append_item(tai_const::new_symbol_distance(entry_kind, table_label, block));
      if (v == high) break;
    }
    last = high;
    first = false;
  }
  if (apple) data->append_item(tai_directive::create_with_text(asd_end_data_region, ""));
}

namespace {

tcasenode_class ncpuset_case_record{};

}  // namespace

void ncpuset_initialisation() {
  // The inner braces fill the part common to all node classes, and the lambda is the case node's
  // own creation function. A later assignment to casenode_class would displace this record, so the
  // order of the initialisations matters.
  ncpuset_case_record = {{taarch64casenode::static_class(), bare_node<taarch64casenode>,
                          load_node<taarch64casenode>},
                         [](tnode* selector) -> tcasenode* { return new taarch64casenode(selector); }};
  casenode_class = &ncpuset_case_record;
}

}  // namespace qxc
