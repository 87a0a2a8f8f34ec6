// Message output: lookup, level letters, counting, filtering, the error
// limit, the verbosity letters, per-message states, output files and the
// internal-error entry.
#include "driver/messageout.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "driver/comphook.h"
#include "driver/constint.h"
#include "driver/globals.h"
#include "driver/msgidx.h"
#include "driver/rtlprocess.h"
#include "driver/sigintguard.h"
#include "driver/utilroutines.h"

namespace qxc {

TCompilerStatus compiler_status;
// Owned here. It is null until table() or init_messages builds it, and done_messages and
// reset_messageout_state delete it and set it back to null, so a later message builds a new table.
TMessage* message_table = nullptr;
// These two indexes remember the position whose module and source names are already in
// compiler_status, so that update_status can skip the lookup while the position stays in the same
// file. The value -1 marks that nothing is remembered.
std::int32_t last_status_module_index = -1;
std::int32_t last_status_file_index = -1;
tstatusmodulelookup status_module_lookup = nullptr;
// When set, it is told of each message number that apply_message_number_list has accepted,
// together with the new state.
tpendingmessagestaterecorder pending_message_state_recorder = nullptr;

namespace {

void load_builtin_texts(TMessage& table) {
  std::span<const char> block = builtin_message_block();
  table.load_builtin(block.data(), static_cast<std::int32_t>(block.size()), builtin_message_code_page);
}

// The table; created from the built-in block when a message comes before
// init_messages (unit start-up, tests).
TMessage& table() {
  if (message_table == nullptr) {
    message_table = TMessage::construct(max_message_parts, message_area_sizes);
    load_builtin_texts(*message_table);
  }
  return *message_table;
}

void emit_with_arguments(tmsgnumber number, std::initializer_list<std::string_view> arguments,
                         const tmsgqueueevent& onqueue) {
  // A message file still waiting is loaded before the text is looked up, so the first message
  // after the request already uses its texts.
  load_pending_message_file();
  emit_message_text(table().get(number, arguments), number, onqueue);
}

// Stops the compilation when the error limit is reached, once per run.
void apply_error_limit() {
  TCompilerStatus& s = compiler_status;
  // With a limit of 1 the first counted error is enough, as the test is "at least". The flag also
  // keeps the nested emit from coming back in here and reporting the limit again.
  if (s.error_count >= s.max_error_count && !s.error_limit_reported) {
    // Set before the message: 10026 is fatal and raises on its own.
    s.error_limit_reported = true;
    emit_message1(unit_f_there_errors_compiling_module, std::to_string(s.error_count));
    // The message normally raises by itself through its level letters. This throw stops the
    // compilation when the emit returns instead.
    throw ECompilerAbort();
  }
}

// A guarded emit: nothing while error_already_reported is set; afterwards
// the flag says whether the error counter changed.
template <class Emit>
bool guarded(Emit emit) {
  // False means that this call counted no error, which includes the case where it emitted nothing.
  // Once set, the flag silences later guarded calls until it is cleared, as reset_messageout_state
  // does.
  if (error_already_reported) return false;
  std::int32_t before = compiler_status.error_count;
  try {
    emit();
  } catch (...) {
    // The flag must also be right when the emit raises, because the counter may have gone up
    // before the throw.
    error_already_reported = compiler_status.error_count != before;
    throw;
  }
  error_already_reported = compiler_status.error_count != before;
  return error_already_reported;
}

// The message with the position made current; the old position comes back
// after it (not when it raises).
template <class Emit>
void at_position(const tfileposinfo& pos, Emit emit) {
  // The position has to change before the emit, since update_status copies line, column and file
  // from current_file_position while the message is being put out.
  tfileposinfo saved = current_file_position;
  current_file_position = pos;
  emit();
  current_file_position = saved;
}

// A sign, a blank or an empty text makes this false, so an empty text is never taken as zero.
bool is_decimal(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A decimal number of up to 32 bits (as given, or as its low 32 bits of a
// negative value); false when the text is not one.
bool decimal_value(std::string_view text, std::int64_t& value, std::int64_t limit) {
  // The limit is tested after each digit, which keeps the 64-bit sum from overflowing however long
  // the text is. With a limit of 255, "300" gives 3, 30, 300 and fails at the third digit. On
  // failure the caller's value is left as it was.
  if (!is_decimal(text)) return false;
  std::int64_t v = 0;
  for (char c : text) {
    v = v * 10 + (c - '0');
    if (v > limit) return false;
  }
  value = v;
  return true;
}

// The root directory gets no second separator, and a failing getcwd yields just "/".
std::string current_directory_with_separator() {
  std::string dir;
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) != nullptr) dir = buffer;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// A message file that could not be written ends the program with the
// runtime's write error, as a failed write of any text file does.
void close_file(std::FILE*& f) {
  // The stream's error state is read before fclose, because the handle is invalid afterwards. The
  // file is closed even if the flush failed, and the pointer is cleared before the run-time error
  // is raised, so closing again during the exit does nothing.
  if (f == nullptr) return;
  bool written = std::fflush(f) == 0 && std::ferror(f) == 0;
  written = std::fclose(f) == 0 && written;
  f = nullptr;
  if (!written) run_time_error(rte_file_write_error);
}

}  // namespace

// ---------------------------------------------------------------------------
// Emitting.

void emit_message(tmsgnumber number, const tmsgqueueevent& onqueue) { emit_with_arguments(number, {}, onqueue); }
void emit_message1(tmsgnumber number, std::string_view a1, const tmsgqueueevent& onqueue) {
  emit_with_arguments(number, {a1}, onqueue);
}
void emit_message2(tmsgnumber number, std::string_view a1, std::string_view a2, const tmsgqueueevent& onqueue) {
  emit_with_arguments(number, {a1, a2}, onqueue);
}
void emit_message3(tmsgnumber number, std::string_view a1, std::string_view a2, std::string_view a3,
                   const tmsgqueueevent& onqueue) {
  emit_with_arguments(number, {a1, a2, a3}, onqueue);
}
void emit_message4(tmsgnumber number, std::string_view a1, std::string_view a2, std::string_view a3,
                   std::string_view a4, const tmsgqueueevent& onqueue) {
  emit_with_arguments(number, {a1, a2, a3, a4}, onqueue);
}

void emit_message_at(const tfileposinfo& pos, tmsgnumber number, const tmsgqueueevent& onqueue) {
  at_position(pos, [&] { emit_message(number, onqueue); });
}
void emit_message1_at(const tfileposinfo& pos, tmsgnumber number, std::string_view a1,
                      const tmsgqueueevent& onqueue) {
  at_position(pos, [&] { emit_message1(number, a1, onqueue); });
}
void emit_message2_at(const tfileposinfo& pos, tmsgnumber number, std::string_view a1, std::string_view a2,
                      const tmsgqueueevent& onqueue) {
  at_position(pos, [&] { emit_message2(number, a1, a2, onqueue); });
}
void emit_message3_at(const tfileposinfo& pos, tmsgnumber number, std::string_view a1, std::string_view a2,
                      std::string_view a3, const tmsgqueueevent& onqueue) {
  at_position(pos, [&] { emit_message3(number, a1, a2, a3, onqueue); });
}
void emit_message4_at(const tfileposinfo& pos, tmsgnumber number, std::string_view a1, std::string_view a2,
                      std::string_view a3, std::string_view a4, const tmsgqueueevent& onqueue) {
  at_position(pos, [&] { emit_message4(number, a1, a2, a3, a4, onqueue); });
}

bool emit_message_guarded(tmsgnumber number, const tmsgqueueevent& onqueue) {
  return guarded([&] { emit_message(number, onqueue); });
}
void emit_message1_guarded(tmsgnumber number, std::string_view a1, const tmsgqueueevent& onqueue) {
  guarded([&] { emit_message1(number, a1, onqueue); });
}
void emit_message2_guarded(tmsgnumber number, std::string_view a1, std::string_view a2,
                           const tmsgqueueevent& onqueue) {
  guarded([&] { emit_message2(number, a1, a2, onqueue); });
}
void emit_message3_guarded(tmsgnumber number, std::string_view a1, std::string_view a2, std::string_view a3,
                           const tmsgqueueevent& onqueue) {
  guarded([&] { emit_message3(number, a1, a2, a3, onqueue); });
}
// The position is switched inside the guard, so a suppressed message does not touch it.
bool emit_message_at_guarded(const tfileposinfo& pos, tmsgnumber number, const tmsgqueueevent& onqueue) {
  return guarded([&] { emit_message_at(pos, number, onqueue); });
}
bool emit_message1_at_guarded(const tfileposinfo& pos, tmsgnumber number, std::string_view a1,
                              const tmsgqueueevent& onqueue) {
  return guarded([&] { emit_message1_at(pos, number, a1, onqueue); });
}
void emit_message2_at_guarded(const tfileposinfo& pos, tmsgnumber number, std::string_view a1,
                              std::string_view a2, const tmsgqueueevent& onqueue) {
  guarded([&] { emit_message2_at(pos, number, a1, a2, onqueue); });
}
void emit_message3_at_guarded(const tfileposinfo& pos, tmsgnumber number, std::string_view a1,
                              std::string_view a2, std::string_view a3, const tmsgqueueevent& onqueue) {
  guarded([&] { emit_message3_at(pos, number, a1, a2, a3, onqueue); });
}

// While an abort unwinds, the clean-up it runs adds nothing: its first
// message stands.
bool abort_unwinds() { return std::uncaught_exceptions() > 0; }

// The work goes in a fixed order: the letters in front of the text give level, counters and the
// stop wish; then the verbosity decides whether it is shown; then the finished text goes to
// comment_hook or to the caller's queue. Errors are counted before the filter, so one that is not
// shown still counts.
void emit_message_text(std::string text, tmsgnumber number, const tmsgqueueevent& onqueue) {
  if (abort_unwinds()) return;
  TCompilerStatus& s = compiler_status;
  std::uint32_t level = vl_none;
  bool stop = false;

  // Level letters: the characters up to the first "_", when it lies within
  // the first five.
  std::size_t underscore = text.find('_');
  if (underscore != std::string::npos) {
    // p counts the underscore as well, so at most four letters are read. For "W_text" the
    // underscore is at 1 and p is 2; the loop sees "W" and then "_", which falls to the default
    // case.
    std::size_t p = underscore + 1;
    if (p <= 5) {
      for (std::size_t i = 0; i < p; ++i) {
        switch (upcase_char(text[i])) {
          case 'F':
            level |= vl_fatal;
            count_one_error();
            stop = true;
            break;
          case 'E':
            level |= vl_error;
            count_one_error();
            break;
          case 'W':
          case 'N':
          case 'H': {
            char letter = upcase_char(text[i]);
            // Only the low four bits are compared here. A message set to ms_error is counted as an
            // error whatever the verbosity, and one set to ms_off adds neither a level bit nor a
            // count.
            std::uint8_t state = message_state_of(number) & 0x0F;
            if (state == ms_error) {
              level |= vl_error;
              count_one_error();
            } else if (state != ms_off) {
              std::uint32_t bit = letter == 'W' ? vl_warning : letter == 'N' ? vl_note : vl_hint;
              level |= bit;
              // Unlike errors, these are counted only while their level is enabled. One that is
              // treated as an error raises the error counter but keeps its own level bit, so it is
              // still passed on as a warning, note or hint.
              if (verbosity_level_enabled(bit)) {
                bool as_error = letter == 'W'   ? s.warnings_as_errors
                                : letter == 'N' ? s.notes_as_errors
                                                : s.hints_as_errors;
                if (as_error)
                  count_one_error();
                else if (letter == 'W')
                  ++s.warning_count;
                else if (letter == 'N')
                  ++s.note_count;
                else
                  ++s.hint_count;
              }
            }
            break;
          }
          case 'O': level |= vl_normal; break;
          case 'I': level |= vl_info; break;
          case 'L': level |= vl_line_info; break;
          case 'U': level |= vl_used; break;
          case 'T': level |= vl_tried; break;
          case 'C': level |= vl_conditional; break;
          case 'D': level |= vl_debug; break;
          case 'X': level |= vl_executable; break;
          // Stops the compilation without adding a level bit or counting an error.
          case 'S': stop = true; break;
          default: break;
        }
      }
    }
    text.erase(0, p);
  }

  // Decided before the line-info bit is added below, so that bit cannot make a hidden message
  // visible.
  bool shown = verbosity_level_enabled(level);
  if (!shown && !onqueue) {
    // A fatal or stopping message ends the compilation even when its level
    // is not shown: its callers do not expect to go on.
    if (stop) throw ECompilerAbort();
    return;
  }
  if ((level & vl_line_info_mask) != 0) level |= vl_line_info;
  update_status();
  expand_path_macros(text);
  // The number goes in front after the macros are expanded, for example "(10026) " before the
  // text.
  if (s.show_message_numbers) text = std::string("(").append(std::to_string(number)).append(") ").append(text);
  // The queue callback gets only messages that the verbosity hides; a shown one goes to
  // comment_hook and the callback is not used.
  if (!shown) {
    onqueue(text, level, number);
    return;
  }
  // The hook stands first in the condition, so a stopping message is put out before the abort is
  // raised. The error limit is looked at only when neither asks to stop.
  if (comment_hook(level, text) || stop) throw ECompilerAbort();
  apply_error_limit();
}

// The text comes back with its level letters still in front; load_level_prefixes has to strip them
// itself.
std::string message_text(tmsgnumber number) { return table().get(number); }

// The range is tested before the value is narrowed to 32 bits; otherwise 4294967301 would pass as
// message 5. The output number is set only on success.
bool message_number_of(std::int64_t value, tmsgnumber& number) {
  if (value < 0 || value > INT32_MAX || !table().has_text(static_cast<std::int32_t>(value))) return false;
  number = static_cast<tmsgnumber>(value);
  return true;
}

// For texts without a message number: the level comes from the caller, so no letters are read and
// no per-message state applies. One call raises at most one counter, errors first, and here
// warnings, notes and hints count even when they are not shown.
void report_message_text(std::uint32_t level, std::string text) {
  if (abort_unwinds()) return;
  TCompilerStatus& s = compiler_status;
  if ((level & (vl_error | vl_fatal)) != 0 || ((level & vl_warning) != 0 && s.warnings_as_errors) ||
      ((level & vl_note) != 0 && s.notes_as_errors) || ((level & vl_hint) != 0 && s.hints_as_errors))
    count_one_error();
  else if ((level & vl_warning) != 0)
    ++s.warning_count;
  else if ((level & vl_note) != 0)
    ++s.note_count;
  else if ((level & vl_hint) != 0)
    ++s.hint_count;

  if (!verbosity_level_enabled(level)) {
    // A fatal text ends the compilation even when its level is hidden.
    if ((level & vl_fatal) != 0) throw ECompilerAbort();
    return;
  }
  if ((level & vl_line_info_mask) != 0) level |= vl_line_info;
  update_status();
  expand_path_macros(text);
  if (comment_hook(level, text) || (level & vl_fatal) != 0) throw ECompilerAbort();
  apply_error_limit();
}

// Never returns. The hook gets the bare code and no message text is looked up, so this does not
// depend on the message table.
void report_internal_error(std::int32_t code) {
  // One found in the clean-up of an abort, or after a fault stopped in
  // clean-up, is a consequence of the first: that one was reported.
  if (!abort_unwinds() && !fault_in_clean_up) {
    update_status();
    internal_error_hook(code);
    count_one_error();
  }
  throw ECompilerAbort();
}

std::int32_t current_error_count() { return compiler_status.error_count; }

void count_one_error() { compiler_status.error_count = wrap_add(compiler_status.error_count, 1); }

bool verbosity_level_enabled(std::uint32_t level) { return check_verbosity_hook(level); }

void check_for_abort_request() {
  // A Ctrl-C noted by the signal handler ends the compilation here.
  check_control_c_abort();
  // Comes before the status hook, so a fault noted during clean-up ends the compilation without
  // asking the hook.
  raise_abort_after_clean_up_fault();
  update_status();
  if (status_hook()) throw ECompilerAbort();
}

void raise_abort_after_clean_up_fault() {
  if (!fault_in_clean_up) return;
  // Cleared before the throw, so the fault raises one abort only and report_internal_error reports
  // again afterwards.
  fault_in_clean_up = false;
  throw ECompilerAbort();
}

void update_status() {
  TCompilerStatus& s = compiler_status;
  const tfileposinfo& pos = current_file_position;
  // Line and column are refreshed on each call; the names below only when the module or file index
  // changes.
  s.current_line = pos.line;
  s.current_column = pos.column;
  if (pos.module_index == last_status_module_index && pos.file_index == last_status_file_index) return;
  tstatusmoduleinfo info;
  // A failed lookup leaves the old names and the remembered indexes alone, so the next call tries
  // again.
  if (status_module_lookup == nullptr || !status_module_lookup(pos.module_index, pos.file_index, info)) return;
  s.current_module = info.module_name;
  s.current_unit_file = info.unit_file_name;
  s.current_module_state = info.state_name;
  s.current_source = info.source_name;
  std::string path(info.source_path.view());
  // A relative path is completed with the working directory: "src/a" in "/work" becomes
  // "/work/src/a".
  if (path.empty() || path[0] != '/') path = current_directory_with_separator() + path;
  s.current_source_path = path;
  s.sources_available = info.sources_available;
  // Without a source name 0 is remembered instead of the real file index, so a position with a
  // nonzero index is looked up again on the next call.
  last_status_file_index = s.current_source.empty() ? 0 : pos.file_index;
  last_status_module_index = pos.module_index;
}

// ---------------------------------------------------------------------------
// Options and settings.

bool apply_verbosity_letters(std::string_view text) {
  TCompilerStatus& s = compiler_status;
  bool result = true;
  std::int64_t number = 0;
  // A text that is a number as a whole replaces the complete 32-bit mask. Anything else is read
  // letter by letter, each with an optional "+" or "-": "wn-h" turns warnings on, notes off and
  // hints on.
  if (decimal_value(text, number, 0xFFFFFFFFll)) {
    s.verbosity = static_cast<std::uint32_t>(number);
  } else {
    std::size_t i = 0;
    while (i < text.size()) {
      char c = upcase_char(text[i]);
      std::size_t next = i + 1;
      bool off = false;
      if (next < text.size() && text[next] == '+') {
        ++next;
      } else if (next < text.size() && text[next] == '-') {
        off = true;
        ++next;
      }
      auto set_bit = [&](std::uint32_t bit) {
        if (off)
          s.verbosity &= ~bit;
        else
          s.verbosity |= bit;
      };
      switch (c) {
        // This and "A" overwrite the mask, so order counts: "0w" is the default plus warnings,
        // while "w0" is the default alone. Their sign has no effect.
        case '0': s.verbosity = vl_default; break;
        case 'A': s.verbosity = vl_all; break;
        case 'B': s.print_source_path = !off; break;
        case 'C': set_bit(vl_conditional); break;
        case 'D': set_bit(vl_debug); break;
        case 'E': set_bit(vl_error); break;
        case 'H': set_bit(vl_hint); break;
        case 'I': set_bit(vl_info); break;
        case 'L': set_bit(vl_status); break;
        case 'N': set_bit(vl_note); break;
        case 'S': set_bit(vl_timestamps); break;
        case 'T': set_bit(vl_tried); break;
        case 'U': set_bit(vl_used); break;
        case 'W': set_bit(vl_warning); break;
        case 'X': set_bit(vl_executable); break;
        case 'M':
          // The list takes the rest of the text and moves next to its end, so letters after "M"
          // are not read as options. A plain "M" switches the listed messages off and "M-"
          // switches them on again.
          if (!apply_message_number_list(text, next, off ? ms_on_global : ms_off_global)) result = false;
          break;
        case 'P': node_tree_dump = !off; break;
        case 'Q': s.show_message_numbers = !off; break;
        case 'R':
          s.gcc_style_output = !off;
          s.use_stderr = !off;
          break;
        case 'V': open_report_file(); break;
        case 'Z': s.use_stderr = !off; break;
        default: break;
      }
      i = next;
    }
  }
  // A mask of zero is not kept: the text "0", or removing the last bit with a letter such as "w-",
  // gives the default.
  if (s.verbosity == 0) s.verbosity = vl_default;
  return result;
}

// Digits set the limit and letters choose what counts as an error. "3wn-" sets the limit to 3,
// makes warnings errors and takes notes out again. An empty text, or a number above the 32-bit
// range, means a limit of 1.
void apply_error_limit_option(std::string_view text) {
  TCompilerStatus& s = compiler_status;
  if (text.empty()) {
    s.max_error_count = 1;
    return;
  }
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      std::size_t j = i;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      std::int64_t value = 0;
      s.max_error_count = decimal_value(text.substr(i, j - i), value, INT32_MAX) ? static_cast<std::int32_t>(value) : 1;
      i = j;
      continue;
    }
    bool* flag = nullptr;
    std::uint32_t bit = 0;
    switch (c) {
      case 'W': case 'w': flag = &s.warnings_as_errors; bit = vl_warning; break;
      case 'N': case 'n': flag = &s.notes_as_errors; bit = vl_note; break;
      case 'H': case 'h': flag = &s.hints_as_errors; bit = vl_hint; break;
      default: break;
    }
    if (flag != nullptr) {
      if (i + 1 < text.size() && text[i + 1] == '-') {
        *flag = false;
        i += 2;
        continue;
      }
      *flag = true;
      // The level must be enabled too, because emit_message_text counts a warning, note or hint as
      // an error only while it is. Taking the letter back with "-" leaves the verbosity alone.
      s.verbosity |= bit;
    }
    ++i;
  }
}

bool apply_message_number_list(std::string_view text, std::size_t& position, tmsgstate state) {
  std::string_view rest = position < text.size() ? text.substr(position) : std::string_view();
  // The caller's position moves to the end even when the list is refused, so its loop does not
  // read the numbers as letters.
  position = text.size();
  // The list is read as a short string; a longer one is refused, not cut.
  if (rest.size() > 255) return false;
  shortstring list(rest);
  for (;;) {
    shortstring item = take_next_item(list, ',');
    // An empty item ends the list, and an empty list succeeds. Numbers handled before a refused
    // one keep their new state.
    if (item.empty()) break;
    std::int64_t value = 0;
    tmsgnumber number{};
    // A number without a message is refused, so that the option is
    // reported rather than switching a state nothing ever reads.
    if (!decimal_value(item.view(), value, INT32_MAX) || !message_number_of(value, number)) return false;
    if (!message_state_change(number, state)) return false;
    if (pending_message_state_recorder != nullptr) pending_message_state_recorder(number, state);
  }
  return true;
}

bool message_state_change(std::int32_t number, tmsgstate state) { return table().set_state(number, state); }

// The list holds the newest change first; applying it from the oldest
// change on leaves the latest change of each message in force.
void apply_message_state_list(pmessagestaterecord list) {
  TMessage& t = table();
  // Local states are dropped first, so none from an earlier list stays behind. If the list holds
  // "off" and then an older "error" for the same message, "error" is set first and "off" stands.
  t.reset_local_states();
  std::vector<pmessagestaterecord> nodes;
  for (pmessagestaterecord node = list; node != nullptr; node = node->next) nodes.push_back(node);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) t.set_state((*it)->number, (*it)->state);
}

void dispose_message_state_list(pmessagestaterecord& head) {
  while (head != nullptr) {
    // The link is read before its record is deleted. The caller's head ends up null, so disposing
    // of the list again does nothing.
    pmessagestaterecord next = head->next;
    delete head;
    head = next;
  }
}

std::uint8_t message_state_of(std::int32_t number) { return table().state_of(number); }

// ---------------------------------------------------------------------------
// Output files and message files.

bool set_redirect_file(const std::string& file_name) {
  TCompilerStatus& s = compiler_status;
  // The former redirect file is closed before its handle is overwritten. If the new one cannot be
  // opened, use_redirect becomes false and the caller gets false.
  if (s.use_redirect) close_file(s.redirect_file);
  s.redirect_file = std::fopen(file_name.c_str(), "a");
  if (s.redirect_file == nullptr) s.redirect_file = std::fopen(file_name.c_str(), "w");
  s.use_redirect = s.redirect_file != nullptr;
  return s.use_redirect;
}

void open_report_file() {
  TCompilerStatus& s = compiler_status;
  // The file is opened once; further requests keep it and do not write the heading again.
  if (s.use_report_file) return;
  s.report_file = std::fopen(report_file_name, "a");
  if (s.report_file == nullptr) s.report_file = std::fopen(report_file_name, "w");
  s.use_report_file = s.report_file != nullptr;
  if (s.use_report_file) std::fputs("KZR bug report file\n", s.report_file);
}

void close_message_files() {
  TCompilerStatus& s = compiler_status;
  if (s.use_redirect) close_file(s.redirect_file);
  if (s.use_report_file) close_file(s.report_file);
  s.use_redirect = false;
  s.use_report_file = false;
}

void flush_message_destination() {
  const TCompilerStatus& s = compiler_status;
  // The C library does not buffer stderr by default, so there is nothing to flush.
  if (s.use_stderr) return;
  if (s.use_redirect && s.redirect_file != nullptr)
    std::fflush(s.redirect_file);
  else
    std::fflush(stdout);
}

void load_message_file(const std::string& file_name) {
  TMessage& t = table();
  // A table changed by an earlier file goes back to the built-in texts first, and a failed load
  // brings them back too. The level prefixes are copies of table texts and must be read again in
  // either case.
  if (!t.from_builtin) load_builtin_texts(t);
  if (!t.load_file(file_name)) load_builtin_texts(t);
  load_level_prefixes();
}

void load_pending_message_file() {
  if (pending_message_file.empty()) return;
  std::string name = pending_message_file;
  // Cleared before loading, so a message emitted during the load does not start it a second time.
  pending_message_file.clear();
  load_message_file(name);
}

void load_level_prefixes() {
  // The two arrays run in parallel: the text of numbers[i], without its level letters, goes to
  // prefixes[i].
  sstring<20>* prefixes[5] = {&fatal_prefix, &error_prefix, &warning_prefix, &note_prefix, &hint_prefix};
  const tmsgnumber numbers[5] = {general_i_fatal_prefix, general_i_error_prefix, general_i_warning_prefix,
                                 general_i_note_prefix, general_i_hint_prefix};
  for (int i = 0; i < 5; ++i) {
    std::string t = message_text(numbers[i]);
    std::size_t p = t.find('_');
    if (p != std::string::npos) t.erase(0, p + 1);
    *prefixes[i] = t;
  }
}

void init_messages() {
  delete message_table;
  message_table = TMessage::construct(max_message_parts, message_area_sizes);
  if (message_table == nullptr) {
    // Printed directly, since there is no table to take a message from.
    std::printf("Fatal: MsgIdx Wrong\n");
    std::fflush(stdout);
    std::exit(3);
  }
  load_builtin_texts(*message_table);
  // Must come before the status is reset: the file handles live in compiler_status and would be
  // lost unclosed.
  close_message_files();
  compiler_status = TCompilerStatus{};
  load_level_prefixes();
  last_status_file_index = -1;
  last_status_module_index = -1;
  low_level_internal_error_procedure = report_internal_error;
  fault_in_clean_up = false;
}

void done_messages() {
  delete message_table;
  message_table = nullptr;
  close_message_files();
}

// Installed at unit start-up, so internal errors raised before init_messages already reach
// report_internal_error.
void messageout_initialisation() { low_level_internal_error_procedure = report_internal_error; }

void messageout_finalisation() { close_message_files(); }

// Unlike init_messages, this builds no new table, leaving that to the next use of table(), and it
// also drops the two callbacks and the flag of the guarded emits.
void reset_messageout_state() {
  delete message_table;
  message_table = nullptr;
  close_message_files();
  compiler_status = TCompilerStatus{};
  last_status_module_index = -1;
  last_status_file_index = -1;
  status_module_lookup = nullptr;
  pending_message_state_recorder = nullptr;
  low_level_internal_error_procedure = report_internal_error;
  error_already_reported = false;
  fault_in_clean_up = false;
}

}  // namespace qxc
