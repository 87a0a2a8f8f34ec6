// Declaration sections: const, label, type, var and threadvar sections and
// the constant values of untyped constants.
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
