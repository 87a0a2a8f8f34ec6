// The scanner: source input through a stack of input files, line counting,
// comments, source positions, and the token reader.
#include "scanner/scanner.h"

#include <cstring>
#include <utility>

#include "driver/classes/cclasses.h"
#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "scanner/scannermodule.h"

namespace qxc {

tblock_type block_type = bt_none;

tscannercurrentmodulefunction scanner_current_module = nullptr;
tscannermoduleflagfunction scanner_module_in_header = nullptr;

tscannerfile* active_scanner = nullptr;
char current_char = 0;
tcommentstyle current_comment_style = comment_none;

ttoken current_token = NOTOKEN;
ttoken current_id_token = NOTOKEN;
shortstring token_upper_text;
shortstring token_original_text;
std::string string_token_text;
tcompilerwidecharptr wide_token_text = nullptr;

namespace {

// Where the buffer pointers point while no buffer is there: a zero byte, so
// that reading on goes to advance_input, which finds the input at its end.
char no_buffer[1] = {0};
// Where they point once a file was read to its end and released: a text
// inserted after that end (a macro or an include file behind the last
// token) comes back here and finds the input still at its end, instead of
// reopening the file at its start.
char ended_input[1] = {0};

constexpr std::int32_t max_text_length = 255;

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_identifier_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_digit_of_base(char c, int base) { return digit_value(c, base) >= 0; }

bool in_generic_context() { return block_type == bt_type || block_type == bt_const_type || block_type == bt_var_type; }

bool mode_on(tmodeswitch m) { return current_settings.mode_switches.contains(m); }

bool scanner_in_iso_mode() { return mode_on(m_iso) || mode_on(m_extpas); }

// A fatal message normally ends the compilation by itself; when the
// verbosity hides it the scanner must still not read on.
[[noreturn]] void stop_after_fatal() { throw ECompilerAbort(); }

// The runtime's text-to-integer conversion for a signed 32-bit integer:
// leading blanks, an optional sign, then decimal digits or "$"/"0x"
// hexadecimal, "&" octal or "%" binary digits.  Non-decimal texts may use
// all 32 bits.  error_position is 0 on success, else the 1-based position of
// the character that failed (one past the end for a missing digit).
std::int32_t convert_to_int32(std::string_view text, std::int32_t& error_position) {
  std::size_t i = 0;
  std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < n && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i < n && text[i] == '%') {
    base = 2;
    ++i;
  } else if (i < n && text[i] == '&') {
    base = 8;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= n) {
    error_position = static_cast<std::int32_t>(i) + 1;
    return 0;
  }
  std::uint64_t limit = base == 10 ? (negative ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull;
  std::uint64_t value = 0;
  for (; i < n; ++i) {
    int d = digit_value(text[i], base);
    if (d < 0) {
      error_position = static_cast<std::int32_t>(i) + 1;
      return 0;
    }
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    if (value > limit) {
      error_position = static_cast<std::int32_t>(i) + 1;
      return 0;
    }
  }
  error_position = 0;
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

std::string hex2(unsigned v) {
  const char* digits = "0123456789ABCDEF";
  std::string s = "$";
  s += digits[(v >> 4) & 15];
  s += digits[v & 15];
  return s;
}

}  // namespace

tscannermodule* scanner_module() { return scanner_current_module ? scanner_current_module() : nullptr; }

bool scanner_module_is_in_header() {
  if (scanner_module() == nullptr || scanner_module_in_header == nullptr) return true;
  return scanner_module_in_header();
}

// ---------------------------------------------------------------------------
// Life cycle.

tscannerfile::tscannerfile(const std::string& file_name, bool memory_held) {
  input_file = open_input_file_hook ? open_input_file_hook(file_name) : nullptr;
  if (input_file != nullptr) {
    if (memory_held) input_file->is_memory_text = true;
    tmodulebase* module = scanner_module();
    if (module != nullptr && module->source_files != nullptr) module->source_files->enlist_file(input_file);
  }
  current_char = 0;
  buffer_base = no_buffer;
  read_pointer = no_buffer;
  previous_token = NOTOKEN;
  pending_token = NOTOKEN;
  block_type = bt_general;
  reported_unknown_directives = new TKZHashList();
}

void tscannerfile::before_destruction() {
  tmodulebase* module = scanner_module();
  if (module != nullptr && module->state == ms_compiled && compiler_status.error_count == 0) {
    report_open_conditionals();
  } else {
    // The scanner goes while a compilation ends: a message that reaches the
    // error limit here must not raise a second abort, so the rest of the
    // blocks go without a word.
    try {
      while (conditional_stack != nullptr) pop_conditional();
    } catch (const ECompilerAbort&) {
      while (conditional_stack != nullptr) {
        tpreprocstack* block = conditional_stack;
        conditional_stack = block->enclosing;
        free_object(block);
      }
    }
  }
  while (replay_stack != nullptr) pop_replay();
}

tscannerfile::~tscannerfile() {
  if (input_file != nullptr && !input_file->closed) input_file->close_and_release();
  // The files still on the stack that no module's file manager owns (memory
  // texts, and disk files read without a current module) go with the
  // scanner.
  while (input_file != nullptr) {
    tinputfile* file = input_file;
    input_file = file->including_file;
    file->including_file = nullptr;
    if (file->is_memory_text || file->file_index == 0) free_object(file);
  }
  delete reported_unknown_directives;
  reported_unknown_directives = nullptr;
  if (active_scanner == this) active_scanner = nullptr;
}

void tscannerfile::open_first_file() {
  if (input_file == nullptr || !open_input()) {
    std::string name = input_file ? input_file->path + input_file->name : std::string();
    emit_message1(scan_f_cannot_open_file, name);
    stop_after_fatal();
  }
  if (input_file->is_memory_text) {
    // A text held in memory is there as a whole: take its first character.
    line_number = 1;
    take_first_character_of_text();
    if (current_char == 0) advance_input();
    return;
  }
  advance_input();
}

void tscannerfile::take_first_character_of_text() {
  buffer_base = input_file->buffer ? input_file->buffer : no_buffer;
  read_pointer = buffer_base;
  buffer_file_offset = input_file->buffer_start;
  current_char = *read_pointer;
  if (current_char != 0) ++read_pointer;
}

// ---------------------------------------------------------------------------
// The input stack.

bool tscannerfile::open_input() {
  if (input_file == nullptr || !input_file->open_for_reading()) return false;
  buffer_base = input_file->buffer ? input_file->buffer : no_buffer;
  read_pointer = buffer_base;
  buffer_file_offset = input_file->buffer_start;
  line_number = 0;
  line_start_offset = 0;
  token_offset = 0;
  next_token_offset = 0;
  return true;
}

// The line number stays that of the end of the input: what is reported
// there (an open conditional block, the end of the file) keeps its line.
void tscannerfile::release_current_input() {
  if (input_file != nullptr) input_file->close_and_release();
  buffer_base = ended_input;
  read_pointer = ended_input;
  line_start_offset = 0;
  token_offset = 0;
  next_token_offset = 0;
}

void tscannerfile::suspend_input() {
  if (input_file == nullptr || input_file->is_memory_text || input_file->closed) return;
  input_file->set_buffer_start(buffer_file_offset + static_cast<std::int32_t>(read_pointer - buffer_base));
  input_file->suspend_file();
  buffer_base = no_buffer;
  read_pointer = no_buffer;
}

bool tscannerfile::reopen_input() {
  if (input_file == nullptr || input_file->is_memory_text) return false;
  if (!input_file->resume_file()) return false;
  buffer_base = input_file->buffer ? input_file->buffer : no_buffer;
  read_pointer = buffer_base;
  buffer_file_offset = input_file->buffer_start;
  return true;
}

void tscannerfile::push_input_file(tinputfile* file) {
  if (input_file != nullptr) {
    input_file->saved_read_pointer = read_pointer;
    input_file->saved_line_start = line_start_offset;
    input_file->saved_line_number = line_number;
  }
  file->including_file = input_file;
  input_file = file;
  buffer_base = file->buffer ? file->buffer : no_buffer;
  read_pointer = file->saved_read_pointer ? file->saved_read_pointer : buffer_base;
  buffer_file_offset = file->buffer_start;
  line_start_offset = file->saved_line_start;
  line_number = file->saved_line_number;
  if (!file->is_memory_text) current_source_file_name = file->name;
}

void tscannerfile::leave_input_file() {
  tinputfile* old = input_file;
  if (old == nullptr || old->including_file == nullptr) return;
  old->close_and_release();
  input_file = old->including_file;
  old->including_file = nullptr;
  buffer_base = input_file->buffer ? input_file->buffer : no_buffer;
  read_pointer = input_file->saved_read_pointer ? input_file->saved_read_pointer : buffer_base;
  if (read_pointer == ended_input) buffer_base = ended_input;
  buffer_file_offset = input_file->buffer_start;
  line_start_offset = input_file->saved_line_start;
  line_number = input_file->saved_line_number;
  if (!input_file->is_memory_text) current_source_file_name = input_file->name;
  if (!old->is_memory_text) --include_depth;
  // A disk include file stays with the module's file manager; memory texts
  // and files no manager took are freed.
  if (old->is_memory_text || old->file_index == 0) free_object(old);
}

void tscannerfile::push_macro_text(const shortstring& name, const char* text, std::int32_t length,
                                   std::int32_t line, std::int32_t file_index) {
  // The current character is read again when the text has been read.
  if (read_pointer != no_buffer && read_pointer > buffer_base) --read_pointer;
  suspend_input();
  tinputfile* file = open_input_file_hook(std::string("_Macro_.") + name.str());
  if (file == nullptr) report_internal_error(2024061101);
  // The text is loaded before the file is pushed, so that the push takes
  // its buffer.
  file->load_from_text(text, length);
  file->file_index = file_index;
  push_input_file(file);
  line_number = line;
  line_start_offset = 0;
  token_offset = 0;
  next_token_offset = 0;
  take_first_character_of_text();
}

// ---------------------------------------------------------------------------
// Characters.

void tscannerfile::read_char() {
  current_char = *read_pointer;
  if (current_char == 0)
    advance_input();
  else
    ++read_pointer;
}

bool tscannerfile::input_exhausted() const {
  return current_char == end_of_input_char && (input_file == nullptr || input_file->including_file == nullptr);
}

void tscannerfile::advance_input() {
  if (input_file == nullptr) {
    current_char = end_of_input_char;
    return;
  }
  if (input_exhausted()) {
    // A character 26 in the text of the outermost file ends the input where
    // it stands: the end's position is its place, taken when first met.
    if (read_pointer != ended_input && final_end_position_.line == 0) {
      compute_position(end_of_input_offset_, end_of_input_position_);
      final_end_offset_ = end_of_input_offset_;
      final_end_position_ = end_of_input_position_;
      if (!in_token_) publish_end_of_input_position();
    }
    return;
  }
  for (;;) {
    std::int32_t consumed = static_cast<std::int32_t>(read_pointer - buffer_base);
    // A zero byte inside the text of a disk file reads as a blank.
    if (current_char == 0 && !input_file->is_memory_text && !input_file->closed &&
        input_file->buffer_size > consumed) {
      current_char = ' ';
      ++read_pointer;
      return;
    }
    if (current_char == end_of_input_char || input_file->end_of_file_reached || input_file->closed) {
      compute_position(end_of_input_offset_, end_of_input_position_);
      if (!in_token_) publish_end_of_input_position();
      release_current_input();
      if (input_file->including_file == nullptr) {
        current_char = end_of_input_char;
        final_end_offset_ = end_of_input_offset_;
        final_end_position_ = end_of_input_position_;
        return;
      }
      leave_input_file();
      if (read_pointer == ended_input) {
        // The text was inserted behind the end of this file: the input
        // stays at that end, with its position.
        emit_message1(scan_ul_back_in_file, input_file->name);
        current_char = end_of_input_char;
        if (input_file->including_file != nullptr) continue;
        end_of_input_offset_ = final_end_offset_;
        end_of_input_position_ = final_end_position_;
        if (!in_token_) publish_end_of_input_position();
        return;
      }
      reopen_input();
      emit_message1(scan_ul_back_in_file, input_file->name);
    } else {
      input_file->read_next_buffer();
      buffer_base = input_file->buffer ? input_file->buffer : no_buffer;
      read_pointer = buffer_base;
      buffer_file_offset = input_file->buffer_start;
      if (line_number == 0) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(buffer_base);
        if (input_file->buffer_size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
          if (current_settings.source_code_page != cp_utf8 && !scanner_module_is_in_header()) {
            emit_message(scan_f_not_possible_include_file);
            stop_after_fatal();
          }
          read_pointer += 3;
          // Columns of line 1 count from the first character of the text.
          line_start_offset = buffer_file_offset + 3;
          emit_message(scan_i_utf_8_signature_found);
          current_settings.source_code_page = cp_utf8;
          current_settings.module_switches.exclude(cs_system_codepage);
          current_settings.module_switches.include(cs_explicit_codepage);
        }
        line_number = 1;
        if (current_settings.global_switches.contains(cs_asm_source))
          input_file->record_line_start(1, buffer_file_offset + static_cast<std::int32_t>(read_pointer - buffer_base));
      }
    }
    // A zero byte is left under the pointer, so that the next round tells
    // a zero inside the text from the end of the buffer.
    current_char = *read_pointer;
    if (current_char != 0) {
      ++read_pointer;
      return;
    }
  }
}

char tscannerfile::peek_char() {
  if (input_file == nullptr) return 0;
  std::int32_t consumed = static_cast<std::int32_t>(read_pointer - buffer_base);
  bool at_buffer_end = *read_pointer == 0 && !input_file->is_memory_text && !input_file->closed &&
                       consumed >= input_file->buffer_size && !input_file->end_of_file_reached;
  if (at_buffer_end) {
    input_file->read_next_buffer();
    buffer_base = input_file->buffer ? input_file->buffer : no_buffer;
    read_pointer = buffer_base;
    buffer_file_offset = input_file->buffer_start;
  }
  return *read_pointer;
}

void tscannerfile::line_break() {
  unsigned char cur = static_cast<unsigned char>(current_char);
  // The other half of a pair may start the next buffer.
  if (static_cast<unsigned char>(peek_char()) + cur == 23) ++read_pointer;
  current_char = 10;
  line_start_offset = buffer_file_offset + static_cast<std::int32_t>(read_pointer - buffer_base);
  ++line_number;
  if (current_settings.global_switches.contains(cs_asm_source))
    input_file->record_line_start(line_number, line_start_offset);
  save_token_position();
  publish_token_position();
  ++compiler_status.compiled_lines;
  check_for_abort_request();
  restore_token_position();
}

void tscannerfile::skip_spaces() {
  for (;;) {
    switch (current_char) {
      case end_of_input_char:
        advance_input();
        if (input_exhausted()) return;
        continue;
      case 10:
      case 13:
        line_break();
        break;
      case 9:
      case 11:
      case 12:
      case ' ':
        break;
      default:
        return;
    }
    read_char();
  }
}

char tscannerfile::next_asm_char() {
  read_char();
  while (current_char == end_of_input_char) {
    advance_input();
    if (input_exhausted()) fail_at_end_of_file();
  }
  return current_char;
}

// ---------------------------------------------------------------------------
// Comments.

void tscannerfile::enter_comment() {
  if (mode_on(m_nested_comment))
    ++comment_depth;
  else
    comment_depth = 1;
  if (comment_depth > 1) {
    save_token_position();
    publish_token_position();
    emit_message1(scan_w_comment_level_found, int32_to_text(comment_depth).view());
    restore_token_position();
  }
}

void tscannerfile::leave_comment() {
  if (mode_on(m_nested_comment))
    --comment_depth;
  else
    comment_depth = 0;
}

void tscannerfile::fail_at_end_of_file() {
  report_open_conditionals();
  emit_message(scan_f_unexpected_end_file);
  stop_after_fatal();
}

bool tscannerfile::comment_delimiters_interchangeable() { return scanner_in_iso_mode(); }

// The rest of a brace comment, after its opener; in the ISO modes also of
// a parenthesis comment, "(*" and "*)" then counting as "{" and "}".
void tscannerfile::skip_brace_comment_rest() {
  const bool either = comment_delimiters_interchangeable();
  while (comment_depth > 0) {
    switch (current_char) {
      case 10:
      case 13:
        line_break();
        break;
      case end_of_input_char:
        advance_input();
        if (input_exhausted()) fail_at_end_of_file();
        continue;
      case '{':
        enter_comment();
        break;
      case '}':
        leave_comment();
        break;
      case '(':
        if (either) {
          read_char();
          if (current_char != '*') continue;  // judge the character after "("
          enter_comment();
        }
        break;
      case '*':
        if (either) {
          read_char();
          if (current_char != ')') continue;  // judge the character after "*"
          leave_comment();
        }
        break;
      default:
        break;
    }
    read_char();
  }
  current_comment_style = comment_none;
}

void tscannerfile::skip_brace_comment(bool read_first) {
  current_comment_style = comment_tp;
  if (read_first) read_char();
  enter_comment();
  if (current_char == '$') handle_directive();
  skip_brace_comment_rest();
}

void tscannerfile::skip_paren_comment(bool read_first) {
  // States: plain, after "*", after "(", after "(*".
  enum { plain, after_star, after_paren, after_paren_star, closed };
  current_comment_style = comment_oldtp;
  if (read_first) read_char();
  enter_comment();
  if (current_char == '$') handle_directive();
  if (comment_delimiters_interchangeable()) return skip_brace_comment_rest();
  while (comment_depth > 0) {
    int state = plain;
    do {
      switch (current_char) {
        case end_of_input_char:
          advance_input();
          if (input_exhausted()) fail_at_end_of_file();
          continue;
        case 10:
        case 13:
          if (state == after_paren_star) enter_comment();
          line_break();
          state = plain;
          break;
        case '*':
          if (state == after_paren) {
            state = after_paren_star;
          } else {
            if (state == after_paren_star) enter_comment();
            state = after_star;
          }
          break;
        case ')':
          if (state == after_star || state == after_paren_star) {
            leave_comment();
            state = comment_depth == 0 ? closed : plain;
          } else {
            state = plain;
          }
          break;
        case '(':
          if (state == after_paren_star) enter_comment();
          state = after_paren;
          break;
        default:
          if (state == after_paren_star) enter_comment();
          state = plain;
          break;
      }
      read_char();
    } while (state != closed);
  }
  current_comment_style = comment_none;
}

void tscannerfile::skip_line_comment() {
  current_comment_style = comment_delphi;
  read_char();
  if (current_char == '$') emit_message(scan_w_compiler_switches_not_supported);
  while (current_char != 10 && current_char != 13 && current_char != end_of_input_char) read_char();
  current_comment_style = comment_none;
}

// ---------------------------------------------------------------------------
// Positions.

void tscannerfile::compute_position(std::int32_t& offset, tfileposinfo& position) {
  // Past the end of the input the position stays the end's.
  if (read_pointer == ended_input && end_of_input_position_.line != 0) {
    offset = end_of_input_offset_;
    position = end_of_input_position_;
    return;
  }
  offset = buffer_file_offset + static_cast<std::int32_t>(read_pointer - buffer_base);
  position.line = line_number;
  position.column = static_cast<std::uint16_t>(offset - line_start_offset);
  position.file_index = input_file ? static_cast<std::uint16_t>(input_file->file_index) : 0;
  tmodulebase* module = scanner_module();
  position.module_index = module ? static_cast<std::uint16_t>(module->module_index) : 0;
}

void tscannerfile::publish_token_position() {
  compute_position(token_offset, current_token_position);
  current_file_position = current_token_position;
}

void tscannerfile::publish_end_of_input_position() {
  token_offset = end_of_input_offset_;
  current_token_position = end_of_input_position_;
  current_file_position = end_of_input_position_;
}

void tscannerfile::cache_next_token_position() { compute_position(next_token_offset, pending_token_position); }

void tscannerfile::take_next_token() {
  current_token = pending_token;
  pending_token = NOTOKEN;
  token_offset = next_token_offset;
  current_token_position = pending_token_position;
  current_file_position = pending_token_position;
  next_token_offset = 0;
}

void tscannerfile::save_token_position() {
  saved_token_offset = token_offset;
  saved_token_position = current_token_position;
  saved_file_position = current_file_position;
}

void tscannerfile::restore_token_position() {
  token_offset = saved_token_offset;
  current_token_position = saved_token_position;
  current_file_position = saved_file_position;
}

void tscannerfile::fail_on_illegal_char(char c) {
  unsigned code = static_cast<unsigned char>(c);
  std::string shown;
  if (code >= 32) {
    shown = "'";
    shown += c;
    shown += "'";
  } else {
    shown = std::string("#").append(int32_to_text(static_cast<std::int32_t>(code)).view());
  }
  emit_message2(scan_f_illegal_character, shown, hex2(code));
  stop_after_fatal();
}

// ---------------------------------------------------------------------------
// The lower-level readers.

const shortstring& tscannerfile::read_identifier_text() {
  token_original_text.set_length(0);
  token_upper_text.set_length(0);
  bool reported = false;
  while (is_identifier_char(current_char)) {
    if (token_original_text.length() < max_text_length) {
      token_original_text.append(current_char);
      token_upper_text.append(upcase_char(current_char));
    } else if (!reported) {
      emit_message(scan_e_constant_strings_cannot_longer);
      reported = true;
    }
    read_char();
  }
  return token_upper_text;
}

shortstring tscannerfile::read_identifier() { return read_identifier_text(); }

void tscannerfile::append_number_char(char c) {
  if (token_upper_text.length() < max_text_length) {
    token_upper_text.append(c);
  } else if (!number_cut_reported_) {
    // A cut number would stand for another value: say so.
    emit_message(scan_e_constant_strings_cannot_longer);
    number_cut_reported_ = true;
  }
}

void tscannerfile::read_number_text() {
  token_upper_text.set_length(0);
  number_cut_reported_ = false;
  int base = 10;
  switch (current_char) {
    case '$':
      base = 16;
      break;
    case '%':
      base = 2;
      break;
    case '&':
      base = 8;
      break;
    default:
      break;
  }
  if (base != 10) {
    token_upper_text.append(current_char);
    read_char();
  }
  while (is_digit_of_base(current_char, base)) {
    append_number_char(current_char);
    read_char();
  }
}

std::int32_t tscannerfile::read_number_value(std::int32_t& error_position) {
  read_number_text();
  return convert_to_int32(token_upper_text.view(), error_position);
}

shortstring tscannerfile::read_quoted_text() {
  shortstring text;
  if (current_char != '\'') return text;
  bool reported = false;
  for (;;) {
    read_char();
    switch (current_char) {
      case end_of_input_char:
        fail_at_end_of_file();
        break;
      case 10:
      case 13:
        emit_message(scan_f_string_exceeds_line);
        stop_after_fatal();
      case '\'':
        read_char();
        if (current_char != '\'') return text;
        break;
      default:
        break;
    }
    if (text.length() < max_text_length) {
      text.append(current_char);
    } else if (!reported) {
      emit_message(scan_e_constant_strings_cannot_longer);
      reported = true;
    }
  }
}

// ---------------------------------------------------------------------------
// The token reader.

void tscannerfile::read_next_token(bool allow_recording) {
  // After a comment read in place of a token the reading starts afresh,
  // without recording: in a loop, so that any number of comments in a row
  // can be read.
  while (!read_token_or_comment(allow_recording)) allow_recording = false;
}

bool tscannerfile::read_token_or_comment(bool allow_recording) {
  flush_pending_switches();
  if (allow_recording && record_buffer != nullptr) record_token();
  if (take_stored_token()) {
    previous_token = current_token;
    return true;
  }
  skip_blanks_and_brace_comments();
  if (current_char != end_of_input_char) {
    publish_token_position();
  } else {
    publish_end_of_input_position();
  }

  // A token that runs into the end of the input keeps the position of its
  // first character, and so do the messages about it.
  struct token_guard {
    bool& flag;
    explicit token_guard(bool& f) : flag(f) { flag = true; }
    ~token_guard() { flag = false; }
  } guard(in_token_);

  if (is_identifier_start(current_char)) return read_word_token();
  current_id_token = _NOID;
  if (!read_symbol_token()) return false;
  previous_token = current_token;
  return true;
}

// A token replayed from a recording or read ahead earlier.
bool tscannerfile::take_stored_token() {
  if (replay_buffer != nullptr) {
    replay_token();
    return true;
  }
  if (pending_token != NOTOKEN) {
    take_next_token();
    return true;
  }
  return false;
}

// Blanks, brace comments and the ends of included inputs before a token.
void tscannerfile::skip_blanks_and_brace_comments() {
  for (;;) {
    char c = current_char;
    if ((c >= 9 && c <= 13) || c == ' ') {
      skip_spaces();
    } else if (c == end_of_input_char) {
      advance_input();
      if (input_exhausted()) return;
    } else if (c == '{') {
      skip_brace_comment(true);
    } else {
      return;
    }
  }
}

// An identifier, a keyword or operator word, or a macro that expands.
bool tscannerfile::read_word_token() {
  token_macro_nesting = input_file != nullptr ? input_file->macro_nesting : 0;
  read_identifier_text();
  in_token_ = false;
  current_token = _ID;
  current_id_token = _ID;
  if (token_upper_text[1] != '_' && token_upper_text.length() <= max_word_length) {
    ttoken word = search_word(token_upper_text.view());
    // The ISO modes have no generics: their two words are plain names.
    if ((word == _GENERIC || word == _SPECIALIZE) && scanner_in_iso_mode()) word = NOTOKEN;
    if (word != NOTOKEN) {
      current_id_token = word;
      if (is_reserved_word(word)) {
        ttoken op = (*token_records)[word].operator_token;
        current_token = op != NOTOKEN ? op : word;
      }
    }
  }
  if (current_token == _ID && current_settings.module_switches.contains(cs_support_macro) &&
      expand_macro_identifier())
    return true;
  previous_token = current_token;
  return true;
}

// The token that starts with current_char, which is no identifier start;
// false when it starts a comment, which has been skipped.
bool tscannerfile::read_symbol_token() {
  switch (current_char) {
    case end_of_input_char:
      current_token = _EOF;
      report_open_conditionals();
      return true;
    case '$':
    case '%':
    case '&':
      read_prefixed_number_token();
      return true;
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      read_number_token();
      return true;
    case '#':
    case '\'':
    case '^':
      read_string_constant();
      return true;
    case '(':
    case '/':
      return read_parenthesis_or_slash_token();
    case '*':
    case '+':
    case '-':
      read_arithmetic_operator_token();
      return true;
    case '.':
      read_point_token();
      return true;
    case '<':
    case '>':
      read_angle_bracket_token();
      return true;
    case ':':
      read_char();
      if (current_char == '=') {
        read_char();
        current_token = _ASSIGNMENT;
      } else {
        current_token = _COLON;
      }
      return true;
    case '|':
      if (!mode_on(m_mac)) fail_on_illegal_char(current_char);
      read_char();
      current_token = _PIPE;
      return true;
    default:
      break;
  }
  // The tokens of one character.
  static constexpr std::pair<char, ttoken> single_char_tokens[] = {
      {')', _RKLAMMER},    {',', _COMMA},         {';', _SEMICOLON},     {'=', _EQ},
      {'@', _KLAMMERAFFE}, {'[', _LECKKLAMMER}, {']', _RECKKLAMMER},
  };
  for (const auto& [c, token] : single_char_tokens) {
    if (current_char != c) continue;
    read_char();
    current_token = token;
    return true;
  }
  fail_on_illegal_char(current_char);
}

// "$" (hexadecimal), "%" (binary) and "&" (octal, or an identifier that is
// written like a keyword).
void tscannerfile::read_prefixed_number_token() {
  if (current_char == '$') {
    read_number_text();
    current_token = _INTCONST;
    return;
  }
  if (current_char == '%') {
    if (!mode_on(m_kzr)) fail_on_illegal_char(current_char);
    read_number_text();
    current_token = _INTCONST;
    return;
  }
  if (mode_on(m_kzr) || mode_on(m_delphi)) {
    read_number_text();
    if (token_upper_text.length() == 1) {
      // "&" before a word makes it a plain identifier.
      if (!is_identifier_start(current_char)) {
        emit_message2(scan_f_syntax_error_expected_but, "identifier", std::string(1, current_char));
        stop_after_fatal();
      }
      read_identifier_text();
      current_token = _ID;
      current_id_token = _ID;
    } else {
      current_token = _INTCONST;
    }
  } else if (mode_on(m_mac)) {
    read_char();
    current_token = _AMPERSAND;
  } else {
    fail_on_illegal_char(current_char);
  }
}

// "(", "(." and "/", "/=", or the comments "(*" and "//" (false).
bool tscannerfile::read_parenthesis_or_slash_token() {
  const bool parenthesis = current_char == '(';
  read_char();
  if (parenthesis) {
    if (current_char == '*') {
      in_token_ = false;
      skip_paren_comment(true);
      return false;
    }
    if (current_char == '.') {
      read_char();
      current_token = _LECKKLAMMER;
    } else {
      current_token = _LKLAMMER;
    }
    return true;
  }
  if (current_char == '/') {
    in_token_ = false;
    skip_line_comment();
    return false;
  }
  if (current_char == '=' && current_settings.module_switches.contains(cs_support_c_operators)) {
    read_char();
    current_token = _SLASHASN;
  } else {
    current_token = _SLASH;
  }
  return true;
}

// "*", "**", "+", "-" and, with C operators, "*=", "+=", "-=".
void tscannerfile::read_arithmetic_operator_token() {
  const char first = current_char;
  read_char();
  if (current_char == '=' && current_settings.module_switches.contains(cs_support_c_operators)) {
    read_char();
    current_token = first == '*' ? _STARASN : first == '+' ? _PLUSASN : _MINUSASN;
  } else if (first == '*' && current_char == '*') {
    read_char();
    current_token = _STARSTAR;
  } else {
    current_token = first == '*' ? _STAR : first == '+' ? _PLUS : _MINUS;
  }
}

// ".", ".)", ".." and "...".
void tscannerfile::read_point_token() {
  read_char();
  if (current_char == ')') {
    read_char();
    current_token = _RECKKLAMMER;
  } else if (current_char == '.') {
    read_char();
    if (current_char == '.') {
      read_char();
      current_token = _POINTPOINTPOINT;
    } else {
      current_token = _POINTPOINT;
    }
  } else {
    current_token = _POINT;
  }
}

// "<", "<<", "<=", "<>", ">", "><", ">=", ">>", and the angle brackets of
// generic parameters.
void tscannerfile::read_angle_bracket_token() {
  const bool less = current_char == '<';
  read_char();
  if (in_generic_context()) {
    current_token = less ? _LSHARPBRACKET : _RSHARPBRACKET;
  } else if (current_char == '<') {
    read_char();
    current_token = less ? _OP_SHL : _SYMDIF;
  } else if (current_char == '=') {
    read_char();
    current_token = less ? _LTE : _GTE;
  } else if (current_char == '>') {
    read_char();
    current_token = less ? _NE : _OP_SHR;
  } else {
    current_token = less ? _LT : _GT;
  }
}

void tscannerfile::read_number_token() {
  read_number_text();
  current_token = _INTCONST;
  if (current_char == '.') {
    cache_next_token_position();
    read_char();
    if (current_char == ')') {
      read_char();
      pending_token = _RECKKLAMMER;
      return;
    }
    if (current_char == '.') {
      read_char();
      pending_token = _POINTPOINT;
      return;
    }
    if (!is_digit(current_char)) {
      pending_token = _POINT;
      return;
    }
    append_number_char('.');
    while (is_digit(current_char)) {
      append_number_char(current_char);
      read_char();
    }
    current_token = _REALNUMBER;
  }
  if (current_char == 'e' || current_char == 'E') {
    append_number_char('E');
    read_char();
    if (current_char == '+' || current_char == '-') {
      append_number_char(current_char);
      read_char();
    }
    if (!is_digit(current_char)) fail_on_illegal_char(current_char);
    while (is_digit(current_char)) {
      append_number_char(current_char);
      read_char();
    }
    current_token = _REALNUMBER;
  }
}

// ---------------------------------------------------------------------------
// Character and string constants.

void tscannerfile::make_string_constant_wide() {
  if (string_is_wide_) return;
  if (wide_token_text == nullptr) widestring_create(wide_token_text);
  widestring_resize(wide_token_text, 0);
  // The 8-bit characters so far go through the source code page, as every
  // later 8-bit character of the constant does; under UTF-8 they stay as
  // they are (a quoted byte of 128 or above never gets here unconverted).
  for (char c : string_token_text) widestring_append_unit(wide_token_text, char_to_unicode_current_code_page(c));
  string_token_text.clear();
  string_is_wide_ = true;
}

void tscannerfile::add_string_char(char c) {
  if (string_is_wide_)
    widestring_append_unit(wide_token_text, char_to_unicode_current_code_page(c));
  else
    string_token_text.push_back(c);
}

void tscannerfile::add_wide_code_point(std::uint32_t v) {
  if (v <= 0xFFFF) {
    widestring_append_unit(wide_token_text, static_cast<tcompilerwidechar>(v));
  } else {
    std::uint32_t d = v - 0x10000;
    widestring_append_unit(wide_token_text, static_cast<tcompilerwidechar>(0xD800 + (d >> 10)));
    widestring_append_unit(wide_token_text, static_cast<tcompilerwidechar>(0xDC00 + (d & 0x3FF)));
  }
}

// current_char is a byte of 128 or above in a quoted part under UTF-8: it
// and its continuation bytes become one character of the wide constant.  A
// continuation byte without the top bits 10 is reported and used all the
// same, except a quote, a line end or the end of the input: these end the
// quoted part, so they are reported and left for it to judge.
bool tscannerfile::add_utf8_sequence(std::uint8_t lead) {
  make_string_constant_wide();
  bool stopped = false;
  auto continuation = [&](std::uint32_t value) {
    if (stopped) return value;
    read_char();
    std::uint8_t b = static_cast<std::uint8_t>(current_char);
    if ((b & 0xC0) != 0x80) {
      emit_message(scan_e_malformed_utf_8_string);
      if (b == '\'' || b == 10 || b == 13 || b == static_cast<std::uint8_t>(end_of_input_char)) {
        stopped = true;
        return value;
      }
    }
    return (value << 6) | (b & 0x3F);
  };
  if ((lead & 0xF0) == 0xF0) {
    std::uint32_t d = lead & 0x0F;
    d = continuation(d);
    d = continuation(d);
    d = continuation(d);
    if (d < 0x10000) {
      // Too small a value for four bytes: reported, and kept as one unit.
      if (!stopped) emit_message(scan_e_malformed_utf_8_string);
      widestring_append_unit(wide_token_text, static_cast<tcompilerwidechar>(d));
    } else {
      add_wide_code_point(d);
    }
  } else if ((lead & 0xE0) == 0xE0) {
    std::uint32_t w = lead & 0x0F;
    w = continuation(w);
    w = continuation(w);
    widestring_append_unit(wide_token_text, static_cast<tcompilerwidechar>(w));
  } else if ((lead & 0xC0) == 0xC0) {
    std::uint32_t w = lead & 0x1F;
    w = continuation(w);
    widestring_append_unit(wide_token_text, static_cast<tcompilerwidechar>(w));
  } else {
    // A continuation byte without a lead byte: reported and dropped.
    emit_message(scan_e_malformed_utf_8_string);
  }
  return stopped;
}

void tscannerfile::read_string_constant() {
  string_token_text.clear();
  string_is_wide_ = false;
  if (wide_token_text == nullptr) widestring_create(wide_token_text);
  widestring_resize(wide_token_text, 0);

  if (current_char == '^') {
    read_char();
    char next = upcase_char(current_char);
    if (in_generic_context() || previous_token == _ID || previous_token == _NIL || previous_token == _OPERATOR ||
        previous_token == _RKLAMMER || previous_token == _RECKKLAMMER || previous_token == _CARET) {
      current_token = _CARET;
      return;
    }
    unsigned code = static_cast<unsigned char>(next);
    add_string_char(static_cast<char>(code < 64 ? code + 64 : code - 64));
    read_char();
  }

  for (bool more = true; more;) {
    switch (current_char) {
      case '#': {
        read_char();
        shortstring number;
        int base = 10;
        int max_digits = 9;
        if (current_char == '$') {
          base = 16;
          max_digits = 7;
        } else if (current_char == '%') {
          base = 2;
          max_digits = 22;
        } else if (current_char == '&') {
          base = 8;
          max_digits = 8;
        }
        if (base != 10) {
          number.append(current_char);
          read_char();
        }
        int digits = 0;
        while (digits < max_digits && is_digit_of_base(current_char, base)) {
          number.append(current_char);
          ++digits;
          read_char();
        }
        std::int32_t error_position = 0;
        std::int32_t value = convert_to_int32(number.view(), error_position);
        if (number.empty() || error_position != 0) {
          emit_message(scan_e_illegal_char_constant);
        } else if (value < 0 || value > 255 || number.length() > 3) {
          if (value >= 0 && value <= 0x10FFFF) {
            make_string_constant_wide();
            add_wide_code_point(static_cast<std::uint32_t>(value));
          } else {
            emit_message(scan_e_illegal_char_constant);
          }
        } else {
          add_string_char(static_cast<char>(value));
        }
        break;
      }
      case '\'': {
        read_char();
        for (;;) {
          if (current_char == end_of_input_char) {
            fail_at_end_of_file();
          } else if (current_char == 10 || current_char == 13) {
            emit_message(scan_f_string_exceeds_line);
            stop_after_fatal();
          } else if (current_char == '\'') {
            read_char();
            if (current_char != '\'') break;
          }
          std::uint8_t b = static_cast<std::uint8_t>(current_char);
          if (b >= 0x80 && current_settings.source_code_page == cp_utf8) {
            if (add_utf8_sequence(b)) continue;
          } else {
            add_string_char(current_char);
          }
          read_char();
        }
        break;
      }
      case '^': {
        read_char();
        unsigned code = static_cast<unsigned char>(upcase_char(current_char));
        add_string_char(static_cast<char>(code < 64 ? code + 64 : code - 64));
        read_char();
        break;
      }
      default:
        more = false;
        break;
    }
  }

  if (string_is_wide_) {
    current_token = widestring_unit_count(wide_token_text) == 1 ? _CWCHAR : _CWSTRING;
  } else if (string_token_text.size() == 1) {
    current_token = _CCHAR;
    token_upper_text = string_token_text;
  } else {
    current_token = _CSTRING;
  }
}

// ---------------------------------------------------------------------------

void reset_scanner_state() {
  active_scanner = nullptr;
  current_char = 0;
  current_comment_style = comment_none;
  current_token = NOTOKEN;
  current_id_token = NOTOKEN;
  token_upper_text.set_length(0);
  token_original_text.set_length(0);
  string_token_text.clear();
  if (wide_token_text == nullptr) widestring_create(wide_token_text);
  widestring_resize(wide_token_text, 0);
  block_type = bt_none;
}

}  // namespace qxc
