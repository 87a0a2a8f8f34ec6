// Objective-C helpers of the node tree: selector names, loads of object
// fields and superclasses, method type encodings and symbol exports.
#include "nodes/objcnodes.h"

#include "driver/globals.h"
#include "driver/messageout.h"
#include "codegen/paramgr.h"
#include "link/export.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/passdriver.h"
#include "symbols/defutil.h"
#include "symbols/objcdef.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Colons pass here wherever they stand; is_valid_objc_selector_name checks their placement itself.
bool is_selector_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

// A class without an external name gives an empty string instead of a read through nil.
shortstring external_name_of(tobjectdef* def) {
  return def->external_name.is_nil() ? shortstring() : def->external_name.value();
}

// The class reference of the class, as the receiver of a message.
tnode* class_reference_load(tdef* cls) {
  // The class is wrapped in a type node because the load takes its operand as an expression;
  // make_objc_superclass_load also passes it a finished class load to get one level higher.
  tloadvmtaddrnode* load = loadvmtaddrnode_class->create_load_vmt_address(typenode_class->create_type_node(cls));
  load->is_message_receiver = true;
  return load;
}

}  // namespace

// Accepts a name without colons, a name that ends in a colon, or colons alone. So "count",
// "add:to:" and "::" pass, while "add:to", ":add" and an empty name fail.
bool is_valid_objc_selector_name(const char* text, std::int32_t length) {
  if (length <= 0) return false;
  const std::string_view name(text, static_cast<std::size_t>(length));
  if (name.front() == ':') return name.find_first_not_of(':') == std::string_view::npos;
  bool has_colon = false;
  for (char c : name) {
    if (!is_selector_char(c)) return false;
    if (c == ':') has_colon = true;
  }
  // Once a colon occurs, every name part must be closed by one, so checking the last character is
  // enough.
  return !has_colon || name.back() == ':';
}

// The object expression becomes part of the returned tree, which is not type-checked yet;
// make_objc_superclass_load does that itself. The field must exist in the base object record,
// "ISA" included, or an internal error stops the compilation.
tnode* make_objc_object_field_load(tnode* object, std::string_view field_name) {
  // The base types are loaded on first use; the field lookup below needs the record they define.
  if (objc_object_type == nullptr) load_objc_base_types();
  auto* record = static_cast<tabstractrecorddef*>(objc_object_type);
  tsym* sym = static_cast<tsym*>(record->member_table->find_plain(symbol_lookup_name(shortstring(field_name))));
  if (sym == nullptr || sym->sym_kind != fieldvarsym) report_internal_error(200911301);
  auto* field = static_cast<tfieldvarsym*>(sym);
  // This comparison is exact, unlike the lookup above, which normalizes the name first. Only the
  // upper-case spelling reaches the special path below.
  if (field_name != "ISA") {
    tnode* object_id = typeconvnode_class->create_internal_conversion(object, objc_id_type);
    return subscriptnode_class->create_field_access(field, derefnode_class->create_deref(object_id));
  }
  // The first pointer of every object, whatever the declared type of the
  // field says.
  tdef* isa_pointer = tpointerdef::shared_pointer_to(tpointerdef::shared_pointer_to(void_pointer_type));
  // The single dereference reads one pointer at offset 0, and the outer conversion then gives it
  // the field's declared type.
  tnode* isa = derefnode_class->create_deref(typeconvnode_class->create_internal_conversion(object, isa_pointer));
  return typeconvnode_class->create_internal_conversion(isa, field->var_def);
}

// A class reference type starts from the metaclass, an object type from the class. On nonfragile
// targets that starting point itself is returned; elsewhere its SUPERCLASS field is read. Other
// types end in an internal error.
tnode* make_objc_superclass_load(tdef* def) {
  const bool metaclass = is_objc_classref_type(def);
  if (!metaclass && !is_objc_class_type(def)) report_internal_error(2009090901);
  const bool nonfragile = objc_nonfragile_targets.contains(target_system.system);
  tnode* result = nullptr;
  if (metaclass) {
    auto* cls = static_cast<tobjectdef*>(static_cast<tclassrefdef*>(def)->pointed_def);
    if (cls->object_options.contains(oo_is_classhelper)) {
      tobjectdef* extended = static_cast<tobjectdef*>(cls->extended_def);
      // This branch returns early and skips the SUPERCLASS read at the end, so on fragile targets
      // the parent has to be chosen here.
      tdef* target = nonfragile ? extended : extended->parent;
      if (target == nullptr) report_internal_error(2026122843);  // a root class has no superclass
      tnode* class_load = class_reference_load(target);
      // A second load on top of the class load goes from the class to its metaclass.
      tnode* meta = loadvmtaddrnode_class->create_load_vmt_address(class_load);
      check_types_in_place(meta);
      return meta;
    }
    result = callnode_class->create_helper_call_in_unit(
        "OBJC", "OBJC_GETMETACLASS",
        callparanode_class->create_para(stringconstnode_class->create_from_shortstring(external_name_of(cls)), nullptr));
  } else {
    auto* cls = static_cast<tobjectdef*>(def);
    tdef* target = cls->object_options.contains(oo_is_classhelper) ? cls->extended_def : cls;
    result = class_reference_load(target);
  }
  if (!nonfragile) result = make_objc_object_field_load(result, "SUPERCLASS");
  check_types_in_place(result);
  return result;
}

// Reads the callee-side location, so the routine's parameter locations must have been computed
// before. An ordinal of 1 or 2 bytes counts as 4; other types keep their size.
std::int32_t objc_parameter_stack_size(tparavarsym* parameter) {
  auto size = static_cast<std::int32_t>(parameter->callee_loc->byte_size);
  if (is_ordinal_type(parameter->var_def) && size < 4) size = 4;
  return size;
}

// The result is the return type's encoding, the total parameter size, then each parameter's
// encoding with its offset. Ordinals of 4, 1 and 4 bytes get offsets 0, 4 and 8, with a total of
// 12.
void encode_objc_method_signature(std::string& text, tprocdef* routine) {
  text.clear();
  routine->ensure_parameter_locations(calleeside);
  std::int32_t offset = 0;
  const std::int32_t count = routine->parameters != nullptr ? routine->parameters->item_count() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    auto* para = static_cast<tparavarsym*>(routine->parameters->item_at(i));
    // The hidden function result is left out of both the text and the offsets.
    if (para->var_options.contains(vo_is_funcret)) continue;
    // A by-reference parameter gets a pointer mark only if its type would not be passed by address
    // even as a value parameter.
    const tvarspez spez = para->var_spez;
    if ((spez == vs_var || spez == vs_out || spez == vs_constref) &&
        !paramanager->passes_by_address(vs_value, para->var_def, routine->calling_convention))
      text += '^';
    // The hidden frame parameter of a block is the block object itself, which Objective-C encodes
    // as "@?".
    if (routine->routine_options.contains(po_is_block) && para->var_options.contains(vo_is_parentfp)) {
      text += "@?";
    } else {
      std::string encoding;
      tdef* failing = nullptr;
      if (!encode_objc_type_string(para->var_def, encoding, failing)) report_internal_error(2009081701);
      text += encoding;
    }
    text += std::to_string(offset);
    offset += objc_parameter_stack_size(para);
  }
  std::string result_encoding;
  tdef* failing = nullptr;
  if (!encode_objc_type_string(routine->result_def, result_encoding, failing)) report_internal_error(2009081801);
  // The total is known only after the loop, so the result part is put in front last.
  text = result_encoding + std::to_string(offset) + text;
}

// Fragile targets need one name symbol per class. Nonfragile ones export the class and metaclass
// data and the instance variable symbols.
void export_objc_class_symbols(tobjectdef* def) {
  if (!objc_nonfragile_targets.contains(target_system.system)) {
    export_symbol_name(".objc_class_name_" + external_name_of(def).str());
    return;
  }
  export_symbol_name(def->type_info_symbol_name(objcclassrtti).str());
  export_symbol_name(def->type_info_symbol_name(objcmetartti).str());
  export_objc_ivar_symbols(def);
}

void export_objc_ivar_symbols(tobjectdef* def) {
  TSymtable* table = def->member_table;
  const std::string prefix =
      target_system.c_prefix.str() + "OBJC_IVAR_$_" + external_name_of(def).str() + ".";
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* entry = static_cast<TSymEntry*>(table->symbols->item_at(i));
    // Empty slots and members other than fields have no instance variable symbol.
    if (entry == nullptr || !entry->is_a(tfieldvarsym::static_class())) continue;
    auto* field = static_cast<tfieldvarsym*>(entry);
    // Private fields stay unexported, so other linked images cannot refer to their symbols.
    if (field->visibility == vis_strictprivate || field->visibility == vis_private) continue;
    export_symbol_name(prefix + field->display_name().str());
  }
}

}  // namespace qxc
