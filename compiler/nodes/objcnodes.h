// Objective-C helpers of the node tree: selector names, field and
// superclass loads, method type encodings and the export of class symbols.
//
// The Objective-C helpers: `is_valid_objc_selector_name`, object-field and
// superclass loads, method type encodings, the export of class and
// instance-variable symbols; `ncal_objc.cpp` (of `ncal`) rewrites calls of
// Objective-C methods as message sends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/systems.h"

namespace qxc {

class tdef;
class tnode;
class tobjectdef;
class tparavarsym;
class tprocdef;

// The targets with the non-fragile Objective-C run time are
// `objc_nonfragile_targets` of driver/systems.

// A selector name: not empty; either colons only, or letters, digits,
// underscores and colons with a colon last when there is one.
bool is_valid_objc_selector_name(const char* text, std::int32_t length);

// A field of an Objective-C object reached from `object`; "ISA" through the
// object's first pointer.
tnode* make_objc_object_field_load(tnode* object, std::string_view field_name);
// The superclass (for a class reference: the metaclass) of an Objective-C
// class or class reference, type-checked.
tnode* make_objc_superclass_load(tdef* def);
// The stack size of a parameter's location, at least 4 for small ordinals.
std::int32_t objc_parameter_stack_size(tparavarsym* parameter);
// The method's type encoding: result, total size, then each parameter's
// encoding followed by its offset.
void encode_objc_method_signature(std::string& text, tprocdef* routine);
void export_objc_class_symbols(tobjectdef* def);
void export_objc_ivar_symbols(tobjectdef* def);

}  // namespace qxc
