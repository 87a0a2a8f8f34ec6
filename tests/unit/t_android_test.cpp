// Tests of the Android linker: the linker script and ld command of programs
// and libraries as the recording tool runner sees them, the JNI entry of a
// library from its exports to the script, and a real static link of test
// objects through the script, run under the emulator.
#if !defined(QXC_CPU_POWERPC64)
#include "link/t_android.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "link/export.h"
#include "link/targetdescandroid.h"
#include "link_session_fixture.h"
#include "modulecompile_fixture.h"
#include "recording_tool_runner.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "testcpu.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using tandroidlinksession = tlinksession<tlinkerandroid>;
using AndroidLinker = LinkerTest;

// Anything that is not aarch64 falls to the i386 target, so a build for a further processor would
// need its own case here and in android_dynamic_linker, which makes the same two-way choice.
const tsysteminfo& android_build_target() {
  return build_cpu == tbuild_cpu::aarch64 ? system_aarch64_android_info : system_i386_android_info;
}

std::string android_dynamic_linker() {
  return build_cpu == tbuild_cpu::aarch64 ? "/system/bin/linker64" : "/system/bin/linker";
}

// The runner records the parameters as one string. Single-quoted parts are requoted before the
// split, so a quoted path or option comes out as one argument and can be compared with the
// expected list item by item.
std::vector<std::string> android_arguments(const std::string& parameters) {
  return split_command_line_arguments(requote_single_quoted_parts(parameters));
}

// The lines with "@" standing for the session's scratch directory.
std::vector<std::string> android_in_dir(const tandroidlinksession& s, std::vector<std::string> lines) {
  // The lines are taken by value and changed in place. After each replacement the search resumes
  // behind the inserted directory, so an "@" inside the directory's own name is not replaced
  // again, which would never end.
  for (std::string& l : lines)
    for (std::size_t at = l.find('@'); at != std::string::npos; at = l.find('@', at + s.dir.size()))
      l.replace(at, 1, s.dir);
  return lines;
}

// The end of every script: the kept sections and the JNI symbols.
std::vector<std::string> android_script_end(const std::string& jni_onload, const std::string& main) {
  // Both arguments go in as they are, so the caller supplies any quotes: "0" gives KZR_JNI_ON_LOAD
  // = 0; while a symbol name with "$" in it has to arrive already in double quotes.
  return {"SECTIONS",
          "{",
          "  .data           :",
          "  {",
          "    KEEP (*(.kzr .kzr.n_version .kzr.n_links))",
          "  }",
          "}",
          "INSERT AFTER .data1",
          "KZR_JNI_ON_LOAD = " + jni_onload + ";",
          "KZR_LIB_MAIN_ANDROID = " + main + ";"};
}

// These eleven arguments, indexes 0 to 10, open every expected ld command. The long option test
// counts on that number for its index 13, so adding or removing an argument here moves that index
// too.
const std::vector<std::string> android_ld_head = {
    "-z", "max-page-size=0x1000", "-z", "common-page-size=0x1000", "-z", "noexecstack", "-z", "now", "-z", "relro",
    "--build-id"};

// Programs and a library: the start and end files of each kind, the C
// library alone or with another, the version block of PIE and libraries,
// and the options; the tools folder's ld.bfd beside its ld is the one run.
TEST_F(AndroidLinker, TheScriptAndCommandFollowTheKindOfOutputAndTheLibraries) {
  struct variant {
    const char* what;
    bool library;
    bool static_link;
    bool pic;
    std::vector<std::string> exports;
    std::vector<std::string> shared;
    std::vector<std::string> script;  // after the SEARCH_DIR line, before the end; "@" the scratch directory
    std::vector<std::string> options;
  };
  const std::string dynlink = android_dynamic_linker();
  // The version block is expected for the position-independent program, with only the local part,
  // and for the library, with its exports as global names. "m.so" has to turn into -lm, followed
  // by -lc in the same INPUT, and only the static program names -lgcc and -lgcc_eh.
  const std::vector<variant> variants = {
      {"a program with the C library only",
       false,
       false,
       false,
       {},
       {},
       {"INPUT(", "@rtl/prt0.o", "@lib/crtbegin_dynamic.o", "@prog.o", ")", "GROUP(", "-lc", ")", "INPUT(",
        "@lib/crtend_android.o", ")"},
       {"--dynamic-linker", dynlink}},
      {"a static program",
       false,
       true,
       false,
       {},
       {},
       {"INPUT(", "@rtl/prt0.o", "@lib/crtbegin_static.o", "@prog.o", ")", "GROUP(", "-lgcc", "-lgcc_eh", "-lc", ")",
        "INPUT(", "@lib/crtend_android.o", ")"},
       {"-static", "--dynamic-linker", dynlink}},
      {"a position-independent program with a second library",
       false,
       false,
       true,
       {},
       {"m.so"},
       {"VERSION", "{", "  {", "    local:", "      *;", "  };", "}", "INPUT(", "@rtl/prt0.o", "@lib/crtbegin_dynamic.o",
        "@prog.o", ")", "INPUT(", "-lm", "-lc", ")", "GROUP(", "-lc", ")", "INPUT(", "@lib/crtend_android.o", ")"},
       {"--pic-executable", "--dynamic-linker", dynlink}},
      {"a library with exports",
       true,
       false,
       false,
       {"P$LIB_$$_ZETA", "alpha"},
       {},
       {"VERSION", "{", "  {", "    global:", "      P$LIB_$$_ZETA;", "      alpha;", "    local:", "      *;", "  };",
        "}", "INPUT(", "@rtl/dllprt0.o", "@lib/crtbegin_so.o", "@prog.o", ")", "GROUP(", "-lc", ")", "INPUT(",
        "@lib/crtend_so.o", ")"},
       {}},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    // Each pass expects exactly "9015 " at its end, so messages left from an earlier pass have to
    // go first.
    testing_scanner::shown_messages.clear();
    tandroidlinksession s(android_build_target());
    // A new runner for each variant starts with no recorded runs, which is what lets the check for
    // exactly one run hold in every pass.
    trecordingtoolrunner runner;
    utilities_directory = std::string(link_harness_dir) + "/tools/";
    if (v.static_link) s.set(cs_link_staticflag);
    if (v.pic) current_settings.module_switches.include(cs_create_pic);
    // The kind of output is set before init_startup_settings runs, because the startup object
    // expected from that call, dllprt0 or prt0, depends on it.
    s.module->is_library = v.library;
    library_search_path->add_one_directory(s.dir + "lib/", false);
    // All the C files exist for every variant, so the ones named in the script show the linker's
    // choice by kind of output and not merely which files it could find.
    for (const char* crt : {"crtbegin_so.o", "crtbegin_static.o", "crtbegin_dynamic.o", "crtend_so.o",
                            "crtend_android.o", "libgcc_eh.a"})
      s.write(std::string("lib/") + crt);
    object_search_path->add_one_directory(s.dir + "rtl/", false);
    s.write(v.library ? "rtl/dllprt0.o" : "rtl/prt0.o");
    active_export_library = create<texportlibandroid>();
    // The programs get an export writer as well, but their export list is empty and their expected
    // scripts hold no global names.
    for (const std::string& e : v.exports)
      static_cast<texportlibandroid*>(active_export_library)->exported_names->append_string(e);
    tlinkerandroid& linker = s.make_linker();
    linker.init_startup_settings();
    EXPECT_EQ(linker.startup_object.str(), v.library ? "dllprt0" : "prt0");
    EXPECT_TRUE(linker.sys_init_unit.empty());
    for (const std::string& l : v.shared) linker.shared_lib_files->append_string(l);
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_TRUE(v.library ? linker.make_shared_library() : linker.make_executable());
    // The writer is needed until the link is done, since the version block lists its names. It is
    // released here because the next pass creates another.
    free_and_nil(active_export_library);

    ASSERT_EQ(runner.runs.size(), 1u);
    const trecordingtoolrunner::trun& run = runner.runs[0];
    EXPECT_EQ(run.program, std::string(link_harness_dir) + "/tools/ld.bfd");
    EXPECT_FALSE(run.through_shell);
    EXPECT_TRUE(run.link_step);
    // The order is the fixed head, the options of the variant, then the search path, script and
    // output. For the static program that makes 11 + 3 + 4 arguments before the output name and
    // --entry=_start.
    std::vector<std::string> expected = android_ld_head + v.options +
                                        std::vector<std::string>{"-L.", "-T", s.response_file(), "-o"};
    if (v.library)
      expected = expected + std::vector<std::string>{s.dir + "libprog.so", "-shared", "-soname", "libprog.so"};
    else
      expected = expected + std::vector<std::string>{s.dir + "prog", "--entry=_start"};
    EXPECT_EQ(link_joined(android_arguments(run.parameters)), link_joined(expected));
    // None of these variants sets a JNI_OnLoad target, so even the library ends with
    // KZR_JNI_ON_LOAD = 0; and PASCALMAIN as its main routine.
    const std::vector<std::string> script = std::vector<std::string>{"SEARCH_DIR(\"" + s.dir + "lib/\")"} +
                                            android_in_dir(s, v.script) + android_script_end("0", "PASCALMAIN");
    // The script is read from the runner's copy, taken at the time of the run, because the file
    // itself is gone once the link has succeeded.
    ASSERT_EQ(run.files.count(s.response_file()), 1u);
    EXPECT_EQ(run.files.at(s.response_file()), link_joined(script));
    EXPECT_FALSE(fs::exists(s.response_file())) << "deleted after the link";
    EXPECT_EQ(messages(), "9015 ");
    // The switch lives in the global settings and a pass only ever includes it, so without this
    // the library variant would inherit it from the position-independent program before it.
    current_settings.module_switches.exclude(cs_create_pic);
  }
}

// The options are kept whole however long the user's part is, missing C
// files are named bare, and a separate debug file gets the objcopy and
// strip runs after ld.
TEST_F(AndroidLinker, LongUserOptionsStayWholeMissingCFilesAreBareAndTheDebugFileIsSplitOff) {
  tandroidlinksession s(android_build_target());
  trecordingtoolrunner runner;
  s.set(cs_link_separate_dbg_file);
  s.set(cs_link_strip);
  // The option is 9 + 300 + 2 = 311 characters long, more than the 255 a Pascal short string can
  // hold, so a cut anywhere on its way to the command would show.
  const std::string long_option = "--defsym=" + std::string(300, 'x') + "=0";
  linker_option_text = "  " + long_option + " ";
  s.module->debug_file_name = s.dir + "prog.dbg";
  const std::string prt0 = s.provide_prt0();
  tlinkerandroid& linker = s.make_linker();
  // The text is cleared as soon as the linker exists, so the option found in the command later
  // must have been taken over while the linker was being made.
  linker_option_text.clear();
  linker.init_startup_settings();
  linker.object_files->append_string(s.write("prog.o"));
  EXPECT_TRUE(linker.make_executable());

  ASSERT_EQ(runner.runs.size(), 4u);
  const std::vector<std::string> ld = android_arguments(runner.runs[0].parameters);
  ASSERT_GE(ld.size(), 15u);
  // Indexes 0 to 10 are the fixed head, 11 and 12 are --dynamic-linker and its path, so 13 is the
  // first place after them. An -s put in before the user's option would push it away from there.
  EXPECT_EQ(ld[13], long_option) << "no -s with a separate debug file, the option whole";
  // No library search path was added, so there is no SEARCH_DIR line and the C files appear
  // without a folder, while the startup object and the program's object keep their full paths.
  EXPECT_EQ(runner.runs[0].files.at(s.response_file()),
            link_joined(std::vector<std::string>{"INPUT(", prt0, "crtbegin_dynamic.o", s.dir + "prog.o", ")",
                                                 "GROUP(", "-lc", ")", "INPUT(", "crtend_android.o", ")"} +
                        android_script_end("0", "PASCALMAIN")));
  // The order matters: the debug information has to be copied out before strip removes it from the
  // program, and the link to the debug file can be added only once that file exists.
  const std::vector<std::string> expected = {
      "objcopy --only-keep-debug " + s.dir + "prog " + s.dir + "prog.dbg",
      "objcopy --add-gnu-debuglink=" + s.dir + "prog.dbg " + s.dir + "prog", "strip --strip-unneeded " + s.dir + "prog"};
  // Run 0 is ld, so expected entry i belongs to run i + 1. The tool's folder is dropped before
  // comparing, since it depends on where the tool was found.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const trecordingtoolrunner::trun& run = runner.runs[i + 1];
    EXPECT_EQ(extract_file_name(run.program) + " " + run.parameters, expected[i]);
    EXPECT_FALSE(run.through_shell);
  }
  EXPECT_EQ(messages(), "9015 ");
}

// A failing ld: 09013, the script stays and the command goes to the
// assemble-and-link script.
TEST_F(AndroidLinker, AFailingLdKeepsTheScriptForTheScriptsLink) {
  tandroidlinksession s(android_build_target());
  trecordingtoolrunner runner;
  // Both names are made to fail, because ld.bfd is run in place of ld when it is found beside it,
  // and the test should not depend on which one is present.
  runner.answers["ld"] = trecordingtoolrunner::tanswer::failure;
  runner.answers["ld.bfd"] = trecordingtoolrunner::tanswer::failure;
  s.provide_prt0();
  tlinkerandroid& linker = s.make_linker();
  linker.init_startup_settings();
  linker.object_files->append_string(s.write("prog.o"));
  EXPECT_FALSE(linker.make_executable());
  // The command kept for later reads this script through -T, so deleting it here would leave that
  // command without its input.
  EXPECT_TRUE(fs::exists(s.response_file()));
  const std::vector<std::string> commands = s.recorded_commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_TRUE(commands[0].ends_with(" -o " + s.dir + "prog --entry=_start")) << commands[0];
  EXPECT_EQ(messages(), "9015 9013 ");
}

// ---------------------------------------------------------------------------
// The JNI entry of a library

using AndroidExports = testing_modules::ModuleFixture;

// Puts a library module, an export writer and a linker in the global places where the export code
// looks for them. The typed pointers are kept beside the globals so that tests can read the
// results without casting.
class AndroidJni : public AndroidExports {
 protected:
  void SetUp() override {
    AndroidExports::SetUp();
    module_ = new_module("lib", false);
    module_->is_library = true;
    make_module_current(module_);
    writer_ = create<texportlibandroid>();
    active_export_library = writer_;
    linker_ = create<tlinkerandroid>();
    active_linker = linker_;
    testing_scanner::shown_messages.clear();
  }
  void TearDown() override {
    active_linker = nullptr;
    free_object(linker_);
    // writer_ and active_export_library point to the same object, so it is freed once, through the
    // global. The linker is likewise taken out of active_linker before it is freed.
    free_and_nil(active_export_library);
    for (TObject* o : owned_) free_object(o);
    make_module_current(nullptr);
    AndroidExports::TearDown();
  }

  // A routine symbol with one definition per assembler name.
  tprocsym* routine(const std::string& name, const std::vector<std::string>& assembler_names) {
    auto* sym = create<tprocsym>(shortstring(name));
    for (const std::string& assembler_name : assembler_names) {
      // Two names give a symbol with two overloads, one name a symbol with a single definition;
      // that count decides whether a JNI_OnLoad is special. Definitions enter owned_ before their
      // symbol and are therefore freed before it.
      auto* def = create<tprocdef>(2, false);
      def->assign_assembler_name(shortstring(assembler_name));
      def->routine_symbol = sym;
      sym->overloads->append(def);
      owned_.push_back(def);
    }
    owned_.push_back(sym);
    return sym;
  }

  std::vector<std::string> exported() const {
    std::vector<std::string> names;
    for (auto* i = writer_->exported_names->first_item(); i != nullptr; i = static_cast<TCmdStrListItem*>(i->next))
      names.push_back(i->str);
    return names;
  }

  std::vector<std::string> global_symbols() const {
    std::vector<std::string> names;
    // The list mixes kinds of items, so the kind is checked before the cast to tai_symbol; local
    // symbols are left out.
    for (TLinkedListItem* i = current_asmdata->lists[al_procedures]->first; i != nullptr; i = i->next)
      if (auto* item = static_cast<tai*>(i); item->item_kind == ait_symbol && static_cast<tai_symbol*>(item)->is_global)
        names.push_back(static_cast<tai_symbol*>(item)->symbol->name_text().str());
    return names;
  }

  tmodule* module_ = nullptr;
  texportlibandroid* writer_ = nullptr;
  tlinkerandroid* linker_ = nullptr;
  std::vector<TObject*> owned_;
};

// The library's one JNI_OnLoad goes to the linker, and the exported
// JNI_OnLoad is a forwarding routine to the run-time library's proxy,
// first among the version script's names.
TEST_F(AndroidJni, TheOneJniOnLoadGoesToTheLinkerAndAForwardingRoutineIsExported) {
  {
    testing_cpu::ttestcgsession session;
    export_routine_by_name(routine("JNI_OnLoad", {"LIB_$$_JNI_ONLOAD"}), "JNI_OnLoad", 0, texportoptions{eo_name});
    export_routine_by_name(routine("run", {"P_RUN"}), "P_RUN", 0, texportoptions{eo_name});
    // The target is the assembler name of the definition, not the exported name, and it is already
    // set by the export call, before the export table is generated.
    EXPECT_EQ(linker_->jni_onload_target.str(), "LIB_$$_JNI_ONLOAD");
    writer_->generate_export_table();
  }
  EXPECT_EQ(exported(), (std::vector<std::string>{"JNI_OnLoad", "P_RUN"}));
  // P_RUN is missing here because only JNI_OnLoad gets a generated routine; an ordinary export
  // just adds its name to the version script's list.
  EXPECT_EQ(global_symbols(), std::vector<std::string>{"JNI_OnLoad"});
  std::vector<std::string> rows;
  // Symbols and instructions go into one list in the order they were emitted, so the comparison
  // also proves that the jump stands behind its label and that nothing else was generated of
  // either kind.
  for (TLinkedListItem* i = current_asmdata->lists[al_procedures]->first; i != nullptr; i = i->next) {
    if (auto* item = static_cast<tai*>(i); item->item_kind == ait_symbol)
      rows.push_back("symbol " + static_cast<tai_symbol*>(item)->symbol->name_text().str());
    else if (i->is_a(testing_cpu::ttestinstruction::static_class()))
      rows.push_back("jump " + static_cast<testing_cpu::ttestinstruction*>(i)->callee);
  }
  EXPECT_EQ(link_joined(rows), link_joined({"symbol JNI_OnLoad", "jump KZR_JNI_ON_LOAD_PROXY"}));
  EXPECT_TRUE(testing_scanner::shown_messages.empty());
}

// Two overloads, or a program: the routine is exported as any other.
TEST_F(AndroidJni, OtherJniOnLoadExportsAreOrdinaryExports) {
  struct variant {
    const char* what;
    std::vector<std::string> definitions;
    texportoptions options;
    bool library;
  };
  const std::vector<variant> variants = {
      {"two overloads", {"LIB_$$_JNI_ONLOAD$LONGINT", "LIB_$$_JNI_ONLOAD$POINTER"}, texportoptions{eo_name}, true},
      {"a program", {"LIB_$$_JNI_ONLOAD"}, texportoptions{eo_name}, false},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    module_->is_library = v.library;
    // The module and the writer serve both passes. Without emptying their lists, the first item
    // checked below could be the export of the pass before.
    module_->export_list->free_all_items();
    writer_->exported_names->free_all_items();
    export_routine_by_name(routine("JNI_OnLoad", v.definitions), "JNI_OnLoad", 0, v.options);
    EXPECT_TRUE(linker_->jni_onload_target.empty());
    ASSERT_NE(module_->export_list->first, nullptr);
    EXPECT_EQ(static_cast<texported_item*>(module_->export_list->first)->name.view(), "JNI_OnLoad");
  }
}

// With the library's own JNI_OnLoad the script assigns it and the JNI main
// routine.
TEST_F(AndroidLinker, TheScriptOfALibraryWithItsOwnJniOnLoadAssignsItAndTheJniMain) {
  tandroidlinksession s(android_build_target());
  trecordingtoolrunner runner;
  s.module->is_library = true;
  active_export_library = create<texportlibandroid>();
  static_cast<texportlibandroid*>(active_export_library)->exported_names->append_string("JNI_OnLoad");
  object_search_path->add_one_directory(s.dir + "rtl/", false);
  const std::string dllprt0 = s.write("rtl/dllprt0.o");
  tlinkerandroid& linker = s.make_linker();
  linker.init_startup_settings();
  // The target and the exported name are set by hand here, standing in for the export step that
  // the AndroidJni tests cover, so this test looks at the script alone.
  linker.jni_onload_target = "LIB_$$_JNI_ONLOAD";
  linker.object_files->append_string(s.write("lib.o"));
  EXPECT_TRUE(linker.make_shared_library());
  free_and_nil(active_export_library);
  ASSERT_EQ(runner.runs.size(), 1u);
  // The target is expected in double quotes because of its "$" characters, unlike the plain 0 used
  // when there is none, and the main routine changes from PASCALMAIN to KZR_JNI_LIB_MAIN_ANDROID.
  EXPECT_EQ(runner.runs[0].files.at(s.response_file()),
            link_joined(std::vector<std::string>{"VERSION", "{", "  {", "    global:", "      JNI_OnLoad;", "    local:",
                                                 "      *;", "  };", "}", "INPUT(", dllprt0, "crtbegin_so.o",
                                                 s.dir + "lib.o", ")", "GROUP(", "-lc", ")", "INPUT(", "crtend_so.o",
                                                 ")"} +
                        android_script_end("\"LIB_$$_JNI_ONLOAD\"", "KZR_JNI_LIB_MAIN_ANDROID")));
  EXPECT_EQ(messages(), "9015 ");
}

#if defined(QXC_CPU_AARCH64)
// The script of a static program of test objects links with the cross ld:
// the start-up object calls main, which enters the program through
// KZR_LIB_MAIN_ANDROID, the script's name for PASCALMAIN.
TEST_F(AndroidLinker, TheScriptOfAStaticProgramOfTestObjectsLinksAndTheProgramRunsUnderQemu) {
  tandroidlinksession s(android_build_target());
  ASSERT_TRUE(link_require_tool("qemu-aarch64-static"));
  cross_tool_prefix = "aarch64-linux-gnu-";
  // A static program needs neither the Android dynamic linker nor shared libraries, so the
  // emulator can run it on the build machine.
  s.set(cs_link_staticflag);
  fs::create_directories(s.dir + "rtl");
  fs::create_directories(s.dir + "lib");
  ASSERT_TRUE(link_assemble("prt0_aarch64.s", s.dir + "rtl/prt0.o"));
  ASSERT_TRUE(link_assemble("main_android_aarch64.s", s.dir + "main.o"));
  for (const char* crt : {"crtbegin_static.o", "crtend_android.o"})
    ASSERT_TRUE(link_assemble("empty_aarch64.s", s.dir + "lib/" + crt));
  // The text is the signature that opens every ar archive, so each file is a valid archive with no
  // members. That satisfies -lc and -lgcc without adding code; libgcc_eh.a is not created, so the
  // script must link without it.
  for (const char* archive : {"libc.a", "libgcc.a"}) s.write(std::string("lib/") + archive, "!<arch>\n");
  object_search_path->add_one_directory(s.dir + "rtl/", false);
  library_search_path->add_one_directory(s.dir + "lib/", false);
  tlinkerandroid& linker = s.make_linker();
  linker.init_startup_settings();
  linker.object_files->append_string(s.dir + "main.o");
  // No recording runner is set up in this test, so the cross ld really reads the script and writes
  // the program.
  EXPECT_TRUE(linker.make_executable());
  // The exit status 42 has to come from the test objects, so it shows that control passed from the
  // start-up object through the symbol assigned in the script, which a successful link alone would
  // not prove.
  EXPECT_EQ(link_shell("qemu-aarch64-static " + shell_quote_ansistring(s.module->executable_file_name)), 42);
  EXPECT_EQ(messages(), "9015 ");
}
#endif

}  // namespace
}  // namespace qxc
#endif
