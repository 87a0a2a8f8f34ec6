// The i386 description of Haiku, as table rows.
#include "targets/targetdeschaiku.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Builds the Haiku record, close to the BeOS one in alignments, stack size and Unix file names. It
// also defines `BEOS`, so source conditional on that name is compiled for Haiku too. Unlike BeOS
// it has ELF resources, and its three PIC flags belong together: PIC goes through the GOT,
// libraries need it, and it is on by default.
const tsysteminfo system_i386_haiku_info = make_system_description({
    .system = system_i386_haiku,
    .full_name = "Haiku for i386",
    .short_name = "Haiku",
    .cpu = cpu_i386,
    .unit_path_variable = "HAIKUUNITS",
    .extra_defines = "BEOS;UNIX;HASUNIX",
    .files = {},
    .assembler = as_i386_elf32,
    .external_assembler = as_gas,
    .internal_linker = ld_none,
    .external_linker = ld_haiku,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_elf,
    .debug_format = dbg_stabs,
    .script_type = script_unix,
    .alignment = {4, 4, 0, 0, 4, 0, 4, 0, 4, 0, 2, 4},
    .stack_size = 16777216,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = i386_elf_data_layout,
    .flags = {tf_under_development, tf_needs_symbol_size, tf_smartlink_sections, tf_pic_uses_got, tf_library_needs_pic,
              tf_files_case_sensitive, tf_pic_default, tf_has_winlike_resources},
});

}  // namespace qxc
