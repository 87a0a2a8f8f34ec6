// Tests of the BeOS and Haiku targets: their registration, the library
// directories of BELIBRARIES, the response file and ld commands of programs
// and libraries as the recording tool runner sees them, the names the
// response file cannot hold, a library linked through the real shell, and
// the export list with the jump stubs the host assembler takes.
#if defined(QXC_CPU_I386)
#include "targets/t_beos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "cpu/x86/agx86att.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "link/export.h"
#include "link/import.h"
#include "link_session_fixture.h"
#include "modulecompile_fixture.h"
#include "recording_tool_runner.h"
#include "symbols/symsym.h"
#include "targets/t_haiku.h"
#include "targets/targetdescbeos.h"
#include "targets/targetdeschaiku.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using BeosLinker = LinkerTest;

// Splits at any run of blanks and knows nothing of quotes, so it serves commands whose names hold
// no blank. The back-quoted part of the ld command comes out as two words, "`cat" and the file
// name with the closing back quote, and the expected lists below are written that way.
std::vector<std::string> beos_words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Puts the scratch directory in place of "@". The search goes on behind the inserted text, so an
// "@" within the directory's own name is not replaced again and the loop ends. With "/tmp/x/" as
// the directory, "@lib/crti.o" becomes "/tmp/x/lib/crti.o", while a line without "@", such as
// "-lroot", stays as it is.
template <class L>
std::vector<std::string> beos_in_dir(const tlinksession<L>& s, std::vector<std::string> lines) {
  for (std::string& l : lines)
    for (std::size_t at = l.find('@'); at != std::string::npos; at = l.find('@', at + s.dir.size()))
      l.replace(at, 1, s.dir);
  return lines;
}

// The object and library directories of the C library's pieces and the
// start-up objects, all present as empty files.
template <class L>
void beos_provide_files(tlinksession<L>& s) {
  // This directory shows up as the "-L" line of the expected response files; the object directory
  // below does not, since it serves to find the start-up objects and is no business of ld.
  library_search_path->add_one_directory(s.dir + "lib/", false);
  for (const char* f : {"crti.o", "crtbegin.o", "init_term_dyn.o", "crtend.o", "crtn.o"})
    s.write(std::string("lib/") + f);
  object_search_path->add_one_directory(s.dir + "rtl/", false);
  for (const char* f : {"prt0.o", "cprt0.o", "dllprt.o"}) s.write(std::string("rtl/") + f);
}

// Checks the global tables that the two initialisation routines fill. The tables are shared by the
// whole test process, hence the reset before and the cleaning up after.
TEST(BeosRegistration, TheUnitsRegisterTheirLinkersClassesAndTargets) {
  reset_systems_state();
  t_beos_initialisation();
  t_haiku_initialisation();
  EXPECT_EQ(linker_classes[ld_beos], &tlinkerbeos_record);
  EXPECT_EQ(linker_classes[ld_haiku], &tlinkerhaiku_record);
  // The two lookups use capitals and small letters in turn: "BEOS" has to find the target that
  // messages call "beos".
  EXPECT_EQ(system_by_name("BEOS"), system_i386_beos);
  EXPECT_EQ(system_by_name("haiku"), system_i386_haiku);
  EXPECT_EQ(import_library_classes[system_i386_beos], &timportlibbeos_record);
  EXPECT_EQ(export_library_classes[system_i386_beos], &texportlibbeos_record);
  EXPECT_EQ(import_library_classes[system_i386_haiku], &timportlibhaiku_record);
  EXPECT_EQ(export_library_classes[system_i386_haiku], &texportlibhaiku_record);
  // The linker table gets its own two assignments, so that no later test finds these classes
  // registered.
  reset_systems_state();
  linker_classes[ld_beos] = nullptr;
  linker_classes[ld_haiku] = nullptr;
}

// BELIBRARIES comes first, BeOS's below the system root, without the
// current directory for its empty items; Haiku adds its development
// directories (those that exist) at the end.  "@" stands for the scratch
// directory, "~" for the system root below it.
TEST_F(BeosLinker, BelibrariesGoesFirstAndHaikuAddsItsDevelopmentDirectories) {
  // The BeOS values are written without the system root and come out below it: "/a" gives "~/a/".
  // The Haiku values already name the root, because there an item is taken as it stands. "/a::/b:"
  // holds two empty items, which must add nothing, so just two directories are expected.
  const struct {
    bool haiku;
    const char* value;  // nullptr: unset
    std::vector<std::string> first;  // before the library path's own "@lib/"
  } cases[] = {
      {false, nullptr, {}},
      {false, "/a", {"~/a/"}},
      {false, "/a:/b", {"~/a/", "~/b/"}},
      {false, "/a::/b:", {"~/a/", "~/b/"}},
      {true, nullptr, {}},
      {true, "~/a", {"~/a/"}},
      {true, "~/a::~/b:", {"~/a/", "~/b/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.haiku ? "Haiku " : "BeOS ") + (c.value == nullptr ? "unset" : c.value));
    tlinksession<tlinkerbeos> s(c.haiku ? system_i386_haiku_info : system_i386_beos_info);
    // The order of the loops matters: "~" turns into "@root" first, and the second loop then
    // expands that "@" along with the others. The first may search from the start each time, as
    // its replacement holds no "~"; the second has to skip what it inserted, since the directory's
    // name might hold an "@".
    const auto in_dir = [&](std::string text) {
      for (std::size_t at = text.find('~'); at != std::string::npos; at = text.find('~')) text.replace(at, 1, "@root");
      for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + s.dir.size()))
        text.replace(at, 1, s.dir);
      return text;
    };
    system_root_directory = s.dir + "root";
    no_default_library_path = false;
    // The two development directories are made for the BeOS cases as well. Their absence from the
    // BeOS expectation thus shows that this linker does not add them, not that they were missing.
    for (const char* d : {"root/a", "root/b", "root/boot/home/config/develop/lib", "root/boot/system/develop/lib"})
      fs::create_directories(s.dir + d);
    library_search_path->add_one_directory(s.dir + "lib/", false);
    fs::create_directories(s.dir + "lib");
    if (c.value == nullptr)
      ::unsetenv("BELIBRARIES");
    else
      ::setenv("BELIBRARIES", in_dir(c.value).c_str(), 1);
    // Creating the linker is what extends the library path; nothing is linked here. The session's
    // make_linker creates a BeOS linker, so the Haiku one is made and freed by hand. The path is a
    // global list and can still be read after that.
    if (c.haiku) {
      tlinkerhaiku* linker = create<tlinkerhaiku>();
      free_object(linker);
    } else {
      s.make_linker();
    }
    ::unsetenv("BELIBRARIES");
    // The whole path is compared, in order, since ld searches its directories from first to last:
    // a directory of the right name in the wrong place has to fail.
    std::vector<std::string> dirs;
    for (const TCmdStrListItem* i = library_search_path->first_item(); i != nullptr;
         i = static_cast<const TCmdStrListItem*>(i->next))
      dirs.push_back(i->str);
    std::vector<std::string> expected;
    for (const std::string& d : c.first) expected.push_back(in_dir(d));
    // The directory added by hand before the linker existed must end up behind those of
    // BELIBRARIES and in front of Haiku's own.
    expected.push_back(s.dir + "lib/");
    if (c.haiku)
      for (const char* d : {"~/boot/home/config/develop/lib/", "~/boot/system/develop/lib/"})
        expected.push_back(in_dir(d));
    EXPECT_EQ(link_joined(dirs), link_joined(expected));
  }
}

// The response file and the ld command of each kind of link: "root" and
// the C start-up files come with any shared library, BeOS picks its
// start-up object, Haiku has none, and every file gets the same first lines.
TEST_F(BeosLinker, TheResponseFileFollowsTheTargetTheLibrariesAndTheKindOfLink) {
  struct variant {
    const char* what;
    bool haiku;
    bool library;
    // Names as add_shared_library gets them. "net.so" and "net" both end up as "-lnet", while "c"
    // leaves no "-lc" behind: it brings in the C start-up files and "-lroot".
    std::vector<std::string> shared;
    std::vector<std::string> inputs;  // after the fixed lines and "-L"; "@" the scratch directory
    // The unit that init_startup_settings chooses: empty for BeOS, and for Haiku one name for
    // programs and another for libraries.
    const char* sys_init_unit;
  };
  // The two groups have to enclose the other objects: crti.o opens the init and fini sections and
  // crtn.o closes them, so code linked outside that pair would not run as part of them.
  const std::vector<std::string> crt_begin = {"@lib/crti.o", "@lib/crtbegin.o"};
  const std::vector<std::string> crt_end = {"@lib/crtend.o", "@lib/crtn.o"};
  // The library rows differ between the targets. A BeOS library gets the C start-up files and
  // "-lroot" even without a shared library, whereas a Haiku library without one gets "-lroot"
  // alone.
  const std::vector<variant> variants = {
      {"BeOS program", false, false, {}, {"@rtl/prt0.o", "@prog.o", "@libpstuff.a"}, ""},
      {"BeOS program with a shared library",
       false,
       false,
       {"net.so"},
       crt_begin + std::vector<std::string>{"@rtl/cprt0.o", "@lib/init_term_dyn.o", "@prog.o", "@libpstuff.a",
                                            "-lnet", "-lroot"} +
           crt_end,
       ""},
      {"BeOS program with the C library",
       false,
       false,
       {"c"},
       crt_begin + std::vector<std::string>{"@rtl/cprt0.o", "@lib/init_term_dyn.o", "@prog.o", "@libpstuff.a",
                                            "-lroot"} +
           crt_end,
       ""},
      {"BeOS library",
       false,
       true,
       {},
       crt_begin + std::vector<std::string>{"@rtl/dllprt.o", "@lib/init_term_dyn.o", "@prog.o", "@libpstuff.a",
                                            "-lroot"} +
           crt_end,
       ""},
      {"Haiku program", true, false, {}, {"@prog.o", "@libpstuff.a"}, "si_c"},
      {"Haiku program with a shared library",
       true,
       false,
       {"net"},
       crt_begin + std::vector<std::string>{"@lib/init_term_dyn.o", "@prog.o", "@libpstuff.a", "-lnet", "-lroot"} +
           crt_end,
       "si_c"},
      {"Haiku library", true, true, {}, {"@prog.o", "@libpstuff.a", "-lroot"}, "si_dllc"},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    // The messages pile up in a global list; without this the check at the end of the loop would
    // also see those of earlier variants.
    testing_scanner::shown_messages.clear();
    // The session is typed with the common base class so that one loop can hold either linker.
    // That is why the linker is created here by hand and stored in the session.
    tlinksession<TExternalLinker> s(v.haiku ? system_i386_haiku_info : system_i386_beos_info);
    trecordingtoolrunner runner;
    // Has to be set before init_startup_settings, which chooses between "si_c" and "si_dllc" by
    // it.
    s.module->is_library = v.library;
    beos_provide_files(s);
    s.linker = v.haiku ? static_cast<TExternalLinker*>(create<tlinkerhaiku>())
                       : static_cast<TExternalLinker*>(create<tlinkerbeos>());
    TExternalLinker& linker = *s.linker;
    // The linker deletes the response file when the link is done, so the recorder must copy its
    // text while the run is going on.
    runner.watched_files = {s.response_file()};
    linker.init_startup_settings();
    EXPECT_EQ(linker.sys_init_unit.str(), v.sys_init_unit);
    for (const std::string& l : v.shared) linker.add_shared_library(l);
    linker.object_files->append_string(s.write("prog.o"));
    linker.static_lib_files->append_string(s.write("libpstuff.a"));
    EXPECT_TRUE(v.library ? linker.make_shared_library() : linker.make_executable());

    ASSERT_EQ(runner.runs.size(), 1u);
    const trecordingtoolrunner::trun& run = runner.runs[0];
    EXPECT_EQ(extract_file_name(run.program), "ld");
    // The shell is needed here because the parameters contain a back-quoted command; run directly,
    // ld would get "`cat" as a file name.
    EXPECT_TRUE(run.through_shell);
    EXPECT_TRUE(run.link_step);
    std::vector<std::string> expected = {"-L.", "-o", v.library ? s.dir + "libprog.so" : s.dir + "prog", "`cat",
                                         s.response_file() + "`"};
    // For a library the command therefore begins "-soname libprog.so -shared -L. -o", and the rest
    // is the same as for a program apart from the output name.
    if (v.library) expected.insert(expected.begin(), {"-soname", "libprog.so", "-shared"});
    EXPECT_EQ(link_joined(beos_words(run.parameters)), link_joined(expected));
    // "-shared" and the Haiku emulation stand in the file for programs and for both targets too;
    // they do not depend on the variant.
    const std::vector<std::string> lines =
        std::vector<std::string>{"-m", "elf_i386_haiku", "-shared", "-Bsymbolic", "-L" + s.dir + "lib/"} +
        beos_in_dir(s, v.inputs);
    EXPECT_EQ(run.files.at(s.response_file()), link_joined(lines));
    EXPECT_FALSE(fs::exists(s.response_file())) << "deleted after the link";
    // Number 9015 alone is what a link without trouble shows.
    EXPECT_EQ(messages(), "9015 ");
  }
}

// The options of a stripped, static program and of a stripped library;
// strip follows ld only for the library, run directly.
TEST_F(BeosLinker, StripStaticAndSmartLinkingOptions) {
  tlinksession<tlinkerbeos> s(system_i386_beos_info);
  trecordingtoolrunner runner;
  beos_provide_files(s);
  // The switches are set before the linker is made and stay on for both links of this test.
  s.set(cs_link_strip);
  s.set(cs_link_staticflag);
  s.set(cs_link_smart);
  tlinkerbeos& linker = s.make_linker();
  linker.object_files->append_string(s.write("prog.o"));
  EXPECT_TRUE(linker.make_executable());
  // A single run: a program is stripped by ld itself through "-s", with no strip run after it.
  ASSERT_EQ(runner.runs.size(), 1u);
  const std::vector<std::string> words = beos_words(runner.runs[0].parameters);
  // Just the first three words count here: had smart linking added an option, it would stand among
  // them and push "-L." further back.
  EXPECT_EQ(link_joined({words.begin(), words.begin() + 3}), link_joined({"-static", "-s", "-L."}))
      << "the template has no place for section collection";

  // The second link uses the same linker and the same recorder, whose list keeps growing: run 0 is
  // the program's ld, run 1 the library's ld and run 2 strip. Hence three runs, and index 2 below.
  s.module->is_library = true;
  linker.object_files->append_string(s.dir + "prog.o");
  EXPECT_TRUE(linker.make_shared_library());
  ASSERT_EQ(runner.runs.size(), 3u);
  EXPECT_EQ(extract_file_name(runner.runs[2].program), "strip");
  EXPECT_FALSE(runner.runs[2].through_shell);
  EXPECT_EQ(runner.runs[2].parameters, "--strip-unneeded " + s.dir + "libprog.so");
}

// The response file reaches ld through a back-quoted `cat`: the shell
// splits its text at blanks and expands patterns, so a name it would
// change is refused and nothing is linked.
TEST_F(BeosLinker, NamesTheBackQuotedResponseFileWouldChangeAreRefused) {
  // A blank, a tab or a line break would cut the name into two arguments, and "*.o" would turn
  // into whatever files match. The quote and the backslash are refused along with them.
  for (const char* name : {"my prog.o", "tab\t.o", "*.o", "it's.o", "back\\slash.o", "line\nbreak.o"}) {
    SCOPED_TRACE(name);
    testing_scanner::shown_messages.clear();
    tlinksession<tlinkerbeos> s(system_i386_beos_info);
    trecordingtoolrunner runner;
    beos_provide_files(s);
    tlinkerbeos& linker = s.make_linker();
    linker.object_files->append_string(s.dir + name);
    EXPECT_FALSE(linker.make_executable());
    // The refusal has to come before ld is started and must leave no response file behind.
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_FALSE(fs::exists(s.response_file()));
    EXPECT_EQ(messages(), "9015 9037 ");
  }
  // A library name too.
  tlinksession<tlinkerbeos> s(system_i386_beos_info);
  trecordingtoolrunner runner;
  // Here the object's name is acceptable and the shared library's is not, so the refusal can only
  // come from the library list.
  tlinkerbeos& linker = s.make_linker();
  linker.object_files->append_string(s.write("prog.o"));
  linker.shared_lib_files->append_string("my lib");
  EXPECT_FALSE(linker.make_executable());
  EXPECT_TRUE(runner.runs.empty());
}

// Through the real shell: the response file's lines become ld's arguments,
// and "$INIT" and "$FINI" of the library command expand to nothing, not
// to the shell's variables of those names.
TEST_F(BeosLinker, ALibraryLinkThroughTheShellTakesNoInitOrFiniFromTheEnvironment) {
  tlinksession<tlinkerhaiku> s(system_i386_haiku_info);
  // No recording runner exists in this test, so the tool really starts; this directory makes the
  // linker find the harness's fake ld, which logs its arguments to the file named in the
  // environment.
  utilities_directory = std::string(link_harness_dir) + "/tools/";
  const std::string log = s.dir + "tools.log";
  ::setenv("QXC_FAKE_TOOL_LOG", log.c_str(), 1);
  ::setenv("QXC_FAKE_LD_SUCCEEDS", "1", 1);
  ::setenv("INIT", "-init stolen", 1);
  ::setenv("FINI", "-fini stolen", 1);
  s.module->is_library = true;
  tlinkerhaiku& linker = s.make_linker();
  linker.object_files->append_string(s.write("prog.o"));
  EXPECT_TRUE(linker.make_shared_library());
  // The variables belong to the whole process and would reach the tools started by later tests.
  for (const char* v : {"QXC_FAKE_LD_SUCCEEDS", "QXC_FAKE_TOOL_LOG", "INIT", "FINI"}) ::unsetenv(v);
  // The log has one bracketed line per argument, so wrong splitting by the shell would show.
  // "-shared" appears twice, once from the library command and once from the response file. An
  // expanded $INIT would have added "[-init]" and "[stolen]".
  EXPECT_EQ(link_joined(link_file_lines(log)),
            link_joined({"ld", "[-soname]", "[libprog.so]", "[-shared]", "[-L.]", "[-o]", "[" + s.dir + "libprog.so]",
                         "[-m]", "[elf_i386_haiku]", "[-shared]", "[-Bsymbolic]", "[" + s.dir + "prog.o]",
                         "[-lroot]"}));
  EXPECT_FALSE(fs::exists(s.response_file()));
  EXPECT_EQ(messages(), "9015 ");
}

// ---------------------------------------------------------------------------
// Exports

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// Gives each test a current module, whose export list the export routines fill, and keeps the
// symbols the test builds until the export library is gone.
class BeosExports : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    module_ = new_module("lib", false);
    make_module_current(module_);
    shown_messages.clear();
  }
  // The library goes first, while the symbols it was given still exist, and the base fixture goes
  // last. Within owned_ a definition was pushed before its symbol, so it is freed before it.
  void TearDown() override {
    free_and_nil(active_export_library);
    for (TObject* o : owned_) free_object(o);
    ModuleFixture::TearDown();
  }

  // Builds a routine that can be exported: the definition carries the assembler name that a stub
  // jumps to, and symbol and definition refer to each other. Both are handed to owned_, so callers
  // must not free the result.
  tprocsym* routine(const std::string& name, const std::string& assembler_name) {
    auto* sym = create<tprocsym>(shortstring(name));
    auto* def = create<tprocdef>(2, false);
    def->assign_assembler_name(shortstring(assembler_name));
    def->routine_symbol = sym;
    sym->overloads->append(def);
    owned_.push_back(def);
    owned_.push_back(sym);
    return sym;
  }

  // Reads the module's list, not the export library, from first to last; the result thus shows the
  // sorting too.
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (TLinkedListItem* i = module_->export_list->first; i != nullptr; i = i->next)
      names.push_back(static_cast<texported_item*>(i)->name.value().str());
    return names;
  }

  // Gives number and text, where messages() gives numbers alone, because the texts here name the
  // duplicate and the target.
  std::string message_list() const {
    std::string out;
    for (const auto& m : shown_messages) out += std::to_string(m.number) + " " + m.text + "\n";
    return out;
  }

  tmodule* module_ = nullptr;
  std::vector<TObject*> owned_;
};

TEST_F(BeosExports, TheListStaysInOrderOfNameAndRefusesDuplicatesAndIndexes) {
  for (const bool haiku : {false, true}) {
    SCOPED_TRACE(haiku ? "haiku" : "beos");
    // Both rounds use the one module, so names left from the first would count as duplicates in
    // the second.
    module_->export_list->free_all_items();
    shown_messages.clear();
    active_export_library = haiku ? static_cast<texportlib*>(create<texportlibhaiku>())
                                  : static_cast<texportlib*>(create<texportlibbeos>());
    active_export_library->prepare_exports("lib");
    tprocsym* sym = routine("go", "P_GO");
    // The list grows from "b" to "a b" to "B a b", as "B" (66) sorts before "a" (97). The second
    // "a" is reported and dropped, and "c" is refused for its index, which leaves three names.
    export_routine_by_name(sym, "b", 0, {});
    export_routine_by_name(sym, "a", 0, {});
    export_routine_by_name(sym, "B", 0, {});
    export_routine_by_name(sym, "a", 0, {});
    export_routine_by_name(sym, "c", 7, {eo_index});
    EXPECT_EQ(listed(), (std::vector<std::string>{"B", "a", "b"})) << "byte order: capitals first";
    const std::string target = haiku ? "haiku" : "beos";
    EXPECT_EQ(message_list(), "3008 Duplicate exported function name \"a\"\n3163 Cannot export with index under " +
                                  target + "\n");
    free_and_nil(active_export_library);
  }
}

// A renamed export gets a stub that jumps to the routine; an export under
// the routine's own name gets none; variables and name-only exports are
// refused.  The stubs' text is taken by the host's assembler and defines
// the export names as global functions.
TEST_F(BeosExports, RenamedExportsGetJumpStubsTheAssemblerTakes) {
  active_export_library = create<texportlibhaiku>();
  // The export name differs from the assembler name "P_RUN", so this one needs a stub; "P_GO" in
  // the next line equals its routine's name and can be exported as it is.
  export_routine_by_name(routine("run", "P_RUN"), "run_now", 0, {});
  export_routine_by_name(routine("go", "P_GO"), "P_GO", 0, {});
  auto* counter = tstaticvarsym::construct_with_assembler_name("counter", "U_COUNTER", vs_value, nullptr);
  owned_.push_back(counter);
  export_variable_by_name(counter, "U_COUNTER", 0, {});
  // A name-only export ends in the same message as the variable, which is why that message is
  // expected twice.
  export_name_only("plain", {});
  TAsmList* procedures = current_asmdata->lists[al_procedures];
  // The list belongs to the current assembler data and may hold other code; after this it holds
  // the stubs alone.
  procedures->free_all_items();
  active_export_library->generate_export_table();
  EXPECT_EQ(message_list(), "3164 Exporting of variables is not supported under haiku\n"
                            "3164 Exporting of variables is not supported under haiku\n");

  // Turns the list into one short text per item. Kinds that do not belong in a stub become
  // "other", so an extra item fails the comparison instead of being passed over.
  std::vector<std::string> items;
  for (TLinkedListItem* i = procedures->first; i != nullptr; i = i->next) {
    auto* item = static_cast<tai*>(i);
    switch (item->item_kind) {
      case ait_align: {
        auto* a = static_cast<tai_align_abstract*>(item);
        items.push_back("align " + std::to_string(a->alignment) + " fill " + (a->use_fill_value ? std::to_string(a->fill_value) : "none"));
        break;
      }
      case ait_symbol: {
        auto* sym = static_cast<tai_symbol*>(item);
        items.push_back(std::string(sym->is_global ? "global " : "local ") + sym->symbol->name_text().str() +
                        (sym->symbol->symbol_type == AT_FUNCTION ? " function" : ""));
        break;
      }
      case ait_instruction: items.push_back("instruction"); break;
      case ait_symbol_end: items.push_back("end " + static_cast<tai_symbol_end*>(item)->symbol->name_text().str()); break;
      default: items.push_back("other"); break;
    }
  }
  // The alignment precedes the symbol, so the name falls on the aligned address. A second stub,
  // for "P_GO" or "plain", would add four more items.
  EXPECT_EQ(link_joined(items), link_joined({"align 4 fill 144", "global run_now function", "instruction", "end run_now"}));

  // The host assembler takes the stub.
  const std::string source = write_file("stubs.s", "");
  const std::string dir = extract_file_path(source);
  const std::string object = dir + "stubs.o";
  auto* writer = create<Tx86ATTAssembler>(x86_att_assembler_infos[0], false);
  writer->asm_file_name = source;
  writer->writer->open_output(cut_normal);
  writer->write_list(procedures);
  // The output must be closed before the assembler reads the file, or the end of the text might
  // still be in the writer's buffer.
  writer->writer->close_output();
  free_object(writer);
  // "--32" makes a 64-bit host assemble 32-bit code as well. If that fails, the source is printed
  // with the failure.
  ASSERT_EQ(link_shell("as --32 -o " + object + " " + source), 0) << link_joined(link_file_lines(source));
  ASSERT_EQ(link_shell("nm " + object + " > " + dir + "nm.txt"), 0);
  // "U" marks P_RUN as undefined, since the routine itself is not in this source, and the capital
  // "T" marks run_now as a global symbol in the code section, here at its start.
  EXPECT_EQ(link_joined(link_file_lines(dir + "nm.txt")), link_joined({"         U P_RUN", "00000000 T run_now"}));
}

}  // namespace
}  // namespace qxc
#endif
