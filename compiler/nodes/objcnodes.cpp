// Objective-C helpers of the node tree.  The selector-name check is here;
// the loads, encodings and exports are built by a later step.
#include "nodes/objcnodes.h"

#include "driver/messageout.h"

namespace qxc {

namespace {

bool is_selector_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

}  // namespace

bool is_valid_objc_selector_name(const char* text, std::int32_t length) {
  if (length <= 0) return false;
  const std::string_view name(text, static_cast<std::size_t>(length));
  if (name.front() == ':') return name.find_first_not_of(':') == std::string_view::npos;
  bool has_colon = false;
  for (char c : name) {
    if (!is_selector_char(c)) return false;
    if (c == ':') has_colon = true;
  }
  return !has_colon || name.back() == ':';
}

// The field loads of Objective-C objects come with the Objective-C helpers;
// until then a request stops the compilation.
tnode* make_objc_object_field_load(tnode* /*object*/, std::string_view /*field_name*/) {
  report_internal_error(2026122768);
}

}  // namespace qxc
