// Tests of the NetWare libc target: the preludes, entry points and library
// flag of programs and libraries, and the XDC data a module brings or is
// given (its bytes, its line, its removal), in links and in script mode.
#if defined(QXC_CPU_I386)
#include "targets/t_nwl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "link_session_fixture.h"
#include "recording_tool_runner.h"
#include "targets/targetdescnetwlibc.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using tnwllinksession = tlinksession<tlinkernetwlibc>;
using NetwareLibcLinker = LinkerTest;

std::string nwl_read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The default XDC block from its description: "BAGF", 2 and 1, then 2 at
// 32, 16 at 40, the counted texts "MPK_Bag" at 44 and "MT Safe NLM" at 60,
// 1 at 112; zeros elsewhere.
std::string nwl_default_xdc() {
  std::string block(128, '\0');
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) block[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::memcpy(&block[0], "BAGF", 4);
  put32(4, 2);
  put32(8, 1);
  put32(32, 2);
  put32(40, 16);
  block[44] = 7;
  std::memcpy(&block[45], "MPK_Bag", 7);
  block[60] = 11;
  std::memcpy(&block[61], "MT Safe NLM", 11);
  put32(112, 1);
  return block;
}

// Programs and libraries, with and without an XDC file of their own, linked
// or only scripted: the preludes of the ld script, the definition file's
// entry points, library flag and XDC line, and what is left afterwards.
TEST_F(NetwareLibcLinker, PreludesFlagAndXdcDataFollowTheModuleAndTheMode) {
  struct variant {
    const char* what;
    bool library;
    bool own_xdc;
    bool script_mode;
    const char* second_prelude;
    bool xdc_left;
    std::string messages;
  };
  const std::vector<variant> variants = {
      {"a program gets the default XDC data, removed after the link", false, false, false, "nwl_main", false, "9015 "},
      {"a library keeps its own XDC file", true, true, false, "nwl_dlle", true, "9015 "},
      {"a library in script mode: no message, nothing removed", true, false, true, "nwl_dlle", true, ""},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    tnwllinksession s(system_i386_netwlibc_info);
    trecordingtoolrunner runner;
    utilities_directory = std::string(link_harness_dir) + "/tools/";
    if (v.script_mode) s.set(cs_link_nolink);
    s.module->executable_file_name = s.dir + "prog.nlm";
    s.module->shared_library_file_name = s.dir + "mylib.nlm";
    object_search_path->add_one_directory(s.dir + "rtl/", false);
    for (const char* prelude : {"rtl/nwplibc.o", "rtl/nwl_main.o", "rtl/nwl_dlle.o"}) s.write(prelude);
    const std::string xdc = s.dir + (v.library ? "mylib.xdc" : "prog.xdc");
    const std::string own_data = "own XDC data";
    if (v.own_xdc) s.write(extract_file_name(xdc), own_data);
    tlinkernetwlibc& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    const std::string definition = s.dir + "n" + linker.response_file_name;
    const std::string temporary = s.write("~link~tmp.o");
    runner.watched_files = {definition, xdc};
    EXPECT_TRUE(v.library ? linker.make_shared_library() : linker.make_executable());

    std::string script;
    std::string definition_text;
    std::string xdc_bytes;
    if (v.script_mode) {
      EXPECT_TRUE(runner.runs.empty());
      EXPECT_EQ(s.recorded_commands().size(), 2u);
      script = nwl_read(s.response_file());
      definition_text = nwl_read(definition);
      xdc_bytes = nwl_read(xdc);
    } else {
      ASSERT_EQ(runner.runs.size(), 2u);
      std::vector<std::string> ld_arguments = split_command_line_arguments(
          requote_single_quoted_parts(runner.runs[0].parameters));
      EXPECT_EQ(link_joined(ld_arguments), link_joined({"-Ur", "-T", s.response_file(), "-o", temporary}));
      script = runner.runs[0].files.at(s.response_file());
      definition_text = runner.runs[1].files.at(definition);
      xdc_bytes = runner.runs[1].files.at(xdc);
    }
    EXPECT_EQ(script, link_joined({"INPUT(", s.dir + "rtl/nwplibc.o", s.dir + "rtl/" + v.second_prelude + ".o",
                                   s.dir + "prog.o", ")"}));
    std::vector<std::string> expected = {"VERSION 0,0,0",
                                         "STACKSIZE 32768",
                                         "INPUT " + temporary,
                                         "OUTPUT " + s.dir + (v.library ? "mylib.nlm" : "prog.nlm"),
                                         "START _LibCPrelude",
                                         "EXIT _LibCPostlude",
                                         "CHECK _LibCCheckUnload",
                                         "REENTRANT",
                                         "DEBUG"};
    if (v.library) expected.push_back("FLAG_ON 1024");
    expected.push_back("XDCDATA " + xdc);
    EXPECT_EQ(definition_text, link_joined(expected));
    EXPECT_EQ(xdc_bytes, v.own_xdc ? own_data : nwl_default_xdc());
    EXPECT_EQ(fs::exists(xdc), v.xdc_left);
    if (v.xdc_left && v.own_xdc) {
      EXPECT_EQ(nwl_read(xdc), own_data);
    }
    for (const std::string& f : {s.response_file(), definition, temporary})
      EXPECT_EQ(fs::exists(f), v.script_mode) << f;
    EXPECT_EQ(messages(), v.messages);
  }
}

// An XDC file that cannot be made is no error: the link goes on without
// the XDCDATA line.  A failing ld keeps the XDC file it made for the
// script's own link.
TEST_F(NetwareLibcLinker, AnXdcFileThatCannotBeMadeIsLeftOutAndAFailedLinkKeepsTheOneMade) {
  {
    tnwllinksession s(system_i386_netwlibc_info);
    trecordingtoolrunner runner;
    utilities_directory = std::string(link_harness_dir) + "/tools/";
    s.module->executable_file_name = s.dir + "absent/prog.nlm";
    tlinkernetwlibc& linker = s.make_linker();
    const std::string definition = s.dir + "n" + linker.response_file_name;
    runner.watched_files = {definition};
    EXPECT_TRUE(linker.make_executable());
    ASSERT_EQ(runner.runs.size(), 2u);
    const std::string text = runner.runs[1].files.at(definition);
    EXPECT_EQ(text.find("XDCDATA"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(s.dir + "absent/prog.xdc"));
    EXPECT_EQ(messages(), "9015 9011 9011 ") << "the two preludes are missing";
  }
  testing_scanner::shown_messages.clear();
  tnwllinksession s(system_i386_netwlibc_info);
  trecordingtoolrunner runner;
  runner.answers["ld"] = trecordingtoolrunner::tanswer::failure;
  s.module->executable_file_name = s.dir + "prog.nlm";
  tlinkernetwlibc& linker = s.make_linker();
  EXPECT_FALSE(linker.make_executable());
  EXPECT_EQ(runner.runs.size(), 1u);
  EXPECT_EQ(nwl_read(s.dir + "prog.xdc"), nwl_default_xdc());
  EXPECT_EQ(messages(), "9015 9011 9011 9013 ");
}

}  // namespace
}  // namespace qxc
#endif
