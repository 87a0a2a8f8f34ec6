// Tests of the linker driver: what it collects from the modules and by which
// link mask, its file searches, the choice of the linker object, the link
// order of libraries, the symbol-order file and the file checksum.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "link/cscript.h"
#include "link/link.h"
#include "link/targetdesclinux.h"
#include "modules/fmodule.h"
#include "modules/modulecompile.h"
#include "modules/qxu.h"
#include "scanner_fixture.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

// Drives `TLinker` and the search, ordering and checksum functions round it against small real
// files, then compares the resulting lists and messages. `SetUp` rebuilds the global compiler
// state, makes the scratch directory `dir_` and sends messages to
// `testing_scanner::shown_messages`. A test then sets target flags and link switches, feeds a
// linker directly or through `make_module` and `add_module_files`, and reads the outcome with
// `items` and `messages`. Settings, search paths and registered classes are global, so `TearDown`
// has to undo them, and table tests set their switches anew for each row.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_globals_state();
    init_globals();
    reset_systems_state();
    reset_comphook_state();
    reset_messageout_state();
    reset_fmodule_state();
    reset_link_state();
    init_messages();
    compiler_status.verbosity = vl_all;
    compiler_status.show_message_numbers = true;
    comment_hook = testing_scanner::capture_message;
    // The captured messages live outside the fixture, so those of an earlier test would otherwise
    // show up in this one's expectations.
    testing_scanner::shown_messages.clear();
    // The copy is taken after `init_globals` and before a test touches a switch, so `TearDown`
    // puts back fresh settings and not those of the last table row.
    saved_settings_ = current_settings;
    target_system = build_linux_system_info();
    host_system = target_system;
    install_linker_module_hooks();
    std::string pattern = (fs::temp_directory_path() / "qxc_link_XXXXXX").string();
    // `mkdtemp` overwrites the X's in the buffer, so `pattern` names the created directory
    // afterwards. On failure the assertion leaves `SetUp` with `dir_` still empty; `TearDown` runs
    // all the same, and its `remove_all` on an empty path removes nothing.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // The trailing slash is part of the value: the tests join names to it directly, as in `dir_ +
    // "x.o"`.
    dir_ = pattern + "/";
  }

  void TearDown() override {
    // No module may be current while the modules are freed, or the current module would point at a
    // deleted object.
    make_module_current(nullptr);
    for (tmodule* m : modules_) free_object(m);
    reset_link_state();
    current_settings = saved_settings_;
    reset_fmodule_state();
    reset_messageout_state();
    reset_comphook_state();
    reset_systems_state();
    reset_globals_state();
    std::error_code ignored;
    // The overload with an error code reports file system errors there instead of throwing out of
    // `TearDown`.
    fs::remove_all(dir_, ignored);
  }

  // Creates the parent directories first, because an output stream doesn't make them. The content
  // is one arbitrary byte: the tests need a file that can be found, not a valid object or library.
  void touch(const std::string& name) {
    fs::create_directories(fs::path(dir_ + name).parent_path());
    std::ofstream(dir_ + name) << "x";
  }

  // The fixture keeps ownership: the module goes into `modules_` and is freed in `TearDown`, so
  // tests must not free it. `flags` is assigned, not merged, so the module has exactly the flags
  // passed. Several modules of the same name may exist in one test.
  tmodule* make_module(const char* name, std::uint32_t flags) {
    tmodule* m = create<tmodule>(nullptr, shortstring(name), dir_ + name + ".pas", true);
    m->output_path = dir_;
    m->flags = flags;
    modules_.push_back(m);
    return m;
  }

  // Copies the texts in list order, so the result stays valid after the list changes or its linker
  // is gone. An empty list has a null first item and gives an empty vector.
  static std::vector<std::string> items(const TCmdStrList* list) {
    std::vector<std::string> out;
    for (auto* i = list->first_item(); i != nullptr; i = static_cast<TCmdStrListItem*>(i->next))
      out.push_back(i->text());
    return out;
  }

  // Joins number and text of everything captured since the last clear, for example "9011 Object
  // nothere.o not found, Linking may fail !;". An empty string therefore means that no message was
  // captured.
  static std::string messages() {
    std::string out;
    for (const auto& m : testing_scanner::shown_messages) out += std::to_string(m.number) + " " + m.text + ";";
    return out;
  }

  std::string dir_;
  tsettings saved_settings_;
  std::vector<tmodule*> modules_;
};

// ---------------------------------------------------------------------------
// Libraries and objects added by name

TEST_F(LinkTest, SharedLibraryNamesLoseTheTargetsPrefixAndExtension) {
  struct name_case {
    const char* given;
    const char* stored;  // "" : nothing stored
  };
  // The prefix and the extension go independently of each other: "m.so" loses only ".so", "libm"
  // only "lib". "libfoo.so.6" ends in ".6", so just its prefix is dropped.
  const name_case cases[] = {
      {"libm.so", "m"},   {"m", "m"},           {"libm", "m"},
      {"m.so", "m"},      {"libfoo.so.6", "foo.so.6"},  // only a trailing extension goes
      {"", ""},           {"lib", ""},          // nothing is left of the name
  };
  for (const auto& c : cases) {
    TLinker linker;
    linker.add_shared_library(c.given);
    EXPECT_EQ(items(linker.shared_lib_files), c.stored[0] == 0 ? std::vector<std::string>{}
                                                               : std::vector<std::string>{c.stored})
        << c.given;
    // The C library variant is compared with the result above, not with the table, so both ways of
    // adding a library must store the same name.
    TLinker c_linker;
    c_linker.add_shared_c_library(c.given);
    EXPECT_EQ(items(c_linker.shared_lib_files), items(linker.shared_lib_files)) << c.given;
  }
  EXPECT_EQ(messages(), "");
}

// Equality is judged on the stored name, not the given one: "libm.so" and "m" both become "m", and
// "x" and "x.o" both resolve to the same path. Ordered symbols are the exception and keep their
// duplicates. An empty framework name adds nothing.
TEST_F(LinkTest, ListsOfFilesKeepTheFirstOfEqualNames) {
  TLinker linker;
  linker.add_shared_library("libm.so");
  linker.add_shared_library("m");
  linker.add_framework("Cocoa");
  linker.add_framework("Cocoa");
  linker.add_framework("");
  linker.add_ordered_symbol("a");
  linker.add_ordered_symbol("a");
  // The file must exist before the two calls; a missing object would be listed by its bare name
  // and cause a warning.
  touch("x.o");
  linker.add_object("x", dir_, false);
  linker.add_object("x.o", dir_, false);
  EXPECT_EQ(items(linker.shared_lib_files), std::vector<std::string>{"m"});
  EXPECT_EQ(items(linker.framework_files), std::vector<std::string>{"Cocoa"});
  EXPECT_EQ(items(linker.ordered_symbols), (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(items(linker.object_files), std::vector<std::string>{dir_ + "x.o"});
}

TEST_F(LinkTest, ObjectsAreSearchedWithTheTargetsExtension) {
  touch("units/foo.o");
  // Both extensions lie side by side, so the "foo.obj" row shows that a given extension is kept
  // and not replaced by the target's ".o".
  touch("units/foo.obj");
  touch("out/foo.o");
  touch("objs/bar.o");
  object_search_path->add_one_directory(dir_ + "objs/", false);
  struct object_case {
    const char* name;
    bool is_unit;
    const char* unit_output;  // the unit output directory below dir_, "" for none
    std::string expected;
  };
  const object_case cases[] = {
      {"foo", false, "", dir_ + "units/foo.o"},
      {"foo.obj", false, "", dir_ + "units/foo.obj"},
      // A unit's object is first looked for in the unit output directory.
      {"foo", true, "out/", dir_ + "out/foo.o"},
      {"foo", false, "out/", dir_ + "units/foo.o"},
      {"bar", false, "", dir_ + "objs/bar.o"},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    // Set for every row, since the directory is global and would carry over. With "out/" set,
    // `foo` as a unit gives out/foo.o, but as a plain object still units/foo.o.
    output_unit_dir = c.unit_output[0] != 0 ? dir_ + c.unit_output : std::string();
    EXPECT_EQ(find_object_file(c.name, dir_ + "units/", c.is_unit), c.expected) << c.name;
  }
  EXPECT_EQ(messages(), "");
}

TEST_F(LinkTest, MissingFilesWarnUnlessLinkingIsOnlyScripted) {
  struct missing_case {
    bool script_mode;
    const char* expected_messages;
  };
  const missing_case cases[] = {
      {false,
       "9011 Object nothere.o not found, Linking may fail !;"
       "9012 Library nolib not found, Linking may fail !;"},
      {true, ""},
  };
  for (const auto& c : cases) {
    // Both rows use the same two missing names, and messages pile up, so the second row would
    // otherwise still see the first one's warnings.
    testing_scanner::shown_messages.clear();
    // With `cs_link_nolink` on, only the warnings disappear; the lists expected below are the same
    // in both modes.
    if (c.script_mode)
      current_settings.global_switches.include(cs_link_nolink);
    else
      current_settings.global_switches.exclude(cs_link_nolink);
    TLinker linker;
    linker.add_object("nothere", dir_, false);
    linker.add_static_library("nolib");
    // The bare names are linked all the same.
    EXPECT_EQ(items(linker.object_files), std::vector<std::string>{"nothere.o"});
    // Units' static libraries have their own prefix on Linux.
    EXPECT_EQ(items(linker.static_lib_files), std::vector<std::string>{"libpnolib.a"});
    EXPECT_EQ(messages(), c.expected_messages) << c.script_mode;
  }
}

TEST_F(LinkTest, StaticLibrariesAreFoundWithPrefixAndExtension) {
  touch("libs/libfoo.a");
  touch("libs/libbar.a");
  library_search_path->add_one_directory(dir_ + "libs/", false);
  struct library_case {
    std::string name;
    bool found;
    std::string result;
  };
  // Prefix and extension are added only where they are lacking: "libbar" becomes "libbar.a", not
  // "liblibbar.a", and "libfoo.a" stays as it is.
  const library_case cases[] = {
      {"foo", true, dir_ + "libs/libfoo.a"},
      {"libfoo.a", true, dir_ + "libs/libfoo.a"},
      {"libbar", true, dir_ + "libs/libbar.a"},
      // A name with its directory is taken from there first.
      {dir_ + "libs/foo", true, dir_ + "libs/libfoo.a"},
      {"baz", false, "libbaz.a"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    // The preset value shows that the output is written on failure too: "baz" returns false with
    // "libbaz.a", and an empty name returns false with an empty result.
    std::string found = "stale";
    EXPECT_EQ(find_library_file(c.name, "lib", ".a", found), c.found) << c.name;
    EXPECT_EQ(found, c.result) << c.name;
  }
  TLinker linker;
  // An empty name is dropped silently: no list entry, and no warning about a missing library.
  linker.add_static_library("");
  EXPECT_TRUE(linker.static_lib_files->is_empty());
  EXPECT_EQ(messages(), "");
}

// The objects the compiler writes during the compilation are found even
// when their directory was searched (and listed) before they existed.
TEST_F(LinkTest, ObjectsWrittenAfterTheirDirectoryWasSearchedAreFound) {
  init_file_utilities();
  std::string found;
  // This miss is a needed step: it has the directory searched while late.o is absent, so a
  // remembered listing that was not brought up to date would hide the file from the search below.
  EXPECT_FALSE(file_exists_any_case(dir_, "late.o", true, found));
  touch("late.o");
  EXPECT_EQ(find_object_file("late", dir_, true), dir_ + "late.o");
  done_file_utilities();
  EXPECT_EQ(messages(), "");
}

// ---------------------------------------------------------------------------
// Modules

TEST_F(LinkTest, ModuleFilesFollowTheLinkMask) {
  touch("u.o");
  touch("libpu.a");
  target_system.flags.include(tf_smartlink_library);
  struct mask_case {
    const char* what;
    tglobalswitch link_switch;
    std::uint32_t unit_flags;
    // Decides whether falling back from smart to static linking is reported. The two "smart from
    // static" rows differ only here, and message 9024 appears only when it is true.
    bool create_smart;
    std::vector<std::string> objects;
    std::vector<std::string> static_libs;
    std::vector<std::string> shared_libs;
    const char* expected_messages;
  };
  const std::string obj = dir_ + "u.o";
  const std::string lib = dir_ + "libpu.a";
  // The switch names the wanted kind, the unit's flags the kinds it offers. In "static from smart"
  // the unit offers only smart linking, so the library is taken instead of the object and 9023
  // tells of the change. With no flags nothing is taken and 9026 or 9027 is given. "not linked"
  // drops the unit's own object, though its static flag is set, but keeps extra.o.
  const mask_case cases[] = {
      {"static", cs_link_static, mf_static_linked | mf_smart_linked, false, {obj}, {}, {}, ""},
      {"static from smart", cs_link_static, mf_smart_linked, false, {}, {lib}, {},
       "9023 unit u cannot be statically linked, switching to smart linking;"},
      {"static from nothing", cs_link_static, 0, false, {}, {}, {}, "9026 unit u cannot be smart or static linked;"},
      {"smart", cs_link_smart, mf_static_linked | mf_smart_linked, false, {}, {lib}, {}, ""},
      {"smart from static, no libraries made", cs_link_smart, mf_static_linked, false, {obj}, {}, {}, ""},
      {"smart from static", cs_link_smart, mf_static_linked, true, {obj}, {}, {},
       "9024 unit u cannot be smart linked, switching to static linking;"},
      {"shared", cs_link_shared, mf_shared_linked | mf_static_linked, false, {}, {}, {"u"}, ""},
      {"shared from static", cs_link_shared, mf_static_linked, false, {obj}, {}, {},
       "9025 unit u cannot be shared linked, switching to static linking;"},
      {"shared from nothing", cs_link_shared, 0, false, {}, {}, {}, "9027 unit u cannot be shared or static linked;"},
      {"not linked", cs_link_static, mf_static_linked | mf_no_link, false, {dir_ + "extra.o"}, {}, {}, ""},
  };
  touch("extra.o");
  for (const auto& c : cases) {
    testing_scanner::shown_messages.clear();
    // All three link switches are cleared first, so that only the row's own one is on and none
    // remains from the row before.
    current_settings.global_switches.exclude(cs_link_static);
    current_settings.global_switches.exclude(cs_link_smart);
    current_settings.global_switches.exclude(cs_link_shared);
    current_settings.global_switches.include(c.link_switch);
    if (c.create_smart)
      current_settings.module_switches.include(cs_create_smart);
    else
      current_settings.module_switches.exclude(cs_create_smart);
    // Each row needs a new module, because `add_module_files` removes the entries it takes from
    // the module's lists.
    tmodule* m = make_module("u", c.unit_flags);
    // The module's own files come with their directory.
    m->unit_object_files->add_name(obj, lf_static);
    // Each of the three files carries the mask of one link kind, so the lists show which kind was
    // chosen. "libu.so" arrives as "u", since the linker shortens shared library names.
    m->unit_static_libraries->add_name(lib, lf_smart);
    m->unit_shared_libraries->add_name("libu.so", lf_shared);
    // Given without a directory but expected with `dir_` in front, so unlike the unit's own files
    // this one is searched for. It has to exist, or the bare name would be listed with a warning.
    if ((c.unit_flags & mf_no_link) != 0) m->other_object_files->add_name("extra.o", lf_always);
    TLinker linker;
    linker.add_module_files(m);
    EXPECT_EQ(items(linker.object_files), c.objects) << c.what;
    EXPECT_EQ(items(linker.static_lib_files), c.static_libs) << c.what;
    EXPECT_EQ(items(linker.shared_lib_files), c.shared_libs) << c.what;
    EXPECT_EQ(messages(), c.expected_messages) << c.what;
    // Taken entries leave the module's lists.
    EXPECT_TRUE(m->unit_object_files->is_empty() || (c.unit_flags & mf_no_link) != 0) << c.what;
  }
}

TEST_F(LinkTest, ModuleSourceNamedFilesAreLinkedAlways) {
  touch("a.o");
  touch("libs/libz.a");
  library_search_path->add_one_directory(dir_ + "libs/", false);
  // `mf_no_link` keeps only the module's own files out. Files named in the other lists are still
  // collected, and the resource and export flags still reach the linker.
  tmodule* m = make_module("p", mf_no_link | mf_has_resourcefiles | mf_has_exports);
  m->other_object_files->add_name("a", lf_always);
  // "z" is found as libz.a, with the plain "lib" prefix; a unit's static library gets "libp", as
  // in "libpnolib.a" above.
  m->other_static_libraries->add_name("z", lf_always);
  m->other_shared_libraries->add_name("libc.so", lf_always);
  m->other_frameworks->add_name("Kit", lf_always);
  TLinker linker;
  // Checked before the module is added, so the true value below must come from `add_module_files`.
  EXPECT_FALSE(linker.has_resources);
  linker.add_module_files(m);
  EXPECT_EQ(items(linker.object_files), std::vector<std::string>{dir_ + "a.o"});
  EXPECT_EQ(items(linker.static_lib_files), std::vector<std::string>{dir_ + "libs/libz.a"});
  EXPECT_EQ(items(linker.shared_lib_files), std::vector<std::string>{"c"});
  EXPECT_EQ(items(linker.framework_files), std::vector<std::string>{"Kit"});
  EXPECT_TRUE(linker.has_resources);
  EXPECT_TRUE(linker.has_exports);
  EXPECT_TRUE(m->other_object_files->is_empty());
}

// A linker that notes the imports the modules hand it.
class LinkTestImportRecorder : public TLinker {
  QXC_CLASS(LinkTestImportRecorder, TLinker)

 public:
  // Packs all arguments into one string, such as "libm.so:cos=c_cos#5", with " var" appended for a
  // variable, so that one comparison covers both the values and the order of the calls.
  void add_import_symbol(const std::string& library_name, const std::string& symbol_name,
                         const std::string& mangled_name, std::int32_t ordinal, bool is_variable) override {
    imports.push_back(library_name + ":" + symbol_name + "=" + mangled_name + "#" + std::to_string(ordinal) +
                      (is_variable ? " var" : ""));
  }
  std::vector<std::string> imports;
};

// Every imported name of every import library goes to the linker, in the
// order of the libraries and of their names, also from a module that is
// not linked itself.
TEST_F(LinkTest, ImportedSymbolsOfEveryModuleGoToTheLinker) {
  tmodule* m = make_module("u", mf_no_link);
  // The last argument decides the sign of the ordinal: false hands 3 on as -3, true hands 5 on as
  // 5. `cos` is recorded after `zv` but arrives before it, because names are grouped under their
  // library, and libm.so was recorded first.
  m->record_library_import("libm.so", "sin", "sin", 3, false, false);
  m->record_library_import("libz.so", "zv", "zv", 0, true, true);
  m->record_library_import("libm.so", "cos", "c_cos", 5, false, true);
  LinkTestImportRecorder linker;
  linker.add_module_files(m);
  EXPECT_EQ(linker.imports,
            (std::vector<std::string>{"libm.so:sin=sin#-3", "libm.so:cos=c_cos#5", "libz.so:zv=zv#0 var"}));
}

// The names a module wants kept in order reach the linker module by module,
// duplicates included (the list keeps them), also from a module that is not
// linked itself.
TEST_F(LinkTest, OrderedSymbolsOfEveryModuleGoToTheLinker) {
  tmodule* first = make_module("a", 0);
  tmodule* second = make_module("b", mf_no_link);
  first->linker_collected_symbols = {shortstring("TC_A_X"), shortstring("TC_A_Y")};
  second->linker_collected_symbols = {shortstring("TC_A_X"), shortstring("TC_B_Z")};
  TLinker linker;
  linker.add_module_files(first);
  linker.add_module_files(second);
  EXPECT_EQ(items(linker.ordered_symbols), (std::vector<std::string>{"TC_A_X", "TC_A_Y", "TC_A_X", "TC_B_Z"}));
}

// ---------------------------------------------------------------------------
// The linker object

class LinkTestInternal : public TLinker {
  QXC_CLASS(LinkTestInternal, TLinker)
};
class LinkTestExternal : public TLinker {
  QXC_CLASS(LinkTestExternal, TLinker)
};
// Ties the class information to a function that creates the object. The records have static
// lifetime because registration is given their address, which must stay valid while tests run. The
// two classes add no behaviour; they exist to be told apart by `class_type`.
const TLinker_class link_test_internal_record{LinkTestInternal::static_class(),
                                              []() -> TLinker* { return create<LinkTestInternal>(); }};
const TLinker_class link_test_external_record{LinkTestExternal::static_class(),
                                              []() -> TLinker* { return create<LinkTestExternal>(); }};

TEST_F(LinkTest, TheLinkerObjectComesFromTheRegisteredClasses) {
  struct choice_case {
    bool external_switch;
    bool internal_registered;
    bool external_registered;
    const TClassInfo* expected;
  };
  // Without the switch the internal linker is chosen even if an external one is registered. With
  // the switch but no external class the choice falls back to the internal one, and with nothing
  // registered to the plain `TLinker`.
  const choice_case cases[] = {
      {false, false, false, TLinker::static_class()},
      {true, false, false, TLinker::static_class()},
      {false, true, true, LinkTestInternal::static_class()},
      {true, true, true, LinkTestExternal::static_class()},
      {true, true, false, LinkTestInternal::static_class()},
  };
  for (const auto& c : cases) {
    // Drops the classes registered for the previous row; otherwise a row that registers none would
    // still find them.
    reset_link_state();
    if (c.internal_registered) register_linker_class(target_system.internal_linker, &link_test_internal_record);
    if (c.external_registered) register_linker_class(target_system.external_linker, &link_test_external_record);
    if (c.external_switch)
      current_settings.global_switches.include(cs_link_extern);
    else
      current_settings.global_switches.exclude(cs_link_extern);
    create_target_linker();
    ASSERT_NE(active_linker, nullptr);
    EXPECT_EQ(active_linker->class_type(), c.expected) << c.external_switch << c.internal_registered;
    // Freeing must also clear the global pointer, which the next line checks, so that nobody
    // reaches the deleted linker through it.
    free_target_linker();
    EXPECT_EQ(active_linker, nullptr);
  }
}

TEST_F(LinkTest, TheBaseLinkerProducesNothing) {
  TLinker linker;
  EXPECT_FALSE(linker.make_executable());
  EXPECT_FALSE(linker.make_shared_library());
  EXPECT_FALSE(linker.make_static_library());
  EXPECT_EQ(messages(),
            "9018 Creation of Executables not supported;"
            "9019 Creation of Dynamic/Shared Libraries not supported;"
            "9035 Creation of Static Libraries not supported;");
  // The three messages have to count as errors, one per call, and not merely be shown as warnings.
  EXPECT_EQ(compiler_status.error_count, 3);
}

TEST_F(LinkTest, ArchiversAreRegisteredAtStartUp) {
  link_initialisation();
  // A fatal check, because the lines below dereference the entry; the loop at the end only
  // compares with null and can go on after a failure.
  ASSERT_NE(archiver_registry[ar_gnu_ar], nullptr);
  EXPECT_EQ(archiver_registry[ar_gnu_ar]->command.str(), "ar qS $LIB $FILES");
  // Belongs to the command above: `ar qS` appends the files without writing a symbol index, which
  // may be repeated for many files, and `ar s` then builds the index once.
  EXPECT_EQ(archiver_registry[ar_gnu_ar]->finish_command.str(), "ar s $LIB");
  ASSERT_NE(archiver_registry[ar_watcom_wlib_omf], nullptr);
  EXPECT_EQ(archiver_registry[ar_watcom_wlib_omf]->file_prefix.str(), "+");
  EXPECT_EQ(archiver_registry[ar_watcom_wlib_omf]->first_command.str(),
            "wlib -q -fo -c -b -n -o=$OUTPUTLIB $LIB $FILES");
  for (tar id : {ar_gnu_ar_scripted, ar_gnu_gar, ar_watcom_wlib_omf_scripted})
    EXPECT_NE(archiver_registry[id], nullptr) << static_cast<int>(id);
}

// ---------------------------------------------------------------------------
// Link order

class LinkTestOrdered : public TLinker {
  QXC_CLASS(LinkTestOrdered, TLinker)

  void set_library_link_order() override {
    // Lower weights come earlier in the link, so `gcc` with 15 goes before `c` with 100, although
    // it is entered second.
    link_library_order->add_entry("c", "", 100);
    link_library_order->add_entry("gcc", "", 15);
  }
};

TEST_F(LinkTest, LibrariesAreReorderedByAliasAndWeight) {
  // Without aliases or weights the list stays as it is.
  {
    TLinker linker;
    TCmdStrList list;
    list.append_string("c");
    list.append_string("m");
    // With no settings at all `reorder_entries` has to leave the caller's order alone, since that
    // order can matter to a linker.
    EXPECT_FALSE(linker.has_link_order_settings());
    linker.reorder_entries(list);
    EXPECT_EQ(items(&list), (std::vector<std::string>{"c", "m"}));
  }
  // The target's weights come first; an alias replaces its name, and names
  // without a weight keep 1000.
  LinkTestOrdered linker;
  // One name may expand to several, and each gets its own weight. The list pthread, m, c becomes
  // pthread, mx, gcc, c with weights 1000, 500, 15 and 100, and sorting gives gcc, c, mx, pthread.
  // The weight has to be set for `mx`, as `m` no longer occurs.
  ASSERT_TRUE(link_library_aliases->add_key_value_text("m=mx,gcc"));
  ASSERT_TRUE(link_library_order->add_key_weight_text("mx=500"));
  TCmdStrList list;
  list.append_string("pthread");
  list.append_string("m");
  list.append_string("c");
  linker.reorder_entries(list);
  EXPECT_TRUE(linker.has_link_order_settings());
  EXPECT_EQ(items(&list), (std::vector<std::string>{"gcc", "c", "mx", "pthread"}));
}

// ---------------------------------------------------------------------------
// Symbol order and checksums

TEST_F(LinkTest, TheSymbolOrderFileIsWrittenOnlyWhereItMeansSomething) {
  // The order file is written to this directory, so it must be set before the linker is asked for
  // the file.
  output_exe_dir = dir_;
  const std::string file = dir_ + "symbol_order.kzr";
  struct order_case {
    bool target_supports;
    std::vector<std::string> symbols;
    bool written;
  };
  const order_case cases[] = {
      {false, {"_a"}, false},
      {true, {}, false},
      {true, {"_b", "_a", "_b"}, true},
  };
  for (const auto& c : cases) {
    // Removes what an earlier row may have left, so that the existence check speaks of this row
    // only; removing an absent file is no error.
    fs::remove(file);
    if (c.target_supports)
      target_system.flags.include(tf_supports_symbolorderfile);
    else
      target_system.flags.exclude(tf_supports_symbolorderfile);
    TLinker linker;
    for (const auto& s : c.symbols) linker.add_ordered_symbol(s);
    // The returned name is the caller's sign that a file exists: it is empty when the target lacks
    // support or there are no symbols.
    const std::string name = linker.write_symbol_order_file();
    EXPECT_EQ(name, c.written ? file : std::string());
    EXPECT_EQ(fs::exists(file), c.written);
    if (c.written) {
      std::ifstream in(file);
      // One symbol per line in the order added, the repeated `_b` included, with a line end after
      // the last one too.
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "_b\n_a\n_b\n");
    }
  }
}

TEST_F(LinkTest, FileChecksumCoversTheWholeFile) {
  // More than one block of 65,536 bytes.
  std::string data;
  // 70,000 bytes make one full block and a rest of 4,464. The pattern repeats every 251 bytes,
  // which doesn't divide 65,536, so the second block starts at value 25 instead of 0 and reading
  // the first block's start again would change the checksum.
  for (int i = 0; i < 70000; ++i) data += static_cast<char>(i % 251);
  // The unnamed stream is closed at the end of the statement, so the data is in the file before
  // the checksum reads it.
  std::ofstream(dir_ + "big.bin", std::ios::binary) << data;
  EXPECT_EQ(file_crc32(dir_ + "big.bin"), 0x9FE1C7C1u);
  std::ofstream(dir_ + "check.txt", std::ios::binary) << "123456789";
  // The standard check value of CRC-32 for these nine digits, which pins down polynomial, start
  // value and final inversion.
  EXPECT_EQ(file_crc32(dir_ + "check.txt"), 0xCBF43926u);
  std::ofstream(dir_ + "empty.bin", std::ios::binary).flush();
  EXPECT_EQ(file_crc32(dir_ + "empty.bin"), 0u);
  // An empty file and a missing one both give 0, so the result alone can't tell them apart. The
  // error count does: still 0 after the empty file, 1 after the missing one.
  EXPECT_EQ(compiler_status.error_count, 0);
  EXPECT_EQ(file_crc32(dir_ + "missing.bin"), 0u);
  EXPECT_EQ(compiler_status.error_count, 1);
}

}  // namespace
}  // namespace qxc
