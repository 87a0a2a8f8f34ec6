// Text files of the link step: scripts collected in memory and written at
// once, linker response files and GNU ld scripts, the assemble-and-link script.
//
// `TScript` (lines written at once to one file, mode 0755 for an executable
// script; a file that cannot be created or written is error 09036 and does
// not stay half-written), `TLinkRes` (linker response files and GNU ld
// scripts: blocks whose header is written only before a file name, file names
// guarded against being read as options), `TAsmScript` with its dialects
// `TAsmScriptUnix`, `TAsmScriptDos`, `TAsmScriptAmiga`, `TAsmScriptMPW`, and
// the compilation's `asm_link_script` (`create_script_for_type`,
// `create_assemble_and_link_script`).
#pragma once

#include <string>
#include <string_view>

#include "driver/classes/cclasses.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

// The name adapted to the target's file-name rules when linking on the
// target (cs_link_on_target), else to the host's.
std::string script_fix_file_name(std::string_view name);

// Lines collected in memory and written to one file by write_to_file.
class TScript : public TObject {
  QXC_CLASS(TScript, TObject)

 public:
  std::string file_name;          // the full name of the file to write
  TCmdStrList* lines = nullptr;   // owned
  bool executable = false;        // the file gets mode 0755 after writing

  // construct: the host-adapted name, not executable.
  explicit TScript(std::string_view name);
  // construct_executable: the host-adapted name with its extension replaced
  // by the script extension of the description in use; executable.
  static TScript* construct_executable(std::string_view name);
  ~TScript() override;

  void add_first(const std::string& line);  // before all other lines
  void add(const std::string& line);        // after all other lines
  bool is_empty() const;

  // Writes the lines, each followed by the line ending of the description
  // in use, and consumes them; makes an executable script mode 0755.  A file
  // that cannot be created or written is reported (error naming the file);
  // false then.
  virtual bool write_to_file();

  // The constructor behind construct_executable and TAsmScript's.
  struct executable_script_tag {};
  TScript(std::string_view name, executable_script_tag);
};

// A linker response file or GNU ld script: file names quoted for the linker,
// and blocks whose header is written only when a file name follows it.
class TLinkRes : public TScript {
  QXC_CLASS(TLinkRes, TScript)

 public:
  sstring<30> pending_block_header;  // empty when no block is pending
  bool is_linker_script = false;     // a GNU ld script, not a plain response file

  TLinkRes(std::string_view name, bool is_linker_script);

  void add_line(const std::string& text);            // an empty text adds nothing
  void begin_block(std::string_view header);         // kept, cut to 30 characters
  void add_file_name(const std::string& name);
  void end_block(const std::string& closing);        // only after a written header
};

// The assemble-and-link script: the commands that were not run, in the shell
// dialect of the system that will run them.
class TAsmScript : public TScript {
  QXC_CLASS(TAsmScript, TScript)

 public:
  // construct: as TScript::construct_executable.
  explicit TAsmScript(std::string_view name);

  virtual void add_assemble_command(const std::string& command, const std::string& options,
                                    const std::string& name) = 0;
  virtual void add_link_command(const std::string& command, const std::string& options,
                                const std::string& name) = 0;
  virtual void add_delete_file(const std::string& name) = 0;
  virtual void add_delete_directory(const std::string& name) = 0;
};

class TAsmScriptDos : public TAsmScript {
  QXC_CLASS(TAsmScriptDos, TAsmScript)

 public:
  using TAsmScript::TAsmScript;
  void add_assemble_command(const std::string& command, const std::string& options,
                            const std::string& name) override;
  void add_link_command(const std::string& command, const std::string& options,
                        const std::string& name) override;
  void add_delete_file(const std::string& name) override;
  void add_delete_directory(const std::string& name) override;
  bool write_to_file() override;
};

class TAsmScriptUnix : public TAsmScript {
  QXC_CLASS(TAsmScriptUnix, TAsmScript)

 public:
  using TAsmScript::TAsmScript;
  void add_assemble_command(const std::string& command, const std::string& options,
                            const std::string& name) override;
  void add_link_command(const std::string& command, const std::string& options,
                        const std::string& name) override;
  void add_delete_file(const std::string& name) override;
  void add_delete_directory(const std::string& name) override;
  bool write_to_file() override;
};

class TAsmScriptAmiga : public TAsmScript {
  QXC_CLASS(TAsmScriptAmiga, TAsmScript)

 public:
  using TAsmScript::TAsmScript;
  void add_assemble_command(const std::string& command, const std::string& options,
                            const std::string& name) override;
  void add_link_command(const std::string& command, const std::string& options,
                        const std::string& name) override;
  void add_delete_file(const std::string& name) override;
  void add_delete_directory(const std::string& name) override;
  bool write_to_file() override;
};

class TAsmScriptMPW : public TAsmScript {
  QXC_CLASS(TAsmScriptMPW, TAsmScript)

 public:
  using TAsmScript::TAsmScript;
  void add_assemble_command(const std::string& command, const std::string& options,
                            const std::string& name) override;
  void add_link_command(const std::string& command, const std::string& options,
                        const std::string& name) override;
  void add_delete_file(const std::string& name) override;
  void add_delete_directory(const std::string& name) override;
  bool write_to_file() override;
};

// The assemble-and-link script of the compilation: created at parser
// start-up, filled by the assembler driver and the external linker, freed at
// parser shutdown.
extern TAsmScript* asm_link_script;

// The script of the dialect of the description in use (the target's when
// linking on the target, else the host's); internal error 2013112805 for a
// script type without a dialect.
TAsmScript* create_script_for_type(std::string_view name);
// create_script_for_type, stored in asm_link_script (an earlier one is freed).
void create_assemble_and_link_script(std::string_view name);
// Frees asm_link_script.
void free_assemble_and_link_script();

void reset_cscript_state();

}  // namespace qxc
