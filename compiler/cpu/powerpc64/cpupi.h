// The PowerPC64 state of the routine being compiled: its frame size, whether
// it needs a frame at all (a leaf routine lives in the 288 bytes below the
// stack pointer), where its temporaries start, and the branch fix-up of its
// code.
//
// `tcpuprocinfo` (frame pointer r1, `needs_stack_frame`,
// `keeps_caller_stack_pointer`, `stack_frame_size`: a routine without calls
// or temporaries whose saves fit 288 bytes needs no frame;
// `compute_frame_size` keeps `stack_frame_size` for 18 general and 18
// floating-point registers in `frame_size`, the answer of
// `computed_frame_size` for the stack checker and the warning of a routine
// without a frame; temporaries above the linkage area of 32 or 48 bytes and
// the outgoing parameters; the Darwin PIC base register; `post_process_code`
// runs `fix_out_of_range_branches`), `pic_base_label`, `linkage_area_size`,
// installed by `set_procinfo_class`.
#pragma once

#include <cstdint>

#include "parser/psub.h"

namespace qxc::powerpc64 {

class tcpuprocinfo : public tcgprocinfo {
  QXC_CLASS(tcpuprocinfo, tcgprocinfo)

  explicit tcpuprocinfo(tprocinfo* parent_info);

  // The frame for 18 general and 18 floating-point registers: the most the
  // entry code can save, known before the registers it saves are.
  void compute_frame_size() override;
  std::int64_t computed_frame_size() const override { return frame_size; }
  // Temporaries start above the linkage area and the outgoing parameters.
  void set_up_temp_area() override;
  // The Darwin PIC base register.
  void reserve_got_base_register() override;
  // Conditional branches out of reach are rewritten.
  void post_process_code() override;

  // The frame of a routine that saves this many general and floating-point
  // registers; sets needs_stack_frame.
  std::int64_t stack_frame_size(int general_registers, int fpu_registers);

  // The answer of compute_frame_size.
  std::int64_t frame_size = 0;
  // False when the routine can live in the area below the stack pointer.
  bool needs_stack_frame = true;
  // A callee-side parameter in memory is addressed through r12, the
  // caller's stack pointer.
  bool keeps_caller_stack_pointer = false;
  // The label of the Darwin PIC base, made on first use.
  TAsmLabel* pic_base = nullptr;
};
extern const tprocinfo_class tcpuprocinfo_record;

// The routine's PIC base label (a new one for a routine information of
// another class).
TAsmLabel* pic_base_label(tprocinfo* info);

// The linkage area at the stack pointer: 32 bytes under ELFv2, 48 otherwise.
std::int64_t linkage_area_size();

// Installs tcpuprocinfo as the routine-information class.
void set_procinfo_class();

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::set_procinfo_class;
}  // namespace qxc
