// The i386 description of embedded systems without an operating system, as table rows.
#include "targets/targetdescembedded.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Builds the record for bare i386 targets, with a blank unit path variable and no extra defines.
// Both are still written out because `make_system_description` assigns them without a null test.
// File names follow the Unix profile although no system is present, and the default stack is just
// 4096, the smallest of these i386 rows.
const tsysteminfo system_i386_embedded_info = make_system_description({
    .system = system_i386_embedded,
    .full_name = "Embedded",
    .short_name = "embedded",
    .cpu = cpu_i386,
    .unit_path_variable = "",
    .extra_defines = "",
    .files = {},
    .assembler = as_i386_elf32,
    .external_assembler = as_gas,
    .internal_linker = ld_none,
    .external_linker = ld_embedded,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_none,
    .debug_format = dbg_stabs,
    .script_type = script_unix,
    .alignment = {16, 4, 0, 0, 16, 0, 16, 4, 8, 0, 16, 4},
    .stack_size = 4096,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = i386_elf_data_layout,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_files_case_sensitive},
});

}  // namespace qxc
