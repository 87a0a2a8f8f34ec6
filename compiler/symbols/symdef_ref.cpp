// The pointer, class-reference, set, formal and array types, with the
// module's caches of shared pointer and array definitions.
#include <cstring>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

tpointerdef* construct_pointerdef(tdef* pointed, bool register_now) {
  return create<tpointerdef>(pointed, register_now);
}
tarraydef* construct_arraydef(asizeint low, asizeint high, tdef* index_def) {
  return create<tarraydef>(low, high, index_def);
}

}  // namespace

// Bundles what the rest of the code needs to make pointer definitions: the class, the function
// that builds a new one and the function that reads one from a compiled unit.
const tpointerdef_class tpointerdef_record{tpointerdef::static_class(), construct_pointerdef,
                                           [](Tcompilerqxufile& f) { return create<tpointerdef>(f); }};
// The pointer itself is not const, so it can be aimed at another record. The construct calls in
// shared_pointer_to and make_distinct_copy go through it and would then follow.
const tpointerdef_class* cpointerdef = &tpointerdef_record;
const tarraydef_class tarraydef_record{tarraydef::static_class(), construct_arraydef,
                                       [](Tcompilerqxufile& f) { return create<tarraydef>(f); }};
const tarraydef_class* carraydef = &tarraydef_record;

// ---------------------------------------------------------------------------
// Pointers

tabstractpointerdef::tabstractpointerdef(tdeftyp kind, tdef* pointed, bool register_now)
    : tstoreddef(kind, register_now), pointed_def(pointed) {
  // A pointer takes over the generic and specialization marks of its target, so a pointer to a
  // generic type counts as generic too. The tpointerdef and tclassrefdef constructors build on
  // this when they look up the generic counterpart.
  if (pointed != nullptr) {
    if (pointed->options.contains(df_generic)) options.include(df_generic);
    if (pointed->options.contains(df_specialization)) options.include(df_specialization);
  }
}

// The target is read as a bare reference. pointed_def stays null until resolve_reference_records
// turns the reference into a definition, so nothing may follow the pointer before that.
tabstractpointerdef::tabstractpointerdef(tdeftyp kind, Tcompilerqxufile& f)
    : tstoreddef(kind, f), pointed_def(nullptr), pointed_def_ref(f.read_reference()) {}

void tabstractpointerdef::build_reference_records() {
  tstoreddef::build_reference_records();
  pointed_def_ref.record_target(pointed_def);
}

void tabstractpointerdef::resolve_reference_records() {
  tstoreddef::resolve_reference_records();
  pointed_def = resolve_reference<tdef>(pointed_def_ref);
}

std::int8_t tabstractpointerdef::natural_alignment() {
  return static_cast<std::int8_t>(size_alignment_class(build_pointer_size));
}

// Writes the reference, not the definition, so build_reference_records must have recorded
// pointed_def before this runs.
void tabstractpointerdef::write_to_unit_file(Tcompilerqxufile& f) {
  tstoreddef::write_to_unit_file(f);
  f.write_reference(pointed_def_ref);
}

tpointerdef::tpointerdef(tdef* pointed, bool register_now)
    : tabstractpointerdef(pointerdef, pointed, register_now),
      has_pointer_math(current_settings.local_switches.contains(cs_pointermath)) {
  size = build_pointer_size;
  // A pointer to a specialization gets as its generic_def the pointer to the target's own generic.
  // The is_a test comes first because generic_def is a field of tstoreddef, which a plain tdef
  // need not be.
  if (pointed != nullptr && pointed->options.contains(df_specialization) && pointed->is_a(tstoreddef::static_class())) {
    tdef* generic = static_cast<tstoreddef*>(pointed)->generic_def;
    if (generic != nullptr) generic_def = shared_pointer_to(generic);
  }
}

tpointerdef::tpointerdef(Tcompilerqxufile& f) : tabstractpointerdef(pointerdef, f) {
  // Read in the order write_to_unit_file writes: base part, target reference, then this byte. The
  // size is not in the entry and is set from build_pointer_size again.
  has_pointer_math = f.read_uint8() != 0;
  size = build_pointer_size;
  read_target_extra(f);
}

// Returns one pointer definition per target within a module, making it on the first request.
// Callers receive a shared object, so a change to it is seen by every other user;
// make_distinct_copy gives a separate one.
tpointerdef* tpointerdef::shared_pointer_to(tdef* def) {
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) report_internal_error(2011071101);
  // The key is the address held in def, not the contents of the definition. Two equal but separate
  // definitions therefore get separate pointer types.
  THashSetItem* entry = module->pointer_cache->look_up_or_insert(&def, sizeof(def));
  if (entry->data != nullptr) return static_cast<tpointerdef*>(entry->data);
  // Made outside any scope, so that it lands in the home table of the
  // pointed type's scope rather than in the table being parsed.
  TSymtablestack* saved = symtable_stack;
  symtable_stack = nullptr;
  // For a specialized target the constructor calls shared_pointer_to again for the generic, which
  // may insert into the same cache. The entry found above is still used afterwards, so it must
  // stay valid across that insertion.
  tpointerdef* pointer = cpointerdef->construct(def, true);
  attach_shared_definition(def, pointer, entry, saved);
  return pointer;
}

// A definition without an index gets df_not_registered_no_free. The mark goes on the cached object
// itself, so later callers of shared_pointer_to for the same target receive it marked as well.
tpointerdef* tpointerdef::shared_pointer_keep_unregistered(tdef* def) {
  tpointerdef* pointer = shared_pointer_to(def);
  if (!pointer->has_index()) pointer->options.include(df_not_registered_no_free);
  return pointer;
}

// A named procedural variable is shown by its symbol's source name; other targets go through
// type_name_with_owner. Needs pointed_def to be resolved.
shortstring tpointerdef::type_display_name() {
  if (pointed_def->def_kind == procvardef && pointed_def->type_sym != nullptr)
    return shortstring("^") + pointed_def->type_sym->source_name();
  return shortstring("^") + pointed_def->type_name_with_owner();
}

tstoreddef* tpointerdef::make_distinct_copy() {
  tdef* target = pointed_def;
  // A target that is still a forward definition is copied too, so that the copy and the original
  // do not hang on the same forward definition.
  if (target->def_kind == forwarddef) target = static_cast<tstoreddef*>(target)->make_distinct_copy();
  tpointerdef* def = cpointerdef->construct(target, true);
  // The constructor took has_pointer_math from the switches in force at this moment, which may
  // differ from those at the original declaration, so the original's value is put back.
  def->has_pointer_math = has_pointer_math;
  def->size = size;
  return def;
}

void tpointerdef::write_to_unit_file(Tcompilerqxufile& f) {
  tabstractpointerdef::write_to_unit_file(f);
  f.write_uint8(has_pointer_math ? 1 : 0);
  finish_entry(f, 41);
}

// ---------------------------------------------------------------------------
// Class references

tclassrefdef::tclassrefdef(tdef* class_def) : tabstractpointerdef(classrefdef, class_def, true) {
  size = build_pointer_size;
  if (class_def != nullptr && class_def->options.contains(df_specialization) &&
      class_def->is_a(tstoreddef::static_class())) {
    tdef* generic = static_cast<tstoreddef*>(class_def)->generic_def;
    // Unlike the pointer case there is no cache here: a new class reference to the generic is
    // constructed for each specialized one.
    if (generic != nullptr) generic_def = cclassrefdef->construct(generic);
  }
}

tclassrefdef::tclassrefdef(Tcompilerqxufile& f) : tabstractpointerdef(classrefdef, f) {
  size = build_pointer_size;
  read_target_extra(f);
}

shortstring tclassrefdef::type_display_name() {
  return shortstring("Class Of ") + pointed_def->type_name_with_owner();
}

// A reference to an Objective-C class ignores rt and asks the class for its objcmetartti name.
// Other references use the inherited naming.
shortstring tclassrefdef::type_info_symbol_name(trttitype rt) {
  if (pointed_def != nullptr && pointed_def->def_kind == objectdef &&
      static_cast<tobjectdef*>(pointed_def)->object_kind == odt_objcclass)
    return pointed_def->type_info_symbol_name(objcmetartti);
  return tabstractpointerdef::type_info_symbol_name(rt);
}

// Passes the event on to the class referred to; nothing happens while the target is null or is not
// an object type.
void tclassrefdef::record_class_instantiation() {
  if (pointed_def != nullptr && pointed_def->is_a(tobjectdef::static_class()))
    static_cast<tobjectdef*>(pointed_def)->record_classref_instantiation();
}

tstoreddef* tclassrefdef::make_distinct_copy() {
  tdef* target = pointed_def;
  if (target->def_kind == forwarddef) target = static_cast<tstoreddef*>(target)->make_distinct_copy();
  return cclassrefdef->construct(target);
}

void tclassrefdef::write_to_unit_file(Tcompilerqxufile& f) {
  tabstractpointerdef::write_to_unit_file(f);
  finish_entry(f, 53);
}

// ---------------------------------------------------------------------------
// Sets

tsetdef::tsetdef(tdef* element, asizeint low, asizeint high, bool register_now)
    : tstoreddef(setdef, register_now), element_def(element), set_max(high) {
  // Zero selects the fixed sizes below; another value is the allocation unit in bytes. The setting
  // is read now, so the same bounds can give different sizes under different settings.
  const asizeint alloc = static_cast<std::uint8_t>(current_settings.set_packing);
  if (alloc == 0) {
    set_base = 0;
    // The bits start at element 0 whatever the low bound is. A high bound of 31 gives 4 bytes, 32
    // gives 32 bytes, and 256 gives (256 + 8) / 8 = 33.
    if (high < 32)
      size = 4;
    else if (high < 256)
      size = 32;
    else
      size = (high + 8) / 8;
  } else {
    // The base is the low bound rounded down to a whole unit, which needs bits to be a power of
    // two. With 1-byte units and 10..20, the base is 8 and the size is (20 + 8 - 8) / 8 = 2 bytes,
    // covering 8..23.
    const asizeint bits = 8 * alloc;
    set_base = low & ~(bits - 1);
    size = alloc * ((high + bits - set_base) / bits);
    // Arises with 1-byte units, as for 10..30: the base is 8 and 30 / 8 gives 3 bytes, which
    // become 4.
    if (size == 3) size = 4;
  }
}

tsetdef::tsetdef(Tcompilerqxufile& f) : tstoreddef(setdef, f), element_def(nullptr) {
  element_def_ref = f.read_reference();
  // Size and base come from the entry rather than being worked out again, because they depend on
  // the packing in force when the set was declared.
  size = static_cast<asizeint>(f.read_target_sizeint());
  set_base = static_cast<asizeint>(f.read_target_sizeint());
  set_max = static_cast<asizeint>(f.read_target_sizeint());
  read_target_extra(f);
}

void tsetdef::build_reference_records() {
  tstoreddef::build_reference_records();
  element_def_ref.record_target(element_def);
}

void tsetdef::resolve_reference_records() {
  tstoreddef::resolve_reference_records();
  element_def = resolve_reference<tdef>(element_def_ref);
}

shortstring tsetdef::type_display_name() {
  // A set without an element type is a valid state and is named here before element_def is
  // followed.
  if (element_def == nullptr) return "Empty Set";
  return shortstring("Set Of ") + element_def->type_name_with_owner();
}

// Caps the inherited result at 8, so a large set does not ask for more than that.
std::int8_t tsetdef::natural_alignment() {
  const std::int8_t alignment = tstoreddef::natural_alignment();
  return alignment > 8 ? 8 : alignment;
}

tstoreddef* tsetdef::make_distinct_copy() {
  auto* def = csetdef->construct(element_def, set_base, set_max, true);
  // Overrides the size the constructor has just derived from the current packing setting.
  def->size = size;
  return def;
}

void tsetdef::write_to_unit_file(Tcompilerqxufile& f) {
  tstoreddef::write_to_unit_file(f);
  f.write_reference(element_def_ref);
  f.write_target_sizeint(size);
  f.write_target_sizeint(set_base);
  f.write_target_sizeint(set_max);
  finish_entry(f, 50);
}

// ---------------------------------------------------------------------------
// Formal types

tformaldef::tformaldef(bool typed) : tstoreddef(formaldef, true), is_typed(typed) {}

tformaldef::tformaldef(Tcompilerqxufile& f) : tstoreddef(formaldef, f) {
  is_typed = f.read_uint8() != 0;
  read_target_extra(f);
}

void tformaldef::write_to_unit_file(Tcompilerqxufile& f) {
  tstoreddef::write_to_unit_file(f);
  f.write_uint8(is_typed ? 1 : 0);
  finish_entry(f, 47);
}

// ---------------------------------------------------------------------------
// Arrays

tarraydef::tarraydef(asizeint low, asizeint high, tdef* index_def)
    : tstoreddef(arraydef, true),
      low_range(low),
      high_range(high),
      range_def(index_def),
      array_table(create<tarraysymtable>(this)) {}

// Reads the fields in the order write_to_unit_file puts them. The symbol table comes last because
// it is stored after the entry itself, and it is attached to array_table before it is loaded.
tarraydef::tarraydef(Tcompilerqxufile& f) : tstoreddef(arraydef, f), range_def(nullptr), array_table(nullptr) {
  element_def_ref = f.read_reference();
  range_def_ref = f.read_reference();
  low_range = static_cast<asizeint>(f.read_target_sizeint());
  high_range = static_cast<asizeint>(f.read_target_sizeint());
  f.read_small_set(array_options);
  read_target_extra(f);
  auto* table = create<tarraysymtable>(this);
  array_table = table;
  load_owned_table(table, f);
}

tarraydef::~tarraydef() { TSymtable::release(array_table); }

// Bounds 0..-1 mark an open array. assign_element_def, type_display_name and
// parameter_mangling_name recognise it by such bounds, not by an option.
tarraydef* tarraydef::construct_open() { return carraydef->construct(0, -1, ptr_sint_type); }

// Views a pointer as an array large enough to fill the address range. An element size below 1 is
// raised to 1, which keeps the division defined for targets of size 0 or of failed size.
tarraydef* tarraydef::construct_from_pointer(tpointerdef* pointer) {
  asizeint element_size = pointer->pointed_def->byte_size();
  if (element_size < 1) element_size = 1;
  // The count is max_asizeint / element_size, so the last index is one less. With 1-byte elements
  // the high bound is max_asizeint - 1, and the count still fits in an asizeint.
  tarraydef* def = carraydef->construct(0, max_asizeint / element_size - 1, pointer->offset_integer_def());
  def->array_options = tarraydefoptions{};
  // Must be set before assign_element_def, which uses it to skip the size check.
  def->array_options.include(ado_IsConvertedPointer);
  def->assign_element_def(pointer->pointed_def);
  return def;
}

// The array counterpart of shared_pointer_to: one definition per element type and count in a
// module, with the index running from 0 to count - 1.
tarraydef* tarraydef::shared_array_of(tdef* element, asizeint count) {
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) report_internal_error(2011081301);
  // The two parts are copied next to each other, so the key has no padding bytes whose stray
  // contents could make equal requests look different.
  unsigned char key[sizeof(element) + sizeof(count)];
  std::memcpy(key, &element, sizeof(element));
  std::memcpy(key + sizeof(element), &count, sizeof(count));
  THashSetItem* entry = module->array_cache->look_up_or_insert(key, sizeof(key));
  if (entry->data != nullptr) return static_cast<tarraydef*>(entry->data);
  TSymtablestack* saved = symtable_stack;
  symtable_stack = nullptr;
  tarraydef* def = carraydef->construct(0, count - 1, ptr_sint_type);
  def->assign_element_def(element);
  attach_shared_definition(element, def, entry, saved);
  return def;
}

tarraydef* tarraydef::shared_array_keep_unregistered(tdef* element, asizeint count) {
  tarraydef* def = shared_array_of(element, count);
  if (!def->has_index()) def->options.include(df_not_registered_no_free);
  return def;
}

// Sets the element type and then checks the total size. The options and bounds that exempt an
// array must be in place before the call, or the check runs on an array it is not meant for.
void tarraydef::assign_element_def(tdef* def) {
  element_def = def;
  // Arrays with high_range below low_range have to leave here, since byte_size reports an internal
  // error for them unless they are dynamic or constructors.
  if (array_options.contains(ado_IsDynamicArray) || array_options.contains(ado_IsConvertedPointer) ||
      array_options.contains(ado_IsConstructor) || high_range < low_range)
    return;
  if (byte_size() == -1) emit_message(sym_e_data_element_too_large);
}

// For arrays that are not bit-packed; element_bit_size is the counterpart for the others.
// byte_size picks between them, and each stops with an internal error when called for the wrong
// kind.
asizeint tarraydef::element_byte_size() {
  if (array_options.contains(ado_IsBitPacked)) report_internal_error(2006080101);
  return element_def != nullptr ? element_def->byte_size() : 0;
}

asizeint tarraydef::element_bit_size() {
  if (!array_options.contains(ado_IsBitPacked)) report_internal_error(2006080102);
  return element_def != nullptr ? element_def->bits_when_packed() : 0;
}

// Gives 0 for a dynamic array and for open bounds, where -1 - 0 + 1 is 0. A zero or negative
// result elsewhere means that the count does not fit, which byte_size turns into -1.
asizeint tarraydef::number_of_elements() {
  if (array_options.contains(ado_IsDynamicArray)) return 0;
  using uint_t = std::make_unsigned_t<asizeint>;
  // 0 up to the largest size integer holds one element more than a size
  // integer counts: the count wraps, and byte_size sees it as too large.
  if (high_range <= 0 || low_range >= 0)
    return static_cast<asizeint>(static_cast<uint_t>(high_range) - static_cast<uint_t>(low_range) + 1);
  // Reached with a negative low and a positive high bound, where a signed subtraction could
  // overflow. For -5..5 the difference is 10 and the count 11; the full range exceeds the limit
  // and gives 0.
  const uint_t difference = static_cast<uint_t>(high_range) - static_cast<uint_t>(low_range);
  return difference < static_cast<uint_t>(max_asizeint) ? static_cast<asizeint>(difference + 1) : 0;
}

// Returns -1 when the array is too large, which assign_element_def reports to the user. A dynamic
// array is the size of a pointer whatever its bounds are.
asizeint tarraydef::byte_size() {
  if (array_options.contains(ado_IsDynamicArray)) return build_pointer_size;
  // The empty constructor `[]` is the one array without elements.
  if (high_range < low_range && array_options.contains(ado_IsConstructor)) return 0;
  if (high_range < low_range) report_internal_error(99080501);
  const bool bit_packed = array_options.contains(ado_IsBitPacked);
  const asizeint element = bit_packed ? element_bit_size() : element_byte_size();
  // Covers a missing element type as well as an empty one, and must come before the division
  // below.
  if (element == 0) return 0;
  const asizeint count = number_of_elements();
  if (count <= 0) return -1;
  // Compares by division, since element * count could itself overflow. For bit-packed arrays both
  // the element and the limit are in bits.
  const asizeint limit = max_asizeint / element;
  if (limit < count) return -1;
  // The magnitude of the low bound, without overflowing at the smallest one.
  using uint_t = std::make_unsigned_t<asizeint>;
  const uint_t low_magnitude =
      low_range < 0 ? uint_t{0} - static_cast<uint_t>(low_range) : static_cast<uint_t>(low_range);
  // The low bound must also be within the limit, so that low_range * element stays representable.
  // An array with a single element is thus still too large if its index lies far enough from 0.
  if (static_cast<uint_t>(limit) < low_magnitude) return -1;
  if (!bit_packed) return element * count;
  // Rounds bits up to whole bytes: ten elements of 3 bits take (30 + 7) / 8 = 4 bytes.
  return (element * count + 7) / 8;
}

std::int8_t tarraydef::natural_alignment() {
  if (array_options.contains(ado_IsDynamicArray))
    return static_cast<std::int8_t>(size_alignment_class(build_pointer_size));
  if (array_options.contains(ado_IsBitPacked) && element_def != nullptr &&
      (element_def->def_kind == orddef || element_def->def_kind == enumdef)) {
    // Elements may straddle a byte boundary: loads are of the whole
    // unsigned integer that holds one element's bits.
    const std::int32_t load_bytes = lookup_size_class_table(element_def->bits_when_packed());
    return static_cast<std::int8_t>(size_alignment_class(load_bytes));
  }
  return element_def != nullptr ? element_def->natural_alignment() : 1;
}

// A dynamic array is managed in itself, even when its elements are plain bytes; a static one is
// managed when its element type is.
bool tarraydef::needs_managed_init() {
  if (array_options.contains(ado_IsDynamicArray)) return true;
  return element_def != nullptr && element_def->needs_managed_init();
}

bool tarraydef::has_distinct_init_table() {
  if (array_options.contains(ado_IsBitPacked)) return false;
  return element_def != nullptr && element_def->has_distinct_init_table();
}

void tarraydef::build_reference_records() {
  tstoreddef::build_reference_records();
  static_cast<tstoredsymtable*>(array_table)->build_reference_records();
  element_def_ref.record_target(element_def);
  range_def_ref.record_target(range_def);
}

// Restores element_def and range_def, which are null after loading. Code that asks for the size or
// the name of the elements has to wait for this.
void tarraydef::resolve_reference_records() {
  tstoreddef::resolve_reference_records();
  static_cast<tstoredsymtable*>(array_table)->resolve_reference_records(false);
  element_def = resolve_reference<tdef>(element_def_ref);
  range_def = resolve_reference<tdef>(range_def_ref);
}

// The element type is stored directly rather than through assign_element_def, so an error about
// its size is not issued a second time. The copy has its own symbol table, made by the
// constructor.
tstoreddef* tarraydef::make_distinct_copy() {
  tarraydef* def = carraydef->construct(low_range, high_range, range_def);
  def->array_options = array_options;
  def->element_def = element_def;
  return def;
}

shortstring tarraydef::type_display_name() {
  auto element_name = [this] { return element_def != nullptr ? element_def->type_name_with_owner() : shortstring(); };
  // The order of the tests matters: string constants, constructors and dynamic arrays are named by
  // their options before the bounds are looked at, so an array with bounds 0..-1 is called open if
  // none of those apply.
  const bool open_bounds = low_range == 0 && high_range == -1;
  if (array_options.contains(ado_IsConstString)) return "Constant String";
  if (array_options.contains(ado_IsArrayOfConst) || array_options.contains(ado_IsConstructor)) {
    if (array_options.contains(ado_IsVariant) || open_bounds) return "Array Of Const";
    return shortstring("{Array Of Const/Constant Open} Array of ") + element_name();
  }
  if (array_options.contains(ado_IsDynamicArray)) return shortstring("{Dynamic} Array Of ") + element_name();
  if (!open_bounds) {
    shortstring name = array_options.contains(ado_IsBitPacked) ? "BitPacked Array[" : "Array[";
    // An enumerated index shows the name of its type; other indexes show the bounds, so 1 to 10
    // gives "Array[1..10] Of " followed by the element name.
    if (range_def != nullptr && range_def->def_kind == enumdef)
      name += range_def->type_name_with_owner();
    else
      name += std::to_string(low_range) + ".." + std::to_string(high_range);
    return name + "] Of " + element_name();
  }
  return shortstring("{Open} Array Of ") + element_name();
}

// Works for arrays of const and open arrays; other bounds are an internal error. The open array
// case needs element_def to be set.
shortstring tarraydef::parameter_mangling_name() {
  if (array_options.contains(ado_IsArrayOfConst)) return "array_of_const";
  if (low_range != 0 || high_range != -1) report_internal_error(200204176);
  return shortstring("array_of_") + element_def->mangling_type_name();
}

void tarraydef::write_to_unit_file(Tcompilerqxufile& f) {
  tstoreddef::write_to_unit_file(f);
  f.write_reference(element_def_ref);
  f.write_reference(range_def_ref);
  f.write_target_sizeint(low_range);
  f.write_target_sizeint(high_range);
  f.write_small_set(array_options);
  finish_entry(f, 42);
  // The table follows the finished entry, which is where the reading constructor expects it.
  static_cast<tstoredsymtable*>(array_table)->write_to_unit_file(f);
}

}  // namespace qxc
