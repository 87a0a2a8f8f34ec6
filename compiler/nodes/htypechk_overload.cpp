// Overload resolution: the candidate routines of a call or an operator, the
// rating of every argument against each candidate and the choice of the best.
#include <cmath>
#include <limits>
#include <string>

#include "driver/constint.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "nodes/htypechk.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "parser/specialization.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

bool is_record_or_object(const TDefEntry* def) {
  return def != nullptr && (def->def_kind == recorddef || def->def_kind == objectdef);
}

// A constant parameter does not count here, so it is rated by the rules for values.
bool is_var_or_out(const tparavarsym* para) { return para->var_spez == vs_var || para->var_spez == vs_out; }

bool is_hidden(const tparavarsym* para) { return para->var_options.contains(vo_is_hidden_para); }

// The nearest parameter at or before index i that is not hidden; -1 when none.
std::int32_t skip_hidden_backwards(const tprocdef* routine, std::int32_t i) {
  while (i >= 0 && is_hidden(routine->parameter_at(i))) --i;
  return i;
}

// Old-style objects and helpers fall under the default. The rating uses this to decide whether the
// elements of an array constructor are rated one by one against an open array.
bool is_class_like_object_kind(tdef* def) {
  if (def == nullptr || def->def_kind != objectdef) return false;
  switch (static_cast<tobjectdef*>(def)->object_kind) {
    case odt_class:
    case odt_interfacecom:
    case odt_interfacecorba:
    case odt_dispinterface:
    case odt_objcclass:
    case odt_objcprotocol:
    case odt_javaclass:
    case odt_interfacejava:
      return true;
    default:
      return false;
  }
}

// The width class of the floating-point kinds that a value parameter takes
// with te_equal; 0 for the others.
std::int32_t float_width(tdef* def) {
  // The widths 1, 2 and 4 are used for distances. A kind with width 0 skips that rule and goes
  // through the general type comparison.
  if (def == nullptr || def->def_kind != floatdef) return 0;
  switch (static_cast<tfloatdef*>(def)->float_kind) {
    case s32real:
      return 1;
    case s64real:
      return 2;
    case s80real:
    case sc80real:
      return 4;
    default:
      return 0;
  }
}

// How much a parameter type is preferred for a variant argument, by kind.
constexpr std::int8_t ordinal_variant_ranks[tordtype_count] = {
    0,                  // uvoid
    15, 13, 10, 1, 0,   // u8bit, u16bit, u32bit, u64bit, u128bit
    14, 12, 11, 1, 0,   // s8bit, s16bit, s32bit, s64bit, s128bit
    6,  6,  6,  6, 6,   // pasbool1 to pasbool64
    6,  6,  6,  6,      // bool8bit to bool64bit
    1,  1,              // uchar, uwidechar
    8};                 // scurrency
// Both tables are indexed by the kind's enumeration value, so their entries must stay in the order
// of the enumeration. A higher rank is mostly preferred, but compare_single_variant makes
// exceptions.
constexpr std::int8_t float_variant_ranks[tfloattype_count] = {
    9, 8, 7, 7, 8, 8, 7};  // s32real, s64real, s80real, sc80real, s64comp, s64currency, s128real
constexpr std::int8_t string_variant_ranks[tstringtype_count] = {
    2, 3, 3, 4, 5};  // st_shortstring, st_longstring, st_ansistring, st_widestring, st_unicodestring

// Rank 0 marks a type without a preference, which loses against any ranked type.
std::int32_t variant_rank(tdef* def) {
  if (def == nullptr) return 0;
  switch (def->def_kind) {
    case orddef:
      return ordinal_variant_ranks[static_cast<torddef*>(def)->ord_kind];
    case floatdef:
      return float_variant_ranks[static_cast<tfloatdef*>(def)->float_kind];
    case stringdef:
      return string_variant_ranks[static_cast<tstringdef*>(def)->string_kind];
    case formaldef:
      return 6;
    default:
      return 0;
  }
}

// Positive: c1 is better; negative: c2 is better; 0: equally good.
std::int32_t compare_candidates(const tcandidate* c1, const tcandidate* c2) {
  // Rejected candidates have incomplete counters, because their rating stopped early. They are
  // settled before any counter is read.
  if (c2->rejected) return c1->rejected ? 0 : 1;
  if (c1->rejected) return -1;
  // Worst conversions come first, so one bad conversion outweighs several mild ones. A candidate
  // with three te_convert_l1 beats one with a single te_convert_l3, because rated_l3 is compared
  // before rated_l1.
  const std::int32_t tcandidate::*fewer_is_better[] = {
      &tcandidate::rated_operator, &tcandidate::rated_l6, &tcandidate::rated_l5, &tcandidate::rated_l4,
      &tcandidate::rated_l3,       &tcandidate::rated_l2, &tcandidate::rated_l1};
  for (auto counter : fewer_is_better)
    if (c1->*counter != c2->*counter) return c2->*counter - c1->*counter;
  if (c1->rated_exact != c2->rated_exact) return c1->rated_exact - c2->rated_exact;
  if (c1->rated_equal != c2->rated_equal) return c2->rated_equal - c1->rated_equal;
  // The distance decides last, between candidates whose counters are all the same, for example two
  // integer parameters that both rate te_equal.
  if (c1->distance < c2->distance) return 1;
  if (c1->distance > c2->distance) return -1;
  return 0;
}

tdef* variant_parameter_type(const tcandidate* c) {
  // The start index already leaves out defaulted parameters, so it leads to the parameter that
  // receives the single argument.
  std::int32_t i = skip_hidden_backwards(c->routine, c->start_param_index);
  if (i < 0) report_internal_error(2006122803);
  return c->routine->parameter_at(i)->var_def;
}

// The comparison of two candidates for a call with one variant argument: the
// parameter types' ranks decide.
std::int32_t compare_single_variant(const tcandidate* c1, const tcandidate* c2) {
  tdef* t1 = variant_parameter_type(c1);
  tdef* t2 = variant_parameter_type(c2);
  // Ranks describe conversions out of a variant. A variant parameter needs none, so the ordinary
  // counters decide.
  if (t1->def_kind == variantdef || t2->def_kind == variantdef) return compare_candidates(c1, c2);
  const std::int32_t r1 = variant_rank(t1);
  const std::int32_t r2 = variant_rank(t2);
  if (r1 == r2) return 0;
  if (r2 == 0) return 1;
  if (r1 == 0) return -1;
  auto between_1_and_5 = [](std::int32_t r) { return r >= 1 && r <= 5; };
  // Rank 6, shared by the Booleans and formal parameters, beats the ranks 1 to 5 and ties with
  // everything above it.
  if (r1 == 6) return between_1_and_5(r2) ? 1 : 0;
  if (r2 == 6) return between_1_and_5(r1) ? -1 : 0;
  // Each rank with the ranks it ties with.
  struct tmask {
    // The integer rank that this row is about.
    std::int32_t rank;
    // Ranks that count as equally good as `rank`. An unused place holds -1, which matches no rank.
    std::int32_t ties[2];
  };
  // The first row that contains r1 or r2 decides, so the rows must stay in this order: a pair such
  // as 15 and 14 has to meet the row of 15 first.
  static constexpr tmask masks[] = {{15, {14, -1}}, {14, {10, 13}}, {13, {12, -1}}, {12, {10, -1}}, {10, {11, -1}}};
  for (const tmask& m : masks) {
    if (r1 != m.rank && r2 != m.rank) continue;
    auto in_mask = [&m](std::int32_t r) { return r == m.ties[0] || r == m.ties[1]; };
    // The side that has the row's rank gets the advantage, and a tie entry cancels it. With r1 =
    // 15 and r2 = 14 this is 1 + 0 - 1 = 0, a tie; with r1 = 15 and r2 = 13 it is 1, and c1 wins.
    return (r2 == m.rank ? -1 : 1) + (in_mask(r1) ? 1 : 0) - (in_mask(r2) ? 1 : 0);
  }
  // The remaining ranks from best to worst. Note that 4 stands before 5, so a wide string is
  // preferred to a Unicode string.
  for (std::int32_t rank : {11, 9, 8, 7, 4, 5, 3, 2}) {
    if (r1 == rank) return 1;
    if (r2 == rank) return -1;
  }
  // Rank 1 needs no place in the list above: its opponent has another rank and was found there.
  report_internal_error(2006122805);
}

// The rating of a var or out argument that the plain comparison refused.
tequaltype rate_var_param_fallback(tdef* a, tdef* f, tnode* expression) {
  // An open array takes a dynamic array with the same element type, or, one level worse, a single
  // variable of the element type. Nothing else is tried for it.
  if (is_open_array_type(f)) {
    tdef* element = static_cast<tarraydef*>(f)->element_def;
    if (is_dynamic_array_type(a) && types_are_equal(static_cast<tarraydef*>(a)->element_def, element))
      return te_convert_l2;
    if (types_are_equal(a, element)) return te_convert_l3;
    return te_incompatible;
  }
  // Any pointer variable passes for any pointer parameter here, whatever the two point to.
  if (f->def_kind == pointerdef && a->def_kind == pointerdef) return te_convert_l1;
  // The callee writes through the reference, so the sizes have to agree.
  if (is_ordinal_type(f) && current_settings.mode_switches.contains(m_tp7) && is_ordinal_type(a) &&
      f->byte_size() == a->byte_size())
    return te_convert_l1;
  if (is_shortstring_type(f) && is_shortstring_type(a)) return te_equal;
  // A descendant may stand for its ancestor by reference for old-style objects. Classes do not get
  // this rule.
  if (f->def_kind == objectdef && a->def_kind == objectdef &&
      static_cast<tobjectdef*>(f)->object_kind == odt_object &&
      static_cast<tobjectdef*>(a)->object_kind == odt_object && type_derives_from(a, f))
    return te_convert_l1;
  // This works in one direction: an untyped file for a typed file parameter, not the reverse.
  if (f->def_kind == filedef && a->def_kind == filedef && static_cast<tfiledef*>(f)->file_kind == ft_typed &&
      static_cast<tfiledef*>(a)->file_kind == ft_untyped)
    return te_convert_l1;
  // A formal parameter takes any variable but at the last conversion level, so an overload with a
  // fitting typed parameter wins. A constant cannot be passed by reference.
  if (f->def_kind == formaldef) return node_is_constant(expression) ? te_incompatible : te_convert_l6;
  return te_incompatible;
}

// The worst rating of the elements of an array constructor, stopping at the
// first incompatible one.
template <class Rate>
tequaltype worst_element_rating(tnode* constructor, Rate rate) {
  // Ratings are ordered from bad to good, so the smaller value is the worse one. An empty
  // constructor keeps te_exact.
  tequaltype worst = te_exact;
  for (tnode* item = constructor; item != nullptr && worst != te_incompatible;
       item = static_cast<tbinarynode*>(item)->right) {
    tnode* element = static_cast<tbinarynode*>(item)->left;
    // A constructor without elements still has one node, with nothing on its left.
    if (element == nullptr) continue;
    const tequaltype r = rate(element);
    if (r < worst) worst = r;
  }
  return worst;
}

bool tp_or_mac_procvars() {
  return current_settings.mode_switches.contains(m_tp_procvar) ||
         current_settings.mode_switches.contains(m_mac_procvar);
}

// The called routine of a call node; nil for other nodes.
tabstractprocdef* called_routine(tnode* node) {
  if (node == nullptr || node->nodetype != calln) return nullptr;
  // The routine may be nil in a call that is not resolved, so the result has to be tested even for
  // a call node.
  return static_cast<tcallnode*>(node)->proc;
}

// The rating of a value argument that the plain comparison rated below
// te_equal; `rating` is kept unless a rule gives another.
tequaltype rate_value_param_fallback(tequaltype rating, tnode* expression, tdef* f) {
  tdef* a = expression->resultdef;
  // Several rules below apply to a bracketed list itself and not to an array of variants.
  const bool plain_constructor = is_array_constructor_type(a) && !is_variant_array_type(a);
  if (f->def_kind == arraydef && static_cast<tarraydef*>(f)->element_def != nullptr &&
      static_cast<tarraydef*>(f)->element_def->def_kind == procvardef && tp_or_mac_procvars() && plain_constructor &&
      expression->nodetype == arrayconstructorn && static_cast<tbinarynode*>(expression)->left != nullptr) {
    // In these modes a routine name inside the brackets has become a call. Each such element is
    // rated by the routine it calls and any other element by its type; the worst element stands
    // for the whole list.
    tdef* element_type = static_cast<tarraydef*>(f)->element_def;
    return worst_element_rating(expression, [element_type](tnode* element) {
      if (tabstractprocdef* routine = called_routine(element))
        return rate_routine_against_procvar(routine, static_cast<tabstractprocdef*>(element_type), false);
      return rate_implicit_conversion(element->resultdef, element_type, element->nodetype);
    });
  }
  // Strings of the same kind and code page count as equal even though the plain comparison rated
  // them lower.
  if (is_string_type(f) && is_string_type(a) &&
      static_cast<tstringdef*>(f)->string_kind == static_cast<tstringdef*>(a)->string_kind &&
      static_cast<tstringdef*>(f)->code_page == static_cast<tstringdef*>(a)->code_page)
    return te_equal;
  // The brackets may still become a set or be passed as they are, so the element types do not
  // count at this point.
  if ((f->def_kind == formaldef || f->def_kind == setdef) && plain_constructor) return te_equal;
  if (f->def_kind == procvardef && tp_or_mac_procvars() && expression->nodetype == calln) {
    auto* target = static_cast<tabstractprocdef*>(f);
    // Three sources are tried in turn, each just when the ones before gave no fit: the called
    // routine, the routine behind a converted procedure variable, and the routine whose result
    // variable is named. If all fail, the rating passed in stands.
    tequaltype r = te_incompatible;
    if (tabstractprocdef* routine = called_routine(expression))
      r = rate_routine_against_procvar(routine, target, false);
    tprocdef* found = nullptr;
    if (r == te_incompatible && current_settings.mode_switches.contains(m_nested_procvars) &&
        routine_of_procvar_conversion(expression, found))
      r = rate_routine_against_procvar(found, target, false);
    if (r == te_incompatible && current_settings.mode_switches.contains(m_mac) &&
        routine_of_result_variable(expression, found))
      r = rate_routine_against_procvar(found, target, false);
    if (r != te_incompatible) return r;
  }
  return rating;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation and destruction.

tcallcandidates::tcallcandidates() = default;

// The caller owns the returned object. The argument chain is stored but stays the caller's, and it
// must outlive the rating and the reports, which walk it again.
tcallcandidates* tcallcandidates::create_for_call(tprocsym* routine_symbol, TSymtable* found_in_table,
                                                  tcallparanode* arguments, bool ignore_visibility,
                                                  bool allow_default_params, bool objc_id_call, bool unit_specified,
                                                  bool search_helpers, bool anonymous_inherited,
                                                  tspecializationcontext* specialization) {
  if (routine_symbol == nullptr) report_internal_error(200411015);
  auto* c = new tcallcandidates();
  c->routine_symbol = routine_symbol;
  c->found_in_table = found_in_table;
  c->arguments = arguments;
  c->ignored_routines = create<TKZObjectList>(false);
  try {
    c->build_candidate_list(ignore_visibility, allow_default_params, objc_id_call, unit_specified, search_helpers,
                            anonymous_inherited, specialization);
  } catch (...) {
    // The destructor copes with a half-built object, including a work list that is still there.
    free_object(c);
    throw;
  }
  return c;
}

// No symbol is known yet; the first one found during collection fills routine_symbol. Default
// parameters are not allowed, so a routine must have exactly as many parameters as the operator
// has operands.
tcallcandidates* tcallcandidates::create_for_operator(ttoken operator_token, tcallparanode* arguments) {
  auto* c = new tcallcandidates();
  c->operator_token = operator_token;
  c->arguments = arguments;
  c->ignored_routines = create<TKZObjectList>(false);
  try {
    c->build_candidate_list(false, false, false, false, false, false, nullptr);
  } catch (...) {
    free_object(c);
    throw;
  }
  return c;
}

tcallcandidates::~tcallcandidates() {
  free_object(ignored_routines);
  // A completed build has already freed this list and set it to nil. It is still present when the
  // build threw.
  free_object(work_list_);
  pcandidate c = candidates;
  while (c != nullptr) {
    pcandidate next = c->next;
    tprocdef* routine = c->routine;
    // Only a specialisation made for this decision and entered in no table
    // is the list's own; one in a table belongs to it.
    if (routine != nullptr && routine->owner == nullptr && routine->is_nested_generic_specialization() &&
        !routine->has_index()) {
      // The symbol's overload list also points to the specialisation and would be left with a dead
      // pointer.
      if (routine->routine_symbol != nullptr) routine->routine_symbol->overloads->extract_pointer(routine);
      free_object(routine);
    }
    delete c;
    c = next;
  }
}

// ---------------------------------------------------------------------------
// Collecting the candidates.

void tcallcandidates::build_candidate_list(bool ignore_visibility, bool allow_default_params, bool objc_id_call,
                                           bool unit_specified, bool search_helpers, bool anonymous_inherited,
                                           tspecializationcontext* specialization) {
  candidates = nullptr;
  candidate_count = 0;
  // The collecting methods take their settings from these fields, so they have to be set before
  // any search starts.
  search_helpers_ = search_helpers;
  anonymous_inherited_ = anonymous_inherited;
  objc_id_call_ = objc_id_call;
  specialization_ = specialization;
  work_list_ = create<TKZObjectList>(false);

  // The structure from which visibility is judged.
  visibility_context_ = nullptr;
  // Calls through a `with` block have a table of their own kind, whose owner is the record or
  // object behind it.
  TSymtable* t = found_in_table;
  TDefEntry* owner_def = nullptr;
  if (is_record_or_object_table(t))
    owner_def = t->owning_def;
  else if (t != nullptr && t->table_kind == withsymtable && is_record_or_object(t->owning_def))
    owner_def = t->owning_def;
  if (owner_def != nullptr && owner_def->owner != nullptr) {
    TSymtable* declared_in = owner_def->owner;
    const TSymtabletype k = declared_in->table_kind;
    // The type serves as the viewpoint when it is declared in the module being compiled. Otherwise
    // the structure around the current code is used.
    if ((k == globalsymtable || k == staticsymtable || k == ObjectSymtable || k == recordsymtable) &&
        declared_in->is_in_current_module())
      visibility_context_ = static_cast<tdef*>(owner_def);
  }
  if (visibility_context_ == nullptr && lookup_current_structure != nullptr)
    visibility_context_ = lookup_current_structure();

  if (operator_token != NOTOKEN) {
    search_name_.assign_name(overloaded_operator_names[static_cast<std::size_t>(operator_token)].view());
    // Operators can be declared inside the record types of the operands. Two operands of the same
    // record type collect its routines twice; the parameter comparison below drops the repeats.
    for (tnode* p = arguments; p != nullptr; p = static_cast<tbinarynode*>(p)->right) {
      tdef* type = p->resultdef;
      if (type != nullptr && type->def_kind == recorddef) {
        auto* record = static_cast<tabstractrecorddef*>(type);
        if (record->member_table != nullptr && record->member_table->table_options.contains(sto_has_operator))
          collect_in_struct(record);
      }
    }
    // Operators of the enclosing scopes compete with those of the records, so this search runs in
    // any case.
    collect_in_scopes(false, false);
  } else {
    search_name_.assign_name(routine_symbol->lookup_name().view());
    TSymtable* home = routine_symbol->owner;
    // A method is looked up along its class, a plain routine along the scopes. A call on the
    // general Objective-C object type has no particular class and goes through the scopes too.
    if (is_record_or_object_table(home) && !objc_id_call && is_record_or_object(home->owning_def))
      collect_in_struct(static_cast<tabstractrecorddef*>(home->owning_def));
    else
      collect_in_scopes(objc_id_call, unit_specified);
  }

  argument_count = 0;
  bool has_variant = false;
  for (tnode* p = arguments; p != nullptr; p = static_cast<tbinarynode*>(p)->right) {
    ++argument_count;
    if (p->resultdef != nullptr && p->resultdef->def_kind == variantdef) has_variant = true;
  }
  // For an operator, variant conversions count solely when an operand is a variant. Otherwise a
  // variant operator could take operands of nearly any type.
  variants_allowed = operator_token == NOTOKEN || has_variant;

  // The list is in order of nearness, as the searches went outwards, and the hiding rule below
  // relies on that.
  for (std::int32_t i = 0; i < work_list_->item_count(); ++i) {
    auto* routine = static_cast<tprocdef*>(work_list_->item_at(i));
    bool accepted = routine->min_param_count <= argument_count;
    if (accepted) {
      // With default parameters, a routine with 1 to 3 parameters takes 2 arguments. Without them
      // the maximum must equal the argument count, so the same routine is refused.
      if (allow_default_params)
        accepted = routine->max_param_count >= argument_count || routine->routine_options.contains(po_varargs);
      else
        accepted = routine->max_param_count == argument_count;
    }
    if (accepted && !ignore_visibility) {
      tprocdef* judged = nullptr;
      // A fresh specialisation has no owner, so its generic is judged in its place. Any other
      // routine without an owner is refused.
      if (routine->is_nested_generic_specialization() && routine->owner == nullptr)
        judged = static_cast<tprocdef*>(routine->generic_def);
      else if (routine->owner != nullptr)
        judged = routine;
      if (judged == nullptr)
        accepted = false;
      else if (is_record_or_object_table(judged->owner))
        accepted = is_definition_visible_from(judged, visibility_context_);
    }
    if (accepted) {
      // A candidate added earlier (declared nearer) with the same parameters
      // hides this routine.
      tcompare_paras_options options{cpo_ignorehidden};
      // Compiler and runtime routines are compared under their own options, so that overloads
      // differing in finer points do not hide each other.
      if (routine->routine_options.contains(po_compilerproc)) options.include(cpo_compilerproc);
      if (routine->routine_options.contains(po_rtlproc)) options.include(cpo_rtlproc);
      for (pcandidate c = candidates; c != nullptr; c = c->next) {
        if (rate_parameter_lists(c->routine->parameters, routine->parameters, cp_value_equal_const, options) <
            te_equal)
          continue;
        // Objective-C methods are told apart by message name, so equal parameters alone do not
        // hide one.
        if (routine->routine_options.contains(po_objc) &&
            routine->objc_message_name() != c->routine->objc_message_name())
          continue;
        accepted = false;
        break;
      }
    }
    if (accepted) {
      add_candidate(routine);
    } else if (specialization != nullptr && !routine->has_index()) {
      // A specialisation made by this search and not wanted.
      tprocsym* sym = routine->routine_symbol;
      // The specialisation must leave its symbol's list before it is freed. Failing to find it
      // there means that the bookkeeping is broken.
      if (sym == nullptr || sym->overloads->extract_pointer(routine) != routine) report_internal_error(20150828);
      free_object(routine);
    }
  }

  // Runs after the filtering, because it looks for the nearest class that still has a candidate.
  prefer_nearest_class(routine_symbol != nullptr ? routine_symbol->owner : nullptr);
  free_and_nil(work_list_);
}

// Goes from the type to its ancestors and stops at the first level whose routine has no overload
// directive, since that one hides everything further out. At each level active helpers come before
// the type's own members.
void tcallcandidates::collect_in_struct(tabstractrecorddef* type) {
  tabstractrecorddef* extended = nullptr;
  bool in_extended = false;
  checking_duplicates_ = false;
  filter_inherited_ = anonymous_inherited_;
  // Answers whether routines were added. symbol_found is also set for a symbol of another kind
  // with that name, which adds nothing.
  auto lookup_in = [this](TSymtable* table, bool& symbol_found, bool& has_overload) -> bool {
    symbol_found = false;
    has_overload = false;
    if (table == nullptr) return false;
    auto* sym = static_cast<tsym*>(table->find_by_name(search_name_));
    if (sym == nullptr) return false;
    symbol_found = true;
    if (sym->sym_kind != procsym) return false;
    bool found = false;
    add_routines_of_symbol(static_cast<tprocsym*>(sym), has_overload, found);
    return found;
  };
  for (tabstractrecorddef* t = type; t != nullptr;) {
    bool symbol_found = false;
    bool has_overload = false;
    if (search_helpers_ &&
        (t->def_kind == recorddef ||
         (t->def_kind == objectdef && (static_cast<tobjectdef*>(t)->object_kind == odt_class ||
                                       static_cast<tobjectdef*>(t)->object_kind == odt_interfacecom ||
                                       static_cast<tobjectdef*>(t)->object_kind == odt_interfacecorba ||
                                       static_cast<tobjectdef*>(t)->object_kind == odt_dispinterface)))) {
      tobjectdef* helper = nullptr;
      if (find_active_helper_for_type(t, visibility_context_, helper)) {
        // The helper's ancestors are searched as well, as long as each routine found allows
        // overloads.
        for (tobjectdef* h = helper; h != nullptr; h = h->parent) {
          if (lookup_in(h->member_table, symbol_found, has_overload) && !has_overload) break;
        }
        if (symbol_found && !has_overload) goto done;
      }
    }
    if (lookup_in(t->member_table, symbol_found, has_overload) && !has_overload) goto done;
    if (t->def_kind == objectdef && static_cast<tobjectdef*>(t)->object_kind == odt_helper) {
      tdef* ext = static_cast<tobjectdef*>(t)->extended_def;
      // For a helper, the extended type is searched right after the helper itself and before the
      // helper's parent. `extended` is set once, so the parent helpers do not repeat this.
      if (ext != nullptr && extended == nullptr &&
          (ext->def_kind == recorddef ||
           (ext->def_kind == objectdef && (static_cast<tobjectdef*>(ext)->object_kind == odt_class ||
                                           static_cast<tobjectdef*>(ext)->object_kind == odt_interfacecom ||
                                           static_cast<tobjectdef*>(ext)->object_kind == odt_interfacecorba ||
                                           static_cast<tobjectdef*>(ext)->object_kind == odt_dispinterface)))) {
        extended = static_cast<tabstractrecorddef*>(ext);
        if (lookup_in(extended->member_table, symbol_found, has_overload) && !has_overload) goto done;
      }
    }
    t = t->def_kind == objectdef ? static_cast<tobjectdef*>(t)->parent : nullptr;
    // After the helper's own line ends, the walk continues with the extended type and its
    // ancestors. The extended type was searched before, hence the check for duplicates from here
    // on.
    if (t == nullptr && extended != nullptr && !in_extended) {
      t = extended;
      in_extended = true;
      checking_duplicates_ = true;
    }
  }
done:
  // These fields outlive the call and would otherwise influence the next search, such as the one
  // for a second record operand.
  checking_duplicates_ = false;
  filter_inherited_ = false;
}

// has_overload and found are set but not cleared here, so the caller has to start them as false.
// One routine with the overload directive is enough to keep the whole symbol open for further
// search.
void tcallcandidates::add_routines_of_symbol(tprocsym* symbol, bool& has_overload, bool& found) {
  // Needed for a bare `inherited`, which may reach just the routines that correspond to the
  // current one.
  tprocdef* current = filter_inherited_ && lookup_current_routine != nullptr ? lookup_current_routine() : nullptr;
  for (std::int32_t i = 0; i < symbol->overloads->item_count(); ++i) {
    auto* routine = static_cast<tprocdef*>(symbol->overloads->item_at(i));
    // On success the variable now points to the specialised routine, so all tests below judge that
    // one and not the generic.
    if (!specialize_if_generic(routine)) continue;
    if (routine->routine_options.contains(po_ignore_for_overload_resolution)) {
      // Set aside and not dropped: choose_best may put such a routine in the place of an equal
      // winner.
      ignored_routines->append(routine);
      continue;
    }
    if (filter_inherited_ && current != nullptr) {
      // A message handler corresponds by its message number or string, whatever its name suggests.
      // Other routines correspond by equal visible parameters.
      if (current->routine_options.contains(po_msgint)) {
        if (!routine->routine_options.contains(po_msgint) || routine->message_number != current->message_number)
          continue;
      } else if (current->routine_options.contains(po_msgstr)) {
        if (!routine->routine_options.contains(po_msgstr) || routine->message_string.is_nil() ||
            current->message_string.is_nil() ||
            routine->message_string.value() != current->message_string.value())
          continue;
      } else if (rate_parameter_lists(current->parameters, routine->parameters, cp_all,
                                      tcompare_paras_options{cpo_ignorehidden}) < te_equal) {
        continue;
      }
    }
    if (checking_duplicates_ && work_list_->find_index(routine) >= 0) continue;
    found = true;
    // An operator search starts without a symbol; the first one that yields a routine also
    // supplies the home table for the distance.
    if (routine_symbol == nullptr) routine_symbol = symbol;
    if (routine->routine_options.contains(po_overload)) has_overload = true;
    work_list_->append(routine);
  }
}

void tcallcandidates::collect_in_scopes(bool objc_id_call, bool unit_specified) {
  // The prefixed name leads to a symbol that gathers methods of this name across classes.
  if (objc_id_call) search_name_.assign_name(std::string("CH$") + std::string(routine_symbol->lookup_name().view()));
  checking_duplicates_ = false;
  filter_inherited_ = false;
  // The walk starts at the table the caller found the name in; a table that
  // is not on the stack is searched alone.
  TSymtablestackitem* item = symtable_stack != nullptr ? symtable_stack->top : nullptr;
  TSymtablestackitem alone{found_in_table, nullptr};
  if (found_in_table != nullptr) {
    while (item != nullptr && item->symtable != found_in_table) item = item->next;
    if (item == nullptr) item = &alone;
  }
  const bool unit_walk = unit_specified && found_in_table != nullptr &&
                         (found_in_table->table_kind == globalsymtable || found_in_table->table_kind == staticsymtable);
  for (; item != nullptr; item = item->next) {
    TSymtable* table = item->symtable;
    // With a unit name given, the search ends where the tables of another module begin.
    if (unit_walk && table->module_id != found_in_table->module_id) break;
    const TSymtabletype k = table->table_kind;
    // Tables of records, objects and `with` blocks are passed over; members are the business of
    // collect_in_struct.
    if (k != globalsymtable && k != staticsymtable && k != localsymtable) continue;
    // The flag spares the lookup in tables that declare no operators.
    if (operator_token != NOTOKEN && !table->table_options.contains(sto_has_operator)) continue;
    auto* sym = static_cast<tsym*>(table->find_by_name(search_name_));
    if (sym == nullptr || sym->sym_kind != procsym) continue;
    bool has_overload = false;
    bool found = false;
    add_routines_of_symbol(static_cast<tprocsym*>(sym), has_overload, found);
    // A routine without the overload directive hides those of outer scopes. The general
    // Objective-C call needs the methods of all classes and goes on.
    if (!has_overload && !objc_id_call) break;
  }
}

bool tcallcandidates::specialize_if_generic(tprocdef*& routine) {
  if (specialization_ == nullptr) return true;
  if (!routine->options.contains(df_generic)) report_internal_error(2015060301);
  // Unsuitable type arguments merely rule this overload out; another overload of the same name may
  // still accept them.
  if (!check_generic_constraints(routine, specialization_->type_arguments, specialization_->positions)) return false;
  tdef* made = build_specialization(specialization_, routine, false, shortstring());
  if (made != nullptr && made->def_kind == procdef) {
    routine = static_cast<tprocdef*>(made);
    return true;
  }
  // After a failed specialisation the generic routine itself stays in the search.
  if (made != nullptr && made->def_kind == errordef) return true;
  report_internal_error(2015070303);
}

pcandidate tcallcandidates::add_candidate(tprocdef* routine) {
  // The braces zero all counters, the distance and the rejection mark.
  auto* c = new tcandidate{};
  c->routine = routine;
  // New candidates go to the front, so the finished list runs from the farthest to the nearest.
  c->next = candidates;
  candidates = c;
  ++candidate_count;
  std::int32_t i = routine->parameters->item_count() - 1;
  if (!routine->routine_options.contains(po_varargs)) {
    i = skip_hidden_backwards(routine, i);
    // The trailing parameters that take their default values are skipped.
    std::int32_t defaults = static_cast<std::int32_t>(routine->max_param_count) - argument_count;
    for (; defaults > 0; --defaults) {
      if (i < 0) report_internal_error(200401141);
      i = skip_hidden_backwards(routine, i - 1);
    }
  }
  // For varargs this is simply the last parameter; rate_candidates decides how long it stays
  // there.
  c->start_param_index = i;
  return c;
}

void tcallcandidates::prefer_nearest_class(TSymtable* table) {
  if (table != nullptr && table->table_kind == ObjectSymtable) {
    if (!objc_id_call_) {
      auto holds_candidate = [this](const TSymtable* t) {
        for (pcandidate c = candidates; c != nullptr; c = c->next)
          if (c->routine->owner == t) return true;
        return false;
      };
      // Climbs to the first class that declares a candidate. If a call on C finds routines in its
      // parent B and in B's parent A, those of B keep their distance and those of A get 1 more.
      while (!holds_candidate(table)) {
        if (table->owning_def == nullptr || table->owning_def->def_kind != objectdef)
          report_internal_error(201605301);
        tobjectdef* parent = static_cast<tobjectdef*>(table->owning_def)->parent;
        // No class on the way holds a candidate, so all of them get the same addition and the
        // order does not change.
        if (parent == nullptr) break;
        table = parent->member_table;
      }
    } else {
      if (table->owning_def == nullptr) report_internal_error(201605301);
      // Here the scope that declares the class is the measure, because the candidates were
      // collected from scopes.
      table = table->owning_def->owner;
    }
  }
  for (pcandidate c = candidates; c != nullptr; c = c->next)
    if (c->routine->owner != table) c->distance += 1.0;
}

// ---------------------------------------------------------------------------
// Rating.

namespace {

// The rating of argument type a against formal type f of the parameter.
tequaltype rate_argument(tcandidate* c, tparavarsym* para, tdef* a, tnode* expression, bool extra_vararg,
                         tcompare_defs_options options) {
  tdef* f = para->var_def;
  tprocdef* routine = c->routine;
  // Arguments beyond the declared parameters have no type to be measured against. Open lists are
  // excepted, since they still need a proper rating.
  if (extra_vararg && !is_array_of_const_type(a) && !is_array_constructor_type(a)) return te_equal;
  if (a == f) return te_exact;
  const bool by_value = !is_var_or_out(para);
  if (by_value && is_integer_type(a) && is_integer_type(f) && range_fits_within(a, f)) {
    const double low_a = constexprint_to_double(ordinal_type_low_bound(a));
    const double high_a = constexprint_to_double(ordinal_type_high_bound(a));
    const double low_f = constexprint_to_double(ordinal_type_low_bound(f));
    const double high_f = constexprint_to_double(ordinal_type_high_bound(f));
    // The distance is how much wider the parameter's range is. For 0..255 passed to 0..65535 it is
    // 0 + 65280 = 65280.
    c->distance += std::fabs(low_a - low_f) + std::fabs(high_f - high_a);
    // Passing 0..255 to -32768..32767 gives 32768 + 32512 = 65280, the same as for 0..65535. The
    // smallest possible step up breaks the tie in favour of the parameter with the same
    // signedness.
    if (is_signed_type(a) != is_signed_type(f))
      c->distance = next_double_toward(c->distance, std::numeric_limits<double>::infinity());
    return te_equal;
  }
  if (by_value && float_width(a) != 0 && float_width(f) != 0) {
    const std::int32_t wa = float_width(a);
    const std::int32_t wf = float_width(f);
    // Widening costs the difference and narrowing 16 times as much. From s64real, s80real costs 2
    // and s32real costs 16, so the wider type wins.
    c->distance += wa <= wf ? wf - wa : (wa - wf) * 16;
    return te_equal;
  }
  if (by_value && a->def_kind == objectdef && f->def_kind == objectdef &&
      static_cast<tobjectdef*>(a)->object_kind == static_cast<tobjectdef*>(f)->object_kind &&
      type_derives_from(a, f)) {
    tobjectdef* target = resolve_formal_class(static_cast<tobjectdef*>(f), false);
    // Each step up to the parameter's class adds 1, so the nearest ancestor is preferred: a
    // grandchild passed for its grandparent costs 2. Formal classes are resolved first so that
    // both sides of the comparison mean the same definition.
    for (tobjectdef* step = resolve_formal_class(static_cast<tobjectdef*>(a), false);
         step != nullptr && step != target; step = step->parent)
      c->distance += 1.0;
    return te_convert_l1;
  }
  tconverttype conversion = tc_none;
  tprocdef* operator_routine = nullptr;
  if (f->def_kind == setdef && is_array_constructor_type(a)) {
    // The conversion rewrites the tree, and other candidates may want the same brackets as an
    // array, so it works on a copy.
    tnode* copy = copy_node_tree(expression);
    tequaltype r = te_incompatible;
    try {
      convert_array_constructor_to_set(copy);
      r = rate_type_conversion_full(copy->resultdef, f, copy->nodetype, conversion, operator_routine, options);
    } catch (...) {
      delete copy;
      throw;
    }
    delete copy;
    return r;
  }
  if (is_open_array_type(f) && is_class_like_object_kind(static_cast<tarraydef*>(f)->element_def) &&
      is_array_constructor_type(a) && expression->nodetype == arrayconstructorn &&
      static_cast<tbinarynode*>(expression)->left != nullptr) {
    tdef* element_type = static_cast<tarraydef*>(f)->element_def;
    // Each element has to fit the class type on its own. A range has no meaning for classes and
    // rules the candidate out.
    return worst_element_rating(expression, [&](tnode* element) {
      return element->nodetype == arrayconstructorrangen
                 ? te_incompatible
                 : rate_type_conversion_full(element->resultdef, element_type, element->nodetype, conversion,
                                             operator_routine, options);
    });
  }
  // A by-reference string with another code page is accepted, but not as a perfect match. Compiler
  // and runtime routines go on to the general comparison.
  if (!by_value && is_ansistring_type(a) && is_ansistring_type(f) &&
      static_cast<tstringdef*>(a)->code_page != static_cast<tstringdef*>(f)->code_page &&
      !routine->routine_options.contains(po_compilerproc) && !routine->routine_options.contains(po_rtlproc))
    return te_convert_l1;
  tequaltype r = rate_type_conversion_full(a, f, expression->nodetype, conversion, operator_routine, options);
  // The special rules are asked when the general comparison gave less than te_equal, so they do
  // not worsen a good match.
  if (r < te_equal) {
    if (!by_value)
      r = rate_var_param_fallback(a, f, expression);
    else
      r = rate_value_param_fallback(r, expression, f);
  }
  return r;
}

}  // namespace

// Fills the counters and distances that choose_best compares. Arguments and parameters are both
// walked from last to first, and each argument raises one counter or rejects the candidate. It
// must run once per object, since the counters are added to and not reset.
void tcallcandidates::rate_candidates() {
  tcompare_defs_options options{cdo_check_operator};
  if (variants_allowed) options.include(cdo_allow_variant);
  for (pcandidate c = candidates; c != nullptr; c = c->next) {
    tprocdef* routine = c->routine;
    const bool varargs = routine->routine_options.contains(po_varargs);
    std::int32_t i = skip_hidden_backwards(routine, c->start_param_index);
    std::int32_t n = argument_count;
    auto* pt = arguments;
    while (pt != nullptr && i >= 0) {
      tparavarsym* para = routine->parameter_at(i);
      if (pt->resultdef == nullptr) report_internal_error(200212091);
      // n is the number of the current argument counted from the left, so this is true for
      // arguments past the required parameters of a varargs routine.
      const bool extra_vararg = varargs && n > routine->min_param_count;
      if (para->var_def == nullptr && !extra_vararg) report_internal_error(200212092);
      tdef* f = para->var_def;
      tnode* expression = pt->left;
      tnode* copy = nullptr;
      tdef* a = pt->resultdef;
      tequaltype r;
      try {
        // A procedure variable that needs no arguments may stand for its result.
        if (f != nullptr && expression != nullptr && expression->resultdef != nullptr &&
            expression->resultdef->def_kind == procvardef && f->def_kind != formaldef &&
            f->def_kind != procvardef &&
            static_cast<tabstractprocdef*>(expression->resultdef)->min_param_count == 0 &&
            (candidate_count == 1 ||
             types_are_equal(static_cast<tabstractprocdef*>(expression->resultdef)->result_def, f))) {
          // The call is made on a copy, because another candidate may want the procedure variable
          // itself.
          copy = copy_node_tree(expression);
          convert_procvar_to_call(copy, false);
          expression = copy;
          a = copy->resultdef;
        }
        // A routine name passed for a procedure-variable parameter means the
        // overload that fits the parameter's type.
        if (f != nullptr && f->def_kind == procvardef && expression != nullptr && expression->nodetype == loadn &&
            expression->resultdef != nullptr && expression->resultdef->def_kind == procdef) {
          auto* load = static_cast<tloadnode*>(expression);
          if (load->symbol != nullptr && load->symbol->sym_kind == procsym) {
            tdef* match = static_cast<tprocsym*>(load->symbol)->find_procvar_match(f);
            if (match != nullptr) {
              // This changes the load node to the matching overload, so the argument's type below
              // has to follow. If the node belongs to the copy, the original argument keeps its
              // type.
              set_routine_load_definition(load, static_cast<tprocdef*>(match));
              a = load->resultdef;
              if (copy == nullptr) pt->resultdef = a;
            }
          }
        }
        if (f == nullptr) {
          r = te_equal;
        } else {
          r = rate_argument(c, para, a, expression, extra_vararg, options);
          // A `univ` parameter accepts any type of the same size, but at a poor level, so that a
          // proper conversion in another overload wins.
          if (r == te_incompatible && para->univ_para && has_compile_time_size(a) && a->byte_size() == f->byte_size())
            r = te_convert_l5;
        }
      } catch (...) {
        delete copy;
        throw;
      }
      if (copy != nullptr) {
        // Calling the procedure variable is a small conversion, so a candidate that takes the
        // variable itself as an exact match stays ahead.
        if (r == te_exact) r = te_equal;
        delete copy;
      }
      switch (r) {
        case te_exact: ++c->rated_exact; break;
        case te_equal: ++c->rated_equal; break;
        case te_convert_l1: ++c->rated_l1; break;
        case te_convert_l2: ++c->rated_l2; break;
        case te_convert_l3: ++c->rated_l3; break;
        case te_convert_l4: ++c->rated_l4; break;
        case te_convert_l5: ++c->rated_l5; break;
        case te_convert_l6: ++c->rated_l6; break;
        case te_convert_operator: ++c->rated_operator; break;
        case te_incompatible:
          c->rejected = true;
          // Both positions are kept for report_wrong_argument, which has no other way to find the
          // argument that failed.
          c->failed_param_index = i;
          c->failed_arg_number = static_cast<std::uint16_t>(n);
          break;
        default:
          report_internal_error(200212072);
      }
      if (c->rejected) break;
      // The last parameter stays in place for the surplus arguments. With 1 parameter and 3
      // arguments, arguments 3 and 2 leave the index alone, and argument 1 is then rated against
      // that parameter.
      if (!(varargs && n > routine->max_param_count)) i = skip_hidden_backwards(routine, i - 1);
      pt = static_cast<tcallparanode*>(pt->right);
      --n;
    }
    // A candidate with a suitable parameter count must use up arguments and parameters together;
    // anything left over means that the counts were wrong.
    if (!c->rejected && (pt != nullptr || skip_hidden_backwards(routine, i) >= 0 || n != 0))
      report_internal_error(200212141);
  }
}

// ---------------------------------------------------------------------------
// Choosing.

std::int32_t tcallcandidates::choose_best(tprocdef*& best, bool single_variant) {
  // Returns the number of equally good candidates: 0 when none fits, 1 for a clear choice. Losers
  // are marked as rejected on the way, so afterwards the unmarked candidates are exactly the tied
  // ones.
  best = nullptr;
  pcandidate winner = candidates;
  if (winner == nullptr) return 0;
  std::int32_t count = winner->rejected ? 0 : 1;
  for (pcandidate c = winner->next; c != nullptr; c = c->next) {
    const std::int32_t result = single_variant ? compare_single_variant(c, winner) : compare_candidates(c, winner);
    if (result < 0) {
      // Marking the loser also keeps it out of the later list of ambiguous candidates.
      c->rejected = true;
    } else if (result == 0) {
      if (!c->rejected) ++count;
    } else {
      // The old winner goes, together with everything before c that tied with it.
      for (pcandidate lost = winner; lost != c; lost = lost->next) lost->rejected = true;
      winner = c;
      // The variant comparison ignores rejections: a rejected candidate
      // that wins it is still no fitting one.
      count = c->rejected ? 0 : 1;
    }
  }
  // Set even when the count is 0, so a caller has to look at the count first.
  best = winner->routine;
  if (count == 1) {
    // A routine kept out of the resolution takes the place of the winner it
    // has the same signature as.
    for (std::int32_t i = 0; i < ignored_routines->item_count(); ++i) {
      auto* ignored = static_cast<tprocdef*>(ignored_routines->item_at(i));
      // An ignored routine from an ancestor of the winner's class must not displace the nearer
      // winner. The search ends there, as the list runs from near to far.
      if (ignored->owner_struct != nullptr && ignored->owner_struct != best->owner_struct &&
          best->owner_struct != nullptr && type_derives_from(best->owner_struct, ignored->owner_struct))
        break;
      if (ignored->routine_kind == best->routine_kind &&
          ignored->routine_options.contains(po_classmethod) == best->routine_options.contains(po_classmethod) &&
          ignored->routine_options.contains(po_methodpointer) == best->routine_options.contains(po_methodpointer) &&
          rate_parameter_lists(ignored->parameters, best->parameters, cp_all,
                               tcompare_paras_options{cpo_ignorehidden, cpo_openequalisexact, cpo_ignoreuniv}) ==
              te_exact) {
        best = ignored;
        break;
      }
    }
  }
  return count;
}

// ---------------------------------------------------------------------------
// Reporting.

void tcallcandidates::list_candidates(bool all) {
  // After choose_best, passing false lists just the candidates that tie.
  for (pcandidate c = candidates; c != nullptr; c = c->next)
    if (all || !c->rejected)
      emit_message1_at(c->routine->declaration_pos, sym_h_found_declaration,
                       c->routine->describe_routine_short(false).view());
}

// Needs a rating that rejected the first candidate in the list; that candidate alone is explained.
// Without a recorded failure the number is 0, no argument matches, and the internal error follows.
void tcallcandidates::report_wrong_argument() {
  pcandidate c = candidates;
  if (c == nullptr) report_internal_error(200212094);
  auto* pt = arguments;
  std::int32_t n = argument_count;
  // The chain starts at the last argument, so the count runs down until it meets the recorded
  // number.
  while (pt != nullptr && n != c->failed_arg_number) {
    pt = static_cast<tcallparanode*>(pt->right);
    --n;
  }
  if (pt == nullptr) report_internal_error(200212094);
  tparavarsym* para = c->routine->parameter_at(c->failed_param_index);
  tnode* expression = pt->left != nullptr ? pt->left : pt;
  tdef* a = pt->resultdef;
  tdef* f = para->var_def;
  const std::string number = std::to_string(c->failed_arg_number);
  const shortstring got = type_name_for_message(a, f);
  const shortstring expected = type_name_for_message(f, a);
  if (!is_var_or_out(para)) {
    emit_message3_at_guarded(expression->pos, type_e_incompatible_type_arg_no, number, got.view(), expected.view());
    return;
  }
  // The types would convert, so the trouble lies in the argument itself: a by-reference parameter
  // needs something that can be assigned to, and an expression such as a + 1 cannot.
  if (rate_implicit_conversion(a, f, expression->nodetype) != te_incompatible &&
      !is_valid_assignment_target(expression, true)) {
    // The assignability check has given its reason; without one the
    // general message stands.
    emit_message_at_guarded(expression->pos, type_e_variable_identifier_expected);
    return;
  }
  // Here either the types do not fit, or they would convert but a by-reference parameter does not
  // accept the conversion.
  emit_message3_at_guarded(expression->pos, parser_e_call_var_arg_no, number, got.view(), expected.view());
}

}  // namespace qxc
