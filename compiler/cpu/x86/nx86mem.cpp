// The x86 dereference and index nodes and their installation.
#include "cpu/x86/nx86mem.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cpubase.h"
#include "cpu/x86/symx86.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"

namespace qxc {

namespace {

// The largest power of two up to the alignment that divides the step.
std::uint8_t nx86mem_dividing_alignment(std::uint8_t alignment, aint step) {
  // The alignment is a byte, so a power of two in it is at most 128 and divides 256; the bits of
  // the step above the low byte cannot change the result. Alignment 16 with step 12 gives 4.
  const auto low_byte = static_cast<std::int32_t>(static_cast<std::uint64_t>(step) & 0xFFu);
  return static_cast<std::uint8_t>(largest_dividing_alignment(alignment, low_byte));
}

// A new address register holding `index` shifted left by `shift`.
TRegister nx86mem_shifted(TAsmList* list, TRegister index, std::int32_t shift) {
  // The result goes into a new register, so the caller's index register keeps its value.
  const TRegister r = current_cg->new_address_register(list, OS_32);
  current_cg->operation_constant_register_to_register(list, OP_SHL, OS_32, shift, index, r);
  return r;
}

}  // namespace

void tx86derefnode::generate_code() {
  // The inherited method fills in `location.reference`; the segment is written afterwards, on top
  // of the finished reference.
  tcgderefnode::generate_code();
  treference& ref = location.reference;
  switch (x86_pointer_kind_of(left->resultdef)) {
    case x86pt_near: break;
    case x86pt_near_cs: ref.segment = NR_CS; break;
    case x86pt_near_ds: ref.segment = NR_DS; break;
    case x86pt_near_ss: ref.segment = NR_SS; break;
    case x86pt_near_es: ref.segment = NR_ES; break;
    case x86pt_near_fs: ref.segment = NR_FS; break;
    case x86pt_near_gs: ref.segment = NR_GS; break;
    case x86pt_far: report_internal_error(2013050401);
    case x86pt_huge: report_internal_error(2013050402);
    default: report_internal_error(2013050403);
  }
}

void tx86vecnode::add_register_index_to_reference(TRegister index, tdef* /*index_def*/, aint element_size) {
  TAsmList* list = current_asmdata->current_list;
  treference& ref = location.reference;
  // An x86 address has room for one index register, so an index already present must move into the
  // base before the new one goes in.
  if (ref.index != 0) {
    // A base cannot be scaled, so the scale is applied by a shift: an index with scale 4 becomes a
    // base shifted left by 2. Scales 0 and 1 both mean unscaled.
    if (ref.base == 0) {
      switch (ref.scale_factor) {
        case 0:
        case 1: ref.base = ref.index; break;
        case 2: ref.base = nx86mem_shifted(list, ref.index, 1); break;
        case 4: ref.base = nx86mem_shifted(list, ref.index, 2); break;
        case 8: ref.base = nx86mem_shifted(list, ref.index, 3); break;
        default: report_internal_error(2008091401);
      }
      // The default branch of the element sizes below sets only the index, so a scale left here
      // would multiply the new index a second time.
      ref.index = 0;
      ref.scale_factor = 0;
    } else {
      // lea takes no segment: the override stays on the new reference.
      const TRegister base = current_cg->new_address_register(list, OS_32);
      treference address = ref;
      address.segment = 0;
      list->append_item(taicpu::create_with_reference_then_register(A_LEA, S_L, address, base));
      // Read out before `make_base_reference` rebuilds the reference. The old offset is already
      // part of the `lea` result, hence the new offset of 0.
      const TRegister segment = ref.segment;
      const treftemppos temp_position = ref.temp_position;
      const std::uint8_t alignment = ref.alignment;
      const tvolatilityset volatility = ref.volatility;
      make_base_reference(ref, base, 0, temp_position, alignment, volatility);
      ref.segment = segment;
    }
  }
  switch (element_size) {
    case 1:
    case 2:
    case 4:
    case 8:
      ref.scale_factor = static_cast<std::uint8_t>(element_size);
      ref.index = index;
      break;
    default: {
      // Sizes that no scale factor can express: 16 becomes a shift by 4, 12 a multiplication by
      // 12. The product is used unscaled.
      const TRegister scaled = current_cg->new_address_register(list, OS_32);
      std::int32_t shift = 0;
      if (log2_if_power_of_two(element_size, shift))
        current_cg->operation_constant_register_to_register(list, OP_SHL, OS_32, shift, index, scaled);
      else
        current_cg->operation_constant_register_to_register(list, OP_IMUL, OS_32, element_size, index, scaled);
      ref.index = scaled;
      break;
    }
  }
  // An element lies a multiple of its size away from the start, so alignment 8 with elements of 12
  // bytes leaves only 4. An alignment of 0 is left as it is.
  if (ref.alignment != 0) ref.alignment = nx86mem_dividing_alignment(ref.alignment, element_size);
}

namespace {
tderefnode_class nx86mem_deref_record{};
tvecnode_class nx86mem_vec_record{};
}  // namespace

void nx86mem_initialisation() {
  // The current record is copied first so that entries not replaced below carry over.
  // `derefnode_class` must therefore already point to a record when this runs.
  nx86mem_deref_record = *derefnode_class;
  static_cast<tnode_class&>(nx86mem_deref_record) = {tx86derefnode::static_class(), &bare_node<tx86derefnode>,
                                                     &load_node<tx86derefnode>};
  nx86mem_deref_record.create_deref = [](tnode* operand) -> tderefnode* { return new tx86derefnode(operand); };
  derefnode_class = &nx86mem_deref_record;

  // Same scheme for indexing: copy the installed record, replace the class data and the creator,
  // then publish the pointer to the static record.
  nx86mem_vec_record = *vecnode_class;
  static_cast<tnode_class&>(nx86mem_vec_record) = {tx86vecnode::static_class(), &bare_node<tx86vecnode>,
                                                   &load_node<tx86vecnode>};
  nx86mem_vec_record.create_index = [](tnode* value, tnode* index) -> tvecnode* {
    return new tx86vecnode(value, index);
  };
  vecnode_class = &nx86mem_vec_record;
}

}  // namespace qxc
