// The PowerPC register allocators: spill code for temporaries beyond the
// reach of a 16-bit displacement.
#include "cpu/powerpc64/rgcpu.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/aasmcpu_spill.h"
#include "driver/messageout.h"

namespace qxc::powerpc64 {

namespace {

// Loads and stores spilled registers, choosing the code by the distance of the temporary. Offsets
// within a signed 16-bit displacement go to the base allocator; for others spill_through_high_part
// puts the high part of the address in a helper register and accesses memory through it. The
// helper is created during allocation, so its conflicts and live range are recorded there by hand.
bool fits_16bit_displacement(std::int64_t offset) { return offset >= -32768 && offset <= 32767; }

}  // namespace

void trgcpu::insert_spill_load(TAsmList* list, tai* position, const treference& spill_temp, TRegister temp_register,
                               TSuperRegister spilled) {
  if (fits_16bit_displacement(spill_temp.offset))
    trgobj::insert_spill_load(list, position, spill_temp, temp_register, spilled);
  else
    spill_through_high_part(list, position, spill_temp, temp_register, true);
}

void trgcpu::insert_spill_store(TAsmList* list, tai* position, const treference& spill_temp,
                                TRegister temp_register, TSuperRegister spilled) {
  if (fits_16bit_displacement(spill_temp.offset))
    trgobj::insert_spill_store(list, position, spill_temp, temp_register, spilled);
  else
    spill_through_high_part(list, position, spill_temp, temp_register, false);
}

// The addis adds the adjusted high half to the base, and the access adds the sign-extended low
// half. For offset 40000 the halves are 1 and -25536: 65536 - 25536 = 40000.
void trgcpu::spill_through_high_part(TAsmList* list, tai* position, const treference& spill_temp,
                                     TRegister temp_register, bool is_load) {
  // The low part needs the displacement form, which has no room for an index.
  if (spill_temp.index != 0) report_internal_error(200704201);
  TAsmList* helper_list = create<TAsmList>();
  const bool integer_helper = register_type == R_INTREGISTER;
  TRegister helper;
  // An integer allocator must take the helper from its own registers to track it; otherwise the
  // code generator supplies one.
  if (integer_helper) {
    TSubRegisterSet subs;
    subs.include(default_subregister);
    helper = new_register_for_subregister_set(helper_list, subs);
  } else {
    helper = current_cg->new_integer_register(helper_list, OS_64);
  }
  treference high;
  clear_reference(high, 8, tvolatilityset());
  high.offset = spill_temp.offset;
  high.address_kind = addr_higha;
  taicpu* addis = taicpu::create_reg_reg_ref(a_addis, helper, spill_temp.base, high);
  note_instruction_register_conflicts(addis);
  helper_list->append_item(addis);
  treference low = spill_temp;
  low.base = helper;
  low.address_kind = addr_low;
  tai_cpu_abstract* access =
      is_load ? create_spill_load(low, temp_register) : create_spill_store(temp_register, low);
  note_instruction_register_conflicts(access);
  helper_list->append_item(access);
  // The instruction hook tells the uses while registers are allocated; a
  // temporary or helper it missed still needs its live range.
  const Treginfo& temp_info = reginfo[superregister_of(temp_register)];
  // A load defines the temporary, so a missing start shows a missed use; a store reads it, so its
  // range must end at this access.
  if (register_type_of(temp_register) == register_type &&
      (is_load ? temp_info.live_start == nullptr : temp_info.live_end != access))
    record_register_use(access, temp_register, 1);
  if (integer_helper) {
    const TSuperRegister n = superregister_of(helper);
    if (reginfo[n].live_start == nullptr) record_register_use(addis, helper, 1);
    if (reginfo[n].live_end != access) record_register_use(access, helper, 1);
    live_registers.remove(n);
    insert_live_range_markers(helper_list, n);
  }
  // Without a position the code goes to the front of the list.
  if (position == nullptr)
    list->move_list_to_front(*helper_list);
  else
    list->move_list_after(position, *helper_list);
  free_object(helper_list);
}

}  // namespace qxc::powerpc64
