// Tests of the settings defaults, the start-up and shutdown of the globals
// with the per-unit registry, the compiler's own directory and the alignment
// helpers.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "link/targets_init.h"

#include "test_support.h"

using namespace qxc;

namespace {

using qxc_test::ScopedEnv;

// Checks the global settings through their whole life: defaults after init_globals, cleared
// pointers after done_globals, and the registered unit procedures that both of them run. Further
// tests cover the search for the compiler's directory, the bounding of alignments and two switch
// and target queries. All of this is process-wide state, so the fixture resets it before and after
// each test. The set-up order matters: the systems tables and target units come first, then the
// host is selected as target, and the file utilities and globals are reset last. The tear-down
// resets in the opposite order.
class GlobalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    utilroutines_initialisation();
    reset_systems_state();
    systems_initialisation();
    init_target_units();
    select_host_as_target();
    reset_cfileutl_state();
    reset_globals_state();
  }
  void TearDown() override {
    reset_globals_state();
    reset_cfileutl_state();
    reset_systems_state();
  }
};

// ---------------------------------------------------------------------------
// Defaults.

struct build_defaults {
  tcputype cpu_type;
  // Kept apart from cpu_type because the two can differ: the i386 build generates code for
  // cpu_Pentium but tunes for cpu_Pentium3.
  tcputype optimize_cpu_type;
  tfputype fpu_type;
  tproccalloption calling_convention;
};

#if defined(QXC_CPU_AARCH64)
// One of these branches must match the processor the compiler is built for. A new processor needs
// a branch of its own, since the defaults test does not compile without this constant.
constexpr build_defaults expected_build_defaults{cpu_armv8, cpu_armv8, fpu_vfp, pocall_stdcall};
#elif defined(QXC_CPU_I386)
constexpr build_defaults expected_build_defaults{cpu_Pentium, cpu_Pentium3, fpu_x87, pocall_register};
#elif defined(QXC_CPU_POWERPC64)
constexpr build_defaults expected_build_defaults{cpu_ppc970, cpu_ppc970, fpu_standard, pocall_stdcall};
#endif

TEST_F(GlobalsTest, InitialSettingsAreTheDefaultsOfTheDeliverable) {
  init_globals();
  const tsettings& s = initial_settings;
  // Whole sets are compared, so a switch that is on by mistake fails the test just as a missing
  // one does.
  EXPECT_EQ(s.mode_switches, tmodeswitches({m_kzr, m_string_pchar, m_cvar_support, m_nested_comment,
                                            m_repeat_forward, m_initfinal, m_hintdirective, m_property,
                                            m_default_inline}));
  EXPECT_EQ(s.enum_packing, 4);
  EXPECT_EQ(s.set_packing, 0);
  EXPECT_EQ(s.record_packing, 0);
  EXPECT_EQ(s.source_code_page, 28591);
  EXPECT_EQ(s.global_switches, tglobalswitches({cs_check_unit_name, cs_link_static}));
  EXPECT_EQ(s.module_switches, tmoduleswitches({cs_extsyntax, cs_implicit_exceptions}));
  EXPECT_EQ(s.local_switches,
            tlocalswitches({cs_check_io, cs_typed_const_writable, cs_imported_data, cs_pointermath}));
  EXPECT_TRUE(s.target_switches.empty());
  EXPECT_TRUE(s.optimizer_switches.empty());
  EXPECT_TRUE(s.wpo_generate_switches.empty());
  EXPECT_TRUE(s.wpo_use_switches.empty());
  EXPECT_EQ(s.debug_switches, tdebugswitches({ds_dwarf_sets}));
  // All limits are zero, which the alignment helpers take as no limit.
  EXPECT_EQ(s.alignment, talignmentinfo{});
  EXPECT_EQ(s.cpu_type, expected_build_defaults.cpu_type);
  EXPECT_EQ(s.optimize_cpu_type, expected_build_defaults.optimize_cpu_type);
  EXPECT_EQ(s.asm_cpu_type, cpu_none);
  EXPECT_EQ(s.fpu_type, expected_build_defaults.fpu_type);
  EXPECT_EQ(s.default_calling_convention, expected_build_defaults.calling_convention);
  EXPECT_EQ(s.asm_mode, asmmode_standard);
  EXPECT_EQ(s.interface_type, it_interfacecom);
  EXPECT_EQ(s.min_float_const_precision, s32real);
  EXPECT_FALSE(s.disable_directory_cache);
  EXPECT_EQ(s.message_state_changes, nullptr);
}

TEST_F(GlobalsTest, SetSizesAreThoseOfTheFileFormat) {
  // A set takes either 4 or 32 bytes here. Adding a flag that still fits leaves the size alone,
  // but a set that grows moves the fields behind it and so breaks the offsets checked below.
  EXPECT_EQ(sizeof(tglobalswitches), 32u);
  EXPECT_EQ(sizeof(ttargetswitches), 4u);
  EXPECT_EQ(sizeof(tmoduleswitches), 4u);
  EXPECT_EQ(sizeof(tlocalswitches), 32u);
  EXPECT_EQ(sizeof(tmodeswitches), 32u);
  EXPECT_EQ(sizeof(toptimizerswitches), 4u);
  EXPECT_EQ(sizeof(twpoptimizerswitches), 4u);
  EXPECT_EQ(sizeof(tdebugswitches), 4u);
  EXPECT_EQ(sizeof(tfeatures), 4u);
  // No padding up to the calling convention: the fields sit where the
  // settings block of recorded tokens has them.
  EXPECT_EQ(offsetof(tsettings, global_switches), 48u);
  EXPECT_EQ(offsetof(tsettings, set_packing), 168u);
  EXPECT_EQ(offsetof(tsettings, default_calling_convention), 178u);
}

TEST_F(GlobalsTest, InitGlobalsSetsUpTheRun) {
  // Values as an earlier run might leave them. init_globals must reset all of them except the
  // source file name, which is expected to survive.
  current_source_file_name = "kept.qx";
  output_exe_dir = "/old/out/";
  main_routine_name = "other";
  compile_level = 3;
  error_already_reported = true;
  trash_value_index = 2;
  init_globals();

  // The features are all 24: 0xFFFFFF.
  const std::uint8_t* b = features.bytes();
  // Puts the four bytes together with the lowest first. 24 features fill three bytes with ones and
  // leave the fourth zero: 0xFF | 0xFF00 | 0xFF0000 gives 0xFFFFFF.
  EXPECT_EQ(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24, 0xFFFFFF);
  EXPECT_EQ(app_type, app_cui);
  EXPECT_EQ(stack_size, 0u);
  EXPECT_EQ(compile_level, 0);
  EXPECT_FALSE(error_already_reported);
  EXPECT_TRUE(output_exe_dir.empty());
  EXPECT_EQ(main_routine_name.view(), "main");
  EXPECT_EQ(trash_value_index, -1);
  EXPECT_TRUE(relocation_section);
  EXPECT_EQ(current_source_file_name, "kept.qx");
  EXPECT_EQ(version_banner.view(), std::string("Compiled by KZR ") + version_text + " - " + build_cpu_name);

  for (TSearchPathList* list : {unit_search_path, include_search_path, library_search_path, object_search_path,
                                framework_search_path, package_search_path}) {
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->is_empty());
  }
  ASSERT_NE(unit_scopes, nullptr);
  ASSERT_NE(link_library_aliases, nullptr);
  ASSERT_NE(link_library_order, nullptr);
  EXPECT_EQ(link_library_aliases->count(), 0);

  // Shutdown must leave null pointers behind, not just empty lists, because the tear-down resets
  // the same globals once more.
  done_globals();
  EXPECT_EQ(unit_search_path, nullptr);
  EXPECT_EQ(package_search_path, nullptr);
  EXPECT_EQ(unit_scopes, nullptr);
  EXPECT_EQ(link_library_aliases, nullptr);
  EXPECT_EQ(link_library_order, nullptr);
}

// ---------------------------------------------------------------------------
// The registry of per-unit procedures.

std::vector<std::string> calls;

// These procedures only log their names in the shared vector, so its content shows both which ones
// ran and in what order. Tests using them clear the vector first.
void init_a() { calls.push_back("init a"); }
void done_a() { calls.push_back("done a"); }
void done_b() { calls.push_back("done b"); }
void init_c() { calls.push_back("init c"); }

TEST_F(GlobalsTest, RegisteredProceduresRunInRegistrationOrderBothTimes) {
  calls.clear();
  record_unit_init_and_done(init_a, done_a);
  record_unit_init_and_done(nullptr, done_b);  // a shutdown without start-up
  record_unit_init_and_done(init_c, nullptr);

  init_globals();
  EXPECT_EQ(calls, (std::vector<std::string>{"init a", "init c"}));
  // The start-up procedures run last, after the settings are in place.
  EXPECT_EQ(initial_settings.enum_packing, 4);

  // Emptied between the two phases so that the next comparison sees the shutdown calls alone. They
  // follow registration order, done a before done b, and are not reversed; the entry without a
  // shutdown procedure is skipped.
  calls.clear();
  done_globals();
  EXPECT_EQ(calls, (std::vector<std::string>{"done a", "done b"}));
}

TEST_F(GlobalsTest, FinalisationForgetsTheRegistryWithoutCallingIt) {
  calls.clear();
  record_unit_init_and_done(init_a, done_a);
  globals_finalisation();
  // With the registry gone, both runs must simply do nothing.
  run_unit_inits();
  run_unit_dones();
  EXPECT_TRUE(calls.empty());
  // Recording after the finalisation creates the registry again.
  record_unit_init_and_done(init_c, nullptr);
  run_unit_inits();
  EXPECT_EQ(calls, (std::vector<std::string>{"init c"}));
}

// ---------------------------------------------------------------------------
// The compiler's own directory.

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array. On failure it returns null and the path stays empty, which users of the class must
    // check.
    char pattern[] = "/tmp/qxc_globals_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made != nullptr) path_ = made;
  }
  ~TempDir() {
    std::error_code ignored;
    // The overload with an error code reports failure without a filesystem exception, which must
    // not leave a destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string make_program(const std::string& name) const {
    std::string file = path_ + "/" + name;
    if (FILE* f = std::fopen(file.c_str(), "w")) std::fclose(f);
    // fopen creates the file without execute permission; chmod adds it, whatever the umask, so
    // that the file can pass as a program in a search along PATH.
    chmod(file.c_str(), 0755);
    return file;
  }

 private:
  std::string path_;
};

TEST_F(GlobalsTest, ExecPathVariableIsNormalisedToATrailingSeparator) {
  // 305 characters long, 306 with the separator. The table below keeps a pointer into this string,
  // so it has to stay unchanged while the cases run.
  const std::string long_dir = "/opt/" + std::string(300, 'd');
  struct {
    const char* value;
    std::string expected;
  } cases[] = {
      {"/opt/qxc/bin", "/opt/qxc/bin/"},
      {"/opt/qxc/bin/", "/opt/qxc/bin/"},
      {"/opt\\qxc", "/opt/qxc/"},
      {long_dir.c_str(), long_dir + "/"},  // kept whole, never cut
  };
  // Points to a different directory, so the expected results can only come from the environment
  // variable, which takes precedence.
  program_path = "/somewhere/else/qxc";
  for (const auto& c : cases) {
    ScopedEnv env("QXC_EXEC_PATH", c.value);
    set_compiler_exe_dir();
    EXPECT_EQ(compiler_exe_dir, c.expected) << c.value;
  }
}

TEST_F(GlobalsTest, DirectoryOfTheProgramPathWithoutExecPath) {
  ScopedEnv env("QXC_EXEC_PATH", nullptr);
  program_path = "/usr/local/bin/qxca64";
  set_compiler_exe_dir();
  EXPECT_EQ(compiler_exe_dir, "/usr/local/bin/");

  // Without a parameter 0 the running executable's own path is taken.
  program_path.clear();
  set_compiler_exe_dir();
  // On Linux this link leads to the running executable, here the test program itself, so the
  // expected directory is wherever the tests were built or installed.
  std::string own = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
  EXPECT_EQ(compiler_exe_dir, own);
}

TEST_F(GlobalsTest, BareProgramNameIsFoundAlongPath) {
  TempDir dir;
  // With an empty path make_program would try to create its file in the root directory.
  ASSERT_FALSE(dir.path().empty());
  dir.make_program("qxc_bare_compiler");
  ScopedEnv exec("QXC_EXEC_PATH", nullptr);
  // Has no directory part, so the directory can only come from the search along PATH.
  program_path = "qxc_bare_compiler";
  {
    // The first entry does not exist, so the search has to go past it to reach the second.
    ScopedEnv path("PATH", ("/nonexistent/qxc:" + dir.path()).c_str());
    set_compiler_exe_dir();
    EXPECT_EQ(compiler_exe_dir, dir.path() + "/");
  }
  {
    ScopedEnv path("PATH", "/nonexistent/qxc");
    set_compiler_exe_dir();
    // A failed search gives an empty string, not a lone separator, and replaces the directory
    // found just before.
    EXPECT_EQ(compiler_exe_dir, "");
  }
}

// ---------------------------------------------------------------------------
// Alignment helpers and switch queries.

TEST_F(GlobalsTest, AlignmentHelpersBoundByTheCurrentLimits) {
  // The results are those of applying the maximum first and the minimum second. For limits 16 and
  // 4 and a wanted 8, the maximum lowers 8 to 4 and the minimum then raises it to 16; the other
  // order would end at 4.
  struct {
    std::int32_t min, max, wanted;
    std::int8_t expected;
  } cases[] = {
      {0, 0, 8, 8},    // no limits
      {4, 0, 2, 4},    // raised to the minimum
      {4, 0, 8, 8},
      {0, 4, 8, 4},    // lowered to the maximum
      {0, 4, 2, 2},
      {2, 8, 16, 8},
      {2, 8, 1, 2},
      {16, 4, 8, 16},  // the minimum wins over a smaller maximum
  };
  for (const auto& c : cases) {
    // Clearing all limits first leaves only one pair in force, which proves that the constant and
    // variable helpers do not read each other's limits.
    current_settings.alignment = talignmentinfo{};
    current_settings.alignment.const_align_min = c.min;
    current_settings.alignment.const_align_max = c.max;
    EXPECT_EQ(bound_constant_alignment(c.wanted), c.expected) << c.min << " " << c.max << " " << c.wanted;
    EXPECT_EQ(bound_variable_alignment(c.wanted), c.wanted);  // the variable limits are unset

    current_settings.alignment = talignmentinfo{};
    current_settings.alignment.var_align_min = c.min;
    current_settings.alignment.var_align_max = c.max;
    EXPECT_EQ(bound_variable_alignment(c.wanted), c.expected);
    EXPECT_EQ(bound_constant_alignment(c.wanted), c.wanted);
  }
}

TEST_F(GlobalsTest, AlignmentOfASizeIsItsClassBounded) {
  current_settings.alignment = talignmentinfo{};
  current_settings.alignment.const_align_max = 8;
  current_settings.alignment.var_align_min = 4;
  // The class is the size rounded up to a power of two, at most 32, and the limits apply
  // afterwards. Size 12 has class 16: the constant maximum lowers it to 8, while for variables it
  // stays 16. Size 1 has class 1, raised to 4 for variables. Size 100 gives 32 for variables
  // although they have no maximum here.
  struct {
    std::int64_t size;
    std::int8_t constant, variable;
  } cases[] = {{1, 1, 4}, {2, 2, 4}, {3, 4, 4}, {5, 8, 8}, {12, 8, 16}, {100, 8, 32}};
  for (const auto& c : cases) {
    EXPECT_EQ(bounded_constant_alignment_of_size(c.size), c.constant) << c.size;
    EXPECT_EQ(bounded_variable_alignment_of_size(c.size), c.variable) << c.size;
  }
}

TEST_F(GlobalsTest, FloatConstantErrorsFollowTheLocalSwitch) {
  // Starts from an empty set, so the one switch included below is the only thing that can change
  // the answer.
  current_settings.local_switches = tlocalswitches{};
  EXPECT_FALSE(float_constant_errors_enabled());
  current_settings.local_switches.include(cs_ieee_errors);
  EXPECT_TRUE(float_constant_errors_enabled());
}

TEST_F(GlobalsTest, FunctionDescriptorsOnPowerPcWithoutElfV2) {
  // Both fields matter. On 64-bit PowerPC Linux the default ABI counts as using descriptors and
  // only ELFv2 turns them off, while 32-bit PowerPC uses them on AIX but not on Linux. The AIX row
  // with ELFv2 shows that the ABI decides there too.
  struct {
    tsystem system;
    tabi abi;
    bool expected;
  } cases[] = {
      {system_powerpc64_linux, abi_default, true},  {system_powerpc64_linux, abi_powerpc_sysv, true},
      {system_powerpc64_linux, abi_powerpc_elfv2, false}, {system_powerpc_aix, abi_powerpc_aix, true},
      {system_powerpc64_aix, abi_powerpc_aix, true}, {system_powerpc64_aix, abi_powerpc_elfv2, false},
      {system_aarch64_linux, abi_default, false},   {system_powerpc_linux, abi_default, false},
  };
  for (const auto& c : cases) {
    // Only these two fields are replaced; the rest of the target stays that of the host chosen in
    // the set-up.
    target_system.system = c.system;
    target_system.abi = c.abi;
    EXPECT_EQ(target_uses_function_descriptors(), c.expected) << int(c.system) << " " << int(c.abi);
  }
}

}  // namespace
