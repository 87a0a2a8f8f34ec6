// The DWARF writer's descriptions of types: the framing of every
// definition, scalars, pointers, strings, arrays, routine types, records,
// objects and classes, sets, files and variants.
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "output/dbgdwarf.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// DWARF's accessibility codes. They are written as the one-byte values of DW_AT_accessibility, so
// the numbers are fixed by the format and may not be renumbered.
constexpr std::uint8_t DW_ACCESS_public = 1;
constexpr std::uint8_t DW_ACCESS_protected = 2;
constexpr std::uint8_t DW_ACCESS_private = 3;

// Narrows a 64-bit size to the 32-bit value that some attribute lists take. The value is not
// checked, so callers pass small sizes such as byte counts of scalars.
std::int32_t dwt_int(std::int64_t v) { return static_cast<std::int32_t>(v); }

// The built-in integer type of a size and signedness.
tdef* dwt_base_integer(std::int64_t size, bool is_signed) {
  switch (size) {
    case 1: return is_signed ? static_cast<tdef*>(shortint_type) : byte_type;
    case 2: return is_signed ? static_cast<tdef*>(smallint_type) : word_type;
    case 4: return is_signed ? static_cast<tdef*>(longint_type) : ulong_type;
    default: report_internal_error(2008032201);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Framing.

void TDebugInfoDwarf::begin_def_entry(TAsmList* /*list*/, tdef* def) {
  append_comment(info_list(), "Definition " + def->type_name_with_owner().str());
  place_label(def_label(def));
  // An Objective-C class or protocol is reached through a pointer, so the pointer entry is written
  // here, ahead of the typedef. append_objectdef relies on this: its Objective-C class case writes
  // the structure without a pointer of its own.
  if (is_objc_class_or_protocol_type(def)) {
    TAsmSymbol* target = new_label();
    append_entry(DW_TAG_pointer_type, false, {});
    append_reference(DW_AT_type, target);
    finish_entry();
    place_label(target);
  }
  // Unnamed types and generics get no typedef; their label then stands directly before the body,
  // or before the Objective-C pointer's target.
  if (def->type_sym != nullptr && !def->options.contains(df_generic)) {
    TAsmSymbol* target = new_label();
    append_entry(DW_TAG_typedef, false,
                 {{DW_AT_name, DW_FORM_string, debugger_symbol_name(def->type_sym, false) + '\0'}});
    append_reference(DW_AT_type, target);
    finish_entry();
    place_label(target);
  }
}

// Closes a definition with a second entry, a reference type to it under def_ref_label. It must
// follow the finished body: in the middle of one it would become a child of the entry still open.
void TDebugInfoDwarf::end_def_entry(TAsmList* /*list*/, tdef* def) {
  place_label(def_ref_label(def));
  append_entry(DW_TAG_reference_type, false, {});
  append_reference(DW_AT_type, def_label(def));
  finish_entry();
}

// The name attribute of a type with a type symbol.
#define DWT_NAME_OR_NOTHING(def)                                                                               \
  do {                                                                                                           \
    if ((def)->type_sym != nullptr)                                                                              \
      append_attribute(DW_AT_name, DW_FORM_string, debugger_symbol_name((def)->type_sym, false) + '\0');        \
  } while (false)

// ---------------------------------------------------------------------------
// Scalars.

void TDebugInfoDwarf::append_orddef(TAsmList* /*list*/, torddef* def) {
  // Writes a complete, childless base type in one step. DW_FORM_string text ends at a zero byte,
  // so the terminator is added to the string explicitly, as it is for the other names in these
  // methods.
  auto base = [&](const char* name, std::uint8_t encoding, std::int32_t size) {
    append_entry(DW_TAG_base_type, false,
                 {{DW_AT_name, DW_FORM_string, std::string(name) + '\0'},
                  {DW_AT_encoding, DW_FORM_data1, static_cast<std::int32_t>(encoding)},
                  {DW_AT_byte_size, DW_FORM_data1, size}});
    finish_entry();
  };
  switch (def->ord_kind) {
    case uvoid: base("Void", DW_ATE_unsigned, 0); return;
    case u8bit:
    case u16bit:
    case u32bit:
    case s8bit:
    case s16bit:
    case s32bit: {
      // Signedness follows the lower bound, not the storage kind. A range 0..100 kept in an s8bit
      // type counts as unsigned, so it is measured against byte_type rather than shortint_type.
      const bool is_signed = def->low.is_signed && def->low.svalue < 0;
      const std::int64_t size = def->size;
      tdef* base_type = dwt_base_integer(size, is_signed);
      auto* base_ord = static_cast<torddef*>(base_type);
      // Both bounds must equal those of the built-in type for the definition to count as a plain
      // integer. The built-in types themselves always pass this test, which keeps them from
      // becoming subranges that refer to themselves.
      const bool same_bounds = base_ord->low.svalue == def->low.svalue && base_ord->high.svalue == def->high.svalue;
      // The bounds need a form that matches their sign: sdata keeps a negative lower bound, while
      // udata stores large unsigned bounds as they are.
      const std::uint32_t bound_form = is_signed ? DW_FORM_sdata : DW_FORM_udata;
      if (same_bounds) {
        append_entry(DW_TAG_base_type, false, {});
        DWT_NAME_OR_NOTHING(def);
        append_attribute(DW_AT_encoding, DW_FORM_data1,
                         static_cast<std::int32_t>(is_signed ? DW_ATE_signed : DW_ATE_unsigned));
        append_attribute(DW_AT_byte_size, DW_FORM_data1, dwt_int(size));
        finish_entry();
      } else {
        // A narrower range becomes a subrange over the built-in type of the same size. For 1..100
        // in one unsigned byte, with byte_type spanning 0..255, the bounds differ, so the entry
        // gets lower bound 1, upper bound 100 and a reference to byte_type.
        append_entry(DW_TAG_subrange_type, false, {});
        DWT_NAME_OR_NOTHING(def);
        append_attribute(DW_AT_lower_bound, bound_form, def->low.svalue);
        append_attribute(DW_AT_upper_bound, bound_form, def->high.svalue);
        append_reference(DW_AT_type, def_label(base_type));
        finish_entry();
      }
      return;
    }
    case u64bit: base("QWord", DW_ATE_unsigned, 8); return;
    case u128bit: base("Int128", DW_ATE_unsigned, 16); return;
    case s64bit: base("Int64", DW_ATE_signed, 8); return;
    case s128bit: base("Int128", DW_ATE_signed, 16); return;
    case pasbool1: base("Boolean", DW_ATE_boolean, 1); return;
    case pasbool8: base("Boolean8", DW_ATE_boolean, 1); return;
    case pasbool16: base("Boolean16", DW_ATE_boolean, 2); return;
    case pasbool32: base("Boolean32", DW_ATE_boolean, 4); return;
    case pasbool64: base("Boolean64", DW_ATE_boolean, 8); return;
    case bool8bit: base("ByteBool", DW_ATE_boolean, 1); return;
    case bool16bit: base("WordBool", DW_ATE_boolean, 2); return;
    case bool32bit: base("LongBool", DW_ATE_boolean, 4); return;
    case bool64bit: base("QWordBool", DW_ATE_boolean, 8); return;
    case uchar: base("Char", DW_ATE_unsigned_char, 1); return;
    case uwidechar: base("WideChar", DW_ATE_unsigned_char, 2); return;
    case scurrency: base("Currency", DW_ATE_signed, 8); return;
    // A kind without a case of its own is described like uvoid, as a zero-sized type, instead of
    // stopping the compiler.
    default: base("Void", DW_ATE_unsigned, 0); return;
  }
}

// The real kinds are written as floating point with the definition's own size. The comp and
// currency kinds are 8-byte signed integers to the debugger, which therefore shows the stored
// integer. Any other kind is an internal error.
void TDebugInfoDwarf::append_floatdef(TAsmList* /*list*/, tfloatdef* def) {
  switch (def->float_kind) {
    case s32real:
    case s64real:
    case s80real:
    case sc80real:
      append_entry(DW_TAG_base_type, false, {});
      DWT_NAME_OR_NOTHING(def);
      append_attribute(DW_AT_encoding, DW_FORM_data1, static_cast<std::int32_t>(DW_ATE_float));
      append_attribute(DW_AT_byte_size, DW_FORM_data1, dwt_int(def->size));
      // An 80-bit real may be padded to a larger slot, so a named one whose size is not 10 bytes
      // also states how many bits count.
      if ((def->float_kind == s80real || def->float_kind == sc80real) && def->type_sym != nullptr &&
          def->size != 10) {
        append_attribute(DW_AT_bit_size, DW_FORM_data1, 80);
        // DW_AT_bit_offset counts from the most significant bit of the storage. On a little-endian
        // target the padding lies at that end and has to be skipped: a 16-byte slot gives (16 -
        // 10) * 8 = 48 bits, a 12-byte slot 16 bits. On a big-endian target the value starts at
        // the top and no offset is written.
        if (target_system.endian == endian_little) append_attribute(DW_AT_bit_offset, DW_FORM_data1, dwt_int((def->size - 10) * 8));
      }
      finish_entry();
      return;
    case s64comp:
    case s64currency:
      append_entry(DW_TAG_base_type, false, {});
      DWT_NAME_OR_NOTHING(def);
      append_attribute(DW_AT_encoding, DW_FORM_data1, static_cast<std::int32_t>(DW_ATE_signed));
      append_attribute(DW_AT_byte_size, DW_FORM_data1, 8);
      finish_entry();
      return;
    default: report_internal_error(200601289);
  }
}

// Writes the enumeration as a parent entry with one child for each name inside the definition's
// own range. finish_children must run even when there is no table, because the entry was opened as
// having children.
void TDebugInfoDwarf::append_enumdef(TAsmList* /*list*/, tenumdef* def) {
  append_entry(DW_TAG_enumeration_type, true, {});
  DWT_NAME_OR_NOTHING(def);
  append_attribute(DW_AT_byte_size, DW_FORM_data1, dwt_int(def->size));
  if (def->base_def != nullptr) append_reference(DW_AT_type, def_label(def->base_def));
  finish_entry();
  // The names belong to the root enumeration, so a subrange of an enumeration takes its names from
  // there and filters them by its own limits.
  TSymtable* table = def->root_enumeration()->enum_table;
  if (table != nullptr) {
    for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
      auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
      if (sym == nullptr || sym->sym_kind != enumsym) continue;
      const std::int64_t value = static_cast<tenumsym*>(sym)->value;
      if (value < def->min_value) continue;
      // Stopping here depends on the table listing the names by ascending value. With limits 2..4,
      // values 0 and 1 are passed over, 2 to 4 are written, and 5 ends the loop.
      if (value > def->max_value) break;
      append_entry(DW_TAG_enumerator, false,
                   {{DW_AT_name, DW_FORM_string, debugger_symbol_name(sym, false) + '\0'},
                    {DW_AT_const_value, DW_FORM_data4, value}});
      finish_entry();
    }
  }
  finish_children();
}

void TDebugInfoDwarf::append_pointerdef(TAsmList* /*list*/, tpointerdef* def) {
  append_entry(DW_TAG_pointer_type, false, {});
  // DWARF expresses an untyped pointer by leaving out the type attribute, so a pointer to void, or
  // to nothing known, gets no reference.
  if (def->pointed_def != nullptr && !is_void_type(def->pointed_def))
    append_reference(DW_AT_type, def_label(def->pointed_def));
  finish_entry();
}

// ---------------------------------------------------------------------------
// Strings.

void TDebugInfoDwarf::append_counted_string(tstringdef* def, const char* name, tdef* length_type,
                                            std::int64_t maximum) {
  std::int64_t slen = def->max_length;
  // A length of zero or above the limit is replaced by the limit. With a one-byte length, a
  // maximum of 80 gives a structure of 81 bytes and indexes 1..80; a maximum of 0 becomes 255 and
  // gives 256 bytes.
  if (slen == 0 || slen > maximum) slen = maximum;
  const std::int64_t length_size = length_type->byte_size();
  TAsmSymbol* array_label = new_label();
  append_entry(DW_TAG_structure_type, true,
               {{DW_AT_name, DW_FORM_string, std::string(name) + '\0'},
                {DW_AT_byte_size, DW_FORM_udata, length_size + slen}});
  finish_entry();
  append_entry(DW_TAG_member, false, {{DW_AT_name, DW_FORM_string, std::string("length") + '\0'}});
  // The block length counts the opcode and its operand, and zero takes a single byte in ULEB128,
  // hence 2. These bytes must follow the length at once, before another attribute is added.
  append_block1(DW_AT_data_member_location, 2);
  append_expression_byte(DW_OP_plus_uconst);
  append_expression_uleb(0);
  append_reference(DW_AT_type, def_label(length_type));
  finish_entry();
  append_entry(DW_TAG_member, false, {{DW_AT_name, DW_FORM_string, std::string("st") + '\0'}});
  // Here the operand's encoded size is computed, since the offset depends on the width of the
  // length type.
  append_block1(DW_AT_data_member_location, 1 + uleb128_size(static_cast<std::uint64_t>(length_size)));
  append_expression_byte(DW_OP_plus_uconst);
  append_expression_uleb(static_cast<std::uint64_t>(length_size));
  append_reference(DW_AT_type, array_label);
  finish_entry();
  finish_children();
  // The array is placed after finish_children so that it becomes a sibling of the structure and
  // not a third member.
  place_label(array_label);
  append_entry(DW_TAG_array_type, true,
               {{DW_AT_byte_size, DW_FORM_udata, static_cast<std::int64_t>(def->byte_size())},
                {DW_AT_byte_stride, DW_FORM_udata, 1}});
  append_reference(DW_AT_type, def_label(char_type));
  finish_entry();
  // Characters are numbered from 1, so the upper bound equals the maximum length itself.
  append_entry(DW_TAG_subrange_type, false,
               {{DW_AT_lower_bound, DW_FORM_udata, 1}, {DW_AT_upper_bound, DW_FORM_udata, slen}});
  append_reference(DW_AT_type, def_label(length_type));
  finish_entry();
  finish_children();
}

// Short and long strings become structures with a length member. The other kinds are described as
// bare pointers to their first character, without a length; AnsiString points to char, all
// remaining kinds to widechar.
void TDebugInfoDwarf::append_stringdef(TAsmList* /*list*/, tstringdef* def) {
  switch (def->string_kind) {
    case st_shortstring: append_counted_string(def, "ShortString", byte_type, 255); return;
    case st_longstring: append_counted_string(def, "LongString", ptr_uint_type, 0x100000); return;
    case st_ansistring:
      append_entry(DW_TAG_pointer_type, false, {});
      append_reference(DW_AT_type, def_label(char_type));
      finish_entry();
      return;
    default:
      append_entry(DW_TAG_pointer_type, false, {});
      append_reference(DW_AT_type, def_label(widechar_type));
      finish_entry();
      return;
  }
}

// Describes each string kind as an array whose data address and upper bound are DWARF expressions
// evaluated against the live variable. With the ds_dwarf_cpp switch set, the simpler structures
// and pointers of the base class are written instead.
void TDebugInfoDwarf3::append_stringdef(TAsmList* list, tstringdef* def) {
  if (current_settings.debug_switches.contains(ds_dwarf_cpp)) {
    TDebugInfoDwarf::append_stringdef(list, def);
    return;
  }
  const char* name = "ShortString";
  tdef* element = char_type;
  std::int32_t length_field = 1;
  // Counted strings hold their characters in the variable itself, behind the length. The others
  // are pointers to the characters, and their length lies in front of the data pointed to.
  const bool counted = def->string_kind == st_shortstring || def->string_kind == st_longstring;
  switch (def->string_kind) {
    case st_shortstring: break;
    case st_longstring: name = "LongString"; length_field = build_pointer_size; break;
    case st_ansistring: name = "AnsiString"; break;
    case st_widestring: name = "WideString"; element = widechar_type; break;
    default: name = "UnicodeString"; element = widechar_type; break;
  }
  append_entry(DW_TAG_array_type, true, {});
  if (def->type_sym != nullptr) append_attribute(DW_AT_name, DW_FORM_string, std::string(name) + '\0');
  if (counted) {
    // The characters start length_field bytes after the variable: 1 for a short string, the
    // pointer size for a long one. The three bytes are push, literal and plus. The single-byte
    // literal opcodes reach up to 31, which covers both offsets.
    append_block1(DW_AT_data_location, 3);
    append_expression_byte(DW_OP_push_object_address);
    append_expression_byte(static_cast<std::uint8_t>(DW_OP_lit0 + length_field));
    append_expression_byte(DW_OP_plus);
  } else {
    // The variable holds the address of the characters, so one dereference yields the start of the
    // data.
    append_block1(DW_AT_data_location, 2);
    append_expression_byte(DW_OP_push_object_address);
    append_expression_byte(DW_OP_deref);
  }
  append_reference(DW_AT_type, def_label(element));
  finish_entry();
  append_entry(DW_TAG_subrange_type, false, {{DW_AT_lower_bound, DW_FORM_udata, 1}});
  if (counted) {
    // The length is read from the start of the variable, length_field bytes wide, and serves
    // directly as the upper bound because the lower bound is 1.
    append_block1(DW_AT_upper_bound, 3);
    append_expression_byte(DW_OP_push_object_address);
    append_expression_byte(DW_OP_deref_size);
    append_expression_byte(static_cast<std::uint8_t>(length_field));
  } else {
    // On targets with the tf_winlikewidestring flag a wide string's length is read as a 4-byte
    // count of bytes. For the other strings it is a pointer-sized count of characters.
    const bool win_wide = def->string_kind == st_widestring && target_system.flags.contains(tf_winlikewidestring);
    // The block length must equal the bytes written below. The shared part takes 10: push, deref,
    // dup, bra with its 2-byte offset, lit0, and skip with its 2-byte offset. The plain tail adds
    // 3, making 13; the wide tail adds 6, making 16. Any change to the expression has to change
    // these numbers and the branch offsets with it.
    append_block1(DW_AT_upper_bound, win_wide ? 16 : 13);
    append_expression_byte(DW_OP_push_object_address);
    append_expression_byte(DW_OP_deref);
    append_expression_byte(DW_OP_dup);
    append_expression_byte(DW_OP_bra);
    // DW_OP_bra jumps when the duplicated pointer is not zero, over the 4 bytes of the nil case:
    // lit0, skip and its 2-byte offset. The offsets are emitted unaligned because padding would
    // upset both the distances and the block length.
    info_list()->append_item(tai_const::new_unaligned_int16(4));
    // A nil pointer means an empty string: the expression leaves 0, which lies below the lower
    // bound 1, and the skip passes over the whole tail so that address zero is not read.
    append_expression_byte(DW_OP_lit0);
    append_expression_byte(DW_OP_skip);
    info_list()->append_item(tai_const::new_unaligned_int16(win_wide ? 6 : 3));
    if (win_wide) {
      // Steps 4 bytes back from the characters, loads the 4-byte length and shifts it right by one
      // to turn bytes into two-byte characters: 10 bytes give an upper bound of 5.
      append_expression_byte(DW_OP_lit4);
      append_expression_byte(DW_OP_minus);
      append_expression_byte(DW_OP_deref_size);
      append_expression_byte(4);
      append_expression_byte(DW_OP_lit1);
      append_expression_byte(DW_OP_shr);
    } else {
      // Steps back by one pointer size and loads the length stored there, already counted in
      // characters.
      append_expression_byte(static_cast<std::uint8_t>(DW_OP_lit0 + build_pointer_size));
      append_expression_byte(DW_OP_minus);
      append_expression_byte(DW_OP_deref);
    }
  }
  finish_entry();
  finish_children();
}

// ---------------------------------------------------------------------------
// Arrays.

void TDebugInfoDwarf::append_arraydef(TAsmList* /*list*/, tarraydef* def) {
  const bool dynamic = is_dynamic_array_type(def);
  if (dynamic) {
    TAsmSymbol* target = new_label();
    append_entry(DW_TAG_pointer_type, false, {});
    append_reference(DW_AT_type, target);
    finish_entry();
    place_label(target);
  }
  const bool bitpacked = is_bitpacked_array_type(def);
  // The attribute and the value must change together: DW_AT_stride_size is measured in bits,
  // DW_AT_byte_stride in bytes. A bit-packed array of 3-bit elements has stride 3 in bits, where a
  // byte stride could not express it.
  const std::uint32_t stride_attribute = bitpacked ? DW_AT_stride_size : DW_AT_byte_stride;
  const std::int64_t stride = bitpacked ? def->element_bit_size() : def->element_byte_size();
  // The extent of these arrays is not known from the type, so both the total size and the upper
  // bound are left out below, and the debugger gets just the lower bound and the stride.
  const bool no_static_size = dynamic || is_variant_array_type(def) || is_array_constructor_type(def) ||
                              is_array_of_const_type(def) || is_open_array_type(def);
  append_entry(DW_TAG_array_type, true, {});
  DWT_NAME_OR_NOTHING(def);
  if (!no_static_size) append_attribute(DW_AT_byte_size, DW_FORM_udata, static_cast<std::int64_t>(def->byte_size()));
  if (def->element_def != nullptr) append_reference(DW_AT_type, def_label(def->element_def));
  finish_entry();
  if (no_static_size)
    append_entry(DW_TAG_subrange_type, false,
                 {{DW_AT_lower_bound, DW_FORM_sdata, static_cast<std::int64_t>(def->low_range)},
                  {stride_attribute, DW_FORM_udata, stride}});
  else
    append_entry(DW_TAG_subrange_type, false,
                 {{DW_AT_lower_bound, DW_FORM_sdata, static_cast<std::int64_t>(def->low_range)},
                  {DW_AT_upper_bound, DW_FORM_sdata, static_cast<std::int64_t>(def->high_range)},
                  {stride_attribute, DW_FORM_udata, stride}});
  if (def->range_def != nullptr) append_reference(DW_AT_type, def_label(def->range_def));
  finish_entry();
  finish_children();
}

// Version 3 can express a dynamic array as a real array whose data address and upper bound are
// worked out at run time, so the pointer wrapper of the base class is not used here. Arrays of
// other kinds go to the base class.
void TDebugInfoDwarf3::append_arraydef(TAsmList* list, tarraydef* def) {
  if (!is_dynamic_array_type(def)) {
    TDebugInfoDwarf::append_arraydef(list, def);
    return;
  }
  append_entry(DW_TAG_array_type, true, {});
  DWT_NAME_OR_NOTHING(def);
  append_block1(DW_AT_data_location, 2);
  append_expression_byte(DW_OP_push_object_address);
  append_expression_byte(DW_OP_deref);
  if (def->element_def != nullptr) append_reference(DW_AT_type, def_label(def->element_def));
  finish_entry();
  append_entry(DW_TAG_subrange_type, false,
               {{DW_AT_byte_stride, DW_FORM_udata, static_cast<std::int64_t>(def->element_byte_size())},
                {DW_AT_lower_bound, DW_FORM_udata, 0}});
  // Fourteen bytes: push, deref, dup, bra with a 2-byte offset, const1s with its operand, skip
  // with a 2-byte offset, then literal, minus and deref. The branch offset 5 covers const1s, its
  // operand and the skip with its offset; the skip offset 3 covers the last three opcodes.
  append_block1(DW_AT_upper_bound, 14);
  append_expression_byte(DW_OP_push_object_address);
  append_expression_byte(DW_OP_deref);
  append_expression_byte(DW_OP_dup);
  append_expression_byte(DW_OP_bra);
  info_list()->append_item(tai_const::new_unaligned_int16(5));
  // For a nil array the result is -1 (0xff read as a signed byte). With the lower bound at 0 that
  // means no elements, whereas 0 would claim one.
  append_expression_byte(DW_OP_const1s);
  append_expression_byte(0xff);
  append_expression_byte(DW_OP_skip);
  info_list()->append_item(tai_const::new_unaligned_int16(3));
  // The pointer-sized word just before the elements is taken as the highest index without
  // adjustment, so an array of three elements is expected to hold 2 there.
  append_expression_byte(static_cast<std::uint8_t>(DW_OP_lit0 + build_pointer_size));
  append_expression_byte(DW_OP_minus);
  append_expression_byte(DW_OP_deref);
  if (def->range_def != nullptr) append_reference(DW_AT_type, def_label(def->range_def));
  finish_entry();
  finish_children();
}

// ---------------------------------------------------------------------------
// Routine types.

void TDebugInfoDwarf::append_procvardef(TAsmList* /*list*/, tprocvardef* def) {
  if (!def->is_plain_address()) {
    TAsmSymbol* proc_label = new_label();
    // Two pointers, so 16 bytes on a target with 8-byte pointers: Proc at offset 0 and Self at
    // offset 8.
    append_entry(DW_TAG_structure_type, true, {{DW_AT_byte_size, DW_FORM_data1, 2 * build_pointer_size}});
    finish_entry();
    append_entry(DW_TAG_member, false, {{DW_AT_name, DW_FORM_string, std::string("Proc") + '\0'}});
    append_block1(DW_AT_data_member_location, 2);
    append_expression_byte(DW_OP_plus_uconst);
    append_expression_uleb(0);
    append_reference(DW_AT_type, proc_label);
    finish_entry();
    append_entry(DW_TAG_member, false, {{DW_AT_name, DW_FORM_string, std::string("Self") + '\0'}});
    // The fixed length 2 holds because a pointer size is below 128 and so takes one byte in
    // ULEB128.
    append_block1(DW_AT_data_member_location, 2);
    append_expression_byte(DW_OP_plus_uconst);
    append_expression_uleb(build_pointer_size);
    // Self is typed as the root class when that is known; otherwise the member stays without a
    // type instead of failing.
    if (class_tobject_type != nullptr) append_reference(DW_AT_type, def_label(class_tobject_type));
    finish_entry();
    finish_children();
    place_label(proc_label);
  }
  append_entry(DW_TAG_subroutine_type, true, {});
  DWT_NAME_OR_NOTHING(def);
  append_attribute(DW_AT_prototyped, DW_FORM_flag, true);
  // A missing type attribute is DWARF's way to say that a routine returns nothing.
  if (def->result_def != nullptr && !is_void_type(def->result_def))
    append_reference(DW_AT_type, def_label(def->result_def));
  finish_entry();
  if (def->parameters != nullptr) {
    for (std::int32_t i = 0; i < def->parameters->item_count(); ++i) {
      auto* para = static_cast<tparavarsym*>(def->parameters->item_at(i));
      append_entry(DW_TAG_formal_parameter, false,
                   {{DW_AT_name, DW_FORM_string, debugger_symbol_name(para, false) + '\0'}});
      if (para->var_def != nullptr) append_reference(DW_AT_type, def_label(para->var_def));
      finish_entry();
    }
  }
  finish_children();
}

// ---------------------------------------------------------------------------
// Untyped parameters and undefined types.

void TDebugInfoDwarf2::append_formaldef(TAsmList* /*list*/, tformaldef* /*def*/) {
  append_entry(DW_TAG_base_type, false,
               {{DW_AT_name, DW_FORM_string, std::string("FormalDef") + '\0'},
                {DW_AT_encoding, DW_FORM_data1, static_cast<std::int32_t>(DW_ATE_unsigned)},
                {DW_AT_byte_size, DW_FORM_data1, 0}});
  finish_entry();
}

void TDebugInfoDwarf2::append_undefineddef(TAsmList* list, tundefineddef* /*def*/) {
  // Passing null is allowed because the version-2 append_formaldef does not use its definition.
  append_formaldef(list, nullptr);
}

// Uses the unspecified type that version 3 adds, unless ds_dwarf_cpp asks for the version-2 form.
void TDebugInfoDwarf3::append_formaldef(TAsmList* list, tformaldef* def) {
  if (current_settings.debug_switches.contains(ds_dwarf_cpp)) {
    TDebugInfoDwarf2::append_formaldef(list, def);
    return;
  }
  append_entry(DW_TAG_unspecified_type, false, {});
  finish_entry();
}

void TDebugInfoDwarf3::append_undefineddef(TAsmList* /*list*/, tundefineddef* def) {
  append_entry(DW_TAG_unspecified_type, false, {});
  DWT_NAME_OR_NOTHING(def);
  finish_entry();
}

// ---------------------------------------------------------------------------
// Records and members.

void TDebugInfoDwarf::append_recorddef(TAsmList* /*list*/, trecorddef* def) {
  append_record_named(def, !def->record_name.is_nil() ? std::string(def->record_name.view()) : std::string());
}

// Shared by ordinary records and by the version-2 variant, which supplies a name of its own.
// Members and routines are both written before finish_children, so they nest inside the structure.
void TDebugInfoDwarf::append_record_named(tabstractrecorddef* def, const std::string& name) {
  append_entry(DW_TAG_structure_type, true, {});
  if (!name.empty()) append_attribute(DW_AT_name, DW_FORM_string, name + '\0');
  append_attribute(DW_AT_byte_size, DW_FORM_udata, static_cast<std::int64_t>(def->byte_size()));
  finish_entry();
  TSymtable* table = def->member_table;
  if (table != nullptr) {
    for (std::int32_t i = 0; i < table->symbols->item_count(); ++i)
      append_member_symbol(static_cast<tsym*>(table->symbols->item_at(i)));
    // Routines of an external record are not written with it.
    if (!def->object_options.contains(oo_is_external)) write_symtable_routines(info_list(), table);
  }
  finish_children();
}

// Sends each symbol of a member table to the writer for its kind. Null slots and kinds other than
// fields, constants and properties are passed over, so a table may mix them freely.
void TDebugInfoDwarf::append_member_symbol(tsym* sym) {
  if (sym == nullptr) return;
  switch (sym->sym_kind) {
    case fieldvarsym: append_field_symbol(info_list(), static_cast<tfieldvarsym*>(sym)); break;
    case constsym: append_constant(static_cast<tconstsym*>(sym), true); break;
    case propertysym: append_propertysym(info_list(), static_cast<tpropertysym*>(sym)); break;
    default: break;
  }
}

void TDebugInfoDwarf::append_field_symbol(TAsmList* /*list*/, tfieldvarsym* sym) {
  append_field_with_name_offset(sym, debugger_symbol_name(sym, false), sym->var_def, 0);
}

// Writes one member entry, placing the field by its offset plus extra_offset bytes. Static and
// hidden fields produce no entry at all, so a caller that has just placed a label for the member
// must not pass one of those.
void TDebugInfoDwarf::append_field_with_name_offset(tfieldvarsym* sym, const std::string& name, tdef* type,
                                                    std::int64_t extra_offset) {
  if (sym->options.contains(sp_static) || sym->visibility == vis_hidden) return;
  TSymtable* owner = sym->owner;
  // In a bit-packed record field_offset counts bits, elsewhere bytes. The test therefore decides
  // how the offset is read in both branches below, not just which attributes are written.
  const bool bitpacked = owner != nullptr && owner->owning_def != nullptr &&
                         static_cast<tdef*>(owner->owning_def)->def_kind == recorddef &&
                         is_bitpacked_record_type(static_cast<tdef*>(owner->owning_def));
  if (bitpacked && type != nullptr && is_ordinal_type(type)) {
    const std::int64_t bits = type->bits_when_packed();
    // The bit count goes into a one-byte form, so a larger value could not be stored.
    if (bits > 255) report_internal_error(2007061201);
    std::int64_t unit = type->byte_size();
    // The storage unit is the type's size, but at least one pointer. The bit offset is then split
    // into a whole number of units and a position inside the unit.
    if (unit < build_pointer_size) unit = build_pointer_size;
    const std::int64_t byte_offset = (sym->field_offset / (unit * 8)) * unit + extra_offset;
    std::int64_t position = sym->field_offset % (unit * 8);
    // DWARF counts the position from the most significant bit, so a little-endian target needs it
    // mirrored. With an 8-byte unit, a 3-bit field at bit 70 gives byte offset 70 / 64 * 8 = 8 and
    // position 6, which becomes 64 - 6 - 3 = 55.
    if (target_system.endian == endian_little) position = unit * 8 - position - bits;
    // The location has to be the last attribute in the list: it supplies just the block's length,
    // and the expression bytes appended next are its contents.
    append_entry(DW_TAG_member, false,
                 {{DW_AT_name, DW_FORM_string, name + '\0'},
                  {DW_AT_byte_size, DW_FORM_data1, unit},
                  {DW_AT_bit_size, DW_FORM_data1, bits},
                  {DW_AT_bit_offset, DW_FORM_data4, position},
                  {DW_AT_data_member_location, DW_FORM_block1,
                   1 + uleb128_size(static_cast<std::uint64_t>(byte_offset))}});
    append_expression_byte(DW_OP_plus_uconst);
    append_expression_uleb(static_cast<std::uint64_t>(byte_offset));
  } else {
    // A non-ordinal field of a bit-packed record is located by whole bytes, so a bit offset of 24
    // becomes 3.
    const std::int64_t byte_offset = (bitpacked ? sym->field_offset / 8 : sym->field_offset) + extra_offset;
    append_entry(DW_TAG_member, false,
                 {{DW_AT_name, DW_FORM_string, name + '\0'},
                  {DW_AT_data_member_location, DW_FORM_block1,
                   1 + uleb128_size(static_cast<std::uint64_t>(byte_offset))}});
    append_expression_byte(DW_OP_plus_uconst);
    append_expression_uleb(static_cast<std::uint64_t>(byte_offset));
  }
  if (owner != nullptr && (owner->table_kind == recordsymtable || owner->table_kind == ObjectSymtable))
    append_accessibility(sym->visibility);
  if (type != nullptr) append_reference(DW_AT_type, def_label(type));
  finish_entry();
}

// Writes an attribute for the private and protected levels, merging each strict form with its
// plain one because DWARF has no separate code for it. Other levels get no attribute.
void TDebugInfoDwarf::append_accessibility(tvisibility visibility) {
  switch (visibility) {
    case vis_strictprivate:
    case vis_private:
      append_attribute(DW_AT_accessibility, DW_FORM_data1, static_cast<std::int32_t>(DW_ACCESS_private));
      break;
    case vis_strictprotected:
    case vis_protected:
      append_attribute(DW_AT_accessibility, DW_FORM_data1, static_cast<std::int32_t>(DW_ACCESS_protected));
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Objects and classes.

void TDebugInfoDwarf2::append_objectdef(TAsmList* /*list*/, tobjectdef* def) {
  const std::string name = !def->record_name.is_nil() ? std::string(def->record_name.view()) : std::string();
  switch (def->object_kind) {
    case odt_class:
    case odt_interfacecom:
    case odt_interfacecorba:
    case odt_dispinterface:
    case odt_helper:
      append_entry(DW_TAG_pointer_type, false, {});
      append_reference(DW_AT_type, def_struct_label(def));
      finish_entry();
      append_object_structure(def, true, name);
      return;
    case odt_object:
    case odt_cppclass: append_object_structure(def, false, name); return;
    case odt_objcclass:
      // No pointer is written here because begin_def_entry has already put one in front. The
      // external name, when there is one, takes precedence over the record name.
      append_object_structure(def, true, !def->external_name.is_nil() ? std::string(def->external_name.view()) : name);
      return;
    case odt_objcprotocol:
      append_entry(DW_TAG_pointer_type, false, {});
      append_reference(DW_AT_type, def_label(void_pointer_type));
      finish_entry();
      return;
    default: report_internal_error(200602041);
  }
}

// Writes the structure of an object: parent, VMT pointer, members, then routines.
// place_struct_label must be true whenever something refers to def_struct_label, as the pointer
// entry of a class does; for objects stored in place no such label is needed.
void TDebugInfoDwarf2::append_object_structure(tobjectdef* def, bool place_struct_label, const std::string& name) {
  if (place_struct_label) place_label(def_struct_label(def));
  append_entry(DW_TAG_class_type, true, {});
  if (!name.empty()) append_attribute(DW_AT_name, DW_FORM_string, name + '\0');
  // The size is that of the instance data, not of a reference to it. Without a member table it is
  // written as 0.
  const std::int64_t data_size =
      def->member_table != nullptr ? static_cast<tabstractrecordsymtable*>(def->member_table)->data_size : 0;
  append_attribute(DW_AT_byte_size, DW_FORM_udata, data_size);
  // The language of the class's run time, for debuggers that call it.
  constexpr std::int32_t DW_LANG_ObjC = 16;
  if (def->object_kind == odt_objcclass) append_attribute(DW_AT_APPLE_runtime_class, DW_FORM_data1, DW_LANG_ObjC);
  finish_entry();
  if (def->parent != nullptr) {
    // The parent's part lies at the start of the instance, so its location is the constant offset
    // 0, again a two-byte block.
    append_entry(DW_TAG_inheritance, false,
                 {{DW_AT_accessibility, DW_FORM_data1, static_cast<std::int32_t>(DW_ACCESS_public)},
                  {DW_AT_data_member_location, DW_FORM_block1, 2}});
    append_expression_byte(DW_OP_plus_uconst);
    append_expression_uleb(0);
    // Promotes a parent that was unused so far, since this entry now refers to it. A parent in any
    // other state keeps that state.
    if (def->parent->debug_state == dbg_state_unused) def->parent->debug_state = dbg_state_used;
    append_reference(DW_AT_type,
                     is_implicit_reference_type(def) ? def_struct_label(def->parent) : def_label(def->parent));
    finish_entry();
  }
  // The hidden VMT pointer is described just at the level that introduces it. A descendant of a
  // type with a VMT finds it through the inheritance entry; a second member would repeat it.
  if (def->object_options.contains(oo_has_vmt) &&
      (def->parent == nullptr || !def->parent->object_options.contains(oo_has_vmt))) {
    const std::int64_t vmt_offset = def->vmt_field_offset();
    append_entry(DW_TAG_member, false,
                 {{DW_AT_artificial, DW_FORM_flag, true},
                  {DW_AT_name, DW_FORM_string, "_vptr$" + name + '\0'},
                  {DW_AT_data_member_location, DW_FORM_block1,
                   1 + uleb128_size(static_cast<std::uint64_t>(vmt_offset))}});
    append_expression_byte(DW_OP_plus_uconst);
    append_expression_uleb(static_cast<std::uint64_t>(vmt_offset));
    append_reference(DW_AT_type, def_label(void_pointer_type));
    finish_entry();
  }
  TSymtable* table = def->member_table;
  if (table != nullptr)
    for (std::int32_t i = 0; i < table->symbols->item_count(); ++i)
      append_member_symbol(static_cast<tsym*>(table->symbols->item_at(i)));
  const bool objc = is_objc_class_or_protocol_type(def);
  // For Objective-C types the child list is closed before the routines, which puts them beside the
  // class; for other types it is closed after them, which nests them inside. Exactly one of the
  // two calls runs, and it must, or the nesting of all later entries would shift.
  if (objc) finish_children();
  if (table != nullptr && !def->object_options.contains(oo_is_external)) write_symtable_routines(info_list(), table);
  if (!objc) finish_children();
}

// Opens the entry for objects and interfaces in version 3; the caller adds the children and closes
// the list. An unnamed type is written as a plain structure, whatever tag was asked for.
void TDebugInfoDwarf3::append_object_header(tobjectdef* def, std::uint32_t tag) {
  if (!def->record_source_name.view().empty())
    append_entry(tag, true, {{DW_AT_name, DW_FORM_string, std::string(def->record_source_name.view()) + '\0'}});
  else
    append_entry(DW_TAG_structure_type, true, {});
  const std::int64_t data_size =
      def->member_table != nullptr ? static_cast<tabstractrecordsymtable*>(def->member_table)->data_size : 0;
  append_attribute(DW_AT_byte_size, DW_FORM_udata, data_size);
  // Types used through a reference get two expressions that both load the reference. For
  // DW_AT_allocated a nil value reads as 0, meaning not allocated; for DW_AT_data_location the
  // value is the address of the instance.
  if (def->object_kind != odt_object && def->object_kind != odt_cppclass) {
    append_block1(DW_AT_allocated, 2);
    append_expression_byte(DW_OP_push_object_address);
    append_expression_byte(DW_OP_deref);
    append_block1(DW_AT_data_location, 2);
    append_expression_byte(DW_OP_push_object_address);
    append_expression_byte(DW_OP_deref);
  }
  finish_entry();
}

// An in-place object states that its parent starts at offset 0. For the other kinds the entry
// carries no location and just names the parent.
void TDebugInfoDwarf3::append_parent_inheritance(tobjectdef* def) {
  if (def->parent == nullptr) return;
  if (def->object_kind == odt_object || def->object_kind == odt_cppclass) {
    append_entry(DW_TAG_inheritance, false,
                 {{DW_AT_accessibility, DW_FORM_data1, static_cast<std::int32_t>(DW_ACCESS_public)},
                  {DW_AT_data_member_location, DW_FORM_block1, 2}});
    append_expression_byte(DW_OP_plus_uconst);
    append_expression_uleb(0);
  } else {
    append_entry(DW_TAG_inheritance, false, {});
  }
  append_reference(DW_AT_type, def_label(def->parent));
  finish_entry();
}

// Classes and helpers use the version-2 scheme of pointer plus structure. In-place objects and
// interfaces get a version-3 header, then their parent, implemented interfaces and members as
// children of the one entry that finish_children closes at the end.
void TDebugInfoDwarf3::append_objectdef(TAsmList* list, tobjectdef* def) {
  // Each case that goes on to append_object_header sets the tag; the others return or stop with an
  // internal error.
  std::uint32_t tag = 0;
  switch (def->object_kind) {
    case odt_class:
    case odt_helper:
      append_entry(DW_TAG_pointer_type, false, {});
      append_reference(DW_AT_type, def_struct_label(def));
      finish_entry();
      append_object_structure(def, true, !def->record_source_name.is_nil() ? std::string(def->record_source_name.view()) : "");
      return;
    case odt_object:
    case odt_cppclass: tag = DW_TAG_structure_type; break;
    case odt_interfacecom:
    case odt_interfacecorba:
    case odt_dispinterface: tag = DW_TAG_interface_type; break;
    case odt_objcclass:
    case odt_objcprotocol:
      // Version 3 has no form of its own for them: the version-2 one
      // describes them as well.
      TDebugInfoDwarf2::append_objectdef(list, def);
      return;
    default: report_internal_error(200609171);
  }
  append_object_header(def, tag);
  append_parent_inheritance(def);
  if (def->implemented_interfaces != nullptr) {
    // Every implemented interface appears as a further inheritance entry without a location, after
    // the one for the real parent.
    for (std::int32_t i = 0; i < def->implemented_interfaces->item_count(); ++i) {
      auto* implemented = static_cast<TImplementedInterface*>(def->implemented_interfaces->item_at(i));
      append_entry(DW_TAG_inheritance, false, {});
      append_reference(DW_AT_type, def_label(implemented->interface_def));
      finish_entry();
    }
  }
  TSymtable* table = def->member_table;
  if (table != nullptr)
    for (std::int32_t i = 0; i < table->symbols->item_count(); ++i)
      append_member_symbol(static_cast<tsym*>(table->symbols->item_at(i)));
  finish_children();
}

// ---------------------------------------------------------------------------
// Sets, files and variants.

void TDebugInfoDwarf2::append_set(tsetdef* def, bool force_set_tag) {
  // Version 2 falls back to an unsigned integer of the set's size unless ds_dwarf_sets is on, so
  // the debugger shows the raw bits. Version 3 forces the real set type through force_set_tag.
  if (!force_set_tag && !current_settings.debug_switches.contains(ds_dwarf_sets)) {
    append_entry(DW_TAG_base_type, false, {});
    DWT_NAME_OR_NOTHING(def);
    append_attribute(DW_AT_encoding, DW_FORM_data1, static_cast<std::int32_t>(DW_ATE_unsigned));
    append_attribute(DW_AT_byte_size, DW_FORM_data2, static_cast<std::int64_t>(def->size));
    finish_entry();
    return;
  }
  append_entry(DW_TAG_set_type, false, {});
  DWT_NAME_OR_NOTHING(def);
  append_attribute(DW_AT_byte_size, DW_FORM_data2, static_cast<std::int64_t>(def->size));
  // A set without an element type, such as an empty one, ends here without an element range.
  if (def->element_def == nullptr) {
    finish_entry();
    return;
  }
  TAsmSymbol* element_label = new_label();
  append_reference(DW_AT_type, element_label);
  finish_entry();
  // A set entry has no children, so its range follows as a sibling and is found through this
  // label.
  place_label(element_label);
  // The upper bound comes from the element type when that is an ordinal or an enumeration, and
  // set_max serves for the rest. For elements 3..10 it is 10. The lower bound comes from set_base,
  // not from the element type.
  std::int64_t high = def->set_max;
  if (def->element_def->def_kind == orddef) high = static_cast<torddef*>(def->element_def)->high.svalue;
  else if (def->element_def->def_kind == enumdef) high = static_cast<tenumdef*>(def->element_def)->max_value;
  append_entry(DW_TAG_subrange_type, false,
               {{DW_AT_lower_bound, DW_FORM_sdata, static_cast<std::int64_t>(def->set_base)},
                {DW_AT_upper_bound, DW_FORM_sdata, high}});
  append_reference(DW_AT_type, def_label(def->element_def));
  finish_entry();
}

void TDebugInfoDwarf2::append_setdef(TAsmList* /*list*/, tsetdef* def) { append_set(def, false); }
void TDebugInfoDwarf3::append_setdef(TAsmList* /*list*/, tsetdef* def) { append_set(def, true); }

// Version 2 shows a file as a structure with a size but no members, so its contents stay opaque to
// the debugger.
void TDebugInfoDwarf2::append_filedef(TAsmList* /*list*/, tfiledef* def) {
  append_entry(DW_TAG_structure_type, false, {});
  DWT_NAME_OR_NOTHING(def);
  append_attribute(DW_AT_byte_size, DW_FORM_udata, static_cast<std::int64_t>(def->byte_size()));
  finish_entry();
}

void TDebugInfoDwarf3::append_filedef(TAsmList* /*list*/, tfiledef* def) {
  append_entry(DW_TAG_file_type, false, {});
  DWT_NAME_OR_NOTHING(def);
  append_attribute(DW_AT_byte_size, DW_FORM_data2, static_cast<std::int64_t>(def->byte_size()));
  // Just a typed file has an element type to name; text and untyped files go without the
  // reference.
  if (def->file_kind == ft_typed && def->element_def != nullptr)
    append_reference(DW_AT_type, def_label(def->element_def));
  finish_entry();
}

// Version 2 shows a variant as its underlying record with all fields listed, and the reader has to
// pick the one that matches the type code. Without that record nothing is written.
void TDebugInfoDwarf2::append_variantdef(TAsmList* /*list*/, tvariantdef* /*def*/) {
  if (variant_record_def != nullptr)
    append_record_named(static_cast<tabstractrecorddef*>(variant_record_def), "Variant");
}

namespace {

// The variant parts of a variant: the type code and the field of the
// system unit's variant record that holds a value of that type (none when
// the variant holds no value of its own).
struct dwt_variant_row {
  std::uint32_t value;
  const char* field;
};
constexpr dwt_variant_row dwt_variant_rows[] = {
    {0, nullptr},         {1, nullptr},        {2, "VSMALLINT"}, {3, "VINTEGER"},  {4, "VSINGLE"},
    {5, "VDOUBLE"},       {6, "VCURRENCY"},    {7, "VDATE"},     {8, "VOLESTR"},   {9, "VDISPATCH"},
    {10, "VERROR"},       {11, "VBOOLEAN"},    {12, nullptr},    {13, "VUNKNOWN"}, {14, nullptr},
    {16, "VSHORTINT"},    {17, "VBYTE"},       {18, "VWORD"},    {19, "VLONGWORD"}, {20, "VINT64"},
    {21, "VQWORD"},       {36, "VRECORD"},     {72, nullptr},    {256, "VSTRING"}, {257, "VANY"},
    {8192, "VARRAY"},     {16384, "VPOINTER"}};
// Catches a row lost or added by accident. The position of a row also matters, since
// append_variantdef builds its internal error number from it.
static_assert(sizeof(dwt_variant_rows) / sizeof(dwt_variant_rows[0]) == 27);

// Looks a field up by the exact upper-case name used in the table. It returns null when the record
// has no member table, no such symbol, or a symbol of that name that is not a field; the caller
// turns null into an internal error.
tfieldvarsym* dwt_variant_field(tabstractrecorddef* record, const char* name) {
  TSymEntry* sym = record->member_table != nullptr ? record->member_table->find_plain(shortstring(name)) : nullptr;
  return sym != nullptr && sym->sym_kind == fieldvarsym ? static_cast<tfieldvarsym*>(sym) : nullptr;
}

}  // namespace

// Describes the variant as a structure holding one variant part, in which the type code selects
// the member to show. With type code 3 the debugger shows VINTEGER; with code 0 it shows no value.
void TDebugInfoDwarf3::append_variantdef(TAsmList* list, tvariantdef* /*def*/) {
  if (variant_record_def == nullptr) return;
  auto* record = static_cast<tabstractrecorddef*>(variant_record_def);
  append_entry(DW_TAG_structure_type, true,
               {{DW_AT_name, DW_FORM_string, std::string("Variant") + '\0'},
                {DW_AT_byte_size, DW_FORM_udata, static_cast<std::int64_t>(record->byte_size())}});
  finish_entry();
  // The variant part refers to its discriminant before that member is written, so the label is
  // made first and placed directly ahead of the member entry.
  TAsmSymbol* discriminant = new_label();
  append_entry(DW_TAG_variant_part, true, {});
  append_reference(DW_AT_discr, discriminant);
  finish_entry();
  tfieldvarsym* type_field = dwt_variant_field(record, "VTYPE");
  if (type_field == nullptr) report_internal_error(200609271);
  place_label(discriminant);
  append_field_symbol(list, type_field);
  std::int64_t row_number = 0;
  for (const dwt_variant_row& row : dwt_variant_rows) {
    ++row_number;
    append_entry(DW_TAG_variant, true, {{DW_AT_discr_value, DW_FORM_udata, static_cast<std::int64_t>(row.value)}});
    finish_entry();
    if (row.field != nullptr) {
      tfieldvarsym* field = dwt_variant_field(record, row.field);
      if (field == nullptr)
        report_internal_error(static_cast<std::int32_t>(static_cast<std::uint32_t>(20060927200LL + row_number)));
      append_field_symbol(list, field);
    }
    finish_children();
  }
  // Two lists are still open here: the first call closes the variant part, the second the
  // structure around it.
  finish_children();
  finish_children();
}

#undef DWT_NAME_OR_NOTHING

}  // namespace qxc
