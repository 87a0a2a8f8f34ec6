// The module compile entry: the parser support of one compilation and the
// compilation of one source file as a module.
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
