// The range check of an ordinal conversion: decided at compile time where
// the source range fits the destination, otherwise one subtraction, one
// unsigned comparison and a call of the range-error routine.
#include "codegen/aasmdata.h"
#include "codegen/cg64.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "driver/constint.h"
#include "driver/globals.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Decides from the value ranges of two types whether a conversion needs no check, fails for
// certain or needs a run-time comparison, and then emits the matching code. The plan is computed
// without emitting anything; the emitter first filters out conversions that are not checked at all
// and then follows the plan. For a comparison, the plan carries the work type, the lower bound to
// subtract and the width of the permitted range.
bool rangecheck_is_negative(const Tconstexprint& v) { return v.is_signed && v.svalue < 0; }

// Whether [low, high] holds every bit pattern of `bytes` bytes of the
// signedness.
bool rangecheck_is_full_range(const Tconstexprint& low, const Tconstexprint& high, std::int64_t bytes,
                              bool is_signed) {
  if (bytes <= 0 || bytes > 8) return false;
  const int bits = static_cast<int>(8 * bytes);
  if (is_signed) {
    // The 64-bit case is separate because shifting into or past the top bit would not give a valid
    // maximum. One signed byte gives 127, hence -128..127.
    const std::int64_t max = bits == 64 ? INT64_MAX : (std::int64_t{1} << (bits - 1)) - 1;
    return constexprint_equal(low, constexprint_from_int64(-max - 1)) &&
           constexprint_equal(high, constexprint_from_int64(max));
  }
  const std::uint64_t max = bits == 64 ? UINT64_MAX : (std::uint64_t{1} << bits) - 1;
  return constexprint_equal(low, constexprint_from_int64(0)) && constexprint_equal(high, constexprint_from_qword(max));
}

// The helper takes no arguments; its result description is released at once when it is a temporary
// one.
void rangecheck_call_error(TAsmList* list) {
  TCGPara result;
  current_hlcg->call_compiler_helper_by_name(list, "kzr_rangeerror", {}, nullptr, result);
  result.clear_if_temporary();
}

}  // namespace

trangecheckplan plan_range_check(tdef* fromdef, tdef* todef) {
  trangecheckplan plan;
  Tconstexprint lfrom, hfrom, lto, hto;
  type_value_range(fromdef, lfrom, hfrom);
  type_value_range(todef, lto, hto);
  // The bounds were read from the array itself above; from here its range_def supplies signedness
  // and size.
  if (todef->def_kind == arraydef) todef = static_cast<tarraydef*>(todef)->range_def;
  const bool from_signed = is_signed_type(fromdef);
  const bool to_signed = is_signed_type(todef);

  // A full 64-bit range converted to itself cannot be exceeded.
  if (fromdef == todef && fromdef->def_kind == orddef) {
    const tordtype kind = static_cast<torddef*>(fromdef)->ord_kind;
    if ((kind == s64bit || kind == scurrency) && rangecheck_is_full_range(lfrom, hfrom, 8, true)) return plan;
    if (kind == u64bit && rangecheck_is_full_range(lfrom, hfrom, 8, false)) return plan;
  }

  const std::int64_t fromsize = fromdef->byte_size();
  const std::int64_t tosize = todef->byte_size();
  // A contained range is enough when the destination is larger. At equal size the check goes only
  // if the destination accepts every bit pattern: a one-byte 0..100 keeps it even for a 0..10
  // source.
  if ((from_signed == to_signed || !from_signed) && constexprint_less_equal(lto, lfrom) &&
      constexprint_greater_equal(hto, hfrom) && fromsize <= tosize) {
    if (fromsize < tosize) return plan;
    if (from_signed == to_signed && rangecheck_is_full_range(lto, hto, tosize, to_signed)) return plan;
  }

  // The calculation is 8 bytes wide if the source is, or else if the destination is; everything
  // smaller uses the 32-bit unsigned type.
  tdef* work = fromsize == 8 ? fromdef : todef;
  const std::int64_t work_bytes = work->byte_size();
  const Tconstexprint max = constexprint_from_int64(work_bytes == 8 ? INT64_MAX : INT32_MAX);
  if (work_bytes != 8) work = ulong_type;

  if (from_signed && !to_signed) {
    if (rangecheck_is_negative(hfrom) || constexprint_greater(lto, max)) {
      plan.test = trangechecktest::always_fails;
      return plan;
    }
    // A signed source cannot exceed max, and its negative values turn into large unsigned ones.
    // For 32-bit signed to 0..4294967295 the limit becomes 2147483647, so -1, seen as 4294967295,
    // fails.
    if (constexprint_greater(hto, max)) hto = max;
  } else if (!from_signed && to_signed) {
    if (constexprint_greater(lfrom, max) || rangecheck_is_negative(hto)) {
      plan.test = trangechecktest::always_fails;
      return plan;
    }
    // An unsigned source has no negative values, so the permitted range starts at 0.
    if (rangecheck_is_negative(lto)) lto = constexprint_from_int64(0);
  }

  // low <= x <= high exactly when unsigned(x - low) <= unsigned(high - low),
  // the difference taken at the work type's width: a 4-byte work type holds
  // every difference of 32-bit bounds, valid values above 2^31 - 1 included.
  plan.test = trangechecktest::compare;
  plan.work = work;
  plan.low = lto.uvalue;
  // Wrap-around gives the right width for negative bounds: -10..10 yields 20, and x = -11 becomes
  // 4294967295 after the subtraction, which is above 20.
  plan.width = hto.uvalue - lto.uvalue;
  if (work_bytes != 8 && plan.width > UINT32_MAX) plan.width = UINT32_MAX;
  return plan;
}

void thlcgobj::emit_range_check(TAsmList* list, const tlocation& loc, tdef* fromdef, tdef* todef) {
  if (!current_settings.local_switches.contains(cs_check_range)) return;
  if (fromdef->def_kind != orddef && fromdef->def_kind != enumdef) return;
  if (is_c_style_boolean_type(todef)) return;
#if defined(QXC_CPU_I386)
  // 64-bit values on this processor are handled by the separate 64-bit code generator.
  if (is_64bit_integer_type(fromdef) || is_64bit_integer_type(todef)) {
    current_cg64->emit_range_check(list, loc, fromdef, todef);
    return;
  }
#endif
  const trangecheckplan plan = plan_range_check(fromdef, todef);
  if (plan.test == trangechecktest::nothing) return;
  if (plan.test == trangechecktest::always_fails) {
    rangecheck_call_error(list);
    return;
  }
  TRegister r = new_integer_register(list, plan.work);
  // The value is loaded into a new register because the subtraction destroys it.
  load_location_to_register(list, fromdef, plan.work, loc, r);
  operation_constant_register(list, OP_SUB, plan.work, static_cast<aint>(plan.low), r);
  TAsmLabel* within = nullptr;
  current_asmdata->create_jump_label(within);
  // The comparison must be unsigned: values below the lower bound have wrapped to large numbers,
  // so one test covers both ends.
  compare_constant_register_and_branch(list, plan.work, OC_BE, static_cast<aint>(plan.width), r, within);
  rangecheck_call_error(list);
  emit_label(list, within);
}

}  // namespace qxc
