// The default hooks of the compiler: console status line, comment writer,
// internal-error writer, verbosity check, file opening and file times.
#include "driver/comphook.h"

#include <malloc.h>
#include <sys/stat.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <ctime>
#include <sys/time.h>

#include "driver/finput.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"

namespace qxc {

// Code in this unit also reports through these pointers: write_internal_error calls comment_hook,
// so a replacement sees internal errors too. A default changed here must be changed in
// reset_comphook_state as well.
tstatusfunction status_hook = write_status_line;
tcommentfunction comment_hook = write_comment;
tinternalerrorfunction internal_error_hook = write_internal_error;
tendofcompilationproc end_of_compilation_hook = no_end_of_compilation;
tcheckverbosityfunction check_verbosity_hook = level_wanted;
tsymbolinformationproc symbol_info_start_hook = no_symbol_information;
tsymbolinformationproc symbol_info_end_hook = no_symbol_information;
tsymbolinformationproc symbol_info_extract_hook = no_symbol_information;
topeninputfilefunction open_input_file_hook = open_input_file_default;
tfiletimefunction file_time_hook = file_age;

bool keep_symbol_information = false;
double start_time = 0.0;

sstring<20> fatal_prefix = "Fatal:";
sstring<20> error_prefix = "Error:";
sstring<20> warning_prefix = "Warning:";
sstring<20> note_prefix = "Note:";
sstring<20> hint_prefix = "Hint:";

namespace {

// Seconds since local midnight, with milliseconds.
double seconds_since_midnight() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  std::time_t now = tv.tv_sec;
  struct tm local;
  localtime_r(&now, &local);
  // Single precision, as in seconds_of_day, which supplies start_time. From 65,536 seconds
  // (18:12:16) on, neighbouring float values lie 1/128 second apart, so late in the day the
  // milliseconds of a stamp are accurate to about 8 ms.
  float seconds = static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) +
                  static_cast<float>(tv.tv_usec / 1000) / 1000.0f;
  return static_cast<double>(seconds);
}

std::int32_t kib_of(std::size_t bytes) {
  std::size_t k = bytes >> 10;
  // Capped instead of wrapped, so a huge heap cannot show as a negative number.
  return k > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(k);
}

void write_line(std::FILE* f, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), f);
  std::fputc('\n', f);
}

}  // namespace

bool write_status_line() {
  const TCompilerStatus& s = compiler_status;
  if ((s.verbosity & vl_status) != 0 && (s.compiled_lines == 1 || s.current_line % 100 == 0)) {
    if (s.current_line > 0) std::printf("%d ", static_cast<int>(s.current_line));
    struct mallinfo2 mi = mallinfo2();
    // Blocks the allocator maps directly are counted in hblkhd and not in uordblks or arena, so
    // they are added to both sums.
    std::size_t in_use = mi.uordblks + mi.hblkhd;
    std::size_t heap_size = mi.arena + mi.hblkhd;
    std::string line = format_with_thousand_dots(kib_of(in_use)).str() + "/" +
                       format_with_thousand_dots(kib_of(heap_size)).str() + " Kb Used";
    write_line(stdout, line);
  }
  return false;
}

bool write_comment(std::uint32_t level, const std::string& text) {
  const TCompilerStatus& s = compiler_status;

  // Level prefix.
  std::string prefix;
  // The tests below compare for equality, so a prefix appears only when exactly one of these flags
  // remains after masking. A level that is not enabled leaves v at 0 and the prefix empty.
  std::uint32_t v = level & s.verbosity;
  if (!s.gcc_style_output) {
    if (v == vl_hint) prefix = hint_prefix.view();
    else if (v == vl_note) prefix = note_prefix.view();
    else if (v == vl_warning) prefix = warning_prefix.view();
    else if (v == vl_error) prefix = error_prefix.view();
    else if (v == vl_fatal) prefix = fatal_prefix.view();
    else if (v == vl_used) prefix = pad_right_short(shortstring("(") + s.current_module + ")", 10).view();
  } else {
    // The gcc style knows two words here: hints and notes count as warnings, fatal messages as
    // errors.
    if (v == vl_hint || v == vl_note || v == vl_warning) prefix = "warning:";
    else if (v == vl_error || v == vl_fatal) prefix = "error:";
  }

  // Position.
  std::string line;
  // Without the line info flag, a source name or a line number, the message carries only its
  // prefix.
  if ((level & vl_line_info) != 0 && !s.current_source.empty() && s.current_line > 0) {
    std::string position;
    std::string line_text = std::to_string(s.current_line);
    if (s.current_column < 1) {
      if (s.gcc_style_output)
        position = gcc_file_name(s.current_source.view()).str() + ":" + line_text + ": ";
      else
        position = s.current_source.str() + "(" + line_text + ") ";
      line = position + prefix + " " + text;
    } else {
      std::string column_text = std::to_string(s.current_column);
      if (s.gcc_style_output)
        position = gcc_file_name(s.current_source.view()).str() + ":" + line_text + ":" + column_text + ": ";
      else
        position = s.current_source.str() + "(" + line_text + "," + column_text + ") ";
      line = position + prefix + " " + text;
      if (s.print_source_path) {
        // Without sources the path would lead nowhere, so the unit file is named in front instead.
        if (s.sources_available)
          line = s.current_source_path.str() + line;
        else
          line = s.current_unit_file.str() + ":" + line;
      }
    }
  } else {
    line = prefix.empty() ? text : prefix + " " + text;
  }

  // Time stamp.
  if ((s.verbosity & vl_timestamps) != 0) {
    double elapsed = seconds_since_midnight() - start_time;
    // A start at 86,390 and a message at 5 give -86,385, corrected to 15 seconds. One midnight is
    // covered; after a full day the stamp starts again from 0.
    if (elapsed < 0.0) elapsed += 86400.0;  // the run crossed midnight
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "[%.3f] ", elapsed);
    line = stamp + line;
  }

  // Output.
  std::uint32_t level_bits = level & vl_level_mask;
  // Every level bit must be enabled, not just one of them, and level 0 never reaches the console.
  // level_wanted repeats this test, so the two must change together.
  if (level != 0 && (level_bits & ~s.verbosity) == 0) {
    // A line goes to one of the three targets: standard error wins over the redirect file, and
    // standard output is the fallback.
    if (s.use_stderr) {
      write_line(stderr, line);
      std::fflush(stderr);
    } else if (s.use_redirect && s.redirect_file != nullptr) {
      write_line(s.redirect_file, line);
    } else {
      write_line(stdout, line);
    }
  }
  // Outside the verbosity test, so the report file receives every message, including those the
  // console leaves out. The level goes in front as eight hexadecimal digits.
  if (s.use_report_file && s.report_file != nullptr) {
    std::fprintf(s.report_file, "%08" PRIX32 ":", level);
    write_line(s.report_file, line);
  }
  return false;
}

bool write_internal_error(std::int32_t code) {
  // The result of the hook is ignored; the answer is true even when the hook says not to stop.
  comment_hook(vl_fatal | vl_line_info, "Internal error " + std::to_string(code));
  return true;
}

bool level_wanted(std::uint32_t level) {
  const TCompilerStatus& s = compiler_status;
  // The report file takes messages of any level, so verbosity must not filter them out beforehand.
  if (s.use_report_file) return true;
  return level != 0 && ((level & vl_level_mask) & ~s.verbosity) == 0;
}

void no_symbol_information() {}

tinputfile* open_input_file_default(const std::string& file_name) { return create<tdosinputfile>(file_name); }

std::int32_t file_age(const std::string& file_name) {
  struct stat st;
  if (stat(file_name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  // Checked before the cast: a time that does not fit 32 signed bits is reported as -1, just like
  // an absent file.
  if (st.st_mtime > INT32_MAX || st.st_mtime < 0) return -1;
  return static_cast<std::int32_t>(st.st_mtime);
}

shortstring gcc_file_name(std::string_view name) {
  shortstring r(name);
  bool keep_case = host_system.flags.contains(tf_files_case_sensitive) ||
                   host_system.flags.contains(tf_files_case_aware);
  // Shortstring indexes start at 1. "Src\A.PAS" becomes "src/A.PAS" with only its slash turned if
  // the host keeps case, and "src/a.pas" otherwise; letters outside A to Z stay.
  for (int i = 1; i <= r.length(); ++i) {
    char c = r[i];
    if (c == '\\')
      r.at(i) = '/';
    else if (!keep_case && c >= 'A' && c <= 'Z')
      r.at(i) = lowercase_char(c);
  }
  return r;
}

shortstring keep_name_unchanged(std::string_view name) { return shortstring(name); }

void no_end_of_compilation() {}

// Repeats the initial values from the top of this unit; a new hook or variable needs a line here
// too, or its value survives the reset.
void reset_comphook_state() {
  status_hook = write_status_line;
  comment_hook = write_comment;
  internal_error_hook = write_internal_error;
  end_of_compilation_hook = no_end_of_compilation;
  check_verbosity_hook = level_wanted;
  symbol_info_start_hook = no_symbol_information;
  symbol_info_end_hook = no_symbol_information;
  symbol_info_extract_hook = no_symbol_information;
  open_input_file_hook = open_input_file_default;
  file_time_hook = file_age;
  keep_symbol_information = false;
  start_time = 0.0;
  fatal_prefix = "Fatal:";
  error_prefix = "Error:";
  warning_prefix = "Warning:";
  note_prefix = "Note:";
  hint_prefix = "Hint:";
}

}  // namespace qxc
