// The assembler-list optimiser's driver: blocks, label tables and passes.
#include "optimise/aopt.h"

#include <cstring>

#include "codegen/aasmbase.h"
#include "driver/globals.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

// Passes from an inline assembler block's start marker to the item after its
// end marker (nil at the end of the list).
tai* skip_inline_assembler_block(tai* start) {
  // A list that ends before the end marker gives nil, which the callers' loops take as the end of
  // the list.
  tai* p = start;
  while (p != nullptr && !is_marker_of_kind(p, mark_AsmBlockEnd)) p = next_list_item(p);
  // The result is the end marker itself, so a caller that wants the code behind the block has to
  // step on from it once more.
  return p;
}

}  // namespace

// The base gets no block and no label table. label_info then points at a member of this same
// object, so the two live equally long and the base's label_item_of reads what this class fills.
TAsmOptimizer::TAsmOptimizer(TAsmList* list) : TAOptObj(list, nullptr, nullptr, nullptr) {
  label_info = &owned_label_info;
}

TAsmOptimizer::~TAsmOptimizer() { clear_label_table(); }

// Clearing first sets the low bound to the largest 32-bit value and the high bound to 0, so the
// first label narrows both. Labels 12, 15 and 9 give low 9, high 15 and a count of 7. Without a
// jump label the count stays 0 and no table is made.
void TAsmOptimizer::find_low_high_labels() {
  clear_label_table();
  bool seen = false;
  tai* p = block_start;
  while (p != nullptr && !is_marker_of_kind(p, mark_AsmBlockStart)) {
    if (is_jump_label_item(p)) {
      const std::int32_t number = static_cast<tai_label*>(p)->label->label_number;
      if (number < label_info->low_label) label_info->low_label = number;
      if (number > label_info->high_label) label_info->high_label = number;
      seen = true;
    }
    step_to_next_instruction(p, p);
  }
  // The block ends before the next inline assembler marker, or at nil when the list ends first.
  block_end = p;
  if (seen) label_info->label_count = label_info->high_label - label_info->low_label + 1;
}

// Needs the range and block_end from find_low_high_labels. The register sets are local: they
// follow the notes only while this walk lasts.
void TAsmOptimizer::build_label_table() {
  TAllUsedRegs regs{};
  create_used_register_sets(regs);
  if (label_info->label_count > 0) {
    label_info->label_table = new tai*[static_cast<std::size_t>(label_info->label_count)];
    // Numbers in the range that belong to no jump label of the block keep nil entries, which
    // label_item_of takes as not found.
    std::memset(static_cast<void*>(label_info->label_table), 0,
                sizeof(tai*) * static_cast<std::size_t>(label_info->label_count));
  }
  tai* p = block_start;
  while (p != nullptr && p != block_end) {
    // The successor is fetched before the item is handled, since a note may be freed or moved
    // further down below.
    tai* next = next_list_item(p);
    if (is_jump_label_item(p)) {
      const std::int64_t index =
          static_cast<std::int64_t>(static_cast<tai_label*>(p)->label->label_number) - label_info->low_label;
      // With low 9 and a count of 7, label 12 lands at index 3; an index outside 0 to 6 stops
      // here, before it can write past the array.
      if (index < 0 || index >= label_info->label_count) report_internal_error(200604202);
      label_info->label_table[index] = p;
    } else if (p->item_kind == ait_regalloc) {
      auto* note = static_cast<tai_regalloc*>(p);
      if (note->allocation_type == ra_alloc) {
        if (register_in_used_sets(note->register_, regs)) {
          // A second allocation of an allocated register.
          asm_list->unlink_item(note);
          free_object(note);
        } else {
          add_register_to_used_set(note->register_, regs);
        }
      } else if (note->allocation_type == ra_dealloc) {
        remove_register_from_used_set(note->register_, regs);
        // The release moves behind the instructions right after it that
        // still read the register.
        tai* last_reader = nullptr;
        tai* hp = note;
        tai* following = nullptr;
        // The search ends at a new allocation of the register, because a release moved past it
        // would end the wrong life. It also ends at anything that is not an instruction, and at
        // the first instruction that does not read the register.
        while (find_register_allocation_note(note->register_, next_list_item(hp)) == nullptr &&
               step_to_next_instruction(hp, following) && following->item_kind == ait_instruction &&
               instruction_reads_register(note->register_, following)) {
          last_reader = following;
          hp = following;
        }
        if (last_reader != nullptr && !note->keep) {
          asm_list->unlink_item(note);
          insert_item_between(last_reader, next_list_item(last_reader), note);
          // The walk meets the moved note a second time further down; the mark stops it from being
          // moved or freed then.
          note->keep = true;
        } else if (last_reader == nullptr && !note->keep &&
                   find_register_allocation_note(note->register_, next_list_item(note)) != nullptr &&
                   step_to_next_instruction(note, following)) {
          // Released and allocated again before any code.
          asm_list->unlink_item(note);
          free_object(note);
        }
      }
    }
    // Allocation notes are not passed over here, as the loop has to see each of them.
    p = next;
    while (p != nullptr && p != block_end && is_non_code_item_without_notes(p)) p = next_list_item(p);
  }
  free_used_register_sets(regs);
}

// The order matters: the first call finds block_end and the label range, and the second sizes its
// table and bounds its walk by them.
void TAsmOptimizer::prepare_block() {
  find_low_high_labels();
  build_label_table();
}

// Frees the array only, since the label items belong to the list. The bounds go back to the values
// from which the next search can narrow them.
void TAsmOptimizer::clear_label_table() {
  delete[] label_info->label_table;
  label_info->label_table = nullptr;
  label_info->label_count = 0;
  label_info->low_label = 2147483647;
  label_info->high_label = 0;
}

void TAsmOptimizer::run_all_passes() {
  block_start = static_cast<tai*>(asm_list->first);
  prepare_block();
  while (block_start != nullptr) {
    if (current_settings.optimizer_switches.contains(cs_opt_peephole)) {
      run_pre_pass();
      run_main_pass();
      // The second run starts from the list as the first one left it, with labels that have lost
      // their references and jumps that have new neighbours.
      run_main_pass();
      run_second_pass();
      run_post_pass();
    }
    // The entries point at items of the block just finished, so they must go before another block
    // is prepared.
    clear_label_table();
    block_start = block_end;
    while (is_marker_of_kind(block_start, mark_AsmBlockStart)) {
      block_start = skip_inline_assembler_block(block_start);
      tai* following = block_start != nullptr ? next_list_item(block_start) : nullptr;
      // When code follows, the new block starts at the end marker, which also ends this loop. When
      // another inline block follows directly, the loop goes round again; at the end of the list
      // nil ends the outer loop too.
      if (following != nullptr && !is_marker_of_kind(following, mark_AsmBlockStart)) {
        prepare_block();
      } else {
        block_start = following;
      }
    }
  }
}

const TAsmOptimizer_class TAsmOptimizer_record = {TAsmOptimizer::static_class(), &TAsmOptimizer::create_for_list};
// Starts out as the generic class, whose pass hooks change nothing; optimize_assembler_list
// creates its optimiser through this pointer.
const TAsmOptimizer_class* asmoptimizer_class = &TAsmOptimizer_record;

// Splits the list at inline assembler blocks as run_all_passes does, but without a label table,
// and starts the next block behind the end marker instead of at it.
void TAsmScheduler::schedule() {
  block_start = static_cast<tai*>(asm_list->first);
  while (block_start != nullptr) {
    block_end = block_start;
    while (block_end != nullptr && !is_marker_of_kind(block_end, mark_AsmBlockStart)) block_end = next_list_item(block_end);
    tai* p = block_start;
    // A true answer promises that p has been moved on; without that the loop would stay on the
    // same item.
    while (p != nullptr && p != block_end)
      if (!schedule_instruction(p)) p = next_list_item(p);
    block_start = block_end;
    while (is_marker_of_kind(block_start, mark_AsmBlockStart)) {
      block_start = skip_inline_assembler_block(block_start);
      if (block_start != nullptr) block_start = next_list_item(block_start);
    }
  }
}

const TAsmScheduler_class* asmscheduler_class = nullptr;

void optimize_assembler_list(TAsmList* list) {
  TAsmOptimizer* optimizer = asmoptimizer_class->create_for_list(list);
  optimizer->run_all_passes();
  free_object(optimizer);
}

void schedule_assembler_list(TAsmList* list) {
  if (asmscheduler_class == nullptr) return;
  TAsmScheduler* scheduler = asmscheduler_class->create_for_list(list);
  scheduler->schedule();
  free_object(scheduler);
}

}  // namespace qxc
