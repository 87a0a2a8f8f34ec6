// Built-in routine calls in expressions: the argument forms of the routines
// the system symbols name by intrinsic number, read into intrinsic nodes or
// the statement and constant nodes they stand for.
#include <string>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "parser/parseintrinsic.h"
#include "parser/parsetokens.h"
#include "parser/pexpr.h"
#include "parser/ptype.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// A fresh set, not the caller's flags, so a restriction such as `ef_type_only` does not reach the
// arguments. With it `Ord(a = b)` reads `a = b` as one comparison instead of stopping at `=`.
texprflags builtin_value_flags() { return texprflags{ef_accept_equal}; }

// Stands in the tree for a call that was refused, so the caller still gets a node. The rejected
// operand is not touched here; whoever refuses it deletes it first.
tnode* builtin_error_node() { return errornode_class->create_error_node(); }

// `argument` may be nil: a bare `WriteLn` and `in_get_frame` pass none. It is either a plain value
// or a `tcallparanode` chain, depending on the intrinsic, so the caller must choose the right
// shape.
tnode* builtin_intrinsic(tinlinenumber number, tnode* argument) {
  return inlinenode_class->create_intrinsic(number, false, argument);
}

// The name quoted by 05000: as written, else as the system symbols
// register it.
shortstring builtin_written_name(tinlinenumber number, const shortstring& written) {
  if (!written.empty()) return written;
  // A number that no system symbol carries gives an empty name here, not a failure.
  tsyssym* sym = tsyssym::find_by_number(number);
  return sym != nullptr ? sym->source_name() : shortstring();
}

// 05000 for a routine the mode does not have, with its name as written
// where it was written.
void builtin_report_not_in_mode(tinlinenumber number, const shortstring& written, const tfileposinfo* written_pos) {
  // Position and name are tested separately: a caller that gives a position but an empty name gets
  // the registered name reported at that position.
  if (written_pos != nullptr)
    emit_message1_at(*written_pos, sym_e_identifier_not_found, builtin_written_name(number, written).view());
  else
    emit_message1(sym_e_identifier_not_found, builtin_written_name(number, written).view());
}

// One argument in parentheses: `(x)`.
tnode* builtin_read_one_argument() {
  consume_expected_token(_LKLAMMER);
  // Set without restoring: the guard in `parse_builtin_routine_call` puts the old value back. Code
  // that needs the caller's value, as Slice and New do, has to look at it before a reader like
  // this one runs.
  in_parameter_list = true;
  // Never nil, even after an error, so callers may look at `nodetype` and `flags` at once;
  // `resultdef` still needs its own test.
  tnode* value = parse_typed_expression(builtin_value_flags());
  consume_expected_token(_RKLAMMER);
  return value;
}

// Arguments in parentheses separated by commas, `min` to `max` of them,
// as a chain in source order: the first argument first.  Inc, Dec,
// Include, Exclude, Assert, Pack and Unpack take theirs so.
tnode* builtin_read_arguments_in_source_order(int min, int max) {
  consume_expected_token(_LKLAMMER);
  in_parameter_list = true;
  tnode* chain = nullptr;
  tcallparanode* last = nullptr;
  // The partial chain belongs to this function until it is returned. When a later argument or a
  // missing comma ends in an exception, the arguments linked so far are freed before the exception
  // travels on.
  try {
    for (int count = 1;; ++count) {
      // The expression is read before its parameter node is made, and the node is then hung on the
      // tail through `last`, which keeps source order without a second pass.
      tcallparanode* argument = callparanode_class->create_para(parse_typed_expression(builtin_value_flags()), nullptr);
      if (last == nullptr)
        chain = argument;
      else
        last->right = argument;
      last = argument;
      // With 1 to 2 arguments, `Inc(x)` stops at count 1 because no comma follows, and `Inc(x, 2)`
      // stops at count 2, the maximum. With 2 to 2, `Include(s)` has count 1 below the minimum, so
      // the loop goes on and the missing comma is reported. A surplus argument is reported as a
      // missing `)`.
      if (count >= max || (count >= min && current_token != _COMMA)) break;
      consume_expected_token(_COMMA);
    }
  } catch (...) {
    delete chain;
    throw;
  }
  consume_expected_token(_RKLAMMER);
  return chain;
}

// The same, as a call takes them: the last argument first (Val).
tnode* builtin_read_arguments_as_call(int min, int max) {
  // `Val(s, v, code)` is read as s, v, code and handed on as code, v, s. Reading first and
  // reversing afterwards keeps the messages and the limits on the count the same as for the other
  // routines.
  tnode* chain = builtin_read_arguments_in_source_order(min, max);
  reverse_argument_chain(chain);
  return chain;
}

// Write, WriteLn, WriteStr, Read, ReadLn, ReadStr: parentheses optional;
// Str: required.
tnode* builtin_text_io(tinlinenumber number, bool colon_arguments, bool parentheses_required) {
  tnode* arguments = nullptr;
  // Without parentheses the next token is left alone and the node gets no arguments. Str enters
  // the branch regardless, so that its missing `(` is reported by the token check.
  if (parentheses_required || current_token == _LKLAMMER) {
    consume_expected_token(_LKLAMMER);
    in_parameter_list = true;
    // The list reader stops in front of `)`, which is why it is consumed separately. Colon
    // arguments, as in `Write(x:8:2)`, are let through for the Write group and Str, but not for
    // the Read group.
    arguments = parse_call_parameters(colon_arguments, false, _RKLAMMER);
    consume_expected_token(_RKLAMMER);
  }
  return builtin_intrinsic(number, arguments);
}

tnode* builtin_assert() {
  tnode* chain = builtin_read_arguments_in_source_order(1, 2);
  auto* condition = static_cast<tcallparanode*>(chain);
  // The minimum of one argument makes `condition` non-nil. `Assert(c)` is completed with an empty
  // message, so later stages find two arguments whether or not a message was written.
  if (condition->right == nullptr)
    condition->right =
        callparanode_class->create_para(stringconstnode_class->create_from_shortstring(shortstring()), nullptr);
  return builtin_intrinsic(in_assert_x_y, chain);
}

// The node a class name or class reference stands for, taken apart: the
// type node under a class reference load.
void builtin_unwrap_vmt_load(tnode*& value) {
  if (value->nodetype != loadvmtaddrn) return;
  auto* load = static_cast<tloadvmtaddrnode*>(value);
  tnode* operand = load->left;
  // The operand is detached before the load node is deleted; otherwise it would be freed along
  // with its parent and `value` would dangle.
  load->left = nullptr;
  delete value;
  value = operand;
}

// Tells whether an operand is beyond type checks. The order matters: `resultdef` is tested for
// null before its kind is read, so a caller may use the type freely once this returns false.
bool builtin_failed(const tnode* value) {
  return value->nodetype == errorn || value->flags.contains(nf_error) || value->resultdef == nullptr ||
         value->resultdef->def_kind == errordef;
}

tnode* builtin_assigned() {
  tnode* value = builtin_read_one_argument();
  builtin_unwrap_vmt_load(value);
  // A failed operand skips the type test, so one mistake does not bring a second message about its
  // type. It still goes into the intrinsic node below.
  if (!builtin_failed(value)) {
    tdef* def = value->resultdef;
    // Types that can be nil, plus routines and, through `undefineddef`, types not known yet. An
    // integer variable, for example, matches none of these and is refused with the parameter list
    // message.
    const bool fits = is_dynamic_array_type(def) || def->def_kind == pointerdef || def->def_kind == procdef ||
                      def->def_kind == procvardef || def->def_kind == classrefdef || is_implicit_reference_type(def) ||
                      def->def_kind == undefineddef;
    if (!fits) {
      emit_message_at(value->pos, parser_e_illegal_parameter_list);
      delete value;
      return builtin_error_node();
    }
  }
  return builtin_intrinsic(in_assigned_x, callparanode_class->create_para(value, nullptr));
}

tnode* builtin_typeof() {
  tnode* value = builtin_read_one_argument();
  // A bare type name is a legitimate operand here, so the type node is marked as permitted in an
  // expression.
  if (value->nodetype == typen) static_cast<ttypenode*>(value)->allowed = true;
  tdef* def = value->resultdef;
  bool fits = false;
  if (def != nullptr && def->def_kind == objectdef) {
    fits = true;
  } else if (def != nullptr && def->def_kind == classrefdef) {
    tprocdef* routine = current_routine();
    // A class reference is accepted just inside a class or static method; in an ordinary method or
    // outside a routine it is refused.
    fits = routine != nullptr &&
           (routine->routine_options.contains(po_classmethod) || routine->routine_options.contains(po_staticmethod));
  }
  // `fits` is tested first, which also protects `def`, since it may be null when nothing fitted.
  // Object types of the Objective-C and Java kinds are sorted out again here.
  if (fits && def->def_kind == objectdef)
    fits = !is_objc_class_or_protocol_type(def) && !is_java_class_or_interface_type(def);
  if (!fits) {
    emit_message_at(value->pos, parser_e_class_identifier_expected);
    delete value;
    return builtin_error_node();
  }
  return builtin_intrinsic(in_typeof_x, value);
}

// TypeInfo, GetTypeKind, IsManagedType and ObjCEncode.
tnode* builtin_type_query(tinlinenumber number, const shortstring& written, const tfileposinfo* written_pos) {
  const bool allowed = number != in_objc_encode_x || in_mode(m_objectivec1);
  if (!allowed) builtin_report_not_in_mode(number, written, written_pos);
  // The argument is read even when the mode lacks the routine, so that parsing resumes after `)`
  // and the message about the name is not followed by syntax errors.
  tnode* value = builtin_read_one_argument();
  if (!allowed) {
    delete value;
    return builtin_error_node();
  }
  builtin_unwrap_vmt_load(value);
  // GetTypeKind gives a value of the system unit's TTypeKind: without it
  // the compilation stops here with 06047 rather than leaving the node
  // without a type.
  if (number == in_gettypekind_x && typekind_type == nullptr) {
    try {
      // Called for its failure alone: the symbol found is not used. The operand has no other owner
      // yet, so it is freed before the exception goes on.
      find_system_type_symbol(shortstring("TTYPEKIND"));
    } catch (...) {
      delete value;
      throw;
    }
  }
  if (value->nodetype == typen) {
    auto* type = static_cast<ttypenode*>(value);
    type->allowed = true;
    // Helper types may be named in the type queries other than ObjCEncode.
    if (number != in_objc_encode_x) type->helperallowed = true;
  }
  return builtin_intrinsic(number, value);
}

// The bits of an element of a bit-packed array or of a field of a
// bit-packed record; -1 for anything else.
std::int64_t builtin_packed_bit_size(tnode* value) {
  // For `a[i]` the array operand decides: the element's bit size counts only if the array is
  // bit-packed. An element of an ordinary array gives -1, and the caller falls back on whole
  // bytes.
  if (value->nodetype == vecn) {
    tnode* array = static_cast<tvecnode*>(value)->left;
    if (array != nullptr && array->resultdef != nullptr && is_bitpacked_array_type(array->resultdef))
      return static_cast<tarraydef*>(array->resultdef)->element_bit_size();
    return -1;
  }
  if (value->nodetype == subscriptn) {
    auto* access = static_cast<tsubscriptnode*>(value);
    tnode* record = access->left;
    if (record == nullptr || record->resultdef == nullptr || !is_bitpacked_record_type(record->resultdef)) return -1;
    tfieldvarsym* field = access->fieldsym;
    // An ordinal field counts the bits it takes in the packed record. Another field counts whole
    // bytes: 4 bytes give 32 bits.
    if (field->var_def != nullptr && is_ordinal_type(field->var_def)) return field->packed_bit_size();
    return field->value_byte_size() * 8;
  }
  return -1;
}

tnode* builtin_size_constant(std::int64_t value) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), size_sint_type, true);
}

tnode* builtin_sizeof(tinlinenumber number) {
  tnode* value = builtin_read_one_argument();
  tdef* def = value->resultdef;
  // `def` may still be null at this point; the lines below rely on this test having ruled that
  // out.
  if (builtin_failed(value)) {
    delete value;
    return builtin_error_node();
  }
  const bool bits = number == in_bitsizeof_x;
  // These operands have a size that is known only while the program runs. A type name is excluded
  // because it has no instance to measure, so its size is taken from the type itself further down.
  const bool runtime_size =
      value->nodetype != typen &&
      ((is_old_object_type(def) && static_cast<tobjectdef*>(def)->object_options.contains(oo_has_constructor)) ||
       is_open_array_type(def) || is_array_of_const_type(def) || is_open_shortstring_type(def));
  if (runtime_size) {
    // The node asks for bytes even when bits are wanted, and the factor is multiplied in
    // afterwards: an open array of 10 bytes gives 10 * 8 = 80 for BitSizeOf.
    tnode* size = builtin_intrinsic(in_sizeof_x, value);
    if (!bits) return size;
    return addnode_class->create_binary_operator(muln, size, builtin_size_constant(8));
  }
  // A type that still depends on a generic parameter has no final size, so the call stays an
  // intrinsic with its own number and operand instead of becoming a constant.
  if (def->def_kind == undefineddef || def->options.contains(df_genconstraint)) return builtin_intrinsic(number, value);
  if (def->def_kind == forwarddef)
    emit_message1(type_e_type_not_completely_defined, type_name_for_message(def, nullptr).view());
  std::int64_t result = def->byte_size();
  if (bits) {
    // Has to happen before `value` is deleted, as it inspects the node. An element that takes 3
    // bits in a packed array gives 3; when the answer is -1, a type of 2 bytes gives 16.
    const std::int64_t packed = builtin_packed_bit_size(value);
    result = packed >= 0 ? packed : result * 8;
  }
  // Only the operand's type and place mattered. The expression is dropped, so a call inside it is
  // not carried out.
  delete value;
  return builtin_size_constant(result);
}

// The operand of Ofs, Addr and Seg: a factor read for its address,
// continued as an expression unless `)` follows.
tnode* builtin_address_operand() {
  consume_expected_token(_LKLAMMER);
  tnode* operand = nullptr;
  {
    // The guard has its own block, so the flag is back at its old value before `)` is consumed,
    // and also when the reader throws.
    tpexprflagguard address(in_address_operand, true);
    operand = parse_factor(true, texprflags{});
    // The factor already read becomes the first operand, so `Ofs(x)` ends after the factor while
    // `Addr(p + 1)` continues from `p` without reading it twice.
    if (current_token != _RKLAMMER) operand = parse_sub_expression(opcompare, builtin_value_flags(), operand);
  }
  consume_expected_token(_RKLAMMER);
  return operand;
}

tnode* builtin_ofs() {
  if (is_java_vm_target()) emit_message(parser_e_language_feature_not_supported);
  taddrnode* address = addrnode_class->create_address_of(builtin_address_operand());
  // The flag sets this node apart from the one Addr makes, and the conversion below turns the
  // address into an unsigned integer of pointer size.
  address->addrnodeflags.include(anf_ofs);
  return typeconvnode_class->create_internal_conversion(address, ptr_uint_type);
}

tnode* builtin_objc_selector(const shortstring& written, const tfileposinfo* written_pos) {
  const bool allowed = in_mode(m_objectivec1);
  if (!allowed) builtin_report_not_in_mode(in_objc_selector_x, written, written_pos);
  consume_expected_token(_LKLAMMER);
  in_parameter_list = true;
  // One factor is read, not a full expression, so an operator after it is reported as a missing
  // `)`. As with ObjCEncode, the operand is read first and discarded afterwards if the mode lacks
  // the routine.
  tnode* value = parse_factor(true, texprflags{});
  consume_expected_token(_RKLAMMER);
  if (!allowed) {
    delete value;
    return builtin_error_node();
  }
  return builtin_intrinsic(in_objc_selector_x, value);
}

tnode* builtin_default() {
  consume_expected_token(_LKLAMMER);
  // The operand is read by the type reader, so a type is expected here and not a value. All three
  // outcomes below meet again at the `)`.
  tdef* def = read_anonymous_type();
  tnode* result;
  if (def == nullptr || def->def_kind == errordef) {
    result = builtin_error_node();
  } else if (def->def_kind == forwarddef) {
    emit_message1(type_e_type_not_completely_defined, type_name_for_message(def, nullptr).view());
    result = builtin_error_node();
  } else {
    result = builtin_intrinsic(in_default_x, typenode_class->create_type_node(def));
  }
  consume_expected_token(_RKLAMMER);
  return result;
}

tnode* builtin_slice() {
  // Tests the value left by the surrounding reader, so it must stay ahead of anything that sets
  // the flag: `Foo(Slice(a, 3))` passes, `x := Slice(a, 3)` as a statement does not.
  if (!in_parameter_list) {
    emit_message(parser_e_slice_cannot_used_outside);
    if (current_token == _LKLAMMER) {
      consume_expected_token(_LKLAMMER);
      // The list is read and thrown away so that parsing continues after the call.
      delete parse_call_parameters(false, false, _RKLAMMER);
      consume_expected_token(_RKLAMMER);
    }
    return builtin_error_node();
  }
  consume_expected_token(_LKLAMMER);
  tnode* array = parse_typed_expression(builtin_value_flags());
  consume_expected_token(_COMMA);
  tnode* count;
  // After a bad array the count is not parsed; the tokens up to `)` are skipped and an error node
  // fills its place, which keeps the chain at two arguments.
  if (builtin_failed(array)) {
    count = builtin_error_node();
    skip_tokens_until(_RKLAMMER);
  } else {
    count = parse_typed_expression(builtin_value_flags());
  }
  consume_expected_token(_RKLAMMER);
  // Last argument first, as for Val: `Slice(a, 3)` becomes 3, a.
  tnode* chain = callparanode_class->create_para(count, callparanode_class->create_para(array, nullptr));
  return builtin_intrinsic(in_slice_x, chain);
}

// Exit(Name) of the Macintosh mode: a jump to the exit of the enclosing
// routine of that name through its non-local exit label.
tnode* builtin_mac_exit_target(const shortstring& name) {
  tprocinfo* own = current_procinfo;
  if (own == nullptr || own->procdef == nullptr) {
    emit_message(parser_e_exits_parameter_must_name);
    return exitnode_class->create_exit(nullptr);
  }
  // Naming the routine itself needs no jump across frames, so it is a plain exit. The comparison
  // is exact, hence the caller passes the token's upper-case text.
  if (own->procdef->routine_symbol != nullptr && own->procdef->routine_symbol->name_text() == name)
    return exitnode_class->create_exit(nullptr);
  tprocinfo* target = own->parent;
  // Climbs from the direct parent outwards and passes over levels without a routine symbol. The
  // nearest match wins; nil at the end means no enclosing routine has that name.
  while (target != nullptr && (target->procdef == nullptr || target->procdef->routine_symbol == nullptr ||
                               target->procdef->routine_symbol->name_text() != name))
    target = target->parent;
  if (target == nullptr) {
    emit_message(parser_e_exits_parameter_must_name);
    return exitnode_class->create_exit(nullptr);
  }
  // The label is made once for each target routine; a later Exit to the same routine jumps to the
  // label stored there.
  if (target->nested_exit_label == nullptr) {
    own->flags.include(pi_has_nested_exit);
    own->procdef->routine_options.exclude(po_inline);
    tlabelsym* label = tlabelsymclass->construct("$nestedexit");
    // No source text declares or places this label, so it is marked as defined and used by hand.
    label->defined = true;
    label->used = true;
    ttypesym* buffer_type = find_system_type_symbol(shortstring("JMP_BUF"));
    tlocalvarsym* buffer = tlocalvarsymclass->construct(shortstring("LABEL$_") + label->name_text(), vs_value,
                                                        buffer_type->type_def, tvaroptions());
    label->jump_buffer = buffer;
    // Label and jump buffer go into the target's locals, not those of the routine being read,
    // because the jump lands in the target's frame.
    TSymtable* locals = target->procdef->local_table;
    locals->insert_symbol(label, true);
    locals->insert_symbol(buffer, true);
    target->nested_exit_label = label;
  }
  return gotonode_class->create_goto(target->nested_exit_label);
}

// A wrong name is reported at the name; the name and `)` are read after.
tnode* builtin_mac_exit() {
  // The name must be used before `_ID` is consumed, since `token_upper_text` describes the current
  // token.
  tnode* result = builtin_mac_exit_target(token_upper_text);
  consume_expected_token(_ID);
  consume_expected_token(_RKLAMMER);
  return result;
}

tnode* builtin_exit() {
  if (current_token != _LKLAMMER) return exitnode_class->create_exit(nullptr);
  consume_expected_token(_LKLAMMER);
  // In this mode an opening parenthesis is followed by a routine name, so the value form below is
  // not reached.
  if (in_mode(m_mac)) return builtin_mac_exit();
  tnode* value = nullptr;
  if (current_token != _RKLAMMER) {
    in_parameter_list = true;
    value = parse_typed_expression(builtin_value_flags());
  }
  consume_expected_token(_RKLAMMER);
  if (value != nullptr) {
    tprocdef* routine = current_routine();
    // Outside a routine, in a constructor or destructor, and in a procedure there is no result to
    // set. The value is reported and dropped, but the exit node is still built; `Exit()` arrives
    // there with nil as well.
    if (routine == nullptr || routine->routine_kind == potype_constructor ||
        routine->routine_kind == potype_destructor || is_void_type(routine->result_def)) {
      emit_message_at(value->pos, parser_e_procedures_cannot_return_value);
      delete value;
      value = nullptr;
    }
  }
  return exitnode_class->create_exit(value);
}

// Leave and Cycle are Break and Continue of the Macintosh mode.
tnode* builtin_mac_loop_jump(tinlinenumber number, const shortstring& written, const tfileposinfo* written_pos) {
  if (!in_mode(m_mac)) {
    builtin_report_not_in_mode(number, written, written_pos);
    return builtin_error_node();
  }
  if (number == in_leave) return breaknode_class->create_break();
  return continuenode_class->create_continue();
}

}  // namespace

tnode* parse_builtin_routine_call(tinlinenumber number, const shortstring& written,
                                  const tfileposinfo* written_pos) {
  // Gives the flag its own present value: nothing changes now, but the old value is restored on
  // every way out. The readers above set the flag directly and depend on this; without it a later
  // Slice outside an argument list would be accepted.
  tpexprflagguard parameter_list(in_parameter_list, in_parameter_list);
  switch (number) {
    case in_ord_x:
    case in_length_x:
    case in_low_x:
    case in_high_x:
    case in_pred_x:
    case in_succ_x:
      // These intrinsics take the bare value, while the pair below wraps it in a parameter node.
      return builtin_intrinsic(number, builtin_read_one_argument());
    case in_unaligned_x:
    case in_aligned_x:
      return builtin_intrinsic(number, callparanode_class->create_para(builtin_read_one_argument(), nullptr));
    case in_write_x:
    case in_writeln_x:
    case in_writestr_x:
      return builtin_text_io(number, true, false);
    case in_read_x:
    case in_readln_x:
    case in_readstr_x:
      return builtin_text_io(number, false, false);
    case in_str_x_string:
      return builtin_text_io(number, true, true);
    case in_val_x:
      return builtin_intrinsic(number, builtin_read_arguments_as_call(2, 3));
    case in_inc_x:
    case in_dec_x:
      return builtin_intrinsic(number, builtin_read_arguments_in_source_order(1, 2));
    case in_include_x_y:
    case in_exclude_x_y:
      return builtin_intrinsic(number, builtin_read_arguments_in_source_order(2, 2));
    case in_pack_x_y_z:
    case in_unpack_x_y_z:
      return builtin_intrinsic(number, builtin_read_arguments_in_source_order(3, 3));
    case in_assert_x_y:
      return builtin_assert();
    case in_assigned_x:
      return builtin_assigned();
    case in_typeof_x:
      return builtin_typeof();
    case in_typeinfo_x:
    case in_gettypekind_x:
    case in_ismanagedtype_x:
    case in_objc_encode_x:
      return builtin_type_query(number, written, written_pos);
    case in_sizeof_x:
    case in_bitsizeof_x:
      return builtin_sizeof(number);
    case in_ofs_x:
      return builtin_ofs();
    case in_addr_x:
      return addrnode_class->create_address_of(builtin_address_operand());
    case in_seg_x:
      return builtin_intrinsic(in_seg_x, builtin_address_operand());
    case in_objc_selector_x:
      return builtin_objc_selector(written, written_pos);
    case in_default_x:
      return builtin_default();
    case in_break:
      return breaknode_class->create_break();
    case in_continue:
      return continuenode_class->create_continue();
    case in_leave:
    case in_cycle:
      return builtin_mac_loop_jump(number, written, written_pos);
    case in_get_frame:
      return builtin_intrinsic(in_get_frame, nullptr);
    case in_slice_x:
      return builtin_slice();
    case in_exit:
      return builtin_exit();
    case in_concat_x:
    case in_copy_x:
    case in_insert_x_y_z:
    case in_delete_x_y_z:
      return parse_simple_intrinsic_call(number);
    case in_setlength_x:
      return parse_setlength();
    case in_setstring_x_y_z:
      return parse_setstring();
    case in_initialize_x:
      return parse_initialize();
    case in_finalize_x:
      return parse_finalize();
    case in_new_x:
      // `New(p);` as a statement has both flags clear; `p := New(PItem)` or `Foo(New(PItem))` has
      // one set and needs the form that yields a value. The test sees the caller's flag because
      // nothing has been read yet.
      if (!in_parameter_list && !in_value_context) return parse_new_dispose_statement(true);
      return parse_new_function();
    case in_dispose_x:
      return parse_new_dispose_statement(false);
    default:
      // An intrinsic number without a case above is an internal error, so adding a routine to the
      // system symbols that is to be read here also calls for a case in this switch.
      report_internal_error(15);
  }
}

}  // namespace qxc
