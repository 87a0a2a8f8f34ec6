// The linker driver: the linker base, the class table and the one linker
// object of a compilation.
#include "link/link.h"

#include <fstream>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/crcsum.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "link/cscript.h"
#include "modules/qxu.h"

namespace qxc {

// Gathers what the modules contribute to a link and turns names into files that a linker can use.
// Target units register their classes, create_target_linker makes one object from that table, and
// add_module_files feeds it module by module through linker_module_hooks. Objects and static
// libraries pass through the file searches before they land in the lists, while shared libraries
// are only stripped to bare names. Producing the output is left to derived linkers. The hooks, the
// class table and active_linker are global state, which reset_link_state clears.
tlinkermodulehooks linker_module_hooks;

// Answers nil while no hook is installed. The wrappers below follow the same pattern, testing the
// hook and, where they take one, the module before the call, so callers need no checks of their
// own.
tmodulebase* linker_current_module() {
  return linker_module_hooks.current_module != nullptr ? linker_module_hooks.current_module() : nullptr;
}
tmodulebase* linker_first_loaded_module() {
  return linker_module_hooks.first_loaded_module != nullptr ? linker_module_hooks.first_loaded_module() : nullptr;
}
std::uint32_t linker_unit_flags(tmodulebase* module) {
  return linker_module_hooks.unit_flags != nullptr && module != nullptr ? linker_module_hooks.unit_flags(module) : 0;
}
// Taking is destructive: the hook removes entries as it goes, so a caller loops until the name
// comes back empty. Without a hook or a module, *position stays as it was.
std::string linker_take_first_matching(tmodulebase* module, tmodulelinklist list, std::uint32_t mask,
                                       tfileposinfo* position) {
  if (linker_module_hooks.take_first_matching == nullptr || module == nullptr) return std::string();
  return linker_module_hooks.take_first_matching(module, list, mask, position);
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
std::int32_t linker_import_library_count(tmodulebase* module) {
  if (linker_module_hooks.import_library_count == nullptr || module == nullptr) return 0;
  return linker_module_hooks.import_library_count(module);
}
std::string linker_import_library_name(tmodulebase* module, std::int32_t library) {
  if (linker_module_hooks.import_library_name == nullptr || module == nullptr) return std::string();
  return linker_module_hooks.import_library_name(module, library);
}
std::int32_t linker_import_symbol_count(tmodulebase* module, std::int32_t library) {
  if (linker_module_hooks.import_symbol_count == nullptr || module == nullptr) return 0;
  return linker_module_hooks.import_symbol_count(module, library);
}
tlinkerimportsymbol linker_import_symbol_at(tmodulebase* module, std::int32_t library, std::int32_t index) {
  if (linker_module_hooks.import_symbol_at == nullptr || module == nullptr) return {};
  return linker_module_hooks.import_symbol_at(module, library, index);
}

std::vector<std::string> linker_ordered_symbol_names(tmodulebase* module) {
  if (linker_module_hooks.ordered_symbol_names == nullptr || module == nullptr) return {};
  return linker_module_hooks.ordered_symbol_names(module);
}

// The unique lists let several modules name the same library and still give one entry;
// ordered_symbols is the one list built to accept repeats.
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

bool TLinker::make_executable() {
  emit_message(exec_e_creation_executables_not_supported);
  return false;
}

bool TLinker::make_shared_library() {
  emit_message(exec_e_creation_dynamic_shared_libraries);
  return false;
}

bool TLinker::make_static_library() {
  emit_message(exec_e_creation_static_libraries_not);
  return false;
}

// Called by reorder_entries before it looks at the aliases and weights, so an override can fill
// them here.
void TLinker::set_library_link_order() {}

namespace {

bool link_global_switch(tglobalswitch sw) { return current_settings.global_switches.contains(sw); }

// Smart-link sections rather than smart-link libraries are produced.
bool link_creates_smartlink_sections() {
  return current_settings.module_switches.contains(cs_create_smart) &&
         target_assembler.flags.contains(af_smartlink_sections) &&
         target_system.flags.contains(tf_smartlink_sections);
}

std::string link_module_display_name(tmodulebase* module) {
  if (!module->real_module_name.is_nil()) return std::string(module->real_module_name.view());
  return std::string(module->module_name.view());
}

// The link mask of a module that is linked: lf_always and what the global
// link switches ask for and the unit was compiled with.
std::uint32_t link_module_mask(tmodulebase* module, std::uint32_t unit_flags) {
  // Starts from lf_always, so entries marked that way are taken even when an error below adds no
  // other bit. The three switches are tested independently and their bits add up: with static and
  // smart linking both on, a unit that has both forms gets 1 | 2 | 4 = 7.
  std::uint32_t mask = lf_always;
  const std::string name = link_module_display_name(module);
  const bool has_static = (unit_flags & mf_static_linked) != 0;
  const bool has_smart = (unit_flags & mf_smart_linked) != 0;
  if (link_global_switch(cs_link_static)) {
    if (has_static) {
      mask |= lf_static;
    } else if (has_smart) {
      emit_message1(exec_i_unit_cannot_statically_linked, name);
      mask |= lf_smart;
    } else {
      emit_message1(exec_e_unit_cannot_smart_static, name);
    }
  }
  if (link_global_switch(cs_link_smart)) {
    if (has_smart) {
      mask |= lf_smart;
    } else if (has_static) {
      // The message is limited to targets that would have used a smart-link library; where
      // sections do the job, or the module switches do not ask for smart linking, the static form
      // is taken silently. This branch adds lf_static either way.
      if (current_settings.module_switches.contains(cs_create_smart) &&
          target_system.flags.contains(tf_smartlink_library) && !link_creates_smartlink_sections())
        emit_message1(exec_i_unit_cannot_smart_linked, name);
      mask |= lf_static;
    } else {
      emit_message1(exec_e_unit_cannot_smart_static, name);
    }
  }
  if (link_global_switch(cs_link_shared)) {
    if ((unit_flags & mf_shared_linked) != 0) {
      mask |= lf_shared;
    } else if (has_static) {
      emit_message1(exec_i_unit_cannot_shared_linked, name);
      mask |= lf_static;
    } else {
      emit_message1(exec_e_unit_cannot_shared_static, name);
    }
  }
  return mask;
}

}  // namespace

void TLinker::add_module_files(tmodulebase* module) {
  if (module == nullptr) return;
  const std::uint32_t unit_flags = linker_unit_flags(module);
  // Set before the mf_no_link test, so a module whose own files are not linked still reports its
  // resources and exports.
  if ((unit_flags & mf_has_resourcefiles) != 0) has_resources = true;
  if ((unit_flags & mf_has_exports) != 0) has_exports = true;
  const std::string& unit_dir = module->output_path;
  std::string name;
  // mf_no_link shuts out just the unit's own objects and libraries; files named in its source are
  // still collected further down.
  if ((unit_flags & mf_no_link) == 0) {
    const std::uint32_t mask = link_module_mask(module, unit_flags);
    // Entries that the mask does not match are dropped on the way, not left for later. With mask
    // 3, an lf_smart entry gives 3 & 4 = 0 and is freed, while an lf_static one gives 3 & 2 = 2
    // and is taken.
    while (!(name = linker_take_first_matching(module, mll_unit_object_files, mask)).empty())
      add_object(name, unit_dir, true);
    while (!(name = linker_take_first_matching(module, mll_unit_static_libraries, mask)).empty())
      add_static_library(name);
    while (!(name = linker_take_first_matching(module, mll_unit_shared_libraries, mask)).empty())
      add_shared_library(name);
  }
  tfileposinfo named_at;
  while (!(name = linker_take_first_matching(module, mll_other_object_files, lf_always, &named_at)).empty())
    add_object(name, unit_dir, false, named_at);
  while (!(name = linker_take_first_matching(module, mll_other_static_libraries, lf_always)).empty())
    add_static_c_library(name);
  while (!(name = linker_take_first_matching(module, mll_other_shared_libraries, lf_always)).empty())
    add_shared_c_library(name);
  while (!(name = linker_take_first_matching(module, mll_other_frameworks, lf_always)).empty()) add_framework(name);
  for (std::int32_t library = 0; library < linker_import_library_count(module); ++library) {
    const std::string library_name = linker_import_library_name(module, library);
    for (std::int32_t i = 0; i < linker_import_symbol_count(module, library); ++i) {
      const tlinkerimportsymbol imported = linker_import_symbol_at(module, library, i);
      add_import_symbol(library_name, imported.name, imported.mangled_name, imported.ordinal, imported.is_variable);
    }
  }
  for (const std::string& ordered : linker_ordered_symbol_names(module)) add_ordered_symbol(ordered);
}

void TLinker::add_object(const std::string& name, const std::string& unit_dir, bool is_unit,
                         const tfileposinfo& named_at) {
  object_files->append_string(find_object_file(name, unit_dir, is_unit, named_at));
}

namespace {

// The name without the prefix in front and the extension at its end, each
// only where present.
std::string link_strip_prefix_and_ext(const std::string& name, std::string_view prefix, std::string_view ext) {
  // With prefix "lib" and extension ".so", "libfoo.so" becomes "foo", but "libfoo.so.1" becomes
  // "foo.so.1", because the extension must be the very end of the name.
  std::string_view rest(name);
  if (!prefix.empty() && rest.substr(0, prefix.size()) == prefix) rest.remove_prefix(prefix.size());
  // Without the size test the unsigned subtraction would wrap for a name shorter than the
  // extension, and substr would throw.
  if (!ext.empty() && rest.size() >= ext.size() && rest.substr(rest.size() - ext.size()) == ext)
    rest.remove_suffix(ext.size());
  return std::string(rest);
}

}  // namespace

void TLinker::add_shared_library(const std::string& name) {
  if (name.empty()) return;
  shared_lib_files->append_string(link_strip_prefix_and_ext(name, target_system.shared_lib_prefix.view(),
                                                            target_system.shared_lib_ext.view()));
}

void TLinker::add_shared_c_library(const std::string& name) {
  if (name.empty()) return;
  shared_lib_files->append_string(link_strip_prefix_and_ext(name, target_system.shared_c_lib_prefix.view(),
                                                            target_system.shared_c_lib_ext.view()));
}

namespace {

void link_add_static(TCmdStrList* list, const std::string& name, std::string_view prefix, std::string_view ext) {
  if (name.empty()) return;
  std::string found;
  // The search stands first in the condition because it also fills found; cs_link_nolink silences
  // the warning but must not skip the lookup. On failure found holds the completed name, so the
  // list is given an entry in either case.
  if (!find_library_file(name, std::string(prefix), std::string(ext), found) &&
      !link_global_switch(cs_link_nolink))
    emit_message1(exec_w_library_not_found_linking, name);
  list->append_string(found);
}

}  // namespace

void TLinker::add_static_library(const std::string& name) {
  link_add_static(static_lib_files, name, target_system.static_lib_prefix.view(), target_system.static_lib_ext.view());
}

void TLinker::add_static_c_library(const std::string& name) {
  link_add_static(static_lib_files, name, target_system.static_c_lib_prefix.view(),
                  target_system.static_c_lib_ext.view());
}

void TLinker::add_framework(const std::string& name) {
  if (name.empty()) return;
  framework_files->append_string(name);
}

void TLinker::add_ordered_symbol(const std::string& name) { ordered_symbols->append_string(name); }

// Rebuilds the list in place: names move into a weighted map, are sorted there and are appended
// again. Without aliases or weights the list keeps the order it had.
void TLinker::reorder_entries(TCmdStrList& list) {
  set_library_link_order();
  if (!has_link_order_settings()) return;
  TLinkStrMap ordered;
  if (link_library_aliases != nullptr) {
    link_library_aliases->expand_list(list, ordered);
  } else {
    // Draining the list is what lets the sorted names be appended again, as a list that refuses
    // duplicates would turn away names it still holds. Each name starts with weight 1000, which
    // update_weights may then change.
    for (std::string name = list.take_first(); !name.empty(); name = list.take_first())
      ordered.add_entry(name, "", 1000);
  }
  if (link_library_order != nullptr) ordered.update_weights(*link_library_order);
  ordered.sort_by_weight();
  for (std::int32_t i = 0; i < ordered.count(); ++i) list.append_string(ordered.entry_at(i).key);
}

bool TLinker::has_link_order_settings() const {
  return (link_library_aliases != nullptr && link_library_aliases->count() > 0) ||
         (link_library_order != nullptr && link_library_order->count() > 0);
}

std::string TLinker::write_symbol_order_file() {
  if (ordered_symbols->first == nullptr || !target_system.flags.contains(tf_supports_symbolorderfile))
    return std::string();
  TScript script(output_exe_dir + "symbol_order.kzr");
  for (auto* item = ordered_symbols->first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next))
    script.add(item->text());
  script.write_to_file();
  return script.file_name;
}

// ---------------------------------------------------------------------------
// The class table and the linker of the compilation.

const TLinker_class TLinker_record{TLinker::static_class(), []() { return create<TLinker>(); }};

const TLinker_class* linker_classes[tlink_count] = {};

// Stores the pointer, so the record has to stay alive as long as the table refers to it. The id is
// used as an index without a range test, and a second registration for it replaces the first.
void register_linker_class(tlink id, const TLinker_class* linker_class) { linker_classes[id] = linker_class; }

TLinker* active_linker = nullptr;

void create_target_linker() {
  const TLinker_class* cls = nullptr;
  // The external class is a preference, not a demand: when none is registered the internal one is
  // used, and after that the base. The result overwrites active_linker, so an earlier object must
  // have gone through free_target_linker.
  if (link_global_switch(cs_link_extern)) cls = linker_classes[target_system.external_linker];
  if (cls == nullptr) cls = linker_classes[target_system.internal_linker];
  if (cls == nullptr) cls = &TLinker_record;
  active_linker = cls->create();
}

void free_target_linker() { free_and_nil(active_linker); }

// ---------------------------------------------------------------------------
// File searches.

namespace {

// Direct tests of the file system: the directory cache never learns of the
// objects and libraries written during this compilation.
bool link_allow_cache() { return false; }

bool link_locate_in(const TSearchPathList* paths, const std::string& name, std::string& found) {
  return paths != nullptr && paths->locate_file(name, link_allow_cache(), found);
}

bool link_locate_in_dir(const std::string& dir, const std::string& name, std::string& found) {
  return file_exists_any_case(dir, name, link_allow_cache(), found);
}

}  // namespace

std::string find_object_file(const std::string& name, const std::string& unit_dir, bool is_unit,
                             const tfileposinfo& named_at) {
  if (name.empty()) return std::string();
  const bool on_target = link_global_switch(cs_link_on_target);
  // For a unit assembled on the target, the assembler source is searched for in place of the
  // object. With extensions ".s" and ".o", "strings.o" is looked up as "strings.s", and the last
  // step turns the hit back into "strings.o".
  const bool made_on_target = is_unit && on_target;
  std::string file = made_on_target ? change_file_ext(name, target_system.asm_ext.view()) : name;
  if (extract_file_ext(file).empty()) file += target_system.obj_ext.str();
  std::string found;
  // A rooted name (a unit's own object usually is one) is tried as it is
  // first, as every search along a path does.
  bool ok = is_rooted_path(file) && link_locate_in_dir(std::string(), file, found);
  if (!ok && is_unit) {
    // output_exe_dir is consulted only when no unit directory is set, not as a second try after a
    // miss there.
    if (!output_unit_dir.empty())
      ok = link_locate_in_dir(output_unit_dir, file, found);
    else if (!output_exe_dir.empty())
      ok = link_locate_in_dir(output_exe_dir, file, found);
  }
  if (!ok) ok = link_locate_in_dir(unit_dir, file, found);
  if (!ok) ok = link_locate_in_dir(current_dir_relative_path(host_system.system), file, found);
  if (!ok) ok = link_locate_in(unit_search_path, file, found);
  if (!ok) ok = link_locate_in(linker_module_local_path(linker_current_module(), mlp_object_path), file, found);
  if (!ok) ok = link_locate_in(object_search_path, file, found);
  if (!ok && !on_target) ok = link_locate_in_dir(compiler_exe_dir, file, found);
  if (!ok) {
    // At the directive that named it, when one did.
    if (!link_global_switch(cs_link_nolink)) {
      if (named_at.line != 0)
        emit_message1_at(named_at, exec_w_object_not_found_linking, file);
      else
        emit_message1(exec_w_object_not_found_linking, file);
    }
    // The caller gets the name that was searched for, not an empty string, so its list stays
    // complete; cs_link_nolink only silences the warning.
    found = file;
  }
  if (made_on_target) found = change_file_ext(found, target_system.obj_ext.view());
  return script_fix_file_name(found);
}

bool find_library_file(const std::string& name, const std::string& prefix, const std::string& ext,
                       std::string& found) {
  found.clear();
  if (name.empty()) return false;
  // The directory is split off so that the prefix lands on the file name: with "lib" and ".a",
  // "sub/z" becomes "sub/libz.a", and "libz.a" stays unchanged.
  const std::string dir = extract_file_path(name);
  std::string file = extract_file_name(name);
  if (file.compare(0, prefix.size(), prefix) != 0) file = prefix + file;
  if (file.size() < ext.size() || file.compare(file.size() - ext.size(), ext.size(), ext) != 0) file += ext;
  const std::string full = dir + file;
  bool ok = false;
  // The completed name is tried as it stands before any search; the later steps look for it,
  // directory part included, below each place.
  if (file_exists_verbose(full, link_allow_cache())) {
    found = full;
    ok = true;
  } else {
    ok = link_locate_in_dir(current_dir_relative_path(host_system.system), full, found);
    tmodulebase* module = linker_current_module();
    if (!ok && module != nullptr) ok = link_locate_in_dir(module->output_path, full, found);
    if (!ok) ok = link_locate_in(linker_module_local_path(module, mlp_library_path), full, found);
    if (!ok) ok = link_locate_in(library_search_path, full, found);
    if (!ok && !link_global_switch(cs_link_on_target)) ok = link_locate_in_dir(compiler_exe_dir, full, found);
    if (!ok) found = full;
  }
  found = script_fix_file_name(found);
  return ok;
}

bool find_dll_file(const std::string& name, std::string& found) {
  found.clear();
  // Unlike find_library_file, this adds no prefix or extension, so the name must already be
  // complete.
  bool ok = link_locate_in_dir(current_dir_relative_path(host_system.system), name, found);
  if (!ok) ok = link_locate_in(library_search_path, name, found);
  // The windir directories belong to the host, so they count only when the target is the same
  // system.
  if (!ok && host_system.system == target_system.system) {
    const char* windir = environment_variable_value("windir");
    if (windir != nullptr) {
      const std::string w = adapt_directory_path(windir, false);
      const std::string sep(1, host_system.dir_sep);
      ok = find_file_in_path_text(name, w + ";" + w + "system" + sep + ";" + w + "system32" + sep,
                                  link_allow_cache(), found);
    }
  }
  if (!ok) {
    emit_message1(exec_w_library_not_found_linking, name);
    found = name;
  }
  found = script_fix_file_name(found);
  return ok;
}

std::uint32_t file_crc32(const std::string& file_name) {
  std::ifstream in(file_name, std::ios::binary);
  if (!in) {
    report_message_text(vl_error, "Can't open file: " + file_name);
    // A failed open gives the same 0 as an empty file, so only the reported error tells them
    // apart.
    return 0;
  }
  std::vector<char> block(65536);
  std::uint32_t crc = 0;
  while (in) {
    // A short last block also sets the stream's fail state, so its count is used before the loop
    // tests the stream again. For 100000 bytes the reads give 65536 and 34464, then the loop ends;
    // for 131072 bytes a third read gives 0 and the break ends it.
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    crc = crc32_accumulate(crc, block.data(), static_cast<std::int32_t>(got));
  }
  return crc;
}

// ---------------------------------------------------------------------------
// Unit life cycle.

void link_initialisation() {
  // S keeps "ar q" from writing a symbol index, so packing can be split over several calls; the
  // closing "ar s" then builds the index once.
  add_archiver_to_registry(tarinfo{ar_gnu_ar, "", "", "ar qS $LIB $FILES", "ar s $LIB"});
  add_archiver_to_registry(tarinfo{ar_gnu_ar_scripted, "", "", "ar -M < $SCRIPT", ""});
  add_archiver_to_registry(tarinfo{ar_gnu_gar, "", "", "gar qS $LIB $FILES", "gar s $LIB"});
  add_archiver_to_registry(tarinfo{ar_watcom_wlib_omf, "+", "wlib -q -fo -c -b -n -o=$OUTPUTLIB $LIB $FILES",
                                   "wlib -q -fo -c -b -o=$OUTPUTLIB $LIB $FILES", ""});
  add_archiver_to_registry(tarinfo{ar_watcom_wlib_omf_scripted, "+", "", "wlib @$SCRIPT", ""});
}

void reset_link_state() {
  // The linker goes first, while the table and the hooks are still in place. Afterwards both have
  // to be installed again: until then create_target_linker gives the base object and
  // add_module_files sees only empty lists.
  free_target_linker();
  for (auto& cls : linker_classes) cls = nullptr;
  linker_module_hooks = tlinkermodulehooks{};
  reset_link_external_state();
}

}  // namespace qxc
