// The x86 memory model in the symbol classes: pointers of a segment kind
// (near in one of the segment registers, far, huge), named, sized, stored
// and shared by kind; routines whose address is a pointer of their kind.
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

#include "symbols/symdef.h"

namespace qxc {

enum tx86pointertyp : std::uint8_t {
  x86pt_near,
  x86pt_near_cs,
  x86pt_near_ds,
  x86pt_near_ss,
  x86pt_near_es,
  x86pt_near_fs,
  x86pt_near_gs,
  x86pt_far,
  x86pt_huge
};
inline constexpr std::size_t tx86pointertyp_count = static_cast<std::size_t>(x86pt_huge) + 1;

class tx86pointerdef : public tpointerdef {
  QXC_CLASS(tx86pointerdef, tpointerdef)

  // A pointer of the default kind.
  explicit tx86pointerdef(tdef* pointed, bool register_now = true) : tpointerdef(pointed, register_now) {}
  // The kind follows the base's fields in the entry.
  explicit tx86pointerdef(Tcompilerqxufile& f);

  tx86pointertyp x86_pointer_kind = default_kind();

  // Near in this build.
  static tx86pointertyp default_kind() { return x86pt_near; }
  // A pointer of the kind, of the class the pointer class variable makes.
  static tx86pointerdef* construct_with_kind(tdef* pointed, tx86pointertyp kind, bool register_now = true);
  // The module's one pointer of the kind to the definition (2011071101
  // without a module); the default kind is the base's shared pointer.
  static tx86pointerdef* shared_pointer_of_kind(tdef* def, tx86pointertyp kind);
  // Equal kinds.
  bool same_address_kind_as(const tpointerdef* other) const;

  // The base name with ";far", ";near 'FS'" ... for a kind other than the
  // default (2013050301 for an unknown kind).
  shortstring type_display_name() override;
  // Six bytes for far and huge pointers.
  asizeint byte_size() override;
  void write_target_extra(Tcompilerqxufile& f) override;
  void read_target_extra(Tcompilerqxufile& f) override;
  tstoreddef* make_distinct_copy() override;
};

// The kind of a pointer definition (the default for a pointer of another class).
tx86pointertyp x86_pointer_kind_of(const tdef* def);

class tx86procvardef : public tprocvardef {
  QXC_CLASS(tx86procvardef, tprocvardef)

  using tprocvardef::tprocvardef;

  // A plain address whose code-pointer kind is the pointer's.
  bool is_compatible_with_pointer(tdef* pointer) override;
};

class tx86procdef : public tprocdef {
  QXC_CLASS(tx86procdef, tprocdef)

  using tprocdef::tprocdef;

  bool is_compatible_with_pointer(tdef* pointer) override;
};

}  // namespace qxc
