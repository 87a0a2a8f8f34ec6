// The module compilers: programs and libraries from heading to output, the
// unit and package entries, and the helpers they share (the system unit, the
// PIC macros, the main and implicit routines, the output of a module).
// Like the compile entry, this unit runs a module's whole pipeline and may
// include every folder.
//
// The module compilers: `compile_program` (heading with its program
// parameters, the program's own unit symbol, system unit, main block and
// finalisation through the routine pipeline, the label, unused-symbol,
// private-member and forward checks of its table, the implicit initialisation
// and finalisation of its managed variables, the output stage; the
// main-routine names of the Darwin, iOS, AIX, NetWare and Windows targets;
// what the export library is told), `compile_unit` with
// `finish_unit_compilation` (in mode macpas the interface's macros exported
// with the unit, and a used unit's seen after the uses clause; the forward
// and private-member checks of the interface, the unused-symbol,
// private-member, forward and label checks of the implementation),
// `parse_uses_clause` (05002, 03226, 03149; a unit whose implementation uses
// a unit still being compiled waits for it), `add_unit_by_name`,
// `add_default_unit`, `add_units_from_option`, `add_variants_unit_if_needed`,
// `parse_unit_hint_directives`, `module_has_code` and the unit-name check
// (10018) in `modulecompile_unit.cpp`, and `compile_package` (requires and
// contains lists, the checks of the units it holds, its unit symbol, the
// label, unused-symbol and forward checks of its table, "EDATA" and the
// library entry stub on the Windows-like targets, its export table written
// with duplicates allowed, the package file and the link);
// `load_system_unit`, `add_default_units`, `define_feature_macros` (units,
// programs and packages), `define_pic_macros`, `create_main_routine`,
// `free_main_routine`, `create_implicit_init_final`, `release_routine_bodies`
// (once the output and the compiled-unit file are written, the implementation
// data of the table's routines and the local tables of those neither generic
// nor kept for inlining, nested ones first; a unit's two tables, a package's
// table unless it keeps its modules),
// `remove_unregistered_implementation_entries` (before that, a unit's
// implementation entries that its file does not hold),
// `finish_init_final_routine` (a module's initialisation or finalisation at
// its end, made implicit where management needs one; one that produces
// nothing leaves no alias symbols behind), `add_module_object_to_link`,
// `generate_module_import_data` (the target's import data at the end of a
// program, library or unit that imports from libraries),
// `prepare_call_frame_list`, `write_module_output` (first the library scan of
// the targets with `tf_has_dllscanner`: a library that provides routines
// declared without one is dropped from the link list and the import data are
// made again); the link step of a program or library (units without an
// interface unloaded, the variants unit added when the program uses variants
// (03211), the resource unit unloaded when neither the program nor a unit has
// resources (`unload_unneeded_resource_unit` with `uses_resources_check`;
// 10060, 200801071, 200801072), the program's tables of all units
// (initialisations and finalisations, resource strings, the wide-string and
// resource-string initialisations), the linker's start-up settings and the
// system-initialisation unit of the targets whose start-up code lives in one,
// the start-up unit and then every loaded module not in a library given to
// the linker and the others freed unless whole-program optimisation keeps
// them, 09208, the executable or shared library; against the in-memory system
// unit 09026 and no link, in script mode nothing);
// `modulecompile_initialisation` installs the module hooks of the assembler
// data and the debug writer; `modulecompile_link.cpp`:
// `install_linker_module_hooks` (the module lists, import libraries, local
// paths and smart-link objects as the linker driver reads them).
#pragma once

#include <cstdint>

#include "driver/shortstr.h"
#include "symbols/symconst.h"

namespace qxc {

class TSymtable;
class tcgprocinfo;
class tmodule;

// Compiles the main source as a program or (with is_library) a library.
void compile_program(bool is_library);
// Compiles the current module as a unit; true when it is finished.
bool compile_unit();
// Compiles the current module as a package.
void compile_package();
// Generates a unit's code and tables, writes its output and compiled-unit
// file and finishes the units that waited for it.  state_is_current: the
// module's state is the global state (else its saved state is restored for
// the while).
void finish_unit_compilation(tmodule* module, bool state_is_current);

// A uses clause: nil for an interface or program clause, the unit's own
// interface table for an implementation clause (the used units' tables go
// right below it on the lookup stack).
void parse_uses_clause(TSymtable* anchor);
// Loads a unit the compiler adds by name and puts its table on the lookup
// stack; with record, it is listed among the used units.
tmodule* add_unit_by_name(const shortstring& name, bool record);
tmodule* add_default_unit(const shortstring& name);
// The units of the option list of units to load first.
void add_units_from_option();
// 03211 and the unit "variants" for a module that uses variants without it.
void add_variants_unit_if_needed();
// Whether the program or a unit it uses names resource files, on the
// targets whose resources are linked through a resource unit.
bool uses_resources_check();
// The resource unit leaves the program when nothing has resources (10060);
// whether the program uses resources.
bool unload_unneeded_resource_unit();
// The hint directives of a unit heading into the options byte and text;
// true when any was read.
bool parse_unit_hint_directives(std::uint8_t& options, pshortstring& deprecation_text);
// False after errors; else whether any assembler list of the module holds
// an item.
bool module_has_code();

// Whether the target's export library takes the module's name, and telling
// it the name.
bool export_library_takes_module_name();
void prepare_module_exports(const shortstring& name);

// Puts the system unit under the module's tables: the system unit's file or
// source, or, when system_unit_in_memory_only is set (tests of single
// modules), the in-memory one.  A system unit not found is reported as any
// unit not found, but for a target the build makes no run-time library for
// (QXC_RUNTIME_LIBRARY, the Linux target): the in-memory one stands in.
extern bool system_unit_in_memory_only;
void load_system_unit();
// The units every module of the settings gets, and those of the option list.
void add_default_units();
// The macros "KZR_HAS_FEATURE_" of the enabled run-time library features.
void define_feature_macros();
// With cs_create_pic: the macros "KZR_PIC" and "PIC".
void define_pic_macros();

// A module-level routine "$" + name of the kind in the table, whose
// variables are the table's; its routine information has no parent.
tcgprocinfo* create_main_routine(const shortstring& name, tproctypeoption kind, TSymtable* table);
void free_main_routine(tcgprocinfo* info);
// 1: the implicit initialisation, 2: the implicit finalisation, with an empty block.
tcgprocinfo* create_implicit_init_final(std::int32_t kind, TSymtable* table);
// Once a module's output is written: frees what only compiling the bodies
// of the table's routines needed, their implementation data and the local
// tables of those not kept for inlining (nested routines first), so that
// the module holds no more than one loaded from its compiled-unit file.
// Generic routines keep theirs for their specialisations.
void release_routine_bodies(TSymtable* table);
// Once a unit's compiled-unit file is written: frees the definitions and
// symbols of its implementation table that the file does not hold (never
// registered; the shared cached definitions marked df_not_registered_no_free
// stay), a routine definition leaving its registered routine symbol first.
void remove_unregistered_implementation_entries(TSymtable* table);
// A module's initialisation (kind 1) or finalisation (kind 2) routine at
// its end: made implicit when management code is needed or forced and it
// has none, compiled when it has code (setting the module flag), freed in
// any case.
void finish_init_final_routine(tcgprocinfo*& info, std::int32_t kind, bool needs_management, bool forced,
                               std::uint32_t flag, TSymtable* table);

// The end of every module's compilation: the object file to link, the
// call-frame list, the module's output.
void add_module_object_to_link();
// The import data of the current module, when it imports from libraries.
void generate_module_import_data();
// Under cs_debuginfo: the module's debug information and the references to
// the debug sections of the units it uses.
void write_module_debug_sections();
void prepare_call_frame_list();
void write_module_output();

// Installs the module hooks of the assembler data and the debug writer.
void modulecompile_initialisation();

// Installs the hooks through which the linker driver reads the modules
// (modulecompile_link.cpp); modulecompile_initialisation calls it.
void install_linker_module_hooks();

}  // namespace qxc
