// The symbol classes: the base of the symbols that compiled-unit files hold
// with the common head of their entries, the error symbol, the least base of
// the variables, and the preprocessor macros with their class reference.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/finput.h"
#include "driver/shortstr.h"
#include "codegen/cgbase.h"
#include "codegen/parabase.h"
#include "symbols/symbase.h"
#include "symbols/symconst.h"
#include "symbols/symtype.h"

namespace qxc {

// Entry numbers of the symbol classes built so far.
inline constexpr std::uint8_t ibstaticvarsym = 22;
inline constexpr std::uint8_t ibabsolutevarsym = 26;
inline constexpr std::uint8_t ibfieldvarsym = 28;
inline constexpr std::uint8_t ibnamespacesym = 32;
inline constexpr std::uint8_t iblocalvarsym = 33;
inline constexpr std::uint8_t ibparavarsym = 34;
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
// Variables, fields and parameters: the symbols that stand for storage.

namespace qxc {

// The common part of every variable.  A new variable is declared
// (vs_declared); a loaded one counts as read and written.
class tabstractvarsym : public tstoredsym {
  QXC_CLASS(tabstractvarsym, tstoredsym)

  tabstractvarsym(tsymtyp kind, const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  // The common head, the passing kind, the register kind and the two
  // marks, the type's reference and the options.
  tabstractvarsym(tsymtyp kind, Tcompilerqxufile& f);

  tvaroptions var_options;
  tvarspez var_spez = vs_value;
  tvarregable var_regable = vr_none;
  tvarstate var_state = vs_declared;
  bool addr_taken = false;       // the address is taken somewhere
  bool different_scope = false;  // a nested routine reaches the variable
  tdef* var_def = nullptr;
  tderef var_def_ref;

  // The register kind, the address mark and the scope mark are stored
  // outside the checksums: they follow from routine bodies, not from the
  // interface.
  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  // Sets the type back without recomputing the register kind, which was
  // loaded.
  void resolve_reference_records() override;

  // Sets the type and works out which register file it may live in.
  void assign_type(tdef* def);
  void compute_register_kind();
  // Whether the variable may be kept in a register under the current
  // settings; with check_only a variable whose address is taken still may.
  bool may_use_register(bool check_only);
  // 0 without a type and for a static array with no elements.
  asizeint value_byte_size();
  // The bits of a packed ordinal; internal error 2006082010 for any other
  // type.
  asizeint packed_bit_size();
};

// A field of a record or object.
class tfieldvarsym : public tabstractvarsym {
  QXC_CLASS(tfieldvarsym, tabstractvarsym)

  // Not placed yet: the offset is -1.
  tfieldvarsym(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  explicit tfieldvarsym(Tcompilerqxufile& f);

  // In bytes, or in bits in a bit-packed record.
  asizeint field_offset = -1;
  pshortstring external_name;  // with vo_has_mangledname
  pshortstring ivar_name;      // the cached instance-variable symbol

  void write_to_unit_file(Tcompilerqxufile& f) override;
  // A class-level field names the static variable that holds it; internal
  // error 2007012501 when there is none, 200204171 for an instance field.
  shortstring assembler_name() override;
  // Internal error 2014033001: no processor class implements it.
  virtual void unsupported_hook();
};

// The common part of the variables that live in a routine or a unit.
class tabstractnormalvarsym : public tabstractvarsym {
  QXC_CLASS(tabstractnormalvarsym, tabstractvarsym)

  tabstractnormalvarsym(tsymtyp kind, const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  // The variable's part, then the default value's reference.
  tabstractnormalvarsym(tsymtyp kind, Tcompilerqxufile& f);

  tsym* default_const = nullptr;  // the constant of a default parameter value
  tderef default_const_ref;
  // Where the variable lives on entry and while code is generated; zeroed
  // at creation and after loading, filled by the code generators.
  tlocation initial_loc;
  tlocation local_loc;

  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  void resolve_reference_records() override;
};

// A variable local to a routine.
class tlocalvarsym : public tabstractnormalvarsym {
  QXC_CLASS(tlocalvarsym, tabstractnormalvarsym)

  tlocalvarsym(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  explicit tlocalvarsym(Tcompilerqxufile& f);

  void write_to_unit_file(Tcompilerqxufile& f) override;
};

// A parameter of a routine or procedure-variable type.
class tparavarsym : public tabstractnormalvarsym {
  QXC_CLASS(tparavarsym, tabstractnormalvarsym)

  // Parameters passed by value, const, var or constref arrive initialised,
  // a function result does not.  Both locations start empty.
  tparavarsym(const shortstring& name, std::uint16_t number, tvarspez spez, tdef* def, tvaroptions options);
  explicit tparavarsym(Tcompilerqxufile& f);

  TCGPara caller_loc;
  TCGPara callee_loc;
  std::uint16_t para_number = 0;  // position in the parameter list
  bool univ_para = false;         // declared with the univ modifier

  // The state and the use mark are stored outside the checksums; an
  // explicitly located parameter stores its caller-side location, which
  // must have one part.
  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  void resolve_reference_records() override;
};

// A global or static variable of a unit or program, or the storage of a
// class-level field.
class tstaticvarsym : public tabstractnormalvarsym {
  QXC_CLASS(tstaticvarsym, tabstractnormalvarsym)

  tstaticvarsym(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  explicit tstaticvarsym(Tcompilerqxufile& f);
  ~tstaticvarsym() override;

  // A variable imported from a library (vo_is_dll_var).
  static tstaticvarsym* construct_dll_variable(const shortstring& name, tvarspez spez, tdef* def);
  // A variable with a given assembler name.
  static tstaticvarsym* construct_with_assembler_name(const shortstring& name, const shortstring& asm_name,
                                                      tvarspez spez, tdef* def);
  // The storage of the class-level field: named "$_static_" and the name,
  // with the field's passing kind and type.
  static tstaticvarsym* construct_from_variable(const shortstring& name, tabstractvarsym* field);

  pshortstring mangled_base_name;  // used instead of the lookup name in the assembler name
  pshortstring mangled_name;       // the assembler name once built or given
  std::string section_name;        // with vo_has_section
  tsym* static_field = nullptr;    // the class-level field this variable holds
  tderef static_field_ref;

  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  void resolve_reference_records() override;
  // Built once from "TC" (typed constants) or "U", the owner table and the
  // base name, then kept.
  shortstring assembler_name() override;

  virtual void assign_assembler_name(const shortstring& name);
  void set_mangled_base_name(const shortstring& name);
  // Whether the variable's symbol must be visible outside its object file.
  bool needs_global_symbol();
};

// A variable declared at a fixed place: over another variable, at an
// assembler symbol or at an address.
class tabsolutevarsym : public tabstractvarsym {
  QXC_CLASS(tabsolutevarsym, tabstractvarsym)

  // Over a variable whose access path is given later (ref is nil).
  tabsolutevarsym(const shortstring& name, tdef* def);
  explicit tabsolutevarsym(Tcompilerqxufile& f);
  ~tabsolutevarsym() override;

  // Over the variable that the access path reaches; the symbol takes the
  // path over.
  static tabsolutevarsym* construct_with_reference(const shortstring& name, tdef* def, tpropaccesslist* path);

  absolutetyp abs_kind = tovar;
  pshortstring asm_name;                // toasm
  std::uint64_t address = 0;            // toaddr, of the target's address width
  tpropaccesslist* ref = nullptr;       // tovar, owned

  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  void resolve_reference_records() override;
  // The assembler symbol, or "$" and the address in decimal; internal error
  // 200411062 over a variable.
  shortstring assembler_name() override;
};

// The class references through which the variable classes are created and
// loaded, so that a back end can install its own subclasses.
struct tfieldvarsym_class {
  const TClassInfo* info;
  tfieldvarsym* (*construct)(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  tfieldvarsym* (*load)(Tcompilerqxufile& f);
};
struct tlocalvarsym_class {
  const TClassInfo* info;
  tlocalvarsym* (*construct)(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  tlocalvarsym* (*load)(Tcompilerqxufile& f);
};
struct tparavarsym_class {
  const TClassInfo* info;
  tparavarsym* (*construct)(const shortstring& name, std::uint16_t number, tvarspez spez, tdef* def,
                            tvaroptions options);
  tparavarsym* (*load)(Tcompilerqxufile& f);
};
struct tstaticvarsym_class {
  const TClassInfo* info;
  tstaticvarsym* (*construct)(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  tstaticvarsym* (*load)(Tcompilerqxufile& f);
};
struct tabsolutevarsym_class {
  const TClassInfo* info;
  tabsolutevarsym* (*construct)(const shortstring& name, tdef* def);
  tabsolutevarsym* (*load)(Tcompilerqxufile& f);
};
extern const tfieldvarsym_class tfieldvarsym_record;
extern const tlocalvarsym_class tlocalvarsym_record;
extern const tparavarsym_class tparavarsym_record;
extern const tstaticvarsym_class tstaticvarsym_record;
extern const tabsolutevarsym_class tabsolutevarsym_record;
extern const tfieldvarsym_class* tfieldvarsymclass;
extern const tlocalvarsym_class* tlocalvarsymclass;
extern const tparavarsym_class* tparavarsymclass;
extern const tstaticvarsym_class* tstaticvarsymclass;
extern const tabsolutevarsym_class* tabsolutevarsymclass;

// Puts the variable class references back to the base classes and enters
// their load constructors into the tables' entry loaders.
void register_variable_entry_loaders();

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
