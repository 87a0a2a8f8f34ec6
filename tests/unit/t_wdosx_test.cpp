// Tests of the WDOSX linker: the Windows link followed by the stub tool on
// the executable, as the recording tool runner sees them; a failing stub
// tool and a failing link; the unit's registrations.
#if defined(QXC_CPU_I386)
#include "targets/t_wdosx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "formats/ogcoff.h"
#include "link/export.h"
#include "link/import.h"
#include "link_session_fixture.h"
#include "recording_tool_runner.h"
#include "targets/targetdescwdosx.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using twdosxsession = tlinksession<TExternalLinkerwdosx>;
using WdosxLinker = LinkerTest;

// The smallest 32-bit PE file the Windows link's patching accepts: DOS
// header, signature at 0x40, the headers and no sections.
void wdosx_write_pe(const std::string& name) {
  std::vector<std::uint8_t> image(0x40 + 4 + 20 + 224, 0);
  image[0] = 'M';
  image[1] = 'Z';
  coff_put32(&image[60], 0x40);
  std::memcpy(&image[0x40], "PE\0\0", 4);
  std::uint8_t* file = &image[0x44];
  coff_put16(file, coff_machine_i386);
  coff_put16(file + 16, 224);
  coff_put16(file + 20, 0x10B);
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                              static_cast<std::streamsize>(image.size()));
}

std::vector<std::string> wdosx_arguments(const std::string& parameters) {
  return split_command_line_arguments(requote_single_quoted_parts(parameters));
}

// The executable's name has a blank and a "$": the stub tool gets it as
// one argument once the Windows link has patched the PE file (the size
// messages), whatever the tool's answer; the link's own result stands.
TEST_F(WdosxLinker, TheStubToolGetsTheExecutableAfterTheWindowsLink) {
  struct variant {
    const char* what;
    trecordingtoolrunner::tanswer ld, stubit;
    bool result;
    std::vector<std::string> programs;
    std::string messages;
  };
  using answer = trecordingtoolrunner::tanswer;
  const std::vector<variant> variants = {
      {"both succeed", answer::success, answer::success, true, {"ld", "dlltool", "ld", "stubit"},
       "9015 9130 9131 9132 9133 9134 "},
      {"the stub tool fails", answer::success, answer::failure, true, {"ld", "dlltool", "ld", "stubit"},
       "9015 9130 9131 9132 9133 9134 9013 "},
      {"the link fails", answer::failure, answer::success, false, {"ld"}, "9015 9013 "},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    twdosxsession s(system_i386_wdosx_info);
    trecordingtoolrunner runner;
    runner.answers["ld"] = v.ld;
    runner.answers["stubit"] = v.stubit;
    utilities_directory = std::string(link_harness_dir) + "/tools/";
    s.module->executable_file_name = s.dir + "my $HOME prog.exe";
    wdosx_write_pe(s.module->executable_file_name);
    TExternalLinkerwdosx& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_EQ(linker.make_executable(), v.result);
    ASSERT_EQ(runner.runs.size(), v.programs.size());
    for (std::size_t i = 0; i < v.programs.size(); ++i)
      EXPECT_EQ(extract_file_name(runner.runs[i].program), v.programs[i]);
    EXPECT_EQ(messages(), v.messages);
    if (v.programs.back() != "stubit") continue;
    const trecordingtoolrunner::trun& stub = runner.runs.back();
    EXPECT_EQ(wdosx_arguments(stub.parameters), std::vector<std::string>{s.module->executable_file_name});
    EXPECT_FALSE(stub.through_shell);
    EXPECT_FALSE(stub.link_step);
    EXPECT_EQ(wdosx_arguments(runner.runs[0].parameters)[1], "pei-i386") << "the Windows link";
  }
}

// The stub tool is looked up without the binutils prefix that the tools
// of the Windows link get.
TEST_F(WdosxLinker, TheStubToolHasNoBinutilsPrefix) {
  twdosxsession s(system_i386_wdosx_info);
  trecordingtoolrunner runner;
  const std::string tools = s.dir + "tools/";
  for (const char* t : {"i386-go-ld", "i386-go-as", "i386-go-dlltool", "stubit"}) {
    s.write(std::string("tools/") + t, "#!/bin/sh\n");
    fs::permissions(tools + t, fs::perms::owner_all);
  }
  utilities_directory = tools;
  cross_tool_prefix = "i386-go-";
  wdosx_write_pe(s.module->executable_file_name);
  TExternalLinkerwdosx& linker = s.make_linker();
  EXPECT_TRUE(linker.make_executable()) << messages();
  ASSERT_EQ(runner.runs.size(), 4u);
  EXPECT_EQ(runner.runs[0].program, tools + "i386-go-ld");
  EXPECT_EQ(runner.runs[1].program, tools + "i386-go-dlltool");
  EXPECT_EQ(runner.runs[3].program, tools + "stubit");
}

class WdosxRegistration : public ::testing::Test {
 protected:
  void SetUp() override { reset_systems_state(); }
  void TearDown() override {
    reset_systems_state();
    linker_classes[ld_wdosx] = linker_;
  }
  const TLinker_class* linker_ = linker_classes[ld_wdosx];
};

TEST_F(WdosxRegistration, ImportsExportsAndTheScannerAreThoseOfWindows) {
  t_wdosx_initialisation();
  EXPECT_EQ(linker_classes[ld_wdosx], &TExternalLinkerwdosx_record);
  EXPECT_EQ(import_library_classes[system_i386_wdosx], &timportlibwdosx_record);
  EXPECT_EQ(export_library_classes[system_i386_wdosx], &TExportLibWin_record);
  EXPECT_EQ(dll_scanner_classes[system_i386_wdosx], &tDLLScannerWdosx_record);
  EXPECT_TRUE(timportlibwdosx_record.info->inherits_from(TImportLibWin::static_class()));
  EXPECT_TRUE(tDLLScannerWdosx_record.info->inherits_from(TDLLScannerWin::static_class()));
  EXPECT_EQ(system_by_name("wdosx"), system_i386_wdosx);
}

}  // namespace
}  // namespace qxc
#endif
