// The COFF object model: section names and alignments, relocated values,
// the codecs, the internal assemblers and their descriptions.
#include "formats/ogcoff.h"

#include "codegen/aasmbase.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "output/owar.h"

namespace qxc {

// Maps the generic object model onto COFF in two flavours, go32 and PE, which differ in section
// flags and in what is left in a field that carries a relocation. The codecs are stateless
// functions, mostly in encode and decode pairs, so a change to one side has to be matched in the
// other. TCoffObjData picks section names and turns each reference to a symbol into bytes plus,
// where needed, a relocation; it works on the current section, whose size serves as the write
// position. The assembler classes only select the output and archive writer classes, and
// ogcoff_initialisation has to run before the registry can offer them.
const std::uint8_t coff_big_object_class_id[16] = {0xC7, 0xA1, 0xBA, 0xD1, 0xEE, 0xBA, 0xA9, 0x4B,
                                                   0xAF, 0x20, 0xFA, 0xF6, 0x6A, 0xA4, 0xDC, 0xB8};

// ---------------------------------------------------------------------------
// Codecs.

std::uint32_t encode_go32_section_flags(TObjSectionOptions options) {
  // Without oso_load only the debug option still matters; a section with neither option gets 0.
  // The tests below run from the most specific option down, so a section that is both executable
  // and data counts as text.
  if (!options.contains(oso_load)) return options.contains(oso_debug) ? go32_section_info : 0;
  if (options.contains(oso_executable)) return go32_section_text;
  if (options.contains(oso_Data)) return go32_section_data;
  return go32_section_bss;
}

// The first matching bit wins, so the order of the tests decides for flags with several bits set.
// Write permission has no go32 bit here and is not reported; {oso_Data, oso_load} survives a round
// trip, while oso_write is lost.
TObjSectionOptions decode_go32_section_flags(std::uint32_t flags) {
  if ((flags & go32_section_text) != 0) return {oso_Data, oso_load, oso_executable};
  if ((flags & go32_section_bss) != 0) return {oso_load};
  if ((flags & go32_section_data) != 0) return {oso_Data, oso_load};
  if ((flags & go32_section_info) != 0) return {oso_Data, oso_debug};
  return {oso_Data};
}

// Exactly one content kind is chosen, with code before data before uninitialized data. Each
// section is readable, and a section that is not loaded is marked discardable, which
// decode_pe_section_flags reads back as oso_debug.
std::uint32_t encode_pe_section_flags(TObjSectionOptions options, std::int32_t alignment) {
  std::uint32_t flags = 0;
  if (options.contains(oso_executable))
    flags = pe_section_execute | pe_section_code;
  else if (options.contains(oso_Data))
    flags = pe_section_initialized_data;
  else
    flags = pe_section_uninitialized_data;
  flags |= options.contains(oso_write) ? pe_section_read | pe_section_write : pe_section_read;
  if (!options.contains(oso_load)) flags |= pe_section_discardable;
  // 2^(n-1) bytes are the field value n; anything else is 16 bytes.
  std::uint32_t field = 5;
  // The field takes 1 for 1 byte, 4 for 8 bytes and 14 for 8192 bytes. An alignment of 0, 3 or
  // 16384 matches no power in the loop and keeps the preset 5, which decodes as 16.
  for (std::uint32_t n = 1; n <= 14; ++n)
    if (alignment == (1 << (n - 1))) field = n;
  return flags | (field << 20);
}

// Both results are overwritten, so nothing the caller had in options survives. The round trip is
// not exact: a code section comes back with oso_Data as well, since that option follows from the
// missing uninitialized-data bit.
void decode_pe_section_flags(std::uint32_t flags, TObjSectionOptions& options, std::int32_t& alignment) {
  options = {};
  if ((flags & pe_section_code) != 0) options.include(oso_executable);
  if ((flags & pe_section_discardable) != 0) options.include(oso_debug);
  if ((flags & pe_section_uninitialized_data) == 0) options.include(oso_Data);
  // Either bit is enough to keep the section out of the loaded image, but only the discardable one
  // also makes it a debug section above.
  if ((flags & (pe_section_discardable | pe_section_link_remove)) == 0) options.include(oso_load);
  if ((flags & pe_section_comdat) != 0) options.include(oso_comdat);
  if ((flags & pe_section_write) != 0) options.include(oso_write);
  // The inverse of the encoder's field: 5 gives 1 << 4 = 16. Field 0 means no alignment was stated
  // and is handed on as 0, so callers must expect a value that is not a power of two. 15 is beyond
  // the largest valid field, 14.
  const std::uint32_t field = (flags & pe_section_alignment_mask) >> 20;
  if (field == 15) report_internal_error(2009050401);
  alignment = field == 0 ? 0 : 1 << (field - 1);
}

namespace {

constexpr char coff_base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// Always yields six digits, most significant first, with leading zeros written as 'A'. The loop
// fills from the right because the low 6 bits come off first: 10000000 splits into 0, 0, 38, 9,
// 26, 0 and gives "AAmJaA".
std::string encode_base64_string_offset(std::uint64_t offset) {
  // Six digits of 6 bits each cover 36 bits; a larger offset would lose its high bits.
  if (offset >= (std::uint64_t{1} << 36)) report_internal_error(2020091601);
  std::string text(6, 'A');
  for (int i = 5; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = coff_base64_digits[offset & 63];
    offset >>= 6;
  }
  return text;
}

// Accepts fewer than six digits as well, so "B" and "AAAAAB" both give 1. On failure the caller's
// offset is left untouched, because it is assigned only after every check has passed.
bool decode_base64_string_offset(std::string_view text, std::uint32_t& offset) {
  if (text.size() > 6) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    std::uint64_t digit = 0;
    if (c >= 'A' && c <= 'Z')
      digit = static_cast<std::uint64_t>(c - 'A');
    else if (c >= 'a' && c <= 'z')
      digit = static_cast<std::uint64_t>(c - 'a') + 26;
    else if (c >= '0' && c <= '9')
      digit = static_cast<std::uint64_t>(c - '0') + 52;
    else if (c == '+')
      digit = 62;
    else if (c == '/')
      digit = 63;
    else
      return false;
    // The sum is kept in 64 bits since six digits can reach 2^36 - 1, which would wrap in 32 bits
    // and slip past the range check below.
    value = value * 64 + digit;
  }
  // Six digits hold 36 bits; a file's offsets are 32-bit.
  if (value > 0xFFFFFFFFu) return false;
  offset = static_cast<std::uint32_t>(value);
  return true;
}

// The name field holds 8 characters. A slash leaves room for seven decimal digits, so 9999999
// becomes "/9999999"; from 10000000 on, two slashes and six base64 digits fill the field exactly,
// as in "//AAmJaA".
std::string coff_long_name_field(std::uint32_t offset) {
  const std::string field =
      offset < 10000000 ? "/" + std::to_string(offset) : "//" + encode_base64_string_offset(offset);
  if (field.size() > 8) report_internal_error(2020091501);
  return field;
}

// False means that COFF has no counterpart here for the type, and coff_type is then unchanged. The
// cases mirror those of relocation_type_of_coff, so a new type belongs in both.
bool coff_relocation_type_of(TObjRelocationType type, std::uint16_t& coff_type) {
  switch (type) {
    case RELOC_ABSOLUTE: coff_type = coff_reloc_absolute; return true;
    case RELOC_RELATIVE: coff_type = coff_reloc_relative; return true;
    case RELOC_RVA: coff_type = coff_reloc_rva; return true;
    case RELOC_SECREL32: coff_type = coff_reloc_secrel32; return true;
    default: return false;
  }
}

bool relocation_type_of_coff(std::uint16_t coff_type, TObjRelocationType& type) {
  switch (coff_type) {
    case coff_reloc_absolute: type = RELOC_ABSOLUTE; return true;
    case coff_reloc_rva: type = RELOC_RVA; return true;
    case coff_reloc_secrel32: type = RELOC_SECREL32; return true;
    case coff_reloc_relative: type = RELOC_RELATIVE; return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Sections.

void TCoffObjSection::add_section_relocation(TObjSection* target, std::int64_t value, std::uint32_t length,
                                             TObjRelocationType type) {
  // The relocation is recorded at the present size before the data is written, so that it points
  // at the first byte of the field. The value then goes in low byte first: 0x1234 in 4 bytes is 34
  // 12 00 00.
  add_section_reloc(size, target, type);
  std::uint8_t bytes[8] = {};
  for (std::uint32_t i = 0; i < length && i < 8; ++i)
    bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
  write_data(bytes, length);
}

const TObjSection_class TCoffObjSection_record = {
    TCoffObjSection::static_class(),
    [](TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment,
       TObjSectionOptions options) -> TObjSection* {
      return create<TCoffObjSection>(owner, name, alignment, options);
    }};

// ---------------------------------------------------------------------------
// Object data.

const char* coff_section_type_name(TAsmSectiontype type) {
  // Types that share a name end up in the same section unless a suffix is added, as with stubs in
  // .text. User sections have no name here because section_name_for takes theirs from the suffix.
  switch (type) {
    case sec_none:
    case sec_user:
    case sec_toc: return "";
    case sec_code:
    case sec_stub: return ".text";
    case sec_data:
    case sec_data_nonlazy:
    case sec_data_lazy:
    case sec_init_func:
    case sec_term_func: return ".data";
    case sec_rodata:
    case sec_rodata_norel: return ".rdata";
    case sec_bss: return ".bss";
    case sec_threadvar: return ".tls";
    case sec_pdata: return ".pdata";
    case sec_stab: return ".stab";
    case sec_stabstr: return ".stabstr";
    case sec_idata2: return ".idata$2";
    case sec_idata4: return ".idata$4";
    case sec_idata5: return ".idata$5";
    case sec_idata6: return ".idata$6";
    case sec_idata7: return ".idata$7";
    case sec_edata: return ".edata";
    case sec_eh_frame: return ".eh_frame";
    case sec_debug_frame: return ".debug_frame";
    case sec_debug_info: return ".debug_info";
    case sec_debug_line: return ".debug_line";
    case sec_debug_abbrev: return ".debug_abbrev";
    case sec_debug_aranges: return ".debug_aranges";
    case sec_debug_ranges: return ".debug_ranges";
    case sec_kzr: return ".kzr";
    case sec_init: return ".init";
    case sec_fini: return ".fini";
    case sec_objc_class: return ".objc_class";
    case sec_objc_meta_class: return ".objc_meta_class";
    case sec_objc_cat_cls_meth: return ".objc_cat_cls_meth";
    case sec_objc_cat_inst_meth: return ".objc_cat_inst_meth";
    case sec_objc_protocol: return ".objc_protocol";
    case sec_objc_string_object: return ".objc_string_object";
    case sec_objc_cls_meth: return ".objc_cls_meth";
    case sec_objc_inst_meth: return ".objc_inst_meth";
    case sec_objc_cls_refs: return ".objc_cls_refs";
    case sec_objc_message_refs: return ".objc_message_refs";
    case sec_objc_symbols: return ".objc_symbols";
    case sec_objc_category: return ".objc_category";
    case sec_objc_class_vars: return ".objc_class_vars";
    case sec_objc_instance_vars: return ".objc_instance_vars";
    case sec_objc_module_info: return ".objc_module_info";
    case sec_objc_class_names: return ".objc_class_names";
    case sec_objc_meth_var_types: return ".objc_meth_var_types";
    case sec_objc_meth_var_names: return ".objc_meth_var_names";
    case sec_objc_selector_strs: return ".objc_selector_strs";
    case sec_objc_protocol_ext: return ".objc_protocol_ext";
    case sec_objc_class_ext: return ".objc_class_ext";
    case sec_objc_property: return ".objc_property";
    case sec_objc_image_info: return ".objc_image_info";
    case sec_objc_cstring_object: return ".objc_cstring_object";
    case sec_objc_sel_fixup: return ".objc_sel_fixup";
    case sec_objc_data: return "__DATA,__objc_data";
    case sec_objc_const: return "__DATA,__objc_const";
    case sec_objc_sup_refs: return ".objc_superrefs";
    case sec_data_coalesced: return "__DATA, __datacoal_nt,coalesced";
    case sec_objc_classlist: return ".objc_classlist";
    case sec_objc_nlclasslist: return ".objc_nlclasslist";
    case sec_objc_catlist: return ".objc_catlist";
    case sec_objc_nlcatlist: return ".objc_nlcatlist";
    case sec_objc_protolist: return ".objc_protolist";
    case sec_stack: return ".stack";
    case sec_heap: return ".heap";
  }
  // Reached only by a value that has no case above; it is treated like a type without a fixed
  // name.
  return "";
}

namespace {

// Read-only data has a section of its own on Windows only.
bool coff_target_has_rdata() {
  // The native NT and WDOSX targets also use the PE assembler but give false here, so their
  // read-only data goes to .data.
  return target_system.system == system_i386_Win32 || target_system.system == system_i386_wince;
}

// Indexed directly by the TAsmSectionOrder value, so the entries must stay in the order of its
// enumerators. The letters ascend, so names with the same base sort as text in that same order.
const char* const coff_section_order_separators[] = {".b_", ".n_", ".z_"};

}  // namespace

TCoffObjData::TCoffObjData(const std::string& object_name, bool pe, const TObjSection_class* section_class_record)
    : TObjData(object_name), pe_flavour(pe) {
  section_class = section_class_record;
}

std::string TCoffObjData::section_name_for(TAsmSectiontype type, const std::string& suffix,
                                           TAsmSectionOrder order) {
  // A user section carries its complete name in the suffix and gets neither base name nor
  // separator.
  if (type == sec_user) return suffix;
  // This has to happen before the name lookup, which would otherwise return .rdata on a target
  // without such a section.
  if ((type == sec_rodata || type == sec_rodata_norel) && !coff_target_has_rdata()) type = sec_data;
  const std::string base = coff_section_type_name(type);
  // One section per symbol is what lets a linker drop unused ones: .text with the suffix FOO and
  // the separator ".n_" becomes ".text.n_FOO". Without a suffix the plain base name is used.
  if (smartlink_by_sections() && !suffix.empty()) return base + coff_section_order_separators[order] + suffix;
  return base;
}

std::int32_t TCoffObjData::default_section_alignment(TAsmSectiontype type) {
  // Follows the same rule as section_name_for, so that read-only data placed in .data also gets
  // the alignment of .data. Both read-only types are merged into one, so they share an alignment
  // on each target.
  if (type == sec_rodata || type == sec_rodata_norel) type = coff_target_has_rdata() ? sec_rodata_norel : sec_data;
  return TObjData::default_section_alignment(type);
}

void TCoffObjData::create_debug_sections() {
  // For any other debug format the two stab members are left as they were.
  if (target_debug_format.id != dbg_stabs) return;
  stab_section = create_section_of_type(sec_stab, "", secorder_default);
  stab_string_section = create_section_of_type(sec_stabstr, "", secorder_default);
}

// Writes a field of the given length at the end of the current section, first working out which
// part of the target's address goes into the bytes and which part is left to a relocation. Without
// a target the value is written as it is.
void TCoffObjData::write_relocated_value(std::int64_t value, std::uint32_t length, TObjSymbol* target,
                                         TObjRelocationType type) {
  if (current_section == nullptr) report_internal_error(200403072);
  TObjSection* section = current_section;
  if (target != nullptr) {
    const std::uint64_t current_address = section->memory_position + section->size;
    const bool common = target->bind == AB_COMMON;
    std::int64_t symbol_address = 0;
    if (common)
      symbol_address = pe_flavour ? 0 : static_cast<std::int64_t>(target->size);
    else
      symbol_address = static_cast<std::int64_t>(target->address());
    // A common symbol is sent down the other branch even if its section matches, because its final
    // place is not yet known and it needs a relocation against the symbol itself.
    if (target->section == section && !common) {
      switch (type) {
        case RELOC_ABSOLUTE:
        case RELOC_RVA:
        case RELOC_SECREL32:
          section->add_section_reloc(current_address, section, type);
          value += symbol_address;
          break;
        case RELOC_RELATIVE:
          // Both ends lie in one section, so the distance is final and no relocation is recorded.
          // It is measured from the end of the field: with the section at position 0, a target at
          // 16 and a 4-byte field at 32 give 16 - 4 - 32 = -20.
          value += symbol_address - static_cast<std::int64_t>(length) - static_cast<std::int64_t>(section->size);
          break;
        default: report_internal_error(200604013);
      }
    } else {
      // A defined symbol is reached through its section, so its address must then be in the field.
      // Undefined and common symbols are named in the relocation.
      if (target->section != nullptr && !common)
        section->add_section_reloc(current_address, target->section, type);
      else
        section->add_symbol_reloc(current_address, target, type);
      // For a PE symbol without a section the relocation alone supplies the address, so the field
      // keeps just the caller's value.
      if (!(pe_flavour && target->section == nullptr)) value += symbol_address;
      if (type == RELOC_RELATIVE) {
        if (pe_flavour)
          value += 4 - static_cast<std::int64_t>(length);
        else
          value -= static_cast<std::int64_t>(length) + static_cast<std::int64_t>(section->size);
      }
    }
  } else if (type == RELOC_RVA) {
    // An image-relative value needs a symbol to be relative to; the other types may come without a
    // target.
    report_internal_error(200603033);
  }
  std::uint8_t bytes[8] = {};
  for (std::uint32_t i = 0; i < length && i < 8; ++i)
    bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
  // Has to stay last, as the calculations above take the section's size as the position of this
  // field.
  write_bytes(bytes, length);
}

const TObjData_class TDJCoffObjData_record = {
    TDJCoffObjData::static_class(), [](const std::string& name) -> TObjData* { return create<TDJCoffObjData>(name); }};
const TObjData_class TPECoffObjData_record = {
    TPECoffObjData::static_class(), [](const std::string& name) -> TObjData* { return create<TPECoffObjData>(name); }};

// ---------------------------------------------------------------------------
// The internal assemblers.

TDJCoffAssembler::TDJCoffAssembler(const tasminfo& description, bool smart) : TInternalAssembler(description, smart) {
  object_output_class = &TDJCoffObjOutput_record;
  archive_writer_class = &tarobjectwriter_record;
}

const TAssembler_class TDJCoffAssembler_record = {
    TDJCoffAssembler::static_class(),
    [](const tasminfo& description, bool smart) -> TAssembler* { return create<TDJCoffAssembler>(description, smart); }};

// Differs from the go32 assembler only in the object output class; the archive writer is the same.
TPECoffassembler::TPECoffassembler(const tasminfo& description, bool smart) : TInternalAssembler(description, smart) {
  object_output_class = &TPECoffObjOutput_record;
  archive_writer_class = &tarobjectwriter_record;
}

const TAssembler_class TPECoffassembler_record = {
    TPECoffassembler::static_class(),
    [](const tasminfo& description, bool smart) -> TAssembler* { return create<TPECoffassembler>(description, smart); }};

const tasminfo i386_coff_assembler_info = {
    as_i386_coff, "COFF", "", "", tsystemset{system_i386_GO32V2},
    tasmflagset{af_outputbinary, af_smartlink_sections}, ".L", "", '$'};
const tasminfo i386_pecoff_assembler_info = {
    as_i386_pecoff, "PECOFF", "", "", tsystemset{system_i386_Win32, system_i386_nativent},
    tasmflagset{af_outputbinary, af_smartlink_sections}, ".L", "", '$'};
// Unlike the other three descriptions, this one lacks af_smartlink_sections.
const tasminfo i386_pecoffwdosx_assembler_info = {
    as_i386_pecoffwdosx, "PEWDOSX", "", "", tsystemset{system_i386_wdosx}, tasmflagset{af_outputbinary}, ".L", "",
    '$'};
const tasminfo i386_pecoffwince_assembler_info = {
    as_i386_pecoffwince, "PECOFFWINCE", "", "", tsystemset{system_i386_wince},
    tasmflagset{af_outputbinary, af_smartlink_sections}, ".L", "", '$'};

// The three PE descriptions share one assembler class and differ only in what their records say,
// such as the supported systems and flags. A new COFF target needs both a record above and a call
// here.
void ogcoff_initialisation() {
  add_assembler_to_registry(i386_coff_assembler_info, &TDJCoffAssembler_record);
  add_assembler_to_registry(i386_pecoff_assembler_info, &TPECoffassembler_record);
  add_assembler_to_registry(i386_pecoffwdosx_assembler_info, &TPECoffassembler_record);
  add_assembler_to_registry(i386_pecoffwince_assembler_info, &TPECoffassembler_record);
}

}  // namespace qxc
