// The description record of a table row.
#include "targets/targetdescrow.h"

#include "link/targetdesclinux.h"

namespace qxc {

// Turns a table row into a full `tsysteminfo`: the Unix file profile is laid down first, then the
// row's differences go over it. The layout texts are plain constants, initialised before the
// run-time initialisers of the description units read them, whatever the order of those units. In
// this one `i64:32:64` gives 64-bit integers 32-bit ABI and 64-bit preferred alignment, and `S32`
// is the stack alignment in bits, matching the rows' 4 bytes.
const char* const i386_elf_data_layout =
    "e-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:32:64-f32:32:32-f64:32:64-v64:64:64-v128:128:128-"
    "a0:0:64-f80:32:32-n8:16:32-S32";
// Differs from the ELF text in `i64:64:64` and `f64:64:64`: 64-bit values are ABI-aligned to 8
// bytes instead of 4, which changes record layouts.
const char* const i386_windows_data_layout =
    "e-p:32:32:32-i1:8:8-i8:8:8-i16:16:16-i32:32:32-i64:64:64-f32:32:32-f64:64:64-f80:128:128-v64:64:64-"
    "v128:128:128-a0:0:64-f80:32:32-n8:16:32-S32";
const char* const undecided_data_layout = "todo";

namespace {

template <int N>
void row_set_if_given(sstring<N>& field, const char* value) {
  // Null means "not given" and keeps the profile's text; an empty string is a given value and
  // replaces it.
  if (value != nullptr) field = value;
}

}  // namespace

tsysteminfo make_system_description(const tsystemrow& row) {
  tsysteminfo d{};
  d.system = row.system;
  d.full_name = row.full_name;
  d.short_name = row.short_name;
  d.flags = row.flags;
  d.cpu = row.cpu;
  d.unit_path_variable = row.unit_path_variable;
  d.extra_defines = row.extra_defines;
  // Has to come before the differences below, or the profile would overwrite them.
  set_unix_file_conventions(d);
  const tfilenamediffs& f = row.files;
  row_set_if_given(d.exe_ext, f.exe_ext);
  row_set_if_given(d.script_ext, f.script_ext);
  row_set_if_given(d.res_ext, f.res_ext);
  row_set_if_given(d.asm_ext, f.asm_ext);
  row_set_if_given(d.obj_ext, f.obj_ext);
  row_set_if_given(d.shared_lib_ext, f.shared_lib_ext);
  row_set_if_given(d.static_lib_prefix, f.static_lib_prefix);
  row_set_if_given(d.shared_lib_prefix, f.shared_lib_prefix);
  row_set_if_given(d.shared_c_lib_ext, f.shared_c_lib_ext);
  row_set_if_given(d.static_c_lib_prefix, f.static_c_lib_prefix);
  row_set_if_given(d.shared_c_lib_prefix, f.shared_c_lib_prefix);
  row_set_if_given(d.import_lib_prefix, f.import_lib_prefix);
  row_set_if_given(d.import_lib_ext, f.import_lib_ext);
  row_set_if_given(d.c_prefix, f.c_prefix);
  row_set_if_given(d.newline, f.newline);
  // A char has no null pointer, so 0 stands for "not given" here.
  if (f.dir_sep != 0) d.dir_sep = f.dir_sep;
  d.assembler = row.assembler;
  d.external_assembler = row.external_assembler;
  d.internal_linker = row.internal_linker;
  d.external_linker = row.external_linker;
  d.archiver = row.archiver;
  d.resource_compiler = row.resource_compiler;
  d.debug_format = row.debug_format;
  d.script_type = row.script_type;
  // The rows may leave out `endian` and `first_param_offset`; the defaults in `tsystemrow` then
  // give little-endian and 8.
  d.endian = row.endian;
  d.default_alignment = row.alignment;
  d.first_param_offset = row.first_param_offset;
  d.default_stack_size = row.stack_size;
  d.stack_alignment = row.stack_alignment;
  d.abi = row.abi;
  d.data_layout = row.data_layout;
  return d;
}

}  // namespace qxc
