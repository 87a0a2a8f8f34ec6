// The AIX target descriptions.
#include "cpu/powerpc64/targetdescaix.h"

#include "link/targetdesclinux.h"

namespace qxc {

namespace {

// What the two AIX records do not share.
struct aix_row {
  tsystem system;
  const char* full_name;
  tsystemcpu cpu;
  talignmentinfo alignment;
  std::int32_t stack_size;
  // Target data layout in LLVM's notation: "E" for big-endian, then pointer, integer,
  // floating-point and vector alignments, and "n" for the native integer widths.
  const char* data_layout;
};

tsysteminfo aix_description(const aix_row& r) {
  // Zero-initialised, so a field that is neither set below nor by set_unix_file_conventions stays
  // zero.
  tsysteminfo d{};
  d.system = r.system;
  d.full_name = r.full_name;
  d.short_name = "AIX";
  d.flags = {tf_smartlink_sections, tf_files_case_sensitive, tf_requires_proper_alignment,
             tf_has_winlike_resources};
  d.cpu = r.cpu;
  d.unit_path_variable = "";
  d.extra_defines = "UNIX;HASUNIX";
  // Called before the shared-library extensions are assigned, so that ".a" stands whatever the
  // call puts there; moved below them, it could undo them.
  set_unix_file_conventions(d);
  // Shared libraries are archives holding the shared object.
  d.shared_lib_ext = ".a";
  d.shared_c_lib_ext = ".a";
  d.assembler = as_powerpc_xcoff;
  d.external_assembler = as_powerpc_xcoff;
  // Without an internal linker the link goes through ld_aix, the key under which t_aix registers
  // its linker class.
  d.internal_linker = ld_none;
  d.external_linker = ld_aix;
  d.archiver = ar_gnu_ar;
  d.resource_compiler = res_xcoff;
  d.debug_format = dbg_stabx;
  d.script_type = script_unix;
  d.endian = endian_big;
  d.default_alignment = r.alignment;
  d.first_param_offset = 8;
  d.default_stack_size = r.stack_size;
  d.stack_alignment = 16;
  d.abi = abi_powerpc_aix;
  d.data_layout = r.data_layout;
  return d;
}

}  // namespace

// The stack size is 32 MiB (32 * 1024 * 1024); pointers and native integers have 32 bits.
const tsysteminfo system_powerpc_aix_info = aix_description({
    .system = system_powerpc_aix,
    .full_name = "AIX for PowerPC",
    .cpu = cpu_powerpc,
    .alignment = {4, 4, 0, 0, 4, 0, 4, 4, 4, 0, 4, 8},
    .stack_size = 33554432,
    .data_layout = "E-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "v128:128:128-n32",
});

// The stack size is 10 MiB. Pointers have 64 bits, and "n32:64" names both widths as native.
const tsysteminfo system_powerpc64_aix_info = aix_description({
    .system = system_powerpc64_aix,
    .full_name = "AIX for PowerPC64",
    .cpu = cpu_powerpc64,
    .alignment = {8, 4, 0, 8, 16, 8, 16, 0, 16, 0, 16, 8},
    .stack_size = 10485760,
    .data_layout = "E-p:64:64:64-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-"
                   "f128:64:64-v128:128:128-n32:64",
});

}  // namespace qxc
