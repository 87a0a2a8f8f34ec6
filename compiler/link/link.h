// The linker driver: the one linker object of a compilation, the collecting
// of files and libraries from the modules, the file searches of the linkers,
// and the external linker and archiver.
//
// `TLinker` (what the modules give to the link: `add_module_files` with the
// link mask of the global link switches and the unit's flags, 09023 to 09027,
// every imported name of the module's import libraries to `add_import_symbol`
// and its ordered symbols to `add_ordered_symbol`; objects and libraries
// added by name; `reorder_entries` by library aliases and weights;
// `write_symbol_order_file`), the link flags `lf_always` ... `lf_shared` of
// the link lists, the linker class table (`register_linker_class`) and the
// one linker object of a compilation (`create_target_linker`,
// `free_target_linker`), the archiver descriptions (`link_initialisation`),
// the file searches `find_object_file`, `find_library_file`, `find_dll_file`
// (direct file tests: the directory cache does not see files written during
// the compilation; a rooted name is tried as it is first) and `file_crc32`;
// the hooks `linker_module_hooks` through which it reads the modules, their
// import libraries (`tlinkerimportsymbol`) and the smart-link object list
// (installed by `modules/modulecompile_link.cpp`).
//
// link_external.cpp: `TExternalLinker`: response and script file names,
// `find_utility` (09016), `response_file_argument`, `execute_tool` (through
// the installed tool runner; 09013, 09014) and script mode (`cs_link_nolink`,
// for the rest of the compilation), `make_static_library` (the archiver in
// calls of shell-quoted names below 2,047 characters with their quotes, a
// longer name alone; placeholders replaced in one pass, so that a name
// holding "$FILES" stays as it is; a failed packing is no success even when
// the finishing command only went into the script).
//
// link_internal.cpp, link_ldscript.cpp: `TInternalLinker`: the link without
// outside tools over the image of `exe_output_class` (`current_exe_output`
// while it runs): the check pass (09040 unknown part, 09041 unknown keyword),
// the load pass (READOBJECT, READSTATICLIBRARY, GROUP/ENDGROUP, ENTRYNAME,
// ISSHAREDLIBRARY, IMAGEBASE, STABS, SYMBOL, PROVIDE), the resolution, the
// order pass, the address and file-position passes (the image's crossed pass
// names), the separate debug file with its debug link, lines no pass handled
// (09042) and the sizes (09130 to 09133); every step after the load pass only
// while no error is counted; an executable gets mode 0755;
// `add_import_symbol` keeps the first of a name per library;
// `add_inputs_to_script`, `script_add_exe_sections`; `read_static_library`
// (archives, objects and shared objects, else a GNU ld script) and
// `read_ld_script` over `TScriptLexer` (OUTPUT_FORMAT, GROUP, AS_NEEDED, `-`
// options skipped, other statements passed over; an unreadable script 09047,
// a script named again while it is read 09048, more than 16 nested or 256
// scripts in one link 09049); the script lines: `split_script_line` reads
// keyword and parameter on long strings (nothing is cut), `script_quoted`
// writes a name so that it comes back as it was (double quotes, a doubled
// quote for one).
//
// Beyond the rule of link/, the internal linker (link_internal.cpp,
// link_ldscript.cpp) includes output/ (the image, object and archive readers
// and the map file it drives) and modules/fmodule.h (the import libraries it
// keeps); link.cpp includes modules/qxu.h for the unit flags (it includes
// only driver/), an exception still to be removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/classes/cclasses.h"
#include "driver/finput.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"
#include "driver/systems.h"

namespace qxc {

class tmodulebase;
class TSearchPathList;
class TExeOutput;           // output/ogbase.h
struct TExeOutput_class;    // output/ogbase.h
struct TObjInput_class;     // output/ogbase.h
class tobjectreader;        // output/owbase.h
struct tobjectreader_class; // output/owbase.h
class TScriptLexer;

// Link flags of the entries of a module's link lists: when an entry is
// linked (always, or with static, smart or shared linking).
inline constexpr std::uint32_t lf_always = 1;
inline constexpr std::uint32_t lf_static = 2;
inline constexpr std::uint32_t lf_smart = 4;
inline constexpr std::uint32_t lf_shared = 8;

// ---------------------------------------------------------------------------
// What the linker reads and takes of a module.  The modules and the
// assembler output lie above this folder, so the module compiler installs
// these at start-up (install_linker_module_hooks); a hook left nil answers
// as for a module with empty lists.

enum tmodulelinklist : std::uint8_t {
  mll_unit_object_files,        // the module's own objects (flag lf_static)
  mll_unit_static_libraries,    // its own smart-link library (flag lf_smart)
  mll_unit_shared_libraries,    // its own shared library (flag lf_shared)
  mll_other_object_files,       // named in the source ({$L})
  mll_other_static_libraries,   // named in the source ({$LINKLIB} of a static library)
  mll_other_shared_libraries,   // named in the source ({$LINKLIB}, imported libraries)
  mll_other_frameworks
};

enum tmodulelocalpath : std::uint8_t { mlp_object_path, mlp_library_path, mlp_framework_path };

// One name a module imports from a library, as its import-library list holds it.
struct tlinkerimportsymbol {
  std::string name;
  std::string mangled_name;
  std::int32_t ordinal = 0;
  bool is_variable = false;
};

struct tlinkermodulehooks {
  // The module being compiled; nil between modules.
  tmodulebase* (*current_module)() = nullptr;
  // The first of the loaded modules in load order; the others follow through `next`.
  tmodulebase* (*first_loaded_module)() = nullptr;
  // The module's mf_ flags (modules/qxu.h).
  std::uint32_t (*unit_flags)(tmodulebase* module) = nullptr;
  // Frees entries of the list from its front until one whose flags share a
  // bit with the mask, which is taken out too and whose name is returned; ""
  // when none is left.
  std::string (*take_first_matching)(tmodulebase* module, tmodulelinklist list, std::uint32_t mask,
                                     tfileposinfo* position) = nullptr;
  bool (*contains_name)(tmodulebase* module, tmodulelinklist list, const std::string& name) = nullptr;
  void (*add_name)(tmodulebase* module, tmodulelinklist list, const std::string& name, std::uint32_t flags) = nullptr;
  // The module's local search path; nil for none.
  TSearchPathList* (*local_path)(tmodulebase* module, tmodulelocalpath which) = nullptr;
  // The smart-link objects of the unit just assembled (filled by the assembler driver).
  TCmdStrList* (*smartlink_objects)() = nullptr;
  // The libraries the module imports from, in the order they were first
  // named, and the names imported from each.
  std::int32_t (*import_library_count)(tmodulebase* module) = nullptr;
  std::string (*import_library_name)(tmodulebase* module, std::int32_t library) = nullptr;
  std::int32_t (*import_symbol_count)(tmodulebase* module, std::int32_t library) = nullptr;
  tlinkerimportsymbol (*import_symbol_at)(tmodulebase* module, std::int32_t library, std::int32_t index) = nullptr;
  // The names of the symbols whose data the module wants kept in order.
  std::vector<std::string> (*ordered_symbol_names)(tmodulebase* module) = nullptr;
};

extern tlinkermodulehooks linker_module_hooks;

// The hooks, nil-safe.
tmodulebase* linker_current_module();
tmodulebase* linker_first_loaded_module();
std::uint32_t linker_unit_flags(tmodulebase* module);
std::string linker_take_first_matching(tmodulebase* module, tmodulelinklist list, std::uint32_t mask,
                                       tfileposinfo* position = nullptr);
bool linker_module_contains_name(tmodulebase* module, tmodulelinklist list, const std::string& name);
void linker_module_add_name(tmodulebase* module, tmodulelinklist list, const std::string& name,
                            std::uint32_t flags);
TSearchPathList* linker_module_local_path(tmodulebase* module, tmodulelocalpath which);
TCmdStrList* linker_smartlink_objects();
std::int32_t linker_import_library_count(tmodulebase* module);
std::string linker_import_library_name(tmodulebase* module, std::int32_t library);
std::int32_t linker_import_symbol_count(tmodulebase* module, std::int32_t library);
tlinkerimportsymbol linker_import_symbol_at(tmodulebase* module, std::int32_t library, std::int32_t index);
std::vector<std::string> linker_ordered_symbol_names(tmodulebase* module);

// ---------------------------------------------------------------------------
// The linker base.

// The base of every linker; on its own it produces nothing (09018, 09019, 09035).
class TLinker : public TObject {
  QXC_CLASS(TLinker, TObject)

  bool has_resources = false;  // a linked module carries resource files
  bool has_exports = false;    // a linked module has an exports clause
  sstring<20> sys_init_unit;   // chosen by init_startup_settings; empty in the base
  TCmdStrList* object_files;      // owned; refuses duplicates
  TCmdStrList* shared_lib_files;  // owned; refuses duplicates
  TCmdStrList* static_lib_files;  // owned; refuses duplicates
  TCmdStrList* framework_files;   // owned; refuses duplicates
  TCmdStrList* ordered_symbols;   // owned; accepts duplicates

  TLinker();
  ~TLinker() override;

  // Virtual operations in slot order.
  virtual void add_import_symbol(const std::string& library_name, const std::string& symbol_name,
                                 const std::string& mangled_name, std::int32_t ordinal, bool is_variable);
  virtual void init_startup_settings();
  virtual bool make_executable();
  virtual bool make_shared_library();
  virtual bool make_static_library();
  virtual void set_library_link_order();

  // Collecting.
  void add_module_files(tmodulebase* module);
  void add_object(const std::string& name, const std::string& unit_dir, bool is_unit,
                  const tfileposinfo& named_at = tfileposinfo{});
  void add_shared_library(const std::string& name);
  void add_shared_c_library(const std::string& name);
  void add_static_library(const std::string& name);
  void add_static_c_library(const std::string& name);
  void add_framework(const std::string& name);
  void add_ordered_symbol(const std::string& name);

  // For the target linkers.
  void reorder_entries(TCmdStrList& list);
  bool has_link_order_settings() const;
  // "symbol_order.kzr" in the executable output directory when written, else "".
  std::string write_symbol_order_file();
};

// A class reference of the linker family.
struct TLinker_class {
  const TClassInfo* info;
  TLinker* (*create)();
};
extern const TLinker_class TLinker_record;

// The class table, one entry per tlink value, nil until a target unit registers.
extern const TLinker_class* linker_classes[tlink_count];
void register_linker_class(tlink id, const TLinker_class* linker_class);

// The linker of the compilation, from create_target_linker to free_target_linker.
extern TLinker* active_linker;

void create_target_linker();
void free_target_linker();

// ---------------------------------------------------------------------------
// File searches of the linkers: the name to use (adapted for scripts); they
// never raise.

std::string find_object_file(const std::string& name, const std::string& unit_dir, bool is_unit,
                             const tfileposinfo& named_at = tfileposinfo{});
// The result tells whether the file was found; `found` is the name either way.
bool find_library_file(const std::string& name, const std::string& prefix, const std::string& ext,
                       std::string& found);
bool find_dll_file(const std::string& name, std::string& found);
// CRC-32 of the whole file; 0 (and an error) when it cannot be opened.
std::uint32_t file_crc32(const std::string& file_name);

// ---------------------------------------------------------------------------
// The external linker and archiver.

class TExternalLinker : public TLinker {
  QXC_CLASS(TExternalLinker, TLinker)

  shortstring exe_commands[3];
  shortstring dll_commands[3];
  shortstring debug_commands[3];
  // Names that come from the source file's name and the user's options are
  // kept whole (long strings), never cut.
  std::string response_file_name;
  std::string script_file_name;
  std::string extra_options;
  std::string dynamic_linker;

  // The file names, set_default_commands, then the user's extra options and
  // dynamic linker.  A target linker that adds to its construction
  // overrides after_construction and calls this one first.
  void after_construction() override;

  virtual void set_default_commands();

  // The base name followed by the compiler's process id.
  static std::string unique_file_name(const std::string& base_name);
  // The name to run: the full path when found; 09016 and script mode when not.
  std::string find_utility(const std::string& tool_name);
  // The shell's expansion of the response file, or its lines read here.
  std::string response_file_argument(const std::string& file_name);
  // Runs the tool (or records it in the script in script mode); false when
  // it could not be started or failed.
  bool execute_tool(const std::string& program, const std::string& arguments, bool name_output,
                    bool through_shell);
  // Packs the current unit's smart-link objects with the target's archiver.
  bool make_static_library() override;
  // The next names from `position` behind a blank and the prefix each, the
  // names' text shorter than max_length; a single longer name goes alone.
  std::string next_file_group(std::int32_t max_length, TCmdStrListItem*& position, const std::string& prefix);
};

// ---------------------------------------------------------------------------
// The internal linker: it links without outside tools, interpreting a link
// script that the target writes in the compiler's own script language.
//
// A script line is a keyword, a blank and at most one parameter; an empty
// line or one that begins with "#" is a comment.  Names that hold blanks or
// quotes are written in double quotes, a doubled quote standing for one
// (script_quoted), which is how the line reader takes them back.

// One line taken apart: the keyword, the parameter (trimmed, and without
// the parentheses around it unless it was quoted) and what follows it.
struct tscriptline {
  std::string keyword;
  std::string parameter;
  std::string rest;
};
bool is_script_comment_line(std::string_view line);
tscriptline split_script_line(std::string_view line);
// The name as one parameter of a script line.
std::string script_quoted(std::string_view name);

class TInternalLinker : public TLinker {
  QXC_CLASS(TInternalLinker, TLinker)

  TInternalLinker();
  ~TInternalLinker() override;

  void add_import_symbol(const std::string& library_name, const std::string& symbol_name,
                         const std::string& mangled_name, std::int32_t ordinal, bool is_variable) override;
  bool make_executable() override;
  bool make_shared_library() override;

  // The target fills link_script.
  virtual void set_default_script() = 0;
  // Every object file becomes a READOBJECT line and every static library a
  // READSTATICLIBRARY line (both lists are emptied); with the flag, every
  // shared library is looked up as a static C library.
  virtual void add_inputs_to_script(bool shared_as_static);
  // The sizes of the image's ".text", ".data" and ".bss" (0 without one).
  virtual std::uint64_t text_section_size(TExeOutput* output);
  virtual std::uint64_t data_section_size(TExeOutput* output);
  virtual std::uint64_t bss_section_size(TExeOutput* output);
  // Whether the script line of that index (from 0) is one the target's
  // image writer reads itself: neither checked nor reported unhandled.
  virtual bool is_target_option_line(std::size_t index) const;

  // For each of the comma-separated names an EXESECTION block that takes
  // the input sections of that name and those that begin with it.
  void script_add_exe_sections(std::string_view names);
  // Reads a library file (READSTATICLIBRARY and the files of an ld
  // script's GROUP): an archive, an object or shared object, or else an ld
  // script.
  void read_static_library(const std::string& name, bool as_needed);
  // Follows the GROUP lists of a GNU ld script; what else the script says
  // is skipped.  A script that cannot be read to its end is an error (09047).
  void read_ld_script(const std::string& name, TScriptLexer& lexer);

  // The link: true in every case; failures show in the error count.
  bool run_link(const std::string& output_name);

  const TExeOutput_class* exe_output_class = nullptr;
  const TObjInput_class* object_input_class;
  const tobjectreader_class* archive_reader_class = nullptr;
  TKZObjectList* static_libraries;    // owned, of TStaticLibrary, in the order met
  TKZHashObjectList* import_libraries; // owned, of TImportLibrary
  // The library lists being filled; the last is the current one.
  std::vector<TKZObjectList*> group_stack;
  TCmdStrList* link_script;  // owned
  std::int32_t line_count = 0;
  std::vector<std::uint8_t> handled_lines;  // one flag per script line
  bool is_shared_library = false;
  bool stabs_requested = false;

 private:
  // The ld scripts being read, innermost last: a script that names one of
  // them again is refused rather than read without end.
  std::vector<std::string> open_ld_scripts_;
  std::int32_t ld_scripts_read_ = 0;

  void check_script();
  void load_pass(TExeOutput* output);
  void order_pass(TExeOutput* output);
  void address_pass(TExeOutput* output);
  void file_position_pass(TExeOutput* output);
  void read_object_line(TExeOutput* output, const std::string& name);
  void report_unhandled_lines();
  void report_sizes(TExeOutput* output);
};

// The image of the link in progress; nil outside a link.  Its map file is
// `exemap` (output/ogmap.h).
extern TExeOutput* current_exe_output;

// The tokens of a GNU ld script.
enum tscripttokenkind : std::uint8_t { stk_end, stk_error, stk_name, stk_string, stk_number, stk_operator };

class TScriptLexer : public TObject {
  QXC_CLASS(TScriptLexer, TObject)

  // Takes a copy of the reader's whole input.
  explicit TScriptLexer(tobjectreader* reader);
  explicit TScriptLexer(std::string_view text);

  void next_token();
  // Reads the next token when the current one is that operator character.
  void skip(char c);
  // The same, telling whether it was there.
  bool check_for(char c);
  // When the current token is a name equal to the text (letter case
  // counts), reads the next token and returns true.
  bool check_for_name(std::string_view text);
  bool is_operator(char c) const;

  tscripttokenkind token = stk_end;
  // The name, the string without its quotes, the number or the operator.
  std::string token_text;
  std::int32_t line = 1;

 private:
  bool at(std::size_t offset, char c) const;

  std::string buffer;
  std::size_t position = 0;
};

// ---------------------------------------------------------------------------
// Unit life cycle.

// Registers the archiver descriptions.
void link_initialisation();
// The linker of the compilation freed, the class table and the module hooks
// empty, the process id asked again.
void reset_link_state();
void reset_link_external_state();

}  // namespace qxc
