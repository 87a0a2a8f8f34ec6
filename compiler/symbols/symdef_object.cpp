// Object, class and interface types: construction, parents and the hidden
// virtual-method-table field, slot offsets, copies, references and entry 48,
// and the implemented-interface records a class keeps.
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "optimise/wpobase.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Holds the whole life of an object type: building it or loading it from a unit file, taking over
// the parent's layout, adding the hidden table pointer, copying, and writing it back. Loading
// happens in two stages: load_own_parts reads plain values and references in the order in which
// write_to_unit_file wrote them, and resolve_reference_records later turns the references into
// pointers. Only then are the parent and a copy's member table in place, and the well-known
// classes are entered in the globals below. The object kind decides which parts a type has and how
// large its values are.
tobjectdef* class_tobject_type = nullptr;
tobjectdef* interface_iunknown_type = nullptr;
tobjectdef* interface_idispatch_type = nullptr;
tobjectdef* objc_protocol_class_type = nullptr;
tobjectdef* java_jlobject_type = nullptr;
tobjectdef* java_jlthrowable_type = nullptr;
tobjectdef* java_base_record_type = nullptr;
tobjectdef* java_ansistring_class_type = nullptr;
tobjectdef* java_shortstring_class_type = nullptr;
tobjectdef* java_jlenum_type = nullptr;
tobjectdef* java_enumset_type = nullptr;
tobjectdef* java_bitset_type = nullptr;
tobjectdef* java_base_procvar_type = nullptr;

TSymtable* object_parent_member_table(TSymtable* member_table) {
  // The cast below needs a table that belongs to an object type; anything else has no parent
  // table.
  if (member_table == nullptr || member_table->table_kind != ObjectSymtable || member_table->owning_def == nullptr ||
      !member_table->owning_def->is_a(tobjectdef::static_class()))
    return nullptr;
  // ancestor_def looks a parent up from its reference if need be, so this also works on a loaded
  // type whose references are still open.
  tdef* parent = static_cast<tobjectdef*>(member_table->owning_def)->ancestor_def();
  return parent == nullptr ? nullptr : static_cast<tobjectdef*>(parent)->member_table;
}

// register_well_known_class fills only pointers that are null. Without this reset they would go on
// pointing at earlier definitions, and new ones would not be taken.
void forget_well_known_definitions() {
  for (tobjectdef** known :
       {&class_tobject_type, &interface_iunknown_type, &interface_idispatch_type, &objc_protocol_class_type,
        &java_jlobject_type, &java_jlthrowable_type, &java_base_record_type, &java_ansistring_class_type,
        &java_shortstring_class_type, &java_jlenum_type, &java_enumset_type, &java_bitset_type,
        &java_base_procvar_type})
    *known = nullptr;
  guid_record_type = nullptr;
  jmp_buf_record_type = nullptr;
  exception_address_record_type = nullptr;
  java_jlstring_type = nullptr;
  for (tdef** objc : {&objc_class_pointer_type, &objc_super_pointer_type, &objc_id_type, &objc_sel_type,
                      &objc_object_type, &objc_fast_enumeration_protocol_type, &objc_fast_enumeration_state_type})
    *objc = nullptr;
}

namespace {

tobjectdef* construct_objectdef(tobjecttyp kind, const shortstring& name, tobjectdef* parent, bool register_now) {
  return create<tobjectdef>(kind, name, parent, register_now);
}
tobjectdef* load_objectdef(Tcompilerqxufile& f) { return create<tobjectdef>(f); }

shortstring text_of(const pshortstring& s) { return s.is_nil() ? shortstring() : s.value(); }

bool kind_in(tobjecttyp kind, std::initializer_list<tobjecttyp> kinds) {
  for (tobjecttyp k : kinds)
    if (k == kind) return true;
  return false;
}

// These kinds have a GUID and its text in their unit file entry, and get no table pointer field.
// Changing the list changes the file layout.
bool is_guid_kind(tobjecttyp kind) { return kind_in(kind, {odt_interfacecom, odt_interfacecorba, odt_dispinterface}); }

bool has_interface_list(tobjecttyp kind) {
  // Loading reads an interface count for exactly these kinds, while writing puts one out whenever
  // the list exists. The two agree because both constructors create the list for these kinds, even
  // when it stays empty.
  return kind_in(kind, {odt_class, odt_objcclass, odt_objcprotocol, odt_javaclass, odt_interfacejava});
}

// Values of these kinds are pointers to instances.
bool is_reference_kind(tobjecttyp kind) {
  // byte_size and natural_alignment go by this list. A kind outside it, such as odt_object, is
  // measured by its member table instead.
  return kind_in(kind, {odt_class, odt_interfacecom, odt_interfacecorba, odt_dispinterface, odt_objcclass,
                        odt_objcprotocol, odt_helper, odt_javaclass, odt_interfacejava});
}

// Interfaces and the foreign class models lay out no instance of their own.
bool lacks_instance_layout(tobjecttyp kind) {
  return kind_in(kind, {odt_interfacecom, odt_interfacecorba, odt_dispinterface, odt_objcclass, odt_objcprotocol,
                        odt_javaclass, odt_interfacejava});
}

// The size of the untyped pointer or of the code pointer; the build's pointer
// size while the built-in types do not exist.
std::int64_t size_of_pointer(tdef* pointer_type) {
  return pointer_type != nullptr ? static_cast<std::int64_t>(pointer_type->byte_size()) : build_pointer_size;
}

tvmtentry* vmt_entry_at(TKZList* entries, std::int32_t i) { return static_cast<tvmtentry*>(entries->item_at(i)); }

void free_vmt_entries(TKZList*& entries) {
  if (entries == nullptr) return;
  // The list holds bare pointers, so the entries are deleted one by one before it. The reference
  // parameter lets the owner's pointer become null as well.
  for (std::int32_t i = 0; i < entries->count; ++i) delete vmt_entry_at(entries, i);
  free_and_nil(entries);
}

// oo_has_vmt is not among these because set_parent treats it on its own, together with the field
// it stands for.
const tobjectoption inherited_options[] = {oo_has_virtual,         oo_has_private,     oo_has_protected,
                                           oo_has_strictprivate,   oo_has_strictprotected,
                                           oo_has_constructor,     oo_has_destructor,  oo_can_have_published};

}  // namespace

const tobjectdef_class tobjectdef_record{tobjectdef::static_class(), construct_objectdef, load_objectdef};
const tobjectdef_class* cobjectdef = &tobjectdef_record;

// ---------------------------------------------------------------------------
// TImplementedInterface

TImplementedInterface::TImplementedInterface(tobjectdef* implemented) : interface_def(implemented) {}

// A record from a unit file knows only references; the interface and the symbol come with
// resolve_reference_records.
TImplementedInterface::TImplementedInterface(const tderef& interface_ref, const tderef& symbol_ref)
    : interface_def_ref(interface_ref), implementing_symbol_ref(symbol_ref) {}

TImplementedInterface::~TImplementedInterface() {
  if (name_mappings != nullptr) {
    // The mapped names are heap short strings of their own.
    for (std::int32_t i = 0; i < name_mappings->item_count(); ++i)
      delete static_cast<pshortstring*>(name_mappings->item_at(i));
    free_and_nil(name_mappings);
  }
  // This list does not own its routines, so they outlive it.
  free_and_nil(routines);
}

std::int32_t TImplementedInterface::effective_offset() {
  // An offset of -1 means not yet settled. If a field implements the interface, the field's place
  // is the answer: -1 with a field at 24 gives 24, while -1 without a field stays -1.
  if (interface_offset == -1 && (entry_type == etFieldValue || entry_type == etFieldValueClass) &&
      implementing_field != nullptr)
    return static_cast<std::int32_t>(implementing_field->field_offset);
  return interface_offset;
}

void TImplementedInterface::build_reference_records() {
  interface_def_ref.record_target(interface_def);
  implementing_symbol_ref.record_target(implementing_symbol);
}

void TImplementedInterface::resolve_reference_records() {
  interface_def = resolve_reference<tobjectdef>(interface_def_ref);
  implementing_symbol = resolve_reference<tsym>(implementing_symbol_ref);
}

void TImplementedInterface::add_name_mapping(const shortstring& method_name, const shortstring& target_name) {
  if (name_mappings == nullptr) name_mappings = create<TKZHashList>();
  // The string is allocated here and belongs to this record; the destructor deletes it.
  name_mappings->add_named(method_name, new pshortstring(target_name.view()));
}

shortstring TImplementedInterface::find_name_mapping(const shortstring& method_name) {
  if (name_mappings == nullptr) return shortstring();
  auto* target = static_cast<pshortstring*>(name_mappings->find_by_name(method_name));
  // An empty result means that there is no mapping.
  return target != nullptr ? target->value() : shortstring();
}

void TImplementedInterface::add_routine(tprocdef* routine) {
  if (routines == nullptr) routines = create<TKZObjectList>(false);
  routines->append(routine);
}

bool TImplementedInterface::shares_method_prefix(TImplementedInterface* other, std::int32_t& count) {
  // This return leaves count untouched, unlike the later ones, which set it first.
  if (entry_type != etStandard || other->entry_type != etStandard || routines == nullptr ||
      other->routines == nullptr)
    return false;
  count = 0;
  // A longer list cannot start the other.
  if (routines->item_count() > other->routines->item_count()) return false;
  for (std::int32_t i = 0; i < routines->item_count(); ++i)
    if (routines->item_at(i) != other->routines->item_at(i)) return false;
  count = routines->item_count();
  return true;
}

// ---------------------------------------------------------------------------
// tobjectdef

tobjectdef::tobjectdef(tobjecttyp kind, const shortstring& name, tobjectdef* parent_def, bool register_now)
    : tabstractrecorddef(name, objectdef, register_now), vmt_entries(create<TKZList>()), object_kind(kind) {
  // The mark goes to the tables above this type; a type without an owner has none to mark.
  if (kind == odt_helper && owner != nullptr) owner->set_option_upwards(sto_has_helper);
  // The table must exist before set_parent runs, which adds the parent's size to it and stops
  // early without one.
  member_table = create<tObjectSymtable>(this, name.view(), current_settings.record_packing,
                                         static_cast<std::uint8_t>(current_settings.alignment.record_align_min),
                                         static_cast<std::uint8_t>(current_settings.alignment.max_c_record_align));
  set_parent(parent_def);
  if (is_guid_kind(kind)) prepare_guid();
  if (has_interface_list(kind)) implemented_interfaces = TKZObjectList::construct_owning();
}

// This class's destructor does not run when loading fails: its parts are
// freed before the failure passes on.
tobjectdef::tobjectdef(Tcompilerqxufile& f) : tabstractrecorddef(objectdef, f), vmt_entries(create<TKZList>()) {
  try {
    load_own_parts(f);
  } catch (...) {
    // The parts may be half built here; free_own_parts copes with those that are still null.
    free_own_parts();
    throw;
  }
}

void tobjectdef::load_own_parts(Tcompilerqxufile& f) {
  // Each read matches a write in write_to_unit_file. A field added, dropped or moved in one place
  // needs the same change in the other, or everything after it is misread.
  object_kind = static_cast<tobjecttyp>(f.read_uint8());
  helper_kind = static_cast<thelpertype>(f.read_uint8());
  const shortstring external = f.read_shortstring();
  if (!external.empty()) external_name = pshortstring(external.view());
  // These sizes and alignments stand in the entry of a copy too. They are read in any case to keep
  // the position in the file, and then dropped for a copy.
  const std::int64_t data_size = f.read_target_sizeint();
  const std::int64_t padding_size = f.read_uint16();
  const std::uint8_t field_alignment = f.read_uint8();
  const std::uint8_t record_alignment = f.read_uint8();
  const std::uint8_t record_align_min = f.read_uint8();
  const bool copy = options.contains(df_copied_def);
  // A copy takes its original's table when its references are resolved.
  if (!copy) {
    // The zeros are only placeholders; the values from the file replace them in the next lines.
    member_table = create<tObjectSymtable>(this, text_of(record_source_name).view(), 0, 0, 0);
    member_table->store_record_size(data_size);
    member_table->padding_size = padding_size;
    member_table->field_alignment = field_alignment;
    member_table->record_alignment = record_alignment;
    member_table->record_align_min = record_align_min;
  }
  vmt_field_ref = f.read_reference();
  parent_ref = f.read_reference();
  if (is_guid_kind(object_kind)) {
    guid = new tguid(f.read_guid());
    guid_text = pshortstring(f.read_shortstring().view());
  }
  abstract_method_count = f.read_int32();
  // Only a helper has this reference in the file, so the kind must have been read before.
  if (object_kind == odt_helper) extended_def_ref = f.read_reference();
  const std::int32_t entry_count = f.read_int32();
  // The error test ends the loop when the file is cut short, instead of adding entries up to a
  // count that may be damaged.
  for (std::int32_t i = 0; i < entry_count && !f.error; ++i) {
    auto* entry = new tvmtentry;
    entry->routine_ref = f.read_reference();
    entry->visibility = static_cast<tvisibility>(f.read_uint8());
    // The order matters: an entry's index becomes its routine's slot number when the references
    // are resolved.
    vmt_entries->append(entry);
  }
  if (has_interface_list(object_kind)) {
    implemented_interfaces = TKZObjectList::construct_owning();
    const std::int32_t interface_count = f.read_int32();
    for (std::int32_t i = 0; i < interface_count && !f.error; ++i) {
      // Two statements fix the order of the reads. As arguments of one call they could be
      // evaluated in either order.
      const tderef interface_ref = f.read_reference();
      const tderef symbol_ref = f.read_reference();
      auto* entry = cimplementedinterface->load(interface_ref, symbol_ref);
      entry->interface_offset = f.read_int32();
      entry->entry_type = static_cast<tinterfaceentrytype>(f.read_uint8());
      implemented_interfaces->append(entry);
    }
  }
  if (copy) {
    cloned_def_ref = f.read_reference();
    read_target_extra(f);
  } else {
    read_target_extra(f);
    // The members stand after this type's own entry, so they can be read only once the extra part
    // is done.
    member_table->load_from_unit_file(f);
  }
  spare_flag = false;
}

tobjectdef::~tobjectdef() { free_own_parts(); }

void tobjectdef::free_own_parts() {
  // The table may be shared with copies of this type, so it is released and not deleted outright.
  TSymtable::release(member_table);
  member_table = nullptr;
  delete guid;
  guid = nullptr;
  free_and_nil(implemented_interfaces);
  free_vmt_entries(vmt_entries);
  delete[] static_call_info;
  static_call_info = nullptr;
}

tobjectdef* tobjectdef::construct(tobjecttyp kind, const shortstring& name, tobjectdef* parent_def,
                                  bool register_now) {
  return cobjectdef->construct(kind, name, parent_def, register_now);
}

void tobjectdef::set_parent(tobjectdef* new_parent) {
  // A parent is set once; later calls change nothing.
  if (parent != nullptr || new_parent == nullptr) return;
  parent = new_parent;
  for (tobjectoption option : inherited_options)
    if (new_parent->object_options.contains(option)) object_options.include(option);
  // Counting starts from the abstract methods that the parent leaves open.
  abstract_method_count = new_parent->abstract_method_count;
  // Other kinds, interfaces among them, take over the options and the count but no instance
  // layout.
  if (!kind_in(object_kind, {odt_class, odt_object, odt_objcclass, odt_javaclass})) return;
  tabstractrecordsymtable* own = member_table;
  tabstractrecordsymtable* inherited = new_parent->member_table;
  if (own == nullptr || inherited == nullptr) return;
  // The own members follow the inherited ones.
  std::int64_t size = own->data_size + inherited->data_size;
  // The parent's alignment replaces the own one, since the inherited part comes first in the
  // instance.
  own->record_alignment = inherited->record_alignment;
  if (own->field_alignment_mode == -1 && inherited->field_alignment_mode == -1)
    own->field_alignment = inherited->field_alignment;
  // The padding at the end of an Objective-C parent is given back: a parent of 24 bytes with 4 of
  // padding adds only 20.
  if (object_kind == odt_objcclass) size -= inherited->padding_size;
  // Both instances would start with a table pointer: the one is shared.
  if (object_options.contains(oo_has_vmt) && new_parent->object_options.contains(oo_has_vmt))
    size -= build_pointer_size;
  // For example, an own part of 16 bytes and a parent of 24, both with a table pointer of 8, give
  // 16 + 24 - 8 = 32.
  own->store_record_size(size);
  // The parent's field serves this type too, so no second one is inserted. An odt_class gets the
  // option even from a parent without it, and vmt_field can then be null.
  if (new_parent->object_options.contains(oo_has_vmt) || object_kind == odt_class) {
    vmt_field = new_parent->vmt_field;
    object_options.include(oo_has_vmt);
  }
}

void tobjectdef::prepare_guid() {
  // Existing values are kept, so calling this again does no harm.
  if (guid == nullptr) guid = new tguid{};
  if (guid_text.is_nil()) guid_text = pshortstring(std::string_view());
}

void tobjectdef::insert_vmt_field() {
  if (is_guid_kind(object_kind) || kind_in(object_kind, {odt_objcclass, odt_objcprotocol, odt_javaclass, odt_interfacejava}))
    return;
  // The option may also come from set_parent. Either way a pointer field is already accounted for,
  // and a second one would shift the layout.
  if (object_options.contains(oo_has_vmt)) {
    report_internal_error(12345);
    return;
  }
  tabstractrecordsymtable* table = member_table;
  std::int64_t size = table->data_size;
  // The new field starts at the rounded size: 13 with a field alignment of 4 becomes 16. Where
  // proper alignment is required, a size of 12 stays 12 here and then becomes 16 for a pointer of
  // 8 bytes.
  if (table->field_alignment > 1) size = align_up_int64(size, table->field_alignment);
  // On such targets the pointer must lie on its own alignment; placing the
  // field below raises the record alignment to match.
  if (target_system.flags.contains(tf_requires_proper_alignment)) size = align_up_int64(size, build_pointer_size);
  table->store_record_size(size);
  // The record's name is part of the field's name: "TFOO" gives "_vptr$TFOO".
  tfieldvarsym* field = tfieldvarsymclass->construct(shortstring("_vptr$") + text_of(record_name), vs_value,
                                                     void_pointer_type, tvaroptions());
  hide_symbol(field);
  table->insert_symbol(field, true);
  // The field gets its place from the size stored above, so the rounding has to be finished by
  // now.
  table->insert_field(field, vis_hidden);
  vmt_field = field;
  object_options.include(oo_has_vmt);
}

std::int64_t tobjectdef::vmt_field_offset() {
  // Zero is also a valid offset, so the result alone does not tell whether there is a field.
  if (lacks_instance_layout(object_kind) || vmt_field == nullptr) return 0;
  const std::int64_t offset = vmt_field->field_offset;
  // A bit-packed table counts offsets in bits: 64 there means byte 8.
  return member_table != nullptr && member_table->uses_bit_packing() ? offset / 8 : offset;
}

std::int32_t tobjectdef::virtual_slot_byte_offset(std::int32_t slot) {
  // The header is made of data pointers and the slots of code pointers, and their sizes may differ
  // by target. With 8 bytes for both, slot 2 lies at 12 * 8 + 2 * 8 = 112 in a class, at 3 * 8 +
  // 16 = 40 in an old-style object and at 16 in an interface.
  const std::int64_t p = size_of_pointer(void_pointer_type);
  const std::int64_t c = size_of_pointer(code_pointer_type);
  switch (object_kind) {
    // The class table's header holds twelve pointer-sized fields before the
    // methods; that of an old-style object three.
    case odt_class:
      return static_cast<std::int32_t>(12 * p + slot * c);
    case odt_interfacecom:
    case odt_interfacecorba:
    case odt_dispinterface:
      return static_cast<std::int32_t>(slot * c);
    case odt_objcclass:
    case odt_objcprotocol:
    case odt_helper:
      // For these kinds the result is the same for every slot, so it must not be used to tell
      // methods apart.
      return 0;
    case odt_javaclass:
    case odt_interfacejava:
      return -1;
    default:
      return static_cast<std::int32_t>(3 * p + slot * c);
  }
}

shortstring tobjectdef::vmt_assembler_name() {
  // The message does not end the call; a name is composed and returned all the same.
  if (!object_options.contains(oo_has_vmt)) emit_message1(parser_n_object_no_vmt, text_of(record_source_name).view());
  return compose_assembler_name("VMT", owner, text_of(record_name));
}

shortstring tobjectdef::vmt_layout_record_name() { return shortstring("$vmtdef$") + mangling_type_name(); }

trecorddef* tobjectdef::vmt_layout_record_def() {
  TSymtable* unit_table = enclosing_unit_table(owner);
  // The key must go through the same conversion as names in the symbol tables, or find_plain would
  // miss the record.
  const shortstring key = symbol_lookup_name(vmt_layout_record_name());
  TSymEntry* found = unit_table != nullptr ? unit_table->find_plain(key) : nullptr;
  // The compiler's records of a unit go to its implementation table once
  // that exists, also for a type of its interface.
  if (found == nullptr && unit_table != nullptr) {
    // The implementation table is searched before the interface table, the table already searched
    // is skipped, and a missing module leaves nothing more to search.
    tsymbolmodule* module = owning_module_of_symtable(unit_table);
    for (TSymtable* table : {module != nullptr ? module->implementation_symtable : nullptr,
                             module != nullptr ? module->interface_symtable : nullptr})
      if (found == nullptr && table != nullptr && table != unit_table) found = table->find_plain(key);
  }
  if (found == nullptr || !found->is_a(ttypesym::static_class()) ||
      static_cast<ttypesym*>(found)->type_def == nullptr ||
      static_cast<ttypesym*>(found)->type_def->def_kind != recorddef) {
    // The record must have been made before anyone asks for it, so its absence is an internal
    // error and the caller gets null.
    report_internal_error(2015052501);
    return nullptr;
  }
  return static_cast<trecorddef*>(static_cast<ttypesym*>(found)->type_def);
}

// The search goes from this type upwards, so the nearest destructor wins. It follows parent
// directly and does not look up a parent that is still only a reference.
tprocdef* tobjectdef::locate_destructor() {
  for (tobjectdef* def = this; def != nullptr; def = def->parent)
    if (tprocdef* found = def->find_member_routine_of_kind(potype_destructor)) return found;
  return nullptr;
}

bool tobjectdef::has_interface_entries() {
  // An empty list does not count, since class kinds have one from the start; an interface of any
  // ancestor does.
  for (tobjectdef* def = this; def != nullptr; def = def->parent)
    if (def->implemented_interfaces != nullptr && def->implemented_interfaces->item_count() > 0) return true;
  return false;
}

bool tobjectdef::members_need_management() { return member_table->contents_need_management(); }

// The counter is raised first, so the first number handed out is one above its starting value.
std::int32_t tobjectdef::next_dispatch_id() { return ++last_dispatch_id; }

// ---------------------------------------------------------------------------
// Whole-program records.  Each flag keeps the type out of its list after
// the first time; without a module nothing is recorded.

namespace {

tunitwpoinfobase* current_wpo_info() {
  tsymbolmodule* module = symbol_module();
  return module == nullptr ? nullptr : module->wpo_info;
}

}  // namespace

void tobjectdef::record_class_instantiation() {
  tunitwpoinfobase* info = current_wpo_info();
  // The flag is set only when there is somewhere to record, so a call without a module does not
  // use up the one chance.
  if (info == nullptr || created_recorded) return;
  created_recorded = true;
  info->add_created_class(this);
}

void tobjectdef::record_classref_instantiation() {
  tunitwpoinfobase* info = current_wpo_info();
  if (info == nullptr || classref_created_recorded) return;
  classref_created_recorded = true;
  info->add_classref_created_class(this);
}

void tobjectdef::record_vmt_reference() {
  tunitwpoinfobase* info = current_wpo_info();
  // A class already recorded as created needs no entry as merely referenced. In the opposite order
  // it ends up in both lists.
  if (info == nullptr || created_recorded || vmt_reference_recorded) return;
  vmt_reference_recorded = true;
  info->add_vmt_referenced_class(this);
}

void tobjectdef::record_called_vmt_entry(std::int32_t slot) {
  if (object_kind != odt_class && object_kind != odt_object) return;
  tunitwpoinfobase* info = current_wpo_info();
  if (info == nullptr) return;
  // No flag guards this one, because calls for different slots of the same type each have to be
  // passed on.
  info->add_called_vmt_entry(this, vmt_assembler_name(), vmt_entries->count, slot);
}

// Unlike a plain read of parent, this can change the type: the looked-up parent is kept for later
// calls.
tdef* tobjectdef::ancestor_def() {
  // A parent known only by its reference is looked up on the first question.
  if (parent == nullptr && parent_ref.data_index != -1)
    parent = resolve_reference<tobjectdef>(parent_ref);
  return parent;
}

shortstring tobjectdef::type_display_name() {
  // While a class is still being parsed it may have no type symbol, and then there is no name to
  // qualify.
  return type_sym != nullptr ? qualified_type_name() : shortstring("<Currently Parsed Class>");
}

asizeint tobjectdef::byte_size() {
  // A variable of such a kind holds a pointer. On a 64-bit target an odt_class counts 8 bytes
  // here, however large its instances are; their size is the member table's data_size.
  if (is_reference_kind(object_kind)) return static_cast<asizeint>(size_of_pointer(void_pointer_type));
  return static_cast<asizeint>(member_table->data_size);
}

std::int8_t tobjectdef::natural_alignment() {
  if (is_reference_kind(object_kind))
    return void_pointer_type != nullptr ? void_pointer_type->natural_alignment()
                                        : static_cast<std::int8_t>(build_pointer_size);
  // For the remaining kinds the value is the instance itself, so its alignment is that of the
  // record.
  return static_cast<std::int8_t>(member_table->record_alignment);
}

bool tobjectdef::can_be_published() {
  return kind_in(object_kind, {odt_class, odt_interfacecom, odt_interfacecorba, odt_dispinterface});
}

bool tobjectdef::needs_managed_init() {
  switch (object_kind) {
    case odt_class:
      // A class variable is a plain pointer that nobody counts, whatever fields the instances
      // have.
      return false;
    case odt_object:
      // An old-style object holds its fields in place, so one managed field here or in any
      // ancestor is enough.
      return member_table->contents_need_management() || (parent != nullptr && parent->needs_managed_init());
    case odt_interfacecom:
    case odt_dispinterface:
      // Variables of these kinds are reference counted and so must start out as nil.
      return true;
    case odt_interfacecorba:
      // Such an interface is managed only if IUnknown is among its ancestors. While the global for
      // IUnknown is still null the answer is false.
      for (tobjectdef* def = parent; def != nullptr; def = def->parent)
        if (interface_iunknown_type != nullptr && def == interface_iunknown_type) return true;
      return false;
    case odt_cppclass:
    case odt_objcclass:
    case odt_objcprotocol:
    case odt_helper:
    case odt_javaclass:
    case odt_interfacejava:
      return false;
    default:
      report_internal_error(200108267);
      return false;
  }
}

bool tobjectdef::init_beyond_zeroing_from(bool include_parents) {
  // Kinds other than these two have no fields for this question to look at.
  if (object_kind != odt_class && object_kind != odt_object) return false;
  if (member_table->init_beyond_zeroing()) return true;
  // From the first parent on the flag is always true, so the search runs up to the root.
  return include_parents && parent != nullptr && parent->init_beyond_zeroing_from(true);
}

bool tobjectdef::has_distinct_init_table() { return !is_guid_kind(object_kind); }

tstoreddef* tobjectdef::make_distinct_copy() {
  // The interface records belong to one class and cannot be shared.
  if (implemented_interfaces != nullptr && implemented_interfaces->item_count() > 0) {
    report_internal_error(2011061401);
    return nullptr;
  }
  // The constructor runs set_parent and makes a fresh member table. Both results are provisional:
  // the table is replaced right below and the options are overwritten as a whole.
  tobjectdef* def = cobjectdef->construct(object_kind, text_of(record_source_name), parent, true);
  TSymtable::release(def->member_table);
  def->member_table = nullptr;
  // The copy shares the members of this type instead of having its own.
  def->take_member_table_of(this);
  if (!external_name.is_nil()) def->external_name = pshortstring(external_name.value().view());
  if (!package_path.is_nil()) def->package_path = pshortstring(package_path.value().view());
  def->object_options = object_options;
  // With this option the unit file gets a reference to the original in place of the members, and
  // loading expects just that.
  def->options.include(df_copied_def);
  def->extended_def = extended_def;
  def->helper_kind = helper_kind;
  if (attached_tree != nullptr) {
    if (copy_node_tree_hook == nullptr) report_internal_error(2026122722);
    // The tree is copied through a hook set elsewhere; a missing hook is an internal error as soon
    // as there is a tree to copy.
    def->attached_tree = copy_node_tree_hook(attached_tree);
  }
  def->vmt_field = vmt_field;
  // The constructor already made a GUID for interface kinds, which would leak if it were simply
  // overwritten.
  delete def->guid;
  def->guid = guid != nullptr ? new tguid(*guid) : nullptr;
  def->guid_text = guid_text.is_nil() ? pshortstring() : pshortstring(guid_text.value().view());
  def->abstract_method_count = abstract_method_count;
  // Each type deletes its own entries, so the copy needs new ones and cannot share the pointers.
  for (std::int32_t i = 0; i < vmt_entries->count; ++i)
    def->vmt_entries->append(new tvmtentry(*vmt_entry_at(vmt_entries, i)));
  return def;
}

void tobjectdef::build_reference_records() {
  tstoreddef::build_reference_records();
  vmt_field_ref.record_target(vmt_field);
  parent_ref.record_target(parent);
  // The reference goes to the owner of the shared table, so a copy of a copy also leads to the
  // type that has the members.
  if (options.contains(df_copied_def))
    cloned_def_ref.record_target(member_table != nullptr ? member_table->owning_def : nullptr);
  else
    member_table->build_reference_records();
  if (object_kind == odt_helper) extended_def_ref.record_target(extended_def);
  for (std::int32_t i = 0; i < vmt_entries->count; ++i) {
    tvmtentry* entry = vmt_entry_at(vmt_entries, i);
    entry->routine_ref.record_target(entry->routine);
  }
  if (implemented_interfaces != nullptr)
    for (std::int32_t i = 0; i < implemented_interfaces->item_count(); ++i)
      static_cast<TImplementedInterface*>(implemented_interfaces->item_at(i))->build_reference_records();
}

void tobjectdef::resolve_reference_records() {
  tstoreddef::resolve_reference_records();
  // Here the references read by load_own_parts become pointers.
  vmt_field = resolve_reference<tfieldvarsym>(vmt_field_ref);
  parent = resolve_reference<tobjectdef>(parent_ref);
  // Resolved once: a root class keeps a nil parent instead of reading its
  // record again from whichever module is current later.
  parent_ref.reset();
  if (options.contains(df_copied_def)) {
    // A loaded copy has no member table up to this point; it gets one from its original here, so
    // nothing may ask such a type for its members earlier.
    cloned_def = resolve_reference<tabstractrecorddef>(cloned_def_ref);
    if (member_table == nullptr) take_member_table_of(cloned_def);
  } else {
    member_table->resolve_reference_records(false);
  }
  if (object_kind == odt_helper) extended_def = resolve_reference<tdef>(extended_def_ref);
  for (std::int32_t i = 0; i < vmt_entries->count; ++i) {
    tvmtentry* entry = vmt_entry_at(vmt_entries, i);
    entry->routine = resolve_reference<tprocdef>(entry->routine_ref);
    // A routine's slot is its index in every table that holds it.
    if (entry->routine != nullptr) entry->routine->virtual_slot_number = static_cast<std::uint16_t>(i);
  }
  if (implemented_interfaces != nullptr)
    for (std::int32_t i = 0; i < implemented_interfaces->item_count(); ++i)
      static_cast<TImplementedInterface*>(implemented_interfaces->item_at(i))->resolve_reference_records();
  // Whether the class has a parent is known only now.
  register_well_known_class();
}

void tobjectdef::resolve_body_reference_records() {
  tabstractrecorddef::resolve_body_reference_records();
  // Only the Objective-C kinds and class helpers have selector symbols to join.
  if (member_table == nullptr ||
      (!kind_in(object_kind, {odt_objcclass, odt_objcprotocol}) && !object_options.contains(oo_is_classhelper)))
    return;
  // A loaded unit's methods join its selector symbols again.
  for (std::int32_t i = 0; i < member_table->definitions->item_count(); ++i)
    register_selector_routine(static_cast<tdef*>(member_table->definitions->item_at(i)));
}

void tobjectdef::register_well_known_class() {
  const std::string name = text_of(record_name).str();
  // The first definition with a well-known name stays; later ones do not replace it.
  auto take = [this](tobjectdef*& global) {
    if (global == nullptr) global = this;
  };
  // These names count only for a root type. A class called TOBJECT that has a parent is an
  // ordinary class.
  if (parent == nullptr) {
    if ((object_kind == odt_class || object_kind == odt_javaclass) && name == "TOBJECT") return take(class_tobject_type);
    if (object_kind == odt_interfacecom && name == "IUNKNOWN") return take(interface_iunknown_type);
    if (object_kind == odt_objcclass && name == "PROTOCOL") return take(objc_protocol_class_type);
  }
  // Every dispatch interface starts with IUnknown's methods: IDispatch is
  // the well-known one also where it derives from IUnknown.
  const bool parent_is_iunknown = parent != nullptr && parent->parent == nullptr &&
                                  parent->object_kind == odt_interfacecom &&
                                  text_of(parent->record_name).str() == "IUNKNOWN";
  if (object_kind == odt_interfacecom && name == "IDISPATCH" && (parent == nullptr || parent_is_iunknown))
    return take(interface_idispatch_type);
  // A formal Java declaration is passed over, so the global stays free for the full class.
  if (object_kind != odt_javaclass || object_options.contains(oo_is_formal)) return;
  struct tjavaclassname {
    const char* name;
    tobjectdef** global;
  };
  static const tjavaclassname java_classes[] = {
      {"JLOBJECT", &java_jlobject_type},         {"JLTHROWABLE", &java_jlthrowable_type},
      {"KZRBASERECORDTYPE", &java_base_record_type}, {"JLSTRING", nullptr},
      {"ANSISTRINGCLASS", &java_ansistring_class_type}, {"SHORTSTRINGCLASS", &java_shortstring_class_type},
      {"JLENUM", &java_jlenum_type},             {"JUENUMSET", &java_enumset_type},
      {"KZRBITSET", &java_bitset_type},          {"KZRBASEPROCVARTYPE", &java_base_procvar_type}};
  for (const tjavaclassname& known : java_classes) {
    if (name != known.name) continue;
    // JLSTRING has no global in the table and is stored by hand, with the same rule that the first
    // one stays.
    if (known.global == nullptr) {
      if (java_jlstring_type == nullptr) java_jlstring_type = this;
    } else {
      take(*known.global);
    }
    return;
  }
}

void tobjectdef::write_to_unit_file(Tcompilerqxufile& f) {
  const bool saved_indirect = f.count_indirect_crc;
  // The flag covers the entry and the members written at the end. The old value is restored last,
  // so an enclosing write goes on as before.
  f.count_indirect_crc = true;
  tabstractrecorddef::write_to_unit_file(f);
  f.write_uint8(static_cast<std::uint8_t>(object_kind));
  f.write_uint8(static_cast<std::uint8_t>(helper_kind));
  f.write_shortstring(text_of(external_name));
  // The sizes come from the member table for a copy as well, so the table must be in place before
  // a type is written.
  f.write_target_sizeint(member_table->data_size);
  // The file has 16 bits for the padding, and the reader takes back the same width.
  f.write_uint16(static_cast<std::uint16_t>(member_table->padding_size));
  f.write_uint8(member_table->field_alignment);
  f.write_uint8(member_table->record_alignment);
  f.write_uint8(member_table->record_align_min);
  f.write_reference(vmt_field_ref);
  f.write_reference(parent_ref);
  if (is_guid_kind(object_kind)) {
    // A missing GUID is written as a zero one, so that the entry has the same shape either way.
    f.write_guid(guid != nullptr ? *guid : tguid{});
    f.write_shortstring(text_of(guid_text));
  }
  f.write_int32(abstract_method_count);
  if (object_kind == odt_helper) f.write_reference(extended_def_ref);
  f.write_int32(vmt_entries->count);
  for (std::int32_t i = 0; i < vmt_entries->count; ++i) {
    tvmtentry* entry = vmt_entry_at(vmt_entries, i);
    f.write_reference(entry->routine_ref);
    f.write_uint8(static_cast<std::uint8_t>(entry->visibility));
  }
  if (implemented_interfaces != nullptr) {
    f.write_int32(implemented_interfaces->item_count());
    for (std::int32_t i = 0; i < implemented_interfaces->item_count(); ++i) {
      auto* entry = static_cast<TImplementedInterface*>(implemented_interfaces->item_at(i));
      f.write_reference(entry->interface_def_ref);
      f.write_reference(entry->implementing_symbol_ref);
      // The effective offset is stored, so that a loaded record has its offset without needing the
      // implementing field.
      f.write_int32(entry->effective_offset());
      f.write_uint8(static_cast<std::uint8_t>(entry->entry_type));
    }
  }
  const bool copy = options.contains(df_copied_def);
  // The reference to the original comes before the extra part, just where the loading code looks
  // for it.
  if (copy) f.write_reference(cloned_def_ref);
  write_target_extra(f);
  finish_entry(f, ibobjectdef);
  // The members follow after this entry is finished. A copy leaves them out, as its original
  // writes them.
  if (!copy) member_table->write_to_unit_file(f);
  f.count_indirect_crc = saved_indirect;
}

void tobjectdef::check_forward_declarations() {
  // Methods of these kinds have no bodies in the source, so the check for missing ones is left
  // out.
  if (!kind_in(object_kind, {odt_interfacecom, odt_interfacecorba, odt_dispinterface, odt_objcprotocol,
                             odt_interfacejava}))
    tabstractrecorddef::check_forward_declarations();
  if (object_options.contains(oo_is_forward)) {
    emit_message1(sym_e_forward_class_definition_not, text_of(record_source_name).view());
    // With the option removed, a second call does not report the same class again.
    object_options.exclude(oo_is_forward);
  }
}

// The own members come first and then each parent in turn, so a descendant can replace an
// inherited enumerator. The two functions below search in the same way, each on its own, so the
// three parts may come from different ancestors.
tprocdef* tobjectdef::find_enumerator_getter() {
  tprocdef* found = tabstractrecorddef::find_enumerator_getter();
  return found == nullptr && parent != nullptr ? parent->find_enumerator_getter() : found;
}

tprocdef* tobjectdef::find_enumerator_move_next() {
  tprocdef* found = tabstractrecorddef::find_enumerator_move_next();
  return found == nullptr && parent != nullptr ? parent->find_enumerator_move_next() : found;
}

tpropertysym* tobjectdef::find_enumerator_current() {
  tpropertysym* found = tabstractrecorddef::find_enumerator_current();
  return found == nullptr && parent != nullptr ? parent->find_enumerator_current() : found;
}

}  // namespace qxc
