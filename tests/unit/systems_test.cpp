// Tests of the target registries and target selection, and of the Linux,
// Darwin and Android target descriptions each deliverable registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "link/targetdescandroid.h"
#include "link/targetdescdarwin.h"
#include "link/targetdesclinux.h"
#include "link/targets_init.h"

using namespace qxc;

namespace {

// Base for the tests that touch the registries. The registries, host_system and the target_*
// variables are globals shared by the whole test program, so a test that registered or selected
// something without this fixture would leak it into the next one, and a leftover registration
// would show up as an unexpected "already registered" warning.
class SystemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The helper routines are initialised first, then state left from earlier is dropped, and
    // systems_initialisation runs on the emptied registries. Targets are not registered here: a
    // test calls init_target_units or adds the descriptions it needs.
    utilroutines_initialisation();
    reset_systems_state();
    systems_initialisation();
  }
  // Clearing again afterwards leaves nothing behind for tests that do not derive from this
  // fixture.
  void TearDown() override { reset_systems_state(); }
};

// Turns a list into a set so that a test can compare whole sets. Order and repetition in the list
// do not matter, and the comparison fails for an extra flag as well as for a missing one.
tsystemflagset flag_set(std::initializer_list<tsystemflags> flags) { return tsystemflagset(flags); }

// Builds a minimal assembler description. The fields not set here keep their value-initialised
// state. The targets list matters for selection: {system_none} means every system, as
// AssemblerSelectionHonoursItsSupportedTargets checks, while {} gives an empty set and is used
// where the assembler is registered but not selected.
tasminfo assembler(tasm id, const char* id_text, std::initializer_list<tsystem> targets) {
  tasminfo a{};
  a.id = id;
  a.id_text = id_text;
  a.supported_targets = tsystemset(targets);
  return a;
}

// Walks the registry by index, where a null slot means not registered. The result is therefore in
// ascending order of the tsystem values, whatever order the targets were registered in, and
// callers may rely on that.
std::vector<tsystem> registered_systems() {
  std::vector<tsystem> ids;
  for (std::size_t i = 0; i < tsystem_count; ++i)
    if (system_registry[i] != nullptr) ids.push_back(static_cast<tsystem>(i));
  return ids;
}

// ---------------------------------------------------------------------------
// The descriptions each deliverable registers.

struct expected_target {
  // The build whose init_target_units must register this row. It selects rows and is not itself
  // compared with a field of the description.
  tbuild_cpu build;
  tsystem system;
  const char* full_name;
  const char* short_name;
  tsystemcpu cpu;
  const char* unit_path_variable;
  const char* extra_defines;
  tasm assembler;
  // Kept apart from assembler because the two can differ: i386 Linux and i386 Android expect
  // as_i386_elf32 here for the first and as_gas for the second.
  tasm external_assembler;
  tlink external_linker;
  tres resource_compiler;
  tdbg debug_format;
  tendian endian;
  std::int32_t first_param_offset;
  std::int32_t stack_size;
  std::uint8_t stack_alignment;
  tabi abi;
  // Checked against both shared_lib_ext and shared_c_lib_ext, so a target where those two differ
  // would need a second column.
  const char* shared_lib_ext;
  const char* c_prefix;
  // Positional: procedure, loop and jump alignment, then minimum and maximum pairs for constants,
  // variables, locals and records, and last the maximum C record alignment. For AArch64 Linux, {8,
  // 4, 0, 0, 16, 0, 16, 4, 16, 0, 16, 16} reads as procedures 8, loops 4, jumps 0, constants 0 to
  // 16, variables 0 to 16, locals 4 to 16, records 0 to 16 and C records 16.
  talignmentinfo alignment;
  // An initializer_list does not own its elements. Here the arrays behind it live as long as the
  // static table, because the rows are initialised in place. A row filled from a temporary list
  // elsewhere would be left pointing at dead elements.
  std::initializer_list<tsystemflags> flags;
  // A prefix of the layout text, not the whole of it; the full text is compared for AArch64 Linux
  // in AArch64LinuxDescriptionIsComplete.
  const char* data_layout_start;
};

// One row for each target a build registers: four for AArch64, four for i386 and two for
// PowerPC64. Registering a further target in a build needs a row here, or
// EachBuildRegistersOnlyTheTargetsOfItsProcessor fails. The order of the rows is free, since that
// test sorts the ids.
const expected_target expected_targets[] = {
    {tbuild_cpu::aarch64, system_aarch64_linux, "Linux for AArch64", "Linux", cpu_aarch64, "LINUXUNITS",
     "UNIX;HASUNIX", as_gas, as_gas, ld_linux, res_elf, dbg_dwarf2, endian_little, 16, 8388608, 16,
     abi_default, ".so", "", {8, 4, 0, 0, 16, 0, 16, 4, 16, 0, 16, 16},
     {tf_needs_symbol_size, tf_smartlink_sections, tf_pic_uses_got, tf_needs_symbol_type,
      tf_files_case_sensitive, tf_requires_proper_alignment, tf_has_winlike_resources},
     "e-p:64:64:64-i1:8:8"},
    {tbuild_cpu::aarch64, system_aarch64_ios, "iOS for AArch64", "iOS", cpu_aarch64, "BSDUNITS",
     "UNIX;BSD;HASUNIX;DARWIN", as_clang_asdarwin, as_clang_asdarwin, ld_darwin, res_macho, dbg_dwarf2,
     endian_little, 16, 8388608, 16, abi_aarch64_darwin, ".dylib", "_",
     {16, 4, 0, 0, 16, 0, 16, 4, 16, 0, 16, 16},
     {tf_smartlink_sections, tf_files_case_sensitive, tf_p_ext_support, tf_dwarf_relative_addresses,
      tf_dwarf_only_local_labels, tf_requires_proper_alignment, tf_pic_default, tf_has_winlike_resources,
      tf_supports_symbolorderfile},
     "e-p:64:64:64-"},
    {tbuild_cpu::aarch64, system_aarch64_darwin, "Darwin for AArch64", "Darwin", cpu_aarch64, "BSDUNITS",
     "UNIX;BSD;HASUNIX", as_clang_asdarwin, as_clang_asdarwin, ld_darwin, res_macho, dbg_dwarf2,
     endian_little, 16, 8388608, 16, abi_aarch64_darwin, ".dylib", "_",
     {16, 4, 0, 0, 16, 0, 16, 4, 16, 0, 16, 16},
     {tf_smartlink_sections, tf_files_case_sensitive, tf_p_ext_support, tf_dwarf_relative_addresses,
      tf_dwarf_only_local_labels, tf_requires_proper_alignment, tf_pic_default, tf_has_winlike_resources,
      tf_supports_symbolorderfile},
     "e-p:64:64:64-"},
    {tbuild_cpu::aarch64, system_aarch64_android, "Android for AArch64", "Android", cpu_aarch64,
     "ANDROIDUNITS", "UNIX;HASUNIX", as_gas, as_gas, ld_android, res_elf, dbg_dwarf2, endian_little, 16,
     8388608, 16, abi_default, ".so", "", {8, 4, 0, 0, 16, 0, 16, 4, 16, 0, 16, 16},
     {tf_needs_symbol_size, tf_smartlink_sections, tf_pic_uses_got, tf_needs_symbol_type,
      tf_files_case_sensitive, tf_requires_proper_alignment, tf_pic_default, tf_has_winlike_resources,
      tf_safecall_exceptions},
     "e-p:64:64:64-"},

    {tbuild_cpu::i386, system_i386_linux, "Linux for i386", "Linux", cpu_i386, "LINUXUNITS", "UNIX;HASUNIX",
     as_i386_elf32, as_gas, ld_linux, res_elf, dbg_dwarf2, endian_little, 8, 8388608, 16,
     abi_i386_dynalignedstack, ".so", "", {16, 4, 0, 0, 16, 0, 16, 4, 8, 0, 16, 4},
     {tf_needs_symbol_size, tf_smartlink_sections, tf_needs_dwarf_cfi, tf_pic_uses_got, tf_needs_symbol_type,
      tf_files_case_sensitive, tf_has_winlike_resources, tf_safecall_clearstack, tf_safecall_exceptions},
     "e-p:32:32:32-"},
    {tbuild_cpu::i386, system_i386_darwin, "Darwin for i386", "Darwin", cpu_i386, "BSDUNITS",
     "UNIX;BSD;HASUNIX", as_clang_asdarwin, as_clang_asdarwin, ld_darwin, res_macho, dbg_dwarf2,
     endian_little, 8, 262144, 16, abi_i386_dynalignedstack, ".dylib", "_",
     {16, 8, 16, 0, 16, 0, 16, 0, 8, 0, 16, 16},
     {tf_smartlink_sections, tf_pic_uses_got, tf_files_case_sensitive, tf_p_ext_support,
      tf_dwarf_relative_addresses, tf_dwarf_only_local_labels, tf_pic_default, tf_has_winlike_resources,
      tf_supports_symbolorderfile, tf_use_hlcfi},
     "e-p:32:32:32-"},
    {tbuild_cpu::i386, system_i386_iphonesim, "Darwin/iPhoneSim for i386", "iPhoneSim", cpu_i386, "BSDUNITS",
     "UNIX;BSD;HASUNIX;DARWIN", as_clang_asdarwin, as_clang_asdarwin, ld_darwin, res_macho, dbg_dwarf2,
     endian_little, 8, 262144, 16, abi_i386_dynalignedstack, ".dylib", "_",
     {16, 8, 16, 0, 16, 0, 16, 0, 16, 0, 16, 16},
     {tf_smartlink_sections, tf_pic_uses_got, tf_files_case_sensitive, tf_p_ext_support,
      tf_dwarf_relative_addresses, tf_dwarf_only_local_labels, tf_pic_default, tf_has_winlike_resources,
      tf_supports_symbolorderfile, tf_use_hlcfi},
     "e-p:32:32:32-"},
    {tbuild_cpu::i386, system_i386_android, "Android for i386", "Android", cpu_i386, "ANDROIDUNITS",
     "UNIX;HASUNIX", as_i386_elf32, as_gas, ld_android, res_elf, dbg_stabs, endian_little, 8, 8388608, 16,
     abi_default, ".so", "", {16, 4, 0, 0, 16, 0, 16, 4, 8, 0, 16, 4},
     {tf_needs_symbol_size, tf_smartlink_sections, tf_needs_dwarf_cfi, tf_pic_uses_got, tf_needs_symbol_type,
      tf_files_case_sensitive, tf_pic_default, tf_has_winlike_resources, tf_safecall_exceptions},
     "e-p:32:32:32-"},

    // The PowerPC64 build registers Linux as little-endian ELFv2.
    {tbuild_cpu::powerpc64, system_powerpc64_linux, "Linux for PowerPC64", "Linux", cpu_powerpc64, "",
     "UNIX;HASUNIX", as_gas, as_gas, ld_linux, res_elf, dbg_dwarf2, endian_little, 8, 10485760, 16,
     abi_powerpc_elfv2, ".so", "", {8, 4, 0, 4, 16, 4, 16, 0, 16, 0, 16, 16},
     {tf_needs_symbol_size, tf_smartlink_sections, tf_needs_symbol_type, tf_files_case_sensitive,
      tf_requires_proper_alignment, tf_has_winlike_resources},
     "E-p:64:64:64-"},
    {tbuild_cpu::powerpc64, system_powerpc64_darwin, "Darwin for PowerPC64", "Darwin", cpu_powerpc64,
     "BSDUNITS", "UNIX;BSD;HASUNIX", as_darwin, as_darwin, ld_darwin, res_macho, dbg_dwarf2, endian_big, 48,
     262144, 16, abi_powerpc_darwin, ".dylib", "_", {16, 4, 0, 4, 8, 4, 8, 4, 8, 0, 8, 4},
     {tf_smartlink_sections, tf_files_case_sensitive, tf_p_ext_support, tf_dwarf_relative_addresses,
      tf_dwarf_only_local_labels, tf_pic_default, tf_has_winlike_resources},
     "E-p:64:64:64-"},
};

// Picks the rows of the build being tested by comparing with build_cpu, so rows of the other
// processors are compiled but skipped. The pointers refer to the static table and stay valid for
// the whole run. They come in table order, not in order of tsystem.
std::vector<const expected_target*> expected_for_build() {
  std::vector<const expected_target*> r;
  for (const expected_target& e : expected_targets)
    if (e.build == build_cpu) r.push_back(&e);
  return r;
}

TEST_F(SystemsTest, EachBuildRegistersOnlyTheTargetsOfItsProcessor) {
  // Starts from the empty registries the fixture leaves, so whatever is found afterwards was put
  // there by this call.
  init_target_units();
  std::vector<tsystem> expected;
  for (const expected_target* e : expected_for_build()) expected.push_back(e->system);
  std::vector<tsystem> got = registered_systems();
  // The expected ids alone need sorting, as registered_systems already returns its ids in
  // ascending order. Comparing the full vectors catches both a missing target and one that belongs
  // to another processor.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
}

TEST_F(SystemsTest, RegisteredDescriptionsCarryTheirValues) {
  init_target_units();
  for (const expected_target* e : expected_for_build()) {
    // The checks below do not say which target they concern, so the trace adds the row's name to a
    // failure message.
    SCOPED_TRACE(e->full_name);
    const tsysteminfo* d = system_registry[e->system];
    // A fatal check, because the pointer is dereferenced right after it. It leaves the whole test,
    // so the rows after a missing target are not examined in that run.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->system, e->system);
    EXPECT_EQ(d->full_name.view(), e->full_name);
    EXPECT_EQ(d->short_name.view(), e->short_name);
    EXPECT_EQ(d->cpu, e->cpu);
    EXPECT_EQ(d->unit_path_variable.view(), e->unit_path_variable);
    EXPECT_EQ(d->extra_defines.view(), e->extra_defines);
    EXPECT_EQ(d->assembler, e->assembler);
    EXPECT_EQ(d->external_assembler, e->external_assembler);
    // This value, the archiver and the script type are the same for every row of the table, so
    // they are written here instead of in a column. A target that differs would need one.
    EXPECT_EQ(d->internal_linker, ld_none);
    EXPECT_EQ(d->external_linker, e->external_linker);
    EXPECT_EQ(d->archiver, ar_gnu_ar);
    EXPECT_EQ(d->resource_compiler, e->resource_compiler);
    EXPECT_EQ(d->debug_format, e->debug_format);
    EXPECT_EQ(d->script_type, script_unix);
    EXPECT_EQ(d->endian, e->endian);
    EXPECT_EQ(d->first_param_offset, e->first_param_offset);
    EXPECT_EQ(d->default_stack_size, e->stack_size);
    EXPECT_EQ(d->stack_alignment, e->stack_alignment);
    EXPECT_EQ(d->abi, e->abi);
    EXPECT_EQ(d->shared_lib_ext.view(), e->shared_lib_ext);
    EXPECT_EQ(d->shared_c_lib_ext.view(), e->shared_lib_ext);
    EXPECT_EQ(d->c_prefix.view(), e->c_prefix);
    EXPECT_EQ(d->default_alignment, e->alignment);
    EXPECT_TRUE(d->flags == flag_set(e->flags));
    // Searching backwards from position 0 can match only at position 0, so the result is 0 when
    // the layout begins with the expected text and npos otherwise. The whole layout is printed on
    // failure.
    EXPECT_EQ(d->data_layout.rfind(e->data_layout_start, 0), 0u) << d->data_layout;
    EXPECT_EQ(d->unit_ext.view(), ".qxu");
    EXPECT_EQ(d->def_file_ext.view(), ".def");
    EXPECT_EQ(d->dir_sep, '/');
    EXPECT_EQ(d->newline.view(), "\n");
  }
}

// Every field of the AArch64 Linux description.
TEST(TargetDescriptions, AArch64LinuxDescriptionIsComplete) {
  // Reads the constant description itself, not a registered copy. No registry is involved, so the
  // test needs no fixture and checks the same values in whichever build it runs.
  const tsysteminfo& d = system_aarch64_linux_info;
  EXPECT_EQ(d.system, system_aarch64_linux);
  EXPECT_EQ(d.full_name.view(), "Linux for AArch64");
  EXPECT_EQ(d.short_name.view(), "Linux");
  EXPECT_TRUE(d.flags == flag_set({tf_needs_symbol_size, tf_smartlink_sections, tf_pic_uses_got,
                                   tf_needs_symbol_type, tf_files_case_sensitive,
                                   tf_requires_proper_alignment, tf_has_winlike_resources}));
  EXPECT_EQ(d.cpu, cpu_aarch64);
  EXPECT_EQ(d.unit_path_variable.view(), "LINUXUNITS");
  EXPECT_EQ(d.extra_defines.view(), "UNIX;HASUNIX");
  // The text fields beside their expected values. A failure prints the index, counted from 0 in
  // reading order: 0 is exe_ext, 10 is shared_lib_ext, 20 is c_prefix and 21 is newline. A new
  // pair is best added at the end so that these numbers hold.
  const std::pair<std::string_view, std::string_view> texts[] = {
      {d.exe_ext, ""},          {d.def_file_ext, ".def"},       {d.script_ext, ".sh"},
      {d.smartlink_ext, ".sl"}, {d.unit_ext, ".qxu"},           {d.unit_lib_ext, ".qxl"},
      {d.asm_ext, ".s"},        {d.obj_ext, ".o"},              {d.res_ext, ".res"},
      {d.res_obj_ext, ".or"},   {d.shared_lib_ext, ".so"},      {d.static_lib_ext, ".a"},
      {d.static_lib_prefix, "libp"}, {d.shared_lib_prefix, "lib"}, {d.shared_c_lib_ext, ".so"},
      {d.static_c_lib_ext, ".a"}, {d.static_c_lib_prefix, "lib"}, {d.shared_c_lib_prefix, "lib"},
      {d.import_lib_prefix, "libimp"}, {d.import_lib_ext, ".a"}, {d.c_prefix, ""},
      {d.newline, "\n"}};
  for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(texts[i].first, texts[i].second) << "text " << i;
  EXPECT_EQ(d.dir_sep, '/');
  EXPECT_EQ(d.assembler, as_gas);
  EXPECT_EQ(d.external_assembler, as_gas);
  EXPECT_EQ(d.internal_linker, ld_none);
  EXPECT_EQ(d.external_linker, ld_linux);
  EXPECT_EQ(d.archiver, ar_gnu_ar);
  EXPECT_EQ(d.resource_compiler, res_elf);
  EXPECT_EQ(d.debug_format, dbg_dwarf2);
  EXPECT_EQ(d.script_type, script_unix);
  EXPECT_EQ(d.endian, endian_little);
  // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so
  // without them the commas in the list would split it into extra macro arguments.
  EXPECT_EQ(d.default_alignment, (talignmentinfo{8, 4, 0, 0, 16, 0, 16, 4, 16, 0, 16, 16}));
  EXPECT_EQ(d.first_param_offset, 16);
  EXPECT_EQ(d.default_stack_size, 8388608);
  EXPECT_EQ(d.stack_alignment, 16);
  EXPECT_EQ(d.abi, abi_default);
  EXPECT_EQ(d.data_layout,
            "e-p:64:64:64-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-v64:64:64-"
            "v128:128:128-a0:0:64-n32:64-S128");
}

// Descriptions that differ from their family in one place.
TEST(TargetDescriptions, FamilyExceptions) {
  // The AArch64 Linux description has ".def" in this field, while the m68k one leaves it empty.
  // Filling the Linux descriptions from shared defaults must not overwrite such exceptions.
  EXPECT_EQ(system_m68k_linux_info.def_file_ext.view(), "");
  EXPECT_EQ(system_m68k_linux_info.data_layout, "todo");
  EXPECT_EQ(system_x86_6432_linux_info.data_layout, "todo");
  EXPECT_EQ(system_x86_6432_linux_info.short_name.view(), "Linux6432");
  EXPECT_EQ(system_powerpc_linux_info.unit_path_variable.view(), "");
  EXPECT_EQ(system_sparc_linux_info.first_param_offset, 92);
  // The constant description is big-endian with the System V ABI, yet the PowerPC64 build
  // registers this target as little-endian ELFv2, as its row in expected_targets shows. The
  // constant and the registered copy must therefore not be taken for one another.
  EXPECT_EQ(system_powerpc64_linux_info.endian, endian_big);
  EXPECT_EQ(system_powerpc64_linux_info.abi, abi_powerpc_sysv);
  EXPECT_EQ(system_powerpc_darwin_info.debug_format, dbg_stabs);
  EXPECT_EQ(system_powerpc_darwin_info.external_assembler, as_darwin);
  EXPECT_EQ(system_arm_ios_info.extra_defines.view(), "UNIX;BSD;HASUNIX;CPUARMEL;DARWIN");
  EXPECT_EQ(system_arm_android_info.abi, abi_eabi);
  EXPECT_EQ(system_mipsel_android_info.default_stack_size, 33554432);
}

// ---------------------------------------------------------------------------
// Host and target.

TEST_F(SystemsTest, HostIsTheBuildsLinuxAndBecomesTheDefaultTarget) {
  init_target_units();
  select_host_as_target();
  // The last branch stands for PowerPC64, so a build for a fourth processor would need its own
  // case here.
  const tsystem linux_id = build_cpu == tbuild_cpu::aarch64 ? system_aarch64_linux
                           : build_cpu == tbuild_cpu::i386  ? system_i386_linux
                                                            : system_powerpc64_linux;
  EXPECT_EQ(host_system.system, linux_id);
  EXPECT_EQ(target_system.system, linux_id);
  EXPECT_EQ(target_cpu_name.view(), build_cpu_name);
  EXPECT_EQ(target_os_name.view(), "linux");
  // The full name is the processor name, a hyphen and the system name in lower case, for example
  // "aarch64-linux" on the AArch64 build.
  EXPECT_EQ(target_full_name.view(), std::string(build_cpu_name) + "-linux");
  // The host and the target agree field by field with the registered copy.
  EXPECT_EQ(host_system.endian, system_registry[linux_id]->endian);
  EXPECT_EQ(host_system.abi, system_registry[linux_id]->abi);
  EXPECT_EQ(target_system.abi, system_registry[linux_id]->abi);
  // These values tell the registered copy from the constant description, which says endian_big and
  // abi_powerpc_sysv. Host data taken from the constant would pass on the other builds and fail
  // here.
  if constexpr (build_cpu == tbuild_cpu::powerpc64) {
    EXPECT_EQ(host_system.endian, endian_little);
    EXPECT_EQ(host_system.abi, abi_powerpc_elfv2);
  }
}

TEST_F(SystemsTest, SetTargetNamesTheTargetAfterProcessorAndSystem) {
  // Covers a processor name that differs from the identifier, with mipseb giving "mips", and
  // system names that end up in lower case, such as "iphonesim".
  const struct {
    const tsysteminfo* description;
    const char* full_name;
  } cases[] = {
      {&system_i386_linux_info, "i386-linux"},
      {&system_mipseb_linux_info, "mips-linux"},
      {&system_powerpc64_darwin_info, "powerpc64-darwin"},
      {&system_aarch64_ios_info, "aarch64-ios"},
      {&system_x86_64_iphonesim_info, "x86_64-iphonesim"},
      {&system_sparc64_linux_info, "sparc64-linux"},
  };
  for (const auto& c : cases) {
    // The descriptions are registered by hand, so targets of any processor can be tested in any
    // build. It has to come before set_target, which returns false for a system that is not in the
    // registry.
    add_target_to_registry(*c.description);
    ASSERT_TRUE(set_target(c.description->system));
    EXPECT_EQ(target_full_name.view(), c.full_name);
    EXPECT_EQ(target_cpu, c.description->cpu);
    EXPECT_EQ(target_system.full_name, c.description->full_name);
  }
}

TEST_F(SystemsTest, SetTargetOfAnUnregisteredSystemChangesNothing) {
  add_target_to_registry(system_aarch64_linux_info);
  // Registered so that target_assembler holds a real value before the failing call. With an empty
  // assembler the check that it is kept would prove little.
  add_assembler_to_registry(assembler(as_gas, "AS", {system_aarch64_linux}), nullptr);
  ASSERT_TRUE(set_target(system_aarch64_linux));
  // A refused target must leave the earlier selection whole: the description, the assembler, the
  // processor and the name are checked one after another, since a half-switched state would mix
  // two targets.
  EXPECT_FALSE(set_target(system_i386_linux));
  EXPECT_EQ(target_system.system, system_aarch64_linux);
  EXPECT_EQ(target_assembler.id, as_gas);
  EXPECT_EQ(target_cpu, cpu_aarch64);
  EXPECT_EQ(target_full_name.view(), "aarch64-linux");
}

TEST_F(SystemsTest, SetTargetSelectsTheTargetsTools) {
  add_target_to_registry(system_aarch64_linux_info);
  add_target_to_registry(system_aarch64_darwin_info);
  // set_target looks the tools up by the ids in the target's description. AArch64 Linux names
  // as_gas, ar_gnu_ar, res_elf and dbg_dwarf2, so one entry for each is registered before the
  // target is set.
  add_assembler_to_registry(assembler(as_gas, "AS", {system_aarch64_linux, system_aarch64_android}), nullptr);
  add_assembler_to_registry(assembler(as_clang_asdarwin, "CLANG", {system_aarch64_darwin}), nullptr);
  tarinfo ar{};
  ar.id = ar_gnu_ar;
  ar.command = "ar qS $LIB $FILES";
  add_archiver_to_registry(ar);
  tresinfo res{};
  res.id = res_elf;
  res.resource_tool = "vivovi";
  // The class record is passed beside the description, and res.resource_file_class is left null.
  // The check further down shows that registration joins the two.
  add_resource_handler_to_registry(res, &TAbstractResourceFile_record);
  register_debug_info_writer(tdbginfo{dbg_dwarf2, "DWARF2"}, nullptr);

  ASSERT_TRUE(set_target(system_aarch64_linux));
  EXPECT_EQ(target_assembler.id, as_gas);
  EXPECT_EQ(target_archiver.command.view(), "ar qS $LIB $FILES");
  EXPECT_EQ(target_resource_compiler.id, res_elf);
  EXPECT_EQ(target_resource_compiler.resource_file_class, &TAbstractResourceFile_record);
  EXPECT_EQ(target_debug_format.id_text.view(), "DWARF2");

  // Darwin names res_macho, which nobody registered: the resource compiler
  // in use is emptied, while the other tools follow the target.
  ASSERT_TRUE(set_target(system_aarch64_darwin));
  // set_target returned true although the resource compiler was not found, so its result tells
  // whether the target is registered and not whether every tool is available.
  EXPECT_EQ(target_assembler.id, as_clang_asdarwin);
  EXPECT_EQ(target_resource_compiler.id, res_none);
  EXPECT_EQ(target_resource_compiler.resource_tool.view(), "");
  EXPECT_EQ(target_resource_compiler.resource_file_class, nullptr);
}

TEST_F(SystemsTest, AssemblerSelectionHonoursItsSupportedTargets) {
  add_target_to_registry(system_aarch64_linux_info);
  // Three kinds of entry: one that lists the target, one that lists another system and one open to
  // every system. A refused selection must leave target_assembler as it was.
  add_assembler_to_registry(assembler(as_gas, "AS", {system_aarch64_linux}), nullptr);
  add_assembler_to_registry(assembler(as_clang_asdarwin, "CLANG", {system_aarch64_darwin}), nullptr);
  add_assembler_to_registry(assembler(as_clang_gas, "ANY", {system_none}), nullptr);
  ASSERT_TRUE(set_target(system_aarch64_linux));

  EXPECT_FALSE(select_assembler_by_id(as_clang_asdarwin));  // serves other systems only
  EXPECT_EQ(target_assembler.id, as_gas);
  EXPECT_FALSE(select_assembler_by_id(as_i386_elf32));      // not registered
  EXPECT_EQ(target_assembler.id, as_gas);
  EXPECT_TRUE(select_assembler_by_id(as_clang_gas));        // system_none: every system
  EXPECT_EQ(target_assembler.id, as_clang_gas);
}

TEST_F(SystemsTest, SelectionOfUnregisteredToolsFails) {
  EXPECT_FALSE(select_archiver_by_id(ar_gnu_ar));
  EXPECT_FALSE(select_debug_format_by_id(dbg_dwarf2));
  // Filled by hand so that the clearing can be seen. Unlike the assembler, which stays as it was
  // after a failed selection, the resource compiler is emptied when its id is not registered.
  target_resource_compiler.id = res_elf;
  target_resource_compiler.resource_tool = "vivovi";
  EXPECT_FALSE(select_resource_compiler_by_id(res_elf));
  EXPECT_EQ(target_resource_compiler.id, res_none);
  EXPECT_TRUE(target_resource_compiler.resource_tool.empty());
}

TEST_F(SystemsTest, KeepHostCopiesTheFirstTargetWhenNoHostIsDefined) {
  add_target_to_registry(system_i386_linux_info);
  add_target_to_registry(system_aarch64_android_info);
  // An empty full name is the sign that no host has been defined yet.
  EXPECT_TRUE(host_system.full_name.empty());
  // With no host defined, the first target set also becomes the host, so host_system takes the
  // Android description here. The second call finds a host and changes the target alone.
  set_target_keep_host(system_aarch64_android);
  EXPECT_EQ(host_system.system, system_aarch64_android);
  EXPECT_EQ(host_system.full_name.view(), "Android for AArch64");
  // A defined host stays.
  set_target_keep_host(system_i386_linux);
  EXPECT_EQ(target_system.system, system_i386_linux);
  EXPECT_EQ(host_system.system, system_aarch64_android);
}

// ---------------------------------------------------------------------------
// Lookups by name.

TEST_F(SystemsTest, SystemByNameIgnoresCaseOnBothSides) {
  add_target_to_registry(system_aarch64_linux_info);
  add_target_to_registry(system_i386_iphonesim_info);
  // The registered short name is in mixed case, "Linux", so the lookup must fold both that text
  // and the name it is given.
  for (const char* name : {"linux", "LINUX", "Linux", "lInUx"}) EXPECT_EQ(system_by_name(name), system_aarch64_linux) << name;
  EXPECT_EQ(system_by_name("iphonesim"), system_i386_iphonesim);
  EXPECT_EQ(system_by_name("IPHONESIM"), system_i386_iphonesim);
  EXPECT_EQ(system_by_name("Darwin"), system_none);  // described but not registered
  EXPECT_EQ(system_by_name(""), system_none);
}

TEST_F(SystemsTest, SystemByNameFindsTheFirstInRegistryOrder) {
  add_target_to_registry(system_aarch64_linux_info);
  add_target_to_registry(system_i386_linux_info);
  // AArch64 is registered first, yet the answer is whichever id has the lower tsystem value,
  // because the lookup follows the registry index and not the order of registration. Reordering
  // the enumeration would change which target a shared name such as "linux" finds.
  const tsystem first = system_i386_linux < system_aarch64_linux ? system_i386_linux : system_aarch64_linux;
  EXPECT_EQ(system_by_name("linux"), first);
}

TEST_F(SystemsTest, AssemblerAndDebugFormatByNameUpperCaseTheName) {
  add_assembler_to_registry(assembler(as_gas, "AS", {system_none}), nullptr);
  add_assembler_to_registry(assembler(as_clang_asdarwin, "clang", {system_none}), nullptr);
  register_debug_info_writer(tdbginfo{dbg_dwarf3, "DWARF3"}, nullptr);
  EXPECT_EQ(assembler_by_name("as"), as_gas);
  EXPECT_EQ(assembler_by_name("As"), as_gas);
  // Only the name is upper-cased: an identifier text in lower case never matches.
  EXPECT_EQ(assembler_by_name("clang"), as_none);
  EXPECT_EQ(assembler_by_name("nasm"), as_none);
  EXPECT_EQ(debug_format_by_name("dwarf3"), dbg_dwarf3);
  // Only DWARF3 was registered, so a known format that is missing from the registry gives
  // dbg_none, just like an unknown name.
  EXPECT_EQ(debug_format_by_name("dwarf2"), dbg_none);
}

TEST_F(SystemsTest, AsmModeByName) {
  add_asm_mode_to_registry(tasmmodeinfo{asmmode_arm_gas, "GAS", nullptr});
  add_asm_mode_to_registry(tasmmodeinfo{asmmode_standard, "STANDARD", nullptr});
  tasmmode mode = asmmode_none;
  EXPECT_TRUE(select_asm_mode_by_name("gas", mode));
  EXPECT_EQ(mode, asmmode_arm_gas);
  // No mode named "DEFAULT" was registered. The name is an alias for asmmode_standard and is
  // accepted in mixed case.
  EXPECT_TRUE(select_asm_mode_by_name("Default", mode));
  EXPECT_EQ(mode, asmmode_standard);
  // Set to a value other than none and standard first, so that the next check shows a failed
  // lookup leaves the caller's variable alone.
  mode = asmmode_arm_gas;
  EXPECT_FALSE(select_asm_mode_by_name("intel", mode));
  EXPECT_EQ(mode, asmmode_arm_gas);
}

// ---------------------------------------------------------------------------
// Registration.

TEST_F(SystemsTest, SecondRegistrationWarnsAndTheLaterWins) {
  const struct {
    const char* what;
    // Plain function pointers: the lambdas convert to them because they capture nothing, so a case
    // can use globals and its own locals but no variable of the test.
    void (*register_twice)();
    const char* warning;
    bool (*later_won)();
  } cases[] = {
      {"target",
       [] {
         add_target_to_registry(system_aarch64_linux_info);
         // This changed copy dies when the lambda returns, while later_won reads the registry
         // afterwards. The registry must therefore keep its own copy of a description and not the
         // address it was given. The temporaries in the other cases depend on the same rule.
         tsysteminfo later = system_aarch64_linux_info;
         later.full_name = "later";
         add_target_to_registry(later);
       },
       "Warning: Target is already registered!\n",
       [] { return system_registry[system_aarch64_linux]->full_name == "later"; }},
      {"archiver",
       [] {
         add_archiver_to_registry(tarinfo{ar_gnu_ar, "", "", "first", ""});
         add_archiver_to_registry(tarinfo{ar_gnu_ar, "", "", "later", ""});
       },
       "Warning: ar is already registered!\n",
       [] { return archiver_registry[ar_gnu_ar]->command == "later"; }},
      {"assembler",
       [] {
         add_assembler_to_registry(assembler(as_gas, "FIRST", {}), nullptr);
         add_assembler_to_registry(assembler(as_gas, "LATER", {}), nullptr);
       },
       "Warning: Assembler is already registered!\n",
       [] { return assembler_registry[as_gas]->id_text == "LATER"; }},
      {"debug format",
       [] {
         register_debug_info_writer(tdbginfo{dbg_dwarf2, "FIRST"}, nullptr);
         register_debug_info_writer(tdbginfo{dbg_dwarf2, "LATER"}, nullptr);
       },
       "Warning: DebugInfo is already registered!\n",
       [] { return debug_format_registry[dbg_dwarf2]->id_text == "LATER"; }},
      {"asm mode",
       [] {
         add_asm_mode_to_registry(tasmmodeinfo{asmmode_standard, "FIRST", nullptr});
         add_asm_mode_to_registry(tasmmodeinfo{asmmode_standard, "LATER", nullptr});
       },
       "Warning: Asmmode is already registered!\n",
       [] { return asm_mode_registry[asmmode_standard]->id_text == "LATER"; }},
      {"host",
       [] {
         define_host_system(system_i386_linux_info);
         define_host_system(system_aarch64_linux_info);
       },
       "Warning: Source OS Redefined!\n",
       [] { return host_system.system == system_aarch64_linux; }},
      {"resource handler (silent)",
       [] {
         // The second registration changes the class record as well as the text, from null to a
         // real record, so the check shows that both parts are replaced together.
         add_resource_handler_to_registry(tresinfo{res_elf, "first", "", "", "", {}, nullptr}, nullptr);
         add_resource_handler_to_registry(tresinfo{res_elf, "later", "", "", "", {}, nullptr},
                                          &TAbstractResourceFile_record);
       },
       "",
       [] {
         return resource_compiler_registry[res_elf]->resource_tool == "later" &&
                resource_compiler_registry[res_elf]->resource_file_class == &TAbstractResourceFile_record;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one test and so one SetUp. Without this, registrations from one case would
    // still be there in the next and could add warnings to its output.
    reset_systems_state();
    testing::internal::CaptureStdout();
    c.register_twice();
    // The whole output is compared, so the first registration must print nothing and the second
    // exactly one warning. For the resource handler the expected text is empty.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.warning);
    EXPECT_TRUE(c.later_won());
  }
}

TEST_F(SystemsTest, FirstRegistrationIsSilent) {
  testing::internal::CaptureStdout();
  // Registers every target of the build into empty registries, so a target registered twice during
  // start-up would show here as a warning.
  init_target_units();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(SystemsTest, RegistrationClassesStayBesideTheirDescriptions) {
  // Only the identity of the class records matters here.
  static const char assembler_token = 0, writer_token = 0;
  // The addresses of two static characters serve as stand-alone, distinct class pointers. No
  // object of the class type exists behind them, so they may be stored and compared but not
  // dereferenced.
  const auto* assembler_class = reinterpret_cast<const TAssembler_class*>(&assembler_token);
  const auto* writer_class = reinterpret_cast<const TDebugInfo_class*>(&writer_token);
  add_assembler_to_registry(assembler(as_gas, "AS", {}), assembler_class);
  register_debug_info_writer(tdbginfo{dbg_dwarf4, "DWARF4"}, writer_class);
  // The classes sit in arrays of their own, indexed by the same id as the descriptions.
  // Finalisation has to clear both, or an id would be left with a class and no description.
  EXPECT_EQ(assembler_classes[as_gas], assembler_class);
  EXPECT_EQ(debug_info_classes[dbg_dwarf4], writer_class);
  systems_finalisation();
  EXPECT_EQ(assembler_registry[as_gas], nullptr);
  EXPECT_EQ(assembler_classes[as_gas], nullptr);
  EXPECT_EQ(debug_format_registry[dbg_dwarf4], nullptr);
  EXPECT_EQ(debug_info_classes[dbg_dwarf4], nullptr);
}

TEST(AbstractResourceFile, BaseConstructorIsAbstract) {
  // The record's construct function leads to the base class, which cannot handle a file itself, so
  // calling it must throw and not return a useless object.
  EXPECT_THROW(TAbstractResourceFile_record.construct_for_file("x.res"), Exception);
  EXPECT_EQ(TAbstractResourceFile_record.info, TAbstractResourceFile::static_class());
}

// ---------------------------------------------------------------------------
// Alignment merging.

TEST(MergeAlignmentSettings, CodeAlignmentsMustBePowersOfTwoUpTo256) {
  const struct {
    // Used for the procedure, loop and jump alignment alike, which all start at 8. A result of 8
    // therefore means the old value was kept: 0 counts as not given and is accepted, 3 and 12 are
    // not powers of two, 512 is one but exceeds 256, and -4 is negative.
    std::int32_t given;
    std::int32_t result;
    bool ok;
  } cases[] = {
      {0, 8, true},   {1, 1, true},     {2, 2, true},    {16, 16, true},  {256, 256, true},
      {3, 8, false},  {512, 8, false},  {-4, 8, false},  {12, 8, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    talignmentinfo current{8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    talignmentinfo given{};
    given.proc_align = c.given;
    given.loop_align = c.given;
    given.jump_align = c.given;
    EXPECT_EQ(merge_alignment_settings(current, given), c.ok);
    EXPECT_EQ(current.proc_align, c.result);
    EXPECT_EQ(current.loop_align, c.result);
    EXPECT_EQ(current.jump_align, c.result);
  }
}

TEST(MergeAlignmentSettings, AnInvalidValueStillLetsTheOthersApply) {
  talignmentinfo current{8, 4, 0, 0, 16, 0, 16, 4, 16, 0, 16, 16};
  // The procedure alignment 3 is refused and stays 8, while loops go from 4 to 16, jumps from 0 to
  // 32 and the record maximum from 16 down to 8. A false result thus does not mean that current is
  // unchanged.
  talignmentinfo given{3, 16, 32, 0, 0, 0, 0, 0, 0, 0, 8, 0};
  EXPECT_FALSE(merge_alignment_settings(current, given));
  EXPECT_EQ(current.proc_align, 8);
  EXPECT_EQ(current.loop_align, 16);
  EXPECT_EQ(current.jump_align, 32);
  EXPECT_EQ(current.record_align_max, 8);
}

TEST(MergeAlignmentSettings, MinimaGrowAndMaximaShrink) {
  // The first three values are 0 on both sides, which keeps the power-of-two rule out of this
  // test. Each minimum starts at 4 and each maximum at 16, so that smaller and larger given values
  // can be told apart, and the C record maximum starts unset at 0.
  talignmentinfo current{0, 0, 0, 4, 16, 4, 16, 4, 16, 4, 16, 0};
  talignmentinfo given{0, 0, 0, 2, 32, 8, 8, 4, -1, 16, 0, 4};
  EXPECT_TRUE(merge_alignment_settings(current, given));
  EXPECT_EQ(current.const_align_min, 4);    // smaller minimum: kept
  EXPECT_EQ(current.const_align_max, 16);   // larger maximum: kept
  EXPECT_EQ(current.var_align_min, 8);      // larger minimum: taken
  EXPECT_EQ(current.var_align_max, 8);      // smaller positive maximum: taken
  EXPECT_EQ(current.local_align_min, 4);
  EXPECT_EQ(current.local_align_max, 16);   // a negative maximum never replaces a set one
  // The given 16 is larger than the current 4 and is taken, which makes the record minimum equal
  // to its maximum.
  EXPECT_EQ(current.record_align_min, 16);
  EXPECT_EQ(current.record_align_max, 16);  // 0 never replaces a set maximum
  EXPECT_EQ(current.max_c_record_align, 4); // an unset maximum takes the given one
}

}  // namespace

TEST(SystemsFamilies, DarwinFamilyHoldsDarwinIosAndTheSimulators) {
  using namespace qxc;
  // Membership depends on the id alone, so nothing is registered and no fixture is needed. The
  // list spans several processors, and the second loop makes sure that system_none and the Linux
  // and Android ids stay outside the family.
  for (tsystem s : {system_powerpc_darwin, system_i386_darwin, system_x86_64_darwin, system_aarch64_darwin,
                    system_arm_ios, system_aarch64_ios, system_i386_iphonesim, system_x86_64_iphonesim})
    EXPECT_TRUE(is_darwin_family(s)) << static_cast<int>(s);
  for (tsystem s : {system_none, system_aarch64_linux, system_i386_linux, system_aarch64_android})
    EXPECT_FALSE(is_darwin_family(s)) << static_cast<int>(s);
}
