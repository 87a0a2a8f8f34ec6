// The unit module object: construction, registration, loading and the
// reload decisions.
#include "modules/kzqxu.h"

#include "driver/classes/cclasses.h"
#include "driver/classes/cstreams.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "modules/kzrp.h"
#include "modules/packagesupport.h"
#include "parser/parsestart.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Registers units and brings them into a usable state, from a package, from a compiled-unit file
// or by compiling the source. register_unit returns the module for a name, creating it on first
// use; load_unit then makes that module current, runs load_unit_in_place and restores the caller's
// module. Loading recurses through the used units, so a unit can be reached again while it is
// still in progress; the state field tells a first load from a repeated one. Load stamps drawn
// from the shared counter and the reload_requested flags decide which units are loaded again
// afterwards.
std::int32_t unit_load_counter = 0;
TLinkedList* program_used_units = nullptr;
tunitsourcecompiler unit_source_compiler = &compile_module_from_file;

namespace {

void kzqxu_add_to_program_used_units(tqxumodule* unit) {
  if (program_used_units == nullptr) program_used_units = create<TLinkedList>();
  program_used_units->append_item(create<tused_unit>(unit, false, true, nullptr));
}

}  // namespace

tqxumodule::tqxumodule(tmodule* loaded_by, const shortstring& name, const std::string& uses_file_name, bool is_unit)
    : tmodule(loaded_by, name, uses_file_name, is_unit), uses_file_name(uses_file_name) {
  foreign_symbol_references = create<TKZList>();
}

tqxumodule::~tqxumodule() {
  free_unit_file();
  if (queued_comments != nullptr) free_and_nil(queued_comments);
  free_foreign_symbol_references();
  free_and_nil(foreign_symbol_references);
  if (exported_macros != nullptr) free_and_nil(exported_macros);
}

void tqxumodule::discard_parse_data() {
  state = ms_compiled;
  free_unit_file();
  tmodule::discard_parse_data();
}

// The unit file goes first because it may still be reading from the package stream.
void tqxumodule::free_unit_file() {
  if (unit_file != nullptr) free_and_nil(unit_file);
  if (package_stream != nullptr) free_and_nil(package_stream);
}

// The list holds pointers to single heap integers, so they are deleted one by one before the count
// drops to 0; the list itself stays for the next load.
void tqxumodule::free_foreign_symbol_references() {
  if (foreign_symbol_references == nullptr) return;
  for (std::int32_t i = 0; i < foreign_symbol_references->count; ++i)
    delete static_cast<std::int32_t*>(foreign_symbol_references->items[i]);
  foreign_symbol_references->resize_count(0);
}

void tqxumodule::reinitialise() {
  // The sum is made in unsigned arithmetic, so the counter wraps at its upper end instead of
  // overflowing a signed value.
  unit_load_counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(unit_load_counter) + 1u);
  free_unit_file();
  free_foreign_symbol_references();
  if (exported_macros != nullptr) free_and_nil(exported_macros);
  interface_references_built = false;
  deref_interface_length = 0;
  tmodule::reinitialise();
}

// ---------------------------------------------------------------------------
// Registering and loading.

tqxumodule* register_unit(tmodule* caller, const shortstring& name, const std::string& uses_file_name) {
  // Names are cut to 127 characters and compared in upper case, so Foo and FOO give the same
  // module.
  const shortstring upper_name = upcase_shortstring(name.substr(1, 127));
  if (loaded_modules != nullptr) {
    for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
      auto* m = static_cast<tmodule*>(item);
      if (!m->is_unit || m->module_name.value() != upper_name) continue;
      if (caller != nullptr && caller->parsing_interface && m->parsing_interface) {
        // Walks from the caller up its loaders while they are still in their interfaces. If A's
        // interface uses B and B's interface uses A, the chain from B reaches A and the circle is
        // reported; a use from B's implementation part does not start the walk.
        for (tmodule* chain = caller; chain != nullptr && chain->parsing_interface; chain = chain->loaded_by) {
          if (chain == m) {
            emit_message2(unit_f_circular_unit_reference_between, caller->real_module_name.view(),
                          m->real_module_name.view());
            break;
          }
          // A module recorded as its own loader would keep this loop running forever.
          if (chain->loaded_by == chain) break;
        }
      }
      // Every unit the loader finds is one it made.
      if (!m->is_a(tqxumodule::static_class())) report_internal_error(2027010380);
      return static_cast<tqxumodule*>(m);
    }
  }
  emit_message1(unit_d_registering_new_unit, upper_name.str());
  auto* module = create<tqxumodule>(caller, name.substr(1, 127), uses_file_name, true);
  module->loaded_by = caller;
  register_loaded_module(module);
  return module;
}

void tqxumodule::load_unit() {
  tmodule* old = active_module;
  loaded_at = current_file_position;
  emit_message3(unit_u_load_unit, old != nullptr ? old->module_name.view() : std::string_view(),
                old != nullptr && old->parsing_interface ? "interface" : "implementation", module_name.view());
  loaded_by = old;
  // A unit with an interface table and no reload request is finished here; its loader and load
  // position have been updated all the same.
  if (!reload_requested && interface_symtable != nullptr) return;
  make_module_current(this);
  try {
    load_unit_in_place();
  } catch (...) {
    // An abort from deep inside must not leave this unit, or one it was loading, as the current
    // module.
    if (active_module != old) make_module_current(old);
    throw;
  }
  make_module_current(old);
}

void tqxumodule::load_unit_in_place() {
  if (package_list != nullptr && load_from_package()) {
    reload_requested = false;
    state = ms_compiled;
    free_unit_file();
    kzqxu_add_to_program_used_units(this);
    return;
  }
  if (reload_requested) {
    emit_message(unit_d_forced_reloading);
    reload_requested = false;
    // With the used units' checksums unchanged, the loaded tables are kept and just their
    // references are resolved again, which spares a full reload.
    if (interface_symtable != nullptr && !used_unit_checksums_changed()) {
      if (interface_done) {
        emit_message1(unit_d_re_resolving_unit, module_name.view());
        auto* interface_table = static_cast<tstoredsymtable*>(interface_symtable);
        interface_table->resolve_reference_records(false);
        interface_table->resolve_body_reference_records(false);
        if (implementation_symtable != nullptr) {
          auto* implementation_table = static_cast<tstoredsymtable*>(implementation_symtable);
          implementation_table->resolve_reference_records(true);
          implementation_table->resolve_body_reference_records(true);
        }
        flag_dependents_for_reload(loaded_by);
        reload_flagged_modules();
      } else {
        emit_message1(unit_d_skipping_re_resolving_unit, module_name.view());
      }
      return;
    }
  }
  bool second = false;
  if (state == ms_registered) {
    state = ms_load;
  } else {
    emit_message1(unit_d_second_load_unit, module_name.view());
    emit_message2(unit_d_previous_state, module_name.view(), module_state_name(state));
    flag_dependents_for_reload(loaded_by);
    // Kept before reinitialise, so that the choice between compiling and loading again does not
    // depend on what the reset leaves in the state.
    const tmodulestate previous = state;
    reinitialise();
    // A unit reached again in the middle of its own compilation is compiled a second time;
    // compile_needed makes the code below pass over its compiled-unit file.
    if (previous == ms_compile || previous == ms_second_compile) {
      emit_message1(unit_d_already_compiling_setting_second, module_name.view());
      state = ms_second_compile;
      compile_needed = true;
    } else {
      state = ms_second_load;
    }
    second = true;
  }
  if (!compile_needed) {
    emit_message1(unit_u_loading_unit, module_name.view());
    damaged_unit_file.clear();
    search_unit_files(false);
    if (!compile_needed) {
      try {
        tunitfilereading reading(true);
        load_interface_header();
        // Taken before the used units load, so those loaded from here on get higher stamps than
        // this unit.
        take_load_stamp();
        if (!compile_needed) {
          load_used_units();
          if (!compile_needed) emit_message1(unit_u_finished_loading_unit, module_name.view());
        }
      } catch (const EUnitFileDamaged& damage) {
        // The file is not used: the unit is compiled from its sources, as
        // when it has no file; what was loaded of it goes with the module's
        // reinitialisation before that.
        reject_damaged_unit_file(damage.message());
        compile_needed = true;
        recompile_reason = rr_crcchanged;
        // Makes the source search below run, since what a damaged file said about its sources
        // cannot be relied on.
        sources_available = false;
        if (active_module != this) make_module_current(this);
      }
    }
    free_unit_file();
  }
  if (compile_needed) {
    // The search for sources marks every place it tries as "no file"; a
    // unit whose file was found but must be recompiled keeps its reason, so
    // that missing sources say "no sources" rather than "not found".
    const trecompile_reason reason = recompile_reason;
    if (!sources_available) search_unit_files(true);
    if (!sources_available) {
      recompile_reason = reason;
      flush_queued_comments();
      if (!damaged_unit_file.empty()) {
        // Only a damaged file was there: it names the file.
        emit_message1_at(loaded_at, unit_f_error_reading_qxu_file, damaged_unit_file);
      } else if (recompile_reason == rr_noqxu) {
        const std::string_view loader_name =
            loaded_by != nullptr ? loaded_by->real_module_name.view() : std::string_view();
        // The symbol of the uses clause gives the exact place of the failed name; without one the
        // position saved at the start of the load is used.
        tused_unit* used = loaded_by != nullptr ? used_unit_record_in(loaded_by) : nullptr;
        if (used != nullptr && used->unit_symbol != nullptr)
          emit_message2_at(used->unit_symbol->file_pos, unit_f_cant_find_unit_used,
                           real_module_name.view(), loader_name);
        else
          emit_message2_at(loaded_at, unit_f_cant_find_unit_used, real_module_name.view(), loader_name);
      } else {
        emit_message1_at(loaded_at, unit_f_cant_compile_unit_no, real_module_name.view());
      }
      throw ECompilerAbort();
    }
    if (queued_comments != nullptr) free_and_nil(queued_comments);
    flag_dependents_for_reload(loaded_by);
    const std::string source = main_source;
    reinitialise();
    if (state != ms_compile && state != ms_second_compile) state = ms_compile;
    unit_source_compiler(source);
    take_load_stamp();
  } else {
    state = ms_compiled;
  }
  if (active_module != this) report_internal_error(200212282);
  if (parsing_interface && state != ms_compiled) report_internal_error(200212283);
  // A repeated load has to bring the flagged modules up to date, while a first load adds the unit
  // to the program's list; a repeated one would enter it twice.
  if (second)
    reload_flagged_modules();
  else
    kzqxu_add_to_program_used_units(this);
}

tused_unit* tqxumodule::used_unit_record_in(tmodule* loader) {
  for (TLinkedListItem* item = loader->used_units->first; item != nullptr; item = item->next)
    if (static_cast<tused_unit*>(item)->module == this) return static_cast<tused_unit*>(item);
  return nullptr;
}

// The stamp is the counter before the increment: at 4 the unit gets 4 and the counter becomes 5,
// so later loads compare as newer.
void tqxumodule::take_load_stamp() {
  load_stamp = unit_load_counter;
  unit_load_counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(unit_load_counter) + 1u);
}

void tqxumodule::reload_flagged_modules() {
  if (loaded_modules == nullptr) return;
  for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
    auto* m = static_cast<tmodule*>(item);
    auto* unit = m->is_a(tqxumodule::static_class()) ? static_cast<tqxumodule*>(m) : nullptr;
    // With this unit stamped 7, a flagged unit stamped 5 is loaded again, while one stamped 8 was
    // loaded since and merely loses its flag.
    if (unit != nullptr && unit->reload_requested && unit->load_stamp < load_stamp) {
      // Raised before the load so that a nested pass with the same stamp does not pick the unit
      // again.
      unit->load_stamp = load_stamp;
      unit->load_unit();
    } else {
      m->reload_requested = false;
    }
  }
}

bool tqxumodule::used_unit_checksums_changed() {
  for (TLinkedListItem* item = used_units->first; item != nullptr; item = item->next) {
    auto* used = static_cast<tused_unit*>(item);
    if (used->module->interface_checksum != used->interface_checksum ||
        used->module->indirect_checksum != used->indirect_checksum)
      return true;
    // The full checksum counts just for interface uses; a unit used in the implementation part may
    // differ in it without forcing a reload.
    if (used->in_interface && used->module->checksum != used->checksum) return true;
  }
  return false;
}

bool tqxumodule::load_from_package() {
  const shortstring upper = module_name.value();
  for (std::int32_t i = 0; i < package_list->count(); ++i) {
    auto* entry = static_cast<tpackageentry*>(package_list->item_at(i));
    if (entry->package == nullptr) report_internal_error(2013053103);
    auto* package = static_cast<tpcppackage*>(entry->package);
    auto* unit = static_cast<tcontainedunit*>(package->contained_units->find_by_name(upper));
    if (unit == nullptr) continue;
    if (unit->module == nullptr) unit->module = this;
    TCStream* window = package->unit_file_stream(this);
    if (window == nullptr) report_internal_error(2015103002);
    if (!open_unit_file_on_stream(window)) {
      free_object(window);
      return false;
    }
    // Handed over after the open, because open_unit_file_on_stream calls free_unit_file, which
    // would destroy a window already stored here.
    package_stream = window;
    this->package = package;
    emit_message2(unit_u_loading_unit_package, module_name.view(), package->package_name.view());
    load_interface_header();
    take_load_stamp();
    load_used_units();
    emit_message1(unit_u_finished_loading_unit, module_name.view());
    return true;
  }
  return false;
}

void kzqxu_initialisation() {}

void reset_kzqxu_state() {
  unit_load_counter = 0;
  unit_source_compiler = &compile_module_from_file;
  if (program_used_units != nullptr) {
    program_used_units->free_all_items();
    free_and_nil(program_used_units);
  }
}

}  // namespace qxc
