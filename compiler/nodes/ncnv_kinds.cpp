// The per-kind work of the conversion node: the type check and the first
// pass of each conversion kind.
#include "nodes/ncnv.h"

namespace qxc {

// Not built yet: no kind changes the node.
tnode* ttypeconvnode::check_types_int_2_int() { return nullptr; }
tnode* ttypeconvnode::check_types_cord_2_pointer() { return nullptr; }
tnode* ttypeconvnode::check_types_chararray_2_string() { return nullptr; }
tnode* ttypeconvnode::check_types_string_2_chararray() { return nullptr; }
tnode* ttypeconvnode::check_types_string_2_string() { return nullptr; }
tnode* ttypeconvnode::check_types_char_2_string() { return nullptr; }
tnode* ttypeconvnode::check_types_char_2_chararray() { return nullptr; }
tnode* ttypeconvnode::check_types_int_2_real() { return nullptr; }
tnode* ttypeconvnode::check_types_real_2_real() { return nullptr; }
tnode* ttypeconvnode::check_types_real_2_currency() { return nullptr; }
tnode* ttypeconvnode::check_types_cchar_2_pchar() { return nullptr; }
tnode* ttypeconvnode::check_types_cstring_2_pchar() { return nullptr; }
tnode* ttypeconvnode::check_types_cstring_2_int() { return nullptr; }
tnode* ttypeconvnode::check_types_char_2_char() { return nullptr; }
tnode* ttypeconvnode::check_types_arrayconstructor_2_set() { return nullptr; }
tnode* ttypeconvnode::check_types_set_to_set() { return nullptr; }
tnode* ttypeconvnode::check_types_pchar_2_string() { return nullptr; }
tnode* ttypeconvnode::check_types_intf_2_string() { return nullptr; }
tnode* ttypeconvnode::check_types_intf_2_guid() { return nullptr; }
tnode* ttypeconvnode::check_types_dynarray_2_openarray() { return nullptr; }
tnode* ttypeconvnode::check_types_pwchar_2_string() { return nullptr; }
tnode* ttypeconvnode::check_types_variant_2_dynarray() { return nullptr; }
tnode* ttypeconvnode::check_types_dynarray_2_variant() { return nullptr; }
tnode* ttypeconvnode::check_types_variant_2_enum() { return nullptr; }
tnode* ttypeconvnode::check_types_enum_2_variant() { return nullptr; }
tnode* ttypeconvnode::check_types_proc_2_procvar() { return nullptr; }
tnode* ttypeconvnode::check_types_variant_2_interface() { return nullptr; }
tnode* ttypeconvnode::check_types_interface_2_variant() { return nullptr; }
tnode* ttypeconvnode::check_types_array_2_dynarray() { return nullptr; }
tnode* ttypeconvnode::check_types_elem_2_openarray() { return nullptr; }
tnode* ttypeconvnode::check_types_arrayconstructor_2_dynarray() { return nullptr; }
tnode* ttypeconvnode::first_pass_int_2_int() { return nullptr; }
tnode* ttypeconvnode::first_pass_cstring_2_pchar() { return nullptr; }
tnode* ttypeconvnode::first_pass_cstring_2_int() { return nullptr; }
tnode* ttypeconvnode::first_pass_string_2_chararray() { return nullptr; }
tnode* ttypeconvnode::first_pass_char_2_string() { return nullptr; }
tnode* ttypeconvnode::first_pass_char_2_chararray() { return nullptr; }
tnode* ttypeconvnode::first_pass_no_work() { return nullptr; }
tnode* ttypeconvnode::first_pass_array_2_pointer() { return nullptr; }
tnode* ttypeconvnode::first_pass_int_2_real() { return nullptr; }
tnode* ttypeconvnode::first_pass_real_2_real() { return nullptr; }
tnode* ttypeconvnode::first_pass_pointer_2_array() { return nullptr; }
tnode* ttypeconvnode::first_pass_cchar_2_pchar() { return nullptr; }
tnode* ttypeconvnode::first_pass_bool_2_int() { return nullptr; }
tnode* ttypeconvnode::first_pass_int_2_bool() { return nullptr; }
tnode* ttypeconvnode::first_pass_bool_2_bool() { return nullptr; }
tnode* ttypeconvnode::first_pass_proc_2_procvar() { return nullptr; }
tnode* ttypeconvnode::first_pass_nil_2_methodprocvar() { return nullptr; }
tnode* ttypeconvnode::first_pass_set_to_set() { return nullptr; }
tnode* ttypeconvnode::first_pass_cord_2_pointer() { return nullptr; }
tnode* ttypeconvnode::first_pass_ansistring_2_pchar() { return nullptr; }
tnode* ttypeconvnode::first_pass_arrayconstructor_2_set() { return nullptr; }
tnode* ttypeconvnode::first_pass_class_2_intf() { return nullptr; }
tnode* ttypeconvnode::first_pass_char_2_char() { return nullptr; }
tnode* ttypeconvnode::first_pass_string_2_string() { return nullptr; }

}  // namespace qxc
