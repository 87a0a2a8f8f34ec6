// The NetWare internal linker: the link script of an NLM, with the options
// of the directives and of the linker-option text, and the imports of the
// prelude.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "formats/ognlm.h"
#include "output/owar.h"
#include "targets/t_nwm.h"

namespace qxc {

namespace {

// Serves both as the size written when none was asked for and as the floor for a size that was.
constexpr std::uint32_t netware_least_stack = 32768;

// Text made up only of blanks gives an empty string; past that test a last non-blank is sure to
// exist. The caller can widen the set of blanks, as the import file reader does for carriage
// returns.
std::string netware_trimmed(std::string_view text, std::string_view blanks = " \t") {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return std::string();
  const std::size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

// The blank-separated words of a line.
std::vector<std::string> netware_words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    // Trailing blanks end the scan with `start` equal to `at`, so no empty word is added: " SYMBOL
    // etext " gives "SYMBOL" and "etext".
    if (at > start) words.emplace_back(line.substr(start, at - start));
  }
  return words;
}

std::string netware_first_word(std::string_view line) {
  const std::vector<std::string> words = netware_words(line);
  return words.empty() ? std::string() : words[0];
}

void netware_progress(const std::string& text) { report_message_text(vl_debug, text); }

// Selects the default prelude and the REENTRANT line; the rest of the script is the same for both
// runtimes.
bool netware_is_libc() { return target_system.system == system_i386_netwlibc; }

std::string netware_quoted(const std::string& text) { return "\"" + text + "\""; }

// The layout of the two images and the loader tables.
constexpr const char* netware_text_lines[] = {
    "EXESECTION .text",     "  SYMBOL __text_start__", "  OBJSECTION .text*",     "  SYMBOL ___CTOR_LIST__",
    "  SYMBOL __CTOR_LIST__", "  LONG -1",             "  OBJSECTION .ctor*",     "  LONG 0",
    "  SYMBOL ___DTOR_LIST__", "  SYMBOL __DTOR_LIST__", "  LONG -1",             "  OBJSECTION .dtor*",
    "  LONG 0",             "  SYMBOL etext",          "ENDEXESECTION"};
// The .bss section stands in the same table as .data so that its symbols are entered as data too.
constexpr const char* netware_data_lines[] = {
    "EXESECTION .data",   "  SYMBOL __data_start__", "  OBJSECTION .data*",    "  OBJSECTION .kzr*",
    "  SYMBOL edata",     "  SYMBOL __data_end__",   "ENDEXESECTION",          "EXESECTION .bss",
    "  SYMBOL __bss_start__", "  OBJSECTION .bss*",  "  SYMBOL __bss_end__",   "ENDEXESECTION"};
// The symbols here are only written to the script. They are not entered into the link-script
// symbols, since this table is passed with `Section_other`.
constexpr const char* netware_table_lines[] = {
    "EXESECTION .imports", "  SYMBOL __imports_start__", "  OBJSECTION .imports*", "  SYMBOL __imports_end__",
    "ENDEXESECTION",       "EXESECTION .modules",        "  SYMBOL __modules_start__", "  OBJSECTION .modules*",
    "  SYMBOL __modules_end__", "ENDEXESECTION",         "EXESECTION .exports",     "  SYMBOL __exports_start__",
    "  OBJSECTION .exports*", "  SYMBOL __exports_end__", "ENDEXESECTION",          "EXESECTION .reloc",
    "  SYMBOL __reloc_start__", "  OBJSECTION .reloc*",  "  SYMBOL __reloc_end__",  "ENDEXESECTION",
    "EXESECTION .xdc",     "  OBJSECTION .xdc*",         "ENDEXESECTION",           "EXESECTION .custom",
    "  OBJSECTION .custom*", "ENDEXESECTION",            "EXESECTION .messages",    "  OBJSECTION .messages*",
    "ENDEXESECTION",       "EXESECTION .help",           "  OBJSECTION .help*",     "ENDEXESECTION",
    "EXESECTION .rdata",   "  SYMBOL ___RUNTIME_PSEUDO_RELOC_LIST__", "  SYMBOL __RUNTIME_PSEUDO_RELOC_LIST__",
    "  OBJSECTION .rdata_runtime_pseudo_reloc", "  SYMBOL ___RUNTIME_PSEUDO_RELOC_LIST_END__",
    "  SYMBOL __RUNTIME_PSEUDO_RELOC_LIST_END__", "  OBJSECTION .rdata*", "  OBJSECTION .rodata*",
    "ENDEXESECTION",       "EXESECTION .pdata",          "  OBJSECTION .pdata",     "ENDEXESECTION"};
// One comma-separated list, the form in which it is handed to `script_add_exe_sections`; the
// pieces join without blanks, so a new piece must keep the comma between names.
constexpr const char* netware_prefixed_sections =
    ".edata,.rsrc,.gnu_debuglink,.debug_aranges,.debug_pubnames,.debug_info,.debug_abbrev,.debug_line,"
    ".debug_frame,.debug_str,.debug_loc,.debug_macinfo,.debug_weaknames,.debug_funcnames,.debug_typenames,"
    ".debug_varnames,.debug_ranges";
constexpr const char* netware_stabs_lines[] = {"EXESECTION .stab",   "  OBJSECTION .stab",    "ENDEXESECTION",
                                               "EXESECTION .stabstr", "  OBJSECTION .stabstr", "ENDEXESECTION",
                                               "STABS",              "SYMBOLS"};

// The length is deduced from the array type, so a line added to a table is counted without
// changing a number elsewhere.
template <std::size_t N>
constexpr std::size_t netware_count(const char* const (&)[N]) {
  return N;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

TInternalLinkerNetware::TInternalLinkerNetware() {
  // The three records choose the image writer, the object reader and the archive reader, so they
  // must be set before anything is read.
  exe_output_class = &TNLMexeoutput_record;
  object_input_class = &TNLMCoffObjInput_record;
  archive_reader_class = &tarobjectreader_record;
  // The symbol table is a global, not a member: a table left by an earlier linker is freed and a
  // fresh one takes its place, so no symbols carry over from one link to the next.
  free_object(netware_script_symbols);
  netware_script_symbols = create<TKZHashList>();
}

// Clears the global as well, so nothing keeps a dangling pointer. As the table is shared, only one
// linker of this class can be in use at a time.
TInternalLinkerNetware::~TInternalLinkerNetware() { free_and_nil(netware_script_symbols); }

bool TInternalLinkerNetware::make_shared_library() {
  report_message_text(vl_error, "Make shared library not supported for netware");
  return false;
}

// Called by `set_default_script` after the inputs and before the image base. Being virtual, it
// lets a derived linker name another entry without repeating the script.
void TInternalLinkerNetware::add_entry_lines() {
  if (is_shared_library) link_script->append_string("ISSHAREDLIBRARY");
  link_script->append_string("ENTRYNAME _Prelude");
}

// Covers everything after the layout, so the directive lines, STACKSIZE and REENTRANT count as
// well as the user's options. Until the script is made the limit is SIZE_MAX, and no real index
// reaches it.
bool TInternalLinkerNetware::is_target_option_line(std::size_t index) const { return index >= first_option_line_; }

// ---------------------------------------------------------------------------
// Linker options.

std::vector<std::string> TInternalLinkerNetware::option_parts() {
  // The result has at least one part, and empty parts are kept, so callers must test before
  // reading the first character. "STACK 65536; @nlm.opt" gives "STACK 65536" and "@nlm.opt".
  std::vector<std::string> parts;
  std::string_view text(linker_option_text);
  while (true) {
    const std::size_t semicolon = text.find(';');
    // Without a further semicolon the count is `npos`, and `substr` takes the rest of the text.
    parts.push_back(netware_trimmed(text.substr(0, semicolon)));
    if (semicolon == std::string_view::npos) break;
    text.remove_prefix(semicolon + 1);
  }
  return parts;
}

bool TInternalLinkerNetware::read_options_file(const std::string& name, std::vector<std::string>& lines) {
  // The name is tried as it stands first; only then is the include path searched, which puts the
  // place it found into `found`.
  std::string found = name;
  if (!file_exists_verbose(name, false) &&
      (include_search_path == nullptr || !include_search_path->locate_file(name, true, found))) {
    bool reported = false;
    // The same file is asked for twice in a link, once for the prelude and once for the option
    // lines; the list of missing names keeps the error from being given both times.
    for (const std::string& missing : missing_option_files_) reported |= missing == name;
    if (!reported) {
      missing_option_files_.push_back(name);
      report_message_text(vl_error, "linker options file \"" + name + "\" not found");
    }
    return false;
  }
  std::ifstream in(found, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so the carriage return of a CR LF line end is still there
    // and would become part of the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Longer lines are cut to their first 255 bytes.
    lines.push_back(line.substr(0, 255));
  }
  return true;
}

// The first part that yields a name wins. A missing options file is passed over, and the search
// goes on with the next part.
std::string TInternalLinkerNetware::find_prelude_name() {
  for (const std::string& part : option_parts()) {
    std::string name;
    if (!part.empty() && part[0] == '@') {
      std::vector<std::string> lines;
      if (!read_options_file(part.substr(1), lines)) continue;
      for (const std::string& line : lines) {
        const std::vector<std::string> words = netware_words(line);
        // In a file the keyword matches in any case, while in the option text it must be upper
        // case. The first PRELUDE line ends the search of its file; if it has no name after it,
        // the next part is tried.
        if (!words.empty() && upcase_ansistring(words[0]) == "PRELUDE") {
          name = words.size() > 1 ? words[1] : std::string();
          break;
        }
      }
    } else {
      const std::vector<std::string> words = netware_words(part);
      if (words.size() > 1 && words[0] == "PRELUDE") name = words[1];
    }
    if (!name.empty()) return name;
  }
  return netware_is_libc() ? "libcpre" : "nwpre";
}

TInternalLinkerNetware::tgivenoptions TInternalLinkerNetware::add_linker_option_lines() {
  tgivenoptions given;
  const auto add = [&](const std::string& line) {
    // Empty lines and lines starting with "#" stay out of the script. Everything else is appended,
    // a PRELUDE line included, and `is_target_option_line` covers it.
    if (line.empty() || line[0] == '#') return;
    link_script->append_string(line);
    // Only the keyword is upper-cased for the comparison; the line itself goes into the script as
    // written.
    const std::string word = upcase_ansistring(netware_first_word(line));
    if (word == "COPYRIGHT") given.copyright = true;
    if (word == "SCREENNAME") given.screen_name = true;
    if (word == "THREADNAME") given.thread_name = true;
    if (word == "VERSION") given.version = true;
    if (word == "DESCRIPTION") given.description = true;
    // Either spelling counts as a given stack size and suppresses the default STACKSIZE line.
    if (word == "STACK" || word == "STACKSIZE") given.stack_size = true;
  };
  for (const std::string& part : option_parts()) {
    if (!part.empty() && part[0] == '@') {
      std::vector<std::string> lines;
      if (!read_options_file(part.substr(1), lines)) continue;
      for (const std::string& line : lines) add(line);
    } else {
      add(part);
    }
  }
  return given;
}

// ---------------------------------------------------------------------------
// The script.

void TInternalLinkerNetware::add_script_symbol_lines(const char* const* lines, std::size_t count,
                                                     TsecType kind) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string line = lines[i];
    link_script->append_string(line);
    // The line is written in any case; only its symbol is left out of the table.
    if (kind == Section_other) continue;
    const std::vector<std::string> words = netware_words(line);
    // "  SYMBOL etext" splits into two words, and "etext" is entered with the given kind; "  LONG
    // -1" also has two words but fails the keyword test.
    if (words.size() == 2 && words[0] == "SYMBOL") enter_netware_script_symbol(words[1], kind);
  }
}

void TInternalLinkerNetware::add_prelude_imports() {
  // The import file follows the prelude in use: "nwpre.o" leads to "nwpre.imp".
  // `prelude_object_name` must therefore be set before this call.
  const std::string import_file = change_file_ext(prelude_object_name, ".imp");
  std::string found;
  if (library_search_path == nullptr || !library_search_path->locate_file(import_file, true, found)) {
    // Without the file an error is reported and no import is entered; the script itself is already
    // complete by then.
    report_message_text(vl_error, import_file + " not found");
    return;
  }
  std::ifstream in(found, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Files written on the target end their lines with a carriage return.
    const std::string name = netware_trimmed(line.substr(0, 255), " \t\r");
    // Blank lines and lines starting with "#" name no routine.
    if (name.empty() || name[0] == '#') continue;
    add_import_symbol("!clib", name, name, 0, false);
  }
}

// Builds the whole script in the order it will be read: prelude, objects, archives, entry, layout,
// options. The object and static library lists are emptied on the way, so it can be run only once
// for a set of inputs.
void TInternalLinkerNetware::set_default_script() {
  TCmdStrList& script = *link_script;
  prelude_object_name = find_prelude_name();
  if (prelude_object_name.empty()) report_internal_error(201103271);
  // "nwpre" becomes "nwpre.o", while a name that already has a dot, such as "my.obj", is kept.
  if (prelude_object_name.find('.') == std::string::npos) prelude_object_name += ".o";
  const std::string prelude = find_object_file(prelude_object_name, "", false);
  netware_progress("adding init Object File " + prelude);
  script.append_string("READOBJECT " + script_quoted(prelude));
  while (!object_files->is_empty()) {
    const std::string name = object_files->take_first();
    if (name.empty()) continue;
    netware_progress("adding Object File " + name);
    script.append_string("READOBJECT " + script_quoted(name));
  }
  while (!static_lib_files->is_empty()) {
    const std::string name = static_lib_files->take_first();
    if (name.empty()) continue;
    netware_progress("adding StaticLibFile " + name);
    script.append_string("READSTATICLIBRARY " + script_quoted(name));
  }
  // The entry lines name a library themselves.
  add_entry_lines();
  // The image is laid out from address zero.
  script.append_string("IMAGEBASE $00000000");
  script.append_string("HEADER");
  add_script_symbol_lines(netware_text_lines, netware_count(netware_text_lines), Section_text);
  add_script_symbol_lines(netware_data_lines, netware_count(netware_data_lines), Section_data);
  add_script_symbol_lines(netware_table_lines, netware_count(netware_table_lines), Section_other);
  script_add_exe_sections(netware_prefixed_sections);
  add_script_symbol_lines(netware_stabs_lines, netware_count(netware_stabs_lines), Section_other);
  // An empty line between the layout and the options.
  script.append_item(create<TCmdStrListItem>(std::string()));
  // Lines are counted from zero, so the count taken right after the empty line is the index of the
  // first option line. Taken earlier or later, it would make the script reader judge the wrong
  // lines.
  first_option_line_ = static_cast<std::size_t>(script.count);
  // The user's options go in first and report what they gave; the directives below fill only the
  // gaps, so an option takes precedence over a directive.
  const tgivenoptions given = add_linker_option_lines();
  const std::string copyright_text = netware_copyright_text.str();
  const std::string screen = netware_screen_name.str();
  const std::string thread = netware_thread_name.str();
  const std::string description = description_text.str();
  if (!given.copyright && !copyright_text.empty()) script.append_string("COPYRIGHT " + netware_quoted(copyright_text));
  if (!given.screen_name && !screen.empty()) script.append_string("SCREENNAME " + netware_quoted(screen));
  if (!given.thread_name && !thread.empty()) script.append_string("THREADNAME " + netware_quoted(thread));
  // Unlike the texts, the version has no empty state, so it is written whenever no option gave
  // one. Its numbers are separated by blanks here, not by commas as in the definition file of
  // nlmconv.
  if (!given.version)
    script.append_string("VERSION " + std::to_string(version_major) + " " + std::to_string(version_minor) + " " +
                         std::to_string(version_revision));
  if (!given.description && !description.empty()) script.append_string("DESCRIPTION " + netware_quoted(description));
  if (!given.stack_size) {
    std::uint32_t size = netware_least_stack;
    // Without an explicit size the result is 32768, whatever `stack_size` holds. With one, 16384
    // is raised to 32768 in the global too, and 65536 is written as it is.
    if (max_stack_size_given) {
      if (stack_size < netware_least_stack) stack_size = netware_least_stack;
      size = stack_size;
    }
    script.append_string("STACKSIZE " + std::to_string(size));
  }
  if (netware_is_libc()) script.append_string("REENTRANT");
  // Adds no script lines, only import symbols, and relies on the prelude name settled at the top.
  add_prelude_imports();
}

const TLinker_class TInternalLinkerNetware_record{TInternalLinkerNetware::static_class(),
                                                  []() -> TLinker* { return create<TInternalLinkerNetware>(); }};

}  // namespace qxc
