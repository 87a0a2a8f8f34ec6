// The checks the node type checks share: overload resolution of calls and
// operators, assignability and variable-state checks, and operator overloading.
//
// Overload resolution (`htypechk_overload.cpp`: `tcallcandidates`,
// `tcandidate`, the collection of candidates through member tables, helpers
// and the scopes, the argument ratings with their distances, the variant
// ranks, the choice of the best and the messages for a call that fits no
// overload); the assignability and variable-state checks
// (`htypechk_assign.cpp`: `tvarstateflag`, `tregableinfoflag`,
// `assignability_options`, `valid_for_options` and its wrappers,
// `record_variable_access` with the state transitions and the
// uninitialised-variable messages, `mark_unfit_for_register`,
// `mark_left_index_unique`, `check_nested_procvar_assignment`,
// `check_size_reducing_conversion`, `type_supports_default`,
// `routine_of_procvar_conversion`, `routine_of_result_variable`); operator
// overloading (`operator_table`, `management_operator_table`,
// `toverload_check_flag`; `htypechk_operator.cpp`: the overloadability tests,
// `operator_declaration_acceptable`, the operator searches that replace
// operator nodes by calls, `enum_operation_allowed`).
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/enumset.h"
#include "driver/finput.h"
#include "driver/shortstr.h"
#include "nodes/compinnr.h"
#include "nodes/node.h"
#include "scanner/tokens.h"
#include "symbols/symbase.h"
#include "symbols/symconst.h"

namespace qxc {

class TKZObjectList;
class TSymtable;
class tabstractrecorddef;
class tcallparanode;
class tprocdef;
class tprocsym;
class tspecializationcontext;

// ---------------------------------------------------------------------------
// Overload resolution.

struct tcandidate;
using pcandidate = tcandidate*;

// One routine that a call or operator could mean, with the counts of how
// its arguments rated (values of `tequaltype`).
struct tcandidate {
  pcandidate next = nullptr;
  tprocdef* routine = nullptr;
  // The parameter at which the candidate was rejected.
  std::int32_t failed_param_index = 0;
  // The parameter that takes the first node of the argument chain.
  std::int32_t start_param_index = 0;
  std::int32_t rated_exact = 0;
  std::int32_t rated_equal = 0;
  std::int32_t rated_l1 = 0;
  std::int32_t rated_l2 = 0;
  std::int32_t rated_l3 = 0;
  std::int32_t rated_l4 = 0;
  std::int32_t rated_l5 = 0;
  std::int32_t rated_l6 = 0;
  std::int32_t rated_operator = 0;
  // Grows with conversions that lose or widen range, with class-hierarchy
  // steps and with the nearest-class penalty.
  double distance = 0.0;
  bool rejected = false;
  // The argument number (counted down along the chain) of the rejection;
  // as wide as the argument count, so that a call of more than 255
  // arguments names the right one.
  std::uint16_t failed_arg_number = 0;
};

// The candidates of one overload decision: created, rated once, chosen
// once, optionally reported, freed.  The candidate records are owned; the
// routines are not, except specialisations made during the search.
class tcallcandidates : public TObject {
  QXC_CLASS(tcallcandidates, TObject)

 public:
  // Internal error 200411015 without a routine symbol.
  static tcallcandidates* create_for_call(tprocsym* routine_symbol, TSymtable* found_in_table,
                                          tcallparanode* arguments, bool ignore_visibility,
                                          bool allow_default_params, bool objc_id_call, bool unit_specified,
                                          bool search_helpers, bool anonymous_inherited,
                                          tspecializationcontext* specialization);
  static tcallcandidates* create_for_operator(ttoken operator_token, tcallparanode* arguments);
  ~tcallcandidates() override;

  // Called only when `candidate_count` is above 0.
  void rate_candidates();
  // The number of equally good best candidates (0 when all were rejected);
  // `best` receives the winner.
  std::int32_t choose_best(tprocdef*& best, bool single_variant);
  // Hint 05039 for every candidate (`all`) or for those not rejected.
  void list_candidates(bool all);
  // The message at the failing argument of the single rejected candidate.
  void report_wrong_argument();

  tprocsym* routine_symbol = nullptr;
  TSymtable* found_in_table = nullptr;
  ttoken operator_token = NOTOKEN;
  // Pushed at the head: the list runs from the last added to the first.
  pcandidate candidates = nullptr;
  // Routines that matched the name but carry `po_ignore_for_overload_resolution`.
  TKZObjectList* ignored_routines = nullptr;
  std::int32_t candidate_count = 0;
  // The call's argument chain, last argument first.
  tcallparanode* arguments = nullptr;
  std::uint16_t argument_count = 0;
  bool variants_allowed = false;

 private:
  tcallcandidates();

  void build_candidate_list(bool ignore_visibility, bool allow_default_params, bool objc_id_call,
                            bool unit_specified, bool search_helpers, bool anonymous_inherited,
                            tspecializationcontext* specialization);
  void collect_in_struct(tabstractrecorddef* type);
  void add_routines_of_symbol(tprocsym* symbol, bool& has_overload, bool& found);
  void collect_in_scopes(bool objc_id_call, bool unit_specified);
  bool specialize_if_generic(tprocdef*& routine);
  pcandidate add_candidate(tprocdef* routine);
  void prefer_nearest_class(TSymtable* table);

  // Kept while the candidate list is built: the name searched, the routines
  // found in search order, the structure visibility is judged from and the
  // options of the search.
  THashedIDString search_name_;
  TKZObjectList* work_list_ = nullptr;
  tdef* visibility_context_ = nullptr;
  tspecializationcontext* specialization_ = nullptr;
  bool search_helpers_ = false;
  bool anonymous_inherited_ = false;
  bool objc_id_call_ = false;
  // Routines already in the work list are not added again.
  bool checking_duplicates_ = false;
  // Only routines that the nameless inherited call can mean are added.
  bool filter_inherited_ = false;
};

// ---------------------------------------------------------------------------
// Assignability and variable-state checks.

enum tvarstateflag : std::uint8_t {
  vsf_must_be_valid,              // the value is used: an unset variable deserves a message
  vsf_use_hints,                  // report as a hint instead of a warning
  vsf_use_hint_for_string_result  // keep the hint for a managed string function result
};
using tvarstateflags = enumset<tvarstateflag, 4>;

enum tregableinfoflag : std::uint8_t {
  ra_addr_regable,    // a parameter may keep its address in a register
  ra_addr_taken,      // its address is taken
  ra_different_scope  // it is used from another routine's scope
};
using tregableinfoflags = enumset<tregableinfoflag, 4>;

enum assignability_option : std::uint8_t {
  allow_property,
  allow_void,
  allow_const,
  allow_address_of,
  allow_packed,
  allow_range_index
};
using assignability_options = enumset<assignability_option, 4>;

// Records how the variables of `expression` are used and gives the
// uninitialised-variable messages.
void record_variable_access(tnode* expression, tvarstate access, tvarstateflags flags);
void mark_unfit_for_register(tnode* expression, tregableinfoflags how);
// The message for a variable read before it is set: a warning or a hint,
// for a local or another variable, of a managed type or not.
void report_uninitialised_variable(const tfileposinfo& pos, bool warning, bool local, bool managed,
                                   const shortstring& name);

// Whether `expression` may be written under `options`; with `report` the
// reason is reported when it may not.
bool valid_for_options(tnode* expression, assignability_options options, bool report);
bool is_valid_assignment_target(tnode* expression, bool report);
bool valid_for_formal_var(tnode* expression, bool report);
bool valid_for_formal_constref(tnode* expression, bool report);
bool valid_for_formal_const(tnode* expression, bool report);
bool valid_for_assignment(tnode* expression, bool report);
bool valid_for_loop_variable(tnode* expression, bool report);
bool valid_for_address_of(tnode* expression, bool report);

// Marks the indexed string or dynamic array of a write target unique; the
// node where the walk stopped.
tnode* mark_left_index_unique(tnode* expression);
void check_nested_procvar_assignment(tprocdef* routine, tdef* target);
void check_size_reducing_conversion(const tfileposinfo& pos, tnode* expression, tdef* target);
bool type_supports_default(tdef* type);
bool routine_of_procvar_conversion(tnode* node, tprocdef*& routine);
bool routine_of_result_variable(tnode* node, tprocdef*& routine);

// ---------------------------------------------------------------------------
// Operator overloading.

// One overloadable operator: its token, the node type it makes and the
// operand counts an operator routine for it may have.
struct Ttok2nodeRec {
  ttoken token;
  tnodetype node_type;
  tinlinenumber inline_number;  // in_none when the operator is no intrinsic
  bool overloadable;
  std::int32_t min_args;
  std::int32_t max_args;
};

inline constexpr std::size_t operator_table_count = 27;
extern const Ttok2nodeRec operator_table[operator_table_count];

struct Ttok2opRec {
  ttoken token;
  tmanagementoperator management_operator;
};

inline constexpr std::size_t management_operator_table_count = 4;
extern const Ttok2opRec management_operator_table[management_operator_table_count];

enum toverload_check_flag : std::uint8_t {
  ocf_check_non_overloadable,  // search even where the operand types have a built-in meaning
  ocf_check_only               // only tell whether an overload exists; no message, no change
};
using toverload_check_flags = enumset<toverload_check_flag, 4>;

// The source text of the operator of a node type, "<unknown>" when none.
shortstring operator_name_of_node_type(tnodetype nodetype);
// `mop_none` for a token that names no management operator.
tmanagementoperator management_operator_of_token(ttoken token);

// Whether the operand types leave the operator without a built-in meaning.
bool binary_operator_overloadable(tnodetype nodetype, tdef* left_def, tnodetype left_nodetype, tdef* right_def,
                                  tnodetype right_nodetype);
bool unary_operator_overloadable(tnodetype nodetype, tinlinenumber inline_number, tdef* operand_def);
// Asked by the parser for every operator declaration.
bool operator_declaration_acceptable(tprocdef* routine, ttoken token);

// Replace the operator node in `slot` by the call of a user operator routine
// (or, after an error, by a nothing node); see `toverload_check_flag`.
bool try_unary_operator_overload(tnode*& slot, toverload_check_flags flags);
bool try_binary_operator_overload(tnode*& slot, toverload_check_flags flags);

// The comparisons, and `addn` and `subn` under `cs_allow_enum_calc`.
bool enum_operation_allowed(tnodetype nodetype);

}  // namespace qxc
