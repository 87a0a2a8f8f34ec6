// Base notions: class identity, clean-up that never throws, and rounding
// helpers.
#include "driver/pasbase.h"

#include <cmath>

namespace qxc {

bool TClassInfo::inherits_from(const TClassInfo* other) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->parent)
    if (c == other) return true;
  return false;
}

bool fault_in_clean_up = false;

bool run_before_destruction(TObject& obj) noexcept {
  try {
    obj.before_destruction();
    return true;
  } catch (...) {
    fault_in_clean_up = true;
    return false;
  }
}

const TClassInfo* TObject::static_class() {
  static const TClassInfo info{"TObject", nullptr};
  return &info;
}

std::int64_t round_to_int64(double x) { return static_cast<std::int64_t>(std::llrint(x)); }

double frac_part(double x) { return x - std::trunc(x); }

std::int64_t trunc_to_int64(double x) { return static_cast<std::int64_t>(std::trunc(x)); }

}  // namespace qxc
