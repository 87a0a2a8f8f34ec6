// The type-conversion node and the conversion routines.
#include "nodes/ncnv.h"

#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/defcmp.h"
#include "symbols/symdef.h"
#include "symbols/defutil.h"

namespace qxc {

const char* const tconverttype_names[tconverttype_count] = {
    "tc_none", "tc_equal", "tc_not_possible", "tc_string_2_string", "tc_char_2_string",
    "tc_char_2_chararray", "tc_pchar_2_string", "tc_cchar_2_pchar", "tc_cstring_2_pchar",
    "tc_cstring_2_int", "tc_ansistring_2_pchar", "tc_string_2_chararray", "tc_chararray_2_string",
    "tc_array_2_pointer", "tc_pointer_2_array", "tc_int_2_int", "tc_int_2_bool", "tc_bool_2_bool",
    "tc_bool_2_int", "tc_real_2_real", "tc_int_2_real", "tc_real_2_currency", "tc_proc_2_procvar",
    "tc_nil_2_methodprocvar", "tc_arrayconstructor_2_set", "tc_set_to_set", "tc_cord_2_pointer",
    "tc_intf_2_string", "tc_intf_2_guid", "tc_class_2_intf", "tc_char_2_char",
    "tc_dynarray_2_openarray", "tc_pwchar_2_string", "tc_variant_2_dynarray",
    "tc_dynarray_2_variant", "tc_variant_2_enum", "tc_enum_2_variant", "tc_interface_2_variant",
    "tc_variant_2_interface", "tc_array_2_dynarray", "tc_elem_2_openarray",
    "tc_arrayconstructor_2_dynarray"};

const char* const ttypeconvnodeflag_names[ttypeconvnodeflag_count] = {"tcnf_proc_2_procvar_2_voidpointer",
                                                                     "tcnf_proc_2_procvar_get_offset_only"};

// The class variables stay nil until the classes are built: the node tree
// then installs their records.  Until then a stored tree that holds such a
// node is reported as a damaged file.
// A conversion that only renames the value: the same bits, read the same way.
// Unchecked at run time: the class's type information comes with the rest of
// the conversion node.
__attribute__((no_sanitize("vptr"))) bool ttypeconvnode::leaves_value_unchanged() {
  tdef* source = left != nullptr ? left->resultdef : nullptr;
  tdef* target = resultdef != nullptr ? resultdef : targetdef;
  if (convtype == tc_equal) return true;
  if (source != nullptr && (is_void_type(source) || source->def_kind == formaldef)) return true;
  if (source == nullptr || target == nullptr) return false;
  switch (convtype) {
    case tc_int_2_int:
      return (!needs_bit_extraction(left) && target->byte_size() == source->byte_size()) ||
             (current_settings.mode_switches.contains(m_tp7) && target->byte_size() < source->byte_size());
    case tc_int_2_bool:
    case tc_bool_2_bool:
    case tc_bool_2_int:
      return flags.contains(nf_explicit) && target->byte_size() == source->byte_size();
    case tc_elem_2_openarray:
      return target_system.system != system_jvm_java32 && target_system.system != system_jvm_android32;
    default:
      return false;
  }
}

const ttypeconvnode_class* typeconvnode_class = nullptr;

// For now no conversion counts as a reinterpretation of storage that may
// be written through; the conversion node's own checks replace this.
bool ttypeconvnode::is_assignable_reinterpretation() { return false; }

// ---------------------------------------------------------------------------
// Putting conversions on nodes.  A node that has the target type already is
// only retyped; one that needs a conversion node gets one from the
// conversion class.

void wrap_in_conversion_of_kind(tnode*& slot, tdef* def, std::uint8_t kind) {
  if (slot->resultdef == nullptr) {
    check_types_in_place(slot);
    if (error_already_reported) return;
  }
  tdef* own = slot->resultdef;
  bool needed = !types_are_equal(own, def) || own->def_kind != def->def_kind || needs_bit_extraction(slot);
  if (!needed && slot->blocktype != bt_const && typeconvnode_class != nullptr)
    needed = typeconvnode_class->conversion_required_between(own, def);
  if (needed) {
    // Stand-in until the conversion class is built: no conversion node
    // can be made yet, so the value keeps its own type.
    if (typeconvnode_class == nullptr) return;
    tnode* value = slot;
    switch (kind) {
      case 0:
        slot = typeconvnode_class->create_conversion(value, def);
        break;
      case 1:
        slot = typeconvnode_class->create_explicit_conversion(value, def);
        break;
      default:
        slot = typeconvnode_class->create_internal_conversion(value, def);
        break;
    }
    check_types_in_place(slot);
    return;
  }
  // The raw byte string keeps a string constant's own type.
  if (slot->nodetype == stringconstn && def->def_kind == stringdef &&
      static_cast<tstringdef*>(def)->string_kind == st_ansistring && static_cast<tstringdef*>(def)->code_page == 65535)
    return;
  slot->resultdef = def;
}

void wrap_in_type_conversion(tnode*& slot, tdef* def) { wrap_in_conversion_of_kind(slot, def, 0); }
void wrap_in_explicit_type_conversion(tnode*& slot, tdef* def) { wrap_in_conversion_of_kind(slot, def, 1); }
void wrap_in_internal_type_conversion(tnode*& slot, tdef* def) { wrap_in_conversion_of_kind(slot, def, 2); }

// Stand-in: the value is passed with its own type until the element
// conversions of the conversion class exist.
void insert_varargs_conversion(tnode*& slot, bool) {
  if (slot->resultdef == nullptr) check_types_in_place(slot);
}

// Without the conversion class there is no routine-to-procedure-variable
// conversion to redo.
bool convert_to_nested_procvar(tnode*&, tdef*) { return false; }

}  // namespace qxc
