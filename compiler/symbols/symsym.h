// The symbol classes: the base of the symbols that compiled-unit files hold
// and the preprocessor macros with their class reference.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/finput.h"
#include "driver/shortstr.h"
#include "symbols/symbase.h"
#include "symbols/symconst.h"

namespace qxc {

// The base of every symbol that is written to and read from compiled-unit
// files.  A new symbol is detached (in no table), named and unregistered,
// and stands at the current source position.
class tstoredsym : public TSymEntry {
  QXC_CLASS(tstoredsym, TSymEntry)

  tstoredsym(tsymtyp kind, const shortstring& name);

  tfileposinfo file_pos;  // where the symbol was declared (a macro: defined)
};

// A preprocessor macro or compile-time variable, kept in a macro table.
class tmacro : public tstoredsym {
  QXC_CLASS(tmacro, tstoredsym)

  // No owner table, undefined, unused, without text.
  explicit tmacro(const shortstring& name);
  ~tmacro() override;

  bool defined = false;
  bool is_compile_time_variable = false;  // a compile-time variable, not a define
  bool is_used = false;
  // The value's characters (value_length of them, then a zero); nil for no
  // value.  Allocated with new[].
  char* value_text = nullptr;
  std::int32_t value_length = 0;

  // A new macro (through the class reference) with the same name, the same
  // defined and compile-time-variable flags and a copy of the text; it is
  // unused.
  tmacro* copy() const;
  // Replaces the value by a copy of the text (an empty text is a value too).
  void set_value(std::string_view text);
  // Frees the value; the macro has no value afterwards.
  void free_value();
  // The value as a view (empty without a value).
  std::string_view value() const {
    return value_text == nullptr ? std::string_view() : std::string_view(value_text, value_length);
  }
};

// The class reference through which macros are created.
struct tmacro_class {
  const TClassInfo* info;
  tmacro* (*construct)(const shortstring& name);
};
extern const tmacro_class tmacro_record;
extern const tmacro_class* tmacroclass;  // tmacro_record unless a back end installs its own

}  // namespace qxc
