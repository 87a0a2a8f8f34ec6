// The external linker: response and script file names, finding and running
// the tools, script mode, and the archiver that packs smart-link objects.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "driver/cfileutl.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "link/cscript.h"
#include "link/link.h"

namespace qxc {

namespace {

// The compiler's process id, asked once; 0 until then, -1 when none can be had.
long linkext_process_id = 0;

bool linkext_switch(tglobalswitch sw) { return current_settings.global_switches.contains(sw); }

// Script mode for the rest of the compilation.
void linkext_switch_to_script_mode() {
  current_settings.global_switches.include(cs_link_nolink);
  initial_settings.global_switches.include(cs_link_nolink);
}

bool linkext_file_exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(name, ignored);
}

void linkext_delete_file(const std::string& name) {
  if (!name.empty()) std::remove(name.c_str());
}

// The archiver's argument template with "$LIB", "$OUTPUTLIB", "$FILES" and
// "$SCRIPT" replaced, ignoring case, in one pass: a value holding one of
// these texts (a directory named so) comes out unchanged.
std::string linkext_expand_archiver_arguments(std::string_view text, const std::string& lib,
                                              const std::string& output_lib, const std::string& files,
                                              const std::string& script) {
  struct linkext_placeholder {
    std::string_view name;
    const std::string* value;
  };
  // The longer name first where one begins another.
  const linkext_placeholder placeholders[] = {
      {"$OUTPUTLIB", &output_lib}, {"$LIB", &lib}, {"$FILES", &files}, {"$SCRIPT", &script}};
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (text[i] == '$') {
      for (const linkext_placeholder& p : placeholders) {
        if (text.size() - i < p.name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < p.name.size() && same; ++k)
          same = upcase_char(text[i + k]) == p.name[k];
        if (!same) continue;
        result += *p.value;
        i += p.name.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) result += text[i++];
  }
  return result;
}

bool linkext_contains_ignoring_case(std::string_view text, std::string_view pattern) {
  return upcase_ansistring(text).find(upcase_ansistring(pattern)) != std::string::npos;
}

}  // namespace

void TExternalLinker::after_construction() {
  TLinker::after_construction();
  for (shortstring& c : exe_commands) c = shortstring();
  for (shortstring& c : dll_commands) c = shortstring();
  for (shortstring& c : debug_commands) c = shortstring();
  response_file_name.clear();
  script_file_name.clear();
  extra_options.clear();
  dynamic_linker.clear();
  if (linkext_switch(cs_link_on_target)) {
    response_file_name = change_file_ext(main_source_name, "_link.res");
    script_file_name = change_file_ext(main_source_name, "_script.res");
  } else {
    response_file_name = unique_file_name("link") + ".res";
    script_file_name = unique_file_name("script") + ".res";
  }
  set_default_commands();
  if (!linker_option_text.empty()) extra_options = linker_option_text;
  if (!dynamic_linker_name.empty()) dynamic_linker = dynamic_linker_name;
}

void TExternalLinker::set_default_commands() {}

std::string TExternalLinker::unique_file_name(const std::string& base_name) {
  if (linkext_process_id == 0) {
    const long id = static_cast<long>(::getpid());
    linkext_process_id = id > 0 ? id : -1;
  }
  if (linkext_process_id < 0) return base_name;
  return base_name + std::to_string(linkext_process_id);
}

std::string TExternalLinker::find_utility(const std::string& tool_name) {
  if (linkext_switch(cs_link_on_target))
    return target_system.exe_ext.empty() ? tool_name : change_file_ext(tool_name, target_system.exe_ext.view());
  const std::string name =
      host_system.exe_ext.empty() ? tool_name : change_file_ext(tool_name, host_system.exe_ext.view());
  std::string found;
  const bool ok = find_external_tool(name, found);
  if (!ok && !linkext_switch(cs_link_nolink)) {
    emit_message1(exec_e_util_not_found_switching, name);
    linkext_switch_to_script_mode();
  }
  const std::string result = ok ? found : name;
  emit_message1(exec_t_using_util, result);
  return result;
}

std::string TExternalLinker::response_file_argument(const std::string& file_name) {
  if (!host_system.flags.contains(tf_no_backquote_support) || linkext_switch(cs_link_on_target))
    return "`cat " + shell_quote_ansistring(file_name) + "`";
  std::ifstream in(file_name, std::ios::binary);
  if (!in) {
    emit_message1(exec_w_file_not_found_backquoted, file_name);
    return std::string();
  }
  std::string result;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) result += " " + line;
  }
  return result;
}

bool TExternalLinker::execute_tool(const std::string& program, const std::string& arguments, bool name_output,
                                   bool through_shell) {
  bool success = true;
  if (!linkext_switch(cs_link_nolink)) {
    flush_message_destination();
    bool started = true;
    std::int32_t code = 0;
    try {
      code = tool_runner().run_tool(program, arguments, through_shell, name_output);
    } catch (const EOSError&) {
      emit_message(exec_e_cant_call_linker_switching);
      linkext_switch_to_script_mode();
      started = false;
      success = false;
    }
    if (started && code != 0) {
      emit_message(exec_e_error_while_linking);
      linkext_switch_to_script_mode();
      success = false;
    }
  }
  if (linkext_switch(cs_link_nolink) && asm_link_script != nullptr) {
    std::string output;
    if (name_output) {
      if (tmodulebase* module = linker_current_module())
        output = compiler_status.is_library ? module->shared_library_file_name : module->executable_file_name;
    }
    asm_link_script->add_link_command(program, arguments, output);
  }
  return success;
}

std::string TExternalLinker::next_file_group(std::int32_t max_length, TCmdStrListItem*& position,
                                             const std::string& prefix) {
  // The names are quoted for the shell and the quotes count; the prefixes do not.
  std::string result;
  std::size_t counted = 0;
  while (position != nullptr) {
    const std::string quoted = shell_quote_ansistring(position->text());
    const bool fits = static_cast<std::int64_t>(counted + quoted.size() + 1) < max_length;
    if (!fits && counted > 0) break;
    result += " " + prefix + quoted;
    counted += quoted.size() + 1;
    position = static_cast<TCmdStrListItem*>(position->next);
    // A name too long for any group goes alone.
    if (!fits) break;
  }
  return result;
}

bool TExternalLinker::make_static_library() {
  tmodulebase* module = linker_current_module();
  if (module == nullptr) report_internal_error(2027010260);
  TCmdStrList* objects = linker_smartlink_objects();
  const std::string& lib = module->static_library_file_name;
  linkext_delete_file(lib);
  std::string smart_dir = change_file_ext(module->assembler_file_name, target_system.smartlink_ext.view());
  smart_dir += host_system.dir_sep != 0 ? host_system.dir_sep : '/';

  const tarinfo& archiver = target_archiver;
  std::string program, arguments;
  split_at_first_blank(archiver.command.view(), program, arguments);
  program = find_utility(cross_tool_prefix + program);
  std::string first_program = program, first_arguments = arguments;
  if (!archiver.first_command.empty()) {
    split_at_first_blank(archiver.first_command.view(), first_program, first_arguments);
    first_program = find_utility(cross_tool_prefix + first_program);
  }

  const std::string quoted_lib = shell_quote_ansistring(lib);
  std::string script_name;
  bool success = true;
  if (archiver.id == ar_gnu_ar_scripted || archiver.id == ar_watcom_wlib_omf_scripted) {
    script_name = adapt_file_name_to_host(smart_dir + "arscript.txt");
    TScript script(script_name);
    if (archiver.id == ar_gnu_ar_scripted) {
      script.add("CREATE " + lib);
      for (auto* item = objects != nullptr ? objects->first_item() : nullptr; item != nullptr;
           item = static_cast<TCmdStrListItem*>(item->next))
        script.add("ADDMOD " + item->text());
      script.add("SAVE");
      script.add("END");
    } else {
      script.add("-q -fo -c -b " + quoted_lib);
      for (auto* item = objects != nullptr ? objects->first_item() : nullptr; item != nullptr;
           item = static_cast<TCmdStrListItem*>(item->next))
        script.add("+" + item->text());
    }
    script.write_to_file();
    success = execute_tool(
        program,
        linkext_expand_archiver_arguments(arguments, quoted_lib, std::string(), std::string(),
                                          shell_quote_ansistring(script_name)),
        false, true);
  } else {
    const bool uses_output_lib = linkext_contains_ignoring_case(arguments, "$OUTPUTLIB") ||
                                 linkext_contains_ignoring_case(first_arguments, "$OUTPUTLIB");
    const std::string quoted_output_lib = shell_quote_ansistring(lib + ".tmp");
    TCmdStrListItem* position = objects != nullptr ? objects->first_item() : nullptr;
    const std::string prefix(archiver.file_prefix.view());
    const std::string* run_program = &first_program;
    const std::string* run_arguments = &first_arguments;
    do {
      const std::string files = next_file_group(2047, position, prefix);
      success = execute_tool(
          *run_program,
          linkext_expand_archiver_arguments(*run_arguments, quoted_lib, quoted_output_lib, files, std::string()),
          false, true);
      if (uses_output_lib) {
        if (linkext_file_exists(lib)) linkext_delete_file(lib);
        if (linkext_file_exists(lib + ".tmp")) std::rename((lib + ".tmp").c_str(), lib.c_str());
      }
      run_program = &program;
      run_arguments = &arguments;
    } while (success && position != nullptr);
  }

  if (!archiver.finish_command.empty()) {
    std::string finish_program, finish_arguments;
    split_at_first_blank(archiver.finish_command.view(), finish_program, finish_arguments);
    finish_program = find_utility(cross_tool_prefix + finish_program);
    // A failed packing stays a failure: the finishing command then only
    // goes into the script.
    const bool finished = execute_tool(
        finish_program,
        linkext_expand_archiver_arguments(finish_arguments, quoted_lib, std::string(), std::string(), std::string()),
        false, true);
    success = success && finished;
  }

  if (!linkext_switch(cs_asm_leave)) {
    if (linkext_switch(cs_link_nolink)) {
      if (asm_link_script != nullptr) {
        for (auto* item = objects != nullptr ? objects->first_item() : nullptr; item != nullptr;
             item = static_cast<TCmdStrListItem*>(item->next))
          asm_link_script->add_delete_file(item->text());
        if (!script_name.empty()) asm_link_script->add_delete_file(script_name);
        asm_link_script->add_delete_directory(smart_dir);
      }
    } else {
      for (auto* item = objects != nullptr ? objects->first_item() : nullptr; item != nullptr;
           item = static_cast<TCmdStrListItem*>(item->next))
        linkext_delete_file(item->text());
      if (!script_name.empty()) linkext_delete_file(script_name);
      remove_directory(smart_dir);
    }
    if (objects != nullptr) objects->free_all_items();
  }
  return success;
}

void reset_link_external_state() { linkext_process_id = 0; }

}  // namespace qxc
