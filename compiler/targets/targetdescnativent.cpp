// The i386 description of native NT, as table rows.
#include "targets/targetdescnativent.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Builds the native NT record from the shared `windows_file_names`, so an edit to that constant
// changes this target along with the others that use it. Linking is internal only:
// `ld_int_nativent` is set and the external slot is `ld_none`, the reverse of the BeOS or Haiku
// rows. The data layout is the Windows one, which aligns 64-bit integers and doubles to 64 bits.
const tsysteminfo system_i386_nativent_info = make_system_description({
    .system = system_i386_nativent,
    .full_name = "Native NT for i386",
    .short_name = "NativeNT",
    .cpu = cpu_i386,
    .unit_path_variable = "NTUNITS",
    .extra_defines = "NATIVENT;KZR_OS_UNICODE",
    .files = windows_file_names,
    .assembler = as_i386_pecoff,
    .external_assembler = as_gas,
    .internal_linker = ld_int_nativent,
    .external_linker = ld_none,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_gnu_windres,
    .debug_format = dbg_stabs,
    .script_type = script_dos,
    .alignment = {16, 4, 0, 0, 16, 0, 16, 4, 8, 0, 4, 16},
    .stack_size = 16777216,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = i386_windows_data_layout,
    .flags = {tf_under_development, tf_smartlink_sections, tf_files_case_aware, tf_use_function_relative_addresses,
              tf_dwarf_only_local_labels, tf_no_pic_supported, tf_no_generic_stackcheck},
});

}  // namespace qxc
