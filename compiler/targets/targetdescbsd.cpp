// The i386 descriptions of the BSD family, as table rows.
#include "targets/targetdescbsd.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Builds three separate records that share the Unix file names, the `BSDUNITS` variable, the
// defines and the external linker `ld_bsd`, so a change to one of these usually concerns all three
// rows. They differ in assembler, alignment and flags. FreeBSD is the one row of the three without
// `tf_under_development`, and the one that asks for symbol sizes and symbol types.
const tsysteminfo system_i386_freebsd_info = make_system_description({
    .system = system_i386_freebsd,
    .full_name = "FreeBSD/ELF for i386",
    .short_name = "FreeBSD",
    .cpu = cpu_i386,
    .unit_path_variable = "BSDUNITS",
    .extra_defines = "UNIX;BSD;HASUNIX",
    .files = {},
    .assembler = as_i386_elf32,
    .external_assembler = as_gas,
    .internal_linker = ld_none,
    .external_linker = ld_bsd,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_elf,
    .debug_format = dbg_stabs,
    .script_type = script_unix,
    .alignment = {4, 4, 0, 0, 4, 0, 4, 0, 4, 0, 2, 4},
    .stack_size = 262144,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = i386_elf_data_layout,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_pic_uses_got, tf_needs_symbol_type,
              tf_files_case_sensitive, tf_has_winlike_resources},
});

// Smart linking goes through `tf_smartlink_library` here, where the other two rows use
// `tf_smartlink_sections`. The alignments match OpenBSD's, not FreeBSD's: the first value is 16
// instead of 4, for example.
const tsysteminfo system_i386_netbsd_info = make_system_description({
    .system = system_i386_netbsd,
    .full_name = "NetBSD for i386",
    .short_name = "NetBSD",
    .cpu = cpu_i386,
    .unit_path_variable = "BSDUNITS",
    .extra_defines = "UNIX;BSD;HASUNIX",
    .files = {},
    .assembler = as_i386_elf32,
    .external_assembler = as_gas,
    .internal_linker = ld_none,
    .external_linker = ld_bsd,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_elf,
    .debug_format = dbg_stabs,
    .script_type = script_unix,
    .alignment = {16, 4, 0, 0, 16, 0, 16, 4, 8, 0, 16, 4},
    .stack_size = 262144,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = i386_elf_data_layout,
    .flags = {tf_under_development, tf_smartlink_library, tf_pic_uses_got, tf_files_case_sensitive,
              tf_has_winlike_resources},
});

// Both assembler slots name `as_gas`, while the other two rows put `as_i386_elf32` in the first
// slot. `tf_pic_default` is set in addition to `tf_pic_uses_got`, so position-independent code is
// the default for this target and not just possible.
const tsysteminfo system_i386_openbsd_info = make_system_description({
    .system = system_i386_openbsd,
    .full_name = "OpenBSD for i386",
    .short_name = "OpenBSD",
    .cpu = cpu_i386,
    .unit_path_variable = "BSDUNITS",
    .extra_defines = "UNIX;BSD;HASUNIX",
    .files = {},
    .assembler = as_gas,
    .external_assembler = as_gas,
    .internal_linker = ld_none,
    .external_linker = ld_bsd,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_elf,
    .debug_format = dbg_stabs,
    .script_type = script_unix,
    .alignment = {16, 4, 0, 0, 16, 0, 16, 4, 8, 0, 16, 4},
    .stack_size = 262144,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = i386_elf_data_layout,
    .flags = {tf_under_development, tf_smartlink_sections, tf_pic_uses_got, tf_files_case_sensitive, tf_pic_default,
              tf_has_winlike_resources},
});

}  // namespace qxc
