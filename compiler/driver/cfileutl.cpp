// File utilities: the directory cache, file searches along search paths,
// search-path lists and the file-name conversions between host and target.
#include "driver/cfileutl.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"

namespace qxc {

// Answers whether files and directories exist, finds files along lists of directories, and
// converts names between host and target forms. The search functions build candidate names and
// pass them to file_exists_verbose, which asks directory_cache or the file system. The cache finds
// the object for the parent directory, which reads its listing when first needed and then answers
// from memory. How names are compared follows the case flags of host_system, while each listing
// remembers the storage form it was read with. The cache exists between init_file_utilities and
// done_file_utilities; without it the tests go directly to the file system.
TDirectoryCache* directory_cache = nullptr;

namespace {

// The current directory as current_directory_path returns it, once read.
std::string saved_current_directory;
// Kept apart from the string because a failed read leaves the string empty, and that result is
// also remembered.
bool current_directory_read = false;

// How a cached directory stores its entries; fixed when it is read, so that
// a change of the host description cannot make it misread its own data.
enum class entry_kind : std::uint8_t { exact_name, lower_name, lower_name_record };

// A system description with separator 0 counts as using '/'.
char separator_of(const tsysteminfo& system) { return system.dir_sep != 0 ? system.dir_sep : '/'; }
char host_separator() { return separator_of(host_system); }

bool names_case_sensitive(const tsysteminfo& system) {
  return system.flags.contains(tf_files_case_sensitive);
}
bool names_case_aware(const tsysteminfo& system) { return system.flags.contains(tf_files_case_aware); }
// Names are stored in lower case on a system that neither keeps nor
// distinguishes their case.
bool names_case_insensitive(const tsysteminfo& system) {
  return !names_case_sensitive(system) && !names_case_aware(system);
}

// The case-sensitive flag is tested first, so it wins when a system carries both flags.
entry_kind host_entry_kind() {
  if (names_case_sensitive(host_system)) return entry_kind::exact_name;
  if (names_case_aware(host_system)) return entry_kind::lower_name_record;
  return entry_kind::lower_name;
}

// Entry names in a listing are at most this long, and so are the names of
// the hash lists.
constexpr std::size_t max_short_name = 255;

// Asked only when the level is enabled, so that no text is built otherwise.
void report_tried(const std::string& text) { comment_hook(vl_tried, text); }

// stat follows links, so a link to a file counts as a file and a link that leads nowhere as
// absent. Whatever is not a directory passes, devices included.
bool platform_file_exists(const std::string& name) {
  struct stat st;
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool platform_directory_exists(const std::string& name) {
  struct stat st;
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The path length is not known beforehand, so the buffer doubles on ERANGE: 256, 512, 1024 bytes
// and so on. Another error, such as a removed current directory, gives the empty string.
std::string platform_current_directory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

// The directory followed by the name, with a separator between them when
// the directory does not end in one.
std::string join_path(const std::string& dir, const std::string& name) {
  // An empty directory adds no separator, because "/name" would mean the root instead of the
  // current directory.
  if (dir.empty() || dir.back() == '/' || dir.back() == host_separator()) return dir + name;
  return dir + host_separator() + name;
}

// Text of nothing but blanks and tabs becomes empty: b reaches the end, and e cannot go below b.
void trim_blanks_and_tabs(std::string& s) {
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  std::size_t e = s.size();
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  s = s.substr(b, e - b);
}

// Splits at '/' alone; a backslash counts as an ordinary character of the name. The extract
// functions and the extension search rest on this.
std::size_t last_separator(std::string_view name) { return name.find_last_of('/'); }

}  // namespace

// ---------------------------------------------------------------------------
// TCachedDirectory

TCachedDirectory::TCachedDirectory(TKZHashObjectList* owner_list, const std::string& path) : path(path) {
  // The list knows the object by a short string. The cache therefore passes nullptr for a path
  // over 255 characters, whose cut name could equal that of another directory.
  if (owner_list != nullptr) enter_into_list(owner_list, shortstring(path));
  entries = create<TKZHashList>();
  // free_entries consults the kind, so it needs a value even when the object is destroyed before a
  // first reading.
  entries_kind = static_cast<std::uint8_t>(host_entry_kind());
}

TCachedDirectory::~TCachedDirectory() {
  // The records must go while the hash list still holds the pointers to them; the list is freed
  // afterwards.
  free_entries();
  free_and_nil(entries);
}

bool TCachedDirectory::try_use_cache() {
  // Tested before the setting: a directory that was already read, for instance by find_first,
  // keeps answering from its entries even when the cache is disabled.
  if (valid) return true;
  if (current_settings.disable_directory_cache) return false;
  force_use_cache();
  return true;
}

void TCachedDirectory::force_use_cache() {
  if (valid) return;
  // Set before the reading and not taken back when it fails, so a directory that cannot be opened
  // stays an empty listing and is not tried again by later questions.
  valid = true;
  reload();
}

void TCachedDirectory::reload() {
  // Must run before entries_kind changes, since the old kind tells whether the data pointers are
  // records to delete or just attribute bits.
  free_entries();
  entries->clear_all();
  const entry_kind kind = host_entry_kind();
  entries_kind = static_cast<std::uint8_t>(kind);
  std::string dir = path;
  // The separator is needed below too, where dir + name forms the path given to stat.
  if (dir.empty() || dir.back() != '/') dir += '/';
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return;  // an unreadable directory reads as empty
  while (const dirent* e = ::readdir(listing)) {
    const std::string name(e->d_name);
    if (name == "." || name == "..") continue;
    // The key is a short string of at most 255 characters; a longer name would be entered under a
    // cut key.
    if (name.size() > max_short_name) continue;
    std::uint32_t attributes = file_attr_archive;
    bool is_directory;
    if (e->d_type == DT_DIR) {
      is_directory = true;
    } else if (e->d_type == DT_REG) {
      is_directory = false;
    } else {
      // Links and unknown kinds: what the entry leads to decides; an entry
      // that leads nowhere is not listed, as the direct tests do not see it.
      struct stat st;
      if (::stat((dir + name).c_str(), &st) != 0) continue;
      is_directory = S_ISDIR(st.st_mode);
    }
    // A directory ends up with 0x20 | 0x10 = 0x30 and a file with 0x20. Neither is zero, so a null
    // data pointer from the hash list can stand for "not listed".
    if (is_directory) attributes |= file_attr_directory;
    switch (kind) {
      case entry_kind::exact_name:
        // The bits themselves are stored in the pointer value. Such data must not be dereferenced
        // or deleted, which is why readers check entries_kind first.
        entries->add_named(shortstring(name), reinterpret_cast<void*>(static_cast<std::uintptr_t>(attributes)));
        break;
      case entry_kind::lower_name:
        entries->add_named(shortstring(lowercase_ansistring(name)),
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(attributes)));
        break;
      case entry_kind::lower_name_record: {
        // The key loses the letter case, so the record keeps the name as listed for the callers
        // that need it. free_entries deletes the record.
        auto* record = new TCachedDirectoryEntry{name, attributes};
        entries->add_named(shortstring(lowercase_ansistring(name)), record);
        break;
      }
    }
  }
  ::closedir(listing);
}

std::uint32_t TCachedDirectory::entry_attributes(std::string_view name) const {
  // No entry name is longer than a short string; a longer one would match a
  // cut key of another file.
  if (name.size() > max_short_name) return 0;
  // The stored kind decides, not the present host flags: the key must be formed in the same way as
  // when the entries were added.
  const entry_kind kind = static_cast<entry_kind>(entries_kind);
  const shortstring key(kind == entry_kind::exact_name ? std::string(name) : lowercase_ansistring(name));
  void* data = entries->find_by_name(key);
  if (data == nullptr) return 0;
  if (kind == entry_kind::lower_name_record) return static_cast<TCachedDirectoryEntry*>(data)->attributes;
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data));
}

bool TCachedDirectory::file_exists(const std::string& name) {
  if (try_use_cache()) {
    const std::uint32_t attributes = entry_attributes(name);
    // Both tests are needed. A name that is not listed gives 0, which has no directory bit either
    // and would otherwise pass as a file.
    return attributes != 0 && (attributes & file_attr_directory) == 0;
  }
  // The cache is refused here because file_exists_verbose would otherwise lead back through
  // directory_cache to this same method without end.
  return file_exists_verbose(join_path(path, name), false);
}

bool TCachedDirectory::directory_exists(const std::string& name) {
  if (try_use_cache()) return (entry_attributes(name) & file_attr_directory) != 0;
  return directory_exists_cached(join_path(path, name), false);
}

// The caller must choose the object that belongs to the directory of search_path + name; here only
// the file part of the name is looked up. `found` is written on success and left alone by the
// lookup in the entries when it fails.
bool TCachedDirectory::file_exists_case_aware(const std::string& search_path, const std::string& name,
                                              std::string& found) {
  if (!names_case_aware(host_system)) return false;
  // Passing false for allow_cache keeps file_exists_any_case from coming back here through the
  // cache.
  if (!try_use_cache()) return file_exists_any_case(search_path, name, false, found);
  const std::string file_part = extract_file_name(name);
  // Under another kind the data would be attribute bits, and the cast to a record below would
  // follow them as an address.
  if (file_part.size() > max_short_name || static_cast<entry_kind>(entries_kind) != entry_kind::lower_name_record) return false;
  auto* record = static_cast<TCachedDirectoryEntry*>(entries->find_by_name(shortstring(lowercase_ansistring(file_part))));
  if (record == nullptr || (record->attributes & file_attr_directory) != 0) return false;
  // Joins the directory part as the caller spelled it with the file name as listed. For "src/" and
  // "UNIT.PAS", with "Unit.pas" in the listing, the result is "src/Unit.pas".
  found = extract_file_path(search_path + name) + record->listed_name;
  return true;
}

void TCachedDirectory::free_entries() {
  // For the other kinds the list holds plain bits and nothing has to be deleted.
  if (static_cast<entry_kind>(entries_kind) != entry_kind::lower_name_record) return;
  for (std::int32_t i = 0; i < entries->count(); ++i) {
    delete static_cast<TCachedDirectoryEntry*>(entries->item_at(i));
    // Cleared so that a second call, such as the one from the destructor, deletes null and not the
    // same record again.
    entries->set_item_at(i, nullptr);
  }
}

// ---------------------------------------------------------------------------
// TDirectoryCache

TDirectoryCache::TDirectoryCache() { directories = create<TKZHashObjectList>(true); }

TDirectoryCache::~TDirectoryCache() {
  free_and_nil(directories);
  // These objects were created without an owner list, so freeing `directories` does not reach
  // them.
  for (TCachedDirectory* d : long_path_directories) free_object(d);
  long_path_directories.clear();
}

TCachedDirectory* TDirectoryCache::directory_for(const std::string& path) {
  // Names without a directory part share one object under "." and the separator, which gives
  // reload a path it can open.
  const std::string dir = path.empty() ? std::string(".") + host_separator() : path;
  // Long paths are compared in full, one after another. The vector is searched before an object is
  // created, so a path gets one object.
  if (dir.size() > max_short_name) {
    for (TCachedDirectory* d : long_path_directories)
      if (d->path == dir) return d;
    auto* d = create<TCachedDirectory>(nullptr, dir);
    long_path_directories.push_back(d);
    return d;
  }
  auto* d = static_cast<TCachedDirectory*>(directories->find_by_name(shortstring(dir)));
  // The constructor enters the object into `directories` under its path; no separate add is needed
  // here.
  if (d == nullptr) d = create<TCachedDirectory>(directories, dir);
  return d;
}

bool TDirectoryCache::file_exists(const std::string& file) {
  // The path keeps its trailing '/', as in "src/" for "src/a.pas". "src/" and "./src/" are
  // different keys and give separate listings of one directory.
  return directory_for(extract_file_path(file))->file_exists(extract_file_name(file));
}

bool TDirectoryCache::directory_exists(const std::string& dir) {
  const std::string name = extract_file_name(dir);
  // A path that ends in a separator (the root "/") names no entry of its
  // parent's listing; it is asked of the file system.
  if (name.empty()) return platform_directory_exists(dir);
  return directory_for(extract_file_path(dir))->directory_exists(name);
}

bool TDirectoryCache::file_exists_case_aware(const std::string& search_path, const std::string& name,
                                             std::string& found) {
  return directory_for(extract_file_path(search_path + name))->file_exists_case_aware(search_path, name, found);
}

// Returns true with the first entry already in `walk`, so callers process it before calling
// find_next. False means an empty or unreadable directory.
bool TDirectoryCache::find_first(const std::string& pattern, TCachedSearchRec& walk) {
  walk.pattern = extract_file_name(pattern);
  walk.cached_dir = directory_for(extract_file_path(pattern));
  walk.cached_dir->force_use_cache();
  walk.entry_index = 0;
  return find_next(walk);
}

// The walk points into the cached directory and counts positions in it. The cache must outlive the
// walk, and the directory must not be reloaded during it.
bool TDirectoryCache::find_next(TCachedSearchRec& walk) {
  if (walk.cached_dir == nullptr) return false;
  TKZHashList* entries = walk.cached_dir->entries;
  if (walk.entry_index >= entries->count()) return false;
  void* data = entries->item_at(walk.entry_index);
  // Names in records carry the listed case; in the lower_name form the walk returns the lower-case
  // key, as the original spelling was not stored.
  if (static_cast<entry_kind>(walk.cached_dir->entries_kind) == entry_kind::lower_name_record) {
    const auto* record = static_cast<const TCachedDirectoryEntry*>(data);
    walk.name = record->listed_name;
    walk.attributes = record->attributes;
  } else {
    walk.name = entries->name_at(walk.entry_index).str();
    walk.attributes = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data));
  }
  ++walk.entry_index;
  return true;
}

bool TDirectoryCache::find_close(TCachedSearchRec& walk) {
  (void)walk;
  // A walk holds no system resource, so there is nothing to release.
  return true;
}

// ---------------------------------------------------------------------------
// File tests and searches

bool file_exists_verbose(const std::string& file, bool allow_cache) {
  // A request for the cache falls back to the file system when no cache exists, so callers need
  // not check directory_cache.
  const bool found =
      allow_cache && directory_cache != nullptr ? directory_cache->file_exists(file) : platform_file_exists(file);
  if (check_verbosity_hook(vl_tried)) report_tried("Searching file " + file + (found ? "... found" : "... not found"));
  return found;
}

bool directory_exists_cached(const std::string& dir, bool allow_cache) {
  // Matches adapt_directory_path, which turns "./" into the empty string when dots are not
  // allowed; empty thus means the current directory.
  if (dir.empty()) return true;
  std::string full = expand_file_name(dir);
  // The cache looks up the last element in its parent's listing, so "/a/b/" must become "/a/b";
  // with the separator the element would be empty. The root stays "/".
  if (full.size() > 1 && full.back() == '/') full.pop_back();
  if (allow_cache && directory_cache != nullptr) return directory_cache->directory_exists(full);
  return platform_directory_exists(full);
}

bool file_exists_any_case(const std::string& path, const std::string& name, bool allow_cache, std::string& found) {
  // The case variants below apply to the file name alone; directory elements are used as given.
  const std::string dir_part = path + extract_file_path(name);
  const std::string file_part = extract_file_name(name);
  // Sets `found` only on success, so the order of the calls below decides which spelling wins.
  auto try_name = [&](const std::string& variant) {
    const std::string file = dir_part + variant;
    if (!file_exists_verbose(file, allow_cache)) return false;
    found = file;
    return true;
  };
  // For "SysUtils.pas" the tries are "SysUtils.pas", "sysutils.pas" and "SYSUTILS.PAS". A variant
  // equal to the given name is skipped, which saves a second test and a second message.
  if (names_case_sensitive(host_system)) {
    if (try_name(file_part)) return true;
    const std::string lower = lowercase_ansistring(file_part);
    if (lower != file_part && try_name(lower)) return true;
    const std::string upper = upcase_ansistring(file_part);
    if (upper != file_part && try_name(upper)) return true;
  } else if (names_case_aware(host_system)) {
    // The cache compares in lower case and returns the listed spelling. In the direct test the
    // file system does the matching, and `found` keeps the given spelling.
    if (allow_cache && directory_cache != nullptr) {
      if (directory_cache->file_exists_case_aware(path, name, found)) return true;
    } else if (try_name(file_part)) {
      return true;
    }
  } else if (try_name(lowercase_ansistring(file_part))) {
    return true;
  }
  found = name;
  return false;
}

bool find_file_in_path_text(const std::string& name, const std::string& path_text, bool allow_cache,
                            std::string& found) {
  // The empty path leaves a rooted name as it is. When that fails, the name is still tried below
  // each directory of the text.
  if (is_rooted_path(name) && file_exists_any_case(std::string(), name, allow_cache, found)) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path_text.find_first_of(":;", start);
    // An empty part, as between the separators in "a::b", adapts to the empty path and so searches
    // the current directory. An empty text counts as one such part.
    const std::string part = path_text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (file_exists_any_case(adapt_directory_path(part, false), name, allow_cache, found)) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  found = name;
  return false;
}

bool find_program_file(const std::string& name, bool allow_cache, std::string& found) {
  const std::string host_name = adapt_file_name_to_host(name);
  // The compiler's own directory comes first, so a program there is preferred to one of the same
  // name in PATH.
  if (find_file_in_path_text(host_name, compiler_exe_dir, allow_cache, found)) return true;
  const char* path = std::getenv("PATH");
  return find_file_in_path_text(host_name, path != nullptr ? std::string(path) : std::string(), allow_cache, found);
}

bool find_executable(const std::string& name, bool allow_cache, std::string& found) {
  const std::string exe_ext = host_system.exe_ext.str();
  // An existing extension is replaced, not kept: with ".exe", both "tool" and "tool.old" become
  // "tool.exe".
  if (!exe_ext.empty()) return find_program_file(change_file_ext(name, exe_ext), allow_cache, found);
  return find_program_file(name, allow_cache, found);
}

bool find_external_tool(const std::string& name, std::string& found) {
  if (!utilities_directory.empty() && find_file_in_path_text(name, utilities_directory, false, found)) return true;
  const char* path = environment_variable_value("PATH");
  return find_file_in_path_text(name, path != nullptr ? path : "", false, found);
}

void report_missing_path(const std::string& dir) {
  if (check_verbosity_hook(vl_tried)) report_tried("Path \"" + dir + "\" not found");
}

// ---------------------------------------------------------------------------
// TSearchPathList

TSearchPathList::TSearchPathList() : TCmdStrList(false) {}

bool TSearchPathList::locate_file(const std::string& name, bool allow_cache, std::string& found) const {
  // List order is search priority: the first directory with a match ends the search, even if a
  // later one holds a better matching letter case.
  for (auto* item = first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next))
    if (file_exists_any_case(item->str, name, allow_cache, found)) return true;
  found = name;
  return false;
}

void TSearchPathList::extend_from_path_text(const std::string& text, bool add_first) {
  extend_from_path_text_relative(std::string(), text, add_first);
}

void TSearchPathList::extend_from_path_text_relative(const std::string& base, const std::string& text,
                                                     bool add_first) {
  if (text.empty()) return;
  std::string rest = text;
  // Done before the text is split, so a macro whose value contains separators yields several
  // items.
  expand_path_macros(rest);
  for (char& c : rest)
    if (c == ':') c = ';';
  const std::string& current_dir = current_directory_path();
  const std::string relative_current = current_dir_relative_path(host_system.system);

  while (!rest.empty()) {
    // With add_first the items are taken from the end, so that they end up
    // at the front in the order of the text.
    std::string item;
    // For "a;b" this takes "b" and puts it at the front, then "a" before it, which leaves a, b.
    if (add_first) {
      const std::size_t p = rest.rfind(';');
      if (p == std::string::npos) {
        item.swap(rest);
      } else {
        item = rest.substr(p + 1);
        rest.erase(p);
      }
    } else {
      const std::size_t p = rest.find(';');
      if (p == std::string::npos) {
        item.swap(rest);
      } else {
        item = rest.substr(0, p);
        rest.erase(0, p + 1);
      }
    }
    // Items are kept whole, whatever their length: a cut path would name
    // another directory.
    trim_blanks_and_tabs(item);
    if (!item.empty() && item[0] == '\'') unquote_ansistring(item);
    // "=inc" with base "/opt/x/" becomes "/opt/x/inc/". The base is put in front as it stands, so
    // it has to bring its own trailing separator.
    if (!item.empty() && item[0] == '=') item = base + adapt_directory_path(item.substr(1), false);

    if (item.empty()) {
      item = relative_current;
    } else {
      item = adapt_directory_path(expand_file_name(item), false);
      // Stores directories below the current one in relative form: with current directory
      // "/work/", "/work/lib/" becomes "./lib/". As current_dir ends in a separator, "/workshop/"
      // does not match. Different spellings of one directory thus become equal, which the
      // duplicate checks rely on.
      if (!current_dir.empty() && item.compare(0, current_dir.size(), current_dir) == 0)
        item = relative_current + item.substr(current_dir.size());
    }

    const std::size_t star = item.find('*');
    if (star == std::string::npos) {
      if (directory_exists_cached(item, true))
        add_one_directory(item, add_first);
      else
        report_missing_path(item);
      continue;
    }

    // Every subdirectory whose name matches the element that holds the
    // first '*' ("*" alone matches all of them).
    const std::string prefix = extract_file_path(item.substr(0, star + 1));
    const std::string suffix = item.substr(star + 1);
    const std::string element = item.substr(prefix.size(), star + 1 - prefix.size());
    // Walking needs a cache object even when there is no global one; this temporary is freed at
    // the end of the item, after the walk is finished.
    std::unique_ptr<TDirectoryCache> own_cache;
    TDirectoryCache* cache = directory_cache;
    if (cache == nullptr) {
      own_cache.reset(create<TDirectoryCache>());
      cache = own_cache.get();
    }
    bool found_subdirectory = false;
    TCachedSearchRec walk;
    if (cache->find_first(prefix + "*", walk)) {
      do {
        // In this do-while loop `continue` goes on to the find_next condition, so a skipped entry
        // still advances the walk.
        if ((walk.attributes & file_attr_directory) == 0) continue;
        if (element != "*" && (element.size() > max_short_name ||
                               !matches_wildcard_pattern(shortstring(element), shortstring(walk.name))))
          continue;
        found_subdirectory = true;
        const std::string candidate = prefix + walk.name + suffix;
        // The suffix may name a directory that some subdirectories lack; those are passed over
        // without a message. A candidate already in the list, in whatever ASCII case, keeps its
        // place even with add_first.
        if ((suffix.empty() || directory_exists_cached(candidate, true)) &&
            find_string_ignoring_case(candidate) == nullptr)
          add_one_directory(candidate, add_first);
      } while (cache->find_next(walk));
    }
    cache->find_close(walk);
    if (!found_subdirectory) report_missing_path(item);
  }
}

void TSearchPathList::extend_from_list(const TCmdStrList& other, bool add_first) {
  if (add_first) {
    // From the last string to the first, each put at the front: they keep
    // their order.
    std::vector<std::string> strings;
    // The strings are copied first because remove_string and insert_string_first change this list,
    // which may be `other` itself.
    for (auto* item = other.first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next))
      strings.push_back(item->str);
    // With x, y in `other` and z here, y goes to the front and then x, giving x, y, z.
    for (auto it = strings.rbegin(); it != strings.rend(); ++it) {
      remove_string(*it);
      insert_string_first(*it);
    }
    return;
  }
  std::vector<std::string> strings;
  for (auto* item = other.first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next))
    strings.push_back(item->str);
  for (const std::string& s : strings)
    if (find_string_ignoring_case(s) == nullptr) append_string(s);
}

void TSearchPathList::add_one_directory(const std::string& dir, bool add_first) {
  if (dir.empty()) return;
  if (add_first) {
    // Removing the equal entry first makes this a move to the front and keeps the list free of
    // duplicates.
    remove_string(dir);
    insert_string_first(dir);
  } else if (find_string_ignoring_case(dir) == nullptr) {
    append_string(dir);
  }
}

// ---------------------------------------------------------------------------
// File names

namespace {

// The order of the steps matters. Separators are unified and the trailing one added before the
// "./" test, so ".", "./" and ".\" all come out empty without allow_dot. With '/' as separator
// "..\inc" becomes "../inc/". For a target, "vol:" stays as it is, since ':' already ends the
// directory part.
std::string adapt_directory_for(const tsysteminfo& system, std::string_view path, bool allow_dot, bool target) {
  const char sep = separator_of(system);
  std::string result(path);
  for (char& c : result)
    if (c == '/' || c == '\\') c = sep;
  if (!result.empty() && result.back() != sep && !(target && result.back() == ':')) result += sep;
  if (!allow_dot && result.size() == 2 && result[0] == '.' && result[1] == sep) result.clear();
  if (names_case_insensitive(system)) result = lowercase_ansistring(result);
  return result;
}

std::string adapt_file_name_for(const tsysteminfo& system, std::string_view name) {
  // Classic Mac OS needs its elements rebuilt around ':', not just another separator character, so
  // it leaves before the replacement below.
  if (system.system == system_powerpc_macosclassic) return translate_path_to_classic_mac(name);
  const char sep = separator_of(system);
  std::string result(name);
  for (char& c : result)
    if (c == '/' || c == '\\') c = sep;
  if (names_case_insensitive(system)) result = lowercase_ansistring(result);
  return result;
}

}  // namespace

std::string adapt_directory_path(std::string_view path, bool allow_dot) {
  return adapt_directory_for(host_system, path, allow_dot, false);
}

std::string adapt_directory_path_to_target(std::string_view path, bool allow_dot) {
  return adapt_directory_for(target_system, path, allow_dot, true);
}

std::string adapt_file_name_to_host(std::string_view name) { return adapt_file_name_for(host_system, name); }

std::string adapt_file_name_to_target(std::string_view name) { return adapt_file_name_for(target_system, name); }

std::string backslashes_to_slashes(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c == '\\') c = '/';
  return result;
}

bool is_rooted_path(std::string_view name) { return !name.empty() && (name[0] == '/' || name[0] == '\\'); }

const std::string& current_directory_path() {
  // Read once: a later change of the process's directory is not noticed until
  // cfileutl_finalisation clears the flag. The returned reference is to the saved string, which
  // that call empties.
  if (!current_directory_read) {
    saved_current_directory = adapt_directory_path(platform_current_directory(), false);
    current_directory_read = true;
  }
  return saved_current_directory;
}

std::string current_dir_relative_path(tsystem system) {
  if (system == system_powerpc_macosclassic) return ":";
  char sep = '/';
  // The active host and target descriptions come before the registry entry. A separator of 0
  // passes the choice on to the next source, with '/' as the last resort.
  if (host_system.system == system && host_system.dir_sep != 0)
    sep = host_system.dir_sep;
  else if (target_system.system == system && target_system.dir_sep != 0)
    sep = target_system.dir_sep;
  else if (system_registry[system] != nullptr && system_registry[system]->dir_sep != 0)
    sep = system_registry[system]->dir_sep;
  return std::string(".") + sep;
}

// "ld -o a" gives "ld" and "-o a"; later blanks stay in the parameters, and a leading blank gives
// an empty program. `command` must not view the string passed as `program`, which is overwritten
// before the parameters are taken.
void split_at_first_blank(std::string_view command, std::string& program, std::string& parameters) {
  const std::size_t p = command.find(' ');
  if (p == std::string_view::npos) {
    program = std::string(command);
    parameters.clear();
  } else {
    program = std::string(command.substr(0, p));
    parameters = std::string(command.substr(p + 1));
  }
}

bool remove_directory(std::string_view path) {
  std::string dir(path);
  // The root "/" becomes empty here and is refused by the next line. rmdir removes only empty
  // directories, so a filled one gives false.
  if (!dir.empty() && dir.back() == host_separator()) dir.pop_back();
  return !dir.empty() && ::rmdir(dir.c_str()) == 0;
}

std::string assign_path_unchanged(std::string_view path) { return std::string(path); }

// Relative results start with ':' and full ones with the volume name: "a/b/" becomes ":a:b:",
// "../inc" becomes "::inc" and "/usr/lib" becomes "{Boot}usr:lib". A '/' anywhere makes it a Unix
// path; backslashes are considered only without one.
std::string translate_path_to_classic_mac(std::string_view path) {
  if (path == ".") return ":";
  if (path == "..") return "::";
  std::string result;
  std::size_t start;  // 0-based index of the first character to copy
  char sep;
  if (path.find('/') != std::string_view::npos) {
    sep = '/';
    if (path[0] == '/') {
      result = classic_mac_volume_name;
      start = 1;
    } else {
      result = ":";
      start = 0;
    }
  } else if (path.find('\\') != std::string_view::npos) {
    sep = '\\';
    if (path[0] == '\\') {
      result = classic_mac_volume_name;
      start = 1;
    } else if (path.size() >= 2 && path[1] == ':') {
      result = classic_mac_volume_name;
      // Skips the drive letter, colon and backslash, so "C:\lib\x" becomes "{Boot}lib:x".
      start = 3;
    } else {
      result = ":";
      start = 0;
    }
  } else {
    return std::string(path);  // already a Mac path
  }
  const std::size_t limit = result.size() + path.size();
  std::size_t i = start;
  while (i < path.size()) {
    std::size_t end = path.find(sep, i);
    const bool has_sep = end != std::string_view::npos;
    if (!has_sep) end = path.size();
    const std::string_view element = path.substr(i, end - i);
    if (element == "..") {
      // The text so far already ends in ':' after a directory, and a further ':' means its parent:
      // ":a:" becomes ":a::".
      result += ':';
    } else if (element == ".") {
      // skipped
    } else {
      result += element;
      if (has_sep) result += ':';
    }
    i = has_sep ? end + 1 : end;
  }
  if (result.size() > limit) return std::string();
  return result;
}

std::string extract_file_path(std::string_view name) {
  const std::size_t p = last_separator(name);
  return p == std::string_view::npos ? std::string() : std::string(name.substr(0, p + 1));
}

std::string extract_file_name(std::string_view name) {
  const std::size_t p = last_separator(name);
  return std::string(p == std::string_view::npos ? name : name.substr(p + 1));
}

namespace {
// Index of the dot that begins the extension, npos when there is none; a dot
// at the start of the file name (a hidden file) begins no extension.
std::size_t extension_start(std::string_view name) {
  const std::size_t sep = last_separator(name);
  const std::size_t name_start = sep == std::string_view::npos ? 0 : sep + 1;
  const std::size_t dot = name.rfind('.');
  // The comparison with name_start also rejects a dot in a directory part: in "v1.2/tool" the last
  // dot is at 2 and the name starts at 5, so there is no extension.
  if (dot == std::string_view::npos || dot <= name_start) return std::string_view::npos;
  return dot;
}
}  // namespace

std::string extract_file_ext(std::string_view name) {
  const std::size_t p = extension_start(name);
  return p == std::string_view::npos ? std::string() : std::string(name.substr(p));
}

// `ext` must bring its own dot. "a.pas" with ".o" gives "a.o", and an empty `ext` strips the
// extension.
std::string change_file_ext(std::string_view name, std::string_view ext) {
  const std::size_t p = extension_start(name);
  std::string result(p == std::string_view::npos ? name : name.substr(0, p));
  result += ext;
  return result;
}

// Works on the text alone: links are not resolved and the path need not exist. "/a/./b//../c/"
// collects a and b, drops b at "..", adds c and gives "/a/c/".
std::string expand_file_name(std::string_view name) {
  if (name.empty()) return std::string();
  std::string full;
  if (name[0] == '/') {
    full = std::string(name);
  } else {
    full = platform_current_directory();
    if (full.empty() || full.back() != '/') full += '/';
    full += name;
  }
  const bool trailing = full.back() == '/';
  // The elements are views into `full`, which must stay unchanged until the result has been built.
  std::vector<std::string_view> elements;
  const std::string_view view(full);
  std::size_t i = 0;
  while (i < view.size()) {
    std::size_t end = view.find('/', i);
    if (end == std::string_view::npos) end = view.size();
    const std::string_view element = view.substr(i, end - i);
    if (element == "..") {
      // At the root ".." has nothing to remove and is ignored, so "/../a" gives "/a".
      if (!elements.empty()) elements.pop_back();
    } else if (!element.empty() && element != ".") {
      elements.push_back(element);
    }
    i = end + 1;
  }
  std::string result;
  for (std::string_view e : elements) {
    result += '/';
    result += e;
  }
  // One condition covers both cases, so a path that reduces to the root gives a single "/" even
  // when it had a trailing separator.
  if (result.empty() || trailing) result += '/';
  return result;
}

// ---------------------------------------------------------------------------
// Unit life cycle

void init_file_utilities() {
  // A second call keeps the existing cache and the listings in it.
  if (directory_cache == nullptr) directory_cache = create<TDirectoryCache>();
}

// Sets the pointer to null as well, after which file tests go directly to the file system and
// init_file_utilities can build an empty cache.
void done_file_utilities() { free_and_nil(directory_cache); }

void cfileutl_finalisation() {
  saved_current_directory.clear();
  saved_current_directory.shrink_to_fit();
  // Makes the next current_directory_path call read the directory again instead of returning the
  // emptied string.
  current_directory_read = false;
}

void reset_cfileutl_state() {
  done_file_utilities();
  cfileutl_finalisation();
}

}  // namespace qxc
