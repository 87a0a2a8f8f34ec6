// The buffered text output of the external assemblers: the assembler file,
// or a pipe into the assembler program.
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "codegen/aasmtai.h"
#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "link/cscript.h"
#include "output/assemble.h"

namespace qxc {

namespace {

// A reader that ends early must not end the compiler with SIGPIPE: while a
// pipe is open its writes fail with EPIPE instead, which sets io_error.
struct sigaction saved_sigpipe_action_of_assembler_pipe;
// True only while the saved action holds the handler to put back, so the two functions below can
// each be called without a matching partner.
bool sigpipe_ignored_for_assembler_pipe = false;

// A second call returns at once; otherwise it would save SIG_IGN as the old action and the real
// handler would be lost.
void ignore_sigpipe_for_assembler_pipe() {
  if (sigpipe_ignored_for_assembler_pipe) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGPIPE, &ignore, &saved_sigpipe_action_of_assembler_pipe) == 0)
    sigpipe_ignored_for_assembler_pipe = true;
}

void restore_sigpipe_after_assembler_pipe() {
  if (!sigpipe_ignored_for_assembler_pipe) return;
  sigaction(SIGPIPE, &saved_sigpipe_action_of_assembler_pipe, nullptr);
  sigpipe_ignored_for_assembler_pipe = false;
}

}  // namespace

TExternalAssemblerOutputFile::TExternalAssemblerOutputFile(TExternalAssembler* owner_assembler)
    : owner(owner_assembler), buffer(new char[buffer_size]) {}

TExternalAssemblerOutputFile::~TExternalAssemblerOutputFile() {
  if (output != nullptr) close_stream(false);
}

// Needs an open output. The argument only decides whether a nonzero exit status counts as an
// error: pclose waits for the assembler either way.
void TExternalAssemblerOutputFile::close_stream(bool wait_for_assembler) {
  if (output_is_pipe) {
    // pclose may still write buffered data into the pipe, so SIGPIPE stays ignored until it has
    // returned.
    const int status = ::pclose(output);
    restore_sigpipe_after_assembler_pipe();
    if (wait_for_assembler && status != 0) count_one_error();
  } else if (std::fclose(output) != 0) {
    io_error = true;
  }
  output = nullptr;
  output_is_pipe = false;
}

// Splits the data into pieces no larger than the buffer. With a buffer of 8 holding 5 bytes, a
// piece of 3 gives 8 > 7, so the 5 go out first and the 3 start an empty buffer.
void TExternalAssemblerOutputFile::append_to_buffer_in_pieces(const char* data, std::size_t count) {
  while (count > 0) {
    const std::size_t piece = count < buffer_size ? count : buffer_size;
    if (buffered_count + piece > buffer_size - 1) flush();
    std::memcpy(buffer.get() + buffered_count, data, piece);
    buffered_count += static_cast<std::uint32_t>(piece);
    bytes_written += static_cast<std::uint32_t>(piece);
    // Only a piece of a whole buffer fills it; it goes out at once.
    if (buffered_count == buffer_size) flush();
    data += piece;
    count -= piece;
  }
}

// The count returns to zero even when the write fails or no output is open: the bytes are dropped,
// io_error records the loss, and the appending loop can rely on having room.
void TExternalAssemblerOutputFile::flush() {
  if (buffered_count == 0) return;
  if (output == nullptr || std::fwrite(buffer.get(), 1, buffered_count, output) != buffered_count ||
      std::fflush(output) != 0)
    io_error = true;
  buffered_count = 0;
}

void TExternalAssemblerOutputFile::write_c_text(const char* text) {
  if (text != nullptr) append_to_buffer(text, std::strlen(text));
}

// The target's line ending is used when linking happens on the target, otherwise the host's; a
// system without one gets a plain line feed.
void TExternalAssemblerOutputFile::write_line_ending() {
  const tsysteminfo& system =
      current_settings.global_switches.contains(cs_link_on_target) ? target_system : host_system;
  if (system.newline.length() == 0)
    write_char('\n');
  else
    write_text(system.newline);
}

void TExternalAssemblerOutputFile::write_char_line(char c) {
  write_char(c);
  write_line_ending();
}

void TExternalAssemblerOutputFile::write_text_line(const shortstring& text) {
  write_text(text);
  write_line_ending();
}

void TExternalAssemblerOutputFile::write_long_text_line(std::string_view text) {
  write_long_text(text);
  write_line_ending();
}

void TExternalAssemblerOutputFile::mark_position() { marked_bytes = bytes_written; }

// The bytes still waiting in the buffer were written before the mark, so
// they stay: only the answer is given.
bool TExternalAssemblerOutputFile::nothing_written_since_mark() const { return bytes_written == marked_bytes; }

void TExternalAssemblerOutputFile::open_output(TCutPlace place) {
  if (owner->smart) owner->next_smart_name(place);
  // A missing assembler switches to the script, which needs the file.
  std::string program;
  if (owner->uses_pipe()) program = owner->find_assembler_program();
  // Asked again because the search above can change the answer.
  if (owner->uses_pipe()) {
    // With smart linking only the first file is announced, under the module's name; otherwise the
    // assembler file is named.
    if (!owner->smart)
      emit_message1(exec_i_assembling_pipe, owner->asm_file_name);
    else if (owner->smartlink_file_count <= 1)
      emit_message1(exec_i_assembling_smartlinking, owner->module_name.view());
    // popen hands the line to a shell, so a program path with spaces must be quoted to stay one
    // word.
    program = shell_quote_ansistring(program);
    const std::string command_line = owner->build_command_line();
    if (check_verbosity_hook(vl_executable))
      comment_hook(vl_executable, "Executing \"" + program + "\" with command line \"" + command_line + "\"");
    flush_message_destination();
    // Pending text of the compiler's streams goes out before the assembler can print its own.
    std::fflush(nullptr);
    ignore_sigpipe_for_assembler_pipe();
    output = ::popen((program + " " + command_line).c_str(), "w");
    if (output == nullptr) {
      // Without a stream close_stream will not run for this pipe, so the signal action is put back
      // here.
      restore_sigpipe_after_assembler_pipe();
      io_error = true;
      emit_message1(exec_e_cant_call_assembler_error, std::to_string(errno));
    } else {
      output_is_pipe = true;
    }
  } else {
    // Binary mode keeps the chosen line endings unchanged.
    output = std::fopen(owner->asm_file_name.c_str(), "wb");
    output_is_pipe = false;
    if (output == nullptr) {
      io_error = true;
      emit_message1(exec_e_cant_create_assembler_file, owner->asm_file_name);
    }
  }
  bytes_written = 0;
  marked_bytes = 0;
  buffered_count = 0;
}

void TExternalAssemblerOutputFile::close_output() {
  flush();
  if (output == nullptr) return;
  // Remembered first, because close_stream clears the flag.
  const bool pipe = output_is_pipe;
  close_stream(true);
  if (pipe || owner->unit_file_name.empty()) return;
  std::error_code failure;
  const auto unit_time = std::filesystem::last_write_time(owner->unit_file_name, failure);
  // The assembler file takes the unit file's modification time; a failure here is ignored.
  if (!failure) std::filesystem::last_write_time(owner->asm_file_name, unit_time, failure);
}

// Drops the buffered bytes, ignores the assembler's exit status and deletes the partial file.
void TExternalAssemblerOutputFile::abandon_output() {
  buffered_count = 0;
  if (output == nullptr) return;
  const bool pipe = output_is_pipe;
  close_stream(false);
  if (!pipe) std::remove(owner->asm_file_name.c_str());
}

void TExternalAssemblerOutputFile::remove_assembler_file() {
  const tglobalswitches& switches = current_settings.global_switches;
  if (switches.contains(cs_asm_leave)) return;
  if (switches.contains(cs_asm_extern)) {
    // The script runs the assembler later, so deletion is left to the script as well.
    if (asm_link_script != nullptr) asm_link_script->add_delete_file(owner->asm_file_name);
    return;
  }
  std::remove(owner->asm_file_name.c_str());
}

}  // namespace qxc
