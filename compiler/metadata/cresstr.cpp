// Resource strings of a finished module: their records in the "RESSTR"
// linker-collected sections and the .rsj file that lists them for tools.
#include "metadata/cresstr.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/widechars.h"
#include "modules/fmodule.h"
#include "modules/qxu.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/node.h"
#include "nodes/passdriver.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The code page of the module's string data: the source's when the module
// chose one or takes the system's, else none.
std::uint16_t resource_string_code_page() {
  // Both switches give the same answer, so a module with either one uses source_code_page; without
  // them the data is tagged 0. The item name and value texts both come through here, so they carry
  // the same code page.
  if (current_settings.module_switches.contains(cs_explicit_codepage) ||
      current_settings.module_switches.contains(cs_system_codepage))
    return current_settings.source_code_page;
  return 0;
}

// The text as string data in the module's constants; the address typed as
// an ansistring.
void add_resource_ansistring(ttai_typedconstbuilder* builder, const char* chars, std::int64_t length) {
  // The text goes to al_const, apart from the record being built, so this may be called while the
  // record's aggregate is open. Only the address item lands in the record.
  const tasmlabofs where =
      builder->add_ansistring_data(current_asmdata->lists[al_const], chars, length, resource_string_code_page());
  builder->add_symbol_address_typed(where, length, st_ansistring, false, char_pointer_type);
}

// Seals the record into its part of the collected sections and moves it to
// the module's resource-string list.
void emit_resource_string_record(ttai_typedconstbuilder* builder, tdef* def, const shortstring& item_name,
                                 TSymtable* owner) {
  // An empty item name is passed for the start and end records. A string's record passes its
  // symbol name and owner, the same parts take_resource_string_value uses to compose the name it
  // refers to, so the two must change together.
  TAsmList* data = builder->finalize_collected_list(def, "RESSTR", item_name, owner, 8);
  TAsmList* target = current_asmdata->lists[al_resourcestrings];
  // The section count is carried over by hand and zeroed at the source, so that the sections are
  // counted once, in the list that now holds them.
  target->section_count += data->section_count;
  data->section_count = 0;
  target->append_list(*data);
  // The builder ends here: a caller must not use it after this call and needs a new one for each
  // record.
  free_object(builder);
}

trecorddef* resource_string_record_def() {
  ttypesym* record = find_system_type_symbol(shortstring("TRESOURCESTRINGRECORD"));
  // The records are laid out by this system type, so a symbol that carries no record type stops
  // the compilation with an internal error before anything is emitted.
  if (record->type_def == nullptr || record->type_def->def_kind != recorddef) report_internal_error(2027010820);
  return static_cast<trecorddef*>(record->type_def);
}

// The start record: the module's name, no values, hash 0.
void write_start_record(trecorddef* record) {
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder(
      {tcalo_new_section, tcalo_make_dead_strippable, tcalo_vectorized_dead_strip_start, tcalo_is_public_asm,
       tcalo_data_force_indirect});
  // The start record has the same five fields in the same order as an item record: name, two
  // values, hash. Aggregate items are added in field order, so a change to TRESOURCESTRINGRECORD
  // has to be followed both here and in write_item_record.
  builder->open_aggregate(record);
  const shortstring module_name = active_module->module_name.value();
  add_resource_ansistring(builder, module_name.data(), module_name.length());
  builder->add_item_value(tai_const::new_null_pointer(), default_ansistring_type);
  builder->add_item_value(tai_const::new_null_pointer(), default_ansistring_type);
  builder->add_sized_integer_constant(0, ulong_type);
  builder->close_aggregate(record);
  emit_resource_string_record(builder, record, shortstring(), active_module->implementation_symtable);
}

void write_item_record(trecorddef* record, const TResourceStringItem& item) {
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder(
      {tcalo_new_section, tcalo_vectorized_dead_strip_item, tcalo_data_force_indirect});
  // The value goes into the constants first, then the name, so that the
  // record itself holds only addresses.
  tasmlabofs value_at;
  // For an empty value value_at keeps a null label, which the loop below takes as the sign to
  // write null pointers instead of addresses.
  if (item.value != nullptr && item.len > 0)
    value_at = builder->add_ansistring_data(current_asmdata->lists[al_const], item.value, item.len,
                                            resource_string_code_page());
  // The value text before it can have any length, so the list is brought back to an 8-byte
  // boundary before the name's data starts.
  current_asmdata->lists[al_const]->append_item(alignment_item_class->create_with_alignment(8));
  const tasmlabofs name_at = builder->add_ansistring_data(current_asmdata->lists[al_const], item.name.data(),
                                                          item.name.length(), resource_string_code_page());
  builder->open_aggregate(record);
  builder->add_symbol_address_typed(name_at, item.name.length(), st_ansistring, false, char_pointer_type);
  // Both value fields receive the same address, so the text is stored once however long it is.
  for (int copy = 0; copy < 2; ++copy) {
    if (value_at.lab != nullptr)
      builder->add_symbol_address_typed(value_at, item.len, st_ansistring, false, char_pointer_type);
    else
      builder->add_item_value(tai_const::new_null_pointer(), default_ansistring_type);
  }
  builder->add_sized_integer_constant(static_cast<std::int64_t>(item.hash), ulong_type);
  builder->close_aggregate(record);
  emit_resource_string_record(builder, record, item.sym->name_text(), item.sym->owner);
}

// The end record: an empty record, shared by the module's tables.
void write_end_record() {
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder(
      {tcalo_new_section, tcalo_vectorized_dead_strip_end, tcalo_is_public_asm, tcalo_data_force_indirect});
  // The record type is opened and closed with no field between, which yields a type without
  // contents: what counts is the section it is emitted into, chosen by the end option above.
  builder->open_layout_record(shortstring("$emptyrec"), default_settings.record_packing, 8,
                              static_cast<std::int8_t>(target_system.default_alignment.record_align_min),
                              static_cast<std::int8_t>(target_system.default_alignment.max_c_record_align));
  trecorddef* empty = builder->close_layout_record();
  emit_resource_string_record(builder, empty, shortstring(), active_module->implementation_symtable);
}

// The hexadecimal digits of \u escapes.
const char rsj_hex_digits[] = "0123456789ABCDEF";

// Writes one 16-bit unit for a JSON string. Units 32 to 127 without a short escape go out as they
// are; the rest become four hexadecimal digits, highest first. Unit 0x20AC, for example, is
// shifted by 12, 8, 4 and 0 and gives the digits 2, 0, A and C.
void append_rsj_unit(std::string& out, tcompilerwidechar unit) {
  switch (unit) {
    case 8: out += "\\b"; return;
    case 9: out += "\\t"; return;
    case 10: out += "\\n"; return;
    case 12: out += "\\f"; return;
    case 13: out += "\\r"; return;
    case '"': out += "\\\""; return;
    case '/': out += "\\/"; return;
    case '\\': out += "\\\\"; return;
    default: break;
  }
  if (unit >= 32 && unit <= 127) {
    out += static_cast<char>(unit);
    return;
  }
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += rsj_hex_digits[(unit >> shift) & 0xF];
}

// The line of one item, without its line ending.
std::string rsj_item_line(const TResourceStringItem& item) {
  // A value Hi gives hash 1257 (0x48 * 16 + 0x69) and the source bytes 72,105. The bytes are
  // listed beside the decoded text, so a reader can recover the value without knowing the code
  // page.
  std::string line = "{\"hash\":" + std::to_string(item.hash) + ",\"name\":\"";
  line.append(item.name.view());
  line += "\",\"sourcebytes\":[";
  for (std::int32_t i = 0; i < item.len; ++i) {
    if (i > 0) line += ',';
    // The cast keeps bytes above 127 positive: 0xE9 is written as 233, also where char is signed.
    line += std::to_string(static_cast<unsigned char>(item.value[i]));
  }
  line += "],\"value\":\"";
  line += rsj_escaped_value(item.value, item.len);
  line += "\"}";
  return line;
}

}  // namespace

// ---------------------------------------------------------------------------
// Items

TResourceStringItem::TResourceStringItem(tconstsym* constant) : sym(constant) {
  // A constant SHello in unit MyUnit gets the name myunit.shello. Without an owner the name starts
  // with the dot.
  if (constant->owner != nullptr) name = lowercase_shortstring(constant->owner->name.value());
  name.append(".");
  name.append(lowercase_shortstring(constant->name_text()).view());
  len = constant->value.length;
  if (constant->value.data != nullptr && len > 0) {
    // The item has its own copy and exactly len bytes of it, with no terminating zero, so readers
    // must go by len.
    value = new char[static_cast<std::size_t>(len)];
    std::memcpy(value, constant->value.data, static_cast<std::size_t>(len));
  } else {
    // A length without data is dropped, so that len > 0 implies a non-null value for the loops and
    // record writers that follow.
    len = 0;
  }
  // The hash reads value and len, so it has to come after both are settled.
  compute_hash();
}

TResourceStringItem::~TResourceStringItem() { delete[] value; }

void TResourceStringItem::compute_hash() {
  std::uint32_t h = 0;
  for (std::int32_t i = 0; i < len; ++i) {
    h = (h << 4) + static_cast<unsigned char>(value[i]);
    // The top four bits are folded into bits 4 to 7 and then cleared, so h stays below 0x10000000
    // after each byte and the next shift by four loses nothing. With short values nothing is
    // folded: AB gives 0x41, then 0x410 + 0x42 = 0x452.
    const std::uint32_t g = h & 0xF0000000u;
    if (g != 0) {
      h ^= g >> 24;
      h ^= g;
    }
  }
  // An empty value leaves h at 0 and therefore gets 0xFFFFFFFF, as does a text whose sum happens
  // to end at 0.
  hash = h == 0 ? 0xFFFFFFFFu : h;
}

// ---------------------------------------------------------------------------
// The module's list

Tresourcestrings::Tresourcestrings() : list(create<TLinkedList>()) {}

Tresourcestrings::~Tresourcestrings() { free_and_nil(list); }

// A null table is accepted and adds nothing, so the caller can pass both of the module's tables
// without testing them. Items are appended, so the order of the calls is the order of the records
// and of the file.
void Tresourcestrings::collect(TSymtable* table) {
  if (table == nullptr) return;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (sym->sym_kind != constsym) continue;
    auto* constant = static_cast<tconstsym*>(sym);
    if (constant->const_kind == constresourcestring) list->append_item(create<TResourceStringItem>(constant));
  }
}

void Tresourcestrings::write_tables() {
  trecorddef* record = resource_string_record_def();
  write_start_record(record);
  // The item records stand between the start and the end record, and in list order, the same order
  // write_rsj_file uses.
  for (TLinkedListItem* link = list->first; link != nullptr; link = link->next)
    write_item_record(record, *static_cast<TResourceStringItem*>(link));
  write_end_record();
}

void Tresourcestrings::write_rsj_file() {
  const std::string file_name = change_file_ext(active_module->unit_file_name, ".rsj");
  emit_message1(general_i_writing_resource_string_table, file_name);
  // Binary mode keeps the C library from translating line ends; the text already carries those of
  // the host description, or a plain line feed when that has none.
  std::FILE* f = std::fopen(file_name.c_str(), "wb");
  if (f == nullptr) {
    emit_message1(general_e_writing_resource_string_table, file_name);
    // Failure is reported as a message and not thrown, so generate_resource_strings goes on to its
    // normal clean-up.
    return;
  }
  const std::string line_ending(host_system.newline.empty() ? std::string_view("\n") : host_system.newline.view());
  std::string text = "{\"version\":1,\"strings\":[" + line_ending;
  for (TLinkedListItem* link = list->first; link != nullptr; link = link->next) {
    text += rsj_item_line(*static_cast<TResourceStringItem*>(link));
    // JSON allows no comma after the last element, so the comma depends on a following item.
    if (link->next != nullptr) text += ',';
    text += line_ending;
  }
  text += "]}" + line_ending;
  // A short write or a failed close leaves a file that tools would read as
  // complete: both are reported like a file that cannot be created.
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The file is closed even after a short write, and the result counts: buffered data may reach
  // the disk only now, so a full disk can show up first at the close.
  if (std::fclose(f) != 0) ok = false;
  if (!ok) emit_message1(general_e_writing_resource_string_table, file_name);
}

void generate_resource_strings() {
  tmodule* module = active_module;
  TSymtable* interface_table = module->interface_symtable;
  TSymtable* implementation_table = module->implementation_symtable;
  // The tables are on the symbol table stack while the records are built, the implementation table
  // on top. They must be popped in the reverse order, on the normal path and in the handler alike.
  if (interface_table != nullptr) symtable_stack->push_table(interface_table);
  if (implementation_table != nullptr) symtable_stack->push_table(implementation_table);
  auto* strings = create<Tresourcestrings>();
  try {
    strings->collect(interface_table);
    strings->collect(implementation_table);
    // A module without resource strings gets no flag, no start or end record and no file.
    if (strings->list->first != nullptr) {
      module->flags |= mf_has_resourcestrings;
      strings->write_tables();
      strings->write_rsj_file();
    }
  } catch (...) {
    // The handler repeats the clean-up below before passing the exception on, so that neither the
    // items nor the pushed tables outlive this call.
    free_object(strings);
    if (implementation_table != nullptr) symtable_stack->pop_table(implementation_table);
    if (interface_table != nullptr) symtable_stack->pop_table(interface_table);
    throw;
  }
  free_object(strings);
  if (implementation_table != nullptr) symtable_stack->pop_table(implementation_table);
  if (interface_table != nullptr) symtable_stack->pop_table(interface_table);
}

std::string rsj_escaped_value(const char* value, std::int32_t len) {
  std::string out;
  // An empty value returns before its pointer is used, which may be null.
  if (len <= 0) return out;
  tcompilerwidecharptr units = nullptr;
  widestring_create(units);
  widestring_from_code_page_text(value, len, current_settings.source_code_page, units, true);
  for (std::int64_t i = 0; i < widestring_unit_count(units); ++i) append_rsj_unit(out, widestring_unit_at(units, i));
  widestring_free(units);
  return out;
}

// ---------------------------------------------------------------------------
// Typed constants initialised from resource strings

void take_resource_string_value(tnode*& node, tstaticvarsym* constant, std::int64_t offset, bool short_string,
                                std::uint8_t block_type) {
  // The casts are unchecked: the caller must pass a load node whose symbol is a resource string
  // constant. The symbol is fetched first because the node is deleted below while the symbol is
  // still needed.
  auto* resource = static_cast<tconstsym*>(static_cast<tloadnode*>(node)->symbol);
  const std::int32_t len = resource->value.length;
  // The extra byte holds the terminating zero, so an empty string still gets a valid one-byte
  // buffer.
  char* text = new char[static_cast<std::size_t>(len) + 1];
  if (len > 0) std::memcpy(text, resource->value.data, static_cast<std::size_t>(len));
  text[len] = '\0';
  delete node;
  node = stringconstnode_class->create_from_buffer(text, len, resource->const_def);
  check_types_report_error(node);
  // From here on the node already holds the current text. A short string stores its characters in
  // place and has no pointer to fill in later, so that text is all it needs.
  if (short_string) return;
  // A constant at level 1 is recorded whatever its block. At level 2 or deeper it is recorded only
  // when block_type is bt_const, so an initialised local of a var block keeps just the text.
  if (constant->owner == nullptr || (constant->owner->level >= 2 && block_type != bt_const)) return;
  const shortstring name = compose_assembler_name(shortstring("RESSTR"), resource->owner, resource->name_text());
  TAsmSymbol* record = current_asmdata->reference_external_symbol(name, AT_DATA);
  current_asmdata->resource_string_inits->append_item(create<TTCInitItem>(constant, offset, record, char_pointer_type));
  // The option also steers finish_constant of the assembler-data builder: a constant that carries
  // it goes to the writable data section, not a read-only one, so it has to be set before that
  // call.
  constant->var_options.include(vo_force_finalize);
}

}  // namespace qxc
