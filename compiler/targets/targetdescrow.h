// The row form in which the i386 build's description units write their
// target descriptions: the Unix file profile with the differences a target
// has, its tools, numbers and flags.
//
// `tsystemrow` and `make_system_description`: a description written as one
// table row (identity, the differences from the Unix file profile of
// `set_unix_file_conventions`, tools, alignments, stack, ABI, data layout,
// flags); the data-layout texts the i386 rows name.
#pragma once

#include <cstdint>

#include "driver/systems.h"

namespace qxc {

// The file names where a target differs from the Unix profile; nil (and 0
// for the separator) keeps the profile's value.
struct tfilenamediffs {
  const char* exe_ext = nullptr;
  const char* script_ext = nullptr;
  const char* res_ext = nullptr;
  const char* asm_ext = nullptr;
  const char* obj_ext = nullptr;
  const char* shared_lib_ext = nullptr;
  const char* static_lib_prefix = nullptr;
  const char* shared_lib_prefix = nullptr;
  const char* shared_c_lib_ext = nullptr;
  const char* static_c_lib_prefix = nullptr;
  const char* shared_c_lib_prefix = nullptr;
  const char* import_lib_prefix = nullptr;
  const char* import_lib_ext = nullptr;
  const char* c_prefix = nullptr;
  const char* newline = nullptr;
  char dir_sep = 0;
};

// The line end of the DOS-like targets.
inline constexpr const char* crlf_newline = "\r\n";

// The file names of the Windows family (Win32, WinCE, native NT) and Symbian.
inline constexpr tfilenamediffs windows_file_names{.exe_ext = ".exe",
                                                   .script_ext = ".bat",
                                                   .shared_lib_ext = ".dll",
                                                   .shared_lib_prefix = "",
                                                   .shared_c_lib_ext = ".dll",
                                                   .shared_c_lib_prefix = "",
                                                   .c_prefix = "_",
                                                   .newline = crlf_newline,
                                                   .dir_sep = '\\'};

// The file names of OS/2, native and through EMX.
inline constexpr tfilenamediffs os2_file_names{.exe_ext = ".exe",
                                               .script_ext = ".cmd",
                                               .shared_lib_ext = ".dll",
                                               .shared_lib_prefix = "",
                                               .shared_c_lib_ext = ".dll",
                                               .static_c_lib_prefix = "",
                                               .shared_c_lib_prefix = "",
                                               .import_lib_prefix = "",
                                               .c_prefix = "_",
                                               .newline = crlf_newline,
                                               .dir_sep = '\\'};

struct tsystemrow {
  tsystem system;
  const char* full_name;
  const char* short_name;
  tsystemcpu cpu;
  const char* unit_path_variable;
  const char* extra_defines;
  tfilenamediffs files;
  tasm assembler;
  tasm external_assembler;
  tlink internal_linker;
  tlink external_linker;
  tar archiver;
  tres resource_compiler;
  tdbg debug_format;
  tscripttype script_type;
  talignmentinfo alignment;
  std::int32_t stack_size;
  std::uint8_t stack_alignment;
  tabi abi;
  const char* data_layout;
  tsystemflagset flags;
  tendian endian = endian_little;
  std::int32_t first_param_offset = 8;
};

tsysteminfo make_system_description(const tsystemrow& row);

// The data layouts the i386 descriptions name.
extern const char* const i386_elf_data_layout;
extern const char* const i386_windows_data_layout;
extern const char* const undecided_data_layout;

}  // namespace qxc
