// The metadata of the fragile Objective-C run time: protocols, categories,
// classes with their metaclasses and instance variables, and the module's
// symbol table and module information that the run time walks at start-up.
#include <string>
#include <vector>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "metadata/objcwriter.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Records of the fragile run time are kept alive past their builder.
ttai_typedconstbuilder* objcfr_builder(bool label) {
  // Pass true when the record will be placed under a label from objcfr_new_label, false when it
  // gets a named symbol; the flag and the kind of symbol given to finish_data have to agree. Both
  // option sets keep tcalo_no_dead_strip, because the run time reaches such records through their
  // sections, where the linker sees no reference.
  return typed_const_builder_class->create_builder(label ? ttcasmlistoptions{tcalo_is_lab, tcalo_new_section,
                                                                             tcalo_no_dead_strip}
                                                         : ttcasmlistoptions{tcalo_new_section, tcalo_no_dead_strip});
}

// The label is handed back through the reference parameter. It marks nothing yet: finish_data or
// an appended tai_label gives it its place.
TAsmLabel* objcfr_new_label() {
  TAsmLabel* label = nullptr;
  current_asmdata->create_data_label(label);
  return label;
}

// The class information flags both records of a class share.
std::int64_t objcfr_info_flags(bool implementation_part) { return implementation_part ? 0x20000 : 0; }

}  // namespace

// Holds the optional methods, for which the main protocol record has no fields. Without such
// methods no record is written and the null result goes straight into the first field of the
// protocol. If just one of the two lists exists, the other field is null.
TAsmSymbol* tobjcrttiwriter_fragile::write_protocol_extension(TAsmList* list, TAsmSymbol* optional_instance,
                                                              TAsmSymbol* optional_class) {
  if (optional_instance == nullptr && optional_class == nullptr) return nullptr;
  TAsmLabel* label = objcfr_new_label();
  ttai_typedconstbuilder* builder = objcfr_builder(true);
  open_record(builder, "$objc_fr_protocol_ext$");
  // Equals the length of this record with 4-byte addresses: 4 for this field plus 3 * 4 for the
  // addresses below. A field added here changes that sum.
  add_u32(builder, 16);
  add_address(builder, optional_instance);
  add_address(builder, optional_class);
  add_address(builder, nullptr);
  trecorddef* layout = builder->close_layout_record();
  finish_data(builder, list, label, layout, sec_objc_protocol_ext, "_OBJC_PROTOCOLEXT", 8);
  return label;
}

// Everything the record points to is written first, the adopted protocols, the method lists and
// the extension, so that their symbols are known when the fields are filled in. The four list
// pointers start as null, and a list that is not set stays a null field.
TAsmSymbol* tobjcrttiwriter_fragile::write_protocol(TAsmList* list, tobjectdef* protocol) {
  TAsmSymbol* adopted = write_protocol_list(list, protocol->implemented_interfaces);
  TAsmSymbol *required_instance = nullptr, *optional_instance = nullptr, *required_class = nullptr,
             *optional_class = nullptr;
  write_protocol_method_lists(list, protocol, required_instance, optional_instance, required_class, optional_class);
  TAsmSymbol* extension = write_protocol_extension(list, optional_instance, optional_class);
  TAsmLabel* label = objcfr_new_label();
  ttai_typedconstbuilder* builder = objcfr_builder(true);
  open_record(builder, "$objc_fr_protocol$");
  // The extension occupies the first field, ahead of the name, and is null for a protocol without
  // optional methods.
  add_address(builder, extension);
  add_name_pointer(builder, objc_name(protocol));
  add_address(builder, adopted);
  add_address(builder, required_instance);
  add_address(builder, required_class);
  trecorddef* layout = builder->close_layout_record();
  finish_data(builder, list, label, layout, sec_objc_protocol, "_OBJC_PROTOCOL", 8);
  return label;
}

// The category refers to its class by name and not by address, so the class may live in another
// module without a link-time symbol. The symbol and record type go back to the caller through the
// two reference parameters.
void tobjcrttiwriter_fragile::write_category(TAsmList* list, tobjectdef* category, TAsmSymbol*& symbol,
                                             tdef*& record_def) {
  tobjectdef* extended = parent_class(category);
  const shortstring class_name = extended != nullptr ? objc_name(extended) : shortstring();
  // The third argument selects class methods, the fourth tells that the owner is a category.
  // write_class makes the same calls with false as the fourth.
  TAsmSymbol* instance_methods = write_method_list(list, category, false, true);
  TAsmSymbol* class_methods = write_method_list(list, category, true, true);
  TAsmSymbol* protocols = write_protocol_list(list, category->implemented_interfaces);
  ttai_typedconstbuilder* builder = objcfr_builder(false);
  open_record(builder, "$objc_fr_category$");
  add_name_pointer(builder, objc_name(category));
  add_name_pointer(builder, class_name);
  add_address(builder, instance_methods);
  add_address(builder, class_methods);
  add_address(builder, protocols);
  // Again the record length with 4-byte addresses: five addresses above and two 32-bit fields make
  // 7 * 4 = 28.
  add_u32(builder, 28);
  add_u32(builder, 0);
  trecorddef* layout = builder->close_layout_record();
  // The definition takes the layout as its type, so it has to wait until the record is closed.
  symbol = current_asmdata->enter_plain_symbol_definition(category->type_info_symbol_name(objcclassrtti), AB_LOCAL,
                                                          AT_DATA, layout);
  finish_data(builder, list, symbol, layout, sec_objc_category, "_OBJC_CATEGORY", 8);
  record_def = layout;
}

// This list is appended item by item without a typed builder, so the order of the append calls is
// the layout. Each entry is a name address, an encoding address and a 32-bit offset. The offset is
// a plain constant, fixed when the class is compiled.
TAsmSymbol* tobjcrttiwriter_fragile::write_ivars(TAsmList* list, tobjectdef* class_def) {
  const std::vector<tfieldvarsym*> fields = own_fields(class_def);
  for (tfieldvarsym* field : fields) pool_field_strings(field, 2009090601);
  // A class without own variables gets a null address in its record, not a list with a count of
  // zero.
  if (fields.empty()) return nullptr;
  // The section has to be opened before the label is placed, and the label has to come directly
  // before the count, since the class record points at the count.
  append_section_with_alignment(list, sec_objc_instance_vars, shortstring("_OBJC_INSTANCE_VARS"), 8,
                                secorder_default);
  TAsmLabel* label = objcfr_new_label();
  list->append_item(tai_label::create_for_label(label));
  // With 4-byte addresses, two fields give 4 + 2 * 12 = 28 bytes from the label on.
  list->append_item(tai_const::new_int32(static_cast<std::int64_t>(fields.size())));
  for (tfieldvarsym* field : fields) {
    tdef* pointer_def = nullptr;
    list->append_item(tai_const::new_symbol_address(
        objc_pool_shortstring(field_name(field), sp_objcvarnames, sec_objc_meth_var_names, pointer_def)));
    list->append_item(tai_const::new_symbol_address(objc_pool_shortstring(
        field_encoding(field, 2009090601), sp_objcvartypes, sec_objc_meth_var_types, pointer_def)));
    list->append_item(tai_const::new_int32(field->field_offset));
  }
  return label;
}

// The metaclass record is completed first because the class record starts with its address. Class
// methods go into the metaclass and instance methods into the class, while both records share one
// protocol list. The superclass is given by name in both.
void tobjcrttiwriter_fragile::write_class(TAsmList* list, tobjectdef* class_def, TAsmSymbol*& symbol,
                                          tdef*& record_def) {
  const std::int64_t flags = objcfr_info_flags(declared_in_implementation(class_def));
  tobjectdef* parent = parent_class(class_def);
  TAsmSymbol* class_methods = write_method_list(list, class_def, true, false);
  TAsmSymbol* protocols = write_protocol_list(list, class_def->implemented_interfaces);

  // The metaclass: its isa names the root class, its instances are classes.
  ttai_typedconstbuilder* builder = objcfr_builder(false);
  open_record(builder, "$objc_fr_meta_class$");
  add_name_pointer(builder, objc_name(root_class(class_def)));
  // A root class has no superclass name. The null is typed as a character pointer so that the
  // field keeps the type it has in a class with a parent.
  if (parent != nullptr)
    add_name_pointer(builder, objc_name(parent));
  else
    builder->add_item_value(tai_const::new_null_pointer(), char_pointer_type);
  add_name_pointer(builder, objc_name(class_def));
  add_u32(builder, 0);
  add_u32(builder, flags | 2);
  // The instance size of the metaclass, whose instances are class records: the class record below
  // has twelve fields, 12 * 4 = 48 bytes with 4-byte addresses.
  add_u32(builder, 48);
  // This is the place of the instance variable list in the class record; none is written for the
  // metaclass. The zeros further down likewise stand where the class record has null addresses, so
  // both records keep the same field order.
  add_u32(builder, 0);
  add_address(builder, class_methods);
  add_u32(builder, 0);
  add_address(builder, protocols);
  add_u32(builder, 0);
  add_u32(builder, 0);
  trecorddef* meta_layout = builder->close_layout_record();
  TAsmSymbol* metaclass = current_asmdata->enter_plain_symbol_definition(
      class_def->type_info_symbol_name(objcmetartti), AB_LOCAL, AT_DATA, meta_layout);
  finish_data(builder, list, metaclass, meta_layout, sec_objc_meta_class, "_OBJC_META_CLASS", 8);

  // These lists are appended after the metaclass is finished and before the class record is
  // opened, so they do not land inside either record.
  TAsmSymbol* instance_methods = write_method_list(list, class_def, false, false);
  TAsmSymbol* ivars = write_ivars(list, class_def);

  builder = objcfr_builder(false);
  open_record(builder, "$objc_fr_class$");
  // Here the first field is the address of the metaclass, while the metaclass itself holds the
  // name of the root class in that place.
  add_address(builder, metaclass);
  if (parent != nullptr)
    add_name_pointer(builder, objc_name(parent));
  else
    builder->add_item_value(tai_const::new_null_pointer(), char_pointer_type);
  add_name_pointer(builder, objc_name(class_def));
  add_u32(builder, 0);
  add_u32(builder, flags | 1);
  // The instance size, which needs class_def to have its member table with the final data size.
  add_u32(builder, class_def->member_table->data_size);
  add_address(builder, ivars);
  add_address(builder, instance_methods);
  add_address(builder, nullptr);
  add_address(builder, protocols);
  add_address(builder, nullptr);
  add_address(builder, nullptr);
  trecorddef* layout = builder->close_layout_record();
  symbol = current_asmdata->enter_plain_symbol_definition(class_def->type_info_symbol_name(objcclassrtti), AB_LOCAL,
                                                          AT_DATA, layout);
  finish_data(builder, list, symbol, layout, sec_objc_class, "_OBJC_CLASS", 8);
  record_def = layout;
}

// Uses the symbols collected while the classes and categories were written, so it has to run after
// them. The symbol table depends on there being a class or category; the module information is
// written in either case and then holds a null table address.
void tobjcrttiwriter_fragile::write_module_tables(TAsmList* list) {
  const shortstring label_prefix(target_assembler.label_prefix.str());
  TAsmSymbol* symbol_table = nullptr;
  if (class_defs->count > 0 || category_defs->count > 0) {
    ttai_typedconstbuilder* builder = objcfr_builder(false);
    open_record(builder, "");
    // No selector references are listed here: they have their own section.
    add_address(builder, nullptr);
    // The two nulls are the selector reference count and the address of those references, each as
    // wide as a pointer.
    add_address(builder, nullptr);
    // The addresses that follow have no separator: the run time splits them by these two counts.
    // With 2 classes and 1 category, entries 0 and 1 are classes and entry 2 is the category. The
    // counts come from the definition lists and the addresses from the symbol lists, so both must
    // have equal lengths, and classes must come first.
    add_u16(builder, class_defs->count);
    add_u16(builder, category_defs->count);
    for (std::int32_t i = 0; i < class_symbols->count; ++i)
      add_address(builder, static_cast<TAsmSymbol*>(class_symbols->item_at(i)));
    for (std::int32_t i = 0; i < category_symbols->count; ++i)
      add_address(builder, static_cast<TAsmSymbol*>(category_symbols->item_at(i)));
    trecorddef* layout = builder->close_layout_record();
    symbol_table =
        current_asmdata->enter_plain_symbol_definition(label_prefix + "_OBJC_SYMBOLS_$", AB_LOCAL, AT_DATA, layout);
    finish_data(builder, list, symbol_table, layout, sec_objc_symbols, "_OBJC_SYMBOLS", 8);
  }

  // The module information: version, its own size (four pointer-sized
  // fields), the module's name (empty) and the symbol table.
  TAsmLabel* info = objcfr_new_label();
  ttai_typedconstbuilder* builder = objcfr_builder(true);
  open_record(builder, "");
  builder->add_item_value(tai_const::new_pointer_sized_value(7), ptr_uint_type);
  // Gives 16 with 4-byte pointers and 32 with 8-byte pointers; the factor has to follow the number
  // of fields written here.
  builder->add_item_value(tai_const::new_pointer_sized_value(4 * static_cast<std::int64_t>(void_pointer_type->byte_size())),
                          ptr_uint_type);
  add_name_pointer(builder, shortstring());
  add_address(builder, symbol_table);
  trecorddef* layout = builder->close_layout_record();
  finish_data(builder, list, info, layout, sec_objc_module_info, "_OBJC_MODULE_INFO", 4);

  // The parents are looked up by name when the run time loads the module.
  std::vector<tobjectdef*> parents;
  // For a category parent_class gives the class it extends, so extended classes are referenced as
  // well as superclasses.
  for (TKZList* defs : {class_defs, category_defs}) {
    for (std::int32_t i = 0; i < defs->count; ++i) {
      tobjectdef* parent = parent_class(static_cast<tobjectdef*>(defs->item_at(i)));
      if (parent == nullptr) continue;
      bool seen = false;
      // Names are compared, not definitions, so two definitions with the same Objective-C name
      // give one directive. Two classes that both descend from NSObject produce a single reference
      // to .objc_class_name_NSObject.
      for (tobjectdef* earlier : parents) seen = seen || objc_name(earlier) == objc_name(parent);
      if (seen) continue;
      parents.push_back(parent);
      list->append_item(tai_directive::create_with_text(asd_lazy_reference,
                                                        ".objc_class_name_" + objc_name(parent).str()));
    }
  }
  // The names by which other modules find this module's classes.
  for (std::int32_t i = 0; i < class_defs->count; ++i) {
    // The prefix has to match that of the lazy references above, since the linker pairs the two by
    // name. The symbol carries the value 0 and no data.
    const shortstring name = shortstring(".objc_class_name_") + objc_name(static_cast<tobjectdef*>(class_defs->item_at(i)));
    list->append_item(tai_symbol::start_global_symbol_with_value(name, AT_DATA, 0, 0, nullptr));
  }
  for (std::int32_t i = 0; i < category_defs->count; ++i) {
    auto* category = static_cast<tobjectdef*>(category_defs->item_at(i));
    tobjectdef* extended = parent_class(category);
    // A category Extras of NSString becomes .objc_category_name_NSString_Extras. Without an
    // extended class the middle part is empty and two underscores meet.
    const shortstring name = shortstring(".objc_category_name_") +
                             (extended != nullptr ? objc_name(extended) : shortstring()) + "_" + objc_name(category);
    list->append_item(tai_symbol::start_global_symbol_with_value(name, AT_DATA, 0, 0, nullptr));
  }
}

}  // namespace qxc
