// The assembler driver: the back ends' common part, the external assembler
// (finding and running the program, its command line, the script lines
// instead), the writers' comment and real-constant helpers, the target
// triplet and the entry that assembles one module.
#include "output/assemble.h"

#include <bit>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "link/cscript.h"
#include "modules/fmodule.h"

namespace qxc {

// These three hold the result of the last program search: the path counts only while
// `assembler_searched` is set and the kind equals that of the assembler now in use. They outlive
// the back ends, so a run over many modules searches once for as long as the kind stays the same.
std::string last_assembler_path;
tasm last_assembler_search_kind = as_none;
bool assembler_searched = false;
// Filled by `next_smart_name` and emptied when a back end is constructed. The names stay after
// that back end is freed, so a reader must take them before the next one is created.
TCmdStrList smartlink_object_file_names;

namespace {

// Reads the live settings on each call. That matters because `find_assembler_program` and
// `call_assembler` can turn `cs_asm_extern` on in the middle of a run, and the tests after that
// point must see the change.
bool assemble_switch_on(tglobalswitch s) { return current_settings.global_switches.contains(s); }

// The base name of a module's smartlink pieces: its lower-cased name.
shortstring assemble_smartlink_prefix_of(const tmodule& module) {
  return lowercase_shortstring(module.module_name.value());
}

// The assembler kinds that can read their text from a pipe.
constexpr std::initializer_list<tasm> assemble_pipe_capable_kinds = {
    as_gas, as_darwin, as_ggas, as_powerpc_xcoff, as_solaris_as, as_clang_llvm, as_clang_gas};

// These kinds need "-" as the input name to read standard input; for the other piped kinds
// `build_command_line` leaves the name empty.
bool assemble_clang_reads_stdin(tasm kind) {
  return kind == as_clang_asdarwin || kind == as_clang_llvm || kind == as_clang_gas;
}

// The total of the section items of the module's lists.
std::int64_t assemble_section_count_of_lists() {
  std::int64_t total = 0;
  // Without assembler data there is nothing to count, and 0 keeps the big-object option off.
  if (current_asmdata == nullptr) return 0;
  for (TAsmList* list : current_asmdata->lists)
    if (list != nullptr) total += list->section_count;
  return total;
}

bool assemble_needs_bigobj_option() {
  static constexpr tsystemset bigobj_targets{system_i386_Win32, system_x86_64_win64, system_arm_wince,
                                             system_i386_wince, system_i386_nativent};
  // The cheap tests stand first, so the walk over the lists is made only for a target that can
  // take the option. The bound is exclusive: a total of 32766 leaves the option out, 32767 adds
  // it.
  return !assemble_switch_on(cs_asm_pre_binutils_2_25) && bigobj_targets.contains(target_system.system) &&
         assemble_section_count_of_lists() > 32766;
}

// "0d", then the value in exponent form with a sign ('+' where the
// run-time's form has its leading blank).
std::string assemble_real_value_text(bestreal value, int digits) {
  // `digits` counts the places after the point, one less than the significant digits. The longest
  // text, with 20 places, a sign and a four-digit exponent, stays well below 64 characters.
  char text[64];
  std::snprintf(text, sizeof text, "%.*LE", digits, static_cast<long double>(value));
  std::string result = "0d";
  // A negative value brings its own sign from the conversion; the others get '+' here. With 8
  // digits, 1.5 becomes "0d+1.50000000E+00" and -1.5 becomes "0d-1.50000000E+00".
  if (text[0] != '-') result += '+';
  result += text;
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// TAssembler

TAssembler::TAssembler(const tasminfo& description, bool smart_flag) : asm_info(&description), smart(smart_flag) {
  // With no active module the names stay empty, and the derived constructor then skips the
  // smartlink directory.
  if (active_module != nullptr) {
    const tmodule& module = *active_module;
    asm_file_name = module.assembler_file_name;
    obj_file_name = module.object_file_name;
    module_name = lowercase_shortstring(module.module_name.value());
    smartlink_directory = module.output_path;
    smartlink_prefix = assemble_smartlink_prefix_of(module);
    if (!module.output_path.empty()) unit_file_name = module.unit_file_name;
  }
  // The list is shared by all back ends, so the pieces of the module before must go, or they would
  // be mixed with those of this one.
  smartlink_object_file_names.free_all_items();
}

// Both counters move before the name is composed, so the first piece has file number 1. A piece
// that starts at `cut_begin` also opens a new header group, and the pieces after it share that
// header number until the next `cut_begin`.
void TAssembler::next_smart_name(TCutPlace place) {
  ++smartlink_file_count;
  if (smartlink_file_count > 999999) emit_message(asmw_f_too_many_assembler_files);
  if (place == cut_begin) ++smartlink_header_count;
  static constexpr char place_letters[] = {'s', 'h', 't'};
  // The name is prefix, header number, place letter, file number. Prefix "unit", header 2, letter
  // 's' and file 5 give "unit2s5". The file number grows with each piece, which keeps the names
  // apart even when header number and letter repeat.
  const std::string base = smartlink_prefix.str() + std::to_string(smartlink_header_count) +
                           place_letters[place] + std::to_string(smartlink_file_count);
  asm_file_name = adapt_file_name_to_host(smartlink_directory + base + target_system.asm_ext.str());
  obj_file_name = adapt_file_name_to_host(smartlink_directory + base + target_system.obj_ext.str());
  smartlink_object_file_names.append_string(obj_file_name);
}

// Leftover pieces from an earlier run are deleted so that they cannot be taken for pieces of this
// one. The directory itself and files with other extensions stay. Failures are not reported here.
void TAssembler::create_smartlink_directory(const std::string& directory) {
  namespace fs = std::filesystem;
  std::error_code failure;
  if (fs::is_directory(directory, failure)) {
    // The object files first, then the assembler files.
    for (const sstring<6>& ext : {sstring<6>(target_system.obj_ext), sstring<6>(target_system.asm_ext)}) {
      const std::string suffix = ext.str();
      // The error-code forms of the iterator calls do not throw; a failure to open or advance the
      // listing just ends the loop for this extension.
      for (fs::directory_iterator it(directory, failure), end; !failure && it != end; it.increment(failure)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
          // A separate error code, since a file that cannot be deleted would otherwise set
          // `failure` and end the loop before the remaining files.
          std::error_code ignored;
          fs::remove(it->path(), ignored);
        }
      }
    }
    return;
  }
  std::string path = directory;
  // The constructor passes the name with its separator at the end; it is cut so that the path
  // names the directory itself. `create_directory` makes one level only, so the parent must
  // already exist.
  if (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  fs::create_directory(path, failure);
}

// ---------------------------------------------------------------------------
// TExternalAssembler

TExternalAssembler::TExternalAssembler(const tasminfo& description, bool smart_flag)
    : TExternalAssembler(description, nullptr, true, smart_flag) {}

TExternalAssembler::TExternalAssembler(const tasminfo& description, TExternalAssemblerOutputFile* output_file,
                                       bool owns_output, bool smart_flag)
    : TAssembler(description, smart_flag), writer(output_file), owns_writer(owns_output) {
  // The base constructor has already taken the assembler file name from the module, and the
  // directory name is derived from it. This replaces the module's output path, which the base
  // class put into `smartlink_directory`.
  if (smart && !asm_file_name.empty()) {
    // The pieces go into a directory of their own, named after the
    // assembler file; names are composed as directory + base name.
    smartlink_directory = change_file_ext(asm_file_name, target_system.smartlink_ext.view());
    smartlink_directory += host_system.dir_sep != 0 ? host_system.dir_sep : '/';
    create_smartlink_directory(smartlink_directory);
  }
}

TExternalAssembler::~TExternalAssembler() {
  // An output file handed in with `owns_output` false belongs to the caller and must outlive this
  // object.
  if (owns_writer) free_object(writer);
}

void TExternalAssembler::after_construction() {
  TAssembler::after_construction();
  // A virtual call made in the constructor would reach this class's version, not the override of a
  // derived writer; here the object is complete. An output file made here is owned, whatever the
  // constructor was told.
  if (writer == nullptr) {
    writer = create_output_file();
    owns_writer = true;
  }
}

TExternalAssemblerOutputFile* TExternalAssembler::create_output_file() {
  return create<TExternalAssemblerOutputFile>(this);
}

// The order is fixed: open, write, close, then assemble. Closing flushes the last bytes, so
// `io_error` is final only afterwards, and the assembler must not start on a file that is still
// open or was cut short.
void TExternalAssembler::produce_object_file() {
  writer->open_output(cut_normal);
  // The line tracking starts afresh for this module; -1 matches no real line, so the first line is
  // not mistaken for a repeat.
  last_source_line = -1;
  last_file_index = 0;
  last_module_index = 0;
  last_input_file = nullptr;
  last_section_type = sec_none;
  try {
    write_assembler_file();
  } catch (...) {
    // The output is given up before the exception travels on, so no half-written file stays behind
    // and nothing is run on it.
    writer->abandon_output();
    throw;
  }
  writer->close_output();
  // `write_source_line_comment` closes a source file only when it moves on to another one, so the
  // last file is closed here. Texts held in memory have no file to close.
  if (last_input_file != nullptr && !last_input_file->is_memory_text) last_input_file->close_and_release();
  last_input_file = nullptr;
  if (!writer->io_error) run_assembler();
}

// Nine significant digits give back a 32-bit value exactly, and the seventeen of `double_to_text`
// do so for a 64-bit one.
std::string TExternalAssembler::single_to_text(float value) { return assemble_real_value_text(value, 8); }
std::string TExternalAssembler::double_to_text(double value) { return assemble_real_value_text(value, 16); }
std::string TExternalAssembler::extended_to_text(bestreal value) {
  return assemble_real_value_text(value, extended_text_digits);
}

// A pipe leaves no assembler file behind. It is therefore ruled out when a script is to run the
// assembler later, when the file is to be kept, and when the work is done on the target. The
// assembler kind must also be able to read from a pipe.
bool TExternalAssembler::uses_pipe() const {
  if (!assemble_switch_on(cs_asm_pipe) || assemble_switch_on(cs_asm_extern) || assemble_switch_on(cs_asm_leave) ||
      assemble_switch_on(cs_link_on_target))
    return false;
  for (tasm kind : assemble_pipe_capable_kinds)
    if (asm_info->id == kind) return true;
  return false;
}

// The pieces of a smartlinked module come through here one by one, each with the file names
// `next_smart_name` set last.
bool TExternalAssembler::run_assembler() {
  // With a pipe the assembler has already run while the text was being written, and `close_output`
  // has waited for it.
  if (uses_pipe()) return true;
  if (!assemble_switch_on(cs_asm_extern)) {
    // A smartlinked module is announced with its first piece only; the later ones, with a file
    // count above 1, stay silent.
    if (!smart)
      emit_message1(exec_i_assembling_module, module_name.view());
    else if (smartlink_file_count <= 1)
      emit_message1(exec_i_assembling_smartlinking, module_name.view());
  }
  const std::string command_line = build_command_line();
  // The search must come before `call_assembler`: when the program is not found it turns on
  // `cs_asm_extern`, and the call then writes to the script and does not try to run a missing
  // program.
  const std::string program = find_assembler_program();
  if (call_assembler(program, command_line)) {
    // Removed only after success, so that after a failure the text is still there to be looked at.
    writer->remove_assembler_file();
    return true;
  }
  count_one_error();
  return false;
}

std::string TExternalAssembler::find_assembler_program() {
  // The program will run on another machine, so its name takes the target's extension and is not
  // searched for on this host. The stored search result stays untouched.
  if (assemble_switch_on(cs_link_on_target))
    return cross_tool_prefix + asm_info->program_name.str() + target_system.exe_ext.str();
  const std::string name = cross_tool_prefix + asm_info->program_name.str() + host_system.exe_ext.str();
  // A failed search is remembered too, with the bare name as its path, so the search and its
  // message are not repeated for each module or piece. A change of assembler kind starts a new
  // search.
  if (!assembler_searched || last_assembler_search_kind != asm_info->id) {
    assembler_searched = true;
    last_assembler_search_kind = asm_info->id;
    std::string found;
    const bool ok = find_external_tool(name, found);
    if (!ok) {
      last_assembler_path = name;
      if (!assemble_switch_on(cs_asm_extern)) {
        emit_message1(exec_e_assembler_not_found_switching, name);
        // The switch goes into both sets, so that settings taken again from the initial ones keep
        // it. From here on the commands go to the script.
        current_settings.global_switches.include(cs_asm_extern);
        initial_settings.global_switches.include(cs_asm_extern);
      }
    } else {
      last_assembler_path = found;
      emit_message1(exec_t_using_assembler, found);
    }
  }
  return last_assembler_path;
}

bool TExternalAssembler::call_assembler(const std::string& program, const std::string& command_line) {
  if (assemble_switch_on(cs_asm_extern)) {
    std::string display = module_name.str();
    // The piece number tells the pieces of one module apart in the script: piece 3 of "unit" is
    // shown as "unit(3)".
    if (smart) display += "(" + std::to_string(smartlink_file_count) + ")";
    if (asm_link_script != nullptr) asm_link_script->add_assemble_command(program, command_line, display);
    return true;
  }
  // Messages still waiting are put out first, so they stand ahead of what the tool itself prints.
  flush_message_destination();
  try {
    const std::int32_t code = tool_runner().run_tool(program, command_line, false, false);
    // The program ran but refused its input. Later modules may still assemble, so the switches
    // stay as they are.
    if (code != 0) {
      emit_message1(exec_e_error_while_assembling_exitcode, std::to_string(code));
      return false;
    }
  } catch (const EOSError& e) {
    // The program could not be started at all, so later modules go to the script. This one still
    // counts as failed: false makes `run_assembler` count an error.
    emit_message1(exec_e_cant_call_assembler_error, std::to_string(e.error_code));
    current_settings.global_switches.include(cs_asm_extern);
    initial_settings.global_switches.include(cs_asm_extern);
    return false;
  }
  return true;
}

// Every placeholder is replaced in one pass over the template, so that a
// file name holding a placeholder's text comes out unchanged.
std::string TExternalAssembler::build_command_line() {
  const bool on_target = assemble_switch_on(cs_link_on_target);
  const bool pipe = !on_target && uses_pipe();
  // Names meant for the target are put into the script's form first and quoted afterwards, so the
  // quoting applies to the final text.
  auto file_text = [&](const std::string& name) {
    return shell_quote_ansistring(on_target ? script_fix_file_name(name) : name);
  };
  // With `replaced` false the placeholder is not recognised and its text stays in the command line
  // as it is. This happens to $TRIPLET when the description lacks `af_llvm`.
  struct placeholder_value {
    std::string_view name;
    std::string value;
    bool replaced;
  };
  const placeholder_value values[] = {
      {"$TRIPLET", asm_info->flags.contains(af_llvm) ? target_triplet() : std::string(),
       asm_info->flags.contains(af_llvm)},
      {"$ASM",
       pipe ? std::string(assemble_clang_reads_stdin(asm_info->id) ? "-" : "") : file_text(asm_file_name),
       true},
      {"$OBJ", file_text(obj_file_name), true},
      {"$PIC", current_settings.module_switches.contains(cs_create_pic) ? "-KPIC" : "", true},
      {"$NOWARN", assemble_switch_on(cs_asm_source) ? "" : "-W", true},
      {"$ENDIAN", target_system.endian == endian_big ? "-mbig" : "-mlittle", true},
      {"$BIGOBJ", assemble_needs_bigobj_option() ? "-mbig-obj" : "", true},
      {"$EXTRAOPT", assembler_extra_options, true},
  };
  // For "-o $OBJ $ASM" with the files a.o and a.s the loop copies "-o ", puts in the quoted object
  // name, copies the blank and puts in the quoted assembler name. Inserted text goes straight to
  // `result` and is not scanned again.
  const std::string_view pattern = asm_info->command_line.view();
  std::string result;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const placeholder_value* match = nullptr;
    if (pattern[i] == '$') {
      for (const placeholder_value& v : values) {
        // The length test keeps the comparison inside the template when a '$' stands near its end.
        if (!v.replaced || pattern.size() - i < v.name.size()) continue;
        // Placeholders match in upper or lower case. No name in the table is the beginning of
        // another, so the order of the entries does not matter.
        if (lowercase_ansistring(pattern.substr(i, v.name.size())) == lowercase_ansistring(v.name)) {
          match = &v;
          break;
        }
      }
    }
    if (match != nullptr) {
      result += match->value;
      i += match->name.size();
    } else {
      // Ordinary characters are copied, and so is a '$' that starts no known placeholder.
      result += pattern[i++];
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// The writers' helpers.

void TExternalAssembler::write_real_const_as_bytes(const tai_realconst& item, const shortstring& directive,
                                                   bool with_comment) {
  // The comment goes out as a line of its own before the directive. The dialect's prefix is
  // needed, or the assembler would read the text as code.
  if (with_comment) {
    std::string text = asm_info->comment_prefix.str() + "value: ";
    switch (item.real_type) {
      case aitrealconst_s32bit: text += single_to_text(item.value.s32val); break;
      case aitrealconst_s64bit: text += double_to_text(item.value.s64val); break;
      case aitrealconst_s64comp: text += extended_to_text(static_cast<double>(item.value.s64compval)); break;
#if defined(QXC_CPU_I386)
      case aitrealconst_s80bit: text += extended_to_text(item.value.s80val); break;
#endif
      default: report_internal_error(2014050604);
    }
    writer->write_long_text_line(text);
  }
  // Large enough for the widest kind handled below, the 10 bytes of an 80-bit value; `size` tells
  // how many of them are set.
  unsigned char bytes[16];
  std::size_t size = 0;
  switch (item.real_type) {
    case aitrealconst_s32bit:
      size = 4;
      std::memcpy(bytes, &item.value.s32val, size);
      break;
    case aitrealconst_s64bit:
      size = 8;
      std::memcpy(bytes, &item.value.s64val, size);
      break;
    case aitrealconst_s64comp:
      size = 8;
      std::memcpy(bytes, &item.value.s64compval, size);
      break;
#if defined(QXC_CPU_I386)
    case aitrealconst_s80bit: {
      static_assert(sizeof(long double) >= 10, "the i386 build needs the host's 80-bit type");
      size = 10;
      std::memcpy(bytes, &item.value.s80val, size);
      break;
    }
#endif
    default: report_internal_error(2014051001);
  }
  // The bytes were copied in the host's order, so they are turned round only when host and target
  // differ. A 32-bit 1.0 gives "0,0,128,63" for a little-endian target and "63,128,0,0" for a
  // big-endian one.
  const bool reversed = (target_system.endian == endian_big) != (std::endian::native == std::endian::big);
  std::string text = directive.str();
  for (std::size_t k = 0; k < size; ++k) {
    if (k > 0) text += ',';
    text += std::to_string(bytes[reversed ? size - 1 - k : k]);
  }
  // Zero bytes fill the constant up to the room it takes in memory: a 10-byte value with a save
  // size of 12 gets two of them. They follow the value in either byte order.
  for (std::size_t k = size; k < item.save_size; ++k) text += ",0";
  writer->write_long_text_line(text);
}

std::string fix_source_line_text(std::string_view line) {
  std::size_t first = 0;
  std::size_t last = line.size();
  while (first < last && (line[first] == ' ' || line[first] == '\t')) ++first;
  while (last > first && (line[last - 1] == ' ' || line[last - 1] == '\t')) --last;
  // The ends are cut before characters are replaced, so outer tabs vanish while inner ones become
  // '.': tab, "a", tab, "b", blank gives "a.b". A line of blanks gives an empty text. A UTF-8
  // character turns into one '.' for each of its bytes.
  std::string result(line.substr(first, last - first));
  for (char& c : result)
    if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') c = '.';
  return result;
}

// Works from the position of the previous item: the file is looked up only when the module or file
// index changes. The position is also tracked while source comments are off.
void TExternalAssembler::write_source_line_comment(const tailineinfo& item) {
  const tfileposinfo& pos = item.position;
  const bool with_source = assemble_switch_on(cs_asm_source);
  tinputfile* file = last_input_file;
  if (pos.module_index != last_module_index || pos.file_index != last_file_index) {
    tmodule* module = nullptr;
    // The active module is compared first, which saves the lookup by number in the usual case.
    if (active_module != nullptr && pos.module_index == active_module->module_index)
      module = active_module;
    else
      module = module_by_number(pos.module_index);
    file = module != nullptr && module->source_files != nullptr ? module->source_files->file_by_index(pos.file_index)
                                                                : nullptr;
    if (with_source && file != nullptr && !file->is_memory_text) file->open_for_reading();
    last_file_index = pos.file_index;
    last_module_index = pos.module_index;
    // The same line number in another file is a different line, so the old one must not suppress
    // it.
    last_source_line = -1;
  }
  if (with_source && file != nullptr) {
    const shortstring& comment = asm_info->comment_prefix;
    // `last_input_file` still names the previous file here; it is updated only at the end, so that
    // this test can notice the change, write the new file's name once and close the old file.
    if (file != last_input_file) {
      writer->write_long_text_line(comment.str() + "[" + file->name + "]");
      if (last_input_file != nullptr && !last_input_file->is_memory_text) last_input_file->close_and_release();
    }
    // The range tests come before the index into `line_starts`. A negative entry marks a line
    // already written.
    if (pos.line != last_source_line && pos.line > 0 && pos.line < file->line_starts_size &&
        file->line_starts[pos.line] >= 0) {
      writer->write_long_text_line(comment.str() + "[" + std::to_string(pos.line) + "] " +
                                   fix_source_line_text(file->line_text(pos.line).view()));
      // Marks the line as written without losing its offset: 120 becomes -121, and -(-121) - 1
      // gives 120 again. The extra 1 lets offset 0 be marked too, as -1. The mark lives in the
      // file's own table, so it holds after a switch to another file and back. It must follow the
      // call of `line_text` above.
      file->line_starts[pos.line] = -file->line_starts[pos.line] - 1;
    }
  }
  last_source_line = pos.line;
  last_source_column = pos.column;
  last_input_file = file;
}

// A temporary of 4 bytes at position 16 is noted as "Temp 16,4 allocated".
void TExternalAssembler::write_temp_comment(const tai_tempalloc& item) {
  writer->write_long_text_line(asm_info->comment_prefix.str() + "Temp " + std::to_string(item.temp_position) + "," +
                               std::to_string(item.temp_size) + " " +
                               (item.is_allocation ? "allocated" : "released"));
}

// True means the item is dealt with, even if nothing was written; the caller handles the item
// itself only on false.
bool TExternalAssembler::write_common_list_item(tai* item, int& no_line_info_depth) {
  switch (item->item_kind) {
    case ait_comment: {
      auto* c = static_cast<tai_comment*>(item);
      writer->write_long_text(asm_info->comment_prefix.str());
      // A comment without text still gives a line that holds the prefix alone.
      if (c->text != nullptr) writer->write_c_text(c->text);
      writer->write_line_ending();
      return true;
    }
    case ait_tempalloc:
      if (current_settings.global_switches.contains(cs_asm_tempalloc))
        write_temp_comment(*static_cast<tai_tempalloc*>(item));
      return true;
    case ait_marker: {
      auto* m = static_cast<tai_marker*>(item);
      // A depth and not a flag, because the regions can nest: line information is on again only
      // when the count is back at its starting value. The caller keeps the count from item to
      // item.
      if (m->marker == mark_NoLineInfoStart)
        ++no_line_info_depth;
      else if (m->marker == mark_NoLineInfoEnd)
        --no_line_info_depth;
      return true;
    }
    case ait_symbol_end:
    case ait_stab:
    case ait_force_line:
    case ait_function_name:
    case ait_seh_directive: return true;
    default: return false;
  }
}

void TExternalAssembler::write_register_variable_comment(const tai_varloc& item,
                                                         shortstring (*register_name)(std::uint32_t)) {
  std::string text = asm_info->comment_prefix.str() + "Var ";
  if (item.variable != nullptr && !item.variable->source_name_copy.is_nil())
    text += item.variable->source_name_copy.value().str();
  text += " located in register ";
  // A high location of 0 means that the variable takes a single register; otherwise both are
  // named, the high one first.
  if (item.new_location_high != 0) text += register_name(item.new_location_high).str() + ":";
  text += register_name(item.new_location).str();
  writer->write_long_text_line(text);
}

// ---------------------------------------------------------------------------
// The target triplet.

std::string target_triplet_processor_part() {
  // The processor is the one the compiler was built for, so the choice is made at compile time;
  // only the spelling depends on the target settings. On i386, processors below `cpu_Pentium2` and
  // the Darwin systems get "i386", the others "i686".
  const tsystem system = target_system.system;
#if defined(QXC_CPU_AARCH64)
  return is_darwin_family(system) ? "arm64" : "aarch64";
#elif defined(QXC_CPU_I386)
  return is_darwin_family(system) || current_settings.cpu_type < cpu_Pentium2 ? "i386" : "i686";
#else
  (void)system;
  return target_system.endian == endian_big ? "powerpc64" : "powerpc64le";
#endif
}

std::string target_triplet() {
  // The Android systems are in this set as well, since they share the "-unknown-linux" part; their
  // ending is settled at the bottom.
  static constexpr tsystemset linux_targets{
      system_i386_linux,     system_m68k_linux,      system_powerpc_linux,   system_sparc_linux,
      system_x86_64_linux,   system_arm_linux,       system_x86_6432_linux,  system_powerpc64_linux,
      system_mipseb_linux,   system_mipsel_linux,    system_aarch64_linux,   system_sparc64_linux,
      system_arm_android,    system_i386_android,    system_mipsel_android,  system_aarch64_android,
      system_x86_64_android};
  static constexpr tsystemset embedded_targets{
      system_i386_embedded,         system_m68k_embedded,          system_powerpc_embedded,
      system_sparc_embedded,        obsolete_system_vm_embedded,   obsolete_system_ia64_embedded,
      system_x86_64_embedded,       obsolete_system_mips_embedded, system_arm_embedded,
      system_powerpc64_embedded,    system_avr_embedded,           system_jvm_java32,
      system_mipseb_embedded,       system_mipsel_embedded,        system_i8086_embedded};
  static constexpr tsystemset macos_targets{system_powerpc_darwin, system_i386_darwin, system_powerpc64_darwin,
                                            system_x86_64_darwin, system_aarch64_darwin};
  static constexpr tsystemset windows_targets{system_i386_Win32, system_x86_64_win64, system_arm_wince,
                                              system_i386_wince, system_i8086_win16};
  const tsystem system = target_system.system;
  // Built from left to right. An i386 Linux target with a Pentium2 or later gives
  // "i686-unknown-linux-gnu", an i386 embedded one "i686-none-elf", and 32-bit Windows
  // "i686-pc-windows-msvc19", which gets no environment part.
  std::string result = target_triplet_processor_part();
  if (is_darwin_family(system)) {
    result += "-apple";
    // Darwin systems outside the macOS set take the iOS name and its minimum version.
    if (macos_targets.contains(system))
      result += "-macosx" + macos_min_version.str();
    else
      result += "-ios" + ios_min_version.str();
  } else if (linux_targets.contains(system)) {
    result += "-unknown-linux";
  } else if (windows_targets.contains(system)) {
    if (system == system_i386_Win32 || system == system_x86_64_win64) result += "-pc";
    result += "-windows-msvc19";
  } else if (system == system_i386_freebsd || system == system_x86_64_freebsd) {
    result += "-unknown-freebsd";
  } else if (system == system_i386_openbsd || system == system_x86_64_openbsd) {
    result += "-unknown-openbsd";
  } else if (tsystemset{system_i386_netbsd, system_m68k_netbsd, system_powerpc_netbsd, system_x86_64_netbsd,
                        system_arm_netbsd}
                 .contains(system)) {
    result += "-unknown-netbsd";
  } else if (system == system_i386_solaris || system == system_sparc_solaris || system == system_x86_64_solaris) {
    result += "-sun-solaris2";
  } else if (system == system_powerpc_aix || system == system_powerpc64_aix) {
    result += "-ibm-aix53";
  } else if (system == system_i386_haiku) {
    result += "-unknown-haiku";
  } else if (embedded_targets.contains(system)) {
    result += "-none";
  } else {
    result += "-unknown";
  }
  // Android must be tested before the Linux set, which contains it; the other way round its
  // targets would end in "-gnu".
  if (is_android_family(system))
    result += "-android";
  else if (embedded_targets.contains(system))
    result += "-elf";
  else if (linux_targets.contains(system))
    result += "-gnu";
  return result;
}

// ---------------------------------------------------------------------------
// The module entry.

void generate_module_object(bool smart) {
  // The registry is indexed by the kind of the target's assembler; a null entry means that no back
  // end was registered for it.
  const TAssembler_class* cls = assembler_classes[target_assembler.id];
  if (cls == nullptr) {
    emit_message(asmw_f_selected_assembler_output_not);
    return;
  }
  // The new object belongs to this function and is freed on both ways out, since an exception from
  // the writer passes through here.
  TAssembler* back_end = cls->create_for_module(target_assembler, smart);
  try {
    back_end->produce_object_file();
  } catch (...) {
    free_object(back_end);
    throw;
  }
  free_object(back_end);
}

// Clearing `assembler_searched` makes the next call of `find_assembler_program` search again. A
// `cs_asm_extern` that was switched on after a failure is part of the settings and is not taken
// back here.
void reset_assemble_state() {
  last_assembler_path.clear();
  last_assembler_search_kind = as_none;
  assembler_searched = false;
  smartlink_object_file_names.free_all_items();
}

void assemble_finalisation() { reset_assemble_state(); }

}  // namespace qxc
