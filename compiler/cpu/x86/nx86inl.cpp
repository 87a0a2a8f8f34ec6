// The x86 code generation of the floating-point intrinsics: on the x87
// register stack, or in SSE/AVX registers for the types that live there.
#include "cpu/x86/nx86inl.h"

#include <string>

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/tgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "ncg/pass_2.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/nmat.h"
#include "nodes/ninl_ordinal_helpers.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Inline floating-point intrinsics are handled in two phases: a first pass either defers to the
// inherited version or records in expectloc where the result will be, and the matching generate
// method later emits the instructions and sets the node's location. Abs, Sqr and Sqrt read
// expectloc again to choose between the x87 stack and a vector register, so both phases must
// agree. Operands are generated first, and code_generation_failed is tested before their location
// is used. Instructions go to the current assembler list, and the methods here that push or pop
// the x87 stack explicitly must report it to the code generator's depth count.
TAsmList* nx86inl_list() { return current_asmdata->current_list; }
tcgx86* nx86inl_cg() { return static_cast<tcgx86*>(current_cg); }
void nx86inl_append(taicpu* instruction) { nx86inl_list()->append_item(instruction); }
// The instructions appended this way find their operands implicitly in st and st(1). Appending
// does not touch the tracked stack depth, so the caller adjusts it when the instruction pushes or
// pops.
void nx86inl_append_none(TAsmOp op) { nx86inl_append(taicpu::create_without_operands(op, S_NO)); }

bool nx86inl_is_float(const tdef* def) { return def != nullptr && def->def_kind == floatdef; }

// A type that is no float yields s64comp, which matches neither s32real nor s64real. Tests for
// single or double therefore fail for it without a separate null or kind check.
tfloattype nx86inl_float_kind(tdef* def) {
  return nx86inl_is_float(def) ? static_cast<tfloatdef*>(def)->float_kind : s64comp;
}

// The kind test comes first because the cast to tfloatdef is valid for a floatdef alone; null is
// answered with false as well.
bool nx86inl_in_vector_registers(tdef* def) {
  return nx86inl_is_float(def) && floats_in_vector_registers(static_cast<tfloatdef*>(def));
}

// The scalar SSE, AVX and FMA instructions used below exist in an ss and an sd form, so this test
// guards the inline paths of Int, Frac and fused multiply-add.
bool nx86inl_single_or_double(tdef* def) {
  const tfloattype kind = nx86inl_float_kind(def);
  return kind == s32real || kind == s64real;
}

// The x87 transcendental instructions compute in extended precision only:
// they are used where the preferred real type is extended.
bool nx86inl_transcendental_inline() { return best_real_type != nullptr && best_real_type->float_kind == s80real; }

// The comparison relies on the order of the fpu_type enumerators: every value from fpu_sse41
// upward is taken to include the rounding instructions.
bool nx86inl_has_sse41() { return current_settings.fpu_type >= fpu_sse41; }

// Fused multiply-add is looked up by processor type, not by fpu_type as SSE4.1 is; the first pass
// and generate_fma both ask here, so they reach the same answer.
bool nx86inl_has_fma() { return x86_cpu_capabilities[current_settings.cpu_type].contains(CPUX86_HAS_FMA); }

// Accepts a temporary register (LOC_MMREGISTER) as well as a variable's register
// (LOC_CMMREGISTER). It says that the value can be read from there, not that the register may be
// overwritten.
bool nx86inl_in_mm_register(const tlocation& loc) {
  return loc.kind == LOC_MMREGISTER || loc.kind == LOC_CMMREGISTER;
}

// Updates the node's own location, so callers read the register from node->location afterwards.
// Pass may_stay as false when the register will be modified, as otherwise a variable's own
// register could be changed.
void nx86inl_force_into_mm_register(tnode* node, bool may_stay) {
  tdef* def = node->resultdef;
  current_hlcg->force_location_into_mm_register(nx86inl_list(), node->location, def, may_stay);
}

// Stops with the caller's error number for any kind besides single and double, so a missing type
// test in a first pass shows up here and not as a wrong opcode.
TAsmOp nx86inl_pick(tfloattype kind, TAsmOp single_op, TAsmOp double_op, std::uint32_t error) {
  if (kind == s32real) return single_op;
  if (kind == s64real) return double_op;
  report_internal_error(error);
}

// The 64-bit integer result of Round and Trunc: a new temporary of the
// result type's size and alignment.
void nx86inl_integer_result_temp(TAsmList* list, tlocation& location, tdef* def) {
  // The same alignment is given to the reference and to the temporary behind it. The reference is
  // cleared first, because allocate_temp then fills in where the temporary lies.
  const std::uint8_t alignment = static_cast<std::uint8_t>(def->natural_alignment());
  clear_reference_location(location, LOC_REFERENCE, OS_S64, alignment, {});
  current_tg->allocate_temp(list, def->byte_size(), alignment, tt_normal, location.reference);
}

}  // namespace

// ---------------------------------------------------------------------------
// Simplification

tnode* tx86inlinenode::try_simplify(bool after_first_pass) {
  // Frac keeps the operand's precision as Int does: both are exact in it.
  if ((inlinenumber == in_int_real || inlinenumber == in_frac_real) && nx86inl_has_sse41() && left != nullptr) {
    // Held as a reference to the slot in the argument chain, so that assigning to it below
    // replaces the operand in the tree itself.
    tnode*& argument = single_argument_slot(left);
    // A conversion carrying nf_explicit is left in place; only an implicit one may be dropped.
    if (argument != nullptr && argument->nodetype == typeconvn && !argument->flags.contains(nf_explicit)) {
      auto* conversion = static_cast<ttypeconvnode*>(argument);
      tnode* inner = conversion->left;
      if (inner != nullptr && nx86inl_single_or_double(inner->resultdef) && resultdef != inner->resultdef) {
        // The inner operand is detached before the conversion is deleted, otherwise the deletion
        // would take the operand with it. From here until the slot is reassigned, inner is the
        // sole pointer to it.
        conversion->left = nullptr;
        delete argument;
        argument = inner;
        // Copied after the slot was changed, so the copy already holds the bare operand. For Int
        // of a single s that was converted to extended, the copy becomes Int(s) of type single,
        // and the type check then runs again with that type.
        tnode* result = copy_node();
        result->resultdef = inner->resultdef;
        check_types_in_place(result);
        return result;
      }
    }
  }
  return tcginlinenode::try_simplify(after_first_pass);
}

// ---------------------------------------------------------------------------
// First passes

tnode* tx86inlinenode::first_pass_pi() {
  // The same pattern serves ArcTan, Ln, Cos and Sin: the inherited first pass takes over unless
  // extended is the preferred real type, and LOC_FPUREGISTER announces that the matching generate
  // method leaves its result in st.
  if (!nx86inl_transcendental_inline()) return tcginlinenode::first_pass_pi();
  expectloc = LOC_FPUREGISTER;
  return nullptr;
}
tnode* tx86inlinenode::first_pass_arctan_real() {
  if (!nx86inl_transcendental_inline()) return tcginlinenode::first_pass_arctan_real();
  expectloc = LOC_FPUREGISTER;
  return nullptr;
}
tnode* tx86inlinenode::first_pass_ln_real() {
  if (!nx86inl_transcendental_inline()) return tcginlinenode::first_pass_ln_real();
  expectloc = LOC_FPUREGISTER;
  return nullptr;
}
tnode* tx86inlinenode::first_pass_cos_real() {
  if (!nx86inl_transcendental_inline()) return tcginlinenode::first_pass_cos_real();
  expectloc = LOC_FPUREGISTER;
  return nullptr;
}
tnode* tx86inlinenode::first_pass_sin_real() {
  if (!nx86inl_transcendental_inline()) return tcginlinenode::first_pass_sin_real();
  expectloc = LOC_FPUREGISTER;
  return nullptr;
}

tnode* tx86inlinenode::first_pass_abs_real() {
  // This choice is what generate_abs_real later branches on, and Sqr and Sqrt work alike. No
  // helper call is needed in either case, since both register files have instructions for these
  // three.
  expectloc = nx86inl_in_vector_registers(resultdef) ? LOC_MMREGISTER : LOC_FPUREGISTER;
  return nullptr;
}
tnode* tx86inlinenode::first_pass_sqr_real() {
  expectloc = nx86inl_in_vector_registers(resultdef) ? LOC_MMREGISTER : LOC_FPUREGISTER;
  return nullptr;
}
tnode* tx86inlinenode::first_pass_sqrt_real() {
  expectloc = nx86inl_in_vector_registers(resultdef) ? LOC_MMREGISTER : LOC_FPUREGISTER;
  return nullptr;
}

tnode* tx86inlinenode::first_pass_round_real() {
  // The hook runs before anything else, so a derived class can alter the operand before its
  // location matters.
  adjust_round_trunc_operand();
  expectloc = LOC_REFERENCE;
  return nullptr;
}
tnode* tx86inlinenode::first_pass_trunc_real() {
  adjust_round_trunc_operand();
  // The test follows the hook, so the operand has been adjusted for the inherited version too.
  // When that version is chosen, its own expectloc stands.
  if (current_settings.optimizer_switches.contains(cs_opt_size)) return tcginlinenode::first_pass_trunc_real();
  expectloc = LOC_REFERENCE;
  return nullptr;
}

tnode* tx86inlinenode::first_pass_frac_real() {
  // Both conditions are needed: roundss and roundsd came with SSE4.1, and they have no form for
  // extended or the other real types.
  if (!nx86inl_has_sse41() || !nx86inl_single_or_double(resultdef)) return tcginlinenode::first_pass_frac_real();
  // Called on the inline path only, unlike in Round and Trunc, where the hook runs in every case.
  adjust_round_trunc_operand();
  expectloc = LOC_MMREGISTER;
  return nullptr;
}
tnode* tx86inlinenode::first_pass_int_real() {
  if (!nx86inl_has_sse41() || !nx86inl_single_or_double(resultdef)) return tcginlinenode::first_pass_int_real();
  expectloc = LOC_MMREGISTER;
  return nullptr;
}

tnode* tx86inlinenode::first_pass_fma() {
  // Without the capability or for another real type the inherited first pass decides; generate_fma
  // treats a missing capability as an internal error.
  if (!nx86inl_has_fma() || !nx86inl_single_or_double(resultdef)) return tcginlinenode::first_pass_fma();
  expectloc = LOC_MMREGISTER;
  return nullptr;
}

// A derived class overrides this to change the operand; the first passes call it virtually and
// expect no result.
void tx86inlinenode::adjust_round_trunc_operand() {}

// ---------------------------------------------------------------------------
// Operands

void tx86inlinenode::load_operand_onto_x87_stack(tnode* operand) {
  TAsmList* list = nx86inl_list();
  if (operand == nullptr) report_internal_error(309991);
  generate_node_code(operand);
  if (code_generation_failed) return;
  const TCgSize size = operand->location.size;
  // A float result takes the size of its own type. Round and Trunc have an integer result, so for
  // them the operand's size is kept until they replace the location with their temporary.
  clear_location(location, LOC_FPUREGISTER, nx86inl_is_float(resultdef) ? tcgsize_of_type(resultdef) : size);
  location.register_ = NR_ST;
  switch (operand->location.kind) {
    // A temporary x87 value already lies in st after its generation, so nothing has to be moved.
    case LOC_FPUREGISTER: break;
    // A register variable must keep its value, so it is copied to the top of the stack, where the
    // following instruction may overwrite it.
    case LOC_CFPUREGISTER:
      current_cg->move_fpu_register_to_register(list, size, size, operand->location.register_, NR_ST);
      break;
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER: {
      // The result size is saved because the whole location is overwritten by the operand's while
      // the value is moved from the vector register to the x87 stack; afterwards it is put back.
      const TCgSize result_size = location.size;
      location = operand->location;
      current_hlcg->force_location_into_fpu_register(list, location, operand->resultdef, false);
      location.size = result_size;
      break;
    }
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      current_cg->load_reference_to_fpu_register(list, size, size, operand->location.reference, NR_ST);
      // The temporary is given back only after the load was emitted, as its memory could otherwise
      // be reused while still being read.
      release_location_temp(list, operand->location);
      break;
    default: report_internal_error(309991);
  }
}

bool tx86inlinenode::load_operand_into_new_mm_register() {
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2026122772);
  generate_node_code(operand);
  if (code_generation_failed) return false;
  // The operand is only read by the callers, and the result gets a register of its own, so a
  // variable's register may be used directly without a copy.
  nx86inl_force_into_mm_register(operand, true);
  clear_location(location, LOC_MMREGISTER, operand->location.size);
  // The new register holds nothing yet; the caller must write it. The operand's register is found
  // in argument_value(0)->location.
  location.register_ = current_cg->new_mm_register(nx86inl_list(), location.size);
  return true;
}

// ---------------------------------------------------------------------------
// x87 functions

void tx86inlinenode::generate_pi() {
  clear_location(location, LOC_FPUREGISTER, tcgsize_of_type(resultdef));
  location.register_ = NR_ST;
  nx86inl_append_none(A_FLDPI);
  // fldpi pushes a value without an operand having been loaded, so the depth grows by one and
  // stays so for the result.
  nx86inl_cg()->increment_fpu_stack_depth();
}

// arctan(x / 1)
void tx86inlinenode::generate_arctan_real() {
  load_operand_onto_x87_stack(argument_value(0));
  if (code_generation_failed) return;
  nx86inl_append_none(A_FLD1);
  // With 1 pushed, st holds 1 and st(1) holds x. fpatan computes the arctangent of st(1)/st, pops
  // once and leaves the result in st, so the depth ends where it was after loading x.
  nx86inl_cg()->increment_fpu_stack_depth();
  nx86inl_append_none(A_FPATAN);
  nx86inl_cg()->decrement_fpu_stack_depth();
}

// ln 2 * log2 x
void tx86inlinenode::generate_ln_real() {
  load_operand_onto_x87_stack(argument_value(0));
  if (code_generation_failed) return;
  nx86inl_append_none(A_FLDLN2);
  nx86inl_cg()->increment_fpu_stack_depth();
  // fyl2x computes st(1) * log2(st). After fldln2 the order is ln 2 in st and x in st(1), so the
  // two are exchanged first. For x = 8 this gives 0.6931 * 3 = 2.0794.
  nx86inl_append_none(A_FXCH);
  nx86inl_append_none(A_FYL2X);
  nx86inl_cg()->decrement_fpu_stack_depth();
}

void tx86inlinenode::generate_cos_real() {
  load_operand_onto_x87_stack(argument_value(0));
  if (code_generation_failed) return;
  // fcos replaces st by its result and neither pushes nor pops, so the depth needs no correction;
  // the same holds for fsin.
  nx86inl_append_none(A_FCOS);
}

void tx86inlinenode::generate_sin_real() {
  load_operand_onto_x87_stack(argument_value(0));
  if (code_generation_failed) return;
  nx86inl_append_none(A_FSIN);
}

// ---------------------------------------------------------------------------
// Abs, Sqr and Sqrt

void tx86inlinenode::generate_abs_real() {
  // Follows the decision of the first pass instead of testing the type again, so the result lands
  // where expectloc announced it.
  if (expectloc != LOC_MMREGISTER) {
    load_operand_onto_x87_stack(argument_value(0));
    if (code_generation_failed) return;
    nx86inl_append_none(A_FABS);
    return;
  }
  TAsmList* list = nx86inl_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2026122772);
  generate_node_code(operand);
  if (code_generation_failed) return;
  const bool avx = x86_avx_available();
  // Without AVX the mask is applied in place: a variable's register is
  // copied first.
  if (operand->location.kind != LOC_MMREGISTER) nx86inl_force_into_mm_register(operand, avx);
  // The three-operand form writes to a separate register, so the operand stays intact. Only kind,
  // size and register of the copied location are changed.
  if (avx) {
    location = operand->location;
    location.kind = LOC_MMREGISTER;
    location.size = tcgsize_of_type(resultdef);
    location.register_ = current_cg->new_mm_register(list, location.size);
  } else {
    // The two-operand form overwrites its destination, so the operand's register, a temporary by
    // now, becomes the result's register.
    location = operand->location;
  }
  const tfloattype kind = nx86inl_float_kind(resultdef);
  if (kind != s32real && kind != s64real) report_internal_error(200506081);
  // The mask must match the width of the type: it clears the sign bit, which is bit 31 of a single
  // and bit 63 of a double. The symbol is external and has to be provided at link time under the
  // target's C prefix.
  const char* mask_name = kind == s32real ? "KZR_ABSMASK_SINGLE" : "KZR_ABSMASK_DOUBLE";
  const std::string symbol_name = std::string(target_system.c_prefix.view()) + mask_name;
  treference mask;
  make_symbol_reference(mask, current_asmdata->reference_external_symbol(symbol_name, AT_DATA), 0, 4, {});
  // Brings the symbol's address into a form that can be encoded before it is used as a memory
  // operand; this may add instructions, so it must precede the masking one.
  nx86inl_cg()->simplify_reference_with_directness(list, mask, false);
  if (avx)
    nx86inl_append(taicpu::create_with_reference_then_two_registers(kind == s32real ? A_VANDPS : A_VANDPD, S_XMM, mask,
                                                                    operand->location.register_, location.register_));
  else
    nx86inl_append(
        taicpu::create_with_reference_then_register(kind == s32real ? A_ANDPS : A_ANDPD, S_XMM, mask, location.register_));
}

void tx86inlinenode::generate_sqr_real() {
  if (expectloc != LOC_MMREGISTER) {
    load_operand_onto_x87_stack(argument_value(0));
    if (code_generation_failed) return;
    // Multiplies st by itself in place, so the stack depth does not change and no second copy of
    // the operand is loaded.
    nx86inl_append(taicpu::create_with_two_registers(A_FMUL, S_NO, NR_ST, NR_ST));
    return;
  }
  TAsmList* list = nx86inl_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2026122772);
  generate_node_code(operand);
  if (code_generation_failed) return;
  clear_location(location, LOC_MMREGISTER, operand->location.size);
  location.register_ = current_cg->new_mm_register(list, location.size);
  // With three operands the source register is read twice and the product goes to the new
  // register, so even a variable's register can serve as the source.
  if (x86_avx_available()) {
    nx86inl_force_into_mm_register(operand, true);
    current_cg->mm_operation_register_register_to_register(list, OP_MUL, location.size, operand->location.register_,
                                                           operand->location.register_, location.register_,
                                                           scalar_move_shuffle);
    return;
  }
  if (operand->location.kind == LOC_FPUREGISTER || operand->location.kind == LOC_CFPUREGISTER)
    nx86inl_force_into_mm_register(operand, false);
  current_cg->load_location_to_mm_register(list, location.size, operand->location, location.register_,
                                           scalar_move_shuffle);
  // The value was first loaded into the result's register, since the two-operand multiplication
  // overwrites its destination; squaring the operand's own register would change a variable held
  // there.
  current_cg->mm_operation_register_register(list, OP_MUL, location.size, location.register_, location.register_,
                                             scalar_move_shuffle);
}

void tx86inlinenode::generate_sqrt_real() {
  if (expectloc != LOC_MMREGISTER) {
    load_operand_onto_x87_stack(argument_value(0));
    if (code_generation_failed) return;
    nx86inl_append_none(A_FSQRT);
    return;
  }
  if (!load_operand_into_new_mm_register()) return;
  const TRegister operand = argument_value(0)->location.register_;
  const tfloattype kind = nx86inl_float_kind(resultdef);
  // The first source of the AVX form supplies the upper bits of the destination. Passing the
  // operand twice avoids reading a register that is unrelated to the value.
  if (x86_avx_available())
    nx86inl_append(taicpu::create_with_three_registers(nx86inl_pick(kind, A_VSQRTSS, A_VSQRTSD, 200510031), S_NO,
                                                       operand, operand, location.register_));
  else
    nx86inl_append(taicpu::create_with_two_registers(nx86inl_pick(kind, A_SQRTSS, A_SQRTSD, 200510031), S_NO,
                                                     operand, location.register_));
}

// ---------------------------------------------------------------------------
// Round and Trunc: a 64-bit integer stored from the x87 stack

void tx86inlinenode::generate_round_real() {
  TAsmList* list = nx86inl_list();
  load_operand_onto_x87_stack(argument_value(0));
  if (code_generation_failed) return;
  // Must follow the operand's loading, which sets the node's location to st; done earlier, the
  // temporary's reference would be overwritten.
  nx86inl_integer_result_temp(list, location, resultdef);
  nx86inl_append(taicpu::create_with_reference(A_FISTP, S_IQ, location.reference));
  // fistp pops the value it stores, so the depth returns to what it was before the operand was
  // loaded.
  nx86inl_cg()->decrement_fpu_stack_depth();
  // Makes a pending unmasked x87 exception, such as one from a value outside the 64-bit range,
  // surface here and not at some later floating-point instruction.
  nx86inl_append_none(A_FWAIT);
}

void tx86inlinenode::generate_trunc_real() {
  TAsmList* list = nx86inl_list();
  // fisttp truncates whatever the current rounding mode is, so this path needs no change of the
  // control word. It pops like fistp.
  if (current_settings.fpu_type >= fpu_sse3) {
    load_operand_onto_x87_stack(argument_value(0));
    if (code_generation_failed) return;
    nx86inl_integer_result_temp(list, location, resultdef);
    nx86inl_append(taicpu::create_with_reference(A_FISTTP, S_IQ, location.reference));
    nx86inl_cg()->decrement_fpu_stack_depth();
    return;
  }
  // Rounding toward zero and 64-bit precision for the store only.
  treference new_cw;
  treference old_cw;
  // Two copies of the control word are needed: one is modified and loaded for the store, the other
  // stays untouched for restoring.
  current_tg->allocate_temp(list, 2, 2, tt_normal, new_cw);
  current_tg->allocate_temp(list, 2, 2, tt_normal, old_cw);
  nx86inl_append(taicpu::create_with_reference(A_FNSTCW, S_NO, new_cw));
  nx86inl_append(taicpu::create_with_reference(A_FNSTCW, S_NO, old_cw));
  // Setting bits by OR is enough because both two-bit fields, precision and rounding, need the
  // value 11. A control word of 0x027F becomes 0x0F7F, its exception masks unchanged.
  current_cg->operation_constant_reference(list, OP_OR, OS_16, 0x0F00, new_cw);
  load_operand_onto_x87_stack(argument_value(0));
  if (code_generation_failed) return;
  // Loaded only after the operand was generated, so the operand's own calculations still run with
  // the rounding and precision in force before.
  nx86inl_append(taicpu::create_with_reference(A_FLDCW, S_NO, new_cw));
  nx86inl_integer_result_temp(list, location, resultdef);
  nx86inl_append(taicpu::create_with_reference(A_FISTP, S_IQ, location.reference));
  nx86inl_cg()->decrement_fpu_stack_depth();
  // Restored directly after the store, so that later x87 code does not go on truncating. The
  // temporaries are released only after this reload has read old_cw.
  nx86inl_append(taicpu::create_with_reference(A_FLDCW, S_NO, old_cw));
  nx86inl_append_none(A_FWAIT);
  current_tg->release_temp(list, new_cw);
  current_tg->release_temp(list, old_cw);
}

// ---------------------------------------------------------------------------
// Int and Frac in vector registers (rounding immediate 3: toward zero)

void tx86inlinenode::generate_int_real() {
  if (!nx86inl_in_vector_registers(resultdef)) report_internal_error(2017052107);
  if (!load_operand_into_new_mm_register()) return;
  // The operand is read and the result written to the new register, so -2.75 in a variable's
  // register yields -2.0 without changing the variable.
  const TRegister operand = argument_value(0)->location.register_;
  const tfloattype kind = nx86inl_float_kind(resultdef);
  if (x86_avx_available())
    nx86inl_append(taicpu::create_with_constant_then_three_registers(
        nx86inl_pick(kind, A_VROUNDSS, A_VROUNDSD, 2017052105), S_NO, 3, operand, operand, location.register_));
  else
    nx86inl_append(taicpu::create_with_constant_then_two_registers(
        nx86inl_pick(kind, A_ROUNDSS, A_ROUNDSD, 2017052106), S_NO, 3, operand, location.register_));
}

void tx86inlinenode::generate_frac_real() {
  if (!nx86inl_in_vector_registers(resultdef)) report_internal_error(2017052101);
  if (!load_operand_into_new_mm_register()) return;
  TAsmList* list = nx86inl_list();
  tnode* operand_node = argument_value(0);
  const TRegister operand = operand_node->location.register_;
  const tfloattype kind = nx86inl_float_kind(resultdef);
  if (x86_avx_available()) {
    nx86inl_append(taicpu::create_with_constant_then_three_registers(
        nx86inl_pick(kind, A_VROUNDSS, A_VROUNDSD, 2017052102), S_NO, 3, operand, operand, location.register_));
    // Operands are in source-first order: the rounded value in location.register_ is subtracted
    // from the operand. For -2.75 that is -2.75 - (-2.0) = -0.75, so the fraction keeps the
    // operand's sign.
    nx86inl_append(taicpu::create_with_three_registers(nx86inl_pick(kind, A_VSUBSS, A_VSUBSD, 2017052102), S_NO,
                                                       location.register_, operand, location.register_));
    return;
  }
  const TAsmOp round = nx86inl_pick(kind, A_ROUNDSS, A_ROUNDSD, 2017052103);
  const TAsmOp subtract = kind == s32real ? A_SUBSS : A_SUBSD;
  // The two-operand subtraction needs the full value in its destination and the rounded one
  // elsewhere, so a second register is taken for the rounded part.
  const TRegister rounded = current_cg->new_mm_register(list, location.size);
  current_cg->load_location_to_mm_register(list, location.size, operand_node->location, location.register_,
                                           scalar_move_shuffle);
  // Rounds from the operand's register, not from the copy; the copy in location.register_ must
  // keep the full value as the minuend of the subtraction that follows.
  nx86inl_append(taicpu::create_with_constant_then_two_registers(round, S_NO, 3, operand, rounded));
  nx86inl_append(taicpu::create_with_two_registers(subtract, S_NO, rounded, location.register_));
}

// ---------------------------------------------------------------------------
// Fused multiply-add

namespace {

// [negate product][negate addend][double][form 213]
constexpr TAsmOp nx86inl_fma_ops[2][2][2][2] = {
    {{{A_VFMADD231SS, A_VFMADD213SS}, {A_VFMADD231SD, A_VFMADD213SD}},
     {{A_VFMSUB231SS, A_VFMSUB213SS}, {A_VFMSUB231SD, A_VFMSUB213SD}}},
    {{{A_VFNMADD231SS, A_VFNMADD213SS}, {A_VFNMADD231SD, A_VFNMADD213SD}},
     {{A_VFNMSUB231SS, A_VFNMSUB213SS}, {A_VFNMSUB231SD, A_VFNMSUB213SD}}},
};

// Replaces a unary minus in the slot by its operand; true when there was one.
bool nx86inl_strip_negation(tnode*& slot) {
  // Removes a single minus per call. Of a doubled one the inner minus stays in the tree and is
  // generated as part of the operand.
  if (slot == nullptr || slot->nodetype != unaryminusn) return false;
  auto* minus = static_cast<tunaryminusnode*>(slot);
  tnode* operand = minus->left;
  // The operand is detached first so that deleting the minus node leaves it alive; the slot then
  // takes it over.
  minus->left = nullptr;
  delete minus;
  slot = operand;
  return true;
}

}  // namespace

void tx86inlinenode::generate_fma() {
  if (!nx86inl_has_fma()) report_internal_error(2014032301);
  TAsmList* list = nx86inl_list();
  // The chain holds c, b, a.
  auto* c_para = left != nullptr && left->nodetype == callparan ? static_cast<tcallparanode*>(left) : nullptr;
  // Each link is fetched only if the previous one exists, so a chain that is too short ends with
  // a_para null and is caught by the one check below.
  auto* b_para = c_para != nullptr ? next_argument(c_para) : nullptr;
  auto* a_para = b_para != nullptr ? next_argument(b_para) : nullptr;
  if (a_para == nullptr) report_internal_error(2014032301);
  bool negate_product = false;
  bool negate_addend = false;
  // The signs of the two factors cancel: (-a) * (-b) + c toggles the flag twice and selects the
  // plain vfmadd. With only a negated it becomes vfnmadd, which computes -(a * b) + c.
  if (nx86inl_strip_negation(a_para->left)) negate_product = !negate_product;
  if (nx86inl_strip_negation(b_para->left)) negate_product = !negate_product;
  if (nx86inl_strip_negation(c_para->left)) negate_addend = true;
  // Collected after the negations were stripped, since the slots now point at different nodes.
  tnode* const operands[3] = {a_para->left, b_para->left, c_para->left};
  for (tnode* operand : operands) {
    generate_node_code(operand);
    if (code_generation_failed) return;
  }
  // Index of the operand left in memory, or -1. The instruction can encode one memory operand, so
  // the first one found stays there and any other is loaded into a register.
  int memory_operand = -1;
  for (int i = 0; i < 3; ++i) {
    tnode* operand = operands[i];
    if (nx86inl_in_mm_register(operand->location)) continue;
    if (memory_operand < 0 && is_memory_kind(operand->location.kind)) {
      memory_operand = i;
      continue;
    }
    nx86inl_force_into_mm_register(operand, true);
  }
  tnode* a = operands[0];
  tnode* b = operands[1];
  tnode* c = operands[2];
  clear_location(location, LOC_MMREGISTER, a->location.size);
  location.register_ = current_cg->new_mm_register(list, location.size);
  // The instructions overwrite their destination, which is also one of the three inputs. One
  // operand is therefore copied into this new register, and no operand's own register is modified.
  const TRegister dst = location.register_;
  const int is_double = nx86inl_float_kind(resultdef) == s64real ? 1 : 0;
  auto copy_into_dst = [&](tnode* source) {
    current_hlcg->move_mm_register_to_register(list, source->resultdef, resultdef, source->location.register_, dst,
                                               scalar_move_shuffle);
  };
  auto memory_reference = [&](tnode* operand) {
    treference ref = operand->location.reference;
    nx86inl_cg()->simplify_reference(list, ref);
    return ref;
  };
  // ops[0] is the 231 form, dst = a * b + dst, used with the addend in dst; ops[1] is the 213
  // form, dst = dst * second + third, used with a factor in dst.
  const TAsmOp* ops = nx86inl_fma_ops[negate_product][negate_addend][is_double];
  switch (memory_operand) {
    // A factor in memory needs the 231 form, with c copied into dst. For 2 * 3 + 4, dst starts as
    // 4 and ends as 10.
    case 0:
      copy_into_dst(c);
      nx86inl_append(taicpu::create_with_reference_then_two_registers(ops[0], S_NO, memory_reference(a),
                                                                      b->location.register_, dst));
      break;
    case 1:
      copy_into_dst(c);
      nx86inl_append(taicpu::create_with_reference_then_two_registers(ops[0], S_NO, memory_reference(b),
                                                                      a->location.register_, dst));
      break;
    // The addend in memory needs the 213 form: a is copied into dst, multiplied by b, and c is
    // added from memory.
    case 2:
      copy_into_dst(a);
      nx86inl_append(taicpu::create_with_reference_then_two_registers(ops[1], S_NO, memory_reference(c),
                                                                      b->location.register_, dst));
      break;
    default:
      // With all three in registers, the operand copied into dst is preferably a temporary, whose
      // register is not needed afterwards. If both factors are variables, c is copied and the 231
      // form used.
      if (a->location.kind == LOC_MMREGISTER) {
        copy_into_dst(a);
        nx86inl_append(
            taicpu::create_with_three_registers(ops[1], S_NO, c->location.register_, b->location.register_, dst));
      } else if (b->location.kind == LOC_MMREGISTER) {
        copy_into_dst(b);
        nx86inl_append(
            taicpu::create_with_three_registers(ops[1], S_NO, c->location.register_, a->location.register_, dst));
      } else {
        copy_into_dst(c);
        nx86inl_append(
            taicpu::create_with_three_registers(ops[0], S_NO, a->location.register_, b->location.register_, dst));
      }
      break;
  }
  // Runs after the instruction was appended, since the memory operand is read by it. Operands
  // forced into registers no longer have a memory location and are skipped.
  for (tnode* operand : operands)
    if (is_memory_kind(operand->location.kind)) release_location_temp(list, operand->location);
}

}  // namespace qxc
