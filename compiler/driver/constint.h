// Constant integers: compile-time integers over the union of the signed and
// unsigned 64-bit ranges, with an overflow flag instead of errors.
#pragma once

#include <cstdint>

#include "driver/shortstr.h"

namespace qxc {

struct Tconstexprint {
  bool overflow = false;
  bool is_signed = false;
  union {
    std::int64_t svalue;
    std::uint64_t uvalue = 0;
  };
};

// [region: constant-integer operations]
// [end region: constant-integer operations]

}  // namespace qxc
