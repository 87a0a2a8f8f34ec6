// Built-in routines whose arguments need more than an intrinsic node: New and
// Dispose, New as a function, SetLength, SetString, Initialize, Finalize,
// Copy, Insert, Delete and Concat.
//
// The built-in routines with special arguments: `parse_new_dispose_statement`
// (New and Dispose of a pointer through `kzr_getmem`/`kzr_freemem` with the
// target initialised or finalised, the constructor and destructor forms
// 03075, 03086, 03076, 03077, 03052, untyped pointers 03043/03044 by mode,
// the class forms of mode macpas; an unknown pointer type skips the
// arguments), `parse_variant_record_tags` (the ISO tag lists, 03203),
// `parse_new_function` (04003, 04008, 03075), `parse_setlength` (03026),
// `parse_setstring` (the helper by string kind and buffer, the code page of
// an ansistring), `parse_initialize_finalize` with `parse_initialize`,
// `parse_finalize` (one value, or a count through
// `kzr_initialize_array`/`kzr_finalize_array`; 03026),
// `parse_simple_intrinsic_call` (Copy, Insert, Delete, Concat); 03320 on
// managed-VM targets.
#pragma once

#include "nodes/compinnr.h"

namespace qxc {

class tnode;
class tdef;
class tstatementnode;

// New(p ...) (is_new) and Dispose(p ...) as statements.
tnode* parse_new_dispose_statement(bool is_new);
// The variant tags after the pointer of New and Dispose in the ISO modes:
// selects the variant levels of `record_type`; for New appends the tag-field
// assignments on `target` to the block through `cursor`.
void parse_variant_record_tags(bool is_new, tnode* target, tdef* record_type, tstatementnode*& cursor);
// New(PType) and New(PType, Constructor) as a value.
tnode* parse_new_function();
tnode* parse_setlength();
tnode* parse_setstring();
// Initialize (is_initialize) and Finalize with an optional element count.
tnode* parse_initialize_finalize(bool is_initialize);
tnode* parse_initialize();
tnode* parse_finalize();
// Copy, Insert, Delete and Concat.
tnode* parse_simple_intrinsic_call(tinlinenumber number);

}  // namespace qxc
