// The AArch64 conversion node and its installation.
#include "cpu/aarch64/ncpucnv.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/cpubase.h"
#include "driver/messageout.h"
#include "ncg/pass_2.h"
#include "nodes/ncnv_kinds_helpers.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"

namespace qxc {

// A currency result is reached through a double; operands below 32 bits are
// widened first, as the convert instructions read 32 or 64 bits.
tnode* taarch64typeconvnode::check_types_int_2_real() {
  // The operand is taken out of this node and put under a new conversion to double, and a second
  // conversion leads from there to the currency type. The returned tree stands in for this node.
  // With `nf_is_currency` set the detour is skipped.
  if (is_currency_type(resultdef) && !flags.contains(nf_is_currency)) {
    tnode* as_double = typeconvnode_class->create_internal_conversion(take_left(this), s64real_type);
    return conversion_like(this, as_double, resultdef);
  }
  // Signedness picks the wider type so that the value survives: a byte 200 becomes the ulong 200,
  // a signed -3 the longint -3. Without this step a narrow size would reach the internal error in
  // `generate_code_int_2_real`.
  if (left->resultdef->byte_size() < 4)
    wrap_in_internal_type_conversion(left, is_signed_type(left->resultdef) ? static_cast<tdef*>(longint_type)
                                                                           : static_cast<tdef*>(ulong_type));
  return tcgtypeconvnode::check_types_int_2_real();
}

tnode* taarch64typeconvnode::first_pass_int_2_real() {
  // Matches the register kind that `generate_code_int_2_real` delivers; the null result keeps this
  // node in the tree.
  expectloc = LOC_MMREGISTER;
  return nullptr;
}

void taarch64typeconvnode::generate_code_int_2_real() {
  TAsmList* list = current_asmdata->current_list;
  clear_location(location, LOC_MMREGISTER, tcgsize_of_type(resultdef));
  location.register_ = current_hlcg->new_mm_register(list, resultdef);
  // The operand's location is used as found here, whereas `generate_code_int_2_bool` generates the
  // operand itself.
  current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
  if (!is_integer_register_kind(left->location.kind)) report_internal_error(2014120401);
  TAsmOp op = A_NONE;
  switch (left->location.size) {
    case OS_32:
    case OS_64:
      op = A_UCVTF;
      break;
    case OS_S32:
    case OS_S64:
    // The kind check above guarantees an integer register, so a value of this size is a 64-bit
    // signed integer held there, not a floating-point bit pattern.
    case OS_F64:
      op = A_SCVTF;
      break;
    default:
      report_internal_error(2014120402);
  }
  list->append_item(taicpu::create_reg_reg(op, location.register_, left->location.register_));
}

void taarch64typeconvnode::generate_code_int_2_bool() {
  // An explicit cast goes to the inherited method unless the operand is expected as flags or
  // jumps.
  if (flags.contains(nf_explicit) && left->expectloc != LOC_FLAGS && left->expectloc != LOC_JUMP) {
    tcgtypeconvnode::generate_code_int_2_bool();
    return;
  }
  TAsmList* list = current_asmdata->current_list;
  generate_node_code(left);
  if (code_generation_failed) return;
  // "Not equal" fits the compare with 0 below: any non-zero operand is true. An operand already in
  // the flags replaces it with its own condition and needs no compare.
  TResFlags condition = F_NE;
  switch (left->location.kind) {
    case LOC_JUMP:
    case LOC_REGISTER:
    case LOC_CREGISTER:
    case LOC_SUBSETREG:
    case LOC_CSUBSETREG:
    case LOC_SUBSETREF:
    case LOC_CSUBSETREF:
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
      list->append_item(taicpu::create_reg_const(A_CMP, left->location.register_, 0));
      break;
    case LOC_FLAGS:
      condition = left->location.resflags;
      break;
    default:
      report_internal_error(2014122902);
  }
  const TCgSize size = tcgsize_of_type(resultdef);
  clear_location(location, LOC_REGISTER, size);
  location.register_ = current_hlcg->new_integer_register(list, resultdef);
  if (is_c_style_boolean_type(resultdef)) {
    // `csetm` writes at least a 32-bit register, so a smaller result is built in a temporary word
    // and then narrowed: true is 0xFFFFFFFF there and 0xFF in a byte.
    if (tcgsize_byte_size[size] < 4) {
      const TRegister word = current_cg->new_integer_register(list, OS_32);
      list->append_item(taicpu::create_reg_cond(A_CSETM, word, condition_of_flags(condition)));
      current_cg->move_register_to_register(list, OS_32, size, word, location.register_);
    } else {
      list->append_item(taicpu::create_reg_cond(A_CSETM, location.register_, condition_of_flags(condition)));
    }
  } else {
    current_hlcg->flags_to_register(list, resultdef, condition, location.register_);
  }
  // The flags are given up only after the conditional set has read them.
  current_cg->mark_register_released(list, NR_NZCV);
}

namespace {
ttypeconvnode_class ncpucnv_typeconv_record{};
}  // namespace

void ncpucnv_initialisation() {
  // The installed record is copied first, so entries not replaced below keep their earlier values;
  // copying later would undo the replacements.
  ncpucnv_typeconv_record = *typeconvnode_class;
  static_cast<tnode_class&>(ncpucnv_typeconv_record) = {
      taarch64typeconvnode::static_class(), &bare_node<taarch64typeconvnode>, &load_node<taarch64typeconvnode>};
  ncpucnv_typeconv_record.create_conversion = [](tnode* node, tdef* def) -> ttypeconvnode* {
    return new taarch64typeconvnode(node, def);
  };
  typeconvnode_class = &ncpucnv_typeconv_record;
}

}  // namespace qxc
