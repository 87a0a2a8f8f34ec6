// Variable and field sections: the entries of `var` sections and the field
// lists of records with their variant parts.
#pragma once

#include "symbols/symconst.h"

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

// A property from its name to the end of its clauses (the `;` is left to
// the caller), entered into the top table; structure is nil for a global
// property.
class tpropertysym* read_property_declaration(bool is_class_property, tdef* structure, tvisibility visibility);
// A property member of a structure: `property`, the declaration, `;`, and
// the `default;` and hint clauses that follow.
void parse_structure_property(bool is_class_property, tdef* structure, tvisibility visibility);
// One field entry of an object type: names, `:`, type, hints and `;`,
// entered with that visibility; class fields become global variables.
void read_object_field_entry(tabstractrecordsymtable* table, tvisibility visibility, bool class_fields = false);

}  // namespace qxc
