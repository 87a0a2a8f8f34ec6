// The EMX target unit: the import-archive writer of both OS/2 targets, the
// EMX import library, the response file and the ld and emxbind runs, and
// the unit's initialisation.
#include "targets/t_emx.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "link/comprsrc.h"
#include "link/cscript.h"
#include "link/t_linux.h"
#include "modules/fmodule.h"
#include "targets/targetdescemx.h"

namespace qxc {

const tresinfo res_watcom_wrc_os2_info{res_watcom_wrc_os2,
                                       "",
                                       "",
                                       "wrc",
                                       "-r -zm -q -bt=os2 -dKZR -fo=$RES $RC",
                                       tresinfoflagset{res_single_file},
                                       nullptr};

namespace {

bool os2_global_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }

void os2_put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The text left-aligned in a field of the width, padded with blanks.
std::string os2_padded(const std::string& text, std::size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, ' ');
  return field;
}

std::uint32_t os2_stack_kilobytes(bool clamp) {
  const std::uint64_t bytes = stack_size != 0 ? stack_size : static_cast<std::uint64_t>(target_system.default_stack_size);
  std::uint64_t kilobytes = (bytes + 1023) / 1024;
  if (clamp) kilobytes = std::min<std::uint64_t>(std::max<std::uint64_t>(kilobytes, 64), 524288);
  return static_cast<std::uint32_t>(kilobytes);
}

// The module whose resource list the link reads, when it is a full module.
tmodule* os2_linked_module() {
  tmodulebase* base = linker_current_module();
  return base != nullptr && base->is_a(tmodule::static_class()) ? static_cast<tmodule*>(base) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The import archive

TOS2ImportArchive::TOS2ImportArchive(std::int32_t string_table_full_code, std::int32_t symbol_table_full_code)
    : string_table_full_code_(string_table_full_code), symbol_table_full_code_(symbol_table_full_code) {}

TOS2ImportArchive::~TOS2ImportArchive() {
  if (file_ != nullptr) std::fclose(static_cast<std::FILE*>(file_));
}

std::int32_t TOS2ImportArchive::dos_packed_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::uint32_t packed = (static_cast<std::uint32_t>(local.tm_year + 1900 - 1980) << 25) |
                               (static_cast<std::uint32_t>(local.tm_mon + 1) << 21) |
                               (static_cast<std::uint32_t>(local.tm_mday) << 16) |
                               (static_cast<std::uint32_t>(local.tm_hour) << 11) |
                               (static_cast<std::uint32_t>(local.tm_min) << 5) |
                               static_cast<std::uint32_t>(local.tm_sec / 2);
  return static_cast<std::int32_t>(packed);
}

void TOS2ImportArchive::write_bytes(const void* bytes, std::size_t count) {
  if (count == 0) return;
  if (std::fwrite(bytes, 1, count, static_cast<std::FILE*>(file_)) != count)
    throw EInOutError("Error while writing file " + file_name_, 101);
}

void TOS2ImportArchive::create_archive(const std::string& file_name) {
  file_name_ = file_name;
  file_ = std::fopen(file_name.c_str(), "wb");
  if (file_ == nullptr) throw EInOutError("Cannot create file " + file_name, errno == ENOENT ? 3 : 5);
  member_counter = 1;
  write_bytes("!<arch>\n", 8);
}

void TOS2ImportArchive::close_archive() {
  if (file_ == nullptr) return;
  const int result = std::fclose(static_cast<std::FILE*>(file_));
  file_ = nullptr;
  if (result != 0) throw EInOutError("Error while writing file " + file_name_, 101);
}

void TOS2ImportArchive::reset_member() {
  string_length = 4;
  symbol_count = 0;
  member_size = 0;
}

void TOS2ImportArchive::add_symbol(const std::string& name, std::uint8_t type) {
  if (string_length + name.size() + 1 > string_table_size) report_internal_error(string_table_full_code_);
  if (symbol_count >= max_symbols) report_internal_error(symbol_table_full_code_);
  symbols[symbol_count++] = {string_length, type, 0, 0, 0};
  std::copy(name.begin(), name.end(), strings + string_length);
  string_length += static_cast<std::uint32_t>(name.size());
  strings[string_length++] = 0;
}

void TOS2ImportArchive::add_import_member(const std::string& mangled_name, const std::string& import_text) {
  reset_member();
  add_symbol(mangled_name, 0x69);
  add_symbol(import_text, 0x6B);
  os2_put32(strings, string_length);
  member_size = 32 + 12 * static_cast<std::uint32_t>(symbol_count) + string_length;

  std::string header = os2_padded("IMPORT#" + std::to_string(member_counter), 16);
  header += os2_padded(std::to_string(dos_packed_time_now()), 12);
  header += os2_padded("0", 6);
  header += os2_padded("0", 6);
  header += std::string("100666") + '\0' + '\0';
  header += os2_padded(std::to_string(member_size), 10);
  header += "\x60\x0A";
  write_bytes(header.data(), header.size());

  std::uint8_t aout[32] = {};
  os2_put32(aout, 0x107);
  os2_put32(aout + 16, 12 * static_cast<std::uint32_t>(symbol_count));
  write_bytes(aout, sizeof aout);
  for (std::int32_t i = 0; i < symbol_count; ++i) {
    std::uint8_t entry[12] = {};
    os2_put32(entry, symbols[i].string_offset);
    entry[4] = symbols[i].type;
    entry[5] = symbols[i].other;
    entry[6] = static_cast<std::uint8_t>(symbols[i].description & 0xFF);
    entry[7] = static_cast<std::uint8_t>(symbols[i].description >> 8);
    os2_put32(entry + 8, symbols[i].value);
    write_bytes(entry, sizeof entry);
  }
  write_bytes(strings, string_length);
  if (member_size % 2 != 0) write_bytes("", 1);
  ++member_counter;
}

// ---------------------------------------------------------------------------
// The EMX import library

void TImportLibEMX::generate_import_data() {
  tmodule* module = active_module;
  if (module == nullptr) return;
  TOS2ImportArchive archive(200504241, 200504242);
  for (std::int32_t i = 0; i < module->import_libraries->item_count(); ++i) {
    auto* library = static_cast<TImportLibrary*>(module->import_libraries->item_at(i));
    const std::string library_name = library->name_text().str();
    // The archive lands in the output directory whatever path the source
    // gave the library.
    const std::string archive_name =
        adapt_file_name_to_host(extract_file_name(library_name) + target_system.static_c_lib_ext.str());
    if (!module->other_static_libraries->contains_name(archive_name))
      module->other_static_libraries->add_name(archive_name, lf_always);
    try {
      archive.create_archive(module->output_path + archive_name);
      for (std::int32_t j = 0; j < library->import_symbols->item_count(); ++j) {
        auto* imported = static_cast<TImportSymbol*>(library->import_symbols->item_at(j));
        const std::string name = imported->name_text().str();
        const std::string mangled = imported->mangled_name.str();
        const std::string text = name.empty() ? mangled + "=" + library_name + "." + std::to_string(imported->ordinal)
                                              : mangled + "=" + library_name + "." + name;
        archive.add_import_member(mangled, text);
      }
      archive.close_archive();
    } catch (...) {
      try {
        archive.close_archive();
      } catch (const EInOutError&) {
      }
      throw;
    }
  }
}

const timportlib_class TImportLibEMX_record{TImportLibEMX::static_class(),
                                            []() -> timportlib* { return create<TImportLibEMX>(); }};

// ---------------------------------------------------------------------------
// The link of both targets

std::string os2_response_word(const std::string& name) {
  std::string word = !name.empty() && name[0] == '-' ? "./" : "";
  for (char c : name) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '\'' || c == '"' || c == '\\') word += '\\';
    word += c;
  }
  return word;
}

bool os2_write_response_file(TExternalLinker& linker) {
  tmodulebase* module = linker_current_module();
  TLinkRes* res = create<TLinkRes>(output_exe_dir + linker.response_file_name, true);
  const auto add_directories = [&](const TSearchPathList* list) {
    if (list == nullptr) return;
    for (const TCmdStrListItem* item = list->first_item(); item != nullptr;
         item = static_cast<const TCmdStrListItem*>(item->next))
      if (!item->str.empty()) res->add("-L" + os2_response_word(item->str));
  };
  add_directories(linker_module_local_path(module, mlp_library_path));
  add_directories(library_search_path);
  res->add(os2_response_word(find_object_file("prt0", "", false)));
  while (!linker.object_files->is_empty()) {
    const std::string name = linker.object_files->take_first();
    if (!name.empty()) res->add(os2_response_word(name));
  }
  while (!linker.static_lib_files->is_empty()) res->add(os2_response_word(linker.static_lib_files->take_first()));
  while (!linker.shared_lib_files->is_empty())
    res->add("-l" + os2_response_word(shared_library_stem(linker.shared_lib_files->take_first())));
  const bool written = res->write_to_file();
  free_object(res);
  return written;
}

bool os2_make_executable(TExternalLinker& linker, bool clamp_stack) {
  tmodulebase* module = linker_current_module();
  const std::string exe_name = module != nullptr ? module->executable_file_name : std::string();
  if (!os2_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, exe_name);
  const std::string out_name = change_file_ext(exe_name, ".out");

  const std::string strip_text = os2_global_switch(cs_link_strip) ? "-s " : "";
  const std::string map_text =
      os2_global_switch(cs_link_map) ? "-m" + shell_quote_ansistring(change_file_ext(exe_name, "")) + " " : "";
  const std::string app_text =
      presentation_manager_app || app_type == app_gui ? "-p" : app_type == app_fs ? "-f" : "-w";
  std::string resource_text;
  if (tmodule* full = os2_linked_module(); full != nullptr && full->resource_files != nullptr &&
                                           !full->resource_files->is_empty()) {
    resource_text = "-r " + shell_quote_ansistring(full->resource_files->first_item()->str) + " ";
    full->resource_files->free_all_items();
  }

  if (!os2_write_response_file(linker)) return false;

  const std::string response_name = output_exe_dir + linker.response_file_name;
  const std::string stack_text = std::to_string(os2_stack_kilobytes(clamp_stack));
  const bool options_end_open = linker.extra_options.empty() || linker.extra_options.back() == ' ';
  const std::string quoted_out = shell_quote_ansistring(out_name);
  const std::string quoted_exe = shell_quote_ansistring(exe_name);
  const std::string quoted_res = shell_quote_ansistring(response_name);
  bool success = true;
  for (int step = 0; step < 3 && success; ++step) {
    const std::string command = linker.exe_commands[step].str();
    if (command.empty()) continue;
    std::string program;
    std::string parameters;
    split_at_first_blank(command, program, parameters);
    parameters = expand_command_template(parameters, {{"$HEAPMB", "0"},
                                                      {"$STACKKB", stack_text},
                                                      {"$DOSHEAPKB", stack_text},
                                                      {"$STRIP ", strip_text},
                                                      {"$MAP ", map_text},
                                                      {"$APPTYPE", app_text},
                                                      {"$RES", quoted_res},
                                                      {options_end_open ? "$OPT " : "$OPT", linker.extra_options},
                                                      {"$RSRC ", resource_text},
                                                      {"$OUT", quoted_out},
                                                      {"$EXE", quoted_exe}});
    // A failed step ends the link: emxbind must not bind an a.out file
    // that an earlier run left behind.
    if (step < 2)
      success = linker.execute_tool(linker.find_utility(cross_tool_prefix + program), parameters, step == 0, false);
    else
      success = linker.execute_tool(program, parameters, false, true);
  }
  if (success && !os2_global_switch(cs_link_nolink)) std::remove(response_name.c_str());
  return success;
}

TLinkerEMX::TLinkerEMX() {
  shared_lib_files->allow_duplicates = true;
  static_lib_files->allow_duplicates = true;
}

void TLinkerEMX::set_default_commands() {
  exe_commands[0] = "ld $OPT -o $OUT @$RES";
  exe_commands[1] = "emxbind -b $STRIP $MAP $APPTYPE $RSRC -k$STACKKB -h$HEAPMB -o $EXE $OUT -aim -s$DOSHEAPKB";
  exe_commands[2] = host_system.script_type == script_dos ? "del $OUT" : "";
}

bool TLinkerEMX::make_executable() { return os2_make_executable(*this, false); }

const TLinker_class TLinkerEMX_record{TLinkerEMX::static_class(), []() -> TLinker* { return create<TLinkerEMX>(); }};

void t_emx_initialisation() {
  register_linker_class(ld_emx, &TLinkerEMX_record);
  register_import_library_class(system_i386_EMX, &TImportLibEMX_record);
  add_resource_handler_to_registry(res_watcom_wrc_os2_info, &tresourcefile_record);
  add_target_to_registry(system_i386_EMX_info);
}

}  // namespace qxc
