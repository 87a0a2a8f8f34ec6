// The i386 routine and variable classes: routine types and routines of the
// x86 kind, and absolute variables at an address with their segment flag.
//
// `tx86pointerdef` with its kind `tx86pointertyp` (near in a segment, far,
// huge): ";far", ";near 'FS'" ... in its name, 6 bytes far or huge, the kind
// stored after the pointer's entry, `construct_with_kind`,
// `shared_pointer_of_kind` (one per definition and kind; the default kind is
// the plain shared pointer), `same_address_kind_as`, `x86_pointer_kind_of`;
// `tx86procvardef`/`tx86procdef` (a plain address fits a pointer of its
// code-pointer kind); `ti86procvardef`, `ti86procdef`,
// `i386_pushes_parameters_left_to_right` (pascal, register),
// `ti86absolutevarsym` (the segment flag of a variable at an address).
#pragma once

#include <cstdint>

#include "cpu/x86/symx86.h"
#include "symbols/symsym.h"

namespace qxc {

class ti86procvardef : public tx86procvardef {
  QXC_CLASS(ti86procvardef, tx86procvardef)

  using tx86procvardef::tx86procvardef;
};

class ti86procdef : public tx86procdef {
  QXC_CLASS(ti86procdef, tx86procdef)

  using tx86procdef::tx86procdef;
};

// Whether the convention lays the routine's parameters out from the left:
// pascal and register.
bool i386_pushes_parameters_left_to_right(const tabstractprocdef* def);

class ti86absolutevarsym : public tabsolutevarsym {
  QXC_CLASS(ti86absolutevarsym, tabsolutevarsym)

  ti86absolutevarsym(const shortstring& name, tdef* def) : tabsolutevarsym(name, def) {}
  // The segment flag follows the base's fields.
  explicit ti86absolutevarsym(Tcompilerqxufile& f);

  std::uint8_t segment_flag = 0;

  // The flag of a variable at an address; other kinds read it as 0.
  void write_target_extra(Tcompilerqxufile& f) override;
  void read_target_extra(Tcompilerqxufile& f) override;
};

}  // namespace qxc
