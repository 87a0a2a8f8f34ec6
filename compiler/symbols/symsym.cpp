// The stored-symbol base with the common head of symbol entries, the error
// symbol and the macro symbols.
#include "symbols/symsym.h"

#include <cstring>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "symbols/symmodule.h"

namespace qxc {

namespace {

tmacro* construct_macro(const shortstring& name) { return create<tmacro>(name); }
tmacro* load_macro(Tcompilerqxufile& f) { return create<tmacro>(f); }
tnamespacesym* construct_namespacesym(const shortstring& name) { return create<tnamespacesym>(name); }
tnamespacesym* load_namespacesym(Tcompilerqxufile& f) { return create<tnamespacesym>(f); }

}  // namespace

const tmacro_class tmacro_record{tmacro::static_class(), construct_macro, load_macro};
const tmacro_class* tmacroclass = &tmacro_record;
const tnamespacesym_class tnamespacesym_record{tnamespacesym::static_class(), construct_namespacesym,
                                               load_namespacesym};
const tnamespacesym_class* tnamespacesymclass = &tnamespacesym_record;

// ---------------------------------------------------------------------------
// tstoredsym

tstoredsym::tstoredsym(tsymtyp kind, Tcompilerqxufile& f) : tsym(kind, f.read_shortstring()) {
  index = f.read_int32();
  if (tsymbolmodule* module = symbol_module()) {
    // The index comes from the file: one outside the symbol count that the
    // header announced means a damaged file.
    if (index < 0 || index >= module->symbol_list->item_count()) emit_message(unit_f_error_reading_qxu_file);
    module->symbol_list->set_item_at(index, this);
  }
  file_pos = f.read_file_position();
  visibility = static_cast<tvisibility>(f.read_uint8());
  f.read_small_set(options);
  if (options.contains(sp_has_deprecated_msg)) deprecation_message = f.read_heap_shortstring();
}

void tstoredsym::write_to_unit_file(Tcompilerqxufile& f) {
  f.write_shortstring(source_name());
  f.write_int32(index);
  f.write_file_position(file_pos);
  f.write_uint8(visibility);
  tchecksumpause guard(f.count_interface_crc);
  f.write_small_set(options);
  if (options.contains(sp_has_deprecated_msg))
    f.write_shortstring(deprecation_message.is_nil() ? shortstring() : deprecation_message.value());
}

void tstoredsym::register_in_module() {
  if (is_registered()) return;
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) {
    index = -1;
    return;
  }
  index = module->symbol_list->append(this);
}

void tstoredsym::build_reference_records() { register_in_module(); }

void tstoredsym::write_entry_end(Tcompilerqxufile& f, std::uint8_t entry_number) {
  write_target_extra(f);
  f.complete_entry(entry_number);
}

// ---------------------------------------------------------------------------
// terrorsym

void terrorsym::register_in_module() { report_internal_error(2015101801); }

// ---------------------------------------------------------------------------
// tnamespacesym

tnamespacesym::tnamespacesym(Tcompilerqxufile& f) : tstoredsym(namespacesym, f) {
  linked_sym_ref = f.read_reference();
  read_target_extra(f);
}

void tnamespacesym::write_to_unit_file(Tcompilerqxufile& f) {
  tstoredsym::write_to_unit_file(f);
  f.write_reference(linked_sym_ref);
  write_entry_end(f, ibnamespacesym);
}

void tnamespacesym::build_reference_records() {
  tstoredsym::build_reference_records();
  linked_sym_ref.record_target(linked_sym);
}

void tnamespacesym::resolve_reference_records() {
  linked_sym = static_cast<tsym*>(linked_sym_ref.look_up_target());
}

// ---------------------------------------------------------------------------
// tmacro

tmacro::tmacro(const shortstring& name) : tstoredsym(macrosym, name) {}

tmacro::tmacro(Tcompilerqxufile& f) : tstoredsym(macrosym, f) {
  defined = f.read_uint8() != 0;
  is_compile_time_variable = f.read_uint8() != 0;
  const std::int32_t length = f.read_int32();
  if (length > 0) {
    // The length comes from the file: more than the entry holds means a
    // damaged file, not a buffer of that size.
    if (length > f.entry_bytes_left()) emit_message(unit_f_error_reading_qxu_file);
    value_text = new char[static_cast<std::size_t>(length) + 1];
    f.read_bytes(value_text, length);
    value_text[length] = '\0';
    value_length = length;
  }
  read_target_extra(f);
}

tmacro::~tmacro() { free_value(); }

void tmacro::write_to_unit_file(Tcompilerqxufile& f) {
  tstoredsym::write_to_unit_file(f);
  f.write_uint8(defined ? 1 : 0);
  f.write_uint8(is_compile_time_variable ? 1 : 0);
  f.write_int32(value_length);
  if (value_length > 0) f.append_bytes(value_text, value_length);
  write_entry_end(f, ibmacrosym);
}

tmacro* tmacro::copy() const {
  tmacro* result = tmacroclass->construct(source_name_copy.value());
  result->defined = defined;
  result->is_compile_time_variable = is_compile_time_variable;
  if (value_text != nullptr) result->set_value(value());
  return result;
}

void tmacro::set_value(std::string_view text) {
  free_value();
  value_text = new char[text.size() + 1];
  if (!text.empty()) std::memcpy(value_text, text.data(), text.size());
  value_text[text.size()] = '\0';
  value_length = static_cast<std::int32_t>(text.size());
}

void tmacro::free_value() {
  delete[] value_text;
  value_text = nullptr;
  value_length = 0;
}

}  // namespace qxc
