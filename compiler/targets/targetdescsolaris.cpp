// The i386 description of Solaris, as table rows.
#include "targets/targetdescsolaris.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Builds the Solaris record on the unchanged Unix file names. The external tools are `as_ggas` and
// `ar_gnu_gar`, not the `as_gas` and `ar_gnu_ar` that the BSD rows name. Libraries need PIC, but
// `tf_pic_default` is not set, so other code does not get it by default.
// `tf_requires_proper_alignment` is set as well, though the processor is an i386.
const tsysteminfo system_i386_solaris_info = make_system_description({
    .system = system_i386_solaris,
    .full_name = "Solaris for i386",
    .short_name = "solaris",
    .cpu = cpu_i386,
    .unit_path_variable = "SOLARISUNITS",
    .extra_defines = "UNIX;LIBC;SUNOS;HASUNIX",
    .files = {},
    .assembler = as_i386_elf32,
    .external_assembler = as_ggas,
    .internal_linker = ld_none,
    .external_linker = ld_solaris,
    .archiver = ar_gnu_gar,
    .resource_compiler = res_elf,
    .debug_format = dbg_stabs,
    .script_type = script_unix,
    .alignment = {16, 4, 0, 0, 16, 0, 16, 4, 8, 0, 16, 4},
    .stack_size = 262144,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = i386_elf_data_layout,
    .flags = {tf_under_development, tf_needs_symbol_size, tf_smartlink_library, tf_pic_uses_got, tf_library_needs_pic,
              tf_files_case_sensitive, tf_requires_proper_alignment, tf_has_winlike_resources},
});

}  // namespace qxc
