// The i386 routine state.
#include "cpu/x86/cpupi.h"

#include <algorithm>

#include "codegen/cgobj.h"
#include "codegen/paramgr.h"
#include "codegen/tgobj.h"
#include "cpu/x86/cpubase.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/symdef.h"

namespace qxc {

tcpuprocinfo::tcpuprocinfo(tprocinfo* parent_info) : tcgprocinfo(parent_info) { got_register = NR_EBX; }

void tcpuprocinfo::compute_frame_size() {
  // The sign of the growth direction cancels that of last_temp, so an area growing downwards to
  // -24 has an extent of 24.
  const std::int64_t extent = static_cast<std::int64_t>(current_tg->last_temp) * current_tg->direction;
  if (paramanager->has_fixed_outgoing_area()) {
    frame_size = extent + max_outgoing_parameter_area;
    return;
  }
  const std::int64_t alignment = std::min<std::int64_t>(current_settings.alignment.local_align_max, 4);
  // Rounds up to a multiple of the alignment: an extent of 10 with alignment 4 gives (10 + 3) / 4
  // * 4 = 12. An alignment of 0 or 1 skips the division, so a zero setting cannot divide by zero.
  frame_size = alignment > 1 ? (extent + alignment - 1) / alignment * alignment : extent;
}

void tcpuprocinfo::set_up_temp_area() {
  // Temporaries lie below an ebp frame base, and above the outgoing area of
  // a routine whose frame is reached through esp.
  current_tg->direction = frame_pointer == NR_STACK_POINTER_REG ? 1 : -1;
  // The direction is set before this return because compute_frame_size multiplies by it in both
  // cases.
  if (!paramanager->has_fixed_outgoing_area()) return;
  if (current_tg->direction > 0) {
    if (procdef->routine_options.contains(po_assembler)) return;
    // The start is passed as a 32-bit value; a larger area would be truncated by the cast below.
    if (max_outgoing_parameter_area > 0x7FFFFFFF) report_internal_error(2026122970);
    current_tg->set_temp_area_start(static_cast<std::int32_t>(max_outgoing_parameter_area));
  } else if (!procdef->routine_options.contains(po_nostackframe)) {
    current_tg->set_alignment_offset(8);
  }
}

void tcpuprocinfo::compute_parameter_area_size() {
  tcgprocinfo::compute_parameter_area_size();
  // Overrides the size the inherited method has just computed, which stands in the other cases.
  if (paramanager->has_fixed_outgoing_area() && target_system.abi != abi_i386_dynalignedstack)
    parameter_area_size = 0;
}

void tcpuprocinfo::reserve_got_base_register() {
  // Without PIC the ebx set by the constructor stays.
  if (current_settings.module_switches.contains(cs_create_pic))
    got_register = current_cg->new_address_register(code, OS_32);
}

namespace {
tprocinfo* cpupi_create_procinfo(tprocinfo* parent) { return create<tcpuprocinfo>(parent); }
}  // namespace

const tprocinfo_class tcpuprocinfo_record = {tcpuprocinfo::static_class(), &cpupi_create_procinfo};

void set_procinfo_class() { procinfo_class = &tcpuprocinfo_record; }

}  // namespace qxc
