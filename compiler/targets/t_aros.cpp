// The AROS target unit: the linker (commands, the linker script, the
// collect-aros and strip runs) and the unit's initialisation.
#include "targets/t_aros.h"

#include <cstdio>
#include <string>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "link/comprsrc.h"
#include "link/cscript.h"
#include "link/t_linux.h"
#include "targets/targetdescaros.h"

namespace qxc {

namespace {

bool aros_global_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }

// One SEARCH_DIR line per non-empty directory, trimmed, in double quotes
// only when the name needs them; `adapt` adapts the names first.  ld reads
// no "-L" option inside a script, so the module's own directories are
// written the same way.
bool aros_add_search_dirs(TLinkRes& script, const TSearchPathList* list, bool adapt) {
  // Turns false once a name is refused, but the loop goes on, so the other directories are still
  // handled and each refused name is passed to refuse_linker_script_name. A nil list counts as
  // success.
  bool held = true;
  if (list == nullptr) return held;
  for (const TCmdStrListItem* item = list->first_item(); item != nullptr;
       item = static_cast<const TCmdStrListItem*>(item->next)) {
    std::string dir = adapt ? script_fix_file_name(item->str) : item->str;
    std::size_t first = 0;
    // Trims by index: for "  /lib " first stops at 2 and last at 6, which leaves "/lib". A name of
    // blanks only ends with first equal to last and is skipped as empty. The unsigned comparison
    // keeps bytes from 128 up from counting as blanks.
    std::size_t last = dir.size();
    while (first < last && static_cast<unsigned char>(dir[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(dir[last - 1]) <= ' ') --last;
    dir = dir.substr(first, last - first);
    if (dir.empty()) continue;
    std::string word;
    if (!linux_script_word(dir, word)) {
      refuse_linker_script_name(dir);
      held = false;
      continue;
    }
    script.add("SEARCH_DIR(" + word + ")");
  }
  return held;
}

}  // namespace

void TLinkeraros::after_construction() {
  TExternalLinker::after_construction();
  shared_lib_files->allow_duplicates = true;
  static_lib_files->allow_duplicates = true;
}

void TLinkeraros::set_default_commands() {
  // make_executable splits each template at its first blank into program and parameters, then
  // fills in the $ names; a new placeholder needs an entry there too.
  exe_commands[0] = "collect-aros $OPT $GCSECTIONS $ENTRY -d -n -o $EXE $RES";
  exe_commands[1] = "strip --strip-unneeded $EXE";
}

void TLinkeraros::init_startup_settings() { sys_init_unit = "si_prc"; }

// Empties object_files and static_lib_files while writing, so a second call would produce a script
// without them. The result is true only when all names were accepted and the file was written.
bool TLinkeraros::write_response_file() {
  tmodulebase* module = linker_current_module();
  const bool on_target = aros_global_switch(cs_link_on_target);
  TLinkRes* script = create<TLinkRes>(output_exe_dir + response_file_name, true);
  bool held = aros_add_search_dirs(*script, linker_module_local_path(module, mlp_library_path), on_target);
  held &= aros_add_search_dirs(*script, library_search_path, false);

  // AROS's own start-up is part of its system unit: no start-up object.
  script->add("INPUT (");
  while (!object_files->is_empty()) held &= add_linker_script_file(*script, object_files->take_first());
  // ld searches the archives of a GROUP repeatedly until no new undefined symbols turn up, so
  // static libraries may refer to each other in any order.
  if (!static_lib_files->is_empty()) {
    script->add(")");
    script->add("GROUP(");
    while (!static_lib_files->is_empty()) held &= add_linker_script_file(*script, static_lib_files->take_first());
  }
  // The bracket of the last list, INPUT or GROUP, is still open when this call starts.
  held &= add_shared_library_lines(*script, *shared_lib_files, on_target);

  // A refused name leaves the script unwritten, as && stops before write_to_file.
  const bool written = held && script->write_to_file();
  free_object(script);
  return written;
}

// Each step runs only if the one before it succeeded: script, link, then the optional strip.
bool TLinkeraros::make_executable() {
  tmodulebase* module = linker_current_module();
  const std::string exe_name = module != nullptr ? module->executable_file_name : std::string();
  if (!aros_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, exe_name);
  if (!write_response_file()) return false;

  // Sections are collected only when both the assembler and the target support smart linking by
  // sections; otherwise $GCSECTIONS becomes empty.
  const std::string gc_text = target_assembler.flags.contains(af_smartlink_sections) &&
                                      target_system.flags.contains(tf_smartlink_sections)
                                  ? "--gc-sections"
                                  : "";
  // Must be built exactly as in write_response_file, since $RES and the removal below rely on it.
  const std::string script_name = output_exe_dir + response_file_name;
  const std::string quoted_exe = shell_quote_ansistring(script_fix_file_name(exe_name));
  std::string program;
  std::string parameters;
  split_at_first_blank(exe_commands[0].view(), program, parameters);
  parameters = expand_command_template(parameters, {{"$OPT", extra_options},
                                                    {"$EXE", quoted_exe},
                                                    {"$RES", shell_quote_ansistring(script_fix_file_name(script_name))},
                                                    {"$ENTRY", "-e _start"},
                                                    {"$GCSECTIONS", gc_text}});
  bool success = execute_tool(find_utility(cross_tool_prefix + program), parameters, true, false);

  if (success && aros_global_switch(cs_link_strip)) {
    split_at_first_blank(exe_commands[1].view(), program, parameters);
    parameters = expand_command_template(parameters, {{"$EXE", quoted_exe}});
    success = execute_tool(find_utility(cross_tool_prefix + program), parameters, true, false);
  }

  // The script stays on disk after a failed link or strip, and also under cs_link_nolink.
  if (success && !aros_global_switch(cs_link_nolink)) std::remove(script_name.c_str());
  return success;
}

const TLinker_class TLinkeraros_record{TLinkeraros::static_class(), []() -> TLinker* { return create<TLinkeraros>(); }};

void t_aros_initialisation() {
  // The registry gets the record's address, which stays valid because the record has static
  // storage.
  register_linker_class(ld_aros, &TLinkeraros_record);
  add_target_to_registry(system_i386_aros_info);
  add_resource_handler_to_registry(res_elf_info, &TWinLikeResourceFile_record);
}

}  // namespace qxc
