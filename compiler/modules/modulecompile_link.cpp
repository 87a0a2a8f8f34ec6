// What the linker reads and takes of the modules: the hooks of the linker
// driver, filled from the module lists and the assembler driver.
#include "link/link.h"
#include "modules/fmodule.h"
#include "modules/modulecompile.h"
#include "output/assemble.h"

namespace qxc {

namespace {

// Turns the linker driver's list kind into the module's own container. Nothing is copied, so an
// entry taken or added through the result changes the module itself.
tlinkcontainer* modulecompile_link_list(tmodulebase* base, tmodulelinklist list) {
  auto* module = static_cast<tmodule*>(base);
  switch (list) {
    case mll_unit_object_files: return module->unit_object_files;
    case mll_unit_static_libraries: return module->unit_static_libraries;
    case mll_unit_shared_libraries: return module->unit_shared_libraries;
    case mll_other_object_files: return module->other_object_files;
    case mll_other_static_libraries: return module->other_static_libraries;
    case mll_other_shared_libraries: return module->other_shared_libraries;
    case mll_other_frameworks: return module->other_frameworks;
  }
  // The switch has no default, so only a value outside the listed kinds gets here; the hooks that
  // call this test for nil before they use the container.
  return nullptr;
}

// Looks up an import library by its zero-based index. With two libraries, 0 and 1 give an entry,
// while -1 and 2 give nil, as does a module without a library list.
TImportLibrary* modulecompile_import_library(tmodulebase* base, std::int32_t library) {
  TKZHashObjectList* libraries = static_cast<tmodule*>(base)->import_libraries;
  if (libraries == nullptr || library < 0 || library >= libraries->item_count()) return nullptr;
  return static_cast<TImportLibrary*>(libraries->item_at(library));
}

}  // namespace

// The lambdas capture nothing and read the module globals when they are called, so they may be
// installed before any module exists. The driver knows only `tmodulebase`; the hooks cast it down
// to `tmodule` unchecked, so it must hand back pointers that really are modules.
void install_linker_module_hooks() {
  linker_module_hooks.current_module = []() -> tmodulebase* { return active_module; };
  linker_module_hooks.first_loaded_module = []() -> tmodulebase* {
    return loaded_modules != nullptr ? static_cast<tmodulebase*>(loaded_modules->first) : nullptr;
  };
  linker_module_hooks.unit_flags = [](tmodulebase* base) { return static_cast<tmodule*>(base)->flags; };
  linker_module_hooks.take_first_matching = [](tmodulebase* base, tmodulelinklist list, std::uint32_t mask,
                                                tfileposinfo* position) {
    tlinkcontainer* container = modulecompile_link_list(base, list);
    return container != nullptr ? container->take_first_matching(mask, position) : std::string();
  };
  linker_module_hooks.contains_name = [](tmodulebase* base, tmodulelinklist list, const std::string& name) {
    tlinkcontainer* container = modulecompile_link_list(base, list);
    return container != nullptr && container->contains_name(name);
  };
  // Without a container the name is dropped silently; the caller gets no sign of it.
  linker_module_hooks.add_name = [](tmodulebase* base, tmodulelinklist list, const std::string& name,
                                    std::uint32_t flags) {
    tlinkcontainer* container = modulecompile_link_list(base, list);
    if (container != nullptr) container->add_name(name, flags);
  };
  linker_module_hooks.local_path = [](tmodulebase* base, tmodulelocalpath which) {
    auto* module = static_cast<tmodule*>(base);
    switch (which) {
      case mlp_object_path:
        return module->local_object_path;
      case mlp_library_path:
        return module->local_library_path;
      case mlp_framework_path:
        return module->local_framework_path;
    }
    // The cast gives nil the same type as the other returns. The lambda's return type is deduced,
    // and a bare `nullptr` would not compile beside them.
    return static_cast<TSearchPathList*>(nullptr);
  };
  // Hands out the address of the global list, so the driver also sees names added after the hooks
  // were installed.
  linker_module_hooks.smartlink_objects = []() { return &smartlink_object_file_names; };
  linker_module_hooks.import_library_count = [](tmodulebase* base) {
    TKZHashObjectList* libraries = static_cast<tmodule*>(base)->import_libraries;
    return libraries != nullptr ? libraries->item_count() : 0;
  };
  linker_module_hooks.import_library_name = [](tmodulebase* base, std::int32_t library) {
    TImportLibrary* found = modulecompile_import_library(base, library);
    return found != nullptr ? found->name_text().str() : std::string();
  };
  linker_module_hooks.import_symbol_count = [](tmodulebase* base, std::int32_t library) {
    TImportLibrary* found = modulecompile_import_library(base, library);
    return found != nullptr ? found->import_symbols->item_count() : 0;
  };
  // Returns by value, so an unknown library or an index out of range yields a default-constructed
  // record and not nil.
  linker_module_hooks.import_symbol_at = [](tmodulebase* base, std::int32_t library, std::int32_t index) {
    tlinkerimportsymbol result;
    TImportLibrary* found = modulecompile_import_library(base, library);
    if (found == nullptr || index < 0 || index >= found->import_symbols->item_count()) return result;
    auto* imported = static_cast<TImportSymbol*>(found->import_symbols->item_at(index));
    result.name = imported->name_text().str();
    result.mangled_name = imported->mangled_name.str();
    result.ordinal = imported->ordinal;
    result.is_variable = imported->is_variable;
    return result;
  };
  // The names are copied in the order in which the module collected them, so the caller's list
  // does not depend on the module's.
  linker_module_hooks.ordered_symbol_names = [](tmodulebase* base) {
    std::vector<std::string> names;
    for (const shortstring& name : static_cast<tmodule*>(base)->linker_collected_symbols) names.push_back(name.str());
    return names;
  };
}

}  // namespace qxc
