// Routine bodies: routine information, declaration loops, routine blocks,
// the body pipeline and the node-tree log.
#include "parser/psub.h"

#include <cstdio>
#include <string>

#include "codegen/aasmdata.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "link/gendef.h"
#include "nodes/nbas.h"
#include "nodes/node.h"
#include "nodes/passdriver.h"
#include "parser/parseexports.h"
#include "parser/parsestatement.h"
#include "parser/pdecsub.h"
#include "parser/pparautl.h"
#include "parser/pdecl.h"
#include "parser/specialization.h"
#include "parser/parsetokens.h"
#include "scanner/scanner.h"
#include "scanner/tokens.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Parses routine headings and bodies and the declaration parts around them, then hands finished
// bodies on to compilation. The two declaration loops dispatch on the current token and call
// parse_routine for each routine. That settles heading, directives and matching, then calls
// parse_routine_body, which creates the routine information and runs parse_routine_block, whose
// declaration loop can call parse_routine again for nested routines. The current routine,
// structure, generic and specialisation are globals shared by these steps, so each level saves
// them on entry and restores them on normal and exceptional exits. Routine trees can also be
// logged to a text file.
tdef* current_structure_def = nullptr;
tdef* current_generic_def = nullptr;
tdef* current_specialization_def = nullptr;
bool parsing_generic = false;

tdef* structure_being_compiled() { return current_structure_def; }

namespace {

// Default factory behind procinfo_class. parse_routine_body casts whatever the registered factory
// returns to tcgprocinfo without checking, so a replacement factory must also build a tcgprocinfo
// or a type derived from it.
tprocinfo* psub_create_cgprocinfo(tprocinfo* parent) { return create<tcgprocinfo>(parent); }

void psub_free_cgprocinfo_tree(tprocinfo* info) { info->free_routine_tree(); }

// Leaves current_procinfo, block_type and parsing_generic untouched. parse_routine relies on this,
// as it saves and restores only the routine and the three type contexts; reset_psub_state clears
// parsing_generic itself.
void psub_clear_parser_types() {
  current_structure_def = nullptr;
  current_generic_def = nullptr;
  current_specialization_def = nullptr;
}

constexpr const char* psub_tree_log_name = "tree.log";

}  // namespace

const tprocinfo_class tcgprocinfo_record = {tcgprocinfo::static_class(), &psub_create_cgprocinfo};

// Connects the parser to hooks that other modules call. A procinfo_class that is already
// registered is kept, so a replacement must be in place before this runs; the hooks themselves are
// overwritten on each call.
void psub_initialisation() {
  if (procinfo_class == nullptr) procinfo_class = &tcgprocinfo_record;
  internal_routine_creator = [](const shortstring& name_prefix, tdef* owner, tproctypeoption kind,
                                tdef* result_def) -> tprocdef* {
    return create_internal_routine(name_prefix, static_cast<tabstractrecorddef*>(owner), kind, result_def);
  };
  // The hook holds the address of current_procinfo, not its present value, so readers through it
  // follow every later change of the current routine.
  module_code_hooks.current_routine_info = &current_procinfo;
  module_code_hooks.free_routine_info = &psub_free_cgprocinfo_tree;
  module_code_hooks.clear_parser_types = &psub_clear_parser_types;
}

// ---------------------------------------------------------------------------
// The node-tree log.

void start_tree_log() {
  // Mode "w" empties the log or creates it, and the file is closed again at once. Later sections
  // reopen it for appending, so calling this in the middle of a compilation discards what was
  // logged before.
  std::FILE* f = std::fopen(psub_tree_log_name, "w");
  if (f == nullptr) {
    report_message_text(vl_error, "Error creating tree.log");
    return;
  }
  std::fclose(f);
}

// Opens and closes the file for each section, so no handle stays open between phases. A section is
// a blank line, 79 stars, the phase, the routine's short description if there is a procdef,
// another 79 stars and the body. Failure to open is reported and the section is dropped, without
// stopping the compilation.
void write_tree_log_text(tcgprocinfo* info, std::string_view phase, const std::string& body) {
  std::FILE* f = std::fopen(psub_tree_log_name, "a");
  if (f == nullptr) f = std::fopen(psub_tree_log_name, "w");
  if (f == nullptr) {
    report_message_text(vl_error, "Error creating tree.log");
    return;
  }
  const std::string stars(79, '*');
  std::string text = "\n" + stars + "\n" + std::string(phase) + "\n";
  if (info->procdef != nullptr) text += info->procdef->describe_routine_short(false).str();
  text += "\n" + stars + "\n" + body;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

void write_tree_log_section(tcgprocinfo* info, std::string_view phase) {
  std::string text;
  const std::string saved_indent = dump_indent;
  // The indent is global to the dump routines. Clearing it starts this tree at the left margin
  // even when the call comes from inside another dump, and the saved value lets that outer dump go
  // on at its own depth.
  dump_indent.clear();
  dump_child_or_nil(text, info->code_tree);
  dump_indent = saved_indent;
  write_tree_log_text(info, phase, text);
}

// ---------------------------------------------------------------------------
// Declaration loops.

namespace {

bool psub_is_routine_token(ttoken t) {
  return t == _FUNCTION || t == _PROCEDURE || t == _OPERATOR || t == _CONSTRUCTOR || t == _DESTRUCTOR;
}

// One section; a section that ends at `generic` before a routine leaves the
// pending generic flag set.
void psub_read_section(ttoken t, bool& pending_generic) {
  bool generic_follows = false;
  switch (t) {
    case _TYPE:
      parse_type_section(generic_follows);
      break;
    case _VAR:
      parse_var_section(generic_follows);
      break;
    case _CONST:
      parse_const_section(generic_follows);
      break;
    case _LABEL:
      parse_label_section();
      break;
    case _THREADVAR:
      parse_threadvar_section(generic_follows);
      break;
    case _RESOURCESTRING:
      parse_resourcestring_section(generic_follows);
      break;
    case _PROPERTY:
      parse_module_property_section();
      break;
    default:
      report_internal_error(2027010841);  // no section starts with this token
  }
  // The flag is only ever raised here, never cleared: the loops clear it after parse_routine has
  // taken it, or through psub_drop_pending_generic. Label and property sections cannot raise it,
  // since their parsers get no generic_follows.
  if (generic_follows) pending_generic = true;
}

// `exports` at module level; a routine exports nothing, and a program only
// where the target lets it (libraries and units always may).
void psub_read_exports(bool is_library) {
  // Level 1 is the module's own table, so a local table above level 1 means the clause stands
  // inside a routine. The clause is then skipped up to and including its semicolon, and
  // declaration parsing can continue after it.
  TSymtable* local = current_procinfo->procdef != nullptr ? current_procinfo->procdef->local_table : nullptr;
  if (local != nullptr && local->level > 1) {
    emit_message(parser_e_parser_syntax_error);
    skip_tokens_until(_SEMICOLON);
    consume_expected_token(_SEMICOLON);
    return;
  }
  const bool in_program = active_module != nullptr && !active_module->is_unit && !is_library;
  if (in_program && !target_exports_from_programs()) {
    emit_message(parser_w_use_unsupported_feature);
    consume_expected_token(_BEGIN);
    return;
  }
  parse_exports_clause();
}

// Mode kzr wants every class declared ahead in a declaration part
// completed in it: 05009 at each one that is still a forward.
void psub_report_forward_classes(TSymtable* table) {
  if (table == nullptr || !current_settings.mode_switches.contains(m_kzr)) return;
  // Only type symbols directly in this table are looked at. The error is placed at the symbol's
  // own position, because by now the scanner stands at the end of the declaration part.
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (sym->sym_kind != typesym) continue;
    tdef* def = static_cast<ttypesym*>(sym)->type_def;
    if (def == nullptr || def->def_kind != objectdef ||
        !static_cast<tobjectdef*>(def)->object_options.contains(oo_is_forward))
      continue;
    emit_message1_at(sym->file_pos, sym_e_forward_type_not_resolved, sym->source_name().view());
  }
}

// A pending `generic` before something that is no routine.
void psub_drop_pending_generic(bool& pending_generic) {
  if (!pending_generic) return;
  emit_message(parser_e_procedure_function_expected);
  pending_generic = false;
}

}  // namespace

// Runs until a token starts no interface declaration and leaves that token for the caller. In the
// switch, `continue` goes on with the next declaration, while `break` only leaves the switch and
// lets the identifier checks below have their turn; `break` outside the switch ends the loop.
void parse_interface_declarations() {
  tparsernestingguard guard;
  bool pending_generic = false;
  for (;;) {
    switch (current_token) {
      case _VAR:
      case _TYPE:
      case _CONST:
      case _THREADVAR:
        psub_drop_pending_generic(pending_generic);
        psub_read_section(current_token, pending_generic);
        continue;
      case _FUNCTION:
      case _PROCEDURE:
      case _OPERATOR:
        // An operator cannot take the pending `generic`: the flag is reported and cleared first,
        // and the operator is then parsed as an ordinary one.
        if (pending_generic && current_token == _OPERATOR) psub_drop_pending_generic(pending_generic);
        parse_routine(false, nullptr, pending_generic);
        pending_generic = false;
        continue;
      default:
        break;
    }
    if (current_token == _ID && current_id_token == _GENERIC) {
      // In Delphi mode `generic` is no modifier but a plain identifier, so it starts no
      // declaration and ends the loop.
      if (current_settings.mode_switches.contains(m_delphi)) break;
      consume_expected_token(_ID);
      pending_generic = true;
      continue;
    }
    if (current_token == _ID && current_id_token == _PROPERTY && current_settings.mode_switches.contains(m_kzr)) {
      psub_drop_pending_generic(pending_generic);
      psub_read_section(_PROPERTY, pending_generic);
      continue;
    }
    if (current_token == _RESOURCESTRING || (current_token == _ID && current_id_token == _RESOURCESTRING)) {
      psub_drop_pending_generic(pending_generic);
      psub_read_section(_RESOURCESTRING, pending_generic);
      continue;
    }
    break;
  }
  // Catches a `generic` that was the last thing read, with no section or routine after it to
  // report it.
  psub_drop_pending_generic(pending_generic);
  if (active_module != nullptr) psub_report_forward_classes(active_module->interface_symtable);
}

// Serves module implementations as well as the declaration part of each routine, as
// parse_block_statements calls it for both. current_procinfo must therefore be set; it tells
// psub_read_exports the nesting level and names the local table that is checked for forward
// classes at the end.
void parse_implementation_declarations(bool is_library) {
  tparsernestingguard guard;
  if (current_procinfo == nullptr) report_internal_error(200304251);
  bool pending_generic = false;
  bool class_method = false;
  for (;;) {
    switch (current_token) {
      case _VAR:
      case _TYPE:
      case _CONST:
      case _LABEL:
      case _THREADVAR:
        psub_drop_pending_generic(pending_generic);
        psub_read_section(current_token, pending_generic);
        continue;
      case _CLASS:
        consume_expected_token(_CLASS);
        // `operator` may arrive as an identifier rather than as its own token. It counts as a
        // routine start here, and the check for `_ID` with class_method set, further down, picks
        // it up on the next round.
        if (!psub_is_routine_token(current_token) && !(current_token == _ID && current_id_token == _OPERATOR)) {
          emit_message(parser_e_procedure_function_expected);
        } else {
          class_method = true;
        }
        continue;
      case _FUNCTION:
      case _PROCEDURE:
      case _OPERATOR:
      case _CONSTRUCTOR:
      case _DESTRUCTOR:
        if (pending_generic && current_token != _FUNCTION && current_token != _PROCEDURE)
          psub_drop_pending_generic(pending_generic);
        parse_routine(class_method, nullptr, pending_generic);
        // Both modifiers apply to one routine only. Without the reset, `class procedure A;
        // procedure B;` would make B a class method too.
        pending_generic = false;
        class_method = false;
        continue;
      case _EXPORTS:
        psub_drop_pending_generic(pending_generic);
        psub_read_exports(is_library);
        continue;
      case _PROPERTY:
        // Outside this mode the token falls through to the checks after the switch, matches none
        // of them and ends the declaration part.
        if (!current_settings.mode_switches.contains(m_kzr)) break;
        psub_drop_pending_generic(pending_generic);
        psub_read_section(_PROPERTY, pending_generic);
        continue;
      default:
        break;
    }
    if (current_token == _RESOURCESTRING || (current_token == _ID && current_id_token == _RESOURCESTRING)) {
      psub_drop_pending_generic(pending_generic);
      psub_read_section(_RESOURCESTRING, pending_generic);
      continue;
    }
    // Without a preceding `class`, an identifier spelled `operator` is not taken as a declaration
    // and ends the loop.
    if (current_token == _ID && current_id_token == _OPERATOR && class_method) {
      parse_routine(class_method, nullptr, pending_generic);
      pending_generic = false;
      class_method = false;
      continue;
    }
    if (current_token == _ID && current_id_token == _GENERIC) {
      if (current_settings.mode_switches.contains(m_delphi)) break;
      consume_expected_token(_ID);
      pending_generic = true;
      continue;
    }
    break;
  }
  psub_drop_pending_generic(pending_generic);
  if (current_procinfo->procdef != nullptr) psub_report_forward_classes(current_procinfo->procdef->local_table);
}

// ---------------------------------------------------------------------------
// Routines.

namespace {

// The parser's routine context as a routine or routine block found it: the
// current routine, structure, generic and specialisation, and the block
// type and generic flag, given back on every way out.
struct psub_saved_context {
  // The member initialisers take the snapshot at the moment of construction, so an instance must
  // be created before any of these globals is changed.
  tprocinfo* info = current_procinfo;
  tdef* structure = current_structure_def;
  tdef* generic = current_generic_def;
  tdef* specialization = current_specialization_def;
  tblock_type block = block_type;
  bool generic_parsing = parsing_generic;

  // Used by parse_routine, which changes only these four. Block type and generic flag are left to
  // restore_block, which parse_routine_block uses because it sets both.
  void restore_routine() const {
    current_procinfo = info;
    current_structure_def = structure;
    current_generic_def = generic;
    current_specialization_def = specialization;
  }
  void restore_block() const {
    restore_routine();
    block_type = block;
    parsing_generic = generic_parsing;
  }
};

}  // namespace

// With a null def the heading and its directives are read from the source; a given def skips both
// and goes straight to matching and body. The routine is handled as a declaration or as an
// implementation depending on which part of the module is being read.
void parse_routine(bool is_class_method, tprocdef* def, bool is_generic) {
  tparsernestingguard guard;
  const psub_saved_context saved;
  const auto restore = [&saved] { saved.restore_routine(); };
  // Headings are parsed with no routine, structure or generic current, so nothing of the enclosing
  // context leaks into them. The enclosing routine survives in saved.info, which is later passed
  // to parse_routine_body as the parent.
  current_procinfo = nullptr;
  psub_clear_parser_types();
  try {
    const bool read_heading = def == nullptr;
    // A routine that comes in ready made has had its heading dealt with by the caller, so neither
    // this block nor the directive parsing below runs for it.
    if (read_heading) {
      // The heading of a routine of the interface is a declaration only.
      const bool saved_only = parsing_declarations_only;
      const bool in_interface = active_module != nullptr && active_module->in_interface_part();
      if (in_interface) parsing_declarations_only = true;
      try {
        def = parse_routine_declaration(is_class_method, nullptr, is_generic);
      } catch (...) {
        parsing_declarations_only = saved_only;
        throw;
      }
      parsing_declarations_only = saved_only;
    }
    // No heading could be made out. The context must still be put back here, since this return
    // bypasses the restore at the end.
    if (def == nullptr) {
      restore();
      return;
    }
    tpdflags context;
    const bool in_interface = active_module != nullptr && active_module->in_interface_part();
    if (in_interface) {
      def->set_forward_declared(true);
      def->set_may_assume_external(true);
      def->routine_options.include(po_global);
      context.include(pd_interface);
    } else {
      context.include(pd_body);
      context.include(pd_implemen);
      // Programs and libraries have no interface part to publish routines through, so their
      // routines are made global here. In a unit, an implementation routine becomes global only
      // when the top symbol table belongs to a generics unit's implementation.
      if (active_module == nullptr || !active_module->is_unit ||
          is_implementation_table_of_generics_unit(symtable_stack->top_table()))
        def->routine_options.include(po_global);
      def->set_forward_declared(false);
    }
    if (read_heading) {
      parse_routine_directives(def, context);
      // Hints such as `deprecated` may follow one another, each with an optional semicolon, so the
      // loop goes on until no hint is found.
      while (parse_symbol_hint_directives(def->symbol_options, def->deprecated_message))
        consume_token_if(_SEMICOLON);
      handle_calling_convention(def, in_interface ? hcc_all_flags : thccflags{hcc_check, hcc_insert_hidden_paras});
    }
    tprocdef* added = def;
    // Works on a copy of the pointer because the call may replace it with the definition already
    // declared. The error below still needs the heading just read, for its position and
    // description; from `def = added` on, names and body go to the matched definition.
    const bool matched = add_routine_definition(added);
    // A method implemented outside any routine must match its declaration.
    if (!matched && def->owner_struct != nullptr && def->parameter_table->level <= 2) {
      emit_message1_at(def->declaration_pos, parser_e_function_header_doesnt_match_any,
                       def->describe_routine_short(false).view());
      if (def->routine_symbol != nullptr) def->routine_symbol->report_other_declarations(def);
    }
    def = added;
    set_routine_assembler_names(def);
    // Only a routine with pd_body in its context has a body read, so an interface heading stops
    // here unless it is external, in which case its import is recorded and its stub written.
    if (context.contains(pd_body)) parse_routine_body(saved.info, def);
    else if (def->routine_options.contains(po_external)) {
      record_external_routine_import(def);
      write_external_routine_stub(def);
    }
    // The routine's code is defined here under its mangled name.
    if (!def->routine_options.contains(po_external) && !def->routine_options.contains(po_weakexternal) &&
        def->calling_convention != pocall_internproc && current_asmdata != nullptr &&
        !def->options.contains(df_generic)) {
      // Profiling makes every routine's symbol global, even one that would otherwise be local to
      // the module. The symbol needs the final mangled name, so this must stay after
      // set_routine_assembler_names.
      const bool global = def->routine_options.contains(po_global) ||
                          current_settings.module_switches.contains(cs_profile);
      current_asmdata->enter_plain_symbol_definition(def->assembler_name(), global ? AB_GLOBAL : AB_LOCAL,
                                                     AT_FUNCTION, def);
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// Has three outcomes. With a library and an import name, that name is imported under the external
// name; with a library alone, the external name serves as both and the last flag is true. With no
// library, the name becomes an external assembler symbol, and on targets with a DLL scanner it is
// also listed for the library scan. Calling it for a routine that is not external is an internal
// error.
void record_external_routine_import(tprocdef* def) {
  if (!def->routine_options.contains(po_external)) report_internal_error(2015121101);
  if (active_module == nullptr) return;
  const shortstring external_name = external_import_name(def);
  if (!def->import_library.is_nil()) {
    const shortstring library = def->import_library.value();
    if (!def->import_name.is_nil())
      active_module->record_library_import(library, def->import_name.value(), external_name, def->import_index,
                                           false, false);
    else
      active_module->record_library_import(library, external_name, external_name, def->import_index, false, true);
    return;
  }
  // Without a library the routine comes from an object or library named elsewhere.
  if (target_system.flags.contains(tf_has_dllscanner)) {
    if (active_module->library_scan_names == nullptr) active_module->library_scan_names = create<TKZHashList>();
    active_module->library_scan_names->add_named(external_name, def);
  }
  active_module->add_referenced_asm_symbol_name(external_name, AB_EXTERNAL, AT_FUNCTION);
}

// Acts only for exported routines on the i386 OS/2 and EMX targets. There the source name becomes
// an additional alias, and the mangled name goes into the definition file if one is being written.
void register_exported_routine_names(tprocdef* def) {
  if (!def->routine_options.contains(po_exports)) return;
  if (target_system.system != system_i386_OS2 && target_system.system != system_i386_EMX) return;
  if (def->routine_symbol != nullptr) def->alias_names->append_string(def->routine_symbol->source_name().str());
  if (current_settings.global_switches.contains(cs_link_deffile) && active_def_file != nullptr)
    active_def_file->add_export(def->assembler_name().str());
}

// Takes one body from its first declaration to the closing semicolon. Information for a
// module-level routine is freed at the end, in success and failure alike; that of a nested routine
// outlives this call, because the module-level ancestor compiles the whole tree.
void parse_routine_body(tprocinfo* parent, tprocdef* def) {
  emit_message1(parser_d_procedure_function_name, def->describe_routine_short(false).view());
  auto* info = static_cast<tcgprocinfo*>(procinfo_class->create(parent));
  info->procdef = def;
  current_procinfo = info;
  if (active_module != nullptr) active_module->routine_info = info;
  // The parameter table of a routine declared directly in a module has level 2, and each nesting
  // adds one, so a routine inside it has level 3 and counts as nested here.
  const bool module_level = def->parameter_table->level <= 2;
  const std::int32_t replay_depth_at_start = active_scanner != nullptr ? active_scanner->replay_depth() : 0;
  try {
    // The mangled name has to be the first alias; names added by register_exported_routine_names
    // go behind it.
    def->alias_names->insert_string_first(def->assembler_name().str());
    register_exported_routine_names(def);
    insert_result_local(def);
    // Managed value and out parameters and short strings passed by value mark the routine as
    // making calls, even if its own statements contain none. One such parameter settles it, so the
    // loop stops at the first.
    if (!info->flags.contains(pi_do_call) && def->parameters != nullptr) {
      for (std::int32_t i = 0; i < def->parameters->item_count(); ++i) {
        tparavarsym* para = def->parameter_at(i);
        if (para->var_def == nullptr) continue;
        if (((para->var_spez == vs_value || para->var_spez == vs_out) && is_managed_type(para->var_def)) ||
            (para->var_spez == vs_value && is_shortstring_type(para->var_def))) {
          info->flags.include(pi_do_call);
          break;
        }
      }
    }
    {
      // FAIL is a keyword in the body of a constructor, whatever the mode.
      struct fail_keyword_guard {
        bool active;
        tmodeswitches saved{};
        // exchange_keyword_modes returns the modes that FAIL had before. The destructor puts them
        // back when the block is left, also by an exception, so the next routine can use the word
        // as an identifier again in modes where it is none.
        explicit fail_keyword_guard(bool constructor) : active(constructor) {
          if (!active) return;
          tmodeswitches every_mode;
          for (std::size_t m = 0; m < tmodeswitch_count; ++m) every_mode.include(static_cast<tmodeswitch>(m));
          saved = exchange_keyword_modes(_FAIL, every_mode);
        }
        ~fail_keyword_guard() {
          if (active) exchange_keyword_modes(_FAIL, saved);
        }
      } fail_keyword(def->routine_kind == potype_constructor);
      parse_routine_block(info);
    }
    // Nested routines are known only once the block has been parsed, so the inline request can be
    // withdrawn no earlier than here.
    if (def->routine_options.contains(po_inline) && info->has_nested_routines()) {
      emit_message1(parser_h_not_yet_supported_inside, "nested procedures");
      emit_message(parser_h_inlining_disabled);
      def->routine_options.exclude(po_inline);
    }
    // Nested routines are not compiled on their own: they wait until the module-level routine has
    // been parsed, and compile_routine_tree then gets the root. A generic is never compiled
    // itself, only its specialisations are.
    if (module_level && !def->options.contains(df_generic)) {
      // The specialisations this body made get their bodies first; those
      // whose generic bodies come later wait for them.
      generate_pending_specializations(false);
      compile_routine_tree(info);
    }
    if (active_module != nullptr) {
      // Each nested body must have set routine_info back to its parent when it ended. Any other
      // value means that the nesting got out of step.
      if (active_module->routine_info != info) report_internal_error(200304274);
      active_module->routine_info = parent;
    }
    // A body read again from a generic's tokens ends at its `end`: the
    // replay is over then.
    if (active_scanner == nullptr || active_scanner->replay_depth() >= replay_depth_at_start)
      consume_expected_token(_SEMICOLON);
  } catch (...) {
    // The comparison keeps the handler from overwriting a value that has already been set back, as
    // when the missing semicolon is what failed.
    if (active_module != nullptr && active_module->routine_info == info) active_module->routine_info = parent;
    if (module_level) {
      current_procinfo = parent;
      free_object(info);
    }
    throw;
  }
  if (module_level) {
    current_procinfo = parent;
    free_object(info);
  }
}

// ---------------------------------------------------------------------------
// Routine blocks.

namespace {

// A method whose enclosing routine is no method sees its type's members.
bool psub_scope_has_owner(tcgprocinfo* info) {
  tprocdef* def = info->procdef;
  if (def->owner_struct == nullptr) return false;
  if (def->owner_struct->def_kind != recorddef && def->owner_struct->def_kind != objectdef) return false;
  // In a routine nested in a method, the method's own scope has already pushed the type's members,
  // so they are not pushed a second time.
  return info->parent == nullptr || info->parent->procdef == nullptr || info->parent->procdef->owner_struct == nullptr;
}

}  // namespace

// Pushes from the outside in: members of the owning type, parameters, locals. Lookup starts at the
// top, so a local hides a parameter and a parameter hides a member. Tables at level 1 are the
// module's own and are not pushed here.
void push_routine_scope(tcgprocinfo* info) {
  tprocdef* def = info->procdef;
  if (psub_scope_has_owner(info)) push_owner_struct_symtables(static_cast<tabstractrecorddef*>(def->owner_struct));
  if (def->parameter_table != nullptr && def->parameter_table->level > 1) symtable_stack->push_table(def->parameter_table);
  if (def->local_table != nullptr && def->local_table->level > 1) symtable_stack->push_table(def->local_table);
}

// Must mirror push_routine_scope exactly, with the same conditions in the opposite order, because
// the tables come off a stack. Neither the levels nor the owner may change between the two calls.
void pop_routine_scope(tcgprocinfo* info) {
  tprocdef* def = info->procdef;
  if (def->local_table != nullptr && def->local_table->level > 1) symtable_stack->pop_table(def->local_table);
  if (def->parameter_table != nullptr && def->parameter_table->level > 1) symtable_stack->pop_table(def->parameter_table);
  if (psub_scope_has_owner(info)) pop_owner_struct_symtables(static_cast<tabstractrecorddef*>(def->owner_struct));
}

namespace {

// A generic that other modules specialise cannot reach what only its
// unit's implementation declares: 03339 unless the generic itself lies in
// the implementation.
void psub_check_generic_static_uses(tcgprocinfo* info) {
  if (!info->flags.contains(pi_uses_static_symtable)) return;
  TSymtable* home = info->procdef->owner;
  // Climbs from the routine through the types around it to the table that holds the outermost one.
  // For a method of a class nested in another class this takes two steps, and the table reached
  // decides whether the generic is visible outside the implementation.
  while (home != nullptr && is_record_or_object_table(home))
    home = home->owning_def != nullptr ? home->owning_def->owner : nullptr;
  if (home != nullptr && home->table_kind != staticsymtable)
    emit_message(parser_e_global_generic_template_references);
}

// What a routine declares and never completes or uses: forward routines
// and classes, labels, unused locals and parameters.  The module-level
// routines leave this to the module, whose table they share.
void psub_check_routine_declarations(tcgprocinfo* info) {
  // After an error the declarations may be incomplete, and these checks would only add messages
  // that follow from it.
  if (compiler_status.error_count != 0) return;
  tprocdef* def = info->procdef;
  if (def->local_table == nullptr ||
      (active_module != nullptr && def->local_table == active_module->implementation_symtable))
    return;
  auto* locals = static_cast<tstoredsymtable*>(def->local_table);
  locals->verify_forwards_resolved();
  locals->report_undefined_labels();
  // Assembler code can use locals and parameters without the parser seeing it, so reports about
  // unused symbols would be unreliable for such a routine. Forwards and labels have been checked
  // by then.
  if (info->flags.contains(pi_has_assembler_block)) return;
  locals->report_unused_symbols();
  if (def->parameter_table != nullptr) static_cast<tstoredsymtable*>(def->parameter_table)->report_unused_symbols();
}

// Units and libraries may lack a statement part. A bare `end` gives no tree for a unit but an
// empty node for a library, and `finalization` is accepted only for the unit's finalisation
// routine. Any other token gives null and stays unread, while programs and ordinary routines must
// have a `begin` block.
tnode* psub_block_statements(tprocdef* def) {
  const bool module_level = def->local_table != nullptr && def->local_table->level == 1;
  const bool unit_or_library = active_module != nullptr && (active_module->is_unit || active_module->is_library);
  if (module_level && unit_or_library) {
    if (current_token == _END) {
      consume_expected_token(_END);
      return active_module->is_unit ? nullptr : nothingnode_class->create_nothing();
    }
    if (current_token == _INITIALIZATION || current_token == _BEGIN) return parse_compound_statement(current_token);
    if (current_token == _FINALIZATION && def->routine_kind == potype_unitfinalize) return parse_compound_statement(_FINALIZATION);
    return nullptr;
  }
  return parse_compound_statement(_BEGIN);
}

}  // namespace

// Reads the declarations first, since the token they stop at decides what kind of body follows.
// The result may be null, which parse_routine_block allows for.
tnode* parse_block_statements(bool is_library) {
  parse_implementation_declarations(is_library);
  tprocdef* def = current_procinfo->procdef;
  // In Delphi mode a body that opens with `asm` makes the routine an assembler routine even
  // without the directive.
  if (current_settings.mode_switches.contains(m_delphi) && current_token == _ASM)
    def->routine_options.include(po_assembler);
  if (def->routine_options.contains(po_assembler)) return parse_assembler_routine_body();
  tnode* block = psub_block_statements(def);
  // The variables' initial values are set where the routine starts.
  TSymtable* locals = def->local_table;
  if (block != nullptr && block->nodetype == blockn && locals != nullptr &&
      (locals->table_kind == localsymtable || locals->table_kind == staticsymtable)) {
    // Nodes made for the initial values take their position from this global, so it points to the
    // routine's entry meanwhile and not to the end of the body, where the scanner now stands.
    const tfileposinfo saved_position = current_file_position;
    current_file_position = current_procinfo->entry_position;
    add_variable_initial_values(locals, block);
    current_file_position = saved_position;
  }
  return block;
}

// Sets up scope and context, reads declarations and statements into code_tree, and then runs the
// checks that need the whole body. Type checking comes before the inline copy is stored. The scope
// must still be pushed during all of this, so it is popped last.
void parse_routine_block(tcgprocinfo* info) {
  tparsernestingguard guard;
  const psub_saved_context saved;
  tprocdef* def = info->procdef;
  // Tells the handler whether there is a scope to pop; a failure before push_routine_scope has
  // finished must not pop tables on its behalf.
  bool scope_pushed = false;
  try {
    current_procinfo = info;
    current_structure_def = def->owner_struct;
    static constexpr const char* required_records[] = {"TEXCEPTADDR", "TGUID", "JMP_BUF"};
    for (const char* name : required_records)
      if (system_unit_symtable == nullptr || system_unit_symtable->find_plain(shortstring(name)) == nullptr)
        emit_message1(unit_f_internal_type_not_found, name);
    // Level 2 is a routine without nesting, so level 32 is the deepest allowed, and level 33 gives
    // the error.
    if (def->parameter_table != nullptr && def->parameter_table->level > 32) emit_message(parser_e_function_nesting_31);
    // A generic routine, or a method of a generic type, is itself the
    // generic being parsed; a method of a specialisation names it.
    if (def->options.contains(df_generic)) {
      // A method with type parameters of its own is the generic, even inside a generic type. A
      // method without them that belongs to a type is generic only through that type, so the type
      // is named instead.
      current_generic_def = def->generic_params != nullptr || def->owner_struct == nullptr ? def : def->owner_struct;
      parsing_generic = true;
    } else if (def->owner_struct != nullptr && def->owner_struct->options.contains(df_specialization)) {
      current_specialization_def = def->owner_struct;
    }
    block_type = bt_body;
    push_routine_scope(info);
    scope_pushed = true;
    info->entry_position = current_token_position;
    // Switches are recorded before and after the body because directives inside it can change
    // them; entry and exit each keep the settings in force at their own place.
    info->entry_switches = current_settings.local_switches;
    // The body of a generic is read again for each specialisation.
    bool recording = false;
    // A capture already in progress is not started again: a routine nested in a generic is read
    // while the outer body is being recorded, and its tokens go into that buffer.
    if (def->options.contains(df_generic) && active_scanner != nullptr && !active_scanner->is_capturing()) {
      if (def->generic_token_buffer == nullptr) def->create_generic_token_buffer();
      active_scanner->begin_token_capture(def->generic_token_buffer);
      recording = true;
    }
    try {
      info->code_tree = parse_block_statements(active_module != nullptr && active_module->is_library);
    } catch (...) {
      // The scanner must not go on recording after a failure, or later source text would end up in
      // this generic's buffer.
      if (recording && active_scanner->is_capturing()) active_scanner->end_token_capture();
      throw;
    }
    if (recording && active_scanner->is_capturing()) active_scanner->end_token_capture();
    if (recording) psub_check_generic_static_uses(info);
    info->exit_switches = current_settings.local_switches;
    info->exit_position = last_end_position;
    def->set_forward_declared(false);
    if (info->code_tree != nullptr) {
      // The first token of the declarations served as entry position while initial values were
      // added. From here on the position of the statement block replaces it; a routine without a
      // tree keeps the first one.
      info->entry_position = info->code_tree->pos;
      check_types_report_error(info->code_tree);
    }
    psub_check_routine_declarations(info);
    if (def->routine_options.contains(po_inline) && info->code_tree != nullptr && check_inlining_possible(def))
      store_inline_body(info);
    if (node_tree_dump) write_tree_log_section(info, "after parsing");
  } catch (...) {
    if (scope_pushed) pop_routine_scope(info);
    saved.restore_block();
    throw;
  }
  pop_routine_scope(info);
  saved.restore_block();
}

// Clears the generic flag as well as the three type contexts. current_procinfo is left alone.
void reset_psub_state() {
  psub_clear_parser_types();
  parsing_generic = false;
}

}  // namespace qxc
