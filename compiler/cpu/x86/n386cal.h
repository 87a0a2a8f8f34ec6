// The i386 call node: after a call, the stack space of the parameters that
// the caller removes itself, and with a fixed outgoing area the room the
// callee took away from it given back; calls of interrupt routines and of
// library routines through their library base.
//
// `ti386callnode` (installed by `n386cal_initialisation` after `ncgcal`): the
// stack clean-up after a call (with a fixed outgoing area esp lowered again
// by what a callee-cleanup routine removed, `lea` keeping the flags;
// otherwise the caller's bytes by one or two pops or an add, Win32's hidden
// result address); `pushf` and `push cs` before calling an interrupt routine;
// library calls of the AROS convention (the hidden library-base parameter a
// load of the routine's library variable; the call through the entry below
// the base with eax as work register; 2014081801 on other targets, 2016090104
// without a base option).
#pragma once

#include "cpu/x86/nx86cal.h"

namespace qxc {

class ti386callnode : public tx86callnode {
  QXC_NODE_CLASS(ti386callnode, tx86callnode)

 public:
  using tx86callnode::tx86callnode;

  // The hidden library-base parameter: a load of the routine's library
  // variable.
  void fill_syscall_library_para(tcallparanode* para) override;

  // With a fixed outgoing area: esp lowered again by what the callee
  // removed of it (lea, the flags kept). Otherwise `size` bytes removed by
  // one pop, two pops (Pentium, not for size) or an add.
  void release_parameter_stack(std::int64_t size) override;
  // pushf and push cs, for the callee's return from interrupt.
  void before_call_hook_with_option() override;
  // A library call of the target that has them: call through the entry
  // below the library base, with eax as work register (2014081801 on
  // another target, 2016090104 without a base-last or base-register
  // option).
  void generate_syscall() override;
};

// Installs ti386callnode in the call-node class variable (after ncgcal's).
void n386cal_initialisation();

}  // namespace qxc
