// Type conversions: the conversion node with its per-kind operations and
// dispatch tables, the routines that put conversions on operands, and the
// is and as nodes.
//
// The type-conversion node `ttypeconvnode` (`ttypeconvnodeflag`; the per-kind
// type-check, first-pass, dispatch and generate-code operations and the types
// of the three tables indexed by `tconverttype`, whose dump names
// `tconverttype_names` live here), the conversion-insertion routines, the
// 32-bit narrowing and the array-constructor-to-set routines, the `is`/`as`
// nodes `tasisnode`, `tisnode`, `tasnode`, their class records and class
// variables.
//
// ncnv_kinds.cpp, ncnv_kinds_string.cpp, ncnv_kinds_firstpass.cpp,
// ncnv_fold.cpp: the work of each conversion kind: its type check (ordinal,
// currency, float, set, interface, array, variant and routine kinds, a
// fitting routine converted to a block type becoming its block literal;
// string and character kinds in `ncnv_kinds_string.cpp`), its first pass
// (locations and lowerings to helper calls), the builders the kinds share
// (`ncnv_kinds_helpers.h`: argument chains, code-page arguments, result-temp
// blocks); `ttypeconvnode.try_simplify` with the constant folding,
// `expression_fits_32bit`, `retype_expression_to_32bit` (only addition,
// subtraction, multiplication and the bit operators are narrowed) and
// `swap_constant_bytes`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/constint.h"
#include "driver/enumset.h"
#include "nodes/node.h"
#include "symbols/defcmp.h"
#include "symbols/symconst.h"
#include "symbols/symtype.h"

namespace qxc {

class tarrayconstructornode;
class tprocdef;

// The names of the conversion kinds as tree dumps print them.
extern const char* const tconverttype_names[tconverttype_count];

// Bit n of `ttypeconvnodeflags` is value n.  Both qualify a routine-to-
// procedure-variable conversion; this unit only stores, compares, copies and
// prints them.
enum ttypeconvnodeflag : std::uint8_t {
  tcnf_proc_2_procvar_2_voidpointer,   // the routine's address as an untyped pointer
  tcnf_proc_2_procvar_get_offset_only  // only the offset part of the address
};
using ttypeconvnodeflags = enumset<ttypeconvnodeflag, 4>;
inline constexpr std::size_t ttypeconvnodeflag_count = static_cast<std::size_t>(tcnf_proc_2_procvar_get_offset_only) + 1;
extern const char* const ttypeconvnodeflag_names[ttypeconvnodeflag_count];

class ttypeconvnode;

// The three tables indexed by the conversion kind.  A type-check or
// first-pass entry only calls the kind's virtual operation on the node, so
// that a processor class overriding that operation changes the kind without
// a table of its own; a code-generation entry is the virtual dispatch
// operation itself.  Type-check and first-pass entries may be empty.
using ttypeconvnode_check_types_entry = tnode* (*)(ttypeconvnode* node);
using ttypeconvnode_first_pass_entry = tnode* (*)(ttypeconvnode* node);
using ttypeconvnode_generate_code_entry = void (ttypeconvnode::*)();
extern const ttypeconvnode_check_types_entry ttypeconvnode_check_types_table[tconverttype_count];
extern const ttypeconvnode_first_pass_entry ttypeconvnode_first_pass_table[tconverttype_count];
extern const ttypeconvnode_generate_code_entry ttypeconvnode_generate_code_table[tconverttype_count];

// Any change of type in an expression: `left` is the converted expression,
// `targetdef` the type wanted.  `nf_explicit` marks a cast written in the
// source, `nf_internal` (always with `nf_explicit`) one made by the
// compiler, `nf_absolute` a reinterpretation of storage.
class ttypeconvnode : public tunarynode {
  QXC_NODE_CLASS(ttypeconvnode, tunarynode)

 public:
  ttypeconvnode(tnode* node, tdef* def);
  explicit ttypeconvnode(tnode_empty_tag e);

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  tnode* try_simplify(bool after_first_pass) override;
  void flag_as_written() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_header(std::string& text) const override;

  // Hooks a processor class may override; both answer false here.
  virtual bool back_end_handles_conversion();
  virtual bool back_end_folds_explicit_conversion();

  // The type work of the kinds.
  virtual tnode* check_types_int_2_int();
  virtual tnode* check_types_cord_2_pointer();
  virtual tnode* check_types_chararray_2_string();
  virtual tnode* check_types_string_2_chararray();
  virtual tnode* check_types_string_2_string();
  virtual tnode* check_types_char_2_string();
  virtual tnode* check_types_char_2_chararray();
  virtual tnode* check_types_int_2_real();
  virtual tnode* check_types_real_2_real();
  virtual tnode* check_types_real_2_currency();
  virtual tnode* check_types_cchar_2_pchar();
  virtual tnode* check_types_cstring_2_pchar();
  virtual tnode* check_types_cstring_2_int();
  virtual tnode* check_types_char_2_char();
  virtual tnode* check_types_arrayconstructor_2_set();
  virtual tnode* check_types_set_to_set();
  virtual tnode* check_types_pchar_2_string();
  virtual tnode* check_types_intf_2_string();
  virtual tnode* check_types_intf_2_guid();
  virtual tnode* check_types_dynarray_2_openarray();
  virtual tnode* check_types_pwchar_2_string();
  virtual tnode* check_types_variant_2_dynarray();
  virtual tnode* check_types_dynarray_2_variant();
  virtual tnode* check_types_variant_2_enum();
  virtual tnode* check_types_enum_2_variant();
  virtual tnode* check_types_proc_2_procvar();
  virtual tnode* check_types_variant_2_interface();
  virtual tnode* check_types_interface_2_variant();
  virtual tnode* check_types_array_2_dynarray();
  virtual tnode* check_types_elem_2_openarray();
  virtual tnode* check_types_arrayconstructor_2_dynarray();

  // The first pass of the kinds.
  virtual tnode* first_pass_int_2_int();
  virtual tnode* first_pass_cstring_2_pchar();
  virtual tnode* first_pass_cstring_2_int();
  virtual tnode* first_pass_string_2_chararray();
  virtual tnode* first_pass_char_2_string();
  virtual tnode* first_pass_char_2_chararray();
  virtual tnode* first_pass_no_work();
  virtual tnode* first_pass_array_2_pointer();
  virtual tnode* first_pass_int_2_real();
  virtual tnode* first_pass_real_2_real();
  virtual tnode* first_pass_pointer_2_array();
  virtual tnode* first_pass_cchar_2_pchar();
  virtual tnode* first_pass_bool_2_int();
  virtual tnode* first_pass_int_2_bool();
  virtual tnode* first_pass_bool_2_bool();
  virtual tnode* first_pass_proc_2_procvar();
  virtual tnode* first_pass_nil_2_methodprocvar();
  virtual tnode* first_pass_set_to_set();
  virtual tnode* first_pass_cord_2_pointer();
  virtual tnode* first_pass_ansistring_2_pchar();
  virtual tnode* first_pass_arrayconstructor_2_set();
  virtual tnode* first_pass_class_2_intf();
  virtual tnode* first_pass_char_2_char();
  virtual tnode* first_pass_string_2_string();

  // The code-generation dispatch: each calls the generate-code operation of
  // its name.  The three unassigned ones are in no table.
  virtual void dispatch_code_int_2_int();
  virtual void dispatch_code_unassigned_a();
  virtual void dispatch_code_cstring_2_pchar();
  virtual void dispatch_code_cstring_2_int();
  virtual void dispatch_code_string_2_chararray();
  virtual void dispatch_code_array_2_pointer();
  virtual void dispatch_code_pointer_2_array();
  virtual void dispatch_code_unassigned_b();
  virtual void dispatch_code_char_2_string();
  virtual void dispatch_code_int_2_real();
  virtual void dispatch_code_real_2_real();
  virtual void dispatch_code_cord_2_pointer();
  virtual void dispatch_code_proc_2_procvar();
  virtual void dispatch_code_nil_2_methodprocvar();
  virtual void dispatch_code_bool_2_int();
  virtual void dispatch_code_int_2_bool();
  virtual void dispatch_code_bool_2_bool();
  virtual void dispatch_code_unassigned_c();
  virtual void dispatch_code_ansistring_2_pchar();
  virtual void dispatch_code_class_2_intf();
  virtual void dispatch_code_char_2_char();
  virtual void dispatch_code_elem_2_openarray();
  virtual void dispatch_code_nothing();

  // Implemented by the code-generating classes; here each is run-time
  // error 211.
  virtual void generate_code_int_2_int();
  virtual void generate_code_unassigned_a();
  virtual void generate_code_cstring_2_pchar();
  virtual void generate_code_cstring_2_int();
  virtual void generate_code_string_2_chararray();
  virtual void generate_code_array_2_pointer();
  virtual void generate_code_pointer_2_array();
  virtual void generate_code_unassigned_b();
  virtual void generate_code_char_2_string();
  virtual void generate_code_int_2_real();
  virtual void generate_code_real_2_real();
  virtual void generate_code_cord_2_pointer();
  virtual void generate_code_proc_2_procvar();
  virtual void generate_code_nil_2_methodprocvar();
  virtual void generate_code_bool_2_int();
  virtual void generate_code_int_2_bool();
  virtual void generate_code_bool_2_bool();
  virtual void generate_code_unassigned_c();
  virtual void generate_code_ansistring_2_pchar();
  virtual void generate_code_class_2_intf();
  virtual void generate_code_char_2_char();
  virtual void generate_code_elem_2_openarray();
  virtual void generate_code_nothing();

  // The table look-ups; an empty first-pass entry is an internal error.
  tnode* run_kind_check_types(tconverttype kind);
  tnode* run_kind_first_pass(tconverttype kind);
  void run_kind_generate_code(tconverttype kind);

  bool leaves_value_unchanged();
  bool is_assignable_reinterpretation();

  // Parts of the main type check.
  tnode* check_types_tail();
  tnode* check_types_incompatible(bool& done);
  tnode* call_conversion_operator(tprocdef* routine);
  tnode* procedure_reference_to_procvar();
  tnode* check_explicit_reinterpretation(bool& done);
  tnode* checked_class_cast();

  tdef* targetdef = nullptr;  // never nil in a built node
  tderef targetdefref;
  tconverttype convtype = tc_none;
  ttypeconvnodeflags convnodeflags;
  bool warn_pointer_to_signed = false;
  // On the written side of an assignment; copied, not stored.
  bool used_as_lvalue = false;
};

struct ttypeconvnode_class : tnode_class {
  ttypeconvnode* (*create_conversion)(tnode* node, tdef* def);
  ttypeconvnode* (*create_explicit_conversion)(tnode* node, tdef* def);
  ttypeconvnode* (*create_internal_conversion)(tnode* node, tdef* def);
  ttypeconvnode* (*create_proc_to_procvar)(tnode* node);
  // Asked for two equal types: true forces a conversion node anyway.
  bool (*conversion_required_between)(tdef* source, tdef* target);
};
extern const ttypeconvnode_class ttypeconvnode_class_record;
extern const ttypeconvnode_class* typeconvnode_class;

// Putting conversions on the node in a slot: `kind` 0 is implicit, 1
// explicit, 2 internal.
void wrap_in_conversion_of_kind(tnode*& slot, tdef* def, std::uint8_t kind);
void wrap_in_type_conversion(tnode*& slot, tdef* def);
void wrap_in_explicit_type_conversion(tnode*& slot, tdef* def);
void wrap_in_internal_type_conversion(tnode*& slot, tdef* def);
// One element of an array-of-const argument, or of the variable argument
// part of a C-style call when `c_varargs`.
void insert_varargs_conversion(tnode*& slot, bool c_varargs);
bool convert_to_nested_procvar(tnode*& slot, tdef* def);
bool convert_class_method_to_method_pointer(tnode*& slot, tdef* def);

// Folding and the narrowing of 64-bit expressions to 32 bits.
bool expression_fits_32bit(tnode* node, bool& signed_seen, enumset<tordtype, 4> kinds, std::int64_t low,
                           std::int64_t high);
void retype_expression_to_32bit(tnode*& slot, tdef* leaf_type, bool keep_unsigned, tdef* signed_type,
                                tdef* unsigned_type);
// Reverses the byte order of the value within 1, 2, 4 or 8 bytes.
Tconstexprint swap_constant_bytes(const Tconstexprint& value, std::int32_t size);

// Array constructors as set constructors.
tnode* array_constructor_to_set(tarrayconstructornode* node, bool free_constructor);
void convert_array_constructor_to_set(tnode*& slot);
bool array_constructor_fits_set(tarrayconstructornode* node);

// ---------------------------------------------------------------------------
// is and as: `left` is the tested object or interface, `right` the class
// reference or interface type.

class tasisnode : public tbinarynode {
  QXC_CLASS(tasisnode, tbinarynode)

 public:
  tasisnode(tnodetype nodetype, tnode* left, tnode* right);
  explicit tasisnode(tnode_empty_tag e);

  tnode* check_types() override;
  // Does nothing: the operand is not written through the test.
  void flag_as_written() override;

  // True makes the type check skip the operand checks; false here.
  virtual bool optional_rewrite();
};

class tisnode : public tasisnode {
  QXC_NODE_CLASS(tisnode, tasisnode)

 public:
  tisnode(tnode* left, tnode* right);
  explicit tisnode(tnode_empty_tag e);

  tnode* first_pass() override;
  // Empty: the first pass always replaces the node.
  void generate_code() override;
};

struct tisnode_class : tnode_class {
  tisnode* (*create_is)(tnode* left, tnode* right);
  tisnode* (*create_internal_is)(tnode* left, tnode* right);
};
extern const tisnode_class* isnode_class;

class tasnode : public tasisnode {
  QXC_NODE_CLASS(tasnode, tasisnode)

 public:
  tasnode(tnode* left, tnode* right);
  explicit tasnode(tnode_empty_tag e);
  ~tasnode() override;

  tnode* first_pass() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  tnode* helper_call = nullptr;  // the lowered check; nil until the first pass
};

struct tasnode_class : tnode_class {
  tasnode* (*create_as)(tnode* left, tnode* right);
  tasnode* (*create_internal_as)(tnode* left, tnode* right);
};
extern const tasnode_class* asnode_class;

}  // namespace qxc
