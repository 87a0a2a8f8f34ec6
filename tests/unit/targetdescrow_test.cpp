// Tests of the i386 build's target descriptions: what the table rows make
// of the Unix file profile, the targets whose file names stand alone, and
// the registration by the BSD and Solaris target units.
#if defined(QXC_CPU_I386)
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "driver/systems.h"
#include "link/export.h"
#include "link/import.h"
#include "link/link.h"
#include "link/targetdescdarwin.h"
#include "link/targetdesclinux.h"
#include "targets/t_bsd.h"
#include "targets/t_sunos.h"
#include "targets/targetdescaros.h"
#include "targets/targetdescbeos.h"
#include "targets/targetdescbsd.h"
#include "targets/targetdescembedded.h"
#include "targets/targetdescemx.h"
#include "targets/targetdescgo32v2.h"
#include "targets/targetdeschaiku.h"
#include "targets/targetdescnativent.h"
#include "targets/targetdescnetware.h"
#include "targets/targetdescnetwlibc.h"
#include "targets/targetdescos2.h"
#include "targets/targetdescsolaris.h"
#include "targets/targetdescsymbian.h"
#include "targets/targetdescwatcom.h"
#include "targets/targetdescwdosx.h"
#include "targets/targetdescwindows.h"

namespace qxc {
namespace {

// Every description of the i386 build that a target unit registers.
const std::vector<const tsysteminfo*>& i386_descriptions() {
  // The vector is built on the first call and then shared. It holds addresses, so the checks read
  // the global records themselves and not copies taken earlier.
  static const std::vector<const tsysteminfo*> all = {
      &system_i386_linux_info,    &system_i386_freebsd_info,   &system_i386_netbsd_info,  &system_i386_openbsd_info,
      &system_i386_darwin_info,   &system_i386_iphonesim_info, &system_i386_solaris_info, &system_i386_EMX_info,
      &system_i386_OS2_info,      &system_i386_Win32_info,     &system_i386_wince_info,   &system_i386_Netware_info,
      &system_i386_netwlibc_info, &system_i386_GO32V2_info,    &system_i386_beos_info,    &system_i386_haiku_info,
      &system_i386_wdosx_info,    &system_i386_watcom_info,    &system_i386_symbian_info, &system_i386_nativent_info,
      &system_i386_embedded_info, &system_i386_aros_info};
  return all;
}

// The records whose field differs from every other record's.
std::vector<std::string> targetdesc_holders(bool (*differs)(const tsysteminfo&)) {
  // Names are collected in list order. Comparing the result with a one-element vector therefore
  // proves two things at once: the named record differs, and none of the other listed records
  // does.
  std::vector<std::string> out;
  for (const tsysteminfo* d : i386_descriptions())
    if (differs(*d)) out.push_back(d->short_name.str());
  return out;
}

TEST(TargetDescriptions, TheFileNamesThatOnlyOneTargetUsesBelongToThatTarget) {
  // The two extensions are joined with "or", so a record that departs from the usual pair in
  // either one is reported, and it appears once even if both differ.
  EXPECT_EQ(targetdesc_holders([](const tsysteminfo& d) { return d.asm_ext != ".s" || d.obj_ext != ".o"; }),
            std::vector<std::string>{"WATCOM"});
  EXPECT_EQ(targetdesc_holders([](const tsysteminfo& d) { return d.res_ext != ".res"; }),
            std::vector<std::string>{"WDOSX"});
  EXPECT_EQ(targetdesc_holders([](const tsysteminfo& d) { return d.import_lib_ext != ".a"; }),
            std::vector<std::string>{"Go32v2"});
  // OS/2 and EMX are checked by value because they share these settings, so a list with a single
  // holder would not fit. The streamed short name shows which of the two failed.
  for (const tsysteminfo* d : {&system_i386_OS2_info, &system_i386_EMX_info}) {
    EXPECT_EQ(d->newline.str(), "\r\n") << d->short_name.str();
    EXPECT_EQ(d->dir_sep, '\\') << d->short_name.str();
  }
}

// The BSD and Solaris records keep the Unix file profile and the shared
// fields; every record has the i386 parameter offset.
TEST(TargetDescriptions, TheBsdAndSolarisRecordsKeepTheUnixProfile) {
  // This loop covers the whole list, not just the Unix-like targets, because these four fields
  // have the same value in every record.
  for (const tsysteminfo* d : i386_descriptions()) {
    EXPECT_EQ(d->first_param_offset, 8) << d->short_name.str();
    EXPECT_EQ(d->cpu, cpu_i386) << d->short_name.str();
    EXPECT_EQ(d->unit_ext.str(), ".qxu") << d->short_name.str();
    EXPECT_EQ(d->smartlink_ext.str(), ".sl") << d->short_name.str();
  }
  // The Linux record serves as the reference for the Unix file names, so the expected strings are
  // read from it and not repeated here as literals.
  tsysteminfo linux_files = system_i386_linux_info;
  for (const tsysteminfo* d :
       {&system_i386_freebsd_info, &system_i386_netbsd_info, &system_i386_openbsd_info, &system_i386_solaris_info}) {
    // The inner loop compares bare strings that do not say whose they are. The trace adds the
    // short name of the record to each failure message.
    SCOPED_TRACE(d->short_name.str());
    const std::vector<std::pair<std::string, std::string>> fields = {
        {d->exe_ext.str(), linux_files.exe_ext.str()},
        {d->shared_lib_ext.str(), linux_files.shared_lib_ext.str()},
        {d->static_lib_prefix.str(), linux_files.static_lib_prefix.str()},
        {d->import_lib_prefix.str(), linux_files.import_lib_prefix.str()},
        {d->newline.str(), linux_files.newline.str()}};
    for (const auto& [mine, theirs] : fields) EXPECT_EQ(mine, theirs);
    // These two are compared with fixed constants, not with the Linux record, so a change to the
    // Linux record alone does not move the expectation.
    EXPECT_EQ(d->debug_format, dbg_stabs);
    EXPECT_EQ(d->script_type, script_unix);
  }
  EXPECT_EQ(system_i386_solaris_info.external_assembler, as_ggas);
  EXPECT_EQ(system_i386_solaris_info.archiver, ar_gnu_gar);
  EXPECT_EQ(system_i386_openbsd_info.assembler, as_gas);
}

// Registration writes to global tables, so the state is reset both before and after each test.
// Without the first reset, targets registered earlier could add warnings or make an unregistered
// name resolve; without the second, this test's targets would leak into later ones.
class TargetRegistration : public ::testing::Test {
 protected:
  void SetUp() override { reset_systems_state(); }
  void TearDown() override {
    reset_systems_state();
    // The two linker slots that the test fills are emptied one by one, so that later tests do not
    // find these classes still in place.
    for (tlink l : {ld_bsd, ld_solaris}) linker_classes[l] = nullptr;
  }
};

// The units register their linker, import and export classes and their
// descriptions; a second registration warns once per description, and
// the lookup by short name ignores the case.
TEST_F(TargetRegistration, TheBsdAndSolarisUnitsRegisterTheirTargetsAndClasses) {
  t_bsd_initialisation();
  t_sunos_initialisation();
  EXPECT_EQ(linker_classes[ld_bsd], &tlinkerbsd_record);
  EXPECT_EQ(linker_classes[ld_solaris], &tlinkersolaris_record);
  // The names are written in lower, upper and mixed case on purpose, so the lookups below also
  // show that case does not matter.
  const struct {
    const char* name;
    tsystem system;
    const timportlib_class* imports;
    const texportlib_class* exports;
  } expected[] = {{"freebsd", system_i386_freebsd, &timportlibbsd_record, &texportlibbsd_record},
                  {"NETBSD", system_i386_netbsd, &timportlibbsd_record, &texportlibbsd_record},
                  {"OpenBSD", system_i386_openbsd, &timportlibbsd_record, &texportlibbsd_record},
                  {"Solaris", system_i386_solaris, &timportlibsolaris_record, &texportlibsolaris_record}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(system_by_name(e.name), e.system);
    EXPECT_EQ(import_library_classes[e.system], e.imports);
    EXPECT_EQ(export_library_classes[e.system], e.exports);
  }
  // Linux has a description in the list above, yet its lookup gives system_none here, because a
  // description must be registered before it can be found by name.
  for (const char* unregistered : {"DragonFly", "Win64", "Linux"}) EXPECT_EQ(system_by_name(unregistered), system_none);
  EXPECT_EQ(resource_compiler_registry[res_elf] != nullptr, true);

  // Capturing starts after the first registration, so the text compared below comes from the
  // repeated call alone.
  testing::internal::CaptureStdout();
  t_bsd_initialisation();
  const std::string warning = "Warning: Target is already registered!\n";
  // The BSD unit brings three descriptions, FreeBSD, NetBSD and OpenBSD, hence three equal lines.
  // The Solaris unit is not run again and adds nothing.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), warning + warning + warning);
}

}  // namespace
}  // namespace qxc
#endif
