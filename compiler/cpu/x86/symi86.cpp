// The i386 routine and absolute-variable classes.
#include "cpu/x86/symi86.h"

namespace qxc {

// Answers the parameter order of a convention and keeps the segment flag of absolute variables,
// one byte stored only for the toaddr kind.
bool i386_pushes_parameters_left_to_right(const tabstractprocdef* def) {
  return def->calling_convention == pocall_pascal || def->calling_convention == pocall_register;
}

ti86absolutevarsym::ti86absolutevarsym(Tcompilerqxufile& f) : tabsolutevarsym(f) { read_target_extra(f); }

void ti86absolutevarsym::write_target_extra(Tcompilerqxufile& f) {
  tabsolutevarsym::write_target_extra(f);
  if (abs_kind == toaddr) f.write_uint8(segment_flag);
}

void ti86absolutevarsym::read_target_extra(Tcompilerqxufile& f) {
  tabsolutevarsym::read_target_extra(f);
  // The kind must be known by now, since it decides whether a byte follows.
  segment_flag = abs_kind == toaddr ? f.read_uint8() : 0;
}

}  // namespace qxc
