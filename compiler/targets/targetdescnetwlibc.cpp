// The i386 description of NetWare with its libc, as table rows.
#include "targets/targetdescnetwlibc.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Builds the record for the libc flavour of NetWare, which shares the `.nlm` extension, alignments
// and stack size of the clib row but not its tools: it assembles to ELF and has an external linker
// only. Static library prefixes are blanked as well, and import libraries get the prefix `imp`,
// while their extension stays the profile's. Smart linking goes by library instead of by section.
const tsysteminfo system_i386_netwlibc_info = make_system_description({
    .system = system_i386_netwlibc,
    .full_name = "Netware for i386(libc)",
    .short_name = "Netwlibc",
    .cpu = cpu_i386,
    .unit_path_variable = "NETWLIBCUNITS",
    .extra_defines = "NETWARE;NETWARE_LIBC",
    .files = {.exe_ext = ".nlm",
              .shared_lib_ext = ".nlm",
              .static_lib_prefix = "",
              .shared_lib_prefix = "",
              .shared_c_lib_ext = ".nlm",
              .static_c_lib_prefix = "",
              .shared_c_lib_prefix = "",
              .import_lib_prefix = "imp",
              .newline = crlf_newline},
    .assembler = as_i386_elf32,
    .external_assembler = as_gas,
    .internal_linker = ld_none,
    .external_linker = ld_netwlibc,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_none,
    .debug_format = dbg_stabs,
    .script_type = script_unix,
    .alignment = {4, 4, 0, 0, 4, 0, 4, 4, 4, 0, 4, 4},
    .stack_size = 16384,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = undecided_data_layout,
    .flags = {tf_smartlink_library},
});

}  // namespace qxc
