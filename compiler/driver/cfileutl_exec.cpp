// File utilities: quoting of arguments for the command shell and the starting
// of external programs, directly or through the system shell.
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"

namespace qxc {

namespace {

// Characters that need no quoting for a Unix shell.  Everything else is
// quoted: a file name must never change what a command line does (no
// separator, redirection, expansion, comment or assignment may come of it).
bool unix_safe_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '_': case '-': case '.': case '/': case '+': case ',':
      return true;
    default:
      return false;
  }
}

// The characters that force double quotes for the command interpreters of
// the other script styles.
bool dos_special_char(unsigned char c) {
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')':
    case '*': case '@': case '^': case '`': case '{': case '}': case '~':
    // Redirection, pipes, command separators and wildcards.
    case ';': case '|': case '<': case '>': case '?': case '[': case ']':
      return true;
    default:
      return false;
  }
}

bool needs_double_quotes(unsigned char c, bool dos) {
  if (c <= ' ' || c == 127 || c >= 128 || c == '"') return true;
  if (dos_special_char(c)) return true;
  return !dos && (c == ':' || c == '\\');
}

// The text between double quotes, with a backslash before every double quote
// and the backslashes that come before a double quote or before the closing
// quote doubled, so that the run of backslashes stays literal.
std::string double_quoted(std::string_view text) {
  std::string result = "\"";
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      result.append(backslashes * 2 + 1, '\\');
    } else {
      result.append(backslashes, '\\');
    }
    backslashes = 0;
    result += c;
  }
  result.append(backslashes * 2, '\\');
  result += '"';
  return result;
}

std::string single_quoted(std::string_view text) {
  std::string result = "'";
  for (char c : text) {
    if (c == '\'')
      result += "'\\''";
    else
      result += c;
  }
  result += '\'';
  return result;
}

// One piece of an argument for split_command_line_arguments: unchanged when
// the splitter and the readers of the announcement see nothing special in
// it, otherwise in double quotes.  An empty piece stays an (empty) argument.
std::string splitter_piece(std::string_view piece) {
  bool quote = piece.empty();
  for (char c : piece)
    if (needs_double_quotes(static_cast<unsigned char>(c), true) || c == '\\') quote = true;
  return quote ? double_quoted(piece) : std::string(piece);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void announce_start(const std::string& program, const std::string& command_line) {
  if (check_verbosity_hook(vl_executable))
    comment_hook(vl_executable, "Executing \"" + program + "\" with command line \"" + command_line + "\"");
}

// The exit code of a finished child: its exit status, or 128 and the signal
// number when a signal ended it.
std::int32_t exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// Starts the program (searched along PATH when it names no directory) with
// the arguments and waits for it.  The child reports a failed exec through
// a pipe that closes on a successful one.
std::int32_t start_and_wait(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    const int e = errno;
    throw EOSError("Cannot start \"" + program + "\": " + std::strerror(e), e);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int e = errno;
    ::close(report[0]);
    ::close(report[1]);
    throw EOSError("Cannot create a process for \"" + program + "\": " + std::strerror(e), e);
  }
  if (pid == 0) {
    ::close(report[0]);
    ::execvp(program.c_str(), argv.data());
    const int e = errno;
    ssize_t ignored = ::write(report[1], &e, sizeof e);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  int exec_error = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  const int status = wait_for(pid);
  if (got == static_cast<ssize_t>(sizeof exec_error))
    throw EOSError("Cannot execute \"" + program + "\": " + std::strerror(exec_error), exec_error);
  if (status < 0) {
    const int e = errno;
    throw EOSError("Cannot wait for \"" + program + "\": " + std::strerror(e), e);
  }
  const std::int32_t code = exit_code_of(status);
  if (code == 127) throw EOSError("\"" + program + "\" could not be started (exit code 127)", 127);
  return code;
}

}  // namespace

// ---------------------------------------------------------------------------
// Quoting

tscripttype current_script_style() {
  return current_settings.global_switches.contains(cs_link_on_target) ? target_system.script_type
                                                                      : host_system.script_type;
}

std::string shell_quote_ansistring_for_style(std::string_view text, tscripttype style) {
  bool quote = false;
  if (style == script_unix) {
    for (char c : text)
      if (!unix_safe_char(static_cast<unsigned char>(c))) quote = true;
    return quote ? single_quoted(text) : std::string(text);
  }
  const bool dos = style == script_dos;
  for (char c : text)
    if (needs_double_quotes(static_cast<unsigned char>(c), dos)) quote = true;
  return quote ? double_quoted(text) : std::string(text);
}

std::string shell_quote_ansistring(std::string_view text) {
  return shell_quote_ansistring_for_style(text, current_script_style());
}

shortstring shell_quote_shortstring(const shortstring& text) {
  const std::string quoted = shell_quote_ansistring(text.view());
  if (quoted.size() > 255)
    throw EConvertError("The quoted form of \"" + text.str() + "\" is longer than 255 characters");
  return shortstring(quoted);
}

std::string requote_single_quoted_parts(std::string_view command) {
  enum class state { plain, single_quoted, double_quoted };
  state st = state::plain;
  std::string result;
  std::string part;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    switch (st) {
      case state::plain:
        if (c == '\'') {
          st = state::single_quoted;
          part.clear();
        } else if (c == '"') {
          st = state::double_quoted;
          part.clear();
        } else if (c == '\\') {
          if (i + 1 == command.size()) {
            result += splitter_piece("\\");
          } else {
            ++i;
            if (command[i] != '\n') result += splitter_piece(command.substr(i, 1));  // backslash-newline joins lines
          }
        } else {
          result += c;
        }
        break;
      case state::single_quoted:
        // Everything up to the closing quote is literal, backslashes too.
        if (c == '\'') {
          result += splitter_piece(part);
          st = state::plain;
        } else {
          part += c;
        }
        break;
      case state::double_quoted:
        if (c == '"') {
          result += splitter_piece(part);
          st = state::plain;
        } else if (c == '\\' && i + 1 < command.size() &&
                   (command[i + 1] == '"' || command[i + 1] == '\\' || command[i + 1] == '$' ||
                    command[i + 1] == '`' || command[i + 1] == '\n')) {
          ++i;
          if (command[i] != '\n') part += command[i];
        } else {
          part += c;
        }
        break;
    }
  }
  // A part whose closing quote is missing runs to the end of the command; it
  // is kept rather than dropped, so that no argument disappears.
  if (st != state::plain) result += splitter_piece(part);
  return result;
}

// ---------------------------------------------------------------------------
// Starting programs

std::vector<std::string> split_command_line_arguments(std::string_view command_line) {
  std::vector<std::string> arguments;
  std::string current;
  bool started = false;
  bool quoted = false;
  std::size_t i = 0;
  while (i < command_line.size()) {
    const char c = command_line[i];
    if (c == '\\') {
      std::size_t n = 0;
      while (i < command_line.size() && command_line[i] == '\\') {
        ++n;
        ++i;
      }
      started = true;
      if (i < command_line.size() && command_line[i] == '"') {
        current.append(n / 2, '\\');
        if (n % 2 == 1) {
          current += '"';
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        current.append(n, '\\');
      }
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
      started = true;
    } else if (is_blank(c) && !quoted) {
      if (started) arguments.push_back(current);
      current.clear();
      started = false;
    } else {
      current += c;
      started = true;
    }
    ++i;
  }
  if (started) arguments.push_back(current);
  return arguments;
}

std::int32_t run_program_with_arguments(const std::string& program, const std::string& command_line) {
  announce_start(program, command_line);
  const std::string line =
      current_script_style() == script_unix ? requote_single_quoted_parts(command_line) : command_line;
  return start_and_wait(program, split_command_line_arguments(line));
}

std::int32_t run_program_with_argument_list(const std::string& program, const std::vector<std::string>& arguments) {
  if (check_verbosity_hook(vl_executable)) {
    std::string joined;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      if (i > 0) joined += ' ';
      joined += arguments[i];
    }
    announce_start(program, joined);
  }
  return start_and_wait(program, arguments);
}

std::int32_t run_shell_command(const std::string& command) {
  comment_hook(vl_executable, "Executing \"" + command + "\" with kzSystem call");
  if (command.empty()) return 1;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const int status = wait_for(pid);
  if (status < 0) return -1;
  return exit_code_of(status);
}

namespace {

// The runner that starts real processes.
class tprocesstoolrunner final : public ttoolrunner {
 public:
  std::int32_t run_tool(const std::string& program, const std::string& parameters, bool through_shell,
                        bool /*link_step*/) override {
    if (!through_shell) return run_program_with_arguments(program, parameters);
    const std::int32_t code = run_shell_command(shell_quote_ansistring(program) + " " + parameters);
    if (code < 0) throw EOSError("cannot start the shell", code);
    return code;
  }
};

tprocesstoolrunner process_tool_runner;
ttoolrunner* installed_tool_runner = &process_tool_runner;

}  // namespace

ttoolrunner& tool_runner() { return *installed_tool_runner; }

ttoolrunner* install_tool_runner(ttoolrunner* runner) {
  ttoolrunner* before = installed_tool_runner;
  installed_tool_runner = runner != nullptr ? runner : &process_tool_runner;
  return before;
}

}  // namespace qxc
