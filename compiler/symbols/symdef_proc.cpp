// Routine signatures (tabstractprocdef), procedure-variable types
// (tprocvardef) and routine definitions (tprocdef): parameter lists, their
// texts and mangled suffixes, signature copies, parameter locations, routine
// names and descriptions, and their compiled-unit entries.
#include <algorithm>
#include <cstdio>

#include "codegen/paramgr.h"
#include "driver/crcsum.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "link/gendef.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// These four hooks start out null. Writing or loading an inline body without its hook is an
// internal error, while the two reference hooks are skipped when null.
tinlinetreewriter inline_tree_writer = nullptr;
tinlinetreeloader inline_tree_loader = nullptr;
tinlinetreereferences inline_tree_build_references = nullptr;
tinlinetreereferences inline_tree_resolve_references = nullptr;

namespace {

tprocvardef* construct_procvardef(std::uint8_t level, bool register_now) {
  return create<tprocvardef>(level, register_now);
}
tprocdef* construct_procdef(std::uint8_t level, bool register_now) { return create<tprocdef>(level, register_now); }
tstoreddef* load_procdef(Tcompilerqxufile& f) { return create<tprocdef>(f); }
tstoreddef* load_procvardef(Tcompilerqxufile& f) { return create<tprocvardef>(f); }

// The calling conventions as type names and routine descriptions show them.
constexpr const char* convention_display_names[tproccalloption_count] = {
    "",          "CDecl",     "CPPDecl",   "Far16",     "OldKZRCall",       "InternProc",     "SysCall",
    "Pascal",    "Register",  "SafeCall",  "StdCall",   "SoftFloat",        "MWPascal",       "Interrupt",
    "HardFloat", "SysV_ABI_Default", "SysV_ABI_CDecl", "MS_ABI_Default", "MS_ABI_CDecl", "VectorCall"};

// The recorded tokens of generic routines are stored in pieces of this size.
constexpr std::uint32_t token_piece = 256;

// A missing result type counts as no result, so callers may test result_def here before they
// dereference it.
bool is_void_result(tdef* def) { return def == nullptr || is_void_type(def); }

// This relies on the order of tordtype: the boolean kinds must stay contiguous from pasbool1 to
// bool64bit.
bool is_boolean_kind(tordtype kind) { return kind >= pasbool1 && kind <= bool64bit; }

// Whether a part of the location is in memory.
bool passes_in_memory(const TCGPara& para) {
  // A parameter can be split over several parts. One part in memory is enough, even if the others
  // are in registers.
  for (const TCGParaLocation* part = para.first_part; part != nullptr; part = part->next)
    if (part->loc == LOC_REFERENCE) return true;
  return false;
}

std::int64_t compute_locations(tabstractprocdef* def, tcallercallee side) {
  // The locations depend on the target's parameter manager, so asking for them before one is
  // installed is an internal error.
  if (paramanager == nullptr) report_internal_error(2026122704);
  return paramanager->compute_parameter_locations(def, side);
}

// Eight upper-case hexadecimal digits.
shortstring hex8(std::uint32_t v) {
  // Eight digits and the terminating zero fill the nine bytes, and the view leaves the zero out.
  // The value 0x1A2B gives "00001A2B".
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(v));
  return shortstring(std::string_view(text, 8));
}

// The text of a default parameter value between the backquotes; false when
// the kind of constant shows none.
bool default_value_text(tsym* sym, std::string& text) {
  if (sym == nullptr || sym->sym_kind != constsym) return false;
  auto* c = static_cast<tconstsym*>(sym);
  switch (c->const_kind) {
    case constord:
      // Any nonzero ordinal of a boolean type reads as TRUE, so wide booleans holding other values
      // than 1 show correctly.
      if (c->const_def != nullptr && is_boolean_type(c->const_def))
        text = c->value.ordinal.uvalue == 0 ? "FALSE" : "TRUE";
      else
        text = constexprint_to_text(c->value.ordinal).str();
      return true;
    case conststring:
    case constresourcestring: {
      // An empty string constant reports false, so the parameter is listed as if it had no default
      // value.
      if (c->value.length < 1 || c->value.data == nullptr) return false;
      // Characters that would break the message line are shown as dots.
      text.assign(static_cast<const char*>(c->value.data), static_cast<std::size_t>(c->value.length));
      std::replace_if(text.begin(), text.end(), [](char ch) { return ch == 0 || ch == 10 || ch == 13; }, '.');
      return true;
    }
    case constreal:
      if (c->value.data == nullptr) return false;
      // The stored constant is narrowed to double before it is turned into text, so digits beyond
      // double precision do not show.
      text = real_to_text(static_cast<double>(*static_cast<const bestreal*>(c->value.data))).str();
      return true;
    case constset:
      text = "<set>";
      return true;
    case constpointer:
      text = std::to_string(c->value.pointer_ordinal);
      return true;
    case constnil:
      text = "nil";
      return true;
    default:
      return false;
  }
}

// The name of a parameter's type in parameter lists.
shortstring parameter_type_text(tdef* def) {
  if (def == nullptr) return shortstring();
  // A type without a symbol has no declared name and is described by its structure instead.
  if (def->type_sym == nullptr) return def->type_display_name();
  const shortstring name = def->type_sym->source_name();
  // shortstring counts its characters from 1, so name[1] is the first one, and the empty test must
  // come before it. Names that begin with "$" are not shown; the structural description takes
  // their place.
  if (!name.empty() && name[1] == '$') return def->type_display_name();
  return def->owner_record_prefix() + name;
}

// The operator table of routine descriptions: the name that follows "$" in
// an operator's symbol, and its token text.
struct toperatorname {
  const char* name;
  const char* token;
};
// Entries are found by comparing the whole name, so their order does not matter, but the spelling
// must match the operator symbols without their "$".
constexpr toperatorname operator_names[] = {
    {"error", ""},           {"plus", "+"},        {"minus", "-"},           {"star", "*"},
    {"slash", "/"},          {"equal", "="},       {"greater", ">"},         {"lower", "<"},
    {"greater_or_equal", ">="}, {"lower_or_equal", "<="}, {"not_equal", "<>"}, {"sym_diff", "><"},
    {"starstar", "**"},      {"as", "as"},         {"in", "in"},             {"is", "is"},
    {"or", "or"},            {"and", "and"},       {"div", "div"},           {"mod", "mod"},
    {"not", "not"},          {"shl", "shl"},       {"shr", "shr"},           {"xor", "xor"},
    {"assign", ":="},        {"explicit", "explicit"}, {"enumerator", "enumerator"}, {"initialize", "initialize"},
    {"finalize", "finalize"}, {"addref", "addref"}, {"copy", "copy"},        {"inc", "inc"},
    {"dec", "dec"}};
// The count must be changed together with the table, which makes an entry that was added or lost
// by mistake stop the build.
static_assert(std::size(operator_names) == 33);

// The C++ type code of a parameter or pointer target.
std::string itanium_type_code(tdef* def) {
  // Pointers recurse on their target with one "P" for every level, so a pointer to a pointer to
  // s32bit gives "PPi".
  if (def->def_kind == pointerdef) return "P" + itanium_type_code(static_cast<tpointerdef*>(def)->pointed_def);
  if (def->def_kind == orddef) {
    const tordtype kind = static_cast<torddef*>(def)->ord_kind;
    if (is_boolean_kind(kind)) return "b";
    switch (kind) {
      case uvoid: return "v";
      case u8bit: return "h";
      case u16bit: return "t";
      case u32bit: return "j";
      case u64bit: return "y";
      case s8bit: return "a";
      case s16bit: return "s";
      case s32bit: return "i";
      case s64bit: return "x";
      case uchar: return "c";
      case uwidechar: return "w";
      case scurrency: return "x";
      case u128bit:
      case s128bit: return "";
      default: break;
    }
  } else if (def->def_kind == floatdef) {
    switch (static_cast<tfloatdef*>(def)->float_kind) {
      case s32real: return "f";
      case s64real:
      // Comp and currency held as floating-point types share the code of double, whereas currency
      // held as an integer (scurrency) is coded "x" above.
      case s64comp:
      case s64currency: return "d";
      case s80real:
      case sc80real: return "e";
      case s128real: return "g";
      default: break;
    }
  }
  // A type that reaches this point, such as a record or an ordinal kind without a case above, has
  // no code here, and that is an internal error.
  report_internal_error(2103001);
  return "";
}

// The object type that owns the routine symbol's table, nil outside one.
tobjectdef* owning_object(tprocsym* sym) {
  if (sym == nullptr || sym->owner == nullptr || sym->owner->table_kind != ObjectSymtable) return nullptr;
  TDefEntry* def = sym->owner->owning_def;
  // The table's owner is checked as well, because the cast is valid only for an objectdef.
  return def != nullptr && def->def_kind == objectdef ? static_cast<tobjectdef*>(def) : nullptr;
}

shortstring external_name_of(tobjectdef* def) {
  return def == nullptr || def->external_name.is_nil() ? shortstring() : def->external_name.value();
}

// A nil string stays nil instead of being turned into an empty one, so tests with is_nil give the
// same answer on the copy.
pshortstring duplicate(const pshortstring& s) { return s.is_nil() ? pshortstring() : pshortstring(s.view()); }

// The part a routine contributes to the assembler names of what is declared
// inside it.
shortstring routine_name_part(TDefEntry* routine) {
  // The cast is unchecked, so the argument must be a tprocdef. The length of the symbol's name is
  // passed on because it takes part in the decision to shorten the suffix.
  auto* def = static_cast<tprocdef*>(routine);
  shortstring part = def->routine_symbol != nullptr ? def->routine_symbol->lookup_name() : shortstring();
  return part + def->mangled_parameter_suffix(part.length());
}

}  // namespace

// The copying methods create definitions through cprocvardef and cprocdef, not by naming the
// class. Pointing these at another record therefore makes copies come out as that record's class.
const tprocvardef_class tprocvardef_record{tprocvardef::static_class(), construct_procvardef};
const tprocvardef_class* cprocvardef = &tprocvardef_record;
const tprocdef_class tprocdef_record{tprocdef::static_class(), construct_procdef};
const tprocdef_class* cprocdef = &tprocdef_record;

// ---------------------------------------------------------------------------
// tabstractprocdef: life cycle

tabstractprocdef::tabstractprocdef(tdeftyp kind, std::uint8_t level, bool register_now)
    : tstoreddef(kind, register_now) {
  // The table must exist before a derived constructor body runs: tprocdef takes the level for its
  // local table from it.
  parameter_table = create<tparasymtable>(this, level);
  result_def = void_type;
  // This is the size of a plain address. For procedure variables that also carry an instance or a
  // frame, byte_size works out the real size.
  size = build_pointer_size;
  // Levels above 2 belong to nested routines; the size and address tests below draw the line at
  // the same value.
  if (level > 2 && current_settings.mode_switches.contains(m_nested_procvars))
    routine_options.include(po_delphi_nested_cc);
}

// The reads mirror write_to_unit_file step by step. No parameter table is made here: the derived
// constructor does that, and result_def is set only when the references are resolved.
tabstractprocdef::tabstractprocdef(tdeftyp kind, Tcompilerqxufile& f) : tstoreddef(kind, f) {
  result_def_ref = f.read_reference();
  routine_kind = static_cast<tproctypeoption>(f.read_uint8());
  const std::uint8_t convention = f.read_uint8();
  // A convention outside the enumeration is replaced as well as flagged, because the value is
  // later used as an index into convention_display_names.
  if (convention >= tproccalloption_count) f.flag_read_error(2026122890);
  calling_convention = convention < tproccalloption_count ? static_cast<tproccalloption>(convention) : pocall_none;
  f.read_normal_set(routine_options);
  size = build_pointer_size;
  // The options have to be read by now, since this flag decides whether a result location follows
  // in the entry.
  if (routine_options.contains(po_explicitparaloc)) {
    // The loaded caller-side result location counts as computed.
    result_location[callerside_location].load_from_unit_file(f);
    location_sides = callerside;
  }
}

tabstractprocdef::~tabstractprocdef() {
  free_and_nil(parameters);
  // The table is released, not deleted, because make_distinct_copy lets two procedure-variable
  // types share one.
  TSymtable::release(parameter_table);
  parameter_table = nullptr;
}

void tabstractprocdef::write_to_unit_file(Tcompilerqxufile& f) {
  tstoreddef::write_to_unit_file(f);
  f.write_reference(result_def_ref);
  {
    // The kind, the convention and the options leave the interface
    // checksum alone.
    tchecksumpause guard(f.count_interface_crc);
    // The pause ends with this block, so an explicit result location written after it is no longer
    // covered.
    f.write_uint8(routine_kind);
    f.write_uint8(calling_convention);
    f.write_normal_set(routine_options);
  }
  if (routine_options.contains(po_explicitparaloc))
    result_location[callerside_location].write_to_unit_file(f);
}

void tabstractprocdef::build_reference_records() {
  tstoreddef::build_reference_records();
  // Without a parameter table the method stops here, and the result type is not recorded either.
  if (parameter_table == nullptr) return;
  result_def_ref.record_target(result_def);
  if (routine_options.contains(po_explicitparaloc))
    result_location[callerside_location].record_type_reference();
  static_cast<tstoredsymtable*>(parameter_table)->build_reference_records();
}

void tabstractprocdef::resolve_reference_records() {
  tstoreddef::resolve_reference_records();
  result_def = resolve_reference<tdef>(result_def_ref);
  // An explicit result location came from the unit and is kept, needing only its type. Otherwise
  // the locations are marked as not computed, so that ensure_parameter_locations works them out on
  // first use.
  if (routine_options.contains(po_explicitparaloc)) {
    result_location[callerside_location].resolve_type_reference();
    location_sides = callerside;
  } else {
    result_location[callerside_location].clear_parts();
    location_sides = callnoside;
  }
  if (parameter_table != nullptr) static_cast<tstoredsymtable*>(parameter_table)->resolve_reference_records(false);
  // This comes last because counting the required parameters tests default_const, so the parameter
  // symbols must have had their references resolved.
  rebuild_parameter_list();
}

// The directive changes nothing in the definition; it only produces a message that it is ignored.
void tabstractprocdef::apply_far_directive() { emit_message1(parser_w_procedure_type_ignored, "FAR"); }

void tabstractprocdef::apply_near_directive() { emit_message1(parser_w_procedure_type_ignored, "NEAR"); }

// ---------------------------------------------------------------------------
// tabstractprocdef: parameters

void tabstractprocdef::rebuild_parameter_list() {
  // The list is built anew from the symbol table, so it must be called after parameters are added
  // to the table. Hidden parameters go into the list but not into the two counts: a hidden
  // parameter, a plain one and one with a default give three entries, a maximum of 2 and a minimum
  // of 1.
  free_and_nil(parameters);
  parameters = create<tparalist>(false);
  max_param_count = 0;
  min_param_count = 0;
  // Without a table the list is left empty but not null, and both counts are zero.
  if (parameter_table == nullptr) return;
  TKZHashObjectList* symbols = parameter_table->symbols;
  std::int32_t count = 0;
  // The first pass only counts, so that the list gets its full capacity once. The table can also
  // hold types, constants and enumeration members, which are passed over.
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    if (sym->sym_kind != paravarsym) continue;
    ++count;
    auto* para = static_cast<tparavarsym*>(sym);
    if (para->var_options.contains(vo_is_hidden_para)) continue;
    ++max_param_count;
    if (para->default_const == nullptr) ++min_param_count;
  }
  parameters->resize_capacity(count);
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    if (sym->sym_kind == paravarsym) parameters->append(sym);
  }
  // After sorting, an index into this list need not equal the position in the symbol table, so the
  // two must not be mixed.
  parameters->sort_parameters();
}

tparavarsym* tabstractprocdef::parameter_at(std::int32_t i) const {
  // Neither the list nor the index is checked here. Callers take their bound from item_count and
  // treat a null list as zero parameters.
  return static_cast<tparavarsym*>(parameters->item_at(i));
}

std::string tabstractprocdef::parameter_list_text(tprocnameoptions flags) {
  std::string text;
  bool first = true;
  const std::int32_t count = parameters != nullptr ? parameters->item_count() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    tparavarsym* para = parameter_at(i);
    const bool hidden = para->var_options.contains(vo_is_hidden_para);
    if (hidden && !flags.contains(pno_showhidden)) continue;
    // The bracket is opened by the first parameter that is shown, not before the loop. A const and
    // a plain parameter of a type shown as LongInt, the second with default 5, give "(const
    // LongInt;LongInt=`5`)".
    text += first ? "(" : ";";
    first = false;
    // Hidden parameters stand between angle brackets, which are closed again after the type and
    // the default value.
    if (hidden) text += "<";
    switch (para->var_spez) {
      case vs_const: text += "const "; break;
      case vs_var: text += "var "; break;
      case vs_out: text += "out "; break;
      case vs_constref: text += "constref "; break;
      default: break;
    }
    if (flags.contains(pno_paranames)) text += para->source_name().str() + ":";
    if (para->univ_para) text += "univ ";
    text += parameter_type_text(para->var_def).str();
    std::string value;
    if (default_value_text(para->default_const, value)) text += "=`" + value + "`";
    if (hidden) text += ">";
  }
  // If nothing was shown there are no brackets at all, rather than an empty pair.
  if (!first) text += ")";
  if (routine_options.contains(po_varargs)) text += ";VarArgs";
  return text;
}

shortstring tabstractprocdef::mangled_parameter_suffix(std::int32_t name_length) {
  // Built long, so that the length test sees the whole suffix.
  std::string suffix;
  const std::int32_t count = parameters != nullptr ? parameters->item_count() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    tparavarsym* para = parameter_at(i);
    // Hidden parameters stay out of the suffix. With visible types that mangle to A and B and a
    // result R the suffix is "$A$B$$R"; a routine without parameters and result has an empty one.
    if (para->var_options.contains(vo_is_hidden_para)) continue;
    suffix += "$" + para->var_def->mangling_type_name().str();
  }
  const bool has_result = !is_void_result(result_def);
  if (has_result) suffix += "$$" + result_def->mangling_type_name().str();
  const auto length = static_cast<std::int32_t>(suffix.size());
  // The replacement "$crc" plus eight digits is 12 characters long, so a suffix up to that length
  // gains nothing from it. Beyond that, a suffix of 64 is kept after a name of 10, but one of 65
  // is replaced, and so is one of 51 after a name of 50, because 101 exceeds 100.
  if (length > 12 && (name_length + length > 100 || length > 64)) {
    std::uint32_t crc = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      tparavarsym* para = parameter_at(i);
      if (para->var_options.contains(vo_is_hidden_para)) continue;
      const shortstring name = para->var_def->mangling_type_name();
      // The checksum takes the bare type names in list order, without the "$" separators of the
      // readable form. Assembler names in separately compiled units depend on it, so the input and
      // its order must stay as they are.
      crc = crc32_accumulate(crc, name.data(), name.length());
    }
    if (has_result) {
      // The "$$" goes into the checksum here, which keeps the result type apart from a last
      // parameter of the same type.
      const shortstring name = shortstring("$$") + result_def->mangling_type_name();
      crc = crc32_accumulate(crc, name.data(), name.length());
    }
    return shortstring("$crc") + hex8(crc);
  }
  return shortstring(suffix);
}

bool tabstractprocdef::has_no_self() const {
  // A class method must also be static to lose its self. Operators and class constructors and
  // destructors have none whatever their options say.
  return (routine_options.contains(po_classmethod) && routine_options.contains(po_staticmethod)) ||
         routine_kind == potype_operator || routine_kind == potype_class_constructor ||
         routine_kind == potype_class_destructor;
}

// ---------------------------------------------------------------------------
// tabstractprocdef: parameter locations

void tabstractprocdef::ensure_parameter_locations(tcallercallee side) {
  // Each side is computed at most once until it is released, and location_sides records which are
  // valid. Asking for both from callnoside computes the caller first and moves to callerside, then
  // the callee, and ends at callbothsides.
  if ((side == callerside || side == callbothsides) && location_sides != callerside &&
      location_sides != callbothsides) {
    caller_param_area_size = compute_locations(this, callerside);
    location_sides = location_sides == calleeside ? callbothsides : callerside;
  }
  // This test reads location_sides after the first block may have changed it, which is how the
  // second step arrives at callbothsides.
  if ((side == calleeside || side == callbothsides) && location_sides != calleeside &&
      location_sides != callbothsides) {
    callee_param_area_size = compute_locations(this, calleeside);
    location_sides = location_sides == callerside ? callbothsides : calleeside;
  }
}

// This undoes ensure_parameter_locations for the sides that are both asked for and computed.
// Releasing the caller side from callbothsides leaves calleeside, and a side that was never
// computed is left alone.
void tabstractprocdef::release_parameter_locations(tcallercallee side) {
  const std::int32_t count = parameters != nullptr ? parameters->item_count() : 0;
  if ((side == callerside || side == callbothsides) &&
      (location_sides == callerside || location_sides == callbothsides)) {
    result_location[callerside_location].clear_parts();
    for (std::int32_t i = 0; i < count; ++i) parameter_at(i)->caller_loc->clear_parts();
    location_sides = location_sides == callbothsides ? calleeside : callnoside;
  }
  if ((side == calleeside || side == callbothsides) &&
      (location_sides == calleeside || location_sides == callbothsides)) {
    result_location[calleeside_location].clear_parts();
    for (std::int32_t i = 0; i < count; ++i) parameter_at(i)->callee_loc->clear_parts();
    location_sides = location_sides == callbothsides ? callerside : callnoside;
  }
}

bool tabstractprocdef::has_stack_parameters(tcallercallee side) {
  // The parts are empty until they have been computed, so this must come before the loop.
  ensure_parameter_locations(side);
  const std::int32_t count = parameters != nullptr ? parameters->item_count() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    tparavarsym* para = parameter_at(i);
    // Open arrays and arrays of const are always passed in memory.
    if (is_open_array_type(para->var_def) || is_array_of_const_type(para->var_def)) return true;
    if (passes_in_memory(side == callerside ? *para->caller_loc : *para->callee_loc)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// tabstractprocdef: copies

tabstractprocdef* tabstractprocdef::copy_signature_as(tdeftyp new_kind, tproccopytyp copy_kind,
                                                      const shortstring& prefix) {
  tabstractprocdef* copy = nullptr;
  if (new_kind == procdef) {
    // A bare routine stands outside any scope of the original, so it gets level 2 instead of the
    // original's possibly nested level.
    const std::uint8_t level = copy_kind == pc_bareproc ? 2 : parameter_table->level;
    tprocdef* routine = cprocdef->construct(level, true);
    // For a source that is a tprocdef, its own copy_signature_as later replaces this with the
    // original's visibility. A routine made from a procedure variable stays public.
    routine->visibility = vis_public;
    copy = routine;
  } else {
    copy = cprocvardef->construct(parameter_table->level, true);
  }
  // The copy has its parameter symbols after this but no parameter list yet. The overriding
  // methods call rebuild_parameter_list once their own fields are done.
  copy_signature_into(copy, copy_kind, prefix);
  return copy;
}

void tabstractprocdef::copy_signature_into(tabstractprocdef* copy, tproccopytyp copy_kind,
                                           const shortstring& prefix) {
  // The result is copied before the routine kind is chosen, because the constructor case below
  // replaces it and the other case tests it.
  copy->result_def = result_def;
  copy->result_def_ref = result_def_ref;
  TKZHashObjectList* symbols = parameter_table->symbols;
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    // The members of an enumeration written as a parameter's type stay
    // with the original, as its types and constants do.
    if (sym->sym_kind == typesym || sym->sym_kind == constsym || sym->sym_kind == enumsym) continue;
    // Apart from the kinds skipped above, only parameters are expected in a parameter table.
    if (sym->sym_kind != paravarsym) report_internal_error(201160604);
    auto* para = static_cast<tparavarsym*>(sym);
    // A bare routine drops self, the vmt, the parent frame and the function result, which exist
    // only because of the original's context or result. Other hidden parameters, such as the high
    // bound of an open array, are kept because they belong to a visible one.
    if (copy_kind == pc_bareproc &&
        (para->var_options.contains(vo_is_funcret) || para->var_options.contains(vo_is_self) ||
         para->var_options.contains(vo_is_vmt) || para->var_options.contains(vo_is_result) ||
         para->var_options.contains(vo_is_parentfp)))
      continue;
    shortstring name = para->source_name();
    if (!prefix.empty()) {
      // An open array A copied with prefix P becomes PA, and its bound becomes "$highPA", so the
      // pair still matches by name.
      if (para->var_options.contains(vo_is_high_para)) {
        // "$high" + the open array's name: the prefix goes before that name.
        name = shortstring("$high") + prefix + para->lookup_name().substr(5, 255);
      } else {
        name = prefix + name;
      }
    }
    // Each copied parameter is a new symbol with the original's number, which lets the rebuilt
    // list sort into the same order.
    tparavarsym* copied = tparavarsymclass->construct(name, para->para_number, para->var_spez, para->var_def,
                                                      para->var_options);
    // Only the pointer is copied, so both parameters refer to the same constant symbol.
    copied->default_const = para->default_const;
    copied->univ_para = para->univ_para;
    copy->parameter_table->insert_symbol(copied, true);
  }
  copy->size = size;

  // The routine kind is worked out afresh only when a routine turns into a procedure variable.
  // Every other combination keeps the original's kind.
  const bool into_procvar = copy->def_kind == procvardef;
  if (into_procvar && def_kind == procdef) {
    if (routine_kind == potype_constructor) {
      // A constructor called through a variable returns the new instance.
      copy->routine_kind = potype_function;
      tdef* structure = static_cast<tprocdef*>(this)->owner_struct;
      // An object kept by value is returned through a pointer. A structure that is already an
      // implicit reference is returned as itself.
      if (structure != nullptr && structure->def_kind == objectdef &&
          !is_implicit_reference_type(structure))
        copy->result_def = tpointerdef::shared_pointer_to(structure);
      else
        copy->result_def = structure;
      // The reference copied earlier still names the constructor's own result, so it is cleared to
      // leave the new result as the only one in force.
      copy->result_def_ref.reset();
    } else {
      copy->routine_kind = is_void_result(copy->result_def) ? potype_procedure : potype_function;
    }
  } else {
    copy->routine_kind = routine_kind;
  }

  copy->calling_convention = calling_convention;
  if (copy_kind == pc_bareproc) {
    // Only options that matter to a plain call are carried over. Those that tie the routine to a
    // class, such as po_classmethod or po_staticmethod, are left behind.
    for (tprocoption option : {po_iocheck, po_varargs, po_hascallingconvention, po_explicitparaloc,
                               po_has_importdll, po_has_importname})
      if (routine_options.contains(option)) copy->routine_options.include(option);
  } else {
    copy->routine_options = routine_options;
  }
  if (into_procvar) {
    // The import options go because a procedure-variable type describes a signature and not one
    // imported routine.
    copy->routine_options.exclude(po_has_importdll);
    copy->routine_options.exclude(po_has_importname);
  }
  // With this option is_plain_address answers true even for a method, so such a variable holds a
  // single code pointer.
  if (copy_kind == pc_address_only) copy->routine_options.include(po_addressonly);

  // These sizes are carried over, but as location_sides is reset below, ensure_parameter_locations
  // computes them again before relying on them.
  copy->caller_param_area_size = caller_param_area_size;
  copy->callee_param_area_size = callee_param_area_size;
  copy->max_param_count = max_param_count;
  copy->min_param_count = min_param_count;
  // The receiver is the source and the argument the destination, so the original's location goes
  // into the copy.
  if (routine_options.contains(po_explicitparaloc))
    result_location[callerside_location].copy(copy->result_location[callerside_location]);
  // The copied parameters are new symbols without computed locations, so no side may be taken as
  // valid.
  copy->location_sides = callnoside;
  // A variable made from a method needs the instance beside the code address. If po_addressonly is
  // set too, that one prevails in is_plain_address.
  if (into_procvar && def_kind == procdef && owner != nullptr && is_record_or_object_table(owner))
    copy->routine_options.include(po_methodpointer);
}

// ---------------------------------------------------------------------------
// tprocvardef

tprocvardef::tprocvardef(Tcompilerqxufile& f) : tabstractprocdef(procvardef, f) {
  // The level, the target's extra data and then the table are read in the order in which
  // write_to_unit_file stores them.
  const std::uint8_t level = f.read_uint8();
  read_target_extra(f);
  auto* table = create<tparasymtable>(this, level);
  // The table is assigned before it is loaded, so that the base class destructor releases it if
  // the loading throws.
  parameter_table = table;
  table->load_from_unit_file(f);
}

shortstring calling_convention_display_name(tproccalloption convention) {
  // The convention is used directly as the index, so the table of names must follow the order of
  // tproccalloption.
  return convention_display_names[convention];
}

tprocvardef* tprocvardef::construct(std::uint8_t level) { return cprocvardef->construct(level, true); }

tprocvardef* tprocvardef::shared_procvar_for(tabstractprocdef* routine) {
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) report_internal_error(2011081301);
  // The key is the routine's address, that is, the bytes of the pointer and not the contents of
  // the definition. Asking twice for the same routine object returns the same type; two routines
  // with equal signatures get one each.
  THashSetItem* entry = module->procvar_cache->look_up_or_insert(&routine, sizeof(routine));
  if (entry->data != nullptr) return static_cast<tprocvardef*>(entry->data);
  // Made outside any scope, so that it lands in the home table of the
  // routine's scope rather than in the table being parsed.
  TSymtablestack* saved = symtable_stack;
  // With no stack set, the construction cannot register the copy in the scope that is being
  // parsed.
  symtable_stack = nullptr;
  auto* def = static_cast<tprocvardef*>(routine->copy_signature_as(procvardef, pc_address_only, shortstring()));
  // Nothing else in this method restores the symbol table stack or fills the cache entry, and both
  // are handed over here. No early return may therefore be placed between clearing the stack and
  // this call.
  attach_shared_definition(routine, def, entry, saved);
  return def;
}

tprocvardef* tprocvardef::shared_procvar_keep_unregistered(tabstractprocdef* routine) {
  tprocvardef* def = shared_procvar_for(routine);
  // The option goes onto the cached definition itself, so every later user of the same routine's
  // shared type sees it too.
  if (!def->has_index()) def->options.include(df_not_registered_no_free);
  return def;
}

bool tprocvardef::is_plain_address() {
  // Something besides the code address is needed for an instance (a method pointer that is not
  // static), for a block and for the frame of an enclosing routine at levels above 2. The option
  // po_addressonly overrides all three.
  const bool needs_more = (routine_options.contains(po_methodpointer) && !routine_options.contains(po_staticmethod)) ||
                          routine_options.contains(po_is_block) || parameter_table->level > 2;
  return !needs_more || routine_options.contains(po_addressonly);
}

TSymtable* tprocvardef::symtable_of_kind(tgetsymtable kind) { return kind == gs_para ? parameter_table : nullptr; }

asizeint tprocvardef::byte_size() {
  // Before the built-in types exist, pointers of every kind have the
  // build's pointer size.
  auto size_of = [](tdef* def) -> asizeint { return def != nullptr ? def->byte_size() : build_pointer_size; };
  // Blocks come first because they are a single data pointer. Tested later, they would end up
  // among the two-pointer forms below.
  if (routine_options.contains(po_is_block)) return size_of(void_pointer_type);
  if (is_plain_address()) return size_of(code_pointer_type);
  // What is left here carries a second pointer: the instance up to level 2, the parent frame above
  // it. With 8-byte pointers that makes 16 bytes, against 8 for a plain address.
  if (parameter_table->level <= 2) return size_of(code_pointer_type) + size_of(void_pointer_type);
  return size_of(code_pointer_type) + size_of(parentfp_void_pointer_type);
}

shortstring tprocvardef::parameter_mangling_name() {
  // Method pointers share one name whatever their parameters, and so do plain variables. Nested
  // ones include their parameters and result, with a name length of 0, so that only the suffix
  // itself counts towards shortening.
  if (routine_options.contains(po_methodpointer)) return "procvarofobj";
  if (parameter_table->level > 2) return shortstring("$_nestedprovar") + mangled_parameter_suffix(0) + "_$";
  return "procvar";
}

shortstring tprocvardef::type_display_name() {
  // A function variable that takes a type shown as LongInt, returns one shown as Boolean and uses
  // the register convention reads "<procedure variable type of
  // function(LongInt):Boolean;Register>".
  shortstring s = "<";
  if (routine_options.contains(po_is_block))
    s += "reference to";
  else if (routine_options.contains(po_classmethod))
    s += "class method type of";
  else if (routine_options.contains(po_addressonly))
    s += "address of";
  else
    s += "procedure variable type of";
  if (is_void_result(result_def))
    s += shortstring(" procedure") + parameter_list_text({});
  else
    s += shortstring(" function") + parameter_list_text({}) + ":" + result_def->type_display_name();
  if (routine_options.contains(po_methodpointer)) s += " of object";
  if (parameter_table->level > 2) s += " is nested";
  if (routine_options.contains(po_far)) s += ";far";
  s += shortstring(";") + convention_display_names[calling_convention] + ">";
  return s;
}

tstoreddef* tprocvardef::make_distinct_copy() {
  tprocvardef* copy = cprocvardef->construct(parameter_table->level, true);
  // The copy shares the parameter table and holds the same parameters.
  TSymtable::release(copy->parameter_table);
  parameter_table->share();
  copy->parameter_table = parameter_table;
  // The original's list is refreshed first, so that the entries copied next and the two counts
  // copied further down agree with the table.
  rebuild_parameter_list();
  copy->parameters = create<tparalist>(false);
  for (std::int32_t i = 0; i < parameters->item_count(); ++i) copy->parameters->append(parameters->item_at(i));
  copy->result_def = result_def;
  copy->result_def_ref = result_def_ref;
  copy->size = size;
  copy->routine_kind = routine_kind;
  copy->calling_convention = calling_convention;
  copy->routine_options = routine_options;
  copy->caller_param_area_size = caller_param_area_size;
  copy->callee_param_area_size = callee_param_area_size;
  copy->max_param_count = max_param_count;
  copy->min_param_count = min_param_count;
  // Unlike a signature copy, this one keeps the computed locations and location_sides. Both
  // definitions hold the same parameter symbols, and the locations are stored in those.
  for (int side : {callerside_location, calleeside_location}) result_location[side].copy(copy->result_location[side]);
  copy->location_sides = location_sides;
  return copy;
}

void tprocvardef::write_to_unit_file(Tcompilerqxufile& f) {
  tabstractprocdef::write_to_unit_file(f);
  f.write_uint8(parameter_table->level);
  // The definition's entry is closed before the parameter table is written, because the table is
  // stored behind it in entries of its own.
  finish_entry(f, ibprocvardef);
  static_cast<tstoredsymtable*>(parameter_table)->write_to_unit_file(f);
}

tabstractprocdef* tprocvardef::copy_signature_as(tdeftyp new_kind, tproccopytyp copy_kind, const shortstring& prefix) {
  tabstractprocdef* copy = tabstractprocdef::copy_signature_as(new_kind, copy_kind, prefix);
  // The base method fills only the symbol table of the copy, so the list and its counts are made
  // here.
  copy->rebuild_parameter_list();
  return copy;
}

// ---------------------------------------------------------------------------
// tprocdef: life cycle

tprocdef::tprocdef(std::uint8_t level, bool register_now)
    : tabstractprocdef(procdef, level, register_now),
      impl_data(new tprocdefimpldata{}),
      declaration_pos(current_file_position),
      alias_names(create<TCmdStrList>()),
      local_table(create<tlocalsymtable>(this, parameter_table->level)) {
  // A new routine counts as declared without a body until something clears this, as mark_external
  // does.
  impl_data->forward_declared = true;
}

void tprocdef::after_construction() {
  tabstractprocdef::after_construction();
  // The loading constructors create no implementation data, and the setter raises an internal
  // error without it, hence the test.
  if (impl_data != nullptr) set_may_assume_external(false);
}

tprocdef* tprocdef::construct(std::uint8_t level, bool register_now) { return cprocdef->construct(level, register_now); }

// This class's destructor does not run when loading fails: its parts are
// freed before the failure passes on.
tprocdef::tprocdef(Tcompilerqxufile& f) : tabstractprocdef(procdef, f), alias_names(create<TCmdStrList>()) {
  try {
    load_own_fields(f);
    read_target_extra(f);
    load_tables(f);
  } catch (...) {
    free_own_parts();
    throw;
  }
}

// The caller is the constructor of a derived class, so this class's
// destructor does run when the rest of the loading fails.
tprocdef::tprocdef(Tcompilerqxufile& f, tdefer_target_extra)
    : tabstractprocdef(procdef, f), alias_names(create<TCmdStrList>()) {
  // Here only the fixed fields are read. The derived constructor still has to read the target's
  // extra data and then call load_tables, in the order the plain loading constructor uses.
  try {
    load_own_fields(f);
  } catch (...) {
    free_own_parts();
    throw;
  }
}

// The order of the reads must match write_to_unit_file exactly. The optional fields depend on
// routine_options, which the base class has already read, and on sets read earlier in this method.
void tprocdef::load_own_fields(Tcompilerqxufile& f) {
  if (routine_options.contains(po_has_mangledname)) explicit_asm_name = pshortstring(f.read_shortstring());
  intrinsic_number = f.read_uint16();
  // The level is kept aside because the tables themselves are made later, in load_tables.
  loaded_table_level = f.read_uint8();
  owner_struct_ref = f.read_reference();
  routine_symbol_ref = f.read_reference();
  declaration_pos = f.read_file_position();
  visibility = static_cast<tvisibility>(f.read_uint8());
  f.read_small_set(symbol_options);
  if (symbol_options.contains(sp_has_deprecated_msg)) deprecated_message = pshortstring(f.read_shortstring());
  if (routine_options.contains(po_has_importdll)) import_library = pshortstring(f.read_shortstring());
  if (routine_options.contains(po_has_importname)) import_name = pshortstring(f.read_shortstring());
  import_index = f.read_uint16();
  if (routine_options.contains(po_msgint)) message_number = f.read_int32();
  if (routine_options.contains(po_msgstr)) message_string = pshortstring(f.read_shortstring());
  if (routine_options.contains(po_dispid)) dispatch_id = f.read_int32();
  f.read_small_set(impl_options);
  if (has_inline_body()) {
    result_symbol_ref = f.read_reference();
    // Creating the body here also tells load_tables that a local table and a code tree follow the
    // parameters.
    inline_body = new tinlinebody;
    f.read_small_set(inline_body->inline_flags);
  }
  const std::uint8_t alias_count = f.read_uint8();
  // The loop stops at the first read error, so a damaged count does not keep it going.
  for (std::uint8_t i = 0; i < alias_count && !f.error; ++i) alias_names->append_string(f.read_shortstring().str());
  std::uint32_t length = f.read_uint32();
  // A length of zero leaves the buffer null, which is how a routine without recorded tokens is
  // told apart.
  if (length > 0 && !f.error) {
    create_generic_token_buffer();
    read_generic_token_bytes(f, length, generic_token_buffer);
  }
}

void tprocdef::load_tables(Tcompilerqxufile& f) {
  const std::uint8_t level = loaded_table_level;
  auto* params = create<tparasymtable>(this, level);
  // The parameter table goes with the base class should loading fail.
  parameter_table = params;
  params->load_from_unit_file(f);
  if (inline_body != nullptr) {
    auto* locals = create<tlocalsymtable>(this, level);
    // The local table is assigned before it is loaded, so that free_own_parts can release it when
    // the loading fails half-way.
    local_table = locals;
    locals->load_from_unit_file(f);
    // The tree cannot be skipped, because whatever is read next would start in the middle of it. A
    // missing loader is therefore an internal error.
    if (inline_tree_loader == nullptr) report_internal_error(2026122732);
    inline_body->inline_code = inline_tree_loader(f);
  }
  // A loaded routine marked for export is listed in the definition file of
  // the module that is linked against it.
  if (current_settings.global_switches.contains(cs_link_deffile) && target_system.flags.contains(tf_need_export) &&
      routine_options.contains(po_exports) && active_def_file != nullptr)
    active_def_file->add_export(assembler_name().str());
  // Set again when the body's references are resolved.
  impl_options.exclude(pio_has_inlininginfo);
}

tprocdef::~tprocdef() { free_own_parts(); }

// This serves the destructor and the loading constructors that fail, so any of these parts may
// still be missing. The pointers are cleared, so running it again does no harm.
void tprocdef::free_own_parts() {
  free_and_nil(alias_names);
  // A static symbol table is not released here; the routine merely lets go of its pointer.
  if (local_table != nullptr && local_table->table_kind != staticsymtable) TSymtable::release(local_table);
  local_table = nullptr;
  // The code tree is freed explicitly before the body structure that holds the pointer to it.
  if (inline_body != nullptr) free_and_nil(inline_body->inline_code);
  delete inline_body;
  inline_body = nullptr;
  delete impl_data;
  impl_data = nullptr;
  free_and_nil(generic_token_buffer);
}

void tprocdef::write_to_unit_file(Tcompilerqxufile& f) {
  tabstractprocdef::write_to_unit_file(f);
  // Only an assigned name is written. A default name that assembler_name has merely kept does not
  // set po_has_mangledname, so the reading side computes it again.
  if (routine_options.contains(po_has_mangledname)) f.write_shortstring(explicit_asm_name.value());
  f.write_uint16(intrinsic_number);
  f.write_uint8(parameter_table->level);
  f.write_reference(owner_struct_ref);
  f.write_reference(routine_symbol_ref);
  f.write_file_position(declaration_pos);
  f.write_uint8(visibility);
  f.write_small_set(symbol_options);
  if (symbol_options.contains(sp_has_deprecated_msg)) f.write_shortstring(deprecated_message.value());
  if (routine_options.contains(po_has_importdll)) f.write_shortstring(import_library.value());
  if (routine_options.contains(po_has_importname)) f.write_shortstring(import_name.value());
  f.write_uint16(import_index);
  if (routine_options.contains(po_msgint)) f.write_int32(message_number);
  if (routine_options.contains(po_msgstr)) f.write_shortstring(message_string.value());
  if (routine_options.contains(po_dispid)) f.write_int32(dispatch_id);
  {
    // The body's facts and the alias names leave the unit's checksum alone.
    tchecksumpause guard(f.count_crc);
    f.write_small_set(impl_options);
    if (has_inline_body()) {
      f.write_reference(result_symbol_ref);
      f.write_small_set(inline_body != nullptr ? inline_body->inline_flags : tprocinfoflags{});
    }
    std::int32_t alias_count = 0;
    for (auto* item = alias_names->first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next))
      ++alias_count;
    // The count is stored in one byte ahead of the names, so more than 255 aliases cannot be
    // represented.
    if (alias_count > 255) report_internal_error(200711021);
    f.write_uint8(static_cast<std::uint8_t>(alias_count));
    for (auto* item = alias_names->first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next))
      f.write_shortstring(shortstring(item->text()));
  }
  {
    // A generic routine's body tokens count for the units that specialise
    // it, through the interface checksum, but leave the indirect one alone:
    // they change nothing of a class that another unit's classes build on.
    // A method's body is read after the interface, when a unit in a cycle
    // may already have taken the checksums and built its own classes on it.
    tchecksumpause guard(f.count_indirect_crc);
    write_generic_token_buffer(f, generic_token_buffer);
  }
  // The entry ends here. The parameter table, the local table and the code tree follow it, the
  // same order in which load_tables reads them.
  finish_entry(f, ibprocdef);
  static_cast<tstoredsymtable*>(parameter_table)->write_to_unit_file(f);
  if (has_inline_body()) {
    // The units that call the routine carry copies of its body, so the
    // body counts in the unit's full checksum, which a unit that uses this
    // one in its interface compares.  It stays out of the interface
    // checksum: that one is taken before the bodies are read, and a unit
    // in a cycle that recorded it would never match again.
    tchecksumpause guard(f.count_interface_crc);
    // A routine marked as having an inline body must really hold one by the time it is written.
    if (inline_body == nullptr || inline_tree_writer == nullptr) report_internal_error(2026122731);
    static_cast<tstoredsymtable*>(local_table)->write_to_unit_file(f);
    inline_tree_writer(inline_body->inline_code, f);
  }
}

void tprocdef::build_reference_records() {
  tabstractprocdef::build_reference_records();
  // The references used by the inline body are not recorded here; build_body_reference_records
  // handles them separately.
  owner_struct_ref.record_target(owner_struct);
  routine_symbol_ref.record_target(routine_symbol);
}

void tprocdef::build_body_reference_records() {
  // Both the option and the body itself are required, so a routine that is marked but not filled
  // in records nothing.
  if (!has_inline_body() || inline_body == nullptr) return;
  auto* locals = static_cast<tstoredsymtable*>(local_table);
  locals->build_reference_records();
  locals->build_body_reference_records();
  result_symbol_ref.record_target(result_symbol);
  if (inline_tree_build_references != nullptr) inline_tree_build_references(inline_body->inline_code);
}

void tprocdef::resolve_reference_records() {
  // The base class resolves the result type and the parameters first and rebuilds the parameter
  // list.
  tabstractprocdef::resolve_reference_records();
  owner_struct = resolve_reference<tdef>(owner_struct_ref);
  routine_symbol = resolve_reference<tprocsym>(routine_symbol_ref);
}

void tprocdef::resolve_body_reference_records() {
  // load_tables switched this option off, so it must come back before the test below. Otherwise a
  // loaded body would be left with unresolved references.
  if (inline_body != nullptr) impl_options.include(pio_has_inlininginfo);
  if (!has_inline_body()) return;
  auto* locals = static_cast<tstoredsymtable*>(local_table);
  // The local symbols are resolved before the code tree is handled.
  locals->resolve_reference_records(false);
  locals->resolve_body_reference_records(false);
  if (inline_tree_resolve_references != nullptr) inline_tree_resolve_references(inline_body->inline_code);
  result_symbol = resolve_reference<tsym>(result_symbol_ref);
}

TSymtable* tprocdef::symtable_of_kind(tgetsymtable kind) {
  if (kind == gs_local) return local_table;
  if (kind == gs_para) return parameter_table;
  return nullptr;
}

bool tprocdef::needs_self_reference() { return is_record_or_object_table(owner) && !has_no_self(); }

bool tprocdef::is_plain_address() {
  // A routine that belongs to no table is not taken as a plain address, and neither is a method
  // that needs an instance.
  if (owner == nullptr || needs_self_reference()) return false;
  // Nesting matters only while nested procedure variables are switched on. The answer depends on
  // the current mode and can change between calls.
  return !(current_settings.mode_switches.contains(m_nested_procvars) && parameter_table->level > 2);
}

// ---------------------------------------------------------------------------
// tprocdef: implementation data

tprocdefimpldata* tprocdef::impl_or_error(std::int32_t code) {
  // All the accessors below come through here with a number of their own, so a reported error
  // tells which of them was used without implementation data.
  if (impl_data == nullptr) report_internal_error(code);
  return impl_data;
}

shortstring tprocdef::result_name() { return impl_or_error(2014010301)->result_name.value(); }
void tprocdef::set_result_name(const shortstring& name) {
  impl_or_error(2014010302)->result_name = pshortstring(name);
}
tsym* tprocdef::nested_vars_symbol() { return impl_or_error(2014010304)->nested_vars_symbol; }
void tprocdef::set_nested_vars_symbol(tsym* sym) { impl_or_error(2014010319)->nested_vars_symbol = sym; }
tdef* tprocdef::nested_vars_pointer_def() { return impl_or_error(2014010305)->nested_vars_pointer_def; }
void tprocdef::set_nested_vars_pointer_def(tdef* def) { impl_or_error(2014010320)->nested_vars_pointer_def = def; }
TObject* tprocdef::nested_vars_code() { return impl_or_error(2014010303)->nested_vars_code; }
void tprocdef::set_nested_vars_code(TObject* code) { impl_or_error(2014010306)->nested_vars_code = code; }
TObject* tprocdef::code_start_item() { return impl_or_error(2014010308)->code_start_item; }
void tprocdef::set_code_start_item(TObject* item) { impl_or_error(2014010318)->code_start_item = item; }
TObject* tprocdef::code_end_item() { return impl_or_error(2014010307)->code_end_item; }
void tprocdef::set_code_end_item(TObject* item) { impl_or_error(2014010309)->code_end_item = item; }
tsym* tprocdef::generated_body_target() { return impl_or_error(2014010310)->generated_body_target; }
void tprocdef::set_generated_body_target(tsym* target) { impl_or_error(2014010311)->generated_body_target = target; }
std::uintptr_t tprocdef::spare_value() { return impl_or_error(2016121701)->spare_value; }
void tprocdef::set_spare_value(std::uintptr_t value) { impl_or_error(2016121702)->spare_value = value; }
bool tprocdef::is_forward_declared() { return impl_or_error(2014010312)->forward_declared; }
void tprocdef::set_forward_declared(bool value) { impl_or_error(2014010315)->forward_declared = value; }
bool tprocdef::may_assume_external() { return impl_or_error(2014010314)->may_assume_external; }
void tprocdef::set_may_assume_external(bool value) { impl_or_error(2014010317)->may_assume_external = value; }
bool tprocdef::has_matched_redeclaration() { return impl_or_error(2014010313)->matched_redeclaration; }
void tprocdef::set_matched_redeclaration(bool value) { impl_or_error(2014010316)->matched_redeclaration = value; }

void tprocdef::release_impl_data() {
  // From here on every accessor of the implementation data raises an internal error, so callers
  // must be finished with all of it.
  delete impl_data;
  impl_data = nullptr;
}

void tprocdef::set_has_inline_body(bool value) {
  if (value)
    impl_options.include(pio_has_inlininginfo);
  else
    impl_options.exclude(pio_has_inlininginfo);
}

void tprocdef::mark_external() {
  // An external routine gets no body in this unit, so it must not go on waiting for one. The
  // setter needs the implementation data to be present.
  routine_options.include(po_external);
  set_forward_declared(false);
}

tdynamicarray* tprocdef::create_generic_token_buffer() {
  // A routine holds a single token buffer. A second one would drop the tokens already recorded, so
  // it is an internal error.
  if (generic_token_buffer != nullptr) report_internal_error(2015061901);
  generic_token_buffer = create<tdynamicarray>(token_piece);
  return generic_token_buffer;
}

// ---------------------------------------------------------------------------
// tprocdef: names

shortstring tprocdef::assembler_name() {
  // The name is computed on the first call and then kept, so later changes to the symbol or the
  // parameters no longer affect it. Ask for it only when the signature is complete.
  if (explicit_asm_name.is_nil()) explicit_asm_name = pshortstring(default_assembler_name());
  return explicit_asm_name.value();
}

shortstring tprocdef::default_assembler_name() {
  shortstring name = routine_symbol != nullptr ? routine_symbol->lookup_name() : shortstring();
  // The "$" sets these routines apart from an ordinary one with the same symbol name: x becomes
  // "$x".
  if (routine_kind == potype_operator || routine_kind == potype_class_constructor ||
      routine_kind == potype_class_destructor)
    name = shortstring("$") + name;
  // The suffix is made after the rest because its shortening depends on how long the composed name
  // already is.
  shortstring result = compose_assembler_name(shortstring(), routine_symbol != nullptr ? routine_symbol->owner : owner, name);
  return result + mangled_parameter_suffix(result.length());
}

bool tprocdef::has_assembler_name(const shortstring& name) {
  // Even a mere comparison fixes the routine's default name if it has none yet, since
  // assembler_name keeps what it computes.
  if (assembler_name() == name) return true;
  return alias_names->find_string(name.view()) != nullptr;
}

void tprocdef::assign_assembler_name(const shortstring& name) {
  // A default name that assembler_name has already kept counts as well, so a name must be assigned
  // before anyone asks for it. The exception is Mac mode, as long as the routine may still turn
  // out to be external.
  if (!explicit_asm_name.is_nil() &&
      !(current_settings.mode_switches.contains(m_mac) && impl_data != nullptr && impl_data->may_assume_external))
    report_internal_error(200411171);
  explicit_asm_name = pshortstring(name);
  routine_options.include(po_has_mangledname);
}

shortstring tprocdef::itanium_mangled_name() {
  std::string name;
  if (routine_symbol != nullptr && routine_symbol->owner != nullptr &&
      routine_symbol->owner->table_kind == ObjectSymtable) {
    const std::string class_name = external_name_of(owning_object(routine_symbol)).str();
    // The length stands before each identifier. A method Bar of a class with external name Foo and
    // one s32bit parameter gives "_ZN3Foo3BarEi", and a constructor without parameters gives
    // "_ZN3FooC1Ev".
    name = "_ZN" + std::to_string(class_name.size()) + class_name;
    if (routine_kind == potype_constructor) {
      name += "C1";
    } else if (routine_kind == potype_destructor) {
      name += "D1";
    } else {
      const std::string own = routine_symbol->source_name().str();
      name += std::to_string(own.size()) + own;
    }
    name += "E";
  } else if (routine_symbol != nullptr) {
    name = routine_symbol->source_name().str();
  }
  // max_param_count leaves hidden parameters out, so a method whose only parameter is self is
  // coded as taking none.
  if (max_param_count == 0) {
    name += "v";
  } else {
    const std::int32_t count = parameters != nullptr ? parameters->item_count() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
      tparavarsym* para = parameter_at(i);
      if (para->var_options.contains(vo_is_hidden_para)) continue;
      // Parameters passed as var or out are coded as references, so a var parameter of kind s32bit
      // adds "Ri".
      if (para->var_spez == vs_var || para->var_spez == vs_out) name += "R";
      name += itanium_type_code(para->var_def);
    }
  }
  return shortstring(name);
}

shortstring tprocdef::objc_message_name() {
  // The selector is the routine's message string, so a routine without one has no such name.
  if (!routine_options.contains(po_msgstr)) report_internal_error(2009030901);
  tobjectdef* class_def = owning_object(routine_symbol);
  // For a category the parent is the class being extended, and the name takes the form
  // Parent(Category).
  const bool category = class_def != nullptr && class_def->object_options.contains(oo_is_classhelper);
  const std::string selector(message_string.view());
  const std::string class_name = external_name_of(class_def).str();
  const std::string parent_name = category ? external_name_of(class_def->parent).str() : std::string();
  // The six extra characters are the two quotes, the sign, the two square brackets and the space.
  // Class Foo with selector bar: gives "-[Foo bar:]", which is 3 + 4 + 6 = 13 characters with its
  // quotes. A category adds its parent's name and two round brackets.
  std::size_t length = selector.size() + class_name.size() + 6;
  if (category) length += parent_name.size() + 2;
  // 255 is the most a shortstring can hold. The message does not end the method, which still
  // returns a name.
  if (length > 255) emit_message1(parser_e_objective_c_message_symbol, selector);
  std::string name = "\"";
  name += routine_options.contains(po_classmethod) ? "+[" : "-[";
  if (category) name += parent_name + "(";
  name += class_name;
  if (category) name += ")";
  name += " " + selector + "]\"";
  return shortstring(name);
}

void tprocdef::hide_routine_symbol() {
  // Foo becomes "$foo". The symbol must be set, and descriptions can drop the dollar sign again
  // with pno_noleadingdollar.
  routine_symbol->change_name(shortstring("$") + lowercase_shortstring(routine_symbol->source_name()));
}

std::string tprocdef::describe_routine(tprocnameoptions flags) {
  std::string s;
  const bool structure_owner = is_record_or_object_table(owner);
  if (routine_kind == potype_operator) {
    const shortstring source = routine_symbol != nullptr ? routine_symbol->source_name() : shortstring();
    for (const toperatorname& op : operator_names) {
      // The whole symbol name is compared, with its "$", so "$lower" is not taken for
      // "$lower_or_equal".
      if (source != shortstring("$") + op.name) continue;
      s = "operator ";
      if (flags.contains(pno_ownername) && owner_struct != nullptr)
        s += owner_struct->type_name_with_owner().str() + ".";
      s += op.token;
      if (!flags.contains(pno_noparams)) s += parameter_list_text(flags);
      break;
    }
  } else {
    // The parts are joined from left to right. With owner name and routine type asked for, a class
    // method Bar of TFoo that has an explicit register convention can read "class function
    // TFoo.Bar(LongInt):Boolean; Register;".
    if (routine_options.contains(po_classmethod) && !flags.contains(pno_noclassmarker)) s += "class ";
    if (routine_kind == potype_constructor || routine_kind == potype_class_constructor)
      s += "constructor ";
    else if (routine_kind == potype_destructor || routine_kind == potype_class_destructor)
      s += "destructor ";
    else if (flags.contains(pno_proctypeoption))
      s += is_void_result(result_def) ? "procedure " : "function ";
    if (flags.contains(pno_ownername) && structure_owner && owner->owning_def != nullptr)
      s += static_cast<tdef*>(owner->owning_def)->type_name_with_owner().str() + ".";
    std::string name;
    // The number 65535 means that no intrinsic is tied to the routine. Otherwise the description
    // shows the intrinsic's name in place of the helper's own symbol.
    if (routine_options.contains(po_compilerproc) && intrinsic_number != 65535) {
      tsym* intrinsic = tsyssym::find_by_number(intrinsic_number);
      if (intrinsic == nullptr) report_internal_error(2016060305);
      name = intrinsic->source_name().str();
    } else if (routine_symbol != nullptr) {
      name = routine_symbol->source_name().str();
      // This is a std::string, so the first character is at index 0, unlike in a shortstring.
      if (flags.contains(pno_noleadingdollar) && !name.empty() && name[0] == '$') name.erase(0, 1);
    }
    s += name;
    if (!flags.contains(pno_noparams)) s += parameter_list_text(flags);
  }
  const bool constructs = routine_kind == potype_constructor || routine_kind == potype_destructor ||
                          routine_kind == potype_class_constructor || routine_kind == potype_class_destructor;
  // Constructors and destructors show no result type, even when result_def holds one.
  if (!constructs && !is_void_result(result_def)) s += ":" + result_def->type_display_name().str();
  if (owner != nullptr && owner->table_kind == localsymtable)
    s += " is nested";
  else if (routine_options.contains(po_is_block))
    s += " is block";
  s += ";";
  if (routine_options.contains(po_far)) s += " far;";
  if (routine_options.contains(po_hascallingconvention))
    s += std::string(" ") + convention_display_names[calling_convention] + ";";
  if (routine_options.contains(po_staticmethod) && routine_kind != potype_class_constructor &&
      routine_kind != potype_class_destructor)
    s += " Static;";
  // This computes and keeps the assembler name if there is none yet, so the flag should be used
  // only on a routine whose signature is complete.
  if (flags.contains(pno_mangledname)) s += " -- mangled name: " + assembler_name().str();
  return s;
}

shortstring tprocdef::describe_routine_short(bool show_hidden) {
  tprocnameoptions flags;
  if (show_hidden) flags.include(pno_showhidden);
  // Without the other flags the text has neither the owner nor the word procedure or function. As
  // a shortstring it also has less room than the full description.
  return shortstring(describe_routine(flags));
}

// ---------------------------------------------------------------------------
// tprocdef: copies

tabstractprocdef* tprocdef::copy_signature_as(tdeftyp new_kind, tproccopytyp copy_kind, const shortstring& prefix) {
  // A result symbol outside both tables cannot be mapped: refused before
  // anything is made.
  if (new_kind == procdef && copy_kind != pc_bareproc && result_symbol != nullptr &&
      result_symbol->owner != parameter_table && result_symbol->owner != local_table)
    report_internal_error(2011040605);
  // The base method supplies the parameter symbols and options. What follows applies only when the
  // copy is itself a routine; a procedure variable goes straight to the rebuilding of its list.
  tabstractprocdef* copy = tabstractprocdef::copy_signature_as(new_kind, copy_kind, prefix);
  if (copy->def_kind == procdef) {
    auto* routine = static_cast<tprocdef*>(copy);
    routine->message_number = message_number;
    if (routine_options.contains(po_msgstr)) routine->message_string = duplicate(message_string);
    routine->dispatch_id = dispatch_id;
    routine->symbol_options = symbol_options;
    routine->deprecated_message = duplicate(deprecated_message);
    // The copy belongs to no symbol yet. Until the caller attaches one, a default assembler name
    // would be made from an empty name.
    routine->routine_symbol = nullptr;
    if (copy_kind != pc_bareproc) {
      for (auto* item = alias_names->first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next))
        routine->alias_names->append_string(item->text());
      // The result can be mapped only when it is one of the parameters. Local symbols are not
      // copied, so a result held in the local table leaves the copy's result_symbol unset.
      if (result_symbol != nullptr) {
        if (result_symbol->owner == parameter_table) {
          // The copy holds the parameters in the order of the original.
          std::int32_t position = -1;
          TKZHashObjectList* symbols = parameter_table->symbols;
          for (std::int32_t i = 0, n = 0; i < symbols->item_count(); ++i) {
            auto* sym = static_cast<tsym*>(symbols->item_at(i));
            // Only parameters are counted, because the copied table holds nothing else. If the
            // original has a type, then a, then the result, the result is at index 2 there but at
            // position 1 here and in the copy.
            if (sym->sym_kind != paravarsym) continue;
            if (sym == result_symbol) position = n;
            ++n;
          }
          TKZHashObjectList* copied = routine->parameter_table->symbols;
          // This catches a result that was not found among the parameters, as well as a copy that
          // has fewer of them than expected.
          if (position < 0 || position >= copied->item_count()) report_internal_error(2011040606);
          routine->result_symbol = static_cast<tsym*>(copied->item_at(position));
        }
      }
    }
    routine->owner_struct = nullptr;
    // The original may have no implementation data, for instance after release_impl_data. The
    // result name and the synthetic kind are then not carried over.
    if (impl_data != nullptr && routine->impl_data != nullptr) {
      routine->impl_data->result_name = duplicate(impl_data->result_name);
      routine->synthetic_kind = synthetic_kind;
    }
    routine->import_library = duplicate(import_library);
    routine->import_name = duplicate(import_name);
    routine->import_index = import_index;
    routine->visibility = visibility;
    // The copy is a routine of its own, so it does not stand for the intrinsic that the original
    // may implement.
    routine->intrinsic_number = 65535;
    // The copy has a signature but no body, so it starts out as a forward declaration whatever the
    // state of the original.
    routine->set_forward_declared(true);
    routine->set_may_assume_external(true);
  }
  // This comes last and applies to both kinds of copy; until then the copy's parameter list does
  // not show the symbols just inserted.
  copy->rebuild_parameter_list();
  return copy;
}

// ---------------------------------------------------------------------------
// Start-up

void register_routine_entry_loaders() {
  // This must run before unit files are loaded, as the loaders are found through the entry numbers
  // set here. It also resets the two class pointers, so a target that puts in its own records must
  // do so afterwards.
  routine_assembler_name_part = routine_name_part;
  cprocdef = &tprocdef_record;
  cprocvardef = &tprocvardef_record;
  definition_entry_loaders[ibprocdef] = load_procdef;
  definition_entry_loaders[ibprocvardef] = load_procvardef;
}

}  // namespace qxc
