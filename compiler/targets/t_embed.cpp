// The embedded target unit: the linker (command, the complete linker
// script, the ld run), the section sizes of the linked image, and the
// unit's initialisation.
#include "targets/t_embed.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "link/cscript.h"
#include "link/t_linux.h"
#include "targets/targetdescembedded.h"

namespace qxc {

namespace {

bool embed_global_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }

bool embed_find_library_file(const char* name, std::string& found) {
  return library_search_path != nullptr && library_search_path->locate_file(name, false, found);
}

// The module's own library directories, adapted when linking on the
// target.  They are written as SEARCH_DIR lines like the global ones: ld
// reads no "-L" option inside a script.
bool embed_add_module_search_dirs(TLinkRes& script, TSearchPathList* list) {
  if (list == nullptr) return true;
  TSearchPathList* adapted = create<TSearchPathList>();
  for (const TCmdStrListItem* item = list->first_item(); item != nullptr;
       item = static_cast<const TCmdStrListItem*>(item->next))
    adapted->append_string(script_fix_file_name(item->str));
  const bool held = add_search_dir_lines(script, adapted);
  free_object(adapted);
  return held;
}

// The fixed layout of an embedded image.
const char* const embed_sections_part[] = {
    "ENTRY(_START)",
    "SECTIONS",
    "{",
    "     . = 0x100000;",
    "     .text ALIGN (0x1000) :",
    "    {",
    "    _text = .;",
    "    KEEP(*(.init .init.*))",
    "    *(.text .text.*)",
    "    *(.strings)",
    "    *(.rodata .rodata.*)",
    "    *(.comment)",
    "    _etext = .;",
    "    }",
    "    .data ALIGN (0x1000) :",
    "    {",
    "    _data = .;",
    "    *(.data .data.*)",
    "    KEEP (*(.kzr .kzr.n_version .kzr.n_links))",
    "    _edata = .;",
    "    }",
    "    . = ALIGN(4);",
    "    .bss :",
    "    {",
    "    _bss_start = .;",
    "    *(.bss .bss.*)",
    "    *(COMMON)",
    "    }",
    "_bss_end = . ;",
    "}",
    "_end = .;",
};

// Little-endian fields of the ELF file, whatever the host's byte order.
std::uint32_t embed_read32(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint32_t embed_read16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

// 09129 is fatal: the compilation ends with it.
void embed_refuse_image(const std::string& elf_name) { emit_message1(exec_f_cant_open_executable, elf_name); }

constexpr std::size_t embed_file_header_size = 52;
constexpr std::size_t embed_section_header_size = 40;

}  // namespace

void TlinkerEmbedded::after_construction() {
  TExternalLinker::after_construction();
  shared_lib_files->allow_duplicates = true;
  static_lib_files->allow_duplicates = true;
}

void TlinkerEmbedded::set_default_commands() {
  exe_commands[0] = "ld -g  $OPT $DYNLINK $STATIC $GCSECTIONS $STRIP -L. -o $EXE -T $RES";
}

bool TlinkerEmbedded::write_response_file() {
  tmodulebase* module = linker_current_module();
  const bool on_target = embed_global_switch(cs_link_on_target);
  const bool link_libc = shared_lib_files->find_string("c") != nullptr;
  const std::string startup_object = link_libc ? "cprt0" : "";

  TLinkRes* script = create<TLinkRes>(output_exe_dir + response_file_name, true);
  bool held = embed_add_module_search_dirs(*script, linker_module_local_path(module, mlp_library_path));
  held &= add_search_dir_lines(*script, library_search_path);

  script->add("INPUT (");
  if (!startup_object.empty()) held &= add_linker_script_file(*script, find_object_file(startup_object, "", false));
  std::string found;
  if (link_libc) {
    if (embed_find_library_file("crtbegin.o", found)) held &= add_linker_script_file(*script, found);
    if (embed_find_library_file("crti.o", found)) held &= add_linker_script_file(*script, found);
  }
  while (!object_files->is_empty()) {
    std::string name = object_files->take_first();
    if (name.empty()) continue;
    // A name that is no file as it stands is looked up on the object path;
    // one that is keeps its own file, whatever the path holds.
    if (!on_target && object_search_path != nullptr && !file_exists_verbose(name, false))
      object_search_path->locate_file(name, false, name);
    held &= add_linker_script_file(*script, name);
  }
  if (!static_lib_files->is_empty()) {
    if (on_target) {
      script->add(")");
      script->add("GROUP(");
    }
    while (!static_lib_files->is_empty()) held &= add_linker_script_file(*script, static_lib_files->take_first());
  }
  held &= add_shared_library_lines(*script, *shared_lib_files, on_target);

  if (link_libc) {
    script->begin_block("INPUT(");
    if (embed_find_library_file("crtend.o", found)) held &= add_linker_script_file(*script, found);
    if (embed_find_library_file("crtn.o", found)) held &= add_linker_script_file(*script, found);
    script->end_block(")");
  }

  for (const char* line : embed_sections_part) script->add(line);

  const bool written = held && script->write_to_file();
  free_object(script);
  return written;
}

bool TlinkerEmbedded::make_executable() {
  tmodulebase* module = linker_current_module();
  const std::string exe_name = module != nullptr ? module->executable_file_name : std::string();
  if (!embed_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, exe_name);

  if (!write_response_file()) return false;

  const std::string script_name = output_exe_dir + response_file_name;
  std::string program;
  std::string parameters;
  split_at_first_blank(exe_commands[0].view(), program, parameters);
  parameters = expand_command_template(parameters,
                                       {{"$OPT", extra_options},
                                        {"$EXE", shell_quote_ansistring(script_fix_file_name(exe_name + ".elf"))},
                                        {"$RES", shell_quote_ansistring(script_fix_file_name(script_name))},
                                        {"$STATIC", ""},
                                        {"$STRIP", ""},
                                        {"$DYNLINK", ""},
                                        {"$GCSECTIONS", "--gc-sections"}});
  const bool success = execute_tool(find_utility(cross_tool_prefix + program), parameters, true, false);
  if (success && !embed_global_switch(cs_link_nolink)) {
    std::remove(script_name.c_str());
    report_image_sizes(exe_name + ".elf");
  }
  return success;
}

void TlinkerEmbedded::report_image_sizes(const std::string& elf_name) {
  std::ifstream in(elf_name, std::ios::binary);
  if (!in) return embed_refuse_image(elf_name);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The file comes from a tool: every offset it gives is checked against
  // its length before it is followed.
  const auto fits = [&](std::uint64_t at, std::uint64_t length) { return at <= bytes.size() && length <= bytes.size() - at; };
  const bool elf32_lsb = bytes.size() >= embed_file_header_size && bytes.compare(0, 4, "\x7f" "ELF") == 0 &&
                         bytes[4] == 1 && bytes[5] == 1;
  if (!elf32_lsb) return embed_refuse_image(elf_name);
  const std::uint64_t section_headers = embed_read32(bytes, 32);
  const std::uint64_t section_count = embed_read16(bytes, 48);
  const std::uint64_t name_table_index = embed_read16(bytes, 50);
  const std::uint64_t name_table_header = section_headers + embed_section_header_size * name_table_index;
  if (!fits(section_headers, embed_section_header_size * section_count) ||
      !fits(name_table_header, embed_section_header_size))
    return embed_refuse_image(elf_name);
  const std::uint64_t names_at = embed_read32(bytes, name_table_header + 16);
  const std::uint64_t names_size = embed_read32(bytes, name_table_header + 20);
  if (!fits(names_at, names_size)) return embed_refuse_image(elf_name);

  compiler_status.code_size = 0;
  compiler_status.data_size = 0;
  for (std::uint64_t i = 0; i < section_count; ++i) {
    const std::uint64_t header = section_headers + embed_section_header_size * i;
    const std::uint64_t name_offset = embed_read32(bytes, header);
    const std::uint64_t size = embed_read32(bytes, header + 20);
    if (name_offset >= names_size) continue;
    const std::size_t name_begin = names_at + name_offset;
    std::size_t name_end = name_begin;
    while (name_end < names_at + names_size && bytes[name_end] != '\0') ++name_end;
    const std::string_view name(bytes.data() + name_begin, name_end - name_begin);
    if (name == ".text") {
      emit_message1(exec_i_size_code_bytes, std::to_string(size));
      compiler_status.code_size = static_cast<std::int64_t>(size);
    } else if (name == ".data") {
      emit_message1(exec_i_size_initialized_data_bytes, std::to_string(size));
      compiler_status.data_size += static_cast<std::int64_t>(size);
    } else if (name == ".bss") {
      emit_message1(exec_i_size_uninitialized_data_bytes, std::to_string(size));
      compiler_status.data_size += static_cast<std::int64_t>(size);
    }
  }
}

const TLinker_class TlinkerEmbedded_record{TlinkerEmbedded::static_class(),
                                           []() -> TLinker* { return create<TlinkerEmbedded>(); }};

void t_embed_initialisation() {
  register_linker_class(ld_embedded, &TlinkerEmbedded_record);
  add_target_to_registry(system_i386_embedded_info);
}

}  // namespace qxc
