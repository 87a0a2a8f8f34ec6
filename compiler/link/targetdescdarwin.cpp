// Target descriptions of the Darwin (macOS), iOS and iPhone-simulator family.
#include "link/targetdescdarwin.h"

#include "link/targetdesclinux.h"

namespace qxc {

namespace {

// What differs between the Darwin and iOS descriptions.
struct darwin_row {
  tsystem system;
  const char* full_name;
  // Varies within the family, unlike on Android: Darwin, iPhoneSim or iOS. The rows whose short
  // name is not Darwin carry DARWIN in extra_defines, so a new row of that kind needs the define
  // too if it is to match them.
  const char* short_name;
  tsystemcpu cpu;
  const char* extra_defines;
  // Used twice by darwin_description, as the default and as the external assembler, so one value
  // in the row settles both.
  tasm assembler;
  tdbg debug_format;
  // Has to agree with the first letter of data_layout, E for big endian and e for little endian.
  // Only the two PowerPC rows are big endian.
  tendian endian;
  std::int32_t first_param_offset;
  std::int32_t stack_size;
  // In bytes. Where data_layout ends in an S part, that part holds the same value in bits: 4 goes
  // with S32 on 32-bit iOS and 16 with S128. The PowerPC layouts have no S part.
  std::uint8_t stack_alignment;
  tabi abi;
  tsystemflagset flags;
  // The entries are matched to the members of talignmentinfo by position, so a member inserted
  // there would silently shift the later numbers of each row.
  talignmentinfo alignment;
  const char* data_layout;
};

// Runs once per record during start-up initialisation, since it calls an ordinary function defined
// in another source file. The order between source files is not fixed by the language, so
// initialisers of globals elsewhere must not read these records. The row itself is a temporary,
// but its text pointers refer to string literals, which outlive it.
tsysteminfo darwin_description(const darwin_row& r) {
  tsysteminfo d{};
  d.system = r.system;
  d.full_name = r.full_name;
  d.short_name = r.short_name;
  d.flags = r.flags;
  d.cpu = r.cpu;
  d.unit_path_variable = "BSDUNITS";
  d.extra_defines = r.extra_defines;
  // Has to come before the three assignments that follow: it writes .so and another C prefix into
  // the same fields, and called later it would undo them.
  set_unix_file_conventions(d);
  // Only the shared-library extensions change. Static libraries keep .a and both shared prefixes
  // keep lib, so a shared library foo is named libfoo.dylib.
  d.shared_lib_ext = ".dylib";
  d.shared_c_lib_ext = ".dylib";
  // Mach-O C symbols carry a leading underscore: the C function printf is the symbol _printf.
  // Without the prefix, references to C code would not resolve at link time.
  d.c_prefix = "_";
  d.assembler = r.assembler;
  d.external_assembler = r.assembler;
  d.external_linker = ld_darwin;
  d.resource_compiler = res_macho;
  d.debug_format = r.debug_format;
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

// The only Darwin row that uses stabs; the others use DWARF 2. The parameter offset of 24 is the
// PowerPC linkage area of six 4-byte words. The flags lack tf_supports_symbolorderfile, which the
// rows for the other processors have.
const tsysteminfo system_powerpc_darwin_info = darwin_description({
    .system = system_powerpc_darwin,
    .full_name = "Darwin for PowerPC",
    .short_name = "Darwin",
    .cpu = cpu_powerpc,
    .extra_defines = "UNIX;BSD;HASUNIX",
    .assembler = as_darwin,
    .debug_format = dbg_stabs,
    .endian = endian_big,
    .first_param_offset = 24,
    .stack_size = 262144,
    .stack_alignment = 16,
    .abi = abi_powerpc_darwin,
    .flags = {tf_smartlink_sections, tf_files_case_sensitive, tf_p_ext_support, tf_dwarf_relative_addresses,
              tf_dwarf_only_local_labels, tf_pic_default, tf_has_winlike_resources},
    .alignment = {16, 4, 0, 0, 4, 0, 4, 0, 4, 0, 4, 4},
    .data_layout = "E-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:32:64-f32:32:32-f64:64:64-"
                   "v128:128:128-n32",
});

// tf_pic_uses_got appears in this family only here and in the i386 simulator row. f80:128:128
// gives the 80-bit float 16 bytes of storage, where f80:32:32 of the Linux i386 row gives 12, so
// records holding one are not laid out alike on both systems.
const tsysteminfo system_i386_darwin_info = darwin_description({
    .system = system_i386_darwin,
    .full_name = "Darwin for i386",
    .short_name = "Darwin",
    .cpu = cpu_i386,
    .extra_defines = "UNIX;BSD;HASUNIX",
    .assembler = as_clang_asdarwin,
    .debug_format = dbg_dwarf2,
    .endian = endian_little,
    .first_param_offset = 8,
    .stack_size = 262144,
    .stack_alignment = 16,
    .abi = abi_i386_dynalignedstack,
    .flags = {tf_smartlink_sections, tf_pic_uses_got, tf_files_case_sensitive, tf_p_ext_support,
              tf_dwarf_relative_addresses, tf_dwarf_only_local_labels, tf_pic_default,
              tf_has_winlike_resources, tf_supports_symbolorderfile, tf_use_hlcfi},
    .alignment = {16, 8, 16, 0, 16, 0, 16, 0, 8, 0, 16, 16},
    .data_layout = "e-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:32:64-f32:32:32-f64:32:64-"
                   "v64:64:64-v128:128:128-a0:0:64-f80:128:128-n8:16:32-S128",
});

// Follows the i386 Darwin row except for the system, the names, the added DARWIN define and the
// ninth alignment entry, which is 16 here and 8 there. A change to the flags or the data layout of
// one row usually concerns the other.
const tsysteminfo system_i386_iphonesim_info = darwin_description({
    .system = system_i386_iphonesim,
    .full_name = "Darwin/iPhoneSim for i386",
    .short_name = "iPhoneSim",
    .cpu = cpu_i386,
    .extra_defines = "UNIX;BSD;HASUNIX;DARWIN",
    .assembler = as_clang_asdarwin,
    .debug_format = dbg_dwarf2,
    .endian = endian_little,
    .first_param_offset = 8,
    .stack_size = 262144,
    .stack_alignment = 16,
    .abi = abi_i386_dynalignedstack,
    .flags = {tf_smartlink_sections, tf_pic_uses_got, tf_files_case_sensitive, tf_p_ext_support,
              tf_dwarf_relative_addresses, tf_dwarf_only_local_labels, tf_pic_default,
              tf_has_winlike_resources, tf_supports_symbolorderfile, tf_use_hlcfi},
    .alignment = {16, 8, 16, 0, 16, 0, 16, 0, 16, 0, 16, 16},
    .data_layout = "e-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:32:64-f32:32:32-f64:32:64-"
                   "v64:64:64-v128:128:128-a0:0:64-f80:128:128-n8:16:32-S128",
});

// The linkage area of six words doubles with the word size, 6 x 8 = 48 against 6 x 4 = 24 on
// 32-bit PowerPC, while the ABI value stays abi_powerpc_darwin. n32:64 tells LLVM that both
// integer widths are native.
const tsysteminfo system_powerpc64_darwin_info = darwin_description({
    .system = system_powerpc64_darwin,
    .full_name = "Darwin for PowerPC64",
    .short_name = "Darwin",
    .cpu = cpu_powerpc64,
    .extra_defines = "UNIX;BSD;HASUNIX",
    .assembler = as_darwin,
    .debug_format = dbg_dwarf2,
    .endian = endian_big,
    .first_param_offset = 48,
    .stack_size = 262144,
    .stack_alignment = 16,
    .abi = abi_powerpc_darwin,
    .flags = {tf_smartlink_sections, tf_files_case_sensitive, tf_p_ext_support, tf_dwarf_relative_addresses,
              tf_dwarf_only_local_labels, tf_pic_default, tf_has_winlike_resources},
    .alignment = {16, 4, 0, 4, 8, 4, 8, 4, 8, 0, 8, 4},
    .data_layout = "E-p:64:64:64-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v128:128:128-n32:64",
});

// Has the flags of the i386 row without tf_pic_uses_got. tf_use_hlcfi is set for the four x86 rows
// of the family and for no other. Parameters start at 16, after the saved frame pointer and the
// return address of 8 bytes each.
const tsysteminfo system_x86_64_darwin_info = darwin_description({
    .system = system_x86_64_darwin,
    .full_name = "Darwin for x86_64",
    .short_name = "Darwin",
    .cpu = cpu_x86_64,
    .extra_defines = "UNIX;BSD;HASUNIX",
    .assembler = as_clang_asdarwin,
    .debug_format = dbg_dwarf2,
    .endian = endian_little,
    .first_param_offset = 16,
    .stack_size = 262144,
    .stack_alignment = 16,
    .abi = abi_default,
    .flags = {tf_smartlink_sections, tf_files_case_sensitive, tf_p_ext_support, tf_dwarf_relative_addresses,
              tf_dwarf_only_local_labels, tf_pic_default, tf_has_winlike_resources,
              tf_supports_symbolorderfile, tf_use_hlcfi},
    .alignment = {16, 8, 16, 0, 16, 0, 16, 4, 16, 0, 16, 16},
    .data_layout = "e-p:64:64:64-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-v128:128:128-a0:0:64-s0:64:64-f80:128:128-n8:16:32:64-S128",
});

// Identical to the x86_64 Darwin row in flags, alignment, stack values and data layout; only the
// system, the names and the extra DARWIN define differ. Keep the two in step.
const tsysteminfo system_x86_64_iphonesim_info = darwin_description({
    .system = system_x86_64_iphonesim,
    .full_name = "Darwin/iPhoneSim for x86_64",
    .short_name = "iPhoneSim",
    .cpu = cpu_x86_64,
    .extra_defines = "UNIX;BSD;HASUNIX;DARWIN",
    .assembler = as_clang_asdarwin,
    .debug_format = dbg_dwarf2,
    .endian = endian_little,
    .first_param_offset = 16,
    .stack_size = 262144,
    .stack_alignment = 16,
    .abi = abi_default,
    .flags = {tf_smartlink_sections, tf_files_case_sensitive, tf_p_ext_support, tf_dwarf_relative_addresses,
              tf_dwarf_only_local_labels, tf_pic_default, tf_has_winlike_resources,
              tf_supports_symbolorderfile, tf_use_hlcfi},
    .alignment = {16, 8, 16, 0, 16, 0, 16, 4, 16, 0, 16, 16},
    .data_layout = "e-p:64:64:64-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-v128:128:128-a0:0:64-s0:64:64-f80:128:128-n8:16:32:64-S128",
});

// The stack is aligned to only 4 bytes, the smallest value in the family, and S32 in the layout
// says the same in bits. As v128 has an ABI alignment of 64 bits, a 16-byte vector on the stack
// needs extra alignment from the code that places it.
const tsysteminfo system_arm_ios_info = darwin_description({
    .system = system_arm_ios,
    .full_name = "iOS for ARM",
    .short_name = "iOS",
    .cpu = cpu_arm,
    .extra_defines = "UNIX;BSD;HASUNIX;CPUARMEL;DARWIN",
    .assembler = as_clang_asdarwin,
    .debug_format = dbg_dwarf2,
    .endian = endian_little,
    .first_param_offset = 8,
    .stack_size = 262144,
    .stack_alignment = 4,
    .abi = abi_default,
    .flags = {tf_smartlink_sections, tf_files_case_sensitive, tf_p_ext_support, tf_dwarf_relative_addresses,
              tf_dwarf_only_local_labels, tf_requires_proper_alignment, tf_pic_default,
              tf_has_winlike_resources, tf_supports_symbolorderfile},
    .alignment = {16, 4, 0, 0, 8, 0, 8, 4, 8, 0, 8, 8},
    .data_layout = "e-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-v128:64:128-a0:0:64-n32-S32",
});

// The AArch64 rows name abi_aarch64_darwin rather than the default because Apple's convention
// departs from the standard one, for example by packing small stack arguments at their natural
// size instead of in 8-byte slots. Their stack is 8 MiB, where the other Darwin and iOS rows have
// 256 KiB.
const tsysteminfo system_aarch64_ios_info = darwin_description({
    .system = system_aarch64_ios,
    .full_name = "iOS for AArch64",
    .short_name = "iOS",
    .cpu = cpu_aarch64,
    .extra_defines = "UNIX;BSD;HASUNIX;DARWIN",
    .assembler = as_clang_asdarwin,
    .debug_format = dbg_dwarf2,
    .endian = endian_little,
    .first_param_offset = 16,
    .stack_size = 8388608,
    .stack_alignment = 16,
    .abi = abi_aarch64_darwin,
    .flags = {tf_smartlink_sections, tf_files_case_sensitive, tf_p_ext_support, tf_dwarf_relative_addresses,
              tf_dwarf_only_local_labels, tf_requires_proper_alignment, tf_pic_default,
              tf_has_winlike_resources, tf_supports_symbolorderfile},
    .alignment = {16, 4, 0, 0, 16, 0, 16, 4, 16, 0, 16, 16},
    .data_layout = "e-p:64:64:64-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-v128:128:128-a0:0:64-n32:64-S128",
});

// Shares flags, alignment, ABI and layout with the iOS AArch64 row. The differences are the
// system, the names and the DARWIN define, which is listed there and not here.
const tsysteminfo system_aarch64_darwin_info = darwin_description({
    .system = system_aarch64_darwin,
    .full_name = "Darwin for AArch64",
    .short_name = "Darwin",
    .cpu = cpu_aarch64,
    .extra_defines = "UNIX;BSD;HASUNIX",
    .assembler = as_clang_asdarwin,
    .debug_format = dbg_dwarf2,
    .endian = endian_little,
    .first_param_offset = 16,
    .stack_size = 8388608,
    .stack_alignment = 16,
    .abi = abi_aarch64_darwin,
    .flags = {tf_smartlink_sections, tf_files_case_sensitive, tf_p_ext_support, tf_dwarf_relative_addresses,
              tf_dwarf_only_local_labels, tf_requires_proper_alignment, tf_pic_default,
              tf_has_winlike_resources, tf_supports_symbolorderfile},
    .alignment = {16, 4, 0, 0, 16, 0, 16, 4, 16, 0, 16, 16},
    .data_layout = "e-p:64:64:64-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-v128:128:128-a0:0:64-n32:64-S128",
});

}  // namespace qxc
