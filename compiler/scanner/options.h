// Option processing: the command line, the configuration file, option files
// and environment options, the information and help output, and the
// predefined macros, all read before the first source line.
//
// `TOption` and `read_arguments`: the option reader's state, its reporting
// members and the reading of the parameters with the one dispatch of `!`, `@`
// and options (`options.cpp`); the interpreters of the option letters
// (`options_letters.cpp`); the start-up sequence as named steps, from the
// first pass to the derived settings (`options_startup.cpp`); the
// configuration file, option files and environment options
// (`options_cfg.cpp`); help, logo and information output
// (`options_info.cpp`); the predefined macros and target-dependent defaults
// (`options_macros.cpp`).
//
// Beyond the rule of scanner/ the option letters and the start-up sequence
// include modules/packagesupport.h (an exception still to be removed).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/pasbase.h"
#include "driver/systems.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Option processing and command-line options.

class TSearchPathList;    // driver/cfileutl.h
class TCmdStrList;        // driver/classes/cclasses.h
class TKZHashObjectList;  // driver/classes/cclasses.h

// The option reader of one run.  One instance lives while read_arguments
// runs (option_object); it collects what can only be applied after both
// passes over the command line and the configuration file.
class TOption : public TObject {
  QXC_CLASS(TOption, TObject)

 public:
  bool first_pass = false;       // only the options that choose the target and the config file
  bool logo_requested = false;   // -l: write the logo before going on
  bool help_no_pause = false;    // -h: help without pausing
  bool help_for_driver = false;  // -?F<name>, -hF<name>
  bool logo_written = false;
  bool abi_given = false;  // -Ca
  bool fpu_given = false;  // -Cf
  bool cpu_given = false;  // -Cp
  bool optimize_cpu_given = false;  // -Op
  std::int32_t option_file_depth = 0;  // configuration and option files being read
  std::string quick_info_letters;      // letters of -i options that ask for single values
  std::string help_program_name;       // program name of the usage line with help_for_driver

  // Directories where #INCLUDE and @ files are looked for (#CFGDIR adds).
  TSearchPathList* config_dirs;
  // Path options of the command line, put in front of the global search
  // paths after the configuration file was read.
  TSearchPathList* cmdline_include_dirs;
  TSearchPathList* cmdline_unit_dirs;
  TSearchPathList* cmdline_object_dirs;
  TSearchPathList* cmdline_library_dirs;
  TSearchPathList* cmdline_framework_dirs;
  TSearchPathList* cmdline_package_dirs;
  TCmdStrList* namespace_texts;  // texts of all -FN options, newest first
  talignmentinfo alignment{};    // from -Oa
  TKZHashObjectList* packages_to_load;  // owning: package names of -FP on the command line
  tsystem chosen_target = system_none;
  tasm chosen_assembler = as_none;
  tdbg chosen_debug_format = dbg_none;
  bool link_type_given = false;          // -XS, -XX or -XD
  bool vlink_given = false;              // -XV
  bool internal_linker_given = false;    // -Xi (a later -Xe takes it back)
  bool deployment_version_given = false; // -WM, -WP or a deployment-version variable
  std::string processor_parameter;       // text of -P

  TOption();
  ~TOption() override;

  // One option text from a parameter, an environment variable
  // (from_command_line true) or a configuration- or option-file line.
  virtual void interpret_option(const std::string& text, bool from_command_line);
  // The work of the option's letter, for interpret_option.
  void interpret_option_letter(char letter, const std::string& opt, bool from_command_line);
  // The process parameters 1 to the last, in order.
  void read_command_line();
  // The same for a command string.
  void read_command_string(const std::string& command);
  // One configuration or option file with its # directives.
  void interpret_option_file(const std::string& name);
  // The options held in an environment variable (!NAME).
  void read_environment_options(const std::string& variable_name);

  // 11006 and 11007, then stop_options.
  [[noreturn]] void illegal_parameter(std::string_view text);
  // 11044 (fatal), then stop_options.
  [[noreturn]] void unsupported_option(std::string_view text);
  // 11047 only.
  void ignored_option(std::string_view text);
  // Reads an optional '+' or '-' after position `position` of `rest`
  // (0: before the first character) and removes it; true for '-'.  A
  // character other than a sign is illegal with require_switch, else it is
  // left and the result is false.
  bool unset_bool(std::string& rest, std::int32_t position, std::string_view option_text, bool require_switch);
  void check_option_combinations();
  void check_processor_parameter();

  // Information, help and logo output (options_info.cpp).  The first three
  // end the run (stop_options) when they are done.
  void write_help_pages();
  void write_info(std::string_view letters);
  void write_quick_info();
  void write_logo();  // once: sets logo_written
};

// The class through which read_arguments creates the option reader.
struct TOption_class {
  const TClassInfo* info;
  TOption* (*create)();
};
extern const TOption_class TOption_class_record;
extern const TOption_class* option_class;

extern TOption* option_object;      // the instance while read_arguments runs
extern bool no_config_file;         // -n
extern std::string config_file_name;  // "kzr.cfg", a name in brackets, or the file found
extern bool read_config_file;       // the configuration file was found
extern std::string kzr_dir;         // installation directory (KZRDIR or the default)

// The whole start-up sequence of the options.  `command` empty: the process
// parameters are read.  The name of the main source file is held in
// main_source_name (driver/globals.h) while the options are read; at the end
// it is split into main_source_dir and main_source_name.
void read_arguments(const std::string& command);
// Frees option_object and raises ECompilerAbortSilent.
[[noreturn]] void stop_options();
// Non-empty, a letter or '_' first, then letters, digits or '_' (ASCII).
bool is_valid_macro_name(std::string_view text);
// The configuration-file search: as named, $HOME/.<name>, the configuration
// directory (QXC_CONFIG_PATH or ../etc/ beside the compiler), /etc/<name>.
bool find_config_file(const std::string& name, std::string& found_name);

// The calling-convention sets that read_arguments fills at its end are in
// driver/globals (caller_cleanup_conventions, c_like_conventions).
// The optimiser switches of -O2 (also those of {$O+} and {$OPTIMIZATION ON}).
extern const toptimizerswitches level2_optimizer_switches;

// Unit life cycle.
void options_finalisation();  // frees option_object when it still exists
void reset_options_state();

// Tests shared by the option files.  path_exists_uncached asks the file
// system itself, never the directory cache.
bool path_exists_uncached(const std::string& name, bool want_directory);
bool system_is_one_of(tsystem s, std::initializer_list<tsystem> list);
bool target_has_flag(tsystemflags flag);  // of the current target description

// ---------------------------------------------------------------------------
// Information, help and logo output.

// The help pages, the information page with its lists, the single values
// and the logo are the TOption members write_help_pages, write_info,
// write_quick_info and write_logo above (options_info.cpp).

// ---------------------------------------------------------------------------
// Predefined macros and target-dependent defaults.

// Defines (define true) or undefines the macros of the current target
// description and removes (adds back) the features the target lacks; with
// tf_pic_default it includes (excludes) cs_create_pic in the start-up
// settings.  KZR_CPUCROSSCOMPILING is defined in both modes.
void set_target_macros(bool define);
// KZR, the target's name, the version macros and the compiler's capabilities.
void define_fixed_macros();
// CPU<type>, FPU<unit> and KZR_ABI_<abi> of the start-up settings (the
// others undefined), then the processor family macros of the build.
void define_processor_macros();
// ENDIAN_LITTLE and KZR_LITTLE_ENDIAN, or their big-endian forms.
void define_endianness_macros();
// Floating-point types, Windows specifics, version numbers as values,
// features of the system unit and the stack alignment.
void define_late_macros();
// Static linking: KZR_LINK_STATIC defined, KZR_LINK_SMART and
// KZR_LINK_DYNAMIC undefined, cs_link_static alone among the three link
// switches of the start-up settings.
void set_default_link_type();
// The same, and a link type counts as given.
void force_static_linking();
// A minimum OS version "major.minor[.patch]" (one or two digits each):
// own_text takes the text, other_text is cleared and the macro gets the
// version as a number (macOS or iOS form).  An empty text undefines the
// macro.  False for a malformed text.
bool parse_deployment_version(shortstring& own_text, shortstring& other_text, std::string_view macro_name,
                              std::string_view text, bool ios);
// Darwin-family targets without a given version: the environment variable
// (IPHONEOS_DEPLOYMENT_TARGET or MACOSX_DEPLOYMENT_TARGET), else the
// target's default.
void set_default_deployment_versions();

}  // namespace qxc
