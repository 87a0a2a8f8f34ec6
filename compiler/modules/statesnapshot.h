// The saved global state of a compilation: what a nested compilation of a
// used unit must leave as it found it, and what a waiting unit keeps until it
// is finished.
//
// `tglobalstate`, `snapshot_global_state` and `reinstate_global_state`: the
// parsing part of the global state (tokens, positions, block type, lookup
// stacks, routine information, settings, the PUSH stack, verbosity, the
// interface flag `parsing_unit_interface`) and, with `full`, the module part
// (assembler data, debug writer, scanner, source file name).
#pragma once

#include <cstdint>

#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/shortstr.h"
#include "scanner/directives.h"
#include "scanner/scanner.h"
#include "scanner/tokens.h"

namespace qxc {

class TSymtablestack;
class tmodule;
class tprocinfo;
class TAsmData;
class TDebugInfo;

// A plain record; the references stay owned by whoever owned them when they
// were saved.
struct tglobalstate {
  ttoken keyword_token = NOTOKEN;
  ttoken token = NOTOKEN;
  tfileposinfo token_position{};
  char current_char = 0;
  shortstring upper_identifier;
  shortstring original_identifier;
  tblock_type block_type = bt_none;
  TSymtablestack* symtable_stack = nullptr;
  TSymtablestack* macro_symtable_stack = nullptr;
  bool in_interface = false;
  tfileposinfo message_position{};
  tmodule* module = nullptr;
  tprocinfo* routine_info = nullptr;
  tsettings settings{};
  tsavedswitchesstate switches_stack[switches_state_stack_size];
  std::int32_t switches_stack_position = 0;
  std::uint32_t verbosity = 0;
  // The module-related part, saved and restored only with `full`.
  TAsmData* asm_data = nullptr;
  TDebugInfo* debug_writer = nullptr;
  tscannerfile* scanner = nullptr;
  std::string source_file_name;  // never cut
};
using pglobalstate = tglobalstate*;

// True while the interface part of a unit is parsed.
extern bool parsing_unit_interface;

// Fills the record from the globals; `full` adds the assembler data, the
// debug writer, the source file name and the scanner.
void snapshot_global_state(tglobalstate& state, bool full);
// Writes the globals back.  Without `full` the module-related part and the
// current module stay as they are.
void reinstate_global_state(const tglobalstate& state, bool full);

}  // namespace qxc
