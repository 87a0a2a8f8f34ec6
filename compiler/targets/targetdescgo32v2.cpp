// The i386 description of the GO32 V2 DOS extender, as table rows.
#include "targets/targetdescgo32v2.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Builds the GO32 V2 record, which replaces most of the Unix file names with DOS ones, including
// CRLF line ends and the backslash separator. Fields left out keep the profile's value:
// `static_lib_prefix` is blanked, but `static_c_lib_prefix` is not given and so stays as the
// profile has it. An internal and an external linker are both named. `tf_use_8_3` marks the short
// DOS file names, and `tf_no_pic_supported` rules out position-independent code.
const tsysteminfo system_i386_GO32V2_info = make_system_description({
    .system = system_i386_GO32V2,
    .full_name = "GO32 V2 DOS extender",
    .short_name = "Go32v2",
    .cpu = cpu_i386,
    .unit_path_variable = "GO32V2UNITS",
    .extra_defines = "DPMI",
    .files = {.exe_ext = ".exe",
              .script_ext = ".bat",
              .shared_lib_ext = ".dll",
              .static_lib_prefix = "",
              .shared_lib_prefix = "",
              .shared_c_lib_ext = ".dll",
              .shared_c_lib_prefix = "",
              .import_lib_prefix = "",
              .import_lib_ext = ".al",
              .c_prefix = "_",
              .newline = crlf_newline,
              .dir_sep = '\\'},
    .assembler = as_i386_coff,
    .external_assembler = as_gas,
    .internal_linker = ld_int_go32v2,
    .external_linker = ld_go32v2,
    .archiver = ar_gnu_ar_scripted,
    .resource_compiler = res_none,
    .debug_format = dbg_stabs,
    .script_type = script_dos,
    .alignment = {4, 4, 0, 0, 4, 0, 4, 0, 4, 0, 2, 4},
    .stack_size = 262144,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = undecided_data_layout,
    .flags = {tf_smartlink_sections, tf_use_8_3, tf_no_pic_supported},
});

}  // namespace qxc
