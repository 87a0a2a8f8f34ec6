// The register and list queries of the assembler-list optimiser, which a
// back end overrides where it knows better.
//
// `TAoptBase`, the optimiser's register and list queries
// (`instruction_uses_register`, `instruction_writes_register`,
// `instruction_reads_register`, `instruction_loads_new_value`,
// `step_to_next_instruction`, `step_to_previous_instruction`, the operand and
// reference tests) and what the jump optimisations ask of a processor's jumps
// (`jump_label_of`, `is_unconditional_jump_to_label`,
// `is_conditional_jump_to_label`, `inverse_jump_condition`,
// `same_jump_condition`, `conditional_jump_may_target`; a processor that
// answers none keeps its jumps), which a back end's `TAoptBaseCpu` overrides;
// the item classifications (non-code, position-less, skippable and jump
// labels).
//
// The assembler-list optimiser (aopt, aoptobj, aoptbase) includes, beyond the
// rule of optimise/, codegen/ (the lists and instructions it works on) and
// the back end's aoptcpub.h (the register or jump queries its object class
// derives from).
#pragma once

#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"
#include "driver/pasbase.h"

namespace qxc {

class TAsmLabel;

inline tai* next_list_item(const tai* item) { return static_cast<tai*>(item->next); }
inline tai* previous_list_item(const tai* item) { return static_cast<tai*>(item->previous); }

// The items that are neither code nor data: stepping passes over them.
bool is_non_code_item(const tai* item);
// The same without the register allocation notes.
bool is_non_code_item_without_notes(const tai* item);
// The items that take no source position from a neighbour.
bool is_position_less_item(const tai* item);
// A label that no jump needs: unreferenced, or not a jump label.
bool is_skippable_label(const tai* item);
// A label item of a referenced jump label.
bool is_jump_label_item(const tai* item);
bool is_marker_of_kind(const tai* item, TAsmMarker kind);

class TAoptBase : public TObject {
  QXC_CLASS(TAoptBase, TObject)

  // Whether one of the instruction's operands uses the register.
  virtual bool instruction_uses_register(TRegister r, const tai* item) const;
  // Whether the item may write the register; without knowledge of the
  // processor every item may.
  virtual bool instruction_writes_register(TRegister r, const tai* item) const;
  virtual TRegister map_register_for_tracking(TRegister r) const { return r; }
  virtual bool registers_same_size(TRegister, TRegister) const { return true; }
  // Whether the instruction gives the register a value that does not depend
  // on its old one; only the processor knows (internal error here).
  virtual bool instruction_loads_new_value(TRegister r, const tai* item) const;
  // Whether the instruction may read the register; every item may here.
  virtual bool instruction_reads_register(TRegister r, const tai* item) const;

  // What the jump optimisations need to know of the processor's jumps.  A
  // processor that answers none of them keeps its jumps as they are.
  // The label of a jump whose one operand is a reference to a label, else nil.
  virtual TAsmLabel* jump_label_of(const tai* item) const;
  // A jump to a label that is always taken.
  virtual bool is_unconditional_jump_to_label(const tai* item) const;
  // A jump to a label taken only under a condition (neither always nor never).
  virtual bool is_conditional_jump_to_label(const tai* item) const;
  // The condition under which the jump is taken is the inverse of `c`.
  virtual TAsmCond inverse_jump_condition(TAsmCond c) const;
  virtual bool same_jump_condition(TAsmCond a, TAsmCond b) const;
  // Whether the conditional jump may be given the label as its target
  // (the reach of a conditional branch can be shorter than of a jump).
  virtual bool conditional_jump_may_target(const tai_cpu_abstract* jump, const TAsmLabel* target) const;
  // Replaces the jump's label (the operand only: references are the caller's).
  void set_jump_label(tai_cpu_abstract* jump, TAsmLabel* label) const;
  bool is_jump_to_label(const tai* item) const { return jump_label_of(item) != nullptr; }

  static bool operand_uses_register(TRegister r, const toper& operand);
  static bool reference_uses_register(TRegister r, const treference& ref);
  static bool is_same_super_register(TRegister a, TRegister b);
  // The next item that is code (instructions, data, jump labels, markers),
  // passing over regions that forbid propagation; nil at the end.
  static bool step_to_next_instruction(tai* item, tai*& next);
  static bool step_to_previous_instruction(tai* item, tai*& previous);
};

}  // namespace qxc
