// Routines and symbols the compiler builds for itself: completed signature
// copies, static fields of records and classes, call-throughs of external
// routines and the body of the library entry routine.
#pragma once

#include "driver/shortstr.h"

namespace qxc {

class TSymtable;
class tabstractrecorddef;
class tfieldvarsym;
class tnode;
class tprocdef;
class tstaticvarsym;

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

}  // namespace qxc
