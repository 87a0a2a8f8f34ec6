// Type encodings of the Objective-C run time: the text that describes a type
// to the run time ("i", "^{R=ii}", ...) and the test whether a type has one.
//
// Objective-C type encodings: `encode_objc_type_string` and
// `append_objc_type_encoding` (variant parts as unions, `trecordinfostate`
// for what lies behind pointers), `check_objc_type` and
// `check_objc_var_type`, which answer without building the text.
#pragma once

#include <cstdint>
#include <string>

#include "driver/shortstr.h"

namespace qxc {

class tdef;
class TSymtable;

// How far a type lies behind pointers: at top level (or as an array
// element), behind one pointer (records print their fields), or behind more
// (records are named only).  Each pointer level advances the state by one
// step; the last state stays.
enum trecordinfostate : std::uint8_t { ris_initial, ris_afterpointer, ris_dontprint };

// The encoding of def into encoding (cleared first).  False when some part
// of the type has no encoding; failing is then the innermost definition
// that has none.
bool encode_objc_type_string(tdef* def, std::string& encoding, tdef*& failing);
// Appends the encoding of def in the state; bitpacked says that def is the
// type of a field of a bit-packed record.
bool append_objc_type_encoding(tdef* def, trecordinfostate state, bool bitpacked, std::string& encoding,
                               tdef*& failing);
// Appends "{" name "=" and the fields of the record, object or variant
// record whose members the table holds, variant parts as unions.
bool encode_objc_record_fields(const shortstring& name, TSymtable* table, std::string& encoding, tdef*& failing);

// Whether def can be encoded, without building the text; failing as above.
bool check_objc_type(tdef* def, tdef*& failing);
bool check_objc_var_type(tdef* def, trecordinfostate state, tdef*& failing);
// Every field of the table in order; false at the first that fails.
bool check_objc_record_fields(TSymtable* table, trecordinfostate state, tdef*& failing);

}  // namespace qxc
