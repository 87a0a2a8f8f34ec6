// The search for a unit's compiled-unit file and sources: the current
// directory, the output directory, the main module's directory, the unit
// paths and the unit scopes, compiled-unit file before source.
#include <string>

#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "modules/kzqxu.h"

namespace qxc {

namespace {

// The source extensions in the order they are tried.
bool kzqxu_try_source_name(const std::string& stem, std::string& found) {
  // The `.p` extension counts only in Mac mode or on a target that supports it; the loop skips it
  // otherwise.
  const bool with_p = current_settings.mode_switches.contains(m_mac) ||
                      target_system.flags.contains(tf_p_ext_support);
  // The first hit wins, so `a.qx` hides `a.pas` in the same place. The stem may already hold a
  // directory, which is why the path argument below is empty.
  for (const char* ext : {".qx", ".pas", ".p"}) {
    if (ext[1] == 'p' && ext[2] == '\0' && !with_p) continue;
    const std::string name = stem + ext;
    emit_message1(unit_t_unit_search, name);
    if (file_exists_any_case(std::string(), name, false, found)) return true;
  }
  return false;
}

}  // namespace

// An empty scope means the plain name matched and the module keeps its name. With scope `a.b` and
// real name `c` the module becomes `a.b.c`, and the scope is remembered in `found_unit_scope`.
void tqxumodule::apply_found_scope(const std::string& scope) {
  if (scope.empty()) return;
  const shortstring scoped(scope + "." + real_module_name.value().str());
  set_module_name(scoped);
  found_unit_scope = scope;
}

// Finding the file is not enough: the result is that of `open_unit_file`, so a file that fails to
// open lets the caller go on to the next place. File names and scope have been set by then.
bool tqxumodule::search_unit_file_in(const std::string& dir, const std::string& file_name, const std::string& scope) {
  const std::string path = adapt_directory_path(dir, false);
  const std::string name = file_name + target_system.unit_ext.str();
  emit_message1(unit_t_unit_search, path + name);
  std::string found;
  if (!file_exists_any_case(path, name, false, found)) return false;
  derive_file_names(found, false);
  apply_found_scope(scope);
  return open_unit_file();
}

// The compile state is set and any open unit file released before looking, so these changes stay
// even when no source is found. A miss also clears `main_source`.
bool tqxumodule::search_sources_in(const std::string& dir, const std::string& file_name, const std::string& scope) {
  compile_needed = true;
  recompile_reason = rr_noqxu;
  free_unit_file();
  std::string found;
  if (!kzqxu_try_source_name(adapt_directory_path(dir, false) + file_name, found)) {
    sources_available = false;
    main_source.clear();
    return false;
  }
  sources_available = true;
  derive_file_names(found, true);
  apply_found_scope(scope);
  return true;
}

// The extension of the name given in the uses clause is dropped and the usual ones are tried, so
// `x.pas` can find `x.qx` first. No scope is applied, and a miss leaves the module unchanged.
bool tqxumodule::try_uses_file_name() {
  std::string found;
  if (!kzqxu_try_source_name(change_file_ext(uses_file_name, ""), found)) return false;
  sources_available = true;
  compile_needed = true;
  recompile_reason = rr_noqxu;
  derive_file_names(found, true);
  return true;
}

bool tqxumodule::search_unit(bool only_sources, bool short_name) {
  // The name is taken once, before any scope is applied, so the scoped names below are built from
  // this local copy.
  std::string file_name = real_module_name.value().str();
  if (short_name) file_name = file_name.substr(0, 8);
  file_name = adapt_file_name_to_host(file_name);
  const std::string main_dir = main_source_module != nullptr ? main_source_module->source_path : std::string();

  auto search_paths = [&](const std::string& name, const std::string& scope) {
    // The unit path of the module that loaded this one comes before the global path. It is null
    // when there is no loader.
    const TSearchPathList* lists[2] = {loaded_by != nullptr ? loaded_by->local_unit_path : nullptr,
                                       unit_search_path};
    for (const TSearchPathList* list : lists) {
      if (list == nullptr) continue;
      for (auto* item = list->first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next)) {
        // Both kinds are tried in one directory before the next, so a source in an earlier
        // directory wins over a compiled unit in a later one.
        if (!only_sources && search_unit_file_in(item->str, name, scope)) return true;
        if (search_sources_in(item->str, name, scope)) return true;
      }
    }
    return false;
  };
  auto search_near = [&](const std::string& name, const std::string& scope) {
    // These places are searched here for compiled files alone, so a search for sources has nothing
    // to do.
    if (only_sources) return false;
    if (search_unit_file_in(".", name, scope)) return true;
    if (!output_unit_dir.empty() && search_unit_file_in(output_unit_dir, name, scope)) return true;
    return search_unit_file_in(main_dir, name, scope);
  };

  if (search_near(file_name, std::string())) return true;
  if (!uses_file_name.empty() && try_uses_file_name()) return true;
  if (search_sources_in(".", file_name, std::string())) return true;
  if (search_sources_in(main_dir, file_name, std::string())) return true;
  if (search_paths(file_name, std::string())) return true;
  if (unit_scopes != nullptr) {
    // Scopes are tried in list order after every unscoped place has failed, and each one repeats
    // the whole sequence except the uses-clause file name.
    for (auto* item = unit_scopes->first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next)) {
      const std::string scoped = item->str + "." + file_name;
      if (search_near(scoped, item->str)) return true;
      if (search_sources_in(".", scoped, item->str)) return true;
      if (search_sources_in(main_dir, scoped, item->str)) return true;
      if (search_paths(scoped, item->str)) return true;
    }
  }
  return false;
}

bool tqxumodule::search_unit_files(bool only_sources) {
  if (search_unit(only_sources, false)) return true;
  // The second round cuts the name to 8 characters, so `longunitname` is looked up as `longunit`.
  // Names of 8 or fewer would give the same search again.
  if (module_name.value().length() >= 9) return search_unit(only_sources, true);
  return false;
}

}  // namespace qxc
