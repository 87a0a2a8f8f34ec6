// The i386 description of AROS, as table rows.
#include "targets/targetdescaros.h"

#include "targets/targetdescrow.h"

namespace qxc {

// Builds the AROS record by overlaying a few file names on the Unix profile: shared libraries end
// in `.library` and carry an explicitly blank prefix, which replaces the profile's where an
// omitted field would keep it. With `ld_none` as internal linker, linking rests on `ld_aros`. The
// alignment numbers are positional, so their order must match `talignmentinfo`.
const tsysteminfo system_i386_aros_info = make_system_description({
    .system = system_i386_aros,
    .full_name = "AROS for i386",
    .short_name = "AROS",
    .cpu = cpu_i386,
    .unit_path_variable = "AROSUNITS",
    .extra_defines = "HASAMIGA;AROS_ABIv0",
    .files = {.shared_lib_ext = ".library",
              .shared_lib_prefix = "",
              .shared_c_lib_ext = ".library",
              .shared_c_lib_prefix = ""},
    .assembler = as_i386_elf32,
    .external_assembler = as_gas,
    .internal_linker = ld_none,
    .external_linker = ld_aros,
    .archiver = ar_gnu_ar,
    .resource_compiler = res_elf,
    .debug_format = dbg_stabs,
    .script_type = script_amiga,
    .alignment = {16, 4, 0, 0, 16, 0, 16, 0, 4, 0, 16, 4},
    .stack_size = 262144,
    .stack_alignment = 4,
    .abi = abi_default,
    .data_layout = undecided_data_layout,
    .flags = {tf_smartlink_sections, tf_files_case_aware, tf_has_winlike_resources},
});

}  // namespace qxc
