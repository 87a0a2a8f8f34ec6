// Least bodies of the object-kind tests that the parameter manager asks,
// until the object types replace them.
#include "symbols/symdef.h"

namespace qxc {

bool is_record_type(tdef* def) { return def != nullptr && def->def_kind == recorddef; }

namespace {

bool is_object_of_kind(tdef* def, tobjecttyp kind) {
  return def != nullptr && def->def_kind == objectdef && static_cast<tobjectdef*>(def)->object_kind == kind;
}

}  // namespace

bool is_old_object_type(tdef* def) { return is_object_of_kind(def, odt_object); }

bool is_helper_type(tdef* def) { return is_object_of_kind(def, odt_helper); }

bool is_implicit_reference_type(tdef* def) {
  return def != nullptr && def->def_kind == objectdef && !is_old_object_type(def) && !is_helper_type(def) &&
         !is_object_of_kind(def, odt_none);
}

}  // namespace qxc
