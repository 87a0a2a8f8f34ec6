// System-call conventions: how a routine declared `syscall` passes the base
// of its system library, the targets each convention may be used on, and
// the default convention of the compilation.
//
// The system-call conventions: their table with the targets each may be used
// on, the target defaults and the default convention of a compilation;
// `parse_syscall_convention` (the default, or a keyword valid on the target),
// `syscall_base_parameter_options`, `syscall_base_register_name` (2016090101,
// 2016090201), and `read_syscall_arguments`, what the i386 compiler reads
// after `syscall` (PalmOS and Atari numbers, 03035; the library-base
// variable, 03200, as hidden parameter "$syscalllib" first for `basefirst`
// and last otherwise, in its register where the convention has one,
// 2016120301; the call number, 04109, four times it on AROS).
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/shortstr.h"
#include "driver/systems.h"
#include "scanner/tokens.h"
#include "symbols/symconst.h"

namespace qxc {

// One convention: the keyword that selects it (NOTOKEN for the plain
// convention, which has no keyword), the routine option it gives, and the
// targets on which the keyword is valid.
struct tsyscallconvention {
  ttoken keyword;
  tprocoption option;
  tsystemset valid_systems;
};

inline constexpr int syscall_convention_count = 10;
extern const tsyscallconvention syscall_conventions[syscall_convention_count];

// The row whose keyword is the token; nil when none.
const tsyscallconvention* find_syscall_convention_by_token(ttoken keyword);
// The row whose keyword's upper-case text is the text; nil when none (an
// empty text never matches).
const tsyscallconvention* find_syscall_convention_by_name(std::string_view upper_text);

// The default convention; when none has been chosen yet, the target's
// default becomes it (internal error 2016090302 when the target has none).
tprocoption get_default_syscall_convention();
// Internal error 2016090301 for an option that is no system-call convention.
void set_default_syscall_convention(tprocoption option);

class tabstractprocdef;

// The convention of a `syscall` routine by the target: the default one, or
// on the targets with keywords the keyword's when it is valid there (it is
// then consumed); other targets take none.
void parse_syscall_convention(tabstractprocdef* def);
// The options of the hidden library-base parameter.
tvaroptions syscall_base_parameter_options(const tabstractprocdef* def);
// The register that carries the library base (internal errors 2016090101
// and 2016090201 where the convention passes none).
shortstring syscall_base_register_name(const tabstractprocdef* def);
// What follows the convention: the call numbers, or the library-base
// variable with its hidden parameter and the call number.
void read_syscall_arguments(tabstractprocdef* def);

// No default chosen (tests).
void reset_syscallconv_state();

}  // namespace qxc
