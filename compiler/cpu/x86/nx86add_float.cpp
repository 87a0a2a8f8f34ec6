// The floating-point, MMX and SSE-vector operators and comparisons of the
// x86 binary operator node: x87 arithmetic with one operand in memory or
// both on the register stack, scalar SSE and AVX arithmetic, comparisons
// into the flags, and packed operations on MMX and SSE registers.
#include "cpu/x86/nx86add.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/tgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "cpu/x86/x86emit.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "ncg/ncgutil.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/ninl_ordinal_helpers.h"
#include "nodes/node.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Read afresh at each call, so the helpers append to whatever list is current at that moment.
TAsmList* nx86float_list() { return current_asmdata->current_list; }
// The cast is unchecked: `current_cg` has to be a `tcgx86` here, which gives access to the x87
// stack depth and the MMX register helpers.
tcgx86* nx86float_cg() { return static_cast<tcgx86*>(current_cg); }
void nx86float_append(taicpu* instruction) { nx86float_list()->append_item(instruction); }

// The second register of the x87 stack, st(1).
constexpr TRegister nx86float_st1 = x86_register(x86_fpu_type, 0, 1);

// Only `LOC_FPUREGISTER` counts. An operand of any other kind is loaded by the x87 helpers before
// use.
bool nx86float_on_stack(const tnode* node) { return node->location.kind == LOC_FPUREGISTER; }

// A null or non-float definition gives false, so callers may pass a result type without testing
// it; an array of floats gives false as well.
bool nx86float_in_vector_registers(tdef* def) {
  return def != nullptr && def->def_kind == floatdef && floats_in_vector_registers(static_cast<tfloatdef*>(def));
}

// Single and double values serve as x87 memory operands; the others are
// loaded onto the stack.
bool nx86float_memory_operand_size(TCgSize size) { return size == OS_F32 || size == OS_F64; }

// The node's location is rewritten, so `nx86float_on_stack` holds afterwards. Each load pushes:
// what was in st(0) moves to st(1), and the order of two calls decides which operand ends on top.
void nx86float_load_onto_stack(tnode* node) {
  current_hlcg->force_location_into_fpu_register(nx86float_list(), node->location, node->resultdef, false);
}

// A store takes the value from the top of the x87 stack. With two operands there, the first call
// must be for the one in st(0), or the two values change places.
void nx86float_store_from_stack(tnode* node) {
  current_hlcg->force_location_into_memory(nx86float_list(), node->location, node->resultdef);
}

// Into a vector register as a scalar; a register variable is copied unless
// `may_stay`.
void nx86float_into_vector_register(tnode* node, bool may_stay) {
  tdef* def = node->resultdef;
  current_hlcg->force_location_into_mm_register(nx86float_list(), node->location, def, may_stay);
}

// The node type is tested first because the cast to `tinlinenode` is valid only for an `inlinen`
// node.
bool nx86float_is_sqr(const tnode* node) {
  return node->nodetype == inlinen && static_cast<const tinlinenode*>(node)->inlinenumber == in_sqr_real;
}

// Replaces Sqr(x) in the slot by x.
void nx86float_unwrap_sqr(tnode*& slot) {
  // The argument is detached before its parent is deleted. Between the deletion and the last
  // assignment the slot points to a dead node, so nothing may read it there.
  auto* sqr = static_cast<tinlinenode*>(slot);
  tnode* argument = take_node(single_argument_slot(sqr->left));
  delete sqr;
  slot = argument;
}

// A real constant that is exactly 2.0 (x * 2.0 becomes x + x).
bool nx86float_is_two(const tnode* node) {
  if (!node_is_real_constant(node)) return false;
  const double value = static_cast<double>(static_cast<const trealconstnode*>(node)->value_real);
  return is_finite_double(value) && value == 2.0;
}

// Covers the scalar SSE and AVX forms. Both compare the result with `OP_ADD` and `OP_MUL` to learn
// whether the operands may be taken in either order.
topcg nx86float_operation(tnodetype nodetype) {
  switch (nodetype) {
    case addn: return OP_ADD;
    case muln: return OP_MUL;
    case subn: return OP_SUB;
    case slashn: return OP_DIV;
    default: report_internal_error(200312231);
  }
}

// The memory operand of a vector instruction in encodable form.
treference nx86float_encodable(const treference& ref) {
  // Works on a copy because simplifying can change the reference and append address instructions.
  // The node keeps its original location, which the callers later hand to `release_location_temp`.
  // The call must come before the instruction using the result is appended.
  treference copy = ref;
  nx86float_cg()->simplify_reference_with_directness(nx86float_list(), copy, false);
  return copy;
}

// The MMX instruction of an operator on elements of a kind (2003042214,
// 201408201).
TAsmOp nx86float_mmx_opcode(tnodetype nodetype, tmmxtype kind, bool saturation) {
  // `A_NONE` marks a combination without an instruction and is turned into the internal error at
  // the end. Wrapping sums are the same for signed and unsigned elements, saturating ones are not:
  // for unsigned bytes 200 + 100 gives 44 with `PADDB` and 255 with `PADDUSB`. MMX has no
  // saturating 32-bit form.
  TAsmOp op = A_NONE;
  switch (nodetype) {
    case addn:
      switch (kind) {
        case mmxu8bit: op = saturation ? A_PADDUSB : A_PADDB; break;
        case mmxs8bit: op = saturation ? A_PADDSB : A_PADDB; break;
        case mmxu16bit: op = saturation ? A_PADDUSW : A_PADDW; break;
        case mmxs16bit: op = saturation ? A_PADDSW : A_PADDW; break;
        case mmxu32bit:
        case mmxs32bit: op = saturation ? A_NONE : A_PADDD; break;
        default: break;
      }
      break;
    case subn:
      switch (kind) {
        case mmxu8bit: op = saturation ? A_PSUBUSB : A_PSUBB; break;
        case mmxs8bit: op = saturation ? A_PSUBSB : A_PSUBB; break;
        case mmxu16bit: op = saturation ? A_PSUBUSW : A_PSUBW; break;
        case mmxs16bit: op = saturation ? A_PSUBSW : A_PSUBW; break;
        case mmxu32bit:
        case mmxs32bit: op = saturation ? A_NONE : A_PSUBD; break;
        default: break;
      }
      break;
    case muln:
      // `PMULLW` keeps the low 16 bits of each product, which are equal for signed and unsigned
      // elements: 300 * 300 = 90000 leaves 24464. The saturation switch has no effect here.
      if (kind == mmxu16bit || kind == mmxs16bit) op = A_PMULLW;
      break;
    // The bitwise operators act on all 64 bits alike, so the element kind is not looked at.
    case orn: op = A_POR; break;
    case xorn: op = A_PXOR; break;
    case andn: op = A_PAND; break;
    default: report_internal_error(2003042214);
  }
  if (op == A_NONE) report_internal_error(201408201);
  return op;
}

// MOVQ of an MMX register variable or of memory into the register
// (`error` for any other location).
void nx86float_mmx_load(const tlocation& loc, TRegister r, aint error) {
  // `LOC_MMXREGISTER` is not accepted: both callers get here only after ruling that kind out.
  if (loc.kind == LOC_CMMXREGISTER)
    nx86float_append(taicpu::create_with_two_registers(A_MOVQ, S_NO, loc.register_, r));
  else if (is_memory_kind(loc.kind))
    nx86float_append(taicpu::create_with_reference_then_register(A_MOVQ, S_NO, nx86float_encodable(loc.reference), r));
  else
    report_internal_error(error);
}

// op source, r for an MMX register variable or memory as the source.
void nx86float_mmx_operation(TAsmOp op, const tlocation& source, TRegister r, aint error) {
  // The result replaces the old value of `r`, which is the first operand: for a subtraction r := r
  // - source.
  if (source.kind == LOC_CMMXREGISTER || source.kind == LOC_MMXREGISTER)
    nx86float_append(taicpu::create_with_two_registers(op, S_NO, source.register_, r));
  else if (is_memory_kind(source.kind))
    nx86float_append(taicpu::create_with_reference_then_register(op, S_NO, nx86float_encodable(source.reference), r));
  else
    report_internal_error(error);
}

}  // namespace

// ---------------------------------------------------------------------------
// Fused multiply-add

bool tx86addnode::fused_multiply_add_available() {
  // The result type decides as well as the processor: a result computed on the x87 stack gives
  // false even where FMA exists, since those instructions work on vector registers.
  return nx86float_in_vector_registers(resultdef) &&
         x86_cpu_capabilities[current_settings.cpu_type].contains(CPUX86_HAS_FMA);
}

// ---------------------------------------------------------------------------
// Flags

TResFlags tx86addnode::float_result_flags() {
  // One table serves x87 and SSE because `COMISS`, `FCOMIP` and the `FCOMPP`/`SAHF` route all
  // leave "below" in the carry flag and "equal" in the zero flag. A set flag means the right
  // operand was compared with the left, so the relation is mirrored, not negated: a < b becomes b
  // > a and yields `F_FA`. Equality needs no mirroring.
  const bool swapped = flags.contains(nf_swapped);
  switch (nodetype) {
    case equaln: return F_FE;
    case unequaln: return F_FNE;
    case ltn: return swapped ? F_FA : F_FB;
    case lten: return swapped ? F_FAE : F_FBE;
    case gtn: return swapped ? F_FB : F_FA;
    case gten: return swapped ? F_FBE : F_FAE;
    default: report_internal_error(swapped ? 2014031402 : 2014031403);
  }
}

// ---------------------------------------------------------------------------
// Operands on the x87 stack

void tx86addnode::x87_operands_to_stack() {
  // The rule in every path is that `nf_swapped` is toggled exactly when the right operand ends in
  // st(0). With neither operand loaded, right goes first and left lands on top, so nothing is
  // toggled. With left already there, loading right puts right on top. The flag is toggled, not
  // set, because it may already record an earlier exchange of the children.
  if (!nx86float_on_stack(right)) {
    nx86float_load_onto_stack(right);
    if (!nx86float_on_stack(left)) nx86float_load_onto_stack(left);
    else toggle_node_flag(this, nf_swapped);
  } else if (!nx86float_on_stack(left)) {
    nx86float_load_onto_stack(left);
  } else {
    // Both were left on the stack by their own code, the right one last and therefore on top.
    toggle_node_flag(this, nf_swapped);
  }
}

// Keeps the same rule as `x87_operands_to_stack`: `nf_swapped` is toggled exactly when st(0) ends
// up holding the right operand, whether the other one is in st(1) or in memory. The caller must
// therefore read the flag only after this call.
tnode* tx86addnode::x87_operands_with_memory_operand() {
  TAsmList* list = nx86float_list();
  // x87 instructions cannot read vector registers, so such operands are spilled first. They then
  // pass the memory checks below like any other memory operand.
  if (is_mm_register_kind(left->location.kind))
    current_hlcg->force_location_into_memory(list, left->location, left->resultdef);
  if (is_mm_register_kind(right->location.kind))
    current_hlcg->force_location_into_memory(list, right->location, right->resultdef);
  tnode* memory_operand = nullptr;
  // Counted after the spills and before any load; the cases below rely on this initial state.
  const int on_stack = (nx86float_on_stack(left) ? 1 : 0) + (nx86float_on_stack(right) ? 1 : 0);
  switch (on_stack) {
    case 0:
      // The right operand is loaded and the left one stays in memory if it is a single or double.
      // For 7.0 - 2.0, st(0) is 2.0, the flag is toggled and `FSUBR` computes 7.0 - 2.0 = 5.0.
      nx86float_load_onto_stack(right);
      if (!is_memory_kind(left->location.kind)) report_internal_error(2013090803);
      if (nx86float_memory_operand_size(left->location.size)) {
        memory_operand = left;
        toggle_node_flag(this, nf_swapped);
      } else {
        // An extended value has no arithmetic form with a memory operand. Loading it second puts
        // left on top, so the flag stays as it was.
        nx86float_load_onto_stack(left);
      }
      break;
    case 1: {
      tnode* other = nx86float_on_stack(left) ? right : left;
      if (!is_memory_kind(other->location.kind)) report_internal_error(2013090801);
      if (nx86float_memory_operand_size(other->location.size)) {
        memory_operand = other;
        // With left in memory the stack holds right, hence the toggle. With right in memory st(0)
        // is already the left operand.
        if (other == left) toggle_node_flag(this, nf_swapped);
      } else {
        nx86float_load_onto_stack(other);
        // The operand just loaded is on top, so the toggle is due when that is the right one, the
        // opposite of the test in the memory case.
        if (other == right) toggle_node_flag(this, nf_swapped);
      }
      break;
    }
    case 2:
      toggle_node_flag(this, nf_swapped);
      break;
    default:
      report_internal_error(2013090802);
  }
  return memory_operand;
}

// ---------------------------------------------------------------------------
// Arithmetic

void tx86addnode::generate_float_op() {
  if (nx86float_in_vector_registers(resultdef)) {
    if (x86_avx_available()) generate_avx_float_op();
    else generate_sse_float_op();
    return;
  }
  TAsmList* list = nx86float_list();
  generate_operands();
  tnode* memory_operand = x87_operands_with_memory_operand();
  // Read after the helper, which may have toggled the flag. Sums and products ignore it;
  // differences and quotients need it to choose the reversed form.
  const bool swapped = flags.contains(nf_swapped);
  const bool memory = memory_operand != nullptr;
  TAsmOp op = A_NONE;
  switch (nodetype) {
    case addn: op = memory ? A_FADD : A_FADDP; break;
    case muln: op = memory ? A_FMUL : A_FMULP; break;
    case subn: op = swapped ? (memory ? A_FSUBR : A_FSUBRP) : (memory ? A_FSUB : A_FSUBP); break;
    case slashn: op = swapped ? (memory ? A_FDIVR : A_FDIVRP) : (memory ? A_FDIV : A_FDIVP); break;
    default: report_internal_error(2003042214);
  }
  if (memory) {
    // The operand size suffix must match the memory operand, not the result type: a single operand
    // may take part in a wider computation.
    emit_x86_reference(op, memory_operand->location.size == OS_F32 ? S_FS : S_FL, memory_operand->location.reference);
    release_location_temp(list, memory_operand->location);
  } else {
    // The popping form consumes one of the two stack entries, so the tracked depth goes down by
    // one. In the memory form nothing is popped and the depth stays. Either way the result is
    // alone in st(0).
    nx86float_append(taicpu::create_with_two_registers(op, S_NO, NR_ST, nx86float_st1));
    nx86float_cg()->decrement_fpu_stack_depth();
  }
  clear_location(location, LOC_FPUREGISTER, tcgsize_of_type(resultdef));
  location.register_ = NR_ST;
}

namespace {

// The first steps of the SSE and AVX forms, after the operands are
// generated: with both operands on the x87 stack st(0) holds the right one;
// nf_swapped then tells that, and an exchange of the stack or of the
// children puts the operands back in source order.
void nx86float_operands_in_source_order(tx86addnode* node) {
  // For a - b with both on the stack and the children in source order, the flag goes from off to
  // on and `FXCH` brings a to the top. If the children were already exchanged, right is a and on
  // top: the flag goes off and no instruction is needed.
  if (nx86float_on_stack(node->left) && nx86float_on_stack(node->right)) toggle_node_flag(node, nf_swapped);
  if (!node->flags.contains(nf_swapped)) return;
  // `FXCH` leaves `nf_swapped` set, so the callers test the flag again before a subtraction or
  // division. The exchanged left child then takes the value from st(0), which is the source left
  // operand.
  if (nx86float_on_stack(node->left) && nx86float_on_stack(node->right))
    nx86float_append(taicpu::create_without_operands(A_FXCH, S_NO));
  else
    node->swap_operands();
}

}  // namespace

void tx86addnode::generate_sse_float_op() {
  TAsmList* list = nx86float_list();
  // The horizontal add and subtract exist from SSE3 on. Both operands have to be squares, since
  // the packed product multiplies the register by itself.
  const bool squares = current_settings.fpu_type >= fpu_sse3 && nx86float_in_vector_registers(resultdef) &&
                       (nodetype == addn || nodetype == subn) && nx86float_is_sqr(left) && nx86float_is_sqr(right);
  // Must precede `generate_operands`, so that code is generated for x and y and not for their
  // squares.
  if (squares) {
    nx86float_unwrap_sqr(left);
    nx86float_unwrap_sqr(right);
  }
  generate_operands();
  nx86float_operands_in_source_order(this);
  const topcg op = nx86float_operation(nodetype);
  clear_location(location, LOC_MMREGISTER, tcgsize_of_type(resultdef));
  TRegister r = NR_NO;

  if (squares) {
    // r := (a, b), squared element by element, and the two squares added
    // or subtracted horizontally into the low element.
    if (flags.contains(nf_swapped)) swap_operands();
    // Left is copied if it is a register variable because its register is overwritten below; right
    // is only read and may stay where it is.
    nx86float_into_vector_register(left, false);
    nx86float_into_vector_register(right, true);
    // The result size is saved because taking over left's location replaces it.
    const TCgSize size = location.size;
    location = left->location;
    location.size = size;
    r = location.register_;
    const TRegister b = right->location.register_;
    if (is_double_type(resultdef)) {
      // With a = 3 and b = 4 the register becomes (3, 4), then (9, 16), and the horizontal step
      // leaves 25 in the low element, or 9 - 16 = -7 for a difference.
      nx86float_append(taicpu::create_with_constant_then_two_registers(A_SHUFPD, S_NO, 0, b, r));
      nx86float_append(taicpu::create_with_two_registers(A_MULPD, S_NO, r, r));
      nx86float_append(taicpu::create_with_two_registers(nodetype == addn ? A_HADDPD : A_HSUBPD, S_NO, r, r));
    } else {
      // Interleaving gives (a, b, ?, ?), where the upper half comes from whatever the registers
      // held. `SHUFPD` copies the low half over it, giving (a, b, a, b), so `MULPS` never works on
      // those leftovers.
      nx86float_append(taicpu::create_with_two_registers(A_UNPCKLPS, S_NO, b, r));
      nx86float_append(taicpu::create_with_constant_then_two_registers(A_SHUFPD, S_NO, 0, r, r));
      nx86float_append(taicpu::create_with_two_registers(A_MULPS, S_NO, r, r));
      nx86float_append(taicpu::create_with_two_registers(nodetype == addn ? A_HADDPS : A_HSUBPS, S_NO, r, r));
    }
  } else if (right->location.kind == LOC_MMREGISTER && (op == OP_ADD || op == OP_MUL)) {
    // r starts as the right operand and the left one is applied to it, which is correct only for
    // the commutative operators tested above. The copy keeps right's own register unchanged.
    r = current_cg->new_mm_register(list, location.size);
    current_cg->move_mm_register_to_register(list, right->location.size, location.size, right->location.register_, r,
                                             scalar_move_shuffle);
    if (is_fpu_register_kind(left->location.kind)) nx86float_store_from_stack(left);
    current_cg->mm_operation_location_register(list, op, location.size, left->location, r, scalar_move_shuffle);
  } else {
    // From here left must be the minuend or dividend, because r := left is followed by r := r op
    // right. With both on the x87 stack the store of left also has to come first, as its value is
    // on top.
    if (flags.contains(nf_swapped)) swap_operands();
    if (is_fpu_register_kind(left->location.kind)) nx86float_store_from_stack(left);
    r = current_cg->new_mm_register(list, location.size);
    current_cg->load_location_to_mm_register(list, location.size, left->location, r, scalar_move_shuffle);
    if (is_fpu_register_kind(right->location.kind)) nx86float_store_from_stack(right);
    current_cg->mm_operation_location_register(list, op, location.size, right->location, r, scalar_move_shuffle);
  }
  location.register_ = r;
  release_location_temp(list, left->location);
  release_location_temp(list, right->location);
}

void tx86addnode::generate_avx_float_op() {
  TAsmList* list = nx86float_list();
  generate_operands();
  nx86float_operands_in_source_order(this);
  const topcg op = nx86float_operation(nodetype);
  clear_location(location, LOC_MMREGISTER, tcgsize_of_type(resultdef));
  TRegister r = NR_NO;
  // Tested after `generate_operands`, so the constant's location exists but is not read by the
  // addition. Doubling is exact in binary floating point, so x + x equals x * 2.0.
  const bool left_two = nodetype == muln && nx86float_is_two(left);
  if (nodetype == muln && (nx86float_is_two(right) || left_two)) {
    // x * 2.0 is x + x.
    tnode* x = left_two ? right : left;
    r = current_cg->new_mm_register(list, x->location.size);
    nx86float_into_vector_register(x, true);
    current_cg->mm_operation_register_register_to_register(list, OP_ADD, location.size, x->location.register_,
                                                           x->location.register_, r, scalar_move_shuffle);
  } else if (right->location.kind == LOC_MMREGISTER && (op == OP_ADD || op == OP_MUL)) {
    // The AVX form writes to a separate register, so right's register is only read and no copy is
    // needed as in the SSE form.
    r = current_cg->new_mm_register(list, left->location.size);
    if (is_fpu_register_kind(left->location.kind)) nx86float_store_from_stack(left);
    current_cg->mm_operation_location_register_to_register(list, op, location.size, left->location,
                                                           right->location.register_, r, scalar_move_shuffle);
  } else {
    if (flags.contains(nf_swapped)) swap_operands();
    // Left may stay in a register variable since the result goes to r. It is fetched before right
    // is stored because, with both on the x87 stack, it is the one on top.
    nx86float_into_vector_register(left, true);
    r = current_cg->new_mm_register(list, left->location.size);
    if (is_fpu_register_kind(right->location.kind)) nx86float_store_from_stack(right);
    current_cg->mm_operation_location_register_to_register(list, op, location.size, right->location,
                                                           left->location.register_, r, scalar_move_shuffle);
  }
  location.register_ = r;
  release_location_temp(list, left->location);
  release_location_temp(list, right->location);
}

// ---------------------------------------------------------------------------
// Comparisons

void tx86addnode::generate_float_compare() {
  // The operand types decide, not the result type: a comparison delivers a condition instead of a
  // float.
  if (nx86float_in_vector_registers(left->resultdef) || nx86float_in_vector_registers(right->resultdef)) {
    generate_sse_float_compare();
    return;
  }
  TAsmList* list = nx86float_list();
  generate_operands();
  x87_operands_to_stack();
  tcgx86* cg = nx86float_cg();
  // `FCOMPP` sets only the x87 status word. `FNSTSW` copies that to AX and `SAHF` moves AH into
  // the processor flags. AX is reserved across the sequence so that no live value is lost.
  if (current_settings.cpu_type < cpu_Pentium2) {
    nx86float_append(taicpu::create_without_operands(A_FCOMPP, S_NO));
    // `FCOMPP` pops both operands, hence two decrements.
    cg->decrement_fpu_stack_depth();
    cg->decrement_fpu_stack_depth();
    cg->reserve_cpu_register(list, NR_AX);
    nx86float_append(taicpu::create_with_register(A_FNSTSW, S_NO, NR_AX));
    nx86float_append(taicpu::create_without_operands(A_SAHF, S_NO));
    cg->release_cpu_register(list, NR_AX);
  } else {
    // `FCOMIP` writes the processor flags directly but pops one operand only. `FSTP` of st(0) onto
    // itself discards the other and leaves those flags untouched.
    nx86float_append(taicpu::create_with_two_registers(A_FCOMIP, S_NO, nx86float_st1, NR_ST0));
    nx86float_append(taicpu::create_with_register(A_FSTP, S_NO, NR_ST0));
    cg->decrement_fpu_stack_depth();
    cg->decrement_fpu_stack_depth();
  }
  clear_location(location, LOC_FLAGS, OS_NO);
  location.resflags = float_result_flags();
}

void tx86addnode::generate_sse_float_compare() {
  TAsmList* list = nx86float_list();
  const bool avx = x86_avx_available();
  TAsmOp op = A_NONE;
  // The left type alone selects the instruction, so the right operand must have the same
  // precision: `COMISS` reads 4 bytes of a memory operand, `COMISD` reads 8.
  if (is_single_type(left->resultdef)) op = avx ? A_VCOMISS : A_COMISS;
  else if (is_double_type(left->resultdef)) op = avx ? A_VCOMISD : A_COMISD;
  else report_internal_error(200402222);
  generate_operands();
  clear_location(location, LOC_FLAGS, OS_NO);
  // Stored in stack order: with both on the stack the right one is on top.
  if (nx86float_on_stack(left) && nx86float_on_stack(right)) nx86float_store_from_stack(right);
  // If both were on the stack, right is already stored and left has moved up to st(0). The next
  // line handles the case where only right was there.
  if (is_fpu_register_kind(left->location.kind)) nx86float_store_from_stack(left);
  if (is_fpu_register_kind(right->location.kind)) nx86float_store_from_stack(right);
  if (is_mm_register_kind(right->location.kind)) {
    // Compares right with left: the condition is the other way round.
    if (is_mm_register_kind(left->location.kind))
      nx86float_append(taicpu::create_with_two_registers(op, S_NO, left->location.register_,
                                                         right->location.register_));
    else if (is_memory_kind(left->location.kind))
      nx86float_append(taicpu::create_with_reference_then_register(op, S_NO, nx86float_encodable(left->location.reference),
                                                                   right->location.register_));
    else
      report_internal_error(200402221);
    // For 1.0 < 2.0 with right in a register, 2.0 is compared with 1.0 and the answer is "above".
    // The toggle makes `float_result_flags` return `F_FA`, so it has to happen before that call.
    toggle_node_flag(this, nf_swapped);
  } else {
    // Right is in memory here, so left has to be the register operand. It may stay in a register
    // variable, as the comparison only reads it.
    nx86float_into_vector_register(left, true);
    if (is_memory_kind(right->location.kind))
      nx86float_append(taicpu::create_with_reference_then_register(
          op, S_NO, nx86float_encodable(right->location.reference), left->location.register_));
    else
      report_internal_error(200402223);
  }
  location.resflags = float_result_flags();
  release_location_temp(list, left->location);
  release_location_temp(list, right->location);
}

// ---------------------------------------------------------------------------
// MMX and SSE vectors

#if defined(QXC_CPU_I386)
void tx86addnode::generate_mmx_op() {
  TAsmList* list = nx86float_list();
  generate_operands();
  clear_location(location, LOC_MMXREGISTER, tcgsize_of_type(resultdef));
  const TAsmOp op = nx86float_mmx_opcode(nodetype, vector_element_code_of_array(left->resultdef),
                                         localswitches.contains(cs_mmx_saturation));
  // Left must end in a temporary MMX register, because the operation overwrites it with the
  // result.
  if (left->location.kind != LOC_MMXREGISTER) {
    if (right->location.kind == LOC_MMXREGISTER) {
      // Only the locations change places, not the children; the toggled flag keeps the source
      // order known for a subtraction.
      swap_locations(left->location, right->location);
      toggle_node_flag(this, nf_swapped);
    } else {
      // A register variable is copied as well, otherwise the operation would change the variable.
      // The old location's temporary is released before the location is cleared, since the
      // reference would be lost afterwards.
      const TRegister r = nx86float_cg()->new_mmx_register(list);
      nx86float_mmx_load(left->location, r, 200203245);
      release_location_temp(list, left->location);
      clear_location(left->location, LOC_MMXREGISTER, location.size);
      left->location.register_ = r;
    }
  }
  // Evaluated after the possible exchange above. The other operators on this path are commutative,
  // so only a subtraction cares about the order.
  const bool reversed = nodetype == subn && flags.contains(nf_swapped);
  if (right->location.kind != LOC_MMXREGISTER) {
    if (reversed) {
      // t := right - left in a fresh register.
      const TRegister t = nx86float_cg()->new_mmx_register(list);
      // For 9 - 4 with 9 in memory and 4 in a register, the exchange made left 4 and right 9. t
      // receives 9 and the subtraction of left leaves 5.
      nx86float_mmx_load(right->location, t, 200203247);
      nx86float_append(taicpu::create_with_two_registers(op, S_NO, left->location.register_, t));
      location.register_ = t;
    } else {
      nx86float_mmx_operation(op, right->location, left->location.register_, 200203246);
      location.register_ = left->location.register_;
    }
  } else if (reversed) {
    // The difference is formed in right's register. Exchanging the locations then makes left the
    // result holder, as in the other register case.
    nx86float_append(taicpu::create_with_two_registers(op, S_NO, left->location.register_, right->location.register_));
    swap_locations(left->location, right->location);
    toggle_node_flag(this, nf_swapped);
    location.register_ = left->location.register_;
  } else {
    nx86float_append(taicpu::create_with_two_registers(op, S_NO, right->location.register_, left->location.register_));
    location.register_ = left->location.register_;
  }
  release_location_temp(list, right->location);
}
#endif

void tx86addnode::generate_vector_op() {
  TAsmList* list = nx86float_list();
  generate_operands();
  // Puts the children in source order, so the code below can treat left as the first operand
  // without looking at the flag.
  if (flags.contains(nf_swapped)) swap_operands();
  const topcg op = [this] {
    switch (nodetype) {
      case addn: return OP_ADD;
      case muln: return OP_MUL;
      case subn: return OP_SUB;
      case slashn: return OP_DIV;
      default: report_internal_error(200610071);
    }
  }();
  if (!is_vector_register_array_type(left->resultdef)) report_internal_error(200610072);
  clear_location(location, LOC_MMREGISTER, tcgsize_of_type(resultdef));
  auto* element = static_cast<tfloatdef*>(static_cast<tarraydef*>(left->resultdef)->element_def);
  // The element size, not that of the whole vector, selects the packed instruction: an array of
  // four singles uses the size of one single.
  const TCgSize size = float_type_tcgsize[element->float_kind];
  // The packed SSE instructions fault on memory that is not 16-aligned.
  const auto misaligned = [](const tlocation& loc) { return is_memory_kind(loc.kind) && loc.reference.alignment != 16; };
  if (right->location.kind == LOC_MMREGISTER && (op == OP_ADD || op == OP_MUL)) {
    // Any alignment other than exactly 16 counts as misaligned, so even a 32-aligned operand is
    // loaded first.
    if (misaligned(left->location)) force_location_into_vector_register(list, left->location, true);
    // Right's register is overwritten and becomes the result, which works for sums and products
    // only.
    location.register_ = right->location.register_;
    current_cg->mm_operation_location_register(list, op, size, left->location, location.register_, nullptr);
  } else {
    // Loaded without permission to stay in a register variable, because the operation writes its
    // result over left.
    force_location_into_vector_register(list, left->location, false);
    if (misaligned(right->location)) force_location_into_vector_register(list, right->location, true);
    location.register_ = left->location.register_;
    current_cg->mm_operation_location_register(list, op, size, right->location, location.register_, nullptr);
  }
  release_location_temp(list, right->location);
}

}  // namespace qxc
