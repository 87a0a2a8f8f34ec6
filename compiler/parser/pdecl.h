// Declaration sections: const, label, type, var and threadvar sections and
// the constant values of untyped constants.
//
// The declaration sections: `parse_const_section`/`parse_const_entries` with
// `parse_constant_value` (ordinal, pointer and string constants) and typed
// constants (the static symbol, in a structure the static storage of a field;
// the directives of an anonymous routine type; the value through
// `read_typed_constant` into the read-only or, with
// `cs_typed_const_writable`, the writable typed constants),
// `parse_resourcestring_section` (03152; string and character constants, wide
// ones kept in the 8-bit string encoding), `parse_label_section` (05017;
// labels written as digits named by `label_name_of_digits`; in the modes with
// gotos out of nested routines each label's jump buffer "LABEL$_" and its
// name, a local or a global variable),
// `parse_type_section`/`parse_type_entries` (03189, unique copies with the
// code page of a distinct ansistring, 03314; a routine type's directives and
// convention, and for a reference to a routine 04123, 04124 and 04126, not
// for an alias; while the system unit is compiled its records "TGUID" of 16
// bytes, "JMP_BUF" and "TEXCEPTADDR" become the compiler's own),
// `parse_var_section`, `parse_threadvar_section` (03147),
// `parse_module_property_section` (mode kzr, 03335); a class declared ahead
// is completed in place by its body in the same section; a generic type entry
// (the dummy under the plain name, the definition read with its parameters
// and its tokens recorded; 03225 for a kind that cannot be generic; a generic
// whose declaration had errors keeps no tokens and is not specialised, so its
// messages are not repeated at each use), `find_generic_counterpart_type` (a
// type declared inside a specialisation specialises the generic's type of its
// name, searched in the generic routine's locals first inside a routine); the
// section readers end at `generic` before a routine and hand the flag to the
// declaration loops of `psub`.
#pragma once

#include "driver/shortstr.h"

namespace qxc {

class tconstsym;
class tdef;
class TSymtable;
struct tfileposinfo;

// Each reads its keyword and its entries; generic_follows is set when the
// section ends at `generic` followed by `class`, `function` or `procedure`.
void parse_const_section(bool& generic_follows);
void parse_const_entries(bool in_structure, bool allow_typed_const, bool& generic_follows);
void parse_label_section();
void parse_type_section(bool& generic_follows);
void parse_type_entries(bool in_structure, bool& generic_follows);
void parse_var_section(bool& generic_follows);
void parse_threadvar_section(bool& generic_follows);
// `resourcestring` (a keyword or an identifier by mode) is the current token.
void parse_resourcestring_section(bool& generic_follows);
// `property` and global property declarations, each followed by `;`.
void parse_module_property_section();

// The constant symbol of a constant expression; nil (after a message) when
// the expression is no constant.
tconstsym* parse_constant_value(const shortstring& name, const tfileposinfo& position);

// The generic's type of that name that a type declared in a specialisation
// specialises (searched in the generic routine's locals first inside a
// routine), or nil outside a specialisation.
tdef* find_generic_counterpart_type(const shortstring& name);

// The name of a label written as digits: in modes that compare labels by
// value the leading zeros are dropped, keeping the last digit.
shortstring label_name_of_digits(const shortstring& digits, bool by_value);

}  // namespace qxc
