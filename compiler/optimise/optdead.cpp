// Symbol liveness from the symbol listing of the linked program.
#include "optimise/optdead.h"

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "modules/fmodule.h"

namespace qxc {

namespace {

// Gathers the names of the code symbols that remain in the linked program and answers whether a
// given name is among them. Collection looks for nm, or for objdump on Linux targets, runs it
// through the shell into a symbol file beside the program, and reads that file line by line. The
// first lines fix two column numbers, and every later line is cut at those columns, so the prepare
// step has to run before the handle step. The names found go into one list, which the section code
// writes out and reads back. The class record at the end makes the collector, its switches and its
// settings check available.
inline constexpr const char* dead_section_name = "live_symbols";

// The Linux targets, whose listing objdump can give when no nm exists.
bool dead_linux_target(tsystem system) {
  switch (system) {
    case system_i386_linux:
    case system_m68k_linux:
    case system_powerpc_linux:
    case system_sparc_linux:
    case system_x86_64_linux:
    case system_arm_linux:
    case system_x86_6432_linux:
    case system_powerpc64_linux:
    case system_mipseb_linux:
    case system_mipsel_linux:
    case system_aarch64_linux:
    case system_sparc64_linux: return true;
    default: return false;
  }
}

bool dead_aix_system(tsystem system) { return system == system_powerpc_aix || system == system_powerpc64_aix; }

bool dead_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Runs of blanks and tabs count as one separator, so ".main T 1" gives three fields and a blank
// line gives none. Callers must therefore test the size before they index.
std::vector<std::string> dead_fields_of(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.emplace_back(line.substr(start, i - start));
  }
  return fields;
}

}  // namespace

// `tried_name` is filled in even when the search fails, so that the caller can name the missing
// tool in its message.
bool find_liveness_tool(const std::string& name, std::string& tried_name, std::string& full_path) {
  tried_name = cross_tool_prefix + name + host_system.exe_ext.str();
  return find_external_tool(tried_name, full_path);
}

// ---------------------------------------------------------------------------
// The set and its section.

twpodeadcodeinfo::twpodeadcodeinfo() : live_symbols(create<TKZHashList>()) {}

twpodeadcodeinfo::~twpodeadcodeinfo() { free_and_nil(live_symbols); }

// A name that is already present is left alone, so loading a section and collecting twice cannot
// produce duplicates, and a name keeps the place of its first sighting.
void twpodeadcodeinfo::add_live_symbol(const shortstring& name) {
  if (live_symbols->find_index_by_name(name) < 0) live_symbols->add_named(name, reinterpret_cast<void*>(1));
}

bool twpodeadcodeinfo::is_symbol_live(const shortstring& name) { return live_symbols->find_index_by_name(name) >= 0; }

// Each line the reader hands over becomes a name. Nothing here filters the "#" lines that the
// store method writes, so leaving them out is up to the reader.
void twpodeadcodeinfo::load_feedback_section(twposectionreaderintf& reader) {
  shortstring line;
  while (reader.read_section_line(line)) add_live_symbol(line);
}

void twpodeadcodeinfo::store_feedback_section(twposectionwriterintf& writer) {
  writer.begin_section(shortstring(dead_section_name));
  for (const char* line : {"# section format:", "# symbol1_that_is_live", "# symbol2_that_is_live", "# ...", "#"})
    writer.write_section_line(line);
  for (std::int32_t i = 0; i < live_symbols->count(); ++i) writer.write_section_line(live_symbols->name_at(i).view());
}

// ---------------------------------------------------------------------------
// Gathering.

twpodeadcodeinfofromexternallinker::~twpodeadcodeinfofromexternallinker() { close_and_delete_listing(); }

// Closing comes before deleting, because some hosts refuse to remove an open file. The method may
// run more than once: a null listing is skipped, and so is an empty file name, as when no tool was
// found.
void twpodeadcodeinfofromexternallinker::close_and_delete_listing() {
  if (listing != nullptr) std::fclose(listing);
  listing = nullptr;
  if (!symbol_file_name.empty()) std::remove(symbol_file_name.c_str());
}

// Returns false only when no character is left. An empty line gives true with an empty string, and
// a last line without a line feed still counts.
bool twpodeadcodeinfofromexternallinker::read_listing_line(shortstring& line) {
  if (listing == nullptr) return false;
  char buffer[255];
  int length = 0;
  int c;
  bool any = false;
  while ((c = std::fgetc(listing)) != EOF) {
    any = true;
    if (c == '\n') break;
    // Characters beyond 255, the most a shortstring holds, are dropped but still consumed, so the
    // next call starts at a new line and not in the middle of this one.
    if (length < 255) buffer[length++] = static_cast<char>(c);
  }
  if (!any) return false;
  if (length > 0 && buffer[length - 1] == '\r') --length;
  line.assign(std::string_view(buffer, static_cast<std::size_t>(length)));
  return true;
}

void twpodeadcodeinfofromexternallinker::collect_from_compilation() {
  // Cleared before anything can fail, so that an early return leaves no file name from a previous
  // run for the destructor to delete.
  symbol_file_name.clear();
  aix_mode = false;
  std::string tried_nm;
  std::string tried_objdump;
  std::string path;
  std::string command;
  bool objdump_mode = false;
  // The second search overwrites `tried_nm`, so when both fail the message names the plain "nm"
  // with its prefix and extension.
  bool found = find_liveness_tool("gnm", tried_nm, path) || find_liveness_tool("nm", tried_nm, path);
  if (found) {
    command = path + " -p ";
    // Undefined symbols have no address, which would upset the column layout; the option keeps
    // them out for these targets.
    const tsystem system = target_system.system;
    if (dead_linux_target(system) || system == system_x86_64_win64 || system == system_aarch64_win64)
      command += "--defined-only ";
  } else if (dead_linux_target(target_system.system)) {
    found = find_liveness_tool("objdump", tried_objdump, path);
    if (found) {
      command = path + " -t ";
      objdump_mode = true;
    }
  }
  if (!found) {
    emit_message2_guarded(wpo_f_cannot_find_extract_symbol, tried_nm, tried_objdump);
    return;
  }
  const std::string& executable =
      active_module != nullptr && !compiler_status.is_executable ? active_module->shared_library_file_name
      : active_module != nullptr                                  ? active_module->executable_file_name
                                                                  : std::string();
  symbol_file_name = extract_file_path(executable) + "KZRWPO.SYM";
  const std::string full_command = command + shell_quote_ansistring(executable) + " > " + symbol_file_name;
  // The shell creates the symbol file through the redirection even if the tool then fails, hence
  // the removal on a nonzero exit code.
  const std::int32_t exit_code = run_shell_command(full_command);
  if (exit_code != 0) {
    std::remove(symbol_file_name.c_str());
    emit_message2_guarded(wpo_f_error_executing_exitcode_extract, full_command, std::to_string(exit_code));
    return;
  }
  read_symbol_file(full_command, objdump_mode);
}

void twpodeadcodeinfofromexternallinker::read_symbol_file(const std::string& command, bool objdump_mode) {
  listing = std::fopen(symbol_file_name.c_str(), "rb");
  shortstring line;
  if (listing == nullptr || !read_listing_line(line)) {
    emit_message1_guarded(wpo_e_error_during_reading_symbol, command);
    close_and_delete_listing();
    return;
  }
  // Preparation may read on: for objdump it replaces `line` with the first line that describes a
  // function. The loop below therefore handles `line` before it reads another.
  const bool prepared = objdump_mode ? prepare_objdump(line, command) : prepare_nm(line, command);
  if (!prepared) {
    close_and_delete_listing();
    return;
  }
  do {
    if (!(objdump_mode ? handle_objdump_line(line) : handle_nm_line(line))) break;
  } while (read_listing_line(line));
  close_and_delete_listing();
}

// Takes the columns from the first line. In "0000000000401000 T main" the first blank is at 17, so
// the type letter is at 18 and the name starts at 20. With function descriptors a dot precedes the
// name of the code symbol, and the name column moves to 21.
bool twpodeadcodeinfofromexternallinker::prepare_nm(const shortstring& first, const std::string& command) {
  if (dead_aix_system(host_system.system) && dead_aix_system(target_system.system) &&
      (first.empty() || !dead_hex_digit(first[1]))) {
    aix_mode = true;
    return true;
  }
  const int blank = first.pos(' ');
  type_column = blank + 1;
  name_column = type_column + 2 + (target_uses_function_descriptors() ? 1 : 0);
  if (blank == 0 || name_column > first.length()) {
    emit_message1_guarded(wpo_e_error_during_reading_symbol, command);
    return false;
  }
  return true;
}

// False stops the reading of the listing. A symbol that is not code is passed over with true.
bool twpodeadcodeinfofromexternallinker::handle_nm_line(const shortstring& line) {
  if (aix_mode) {
    aix_fields = dead_fields_of(line.view());
    // The code symbol carries a leading dot, which is cut off: ".main T ..." adds "main". Lines
    // with fewer than two fields are ignored.
    if (aix_fields.size() >= 2 && (aix_fields[1] == "T" || aix_fields[1] == "t") && !aix_fields[0].empty() &&
        aix_fields[0][0] == '.')
      add_live_symbol(shortstring(std::string_view(aix_fields[0]).substr(1)));
    aix_fields.clear();
    return true;
  }
  if (line.length() < name_column) {
    emit_message1_guarded(wpo_e_error_during_reading_symbol, "nm");
    return false;
  }
  const char type = line[type_column];
  // nm marks symbols in the text section with "T" when global and "t" when local; both count as
  // live.
  if (type != 'T' && type != 't') return true;
  // Without the dot just before the name column, the symbol is not the code entry and is skipped.
  if (target_uses_function_descriptors() && line[name_column - 1] != '.') return true;
  add_live_symbol(line.substr(name_column, 255));
  return true;
}

// Skips the heading lines until one holds " F .text" and takes the columns from it. With that
// match at 23, the "F" is at 24; a last blank at 48 puts the name at 49. A listing without such a
// line is an error.
bool twpodeadcodeinfofromexternallinker::prepare_objdump(shortstring& line, const std::string& command) {
  for (;;) {
    const int at = line.pos(" F .text");
    if (at > 0) {
      type_column = at + 1;
      const std::size_t last_blank = line.view().rfind(' ');
      // `rfind` counts from 0 while the columns count from 1: a blank at index 47 is column 48,
      // and the name follows at 49.
      name_column = static_cast<std::int32_t>(last_blank) + 2;
      // "F .text" takes seven characters, so the name has to start beyond them; otherwise the last
      // blank was not the one before the name.
      return type_column + 7 < name_column;
    }
    if (!read_listing_line(line)) {
      emit_message1_guarded(wpo_e_error_during_reading_symbol, command);
      return false;
    }
  }
}

bool twpodeadcodeinfofromexternallinker::handle_objdump_line(const shortstring& line) {
  // Blank lines are let through here, before the length test below would take them for a broken
  // listing.
  if (line.empty()) return true;
  if (line.length() < type_column) {
    emit_message1_guarded(wpo_e_error_during_reading_symbol, "objdump");
    return false;
  }
  if (line.substr(type_column, 7) == "F .text") add_live_symbol(line.substr(name_column, 255));
  return true;
}

// ---------------------------------------------------------------------------
// The class reference.

namespace {

twpocomponentbase* dead_construct() { return create<twpodeadcodeinfofromexternallinker>(); }
twpotype dead_info_kind() { return wpo_live_symbol_information; }
twpoptimizerswitches dead_switches() {
  twpoptimizerswitches s;
  s.include(cs_wpo_symbol_liveness);
  return s;
}
shortstring dead_section() { return shortstring(dead_section_name); }

// The first two conditions exclude each other, since without a local link the question of smart
// linking does not arise. Stripping is tested on its own, so it can add a second message.
void dead_validate_settings() {
  const tglobalswitches& g = initial_settings.global_switches;
  if (g.contains(cs_link_nolink) || g.contains(cs_link_on_target))
    emit_message_guarded(wpo_e_cannot_extract_symbol_liveness_information);
  else if (!g.contains(cs_link_smart))
    emit_message_guarded(wpo_e_collection_symbol_liveness_information);
  if (g.contains(cs_link_strip)) emit_message_guarded(wpo_e_cannot_extract_symbol_liveness);
}

}  // namespace

// Both switch entries point to the same function, so the two sets are equal and hold just
// `cs_wpo_symbol_liveness`.
const twpocomponentbase_class wpodeadcodeinfofromexternallinker_class_record = {
    twpodeadcodeinfofromexternallinker::static_class(), &dead_construct, &dead_info_kind, &dead_switches,
    &dead_switches, &dead_section, &dead_validate_settings};

}  // namespace qxc
