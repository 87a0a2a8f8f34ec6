// The compiler's global state: the settings record with its defaults, the
// search paths, directories and names of a run, the option values, the
// registry of per-unit start-up and shutdown procedures, path-macro
// expansion, the name tables of the options and directives, date, time and
// GUID texts, and the weighted link-string map.
//
// The settings record `tsettings` with `default_settings`,
// `initial_settings`, `current_settings`; the run's global variables and
// search-path lists; the per-unit start-up/shutdown registry;
// `init_globals`/`done_globals`; path macros, name tables, dates, GUIDs and
// the link-string map `TLinkStrMap` (`globals_pathmacros.cpp`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/enumset.h"
#include "driver/finput.h"
#include "driver/globtype.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"
#include "driver/systems.h"
#include "driver/versiontext.h"

namespace qxc {

class TSearchPathList;  // driver/cfileutl.h
class TCmdStrList;      // driver/classes/cclasses.h

// A node of the list of per-message state changes (driver/messageout.h).
struct tmessagestaterecord;
using pmessagestaterecord = tmessagestaterecord*;

// ---------------------------------------------------------------------------
// The settings record.  Fields in this order; every set of more than 32
// members is 32 bytes, the others 4 bytes.  The layout is the natural one:
// no padding up to `default_calling_convention`, one byte before the 16-bit
// `source_code_page`, and the pointer at the end; the recorded-token form of
// the settings is written field by field, never as raw memory.
struct tsettings {
  talignmentinfo alignment;
  tglobalswitches global_switches;
  ttargetswitches target_switches;
  tmoduleswitches module_switches;
  tlocalswitches local_switches;
  tmodeswitches mode_switches;
  toptimizerswitches optimizer_switches;
  twpoptimizerswitches wpo_generate_switches;  // whole-program information to collect
  twpoptimizerswitches wpo_use_switches;       // whole-program optimisations to perform
  tdebugswitches debug_switches;
  std::int8_t set_packing;        // packing of set types
  std::int8_t enum_packing;       // bytes of an enumeration
  std::int8_t record_packing;     // record field packing, 0 for the default
  std::int8_t max_fpu_registers;  // set by its directive and option
  tcputype cpu_type;
  tcputype optimize_cpu_type;
  tcputype asm_cpu_type;
  tfputype fpu_type;
  tasmmode asm_mode;
  tinterfacetypes interface_type;
  tproccalloption default_calling_convention;
  std::uint16_t source_code_page;  // code page of the source text
  tfloattype min_float_const_precision;
  bool disable_directory_cache;
  pmessagestaterecord message_state_changes;  // per-message state changes in force
};

// The built-in defaults of this deliverable.
extern const tsettings default_settings;
// The defaults changed by the options and the configuration file.
extern tsettings initial_settings;
// The settings in force while compiling, changed by directives.
extern tsettings current_settings;

// Whether the mode switch is on in the current settings.
bool in_mode(tmodeswitch mode);

// ---------------------------------------------------------------------------
// Names, directories and search paths of a run.  Texts that come from the
// command line, the environment or directives are long strings: they are
// never cut.

extern std::string main_source_dir;   // directory of the main source file
extern std::string main_source_name;  // file name of the main source file
extern std::string compiler_exe_dir;  // directory of the compiler, with a trailing separator
// The program's own path as the process was started with it (parameter 0).
// The main program sets it; when it is empty the path of the running
// executable is taken from the system.
extern std::string program_path;

extern TSearchPathList* unit_search_path;
extern TSearchPathList* include_search_path;
extern TSearchPathList* library_search_path;
extern TSearchPathList* object_search_path;
extern TSearchPathList* framework_search_path;
extern TSearchPathList* package_search_path;
extern TCmdStrList* unit_scopes;  // default unit scopes (namespaces)

class TLinkStrMap;
// Library name -> comma-separated replacement names.
extern TLinkStrMap* link_library_aliases;
// Library name -> weight in the link order.
extern TLinkStrMap* link_library_order;

extern tfeatures features;            // the enabled run-time library features
extern std::uint32_t stack_size;      // 0: the target's default, taken by the parser
extern std::uint16_t compile_level;   // nesting of module compilation, 1 for the main source
extern bool error_already_reported;   // flag of the guarded message routines
extern bool general_exception_reported;
extern shortstring version_banner;    // "Compiled by KZR <version> - <processor>"
extern std::string pending_message_file;      // message file to load
extern std::string current_source_file_name;  // the source file the scanner reads
extern bool node_tree_dump;                   // node trees go to "tree.log"
extern std::string code_page_map_dir;         // its "charset" directory holds character maps
extern tapptype app_type;

// The global current positions: the token just read and the position that
// messages and new nodes take.
extern tfileposinfo current_token_position;
extern tfileposinfo current_file_position;

// ---------------------------------------------------------------------------
// Values set by the options, all cleared by init_globals.

// Output directories and names.
extern std::string output_exe_dir;    // executable output directory
extern std::string output_unit_dir;   // unit output directory
extern std::string output_file_name;  // name of the output file of the main module
extern std::string output_prefix;     // prefix of library file names
extern std::string output_suffix;     // suffix of library file names

// Tools and linking.
extern std::string cross_tool_prefix;      // put in front of every external tool name
extern std::string utilities_directory;    // directory of the external tools
extern std::string system_root_directory;  // library directories beginning with "=" lie below it
extern std::string linker_option_text;     // extra options for the linker
extern std::string dynamic_linker_name;    // the program interpreter of executables
extern std::string runtime_library_path;   // the linker's run-time library search path
extern std::string resource_compiler_name;
extern std::string resource_linker_name;
extern std::string assembler_extra_options;
extern std::string autoload_units;         // units loaded before a program's uses clause
extern std::string wpo_feedback_input;     // whole-program feedback file to read
extern std::string wpo_feedback_output;    // whole-program feedback file to write
extern shortstring main_routine_name;      // name of the main program routine, "main"
extern bool build_all_modules;
extern bool release_unit;
extern bool link_shared_dynamically;
extern bool no_default_library_path;

// Executable headers and module descriptions.
extern shortstring description_text;
extern bool description_given;  // a DESCRIPTION directive gave the text
extern shortstring library_version_text;
extern std::uint16_t version_major;     // the numbers of the VERSION directive
extern std::uint16_t version_minor;
extern std::uint16_t version_revision;
extern bool presentation_manager_app;
extern bool relocation_section;  // the one option flag that starts out true
extern bool relocation_section_given;
extern std::uint64_t image_base;
extern bool image_base_given;
extern bool use_def_file_exports;
extern bool use_def_file_exports_given;
extern bool use_import_sections;
extern bool use_import_sections_given;
extern std::uint32_t heap_size;
extern std::uint32_t max_heap_size;
extern std::uint32_t min_stack_size;
extern bool min_stack_size_given;
extern std::uint32_t max_stack_size;
extern bool max_stack_size_given;
extern std::uint32_t pe_flags;
extern bool pe_flags_given;
extern std::uint32_t pe_opt_flags;
extern bool pe_opt_flags_given;
extern std::uint16_t pe_os_version_major;
extern std::uint16_t pe_os_version_minor;
extern bool pe_os_version_given;
extern std::uint16_t pe_subsys_version_major;
extern std::uint16_t pe_subsys_version_minor;
extern bool pe_subsys_version_given;
extern std::uint16_t pe_user_version_major;
extern std::uint16_t pe_user_version_minor;
extern bool pe_user_version_given;
extern shortstring netware_screen_name;
extern shortstring netware_thread_name;
extern shortstring netware_copyright_text;
extern shortstring macos_min_version;  // the minimum macOS version, "10.8.0"
extern shortstring ios_min_version;    // the minimum iOS version
extern shortstring auto_getter_prefix;
extern shortstring auto_setter_prefix;
extern std::int32_t trash_value_index;  // -1: no trash pattern

// ---------------------------------------------------------------------------
// Start-up and shutdown.

using tunit_init_proc = void (*)();
using tunit_done_proc = void (*)();

// Appends a pair to the registry (either may be nil).
void record_unit_init_and_done(tunit_init_proc init, tunit_done_proc done);
// Call every non-nil start-up, respectively shutdown, procedure in the order
// of registration (shutdown procedures are not run in reverse).
void run_unit_inits();
void run_unit_dones();

// Calling-convention sets that the option processing fills at the end of
// reading the options, read by parameter passing and call code: the
// conventions whose caller removes the parameters, and the C-like ones.
extern tproccalloptions caller_cleanup_conventions;
extern tproccalloptions c_like_conventions;

void init_globals();
void done_globals();

// Sets compiler_exe_dir from QXC_EXEC_PATH, else from the program's own
// path, else from the program found along PATH.
void set_compiler_exe_dir();

// Unit life cycle: the registry exists from the initialisation on; the
// finalisation frees it (without calling anything) and releases the texts.
void globals_initialisation();
void globals_finalisation();
// Every global of the unit back to its start-up value (tests).
void reset_globals_state();

// ---------------------------------------------------------------------------
// Helpers over the current settings.

// A wanted alignment bounded by the constant, respectively variable,
// alignment limits of the current settings.
std::int8_t bound_constant_alignment(std::int32_t wanted);
std::int8_t bound_variable_alignment(std::int32_t wanted);
// The same for the natural alignment of a size (1, 2, 4, 8, 16 or 32).
std::int8_t bounded_constant_alignment_of_size(std::int64_t size);
std::int8_t bounded_variable_alignment_of_size(std::int64_t size);

// Constant folding of an invalid floating-point operation is an error.
bool float_constant_errors_enabled();
// Routine symbols have function descriptors on this target.
bool target_uses_function_descriptors();

// ---------------------------------------------------------------------------
// Path macros.

// Replaces $KZRVERSION, $KZRFULLVERSION, $KZRDATE, $KZRCPU, $KZROS,
// $KZRTARGET, $KZRSUBARCH, $KZRABI and $KZRMEMORYMODEL (any case), then
// every $NAME$ of a set environment variable, stopping at the first
// reference to an unset one.
void expand_path_macros(std::string& text);

// The value of an environment variable, nil when it is not set.
const char* environment_variable_value(std::string_view name);

// ---------------------------------------------------------------------------
// Name tables and lookups.  Empty names never match.

inline constexpr std::size_t calling_convention_name_length = 16;
extern const char* const calling_convention_names[tproccalloption_count];
extern const tabiinfo abi_info[tabi_count];
extern const char* const cpu_type_names[tcputype_count];
extern const char* const fpu_type_names[tfputype_count];
extern const char* const feature_names[tfeature_count];

// "DEFAULT" is pocall_stdcall; otherwise the upper-cased name.
bool calling_convention_by_name(std::string_view name, tproccalloption& value);
// The first supported ABI of that (upper-cased) name; OLDWIN32GNU only
// succeeds for the Win32 target (the value is stored anyway).
bool abi_by_name(std::string_view name, tabi& value);
bool cpu_type_by_name(std::string_view name, tcputype& value);
bool set_cpu_type_by_name(std::string_view name, tsettings& settings);
// Compared without changing case.
bool fpu_type_by_name(std::string_view name, tfputype& value);
// No build has controller types: always ct_none and true.
bool controller_type_by_name(std::string_view name, tcontrollertype& value);
// NAME adds the feature to `features`, NONAME removes it (exact comparison).
bool set_feature_by_name(std::string_view name);
// "DEFAULT" (any case) or "32": s32real; "64": s64real.
bool float_constant_precision_from_text(std::string_view text, tfloattype& value);

// ---------------------------------------------------------------------------
// Dates, times and numbers as text.

// Decimal, with a leading "0" below 10.
shortstring two_digit_text(std::int64_t n);
// hh:mm:ss of the local time.
shortstring current_time_text();
// yyyy/mm/dd of SOURCE_DATE_EPOCH when it is set and not empty, else of
// today.  A value that is not a decimal 64-bit integer is the fatal message
// "malformed parameter: SOURCE_DATE_EPOCH=<value>" (11055).
shortstring reproducible_date_text();
// Days since 30 December 1899, the fraction the time of day.
double unix_seconds_to_date(std::int64_t seconds);
// "Not Found" for -1, else yyyy/mm/dd hh:mm:ss of the local time of a file
// time (seconds since 1 January 1970).
shortstring format_file_time(std::int64_t file_time);

// ---------------------------------------------------------------------------
// GUIDs.

struct tguid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];

  friend bool operator==(const tguid&, const tguid&) = default;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in either case, or the empty
// text for the zero GUID.
bool parse_guid_text(std::string_view text, tguid& guid);
// The upper-case form.
shortstring format_guid(const tguid& guid);

// ---------------------------------------------------------------------------
// Doubles.

bool is_finite_double(double x);
// -1 when the sign bit is set (also for -0.0), else 1.
std::int32_t double_sign(double x);

// ---------------------------------------------------------------------------
// The weighted string map of the linker: unique keys (compared exactly) with
// a value and a weight, in insertion order until sorted.

struct TLinkRec {
  std::string key;
  std::string value;
  std::int32_t weight = 0;
};

class TLinkStrMap : public TObject {
  QXC_CLASS(TLinkStrMap, TObject)

 public:
  TLinkStrMap() = default;

  std::int32_t count() const { return count_; }

  // Adds the entry unless the key is present (then nothing changes).
  void add_entry(std::string_view key, std::string_view value, std::int32_t weight);
  // "key=value": the key with the value and weight 1000; false without "=".
  bool add_key_value_text(std::string_view text);
  // "key=number": the key with an empty value and that weight; false without
  // "=" or when the number does not convert.
  bool add_key_weight_text(std::string_view text);
  // Every comma-separated name (empty ones included) with an empty value.
  void add_comma_list(std::string_view text, std::int32_t weight);
  void set_weight(std::string_view key, std::int32_t weight);
  // Empty when the key is absent.
  std::string value_of(std::string_view key) const;
  // -1 when the key is absent.
  std::int32_t index_of(std::string_view key) const;
  // EListError outside 0 .. count - 1.
  const TLinkRec& entry_at(std::int32_t index) const;
  // Ascending weights; entries of equal weight keep no guaranteed order.
  void sort_by_weight();
  // Empties `list` from its front: a string that is a key of this map adds
  // its value to `target` as a comma list, any other string is added as a
  // key; both with weight 1000.
  void expand_list(TCmdStrList& list, TLinkStrMap& target) const;
  // Every entry whose key is in `weights` takes the weight found there.
  void update_weights(const TLinkStrMap& weights);

 private:
  std::int32_t count_ = 0;
  std::vector<TLinkRec> entries_;  // count_ + 10 slots after each addition
};

}  // namespace qxc
