// The intrinsic node: construction, stored form, copy, comparison and dump,
// and the dispatch of its type check and first pass by intrinsic number.
#include "nodes/ninl.h"

#include "codegen/cgbase.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"
#include "modules/qxu.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nodes/nmem.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"

namespace qxc {

namespace {

// The internal errors of intrinsics whose handling is not built yet, one
// code per family so that a report names the missing piece.
// Lo and Hi, TypeInfo: the conversion, shift or address node they lower to
// has no class yet.
constexpr std::int32_t ie_lowering_class_missing = 2026122757;
// The parser gives New, Aligned, Unaligned and TypeInfo their argument.
constexpr std::int32_t ie_argument_missing = 2026122758;

// A null pointer gives false, and a true answer is what makes the cast to `tcallparanode` valid in
// the code that asks. The node kind alone decides, so a chain of one element counts as a chain
// too.
bool is_argument_chain(const tnode* node) { return node != nullptr && node->nodetype == callparan; }

}  // namespace

// ---------------------------------------------------------------------------
// Construction, stored form, copy, comparison, dump

tinlinenode::tinlinenode(tinlinenumber number, bool is_constant, tnode* argument)
    : tunarynode(inlinen, argument), inlinenumber(number) {
  // The mark changes the route through both passes: `check_types` skips the family checks and goes
  // straight to `try_simplify`, and `first_pass` raises internal error 200104044 if the node still
  // exists by then.
  if (is_constant) flags.include(nf_inlineconst);
}

// The number stays zero, from the member's initializer, until `load_from_unit_file` or other code
// sets it.
tinlinenode::tinlinenode(tnode_empty_tag e) : tunarynode(e) {}

// Reads in the order in which `write_to_unit_file` writes: the base part first, then the number. A
// change to one of the two needs the same change in the other, or whatever follows in the file is
// read from the wrong place.
void tinlinenode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tunarynode::load_from_unit_file(nodetype, file);
  inlinenumber = static_cast<tinlinenumber>(file.read_int32());
}

// The enumerator's numeric value goes into the file as 32 bits, so renumbering `tinlinenumber`
// changes the meaning of unit files that are already written.
void tinlinenode::write_to_unit_file(Tcompilerqxufile& file) {
  tunarynode::write_to_unit_file(file);
  file.write_int32(inlinenumber);
}

// The base comparison runs first, and the cast of `other` is reached only when it succeeds. The
// number must take part: `in_lo_word` and `in_hi_word` over equal arguments would otherwise count
// as the same expression.
bool tinlinenode::compare_contents(const tnode* other) const {
  return tunarynode::compare_contents(other) && inlinenumber == static_cast<const tinlinenode*>(other)->inlinenumber;
}

// The number is copied by hand after the base copy. A field added to this class needs the same
// step here, and a place in the comparison and in the load and write pair.
tnode* tinlinenode::copy_node() const {
  auto* n = static_cast<tinlinenode*>(tunarynode::copy_node());
  n->inlinenumber = inlinenumber;
  return n;
}

void tinlinenode::dump_header(std::string& text) const {
  tnode::dump_header(text);
  text += ", inlinenumber = ";
  // A number read from a damaged file may have no name: print its value.
  const char* name = inline_number_name(inlinenumber);
  text += name != nullptr ? std::string(name) : std::to_string(inlinenumber);
}

// The result still belongs to this node, so a caller that wants to keep it must detach it first.
// For a chain this is the value of the first element, and later elements are not looked at. It is
// null when the node has no argument, which callers have to handle.
tnode* tinlinenode::wrapped_argument() const {
  if (is_argument_chain(left)) return static_cast<tcallparanode*>(left)->left;
  return left;
}

// Writing through Unaligned(x) or Aligned(x) writes x.
void tinlinenode::flag_as_written() {
  // With another number, or when there is no wrapped argument, control falls through and the write
  // flag lands on this node itself.
  if (inlinenumber == in_unaligned_x || inlinenumber == in_aligned_x) {
    if (tnode* wrapped = wrapped_argument()) {
      wrapped->flag_as_written();
      return;
    }
  }
  flags.include(nf_write);
}

// ---------------------------------------------------------------------------
// Type check

tnode* tinlinenode::check_types() {
  // The arguments are checked before the dispatch because the cases below depend on their types.
  // The case of `in_new_x`, for example, copies the argument's `resultdef`.
  if (left != nullptr) {
    if (is_argument_chain(left))
      static_cast<tcallparanode*>(left)->check_argument_chain();
    else
      check_types_in_place(left);
  }

  // Null means that the node stays as it is, and any other value is the node that replaces it. The
  // cases that only set `resultdef` leave this null, so they still reach the folding attempt at
  // the end.
  tnode* result = nullptr;
  if (!flags.contains(nf_inlineconst)) {
    switch (inlinenumber) {
      case in_lo_word:
      case in_hi_word:
      case in_lo_long:
      case in_hi_long:
      case in_lo_qword:
      case in_hi_qword:
      case in_ord_x:
      case in_chr_byte:
      case in_sizeof_x:
      case in_typeof_x:
      case in_low_x:
      case in_high_x:
      case in_pred_x:
      case in_succ_x:
      case in_inc_x:
      case in_dec_x:
      case in_include_x_y:
      case in_exclude_x_y:
        result = check_types_ordinal();
        break;
      case in_length_x:
      case in_concat_x:
      case in_setlength_x:
      case in_copy_x:
      case in_insert_x_y_z:
      case in_delete_x_y_z:
      case in_slice_x:
      case in_pack_x_y_z:
      case in_unpack_x_y_z:
        result = check_types_string();
        break;
      case in_write_x:
      case in_writeln_x:
      case in_read_x:
      case in_readln_x:
      case in_writestr_x:
      case in_readstr_x:
      case in_str_x_string:
      case in_val_x:
      case in_reset_typedfile:
      case in_rewrite_typedfile:
      case in_reset_typedfile_name:
      case in_rewrite_typedfile_name:
      case in_settextbuf_file_x:
        result = check_types_text_io();
        break;
      case in_ofs_x:
        // The parser reads Ofs, Initialize and Finalize itself: a routine
        // declared with one of their numbers stands for no call.
        result = check_types_cpu_intrinsic();
        break;
      case in_seg_x:
        result = fold_to_zero_constant();
        break;
      case in_finalize_x:
      case in_initialize_x:
        result = check_types_cpu_intrinsic();
        break;
      case in_new_x:
      case in_unaligned_x:
      case in_aligned_x: {
        // These three take over the type of their argument. The null test has to come before the
        // next line, which reads through the pointer.
        tnode* wrapped = wrapped_argument();
        if (wrapped == nullptr) report_internal_error(ie_argument_missing);
        resultdef = wrapped->resultdef;
        break;
      }
      case in_get_frame:
      case in_get_caller_addr:
      case in_get_caller_frame:
        resultdef = void_pointer_type;
        break;
      case in_prefetch_var:
        resultdef = void_type;
        break;
      case in_assigned_x:
      case in_assert_x_y:
      case in_typeinfo_x:
      case in_gettypekind_x:
      case in_ismanagedtype_x:
      case in_abs_long:
      case in_ror_x:
      case in_ror_x_y:
      case in_rol_x:
      case in_rol_x_y:
      case in_sar_x_y:
      case in_sar_x:
      case in_bsf_x:
      case in_bsr_x:
      case in_popcnt_x:
      case in_and_assign_x_y:
      case in_or_assign_x_y:
      case in_xor_assign_x_y:
      case in_sar_assign_x_y:
      case in_shl_assign_x_y:
      case in_shr_assign_x_y:
      case in_rol_assign_x_y:
      case in_ror_assign_x_y:
      case in_neg_assign_x:
      case in_not_assign_x:
      case in_objc_selector_x:
      case in_objc_protocol_x:
      case in_objc_encode_x:
      case in_default_x:
      case in_box_x:
      case in_unbox_x_y:
        result = check_types_other();
        break;
      case in_trunc_real:
      case in_round_real:
      case in_frac_real:
      case in_int_real:
      case in_exp_real:
      case in_cos_real:
      case in_pi_real:
      case in_abs_real:
      case in_sqr_real:
      case in_sqrt_real:
      case in_arctan_real:
      case in_ln_real:
      case in_sin_real:
      case in_fma_single:
      case in_fma_double:
      case in_fma_extended:
      case in_fma_float128:
        result = check_types_float();
        break;
      default:
        // Numbers the parser replaces before building a node (Break,
        // Exit, Addr, ...), the constant-only numbers without their mark,
        // and the processor's own numbers.
        result = check_types_cpu_intrinsic();
        break;
    }
  }

  // Folding is tried when no check has supplied a replacement and no error is reported. A node
  // marked `nf_inlineconst` arrives here without passing the switch, so this is its one chance to
  // become a constant. The argument false says that the first pass has not run yet.
  if (result == nullptr && !error_already_reported) result = try_simplify(false);
  return result;
}

tnode* tinlinenode::check_types_cpu_intrinsic() {
  // A number that no intrinsic of this compiler has, or one that stands for
  // no call (the parser replaces it), given to a routine by `internproc`.
  emit_message1_at_guarded(pos, parser_e_index_not_valid_internal, std::to_string(inlinenumber));
  // A result other than null also keeps `check_types` from trying to fold a node whose number has
  // no meaning.
  return errornode_class->create_error_node();
}

// ---------------------------------------------------------------------------
// First pass

tnode* tinlinenode::first_pass() {
  // The arguments go first because cases below read what their first pass leaves behind, such as
  // the `expectloc` that Unaligned and Aligned take over.
  if (left != nullptr) {
    if (is_argument_chain(left))
      static_cast<tcallparanode*>(left)->first_pass_argument_chain();
    else
      first_pass_in_place(left);
  }
  // A constant intrinsic folds in its type check; one that is still here
  // did not.
  if (flags.contains(nf_inlineconst)) report_internal_error(200104044);

  // A case either returns a replacement, or sets `expectloc` and returns null to keep this node
  // for code generation.
  switch (inlinenumber) {
    case in_lo_word:
    case in_hi_word:
    case in_lo_long:
    case in_hi_long:
    case in_lo_qword:
    case in_hi_qword:
      return first_pass_lo_hi();
    case in_ord_x:
    case in_chr_byte:
      // The cases that report an internal error stand for numbers that must not survive the type
      // check. They have neither break nor return, so they rely on the report not coming back;
      // otherwise Ord would run on into the case of Length.
      report_internal_error(200104045);
    case in_length_x:
      return first_pass_length();
    case in_write_x:
    case in_writeln_x:
    case in_read_x:
    case in_readln_x:
    case in_str_x_string:
    case in_val_x:
    case in_reset_typedfile:
    case in_rewrite_typedfile:
    case in_settextbuf_file_x:
    case in_reset_typedfile_name:
    case in_rewrite_typedfile_name:
      report_internal_error(200108234);
    case in_assigned_x:
      return first_pass_assigned();
    case in_ofs_x:
      report_internal_error(2000101001);
    case in_sizeof_x:
    case in_typeof_x:
    case in_pred_x:
    case in_succ_x:
      return first_pass_ordinal();
    case in_low_x:
    case in_high_x:
      report_internal_error(200104047);
    case in_seg_x:
      return first_pass_seg();
    case in_inc_x:
    case in_dec_x:
      return first_pass_inc_dec();
    case in_include_x_y:
    case in_exclude_x_y:
      return first_pass_include_exclude();
    case in_assert_x_y:
      return first_pass_assert();
    case in_typeinfo_x: {
      if (addrnode_class == nullptr) report_internal_error(ie_lowering_class_missing);
      tnode* wrapped = wrapped_argument();
      // The type check always leaves a typed argument.
      if (wrapped == nullptr || wrapped->resultdef == nullptr) report_internal_error(ie_argument_missing);
      // Only the argument's type goes into the replacement. The argument node itself is not moved
      // and stays with this node.
      tnode* rtti = rttinode_class->create_rtti(wrapped->resultdef, fullrtti, rdt_normal);
      tnode* address = addrnode_class->create_internal_address_of(rtti);
      // The new tree has not been through a first pass, so it gets one here before it takes this
      // node's place. `first_pass_lo_hi` does the same.
      first_pass_in_place(address);
      return address;
    }
    case in_setlength_x:
      return first_pass_setlength();
    case in_finalize_x:
    case in_initialize_x:
    case in_prefetch_var:
      // The node stays but yields no value, hence the void location.
      expectloc = LOC_VOID;
      return nullptr;
    case in_new_x:
      return first_pass_new();
    case in_copy_x:
      return first_pass_copy();
    case in_slice_x:
      report_internal_error(2005101501);
    case in_unaligned_x:
    case in_aligned_x: {
      tnode* wrapped = wrapped_argument();
      if (wrapped == nullptr) report_internal_error(ie_argument_missing);
      // The wrapper has no location of its own. This value is valid because the argument had its
      // first pass at the top of the method.
      expectloc = wrapped->expectloc;
      return nullptr;
    }
    case in_get_frame:
      return first_pass_get_frame();
    case in_get_caller_addr:
    case in_get_caller_frame:
    case in_ror_x:
    case in_ror_x_y:
    case in_rol_x:
    case in_rol_x_y:
    case in_bsf_x:
    case in_bsr_x:
      expectloc = LOC_REGISTER;
      return nullptr;
    case in_pack_x_y_z:
    case in_unpack_x_y_z:
      return first_pass_pack_unpack();
    case in_abs_long:
      return first_pass_abs_long();
    case in_sar_x_y:
    case in_sar_x:
      return first_pass_sar();
    case in_box_x:
      return first_pass_box();
    case in_unbox_x_y:
      return first_pass_unbox();
    case in_popcnt_x:
      return first_pass_popcnt();
    case in_and_assign_x_y:
    case in_or_assign_x_y:
    case in_xor_assign_x_y:
    case in_sar_assign_x_y:
    case in_shl_assign_x_y:
    case in_shr_assign_x_y:
    case in_rol_assign_x_y:
    case in_ror_assign_x_y:
      return first_pass_op_assign();
    case in_neg_assign_x:
    case in_not_assign_x:
      return first_pass_neg_not_assign();
    case in_gettypekind_x:
      return first_pass_gettypekind();
    case in_ismanagedtype_x: {
      tnode* wrapped = wrapped_argument();
      // A missing argument or type is answered with 0 and not with an internal error, unlike in
      // the TypeInfo case above.
      tdef* argument_type = wrapped != nullptr ? wrapped->resultdef : nullptr;
      const bool managed = argument_type != nullptr && is_managed_type(argument_type);
      // The question is settled during compilation: the node becomes the constant 1 for a managed
      // type and 0 otherwise, in the result type that the type check chose.
      return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(managed ? 1 : 0), resultdef, false);
    }
    case in_trunc_real:
      return first_pass_trunc_real();
    case in_round_real:
      return first_pass_round_real();
    case in_frac_real:
      return first_pass_frac_real();
    case in_int_real:
      return first_pass_int_real();
    case in_exp_real:
      return first_pass_exp_real();
    case in_cos_real:
      return first_pass_cos_real();
    case in_pi_real:
      return first_pass_pi();
    case in_abs_real:
      return first_pass_abs_real();
    case in_sqr_real:
      return first_pass_sqr_real();
    case in_sqrt_real:
      return first_pass_sqrt_real();
    case in_arctan_real:
      return first_pass_arctan_real();
    case in_ln_real:
      return first_pass_ln_real();
    case in_sin_real:
      return first_pass_sin_real();
    case in_fma_single:
    case in_fma_double:
    case in_fma_extended:
    case in_fma_float128:
      return first_pass_fma();
    // Numbers that the type check accepts but that have no case above also arrive here,
    // `in_concat_x` and `in_writestr_x` among them, if their node was not replaced earlier.
    default:
      return first_pass_cpu_intrinsic();
  }
}

// Lo takes the low part by converting to the result type; Hi shifts the
// high part down first.
tnode* tinlinenode::first_pass_lo_hi() {
  // Both classes are tested before the argument is detached, and for the lo forms too, although
  // those need no shift.
  if (typeconvnode_class == nullptr || shlshrnode_class == nullptr) report_internal_error(ie_lowering_class_missing);
  tnode* operand = left;
  // The argument moves into the replacement tree. Clearing `left` keeps it from hanging in two
  // trees at once.
  left = nullptr;
  // The shift is half the operand's width. Hi of the word 0x1234 shifts by 8 and leaves 0x12; Hi
  // of the 32-bit value 0x12345678 shifts by 16 and leaves 0x1234. For the lo forms it stays 0 and
  // no shift node is built, so Lo of 0x1234 with a byte result is the conversion alone, giving
  // 0x34.
  std::int64_t shift = 0;
  if (inlinenumber == in_hi_word) shift = 8;
  if (inlinenumber == in_hi_long) shift = 16;
  if (inlinenumber == in_hi_qword) shift = 32;
  if (shift != 0) {
    tnode* count = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(shift), native_sint_type, false);
    operand = shlshrnode_class->create_binary_operator(shrn, operand, count);
  }
  // Converting to this node's own `resultdef` means that the surrounding expression sees the same
  // type as before the replacement.
  tnode* replacement = typeconvnode_class->create_internal_conversion(operand, resultdef);
  first_pass_in_place(replacement);
  return replacement;
}

// The per-intrinsic lowerings come with their families; until then each
// reports that it is missing.

// Only a processor's own class implements these.
tnode* tinlinenode::first_pass_box() { run_time_error(rte_abstract_method); }
tnode* tinlinenode::first_pass_unbox() { run_time_error(rte_abstract_method); }

// The base version of the hook behind the default case. A processor's class that accepts numbers
// of its own in `check_types_cpu_intrinsic` must override this as well, or their nodes end in this
// error.
tnode* tinlinenode::first_pass_cpu_intrinsic() { report_internal_error(2017110101); }

// ---------------------------------------------------------------------------
// Services for the processors' intrinsic checks

void record_intrinsic_arguments_read(tinlinenode* node, std::int32_t count) {
  const tvarstateflags must_be_valid{vsf_must_be_valid};
  // A lone argument without a chain is recorded only for a count of 1. With any other count
  // nothing is recorded and nothing is reported.
  if (!is_argument_chain(node->left)) {
    if (count == 1 && node->left != nullptr) record_variable_access(node->left, vs_read, must_be_valid);
    return;
  }
  auto* para = static_cast<tcallparanode*>(node->left);
  // The walk follows `right` from element to element and stops at the count or at the end of the
  // chain, whichever comes first. With a count of 2 on a chain of three, the first two elements
  // are recorded and the third is left alone. The order is that of the chain, which need not be
  // that of the source text.
  for (std::int32_t i = 0; i < count && para != nullptr; ++i) {
    record_variable_access(para->left, vs_read, must_be_valid);
    para = static_cast<tcallparanode*>(para->right);
  }
}

// ---------------------------------------------------------------------------
// Class record and class variable

namespace {

// Creates the generic class directly. This is the function that a processor's class record
// replaces with one creating its own subclass.
tinlinenode* new_intrinsic(tinlinenumber number, bool is_constant, tnode* argument) {
  return new tinlinenode(number, is_constant, argument);
}

// Through the class variable, so that a processor's subclass takes part.
tinlinenode* new_internal_intrinsic(tinlinenumber number, bool is_constant, tnode* argument) {
  tinlinenode* node = inlinenode_class->create_intrinsic(number, is_constant, argument);
  // The flag is set after construction, so a constructor cannot see whether its node is internal.
  node->flags.include(nf_internal);
  return node;
}

}  // namespace

// The initializers follow the field order of `tinlinenode_class`, with the base record first. The
// last two functions have the same type, so swapping them would still compile, but
// `new_internal_intrinsic` would then call itself without end. Both lambdas start from the empty
// constructor, and the second hands the empty node to `finish_loading_node` to be filled from the
// file.
const tinlinenode_class tinlinenode_class_record{
    {tinlinenode::static_class(), []() -> tnode* { return new tinlinenode(tnode_empty); },
     [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tinlinenode(tnode_empty), t, f); }},
    new_intrinsic,
    new_internal_intrinsic};
// The initial value is a constant address, so it is in place before any dynamic initialization
// runs, and a start-up assignment of another record is not overwritten. The pointer is read at
// each creation, so a change affects the nodes made after it and not those that exist already.
const tinlinenode_class* inlinenode_class = &tinlinenode_class_record;

// The node comes without `nf_internal`; compiler-made nodes that need the mark go through
// `create_internal_intrinsic` instead.
tinlinenode* create_inline_node(tinlinenumber number, bool is_constant, tnode* argument) {
  return inlinenode_class->create_intrinsic(number, is_constant, argument);
}

}  // namespace qxc
