// The per-routine state: construction with its lists and labels, and the
// tree of nested routines that the outermost routine owns.
#include "codegen/procinfo.h"

#include <algorithm>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {

// Keeps the state of each routine while its code is generated and links nested routines under
// their parents. A state joins its parent's list in after_construction when the parent is at level
// 2 or deeper, and in add_generated_to_parent when it is shallower. Generated routines need
// procinfo_class and internal_routine_creator to be installed first. Freeing starts from the root
// of the tree, whichever state it is asked of.
const tprocinfo_class* procinfo_class = nullptr;
tprocinfo* current_procinfo = nullptr;

bool current_routine_is_generic() {
  // Looks at the current routine alone; outside a routine the answer is false.
  return current_procinfo != nullptr && current_procinfo->procdef != nullptr &&
         current_procinfo->procdef->options.contains(df_generic);
}

// Also climbs the parents, so a routine nested in a generic one is recognised even if its own
// definition lacks df_generic.
bool current_routine_within_generic() {
  for (tprocinfo* info = current_procinfo; info != nullptr; info = info->parent)
    if (info->procdef != nullptr && info->procdef->options.contains(df_generic)) return true;
  return false;
}
tinternalroutinefunction internal_routine_creator = nullptr;

namespace {

tprocdef* routine_being_compiled() { return current_procinfo == nullptr ? nullptr : current_procinfo->procdef; }

void note_routine_uses_static_table() {
  // Outside a routine there is no state to mark, and the use goes unrecorded.
  if (current_procinfo != nullptr) current_procinfo->flags.include(pi_uses_static_symtable);
}

}  // namespace

void procinfo_initialisation() {
  // Both hooks read current_procinfo at the time of the call, so they follow later changes of the
  // current routine.
  lookup_current_routine = &routine_being_compiled;
  note_static_symtable_use = &note_routine_uses_static_table;
}

tprocinfo::tprocinfo(tprocinfo* parent_info)
    : stack_alignment(target_system.stack_alignment), parent(parent_info), frame_pointer(NR_FRAME_POINTER_REG) {
  code = create<TAsmList>();
  data = create<TAsmList>();
  clear_reference(save_area, build_pointer_size, tvolatilityset());
  current_asmdata->create_jump_label(exit_label);
  current_asmdata->create_jump_label(extra_jump_label);
}

std::int64_t frame_size_of_temporaries() {
  // The direction turns the last offset into a size: offset -20 with direction -1 gives 20.
  std::int64_t size = static_cast<std::int64_t>(current_tg->last_temp) * current_tg->direction;
  const std::int64_t align = current_settings.alignment.local_align_max;
  // Rounds away from zero to a multiple of the alignment: with 16, 20 becomes 32 and -20 becomes
  // -32.
  if (align > 1) size = size >= 0 ? (size + align - 1) / align * align : -((-size + align - 1) / align * align);
  return size;
}

void tprocinfo::after_construction() {
  creation_hook();
  // The level tested is the parent's. Its condition is the opposite of the one in
  // add_generated_to_parent, which keeps a generated routine from being listed twice.
  if (parent != nullptr && parent->nesting_level() >= 2) parent->add_nested_routine(this);
}

tprocinfo::~tprocinfo() {
  free_object(nested_routines);
  free_object(code);
  free_object(data);
}

void tprocinfo::compute_parameter_area_size() {
  // The area size is read only after the callee side has been computed; procdef must be set by
  // then.
  procdef->ensure_parameter_locations(calleeside);
  parameter_area_size = procdef->callee_param_area_size;
}

void tprocinfo::add_nested_routine(tprocinfo* info) {
  if (nested_routines == nullptr) nested_routines = create<TLinkedList>();
  nested_routines->append_item(info);
}

void tprocinfo::add_generated_to_parent() {
  if (parent != nullptr && parent->nesting_level() < 2) parent->add_nested_routine(this);
}

// May be called on any state of the tree. Since the root goes, the caller must not use this state
// or its relatives afterwards.
void tprocinfo::free_routine_tree() {
  tprocinfo* root = this;
  while (root->parent != nullptr) root = root->parent;
  free_object(root);
}

// Only ever raises the value: after 16, a request for 8 changes nothing.
void tprocinfo::raise_stack_alignment(std::int32_t n) { stack_alignment = std::max(stack_alignment, n); }

tprocinfo* tprocinfo::first_nested_routine() const {
  if (nested_routines == nullptr) return nullptr;
  return static_cast<tprocinfo*>(nested_routines->first);
}

// The list is created on demand and may also be empty, so both cases are tested.
bool tprocinfo::has_nested_routines() const { return nested_routines != nullptr && !nested_routines->is_empty(); }

// Climbs until level 2 or the root: from level 4 it passes level 3 and stops at 2, whereas
// free_routine_tree continues to the root.
tprocinfo* tprocinfo::outermost_routine() {
  tprocinfo* info = this;
  while (info->parent != nullptr && info->nesting_level() > 2) info = info->parent;
  return info;
}

void tprocinfo::note_outgoing_parameter_area(std::int32_t n) {
  // Keeps the largest request: areas of 32, 48 and 16 bytes leave 48.
  max_outgoing_parameter_area = std::max<std::int64_t>(max_outgoing_parameter_area, n);
}

tprocinfo* tprocinfo::create_for_generated_routine(tprocinfo* parent, const shortstring& name_prefix, tdef* owner,
                                                   tproctypeoption kind, tdef* result_def,
                                                   const tfileposinfo& entry_at,
                                                   const tlocalswitches& entry_switches_at) {
  // Without the parser's routine creation or an installed class there is no
  // routine to generate: a consistency failure of the start-up.
  if (procinfo_class == nullptr || internal_routine_creator == nullptr) report_internal_error(2026122715);
  tprocinfo* info = procinfo_class->create(parent);
  // Works before procdef is assigned because only the parent's level is consulted.
  info->add_generated_to_parent();
  info->procdef = internal_routine_creator(name_prefix, owner, kind, result_def);
  info->entry_position = entry_at;
  info->entry_switches = entry_switches_at;
  // The exit takes the position and switches current at this moment, while those of the entry come
  // from the caller.
  info->exit_position = current_file_position;
  info->exit_switches = current_settings.local_switches;
  return info;
}

std::uint8_t tprocinfo::nesting_level() const {
  // A state without a definition or parameter table counts as level 0, so after_construction
  // attaches no children to it.
  if (procdef == nullptr || procdef->parameter_table == nullptr) return 0;
  return procdef->parameter_table->level;
}

}  // namespace qxc
