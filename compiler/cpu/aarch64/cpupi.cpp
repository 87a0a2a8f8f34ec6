// The AArch64 routine state: locals and temporaries are addressed from sp,
// above the area where outgoing stack parameters are stored.
#include "cpu/aarch64/cpupi.h"

#include "codegen/tgobj.h"
#include "cpu/aarch64/cpubase.h"
#include "driver/messageout.h"

namespace qxc {

tcpuprocinfo::tcpuprocinfo(tprocinfo* parent_info) : tcgprocinfo(parent_info) { frame_pointer = NR_SP; }

void tcpuprocinfo::set_up_temp_area() {
  // Outgoing stack parameters lie at sp + offset: the temporaries start
  // above them, at a multiple of 16.
  const std::int64_t start = (max_outgoing_parameter_area + 15) / 16 * 16;
  if (start > 0x7FFFFFFF) report_internal_error(2026123180);
  current_tg->set_temp_area_start(static_cast<std::int32_t>(start));
}

namespace {
tprocinfo* cpupi_create_procinfo(tprocinfo* parent) { return create<tcpuprocinfo>(parent); }
}  // namespace

const tprocinfo_class tcpuprocinfo_record = {tcpuprocinfo::static_class(), &cpupi_create_procinfo};

void set_procinfo_class() { procinfo_class = &tcpuprocinfo_record; }

}  // namespace qxc
