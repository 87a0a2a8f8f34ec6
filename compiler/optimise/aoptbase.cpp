// The optimiser's processor-independent register and list queries.
#include "optimise/aoptbase.h"

#include "codegen/aasmbase.h"
#include "driver/messageout.h"

namespace qxc {

// Labels, alignments and markers are not in this list, so walks built on it stop at them unless
// they test for them separately. The item must not be nil.
bool is_non_code_item_without_notes(const tai* item) {
  switch (item->item_kind) {
    case ait_section:
    case ait_comment:
    case ait_symbol:
    case ait_symbol_end:
    case ait_directive:
    case ait_stab:
    case ait_force_line:
    case ait_function_name:
    case ait_tempalloc:
    case ait_varloc:
    case ait_seh_directive: return true;
    default: return false;
  }
}

bool is_non_code_item(const tai* item) {
  return item->item_kind == ait_regalloc || is_non_code_item_without_notes(item);
}

// Wider than the non-code items: alignments, labels, constants and markers belong here as well.
// insert_item_between asks this of both neighbours before it copies a source position.
bool is_position_less_item(const tai* item) {
  switch (item->item_kind) {
    case ait_align:
    case ait_section:
    case ait_comment:
    case ait_symbol:
    case ait_directive:
    case ait_label:
    case ait_const:
    case ait_realconst:
    case ait_stab:
    case ait_function_name:
    case ait_symbolpair:
    case ait_cutobject:
    case ait_regalloc:
    case ait_tempalloc:
    case ait_marker:
    case ait_varloc:
    case ait_seh_directive:
    case ait_cfi: return true;
    default: return false;
  }
}

// The answer follows the reference count, so a label whose last reference is dropped turns into a
// skippable one without any change to the list.
bool is_jump_label_item(const tai* item) {
  if (item == nullptr || item->item_kind != ait_label) return false;
  const TAsmLabel* label = static_cast<const tai_label*>(item)->label;
  return label->is_referenced() && label->label_type == alt_jump;
}

bool is_skippable_label(const tai* item) { return item->item_kind == ait_label && !is_jump_label_item(item); }

// Accepts nil, so loops can test the item they stepped to before they check for the end of the
// list.
bool is_marker_of_kind(const tai* item, TAsmMarker kind) {
  return item != nullptr && item->item_kind == ait_marker && static_cast<const tai_marker*>(item)->marker == kind;
}

bool TAoptBase::instruction_uses_register(TRegister r, const tai* item) const {
  if (item == nullptr || item->item_kind != ait_instruction) return false;
  const auto* instruction = static_cast<const tai_cpu_abstract*>(item);
  for (int i = 0; i < instruction->operand_count; ++i)
    if (operand_uses_register(r, *instruction->operands[i])) return true;
  return false;
}

// The cautious answer: with it, register_modified_between reports a change as soon as one item
// lies between the two ends.
bool TAoptBase::instruction_writes_register(TRegister, const tai*) const { return true; }

// No default would do here, since a wrong yes would let a value that is still needed count as
// dead.
bool TAoptBase::instruction_loads_new_value(TRegister, const tai*) const { report_internal_error(2016012401); }

bool TAoptBase::instruction_reads_register(TRegister, const tai*) const { return true; }

// With nil for each jump, get_final_destination returns at once and no jump is redirected.
TAsmLabel* TAoptBase::jump_label_of(const tai*) const { return nullptr; }

bool TAoptBase::is_unconditional_jump_to_label(const tai*) const { return false; }

bool TAoptBase::is_conditional_jump_to_label(const tai*) const { return false; }

TAsmCond TAoptBase::inverse_jump_condition(TAsmCond c) const { return c; }

bool TAoptBase::same_jump_condition(TAsmCond, TAsmCond) const { return false; }

bool TAoptBase::conditional_jump_may_target(const tai_cpu_abstract*, const TAsmLabel*) const { return false; }

// Changes the first reference operand whose symbol is a label. Call it only for a jump that has
// such an operand; any other instruction ends in the internal error.
void TAoptBase::set_jump_label(tai_cpu_abstract* jump, TAsmLabel* label) const {
  for (int i = 0; i < jump->operand_count; ++i) {
    toper& operand = *jump->operands[i];
    if (operand.operand_type == top_ref && operand.ref->symbol != nullptr &&
        operand.ref->symbol->is_a(TAsmLabel::static_class())) {
      operand.ref->symbol = label;
      return;
    }
  }
  report_internal_error(2026122901);
}

bool TAoptBase::operand_uses_register(TRegister r, const toper& operand) {
  switch (operand.operand_type) {
    case top_reg: return is_same_super_register(r, operand.reg);
    case top_ref: return reference_uses_register(r, *operand.ref);
    default: return false;
  }
}

bool TAoptBase::reference_uses_register(TRegister r, const treference& ref) {
  // A base or index of 0 means that the reference has none, so it is ruled out before the
  // registers are compared.
  return (ref.base != 0 && is_same_super_register(r, ref.base)) ||
         (ref.index != 0 && is_same_super_register(r, ref.index));
}

// The subregister is ignored, so the lower half of a register and the whole register count as the
// same one.
bool TAoptBase::is_same_super_register(TRegister a, TRegister b) {
  return register_type_of(a) == register_type_of(b) && superregister_of(a) == superregister_of(b);
}

// The item is passed by value, so a caller may give the same variable for both arguments, as in
// step_to_next_instruction(p, p). At the end of the list that variable becomes nil.
bool TAoptBase::step_to_next_instruction(tai* item, tai*& next) {
  next = nullptr;
  if (item == nullptr) return false;
  tai* p = item;
  for (;;) {
    p = next_list_item(p);
    while (p != nullptr && (is_non_code_item(p) || is_skippable_label(p))) p = next_list_item(p);
    // Jumps to the end marker of a region closed to propagation; the outer loop then steps on from
    // there, which also handles a second region right behind the first.
    if (is_marker_of_kind(p, mark_NoPropInfoStart)) {
      while (p != nullptr && !is_marker_of_kind(p, mark_NoPropInfoEnd)) p = next_list_item(p);
    }
    if (!is_marker_of_kind(p, mark_NoPropInfoEnd)) break;
  }
  if (p == nullptr || is_non_code_item(p) || is_skippable_label(p)) return false;
  next = p;
  return true;
}

// Not the mirror image of the forward step: markers are passed over here, while the forward step
// returns them. The end marker of an inline assembler block stops the search with false, so it
// does not enter such a block from behind.
bool TAoptBase::step_to_previous_instruction(tai* item, tai*& previous) {
  previous = nullptr;
  if (item == nullptr) return false;
  tai* p = previous_list_item(item);
  while (p != nullptr && ((p->item_kind == ait_marker && !is_marker_of_kind(p, mark_AsmBlockEnd)) ||
                          is_non_code_item(p) || is_skippable_label(p)))
    p = previous_list_item(p);
  if (p == nullptr || is_marker_of_kind(p, mark_AsmBlockEnd)) return false;
  previous = p;
  return true;
}

}  // namespace qxc
