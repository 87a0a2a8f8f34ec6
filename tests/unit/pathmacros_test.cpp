// Tests of path-macro expansion, the name tables, the date, time and GUID
// texts, the double tests and the weighted link-string map.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/classes/cclasses.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "link/targets_init.h"

#include "test_support.h"

using namespace qxc;

namespace {

using qxc_test::ScopedEnv;

// The expansion and the name tables read global state: target and host system, settings and
// features. Each test gets that state built anew and may change it freely, since TearDown resets
// it.
class PathMacrosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    utilroutines_initialisation();
    reset_systems_state();
    systems_initialisation();
    init_target_units();
    select_host_as_target();
    reset_messageout_state();
    reset_globals_state();
    // The settings start as a copy of the defaults. $KZRSUBARCH reads initial_settings, so a test
    // can change the processor type there without touching default_settings.
    initial_settings = default_settings;
    // Switches on the whole range from f_heap to f_unicodestring, so the feature test has
    // something to switch off at both ends.
    features.include_range(f_heap, f_unicodestring);
  }
  void TearDown() override {
    reset_globals_state();
    reset_systems_state();
  }

  // The parameter is a copy because expand_path_macros edits its argument in place; this lets a
  // test pass a literal and compare the result.
  static std::string expanded(std::string text) {
    expand_path_macros(text);
    return text;
  }
};

// ---------------------------------------------------------------------------
// Path macros.

#if defined(QXC_CPU_AARCH64)
constexpr const char* default_subarch = "armv8";
#elif defined(QXC_CPU_I386)
// The text expected for $KZRSUBARCH under the default processor type of this build, in lower case.
constexpr const char* default_subarch = "pentium";
#elif defined(QXC_CPU_POWERPC64)
constexpr const char* default_subarch = "970";
#endif

TEST_F(PathMacrosTest, CompilerMacrosAreReplacedInAnyCase) {
  // The expected texts are built from the compiler's own constants, so the table holds for each
  // processor the compiler is built for.
  const std::string version = version_text;
  const std::string cpu = build_cpu_name;
  const std::string abi = lowercase_ansistring(abi_info[target_system.abi].name.view());
  struct {
    const char* text;
    std::string expected;
  } cases[] = {
      {"$KZRVERSION", version},
      {"$kzrversion", version},
      {"$KzrFullVersion", version},
      {"/usr/lib/kzr/$KZRVERSION/units/$KZRTARGET/", "/usr/lib/kzr/" + version + "/units/" + cpu + "-linux/"},
      {"$KZRDATE", build_date_text},
      {"$KZRCPU-$kzros", cpu + "-linux"},
      {"$KZRSUBARCH", default_subarch},
      {"$KZRABI", abi},
      {"$KZRMEMORYMODEL", "flat"},
      {"$KZRCPU $KZRCPU", cpu + " " + cpu},
      {"no macros here", "no macros here"},
  };
  for (const auto& c : cases) EXPECT_EQ(expanded(c.text), c.expected) << c.text;
}

// The flag on either side is enough: target alone and host alone both give "linux". Only with both
// flags clear does the processor name come in front.
TEST_F(PathMacrosTest, TargetMacroIsTheShortNameOnEightDotThreeSystems) {
  target_system.flags.include(tf_use_8_3);
  EXPECT_EQ(expanded("$KZRTARGET"), "linux");
  target_system.flags.exclude(tf_use_8_3);
  host_system.flags.include(tf_use_8_3);
  EXPECT_EQ(expanded("$KZRTARGET"), "linux");
  host_system.flags.exclude(tf_use_8_3);
  EXPECT_EQ(expanded("$KZRTARGET"), std::string(build_cpu_name) + "-linux");
}

TEST_F(PathMacrosTest, SubarchFollowsTheInitialProcessorType) {
  // The name of cpu_none is empty, so the macro is replaced by nothing. The brackets show that it
  // was really removed and not left in place.
  initial_settings.cpu_type = cpu_none;
  EXPECT_EQ(expanded("[$KZRSUBARCH]"), "[]");
}

TEST_F(PathMacrosTest, EnvironmentVariablesBetweenDollarSigns) {
  ScopedEnv home("QXCT_HOME", "/home/user");
  ScopedEnv other("QXCT_OTHER", "x");
  // A null value makes ScopedEnv remove the variable, so the test does not depend on the
  // environment it is started in.
  ScopedEnv unset("QXCT_UNSET", nullptr);
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"$QXCT_HOME$/lib", "/home/user/lib"},
      {"$QXCT_HOME$:$QXCT_OTHER$:$QXCT_HOME$", "/home/user:x:/home/user"},
      // The replacement takes every spelling of the reference.
      {"$QXCT_HOME$ $qxct_home$", "/home/user /home/user"},
      // An unset first reference keeps itself and every later one.
      {"a/$QXCT_UNSET$/$QXCT_HOME$", "a/$QXCT_UNSET$/$QXCT_HOME$"},
      {"$QXCT_HOME$/$QXCT_UNSET$/$QXCT_OTHER$", "/home/user/$QXCT_UNSET$/$QXCT_OTHER$"},
      // A single dollar sign ends the expansion.
      {"$QXCT_HOME", "$QXCT_HOME"},
      {"price $5", "price $5"},
  };
  // In the fifth case HOME is replaced first, then the unset name stops the expansion, so OTHER
  // stays as written although it has a value.
  for (const auto& c : cases) EXPECT_EQ(expanded(c.text), c.expected) << c.text;
}

TEST_F(PathMacrosTest, VariablesThatReferThemselvesStop) {
  ScopedEnv loop("QXCT_LOOP", "x$QXCT_LOOP$");
  // The value brings the same reference in again. It is not replaced a second time, so the result
  // holds one "x" and the expansion ends.
  EXPECT_EQ(expanded("$QXCT_LOOP$"), "x$QXCT_LOOP$");
  ScopedEnv a("QXCT_A", "[$QXCT_B$]");
  ScopedEnv b("QXCT_B", "($QXCT_A$)");
  // A becomes "[$QXCT_B$]", then B gives "[($QXCT_A$)]". A has been replaced before, so its second
  // appearance stays as text.
  EXPECT_EQ(expanded("$QXCT_A$"), "[($QXCT_A$)]");
  // A value that names another variable is expanded in turn.
  ScopedEnv c("QXCT_C", "$QXCT_D$/c");
  ScopedEnv d("QXCT_D", "/d");
  EXPECT_EQ(expanded("$QXCT_C$"), "/d/c");
}

TEST_F(PathMacrosTest, LongTextsAndValuesAreNotCut) {
  // The name has 305 characters, the value 401 and the prefix 260. Each is longer than the 255
  // that a length byte can count, so a short string anywhere on the way would cut the result.
  const std::string long_name = "QXCT_" + std::string(300, 'N');
  const std::string long_value = "/" + std::string(400, 'v');
  ScopedEnv var(long_name.c_str(), long_value.c_str());
  const std::string prefix(260, 'p');
  EXPECT_EQ(expanded(prefix + "$" + long_name + "$/end"), prefix + long_value + "/end");
}

TEST_F(PathMacrosTest, EnvironmentVariableValueIsNilWhenUnset) {
  ScopedEnv set("QXCT_SET", "");
  ScopedEnv unset("QXCT_UNSET", nullptr);
  // A variable that is set but empty gives an empty string, and only a missing one gives null;
  // callers can tell the two apart.
  ASSERT_NE(environment_variable_value("QXCT_SET"), nullptr);
  EXPECT_STREQ(environment_variable_value("QXCT_SET"), "");
  EXPECT_EQ(environment_variable_value("QXCT_UNSET"), nullptr);
}

// ---------------------------------------------------------------------------
// Name tables.

TEST_F(PathMacrosTest, CallingConventionByName) {
  struct {
    const char* name;
    std::optional<tproccalloption> expected;
  } cases[] = {
      {"default", pocall_stdcall},  {"DEFAULT", pocall_stdcall}, {"cdecl", pocall_cdecl},
      {"CppDecl", pocall_cppdecl},  {"OLDKZRCALL", pocall_oldkzrcall}, {"register", pocall_register},
      {"sysv_abi_cdecl", pocall_sysv_abi_cdecl}, {"VECTORCALL", pocall_vectorcall},
      {"", std::nullopt},           {"INTERNPROC", std::nullopt}, {"SYSCALL", std::nullopt},
      {"NONE", std::nullopt},       {"stdcal", std::nullopt},
  };
  // Case does not matter, but the whole name has to match: "stdcal" is refused. INTERNPROC,
  // SYSCALL and NONE are refused too, so a user cannot select them by name.
  for (const auto& c : cases) {
    tproccalloption value = pocall_none;
    EXPECT_EQ(calling_convention_by_name(c.name, value), c.expected.has_value()) << c.name;
    if (c.expected) {
      EXPECT_EQ(value, *c.expected) << c.name;
    }
  }
  EXPECT_STREQ(calling_convention_names[pocall_stdcall], "STDCALL");
  EXPECT_STREQ(calling_convention_names[pocall_vectorcall], "VECTORCALL");
  // Holds the length constant to the table: a longer name added later fails here.
  for (const char* name : calling_convention_names) EXPECT_LE(std::string(name).size(), calling_convention_name_length);
}

TEST_F(PathMacrosTest, AbiByNameAcceptsTheBuildsAbis) {
  struct {
    const char* name;
    tabi value;
    // Which builds accept the name. EABI and EABIHF are accepted by none of the three.
    bool aarch64, i386, powerpc64;
  } cases[] = {
      {"default", abi_default, true, true, true},
      {"SYSV", abi_powerpc_sysv, false, false, true},
      {"aix", abi_powerpc_aix, false, false, true},
      {"Darwin", abi_powerpc_darwin, false, false, true},
      {"ELFV2", abi_powerpc_elfv2, false, false, true},
      {"EABI", abi_eabi, false, false, false},
      {"EABIHF", abi_eabihf, false, false, false},
      {"AARCH64IOS", abi_aarch64_darwin, true, false, false},
      {"linux386_sysv", abi_i386_dynalignedstack, false, true, false},
  };
  for (const auto& c : cases) {
    const bool supported = build_cpu == tbuild_cpu::aarch64 ? c.aarch64
                           : build_cpu == tbuild_cpu::i386  ? c.i386
                                                            : c.powerpc64;
    // Starts as abi_eabi, which no build accepts, so a call that returned true without storing a
    // value would be noticed.
    tabi value = abi_eabi;
    EXPECT_EQ(abi_by_name(c.name, value), supported) << c.name;
    if (supported) {
      EXPECT_EQ(value, c.value) << c.name;
    }
  }
  tabi value = abi_default;
  EXPECT_FALSE(abi_by_name("", value));
  EXPECT_FALSE(abi_by_name("NOSUCHABI", value));
}

TEST_F(PathMacrosTest, OldWin32GnuAbiOnlyForTheWin32Target) {
  tabi value = abi_default;
  if (build_cpu != tbuild_cpu::i386) {
    // Other builds do not know the name at all, so the value stays as it was.
    EXPECT_FALSE(abi_by_name("OLDWIN32GNU", value));
    EXPECT_EQ(value, abi_default);
    return;
  }
  // Stored, but refused for another target.
  EXPECT_FALSE(abi_by_name("OLDWIN32GNU", value));
  // A false result does not mean that the value is unchanged: the name was found and stored before
  // the target was looked at. A caller has to go by the result.
  EXPECT_EQ(value, abi_old_win32_gnu);
  // The answer depends on the current target system, so the same name is accepted once the target
  // is Win32.
  target_system.system = system_i386_Win32;
  value = abi_default;
  EXPECT_TRUE(abi_by_name("oldwin32gnu", value));
  EXPECT_EQ(value, abi_old_win32_gnu);
}

#if defined(QXC_CPU_AARCH64)
// The processor names come in mixed spellings because they match in any case; the FPU names are
// all in upper case because those are compared as given.
const std::vector<std::pair<const char*, tcputype>> cpu_names_of_build = {{"ARMV8", cpu_armv8}, {"armv8", cpu_armv8}};
const std::vector<std::pair<const char*, tfputype>> fpu_names_of_build = {{"VFP", fpu_vfp}};
const char* const fpu_lower_name = "vfp";
#elif defined(QXC_CPU_I386)
const std::vector<std::pair<const char*, tcputype>> cpu_names_of_build = {
    {"80386", cpu_386},        {"80486", cpu_486},       {"PENTIUM", cpu_Pentium},   {"pentium2", cpu_Pentium2},
    {"PENTIUM3", cpu_Pentium3}, {"PENTIUM4", cpu_Pentium4}, {"PentiumM", cpu_PentiumM}, {"COREI", cpu_core_i},
    {"COREAVX", cpu_core_avx}, {"coreavx2", cpu_core_avx2}};
const std::vector<std::pair<const char*, tfputype>> fpu_names_of_build = {
    {"X87", fpu_x87},     {"SSE", fpu_sse},     {"SSE2", fpu_sse2}, {"SSE3", fpu_sse3}, {"SSSE3", fpu_ssse3},
    {"SSE41", fpu_sse41}, {"SSE42", fpu_sse42}, {"AVX", fpu_avx},   {"AVX2", fpu_avx2}};
// A name from the table above in lower case, used to show that the FPU lookup refuses it.
const char* const fpu_lower_name = "sse2";
#elif defined(QXC_CPU_POWERPC64)
const std::vector<std::pair<const char*, tcputype>> cpu_names_of_build = {{"970", cpu_ppc970}};
const std::vector<std::pair<const char*, tfputype>> fpu_names_of_build = {{"SOFT", fpu_soft},
                                                                           {"STANDARD", fpu_standard}};
const char* const fpu_lower_name = "soft";
#endif

TEST_F(PathMacrosTest, ProcessorAndFpuTypesByName) {
  for (const auto& [name, expected] : cpu_names_of_build) {
    tcputype value = cpu_none;
    EXPECT_TRUE(cpu_type_by_name(name, value)) << name;
    EXPECT_EQ(value, expected) << name;
    tsettings s = default_settings;
    // Cleared first, because the default type may already be the expected one and would hide a
    // call that stores nothing.
    s.cpu_type = cpu_none;
    EXPECT_TRUE(set_cpu_type_by_name(name, s));
    EXPECT_EQ(s.cpu_type, expected);
  }
  for (const auto& [name, expected] : fpu_names_of_build) {
    tfputype value = fpu_none;
    EXPECT_TRUE(fpu_type_by_name(name, value)) << name;
    EXPECT_EQ(value, expected) << name;
  }
  tcputype cpu = cpu_none;
  EXPECT_FALSE(cpu_type_by_name("", cpu));  // the empty entry never matches
  EXPECT_FALSE(cpu_type_by_name("CORTEXA53", cpu));
  tsettings s = default_settings;
  EXPECT_FALSE(set_cpu_type_by_name("CORTEXA53", s));
  // A refused name leaves the settings as they were.
  EXPECT_EQ(s.cpu_type, default_settings.cpu_type);
  tfputype fpu = fpu_none;
  EXPECT_FALSE(fpu_type_by_name("", fpu));
  EXPECT_FALSE(fpu_type_by_name(fpu_lower_name, fpu));  // compared as given
  // The entries for "none" are empty strings, so a plain comparison would find them for an empty
  // name. The lookups have to refuse that name themselves.
  EXPECT_EQ(cpu_type_names[cpu_none][0], '\0');
  EXPECT_EQ(fpu_type_names[fpu_none][0], '\0');
}

TEST_F(PathMacrosTest, ControllerTypesAreAlwaysNone) {
  tcontrollertype value = ct_none;
  // Unlike the other lookups this one accepts a name that has no type, and even an empty one; the
  // value is ct_none afterwards.
  EXPECT_TRUE(controller_type_by_name("ATMEGA128", value));
  EXPECT_TRUE(controller_type_by_name("", value));
  EXPECT_EQ(value, ct_none);
}

TEST_F(PathMacrosTest, FeaturesAreSwitchedByName) {
  EXPECT_TRUE(set_feature_by_name("NOHEAP"));
  EXPECT_FALSE(features.contains(f_heap));
  // Feature names are compared exactly, so lower case is refused both with and without the prefix.
  EXPECT_FALSE(set_feature_by_name("noheap"));
  EXPECT_FALSE(set_feature_by_name("heap"));
  EXPECT_TRUE(set_feature_by_name("HEAP"));
  EXPECT_TRUE(features.contains(f_heap));
  EXPECT_TRUE(set_feature_by_name("NOUNICODESTRINGS"));
  EXPECT_FALSE(features.contains(f_unicodestring));
  EXPECT_TRUE(features.contains(f_resources));
  // A leading "NO" is taken off once and the rest has to be a feature. "NO" leaves an empty name,
  // and "NONOHEAP" leaves "NOHEAP", which is not a feature.
  EXPECT_FALSE(set_feature_by_name("NO"));
  EXPECT_FALSE(set_feature_by_name(""));
  EXPECT_FALSE(set_feature_by_name("NONOHEAP"));
  EXPECT_STREQ(feature_names[f_init_final], "INITFINAL");
  EXPECT_STREQ(feature_names[f_objectivec1], "OBJECTIVEC1");
}

TEST_F(PathMacrosTest, FloatConstantPrecisionFromText) {
  struct {
    const char* text;
    std::optional<tfloattype> expected;
  } cases[] = {
      {"DEFAULT", s32real}, {"default", s32real}, {"32", s32real},     {"64", s64real},
      {"80", std::nullopt}, {"16", std::nullopt}, {"", std::nullopt}, {"single", std::nullopt},
      {"32x", std::nullopt},
  };
  for (const auto& c : cases) {
    // Starts as s80real, which no case expects, so a value that was not stored shows up. The text
    // "80" is refused although that type exists.
    tfloattype value = s80real;
    EXPECT_EQ(float_constant_precision_from_text(c.text, value), c.expected.has_value()) << c.text;
    if (c.expected) {
      EXPECT_EQ(value, *c.expected) << c.text;
    }
  }
}

// ---------------------------------------------------------------------------
// Dates and times.

TEST_F(PathMacrosTest, TwoDigitText) {
  // Two digits are the least, not the most: 7 gets a leading zero, while 2024 keeps all four
  // digits.
  struct {
    std::int64_t n;
    const char* expected;
  } cases[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {59, "59"}, {2024, "2024"}};
  for (const auto& c : cases) EXPECT_EQ(two_digit_text(c.n).view(), c.expected) << c.n;
}

// Today's date in the local time zone, written like the text under test. tm_year counts from 1900
// and tm_mon from 0, hence the two additions.
shortstring local_today() {
  time_t now = time(nullptr);
  struct tm t{};
  localtime_r(&now, &t);
  // Large enough for any three int values: 11 characters each at most, two slashes and the final
  // zero make 36.
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return shortstring(buffer);
}

TEST_F(PathMacrosTest, ReproducibleDateFollowsSourceDateEpoch) {
  // A given epoch is turned into a UTC date, or "0" would be the day before in zones west of
  // Greenwich. Days are rounded down: -86400 is the first second of 1969/12/31, and -86401, one
  // second earlier, must give 12/30, where rounding towards zero would still give 12/31.
  struct {
    const char* epoch;
    std::optional<std::string> expected;  // nullopt: today
  } cases[] = {
      {"0", "1970/01/01"},
      {"1700000000", "2023/11/14"},
      {"951782400", "2000/02/29"},
      {"-1", "1969/12/31"},
      {"-86400", "1969/12/31"},
      {"-86401", "1969/12/30"},
      {"253402300799", "9999/12/31"},
      {nullptr, std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    ScopedEnv env("SOURCE_DATE_EPOCH", c.epoch);
    // Read before the call and once more after it, so the text has to equal one of the two even if
    // the day changes in between.
    shortstring today = local_today();
    shortstring text = reproducible_date_text();
    if (c.expected) {
      EXPECT_EQ(text.view(), *c.expected) << c.epoch;
    } else {
      // Around midnight the date may move on between the two readings.
      shortstring after = local_today();
      EXPECT_TRUE(text == today || text == after) << (c.epoch ? c.epoch : "(unset)") << " " << text.view();
    }
  }
}

TEST_F(PathMacrosTest, MalformedSourceDateEpochIsAClearFatalMessage) {
  // The whole text has to be a decimal number: trailing letters, a leading blank and a hexadecimal
  // prefix are refused. The last one has 20 digits and exceeds the 64-bit maximum of
  // 9223372036854775807.
  for (const char* epoch : {"soon", "12abc", " 12", "0x10", "99999999999999999999"}) {
    ScopedEnv env("SOURCE_DATE_EPOCH", epoch);
    // The message goes to standard output before the abort is thrown, so the capture has to be
    // open before the call and is read after it.
    testing::internal::CaptureStdout();
    EXPECT_THROW(reproducible_date_text(), ECompilerAbort) << epoch;
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find(std::string("malformed parameter: SOURCE_DATE_EPOCH=") + epoch), std::string::npos)
        << output;
    // Clears what the fatal message left behind, so that each text is tried from the same state.
    reset_messageout_state();
  }
}

TEST_F(PathMacrosTest, UnixSecondsToDate) {
  // The result counts days from 30 December 1899, and 1970/01/01 is day 25569. The part after the
  // point is the time of day and is counted away from zero in negative dates too: plain division
  // would give -0.25 for the case of -1.75, where 0.75 stands for 18:00.
  struct {
    std::int64_t seconds;
    double expected;
  } cases[] = {
      {0, 25569.0},
      {86400, 25570.0},
      {43200, 25569.5},
      {-86400, 25568.0},
      // 29 December 1899 at 18:00 lies a quarter day before the day zero:
      // one whole day back, then three quarters of that day.
      {-25569LL * 86400 - 21600, -1.75},
      {-25569LL * 86400 - 86400, -1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(unix_seconds_to_date(c.seconds), c.expected) << c.seconds;
}

TEST_F(PathMacrosTest, FileTimeText) {
  {
    // The texts are in local time, so the zone is fixed to UTC for the exact comparisons. The C
    // library takes over a changed TZ when tzset is called.
    ScopedEnv tz("TZ", "UTC0");
    tzset();
    // -1 is the mark for a missing file; 0 is an ordinary time, the start of 1970.
    EXPECT_EQ(format_file_time(-1).view(), "Not Found");
    EXPECT_EQ(format_file_time(0).view(), "1970/01/01 00:00:00");
    EXPECT_EQ(format_file_time(1700000000).view(), "2023/11/14 22:13:20");
  }
  // The block has ended and TZ has its old value back, so the library is told again before the
  // current time is read.
  tzset();
  shortstring now = current_time_text();
  // The form is hh:mm:ss. Short strings count from 1, so the colons are characters 3 and 6.
  ASSERT_EQ(now.length(), 8);
  EXPECT_EQ(now[3], ':');
  EXPECT_EQ(now[6], ':');
}

// ---------------------------------------------------------------------------
// GUIDs and doubles.

TEST_F(PathMacrosTest, GuidTextsRoundTrip) {
  tguid g{};
  ASSERT_TRUE(parse_guid_text("{00112233-4455-6677-8899-aabbccddeeff}", g));
  // The first three groups are read as numbers. The last two are taken byte by byte in the order
  // of the text, so "8899" gives 0x88 and then 0x99.
  EXPECT_EQ(g.data1, 0x00112233u);
  EXPECT_EQ(g.data2, 0x4455u);
  EXPECT_EQ(g.data3, 0x6677u);
  const std::uint8_t data4[8] = {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g.data4[i], data4[i]) << i;
  // Input is accepted in lower case, output is in upper case.
  EXPECT_EQ(format_guid(g).view(), "{00112233-4455-6677-8899-AABBCCDDEEFF}");

  tguid back{};
  ASSERT_TRUE(parse_guid_text(format_guid(g).view(), back));
  EXPECT_EQ(back, g);

  tguid zero;
  // Filled with a pattern first, so the test sees that an empty text counts as valid and clears
  // every field.
  std::memset(&zero, 0x5A, sizeof zero);
  EXPECT_TRUE(parse_guid_text("", zero));
  EXPECT_EQ(zero, tguid{});
}

TEST_F(PathMacrosTest, MalformedGuidTextsAreRefused) {
  const char* cases[] = {
      "{00112233-4455-6677-8899-AABBCCDDEEF}",    // too short
      "{00112233-4455-6677-8899-AABBCCDDEEFF0}",  // too long
      "(00112233-4455-6677-8899-AABBCCDDEEFF)",   // no braces
      "{00112233-4455-6677-8899-AABBCCDDEEFF ",
      "{001122334-455-6677-8899-AABBCCDDEEFF}",   // dash out of place
      "{00112233-4455-6677-8899_AABBCCDDEEFF}",
      "{0011223G-4455-6677-8899-AABBCCDDEEFF}",   // not a digit
      "{00112233-4455-6677-88 9-AABBCCDDEEFF}",
      "{00112233-4455-6677-8899-AABBCCDDEEFX}",
  };
  // A well-formed text has 38 characters: two braces, four dashes and 32 digits. The first two
  // cases have 37 and 39; the others have the right length and fail on a single rule each.
  for (const char* text : cases) {
    tguid g{};
    g.data1 = 7;
    EXPECT_FALSE(parse_guid_text(text, g)) << text;
  }
}

// The sign comes from the sign bit, not from a comparison: -0.0 equals 0.0 and a NaN compares as
// neither smaller nor larger, yet each has a sign here.
TEST_F(PathMacrosTest, DoubleTests) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    double x;
    bool finite;
    std::int32_t sign;
  } cases[] = {
      {0.0, true, 1},   {-0.0, true, -1},  {1.5, true, 1},   {-2.0, true, -1},
      {std::numeric_limits<double>::max(), true, 1},
      {std::numeric_limits<double>::denorm_min(), true, 1},
      {inf, false, 1},  {-inf, false, -1}, {nan, false, 1},  {-nan, false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_finite_double(c.x), c.finite) << c.x;
    EXPECT_EQ(double_sign(c.x), c.sign) << c.x;
  }
}

// ---------------------------------------------------------------------------
// TLinkStrMap.

std::vector<std::string> keys_of(const TLinkStrMap& map) {
  // The keys are listed by index, so comparing the result checks the order of the entries as well
  // as their names.
  std::vector<std::string> keys;
  for (std::int32_t i = 0; i < map.count(); ++i) keys.push_back(map.entry_at(i).key);
  return keys;
}

TEST_F(PathMacrosTest, LinkStrMapKeepsTheFirstEntryOfAKey) {
  TLinkStrMap map;
  map.add_entry("c", "libc", 10);
  // A key that is already there keeps both its value and its weight; the new ones are dropped.
  map.add_entry("c", "other", 20);
  map.add_entry("C", "upper", 30);  // keys are compared exactly
  ASSERT_EQ(map.count(), 2);
  EXPECT_EQ(map.value_of("c"), "libc");
  EXPECT_EQ(map.entry_at(0).weight, 10);
  EXPECT_EQ(map.index_of("C"), 1);
  EXPECT_EQ(map.index_of("x"), -1);
  // An absent key gives an empty value, just as an entry without a value does. index_of tells them
  // apart, with -1 for the absent one.
  EXPECT_EQ(map.value_of("x"), "");
  map.set_weight("c", 5);
  map.set_weight("x", 99);  // absent: nothing
  EXPECT_EQ(map.entry_at(0).weight, 5);
  EXPECT_EQ(map.count(), 2);
  // Valid indexes run from 0 to count() - 1, here 0 and 1.
  EXPECT_THROW(map.entry_at(2), EListError);
  EXPECT_THROW(map.entry_at(-1), EListError);
}

TEST_F(PathMacrosTest, LinkStrMapTexts) {
  TLinkStrMap map;
  // The text is split at the equals sign and the value is kept whole, comma included; it is taken
  // apart only when a list is expanded.
  EXPECT_TRUE(map.add_key_value_text("c=c,gcc"));
  EXPECT_TRUE(map.add_key_value_text("m="));
  EXPECT_FALSE(map.add_key_value_text("novalue"));
  EXPECT_TRUE(map.add_key_weight_text("pthread=200"));
  EXPECT_TRUE(map.add_key_weight_text("dl=-5"));
  // A weight has to be a number, so an empty one is refused, although "m=" is fine as a key with
  // an empty value. Refused texts add no entry, as the four keys below show.
  EXPECT_FALSE(map.add_key_weight_text("x=abc"));
  EXPECT_FALSE(map.add_key_weight_text("y="));
  EXPECT_FALSE(map.add_key_weight_text("z"));
  EXPECT_EQ(keys_of(map), (std::vector<std::string>{"c", "m", "pthread", "dl"}));
  EXPECT_EQ(map.value_of("c"), "c,gcc");
  // Entries added by key and value get the weight 1000; explicit weights such as 900 or 1050 move
  // a library before or behind those.
  EXPECT_EQ(map.entry_at(0).weight, 1000);
  EXPECT_EQ(map.entry_at(1).value, "");
  EXPECT_EQ(map.entry_at(2).weight, 200);
  EXPECT_EQ(map.entry_at(2).value, "");
  EXPECT_EQ(map.entry_at(3).weight, -5);

  TLinkStrMap list;
  // Four names give three entries: the second "a" is dropped like any repeated key.
  list.add_comma_list("a,,b,a", 7);  // the empty name is one entry too
  EXPECT_EQ(keys_of(list), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(list.entry_at(2).weight, 7);
}

TEST_F(PathMacrosTest, LinkStrMapSortsByAscendingWeight) {
  TLinkStrMap map;
  const std::pair<const char*, std::int32_t> entries[] = {{"e", 50}, {"a", 10}, {"d", 40}, {"b", 20}, {"c", 30}};
  for (const auto& [key, weight] : entries) map.add_entry(key, "", weight);
  map.sort_by_weight();
  EXPECT_EQ(keys_of(map), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  for (std::int32_t i = 1; i < map.count(); ++i) EXPECT_LE(map.entry_at(i - 1).weight, map.entry_at(i).weight);
}

TEST_F(PathMacrosTest, LinkerReordersAndRenamesLibraries) {
  // The way the linker uses the two maps on its list of libraries.
  TLinkStrMap aliases;
  // One library becomes two: "c" stands for itself followed by "gcc_s". The name is not expanded
  // again, or this would not end.
  aliases.add_key_value_text("c=c,gcc_s");
  aliases.add_key_value_text("pthread=pthread_nonshared");
  TLinkStrMap order;
  order.add_key_weight_text("c=1050");
  order.add_key_weight_text("gcc_s=1060");
  order.add_key_weight_text("m=900");

  TCmdStrList libraries;
  for (const char* name : {"c", "m", "pthread", "dl"}) libraries.append_string(name);
  TLinkStrMap work;
  // Moves the names out of the list in their order and puts the aliases in place of the names that
  // have one; "m" and "dl" have none and go over as they are.
  aliases.expand_list(libraries, work);
  EXPECT_TRUE(libraries.is_empty());
  EXPECT_EQ(keys_of(work), (std::vector<std::string>{"c", "gcc_s", "m", "pthread_nonshared", "dl"}));
  for (std::int32_t i = 0; i < work.count(); ++i) {
    EXPECT_EQ(work.entry_at(i).weight, 1000);
    EXPECT_EQ(work.entry_at(i).value, "");
  }
  // Has to come after the expansion, because "gcc_s" is in the map only since then. Names that the
  // order does not mention keep 1000, so the weights are now c 1050, gcc_s 1060, m 900,
  // pthread_nonshared 1000 and dl 1000.
  work.update_weights(order);
  work.sort_by_weight();
  ASSERT_EQ(work.count(), 5);
  // The two entries of weight 1000 lie at indexes 1 and 2; their order is left open here.
  EXPECT_EQ(work.entry_at(0).key, "m");
  EXPECT_EQ(work.entry_at(3).key, "c");
  EXPECT_EQ(work.entry_at(4).key, "gcc_s");
  EXPECT_EQ(work.entry_at(3).weight, 1050);
}

}  // namespace
