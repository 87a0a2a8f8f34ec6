// The object model: symbols, relocations, sections, the object data of a
// module with its size and write passes, and the format-independent halves
// of object-file output and input.
#include "output/ogbase.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "output/owbase.h"

namespace qxc {

namespace {

std::string object_hex16(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(value));
  return text;
}

// The file-name part of a path.
std::string object_file_name_part(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string part = slash == std::string::npos ? path : path.substr(slash + 1);
  if (part.size() > 80) part.resize(80);
  return part;
}

}  // namespace

// ---------------------------------------------------------------------------
// Symbols.

TObjSymbol::TObjSymbol(TKZHashObjectList* owner, const shortstring& name) : TKZHashObject(owner, name) {}

std::uint64_t TObjSymbol::address() const { return section == nullptr ? 0 : section->memory_position + offset; }

void TObjSymbol::set_address(std::uint8_t pass, TObjSection* in_section, TAsmsymbind new_bind, TAsmsymtype new_type) {
  if (new_bind != AB_COMMON && new_bind != AB_LOCAL && new_bind != AB_GLOBAL && new_bind != AB_IMPORT)
    report_internal_error(200603016);
  if (in_section == nullptr) report_internal_error(200603017);
  if (bind == AB_EXTERNAL || bind == AB_LAZY || (new_bind == AB_GLOBAL && bind == AB_COMMON)) {
    // A common symbol not defined in any pass yet stays common.
    if (!(bind == AB_COMMON && pass_number == 0)) bind = new_bind;
    symbol_type = new_type;
  } else if (pass_number == pass) {
    emit_message1(asmw_e_asm_duplicate_label, name_text().view());
    return;
  }
  // In the write pass a symbol stands where the last sizing pass put it
  // (sizing passes may move it either way: code shrinks and jumps grow).
  if (pass == 2 && pass_number != 0 && section == in_section && in_section->size != offset)
    report_internal_error(200603014);
  pass_number = pass;
  section = in_section;
  offset = in_section->size;
}

TObjData* TObjSymbol::object_data() const {
  TKZHashObjectList* list = owner();
  if (list == nullptr || !list->is_a(TObjSymbolList::static_class())) report_internal_error(200603021);
  return static_cast<TObjSymbolList*>(list)->object_data;
}

std::string TObjSymbol::address_text(std::uint64_t base) const { return object_hex16(address() + base); }

const TObjSymbol_class TObjSymbol_record = {
    TObjSymbol::static_class(),
    [](TKZHashObjectList* owner, const shortstring& name) -> TObjSymbol* { return create<TObjSymbol>(owner, name); }};

// ---------------------------------------------------------------------------
// Relocations.

TObjRelocation* TObjRelocation::create_for_symbol(std::uint64_t data_offset, TObjSymbol* symbol,
                                                  TObjRelocationType type) {
  if (symbol == nullptr) report_internal_error(200603034);
  auto* r = create<TObjRelocation>();
  r->data_offset = data_offset;
  r->symbol = symbol;
  r->reloc_type = type;
  return r;
}

TObjRelocation* TObjRelocation::create_for_section(std::uint64_t data_offset, TObjSection* section,
                                                   TObjRelocationType type) {
  if (section == nullptr) report_internal_error(200603036);
  auto* r = create<TObjRelocation>();
  r->data_offset = data_offset;
  r->section = section;
  r->reloc_type = type;
  return r;
}

TObjRelocation* TObjRelocation::create_for_group(std::uint64_t data_offset, TObjSectionGroup* group,
                                                 TObjRelocationType type) {
  if (group == nullptr) report_internal_error(2015111201);
  auto* r = create<TObjRelocation>();
  r->data_offset = data_offset;
  r->group = group;
  r->reloc_type = type;
  return r;
}

TObjRelocation* TObjRelocation::create_raw(std::uint64_t data_offset, TObjSymbol* symbol, std::uint32_t raw_type) {
  auto* r = create<TObjRelocation>();
  r->data_offset = data_offset;
  r->symbol = symbol;
  r->reloc_type = raw_type;
  r->flags = flag_raw;
  return r;
}

TObjRelocationType TObjRelocation::effective_type() const {
  return (flags & flag_raw) != 0 ? RELOC_RAW : static_cast<TObjRelocationType>(reloc_type);
}

void TObjRelocation::set_type(TObjRelocationType type) {
  reloc_type = type;
  flags &= static_cast<std::uint8_t>(~flag_raw);
}

std::string TObjRelocation::target_name() const {
  if (symbol != nullptr) {
    if (symbol->symbol_type == AT_SECTION && symbol->section != nullptr)
      return std::string(symbol->section->name_text().view());
    return std::string(symbol->name_text().view());
  }
  if (section != nullptr) return std::string(section->name_text().view());
  return {};
}

// ---------------------------------------------------------------------------
// Sections.

TObjSection::TObjSection(TKZHashObjectList* owner, const shortstring& name, std::int32_t section_alignment,
                         TObjSectionOptions section_options)
    : TKZHashObject(owner, name),
      alignment(0),
      relocations(create<TKZObjectList>(true)),
      vtable_references(create<TKZObjectList>(false)) {
  set_options(section_options);
  alignment = section_alignment;
}

TObjSection::~TObjSection() {
  free_object(data);
  free_object(relocations);
  free_object(vtable_references);
}

void TObjSection::set_options(TObjSectionOptions more) {
  options += more;
  if (options.contains(oso_Data) && data == nullptr) data = create<tdynamicarray>(4096);
}

void TObjSection::report_too_large() const {
  emit_message(options.contains(oso_executable) ? asmw_f_code_segment_too_large : asmw_f_data_segment_too_large);
  // A fatal message ends the compilation; should the hook return, stop here.
  report_internal_error(2026122901);
}

std::uint64_t TObjSection::write_data(const void* bytes, std::uint64_t length) {
  if (data == nullptr) report_internal_error(200602289);
  if (data->total_size() != size) report_internal_error(200602281);
  if (size + length > 0xFFFFFFFFu) report_too_large();
  const std::uint64_t old = size;
  data->seek_to(static_cast<std::uint32_t>(size));
  if (length > 0) data->write_bytes(bytes, static_cast<std::uint32_t>(length));
  size += length;
  return old;
}

std::uint64_t TObjSection::write_string(const shortstring& text) { return write_data(text.data(), text.length()); }

std::uint64_t TObjSection::write_zero_terminated_string(const shortstring& text) {
  const std::uint64_t old = write_string(text);
  const std::uint8_t zero = 0;
  write_data(&zero, 1);
  return old;
}

std::uint64_t TObjSection::write_zeros(std::uint64_t count) {
  static const std::uint8_t zeros[1024] = {};
  const std::uint64_t old = size;
  while (count > 0) {
    const std::uint64_t n = count < sizeof zeros ? count : sizeof zeros;
    write_data(zeros, n);
    count -= n;
  }
  return old;
}

void TObjSection::alloc(std::uint64_t length) {
  if (options.contains(oso_sparse_data)) {
    write_zeros(length);
  } else {
    if (size + length > 0xFFFFFFFFu) report_too_large();
    size += length;
  }
}

void TObjSection::set_data_position(std::uint64_t& position) {
  if (options.contains(oso_Data)) {
    data_position = align_up_qword(position, static_cast<std::uint64_t>(alignment < 0 ? 0 : alignment));
    alignment_fill_bytes = static_cast<std::int8_t>(data_position - position);
    position = data_position + size;
  } else {
    data_position = position;
  }
}

std::uint64_t TObjSection::set_memory_position(std::uint64_t position) {
  memory_position = align_up_qword(position, static_cast<std::uint64_t>(alignment < 0 ? 0 : alignment));
  return memory_position + size;
}

void TObjSection::add_symbol_reloc(std::uint64_t data_offset, TObjSymbol* symbol, TObjRelocationType type) {
  relocations->append(TObjRelocation::create_for_symbol(data_offset, symbol, type));
}

void TObjSection::add_section_reloc(std::uint64_t data_offset, TObjSection* target, TObjRelocationType type) {
  relocations->append(TObjRelocation::create_for_section(data_offset, target, type));
}

void TObjSection::add_raw_reloc(std::uint64_t data_offset, TObjSymbol* symbol, std::uint32_t raw_type) {
  relocations->append(TObjRelocation::create_raw(data_offset, symbol, raw_type));
}

void TObjSection::add_section_relocation(TObjSection*, std::int64_t, std::uint32_t, TObjRelocationType) {
  report_internal_error(2012081501);
}

void TObjSection::release_data() {
  free_object(data);
  data = nullptr;
  relocations->clear_all();
  cached_full_name.clear();
}

const std::string& TObjSection::full_name() {
  if (cached_full_name.empty()) {
    if (object_data != nullptr)
      cached_full_name = object_data->name + "(" + std::string(name_text().view()) + ")";
    else
      cached_full_name = std::string(name_text().view());
  }
  return cached_full_name;
}

std::string TObjSection::position_text(std::uint64_t base) const { return object_hex16(memory_position + base); }

const TObjSection_class TObjSection_record = {
    TObjSection::static_class(),
    [](TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment,
       TObjSectionOptions options) -> TObjSection* { return create<TObjSection>(owner, name, alignment, options); }};

TObjSectionGroup::~TObjSectionGroup() { free_object(members); }

// ---------------------------------------------------------------------------
// Object data.

TObjData::TObjData(const std::string& object_name)
    : sections(create<TKZHashObjectList>(true)),
      symbols(create<TObjSymbolList>(this)),
      cached_asm_symbols(create<TKZObjectList>(false)),
      name(object_file_name_part(object_name)) {}

TObjData::~TObjData() {
  reset_cached_asm_symbols();
  free_object(cached_asm_symbols);
  free_object(symbols);
  free_object(groups);
  free_object(sections);
}

std::string TObjData::section_name_for(TAsmSectiontype, const std::string&, TAsmSectionOrder) {
  run_time_error(rte_abstract_method);
}

TObjSectionOptions TObjData::default_section_options(TAsmSectiontype type) {
  const TObjSectionOptions writable{oso_Data, oso_load, oso_write};
  const TObjSectionOptions code{oso_Data, oso_load, oso_executable};
  const TObjSectionOptions read_only{oso_Data, oso_load};
  const TObjSectionOptions uninitialised{oso_load, oso_write};
  const TObjSectionOptions debug{oso_Data, oso_debug};
  if (type >= TObjCAsmSectionType_first && type <= TObjCAsmSectionType_last) return read_only;
  switch (type) {
    case sec_none: return {};
    case sec_user:
    case sec_data:
    case sec_rodata:
    case sec_data_nonlazy:
    case sec_data_lazy:
    case sec_idata2:
    case sec_idata4:
    case sec_idata5:
    case sec_idata6:
    case sec_idata7:
    case sec_kzr: return writable;
    case sec_code:
    case sec_stub:
    case sec_init:
    case sec_fini: return code;
    case sec_rodata_norel:
    case sec_pdata:
    case sec_init_func:
    case sec_term_func:
    case sec_edata:
    case sec_eh_frame:
    case sec_toc:
    case sec_data_coalesced: return read_only;
    case sec_bss:
    case sec_threadvar:
    case sec_stack:
    case sec_heap: return uninitialised;
    case sec_stab:
    case sec_debug_frame:
    case sec_debug_info:
    case sec_debug_line:
    case sec_debug_abbrev:
    case sec_debug_aranges:
    case sec_debug_ranges: return debug;
    case sec_stabstr: return TObjSectionOptions{oso_Data, oso_debug, oso_strings};
    default: return read_only;
  }
}

std::int32_t TObjData::default_section_alignment(TAsmSectiontype type) {
  switch (type) {
    case sec_code:
    case sec_data:
    case sec_bss: return 16;
    case sec_stabstr:
    case sec_debug_info:
    case sec_debug_line:
    case sec_debug_abbrev:
    case sec_debug_aranges:
    case sec_debug_ranges: return 1;
    case sec_pdata:
    case sec_idata2:
    case sec_idata4:
    case sec_idata5:
    case sec_idata6:
    case sec_idata7: return 4;
    default: return build_pointer_size;
  }
}

TObjSection* TObjData::create_section_of_type(TAsmSectiontype type, const std::string& suffix,
                                              TAsmSectionOrder order) {
  return create_section(section_name_for(type, suffix, order), default_section_alignment(type),
                        default_section_options(type), true);
}

TObjSection* TObjData::create_section(const std::string& section_name, std::int32_t section_alignment,
                                      TObjSectionOptions section_options, bool reuse_existing) {
  TObjSection* section = nullptr;
  if (reuse_existing) section = find_section(section_name);
  if (section == nullptr) {
    section = section_class->construct(sections, shortstring(section_name), section_alignment, section_options);
    section->object_data = this;
  }
  current_section = section;
  return section;
}

void TObjData::create_debug_sections() {}

void TObjData::write_relocated_value(std::int64_t, std::uint32_t, TObjSymbol*, TObjRelocationType) {
  run_time_error(rte_abstract_method);
}

TObjSection* TObjData::find_section(const std::string& section_name) const {
  return static_cast<TObjSection*>(sections->find_by_name(shortstring(section_name)));
}

TObjSectionGroup* TObjData::create_section_group(const std::string& group_name) {
  if (groups == nullptr) groups = create<TKZHashObjectList>(true);
  return create<TObjSectionGroup>(groups, shortstring(group_name));
}

void TObjData::set_current_section(TObjSection* section) {
  if (section != nullptr && section->object_data != this) report_internal_error(200403041);
  current_section = section;
}

TObjSymbol* TObjData::create_symbol(const std::string& symbol_name) {
  const shortstring key(symbol_name);
  auto* symbol = static_cast<TObjSymbol*>(symbols->find_by_name(key));
  if (symbol == nullptr) symbol = symbol_class->construct(symbols, key);
  return symbol;
}

TObjSymbol* TObjData::define_symbol_here(const std::string& symbol_name, TAsmsymbind bind, TAsmsymtype type) {
  if (current_section == nullptr) report_internal_error(200603051);
  TObjSymbol* symbol = create_symbol(symbol_name);
  symbol->set_address(definition_pass, current_section, bind, type);
  return symbol;
}

TObjSymbol* TObjData::define_asm_symbol(TAsmSymbol* symbol) {
  if (symbol == nullptr) return nullptr;
  if (symbol->symbol_type == AT_NONE) report_internal_error(2018062800);
  if (symbol->object_symbol == nullptr) {
    TObjSymbol* defined = define_symbol_here(std::string(symbol->name_text().view()), symbol->binding,
                                             symbol->symbol_type);
    symbol->object_symbol = defined;
    cached_asm_symbols->append(symbol);
    return defined;
  }
  auto* cached = static_cast<TObjSymbol*>(symbol->object_symbol);
  if (current_section == nullptr) report_internal_error(200603051);
  cached->set_address(definition_pass, current_section, symbol->binding, symbol->symbol_type);
  return cached;
}

TObjSymbol* TObjData::symbol_for_asm_symbol(TAsmSymbol* symbol) {
  if (symbol == nullptr) return nullptr;
  auto* result = static_cast<TObjSymbol*>(symbol->object_symbol);
  if (result == nullptr) {
    const shortstring key = symbol->name_text();
    result = static_cast<TObjSymbol*>(symbols->find_by_name(key));
    if (result == nullptr) {
      result = symbol_class->construct(symbols, key);
      if (symbol->binding == AB_WEAK_EXTERNAL) result->bind = AB_WEAK_EXTERNAL;
    }
    symbol->object_symbol = result;
    cached_asm_symbols->append(symbol);
  }
  // A strong reference overrides a weak one.
  if (result->bind == AB_WEAK_EXTERNAL && symbol->binding == AB_EXTERNAL) result->bind = AB_EXTERNAL;
  return result;
}

TObjSymbol* TObjData::find_or_create_symbol(const std::string& symbol_name) {
  if (current_section == nullptr) report_internal_error(200603052);
  return create_symbol(symbol_name);
}

void TObjData::reset_cached_asm_symbols() {
  for (std::int32_t i = 0; i < cached_asm_symbols->item_count(); ++i)
    static_cast<TAsmSymbol*>(cached_asm_symbols->item_at(i))->object_symbol = nullptr;
  cached_asm_symbols->clear_all();
}

std::uint64_t TObjData::write_bytes(const void* bytes, std::uint64_t length) {
  if (current_section == nullptr) report_internal_error(200402251);
  return current_section->write_data(bytes, length);
}

void TObjData::alloc(std::uint64_t length) {
  if (current_section == nullptr) report_internal_error(200402252);
  current_section->alloc(length);
}

void TObjData::alloc_align(std::uint32_t align) {
  if (current_section == nullptr) report_internal_error(200402253);
  current_section->alloc(align_up_qword(current_section->size, align) - current_section->size);
}

void TObjData::reset_sections() {
  for (std::int32_t i = 0; i < sections->item_count(); ++i) {
    auto* section = static_cast<TObjSection*>(sections->item_at(i));
    section->size = 0;
    section->data_position = 0;
    section->memory_position = 0;
    if (section->data != nullptr) section->data->reset_contents();
  }
}

void TObjData::assign_data_positions(std::uint64_t& position) {
  for (std::int32_t i = 0; i < sections->item_count(); ++i)
    static_cast<TObjSection*>(sections->item_at(i))->set_data_position(position);
}

namespace {

// The string of the stabs header record: the main source's file name, as
// the assembler's ".file" names it.
std::string ogbase_stab_header_name() {
  const std::string& source =
      active_module != nullptr && !active_module->main_source.empty() ? active_module->main_source : main_source_name;
  return adapt_file_name_to_host(extract_file_name(source));
}

}  // namespace

void TObjData::begin_size_pass() {
  cpu_type = static_cast<std::uint8_t>(current_settings.cpu_type);
  if (stab_section != nullptr) {
    stab_section->alloc(12);
    stab_string_section->alloc(ogbase_stab_header_name().size() + 2);
  }
}

void TObjData::begin_write_pass() {
  cpu_type = static_cast<std::uint8_t>(current_settings.cpu_type);
  if (stab_section != nullptr) {
    stab_section->write_zeros(12);
    stab_string_section->write_zeros(1);
    const std::string name = ogbase_stab_header_name();
    stab_string_section->write_data(name.c_str(), name.size() + 1);
  }
}

void TObjData::end_size_pass() {
  for (std::int32_t i = 0; i < sections->item_count(); ++i) {
    auto* section = static_cast<TObjSection*>(sections->item_at(i));
    section->alloc(align_up_qword(section->size, static_cast<std::uint64_t>(section->alignment < 0 ? 0 : section->alignment)) -
                   section->size);
  }
}

void TObjData::end_write_pass() {
  for (std::int32_t i = 0; i < sections->item_count(); ++i) {
    auto* section = static_cast<TObjSection*>(sections->item_at(i));
    if (section->data == nullptr) continue;
    section->write_zeros(
        align_up_qword(section->size, static_cast<std::uint64_t>(section->alignment < 0 ? 0 : section->alignment)) -
        section->size);
  }
  if (stab_section != nullptr) {
    tstabentry header{};
    header.string_offset = 1;
    header.description = static_cast<std::uint16_t>(stab_section->size / 12 - 1);
    header.value = static_cast<std::uint32_t>(stab_string_section->size);
    swap_stab_entry(header);
    // The header entry was reserved as zeros at offset 0.
    stab_section->data->seek_to(0);
    stab_section->data->write_bytes(&header, sizeof header);
    stab_section->data->seek_to(static_cast<std::uint32_t>(stab_section->size));
  }
}

const TObjData_class TObjData_record = {
    TObjData::static_class(), [](const std::string& name) -> TObjData* { return create<TObjData>(name); }};

// ---------------------------------------------------------------------------
// Stab entries.

bool object_byte_order_differs() {
  const tendian host = std::endian::native == std::endian::big ? endian_big : endian_little;
  return host != target_system.endian;
}

void swap_stab_entry(tstabentry& entry) {
  if (!object_byte_order_differs()) return;
  entry.string_offset = swap_object_u32(entry.string_offset);
  entry.description = swap_object_u16(entry.description);
  entry.value = swap_object_u32(entry.value);
}

// ---------------------------------------------------------------------------
// Output.

TObjData* TObjOutput::create_object_data(const std::string& object_name) {
  TObjData* data = object_data_class->construct(object_name);
  if (current_settings.global_switches.contains(cs_use_lineinfo) ||
      current_settings.module_switches.contains(cs_debuginfo))
    data->create_debug_sections();
  return data;
}

bool TObjOutput::start_object_file(const std::string& file_name) {
  if (!writer->create_file(file_name)) report_message_text(vl_fatal, "Can't create object " + file_name);
  return true;
}

bool TObjOutput::write_object_file(TObjData* data) {
  bool result = true;
  if (current_error_count() == 0) result = write_object_data(data);
  writer->close_file();
  return result;
}

void TObjOutput::add_symbol_to_archive_index(TObjSymbol* symbol) {
  if (symbol != nullptr && (symbol->bind == AB_COMMON || symbol->bind == AB_GLOBAL))
    writer->write_symbol(symbol->name_text());
}

void TObjOutput::write_section_contents(TObjData* data) {
  for (std::int32_t i = 0; i < data->sections->item_count(); ++i) {
    auto* section = static_cast<TObjSection*>(data->sections->item_at(i));
    if (!section->options.contains(oso_Data)) continue;
    if (section->data == nullptr) report_internal_error(200403073);
    writer->write_zeros(static_cast<std::uint32_t>(section->alignment_fill_bytes));
    if (writer->object_size != section->data_position) report_internal_error(200604031);
    writer->write_dynamic_array(*section->data);
  }
}

// ---------------------------------------------------------------------------
// Input.

bool TObjInput::read_object_data(tobjectreader*, TObjData*&) { run_time_error(rte_abstract_method); }

bool TObjInput::can_read_file(tobjectreader*) { return false; }

void TObjInput::report_read_error(const std::string& message) {
  report_message_text(vl_error, message + " while reading " + input_name);
}

bool TObjInput::read_section_contents(TObjData* data) {
  const bool skip_debug = current_settings.global_switches.contains(cs_link_strip) &&
                          !current_settings.global_switches.contains(cs_link_separate_dbg_file);
  for (std::int32_t i = 0; i < data->sections->item_count(); ++i) {
    auto* section = static_cast<TObjSection*>(data->sections->item_at(i));
    if (section->data == nullptr) continue;
    if (skip_debug && section->options.contains(oso_debug)) continue;
    if (!reader->seek(static_cast<std::int64_t>(section->data_position)) ||
        !reader->read_into_array(*section->data, static_cast<std::int64_t>(section->size))) {
      report_read_error("Can't read object data");
      return false;
    }
  }
  return true;
}

}  // namespace qxc
