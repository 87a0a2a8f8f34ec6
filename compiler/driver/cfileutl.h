// File utilities: the directory cache and the file searches along search
// paths, search-path lists, file-name conversions between host and target,
// shell quoting and the starting of external programs.
//
// The directory cache, `TSearchPathList` and file search, file-name
// utilities; quoting of command lines and running programs
// (`cfileutl_exec.cpp`), and the tool runner `ttoolrunner` through which the
// linkers, the resource compiler run and the external assembler start every
// program (`tool_runner`, `install_tool_runner`; the real one starts
// processes, a test installs one that records).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/classes/cclasses.h"  // TCmdStrList, TKZHashObject, TKZHashList
#include "driver/shortstr.h"

namespace qxc {

// From driver/systems.h.
enum tsystem : std::uint8_t;
enum tscripttype : std::uint8_t;

// ---------------------------------------------------------------------------
// File attributes of directory listings.

inline constexpr std::uint32_t file_attr_directory = 0x10;
inline constexpr std::uint32_t file_attr_archive = 0x20;
inline constexpr std::uint32_t file_attr_any = 0x1FF;  // every kind of entry

// ---------------------------------------------------------------------------
// Directory cache.

// The entry data of a cached directory on a case-aware host (names keep
// their case but compare without it): the name as listed.
struct TCachedDirectoryEntry {
  std::string listed_name;
  std::uint32_t attributes = 0;
};

// One directory of the cache, entered in the cache's directory list under its
// path.  `entries` maps an entry name to its data: on a case-sensitive host
// the name as listed with the attribute bits as data, on a case-aware host
// the lower-case name with a TCachedDirectoryEntry (owned), otherwise the
// lower-case name with the attribute bits.  A listed entry always has the
// archive bit, so a zero data value means "not listed".
class TCachedDirectory : public TKZHashObject {
  QXC_CLASS(TCachedDirectory, TKZHashObject)

  TKZHashList* entries;
  bool valid = false;  // `entries` holds a reading of the directory
  // The directory path in full.  The name in the owner list is a short
  // string; a path longer than 255 characters is kept in a list of its own
  // (`owner_list` nil) so that no two directories ever share a name.
  std::string path;
  // How `entries` stores its data (exact names, lower-case names, lower-case
  // names with records), fixed when the directory is read so that a later
  // change of the host description cannot make it misread its own data.
  std::uint8_t entries_kind = 0;

  TCachedDirectory(TKZHashObjectList* owner_list, const std::string& path);
  ~TCachedDirectory() override;

  // True when the entries may answer questions (reading them first when
  // needed); false when the current settings disable the directory cache.
  bool try_use_cache();
  // Reads the directory unless that was done already.
  void force_use_cache();
  void reload();
  // The attribute bits of a listed entry; 0 when the name is not listed.
  std::uint32_t entry_attributes(std::string_view name) const;
  bool file_exists(const std::string& name);
  bool directory_exists(const std::string& name);
  // Case-aware hosts only (false elsewhere): whether a file of that name in
  // any case exists; `found` receives the name as the directory lists it.
  bool file_exists_case_aware(const std::string& search_path, const std::string& name, std::string& found);
  void free_entries();
};

// The state of a walk over a cached directory.
struct TCachedSearchRec {
  std::string name;
  std::uint32_t attributes = 0;
  std::string pattern;  // the file-name part of the pattern (not matched)
  TCachedDirectory* cached_dir = nullptr;
  std::int32_t entry_index = 0;
};

// The single cache of directory listings.  Every directory is read at most
// once and never invalidated.
class TDirectoryCache : public TObject {
  QXC_CLASS(TDirectoryCache, TObject)

  TKZHashObjectList* directories;  // owns its TCachedDirectory objects
  // Directories whose path is longer than a short string (owned).
  std::vector<TCachedDirectory*> long_path_directories;

  TDirectoryCache();
  ~TDirectoryCache() override;

  // The cached directory of a path ("./" for the empty path), created (not
  // yet read) when absent.
  TCachedDirectory* directory_for(const std::string& path);
  bool file_exists(const std::string& file);
  bool directory_exists(const std::string& dir);
  bool file_exists_case_aware(const std::string& search_path, const std::string& name, std::string& found);
  // Walks every entry of the pattern's directory in listing order (the
  // directory is read even when the cache is disabled); the pattern's name
  // part is not matched: callers filter.
  bool find_first(const std::string& pattern, TCachedSearchRec& walk);
  bool find_next(TCachedSearchRec& walk);
  bool find_close(TCachedSearchRec& walk);
};

// Exists from init_file_utilities to done_file_utilities.
extern TDirectoryCache* directory_cache;

// ---------------------------------------------------------------------------
// File tests and searches.  `allow_cache` chooses between the directory cache
// and direct tests of the file system.  The tries are reported at the
// verbosity level of tried files.

bool file_exists_verbose(const std::string& file, bool allow_cache);
// The empty name answers true; other names are made absolute first.
bool directory_exists_cached(const std::string& dir, bool allow_cache);
// Tries the name in `path` in the letter cases the host needs; on failure
// `found` is the bare name.
bool file_exists_any_case(const std::string& path, const std::string& name, bool allow_cache, std::string& found);
// Searches along a text of directories separated by ':' or ';' (a rooted
// name is first tried as it is).
bool find_file_in_path_text(const std::string& name, const std::string& path_text, bool allow_cache,
                            std::string& found);
// Along the compiler's directory, then along PATH.
bool find_program_file(const std::string& name, bool allow_cache, std::string& found);
// find_program_file with the host's executable extension.
bool find_executable(const std::string& name, bool allow_cache, std::string& found);
// An external tool by its full file name: along the utilities directory
// (-FD) when one is set, then along PATH, without the directory cache.
bool find_external_tool(const std::string& name, std::string& found);
// "Path "<dir>" not found" at the level of tried files.
void report_missing_path(const std::string& dir);

// ---------------------------------------------------------------------------
// Search-path lists: directories in the form of adapt_directory_path (host
// separators, trailing separator), without duplicates.

class TSearchPathList : public TCmdStrList {
  QXC_CLASS(TSearchPathList, TCmdStrList)

  TSearchPathList();

  // The first directory in which file_exists_any_case finds the name; on
  // failure `found` is the name.
  bool locate_file(const std::string& name, bool allow_cache, std::string& found) const;
  void extend_from_path_text(const std::string& text, bool add_first);
  // Adds the existing directories named by a text of items separated by ';'
  // or ':' (path macros expanded, items may be single-quoted, "=dir" is
  // relative to `base`, '*' stands for every subdirectory).  With add_first
  // the items end up at the front in the order the text names them.
  void extend_from_path_text_relative(const std::string& base, const std::string& text, bool add_first);
  void extend_from_list(const TCmdStrList& other, bool add_first);
  // With add_first: an equal entry is removed and the directory goes to the
  // front; otherwise it is appended unless an entry equal to it without
  // regard to ASCII case is present.
  void add_one_directory(const std::string& dir, bool add_first);
};

// ---------------------------------------------------------------------------
// File names.

// The host form of a directory: host separators, a trailing separator,
// "./" becomes empty without allow_dot, lower case on a host whose file
// names are neither case-sensitive nor case-aware.
std::string adapt_directory_path(std::string_view path, bool allow_dot);
// The same for the target (no separator is added after ':').
std::string adapt_directory_path_to_target(std::string_view path, bool allow_dot);
std::string adapt_file_name_to_host(std::string_view name);
std::string adapt_file_name_to_target(std::string_view name);
std::string backslashes_to_slashes(std::string_view text);
// Starts with '/' or '\'.
bool is_rooted_path(std::string_view name);
// The process's current directory with a trailing separator, read once.
const std::string& current_directory_path();
// ":" for classic Mac OS, otherwise "." and the system's separator.
std::string current_dir_relative_path(tsystem system);
void split_at_first_blank(std::string_view command, std::string& program, std::string& parameters);
// Removes the directory (a trailing separator is dropped first).
bool remove_directory(std::string_view path);
std::string assign_path_unchanged(std::string_view path);

// Classic Mac OS paths: the volume name of full paths and the translation of
// Unix and DOS paths.
inline constexpr const char* classic_mac_volume_name = "{Boot}";
std::string translate_path_to_classic_mac(std::string_view path);

// Splitting of names at the host separator ('/'): the directory part with its
// trailing separator, the name after it, the extension with its dot (empty
// when the name has none).
std::string extract_file_path(std::string_view name);
std::string extract_file_name(std::string_view name);
std::string extract_file_ext(std::string_view name);
// The name with its extension replaced by `ext` (or `ext` appended).
std::string change_file_ext(std::string_view name, std::string_view ext);
// The name made absolute against the current directory, with "." and ".."
// elements and repeated separators removed; a trailing separator stays.
std::string expand_file_name(std::string_view name);

// ---------------------------------------------------------------------------
// Quoting for the command shell.

// The script style for quoting and starting programs: the target's script
// type when linking on the target, else the host's.
tscripttype current_script_style();
// The text as one shell argument of that style: unchanged when it holds no
// character that needs quoting, otherwise quoted (single quotes for Unix
// shells, double quotes for the other styles).
std::string shell_quote_ansistring_for_style(std::string_view text, tscripttype style);
std::string shell_quote_ansistring(std::string_view text);
// The same on short strings; raises EConvertError when the quoted form does
// not fit in 255 characters (a cut would lose the closing quote).
shortstring shell_quote_shortstring(const shortstring& text);
// Rewrites a Unix-shell command line (single quotes, double quotes and
// backslash escapes) for split_command_line_arguments: every quoted part in
// double quotes when it needs them.
std::string requote_single_quoted_parts(std::string_view command);

// ---------------------------------------------------------------------------
// Starting programs.

// The argument splitter of direct starts: arguments are separated by blanks,
// tabs and line ends; a run between double quotes belongs to one argument
// without its quotes; backslashes are literal except before a double quote,
// where 2n backslashes give n and the quote keeps its meaning, and 2n+1 give
// n and a literal quote.
std::vector<std::string> split_command_line_arguments(std::string_view command_line);
// Starts the program with the command line split into arguments (re-quoted
// first for the Unix script style) and returns its exit code.  A program that
// cannot be started or ends with 127 raises EOSError.
std::int32_t run_program_with_arguments(const std::string& program, const std::string& command_line);
// The same with ready arguments, passed as they are.
std::int32_t run_program_with_argument_list(const std::string& program, const std::vector<std::string>& arguments);
// Runs the command through "/bin/sh -c" and returns the shell's exit status
// (128 + the signal number when a signal ended it; -1 when no process could
// be created; 1 for an empty command, which starts nothing).
std::int32_t run_shell_command(const std::string& command);

// ---------------------------------------------------------------------------
// The tool runner: every program that a linker or the external assembler
// starts goes through the installed runner, so that a run can be replaced
// (a test records the commands instead of running them).

class ttoolrunner {
 public:
  virtual ~ttoolrunner() = default;
  // Runs the program with the parameters and returns its exit code; raises
  // EOSError when it cannot be started.  Through the shell, the quoted
  // program name and the parameters are one shell command; otherwise the
  // parameters are split into arguments.  A link step makes the library or
  // executable of the compilation.
  virtual std::int32_t run_tool(const std::string& program, const std::string& parameters, bool through_shell,
                                bool link_step) = 0;
};

// The installed runner; the one that starts real processes by default.
ttoolrunner& tool_runner();
// Installs the runner (nil: the real one again) and returns the one before.
ttoolrunner* install_tool_runner(ttoolrunner* runner);

// ---------------------------------------------------------------------------
// Unit life cycle.

void init_file_utilities();  // creates directory_cache
void done_file_utilities();  // frees it with every cached directory
void cfileutl_finalisation();  // releases the saved current directory
void reset_cfileutl_state();   // no cache, current directory not read

}  // namespace qxc
