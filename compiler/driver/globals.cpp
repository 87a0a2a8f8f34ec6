// The settings record and its defaults, the globals of a run, the registry of
// per-unit start-up and shutdown procedures and the start-up and shutdown of
// the globals.
#include "driver/globals.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/utilroutines.h"

namespace qxc {

// ---------------------------------------------------------------------------
// The defaults of each deliverable.

namespace {

#if defined(QXC_CPU_AARCH64)
constexpr tcputype default_cpu_type = cpu_armv8;
constexpr tcputype default_optimize_cpu_type = cpu_armv8;
constexpr tfputype default_fpu_type = fpu_vfp;
constexpr tproccalloption default_proc_calling = pocall_stdcall;
#elif defined(QXC_CPU_I386)
constexpr tcputype default_cpu_type = cpu_Pentium;
constexpr tcputype default_optimize_cpu_type = cpu_Pentium3;
constexpr tfputype default_fpu_type = fpu_x87;
constexpr tproccalloption default_proc_calling = pocall_register;
#elif defined(QXC_CPU_POWERPC64)
constexpr tcputype default_cpu_type = cpu_ppc970;
constexpr tcputype default_optimize_cpu_type = cpu_ppc970;
constexpr tfputype default_fpu_type = fpu_standard;
constexpr tproccalloption default_proc_calling = pocall_stdcall;
#endif

}  // namespace

constexpr tsettings default_settings = {
    .alignment = {},
    .global_switches = {cs_check_unit_name, cs_link_static},
    .target_switches = {},
    .module_switches = {cs_extsyntax, cs_implicit_exceptions},
    .local_switches = {cs_check_io, cs_typed_const_writable, cs_imported_data, cs_pointermath},
    .mode_switches = {m_kzr, m_string_pchar, m_cvar_support, m_nested_comment, m_repeat_forward, m_initfinal,
                      m_hintdirective, m_property, m_default_inline},
    .optimizer_switches = {},
    .wpo_generate_switches = {},
    .wpo_use_switches = {},
    .debug_switches = {ds_dwarf_sets},
    .set_packing = 0,
    .enum_packing = 4,
    .record_packing = 0,
    .max_fpu_registers = 0,
    .cpu_type = default_cpu_type,
    .optimize_cpu_type = default_optimize_cpu_type,
    .asm_cpu_type = cpu_none,
    .fpu_type = default_fpu_type,
    .asm_mode = asmmode_standard,
    .interface_type = it_interfacecom,
    .default_calling_convention = default_proc_calling,
    .source_code_page = 28591,
    .min_float_const_precision = s32real,
    .disable_directory_cache = false,
    .message_state_changes = nullptr,
};

tsettings initial_settings{};
tsettings current_settings{};
tproccalloptions caller_cleanup_conventions;
tproccalloptions c_like_conventions;

// ---------------------------------------------------------------------------
// Globals of a run.

std::string main_source_dir;
std::string main_source_name;
std::string compiler_exe_dir;
std::string program_path;

TSearchPathList* unit_search_path = nullptr;
TSearchPathList* include_search_path = nullptr;
TSearchPathList* library_search_path = nullptr;
TSearchPathList* object_search_path = nullptr;
TSearchPathList* framework_search_path = nullptr;
TSearchPathList* package_search_path = nullptr;
TCmdStrList* unit_scopes = nullptr;
TLinkStrMap* link_library_aliases = nullptr;
TLinkStrMap* link_library_order = nullptr;

tfeatures features{};
std::uint32_t stack_size = 0;
std::uint16_t compile_level = 0;
bool error_already_reported = false;
bool general_exception_reported = false;
shortstring version_banner;
std::string pending_message_file;
std::string current_source_file_name;
bool node_tree_dump = false;
std::string code_page_map_dir;
tapptype app_type = app_none;

tfileposinfo current_token_position{};
tfileposinfo current_file_position{};

std::string output_exe_dir;
std::string output_unit_dir;
std::string output_file_name;
std::string output_prefix;
std::string output_suffix;

std::string cross_tool_prefix;
std::string utilities_directory;
std::string system_root_directory;
std::string linker_option_text;
std::string dynamic_linker_name;
std::string runtime_library_path;
std::string resource_compiler_name;
std::string resource_linker_name;
std::string assembler_extra_options;
std::string autoload_units;
std::string wpo_feedback_input;
std::string wpo_feedback_output;
shortstring main_routine_name;
bool build_all_modules = false;
bool release_unit = false;
bool link_shared_dynamically = false;
bool no_default_library_path = false;

shortstring description_text;
bool description_given = false;
shortstring library_version_text;
std::uint16_t version_major = 0;
std::uint16_t version_minor = 0;
std::uint16_t version_revision = 0;
bool presentation_manager_app = false;
bool relocation_section = false;
bool relocation_section_given = false;
std::uint64_t image_base = 0;
bool image_base_given = false;
bool use_def_file_exports = false;
bool use_def_file_exports_given = false;
bool use_import_sections = false;
bool use_import_sections_given = false;
std::uint32_t heap_size = 0;
std::uint32_t max_heap_size = 0;
std::uint32_t min_stack_size = 0;
bool min_stack_size_given = false;
std::uint32_t max_stack_size = 0;
bool max_stack_size_given = false;
std::uint32_t pe_flags = 0;
bool pe_flags_given = false;
std::uint32_t pe_opt_flags = 0;
bool pe_opt_flags_given = false;
std::uint16_t pe_os_version_major = 0;
std::uint16_t pe_os_version_minor = 0;
bool pe_os_version_given = false;
std::uint16_t pe_subsys_version_major = 0;
std::uint16_t pe_subsys_version_minor = 0;
bool pe_subsys_version_given = false;
std::uint16_t pe_user_version_major = 0;
std::uint16_t pe_user_version_minor = 0;
bool pe_user_version_given = false;
shortstring netware_screen_name;
shortstring netware_thread_name;
shortstring netware_copyright_text;
shortstring macos_min_version;
shortstring ios_min_version;
shortstring auto_getter_prefix;
shortstring auto_setter_prefix;
std::int32_t trash_value_index = -1;

// ---------------------------------------------------------------------------
// Registry of per-unit start-up and shutdown procedures.

namespace {

struct tunit_proc_pair {
  tunit_init_proc init;
  tunit_done_proc done;
};

// A pointer list of heap pairs, created by the unit's initialisation or on
// first use.
TKZList* unit_proc_registry = nullptr;

void free_unit_proc_registry() {
  if (unit_proc_registry == nullptr) return;
  for (std::int32_t i = 0; i < unit_proc_registry->count; ++i)
    delete static_cast<tunit_proc_pair*>(unit_proc_registry->item_at(i));
  free_and_nil(unit_proc_registry);
}

tunit_proc_pair& registered_pair(std::int32_t i) {
  return *static_cast<tunit_proc_pair*>(unit_proc_registry->item_at(i));
}

template <class T>
void free_list(T*& list) {
  free_and_nil(list);
}

// Output names and directories and the option values of the run.
void clear_output_names_and_option_values() {
  output_exe_dir.clear();
  output_unit_dir.clear();
  output_file_name.clear();
  output_prefix.clear();
  output_suffix.clear();
  cross_tool_prefix.clear();
  utilities_directory.clear();
  system_root_directory.clear();
  linker_option_text.clear();
  dynamic_linker_name.clear();
  runtime_library_path.clear();
  resource_compiler_name.clear();
  resource_linker_name.clear();
  assembler_extra_options.clear();
  autoload_units.clear();
  wpo_feedback_input.clear();
  wpo_feedback_output.clear();
  main_routine_name = "main";
  build_all_modules = false;
  release_unit = false;
  link_shared_dynamically = false;
  no_default_library_path = false;
  node_tree_dump = false;
  code_page_map_dir.clear();
  pending_message_file.clear();
  main_source_dir.clear();
  main_source_name.clear();
}

// The flags and numbers of executable headers and module descriptions.
void clear_remaining_option_values() {
  description_text = "";
  description_given = false;
  library_version_text = "";
  version_major = 0;
  version_minor = 0;
  version_revision = 0;
  presentation_manager_app = false;
  relocation_section = true;
  relocation_section_given = false;
  image_base = 0;
  image_base_given = false;
  use_def_file_exports = false;
  use_def_file_exports_given = false;
  use_import_sections = false;
  use_import_sections_given = false;
  heap_size = 0;
  max_heap_size = 0;
  min_stack_size = 0;
  min_stack_size_given = false;
  max_stack_size = 0;
  max_stack_size_given = false;
  pe_flags = 0;
  pe_flags_given = false;
  pe_opt_flags = 0;
  pe_opt_flags_given = false;
  pe_os_version_major = 0;
  pe_os_version_minor = 0;
  pe_os_version_given = false;
  pe_subsys_version_major = 0;
  pe_subsys_version_minor = 0;
  pe_subsys_version_given = false;
  pe_user_version_major = 0;
  pe_user_version_minor = 0;
  pe_user_version_given = false;
  netware_screen_name = "";
  netware_thread_name = "";
  netware_copyright_text = "";
  macos_min_version = "";
  ios_min_version = "";
  auto_getter_prefix = "";
  auto_setter_prefix = "";
  trash_value_index = -1;
}

void free_search_paths_and_maps() {
  free_list(library_search_path);
  free_list(unit_search_path);
  free_list(object_search_path);
  free_list(include_search_path);
  free_list(framework_search_path);
  free_list(link_library_aliases);
  free_list(link_library_order);
  free_list(package_search_path);
  free_list(unit_scopes);
}

// The path of the running executable as the system reports it.
std::string own_executable_path() {
  std::string buffer(4096, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

void record_unit_init_and_done(tunit_init_proc init, tunit_done_proc done) {
  if (unit_proc_registry == nullptr) unit_proc_registry = create<TKZList>();
  unit_proc_registry->append(new tunit_proc_pair{init, done});
}

void run_unit_inits() {
  if (unit_proc_registry == nullptr) return;
  // Index walk: a procedure may record further pairs.
  for (std::int32_t i = 0; i < unit_proc_registry->count; ++i)
    if (tunit_init_proc init = registered_pair(i).init) init();
}

void run_unit_dones() {
  if (unit_proc_registry == nullptr) return;
  for (std::int32_t i = 0; i < unit_proc_registry->count; ++i)
    if (tunit_done_proc done = registered_pair(i).done) done();
}

// ---------------------------------------------------------------------------
// Start-up and shutdown.

void set_compiler_exe_dir() {
  std::string dir;
  if (const char* value = environment_variable_value("QXC_EXEC_PATH")) dir = value;
  if (dir.empty()) {
    std::string own = adapt_file_name_to_host(program_path.empty() ? own_executable_path() : program_path);
    dir = extract_file_path(own);
    if (dir.empty() && !own.empty()) {
      // Started by a bare name: the shell found it along PATH.
      std::string bare = extract_file_name(own);
      if (!host_system.exe_ext.empty()) bare = change_file_ext(bare, host_system.exe_ext.view());
      const char* path = environment_variable_value("PATH");
      std::string found;
      if (find_file_in_path_text(bare, path != nullptr ? std::string(path) : std::string(), false, found))
        dir = extract_file_path(found);
    }
  }
  compiler_exe_dir = adapt_directory_path(dir, true);
}

void init_globals() {
  set_compiler_exe_dir();

  clear_output_names_and_option_values();
  compile_level = 0;
  error_already_reported = false;

  free_search_paths_and_maps();
  unit_search_path = create<TSearchPathList>();
  include_search_path = create<TSearchPathList>();
  library_search_path = create<TSearchPathList>();
  object_search_path = create<TSearchPathList>();
  framework_search_path = create<TSearchPathList>();
  package_search_path = create<TSearchPathList>();
  unit_scopes = create<TCmdStrList>();

  version_banner = "Compiled by KZR ";
  version_banner += compiler_version_label();
  version_banner += " - ";
  version_banner += target_cpu_name;

  clear_remaining_option_values();
  app_type = app_cui;
  stack_size = 0;

  initial_settings = default_settings;
  if (initial_settings.optimize_cpu_type == cpu_none) initial_settings.optimize_cpu_type = initial_settings.cpu_type;

  link_library_aliases = create<TLinkStrMap>();
  link_library_order = create<TLinkStrMap>();

  features = tfeatures();
  features.include_range(f_heap, f_unicodestring);

  run_unit_inits();
}

void done_globals() {
  run_unit_dones();
  free_search_paths_and_maps();
}

void globals_initialisation() {
  if (unit_proc_registry == nullptr) unit_proc_registry = create<TKZList>();
}

void globals_finalisation() {
  free_unit_proc_registry();
  main_source_dir.clear();
  main_source_name.clear();
  compiler_exe_dir.clear();
  pending_message_file.clear();
  current_source_file_name.clear();
  code_page_map_dir.clear();
  clear_output_names_and_option_values();
}

void reset_globals_state() {
  free_search_paths_and_maps();
  free_unit_proc_registry();
  globals_initialisation();

  initial_settings = tsettings{};
  current_settings = tsettings{};
  clear_output_names_and_option_values();
  clear_remaining_option_values();
  relocation_section = false;
  main_routine_name = "";
  compiler_exe_dir.clear();
  program_path.clear();
  current_source_file_name.clear();
  features = tfeatures();
  stack_size = 0;
  compile_level = 0;
  error_already_reported = false;
  general_exception_reported = false;
  version_banner = "";
  app_type = app_none;
  current_token_position = tfileposinfo{};
  current_file_position = tfileposinfo{};
}

// ---------------------------------------------------------------------------
// Helpers over the current settings.

std::int8_t bound_constant_alignment(std::int32_t wanted) {
  const talignmentinfo& a = current_settings.alignment;
  return static_cast<std::int8_t>(bound_alignment(wanted, a.const_align_min, a.const_align_max));
}

std::int8_t bound_variable_alignment(std::int32_t wanted) {
  const talignmentinfo& a = current_settings.alignment;
  return static_cast<std::int8_t>(bound_alignment(wanted, a.var_align_min, a.var_align_max));
}

std::int8_t bounded_constant_alignment_of_size(std::int64_t size) {
  return bound_constant_alignment(size_alignment_class(size));
}

std::int8_t bounded_variable_alignment_of_size(std::int64_t size) {
  return bound_variable_alignment(size_alignment_class(size));
}

bool float_constant_errors_enabled() { return current_settings.local_switches.contains(cs_ieee_errors); }

bool target_uses_function_descriptors() {
  tsystem s = target_system.system;
  return (s == system_powerpc64_linux || s == system_powerpc_aix || s == system_powerpc64_aix) &&
         target_system.abi != abi_powerpc_elfv2;
}

bool in_mode(tmodeswitch mode) { return current_settings.mode_switches.contains(mode); }

}  // namespace qxc
