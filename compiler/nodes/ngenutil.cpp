// The generators of implicit code: constructor failure, initialisation and
// finalisation of managed variables, class constructor calls, trashing,
// ISO program parameters and the entry stubs.
#include "nodes/ngenutil.h"

#include <string>
#include <vector>

#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/comphook.h"
#include "driver/constint.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "modules/qxu.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncnv_kinds_helpers.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// The entries are matched by position with the fields of tnodeutils_class, so a new or moved field
// needs its entry moved here too. Code below reaches the replaceable steps through nodeutils_class
// or a cls argument instead of naming tnodeutils directly; a direct call would bypass a record
// installed in place of this one.
const tnodeutils_class tnodeutils_record = {
    tnodeutils::static_class(),
    &tnodeutils::make_constructor_fail_code,
    &tnodeutils::make_initialize_node,
    &tnodeutils::make_finalize_node,
    &tnodeutils::add_class_constructor_calls,
    &tnodeutils::force_unit_init,
    &tnodeutils::force_unit_final,
    &tnodeutils::wrap_routine_code,
    &tnodeutils::trash_variable,
    &tnodeutils::trashing_enabled_for,
    &tnodeutils::symbol_needs_trashing,
    &tnodeutils::add_assignment,
    &tnodeutils::add_fill_memory_call,
    &tnodeutils::emit_static_variable_storage,
    &tnodeutils::allocate_static_variable,
    &tnodeutils::create_entry_stub_routine,
    &tnodeutils::write_unit_item_table,
    &tnodeutils::write_program_unit_tables,
    &tnodeutils::write_initfinal_table,
    &tnodeutils::write_threadvar_tables,
    &tnodeutils::write_unit_threadvar_list,
    &tnodeutils::write_wideinit_tables,
    &tnodeutils::write_unit_wideinit_list,
    &tnodeutils::write_unit_resstrinit_list,
    &tnodeutils::write_resstrinit_tables,
    &tnodeutils::write_resourcestring_tables,
    &tnodeutils::write_resource_symbols,
    &tnodeutils::write_identification_string,
    &tnodeutils::program_end_hook,
    &tnodeutils::add_entry_stub_parameters,
};

// The pointer itself is not const, so another record can take its place. It is read anew at each
// dispatch through it, so a replacement takes effect for the calls that follow it.
const tnodeutils_class* nodeutils_class = &tnodeutils_record;
// Null until something installs a hook. add_entry_stub_parameters stops with an internal error if
// it needs the hook while this is still null, and does not look at it otherwise.
tresultparameterinsertion insert_result_parameter_hook = nullptr;

namespace {

// The three trash patterns selected by the trash index of the options.
constexpr std::uint64_t trash_patterns[3] = {0x5555555555555555ULL, 0xAAAAAAAAAAAAAAAAULL, 0xEFEFEFEFEFEFEFEFULL};

tnode* ordinal(std::int64_t value, tdef* type) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), type, false);
}

tnode* load_of(tsym* symbol) { return loadnode_class->create_load(symbol, symbol->owner); }

tnode* as_void_pointer(tnode* node) { return typeconvnode_class->create_internal_conversion(node, void_pointer_type); }

// The symbol found is dereferenced at once, so the name has to be one the system unit declares.
// The callers below pass it in upper case.
tdef* system_type(const char* name) { return find_system_type_symbol(shortstring(name))->type_def; }

// A string constant of the text with the type given (nil: a plain constant);
// a long text is kept whole.
tnode* string_constant(const std::string& text, tdef* type) {
  // The buffer has one byte more than the text because std::string::copy writes no terminator. The
  // length handed on leaves that byte out: a text of 5 characters gives a buffer of 6 and a length
  // of 5.
  auto* buffer = new char[text.size() + 1];
  text.copy(buffer, text.size());
  buffer[text.size()] = '\0';
  return stringconstnode_class->create_from_buffer(buffer, static_cast<std::int32_t>(text.size()), type);
}

// The current module, or nil outside a compilation (nothing to walk then).
tmodule* current_module() { return active_module; }

// A null module counts as having none. The flag spares the callers the walk over the module's type
// definitions.
bool module_has_class_inits(const tmodule* module) { return module != nullptr && (module->flags & mf_classinits) != 0; }

// The class is tested before the cast because default_const is read through tabstractnormalvarsym.
// A symbol of another class counts as having no initial value.
bool has_initial_value(tabstractvarsym* symbol) {
  return symbol->is_a(tabstractnormalvarsym::static_class()) &&
         static_cast<tabstractnormalvarsym*>(symbol)->default_const != nullptr;
}

bool is_record_or_old_object(tdef* def) {
  return def != nullptr && (def->def_kind == recorddef || is_old_object_type(def));
}

// Adds at most one initialisation statement for the symbol. A symbol that fails a test is passed
// over silently, so the table walk can hand in symbols of any kind.
void initialise_if_needed(const tnodeutils_class* cls, tsym* sym, tstatementnode*& cursor) {
  if (sym->sym_kind != localvarsym && sym->sym_kind != staticvarsym) return;
  auto* var = static_cast<tabstractvarsym*>(sym);
  // Of the static variables just records and old-style objects go on. A static ansistring, for
  // instance, gets no statement here, while a local one does.
  if (sym->sym_kind == staticvarsym && !is_record_or_old_object(var->var_def)) return;
  // An unused variable costs no code, but a function result held in a local is read by the caller
  // even if the body never mentions it, so it has to start with a valid value at a reference count
  // of 0 as well.
  if (sym->ref_count == 0 && !(sym->sym_kind == localvarsym && var->var_options.contains(vo_is_funcret))) return;
  if (var->var_options.contains(vo_is_typed_const) || var->var_options.contains(vo_is_external) ||
      var->var_options.contains(vo_is_default_var))
    return;
  tdef* def = var->var_def;
  if (def == nullptr) return;
  // In ISO mode a file variable is initialised although its type need not be a managed one. For
  // text and typed files local to a routine, finalise_local_if_needed adds the matching close.
  if (def->needs_managed_init() || (current_settings.mode_switches.contains(m_iso) && def->def_kind == filedef))
    chain_statement(cursor, cls->make_initialize_node(load_of(sym), false));
}

void initialise_table(const tnodeutils_class* cls, TSymtable* table, tstatementnode*& cursor) {
  if (table == nullptr) return;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i)
    initialise_if_needed(cls, static_cast<tsym*>(table->symbols->item_at(i)), cursor);
}

// Marks the routine being compiled as needing an implicit finally, then chains the release. The
// flag is set here, at the one place where managed variables are finalised, so no caller can
// forget it.
void finalise_variable(const tnodeutils_class* cls, tabstractvarsym* var, bool ignore_const, tstatementnode*& cursor) {
  if (current_procinfo != nullptr) current_procinfo->flags.include(pi_needs_implicit_finally);
  tloadnode* load = loadnode_class->create_load(var, var->owner);
  // Finalising writes to the variable, which a load of a constant would normally not permit. The
  // flag lifts that for constants whose finalisation is forced.
  if (ignore_const) load->loadnodeflags.include(loadnf_isinternal_ignoreconst);
  chain_statement(cursor, cls->make_finalize_node(load));
}

// A static variable that holds a class-level field of a generic type is
// never finalised: the generic itself has no instances.
bool stands_for_generic_field(tstaticvarsym* var) {
  // A variable that stands for no field, or whose field has no owner, is an ordinary static and is
  // reported as false, so it is finalised.
  if (var->static_field == nullptr || var->static_field->owner == nullptr) return false;
  TDefEntry* owner = var->static_field->owner->owning_def;
  return owner != nullptr && static_cast<tdef*>(owner)->options.contains(df_generic);
}

// Declared ahead because the two functions call each other: a table walk meets routine symbols,
// and a routine symbol leads to the walk of that routine's local table.
void finalise_table_globals(const tnodeutils_class* cls, TSymtable* table, tstatementnode*& cursor);

void finalise_global_if_needed(const tnodeutils_class* cls, tsym* sym, tstatementnode*& cursor) {
  if (sym->sym_kind == staticvarsym) {
    auto* var = static_cast<tstaticvarsym*>(sym);
    // A reference count of 0 proves a variable unused just where no other unit can see it. One in
    // a globalsymtable is therefore kept even when this count is 0.
    if (sym->ref_count == 0 && (sym->owner == nullptr || sym->owner->table_kind != globalsymtable)) return;
    const bool forced = var->var_options.contains(vo_force_finalize);
    // A constant is skipped unless vo_force_finalize is set. The same value goes on to
    // finalise_variable as ignore_const, so a forced constant is loaded with the constant check
    // lifted.
    if (var->var_spez == vs_const && !forced) return;
    if (var->var_options.contains(vo_is_funcret) || var->var_options.contains(vo_is_external)) return;
    if (var->var_def == nullptr || !var->var_def->needs_managed_init()) return;
    if (stands_for_generic_field(var)) return;
    finalise_variable(cls, var, forced, cursor);
    return;
  }
  if (sym->sym_kind != procsym) return;
  // The typed constants of the routines the symbol owns live as long as
  // the unit does.
  auto* routines = static_cast<tprocsym*>(sym)->overloads;
  if (routines == nullptr) return;
  for (std::int32_t i = 0; i < routines->item_count(); ++i) {
    auto* pd = static_cast<tprocdef*>(routines->item_at(i));
    // An overload list can hold routines that belong to another table. They are left to the symbol
    // in their own table, since walking them from here as well would finalise their typed
    // constants twice.
    if (pd->owner != sym->owner || pd->local_table == nullptr || pd->local_table->table_kind == staticsymtable)
      continue;
    // The walk also reaches routines nested in this one, because their symbols sit in its local
    // table. Ordinary locals met on the way are ignored, being neither static variables nor
    // routine symbols.
    finalise_table_globals(cls, pd->local_table, cursor);
  }
}

void finalise_table_globals(const tnodeutils_class* cls, TSymtable* table, tstatementnode*& cursor) {
  if (table == nullptr) return;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i)
    finalise_global_if_needed(cls, static_cast<tsym*>(table->symbols->item_at(i)), cursor);
}

// The close call of an ISO file variable: a text or typed file's.
tnode* close_iso_file(tsym* var) {
  // The definition is cast without a test, so the variable must be of a file type. A kind other
  // than text is closed as a typed file, which is why both callers let just text and typed files
  // through.
  const bool text = static_cast<tfiledef*>(static_cast<tabstractvarsym*>(var)->var_def)->file_kind == ft_text;
  return callnode_class->create_helper_call(text ? "kzr_textclose_iso" : "kzr_typedfile_close_iso",
                                            argument_chain({load_of(var)}));
}

void finalise_local_if_needed(const tnodeutils_class* cls, tsym* sym, tstatementnode*& cursor) {
  // The filter differs from the one for initialisation: a function result is initialised on entry
  // but not finalised here, because its value passes to the caller.
  if (sym->sym_kind != localvarsym || sym->ref_count == 0) return;
  auto* var = static_cast<tabstractvarsym*>(sym);
  if (var->var_options.contains(vo_is_external) || var->var_options.contains(vo_is_funcret) ||
      var->var_options.contains(vo_is_default_var))
    return;
  if (var->var_def == nullptr) return;
  // A file local to a routine of an ISO program, which its entry made a
  // closed file, is closed at its end: its output written and its
  // descriptor given back.
  if (current_settings.mode_switches.contains(m_iso) && var->var_def->def_kind == filedef) {
    // An untyped file gets no close call. The return stands outside the test, so in ISO mode a
    // file variable never goes on to the managed-type check below.
    const tfiletyp kind = static_cast<tfiledef*>(var->var_def)->file_kind;
    if (kind == ft_text || kind == ft_typed) chain_statement(cursor, close_iso_file(sym));
    return;
  }
  if (!var->var_def->needs_managed_init()) return;
  finalise_variable(cls, var, false, cursor);
}

// The record and object types of the table that have a class constructor
// or destructor, each followed by those nested in it; generic types are
// skipped with everything nested in them.
void collect_class_init_types(TSymtable* table, std::vector<tabstractrecorddef*>& types) {
  // Accepting a null table lets the recursion pass on whatever symtable_of_kind yields for a type
  // without testing it first.
  if (table == nullptr || table->definitions == nullptr) return;
  for (std::int32_t i = 0; i < table->definitions->item_count(); ++i) {
    auto* def = static_cast<tdef*>(table->definitions->item_at(i));
    if (def == nullptr || (def->def_kind != recorddef && def->def_kind != objectdef)) continue;
    if (def->options.contains(df_generic)) continue;
    auto* record = static_cast<tabstractrecorddef*>(def);
    if (record->object_options.contains(oo_has_class_constructor) ||
        record->object_options.contains(oo_has_class_destructor))
      types.push_back(record);
    // The descent does not depend on the type's own options, since a plain record may enclose one
    // with a class constructor. The outer type was pushed before this, so it comes ahead of its
    // nested types in the list.
    collect_class_init_types(record->symtable_of_kind(gs_record), types);
  }
}

// Whether the target hands the arguments of the process to the entry stub.
bool target_passes_entry_arguments(tsystem system) {
  return is_darwin_family(system) || system == system_powerpc_macosclassic || system == system_powerpc_aix ||
         system == system_powerpc64_aix;
}

// Whether a library's entry stub is the system's library entry with the
// instance, the reason and the reserved parameter.
bool target_has_library_entry(tsystem system) {
  return is_windows_family(system);
}

// The number gives the parameter's position in the stub. Inserting the symbol does not refresh the
// stub's parameter list; the caller does that once after the last insertion.
void add_stub_parameter(tprocdef* stub, const char* name, std::uint16_t number, tdef* type) {
  stub->parameter_table->insert_symbol(create<tparavarsym>(shortstring(name), number, vs_const, type, tvaroptions{}),
                                       false);
}

// The ISO program parameters of the main program: the set-up of each file
// variable named in the program heading before the body, its close after.
tnode* wrap_iso_program_parameters(tprocdef* routine, tnode* body) {
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  // The files are gathered first so that the set-ups and the closes work from the same list. Its
  // order is that of the symbol table; the position in the heading travels separately, as
  // program_para_number.
  std::vector<tstaticvarsym*> files;
  TSymtable* table = routine->local_table;
  if (table != nullptr) {
    for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
      auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
      if (sym->sym_kind != staticvarsym) continue;
      auto* var = static_cast<tstaticvarsym*>(sym);
      // A program_para_number of 0 marks a file variable that the program heading does not name,
      // and such a variable is left to the program's own code.
      if (var->var_def == nullptr || var->var_def->def_kind != filedef || var->program_para_number == 0) continue;
      const tfiletyp kind = static_cast<tfiledef*>(var->var_def)->file_kind;
      if (kind != ft_text && kind != ft_typed) continue;
      files.push_back(var);
    }
  }
  // Both set-ups get the variable's name: with transparent file names it is
  // the file's name, otherwise the file the parameter is bound to when the
  // command line names none for it.
  const bool with_names = current_settings.global_switches.contains(cs_transparent_file_names);
  for (tstaticvarsym* var : files) {
    const bool text = static_cast<tfiledef*>(var->var_def)->file_kind == ft_text;
    const char* setup = with_names ? (text ? "kzr_textinit_filename_iso" : "kzr_typedfile_init_filename_iso")
                                   : (text ? "kzr_textinit_iso" : "kzr_typedfile_init_iso");
    chain_statement(cursor, callnode_class->create_helper_call(
                                setup, argument_chain({load_of(var), ordinal(var->program_para_number, ptr_uint_type),
                                                       string_constant(var->source_name().str(), nullptr)})));
  }
  // The body becomes a statement between the set-ups and the closes. With no matching file the
  // block holds the body alone.
  chain_statement(cursor, body);
  for (tstaticvarsym* var : files) chain_statement(cursor, close_iso_file(var));
  return block;
}

}  // namespace

// Finds a method the compiler itself must call. The error number comes from the caller, so an
// internal error tells which use failed.
tprocsym* class_instance_method(tdef* structure, const char* name, std::int32_t error_number) {
  tsym* sym = lookup_structure_member(structure, shortstring(name));
  // Two kinds of absence are kept apart. If TObject lacks the method too, the system unit does not
  // offer it, and the user gets a fatal message. If TObject has it but this structure's lookup
  // fails, the compiler's own tables disagree, and that is the internal error below.
  if (sym == nullptr && class_tobject_type != nullptr &&
      lookup_structure_member(class_tobject_type, shortstring(name)) == nullptr) {
    report_message_text(vl_fatal, "Class constructors and destructors cannot be compiled yet");
    throw ECompilerAbort();
  }
  if (sym == nullptr || sym->sym_kind != procsym) report_internal_error(error_number);
  return static_cast<tprocsym*>(sym);
}

// Builds the code that abandons a constructor: give the instance back, set self to nil, leave the
// routine. A class frees itself through its FREEINSTANCE method, an old-style object through a
// runtime helper.
tnode* tnodeutils::make_constructor_fail_code() {
  tdef* structure = lookup_current_structure != nullptr ? lookup_current_structure() : nullptr;
  // The method is looked up before the block is made: without one the
  // compilation stops here.
  tsym* free_instance =
      is_class_type(structure) ? class_instance_method(structure, "FREEINSTANCE", 200305108) : nullptr;
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  if (is_class_type(structure)) {
    // The instance is freed just when both self and the VMT are non-nil. With self nil there is no
    // instance to call FREEINSTANCE on.
    tnode* condition = addnode_class->create_binary_operator(
        andn, addnode_class->create_binary_operator(unequaln, make_self_pointer_load(), nilnode_class->create_nil()),
        addnode_class->create_binary_operator(unequaln, make_vmt_load(), nilnode_class->create_nil()));
    tnode* release = callnode_class->create_call(nullptr, static_cast<tprocsym*>(free_instance), free_instance->owner,
                                                 make_self_load(), tcallnodeflags{}, nullptr);
    chain_statement(cursor, ifnode_class->create_if(condition, release, nullptr));
  } else if (is_old_object_type(structure)) {
    // The helper is not told the object's type, so it gets the offset of the VMT field within the
    // instance along with self and the VMT.
    const std::int64_t vmt_offset = static_cast<tobjectdef*>(structure)->vmt_field_offset();
    chain_statement(cursor, callnode_class->create_helper_call(
                                "kzr_help_fail", argument_chain({as_void_pointer(make_self_pointer_load()),
                                                                 as_void_pointer(make_vmt_load()),
                                                                 ordinal(vmt_offset, longint_type)})));
  } else {
    // Neither a class nor an old-style object means the code was requested outside a fitting
    // constructor. The empty block is freed first, since no tree has taken it over.
    delete block;
    report_internal_error(200305132);
  }
  // Clearing self has to follow the release, which still reads it, and precede the exit, after
  // which nothing in the block would run.
  chain_statement(cursor, assignmentnode_class->create_assignment(make_self_pointer_load(), nilnode_class->create_nil()));
  chain_statement(cursor, exitnode_class->create_exit(nullptr));
  return block;
}

tnode* tnodeutils::make_initialize_node(tnode* node, bool /*flag*/) {
  // The choice of code depends on the type, so a node that has none yet is checked first. A node
  // that already has its type is not checked again.
  if (node->resultdef == nullptr) check_types_in_place(node);
  tdef* def = node->resultdef;
  // These types are a single pointer whose empty value is nil. The store goes through an untyped
  // pointer because the variable holds no valid reference yet that an ordinary managed assignment
  // could release.
  if (is_ansistring_type(def) || is_wide_or_unicode_string_type(def) || is_com_interface_type(def) ||
      is_dynamic_array_type(def))
    return assignmentnode_class->create_assignment(as_void_pointer(node), nilnode_class->create_nil());
  if (def->def_kind == variantdef)
    return callnode_class->create_helper_call(
        "kzr_variant_init", argument_chain({typeconvnode_class->create_internal_conversion(node, system_type("TVARDATA"))}));
  // Whatever is left, such as a record with managed fields, is set up by the runtime from its type
  // information, which tells it where the managed parts lie.
  return callnode_class->create_helper_call(
      "kzr_initialize",
      argument_chain({addrnode_class->create_internal_address_of(node),
                      addrnode_class->create_internal_address_of(rttinode_class->create_rtti(def, initrtti, rdt_normal))}));
}

// The counterpart of make_initialize_node, with a finer split: wide and unicode strings have
// separate release helpers. A dynamic array, initialised as a plain nil, falls through to
// kzr_finalize because its elements may need releasing and just the type information describes
// them.
tnode* tnodeutils::make_finalize_node(tnode* node) {
  if (node->resultdef == nullptr) check_types_in_place(node);
  tdef* def = node->resultdef;
  const char* release = nullptr;
  if (is_ansistring_type(def))
    release = "kzr_ansistr_decr_ref";
  else if (is_widestring_type(def))
    release = "kzr_widestr_decr_ref";
  else if (is_unicodestring_type(def))
    release = "kzr_unicodestr_decr_ref";
  else if (is_com_interface_type(def))
    release = "kzr_intf_decr_ref";
  if (release != nullptr) return callnode_class->create_helper_call(release, argument_chain({as_void_pointer(node)}));
  if (def->def_kind == variantdef)
    return callnode_class->create_helper_call(
        "kzr_variant_clear", argument_chain({typeconvnode_class->create_internal_conversion(node, system_type("TVARDATA"))}));
  return callnode_class->create_helper_call(
      "kzr_finalize",
      argument_chain({addrnode_class->create_internal_address_of(node),
                      addrnode_class->create_internal_address_of(rttinode_class->create_rtti(def, initrtti, rdt_normal))}));
}

// Serves class constructors and class destructors alike; kind selects which. Interface types come
// before implementation types for both kinds, and the calls are chained in the order the types
// were collected.
void tnodeutils::add_class_constructor_calls(tmodule* module, tproctypeoption kind, tstatementnode*& cursor) {
  if (module == nullptr) return;
  std::vector<tabstractrecorddef*> types;
  collect_class_init_types(module->interface_symtable, types);
  collect_class_init_types(module->implementation_symtable, types);
  for (tabstractrecorddef* type : types) {
    tprocdef* routine = type->find_member_routine_of_kind(kind);
    // A type is collected if it has either routine, so the one asked for may be absent. A type
    // with just a class constructor is in the list but adds nothing when kind asks for
    // destructors.
    if (routine == nullptr || routine->routine_symbol == nullptr) continue;
    tcallnodeflags flags;
    // The call is made from unit code, where a private class constructor would otherwise be out of
    // reach.
    flags.include(cnf_ignore_visibility);
    chain_statement(cursor, callnode_class->create_call(nullptr, routine->routine_symbol, routine->routine_symbol->owner,
                                                        nullptr, flags, nullptr));
  }
}

bool tnodeutils::force_unit_init() { return false; }
bool tnodeutils::force_unit_final() { return false; }

// The trashing goes directly around the body and the ISO set-up around that, so at run time a main
// program's files are set up before its variables are trashed. With neither in force the body
// comes back unchanged.
tnode* tnodeutils::wrap_routine_code(tprocdef* routine, tnode* body) {
  if (nodeutils_class->trashing_enabled_for(routine)) {
    tstatementnode* cursor = nullptr;
    tblocknode* block = create_internal_block(cursor);
    for (TSymtable* table : {routine->parameter_table, routine->local_table}) {
      if (table == nullptr) continue;
      for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
        auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
        if (sym->sym_kind != localvarsym && sym->sym_kind != paravarsym) continue;
        // The load node made here is handed over for good: trash_variable either builds it into a
        // statement or deletes it.
        nodeutils_class->trash_variable(cursor, static_cast<tabstractvarsym*>(sym), load_of(sym));
      }
    }
    chain_statement(cursor, body);
    body = block;
  }
  if (current_settings.mode_switches.contains(m_isolike_program_para) && routine->routine_kind == potype_proginit)
    body = wrap_iso_program_parameters(routine, body);
  return body;
}

// Owns destination from the start, so a path that does not put it into the tree has to delete it.
void tnodeutils::trash_variable(tstatementnode*& cursor, tabstractvarsym* symbol, tnode* destination) {
  if (!nodeutils_class->symbol_needs_trashing(symbol)) {
    delete destination;
    return;
  }
  // The patterns have indices 0 to 2. trashing_enabled_for rules out just -1, so another value
  // outside that range is caught here before it can index the array.
  if (trash_value_index < 0 || trash_value_index > 2) report_internal_error(2026122802);
  const std::uint64_t pattern = trash_patterns[trash_value_index];
  tdef* def = symbol->var_def;
  if (def->def_kind == procvardef && (current_settings.mode_switches.contains(m_tp_procvar) ||
                                      current_settings.mode_switches.contains(m_mac_procvar))) {
    // In these modes a routine-variable name alone calls the routine:
    // write the variable itself.
    if (static_cast<tabstractprocdef*>(def)->is_plain_address())
      destination = addrnode_class->create_address_of(destination);
    else
      destination = typeconvnode_class->create_explicit_conversion(destination, methodpointer_type);
  }
  const bool is_result = symbol->var_options.contains(vo_is_funcret);
  // symbol_needs_trashing lets a managed type through just for string results, so another managed
  // type here means the two functions disagree. A string result must hold a valid string, not a
  // bit pattern, so it gets a readable text naming its routine.
  if (def->needs_managed_init()) {
    if (!is_string_type(def)) {
      delete destination;
      report_internal_error(2016030601);
    }
    std::string text = "uninitialized function result in ";
    TDefEntry* owner = symbol->owner != nullptr ? symbol->owner->owning_def : nullptr;
    if (owner != nullptr && owner->def_kind == procdef)
      text += static_cast<tprocdef*>(owner)->describe_routine(tprocnameoptions{});
    else if (current_procinfo != nullptr && current_procinfo->procdef != nullptr)
      text += current_procinfo->procdef->describe_routine(tprocnameoptions{});
    tdef* type = is_ansistring_type(def) ? system_type("RAWBYTESTRING") : nullptr;
    nodeutils_class->add_assignment(cursor, destination, string_constant(text, type));
    return;
  }
  const auto low_byte = static_cast<std::int64_t>(pattern & 0xff);
  // With trash index 0 the length becomes 0x55, that is 85, and the first character 'U'. A local
  // shortstring that is not a result does not stop here and is trashed by its size below. The
  // destination is copied because two assignments cannot share one tree.
  if (is_shortstring_type(def) && (is_result || symbol->sym_kind == paravarsym)) {
    // Length byte and first character: enough to make an unset result show.
    tnode* copy = copy_node_tree(destination);
    nodeutils_class->add_assignment(cursor, vecnode_class->create_index(copy, ordinal(0, longint_type)),
                                    ordinal(low_byte, char_type));
    nodeutils_class->add_assignment(cursor, vecnode_class->create_index(destination, ordinal(1, longint_type)),
                                    ordinal(low_byte, char_type));
    return;
  }
  const asizeint size = symbol->value_byte_size();
  tdef* as_type = nullptr;
  std::int64_t value = 0;
  // Sizes 1, 2, 4 and 8 are written with one integer store. The casts bring the pattern into the
  // signed type's range: the low byte 0xAA is 170, too large for a shortint, and becomes -86;
  // 0xAAAA becomes -21846.
  switch (size) {
    case 1:
      as_type = shortint_type;
      value = static_cast<std::int8_t>(pattern & 0xff);
      break;
    case 2:
      as_type = smallint_type;
      value = static_cast<std::int16_t>(pattern & 0xffff);
      break;
    case 4:
      as_type = longint_type;
      value = static_cast<std::int32_t>(pattern & 0xffffffffULL);
      break;
    case 8:
      as_type = int64_type;
      value = static_cast<std::int64_t>(pattern);
      break;
    case 0:
      // An open array has no size at compile time, so the amount is worked out at run time as high
      // + 1: a high of 9 gives 10, an empty array with high -1 gives 0. Something else of size 0
      // has nothing to overwrite, and its load is dropped.
      if (def->def_kind == arraydef) {
        tnode* count = addnode_class->create_binary_operator(
            addn, create_inline_node(in_high_x, false, copy_node_tree(destination)), ordinal(1, size_sint_type));
        nodeutils_class->add_fill_memory_call(cursor, destination, count, pattern);
      } else {
        delete destination;
      }
      return;
    default:
      // Sizes no single integer covers, such as a 12-byte record, are filled byte by byte.
      nodeutils_class->add_fill_memory_call(cursor, destination, ordinal(size, size_sint_type), pattern);
      return;
  }
  // The variable is viewed as an integer of its own size, so a 4-byte real receives the bits of
  // the pattern and not a converted number.
  nodeutils_class->add_assignment(cursor, typeconvnode_class->create_internal_conversion(destination, as_type),
                                  ordinal(value, as_type));
}

// An index of -1 turns trashing off. Assembler routines are left alone because their body is not a
// tree that statements could be put in front of.
bool tnodeutils::trashing_enabled_for(tprocdef* routine) {
  return trash_value_index != -1 && !routine->routine_options.contains(po_assembler);
}

bool tnodeutils::symbol_needs_trashing(tabstractvarsym* symbol) {
  const bool is_result = symbol->var_options.contains(vo_is_funcret);
  // Parameters count just when they are the function result or an out parameter. The others arrive
  // with the caller's value, which trashing would destroy.
  if (symbol->sym_kind != localvarsym &&
      !(symbol->sym_kind == paravarsym && (is_result || symbol->var_spez == vs_out)))
    return false;
  if (symbol->var_options.contains(vo_is_default_var)) return false;
  tdef* def = symbol->var_def;
  if (def == nullptr) return false;
  // A managed variable is set to a valid empty value on entry, and a pattern over it would later
  // be released as if it were a reference. String results are exempt because trash_variable gives
  // them a real string.
  if (def->needs_managed_init() && !(is_string_type(def) && is_result)) return false;
  return !has_initial_value(symbol);
}

void tnodeutils::add_assignment(tstatementnode*& cursor, tnode* destination, tnode* source) {
  chain_statement(cursor, assignmentnode_class->create_assignment(destination, source));
}

// The fill works on bytes, so just the low byte of the pattern is passed. Each trash pattern
// repeats a single byte, which makes the result the same as that of the wider integer stores.
void tnodeutils::add_fill_memory_call(tstatementnode*& cursor, tnode* destination, tnode* size, std::uint64_t pattern) {
  chain_statement(cursor, callnode_class->create_helper_call(
                              "kzr_fillmem", argument_chain({destination, size,
                                                             ordinal(static_cast<std::int64_t>(pattern & 0xff),
                                                                     byte_type)})));
}

tprocdef* tnodeutils::create_entry_stub_routine(const std::string& assembler_name, tproctypeoption kind,
                                                tprocsym* routine_symbol) {
  tprocdef* stub = cprocdef->construct(kind == potype_mainstub ? 2 : 1, true);
  stub->routine_symbol = routine_symbol;
  routine_symbol->overloads->append(stub);
  stub->routine_options.include(po_global);
  stub->routine_options.include(po_hascallingconvention);
  stub->routine_kind = kind;
  stub->calling_convention = pocall_stdcall;
  stub->set_forward_declared(false);
  // The parameters depend on routine_kind, and the question about a hidden result is asked of the
  // stub itself, so the kind and the calling convention have to be set before this call.
  nodeutils_class->add_entry_stub_parameters(stub);
  stub->assign_assembler_name(shortstring(assembler_name));
  if (kind == potype_pkgstub) {
    stub->alias_names->insert_string_first(stub->assembler_name().str());
  }
  return stub;
}

void tnodeutils::program_end_hook() {}

// Gives a stub parameters in two cases: a main stub on a target that passes the process arguments,
// and a package stub on Windows. On Linux, for example, neither applies and the stub stays without
// parameters.
void tnodeutils::add_entry_stub_parameters(tprocdef* stub) {
  const tsystem system = target_system.system;
  if (stub->routine_kind == potype_mainstub && target_passes_entry_arguments(system)) {
    tdef* argv_type = tpointerdef::shared_pointer_to(char_pointer_type);
    add_stub_parameter(stub, "ARGC", 1, longint_type);
    add_stub_parameter(stub, "ARGV", 2, argv_type);
    add_stub_parameter(stub, "ARGP", 3, argv_type);
  } else if (stub->routine_kind == potype_pkgstub && target_has_library_entry(system)) {
    add_stub_parameter(stub, "HINSTANCE", 1, ptr_uint_type);
    add_stub_parameter(stub, "DLLREASON", 2, ulong_type);
    add_stub_parameter(stub, "DLLPARAM", 3, void_pointer_type);
    // The result type must be in place before the check for a hidden result parameter, because the
    // hook receives nothing but the stub. Without a parameter manager no hidden parameter is
    // added.
    stub->result_def = longbool_type;
    if (paramanager != nullptr && paramanager->returns_result_in_hidden_parameter(longbool_type, stub)) {
      if (insert_result_parameter_hook == nullptr) report_internal_error(2026122803);
      insert_result_parameter_hook(stub);
    }
  } else {
    return;
  }
  // Runs once, after the last symbol including a possible hidden result, so the list matches the
  // table. The branch without parameters has returned before this.
  stub->rebuild_parameter_list();
}

// Chains the start-up code for the variables that belong to the routine. A unit's initialisation
// routine answers for the whole module, an ordinary routine for its local table.
void add_variable_initialisations(const tnodeutils_class* cls, tprocdef* routine, tstatementnode*& cursor) {
  switch (routine->routine_kind) {
    case potype_proginit:
    case potype_unitfinalize:
      return;
    case potype_unitinit: {
      tmodule* module = current_module();
      if (module == nullptr) return;
      initialise_table(cls, module->interface_symtable, cursor);
      initialise_table(cls, module->implementation_symtable, cursor);
      // Class constructors come after both tables because their code may use the unit's variables,
      // which have to be initialised by then.
      if (module_has_class_inits(module)) cls->add_class_constructor_calls(module, potype_class_constructor, cursor);
      return;
    }
    default:
      initialise_table(cls, routine->local_table, cursor);
      return;
  }
}

void add_variable_finalisations(const tnodeutils_class* cls, tprocdef* routine, tstatementnode*& cursor) {
  switch (routine->routine_kind) {
    case potype_exceptfilter:
    case potype_proginit:
    case potype_unitinit:
      return;
    case potype_unitfinalize: {
      tmodule* module = current_module();
      if (module == nullptr) return;
      // Class destructors run before the unit's variables are released, mirroring the
      // initialisation: a destructor may still read a global string.
      if (module_has_class_inits(module)) cls->add_class_constructor_calls(module, potype_class_destructor, cursor);
      finalise_table_globals(cls, module->interface_symtable, cursor);
      finalise_table_globals(cls, module->implementation_symtable, cursor);
      return;
    }
    // An ordinary routine releases just its true locals. Typed constants in the same table are
    // static variables that keep their value between calls, so they wait for the unit's
    // finalisation, which reaches them through the routine's symbol.
    default: {
      TSymtable* table = routine->local_table;
      if (table == nullptr) return;
      for (std::int32_t i = 0; i < table->symbols->item_count(); ++i)
        finalise_local_if_needed(cls, static_cast<tsym*>(table->symbols->item_at(i)), cursor);
      return;
    }
  }
}

}  // namespace qxc
