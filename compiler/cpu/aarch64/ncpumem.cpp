// The AArch64 classes of the enclosing-frame and indexing nodes.
#include "cpu/aarch64/ncpumem.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "cpu/aarch64/cpubase.h"
#include "driver/utilroutines.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Element sizes that the addressing mode scales an index register by.
bool ncpumem_is_scalable_size(aint size) {
  // Powers of two up to 16, so that the index can be turned into a byte offset by a shift of 0 to
  // 4; a size such as 3 or 12 would need a multiplication.
  return size == 1 || size == 2 || size == 4 || size == 8 || size == 16;
}

}  // namespace

// The inherited generation runs first and settles the location; only a result that is the stack
// pointer register itself is then replaced, and a location of another kind is kept as it is.
void taarch64loadparentfpnode::generate_code() {
  tcgloadparentfpnode::generate_code();
  if (location.kind != LOC_REGISTER || location.register_ != NR_SP) return;
  // A routine without a frame of its own addresses its locals from the
  // stack pointer, which is no general register.
  if (kind == lpf_forload) {
    TAsmList* list = current_asmdata->current_list;
    const TRegister copy = current_cg->new_address_register(list, OS_64);
    current_cg->move_register_to_register(list, OS_64, OS_64, NR_SP, copy);
    location.register_ = copy;
  } else {
    location.register_ = NR_FRAME_POINTER_REG;
  }
}

// Bit-packed arrays are ruled out first, because their elements need not start on a byte and no
// scaled index reaches them. The index's own width plays no part here:
// add_register_index_to_reference picks the extension for it.
bool taarch64vecnode::index_register_usable(TCgSize /*size*/) {
  if (is_bitpacked_array_type(left->resultdef)) return false;
  return ncpumem_is_scalable_size(element_size());
}

void taarch64vecnode::add_register_index_to_reference(TRegister index, tdef* index_def, aint element_size) {
  if (!ncpumem_is_scalable_size(element_size)) {
    tcgvecnode::add_register_index_to_reference(index, index_def, element_size);
    return;
  }
  treference& ref = location.reference;
  // The address has room for one base and one index. If the base is missing or the index is taken,
  // what is there so far is computed into a new base. The constant offset is left out of that
  // computation and put back afterwards: x1 + x2 + 16 becomes a new base holding x1 + x2, with
  // offset 16 still in the reference.
  if (ref.base == 0 || ref.index != 0) {
    TAsmList* list = current_asmdata->current_list;
    const TRegister base = current_cg->new_address_register(list, OS_64);
    treference address = ref;
    address.offset = 0;
    current_cg->load_address_to_register(list, address, base);
    const aint offset = ref.offset;
    make_base_reference(ref, base, 0, ref.temp_position, ref.alignment, ref.volatility);
    ref.offset = offset;
  }
  std::int32_t shift = 0;
  // The shift is the base-2 logarithm of the element size: 8 gives 3, and 1 gives 0, which needs
  // no scaling.
  log2_if_power_of_two(element_size, shift);
  ref.index = index;
  ref.shift_amount = static_cast<std::uint8_t>(shift);
  if (index_def->byte_size() == 8) {
    ref.shift_mode = shift != 0 ? SM_LSL : SM_None;
  } else if (is_signed_type(index_def)) {
    // The extension is needed even with a shift of 0: a 32-bit index of -1 has to become a 64-bit
    // -1, or the address would lie almost 4 GB too high.
    ref.shift_mode = SM_SXTW;
  } else if (shift != 0) {
    ref.shift_mode = SM_UXTW;
  } else {
    // A 32-bit value keeps its upper half clear, so its 64-bit register
    // holds the same number.
    set_subregister(ref.index, subregister_for_tcgsize(R_INTREGISTER, OS_64));
    ref.shift_mode = SM_None;
  }
  // An element further on may be less aligned than the array's start. The alignment is halved
  // until it divides the element size: 16 with elements of 4 bytes goes to 8 and then to 4. Values
  // of 0 and 1 stay as they are.
  std::int32_t alignment = ref.alignment;
  while (alignment > 1 && element_size % alignment != 0) alignment /= 2;
  ref.alignment = static_cast<std::uint8_t>(alignment);
}

// ---------------------------------------------------------------------------
// Class records

namespace {

tloadparentfpnode_class ncpumem_loadparentfp_record{};
tvecnode_class ncpumem_vec_record{};

template <class T>
tnode_class ncpumem_head() {
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

}  // namespace

void ncpumem_initialisation() {
  // The cast assigns just the part shared by all node classes; the creation function is set
  // separately below. The record has static storage because the class variable keeps a pointer to
  // it.
  static_cast<tnode_class&>(ncpumem_loadparentfp_record) = ncpumem_head<taarch64loadparentfpnode>();
  ncpumem_loadparentfp_record.create_load_parent_frame_pointer = [](tprocdef* pd,
                                                                    tloadparentfpkind kind) -> tloadparentfpnode* {
    return new taarch64loadparentfpnode(pd, kind);
  };
  loadparentfpnode_class = &ncpumem_loadparentfp_record;

  static_cast<tnode_class&>(ncpumem_vec_record) = ncpumem_head<taarch64vecnode>();
  ncpumem_vec_record.create_index = [](tnode* value, tnode* index) -> tvecnode* {
    return new taarch64vecnode(value, index);
  };
  vecnode_class = &ncpumem_vec_record;
}

}  // namespace qxc
