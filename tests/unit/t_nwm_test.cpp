// Tests of the NetWare clib target: the export list and its jump stubs
// (assembled by the host's assembler), the ld script and the definition
// file of nlmconv as the recording tool runner sees them, the names the
// definition file cannot hold, the failing steps and script mode, and the
// host's ld combining the script's objects.
#if defined(QXC_CPU_I386)
#include "targets/t_nwm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "cpu/x86/agx86att.h"
#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "link/export.h"
#include "link_session_fixture.h"
#include "recording_tool_runner.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "targets/t_nwl.h"
#include "targets/targetdescnetware.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using tnwmlinksession = tlinksession<tlinkernetware>;

// Every text given, numbered or not.
std::vector<std::string> nwm_texts;
bool nwm_capture(std::uint32_t level, const std::string& text) {
  nwm_texts.push_back(text);
  return testing_scanner::capture_message(level, text);
}

std::vector<std::string> nwm_arguments(const std::string& parameters) {
  return split_command_line_arguments(requote_single_quoted_parts(parameters));
}

// The lines with "%" standing for the session's scratch directory.
std::vector<std::string> nwm_in_dir(const std::string& dir, std::vector<std::string> lines) {
  for (std::string& l : lines)
    for (std::size_t at = l.find('%'); at != std::string::npos; at = l.find('%', at + dir.size())) l.replace(at, 1, dir);
  return lines;
}

// A link session whose module is the current one, with an export writer
// and assembler data of its own; the texts of every message are kept.
class NetwareLinker : public LinkerTest {
 protected:
  // A test may begin one session per case: what the last one made goes
  // first.
  void begin(tnwmlinksession& s, texportlib* writer = nullptr) {
    end();
    comment_hook = nwm_capture;
    nwm_texts.clear();
    saved_module_ = active_module;
    saved_data_ = current_asmdata;
    saved_writer_ = active_export_library;
    active_module = s.module;
    current_asmdata = create<TAsmData>(&data_name_);
    active_export_library = writer != nullptr ? writer : create<texportlibnetware>();
    s.module->executable_file_name = s.dir + "prog.nlm";
    object_search_path->add_one_directory(s.dir + "rtl/", false);
    s.write("rtl/nwpre.o");
    began_ = true;
  }

  void end() {
    if (!began()) return;
    free_object(active_export_library);
    free_object(current_asmdata);
    active_export_library = saved_writer_;
    current_asmdata = saved_data_;
    active_module = saved_module_;
    began_ = false;
  }

  void TearDown() override {
    end();
    for (TObject* o : owned_) free_object(o);
    LinkerTest::TearDown();
  }

  bool began() const { return began_; }

  // A routine symbol with one definition of that assembler name.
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

  static std::vector<std::string> exported(const tmodule& module) {
    std::vector<std::string> names;
    for (TLinkedListItem* i = module.export_list->first; i != nullptr; i = i->next)
      names.push_back(static_cast<texported_item*>(i)->name.value().str());
    return names;
  }

  static std::string definition_file_name(const tnwmlinksession& s) {
    return s.dir + "n" + s.linker->response_file_name;
  }

 private:
  shortstring data_name_{"PROG"};
  tmodule* saved_module_ = nullptr;
  TAsmData* saved_data_ = nullptr;
  bool began_ = false;
  texportlib* saved_writer_ = nullptr;
  std::vector<TObject*> owned_;
};

// ---------------------------------------------------------------------------
// Exports.

// Both NetWare writers keep the list in byte order of name, drop a second
// entry of a name (03008), refuse an index with their own text and give an
// entry without a name its symbol's.
TEST_F(NetwareLinker, BothWritersSortTheExportsAndRefuseIndexesAndDuplicates) {
  for (const bool libc : {false, true}) {
    SCOPED_TRACE(libc ? "libc" : "clib");
    testing_scanner::shown_messages.clear();
    tnwmlinksession s(system_i386_Netware_info);
    begin(s, libc ? static_cast<texportlib*>(create<texportlibnetwlibc>()) : create<texportlibnetware>());
    for (const char* name : {"Zeta", "alpha", "Beta"}) export_routine_by_name(routine(name, name), name, 0, {});
    export_routine_by_name(routine("Beta", "P_OTHER"), "Beta", 0, {});
    export_routine_by_name(routine("Indexed", "P_INDEXED"), "Indexed", 4, texportoptions{eo_index});
    auto* unnamed = create<texported_item>();
    unnamed->symbol = routine("Gamma", "P_GAMMA");
    active_export_library->export_routine(unnamed);
    EXPECT_EQ(exported(*s.module), (std::vector<std::string>{"Beta", "GAMMA", "Zeta", "alpha"}));
    EXPECT_TRUE(unnamed->options.contains(eo_name));
    EXPECT_EQ(messages(), "3008 ");
    EXPECT_EQ(testing_scanner::shown_messages[0].text, "Duplicate exported function name \"Beta\"");
    ASSERT_EQ(nwm_texts.size(), 2u);
    EXPECT_EQ(nwm_texts[1], "can't export with index under netware");
    EXPECT_EQ(compiler_status.error_count, 2) << "the index refusal is an error too";
    compiler_status.error_count = 0;
  }
}

// A routine exported under its own assembler name needs no stub; under
// another name it gets an aligned global stub that jumps to the routine,
// which the host's assembler takes; a variable is refused (03164).
TEST_F(NetwareLinker, TheExportTableWritesAJumpStubForAnotherNameOnly) {
  tnwmlinksession s(system_i386_Netware_info);
  begin(s);
  export_routine_by_name(routine("go", "P_GO"), "P_GO", 0, {});
  export_routine_by_name(routine("run", "P_RUN"), "run_now", 0, {});
  export_name_only("Counter", {});
  active_export_library->generate_export_table();
  EXPECT_EQ(messages(), "3164 ");
  EXPECT_EQ(testing_scanner::shown_messages[0].text, "Exporting of variables is not supported under netware");

  TAsmList& list = *current_asmdata->lists[al_procedures];
  std::vector<taitype> kinds;
  for (TLinkedListItem* i = list.first; i != nullptr; i = i->next) kinds.push_back(static_cast<tai*>(i)->item_kind);
  ASSERT_EQ(kinds, (std::vector<taitype>{ait_align, ait_symbol, ait_instruction, ait_symbol_end}));
  const auto* align = static_cast<const tai_align_abstract*>(list.first);
  EXPECT_EQ(align->alignment, 4);
  EXPECT_TRUE(align->use_fill_value);
  EXPECT_EQ(align->fill_value, 0x90);
  const auto* stub = static_cast<const tai_symbol*>(list.first->next);
  EXPECT_EQ(stub->symbol->name_text().str(), "run_now");
  EXPECT_TRUE(stub->is_global);

  // Through the AT&T writer and the host's assembler.
  if (!link_require_tool("as")) return;
  const std::string source = s.dir + "stubs.s";
  auto* writer = create<Tx86ATTAssembler>(x86_att_assembler_infos[0], false);
  writer->asm_file_name = source;
  writer->writer->open_output(cut_normal);
  writer->write_assembler_file();
  writer->writer->close_output();
  free_object(writer);
  const std::string object = s.dir + "stubs.o";
  ASSERT_EQ(link_shell("as --32 -o " + object + " " + source), 0);
  const std::string listing = s.dir + "stubs.txt";
  ASSERT_EQ(link_shell("nm " + object + " > " + listing + " && objdump -dr " + object + " >> " + listing), 0);
  std::string text;
  for (const std::string& l : link_file_lines(listing)) text += l + "\n";
  EXPECT_NE(text.find("T run_now"), std::string::npos) << text;
  EXPECT_NE(text.find("U P_RUN"), std::string::npos) << text;
  EXPECT_EQ(text.find("P_GO"), std::string::npos) << text;
  EXPECT_NE(text.find("jmp"), std::string::npos) << text;
  EXPECT_NE(text.find("R_386_PC32\tP_RUN"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// The link.

// A program with texts, objects, libraries, exports and linker options:
// the ld script while ld runs, the definition file while nlmconv runs, and
// nothing of either left afterwards.
TEST_F(NetwareLinker, AProgramsScriptAndDefinitionFileAreGolden) {
  tnwmlinksession s(system_i386_Netware_info);
  begin(s);
  trecordingtoolrunner runner;
  utilities_directory = std::string(link_harness_dir) + "/tools/";
  description_text = "A \"nice\" module";
  netware_screen_name = "Prog Screen";
  netware_thread_name = "Prog \"Thread\"";
  netware_copyright_text = "(c) Somebody";
  version_major = 2;
  version_minor = 1;
  version_revision = 0;
  stack_size = 8192;
  linker_option_text = "  \"PRELUDE mine\";OPTION \"two\" words;";
  library_search_path->add_one_directory(s.dir + "lib/", false);
  for (const char* imp : {"lib/clib.imp", "lib/mixed.imp", "lib/extra.imp"}) s.write(imp);
  for (const char* name : {"Zeta", "alpha", "Beta"}) export_routine_by_name(routine(name, name), name, 0, {});
  export_routine_by_name(routine("Beta", "P_BETA2"), "Beta", 0, {});
  export_name_only("Counter", {});

  tlinkernetware& linker = s.make_linker();
  for (const char* o : {"prog.o", "my unit.o"}) linker.object_files->append_string(s.write(o));
  linker.static_lib_files->append_string(s.write("libstuff.a"));
  linker.static_lib_files->append_string("EXTRA");
  for (const char* l : {"clib", "!nwsnut", "Mixed.NLM"}) linker.shared_lib_files->append_string(l);
  const std::string temporary = s.write("link~tmp._o_");  // as ld would leave it
  runner.watched_files.push_back(definition_file_name(s));
  EXPECT_TRUE(linker.make_executable());

  ASSERT_EQ(runner.runs.size(), 2u);
  const trecordingtoolrunner::trun& ld = runner.runs[0];
  EXPECT_EQ(extract_file_name(ld.program), "ld");
  EXPECT_TRUE(ld.through_shell);
  EXPECT_TRUE(ld.link_step);
  EXPECT_EQ(link_joined(nwm_arguments(ld.parameters)),
            link_joined({"-Ur", "-T", s.response_file(), "-o", temporary}));
  ASSERT_EQ(ld.files.count(s.response_file()), 1u);
  EXPECT_EQ(ld.files.at(s.response_file()),
            link_joined(nwm_in_dir(s.dir, {"INPUT(", "%rtl/nwpre.o", "%prog.o", "\"%my unit.o\"", ")", "GROUP(",
                                           "%libstuff.a", ")"})));
  EXPECT_EQ(ld.files.count(definition_file_name(s)), 0u) << "written only once ld has succeeded";

  const trecordingtoolrunner::trun& nlmconv = runner.runs[1];
  EXPECT_EQ(nlmconv.program, utilities_directory + "nlmconv");
  EXPECT_TRUE(nlmconv.through_shell);
  EXPECT_EQ(nwm_arguments(nlmconv.parameters), std::vector<std::string>{"-T" + definition_file_name(s)});
  ASSERT_EQ(nlmconv.files.count(definition_file_name(s)), 1u);
  EXPECT_EQ(nlmconv.files.at(definition_file_name(s)),
            link_joined(nwm_in_dir(s.dir, {"DESCRIPTION \"A nice module\"",
                                           "VERSION 2,1,0",
                                           "SCREENNAME \"Prog Screen\"",
                                           "THREADNAME \"Prog Thread\"",
                                           "COPYRIGHT \"(c) Somebody\"",
                                           "STACKSIZE 32768",
                                           "INPUT %link~tmp._o_",
                                           "OUTPUT %prog.nlm",
                                           "START _Prelude",
                                           "EXIT _Stop",
                                           "CHECK KZR_NW_CHECKFUNCTION",
                                           "DEBUG",
                                           "IMPORT @%lib/extra.imp",
                                           "IMPORT @%lib/clib.imp",
                                           "MODULE clib",
                                           "IMPORT @nwsnut.imp",
                                           "IMPORT @%lib/mixed.imp",
                                           "MODULE mixed.nlm",
                                           "EXPORT Beta",
                                           "EXPORT Zeta",
                                           "EXPORT alpha",
                                           "PRELUDE mine",
                                           "OPTION two words"})));
  EXPECT_EQ(stack_size, 32768u) << "the setting keeps the raised size";
  EXPECT_EQ(description_text.str(), "A nice module");
  for (const std::string& f : {s.response_file(), definition_file_name(s), temporary})
    EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_EQ(messages(), "3008 9015 3164 ");
}

// What each setting changes in the ld command and the definition file.
TEST_F(NetwareLinker, StripStackTextsAndTheOutputNameShowInTheirLines) {
  struct variant {
    const char* what;
    bool strip;
    std::uint32_t stack;
    std::string output;  // "%" the scratch directory
    std::vector<std::string> ld_arguments;
    std::vector<std::string> definition;
  };
  const std::vector<variant> variants = {
      {"stripped: -s, no DEBUG",
       true,
       0,
       "%prog.nlm",
       {"-Ur", "-T", "%S", "-s", "-o", "%link~tmp._o_"},
       {"VERSION 0,0,0", "STACKSIZE 32768", "INPUT %link~tmp._o_", "OUTPUT %prog.nlm", "START _Prelude", "EXIT _Stop",
        "CHECK KZR_NW_CHECKFUNCTION"}},
      {"a larger stack stays, the extension is appended",
       false,
       40000,
       "%prog",
       {"-Ur", "-T", "%S", "-o", "%link~tmp._o_"},
       {"VERSION 0,0,0", "STACKSIZE 40000", "INPUT %link~tmp._o_", "OUTPUT %prog.nlm", "START _Prelude", "EXIT _Stop",
        "CHECK KZR_NW_CHECKFUNCTION", "DEBUG"}},
      {"a directory named like the extension is kept",
       false,
       32768,
       "%out.nlm.d/prog.nlm",
       {"-Ur", "-T", "%S", "-o", "%link~tmp._o_"},
       {"VERSION 0,0,0", "STACKSIZE 32768", "INPUT %link~tmp._o_", "OUTPUT %out.nlm.d/prog.nlm", "START _Prelude",
        "EXIT _Stop", "CHECK KZR_NW_CHECKFUNCTION", "DEBUG"}},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    tnwmlinksession s(system_i386_Netware_info);
    begin(s);
    trecordingtoolrunner runner;
    utilities_directory = std::string(link_harness_dir) + "/tools/";
    if (v.strip) s.set(cs_link_strip);
    stack_size = v.stack;
    s.module->executable_file_name = nwm_in_dir(s.dir, {v.output})[0];
    tlinkernetware& linker = s.make_linker();
    runner.watched_files.push_back(definition_file_name(s));
    EXPECT_TRUE(linker.make_executable());
    ASSERT_EQ(runner.runs.size(), 2u);
    std::vector<std::string> expected = nwm_in_dir(s.dir, v.ld_arguments);
    expected[2] = s.response_file();
    EXPECT_EQ(link_joined(nwm_arguments(runner.runs[0].parameters)), link_joined(expected));
    EXPECT_EQ(runner.runs[1].files.at(definition_file_name(s)), link_joined(nwm_in_dir(s.dir, v.definition)));
    EXPECT_EQ(messages(), "9015 ");
  }
}

// A name the definition file would split or not read is refused with
// 09037 naming it; nothing is run and neither file is written.  The ld
// script quotes what it can and refuses what it cannot.
TEST_F(NetwareLinker, NamesTheFilesCannotHoldAreRefusedBeforeAnythingRuns) {
  struct variant {
    const char* what;
    std::string output;        // "%" the scratch directory; empty: the default
    std::string export_name;   // empty: none
    std::string shared;        // empty: none
    std::string object;        // empty: none
    std::string refused;       // "%" the scratch directory
  };
  const std::vector<variant> variants = {
      {"an output name with a blank", "%my prog.nlm", "", "", "", "%my prog.nlm"},
      {"an export name with a quote", "", "it's", "", "", "it's"},
      {"an import list found in a directory with a blank", "", "", "spaced", "", "%my libs/spaced.imp"},
      {"a module name with a comment sign", "", "", "!#x", "", "#x.imp"},
      {"an object with a double quote", "", "", "", "odd\"name.o", "%odd\"name.o"},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    tnwmlinksession s(system_i386_Netware_info);
    begin(s);
    trecordingtoolrunner runner;
    if (!v.output.empty()) s.module->executable_file_name = nwm_in_dir(s.dir, {v.output})[0];
    if (!v.export_name.empty()) export_routine_by_name(routine("r", "P_R"), shortstring(v.export_name), 0, {});
    library_search_path->add_one_directory(s.dir + "my libs/", false);
    s.write("my libs/spaced.imp");
    tlinkernetware& linker = s.make_linker();
    if (!v.shared.empty()) linker.shared_lib_files->append_string(v.shared);
    if (!v.object.empty()) linker.object_files->append_string(s.write(v.object));
    EXPECT_FALSE(linker.make_executable());
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_TRUE(s.recorded_commands().empty());
    EXPECT_FALSE(fs::exists(s.response_file()));
    EXPECT_FALSE(fs::exists(definition_file_name(s)));
    EXPECT_EQ(messages(), "9015 9037 ");
    ASSERT_EQ(testing_scanner::shown_messages.size(), 2u);
    EXPECT_EQ(testing_scanner::shown_messages[1].text,
              "Name \"" + nwm_in_dir(s.dir, {v.refused})[0] + "\" cannot be written into a linker script");
  }
}

// A failing ld leaves nlmconv unrun and its script in place; a failing
// nlmconv keeps the definition file and ld's object.  In script mode both
// commands are recorded and every file stays.
TEST_F(NetwareLinker, FailuresAndScriptModeKeepTheFilesOfTheStepsNotDone) {
  struct variant {
    const char* what;
    std::string failing;  // the tool that fails; empty: none
    trecordingtoolrunner::tanswer answer;
    bool script_mode;
    std::size_t runs;
    bool keeps_script, keeps_definition, keeps_object;
    std::vector<std::string> recorded;  // the tools, in order
    std::string messages;
  };
  using tanswer = trecordingtoolrunner::tanswer;
  const std::vector<variant> variants = {
      {"ld fails", "ld", tanswer::failure, false, 1, true, false, true, {"ld"}, "9015 9013 "},
      {"ld cannot start", "ld", tanswer::cannot_start, false, 1, true, false, true, {"ld"}, "9015 9014 "},
      {"nlmconv fails", "nlmconv", tanswer::failure, false, 2, false, true, true, {"nlmconv"}, "9015 9013 "},
      {"script mode", "", tanswer::success, true, 0, true, true, true, {"ld", "nlmconv"}, ""},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    tnwmlinksession s(system_i386_Netware_info);
    begin(s);
    trecordingtoolrunner runner;
    utilities_directory = std::string(link_harness_dir) + "/tools/";
    if (!v.failing.empty()) runner.answers[v.failing] = v.answer;
    if (v.script_mode) s.set(cs_link_nolink);
    tlinkernetware& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    const std::string temporary = s.write("link~tmp._o_");
    EXPECT_EQ(linker.make_executable(), v.failing.empty());
    EXPECT_EQ(runner.runs.size(), v.runs);
    EXPECT_EQ(fs::exists(s.response_file()), v.keeps_script);
    EXPECT_EQ(fs::exists(definition_file_name(s)), v.keeps_definition);
    EXPECT_EQ(fs::exists(temporary), v.keeps_object);
    std::vector<std::string> tools;
    for (const std::string& command : s.recorded_commands()) {
      tools.push_back(extract_file_name(command.substr(0, command.find(' '))));
      if (tools.back() == "nlmconv") {
        EXPECT_EQ(tnwmlinksession::arguments_of(command), "-T" + definition_file_name(s));
      }
    }
    EXPECT_EQ(tools, v.recorded);
    EXPECT_EQ(messages(), v.messages);
  }
}

// The host's ld takes the script as it is written and combines the
// prelude and the program's objects into one relocatable object.
TEST_F(NetwareLinker, TheHostLdCombinesTheScriptsObjects) {
  tnwmlinksession s(system_i386_Netware_info);
  begin(s);
  ASSERT_TRUE(link_assemble("start_i386.s", s.dir + "rtl/nwpre.o"));
  ASSERT_TRUE(link_assemble("main_i386.s", s.dir + "main part.o"));
  tlinkernetware& linker = s.make_linker();
  linker.exe_commands[0] = "ld -m elf_i386 -Ur -T $RES $STRIP -o $TMPOBJ";
  // In place of the converter: keep what ld made.
  linker.exe_commands[1] = "cp " + shell_quote_ansistring(s.dir + "link~tmp._o_") + " " + s.dir + "kept.o";
  linker.object_files->append_string(s.dir + "main part.o");
  EXPECT_TRUE(linker.make_executable());
  EXPECT_EQ(link_shell("readelf -h " + s.dir + "kept.o | grep -q 'REL (Relocatable file)'"), 0);
  EXPECT_EQ(link_shell("nm " + s.dir + "kept.o | grep -q ' T _start$'"), 0);
  EXPECT_EQ(link_shell("nm " + s.dir + "kept.o | grep -q ' T main$'"), 0);
  EXPECT_FALSE(fs::exists(s.dir + "link~tmp._o_"));
  EXPECT_EQ(messages(), "9015 ");
}

}  // namespace
}  // namespace qxc
#endif
