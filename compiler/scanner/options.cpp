// Option processing: the option reader's state and reporting members, and the
// reading of the parameters from the command line or a command text.
#include "scanner/options.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/widechars.h"
#include "scanner/scanner.h"
#include "scanner/switchlists.h"
#include "symbols/symtable.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Unit state.

namespace {

TOption* create_option_object() { return create<TOption>(); }

}  // namespace

const TOption_class TOption_class_record{TOption::static_class(), &create_option_object};
// Points to the record whose factory creates the option reader. `reset_options_state` sets it back
// to the one for TOption.
const TOption_class* option_class = &TOption_class_record;

TOption* option_object = nullptr;
bool no_config_file = false;
std::string config_file_name = "kzr.cfg";
bool read_config_file = false;
std::string kzr_dir;

// Clearing the pointer makes a second call harmless, which matters because `stop_options` and
// `reset_options_state` both come through here.
void options_finalisation() {
  if (option_object != nullptr) {
    free_object(option_object);
    option_object = nullptr;
  }
}

void reset_options_state() {
  options_finalisation();
  option_class = &TOption_class_record;
  no_config_file = false;
  config_file_name = "kzr.cfg";
  read_config_file = false;
  kzr_dir.clear();
  caller_cleanup_conventions = tproccalloptions();
  c_like_conventions = tproccalloptions();
}

// Does not return. The option object is freed before the throw, so a TOption member that gets here
// must not touch its own fields afterwards, for instance in a handler.
void stop_options() {
  options_finalisation();
  throw ECompilerAbortSilent();
}

// Accepts ASCII letters, digits and underscores, with no digit in front: "_X1" passes, while "1X",
// "A-B" and the empty text fail.
bool is_valid_macro_name(std::string_view text) {
  if (text.empty()) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(text[0])) return false;
  for (char c : text.substr(1)) {
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Tests shared by the option files.

bool path_exists_uncached(const std::string& name, bool want_directory) {
  struct stat st;
  // stat follows symbolic links, so a link is judged by its target and a dangling one does not
  // exist. Any other failure, such as a denied search permission on the way, also counts as not
  // existing.
  if (name.empty() || ::stat(name.c_str(), &st) != 0) return false;
  // Without want_directory, anything that is not a directory is accepted, devices and pipes
  // included.
  return want_directory ? S_ISDIR(st.st_mode) : !S_ISDIR(st.st_mode);
}

bool system_is_one_of(tsystem s, std::initializer_list<tsystem> list) {
  for (tsystem t : list)
    if (s == t) return true;
  return false;
}

bool target_has_flag(tsystemflags flag) { return target_system.flags.contains(flag); }

// ---------------------------------------------------------------------------
// TOption: construction and the small reporting members.

TOption::TOption() {
  // The object owns each list created here; a list added to the constructor needs its
  // `free_object` in the destructor.
  config_dirs = create<TSearchPathList>();
  cmdline_include_dirs = create<TSearchPathList>();
  cmdline_unit_dirs = create<TSearchPathList>();
  cmdline_object_dirs = create<TSearchPathList>();
  cmdline_library_dirs = create<TSearchPathList>();
  cmdline_framework_dirs = create<TSearchPathList>();
  cmdline_package_dirs = create<TSearchPathList>();
  namespace_texts = create<TCmdStrList>();
  packages_to_load = create<TKZHashObjectList>(true);
}

TOption::~TOption() {
  free_object(config_dirs);
  free_object(cmdline_include_dirs);
  free_object(cmdline_unit_dirs);
  free_object(cmdline_object_dirs);
  free_object(cmdline_library_dirs);
  free_object(cmdline_framework_dirs);
  free_object(cmdline_package_dirs);
  free_object(namespace_texts);
  free_object(packages_to_load);
}

void TOption::illegal_parameter(std::string_view text) {
  // The message goes out before `stop_options`, which frees the option object and does not come
  // back.
  emit_message1(option_e_illegal_parameter, text);
  emit_message(option_o_help_pages_hint);
  stop_options();
}

void TOption::unsupported_option(std::string_view text) {
  emit_message1(option_f_option_not_supported_target, text);
  stop_options();
}

// Unlike the two members above, this one only warns, and the reading of the options goes on.
void TOption::ignored_option(std::string_view text) { emit_message1(option_w_option_ignored_current_target, text); }

bool TOption::unset_bool(std::string& rest, std::int32_t position, std::string_view option_text,
                         bool require_switch) {
  // The position counts from 0, and a negative one is taken as 0. True means "switch it off": "r-"
  // at position 1 becomes "r" and gives true, "r+" becomes "r" and gives false.
  const std::size_t p = position < 0 ? 0 : static_cast<std::size_t>(position);
  // A text that ends before the position has no sign and means on. This holds even with
  // require_switch, which objects only to a different character standing there.
  if (p >= rest.size()) return false;
  const char c = rest[p];
  if (c == '+' || c == '-') {
    rest.erase(p, 1);
    return c == '-';
  }
  if (require_switch) illegal_parameter(option_text);
  return false;
}

void TOption::check_processor_parameter() {
  // The comparison lowers the case of the parameter only, so build_cpu_name has to be in lower
  // case. A mismatch is reported without stopping, and an empty parameter means that no processor
  // was asked for.
  if (!processor_parameter.empty() && lowercase_ansistring(processor_parameter) != build_cpu_name)
    emit_message1(option_e_unsupported_target_architecture_p, processor_parameter);
}

// Repairs combinations in initial_settings that do not work together, mostly with a message and a
// changed switch. The order counts: the last test sees what the earlier ones did, so external
// linking switched on by the first keeps it from firing.
void TOption::check_option_combinations() {
  tsettings& s = initial_settings;
  const tsystem sys = target_system.system;
  if (s.module_switches.contains(cs_debuginfo) &&
      system_is_one_of(sys, {system_i8086_msdos, system_i8086_win16, system_i8086_embedded}) &&
      !s.global_switches.contains(cs_link_extern)) {
    emit_message(option_w_selected_debug_format_not_supported);
    s.global_switches.include(cs_link_extern);
  }
  if ((chosen_debug_format == dbg_dwarf2 || chosen_debug_format == dbg_dwarf3) && !is_darwin_family(sys) &&
      sys != system_i8086_msdos && sys != system_i8086_embedded) {
    // Smart creation is given up only if the assembler does not write the object file itself
    // (af_outputbinary); the smart linking test below makes no such exception.
    if (s.module_switches.contains(cs_create_smart) && !target_assembler.flags.contains(af_outputbinary)) {
      emit_message(option_w_dwarf_debug_information_cannot_used);
      s.module_switches.exclude(cs_create_smart);
    }
    if (s.global_switches.contains(cs_link_smart)) {
      emit_message(option_w_dwarf_debug_information_cannot);
      force_static_linking();
    }
  }
  if (is_darwin_family(sys) && s.global_switches.contains(cs_link_separate_dbg_file) &&
      chosen_debug_format != dbg_dwarf2 && chosen_debug_format != dbg_dwarf3) {
    emit_message(option_w_disabling_external_debug_information);
    s.global_switches.exclude(cs_link_separate_dbg_file);
  }
  // Applies when smart linking or smart creation is still on, the assembler needs an archiver and
  // cannot use sections instead, and the internal linker would do the work. With cs_link_nolink
  // set nothing is linked, so nothing has to change.
  if ((s.global_switches.contains(cs_link_smart) || s.module_switches.contains(cs_create_smart)) &&
      target_assembler.flags.contains(af_needar) && !target_assembler.flags.contains(af_smartlink_sections) &&
      !s.global_switches.contains(cs_link_extern) && target_system.internal_linker != ld_none &&
      !s.global_switches.contains(cs_link_nolink)) {
    emit_message(option_w_smart_linking_requires_external);
    s.global_switches.include(cs_link_extern);
  }
}

// ---------------------------------------------------------------------------
// Reading the parameters.

namespace {

// One parameter: "!NAME" reads the options of an environment variable,
// "@file" an option file (both only in the second pass), anything else is
// one option.
void interpret_parameter(TOption& o, const std::string& parameter) {
  // An empty parameter can come from a pair of quotes in a command text. Leaving here also keeps
  // parameter[0] below on a real character.
  if (parameter.empty()) return;
  if (parameter[0] != '!' && parameter[0] != '@') {
    o.interpret_option(parameter, true);
    return;
  }
  // The first pass skips these silently, so options from the environment or from an option file
  // are seen in the second pass only.
  if (o.first_pass) return;
  const std::string name = parameter.substr(1);
  if (parameter[0] == '!') {
    emit_message1(option_i_reading_further_options, "(env) " + name);
    o.read_environment_options(name);
  } else {
    emit_message1(option_i_reading_further_options, name);
    o.interpret_option_file(name);
  }
}

}  // namespace

void TOption::read_command_line() {
  // Counting starts at 1 because parameter 0 is by convention the program itself.
  for (std::int32_t i = 1; i <= param_count(); ++i) {
    const std::string p = param_str(i);
    interpret_parameter(*this, p);
  }
}

// Splits at blanks, and only a quote that opens a parameter groups them: -O2 "-Fu a b" -g gives
// -O2, then -Fu a b without its quotes, then -g. Each round removes at least one character, so the
// loop ends.
void TOption::read_command_string(const std::string& command) {
  std::string text = command;
  for (;;) {
    std::size_t start = text.find_first_not_of(' ');
    // Only blanks are left, or nothing at all. Past this point the text is not empty, so text[0]
    // below is valid.
    if (start == std::string::npos) break;
    text.erase(0, start);
    std::string parameter;
    if (text[0] == '"') {
      // A quoted parameter runs to the next quote; without one, to the end.
      std::size_t close = text.find('"', 1);
      if (close == std::string::npos) {
        parameter = text.substr(1);
        text.clear();
      } else {
        parameter = text.substr(1, close - 1);
        // Erases the closing quote too. What follows it directly starts a new parameter, even
        // without a blank between them.
        text.erase(0, close + 1);
      }
    } else {
      std::size_t blank = text.find(' ');
      // With no blank left, the position is npos and substr takes the whole rest as the last
      // parameter.
      parameter = text.substr(0, blank);
      text.erase(0, blank == std::string::npos ? text.size() : blank);
    }
    interpret_parameter(*this, parameter);
  }
}

}  // namespace qxc
