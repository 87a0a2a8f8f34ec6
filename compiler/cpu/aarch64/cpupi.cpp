// The AArch64 routine state and its installation.
#include "cpu/aarch64/cpupi.h"

#include "cpu/aarch64/cpubase.h"

namespace qxc {

tcpuprocinfo::tcpuprocinfo(tprocinfo* parent_info) : tcgprocinfo(parent_info) {}

void tcpuprocinfo::set_up_temp_area() { tcgprocinfo::set_up_temp_area(); }

namespace {
tprocinfo* cpupi_create_procinfo(tprocinfo* parent) { return create<tcpuprocinfo>(parent); }
}  // namespace

const tprocinfo_class tcpuprocinfo_record = {tcpuprocinfo::static_class(), &cpupi_create_procinfo};

void set_procinfo_class() { procinfo_class = &tcpuprocinfo_record; }

}  // namespace qxc
