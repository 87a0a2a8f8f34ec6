// The i386 description of BeOS, as table rows.
#include "targets/targetdescbeos.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Builds the BeOS record with the Unix file names unchanged, since an empty `files` overrides
// nothing. Resources are off (`res_none`), and accordingly `tf_has_winlike_resources` is absent
// from the flags; the Haiku row has both. The stack size is 16 * 1024 * 1024, against 256 * 1024
// in the BSD rows.
const tsysteminfo system_i386_beos_info = make_system_description({
    .system = system_i386_beos,
    .full_name = "Beos for i386",
    .short_name = "Beos",
    .cpu = cpu_i386,
    .unit_path_variable = "BEOSUNITS",
    .extra_defines = "UNIX;HASUNIX",
    .files = {},
    .assembler = as_i386_elf32,
    .external_assembler = as_gas,
    .internal_linker = ld_none,
    .external_linker = ld_beos,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_none,
    .debug_format = dbg_stabs,
    .script_type = script_unix,
    .alignment = {4, 4, 0, 0, 4, 0, 4, 0, 4, 0, 2, 4},
    .stack_size = 16777216,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = i386_elf_data_layout,
    .flags = {tf_under_development, tf_needs_symbol_size, tf_smartlink_sections, tf_files_case_sensitive},
});

}  // namespace qxc
