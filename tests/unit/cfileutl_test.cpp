// Tests of the directory cache, the file searches, the search-path lists and
// the file-name utilities, on a directory tree made for each test.
#include "driver/cfileutl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

// A host description with the given name rules.
tsysteminfo linux_like(bool case_sensitive, bool case_aware) {
  // Value initialisation clears the flags, so the two parameters alone decide the name rules.
  tsysteminfo s{};
  s.system = system_aarch64_linux;
  s.dir_sep = '/';
  s.script_type = script_unix;
  // With neither flag the host works in lower case. With tf_files_case_aware alone it ignores case
  // when searching but keeps the spelling found on disk.
  if (case_sensitive) s.flags.include(tf_files_case_sensitive);
  if (case_aware) s.flags.include(tf_files_case_aware);
  return s;
}

// Fixture that gives each test an empty directory tree and a new directory cache for a
// case-sensitive host. Tests build files with make_file and make_dir, and may change the host
// rules, the settings, the message level and the current directory, because TearDown puts these
// back.
class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_utilroutines_state();
    reset_systems_state();
    reset_comphook_state();
    reset_messageout_state();
    // A listing cached by an earlier test must not answer for this one.
    reset_cfileutl_state();
    saved_settings_ = current_settings;
    current_settings.disable_directory_cache = false;
    current_settings.global_switches.exclude(cs_link_on_target);
    use_host(true, false);
    char pattern[] = "/tmp/cfileutl_test_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Some tests change the current directory of the whole process, so the starting point is kept
    // for TearDown.
    original_cwd_ = fs::current_path();
  }

  void TearDown() override {
    // The process leaves the temporary tree before the tree is removed; otherwise the next test
    // would start in a directory that no longer exists.
    fs::current_path(original_cwd_);
    reset_cfileutl_state();
    current_settings = saved_settings_;
    reset_messageout_state();
    reset_systems_state();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // A fresh cache for a host with these name rules.
  void use_host(bool case_sensitive, bool case_aware) {
    // The cache stores names according to the host's rules, so the old state is dropped before the
    // host changes, and the new cache is set up only when the new rules are in place.
    reset_cfileutl_state();
    host_system = linux_like(case_sensitive, case_aware);
    target_system = host_system;
    init_file_utilities();
  }

  // path() ends without a separator and dir() with one. The second is the form of search-list
  // entries and of the directory passed to file_exists_any_case.
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }
  std::string dir(const std::string& relative) const { return root_ + "/" + relative + "/"; }

  void make_file(const std::string& relative) {
    // An output stream does not create missing directories, so the parents come first; a test can
    // name a nested file directly.
    fs::create_directories(fs::path(path(relative)).parent_path());
    std::ofstream(path(relative)) << "x";
  }
  void make_dir(const std::string& relative) { fs::create_directories(path(relative)); }

  // Adds the level to those already shown. It stays on until the message state is reset in
  // TearDown.
  static void show_tried_files() { compiler_status.verbosity |= vl_tried; }

  static std::vector<std::string> strings_of(const TCmdStrList& list) {
    std::vector<std::string> result;
    // The next pointer has the type of the base item, hence the cast; it is valid as long as the
    // list holds string items.
    for (auto* item = list.first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next))
      result.push_back(item->str);
    return result;
  }

  std::string root_;
  fs::path original_cwd_;
  tsettings saved_settings_;
};

// ---------------------------------------------------------------------------
// Searching in several letter cases

TEST_F(FileUtilsTest, CaseSensitiveHostTriesNameThenLowerThenUpperCase) {
  // The files are chosen so that one is found in lower case, one in upper case, and Baz.pas only
  // by its exact spelling, since mixed case is not among the forms tried.
  make_file("d/foo.pas");
  make_file("d/BAR.PAS");
  make_file("d/Baz.pas");
  make_file("d/sub/x.pas");
  struct Case {
    const char* name;
    bool found;
    const char* found_name;            // relative to d/, or the bare name when not found
    std::vector<std::string> tried;    // relative to d/
  };
  const Case cases[] = {
      {"foo.pas", true, "foo.pas", {"foo.pas"}},
      {"Foo.pas", true, "foo.pas", {"Foo.pas", "foo.pas"}},
      // The lower-case form equals the name and is not tried twice.
      {"bar.pas", true, "BAR.PAS", {"bar.pas", "BAR.PAS"}},
      {"baz.PAS", false, "baz.PAS", {"baz.PAS", "baz.pas", "BAZ.PAS"}},
      // Only the file-name part changes case.
      {"sub/X.PAS", true, "sub/x.pas", {"sub/X.PAS", "sub/x.pas"}},
      {"SUB/x.pas", false, "SUB/x.pas", {"SUB/x.pas", "SUB/X.PAS"}},
  };
  // On a case-sensitive host the cache must not change the result, so the whole table runs both
  // with and without it.
  for (bool allow_cache : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (allow_cache ? " cached" : " uncached"));
      show_tried_files();
      std::string found;
      testing::internal::CaptureStdout();
      const bool ok = file_exists_any_case(dir("d"), c.name, allow_cache, found);
      const std::string output = testing::internal::GetCapturedStdout();
      EXPECT_EQ(ok, c.found);
      // On success the result is the full name in the spelling that matched; on failure it is the
      // name as given, without the directory.
      EXPECT_EQ(found, c.found ? dir("d") + c.found_name : std::string(c.found_name));
      std::string expected;
      for (std::size_t i = 0; i < c.tried.size(); ++i) {
        // The search stops at the first hit, so only the last name tried can be the one found.
        // Foo.pas gives a "not found" line for Foo.pas and then a "found" line for foo.pas.
        const bool hit = c.found && i + 1 == c.tried.size();
        expected += "Searching file " + dir("d") + c.tried[i] + (hit ? "... found\n" : "... not found\n");
      }
      EXPECT_EQ(output, expected);
    }
  }
}

TEST_F(FileUtilsTest, TriesAreSilentUnlessTheirLevelIsShown) {
  make_file("d/foo.pas");
  std::string found;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(file_exists_any_case(dir("d"), "Foo.pas", true, found));
  report_missing_path("/nowhere/");
  // Nothing may be printed by either call, although the search tried two names and the path is
  // reported missing.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  show_tried_files();
  testing::internal::CaptureStdout();
  report_missing_path("/nowhere/");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Path \"/nowhere/\" not found\n");
}

TEST_F(FileUtilsTest, CaseInsensitiveHostStoresAndSearchesLowerCase) {
  use_host(false, false);
  make_file("d/foo.pas");
  make_file("d/BIG.PAS");
  show_tried_files();
  std::string found;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(file_exists_any_case(dir("d"), "FOO.PAS", true, found));
  // With these rules there is one form to try, so FOO.PAS causes a single message, already in
  // lower case.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Searching file " + dir("d") + "foo.pas... found\n");
  EXPECT_EQ(found, dir("d") + "foo.pas");

  // The listing holds the lower-case names.
  std::vector<std::string> names;
  TCachedSearchRec walk;
  // The walk follows the order of the directory listing, which is not fixed, so the names are
  // sorted before they are compared.
  for (bool more = directory_cache->find_first(dir("d") + "*", walk); more; more = directory_cache->find_next(walk))
    names.push_back(walk.name);
  directory_cache->find_close(walk);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"big.pas", "foo.pas"}));
  // Name and listing are compared in lower case, so Big.Pas matches BIG.PAS although neither has
  // the spelling of the other.
  EXPECT_TRUE(directory_cache->file_exists(dir("d") + "Big.Pas"));
}

TEST_F(FileUtilsTest, CaseAwareHostFindsTheListedSpelling) {
  use_host(false, true);
  make_file("d/Mixed.Pas");
  make_dir("d/SubDir");
  std::string found;
  // The cached listing supplies the real spelling, so the result differs from the name that was
  // asked for.
  EXPECT_TRUE(file_exists_any_case(dir("d"), "MIXED.PAS", true, found));
  EXPECT_EQ(found, dir("d") + "Mixed.Pas");
  // A directory is not a file, whatever its spelling.
  EXPECT_FALSE(file_exists_any_case(dir("d"), "subdir", true, found));
  EXPECT_EQ(found, "subdir");
  // Without the cache the name is tried as given.
  EXPECT_FALSE(file_exists_any_case(dir("d"), "MIXED.PAS", false, found));
  EXPECT_EQ(found, "MIXED.PAS");
  EXPECT_TRUE(file_exists_any_case(dir("d"), "Mixed.Pas", false, found));

  std::vector<std::string> names;
  TCachedSearchRec walk;
  for (bool more = directory_cache->find_first(dir("d") + "*", walk); more; more = directory_cache->find_next(walk))
    names.push_back(walk.name + ((walk.attributes & file_attr_directory) != 0 ? "/" : ""));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Mixed.Pas", "SubDir/"}));
}

// ---------------------------------------------------------------------------
// The cache itself

TEST_F(FileUtilsTest, CachedTestsDoNotSeeFilesCreatedAfterTheDirectoryWasRead) {
  make_dir("d");
  // This first question makes the cache read d. From then on the listing answers, including for
  // names that are not in it.
  EXPECT_FALSE(file_exists_verbose(path("d/late.pas"), true));
  make_file("d/late.pas");
  EXPECT_FALSE(file_exists_verbose(path("d/late.pas"), true));
  EXPECT_TRUE(file_exists_verbose(path("d/late.pas"), false));
  make_dir("d/latedir");
  // The answer about a directory comes from the listing of its parent, and d was read before
  // latedir existed.
  EXPECT_FALSE(directory_exists_cached(path("d/latedir"), true));
  EXPECT_TRUE(directory_exists_cached(path("d/latedir"), false));
}

TEST_F(FileUtilsTest, DisabledCacheAsksTheFileSystemButWalksStillReadTheDirectory) {
  // The calls below still pass true for the cache, so it is this setting that sends them to the
  // file system. It matters only while the directory has not been read, as the end of the test
  // shows.
  current_settings.disable_directory_cache = true;
  make_file("d/first.pas");
  EXPECT_TRUE(file_exists_verbose(path("d/first.pas"), true));
  EXPECT_FALSE(file_exists_verbose(path("d/second.pas"), true));
  make_file("d/second.pas");
  // The earlier negative answer was not remembered, so the new file is seen at once.
  EXPECT_TRUE(file_exists_verbose(path("d/second.pas"), true));
  make_dir("d/sub");
  EXPECT_TRUE(directory_exists_cached(path("d/sub"), true));

  std::vector<std::string> names;
  TCachedSearchRec walk;
  for (bool more = directory_cache->find_first(dir("d") + "*", walk); more; more = directory_cache->find_next(walk))
    names.push_back(walk.name);
  EXPECT_TRUE(directory_cache->find_close(walk));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"first.pas", "second.pas", "sub"}));

  // The walk has read the directory: from now on it answers from the cache.
  make_file("d/third.pas");
  EXPECT_FALSE(file_exists_verbose(path("d/third.pas"), true));
}

TEST_F(FileUtilsTest, WalkListsEveryEntryExceptDotAndDotDot) {
  make_file("d/a.pas");
  make_file("d/b.inc");
  make_dir("d/sub");
  std::vector<std::string> names;
  TCachedSearchRec walk;
  // The pattern's name part is not matched: callers filter.
  for (bool more = directory_cache->find_first(dir("d") + "*.pas", walk); more;
       more = directory_cache->find_next(walk)) {
    // The archive bit is expected on directories too, so it cannot be used to tell files from
    // directories.
    EXPECT_NE(walk.attributes & file_attr_archive, 0u);
    names.push_back(walk.name + ((walk.attributes & file_attr_directory) != 0 ? "/" : ""));
  }
  // The walk keeps the pattern for its caller, which has to do the matching: b.inc and sub were
  // returned in spite of *.pas.
  EXPECT_EQ(walk.pattern, "*.pas");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.pas", "b.inc", "sub/"}));
  // A directory that cannot be listed reads as empty.
  EXPECT_FALSE(directory_cache->find_first(path("missing/*"), walk));
  EXPECT_FALSE(directory_cache->file_exists(path("missing/a.pas")));
}

TEST_F(FileUtilsTest, EachDirectoryIsCachedOnceUnderItsPath) {
  make_file("d/a.pas");
  // Asking for a directory creates its entry without reading the disk: valid is still false here
  // and turns true with the first question about a file in it.
  TCachedDirectory* d = directory_cache->directory_for(dir("d"));
  // The same pointer comes back, so what is read through one caller is there for the next.
  EXPECT_EQ(directory_cache->directory_for(dir("d")), d);
  EXPECT_EQ(d->path, dir("d"));
  EXPECT_FALSE(d->valid);
  EXPECT_TRUE(directory_cache->file_exists(path("d/a.pas")));
  EXPECT_TRUE(d->valid);
  // The empty directory part is the current directory.
  EXPECT_EQ(directory_cache->directory_for("")->path, "./");
}

TEST_F(FileUtilsTest, DirectoryExistsCached) {
  make_dir("d/sub");
  make_file("d/file.pas");
  struct Case {
    std::string dir;
    bool exists;
  };
  // A separator at the end makes no difference, the empty name stands for the current directory,
  // and ".." is resolved. A regular file does not count as a directory.
  const Case cases[] = {
      {"", true},
      {"/", true},
      {"/tmp/", true},
      {"/tmp", true},
      {".", true},
      {path("d/sub"), true},
      {dir("d/sub"), true},
      {path("d/sub/../sub"), true},
      {path("d/file.pas"), false},
      {path("d/missing"), false},
  };
  for (bool allow_cache : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.dir + (allow_cache ? " cached" : " uncached"));
      EXPECT_EQ(directory_exists_cached(c.dir, allow_cache), c.exists);
    }
}

// Paths longer than a short string are never cut: a cut name would answer for
// another directory or another file.
TEST_F(FileUtilsTest, LongPathsAreNotCut) {
  // Each part has 150 characters, which file systems accept, but together they make 301. Cut at
  // 255, the directories one and two would have the same name and share one cache entry.
  const std::string deep = std::string(150, 'a') + "/" + std::string(150, 'b');
  make_file(deep + "/one/x.pas");
  make_dir(deep + "/two");
  ASSERT_GT(dir(deep).size(), 255u);
  for (bool allow_cache : {true, false}) {
    SCOPED_TRACE(allow_cache ? "cached" : "uncached");
    EXPECT_TRUE(file_exists_verbose(path(deep + "/one/x.pas"), allow_cache));
    // The file lies in one and not in two, so a hit here would mean that the two paths had been
    // confused.
    EXPECT_FALSE(file_exists_verbose(path(deep + "/two/x.pas"), allow_cache));
    EXPECT_TRUE(directory_exists_cached(path(deep + "/one"), allow_cache));
    EXPECT_FALSE(directory_exists_cached(path(deep + "/three"), allow_cache));
  }
  EXPECT_NE(directory_cache->directory_for(dir(deep + "/one")), directory_cache->directory_for(dir(deep + "/two")));

  // A file name longer than any listed name does not match a listed name that
  // equals its first 255 characters.
  make_file(std::string("d/") + std::string(255, 'c'));
  EXPECT_TRUE(file_exists_verbose(path("d/" + std::string(255, 'c')), true));
  // The name asked for has 300 characters. Shortened to 255 it would equal the file just made and
  // be reported as existing.
  EXPECT_FALSE(file_exists_verbose(path("d/" + std::string(300, 'c')), true));

  TSearchPathList list;
  list.extend_from_path_text(path(deep + "/one"), false);
  EXPECT_EQ(strings_of(list), std::vector<std::string>{dir(deep + "/one")});
  std::string found;
  // The name is given as X.pas and found by the lower-case attempt, so the long directory has to
  // survive the change of case as well.
  EXPECT_TRUE(list.locate_file("X.pas", true, found));
  EXPECT_EQ(found, dir(deep + "/one") + "x.pas");
}

// ---------------------------------------------------------------------------
// Search-path lists

TEST_F(FileUtilsTest, AddedDirectoriesKeepTheOrderOfTheText) {
  // The directories are created first because items that do not exist are left out of the list.
  for (const char* d : {"a", "b", "c", "x"}) make_dir(d);
  const std::string abc = path("a") + ";" + path("b") + ";" + path("c");

  TSearchPathList front;
  front.extend_from_path_text(path("x"), false);
  front.extend_from_path_text(abc, true);
  // A text added at the front goes in as a block. Putting its items in front one after the other
  // would give c, b, a, x.
  EXPECT_EQ(strings_of(front), (std::vector<std::string>{dir("a"), dir("b"), dir("c"), dir("x")}));
  // Added first again, b moves to the front.
  front.extend_from_path_text(path("b"), true);
  // Front additions move an existing entry, while additions at the end, tested next, leave it
  // where it is. In both cases an entry occurs once.
  EXPECT_EQ(strings_of(front), (std::vector<std::string>{dir("b"), dir("a"), dir("c"), dir("x")}));

  TSearchPathList back;
  back.extend_from_path_text(path("x"), false);
  back.extend_from_path_text(abc, false);
  EXPECT_EQ(strings_of(back), (std::vector<std::string>{dir("x"), dir("a"), dir("b"), dir("c")}));
  // Adding b again at the end changes nothing; nor does a separator at the end.
  back.extend_from_path_text(dir("b"), false);
  EXPECT_EQ(strings_of(back), (std::vector<std::string>{dir("x"), dir("a"), dir("b"), dir("c")}));

  // ':' separates items as ';' does.
  TSearchPathList colon;
  colon.extend_from_path_text(path("c") + ":" + path("a"), false);
  EXPECT_EQ(strings_of(colon), (std::vector<std::string>{dir("c"), dir("a")}));
}

TEST_F(FileUtilsTest, DuplicatesDifferingInCaseAreNotAppended) {
  // Both directories really exist, so the second is dropped as a duplicate and not as missing. The
  // comparison for appending ignores case even on this case-sensitive host.
  make_dir("lib");
  make_dir("LIB");
  TSearchPathList list;
  list.extend_from_path_text(path("lib"), false);
  list.extend_from_path_text(path("LIB"), false);
  EXPECT_EQ(strings_of(list), std::vector<std::string>{dir("lib")});
  // Put at the front, only an exactly equal entry is replaced.
  list.extend_from_path_text(path("LIB"), true);
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{dir("LIB"), dir("lib")}));
}

TEST_F(FileUtilsTest, PathItemsAreTrimmedUnquotedAndCheckedForExistence) {
  make_dir("my dir");
  make_dir("plain");
  make_dir("sysroot/lib");
  show_tried_files();
  TSearchPathList list;
  testing::internal::CaptureStdout();
  // Three items: one wrapped in blanks and tabs, one in single quotes that protect its inner
  // blank, and one that does not exist.
  list.extend_from_path_text(" \t" + path("plain") + "\t ;'" + path("my dir") + "';" + path("missing"), false);
  // The leading '=' is replaced by the directory given first, so =lib becomes the lib directory
  // below sysroot.
  list.extend_from_path_text_relative(dir("sysroot"), "=lib", false);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{dir("plain"), dir("my dir"), dir("sysroot/lib")}));
  // The missing directory is reported once, with the separator added to it, and the others cause
  // no message.
  EXPECT_EQ(output, "Path \"" + dir("missing") + "\" not found\n");
}

TEST_F(FileUtilsTest, PathItemsInTheCurrentDirectoryBecomeRelative) {
  make_dir("sub");
  fs::current_path(root_);
  // The current directory is remembered once it has been read, so the state is reset after the
  // change; otherwise items would be made relative to the old one.
  reset_cfileutl_state();
  init_file_utilities();
  TSearchPathList list;
  // Four items lead to two entries: the first two both become ./sub/, and the empty item and root_
  // both become ./.
  list.extend_from_path_text("sub;" + path("sub") + ";;" + root_, false);
  // "sub" and its absolute form are the same entry; the empty item and the
  // current directory itself are "./".
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{"./sub/", "./"}));
}

TEST_F(FileUtilsTest, WildcardItemsAddEveryMatchingSubdirectory) {
  make_dir("lib/a/inc");
  make_dir("lib/b");
  make_dir("lib/c/inc");
  make_dir("lib/other");
  make_file("lib/file.txt");
  make_file("lib/b/inc");  // a file, not a directory
  make_dir("empty");
  make_file("empty/file.txt");

  // The order of entries matched by one wildcard is that of the directory listing, so it is sorted
  // away.
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  TSearchPathList all;
  // file.txt matches the pattern too but is skipped, because only directories are added.
  all.extend_from_path_text(path("lib/*"), false);
  EXPECT_EQ(sorted(strings_of(all)), (std::vector<std::string>{dir("lib/a"), dir("lib/b"), dir("lib/c"),
                                                               dir("lib/other")}));
  // Entries already present are not added twice.
  all.extend_from_path_text(path("lib/*/"), false);
  EXPECT_EQ(strings_of(all).size(), 4u);

  TSearchPathList inc;
  // The rest of the path after the wildcard is appended to each match, and the result must again
  // be an existing directory, which rules out lib/b/inc.
  inc.extend_from_path_text(path("lib/*/inc"), false);
  EXPECT_EQ(sorted(strings_of(inc)), (std::vector<std::string>{dir("lib/a/inc"), dir("lib/c/inc")}));

  // The element with the '*' is a pattern for the subdirectory names.
  TSearchPathList some;
  some.extend_from_path_text(path("lib/o*"), false);
  EXPECT_EQ(strings_of(some), std::vector<std::string>{dir("lib/other")});

  // Added first, the subdirectories come before what was there.
  TSearchPathList front;
  front.extend_from_path_text(path("empty"), false);
  front.extend_from_path_text(path("lib/*/inc"), true);
  const std::vector<std::string> f = strings_of(front);
  ASSERT_EQ(f.size(), 3u);
  // Only the last entry is checked, because the order of the two matches in front of it is not
  // fixed.
  EXPECT_EQ(f.back(), dir("empty"));

  show_tried_files();
  TSearchPathList none;
  testing::internal::CaptureStdout();
  // The directory exists but holds just a file. A wildcard without a matching subdirectory is
  // reported like a missing path, with the pattern shown in the message.
  none.extend_from_path_text(path("empty/*"), false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Path \"" + dir("empty/*") + "\" not found\n");
  EXPECT_TRUE(none.is_empty());
}

TEST_F(FileUtilsTest, ExtendFromList) {
  TSearchPathList list;
  // These names need not exist on the machine: a single directory is added as it is, without the
  // check that path texts go through.
  list.add_one_directory("/q/", false);
  list.add_one_directory("/r/", false);
  TCmdStrList other;
  other.append_string("/p/");
  other.append_string("/q/");
  list.extend_from_list(other, true);
  // The other list goes in front in its own order, and /q/ is moved and not doubled.
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{"/p/", "/q/", "/r/"}));

  TCmdStrList more;
  more.append_string("/R/");
  more.append_string("/s/");
  list.extend_from_list(more, false);
  // /R/ differs from /r/ only in case and is not appended, while /s/ is new.
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{"/p/", "/q/", "/r/", "/s/"}));
}

TEST_F(FileUtilsTest, LocateFileTakesTheFirstDirectoryInOrder) {
  make_file("a/unit.pas");
  make_file("b/Unit.pas");
  make_file("c/unit.pas");
  TSearchPathList list;
  // The order is b, c, a, so a result that followed the alphabet would show up as an error.
  list.extend_from_path_text(path("b") + ";" + path("c") + ";" + path("a"), false);
  std::string found;
  EXPECT_TRUE(list.locate_file("unit.pas", true, found));
  // Directory b is searched first, but Unit.pas is neither unit.pas nor UNIT.PAS, so the search
  // goes on to c. The next call asks for the exact spelling and stops at b.
  EXPECT_EQ(found, dir("c") + "unit.pas");
  EXPECT_TRUE(list.locate_file("Unit.pas", true, found));
  EXPECT_EQ(found, dir("b") + "Unit.pas");
  EXPECT_FALSE(list.locate_file("none.pas", true, found));
  // As with a single directory, a failed search leaves the plain name in the result.
  EXPECT_EQ(found, "none.pas");
}

TEST_F(FileUtilsTest, FindFileInPathText) {
  make_file("d2/f.inc");
  make_dir("d1");
  std::string found;
  // The first text separates with ':' and has no separator at the end, the second uses ';' and has
  // one; both must lead to the same result.
  for (const std::string& text : {path("d1") + ":" + path("d2"), path("d1") + ";" + dir("d2")}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(find_file_in_path_text("F.INC", text, true, found));
    EXPECT_EQ(found, dir("d2") + "f.inc");
  }
  // A rooted name is tried as it is.
  EXPECT_TRUE(find_file_in_path_text(path("d2/f.inc"), "", false, found));
  EXPECT_EQ(found, path("d2/f.inc"));
  EXPECT_FALSE(find_file_in_path_text("g.inc", path("d1") + ";" + path("d2"), true, found));
  EXPECT_EQ(found, "g.inc");
  // The empty text and "./" stand for the current directory.
  fs::current_path(path("d2"));
  EXPECT_TRUE(find_file_in_path_text("f.inc", "", false, found));
  // A file in the current directory is returned without a ./ in front, whether that directory came
  // from the empty text or was named.
  EXPECT_EQ(found, "f.inc");
  EXPECT_TRUE(find_file_in_path_text("f.inc", "/nonexistent:./", false, found));
  EXPECT_EQ(found, "f.inc");
}

TEST_F(FileUtilsTest, FindProgramFileLooksBesideTheCompilerThenAlongPath) {
  make_file("bin/mytool");
  // TearDown does not restore this global, so the test keeps its value and puts it back at the
  // end.
  const std::string saved_exe_dir = compiler_exe_dir;
  compiler_exe_dir = dir("bin");
  std::string found;
  EXPECT_TRUE(find_program_file("mytool", false, found));
  EXPECT_EQ(found, dir("bin") + "mytool");
  EXPECT_TRUE(find_executable("sh", false, found));
  // Where sh lies depends on the machine, so only its name and its existence are checked.
  EXPECT_EQ(extract_file_name(found), "sh");
  EXPECT_TRUE(fs::exists(found));
  EXPECT_FALSE(find_program_file("no-such-tool-here", false, found));
  EXPECT_EQ(found, "no-such-tool-here");
  compiler_exe_dir = saved_exe_dir;
}

// ---------------------------------------------------------------------------
// File names

TEST_F(FileUtilsTest, AdaptDirectoryPath) {
  struct Case {
    const char* path;
    bool allow_dot;
    const char* host;
    const char* target;
  };
  target_system = host_system;
  // The two results differ for Vol: alone, where the host form gets a separator behind the colon
  // and the target form does not. allow_dot decides whether the current directory stays as ./ or
  // becomes empty.
  const Case cases[] = {
      {"", false, "", ""},
      {"./", false, "", ""},
      {"./", true, "./", "./"},
      {".\\", false, "", ""},
      {"a\\b", false, "a/b/", "a/b/"},
      {"a/b/", false, "a/b/", "a/b/"},
      {"Vol:", false, "Vol:/", "Vol:"},
      {"/", false, "/", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(adapt_directory_path(c.path, c.allow_dot), c.host);
    EXPECT_EQ(adapt_directory_path_to_target(c.path, c.allow_dot), c.target);
  }
  // Hosts that ignore case store names in lower case.
  host_system = linux_like(false, false);
  EXPECT_EQ(adapt_directory_path("Dir\\Sub", false), "dir/sub/");
  EXPECT_EQ(adapt_file_name_to_host("Dir\\File.PAS"), "dir/file.pas");
  host_system = linux_like(false, true);
  EXPECT_EQ(adapt_file_name_to_host("Dir\\File.PAS"), "Dir/File.PAS");
  target_system.dir_sep = '\\';
  EXPECT_EQ(adapt_file_name_to_target("a/b\\c"), "a\\b\\c");
  EXPECT_EQ(adapt_directory_path_to_target("a/b", false), "a\\b\\");
  EXPECT_EQ(adapt_directory_path_to_target(".\\", false), "");
}

TEST_F(FileUtilsTest, ClassicMacPathTranslation) {
  // A relative path gets a leading colon and an absolute one starts with {Boot}, with a drive
  // letter dropped. A ".." becomes an empty element, which doubles the colon: dir\..\f.o gives
  // :dir::f.o. A name that already has the colon form passes unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {".", ":"},
      {"..", "::"},
      {"a/b/c", ":a:b:c"},
      {"/usr/lib/x.o", "{Boot}usr:lib:x.o"},
      {"../x", "::x"},
      {"a/./b", ":a:b"},
      {"a/..", ":a::"},
      {"dir/", ":dir:"},
      {"C:\\dir\\f.o", "{Boot}dir:f.o"},
      {"\\dir\\f.o", "{Boot}dir:f.o"},
      {"dir\\..\\f.o", ":dir::f.o"},
      {"HD:Folder:file", "HD:Folder:file"},
  };
  for (const auto& [unix_or_dos, mac] : cases) EXPECT_EQ(translate_path_to_classic_mac(unix_or_dos), mac) << unix_or_dos;
  // With this host the ordinary adaptation of file names goes through the same translation.
  host_system.system = system_powerpc_macosclassic;
  EXPECT_EQ(adapt_file_name_to_host("a/b"), ":a:b");
  EXPECT_EQ(current_dir_relative_path(system_powerpc_macosclassic), ":");
  EXPECT_EQ(current_dir_relative_path(system_aarch64_linux), "./");
}

TEST_F(FileUtilsTest, SmallNameRoutines) {
  EXPECT_EQ(backslashes_to_slashes("a\\b\\c/d"), "a/b/c/d");
  EXPECT_TRUE(is_rooted_path("/x"));
  EXPECT_TRUE(is_rooted_path("\\x"));
  EXPECT_FALSE(is_rooted_path("x/y"));
  EXPECT_FALSE(is_rooted_path(""));
  // The text comes back as it is: neither the case nor the backslash is adapted to the host.
  EXPECT_EQ(assign_path_unchanged("A\\b"), "A\\b");

  std::string program, parameters;
  split_at_first_blank("ld -o x  y", program, parameters);
  EXPECT_EQ(program, "ld");
  // The split takes away the first blank and nothing else, so the two blanks further on are kept.
  // Without a blank the whole text is the program and the parameters are emptied, even if they
  // held a value before.
  EXPECT_EQ(parameters, "-o x  y");
  split_at_first_blank("ld", program, parameters);
  EXPECT_EQ(program, "ld");
  EXPECT_EQ(parameters, "");

  struct Case {
    const char* name;
    const char* path;
    const char* file;
    const char* ext;
    const char* changed;  // extension replaced by ".o"
  };
  // Only the last dot of the file part starts an extension: a dot in a directory name does not
  // count, nor does the one that begins .hidden. A name without an extension gets the new one
  // appended, even when the file part is empty, so dir/ becomes dir/.o.
  const Case cases[] = {
      {"/a/b.c/f.pas", "/a/b.c/", "f.pas", ".pas", "/a/b.c/f.o"},
      {"f", "", "f", "", "f.o"},
      {"dir.d/f", "dir.d/", "f", "", "dir.d/f.o"},
      {"x/.hidden", "x/", ".hidden", "", "x/.hidden.o"},
      {"a.tar.gz", "", "a.tar.gz", ".gz", "a.tar.o"},
      {"dir/", "dir/", "", "", "dir/.o"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extract_file_path(c.name), c.path);
    EXPECT_EQ(extract_file_name(c.name), c.file);
    EXPECT_EQ(extract_file_ext(c.name), c.ext);
    EXPECT_EQ(change_file_ext(c.name, ".o"), c.changed);
  }
}

TEST_F(FileUtilsTest, ExpandFileNameAndCurrentDirectory) {
  make_dir("w/sub");
  fs::current_path(path("w"));
  // Drops any current directory remembered before the change, so that the next question reads the
  // new one.
  reset_cfileutl_state();
  // Taken from the file system and not built from root_, because the two texts would differ if a
  // symbolic link were on the way.
  const std::string cwd = fs::current_path().string();
  EXPECT_EQ(current_directory_path(), cwd + "/");
  EXPECT_EQ(expand_file_name("sub/../x.pas"), cwd + "/x.pas");
  // A separator at the end is kept, while "." expands to the directory without one.
  EXPECT_EQ(expand_file_name("./sub/"), cwd + "/sub/");
  EXPECT_EQ(expand_file_name("."), cwd);
  // Empty elements and "." are dropped and ".." takes back the c before it, which leaves /a/b. At
  // the root there is nothing to take back, so /.. stays /.
  EXPECT_EQ(expand_file_name("/a//b/./c/.."), "/a/b");
  EXPECT_EQ(expand_file_name("/.."), "/");
  // The current directory is read once.
  fs::current_path(path("w/sub"));
  EXPECT_EQ(current_directory_path(), cwd + "/");
  // expand_file_name asks for the current directory anew, so after the change it differs from the
  // remembered current_directory_path.
  EXPECT_EQ(expand_file_name("y"), cwd + "/sub/y");
}

TEST_F(FileUtilsTest, RemoveDirectory) {
  make_dir("gone");
  make_file("full/f");
  // The name may end in a separator. Only an empty directory is removed; a full or missing one
  // gives false and no exception.
  EXPECT_TRUE(remove_directory(dir("gone")));
  EXPECT_FALSE(fs::exists(path("gone")));
  EXPECT_FALSE(remove_directory(path("full")));
  EXPECT_FALSE(remove_directory(path("never")));
}

}  // namespace
}  // namespace qxc
