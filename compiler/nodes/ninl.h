// The intrinsic node: a call of a routine that the compiler knows by its
// number and handles itself, with the dispatchers of its passes.
//
// The intrinsic node `tinlinenode`: construction, stored number, copy,
// comparison, dump, the type-check and first-pass dispatch by intrinsic
// number to the per-family checks and per-intrinsic first-pass operations,
// its class record `tinlinenode_class_record`, `create_inline_node`,
// `record_intrinsic_arguments_read`; `ninl_ordinal.cpp`: the ordinal, set,
// bound and size intrinsics (word parts, Ord, Chr, Pred, Succ, Inc, Dec,
// Include, Exclude, Low, High, SizeOf, TypeOf) and `expand_inc_dec`;
// `ninl_ordinal_fold.cpp`: `tinlinenode.try_simplify`, the folding of
// constant intrinsics and of the const-expression intrinsics;
// `ninl_ordinal_helpers.h`: the slot of an intrinsic's single argument;
// `ninl_string.cpp`: the string, dynamic-array and heap intrinsics (Length,
// SetLength, Copy, Insert, Delete, Concat, Slice, Pack, Unpack, New);
// `ninl_float.cpp`: the floating-point intrinsics (type check and the generic
// lowering to helper calls); `ninl_io.cpp` lowers Write, Read, WriteStr,
// ReadStr, Str, Val, the typed-file openers and SetTextBuf to helper calls;
// `ninl_other.cpp` holds the bit, in-place, pointer, frame, type-query,
// Default and Assert intrinsics.
#pragma once

#include <cstdint>

#include "nodes/compinnr.h"
#include "nodes/node.h"

namespace qxc {

// `left` is the single argument or a chain of argument nodes; which chain
// element holds which argument depends on the intrinsic.  `nf_inlineconst`
// marks a node that must fold to a constant, `nf_internal` one made by the
// compiler.
class tinlinenode : public tunarynode {
  QXC_NODE_CLASS(tinlinenode, tunarynode)

 public:
  tinlinenode(tinlinenumber number, bool is_constant, tnode* argument);
  explicit tinlinenode(tnode_empty_tag e);

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  tnode* first_pass() override;
  tnode* check_types() override;
  tnode* try_simplify(bool after_first_pass) override;
  void flag_as_written() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_header(std::string& text) const override;

  // The hooks for the numbers the generic dispatchers do not handle; a
  // processor's class overrides them.
  virtual tnode* check_types_cpu_intrinsic();
  virtual tnode* first_pass_pack_unpack();
  virtual tnode* first_pass_pi();
  virtual tnode* first_pass_arctan_real();
  virtual tnode* first_pass_abs_real();
  virtual tnode* first_pass_sqr_real();
  virtual tnode* first_pass_sqrt_real();
  virtual tnode* first_pass_ln_real();
  virtual tnode* first_pass_cos_real();
  virtual tnode* first_pass_sin_real();
  virtual tnode* first_pass_exp_real();
  virtual tnode* first_pass_frac_real();
  virtual tnode* first_pass_round_real();
  virtual tnode* first_pass_trunc_real();
  virtual tnode* first_pass_int_real();
  virtual tnode* first_pass_abs_long();
  virtual tnode* first_pass_inc_dec();
  virtual tnode* first_pass_include_exclude();
  virtual tnode* first_pass_get_frame();
  virtual tnode* first_pass_setlength();
  virtual tnode* first_pass_copy();
  virtual tnode* first_pass_new();
  virtual tnode* first_pass_length();
  // Abstract: no class of these builds implements them; reaching one is
  // run-time error 211.
  virtual tnode* first_pass_box();
  virtual tnode* first_pass_unbox();
  virtual tnode* first_pass_assigned();
  virtual tnode* first_pass_assert();
  virtual tnode* first_pass_popcnt();
  virtual tnode* fold_to_zero_constant();
  virtual tnode* first_pass_seg();
  virtual tnode* first_pass_sar();
  virtual tnode* first_pass_fma();
#if defined(QXC_CPU_I386)
  virtual tnode* first_pass_op_assign_64bit();
#endif
  virtual tnode* first_pass_op_assign();
  virtual tnode* first_pass_neg_not_assign();
  virtual tnode* first_pass_cpu_intrinsic();

  tinlinenumber inlinenumber{};

 private:
  // The type checks of the intrinsic families, by the dispatch table of
  // `check_types`: text input and output; ordinal, set, bound and size
  // intrinsics; string and dynamic-array intrinsics; floating-point
  // intrinsics; bit, pointer, type-query and the remaining intrinsics.
  tnode* check_types_text_io();
  tnode* check_types_ordinal();
  tnode* check_types_string();
  tnode* check_types_float();
  // The string and dynamic-array family, one check per intrinsic.
  tnode* check_types_length();
  tnode* check_types_setlength();
  tnode* check_types_copy();
  tnode* check_types_insert();
  tnode* check_types_delete();
  tnode* check_types_concat();
  tnode* check_types_slice();
  tnode* check_types_pack_unpack();
  tnode* check_types_other();
  // The first passes without an operation slot of their own: run-time
  // SizeOf, TypeOf and checked Pred and Succ; GetTypeKind.
  tnode* first_pass_ordinal();
  tnode* first_pass_gettypekind();
  // Lo and Hi: a conversion of the argument, shifted for the hi forms.
  tnode* first_pass_lo_hi();
  // The argument that Unaligned, Aligned and New wrap: the value of the
  // first parameter, or the single argument.
  tnode* wrapped_argument() const;
  // The lowering of a floating-point intrinsic to the named helper with
  // its argument, checked for pending floating-point exceptions when
  // `checked`, converted back to the result type when `convert_back`.
  tnode* lower_to_real_helper(const char* name, bool checked, bool convert_back);
};

struct tinlinenode_class : tnode_class {
  tinlinenode* (*create_intrinsic)(tinlinenumber number, bool is_constant, tnode* argument);
  // Through `create_intrinsic`, then `nf_internal`.
  tinlinenode* (*create_internal_intrinsic)(tinlinenumber number, bool is_constant, tnode* argument);
};
extern const tinlinenode_class tinlinenode_class_record;
extern const tinlinenode_class* inlinenode_class;

// A new intrinsic node through `inlinenode_class`.
tinlinenode* create_inline_node(tinlinenumber number, bool is_constant, tnode* argument);
// Records the first `count` arguments of the node as read.
void record_intrinsic_arguments_read(tinlinenode* node, std::int32_t count);
// The assignment form of an Inc or Dec node after its first pass; the node
// itself stays with the caller.
tnode* expand_inc_dec(tinlinenode* node);

}  // namespace qxc
