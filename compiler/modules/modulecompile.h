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

// Compiles the main source as a program or (with is_library) a library.
void compile_program(bool is_library);
// Compiles the current module as a unit; true when it is finished.
bool compile_unit();
// Compiles the current module as a package.
void compile_package();

// Puts the system unit under the module's tables.
void load_system_unit();
// The units every module of the settings gets, and those of the option list.
void add_default_units();
// With cs_create_pic: the macros "KZR_PIC" and "PIC".
void define_pic_macros();

// A module-level routine "$" + name of the kind in the table, whose
// variables are the table's; its routine information has no parent.
tcgprocinfo* create_main_routine(const shortstring& name, tproctypeoption kind, TSymtable* table);
void free_main_routine(tcgprocinfo* info);
// 1: the implicit initialisation, 2: the implicit finalisation, with an empty block.
tcgprocinfo* create_implicit_init_final(std::int32_t kind, TSymtable* table);

// The end of every module's compilation: the object file to link, the
// call-frame list, the module's output.
void add_module_object_to_link();
void prepare_call_frame_list();
void write_module_output();

// Installs the module hooks of the assembler data and the debug writer.
void modulecompile_initialisation();

// Installs the hooks through which the linker driver reads the modules
// (modulecompile_link.cpp); modulecompile_initialisation calls it.
void install_linker_module_hooks();

}  // namespace qxc
