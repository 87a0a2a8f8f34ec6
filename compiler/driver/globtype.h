// The shared enumerations of the compiler: switches of the settings record,
// dialect modes, run-time features, calling conventions and the small kinds
// that nearly every unit reads, each with its set type.
//
// The shared enumerations (global, module, local, mode, optimiser, debug and
// target switches, features, calling conventions, float types, processor and
// FPU types of the build) and their sets; their order is part of the
// compiled-unit format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/buildcfg.h"
#include "driver/enumset.h"

namespace qxc {

// ---------------------------------------------------------------------------
// The ordinal value of every enumeration below is stored in compiled-unit
// files, in recorded token streams and in checksummed settings blocks.  The
// order is therefore part of the compiled-unit file format: never insert,
// remove or reorder a value without changing the format version; new values
// go at the end (and only where the set size leaves room).
//
// The inline-assembler mode `tasmmode` and the ABI `tabi` are kinds of the
// target descriptions and live in driver/systems.h.

// ---------------------------------------------------------------------------
// Global switches: settings of the whole run (code output, assembling,
// linking, debugging aids).  They may change only while a module is in its
// header.
enum tglobalswitch : std::uint8_t {
  cs_globalnone,
  cs_check_unit_name,
  cs_constructor_name,
  cs_support_exceptions,
  cs_support_vectors,
  cs_load_kzrylix_unit,
  cs_transparent_file_names,
  cs_use_heaptrc,
  cs_use_lineinfo,
  cs_gdb_valgrind,
  cs_stabs_preservecase,
  cs_no_regalloc,
  // assembler output
  cs_asm_leave,
  cs_asm_extern,
  cs_asm_pipe,
  cs_asm_source,
  cs_asm_regalloc,
  cs_asm_tempalloc,
  cs_asm_nodes,
  cs_asm_pre_binutils_2_25,
  // linking
  cs_link_extern,
  cs_link_static,
  cs_link_smart,
  cs_link_shared,
  cs_link_deffile,
  cs_link_strip,
  cs_link_staticflag,
  cs_link_on_target,
  cs_link_nolink,
  cs_link_native,
  cs_link_pre_binutils_2_19,
  cs_link_vlink,
  cs_link_map,
  cs_link_pthread,
  cs_link_no_default_lib_order,
  cs_link_separate_dbg_file,
  cs_link_opt_vtable
};
inline constexpr std::size_t tglobalswitch_count = static_cast<std::size_t>(cs_link_opt_vtable) + 1;
static_assert(tglobalswitch_count == 37);
using tglobalswitches = enumset<tglobalswitch, 32>;

// Target switches, selected by name (the target-switch table of the switch
// list parsers is indexed by this enumeration).
enum ttargetswitch : std::uint8_t {
  ts_none,
  ts_small_toc,
  ts_compact_int_array_init,
  ts_jvm_enum_field_init,
  ts_auto_getter_prefix,
  ts_auto_setter_predix,
  ts_thumb_interworking,
  ts_lowercase_proc_start,
  ts_init_locals,
  ts_cld,
  ts_x86_far_procs_push_odd_bp
};
inline constexpr std::size_t ttargetswitch_count = static_cast<std::size_t>(ts_x86_far_procs_push_odd_bp) + 1;
static_assert(ttargetswitch_count == 11);
using ttargetswitches = enumset<ttargetswitch, 4>;

// Module switches: settings of one module, changed at once by their
// directives.  The set is 4 bytes: at most 32 values.
enum tmoduleswitch : std::uint8_t {
  cs_modulenone,
  cs_fp_emulation,
  cs_extsyntax,
  cs_openstring,
  cs_support_macro,
  cs_support_c_operators,
  cs_support_goto,
  cs_implicit_exceptions,
  cs_create_smart,
  cs_create_dynamic,
  cs_create_pic,
  cs_executable_stack,
  cs_profile,
  cs_debuginfo,
  cs_lineinfo,
  cs_compilesystem,
  cs_checkpointer_called,
  cs_browser,
  cs_local_browser,
  cs_system_codepage,
  cs_explicit_codepage,
  cs_huge_code
};
inline constexpr std::size_t tmoduleswitch_count = static_cast<std::size_t>(cs_huge_code) + 1;
static_assert(tmoduleswitch_count == 22 && tmoduleswitch_count <= 32);
using tmoduleswitches = enumset<tmoduleswitch, 4>;

// Local switches: settings of the code of the current routine, applied when
// the next token is read.  Node trees stored in compiled-unit files keep only
// values 0 to 31; cs_check_var_copyout is value 32 on purpose (it is cleared
// when such a tree is read back), and the switches after it are ones that no
// stored tree needs.
enum tlocalswitch : std::uint8_t {
  cs_localnone,
  cs_check_overflow,
  cs_check_range,
  cs_check_object,
  cs_check_io,
  cs_check_stack,
  cs_checkpointer,
  cs_check_ordinal_size,
  cs_check_low_addr_load,
  cs_check_fpu_exceptions,
  cs_generate_stackframes,
  cs_do_assertion,
  cs_generate_rtti,
  cs_full_boolean_eval,
  cs_typed_const_writable,
  cs_allow_enum_calc,
  cs_do_inline,
  cs_fpu_fwait,
  cs_ieee_errors,
  cs_mmx,
  cs_mmx_saturation,
  cs_typed_addresses,
  cs_strict_var_strings,
  cs_refcountedstrings,
  cs_bitpacking,
  cs_varpropsetter,
  cs_scopedenums,
  cs_pointermath,
  cs_excessprecision,
  cs_imported_data,
  cs_externally_visible,
  cs_zerobasedstrings,
  cs_check_var_copyout,  // 32
  cs_external_var,
  cs_force_far_calls,
  cs_hugeptr_arithmetic_normalization,
  cs_hugeptr_comparison_normalization
};
inline constexpr std::size_t tlocalswitch_count = static_cast<std::size_t>(cs_hugeptr_comparison_normalization) + 1;
static_assert(tlocalswitch_count == 37);
static_assert(cs_check_var_copyout == 32);
using tlocalswitches = enumset<tlocalswitch, 32>;

// Dialect modes and mode switches.
enum tmodeswitch : std::uint8_t {
  m_none,
  // dialects
  m_kzr,
  m_objkzr,
  m_delphi,
  m_tp7,
  m_mac,
  m_iso,
  m_extpas,
  // feature switches
  m_class,
  m_objpas,
  m_result,
  m_string_pchar,
  m_cvar_support,
  m_nested_comment,
  m_tp_procvar,
  m_mac_procvar,
  m_repeat_forward,
  m_pointer_2_procedure,
  m_autoderef,
  m_initfinal,
  m_default_ansistring,
  m_out,
  m_default_para,
  m_hintdirective,
  m_duplicate_names,
  m_property,
  m_default_inline,
  m_except,
  m_objectivec1,
  m_objectivec2,
  m_nested_procvars,
  m_non_local_goto,
  m_advanced_records,
  m_isolike_unary_minus,
  m_systemcodepage,
  m_final_fields,
  m_default_unicodestring,
  m_type_helpers,
  m_blocks,
  m_isolike_io,
  m_isolike_program_para,
  m_isolike_mod,
  m_array_operators
};
inline constexpr std::size_t tmodeswitch_count = static_cast<std::size_t>(m_array_operators) + 1;
static_assert(tmodeswitch_count == 43);
using tmodeswitches = enumset<tmodeswitch, 32>;

// Optimiser switches, in the order of their option names.
enum toptimizerswitch : std::uint8_t {
  cs_opt_none,
  cs_opt_level1,
  cs_opt_level2,
  cs_opt_level3,
  cs_opt_level4,
  cs_opt_regvar,
  cs_opt_uncertain,
  cs_opt_size,
  cs_opt_stackframe,
  cs_opt_peephole,
  cs_opt_loopunroll,
  cs_opt_tailrecursion,
  cs_opt_nodecse,
  cs_opt_nodedfa,
  cs_opt_loopstrength,
  cs_opt_scheduler,
  cs_opt_autoinline,
  cs_useebp,
  cs_userbp,
  cs_opt_reorder_fields,
  cs_opt_fastmath,
  cs_opt_dead_values,
  cs_opt_remove_emtpy_proc,
  cs_opt_constant_propagate,
  cs_opt_dead_store_eliminate,
  cs_opt_forcenostackframe,
  cs_opt_use_load_modify_store
};
inline constexpr std::size_t toptimizerswitch_count = static_cast<std::size_t>(cs_opt_use_load_modify_store) + 1;
static_assert(toptimizerswitch_count == 27);
using toptimizerswitches = enumset<toptimizerswitch, 4>;

// Whole-program optimisations (no "none" value).
enum twpoptimizerswitch : std::uint8_t {
  cs_wpo_devirtualize_calls,
  cs_wpo_optimize_vmts,
  cs_wpo_symbol_liveness
};
inline constexpr std::size_t twpoptimizerswitch_count = static_cast<std::size_t>(cs_wpo_symbol_liveness) + 1;
static_assert(twpoptimizerswitch_count == 3);
using twpoptimizerswitches = enumset<twpoptimizerswitch, 4>;

// Debug-information switches.
enum tdebugswitch : std::uint8_t {
  ds_switch_none,
  ds_dwarf_sets,
  ds_stabs_abs_include_files,
  ds_dwarf_method_class_prefix,
  ds_dwarf_cpp,
  ds_dwarf_omf_linnum
};
inline constexpr std::size_t tdebugswitch_count = static_cast<std::size_t>(ds_dwarf_omf_linnum) + 1;
static_assert(tdebugswitch_count == 6);
using tdebugswitches = enumset<tdebugswitch, 4>;

// Run-time library features that a system unit may leave out.
enum tfeature : std::uint8_t {
  f_heap,
  f_init_final,
  f_rtti,
  f_classes,
  f_exceptions,
  f_exitcode,
  f_ansistrings,
  f_widestrings,
  f_textio,
  f_consoleio,
  f_fileio,
  f_random,
  f_variants,
  f_objects,
  f_dynarrays,
  f_threading,
  f_commandargs,
  f_processes,
  f_stackcheck,
  f_dynlibs,
  f_softfpu,
  f_objectivec1,
  f_resources,
  f_unicodestring
};
inline constexpr std::size_t tfeature_count = static_cast<std::size_t>(f_unicodestring) + 1;
static_assert(tfeature_count == 24);
using tfeatures = enumset<tfeature, 4>;

// Calling conventions.
enum tproccalloption : std::uint8_t {
  pocall_none,
  pocall_cdecl,
  pocall_cppdecl,
  pocall_far16,
  pocall_oldkzrcall,
  pocall_internproc,
  pocall_syscall,
  pocall_pascal,
  pocall_register,
  pocall_safecall,
  pocall_stdcall,
  pocall_softfloat,
  pocall_mwpascal,
  pocall_interrupt,
  pocall_hardfloat,
  pocall_sysv_abi_default,
  pocall_sysv_abi_cdecl,
  pocall_ms_abi_default,
  pocall_ms_abi_cdecl,
  pocall_vectorcall
};
inline constexpr std::size_t tproccalloption_count = static_cast<std::size_t>(pocall_vectorcall) + 1;
static_assert(tproccalloption_count == 20);
static_assert(pocall_stdcall == 10);
using tproccalloptions = enumset<tproccalloption, 4>;

// Floating-point kinds.
enum tfloattype : std::uint8_t {
  s32real,
  s64real,
  s80real,
  sc80real,
  s64comp,
  s64currency,
  s128real
};
inline constexpr std::size_t tfloattype_count = static_cast<std::size_t>(s128real) + 1;
static_assert(tfloattype_count == 7);

// Kind of interface types declared with `interface`.
enum tinterfacetypes : std::uint8_t {
  it_interfacecom,
  it_interfacecorba,
  it_interfacejava
};
inline constexpr std::size_t tinterfacetypes_count = static_cast<std::size_t>(it_interfacejava) + 1;
static_assert(tinterfacetypes_count == 3);

// Application types.
enum tapptype : std::uint8_t {
  app_none,
  app_native,
  app_cui,
  app_fs,
  app_gui,
  app_tool,
  app_arm7,
  app_arm9,
  app_bundle,
  app_com
};
inline constexpr std::size_t tapptype_count = static_cast<std::size_t>(app_com) + 1;
static_assert(tapptype_count == 10);

// Flags of the routine being compiled.
enum tprocinfoflag : std::uint8_t {
  pi_has_assembler_block,
  pi_do_call,
  pi_uses_exceptions,
  pi_is_assembler,
  pi_needs_implicit_finally,
  pi_has_implicit_finally,
  pi_uses_fpu,
  pi_needs_got,
  pi_uses_static_symtable,
  pi_has_stackparameter,
  pi_has_label,
  pi_is_recursive,
  pi_needs_stackframe,
  pi_has_saved_regs,
  pi_dfaavailable,
  pi_has_interproclabel,
  pi_has_unwind_info,
  pi_has_global_goto,
  pi_has_inherited,
  pi_has_nested_exit,
  pi_has_stack_allocs,
  pi_estimatestacksize,
  pi_calls_c_varargs,
  pi_has_open_array_parameter
};
inline constexpr std::size_t tprocinfoflag_count = static_cast<std::size_t>(pi_has_open_array_parameter) + 1;
static_assert(tprocinfoflag_count == 24);
using tprocinfoflags = enumset<tprocinfoflag, 4>;

// ---------------------------------------------------------------------------
// Processor types and floating-point units of the processor this
// deliverable compiles for.

#if defined(QXC_CPU_AARCH64)
enum tcputype : std::uint8_t { cpu_none, cpu_armv8 };
inline constexpr std::size_t tcputype_count = 2;
enum tfputype : std::uint8_t { fpu_none, fpu_vfp };
inline constexpr std::size_t tfputype_count = 2;
static_assert(static_cast<std::size_t>(cpu_armv8) + 1 == tcputype_count);
static_assert(static_cast<std::size_t>(fpu_vfp) + 1 == tfputype_count);
#elif defined(QXC_CPU_I386)
enum tcputype : std::uint8_t {
  cpu_none,
  cpu_386,
  cpu_486,
  cpu_Pentium,
  cpu_Pentium2,
  cpu_Pentium3,
  cpu_Pentium4,
  cpu_PentiumM,
  cpu_core_i,
  cpu_core_avx,
  cpu_core_avx2
};
inline constexpr std::size_t tcputype_count = 11;
enum tfputype : std::uint8_t {
  fpu_none,
  fpu_x87,
  fpu_sse,
  fpu_sse2,
  fpu_sse3,
  fpu_ssse3,
  fpu_sse41,
  fpu_sse42,
  fpu_avx,
  fpu_avx2
};
inline constexpr std::size_t tfputype_count = 10;
static_assert(static_cast<std::size_t>(cpu_core_avx2) + 1 == tcputype_count);
static_assert(static_cast<std::size_t>(fpu_avx2) + 1 == tfputype_count);
#elif defined(QXC_CPU_POWERPC64)
enum tcputype : std::uint8_t { cpu_none, cpu_ppc970 };
inline constexpr std::size_t tcputype_count = 2;
enum tfputype : std::uint8_t { fpu_none, fpu_soft, fpu_standard };
inline constexpr std::size_t tfputype_count = 3;
static_assert(static_cast<std::size_t>(cpu_ppc970) + 1 == tcputype_count);
static_assert(static_cast<std::size_t>(fpu_standard) + 1 == tfputype_count);
#endif

// Embedded controllers: none of the deliverables has any.
enum tcontrollertype : std::uint8_t { ct_none };

}  // namespace qxc
