// The configuration file and option files with their # directives, the
// configuration-file search, and options held in environment variables.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "scanner/options.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Nesting of #IFDEF and #IFNDEF levels inside one file.
constexpr std::int32_t max_condition_level = 15;
// Nesting of configuration and option files.
constexpr std::int32_t max_option_file_depth = 15;

bool exists_as(const std::string& name, bool directory) {
  // stat follows symbolic links, so a link to a file counts as a file and a dangling link as
  // missing. With `directory` false a device or a pipe passes as well, since the test is merely
  // "not a directory".
  struct stat st;
  if (name.empty() || ::stat(name.c_str(), &st) != 0) return false;
  return directory ? S_ISDIR(st.st_mode) : !S_ISDIR(st.st_mode);
}

// An unset variable and an empty one give the same empty text, so the caller treats both alike.
std::string env_text(const char* name) {
  const char* v = environment_variable_value(name);
  return v != nullptr ? v : "";
}

// Commas at the ends of a line go together with the blanks: "-Sg," is read as -Sg. Commas inside
// the line stay.
bool is_trim_char(char c) { return c == ' ' || c == '\t' || c == ','; }

std::string trim_option_line(const std::string& line) {
  std::size_t b = 0;
  std::size_t e = line.size();
  while (b < e && is_trim_char(line[b])) ++b;
  while (e > b && is_trim_char(line[e - 1])) --e;
  return line.substr(b, e - b);
}

// The hyphen belongs to a word, so "#DEFINE A-B" names A-B and not A.
bool is_word_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The longest run of word characters at the start of `text`.
std::string leading_word(const std::string& text) {
  std::size_t n = 0;
  while (n < text.size() && is_word_char(text[n])) ++n;
  return text.substr(0, n);
}

}  // namespace

bool find_config_file(const std::string& name, std::string& found_name) {
  // Set before the search, so the caller gets the plain name back together with a false result.
  found_name = name;
  std::string config_dir = adapt_directory_path(env_text("QXC_CONFIG_PATH"), false);
  if (config_dir.empty()) config_dir = expand_file_name(adapt_directory_path(compiler_exe_dir + "../etc/", false));
  if (exists_as(name, false)) return true;
  std::vector<std::string> candidates;
  const std::string home = env_text("HOME");
  // With HOME empty there is no such candidate; the hidden name would otherwise be looked for
  // outside a home directory.
  if (!home.empty()) candidates.push_back(adapt_directory_path(home, false) + "." + name);
  candidates.push_back(config_dir + name);
  candidates.push_back("/etc/" + name);
  for (const std::string& candidate : candidates) {
    report_message_text(vl_tried, "Configfile search: " + candidate);
    if (exists_as(candidate, false)) {
      found_name = candidate;
      return true;
    }
  }
  return false;
}

void TOption::interpret_option_file(const std::string& name) {
  // The depth counts this file too and is lowered only at the normal end, which is enough because
  // stop_options does not return. A chain of 15 files is read and the 16th ends the run, which
  // also stops a file that includes itself.
  ++option_file_depth;
  if (option_file_depth > max_option_file_depth) {
    emit_message(option_f_too_many_config_files);
    stop_options();
  }
  std::string file_name;
  if (!config_dirs->locate_file(name, directory_cache != nullptr, file_name)) file_name = expand_file_name(name);
  // Tested before the open, because on Linux opening a directory for reading can succeed and only
  // the reads then fail.
  if (exists_as(file_name, true)) {
    emit_message1(option_f_config_file_directory, file_name);
    stop_options();
  }
  emit_message1(option_c_reading_options_file, name);
  std::ifstream in(file_name, std::ios::in | std::ios::binary);
  if (!in.is_open()) {
    emit_message1(option_f_unable_open_file, file_name);
    stop_options();
  }
  emit_message1(option_c_start_reading_config_file, file_name);

  std::int32_t line_number = 0;
  std::int32_t level = 0;
  // skip[level] tells whether the lines at that nesting level are passed over. Entry 0 belongs to
  // the part outside any conditional, hence one entry more than there are levels.
  bool skip[max_condition_level + 1] = {};
  bool options_found = false;
  std::string raw;
  while (std::getline(in, raw)) {
    ++line_number;
    // The file is opened in binary mode, so the carriage return of a CR LF line end is still there
    // and would become part of a path or name.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string line = trim_option_line(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '-' || line[0] == '@') {
      // Set for a skipped line too: the warning at the end is meant for files without options, not
      // for files whose conditions were false.
      options_found = true;
      if (!skip[level]) interpret_option(line, false);
      continue;
    }
    if (line[0] != '#') {
      emit_message1(option_e_illegal_parameter, line);
      continue;
    }
    emit_message1(option_c_interpreting_file_option, line);
    const std::string after_hash = line.substr(1);
    const std::string word = leading_word(after_hash);
    const std::string directive = upcase_ansistring(word);
    const std::string rest = after_hash.substr(word.size());
    // The name argument: the word after the directive.
    auto name_argument = [&]() { return upcase_ansistring(leading_word(trim_option_line(rest))); };
    // Macro names are short strings: no macro has a longer name, and such a
    // name is never cut to another one.
    auto defined_macro = [](const std::string& n) { return n.size() <= 255 && is_macro_defined(n); };
    // The text argument: the rest without its separating character.
    auto text_argument = [&]() {
      // Exactly one character is dropped: "#INCLUDE a.cfg" leaves the rest " a.cfg" and gives
      // "a.cfg". With two blanks the second one stays in the text. Path macros are expanded
      // afterwards.
      std::string t = rest.empty() ? std::string() : rest.substr(1);
      expand_path_macros(t);
      return t;
    };
    const std::string line_text = std::to_string(line_number);

    if (directive == "SECTION") {
      if (level == 0) {
        const std::string n = name_argument();
        skip[0] = !defined_macro(n) || n == "COMMON";
      }
    } else if (directive == "IFDEF" || directive == "IFNDEF") {
      if (level == max_condition_level) {
        emit_message2(option_f_options_file_line_too, file_name, line_text);
        stop_options();
      }
      const bool defined = defined_macro(name_argument());
      ++level;
      // A level is read only when the enclosing level is read and its own condition holds. Inside
      // a skipped #IFDEF an inner #IFDEF of a defined macro is therefore skipped too, but it still
      // counts as a level so that its #ENDIF finds its partner.
      skip[level] = !(!skip[level - 1] && (directive == "IFDEF" ? defined : !defined));
    } else if (directive == "ELSE") {
      if (level == 0) {
        emit_message2(option_f_options_file_line_else, file_name, line_text);
        stop_options();
      }
      // Turns the state round only below a level that is read; under a skipped level both branches
      // stay skipped.
      skip[level] = !(!skip[level - 1] && skip[level]);
    } else if (directive == "ENDIF") {
      skip[level] = false;
      if (level == 0) {
        emit_message2(option_f_options_file_line_unexpected, file_name, line_text);
        stop_options();
      }
      --level;
    } else if (!skip[level]) {
      if (directive == "DEFINE") {
        const std::string n = name_argument();
        if (n.size() > 255)
          emit_message1(option_e_illegal_parameter, line);
        else if (!n.empty())
          define_predefined_macro(n);
        options_found = true;
      } else if (directive == "UNDEF") {
        const std::string n = name_argument();
        if (n.size() > 255)
          emit_message1(option_e_illegal_parameter, line);
        else if (!n.empty())
          undefine_predefined_macro(n);
        options_found = true;
      } else if (directive == "WRITE") {
        const std::string t = text_argument();
        std::fputs(t.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        options_found = true;
      } else if (directive == "INCLUDE") {
        options_found = true;
        // The included file runs with the macros and directories set so far, and its own #DEFINE
        // and #CFGDIR lines last after it ends.
        interpret_option_file(text_argument());
      } else if (directive == "CFGDIR") {
        config_dirs->add_one_directory(adapt_directory_path(text_argument(), false), false);
        options_found = true;
      }
    }
  }
  // Level and skip are local to the call, so a conditional has to be closed in the file that
  // opened it.
  if (level > 0) {
    emit_message(option_f_open_conditional_end_options);
    stop_options();
  }
  if (options_found)
    emit_message1(option_c_end_reading_config_file, file_name);
  else
    emit_message1(option_w_no_option_inside_config, file_name);
  --option_file_depth;
}

// The tokens go to interpret_option as command-line options, so their path options are collected
// in the cmdline lists instead of the global ones.
void TOption::read_environment_options(const std::string& variable_name) {
  emit_message1(option_c_reading_options_environment, variable_name);
  const char* value = environment_variable_value(variable_name);
  if (value == nullptr) {
    emit_message1(option_w_no_option_inside_config, "(env) " + variable_name);
    return;
  }
  const std::string text = value;
  auto is_separator = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_separator(text[i])) ++i;
    if (i >= text.size()) break;
    std::size_t end;
    std::string token;
    // A quote counts only at the start of a token: "-Fua b" in quotes is one option, while in
    // -Fu"a b" the blank still separates. A missing closing quote takes the text up to its end.
    if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      end = text.find(quote, i + 1);
      if (end == std::string::npos) end = text.size();
      token = text.substr(i + 1, end - i - 1);
    } else {
      end = i;
      while (end < text.size() && !is_separator(text[end])) ++end;
      token = text.substr(i, end - i);
    }
    // Steps over the closing quote or the separator. It may pass the end of the text by one, which
    // the loop conditions allow for.
    i = end + 1;
    // Tokens keep their whole length: a name cut short could name another file.
    interpret_option(token, true);
  }
}

}  // namespace qxc
