// Target descriptions of the Android family.
#include "link/targetdescandroid.h"

#include "link/targetdesclinux.h"

namespace qxc {

namespace {

// What differs between the Android descriptions.
struct android_row {
  // A row is written with designated initialisers, which C++ accepts only in declaration order,
  // and a field left out is zeroed without an error. A new field therefore has to be filled in
  // each of the five rows below and copied in android_description.
  tsystem system;
  const char* full_name;
  tsystemcpu cpu;
  const char* extra_defines;
  tasm assembler;
  tdbg debug_format;
  std::int32_t first_param_offset;
  std::int32_t stack_size;
  // Counted in bytes, whereas the S part that ends each data_layout counts bits: 16 goes with S128
  // and 8 with S64. The two have to change together.
  std::uint8_t stack_alignment;
  tabi abi;
  tsystemflagset flags;
  talignmentinfo alignment;
  // An LLVM data layout string. A leading e means little endian, and an entry such as i64:32:64
  // gives a 64-bit integer an ABI alignment of 32 bits and a preferred alignment of 64.
  const char* data_layout;
};

tsysteminfo android_description(const android_row& r) {
  tsysteminfo d{};
  d.system = r.system;
  d.full_name = r.full_name;
  d.short_name = "Android";
  d.flags = r.flags;
  d.cpu = r.cpu;
  d.unit_path_variable = "ANDROIDUNITS";
  d.extra_defines = r.extra_defines;
  // Overwrites the extensions, prefixes, archiver and script type with the values shared with
  // Linux, so a value special to Android has to be assigned after this call.
  set_unix_file_conventions(d);
  d.assembler = r.assembler;
  // Fixed for the family although the assembler above varies: the x86 rows name as_i386_elf32 and
  // as_x86_64_elf64 there, the other three name as_gas in both places.
  d.external_assembler = as_gas;
  d.external_linker = ld_android;
  d.resource_compiler = res_elf;
  d.debug_format = r.debug_format;
  d.endian = endian_little;
  d.default_alignment = r.alignment;
  d.first_param_offset = r.first_param_offset;
  d.default_stack_size = r.stack_size;
  d.stack_alignment = r.stack_alignment;
  d.abi = r.abi;
  d.data_layout = r.data_layout;
  return d;
}

}  // namespace

// The only Android row with abi_eabi and with CPUARMEL among its defines. Its 64-bit integers are
// aligned to 8 bytes (i64:64:64) where the Linux ARM row allows 4 (i64:32:64), so the same record
// can be laid out differently on the two targets.
const tsysteminfo system_arm_android_info = android_description({
    .system = system_arm_android,
    .full_name = "Android for ARMEL",
    .cpu = cpu_arm,
    .extra_defines = "UNIX;HASUNIX;CPUARMEL",
    .assembler = as_gas,
    .debug_format = dbg_stabs,
    .first_param_offset = 8,
    .stack_size = 8388608,
    .stack_alignment = 8,
    .abi = abi_eabi,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_pic_uses_got, tf_needs_symbol_type,
              tf_files_case_sensitive, tf_requires_proper_alignment, tf_pic_default,
              tf_has_winlike_resources, tf_safecall_exceptions},
    .alignment = {4, 4, 0, 0, 8, 0, 8, 4, 8, 0, 8, 8},
    .data_layout = "e-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-v128:64:128-a0:0:64-n32-S64",
});

// Parameters start at 8 because the saved frame pointer and the return address take 4 bytes each.
// Unlike the Linux i386 row it has abi_default, stabs and tf_pic_default; the alignment list is
// the same.
const tsysteminfo system_i386_android_info = android_description({
    .system = system_i386_android,
    .full_name = "Android for i386",
    .cpu = cpu_i386,
    .extra_defines = "UNIX;HASUNIX",
    .assembler = as_i386_elf32,
    .debug_format = dbg_stabs,
    .first_param_offset = 8,
    .stack_size = 8388608,
    .stack_alignment = 16,
    .abi = abi_default,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_needs_dwarf_cfi, tf_pic_uses_got,
              tf_needs_symbol_type, tf_files_case_sensitive, tf_pic_default, tf_has_winlike_resources,
              tf_safecall_exceptions},
    .alignment = {16, 4, 0, 0, 16, 0, 16, 4, 8, 0, 16, 4},
    .data_layout = "e-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:32:64-f32:32:32-f64:32:64-"
                   "v64:64:64-v128:128:128-a0:0:64-f80:32:32-n8:16:32-S128",
});

// The 64-bit rows, this one and x86-64, use DWARF 2, while the 32-bit ones use stabs. Apart from
// tf_pic_default and tf_safecall_exceptions the flags are those of the Linux AArch64 row.
const tsysteminfo system_aarch64_android_info = android_description({
    .system = system_aarch64_android,
    .full_name = "Android for AArch64",
    .cpu = cpu_aarch64,
    .extra_defines = "UNIX;HASUNIX",
    .assembler = as_gas,
    .debug_format = dbg_dwarf2,
    .first_param_offset = 16,
    .stack_size = 8388608,
    .stack_alignment = 16,
    .abi = abi_default,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_pic_uses_got, tf_needs_symbol_type,
              tf_files_case_sensitive, tf_requires_proper_alignment, tf_pic_default,
              tf_has_winlike_resources, tf_safecall_exceptions},
    .alignment = {8, 4, 0, 0, 16, 0, 16, 4, 16, 0, 16, 16},
    .data_layout = "e-p:64:64:64-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-v128:128:128-a0:0:64-n32:64-S128",
});

// tf_pic_uses_got is absent, unlike in the i386 row: x86-64 code can address data relative to the
// instruction pointer. The parameter offset is 16, two saved 8-byte words instead of two 4-byte
// ones.
const tsysteminfo system_x86_64_android_info = android_description({
    .system = system_x86_64_android,
    .full_name = "Android for x86-64",
    .cpu = cpu_x86_64,
    .extra_defines = "UNIX;HASUNIX",
    .assembler = as_x86_64_elf64,
    .debug_format = dbg_dwarf2,
    .first_param_offset = 16,
    .stack_size = 8388608,
    .stack_alignment = 16,
    .abi = abi_default,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_needs_dwarf_cfi, tf_needs_symbol_type,
              tf_files_case_sensitive, tf_pic_default, tf_has_winlike_resources, tf_safecall_clearstack,
              tf_safecall_exceptions},
    .alignment = {16, 8, 0, 0, 16, 0, 16, 4, 16, 0, 16, 16},
    .data_layout = "e-p:64:64:64-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-v128:128:128-a0:0:64-s0:64:64-f80:128:128-n8:16:32:64-S128",
});

// The stack of 32 MiB is four times that of the other Android rows. i8:8:32 and i16:16:32 let
// small integers sit at their natural alignment but prefer 32 bits where the layout is free.
const tsysteminfo system_mipsel_android_info = android_description({
    .system = system_mipsel_android,
    .full_name = "Android for MIPSEL",
    .cpu = cpu_mipsel,
    .extra_defines = "UNIX;HASUNIX",
    .assembler = as_gas,
    .debug_format = dbg_stabs,
    .first_param_offset = 0,
    .stack_size = 33554432,
    .stack_alignment = 8,
    .abi = abi_default,
    .flags = {tf_needs_symbol_size, tf_smartlink_sections, tf_needs_symbol_type, tf_files_case_sensitive,
              tf_requires_proper_alignment, tf_pic_default, tf_has_winlike_resources,
              tf_safecall_exceptions},
    .alignment = {4, 4, 0, 0, 8, 0, 8, 4, 8, 0, 8, 8},
    .data_layout = "e-p:32:32:32-i1:8:8-i8:8:32-i16:16:32-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v64:64:64-n32-S64",
});

}  // namespace qxc
