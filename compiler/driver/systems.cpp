// The registries of targets, assemblers, archivers, resource compilers, debug
// formats and inline-assembler modes, and the selection of the current target.
#include "driver/systems.h"

#include <cstdio>

#include "driver/utilroutines.h"

namespace qxc {

// Each registry is indexed by the id of its entries, and a null slot means that nothing is
// registered under that id. The entries are heap copies owned by the registry until
// systems_finalisation deletes them.
tsysteminfo* system_registry[tsystem_count] = {};
tasminfo* assembler_registry[tasm_count] = {};
// Runs parallel to assembler_registry under the same id. The pointers are borrowed from the
// registering code, so finalisation clears them without deleting.
const TAssembler_class* assembler_classes[tasm_count] = {};
tarinfo* archiver_registry[tar_count] = {};
tresinfo* resource_compiler_registry[tres_count] = {};
tdbginfo* debug_format_registry[tdbg_count] = {};
const TDebugInfo_class* debug_info_classes[tdbg_count] = {};
tasmmodeinfo* asm_mode_registry[tasmmode_count] = {};

// The current selection is held by value, not as pointers into the registries. It therefore
// outlives the registry entries, and registering a description again has no effect on it until the
// next select or set_target call.
tsysteminfo host_system{};
tsysteminfo target_system{};
tasminfo target_assembler{};
tarinfo target_archiver{};
tresinfo target_resource_compiler{};
tdbginfo target_debug_format{};
tsystemcpu target_cpu = cpu_no;
sstring<12> target_cpu_name;
sstring<12> target_os_name;
sstring<24> target_full_name;

// Indexed directly by tsystemcpu in set_target, so the order must follow that enumeration; a CPU
// added there needs its name at the same position here.
const char* const cpu_names[tsystemcpu_count] = {
    "",     "i386", "m68k",      "alpha", "powerpc", "sparc", "vm",      "ia64", "x86_64",  "mips",
    "arm",  "powerpc64", "avr",  "mipsel", "jvm",    "i8086", "aarch64", "wasm", "sparc64"};

namespace {

// Fills the constructor slot of the base class record, so that a call through it ends in an
// exception and not in a jump through a null pointer.
TAbstractResourceFile* abstract_construct_for_file(const std::string&) {
  throw Exception("Abstract method called");
}

shortstring upper_text(std::string_view s) { return upcase_shortstring(shortstring(s)); }
shortstring lower_text(std::string_view s) { return lowercase_shortstring(shortstring(s)); }

void write_warning_line(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
}

// Stores a copy of `description` in `slot`, warning with `warning` (when
// given) if the slot was taken; the copy replaces the earlier one.
template <class T>
void store_copy(T*& slot, const T& description, const char* warning) {
  // The slot is a reference to the registry's own pointer. A taken slot is overwritten in place,
  // so pointers to the entry stay valid and see the new contents.
  if (slot != nullptr) {
    if (warning != nullptr) write_warning_line(warning);
    *slot = description;
  } else {
    slot = new T(description);
  }
}

template <class T, std::size_t N>
void free_registry(T* (&registry)[N]) {
  // Iterates by reference so that the slot itself becomes null; a second call then deletes only
  // null pointers, which does nothing.
  for (T*& entry : registry) {
    delete entry;
    entry = nullptr;
  }
}

bool is_valid_code_alignment(std::int32_t value) {
  // Tries 1, 2, 4 and so on up to 256. 32 is accepted; 48, 512, 0 and negative values match none
  // and are refused.
  for (std::int32_t a = 1; a <= 256; a *= 2)
    if (value == a) return true;
  return false;
}

// Routine, loop and jump alignments: a power of two up to 256 replaces,
// 0 keeps, anything else keeps and fails.
bool merge_code_alignment(std::int32_t& current, std::int32_t given) {
  // Zero has to be tested before validity, because is_valid_code_alignment refuses it although
  // here it means "keep" and counts as success.
  if (given == 0) return true;
  if (!is_valid_code_alignment(given)) return false;
  current = given;
  return true;
}

void merge_minimum(std::int32_t& current, std::int32_t given) {
  // Minimums can only grow: 4 merged with 8 gives 8, while 4 merged with 0 or 2 stays 4.
  if (given > current) current = given;
}

void merge_maximum(std::int32_t& current, std::int32_t given) {
  // A current value of 0 means no limit yet, so the given one is taken over. Otherwise only a
  // smaller positive value wins: 16 merged with 8 gives 8, but merged with 32 or 0 it stays 16.
  if (current == 0 || (given > 0 && given < current)) current = given;
}

}  // namespace

const TAbstractResourceFile_class TAbstractResourceFile_record = {
    TAbstractResourceFile::static_class(), &abstract_construct_for_file};

// ---------------------------------------------------------------------------
// Registration.

void add_target_to_registry(const tsysteminfo& description) {
  store_copy(system_registry[description.system], description, "Warning: Target is already registered!");
}

void add_archiver_to_registry(const tarinfo& description) {
  store_copy(archiver_registry[description.id], description, "Warning: ar is already registered!");
}

void add_resource_handler_to_registry(const tresinfo& description,
                                      const TAbstractResourceFile_class* resource_file_class) {
  tresinfo*& slot = resource_compiler_registry[description.id];
  store_copy(slot, description, nullptr);
  // Set after the copy, which would otherwise overwrite it with the field from `description`. The
  // slot is never null here, since store_copy has just filled it.
  slot->resource_file_class = resource_file_class;
}

void add_assembler_to_registry(const tasminfo& description, const TAssembler_class* assembler_class) {
  store_copy(assembler_registry[description.id], description, "Warning: Assembler is already registered!");
  // Replaced on a repeated registration too, so that the class and the description under one id
  // come from the same call.
  assembler_classes[description.id] = assembler_class;
}

void register_debug_info_writer(const tdbginfo& description, const TDebugInfo_class* writer_class) {
  store_copy(debug_format_registry[description.id], description, "Warning: DebugInfo is already registered!");
  debug_info_classes[description.id] = writer_class;
}

void add_asm_mode_to_registry(const tasmmodeinfo& description) {
  store_copy(asm_mode_registry[description.id], description, "Warning: Asmmode is already registered!");
}

void free_asm_mode_registry() { free_registry(asm_mode_registry); }

void define_host_system(const tsysteminfo& description) {
  // A non-empty full name is the mark of a host that has been defined; set_target_keep_host relies
  // on the same test.
  if (!host_system.full_name.empty()) write_warning_line("Warning: Source OS Redefined!");
  host_system = description;
}

// ---------------------------------------------------------------------------
// Selection.

bool select_assembler_by_id(tasm id) {
  const tasminfo* entry = assembler_registry[id];
  if (entry == nullptr) return false;
  // An entry that lists system_none fits every target. The test reads target_system, so the target
  // must be set before its assembler is selected. On failure the earlier target_assembler stays.
  if (!entry->supported_targets.contains(target_system.system) &&
      !entry->supported_targets.contains(system_none))
    return false;
  target_assembler = *entry;
  return true;
}

bool select_archiver_by_id(tar id) {
  const tarinfo* entry = archiver_registry[id];
  if (entry == nullptr) return false;
  target_archiver = *entry;
  return true;
}

bool select_resource_compiler_by_id(tres id) {
  const tresinfo* entry = resource_compiler_registry[id];
  if (entry == nullptr) {
    // Unlike the other selectors this one clears the selection on failure, so that no resource
    // compiler of an earlier target lingers.
    target_resource_compiler = tresinfo{};
    return false;
  }
  target_resource_compiler = *entry;
  return true;
}

bool select_debug_format_by_id(tdbg id) {
  const tdbginfo* entry = debug_format_registry[id];
  if (entry == nullptr) return false;
  target_debug_format = *entry;
  return true;
}

bool set_target(tsystem id) {
  const tsysteminfo* entry = system_registry[id];
  if (entry == nullptr) return false;
  // Must come before the selectors, because select_assembler_by_id checks against target_system.
  // Their results are not passed on: true means that the target is registered, not that each of
  // its tools was found.
  target_system = *entry;
  select_assembler_by_id(target_system.assembler);
  select_archiver_by_id(target_system.archiver);
  select_resource_compiler_by_id(target_system.resource_compiler);
  select_debug_format_by_id(target_system.debug_format);
  target_cpu = target_system.cpu;
  target_os_name = lower_text(target_system.short_name).view();
  target_cpu_name = cpu_names[target_cpu];
  // Built from the two names just set: CPU "x86_64" with a short name "Linux" gives
  // "x86_64-linux".
  target_full_name = target_cpu_name.view();
  target_full_name += "-";
  target_full_name += target_os_name;
  return true;
}

void set_target_keep_host(tsystem id) {
  set_target(id);
  // Fills the host only while it is undefined, so a later change of target leaves it alone.
  if (host_system.full_name.empty()) host_system = target_system;
}

void select_host_as_target() { set_target_keep_host(host_system.system); }

tsystem system_by_name(std::string_view name) {
  shortstring wanted = upper_text(name);
  // Both sides are converted to upper case, so the case of the registered short name does not
  // matter.
  for (const tsysteminfo* entry : system_registry)
    if (entry != nullptr && upper_text(entry->short_name) == wanted) return entry->system;
  return system_none;
}

tasm assembler_by_name(std::string_view name) {
  shortstring wanted = upper_text(name);
  // Only the wanted name is converted; an id_text is found only if it was registered in upper
  // case. The same holds for debug formats and assembler modes.
  for (const tasminfo* entry : assembler_registry)
    if (entry != nullptr && entry->id_text.view() == wanted.view()) return entry->id;
  return as_none;
}

tdbg debug_format_by_name(std::string_view name) {
  shortstring wanted = upper_text(name);
  for (const tdbginfo* entry : debug_format_registry)
    if (entry != nullptr && entry->id_text.view() == wanted.view()) return entry->id;
  return dbg_none;
}

bool select_asm_mode_by_name(std::string_view name, tasmmode& mode) {
  shortstring wanted = upper_text(name);
  // The alias is replaced after the conversion, so "default" in any case selects the mode
  // registered as STANDARD.
  if (wanted == "DEFAULT") wanted = "STANDARD";
  bool found = false;
  // The search runs on after a match, so the last of several equal names wins. Without a match
  // `mode` keeps the caller's value.
  for (const tasmmodeinfo* entry : asm_mode_registry) {
    if (entry != nullptr && entry->id_text.view() == wanted.view()) {
      mode = entry->id;
      found = true;
    }
  }
  return found;
}

bool is_darwin_family(tsystem system) {
  // The families are explicit lists: a new system counts as a member only once it is added here,
  // and the default answers false.
  switch (system) {
    case system_powerpc_darwin:
    case system_i386_darwin:
    case system_powerpc64_darwin:
    case system_x86_64_darwin:
    case system_arm_ios:
    case system_i386_iphonesim:
    case system_aarch64_ios:
    case system_x86_64_iphonesim:
    case system_aarch64_darwin:
      return true;
    default:
      return false;
  }
}

bool is_windows_family(tsystem system) {
  switch (system) {
    case system_i386_Win32:
    case system_x86_64_win64:
    case system_arm_wince:
    case system_i386_wince:
    case system_i386_nativent:
    case system_i8086_win16:
      return true;
    default:
      return false;
  }
}

bool is_android_family(tsystem system) {
  switch (system) {
    case system_arm_android:
    case system_i386_android:
    case system_mipsel_android:
    case system_aarch64_android:
    case system_x86_64_android:
      return true;
    default:
      return false;
  }
}

bool merge_alignment_settings(talignmentinfo& current, const talignmentinfo& given) {
  bool ok = merge_code_alignment(current.proc_align, given.proc_align);
  // The call stands before `&& ok` so that it runs even after an earlier failure. With proc_align
  // 24 and loop_align 16 the first is refused, the second is still merged, and the result is
  // false.
  ok = merge_code_alignment(current.loop_align, given.loop_align) && ok;
  ok = merge_code_alignment(current.jump_align, given.jump_align) && ok;
  merge_minimum(current.const_align_min, given.const_align_min);
  merge_minimum(current.var_align_min, given.var_align_min);
  merge_minimum(current.local_align_min, given.local_align_min);
  merge_minimum(current.record_align_min, given.record_align_min);
  merge_maximum(current.const_align_max, given.const_align_max);
  merge_maximum(current.var_align_max, given.var_align_max);
  merge_maximum(current.local_align_max, given.local_align_max);
  merge_maximum(current.record_align_max, given.record_align_max);
  merge_maximum(current.max_c_record_align, given.max_c_record_align);
  return ok;
}

// ---------------------------------------------------------------------------
// Unit life cycle.

void systems_initialisation() {
  // Empties full_name as well, so that the next define_host_system gives no warning and
  // set_target_keep_host may fill the host again.
  host_system = tsysteminfo{};
  target_system = tsysteminfo{};
}

void systems_finalisation() {
  free_registry(system_registry);
  free_registry(assembler_registry);
  free_registry(archiver_registry);
  free_registry(resource_compiler_registry);
  free_registry(debug_format_registry);
  free_asm_mode_registry();
  for (auto& c : assembler_classes) c = nullptr;
  for (auto& c : debug_info_classes) c = nullptr;
}

tlink (*internal_linker_on_request)(const tsysteminfo& target) = nullptr;

void reset_systems_state() {
  internal_linker_on_request = nullptr;
  // Frees the registries too, so targets and tools must be registered again before set_target can
  // succeed.
  systems_finalisation();
  systems_initialisation();
  target_assembler = tasminfo{};
  target_archiver = tarinfo{};
  target_resource_compiler = tresinfo{};
  target_debug_format = tdbginfo{};
  target_cpu = cpu_no;
  target_cpu_name = "";
  target_os_name = "";
  target_full_name = "";
}

bool is_jvm_target() {
  return target_system.system == system_jvm_java32 || target_system.system == system_jvm_android32;
}

}  // namespace qxc
