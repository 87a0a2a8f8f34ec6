// Floating-point intrinsics: their type check and the generic lowering to
// run-time helper calls.

#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/htypechk.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/ninl_ordinal_helpers.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

constexpr double pi_value = 3.141592653589793;

// The hardware floating-point kinds, as opposed to comp and currency.
bool is_true_float_type(tdef* def) {
  if (def == nullptr || def->def_kind != floatdef) return false;
  switch (static_cast<tfloatdef*>(def)->float_kind) {
    case s32real:
    case s64real:
    case s80real:
    case sc80real:
    case s128real:
      return true;
    default:
      return false;
  }
}

bool is_numeric_constant(const tnode* node) { return node->nodetype == ordconstn || node->nodetype == realconstn; }

void record_read(tnode* node) { record_variable_access(node, vs_read, tvarstateflags{vsf_must_be_valid}); }

// A helper call of the real argument; a checked call makes the generated
// code test for pending floating-point exceptions after it.
tcallnode* real_helper_call(const char* name, tnode* argument, bool checked) {
  tcallnode* call = callnode_class->create_helper_call(name, callparanode_class->create_para(argument, nullptr));
  if (checked) call->call_flags.include(cnf_check_fpu_exceptions);
  return call;
}

tnode* best_real_constant(double value) {
  return realconstnode_class->create_real_constant(best_real_type, static_cast<bestreal>(value));
}

}  // namespace

// ---------------------------------------------------------------------------
// Type check

tnode* tinlinenode::check_types_float() {
  switch (inlinenumber) {
    case in_pi_real:
      resultdef = best_real_type;
      return nullptr;
    case in_fma_single:
    case in_fma_double:
    case in_fma_extended:
    case in_fma_float128: {
      record_intrinsic_arguments_read(this, 3);
      // The chain's head is the last argument, whose type the result takes.
      if (left == nullptr) report_internal_error(2026122772);
      resultdef = is_intrinsic_argument_chain(left) ? static_cast<tcallparanode*>(left)->left->resultdef : left->resultdef;
      return nullptr;
    }
    default:
      break;
  }

  tnode*& argument = single_argument_slot(left);
  if (argument == nullptr) report_internal_error(2026122772);
  record_read(argument);

  switch (inlinenumber) {
    case in_trunc_real:
    case in_round_real:
      if (!is_true_float_type(argument->resultdef) && !is_numeric_constant(argument))
        wrap_in_type_conversion(argument, best_real_type);
      resultdef = int64_type;
      return nullptr;
    case in_abs_real:
    case in_sqr_real:
    case in_sqrt_real:
      // An implicit widening of a float is undone, so that Abs of a Single
      // stays a Single.
      if (argument->nodetype == typeconvn && !argument->flags.contains(nf_explicit) &&
          !argument->flags.contains(nf_internal)) {
        auto* conversion = static_cast<ttypeconvnode*>(argument);
        if (conversion->left != nullptr && is_true_float_type(conversion->left->resultdef)) {
          tnode* inner = conversion->left;
          conversion->left = nullptr;
          delete argument;
          argument = inner;
          resultdef = inner->resultdef;
          return nullptr;
        }
      }
      if (is_true_float_type(argument->resultdef)) {
        resultdef = argument->resultdef;
        return nullptr;
      }
      if (argument->nodetype != ordconstn) wrap_in_type_conversion(argument, best_real_type);
      resultdef = best_real_type;
      return nullptr;
    default:
      // Frac, Int, Exp, Cos, ArcTan, Ln, Sin.
      if (!is_numeric_constant(argument)) wrap_in_type_conversion(argument, best_real_type);
      resultdef = best_real_type;
      return nullptr;
  }
}

// ---------------------------------------------------------------------------
// First pass: helper calls where the processor computes nothing inline

tnode* tinlinenode::lower_to_real_helper(const char* name, bool checked, bool convert_back) {
  tnode*& argument = single_argument_slot(left);
  tnode* value = argument;
  argument = nullptr;
  tnode* call = real_helper_call(name, value, checked);
  if (!convert_back) return call;
  return typeconvnode_class->create_internal_conversion(call, resultdef);
}

tnode* tinlinenode::first_pass_pi() { return best_real_constant(pi_value); }
tnode* tinlinenode::first_pass_arctan_real() { return lower_to_real_helper("kzr_arctan_real", false, false); }
tnode* tinlinenode::first_pass_abs_real() { return lower_to_real_helper("kzr_abs_real", true, true); }
// Every back end of these builds computes Sqr inline.
tnode* tinlinenode::first_pass_sqr_real() { report_internal_error(2011092401); }
tnode* tinlinenode::first_pass_ln_real() { return lower_to_real_helper("kzr_ln_real", true, false); }
tnode* tinlinenode::first_pass_cos_real() { return lower_to_real_helper("kzr_cos_real", true, false); }
tnode* tinlinenode::first_pass_sin_real() { return lower_to_real_helper("kzr_sin_real", true, false); }
tnode* tinlinenode::first_pass_exp_real() { return lower_to_real_helper("kzr_exp_real", true, false); }
tnode* tinlinenode::first_pass_frac_real() { return lower_to_real_helper("kzr_frac_real", true, false); }
tnode* tinlinenode::first_pass_int_real() { return lower_to_real_helper("kzr_int_real", true, false); }
tnode* tinlinenode::first_pass_round_real() { return lower_to_real_helper("kzr_round_real", true, false); }
tnode* tinlinenode::first_pass_trunc_real() { return lower_to_real_helper("kzr_trunc_real", true, false); }

// With software floating point the argument goes to the emulation
// library's square root through its operand record.
tnode* tinlinenode::first_pass_sqrt_real() {
  const bool wince = target_system.system == system_arm_wince || target_system.system == system_i386_wince;
  if (!current_settings.module_switches.contains(cs_fp_emulation) || wince)
    return lower_to_real_helper("kzr_sqrt_real", true, true);

  tnode*& argument = single_argument_slot(left);
  const char* record_name = nullptr;
  const char* routine = nullptr;
  const tfloattype kind =
      is_true_float_type(argument->resultdef) ? static_cast<tfloatdef*>(argument->resultdef)->float_kind : s64comp;
  if (kind == s32real) {
    record_name = "FLOAT32REC";
    routine = "float32_sqrt";
  } else if (kind == s64real) {
    record_name = "FLOAT64";
    routine = "float64_sqrt";
  } else {
    report_internal_error(2014052101);
  }
  ttypesym* record = find_system_type_symbol(record_name);
  if (record == nullptr) report_internal_error(2014052101);
  tnode* value = argument;
  argument = nullptr;
  tnode* operand = typeconvnode_class->create_internal_conversion(value, record->type_def);
  tnode* call = callnode_class->create_helper_call(routine, callparanode_class->create_para(operand, nullptr));
  return typeconvnode_class->create_internal_conversion(call, resultdef);
}

// No processor of these builds offers a fused multiply-add to the generic
// class; the node stays with its error.
tnode* tinlinenode::first_pass_fma() {
  emit_message1_guarded(cg_e_function_used_not_supported, "FMA");
  expectloc = LOC_VOID;
  return nullptr;
}

}  // namespace qxc
