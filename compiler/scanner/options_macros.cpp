// The predefined macros of the compiler, the target and the processor, and
// the target-dependent defaults: link type, features, minimum OS versions.
#include <cstdio>
#include <initializer_list>
#include <string>

#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/versiontext.h"
#include "scanner/options.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Keeps the predefined macros, compile variables, feature set and switches in step with the target
// and the processor. The start-up sequence calls set_target_macros first for the default target
// and, after the first option pass, with false and then true, followed by the fixed and processor
// macros. Endianness macros follow the second pass, and the late macros come last because they
// read settled settings. The functions pass data through target_system, initial_settings, features
// and option_object, which may be null. Deployment versions come from a text checked by
// parse_deployment_version or, failing that, from a built-in value per target.
void define_or_undefine(std::string_view name, bool define) {
  if (define)
    define_predefined_macro(name);
  else
    undefine_predefined_macro(name);
}

void define_all(std::initializer_list<const char*> names) {
  for (const char* name : names) define_predefined_macro(name);
}

// Compile variables hold text, so the number is stored in decimal form.
void set_compvar_number(std::string_view name, std::int64_t value) {
  set_predefined_compvar(name, std::to_string(value));
}


// The simulators count as iOS, so they take the iPhone variable, macro and version encoding rather
// than those of macOS.
bool is_ios_target(tsystem system) {
  return system == system_arm_ios || system == system_i386_iphonesim || system == system_aarch64_ios ||
         system == system_x86_64_iphonesim;
}

// The features a target cannot provide.
tfeatures features_lacking(tsystem system) {
  switch (system) {
    case system_m68k_Amiga:
    case system_arm_gba:
      return {f_dynlibs};
    case system_m68k_Atari:
    case system_m68k_PalmOS:
    case system_arm_palmos:
    case system_i8086_win16:
      return {f_threading};
    case system_arm_nds:
      return {f_textio, f_consoleio, f_fileio, f_threading, f_commandargs, f_dynlibs};
    case system_i386_nativent:
      return {f_stackcheck};
    case system_jvm_java32:
    case system_jvm_android32:
      return {f_heap,      f_consoleio, f_fileio,  f_variants,    f_objects,   f_commandargs,
              f_processes, f_stackcheck, f_dynlibs, f_softfpu, f_objectivec1, f_resources};
    case system_i8086_msdos:
      return {f_threading, f_dynlibs};
    // An empty set makes the feature arithmetic in set_target_macros a no-op for unlisted targets.
    default:
      return {};
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of one or two digits at `pos`; false when there is none.
bool take_digits(std::string_view text, std::size_t& pos, std::string& digits) {
  std::size_t start = pos;
  while (pos < text.size() && is_digit(text[pos]) && pos - start < 2) ++pos;
  // A third digit is an error, not the start of the next part: "123" stops after "12", sees the 3
  // and fails.
  if (pos == start || (pos < text.size() && is_digit(text[pos]))) return false;
  digits = std::string(text.substr(start, pos - start));
  return true;
}

// Pads "4" to "04". An empty string stays empty, so callers handle a missing patch number
// themselves.
std::string two_digits(const std::string& digits) { return digits.size() == 1 ? "0" + digits : digits; }

}  // namespace

// Both directions take the names from the current target_system; nothing records what an earlier
// call defined.
void set_target_macros(bool define) {
  define_or_undefine(target_system.short_name.view(), define);

  std::string_view extra = target_system.extra_defines.view();
  // Splits the list at semicolons, so "A;;B" handles A and B and skips the empty piece between
  // them.
  while (!extra.empty()) {
    std::size_t semicolon = extra.find(';');
    // Without a semicolon the count is npos, which takes the whole rest.
    std::string_view name = extra.substr(0, semicolon);
    if (!name.empty()) define_or_undefine(name, define);
    // A trailing semicolon leaves an empty rest, which ends the loop just as a missing one does.
    extra = semicolon == std::string_view::npos ? std::string_view() : extra.substr(semicolon + 1);
  }

  const tsystemflagset& flags = target_system.flags;
  if (flags.contains(tf_winlikewidestring)) define_or_undefine("KZR_WINLIKEWIDESTRING", define);
  if (flags.contains(tf_requires_proper_alignment)) define_or_undefine("KZR_REQUIRES_PROPER_ALIGNMENT", define);
  if (host_system.system != target_system.system) define_or_undefine("KZR_CROSSCOMPILING", define);
  if (flags.contains(tf_no_generic_stackcheck)) define_or_undefine("KZR_NO_GENERIC_STACK_CHECK", define);
  if (flags.contains(tf_section_threadvars)) define_or_undefine("KZR_SECTION_THREADVARS", define);
  if (flags.contains(tf_has_winlike_resources)) define_or_undefine("KZR_HAS_WINLIKERESOURCES", define);
  if (host_system.cpu != target_system.cpu) define_predefined_macro("KZR_CPUCROSSCOMPILING");

  // For a target with this flag a false call followed by a true one leaves the switch on; other
  // targets leave it as it was.
  if (flags.contains(tf_pic_default)) {
    if (define)
      initial_settings.module_switches.include(cs_create_pic);
    else
      initial_settings.module_switches.exclude(cs_create_pic);
  }

  // A false call adds the lacking features back to the set and a true call takes them out. What
  // remains decides the KZR_HAS_FEATURE_ macros in define_late_macros.
  tfeatures lacking = features_lacking(target_system.system);
  if (define)
    features -= lacking;
  else
    features += lacking;
}

void define_fixed_macros() {
  define_predefined_macro(target_system.short_name.view());
  define_predefined_macro("KZR");
  // The same string grows step by step: a version 3.2.1 would define VER3, VER3_2 and VER3_2_1, so
  // sources can test as precisely as they need.
  std::string version = "VER" + std::to_string(compiler_version_major);
  define_predefined_macro(version);
  version += "_" + std::to_string(compiler_version_minor);
  define_predefined_macro(version);
  version += "_" + std::to_string(compiler_version_patch);
  define_predefined_macro(version);
  define_all({"KZR_HAS_OPERATOR_ENUMERATOR", "KZR_HAS_CONSTREF", "KZR_STATICRIPFIXED", "KZR_VARIANTCOPY_FIXED",
              "KZR_DYNARRAYCOPY_FIXED", "KZR_HAS_MEMBAR", "KZR_SETBASE_USED", "KZR_HAS_FEATURE_SUPPORT"});
}

// Runs twice during start-up, the second time after the processor defaults are settled. The type
// macros are therefore cleared before the current ones are defined; otherwise those of an earlier
// choice would remain.
void define_processor_macros() {
  // Processor types.  The i386 types form a chain: each includes those
  // before it (from the 80386 on).
  for (std::size_t i = 0; i < tcputype_count; ++i)
    undefine_predefined_macro(std::string("CPU") + cpu_type_names[i]);
  if constexpr (build_cpu == tbuild_cpu::i386) {
    if (initial_settings.cpu_type == cpu_none) define_predefined_macro("CPU");
    // Counts from 1 up to and including the chosen type, so type number 3 defines the names at 1,
    // 2 and 3. Entry 0 is never defined by this loop, and the order of cpu_type_names matters.
    for (std::size_t i = 1; i <= static_cast<std::size_t>(initial_settings.cpu_type); ++i)
      define_predefined_macro(std::string("CPU") + cpu_type_names[i]);
  } else {
    // Here the types form no chain: only the chosen one is defined.
    define_predefined_macro(std::string("CPU") + cpu_type_names[initial_settings.cpu_type]);
  }

  for (std::size_t i = 0; i < tfputype_count; ++i)
    undefine_predefined_macro(std::string("FPU") + fpu_type_names[i]);
  define_predefined_macro(std::string("FPU") + fpu_type_names[initial_settings.fpu_type]);

  for (std::size_t i = 0; i < tabi_count; ++i) undefine_predefined_macro("KZR_ABI_" + abi_info[i].name.str());
  define_predefined_macro("KZR_ABI_" + abi_info[target_system.abi].name.str());
  // An eabihf target also answers to the plain EABI macro. This has to come after the loop above,
  // which clears the names built from abi_info.
  if (target_system.abi == abi_eabihf) define_predefined_macro("KZR_ABI_EABI");

  // The branch depends on the processor the compiler was built for, not on a setting, so these
  // names are the same at each call and need no clearing first.
  if constexpr (build_cpu == tbuild_cpu::aarch64) {
    define_all({"CPUAARCH64", "CPU64", "KZR_CURRENCY_IS_INT64", "KZR_COMP_IS_INT64", "CPUINT64",
                "KZR_HAS_INTERNAL_ABS_LONG", "KZR_HAS_INTERNAL_ABS_INT64", "KZR_HAS_UNICODESTRING",
                "KZR_RTTI_PACKSET1", "KZR_HAS_CPSTRING", "KZR_HAS_CEXTENDED", "KZR_HAS_RESSTRINITS",
                "KZR_HAS_INTERNAL_ROX", "KZR_HAS_INTERNAL_SAR", "INTERNAL_BACKTRACE", "STR_CONCAT_PROCS"});
  } else if constexpr (build_cpu == tbuild_cpu::i386) {
    define_all({"CPU86", "CPU87", "CPU386", "CPUI386", "CPU32", "CPUX86", "CPUINT32", "KZR_HAS_INTERNAL_ABS_LONG",
                "KZR_HAS_INTERNAL_ABS_INT64", "KZR_HAS_UNICODESTRING", "KZR_RTTI_PACKSET1", "KZR_HAS_CPSTRING",
                "KZR_HAS_CEXTENDED", "KZR_HAS_RESSTRINITS", "KZR_HAS_INTERNAL_ROX", "KZR_HAS_INTERNAL_SAR",
                "INTERNAL_BACKTRACE", "STR_CONCAT_PROCS"});
  } else {
    // Any build that is neither aarch64 nor i386 ends up here and gets the PowerPC names, so a
    // further processor needs a branch of its own.
    define_all({"CPUPOWERPC", "CPUPOWERPC64", "CPU64", "KZR_CURRENCY_IS_INT64", "KZR_COMP_IS_INT64", "CPUINT64",
                "KZR_HAS_INTERNAL_ABS_LONG", "KZR_HAS_INTERNAL_ABS_INT64", "KZR_HAS_UNICODESTRING",
                "KZR_RTTI_PACKSET1", "KZR_HAS_CPSTRING", "KZR_HAS_CEXTENDED", "KZR_HAS_RESSTRINITS",
                "KZR_HAS_INTERNAL_ROX", "KZR_HAS_LWSYNC", "KZR_HAS_INTERNAL_SAR", "STR_CONCAT_PROCS"});
  }
}

void define_endianness_macros() {
  if (target_system.endian == endian_little)
    define_all({"ENDIAN_LITTLE", "KZR_LITTLE_ENDIAN"});
  else
    define_all({"ENDIAN_BIG", "KZR_BIG_ENDIAN"});
}

void define_late_macros() {
  const tsystem system = target_system.system;

  // With no floating-point unit chosen, none of the type macros below is defined.
  if (initial_settings.fpu_type != fpu_none) {
    if constexpr (build_cpu == tbuild_cpu::i386) define_predefined_macro("KZR_HAS_TYPE_EXTENDED");
    define_all({"KZR_HAS_TYPE_SINGLE", "KZR_HAS_TYPE_DOUBLE"});
  }

  if (system == system_i386_Win32 || system == system_x86_64_win64) define_predefined_macro("KZR_USE_TLS_DIRECTORY");
  if (system == system_x86_64_win64) define_predefined_macro("KZR_USE_WIN64_SEH");
  if (system == system_i386_Win32) define_predefined_macro("KZR_USE_WIN32_SEH");

  define_all({"KZR_HAS_INTERNAL_BSF", "KZR_HAS_INTERNAL_BSR"});
  if constexpr (build_cpu == tbuild_cpu::i386) {
    // Of the processor types only the last one has fused multiply-add.
    if (initial_settings.cpu_type == static_cast<tcputype>(tcputype_count - 1))
      define_all({"KZR_HAS_FAST_FMA_SINGLE", "KZR_HAS_FAST_FMA_DOUBLE"});
  }

  set_compvar_number("KZR_VERSION", compiler_version_major);
  set_compvar_number("KZR_RELEASE", compiler_version_minor);
  set_compvar_number("KZR_PATCH", compiler_version_patch);
  char full_version[40];
  // Minor and patch take at least two digits, so 3.2.4 becomes 30204. Such values compare in
  // version order as plain numbers while minor and patch stay below 100.
  std::snprintf(full_version, sizeof full_version, "%d%.02d%.02d", static_cast<int>(compiler_version_major),
                static_cast<int>(compiler_version_minor), static_cast<int>(compiler_version_patch));
  set_predefined_compvar("KZR_FULLVERSION", full_version);

  if (system == system_i386_Win32 || system == system_x86_64_linux || system == system_x86_64_win64 ||
      is_darwin_family(system))
    define_predefined_macro("KZR_HAS_INDIRECT_ENTRY_INFORMATION");
  // The opposite case of KZR_WINLIKEWIDESTRING, which set_target_macros defines when the flag is
  // present.
  if (!target_system.flags.contains(tf_winlikewidestring)) define_predefined_macro("KZR_WIDESTRING_EQUAL_UNICODESTRING");
  if (target_system.flags.contains(tf_supports_packages)) define_predefined_macro("KZR_HAS_DYNAMIC_PACKAGES");
  if (system == system_i386_Win32 || system == system_x86_64_win64 || system == system_arm_wince ||
      system == system_i386_wince || system == system_i386_nativent || system == system_i8086_win16)
    define_predefined_macro("KZR_HAS_INDIRECT_VAR_ACCESS");

  // The feature macros appear only under cs_compilesystem. feature_names is indexed by the
  // tfeature value, so the two must keep the same order.
  if (initial_settings.module_switches.contains(cs_compilesystem))
    for (std::size_t i = 0; i < tfeature_count; ++i)
      if (features.contains(static_cast<tfeature>(i)))
        define_predefined_macro(std::string("KZR_HAS_FEATURE_") + feature_names[i]);

  set_compvar_number("KZR_STACKALIGNMENT", target_system.stack_alignment);
}

// Start-up calls this only if link_type_given is not set. The three macros mirror the three
// switches, of which one is on at a time, so both groups must change together.
void set_default_link_type() {
  undefine_predefined_macro("KZR_LINK_SMART");
  define_predefined_macro("KZR_LINK_STATIC");
  undefine_predefined_macro("KZR_LINK_DYNAMIC");
  initial_settings.global_switches.include(cs_link_static);
  initial_settings.global_switches.exclude(cs_link_smart);
  initial_settings.global_switches.exclude(cs_link_shared);
}

void force_static_linking() {
  define_predefined_macro("KZR_LINK_STATIC");
  undefine_predefined_macro("KZR_LINK_SMART");
  undefine_predefined_macro("KZR_LINK_DYNAMIC");
  initial_settings.global_switches.include(cs_link_static);
  initial_settings.global_switches.exclude(cs_link_smart);
  initial_settings.global_switches.exclude(cs_link_shared);
  // Marks the choice as made, so that set_default_link_type is not called later in start-up. The
  // reader is gone once the options are finished, hence the null test.
  if (option_object != nullptr) option_object->link_type_given = true;
}

bool parse_deployment_version(shortstring& own_text, shortstring& other_text, std::string_view macro_name,
                              std::string_view text, bool ios) {
  // Both texts change before any check, so a rejected version is still stored in own_text and the
  // other platform's text is cleared.
  own_text = text;
  other_text = "";
  // Stays false until the whole text has been accepted, so after a failure the defaults can still
  // apply.
  if (option_object != nullptr) option_object->deployment_version_given = false;
  // An empty text is valid and means no minimum version: the macro goes and the result is true.
  if (text.empty()) {
    undefine_predefined_macro(macro_name);
    return true;
  }

  std::size_t pos = 0;
  std::string major, minor, patch;
  // Major and minor are both required: "10" fails here for want of a dot, and "10." fails at the
  // next digits.
  if (!take_digits(text, pos, major) || pos >= text.size() || text[pos] != '.') return false;
  ++pos;
  if (!take_digits(text, pos, minor)) return false;
  if (pos < text.size()) {
    if (text[pos] != '.') return false;
    ++pos;
    if (!take_digits(text, pos, patch) || pos != text.size()) return false;
  }

  std::string value = major;
  if (ios) {
    // Minor and patch always fill two digits each: "9.3" gives 90300 and "8.1.2" gives 80102.
    value += two_digits(minor) + (patch.empty() ? "00" : two_digits(patch));
  } else if (minor.size() == 1) {
    // This form has a single digit for the patch, so a two-digit one is capped at 9: "10.4.3"
    // gives 1043 and "10.4.11" gives 1049.
    value += minor + (patch.empty() ? "0" : patch.size() == 2 ? "9" : patch);
  } else {
    // A two-digit minor switches to the longer form: "10.12" gives 101200 and "10.10.2" gives
    // 101002.
    value += minor + (patch.empty() ? "00" : two_digits(patch));
  }
  set_predefined_compvar(macro_name, value);
  if (option_object != nullptr) option_object->deployment_version_given = true;
  return true;
}

void set_default_deployment_versions() {
  const tsystem system = target_system.system;
  if (!is_darwin_family(system)) return;
  // A version accepted from the options wins over both the environment and the built-in values.
  if (option_object != nullptr && option_object->deployment_version_given) return;

  const bool ios = is_ios_target(system);
  const char* variable = ios ? "IPHONEOS_DEPLOYMENT_TARGET" : "MACOSX_DEPLOYMENT_TARGET";
  const char* macro = ios ? "IPHONE_OS_VERSION_MIN_REQUIRED" : "MAC_OS_X_VERSION_MIN_REQUIRED";
  // The platform's own text goes first in each call, since the parser clears the second one.
  if (const char* env = environment_variable_value(variable)) {
    bool ok = ios ? parse_deployment_version(ios_min_version, macos_min_version, macro, env, true)
                  : parse_deployment_version(macos_min_version, ios_min_version, macro, env, false);
    // An empty environment value also counts as success and leaves no default version. A malformed
    // one is reported, and the built-in value below then overwrites the rejected text.
    if (ok) return;
    emit_message1(ios ? option_e_invalid_value_iphoneos_deployment : option_e_invalid_value_macosx_deployment, env);
  }

  const char* value;
  const char* version;
  // Each case sets the macro value and the version text together, and they must describe the same
  // release, as 1080 and 10.8.0 do.
  switch (system) {
    case system_powerpc_darwin:
      value = "1030", version = "10.3.0";
      break;
    case system_i386_darwin:
    case system_x86_64_darwin:
      value = "1080", version = "10.8.0";
      break;
    case system_powerpc64_darwin:
      value = "1040", version = "10.4.0";
      break;
    case system_aarch64_darwin:
      value = "110000", version = "11.0.0";
      break;
    default:
      // The iOS targets share this branch. Any other Darwin system without a case of its own is an
      // internal error, so a new one must be added above.
      if (!ios) report_internal_error(2012031001);
      value = "90000", version = "9.0.0";
      break;
  }
  if (ios)
    ios_min_version = version;
  else
    macos_min_version = version;
  set_predefined_compvar(macro, value);
}

}  // namespace qxc
