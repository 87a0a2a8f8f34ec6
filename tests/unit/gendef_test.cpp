// Module-definition files: the header lines by target, the import and
// export sections, and the file's removal after a link that ran.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/globals.h"
#include "driver/systems.h"
#include "link/gendef.h"
#include "scanner_fixture.h"

namespace qxc {
namespace {

// Fills definition-file objects with imports and exports, writes them and compares the text on
// disk with what each target expects. The life of the object is part of the test: write_file puts
// the entries on disk once, and freeing the object removes the written file unless cs_link_nolink
// is set. The tests change the global target, so the fixture saves it after the base set-up and
// puts it back before the base tear-down.
class DefinitionFiles : public testing_scanner::ScannerFixture {
 protected:
  void SetUp() override {
    ScannerFixture::SetUp();
    saved_target_ = target_system;
  }
  void TearDown() override {
    target_system = saved_target_;
    ScannerFixture::TearDown();
  }
  // A file that cannot be opened reads as an empty string, so a missing file shows up as a text
  // mismatch.
  static std::string read_text(const std::string& name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  tsysteminfo saved_target_{};
};

TEST_F(DefinitionFiles, HeaderLinesFollowTheTargetAndTheSectionsFollow) {
  main_source_name = "tools/mylib.pp";
  description_text = "My library";
  description_given = true;  // an explicit description does not keep the entries from being written
  library_version_text = "1.2";
  stack_size = 65536;
  heap_size = 4096;
  // Stays set for all three targets, yet only the OS/2 header shows it, as WINDOWAPI; the stack
  // and heap sizes likewise appear there alone.
  presentation_manager_app = true;
  struct tcase {
    tsystem system;
    const char* header;
  } cases[] = {
      {system_i386_OS2,
       "NAME mylib WINDOWAPI\nPROTMODE\nDESCRIPTION 'My library'\nDATA\tMULTIPLE\nSTACKSIZE\t65536\nHEAPSIZE\t4096\n"},
      {system_i386_Win32, "DESCRIPTION 'My library'\nVERSION 1.2\n"},
      {system_x86_64_linux, ""},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.system));
    target_system.system = c.system;
    const std::string name = write_file("mylib.def", "");
    auto* file = create<tdeffile>(name);
    EXPECT_TRUE(file->nothing_to_write());
    file->add_export("Run @1");
    file->add_export("Stop");
    file->add_import("kernel.Beep");
    EXPECT_FALSE(file->nothing_to_write());
    file->write_file();
    file->add_export("Late");  // a written file is not written again
    file->write_file();
    // Imports come before exports although the exports were added first, and Late is absent. With
    // the empty Linux header the file starts with the blank line before IMPORTS.
    EXPECT_EQ(read_text(name), std::string(c.header) + "\nIMPORTS\n\tkernel.Beep\n\nEXPORTS\n\tRun @1\n\tStop\n");
    current_settings.global_switches.include(cs_link_nolink);
    free_object(file);  // kept for the link the script runs
    EXPECT_TRUE(std::filesystem::exists(name));
    // Cleared again so that the next case starts without the switch.
    current_settings.global_switches.exclude(cs_link_nolink);
  }
}

TEST_F(DefinitionFiles, AWrittenFileGoesWithItsObjectAndAnUnwritableOneIsSilent) {
  const std::string name = write_file("lib.def", "");
  auto* file = create<tdeffile>(name);
  file->add_export("Run");
  file->write_file();
  EXPECT_TRUE(file->written);
  free_object(file);
  EXPECT_FALSE(std::filesystem::exists(name));

  // The path runs through lib.def as if it were a directory, and that file has just been removed,
  // so the file cannot be created. The failure shows only in written staying false.
  auto* unwritable = create<tdeffile>(name + "/no/such/dir/lib.def");
  unwritable->add_export("Run");
  unwritable->write_file();
  EXPECT_FALSE(unwritable->written);
  free_object(unwritable);
  EXPECT_TRUE(testing_scanner::shown_messages.empty());
}

}  // namespace
}  // namespace qxc
