// The i386 description of Symbian OS, as table rows.
#include "targets/targetdescsymbian.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Builds the Symbian record largely on Windows conventions: `windows_file_names`, the `ld_windows`
// linker, `res_gnu_windres` and the same alignments as native NT. The stack is 256 * 1024, though,
// not native NT's 16 * 1024 * 1024. Changes to the shared Windows names therefore affect this
// target too.
const tsysteminfo system_i386_symbian_info = make_system_description({
    .system = system_i386_symbian,
    .full_name = "Symbian OS for i386",
    .short_name = "Symbian",
    .cpu = cpu_i386,
    .unit_path_variable = "SYMBIANUNITS",
    .extra_defines = "SYMBIAN",
    .files = windows_file_names,
    .assembler = as_gas,
    .external_assembler = as_gas,
    .internal_linker = ld_none,
    .external_linker = ld_windows,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_gnu_windres,
    .debug_format = dbg_stabs,
    .script_type = script_dos,
    .alignment = {16, 4, 0, 0, 16, 0, 16, 4, 8, 0, 4, 16},
    .stack_size = 262144,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = undecided_data_layout,
    .flags = {tf_smartlink_library, tf_files_case_aware, tf_has_dllscanner},
});

}  // namespace qxc
