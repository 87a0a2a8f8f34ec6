// The internal linker: the passes over the link script, the libraries it
// reads (archives, objects and shared objects, GNU ld scripts) and the
// imports it keeps for the image.
#include <sys/stat.h>

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "link/link.h"
#include "modules/fmodule.h"
#include "output/ogbase.h"
#include "output/ogmap.h"
#include "output/owar.h"
#include "output/owbase.h"

namespace qxc {

TExeOutput* current_exe_output = nullptr;

namespace {

// The keywords of the script language.
enum tlinkscriptkeyword : std::uint8_t {
  lsk_readobject,
  lsk_readstaticlibrary,
  lsk_group,
  lsk_endgroup,
  lsk_entryname,
  lsk_issharedlibrary,
  lsk_imagebase,
  lsk_stabs,
  lsk_symbol,
  lsk_provide,
  lsk_exesection,
  lsk_endexesection,
  lsk_objsection,
  lsk_zeros,
  lsk_byte,
  lsk_word,
  lsk_long,
  lsk_quad,
  lsk_header,
  lsk_symbols,
  lsk_unknown
};

constexpr const char* link_script_keywords[lsk_unknown] = {
    "READOBJECT", "READSTATICLIBRARY", "GROUP",  "ENDGROUP",      "ENTRYNAME", "ISSHAREDLIBRARY", "IMAGEBASE",
    "STABS",      "SYMBOL",            "PROVIDE", "EXESECTION",   "ENDEXESECTION", "OBJSECTION", "ZEROS",
    "BYTE",       "WORD",              "LONG",   "QUAD",          "HEADER",    "SYMBOLS"};
static_assert(sizeof(link_script_keywords) / sizeof(link_script_keywords[0]) == 20);

tlinkscriptkeyword link_script_keyword(std::string_view word) {
  const std::string upper = upcase_ansistring(word);
  for (int k = 0; k < lsk_unknown; ++k)
    if (upper == link_script_keywords[k]) return static_cast<tlinkscriptkeyword>(k);
  return lsk_unknown;
}

// Scripts that name scripts: deeper and more than any C library's.
constexpr std::size_t max_ld_script_nesting = 16;
constexpr std::int32_t max_ld_scripts_per_link = 256;

bool link_errors_counted() { return current_error_count() != 0; }

bool link_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }

// The input class of a linker that names none: the base reader, which
// reads nothing.
const TObjInput_class internal_linker_base_input = {TObjInput::static_class(),
                                                    []() -> TObjInput* { return create<TObjInput>(); }};

// One pass over the script: the handler gets each line that is not a
// comment, taken apart, and says whether it understood it.
template <typename Handler>
void for_each_script_line(TCmdStrList* script, std::vector<std::uint8_t>& handled, Handler&& handle) {
  std::size_t index = 0;
  for (TCmdStrListItem* item = script->first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next), ++index) {
    if (is_script_comment_line(item->str)) {
      if (index < handled.size()) handled[index] = 1;
      continue;
    }
    const tscriptline line = split_script_line(item->str);
    if (handle(link_script_keyword(line.keyword), line.parameter) && index < handled.size()) handled[index] = 1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

TInternalLinker::TInternalLinker()
    : object_input_class(&internal_linker_base_input),
      static_libraries(create<TKZObjectList>(true)),
      import_libraries(create<TKZHashObjectList>(true)),
      link_script(create<TCmdStrList>(true)) {
  current_exe_output = nullptr;
  exemap = nullptr;
}

TInternalLinker::~TInternalLinker() {
  free_and_nil(exemap);
  free_and_nil(current_exe_output);
  free_object(link_script);
  free_object(import_libraries);
  free_object(static_libraries);
}

void TInternalLinker::add_import_symbol(const std::string& library_name, const std::string& symbol_name,
                                        const std::string& mangled_name, std::int32_t ordinal, bool is_variable) {
  const shortstring library_key(library_name);
  auto* library = static_cast<TImportLibrary*>(import_libraries->find_by_name(library_key));
  if (library == nullptr) library = create<TImportLibrary>(import_libraries, library_key);
  const shortstring symbol_key(symbol_name);
  if (library->import_symbols->find_by_name(symbol_key) == nullptr)
    create<TImportSymbol>(library->import_symbols, symbol_key, shortstring(mangled_name), ordinal, is_variable);
}

// ---------------------------------------------------------------------------
// The default script's pieces

void TInternalLinker::add_inputs_to_script(bool shared_as_static) {
  while (!object_files->is_empty()) link_script->append_string("READOBJECT " + script_quoted(object_files->take_first()));
  while (!static_lib_files->is_empty())
    link_script->append_string("READSTATICLIBRARY " + script_quoted(static_lib_files->take_first()));
  if (!shared_as_static) return;
  for (TCmdStrListItem* item = shared_lib_files->first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next)) {
    std::string found;
    if (find_library_file(item->str, target_system.static_c_lib_prefix.str(), target_system.static_c_lib_ext.str(),
                          found))
      link_script->append_string("READSTATICLIBRARY " + script_quoted(found));
    else
      emit_message1(exec_e_import_library_not_found, item->str);
  }
}

void TInternalLinker::script_add_exe_sections(std::string_view names) {
  while (!names.empty()) {
    const std::size_t comma = names.find(',');
    const std::string_view name = names.substr(0, comma);
    if (!name.empty()) {
      link_script->append_string("EXESECTION " + std::string(name));
      link_script->append_string("  OBJSECTION " + std::string(name) + "*");
      link_script->append_string("ENDEXESECTION");
    }
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
}

namespace {
std::uint64_t internal_linker_section_size(TExeOutput* output, const char* name) {
  if (output == nullptr) return 0;
  const TExeSection* section = output->find_exe_section(name);
  return section != nullptr ? section->size : 0;
}
}  // namespace

std::uint64_t TInternalLinker::text_section_size(TExeOutput* output) {
  return internal_linker_section_size(output, ".text");
}
std::uint64_t TInternalLinker::data_section_size(TExeOutput* output) {
  return internal_linker_section_size(output, ".data");
}
std::uint64_t TInternalLinker::bss_section_size(TExeOutput* output) {
  return internal_linker_section_size(output, ".bss");
}

// ---------------------------------------------------------------------------
// Libraries

void TInternalLinker::read_static_library(const std::string& name, bool as_needed) {
  // Import libraries of other targets carry nothing for this linker.
  if (extract_file_name(name).starts_with(target_system.import_lib_prefix.str()) &&
      !target_system.import_lib_prefix.empty())
    return;
  emit_message1(exec_t_opening_library, name);
  const tobjectreader_class* reader_class = archive_reader_class != nullptr ? archive_reader_class : &tarobjectreader_record;
  tobjectreader* reader = reader_class->construct_library_reader(name, true);
  if (link_errors_counted()) {
    free_object(reader);
    return;
  }
  TKZObjectList* current = group_stack.empty() ? static_libraries : group_stack.back();
  if (reader->is_archive()) {
    current->append(TStaticLibrary::create_archive(name, reader, object_input_class));
    return;
  }
  TObjInput* input = object_input_class->construct();
  try {
    if (input->can_read_file(reader)) {
      reader->seek(0);
      TObjData* data = nullptr;
      if (input->read_object_data(reader, data)) {
        TStaticLibrary* library = TStaticLibrary::create_object(data);
        library->as_needed = as_needed;
        current->append(library);
      } else {
        free_object(data);
      }
    } else {
      emit_message1(exec_t_interpreting_as_ld_script, name);
      TScriptLexer lexer(reader);
      read_ld_script(name, lexer);
    }
  } catch (...) {
    free_object(input);
    free_object(reader);
    throw;
  }
  free_object(input);
  free_object(reader);
}

void TInternalLinker::read_ld_script(const std::string& name, TScriptLexer& lexer) {
  for (const std::string& open : open_ld_scripts_) {
    if (open == name) {
      emit_message2(exec_e_ld_script_names_itself, name, open_ld_scripts_.back());
      return;
    }
  }
  // Names that differ in their spelling alone could still go round, and
  // scripts that each name several others grow without bound.
  if (open_ld_scripts_.size() >= max_ld_script_nesting || ld_scripts_read_ >= max_ld_scripts_per_link) {
    emit_message1(exec_e_too_many_ld_scripts, name);
    return;
  }
  ++ld_scripts_read_;
  open_ld_scripts_.push_back(name);
  const std::size_t depth = group_stack.size();
  bool as_needed = false;

  lexer.next_token();
  while (lexer.token != stk_end && lexer.token != stk_error) {
    if (lexer.check_for_name("OUTPUT_FORMAT")) {
      lexer.skip('(');
      lexer.next_token();
      lexer.skip(')');
    } else if (lexer.check_for_name("GROUP")) {
      TStaticLibrary* group = TStaticLibrary::create_group();
      (group_stack.empty() ? static_libraries : group_stack.back())->append(group);
      group_stack.push_back(group->group_members());
      // The group list; AS_NEEDED opens a nested list whose files are marked
      // as needed, the flag before it kept here for its end.
      std::vector<bool> outer_as_needed;
      lexer.skip('(');
      for (;;) {
        if (lexer.check_for_name("AS_NEEDED")) {
          lexer.skip('(');
          outer_as_needed.push_back(as_needed);
          as_needed = true;
          continue;
        }
        if (lexer.token == stk_name || lexer.token == stk_string) {
          const std::string file = lexer.token_text;
          read_static_library(file, as_needed);
          lexer.next_token();
        } else if (lexer.is_operator('-')) {
          // An option such as -lc: taken together with what follows.
          lexer.next_token();
          if (lexer.token != stk_end && lexer.token != stk_error) lexer.next_token();
        } else {
          lexer.skip(')');
          if (outer_as_needed.empty()) break;
          as_needed = outer_as_needed.back();
          outer_as_needed.pop_back();
        }
        lexer.check_for(',');
      }
      as_needed = false;
      group_stack.pop_back();
    } else if (!lexer.check_for(';')) {
      // A statement this reader does not follow: its tokens are passed over.
      lexer.next_token();
    }
  }
  if (lexer.token == stk_error) emit_message2(exec_e_ld_script_unreadable, name, std::to_string(lexer.line));
  // A group left open by a damaged script closes with it.
  group_stack.resize(depth);
  open_ld_scripts_.pop_back();
}

// ---------------------------------------------------------------------------
// The passes

bool TInternalLinker::is_target_option_line(std::size_t) const { return false; }

void TInternalLinker::check_script() {
  line_count = 0;
  for (TCmdStrListItem* item = link_script->first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next)) {
    ++line_count;
    if (is_script_comment_line(item->str) || is_target_option_line(static_cast<std::size_t>(line_count - 1))) continue;
    const tscriptline line = split_script_line(item->str);
    if (!line.rest.empty()) emit_message2(exec_w_unknown_part_in_linker_script, line.rest, item->str);
    if (link_script_keyword(line.keyword) == lsk_unknown)
      emit_message2(exec_w_unknown_keyword_in_linker_script, line.keyword, item->str);
  }
  handled_lines.assign(static_cast<std::size_t>(line_count), 0);
}

void TInternalLinker::read_object_line(TExeOutput* output, const std::string& name) {
  const std::string found = find_object_file(name, "", false);
  emit_message1(exec_t_reading_object, found);
  TObjInput* input = object_input_class->construct();
  tobjectreader* reader = create<tobjectreader>();
  TObjData* data = nullptr;
  try {
    if (reader->open_file(found) && input->read_object_data(reader, data)) {
      output->add_object_data(data);
      data = nullptr;
    }
  } catch (...) {
    free_object(data);
    free_object(reader);
    free_object(input);
    throw;
  }
  free_object(data);
  free_object(reader);
  free_object(input);
}

void TInternalLinker::load_pass(TExeOutput* output) {
  group_stack.clear();
  group_stack.push_back(static_libraries);
  output->begin_load_pass();
  for_each_script_line(link_script, handled_lines, [&](tlinkscriptkeyword keyword, const std::string& parameter) {
    switch (keyword) {
      case lsk_readobject: read_object_line(output, parameter); return true;
      case lsk_readstaticlibrary: read_static_library(parameter, false); return true;
      case lsk_group: {
        TStaticLibrary* group = TStaticLibrary::create_group();
        group_stack.back()->append(group);
        group_stack.push_back(group->group_members());
        return true;
      }
      case lsk_endgroup:
        // The outermost list stays.
        if (group_stack.size() <= 1) return false;
        group_stack.pop_back();
        return true;
      case lsk_entryname: output->set_entry_name(parameter); return true;
      case lsk_issharedlibrary: output->set_shared_library(); return true;
      case lsk_imagebase: output->set_image_base(parameter); return true;
      case lsk_stabs: stabs_requested = true; return true;
      case lsk_symbol: output->define_script_symbol(parameter); return true;
      case lsk_provide: output->provide_script_symbol(parameter); return true;
      default: return false;
    }
  });
  group_stack.resize(1);
}

void TInternalLinker::order_pass(TExeOutput* output) {
  output->begin_order_pass();
  for_each_script_line(link_script, handled_lines, [&](tlinkscriptkeyword keyword, const std::string& parameter) {
    switch (keyword) {
      case lsk_symbol: output->place_symbol_section(parameter); return true;
      case lsk_provide: output->place_provided_symbol(parameter); return true;
      case lsk_exesection: output->start_exe_section(parameter); return true;
      case lsk_endexesection: output->end_exe_section(); return true;
      case lsk_objsection: output->add_object_sections(parameter); return true;
      case lsk_zeros: output->insert_zero_fill(parameter); return true;
      case lsk_byte: output->Order_values(1, parameter); return true;
      case lsk_word: output->Order_values(2, parameter); return true;
      case lsk_long: output->Order_values(4, parameter); return true;
      case lsk_quad: output->Order_values(8, parameter); return true;
      default: return false;
    }
  });
  output->end_order_pass();
}

void TInternalLinker::address_pass(TExeOutput* output) {
  output->begin_data_position_pass();
  for_each_script_line(link_script, handled_lines, [&](tlinkscriptkeyword keyword, const std::string& parameter) {
    switch (keyword) {
      case lsk_exesection: output->position_exe_section_data(parameter); return true;
      case lsk_endexesection: output->end_exe_section_data(); return true;
      case lsk_header: output->reserve_header_data(); return true;
      default: return false;
    }
  });
}

void TInternalLinker::file_position_pass(TExeOutput* output) {
  output->begin_memory_position_pass();
  for_each_script_line(link_script, handled_lines, [&](tlinkscriptkeyword keyword, const std::string& parameter) {
    switch (keyword) {
      case lsk_exesection: output->position_exe_section_memory(parameter); return true;
      case lsk_endexesection: output->end_exe_section_memory(); return true;
      case lsk_header: output->reserve_header_memory(); return true;
      case lsk_symbols: output->place_symbol_table(); return true;
      default: return false;
    }
  });
}

void TInternalLinker::report_unhandled_lines() {
  std::size_t index = 0;
  for (TCmdStrListItem* item = link_script->first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next), ++index)
    if (index < handled_lines.size() && handled_lines[index] == 0 && !is_target_option_line(index))
      emit_message1(exec_w_linker_script_line_not_handled, item->str);
}

void TInternalLinker::report_sizes(TExeOutput* output) {
  const std::uint64_t code = text_section_size(output);
  const std::uint64_t data = data_section_size(output);
  emit_message1(exec_i_size_code_bytes, std::to_string(code));
  emit_message1(exec_i_size_initialized_data_bytes, std::to_string(data));
  emit_message1(exec_i_size_uninitialized_data_bytes, std::to_string(bss_section_size(output)));
  const std::uint32_t stack = stack_size != 0 ? stack_size : static_cast<std::uint32_t>(target_system.default_stack_size);
  emit_message1(exec_i_stack_space_reserved_bytes, std::to_string(stack));
  compiler_status.code_size = static_cast<std::int64_t>(code);
  compiler_status.data_size = static_cast<std::int64_t>(data);
}

bool TInternalLinker::run_link(const std::string& output_name) {
  emit_message1(exec_i_linking_executable, output_name);
  flush_message_destination();
  if (exe_output_class == nullptr) {
    // No image format for this processor: nothing can be written.
    emit_message(is_shared_library ? exec_e_creation_dynamic_shared_libraries : exec_e_creation_executables_not_supported);
    return true;
  }
  TExeOutput* output = exe_output_class->construct();
  current_exe_output = output;
  try {
    set_default_script();
    if (link_switch(cs_link_map)) {
      tmodulebase* module = linker_current_module();
      const std::string map_name =
          module != nullptr && !module->map_file_name.empty() ? module->map_file_name : change_file_ext(output_name, ".map");
      exemap = create<texemap>(map_name);
      exemap->add_line("Used linker script");
      exemap->add_line("");
      for (TCmdStrListItem* item = link_script->first_item(); item != nullptr;
           item = static_cast<TCmdStrListItem*>(item->next))
        exemap->add_line(item->str);
    }
    check_script();
    ld_scripts_read_ = 0;
    load_pass(output);
    if (!link_errors_counted()) {
      output->resolve_symbols(static_libraries);
      output->generate_library_imports(import_libraries);
      output->report_undefined_symbols();
    }
    if (!link_errors_counted()) {
      output->read_target_script_options(link_script);
      order_pass(output);
      output->remove_unreferenced_sections();
      output->merge_stabs();
      output->disable_empty_sections();
      output->finish_section_layout();
    }
    if (!link_errors_counted()) {
      address_pass(output);
      output->fix_up_all_relocations();
      output->remove_dropped_exe_symbols();
      output->print_memory_map();
    }
    if (!link_errors_counted()) {
      if (link_switch(cs_link_separate_dbg_file)) {
        const std::string debug_name = change_file_ext(output_name, ".dbg");
        output->write_mode = ewm_dbgonly;
        file_position_pass(output);
        output->write_exe_file(debug_name);
        output->write_mode = ewm_exeonly;
        output->remove_debug_exe_sections();
        if (!link_errors_counted()) {
          output->add_debug_link(shortstring(extract_file_name(debug_name)), file_crc32(debug_name));
          address_pass(output);
        }
      } else {
        output->write_mode = ewm_exefull;
      }
    }
    if (!link_errors_counted()) {
      file_position_pass(output);
      output->write_exe_file(output_name);
      report_unhandled_lines();
    }
    if (!link_errors_counted()) report_sizes(output);
  } catch (...) {
    free_and_nil(exemap);
    current_exe_output = nullptr;
    free_object(output);
    throw;
  }
  free_and_nil(exemap);
  current_exe_output = nullptr;
  free_object(output);
  return true;
}

bool TInternalLinker::make_executable() {
  is_shared_library = false;
  tmodulebase* module = linker_current_module();
  const std::string name = module != nullptr ? module->executable_file_name : std::string();
  const bool result = run_link(name);
  // Owner read, write and execute; group and others read and execute.
  if (!name.empty()) ::chmod(name.c_str(), 0755);
  return result;
}

bool TInternalLinker::make_shared_library() {
  is_shared_library = true;
  tmodulebase* module = linker_current_module();
  return run_link(module != nullptr ? module->shared_library_file_name : std::string());
}

}  // namespace qxc
