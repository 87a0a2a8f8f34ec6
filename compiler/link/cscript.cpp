// Text files of the link step: scripts, linker response files and GNU ld
// scripts, and the four shell dialects of the assemble-and-link script.
#include "link/cscript.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"

namespace qxc {

// Builds the text files of the link step in memory and writes them out in one go. TScript holds
// the lines and writes them with the line ending of the system in use, TLinkRes adds blocks of
// file names for the linker, and the TAsmScript dialects turn assemble, link and delete requests
// into shell commands. Each dialect's write_to_file adds its prologue or error handling and then
// calls the common writer, which empties the list, so a script is written once, after its last
// command. The pointer declared here is the script that other link code appends to; it is null
// while none exists.
TAsmScript* asm_link_script = nullptr;

namespace {

// The description whose file-name rules, line ending and script type apply.
const tsysteminfo& cscript_description_in_use() {
  // With cs_link_on_target the files will be used on the target machine, so its rules apply;
  // otherwise the host's do. The choice is made at each call, so the switch should not change
  // while a script is being built.
  return current_settings.global_switches.contains(cs_link_on_target) ? target_system : host_system;
}

}  // namespace

std::string script_fix_file_name(std::string_view name) {
  if (current_settings.global_switches.contains(cs_link_on_target)) return adapt_file_name_to_target(name);
  return adapt_file_name_to_host(name);
}

// ---------------------------------------------------------------------------
// TScript

TScript::TScript(std::string_view name)
    : file_name(adapt_file_name_to_host(name)), lines(create<TCmdStrList>(true)), executable(false) {}

// The extension comes from the system that will run the script, while the rest of the name follows
// the host. The executable mark makes write_to_file set the file mode.
TScript::TScript(std::string_view name, executable_script_tag)
    : file_name(change_file_ext(adapt_file_name_to_host(name), cscript_description_in_use().script_ext.view())),
      lines(create<TCmdStrList>(true)),
      executable(true) {}

TScript* TScript::construct_executable(std::string_view name) {
  return create<TScript>(name, executable_script_tag{});
}

TScript::~TScript() {
  free_and_nil(lines);
}

// Each call goes before the earlier ones, so several lines must be added in reverse order.
void TScript::add_first(const std::string& line) { lines->insert_string_first(line); }

void TScript::add(const std::string& line) { lines->append_string(line); }

bool TScript::is_empty() const { return lines->is_empty(); }

bool TScript::write_to_file() {
  // The file is opened in binary mode so that exactly this line ending is written, without
  // translation by the C library.
  const std::string line_ending(cscript_description_in_use().newline.view());
  std::FILE* f = std::fopen(file_name.c_str(), "wb");
  if (f == nullptr) {
    // The lines are dropped here as well, so the list is empty after a call whether it succeeded
    // or not.
    lines->free_all_items();
    emit_message1(exec_e_cant_write_script_file, file_name);
    return false;
  }
  // Only a regular file is removed after a failed write (never a device
  // or a pipe that the name happens to denote).
  struct stat file_status {};
  const bool regular_file = ::fstat(::fileno(f), &file_status) == 0 && S_ISREG(file_status.st_mode);
  bool ok = true;
  // The loop goes on after a failed write, without writing, just to empty the list.
  while (!lines->is_empty()) {
    const std::string line = lines->take_first();
    if (ok && (std::fwrite(line.data(), 1, line.size(), f) != line.size() ||
               std::fwrite(line_ending.data(), 1, line_ending.size(), f) != line_ending.size()))
      ok = false;
  }
  // Buffered data may fail to reach the disk only at this point, so the result of closing counts
  // as part of the write.
  if (std::fclose(f) != 0) ok = false;
  if (!ok) {
    // A half-written script or response file would run or link something
    // other than what was asked for: it does not stay behind.
    if (regular_file) std::remove(file_name.c_str());
    emit_message1(exec_e_cant_write_script_file, file_name);
    return false;
  }
  // Reached only with a complete file. If the mode cannot be set the file stays, but the caller is
  // told of the failure.
  if (executable && ::chmod(file_name.c_str(), 0755) != 0) {
    emit_message1(exec_e_cant_write_script_file, file_name);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// TLinkRes

TLinkRes::TLinkRes(std::string_view name, bool is_linker_script) : TScript(name), is_linker_script(is_linker_script) {}

void TLinkRes::add_line(const std::string& text) {
  if (!text.empty()) add(text);
}

// Only remembers the header; add_file_name writes it with the first name, so a block that gets no
// names leaves no trace in the file.
void TLinkRes::begin_block(std::string_view header) { pending_block_header = header; }

void TLinkRes::add_file_name(const std::string& name) {
  // The header is written before the empty-name test below, so an empty name can be used to force
  // out a header with nothing under it.
  if (!pending_block_header.empty()) {
    add(pending_block_header.str());
    pending_block_header = "";
  }
  if (name.empty()) return;
  const tsysteminfo& system = cscript_description_in_use();
  const char first = name[0];
  // In a linker script for a Unix shell system a name that starts with a single quote has its
  // quoted parts rewritten, since it would otherwise get the directory prefix below.
  if (is_linker_script && first == '\'' && system.script_type == script_unix) {
    add(requote_single_quoted_parts(name));
  } else if (first == '"' || first == '.' || first == '/' || first == '\\' || (first >= 'A' && first <= 'Z') ||
             (first >= 'a' && first <= 'z')) {
    add(name);
  } else {
    // A leading digit, '-' or other character could be read as an option.
    const char separator = system.dir_sep != 0 ? system.dir_sep : '/';
    // With "/" as separator, "-x.o" becomes "./-x.o" and "1.o" becomes "./1.o"; both still denote
    // the same file. A system without a separator of its own uses "/".
    add(std::string(".") + separator + name);
  }
}

void TLinkRes::end_block(const std::string& closing) {
  // An empty header means that it has been written, so the block is open and needs its closing
  // line. A header still pending means that no name came, and both ends of the block are dropped.
  // Calls must therefore be paired with begin_block.
  if (pending_block_header.empty()) add(closing);
  pending_block_header = "";
}

// ---------------------------------------------------------------------------
// TAsmScript and its dialects

TAsmScript::TAsmScript(std::string_view name) : TScript(name, executable_script_tag{}) {}

// Unix shell.

void TAsmScriptUnix::add_assemble_command(const std::string& command, const std::string& options,
                                          const std::string& name) {
  const std::string quoted_file = shell_quote_ansistring(script_fix_file_name(name));
  if (!name.empty()) add("echo Assembling " + quoted_file);
  add(shell_quote_ansistring(command) + " " + options);
  // $? holds the status of the line just before, so nothing may be added between the command and
  // this test. DoExitAsm is defined by write_to_file at the top of the script.
  add("if [ $? != 0 ]; then DoExitAsm " + quoted_file + "; fi");
}

void TAsmScriptUnix::add_link_command(const std::string& command, const std::string& options,
                                      const std::string& name) {
  // The link file name is quoted as the assembled one is: an executable
  // name with a blank, ';' or '$(' must not run as shell text.
  const std::string quoted_file = shell_quote_ansistring(script_fix_file_name(name));
  if (!name.empty()) add("echo Linking " + quoted_file);
  // For the link command IFS is set to a single newline: the two lines that follow open and close
  // a quoted string with the line break inside. Unquoted expansions in the command are then not
  // split at blanks. The old value is put back afterwards.
  add("OFS=$IFS");
  add("IFS=\"");
  add("\"");
  add(shell_quote_ansistring(command) + " " + options);
  add("if [ $? != 0 ]; then DoExitLink " + quoted_file + "; fi");
  add("IFS=$OFS");
}

void TAsmScriptUnix::add_delete_file(const std::string& name) {
  add("rm " + shell_quote_ansistring(script_fix_file_name(name)));
}

void TAsmScriptUnix::add_delete_directory(const std::string& name) {
  add("rmdir " + shell_quote_ansistring(script_fix_file_name(name)));
}

bool TAsmScriptUnix::write_to_file() {
  // Added from last to first, as every line goes to the front. The file then starts with the
  // interpreter line, followed by DoExitAsm and DoExitLink, so both functions are defined before
  // any command uses them.
  add_first("{ echo \"An error occurred while linking $1\"; exit 1; }");
  add_first("DoExitLink ()");
  add_first("{ echo \"An error occurred while assembling $1\"; exit 1; }");
  add_first("DoExitAsm ()");
  add_first("#!/bin/sh");
  return TAsmScript::write_to_file();
}

// DOS command interpreter.

void TAsmScriptDos::add_assemble_command(const std::string& command, const std::string& options,
                                         const std::string& name) {
  if (!name.empty()) {
    // The name is kept in a variable because the error messages stand at the end of the script,
    // shared by all commands; THEFILE then names the last file that was started.
    add("SET THEFILE=" + script_fix_file_name(name));
    add("echo Assembling %THEFILE%");
  }
  add(shell_quote_ansistring(command) + " " + options);
  // The test holds for every exit code of 1 or more. The label is written by write_to_file.
  add("if errorlevel 1 goto asmend");
}

void TAsmScriptDos::add_link_command(const std::string& command, const std::string& options,
                                     const std::string& name) {
  if (!name.empty()) {
    add("SET THEFILE=" + script_fix_file_name(name));
    add("echo Linking %THEFILE%");
  }
  add(shell_quote_ansistring(command) + " " + options);
  add("if errorlevel 1 goto linkend");
}

void TAsmScriptDos::add_delete_file(const std::string& name) {
  add("Del " + shell_quote_ansistring(script_fix_file_name(name)));
}

void TAsmScriptDos::add_delete_directory(const std::string& name) {
  add("Rmdir " + shell_quote_ansistring(script_fix_file_name(name)));
}

bool TAsmScriptDos::write_to_file() {
  add_first("@echo off");
  // A run without errors jumps over both handlers. The assembling handler needs a jump of its own,
  // or it would fall through into the linking message.
  add("goto end");
  add(":asmend");
  add("echo An error occurred while assembling %THEFILE%");
  add("goto end");
  add(":linkend");
  add("echo An error occurred while linking %THEFILE%");
  add(":end");
  return TAsmScript::write_to_file();
}

// Amiga shell.

void TAsmScriptAmiga::add_assemble_command(const std::string& command, const std::string& options,
                                           const std::string& name) {
  if (!name.empty()) {
    add("SET THEFILE " + script_fix_file_name(name));
    add("echo Assembling $THEFILE");
  }
  add(shell_quote_ansistring(command) + " " + options);
  // A failed command explains itself with "why" and then skips forward to the shared label; endif
  // closes the test for the normal path.
  add("if error");
  add("why");
  add("skip asmend");
  add("endif");
}

void TAsmScriptAmiga::add_link_command(const std::string& command, const std::string& options,
                                       const std::string& name) {
  if (!name.empty()) {
    add("SET THEFILE " + script_fix_file_name(name));
    add("echo Linking $THEFILE");
  }
  add(shell_quote_ansistring(command) + " " + options);
  add("if error");
  add("skip linkend");
  add("endif");
}

void TAsmScriptAmiga::add_delete_file(const std::string& name) {
  add("Delete " + shell_quote_ansistring(script_fix_file_name(name)).substr(0, 255) + " Quiet");
}

void TAsmScriptAmiga::add_delete_directory(const std::string& name) {
  // All makes the deletion include the contents of the directory, unlike the rmdir of the Unix
  // dialect, which needs an empty one.
  add("Delete " + shell_quote_ansistring(script_fix_file_name(name)) + " All Quiet");
}

bool TAsmScriptAmiga::write_to_file() {
  // Plays the part of the DOS "goto end": the normal path passes over both handlers, and the first
  // handler leaves before the second.
  add("skip end");
  add("lab asmend");
  add("why");
  add("echo An error occurred while assembling $THEFILE");
  add("skip end");
  add("lab linkend");
  add("why");
  add("echo An error occurred while linking $THEFILE");
  add("lab end");
  return TAsmScript::write_to_file();
}

// MPW shell.

void TAsmScriptMPW::add_assemble_command(const std::string& command, const std::string& options,
                                         const std::string& name) {
  if (!name.empty()) add("Echo Assembling " + script_fix_file_name(name));
  add(shell_quote_ansistring(command) + " " + options);
  // The script stops at once on a failure, so this dialect needs no labels or handlers at its end.
  add("Exit If \"{Status}\" != 0");
}

void TAsmScriptMPW::add_link_command(const std::string& command, const std::string& options,
                                     const std::string& name) {
  const std::string fixed_file = script_fix_file_name(name);
  if (!name.empty()) add("Echo Linking " + fixed_file);
  add(shell_quote_ansistring(command) + " " + options);
  add("Exit If \"{Status}\" != 0");
  // A console program gets the SIOW resources appended to the linked file, so this has to follow a
  // successful link; its own status is tested too.
  if (app_type == app_cui) {
    add("Rez -append \"{RIncludes}\"SIOW.r -o " + fixed_file);
    add("Exit If \"{Status}\" != 0");
  }
}

void TAsmScriptMPW::add_delete_file(const std::string& name) {
  add("Delete " + shell_quote_ansistring(script_fix_file_name(name)));
}

void TAsmScriptMPW::add_delete_directory(const std::string& name) {
  add("Delete " + shell_quote_ansistring(script_fix_file_name(name)));
}

bool TAsmScriptMPW::write_to_file() {
  add_first("# Script for assembling and linking a Corvane program on MPW (MacOS)");
  // Printed only when every command before it succeeded, as a failure leaves the script earlier.
  add("Echo Done");
  return TAsmScript::write_to_file();
}

// ---------------------------------------------------------------------------
// The script of the compilation

TAsmScript* create_script_for_type(std::string_view name) {
  switch (cscript_description_in_use().script_type) {
    case script_dos:
      return create<TAsmScriptDos>(name);
    case script_unix:
      return create<TAsmScriptUnix>(name);
    case script_amiga:
      return create<TAsmScriptAmiga>(name);
    case script_mpw:
      return create<TAsmScriptMPW>(name);
    // Neither of these types has a dialect for assembling and linking, so choosing one here is an
    // internal error.
    case script_none:
    case script_vivovi:
      break;
  }
  report_internal_error(2013112805);
}

void create_assemble_and_link_script(std::string_view name) {
  // The new script is made before the old one is freed, so an error while choosing the dialect
  // does not leave the pointer on a freed object. The old script is discarded without being
  // written.
  TAsmScript* script = create_script_for_type(name);
  free_and_nil(asm_link_script);
  asm_link_script = script;
}

// The pointer is cleared as well as freed, because run_resource_tool tests it before adding a
// command.
void free_assemble_and_link_script() { free_and_nil(asm_link_script); }

void reset_cscript_state() { free_and_nil(asm_link_script); }

}  // namespace qxc
