// The code generation of the constant nodes.
#include "ncg/ncgcon.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/widechars.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Follows build_pointer_size, so pointer and nil constants both get a 64-bit operand when it is 8
// and a 32-bit one otherwise.
constexpr TCgSize ncgcon_address_size = build_pointer_size == 8 ? OS_64 : OS_32;

// Shared by the string, set and GUID builders below, so their data is labelled, aligned and
// strippable on the same terms.
ttcasmlistoptions ncgcon_data_options() {
  return ttcasmlistoptions{tcalo_is_lab, tcalo_make_dead_strippable, tcalo_apply_constalign};
}

// Seals the builder's data under the label into the typed constants and
// frees the builder.
void ncgcon_seal(ttai_typedconstbuilder* builder, TAsmLabel* label, tdef* def, std::int32_t alignment) {
  // The label's own name also serves as the section name passed to the builder.
  TAsmList* data = builder->finalize_list(label, def, sec_rodata_norel, label->name_text(), alignment);
  TAsmList* target = current_asmdata->lists[al_typedconsts];
  // The section count moves to the target list by hand and the source is zeroed, so the same
  // sections are not counted in both lists.
  target->section_count += data->section_count;
  data->section_count = 0;
  target->append_list(*data);
  free_object(builder);
}

// Bit i moves to bit 7 - i, so 0x01 gives 0x80 and 0x06 gives 0x60. Applying it twice restores the
// byte. The set code uses it when host and target number set bits from opposite ends.
std::uint8_t ncgcon_reverse_bits(std::uint8_t b) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if ((b & (1u << i)) != 0) r = static_cast<std::uint8_t>(r | (0x80u >> i));
  return r;
}

// Compares the machine running the compiler with the target, so a little-endian host building for
// a big-endian target yields false and the set bytes get converted.
bool ncgcon_same_endian() {
  const bool host_little = std::endian::native == std::endian::little;
  return host_little == (target_system.endian == endian_little);
}

// Sizes without a matching integer, such as 3, give OS_NO rather than an internal error, so a
// caller has to expect that result.
TCgSize ncgcon_int_size_of_bytes(std::int64_t bytes) {
  switch (bytes) {
    case 1: return OS_8;
    case 2: return OS_16;
    case 4: return OS_32;
    case 8: return OS_64;
    case 16: return OS_128;
    default: return OS_NO;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Immediate constants

void tcgordconstnode::generate_code() {
  // The unsigned bits are kept and merely reread as signed: 2^64 - 1 is stored as -1. The
  // location's size, taken from the result type, tells how wide the operand is.
  clear_location(location, LOC_CONSTANT, tcgsize_of_type(resultdef));
  location.value = static_cast<std::int64_t>(value.uvalue);
}

void tcgpointerconstnode::generate_code() {
  clear_location(location, LOC_CONSTANT, ncgcon_address_size);
  location.value = static_cast<std::int64_t>(value);
}

void tcgnilnode::generate_code() {
  clear_location(location, LOC_CONSTANT, ncgcon_address_size);
  location.value = 0;
}

// ---------------------------------------------------------------------------
// Reals

void tcgrealconstnode::generate_code() {
  // The location is rebuilt on every call, while the label below is kept in the node, so
  // generating the same node again refers to the data already emitted.
  const std::uint8_t alignment = static_cast<std::uint8_t>(bound_constant_alignment(resultdef->natural_alignment()));
  clear_reference_location(location, LOC_CREFERENCE, tcgsize_of_type(resultdef), alignment, {});
  if (lab_real == nullptr) {
    const tfloattype kind = static_cast<tfloatdef*>(resultdef)->float_kind;
    // The key holds every significant byte of the value (all ten of an
    // x87 extended), then the kind.
    std::uint8_t key[16] = {};
    // The key is compared as raw bytes, so 0.0 and -0.0 get separate data. Unused bytes stay zero
    // from the initialiser, which lets equal values match. The kind keeps a single and a double of
    // the same value apart, since their emitted forms differ.
    const bestreal value = value_real;
    const double as_double = static_cast<double>(value);
    std::memcpy(key, &value, build_bestreal_size);
    key[12] = static_cast<std::uint8_t>(kind);
    THashSetItem* entry = current_asmdata->get_constant_pool(sp_floats)->look_up_or_insert(key, sizeof key);
    if (entry->data != nullptr) {
      lab_real = static_cast<TAsmLabel*>(entry->data);
    } else {
      // Refused before a label is created or stored in the pool entry.
      if (kind == s128real) report_internal_error(10120);
      // The label goes into the pool entry at once, so later nodes with the same key reuse it. The
      // section has to be opened before the label is appended, and the value must follow the label
      // directly.
      current_asmdata->create_data_label(lab_real);
      entry->data = lab_real;
      TAsmList* list = current_asmdata->lists[al_typedconsts];
      append_cut_marker_if_smartlinking(list);
      append_section_with_alignment(list, sec_rodata_norel, lab_real->name_text(), alignment, secorder_default);
      list->append_item(create<tai_label>(lab_real));
      switch (kind) {
        case s32real: list->append_item(tai_realconst::create_single(static_cast<float>(as_double))); break;
        case s64real: list->append_item(tai_realconst::create_double(as_double)); break;
        case s80real:
        case sc80real:
          // Receives the full-precision value instead of as_double, which would drop the extra
          // mantissa bits. The type's byte size goes along because the two extended kinds share
          // this case.
          list->append_item(tai_realconst::create_extended(value, static_cast<std::uint8_t>(resultdef->byte_size())));
          break;
        case s64comp:
        case s64currency:
          // 2^63 itself does not fit a signed 64-bit integer either.
          if (value >= 9.223372036854775808e18L || value < -9.223372036854775808e18L) {
            // Reports the error and appends no value after the label, and code generation carries
            // on. The lower bound is inclusive: -2^63 is accepted, 2^63 is refused.
            emit_message(parser_e_range_check_error_while);
          } else {
            // The value is used as it stands, with no scaling here. Rounding follows the current
            // mode, so under the default one 2.5 becomes 2 and 3.5 becomes 4.
            list->append_item(tai_realconst::create_comp(static_cast<std::int64_t>(std::nearbyint(value))));
          }
          break;
        default: report_internal_error(10120);
      }
    }
  }
  location.reference.symbol = lab_real;
}

// ---------------------------------------------------------------------------
// Strings

void tcgstringconstnode::load_string_data_address(tdef* pointer_def, tdef* char_def, bool winlike) {
  // Needs lab_str set and location.register_ already allocated. The address loaded is the label
  // plus the header offset for this string kind, which is how a reference-counted string value
  // comes to point past its header.
  const tstringtype kind = static_cast<tstringdef*>(resultdef)->string_kind;
  treference ref;
  make_symbol_reference(ref, lab_str,
                        static_cast<std::int32_t>(ttai_typedconstbuilder::string_header_offset(kind, winlike)),
                        static_cast<std::uint8_t>(bound_constant_alignment(static_cast<std::int32_t>(pointer_def->byte_size()))),
                        {});
  current_hlcg->load_address_to_register(current_asmdata->current_list, char_def, pointer_def, ref, location.register_);
}

// Works in three steps: pick the character and pointer types, find or emit the data through a
// constant pool, then describe the result. Short and constant strings end up as a memory
// reference, reference-counted ones as a pointer in a register.
void tcgstringconstnode::generate_code() {
  tdef* char_def = nullptr;
  tdef* pointer_def = nullptr;
  switch (cst_type) {
    case cst_conststring:
    case cst_shortstring:
    case cst_ansistring:
      char_def = char_type;
      pointer_def = char_pointer_type;
      break;
    case cst_widestring:
    case cst_unicodestring:
      char_def = widechar_type;
      pointer_def = widechar_pointer_type;
      break;
    default: report_internal_error(2014032803);
  }
  const bool reference_counted = cst_type == cst_ansistring || cst_type == cst_widestring ||
                                 cst_type == cst_unicodestring;
  // An empty reference-counted string is the nil pointer, so it needs neither data nor a label. An
  // empty short string does not take this path and still emits two bytes, a zero length and the
  // terminator.
  if (reference_counted && len == 0) {
    clear_location(location, LOC_CONSTANT, tcgsize_of_type(pointer_def));
    location.value = 0;
    return;
  }
  // Set for wide strings alone; a Unicode string keeps the ordinary header even on targets with
  // this flag.
  const bool winlike = cst_type == cst_widestring && target_system.flags.contains(tf_winlikewidestring);
  if (lab_str == nullptr) {
    THashSetItem* entry = nullptr;
    // The pools are split by string kind because the layouts differ. The text 'abc' as a short
    // string starts with a length byte, so sharing its label with a constant string would give the
    // wrong first character.
    switch (cst_type) {
      case cst_conststring:
        entry = current_asmdata->get_constant_pool(sp_conststr)->look_up_or_insert(as_text(), len);
        break;
      case cst_shortstring:
        entry = current_asmdata->get_constant_pool(sp_shortstr)->look_up_or_insert(as_text(), len);
        break;
      case cst_ansistring:
        // The code page is part of the lookup because it is handed to the data builder too: equal
        // bytes under two code pages need two separate entries.
        entry = static_cast<TTagHashSet*>(current_asmdata->get_constant_pool(sp_ansistr))
                    ->look_up_or_insert_tagged(as_text(), len, static_cast<tstringdef*>(resultdef)->code_page);
        break;
      default: {
        // len counts characters while the pool wants bytes, so five characters of a two-byte
        // widechar give a key of 10 bytes.
        const std::int32_t bytes = static_cast<std::int32_t>(len * widechar_type->byte_size());
        entry = current_asmdata->get_constant_pool(cst_type == cst_widestring ? sp_widestr : sp_unicodestr)
                    ->look_up_or_insert(as_widestring()->units, bytes);
      }
    }
    if (entry->data == nullptr) {
      ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder(ncgcon_data_options());
      if (cst_type == cst_conststring || cst_type == cst_shortstring) {
        const bool short_form = cst_type == cst_shortstring;
        // A short string keeps its length in one byte, hence the cut at 255. For a len of 300 the
        // short form takes 257 bytes: the length 255, 255 characters and the terminator. The
        // constant form takes 301.
        const std::int32_t length = short_form ? std::min<std::int32_t>(len, 255) : len;
        const std::int32_t size = length + (short_form ? 2 : 1);
        char* buffer = new char[size];
        char* chars = buffer;
        // Advances chars past the length byte, so the copy and the terminator below are placed
        // relative to the first character in both forms.
        if (short_form) *chars++ = static_cast<char>(length);
        std::memcpy(chars, as_text(), static_cast<std::size_t>(length));
        chars[length] = '\0';
        TAsmLabel* label = nullptr;
        current_asmdata->create_data_label(label);
        // The array type covers the length byte and the terminator as well as the characters,
        // matching the size of the item added to it.
        tdef* array = tarraydef::shared_array_of(char_type, size);
        builder->open_aggregate(array);
        builder->add_item_value(tai_string::create_from_buffer(buffer, size), array);
        builder->close_aggregate(array);
        ncgcon_seal(builder, label, array, bound_constant_alignment(8));
        lab_str = label;
      } else {
        // Here the builder writes straight into the typed constants, so ncgcon_seal is not used
        // and the builder is freed separately below.
        TAsmList* target = current_asmdata->lists[al_typedconsts];
        const tstringtype kind = static_cast<tstringdef*>(resultdef)->string_kind;
        const std::uint16_t code_page = static_cast<tstringdef*>(resultdef)->code_page;
        tasmlabofs where;
        if (cst_type == cst_ansistring) {
          where = builder->add_ansistring_data(target, as_text(), len, code_page);
          // The pool keeps just the label and drops the offset, and load_string_data_address later
          // works the offset out again from string_header_offset. The two must agree, or string
          // pointers would miss the first character.
          if (where.ofs != ttai_typedconstbuilder::string_header_offset(st_ansistring, false))
            report_internal_error(2012051703);
        } else {
          where = builder->add_unicodestring_data(target, as_widestring(), code_page, winlike);
          // Same agreement as for ansistrings, but the expected offset also depends on winlike.
          if (where.ofs != ttai_typedconstbuilder::string_header_offset(kind, winlike))
            report_internal_error(2012051704);
        }
        free_object(builder);
        lab_str = where.lab;
      }
      // Publishes the label for later nodes with the same text. The entry must be filled on this
      // path, since a null data field is what marks a string as not yet emitted.
      entry->data = lab_str;
    } else {
      lab_str = static_cast<TAsmLabel*>(entry->data);
    }
  }
  if (reference_counted) {
    clear_location(location, LOC_REGISTER, tcgsize_of_type(pointer_def));
    // A new register is allocated on each call, even when the label was already known, because the
    // address has to be loaded at the current point of the code.
    location.register_ = current_hlcg->new_address_register(current_asmdata->current_list, pointer_def);
    load_string_data_address(pointer_def, char_def, winlike);
  } else {
    clear_reference_location(
        location, LOC_CREFERENCE, tcgsize_of_type(resultdef),
        static_cast<std::uint8_t>(bound_constant_alignment(static_cast<std::int32_t>(pointer_def->byte_size()))), {});
    location.reference.symbol = lab_str;
  }
}

// ---------------------------------------------------------------------------
// Sets

TAsmLabel* tcgsetconstnode::emit_set_data() {
  // Sets lab_set itself and also returns it, so the caller can store it in the pool entry.
  current_asmdata->create_data_label(lab_set);
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder(ncgcon_data_options());
  builder->open_aggregate(resultdef);
  const bool same = ncgcon_same_endian();
  // Byte order stays as it is; only the bits inside a byte are mirrored when the endianness
  // differs. A first byte of 0x03, elements 0 and 1, is then written as 0xC0.
  for (std::int64_t i = 0; i < resultdef->byte_size(); ++i)
    builder->add_item_value(tai_const::new_int8(same ? value_set[i] : ncgcon_reverse_bits(value_set[i])), byte_type);
  builder->close_aggregate(resultdef);
  ncgcon_seal(builder, lab_set, resultdef, bound_constant_alignment(8));
  return lab_set;
}

void tcgsetconstnode::generate_code() {
  // Has to come first: the size, the set bytes and the pool key below are all read from the node
  // after this shift.
  shift_set_constant_to_base(this);
  const std::int64_t size = resultdef->byte_size();
  if (is_small_set_type(resultdef)) {
    clear_location(location, LOC_CONSTANT, ncgcon_int_size_of_bytes(size));
    // Four bytes are loaded whatever the set's size, and the word is brought to the target's
    // layout afterwards.
    std::uint32_t word = 0;
    std::memcpy(&word, value_set, sizeof word);
    if (!ncgcon_same_endian()) {
      // Mirrors all 32 bits: the byte order is swapped and each byte is reversed. On a
      // little-endian host, element 0 alone loads as 0x00000001 and becomes 0x80000000.
      std::uint32_t swapped = 0;
      for (int i = 0; i < 4; ++i)
        swapped |= static_cast<std::uint32_t>(ncgcon_reverse_bits(static_cast<std::uint8_t>(word >> (8 * i))))
                   << (8 * (3 - i));
      word = swapped;
    }
    // On a big-endian target the set's first byte sits at the top of the word, so a smaller set is
    // moved down. For a one-byte set the shift is 24 and 0x80000000 becomes 0x80; for four bytes
    // it is 0. The size must lie between 1 and 4 for the shift to be valid.
    if (target_system.endian == endian_big) word >>= (32 - 8 * size);
    location.value = static_cast<std::int64_t>(word);
    return;
  }
  clear_reference_location(location, LOC_CREFERENCE, OS_NO,
                           static_cast<std::uint8_t>(bound_constant_alignment(8)), {});
  if (lab_set == nullptr) {
    // The key is the set in host form, before any bit reversal. That is sufficient because every
    // entry of this pool is emitted with the same conversion.
    THashSetItem* entry = current_asmdata->get_constant_pool(sp_varsets)
                              ->look_up_or_insert(value_set, static_cast<std::int32_t>(size));
    if (entry->data == nullptr) entry->data = emit_set_data();
    lab_set = static_cast<TAsmLabel*>(entry->data);
  }
  location.reference.symbol = lab_set;
}

// ---------------------------------------------------------------------------
// GUIDs

void tcgguidconstnode::generate_code() {
  clear_reference_location(location, LOC_CREFERENCE, OS_NO,
                           static_cast<std::uint8_t>(bound_constant_alignment(16)), {});
  if (lab_guid == nullptr) {
    // The fields are packed one by one, 4 + 2 + 2 + 8 = 16 bytes, so the key has no gaps. It is in
    // host byte order and serves for comparison; the emitted data comes from add_guid.
    std::uint8_t key[16];
    std::memcpy(key, &value.data1, 4);
    std::memcpy(key + 4, &value.data2, 2);
    std::memcpy(key + 6, &value.data3, 2);
    std::memcpy(key + 8, value.data4, 8);
    THashSetItem* entry = current_asmdata->get_constant_pool(sp_guids)->look_up_or_insert(key, sizeof key);
    if (entry->data == nullptr) {
      TAsmLabel* label = nullptr;
      current_asmdata->create_data_label(label);
      ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder(ncgcon_data_options());
      builder->add_guid(value);
      ncgcon_seal(builder, label, guid_record_type, bound_constant_alignment(16));
      entry->data = label;
    }
    // Reached for new and known GUIDs alike, since the entry holds a label by now in both cases.
    lab_guid = static_cast<TAsmLabel*>(entry->data);
  }
  location.reference.symbol = lab_guid;
}

// ---------------------------------------------------------------------------
// Start-up

namespace {

// These records have static storage because the node class variables keep pointers to them after
// ncgcon_initialisation returns.
trealconstnode_class ncgcon_real_record{};
tordconstnode_class ncgcon_ord_record{};
tpointerconstnode_class ncgcon_pointer_record{};
tstringconstnode_class ncgcon_string_record{};
tsetconstnode_class ncgcon_set_record{};
tnilnode_class ncgcon_nil_record{};
tguidconstnode_class ncgcon_guid_record{};

// Builds the part common to all node classes for T: its class identity and the functions that make
// a bare node and load one.
template <class T>
tnode_class ncgcon_head() {
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

}  // namespace

void ncgcon_initialisation() {
  // The steps of each block depend on their order. Copying the existing record first keeps the
  // entries not replaced here, and doing it later would undo the replacements. The copy is a
  // snapshot, so later changes to the source record do not reach it.
  ncgcon_real_record = trealconstnode_class_record;
  // Assigning through the base reference replaces just the tnode_class part and leaves the
  // creation functions copied above in place.
  static_cast<tnode_class&>(ncgcon_real_record) = ncgcon_head<tcgrealconstnode>();
  ncgcon_real_record.create_real_constant = [](tdef* def, bestreal value) -> trealconstnode* {
    return new tcgrealconstnode(value, def);
  };
  realconstnode_class = &ncgcon_real_record;

  ncgcon_ord_record = tordconstnode_class_record;
  static_cast<tnode_class&>(ncgcon_ord_record) = ncgcon_head<tcgordconstnode>();
  ncgcon_ord_record.create_ordinal_constant = [](Tconstexprint value, tdef* def, bool rangecheck) -> tordconstnode* {
    return new tcgordconstnode(value, def, rangecheck);
  };
  ordconstnode_class = &ncgcon_ord_record;

  ncgcon_pointer_record = tpointerconstnode_class_record;
  static_cast<tnode_class&>(ncgcon_pointer_record) = ncgcon_head<tcgpointerconstnode>();
  ncgcon_pointer_record.create_pointer_constant = [](aword value, tdef* def) -> tpointerconstnode* {
    return new tcgpointerconstnode(value, def);
  };
  pointerconstnode_class = &ncgcon_pointer_record;

  ncgcon_string_record = tstringconstnode_class_record;
  static_cast<tnode_class&>(ncgcon_string_record) = ncgcon_head<tcgstringconstnode>();
  // All three creation functions must be replaced. One left over from the copied record would go
  // on making nodes of the class that record was set up for.
  ncgcon_string_record.create_from_shortstring = [](const shortstring& s) -> tstringconstnode* {
    return new tcgstringconstnode(s);
  };
  ncgcon_string_record.create_from_buffer = [](char* buffer, std::int32_t len, tdef* def) -> tstringconstnode* {
    return new tcgstringconstnode(buffer, len, def);
  };
  ncgcon_string_record.create_from_widestring = [](const _tcompilerwidestring* w) -> tstringconstnode* {
    return new tcgstringconstnode(w);
  };
  stringconstnode_class = &ncgcon_string_record;

  ncgcon_set_record = tsetconstnode_class_record;
  static_cast<tnode_class&>(ncgcon_set_record) = ncgcon_head<tcgsetconstnode>();
  ncgcon_set_record.create_set_constant = [](const std::uint8_t* data, tdef* def) -> tsetconstnode* {
    return new tcgsetconstnode(data, def);
  };
  setconstnode_class = &ncgcon_set_record;

  ncgcon_nil_record = tnilnode_class_record;
  static_cast<tnode_class&>(ncgcon_nil_record) = ncgcon_head<tcgnilnode>();
  ncgcon_nil_record.create_nil = []() -> tnilnode* { return new tcgnilnode(); };
  nilnode_class = &ncgcon_nil_record;

  ncgcon_guid_record = tguidconstnode_class_record;
  static_cast<tnode_class&>(ncgcon_guid_record) = ncgcon_head<tcgguidconstnode>();
  ncgcon_guid_record.create_guid_constant = [](const tguid& guid) -> tguidconstnode* {
    return new tcgguidconstnode(guid);
  };
  // Once this pointer is set, GUID constants created through guidconstnode_class are
  // tcgguidconstnode objects; the other six kinds are switched over in the same way above.
  guidconstnode_class = &ncgcon_guid_record;
}

}  // namespace qxc
