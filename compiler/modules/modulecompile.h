// The module compilers: programs and libraries from heading to output, the
// unit and package entries, and the helpers they share (the system unit, the
// PIC macros, the main and implicit routines, the output of a module).
// Like the compile entry, this unit runs a module's whole pipeline and may
// include every folder.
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
