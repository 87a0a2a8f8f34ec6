// Unit compilation, the uses clause and the units the compiler adds itself.
#include "modules/modulecompile.h"

#include <string>

#include "codegen/aasmdata.h"
#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "metadata/cresstr.h"
#include "metadata/objcwriter.h"
#include "metadata/rttiwriter.h"
#include "metadata/vmtwriter.h"
#include "modules/fmodule.h"
#include "modules/kzqxu.h"
#include "modules/statesnapshot.h"
#include "nodes/nbas.h"
#include "nodes/ngenutil.h"
#include "nodes/node.h"
#include "output/dbgbase.h"
#include "optimise/wpobase.h"
#include "parser/innersource.h"
#include "parser/parsetokens.h"
#include "parser/psub.h"
#include "parser/specialization.h"
#include "scanner/scanner.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The dotted name of a heading or uses entry: identifiers joined by ".",
// as written and in upper case.
void modulecompile_unit_read_dotted_name(shortstring& written, shortstring& upper) {
  // Both spellings are taken before each identifier is consumed, because consuming moves on to the
  // next token and replaces its text. "Foo.Bar" gives `written` "Foo.Bar" and `upper` "FOO.BAR".
  std::string as_written = token_original_text.str();
  std::string in_upper = token_upper_text.str();
  consume_expected_token(_ID);
  while (current_token == _POINT) {
    consume_expected_token(_POINT);
    as_written += "." + token_original_text.str();
    in_upper += "." + token_upper_text.str();
    consume_expected_token(_ID);
  }
  written = shortstring(as_written);
  upper = shortstring(in_upper);
}

// Checks the class before the cast. The result is nil for any other kind of module, and the
// callers then leave out the checksum, reload and unit-file steps.
tqxumodule* modulecompile_unit_as_qxu(tmodule* module) {
  return module != nullptr && module->is_a(tqxumodule::static_class()) ? static_cast<tqxumodule*>(module) : nullptr;
}

// 10018 under the unit-name check: the heading's name against the source
// file's base name, with the 8-character rule of short file names.
void modulecompile_unit_check_name(const tmodule* module, const shortstring& written,
                                   const std::string& previous_name) {
  if (!current_settings.global_switches.contains(cs_check_unit_name)) return;
  const std::string new_name = upcase_ansistring(written.view());
  const std::string base = upcase_ansistring(change_file_ext(extract_file_name(module->main_source), ""));
  bool wrong = false;
  // A heading longer than 8 characters may also match by its first 8: LONGUNITNAME is accepted in
  // a file with the base name LONGUNIT, but SHORT in that file is not.
  if (new_name != base && !(new_name.size() > 8 && new_name.substr(0, 8) == base)) wrong = true;
  // The name the module had before its heading was read is compared only when it is longer than 8
  // characters. If it was LONGUNITNAME, the heading LONGUNITS is wrong, although a file named
  // LONGUNIT passes the test above.
  if (previous_name.size() > 8 && previous_name != new_name) wrong = true;
  if (wrong) emit_message2(unit_e_illegal_unit_name_expecting, written.view(), previous_name);
}

// In mode macpas a unit's macros go with its interface: a copy of each
// macro defined so far, for the units that use it.
void modulecompile_unit_export_macros(tmodule* module) {
  // The table is made even when there are no macros to copy, so after this call the exported table
  // exists. The macros are copied, which leaves the unit's local table with its own entries.
  if (module->exported_macros == nullptr) module->exported_macros = create<tmacrosymtable>(true);
  TSymtable* local = module->local_macros;
  if (local == nullptr || local->symbols == nullptr) return;
  for (std::int32_t i = 0; i < local->symbols->item_count(); ++i)
    module->exported_macros->insert_symbol(static_cast<tmacro*>(local->symbols->item_at(i))->copy(), false);
}

// In mode macpas the macros a used unit exports are seen after its uses.
void modulecompile_unit_push_exported_macros(const tmodule* unit) {
  if (unit->exported_macros != nullptr && current_settings.mode_switches.contains(m_mac))
    macro_symtable_stack->push_table(unit->exported_macros);
}

}  // namespace

// Parses the whole unit, then either finishes it at once or, while it waits for other units,
// stores its routines and global state in the module and returns false. `finish_unit_compilation`
// takes it up from there. The early returns of true are for a unit that was compiled completely
// while its own uses clause was being loaded.
bool compile_unit() {
  tmodule* module = active_module;
  if (current_settings.mode_switches.contains(m_mac)) module->mode_switch_allowed = false;
  consume_expected_token(_UNIT);
  // Only the outermost module decides what the run produces; a unit compiled on behalf of another
  // one leaves the status alone.
  if (compile_level == 1) compiler_status.is_executable = false;
  shortstring written;
  shortstring upper;
  modulecompile_unit_read_dotted_name(written, upper);
  // A copy taken before `set_module_name` replaces the name, since the check below needs the old
  // one.
  const std::string previous_name(module->module_name.view());
  module->set_module_name(written);
  modulecompile_unit_check_name(module, written, previous_name);
  // The switch decides several steps below: a system unit gets no default units, has no interface
  // uses clause read here and computes no interface checksums at this point.
  if (module->module_name.view() == "SYSTEM") current_settings.module_switches.include(cs_compilesystem);
  if (export_library_takes_module_name()) prepare_module_exports(module->real_module_name.value());
  parse_unit_hint_directives(module->module_options, module->deprecation_text);
  consume_expected_token(_SEMICOLON);
  define_pic_macros();

  auto* interface_table = create<tglobalsymtable>(module->module_name.view(), module->module_number);
  // The interface table stands in as the implementation table for now, because `parse_uses_clause`
  // and `add_unit_by_name` insert their unit symbols through that field. It is cleared again once
  // the interface's units are known.
  module->implementation_symtable = interface_table;
  interface_table->insert_unit_with_namespaces(tunitsymclass->construct(module->real_module_name.value(), module));
  load_system_unit();
  define_feature_macros();

  consume_expected_token(_INTERFACE);
  module->header_part = false;
  emit_message1(unit_u_loading_interface_units, module->module_name.view());
  // These two units are compiled without the mode of the same name. For MACPAS this also turns off
  // the macpas steps further down, such as the macro export and the interface that may close with
  // "end".
  if (module->module_name.view() == "OBJPAS") current_settings.mode_switches.exclude(m_objpas);
  if (module->module_name.view() == "MACPAS") current_settings.mode_switches.exclude(m_mac);
  parsing_unit_interface = true;
  const bool compiling_system = current_settings.module_switches.contains(cs_compilesystem);
  bool interface_uses = false;
  if (!compiling_system) {
    add_default_units();
    if (current_token == _USES) {
      interface_uses = true;
      parse_uses_clause(nullptr);
      // Loading a used unit can lead back to this one and compile it to the end. The clause parser
      // then stops early and nothing of this attempt is continued.
      if (module->state == ms_compiled) {
        emit_message1(parser_i_unit_already_compiled_meanwhile, module->real_module_name.view());
        return true;
      }
    }
  }
  module->interface_symtable = interface_table;
  module->implementation_symtable = nullptr;
  module->update_unit_map();
  if (interface_uses) consume_expected_token(_SEMICOLON);

  emit_message1(parser_d_parsing_interface_unit, module->module_name.view());
  symtable_stack->push_table(interface_table);
  parse_interface_declarations();
  if (current_settings.mode_switches.contains(m_mac)) modulecompile_unit_export_macros(module);
  if (compiler_status.error_count > 0)
    emit_message1(unit_f_there_errors_compiling_module, std::to_string(compiler_status.error_count));
  tqxumodule* unit = modulecompile_unit_as_qxu(module);
  // Comes before the interface is marked as done, because units that use this one copy its
  // checksums into their own records.
  if (!compiling_system && unit != nullptr) unit->compute_interface_checksums();
  module->parsing_interface = false;
  module->interface_done = true;
  if (unit != nullptr) {
    unit->take_load_stamp();
    unit->reload_flagged_modules();
  }
  // In mode macpas "end" may follow the interface directly. The implementation's uses clause and
  // the two module routines are then skipped, but the implementation table is still created, since
  // `finish_unit_compilation` works on both tables.
  if (current_settings.mode_switches.contains(m_mac) && current_token == _END) {
    module->interface_only = true;
    consume_expected_token(_END);
  }

  parsing_unit_interface = false;
  auto* implementation_table = create<tstaticsymtable>(module->module_name.view(), module->module_number);
  module->implementation_symtable = implementation_table;
  if (!module->interface_only) {
    consume_expected_token(_IMPLEMENTATION);
    emit_message1(unit_u_loading_implementation_units, module->module_name.view());
    if (current_token == _USES) {
      parse_uses_clause(interface_table);
      consume_expected_token(_SEMICOLON);
    }
  }
  // The unit was compiled meanwhile through the implementation's uses clause. The interface table
  // is already on the lookup stack here, so it has to be taken off before leaving.
  if (module->state == ms_compiled) {
    symtable_stack->pop_table(interface_table);
    return true;
  }
  module->update_unit_map();
  // The interface is complete: what the implementation defines goes to its
  // own table.
  interface_table->closed_to_definitions = true;
  symtable_stack->push_table(implementation_table);

  // Both stay nil for a unit with only an interface, and `final_info` also without a finalization
  // section. `finish_init_final_routine` accepts that and may create an implicit routine instead.
  tcgprocinfo* init_info = nullptr;
  tcgprocinfo* final_info = nullptr;
  try {
    if (!module->interface_only) {
      emit_message1(parser_d_parsing_implementation, module->module_name.view());
      if (module->parsing_interface) report_internal_error(200212285);
      init_info = create_main_routine("init$", potype_unitinit, implementation_table);
      init_info->procdef->alias_names->insert_string_first(
          compose_assembler_name("INIT$", implementation_table, "").str());
      module->routine_info = init_info;
      parse_routine_block(init_info);
      module->body_position = init_info->entry_position;
      if (current_token == _FINALIZATION) {
        module->routine_info = nullptr;
        final_info = create_main_routine("finalize$", potype_unitfinalize, implementation_table);
        final_info->procdef->alias_names->insert_string_first(
            compose_assembler_name("FINALIZE$", implementation_table, "").str());
        module->routine_info = final_info;
        parse_routine_block(final_info);
      }
      module->routine_info = nullptr;
    }
  } catch (...) {
    // Until they are stored in `implicit_routines` below, only these two locals hold the routines,
    // so an exception has to free them here.
    free_main_routine(final_info);
    free_main_routine(init_info);
    throw;
  }

  // Two units that wait for each other do not wait: the one finished last
  // finishes both.  Nor does a unit wait for one that is being loaded from
  // its compiled file (this unit was recompiled from that load): its tables
  // and the bodies of its generics are all there, and no finish of it
  // would ever end the wait.
  for (std::int32_t i = module->waits_for->item_count() - 1; i >= 0; --i) {
    auto* other = static_cast<tmodule*>(module->waits_for->item_at(i));
    const bool being_compiled = other->state == ms_compile || other->state == ms_second_compile;
    // Counting down keeps `delete_at` from making the loop skip an entry. If A already waits for B
    // when B gets here, B drops A from its list, finishes, and then finishes A from its
    // `waited_by` list. B stays in A's `waited_by` list, which is harmless because B has no
    // implicit routines left by then.
    if (!being_compiled || module->waited_by->find_index(other) >= 0) module->waits_for->delete_at(i);
  }
  // From here on the module keeps the two routines, so that a later call can finish the unit.
  module->implicit_routines = new timplicitroutines{init_info, final_info};
  if (module->waits_for->item_count() == 0) {
    finish_unit_compilation(module, true);
    return true;
  }
  // The closing "." has not been consumed yet. The snapshot keeps the parser at that token, and
  // `finish_unit_compilation` reads it after restoring the state.
  module->saved_state = new tglobalstate;
  snapshot_global_state(*module->saved_state, true);
  return false;
}

// Entered from `compile_unit` with the live state, or from the finish of another unit with the
// state saved earlier. Generated code and tables come first, then the checks, the module output
// and the unit file, and only after that the bodies are released and the waiting units finished.
// The module must have its `implicit_routines`; they are deleted at the end, so it can be finished
// only once.
void finish_unit_compilation(tmodule* module, bool state_is_current) {
  tglobalstate* outer_state = nullptr;
  if (!state_is_current) {
    outer_state = new tglobalstate;
    snapshot_global_state(*outer_state, true);
    if (module->saved_state == nullptr) report_internal_error(2012091802);
    reinstate_global_state(*module->saved_state, true);
  }
  if (module->implicit_routines == nullptr) report_internal_error(2012091801);
  auto* init_info = static_cast<tcgprocinfo*>(module->implicit_routines->init_routine);
  auto* final_info = static_cast<tcgprocinfo*>(module->implicit_routines->final_routine);
  // The locals take the routines over. The emptied fields keep the module from pointing at
  // routines that are freed below.
  module->implicit_routines->init_routine = nullptr;
  module->implicit_routines->final_routine = nullptr;
  generate_pending_specializations();
  TSymtable* interface_table = module->interface_symtable;
  TSymtable* implementation_table = module->implementation_symtable;
  if (compiler_status.error_count == 0) {
    TVMTWriter::write_vmts(interface_table, true);
    TVMTWriter::write_vmts(implementation_table, false);
  }

  auto* interface_stored = static_cast<tstoredsymtable*>(interface_table);
  auto* implementation_stored = static_cast<tstoredsymtable*>(implementation_table);
  // One answer serves both routines: a managed variable in the interface also calls for management
  // code in the routines of the implementation table.
  const bool needs_management =
      interface_stored->contents_need_management() || implementation_stored->contents_need_management();
  try {
    finish_init_final_routine(init_info, 1, needs_management, nodeutils_class->force_unit_init(), mf_init,
                                      implementation_table);
    finish_init_final_routine(final_info, 2, needs_management, nodeutils_class->force_unit_final(),
                                      mf_finalize, implementation_table);
  } catch (...) {
    free_main_routine(final_info);
    free_main_routine(init_info);
    delete outer_state;
    throw;
  }
  // The unit's closing "." comes first: another token there (a string would
  // be lost to the generated bodies' own scanner) is the syntax error.
  if (current_token != _POINT) consume_expected_token(_POINT);
  // The generated methods are added while both tables are still on the lookup stack. The tables
  // then leave it in the reverse of the order in which `compile_unit` pushed them.
  add_synthetic_method_implementations(interface_table);
  add_synthetic_method_implementations(implementation_table);
  symtable_stack->pop_table(implementation_table);
  symtable_stack->pop_table(interface_table);
  consume_expected_token(_POINT);

  if (compiler_status.error_count == 0) {
    // The checks run only when there are no errors so far. Unused symbols are reported for the
    // implementation alone, because an interface symbol may be used by other units.
    interface_stored->verify_forwards_resolved();
    interface_stored->report_unused_private_members();
    implementation_stored->report_unused_symbols();
    implementation_stored->report_unused_private_members();
    implementation_stored->verify_forwards_resolved();
    implementation_stored->report_undefined_labels();
    module->report_unused_units();
  }
  if (compiler_status.error_count > 0)
    emit_message1(unit_f_there_errors_compiling_module, std::to_string(compiler_status.error_count));
  write_objc_metadata(interface_table, implementation_table);
  // This can add a used unit to the module, so it has to come before the unit file is written.
  add_variants_unit_if_needed();
  if (rtti_writer != nullptr) {
    rtti_writer->write_symtable_rtti(interface_table, true);
    rtti_writer->write_symtable_rtti(implementation_table, false);
  }
  nodeutils_class->write_unit_threadvar_list();
  generate_resource_strings();
  nodeutils_class->write_unit_wideinit_list();
  nodeutils_class->write_unit_resstrinit_list();
  write_module_debug_sections();
  generate_module_import_data();

  // Asked only now, because the steps above may still put items into the assembler lists. It is
  // also false after errors. Without code there is no object file to link, so the flags that
  // promise debug information in it are cleared.
  if (!module_has_code()) {
    module->flags |= mf_no_link;
    module->flags &= ~(mf_has_stabs_debuginfo | mf_has_dwarf_debuginfo);
  } else {
    add_module_object_to_link();
    prepare_call_frame_list();
    write_module_output();
  }

  global_wpo_manager->check_module_facts(module->wpo_info);
  // Kept because writing the unit file can change the checksums; the messages below compare
  // against these values.
  const std::uint32_t old_interface_checksum = module->interface_checksum;
  const std::uint32_t old_indirect_checksum = module->indirect_checksum;
  tqxumodule* unit = modulecompile_unit_as_qxu(module);
  if (compiler_status.error_count == 0 && unit != nullptr) unit->write_unit_file();
  // The next module registers the same types in its own lists.
  if (module->wpo_info != nullptr) module->wpo_info->reset_registration_flags();
  if (!current_settings.module_switches.contains(cs_compilesystem)) {
    if (module->interface_checksum != old_interface_checksum)
      emit_message1(unit_d_interface_crc_changed_unit, module->unit_file_name);
    if (module->indirect_checksum != old_indirect_checksum)
      emit_message1(unit_d_indirect_interface_objects_classes, module->unit_file_name);
  }
  // The bodies have been written: the unit keeps what a loaded one has.
  remove_unregistered_implementation_entries(module->implementation_symtable);
  release_routine_bodies(module->interface_symtable);
  release_routine_bodies(module->implementation_symtable);
  if (compiler_status.error_count > 0)
    emit_message1(unit_f_there_errors_compiling_module, std::to_string(compiler_status.error_count));
  emit_message1(unit_d_finished_compiling_unit, module->module_name.view());
  delete module->saved_state;
  module->saved_state = nullptr;
  // The cleared pointer marks the unit as finished. The loop at the end, also when it runs for
  // another unit, tests it before finishing a unit.
  delete module->implicit_routines;
  module->implicit_routines = nullptr;
  if (outer_state != nullptr) {
    // A unit that waited finishes here, not in the compilation that made its
    // lookup stacks: they are the current ones until the outer state returns.
    module->discard_parse_data();
    // The outer state is back before the waiting units are handled, so each nested call saves and
    // restores this state and not that of the unit just finished.
    reinstate_global_state(*outer_state, true);
    delete outer_state;
  }
  // The units that waited for this one only and are still waiting finish now.
  // What they built from this unit (the bodies of its generics, read in its
  // implementation) is this unit as it was written, so their records of it
  // take the checksums it was written with, not those of its interface
  // when they used it: the body tokens of a generic routine change the
  // interface checksum after that.
  for (std::int32_t i = 0; i < module->waited_by->item_count(); ++i) {
    auto* waiting = static_cast<tmodule*>(module->waited_by->item_at(i));
    // A unit that waits for B and C goes from two entries to one when B is finished and stays
    // waiting; when C is finished its list is empty and it is finished below.
    waiting->waits_for->remove_object(module);
    for (TLinkedListItem* item = waiting->used_units->first; item != nullptr; item = item->next) {
      auto* used = static_cast<tused_unit*>(item);
      if (used->module != module) continue;
      used->checksum = module->checksum;
      used->interface_checksum = module->interface_checksum;
      used->indirect_checksum = module->indirect_checksum;
    }
    // A nil `implicit_routines` means that the unit is either already finished or has not reached
    // the end of its parse. In the latter case `compile_unit` finds the shortened list itself and
    // finishes the unit directly.
    if (waiting->waits_for->item_count() == 0 && waiting->implicit_routines != nullptr) {
      finish_unit_compilation(waiting, false);
    }
  }
}

// ---------------------------------------------------------------------------
// The uses clause.

void parse_uses_clause(TSymtable* anchor) {
  tmodule* module = active_module;
  consume_expected_token(_USES);
  // The clause is handled in two passes. This one reads and registers all its names; the loading
  // starts only afterwards, since it may compile other units and even this one.
  for (;;) {
    const tfileposinfo position = current_token_position;
    shortstring written;
    shortstring upper;
    modulecompile_unit_read_dotted_name(written, upper);
    std::string in_file_name;
    // The scanner delivers the word as the operator.
    if (!current_settings.mode_switches.contains(m_tp7) && (current_token == _OP_IN || current_token == _IN)) {
      consume_expected_token(current_token);
      // The file name is taken before its token is consumed. A literal of one character arrives as
      // `_CCHAR`, with its text in a different variable. For any other token the name stays empty
      // and the `_CSTRING` expected below reports the error.
      if (current_token == _CSTRING || current_token == _CCHAR)
        in_file_name = adapt_file_name_to_host(current_token == _CSTRING ? std::string_view(string_token_text)
                                                                         : token_original_text.view());
      consume_expected_token(current_token == _CCHAR ? _CCHAR : _CSTRING);
    }
    // The replacement happens before the duplicate test, so LINEINFO and LNFODWRF in one clause
    // count as the same unit when the debug format is DWARF 2 or 3.
    if (upper.view() == "LINEINFO") {
      emit_message_at(position, parser_w_dont_load_lineinfo_unit);
      if (target_debug_format.id == dbg_dwarf2 || target_debug_format.id == dbg_dwarf3) {
        written = shortstring("LNFODWRF");
        upper = written;
      } else {
        written = upper;
      }
    } else if (upper.view() == "OBJPAS") {
      emit_message_at(position, parser_w_dont_load_objpas_unit);
    }
    // The unit's own name counts as a duplicate. The list also holds units recorded earlier, so a
    // unit named in the interface cannot be named again in the implementation.
    bool duplicate = upper.view() == module->module_name.view();
    for (TLinkedListItem* item = module->used_units->first; item != nullptr && !duplicate; item = item->next) {
      tmodule* used = static_cast<tused_unit*>(item)->module;
      if (used != nullptr && used->module_name.view() == upper.view()) duplicate = true;
    }
    if (duplicate) {
      emit_message1_at(position, sym_e_duplicate_identifier, written.view());
    } else {
      tqxumodule* unit = register_unit(module, written, in_file_name);
      // The symbol has no module yet. The second pass takes that as the sign that the entry still
      // has to be loaded.
      auto* sym = tunitsymclass->construct(written, nullptr);
      sym->file_pos = position;
      module->add_used_unit(unit, true, sym);
    }
    if (current_token != _COMMA) break;
    token_upper_text = shortstring();
    consume_expected_token(_COMMA);
  }

  // For an interface clause this is the interface table, which `compile_unit` placed in this field
  // for the time being; for an implementation clause it is the implementation's own table.
  TSymtable* own_table = module->implementation_symtable;
  for (TLinkedListItem* item = module->used_units->first; item != nullptr; item = item->next) {
    auto* used = static_cast<tused_unit*>(item);
    // The list covers the whole module, so units added by the compiler and those of the other
    // section are passed over.
    if (!used->in_uses || used->in_interface != module->parsing_interface) continue;
    if (used->unit_symbol != nullptr && used->unit_symbol->module != nullptr) continue;  // an earlier clause's
    auto* unit = static_cast<tqxumodule*>(used->module);
    unit->load_unit();
    // Loading came round to this module and completed it. The rest of the clause must not be
    // applied to a finished module; `compile_unit` tests the same state after the call.
    if (module->state == ms_compiled) return;
    unit->add_dependent_unit(module);
    used->checksum = unit->checksum;
    used->interface_checksum = unit->interface_checksum;
    used->indirect_checksum = unit->indirect_checksum;
    // A unit still being compiled further up: this unit finishes after it.
    if (!module->parsing_interface && unit->state != ms_compiled && module->waits_for->find_index(unit) < 0) {
      module->waits_for->append(unit);
      unit->waited_by->append(module);
    }
    // The unit was found under a scope, so its full name becomes the symbol's name: scope "Outer"
    // and entry "Inner" give "Outer.Inner". That name is compared with the earlier entries only,
    // so the first one stays and the later one is reported and its table left off the lookup
    // stack.
    if (!unit->found_unit_scope.empty()) {
      const std::string full = unit->found_unit_scope + "." + used->unit_symbol->source_name().str();
      bool duplicate = false;
      for (TLinkedListItem* other = module->used_units->first; other != item; other = other->next) {
        auto* earlier = static_cast<tused_unit*>(other);
        if (earlier->unit_symbol != nullptr &&
            upcase_ansistring(earlier->unit_symbol->source_name().view()) == upcase_ansistring(full))
          duplicate = true;
      }
      if (duplicate) {
        emit_message1_at(used->unit_symbol->file_pos, sym_e_duplicate_identifier, full);
        continue;
      }
      const tfileposinfo position = used->unit_symbol->file_pos;
      // The replacement takes over the source position, so later messages still point at the entry
      // in the clause.
      free_object(used->unit_symbol);
      used->unit_symbol = tunitsymclass->construct(shortstring(full), unit);
      used->unit_symbol->file_pos = position;
    } else {
      used->unit_symbol->module = unit;
    }
    // The table holds the symbol; the used-unit record keeps its own.
    auto* table_symbol = tunitsymclass->construct(used->unit_symbol->source_name(), unit);
    table_symbol->file_pos = used->unit_symbol->file_pos;
    static_cast<tabstractuniTSymtable*>(own_table)->insert_unit_with_namespaces(table_symbol);
    if (unit->interface_symtable != nullptr) {
      // Each table goes directly below the anchor, so after "uses A, B" the lookup order is
      // anchor, B, A. Pushing gives the same order between the two: the unit named last is
      // searched first.
      if (anchor != nullptr)
        symtable_stack->insert_after(unit->interface_symtable, anchor);
      else
        symtable_stack->push_table(unit->interface_symtable);
    }
    modulecompile_unit_push_exported_macros(unit);
    report_used_unit_hints(used);
  }
}

// Unlike a uses clause, this registers and loads the unit in one go and enters no wait for it. The
// module's `implementation_symtable` must be set, because the unit symbol is inserted there.
tmodule* add_unit_by_name(const shortstring& name, bool record) {
  tmodule* module = active_module;
  tqxumodule* unit = register_unit(module, name, std::string());
  unit->load_unit();
  unit->add_dependent_unit(module);
  if (unit->interface_symtable != nullptr) symtable_stack->push_table(unit->interface_symtable);
  modulecompile_unit_push_exported_macros(unit);
  auto* sym = tunitsymclass->construct(unit->real_module_name.value(), unit);
  // The source does not name this unit, so the symbol is counted as referenced here and does not
  // look unused.
  ++sym->ref_count;
  static_cast<tabstractuniTSymtable*>(module->implementation_symtable)->insert_unit_with_namespaces(sym);
  if (record) {
    // The record gets a symbol of its own, separate from the one in the table. Without a record no
    // checksums of the unit are kept.
    tused_unit* used = module->add_used_unit(unit, false, tunitsymclass->construct(unit->real_module_name.value(), unit));
    used->checksum = unit->checksum;
    used->interface_checksum = unit->interface_checksum;
    used->indirect_checksum = unit->indirect_checksum;
  }
  return unit;
}

tmodule* add_default_unit(const shortstring& name) { return add_unit_by_name(name, true); }

void add_units_from_option() {
  const std::string& list = autoload_units;
  std::size_t start = 0;
  // Empty pieces are skipped: "a,,b" loads a, then b. The last piece ends at the list's size,
  // which moves `start` beyond it and ends the loop; an empty list takes one round and loads
  // nothing.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string name = list.substr(start, comma - start);
    if (!name.empty()) add_default_unit(shortstring(name));
    start = comma + 1;
  }
}

void add_variants_unit_if_needed() {
  tmodule* module = active_module;
  if ((module->flags & mf_uses_variants) == 0 || module->module_name.view() == "VARUTILS") return;
  // Any loaded module of that name is enough, even one that this module does not use itself.
  if (loaded_modules != nullptr)
    for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next)
      if (static_cast<tmodule*>(item)->module_name.view() == "VARIANTS") return;
  // The implicit use is where the module first named a variant type.
  const tfileposinfo saved = current_file_position;
  if (module->first_variant_use.line != 0) current_file_position = module->first_variant_use;
  emit_message(parser_w_implicit_uses_variants_unit);
  add_default_unit(shortstring("variants"));
  current_file_position = saved;
}

// Reads hint words until the current token is none of them, in any order. For "platform deprecated
// 'text'" it sets the platform bit, then the deprecated bit, then stores the text and sets
// `mo_has_deprecated_msg`.
bool parse_unit_hint_directives(std::uint8_t& options, pshortstring& deprecation_text) {
  struct thintword {
    ttoken word;
    std::uint8_t bit;
  };
  static constexpr thintword modulecompile_hint_words[] = {{_LIBRARY, mo_hint_library},
                                                           {_PLATFORM, mo_hint_platform},
                                                           {_DEPRECATED, mo_hint_deprecated},
                                                           {_EXPERIMENTAL, mo_hint_experimental},
                                                           {_UNIMPLEMENTED, mo_hint_unimplemented}};
  bool any = false;
  for (;;) {
    const thintword* hint = nullptr;
    for (const thintword& h : modulecompile_hint_words)
      if (current_id_token == h.word) hint = &h;
    if (hint == nullptr) break;
    // A second "deprecated" ends the loop with the word unread, also when the bit was already set
    // on entry. The semicolon that `compile_unit` expects next then reports it.
    if (hint->word == _DEPRECATED && (options & mo_hint_deprecated) != 0) break;
    options |= hint->bit;
    consume_expected_token(hint->word);
    any = true;
    if (hint->word == _DEPRECATED && (current_token == _CSTRING || current_token == _CCHAR)) {
      // A text that is already there is kept; the new string stays unread for the caller.
      if (!deprecation_text.is_nil()) break;
      deprecation_text = pshortstring(current_token == _CSTRING ? std::string_view(string_token_text)
                                                                  : token_original_text.view());
      consume_expected_token(current_token);
      options |= mo_has_deprecated_msg;
    }
  }
  return any;
}

// A single item in one list is enough, and nil lists are passed over. After errors the answer is
// false whatever the lists hold, so the caller writes no output for the module.
bool module_has_code() {
  if (compiler_status.error_count != 0 || current_asmdata == nullptr) return false;
  for (TAsmList* list : current_asmdata->lists)
    if (list != nullptr && list->first != nullptr) return true;
  return false;
}

}  // namespace qxc
