// Variable and field sections: the entries of `var` sections and the field
// lists of records with their variant parts.
#pragma once

namespace qxc {

class tabstractrecordsymtable;

// Reads variable entries into the top table until the token is no longer an
// identifier.
void parse_var_entries();
// Reads the fields of a record into its member table (the top table),
// followed by a variant part; in_variant while a branch of one is read.
void read_record_fields(tabstractrecordsymtable* table, bool in_variant);

// The records being declared, innermost last (for the completeness check of
// field types).
void push_declared_structure(class tdef* def);
void pop_declared_structure();

}  // namespace qxc
