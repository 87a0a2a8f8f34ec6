// Descriptions of everything the compiler can target (operating systems,
// assemblers, archivers, resource compilers, debug formats), their registries,
// the host and current target descriptions, and target selection.
//
// The enumerations and records of targets, assemblers, archivers, resource
// compilers, debug formats and ABIs; their registries; host and target
// descriptions and their selection; the inline-assembler mode registry
// (`add_asm_mode_to_registry` with its warning, `select_asm_mode_by_name`
// with "DEFAULT" as "STANDARD", for `{$asmmode}` and `-R`; the back ends
// register their modes at start-up) with the root of the readers,
// `tbaseasmreader` (`read_assembler_block`) and its class record
// `tbaseasmreader_class`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/enumset.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Enumerations.

// Operating-system targets.  The value is the registry index and is written
// into compiled-unit files, so the order is fixed.
enum tsystem : std::uint8_t {
  system_none,
  system_i386_GO32V2,
  system_i386_linux,
  system_i386_OS2,
  system_i386_Win32,
  system_i386_freebsd,
  system_m68k_Amiga,
  system_m68k_Atari,
  system_m68k_macosclassic,
  system_m68k_linux,
  system_m68k_PalmOS,
  system_m68k_netbsd,
  system_powerpc_linux,
  system_powerpc_macosclassic,
  system_i386_netbsd,
  system_i386_Netware,
  system_i386_wdosx,
  system_i386_openbsd,
  system_i386_EMX,
  system_powerpc_netbsd,
  system_powerpc_openbsd,
  system_powerpc_darwin,
  system_i386_beos,
  system_i386_solaris,
  system_sparc_solaris,
  system_sparc_linux,
  system_powerpc_MorphOS,
  system_i386_watcom,
  system_i386_netwlibc,
  system_x86_64_linux,
  system_x86_64_freebsd,
  system_x86_64_win64,
  system_arm_linux,
  system_arm_wince,
  system_i386_wince,
  system_i386_embedded,
  system_arm_gba,
  system_arm_palmos,
  system_i386_darwin,
  system_arm_nds,
  system_powerpc64_linux,
  system_i386_symbian,
  system_arm_symbian,
  system_x86_64_embedded,
  system_x86_64_darwin,
  system_i386_nativent,
  system_powerpc_embedded,
  system_avr_embedded,
  system_i386_haiku,
  system_arm_embedded,
  system_powerpc64_darwin,
  system_powerpc64_embedded,
  system_sparc_embedded,
  obsolete_system_vm_embedded,
  obsolete_system_ia64_embedded,
  obsolete_system_ia64_win64,
  obsolete_system_mips_embedded,
  system_x86_6432_linux,
  system_mipseb_linux,
  system_mipsel_linux,
  system_i386_iphonesim,
  system_arm_ios,
  system_powerpc_Amiga,
  system_arm_android,
  system_i386_android,
  system_jvm_java32,
  system_jvm_android32,
  system_x86_64_solaris,
  system_mipsel_android,
  system_mipseb_embedded,
  system_mipsel_embedded,
  system_x86_64_openbsd,
  system_x86_64_netbsd,
  system_x86_64_dragonfly,
  system_arm_netbsd,
  system_aarch64_linux,
  system_i386_aros,
  system_x86_64_aros,
  system_powerpc64_aix,
  system_powerpc_aix,
  system_i8086_msdos,
  system_aarch64_android,
  system_x86_64_android,
  system_aarch64_ios,
  system_x86_64_iphonesim,
  system_i8086_embedded,
  system_i8086_win16,
  system_arm_aros,
  system_sparc64_linux,
  system_m68k_embedded,
  system_x86_64_haiku,
  system_riscv32_linux,
  system_riscv64_linux,
  system_wasm_wasi,
  system_wasm_embedded,
  system_aarch64_embedded,
  system_aarch64_freebsd,
  system_aarch64_win64,
  system_sparc64_solaris,
  system_i386_qnx,
  system_mipsel_psp,
  system_powerpc_wii,
  system_m68k_sinclairql,
  system_aarch64_darwin
};
inline constexpr std::size_t tsystem_count = static_cast<std::size_t>(system_aarch64_darwin) + 1;
static_assert(tsystem_count == 104);
using tsystemset = enumset<tsystem, 32>;

// Assemblers: external programs and the internal object writers.
enum tasm : std::uint8_t {
  as_none,
  as_gas,
  as_i386_as_aout,
  as_i386_nasmcoff,
  as_i386_nasmwin32,
  as_i386_nasmwdosx,
  as_i386_nasmelf,
  as_i386_nasmobj,
  as_i386_nasmbeos,
  as_i386_nasmhaiku,
  as_i386_nasm,
  as_i386_nasmdarwin,
  as_i386_tasm,
  as_i386_masm,
  as_i386_wasm,
  as_i386_coff,
  as_i386_pecoff,
  as_i386_elf32,
  as_i386_pecoffwdosx,
  as_i386_pecoffwince,
  as_i386_nlmcoff,
  as_i386_macho,
  as_x86_64_masm,
  as_x86_64_nasm,
  as_x86_64_pecoff,
  as_x86_64_elf64,
  as_yasm,
  as_ggas,
  as_darwin,
  as_solaris_as,
  as_powerpc_xcoff,
  as_gas_powerpc_xcoff,
  as_powerpc_gas_legacy,
  as_powerpc_vasm,
  as_m68k_mit,
  as_m68k_vasm,
  as_m68k_as_aout,
  as_sparc_elf32,
  as_arm_elf32,
  as_arm_pecoffwince,
  as_arm_vasm,
  as_avr_gas,
  as_jvm_jasmin,
  as_jvm_jasmin_std,
  as_i8086_nasm,
  as_i8086_nasmobj,
  as_i8086_omf,
  as_wasm_wabt,
  as_wasm_binaryen,
  as_clang_llvm,
  as_clang_asdarwin,
  as_clang_gas
};
inline constexpr std::size_t tasm_count = static_cast<std::size_t>(as_clang_gas) + 1;
static_assert(tasm_count == 52);

// Archivers.
enum tar : std::uint8_t {
  ar_none,
  ar_gnu_ar,
  ar_mpw_ar,
  ar_gnu_ar_scripted,
  ar_gnu_gar,
  ar_watcom_wlib_omf,
  ar_watcom_wlib_omf_scripted
};
inline constexpr std::size_t tar_count = static_cast<std::size_t>(ar_watcom_wlib_omf_scripted) + 1;
static_assert(tar_count == 7);

// Resource compilers (resource descriptions).
enum tres : std::uint8_t {
  res_none,
  res_gnu_windres,
  res_watcom_wrc_os2,
  res_elf,
  res_xcoff,
  res_win64_gorc,
  res_macho,
  res_ext,
  res_m68k_palmos,
  res_m68k_mpw,
  res_powerpc_mpw,
  res_jvm_raw
};
inline constexpr std::size_t tres_count = static_cast<std::size_t>(res_jvm_raw) + 1;
static_assert(tres_count == 12);

// Debug-information formats.
enum tdbg : std::uint8_t {
  dbg_none,
  dbg_stabs,
  dbg_stabx,
  dbg_dwarf2,
  dbg_dwarf3,
  dbg_dwarf4,
  dbg_jasmin,
  dbg_codeview
};
inline constexpr std::size_t tdbg_count = static_cast<std::size_t>(dbg_codeview) + 1;
static_assert(tdbg_count == 8);

// Linkers: external ones and the internal linkers (ld_int_*).
enum tlink : std::uint8_t {
  ld_none,
  ld_int_linux,
  ld_linux,
  ld_android,
  ld_darwin,
  ld_bsd,
  ld_solaris,
  ld_aix,
  ld_haiku,
  ld_beos,
  ld_aros,
  ld_amiga,
  ld_morphos,
  ld_atari,
  ld_palmos,
  ld_macos,
  ld_mpw,
  ld_embedded,
  ld_jvm,
  ld_gba,
  ld_nds,
  ld_symbian,
  ld_int_windows,
  ld_windows,
  ld_int_nativent,
  ld_int_netware,
  ld_netware,
  ld_netwlibc,
  ld_os2,
  ld_emx,
  ld_int_go32v2,
  ld_go32v2,
  ld_wdosx,
  ld_watcom,
  ld_msdos,
  ld_int_msdos
};
inline constexpr std::size_t tlink_count = static_cast<std::size_t>(ld_int_msdos) + 1;
static_assert(tlink_count == 36);

// Dialect of generated scripts and of command-line quoting.
enum tscripttype : std::uint8_t {
  script_none,
  script_dos,
  script_unix,
  script_amiga,
  script_mpw,
  script_vivovi
};
inline constexpr std::size_t tscripttype_count = static_cast<std::size_t>(script_vivovi) + 1;
static_assert(tscripttype_count == 6);
static_assert(script_dos == 1 && script_unix == 2);

// ABIs; the order is that of the ABI name table of unit globals.
enum tabi : std::uint8_t {
  abi_default,
  abi_powerpc_sysv,
  abi_powerpc_aix,
  abi_powerpc_darwin,
  abi_powerpc_elfv2,
  abi_eabi,
  abi_armeb,
  abi_eabihf,
  abi_old_win32_gnu,
  abi_aarch64_darwin,
  abi_i386_dynalignedstack
};
inline constexpr std::size_t tabi_count = static_cast<std::size_t>(abi_i386_dynalignedstack) + 1;
static_assert(tabi_count == 11);
static_assert(abi_old_win32_gnu == 8);

// Processor families; cpu_names gives their names.
enum tsystemcpu : std::uint8_t {
  cpu_no,
  cpu_i386,
  cpu_m68k,
  cpu_alpha,
  cpu_powerpc,
  cpu_sparc,
  cpu_vm,
  cpu_ia64,
  cpu_x86_64,
  cpu_mipseb,
  cpu_arm,
  cpu_powerpc64,
  cpu_avr,
  cpu_mipsel,
  cpu_jvm,
  cpu_i8086,
  cpu_aarch64,
  cpu_wasm,
  cpu_sparc64
};
inline constexpr std::size_t tsystemcpu_count = static_cast<std::size_t>(cpu_sparc64) + 1;
static_assert(tsystemcpu_count == 19);

enum tendian : std::uint8_t { endian_little, endian_big };

// Properties of a target.
enum tsystemflags : std::uint8_t {
  tf_none,
  tf_under_development,
  tf_need_export,
  tf_needs_isconsole,
  tf_code_small,
  tf_static_reg_based,
  tf_needs_symbol_size,
  tf_smartlink_sections,
  tf_smartlink_library,
  tf_needs_dwarf_cfi,
  tf_use_8_3,
  tf_pic_uses_got,
  tf_library_needs_pic,
  tf_needs_symbol_type,
  tf_section_threadvars,
  tf_files_case_sensitive,
  tf_files_case_aware,
  tf_p_ext_support,
  tf_has_dllscanner,
  tf_use_function_relative_addresses,
  tf_winlikewidestring,
  tf_dwarf_relative_addresses,
  tf_dwarf_only_local_labels,
  tf_requires_proper_alignment,
  tf_no_pic_supported,
  tf_pic_default,
  tf_no_objectfiles_when_smartlinking,
  tf_no_generic_stackcheck,
  tf_has_winlike_resources,
  tf_safecall_clearstack,
  tf_safecall_exceptions,
  tf_no_backquote_support,
  tf_x86_far_procs_push_odd_bp,
  tf_supports_packages,
  tf_emit_stklen,
  tf_cld,
  tf_supports_symbolorderfile,
  tf_use_hlcfi
};
inline constexpr std::size_t tsystemflags_count = static_cast<std::size_t>(tf_use_hlcfi) + 1;
static_assert(tsystemflags_count == 38);
using tsystemflagset = enumset<tsystemflags, 32>;

// Properties of an assembler.
enum tasmflags : std::uint8_t {
  af_none,
  af_outputbinary,
  af_needar,
  af_smartlink_sections,
  af_labelprefix_only_inside_procedure,
  af_supports_dwarf,
  af_no_debug,
  af_stabs_use_function_absolute_addresses,
  af_no_stabs,
  af_llvm
};
inline constexpr std::size_t tasmflags_count = static_cast<std::size_t>(af_llvm) + 1;
static_assert(tasmflags_count == 10);
using tasmflagset = enumset<tasmflags, 4>;

// Properties of a resource description.
enum tresinfoflags : std::uint8_t {
  res_external_file,
  res_arch_in_file_name,
  res_single_file,
  res_no_compile
};
using tresinfoflagset = enumset<tresinfoflags, 4>;

// Inline-assembler modes; the readers of a build register the modes they read.
enum tasmmode : std::uint8_t {
  asmmode_none,
  asmmode_standard,
  asmmode_i386_att,
  asmmode_i386_intel,
  asmmode_ppc_gas,
  asmmode_ppc_motorola,
  asmmode_arm_gas,
  asmmode_sparc_gas,
  asmmode_x86_64_gas,
  asmmode_m68k_mot,
  asmmode_x86_64_intel,
  asmmode_x86_64_att,
  asmmode_avr_gas,
  asmmode_i8086_intel,
  asmmode_i8086_att,
  asmmode_arm_gas_unified
};
inline constexpr std::size_t tasmmode_count = static_cast<std::size_t>(asmmode_arm_gas_unified) + 1;
static_assert(tasmmode_count == 16);

// ---------------------------------------------------------------------------
// Records.

// Alignment settings; 0 means "not set".  The record belongs with the global
// settings but lives here, where the target descriptions need it; globals.h
// includes this header.
struct talignmentinfo {
  std::int32_t proc_align;
  std::int32_t loop_align;
  std::int32_t jump_align;
  std::int32_t const_align_min;
  std::int32_t const_align_max;
  std::int32_t var_align_min;
  std::int32_t var_align_max;
  std::int32_t local_align_min;
  std::int32_t local_align_max;
  std::int32_t record_align_min;
  std::int32_t record_align_max;
  std::int32_t max_c_record_align;

  friend bool operator==(const talignmentinfo&, const talignmentinfo&) = default;
};

// One operating-system target.  Filled as a constant by the target
// description units and copied into the registry, host_system and target_system.
struct tsysteminfo {
  tsystem system;
  sstring<34> full_name;
  sstring<12> short_name;
  tsystemflagset flags;
  tsystemcpu cpu;
  sstring<16> unit_path_variable;
  sstring<40> extra_defines;
  sstring<4> exe_ext;
  sstring<4> def_file_ext;
  sstring<4> script_ext;
  sstring<4> smartlink_ext;
  sstring<4> unit_ext;
  sstring<4> unit_lib_ext;
  sstring<4> asm_ext;
  sstring<6> obj_ext;
  sstring<4> res_ext;
  sstring<7> res_obj_ext;
  sstring<10> shared_lib_ext;
  sstring<4> static_lib_ext;
  sstring<4> static_lib_prefix;
  sstring<4> shared_lib_prefix;
  sstring<10> shared_c_lib_ext;
  sstring<4> static_c_lib_ext;
  sstring<4> static_c_lib_prefix;
  sstring<4> shared_c_lib_prefix;
  sstring<10> import_lib_prefix;
  sstring<4> import_lib_ext;
  sstring<2> c_prefix;
  sstring<2> newline;
  char dir_sep;
  tasm assembler;
  tasm external_assembler;
  tlink internal_linker;
  tlink external_linker;
  tar archiver;
  tres resource_compiler;
  tdbg debug_format;
  tscripttype script_type;
  tendian endian;
  talignmentinfo default_alignment;
  std::int32_t first_param_offset;
  std::int32_t default_stack_size;
  std::uint8_t stack_alignment;
  tabi abi;
  std::string data_layout;  // data-layout description; nothing in these builds reads it
};

// Metaclass records of the classes that registrations carry beside their
// descriptions; each is defined by the unit of its class family.
struct TAssembler_class;
struct TDebugInfo_class;
struct tbaseasmreader_class;

// One assembler.  Filled as a constant by the assembler-writer units.
struct tasminfo {
  tasm id;
  sstring<12> id_text;            // name by which options select it
  sstring<16> program_name;
  sstring<70> command_line;       // template with $OBJ, $ASM, ... placeholders
  tsystemset supported_targets;   // system_none in the set: every target
  tasmflagset flags;
  sstring<3> label_prefix;
  sstring<3> comment_prefix;
  char dollar_sign;               // stands for '$' in identifiers
};

// One archiver: its commands are split at the first blank into program and arguments.
struct tarinfo {
  tar id;
  sstring<10> file_prefix;        // written before every file name
  sstring<50> first_command;      // empty: `command` serves for the first call too
  sstring<50> command;
  sstring<10> finish_command;
};

// Base of the resource-file handlers.  Its virtual constructor
// `construct_for_file` is abstract here; resource units register concrete
// descendants with their resource descriptions.
class TAbstractResourceFile : public TObject {
  QXC_CLASS(TAbstractResourceFile, TObject)
};

struct TAbstractResourceFile_class {
  const TClassInfo* info;
  TAbstractResourceFile* (*construct_for_file)(const std::string& file_name);
};
// The record of the base class; its constructor raises the abstract-method error.
extern const TAbstractResourceFile_class TAbstractResourceFile_record;

// The root of the inline-assembler readers that the asm modes register.
// A reader reads one block from the scanner, up to its closing `end`, and
// gives back a new assembler list (a TAsmList) that the caller takes over.
class TAsmList;
class tbaseasmreader : public TObject {
  QXC_CLASS(tbaseasmreader, TObject)

  virtual TAsmList* read_assembler_block() = 0;
};

struct tbaseasmreader_class {
  const TClassInfo* info;
  tbaseasmreader* (*create)();
};

// One resource compiler: the resource tool and the resource-script compiler.
struct tresinfo {
  tres id;
  sstring<10> resource_tool;
  sstring<50> resource_tool_command;
  sstring<10> script_compiler;
  sstring<50> script_compiler_command;
  tresinfoflagset resource_flags;
  const TAbstractResourceFile_class* resource_file_class;  // nil until a handler is registered
};

// One debug-information format.
struct tdbginfo {
  tdbg id;
  sstring<12> id_text;
};

// One ABI as the ABI name table lists it.
struct tabiinfo {
  sstring<13> name;
  bool supported;  // the build supports it
};

// One inline-assembler mode.
struct tasmmodeinfo {
  tasmmode id;
  sstring<16> id_text;  // name by which the option and the directive select it
  const tbaseasmreader_class* reader_class;
};

// ---------------------------------------------------------------------------
// Registries: owned copies, nil where nothing is registered.

extern tsysteminfo* system_registry[tsystem_count];
extern tasminfo* assembler_registry[tasm_count];
extern const TAssembler_class* assembler_classes[tasm_count];
extern tarinfo* archiver_registry[tar_count];
extern tresinfo* resource_compiler_registry[tres_count];
extern tdbginfo* debug_format_registry[tdbg_count];
extern const TDebugInfo_class* debug_info_classes[tdbg_count];
extern tasmmodeinfo* asm_mode_registry[tasmmode_count];

// ---------------------------------------------------------------------------
// Current descriptions.

extern tsysteminfo host_system;    // full_name empty until a target unit defines it
extern tsysteminfo target_system;

// The internal linker a target links with when -Xi asks for one and its
// description names none (ld_none: there is none); installed by the target
// units, nil until then.
extern tlink (*internal_linker_on_request)(const tsysteminfo& target);

// The managed virtual-machine targets (Java and Android byte code).
bool is_jvm_target();
extern tasminfo target_assembler;
extern tarinfo target_archiver;
extern tresinfo target_resource_compiler;
extern tdbginfo target_debug_format;
extern tsystemcpu target_cpu;
extern sstring<12> target_cpu_name;
extern sstring<12> target_os_name;
extern sstring<24> target_full_name;

// Processor names, indexed by tsystemcpu (empty for cpu_no).
extern const char* const cpu_names[tsystemcpu_count];

// ---------------------------------------------------------------------------
// Registration.  A second registration under the same identifier writes a
// warning line on standard output and replaces the first.

void add_target_to_registry(const tsysteminfo& description);
void add_archiver_to_registry(const tarinfo& description);
// Stores a copy (silently replacing an earlier one) with the handler class in it.
void add_resource_handler_to_registry(const tresinfo& description,
                                      const TAbstractResourceFile_class* resource_file_class);
void add_assembler_to_registry(const tasminfo& description, const TAssembler_class* assembler_class);
void register_debug_info_writer(const tdbginfo& description, const TDebugInfo_class* writer_class);
void add_asm_mode_to_registry(const tasmmodeinfo& description);
void free_asm_mode_registry();

// Makes the description the host's; warns when a host was already defined.
void define_host_system(const tsysteminfo& description);

// ---------------------------------------------------------------------------
// Selection.

// Makes the registered description the target and selects its default
// tools; false (and nothing changes) when nothing is registered under it.
bool set_target(tsystem id);
// set_target, then the target becomes the host too when no host is defined.
void set_target_keep_host(tsystem id);
// The default target is the host.
void select_host_as_target();

bool select_assembler_by_id(tasm id);
bool select_archiver_by_id(tar id);
bool select_resource_compiler_by_id(tres id);
bool select_debug_format_by_id(tdbg id);

// Name lookups among the registered entries; the none value when nothing matches.
tsystem system_by_name(std::string_view name);
tasm assembler_by_name(std::string_view name);
tdbg debug_format_by_name(std::string_view name);
// The inline-assembler mode of that name ("DEFAULT" is "STANDARD"), any case;
// false (mode unchanged) when no registered mode has the name.
bool select_asm_mode_by_name(std::string_view name, tasmmode& mode);

// The Darwin family: Darwin and iOS targets and the iOS simulators.
bool is_darwin_family(tsystem system);
// The Windows family: Win32, Win64, WinCE, native NT and Win16.
bool is_windows_family(tsystem system);
// The Android family: the ARM, i386, MIPS (little-endian), AArch64 and
// x86-64 Android targets.
bool is_android_family(tsystem system);

// The targets whose Objective-C run time uses the non-fragile ABI; every
// other target uses the fragile one.
inline constexpr tsystemset objc_nonfragile_targets{system_powerpc64_darwin, system_x86_64_darwin,
                                                    system_arm_ios,          system_i386_iphonesim,
                                                    system_aarch64_ios,      system_x86_64_iphonesim,
                                                    system_aarch64_darwin};

// Applies the given alignment values to `current`; false when a routine,
// loop or jump alignment was not a power of two up to 256 (0 leaves a value).
bool merge_alignment_settings(talignmentinfo& current, const talignmentinfo& given);

// ---------------------------------------------------------------------------
// Unit life cycle.

void systems_initialisation();   // empties the host and target descriptions
void systems_finalisation();     // frees every registered copy
void reset_systems_state();      // registries empty, every current description empty

}  // namespace qxc
