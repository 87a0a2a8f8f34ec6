// The i386 description of NetWare with its C library (clib), as table rows.
#include "targets/targetdescnetware.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Builds the record for the clib flavour of NetWare, where programs and shared libraries both end
// in `.nlm`, so the extension does not tell them apart. Line ends are CRLF, but `dir_sep` is not
// given, so the separator stays that of the Unix profile. Objects use `as_i386_nlmcoff`, and both
// an internal and an external linker are named, unlike in the libc flavour.
const tsysteminfo system_i386_Netware_info = make_system_description({
    .system = system_i386_Netware,
    .full_name = "Netware for i386(clib)",
    .short_name = "Netware",
    .cpu = cpu_i386,
    .unit_path_variable = "NETWAREUNITS",
    .extra_defines = "NETWARE_CLIB",
    .files = {.exe_ext = ".nlm",
              .shared_lib_ext = ".nlm",
              .shared_lib_prefix = "",
              .shared_c_lib_ext = ".nlm",
              .shared_c_lib_prefix = "",
              .newline = crlf_newline},
    .assembler = as_i386_nlmcoff,
    .external_assembler = as_gas,
    .internal_linker = ld_int_netware,
    .external_linker = ld_netware,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_none,
    .debug_format = dbg_stabs,
    .script_type = script_unix,
    .alignment = {4, 4, 0, 0, 4, 0, 4, 4, 4, 0, 4, 4},
    .stack_size = 16384,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = undecided_data_layout,
    .flags = {tf_smartlink_sections, tf_dwarf_only_local_labels},
});

}  // namespace qxc
