// The module compilers and the helpers they share.
#include "modules/modulecompile.h"

#include "metadata/rttiwriter.h"

#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "link/comprsrc.h"
#include "link/export.h"
#include "link/gendef.h"
#include "link/import.h"
#include "link/link.h"
#include "metadata/cresstr.h"
#include "metadata/ngtcon.h"
#include "metadata/objcwriter.h"
#include "metadata/rttiwriter.h"
#include "metadata/vmtwriter.h"
#include "modules/fmodule.h"
#include "modules/kzqxu.h"
#include "modules/kzrp.h"
#include "modules/memsystem.h"
#include "modules/packagesupport.h"
#include "modules/qxu.h"
#include "modules/statesnapshot.h"
#include "ncg/ncgutil.h"
#include "nodes/nbas.h"
#include "nodes/ngenutil.h"
#include "nodes/node.h"
#include "output/assemble.h"
#include "output/cfidwarf.h"
#include "output/dbgbase.h"
#include "optimise/wpobase.h"
#include "parser/innersource.h"
#include "parser/parsestart.h"
#include "parser/parsetokens.h"
#include "parser/pparautl.h"
#include "parser/psub.h"
#include "parser/specialization.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {


// The dotted name of a heading: identifiers joined by ".".
shortstring modulecompile_read_dotted_name() {
  std::string name = token_original_text.str();
  consume_expected_token(_ID);
  while (current_token == _POINT) {
    consume_expected_token(_POINT);
    name += "." + token_original_text.str();
    consume_expected_token(_ID);
  }
  return shortstring(name);
}

// The Darwin and iOS targets; with the AIX targets they name the C entry
// points with the C prefix.
constexpr tsystemset modulecompile_darwin_targets{
    system_powerpc_darwin, system_i386_darwin,     system_x86_64_darwin,    system_powerpc64_darwin,
    system_arm_ios,        system_i386_iphonesim, system_aarch64_ios,      system_x86_64_iphonesim,
    system_aarch64_darwin};
constexpr tsystemset modulecompile_aix_targets{system_powerpc_aix, system_powerpc64_aix};
// Programs on these targets start in a stub under the entry name that calls
// into the system unit's start-up.
constexpr tsystemset modulecompile_main_stub_targets{
    system_powerpc_macosclassic, system_i386_Netware,    system_i386_netwlibc,    system_powerpc_darwin,
    system_i386_darwin,          system_x86_64_darwin,   system_powerpc64_darwin, system_arm_ios,
    system_i386_iphonesim,       system_aarch64_ios,     system_x86_64_iphonesim, system_aarch64_darwin,
    system_powerpc_aix,          system_powerpc64_aix};
// Relocatable output there strips the executable and cannot carry stabs.
constexpr tsystemset modulecompile_windows_relocation_targets{system_i386_Win32, system_i386_wdosx,
                                                              system_x86_64_win64, system_arm_wince,
                                                              system_i386_wince, system_i8086_win16};
// The export library of these targets takes the module's name.
constexpr tsystemset modulecompile_export_name_targets{
    system_i386_linux,   system_x86_64_linux, system_powerpc_linux, system_powerpc64_linux, system_arm_linux,
    system_aarch64_linux, system_m68k_linux,  system_mipseb_linux,  system_mipsel_linux,    system_sparc_linux,
    system_sparc64_linux, system_riscv32_linux, system_riscv64_linux, system_i386_Win32,    system_x86_64_win64,
    system_arm_wince,    system_i386_wince,   system_i386_Netware,  system_i386_netwlibc,   system_i386_wdosx,
    system_arm_android,  system_i386_android, system_x86_64_android, system_aarch64_android, system_mipsel_android,
    system_i8086_win16};

void modulecompile_prepare_exports(const shortstring& name) {
  if (active_export_library != nullptr) active_export_library->prepare_exports(name.str());
}

// An identifier of a program heading's parameter list taken as a program
// parameter, numbered from 1.
struct tprogramparameter {
  shortstring name;
  std::int32_t number;
};

// "(" identifiers separated by "," ")"; with m_isolike_program_para every
// one but INPUT and OUTPUT becomes a program parameter.
void modulecompile_read_program_parameters(std::vector<tprogramparameter>& parameters) {
  consume_expected_token(_LKLAMMER);
  for (;;) {
    const shortstring name = token_original_text;
    const bool is_standard_file = token_upper_text.view() == "INPUT" || token_upper_text.view() == "OUTPUT";
    consume_expected_token(_ID);
    if (current_settings.mode_switches.contains(m_isolike_program_para) && !is_standard_file)
      parameters.push_back(tprogramparameter{name, static_cast<std::int32_t>(parameters.size()) + 1});
    if (!consume_token_if(_COMMA)) break;
  }
  consume_expected_token(_RKLAMMER);
}

// The system unit held in memory until units are loaded from their files.
tmodule* modulecompile_make_system_module() {
  tmodule* system = find_loaded_unit("SYSTEM");
  if (system == nullptr) {
    system = create<tmodule>(nullptr, shortstring("System"), std::string(), true);
    register_loaded_module(system);
  }
  auto* table = create<tglobalsymtable>("SYSTEM", system->module_number);
  system->interface_symtable = table;
  system_unit_symtable = table;
  symtable_stack->push_table(table);
  build_memory_system_unit();
  system->state = ms_compiled;
  system->interface_done = true;
  return system;
}

// The in-memory system unit stands in for the system unit of this module.
bool modulecompile_memory_system = false;

// Whether a module that finds no system unit compiles against the in-memory
// one: only where the build makes no run-time library for the target (every
// target of the compilers without a library yet, every target but Linux in
// the others).
bool modulecompile_memory_system_when_missing() {
#if defined(QXC_RUNTIME_LIBRARY)
  return target_os_name.view() != "linux";
#else
  return true;
#endif
}

}  // namespace

bool system_unit_in_memory_only = false;

namespace {

// The system unit's module when a compiled-unit file or source of it is
// found; nil when neither is (the in-memory one then stands in for it).
tmodule* modulecompile_find_system_module() {
  tqxumodule* system = register_unit(active_module, shortstring("System"), std::string());
  if (system->state != ms_registered) return system;
  // Sources first, so that the file is opened once, by the load; the load
  // then searches again with its own decisions.
  const bool found = system->search_unit_files(true) || system->search_unit_files(false);
  system->compile_needed = false;
  system->recompile_reason = rr_unknown;
  system->sources_available = true;
  return found ? system : nullptr;
}

// ---------------------------------------------------------------------------
// Module hooks of the code generator and the debug writer.

TAsmData* modulecompile_create_asm_data(const shortstring* name) {
  const TAsmDataClass* cls = asm_data_class != nullptr ? asm_data_class : &TAsmData_record;
  return cls->create(name);
}
void modulecompile_free_asm_data(TAsmData* data) { free_object(data); }

}  // namespace

void modulecompile_initialisation() {
  dbgbase_initialisation();
  ngtcon_initialisation();
  module_code_hooks.current_asm_data = &current_asmdata;
  module_code_hooks.current_debug_writer = &current_debug_info;
  module_code_hooks.create_asm_data = &modulecompile_create_asm_data;
  module_code_hooks.free_asm_data = &modulecompile_free_asm_data;
  module_code_hooks.free_debug_writer = [](TDebugInfo* writer) { free_object(writer); };
  install_linker_module_hooks();
}

bool export_library_takes_module_name() {
  return modulecompile_export_name_targets.contains(target_system.system);
}

void prepare_module_exports(const shortstring& name) { modulecompile_prepare_exports(name); }

void load_system_unit() {
  symtable_stack->clear();
  macro_symtable_stack->clear();
  macro_symtable_stack->push_table(initial_macro_symtable);
  modulecompile_memory_system = false;
  if (current_settings.module_switches.contains(cs_compilesystem)) {
    // The unit's own table is the system unit's: the built-in types and
    // symbols are made in it.
    system_unit_symtable = active_module->implementation_symtable;
    create_builtin_types();
    create_intrinsic_symbols();
  } else if (tmodule* system = system_unit_in_memory_only ? nullptr : modulecompile_find_system_module();
             system != nullptr || (!system_unit_in_memory_only && !modulecompile_memory_system_when_missing())) {
    // Not found, the unit is reported by the load as any other unit.
    add_default_unit(shortstring("system"));
    if (system->interface_symtable == nullptr) report_internal_error(2027010400);
    system_unit_symtable = symtable_stack->top_table();
    load_builtin_types();
  } else {
    system = modulecompile_make_system_module();
    active_module->add_used_unit(system, false, nullptr);
    modulecompile_memory_system = true;
  }
  error_symbol->owner = system_unit_symtable;
  error_definition->owner = system_unit_symtable;
}

void add_default_units() {
  // Beside the in-memory system unit there are no unit files to load from.
  if (modulecompile_memory_system) return;
  tmodule* module = active_module;
  const tglobalswitches& global = current_settings.global_switches;
  const tmodeswitches& modes = current_settings.mode_switches;
  if (!module->is_unit) {
    if (global.contains(cs_use_heaptrc)) add_default_unit(shortstring("heaptrc"));
    if (global.contains(cs_gdb_valgrind)) add_default_unit(shortstring("cmem"));
    if (global.contains(cs_use_lineinfo)) {
      if (target_debug_format.id == dbg_stabs)
        add_default_unit(shortstring("lineinfo"));
      else if (target_debug_format.id == dbg_stabx)
        add_default_unit(shortstring("lnfogdb"));
      else
        add_default_unit(shortstring("lnfodwrf"));
    }
    if (target_system.flags.contains(tf_has_winlike_resources))
      add_default_unit(shortstring(target_resource_compiler.id == res_ext ? "kzextres" : "kzintres"));
  } else if (current_settings.local_switches.contains(cs_checkpointer)) {
    add_default_unit(shortstring("heaptrc"));
  }
  if (modes.contains(m_objpas)) add_default_unit(shortstring("objpas"));
  if (modes.contains(m_mac)) add_default_unit(shortstring("macpas"));
  if (modes.contains(m_iso)) add_default_unit(shortstring("iso7185"));
  if (modes.contains(m_extpas)) {
    add_default_unit(shortstring("iso7185"));
    add_default_unit(shortstring("extpas"));
  }
  if (modes.contains(m_blocks)) add_default_unit(shortstring("blockrtl"));
  if (modes.contains(m_default_unicodestring)) add_default_unit(shortstring("uuchar"));
  if (modes.contains(m_objectivec1)) {
    add_default_unit(shortstring("objc"));
    if (module->module_name.view() != "OBJCBASE") add_default_unit(shortstring("objcbase"));
  }
  if (current_settings.module_switches.contains(cs_profile) &&
      (target_system.system == system_i386_GO32V2 || target_system.system == system_i386_watcom))
    add_default_unit(shortstring("profile"));
  if (global.contains(cs_load_kzrylix_unit)) {
    add_default_unit(shortstring("kzrylix"));
    add_default_unit(shortstring("dynlibs"));
  }
}

void define_feature_macros() {
  for (std::size_t i = 0; i < tfeature_count; ++i)
    if (features.contains(static_cast<tfeature>(i)))
      define_predefined_macro(std::string("KZR_HAS_FEATURE_") + feature_names[i]);
}

void define_pic_macros() {
  if (!current_settings.module_switches.contains(cs_create_pic)) return;
  define_predefined_macro("KZR_PIC");
  define_predefined_macro("PIC");
}

tcgprocinfo* create_main_routine(const shortstring& name, tproctypeoption kind, TSymtable* table) {
  if (current_procinfo != nullptr) report_internal_error(200304275);
  tprocsym* sym = tprocsymclass->construct(shortstring("$") + name);
  ++sym->ref_count;
  table->insert_symbol(sym, true);
  std::string mangled = std::string(target_system.c_prefix.view()) + name.str();
  // Every unit has its initialisation and finalisation: their symbols carry
  // the unit's name, so that the units of one program link together.
  if (kind == potype_unitinit || kind == potype_unitfinalize)
    mangled = std::string(target_system.c_prefix.view()) + compose_assembler_name(shortstring(), table, name).str();
  tprocdef* def = nodeutils_class->create_entry_stub_routine(mangled, kind, sym);
  if (kind != potype_mainstub && kind != potype_pkgstub) {
    if (def->local_table != nullptr && def->local_table->table_kind != staticsymtable)
      TSymtable::release(def->local_table);
    def->local_table = table;
  }
  if (kind == potype_pkgstub)
    def->calling_convention = pocall_cdecl;
  else if (kind == potype_mainstub)
    def->calling_convention = pocall_cdecl;
  handle_calling_convention(def, thccflags{hcc_check, hcc_insert_hidden_paras});
  auto* info = static_cast<tcgprocinfo*>(procinfo_class->create(nullptr));
  info->procdef = def;
  if (kind != potype_pkgstub) info->flags.include(pi_do_call);
  return info;
}

void free_main_routine(tcgprocinfo* info) {
  if (info == nullptr) return;
  // Only the module's table is let go: an entry stub keeps its own local
  // table, which its definition frees.
  tprocdef* def = info->procdef;
  if (def != nullptr && def->local_table != nullptr && def->local_table->table_kind == staticsymtable)
    def->local_table = nullptr;
  if (active_module != nullptr && active_module->routine_info == info) active_module->routine_info = nullptr;
  free_object(info);
}

void release_routine_bodies(TSymtable* table) {
  if (table == nullptr || table->definitions == nullptr) return;
  for (std::int32_t i = 0; i < table->definitions->item_count(); ++i) {
    auto* entry = static_cast<tdef*>(table->definitions->item_at(i));
    if (entry == nullptr || entry->def_kind != procdef) continue;
    auto* def = static_cast<tprocdef*>(entry);
    if (def->options.contains(df_generic)) continue;
    TSymtable* locals = def->local_table;
    if (locals != nullptr && locals->table_kind == localsymtable && !def->has_inline_body() &&
        def->inline_body == nullptr) {
      release_routine_bodies(locals);
      def->local_table = nullptr;
      TSymtable::release(locals);
    }
    def->release_impl_data();
  }
}

void remove_unregistered_implementation_entries(TSymtable* table) {
  if (table == nullptr) return;
  // Freed slots are dropped at the end, once: the walk stays linear.
  bool dropped = false;
  if (table->definitions != nullptr) {
    for (std::int32_t i = table->definitions->item_count() - 1; i >= 0; --i) {
      auto* def = static_cast<tstoreddef*>(table->definitions->item_at(i));
      if (def == nullptr || def->has_index() || def->options.contains(df_not_registered_no_free)) continue;
      if (def->def_kind == procdef) {
        tprocsym* symbol = static_cast<tprocdef*>(def)->routine_symbol;
        if (symbol != nullptr && symbol->is_registered() && symbol->overloads != nullptr)
          symbol->overloads->remove_object(def);
      }
      def->owner = nullptr;
      table->definitions->set_item_at(i, nullptr);
      dropped = true;
    }
    if (dropped) table->definitions->drop_nil_entries();
  }
  if (table->symbols == nullptr) return;
  dropped = false;
  for (std::int32_t i = table->symbols->item_count() - 1; i >= 0; --i) {
    auto* symbol = static_cast<tsym*>(table->symbols->item_at(i));
    if (symbol == nullptr || symbol->is_registered()) continue;
    table->symbols->set_item_at(i, nullptr);
    dropped = true;
  }
  if (dropped) table->symbols->drop_nil_entries();
}

tcgprocinfo* create_implicit_init_final(std::int32_t kind, TSymtable* table) {
  tcgprocinfo* info = nullptr;
  if (kind == 1) {
    info = create_main_routine("init_implicit$", potype_unitinit, table);
    info->procdef->alias_names->insert_string_first(compose_assembler_name("INIT$", table, "").str());
  } else if (kind == 2) {
    info = create_main_routine("finalize_implicit$", potype_unitfinalize, table);
    info->procdef->alias_names->insert_string_first(compose_assembler_name("FINALIZE$", table, "").str());
    if (!active_module->is_unit) info->procdef->alias_names->insert_string_first(std::string("PASCALFINALIZE"));
  } else {
    report_internal_error(200304253);
  }
  info->code_tree = blocknode_class->create_block(nullptr);
  return info;
}

namespace {

// Whether the routine's parsed body holds statements.
bool modulecompile_body_has_code(const tcgprocinfo* info) {
  if (info == nullptr || info->code_tree == nullptr) return false;
  if (info->code_tree->nodetype != blockn) return true;
  return static_cast<const tblocknode*>(info->code_tree)->left != nullptr;
}

}  // namespace

void finish_init_final_routine(tcgprocinfo*& info, std::int32_t kind, bool needs_management, bool forced,
                               std::uint32_t flag, TSymtable* table) {
  tmodule* module = active_module;
  // A routine that produces nothing leaves no symbols behind: neither the
  // empty one an implicit routine replaces nor one that is not compiled.
  if ((needs_management || forced) && !modulecompile_body_has_code(info)) {
    if (info != nullptr && info->procdef != nullptr) remove_routine_alias_symbols(info->procdef);
    free_main_routine(info);
    info = create_implicit_init_final(kind, table);
  }
  if (info == nullptr) return;
  if (needs_management || forced || modulecompile_body_has_code(info)) {
    if (info->code_tree == nullptr) info->code_tree = blocknode_class->create_block(nullptr);
    info->code_tree = nodeutils_class->wrap_routine_code(info->procdef, info->code_tree);
    module->routine_info = info;
    compile_routine_tree(info);
    module->flags |= flag;
  } else if (info->procdef != nullptr) {
    remove_routine_alias_symbols(info->procdef);
  }
  free_routine_code_tree(info);
  free_main_routine(info);
  info = nullptr;
}

// ---------------------------------------------------------------------------
// The output of a module.

namespace {

bool modulecompile_smart_linked_library() {
  return current_settings.module_switches.contains(cs_create_smart) &&
         target_system.flags.contains(tf_smartlink_library) &&
         !(target_assembler.flags.contains(af_smartlink_sections) &&
           target_system.flags.contains(tf_smartlink_sections));
}

}  // namespace

void add_module_object_to_link() {
  active_module->unit_object_files->add_name(active_module->object_file_name, 2);
  active_module->flags |= mf_static_linked;
  if (modulecompile_smart_linked_library()) {
    active_module->unit_static_libraries->add_name(active_module->static_library_file_name, 4);
    active_module->flags |= mf_smart_linked;
  }
}

void generate_module_import_data() {
  if (active_module == nullptr || active_module->import_libraries->item_count() == 0) return;
  if (active_import_library != nullptr) active_import_library->generate_import_data();
}

void prepare_call_frame_list() {
  if (modulecompile_smart_linked_library() || is_darwin_family(target_system.system)) return;
  if (!call_frame_information_wanted()) return;
  // The call-frame writer of the assembler data fills a fresh list.
  TAsmList*& frame_list = current_asmdata->lists[al_dwarf_frame];
  free_object(frame_list);
  frame_list = create<TAsmList>();
  current_asmdata->cfi->generate_frame_section(frame_list);
}

void write_module_debug_sections() {
  if (!current_settings.module_switches.contains(cs_debuginfo) || current_debug_info == nullptr) return;
  current_debug_info->write_module_debug_info();
  current_debug_info->reference_used_unit_sections(current_asmdata->lists[al_procedures]);
}

namespace {

// Routines declared without a library are looked for in the libraries the
// module names; a library that provides some becomes an import library,
// and the import data are made again.
void scan_module_libraries() {
  tmodule* module = active_module;
  if (module == nullptr || !target_system.flags.contains(tf_has_dllscanner) ||
      module->other_shared_libraries->first == nullptr)
    return;
  const TDLLScanner_class* scanner_class = dll_scanner_classes[target_system.system];
  if (scanner_class == nullptr) report_internal_error(200104121);
  TDLLScanner* scanner = scanner_class->create();
  auto* kept = create<tlinkcontainer>();
  try {
    while (module->other_shared_libraries->first != nullptr) {
      std::uint32_t flags = 0;
      const std::string name = module->other_shared_libraries->take_first(flags);
      if ((flags & lf_always) != 0 && scanner->scan(name)) continue;
      kept->add_name(name, flags);
    }
  } catch (...) {
    free_object(scanner);
    free_object(kept);
    throw;
  }
  free_object(scanner);
  if (target_system.system == system_i386_Win32 || target_system.system == system_i386_wdosx) {
    TAsmList*& imports = current_asmdata->lists[al_imports];
    if (imports == nullptr)
      imports = create<TAsmList>();
    else
      imports->free_all_items();
    if (module->import_libraries->item_count() > 0 && active_import_library != nullptr)
      active_import_library->generate_import_data();
  }
  while (kept->first != nullptr) {
    std::uint32_t flags = 0;
    const std::string name = kept->take_first(flags);
    module->other_shared_libraries->add_name(name, flags);
  }
  free_object(kept);
}

}  // namespace

void write_module_output() {
  scan_module_libraries();
  report_missing_code_generator();
  // A build whose back end cannot generate code yet writes no module whose
  // routines it dropped, so that no file leaves without them; a module of
  // declarations and data alone is written.
  if (code_generator_maker == nullptr && active_module != nullptr && active_module->routine_code_dropped) {
    emit_message(asmw_f_selected_assembler_output_not);
    return;
  }
  if (current_debug_info != nullptr && (current_settings.module_switches.contains(cs_debuginfo) ||
                                        current_settings.global_switches.contains(cs_use_lineinfo)))
    current_debug_info->write_module_markers_and_line_header();
  const bool smart = modulecompile_smart_linked_library();
  if (!(smart && target_system.flags.contains(tf_no_objectfiles_when_smartlinking))) generate_module_object(false);
  if (smart) generate_module_object(true);
}

// ---------------------------------------------------------------------------
// The link step of a program or library.

namespace {

// Their start-up code lives in the system-initialisation unit that the
// linker names, which is then compiled in as one more unit.
constexpr tsystemset modulecompile_startup_unit_targets{
    system_i386_linux,     system_i386_Win32,      system_m68k_Amiga,       system_m68k_Atari,
    system_m68k_PalmOS,    system_i386_openbsd,    system_x86_64_linux,     system_powerpc_darwin,
    system_powerpc_MorphOS, system_powerpc_Amiga,  system_x86_64_win64,     system_powerpc64_linux,
    system_i386_darwin,    system_powerpc64_darwin, system_x86_64_darwin,   system_i386_haiku,
    system_arm_ios,        system_i386_iphonesim,  system_x86_64_openbsd,   system_i386_aros,
    system_x86_64_aros,    system_arm_aros,        system_aarch64_ios,      system_x86_64_iphonesim,
    system_sparc64_linux,  system_x86_64_haiku,    system_aarch64_darwin};

// Units that were loaded but never got an interface (a failed or abandoned
// load) take no part in the link.
void modulecompile_unload_units_without_interface() {
  if (loaded_modules == nullptr) return;
  if (unloaded_modules == nullptr) unloaded_modules = create<TLinkedList>();
  for (TLinkedListItem* item = loaded_modules->first; item != nullptr;) {
    TLinkedListItem* next = item->next;
    auto* unit = static_cast<tmodule*>(item);
    if (unit->is_unit && unit->interface_symtable == nullptr) {
      loaded_modules->unlink_item(unit);
      unloaded_modules->append_item(unit);
    }
    item = next;
  }
}

constexpr tsystemset modulecompile_always_resource_targets{system_i386_Win32, system_x86_64_win64, system_arm_wince,
                                                           system_i386_wince, system_i8086_win16};

}  // namespace

// Whether the program or one of its units names resource files, on the
// targets whose resources are linked through a resource unit.
bool uses_resources_check() {
  if (!target_system.flags.contains(tf_has_winlike_resources)) return false;
  if ((active_module->flags & mf_has_resourcefiles) != 0) return true;
  if (program_used_units == nullptr) return false;
  for (TLinkedListItem* item = program_used_units->first; item != nullptr; item = item->next) {
    tmodule* unit = static_cast<tused_unit*>(item)->module;
    if (unit != nullptr && (unit->flags & mf_has_resourcefiles) != 0) return true;
  }
  return false;
}

// A program without resources does not link the resource unit: it leaves
// the used units and goes to the unloaded modules.  The result tells
// whether the program uses resources.  The in-memory system unit loads no
// resource unit.
bool unload_unneeded_resource_unit() {
  if (modulecompile_always_resource_targets.contains(target_system.system) || uses_resources_check())
    return true;
  if (!target_system.flags.contains(tf_has_winlike_resources) || modulecompile_memory_system) return false;
  const char* name = target_resource_compiler.id == res_ext ? "KZEXTRES" : "KZINTRES";
  emit_message1(unit_u_unloading_resource_unit_not, name);
  tmodule* unit = find_loaded_unit(name);
  if (unit == nullptr) report_internal_error(200801071);
  TLinkedListItem* entry = program_used_units != nullptr ? program_used_units->first : nullptr;
  while (entry != nullptr && static_cast<tused_unit*>(entry)->module != unit) entry = entry->next;
  if (entry == nullptr) report_internal_error(200801072);
  program_used_units->unlink_item(entry);
  free_object(entry);
  if (unloaded_modules == nullptr) unloaded_modules = create<TLinkedList>();
  loaded_modules->unlink_item(unit);
  unloaded_modules->append_item(unit);
  return false;
}

namespace {

// The linker chooses its start-up; where that is a unit, the unit is loaded.
// The in-memory system unit has no unit files beside it to load it from.
tmodule* modulecompile_load_startup_unit() {
  if (active_linker == nullptr) return nullptr;
  active_linker->init_startup_settings();
  if (modulecompile_memory_system || active_linker->sys_init_unit.empty() ||
      !modulecompile_startup_unit_targets.contains(target_system.system))
    return nullptr;
  return add_default_unit(shortstring(active_linker->sys_init_unit.view()));
}

// Loaded modules stay until the end of the compilation only when the
// end-of-compilation hook or the whole-program optimisations read them
// later: the gathering of devirtualisation information reads every
// module's facts after the link.
bool modulecompile_keep_modules() {
  const twpoptimizerswitches& wpo = initial_settings.wpo_use_switches;
  const twpoptimizerswitches& gather = initial_settings.wpo_generate_switches;
  return end_of_compilation_hook != no_end_of_compilation || wpo.contains(cs_wpo_devirtualize_calls) ||
         wpo.contains(cs_wpo_optimize_vmts) || gather.contains(cs_wpo_devirtualize_calls) ||
         gather.contains(cs_wpo_optimize_vmts);
}

// The routines of the in-memory system unit exist nowhere to link them from,
// so its programs are not linked: an error when the link was to run now,
// nothing at all when the commands only go to the script.
bool modulecompile_link_possible() {
  if (!modulecompile_memory_system) return true;
  if (!current_settings.global_switches.contains(cs_link_nolink)) {
    tmodule* system = find_loaded_unit("SYSTEM");
    emit_message1(exec_e_unit_cannot_smart_static,
                  system != nullptr ? std::string(system->real_module_name.view()) : std::string("System"));
  }
  return false;
}

// The start-up unit first, then every other loaded module that is not part
// of a library, go to the linker; the modules other than the current one
// are freed as soon as they are given unless they are kept.
void modulecompile_link_program(tmodule* startup_unit, bool is_library, bool keep_modules) {
  if (active_linker == nullptr || !modulecompile_link_possible()) return;
  TLinker* linker = active_linker;
  if (startup_unit != nullptr) linker->add_module_files(startup_unit);
  bool checkpointer_called = false;
  for (TLinkedListItem* item = loaded_modules != nullptr ? loaded_modules->first : nullptr; item != nullptr;) {
    TLinkedListItem* next = item->next;
    auto* linked = static_cast<tmodule*>(item);
    if (linked != startup_unit && (linked->flags & mf_in_library) == 0) {
      if ((linked->flags & mf_checkpointer_called) != 0) checkpointer_called = true;
      linker->add_module_files(linked);
    }
    if (linked->package != nullptr) mark_package_used(linked->package);
    // The destructor takes the module out of the list.
    if (linked != active_module && !keep_modules) free_object(linked);
    item = next;
  }
  if (!keep_modules && unloaded_modules != nullptr) unloaded_modules->free_all_items();
  if (checkpointer_called)
    emit_message1(exec_w_program_uses_experimental_checkpointer, std::string(active_module->real_module_name.view()));
  add_package_libraries(linker);
  if (is_library)
    linker->make_shared_library();
  else
    linker->make_executable();
}

}  // namespace

// ---------------------------------------------------------------------------
// Programs and libraries.

namespace {

// The status of a program or library compilation, and the relocation
// section that the Windows targets' libraries (and -WR) ask for.
void modulecompile_program_start(bool is_library) {
  first_missing_code_generator = {};
  compiler_status.is_executable = !is_library;
  compiler_status.is_package = false;
  compiler_status.is_library = is_library;
  parsing_unit_interface = false;
  tmodule* module = active_module;
  if (is_library && !relocation_section_given) relocation_section = true;
  if (relocation_section && modulecompile_windows_relocation_targets.contains(target_system.system) &&
      current_settings.global_switches.contains(cs_link_extern)) {
    current_settings.global_switches.include(cs_link_strip);
    if (current_settings.module_switches.contains(cs_debuginfo) && target_debug_format.id == dbg_stabs) {
      emit_message1(parser_w_relocatable_dll_executable_debug, module->main_source);
      emit_message(parser_w_allow_debugging_win32_code);
      current_settings.module_switches.exclude(cs_debuginfo);
    }
  }
}

// The heading `program name(parameters);` or `library name;` (a program's
// is optional); the position of the name, where the program's own unit
// symbol is declared.
tfileposinfo modulecompile_read_program_heading(bool is_library, std::vector<tprogramparameter>& parameters) {
  tmodule* module = active_module;
  const bool export_name = modulecompile_export_name_targets.contains(target_system.system);
  tfileposinfo name_position = current_token_position;
  if (!is_library) {
    if (current_token == _PROGRAM) {
      consume_expected_token(_PROGRAM);
      name_position = current_token_position;
      module->set_module_name(modulecompile_read_dotted_name());
      if (export_name) modulecompile_prepare_exports(module->real_module_name.value());
      if (current_token == _LKLAMMER) modulecompile_read_program_parameters(parameters);
      define_pic_macros();
      consume_expected_token(_SEMICOLON);
    } else {
      if (export_name) modulecompile_prepare_exports(module->real_module_name.value());
      define_pic_macros();
    }
  } else {
    consume_expected_token(_LIBRARY);
    name_position = current_token_position;
    module->set_module_name(modulecompile_read_dotted_name());
    module->is_library = true;
    modulecompile_prepare_exports(module->real_module_name.value());
    if (target_system.flags.contains(tf_library_needs_pic)) {
      current_settings.module_switches.include(cs_create_pic);
      initial_settings.module_switches.include(cs_create_pic);
    }
    define_pic_macros();
    consume_expected_token(_SEMICOLON);
  }
  return name_position;
}

// The program's table with what it sees before its declarations: the
// system unit, the default units and those of the options, the program
// parameters, the uses clause and the program's own unit symbol.
tstaticsymtable* modulecompile_program_table(const std::vector<tprogramparameter>& parameters,
                                             const tfileposinfo& name_position) {
  tmodule* module = active_module;
  load_packages();
  module->header_part = false;
  module->parsing_interface = false;
  module->interface_done = true;
  auto* table = create<tstaticsymtable>(module->module_name.view(), module->module_number);
  module->implementation_symtable = table;
  load_system_unit();
  define_feature_macros();
  add_default_units();
  add_units_from_option();
  if (!parameters.empty()) {
    if (find_optional_system_type("TEXT") == nullptr) report_internal_error(2013011201);
    for (const tprogramparameter& parameter : parameters)
      table->insert_symbol(create<tprogramparasym>(parameter.name, parameter.number), true);
  }
  const bool has_uses = current_token == _USES;
  if (has_uses) parse_uses_clause(nullptr);
  module->update_unit_map();
  if (has_uses) consume_expected_token(_SEMICOLON);
  // The program's own name qualifies its symbols (`prog.x`); it is
  // declared where the heading names it.
  if (!module->real_module_name.view().empty()) {
    tsym* own = tunitsymclass->construct(module->real_module_name.value(), module);
    own->file_pos = name_position;
    table->insert_unit_with_namespaces(own);
  }
  return table;
}

// The main routine under the names the target's start-up calls.
tcgprocinfo* modulecompile_create_program_main_routine(bool is_library, TSymtable* table) {
  const std::string c_prefix(target_system.c_prefix.view());
  const bool c_named = modulecompile_darwin_targets.contains(target_system.system) ||
                       modulecompile_aix_targets.contains(target_system.system);
  tcgprocinfo* main_info = nullptr;
  if (is_library) {
    // A library's main routine is named after its table.
    main_info = create_main_routine(compose_assembler_name("", table, "main"), potype_proginit, table);
    main_info->procdef->alias_names->insert_string_first(c_named ? c_prefix + "PASCALMAIN" : "PASCALMAIN");
    if (active_export_library != nullptr)
      active_export_library->set_library_init_routine(
          current_asmdata->lists[al_procedures],
          modulecompile_darwin_targets.contains(target_system.system) ? c_prefix + "KZR_LIBMAIN"
                                                                      : main_info->procdef->assembler_name().str());
  } else if (modulecompile_main_stub_targets.contains(target_system.system)) {
    // The entry stub calls through to the system unit's start-up (the C
    // prefix and "KZR_SYSTEMMAIN"), which calls the main routine; the call
    // through comes with the generated routines.
    tcgprocinfo* stub = create_main_routine(main_routine_name, potype_mainstub, table);
    make_external_redirect(stub->procdef, shortstring(c_prefix + "KZR_SYSTEMMAIN"));
    free_main_routine(stub);
    main_info = create_main_routine("PASCALMAIN", potype_proginit, table);
  } else {
    main_info = create_main_routine(main_routine_name, potype_proginit, table);
    main_info->procdef->alias_names->insert_string_first("PASCALMAIN");
  }
  return main_info;
}

// The declarations and main block, the finalization section, and their
// code with the tables of the program's classes and the initialisation and
// finalisation of its managed variables.
void modulecompile_compile_program_block(tcgprocinfo* main_info, bool is_library, tstaticsymtable* table) {
  tmodule* module = active_module;
  module->routine_info = main_info;
  tcgprocinfo* final_info = nullptr;
  tcgprocinfo* init_info = nullptr;
  try {
    parse_routine_block(main_info);
    module->body_position = main_info->entry_position;
    if (current_token == _FINALIZATION) {
      final_info = create_main_routine("finalize$", potype_unitfinalize, table);
      final_info->procdef->alias_names->insert_string_first(compose_assembler_name("FINALIZE$", table, "").str());
      final_info->procdef->alias_names->insert_string_first(std::string("PASCALFINALIZE"));
      parse_routine_block(final_info);
    }
    // The Windows linkers find the export data of a program through its
    // "EDATA" symbol.
    if (active_export_library != nullptr &&
        (target_system.system == system_i386_Win32 || target_system.system == system_i386_wdosx) &&
        (module->flags & mf_has_exports) != 0)
      current_asmdata->lists[al_procedures]->append_item(
          tai_const::new_address_of_named_symbol(compose_assembler_name("", table, "EDATA"), 0));
    generate_pending_specializations();
    if (compiler_status.error_count == 0) TVMTWriter::write_vmts(table, false);
    if (is_library && active_export_library != nullptr)
      active_export_library->set_library_exit_routine(current_asmdata->lists[al_procedures], "KZR_LIB_EXIT");
    if (compiler_status.error_count == 0) table->report_undefined_labels();
    compile_routine_tree(main_info);
    free_routine_code_tree(main_info);
    free_main_routine(main_info);
    main_info = nullptr;
    // The program's managed variables are initialised and finalised by
    // routines of its own, which the unit table calls after the units'.
    const bool needs_management = static_cast<tstoredsymtable*>(table)->contents_need_management();
    finish_init_final_routine(init_info, 1, needs_management, nodeutils_class->force_unit_init(), mf_init, table);
    finish_init_final_routine(final_info, 2, needs_management, nodeutils_class->force_unit_final(), mf_finalize,
                              table);
  } catch (...) {
    free_main_routine(init_info);
    free_main_routine(final_info);
    free_main_routine(main_info);
    throw;
  }
}

// After `end.`: the checks of the program's table, the units it needs at
// the link, its data and the tables of all units, and its output; the
// start-up unit, for the link.
tmodule* modulecompile_finish_program_output(bool is_library, tstaticsymtable* table) {
  tmodule* module = active_module;
  if (compiler_status.error_count == 0) {
    table->report_unused_symbols();
    table->report_unused_private_members();
    table->verify_forwards_resolved();
    module->report_unused_units();
  }
  if (compiler_status.error_count > 0)
    emit_message1(unit_f_there_errors_compiling_module, std::to_string(compiler_status.error_count));
  modulecompile_unload_units_without_interface();
  add_variants_unit_if_needed();
  const bool has_resources = unload_unneeded_resource_unit();
  tmodule* startup_unit = modulecompile_load_startup_unit();
  nodeutils_class->write_unit_threadvar_list();
  // The program's type information: its tables have no interface part.
  if (rtti_writer != nullptr) rtti_writer->write_symtable_rtti(table, false);
  write_objc_metadata(nullptr, table);
  if (active_export_library != nullptr && (is_library || export_library_takes_module_name()))
    active_export_library->generate_export_table();
  generate_resource_strings();
  nodeutils_class->write_unit_wideinit_list();
  nodeutils_class->write_unit_resstrinit_list();
  // The tables of all units that the run-time library walks at the start
  // and end of the program or library: initialisations and finalisations,
  // thread variables, resource strings and the constants initialised at
  // start-up.
  write_program_initfinal_table(nodeutils_class);
  nodeutils_class->write_threadvar_tables();
  nodeutils_class->write_resourcestring_tables();
  nodeutils_class->write_wideinit_tables();
  nodeutils_class->write_resstrinit_tables();
  // The compiler's identification and the sizes the library reads at its
  // start; where the resources of the program are.
  nodeutils_class->write_identification_string();
  nodeutils_class->write_resource_symbols(has_resources);
  prepare_call_frame_list();
  if (package_list != nullptr && package_list->count() > 0) create_package_imports();
  write_module_debug_sections();
  generate_module_import_data();
  add_module_object_to_link();
  write_module_output();
  return startup_unit;
}

}  // namespace

void compile_program(bool is_library) {
  modulecompile_program_start(is_library);
  std::vector<tprogramparameter> program_parameters;
  const tfileposinfo name_position = modulecompile_read_program_heading(is_library, program_parameters);
  tstaticsymtable* table = modulecompile_program_table(program_parameters, name_position);
  tmodule* module = active_module;
  emit_message1(parser_d_parsing_implementation, main_source_module != nullptr ? main_source_module->main_source
                                                                              : module->main_source);
  symtable_stack->push_table(table);
  modulecompile_compile_program_block(modulecompile_create_program_main_routine(is_library, table), is_library,
                                      table);
  // The program's closing "." comes first: another token there (a string
  // would be lost to the generated bodies' own scanner) is the syntax error.
  if (current_token != _POINT) consume_expected_token(_POINT);
  add_synthetic_method_implementations(table);
  symtable_stack->pop_table(table);
  consume_expected_token(_POINT);
  tmodule* startup_unit = modulecompile_finish_program_output(is_library, table);
  global_wpo_manager->check_module_facts(module->wpo_info);
  // The program's classes are all recorded; the flags go back before the
  // link frees the other modules, whose classes the program's lists name.
  if (module->wpo_info != nullptr) module->wpo_info->reset_registration_flags();
  keep_loaded_modules = modulecompile_keep_modules();
  const bool keep_modules = keep_loaded_modules;
  if (compiler_status.error_count > 0)
    emit_message1(unit_f_there_errors_compiling_module, std::to_string(compiler_status.error_count));
  compile_module_resources();
  if (compile_level != 1) return;
  collect_resources();
  if (current_settings.global_switches.contains(cs_link_deffile) && active_def_file != nullptr)
    active_def_file->write_file();
  modulecompile_link_program(startup_unit, is_library, keep_modules);
  if (compiler_status.error_count > 0)
    emit_message1(unit_f_there_errors_compiling_module, std::to_string(compiler_status.error_count));
  // The whole-program feedback of the program just linked.
  global_wpo_manager->collect_and_write_feedback();
}

// ---------------------------------------------------------------------------
// Packages.

namespace {

// A dotted package or unit name of a requires or contains list; another
// token where a name belongs is consumed as an identifier (fatal).
shortstring modulecompile_read_list_name() {
  if (current_token != _ID) consume_expected_token(_ID);
  return modulecompile_read_dotted_name();
}

bool modulecompile_uses_module(tmodule* user, tmodule* used) {
  for (auto* item = static_cast<tused_unit*>(user->used_units->first); item != nullptr;
       item = static_cast<tused_unit*>(item->next))
    if (item->module == used) return true;
  return false;
}

// Which loaded units the package holds: 13004 and 13005 for units of no
// package, 13027 for a named unit that a required package holds already.
void modulecompile_check_package_units(tmodule* package_module) {
  for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
    auto* unit = static_cast<tmodule*>(item);
    if (unit == package_module) continue;
    const bool named = modulecompile_uses_module(package_module, unit);
    if (unit->package == nullptr) {
      if ((unit->flags & mf_package_deny) != 0)
        emit_message1(package_e_unit_can_not_part, unit->real_module_name.view());
      if (!named)
        emit_message2(package_n_unit_implicitely_imported_package, unit->real_module_name.view(),
                      package_module->real_module_name.view());
    } else if (named) {
      emit_message2(package_e_unit_already_contained_package, unit->real_module_name.view(),
                    unit->package->package_name.view());
    }
  }
}

// The contained units and required packages go into the package object,
// then the package's own module.
void modulecompile_fill_package(tpcppackage* package, tmodule* package_module) {
  for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
    auto* unit = static_cast<tmodule*>(item);
    if (unit == package_module) continue;
    if (unit->package == nullptr) {
      package->add_unit(unit);
      warn_indirect_package_units(unit->used_units);
    } else {
      tpackageentry* entry = find_package_entry(unit->package->upper_case_name.view());
      if (entry == nullptr || entry->package != unit->package) report_internal_error(2015112301);
      package->add_required_package(unit->package);
    }
  }
  package->set_library_name(package_module);
}

// The units of no package go to the linker with the package's own objects,
// then the libraries of the required packages.
void modulecompile_link_package(bool keep_modules) {
  if (active_linker == nullptr || !modulecompile_link_possible()) return;
  TLinker* linker = active_linker;
  for (TLinkedListItem* item = loaded_modules->first; item != nullptr;) {
    TLinkedListItem* next = item->next;
    auto* linked = static_cast<tmodule*>(item);
    if (linked->package == nullptr)
      linker->add_module_files(linked);
    else
      mark_package_used(linked->package);
    if (linked != active_module && !keep_modules) free_object(linked);
    item = next;
  }
  if (!keep_modules && unloaded_modules != nullptr) unloaded_modules->free_all_items();
  add_package_libraries(linker);
  linker->make_shared_library();
}

// The units the package holds itself export their symbols from the
// package's library; the export table is written with them.
void modulecompile_export_package_units() {
  if (active_export_library == nullptr) return;
  // The units of a package may export one name twice (a routine under its
  // alias names): no duplicate is reported while they are exported.
  active_export_library->allow_duplicate_exports = true;
  for (TLinkedListItem* item = loaded_modules != nullptr ? loaded_modules->first : nullptr; item != nullptr;
       item = item->next) {
    auto* unit = static_cast<tmodule*>(item);
    if (unit != active_module && unit->package == nullptr && unit->is_unit) export_unit_for_package(unit);
  }
  active_export_library->generate_export_table();
  active_export_library->allow_duplicate_exports = false;
}

// The library entry of a package on the Windows-like targets.
constexpr tsystemset modulecompile_package_stub_targets{system_i386_Win32,  system_x86_64_win64,  system_arm_wince,
                                                    system_i386_wince,  system_i386_nativent, system_i8086_win16};

void modulecompile_compile_package_stub(TSymtable* table) {
  tcgprocinfo* stub = create_main_routine("_DLLMainCRTStartup", potype_pkgstub, table);
  try {
    stub->code_tree = build_dll_entry_body(stub->procdef);
    compile_routine_tree(stub);
  } catch (...) {
    free_routine_code_tree(stub);
    free_main_routine(stub);
    throw;
  }
  free_routine_code_tree(stub);
  free_main_routine(stub);
}

void modulecompile_compile_package_body(tmodule* module, tpcppackage*& package) {
  module->set_module_name(modulecompile_read_dotted_name());
  module->is_package = true;
  modulecompile_prepare_exports(module->real_module_name.value());
  package = create<tpcppackage>(module->real_module_name.value());
  if (target_system.flags.contains(tf_library_needs_pic)) current_settings.module_switches.include(cs_create_pic);
  define_pic_macros();
  consume_expected_token(_SEMICOLON);
  module->header_part = false;
  module->parsing_interface = false;
  module->interface_done = true;
  auto* table = create<tstaticsymtable>(module->module_name.view(), module->module_number);
  module->implementation_symtable = table;
  // The list keeps the packages named on the command line: they are loaded
  // with those of the requires list.

  if (current_token == _ID && current_id_token == _REQUIRES) {
    consume_expected_token(_ID);
    for (;;) {
      add_package_name(modulecompile_read_list_name().view(), false, true);
      if (current_token != _COMMA) break;
      consume_expected_token(_COMMA);
    }
    consume_expected_token(_SEMICOLON);
  }
  load_packages();
  symtable_stack->clear();
  if (package_list != nullptr && package_list->count() > 0) {
    load_system_unit();
    define_feature_macros();
  }

  if (current_token == _ID && current_id_token == _CONTAINS) {
    consume_expected_token(_ID);
    for (;;) {
      const shortstring name = modulecompile_read_list_name();
      tmodule* unit = add_default_unit(name);
      if (system_unit_symtable == nullptr && unit->module_name.view() == "SYSTEM" &&
          unit->interface_symtable != nullptr) {
        system_unit_symtable = unit->interface_symtable;
        load_builtin_types();
      }
      if (current_token != _COMMA) break;
      consume_expected_token(_COMMA);
    }
    consume_expected_token(_SEMICOLON);
  }
  module->update_unit_map();
  modulecompile_check_package_units(module);

  if (!module->real_module_name.view().empty())
    table->insert_unit_with_namespaces(tunitsymclass->construct(module->real_module_name.value(), module));
  emit_message1(parser_d_parsing_implementation, module->main_source);
  symtable_stack->push_table(table);
  // The Windows linkers find the export data through the "EDATA" symbol.
  if (active_export_library != nullptr &&
      (target_system.system == system_i386_Win32 || target_system.system == system_i386_wdosx) &&
      (module->flags & mf_has_exports) != 0)
    current_asmdata->lists[al_procedures]->append_item(
        tai_const::new_address_of_named_symbol(compose_assembler_name("", table, "EDATA"), 0));
  if (compiler_status.error_count == 0) table->report_undefined_labels();
  symtable_stack->pop_table(table);
  consume_expected_token(_END);
  consume_expected_token(_POINT);
  if (compiler_status.error_count == 0) {
    table->report_unused_symbols();
    table->report_unused_private_members();
    table->verify_forwards_resolved();
  }
  if (modulecompile_package_stub_targets.contains(target_system.system)) modulecompile_compile_package_stub(table);
  if (compiler_status.error_count > 0)
    emit_message1(unit_f_there_errors_compiling_module, std::to_string(compiler_status.error_count));

  modulecompile_unload_units_without_interface();
  modulecompile_export_package_units();
  if (package_list != nullptr && package_list->count() > 0) create_package_imports();
  write_module_debug_sections();
  generate_module_import_data();
  add_module_object_to_link();
  write_module_output();
  // A package keeps its modules only for a replaced end-of-compilation hook.
  keep_loaded_modules = end_of_compilation_hook != no_end_of_compilation;
  const bool keep_modules = keep_loaded_modules;
  if (!keep_modules) release_routine_bodies(table);
  if (compiler_status.error_count > 0)
    emit_message1(unit_f_there_errors_compiling_module, std::to_string(compiler_status.error_count));
  modulecompile_fill_package(package, module);
  if (compile_level != 1) return;
  compile_module_resources();
  collect_resources();
  if (current_settings.global_switches.contains(cs_link_deffile) && active_def_file != nullptr)
    active_def_file->write_file();
  // A package file that lacks a unit is removed, and nothing is linked.
  if (!package->save() || compiler_status.error_count > 0)
    emit_message1(unit_f_there_errors_compiling_module, std::to_string(compiler_status.error_count));
  modulecompile_link_package(keep_modules);
}

}  // namespace

void compile_package() {
  compiler_status.is_package = true;
  compiler_status.is_executable = true;
  parsing_unit_interface = false;
  tmodule* module = active_module;
  if (!target_system.flags.contains(tf_supports_packages))
    emit_message1(parser_e_dynamic_packages_not_supported, target_system.full_name.view());
  if (!relocation_section_given) relocation_section = true;
  consume_expected_token(_ID);
  tpcppackage* package = nullptr;
  try {
    modulecompile_compile_package_body(module, package);
  } catch (...) {
    free_object(package);
    throw;
  }
  free_object(package);
}

}  // namespace qxc
