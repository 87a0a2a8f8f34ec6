// Expressions: operator levels, factors, identifiers, postfix qualifiers,
// routine calls, property accesses, member reads and built-in routine calls.
//
// Expressions as node trees; the reader state (`in_value_context`,
// `in_parameter_list`, `in_named_parameter`, `last_argument_was_named`,
// `in_address_operand`, `expected_procvar_type`, `anonymous_inherited`,
// `inherited_message_handler`) and the flags `texprflags`. `pexpr.cpp`: the
// four operator levels (`parse_sub_expression`, `parse_typed_expression`; a
// stray `^` after a literal or set constructor is 03203 at the caret),
// `parse_expression_or_assignment` (`:=`, `..`, compound assignments through
// `expand_compound_assignment`: 04004 for a property, a target holding a call
// evaluated once through a temp), `match_procvar_assignment_source`,
// `parse_integer_constant`, `parse_string_constant`, `parse_constant_operand`
// for the declarations (a type name stays a type, not a cast),
// `parse_inline_specialisation` (Name<T, ...> after `<` in mode delphi, also
// the right operand of `is` and `as`: a type, a member of an operand's
// structure or a generic routine's call), and
// `consume_expected_token_freeing` (a fatal error frees the node read so far;
// every reader restores its flags and frees its partial tree on the way out);
// `pexpr_factor.cpp`: `parse_factor` (literals with their kinds, 03204, unary
// operators, parentheses and set constructors inside the nesting guard, `@`,
// `inherited` (also `inherited specialize Name<T>`, and in the Delphi mode
// `inherited Name<T>` left to the operator level as a `specializen` whose
// `structure_context` is the parent, read as an inherited member), `return`
// 03080, `string`/`file` casts), `parse_set_constructor`,
// `parse_string_type_declaration` (03041, 03252), `create_real_constant_node`
// (03050, 03244), `is_self_identifier`; `pexpr_ident.cpp`:
// `parse_identifier_factor` by symbol kind (`specialize Name<...>`, a generic
// named without arguments 03236, a generic dummy standing for a plain type),
// `implicit_member_context`, `implicit_self_node`,
// `specialise_symbol_in_expression` (05038, 04003, 03203 for a generic
// routine outside a body), `handle_type_symbol_in_expression` (casts,
// Type.Member and Type.specialize Member, class references),
// `with_table_on_stack`, `parse_qualified_type_reference` (Type.Member for
// the type reader, a specialised member in mode delphi too);
// `pexpr_postfix.cpp`: `parse_postfix_operators` (`^` 03205, indexing with
// default properties 03113, member selection 05038 and `.specialize
// Member<...>`, 03205 with 03126, scoped enumeration values, variant
// dispatch, real literals written `7.` or `1.E5`, `TDynArr.Create` and fatal
// 02003 for another name, calls through procedure variables),
// `try_type_helper_member`, `build_dynamic_array_constructor`,
// `build_variant_array_access`, `skip_designator_rest`.
//
// pexpr_call.cpp, pexpr_builtin.cpp: `pexpr_call.cpp`: `build_routine_call`
// (a call with its arguments, a routine's address as a procedure variable
// when one is expected or `@` asks for it, the parameters of a bare
// `inherited`), `parse_call_parameters` (colon arguments of the text
// routines, empty and named arguments of dispatch calls: a name is read as a
// factor so that `Name := -2` keeps its whole value),
// `handle_property_access` (index and parameters, field or routine accessors,
// 03059 without the accessor wanted, 04000 for another kind; reads marked
// `nf_no_lvalue`), `read_member` (fields 03053/03054, types and casts,
// routines with 03349, 03053, 03318, 04122, constants, absolute variables,
// properties); `pexpr_builtin.cpp`: `parse_builtin_routine_call`, the
// argument forms of the built-in routines by intrinsic number (chains in
// source order for Inc, Dec, Include, Exclude, Assert, Pack and Unpack;
// 03024, 03045, 03080, 03215, 05000 for the Macintosh-mode words and the
// Objective-C intrinsics outside their mode; SizeOf and BitSizeOf constants,
// packed bit sizes; Exit with a value or, in mode macpas, a routine name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/constint.h"
#include "driver/enumset.h"
#include "driver/finput.h"
#include "driver/shortstr.h"
#include "nodes/compinnr.h"
#include "nodes/ncal.h"
#include "scanner/tokens.h"
#include "symbols/symconst.h"

namespace qxc {

class tnode;
class tdef;
class tsym;
class ttypesym;
class tprocsym;
class tpropertysym;
class tprocvardef;
class tprocdef;
class tarraydef;
class tabstractrecorddef;
class TSymtable;
class tspecializationcontext;

// Flags passed down the expression readers.
enum texprflag : std::uint8_t {
  // `=` is a comparison; without it `=` ends the expression.
  ef_accept_equal,
  // Identifiers are looked up as type names only.
  ef_type_only,
  // The operand was introduced by `specialize`: no postfix qualifiers.
  ef_had_specialize,
};
using texprflags = enumset<texprflag, 4>;

// ---------------------------------------------------------------------------
// Reader state shared by the expression readers.  Whoever changes one saves
// the old value and restores it.

// Set while a value is read (typed expressions, the right side of `:=`);
// cleared while a routine call is built.
extern bool in_value_context;
// Set while the arguments of a call or built-in routine are read.
extern bool in_parameter_list;
// Set while one argument of a dispatch call is read: `Name :=` is a named
// argument then.
extern bool in_named_parameter;
// Set by the identifier reader when it produced a named argument.
extern bool last_argument_was_named;
// Set while the operand of `@` (or `Addr`, `Ofs`, `Seg`) is read.
extern bool in_address_operand;
// The routine type a routine name on the right side is to match, or nil.
extern tprocvardef* expected_procvar_type;
// The dynamic-array type that a bracketed list opening the right side of
// `:=` builds (`a := [1, 2, 3]`), or nil: the set-constructor reader takes
// it, and passes the element type on to lists among the elements.
extern tdef* expected_array_value_type;
// Set while a bare `inherited` builds its call from the current routine's
// parameters.
extern bool anonymous_inherited;
// The ancestor's handler found for a bare `inherited` in a message handler.
extern tprocdef* inherited_message_handler;

// Back to the start-up state (tests).
void reset_pexpr_state();

// Consumes the expected token; when that ends the compilation (fatal
// 02003), the node read so far is freed first.
void consume_expected_token_freeing(ttoken expected, tnode* owned);

// Gives one of the flags above a value while the guard lives and puts the
// old value back when the reader that made it is left, by any way.
class tpexprflagguard {
 public:
  tpexprflagguard(bool& flag, bool value) : flag_(flag), saved_(flag) { flag = value; }
  ~tpexprflagguard() { flag_ = saved_; }
  tpexprflagguard(const tpexprflagguard&) = delete;
  tpexprflagguard& operator=(const tpexprflagguard&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

// Before the value assigned to a destination of the given type is read:
// when it is a dynamic array and a bracketed list comes next, the list is
// read as an array value (`expected_array_value_type`) while the guard
// lives.
class tpexprarrayvalueguard {
 public:
  explicit tpexprarrayvalueguard(tdef* destination);
  ~tpexprarrayvalueguard() { expected_array_value_type = saved_; }
  tpexprarrayvalueguard(const tpexprarrayvalueguard&) = delete;
  tpexprarrayvalueguard& operator=(const tpexprarrayvalueguard&) = delete;

 private:
  tdef* saved_;
};

// ---------------------------------------------------------------------------
// Operator levels (pexpr.cpp)

// The operators of `level` and of the higher levels; `first`, when given, is
// the first operand of the power level instead of a factor.
tnode* parse_sub_expression(toperator_precedence level, texprflags flags, tnode* first);
// A complete expression, type-checked; never nil (an error node after an error).
tnode* parse_typed_expression(texprflags flags);
// A statement-level expression with `:=`, `..` or a compound assignment.
tnode* parse_expression_or_assignment(bool type_check);
// `target op= value` as an assignment, or a block when the target holds a call.
tnode* expand_compound_assignment(tnodetype op, tnode* target, tnode* value);
// In the procedure-variable modes replaces a parameterless call in `slot` by
// the address of the overload that matches `def`.
void match_procvar_assignment_source(tprocvardef* def, tnode*& slot);
// An integer constant; 0 after an error.
Tconstexprint parse_integer_constant();
// A string constant; empty after an error.
shortstring parse_string_constant();
// Continues Name<Type ...> after the first type argument was read as the
// right operand of `<`.
tnode* parse_inline_specialisation(tdef* generic, tnode* left, const tfileposinfo& less_pos, tdef* first_arg,
                                   tsym* generic_sym, tnode* type_arg_node);

// What a constant operand of a declaration names: a type, an ordinal value
// with its type, or nothing after an error (already reported).
enum class tconstoperandkind : unsigned char { none, type_name, ordinal, other };
struct tconstoperand {
  tconstoperandkind kind = tconstoperandkind::none;
  tdef* def = nullptr;
  Tconstexprint value{};
};
// Reads an expression without the comparison level and classifies it.
tconstoperand parse_constant_operand();

// ---------------------------------------------------------------------------
// Factors (pexpr_factor.cpp)

// One operand; never nil.
tnode* parse_factor(bool address, texprflags flags);
// After `[`: the first array-constructor node of the chain.
tnode* parse_set_constructor();
// `string` with or without a length; `string` is consumed here.
void parse_string_type_declaration(tdef*& def, bool length_allowed);
// A real constant of the literal text, or an error node.
tnode* create_real_constant_node(const shortstring& text);
// Moves `i` past the decimal digits of `text` that start there; whether
// there was one.
bool skip_decimal_digits(std::string_view text, std::size_t& i);
// Whether every character of `text` is a decimal digit (an empty text is).
bool all_decimal_digits(std::string_view text);
// Whether the identifier `self` denotes the instance here.
bool is_self_identifier();

// ---------------------------------------------------------------------------
// Identifiers (pexpr_ident.cpp)

void parse_identifier_factor(bool address, texprflags flags, tnode*& node, bool& again);
bool implicit_member_context(tsym* sym, TSymtable* table, tnode*& node, tabstractrecorddef*& structure);
bool implicit_self_node(TSymtable* table, tnode*& node);
// Reads the type arguments after the generic `sym` and gives the
// specialisation's symbol (a generic routine's with the context kept for
// its call); `written` names a missing member in the message.
bool specialise_symbol_in_expression(tsym*& sym, TSymtable*& table, tspecializationcontext*& context,
                                     const shortstring& written = shortstring());
tnode* handle_type_symbol_in_expression(tdef* def, bool address, bool& again, ttypesym* sym, bool ordinal_casts_only);
bool with_table_on_stack();
// Type.Member references for the type reader.
void parse_qualified_type_reference(tdef*& def);

// ---------------------------------------------------------------------------
// Postfix qualifiers (pexpr_postfix.cpp)

// Applies `^`, `[...]`, `.name` and call parentheses; true when the node changed.
bool parse_postfix_operators(tnode*& node, bool& again, bool address);
bool try_type_helper_member(bool address, bool& again, tnode*& node, tdef* def);
tnode* build_dynamic_array_constructor(tarraydef* def);
void build_variant_array_access(tnode*& node);
void skip_designator_rest();

// ---------------------------------------------------------------------------
// Calls, argument lists, properties and members (pexpr_call.cpp)

void build_routine_call(tprocsym* sym, TSymtable* table, tabstractrecorddef* structure, bool address, bool& again,
                        tnode*& node, tcallnodeflags flags, tspecializationcontext* context);
// The argument chain up to `closing` (not consumed), or nil.
tnode* parse_call_parameters(bool colon_arguments, bool dispatch_call, ttoken closing);
void handle_property_access(tpropertysym* sym, TSymtable* table, tnode*& node);
void read_member(tabstractrecorddef* structure, bool address, tsym* sym, tnode*& node, bool& again,
                 tcallnodeflags flags, tspecializationcontext* context);

// ---------------------------------------------------------------------------
// Built-in routines (pexpr_builtin.cpp)

// Called with the routine's name consumed; `written` is the name as the
// source wrote it, for the messages that quote it (empty: the registered
// name of the intrinsic).
// `written` and `written_pos` are the routine's name as written and where;
// a routine that the mode lacks is reported with them (or at the current
// position with its own name when they are not given).
tnode* parse_builtin_routine_call(tinlinenumber number, const shortstring& written = shortstring(),
                                  const tfileposinfo* written_pos = nullptr);

}  // namespace qxc
