// The i386 description of the WDOSX DOS extender, as table rows.
#include "targets/targetdescwdosx.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Builds the constant from one table row through make_system_description; the included header
// declares it extern, which keeps a namespace-level const visible to other translation units.
// Fields that the row leaves out, such as .asm_ext and .obj_ext, take whatever default the row
// type gives them. The stack size of 33554432 bytes is 32 MiB, and .res_ext goes together with the
// windres resource compiler.
const tsysteminfo system_i386_wdosx_info = make_system_description({
    .system = system_i386_wdosx,
    .full_name = "WDOSX DOS extender",
    .short_name = "WDOSX",
    .cpu = cpu_i386,
    .unit_path_variable = "WDOSXUNITS",
    .extra_defines = "MSWINDOWS",
    .files = {.exe_ext = ".exe",
              .script_ext = ".bat",
              .res_ext = ".rc",
              .shared_lib_ext = ".dll",
              .static_lib_prefix = "",
              .shared_lib_prefix = "",
              .shared_c_lib_ext = ".dll",
              .shared_c_lib_prefix = "",
              .c_prefix = "_",
              .newline = crlf_newline,
              .dir_sep = '\\'},
    .assembler = as_i386_pecoffwdosx,
    .external_assembler = as_gas,
    .internal_linker = ld_none,
    .external_linker = ld_wdosx,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_gnu_windres,
    .debug_format = dbg_stabs,
    .script_type = script_dos,
    .alignment = {4, 4, 0, 0, 4, 0, 4, 0, 4, 0, 2, 16},
    .stack_size = 33554432,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = undecided_data_layout,
    .flags = {tf_use_8_3, tf_has_dllscanner},
});

}  // namespace qxc
