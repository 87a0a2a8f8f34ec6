// Path-macro expansion, the name tables of the options and directives, date,
// time and GUID texts, double tests and the weighted link-string map.
#include <time.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"

namespace qxc {

namespace {

// A decimal integer with an optional sign and nothing else; false when the
// text is no such number or the value leaves [lo, hi].
bool decimal_to_int64(std::string_view text, std::int64_t lo, std::int64_t hi, std::int64_t& value) {
  // The caller's value is written only on success, so a failed conversion leaves it as it was.
  // Spaces, a lone sign and empty text all fail.
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  // Accumulate negatively so that the lowest 64-bit value fits.
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    int digit = c - '0';
    // Tested before the multiplication, because signed overflow is undefined. The quotient
    // truncates toward zero: with v at -922337203685477580 a digit 8 still passes and gives
    // exactly INT64_MIN, while a digit 9 is refused.
    if (v < (INT64_MIN + digit) / 10) return false;
    v = v * 10 - digit;
  }
  if (!negative) {
    // INT64_MIN has no positive counterpart, so 9223372036854775808 without a minus sign is
    // refused here rather than negated.
    if (v == INT64_MIN) return false;
    v = -v;
  }
  if (v < lo || v > hi) return false;
  value = v;
  return true;
}

// Floor division for the day of a time in seconds.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  // C++ division truncates toward zero, so a quotient with a remainder and operands of unlike sign
  // is one too high. For -1 / 86400 the quotient 0 becomes -1, which puts the last second of 1969
  // in the day before day 0.
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The year is 64 bits wide because a day count taken from any 64-bit number of seconds can lie far
// outside the 32-bit years.
struct tcivil_date {
  std::int64_t year;
  std::int32_t month;
  std::int32_t day;
};

// The proleptic Gregorian date of a day counted from 1 January 1970.
tcivil_date civil_from_days(std::int64_t days) {
  // Moves day 0 from 1 January 1970 to 1 March of year 0. With years starting in March the leap
  // day comes last, so the month arithmetic below needs no leap-year case.
  days += 719468;
  // The calendar repeats every 400 years, which are 146097 days. Floor division keeps the day
  // within the era non-negative for dates before year 0 as well. Day 0 of 1970 gives 719468, so
  // era 4 and day 135080 of that era.
  const std::int64_t era = floor_div(days, 146097);
  const std::int64_t doe = days - era * 146097;                                 // [0, 146096]
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);             // [0, 365]
  // Months are counted from March as 0. Continuing the example, year 369 of the era and day 306 of
  // that year give mp 10, which is January, and day 1.
  const std::int64_t mp = (5 * doy + 2) / 153;                                  // [0, 11]
  const std::int32_t day = static_cast<std::int32_t>(doy - (153 * mp + 2) / 5 + 1);
  const std::int32_t month = static_cast<std::int32_t>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year that began before them, hence the added 1:
  // 369 + 1600 + 1 is 1970.
  return tcivil_date{yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// A year of four digits passes through two_digit_text whole, since that routine pads but never
// cuts.
shortstring date_text(std::int64_t year, std::int64_t month, std::int64_t day) {
  shortstring s = two_digit_text(year);
  s += '/';
  s += two_digit_text(month);
  s += '/';
  s += two_digit_text(day);
  return s;
}

shortstring time_text(std::int64_t hour, std::int64_t minute, std::int64_t second) {
  shortstring s = two_digit_text(hour);
  s += ':';
  s += two_digit_text(minute);
  s += ':';
  s += two_digit_text(second);
  return s;
}

// The re-entrant call fills a record of our own, so the result does not depend on the static
// buffer that localtime shares between its callers.
struct tm local_time_of(time_t t) {
  struct tm parts{};
  localtime_r(&t, &parts);
  return parts;
}

shortstring today_text() {
  // The C library counts years from 1900 and months from 0, hence the two corrections below.
  struct tm now = local_time_of(time(nullptr));
  return date_text(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
}

// The result -1 marks a character that is no digit, which hex_value turns into a failure.
int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of `count` hexadecimal digits at 0-based `pos`; false at a
// character that is no digit.
bool hex_value(std::string_view text, std::size_t pos, std::size_t count, std::uint32_t& value) {
  // The caller must make sure that pos + count lies within the text, as no bound is checked here.
  // Up to 8 digits fit the 32-bit result.
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < count; ++i) {
    int d = hex_digit_value(text[pos + i]);
    if (d < 0) return false;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  value = v;
  return true;
}

void append_hex(shortstring& s, std::uint32_t value, int digits) {
  static const char hex[] = "0123456789ABCDEF";
  // Takes the highest digit first, four bits at a time, and keeps leading zeros: 0x2A with 4
  // digits gives 002A. Bits above the requested digits are dropped.
  for (int i = digits - 1; i >= 0; --i) s += hex[(value >> (4 * i)) & 0xF];
}

// Index of the entry of `table` whose non-empty name equals `name`; -1.
template <std::size_t N>
int find_name(const char* const (&table)[N], std::string_view name) {
  // The index found is cast by the callers to the matching enumeration, so each table must list
  // its names in the order of that enumeration. Empty strings hold the places of members that
  // cannot be chosen by name.
  for (std::size_t i = 0; i < N; ++i)
    if (table[i][0] != '\0' && name == table[i]) return static_cast<int>(i);
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Name tables.

const char* const calling_convention_names[tproccalloption_count] = {
    "",          "CDECL",    "CPPDECL",   "FAR16",     "OLDKZRCALL",       "",
    "",          "PASCAL",   "REGISTER",  "SAFECALL",  "STDCALL",          "SOFTFLOAT",
    "MWPASCAL",  "INTERRUPT", "HARDFLOAT", "SYSV_ABI_DEFAULT", "SYSV_ABI_CDECL", "MS_ABI_DEFAULT",
    "MS_ABI_CDECL", "VECTORCALL"};

namespace {
constexpr bool aarch64_build = build_cpu == tbuild_cpu::aarch64;
constexpr bool i386_build = build_cpu == tbuild_cpu::i386;
constexpr bool powerpc64_build = build_cpu == tbuild_cpu::powerpc64;
}  // namespace

// Indexed by tabi, so the order must follow that enumeration. The second field depends on the
// processor this compiler is built for: an aarch64 build accepts only DEFAULT and AARCH64IOS, and
// the three entries with a plain false are refused in every build.
const tabiinfo abi_info[tabi_count] = {
    {"DEFAULT", true},
    {"SYSV", powerpc64_build},
    {"AIX", powerpc64_build},
    {"DARWIN", powerpc64_build},
    {"ELFV2", powerpc64_build},
    {"EABI", false},
    {"ARMEB", false},
    {"EABIHF", false},
    {"OLDWIN32GNU", i386_build},
    {"AARCH64IOS", aarch64_build},
    {"LINUX386_SYSV", i386_build},
};

#if defined(QXC_CPU_AARCH64)
// One pair of tables is compiled in, chosen by the processor macro. The names are in upper case
// because cpu_type_by_name converts its argument before comparing, while fpu_type_by_name expects
// its caller to have done so.
const char* const cpu_type_names[tcputype_count] = {"", "ARMV8"};
const char* const fpu_type_names[tfputype_count] = {"", "VFP"};
#elif defined(QXC_CPU_I386)
const char* const cpu_type_names[tcputype_count] = {"",         "80386",    "80486",    "PENTIUM", "PENTIUM2", "PENTIUM3",
                                                     "PENTIUM4", "PENTIUMM", "COREI",    "COREAVX", "COREAVX2"};
const char* const fpu_type_names[tfputype_count] = {"",      "X87",   "SSE", "SSE2", "SSE3",
                                                     "SSSE3", "SSE41", "SSE42", "AVX", "AVX2"};
#elif defined(QXC_CPU_POWERPC64)
const char* const cpu_type_names[tcputype_count] = {"", "970"};
const char* const fpu_type_names[tfputype_count] = {"", "SOFT", "STANDARD"};
#endif

// Indexed by tfeature. set_feature_by_name uses the same table both for switching a feature on
// and, behind the prefix NO, for switching it off.
const char* const feature_names[tfeature_count] = {
    "HEAP",     "INITFINAL", "RTTI",     "CLASSES",   "EXCEPTIONS",  "EXITCODE",    "ANSISTRINGS", "WIDESTRINGS",
    "TEXTIO",   "CONSOLEIO", "FILEIO",   "RANDOM",    "VARIANTS",    "OBJECTS",     "DYNARRAYS",   "THREADING",
    "COMMANDARGS", "PROCESSES", "STACKCHECK", "DYNLIBS", "SOFTFPU", "OBJECTIVEC1", "RESOURCES", "UNICODESTRINGS"};

bool calling_convention_by_name(std::string_view name, tproccalloption& value) {
  if (name.empty()) return false;
  // The table holds upper-case names, so cdecl and CDecl are both found as CDECL. On failure value
  // keeps its old content.
  std::string upper = upcase_ansistring(name);
  if (upper == "DEFAULT") {
    value = pocall_stdcall;
    return true;
  }
  int i = find_name(calling_convention_names, upper);
  if (i < 0) return false;
  value = static_cast<tproccalloption>(i);
  return true;
}

bool abi_by_name(std::string_view name, tabi& value) {
  std::string upper = upcase_ansistring(name);
  for (std::size_t i = 0; i < tabi_count; ++i) {
    // Unsupported entries are passed over as if absent, so the name of an ABI of another processor
    // fails like an unknown name.
    if (!abi_info[i].supported || abi_info[i].name.view() != upper) continue;
    value = static_cast<tabi>(i);
    if (value == abi_old_win32_gnu) return target_system.system == system_i386_Win32;
    return true;
  }
  return false;
}

bool cpu_type_by_name(std::string_view name, tcputype& value) {
  int i = find_name(cpu_type_names, upcase_ansistring(name));
  if (i < 0) return false;
  value = static_cast<tcputype>(i);
  return true;
}

bool set_cpu_type_by_name(std::string_view name, tsettings& settings) {
  // A local takes the result first, so an unknown name leaves the settings alone. Only cpu_type
  // changes; the processor types for optimisation and assembler are separate fields.
  tcputype value;
  if (!cpu_type_by_name(name, value)) return false;
  settings.cpu_type = value;
  return true;
}

bool fpu_type_by_name(std::string_view name, tfputype& value) {
  // No case conversion happens here, so on a build whose table has SSE2 the text sse2 is not
  // found.
  int i = find_name(fpu_type_names, name);
  if (i < 0) return false;
  value = static_cast<tfputype>(i);
  return true;
}

bool controller_type_by_name(std::string_view, tcontrollertype& value) {
  value = ct_none;
  return true;
}

bool set_feature_by_name(std::string_view name) {
  // The whole name is tried before the prefix is split off, so a feature whose own name began with
  // NO would be found as itself.
  int i = find_name(feature_names, name);
  if (i >= 0) {
    features.include(static_cast<tfeature>(i));
    return true;
  }
  // At least one character must follow the prefix, so a bare NO is refused. NOHEAP looks up HEAP
  // and removes it from the set; NOXYZ falls through to false without touching the set.
  if (name.size() > 2 && name.substr(0, 2) == "NO") {
    i = find_name(feature_names, name.substr(2));
    if (i >= 0) {
      features.exclude(static_cast<tfeature>(i));
      return true;
    }
  }
  return false;
}

bool float_constant_precision_from_text(std::string_view text, tfloattype& value) {
  if (upcase_ansistring(text) == "DEFAULT") {
    value = s32real;
    return true;
  }
  std::int64_t n;
  // The comparison is made on the number and not on the text, so +32 and 032 are accepted like 32.
  // Other numbers, such as 80, convert but end in the false at the bottom.
  if (!decimal_to_int64(text, INT32_MIN, INT32_MAX, n)) return false;
  if (n == 32) {
    value = s32real;
    return true;
  }
  if (n == 64) {
    value = s64real;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Path macros.

const char* environment_variable_value(std::string_view name) { return std::getenv(std::string(name).c_str()); }

void expand_path_macros(std::string& text) {
  // The built-in macros are replaced before the environment loop, which would otherwise see their
  // leading dollar sign as the start of a variable reference.
  replace_all_ignoring_case(text, "$KZRVERSION", compiler_full_version_label().view());
  replace_all_ignoring_case(text, "$KZRFULLVERSION", compiler_version_label().view());
  replace_all_ignoring_case(text, "$KZRDATE", build_date_text);
  replace_all_ignoring_case(text, "$KZRCPU", lowercase_ansistring(target_cpu_name.view()));
  replace_all_ignoring_case(text, "$KZROS", lowercase_ansistring(target_os_name.view()));
  // If either the host or the target has the 8.3 flag, the macro gives the operating-system name
  // alone instead of the full target name.
  if (host_system.flags.contains(tf_use_8_3) || target_system.flags.contains(tf_use_8_3))
    replace_all_ignoring_case(text, "$KZRTARGET", target_os_name.view());
  else
    replace_all_ignoring_case(text, "$KZRTARGET", target_full_name.view());
  // Read from initial_settings, not current_settings, so directives in the source that change the
  // current processor type have no influence on paths.
  replace_all_ignoring_case(text, "$KZRSUBARCH", lowercase_ansistring(cpu_type_names[initial_settings.cpu_type]));
  replace_all_ignoring_case(text, "$KZRABI", lowercase_ansistring(abi_info[target_system.abi].name.view()));
  replace_all_ignoring_case(text, "$KZRMEMORYMODEL", "flat");

  // Environment variables between dollar signs.  Every name is expanded at
  // most once: when a value brings back a reference to a name already
  // expanded, the expansion would not end, so it stops there.
  std::vector<std::string> expanded;
  for (;;) {
    // Each pass searches from the start again, so references brought in by a value are expanded
    // too. With A set to x and B unset, $A$/$B$/$A$ becomes x/$B$/x and the loop then ends at B.
    std::size_t first = text.find('$');
    if (first == std::string::npos) break;
    std::size_t second = text.find('$', first + 1);
    if (second == std::string::npos) break;
    std::string name = text.substr(first + 1, second - first - 1);
    const char* value = environment_variable_value(name);
    if (value == nullptr) break;
    // Kept in upper case because the replacement below ignores case: $Dir$ and $DIR$ are replaced
    // together and must count as one name. With A set to $A$/x, the text $A$ becomes $A$/x once
    // and the second pass stops.
    std::string upper = upcase_ansistring(name);
    bool seen = false;
    for (const std::string& e : expanded)
      if (e == upper) seen = true;
    if (seen) break;
    expanded.push_back(upper);
    replace_all_ignoring_case(text, "$" + name + "$", value);
  }
}

// ---------------------------------------------------------------------------
// Dates and times.

shortstring two_digit_text(std::int64_t n) {
  shortstring s;
  // Only the padding depends on the size: 7 gives 07, 12 gives 12 and 2024 gives 2024.
  if (n < 10) s = "0";
  s += int64_to_text(n);
  return s;
}

shortstring current_time_text() {
  struct tm now = local_time_of(time(nullptr));
  return time_text(now.tm_hour, now.tm_min, now.tm_sec);
}

shortstring reproducible_date_text() {
  const char* epoch = environment_variable_value("SOURCE_DATE_EPOCH");
  // A variable that is set but empty counts as absent and raises no message.
  if (epoch == nullptr || *epoch == '\0') return today_text();
  std::int64_t seconds;
  if (!decimal_to_int64(epoch, INT64_MIN, INT64_MAX, seconds)) {
    // A clear fatal message instead of a failed conversion.  Should the
    // message not stop the compilation, today's date stands in.
    std::string parameter = "SOURCE_DATE_EPOCH=";
    parameter += epoch;
    emit_message1(option_f_malformed_parameter, parameter);
    return today_text();
  }
  // The date part of unix_seconds_to_date, computed on whole days so that
  // every 64-bit value gives its exact day.
  tcivil_date d = civil_from_days(floor_div(seconds, 86400));
  return date_text(d.year, d.month, d.day);
}

double unix_seconds_to_date(std::int64_t seconds) {
  // 25569 is the number of days from 30 December 1899 to 1 January 1970, and 86400 the number of
  // seconds in a day.
  double linear = 25569.0 + static_cast<double>(seconds) / 86400.0;
  if (linear >= 0) return linear;
  // Below zero the whole days count backwards while the fraction still
  // counts forwards from midnight.
  double days = std::floor(linear);
  double time_of_day = linear - days;
  // A linear value of -0.75 is 06:00 on 29 December 1899: days is -1, time_of_day is 0.25 and the
  // result is -1.25.
  return days - time_of_day;
}

shortstring format_file_time(std::int64_t file_time) {
  // The value -1 is reserved as the mark of a missing file, so the last second before 1970 cannot
  // be shown as a time.
  if (file_time == -1) return shortstring("Not Found");
  struct tm t = local_time_of(static_cast<time_t>(file_time));
  shortstring s = date_text(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  s += ' ';
  s += time_text(t.tm_hour, t.tm_min, t.tm_sec);
  return s;
}

// ---------------------------------------------------------------------------
// GUIDs.

bool parse_guid_text(std::string_view text, tguid& guid) {
  if (text.empty()) {
    guid = tguid{};
    return true;
  }
  // 0-based positions of "{", the four "-" and "}".
  if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-')
    return false;
  // The parts are collected in a local and copied out at the end, so malformed text leaves the
  // caller's GUID unchanged. The length test above also keeps every position read by hex_value
  // inside the text.
  tguid g{};
  std::uint32_t v;
  if (!hex_value(text, 1, 8, v)) return false;
  g.data1 = v;
  if (!hex_value(text, 10, 4, v)) return false;
  g.data2 = static_cast<std::uint16_t>(v);
  if (!hex_value(text, 15, 4, v)) return false;
  g.data3 = static_cast<std::uint16_t>(v);
  // The last eight bytes are written as two groups, two bytes before the final dash and six after
  // it, each byte as two digits in the order of the array.
  for (std::size_t i = 0; i < 2; ++i) {
    if (!hex_value(text, 20 + 2 * i, 2, v)) return false;
    g.data4[i] = static_cast<std::uint8_t>(v);
  }
  for (std::size_t i = 0; i < 6; ++i) {
    if (!hex_value(text, 25 + 2 * i, 2, v)) return false;
    g.data4[2 + i] = static_cast<std::uint8_t>(v);
  }
  guid = g;
  return true;
}

shortstring format_guid(const tguid& guid) {
  // The zero GUID is written out with all its digits, not as the empty text that parse_guid_text
  // also accepts for it.
  shortstring s("{");
  append_hex(s, guid.data1, 8);
  s += '-';
  append_hex(s, guid.data2, 4);
  s += '-';
  append_hex(s, guid.data3, 4);
  s += '-';
  for (int i = 0; i < 2; ++i) append_hex(s, guid.data4[i], 2);
  s += '-';
  for (int i = 2; i < 8; ++i) append_hex(s, guid.data4[i], 2);
  s += '}';
  return s;
}

// ---------------------------------------------------------------------------
// Doubles.

bool is_finite_double(double x) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  // The 11 exponent bits are all ones for infinities and NaNs and for no other double, so testing
  // them needs no floating-point comparison.
  return ((bits >> 52) & 0x7FF) != 0x7FF;
}

std::int32_t double_sign(double x) { return (std::bit_cast<std::uint64_t>(x) >> 63) != 0 ? -1 : 1; }

// ---------------------------------------------------------------------------
// TLinkStrMap.

void TLinkStrMap::add_entry(std::string_view key, std::string_view value, std::int32_t weight) {
  // The first entry of a key wins: a repeated add changes neither value nor weight. Use set_weight
  // or update_weights to change the weight of an existing entry.
  if (index_of(key) >= 0) return;
  // Only the first count_ slots are live; the rest are spare. Growing may move the records, so a
  // reference obtained from entry_at must not be kept across an addition.
  entries_.resize(static_cast<std::size_t>(count_) + 10);
  TLinkRec& r = entries_[static_cast<std::size_t>(count_)];
  r.key = key;
  r.value = value;
  r.weight = weight;
  ++count_;
}

bool TLinkStrMap::add_key_value_text(std::string_view text) {
  // Splits at the first equals sign, so a=b=c gives key a with value b=c. The result tells only
  // that the text had the right form; it is true even when the key was already present.
  std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  add_entry(text.substr(0, eq), text.substr(eq + 1), 1000);
  return true;
}

bool TLinkStrMap::add_key_weight_text(std::string_view text) {
  std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  std::int64_t weight;
  // The number is checked before anything is added, so a malformed weight leaves the map
  // unchanged. Negative weights such as lib=-5 are accepted.
  if (!decimal_to_int64(text.substr(eq + 1), INT32_MIN, INT32_MAX, weight)) return false;
  add_entry(text.substr(0, eq), "", static_cast<std::int32_t>(weight));
  return true;
}

void TLinkStrMap::add_comma_list(std::string_view text, std::int32_t weight) {
  for (;;) {
    std::size_t comma = text.find(',');
    // Added before the test for the end, so the name after the last comma is not lost; without a
    // comma, substr takes the whole rest. The text a,,b adds a, the empty name and b, and an empty
    // text adds the empty name.
    add_entry(text.substr(0, comma), "", weight);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
}

void TLinkStrMap::set_weight(std::string_view key, std::int32_t weight) {
  std::int32_t i = index_of(key);
  // An absent key is ignored and not added.
  if (i >= 0) entries_[static_cast<std::size_t>(i)].weight = weight;
}

std::string TLinkStrMap::value_of(std::string_view key) const {
  std::int32_t i = index_of(key);
  // An empty result can also mean an entry with an empty value; index_of tells the two apart.
  return i >= 0 ? entries_[static_cast<std::size_t>(i)].value : std::string();
}

std::int32_t TLinkStrMap::index_of(std::string_view key) const {
  // The search stops at count_ and not at the size of the vector, because the spare slots have
  // empty keys and would match an empty name.
  for (std::int32_t i = 0; i < count_; ++i)
    if (entries_[static_cast<std::size_t>(i)].key == key) return i;
  return -1;
}

const TLinkRec& TLinkStrMap::entry_at(std::int32_t index) const {
  if (index < 0 || index >= count_)
    throw EListError("List index exceeds bounds (" + std::to_string(index) + ")");
  return entries_[static_cast<std::size_t>(index)];
}

void TLinkStrMap::sort_by_weight() {
  // After each pass of the outer loop, slot i holds the smallest weight of those left. Exchanges
  // can reorder equal weights: a, b and c with weights 2, 2 and 1 end as c, b, a. Indices obtained
  // earlier are no longer valid afterwards.
  for (std::int32_t i = 0; i < count_; ++i)
    for (std::int32_t j = i + 1; j < count_; ++j)
      if (entries_[static_cast<std::size_t>(j)].weight < entries_[static_cast<std::size_t>(i)].weight)
        std::swap(entries_[static_cast<std::size_t>(i)], entries_[static_cast<std::size_t>(j)]);
}

void TLinkStrMap::expand_list(TCmdStrList& list, TLinkStrMap& target) const {
  while (!list.is_empty()) {
    // The replacement goes one level deep: names taken from a value are not looked up again, so a
    // library may list itself among its replacements without causing a loop. Names already in the
    // target keep their entry.
    std::string s = list.take_first();
    std::int32_t i = index_of(s);
    if (i >= 0)
      target.add_comma_list(entries_[static_cast<std::size_t>(i)].value, 1000);
    else
      target.add_entry(s, "", 1000);
  }
}

void TLinkStrMap::update_weights(const TLinkStrMap& weights) {
  for (std::int32_t i = 0; i < count_; ++i) {
    TLinkRec& r = entries_[static_cast<std::size_t>(i)];
    std::int32_t j = weights.index_of(r.key);
    // Keys missing from the other map keep their weight. The order of the entries does not change
    // here, so sort_by_weight must run afterwards for the new weights to affect it.
    if (j >= 0) r.weight = weights.entries_[static_cast<std::size_t>(j)].weight;
  }
}

}  // namespace qxc
