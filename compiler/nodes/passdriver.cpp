// The type-check and first-pass drivers.  Both are re-entrant: node classes
// run them on their children from inside their own passes.
#include "nodes/passdriver.h"

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// What a pass sees as current while it works on one node: the message flag,
// the position messages take, the local switches and the verbosity.
struct tpassenvironment {
  bool error_reported;
  tfileposinfo position;
  tlocalswitches localswitches;
  std::uint32_t verbosity;
};

// Saves the current environment, clears the message flag and makes the
// node's position, switches and verbosity current.
tpassenvironment enter_node(const tnode* node) {
  tpassenvironment saved{error_already_reported, current_file_position, current_settings.local_switches,
                         compiler_status.verbosity};
  error_already_reported = false;
  current_file_position = node->pos;
  current_settings.local_switches = node->localswitches;
  compiler_status.verbosity = node->verbosity;
  return saved;
}

void restore_environment(const tpassenvironment& saved) {
  current_settings.local_switches = saved.localswitches;
  current_file_position = saved.position;
  compiler_status.verbosity = saved.verbosity;
}

// A node whose check reported an error keeps a type, the error type at worst.
void mark_if_error(tnode* node) {
  if (!error_already_reported) return;
  node->flags.include(nf_error);
  if (node->resultdef == nullptr) node->resultdef = error_definition;
}

// Puts the pass's replacement into the slot and frees the node it replaces
// (with the children it still holds).
void replace_in_slot(tnode*& slot, tnode* replacement) {
  tnode* old = slot;
  slot = replacement;
  delete old;
}

}  // namespace

void check_types_in_place_noting_change(tnode*& slot, bool& changed) {
  if (slot == nullptr) report_internal_error(2026122783);
  changed = false;
  if (slot->resultdef != nullptr) {
    if (slot->flags.contains(nf_error)) error_already_reported = true;
    return;
  }
  tpassenvironment saved = enter_node(slot);
  if (tnode* replacement = slot->check_types()) {
    changed = true;
    replace_in_slot(slot, replacement);
    check_types_in_place(slot);
  }
  restore_environment(saved);
  mark_if_error(slot);
  error_already_reported = error_already_reported || saved.error_reported;
}

void check_types_in_place(tnode*& slot) {
  bool changed;
  check_types_in_place_noting_change(slot, changed);
}

bool check_types_report_error_noting_change(tnode*& slot, bool& changed) {
  error_already_reported = false;
  check_types_in_place_noting_change(slot, changed);
  return error_already_reported;
}

bool check_types_report_error(tnode*& slot) {
  bool changed;
  return check_types_report_error_noting_change(slot, changed);
}

void first_pass_in_place(tnode*& slot) {
  if (slot == nullptr) report_internal_error(2026122783);
  if (slot->flags.contains(nf_pass1_done)) return;
  if (slot->flags.contains(nf_error)) {
    error_already_reported = true;
    return;
  }
  tpassenvironment saved = enter_node(slot);
  // Run-time checks call helpers, so the routine is not a leaf.
  const tlocalswitches& switches = current_settings.local_switches;
  if (current_procinfo != nullptr &&
      (switches.contains(cs_check_overflow) || switches.contains(cs_check_range) ||
       switches.contains(cs_check_stack)))
    current_procinfo->flags.include(pi_do_call);

  if (slot->resultdef == nullptr) {
    if (tnode* replacement = slot->check_types()) {
      replace_in_slot(slot, replacement);
      check_types_in_place(slot);
    }
    // The flag still tells only about this node here: an error reported
    // before the driver was called must neither mark it nor silence its
    // first pass, so the saved value is merged at the end only.
    mark_if_error(slot);
  }

  if (!slot->flags.contains(nf_error)) {
    if (tnode* replacement = slot->first_pass()) {
      replace_in_slot(slot, replacement);
      first_pass_in_place(slot);
    } else if (tnode* simplified = slot->try_simplify(true)) {
      replace_in_slot(slot, simplified);
      first_pass_in_place(slot);
    }
    if (error_already_reported) slot->flags.include(nf_error);
  }
  slot->flags.include(nf_pass1_done);
  error_already_reported = error_already_reported || saved.error_reported;
  restore_environment(saved);
}

bool first_pass_report_error(tnode*& slot) {
  error_already_reported = false;
  first_pass_in_place(slot);
  return error_already_reported;
}

}  // namespace qxc
