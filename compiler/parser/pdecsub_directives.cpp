// The routine directive table and its reader: which words may follow a
// routine or procedure-type heading, what each gives the definition, and the
// reading of the whole directive list.
#include <array>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "parser/parsetokens.h"
#include "parser/pdecsub.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "symbols/symbase.h"
#include "symbols/symdef.h"
#include "symbols/symhelpers.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// The sets the rows share.
constexpr tpdflags calling_convention_contexts{pd_body, pd_implemen, pd_interface, pd_procvar};
// This set also goes into every row built by convention_row, so a convention word after a
// constructor or destructor fails on the kind check before its convention is applied.
constexpr tproctypeoptions constructor_destructor_kinds{potype_constructor, potype_destructor,
                                                        potype_class_constructor, potype_class_destructor};
constexpr tproctypeoptions constructor_destructor_operator_kinds{
    potype_constructor, potype_destructor, potype_operator, potype_class_constructor, potype_class_destructor};
// The narrow set is for rows such as VIRTUAL and EXTERNAL, which ordinary constructors and
// destructors may carry; only the class-level pair is turned away there.
constexpr tproctypeoptions class_constructor_destructor_kinds{potype_class_constructor, potype_class_destructor};

// A row that only sets a calling convention.
constexpr troutinedirective convention_row(ttoken word, tproccalloption convention, tprocoptions excluded) {
  // The two empty sets are the options given and the conventions excluded. A row of this shape
  // therefore never refuses a routine for the convention it already has; a second convention word
  // only draws the override warning.
  return {word, calling_convention_contexts, nullptr, convention, {}, {}, constructor_destructor_kinds, excluded};
}

}  // namespace

// Columns are word, allowed places, handler, convention, options given, then the excluded
// conventions, kinds and options. Exclusions are tested against what the definition has so far, so
// a pair that must clash in either order needs an entry in both rows: VIRTUAL lists
// po_overridingmethod and OVERRIDE lists po_virtualmethod. The table is not const, because
// apply_directive_convention rewrites the convention column.
troutinedirective routine_directive_table[routine_directive_count] = {
    {_ABSTRACT, {pd_interface, pd_object, pd_notrecord, pd_notobjintf, pd_javaclass}, &directive_abstract,
     pocall_none, {po_abstractmethod}, {pocall_internproc}, {}, {po_interrupt, po_exports, po_inline}},
    {_ALIAS, {pd_body, pd_implemen, pd_notobjintf}, &directive_alias, pocall_none, {}, {}, {},
     {po_external, po_inline}},
    {_ASMNAME, {pd_implemen, pd_interface, pd_notobjintf}, &directive_asmname, pocall_cdecl, {po_external},
     {pocall_internproc}, {}, {po_external, po_inline}},
    {_ASSEMBLER, {pd_body, pd_implemen, pd_interface, pd_notobjintf}, nullptr, pocall_none, {po_assembler}, {}, {},
     {po_external}},
    convention_row(_C, pocall_cdecl, {po_assembler, po_external}),
    {_CBLOCK, {pd_procvar}, nullptr, pocall_none, {po_is_block}, {}, constructor_destructor_kinds,
     {po_assembler, po_external}},
    convention_row(_CDECL, pocall_cdecl, {po_assembler, po_external}),
    {_DISPID, {pd_dispinterface}, &directive_dispid, pocall_none, {po_dispid}, {pocall_internproc},
     constructor_destructor_operator_kinds, {po_interrupt, po_external, po_inline}},
    {_DYNAMIC, {pd_interface, pd_object, pd_notrecord, pd_notobjintf}, &directive_virtual, pocall_none,
     {po_virtualmethod}, {pocall_internproc}, class_constructor_destructor_kinds,
     {po_overridingmethod, po_interrupt, po_exports, po_external, po_inline}},
    {_EXPORT, {pd_body, pd_implemen, pd_interface, pd_notrecord, pd_notobjintf, pd_nothelper}, &directive_export,
     pocall_none, {po_exports, po_global}, {pocall_internproc}, constructor_destructor_kinds,
     {po_interrupt, po_external, po_inline}},
    {_EXTERNAL,
     {pd_implemen, pd_interface, pd_notobject, pd_notrecord, pd_notobjintf, pd_cppobject, pd_nothelper, pd_javaclass,
      pd_intfjava},
     &directive_external, pocall_none, {po_external}, {pocall_syscall}, class_constructor_destructor_kinds,
     {po_interrupt, po_assembler, po_exports, po_public, po_inline}},
    {_FAR, {pd_body, pd_implemen, pd_interface, pd_procvar, pd_notobject, pd_notrecord, pd_notobjintf, pd_nothelper},
     &directive_far, pocall_none, {}, {pocall_internproc}, {}, {po_inline}},
    {_FAR16, {pd_body, pd_implemen, pd_interface, pd_procvar, pd_notobject, pd_notrecord, pd_nothelper}, nullptr,
     pocall_far16, {}, {}, {}, {po_external}},
    {_FINAL, {pd_interface, pd_object, pd_notrecord, pd_notobjintf, pd_javaclass}, &directive_final, pocall_none,
     {po_finalmethod}, {pocall_internproc}, {}, {po_interrupt, po_exports, po_inline}},
    {_FORWARD, {pd_implemen, pd_notobject, pd_notrecord, pd_notobjintf, pd_nothelper}, &directive_forward,
     pocall_none, {}, {pocall_internproc}, {}, {po_external, po_inline}},
    {_OLDKZRCALL, calling_convention_contexts, nullptr, pocall_oldkzrcall, {}, {}, {}, {}},
    {_INLINE, {pd_body, pd_implemen, pd_interface, pd_notobjintf}, nullptr, pocall_none, {po_inline},
     {pocall_safecall}, constructor_destructor_kinds,
     {po_virtualmethod, po_interrupt, po_iocheck, po_exports, po_external}},
    {_INTERNCONST, {pd_body, pd_interface, pd_notobject, pd_notrecord, pd_notobjintf, pd_nothelper},
     &directive_internconst, pocall_none, {po_internconst}, {}, {potype_operator}, {}},
    {_INTERNPROC, {pd_interface, pd_notobject, pd_notrecord, pd_notobjintf, pd_nothelper}, &directive_internproc,
     pocall_internproc, {}, {}, constructor_destructor_operator_kinds,
     {po_virtualmethod, po_interrupt, po_iocheck, po_assembler, po_exports, po_external}},
    {_INTERRUPT, {pd_body, pd_implemen, pd_notobject, pd_notrecord, pd_notobjintf, pd_nothelper},
     &directive_interrupt, pocall_stdcall, {po_interrupt},
     {pocall_cdecl, pocall_cppdecl, pocall_far16, pocall_oldkzrcall, pocall_internproc, pocall_pascal,
      pocall_stdcall, pocall_mwpascal, pocall_sysv_abi_cdecl, pocall_ms_abi_cdecl},
     constructor_destructor_operator_kinds, {po_exports, po_external, po_inline}},
    {_IOCHECK, {pd_body, pd_implemen, pd_notobjintf}, nullptr, pocall_none, {po_iocheck}, {pocall_internproc}, {},
     {po_external}},
    {_LOCAL, {pd_body, pd_implemen}, nullptr, pocall_none, {po_kylixlocal}, {pocall_far16, pocall_internproc}, {},
     {po_exports, po_external}},
    {_MESSAGE, {pd_interface, pd_object, pd_notrecord, pd_notobjintf, pd_objcclass, pd_objcprot},
     &directive_message, pocall_none, {}, {pocall_internproc}, constructor_destructor_operator_kinds,
     {po_interrupt, po_inline}},
    {_MWPASCAL, calling_convention_contexts, nullptr, pocall_mwpascal, {}, {}, {}, {}},
    {_NEAR, {pd_body, pd_implemen, pd_procvar, pd_notrecord, pd_notobjintf, pd_nothelper}, &directive_near,
     pocall_none, {}, {pocall_internproc}, {}, {}},
    {_NORETURN, {pd_body, pd_implemen, pd_interface, pd_notobjintf}, nullptr, pocall_none, {po_noreturn}, {},
     constructor_destructor_operator_kinds, {po_virtualmethod, po_interrupt, po_iocheck}},
    {_NOSTACKFRAME, {pd_body, pd_implemen, pd_procvar, pd_notobjintf}, nullptr, pocall_none, {po_nostackframe},
     {pocall_internproc}, {}, {}},
    {_OVERLOAD, {pd_body, pd_implemen, pd_interface, pd_objcclass, pd_objcprot, pd_javaclass, pd_intfjava},
     &directive_overload, pocall_none, {po_overload}, {pocall_internproc}, {}, {}},
    {_OVERRIDE, {pd_interface, pd_object, pd_notrecord, pd_notobjintf, pd_objcclass, pd_javaclass, pd_intfjava},
     &directive_override, pocall_none, {po_virtualmethod, po_overridingmethod}, {pocall_internproc}, {},
     {po_virtualmethod, po_interrupt, po_exports, po_inline}},
    convention_row(_PASCAL, pocall_pascal, {po_external}),
    {_PUBLIC, {pd_body, pd_implemen, pd_interface, pd_notobject, pd_notrecord, pd_notobjintf, pd_nothelper},
     &directive_public, pocall_none, {po_public, po_global}, {pocall_internproc}, {}, {po_external, po_inline}},
    convention_row(_REGISTER, pocall_register, {po_external}),
    {_REINTRODUCE, {pd_interface, pd_object, pd_notrecord, pd_notobjintf, pd_objcclass, pd_javaclass},
     &directive_reintroduce, pocall_none, {po_reintroduce}, {pocall_internproc}, {},
     {po_overridingmethod, po_interrupt, po_exports, po_external, po_inline}},
    convention_row(_SAFECALL, pocall_safecall, {po_external}),
    convention_row(_SOFTFLOAT, pocall_softfloat, {}),
    {_STATIC, {pd_body, pd_implemen, pd_interface, pd_object, pd_record, pd_notobjintf, pd_javaclass},
     &directive_static, pocall_none, {po_staticmethod}, {pocall_internproc}, constructor_destructor_kinds,
     {po_virtualmethod, po_interrupt, po_exports}},
    convention_row(_STDCALL, pocall_stdcall, {po_external}),
    {_SYSCALL, {pd_implemen, pd_interface, pd_procvar}, &directive_routine_syscall, pocall_syscall, {}, {},
     constructor_destructor_kinds, {po_interrupt, po_assembler, po_exports, po_external}},
    {_VIRTUAL, {pd_interface, pd_object, pd_notrecord, pd_notobjintf, pd_javaclass}, &directive_virtual,
     pocall_none, {po_virtualmethod}, {pocall_internproc}, class_constructor_destructor_kinds,
     {po_staticmethod, po_overridingmethod, po_interrupt, po_exports, po_inline}},
    convention_row(_CPPDECL, pocall_cppdecl, {po_virtualmethod, po_assembler, po_external}),
    {_VARARGS, {pd_implemen, pd_interface, pd_procvar, pd_objcclass, pd_objcprot}, nullptr, pocall_none,
     {po_varargs}, {pocall_far16, pocall_oldkzrcall, pocall_internproc, pocall_register, pocall_mwpascal}, {},
     {po_interrupt, po_assembler, po_inline}},
    {_COMPILERPROC, {pd_body, pd_implemen, pd_interface, pd_notobjintf}, &directive_compilerproc, pocall_none,
     {po_compilerproc}, {}, constructor_destructor_kinds, {po_interrupt}},
    {_WEAKEXTERNAL, {pd_implemen, pd_interface, pd_notobject, pd_notrecord, pd_notobjintf, pd_cppobject, pd_nothelper},
     &directive_weakexternal, pocall_none, {po_external, po_weakexternal}, {pocall_internproc, pocall_syscall},
     class_constructor_destructor_kinds, {po_interrupt, po_assembler, po_exports, po_public, po_inline}},
    {_WINAPI, calling_convention_contexts, &directive_winapi, pocall_none, {},
     {pocall_cdecl, pocall_stdcall, pocall_mwpascal, pocall_sysv_abi_cdecl, pocall_ms_abi_cdecl},
     constructor_destructor_kinds, {po_external}},
    {_ENUMERATOR, {pd_interface, pd_object, pd_record}, &directive_enumerator, pocall_none, {}, {pocall_internproc},
     {}, {po_interrupt, po_exports, po_external, po_inline}},
    {_RTLPROC, {pd_body, pd_implemen, pd_interface, pd_notobjintf}, nullptr, pocall_none, {po_rtlproc}, {},
     constructor_destructor_kinds, {po_interrupt}},
    {_HARDFLOAT, calling_convention_contexts, &directive_hardfloat, pocall_hardfloat, {}, {},
     constructor_destructor_kinds, {}},
    convention_row(_SYSV_ABI_DEFAULT, pocall_sysv_abi_default, {po_interrupt}),
    convention_row(_SYSV_ABI_CDECL, pocall_sysv_abi_cdecl, {po_interrupt}),
    convention_row(_MS_ABI_DEFAULT, pocall_ms_abi_default, {po_interrupt}),
    convention_row(_MS_ABI_CDECL, pocall_ms_abi_cdecl, {po_interrupt}),
    convention_row(_VECTORCALL, pocall_vectorcall, {po_interrupt}),
};

namespace {

// The conventions that a row had before the processor's lack of them
// replaced them by stdcall (pocall_none: never replaced), so that the
// table can be put back.
std::array<tproccalloption, routine_directive_count> replaced_directive_conventions{};

// A null result means a procedure type (or no definition), and callers use it to skip whatever
// only a real routine has, such as an owner, aliases or the forward mark.
tprocdef* directive_routine_of(tabstractprocdef* def) {
  return def != nullptr && def->def_kind == procdef ? static_cast<tprocdef*>(def) : nullptr;
}

// The object type whose member table is on top of the lookup stack, nil
// for any other table.
tdef* top_table_owner(TSymtable* top) {
  if (top == nullptr || (top->table_kind != ObjectSymtable && top->table_kind != recordsymtable)) return nullptr;
  return static_cast<tdef*>(top->owning_def);
}

// These words are looked at ahead of the table because they describe the symbol rather than the
// calling interface.
bool is_hint_directive_word(ttoken word) {
  return word == _LIBRARY || word == _PLATFORM || word == _DEPRECATED || word == _EXPERIMENTAL ||
         word == _UNIMPLEMENTED;
}

// Whether the row may be taken in the member table on top of the stack; a
// word it refuses there is a field or method name and ends the list.
bool directive_placement_allowed(const troutinedirective& row) {
  // With no table on the stack there are no member names the word could be confused with, so the
  // row is accepted.
  if (symtable_stack == nullptr || symtable_stack->top == nullptr) return true;
  TSymtable* top = symtable_stack->top_table();
  tdef* owner = top_table_owner(top);
  // pd_notobject bars the row from member tables unless one of three flags lifts the bar for one
  // kind of owner. EXTERNAL carries all three, so it is taken in C++ classes, Java classes and
  // Java interfaces; FORWARD carries none and is refused in all object types.
  if (row.allowed.contains(pd_notobject) && top->table_kind == ObjectSymtable) {
    const bool owner_allowed = (row.allowed.contains(pd_cppobject) && is_cpp_class_type(owner)) ||
                               (row.allowed.contains(pd_javaclass) && is_java_class_type(owner)) ||
                               (row.allowed.contains(pd_intfjava) && is_java_interface_type(owner));
    if (!owner_allowed) return false;
  }
  if (row.allowed.contains(pd_notrecord) && top->table_kind == recordsymtable) return false;
  // Java types work the other way round: a row must name them to be taken there. CDECL has neither
  // Java flag, so in a Java class the word stays an ordinary member name.
  if (!row.allowed.contains(pd_javaclass) && is_java_class_type(owner)) return false;
  if (!row.allowed.contains(pd_intfjava) && is_java_interface_type(owner)) return false;
  return true;
}

// 03128 for the first exclusion the definition meets; true when none.
bool directive_exclusions_pass(const troutinedirective& row, tabstractprocdef* def, const shortstring& text,
                               const tfileposinfo& pos) {
  // Kind, convention and options are tried in that order and the first hit ends the test, so one
  // directive gives at most one of these errors.
  if (row.excluded_kinds.contains(def->routine_kind)) {
    emit_message2_at(pos, parser_e_procedure_directive_cannot_used, text.view(),
                     routine_kind_text(def->routine_kind).view());
    return false;
  }
  if (row.excluded_conventions.contains(def->calling_convention)) {
    const std::string quoted =
        "\"" + upcase_ansistring(calling_convention_display_name(def->calling_convention).view()) + "\"";
    emit_message2_at(pos, parser_e_procedure_directive_cannot_used, text.view(), quoted);
    return false;
  }
  // The product is the set intersection, and the message names just the options in it. A routine
  // holding po_external and po_overload that meets INLINE gives {po_external}, since INLINE does
  // not exclude po_overload.
  const tprocoptions clash = def->routine_options * row.excluded_options;
  if (!clash.empty()) {
    emit_message2_at(pos, parser_e_procedure_directive_cannot_used, text.view(), routine_option_text(clash).view());
    return false;
  }
  return true;
}

// The row's calling convention; a convention the processor lacks is
// replaced in the table by stdcall, with one warning for the run.
void apply_directive_convention(std::int32_t index, tabstractprocdef* def) {
  // The index counts from 0 here, one less than what find_routine_directive returns. The reference
  // must be writable for the replacement further down.
  troutinedirective& row = routine_directive_table[index];
  if (row.calling_convention == pocall_none) return;
  // The last convention wins. After `cdecl; stdcall` the second word warns with both names and the
  // definition ends up with pocall_stdcall. Rows without a convention have already left, so they
  // neither warn nor disturb an earlier choice.
  if (def->routine_options.contains(po_hascallingconvention))
    emit_message2(parser_w_overriding_calling_convention, calling_convention_display_name(def->calling_convention).view(),
                  calling_convention_display_name(row.calling_convention).view());
  if (!supported_calling_conventions.contains(row.calling_convention)) {
    emit_message1(parser_w_calling_convention_directive_ignored,
                  calling_convention_display_name(row.calling_convention).view());
    // Only the first value is kept. If stdcall is itself unsupported, a later use of the row comes
    // through here with stdcall already in the table, and saving that would lose the original
    // convention for reset_routine_directive_table.
    if (replaced_directive_conventions[index] == pocall_none) replaced_directive_conventions[index] = row.calling_convention;
    row.calling_convention = pocall_stdcall;
  }
  // Read from the row only now, so the definition gets the replacement when there was one. The
  // option records that a convention was written explicitly, which is what the override warning
  // tests next time.
  def->calling_convention = row.calling_convention;
  def->routine_options.include(po_hascallingconvention);
}

// Whether the directive is without effect for the routine's owner; it is
// then accepted silently.
bool directive_idle_for_owner(const troutinedirective& row, tprocdef* routine) {
  // For a routine without an owner, the rows meant for methods are idle: `virtual` after a plain
  // procedure is consumed, but neither its options nor its handler take effect.
  tdef* owner = routine->owner_struct;
  if (owner == nullptr) return row.allowed.contains(pd_object) || row.allowed.contains(pd_record);
  if (row.allowed.contains(pd_notobjintf) && is_interface_type(owner)) return true;
  // Dispinterfaces, Objective-C classes and Objective-C protocols must be named by the row,
  // otherwise it is idle. For dispinterfaces that leaves DISPID as the one active directive.
  // Interfaces and helpers are the reverse: there the row has to opt out.
  if (is_dispinterface_type(owner) && !row.allowed.contains(pd_dispinterface)) return true;
  if (is_objc_class_type(owner) && !row.allowed.contains(pd_objcclass)) return true;
  if (is_objc_protocol_type(owner) && !row.allowed.contains(pd_objcprot)) return true;
  return is_helper_type(owner) && row.allowed.contains(pd_nothelper);
}

// 03117, 03118 or 03119 when the row is not allowed where the heading is.
bool directive_context_allowed(const troutinedirective& row, const tpdflags& context, const shortstring& text,
                               const tfileposinfo& pos) {
  // Only places present in the context are tested. A context of just pd_object or pd_record, as
  // the method entry points below pass, gets through all three tests, and placement is then
  // decided by directive_placement_allowed and the owner check.
  if (context.contains(pd_interface) && !row.allowed.contains(pd_interface)) {
    emit_message1_at(pos, parser_e_procedure_directive_not_allowed, text.view());
    return false;
  }
  if (context.contains(pd_implemen) && !row.allowed.contains(pd_implemen)) {
    emit_message1_at(pos, parser_e_procedure_directive_not_allowed_implementation, text.view());
    return false;
  }
  if (context.contains(pd_procvar) && !row.allowed.contains(pd_procvar)) {
    emit_message1_at(pos, parser_e_procedure_directive_not_allowed_procvar, text.view());
    return false;
  }
  return true;
}

// The Delphi hint words read straight into the routine; true when the
// lookup goes on with a following identifier.
bool read_delphi_hints_into(tprocdef* routine) {
  // The body is empty because the call itself does the reading and reports whether it took a hint,
  // so several hints in a row are all collected into the routine.
  while (parse_symbol_hint_directives(routine->symbol_options, routine->deprecated_message)) {
  }
  return current_token == _ID;
}

}  // namespace

// The result is the row number counted from 1, or -1 when the word is no directive. ABSTRACT, in
// the first row, gives 1, so callers subtract 1 before indexing the table.
std::int32_t find_routine_directive(ttoken token) {
  for (std::int32_t i = 0; i < routine_directive_count; ++i)
    if (routine_directive_table[i].directive == token) return i + 1;
  return -1;
}

// A pure look at the current token: nothing is consumed and nothing is reported.
// continue_after_directive relies on this to accept a following directive that has no semicolon
// before it.
bool is_routine_directive(bool for_procedure_type) {
  if (current_token != _ID) return false;
  const std::int32_t index = find_routine_directive(current_id_token);
  if (index < 0) return false;
  const troutinedirective& row = routine_directive_table[index - 1];
  if (for_procedure_type && !row.allowed.contains(pd_procvar)) return false;
  // Inside an object type `public` opens a visibility section, so it must not be taken as the
  // directive that exports a symbol.
  if (row.directive == _PUBLIC && symtable_stack != nullptr && symtable_stack->top != nullptr &&
      symtable_stack->top_table()->table_kind == ObjectSymtable)
    return false;
  return true;
}

// A false result leaves the current word unread and ends the list, so it can start the next
// declaration. True means the word was dealt with, even if an error was given for it, and the
// caller looks for the separator.
bool parse_routine_directive(tabstractprocdef* def, tpdflags& context_flags) {
  tprocdef* routine = directive_routine_of(def);
  if (current_settings.mode_switches.contains(m_hintdirective) && is_hint_directive_word(current_id_token)) {
    if (!current_settings.mode_switches.contains(m_delphi) || routine == nullptr) return false;
    // The hints are taken; a directive may follow them without separator.
    if (!read_delphi_hints_into(routine)) return true;
  }
  // The single letter is a convention word only in the Macintosh mode; elsewhere it is a normal
  // identifier and must stay available as a name.
  if (current_id_token == _C && !current_settings.mode_switches.contains(m_mac)) return false;
  // The word's text, like its position below, has to be saved before the token is consumed,
  // because later messages still refer to it.
  const shortstring text(token_text(current_id_token));
  const std::int32_t index = find_routine_directive(current_id_token);
  if (index < 0) {
    // In these places the next identifier may well be a field or another declaration, as in
    // `procedure Run; Count: Integer;`, so an unknown word ends the list without a warning.
    // GENERIC and PROPERTY get the same treatment everywhere, since they open declarations of
    // their own.
    const bool quiet_context = context_flags.contains(pd_object) || context_flags.contains(pd_record) ||
                               context_flags.contains(pd_procvar) || context_flags.contains(pd_objcclass) ||
                               context_flags.contains(pd_objcprot);
    if (!quiet_context && current_id_token != _GENERIC && current_id_token != _PROPERTY)
      emit_message1(parser_w_unknown_procedure_directive_had, token_original_text.view());
    return false;
  }
  const troutinedirective& row = routine_directive_table[index - 1];
  // This test has to come before the token is consumed: a refused word is a member name that the
  // caller still needs to read.
  if (!directive_placement_allowed(row)) return false;
  const tfileposinfo pos = current_token_position;
  consume_expected_token(_ID);
  // Exclusions are checked before anything of the row is applied, as some rows exclude what they
  // give themselves: INTERRUPT sets pocall_stdcall and excludes it, ASMNAME does so with
  // po_external. Applied first, such a directive would refuse itself; in this order only a
  // conflicting or repeated one is refused.
  if (!directive_exclusions_pass(row, def, text, pos)) return true;
  apply_directive_convention(index - 1, def);
  // The convention is already set at this point. CDECL on a dispinterface method is idle, yet the
  // method keeps pocall_cdecl; what is skipped is the context check, the options and the handler.
  if (routine != nullptr && directive_idle_for_owner(row, routine)) return true;
  if (!directive_context_allowed(row, context_flags, text, pos)) return true;
  // A row without pd_body, such as FORWARD or EXTERNAL, means that no body follows the heading.
  // The flags are passed by reference, so the caller sees this: {pd_body, pd_implemen} becomes
  // {pd_implemen}.
  if (!row.allowed.contains(pd_body)) context_flags.exclude(pd_body);
  // Options go in before the handler runs, so a handler can take them back, as directive_abstract
  // does with po_abstractmethod, or add to them.
  def->routine_options += row.options;
  if (row.handler != nullptr) row.handler(def);
  return true;
}

namespace {

// In the Macintosh mode with externally visible routines, every routine
// gets its C-level name as public alias.
void add_macintosh_public_alias(tprocdef* routine) {
  // All three conditions are needed; the symbol supplies the name for the alias. With a C prefix
  // of `_` and the source name `DoIt` the alias is `_DoIt`, put at the front of the list.
  if (!current_settings.mode_switches.contains(m_mac) ||
      !current_settings.local_switches.contains(cs_externally_visible) || routine->routine_symbol == nullptr)
    return;
  routine->alias_names->insert_string_first(std::string(target_system.c_prefix.view()) +
                                            routine->routine_symbol->source_name().str());
  routine->routine_options.include(po_public);
  routine->routine_options.include(po_has_public_name);
  routine->routine_options.include(po_global);
}

// Reads one bracketed group `[d1, d2, ...]`; it counts as one directive.
void parse_bracketed_directives(tabstractprocdef* def, tpdflags& context_flags) {
  consume_expected_token(_LECKKLAMMER);
  // Entries are optional, so `[]` and a trailing comma pass. The result of each read is not
  // needed: a word that was not taken remains current, and the check for the closing bracket then
  // reports it.
  do {
    if (current_token == _ID) parse_routine_directive(def, context_flags);
  } while (consume_token_if(_COMMA));
  consume_expected_token(_RECKKLAMMER);
}

// After a directive: whether the list goes on, consuming the separator.
bool continue_after_directive(const tpdflags& context_flags) {
  // In a const section the equals sign starts the initial value, as in `const P: procedure;
  // stdcall = nil`, so it must be left for the caller.
  if (block_type == bt_const_type && current_token == _EQ) return false;
  const bool procvar = context_flags.contains(pd_procvar);
  if (current_token == _ID && is_routine_directive(procvar)) return true;
  // A procedure type can end without a semicolon: before an initial value, at the end of a
  // parameter list, or as the last field before `end`. The token belongs to the enclosing
  // construct and stays unread.
  if (procvar && (current_token == _EQ || current_token == _RKLAMMER || current_token == _END)) return false;
  // Handlers whose directive takes a colon have consumed it already. One left over points to a
  // field named like a directive, for instance `final: Integer;`, whose name was read as the
  // directive. Skipping to the semicolon lets parsing resume after that field.
  if (current_token == _COLON) {
    emit_message(parser_e_fields_cannot_appear_after);
    skip_tokens_until(_SEMICOLON);
  }
  consume_expected_token(_SEMICOLON);
  return true;
}

}  // namespace

// Shared by routines and procedure types. The steps that need a routine are guarded by the null
// test, and context_flags may come back without pd_body.
void parse_routine_directives(tabstractprocdef* def, tpdflags& context_flags) {
  tprocdef* routine = directive_routine_of(def);
  if (routine != nullptr) {
    add_macintosh_public_alias(routine);
    tdef* owner = routine->owner_struct;
    // Methods of an external class are external without saying so. The option is set before the
    // list is read, so directives that exclude po_external, such as INLINE, are refused on them.
    if (owner != nullptr && owner->def_kind == objectdef &&
        static_cast<tobjectdef*>(owner)->object_options.contains(oo_is_external)) {
      routine->routine_options.include(po_external);
      routine->set_forward_declared(false);
    }
  }
  // Class constructors and destructors are static class methods by nature. They get the options
  // here because the STATIC row excludes their kinds and could not supply them.
  if (def->routine_kind == potype_class_constructor || def->routine_kind == potype_class_destructor) {
    def->routine_options.include(po_classmethod);
    def->routine_options.include(po_staticmethod);
  }
  bool capture_started = false;
  // A generic routine's directives follow its recorded heading.
  tdynamicarray* heading_tokens = routine != nullptr ? static_cast<tstoreddef*>(routine)->generic_tokens : nullptr;
  // If the scanner is already capturing, the outer capture records these tokens too, and a second
  // one must not be started. The flag makes sure that only a capture begun here is ended here.
  if (routine != nullptr && routine->options.contains(df_generic) && heading_tokens != nullptr &&
      active_scanner != nullptr && !active_scanner->is_capturing()) {
    active_scanner->begin_token_capture(heading_tokens);
    capture_started = true;
  }
  while (current_token == _LECKKLAMMER || current_token == _ID) {
    bool taken = true;
    if (current_token == _LECKKLAMMER)
      parse_bracketed_directives(def, context_flags);
    else
      taken = parse_routine_directive(def, context_flags);
    // The order of the two tests matters: after a word that was not taken, no separator may be
    // demanded or consumed.
    if (!taken || !continue_after_directive(context_flags)) break;
  }
  if (capture_started) active_scanner->end_token_capture();
  // Checked after the whole list, because ASSEMBLER may be written before or after NOSTACKFRAME. A
  // routine still marked as forward is let through, since its implementation heading can add the
  // missing directive.
  if (def->routine_options.contains(po_nostackframe) && !def->routine_options.contains(po_assembler) &&
      (routine == nullptr || !routine->is_forward_declared()))
    emit_message(parser_e_procedure_function_declared_call);
}

// The directive reader for procedure types starts from a symbol, so a type without a name is
// wrapped in a temporary one for the length of the call.
void parse_anonymous_procvar_type_directives(tdef* def) {
  ttypesym* unnamed = ttypesymclass->construct(shortstring("unnamed"), def);
  try {
    parse_procvar_type_directives(unnamed);
  } catch (...) {
    // The type belongs to the caller, so it is detached before the symbol is deleted, both here
    // and on the normal path.
    unnamed->type_def = nullptr;
    delete unnamed;
    throw;
  }
  unnamed->type_def = nullptr;
  delete unnamed;
}

// The symbol is either the type's own name or a variable, field or parameter declared with the
// type; any other kind, or a type that is not a procedure type, is an internal error.
void parse_procvar_type_directives(tsym* sym) {
  tdef* type = nullptr;
  switch (sym->sym_kind) {
    case typesym:
      type = static_cast<ttypesym*>(sym)->type_def;
      break;
    case fieldvarsym:
    case staticvarsym:
    case localvarsym:
    case paravarsym:
    case absolutevarsym:
      type = static_cast<tabstractvarsym*>(sym)->var_def;
      break;
    default:
      report_internal_error(2003042617);
  }
  if (type == nullptr || type->def_kind != procvardef) report_internal_error(2003042618);
  // With pd_procvar as the only context, rows lacking that flag are reported as not allowed, and
  // unknown words end the list quietly.
  tpdflags context{pd_procvar};
  parse_routine_directives(static_cast<tabstractprocdef*>(type), context);
}

// pd_object keeps unknown words silent, so the member after the method heading can be read as
// usual. The context is local; a caller does not learn whether pd_body would have been dropped.
void parse_object_method_directives(tprocdef* def) {
  tpdflags context{pd_object};
  parse_routine_directives(def, context);
}

void parse_record_method_directives(tprocdef* def) {
  tpdflags context{pd_record};
  parse_routine_directives(def, context);
}

// The table is global and changed while parsing, so it has to be restored before another run with
// a different processor. If VECTORCALL was replaced, its row holds stdcall and its slot
// pocall_vectorcall; the row gets that back and the slot is emptied.
void reset_routine_directive_table() {
  for (std::int32_t i = 0; i < routine_directive_count; ++i) {
    // Unused slots come from value initialisation, so this test depends on pocall_none being the
    // enumerator with value zero.
    if (replaced_directive_conventions[i] == pocall_none) continue;
    routine_directive_table[i].calling_convention = replaced_directive_conventions[i];
    replaced_directive_conventions[i] = pocall_none;
  }
}

}  // namespace qxc
