// The metadata of the non-fragile Objective-C run time: protocols with
// their list entries, categories, classes with their metaclasses and
// read-only parts, instance variables with one offset symbol each, and the
// class and category lists the run time reads from their own sections.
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

// The options are left to the caller because the records differ here: some are weak, some must
// survive dead stripping, and others are kept by a record that points to them.
ttai_typedconstbuilder* objcnf_builder(ttcasmlistoptions options) {
  return typed_const_builder_class->create_builder(options);
}

// The type of the binding unit "OBJC", nil without it.
tdef* objcnf_binding_type(const char* name) {
  // Callers have to cope with nil; write_protocol does so by falling back to an untyped pointer
  // for the list entry.
  ttypesym* sym = find_type_in_unit(shortstring("OBJC"), shortstring(name), true);
  return sym != nullptr ? sym->type_def : nullptr;
}

// The targets whose run time has no use for a vtable in class records.
bool objcnf_nil_vtable() {
  // For these targets write_class stores a null in the vtable field and never asks for the
  // external vtable symbol, so the linker need not find it.
  switch (target_system.system) {
    case system_arm_ios:
    case system_i386_iphonesim:
    case system_aarch64_ios:
    case system_x86_64_iphonesim:
    case system_aarch64_darwin: return true;
    default: return false;
  }
}

// The run time finds the alignment of an instance variable as a power of
// two: the field holds the exponent.
std::int64_t objcnf_alignment_exponent(std::int64_t alignment) {
  // An alignment of 8 is halved to 4, 2 and 1, which gives 3. An alignment of 1 gives 0, as does
  // 0, because the loop does not run.
  std::int64_t exponent = 0;
  while (alignment > 1) {
    alignment >>= 1;
    ++exponent;
  }
  return exponent;
}

// A class declared in the interface of its unit is seen by other modules.
TAsmsymbind objcnf_class_binding(tobjectdef* def) {
  // A definition without an owner counts as not visible. Private extern still lets other object
  // files of the same linked image use the symbol. write_class gives the class and its metaclass
  // the same binding, as a subclass elsewhere refers to both.
  return def->owner != nullptr && def->owner->table_kind == globalsymtable ? AB_GLOBAL : AB_PRIVATE_EXTERN;
}

}  // namespace

// The reference is made on first use and then kept in the writer, so the class and metaclass
// records share one symbol. With a C prefix of "_" the name is "__objc_empty_cache".
TAsmSymbol* tobjcrttiwriter_nonfragile::empty_cache() {
  if (empty_cache_symbol == nullptr)
    empty_cache_symbol = current_asmdata->reference_external_symbol(
        shortstring(target_system.c_prefix.view()) + "_objc_empty_cache", AT_DATA);
  return empty_cache_symbol;
}

// Works like empty_cache, but is called just for targets where objcnf_nil_vtable is false.
TAsmSymbol* tobjcrttiwriter_nonfragile::empty_vtable() {
  if (empty_vtable_symbol == nullptr)
    empty_vtable_symbol = current_asmdata->reference_external_symbol(
        shortstring(target_system.c_prefix.view()) + "_objc_empty_vtable", AT_DATA);
  return empty_vtable_symbol;
}

// Writes two pieces of data: the protocol record and a pointer to it in the protocol list section.
// The result is the record's symbol, not the entry's. Optional methods have fields of their own
// here, so no extension record is needed.
TAsmSymbol* tobjcrttiwriter_nonfragile::write_protocol(TAsmList* list, tobjectdef* protocol) {
  TAsmSymbol* adopted = write_protocol_list(list, protocol->implemented_interfaces);
  TAsmSymbol *required_instance = nullptr, *optional_instance = nullptr, *required_class = nullptr,
             *optional_class = nullptr;
  write_protocol_method_lists(list, protocol, required_instance, optional_instance, required_class, optional_class);

  // The record is weak: every module that adopts the protocol writes it and
  // the linker keeps one.  It carries the name the run time's protocol
  // records have, the list entry the name of the entries.
  tdef* protocol_def = objcnf_binding_type("OBJC_PROTOCOL");
  // The symbol gets its type from the binding unit, which may be nil, and not from the layout
  // closed below; it can therefore be defined before the record is built.
  TAsmSymbol* symbol = current_asmdata->enter_plain_symbol_definition(
      protocol->type_info_symbol_name(objcmetartti), AB_PRIVATE_EXTERN, AT_DATA, protocol_def);
  ttai_typedconstbuilder* builder = objcnf_builder(ttcasmlistoptions{tcalo_new_section, tcalo_weak});
  open_record(builder, "$objc_nf_protocol$");
  add_address(builder, nullptr);
  add_name_pointer(builder, objc_name(protocol));
  add_address(builder, adopted);
  add_address(builder, required_instance);
  add_address(builder, required_class);
  add_address(builder, optional_instance);
  add_address(builder, optional_class);
  add_address(builder, nullptr);
  // The size stated is that of the binding type, not of the layout built here, so the two have to
  // be kept in step. With 8-byte pointers the fields here take 8 * 8 + 2 * 4 = 72 bytes.
  add_u32(builder, binding_type_size("OBJC_PROTOCOL"));
  add_u32(builder, 0);
  trecorddef* layout = builder->close_layout_record();
  finish_data(builder, list, symbol, layout, sec_data_coalesced, "_OBJC_PROTOCOL", 8);

  TAsmSymbol* entry = current_asmdata->enter_plain_symbol_definition(
      protocol->type_info_symbol_name(objcclassrtti), AB_PRIVATE_EXTERN, AT_DATA,
      protocol_def != nullptr ? tpointerdef::shared_pointer_to(protocol_def) : void_pointer_type);
  // The run time finds the entry by walking its section, so the linker sees no reference to it and
  // must be told to keep it. The record needs no such option, since the entry's address of it
  // keeps it in. Both are weak so that duplicates from several modules merge.
  builder = objcnf_builder(ttcasmlistoptions{tcalo_new_section, tcalo_no_dead_strip, tcalo_weak});
  builder->add_item_value(tai_const::new_symbol_address(symbol), void_pointer_type);
  finish_data(builder, list, entry, void_pointer_type, sec_objc_protolist, "_OBJC_PROTOLIST", 8);
  return symbol;
}

// Methods and protocols are written before the record is opened. The record itself has no option
// against dead stripping: the category list of write_module_tables points to it and is kept.
void tobjcrttiwriter_nonfragile::write_category(TAsmList* list, tobjectdef* category, TAsmSymbol*& symbol,
                                                tdef*& record_def) {
  tobjectdef* extended = parent_class(category);
  // The class is referenced by symbol, so the linker resolves it, even when another module defines
  // it. Without an extended class the field is null.
  TAsmSymbol* class_symbol =
      extended != nullptr
          ? current_asmdata->reference_external_symbol(extended->type_info_symbol_name(objcclassrtti), AT_DATA)
          : nullptr;
  TAsmSymbol* instance_methods = write_method_list(list, category, false, true);
  TAsmSymbol* class_methods = write_method_list(list, category, true, true);
  TAsmSymbol* protocols = write_protocol_list(list, category->implemented_interfaces);
  ttai_typedconstbuilder* builder = objcnf_builder(ttcasmlistoptions{tcalo_new_section});
  open_record(builder, "$objc_nf_category$");
  add_name_pointer(builder, objc_name(category));
  add_address(builder, class_symbol);
  add_address(builder, instance_methods);
  add_address(builder, class_methods);
  add_address(builder, protocols);
  add_address(builder, nullptr);
  trecorddef* layout = builder->close_layout_record();
  // write_reference_list builds the same objcclassrtti name to refer to this record, so the two
  // have to stay equal.
  symbol = current_asmdata->enter_plain_symbol_definition(category->type_info_symbol_name(objcclassrtti), AB_LOCAL,
                                                          AT_DATA, layout);
  finish_data(builder, list, symbol, layout, sec_objc_const, "_OBJC_CATEGORY", 8);
  record_def = layout;
}

// Works in two passes. The first writes one pointer-sized variable per field that holds its
// offset, the second a list whose entries point to those variables. As the offset is read through
// the variable, the run time can move the fields when a superclass has grown.
TAsmSymbol* tobjcrttiwriter_nonfragile::write_ivars(TAsmList* list, tobjectdef* class_def) {
  const std::vector<tfieldvarsym*> fields = own_fields(class_def);
  std::vector<TAsmSymbol*> offsets;
  for (tfieldvarsym* field : fields) {
    pool_field_strings(field, 2009092301);
    // Protected and public fields can be used by subclasses in other modules, which need the
    // offset symbol at link time. For the remaining visibilities the symbol stays inside the
    // linked image.
    const bool seen_outside = field->visibility == vis_strictprotected || field->visibility == vis_protected ||
                              field->visibility == vis_public;
    // With a C prefix of "_", the field width of a class Shape gets "_OBJC_IVAR_$_Shape.width".
    // Code in other modules relies on this form.
    const shortstring name = shortstring(target_system.c_prefix.view()) + "OBJC_IVAR_$_" + objc_name(class_def) + "." +
                             field_name(field);
    TAsmSymbol* offset = current_asmdata->enter_plain_symbol_definition(
        name, seen_outside ? AB_GLOBAL : AB_PRIVATE_EXTERN, AT_DATA, ptr_uint_type);
    ttai_typedconstbuilder* builder = objcnf_builder(ttcasmlistoptions{tcalo_new_section});
    builder->add_item_value(tai_const::new_pointer_sized_value(field->field_offset), ptr_uint_type);
    finish_data(builder, list, offset, ptr_uint_type, sec_objc_const, "_OBJC_IVAR_OFFSETS", 8);
    // The vector runs parallel to fields: the second pass takes offsets[i] for fields[i].
    offsets.push_back(offset);
  }
  // A null result leaves the variable list field of the read-only part empty. The first pass has
  // written nothing in that case.
  if (fields.empty()) return nullptr;
  TAsmLabel* label = nullptr;
  current_asmdata->create_data_label(label);
  ttai_typedconstbuilder* builder =
      objcnf_builder(ttcasmlistoptions{tcalo_is_lab, tcalo_new_section, tcalo_no_dead_strip});
  // The layout depends on the number of fields, so the count is part of the record's name: three
  // fields give "$objc_nf_ivars$3".
  open_record(builder, (std::string("$objc_nf_ivars$") + std::to_string(fields.size())).c_str());
  // The run time steps through the list by this entry size. It comes from OBJC_IVAR in the binding
  // unit, so that type must match the five fields written per entry below: 3 * 8 + 2 * 4 = 32
  // bytes with 8-byte pointers.
  add_u32(builder, binding_type_size("OBJC_IVAR"));
  add_u32(builder, static_cast<std::int64_t>(fields.size()));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    tfieldvarsym* field = fields[i];
    add_address(builder, offsets[i]);
    add_var_name_pointer(builder, field_name(field));
    add_var_type_pointer(builder, field_encoding(field, 2009092301));
    add_u32(builder, objcnf_alignment_exponent(field->var_def->natural_alignment()));
    add_u32(builder, field->var_def->byte_size());
  }
  trecorddef* layout = builder->close_layout_record();
  finish_data(builder, list, label, layout, sec_objc_instance_vars, "_OBJC_INSTANCE_VARS", 8);
  return label;
}

// Called twice for each class, once for the metaclass and once for the class itself. The protocol
// list is passed in so that both parts share one copy.
TAsmSymbol* tobjcrttiwriter_nonfragile::write_class_ro_part(TAsmList* list, tobjectdef* class_def,
                                                            TAsmSymbol* protocols, bool metaclass) {
  // The bits add up: a root class declared in an implementation has 0x12, and its metaclass 0x13.
  std::int64_t flags = metaclass ? 1 : 0;
  if (class_def->parent == nullptr) flags |= 2;
  if (declared_in_implementation(class_def)) flags |= 0x10;
  std::int64_t instance_start;
  std::int64_t instance_size;
  // A metaclass adds no variables of its own, so its instances start and end at the same size.
  if (metaclass) {
    instance_size = instance_start = binding_type_size("OBJC_OBJECT");
  } else {
    instance_size = class_def->member_table->data_size;
    const std::vector<tfieldvarsym*> fields = own_fields(class_def);
    // The start is the offset of the first own field, which requires own_fields to return the
    // fields in layout order. With fields at 8 and 12 and a data size of 16, the start is 8 and
    // the size 16. Without own fields both are 16, which tells the run time that nothing has to
    // move.
    instance_start = fields.empty() ? instance_size : fields.front()->field_offset;
  }
  TAsmSymbol* methods = write_method_list(list, class_def, metaclass, false);
  // Skipped for the metaclass; otherwise the second call would define the offset symbols of the
  // same fields again.
  TAsmSymbol* ivars = metaclass ? nullptr : write_ivars(list, class_def);
  ttai_typedconstbuilder* builder = objcnf_builder(ttcasmlistoptions{tcalo_new_section});
  open_record(builder, "$objc_nf_class_ro_part$");
  add_u32(builder, flags);
  add_u32(builder, instance_start);
  add_u32(builder, instance_size);
  add_address(builder, nullptr);
  add_name_pointer(builder, objc_name(class_def));
  add_address(builder, methods);
  add_address(builder, protocols);
  add_address(builder, ivars);
  add_address(builder, nullptr);
  add_address(builder, nullptr);
  trecorddef* layout = builder->close_layout_record();
  // Two different names keep the read-only parts of class and metaclass apart, as both are derived
  // from the same definition.
  TAsmSymbol* symbol = current_asmdata->enter_plain_symbol_definition(
      class_def->type_info_symbol_name(metaclass ? objcmetarortti : objcclassrortti), AB_LOCAL, AT_DATA, layout);
  finish_data(builder, list, symbol, layout, sec_objc_const, "_OBJC_META_CLASS", 8);
  return symbol;
}

// Class and metaclass refer to each other, so both symbols are defined without a type before
// either record is filled. For Leaf, a child of Base, itself a child of Root, the metaclass points
// to Root's metaclass and then Base's metaclass, and the class points to Leaf's metaclass and then
// Base.
void tobjcrttiwriter_nonfragile::write_class(TAsmList* list, tobjectdef* class_def, TAsmSymbol*& symbol,
                                             tdef*& record_def) {
  // This builder does not ask for a new section, so the class record continues in the one the
  // metaclass record opens. The metaclass therefore has to be finished first, with nothing else
  // appended to the list in between.
  ttai_typedconstbuilder* class_builder = objcnf_builder(ttcasmlistoptions{});
  open_record(class_builder, "$objc_nf_class$");
  ttai_typedconstbuilder* meta_builder = objcnf_builder(ttcasmlistoptions{tcalo_new_section});
  open_record(meta_builder, "$objc_nf_meta_class$");

  TAsmSymbol* metaclass = nullptr;
  TAsmSymbol* class_ro = nullptr;
  TAsmSymbol* vtable = nullptr;
  TAsmSymbol* superclass = nullptr;
  trecorddef* meta_layout = nullptr;
  try {
    const TAsmsymbind binding = objcnf_class_binding(class_def);
    symbol = current_asmdata->enter_plain_symbol_definition(class_def->type_info_symbol_name(objcclassrtti), binding,
                                                            AT_DATA, nullptr);
    metaclass = current_asmdata->enter_plain_symbol_definition(
        class_def->type_info_symbol_name(objcmetartti), binding, AT_DATA, nullptr);

    tobjectdef* parent = class_def->parent;
    TAsmSymbol* super_metaclass = symbol;  // a root metaclass's superclass is its own class
    if (parent != nullptr) {
      superclass = current_asmdata->reference_external_symbol(parent->type_info_symbol_name(objcclassrtti), AT_DATA);
      super_metaclass =
          current_asmdata->reference_external_symbol(parent->type_info_symbol_name(objcmetartti), AT_DATA);
    }
    // The first field of a metaclass is the metaclass of the root, however deep the class lies.
    // For the root class itself it is its own address.
    tobjectdef* root = root_class(class_def);
    TAsmSymbol* root_metaclass =
        root == class_def
            ? metaclass
            : current_asmdata->reference_external_symbol(root->type_info_symbol_name(objcmetartti), AT_DATA);

    TAsmSymbol* protocols = write_protocol_list(list, class_def->implemented_interfaces);
    // The read-only parts go to the list while both records are still held in their builders, so
    // the data does not mix.
    TAsmSymbol* meta_ro = write_class_ro_part(list, class_def, protocols, true);
    class_ro = write_class_ro_part(list, class_def, protocols, false);
    vtable = objcnf_nil_vtable() ? nullptr : empty_vtable();

    add_address(meta_builder, root_metaclass);
    add_address(meta_builder, super_metaclass);
    add_address(meta_builder, empty_cache());
    add_address(meta_builder, vtable);
    add_address(meta_builder, meta_ro);
    meta_layout = meta_builder->close_layout_record();
  } catch (...) {
    // A missing type of the binding unit is fatal halfway through.
    free_object(class_builder);
    // Both builders still have an open record here. The guarded block ends before the first
    // finish_data, so a builder that was handed over there is not freed a second time.
    free_object(meta_builder);
    throw;
  }
  // Must stay ahead of the class record, which relies on the section opened here.
  finish_data(meta_builder, list, metaclass, meta_layout, sec_objc_data, "_OBJC_CLASS", 8);

  add_address(class_builder, metaclass);
  // Null for a root class, whereas the metaclass of a root class has the class itself as its
  // superclass.
  add_address(class_builder, superclass);
  add_address(class_builder, empty_cache());
  add_address(class_builder, vtable);
  add_address(class_builder, class_ro);
  trecorddef* layout = class_builder->close_layout_record();
  finish_data(class_builder, list, symbol, layout, sec_objc_data, "_OBJC_CLASS", 8);
  record_def = layout;
}

// Finds the classes or categories whose +load the run time has to call at start-up. The order of
// defs is kept.
std::vector<tobjectdef*> tobjcrttiwriter_nonfragile::classes_with_load_method(TKZList* defs) {
  std::vector<tobjectdef*> found;
  for (std::int32_t i = 0; i < defs->count; ++i) {
    auto* def = static_cast<tobjectdef*>(defs->item_at(i));
    // The table is searched by the upper-case name, as identifiers ignore case; the selector is
    // compared exactly further down.
    auto* sym = def->member_table != nullptr ? static_cast<tsym*>(def->member_table->find_plain(shortstring("LOAD")))
                                             : nullptr;
    // The kind has to be checked before the cast, since a field may bear the same name.
    if (sym == nullptr || sym->sym_kind != procsym) continue;
    auto* routines = static_cast<tprocsym*>(sym);
    bool has_load = false;
    for (std::int32_t j = 0; routines->overloads != nullptr && j < routines->overloads->item_count(); ++j) {
      auto* routine = static_cast<tprocdef*>(routines->overloads->item_at(j));
      // One overload is enough, but it must be a class method with the selector "load". An
      // instance method or a selector "load:" does not count. The nil test has to come before the
      // value is read.
      has_load = has_load || (routine != nullptr && routine->routine_options.contains(po_classmethod) &&
                              !routine->message_string.is_nil() && routine->message_string.value().view() == "load");
    }
    if (has_load) found.push_back(def);
  }
  return found;
}

// The list is a bare array of addresses without a count, as the run time takes the number from the
// size of the section. An empty list writes neither symbol nor section. Dead stripping has to be
// off because the section is the sole way to the array.
void tobjcrttiwriter_nonfragile::write_reference_list(TAsmList* list, const std::vector<tobjectdef*>& defs,
                                                      const char* name, TAsmSectiontype section) {
  if (defs.empty()) return;
  ttai_typedconstbuilder* builder = objcnf_builder(ttcasmlistoptions{tcalo_new_section, tcalo_no_dead_strip});
  tdef* array_def = tarraydef::shared_array_of(void_pointer_type, static_cast<asizeint>(defs.size()));
  builder->open_aggregate(array_def);
  // Classes and categories both define their record under the objcclassrtti name, so one loop
  // serves either kind.
  for (tobjectdef* def : defs)
    add_address(builder, current_asmdata->reference_external_symbol(def->type_info_symbol_name(objcclassrtti), AT_DATA));
  builder->close_aggregate(array_def);
  // The label prefix is put in front, so a prefix of "L" and the class list give
  // "L_OBJC_LABEL_CLASS_$".
  const shortstring symbol_name = shortstring(target_assembler.label_prefix.str()) + name;
  TAsmSymbol* symbol = current_asmdata->enter_plain_symbol_definition(symbol_name, AB_LOCAL, AT_DATA, array_def);
  finish_data(builder, list, symbol, array_def, section, symbol_name.str().c_str(), 8);
}

// With no classes and no categories nothing is written, unlike in the fragile writer, whose module
// information is written regardless.
void tobjcrttiwriter_nonfragile::write_module_tables(TAsmList* list) {
  if (class_defs->count == 0 && category_defs->count == 0) return;
  std::vector<tobjectdef*> classes;
  for (std::int32_t i = 0; i < class_defs->count; ++i) classes.push_back(static_cast<tobjectdef*>(class_defs->item_at(i)));
  std::vector<tobjectdef*> categories;
  for (std::int32_t i = 0; i < category_defs->count; ++i)
    categories.push_back(static_cast<tobjectdef*>(category_defs->item_at(i)));
  write_reference_list(list, classes, "_OBJC_LABEL_CLASS_$", sec_objc_classlist);
  // These classes are also in the full list above. The second list lets the run time set them up
  // at once, where the others can wait until they are first used.
  write_reference_list(list, classes_with_load_method(class_defs), "_OBJC_LABEL_NONLAZY_CLASS_$",
                       sec_objc_nlclasslist);
  write_reference_list(list, categories, "_OBJC_LABEL_CATEGORY_$", sec_objc_catlist);
  // The same selection for categories: one with its own +load is listed here in addition to the
  // category list.
  write_reference_list(list, classes_with_load_method(category_defs), "_OBJC_LABEL_NONLAZY_CATEGORY_$",
                       sec_objc_nlcatlist);
}

}  // namespace qxc
