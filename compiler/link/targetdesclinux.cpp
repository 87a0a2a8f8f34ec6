// Target descriptions of the Linux family.
#include "link/targetdesclinux.h"

#include "driver/buildcfg.h"

namespace qxc {

// Writes the file and tool conventions that the Linux, Android and Darwin descriptions have in
// common. It assigns without looking at earlier values and leaves other fields alone, so each
// caller starts from a zeroed record, calls this, and then sets what deviates. A change here
// reaches all three families.
void set_unix_file_conventions(tsysteminfo& d) {
  d.exe_ext = "";
  // A default that linux_description replaces with the value of the row; the Android and Darwin
  // descriptions keep it.
  d.def_file_ext = ".def";
  d.script_ext = ".sh";
  d.smartlink_ext = ".sl";
  d.unit_ext = ".qxu";
  d.unit_lib_ext = ".qxl";
  d.asm_ext = ".s";
  d.obj_ext = ".o";
  d.res_ext = ".res";
  d.res_obj_ext = ".or";
  d.shared_lib_ext = ".so";
  d.static_lib_ext = ".a";
  // Differs from the C prefix below so that the two kinds of static library cannot collide: with
  // the name foo one is libpfoo.a and the other libfoo.a. The shared prefixes are both lib, so
  // there the names do coincide.
  d.static_lib_prefix = "libp";
  d.shared_lib_prefix = "lib";
  d.shared_c_lib_ext = ".so";
  d.static_c_lib_ext = ".a";
  d.static_c_lib_prefix = "lib";
  d.shared_c_lib_prefix = "lib";
  // Keeps an import library apart from an ordinary archive with the same .a extension: foo gives
  // libimpfoo.a.
  d.import_lib_prefix = "libimp";
  d.import_lib_ext = ".a";
  d.c_prefix = "";
  d.newline = "\n";
  d.dir_sep = '/';
  // No internal linker by default, so the external_linker that each family sets itself is the one
  // the description offers.
  d.internal_linker = ld_none;
  d.archiver = ar_gnu_ar;
  d.script_type = script_unix;
}

namespace {

// What differs between the Linux descriptions.
struct linux_row {
  // Rows are filled by designated initialisers in declaration order, and a field omitted without a
  // default of its own becomes zero. Debug format and extra defines are missing here because
  // linux_description gives the whole family the same values.
  tsystem system;
  const char* full_name;
  const char* short_name;
  tsystemcpu cpu;
  const char* unit_path_variable;
  tasm assembler;
  tendian endian;
  std::int32_t first_param_offset;
  std::int32_t stack_size;
  // In bytes, while the data layout and its S part count bits: 8 on SPARC corresponds to S64
  // there.
  std::uint8_t stack_alignment;
  tabi abi;
  tsystemflagset flags;
  talignmentinfo alignment;
  const char* data_layout;
  // The one field with a default, so that a row names it only to deviate, as the m68k row does. It
  // stands last because designated initialisers must follow the declaration order.
  const char* def_file_ext = ".def";
};

// Value initialisation zeroes the record first, so a member that neither this function nor
// set_unix_file_conventions assigns has a defined value. Every Linux record below is built through
// here, which makes it the place for a setting meant for the whole family.
tsysteminfo linux_description(const linux_row& r) {
  tsysteminfo d{};
  d.system = r.system;
  d.full_name = r.full_name;
  d.short_name = r.short_name;
  d.flags = r.flags;
  d.cpu = r.cpu;
  d.unit_path_variable = r.unit_path_variable;
  d.extra_defines = "UNIX;HASUNIX";
  set_unix_file_conventions(d);
  // Must follow the call above, which has just stored .def in this field; in the opposite order
  // the value of the row would be lost.
  d.def_file_ext = r.def_file_ext;
  d.assembler = r.assembler;
  // The same for each processor, even where the row names another default assembler, as the i386
  // and x86-64 rows do.
  d.external_assembler = as_gas;
  d.external_linker = ld_linux;
  d.resource_compiler = res_elf;
  d.debug_format = dbg_dwarf2;
  d.endian = r.endian;
  d.default_alignment = r.alignment;
  d.first_param_offset = r.first_param_offset;
  d.default_stack_size = r.stack_size;
  d.stack_alignment = r.stack_alignment;
  d.abi = r.abi;
  d.data_layout = r.data_layout;
  return d;
}

}  // namespace

// Returned by build_linux_system_info when the build is for i386. Parameters start at 8, after a
// 4-byte saved frame pointer and a 4-byte return address. i64:32:64 and f64:32:64 let 8-byte
// values in records sit on 4-byte boundaries, as the i386 System V ABI does.
const tsysteminfo system_i386_linux_info = linux_description({
    .system = system_i386_linux,
    .full_name = "Linux for i386",
    .short_name = "Linux",
    .cpu = cpu_i386,
    .unit_path_variable = "LINUXUNITS",
    .assembler = as_i386_elf32,
    .endian = endian_little,
    .first_param_offset = 8,
    .stack_size = 8388608,
    .stack_alignment = 16,
    .abi = abi_i386_dynalignedstack,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_needs_dwarf_cfi, tf_pic_uses_got,
              tf_needs_symbol_type, tf_files_case_sensitive, tf_has_winlike_resources,
              tf_safecall_clearstack, tf_safecall_exceptions},
    .alignment = {16, 4, 0, 0, 16, 0, 16, 4, 8, 0, 16, 4},
    .data_layout = "e-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:32:64-f32:32:32-f64:32:64-"
                   "v64:64:64-v128:128:128-a0:0:64-f80:32:32-n8:16:32-S32",
});

// Joins cpu_x86_64 with the 32-bit choices of the i386 row: as_i386_elf32, parameters at 8 and the
// same alignment list. It is the only Linux row with a short name other than Linux, and it lacks
// the DWARF CFI and safecall flags of i386.
const tsysteminfo system_x86_6432_linux_info = linux_description({
    .system = system_x86_6432_linux,
    .full_name = "Linux for x64_6432",
    .short_name = "Linux6432",
    .cpu = cpu_x86_64,
    .unit_path_variable = "LINUXUNITS",
    .assembler = as_i386_elf32,
    .endian = endian_little,
    .first_param_offset = 8,
    .stack_size = 8388608,
    .stack_alignment = 16,
    .abi = abi_default,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_pic_uses_got, tf_needs_symbol_type,
              tf_files_case_sensitive, tf_has_winlike_resources},
    .alignment = {16, 4, 0, 0, 16, 0, 16, 4, 8, 0, 16, 4},
    .data_layout = "todo",
});

// The only row that sets def_file_ext itself. Its last alignment entry is 2, a value found in no
// other row, and its stack is 32 MiB.
const tsysteminfo system_m68k_linux_info = linux_description({
    .system = system_m68k_linux,
    .full_name = "Linux for m68k",
    .short_name = "Linux",
    .cpu = cpu_m68k,
    .unit_path_variable = "LINUXUNITS",
    .assembler = as_gas,
    .endian = endian_big,
    .first_param_offset = 8,
    .stack_size = 33554432,
    .stack_alignment = 4,
    .abi = abi_default,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_needs_symbol_type, tf_files_case_sensitive,
              tf_requires_proper_alignment, tf_has_winlike_resources, tf_safecall_clearstack,
              tf_safecall_exceptions},
    .alignment = {4, 4, 0, 0, 4, 0, 4, 4, 4, 0, 4, 2},
    .data_layout = "todo",
    .def_file_ext = "",
});

// Uses abi_powerpc_sysv, not the Darwin convention, so the parameter offset is 8 where Darwin for
// the same processor has 24. tf_requires_proper_alignment is not set here, but the 64-bit row sets
// it.
const tsysteminfo system_powerpc_linux_info = linux_description({
    .system = system_powerpc_linux,
    .full_name = "Linux for PowerPC",
    .short_name = "Linux",
    .cpu = cpu_powerpc,
    .unit_path_variable = "",
    .assembler = as_gas,
    .endian = endian_big,
    .first_param_offset = 8,
    .stack_size = 33554432,
    .stack_alignment = 16,
    .abi = abi_powerpc_sysv,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_needs_symbol_type, tf_files_case_sensitive,
              tf_has_winlike_resources},
    .alignment = {4, 4, 0, 0, 4, 0, 4, 4, 4, 0, 4, 8},
    .data_layout = "E-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v128:128:128-n32",
});

// Describes the big-endian system with the System V ABI value. It is also the starting point for
// the record of a PowerPC64 build, so an edit to its flags, alignment or stack size reaches that
// build through build_linux_system_info.
const tsysteminfo system_powerpc64_linux_info = linux_description({
    .system = system_powerpc64_linux,
    .full_name = "Linux for PowerPC64",
    .short_name = "Linux",
    .cpu = cpu_powerpc64,
    .unit_path_variable = "",
    .assembler = as_gas,
    .endian = endian_big,
    .first_param_offset = 8,
    .stack_size = 10485760,
    .stack_alignment = 16,
    .abi = abi_powerpc_sysv,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_needs_symbol_type, tf_files_case_sensitive,
              tf_requires_proper_alignment, tf_has_winlike_resources},
    .alignment = {8, 4, 0, 4, 16, 4, 16, 0, 16, 0, 16, 16},
    .data_layout = "E-p:64:64:64-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "f128:64:64-v128:128:128-n32:64",
});

// tf_library_needs_pic asks for position-independent code in libraries, whereas the Android rows
// set tf_pic_default for the whole target. The parameter offset is two 8-byte words, 16.
const tsysteminfo system_x86_64_linux_info = linux_description({
    .system = system_x86_64_linux,
    .full_name = "Linux for x86-64",
    .short_name = "Linux",
    .cpu = cpu_x86_64,
    .unit_path_variable = "LINUXUNITS",
    .assembler = as_x86_64_elf64,
    .endian = endian_little,
    .first_param_offset = 16,
    .stack_size = 8388608,
    .stack_alignment = 16,
    .abi = abi_default,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_needs_dwarf_cfi, tf_library_needs_pic,
              tf_needs_symbol_type, tf_files_case_sensitive, tf_has_winlike_resources,
              tf_safecall_clearstack, tf_safecall_exceptions},
    .alignment = {16, 8, 0, 0, 16, 0, 16, 4, 16, 0, 16, 16},
    .data_layout = "e-p:64:64:64-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-v128:128:128-a0:0:64-s0:64:64-f80:128:128-n8:16:32:64-S128",
});

// The parameter offset of 92 is not a multiple of the 8-byte stack alignment, so the first
// parameter lies on a 4-byte boundary only. Do not round the value to the stack alignment.
const tsysteminfo system_sparc_linux_info = linux_description({
    .system = system_sparc_linux,
    .full_name = "Linux for SPARC",
    .short_name = "Linux",
    .cpu = cpu_sparc,
    .unit_path_variable = "LINUXUNITS",
    .assembler = as_gas,
    .endian = endian_big,
    .first_param_offset = 92,
    .stack_size = 8388608,
    .stack_alignment = 8,
    .abi = abi_default,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_pic_uses_got, tf_library_needs_pic,
              tf_needs_symbol_type, tf_files_case_sensitive, tf_requires_proper_alignment,
              tf_has_winlike_resources, tf_safecall_clearstack, tf_safecall_exceptions},
    .alignment = {4, 4, 0, 4, 8, 4, 8, 4, 8, 0, 8, 8},
    .data_layout = "E-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-n32-S64",
});

// Has exactly the flags of the 32-bit SPARC row. The frame values grow: parameters at 176 instead
// of 92, stack alignment 16 instead of 8, and a stack of 16 MiB, twice the size.
const tsysteminfo system_sparc64_linux_info = linux_description({
    .system = system_sparc64_linux,
    .full_name = "Linux for SPARC64",
    .short_name = "Linux",
    .cpu = cpu_sparc64,
    .unit_path_variable = "LINUXUNITS",
    .assembler = as_gas,
    .endian = endian_big,
    .first_param_offset = 176,
    .stack_size = 16777216,
    .stack_alignment = 16,
    .abi = abi_default,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_pic_uses_got, tf_library_needs_pic,
              tf_needs_symbol_type, tf_files_case_sensitive, tf_requires_proper_alignment,
              tf_has_winlike_resources, tf_safecall_clearstack, tf_safecall_exceptions},
    .alignment = {16, 8, 0, 4, 16, 4, 16, 4, 16, 0, 16, 16},
    .data_layout = "E-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-n32-S64",
});

// Uses abi_default and 4-byte limits throughout: no alignment entry exceeds 4, and i64, f64, v64
// and v128 have an ABI alignment of 32 bits. The Android row for the same processor uses 8 bytes
// with abi_eabi, so values from one must not be carried over to the other.
const tsysteminfo system_arm_linux_info = linux_description({
    .system = system_arm_linux,
    .full_name = "Linux for ARM",
    .short_name = "Linux",
    .cpu = cpu_arm,
    .unit_path_variable = "LINUXUNITS",
    .assembler = as_gas,
    .endian = endian_little,
    .first_param_offset = 8,
    .stack_size = 8388608,
    .stack_alignment = 4,
    .abi = abi_default,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_needs_symbol_type, tf_files_case_sensitive,
              tf_requires_proper_alignment, tf_has_winlike_resources},
    .alignment = {4, 4, 0, 0, 4, 0, 4, 4, 4, 0, 4, 4},
    .data_layout = "e-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:32:64-f32:32:32-f64:32:64-"
                   "v64:32:64-v128:32:128-a0:0:32-n32-S32",
});

// Returned unchanged by build_linux_system_info in an AArch64 build. tf_library_needs_pic is not
// set, unlike on x86-64, though tf_pic_uses_got is.
const tsysteminfo system_aarch64_linux_info = linux_description({
    .system = system_aarch64_linux,
    .full_name = "Linux for AArch64",
    .short_name = "Linux",
    .cpu = cpu_aarch64,
    .unit_path_variable = "LINUXUNITS",
    .assembler = as_gas,
    .endian = endian_little,
    .first_param_offset = 16,
    .stack_size = 8388608,
    .stack_alignment = 16,
    .abi = abi_default,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_pic_uses_got, tf_needs_symbol_type,
              tf_files_case_sensitive, tf_requires_proper_alignment, tf_has_winlike_resources},
    .alignment = {8, 4, 0, 0, 16, 0, 16, 4, 16, 0, 16, 16},
    .data_layout = "e-p:64:64:64-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-v128:128:128-a0:0:64-n32:64-S128",
});

// Big-endian twin of the MIPSEL row. Flags, alignment, stack values and ABI are equal; besides the
// system, name and processor only the byte order differs, in the endian field and in the first
// letter of the data layout.
const tsysteminfo system_mipseb_linux_info = linux_description({
    .system = system_mipseb_linux,
    .full_name = "Linux for MIPSEB",
    .short_name = "Linux",
    .cpu = cpu_mipseb,
    .unit_path_variable = "LINUXUNITS",
    .assembler = as_gas,
    .endian = endian_big,
    .first_param_offset = 0,
    .stack_size = 33554432,
    .stack_alignment = 8,
    .abi = abi_default,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_pic_uses_got, tf_library_needs_pic,
              tf_needs_symbol_type, tf_files_case_sensitive, tf_requires_proper_alignment,
              tf_has_winlike_resources, tf_safecall_exceptions},
    .alignment = {4, 4, 0, 0, 8, 0, 8, 4, 8, 0, 8, 8},
    .data_layout = "E-p:32:32:32-i1:8:8-i8:8:32-i16:16:32-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-n32-S64",
});

// tf_pic_uses_got and tf_library_needs_pic are set here but not in the Android row for this
// processor, which sets tf_pic_default instead. The sizes, alignment and data layout of the two
// rows agree.
const tsysteminfo system_mipsel_linux_info = linux_description({
    .system = system_mipsel_linux,
    .full_name = "Linux for MIPSEL",
    .short_name = "Linux",
    .cpu = cpu_mipsel,
    .unit_path_variable = "LINUXUNITS",
    .assembler = as_gas,
    .endian = endian_little,
    .first_param_offset = 0,
    .stack_size = 33554432,
    .stack_alignment = 8,
    .abi = abi_default,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_pic_uses_got, tf_library_needs_pic,
              tf_needs_symbol_type, tf_files_case_sensitive, tf_requires_proper_alignment,
              tf_has_winlike_resources, tf_safecall_exceptions},
    .alignment = {4, 4, 0, 0, 8, 0, 8, 4, 8, 0, 8, 8},
    .data_layout = "e-p:32:32:32-i1:8:8-i8:8:32-i16:16:32-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-n32-S64",
});

// Chooses the description of the processor this compiler is built for. It returns by value, so a
// caller can alter the result without touching the shared records.
tsysteminfo build_linux_system_info() {
  // The choice is made at compile time, but outside a template the branches not taken are still
  // checked, so all three records have to be declared in every build.
  if constexpr (build_cpu == tbuild_cpu::aarch64) {
    return system_aarch64_linux_info;
  } else if constexpr (build_cpu == tbuild_cpu::i386) {
    return system_i386_linux_info;
  } else {
    // Reached for every build processor other than aarch64 and i386, so a processor added to
    // tbuild_cpu would land here unless it gets a branch of its own. The copy is needed because
    // the record is const and has to stay big endian.
    tsysteminfo d = system_powerpc64_linux_info;
    d.endian = endian_little;
    // Little-endian PowerPC64 Linux uses the ELFv2 ABI, so the ABI value changes together with the
    // byte order; replacing only one of them would describe a mixed target.
    d.abi = abi_powerpc_elfv2;
    return d;
  }
}

// Call it after the globals of this file have been initialised, since it copies one of the records
// above. It hands on a single description, that of the build's processor.
void targetdesclinux_initialisation() { define_host_system(build_linux_system_info()); }

}  // namespace qxc
