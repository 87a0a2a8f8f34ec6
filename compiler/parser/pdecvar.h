// Variable and field sections: the entries of `var` sections and the field
// lists of records with their variant parts.
//
// Variable and field entries: `parse_var_entries` (static, local and thread
// variables; initial values (03097, 03192) through `read_typed_constant`, a
// local variable's through its hidden constant "$default" and its name;
// `absolute` over a variable path with `.field` and `[i]` steps, an
// expression reaching a variable through conversions, fields and constant
// indexes (03096 where it leaves the variable's storage: dereferences, class
// instances, string and dynamic-array elements, value-making conversions), an
// assembler name or an address; the linkage directives (`read_var_linkage`,
// also after typed constants) with C names, assembler names, Windows library
// variables and the Darwin C prefix, 03095, 03121, 03209, 03233, 03248; a
// library variable imported from its library (named with the target's
// extension where it has none; the library-qualified name on the targets that
// import by library name), one without a library a scan name on
// library-scanner targets; `section` on the targets that have sections,
// 03305, 03306; the directives of a variable's or field's anonymous routine
// type before and after its `;`, a variable's convention settled before an
// initial value, which may also follow them; the storage of static variables
// in the module's global data and the module's record of public ones),
// `read_access_path_steps` (the `[i]` and `.field` steps of variable and
// property paths, 03205, 04007, 03220, 05098, 05035), `read_record_fields`
// with the variant part laid out after the fixed fields (03151) and described
// for New and Dispose (the record's `variant_desc`: tag field, branch labels
// without ranges, nested parts), the completeness check of field types
// against the records being declared (04042; a dynamic array of the record
// and a class or interface type are complete) through
// `push_declared_structure`/`pop_declared_structure`;
// `read_object_field_entry` (one field entry of an object type or a
// class-field entry of a record: `static;`, published checks, class fields
// through `make_field_static`, thread and final fields, the reorder list);
// `pdecvar_property.cpp`: `read_property_declaration` (parameters, type,
// index 03158, redeclaration 03109, 03134, `read`/`write` access paths 03061,
// 03181, 05035, 05098 with routine accessors matched against the getter and
// setter templates, `stored` 03154, 03155 with a boolean function, defaults
// 03131, 03132, 04109 with 0x80000000 for no default, `nodefault`) the
// dispinterface accessors `get$`/`put$` with `readonly`, `writeonly` and
// `dispid` (04109, 03219, 04078), `implements` delegating an interface to a
// field or a getter (03281) (03246, 03239, 03238, 03245, 03240, 03241, 03242,
// 03243, 03311, 03312) and `parse_structure_property` (03000 outside the
// structures that have properties, `default;` 03110, 03111, 03251,
// `enumerator Current` 03259, 03260, 03262, 03264, hint directives).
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
