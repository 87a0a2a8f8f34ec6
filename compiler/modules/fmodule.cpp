// Module objects and the current module.
#include "modules/fmodule.h"

#include <algorithm>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "optimise/wpobase.h"
#include "scanner/localswitch.h"
#include "modules/statesnapshot.h"
#include "scanner/scanner.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Builds the module objects of a compilation, empties them for another compile, frees them, and
// switches the globals that say which one is current. A registered module gets a number that
// indexes the other modules' unit maps; from there a compact deref index is handed out on first
// use and can be turned back into the module. Objects of the code generator, the parser and the
// debug writer are reached only through module_code_hooks, and a global is cleared before the
// object it points to is freed. The scanner and symbol code find the current module through the
// function pointers that fmodule_initialisation sets, so it has to run before they ask.
tmodule* active_module = nullptr;
tmodule* main_source_module = nullptr;
TLinkedList* loaded_modules = nullptr;
TLinkedList* unloaded_modules = nullptr;
// The code here tests each hook before using it. Without a create hook the matching module field
// is left without an object, and the rest of the module still works.
tmodulecodehooks module_code_hooks;

// ---------------------------------------------------------------------------
// Import libraries.

TImportLibrary::TImportLibrary(TKZHashObjectList* list, const shortstring& name)
    : TKZHashObject(list, name), import_symbols(create<TKZHashObjectList>(true)) {}

TImportLibrary::~TImportLibrary() { free_object(import_symbols); }

namespace {

// The Windows targets' linkers do not take "?" in imported names.
constexpr tsystemset fmodule_question_mark_targets{system_i386_Win32, system_x86_64_win64, system_arm_wince,
                                                   system_i386_wince, system_i8086_win16};

// On the listed targets each "?" becomes the five characters "__q$$", so "?f?" turns into
// "__q$$f__q$$" and the name grows by four characters per question mark. On other targets the name
// comes back unchanged.
shortstring fmodule_import_mangled_name(const shortstring& mangled_name) {
  if (!fmodule_question_mark_targets.contains(target_system.system)) return mangled_name;
  std::string text;
  for (char c : mangled_name.view()) {
    if (c == '?')
      text += "__q$$";
    else
      text += c;
  }
  return shortstring(text);
}

}  // namespace

// Only the mangled name is rewritten for the target; the name that serves as the list key stays as
// given. Callers pass the raw mangled name, and whoever compares against the stored one must
// convert first, as record_library_import does.
TImportSymbol::TImportSymbol(TKZHashObjectList* list, const shortstring& name, const shortstring& mangled_name,
                             std::int32_t ordinal, bool is_variable)
    : TKZHashObject(list, name),
      ordinal(ordinal),
      is_variable(is_variable),
      mangled_name(fmodule_import_mangled_name(mangled_name)) {}

// ---------------------------------------------------------------------------
// Used and dependent units.

tused_unit::tused_unit(tmodule* used, bool in_uses, bool in_interface, tunitsym* unit_symbol)
    : in_uses(in_uses), in_interface(in_interface), module(used), unit_symbol(unit_symbol) {
  // The checksums of a unit are taken over only once it is compiled. For a unit still in progress,
  // as in a circular use, the record keeps its initial values instead of unfinished sums.
  if (used != nullptr && used->state == ms_compiled) {
    checksum = used->checksum;
    interface_checksum = used->interface_checksum;
    indirect_checksum = used->indirect_checksum;
  }
}

// The record owns its unit symbol, so one symbol must not be given to two records or freed
// elsewhere.
tused_unit::~tused_unit() { free_object(unit_symbol); }

// ---------------------------------------------------------------------------
// Modules.

namespace {

// An explicit name wins over the file name. With an empty name, "src/hello.pas" gives "hello".
std::string base_name_of(const shortstring& name, const std::string& source_file_name) {
  if (!name.empty()) return name.str();
  return change_file_ext(extract_file_name(source_file_name), "");
}

}  // namespace

tmodule::tmodule(tmodule* loaded_by, const shortstring& name, const std::string& source_file_name, bool is_unit)
    : tscannermodule(is_unit ? name.view() : std::string_view("Program")), loaded_by(loaded_by), is_unit(is_unit) {
  std::string base = base_name_of(name, source_file_name);
  // Without a source file the module name stands in, so the file names below are still derived
  // from something.
  main_source = source_file_name.empty() ? name.str() : source_file_name;
  file_base_name = pshortstring(adapt_file_name_to_host(base));
  // derive_file_names replaces main_source: hand it a copy, not a view of it.
  const std::string source_name = main_source;
  derive_file_names(source_name, true);
  used_units = create<TLinkedList>();
  dependent_units = create<TLinkedList>();
  import_libraries = create<TKZHashObjectList>(true);
  waits_for = create<TKZObjectList>(false);
  waited_by = create<TKZObjectList>(false);
  pending_specializations = create<TKZHashList>();
  pending_types = create<TKZObjectList>(false);
  unit_object_files = create<tlinkcontainer>();
  unit_static_libraries = create<tlinkcontainer>();
  unit_shared_libraries = create<tlinkcontainer>();
  export_list = create<TLinkedList>();
  local_macros = create<tmacrosymtable>(false);
  // The hook below receives the address of this member and not a copy, so it is filled first. It
  // lives as long as the module, and set_module_name later rewrites it in place.
  asm_data_name = module_name.value();
  if (module_code_hooks.create_asm_data != nullptr)
    asm_data = module_code_hooks.create_asm_data(&asm_data_name);
  defined_asm_symbols = create<TKZHashObjectList>(true);
  referenced_asm_symbols = create<TKZHashObjectList>(true);
  if (module_code_hooks.create_debug_writer != nullptr) debug_writer = module_code_hooks.create_debug_writer();
}

namespace {

// Frees the module's routine information; the current one is cleared first,
// with the parser's current types.
void fmodule_free_routine_info(tmodule* module) {
  // Leaving early on null, and setting the field to null at the end, lets reinitialise and the
  // destructor both call this for one module.
  if (module->routine_info == nullptr) return;
  // The hook holds the address of the parser's global, so there are two questions: whether the
  // hook is set, and whether the global points at this module's object. Another module's current
  // routine is left alone.
  tprocinfo** current = module_code_hooks.current_routine_info;
  if (current != nullptr && *current == module->routine_info) {
    *current = nullptr;
    if (module_code_hooks.clear_parser_types != nullptr) module_code_hooks.clear_parser_types();
  }
  if (module_code_hooks.free_routine_info != nullptr) module_code_hooks.free_routine_info(module->routine_info);
  module->routine_info = nullptr;
}

// Clears active_scanner only when it is this module's scanner. Otherwise make_module_current would
// later call suspend_input on a freed object.
void fmodule_free_scanner(tmodule* module) {
  if (module->scanner == nullptr) return;
  if (active_scanner == module->scanner) active_scanner = nullptr;
  free_object(module->scanner);
  module->scanner = nullptr;
}

// Follows the pattern of the routine information: detach the global if it points here, free
// through the hook, then clear the field so that a second call does nothing.
void fmodule_free_asm_data(tmodule* module) {
  if (module->asm_data == nullptr) return;
  TAsmData** current = module_code_hooks.current_asm_data;
  if (current != nullptr && *current == module->asm_data) *current = nullptr;
  if (module_code_hooks.free_asm_data != nullptr) module_code_hooks.free_asm_data(module->asm_data);
  module->asm_data = nullptr;
}

void fmodule_free_debug_writer(tmodule* module) {
  if (module->debug_writer == nullptr) return;
  TDebugInfo** current = module_code_hooks.current_debug_writer;
  if (current != nullptr && *current == module->debug_writer) *current = nullptr;
  if (module_code_hooks.free_debug_writer != nullptr) module_code_hooks.free_debug_writer(module->debug_writer);
  module->debug_writer = nullptr;
}

}  // namespace

tmodule::~tmodule() {
  // The two globals may point at this module, so they are cleared before its parts go;
  // current_local_macros, for one, reads through active_module.
  if (active_module == this) active_module = nullptr;
  if (main_source_module == this) main_source_module = nullptr;
  fmodule_free_scanner(this);
  fmodule_free_asm_data(this);
  fmodule_free_routine_info(this);
  fmodule_free_debug_writer(this);
  delete saved_state;
  // These two routines hang on implicit_routines and not on routine_info, so
  // fmodule_free_routine_info does not reach them. They are freed before the record that holds
  // their pointers.
  if (implicit_routines != nullptr && module_code_hooks.free_routine_info != nullptr) {
    // A unit freed while it waits: its routines were never finished.
    for (tprocinfo* routine : {implicit_routines->init_routine, implicit_routines->final_routine})
      if (routine != nullptr) module_code_hooks.free_routine_info(routine);
  }
  delete implicit_routines;
  free_object(import_libraries);
  free_object(waits_for);
  free_object(waited_by);
  free_object(pending_specializations);
  free_object(pending_types);
  free_object(used_units);
  free_object(dependent_units);
  free_object(unit_object_files);
  free_object(unit_static_libraries);
  free_object(unit_shared_libraries);
  free_object(export_list);
  free_object(local_macros);
  free_object(defined_asm_symbols);
  free_object(referenced_asm_symbols);
  // A module freed by its owner leaves the list of loaded modules.
  if (loaded_modules != nullptr) {
    // The module may never have been registered, so its membership is established by walking the
    // list before it is unlinked.
    for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
      if (item == this) {
        loaded_modules->unlink_item(this);
        // The walk has to end here, because the item just unlinked no longer leads on through the
        // list.
        break;
      }
    }
  }
}

// Brings the module back to the state before parsing, so that the same object can be compiled
// again. Its names, source path, number and place in the list of loaded modules stay, so pointers
// to it in other modules remain valid. The waited_by list is also kept: the units waiting for this
// one still wait.
void tmodule::reinitialise() {
  fmodule_free_scanner(this);
  fmodule_free_routine_info(this);
  fmodule_free_asm_data(this);
  fmodule_free_debug_writer(this);
  free_ownerless_shared_definitions();
  TSymtable::release(interface_symtable);
  TSymtable::release(implementation_symtable);
  // The null matters to others: report_unused_units passes over a unit without an interface table.
  interface_symtable = nullptr;
  implementation_symtable = nullptr;
  free_object(local_macros);
  local_macros = create<tmacrosymtable>(false);
  free_object(symbols);
  symbols = create<TKZObjectList>(false);
  free_object(definitions);
  definitions = create<TKZObjectList>(false);
  // The caches are renewed together with the definitions list, so that a lookup in the next
  // compile cannot return a type of the previous one.
  for (THashSet** cache : {&pointer_cache, &array_cache, &procvar_cache}) {
    free_object(*cache);
    *cache = create<THashSet>(64, true, false);
  }
  ansistring_def = nullptr;
  free_object(foreign_symbols_used);
  foreign_symbols_used = create<TKZObjectList>(false);
  free_object(deref_data);
  deref_data = create<tdynamicarray>(1024u);
  free_object(wpo_info);
  wpo_info = unitwpoinfo_class->create();
  // The maps and the counter go together: deref indices start again at 0. Until update_unit_map
  // has run, deref_index_of_unit finds an empty map and stops with an internal error.
  unit_map.clear();
  deref_map.clear();
  deref_map_count = 0;
  delete source_files;
  source_files = new tinputfilemanager();
  // The helpers above freed the old objects and cleared the globals that pointed to them. The new
  // ones are stored only in the module; make_module_current publishes them.
  if (module_code_hooks.create_asm_data != nullptr) asm_data = module_code_hooks.create_asm_data(&asm_data_name);
  if (module_code_hooks.create_debug_writer != nullptr) debug_writer = module_code_hooks.create_debug_writer();
  free_object(defined_asm_symbols);
  defined_asm_symbols = create<TKZHashObjectList>(true);
  free_object(referenced_asm_symbols);
  referenced_asm_symbols = create<TKZHashObjectList>(true);
  free_and_nil(library_scan_names);
  free_object(used_units);
  used_units = create<TLinkedList>();
  free_object(dependent_units);
  dependent_units = create<TLinkedList>();
  free_object(resource_files);
  resource_files = create<TCmdStrList>();
  resource_file_positions.clear();
  linker_collected_symbols.clear();
  // A module that still waits for another must not be emptied. The list is therefore checked and
  // not cleared: leftover entries mean the caller reset the module too early.
  if (waits_for->item_count() != 0) report_internal_error(2016070501);
  pending_specializations->clear_all();
  free_object(pending_types);
  pending_types = create<TKZObjectList>(false);
  free_object(export_list);
  export_list = create<TLinkedList>();
  // The helpers and generic dummies found by name point into the tables
  // freed above; the next compilation records its own.
  for (TKZHashList** lookup : {&extended_type_helpers, &generic_dummy_symbols}) {
    // The entries are freed one by one before their list, which holds them as plain pointers.
    for (std::int32_t i = 0; i < (*lookup)->count(); ++i) free_object(static_cast<TObject*>((*lookup)->item_at(i)));
    free_object(*lookup);
    *lookup = create<TKZHashList>();
  }
  for (tlinkcontainer** list : {&unit_object_files, &unit_static_libraries, &unit_shared_libraries, &other_object_files,
                                &other_shared_libraries, &other_static_libraries, &other_frameworks}) {
    free_object(*list);
    *list = create<tlinkcontainer>();
  }
  free_object(import_libraries);
  import_libraries = create<TKZHashObjectList>(true);
  entry_name = pshortstring();
  reload_requested = false;
  compile_needed = false;
  interface_done = false;
  // add_used_unit reads this flag, so units used from here on are recorded as interface uses until
  // the parser clears it.
  parsing_interface = true;
  header_part = true;
  mode_switch_allowed = true;
  deprecation_text = pshortstring();
  namespace_name = pshortstring();
  for (TSearchPathList** path :
       {&local_unit_path, &local_object_path, &local_include_path, &local_library_path, &local_framework_path}) {
    free_object(*path);
    *path = create<TSearchPathList>();
  }
  // Without this, report_used_unit_hints could repeat a deprecated or platform hint that the new
  // source no longer carries.
  module_options = 0;
  checksum = 0;
  interface_checksum = 0;
  indirect_checksum = 0;
  flags = 0;
  body_position = tfileposinfo{};
  recompile_reason = rr_unknown;
}

// Keeps two spellings: for "SysUtils", module_name holds "SYSUTILS", which find_loaded_unit
// compares with, and real_module_name holds "SysUtils" for messages.
void tmodule::set_module_name(const shortstring& name) {
  module_name = pshortstring(upcase_ansistring(name.view()));
  real_module_name = pshortstring(name.view());
  asm_data_name = module_name.value();
}

// Drops what only parsing needs and leaves the symbol tables and the used and dependent units, so
// other modules can go on using this one. The pointers become null, and current_local_macros then
// returns null for it. Compiling it again takes reinitialise, which creates the macros, pending
// types and assembler data anew.
void tmodule::discard_parse_data() {
  fmodule_free_asm_data(this);
  fmodule_free_scanner(this);
  // The lookup stacks are the compilation's, made for this module.
  free_and_nil(symtable_stack);
  free_and_nil(macro_symtable_stack);
  free_and_nil(local_macros);
  free_and_nil(pending_types);
}

// Whether the use counts as an interface use depends on the moment of the call, through
// parsing_interface. The record belongs to the list, and a second call for the same unit adds a
// second record.
tused_unit* tmodule::add_used_unit(tmodule* used, bool in_uses, tunitsym* unit_symbol) {
  auto* item = create<tused_unit>(used, in_uses, parsing_interface, unit_symbol);
  used_units->append_item(item);
  return item;
}

// Records that the given unit depends on this one, which flag_dependents_for_reload reads later.
// Programs are left out, as is a null module.
void tmodule::add_dependent_unit(tmodule* depending) {
  if (depending == nullptr || !depending->is_unit) return;
  emit_message2(unit_d_adding_dependency_depends, depending->module_name.view(), module_name.view());
  dependent_units->append_item(create<tdependent_unit>(depending));
}

void tmodule::update_unit_map() {
  // Slots by module number; the numbers of modules that left the list stay
  // unused.
  const std::size_t old_size = unit_map.size();
  // One more than the highest number in use. With modules 0, 1 and 4 loaded the map gets five
  // slots, and slots 2 and 3 stay without a module.
  const auto wanted = static_cast<std::size_t>(next_module_number());
  if (wanted > old_size) unit_map.resize(wanted);
  // Each unit slot receives at most one deref index, so a map of the same size has room for every
  // index handed out.
  if (wanted > deref_map.size()) deref_map.resize(wanted);
  for (TLinkedListItem* item = loaded_modules != nullptr ? loaded_modules->first : nullptr; item != nullptr;
       item = item->next) {
    auto* module = static_cast<tmodule*>(item);
    const auto number = static_cast<std::size_t>(module->module_number);
    if (number >= unit_map.size()) report_internal_error(200501151);
    // A slot filled by an earlier call keeps its use count and deref index, so the method can be
    // repeated whenever more units are loaded. A different module under the same number would make
    // indices already handed out point to the wrong unit, hence the internal error.
    if (number < old_size && unit_map[number].module != nullptr) {
      if (unit_map[number].module != module) report_internal_error(200501156);
      continue;
    }
    unit_map[number].module = module;
    // A negative index means that none has been handed out yet; deref_index_of_unit assigns it on
    // first request.
    unit_map[number].deref_index = -1;
  }
}

// Numbers units in the order they are first asked for. If unit 7 is asked for first and unit 3
// next, they get 0 and 1, and asking for 7 again gives 0. Units never asked for take no index.
std::int32_t tmodule::deref_index_of_unit(std::int32_t unit_map_index) {
  if (unit_map_index < 0 || static_cast<std::size_t>(unit_map_index) >= unit_map.size())
    report_internal_error(2005011511);
  tunitmapentry& entry = unit_map[static_cast<std::size_t>(unit_map_index)];
  if (entry.deref_index < 0) {
    entry.deref_index = deref_map_count++;
    if (static_cast<std::size_t>(entry.deref_index) < deref_map.size())
      deref_map[static_cast<std::size_t>(entry.deref_index)].module = static_cast<tmodule*>(entry.module);
  }
  if (static_cast<std::size_t>(entry.deref_index) >= deref_map.size()) report_internal_error(2005011514);
  return entry.deref_index;
}

// The reverse of deref_index_of_unit. An entry may hold only a name; it is then looked up among
// the loaded units and the result is remembered. The unit must be loaded by then, and the name
// must be in upper case, since the lookup compares exactly.
tmodule* tmodule::module_of_deref_index(std::int32_t deref_index) {
  if (deref_index < 0 || static_cast<std::size_t>(deref_index) >= deref_map.size()) report_internal_error(200306231);
  tderefmapentry& entry = deref_map[static_cast<std::size_t>(deref_index)];
  if (entry.module != nullptr) return entry.module;
  if (entry.name.is_nil() || entry.name.view().empty()) report_internal_error(200501159);
  tmodule* found = find_loaded_unit(entry.name.view());
  if (found == nullptr) report_internal_error(2005011510);
  entry.module = found;
  return found;
}

// The unit number is the compact deref index and not the module number it is made from;
// module_for_unit_number turns it back into the module.
std::uint16_t tmodule::unit_number_for_module(std::int32_t module_id) {
  return static_cast<std::uint16_t>(deref_index_of_unit(module_id));
}

tsymbolmodule* tmodule::module_for_unit_number(std::uint16_t number) { return module_of_deref_index(number); }

void tmodule::record_library_import(const shortstring& library_name, const shortstring& name,
                                    const shortstring& symbol_name, std::int32_t index, bool is_variable,
                                    bool keep_index) {
  // The library entry is created at its first import. The constructor receives the list it belongs
  // to, so the new object needs no separate add.
  auto* library = static_cast<TImportLibrary*>(import_libraries->find_by_name(library_name));
  if (library == nullptr) library = create<TImportLibrary>(import_libraries, library_name);
  // The first import of a name from a library stays; a repeated one is dropped even if its index
  // or mangled name differs.
  if (library->import_symbols->find_by_name(name) != nullptr) return;
  if (import_libraries->item_count() > 1) {
    for (std::int32_t i = 0; i < import_libraries->item_count(); ++i) {
      auto* other = static_cast<TImportLibrary*>(import_libraries->item_at(i));
      if (other == library) continue;
      auto* same = static_cast<TImportSymbol*>(other->import_symbols->find_by_name(name));
      // The stored names went through the target's "?" replacement, so the new one is converted
      // before comparing. Without that, names with a question mark would never match on those
      // targets.
      if (same == nullptr || same->mangled_name != fmodule_import_mangled_name(symbol_name)) continue;
      emit_message3(sym_w_possible_library_conflict_symbol, name.view(), library_name.view(),
                    other->name_text().view());
      // One warning is enough, so the search stops at the first other library with the same
      // symbol. The import is still recorded below.
      break;
    }
  }
  // The sign carries keep_index: index 5 is stored as 5 when it is to be kept and as -5 otherwise.
  // For index 0 the two cases look the same.
  create<TImportSymbol>(library->import_symbols, name, symbol_name, keep_index ? index : -index, is_variable);
}

void tmodule::report_unused_units() {
  for (TLinkedListItem* item = used_units->first; item != nullptr; item = item->next) {
    auto* used = static_cast<tused_unit*>(item);
    tmodule* unit = used->module;
    if (unit == nullptr || unit->interface_symtable == nullptr) continue;
    const auto number = static_cast<std::size_t>(unit->module_number);
    // The module number indexes this module's map, so update_unit_map must have run since the unit
    // was registered.
    if (number >= unit_map.size()) report_internal_error(200501157);
    if (unit_map[number].use_count != 0 || !used->in_uses) continue;
    // A unit with initialisation or finalisation code has an effect just by being used, so no hint
    // is given even when none of its symbols are referenced.
    if ((unit->flags & (mf_init | mf_finalize)) != 0) continue;
    const tfileposinfo at = used->unit_symbol != nullptr ? used->unit_symbol->file_pos : current_file_position;
    emit_message2_at(at, sym_h_unit_not_used, unit->real_module_name.view(), real_module_name.view());
  }
}

void report_used_unit_hints(tused_unit* used) {
  tmodule* unit = used->module;
  if (unit == nullptr) return;
  const tfileposinfo at = used->unit_symbol != nullptr ? used->unit_symbol->file_pos : current_file_position;
  const std::string_view name = unit->real_module_name.view();
  const std::uint8_t options = unit->module_options;
  // The hints are tested independently, so a unit marked both deprecated and platform gives two
  // messages. The deprecation text is used only when the option bit is set and a text exists;
  // otherwise the plain warning appears.
  if ((options & mo_hint_deprecated) != 0) {
    if ((options & mo_has_deprecated_msg) != 0 && !unit->deprecation_text.is_nil())
      emit_message2_at(at, sym_w_unit_deprecated_with_message, name, unit->deprecation_text.view());
    else
      emit_message1_at(at, sym_w_unit_deprecated, name);
  }
  if ((options & mo_hint_experimental) != 0) emit_message1_at(at, sym_w_unit_experimental, name);
  if ((options & mo_hint_platform) != 0) emit_message1_at(at, sym_w_unit_not_portable, name);
  if ((options & mo_hint_library) != 0) emit_message1_at(at, sym_w_unit_belongs_library, name);
  if ((options & mo_hint_unimplemented) != 0) emit_message1_at(at, sym_w_unit_not_implemented, name);
}

namespace {

// Naming a symbol again with the same binding and type changes nothing, while a mismatch is an
// internal error. The two callers pass different codes, so the number tells which list was
// inconsistent.
void add_asm_symbol_name(TKZHashObjectList* symbols, const shortstring& name, std::uint8_t binding,
                         std::uint8_t symbol_type, std::int32_t conflict_code) {
  auto* found = static_cast<tmoduleasmsymbol*>(symbols->find_by_name(name));
  if (found == nullptr) {
    create<tmoduleasmsymbol>(symbols, name, binding, symbol_type);
    return;
  }
  if (found->binding != binding || found->symbol_type != symbol_type) report_internal_error(conflict_code);
}

}  // namespace

void tmodule::add_defined_asm_symbol_name(const shortstring& name, std::uint8_t binding, std::uint8_t symbol_type) {
  add_asm_symbol_name(defined_asm_symbols, name, binding, symbol_type, 2016070101);
}

void tmodule::add_referenced_asm_symbol_name(const shortstring& name, std::uint8_t binding,
                                             std::uint8_t symbol_type) {
  add_asm_symbol_name(referenced_asm_symbols, name, binding, symbol_type, 2016070102);
}

// Works on the units that depend on the active module, not on those of the caller. It only sets
// reload_requested and recompiles nothing itself; reinitialise clears the flag again.
void flag_dependents_for_reload(tmodule* caller) {
  if (active_module == nullptr) return;
  for (TLinkedListItem* item = active_module->dependent_units->first; item != nullptr; item = item->next) {
    tmodule* dependent = static_cast<tdependent_unit*>(item)->module;
    // The caller is spared only while its own compilation is unfinished. Once compiled, it is
    // flagged like the other dependents.
    if (dependent == caller && dependent->state != ms_compiled) {
      emit_message1(unit_d_no_reload_caller, dependent->module_name.view());
    } else if (dependent->state == ms_second_compile) {
      emit_message1(unit_d_no_reload_already_second, dependent->module_name.view());
    } else {
      dependent->reload_requested = true;
      emit_message1(unit_d_flag_reload, dependent->module_name.view());
    }
  }
}

// The comparison is exact, so the name must already be in upper case. A program of the same name
// is passed over, and null means that no such unit is loaded.
tmodule* find_loaded_unit(std::string_view upper_name) {
  if (loaded_modules == nullptr) return nullptr;
  for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
    auto* module = static_cast<tmodule*>(item);
    if (module->is_unit && module->module_name.view() == upper_name) return module;
  }
  return nullptr;
}

// Gives 0 for an empty list and 6 for the numbers 0, 2 and 5: gaps are not filled. update_unit_map
// also uses the result as the size of its maps.
std::int32_t next_module_number() {
  std::int32_t next = 0;
  for (TLinkedListItem* item = loaded_modules != nullptr ? loaded_modules->first : nullptr; item != nullptr;
       item = item->next)
    next = std::max(next, static_cast<tmodule*>(item)->module_number + 1);
  return next;
}

void register_loaded_module(tmodule* module) {
  if (loaded_modules == nullptr) loaded_modules = create<TLinkedList>();
  // Past every number in use: a module unloaded before (the resource unit
  // of a program without resources) leaves its number behind.
  module->module_number = next_module_number();
  // Appended only after numbering, because next_module_number looks at the modules in the list and
  // must not count this one.
  loaded_modules->append_item(module);
}

// Searches by module_index, the value kept in file positions, where 0 stands for no module. It is
// not module_number, which starts at 0 and is searched by loaded_module_by_table_id. Before a list
// exists the active module is returned, whatever the index.
tmodule* module_by_number(std::int32_t index_number) {
  if (index_number == 0) return nullptr;
  if (loaded_modules == nullptr) return active_module;
  for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
    auto* module = static_cast<tmodule*>(item);
    if (module->module_index == index_number) return module;
  }
  return nullptr;
}

tinputfile* source_file_of_module(std::int32_t index_number, std::int32_t file_index) {
  tmodule* module = module_by_number(index_number);
  if (module == nullptr || module->source_files == nullptr) return nullptr;
  return module->source_files->file_by_index(file_index);
}

void make_module_current(tmodule* module) {
  // Done while active_scanner still refers to the module being left; after the switch its input
  // could no longer be suspended from here.
  if (active_scanner != nullptr) active_scanner->suspend_input();
  active_module = module;
  current_file_position = tfileposinfo{};
  TAsmData** asm_data = module_code_hooks.current_asm_data;
  TDebugInfo** writer = module_code_hooks.current_debug_writer;
  // A null module detaches everything, so no global keeps pointing into the module just left.
  if (module == nullptr) {
    if (asm_data != nullptr) *asm_data = nullptr;
    if (writer != nullptr) *writer = nullptr;
    active_scanner = nullptr;
    return;
  }
  if (asm_data != nullptr) *asm_data = module->asm_data;
  if (writer != nullptr) *writer = module->debug_writer;
  active_scanner = module->scanner;
  // A scanner without an open input file is treated like no scanner at all, as there is nothing to
  // reopen and no file name to show.
  if (module->scanner != nullptr && module->scanner->input_file != nullptr) {
    module->scanner->reopen_input();
    // Read after reopen_input, so that messages continue at the scanner's token and not at the
    // position cleared above.
    current_file_position = current_token_position;
    current_source_file_name = module->scanner->input_file->name;
    return;
  }
  // Without a scanner positions name the module and no source file is
  // being read until a scanner opens one.
  current_file_position.module_index = static_cast<std::uint16_t>(module->module_index);
  current_source_file_name.clear();
}

// ---------------------------------------------------------------------------
// The hooks through which the scanner, the macros and the switches reach the
// current module.

namespace {

tscannermodule* current_module_for_scanner() { return active_module; }
tsymbolmodule* current_module_for_symbols() { return active_module; }
// With no current module the answer is true, as it is in current_is_main, so switches handled
// before a module exists count as belonging to the main module's header.
bool current_module_in_header() { return active_module == nullptr || active_module->header_part; }
tmacrosymtable* current_local_macros() { return active_module != nullptr ? active_module->local_macros : nullptr; }
// The argument is written only when the result is true; a caller must not use it otherwise.
bool current_unit_index(std::int32_t& unit_index) {
  if (active_module == nullptr) return false;
  unit_index = active_module->module_number;
  return true;
}
bool current_is_main() { return active_module == nullptr || active_module == main_source_module; }
tsymbolmodule* loaded_module_by_table_id(std::int32_t module_id) {
  if (loaded_modules == nullptr) return nullptr;
  for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
    auto* module = static_cast<tmodule*>(item);
    if (module->module_number == module_id) return module;
  }
  return nullptr;
}

}  // namespace

// Only assigns pointers, so it can be repeated; reset_fmodule_state runs it again at its end.
void fmodule_initialisation() {
  scanner_current_module = &current_module_for_scanner;
  symbol_current_module = &current_module_for_symbols;
  scanner_module_in_header = &current_module_in_header;
  current_module_local_macros = &current_local_macros;
  current_module_unit_index = &current_unit_index;
  current_module_is_main = &current_is_main;
  module_by_table_id = &loaded_module_by_table_id;
}

void reset_fmodule_state() {
  active_module = nullptr;
  main_source_module = nullptr;
  if (loaded_modules != nullptr) {
    // The items are detached before the list is freed, so the modules themselves are not freed
    // here. A module destroyed later finds loaded_modules null and skips the unlinking.
    loaded_modules->forget_all_items();
    free_and_nil(loaded_modules);
  }
  if (unloaded_modules != nullptr) {
    unloaded_modules->forget_all_items();
    free_and_nil(unloaded_modules);
  }
  fmodule_initialisation();
}

}  // namespace qxc
