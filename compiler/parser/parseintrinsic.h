// Built-in routines whose arguments need more than an intrinsic node: New and
// Dispose, New as a function, SetLength, SetString, Initialize, Finalize,
// Copy, Insert, Delete and Concat.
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
