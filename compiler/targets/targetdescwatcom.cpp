// The i386 description of the Watcom-compatible DOS extenders, as table rows.
#include "targets/targetdescwatcom.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Fills one table row for this target and passes it to make_system_description, whose result
// becomes the constant. The header's extern declaration gives the const external linkage; without
// that include it would be local to this file. Designated initialisers have to follow the order in
// which the row type declares its fields, so a new entry cannot go just anywhere. No .res_ext is
// named here, in step with res_none as the resource compiler.
const tsysteminfo system_i386_watcom_info = make_system_description({
    .system = system_i386_watcom,
    .full_name = "Watcom compatible DOS extenders",
    .short_name = "WATCOM",
    .cpu = cpu_i386,
    .unit_path_variable = "WATCOMUNITS",
    .extra_defines = "DPMI",
    .files = {.exe_ext = ".exe",
              .script_ext = ".bat",
              .asm_ext = ".asm",
              .obj_ext = ".obj",
              .shared_lib_ext = ".dll",
              .static_lib_prefix = "",
              .shared_lib_prefix = "",
              .shared_c_lib_ext = ".dll",
              .static_c_lib_prefix = "",
              .shared_c_lib_prefix = "",
              .import_lib_prefix = "imp",
              .c_prefix = "_",
              .newline = crlf_newline,
              .dir_sep = '\\'},
    .assembler = as_i386_wasm,
    .external_assembler = as_gas,
    .internal_linker = ld_none,
    .external_linker = ld_watcom,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_none,
    .debug_format = dbg_stabs,
    .script_type = script_dos,
    .alignment = {4, 4, 0, 0, 4, 0, 4, 0, 4, 0, 2, 4},
    .stack_size = 16384,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = undecided_data_layout,
    .flags = {tf_use_8_3},
});

}  // namespace qxc
