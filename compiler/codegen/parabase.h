// Parameter and result locations: a TCGPara is the list of registers and
// memory slots over which one value is passed, as caller and callee see it,
// and the list types in which a routine keeps its parameter symbols.
//
// `TCGPara`, the parts (`TCGParaLocation`) of a parameter or result location,
// their conversion to a `tlocation` and their stored form in compiled-unit
// entries; the parameter lists `tparalist` and `tvarargsparalist`.
#pragma once

#include <cstdint>

#include "codegen/cgbase.h"
#include "driver/classes/cclasses.h"
#include "driver/enumset.h"
#include "symbols/symtype.h"

namespace qxc {

// The memory part of a location: a slot addressed from a register.
struct TCGParaReference {
  TRegister base;
  std::int64_t offset;
};

// One register or memory slot of a location.  Parts are heap records,
// zero-filled when appended and freed by the TCGPara that holds them.
struct TCGParaLocation {
  TCGParaLocation* next;
  TCgSize size;
  tdef* def;  // the type this part holds
  TCGLoc loc;
  union {
    TCGParaReference reference;  // LOC_REFERENCE
    struct {                     // the register kinds
      // Negative: the value sits at the high end of the register and is
      // shifted left by the magnitude before it is put there.
      std::int8_t shiftval;
      TRegister register_;  // `register` is reserved in C++
    };
  };
};

// The register kinds a location part can have: the integer, floating-point
// and vector registers and their read-only forms.
bool is_register_location_kind(TCGLoc loc);

// Where one parameter or result lives; embedded by value in its owner.
class TCGPara {
 public:
  TCGPara() = default;
  ~TCGPara() { clear_parts(); }
  // The parts belong to one location: copies are made with `copy`.
  TCGPara(const TCGPara&) = delete;
  TCGPara& operator=(const TCGPara&) = delete;

  tdef* def = nullptr;
  TCGParaLocation* first_part = nullptr;
  std::int64_t byte_size = 0;
  tderef def_reference;
  std::int8_t alignment = 0;
  TCgSize size = OS_NO;
  // A result location built for an explicitly given type; its user clears
  // it after use.
  bool temporary = false;

  // Frees every part and forgets the sizes and the alignment; `def` and
  // `temporary` stay.
  void clear_parts();
  void clear_if_temporary();
  // The parts and sizes into `target`, which is cleared first; the copy is
  // not temporary and has no stored type reference.
  void copy(TCGPara& target) const;
  TCGParaLocation* append_part();
  // Internal errors 200408161 without a part, 200408162 with more than one.
  void require_single_part() const;
  // The first part as an operand location with the size of the whole
  // value; internal error 200408205 without a part.
  void to_location(tlocation& target) const;
  std::int32_t part_count() const;

  void record_type_reference() { def_reference.record_target(def); }
  void resolve_type_reference();
  // Stored inline in the owner's entry: alignment, size, byte size, the type
  // reference, the number of parts and each part by its kind.  The parts'
  // types and the temporary flag are not stored.  Internal error 2010053115
  // (writing) or 2010051301 (reading) for a part kind the layout lacks.
  void write_to_unit_file(Tcompilerqxufile& f) const;
  void load_from_unit_file(Tcompilerqxufile& f);
};

// The parameter symbols of one routine, in parameter order.
class tparalist : public TKZObjectList {
  QXC_CLASS(tparalist, TKZObjectList)

  explicit tparalist(bool owns_symbols) : TKZObjectList(owns_symbols) {}
  // Ascending parameter number; the order of equal numbers is not defined.
  void sort_parameters();
};

enum tvarargsinfo : std::uint8_t { va_uses_float_reg };
using tvarargsinfoset = enumset<tvarargsinfo, 1>;

// The arguments of one call with a variable argument list.
class tvarargsparalist : public tparalist {
  QXC_CLASS(tvarargsparalist, tparalist)

  explicit tvarargsparalist(bool owns_symbols) : tparalist(owns_symbols) {}

  tvarargsinfoset varargs_info;
};

}  // namespace qxc
