// The optimiser object that works on one block of an assembler list, with
// the per-instruction hooks of its passes, the sets of registers allocated
// at the current item and the list helpers the processor rules use.  It
// builds on the back end's register queries where the back end has them.
//
// `TUsedRegs` and the eight used-register sets, `TLabelInfo`, and `TAOptObj`,
// the optimiser object of one block: the four passes with their hooks
// (`pre_pass_instruction` ... `post_pass_instruction`), register tracking
// (`track_used_registers_to`, `is_register_used_after`,
// `register_life_ends_at`, `keep_register_allocated_between`,
// `register_used_between`, `register_modified_between`), the list helpers
// (allocation-note searches, `remove_current_item`, `insert_item_between`,
// `find_label`, `label_item_of`, `skip_non_code_and_marked_blocks`,
// `operands_are_equal`) and the generic jump optimisations of the main pass
// with `get_final_destination` (depth 20); it derives from the back end's
// `TAoptBaseCpu`.
//
// The assembler-list optimiser (aopt, aoptobj, aoptbase) includes, beyond the
// rule of optimise/, codegen/ (the lists and instructions it works on) and
// the back end's aoptcpub.h (the register or jump queries its object class
// derives from).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "codegen/aasmdata.h"
#include "optimise/aoptbase.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/aoptcpub.h"
#elif defined(QXC_CPU_POWERPC64)
#include "cpu/powerpc64/aoptcpub.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/aoptcpub.h"
#endif

namespace qxc {

#if defined(QXC_CPU_AARCH64)
using TAOptObjParent = TAoptBaseCpu;
inline constexpr unsigned max_tracked_superregister = 32;
#elif defined(QXC_CPU_POWERPC64)
using TAOptObjParent = powerpc64::TAoptBaseCpu;
inline constexpr unsigned max_tracked_superregister = 63;
#elif defined(QXC_CPU_I386)
using TAOptObjParent = TAoptBaseCpu;
inline constexpr unsigned max_tracked_superregister = 15;
#else
using TAOptObjParent = TAoptBase;
inline constexpr unsigned max_tracked_superregister = 15;
#endif

// The allocated super-registers of one register type.
class TUsedRegs : public TObject {
  QXC_CLASS(TUsedRegs, TObject)

  explicit TUsedRegs(TRegisterType type, std::uint64_t set = 0) : register_type(type), used_set(set) {}
  static TUsedRegs* create_for_type(TRegisterType type) { return create<TUsedRegs>(type); }
  static TUsedRegs* create_with_set(TRegisterType type, std::uint64_t set) { return create<TUsedRegs>(type, set); }

  void clear() { used_set = 0; }
  std::uint64_t get_set() const { return used_set; }
  bool is_used(TRegister r) const;
  void include(TRegister r);
  void exclude(TRegister r);
  // Applies the allocation notes from the item on up to the next code item.
  void update(tai* item, bool ignore_new_allocations);

  TRegisterType register_type;
  std::uint64_t used_set;  // bit n: super-register n
};

using TAllUsedRegs = std::array<TUsedRegs*, TRegisterType_count>;

// The jump labels of one block: label number to label item.
struct TLabelInfo {
  std::int32_t low_label = 2147483647;
  std::int32_t high_label = 0;
  std::int32_t label_count = 0;
  tai** label_table = nullptr;  // owned
};

// The helpers that need no optimiser object.
void create_used_register_sets(TAllUsedRegs& regs);
void free_used_register_sets(TAllUsedRegs& regs);
void make_used_register_sets(const TAllUsedRegs& source, TAllUsedRegs& copy);
bool register_in_used_sets(TRegister r, const TAllUsedRegs& regs);
void add_register_to_used_set(TRegister r, TAllUsedRegs& regs);
void remove_register_from_used_set(TRegister r, TAllUsedRegs& regs);
void update_used_register_sets(TAllUsedRegs& regs, tai* item);
std::string used_registers_text(const TAllUsedRegs& regs);
// The label that directly follows the item, past alignment and non-code items.
bool find_label_following(tai* item, TAsmLabel*& label);
// Past the markers that only open a block or record a position.
void skip_position_markers(tai* item, tai*& result);
// Moves past the following labels, alignment and non-code items; false with
// the last item reached when the list ends there.
bool pass_over_labels_and_non_code(tai* item, tai*& next);

class TAOptObj : public TAOptObjParent {
  QXC_CLASS(TAOptObj, TAOptObjParent)

  TAOptObj(TAsmList* list, tai* block_start, tai* block_end, TLabelInfo* label_info);
  ~TAOptObj() override;

  // The four passes over the block and their per-item hooks: each hook gets
  // the current item, may change the list and move the item, and answers
  // whether it changed something.
  virtual void run_pre_pass();
  virtual void run_main_pass();
  virtual void run_second_pass();
  virtual void run_post_pass();
  virtual bool pre_pass_instruction(tai*& p);
  virtual bool main_pass_instruction(tai*& p);
  virtual bool second_pass_instruction(tai*& p);
  virtual bool post_pass_instruction(tai*& p);

  // Used-register tracking.
  void clear_used_register_sets();
  // Brings the sets to the state before the first code item at or after `item`.
  void track_used_registers_to(tai* item);
  bool is_register_used_after(TRegister r, tai* instruction, TAllUsedRegs& regs);
  // Whether an instruction of the straight-line code after this one reads
  // the register before one gives it a new value.
  bool register_read_before_reloaded(TRegister r, tai* instruction) const;
  bool register_life_ends_at(TRegister r, tai* instruction);
  // Makes the register count as allocated from `first` up to `last`.
  void keep_register_allocated_between(TRegister r, tai* first, tai* last, TAllUsedRegs& regs);

  bool register_used_between(TRegister r, tai* from, tai* to) const;
  bool register_modified_between(TRegister r, tai* from, tai* to) const;

  // List helpers.
  tai* find_register_allocation_note(TRegister r, tai* item) const;
  tai* find_register_allocation_note_backward(TRegister r, tai* item) const;
  tai* find_register_release_note(TRegister r, tai* item) const;
  bool remove_current_item(tai*& item);
  void insert_item_between(tai* previous, tai* following, tai* item);
  bool find_label(TAsmLabel* label, tai*& item) const;
  tai* label_item_of(const TAsmLabel* label) const;
  tai* skip_non_code_and_marked_blocks(tai* item) const;
  static bool operands_are_equal(const toper& a, const toper& b);

  // Retargets the jump past the jumps its label leads to; false when the
  // chain is deeper than the limit or loops.
  bool get_final_destination(tai_cpu_abstract* hp, int level);

  TAsmList* asm_list;
  TLabelInfo* label_info;
  tai* block_start;
  tai* block_end;
  TAllUsedRegs used_regs{};

 private:
  template <class Hook>
  void run_simple_pass(Hook hook, bool track_before_hook);
  tai* find_note(TRegister r, tai* item, TRegAllocType kind, bool forwards) const;
};

}  // namespace qxc
