// The i386 state of the routine being compiled: the register that holds the
// global offset table's address, the frame size, the start of the
// temporaries and the parameter area the routine removes on return.
//
// `tcpuprocinfo` (installed by `set_procinfo_class`): the GOT register ebx, a
// fresh address register with PIC (`reserve_got_base_register`); Darwin's PIC
// base label `pic_base_label` (nil until the i386 generator sets it up);
// `compute_frame_size` into `frame_size`, answered by `computed_frame_size`
// (the temporaries plus the largest outgoing area with a fixed outgoing area,
// else the temporaries rounded to at most 4); the temporaries growing
// downwards below an ebp frame (offset by 8 with a fixed outgoing area) and
// upwards above the outgoing area from esp; no parameters removed on return
// with a fixed outgoing area unless the ABI aligns the stack dynamically (the
// Linux target's).
#pragma once

#include <cstdint>

#include "parser/psub.h"

namespace qxc {

class tcpuprocinfo : public tcgprocinfo {
  QXC_CLASS(tcpuprocinfo, tcgprocinfo)

  // The global offset table is reached through ebx until position-
  // independent code asks for a register of its own.
  explicit tcpuprocinfo(tprocinfo* parent_info);

  // With a fixed outgoing area the temporaries' extent plus the largest
  // outgoing parameter area; otherwise the extent rounded up to the local
  // alignment, at most 4.  Kept in `frame_size`.
  void compute_frame_size() override;
  std::int64_t computed_frame_size() const override { return frame_size; }
  // Temporaries grow downwards from ebp, upwards from esp.  With a fixed
  // outgoing area: growing upwards they start above the largest outgoing
  // parameter area; growing downwards in a routine with a frame, they are
  // offset by 8 from the temporary alignment.
  void set_up_temp_area() override;
  // With a fixed outgoing area (and no dynamically aligned stack) the
  // routine removes no parameters on return.
  void compute_parameter_area_size() override;
  // Position-independent code keeps the table's address in a fresh register.
  void reserve_got_base_register() override;

  std::int64_t frame_size = 0;
  // Darwin's position-independent code addresses data relative to this
  // label, whose address the GOT register holds.
  TAsmLabel* pic_base_label = nullptr;
};
extern const tprocinfo_class tcpuprocinfo_record;

// Installs tcpuprocinfo as the routine-information class.
void set_procinfo_class();

}  // namespace qxc
