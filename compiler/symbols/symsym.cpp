// The stored-symbol base with the common head of symbol entries, labels,
// units, program parameters, namespaces, routines, properties, the error
// symbol and the hints of symbols.
#include "symbols/symsym.h"

#include <cstring>

#include "codegen/parabase.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

tnamespacesym* construct_namespacesym(const shortstring& name) { return create<tnamespacesym>(name); }
tnamespacesym* load_namespacesym(Tcompilerqxufile& f) { return create<tnamespacesym>(f); }
tlabelsym* construct_labelsym(const shortstring& name) { return create<tlabelsym>(name); }
tlabelsym* load_labelsym(Tcompilerqxufile& f) { return create<tlabelsym>(f); }
tunitsym* construct_unitsym(const shortstring& name, TObject* module) { return create<tunitsym>(name, module); }
tunitsym* load_unitsym(Tcompilerqxufile& f) { return create<tunitsym>(f); }
tprogramparasym* construct_programparasym(const shortstring& name, std::int32_t number) {
  return create<tprogramparasym>(name, number);
}
tprocsym* construct_procsym(const shortstring& name) { return create<tprocsym>(name); }
tprocsym* load_procsym(Tcompilerqxufile& f) { return create<tprocsym>(f); }
tpropertysym* construct_propertysym(const shortstring& name) { return create<tpropertysym>(name); }
tpropertysym* load_propertysym(Tcompilerqxufile& f) { return create<tpropertysym>(f); }

// These two tests know the ASCII letters only and do not depend on a locale; an accented letter is
// neither upper nor lower for them.
bool is_upper_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }

// The routine definitions of a routine symbol.
tprocdef* overload_at(const TKZObjectList* overloads, std::int32_t i) {
  return static_cast<tprocdef*>(overloads->item_at(i));
}

}  // namespace

// Each record ties a symbol class to the functions that make such a symbol by name and load it
// from a unit file. The pointer after it can be set to another record, so code that constructs
// through the pointer gets the symbols of whichever record is installed.
const tnamespacesym_class tnamespacesym_record{tnamespacesym::static_class(), construct_namespacesym,
                                               load_namespacesym};
const tnamespacesym_class* tnamespacesymclass = &tnamespacesym_record;
const tlabelsym_class tlabelsym_record{tlabelsym::static_class(), construct_labelsym, load_labelsym};
const tlabelsym_class* tlabelsymclass = &tlabelsym_record;
const tunitsym_class tunitsym_record{tunitsym::static_class(), construct_unitsym, load_unitsym};
const tunitsym_class* tunitsymclass = &tunitsym_record;
// This record has no load function, as program parameters are not stored in unit files.
const tprogramparasym_class tprogramparasym_record{tprogramparasym::static_class(), construct_programparasym};
const tprogramparasym_class* tprogramparasymclass = &tprogramparasym_record;
const tprocsym_class tprocsym_record{tprocsym::static_class(), construct_procsym, load_procsym};
const tprocsym_class* tprocsymclass = &tprocsym_record;
const tpropertysym_class tpropertysym_record{tpropertysym::static_class(), construct_propertysym, load_propertysym};
const tpropertysym_class* tpropertysymclass = &tpropertysym_record;

// tlabelsym::assembler_name needs both hooks: the first makes the jump label, the second gives its
// name.
tmakejumplabelfunction make_symbol_jump_label = nullptr;
tjumplabelnamefunction symbol_jump_label_name = nullptr;
namespace {

// Checks the kinds before casting, so callers may pass any definition or null and get
// te_incompatible for whatever cannot be compared. The target must be a procedure variable type;
// the source may be a routine or itself a procedure variable type.
tequaltype rate_routine_against_procvar_type(tdef* routine, tdef* procvar_def) {
  if (routine == nullptr || procvar_def == nullptr || procvar_def->def_kind != procvardef ||
      (routine->def_kind != procdef && routine->def_kind != procvardef))
    return te_incompatible;
  return rate_routine_against_procvar(static_cast<tabstractprocdef*>(routine),
                                      static_cast<tabstractprocdef*>(procvar_def), false);
}

// Whether an operator may be used here: not when it is declared in the
// implementation of another module.
bool operator_visible(tprocdef* def) {
  return def->owner == nullptr || def->owner->table_kind != staticsymtable || def->owner->is_in_current_module();
}

// Neither of two different types may be a distinct copy.
bool unique_mismatch(tdef* a, tdef* b) {
  return a != b && (a->options.contains(df_unique) || b->options.contains(df_unique));
}

// The rating of the single visible parameter of an operator against the
// source type; incompatible unless there is exactly one.
tequaltype rate_single_parameter(tprocdef* def, tdef* from) {
  tparavarsym* only = nullptr;
  for (std::int32_t i = 0; def->parameters != nullptr && i < def->parameters->item_count(); ++i) {
    auto* p = static_cast<tparavarsym*>(def->parameters->item_at(i));
    if (p->var_options.contains(vo_is_hidden_para)) continue;
    // A second visible parameter rules the operator out at once, so a routine with two written
    // parameters is not rated by its first one.
    if (only != nullptr) return te_incompatible;
    only = p;
  }
  if (only == nullptr) return te_incompatible;
  // The conversion kind and the operator found are required outputs of the rating call; only the
  // rating itself is used here.
  tconverttype conversion = tc_not_possible;
  tprocdef* unused = nullptr;
  tequaltype r = rate_type_conversion_full(from, only->var_def, nothingn, conversion, unused, {});
  // An exact rating between a type and its distinct copy is lowered, because the operator searches
  // return at once on te_exact. Lowered, the overload stays a candidate and a later one that takes
  // the source type itself can still win.
  if (r == te_exact && unique_mismatch(only->var_def, from)) r = te_convert_l1;
  return r;
}

}  // namespace

// find_procvar_match rates through the first pointer, which may be replaced. The second is
// constant and keeps the default rating reachable for a replacement that wants to fall back on it.
// The third gives the member table of the parent, where the search goes on.
tprocvarratingfunction rate_routine_against_procvar_hook = rate_routine_against_procvar_type;
tprocvarratingfunction const default_procvar_rating = rate_routine_against_procvar_type;
tparentmembertablefunction parent_member_table_of = object_parent_member_table;

// ---------------------------------------------------------------------------
// Hints of symbols.

void emit_symbol_hints_at(const tsym* sym, const tsymoptions& options, const pshortstring& deprecation_message,
                          const tfileposinfo& pos) {
  if (sym == nullptr) report_internal_error(200602051);
  const std::string name = sym->source_name().str();
  if (options.contains(sp_hint_deprecated)) {
    // The longer message needs both the option and a text. If the option is set but the text is
    // nil, the plain deprecation hint is given instead.
    if (options.contains(sp_has_deprecated_msg) && !deprecation_message.is_nil())
      emit_message2_at(pos, sym_h_symbol_deprecated_with_message, name, deprecation_message.value().str());
    else
      emit_message1_at(pos, sym_h_symbol_deprecated, name);
  }
  // The hints do not exclude one another: a symbol marked both experimental and platform gets both
  // messages, in this order.
  if (options.contains(sp_hint_experimental)) emit_message1_at(pos, sym_h_symbol_experimental, name);
  if (options.contains(sp_hint_platform)) emit_message1_at(pos, sym_h_symbol_not_portable, name);
  if (options.contains(sp_hint_library)) emit_message1_at(pos, sym_h_symbol_belongs_library, name);
  if (options.contains(sp_hint_unimplemented)) emit_message1_at(pos, sym_h_symbol_not_implemented, name);
}

void emit_symbol_hints(const tsym* sym, const tsymoptions& options, const pshortstring& deprecation_message) {
  emit_symbol_hints_at(sym, options, deprecation_message, current_file_position);
}

// The companion lives in the same table as the parameter, under "high" followed by the parameter's
// lookup name, so X is looked for as highX. A parameter that is not in a table yet has no
// companion.
tsym* find_high_companion_symbol(const tsym* parameter) {
  if (parameter->owner == nullptr) return nullptr;
  return static_cast<tsym*>(parameter->owner->find_plain("high" + parameter->lookup_name()));
}

// ---------------------------------------------------------------------------
// tstoredsym

tstoredsym::tstoredsym(tsymtyp kind, Tcompilerqxufile& f) : tsym(kind, f.read_shortstring()) {
  // The fields are read in the order in which tstoredsym::write_to_unit_file writes them, the name
  // having been taken by the base constructor. A change to one side needs the same change on the
  // other.
  index = f.read_int32();
  if (tsymbolmodule* module = symbol_module()) {
    // The index comes from the file: one outside the symbol count that the
    // header announced means a damaged file.
    if (index < 0 || index >= module->symbols->item_count()) report_damaged_unit_file();
    // A second entry under an index already taken: a damaged file.
    if (module->symbols->item_at(index) != nullptr) report_damaged_unit_file();
    // A loaded symbol goes to the slot of its stored index instead of being appended, so its index
    // and its place in the module's list stay the same number. The slots must exist before the
    // first symbol is loaded.
    module->symbols->set_item_at(index, this);
  }
  file_pos = f.read_file_position();
  visibility = static_cast<tvisibility>(f.read_uint8());
  f.read_small_set(options);
  // The text is in the file only when the option is set; reading it regardless would shift
  // everything that follows in the entry.
  if (options.contains(sp_has_deprecated_msg)) deprecation_message = f.read_heap_shortstring();
}

void tstoredsym::write_to_unit_file(Tcompilerqxufile& f) {
  f.write_shortstring(source_name());
  f.write_int32(index);
  f.write_file_position(file_pos);
  f.write_uint8(visibility);
  // The guard lasts to the end of the function, so the options and the deprecation text are
  // written without counting towards the interface checksum. What is written above it is not
  // affected by the guard.
  tchecksumpause guard(f.count_interface_crc);
  f.write_small_set(options);
  // The loader expects a text whenever the option is set, so a nil message is written as an empty
  // string and not left out.
  if (options.contains(sp_has_deprecated_msg))
    f.write_shortstring(deprecation_message.is_nil() ? shortstring() : deprecation_message.value());
}

// Gives the symbol its index, which is its position in the current module's symbol list. A
// registered symbol returns early, as a second append would list it twice. Without a current
// module there is no list and the index becomes -1.
void tstoredsym::register_in_module() {
  if (is_registered()) return;
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) {
    index = -1;
    return;
  }
  index = module->symbols->append(this);
}

// The base has no references of its own to record. It makes sure the symbol has its index, which
// write_to_unit_file stores, so overriding methods call it first.
void tstoredsym::build_reference_records() { register_in_module(); }

// Closes the entry that the derived class has filled. The extra data of the target comes last, and
// the loading constructors match this by calling read_target_extra after their own fields.
void tstoredsym::write_entry_end(Tcompilerqxufile& f, std::uint8_t entry_number) {
  write_target_extra(f);
  f.complete_entry(entry_number);
}

// ---------------------------------------------------------------------------
// terrorsym

void terrorsym::register_in_module() { report_internal_error(2015101801); }

// ---------------------------------------------------------------------------
// tlabelsym

tlabelsym::tlabelsym(Tcompilerqxufile& f) : tstoredsym(labelsym, f) {
  // The entry does not carry this flag, so a label that comes from a unit file is simply taken as
  // used.
  used = true;
  read_target_extra(f);
}

void tlabelsym::write_to_unit_file(Tcompilerqxufile& f) {
  // A label in the interface table is reported before anything is written, so no half-finished
  // entry is left in the file.
  if (owner != nullptr && owner->table_kind == globalsymtable) {
    emit_message(sym_e_illegal_label_declaration);
    return;
  }
  tstoredsym::write_to_unit_file(f);
  write_entry_end(f, iblabelsym);
}

// The jump label is made at the first request and kept, so later calls give the same name. The
// value of nonlocal is read at that moment, so setting it after the first call has no effect on
// the label.
shortstring tlabelsym::assembler_name() {
  if (make_symbol_jump_label == nullptr || symbol_jump_label_name == nullptr) report_internal_error(200204171);
  if (asm_label == nullptr) asm_label = make_symbol_jump_label(nonlocal);
  if (asm_label == nullptr) report_internal_error(200204171);
  return symbol_jump_label_name(asm_label);
}

// ---------------------------------------------------------------------------
// tunitsym

tunitsym::tunitsym(Tcompilerqxufile& f) : tstoredsym(unitsym, f) { read_target_extra(f); }

void tunitsym::write_to_unit_file(Tcompilerqxufile& f) {
  tstoredsym::write_to_unit_file(f);
  write_entry_end(f, ibunitsym);
}

// ---------------------------------------------------------------------------
// tprogramparasym

tprogramparasym::tprogramparasym(Tcompilerqxufile& f) : tstoredsym(programparasym, shortstring()) {
  (void)f;
  // Program parameters have no entry in unit files, so loading one is an internal error. The base
  // is built with an empty name so that nothing is read from the file first.
  report_internal_error(2015050102);
}

void tprogramparasym::write_to_unit_file(Tcompilerqxufile& /*f*/) { report_internal_error(2015050101); }

// ---------------------------------------------------------------------------
// tnamespacesym

tnamespacesym::tnamespacesym(Tcompilerqxufile& f) : tstoredsym(namespacesym, f) {
  // Only the reference is known at this point. The linked symbol itself is filled in by
  // resolve_reference_records, and linked_sym must not be relied on before that.
  linked_sym_ref = f.read_reference();
  read_target_extra(f);
}

void tnamespacesym::write_to_unit_file(Tcompilerqxufile& f) {
  tstoredsym::write_to_unit_file(f);
  f.write_reference(linked_sym_ref);
  write_entry_end(f, ibnamespacesym);
}

void tnamespacesym::build_reference_records() {
  tstoredsym::build_reference_records();
  // This has to run before the symbol is written, because write_to_unit_file stores linked_sym_ref
  // and does not look at linked_sym.
  linked_sym_ref.record_target(linked_sym);
}

void tnamespacesym::resolve_reference_records() {
  linked_sym = resolve_reference<tsym>(linked_sym_ref);
}

// ---------------------------------------------------------------------------
// tprocsym

shortstring lower_routine_name_start(const shortstring& name) {
  // Positions count from 1, and p ends as the first position that keeps its case. WriteLn stops at
  // p = 2 and becomes writeLn. In HTTPServer the capitals run through position 5, p reaches 6 and
  // steps back to 5, which gives httpServer. ID runs to the end and becomes id.
  const int length = name.length();
  int p = 2;
  while (p <= length && is_upper_letter(name[p])) ++p;
  // When a lower-case letter follows a run of capitals, the last capital starts the next word and
  // keeps its case. For a run that ends at a digit or at the end of the name nothing is given
  // back, so IO2 becomes io2.
  if (p > 2 && p <= length && is_lower_letter(name[p])) --p;
  return lowercase_shortstring(name.substr(1, p - 1)) + name.substr(p, length - p + 1);
}

namespace {

shortstring routine_symbol_name(const shortstring& name) {
  // Only a symbol made by name passes through here. One loaded from a unit file keeps the name
  // stored there, whatever the switch says now. An empty name is returned as it is, since it has
  // no first letter to lower.
  if (name.empty() || !current_settings.target_switches.contains(ts_lowercase_proc_start)) return name;
  return lower_routine_name_start(name);
}

}  // namespace

tprocsym::tprocsym(const shortstring& name) : tstoredsym(procsym, routine_symbol_name(name)) {
  // The list does not own the routine definitions, so destroying the symbol leaves them alone.
  overloads = create<TKZObjectList>(false);
}

// After loading, the symbol knows its overloads only as references; the overload list stays empty
// until resolve_reference_records fills it.
tprocsym::tprocsym(Tcompilerqxufile& f) : tstoredsym(procsym, f) {
  overloads = create<TKZObjectList>(false);
  const std::uint16_t count = f.read_uint16();
  overload_refs = new std::vector<tderef>();
  overload_refs->reserve(count);
  // Stops at the first read error, so a wrong count from a damaged file does not pile up useless
  // references.
  for (std::uint16_t i = 0; i < count && !f.error; ++i) overload_refs->push_back(f.read_reference());
  read_target_extra(f);
}

tprocsym::~tprocsym() {
  free_and_nil(overloads);
  delete overload_refs;
}

void tprocsym::write_to_unit_file(Tcompilerqxufile& f) {
  // The references exist only after loading or after build_reference_records. Writing without
  // either would lose the overloads, so it is an internal error.
  if (overload_refs == nullptr) report_internal_error(2013121801);
  tstoredsym::write_to_unit_file(f);
  f.write_uint16(static_cast<std::uint16_t>(overload_refs->size()));
  for (const tderef& ref : *overload_refs) f.write_reference(ref);
  write_entry_end(f, ibprocsym);
}

void tprocsym::build_reference_records() {
  tstoredsym::build_reference_records();
  // An existing list is emptied and built anew, so repeated calls do not enter an overload twice.
  if (overload_refs == nullptr)
    overload_refs = new std::vector<tderef>();
  else
    overload_refs->clear();
  for (std::int32_t i = 0; i < overloads->item_count(); ++i) {
    tprocdef* def = overload_at(overloads, i);
    // The overload list may also hold routines that belong to another table. Only those from the
    // symbol's own table are recorded, so the others are not stored with this symbol.
    if (def->owner != owner) continue;
    tderef ref;
    ref.record_target(def);
    overload_refs->push_back(ref);
  }
}

void tprocsym::resolve_reference_records() {
  // Rebuilds the overload list from the references. It is cleared first, so a second call does not
  // double it, and it keeps the stored order, which matters because several searches below return
  // the first match.
  if (overload_refs == nullptr) report_internal_error(200611031);
  overloads->clear_all();
  for (const tderef& ref : *overload_refs) overloads->append(resolve_reference<tprocdef>(ref));
}

void tprocsym::check_forward_bodies() {
  for (std::int32_t i = 0; i < overloads->item_count(); ++i) {
    tprocdef* def = overload_at(overloads, i);
    // Only routines of the symbol's own table are judged here; overloads that come from elsewhere
    // are passed over.
    if (def->owner != owner || !def->is_forward_declared()) continue;
    // In this mode a routine without a body may count as external. It then gets the target's C
    // prefix and its source name as assembler name, so with the prefix _ a routine Foo becomes
    // _Foo. It earns a warning instead of an error, and none when the unit ends after its
    // interface.
    if (current_settings.mode_switches.contains(m_mac) && def->may_assume_external()) {
      def->assign_assembler_name(target_system.c_prefix.str() + source_name().str());
      tsymbolmodule* module = symbol_module();
      if (module == nullptr || !module->ends_after_interface())
        emit_message1_at(def->declaration_pos, sym_w_forward_declaration_not_resolved,
                         def->describe_routine_short(false).str());
    } else {
      emit_message1_at(def->declaration_pos, sym_e_forward_declaration_not_solved,
                       def->describe_routine_short(false).str());
    }
    // Clearing the flag after the message keeps a later call from reporting the same routine
    // again.
    def->set_forward_declared(false);
  }
}

// Each overload other than the excepted one is reported at its own declaration. With null nothing
// is left out.
void tprocsym::report_other_declarations(const tdef* except) {
  for (std::int32_t i = 0; i < overloads->item_count(); ++i) {
    tprocdef* def = overload_at(overloads, i);
    if (def == except) continue;
    emit_message1_at(def->declaration_pos, sym_e_found_declaration, def->describe_routine_short(false).str());
  }
}

tdef* tprocsym::find_routine_with_options(const tprocoptions& wanted) {
  for (std::int32_t i = 0; i < overloads->item_count(); ++i) {
    tprocdef* def = overload_at(overloads, i);
    // The difference is empty when the routine has all the wanted options; extra ones do not
    // matter. Wanting virtual and abstract accepts a routine that also has overload, but not one
    // that is only virtual. An empty wanted set matches the first overload.
    if ((wanted - def->routine_options).empty()) return def;
  }
  return nullptr;
}

tprocdef* tprocsym::find_routine_of_kind(tproctypeoption kind) {
  for (std::int32_t i = 0; i < overloads->item_count(); ++i) {
    tprocdef* def = overload_at(overloads, i);
    if (def->routine_kind == kind) return def;
  }
  return nullptr;
}

tprocdef* tprocsym::routine_matches(tprocdef* def, tparalist* parameters, tdef* result,
                                    tcompare_paras_options options) {
  // One threshold serves both the result and the parameters: normally they must be at least equal,
  // and with cpo_allowconvert a conversion through an operator is enough. A null result means that
  // the caller does not care about the result type.
  const tequaltype least = options.contains(cpo_allowconvert) ? te_convert_operator : te_equal;
  if (result != nullptr && rate_implicit_conversion(result, def->result_def, nothingn) < least) return nullptr;
  if (rate_parameter_lists(parameters, def->parameters, cp_value_equal_const, options) < least) return nullptr;
  return def;
}

tprocdef* tprocsym::find_matching_routine(tparalist* parameters, tdef* result, tcompare_paras_options options) {
  // The first overload that passes routine_matches is taken; later ones are not compared to see
  // whether they would fit better.
  for (std::int32_t i = 0; i < overloads->item_count(); ++i)
    if (tprocdef* def = routine_matches(overload_at(overloads, i), parameters, result, options)) return def;
  return nullptr;
}

tprocdef* tprocsym::find_matching_routine_of_kind(tproctypeoption kind, tparalist* parameters, tdef* result,
                                                  tcompare_paras_options options) {
  for (std::int32_t i = 0; i < overloads->item_count(); ++i) {
    tprocdef* def = overload_at(overloads, i);
    // The kind is tested first, which spares the rating of the parameters for overloads that could
    // not be returned anyway.
    if (def->routine_kind == kind && routine_matches(def, parameters, result, options) != nullptr) return def;
  }
  return nullptr;
}

tprocdef* tprocsym::find_conversion_operator(tdef* from, tdef* to, tequaltype& rating, bool explicit_conversion) {
  rating = te_incompatible;
  // True for an implicit conversion to a short string with a maximum length other than 255. For
  // such a target, results of other lengths are admitted as well, so more than one operator may
  // fit and the choice can be ambiguous.
  const bool short_target =
      !explicit_conversion && is_shortstring_type(to) && static_cast<tstringdef*>(to)->max_length != 255;
  std::int32_t short_candidates = 0;
  tprocdef* best = nullptr;
  for (std::int32_t i = 0; i < overloads->item_count(); ++i) {
    tprocdef* def = overload_at(overloads, i);
    if (!operator_visible(def) || def->result_def == nullptr) continue;
    tdef* result = def->result_def;
    // The result must be the target type itself, except that an implicit conversion lets any short
    // string stand for any other. An explicit conversion does not have this freedom.
    if (!types_are_equal(result, to) &&
        (explicit_conversion || !is_shortstring_type(result) || !is_shortstring_type(to)))
      continue;
    if (unique_mismatch(result, to)) continue;
    const tequaltype r = rate_single_parameter(def, from);
    if (r == te_incompatible) continue;
    bool perfect = false;
    // Only an overload that takes the source is counted as a short-string
    // candidate: one that cannot be called makes no choice ambiguous.
    if (short_target && is_shortstring_type(result)) {
      if (static_cast<tstringdef*>(result)->max_length == 255)
        perfect = true;
      else
        ++short_candidates;
    }
    // An exact source type ends the search, but for a shorter string target only if the operator
    // also returns a string of length 255. Otherwise the search goes on, so that further
    // candidates can be counted.
    if (r == te_exact && (!short_target || perfect)) {
      rating = r;
      return def;
    }
    // Only a better rating replaces the candidate, so among equals the first in the list stays.
    if (r > rating) {
      rating = r;
      best = def;
    }
  }
  // For a string[20] target, operators returning string[10] and string[30] that both take the
  // source make two candidates, and the conversion is refused as ambiguous. An operator that
  // returns string[255] and takes the source exactly has been returned before this point, whatever
  // the count.
  if (short_target && short_candidates > 1) {
    rating = te_incompatible;
    return nullptr;
  }
  return best;
}

tprocdef* tprocsym::find_enumerator_operator(tdef* from, tdef* to, tequaltype& rating) {
  rating = te_incompatible;
  tprocdef* best = nullptr;
  for (std::int32_t i = 0; i < overloads->item_count(); ++i) {
    tprocdef* def = overload_at(overloads, i);
    if (!operator_visible(def)) continue;
    tdef* result = def->result_def;
    if (result == nullptr || (!is_class_object_or_interface_type(result) && result->def_kind != recorddef)) continue;
    // The target is compared with what the enumerator delivers, not with the operator's own
    // result: the result must be a class, object, interface or record that has a current property
    // with a type. The check of the kind above is what makes this cast valid.
    tpropertysym* current = static_cast<tabstractrecorddef*>(result)->find_enumerator_current();
    if (current == nullptr || current->prop_def == nullptr) continue;
    tdef* value = current->prop_def;
    // As with implicit conversions, two short strings of different lengths pass as a match; other
    // types must be equal.
    if (!types_are_equal(value, to) && (!is_shortstring_type(value) || !is_shortstring_type(to))) continue;
    if (unique_mismatch(value, to)) continue;
    const tequaltype r = rate_single_parameter(def, from);
    if (r == te_incompatible) continue;
    // An exact source type is taken at once. Otherwise the best rating is kept, and the first of
    // several equals stays.
    if (r == te_exact) {
      rating = r;
      return def;
    }
    if (r > rating) {
      rating = r;
      best = def;
    }
  }
  return best;
}

tdef* tprocsym::find_procvar_match(tdef* procvar_def) {
  if (rate_routine_against_procvar_hook == nullptr) return nullptr;
  tequaltype best = te_incompatible;
  tprocdef* result = nullptr;
  // Two candidates that rate alike make the choice ambiguous only while no
  // better one turns up: the tie is remembered and settled after the search.
  bool tied = false;
  tprocsym* sym = this;
  while (sym != nullptr) {
    for (std::int32_t i = 0; i < sym->overloads->item_count(); ++i) {
      tprocdef* def = overload_at(sym->overloads, i);
      const tequaltype rating = rate_routine_against_procvar_hook(def, procvar_def);
      // Ratings below te_convert_l1 do not count as candidates at all, so they can neither win nor
      // cause a tie.
      if (rating < te_convert_l1) continue;
      if (result != nullptr && rating == best) {
        tied = true;
      } else if (rating > best) {
        // A better candidate also clears the tie. With the ratings te_convert_l1, te_convert_l1
        // and te_equal the second sets the tie, the third removes it and is returned.
        best = rating;
        result = def;
        tied = false;
      }
    }
    // An equal or better match ends the search at this level. Otherwise it goes on in the parent's
    // member table, with best, result and tied carried along: an inherited routine replaces the
    // candidate only with a higher rating, and one that rates the same makes a tie.
    if (best >= te_equal || parent_member_table_of == nullptr || sym->owner == nullptr) break;
    // A candidate without the overload directive hides the inherited routines of its name, so the
    // parents are not asked.
    if (result != nullptr && !result->routine_options.contains(po_overload)) break;
    TSymtable* parent_table = parent_member_table_of(sym->owner);
    if (parent_table == nullptr) break;
    // The parent is searched for the same lookup name. Anything there that is not a routine symbol
    // ends the walk, since sym becomes null.
    TSymEntry* inherited = parent_table->find_plain(sym->lookup_name());
    sym = inherited != nullptr && inherited->is_a(tprocsym::static_class()) ? static_cast<tprocsym*>(inherited)
                                                                          : nullptr;
  }
  return tied ? nullptr : result;
}

// ---------------------------------------------------------------------------
// tpropertysym

tpropertysym::tpropertysym(const shortstring& name) : tstoredsym(propertysym, name) {
  // Every access kind gets its own list from the start, empty until it is filled, so the other
  // methods can use the lists without testing for null.
  for (auto& list : access) list = create<tpropaccesslist>();
}

tpropertysym::tpropertysym(Tcompilerqxufile& f) : tstoredsym(propertysym, f) {
  f.read_small_set(property_options);
  // The reference to the overridden property is in the file only under this option, so the options
  // must be read before it, just as they are written first.
  if (property_options.contains(ppo_overrides)) overridden_ref = f.read_reference();
  prop_def_ref = f.read_reference();
  index_value = f.read_int32();
  default_value = f.read_int32();
  index_def_ref = f.read_reference();
  for (auto& list : access) list = f.read_access_list();
  read_target_extra(f);
  // An own parameter table follows the finished property entry in the file, so it is loaded only
  // after the last field of the entry. The test relies on the options read above.
  if (has_own_parameters()) {
    auto* table = create<tparasymtable>(nullptr, 0);
    param_table = table;
    // The destructor does not run when loading fails here.
    try {
      load_owned_table(table, f);
    } catch (...) {
      for (auto& list : access) free_and_nil(list);
      throw;
    }
  }
}

tpropertysym::~tpropertysym() {
  for (auto& list : access) free_and_nil(list);
  // The table may be shared with the overridden property, so this gives back one share and does
  // not free the table outright.
  TSymtable::release(param_table);
  param_table = nullptr;
}

void tpropertysym::write_to_unit_file(Tcompilerqxufile& f) {
  tstoredsym::write_to_unit_file(f);
  f.write_small_set(property_options);
  if (property_options.contains(ppo_overrides)) f.write_reference(overridden_ref);
  f.write_reference(prop_def_ref);
  f.write_int32(index_value);
  f.write_int32(default_value);
  f.write_reference(index_def_ref);
  for (const auto* list : access) f.write_access_list(*list);
  write_entry_end(f, ibpropertysym);
  // The parameter table is written after the property's entry has been closed. The loader asks
  // has_own_parameters() at the same place, so both sides must get the same answer from the stored
  // options.
  if (has_own_parameters()) static_cast<tstoredsymtable*>(param_table)->write_to_unit_file(f);
}

void tpropertysym::build_reference_records() {
  tstoredsym::build_reference_records();
  prop_def_ref.record_target(prop_def);
  index_def_ref.record_target(index_def);
  for (auto* list : access) list->build_reference_records();
  // An overriding property records the one it overrides and leaves the parameters to it; only a
  // property that overrides nothing records the references inside its table.
  if (property_options.contains(ppo_overrides))
    overridden_ref.record_target(overridden);
  else if (property_options.contains(ppo_hasparameters) && param_table != nullptr)
    static_cast<tstoredsymtable*>(param_table)->build_reference_records();
}

void tpropertysym::resolve_reference_records() {
  index_def = resolve_reference<tdef>(index_def_ref);
  prop_def = resolve_reference<tdef>(prop_def_ref);
  for (auto* list : access) list->resolve_reference_records();
  if (property_options.contains(ppo_overrides)) {
    overridden = resolve_reference<tpropertysym>(overridden_ref);
    // The overriding property takes over the parameter table of the overridden one: it gives up
    // its own share and takes a share of the other. When both already point to the same table this
    // is skipped, since releasing first could free the table that is about to be shared.
    if (property_options.contains(ppo_hasparameters) && overridden != nullptr &&
        overridden->param_table != nullptr && param_table != overridden->param_table) {
      TSymtable::release(param_table);
      param_table = overridden->param_table;
      param_table->share();
    }
  } else if (property_options.contains(ppo_hasparameters) && param_table != nullptr) {
    static_cast<tstoredsymtable*>(param_table)->resolve_reference_records(false);
  }
}

// Walks from this property to the ones it overrides and takes the first access list that is not
// empty. An override that names only a write accessor thus still reads through its ancestor. On
// false, list is left at the empty list of the last property in the chain.
bool tpropertysym::effective_access_list(tpropaccesslisttypes kind, tpropaccesslist*& list) {
  for (tpropertysym* p = this; p != nullptr; p = p->overridden) {
    list = p->access[kind];
    if (!list->is_empty()) return true;
  }
  return false;
}

// The option goes with the pointer, because writing and resolving go by the option.
// inherit_from_overridden replaces the whole option set with that of the other property, so this
// call has to come after it for the option to be sure to remain.
void tpropertysym::set_overridden(tpropertysym* property) {
  overridden = property;
  property_options.include(ppo_overrides);
}

namespace {

// Gives a new parameter to the parameter table of each accessor given.
template <typename Make>
void add_to_accessors(tdef* read_routine, tdef* write_routine, const Make& make_parameter) {
  // A new parameter is made for each accessor, because a table owns the symbols inserted into it
  // and one symbol in two tables would be freed twice. An accessor that is null or has no
  // parameter table is skipped.
  for (tdef* routine : {read_routine, write_routine}) {
    if (routine == nullptr) continue;
    TSymtable* parameters = routine->symtable_of_kind(gs_para);
    if (parameters != nullptr) parameters->insert_symbol(make_parameter(), true);
  }
}

}  // namespace

void tpropertysym::inherit_from_overridden(tpropertysym* property, tdef* read_routine, tdef* write_routine,
                                           std::int32_t& count) {
  index_def = property->index_def;
  prop_def = property->prop_def;
  index_value = property->index_value;
  default_value = property->default_value;
  property_options = property->property_options;
  count = 0;
  if (property_options.contains(ppo_hasparameters) && property->param_table != nullptr) {
    // The shares are exchanged only when the tables differ, as releasing a table and then sharing
    // it again could free it in between.
    if (param_table != property->param_table) {
      TSymtable::release(param_table);
      param_table = property->param_table;
      param_table->share();
    }
    add_parameters_to_accessors(read_routine, write_routine);
    // The count covers the symbols of the shared table, so that the index parameter added next is
    // numbered after them.
    count = param_table->symbols->item_count();
  }
  if (property_options.contains(ppo_indexed)) add_index_parameter(count, read_routine, write_routine);
}

void tpropertysym::add_parameters_to_accessors(tdef* read_routine, tdef* write_routine) {
  if (param_table == nullptr) return;
  for (std::int32_t i = 0; i < param_table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(param_table->symbols->item_at(i));
    if (sym->sym_kind != paravarsym) continue;
    auto* para = static_cast<tparavarsym*>(sym);
    add_to_accessors(read_routine, write_routine, [&] {
      // The copies keep the number, the passing mode and the type of the property's parameter, but
      // start with empty variable options.
      return tparavarsymclass->construct(para->source_name(), para->para_number, para->var_spez, para->var_def,
                                         tvaroptions());
    });
  }
}

void tpropertysym::add_index_parameter(std::int32_t& count, tdef* read_routine, tdef* write_routine) {
  ++count;
  // Parameter numbers go in steps of ten. After two property parameters count rises to 3 and the
  // index parameter gets number 30, which places it behind them.
  const auto number = static_cast<std::uint16_t>(count * 10);
  add_to_accessors(read_routine, write_routine,
                   [&] { return tparavarsymclass->construct("$index", number, vs_value, index_def, tvaroptions()); });
}

namespace {

// The parameters a caller writes: hidden ones (self, the result) left out.
std::vector<tparavarsym*> written_parameters(tparalist* list) {
  std::vector<tparavarsym*> result;
  for (std::int32_t i = 0; list != nullptr && i < list->item_count(); ++i) {
    auto* para = static_cast<tparavarsym*>(list->item_at(i));
    if (!para->var_options.contains(vo_is_hidden_para)) result.push_back(para);
  }
  return result;
}

// Whether the value lies within the range of an integer type, both ends included. A type of 0 to
// 255 holds 255 but neither 256 nor -1; a type that is not an integer holds nothing.
bool integer_holds(tdef* def, std::int32_t value) {
  if (!is_integer_type(def)) return false;
  Tconstexprint low;
  Tconstexprint high;
  type_value_range(def, low, high);
  const Tconstexprint v = constexprint_from_int64(value);
  return constexprint_less_equal(low, v) && constexprint_less_equal(v, high);
}

}  // namespace

tprocdef* tpropertysym::find_accessor_taking_index(tprocsym* sym, tabstractprocdef* wanted,
                                                   tcompare_paras_options options) {
  // This second search is only for indexed properties with an integer index. It accepts an
  // accessor whose index parameter has another integer type than index_def, provided the
  // property's constant index fits into it.
  if (!property_options.contains(ppo_indexed) || !is_integer_type(index_def)) return nullptr;
  const std::vector<tparavarsym*> template_parameters = written_parameters(wanted->parameters);
  std::size_t position = 0;
  // The index parameter is recognised by the name that add_index_parameter gives it. Its position
  // among the written parameters tells which parameter of a candidate has to take the index.
  while (position < template_parameters.size() && template_parameters[position]->source_name().view() != "$index")
    ++position;
  if (position == template_parameters.size()) return nullptr;
  tparavarsym* index_parameter = template_parameters[position];
  tdef* const template_type = index_parameter->var_def;
  tprocdef* found = nullptr;
  for (std::int32_t i = 0; found == nullptr && i < sym->overloads->item_count(); ++i) {
    auto* candidate = static_cast<tprocdef*>(sym->overloads->item_at(i));
    const std::vector<tparavarsym*> parameters = written_parameters(candidate->parameters);
    // Candidates must have as many written parameters as the template. This also guarantees that
    // the position is valid in the candidate's list.
    if (parameters.size() != template_parameters.size()) continue;
    tdef* taken = parameters[position]->var_def;
    // A candidate that takes the template's own type has already been turned down by the ordinary
    // search. With the index 300, one that takes 0 to 255 is passed over and one that takes 0 to
    // 65535 goes on to the comparison.
    if (taken == template_type || !integer_holds(taken, index_value)) continue;
    // The template briefly pretends to have the candidate's index type, so that the usual
    // comparison can judge the other parameters and the result. The type is put back right after
    // it, because the template belongs to the caller and serves the next candidate too.
    index_parameter->var_def = taken;
    found = tprocsym::routine_matches(candidate, wanted->parameters, wanted->result_def, options);
    index_parameter->var_def = template_type;
  }
  return found;
}

void tpropertysym::bind_accessor(tpropaccesslisttypes kind, tsym* sym, tdef* type, tdef* routine) {
  const bool is_static = options.contains(sp_static);
  // A missing symbol is treated as an abstract one, which no case below accepts, so it ends in the
  // general error message.
  switch (sym == nullptr ? abstractsym : sym->sym_kind) {
    case fieldvarsym:
    case staticvarsym:  // the variable of a global property
      if (type == nullptr) report_internal_error(200310071);
      // A variable must have the property's type or an equal one; a type that would need a
      // conversion is not enough. The mismatch gets its own message and returns, so the general
      // one does not follow.
      if (rate_implicit_conversion(type, prop_def, nothingn) < te_equal) {
        report_incompatible_types(type, prop_def);
        return;
      }
      // A variable cannot take arguments, so it does not serve a property with parameters. It must
      // also be static exactly when the property is.
      if (property_options.contains(ppo_hasparameters) || sym->options.contains(sp_static) != is_static) break;
      on_accessor_bound(kind, sym, type, routine);
      return;
    case procsym: {
      if (routine == nullptr || !routine->is_a(tabstractprocdef::static_class())) break;
      auto* wanted = static_cast<tabstractprocdef*>(routine);
      tcompare_paras_options compare{cpo_allowdefaults, cpo_ignorehidden};
      // With this switch a setter may take its value by another passing mode, such as var; getters
      // are still compared strictly.
      if (kind == palt_write && current_settings.local_switches.contains(cs_varpropsetter))
        compare.include(cpo_ignorevarspez);
      tprocdef* found =
          static_cast<tprocsym*>(sym)->find_matching_routine(wanted->parameters, wanted->result_def, compare);
      // The search with the index type as declared comes first, and only when it finds nothing are
      // accessors with another integer type for the index considered.
      if (found == nullptr) found = find_accessor_taking_index(static_cast<tprocsym*>(sym), wanted, compare);
      access[kind]->proc_def = found;
      // A static property needs a routine without self and an ordinary one a routine with it.
      // on_accessor_bound is called only when this agrees.
      if (found == nullptr || found->has_no_self() != is_static) break;
      on_accessor_bound(kind, sym, type, routine);
      return;
    }
    default:
      break;
  }
  // The cases that break out above end here with one common message; an accepted accessor has
  // already returned.
  emit_message(parser_e_illegal_symbol_property_access);
}

}  // namespace qxc
