// Resource compilation: the resource scripts and compiled resources of the
// modules of a program become one object file to link, through the
// resource-script compiler and the resource tool of the description in use.
//
// Resource compilation: the ELF, Mach-O and external resource descriptions
// (`res_elf_info`, `res_macho_info`, `res_ext_info`, registered by the target
// units with `TWinLikeResourceFile_record`), `tresourcefile`,
// `TWinLikeResourceFile` (the list file of a program's compiled resources),
// `TJVMRawResourceFile`; the tool search (utilities directory, then the
// compiler's directory and PATH, with and without the cross-tool prefix) and
// run (09021, 09029, 09030: script mode, the call written to the script, the
// object not linked); `compile_module_resources` (02053, 09031, 09032) and
// `collect_resources`. `-FC` names the resource-script compiler, `-FR` the
// resource tool.
//
// Beyond the rule of link/ it includes modules/fmodule.h: the modules'
// resource files and link lists.
#pragma once

#include <cstdint>
#include <string>

#include "driver/systems.h"

namespace qxc {

class TScript;  // link/cscript.h
class tmodule;  // modules/fmodule.h
struct tfileposinfo;  // driver/finput.h

// The registered resource descriptions (their handler is set when a target
// unit registers them).
extern const tresinfo res_elf_info;
extern const tresinfo res_macho_info;
extern const tresinfo res_ext_info;

// A handler of one resource file, or of the collection of a program's.
class tresourcefile : public TAbstractResourceFile {
  QXC_CLASS(tresourcefile, TAbstractResourceFile)

  std::string file_name;

  explicit tresourcefile(const std::string& name) : file_name(name) {}

  // The tool's parameters; object_made tells whether the tool writes an
  // object file to link.  convert: the resource tool, else the
  // resource-script compiler.
  virtual std::string set_tool_parameters(bool convert, const std::string& output_name,
                                          const std::string& tool_directory, bool& object_made);
  // Finds and runs the tool; true on success.  A failure switches to script
  // mode and writes the call into the assemble-and-link script.
  virtual bool run_resource_tool(bool convert, const std::string& output_name);
  // True when the file needs no compiling.
  virtual bool is_compiled_resource(const std::string& name);
  // Hands one compiled resource file over for linking.
  virtual void add_resource_file(const std::string& name);
  // After the last add_resource_file.
  virtual void finish_resource_collection() {}
};

// Collects the compiled files in a list file that the resource tool reads.
class TWinLikeResourceFile : public tresourcefile {
  QXC_CLASS(TWinLikeResourceFile, tresourcefile)

  TScript* list_script = nullptr;  // owned; nil until the first file is added
  std::string list_file_name;
  std::int32_t list_count = 0;

  explicit TWinLikeResourceFile(const std::string& name);
  ~TWinLikeResourceFile() override;

  std::string set_tool_parameters(bool convert, const std::string& output_name, const std::string& tool_directory,
                                  bool& object_made) override;
  bool run_resource_tool(bool convert, const std::string& output_name) override;
  bool is_compiled_resource(const std::string& name) override;
  void add_resource_file(const std::string& name) override;
  void finish_resource_collection() override;
};

// The raw resources of the managed targets: conversion only.
class TJVMRawResourceFile : public TWinLikeResourceFile {
  QXC_CLASS(TJVMRawResourceFile, TWinLikeResourceFile)

  using TWinLikeResourceFile::TWinLikeResourceFile;

  bool run_resource_tool(bool convert, const std::string& output_name) override;
  bool is_compiled_resource(const std::string& name) override;
};

extern const TAbstractResourceFile_class tresourcefile_record;
extern const TAbstractResourceFile_class TWinLikeResourceFile_record;
extern const TAbstractResourceFile_class TJVMRawResourceFile_record;

// Every slash or backslash written as a slash.
std::string windres_file_name(const std::string& name);
// The override when it is not empty, else the default.
std::string first_non_empty_name(const std::string& override_name, const std::string& default_name);
// Copies the source into the current module's output directory under the name.
bool copy_resource_file(const std::string& source_name, const std::string& destination_name,
                        const tfileposinfo& named_at);

// At the end of every module: its resource scripts compiled, its compiled
// resources copied into the output directory.
void compile_module_resources();
// When the main module is compiled: every module's compiled resources
// through the resource tool into one object file, added to the link.
void collect_resources();
void add_module_resource_files(tresourcefile* collector, tmodule* module);

}  // namespace qxc
