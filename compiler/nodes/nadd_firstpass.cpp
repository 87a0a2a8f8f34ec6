// The first pass of binary operators: the expected locations of their
// values and the lowerings to run-time helper calls and cheaper nodes.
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
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "nodes/nopt.h"
#include "nodes/nset.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The slash, symmetric difference and comparisons are not counted here, so callers take a false
// result as the comparison case or deal with those operators before asking.
bool is_arithmetic(tnodetype t) {
  return t == addn || t == muln || t == subn || t == orn || t == xorn || t == andn;
}

// Gives uvoid for a null type or one that is not ordinal, so callers can compare the result with a
// kind such as uchar without checking def_kind first.
tordtype ord_kind_of(tdef* def) {
  return def != nullptr && def->def_kind == orddef ? static_cast<torddef*>(def)->ord_kind : uvoid;
}

bool is_empty_string_constant(const tnode* node) {
  return node != nullptr && node->nodetype == stringconstn && static_cast<const tstringconstnode*>(node)->len == 0;
}

// Argument chains run from the last argument to the first: para(b, para(a, nullptr)) is the call
// f(a, b). Every chain built in this file relies on that order.
tnode* para(tnode* value, tnode* next) { return callparanode_class->create_para(value, next); }

tnode* ordinal(std::int64_t value, tdef* type) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), type, false);
}

// Moves an operand out of its node and leaves the field null, so the old node no longer owns it
// and the caller does. A field that is still needed, such as its resultdef, must be read before
// the take.
tnode* take(tnode*& field) {
  tnode* node = field;
  field = nullptr;
  return node;
}

// Calls the helper whose first argument is the destination of the result:
// the assignment's target when the result may go there directly (the
// assignment is then done), else a temp inside a block whose value the
// temp is.  `rest` is the chain of the other arguments (last first);
// `wrap_destination` prepares the destination argument.
tnode* call_with_destination(tnode* node, const char* name, tnode* rest, tnode* (*wrap_destination)(tnode*)) {
  // The destination is the first argument, so it belongs at the far end of the chain. For a
  // concatenation with the chain (right, left), the walk stops at left and hangs the destination
  // behind it, which makes the call f(destination, left, right).
  auto prepend_destination = [&](tnode* destination) {
    tnode* chain = rest;
    if (chain == nullptr) return para(wrap_destination(destination), nullptr);
    tnode* last = chain;
    while (static_cast<tcallparanode*>(last)->right != nullptr) last = static_cast<tcallparanode*>(last)->right;
    static_cast<tcallparanode*>(last)->right = para(wrap_destination(destination), nullptr);
    return chain;
  };
  // The target is copied because the assignment keeps its own tree. The flag then tells the
  // assignment that the call has stored the value already; without it the result would be assigned
  // a second time.
  if (tnode* target = direct_assignment_target(node)) {
    tnode* call = callnode_class->create_helper_call(name, prepend_destination(copy_node_tree(target)));
    current_assignment_node->flags.include(nf_assign_done_in_right);
    first_pass_in_place(call);
    return call;
  }
  // The order of the statements matters: the temp must exist before the helper fills it, and the
  // reference to it comes last because the last statement gives the block its value. The temp is
  // persistent during the call and is turned into a normal one just before that final read.
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* temp =
      tempcreatenode_class->create_temp(node->resultdef, node->resultdef->byte_size(), tt_persistent, false);
  chain_statement(cursor, temp);
  chain_statement(cursor, callnode_class->create_helper_call(name, prepend_destination(temprefnode_class->create_temp_ref(temp))));
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(temp));
  chain_statement(cursor, temprefnode_class->create_temp_ref(temp));
  return block;
}

tnode* unchanged(tnode* node) { return node; }

tnode* as_untyped_pointer(tnode* node) {
  wrap_in_internal_type_conversion(node, void_pointer_type);
  return node;
}

// A type conversion of a 32-bit integer widened to 64 bits.
bool is_narrow_operand(const tnode* node) {
  // Only a conversion node counts, so a plain 32-bit operand or a constant gives false. Callers
  // may use narrow_source_type only after this has returned true, since that function casts
  // without a check.
  if (node->nodetype != typeconvn) return false;
  const tnode* source = static_cast<const tunarynode*>(node)->left;
  return source != nullptr && is_integer_type(source->resultdef) && !is_64bit_ordinal_type(source->resultdef);
}

tdef* narrow_source_type(const tnode* node) { return static_cast<const tunarynode*>(node)->left->resultdef; }

// Replaces a conversion by its operand and does nothing to any other node. The operand is detached
// before the delete, which would otherwise free it along with the conversion.
void unwrap_conversion(tnode*& slot) {
  if (slot->nodetype != typeconvn) return;
  auto* conversion = static_cast<tunarynode*>(slot);
  tnode* source = take(conversion->left);
  delete conversion;
  slot = source;
}

// A 64-bit product whose operands come from 32-bit values: the widening
// conversions are removed and both operands are computed in 32 bits.
bool try_narrow_64bit_multiply(taddnode* node) {
  // The left operand must be the widened one. A constant is accepted only on the right, so a
  // caller with a constant on the left has to swap first, as first_pass_int64_multiply does.
  if (!is_narrow_operand(node->left)) return false;
  const bool left_signed = is_signed_type(narrow_source_type(node->left));
  bool accepted = false;
  if (node->right->nodetype == ordconstn && is_ordinal_type(node->right->resultdef)) {
    // The constant must fit the 32-bit type that the left operand selects. With a signed left
    // operand 3000000000 is refused because it exceeds 2147483647; with an unsigned one it is
    // accepted, while -1 is refused.
    Tconstexprint v = static_cast<tordconstnode*>(node->right)->value;
    const bool in_32bit = constexprint_greater_equal(v, constexprint_from_int64(-2147483648LL)) &&
                          constexprint_less_equal(v, constexprint_from_int64(4294967295LL));
    accepted = in_32bit && (left_signed ? constexprint_less_equal(v, constexprint_from_int64(2147483647))
                                        : constexprint_greater_equal(v, constexprint_from_int64(0)));
  } else if (is_narrow_operand(node->right)) {
    // Two sources of equal signedness share one 32-bit type. A signed left operand also accepts an
    // unsigned 8- or 16-bit right one, whose largest value 65535 fits a LongInt. Signed with
    // unsigned 32-bit is refused, and so is an unsigned left with a signed right, because neither
    // type holds both ranges.
    tdef* source = narrow_source_type(node->right);
    const tordtype k = ord_kind_of(source);
    accepted = is_signed_type(source) == left_signed || (left_signed && (k == u8bit || k == u16bit));
  }
  // Nothing has been changed up to this point, so a false result leaves the node exactly as it
  // was.
  if (!accepted) return false;
  unwrap_conversion(node->left);
  unwrap_conversion(node->right);
  // left_signed was worked out before the conversions were removed; by now node->left is the bare
  // source and narrow_source_type would no longer apply to it.
  tdef* narrow = left_signed ? static_cast<tdef*>(longint_type) : static_cast<tdef*>(ulong_type);
  wrap_in_internal_type_conversion(node->left, narrow);
  wrap_in_internal_type_conversion(node->right, narrow);
  // The operands have just been wrapped in new conversion nodes that have not had a first pass, so
  // they get it here.
  first_pass_in_place(node->left);
  first_pass_in_place(node->right);
  return true;
}

// x * 2^k as x shl k, with the node's result type.
tnode* multiplication_as_shift(taddnode* node, bool constant_on_right) {
  // References to the two slots let one body serve both x * 8 and 8 * x: the constant always
  // becomes the shift count and the other operand the value.
  tnode*& constant_slot = constant_on_right ? node->right : node->left;
  tnode*& other_slot = constant_on_right ? node->left : node->right;
  auto* constant = static_cast<tordconstnode*>(constant_slot);
  std::int32_t exponent = 0;
  // An exponent of 0 means a factor of 1, which is no shift. For 8 the exponent is 3, and the
  // constant node itself is reused as the count by overwriting its value.
  if (!constexprint_log2_if_power_of_two(constant->value, exponent) || exponent == 0) return nullptr;
  constant->value = constexprint_from_int64(exponent);
  tnode* count = take(constant_slot);
  tnode* value = take(other_slot);
  // The operand of a widening product (narrowed to 32 bits, the constant
  // known only once propagated) is shifted at the width of the product.
  if (value->resultdef != nullptr && node->resultdef != nullptr &&
      value->resultdef->byte_size() < node->resultdef->byte_size())
    wrap_in_internal_type_conversion(value, node->resultdef);
  tnode* shift = shlshrnode_class->create_binary_operator(shln, value, count);
  // The shift takes the type of the product directly, so the surrounding expression sees no change
  // of type.
  shift->resultdef = node->resultdef;
  return shift;
}

bool is_positive_power_constant(const tnode* node) {
  // True for 2, 4, 8 and so on, but not for 1, whose exponent is 0. Callers that test this first
  // can therefore rely on multiplication_as_shift returning a node.
  if (node->nodetype != ordconstn) return false;
  std::int32_t exponent = 0;
  return constexprint_log2_if_power_of_two(static_cast<const tordconstnode*>(node)->value, exponent) && exponent > 0;
}

// The elements of a set constant in increasing order, at most `limit` + 1 of them.
std::int32_t set_constant_elements(const tnode* node, std::int32_t limit, std::int32_t* elements) {
  const auto* set = static_cast<const tsetconstnode*>(node);
  if (set->value_set == nullptr) return 0;
  std::int32_t count = 0;
  // Counting goes one past the limit so that the caller can tell "too many" from "exactly the
  // limit". With a limit of 4, a set of ten elements returns 5, and only the first four are
  // stored.
  for (std::int32_t i = 0; i < 256 && count <= limit; ++i)
    if ((set->value_set[i / 8] >> (i % 8)) & 1) {
      if (count < limit) elements[count] = i;
      ++count;
    }
  return count;
}

// s * [a, b] = [] as not ((a in s) or (b in s)); nil when it does not apply.
tnode* empty_intersection_test(taddnode* node) {
  if (innode_class == nullptr) return nullptr;
  // The empty set may stand on either side of the comparison, and the constant on either side of
  // the product. The operands are only looked at and copied, so when the rule does not apply the
  // node is still whole.
  tnode* empty = is_empty_set_constant(node->right) ? node->right : is_empty_set_constant(node->left) ? node->left : nullptr;
  if (empty == nullptr) return nullptr;
  tnode* product = empty == node->right ? node->left : node->right;
  if (product->nodetype != muln) return nullptr;
  auto* mul = static_cast<tbinarynode*>(product);
  tnode* constant = mul->right->nodetype == setconstn ? mul->right : mul->left->nodetype == setconstn ? mul->left : nullptr;
  if (constant == nullptr) return nullptr;
  tnode* x = constant == mul->right ? mul->left : mul->right;
  // The set expression is copied once for each element, so one with side effects would run them
  // several times.
  if (tree_has_side_effects(x)) return nullptr;
  std::int32_t elements[4];
  const std::int32_t count = set_constant_elements(constant, 4, elements);
  // A constant without elements is left to the other rules, and one with more than four would need
  // more membership tests than this rewrite allows.
  if (count < 1 || count > 4) return nullptr;
  tdef* element_type = static_cast<tsetdef*>(constant->resultdef)->element_def;
  if (element_type == nullptr) element_type = static_cast<tsetdef*>(x->resultdef)->element_def;
  tnode* test = nullptr;
  // The tests are joined by or: s * [2, 5] <> [] becomes (2 in s) or (5 in s). For the equality
  // the whole test is negated, since the intersection is empty exactly when no element is found.
  for (std::int32_t i = 0; i < count; ++i) {
    tnode* in = innode_class->create_in(ordinal(elements[i], element_type), copy_node_tree(x));
    test = test == nullptr ? in : taddnode::create_internal_operator(orn, test, in);
  }
  if (node->nodetype == equaln) test = notnode_class->create_not(test);
  return test;
}

void set_comparison_or_arithmetic_location(taddnode* node, TCGLoc comparison) {
  node->expectloc = is_comparison(node->nodetype) ? comparison : LOC_REGISTER;
}

// a * b + c as one fused operation; nil when it does not apply.
tnode* fused_multiply_add(taddnode* node) {
  // A fused operation rounds once where a product followed by a sum rounds twice, so the result
  // can differ in the last bits. It is therefore used only under fast math and when the node
  // reports that the operation is available.
  if (!current_settings.optimizer_switches.contains(cs_opt_fastmath) || !node->fused_multiply_add_available()) return nullptr;
  if (node->nodetype != addn && node->nodetype != subn) return nullptr;
  if (!types_are_equal(node->left->resultdef, node->right->resultdef) ||
      !(is_single_type(node->left->resultdef) || is_double_type(node->left->resultdef)))
    return nullptr;
  auto is_product = [](const tnode* n) {
    return n->nodetype == muln ||
           (n->nodetype == inlinen && static_cast<const tinlinenode*>(n)->inlinenumber == in_sqr_real);
  };
  // When both sides are products, as in a * b + c * d, the left one is fused if the right side is
  // cheap enough to serve as the addend; otherwise the roles are tried the other way round.
  bool product_on_left;
  if (is_product(node->left) && estimate_tree_cost(node->right) < 3)
    product_on_left = true;
  else if (is_product(node->right) && estimate_tree_cost(node->left) < 3)
    product_on_left = false;
  else
    return nullptr;

  tinlinenumber number;
  switch (static_cast<tfloatdef*>(node->left->resultdef)->float_kind) {
    case s32real: number = in_fma_single; break;
    case s64real: number = in_fma_double; break;
    case s80real: number = in_fma_extended; break;
    case s128real: number = in_fma_float128; break;
    default: report_internal_error(2014042601);
  }
  tnode*& product_slot = product_on_left ? node->left : node->right;
  tnode* addend = take(product_on_left ? node->right : node->left);
  tnode* a;
  tnode* b;
  if (product_slot->nodetype == muln) {
    auto* mul = static_cast<tbinarynode*>(product_slot);
    a = take(mul->left);
    b = take(mul->right);
  } else {
    // A square supplies one operand where the fused operation needs two factors, so the argument
    // is taken out of the intrinsic and copied for the second.
    auto* sqr = static_cast<tinlinenode*>(product_slot);
    a = take(static_cast<tcallparanode*>(sqr->left)->left);
    b = copy_node_tree(a);
  }
  // The intrinsic computes a * b + addend, so a subtraction moves its sign into an operand. 2 * 3
  // - 4 becomes 2 * 3 + (-4) = 2, and 10 - 2 * 3 becomes 2 * (-3) + 10 = 4.
  if (node->nodetype == subn) {
    if (product_on_left)
      addend = unaryminusnode_class->create_negate(addend);
    else
      b = unaryminusnode_class->create_negate(b);
  }
  return inlinenode_class->create_internal_intrinsic(number, false, para(addend, para(b, para(a, nullptr))));
}

}  // namespace

// A returned node replaces this one; a null result keeps it, with expectloc saying where its value
// will be. The order of the tests matters, because later branches rely on earlier ones having
// dealt with their types.
tnode* taddnode::first_pass() {
  // Whole chains such as a + b + c are taken before the operands get their first pass, which would
  // turn the inner additions into separate helper calls.
  if (is_string_type(resultdef) && is_string_add_chain(this)) return make_string_concat_multi(this);
  if (current_settings.mode_switches.contains(m_array_operators) && is_dynarray_add_chain(this))
    return make_dynarray_concat_multi(this);

  // This rewrite also has to come before the operands' first pass: afterwards a large set product
  // would already be a helper call and no longer a muln node to recognise. Small sets skip it and
  // are compared in a register.
  if (current_settings.optimizer_switches.contains(cs_opt_level1) && (nodetype == equaln || nodetype == unequaln) &&
      is_set_type(left->resultdef) && !is_small_set_type(left->resultdef))
    if (tnode* test = empty_intersection_test(this)) return test;

  first_pass_in_place(left);
  first_pass_in_place(right);
  // After an error the operand trees may not be fit for lowering, so the node is left alone.
  if (error_already_reported) return nullptr;

  tdef* ld = left->resultdef;
  tdef* rd = right->resultdef;
  if (nodetype == slashn) {
    expectloc = LOC_FPUREGISTER;
    return nullptr;
  }

  if (ld->def_kind == orddef && rd->def_kind == orddef) {
    // Under overflow checking the multiplication stays, because a shift would drop the lost bits
    // without raising the error.
    if (nodetype == muln && !localswitches.contains(cs_check_overflow)) {
      if (is_positive_power_constant(right)) return multiplication_as_shift(this, true);
      if (is_positive_power_constant(left)) return multiplication_as_shift(this, false);
    }
    if (is_boolean_type(ld) && is_boolean_type(rd)) {
      // The flag nf_short_bool asks for short-circuit evaluation of this node even when full
      // evaluation is switched on. A short-circuit and/or gives its result as a jump, a full one
      // as a value in a register.
      const bool short_circuit = !localswitches.contains(cs_full_boolean_eval) || flags.contains(nf_short_bool);
      if (nodetype == orn || nodetype == andn)
        expectloc = short_circuit ? LOC_JUMP : LOC_REGISTER;
      else
        set_comparison_or_arithmetic_location(this, LOC_FLAGS);
      return nullptr;
    }
    // Two characters joined by + are expected to be a string by now, so an addition here is an
    // internal error and only the comparisons remain.
    if (ord_kind_of(ld) == uchar) {
      if (nodetype == addn) report_internal_error(200103291);
      expectloc = LOC_FLAGS;
      return nullptr;
    }
    // A 64-bit value takes two registers on i386. Its multiplication may need a helper, and its
    // comparison ends in jumps because no single flag result covers both halves.
    if (build_cpu == tbuild_cpu::i386) {
      const tordtype k = ord_kind_of(ld);
      if (k == u64bit || k == s64bit || k == scurrency) {
        if (tnode* replacement = first_pass_int64_multiply()) return replacement;
        set_comparison_or_arithmetic_location(this, LOC_JUMP);
        return nullptr;
      }
    }
    // This applies only when the back end multiplies 64-bit values itself. The narrowed operands
    // stay in this node, whose result type is still 64 bits wide.
    if (nodetype == muln && is_64bit_integer_type(resultdef) && !int64_multiply_by_helper() &&
        try_narrow_64bit_multiply(this)) {
      expectloc = LOC_REGISTER;
      return nullptr;
    }
    // A comparison gives flags only when the operand fits one register: 4 bytes on i386, 8
    // elsewhere.
    const asizeint limit = build_cpu == tbuild_cpu::i386 ? 4 : 8;
    if (is_comparison(nodetype))
      expectloc = ld->byte_size() <= limit ? LOC_FLAGS : LOC_JUMP;
    else
      expectloc = LOC_REGISTER;
    return nullptr;
  }

  if (ld->def_kind == setdef) {
    // Adding a range such as [a..b] goes to the helpers even for a small set, since the
    // in-register form is used only for single elements.
    const bool ranged_element = right->nodetype == setelementn && static_cast<tbinarynode*>(right)->right != nullptr;
    if (!is_small_set_type(ld) || ranged_element) {
      tnode* replacement = first_pass_set();
      if (replacement == nullptr) expectloc = LOC_CREFERENCE;
      return replacement;
    }
    set_comparison_or_arithmetic_location(this, LOC_FLAGS);
    return nullptr;
  }

  // Character pointers are tested before strings and general pointers, so their additions are
  // address arithmetic and their comparisons compare addresses.
  if (is_pointer_to_char_type(ld))
    return is_arithmetic(nodetype) ? first_pass_int64_or_pointer_op() : first_pass_int64_or_pointer_compare();

  if (ld->def_kind == stringdef) {
    const tstringtype kind = static_cast<tstringdef*>(ld)->string_kind;
    if (kind == st_longstring)
      expectloc = LOC_REFERENCE;
    else if (kind != st_shortstring)
      expectloc = LOC_REGISTER;
    else if (ord_kind_of(rd) == uchar) {
      wrap_in_type_conversion(right, shortstring_type);
      first_pass_in_place(right);
    }
    return first_pass_string();
  }

  if (ld->def_kind == floatdef || rd->def_kind == floatdef) {
    // The location is set before the fused form is tried, so it stands when fused_multiply_add
    // returns null and the node is kept.
    expectloc = is_arithmetic(nodetype) ? LOC_FPUREGISTER : LOC_FLAGS;
    return fused_multiply_add(this);
  }

  if (ld->def_kind == pointerdef)
    return is_arithmetic(nodetype) ? first_pass_int64_or_pointer_op() : first_pass_int64_or_pointer_compare();

  const bool procvar_with_nil = (ld->def_kind == procvardef && right->nodetype == niln) ||
                                (rd->def_kind == procvardef && left->nodetype == niln);
  if (is_implicit_reference_type(ld) || ld->def_kind == classrefdef || procvar_with_nil) {
    expectloc = LOC_FLAGS;
    return nullptr;
  }
#if defined(QXC_CPU_I386)
  if (localswitches.contains(cs_mmx) && is_mmx_array_type(ld) && is_mmx_array_type(rd)) {
    expectloc = LOC_MMXREGISTER;
    return nullptr;
  }
#endif
  if (ld->def_kind == pointerdef || rd->def_kind == pointerdef) return first_pass_int64_or_pointer_op();
  // Both sides must be routine values of equal type to be compared by flags here; a comparison of
  // one with nil was settled above.
  if ((ld->def_kind == procvardef && rd->def_kind == procvardef && types_are_equal(ld, rd)) ||
      ld->def_kind == enumdef) {
    expectloc = LOC_FLAGS;
    return nullptr;
  }
  if (is_dynamic_array_type(ld) || is_dynamic_array_type(rd)) return first_pass_dynarray_concat();
  expectloc = LOC_REGISTER;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Strings

tnode* taddnode::first_pass_string() {
  if (nodetype == addn) {
    // s + '' is simply s: the other operand takes the place of the node and no helper is called.
    if (is_empty_string_constant(left)) return take(right);
    if (is_empty_string_constant(right)) return take(left);
    auto* type = static_cast<tstringdef*>(resultdef);
    shortstring name = "kzr_";
    name += type->helper_name_part();
    name += "_concat";
    tnode* operands = para(take(right), para(take(left), nullptr));
    // An ANSI string result carries a code page, which goes to the helper as the last argument.
    // The full call is then (destination, left, right, code page).
    if (type->string_kind == st_ansistring) operands = para(ordinal(type->code_page, word_type), operands);
    return call_with_destination(this, name.str().c_str(), operands, unchanged);
  }
  if (!is_comparison(nodetype)) return nullptr;

  // A WideString on Windows is a BSTR, which can be empty without being nil. Comparing its pointer
  // with nil could then give the wrong answer, so this case goes to the compare helper.
  const bool windows_wide = is_widestring_type(left->resultdef) &&
                            (target_system.system == system_i386_Win32 || target_system.system == system_x86_64_win64);
  if (!windows_wide && (is_empty_string_constant(left) || is_empty_string_constant(right))) {
    // The empty constant is moved to the right and the operator mirrored with it: '' < s becomes s
    // > '', which ends as length(s) > 0. Equality reads the same both ways and keeps its operator.
    if (is_empty_string_constant(left)) {
      swap_operands();
      switch (nodetype) {
        case ltn: nodetype = gtn; break;
        case gtn: nodetype = ltn; break;
        case lten: nodetype = gten; break;
        case gten: nodetype = lten; break;
        default: break;
      }
    }
    tnode* operand = take(left);
    // An empty string of these types is a nil pointer, so testing the pointer is enough. A short
    // string is stored in place and has no such pointer, so its length is tested instead.
    if ((nodetype == equaln || nodetype == unequaln) && !is_shortstring_type(operand->resultdef)) {
      wrap_in_internal_type_conversion(operand, void_pointer_type);
      return addnode_class->create_binary_operator(nodetype, operand,
                                                   pointerconstnode_class->create_pointer_constant(0, void_pointer_type));
    }
    tnode* length = inlinenode_class->create_intrinsic(in_length_x, false, para(operand, nullptr));
    return addnode_class->create_binary_operator(nodetype, length, ordinal(0, shortint_type));
  }

  // The helper's result is compared with 0 by the original operator, so a < b becomes compare(a,
  // b) < 0. Equality uses the separate _equal helper, which has to return 0 for equal strings.
  shortstring name = "kzr_";
  name += static_cast<tstringdef*>(left->resultdef)->helper_name_part();
  name += "_compare";
  if (nodetype == equaln || nodetype == unequaln) name += "_equal";
  tnode* call = callnode_class->create_helper_call(name, para(take(right), para(take(left), nullptr)));
  return addnode_class->create_binary_operator(nodetype, call, ordinal(0, shortint_type));
}

// ---------------------------------------------------------------------------
// Sets that are not held in a register

namespace {

tnode* set_size(tdef* type) { return ordinal(type->byte_size(), native_sint_type); }

// The element's position in the set: its value less the set's lowest element.
tnode* set_index(tnode* element, tdef* set_type) {
  // The conversion to a signed native integer comes before the subtraction, so that the difference
  // is not computed in a narrow element type. With a set_base of 8, the element 10 has index 2.
  wrap_in_internal_type_conversion(element, native_sint_type);
  return addnode_class->create_binary_operator(subn, element,
                                               ordinal(static_cast<tsetdef*>(set_type)->set_base, native_sint_type));
}

// A block whose value is a temp of the node's type that the helper fills;
// `before` and `after` are the arguments around the temp (last first).
tnode* set_result_block(taddnode* node, const char* name, tnode* after, tnode* before_reversed) {
  // The caller's destination cannot be used here, so the result always goes through a temp. The
  // statements follow the same order as in call_with_destination.
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* temp =
      tempcreatenode_class->create_temp(node->resultdef, node->resultdef->byte_size(), tt_persistent, false);
  chain_statement(cursor, temp);
  // Chain: after..., temp, before... (the head is the last argument).
  tnode* chain = para(temprefnode_class->create_temp_ref(temp), before_reversed);
  if (after != nullptr) {
    tnode* last = after;
    while (static_cast<tcallparanode*>(last)->right != nullptr) last = static_cast<tcallparanode*>(last)->right;
    static_cast<tcallparanode*>(last)->right = chain;
    chain = after;
  }
  chain_statement(cursor, callnode_class->create_helper_call(name, chain));
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(temp));
  chain_statement(cursor, temprefnode_class->create_temp_ref(temp));
  return block;
}

tnode* set_operation_block(taddnode* node, const char* name) {
  // The resulting call is (left, right, temp, size), with both operands moved out of the node.
  tnode* before = para(take(node->right), para(take(node->left), nullptr));
  return set_result_block(node, name, para(set_size(node->resultdef), nullptr), before);
}

}  // namespace

tnode* taddnode::first_pass_set() {
  switch (nodetype) {
    case addn: {
      if (right->nodetype == setelementn) {
        auto* element = static_cast<tbinarynode*>(right);
        tdef* set_type = resultdef;
        // A range adds both bounds in one call, (set, temp, low, high, size). Each bound is turned
        // into an index on its own.
        if (element->right != nullptr) {
          tnode* high = set_index(take(element->right), set_type);
          tnode* low = set_index(take(element->left), set_type);
          tnode* after = para(set_size(set_type), para(high, para(low, nullptr)));
          return set_result_block(this, "kzr_varset_set_range", after, para(take(left), nullptr));
        }
        tnode* index = set_index(take(element->left), set_type);
        // Adding one element to the empty constant needs no source set, so a set with just that
        // element is created. The constant stays in this node and is freed with it.
        if (is_empty_set_constant(left)) {
          tnode* before = para(set_size(set_type), para(index, nullptr));
          // create_element takes (index, size, temp): the temp is last.
          return set_result_block(this, "kzr_varset_create_element", nullptr, before);
        }
        tnode* after = para(set_size(set_type), para(index, nullptr));
        return set_result_block(this, "kzr_varset_set", after, para(take(left), nullptr));
      }
      return set_operation_block(this, "kzr_varset_add_sets");
    }
    case muln:
      return set_operation_block(this, "kzr_varset_mul_sets");
    case subn:
      return set_operation_block(this, "kzr_varset_sub_sets");
    case symdifn:
      return set_operation_block(this, "kzr_varset_symdif_sets");
    case gten:
      // a >= b means that b is contained in a, so the operands are swapped and the helper for <=
      // serves both. The node type stays gten, which is why the choice of name below tests for
      // both.
      swap_operands();
      [[fallthrough]];
    case lten:
    case equaln:
    case unequaln: {
      // The type is read before the operands are taken, because left is null afterwards and the
      // order in which C++ evaluates the arguments is not fixed.
      tdef* left_type = left->resultdef;
      const char* name = nodetype == lten || nodetype == gten ? "kzr_varset_contains_sets" : "kzr_varset_comp_sets";
      tnode* arguments = para(set_size(left_type), para(take(right), para(take(left), nullptr)));
      tnode* call = callnode_class->create_helper_call_with_type(name, arguments, resultdef);
      // There is no helper for inequality; the equality result is negated.
      if (nodetype == unequaln) return notnode_class->create_not(call);
      return call;
    }
    default:
      report_internal_error(200609241);
  }
}

// ---------------------------------------------------------------------------
// Dynamic arrays

tnode* taddnode::first_pass_dynarray_concat() {
  // Only the concatenation is lowered here; an equality test keeps its node.
  if (nodetype == equaln || nodetype == unequaln) return nullptr;
  if (nodetype != addn) report_internal_error(2018030301);
  if (is_empty_array_constructor(left)) return take(right);
  if (is_empty_array_constructor(right)) return take(left);
  // Once the destination is put in front, the call is (destination, type information, left,
  // right). Both arrays and the destination are passed as untyped pointers, so the helper learns
  // the element type from the type information alone.
  tnode* type_info = addrnode_class->create_internal_address_of(rttinode_class->create_rtti(resultdef, initrtti, rdt_normal));
  tnode* rest = para(as_untyped_pointer(take(right)), para(as_untyped_pointer(take(left)), para(type_info, nullptr)));
  return call_with_destination(this, "kzr_dynarray_concat", rest, as_untyped_pointer);
}

// ---------------------------------------------------------------------------
// 64-bit multiplication, pointers and the back-end hooks

tnode* taddnode::first_pass_int64_multiply() {
  if (nodetype != muln) return nullptr;
  // Both the shift test and the narrowing look for a constant on the right only, so one on the
  // left is moved there first.
  if (left->nodetype == ordconstn) swap_operands();
  if (!localswitches.contains(cs_check_overflow) && is_positive_power_constant(right))
    return multiplication_as_shift(this, true);
  if (try_narrow_64bit_multiply(this)) {
    // A back end that multiplies 64-bit values itself also forms the
    // double-width product of the narrowed operands.
    if (!int64_multiply_by_helper()) {
      expectloc = LOC_REGISTER;
      return nullptr;
    }
    // Two 32-bit factors need 64 bits for their product: 4294967295 * 4294967295 is just below
    // 2^64. The helper is chosen by the signedness the narrowing gave the operands.
    const bool either_unsigned = !is_signed_type(left->resultdef) || !is_signed_type(right->resultdef);
    const char* name = either_unsigned ? "kzr_mul_dword_to_qword" : "kzr_mul_longint_to_int64";
    return callnode_class->create_helper_call(name, para(take(right), para(take(left), nullptr)));
  }
  if (!int64_multiply_helper_wanted()) {
    // Without a helper the back end multiplies the node as a plain 64-bit integer, so currency is
    // relabelled as int64.
    if (is_currency_type(resultdef)) resultdef = int64_type;
    return nullptr;
  }
  // The operand types are overwritten rather than converted. A conversion from currency to an
  // integer would rescale the value, while the helper needs the raw 64-bit contents.
  if (is_currency_type(resultdef)) {
    left->resultdef = int64_type;
    right->resultdef = int64_type;
  }
  shortstring name = is_signed_type(resultdef) ? "kzr_mul_int64" : "kzr_mul_qword";
  if (localswitches.contains(cs_check_overflow)) name += "_checkoverflow";
  return callnode_class->create_helper_call(name, para(take(right), para(take(left), nullptr)));
}

tnode* taddnode::first_pass_int64_or_pointer_op() {
  expectloc = LOC_REGISTER;
  return nullptr;
}

tnode* taddnode::first_pass_int64_or_pointer_compare() {
  expectloc = LOC_FLAGS;
  return nullptr;
}

// As long as this and the next function answer true, a 64-bit multiplication on i386 that is not a
// shift ends in a helper call, and the narrowing for other processors is not tried.
bool taddnode::int64_multiply_by_helper() { return true; }
bool taddnode::int64_multiply_helper_wanted() { return true; }
// With this answer fused_multiply_add gives up at its first test, so products and sums stay
// separate.
bool taddnode::fused_multiply_add_available() { return false; }

// ---------------------------------------------------------------------------
// Floating point

tnode* taddnode::first_pass_soft_float() {
  // The left operand must be of a floating-point type from here on, because its kind is read by a
  // cast without a check.
  if (!current_settings.module_switches.contains(cs_fp_emulation)) return nullptr;
  const tfloattype kind = static_cast<tfloatdef*>(left->resultdef)->float_kind;
  auto unsupported = [&]() -> tnode* {
    emit_message3_guarded(type_e_operation_not_supported_types, operator_name_of_node_type(nodetype),
                          left->resultdef->type_display_name(), right->resultdef->type_display_name());
    return nullptr;
  };
  // On these systems the helper name is the operation followed by s or d for the precision, such
  // as adds or ltd. Each comparison has a helper of its own, so no operand swap or negation is
  // needed.
  if (target_system.system == system_arm_wince || target_system.system == system_i386_wince) {
    const char* operation = nullptr;
    switch (nodetype) {
      case addn: operation = "add"; break;
      case muln: operation = "mul"; break;
      case subn: operation = "sub"; break;
      case slashn: operation = "div"; break;
      case ltn: operation = "lt"; break;
      case lten: operation = "le"; break;
      case gtn: operation = "gt"; break;
      case gten: operation = "ge"; break;
      case equaln: operation = "eq"; break;
      case unequaln: operation = "ne"; break;
      default: return unsupported();
    }
    shortstring name = operation;
    if (kind == s32real)
      name += "s";
    else if (kind == s64real)
      name += "d";
    else
      report_internal_error(2005082602);
    return callnode_class->create_helper_call(name, para(take(right), para(take(left), nullptr)));
  }

  shortstring name;
  const char* record_name = nullptr;
  if (kind == s32real) {
    name = "float32";
    record_name = "FLOAT32REC";
  } else if (kind == s64real) {
    name = "float64";
    record_name = "FLOAT64";
  } else {
    report_internal_error(2005082601);
  }
  // Only lt, le and eq exist for these helpers. The others are derived: a > b becomes b < a, a >=
  // b becomes b <= a, and a <> b is the negated equality.
  bool swap = false;
  switch (nodetype) {
    case addn: name += "_add"; break;
    case muln: name += "_mul"; break;
    case subn: name += "_sub"; break;
    case slashn: name += "_div"; break;
    case gtn: swap = true; [[fallthrough]];
    case ltn: name += "_lt"; break;
    case gten: swap = true; [[fallthrough]];
    case lten: name += "_le"; break;
    case equaln:
    case unequaln: name += "_eq"; break;
    // Leaving here happens before any operand is taken, so the node is still complete after the
    // error is reported.
    default: return unsupported();
  }
  ttypesym* record = find_system_type_symbol(record_name);
  // The result type must be set before the call is converted to it below.
  if (is_comparison(nodetype)) resultdef = boolean_type;
  if (swap) swap_operands();
  tnode* l = take(left);
  tnode* r = take(right);
  // The helpers work on the bits of the number held in a record type, so the operands are
  // relabelled as that record and the call's result is relabelled as the node's type.
  wrap_in_internal_type_conversion(l, record->type_def);
  wrap_in_internal_type_conversion(r, record->type_def);
  tnode* call = callnode_class->create_helper_call(name, para(r, para(l, nullptr)));
  wrap_in_internal_type_conversion(call, resultdef);
  if (nodetype == unequaln) return notnode_class->create_not(call);
  return call;
}

}  // namespace qxc
