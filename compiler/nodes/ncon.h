// The constant leaves of the node tree: ordinal, real, string, set, pointer,
// nil and GUID constants, and the routines that build them and read them.
//
// The constant leaves `tordconstnode`, `trealconstnode`, `tstringconstnode`
// (`tconststringtype`), `tsetconstnode`, `tpointerconstnode`, `tnilnode`,
// `tguidconstnode` with their class records and class variables; building
// constants from values and constant symbols, reading ordinal and boolean
// values, string kind and code-page changes (`change_string_constant_type`),
// string comparison, set shifting, counting and retyping
// (`retype_set_constant`: a constant taken as another set type is laid out in
// it).
#pragma once

#include <cstdint>
#include <string>

#include "codegen/cgbase.h"
#include "driver/constint.h"
#include "driver/globals.h"
#include "driver/widechars.h"
#include "modules/entfile.h"
#include "nodes/node.h"

namespace qxc {

class TAsmLabel;
class tconstsym;
class tenumsym;

// The kinds of string constant: a plain literal not yet bound to a string
// type, then one per string type.
enum tconststringtype : std::uint8_t {
  cst_conststring,
  cst_shortstring,
  cst_longstring,
  cst_ansistring,
  cst_widestring,
  cst_unicodestring
};
inline constexpr std::size_t tconststringtype_count = static_cast<std::size_t>(cst_unicodestring) + 1;
static_assert(tconststringtype_count == 6);

// The constant kind of each string type.
extern const tconststringtype constant_kind_of_string_type[tstringtype_count];

// ---------------------------------------------------------------------------
// Floating-point constants.

class trealconstnode : public tnode {
  QXC_NODE_CLASS(trealconstnode, tnode)

  // The value is rounded to the precision of the float kind of def.
  trealconstnode(bestreal value, tdef* def);
  explicit trealconstnode(tnode_empty_tag e) : tnode(e) {}

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_children(std::string& text) const override;

  tdef* typedef_ = nullptr;
  tderef typedefref;
  bestreal value_real = 0;
  // The value times 10000, kept for Currency constants.
  std::int64_t value_currency = 0;
  TAsmLabel* lab_real = nullptr;  // set by code generation, never stored
  // The type is the one the value itself chose (a literal, or literals
  // folded together), not one the program named: folding such constants
  // computes in the best real type and chooses the result's type again.
  // Kept through implicit conversions; not stored in unit files.
  bool typed_by_value = false;
};

// The type of a real literal of the value: single when the settings' least
// precision of constants is single and the value is exact in single, double
// when that precision is double (and the value no NaN), else the best real
// type.
tdef* real_literal_type(bestreal value);

struct trealconstnode_class : tnode_class {
  trealconstnode* (*create_real_constant)(tdef* def, bestreal value);
};
extern const trealconstnode_class trealconstnode_class_record;
extern const trealconstnode_class* realconstnode_class;

// ---------------------------------------------------------------------------
// Ordinal constants.

class tordconstnode : public tnode {
  QXC_NODE_CLASS(tordconstnode, tnode)

  tordconstnode(Tconstexprint value, tdef* def, bool rangecheck);
  explicit tordconstnode(tnode_empty_tag e) : tnode(e) {}

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_children(std::string& text) const override;

  tdef* typedef_ = nullptr;
  tderef typedefref;
  Tconstexprint value;
  // The type check reports a value outside the type's range as an error
  // rather than a warning.
  bool rangecheck = false;
};

struct tordconstnode_class : tnode_class {
  tordconstnode* (*create_ordinal_constant)(Tconstexprint value, tdef* def, bool rangecheck);
};
extern const tordconstnode_class tordconstnode_class_record;
extern const tordconstnode_class* ordconstnode_class;

// ---------------------------------------------------------------------------
// Pointer constants (of pointer, class-reference or procedure types).

class tpointerconstnode : public tnode {
  QXC_NODE_CLASS(tpointerconstnode, tnode)

  tpointerconstnode(aword value, tdef* def);
  explicit tpointerconstnode(tnode_empty_tag e) : tnode(e) {}

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_children(std::string& text) const override;

  tdef* typedef_ = nullptr;
  tderef typedefref;
  aword value = 0;  // the target's pointer width
};

struct tpointerconstnode_class : tnode_class {
  tpointerconstnode* (*create_pointer_constant)(aword value, tdef* def);
};
extern const tpointerconstnode_class tpointerconstnode_class_record;
extern const tpointerconstnode_class* pointerconstnode_class;

// ---------------------------------------------------------------------------
// String constants.  `value_str` is a compiler wide string of `len` units
// exactly when `cst_type` is cst_widestring or cst_unicodestring; otherwise
// it is a new[] block of `len` bytes and a terminating zero.  The node owns
// it.

class tstringconstnode : public tnode {
  QXC_NODE_CLASS(tstringconstnode, tnode)

  explicit tstringconstnode(const shortstring& s);
  // Takes over buffer (len bytes and a zero, allocated with new[]).  An
  // ansistring def gives an ansistring constant of its code page.
  tstringconstnode(char* buffer, std::int32_t len, tdef* def);
  // Copies the wide string.
  explicit tstringconstnode(const _tcompilerwidestring* w);
  explicit tstringconstnode(tnode_empty_tag e) : tnode(e) {}
  ~tstringconstnode() override;

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  bool is_wide() const { return cst_type == cst_widestring || cst_type == cst_unicodestring; }
  char* as_text() const { return static_cast<char*>(value_str); }
  tcompilerwidecharptr as_widestring() const { return static_cast<tcompilerwidecharptr>(value_str); }

  void* value_str = nullptr;
  std::int32_t len = 0;  // characters or units, without the terminator
  TAsmLabel* lab_str = nullptr;  // set by code generation, never stored
  // For cst_ansistring only: the ansistring type that carries the code
  // page, or nil.
  tdef* astringdef = nullptr;
  tderef astringdefref;
  tconststringtype cst_type = cst_conststring;
};

struct tstringconstnode_class : tnode_class {
  tstringconstnode* (*create_from_shortstring)(const shortstring& s);
  tstringconstnode* (*create_from_buffer)(char* buffer, std::int32_t len, tdef* def);
  tstringconstnode* (*create_from_widestring)(const _tcompilerwidestring* w);
  // Whether a constant of the class may stand where a short string
  // constant is wanted.
  bool (*can_be_shortstring_constant)();
};
extern const tstringconstnode_class tstringconstnode_class_record;
extern const tstringconstnode_class* stringconstnode_class;

// ---------------------------------------------------------------------------
// Set constants: a unary node whose child is always nil.

inline constexpr int set_constant_bytes = 32;

class tsetconstnode : public tunarynode {
  QXC_NODE_CLASS(tsetconstnode, tunarynode)

  // Copies the 32 bytes at data; nil data leaves `value_set` nil.
  tsetconstnode(const std::uint8_t* data, tdef* def);
  explicit tsetconstnode(tnode_empty_tag e) : tunarynode(e) {}
  ~tsetconstnode() override;

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  tdef* typedef_ = nullptr;
  tderef typedefref;
  std::uint8_t* value_set = nullptr;  // the 256-bit member map, or nil
  TAsmLabel* lab_set = nullptr;       // set by code generation, never stored
};

struct tsetconstnode_class : tnode_class {
  tsetconstnode* (*create_set_constant)(const std::uint8_t* data, tdef* def);
};
extern const tsetconstnode_class tsetconstnode_class_record;
extern const tsetconstnode_class* setconstnode_class;

// ---------------------------------------------------------------------------
// nil.

class tnilnode : public tnode {
  QXC_NODE_CLASS(tnilnode, tnode)

  tnilnode();
  explicit tnilnode(tnode_empty_tag e) : tnode(e) {}

  tnode* first_pass() override;
  tnode* check_types() override;
};

struct tnilnode_class : tnode_class {
  tnilnode* (*create_nil)();
};
extern const tnilnode_class tnilnode_class_record;
extern const tnilnode_class* nilnode_class;

// ---------------------------------------------------------------------------
// GUID constants.

class tguidconstnode : public tnode {
  QXC_NODE_CLASS(tguidconstnode, tnode)

  explicit tguidconstnode(const tguid& guid);
  explicit tguidconstnode(tnode_empty_tag e) : tnode(e) {}

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  tguid value{};
  TAsmLabel* lab_guid = nullptr;  // set by code generation, never stored
};

struct tguidconstnode_class : tnode_class {
  tguidconstnode* (*create_guid_constant)(const tguid& guid);
};
extern const tguidconstnode_class tguidconstnode_class_record;
extern const tguidconstnode_class* guidconstnode_class;

// ---------------------------------------------------------------------------
// Building constants and reading their values.

// An ordinal constant of the smallest integer type that holds the value,
// range-checked.
tordconstnode* create_ordinal_constant_node(Tconstexprint value);

// Whether the node is an ordinal constant (false for nil).
inline bool is_ordinal_constant(const tnode* n) { return n != nullptr && n->nodetype == ordconstn; }
// The enumeration member's value (sign-extended, signed) in its type.
tordconstnode* create_enum_constant_node(tenumsym* enumsym);
// The value of an ordinal constant; for any other node error 04007 (another
// constant) or 04052 and a signed zero.
Tconstexprint ordinal_constant_value_of(const tnode* node);
// A boolean constant's truth; internal error for any other node.
bool boolean_constant_value_of(const tnode* node);
bool is_resourcestring_load(const tnode* node);
bool is_empty_set_constant(const tnode* node);
// The node the parser makes of a constant symbol.
tnode* create_constant_node_for_symbol(tconstsym* constsym);
// A string constant of the string type from a character or string
// constant; any other node gives error 04089 and an empty string.
tstringconstnode* make_string_constant_node(const tnode* node, tdef* stringdef);
// Binds a string constant to the string type, converting its text between
// 8-bit and wide forms and between code pages as the type asks.
void change_string_constant_type(tstringconstnode* node, tdef* stringdef);
// The order of two string constants of the same kind: negative, zero or
// positive.
std::int64_t compare_string_constants(const tstringconstnode* a, const tstringconstnode* b);
// A new[] copy of the 8-bit text with its terminator.
char* copy_string_constant_buffer(const tstringconstnode* node);
// Moves the set data down so that bit 0 is the lowest member the set type
// can hold.
void shift_set_constant_to_base(tsetconstnode* node);
std::int32_t count_set_constant_elements(const tsetconstnode* node);
// The set constant taken as a value of another set type: its members stay,
// and it is laid out (sized and based) as that type.
void retype_set_constant(tsetconstnode* node, tdef* def);

}  // namespace qxc
