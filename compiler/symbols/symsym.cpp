// The stored-symbol base and the macro symbols.
#include "symbols/symsym.h"

#include <cstring>

#include "driver/globals.h"

namespace qxc {

namespace {

tmacro* construct_macro(const shortstring& name) { return create<tmacro>(name); }

}  // namespace

const tmacro_class tmacro_record{tmacro::static_class(), construct_macro};
const tmacro_class* tmacroclass = &tmacro_record;

// ---------------------------------------------------------------------------
// tstoredsym

tstoredsym::tstoredsym(tsymtyp kind, const shortstring& name) {
  sym_kind = kind;
  change_name(name);
  file_pos = current_file_position;
}

// ---------------------------------------------------------------------------
// tmacro

tmacro::tmacro(const shortstring& name) : tstoredsym(macrosym, name) {}

tmacro::~tmacro() { free_value(); }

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
