// Variable and field sections: the entries of `var` sections and the field
// lists of records with their variant parts.
#pragma once

#include "driver/enumset.h"
#include "symbols/symconst.h"

namespace qxc {

class tabstractrecordsymtable;
class tabstractvarsym;
class tpropaccesslist;
class tdef;
struct tvariantrecdesc;

// What a variable or field entry reader is reading.
enum tvar_dec_option : std::uint8_t {
  vd_record,         // record fields, variant parts allowed
  vd_object,         // fields of an object type
  vd_threadvar,      // thread variables
  vd_class,          // class fields: each becomes a static member
  vd_final,          // final fields
  vd_canreorder,     // fields go to the caller's list to be laid out later
  vd_check_generic,  // the identifier `generic` may start a generic routine
};
using tvar_dec_options = enumset<tvar_dec_option, 4>;

// Reads variable entries into the top table until the token is no longer an
// identifier; generic_follows when the entries end at `generic` before a
// routine.
void parse_var_entries(tvar_dec_options options, bool& generic_follows);
// The linkage directives after a static variable or typed constant (`cvar`,
// `external`, `weakexternal`, `public`, `export`), each with its `;`.
void read_var_linkage(tabstractvarsym* var);
// Whether variables of the target may name their section.
bool target_supports_sections();
// The `[index]` and `.field` steps after the start of an access path,
// appended to the list; type is the type reached so far and then the type
// at the end.  False after an error that ends the path.
bool read_access_path_steps(tpropaccesslist* list, tdef*& type);
// Reads the fields of a record into its member table (the top table),
// followed by a variant part; in_variant while a branch of one is read.  The
// variant part's description (tag field and branch labels) goes to
// variant_slot, by default to the record's own description.
void read_record_fields(tabstractrecordsymtable* table, bool in_variant, tvariantrecdesc** variant_slot = nullptr);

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
// One field entry of an object type, or a class-field entry of a record:
// names, `:`, type, hints and `;` (and `static;` in an object type), entered
// with that visibility.  Class fields become global variables; with
// vd_canreorder the other fields go to the reorder list, to be laid out at
// the end of the body, else they are laid out at once.
void read_object_field_entry(tabstractrecordsymtable* table, tvisibility visibility, tvar_dec_options options,
                             class TKZList* reorder);
// Whether the token ends the fields of an advanced record: a visibility
// keyword (or `final` where final fields exist).
bool record_fields_end_here();

}  // namespace qxc
