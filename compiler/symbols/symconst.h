// The enumerations of the symbol and definition classes and of the symbol
// tables: kinds, visibilities, options, with their set types.
//
// The symbol and definition enumerations (`tsymtyp`, `tdeftyp`,
// `tvisibility`, table types and options, symbol, definition and routine
// options (`tprocoption`), states, management operators; string, ordinal,
// file and variant kinds, array options, generic-constraint flags).
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/enumset.h"

namespace qxc {

// The ordinal values below are written into compiled-unit files: the order
// is part of the file format.  New values go at the end.

// Kinds of symbol.
enum tsymtyp : std::uint8_t {
  abstractsym,
  staticvarsym,
  localvarsym,
  paravarsym,
  fieldvarsym,
  typesym,
  procsym,
  unitsym,
  constsym,
  enumsym,
  errorsym,
  syssym,
  labelsym,
  absolutevarsym,
  propertysym,
  macrosym,
  namespacesym,
  undefinedsym,
  programparasym
};
inline constexpr std::size_t tsymtyp_count = static_cast<std::size_t>(programparasym) + 1;
static_assert(tsymtyp_count == 19);

// Kinds of type definition.
enum tdeftyp : std::uint8_t {
  abstractdef,
  arraydef,
  recorddef,
  pointerdef,
  orddef,
  stringdef,
  enumdef,
  procdef,
  objectdef,
  errordef,
  filedef,
  formaldef,
  setdef,
  procvardef,
  floatdef,
  classrefdef,
  forwarddef,
  variantdef,
  undefineddef
};
inline constexpr std::size_t tdeftyp_count = static_cast<std::size_t>(undefineddef) + 1;
static_assert(tdeftyp_count == 19);

// Kinds of constant value.
enum tconsttyp : std::uint8_t {
  constnone,
  constord,
  conststring,
  constreal,
  constset,
  constpointer,
  constnil,
  constresourcestring,
  constwstring,
  constguid
};
inline constexpr std::size_t tconsttyp_count = static_cast<std::size_t>(constguid) + 1;
static_assert(tconsttyp_count == 10);

// Visibility of a symbol or member.
enum tvisibility : std::uint8_t {
  vis_hidden,
  vis_strictprivate,
  vis_private,
  vis_strictprotected,
  vis_protected,
  vis_public,
  vis_published,
  vis_none
};
inline constexpr std::size_t tvisibility_count = static_cast<std::size_t>(vis_none) + 1;
static_assert(tvisibility_count == 8);

// Options of a symbol.
enum tsymoption : std::uint8_t {
  sp_none,
  sp_static,
  sp_hint_deprecated,
  sp_hint_platform,
  sp_hint_library,
  sp_hint_unimplemented,
  sp_has_overloaded,
  sp_internal,
  sp_implicitrename,
  sp_hint_experimental,
  sp_generic_para,
  sp_has_deprecated_msg,
  sp_generic_dummy,
  sp_explicitrename
};
inline constexpr std::size_t tsymoption_count = static_cast<std::size_t>(sp_explicitrename) + 1;
static_assert(tsymoption_count == 14);
using tsymoptions = enumset<tsymoption, 4>;

// Options of a type definition.
enum tdefoption : std::uint8_t {
  df_none,
  df_unique,
  df_generic,
  df_specialization,
  df_copied_def,
  df_genconstraint,
  df_not_registered_no_free,
  df_llvm_no_struct_packing,
  df_internal
};
inline constexpr std::size_t tdefoption_count = static_cast<std::size_t>(df_internal) + 1;
static_assert(tdefoption_count == 9);
using tdefoptions = enumset<tdefoption, 4>;

// Options of a routine or procedure-variable type.  The order is part of the
// compiled-unit format (the options are stored as a 32-byte set).
enum tprocoption : std::uint8_t {
  po_none,
  po_classmethod,
  po_virtualmethod,
  po_abstractmethod,
  po_finalmethod,
  po_staticmethod,
  po_overridingmethod,
  po_methodpointer,
  po_interrupt,
  po_iocheck,
  po_assembler,
  po_msgstr,
  po_msgint,
  po_exports,
  po_external,
  po_overload,
  po_varargs,
  po_internconst,
  po_addressonly,
  po_public,
  po_hascallingconvention,
  po_reintroduce,
  po_explicitparaloc,
  po_nostackframe,
  po_has_mangledname,
  po_has_public_name,
  po_forward,
  po_global,
  // The system-call members.
  po_syscall,
  po_syscall_legacy,
  po_syscall_basenone,
  po_syscall_basefirst,
  po_syscall_baselast,
  po_syscall_basereg,
  po_syscall_has_libsym,
  po_syscall_has_importnr,
  po_inline,
  po_compilerproc,
  po_has_importdll,
  po_has_importname,
  po_kylixlocal,
  po_dispid,
  po_weakexternal,
  po_objc,
  po_enumerator_movenext,
  po_optional,
  po_delphi_nested_cc,
  po_rtlproc,
  po_java_nonvirtual,
  po_ignore_for_overload_resolution,
  po_auto_raised_visibility,
  po_far,
  po_hasnearfarcallmodel,
  po_noreturn,
  po_is_function_ref,
  po_is_block,
  po_is_auto_getter,
  po_is_auto_setter,
  po_objc_related_result_type
};
inline constexpr std::size_t tprocoption_count = static_cast<std::size_t>(po_objc_related_result_type) + 1;
static_assert(tprocoption_count == 59);
static_assert(po_syscall == 28 && po_inline == 36 && po_far == 51);
using tprocoptions = enumset<tprocoption, 32>;

// Kinds of routine.  The order is part of the compiled-unit format.
enum tproctypeoption : std::uint8_t {
  potype_none,
  potype_proginit,
  potype_unitinit,
  potype_unitfinalize,
  potype_constructor,
  potype_destructor,
  potype_operator,
  potype_procedure,
  potype_function,
  potype_class_constructor,
  potype_class_destructor,
  potype_propgetter,
  potype_propsetter,
  potype_exceptfilter,
  potype_mainstub,
  potype_pkgstub
};
inline constexpr std::size_t tproctypeoption_count = static_cast<std::size_t>(potype_pkgstub) + 1;
using tproctypeoptions = enumset<tproctypeoption, 4>;

// What a copy of a routine signature keeps: everything, everything and the
// mark that only the code address is wanted, or the bare signature without
// hidden parameters and most options.
enum tproccopytyp : std::uint8_t { pc_normal, pc_address_only, pc_bareproc };

// What the texts that describe a routine show.
enum tprocnameoption : std::uint8_t {
  pno_showhidden,       // hidden parameters too, in angle brackets
  pno_proctypeoption,   // "procedure " or "function " in front
  pno_paranames,        // the parameters' names
  pno_ownername,        // the owning record, object or class
  pno_noclassmarker,    // no "class " for class methods
  pno_noleadingdollar,  // an internal name without its "$"
  pno_mangledname,      // the assembler name at the end
  pno_noparams          // no parameter list
};
using tprocnameoptions = enumset<tprocnameoption, 4>;

// Facts about a routine's body.
enum timplprocoption : std::uint8_t { pio_empty, pio_has_inlininginfo };
using timplprocoptions = enumset<timplprocoption, 4>;

// The kinds of body the compiler generates for a routine.
enum tsynthetickind : std::uint8_t { tsk_none, tsk_callthrough, tsk_block_invoke_procvar, tsk_call_no_parameters };

// The sides of a call whose parameter locations are computed.
enum tcallercallee : std::uint8_t { callnoside, callerside, calleeside, callbothsides };

// States of a type definition kept by the table and debug writers.
enum tdefstate : std::uint8_t {
  ds_none,
  ds_vmt_written,
  ds_rtti_table_used,
  ds_init_table_used,
  ds_rtti_table_written,
  ds_init_table_written,
  ds_dwarf_dbg_info_used,
  ds_dwarf_dbg_info_written
};
inline constexpr std::size_t tdefstate_count = static_cast<std::size_t>(ds_dwarf_dbg_info_written) + 1;
static_assert(tdefstate_count == 8);
using tdefstates = enumset<tdefstate, 4>;

// Progress of the debug-information writer on a definition.
enum tdefdbgstatus : std::uint8_t {
  dbg_state_unused,
  dbg_state_used,
  dbg_state_writing,
  dbg_state_written,
  dbg_state_queued
};
inline constexpr std::size_t tdefdbgstatus_count = static_cast<std::size_t>(dbg_state_queued) + 1;
static_assert(tdefdbgstatus_count == 5);

// Kinds of symbol table.
enum TSymtabletype : std::uint8_t {
  abstractsymtable,
  globalsymtable,
  staticsymtable,
  ObjectSymtable,
  recordsymtable,
  localsymtable,
  parasymtable,
  withsymtable,
  stt_excepTSymtable,
  exportedmacrosymtable,
  localmacrosymtable,
  enumsymtable,
  arraysymtable
};
inline constexpr std::size_t TSymtabletype_count = static_cast<std::size_t>(arraysymtable) + 1;
static_assert(TSymtabletype_count == 13);

// Options of a symbol table.
enum tsymtableoption : std::uint8_t {
  sto_has_helper,
  sto_has_generic,
  sto_has_operator,
  sto_needs_init_final,
  sto_has_non_trivial_init
};
inline constexpr std::size_t tsymtableoption_count = static_cast<std::size_t>(sto_has_non_trivial_init) + 1;
static_assert(tsymtableoption_count == 5);
using tsymtableoptions = enumset<tsymtableoption, 4>;

// The management operators a record may declare.
enum tmanagementoperator : std::uint8_t { mop_none, mop_initialize, mop_finalize, mop_addref, mop_copy };
inline constexpr std::size_t tmanagementoperator_count = static_cast<std::size_t>(mop_copy) + 1;
static_assert(tmanagementoperator_count == 5);
using tmanagementoperators = enumset<tmanagementoperator, 4>;

// Whether and in which register file a variable may live.
enum tvarregable : std::uint8_t { vr_none, vr_intreg, vr_fpureg, vr_mmreg, vr_addr };
inline constexpr std::size_t tvarregable_count = static_cast<std::size_t>(vr_addr) + 1;
static_assert(tvarregable_count == 5);

// Options of a variable, field or parameter.
enum tvaroption : std::uint8_t {
  vo_none,
  vo_is_external,
  vo_is_dll_var,
  vo_is_thread_var,
  vo_has_local_copy,
  vo_is_const,
  vo_is_public,
  vo_is_high_para,
  vo_is_funcret,
  vo_is_self,
  vo_is_vmt,
  vo_is_result,
  vo_is_parentfp,
  vo_is_loop_counter,
  vo_is_hidden_para,
  vo_has_explicit_paraloc,
  vo_is_syscall_lib,
  vo_has_mangledname,
  vo_is_typed_const,
  vo_is_range_check,
  vo_is_overflow_check,
  vo_is_typinfo_para,
  vo_is_weak_external,
  vo_is_msgsel,
  vo_is_first_field,
  vo_volatile,
  vo_has_section,
  vo_force_finalize,
  vo_is_default_var,
  vo_is_far
};
inline constexpr std::size_t tvaroption_count = static_cast<std::size_t>(vo_is_far) + 1;
static_assert(tvaroption_count == 30);
using tvaroptions = enumset<tvaroption, 4>;

// How a variable or parameter is passed and whether it may be changed.
enum tvarspez : std::uint8_t { vs_value, vs_const, vs_var, vs_out, vs_constref, vs_final };
inline constexpr std::size_t tvarspez_count = static_cast<std::size_t>(vs_final) + 1;
static_assert(tvarspez_count == 6);

// How far the analysis of routine bodies has seen a variable used.
enum tvarstate : std::uint8_t {
  vs_none,
  vs_declared,
  vs_initialised,
  vs_read,
  vs_read_not_warned,
  vs_referred_not_inited,
  vs_written,
  vs_readwritten
};
inline constexpr std::size_t tvarstate_count = static_cast<std::size_t>(vs_readwritten) + 1;
static_assert(tvarstate_count == 8);

// What a variable declared at a fixed place overlays: another variable, an
// assembler symbol or an address.
enum absolutetyp : std::uint8_t { tovar, toasm, toaddr };
inline constexpr std::size_t absolutetyp_count = static_cast<std::size_t>(toaddr) + 1;
static_assert(absolutetyp_count == 3);

// Kinds of string type.
enum tstringtype : std::uint8_t { st_shortstring, st_longstring, st_ansistring, st_widestring, st_unicodestring };
inline constexpr std::size_t tstringtype_count = static_cast<std::size_t>(st_unicodestring) + 1;
static_assert(tstringtype_count == 5);

// Kinds of ordinal type.
enum tordtype : std::uint8_t {
  uvoid,
  u8bit,
  u16bit,
  u32bit,
  u64bit,
  u128bit,
  s8bit,
  s16bit,
  s32bit,
  s64bit,
  s128bit,
  pasbool1,
  pasbool8,
  pasbool16,
  pasbool32,
  pasbool64,
  bool8bit,
  bool16bit,
  bool32bit,
  bool64bit,
  uchar,
  uwidechar,
  scurrency
};
inline constexpr std::size_t tordtype_count = static_cast<std::size_t>(scurrency) + 1;
static_assert(tordtype_count == 23);

// Kinds of file type.
enum tfiletyp : std::uint8_t { ft_text, ft_typed, ft_untyped };

// Kinds of variant type.
enum tvarianttype : std::uint8_t { vt_normalvariant, vt_olevariant };

// Options of an array type.
enum tarraydefoption : std::uint8_t {
  ado_IsConvertedPointer,
  ado_IsDynamicArray,
  ado_IsVariant,
  ado_IsConstructor,
  ado_IsArrayOfConst,
  ado_IsConstString,
  ado_IsBitPacked
};
using tarraydefoptions = enumset<tarraydefoption, 4>;

// What a generic parameter is constrained to besides its interfaces.
enum tgenericconstraintflag : std::uint8_t { gcf_none, gcf_constructor, gcf_class, gcf_record };
using tgenericconstraintflags = enumset<tgenericconstraintflag, 4>;

// How well a value of one type fits another, worst first: callers compare
// ratings with < and >.
enum tequaltype : std::uint8_t {
  te_incompatible,
  te_convert_operator,
  te_convert_l6,
  te_convert_l5,
  te_convert_l4,
  te_convert_l3,
  te_convert_l2,
  te_convert_l1,
  te_equal,
  te_exact
};

// The kinds of node of the node tree.  Declared here, below the node tree,
// because the type comparison is told which kind of node a value comes
// from; the value is stored in compiled-unit files, so the order is fixed.
enum tnodetype : std::uint8_t {
  emptynode,
  addn,
  muln,
  subn,
  divn,
  symdifn,
  modn,
  assignn,
  loadn,
  rangen,
  ltn,
  lten,
  gtn,
  gten,
  equaln,
  unequaln,
  inn,
  orn,
  xorn,
  shrn,
  shln,
  slashn,
  andn,
  subscriptn,
  derefn,
  addrn,
  ordconstn,
  typeconvn,
  calln,
  callparan,
  realconstn,
  unaryminusn,
  unaryplusn,
  asmn,
  vecn,
  pointerconstn,
  stringconstn,
  notn,
  inlinen,
  niln,
  errorn,
  typen,
  setelementn,
  setconstn,
  blockn,
  statementn,
  ifn,
  breakn,
  continuen,
  whilerepeatn,
  forn,
  exitn,
  casen,
  labeln,
  goton,
  tryexceptn,
  raisen,
  tryfinallyn,
  onn,
  isn,
  asn,
  starstarn,
  arrayconstructorn,
  arrayconstructorrangen,
  tempcreaten,
  temprefn,
  tempdeleten,
  addoptn,
  nothingn,
  loadvmtaddrn,
  guidconstn,
  rttin,
  loadparentfpn,
  objcselectorn,
  objcprotocoln,
  specializen
};
inline constexpr std::size_t tnodetype_count = static_cast<std::size_t>(specializen) + 1;
static_assert(tnodetype_count == 76);

// Options of a property.
enum tpropertyoption : std::uint8_t {
  ppo_none,
  ppo_indexed,
  ppo_defaultproperty,
  ppo_stored,
  ppo_hasparameters,
  ppo_implements,
  ppo_enumerator_current,
  ppo_overrides,
  ppo_dispid_write
};
using tpropertyoptions = enumset<tpropertyoption, 4>;

// The access lists of a property.
enum tpropaccesslisttypes : std::uint8_t { palt_none, palt_read, palt_write, palt_stored };
inline constexpr std::size_t tpropaccesslisttypes_count = 4;
// Kinds of object type.
enum tobjecttyp : std::uint8_t {
  odt_none,
  odt_class,
  odt_object,
  odt_interfacecom,
  odt_interfacecom_property,
  odt_interfacecom_function,
  odt_interfacecorba,
  odt_cppclass,
  odt_dispinterface,
  odt_objcclass,
  odt_objcprotocol,
  odt_objccategory,
  odt_helper,
  odt_javaclass,
  odt_interfacejava
};
inline constexpr std::size_t tobjecttyp_count = static_cast<std::size_t>(odt_interfacejava) + 1;
static_assert(tobjecttyp_count == 15);

// Options of a record or object type.
enum tobjectoption : std::uint8_t {
  oo_none,
  oo_is_forward,
  oo_is_abstract,
  oo_is_sealed,
  oo_has_virtual,
  oo_has_private,
  oo_has_protected,
  oo_has_strictprivate,
  oo_has_strictprotected,
  oo_has_constructor,
  oo_has_destructor,
  oo_has_vmt,
  oo_has_msgstr,
  oo_has_msgint,
  oo_can_have_published,
  oo_has_default_property,
  oo_has_valid_guid,
  oo_has_enumerator_movenext,
  oo_has_enumerator_current,
  oo_is_external,
  oo_is_formal,
  oo_is_classhelper,
  oo_has_class_constructor,
  oo_has_class_destructor,
  oo_has_new_destructor
};
inline constexpr std::size_t tobjectoption_count = static_cast<std::size_t>(oo_has_new_destructor) + 1;
static_assert(tobjectoption_count == 25);
using tobjectoptions = enumset<tobjectoption, 4>;

// The name prefixes of the records the compiler makes for its own tables.
enum tinternaltypeprefix : std::uint8_t {
  itp_1byte,
  itp_emptyrec,
  itp_llvmstruct,
  itp_vmtdef,
  itp_vmt_tstringmesssagetable,
  itp_vmt_msgint_table_entries,
  itp_vmt_tmethod_name_table,
  itp_vmt_intern_msgint_table,
  itp_vmt_intern_tmethodnamerec,
  itp_vmt_intern_tmethodnametable,
  itp_vmt_afterconstruction_local,
  itp_rttidef,
  itp_rtti_header,
  itp_rtti_prop,
  itp_rtti_ansistr,
  itp_rtti_ord_outer,
  itp_rtti_ord_inner,
  itp_rtti_ord_64bit,
  itp_rtti_normal_array,
  itp_rtti_dyn_array,
  itp_rtti_proc_param,
  itp_rtti_enum_size_start_rec,
  itp_rtti_enum_min_max_rec,
  itp_rtti_enum_basetype_array_rec,
  itp_rtti_ref,
  itp_rtti_set_outer,
  itp_rtti_set_inner,
  itp_init_record_operators,
  itp_init_mop_offset_entry,
  itp_threadvar_record,
  itp_objc_method_list,
  itp_objc_proto_list,
  itp_objc_cat_methods,
  itb_objc_nf_ivars,
  itb_objc_nf_category,
  itb_objc_nf_class_ro_part,
  itb_objc_nf_meta_class,
  itb_objc_nf_class,
  itb_objc_fr_protocol_ext,
  itb_objc_fr_protocol,
  itb_objc_fr_category,
  itb_objc_fr_meta_class,
  itb_objc_fr_class,
  itp_vardisp_calldesc
};
inline constexpr std::size_t tinternaltypeprefix_count = static_cast<std::size_t>(itp_vardisp_calldesc) + 1;
static_assert(tinternaltypeprefix_count == 44);

}  // namespace qxc
