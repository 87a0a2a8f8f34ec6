// The NetWare internal linker: its link script, the link-script symbols it
// enters, the linker options (also from options files) that choose the
// prelude and replace the directives' lines, and the prelude's imports.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <algorithm>
#include <string>
#include <vector>

#include "formats/ognlm.h"
#include "link_session_fixture.h"
#include "modules/fmodule.h"
#include "targets/t_nwm.h"
#include "targets/targetdescnetware.h"

namespace qxc {
namespace {

// Shared by every test here, so it is emptied in SetUp and again for each case of the options
// test; otherwise the counts taken from it would include earlier messages.
std::vector<std::string> nwm_texts;
// Keeps the text first, then passes the message on to testing_scanner's own capture and returns
// its answer, so installing this hook does not cut off that capture.
bool nwm_capture(std::uint32_t level, const std::string& text) {
  nwm_texts.push_back(text);
  return testing_scanner::capture_message(level, text);
}
// Counts messages, not occurrences: a text that holds the part twice adds 1. The tests compare the
// result with 1u to show that an error was reported exactly once.
std::size_t nwm_shown(const std::string& part) {
  std::size_t count = 0;
  for (const std::string& text : nwm_texts) count += text.find(part) != std::string::npos;
  return count;
}
std::string nwm_all_texts() {
  std::string out;
  for (const std::string& text : nwm_texts) out += text + "\n";
  return out;
}

using tnwmsession = tlinksession<TInternalLinkerNetware>;

class NetwareInternalLinker : public LinkerTest {
 protected:
  void SetUp() override {
    LinkerTest::SetUp();
    // The limit lies far above the few errors these tests provoke, so reaching it cannot interfere
    // with them.
    compiler_status.max_error_count = 1000000;
    nwm_texts.clear();
    // A list that already exists is used as it is. The flag records that this fixture made the
    // list, so that TearDown frees just its own.
    if (include_search_path == nullptr) {
      include_search_path = create<TSearchPathList>();
      owns_include_path_ = true;
    }
  }
  void TearDown() override {
    // The option text is a global that the options test sets. Left in place, it would change the
    // prelude and the option lines in the next test's script.
    linker_option_text.clear();
    if (owns_include_path_) free_and_nil(include_search_path);
    LinkerTest::TearDown();
  }

  bool owns_include_path_ = false;

  // The session's folder holds the objects and the import files.
  static void prepare(tnwmsession& s) {
    // To be called once the session exists, since it needs the session's folder, and before
    // set_default_script, which looks for the prelude and its import file there.
    comment_hook = nwm_capture;
    object_search_path->add_one_directory(s.dir, false);
    library_search_path->add_one_directory(s.dir, false);
    // The list outlives a session when one test runs several. Emptying it keeps an options file
    // from being found in the folder of an earlier case.
    include_search_path->free_all_items();
    include_search_path->add_one_directory(s.dir, false);
    // All three preludes exist in every case, so a wrong choice shows as a wrong name in the
    // script and not as a missing file.
    for (const char* name : {"nwpre", "mypre", "filepre"}) {
      s.write(std::string(name) + ".o");
      // The text mixes comment lines with and without a blank after the sign, blanks and a tab
      // around names, an empty line and a CR line end. Just two imports, printf and puts, may come
      // out of it.
      s.write(std::string(name) + ".imp", "# routines of the C library\n  printf  \n\n\tputs\r\n#skipped\n");
    }
  }

  // Copies the linked list in order into a vector, so that a test can compare the whole script at
  // once, including the order of its lines.
  static std::vector<std::string> script_lines(const TInternalLinker& linker) {
    std::vector<std::string> out;
    for (const TCmdStrListItem* item = linker.link_script->first_item(); item != nullptr;
         item = static_cast<const TCmdStrListItem*>(item->next))
      out.push_back(item->str);
    return out;
  }
  // The lines after the empty line that ends the layout.
  static std::vector<std::string> option_lines(const TInternalLinker& linker) {
    // For the lines "SYMBOLS", "", "VERSION 0 0 0", "STACKSIZE 32768" the search stops at index 1
    // and the copy starts at index 2, giving the last two. A script without an empty line gives an
    // empty result.
    const std::vector<std::string> lines = script_lines(linker);
    std::size_t at = 0;
    while (at < lines.size() && !lines[at].empty()) ++at;
    return at < lines.size() ? std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(at + 1), lines.end())
                             : std::vector<std::string>{};
  }
};

TEST_F(NetwareInternalLinker, TheScriptOfAModule) {
  tnwmsession s(system_i386_Netware_info);
  prepare(s);
  description_text = "abc";
  netware_screen_name = "Screen";
  netware_copyright_text = "(c) x";
  version_major = 2;
  version_minor = 1;
  version_revision = 0;
  // Below the 32768 that the STACKSIZE line is expected to show, so the test also covers the
  // raising of a small stack.
  stack_size = 8192;
  TInternalLinkerNetware& linker = s.make_linker();
  linker.object_files->append_string(s.dir + "prog.o");
  // An empty object name must leave no trace: the expected script goes straight from prog.o to the
  // static library.
  linker.object_files->append_string("");
  linker.static_lib_files->append_string(s.dir + "libx.a");
  linker.set_default_script();
  // The prelude is expected first although the test never appends it to the object files; the
  // linker adds it by itself.
  std::vector<std::string> expected = {"READOBJECT " + s.dir + "nwpre.o",
                                       "READOBJECT " + s.dir + "prog.o",
                                       "READSTATICLIBRARY " + s.dir + "libx.a",
                                       "ENTRYNAME _Prelude",
                                       "IMAGEBASE $00000000",
                                       "HEADER",
                                       "EXESECTION .text",
                                       "  SYMBOL __text_start__",
                                       "  OBJSECTION .text*",
                                       "  SYMBOL ___CTOR_LIST__",
                                       "  SYMBOL __CTOR_LIST__",
                                       "  LONG -1",
                                       "  OBJSECTION .ctor*",
                                       "  LONG 0",
                                       "  SYMBOL ___DTOR_LIST__",
                                       "  SYMBOL __DTOR_LIST__",
                                       "  LONG -1",
                                       "  OBJSECTION .dtor*",
                                       "  LONG 0",
                                       "  SYMBOL etext",
                                       "ENDEXESECTION",
                                       "EXESECTION .data",
                                       "  SYMBOL __data_start__",
                                       "  OBJSECTION .data*",
                                       "  OBJSECTION .kzr*",
                                       "  SYMBOL edata",
                                       "  SYMBOL __data_end__",
                                       "ENDEXESECTION",
                                       "EXESECTION .bss",
                                       "  SYMBOL __bss_start__",
                                       "  OBJSECTION .bss*",
                                       "  SYMBOL __bss_end__",
                                       "ENDEXESECTION"};
  // Each of these tables gets a start and an end symbol around its contents. "imports", for
  // example, gives __imports_start__ and __imports_end__ inside EXESECTION .imports.
  for (const char* table : {"imports", "modules", "exports", "reloc"})
    expected = expected + std::vector<std::string>{std::string("EXESECTION .") + table,
                                                   std::string("  SYMBOL __") + table + "_start__",
                                                   std::string("  OBJSECTION .") + table + "*",
                                                   std::string("  SYMBOL __") + table + "_end__", "ENDEXESECTION"};
  for (const char* file : {"xdc", "custom", "messages", "help"})
    expected = expected + std::vector<std::string>{std::string("EXESECTION .") + file,
                                                   std::string("  OBJSECTION .") + file + "*", "ENDEXESECTION"};
  // The pattern .rdata* also matches .rdata_runtime_pseudo_reloc, so the order matters: the
  // relocation list comes first, enclosed by its start and end symbols, and the general patterns
  // follow.
  expected = expected + std::vector<std::string>{"EXESECTION .rdata",
                                                 "  SYMBOL ___RUNTIME_PSEUDO_RELOC_LIST__",
                                                 "  SYMBOL __RUNTIME_PSEUDO_RELOC_LIST__",
                                                 "  OBJSECTION .rdata_runtime_pseudo_reloc",
                                                 "  SYMBOL ___RUNTIME_PSEUDO_RELOC_LIST_END__",
                                                 "  SYMBOL __RUNTIME_PSEUDO_RELOC_LIST_END__",
                                                 "  OBJSECTION .rdata*",
                                                 "  OBJSECTION .rodata*",
                                                 "ENDEXESECTION",
                                                 "EXESECTION .pdata",
                                                 "  OBJSECTION .pdata",
                                                 "ENDEXESECTION"};
  // These names carry their own dot, so unlike in the two loops above none is added in front.
  for (const char* name :
       {".edata", ".rsrc", ".gnu_debuglink", ".debug_aranges", ".debug_pubnames", ".debug_info", ".debug_abbrev",
        ".debug_line", ".debug_frame", ".debug_str", ".debug_loc", ".debug_macinfo", ".debug_weaknames",
        ".debug_funcnames", ".debug_typenames", ".debug_varnames", ".debug_ranges"})
    expected = expected + std::vector<std::string>{std::string("EXESECTION ") + name,
                                                   std::string("  OBJSECTION ") + name + "*", "ENDEXESECTION"};
  // .stab is written without a star, as .stab* would match .stabstr too. The empty string ends the
  // layout; after it come the option lines built from the settings above. No thread name was set,
  // so no THREADNAME line is expected.
  expected = expected + std::vector<std::string>{"EXESECTION .stab",     "  OBJSECTION .stab",
                                                 "ENDEXESECTION",        "EXESECTION .stabstr",
                                                 "  OBJSECTION .stabstr", "ENDEXESECTION",
                                                 "STABS",                "SYMBOLS",
                                                 "",                     "COPYRIGHT \"(c) x\"",
                                                 "SCREENNAME \"Screen\"", "VERSION 2 1 0",
                                                 "DESCRIPTION \"abc\"",   "STACKSIZE 32768"};
  EXPECT_EQ(script_lines(linker), expected);
  EXPECT_EQ(linker.prelude_object_name, "nwpre.o");
  EXPECT_EQ(current_error_count(), 0) << nwm_all_texts();

  // The symbols the script defines, with their image: 0 code, 1 data; the
  // tables' symbols are not entered.
  ASSERT_NE(netware_script_symbols, nullptr);
  // Looks the name up in the table before asking for its image, so that a name never entered gives
  // -1 and cannot be confused with image 0.
  const auto kind = [](const char* name) -> std::int64_t {
    const std::int32_t index = netware_script_symbols->find_index_by_name(shortstring(name));
    return index < 0 ? -1 : static_cast<std::int64_t>(nlm_kind_of_name(name));
  };
  for (const char* name : {"__text_start__", "___CTOR_LIST__", "__CTOR_LIST__", "___DTOR_LIST__", "__DTOR_LIST__", "etext"})
    EXPECT_EQ(kind(name), 0) << name;
  for (const char* name : {"__data_start__", "edata", "__data_end__", "__bss_start__", "__bss_end__"})
    EXPECT_EQ(kind(name), 1) << name;
  for (const char* name : {"__imports_start__", "__reloc_end__", "___RUNTIME_PSEUDO_RELOC_LIST__"})
    EXPECT_EQ(kind(name), -1) << name;
  // The 6 code names and 5 data names checked above make 11, so this count shows that no further
  // symbol was entered.
  EXPECT_EQ(netware_script_symbols->count(), 11);
  EXPECT_EQ(nlm_kind_of_name("etext"), Section_text);
  EXPECT_EQ(nlm_kind_of_name("__bss_end__"), Section_data);

  // The prelude's import file: its routines imported from "!clib".
  auto* clib = static_cast<TImportLibrary*>(linker.import_libraries->find_by_name(shortstring("!clib")));
  // Has to be an ASSERT, because the loop below reads through this pointer.
  ASSERT_NE(clib, nullptr);
  std::vector<std::string> imported;
  for (std::int32_t i = 0; i < clib->import_symbols->item_count(); ++i) {
    auto* symbol = static_cast<TImportSymbol*>(clib->import_symbols->item_at(i));
    // Puts one import into one string, such as "printf=printf 0": name, assembler name and
    // ordinal, with " variable" before the ordinal if it is not a routine.
    imported.push_back(std::string(symbol->name_text().view()) + "=" + std::string(symbol->mangled_name.view()) +
                       (symbol->is_variable ? " variable" : "") + " " + std::to_string(symbol->ordinal));
  }
  EXPECT_EQ(imported, (std::vector<std::string>{"printf=printf 0", "puts=puts 0"}));
  description_text = "";
  netware_screen_name = "";
  netware_copyright_text = "";
}

TEST_F(NetwareInternalLinker, LinkerOptionsChooseThePreludeAndReplaceDirectiveLines) {
  // One case: the option text as given, the object expected as prelude, the lines expected after
  // the layout, and the error text, empty when no error is expected.
  struct tcase {
    const char* what;
    const char* option_text;
    const char* prelude;
    std::vector<std::string> options;
    const char* error;
  };
  const tcase cases[] = {
      {"PRELUDE and COPYRIGHT parts",
       " PRELUDE mypre;COPYRIGHT \"mine\"",
       "mypre.o",
       {"PRELUDE mypre", "COPYRIGHT \"mine\"", "VERSION 0 0 0", "STACKSIZE 32768"},
       ""},
      {"an options file",
       " @opts.txt; # a comment part;",
       "filepre.o",
       {"PRELUDE filepre", "VERSION 9 9 9", "copyright \"file\"", "THREADNAME t", "screenname s", "description d",
        "STACK 40000"},
       ""},
      {"a missing options file",
       " @missing.txt;STACKSIZE 70000",
       "nwpre.o",
       {"STACKSIZE 70000", "COPYRIGHT \"(c) x\"", "VERSION 0 0 0"},
       "linker options file \"missing.txt\" not found"},
      {"PRELUDE is a word of its own case", " prelude mypre;PRELUDE", "nwpre.o",
       {"prelude mypre", "PRELUDE", "COPYRIGHT \"(c) x\"", "VERSION 0 0 0", "STACKSIZE 32768"}, ""},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once per test and not per case, so messages and the error count are reset here.
    nwm_texts.clear();
    compiler_status.error_count = 0;
    tnwmsession s(system_i386_Netware_info);
    prepare(s);
    s.write("opts.txt", "# options\nPRELUDE filepre\nVERSION 9 9 9\r\ncopyright \"file\"\nTHREADNAME t\nscreenname s\n"
                        "description d\nSTACK 40000\n");
    netware_copyright_text = "(c) x";
    linker_option_text = c.option_text;
    TInternalLinkerNetware& linker = s.make_linker();
    linker.set_default_script();
    EXPECT_EQ(script_lines(linker).at(0), "READOBJECT " + s.dir + c.prelude);
    EXPECT_EQ(option_lines(linker), c.options);
    if (*c.error != 0) {
      // Reported once, though both the prelude search and the options read it.
      EXPECT_EQ(nwm_shown(c.error), 1u) << nwm_all_texts();
    } else {
      EXPECT_EQ(current_error_count(), 0) << nwm_all_texts();
    }
    netware_copyright_text = "";
  }
}

// A library's script names it once, before the entry.
TEST_F(NetwareInternalLinker, ALibraryIsNamedOnceBeforeTheEntry) {
  tnwmsession s(system_i386_Netware_info);
  prepare(s);
  TInternalLinkerNetware& linker = s.make_linker();
  linker.is_shared_library = true;
  linker.set_default_script();
  const std::vector<std::string> lines = script_lines(linker);
  // Guards the iterators below, which reach up to the third line.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ISSHAREDLIBRARY"), 1);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 3),
            (std::vector<std::string>{"ISSHAREDLIBRARY", "ENTRYNAME _Prelude"}));
}

TEST_F(NetwareInternalLinker, TheStackSizeLine) {
  struct tcase {
    bool max_given;
    std::uint32_t setting, line, after;
  };
  // The line shows at least 32768 in each case. The setting itself is raised only when a maximum
  // was given: 8192 stays 8192 in the first case and becomes 32768 in the second. A setting of
  // 65536 is above the minimum and passes unchanged.
  const tcase cases[] = {{false, 8192, 32768, 8192}, {true, 8192, 32768, 32768}, {true, 65536, 65536, 65536}};
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.setting);
    tnwmsession s(system_i386_Netware_info);
    prepare(s);
    max_stack_size_given = c.max_given;
    stack_size = c.setting;
    TInternalLinkerNetware& linker = s.make_linker();
    linker.set_default_script();
    // Without linker options the stack size is the last line of the script, so back() finds it.
    EXPECT_EQ(option_lines(linker).back(), "STACKSIZE " + std::to_string(c.line));
    EXPECT_EQ(stack_size, c.after);
    // A global as well; the next case sets it anew, but a later test would inherit it.
    max_stack_size_given = false;
  }
}

TEST_F(NetwareInternalLinker, AMissingImportFileAndSharedLibrariesAreErrors) {
  tnwmsession s(system_i386_Netware_info);
  // prepare() is not used here because it would write nwpre.imp, the very file that has to be
  // absent. The hook and the object path are therefore set by hand.
  comment_hook = nwm_capture;
  object_search_path->add_one_directory(s.dir, false);
  s.write("nwpre.o");
  TInternalLinkerNetware& linker = s.make_linker();
  linker.set_default_script();
  EXPECT_EQ(nwm_shown("nwpre.imp not found"), 1u) << nwm_all_texts();
  // Without the import file not even an empty "!clib" library may be left behind.
  EXPECT_EQ(linker.import_libraries->item_count(), 0);
  EXPECT_FALSE(linker.make_shared_library());
  EXPECT_EQ(nwm_shown("Make shared library not supported for netware"), 1u) << nwm_all_texts();
}

TEST_F(NetwareInternalLinker, TheSymbolTableLivesWithTheLinker) {
  {
    tnwmsession s(system_i386_Netware_info);
    // Making the linker is enough to create the table; no script has been built at this point.
    s.make_linker();
    EXPECT_NE(netware_script_symbols, nullptr);
  }
  // The inner block has ended the session and its linker, and the global pointer must be null
  // again rather than point to a freed table.
  EXPECT_EQ(netware_script_symbols, nullptr);
}

}  // namespace
}  // namespace qxc

#endif
