// The compiler's version numbers, its version texts and its build date.
#pragma once

#include <cstdint>

#include "driver/shortstr.h"

namespace qxc {

// The three parts of the version number.
inline constexpr std::int32_t compiler_version_major = 1;
inline constexpr std::int32_t compiler_version_minor = 0;
inline constexpr std::int32_t compiler_version_patch = 0;

// The version number as text: the three parts in decimal joined by points.
extern const char* const version_text;

// The build date of the compiler as year/month/day (ten characters).  It is
// a fixed text so that a rebuild of the same sources gives the same
// compiler.
extern const char* const build_date_text;

// The version number as a short string.  Both give the same text; the full
// label stands where a longer form might one day carry a release suffix.
shortstring compiler_version_label();
shortstring compiler_full_version_label();

}  // namespace qxc
