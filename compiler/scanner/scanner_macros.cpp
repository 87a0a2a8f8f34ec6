// Macros and include files: the DEFINE, UNDEF, SETC and include directives,
// the expansion of macro names by the token reader, and the directives that
// change the names of the output files.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/compileentry.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/versiontext.h"
#include "scanner/scanner.h"
#include "scanner/scannermodule.h"
#include "scanner/tokens.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// A fatal message normally ends the compilation by itself; when the
// verbosity hides it the scanner must still not read on.
[[noreturn]] void stop_after_fatal() { throw ECompilerAbort(); }

bool macro_support_on() { return current_settings.module_switches.contains(cs_support_macro); }

// The macro of that name for a directive that defines or undefines it: one
// of the table that new macros go in is reused (its value freed, its
// position renewed); otherwise a new one is entered there, hiding one of the
// same name from elsewhere.
tmacro* macro_for_directive(const shortstring& upper_name, const shortstring& written_name) {
  tmacrosymtable* table = macro_definition_table();
  tmacro* mac = find_macro(upper_name.view());
  if (mac != nullptr && mac->owner == table) {
    mac->free_value();
    mac->file_pos = current_file_position;
    return mac;
  }
  mac = tmacroclass->construct(written_name);
  table->insert_symbol(mac, true);
  return mac;
}

// The name of a macro directive: blanks skipped, then an identifier.  The
// written form is left in token_original_text.
shortstring read_macro_name(tscannerfile& s) {
  s.skip_spaces();
  return s.read_identifier();
}

// A macro value up to the end of the directive.  In a brace comment it ends
// at the "}" that closes the directive (inner braces count levels and are
// kept), which is left under the scanner.  In a parenthesis comment it ends
// at "*)", which is consumed with the comment's end, so that the value does
// not run on into the source.
std::string read_macro_value(tscannerfile& s) {
  std::string value;
  const bool paren = current_comment_style == comment_oldtp;
  std::int32_t level = 0;
  for (;;) {
    char c = current_char;
    if (c == end_of_input_char) {
      // The end of an include file or of an inserted text is passed; the
      // end of the whole input is fatal.
      s.advance_input();
      if (s.input_exhausted()) {
        emit_message(scan_f_unexpected_end_file);
        stop_after_fatal();
      }
      continue;
    }
    if (c == 10 || c == 13) {
      s.line_break();
      c = 10;
    } else if (!paren && c == '{') {
      ++level;
    } else if (!paren && c == '}') {
      if (level == 0) break;
      --level;
    } else if (paren && c == '*') {
      s.read_char();
      if (current_char == ')') {
        s.leave_comment();
        s.read_char();
        break;
      }
      value += '*';
      if (static_cast<std::int32_t>(value.size()) >= macro_buffer_size) {
        emit_message(scan_f_macro_buffer_overflow_while);
        stop_after_fatal();
      }
      continue;  // the character after "*" is judged like any other
    }
    value += c;
    if (static_cast<std::int32_t>(value.size()) >= macro_buffer_size) {
      emit_message(scan_f_macro_buffer_overflow_while);
      stop_after_fatal();
    }
    s.read_char();
  }
  return value;
}

bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

// The first blank-separated item of the text, taken off it; an item in
// single or double quotes runs to its closing quote (a doubled quote stands
// for one) and may hold blanks.
std::string take_first_item(std::string& s) {
  std::size_t b = 0;
  while (b < s.size() && is_blank_or_tab(s[b])) ++b;
  std::size_t e = s.size();
  while (e > b && is_blank_or_tab(s[e - 1])) --e;
  s = s.substr(b, e - b);
  if (!s.empty() && (s[0] == '\'' || s[0] == '"')) {
    const char quote = s[0];
    std::string item;
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (s[i] != quote) {
        item += s[i];
      } else if (i + 1 < s.size() && s[i + 1] == quote) {
        item += quote;
        ++i;
      } else {
        s.erase(0, i + 1);
        return item;
      }
    }
    // No closing quote: the whole text, its quote included.
    item = s;
    s.clear();
    return item;
  }
  std::size_t blank = s.find(' ');
  std::string item = s.substr(0, blank);
  s.erase(0, blank == std::string::npos ? s.size() : blank + 1);
  return item;
}

// The value between single quotes, so that it scans as one string
// constant: quotes inside are doubled, and control characters (a line break
// of an environment value) are written as "#" and their code outside the
// quotes.
std::string quoted_value(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    const unsigned code = static_cast<unsigned char>(c);
    if (c == '\'') {
      out += "''";
    } else if (code < 32) {
      out += "'#" + std::to_string(code) + "'";
    } else {
      out += c;
    }
  }
  out += "'";
  return out;
}

// The name of the current source file: of the file index of the current
// position in the current module; without a module the file being read.
std::string current_file_name() {
  if (scanner_module() != nullptr && scanner_module()->source_files != nullptr) {
    std::string name = scanner_module()->source_files->file_name_by_index(current_file_position.file_index);
    if (!name.empty()) return name;
  }
  return current_source_file_name;
}

// The value of a name written between percent signs; `quoted` tells
// whether it is inserted as a string constant.
std::string predefined_value(const std::string& name, tscannerfile& s, bool& quoted) {
  quoted = true;
  auto number = [&quoted](std::int64_t n) {
    quoted = false;
    return std::to_string(n);
  };
  if (name == "TIME") return current_time_text().str();
  if (name == "DATE") return reproducible_date_text().str();
  if (name == "DATEYEAR") return number(start_local_time.tm_year + 1900);
  if (name == "DATEMONTH") return number(start_local_time.tm_mon + 1);
  if (name == "DATEDAY") return number(start_local_time.tm_mday);
  if (name == "TIMEHOUR") return number(start_local_time.tm_hour);
  if (name == "TIMEMINUTE") return number(start_local_time.tm_min);
  if (name == "TIMESECOND") return number(start_local_time.tm_sec);
  if (name == "FILE") return current_file_name();
  if (name == "LINE") return std::to_string(s.line_number);
  if (name == "LINENUM") return number(s.line_number);
  if (name == "KZRVERSION") return compiler_full_version_label().str();
  if (name == "KZRDATE") return build_date_text;
  if (name == "KZRTARGET" || name == "KZRTARGETCPU") return build_cpu_name;
  if (name == "KZRTARGETOS") return target_system.short_name.str();
  // No routine is compiled by the scanner alone: the empty string.
  if (name == "CURRENTROUTINE") return std::string();
  const char* env = std::getenv(name.c_str());
  return env != nullptr ? env : "";
}

// Inserts a text as input in place of the directive or the identifier; the
// character under the scanner is read again at its end.
void insert_text(tscannerfile& s, const std::string& name, const char* text, std::int32_t length,
                 std::int32_t line, std::int32_t file_index, std::int32_t nesting = 0) {
  s.push_macro_text(shortstring(name), text, length, line, file_index);
  s.input_file->macro_nesting = nesting;
  // An empty text is left again at once.
  if (current_char == 0) s.advance_input();
}

// Called with the end of the directive under the scanner.
void include_predefined_value(tscannerfile& s, const std::string& item) {
  std::string name = upcase_ansistring(std::string_view(item).substr(1));
  if (!name.empty() && name.back() == '%') name.pop_back();
  bool quoted = true;
  std::string value = predefined_value(name, s, quoted);
  // The routine's name is empty outside routines: no warning for it.
  if (value.empty() && name != "CURRENTROUTINE") emit_message1(scan_w_include_environment_not_found, name);
  if (quoted) value = quoted_value(value);
  const std::int32_t line = s.line_number;
  const std::int32_t file_index = s.input_file != nullptr ? s.input_file->file_index : 0;
  // The text is scanned in place of the directive, followed by the
  // character after it.
  s.read_char();
  insert_text(s, name, value.data(), static_cast<std::int32_t>(value.size()), line, file_index);
}

// Called with the end of the directive under the scanner: the character
// after it is read once the included file has ended.
void include_file(tscannerfile& s, const std::string& item) {
  const std::string adapted = adapt_file_name_to_host(item);
  const std::string dir = extract_file_path(adapted);
  std::string name = extract_file_name(adapted);
  if (!name.empty() && name[0] == '*')
    name = change_file_ext(extract_file_name(current_source_file_name), "") + extract_file_ext(name);
  std::string found;
  bool ok = find_include_file(dir, name, found);
  if (!ok) {
    const std::string ext = extract_file_ext(name);
    if (ext.empty()) {
      for (const char* e : {".inc", ".qx", ".pas"}) {
        ok = find_include_file(dir, name + e, found);
        if (ok) break;
      }
    } else if (ext == "." && name.size() > 1) {
      ok = find_include_file(dir, name.substr(0, name.size() - 1), found);
    }
  }
  if (s.include_depth >= max_include_depth) {
    emit_message(scan_f_including_include_files_exceeds);
    stop_after_fatal();
  }
  tinputfile* file = ok && open_input_file_hook != nullptr ? open_input_file_hook(found) : nullptr;
  if (file == nullptr) {
    emit_message1(scan_f_cannot_open_include_file, item);
    stop_after_fatal();
  }
  file->include_path = dir;
  ++s.include_depth;
  current_char = 0;
  s.suspend_input();
  s.push_input_file(file);
  if (scanner_module() != nullptr && scanner_module()->source_files != nullptr)
    scanner_module()->source_files->enlist_file(file);
  if (!s.open_input()) {
    emit_message1(scan_f_cannot_open_include_file, item);
    stop_after_fatal();
  }
  emit_message1(scan_ul_start_reading_includefile, file->path + file->name);
  s.read_char();
}

// The quoted argument of LIBPREFIX, LIBSUFFIX and EXTENSION; anything else
// is fatal.
std::string read_output_name_argument(tscannerfile& s) {
  s.skip_spaces();
  if (current_char != '\'') {
    emit_message2(scan_f_syntax_error_expected_but, "'", std::string(1, current_char));
    stop_after_fatal();
  }
  return s.read_quoted_text().str();
}

void derive_module_file_names() {
  if (scanner_module() == nullptr) return;
  // A copy: the module's own name is replaced while it is read.
  const std::string source = scanner_module()->main_source;
  scanner_module()->derive_file_names(source, scanner_module()->use_output_options);
}

// Reads the name of a DEFINE, UNDEF or SETC and gives its macro (of the
// current module's table, or new there) the state, logged with the name as
// written; nil when no name stands there.
tmacro* macro_of_directive(tscannerfile& s, bool defined, bool compile_time_variable, shortstring& name,
                           shortstring& written) {
  name = read_macro_name(s);
  if (name.empty()) return nullptr;
  written = token_original_text;
  tmacro* mac = macro_for_directive(name, written);
  mac->defined = defined;
  mac->is_compile_time_variable = compile_time_variable;
  emit_message1(defined ? parser_cl_macro_defined : parser_cl_macro_undefined, written.view());
  mac->is_used = true;
  return mac;
}

}  // namespace

void define_macro(bool mac_form) {
  tscannerfile& s = *active_scanner;
  shortstring name, written;
  tmacro* mac = macro_of_directive(s, true, false, name, written);
  if (mac == nullptr) return;
  s.skip_spaces();
  if (!macro_support_on()) {
    if (current_char == ':') {
      s.read_char();
      if (current_char == '=') {
        s.read_char();
        emit_message(scan_w_macro_support_turned_off);
      }
    }
    return;
  }
  if (!mac_form) {
    if (current_char != ':') return;
    s.read_char();
    if (current_char != '=') return;
    s.read_char();
    s.skip_spaces();
  }
  if (is_keyword(name.view())) emit_message(scan_e_keyword_redefined_macro_no);
  mac->set_value(read_macro_value(s));
}

void directive_define() { define_macro(false); }

void directive_definec() { define_macro(true); }

void directive_undefine() {
  shortstring name, written;
  macro_of_directive(*active_scanner, false, false, name, written);
}

void directive_setc() {
  tscannerfile& s = *active_scanner;
  shortstring name, written;
  tmacro* mac = macro_of_directive(s, true, true, name, written);
  if (mac == nullptr) return;
  if (is_keyword(name.view())) emit_message(scan_e_keyword_redefined_macro_no);
  s.skip_spaces();
  if (current_char == ':') s.read_char();
  if (current_char == '=')
    s.read_char();
  else
    emit_message(scan_e_syntax_error_while_parsing);
  std::string text = evaluate_setc_expression();
  mac->set_value(text);
  emit_message2(parser_cl_macro_set, written.view(), text);
  if (text.empty()) emit_message(scan_e_syntax_error_while_parsing);
}

void directive_include() {
  tscannerfile& s = *active_scanner;
  s.skip_spaces();
  // The closing character stays under the scanner: the character after
  // it is not read yet, so that an include directive at the very end of a
  // file does not leave that file before the included one is opened.
  std::string rest = s.read_whole_comment_text(false);
  std::string item = take_first_item(rest);
  if (item.empty())
    s.read_char();
  else if (item[0] == '%')
    include_predefined_value(s, item);
  else
    include_file(s, item);
}

bool find_include_file(const std::string& directory, const std::string& name, std::string& found) {
  const bool allow_cache = !current_settings.disable_directory_cache;
  if (is_rooted_path(directory)) return file_exists_any_case(directory, name, allow_cache, found);
  const std::string joined = directory + name;
  // The directory of the file being read; inside an inserted text (a macro)
  // that of the file the text was inserted in.
  const tinputfile* current = active_scanner != nullptr ? active_scanner->input_file : nullptr;
  while (current != nullptr && current->is_memory_text) current = current->including_file;
  const std::string own_dir = current != nullptr ? current->path : std::string();
  if (file_exists_any_case(own_dir, joined, allow_cache, found)) return true;
  if (file_exists_any_case(current_dir_relative_path(host_system.system), joined, allow_cache, found)) return true;
  if (scanner_module() != nullptr && scanner_module()->local_include_path != nullptr &&
      scanner_module()->local_include_path->locate_file(joined, allow_cache, found))
    return true;
  if (include_search_path != nullptr && include_search_path->locate_file(joined, allow_cache, found)) return true;
  found = name;
  return false;
}

void directive_libprefix() {
  output_prefix = read_output_name_argument(*active_scanner);
  derive_module_file_names();
}

void directive_libsuffix() {
  output_suffix = read_output_name_argument(*active_scanner);
  derive_module_file_names();
}

void directive_extension() {
  std::string ext = read_output_name_argument(*active_scanner);
  if (output_file_name.empty()) output_file_name = main_source_name;
  output_file_name = change_file_ext(output_file_name, "." + ext);
  derive_module_file_names();
}

bool tscannerfile::expand_macro_identifier() {
  tmacro* mac = find_macro(token_upper_text.view());
  if (mac == nullptr || !mac->defined || mac->is_compile_time_variable || mac->value_text == nullptr) return false;
  // Texts nest when one is expanded inside the other, and also when a name
  // at the end of a text is expanded after that text was left: a text that
  // ends by naming its own macro would otherwise go on for ever.
  // An identifier of a file gives back part of what earlier expansions
  // cost.  Names too deep or beyond the bound stay identifiers, reported
  // once for the expansion of that identifier.
  if (token_macro_nesting == 0) {
    macro_expansion_spent = std::max<std::int64_t>(macro_expansion_spent - macro_expansion_refill, 0);
    macro_expansion_reported = false;
  }
  const std::int32_t nesting = token_macro_nesting + 1;
  // A name refused costs nothing, so that the names after it find what is
  // left.
  const std::int64_t cost = mac->value_length + macro_expansion_cost;
  if (macro_depth >= max_macro_depth || nesting > max_macro_depth ||
      macro_expansion_spent + cost > max_macro_expansion) {
    if (!macro_expansion_reported) emit_message(scan_w_expanding_macros_exceeds_depth);
    macro_expansion_reported = true;
    return false;
  }
  macro_expansion_spent += cost;
  mac->is_used = true;
  struct depth_guard {
    std::int32_t& depth;
    explicit depth_guard(std::int32_t& d) : depth(d) { ++depth; }
    ~depth_guard() { --depth; }
  } guard(macro_depth);
  insert_text(*this, token_upper_text.str(), mac->value_text, mac->value_length, mac->file_pos.line,
              mac->file_pos.file_index, nesting);
  read_next_token(false);
  return true;
}

}  // namespace qxc
