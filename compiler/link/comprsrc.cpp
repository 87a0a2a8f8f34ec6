// Resource compilation.
#include "link/comprsrc.h"

#include "link/cscript.h"

namespace qxc {

const tresinfo res_elf_info{res_elf, "vivovi", "-o $OBJ -a $ARCH -of elf $DBG", "windres",
                            "--include $INC -O res -D KZR -o $RES $RC", {}, nullptr};
const tresinfo res_macho_info{res_macho, "vivovi", "-o $OBJ -a $ARCH -s $SUBARCH -of mach-o $DBG", "windres",
                              "--include $INC -O res -D KZR -o $RES $RC", {}, nullptr};
const tresinfo res_ext_info{res_ext, "vivovi", "-o $OBJ -a $ENDIAN -of external $DBG", "windres",
                            "--include $INC -O res -D KZR -o $RES $RC",
                            tresinfoflagset{res_external_file, res_arch_in_file_name}, nullptr};

namespace {
TAbstractResourceFile* construct_plain_resource_file(const std::string& name) {
  return create<tresourcefile>(name);
}
TAbstractResourceFile* construct_winlike_resource_file(const std::string& name) {
  return create<TWinLikeResourceFile>(name);
}
TAbstractResourceFile* construct_jvm_raw_resource_file(const std::string& name) {
  return create<TJVMRawResourceFile>(name);
}
}  // namespace

const TAbstractResourceFile_class tresourcefile_record = {tresourcefile::static_class(),
                                                          &construct_plain_resource_file};
const TAbstractResourceFile_class TWinLikeResourceFile_record = {TWinLikeResourceFile::static_class(),
                                                                 &construct_winlike_resource_file};
const TAbstractResourceFile_class TJVMRawResourceFile_record = {TJVMRawResourceFile::static_class(),
                                                                &construct_jvm_raw_resource_file};

std::string tresourcefile::set_tool_parameters(bool, const std::string&, const std::string&, bool& object_made) {
  object_made = false;
  return {};
}
bool tresourcefile::run_resource_tool(bool, const std::string&) { return false; }
bool tresourcefile::is_compiled_resource(const std::string&) { return false; }
void tresourcefile::add_resource_file(const std::string&) {}

TWinLikeResourceFile::TWinLikeResourceFile(const std::string& name) : tresourcefile(name) {}
TWinLikeResourceFile::~TWinLikeResourceFile() { free_object(list_script); }
std::string TWinLikeResourceFile::set_tool_parameters(bool convert, const std::string& output_name,
                                                      const std::string& tool_directory, bool& object_made) {
  return tresourcefile::set_tool_parameters(convert, output_name, tool_directory, object_made);
}
bool TWinLikeResourceFile::run_resource_tool(bool, const std::string&) { return false; }
bool TWinLikeResourceFile::is_compiled_resource(const std::string&) { return false; }
void TWinLikeResourceFile::add_resource_file(const std::string&) {}
void TWinLikeResourceFile::finish_resource_collection() {}

bool TJVMRawResourceFile::run_resource_tool(bool, const std::string&) { return false; }
bool TJVMRawResourceFile::is_compiled_resource(const std::string&) { return false; }

std::string windres_file_name(const std::string& name) { return name; }
std::string first_non_empty_name(const std::string& override_name, const std::string& default_name) {
  return override_name.empty() ? default_name : override_name;
}
bool copy_resource_file(const std::string&, const std::string&) { return false; }
void compile_module_resources() {}
void collect_resources() {}
void add_module_resource_files(tresourcefile*, tmodule*) {}

}  // namespace qxc
