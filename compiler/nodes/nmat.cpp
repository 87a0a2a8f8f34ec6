// The div, mod, shift, unary minus, unary plus and not nodes: their type
// checks, constant folding and first-pass lowering.
#include "nodes/nmat.h"

#include <cstdint>
#include <limits>

#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Constructors

tmoddivnode::tmoddivnode(tnodetype nodetype, tnode* left, tnode* right) : tbinopnode(nodetype, left, right) {}
tmoddivnode::tmoddivnode(tnode_empty_tag e) : tbinopnode(e) {}

tshlshrnode::tshlshrnode(tnodetype nodetype, tnode* left, tnode* right) : tbinopnode(nodetype, left, right) {}
tshlshrnode::tshlshrnode(tnode_empty_tag e) : tbinopnode(e) {}

tunaryminusnode::tunaryminusnode(tnode* operand) : tunarynode(unaryminusn, operand) {}
tunaryminusnode::tunaryminusnode(tnode_empty_tag e) : tunarynode(e) {}

tunaryplusnode::tunaryplusnode(tnode* operand) : tunarynode(unaryplusn, operand) {}
tunaryplusnode::tunaryplusnode(tnode_empty_tag e) : tunarynode(e) {}

tnotnode::tnotnode(tnode* operand) : tunarynode(notn, operand) {}
tnotnode::tnotnode(tnode_empty_tag e) : tunarynode(e) {}

// ---------------------------------------------------------------------------
// Class records

const tmoddivnode_class tmoddivnode_class_record{
    {{tmoddivnode::static_class(), bare_node<tmoddivnode>, load_node<tmoddivnode>},
     [](tnodetype t, tnode* l, tnode* r) -> tbinopnode* { return new tmoddivnode(t, l, r); }}};

const tshlshrnode_class tshlshrnode_class_record{
    {{tshlshrnode::static_class(), bare_node<tshlshrnode>, load_node<tshlshrnode>},
     [](tnodetype t, tnode* l, tnode* r) -> tbinopnode* { return new tshlshrnode(t, l, r); }}};

const tunaryminusnode_class tunaryminusnode_class_record{
    {tunaryminusnode::static_class(), bare_node<tunaryminusnode>, load_node<tunaryminusnode>},
    [](tnode* operand) { return new tunaryminusnode(operand); }};

const tunaryplusnode_class tunaryplusnode_class_record{
    {tunaryplusnode::static_class(), bare_node<tunaryplusnode>, load_node<tunaryplusnode>},
    [](tnode* operand) { return new tunaryplusnode(operand); }};

const tnotnode_class tnotnode_class_record{
    {tnotnode::static_class(), bare_node<tnotnode>, load_node<tnotnode>},
    [](tnode* operand) { return new tnotnode(operand); }};

const tmoddivnode_class* moddivnode_class = &tmoddivnode_class_record;
const tshlshrnode_class* shlshrnode_class = &tshlshrnode_class_record;
const tunaryminusnode_class* unaryminusnode_class = &tunaryminusnode_class_record;
const tunaryplusnode_class* unaryplusnode_class = &tunaryplusnode_class_record;
const tnotnode_class* notnode_class = &tnotnode_class_record;

// ---------------------------------------------------------------------------
// Shared helpers of the type checks

namespace {

bool is_integer_constant(const tnode* node) {
  return node != nullptr && node->nodetype == ordconstn && node->resultdef != nullptr &&
         is_integer_type(node->resultdef);
}

Tconstexprint constant_value(const tnode* node) { return static_cast<const tordconstnode*>(node)->value; }

tordtype ord_kind_of(tdef* def) {
  return def != nullptr && def->def_kind == orddef ? static_cast<torddef*>(def)->ord_kind : uvoid;
}

bool is_unsigned_integer(tdef* def) {
  tordtype k = ord_kind_of(def);
  return k >= u8bit && k <= u64bit;
}

bool leaves_checking(tdef* def) {
  return def == nullptr || def->def_kind == undefineddef || def->options.contains(df_genconstraint);
}

// The start of every type check here: the operands are checked, an
// undefined or generic-constraint operand makes the result undefined, and
// the operands are noted as read.  True when checking stops.
bool check_operands(tnode* node, tnode*& left, tnode** right) {
  check_types_in_place(left);
  if (right != nullptr) check_types_in_place(*right);
  if (leaves_checking(left->resultdef) || (right != nullptr && leaves_checking((*right)->resultdef))) {
    node->resultdef = undefined_type;
    return true;
  }
  record_variable_access(left, vs_read, tvarstateflags{vsf_must_be_valid});
  if (right != nullptr) record_variable_access(*right, vs_read, tvarstateflags{vsf_must_be_valid});
  return error_already_reported;
}

// An operator overload that replaces `node`: the replacement, else nil.
tnode* binary_overload(tnode* node) {
  tnode* slot = node;
  if (try_binary_operator_overload(slot, {}) && slot != node) return slot;
  return nullptr;
}

tnode* unary_overload(tnode* node, bool& found) {
  tnode* slot = node;
  found = try_unary_operator_overload(slot, {});
  return found && slot != node ? slot : nullptr;
}

tnode* byte_constant(std::int64_t value) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), byte_type, false);
}

tnode* para(tnode* value, tnode* next) { return callparanode_class->create_para(value, next); }

tnode* binary(tnodetype nodetype, tnode* left, tnode* right) {
  return addnode_class->create_binary_operator(nodetype, left, right);
}

ttempcreatenode* new_temp(tdef* type, ttemptype kind) {
  return tempcreatenode_class->create_temp(type, type->byte_size(), kind, true);
}

tnode* ref(const ttempcreatenode* temp) { return temprefnode_class->create_temp_ref(temp); }

tnode* assign(tnode* target, tnode* value) {
  return assignmentnode_class->create_internal_assignment(target, value);
}

tnode* if_statement(tnode* condition, tnode* then_part, tnode* else_part) {
  return ifnode_class->create_internal_if(condition, then_part, else_part);
}

// A division block's temps: each operand evaluated once into its own, and
// the result's.
struct tdivisiontemps {
  ttempcreatenode* dividend;
  ttempcreatenode* divisor;
  ttempcreatenode* result;
};

// Makes the three temps at the block's cursor and moves the operands into
// theirs (the operands then belong to the block).
tdivisiontemps operands_into_temps(tstatementnode*& cursor, tnode*& left, tnode*& right, tdef* operand_def,
                                   tdef* result_def) {
  const tdivisiontemps temps{new_temp(operand_def != nullptr ? operand_def : left->resultdef, tt_persistent),
                             new_temp(operand_def != nullptr ? operand_def : right->resultdef, tt_persistent),
                             new_temp(result_def, tt_persistent)};
  chain_statement(cursor, temps.dividend);
  chain_statement(cursor, temps.divisor);
  chain_statement(cursor, temps.result);
  chain_statement(cursor, assign(ref(temps.dividend), left));
  chain_statement(cursor, assign(ref(temps.divisor), right));
  left = nullptr;
  right = nullptr;
  return temps;
}

// The end of such a block: the operands' temps go and the result's is the
// block's value.
void result_of_division_block(tstatementnode*& cursor, const tdivisiontemps& temps) {
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(temps.dividend));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(temps.divisor));
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(temps.result));
  chain_statement(cursor, ref(temps.result));
}

// Unsigned operands whose range the other operand's unsigned type holds
// take that type, so that the operation stays unsigned.
bool fits_unsigned_type(tnode* operand, tdef* type) {
  if (is_integer_constant(operand)) {
    Tconstexprint v = constant_value(operand);
    return constexprint_greater_equal(v, constexprint_from_int64(0)) &&
           constexprint_less_equal(v, static_cast<torddef*>(type)->high);
  }
  return is_unsigned_integer(operand->resultdef) && operand->resultdef->byte_size() <= type->byte_size();
}

bool is_ordinal_or_currency(tdef* def) { return is_ordinal_type(def) || is_currency_type(def); }

// The run-time helper of a 64-bit operation, named by its prefix and the
// result's signedness, with both operands taken out of the node; it gets
// its first pass.
tnode* wide_helper_call(tbinarynode* node, const char* prefix, bool right_first) {
  shortstring name = prefix;
  name += is_signed_type(node->resultdef) ? "int64" : "qword";
  tnode* first = right_first ? node->right : node->left;
  tnode* second = right_first ? node->left : node->right;
  node->left = nullptr;
  node->right = nullptr;
  tnode* call = callnode_class->create_helper_call(name, para(second, para(first, nullptr)));
  first_pass_in_place(call);
  return call;
}

void convert_unless_kind(tnode*& operand, tdef* type) {
  if (ord_kind_of(operand->resultdef) != ord_kind_of(type)) wrap_in_type_conversion(operand, type);
}

}  // namespace

// ---------------------------------------------------------------------------
// div and mod

tnode* tmoddivnode::check_types() {
  if (check_operands(this, left, &right)) return nullptr;
  convert_procvar_to_call(left, false);
  convert_procvar_to_call(right, false);
  if (tnode* overload = binary_overload(this)) return overload;

  if (left->resultdef->def_kind != orddef) wrap_in_type_conversion(left, native_sint_type);
  if (right->resultdef->def_kind != orddef) wrap_in_type_conversion(right, native_sint_type);
  if (error_already_reported) return nullptr;
  if (tnode* folded = try_simplify(false)) return folded;

  if (is_unsigned_integer(right->resultdef) && fits_unsigned_type(left, right->resultdef))
    wrap_in_type_conversion(left, right->resultdef);
  if (is_unsigned_integer(left->resultdef) && fits_unsigned_type(right, left->resultdef))
    wrap_in_type_conversion(right, left->resultdef);

  tdef* ld = left->resultdef;
  tdef* rd = right->resultdef;
  if (ord_kind_of(ld) == scurrency || ord_kind_of(rd) == scurrency) {
    if (ord_kind_of(ld) != scurrency) wrap_in_type_conversion(left, s64currency_type);
    if (ord_kind_of(rd) != scurrency) wrap_in_type_conversion(right, s64currency_type);
    resultdef = left->resultdef;
  } else if (is_64bit_integer_type(ld) || is_64bit_integer_type(rd)) {
    tdef* wide = is_unsigned_integer(ld) && is_unsigned_integer(rd) ? static_cast<tdef*>(qword_type)
                                                                     : static_cast<tdef*>(int64_type);
    convert_unless_kind(left, wide);
    convert_unless_kind(right, wide);
    resultdef = left->resultdef;
  } else if (build_cpu == tbuild_cpu::i386 &&
             ((is_unsigned_native_integer_type(ld) && is_signed_type(rd)) ||
              (is_unsigned_native_integer_type(rd) && is_signed_type(ld)))) {
    emit_message(type_h_mixing_signed_expressions_longwords);
    tdef* wide = common_integer_type_of_ranges(native_sint_type, native_uint_type, false);
    wrap_in_type_conversion(left, wide);
    wrap_in_type_conversion(right, wide);
    resultdef = left->resultdef;
  } else {
    for (tnode** operand : {&left, &right}) {
      tordtype k = ord_kind_of((*operand)->resultdef);
      if (k != native_sint_type->ord_kind && k != native_uint_type->ord_kind)
        wrap_in_type_conversion(*operand, native_sint_type);
    }
    resultdef = right->resultdef;
  }

  if (nodetype == divn && is_currency_type(resultdef) && !flags.contains(nf_is_currency)) {
    // The quotient of two scaled values is unscaled: scale it again.
    tnode* quotient = copy_node_tree(this);
    quotient->flags.include(nf_is_currency);
    tnode* product = binary(
        muln, quotient, ordconstnode_class->create_ordinal_constant(constexprint_from_int64(10000), s64currency_type, false));
    product->flags.include(nf_is_currency);
    return product;
  }
  if (nodetype == modn && flags.contains(nf_isomod)) return iso_mod_block();
  return nullptr;
}

// The ISO mod: the divisor must be positive and the result lies in
// 0 .. divisor - 1.  Each operand is evaluated once, into a temp, and the
// result is the truncated remainder moved up by the divisor when it is
// negative: no operand is negated, so the lowest value of the type needs no
// special case.
tnode* tmoddivnode::iso_mod_block() {
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  const tdivisiontemps temps = operands_into_temps(cursor, left, right, nullptr, resultdef);
  ttempcreatenode* divisor = temps.divisor;
  ttempcreatenode* result = temps.result;
  chain_statement(cursor, if_statement(binary(lten, ref(divisor), ordconstnode_class->create_ordinal_constant(
                                                                      constexprint_from_int64(0), resultdef, false)),
                                       callnode_class->create_helper_call("kzr_divbyzero", nullptr), nullptr));
  chain_statement(cursor,
                  assign(ref(result), moddivnode_class->create_binary_operator(modn, ref(temps.dividend), ref(divisor))));
  chain_statement(cursor,
                  if_statement(binary(ltn, ref(result), ordconstnode_class->create_ordinal_constant(
                                                            constexprint_from_int64(0), resultdef, false)),
                               assign(ref(result), binary(addn, ref(result), ref(divisor))), nullptr));
  result_of_division_block(cursor, temps);
  return block;
}

// The division with its divisor held in a temp: the code generators then
// see a divisor that is not constant and give it the run-time check of one.
tnode* tmoddivnode::divisor_in_temp_block() {
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* divisor = new_temp(right->resultdef, tt_persistent);
  ttempcreatenode* result = new_temp(resultdef, tt_persistent);
  chain_statement(cursor, divisor);
  chain_statement(cursor, result);
  chain_statement(cursor, assign(ref(divisor), right));
  tnode* division = moddivnode_class->create_binary_operator(nodetype, left, ref(divisor));
  left = nullptr;
  right = nullptr;
  division->flags += flags * tnodeflags{nf_is_currency};
  division->localswitches = localswitches;
  chain_statement(cursor, assign(ref(result), division));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(divisor));
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(result));
  chain_statement(cursor, ref(result));
  return block;
}

tnode* tmoddivnode::try_simplify(bool forinline) {
  const bool isomod = flags.contains(nf_isomod);
  if (is_integer_constant(right)) {
    auto* divisor = static_cast<tordconstnode*>(right);
    const Tconstexprint one = constexprint_from_int64(1);
    if (constexprint_equal(divisor->value, one)) {
      if (nodetype == divn) return copy_node_tree(left);
      return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(0), left->resultdef, true);
    }
    // A zero divisor that a later pass put in (an inlined routine's
    // argument, a propagated constant) may lie on a path that never runs:
    // the division stays, and reports itself only when it runs.
    if (forinline && constexprint_equal(divisor->value, constexprint_from_int64(0))) return divisor_in_temp_block();
    if (constexprint_equal(divisor->value, constexprint_from_int64(0))) {
      emit_message(parser_e_division_zero);
      divisor->value = one;
    }
    if (nodetype == divn && constexprint_equal(divisor->value, constexprint_from_int64(-1))) {
      tnode* operand = left;
      left = nullptr;
      return unaryminusnode_class->create_negate(operand);
    }
    if (isomod && constexprint_less_equal(divisor->value, constexprint_from_int64(0))) {
      // A divisor a later pass put in fails when the operation runs.
      if (forinline) return nullptr;
      emit_message(cg_e_iso_mode_mod_operator);
      divisor->value = one;
    }
  }
  if (!is_integer_constant(left) || !is_integer_constant(right)) return nullptr;

  Tconstexprint l = constant_value(left);
  Tconstexprint d = constant_value(right);
  Tconstexprint value;
  if (nodetype == divn) {
    value = constexprint_divide(l, d);
  } else if (isomod && constexprint_less(l, constexprint_from_int64(0))) {
    Tconstexprint m = constexprint_modulo(constexprint_negate(l), d);
    value = constexprint_equal(m, constexprint_from_int64(0)) ? m : constexprint_subtract(d, m);
  } else {
    value = constexprint_modulo(l, d);
  }
  const bool range_check = forinline && nodetype == divn && localswitches.contains(cs_check_overflow);
  // The type check folds before it widens the operands: a QWord and a
  // value that it holds make a QWord result.
  tdef* type = resultdef;
  const Tconstexprint zero = constexprint_from_int64(0);
  const bool qword = (is_qword_operand(left) || is_qword_operand(right)) && constexprint_greater_equal(l, zero) &&
                     constexprint_greater_equal(d, zero);
  if (type == nullptr && qword) type = qword_type;
  return make_ordinal_constant_node(value, type, forinline, range_check, qword);
}

tnode* tmoddivnode::first_pass() {
  first_pass_in_place(left);
  first_pass_in_place(right);
  if (error_already_reported) return nullptr;
  tnode* replacement = first_pass_by_constant();
  if (replacement == nullptr) replacement = use_helper_call() ? first_pass_helper_call() : first_pass_inline();
  if (replacement == nullptr) expectloc = LOC_REGISTER;
  return replacement;
}

bool tmoddivnode::use_helper_call() {
  if (build_cpu != tbuild_cpu::i386) return false;
  tdef* ld = left->resultdef;
  tdef* rd = right->resultdef;
  return is_ordinal_or_currency(ld) && is_ordinal_or_currency(rd) &&
         (is_wider_than_native_integer_type(ld) || is_wider_than_native_integer_type(rd));
}

tnode* tmoddivnode::first_pass_helper_call() {
  if (is_currency_type(resultdef)) {
    left->resultdef = int64_type;
    right->resultdef = int64_type;
  }
  if (nodetype == divn && is_signed_type(resultdef) && !is_currency_type(resultdef) &&
      localswitches.contains(cs_check_overflow))
    return checked_wide_quotient();
  // The helper takes the divisor first.
  return wide_helper_call(this, nodetype == divn ? "kzr_div_" : "kzr_mod_", true);
}

// A signed quotient by the helper under the overflow check.  The one
// quotient that does not fit, the lowest value divided by -1, is an
// overflow, as where the processor divides itself; the helper wraps it
// around.  Each operand is evaluated once, into a temp of the result's type.
tnode* tmoddivnode::checked_wide_quotient() {
  auto constant = [this](std::int64_t value) {
    return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), resultdef, false);
  };
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  const tdivisiontemps temps = operands_into_temps(cursor, left, right, resultdef, resultdef);
  tnode* lowest =
      if_statement(binary(equaln, ref(temps.dividend), constant(std::numeric_limits<std::int64_t>::min())),
                   callnode_class->create_helper_call("kzr_overflow", nullptr), nullptr);
  chain_statement(cursor, if_statement(binary(equaln, ref(temps.divisor), constant(-1)), lowest, nullptr));
  chain_statement(cursor, assign(ref(temps.result),
                                 callnode_class->create_helper_call(
                                     "kzr_div_int64", para(ref(temps.dividend), para(ref(temps.divisor), nullptr)))));
  result_of_division_block(cursor, temps);
  return block;
}

tnode* tmoddivnode::first_pass_by_constant() {
  if (right->nodetype != ordconstn || !is_ordinal_or_currency(right->resultdef)) return nullptr;
  std::int32_t k = 0;
  auto* divisor = static_cast<tordconstnode*>(right);
  if (!constexprint_log2_of_magnitude(divisor->value, k)) return nullptr;
  const bool is_unsigned = !is_signed_type(resultdef);
  if (!is_unsigned) {
    if (build_cpu != tbuild_cpu::i386) return nullptr;
    if (nodetype == divn && !is_wider_than_native_integer_type(resultdef)) return nullptr;
  }

  tnode* replacement = nullptr;
  if (is_unsigned && nodetype == divn) {
    divisor->value = constexprint_from_int64(k);
    replacement = shlshrnode_class->create_binary_operator(shrn, left, right);
  } else if (is_unsigned) {
    divisor->value = constexprint_from_qword((std::uint64_t{1} << k) - 1);
    replacement = binary(andn, left, right);
  } else {
    replacement = signed_division_by_power_of_two(k);
    if (replacement == nullptr) return nullptr;
  }
  left = nullptr;
  right = nullptr;
  first_pass_in_place(replacement);
  return replacement;
}

// A signed div or mod by ±2^k without a division: the dividend is biased
// by 2^k - 1 when negative (s), so that the shift rounds toward zero.  Nil
// when optimising for size forbids it.
tnode* tmoddivnode::signed_division_by_power_of_two(std::int32_t k) {
  const bool size_first = current_settings.optimizer_switches.contains(cs_opt_size);
  std::int32_t n = 0;
  if (nodetype == divn) {
    if (is_64bit_ordinal_type(left->resultdef)) {
      if (size_first) return nullptr;
      n = 63;
    } else {
      n = static_cast<std::int32_t>(8 * left->resultdef->byte_size() - 1);
    }
  } else {
    if (size_first) return nullptr;
    n = static_cast<std::int32_t>(8 * left->resultdef->byte_size() - 1);
  }
  auto* divisor = static_cast<tordconstnode*>(right);
  const bool negative = constexprint_less(divisor->value, constexprint_from_int64(0));
  // 2^k - 1 as an unsigned number: for k = 63 the signed arithmetic would
  // overflow on 2^63.
  const Tconstexprint mask = constexprint_from_qword((std::uint64_t{1} << k) - 1);

  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* r = new_temp(resultdef, tt_persistent);
  ttempcreatenode* t = new_temp(left->resultdef, tt_persistent);
  chain_statement(cursor, r);
  chain_statement(cursor, t);
  chain_statement(cursor, assign(ref(t), left));
  auto sar = [](tnode* value, tnode* count) {
    return inlinenode_class->create_internal_intrinsic(in_sar_x_y, false, para(count, para(value, nullptr)));
  };
  auto bias = [&]() -> tnode* {
    if (k == 1) return shlshrnode_class->create_binary_operator(shrn, ref(t), byte_constant(n));
    return binary(andn, sar(ref(t), byte_constant(n)),
                  ordconstnode_class->create_ordinal_constant(mask, right->resultdef, false));
  };
  if (nodetype == divn) {
    tnode* quotient = sar(binary(addn, ref(t), bias()), byte_constant(k));
    if (negative) quotient = unaryminusnode_class->create_negate(quotient);
    chain_statement(cursor, assign(ref(r), quotient));
    delete right;
  } else {
    divisor->value = mask;
    chain_statement(cursor, assign(ref(r), bias()));
    chain_statement(cursor, assign(ref(r), binary(subn, binary(andn, binary(addn, ref(t), ref(r)), right), ref(r))));
  }
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(t));
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(r));
  chain_statement(cursor, ref(r));
  return block;
}

tnode* tmoddivnode::first_pass_inline() { return nullptr; }

// ---------------------------------------------------------------------------
// shl and shr

tnode* tshlshrnode::check_types() {
  if (check_operands(this, left, &right)) return nullptr;
  convert_procvar_to_call(left, false);
  convert_procvar_to_call(right, false);
  if (tnode* overload = binary_overload(this)) return overload;

  bool vector_shift = false;
#if defined(QXC_CPU_I386)
  if (localswitches.contains(cs_mmx) && is_mmx_array_type(left->resultdef) &&
      ((is_mmx_array_type(right->resultdef) && types_are_equal(left->resultdef, right->resultdef)) ||
       right->nodetype == ordconstn)) {
    vector_shift = true;
    std::int32_t code = vector_element_code_of_array(left->resultdef);
    if (!((code >= 3 && code <= 7) || (code >= 9 && code <= 10)))
      emit_message3_guarded(type_e_operation_not_supported_types, operator_name_of_node_type(nodetype),
                            left->resultdef->type_display_name(), right->resultdef->type_display_name());
    if (!is_mmx_array_type(right->resultdef)) wrap_in_type_conversion(right, native_sint_type);
  }
#endif
  if (!vector_shift) {
    if (!is_64bit_ordinal_type(left->resultdef) && ord_kind_of(left->resultdef) != u32bit)
      wrap_in_type_conversion(left, is_signed_type(left->resultdef) ? static_cast<tdef*>(longint_type)
                                                                    : static_cast<tdef*>(ulong_type));
    wrap_in_type_conversion(right, native_sint_type);
  }
  resultdef = left->resultdef;
  return try_simplify(false);
}

tnode* tshlshrnode::try_simplify(bool forinline) {
  if (is_integer_constant(right)) {
    std::int32_t count = static_cast<std::int32_t>(constant_value(right).uvalue & 0xffffffffu);
    if (forinline) {
      switch (resultdef->byte_size()) {
        case 1:
        case 2:
        case 4:
          count &= 31;
          break;
        case 8:
          count &= 63;
          break;
        default:
          report_internal_error(2013122302);
      }
    }
    if (is_integer_constant(left)) {
      Tconstexprint value = constant_value(left);
      Tconstexprint mask;
      tdef* base = nullptr;
      std::int32_t size = 0;
      if (forinline) {
        storage_mask_of_ordinal(resultdef, base, mask, size);
        value = constexprint_and(value, mask);
      }
      if (nodetype == shrn) {
        value = constexprint_shift_right(value, count);
      } else if (nodetype == shln) {
        value = constexprint_shift_left(value, count);
        if (forinline) value = constexprint_and(value, mask);
      } else {
        report_internal_error(2019050517);
      }
      return make_ordinal_constant_node(value, resultdef, forinline, false, is_qword_operand(left));
    }
    if (count == 0) {
      tnode* operand = left;
      left = nullptr;
      return operand;
    }
  }
  if (is_integer_constant(left) && !is_integer_constant(right)) {
    Tconstexprint value = constant_value(left);
    if (forinline) {
      Tconstexprint mask;
      tdef* base = nullptr;
      std::int32_t size = 0;
      storage_mask_of_ordinal(resultdef, base, mask, size);
      value = constexprint_and(value, mask);
    }
    if (constexprint_equal(value, constexprint_from_int64(0)) &&
        (current_settings.optimizer_switches.contains(cs_opt_level4) || !tree_has_side_effects(right)))
      return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(0), resultdef, true);
  }
  return nullptr;
}

tnode* tshlshrnode::first_pass() {
  first_pass_in_place(left);
  first_pass_in_place(right);
#if defined(QXC_CPU_I386)
  if (error_already_reported) return nullptr;
  expectloc = LOC_REGISTER;
  if (is_wider_than_native_integer_type(resultdef)) return first_pass_64bit_helper_call();
#endif
  return nullptr;
}

#if defined(QXC_CPU_I386)
tnode* tshlshrnode::first_pass_64bit_helper_call() {
  return wide_helper_call(this, nodetype == shln ? "kzr_shl_" : "kzr_shr_", false);
}
#endif

// ---------------------------------------------------------------------------
// Unary minus and plus

namespace {

// The ordinal conversion that negation and unary plus share: the native
// signed integer, or Int64 for wider ordinals on the 32-bit processor.
void widen_ordinal_operand(tnode*& operand, std::int32_t no_type_error) {
  if (build_cpu == tbuild_cpu::i386 && is_wider_than_native_integer_type(operand->resultdef)) {
    if (!is_64bit_ordinal_type(operand->resultdef)) report_internal_error(no_type_error);
    wrap_in_type_conversion(operand, int64_type);
  } else {
    wrap_in_type_conversion(operand, native_sint_type);
  }
}

bool is_plain_numeric(tdef* def) {
  return def->def_kind == floatdef || is_currency_type(def) ||
         (build_cpu == tbuild_cpu::i386 && current_settings.local_switches.contains(cs_mmx) && is_mmx_array_type(def));
}

}  // namespace

tnode* tunaryminusnode::check_types() {
  if (check_operands(this, left, nullptr)) return nullptr;
  if (tnode* folded = try_simplify(false)) return folded;
  resultdef = left->resultdef;
  if (is_plain_numeric(resultdef)) return nullptr;
  if (!is_ordinal_type(resultdef)) {
    bool found = false;
    if (tnode* overload = unary_overload(this, found)) return overload;
    if (!found) emit_message_guarded(type_e_type_mismatch);
    return nullptr;
  }
  widen_ordinal_operand(left, 2013040701);
  resultdef = left->resultdef;
  return nullptr;
}

tnode* tunaryminusnode::try_simplify(bool forinline) {
  if (is_integer_constant(left)) {
    // A negation beyond the 64-bit ranges (-QWord($FFFFFFFFFFFFFFFF)), or
    // of a signed value beyond the signed range (-Low(Int64), also as
    // Low(Int64) div -1), has no value: it is reported and folds to 0.
    const Tconstexprint operand = constant_value(left);
    const Tconstexprint negated = constexprint_negate(operand);
    if (negated.overflow ||
        (operand.is_signed && !negated.is_signed && negated.uvalue > static_cast<std::uint64_t>(INT64_MAX))) {
      // After the type check the operand is the compiler's own constant
      // (propagated or unrolled): the negation wraps in its 64 bits, as it
      // does at run time, or stays under overflow checking to raise its
      // error when it runs.
      if (forinline) {
        if (localswitches.contains(cs_check_overflow)) return nullptr;
        Tconstexprint wrapped = constexprint_from_qword(std::uint64_t{0} - operand.uvalue);
        wrapped.is_signed = is_signed_type(resultdef);
        return make_ordinal_constant_node(wrapped, resultdef, true, false);
      }
      emit_message(parser_e_overflow_arithmetic_operation);
      return create_ordinal_constant_node(constexprint_from_int64(0));
    }
    // Under overflow checking a propagated negation that leaves its type
    // (-Low(LongInt) in a LongInt) stays for the check to fail when it runs.
    if (forinline && localswitches.contains(cs_check_overflow) && resultdef != nullptr &&
        is_ordinal_type(resultdef)) {
      Tconstexprint low, high;
      type_value_range(resultdef, low, high);
      if (constexprint_less(negated, low) || constexprint_greater(negated, high)) return nullptr;
    }
    return make_ordinal_constant_node(negated, resultdef, forinline, false);
  }
  if (left->nodetype == realconstn) {
    auto* constant = static_cast<trealconstnode*>(left);
    constant->value_real = -constant->value_real;
    // The lowest Currency value has no positive counterpart.
    constant->value_currency =
        constant->value_currency == INT64_MIN ? 0 : wrap_neg(constant->value_currency);
    left = nullptr;
    return constant;
  }
  return nullptr;
}

tnode* tunaryminusnode::first_pass() {
  first_pass_in_place(left);
  if (error_already_reported) return nullptr;
  const bool is_float = left->resultdef->def_kind == floatdef;
  if (!current_settings.module_switches.contains(cs_fp_emulation) || !is_float) {
    if (is_float)
      expectloc = LOC_FPUREGISTER;
    else if (build_cpu == tbuild_cpu::i386 && localswitches.contains(cs_mmx) && is_mmx_array_type(left->resultdef))
      expectloc = LOC_MMXREGISTER;
    else
      expectloc = LOC_REGISTER;
    return nullptr;
  }
  if (target_system.system != system_arm_wince && target_system.system != system_i386_wince) {
    expectloc = LOC_REGISTER;
    return nullptr;
  }
  const char* name = nullptr;
  switch (static_cast<tfloatdef*>(left->resultdef)->float_kind) {
    case s32real:
      name = "negs";
      break;
    case s64real:
      name = "negd";
      break;
    default:
      report_internal_error(2005082802);
  }
  tnode* call = callnode_class->create_helper_call(name, para(left, nullptr));
  left = nullptr;
  return call;
}

tnode* tunaryplusnode::check_types() {
  if (check_operands(this, left, nullptr)) return nullptr;
  const bool plain = left->nodetype == ordconstn || left->nodetype == realconstn || is_plain_numeric(left->resultdef);
  if (!plain) {
    if (!is_ordinal_type(left->resultdef)) {
      bool found = false;
      if (tnode* overload = unary_overload(this, found)) return overload;
      if (!found) emit_message_guarded(type_e_type_mismatch);
      resultdef = left->resultdef;
      return nullptr;
    }
    widen_ordinal_operand(left, 2013040702);
  }
  tnode* operand = left;
  left = nullptr;
  return operand;
}

tnode* tunaryplusnode::first_pass() { report_internal_error(201012250); }

// ---------------------------------------------------------------------------
// not

namespace {

tnodetype inverted_comparison(tnodetype nodetype) {
  switch (nodetype) {
    case ltn:
      return gten;
    case lten:
      return gtn;
    case gtn:
      return lten;
    case gten:
      return ltn;
    case equaln:
      return unequaln;
    case unequaln:
      return equaln;
    default:
      return nodetype;
  }
}

}  // namespace

tnode* tnotnode::try_simplify(bool forinline) {
  if (left->nodetype == notn) {
    auto* inner = static_cast<tnotnode*>(left);
    tnode* operand = inner->left;
    inner->left = nullptr;
    return operand;
  }
  const tnodetype k = left->nodetype;
  if (k == ltn || k == lten || k == gtn || k == gten || k == equaln || k == unequaln) {
    auto* comparison = static_cast<tbinarynode*>(left);
    // An ordering of sets or of floating-point values has no inverse
    // ordering: not (a <= b) of sets is not a > b, and with a NaN operand
    // both x < y and x >= y are false.  Equality inverts in every case.
    const bool ordering = k != equaln && k != unequaln;
    auto operand_kind_is = [comparison](tdeftyp kind) {
      for (const tnode* operand : {comparison->left, comparison->right})
        if (operand != nullptr && operand->resultdef != nullptr && operand->resultdef->def_kind == kind) return true;
      return false;
    };
    if (!ordering || (!operand_kind_is(setdef) && !operand_kind_is(floatdef))) {
      comparison->nodetype = inverted_comparison(k);
      left = nullptr;
      return comparison;
    }
  }
  if (left->nodetype == ordconstn && left->resultdef->def_kind == orddef) {
    Tconstexprint value = constant_value(left);
    tdef* def = left->resultdef;
    if (!fold_constant_not(value, def)) {
      emit_message_guarded(type_e_type_mismatch);
      value = constant_value(left);
      def = left->resultdef;
    }
    if (!forinline) return ordconstnode_class->create_ordinal_constant(value, def, false);
    // After the type check the value keeps the type the node was given
    // (not of a LongInt is a LongInt there, whatever the fold's widening):
    // the operations around it were typed and ordered for that type.
    tnode* folded = ordconstnode_class->create_ordinal_constant(value, left->resultdef, false);
    wrap_in_explicit_type_conversion(folded, resultdef != nullptr ? resultdef : def);
    return folded;
  }
  return nullptr;
}

tnode* tnotnode::check_types() {
  if (check_operands(this, left, nullptr)) return nullptr;
  convert_procvar_to_call(left, false);
  resultdef = left->resultdef;
  if (tnode* folded = try_simplify(false)) return folded;
  if (is_boolean_type(resultdef) || is_integer_type(resultdef)) return nullptr;
  if (build_cpu == tbuild_cpu::i386 && localswitches.contains(cs_mmx) && is_mmx_array_type(resultdef)) return nullptr;
  bool found = false;
  if (tnode* overload = unary_overload(this, found)) return overload;
  if (!found) emit_message_guarded(type_e_type_mismatch);
  return nullptr;
}

tnode* tnotnode::first_pass() {
  first_pass_in_place(left);
  if (error_already_reported) return nullptr;
  expectloc = left->expectloc;
  if (is_boolean_type(resultdef)) {
    expectloc = left->expectloc == LOC_JUMP ? LOC_JUMP : LOC_FLAGS;
  } else if (build_cpu == tbuild_cpu::i386 && localswitches.contains(cs_mmx) && is_mmx_array_type(resultdef)) {
    expectloc = LOC_MMXREGISTER;
  } else if (build_cpu == tbuild_cpu::i386 && is_wider_than_native_integer_type(resultdef)) {
    if (left->expectloc == LOC_CREGISTER || left->expectloc == LOC_CREFERENCE || left->expectloc == LOC_REFERENCE)
      expectloc = LOC_REGISTER;
  } else if (is_integer_type(resultdef)) {
    expectloc = LOC_REGISTER;
  }
  return nullptr;
}
}  // namespace qxc
