// Routines and symbols the compiler builds for itself: completed signature
// copies, static fields of records and classes, call-throughs of external
// routines, the body of the library entry routine, and the bodies and
// constants read from generated source text.
//
// Generated routines and symbols: `finish_copied_routine` (2011040601),
// `make_field_static`, `make_external_redirect`, `build_dll_entry_body`;
// bodies and constants read from generated source text: `tsavedscannerstate`,
// `replace_scanner`/`restore_scanner` (a scanner "_Macro_." + name for a
// batch, the fixed mode switches of generated text, a string token kept with
// its text), `parse_method_body_text`(`_at`) and `parse_typed_constant_text`
// (03319 with the routine's description, the text pushed as a macro and ended
// by "const;" or "type "), `add_synthetic_method_implementations` (nothing
// after an error or without compiler-made routines; `synthetic_body_text` for
// call-throughs, block invocations and abstract stubs, the stubs read with
// warnings off; nested routine, object and record tables),
// `parameter_call_list`, `target_unit_prefix`; the module compilers ask for
// the bodies of their tables at the end of a unit or program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/finput.h"
#include "driver/globtype.h"
#include "driver/shortstr.h"
#include "scanner/tokens.h"

namespace qxc {

class TAsmList;
class TSymtable;
class tscannerfile;
class tabstractrecorddef;
class tfieldvarsym;
class tnode;
class tprocdef;
class tstaticvarsym;
class tsym;

// Completes a routine made by copying a signature: its symbol in the table
// under the name, its owner, and its place among the routine's definitions.
void finish_copied_routine(tprocdef*& def, const shortstring& written_name, TSymtable* st,
                           tabstractrecorddef* owner);
// Turns the field of the record or object table into a global variable
// with an alias in the table; gives the variable.
tstaticvarsym* make_field_static(TSymtable* st, tfieldvarsym* field);
// Redirects the external routine through a generated call-through of a
// copy named after the assembler name.
void make_external_redirect(tprocdef* def, const shortstring& assembler_name);
// The body of the library entry routine.
tnode* build_dll_entry_body(tprocdef* def);

// What a batch of generated texts replaces of the scanner; a restore with
// `valid` clear does nothing.
struct tsavedscannerstate {
  tscannerfile* scanner = nullptr;
  tfileposinfo position;
  ttoken token = NOTOKEN;
  char character = 0;
  shortstring original_text;
  // The text of a string token (8-bit and wide).
  std::string string_text;
  std::vector<std::uint16_t> wide_text;
  tmodeswitches mode_switches;
  ttoken id_token = NOTOKEN;
  bool valid = false;
};

// Makes a scanner named "_Macro_." + name current for a batch of generated
// texts, read with a fixed set of mode switches; the current token, a
// string one with its text, comes back with restore_scanner.
void replace_scanner(const shortstring& name, tsavedscannerstate& saved);
// Frees the batch's scanner and brings the saved one back with its token.
void restore_scanner(tsavedscannerstate& saved);
// Reads a routine body from the text at the current scanner's line and
// file index; def nil: the heading comes with the text.
bool parse_method_body_text(const std::string& text, tprocdef* def, bool is_class_method);
bool parse_method_body_text_at(const std::string& text, tprocdef* def, bool is_class_method, std::int32_t line,
                               std::int32_t file_index);
// Reads the value of the typed constant from the text into the list.
void parse_typed_constant_text(TAsmList* list, const std::string& text, tstaticvarsym* sym);
// The bodies of every compiler-generated routine of the table and of the
// tables nested in it; nothing once an error was counted.
void add_synthetic_method_implementations(TSymtable* st);
// The body text of a compiler-generated routine ("" for tsk_none).
std::string synthetic_body_text(tprocdef* def);
// The routine's visible parameters as call arguments: "&a,&b".
std::string parameter_call_list(tprocdef* def);
// "U." for a routine declared directly in unit U, else "".
std::string target_unit_prefix(tsym* target);

}  // namespace qxc
