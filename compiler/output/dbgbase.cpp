// The debug-information writer base: the walk over definitions and symbols,
// the queue of postponed definitions, the debug-format registration and the
// writer of each module.
#include "output/dbgbase.h"

#include <string>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/parabase.h"
#include "driver/classes/cclasses.h"
#include "driver/messageout.h"
#include "modules/fmodule.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Walks a module's symbol tables and hands definitions and symbols to the virtual operation of
// their kind, which a debug format overrides. The table walks choose what has to be written and
// pass it to append_definition and append_symbol, which prevent a second write through debug_state
// and debug_written. Definitions the format postpones come back through defs_to_write, which
// write_queued_definitions drains round by round. A module's writer is built from the
// debug_info_classes entry of the target's debug format, so a format has to be registered before a
// module can get its writer.
TDebugInfo* dbgbase_construct_base() { return create<TDebugInfo>(); }

// The callers pass temporaries such as "Defs - Begin " plus the subject, so the characters are
// copied, with a closing NUL, into an array that outlives the call.
void dbgbase_append_comment(TAsmList* list, const std::string& text) {
  char* owned = new char[text.size() + 1];
  text.copy(owned, text.size());
  owned[text.size()] = '\0';
  list->append_item(tai_comment::create_with_text(owned));
}

// "unit NAME has index N" of a unit's interface table; "Staticsymtable" of an
// implementation table; empty for every other table, which gets no comment.
std::string dbgbase_table_comment_subject(TSymtable* table) {
  if (table->table_kind == globalsymtable) {
    std::string name(table->name.view());
    return "unit " + name + " has index " + std::to_string(table->module_id);
  }
  if (table->table_kind == staticsymtable) return "Staticsymtable";
  return std::string();
}

// Nil counts as not generic, so callers can pass a symbol's type or a table's owning definition
// untested.
bool dbgbase_is_generic(const TDefEntry* def) {
  return def != nullptr && static_cast<const tdef*>(def)->options.contains(df_generic);
}

// The writer of the current debug format, for a module being constructed.
// Without a class the module gets none: a fatal message thrown out of the
// module's constructor would leave a half-built module behind, and every
// user of a module's writer accepts nil.  create_module_debug_info is the
// checked way.
TDebugInfo* dbgbase_construct_for_target() {
  const TDebugInfo_class* cls = debug_info_classes[target_debug_format.id];
  return cls != nullptr ? cls->construct() : nullptr;
}

}  // namespace

const TDebugInfo_class TDebugInfo_record = {TDebugInfo::static_class(), &dbgbase_construct_base};

TDebugInfo* current_debug_info = nullptr;

// The definition itself is not looked at: all class references share the description of pvmt_type.
// The call is virtual, so a format that overrides only append_pointerdef describes class
// references too.
void TDebugInfo::append_classrefdef(TAsmList* list, tclassrefdef* /*def*/) { append_pointerdef(list, pvmt_type); }

// The state runs from used or queued to writing and then to written, or back to queued. If a
// record holds a pointer to itself and describing the pointer leads back to the record, the inner
// call finds it in the writing state and returns, which ends the recursion.
void TDebugInfo::append_definition(TAsmList* list, tdef* def) {
  if (def->debug_state == dbg_state_writing || def->debug_state == dbg_state_written) return;
  // Marked as written although nothing is emitted; left as used, it would be found again by each
  // pass of write_symtable_definitions, and that loop would not end.
  if (def->options.contains(df_generic)) {
    def->debug_state = dbg_state_written;
    return;
  }
  // Set before begin_def_entry, because the format postpones a definition by changing this state
  // to queued; setting it afterwards would wipe that out.
  def->debug_state = dbg_state_writing;
  begin_def_entry(list, def);
  // The format postponed it.
  if (def->debug_state == dbg_state_queued) return;
  switch (def->def_kind) {
    case arraydef: append_arraydef(list, static_cast<tarraydef*>(def)); break;
    case recorddef: append_recorddef(list, static_cast<trecorddef*>(def)); break;
    case pointerdef: append_pointerdef(list, static_cast<tpointerdef*>(def)); break;
    case orddef: append_orddef(list, static_cast<torddef*>(def)); break;
    case stringdef: append_stringdef(list, static_cast<tstringdef*>(def)); break;
    case enumdef: append_enumdef(list, static_cast<tenumdef*>(def)); break;
    case objectdef: append_objectdef(list, static_cast<tobjectdef*>(def)); break;
    case filedef: append_filedef(list, static_cast<tfiledef*>(def)); break;
    case formaldef: append_formaldef(list, static_cast<tformaldef*>(def)); break;
    case setdef: append_setdef(list, static_cast<tsetdef*>(def)); break;
    case procvardef: append_procvardef(list, static_cast<tprocvardef*>(def)); break;
    case floatdef: append_floatdef(list, static_cast<tfloatdef*>(def)); break;
    case classrefdef: append_classrefdef(list, static_cast<tclassrefdef*>(def)); break;
    case variantdef: append_variantdef(list, static_cast<tvariantdef*>(def)); break;
    case undefineddef: append_undefineddef(list, static_cast<tundefineddef*>(def)); break;
    // Routines are written with the routines of their table.
    case procdef: break;
    default: report_internal_error(200601281);
  }
  // A postponed definition has already returned, so it gets no end call for that attempt; its
  // begin call is made again when it is taken up later.
  end_def_entry(list, def);
  def->debug_state = dbg_state_written;
}

// The mark is set only after the symbol's operation has run. There is no in-between state as for
// definitions, so an operation must not append its own symbol again.
void TDebugInfo::append_symbol(TAsmList* list, tsym* sym) {
  if (sym->debug_written) return;
  begin_sym_entry(list, sym);
  switch (sym->sym_kind) {
    case staticvarsym:
    {
      // The variable behind a static field of a generic record or object
      // writes nothing.
      auto* var = static_cast<tstaticvarsym*>(sym);
      // A variable with no field behind it, or whose field has no owner table, is written as
      // usual. One that is left out still gets the begin and end calls and the written mark.
      const tsym* field = var->static_field;
      if (field == nullptr || field->owner == nullptr || !dbgbase_is_generic(field->owner->owning_def))
        append_staticvarsym(list, var);
      break;
    }
    case localvarsym: append_localvarsym(list, static_cast<tlocalvarsym*>(sym)); break;
    case paravarsym: append_paravarsym(list, static_cast<tparavarsym*>(sym)); break;
    case typesym: append_typesym(list, static_cast<ttypesym*>(sym)); break;
    case unitsym: append_unitsym(list, static_cast<tunitsym*>(sym)); break;
    case constsym: append_constsym(list, static_cast<tconstsym*>(sym)); break;
    case labelsym: append_labelsym(list, static_cast<tlabelsym*>(sym)); break;
    case absolutevarsym: append_absolutevarsym(list, static_cast<tabsolutevarsym*>(sym)); break;
    case propertysym: append_propertysym(list, static_cast<tpropertysym*>(sym)); break;
    case procsym:
    case enumsym:
    case syssym:
    case namespacesym: break;
    // Fields are written by their record or object.
    default: report_internal_error(200601242);
  }
  end_sym_entry(list, sym);
  sym->debug_written = true;
}

void TDebugInfo::write_symtable_definitions(TAsmList* list, TSymtable* table) {
  const std::string subject = dbgbase_table_comment_subject(table);
  if (!subject.empty()) dbgbase_append_comment(list, "Defs - Begin " + subject);
  // Writing one definition can make others of the table used.
  bool found;
  // Passes restart at index 0 because a late definition can make an earlier one used. With A
  // unused at index 0 and B used at index 1 and referring to A, the first pass writes B, the
  // second writes A and the third finds nothing and ends the loop.
  do {
    found = false;
    for (std::int32_t i = 0; i < table->definitions->item_count(); ++i) {
      auto* def = static_cast<tdef*>(table->definitions->item_at(i));
      if (def == nullptr) continue;
      if (def->debug_state == dbg_state_used || def->debug_state == dbg_state_queued) {
        found = true;
        append_definition(list, def);
      }
    }
  } while (found);
  if (!subject.empty()) dbgbase_append_comment(list, "Defs - End " + subject);
}

void TDebugInfo::write_symtable_symbols(TAsmList* list, TSymtable* table) {
  const std::string subject = dbgbase_table_comment_subject(table);
  if (!subject.empty()) dbgbase_append_comment(list, "Syms - Begin " + subject);
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (sym == nullptr || sym->visibility == vis_hidden || sym->debug_written ||
        sym->options.contains(sp_generic_dummy))
      continue;
    // A type symbol is judged by its type; one without a type definition counts as not generic and
    // is written.
    if (sym->sym_kind == typesym) {
      tdef* type = static_cast<ttypesym*>(sym)->type_def;
      if (dbgbase_is_generic(type)) continue;
    }
    append_symbol(list, sym);
  }
  if (!subject.empty()) dbgbase_append_comment(list, "Syms - End " + subject);
}

void TDebugInfo::write_parameter_symbols(TAsmList* list, tparalist* parameters) {
  if (parameters == nullptr) return;
  for (std::int32_t i = 0; i < parameters->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(parameters->item_at(i));
    if (sym == nullptr || sym->visibility == vis_hidden) continue;
    append_symbol(list, sym);
    // A routine written again writes its parameters again.
    sym->debug_written = false;
  }
}

// An outer routine is passed to append_procdef before the routines nested in it. A routine nested
// in a method is reached through the object's member table and then the method's local table.
void TDebugInfo::write_symtable_routines(TAsmList* list, TSymtable* table) {
  for (std::int32_t i = 0; i < table->definitions->item_count(); ++i) {
    auto* def = static_cast<tdef*>(table->definitions->item_at(i));
    if (def == nullptr) continue;
    switch (def->def_kind) {
      case recorddef:
      case objectdef: {
        TSymtable* members = static_cast<tabstractrecorddef*>(def)->member_table;
        if (members != nullptr) write_symtable_routines(list, members);
        break;
      }
      case procdef: {
        auto* routine = static_cast<tprocdef*>(def);
        append_procdef(list, routine);
        if (routine->local_table != nullptr) write_symtable_routines(list, routine->local_table);
        break;
      }
      default: break;
    }
  }
}

// The queue is handled in rounds. The filled list is swapped for an empty one first, so
// definitions queued while others are being written land in the new list and the list being walked
// does not change.
void TDebugInfo::write_queued_definitions(TAsmList* list) {
  if (defs_to_write == nullptr) return;
  TKZObjectList* spare = nullptr;
  while (defs_to_write->item_count() > 0) {
    TKZObjectList* taken = defs_to_write;
    defs_to_write = spare != nullptr ? spare : create<TKZObjectList>(false);
    spare = nullptr;
    // An internal error leaves the queue as it is; the list being walked goes.
    struct ttakenlistguard {
      // A reference to the variable, not a copy of the pointer: setting taken to nil at the end of
      // a round leaves the guard nothing to free, so the list lives on as the spare.
      TKZObjectList*& list;
      ~ttakenlistguard() { free_object(list); }
    } guard{taken};
    for (std::int32_t i = 0; i < taken->item_count(); ++i) {
      auto* def = static_cast<tdef*>(taken->item_at(i));
      switch (def->debug_state) {
        case dbg_state_used: append_definition(list, def); break;
        case dbg_state_written: break;
        case dbg_state_queued: {
          // Only objects may be postponed, since the wait is for a parent; with no parent, or a
          // written one, the wait is over.
          if (def->def_kind != objectdef) report_internal_error(2012072401);
          tobjectdef* parent = static_cast<tobjectdef*>(def)->parent;
          if (parent == nullptr || parent->debug_state == dbg_state_written) {
            append_definition(list, def);
          } else if (parent->debug_state == dbg_state_queued) {
            // The parent first, then this one again.
            defs_to_write->append(parent);
            // If C descends from B and B from A, with B and C queued and A written, the entry for
            // C appends B and then C. The next round writes B, whose parent is done, and after it
            // C.
            defs_to_write->append(def);
          } else if (parent->debug_state == dbg_state_used) {
            // The used parent is written from its own entry; this one follows.
            defs_to_write->append(def);
          } else {
            // An unused parent has no queue entry to wait for, so putting the child back would
            // repeat without end.
            report_internal_error(2012072402);
          }
          break;
        }
        case dbg_state_unused: report_internal_error(200610053);
        case dbg_state_writing: report_internal_error(200610052);
        default: report_internal_error(200610054);
      }
    }
    // Emptied before reuse, or the next round would walk these definitions again.
    taken->clear_all();
    spare = taken;
    taken = nullptr;
  }
  free_object(spare);
}

// Marks left by an earlier walk would make write_used_unit_type_info pass over those units, so a
// new walk needs them cleared first.
void TDebugInfo::reset_unit_type_info() {
  if (loaded_modules == nullptr) return;
  for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next)
    static_cast<tmodule*>(item)->debug_info_handled = false;
}

// If the module uses B and B uses C, the definitions of C are written before those of B. The
// starting module is not marked here, so a unit that uses it back brings it in as well, unless the
// caller has marked it.
void TDebugInfo::write_used_unit_type_info(TAsmList* list, tmodule* module) {
  for (TLinkedListItem* item = module->used_units->first; item != nullptr; item = item->next) {
    tmodule* used = static_cast<tused_unit*>(item)->module;
    if (used == nullptr || used->debug_info_handled || used->package != nullptr) continue;
    // Marked before the walk, so that units using each other end it.
    used->debug_info_handled = true;
    write_used_unit_type_info(list, used);
    if (used->interface_symtable != nullptr) write_symtable_definitions(list, used->interface_symtable);
  }
}

void dbgbase_initialisation() {
  if (debug_info_classes[dbg_none] == nullptr) register_debug_info_writer(tdbginfo{dbg_none, "NONE"}, &TDebugInfo_record);
  module_code_hooks.create_debug_writer = &dbgbase_construct_for_target;
}

void create_module_debug_info(tmodule* module, bool make_current) {
  const TDebugInfo_class* cls = debug_info_classes[target_debug_format.id];
  if (cls == nullptr) {
    report_message_text(vl_fatal, "cg_f_debuginfo_output_not_supported");
    return;
  }
  module->debug_writer = cls->construct();
  if (!make_current) return;
  // Only one writer can be current; the previous one must first be released through
  // free_module_debug_info.
  if (current_debug_info != nullptr) report_internal_error(2012032101);
  current_debug_info = module->debug_writer;
}

void free_module_debug_info(tmodule* module, bool& was_current) {
  // Worked out before the writer is freed, as freeing clears the pointer compared here. The nil
  // test keeps a module without a writer from matching an empty current_debug_info.
  was_current = module->debug_writer != nullptr && current_debug_info == module->debug_writer;
  if (was_current) current_debug_info = nullptr;
  free_and_nil(module->debug_writer);
}

// Only the pointer is dropped; the writer stays with its module and is not freed here.
void reset_dbgbase_state() { current_debug_info = nullptr; }

}  // namespace qxc
