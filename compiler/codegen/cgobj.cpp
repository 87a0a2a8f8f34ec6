// The low-level code generator's register requests and claims.
#include "codegen/cgobj.h"

#include "driver/messageout.h"

namespace qxc {

tcg* current_cg = nullptr;

namespace {

// The sub-register a value of the size occupies in a register of the type.
TSubRegister subregister_for_size(TRegisterType type, TCgSize size) {
  if (type == R_INTREGISTER || type == R_ADDRESSREGISTER) {
    switch (tcgsize_byte_size[size]) {
      case 1: return R_SUBL;
      case 2: return R_SUBW;
      case 4: return R_SUBD;
      default: return R_SUBQ;
    }
  }
  if (type == R_MMREGISTER) {
    if (size == OS_F32) return R_SUBMMS;
    if (size == OS_F64) return R_SUBMMD;
    return R_SUBMMWHOLE;
  }
  return R_SUBNONE;
}

std::uint16_t first_virtual_superregister(TRegisterType type) {
  switch (type) {
    case R_FPUREGISTER: return first_virtual_fpu_superregister;
    case R_MMREGISTER:
    case R_MMXREGISTER: return first_virtual_mm_superregister;
    default: return first_virtual_int_superregister;
  }
}

// A processor register of a type that has an allocator's set.
bool is_cpu_register(TRegister r) {
  return register_type_of(r) < TRegisterType_count && superregister_of(r) <= highest_cpu_superregister;
}

}  // namespace

tcg::tcg() {
  for (std::size_t t = 0; t < TRegisterType_count; ++t)
    next_virtual_[t] = first_virtual_superregister(static_cast<TRegisterType>(t));
}

TRegister tcg::new_virtual_register(TRegisterType type, TCgSize size) {
  // The super-register numbers are 16 bits wide and 0xFFFF means none.
  if (next_virtual_[type] == 0xFFFE) report_internal_error(2026122711);
  return make_register(type, next_virtual_[type]++, subregister_for_size(type, size));
}

TRegister tcg::new_integer_register(TAsmList* /*list*/, TCgSize size) {
  return new_virtual_register(R_INTREGISTER, size);
}

TRegister tcg::new_address_register(TAsmList* /*list*/, TCgSize size) {
  return new_virtual_register(R_ADDRESSREGISTER, size);
}

TRegister tcg::new_fpu_register(TAsmList* /*list*/, TCgSize size) { return new_virtual_register(R_FPUREGISTER, size); }

TRegister tcg::new_mm_register(TAsmList* /*list*/, TCgSize size) { return new_virtual_register(R_MMREGISTER, size); }

void tcg::reserve_cpu_register(TAsmList* /*list*/, TRegister r) {
  if (!is_cpu_register(r)) report_internal_error(200312125);
  reserved_[register_type_of(r)].include(static_cast<std::uint8_t>(superregister_of(r)));
}

void tcg::release_cpu_register(TAsmList* /*list*/, TRegister r) {
  if (!is_cpu_register(r)) report_internal_error(200312126);
  reserved_[register_type_of(r)].exclude(static_cast<std::uint8_t>(superregister_of(r)));
}

bool tcg::is_reserved(TRegister r) const {
  return is_cpu_register(r) && reserved_[register_type_of(r)].contains(static_cast<std::uint8_t>(superregister_of(r)));
}

}  // namespace qxc
