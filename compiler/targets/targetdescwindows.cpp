// The i386 descriptions of Windows, as table rows.
#include "targets/targetdescwindows.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Two constants are built here, each from its own row through make_system_description, and both
// take their file names from the shared windows_file_names, so a change there reaches both
// targets. They also share the internal and external linker, while alignment, data layout,
// archiver and flags are set per row. The stack here is 16777216 bytes, or 16 MiB.
const tsysteminfo system_i386_Win32_info = make_system_description({
    .system = system_i386_Win32,
    .full_name = "Win32 for i386",
    .short_name = "Win32",
    .cpu = cpu_i386,
    .unit_path_variable = "WIN32UNITS",
    .extra_defines = "MSWINDOWS;WINDOWS",
    .files = windows_file_names,
    .assembler = as_i386_pecoff,
    .external_assembler = as_gas,
    .internal_linker = ld_int_windows,
    .external_linker = ld_windows,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_gnu_windres,
    .debug_format = dbg_stabs,
    .script_type = script_dos,
    .alignment = {16, 8, 4, 0, 16, 0, 16, 4, 8, 0, 4, 16},
    .stack_size = 16777216,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = i386_windows_data_layout,
    .flags = {tf_smartlink_sections, tf_files_case_aware, tf_has_dllscanner, tf_winlikewidestring,
              tf_dwarf_only_local_labels, tf_no_pic_supported, tf_no_generic_stackcheck, tf_has_winlike_resources,
              tf_safecall_exceptions, tf_no_backquote_support},
});

// Not a copy of the Win32 row: the defines leave out MSWINDOWS, the archiver is the scripted one,
// and the stack is 262144 bytes (256 KiB). Four Win32 flags are absent: tf_has_dllscanner,
// tf_winlikewidestring, tf_dwarf_only_local_labels and tf_no_generic_stackcheck.
const tsysteminfo system_i386_wince_info = make_system_description({
    .system = system_i386_wince,
    .full_name = "WinCE for i386",
    .short_name = "WinCE",
    .cpu = cpu_i386,
    .unit_path_variable = "",
    .extra_defines = "UNDER_CE;WINDOWS;KZR_OS_UNICODE",
    .files = windows_file_names,
    .assembler = as_i386_pecoffwince,
    .external_assembler = as_gas,
    .internal_linker = ld_int_windows,
    .external_linker = ld_windows,
    .archiver = ar_gnu_ar_scripted,
    .resource_compiler = res_gnu_windres,
    .debug_format = dbg_stabs,
    .script_type = script_dos,
    .alignment = {4, 4, 0, 0, 4, 0, 4, 4, 4, 0, 4, 16},
    .stack_size = 262144,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = undecided_data_layout,
    .flags = {tf_smartlink_sections, tf_files_case_aware, tf_no_pic_supported, tf_has_winlike_resources,
              tf_safecall_exceptions, tf_no_backquote_support},
});

}  // namespace qxc
