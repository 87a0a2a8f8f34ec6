// Least bodies of the type predicates and operand sizes that the parameter
// manager asks, until the unit of type predicates replaces them.
#include "symbols/symdef.h"

namespace qxc {

bool is_void_type(tdef* def) {
  return def != nullptr && def->def_kind == orddef && static_cast<torddef*>(def)->ord_kind == uvoid;
}

bool is_small_set_type(tdef* def) {
  if (def == nullptr || def->def_kind != setdef) return false;
  const asizeint size = def->byte_size();
  return size == 1 || size == 2 || size == 4;
}

bool is_open_shortstring_type(tdef* def) {
  if (def == nullptr || def->def_kind != stringdef) return false;
  auto* s = static_cast<tstringdef*>(def);
  return s->string_kind == st_shortstring && s->max_length == 0;
}

bool is_array_of_const_type(tdef* def) {
  return def != nullptr && def->def_kind == arraydef &&
         static_cast<tarraydef*>(def)->array_options.contains(ado_IsArrayOfConst);
}

bool is_open_array_type(tdef* def) {
  if (def == nullptr || def->def_kind != arraydef) return false;
  auto* a = static_cast<tarraydef*>(def);
  return a->low_range == 0 && a->high_range == -1 && !a->array_options.contains(ado_IsDynamicArray) &&
         !a->array_options.contains(ado_IsConstructor) && !a->array_options.contains(ado_IsArrayOfConst) &&
         !a->array_options.contains(ado_IsConvertedPointer);
}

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

TCgSize tcgsize_of_type(tdef* def) {
  if (def == nullptr) return OS_NO;
  bool is_signed = false;
  switch (def->def_kind) {
    case orddef: {
      const tordtype kind = static_cast<torddef*>(def)->ord_kind;
      is_signed = kind >= s8bit && kind <= s128bit;
      break;
    }
    case floatdef:
      switch (def->byte_size()) {
        case 4: return OS_F32;
        case 8: return OS_F64;
        default: return OS_NO;
      }
    case pointerdef:
    case classrefdef:
    case enumdef:
    case setdef:
      break;
    case objectdef:
      if (!is_implicit_reference_type(def)) return OS_NO;
      break;
    default:
      return OS_NO;
  }
  switch (def->byte_size()) {
    case 1: return is_signed ? OS_S8 : OS_8;
    case 2: return is_signed ? OS_S16 : OS_16;
    case 4: return is_signed ? OS_S32 : OS_32;
    case 8: return is_signed ? OS_S64 : OS_64;
    case 16: return is_signed ? OS_S128 : OS_128;
    default: return OS_NO;
  }
}

tdef* integer_type_for_ordtype(tordtype /*kind*/) { return nullptr; }

}  // namespace qxc
