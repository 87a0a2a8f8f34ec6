// The module compile entry: the parser support of one compilation and the
// compilation of one source file as a module.
//
// The module compile entry: `start_parser_support` (the lists of loaded and
// unloaded modules, scanner tables and directive handlers, the
// routine-information class and module hooks, the default stack size, the
// assemble-and-link script `asm_link_script`, the module-definition file,
// "tree.log", and on the targets that have one the system-call convention
// among the supported ones: `add_target_calling_conventions`),
// `stop_parser_support` (frees the modules and the script),
// `compile_module_from_file`: counts the compile level, saves the parsing
// part of the global state, gives 03104, makes the lookup stacks, the main
// module (level 1), the scanner and the macro tables of the module, picks the
// unit, package or program compiler from the first token, reports an
// exception other than an abort once per run (01026) and restores the
// caller's state on every way out; at the end of the main compilation calls
// the end-of-compilation hook (`end_of_compilation_hook` of
// `driver/comphook`, empty by default) when no error was counted, writes the
// script when it holds commands (09020), after errors only when a tool that
// could not run switched the compilation to script mode, and frees the loaded
// modules that the program or package compiler kept (`keep_loaded_modules`:
// set when the hook is replaced or, for programs, by the whole-program
// switches).
//
// Beyond the rule of parser/ it includes modules/modulecompile.h,
// link/cscript.h, link/gendef.h and metadata/rttiwriter.h: the module
// compilers it starts, the assemble-and-link script it creates and writes,
// the definition file and the type-information writer it makes.
#pragma once

#include <string>

namespace qxc {

// Prepares the parser support once the options are read; makes no module current.
void start_parser_support();
// The system-call convention joins the supported conventions on the targets
// that call their system libraries through it (part of the start-up).
void add_target_calling_conventions();
// Ends the parser support at shutdown; makes no module current.
void stop_parser_support();

// Compiles one source file as a module (recursively for used units): counts
// the compile level, records the file as current_source_file_name and gives
// message 03104.
void compile_module_from_file(const std::string& file_name);

// Set by the program and package compilers: the loaded modules stay until
// the top-level compilation ends and are freed there, instead of as soon as
// the linker has them.
extern bool keep_loaded_modules;

}  // namespace qxc
