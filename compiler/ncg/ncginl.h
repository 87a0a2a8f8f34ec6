// The code generation of the intrinsic routines that stay intrinsic nodes
// after the first pass, one operation per family of intrinsic numbers.
//
// `tcginlinenode`, the code-generating class of the intrinsic nodes,
// installed by `ncginl_initialisation` (after `ncgset`): dispatch by
// intrinsic number, the location void first; Length of a short string its
// length byte in place, of the managed kinds the field below the data read
// into the pointer's register after a nil test (nil is 0 without a load): a
// dynamic array's stored high index + 1, a WideString's 32-bit byte count
// halved only with `tf_winlikewidestring` (elsewhere it shares the unicode
// string's header and its pointer-sized character count), every other kind
// the native-integer count; Pred and Succ into a new register; Inc and Dec in
// place by 1, the pointed-to size of a typed pointer, or that times the
// amount (a constant product wraps; a variable amount multiplied into a new
// register), internal error 10081 for other types and 2006111010 for checked
// integers; the in-place and, or, xor, shifts and rotations (constant counts
// masked to 63 or 31), negate and not of registers and memory; Include and
// Exclude as the bit element - set base; Get_Frame, the caller's frame (the
// word at 0 of the frame, or the frame-pointer register for a constant frame
// or a frame on the stack pointer) and the return address one word above the
// frame pointer; integer Abs as (x xor m) - m; rotations and arithmetic
// shifts (count 1 by default, a constant masked to the width); bit scans
// through the code generator; Unaligned and Aligned only change the
// reference's alignment; the intrinsics of the first pass and of the
// processor internal errors, SetLength, boxing and Seg abstract.
#pragma once

#include "codegen/cgbase.h"
#include "nodes/ninl.h"

namespace qxc {

// The processor-independent class computes what the type-aware code
// generator can express; the floating-point functions, population count,
// fused multiply-add and the processor's own intrinsics are left to the
// back end's subclass.
class tcginlinenode : public tinlinenode {
  QXC_NODE_CLASS(tcginlinenode, tinlinenode)

 public:
  tcginlinenode(tinlinenumber number, bool is_constant, tnode* argument)
      : tinlinenode(number, is_constant, argument) {}
  explicit tcginlinenode(tnode_empty_tag e) : tinlinenode(e) {}

  // Dispatches on the intrinsic number; the location starts as void.
  void generate_code() override;

  virtual void generate_cpu_intrinsic();
  virtual void generate_sizeof_typeof();
  virtual void generate_length();
  virtual void generate_pred_succ();
  virtual void generate_inc_dec();
  virtual void generate_op_assign();
  virtual void generate_neg_not_assign();
  virtual void generate_typeinfo();
  virtual void generate_include_exclude();
  virtual void generate_pi();
  virtual void generate_arctan_real();
  virtual void generate_abs_real();
  virtual void generate_sqr_real();
  virtual void generate_sqrt_real();
  virtual void generate_ln_real();
  virtual void generate_cos_real();
  virtual void generate_sin_real();
  virtual void generate_assigned();
  virtual void generate_get_frame();
  virtual void generate_get_caller_frame();
  virtual void generate_get_caller_addr();
  virtual void generate_prefetch();
  virtual void generate_round_real();
  virtual void generate_trunc_real();
  virtual void generate_int_real();
  virtual void generate_abs_long();
  virtual void generate_rotate_sar();
  virtual void generate_bit_scan();
  virtual void generate_new();
  // SetLength, boxing and Seg are abstract: no back end of these builds
  // implements them, and reaching one is run-time error 211.
  virtual void generate_setlength();
  virtual void generate_box();
  virtual void generate_popcnt();
  virtual void generate_seg();
  virtual void generate_fma();
  virtual void generate_frac_real();

 protected:
  // The value of the n-th element of the argument chain (0 the head), or
  // the single argument for n = 0; nil when there is none.
  tnode* argument_value(int n) const;

 private:
  // Unaligned and Aligned: the operand's location with the alignment of its
  // reference lowered to 1 or set to the result type's.
  void generate_alignment_marker();
};

// Installs the class in the intrinsic-node class variable (after ncgset).
void ncginl_initialisation();

}  // namespace qxc
