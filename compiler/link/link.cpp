// The linker driver: the linker base, the class table and the one linker
// object of a compilation.
#include "link/link.h"

#include "driver/globals.h"
#include "driver/globtype.h"

namespace qxc {

tlinkermodulehooks linker_module_hooks;

tmodulebase* linker_current_module() {
  return linker_module_hooks.current_module != nullptr ? linker_module_hooks.current_module() : nullptr;
}
tmodulebase* linker_first_loaded_module() {
  return linker_module_hooks.first_loaded_module != nullptr ? linker_module_hooks.first_loaded_module() : nullptr;
}
std::uint32_t linker_unit_flags(tmodulebase* module) {
  return linker_module_hooks.unit_flags != nullptr && module != nullptr ? linker_module_hooks.unit_flags(module) : 0;
}
std::string linker_take_first_matching(tmodulebase* module, tmodulelinklist list, std::uint32_t mask) {
  if (linker_module_hooks.take_first_matching == nullptr || module == nullptr) return std::string();
  return linker_module_hooks.take_first_matching(module, list, mask);
}
bool linker_module_contains_name(tmodulebase* module, tmodulelinklist list, const std::string& name) {
  return linker_module_hooks.contains_name != nullptr && module != nullptr &&
         linker_module_hooks.contains_name(module, list, name);
}
void linker_module_add_name(tmodulebase* module, tmodulelinklist list, const std::string& name,
                            std::uint32_t flags) {
  if (linker_module_hooks.add_name != nullptr && module != nullptr)
    linker_module_hooks.add_name(module, list, name, flags);
}
TSearchPathList* linker_module_local_path(tmodulebase* module, tmodulelocalpath which) {
  if (linker_module_hooks.local_path == nullptr || module == nullptr) return nullptr;
  return linker_module_hooks.local_path(module, which);
}
TCmdStrList* linker_smartlink_objects() {
  return linker_module_hooks.smartlink_objects != nullptr ? linker_module_hooks.smartlink_objects() : nullptr;
}

TLinker::TLinker()
    : object_files(TCmdStrList::construct_unique()),
      shared_lib_files(TCmdStrList::construct_unique()),
      static_lib_files(TCmdStrList::construct_unique()),
      framework_files(TCmdStrList::construct_unique()),
      ordered_symbols(new TCmdStrList(true)) {}

TLinker::~TLinker() {
  free_object(object_files);
  free_object(shared_lib_files);
  free_object(static_lib_files);
  free_object(framework_files);
  free_object(ordered_symbols);
}

void TLinker::add_import_symbol(const std::string&, const std::string&, const std::string&, std::int32_t, bool) {}
void TLinker::init_startup_settings() {}
bool TLinker::make_executable() { return false; }
bool TLinker::make_shared_library() { return false; }
bool TLinker::make_static_library() { return false; }
void TLinker::set_library_link_order() {}
void TLinker::add_module_files(tmodulebase*) {}
void TLinker::add_object(const std::string&, const std::string&, bool) {}
void TLinker::add_shared_library(const std::string&) {}
void TLinker::add_shared_c_library(const std::string&) {}
void TLinker::add_static_library(const std::string&) {}
void TLinker::add_static_c_library(const std::string&) {}
void TLinker::add_framework(const std::string&) {}
void TLinker::add_ordered_symbol(const std::string&) {}
void TLinker::reorder_entries(TCmdStrList&) {}
bool TLinker::has_link_order_settings() const { return false; }
std::string TLinker::write_symbol_order_file() { return std::string(); }

const TLinker_class TLinker_record{TLinker::static_class(), []() { return create<TLinker>(); }};

const TLinker_class* linker_classes[tlink_count] = {};

void register_linker_class(tlink id, const TLinker_class* linker_class) { linker_classes[id] = linker_class; }

TLinker* active_linker = nullptr;

void create_target_linker() { active_linker = create<TLinker>(); }

void free_target_linker() { free_and_nil(active_linker); }

std::string find_object_file(const std::string& name, const std::string&, bool) { return name; }
bool find_library_file(const std::string& name, const std::string&, const std::string&, std::string& found) {
  found = name;
  return false;
}
bool find_dll_file(const std::string& name, std::string& found) {
  found = name;
  return false;
}
std::uint32_t file_crc32(const std::string&) { return 0; }

void TExternalLinker::after_construction() { set_default_commands(); }
void TExternalLinker::set_default_commands() {}
std::string TExternalLinker::unique_file_name(const std::string& base_name) { return base_name; }
std::string TExternalLinker::find_utility(const std::string& tool_name) { return tool_name; }
std::string TExternalLinker::response_file_argument(const std::string&) { return std::string(); }
bool TExternalLinker::execute_tool(const std::string&, const std::string&, bool, bool) { return false; }
bool TExternalLinker::make_static_library() { return false; }
std::string TExternalLinker::next_file_group(std::int32_t, TCmdStrListItem*&, const std::string&) {
  return std::string();
}

void link_initialisation() {}
void reset_link_state() {}

}  // namespace qxc
