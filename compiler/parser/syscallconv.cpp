// System-call conventions: the table of conventions, the default of each
// target and the default of the compilation.
#include "parser/syscallconv.h"

#include "driver/messageout.h"

namespace qxc {

namespace {

bool is_syscall_option(tprocoption option) {
  return option >= po_syscall && option <= po_syscall_basereg;
}

struct tsyscalldefault {
  tsystem system;
  tprocoption option;
};

constexpr tsyscalldefault target_defaults[] = {
    {system_arm_palmos, po_syscall},           {system_m68k_PalmOS, po_syscall},
    {system_m68k_Atari, po_syscall},           {system_m68k_Amiga, po_syscall_legacy},
    {system_powerpc_Amiga, po_syscall_basefirst}, {system_powerpc_MorphOS, po_syscall_legacy},
    {system_arm_aros, po_syscall_baselast},    {system_i386_aros, po_syscall_baselast},
    {system_x86_64_aros, po_syscall_baselast},
};

// Any value but a system-call member: none chosen yet.
tprocoption default_convention = po_none;

}  // namespace

const tsyscallconvention syscall_conventions[syscall_convention_count] = {
    {NOTOKEN, po_syscall, {system_m68k_Atari, system_m68k_PalmOS, system_arm_palmos}},
    {_LEGACY, po_syscall_legacy, {system_m68k_Amiga, system_powerpc_MorphOS}},
    {_SYSV, po_syscall_basenone, {system_powerpc_MorphOS}},
    {_SYSVBASE, po_syscall_baselast, {system_powerpc_MorphOS}},
    {_BASESYSV, po_syscall_basefirst, {system_powerpc_MorphOS, system_powerpc_Amiga}},
    {_R12BASE, po_syscall_basereg, {system_powerpc_MorphOS}},
    {_BASENONE, po_syscall_basenone, {system_powerpc_MorphOS}},
    {_BASEFIRST, po_syscall_basefirst, {system_powerpc_MorphOS, system_powerpc_Amiga}},
    {_BASELAST, po_syscall_baselast,
     {system_powerpc_MorphOS, system_i386_aros, system_x86_64_aros, system_arm_aros}},
    {_BASEREG, po_syscall_basereg, {system_powerpc_MorphOS, system_i386_aros, system_x86_64_aros}},
};

const tsyscallconvention* find_syscall_convention_by_token(ttoken keyword) {
  for (const tsyscallconvention& row : syscall_conventions)
    if (row.keyword == keyword) return &row;
  return nullptr;
}

const tsyscallconvention* find_syscall_convention_by_name(std::string_view upper_text) {
  if (upper_text.empty()) return nullptr;
  for (const tsyscallconvention& row : syscall_conventions)
    if (token_text(row.keyword) == upper_text) return &row;
  return nullptr;
}

tprocoption get_default_syscall_convention() {
  if (!is_syscall_option(default_convention)) {
    for (const tsyscalldefault& pair : target_defaults)
      if (pair.system == target_system.system) {
        default_convention = pair.option;
        break;
      }
    if (!is_syscall_option(default_convention)) report_internal_error(2016090302);
  }
  return default_convention;
}

void set_default_syscall_convention(tprocoption option) {
  if (!is_syscall_option(option)) report_internal_error(2016090301);
  default_convention = option;
}

void reset_syscallconv_state() { default_convention = po_none; }

}  // namespace qxc
