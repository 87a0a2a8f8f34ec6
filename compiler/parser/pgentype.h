// Generic type parameters and their constraints, the names of generics and
// specialisations, the first phase of a specialisation (its type arguments
// and the generic they specialise) and the check of the arguments.
//
// Generic parameters: `tspecializationcontext` (arguments, positions,
// readable arguments, suffix, generic name, symbol and table),
// `parse_generic_parameters` (groups, constraints `class`, `record`,
// `constructor`, class and interface types with the made "$gendef" constraint
// types; 03203, 04041), `insert_generic_parameters` (into an array's element
// table, a record's or object's members, a routine's parameters; a
// specialisation's arguments under the generic's parameter names),
// `add_generic_short_name` (a private member of the structure, so that its
// declaration and specialisations find it), the module's generic dummies
// (`record_generic_dummy`, `resolve_generic_dummy`, `is_generic_dummy_name`,
// installed by `pgentype_initialisation`;
// `structure_named_in_own_declaration`: the generic or specialisation a dummy
// stands for inside its own declaration and methods), `split_generic_count`,
// the names of specialisations (`specialization_suffix_part`,
// `specialization_readable_argument`, `specialization_internal_name` within
// 127 characters; on a checksum hit `specialization_matches` compares generic
// and arguments and `unique_specialization_name` gives a free name), the
// first phase `find_generic_for_specialization` with
// `parse_specialization_parameters`, and `find_generic_for_named_arguments`
// for arguments read as parameter names (05000, 04003, 04098),
// `parse_specialization_parameter_list` (04003, 03229, 04096),
// `check_generic_constraints` (04100, 04009, 04034, 04041, 03245, 04001).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/classes/cclasses.h"
#include "driver/finput.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class tdef;
class tsym;
class TSymtable;
class tnode;

// The state of one specialisation between reading its arguments and
// building it.
class tspecializationcontext : public TObject {
  QXC_CLASS(tspecializationcontext, TObject)

 public:
  tspecializationcontext();
  ~tspecializationcontext() override;

  tspecializationcontext(const tspecializationcontext&) = delete;
  tspecializationcontext& operator=(const tspecializationcontext&) = delete;

  // The argument definitions in source order; not owning.
  TKZObjectList* type_arguments;
  // positions[i] is where type_arguments[i] was written.
  std::vector<tfileposinfo> positions;
  // The arguments' readable names, comma-separated.
  std::string readable_arguments;
  // "$" and, per argument, "_$", its module number and "$$" and its index.
  std::string specialization_suffix;
  // The generic's base name with "$" and the argument count.
  shortstring generic_name;
  tsym* generic_sym = nullptr;
  TSymtable* generic_symtable = nullptr;
};

// Reads a type-parameter list (after "<"), stopping before ">"; the result
// maps each parameter's name to its (hidden, sp_generic_para) type symbol
// and is owned by the caller (not owning its symbols).
TKZHashObjectList* parse_generic_parameters(bool constraints_allowed);
// Attaches the parameters to the definition: df_generic or, with a generic
// definition, df_specialization; the parameters enter its own table.
void insert_generic_parameters(tdef* def, tdef* generic_def, TKZHashObjectList* params);
// Inside a generic record or object: its plain name names itself.
void add_generic_short_name(const shortstring& name, TKZHashObjectList* params);

// Installs record_generic_dummy as the symbol tables' registration of
// generic dummies.
void pgentype_initialisation();

// Records a symbol marked sp_generic_dummy in the current module.
void record_generic_dummy(tsym* sym);
// The symbol the last dummy of the name stands for, or nil.
tsym* resolve_generic_dummy(const shortstring& name);
bool is_generic_dummy_name(const shortstring& name);
// The structure that a generic's plain name (its dummy) stands for inside
// the generic's own declaration and methods: the generic being declared, or
// in a specialisation of it the specialisation, also from a structure
// nested in either; nil elsewhere.
tdef* structure_named_in_own_declaration(const tsym* dummy);

// "List$2" gives "List" and 2; a name without a numeric count itself and 0.
void split_generic_count(const shortstring& name, shortstring& base, std::int32_t& count);

// The suffix part and the readable name of one argument.
std::string specialization_suffix_part(tdef* argument);
std::string specialization_readable_argument(tdef* argument);
// The generic's name and count, "$crc" and the suffix's checksum, and for
// a nested generic "$crc" and that of its owners' prefix; cut to 127.
shortstring specialization_internal_name(const shortstring& generic_name, const std::string& suffix,
                                         const shortstring& owner_prefix);

// A name found under a specialisation's internal name is only a checksum
// match: whether the definition found specialises the generic for exactly
// these arguments.
bool specialization_matches(tdef* found, tdef* generic, TKZObjectList* type_arguments);
// The internal name with "$" and a counter so that the table has no symbol
// of that name yet, within 127 characters.
shortstring unique_specialization_name(const shortstring& name, TSymtable* table);

// Reads the arguments up to (not including) the closing bracket into the
// context; first_argument, when not nil, was read already.
bool parse_specialization_parameters(tspecializationcontext* context, tdef* first_argument);
// Reads "<" arguments ">" into the lists; false on error.
bool parse_specialization_parameter_list(TKZObjectList*& arguments, std::string& readable_arguments,
                                         std::string& suffix);
// The first phase: reads the arguments (the opening bracket unless
// first_argument is given) and finds the generic; the context is made on
// success (else nil) and the result is the generic or the error type.
tdef* find_generic_for_specialization(tspecializationcontext*& context, tdef* generic_def,
                                      tdef* first_argument, const shortstring& symbol_name,
                                      const tfileposinfo& position);

// The first phase for arguments that were read as a generic's parameter
// names (in the Delphi mode `I<A>.M = N` reads like a generic method's
// heading up to the `.`): each name must name a type (05000, 04003), and
// base_name with "$" and the count must name a generic type (04098 at
// position).  The context is made on success (else nil).
tdef* find_generic_for_named_arguments(tspecializationcontext*& context, const shortstring& base_name,
                                       TKZHashObjectList* names, const tfileposinfo& position);

// Whether the arguments meet the generic's constraints; the messages go to
// the arguments' positions.
bool check_generic_constraints(tdef* generic, TKZObjectList* type_arguments,
                               const std::vector<tfileposinfo>& positions);

}  // namespace qxc
