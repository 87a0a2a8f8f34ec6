// Small services around symbols: function-result tests, the equality of
// constant symbols, the names of routine options in messages and the hidden
// type symbols of anonymous records on the JVM targets.
//
// Symbol utilities: `is_function_result_symbol`, `const_symbols_equal`,
// `routine_option_text` and `routine_kind_text` (the texts of message 03128),
// `add_jvm_anonymous_record_type`.
#pragma once

#include "driver/shortstr.h"
#include "symbols/symconst.h"

namespace qxc {

class tsym;
class tdef;
class tconstsym;
class TSymtable;

// Whether the symbol is a local variable, parameter or absolute variable
// that holds a function's result.
bool is_function_result_symbol(const tsym* sym);
// Whether two constants are of one kind and hold the same value; reals are
// compared by their bytes with compare_floats_bitwise (so 0.0 and -0.0
// differ), else as numbers.  GUID constants are never equal.
bool const_symbols_equal(const tconstsym* a, const tconstsym* b, bool compare_floats_bitwise);
// The name of the lowest option of the set as messages show it (03128);
// internal error 2018051700 for an empty set.
shortstring routine_option_text(const tprocoptions& options);
// The name of a routine kind as messages show it (03128).
shortstring routine_kind_text(tproctypeoption kind);
// On the JVM targets a record type without type symbol gets a hidden one,
// named after its member table, in the table given; elsewhere nothing.
void add_jvm_anonymous_record_type(tdef* def, TSymtable* table);

}  // namespace qxc
