// Symbols the compiler makes itself while declarations are read: the global
// variables behind the class-level fields of records and object types.
#pragma once

namespace qxc {

class tabstractrecordsymtable;
class tfieldvarsym;
class tstaticvarsym;

// Turns the field of the member table into a class-level field: the field
// gets sp_static, a global variable holds its value in the table that owns
// the structure, and an alias "$" and the variable's name inside the member
// table reaches that variable.  The result is the global variable.
tstaticvarsym* make_field_static(tabstractrecordsymtable* table, tfieldvarsym* field);

}  // namespace qxc
