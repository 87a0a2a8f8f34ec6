// The Watcom target unit: the directive file, the wlink run and the unit's
// initialisation.
#include "targets/t_watcom.h"

#include <cstdio>
#include <string>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "link/cscript.h"
#include "link/t_linux.h"
#include "modules/fmodule.h"
#include "targets/targetdescwatcom.h"

namespace qxc {

namespace {

// Links programs by writing a directive file and running wlink on it. make_executable first has
// write_response_file drain the object and static library lists into "file" lines, each name
// passing through watcom_directive_name, then expands the command from set_default_commands and
// runs it. A name the file cannot hold ends the link before the tool starts.
bool watcom_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }

bool watcom_plain_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '-' || c == '+' || c == '/' || c == '\\' || c == ':' || c == '~';
}

}  // namespace

bool watcom_directive_name(const std::string& name, std::string& word) {
  // An empty name is not plain, so it would come out as a bare pair of quotes.
  bool plain = !name.empty();
  for (const char c : name) {
    // The cast keeps bytes above 127 from comparing as negative, which would refuse them as
    // control characters; they only force quotes. "my prog.o" is quoted for its blank, "prt0.o"
    // stays bare.
    if (c == '"' || static_cast<unsigned char>(c) < ' ' || c == 127) return false;
    if (!watcom_plain_char(c)) plain = false;
  }
  word = plain ? name : "\"" + name + "\"";
  return true;
}

void tlinkerwatcom::after_construction() {
  TExternalLinker::after_construction();
  shared_lib_files->allow_duplicates = true;
  static_lib_files->allow_duplicates = true;
}

void tlinkerwatcom::set_default_commands() {
  exe_commands[0] = "wlink system causeway option quiet option nocaseexact $OPT $STRIP name $EXE @$RES";
}

bool tlinkerwatcom::write_response_file() {
  TLinkRes* response = create<TLinkRes>(output_exe_dir + response_file_name, true);
  bool names_held = true;
  // A refused name clears names_held but does not stop the loops below, so one run reports each
  // bad name.
  const auto add_file = [&](const std::string& name) {
    std::string word;
    if (watcom_directive_name(name, word)) {
      response->add("file " + word);
    } else {
      refuse_linker_script_name(name);
      names_held = false;
    }
  };
  // The start-up object goes in ahead of the program's own objects.
  add_file(find_object_file("prt0", "", false));
  while (!object_files->is_empty()) {
    const std::string name = object_files->take_first();
    // An empty name would pass the check and add a line naming no file.
    if (!name.empty()) add_file(name);
  }
  while (!static_lib_files->is_empty()) {
    const std::string name = static_lib_files->take_first();
    if (!name.empty()) add_file(name);
  }
  // A file missing a refused name would link something other than what
  // was asked for: it is not written at all.
  const bool written = names_held && response->write_to_file();
  free_object(response);
  return written;
}

bool tlinkerwatcom::make_executable() {
  tmodulebase* module = linker_current_module();
  const std::string exe_name = module != nullptr ? module->executable_file_name : std::string();
  if (!watcom_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, exe_name);
  // The switch works in reverse here: without cs_link_strip the linker is asked for DWARF, with it
  // $STRIP expands to nothing.
  const std::string strip = watcom_switch(cs_link_strip) ? "" : "debug dwarf all";
  if (!write_response_file()) return false;
  const std::string response = output_exe_dir + response_file_name;
  std::string program;
  std::string arguments;
  split_at_first_blank(exe_commands[0].view(), program, arguments);
  arguments = expand_command_template(arguments, {{"$EXE", shell_quote_ansistring(exe_name)},
                                                  {"$OPT", extra_options},
                                                  {"$RES", shell_quote_ansistring(response)},
                                                  {"$STRIP", strip}});
  const bool success = execute_tool(find_utility(cross_tool_prefix + program), arguments, true, false);
  // The directive file is kept after a failed link and whenever cs_link_nolink is set.
  if (success && !watcom_switch(cs_link_nolink)) std::remove(response.c_str());
  return success;
}

const TLinker_class tlinkerwatcom_record{tlinkerwatcom::static_class(),
                                         []() -> TLinker* { return create<tlinkerwatcom>(); }};

void t_watcom_initialisation() {
  register_linker_class(ld_watcom, &tlinkerwatcom_record);
  add_target_to_registry(system_i386_watcom_info);
}

}  // namespace qxc
