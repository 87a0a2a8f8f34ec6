// The optimiser object: its passes over one block, the used-register sets,
// the list helpers and the generic jump optimisations of the main pass.
#include "optimise/aoptobj.h"

#include "codegen/aasmbase.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

// Takes in labels that are still referenced, unlike is_skippable_label, so code found behind such
// items may also be reached by other jumps.
bool is_alignment_label_or_non_code(const tai* item) {
  return item->item_kind == ait_align || item->item_kind == ait_label || is_non_code_item(item);
}

// The chain of jumps behind a label is followed at most this deep.
constexpr int max_jump_chain_depth = 20;

}  // namespace

// ---------------------------------------------------------------------------
// TUsedRegs

bool TUsedRegs::is_used(TRegister r) const {
  // A register of another type, or one numbered above the tracked range, counts as unused.
  const unsigned super = superregister_of(r);
  return register_type_of(r) == register_type && super <= max_tracked_superregister && ((used_set >> super) & 1) != 0;
}

// The type is not checked here; callers pick the set by the register's type first. Superregister 3
// sets the bit of value 8, and the 64-bit one keeps shifts beyond 31 valid.
void TUsedRegs::include(TRegister r) {
  const unsigned super = superregister_of(r);
  if (super <= max_tracked_superregister) used_set |= std::uint64_t{1} << super;
}

void TUsedRegs::exclude(TRegister r) {
  const unsigned super = superregister_of(r);
  if (super <= max_tracked_superregister) used_set &= ~(std::uint64_t{1} << super);
}

namespace {

// The walk of TUsedRegs::update over the notes from `item` on, handing each
// note of a register to `apply`, up to the first code item.
template <class Apply>
void walk_allocation_notes(tai* item, Apply apply) {
  // Each round passes the items without notes, then hands over a run of notes. More rounds follow
  // while non-code items or skippable labels come next. A jump label in front of the notes is
  // passed, but one right behind a run of notes ends the walk.
  tai* p = item;
  for (;;) {
    while (p != nullptr && (is_non_code_item_without_notes(p) || p->item_kind == ait_label ||
                            is_marker_of_kind(p, mark_AsmBlockEnd) || is_marker_of_kind(p, mark_NoLineInfoStart) ||
                            is_marker_of_kind(p, mark_NoLineInfoEnd)))
      p = next_list_item(p);
    while (p != nullptr && p->item_kind == ait_regalloc) {
      apply(*static_cast<tai_regalloc*>(p));
      p = next_list_item(p);
    }
    if (p == nullptr || !(is_non_code_item(p) || is_skippable_label(p))) return;
  }
}

}  // namespace

// With ignore_new_allocations only releases count. An allocation behind an instruction begins a
// new life of the register, and must not make the old value look needed.
void TUsedRegs::update(tai* item, bool ignore_new_allocations) {
  walk_allocation_notes(item, [&](const tai_regalloc& note) {
    if (register_type_of(note.register_) != register_type) return;
    if (note.allocation_type == ra_alloc && !ignore_new_allocations) include(note.register_);
    else if (note.allocation_type == ra_dealloc) exclude(note.register_);
  });
}

// ---------------------------------------------------------------------------
// The used-register sets

void create_used_register_sets(TAllUsedRegs& regs) {
  // The array is indexed by the register type, so each type gets its own set.
  for (std::size_t t = 0; t < TRegisterType_count; ++t)
    regs[t] = TUsedRegs::create_for_type(static_cast<TRegisterType>(t));
}

void free_used_register_sets(TAllUsedRegs& regs) {
  for (TUsedRegs*& set : regs) {
    free_object(set);
    set = nullptr;
  }
}

// Allocates new sets and overwrites the pointers in the copy without freeing them. The copy must
// therefore hold no sets beforehand and has to be released with free_used_register_sets.
void make_used_register_sets(const TAllUsedRegs& source, TAllUsedRegs& copy) {
  for (std::size_t t = 0; t < TRegisterType_count; ++t)
    copy[t] = TUsedRegs::create_with_set(static_cast<TRegisterType>(t), source[t]->get_set());
}

// The remainder keeps the index inside the array; for a type number below the count it is the type
// itself.
bool register_in_used_sets(TRegister r, const TAllUsedRegs& regs) {
  return regs[register_type_of(r) % TRegisterType_count]->is_used(r);
}

void add_register_to_used_set(TRegister r, TAllUsedRegs& regs) {
  regs[register_type_of(r) % TRegisterType_count]->include(r);
}

void remove_register_from_used_set(TRegister r, TAllUsedRegs& regs) {
  regs[register_type_of(r) % TRegisterType_count]->exclude(r);
}

// Each set walks the same notes and takes only those of its own type.
void update_used_register_sets(TAllUsedRegs& regs, tai* item) {
  for (TUsedRegs* set : regs) set->update(item, false);
}

// Each name has a space in front, so the text of two registers begins with a space, and empty sets
// give an empty text.
std::string used_registers_text(const TAllUsedRegs& regs) {
  std::string text;
  for (const TUsedRegs* set : regs)
    for (unsigned super = 0; super <= max_tracked_superregister; ++super)
      if (((set->get_set() >> super) & 1) != 0)
        text += " " + virtual_register_name(make_register(set->register_type, static_cast<TSuperRegister>(super),
                                                          R_SUBNONE)).str();
  return text;
}

// ---------------------------------------------------------------------------
// List helpers without an optimiser object

bool find_label_following(tai* item, TAsmLabel*& label) {
  label = nullptr;
  if (item == nullptr) return false;
  // Any label ends the search successfully, even one that nothing refers to; the first item of
  // code or data ends it with false.
  tai* p = next_list_item(item);
  while (p != nullptr && (p->item_kind == ait_align || is_non_code_item(p))) p = next_list_item(p);
  if (p == nullptr || p->item_kind != ait_label) return false;
  label = static_cast<tai_label*>(p)->label;
  return true;
}

// Other markers are kept, and the result is nil when the list ends behind the skipped ones.
void skip_position_markers(tai* item, tai*& result) {
  result = item;
  while (is_marker_of_kind(result, mark_BlockStart) || is_marker_of_kind(result, mark_Position))
    result = next_list_item(result);
}

// The starting item itself is not tested, so a search may begin at a label or at an instruction.
bool pass_over_labels_and_non_code(tai* item, tai*& next) {
  next = item;
  if (item == nullptr) return false;
  tai* p = item;
  while (next_list_item(p) != nullptr && is_alignment_label_or_non_code(next_list_item(p))) p = next_list_item(p);
  if (next_list_item(p) == nullptr) {
    // On failure next is the last item passed, not nil, so callers have to go by the result.
    next = p;
    return false;
  }
  next = next_list_item(p);
  return true;
}

// ---------------------------------------------------------------------------
// TAOptObj

TAOptObj::TAOptObj(TAsmList* list, tai* start, tai* end, TLabelInfo* info)
    : asm_list(list), label_info(info), block_start(start), block_end(end) {
  // The sets exist for the whole life of the object; the passes only clear them, and the
  // destructor frees them.
  create_used_register_sets(used_regs);
}

TAOptObj::~TAOptObj() { free_used_register_sets(used_regs); }

// False means that the item was not handled and the pass has to step on. A hook that returns true
// has set the item to where the pass goes on.
bool TAOptObj::pre_pass_instruction(tai*&) { return false; }
bool TAOptObj::main_pass_instruction(tai*&) { return false; }
bool TAOptObj::second_pass_instruction(tai*&) { return false; }
bool TAOptObj::post_pass_instruction(tai*&) { return false; }

template <class Hook>
void TAOptObj::run_simple_pass(Hook hook, bool track_before_hook) {
  // With track_before_hook the notes behind the item are applied first, so the hook sees which
  // registers are in use after it; otherwise it sees the state before those notes. Applying a note
  // twice does no harm, since it only sets or clears a bit.
  clear_used_register_sets();
  tai* p = block_start;
  while (p != block_end && p != nullptr) {
    if (track_before_hook) track_used_registers_to(next_list_item(p));
    // After a true answer neither tracking nor stepping is done here, as p already stands where
    // the hook left it.
    if (!(this->*hook)(p) && p != nullptr) {
      track_used_registers_to(p);
      p = next_list_item(p);
    }
  }
}

void TAOptObj::run_pre_pass() { run_simple_pass(&TAOptObj::pre_pass_instruction, true); }
void TAOptObj::run_second_pass() { run_simple_pass(&TAOptObj::second_pass_instruction, false); }
void TAOptObj::run_post_pass() { run_simple_pass(&TAOptObj::post_pass_instruction, true); }

// Each pass starts without any register in use and learns the state again from the notes of the
// block.
void TAOptObj::clear_used_register_sets() {
  for (TUsedRegs* set : used_regs) set->clear();
}

// One walk serves the sets of all register types, where update_used_register_sets makes a walk for
// each set.
void TAOptObj::track_used_registers_to(tai* item) {
  walk_allocation_notes(item, [&](const tai_regalloc& note) {
    if (note.allocation_type == ra_alloc) add_register_to_used_set(note.register_, used_regs);
    else if (note.allocation_type == ra_dealloc) remove_register_from_used_set(note.register_, used_regs);
  });
}

namespace {

// How far the straight-line code after an instruction is searched for a
// reader of a register whose notes say it is free.
constexpr int unnoted_reader_scan_limit = 16;

}  // namespace

// Looks only at straight-line code: a label, a marker, data or the end of the list gives false,
// and so does running into the scan limit without a reader.
bool TAOptObj::register_read_before_reloaded(TRegister r, tai* instruction) const {
  tai* p = instruction;
  for (int n = 0; n < unnoted_reader_scan_limit; ++n) {
    if (!step_to_next_instruction(p, p) || p->item_kind != ait_instruction) return false;
    // Reading is tested before reloading, so an instruction that reads the register and then
    // replaces it counts as a reader. The same order lets a jump that reads the register be seen
    // before the jump ends the search.
    if (instruction_reads_register(r, p)) return true;
    if (instruction_loads_new_value(r, p) || static_cast<tai_cpu_abstract*>(p)->is_jump) return false;
  }
  return false;
}

// The sets passed in are changed by the notes behind the instruction. A caller that still needs
// the earlier state has to pass a copy.
bool TAOptObj::is_register_used_after(TRegister r, tai* instruction, TAllUsedRegs& regs) {
  TUsedRegs* set = regs[register_type_of(r) % TRegisterType_count];
  set->update(next_list_item(instruction), true);
  // The instruction itself replaces the value, so the old one is of no use behind it.
  if (instruction_loads_new_value(r, instruction)) return false;
  // The code generator does not note every new life of a register: a
  // register the notes call free is still used when the code after the
  // instruction reads it before giving it a new value.
  if (!set->is_used(r)) return register_read_before_reloaded(r, instruction);
  // Even a register noted as used is free when the next instruction gives it a new value without
  // reading it.
  tai* following = nullptr;
  return !(step_to_next_instruction(instruction, following) && !instruction_reads_register(r, following) &&
           instruction_loads_new_value(r, following));
}

// Two signs are accepted: a release note before the next code item, or the instruction itself
// replacing the register's value.
bool TAOptObj::register_life_ends_at(TRegister r, tai* instruction) {
  return find_register_release_note(r, next_list_item(instruction)) != nullptr || instruction_loads_new_value(r, instruction);
}

// Both ends are left out of the search, and nil for either gives false. The end has to lie behind
// the start; otherwise the walk runs on to the end of the list.
bool TAOptObj::register_used_between(TRegister r, tai* from, tai* to) const {
  if (from == nullptr || to == nullptr) return false;
  tai* p = from;
  while (step_to_next_instruction(p, p) && p != to)
    if (instruction_uses_register(r, p)) return true;
  return false;
}

// Like register_used_between, but it asks about writing, which the base class answers with true
// for every item.
bool TAOptObj::register_modified_between(TRegister r, tai* from, tai* to) const {
  if (from == nullptr || to == nullptr) return false;
  tai* p = from;
  while (step_to_next_instruction(p, p) && p != to)
    if (instruction_writes_register(r, p)) return true;
  return false;
}

// The starting item is tested too. The search passes notes of other registers and labels without
// references, and gives up at the first other item, so the note found has no code between it and
// the start. Any part of the register matches.
tai* TAOptObj::find_note(TRegister r, tai* item, TRegAllocType kind, bool forwards) const {
  tai* p = item;
  while (p != nullptr) {
    if (p->item_kind == ait_regalloc) {
      const auto* note = static_cast<const tai_regalloc*>(p);
      if (note->allocation_type == kind && is_same_super_register(note->register_, r)) return p;
    } else if (!is_non_code_item_without_notes(p) &&
               !(p->item_kind == ait_label && !static_cast<const tai_label*>(p)->label->is_referenced())) {
      return nullptr;
    }
    p = forwards ? next_list_item(p) : previous_list_item(p);
  }
  return nullptr;
}

tai* TAOptObj::find_register_allocation_note(TRegister r, tai* item) const { return find_note(r, item, ra_alloc, true); }

tai* TAOptObj::find_register_allocation_note_backward(TRegister r, tai* item) const {
  return find_note(r, item, ra_alloc, false);
}

tai* TAOptObj::find_register_release_note(TRegister r, tai* item) const { return find_note(r, item, ra_dealloc, true); }

// Makes one life of the register reach from the first item to the last: notes that end or restart
// it in between are removed, and new ones are set at the ends where needed.
void TAOptObj::keep_register_allocated_between(TRegister r, tai* first, tai* last, TAllUsedRegs& regs) {
  // The stack pointer, and the frame pointer below, are left alone, so no notes are made for them.
  if (first == nullptr || is_same_super_register(r, NR_STACK_POINTER_REG)) return;
  if (current_procinfo != nullptr && current_procinfo->frame_pointer != 0 &&
      is_same_super_register(r, current_procinfo->frame_pointer))
    return;
  tai* stop = nullptr;
  // The first code item behind the last instruction bounds the walk, so the notes directly behind
  // that instruction are covered as well. It is nil at the end of the list.
  step_to_next_instruction(last, stop);
  // The register is widened to its whole size, so that the new notes cover all its parts and the
  // comparisons below can tell a partial note from a full one.
  switch (register_type_of(r)) {
    case R_INTREGISTER:
    case R_FPUREGISTER:
    case R_ADDRESSREGISTER:
#if defined(QXC_CPU_I386)
      set_subregister(r, R_SUBD);
#else
      set_subregister(r, R_SUBQ);
#endif
      break;
    case R_MMREGISTER: set_subregister(r, R_SUBMMWHOLE); break;
    default: report_internal_error(2018030701);
  }
  bool allocation_inserted = false;
  // A register that is free at the start needs an allocation in front of the first item. The set
  // is brought up to date too, as the caller's tracking may already be past that place.
  if (!register_in_used_sets(r, regs)) {
    insert_item_between(previous_list_item(first), first, tai_regalloc::create_allocation(r, nullptr));
    add_register_to_used_set(r, regs);
    allocation_inserted = true;
  }
  bool removed_any = false;
  bool first_removed_was_allocation = false;
  bool last_removed_was_release = false;
  tai* p = first;
  while (p != nullptr && p != stop) {
    if (p->optimiser_info != nullptr) report_internal_error(2014022301);
    tai* q = next_list_item(p);
    while (q != nullptr && q != stop && is_non_code_item(q)) {
      // Fetched before the note can be freed.
      tai* following = next_list_item(q);
      if (q->item_kind == ait_regalloc) {
        auto* note = static_cast<tai_regalloc*>(q);
        if (is_same_super_register(note->register_, r)) {
          // A note for a part of the register is widened and kept, not removed. A note larger than
          // the whole register, or a whole register that is a high part, is an internal error.
          if (note->register_ != r) {
            if (subregister_of(note->register_) > subregister_of(r) || subregister_of(r) == R_SUBH)
              report_internal_error(2016101501);
            note->register_ = r;
            // A part of the register noted after the removed notes leaves
            // the register as that note says: no release goes behind it.
            last_removed_was_release = false;
          } else {
            // The first removed note tells the state before the span, and the last one the state
            // behind it. With a release, an allocation and a release in the span, all three go, no
            // allocation is added, and one release is put behind the last instruction.
            if (!removed_any) first_removed_was_allocation = note->allocation_type == ra_alloc;
            last_removed_was_release = note->allocation_type == ra_dealloc;
            removed_any = true;
            asm_list->unlink_item(note);
            free_object(note);
          }
        }
      }
      q = following;
    }
    p = q;
  }
  // The walk ran off the list without meeting the stop item, so the first item does not lie before
  // the last one and no notes are added at the ends.
  if (p == nullptr && stop != nullptr) return;
  // The register's life began inside the span, so the allocation moves in front of it, unless one
  // was already inserted above.
  if (first_removed_was_allocation && !allocation_inserted)
    insert_item_between(previous_list_item(first), first, tai_regalloc::create_allocation(r, nullptr));
  // The release goes right behind the last instruction: a note of the
  // register after it (widened above) may begin the register's next life.
  if (last_removed_was_release) insert_item_between(last, next_list_item(last), tai_regalloc::create_release(r, nullptr));
}

// The next code item is found before unlinking, while the links still hold. The notes between are
// applied at once, because the caller goes on behind them. If the item is a jump, the reference to
// its label is left to the caller.
bool TAOptObj::remove_current_item(tai*& item) {
  tai* next = nullptr;
  const bool found = step_to_next_instruction(item, next);
  track_used_registers_to(next_list_item(item));
  asm_list->unlink_item(item);
  free_object(item);
  item = next;
  return found;
}

// The neighbours must be adjacent. A missing follower means the end of the list, a missing
// predecessor its start, and with neither the item is appended.
void TAOptObj::insert_item_between(tai* previous, tai* following, tai* item) {
  if (previous != nullptr && following == nullptr) {
    asm_list->append_item(item);
  } else if (previous != nullptr) {
    asm_list->link_after(item, previous);
    // The new item takes the source position of the item behind it, but only when both kinds carry
    // a position of their own.
    if (!is_position_less_item(item) && !is_position_less_item(following) &&
        item->is_a(tailineinfo::static_class()) && following->is_a(tailineinfo::static_class()))
      static_cast<tailineinfo*>(item)->position = static_cast<tailineinfo*>(following)->position;
  } else if (following != nullptr) {
    asm_list->prepend_item(item);
  } else {
    asm_list->append_item(item);
  }
}

// The starting item is tested too, and the search ends at the first code. The caller's item
// changes only on success, so it stays usable after a false result.
bool TAOptObj::find_label(TAsmLabel* label, tai*& item) const {
  for (tai* p = item; p != nullptr && is_alignment_label_or_non_code(p); p = next_list_item(p)) {
    if (p->item_kind == ait_label && static_cast<tai_label*>(p)->label == label) {
      item = p;
      return true;
    }
  }
  return false;
}

// Nil means that the label is not known in the current block: the table has been cleared, the
// number is out of range, or its entry is empty.
tai* TAOptObj::label_item_of(const TAsmLabel* label) const {
  if (label_info == nullptr || label_info->label_table == nullptr) return nullptr;
  const std::int32_t number = label->label_number;
  if (number < label_info->low_label || number > label_info->high_label) return nullptr;
  // With a low label of 9, number 12 is looked up at index 3.
  tai* item = label_info->label_table[number - label_info->low_label];
  // Labels of other kinds share the numbers of jump labels.
  if (item == nullptr || static_cast<tai_label*>(item)->label != label) return nullptr;
  return item;
}

tai* TAOptObj::skip_non_code_and_marked_blocks(tai* item) const {
  tai* p = item;
  tai* old = nullptr;
  // Repeats until a round moves nothing, since behind a skipped region there may be more non-code
  // items or another region.
  while (p != nullptr && p != old) {
    old = p;
    while (p != nullptr && (is_non_code_item(p) || is_marker_of_kind(p, mark_AsmBlockEnd))) p = next_list_item(p);
    if (is_marker_of_kind(p, mark_NoPropInfoStart)) {
      // Restart the stepping before the marker so that the region is passed over.
      tai* before = previous_list_item(p);
      tai* next = nullptr;
      if (before != nullptr && step_to_next_instruction(before, next)) p = next;
      else if (before != nullptr) p = nullptr;
    }
    // Stops at the end marker of the inline block; the next round passes over that marker.
    if (is_marker_of_kind(p, mark_AsmBlockStart)) {
      while (p != nullptr && !is_marker_of_kind(p, mark_AsmBlockEnd)) p = next_list_item(p);
    }
  }
  return p;
}

// Operand kinds not listed count as different even when they match, which can cost an optimisation
// but does not treat different operands as equal.
bool TAOptObj::operands_are_equal(const toper& a, const toper& b) {
  if (a.operand_type != b.operand_type) return false;
  switch (a.operand_type) {
    case top_none: return true;
    case top_reg: return a.reg == b.reg;
    case top_ref: return same_reference(*a.ref, *b.ref);
    case top_const: return a.val == b.val;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// The jump optimisations

bool TAOptObj::get_final_destination(tai_cpu_abstract* hp, int level) {
  // Bounds the recursion for chains that lead back into themselves; false tells the caller to
  // leave its jump as it is.
  if (level > max_jump_chain_depth) return false;
  TAsmLabel* label = jump_label_of(hp);
  if (label == nullptr) return true;
  tai* p1 = label_item_of(label);
  // The label lies outside the current block, so the code behind it is unknown and the jump keeps
  // its target.
  if (p1 == nullptr) return true;
  // The code behind the label is no jump to a label, so the target is already final.
  if (!pass_over_labels_and_non_code(p1, p1) || jump_label_of(p1) == nullptr) return true;
  auto* jump = static_cast<tai_cpu_abstract*>(p1);
  const TAsmCond inverse = inverse_jump_condition(hp->condition);
  // The second jump is certainly taken when it is unconditional or has the same condition: a jump
  // to L1 where L1 holds an unconditional jump to L2 can go to L2 directly.
  bool follows = is_unconditional_jump_to_label(jump) || same_jump_condition(jump->condition, hp->condition);
  if (!follows && same_jump_condition(jump->condition, inverse)) {
    tai* after = nullptr;
    // A jump with the inverse condition is not taken when this one was, so control falls to the
    // instruction after it. If that is an unconditional jump, or one with this jump's condition,
    // it is the one to follow.
    if (step_to_next_instruction(jump, after) && jump_label_of(after) != nullptr &&
        (is_unconditional_jump_to_label(after) ||
         same_jump_condition(static_cast<tai_cpu_abstract*>(after)->condition, hp->condition))) {
      jump = static_cast<tai_cpu_abstract*>(after);
      follows = true;
    }
  }
  if (follows) {
    // The later jump is resolved first, so its label, read afterwards, is already the end of the
    // chain. A jump to its own label is an endless loop and is left alone.
    if (jump_label_of(jump) == label || !get_final_destination(jump, level + 1)) return false;
    TAsmLabel* target = jump_label_of(jump);
    if (is_conditional_jump_to_label(hp) && !conditional_jump_may_target(hp, target)) return false;
    // The reference moves together with the operand. The old label may lose its last reference
    // here and then no longer holds up the walks that skip such labels.
    label->drop_reference();
    set_jump_label(hp, target);
    target->count_reference();
    return true;
  }
  // A jump with an unrelated condition may or may not be taken, so the label in front of it stays
  // the target.
  if (!same_jump_condition(jump->condition, inverse)) return true;
  // The jump at the label is taken exactly when this one is not: go to the
  // code behind it.
  TAsmLabel* behind = nullptr;
  if (find_label_following(jump, behind)) {
    // The label behind gets its reference before the old one loses its own, and the jump is then
    // followed again from the new target.
    behind->count_reference();
    label->drop_reference();
    set_jump_label(hp, behind);
    if (!get_final_destination(hp, level + 1)) return false;
  } else {
    TAsmLabel* fresh = nullptr;
    // No label stands directly behind the jump, so one is made there. The label table gets no
    // entry for it.
    current_asmdata->create_jump_label(fresh);
    insert_item_between(jump, next_list_item(jump), tai_label::create_for_label(fresh));
    label->drop_reference();
    set_jump_label(hp, fresh);
    fresh->count_reference();
  }
  return true;
}

// Tracks the used registers along the block, offers each item to the processor's hook first, and
// applies the generic jump optimisations only where the hook declines.
void TAOptObj::run_main_pass() {
  // At level 3 the block is gone over until a round changes nothing; otherwise one round is made.
  const bool repeat = current_settings.optimizer_switches.contains(cs_opt_level3);
  bool changed;
  do {
    changed = false;
    clear_used_register_sets();
    tai* p = block_start;
    while (p != block_end && p != nullptr) {
      if (main_pass_instruction(p)) {
        // The hook has already set p to where the walk goes on, so only the notes from there are
        // applied before the item is offered again.
        track_used_registers_to(p);
        changed = true;
        continue;
      }
      if (p->item_kind == ait_instruction && static_cast<tai_cpu_abstract*>(p)->is_jump) {
        auto* jump = static_cast<tai_cpu_abstract*>(p);
        if (is_unconditional_jump_to_label(jump)) {
          // Nothing reaches the code behind an unconditional jump before
          // the next label.
          tai* dead = next_list_item(jump);
          while (dead != nullptr && dead != block_end) {
            // Fetched first, because the dead item may be freed.
            tai* following = next_list_item(dead);
            if (dead->item_kind == ait_align || is_jump_label_item(dead) ||
                (dead->item_kind == ait_label && static_cast<tai_label*>(dead)->label->is_referenced()))
              break;
            // Notes, markers, labels nothing refers to and the call-frame
            // items (which describe the frame for every later address) stay.
            if (!is_non_code_item(dead) && dead->item_kind != ait_marker && dead->item_kind != ait_label &&
                dead->item_kind != ait_cfi) {
              // A removed jump gives up its reference, so a label that only dead code jumped to
              // can become skippable later.
              if (TAsmLabel* label = jump_label_of(dead)) label->drop_reference();
              asm_list->unlink_item(dead);
              free_object(dead);
              changed = true;
            }
            dead = following;
          }
        }
        tai* hp1 = nullptr;
        // Block and position markers may stand between the jump and its label; without skipping
        // them the label would not be found.
        if (step_to_next_instruction(jump, hp1) && hp1->item_kind == ait_marker) skip_position_markers(hp1, hp1);
        tai* label_item = hp1;
        // The first item of the block is not removed, since block_start would then point at a
        // freed item. The search works on a copy, so hp1 keeps its place for the tests below.
        if (is_unconditional_jump_to_label(jump) && p != block_start &&
            find_label(jump_label_of(jump), label_item)) {
          // A jump to the label right behind it.
          jump_label_of(jump)->drop_reference();
          asm_list->unlink_item(jump);
          free_object(jump);
          // The walk goes on behind the label, as the jump that p pointed at is gone.
          p = next_list_item(label_item);
          changed = true;
          continue;
        }
        if (hp1 != nullptr && jump_label_of(jump) != nullptr) {
          // A conditional jump over an unconditional jump to the label right
          // behind that: the inverted jump goes to the other target.  Not
          // where a label lies between the two jumps, since what jumps to
          // it still needs the unconditional jump.
          tai* hp2 = nullptr;
          tai* over = hp1->item_kind == ait_label ? nullptr : hp1;
          // Example: a jump if equal to L1, an unconditional jump to L2, then L1 itself. It
          // becomes a jump if not equal to L2, and the equal case falls through to L1.
          if (over != nullptr && is_unconditional_jump_to_label(over) && step_to_next_instruction(over, hp2) &&
              find_label(jump_label_of(jump), hp2)) {
            // Read before the unconditional jump is freed; a conditional jump may not reach as
            // far, so the target is checked first.
            TAsmLabel* target = jump_label_of(over);
            if (is_conditional_jump_to_label(jump) && conditional_jump_may_target(jump, target)) {
              jump->condition = inverse_jump_condition(jump->condition);
              // Only the old target loses a reference. The new one is not counted again, because
              // the reference of the removed jump passes to this one.
              jump_label_of(jump)->drop_reference();
              set_jump_label(jump, target);
              asm_list->unlink_item(over);
              free_object(over);
              // The new target may itself lead to another jump, so the chain is followed from
              // there.
              get_final_destination(jump, 0);
              changed = true;
            } else {
              get_final_destination(jump, 0);
            }
          } else {
            // The result is not needed: on false the jump still has a valid target. A redirection
            // alone does not set changed, so it does not cause another round by itself.
            get_final_destination(jump, 0);
          }
        }
      }
      // Applies the notes from the current item on before stepping, so the sets are up to date
      // when the hook sees the next code.
      track_used_registers_to(p);
      p = next_list_item(p);
    }
  } while (repeat && changed);
}

}  // namespace qxc
