// Tests of the directives of module, target and executable data, driven over
// small sources: search paths, files and libraries to link, resources,
// executable headers and versions, main-routine and namespace names, and the
// directives that only some targets support.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "link/link.h"
#include "link/targets_init.h"
#include "modules/fmodule.h"
#include "modules/qxu.h"
#include "scanner/directives.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "scanner_fixture.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_scanner;

namespace {

// Texts given without a number, with their level.
std::vector<std::pair<std::uint32_t, std::string>> plain_texts;

// Message hook for the whole suite. Error, warning and note texts that do not open with '(' also
// go to plain_texts, since numbers() cannot report them. Each message is then handed to
// capture_message, whose result is returned unchanged.
bool capture_all(std::uint32_t level, const std::string& text) {
  if (!text.empty() && text[0] != '(' && (level & (vl_error | vl_warning | vl_note)) != 0)
    plain_texts.emplace_back(level, text);
  return capture_message(level, text);
}

// Picks the Darwin target from the CPU the tests are built for: aarch64 and i386 get their own,
// and any other build CPU gets the powerpc64 one. The callers wrap set_target in ASSERT_TRUE, so a
// build that lacks this target stops there instead of testing against the previous one.
tsystem build_darwin_target() {
  if constexpr (build_cpu == tbuild_cpu::aarch64) return system_aarch64_darwin;
  if constexpr (build_cpu == tbuild_cpu::i386) return system_i386_darwin;
  return system_powerpc64_darwin;
}

// "name/flags" of every item, separated by blanks.
std::string items_of(const tlinkcontainer* list) {
  // Gives the items in list order, for example "foo.o/1 bar.obj/1", and an empty string for an
  // empty list. Names may hold blanks themselves ("bar baz/1"), so the result is fit for comparing
  // whole, not for splitting.
  std::string out;
  for (TLinkedListItem* p = list->first; p != nullptr; p = p->next) {
    // The cast is unchecked: the list must hold tlinkcontaineritem objects and nothing else.
    auto* item = static_cast<tlinkcontaineritem*>(p);
    if (!out.empty()) out += ' ';
    out += item->name + "/" + std::to_string(item->flags);
  }
  return out;
}

// Joins the strings of a list with blanks in list order, so the tests check the order and any
// duplicates as well as the content. Empty lists give an empty string.
std::string strings_of(const TCmdStrList* list) {
  std::string out;
  for (TCmdStrListItem* p = list->first_item(); p != nullptr; p = static_cast<TCmdStrListItem*>(p->next)) {
    if (!out.empty()) out += ' ';
    out += p->str;
  }
  return out;
}

// The directives write to globals (settings, target data, versions, the current module), so this
// fixture rebuilds that state before each test. Within one test the state persists from one run()
// to the next. Some tests build on that, while others clear the fields or lists they look at
// first.
class DirectivesModule : public ScannerFixture {
 protected:
  // The order matters. Targets must be registered before one can be chosen, and the symbol table
  // reset clears the module hooks, so fmodule_initialisation has to follow it. The scanner and the
  // directive handlers come after both.
  void SetUp() override {
    ScannerFixture::SetUp();
    reset_systems_state();
    init_target_units();
    // A failure here leaves SetUp at once. Googletest then skips the test body but still runs
    // TearDown, which therefore has to cope with a half-finished set-up.
    ASSERT_TRUE(set_target(host_system.system));
    use_module();
    reset_symtable_state();
    symtable_init();
    reset_localswitch_state();
    fmodule_initialisation();  // the module hooks, which the reset above cleared
    init_scanner();
    register_directive_handlers();
    // The name PascalMainName treats as the default: giving it again leaves the module without an
    // entry name of its own.
    main_routine_name = "main";
    app_type = app_cui;
    plain_texts.clear();
    // Installed after the base class set-up, so that capture_all is the hook in force while the
    // test runs.
    comment_hook = capture_all;
  }

  // The linker goes first, because SmartLinking makes one and expects active_linker to be null
  // when it starts. The state resets come last, after the base class and the scanner have finished
  // with settings, symbols and target data.
  void TearDown() override {
    free_target_linker();
    ScannerFixture::TearDown();
    done_scanner();
    reset_localswitch_state();
    reset_symtable_state();
    reset_systems_state();
  }

  // Scans the text to its end; the messages shown start afresh.
  void run(const std::string& text) {
    // The scanner left by an earlier run is freed, and both pointers to it are nulled before
    // open() so that neither refers to the dead object. Settings, module lists and target data are
    // left alone: a second run sees what the first one set.
    if (scanner != nullptr) free_object(scanner);
    scanner = nullptr;
    active_scanner = nullptr;
    shown_messages.clear();
    plain_texts.clear();
    open(text);
    // The dumped tokens are dropped here. A test that has to see the scan abort calls open() and
    // dump() itself, as UnclosedQuotedNames does.
    dump();
    // What the directives left pending takes effect at the next token.
    flush_pending_switches();
  }

  // The numbers of the messages shown, without the log of handled switches
  // and of macro changes.
  static std::string numbers() {
    // The numbers keep the order in which the messages were shown and repeat when a message
    // repeats. "2075 2093" thus also states that the target warning came before the range error.
    std::string out;
    for (const shown_message& m : shown_messages) {
      if (m.number == scan_cl_handling_switch || (m.number >= 3101 && m.number <= 3103)) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(m.number);
    }
    return out;
  }

  static std::vector<std::string> texts_of(std::int32_t number) {
    // Stays empty when the number was not shown, which TargetSetsOfTheDirectives reads as "not
    // refused".
    std::vector<std::string> found;
    for (const shown_message& m : shown_messages)
      if (m.number == number) found.push_back(m.text);
    return found;
  }

  // Renders the texts without a number as "E:text" or "W:text", joined by '|'. The error bit is
  // tested first and so wins over the warning bit. As capture_all lets in three levels, "?:"
  // stands for a note.
  static std::string plain() {
    std::string out;
    for (const auto& [level, text] : plain_texts) {
      if (!out.empty()) out += '|';
      out += ((level & vl_error) != 0 ? "E:" : (level & vl_warning) != 0 ? "W:" : "?:") + text;
    }
    return out;
  }

  // The scratch directory, with a trailing separator.
  std::string scratch() { return extract_file_path(write_file("probe", "")); }

  // The path comes back without a trailing separator, while the search path lists store one. That
  // is why the tests compare with the path plus "/".
  std::string make_dir(const std::string& name) {
    std::string path = scratch() + name;
    std::filesystem::create_directories(path);
    return path;
  }

  // The current module becomes a unit of that name, its source in the
  // scratch directory.
  void use_unit(const std::string& name) {
    std::string source = scratch() + name + ".pp";
    // The old module is freed before the new one exists. Pointers to it or to its lists, taken
    // before this call, are dead afterwards and must be read again through test_module.
    free_object(test_module);
    test_module = create<tmodule>(nullptr, shortstring(name), source, true);
    make_module_current(test_module);
  }
};

// ---------------------------------------------------------------------------
// Stack and heap sizes.

TEST_F(DirectivesModule, MemorySizes) {
  // Each row gives the three sizes expected after one directive, starting from zero, and the
  // message numbers. 2096 refuses the stack size, with 1024 and 67107839 as the accepted limits,
  // and 2097 refuses the maximum heap size. In the row with three notations, $10000 is 65536,
  // %100000000000 is 2 to the 11th or 2048, and octal &10000 is 4096.
  struct Case {
    const char* source;
    std::uint32_t stack, heap, max_heap;
    const char* messages;
  } cases[] = {
      // Below the range: the stack size is kept.
      {"{$MEMORY 512}", 0, 0, 0, "2096"},
      {"{$M 1023}", 0, 0, 0, "2096"},
      {"{$M 1024}", 1024, 0, 0, ""},
      {"{$M 67107839}", 67107839, 0, 0, ""},
      {"{$M 67107840}", 0, 0, 0, "2096"},
      // The maximum below the heap size is refused; the heap size stays.
      {"{$M 65536,2048,1024}", 65536, 2048, 0, "2097"},
      {"{$M 65536, 2048, 4096}", 65536, 2048, 4096, ""},
      // A heap size below 1024 is ignored without a message.
      {"{$M 16384,512}", 16384, 0, 0, ""},
      {"{$MEMORY $10000,%100000000000,&10000}", 65536, 2048, 4096, ""},
      // A number that does not read is out of range.
      {"{$M foo}", 0, 0, 0, "2096"},
      // Numbers use all 32 bits in every notation; wider ones do not read.
      {"{$M 65536,2048,3000000000}", 65536, 2048, 3000000000u, ""},
      {"{$M 4294967295}", 0, 0, 0, "2096"},
      {"{$M 65536,4294967295}", 65536, 4294967295u, 0, ""},
      {"{$M 65536,2048,4294967296}", 65536, 2048, 0, "2097"},
  };
  for (const Case& c : cases) {
    // Zeroing first makes a refused size visible as 0. With "65536,2048,1024" the first two values
    // are stored and the third is not, so the row expects 65536, 2048 and 0.
    stack_size = heap_size = max_heap_size = 0;
    run(c.source);
    EXPECT_EQ(stack_size, c.stack) << c.source;
    EXPECT_EQ(heap_size, c.heap) << c.source;
    EXPECT_EQ(max_heap_size, c.max_heap) << c.source;
    EXPECT_EQ(numbers(), c.messages) << c.source;
  }
}

// Image base and stack sizes take numbers as wide as their fields.
TEST_F(DirectivesModule, HeaderNumbersUseTheirFieldsWidth) {
  // The image base is 64 bits wide and the stack sizes 32. So 3000000000 and $140000000 fit the
  // base, while 4294967296, which is 2 to the 32nd, no longer fits a stack size and gives 0. Octal
  // &777 is 511 and binary %11 is 3.
  struct Case {
    const char* source;
    std::uint64_t base;
    std::uint32_t min_stack, max_stack;
  } cases[] = {
      {"{$IMAGEBASE $140000000}", 0x140000000ull, 0, 0},
      {"{$IMAGEBASE 3000000000}", 3000000000ull, 0, 0},
      {"{$IMAGEBASE $FFFFFFFFFFFFFFFF}", 0xFFFFFFFFFFFFFFFFull, 0, 0},
      // Beyond 64 bits, or no number: 0.
      {"{$IMAGEBASE $10000000000000000}", 0, 0, 0},
      {"{$IMAGEBASE}", 0, 0, 0},
      {"{$MAXSTACKSIZE 4294967295}{$MINSTACKSIZE &777}", 0, 0777, 4294967295u},
      {"{$MAXSTACKSIZE 4294967296}{$MINSTACKSIZE %11}", 0, 3, 0},
  };
  for (const Case& c : cases) {
    // The fields start at 1, so an expected 0 proves that the directive stored a 0 rather than
    // left the field alone.
    image_base = 1;
    min_stack_size = max_stack_size = 1;
    run(c.source);
    // A row fills in the columns of its own directives, and the zeros in the others mean nothing.
    // The source text therefore decides which fields are compared. The target warnings are not
    // looked at here; DirectivesOfOtherTargets covers them.
    if (std::string(c.source).find("IMAGEBASE") != std::string::npos) {
      EXPECT_EQ(image_base, c.base) << c.source;
      EXPECT_TRUE(image_base_given) << c.source;
    } else {
      EXPECT_EQ(min_stack_size, c.min_stack) << c.source;
      EXPECT_EQ(max_stack_size, c.max_stack) << c.source;
    }
  }
}

// ---------------------------------------------------------------------------
// Files and libraries to link.

TEST_F(DirectivesModule, LinkLibrariesStaticOrShared) {
  // Without a mode the extension decides: "foo.a" is linked statically and "foo" dynamically. A
  // mode outranks the extension, so "foo.a, shared" goes to the shared list with its name
  // unchanged. Quotes keep blanks and commas inside the name, which is why 'a,b' is one library,
  // and a backslash becomes a slash.
  struct Case {
    const char* source;
    const char* static_libs;
    const char* shared_libs;
    const char* plain;
  } cases[] = {
      {"{$LINKLIB foo.a}", "foo.a/1", "", ""},
      {"{$LINKLIB foo}", "", "foo/1", ""},
      {"{$LINKLIB foo, SHARED}", "", "foo/1", ""},
      {"{$LINKLIB foo.a, shared}", "", "foo.a/1", ""},
      {"{$LINKLIB foo , static }", "foo/1", "", ""},
      {"{$LINKLIB 'my lib.a'}", "my lib.a/1", "", ""},
      {"{$LINKLIB 'a,b', STATIC}", "a,b/1", "", ""},
      {"{$LINKLIB \"bar baz\"}", "", "bar baz/1", ""},
      {"{$LINKLIB dir\\sub.a}", "dir/sub.a/1", "", ""},
      // Empty names are ignored.
      {"{$LINKLIB ''}", "", "", ""},
      {"{$LINKLIB \"\"}", "", "", ""},
      {"{$LINKLIB }", "", "", ""},
      // A mode that is neither: an error, and the library is linked dynamically.
      {"{$LINKLIB foo, weak}", "", "foo/1", "E:Wrong link mode specified: \"WEAK\""},
  };
  for (const Case& c : cases) {
    // The lists belong to the module and outlive a run, so without this each row would also see
    // the libraries of the rows before it.
    test_module->other_static_libraries->free_all_items();
    test_module->other_shared_libraries->free_all_items();
    run(c.source);
    EXPECT_EQ(items_of(test_module->other_static_libraries), c.static_libs) << c.source;
    EXPECT_EQ(items_of(test_module->other_shared_libraries), c.shared_libs) << c.source;
    EXPECT_EQ(plain(), c.plain) << c.source;
  }
  // The wrong mode counts as an error.
  compiler_status.error_count = 0;
  // The wrong mode is reported without a number, so its effect on the error count is checked apart
  // from the text. The counter was cleared just before, because the "weak" row of the table had
  // already raised it.
  run("{$LINKLIB foo, WEAK}");
  EXPECT_EQ(compiler_status.error_count, 1);
}

// A name without an extension gets ".o", and one that has an extension keeps it, as "bar.obj"
// shows. Blanks around an unquoted name are dropped but those inside it stay, so "  spaced name  "
// becomes "spaced name.o".
TEST_F(DirectivesModule, LinkObjectFilesTakeTheObjectExtension) {
  run("{$L foo}{$LINK bar.obj}{$L 'dir/x y'}{$LINK  spaced name  }");
  EXPECT_EQ(items_of(test_module->other_object_files), "foo.o/1 bar.obj/1 dir/x y.o/1 spaced name.o/1");
  EXPECT_EQ(numbers(), "");
}

// A directive without a name adds nothing to any list.
TEST_F(DirectivesModule, MissingNamesAddNothing) {
  // Covers a bare directive, one followed by blanks only, and one with empty quotes. The module
  // flag is checked along with the lists, since it must not announce resource files that were
  // never added.
  run("{$L}{$LINK   }{$L ''}{$R}{$RESOURCE ''}{$UNITPATH}{$LINKLIB}");
  EXPECT_TRUE(test_module->other_object_files->is_empty());
  EXPECT_TRUE(test_module->resource_files->is_empty());
  EXPECT_EQ(test_module->flags & mf_has_resourcefiles, 0u);
  EXPECT_TRUE(test_module->local_unit_path->is_empty());
  EXPECT_TRUE(test_module->other_shared_libraries->is_empty());
  EXPECT_EQ(numbers(), "");

  // The target is still judged.
  run("{$LINKFRAMEWORK}");
  // The warning appears although no name was given, so the target is checked before an empty name
  // is ignored. The same holds for the resource directive below and its 2053.
  EXPECT_EQ(numbers(), "2084");
  target_system.resource_compiler = res_none;
  run("{$R}");
  EXPECT_EQ(numbers(), "2053");

  // On a target that does support frameworks a missing name passes without any message, which
  // shows that the 2084 above was about the target and not about the name.
  ASSERT_TRUE(set_target(build_darwin_target()));
  run("{$LINKFRAMEWORK}{$LINKFRAMEWORK ''}");
  EXPECT_TRUE(test_module->other_frameworks->is_empty());
  EXPECT_EQ(numbers(), "");
}

// A quoted name that is not closed ends the compilation; it never reads on.
TEST_F(DirectivesModule, UnclosedQuotedNames) {
  // The number depends on what stops the search for the closing quote. A line end gives 2001. In
  // the rows without one the scan reaches the end of the text and gives 2000. In "'x}" the brace
  // counts as part of the quoted name and does not close the directive.
  struct Case {
    const char* source;
    const char* fatal;
  } cases[] = {
      {"{$L 'foo\n}", "2001"},
      {"{$LINKLIB 'foo\n, STATIC}", "2001"},
      {"{$R 'foo", "2000"},
      {"{$LINKFRAMEWORK 'x}", "2000"},
  };
  for (const Case& c : cases) {
    // Does by hand what run() does, because run() drops the result of dump() and here "ABORT" is
    // the result that matters.
    if (scanner != nullptr) free_object(scanner);
    scanner = nullptr;
    active_scanner = nullptr;
    shown_messages.clear();
    open(c.source);
    EXPECT_EQ(dump(), "ABORT") << c.source;
    EXPECT_EQ(numbers(), c.fatal) << c.source;
    // The lists must still be empty: a name that was only partly read may not be added before the
    // abort.
    EXPECT_TRUE(test_module->other_object_files->is_empty()) << c.source;
    EXPECT_TRUE(test_module->other_static_libraries->is_empty()) << c.source;
    EXPECT_TRUE(test_module->resource_files->is_empty()) << c.source;
  }
}

TEST_F(DirectivesModule, FileNamesAreNotCut) {
  // With 300 characters the name is beyond the 255 a short string can hold, so a handler that
  // passed it through one would cut it and lose the extension added at the end.
  std::string long_name(300, 'n');
  run("{$L " + long_name + "}{$LINKLIB '" + long_name + ".a'}{$R " + long_name + "}");
  EXPECT_EQ(items_of(test_module->other_object_files), long_name + ".o/1");
  EXPECT_EQ(items_of(test_module->other_static_libraries), long_name + ".a/1");
  EXPECT_EQ(strings_of(test_module->resource_files), long_name + ".res");
  EXPECT_EQ(numbers(), "");
}

// ---------------------------------------------------------------------------
// Resources.

TEST_F(DirectivesModule, ResourceNamesAndExtension) {
  // The unit is named so that the asterisk has something to stand for: both "*.res" and "*" become
  // "mylib.res". An extension that is given, such as ".rc", is kept, a missing one becomes ".res",
  // and the same file named twice is listed twice.
  use_unit("mylib");
  run("{$R *.res}{$RESOURCE extra}{$R 'quoted name.rc'}{$R *}");
  EXPECT_EQ(strings_of(test_module->resource_files), "mylib.res extra.res quoted name.rc mylib.res");
  EXPECT_NE(test_module->flags & mf_has_resourcefiles, 0u);
  EXPECT_EQ(numbers(), "");
}

TEST_F(DirectivesModule, ResourcesOnTargetsWithoutThemOrWithOneFile) {
  // Stands for a target without a resource compiler. The directive then gives 2053 and leaves both
  // the list and the module flag untouched.
  target_system.resource_compiler = res_none;
  run("{$R app.res}");
  EXPECT_EQ(numbers(), "2053");
  EXPECT_TRUE(test_module->resource_files->is_empty());
  EXPECT_EQ(test_module->flags & mf_has_resourcefiles, 0u);

  // Choosing the target again puts back its resource compiler. With res_none still in place the
  // next source would show 2053 twice instead of the single 2056.
  ASSERT_TRUE(set_target(host_system.system));
  target_resource_compiler.resource_flags.include(res_single_file);
  // With one file allowed, the first name is taken and the second is refused with 2056. The first
  // stays in the list and the flag stays set.
  run("{$R one}{$R two}");
  EXPECT_EQ(numbers(), "2056");
  EXPECT_EQ(strings_of(test_module->resource_files), "one.res");
  EXPECT_NE(test_module->flags & mf_has_resourcefiles, 0u);
}

// ---------------------------------------------------------------------------
// Application type and versions.

TEST_F(DirectivesModule, AppTypeOnLinux) {
  // The host target has no application types, so the word is not acted on and app_type keeps the
  // value from SetUp.
  run("{$APPTYPE GUI}");
  EXPECT_EQ(numbers(), "2045");
  EXPECT_EQ(app_type, app_cui);

  // In this mode the same refusal is reported under another number, 2073 in place of 2045. The
  // application type still does not change.
  current_settings.mode_switches.include(m_delphi);
  run("{$APPTYPE GUI}");
  EXPECT_EQ(numbers(), "2073");
  EXPECT_EQ(app_type, app_cui);

  test_module->global_directives_allowed = false;
  // Only 2010 is expected, with no target message beside it, so the check of the position in the
  // source comes first and ends the handling.
  run("{$APPTYPE CONSOLE}");
  EXPECT_EQ(numbers(), "2010");
}

TEST_F(DirectivesModule, AppTypeByTarget) {
  // A row pairs a target with a word and the type it must give. The word's case does not matter,
  // and several words can give the same type: CONSOLE on system_arm_nds and EXE on
  // system_i8086_embedded both give app_cui. An empty word is refused like an unknown one.
  struct Case {
    tsystem target;
    const char* word;
    tapptype type;  // app_none: refused with 02044
  } cases[] = {
      {system_i386_Win32, "GUI", app_gui},
      {system_i386_Win32, "gui", app_gui},
      {system_i8086_win16, "GUI", app_gui},
      {system_arm_nds, "CONSOLE", app_cui},
      {system_i386_Win32, "NATIVE", app_native},
      {system_x86_64_win64, "NATIVE", app_native},
      {system_i386_nativent, "NATIVE", app_native},
      {system_i386_wince, "NATIVE", app_none},
      {system_i386_OS2, "FS", app_fs},
      {system_i386_EMX, "FS", app_fs},
      {system_i386_Win32, "FS", app_none},
      {system_powerpc_macosclassic, "TOOL", app_tool},
      {system_m68k_Atari, "TOOL", app_none},
      {system_arm_nds, "ARM9", app_arm9},
      {system_arm_nds, "ARM7", app_arm7},
      {system_i386_Win32, "ARM9", app_none},
      {system_i8086_msdos, "COM", app_com},
      {system_i8086_embedded, "EXE", app_cui},
      {system_i8086_msdos, "GUI", app_none},
      {system_i8086_embedded, "CONSOLE", app_none},
      {system_i8086_win16, "COM", app_none},
      {system_i386_Win32, "EXE", app_none},
      {system_i386_Win32, "", app_none},
  };
  for (const Case& c : cases) {
    // Only the system field is changed, without set_target, so a row can name a target that this
    // build does not describe.
    target_system.system = c.target;
    // A known starting value, so that the refused rows can show that the type was left as it was.
    set_app_type(app_tool);
    run(std::string("{$APPTYPE ") + c.word + "}");
    const std::string where = std::string(c.word) + " on target " + std::to_string(c.target);
    if (c.type == app_none) {
      EXPECT_EQ(numbers(), "2044") << where;
      EXPECT_EQ(app_type, app_tool) << where;
    } else {
      EXPECT_EQ(numbers(), "") << where;
      EXPECT_EQ(app_type, c.type) << where;
    }
  }
  target_system.system = system_i386_Win32;
  // The word is given in mixed case to show that the message quotes it in upper case.
  run("{$APPTYPE Service}");
  EXPECT_EQ(message_text(scan_e_unsupported_application_type), "Unsupported application type: \"SERVICE\"");
}

TEST_F(DirectivesModule, VersionOfTheMainModule) {
  // Each part must fit 16 bits, so 65535 is taken and 65536 gives 2049. Targets other than NetWare
  // drop the third part from the text as well: "1.2.3" becomes "1.2" with revision 0. The text
  // otherwise keeps the form it was written in, "3" and not "3.0".
  struct Case {
    tsystem target;
    const char* source;
    const char* messages;
    std::uint16_t major, minor, revision;
    const char* text;
  } cases[] = {
      {system_i386_Win32, "{$VERSION 2.5}", "", 2, 5, 0, "2.5"},
      {system_i386_Win32, "{$VERSION 3}", "", 3, 0, 0, "3"},
      {system_i386_OS2, "{$VERSION 65535.0}", "", 65535, 0, 0, "65535.0"},
      // The revision only on NetWare.
      {system_i386_Win32, "{$VERSION 1.2.3}", "", 1, 2, 0, "1.2"},
      {system_i386_Netware, "{$VERSION 1.2.3}", "", 1, 2, 3, "1.2.3"},
      {system_i386_netwlibc, "{$VERSION 4.5}", "", 4, 5, 0, "4.5"},
      // A bad number: nothing changes.
      {system_i386_Win32, "{$VERSION 65536}", "2049", 9, 9, 9, "old"},
      {system_i386_Win32, "{$VERSION 1.x}", "2049", 9, 9, 9, "old"},
      {system_i386_Netware, "{$VERSION 1.2.70000}", "2049", 9, 9, 9, "old"},
  };
  for (const Case& c : cases) {
    target_system.system = c.target;
    // The 9s and "old" mark fields that were not written. In "1.2.70000" the first two parts are
    // valid and still not stored, so nothing is written until every part has been read.
    version_major = version_minor = version_revision = 9;
    library_version_text = "old";
    run(c.source);
    EXPECT_EQ(numbers(), c.messages) << c.source;
    EXPECT_EQ(version_major, c.major) << c.source;
    EXPECT_EQ(version_minor, c.minor) << c.source;
    EXPECT_EQ(version_revision, c.revision) << c.source;
    EXPECT_EQ(library_version_text.str(), c.text) << c.source;
  }
  // Another module than the main one gives no version.
  target_system.system = system_i386_Win32;
  main_source_module = nullptr;
  // The target is one that takes versions, so 2048 can only come from the module not being the
  // main one. The expected 9 is left over from the last row of the table, whose bad number changed
  // nothing.
  run("{$VERSION 7.7}");
  EXPECT_EQ(numbers(), "2048");
  EXPECT_EQ(version_major, 9);
  main_source_module = test_module;
}

TEST_F(DirectivesModule, VersionIsNotSupportedOnLinux) {
  // The values differ from those in the directive, so a handler that warned but stored 3.4 all the
  // same would be caught.
  version_major = 1;
  version_minor = 2;
  library_version_text = "1.2";
  run("{$VERSION 3.4}");
  EXPECT_EQ(numbers(), "2047");
  EXPECT_EQ(version_major, 1);
  EXPECT_EQ(version_minor, 2);
  EXPECT_EQ(library_version_text, "1.2");
}

TEST_F(DirectivesModule, PeVersionsAreReadOnEveryTarget) {
  // Holds pointers to the globals each directive writes, so that one loop can put all three
  // through the same steps. The steps within a pass depend on each other: later ones expect the
  // values stored by earlier ones.
  struct Directive {
    const char* name;
    std::int32_t unsupported;
    std::uint16_t* major;
    std::uint16_t* minor;
    bool* given;
  } directives[] = {
      {"SETPEOSVERSION", scan_w_setpeosversion_not_supported_target, &pe_os_version_major, &pe_os_version_minor,
       &pe_os_version_given},
      {"SETPESUBSYSVERSION", scan_w_setpesubsysversion_not_supported_target, &pe_subsys_version_major,
       &pe_subsys_version_minor, &pe_subsys_version_given},
      {"SETPEUSERVERSION", scan_w_setpeuserversion_not_supported_target, &pe_user_version_major,
       &pe_user_version_minor, &pe_user_version_given},
  };
  for (const Directive& d : directives) {
    const std::string warning = std::to_string(d.unsupported);
    std::string name = d.name;

    run("{$" + name + " 6.1}");
    // The warning about the target does not stop the directive. The version is stored and marked
    // as given even so, unlike {$VERSION}, which stores nothing on this target.
    EXPECT_EQ(numbers(), warning) << name;
    EXPECT_EQ(*d.major, 6) << name;
    EXPECT_EQ(*d.minor, 1) << name;
    EXPECT_TRUE(*d.given) << name;

    // A bad number: 02049 with what was read, nothing changed.
    *d.given = false;
    // The 5 is valid and 70000 exceeds 16 bits. The major version stays at 6, so the directive
    // stores both parts or neither, and the cleared flag is not set again.
    run("{$" + name + " 5.70000}");
    EXPECT_EQ(numbers(), warning + " 2049") << name;
    EXPECT_EQ(message_text(scan_e_wrong_format_version_directive), "Wrong format for VERSION directive \"5.70000\"");
    EXPECT_EQ(*d.major, 6) << name;
    EXPECT_FALSE(*d.given) << name;

    // A missing minor part is stored as 0 and replaces the 1 from the first step.
    run("{$" + name + " 7}");
    EXPECT_EQ(*d.major, 7) << name;
    EXPECT_EQ(*d.minor, 0) << name;

    // Only the main module gives versions.
    main_source_module = nullptr;
    // Both messages are expected: the target is judged first, then the module. The major version
    // remains the 7 of the previous step.
    run("{$" + name + " 8.8}");
    EXPECT_EQ(numbers(), warning + " 2048") << name;
    EXPECT_EQ(*d.major, 7) << name;
    main_source_module = test_module;
  }
}

// ---------------------------------------------------------------------------
// Search paths of the module.

TEST_F(DirectivesModule, SearchPathsOfTheModule) {
  // The member pointer picks the module's list that belongs to the directive, so the four
  // directives share one body.
  struct Case {
    const char* directive;
    TSearchPathList* tmodule::*path;
  } cases[] = {
      {"INCLUDEPATH", &tmodule::local_include_path},
      {"OBJECTPATH", &tmodule::local_object_path},
      {"LIBRARYPATH", &tmodule::local_library_path},
      {"UNITPATH", &tmodule::local_unit_path},
  };
  std::string first = make_dir("first");
  std::string second = make_dir("second");
  for (const Case& c : cases) {
    std::string d = c.directive;
    TSearchPathList* list = test_module->*c.path;
    // Two directives in one source add up, in the order given. Neither replaces the other.
    run("{$" + d + " " + first + "}{$" + d + " " + second + "}");
    EXPECT_EQ(strings_of(list), first + "/ " + second + "/") << d;
    EXPECT_EQ(numbers(), "") << d;

    // Refused once the declarations have begun.
    list->free_all_items();
    // From here on the module counts as past the point where such directives are allowed, which
    // gives 2010 and leaves the list that was just emptied as it is.
    test_module->global_directives_allowed = false;
    run("{$" + d + " " + first + "}");
    EXPECT_EQ(numbers(), "2010") << d;
    EXPECT_TRUE(list->is_empty()) << d;
    // The flag lives in the module, not in the run. Left false, it would make the next directive
    // of the table fail.
    test_module->global_directives_allowed = true;
  }
}

TEST_F(DirectivesModule, UnitPathIsRelativeToTheSource) {
  std::string units = make_dir("units");
  // The directive gives a bare "units", yet the list must hold the full path of the directory made
  // in the scratch directory.
  run("{$UNITPATH units}");
  EXPECT_EQ(strings_of(test_module->local_unit_path), units + "/");
  EXPECT_EQ(numbers(), "");
}

// ---------------------------------------------------------------------------
// Names of the module.

TEST_F(DirectivesModule, Namespace) {
  run("{$NAMESPACE Org.Example.Tools}");
  EXPECT_EQ(test_module->namespace_name.view(), "Org.Example.Tools");
  // A second namespace replaces the first without a message, whereas a second main-routine name is
  // warned about.
  run("{$NAMESPACE Other}");
  EXPECT_EQ(test_module->namespace_name.view(), "Other");
  EXPECT_EQ(numbers(), "");

  test_module->global_directives_allowed = false;
  run("{$NAMESPACE Late.Name}");
  EXPECT_EQ(numbers(), "2010");
  EXPECT_EQ(test_module->namespace_name.view(), "Other");
}

// A dotted name longer than a short string is cut, and said so.
TEST_F(DirectivesModule, OverlongNamesAreReported) {
  std::string part(50, 'n');
  std::string dotted = part;
  // Six parts of 50 characters and five dots make 305 characters. The first 255 are five parts
  // with their dots, 5 times 51, so the cut name ends in a dot. The cut goes by length and not by
  // the parts of the name.
  for (int i = 0; i < 5; ++i) dotted += "." + part;
  run("{$NAMESPACE " + dotted + "}");
  EXPECT_EQ(numbers(), "2061");
  EXPECT_EQ(test_module->namespace_name.view(), dotted.substr(0, 255));

  std::string name(300, 'm');
  // The blanks before the brace are not part of the name. The 300 characters are cut to 255 with
  // the same message as for a namespace.
  run("{$PASCALMAINNAME " + name + "   }");
  EXPECT_EQ(numbers(), "2061");
  EXPECT_EQ(main_routine_name.str(), name.substr(0, 255));
}

TEST_F(DirectivesModule, PascalMainName) {
  // The name is kept in two places, the global main_routine_name and the entry_name of the module,
  // and the steps below follow both. The first change away from the default gives no warning.
  run("{$PASCALMAINNAME start }");
  EXPECT_EQ(numbers(), "");
  EXPECT_EQ(main_routine_name, "start");
  EXPECT_EQ(test_module->entry_name.view(), "start");

  // The same name again changes nothing.
  run("{$PASCALMAINNAME start}");
  EXPECT_EQ(numbers(), "");

  // A second name overrides the module's own.
  run("{$PASCALMAINNAME other}");
  EXPECT_EQ(numbers(), "2086");
  EXPECT_EQ(message_text(scan_w_overriding_name_main_procedure),
            "Overriding name of \"main\" procedure multiple times, was previously set to \"start\"");
  EXPECT_EQ(main_routine_name, "other");
  EXPECT_EQ(test_module->entry_name.view(), "other");

  // Back to the default name: the module keeps no name of its own.
  run("{$PASCALMAINNAME main}");
  // Going back to the default still counts as overriding "other" and so warns, although entry_name
  // ends up nil.
  EXPECT_EQ(numbers(), "2086");
  EXPECT_EQ(main_routine_name, "main");
  EXPECT_TRUE(test_module->entry_name.is_nil());

  // A name given before (by an option) that this module did not set.
  main_routine_name = "fromoption";
  // The module's own name is nil at this point, so the warning must come from comparing the global
  // name with the default and not from entry_name alone.
  run("{$PASCALMAINNAME mine}");
  EXPECT_EQ(numbers(), "2086");
  EXPECT_EQ(message_text(scan_w_overriding_name_main_procedure),
            "Overriding name of \"main\" procedure multiple times, was previously set to \"fromoption\"");
  EXPECT_EQ(main_routine_name, "mine");
}

// ---------------------------------------------------------------------------
// Module switches and flags.

TEST_F(DirectivesModule, PositionIndependentCode) {
  run("{$PIC ON}");
  EXPECT_TRUE(current_settings.module_switches.contains(cs_create_pic));
  run("{$PIC-}");
  EXPECT_FALSE(current_settings.module_switches.contains(cs_create_pic));
  EXPECT_EQ(numbers(), "");

  // With this flag on the target, switching on is answered with 2081. The switch remains off, as
  // the step before left it.
  target_system.flags.include(tf_no_pic_supported);
  run("{$PIC+}");
  EXPECT_EQ(numbers(), "2081");
  EXPECT_FALSE(current_settings.module_switches.contains(cs_create_pic));
}

TEST_F(DirectivesModule, ProfileDefinesItsMacro) {
  // Looks at the macro's flag as well as its presence, so a macro that is absent and one that is
  // kept but no longer defined both count as undefined.
  auto profile_defined = [] {
    tmacro* m = find_macro("KZR_PROFILE");
    return m != nullptr && m->defined;
  };
  run("{$PROFILE ON}");
  EXPECT_TRUE(current_settings.module_switches.contains(cs_profile));
  EXPECT_TRUE(profile_defined());
  run("{$PROFILE OFF}");
  EXPECT_FALSE(current_settings.module_switches.contains(cs_profile));
  EXPECT_FALSE(profile_defined());
}

TEST_F(DirectivesModule, PackageUnitFlags) {
  // A directive without a word switches its flag on. The two flags are independent, so giving both
  // directives sets both bits.
  struct Case {
    const char* source;
    std::uint32_t flags;
  } cases[] = {
      {"{$DENYPACKAGEUNIT}", mf_package_deny},
      {"{$DENYPACKAGEUNIT ON}", mf_package_deny},
      {"{$DENYPACKAGEUNIT+}{$DENYPACKAGEUNIT OFF}", 0},
      {"{$WEAKPACKAGEUNIT}", mf_package_weak},
      {"{$WEAKPACKAGEUNIT}{$DENYPACKAGEUNIT}", mf_package_weak | mf_package_deny},
      {"{$WEAKPACKAGEUNIT}{$WEAKPACKAGEUNIT-}", 0},
  };
  for (const Case& c : cases) {
    // Starts from a flag that these directives do not own. The comparison is on the whole value,
    // so it would also show a handler that overwrote the other bits.
    test_module->flags = mf_init;
    run(c.source);
    EXPECT_EQ(test_module->flags, mf_init | c.flags) << c.source;
    EXPECT_EQ(numbers(), "") << c.source;
  }
}

TEST_F(DirectivesModule, SmartLinking) {
  // DWARF with an external assembler: no smart-linked library.
  target_debug_format.id = dbg_dwarf2;
  // The request is turned down, not merely warned about: cs_create_smart must still be off
  // afterwards.
  run("{$SMARTLINK ON}");
  EXPECT_EQ(numbers(), "11049");
  EXPECT_FALSE(current_settings.module_switches.contains(cs_create_smart));

  // An assembler that needs an archiver and has no smart-link sections:
  // external linking, with a new linker object.
  target_debug_format.id = dbg_none;
  target_assembler.flags = {af_needar};
  // Makes sure that the linker found after the run was made by the directive and not left over
  // from before.
  ASSERT_EQ(active_linker, nullptr);
  run("{$SMARTLINK ON}");
  EXPECT_EQ(numbers(), "11056");
  EXPECT_TRUE(current_settings.module_switches.contains(cs_create_smart));
  // The switch takes effect by turning on another one. External linking is a global switch, so it
  // also affects the later steps of this test.
  EXPECT_TRUE(current_settings.global_switches.contains(cs_link_extern));
  EXPECT_NE(active_linker, nullptr);

  // Once external linking is on nothing more happens.
  run("{$SMARTLINK ON}");
  EXPECT_EQ(numbers(), "");

  // External linking has to be off again for the next step to prove anything. While it is on, no
  // message would appear whatever flags the assembler has.
  current_settings.global_switches.exclude(cs_link_extern);
  // With smart-link sections available the need for an archiver no longer matters, and the switch
  // goes on without a message.
  target_assembler.flags = {af_needar, af_smartlink_sections};
  run("{$SMARTLINK ON}");
  EXPECT_EQ(numbers(), "");
  run("{$SMARTLINK OFF}");
  EXPECT_FALSE(current_settings.module_switches.contains(cs_create_smart));
}

// ---------------------------------------------------------------------------
// Executable headers.

TEST_F(DirectivesModule, PeFlagsAreReadOnEveryTarget) {
  // Values add up bit by bit, within one expression and across directives: $20 or $1 is $21, and a
  // following 4 makes it $25. A value above 16 bits is reported and its low half still used, so
  // $10001 gives 1, and 65536 gives 0 but counts as given. 0 - 2 passes without an error as $FFFE.
  struct Case {
    const char* source;
    const char* messages;
    std::uint32_t flags, opt_flags;
    bool given, opt_given;
  } cases[] = {
      {"{$SETPEFLAGS $20}", "2075", 0x20, 0, true, false},
      {"{$SETPEFLAGS $20 or $1}{$SETPEFLAGS 4}", "2075 2075", 0x25, 0, true, false},
      {"{$SETPEFLAGS (2 + 3) * 2}", "2075", 10, 0, true, false},
      // Above 16 bits: an error, and the low 16 bits still count.
      {"{$SETPEFLAGS $10001}", "2075 2093", 1, 0, true, false},
      {"{$SETPEOPTFLAGS $40}", "2092", 0, 0x40, false, true},
      {"{$SETPEOPTFLAGS 65536}", "2092 2094", 0, 0, false, true},
      // Only values above 16 bits are refused; a negative one gives its low bits.
      {"{$SETPEOPTFLAGS 0 - 2}", "2092", 0, 0xFFFE, false, true},
      // Not an integer.
      {"{$SETPEFLAGS 'x'}", "2075 2072", 0, 0, false, false},
  };
  for (const Case& c : cases) {
    // The flags are only ever added to by the directives, so each row has to start from 0, with
    // both "given" marks cleared.
    pe_flags = pe_opt_flags = 0;
    pe_flags_given = pe_opt_flags_given = false;
    run(c.source);
    EXPECT_EQ(numbers(), c.messages) << c.source;
    EXPECT_EQ(pe_flags, c.flags) << c.source;
    EXPECT_EQ(pe_opt_flags, c.opt_flags) << c.source;
    EXPECT_EQ(pe_flags_given, c.given) << c.source;
    EXPECT_EQ(pe_opt_flags_given, c.opt_given) << c.source;
  }
  run("{$SETPEFLAGS 'x'}");
  EXPECT_EQ(message_text(scan_e_compile_time_expression_wanted),
            "Compile time expression: Wanted Integer but got AnsiString at SETPEFLAGS");
}

// Directives of targets this build does not describe: the message, and
// what is still stored.
TEST_F(DirectivesModule, DirectivesOfOtherTargets) {
  // The last column is a function because the globals must be read after the run, not when the
  // table is built. Descriptions, header values and NetWare texts are stored in spite of the
  // warning, while the switches and the framework lists stay as they were.
  struct Case {
    const char* source;
    const char* messages;
    const char* plain;
    std::function<bool()> stored;
  } cases[] = {
      {"{$D A program}", "2046", "", [] { return description_text == "A program" && description_given; }},
      {"{$DESCRIPTION  text}", "2046", "", [] { return description_text == "text"; }},
      {"{$IMAGEBASE $400000}", "2076", "", [] { return image_base == 0x400000 && image_base_given; }},
      {"{$MAXSTACKSIZE 2097152}", "2078", "", [] { return max_stack_size == 2097152 && max_stack_size_given; }},
      {"{$MINSTACKSIZE 4096}", "2077", "", [] { return min_stack_size == 4096 && min_stack_size_given; }},
      {"{$COPYRIGHT (c) me}", "", "W:Copyright only supported for target netware",
       [] { return netware_copyright_text == "(c) me"; }},
      {"{$SCREENNAME Screen}", "", "W:Screenname only supported for target netware",
       [] { return netware_screen_name == "Screen"; }},
      {"{$THREADNAME Thread}", "", "W:Threadname only supported for target netware",
       [] { return netware_thread_name == "Thread"; }},
      // "{$F+}" is the letter switch; the directive takes a word.
      {"{$F ON}", "2008", "", [] { return !current_settings.local_switches.contains(cs_force_far_calls); }},
      {"{$HUGECODE ON}", "2008", "", [] { return !current_settings.module_switches.contains(cs_huge_code); }},
      {"{$HUGEPOINTERNORMALIZATION BORLANDC}", "2090", "",
       [] { return !current_settings.local_switches.contains(cs_hugeptr_arithmetic_normalization); }},
      {"{$HUGEPOINTERARITHMETICNORMALIZATION ON}", "2090", "",
       [] { return !current_settings.local_switches.contains(cs_hugeptr_arithmetic_normalization); }},
      {"{$HUGEPOINTERCOMPARISONNORMALIZATION ON}", "2090", "",
       [] { return !current_settings.local_switches.contains(cs_hugeptr_comparison_normalization); }},
      {"{$VARPARACOPYOUTCHECK ON}", "2009", "",
       [] { return !current_settings.local_switches.contains(cs_check_var_copyout); }},
      {"{$FRAMEWORKPATH /Library/Frameworks}", "2084", "",
       [] { return active_module->local_framework_path->is_empty(); }},
      {"{$LINKFRAMEWORK Cocoa}", "2084", "", [] { return active_module->other_frameworks->is_empty(); }},
  };
  for (const Case& c : cases) {
    run(c.source);
    EXPECT_EQ(numbers(), c.messages) << c.source;
    EXPECT_EQ(plain(), c.plain) << c.source;
    EXPECT_TRUE(c.stored()) << c.source;
  }
  run("{$F ON}{$HUGECODE ON}{$VARPARACOPYOUTCHECK ON}");
  // The two ignored switches are named with their "$", in source order. The third directive must
  // not appear here, since it is reported as an illegal switch under its own number and without
  // the "$".
  EXPECT_EQ(texts_of(scan_n_ignored_compiler_switch),
            (std::vector<std::string>{"Ignored compiler switch \"$F\"", "Ignored compiler switch \"$HUGECODE\""}));
  EXPECT_EQ(message_text(scan_w_illegal_compiler_switch), "Illegal compiler switch \"VARPARACOPYOUTCHECK\"");
}

// The exact set of targets of each directive that only some targets take.
TEST_F(DirectivesModule, TargetSetsOfTheDirectives) {
  using targets = std::vector<tsystem>;
  // These sets are written out in full and not taken from the compiler's own tables, so that a
  // change to those tables shows up as a failure. A new target has to be added here to every set
  // that should include it.
  const targets version = {system_i386_OS2,     system_i386_Win32,   system_i386_Netware, system_i386_wdosx,
                           system_i386_EMX,     system_i386_netwlibc, system_x86_64_win64, system_arm_wince,
                           system_i386_wince,   system_i8086_win16};
  const targets pe_image = {system_i386_Win32, system_x86_64_win64, system_arm_wince, system_i386_wince};
  const targets windows_like = {system_i386_Win32, system_x86_64_win64, system_arm_wince, system_i386_wince,
                                system_i8086_win16};
  const targets dos = {system_i8086_msdos, system_i8086_embedded};
  const targets netware = {system_i386_Netware, system_i386_netwlibc};
  const targets jvm = {system_jvm_java32, system_jvm_android32};
  const targets apptype = {system_i386_OS2,     system_i386_Win32,  system_m68k_Atari,    system_powerpc_macosclassic,
                           system_i386_EMX,     system_x86_64_win64, system_arm_wince,    system_i386_wince,
                           system_arm_nds,      system_i386_nativent, system_i8086_msdos, system_i8086_win16,
                           system_i8086_embedded};
  // The targets on which switching the pointer checks on gives no warning.
  const targets checkpointer = {system_i386_GO32V2,   system_i386_linux,     system_i386_OS2,
                                system_i386_Win32,    system_m68k_linux,     system_powerpc_linux,
                                system_i386_beos,     system_sparc_linux,    system_x86_64_linux,
                                system_arm_linux,     system_powerpc_MorphOS, system_x86_6432_linux,
                                system_powerpc64_linux, system_i386_haiku,   system_mipseb_linux,
                                system_mipsel_linux,  system_aarch64_linux,  system_sparc64_linux};
  // Each row names the set of targets that take the directive and the message that the others must
  // give. Where refusal is 0 the refusal has no number and is found through plain_texts.
  struct Case {
    const char* source;
    const targets* taken_on;
    std::int32_t refusal;  // 0: the text without a number
  } cases[] = {
      {"{$APPTYPE CONSOLE}", &apptype, scan_w_apptype_not_supported_target},
      {"{$CHECKPOINTER ON}", &checkpointer, scan_w_directive_not_supported_target},
      {"{$COPYRIGHT c}", &netware, 0},
      {"{$SCREENNAME s}", &netware, 0},
      {"{$THREADNAME t}", &netware, 0},
      {"{$D text}", &version, scan_w_description_not_supported_target},
      {"{$VERSION 1.2}", &version, scan_n_version_not_supported_target},
      {"{$F ON}", &dos, scan_n_ignored_compiler_switch},
      {"{$HUGECODE ON}", &dos, scan_n_ignored_compiler_switch},
      {"{$HUGEPOINTERNORMALIZATION WATCOMC}", &dos, scan_w_directive_ignored_current_target},
      {"{$HUGEPOINTERARITHMETICNORMALIZATION ON}", &dos, scan_w_directive_ignored_current_target},
      {"{$HUGEPOINTERCOMPARISONNORMALIZATION ON}", &dos, scan_w_directive_ignored_current_target},
      {"{$IMAGEBASE 4096}", &pe_image, scan_w_imagebase_not_supported_target},
      {"{$MAXSTACKSIZE 4096}", &pe_image, scan_w_maxstacksize_not_supported_target},
      {"{$MINSTACKSIZE 4096}", &pe_image, scan_w_minstacksize_not_supported_target},
      {"{$SETPEFLAGS 1}", &windows_like, scan_w_setpeflags_not_supported_target},
      {"{$SETPEOPTFLAGS 1}", &windows_like, scan_w_setpeoptflags_not_supported_target},
      {"{$SETPEOSVERSION 1.0}", &windows_like, scan_w_setpeosversion_not_supported_target},
      {"{$SETPESUBSYSVERSION 1.0}", &windows_like, scan_w_setpesubsysversion_not_supported_target},
      {"{$SETPEUSERVERSION 1.0}", &windows_like, scan_w_setpeuserversion_not_supported_target},
      {"{$VARPARACOPYOUTCHECK ON}", &jvm, scan_w_illegal_compiler_switch},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < tsystem_count; ++i) {
      auto system = static_cast<tsystem>(i);
      // Walks through every value of the enumeration by changing the system field alone, so
      // targets without a description in this build are covered too.
      target_system.system = system;
      run(c.source);
      // Looks for the refusal message only and ignores other messages. On system_i8086_embedded,
      // for example, {$APPTYPE CONSOLE} gives 2044 for the word, yet the target counts as one that
      // takes the directive.
      bool refused = c.refusal == 0 ? !plain_texts.empty() : !texts_of(c.refusal).empty();
      bool taken = std::find(c.taken_on->begin(), c.taken_on->end(), system) != c.taken_on->end();
      // Works in both directions: it fails when a listed target refuses and also when an unlisted
      // one accepts.
      EXPECT_EQ(refused, !taken) << c.source << " on target " << i;
    }
  }
  // The loop left the last enumeration value in the system field, so the host's full description
  // is put back before TearDown runs.
  ASSERT_TRUE(set_target(host_system.system));
}

// What the directives of some targets do on those targets.
TEST_F(DirectivesModule, EffectsOnTheirTargets) {
  auto local = [](tlocalswitch s) { return current_settings.local_switches.contains(s); };
  // The effect is called after the run, when the settings have changed. Settings carry over
  // between rows, so the rows that expect a switch to be off first turn it on in the same source.
  // BORLANDC sets both normalizations, MICROSOFTC clears both, and WATCOMC keeps only the one for
  // comparison. The unknown word TURBO gives 2098 and leaves both as BORLANDC set them.
  struct Case {
    tsystem target;
    const char* source;
    const char* messages;
    std::function<bool()> effect;
  } cases[] = {
      {system_i8086_msdos, "{$F ON}", "", [&] { return local(cs_force_far_calls); }},
      {system_i8086_msdos, "{$F ON}{$F OFF}", "", [&] { return !local(cs_force_far_calls); }},
      {system_i8086_embedded, "{$HUGECODE ON}", "",
       [] { return current_settings.module_switches.contains(cs_huge_code); }},
      {system_i8086_msdos, "{$HUGEPOINTERNORMALIZATION BORLANDC}", "",
       [&] { return local(cs_hugeptr_arithmetic_normalization) && local(cs_hugeptr_comparison_normalization); }},
      {system_i8086_msdos, "{$HUGEPOINTERNORMALIZATION BORLANDC}{$HUGEPOINTERNORMALIZATION MICROSOFTC}", "",
       [&] { return !local(cs_hugeptr_arithmetic_normalization) && !local(cs_hugeptr_comparison_normalization); }},
      {system_i8086_msdos, "{$HUGEPOINTERNORMALIZATION BORLANDC}{$HUGEPOINTERNORMALIZATION watcomc}", "",
       [&] { return !local(cs_hugeptr_arithmetic_normalization) && local(cs_hugeptr_comparison_normalization); }},
      {system_i8086_msdos, "{$HUGEPOINTERNORMALIZATION BORLANDC}{$HUGEPOINTERNORMALIZATION TURBO}", "2098",
       [&] { return local(cs_hugeptr_arithmetic_normalization) && local(cs_hugeptr_comparison_normalization); }},
      {system_i8086_embedded, "{$HUGEPOINTERARITHMETICNORMALIZATION ON}{$HUGEPOINTERCOMPARISONNORMALIZATION OFF}",
       "",
       [&] { return local(cs_hugeptr_arithmetic_normalization) && !local(cs_hugeptr_comparison_normalization); }},
      {system_jvm_java32, "{$VARPARACOPYOUTCHECK ON}", "", [&] { return local(cs_check_var_copyout); }},
      {system_jvm_android32, "{$VARPARACOPYOUTCHECK ON}{$VARPARACOPYOUTCHECK-}", "",
       [&] { return !local(cs_check_var_copyout); }},
      {system_i386_Netware, "{$COPYRIGHT (c) us}", "", [] { return netware_copyright_text == "(c) us"; }},
      {system_i386_Win32, "{$DESCRIPTION A tool}", "",
       [] { return description_text == "A tool" && description_given; }},
      {system_arm_wince, "{$IMAGEBASE $10000}", "", [] { return image_base == 0x10000 && image_base_given; }},
  };
  for (const Case& c : cases) {
    target_system.system = c.target;
    run(c.source);
    EXPECT_EQ(numbers(), c.messages) << c.source;
    // On a target that takes the directive there must be no unnumbered warning either, which
    // matters for the NetWare row.
    EXPECT_EQ(plain(), "") << c.source;
    EXPECT_TRUE(c.effect()) << c.source;
  }
}

TEST_F(DirectivesModule, CheckPointerByTarget) {
  run("{$CHECKPOINTER ON}");
  EXPECT_EQ(numbers(), "");
  EXPECT_TRUE(current_settings.local_switches.contains(cs_checkpointer));
  run("{$CHECKPOINTER OFF}");
  EXPECT_FALSE(current_settings.local_switches.contains(cs_checkpointer));

  ASSERT_TRUE(set_target(build_darwin_target()));
  // The start-up state has the checks off, so DEFAULT asks for nothing the target lacks and gives
  // no message.
  run("{$CHECKPOINTER DEFAULT}");
  EXPECT_EQ(numbers(), "");
  run("{$CHECKPOINTER+}");
  // The message is a warning and nothing more: the switch is on afterwards even though the target
  // does not support it.
  EXPECT_EQ(numbers(), "2095");
  EXPECT_EQ(message_text(scan_w_directive_not_supported_target),
            "Directive CHECKPOINTER+ is not supported on this target");
  EXPECT_TRUE(current_settings.local_switches.contains(cs_checkpointer));

  // DEFAULT with a start-up state that has the checks on switches them on.
  initial_settings.local_switches.include(cs_checkpointer);
  run("{$CHECKPOINTER OFF}{$CHECKPOINTER DEFAULT}");
  // A single 2095 for two directives. OFF passes in silence, and DEFAULT is judged by the state it
  // restores, so it warns now that this state has the checks on.
  EXPECT_EQ(numbers(), "2095");
  EXPECT_TRUE(current_settings.local_switches.contains(cs_checkpointer));
}

TEST_F(DirectivesModule, FrameworksOnDarwin) {
  ASSERT_TRUE(set_target(build_darwin_target()));
  std::string frameworks = make_dir("Frameworks");
  // The directory gets its trailing separator like the other search paths. Framework names are
  // stored as given, with no extension added, and quotes allow a blank in them.
  run("{$FRAMEWORKPATH " + frameworks + "}{$LINKFRAMEWORK Cocoa}{$LINKFRAMEWORK 'Quartz Core'}");
  EXPECT_EQ(numbers(), "");
  EXPECT_EQ(strings_of(test_module->local_framework_path), frameworks + "/");
  EXPECT_EQ(items_of(test_module->other_frameworks), "Cocoa/1 Quartz Core/1");

  // The framework path follows the same rule as the other search paths of the module and is
  // refused with 2010 once global directives are no longer allowed.
  test_module->global_directives_allowed = false;
  run("{$FRAMEWORKPATH " + frameworks + "}");
  EXPECT_EQ(numbers(), "2010");
}

}  // namespace
