// The assembler list items in compiled-unit entries: each item's frame and
// data, the classes that read the kinds back, and the operand records.
#include <bit>
#include <cstring>
#include <iterator>
#include <string>

#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "driver/messageout.h"
#include "symbols/symtype.h"

namespace qxc {

namespace {

// The byte that opens every item frame.
constexpr std::uint8_t item_frame_mark = 254;

// Turns the items of an assembler list into byte frames of a compiled unit and back. A frame is a
// mark byte, a kind byte and whatever the item's own write method adds. On reading, the kind
// selects an entry of item_class_table, whose function makes a blank item and has it read its data
// through finish_loading_item, so fill_item_class_table must run before the first read. A frame
// holds no length, so each writer and its reader must handle the same fields in the same order.
// Symbol pointers come back null, while operand references are recorded before writing and
// resolved after loading, in separate passes.
static_assert(sizeof(TRegister) == 4, "registers are stored as 4 raw bytes");
// Operand references write this field with write_raw and a count of 1 but read it back as a plain
// uint8, which only matches while the type is one byte wide.
static_assert(sizeof(trefaddr) == 1, "address kinds are stored as 1 raw byte");

// --- values of the item data

void write_bool(Tcompilerqxufile& file, bool b) { file.write_uint8(b ? 1 : 0); }
// Any nonzero byte counts as true, although write_bool stores only 0 or 1.
bool read_bool(Tcompilerqxufile& file) { return file.read_uint8() != 0; }

// Reals are stored as 8-byte doubles in every build.
void write_double(Tcompilerqxufile& file, double d) { file.write_uint64(std::bit_cast<std::uint64_t>(d)); }
// The bit pattern is carried over unchanged, so negative zero and NaN payloads survive as well as
// ordinary values.
double read_double(Tcompilerqxufile& file) { return std::bit_cast<double>(file.read_uint64()); }

// An enumeration value of one byte.  A value outside the enumeration is bad
// data: the file's error flag is set and the first value read instead, so
// that no table indexed by it is ever read out of bounds.
template <class E>
E read_enum(Tcompilerqxufile& file, std::size_t count) {
  std::uint8_t b = file.read_uint8();
  // `count` is one past the last valid value, so the enumeration has to run from 0 without gaps.
  // With a count of 3, byte 2 is returned as it is, while byte 3 sets the error flag and yields
  // value 0. Reading then goes on, since the byte has been consumed and the following fields are
  // still in step.
  if (b >= count) {
    file.error = true;
    return static_cast<E>(0);
  }
  return static_cast<E>(b);
}

// Raw bytes as they lie in memory, never converted.
template <class T>
void write_raw(Tcompilerqxufile& file, const T& value, std::int32_t count) {
  // The count is given apart from the type and must not exceed sizeof(T), or bytes beyond the
  // value would be copied.
  file.append_bytes(&value, count);
}
template <class T>
void read_raw(Tcompilerqxufile& file, T& value, std::int32_t count) {
  file.read_bytes(&value, count);
}

// A text of a signed 32-bit length and its bytes, in a new[] block of
// length + 1 bytes ending in 0.
char* read_text_block(Tcompilerqxufile& file, std::int32_t& length) {
  std::string s = file.read_ansistring();
  // The length leaves out the closing 0. A text of "ab" gives length 2 and a block of 3 bytes, and
  // an empty text gives a block of one byte rather than nullptr. The caller owns the block and
  // must release it with delete[].
  length = static_cast<std::int32_t>(s.size());
  char* block = new char[s.size() + 1];
  std::memcpy(block, s.data(), s.size());
  block[s.size()] = '\0';
  return block;
}

// A heap short string read back; a damaged one reads as the empty string
// (the error flag is set), never as nil.
pshortstring read_heap_name(Tcompilerqxufile& file) {
  pshortstring s = file.read_heap_shortstring();
  if (s.is_nil()) return pshortstring(std::string_view());
  return s;
}

// Derived from the last enumerator. A directive added after asd_omf_linnum_line would be rejected
// by read_enum as bad data unless this line names the new last one.
constexpr std::size_t TAsmDirective_count = static_cast<std::size_t>(asd_omf_linnum_line) + 1;

// The classes of the processor-independent kinds: each makes a blank item
// of its class and reads the stored data into it.
template <class T, class... Args>
tai* load_blank(taitype kind, Tcompilerqxufile& file, Args... args) {
  // The constructor arguments are placeholders that give the item a valid state, with null
  // pointers and zero sizes, until its read method replaces the stored fields.
  return finish_loading_item(create<T>(args...), kind, file);
}

// Each of these records pairs a class with a lambda that captures nothing and supplies the
// constructor's placeholder arguments. The kind is passed on from the frame rather than fixed
// here.
const tai_class tai_section_item_record = {tai_section::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_section>(k, f, sec_none, shortstring(), std::int32_t{0}, secorder_default);
}};
const tai_class tai_comment_item_record = {tai_comment::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_comment>(k, f, static_cast<char*>(nullptr));
}};
// The null block matters: the read method releases the old block with delete[] before it stores
// the new one, and that does nothing for nullptr. The comment item above relies on the same.
const tai_class tai_string_item_record = {tai_string::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_string>(k, f, static_cast<char*>(nullptr), std::int32_t{0});
}};
const tai_class tai_datablock_item_record = {tai_datablock::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_datablock>(k, f, static_cast<TAsmSymbol*>(nullptr), std::int64_t{0}, false);
}};
const tai_class tai_symbol_item_record = {tai_symbol::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_symbol>(k, f, static_cast<TAsmSymbol*>(nullptr), std::int32_t{0}, false);
}};
const tai_class tai_symbol_end_item_record = {tai_symbol_end::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_symbol_end>(k, f, static_cast<TAsmSymbol*>(nullptr));
}};
const tai_class tai_directive_item_record = {tai_directive::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_directive>(k, f, asd_indirect_symbol, std::string());
}};
const tai_class tai_label_item_record = {tai_label::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_label>(k, f, static_cast<TAsmLabel*>(nullptr));
}};
const tai_class tai_const_item_record = {tai_const::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_const>(k, f, aitconst_8bit, static_cast<TAsmSymbol*>(nullptr),
                               static_cast<TAsmSymbol*>(nullptr), std::int64_t{0}, std::int64_t{0});
}};
// The type and size given here are provisional; the read method sets both from the stored type
// byte.
const tai_class tai_realconst_item_record = {tai_realconst::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_realconst>(k, f, aitrealconst_s64bit, std::uint8_t{8});
}};
const tai_class tai_stab_item_record = {tai_stab::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_stab>(k, f, stab_stabs, std::string_view());
}};
const tai_class tai_force_line_item_record = {tai_force_line::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_force_line>(k, f);
}};
const tai_class tai_function_name_item_record = {tai_function_name::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_function_name>(k, f, shortstring());
}};
const tai_class tai_symbolpair_item_record = {tai_symbolpair::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_symbolpair>(k, f, spk_set, shortstring(), shortstring());
}};
const tai_class tai_cutobject_item_record = {tai_cutobject::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_cutobject>(k, f, cut_normal);
}};
// The instruction pointer starts null and stays so after reading, because it is not part of the
// stored data.
const tai_class tai_regalloc_item_record = {tai_regalloc::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_regalloc>(k, f, TRegister{0}, ra_alloc, static_cast<tai*>(nullptr));
}};
const tai_class tai_tempalloc_item_record = {tai_tempalloc::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_tempalloc>(k, f, false, std::int32_t{0}, std::int32_t{0});
}};
const tai_class tai_marker_item_record = {tai_marker::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_marker>(k, f, mark_NoPropInfoStart);
}};
const tai_class tai_seh_directive_item_record = {tai_seh_directive::static_class(), [](taitype k, Tcompilerqxufile& f) {
  return load_blank<tai_seh_directive>(k, f, ash_proc);
}};

}  // namespace

// ---------------------------------------------------------------------------
// Frames and the class table

taiclassarray item_class_table = {};

namespace {

// The classes that read back the stored items of each kind, but for the
// alignment and instruction items, whose classes the back end installs.
struct tstoreditemclass {
  // Used as the index into item_class_table, so the order of the entries in the list below does
  // not matter.
  taitype kind;
  const tai_class* cls;
};
const tstoreditemclass stored_item_classes[] = {
    {ait_section, &tai_section_item_record},       {ait_comment, &tai_comment_item_record},
    {ait_string, &tai_string_item_record},         {ait_datablock, &tai_datablock_item_record},
    {ait_symbol, &tai_symbol_item_record},         {ait_symbol_end, &tai_symbol_end_item_record},
    {ait_directive, &tai_directive_item_record},   {ait_label, &tai_label_item_record},
    {ait_const, &tai_const_item_record},           {ait_realconst, &tai_realconst_item_record},
    {ait_stab, &tai_stab_item_record},             {ait_force_line, &tai_force_line_item_record},
    {ait_function_name, &tai_function_name_item_record}, {ait_symbolpair, &tai_symbolpair_item_record},
    {ait_cutobject, &tai_cutobject_item_record},   {ait_regalloc, &tai_regalloc_item_record},
    {ait_tempalloc, &tai_tempalloc_item_record},   {ait_marker, &tai_marker_item_record},
    {ait_seh_directive, &tai_seh_directive_item_record},
};
// Fails the build when an entry is added or dropped without the count being changed along with it.
// It counts entries only, so each kind must still be listed just once: for a repeated kind, the
// later entry would win.
static_assert(std::size(stored_item_classes) == 19);

}  // namespace

void fill_item_class_table(const tai_class* alignment_class, const tai_class* instruction_class) {
  // Cleared first so that a kind without a class is left null, which read_list_item recognises and
  // reports instead of calling through it.
  for (const tai_class*& entry : item_class_table) entry = nullptr;
  item_class_table[ait_align] = alignment_class;
  item_class_table[ait_instruction] = instruction_class;
  for (const tstoreditemclass& item : stored_item_classes) item_class_table[item.kind] = item.cls;
}

void write_list_item(Tcompilerqxufile& file, const tai* item) {
  file.write_uint8(item_frame_mark);
  // A null item is stored as a complete two-byte frame, the mark and ait_none, and read_list_item
  // returns nullptr for it. This lets a null take part in the stream like any other item.
  if (item == nullptr) {
    file.write_uint8(ait_none);
    return;
  }
  file.write_uint8(item->item_kind);
  item->write_to_unit_file(file);
}

tai* read_list_item(Tcompilerqxufile& file) {
  // The mark shows whether the previous item's reader consumed exactly what its writer stored. A
  // reader that takes a byte too few or too many usually shows up here, at the next frame, so look
  // at the item before it.
  if (file.read_uint8() != item_frame_mark) report_internal_error(200208181);
  std::uint8_t kind = file.read_uint8();
  // Tested ahead of the table lookup because ait_none means a null item and needs no class.
  if (kind == ait_none) return nullptr;
  // Keeps the index inside item_class_table; the kind is still a raw byte from the file at this
  // point.
  if (kind >= taitype_count) report_internal_error(200208182);
  const tai_class* cls = item_class_table[kind];
  if (cls == nullptr) report_internal_error(200208183);
  return cls->create_from_unit_file(static_cast<taitype>(kind), file);
}

tai* finish_loading_item(tai* item, taitype kind, Tcompilerqxufile& file) {
  // The kind comes from the frame, so the item keeps the kind it was written with, whatever its
  // constructor chose.
  item->item_kind = kind;
  item->optimiser_info = nullptr;
  try {
    item->read_from_unit_file(file);
  } catch (...) {
    // Until the read succeeds nobody else holds the item, so it is freed here before the exception
    // travels on. On success, ownership passes to the caller.
    free_object(item);
    throw;
  }
  return item;
}

// ---------------------------------------------------------------------------
// The data of each class

void tai::write_to_unit_file(Tcompilerqxufile&) const {}
// Kinds whose class adds no data consist of the mark and kind bytes alone, so the reader has
// nothing to consume.
void tai::read_from_unit_file(Tcompilerqxufile&) {}

// Classes that store a source position call this pair before handling their own fields, which puts
// the position first in their data. Both directions must keep that place.
void tailineinfo::write_to_unit_file(Tcompilerqxufile& file) const { file.write_file_position(position); }
void tailineinfo::read_from_unit_file(Tcompilerqxufile& file) { position = file.read_file_position(); }

void tai_section::write_to_unit_file(Tcompilerqxufile& file) const {
  file.write_uint8(section_type);
  file.write_int32(section_alignment);
  file.write_shortstring(section_name.value());
  file.write_uint8(section_flags);
  file.write_uint8(section_progbits);
}

void tai_section::read_from_unit_file(Tcompilerqxufile& file) {
  section_type = read_enum<TAsmSectiontype>(file, TAsmSectiontype_count);
  section_alignment = file.read_int32();
  section_name = read_heap_name(file);
  // The limit is the last enumerator plus one: SF_X itself is accepted and the value after it is
  // not. The other inline limits in the read methods are formed the same way.
  section_flags = read_enum<TSectionFlags>(file, SF_X + 1);
  section_progbits = read_enum<TSectionProgbits>(file, SPB_NOBITS + 1);
}

void tai_align_abstract::write_to_unit_file(Tcompilerqxufile& file) const {
  file.write_uint8(alignment);
  file.write_uint8(fill_value);
  write_bool(file, use_fill_value);
}

void tai_align_abstract::read_from_unit_file(Tcompilerqxufile& file) {
  alignment = file.read_uint8();
  fill_value = file.read_uint8();
  use_fill_value = read_bool(file);
  // The fill size is not stored, so it starts again from 0 after loading.
  fill_size = 0;
}

void tai_comment::write_to_unit_file(Tcompilerqxufile& file) const {
  // The view is built from a 0-terminated pointer, so the text is stored up to its first 0 byte. A
  // null text is stored as an empty one and comes back as an empty block, not as null.
  file.write_ansistring(text != nullptr ? std::string_view(text) : std::string_view());
}

void tai_comment::read_from_unit_file(Tcompilerqxufile& file) {
  std::int32_t length;
  delete[] text;
  text = read_text_block(file, length);
}

void tai_string::write_to_unit_file(Tcompilerqxufile& file) const {
  tailineinfo::write_to_unit_file(file);
  // The explicit length keeps 0 bytes inside the string, which a view made from the pointer alone
  // would cut off. A null block is stored with length 0 whatever `length` says.
  file.write_ansistring(std::string_view(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0));
}

void tai_string::read_from_unit_file(Tcompilerqxufile& file) {
  tailineinfo::read_from_unit_file(file);
  delete[] bytes;
  bytes = read_text_block(file, length);
}

void tai_datablock::write_to_unit_file(Tcompilerqxufile& file) const {
  tailineinfo::write_to_unit_file(file);
  // The symbol's address means nothing in another run of the compiler, so only a placeholder is
  // stored. The reader must still skip it, or the block size would be read from the wrong bytes.
  file.write_pointer_placeholder();
  file.write_target_int(block_size);
  write_bool(file, is_global);
}

void tai_datablock::read_from_unit_file(Tcompilerqxufile& file) {
  tailineinfo::read_from_unit_file(file);
  file.skip_stored_pointer();
  symbol = nullptr;
  block_size = file.read_target_int();
  is_global = read_bool(file);
}

// No source position is stored for this item, unlike the data block above and the symbol end
// below.
void tai_symbol::write_to_unit_file(Tcompilerqxufile& file) const {
  file.write_pointer_placeholder();
  file.write_int32(symbol_size);
  write_bool(file, is_global);
}

void tai_symbol::read_from_unit_file(Tcompilerqxufile& file) {
  file.skip_stored_pointer();
  symbol = nullptr;
  symbol_size = file.read_int32();
  is_global = read_bool(file);
}

void tai_symbol_end::write_to_unit_file(Tcompilerqxufile& file) const {
  tailineinfo::write_to_unit_file(file);
  file.write_pointer_placeholder();
}

void tai_symbol_end::read_from_unit_file(Tcompilerqxufile& file) {
  tailineinfo::read_from_unit_file(file);
  file.skip_stored_pointer();
  symbol = nullptr;
}

void tai_directive::write_to_unit_file(Tcompilerqxufile& file) const {
  tailineinfo::write_to_unit_file(file);
  file.write_ansistring(directive_text);
  file.write_uint8(directive);
}

void tai_directive::read_from_unit_file(Tcompilerqxufile& file) {
  tailineinfo::read_from_unit_file(file);
  directive_text = file.read_ansistring();
  // The directive byte follows the text, so the text has already been consumed when a bad value
  // sets the error flag.
  directive = read_enum<TAsmDirective>(file, TAsmDirective_count);
}

void tai_label::write_to_unit_file(Tcompilerqxufile& file) const {
  file.write_pointer_placeholder();
  // A constant byte fills this place and the reader discards it. Whether the label is defined is
  // therefore not carried by the file; resolve_references_after_loading sets it.
  file.write_uint8(0);
}

void tai_label::read_from_unit_file(Tcompilerqxufile& file) {
  file.skip_stored_pointer();
  file.read_uint8();
  label = nullptr;
}

void tai_label::resolve_references_after_loading() {
  // Reading leaves the label null, so the mark is made only if a label has been assigned in the
  // meantime.
  if (label != nullptr) label->is_defined = true;
}

void tai_const::write_to_unit_file(Tcompilerqxufile& file) const {
  file.write_uint8(const_type);
  // The two placeholders stand for the symbol and the end symbol. Of the constant itself only its
  // type and its integer value survive, and both pointers are null after reading.
  file.write_pointer_placeholder();
  file.write_pointer_placeholder();
  file.write_int64(value);
}

void tai_const::read_from_unit_file(Tcompilerqxufile& file) {
  const_type = read_enum<taiconst_type>(file, taiconst_type_count);
  file.skip_stored_pointer();
  file.skip_stored_pointer();
  symbol = nullptr;
  end_symbol = nullptr;
  value = file.read_int64();
}

void tai_realconst::write_to_unit_file(Tcompilerqxufile& file) const {
  // The type goes first because it decides which member of the value follows and in what form.
  file.write_uint8(real_type);
  switch (real_type) {
    // Widening a float to a double is exact, so the narrowing in the reader restores the same
    // number: 0.1f comes back as 0.1f, not as the double 0.1.
    case aitrealconst_s32bit: write_double(file, value.s32val); break;
    case aitrealconst_s64bit:
    // The 128-bit type also keeps its value in the double member, so it is stored with no more
    // precision than a 64-bit constant.
    case aitrealconst_s128bit: write_double(file, value.s64val); break;
    case aitrealconst_s80bit: file.write_real(value.s80val); break;
    case aitrealconst_s64comp: file.write_int64(value.s64compval); break;
    default: report_internal_error(2014050601);
  }
}

void tai_realconst::read_from_unit_file(Tcompilerqxufile& file) {
  // Read as a plain byte instead of through read_enum. The type determines how the following data
  // is laid out, so falling back to the first type would consume the wrong bytes; an unknown type
  // is reported as an internal error.
  std::uint8_t type = file.read_uint8();
  switch (type) {
    case aitrealconst_s32bit: value.s32val = static_cast<float>(read_double(file)); break;
    case aitrealconst_s64bit:
    case aitrealconst_s128bit: value.s64val = read_double(file); break;
    case aitrealconst_s80bit: value.s80val = file.read_real(); break;
    case aitrealconst_s64comp: value.s64compval = file.read_int64(); break;
    default: report_internal_error(2014050602);
  }
  // Must be set before get_byte_size is called below, since the size reserved is that of this
  // type.
  real_type = static_cast<tairealconsttype>(type);
  // The reserved size is not stored: the type's own size is reserved again,
  // so that an 80-bit or 128-bit constant does not shrink to a double.
  save_size = static_cast<std::uint8_t>(get_byte_size());
}

void tai_cutobject::write_to_unit_file(Tcompilerqxufile& file) const { file.write_uint8(cut_place); }
void tai_cutobject::read_from_unit_file(Tcompilerqxufile& file) {
  cut_place = read_enum<TCutPlace>(file, cut_end + 1);
}

void tai_marker::write_to_unit_file(Tcompilerqxufile& file) const { file.write_uint8(marker); }
void tai_marker::read_from_unit_file(Tcompilerqxufile& file) {
  marker = read_enum<TAsmMarker>(file, mark_Position + 1);
}

void tai_tempalloc::write_to_unit_file(Tcompilerqxufile& file) const {
  file.write_int32(temp_position);
  file.write_int32(temp_size);
  write_bool(file, is_allocation);
}

void tai_tempalloc::read_from_unit_file(Tcompilerqxufile& file) {
  temp_position = file.read_int32();
  temp_size = file.read_int32();
  is_allocation = read_bool(file);
}

void tai_regalloc::write_to_unit_file(Tcompilerqxufile& file) const {
  write_raw(file, register_, 4);
  file.write_uint8(allocation_type);
  write_bool(file, keep);
}

void tai_regalloc::read_from_unit_file(Tcompilerqxufile& file) {
  // The register's 4 bytes are copied back unchecked; only the allocation type after it is tested
  // against its range.
  read_raw(file, register_, 4);
  allocation_type = read_enum<TRegAllocType>(file, ra_markused + 1);
  keep = read_bool(file);
  instruction = nullptr;
}

void tai_seh_directive::write_to_unit_file(Tcompilerqxufile& file) const {
  file.write_uint8(seh_kind);
  // The data type is not stored. The reader derives it from the kind through seh_data_types, so
  // data_type must agree with that table when the item is written, or the two sides would disagree
  // on how many bytes follow.
  switch (data.data_type) {
    case sd_none: break;
    case sd_string:
      file.write_shortstring(data.seh_name.value());
      file.write_uint8(data.seh_flags);
      break;
    case sd_reg:
    case sd_offset:
    // All three types store both the register and the offset, 8 bytes together, even where the
    // kind needs only one of them. The reader relies on this shared layout.
    case sd_regoffset:
      write_raw(file, data.seh_register, 4);
      file.write_uint32(data.seh_offset);
      break;
    default: report_internal_error(2011091202);
  }
}

void tai_seh_directive::read_from_unit_file(Tcompilerqxufile& file) {
  std::uint8_t kind = file.read_uint8();
  // The data type follows from the kind; a kind outside the table has none.
  if (kind >= TAsmSehDirective_count) report_internal_error(2011091201);
  seh_kind = static_cast<TAsmSehDirective>(kind);
  // Indexing the table is valid only after the range check above. The result selects the branch
  // and so the number of bytes taken from the file.
  data.data_type = seh_data_types[kind];
  switch (data.data_type) {
    case sd_none: break;
    case sd_string:
      data.seh_name = read_heap_name(file);
      data.seh_flags = file.read_uint8();
      break;
    case sd_reg:
    case sd_offset:
    case sd_regoffset:
      read_raw(file, data.seh_register, 4);
      data.seh_offset = file.read_uint32();
      break;
    default: report_internal_error(2011091201);
  }
}

void tai_symbolpair::write_to_unit_file(Tcompilerqxufile& file) const {
  file.write_uint8(pair_kind);
  file.write_shortstring(pair_symbol.value());
  file.write_shortstring(pair_value.value());
}

void tai_symbolpair::read_from_unit_file(Tcompilerqxufile& file) {
  pair_kind = read_enum<TSymbolPairKind>(file, spk_localentry + 1);
  // Both names go through read_heap_name, so neither is nil afterwards, even when the data was
  // damaged.
  pair_symbol = read_heap_name(file);
  pair_value = read_heap_name(file);
}

// ---------------------------------------------------------------------------
// Instructions and their operands

void tai_cpu_abstract::write_to_unit_file(Tcompilerqxufile& file) const {
  tailineinfo::write_to_unit_file(file);
  write_raw(file, condition, 1);
  // The count is a single byte and precedes the operands, so the reader can allocate them all
  // before loading the first.
  file.write_uint8(operand_count);
  for (int i = 0; i < operand_count; ++i) write_operand_to_unit_file(file, *operands[i]);
  // The opcode comes after the operands and is stored in 16 bits. While operands are being loaded
  // it is therefore not yet known, and code that loads them must not depend on it.
  file.write_uint16(static_cast<std::uint16_t>(opcode));
  write_bool(file, is_jump);
}

void tai_cpu_abstract::read_from_unit_file(Tcompilerqxufile& file) {
  tailineinfo::read_from_unit_file(file);
  read_raw(file, condition, 1);
  std::uint8_t count = file.read_uint8();
  // The operand records exist before they are read, so that a processor
  // that stores no operand data still has `count` empty operands.
  if (count > 0) allocate_operand(count - 1);
  for (int i = 0; i < count; ++i) load_operand_from_unit_file(file, *operands[i]);
  opcode = static_cast<TAsmOp>(file.read_uint16());
  is_jump = read_bool(file);
}

void tai_cpu_abstract::write_operand_to_unit_file(Tcompilerqxufile& file, const toper& operand) const {
  // Every operand starts with its type byte and 32-bit flags, followed by data whose layout
  // depends on the type.
  file.write_uint8(operand.operand_type);
  file.write_int32(operand.operand_flags);
  write_operand_data(file, operand);
}

void tai_cpu_abstract::write_operand_data(Tcompilerqxufile& file, const toper& operand) const {
  switch (operand.operand_type) {
    case top_reg: write_raw(file, operand.reg, 4); break;
    case top_ref: {
      const treference& ref = *operand.ref;
      write_raw(file, ref.base, 4);
      write_raw(file, ref.index, 4);
      write_raw(file, ref.address_kind, 1);
      file.write_uint8(ref.scale_factor);
      file.write_target_int(ref.offset);
      // Two placeholders take the place of the reference's symbol pointers, and the reader skips
      // exactly two. The registers, address kind, scale and offset are kept.
      file.write_pointer_placeholder();
      file.write_pointer_placeholder();
      break;
    }
    case top_const: file.write_target_int(operand.val); break;
    case top_local: {
      // The symbol goes by the reference recorded before writing; the flag
      // is not stored.
      const tlocaloper& local = *operand.localoper;
      // This writes what was recorded earlier, so prepare_references_for_writing must have run on
      // the instruction, or the reference stored here would not lead back to the symbol.
      file.write_reference(local.local_symbol_ref);
      file.write_target_int(local.local_offset);
      file.write_int32(static_cast<std::int32_t>(local.local_index_register));
      file.write_uint8(local.local_scale);
      write_bool(file, local.local_get_offset);
      break;
    }
    // An operand type without a layout here is reported rather than skipped, because the reader
    // has no way to step over data it does not know.
    default: report_internal_error(2007010211);
  }
}

void tai_cpu_abstract::load_operand_from_unit_file(Tcompilerqxufile& file, toper& operand) {
  std::uint8_t type = file.read_uint8();
  operand.operand_flags = file.read_int32();
  // The type is handed over as a raw byte and reaches operand_type only in a branch that
  // recognises it, so an unknown value is never stored in the operand.
  load_operand_data(file, type, operand);
}

void tai_cpu_abstract::load_operand_data(Tcompilerqxufile& file, std::uint8_t type, toper& operand) {
  switch (type) {
    case top_reg:
      read_raw(file, operand.reg, 4);
      operand.operand_type = top_reg;
      break;
    case top_ref: {
      // A new record: the fields that are not stored are those of a cleared
      // reference (no temporary among them).
      auto* ref = new treference;
      clear_reference(*ref, 0, tvolatilityset());
      // The record is attached to the operand, and the type set, before its remaining fields are
      // read. If one of those reads throws, the record can still be reached through the operand.
      operand.ref = ref;
      operand.operand_type = top_ref;
      read_raw(file, ref->base, 4);
      read_raw(file, ref->index, 4);
      std::uint8_t address_kind = file.read_uint8();
      // A bad address kind sets the error flag and becomes addr_no, so loading carries on with a
      // valid value and the bytes after it stay in step.
      if (address_kind >= trefaddr_count) {
        file.error = true;
        address_kind = addr_no;
      }
      ref->address_kind = static_cast<trefaddr>(address_kind);
      ref->scale_factor = file.read_uint8();
      ref->offset = static_cast<aint>(file.read_target_int());
      file.skip_stored_pointer();
      file.skip_stored_pointer();
      break;
    }
    case top_const:
      operand.val = file.read_target_int();
      operand.operand_type = top_const;
      break;
    case top_local: {
      // The symbol stays nil until the reference is resolved after loading.
      auto* local = new tlocaloper{nullptr, tderef(), 0, TRegister{0}, 0, false, false};
      operand.localoper = local;
      operand.operand_type = top_local;
      local->local_symbol_ref = file.read_reference();
      local->local_offset = static_cast<std::int32_t>(file.read_target_int());
      // The register was written as a 32-bit integer, not as raw bytes like the registers of a
      // reference, so it has to be read the same way.
      local->local_index_register = static_cast<TRegister>(file.read_int32());
      local->local_scale = file.read_uint8();
      local->local_get_offset = read_bool(file);
      break;
    }
    default: report_internal_error(2007010210);
  }
}

// These two hooks do nothing by themselves, so operands that hold references take part in the
// passes below only through a processor class that overrides them.
void tai_cpu_abstract::prepare_operand_references(toper&) {}
void tai_cpu_abstract::resolve_operand_references(toper&) {}

// Has to run before write_to_unit_file, which stores the recorded reference of each local operand
// and not its symbol.
void tai_cpu_abstract::prepare_references_for_writing() {
  for (int i = 0; i < operand_count; ++i) prepare_operand_references(*operands[i]);
}

// Run this once the operands have been loaded: until then a local operand has only its stored
// reference, and its symbol is null.
void tai_cpu_abstract::resolve_references_after_loading() {
  for (int i = 0; i < operand_count; ++i) resolve_operand_references(*operands[i]);
}

}  // namespace qxc
