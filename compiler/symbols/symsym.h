// The symbol classes: the base of the symbols that compiled-unit files hold
// with the common head of their entries, the error symbol, the least base of
// the variables, and the preprocessor macros with their class reference.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/finput.h"
#include "driver/shortstr.h"
#include "symbols/symbase.h"
#include "symbols/symconst.h"
#include "symbols/symtype.h"

namespace qxc {

// Entry numbers of the symbol classes built so far.
inline constexpr std::uint8_t ibnamespacesym = 32;
inline constexpr std::uint8_t ibmacrosym = 35;

// The base of every symbol that is written to and read from compiled-unit
// files.  A new symbol is detached (in no table), named and unregistered,
// and stands at the current source position.
class tstoredsym : public tsym {
  QXC_CLASS(tstoredsym, tsym)

  tstoredsym(tsymtyp kind, const shortstring& name) : tsym(kind, name) {}
  // Reads the common head of an entry: the name, the index (the symbol takes
  // that place in the loading module's symbol list), the position, the
  // visibility, the options and the deprecation message they announce.
  tstoredsym(tsymtyp kind, Tcompilerqxufile& f);

  // Fields of a processor of its own at the end of every entry.
  virtual void write_target_extra(Tcompilerqxufile& /*f*/) {}
  virtual void read_target_extra(Tcompilerqxufile& /*f*/) {}
  // Writes the common head; each class adds its fields and closes the entry
  // with write_entry_end.
  virtual void write_to_unit_file(Tcompilerqxufile& f);

  // Nothing for a registered symbol; -1 without a module being compiled,
  // else the next place in the module's symbol list.
  void register_in_module() override;
  void build_reference_records() override;

  void write_entry_end(Tcompilerqxufile& f, std::uint8_t entry_number);
};

// The symbol that stands in for one whose declaration failed; never stored.
class terrorsym : public tsym {
  QXC_CLASS(terrorsym, tsym)

  terrorsym() : tsym(errorsym, shortstring()) {}
  // Internal error 2015101801.
  void register_in_module() override;
};

// The variables' base as far as the tables need it: the variable's type,
// kind, options and state.
class tabstractvarsym : public tstoredsym {
  QXC_CLASS(tabstractvarsym, tstoredsym)

  tabstractvarsym(tsymtyp kind, const shortstring& name, tdef* def) : tstoredsym(kind, name), vardef(def) {}

  tdef* vardef = nullptr;
  tvarspez var_spez = vs_value;
  tvaroptions var_options;
  tvarstate var_state = vs_declared;
};

// A type name: the definition it names.  Not stored yet.
class ttypesym : public tstoredsym {
  QXC_CLASS(ttypesym, tstoredsym)

  // The symbol becomes the definition's type symbol when the definition
  // exists, is no error type and has none yet.
  ttypesym(const shortstring& name, tdef* def);

  tdef* type_def = nullptr;
};

// A named constant; only ordinal values so far.  Not stored yet.
class tconstsym : public tstoredsym {
  QXC_CLASS(tconstsym, tstoredsym)

  tconstsym(const shortstring& name, tconsttyp kind, Tconstexprint value, tdef* def)
      : tstoredsym(constsym, name), const_def(def), const_kind(kind), ordinal_value(value) {}

  tdef* const_def = nullptr;
  tconsttyp const_kind = constnone;
  Tconstexprint ordinal_value{};
};

// A member of an enumeration type.  Not stored yet.
class tenumsym : public tstoredsym {
  QXC_CLASS(tenumsym, tstoredsym)

  tenumsym(const shortstring& name, tdef* def, std::int32_t v) : tstoredsym(enumsym, name), enum_def(def), value(v) {}

  tdef* enum_def = nullptr;
  std::int32_t value = 0;
};

// A leading part of a dotted unit name, entered beside the unit symbol.
class tnamespacesym : public tstoredsym {
  QXC_CLASS(tnamespacesym, tstoredsym)

  explicit tnamespacesym(const shortstring& name) : tstoredsym(namespacesym, name) {}
  // The head, then the reference of the linked symbol.
  explicit tnamespacesym(Tcompilerqxufile& f);

  tsym* linked_sym = nullptr;
  tderef linked_sym_ref;

  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  void resolve_reference_records() override;
};

struct tnamespacesym_class {
  const TClassInfo* info;
  tnamespacesym* (*construct)(const shortstring& name);
  tnamespacesym* (*load)(Tcompilerqxufile& f);
};
extern const tnamespacesym_class tnamespacesym_record;
extern const tnamespacesym_class* tnamespacesymclass;

// A preprocessor macro or compile-time variable, kept in a macro table.
class tmacro : public tstoredsym {
  QXC_CLASS(tmacro, tstoredsym)

  // No owner table, undefined, unused, without text.
  explicit tmacro(const shortstring& name);
  // The head, the two flags, the length and the text; unused.
  explicit tmacro(Tcompilerqxufile& f);
  ~tmacro() override;

  bool defined = false;
  bool is_compile_time_variable = false;  // a compile-time variable, not a define
  bool is_used = false;
  // The value's characters (value_length of them, then a zero); nil for no
  // value.  Allocated with new[].
  char* value_text = nullptr;
  std::int32_t value_length = 0;

  void write_to_unit_file(Tcompilerqxufile& f) override;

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

// The class reference through which macros are created and loaded.
struct tmacro_class {
  const TClassInfo* info;
  tmacro* (*construct)(const shortstring& name);
  tmacro* (*load)(Tcompilerqxufile& f);
};
extern const tmacro_class tmacro_record;
extern const tmacro_class* tmacroclass;  // tmacro_record unless a back end installs its own

}  // namespace qxc

// ---------------------------------------------------------------------------
// Stand-in until the variable symbols are built: a parameter symbol with
// only its position in the parameter list, which sorting the list reads.

namespace qxc {

class tparavarsym : public tabstractvarsym {
  QXC_CLASS(tparavarsym, tabstractvarsym)

  tparavarsym(const shortstring& name, std::uint16_t number, tdef* def)
      : tabstractvarsym(paravarsym, name, def), para_number(number) {}

  std::uint16_t para_number;
};

}  // namespace qxc

// ---------------------------------------------------------------------------
// Least declaration until tlabelsym, tunitsym and tprogramparasym are built:
// what the duplicate checks and the label checks read.

namespace qxc {

class tlabelsym : public tstoredsym {
  QXC_CLASS(tlabelsym, tstoredsym)

  explicit tlabelsym(const shortstring& name) : tstoredsym(labelsym, name) {}

  bool defined = false;
  bool used = false;
};

class tunitsym : public tstoredsym {
  QXC_CLASS(tunitsym, tstoredsym)

  tunitsym(const shortstring& name, TObject* unit_module) : tstoredsym(unitsym, name), module(unit_module) {}

  TObject* module = nullptr;
};

class tprogramparasym : public tstoredsym {
  QXC_CLASS(tprogramparasym, tstoredsym)

  tprogramparasym(const shortstring& name, std::int32_t number) : tstoredsym(programparasym, name), number(number) {}

  std::int32_t number;
};

}  // namespace qxc
