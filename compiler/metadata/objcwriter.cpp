// The Objective-C string pools and references, the metadata entry of a
// module and the method and protocol lists both run-time ABIs share.
#include "metadata/objcwriter.h"

#include <cstring>
#include <string>
#include <vector>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "nodes/objcnodes.h"
#include "symbols/builtinsyms.h"
#include "symbols/objcdef.h"
#include "symbols/symmodule.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Moves a finished builder's data to the end of the list.
void objcwriter_append_data(TAsmList* target, TAsmList* data) {
  // The section count is transferred by hand and cleared in the source, so that after the call the
  // moved sections are counted once, in the target.
  target->section_count += data->section_count;
  data->section_count = 0;
  target->append_list(*data);
}

// Seals the builder's data under the symbol into the list and frees it.
void objcwriter_finish(ttai_typedconstbuilder* builder, TAsmList* target, TAsmSymbol* sym, tdef* def,
                       TAsmSectiontype section, const shortstring& section_name, std::int32_t alignment) {
  // The finalized data has to be moved into the target before the builder is freed. Callers hand
  // the builder over here and must not use it afterwards.
  objcwriter_append_data(target, builder->finalize_list(sym, def, section, section_name, alignment));
  free_object(builder);
}

// A record whose fields are laid out as C lays them out.
void objcwriter_open_record(ttai_typedconstbuilder* builder, const shortstring& name) {
  builder->open_layout_record(name, -1, 1, static_cast<std::int8_t>(target_system.default_alignment.record_align_min),
                              static_cast<std::int8_t>(target_system.default_alignment.max_c_record_align));
}

// Puts the element count into a record's type name: base "$objc_method_list$" with count 3 gives
// "$objc_method_list$3". Lists of different lengths are different layouts and so get different
// names.
shortstring objcwriter_counted_name(const char* base, std::int32_t count) {
  return shortstring(base) + shortstring(std::to_string(count));
}

// A definition without an external name gives an empty string rather than an error, so callers
// that build symbol names or pool keys from it must expect an empty part.
shortstring objcwriter_objc_name(tobjectdef* def) {
  return def->external_name.is_nil() ? shortstring() : def->external_name.value();
}

void objcwriter_add_u32(ttai_typedconstbuilder* builder, std::int64_t value) {
  builder->add_item_value(tai_const::new_int32(value), ulong_type);
}

// The pooled text's address typed as a character pointer.
void objcwriter_add_pooled(ttai_typedconstbuilder* builder, const shortstring& text, TConstPoolType pool,
                           TAsmSectiontype section) {
  // The pool reports a pointer to an array of exactly this text's length, which differs from text
  // to text. It is ignored here and the slot is typed as a plain character pointer, so a record's
  // field types do not depend on the strings it points to.
  tdef* pointer_def = nullptr;
  TAsmLabel* label = objc_pool_shortstring(text, pool, section, pointer_def);
  builder->add_item_value(tai_const::new_symbol_address(label), char_pointer_type);
}

// The byte size of a type of the binding unit "OBJC".
std::int64_t objcwriter_binding_type_size(const char* name) {
  ttypesym* sym = find_type_in_unit(shortstring("OBJC"), shortstring(name), true);
  // A name that yields no symbol, or a symbol without a type, gives size 0, and the method lists
  // would then carry 0 as their entry size.
  if (sym == nullptr || sym->type_def == nullptr) return 0;
  return sym->type_def->byte_size();
}

// The routine's selector (its message string).
shortstring objcwriter_selector(tprocdef* routine) {
  return routine->message_string.is_nil() ? shortstring() : routine->message_string.value();
}

// The encoding is built anew on each call and not cached. Pooling a method's strings and later
// adding their addresses both come through here, and they meet at the same pool entry because
// equal text gives an equal key.
shortstring objcwriter_method_encoding(tprocdef* routine) {
  std::string text;
  encode_objc_method_signature(text, routine);
  return shortstring(text);
}

// Pools a method's selector and type encoding.
void objcwriter_pool_method_strings(tprocdef* routine) {
  // Only the side effect on the pools matters, so the returned labels and the pointer type are
  // dropped. Doing this before a list's record is opened means that adding the addresses later
  // merely finds existing labels, instead of starting a second builder while the first is still
  // open.
  tdef* pointer_def = nullptr;
  objc_pool_shortstring(objcwriter_selector(routine), sp_objcvarnames, sec_objc_meth_var_names, pointer_def);
  objc_pool_shortstring(objcwriter_method_encoding(routine), sp_objcvartypes, sec_objc_meth_var_types,
                        pointer_def);
}

// The routines of the definition's method table that it declares itself.
template <typename Action>
void objcwriter_for_each_own_method(tobjectdef* def, Action action) {
  if (def->vmt_entries == nullptr) return;
  for (std::int32_t i = 0; i < def->vmt_entries->count; ++i) {
    auto* entry = static_cast<tvmtentry*>(def->vmt_entries->item_at(i));
    if (entry == nullptr || entry->routine == nullptr) continue;
    // The method table can also hold routines that belong to another definition, such as inherited
    // ones. Skipping them keeps a class's list to the methods it declares itself.
    if (entry->routine->owner_struct != def) continue;
    action(entry->routine);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// String pools and references

TAsmLabel* objc_pool_string(const char* text, std::int32_t length, TConstPoolType pool, TAsmSectiontype section,
                            tdef*& pointer_def) {
  // The entry's data field tells the two cases apart: null means the text was just inserted and
  // has no label yet, anything else is the label made earlier. The section argument therefore
  // counts only on a text's first use in a pool.
  THashSetItem* entry = current_asmdata->get_constant_pool(pool)->look_up_or_insert(text, length);
  // The array type has room for the terminating zero: "init" has length 4 and gets an array of 5
  // characters. The pointer type is set before the early return, so callers receive it for texts
  // already pooled as well.
  tdef* characters = tarraydef::shared_array_of(char_type, static_cast<asizeint>(length) + 1);
  pointer_def = tpointerdef::shared_pointer_to(characters);
  if (entry->data != nullptr) return static_cast<TAsmLabel*>(entry->data);
  TAsmLabel* label = nullptr;
  current_asmdata->create_data_label(label);
  ttai_typedconstbuilder* builder =
      typed_const_builder_class->create_builder(ttcasmlistoptions{tcalo_is_lab, tcalo_new_section});
  // The characters and their terminating zero, with the item's own zero after them.
  char* buffer = new char[static_cast<std::size_t>(length) + 2];
  // An empty text may come with a null pointer, which memcpy must not be given even for zero
  // bytes, so the copy is skipped and the buffer holds just its two zeros.
  if (length > 0) std::memcpy(buffer, text, static_cast<std::size_t>(length));
  buffer[length] = '\0';
  buffer[length + 1] = '\0';
  builder->open_aggregate(characters);
  // The length passed counts the terminating zero but not the extra one after it. For "init" the
  // buffer has 6 bytes and the item covers 5, which matches the array type.
  builder->add_item_value(tai_string::create_from_buffer(buffer, length + 1), characters);
  builder->close_aggregate(characters);
  // The label's own name serves as the section name, which gives each string a section of its own.
  // Characters need no more than byte alignment.
  objcwriter_finish(builder, current_asmdata->lists[al_objc_pools], label, characters, section, label->name_text(),
                    1);
  // Recording the label is what makes the next request for the same text return it instead of
  // writing a second copy.
  entry->data = label;
  return label;
}

TAsmLabel* objc_pool_shortstring(const shortstring& text, TConstPoolType pool, TAsmSectiontype section,
                                 tdef*& pointer_def) {
  const std::string_view bytes = text.view();
  return objc_pool_string(bytes.data(), static_cast<std::int32_t>(bytes.size()), pool, section, pointer_def);
}

// Fills the entry once; a null entry or one that already has a label is left alone, so code
// generation may call this at each use. The entry must come from a pool other than `string_pool`:
// there the data field holds the string's label, and storing the reference's label would overwrite
// it.
void objc_make_string_reference(THashSetItem* entry, TConstPoolType string_pool, TAsmSectiontype reference_section,
                                TAsmSectiontype string_section) {
  if (entry == nullptr || entry->data != nullptr) return;
  tdef* pointer_def = nullptr;
  TAsmLabel* string_label = objc_pool_string(static_cast<const char*>(entry->key), entry->key_length, string_pool,
                                             string_section, pointer_def);
  TAsmLabel* label = nullptr;
  current_asmdata->create_data_label(label);
  // The slot is marked against dead stripping, so the linker keeps it even where it sees no use of
  // it.
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder(
      ttcasmlistoptions{tcalo_is_lab, tcalo_new_section, tcalo_no_dead_strip});
  // The slot takes the exact pointer type the pool returned, a pointer to an array of the key's
  // length plus one, and the same type is used to seal the data.
  builder->add_item_value(tai_const::new_symbol_address(string_label), pointer_def);
  objcwriter_finish(builder, current_asmdata->lists[al_objc_pools], label, pointer_def, reference_section,
                    label->name_text(), 8);
  entry->data = label;
  // On the fragile run time the slot leads only to the class's name as text, which creates no
  // link-time dependency on the class. The lazy reference adds one: key "NSObject" gives
  // ".objc_class_name_NSObject". Selector references skip this, and the early return above keeps
  // it to one directive per entry.
  if (reference_section == sec_objc_cls_refs && !objc_nonfragile_targets.contains(target_system.system)) {
    std::string name(".objc_class_name_");
    name.append(static_cast<const char*>(entry->key), static_cast<std::size_t>(entry->key_length));
    current_asmdata->lists[al_pure_assembler]->append_item(tai_directive::create_with_text(asd_lazy_reference, name));
  }
}

// Works like the string reference, with the same fill-once rule, but the slot holds the address of
// the class symbol itself. The entry's key is not read here, so the caller must pass the class
// definition that belongs to the entry.
void objc_make_class_reference(THashSetItem* entry, tobjectdef* class_def) {
  if (entry == nullptr || entry->data != nullptr) return;
  TAsmSymbol* class_symbol =
      current_asmdata->reference_external_symbol(class_def->type_info_symbol_name(objcclassrtti), AT_DATA);
  TAsmLabel* label = nullptr;
  current_asmdata->create_data_label(label);
  ttai_typedconstbuilder* builder =
      typed_const_builder_class->create_builder(ttcasmlistoptions{tcalo_is_lab, tcalo_new_section});
  builder->add_item_value(tai_const::new_symbol_address(class_symbol), void_pointer_type);
  objcwriter_finish(builder, current_asmdata->lists[al_objc_pools], label, void_pointer_type, sec_objc_cls_refs,
                    label->name_text(), 8);
  entry->data = label;
}

// The key is the Objective-C name and not the definition, so two definitions with the same
// external name share one symbol, and protocols without an external name would all meet at the
// empty key.
TAsmSymbol* objc_lookup_protocol_symbol(tobjectdef* protocol) {
  const shortstring name = objcwriter_objc_name(protocol);
  const std::string_view bytes = name.view();
  return static_cast<TAsmSymbol*>(current_asmdata->get_constant_pool(sp_objcprotocolrefs)
                                      ->data_for_key(bytes.data(), static_cast<std::int32_t>(bytes.size())));
}

// Remembering a protocol again replaces the earlier symbol. The pool's data field is untyped; it
// is stored as a TAsmSymbol pointer because the lookup casts it back to exactly that.
void objc_remember_protocol_symbol(tobjectdef* protocol, TAsmSymbol* symbol) {
  const shortstring name = objcwriter_objc_name(protocol);
  const std::string_view bytes = name.view();
  current_asmdata->get_constant_pool(sp_objcprotocolrefs)
      ->look_up_or_insert(bytes.data(), static_cast<std::int32_t>(bytes.size()))
      ->data = symbol;
}

// ---------------------------------------------------------------------------
// The writer base

tobjcrttiwriter::tobjcrttiwriter(std::uint8_t is_nonfragile)
    : is_nonfragile(is_nonfragile),
      class_defs(create<TKZList>()),
      class_symbols(create<TKZList>()),
      class_record_defs(create<TKZList>()),
      category_defs(create<TKZList>()),
      category_symbols(create<TKZList>()),
      category_record_defs(create<TKZList>()) {}

tobjcrttiwriter::~tobjcrttiwriter() {
  for (TKZList* list :
       {class_defs, class_symbols, class_record_defs, category_defs, category_symbols, category_record_defs})
    free_object(list);
}

void tobjcrttiwriter::write_symtable_classes(TSymtable* table) {
  // A missing table or one without definitions counts as empty, so callers may pass either part of
  // a module unchecked.
  if (table == nullptr || table->definitions == nullptr) return;
  TAsmList* list = current_asmdata->lists[al_objc_data];
  for (std::int32_t i = 0; i < table->definitions->item_count(); ++i) {
    auto* def = static_cast<tdef*>(table->definitions->item_at(i));
    if (!is_objc_class_or_protocol_type(def)) continue;
    auto* object = static_cast<tobjectdef*>(def);
    // Every class and protocol is checked, each failure reported.
    if (!object->check_objc_compatible_types()) continue;
    // Protocols and external classes leave the loop only after the type check, so their errors are
    // still reported. A protocol is not written from here but on demand, when write_protocol_list
    // meets it among the adopted ones.
    if (object->object_kind != odt_objcclass || object->object_options.contains(oo_is_external)) continue;
    TAsmSymbol* symbol = nullptr;
    tdef* record_def = nullptr;
    if (object->object_options.contains(oo_is_classhelper)) {
      write_category(list, object, symbol, record_def);
      // The three lists grow in step: the same index in each gives the definition, its symbol and
      // its record type. Appending to one without the others would shift all later entries.
      category_defs->append(object);
      category_symbols->append(symbol);
      category_record_defs->append(record_def);
    } else {
      write_class(list, object, symbol, record_def);
      class_defs->append(object);
      class_symbols->append(symbol);
      class_record_defs->append(record_def);
    }
  }
}

// Goes over the methods twice. The first pass counts them and pools their strings, because the
// count goes into the record's name and header before the first entry; the second writes the
// entries.
TAsmSymbol* tobjcrttiwriter::write_method_list(TAsmList* list, tobjectdef* def, bool class_methods, bool category) {
  std::int32_t count = 0;
  objcwriter_for_each_own_method(def, [&](tprocdef* routine) {
    if (routine->routine_options.contains(po_classmethod) != class_methods) return;
    objcwriter_pool_method_strings(routine);
    ++count;
  });
  // Returning before a builder exists means an empty list leaves no data and nothing to free.
  if (count == 0) return nullptr;
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder(
      is_nonfragile != 0 ? ttcasmlistoptions{tcalo_new_section, tcalo_no_dead_strip}
                         : ttcasmlistoptions{tcalo_new_section});
  objcwriter_open_record(builder, objcwriter_counted_name("$objc_method_list$", count));
  // Both ABIs start with two 32-bit values here. The first is the size of one entry for the
  // non-fragile run time and 0 for the fragile one, the second is the count.
  objcwriter_add_u32(builder, is_nonfragile != 0 ? objcwriter_binding_type_size("OBJC_METHOD") : 0);
  objcwriter_add_u32(builder, count);
  objcwriter_for_each_own_method(def, [&](tprocdef* routine) {
    // This test must stay the same as in the counting pass, or the count written above would no
    // longer match the entries that follow.
    if (routine->routine_options.contains(po_classmethod) != class_methods) return;
    // Each method takes three pointers: selector, type encoding and code address. A list of 2
    // methods thus has 2 + 2 * 3 = 8 fields.
    objcwriter_add_pooled(builder, objcwriter_selector(routine), sp_objcvarnames, sec_objc_meth_var_names);
    objcwriter_add_pooled(builder, objcwriter_method_encoding(routine), sp_objcvartypes, sec_objc_meth_var_types);
    builder->add_item_value(tai_const::new_address_of_typed_named_symbol(routine->assembler_name(), AT_FUNCTION, 0),
                            code_pointer_type);
  });
  trecorddef* layout = builder->close_layout_record();
  const shortstring kind(class_methods ? "CLASS" : "INSTANCE");
  shortstring name;
  // A category's list is named after both the category and the class it extends. Instance methods
  // of "Extras" on "NSString" give "l_OBJC_$_CATEGORY_INSTANCE_METHODS_Extras_$_NSString", while
  // class methods of a class "Foo" give "l_OBJC_$_CLASS_METHODS_Foo".
  if (category) {
    tobjectdef* extended = parent_class(def);
    const shortstring extended_name = extended != nullptr ? objcwriter_objc_name(extended) : shortstring();
    name = shortstring("l_OBJC_$_CATEGORY_") + kind + "_METHODS_" + objcwriter_objc_name(def) + "_$_" + extended_name;
  } else {
    name = shortstring("l_OBJC_$_") + kind + "_METHODS_" + objcwriter_objc_name(def);
  }
  TAsmSymbol* symbol = current_asmdata->enter_plain_symbol_definition(name, AB_LOCAL, AT_DATA, layout);
  TAsmSectiontype section;
  const char* section_name;
  if (category) {
    section = class_methods ? sec_objc_cat_cls_meth : sec_objc_cat_inst_meth;
    section_name = class_methods ? "_OBJC_CAT_CLS_METH" : "_OBJC_CAT_INST_METH";
  } else {
    section = class_methods ? sec_objc_cls_meth : sec_objc_inst_meth;
    section_name = class_methods ? "_OBJC_CLS_METH" : "_OBJC_INST_METH";
  }
  objcwriter_finish(builder, list, symbol, layout, section, shortstring(section_name), 8);
  return symbol;
}

void tobjcrttiwriter::write_protocol_method_lists(TAsmList* list, tobjectdef* protocol,
                                                  TAsmSymbol*& required_instance, TAsmSymbol*& optional_instance,
                                                  TAsmSymbol*& required_class, TAsmSymbol*& optional_class) {
  TKZList* lists[4] = {create<TKZList>(), create<TKZList>(), create<TKZList>(), create<TKZList>()};
  // Here the owner of a routine is not compared with the protocol, unlike in write_method_list, so
  // each routine in the protocol's method table is described.
  if (protocol->vmt_entries != nullptr) {
    for (std::int32_t i = 0; i < protocol->vmt_entries->count; ++i) {
      auto* entry = static_cast<tvmtentry*>(protocol->vmt_entries->item_at(i));
      if (entry == nullptr || entry->routine == nullptr) continue;
      const bool class_method = entry->routine->routine_options.contains(po_classmethod);
      const bool optional = entry->routine->routine_options.contains(po_optional);
      // The index is built from two flags: a class method adds 2 and an optional one adds 1. A
      // required instance method lands in list 0 and an optional class method in list 3, the order
      // in which the results are assigned below.
      lists[(class_method ? 2 : 0) + (optional ? 1 : 0)]->append(entry->routine);
    }
  }
  required_instance = write_protocol_method_list(list, lists[0], false);
  optional_instance = write_protocol_method_list(list, lists[1], false);
  required_class = write_protocol_method_list(list, lists[2], true);
  optional_class = write_protocol_method_list(list, lists[3], true);
  for (TKZList* methods : lists) free_object(methods);
}

TAsmSymbol* tobjcrttiwriter::write_protocol_method_list(TAsmList* list, TKZList* methods, bool class_methods) {
  if (methods == nullptr || methods->count == 0) return nullptr;
  // The strings are pooled before the record is opened, for the same reason as in
  // write_method_list.
  for (std::int32_t i = 0; i < methods->count; ++i)
    objcwriter_pool_method_strings(static_cast<tprocdef*>(methods->item_at(i)));
  TAsmLabel* label = nullptr;
  current_asmdata->create_data_label(label);
  ttai_typedconstbuilder* builder =
      typed_const_builder_class->create_builder(ttcasmlistoptions{tcalo_is_lab, tcalo_new_section});
  objcwriter_open_record(builder, objcwriter_counted_name("$objc_cat_methods$", methods->count));
  // The fragile layout has no entry size and begins directly with the count, which differs from a
  // class's method list, where the first value is written for both ABIs.
  if (is_nonfragile != 0) objcwriter_add_u32(builder, objcwriter_binding_type_size("OBJC_METHOD"));
  objcwriter_add_u32(builder, methods->count);
  for (std::int32_t i = 0; i < methods->count; ++i) {
    auto* routine = static_cast<tprocdef*>(methods->item_at(i));
    objcwriter_add_pooled(builder, objcwriter_selector(routine), sp_objcvarnames, sec_objc_meth_var_names);
    objcwriter_add_pooled(builder, objcwriter_method_encoding(routine), sp_objcvartypes, sec_objc_meth_var_types);
    // A protocol has no code for its methods. The non-fragile entry still keeps the third pointer,
    // as null, so that it has the same shape as a class's method entry. Two methods give 2 + 2 * 3
    // = 8 fields there and 1 + 2 * 2 = 5 on the fragile run time.
    if (is_nonfragile != 0) builder->add_item_value(tai_const::new_null_pointer(), code_pointer_type);
  }
  trecorddef* layout = builder->close_layout_record();
  objcwriter_finish(builder, list, label, layout, class_methods ? sec_objc_cat_cls_meth : sec_objc_cat_inst_meth,
                    shortstring(class_methods ? "_OBJC_CAT_CLS_METH" : "_OBJC_CAT_INST_METH"), 8);
  return label;
}

TAsmSymbol* tobjcrttiwriter::write_protocol_list(TAsmList* list, TKZObjectList* implemented) {
  if (implemented == nullptr || implemented->item_count() == 0) return nullptr;
  const std::int32_t count = implemented->item_count();
  // The first pass writes the protocols that have no symbol yet. It runs before this list's
  // builder is created because write_protocol emits data of its own into the same assembler list.
  // A protocol that occurs twice is found by the lookup the second time.
  for (std::int32_t i = 0; i < count; ++i) {
    auto* item = static_cast<TImplementedInterface*>(implemented->item_at(i));
    tobjectdef* protocol = item->interface_def;
    if (protocol == nullptr || objc_lookup_protocol_symbol(protocol) != nullptr) continue;
    objc_remember_protocol_symbol(protocol, write_protocol(list, protocol));
  }
  // Every symbol is there before the list is begun.
  std::vector<TAsmSymbol*> symbols;
  symbols.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    auto* item = static_cast<TImplementedInterface*>(implemented->item_at(i));
    TAsmSymbol* symbol = item->interface_def != nullptr ? objc_lookup_protocol_symbol(item->interface_def) : nullptr;
    // The first pass skips an entry without a definition, and it ends up here, as does a protocol
    // whose writer returned no symbol. Both are reported as an internal error.
    if (symbol == nullptr) report_internal_error(2009091602);
    symbols.push_back(symbol);
  }
  TAsmLabel* label = nullptr;
  current_asmdata->create_data_label(label);
  ttai_typedconstbuilder* builder =
      typed_const_builder_class->create_builder(ttcasmlistoptions{tcalo_is_lab, tcalo_new_section});
  objcwriter_open_record(builder, objcwriter_counted_name("$objc_proto_list$", count));
  // The fragile layout has a null pointer in front of the count. The count is pointer-sized here,
  // not 32 bits as in the method lists. Two protocols give 1 + 1 + 2 = 4 fields on the fragile run
  // time and 3 on the other.
  if (is_nonfragile == 0) builder->add_item_value(tai_const::new_null_pointer(), void_pointer_type);
  builder->add_item_value(tai_const::new_pointer_sized_value(count), ptr_uint_type);
  for (TAsmSymbol* symbol : symbols) builder->add_item_value(tai_const::new_symbol_address(symbol), void_pointer_type);
  trecorddef* layout = builder->close_layout_record();
  objcwriter_finish(builder, list, label, layout, sec_objc_cat_cls_meth, shortstring("_OBJC_PROTOCOLLIST"), 8);
  return label;
}

// ---------------------------------------------------------------------------
// Helpers of the run-time ABIs' writers

void tobjcrttiwriter::finish_data(ttai_typedconstbuilder* builder, TAsmList* list, TAsmSymbol* symbol, tdef* def,
                                  TAsmSectiontype section, const char* section_name, std::int32_t alignment) {
  objcwriter_finish(builder, list, symbol, def, section, shortstring(section_name), alignment);
}

void tobjcrttiwriter::open_record(ttai_typedconstbuilder* builder, const char* name) {
  objcwriter_open_record(builder, shortstring(name));
}

void tobjcrttiwriter::add_u16(ttai_typedconstbuilder* builder, std::int64_t value) {
  builder->add_item_value(tai_const::new_int16(value), word_type);
}

void tobjcrttiwriter::add_u32(ttai_typedconstbuilder* builder, std::int64_t value) {
  objcwriter_add_u32(builder, value);
}

void tobjcrttiwriter::add_address(ttai_typedconstbuilder* builder, TAsmSymbol* symbol) {
  // Both cases use the same field type, so a record's layout does not change when an optional part
  // is absent.
  builder->add_item_value(symbol != nullptr ? tai_const::new_symbol_address(symbol) : tai_const::new_null_pointer(),
                          void_pointer_type);
}

void tobjcrttiwriter::add_name_pointer(ttai_typedconstbuilder* builder, const shortstring& name) {
  objcwriter_add_pooled(builder, name, sp_objcclassnames, sec_objc_class_names);
}

void tobjcrttiwriter::add_var_name_pointer(ttai_typedconstbuilder* builder, const shortstring& name) {
  // Method selectors and field names share this pool, so a field and a method both called "count"
  // point to one string. Class names go to a separate pool, and equal text there is a second copy.
  objcwriter_add_pooled(builder, name, sp_objcvarnames, sec_objc_meth_var_names);
}

void tobjcrttiwriter::add_var_type_pointer(ttai_typedconstbuilder* builder, const shortstring& encoding) {
  objcwriter_add_pooled(builder, encoding, sp_objcvartypes, sec_objc_meth_var_types);
}

shortstring tobjcrttiwriter::objc_name(tobjectdef* def) { return objcwriter_objc_name(def); }

tobjectdef* tobjcrttiwriter::parent_class(tobjectdef* def) {
  // Only a category that extends an object type is answered with the extended class. If the
  // extended definition is missing or of another kind, the category's own parent link is used
  // instead.
  if (def->object_options.contains(oo_is_classhelper) && def->extended_def != nullptr &&
      def->extended_def->def_kind == objectdef)
    return static_cast<tobjectdef*>(def->extended_def);
  return def->parent;
}

tobjectdef* tobjcrttiwriter::root_class(tobjectdef* def) {
  // Follows the plain parent links and does not go through parent_class, so for a category it
  // climbs the category's own ancestors and not those of the extended class. The definition must
  // not be null.
  tobjectdef* root = def;
  while (root->parent != nullptr) root = root->parent;
  return root;
}

bool tobjcrttiwriter::declared_in_implementation(tobjectdef* def) {
  if (def->owner == nullptr || def->owner->table_kind != staticsymtable) return false;
  tsymbolmodule* module = owning_module_of_symtable(def->owner);
  // Being in a static symbol table is not enough, since the module that owns it may be a program;
  // only a module that is not a program has an implementation part in this sense.
  return module != nullptr && !module->is_program_module();
}

std::int64_t tobjcrttiwriter::binding_type_size(const char* name) { return objcwriter_binding_type_size(name); }

std::vector<tfieldvarsym*> tobjcrttiwriter::own_fields(tobjectdef* def) {
  std::vector<tfieldvarsym*> fields;
  if (def->member_table == nullptr || def->member_table->symbols == nullptr) return fields;
  for (std::int32_t i = 0; i < def->member_table->symbols->item_count(); ++i) {
    auto* entry = static_cast<TSymEntry*>(def->member_table->symbols->item_at(i));
    // The member table also holds symbols that are not fields, and these are passed over.
    // Inherited fields do not appear because only the class's own table is read.
    if (entry != nullptr && entry->is_a(tfieldvarsym::static_class())) fields.push_back(static_cast<tfieldvarsym*>(entry));
  }
  return fields;
}

shortstring tobjcrttiwriter::field_name(tfieldvarsym* field) {
  // Falls back to the lookup name when no copy of the spelling in the source was kept.
  return field->source_name_copy.is_nil() ? field->lookup_name() : field->source_name();
}

shortstring tobjcrttiwriter::field_encoding(tfieldvarsym* field, std::int32_t failure) {
  std::string encoding;
  tdef* failing = nullptr;
  // Classes with types that cannot be encoded were already reported and left out by
  // write_symtable_classes, so a failure at this point is an internal error. The caller's number
  // tells which use of the helper it came from.
  if (!encode_objc_type_string(field->var_def, encoding, failing)) report_internal_error(failure);
  return shortstring(encoding);
}

void tobjcrttiwriter::pool_field_strings(tfieldvarsym* field, std::int32_t failure) {
  // The encoding is computed first so that a failure is reported before the field's name has been
  // pooled.
  const shortstring encoding = field_encoding(field, failure);
  tdef* pointer_def = nullptr;
  objc_pool_shortstring(field_name(field), sp_objcvarnames, sec_objc_meth_var_names, pointer_def);
  objc_pool_shortstring(encoding, sp_objcvartypes, sec_objc_meth_var_types, pointer_def);
}

// ---------------------------------------------------------------------------
// The module's metadata

void write_objc_metadata(TSymtable* interface_table, TSymtable* implementation_table) {
  if (!current_settings.mode_switches.contains(m_objectivec1)) return;
  ttai_typedconstbuilder* builder =
      typed_const_builder_class->create_builder(ttcasmlistoptions{tcalo_new_section, tcalo_no_dead_strip});
  // The image information is a single 64-bit zero, aligned to 8 bytes. It is written even if
  // neither table defines a class, and marked against dead stripping.
  builder->add_item_value(tai_const::new_int64(0), int64_type);
  TAsmSymbol* info = current_asmdata->enter_plain_symbol_definition(
      shortstring(target_assembler.label_prefix.str()) + "_OBJC_IMAGE_INFO", AB_LOCAL, AT_DATA, int64_type);
  objcwriter_finish(builder, current_asmdata->lists[al_objc_data], info, int64_type, sec_objc_image_info,
                    shortstring("_OBJC_IMAGE_INFO"), 8);
  tobjcrttiwriter* writer = nullptr;
  // The target system alone decides the ABI, so one module gets its metadata from one writer and
  // the two layouts are not mixed.
  if (objc_nonfragile_targets.contains(target_system.system))
    writer = create<tobjcrttiwriter_nonfragile>();
  else
    writer = create<tobjcrttiwriter_fragile>();
  try {
    // The interface table comes first, so its classes and categories precede those of the
    // implementation in the writer's lists. The module tables have to come last, when both calls
    // have filled these lists.
    writer->write_symtable_classes(interface_table);
    writer->write_symtable_classes(implementation_table);
    writer->write_module_tables(current_asmdata->lists[al_objc_data]);
  } catch (...) {
    // A missing type of the binding unit is fatal halfway through.
    free_object(writer);
    // The exception is passed on unchanged once the writer and its lists are released; data
    // already appended to the assembler lists is not taken back.
    throw;
  }
  free_object(writer);
}

}  // namespace qxc
