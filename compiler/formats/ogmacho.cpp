// The i386 Mach-O object data, its writer and the "MACHO" internal
// assembler.
#include "formats/ogmacho.h"

#include <cstring>

#include "driver/classes/cclasses.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "output/owar.h"
#include "output/owbase.h"

namespace qxc {

namespace {

// These names join segment and section with a space. Sections are found and compared by the whole
// string, so the spelling must agree with what section_name_for produces.
constexpr const char* macho_coalesced_text_name = "__TEXT __textcoal_nt";
constexpr const char* macho_text_name = "__TEXT __text";

// The section name of the Objective-C kinds that are named after the kind:
// two underscores and the part of the kind's name after "sec_objc_".
const char* macho_objc_kind_name(TAsmSectiontype type) {
  // A null result means that the kind has no name of this form; section_name_for then falls back
  // to the plain data section.
  switch (type) {
    case sec_objc_class: return "class";
    case sec_objc_meta_class: return "meta_class";
    case sec_objc_cat_cls_meth: return "cat_cls_meth";
    case sec_objc_cat_inst_meth: return "cat_inst_meth";
    case sec_objc_protocol: return "protocol";
    case sec_objc_cls_meth: return "cls_meth";
    case sec_objc_inst_meth: return "inst_meth";
    case sec_objc_cls_refs: return "cls_refs";
    case sec_objc_message_refs: return "message_refs";
    case sec_objc_symbols: return "symbols";
    case sec_objc_module_info: return "module_info";
    case sec_objc_protocol_ext: return "protocol_ext";
    case sec_objc_class_ext: return "class_ext";
    case sec_objc_property: return "property";
    case sec_objc_image_info: return "image_info";
    case sec_objc_sel_fixup: return "sel_fixup";
    case sec_objc_data: return "data";
    case sec_objc_const: return "const";
    case sec_objc_classlist: return "classlist";
    case sec_objc_nlclasslist: return "nlclasslist";
    case sec_objc_catlist: return "catlist";
    case sec_objc_nlcatlist: return "nlcatlist";
    case sec_objc_protolist: return "protolist";
    default: return nullptr;
  }
}

// Stores the value least significant byte first whatever the host's byte order: 0x12345678 becomes
// 78 56 34 12.
void macho_put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The inverse of macho_put32. Each byte is widened before the shift, so the top byte cannot run
// into a sign bit.
std::uint32_t macho_get32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
std::uint32_t macho_align4(std::uint32_t v) { return (v + 3) & ~3u; }

// Dividing instead of masking makes this work for alignments that are no power of two. 10 with
// alignment 4 gives 12; an alignment of 1 or less leaves the value alone.
std::uint32_t macho_round_up(std::uint32_t v, std::int32_t alignment) {
  if (alignment <= 1) return v;
  const std::uint32_t a = static_cast<std::uint32_t>(alignment);
  return (v + a - 1) / a * a;
}

// The cast relies on TmachoObjData creating its sections as TmachoObjSection. A symbol without a
// section gives null, which the callers check for.
TmachoObjSection* macho_section_of(const TObjSymbol* symbol) {
  return static_cast<TmachoObjSection*>(symbol->section);
}

bool macho_in_coalesced_text(const TObjSymbol* symbol) {
  return symbol->section != nullptr && macho_section_of(symbol)->is_coalesced_text();
}

// How a symbol relocation is entered: extern against the symbol's index, or
// against a section number.
struct tmachorelocationtarget {
  // Decides how symbolnum is read: an index in the symbol table when true, a section number
  // counted from 1 when false.
  bool is_extern;
  std::uint32_t symbolnum;
};

// Chooses the form of the relocation entry. write_section_data asks the same question to decide
// whether the symbol's address belongs in the stored value, so both steps must keep using this
// function. The order of the tests matters: a symbol in the coalesced text section is extern even
// when it is local.
tmachorelocationtarget macho_symbol_relocation_target(const TObjSymbol* symbol, const TmachoObjSection* written) {
  if (macho_in_coalesced_text(symbol)) return {true, static_cast<std::uint32_t>(symbol->symbol_index)};
  if (symbol->bind == AB_EXTERNAL) return {true, static_cast<std::uint32_t>(symbol->symbol_index)};
  // A local symbol counts from its own section, wherever it is referenced.
  if (symbol->section != nullptr && symbol->bind == AB_LOCAL)
    return {false, static_cast<std::uint32_t>(macho_section_of(symbol)->section_number)};
  // What is left for this case is a local symbol without a section, or a symbol of type AT_NONE
  // that is not external; both are counted from the section holding the field.
  if (symbol->bind == AB_LOCAL || symbol->symbol_type == AT_NONE)
    return {false, static_cast<std::uint32_t>(written->section_number)};
  return {true, static_cast<std::uint32_t>(symbol->symbol_index)};
}

// Sorts a symbol into one of the groups of the symbol table. The stabs test comes first, so a
// symbol in that section counts as local whatever its type.
TMachoSymbolLocation macho_symbol_location(const TObjSymbol* symbol) {
  if (symbol->section != nullptr && macho_section_of(symbol)->macho_kind == mst_Stabs) return loc_Local;
  if (symbol->symbol_type == AT_NONE) return loc_Undef;
  if (symbol->symbol_type == AT_LABEL) return loc_Notused;
  return loc_External;
}

}  // namespace

// The two routines get special treatment in three places: their code goes to the coalesced text
// section, they are entered in the symbol table although local, and values referring to them are
// left unchanged by write_section_data.
bool is_macho_geteip_routine(std::string_view name) {
  return name == "kzr_geteipasebx" || name == "kzr_geteipasecx";
}

// ---------------------------------------------------------------------------
// Sections.

TmachoObjSection::TmachoObjSection(TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment,
                                   TObjSectionOptions options)
    : TObjSection(owner, name, name.view() == macho_coalesced_text_name ? 4 : alignment, options) {
  std::string segment;
  std::string section;
  macho_split_section_name(name.view(), segment, section);
  segname = segment;
  sectname = section;
  // The stabs names have no segment part, so they are compared as a whole before the segment is
  // looked at. The kind decides later how write_relocated_value treats a field.
  if (name.view() == ".stabs" || name.view() == ".stabsstr")
    macho_kind = mst_Stabs;
  else if (segment == "__DWARF")
    macho_kind = mst_Dwarf;
  else if (segment == "__OBJC")
    macho_kind = mst_ObjC;
  else
    macho_kind = mst_Normal;
}

bool TmachoObjSection::is_coalesced_text() const { return name_text().view() == macho_coalesced_text_name; }

// Appends a field that refers to a section rather than a symbol. The value passed is an offset in
// the target; write_section_data adds the target's address later.
void TmachoObjSection::add_section_relocation(TObjSection* target, std::int64_t value, std::uint32_t length,
                                              TObjRelocationType type) {
  if (type != RELOC_ABSOLUTE && type != RELOC_RELATIVE) report_internal_error(2012062401);
  // A pc-relative value counts from the end of the field. With 16 bytes already in the section and
  // a length of 4, a value of 0 becomes -20.
  if (type == RELOC_RELATIVE) value -= static_cast<std::int64_t>(size + length);
  // The current size is the offset of the field, so the relocation is entered before the bytes are
  // appended.
  add_section_reloc(size, target, type);
  std::uint8_t bytes[8] = {};
  // The bytes go out least significant first; the conversion to unsigned keeps a negative value in
  // two's complement.
  for (std::uint32_t i = 0; i < length && i < 8; ++i)
    bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
  write_data(bytes, length);
}

const TObjSection_class TmachoObjSection_record = {
    TmachoObjSection::static_class(),
    [](TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment,
       TObjSectionOptions options) -> TObjSection* { return create<TmachoObjSection>(owner, name, alignment, options); }};

// ---------------------------------------------------------------------------
// Object data.

TmachoObjData::TmachoObjData(const std::string& object_name) : TObjData(object_name) {
  section_class = &TmachoObjSection_record;
}

// Maps a section kind to its segment and section. The kinds listed here come first, then those
// named after the kind, and everything else lands in the data section. The order argument plays no
// part.
std::string TmachoObjData::section_name_for(TAsmSectiontype type, const std::string& suffix, TAsmSectionOrder) {
  auto named = [](const char* segment, const char* section) { return macho_join_section_name(segment, section); };
  switch (type) {
    // The suffix of a user section is taken as the complete name.
    case sec_user: return suffix;
    // The two pc helper routines go to the coalesced text section, for which the section
    // constructor forces alignment 4.
    case sec_code: return named("__TEXT", is_macho_geteip_routine(suffix) ? "__textcoal_nt" : "__text");
    case sec_rodata: return named("__DATA", "__const");
    case sec_rodata_norel: return named("__TEXT", "__const");
    case sec_bss: return named("__DATA", "__common");
    case sec_stub: return named("__IMPORT", "__jump_table");
    case sec_data_nonlazy: return named("__DATA", "__nl_symbol_ptr");
    case sec_data_lazy: return named("__DATA", "__la_symbol_ptr");
    case sec_init_func: return named("__DATA", "__mod_init_func");
    case sec_term_func: return named("__DATA", "__mod_term_func");
    case sec_stab: return ".stabs";
    case sec_stabstr: return ".stabsstr";
    case sec_debug_frame: return named("__DWARF", "__debug_frame");
    case sec_debug_info: return named("__DWARF", "__debug_info");
    case sec_debug_line: return named("__DWARF", "__debug_line");
    case sec_debug_abbrev: return named("__DWARF", "__debug_abbrev");
    case sec_debug_aranges: return named("__DWARF", "__debug_aranges");
    case sec_debug_ranges: return named("__DWARF", "__debug_ranges");
    case sec_kzr: return named("__TEXT", ".kzr");
    case sec_objc_class_names:
    case sec_objc_meth_var_names:
    case sec_objc_selector_strs: return named("__TEXT", "__cstring");
    case sec_objc_string_object: return named("__OBJC", "__cstring");
    case sec_objc_cstring_object: return named("__OBJC", "__cstring_object");
    case sec_objc_sup_refs: return named("__OBJC", "__supc_refs");
    case sec_objc_meth_var_types: return named("__OBJC", "__var_types");
    case sec_objc_category: return named("__OBJC", "__categories");
    case sec_objc_class_vars: return named("__OBJC", "__cls_vars");
    case sec_objc_instance_vars: return named("__OBJC", "__inst_vars");
    default: break;
  }
  // Adds the two underscores to the kind's name: sec_objc_cls_refs ends up as "__cls_refs" in the
  // "__OBJC" segment.
  if (const char* kind = macho_objc_kind_name(type)) return named("__OBJC", (std::string("__") + kind).c_str());
  // Data, thread variables and every kind without a section of its own.
  return named("__DATA", "__data");
}

TObjSectionOptions TmachoObjData::default_section_options(TAsmSectiontype type) {
  // These two kinds share the "__TEXT" string section and are given just the data and load
  // options, whatever the base class would choose.
  if (type == sec_objc_class_names || type == sec_objc_meth_var_names) return {oso_Data, oso_load};
  return TObjData::default_section_options(type);
}

std::int32_t TmachoObjData::default_section_alignment(TAsmSectiontype type) {
  switch (type) {
    case sec_bss:
    case sec_stub:
    case sec_data_nonlazy:
    case sec_data_lazy: return 4;
    // Stab entries are read back as packed 12-byte records and their strings by offset, so no
    // padding may come between the pieces.
    case sec_stab:
    case sec_stabstr: return 1;
    default: return TObjData::default_section_alignment(type);
  }
}

void TmachoObjData::create_debug_sections() {
  TObjData::create_debug_sections();
  // Other debug formats get no stab sections, and the writer then finds none by name and leaves
  // the stab steps out.
  if (target_debug_format.id != dbg_stabs) return;
  stab_section = create_section_of_type(sec_stab, "", secorder_default);
  stab_string_section = create_section_of_type(sec_stabstr, "", secorder_default);
}

// The value written is what the relocation entries and the fix-up of the
// writer expect: the final distance where no relocation is needed; for a
// pc-relative field the value less the end of the field (the writer takes
// off the section's address later); a section relocation adds the offset of
// the target in its section, a local symbol's address is added by the
// writer.
void TmachoObjData::write_relocated_value(std::int64_t value, std::uint32_t length, TObjSymbol* target,
                                          TObjRelocationType type) {
  // The field is appended to the current section, so one must have been selected.
  if (current_section == nullptr) report_internal_error(2026122940);
  auto* s = static_cast<TmachoObjSection*>(current_section);
  // The size before the write is the offset of the field. A four-byte field at 0x10 ends at 0x14,
  // and pc-relative distances count from that end.
  const std::int64_t here = static_cast<std::int64_t>(s->size);
  const std::int64_t field_end = here + static_cast<std::int64_t>(length);
  if (target != nullptr) {
    const std::int64_t address = static_cast<std::int64_t>(target->address());
    // In a stab the address replaces the value passed in. The relocation is kept so that
    // write_symbol_table can later fill in the section number and the final address.
    if (s->macho_kind == mst_Stabs) {
      value = address;
      s->add_symbol_reloc(static_cast<std::uint64_t>(here), target, type);
    } else if (s->macho_kind == mst_Dwarf) {
      // Debug information refers to the target's section, not to the symbol. The offset replaces
      // the value passed in, and write_section_data adds the section's address.
      s->add_section_reloc(static_cast<std::uint64_t>(here), target->section, type);
      value = address;
    } else if (target->bind == AB_LOCAL && (type == RELOC_ABSOLUTE || type == RELOC_RELATIVE)) {
      const bool relative = type == RELOC_RELATIVE;
      // Both ends move together within one section, so the distance is final and no relocation is
      // entered. A target at 0x40 and a field ending at 0x14 turn 0 into 0x2C.
      if (target->section == s && relative) {
        value += address - field_end;
      } else if (target->symbol_type == AT_NONE) {
        s->add_section_reloc(static_cast<std::uint64_t>(here), target->section, type);
        value += address - (relative ? field_end : 0);
      } else {
        // The address is left out here because write_section_data adds it for a relocation that is
        // not extern; adding it in both places would count it twice.
        s->add_symbol_reloc(static_cast<std::uint64_t>(here), target, type);
        if (relative) value -= field_end;
      }
    } else if (target->bind == AB_GLOBAL && target->indirect_symbol == nullptr && type != RELOC_PIC_PAIR) {
      if (target->section == s && type == RELOC_RELATIVE) {
        // Within one section the distance is fixed.
        value += address - field_end;
      } else {
        s->add_section_reloc(static_cast<std::uint64_t>(here), target->section, type);
        value += address - (type == RELOC_RELATIVE ? field_end : 0);
      }
    } else {
      // The symbol stays in the relocation, so its address is not added; a pc-relative value still
      // loses the end of the field.
      s->add_symbol_reloc(static_cast<std::uint64_t>(here), target, type);
      if (type == RELOC_RELATIVE) value -= field_end;
    }
  }
  std::uint8_t bytes[8] = {};
  // Takes the low bytes of the two's complement value, least significant first, so negative
  // distances keep their sign within the field's width.
  for (std::uint32_t i = 0; i < length && i < 8; ++i)
    bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
  write_bytes(bytes, length);
}

const TObjData_class TmachoObjData_record = {
    TmachoObjData::static_class(), [](const std::string& name) -> TObjData* { return create<TmachoObjData>(name); }};

// ---------------------------------------------------------------------------
// Output.

void TMachoRawWriter::write_raw(const void* bytes, std::uint32_t count) { writer->write(bytes, count); }

// The object data class must be the Mach-O one, because the writer casts the sections it gets to
// TmachoObjSection.
TMachoObjectOutput::TMachoObjectOutput(tobjectwriter* writer) : TObjOutput(writer) {
  object_data_class = &TmachoObjData_record;
}

TMachoObjectOutput::~TMachoObjectOutput() { release_write_state(); }

// Runs after a write, on a failed write and from the destructor. Setting the pointers to null
// keeps a second call from freeing the same objects again; symbol_list merely points at symbols of
// the object data.
void TMachoObjectOutput::release_write_state() {
  free_object(macho_writer);
  macho_writer = nullptr;
  free_object(indirect_symbols);
  indirect_symbols = nullptr;
  symbol_list.clear();
}

TmachoObjSection* TMachoObjectOutput::section_at(std::int32_t i) const {
  return static_cast<TmachoObjSection*>(object_data->sections->item_at(i));
}

// Fills the file with zeros up to a multiple of four: at 10 bytes it adds 2. The layout rounds
// file_offset the same way, which is what makes the position checks hold.
void TMachoObjectOutput::pad_file() {
  const std::uint32_t size = writer->object_size;
  writer->write_zeros(macho_align4(size) - size);
}

// Numbers the sections, then places all contents, then all relocations, and writes the file
// header. It leaves file_offset at the end of the relocations, where write_load_commands continues
// with the indirect symbols, the symbol table and the strings.
void TMachoObjectOutput::lay_out_and_write_header() {
  // Either may be missing, so the later steps test both for null.
  stab_section = static_cast<TmachoObjSection*>(object_data->find_section(".stabs"));
  stab_string_section = static_cast<TmachoObjSection*>(object_data->find_section(".stabsstr"));
  section_count = 0;
  for (std::int32_t i = 0; i < object_data->sections->item_count(); ++i) {
    TmachoObjSection* section = section_at(i);
    // Numbers start at 1 in the order of the list. Sections that are not numbered, such as those
    // that get no section record, keep 0 and are skipped by the loops below.
    section->section_number = is_numbered(section) ? ++section_count : 0;
  }
  TMachHeader header;
  header.cputype = cpu_type;
  header.cpusubtype = 3;
  header.filetype = 1;
  // The three are the segment, the symbol table and the dynamic symbol table command, as written
  // by write_load_commands.
  header.ncmds = 3;
  // The segment command takes 56 bytes and 68 more for each section: three sections give 260.
  // write_load_commands uses the same sum for the segment, so both have to change together.
  header.sizeofcmds = static_cast<std::uint32_t>(section_count) * 68 + 56 + macho_symtab_command_size +
                      macho_dysymtab_command_size;
  header.flags = 0;
  file_offset = macho_align4(macho_header_size(cpu_type) + header.sizeofcmds);
  memory_offset = 0;
  for (std::int32_t i = 0; i < object_data->sections->item_count(); ++i) {
    TmachoObjSection* section = section_at(i);
    if (!is_numbered(section)) continue;
    // set_data_position works on a 64-bit position passed by reference, hence the copy out of
    // file_offset and back.
    std::uint64_t position = file_offset;
    section->set_data_position(position);
    file_offset = static_cast<std::uint32_t>(position);
    // Memory addresses start at 0 and run independently of file positions. With memory_offset 10
    // and alignment 4 a section of 5 bytes is placed at 12, and the next free address becomes 20.
    section->memory_position = macho_round_up(memory_offset, section->alignment);
    memory_offset = macho_round_up(static_cast<std::uint32_t>(section->memory_position + section->size),
                                   section->alignment);
    file_offset = macho_align4(file_offset);
  }
  // A second pass is needed because the relocations lie behind the contents of the last section.
  for (std::int32_t i = 0; i < object_data->sections->item_count(); ++i) {
    TmachoObjSection* section = section_at(i);
    if (!is_numbered(section)) continue;
    std::uint32_t count = 0;
    for (std::int32_t r = 0; r < section->relocations->item_count(); ++r) {
      auto* relocation = static_cast<TObjRelocation*>(section->relocations->item_at(r));
      // A position-independent pair is written as two scattered records.
      count += relocation->effective_type() == RELOC_PIC_PAIR ? 2 : 1;
    }
    section->relocation_count = count;
    // Offset 0 stands for a section without relocations, and write_relocations skips it on that
    // ground.
    section->relocation_offset = 0;
    if (count > 0) {
      section->relocation_offset = file_offset;
      file_offset = macho_align4(file_offset + count * macho_relocation_size);
    }
  }
  macho_writer = macho_create_writer(cpu_type, create<TMachoRawWriter>(writer), true);
  // No writer is available for this processor.
  if (macho_writer == nullptr) report_internal_error(2026122941);
  macho_writer->write_header(header);
}

// Decides which symbols enter the symbol table, orders and numbers them, and computes the sizes
// that the load commands announce. It needs the stab sections that lay_out_and_write_header looked
// up.
void TMachoObjectOutput::number_symbols() {
  TObjSymbolList& symbols = *object_data->symbols;
  indirect_symbol_count = 0;
  for (std::int32_t i = 0; i < symbols.item_count(); ++i) {
    auto* symbol = static_cast<TObjSymbol*>(symbols.item_at(i));
    // write_load_commands compares this count with the entries it really collects.
    if (symbol->symbol_type != AT_LABEL && symbol->indirect_symbol != nullptr) ++indirect_symbol_count;
  }
  std::vector<TObjSymbol*> locals, externals, undefined;
  string_table_size = 0;
  for (std::int32_t i = 0; i < symbols.item_count(); ++i) {
    auto* symbol = static_cast<TObjSymbol*>(symbols.item_at(i));
    // Labels are not entered at all, and an indirect symbol is represented by the symbol it refers
    // to.
    if (symbol->symbol_type == AT_LABEL || symbol->indirect_symbol != nullptr) continue;
    // The position-independent-code helpers are entered though local.
    if (symbol->bind == AB_LOCAL && !is_macho_geteip_routine(symbol->name_text().view())) continue;
    switch (macho_symbol_location(symbol)) {
      case loc_Local: locals.push_back(symbol); break;
      case loc_Undef: undefined.push_back(symbol); break;
      case loc_External: externals.push_back(symbol); break;
      case loc_Notused: break;
    }
    // Each name takes its length and a terminating zero, the same as write_symbol_table appends.
    string_table_size += static_cast<std::uint32_t>(symbol->name_text().view().size()) + 1;
  }
  // The dynamic symbol table command describes each group as one continuous range, so locals,
  // defined externals and undefined symbols must follow one another in this order.
  symbol_list.clear();
  symbol_list.insert(symbol_list.end(), locals.begin(), locals.end());
  symbol_list.insert(symbol_list.end(), externals.begin(), externals.end());
  symbol_list.insert(symbol_list.end(), undefined.begin(), undefined.end());
  std::int32_t stab_count = 0;
  // Stab entries take 12 bytes, and the first one is not written to the symbol table. A section of
  // 60 bytes holds 5 entries and yields 4; one shorter than an entry yields 0.
  if (stab_section != nullptr && stab_section->size >= 12) stab_count = static_cast<std::int32_t>(stab_section->size / 12) - 1;
  // The stabs come first in the file's table, so with 4 of them the first ordinary symbol has
  // index 4.
  for (std::size_t k = 0; k < symbol_list.size(); ++k)
    symbol_list[k]->symbol_index = stab_count + static_cast<std::int32_t>(k);
  symbol_count = stab_count + static_cast<std::int32_t>(symbol_list.size());
  // This has to follow the numbering, since an indirect symbol takes over the index its target has
  // just received.
  for (std::int32_t i = 0; i < symbols.item_count(); ++i) {
    auto* symbol = static_cast<TObjSymbol*>(symbols.item_at(i));
    if (symbol->indirect_symbol != nullptr) symbol->symbol_index = symbol->indirect_symbol->symbol_index;
  }
  // The extra byte is the zero that write_symbol_table puts behind the stab strings, or at the
  // start of the table when there are none.
  string_table_size += stab_string_section != nullptr ? static_cast<std::uint32_t>(stab_string_section->size) + 1 : 1;
  // The stabs count as local symbols, which makes the local range start at 0.
  local_count = stab_count + static_cast<std::int32_t>(locals.size());
  external_defined_count = static_cast<std::int32_t>(externals.size());
  undefined_count = static_cast<std::int32_t>(undefined.size());
}

// Writes the three load commands and settles the file positions of the remaining tables. The
// section records carry positions from the layout, and the indirect entries need the indexes from
// number_symbols, so both must have run.
void TMachoObjectOutput::write_load_commands() {
  TMachoSegment segment;
  macho_init_segment(segment);
  for (std::int32_t i = 0; i < object_data->sections->item_count(); ++i) {
    TmachoObjSection* section = section_at(i);
    if (!is_numbered(section)) continue;
    // A section without stored data adds nothing to the file size of the segment but still counts
    // in its memory size below.
    const std::uint64_t data_size = section->data != nullptr ? section->size : 0;
    // Zero means not yet set; contents lie behind the header, so a real position is not 0.
    if (segment.fileoff == 0) segment.fileoff = section->data_position;
    if (section->data_position + data_size > segment.fileoff + segment.filesize)
      segment.filesize = section->data_position + data_size - segment.fileoff;
    ++segment.nsects;
    // The sections lie at their aligned addresses: the segment spans them
    // all, gaps included.
    if (section->memory_position + section->size > segment.vmsize)
      segment.vmsize = section->memory_position + section->size;
  }
  macho_writer->write_segment_command(segment, segment.nsects * 68 + 56);

  const std::int32_t stub_size = macho_symbol_stub_size(cpu_type, false);
  for (std::int32_t i = 0; i < object_data->sections->item_count(); ++i) {
    TmachoObjSection* section = section_at(i);
    if (!is_numbered(section)) continue;
    bool first = true;
    // The indirect symbols are gathered section by section, so the entries of one section are
    // adjacent and the index of the first one is enough to find them.
    for (std::int32_t k = 0; k < object_data->symbols->item_count(); ++k) {
      auto* symbol = static_cast<TObjSymbol*>(object_data->symbols->item_at(k));
      if (symbol->section != section || symbol->indirect_symbol == nullptr) continue;
      if (first) {
        // Entries are four bytes: with 20 bytes collected so far, this section's entries start at
        // index 5.
        section->indirect_index = static_cast<std::int32_t>(indirect_symbols->total_size() / 4);
        first = false;
      }
      std::uint8_t entry[4];
      // This is the index of the target symbol, copied by number_symbols.
      macho_put32(entry, static_cast<std::uint32_t>(symbol->symbol_index));
      indirect_symbols->write_bytes(entry, 4);
    }
    TMachoSection record;
    record.sectname = section->sectname;
    record.segname = section->segname;
    record.addr = section->memory_position;
    record.size = section->size;
    // Without contents in the file the offset is 0, while address and size still describe the
    // section's memory.
    record.offset =
        section->data != nullptr && section->size != 0 ? static_cast<std::uint32_t>(section->data_position) : 0;
    // The record holds the alignment as an exponent of two, so 16 is stored as 4; values below 1
    // are taken as 1.
    record.align = macho_align_log2(static_cast<std::uint64_t>(section->alignment < 1 ? 1 : section->alignment));
    record.reloff = section->relocation_offset;
    record.nreloc = section->relocation_count;
    record.flags = macho_section_flags_for(section->segname.view(), section->sectname.view());
    record.indirect_index = section->indirect_index;
    record.stub_size = stub_size;
    macho_writer->write_section(record);
  }
  pad_file();
  // The table's position and size come from the collected bytes while the command states the
  // count, so a difference would leave a wrong file. An indirect symbol outside the numbered
  // sections would cause one.
  if (static_cast<std::int32_t>(indirect_symbols->total_size() / 4) != indirect_symbol_count)
    report_internal_error(2009121001);
  // The table starts right behind the relocations; write_object_data writes it there before the
  // symbol table.
  const std::uint32_t indirect_offset = indirect_symbol_count > 0 ? file_offset : 0;
  file_offset += indirect_symbols->total_size();

  const std::uint32_t symbol_offset = file_offset;
  // A symbol table entry takes 12 bytes, and the stabs are included in symbol_count.
  file_offset = macho_align4(file_offset + static_cast<std::uint32_t>(symbol_count) * 12);
  string_table_offset = file_offset;
  file_offset = macho_align4(file_offset + string_table_size);
  macho_writer->write_load_command(macho_lc_symtab, macho_symtab_command_size);
  macho_writer->write_uint32(symbol_offset);
  macho_writer->write_uint32(static_cast<std::uint32_t>(symbol_count));
  macho_writer->write_uint32(string_table_offset);
  macho_writer->write_uint32(string_table_size);
  pad_file();

  macho_writer->write_load_command(macho_lc_dysymtab, macho_dysymtab_command_size);
  // The first six fields are start and length of the three groups: 4 locals, 3 defined externals
  // and 2 undefined symbols give 0, 4, 4, 3, 7, 2. The indirect table follows further on, and the
  // tables not used here stay 0.
  const std::uint32_t fields[18] = {0,
                                    static_cast<std::uint32_t>(local_count),
                                    static_cast<std::uint32_t>(local_count),
                                    static_cast<std::uint32_t>(external_defined_count),
                                    static_cast<std::uint32_t>(local_count + external_defined_count),
                                    static_cast<std::uint32_t>(undefined_count),
                                    0, 0, 0, 0, 0, 0,
                                    indirect_offset,
                                    static_cast<std::uint32_t>(indirect_symbol_count),
                                    0, 0, 0, 0};
  for (std::uint32_t field : fields) macho_writer->write_uint32(field);
  pad_file();
}

// Turns the values stored by the object data into final ones, now that the sections have
// addresses, and writes the contents. The patched bytes stay in the section's data, where
// write_relocations reads them again for the position-independent pairs.
void TMachoObjectOutput::write_section_data() {
  for (std::int32_t i = 0; i < object_data->sections->item_count(); ++i) {
    TmachoObjSection* section = section_at(i);
    if (!is_numbered(section) || section->data == nullptr) continue;
    writer->write_zeros(static_cast<std::uint32_t>(section->alignment_fill_bytes));
    // The stored values become the final ones.
    for (std::int32_t r = 0; r < section->relocations->item_count(); ++r) {
      auto* relocation = static_cast<TObjRelocation*>(section->relocations->item_at(r));
      // Every relocated field is handled as four bytes and has to lie wholly inside the section.
      if (relocation->data_offset + 4 > section->size) report_internal_error(2026122942);
      std::uint8_t bytes[4] = {};
      section->data->seek_to(static_cast<std::uint32_t>(relocation->data_offset));
      section->data->read_bytes(bytes, 4);
      std::uint32_t value = macho_get32(bytes);
      const TObjRelocationType type = relocation->effective_type();
      TObjSymbol* symbol = relocation->symbol;
      if (symbol == nullptr) {
        // The stored value is an offset in the target section, so that section's address is added.
        // For the coalesced text section it is left out.
        if (relocation->section != nullptr && !static_cast<TmachoObjSection*>(relocation->section)->is_coalesced_text())
          value += static_cast<std::uint32_t>(relocation->section->memory_position);
      } else if (is_macho_geteip_routine(symbol->name_text().view())) {
        // extern: the value stands
      } else if (type == RELOC_PIC_PAIR) {
        // The stored value is the address to be subtracted: a symbol at 0x100 and a stored 0x40
        // give 0xC0. write_relocations recovers the 0x40 from this result.
        value = static_cast<std::uint32_t>(symbol->address()) - value;
      } else if (!macho_symbol_relocation_target(symbol, section).is_extern) {
        value += static_cast<std::uint32_t>(symbol->address());
      }
      // A pc-relative field counts from its own place.
      if (type == RELOC_RELATIVE) value -= static_cast<std::uint32_t>(section->memory_position);
      macho_put32(bytes, value);
      // Reading moved the position in the data, so it is set again before the write.
      section->data->seek_to(static_cast<std::uint32_t>(relocation->data_offset));
      section->data->write_bytes(bytes, 4);
    }
    // The contents must start where the section record says they do.
    if (writer->object_size != section->data_position) report_internal_error(200903101);
    writer->write_dynamic_array(*section->data);
    pad_file();
  }
}

// Must follow write_section_data, because the pairs are computed from the patched fields. The
// order of sections and the padding repeat those of the layout.
void TMachoObjectOutput::write_relocations() {
  for (std::int32_t i = 0; i < object_data->sections->item_count(); ++i) {
    TmachoObjSection* section = section_at(i);
    if (!is_numbered(section) || section->relocation_offset == 0) continue;
    if (writer->object_size != section->relocation_offset) report_internal_error(200903102);
    // The entries are written from the last one recorded to the first.
    for (std::int32_t r = section->relocations->item_count() - 1; r >= 0; --r) {
      auto* relocation = static_cast<TObjRelocation*>(section->relocations->item_at(r));
      const TObjRelocationType type = relocation->effective_type();
      const bool relative = type == RELOC_RELATIVE;
      const auto address = static_cast<std::uint32_t>(relocation->data_offset);
      TObjSymbol* symbol = relocation->symbol;
      if (symbol == nullptr) {
        const auto* target = static_cast<TmachoObjSection*>(relocation->section);
        // A relocation without symbol and section refers to section number 0.
        const std::uint32_t number = target != nullptr ? static_cast<std::uint32_t>(target->section_number) : 0;
        macho_writer->write_relocation(macho_pack_relocation(address, number, 0, ril_long, relative, false));
      } else if (type == RELOC_PIC_PAIR) {
        // Reads the difference left by write_section_data. The first record carries the symbol's
        // address and the place of the field; the second carries the subtracted address, got back
        // as symbol address less difference.
        std::uint8_t bytes[4] = {};
        section->data->seek_to(address);
        section->data->read_bytes(bytes, 4);
        const auto symbol_address = static_cast<std::uint32_t>(symbol->address());
        macho_writer->write_scattered_relocation(macho_pack_scattered_relocation(
            symbol_address, address, symbol->bind == AB_LOCAL ? 4 : 2, ril_long, false));
        macho_writer->write_scattered_relocation(
            macho_pack_scattered_relocation(symbol_address - macho_get32(bytes), 0, 1, ril_long, false));
      } else {
        // The same choice as in write_section_data, so entry and stored value fit together.
        const tmachorelocationtarget target = macho_symbol_relocation_target(symbol, section);
        macho_writer->write_relocation(
            macho_pack_relocation(address, target.symbolnum, 0, ril_long, relative, target.is_extern));
      }
    }
    pad_file();
  }
}

// Writes the stabs, then the symbols in the order of symbol_list, then the strings. Entries and
// names must come out in the order and sizes that number_symbols counted, since the indexes and
// table positions are already in the file.
void TMachoObjectOutput::write_symbol_table() {
  std::vector<std::uint8_t> strings;
  TmachoObjSection* text = static_cast<TmachoObjSection*>(object_data->find_section(macho_text_name));
  if (stab_section != nullptr && stab_section->data != nullptr) {
    tdynamicarray& stabs = *stab_section->data;
    // The stab contents are completed in place first, because their addresses were not known when
    // they were recorded.
    for (std::int32_t r = 0; r < stab_section->relocations->item_count(); ++r) {
      auto* relocation = static_cast<TObjRelocation*>(stab_section->relocations->item_at(r));
      TObjSymbol* symbol = relocation->symbol;
      const auto* target = static_cast<TmachoObjSection*>(symbol != nullptr ? symbol->section : relocation->section);
      // A relocation without target, or whose section byte or value would fall outside the stabs,
      // is passed over.
      if ((symbol == nullptr && target == nullptr) || relocation->data_offset < 3 ||
          relocation->data_offset + 4 > stab_section->size)
        continue;
      if (target != nullptr) {
        const auto number = static_cast<std::uint8_t>(target->section_number);
        // A relocation points at the value, byte 8 of its 12-byte entry, and the section number is
        // byte 5, three earlier. For entry 2 the value is at 32 and the section byte at 29.
        stabs.seek_to(static_cast<std::uint32_t>(relocation->data_offset - 3));
        stabs.write_bytes(&number, 1);
      }
      std::uint8_t value[4];
      if (symbol != nullptr) {
        // The sections have their memory positions by now, so this address replaces the
        // provisional one.
        macho_put32(value, static_cast<std::uint32_t>(symbol->address()));
      } else {
        // An address in a section (a stab of the current place): the offset
        // written, moved to the section's address.
        stabs.seek_to(static_cast<std::uint32_t>(relocation->data_offset));
        stabs.read_bytes(value, 4);
        macho_put32(value, macho_get32(value) + static_cast<std::uint32_t>(target->memory_position));
      }
      stabs.seek_to(static_cast<std::uint32_t>(relocation->data_offset));
      stabs.write_bytes(value, 4);
    }
    if (stab_string_section != nullptr && stab_string_section->data != nullptr) {
      // The stab strings go to the front of the string table unchanged, which keeps the string
      // offsets inside the stabs valid.
      strings.resize(stab_string_section->size);
      stab_string_section->data->seek_to(0);
      stab_string_section->data->read_bytes(strings.data(), static_cast<std::uint32_t>(strings.size()));
    }
    // Carries the start of the current function from one entry to the next, so the entries must be
    // handled in order.
    std::uint32_t function_start = 0;
    const std::uint64_t entries = stab_section->size / 12;
    // Entry 0 is left out, in line with the count made in number_symbols.
    for (std::uint64_t e = 1; e < entries; ++e) {
      std::uint8_t entry[12] = {};
      stabs.seek_to(static_cast<std::uint32_t>(e * 12));
      stabs.read_bytes(entry, 12);
      const std::uint32_t strx = macho_get32(entry);
      switch (entry[4]) {
        // An entry of this type with a name sets the base for those that follow; one without a
        // name resets it to 0.
        case 36: function_start = strx != 0 ? macho_get32(entry + 8) : 0; break;
        case 68:
        case 192:
        case 224:
          // The values of these types are relative to the function's start: with a start of 0x200,
          // 0x10 becomes 0x210.
          if (text != nullptr) {
            entry[5] = static_cast<std::uint8_t>(text->section_number);
            macho_put32(entry + 8, macho_get32(entry + 8) + function_start);
          }
          break;
        case 102:
          // The current end of the strings is where the zero pushed after this loop will stand, so
          // the entry refers to an empty string. Nothing may be appended to the strings before
          // that.
          if (strx == 0) macho_put32(entry, static_cast<std::uint32_t>(strings.size()));
          break;
        default: break;
      }
      writer->write(entry, 12);
    }
  }
  // Without stabs this makes offset 0 the empty name, and the first symbol's name starts at 1.
  // "_main" then takes 6 bytes and the next name starts at 7.
  strings.push_back(0);
  for (TObjSymbol* symbol : symbol_list) {
    TMachoSymbolEntry entry;
    entry.n_strx = static_cast<std::uint32_t>(strings.size());
    // Held in a variable so that begin and end below refer to the same string.
    const shortstring name = symbol->name_text();
    strings.insert(strings.end(), name.view().begin(), name.view().end());
    strings.push_back(0);
    const TmachoObjSection* section = symbol->section != nullptr ? macho_section_of(symbol) : nullptr;
    // Symbols of the Objective-C module information get just a name and a type; the other fields
    // keep their defaults.
    if (section != nullptr && section->macho_kind == mst_ObjC && section->sectname.view() == "__module_info") {
      entry.n_type = 3;
    } else {
      if (symbol->symbol_type == AT_NONE) {
        entry.n_type = 1;
        entry.n_value = 0;
        if (symbol->bind != AB_EXTERNAL) entry.n_desc = 1;
      } else if (symbol->bind == AB_LAZY) {
        entry.n_type = 3;
      } else {
        // Address and section number are final since the layout. A symbol without a section keeps
        // the default type.
        entry.n_value = symbol->address();
        if (section != nullptr) {
          entry.n_sect = static_cast<std::uint8_t>(section->section_number);
          entry.n_type = 0x0E;
          // Of the local symbols number_symbols lets through just the pc helper routines, so a
          // local function found here is one of them.
          if (symbol->symbol_type == AT_FUNCTION && symbol->bind == AB_LOCAL) {
            entry.n_type = 0x1F;
            entry.n_desc = 0x80;
          }
        }
      }
      // Bit 0 marks the symbol as external: a global one in a section goes from 0x0E to 0x0F.
      if (symbol->bind == AB_GLOBAL && (entry.n_type & 0x10) == 0) entry.n_type |= 1;
      // The bits are added with or, so that values set above are kept.
      if (symbol->symbol_type == AT_FUNCTION && symbol->bind == AB_GLOBAL) entry.n_desc |= 0x20;
      if (section != nullptr && section->segname.view() == "__DATA" && section->sectname.view() == "__const")
        entry.n_desc |= 0x20;
    }
    macho_writer->write_symbol_entry(entry);
  }
  pad_file();
  // The symbol table has to end where the load command places the strings.
  if (writer->object_size != string_table_offset) report_internal_error(2026122943);
  writer->write(strings.data(), static_cast<std::uint32_t>(strings.size()));
  pad_file();
}

// Runs the steps in the one order that works: the layout gives section numbers and positions, the
// numbering gives symbol indexes, and the commands, contents, relocations and tables use both. A
// failure leaves as an exception, so the result is true whenever the function returns.
bool TMachoObjectOutput::write_object_data(TObjData* data) {
  object_data = static_cast<TmachoObjData*>(data);
  indirect_symbols = create<tdynamicarray>(1024);
  try {
    lay_out_and_write_header();
    number_symbols();
    write_load_commands();
    write_section_data();
    write_relocations();
    // The table collected by write_load_commands goes between relocations and symbol table, at the
    // offset given in the dynamic symbol table command.
    for (std::uint32_t at = 0; at < indirect_symbols->total_size(); at += 4) {
      std::uint8_t entry[4] = {};
      indirect_symbols->seek_to(at);
      indirect_symbols->read_bytes(entry, 4);
      macho_writer->write_uint32(macho_get32(entry));
    }
    write_symbol_table();
  } catch (...) {
    // The writer, the buffer and the symbol list belong to one write and are dropped on failure
    // too, before the exception goes on.
    release_write_state();
    throw;
  }
  release_write_state();
  return true;
}

const TObjOutput_class TMachoObjectOutput_record = {
    TMachoObjectOutput::static_class(),
    [](tobjectwriter* writer) -> TObjOutput* { return create<TMachoObjectOutput>(writer); }};

// ---------------------------------------------------------------------------
// The internal assembler.

TMachoAssembler::TMachoAssembler(const tasminfo& description, bool smart) : TInternalAssembler(description, smart) {
  // These two classes determine what the internal assembler produces: Mach-O objects, and archives
  // to collect them in.
  object_output_class = &TMachoObjectOutput_record;
  archive_writer_class = &tarobjectwriter_record;
}

const TAssembler_class TMachoAssembler_record = {
    TMachoAssembler::static_class(),
    [](const tasminfo& description, bool smart) -> TAssembler* { return create<TMachoAssembler>(description, smart); }};

// Describes the assembler for the two i386 Darwin targets. It writes binary output itself, so the
// two strings after the name are empty.
const tasminfo i386_macho_assembler_info = {
    as_i386_macho, "MACHO", "", "", tsystemset{system_i386_darwin, system_i386_iphonesim},
    tasmflagset{af_outputbinary, af_smartlink_sections, af_supports_dwarf}, ".L", "#", '$'};

// Makes the description and its class known to the registry as a pair.
void ogmacho_initialisation() { add_assembler_to_registry(i386_macho_assembler_info, &TMachoAssembler_record); }

}  // namespace qxc
