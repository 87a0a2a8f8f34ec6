// The i386 description of native OS/2, as table rows.
#include "targets/targetdescos2.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Builds the OS/2 record from `os2_file_names`, which is shared with the EMX target, so a change
// there reaches both. The same a.out assembler fills both slots, and `ld_os2` does the linking, as
// there is no internal linker. `tf_use_8_3` and `tf_files_case_aware` are set together.
const tsysteminfo system_i386_OS2_info = make_system_description({
    .system = system_i386_OS2,
    .full_name = "OS/2",
    .short_name = "OS2",
    .cpu = cpu_i386,
    .unit_path_variable = "OS2UNITS",
    .extra_defines = "",
    .files = os2_file_names,
    .assembler = as_i386_as_aout,
    .external_assembler = as_i386_as_aout,
    .internal_linker = ld_none,
    .external_linker = ld_os2,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_watcom_wrc_os2,
    .debug_format = dbg_stabs,
    .script_type = script_dos,
    .alignment = {4, 4, 0, 0, 4, 0, 4, 0, 4, 0, 2, 4},
    .stack_size = 262144,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = undecided_data_layout,
    .flags = {tf_need_export, tf_use_8_3, tf_files_case_aware},
});

}  // namespace qxc
