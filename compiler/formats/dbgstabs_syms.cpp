// The stabs writer's symbols, routines, line numbers and module stabs.
#include <cstdio>
#include <string>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"
#include "codegen/paramgr.h"
#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "formats/dbgstabs.h"
#include "modules/entfile.h"
#include "modules/fmodule.h"
#include "modules/qxu.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Stab codes of the format itself.
constexpr std::uint32_t N_SO = 100;
constexpr std::uint32_t N_EMPTY_SO = 102;
constexpr std::uint32_t N_SOL = 132;
constexpr std::uint32_t N_SLINE = 68;
// The two brackets are written as a pair by routine_end_stabs and mark one block spanning the
// whole code of a routine.
constexpr std::uint32_t N_LBRAC = 192;
constexpr std::uint32_t N_RBRAC = 224;

bool dbgstabsyms_is_darwin() { return is_darwin_family(target_system.system); }

// Selects between two ways of giving a code address: the plain symbol, or a difference from the
// start of the routine. routine_end_stabs and append_routine_line_info must both follow it, since
// a debugger reads block and line addresses on the same base.
bool dbgstabsyms_absolute_addresses() {
  return target_assembler.flags.contains(af_stabs_use_function_absolute_addresses);
}

// Paths end up inside a quoted operand, where the assembler would take a backslash as the start of
// an escape sequence.
std::string dbgstabsyms_slashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string dbgstabsyms_cut(std::string text) {
  if (text.size() > 255) text.resize(255);
  return text;
}

// Builds an operand from finished text, without template expansion: a "$" in the name stays as it
// is. Callers therefore pass names that have already gone through stabs_replace_dollar or
// stabs_symbol_name.
std::string dbgstabsyms_quoted(const std::string& name, const std::string& fields) {
  return dbgstabsyms_cut("\"" + name + "\"," + fields);
}

// Carries the symbol through the untyped context pointer of tstabvariablesource.
struct tsymboltemplatecontext {
  tsym* sym;
};

// Supplies the "${...}" variables of symbol templates. A name outside these four is an internal
// error, so a new variable must be added here before a template may use it.
std::string dbgstabsyms_symbol_variable(void* context, std::string_view name) {
  tsym* sym = static_cast<tsymboltemplatecontext*>(context)->sym;
  if (name == "name") return stabs_symbol_name(sym);
  if (name == "mangledname") return stabs_replace_dollar(sym->assembler_name().str());
  if (name == "ownername") return stabs_table_name(sym->owner);
  if (name == "line") return std::to_string(sym->file_pos.line);
  report_internal_error(200401152);
}

// The text of a string constant between its apostrophes.
std::string dbgstabsyms_escaped_constant(const char* text, std::int32_t length, bool stabs_format) {
  // Works in two passes. The first turns control characters and the apostrophe, which would end
  // the constant, into octal escapes, but leaves line feed (10) and carriage return (13) for the
  // second. The second protects what the quoted operand can't hold. With stabs_format an
  // apostrophe (39) becomes \047 and then \\047, so that the debugger still finds \047 after the
  // assembler has removed one level of escaping.
  std::string octal;
  // Counts by length instead of stopping at a zero byte, so an embedded zero is kept as an octal
  // escape. A length of zero never touches the text pointer.
  for (std::int32_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c <= 9 || c == 11 || c == 12 || (c >= 14 && c <= 31) || c == '\'') {
      char buffer[8];
      // The octal number is padded to three digits; with fewer, a digit following in the constant
      // would be read as part of the escape. Backslash, three digits and the terminating zero take
      // five of the eight bytes.
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      octal += buffer;
    } else {
      octal.push_back(static_cast<char>(c));
    }
  }
  std::string result;
  for (char c : octal) {
    if (c == '\n') {
      result += "\\n";
    } else if (c == '\r') {
      result += "\\r";
    } else if (c == '"') {
      // A bare quotation mark would close the operand early. Without stabs_format it is replaced
      // by a space instead of being escaped, so the constant shown differs from the real one
      // there.
      result += stabs_format ? "\\\"" : " ";
    } else if (c == '\\' && stabs_format) {
      result += "\\\\";
    } else {
      result.push_back(c);
    }
  }
  return result;
}

// The enclosing routine of a routine declared inside another; nil otherwise.
tprocdef* dbgstabsyms_enclosing_routine(tprocdef* def) {
  // A routine counts as nested when its owner is the local symbol table of another routine. The
  // outer routine must also have a symbol, because the caller goes on to read its name.
  TSymtable* owner = def->owner;
  if (owner == nullptr || owner->table_kind != localsymtable || owner->owning_def == nullptr) return nullptr;
  auto* outer = static_cast<tdef*>(owner->owning_def);
  if (outer->def_kind != procdef) return nullptr;
  auto* routine = static_cast<tprocdef*>(outer);
  return routine->routine_symbol != nullptr ? routine : nullptr;
}

// Where routines have function descriptors, the code is labelled by the
// name with a "." in front.
std::string dbgstabsyms_routine_address_name(tprocdef* def) {
  // Used wherever a stab needs the address of the routine's code, so the start stab, the block
  // brackets and the Darwin end stab agree on the label. With descriptors, "main" gives ".main",
  // the code, while the plain name would address the descriptor.
  std::string name = stabs_replace_dollar(def->assembler_name().str());
  return target_uses_function_descriptors() ? "." + name : name;
}

}  // namespace

std::string stabs_replace_dollar(std::string text) {
  // A zero character means that the assembler names no substitute; the text is then left alone, as
  // it is when the substitute is "$" itself. The replacement is one character for one, so the
  // length doesn't change.
  const char replacement = target_assembler.dollar_sign;
  if (replacement != '$' && replacement != '\0')
    for (char& c : text)
      if (c == '$') c = replacement;
  return text;
}

bool stabs_in_register(TCGLoc kind) {
  switch (kind) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER: return true;
    default: return false;
  }
}

tstabsregisternumber stabs_register_number_hook = nullptr;

// Callers must test for a negative result before using it as the value of a stab.
std::int32_t stabs_number_of_register(TRegister reg) {
  return stabs_register_number_hook != nullptr ? stabs_register_number_hook(reg) : -1;
}

std::string TDebugInfoStabs::expand_symbol_template(tsym* sym, std::string_view text, const tstabparams& params) {
  // The context lives on this stack frame, which is enough because the expansion is finished when
  // the call returns.
  tsymboltemplatecontext context{sym};
  return expand_stab_template(text, &dbgstabsyms_symbol_variable, &context, params);
}

void TDebugInfoStabs::append_symbol_stab(TAsmList* list, const std::string& text) {
  if (!text.empty()) list->append_item(tai_stab::create_with_text(stab_directive_kind, text));
}

std::string TDebugInfoStabs::static_var_assembler_name(tstaticvarsym* sym) {
  return stabs_replace_dollar(sym->assembler_name().str());
}

// ---------------------------------------------------------------------------
// Variables.

void TDebugInfoStabs::append_staticvarsym(TAsmList* list, tstaticvarsym* sym) {
  // An external variable has its storage defined elsewhere, so no stab is written for it here.
  if (sym->var_options.contains(vo_is_external)) return;
  const tlocation& loc = sym->local_loc;
  const std::string type = sym->var_def != nullptr ? type_number_text(sym->var_def) : std::string();
  // Unlike a local variable, a static one whose register has no stabs number isn't dropped: it
  // falls through to the form that gives its symbol as address.
  if (stabs_in_register(loc.kind) && stabs_number_of_register(loc.register_) >= 0) {
    const std::string params[2] = {type, std::to_string(stabs_number_of_register(loc.register_))};
    append_symbol_stab(list, expand_symbol_template(
                                 sym, "\"${name}:r$1\"," + stab_fields_from_code(register_var_stab_code, "0", "${line}", "$2"),
                                 {params, 2}));
    return;
  }
  // With the default codes only the typed-constant option makes a difference, 40 against 38. The
  // public and static fields are separate so that a derived writer can give them different values.
  std::uint8_t code;
  const bool is_public = sym->var_options.contains(vo_is_public);
  if (sym->var_options.contains(vo_is_typed_const))
    code = is_public ? public_const_var_stab_code : static_const_var_stab_code;
  else
    code = is_public ? public_var_stab_code : static_var_stab_code;
  // "S" marks a variable with static storage. The third text is appended directly to the symbol
  // name, so a thread variable x is described at x+4 and any other variable at x.
  const std::string params[3] = {"S" + type, static_var_assembler_name(sym),
                                 sym->var_options.contains(vo_is_thread_var) ? "+4" : ""};
  append_symbol_stab(list,
                     expand_symbol_template(sym, "\"${name}:$1\"," + stab_fields_from_code(code, "0", "${line}", "$2$3"),
                                            {params, 3}));
}

void TDebugInfoStabs::append_localvarsym(TAsmList* list, tlocalvarsym* sym) {
  // A local that is never referenced gets no stab. The test is limited to local symbol tables;
  // variables owned by other tables are described whatever their count.
  if (sym->owner != nullptr && sym->owner->table_kind == localsymtable && sym->ref_count == 0) return;
  const tlocation& loc = sym->local_loc;
  const std::string type = sym->var_def != nullptr ? type_number_text(sym->var_def) : std::string();
  if (stabs_in_register(loc.kind)) {
    const std::int32_t r = stabs_number_of_register(loc.register_);
    if (r < 0) return;
    const std::string params[2] = {type, std::to_string(r)};
    append_symbol_stab(list, expand_symbol_template(
                                 sym, "\"${name}:r$1\"," + stab_fields_from_code(register_var_stab_code, "0", "${line}", "$2"),
                                 {params, 2}));
    return;
  }
  // Beyond registers, a frame slot is the one location a stab here can express, so locations must
  // have been assigned before this runs.
  if (loc.kind != LOC_REFERENCE) report_internal_error(2003091814);
  const std::string params[2] = {type, std::to_string(loc.reference.offset)};
  append_symbol_stab(list, expand_symbol_template(
                               sym, "\"${name}:$1\"," + stab_fields_from_code(local_in_frame_stab_code, "0", "${line}", "$2"),
                               {params, 2}));
}

// Describes a parameter held in a register. It serves both a parameter that lives in a register
// and one that merely arrives in a register and is then copied to the frame.
void TDebugInfoStabs::append_register_param_stab(TAsmList* list, tparavarsym* sym, std::string letter,
                                                 const std::string& type, TRegister reg) {
  // The letters for the frame are mapped to those for registers: "p", a value, becomes "R", and
  // "v", the address of the value, becomes "a".
  letter = letter == "p" ? "R" : "a";
  const std::int32_t r = stabs_number_of_register(reg);
  if (r < 0) return;
  const std::string params[2] = {letter + type, std::to_string(r)};
  append_symbol_stab(list, expand_symbol_template(
                               sym, "\"${name}:$1\"," + stab_fields_from_code(register_var_stab_code, "0", "${line}", "$2"),
                               {params, 2}));
}

// Handles three cases in order: the self parameter, a parameter living in a register, and one
// living in the frame. The last may produce two stabs, one for the place where the caller left the
// value and one for the routine's own copy.
void TDebugInfoStabs::append_paravarsym(TAsmList* list, tparavarsym* sym) {
  const tlocation& loc = sym->local_loc;
  // Stays nil when the owner isn't a routine or procedural type. The parameter is then treated as
  // passed by value, since no calling convention can be asked.
  tabstractprocdef* routine = nullptr;
  if (sym->owner != nullptr && sym->owner->owning_def != nullptr) {
    auto* owner_def = static_cast<tdef*>(sym->owner->owning_def);
    if (owner_def->def_kind == procdef || owner_def->def_kind == procvardef)
      routine = static_cast<tabstractprocdef*>(owner_def);
  }
  if (sym->var_options.contains(vo_is_self)) {
    if (loc.kind != LOC_REGISTER && loc.kind != LOC_CREGISTER && loc.kind != LOC_REFERENCE)
      report_internal_error(2003091815);
    const bool in_register = loc.kind != LOC_REFERENCE;
    const std::int32_t r = in_register ? stabs_number_of_register(loc.register_) : 0;
    if (in_register && r < 0) return;
    const std::string where = in_register ? std::to_string(r) : std::to_string(loc.reference.offset);
    const std::uint8_t code = in_register ? register_var_stab_code : local_in_frame_stab_code;
    // In class and static methods self isn't an instance, so it is described under the name pvmt
    // with the type of a VMT pointer.
    if (routine != nullptr && (routine->routine_options.contains(po_classmethod) ||
                               routine->routine_options.contains(po_staticmethod))) {
      const std::string params[2] = {type_number_text(pvmt_type), where};
      append_symbol_stab(list, expand_symbol_template(sym,
                                                      std::string(in_register ? "\"pvmt:r$1\"," : "\"pvmt:p$1\",") +
                                                          stab_fields_from_code(code, "0", "0", "$2"),
                                                      {params, 2}));
      return;
    }
    // Without an object type, as for a procedural type, the description falls back on the declared
    // type of the parameter itself and the letter "v".
    tdef* object = routine != nullptr && routine->def_kind == procdef ? static_cast<tprocdef*>(routine)->owner_struct
                                                                       : nullptr;
    // A variable of class type is already a pointer to the instance and is passed as a value. For
    // other object types self is the address of the instance, hence the reference letter.
    std::string letter = object != nullptr && is_class_type(object) ? "p" : "v";
    if (in_register) letter = letter == "p" ? "R" : "a";
    const std::string params[2] = {letter + (object != nullptr ? type_number_text(object) : type_number_text(sym->var_def)),
                                   where};
    // The doubled dollar leaves a single one after expansion, so the name in the stab is "$t". It
    // is written in the template and not passed through stabs_replace_dollar, so the assembler's
    // substitute character doesn't apply to it.
    append_symbol_stab(list, expand_symbol_template(sym, "\"$$t:$1\"," + stab_fields_from_code(code, "0", "0", "$2"),
                                                    {params, 2}));
    return;
  }
  const std::string type = sym->var_def != nullptr ? type_number_text(sym->var_def) : std::string();
  const bool open_string = sym->var_def != nullptr && is_open_shortstring_type(sym->var_def);
  const bool by_address = routine != nullptr && paramanager != nullptr &&
                          paramanager->passes_by_address(sym->var_spez, sym->var_def, routine->calling_convention);
  // "v" tells the debugger that the slot holds an address to be followed. A parameter passed by
  // address still gets "p" if the routine made a local copy, because the slot then holds the value
  // itself; open strings get "p" in either case.
  std::string letter = !by_address || sym->var_options.contains(vo_has_local_copy) || open_string ? "p" : "v";
  if (stabs_in_register(loc.kind)) {
    append_register_param_stab(list, sym, letter, type, loc.register_);
    return;
  }
  if (loc.kind != LOC_REFERENCE) report_internal_error(2003091814);
  // Where the caller put the parameter, as opposed to local_loc, where the routine keeps it. For a
  // parameter split over several locations only the first part is looked at.
  const TCGParaLocation* incoming = sym->callee_loc != nullptr ? sym->callee_loc->first_part : nullptr;
  if (format_id != dbg_stabx && letter == "p" && !open_string && incoming != nullptr) {
    // A copy was made if the parameter arrived in a register, or in memory at another base or
    // offset. Equal locations need just the single stab at the end.
    bool differs;
    if (incoming->loc == LOC_REFERENCE || incoming->loc == LOC_CREFERENCE)
      differs = incoming->loc != loc.kind || incoming->reference.base != loc.reference.base ||
                incoming->reference.offset != loc.reference.offset;
    else
      differs = true;
    // The incoming place is described first as a parameter, then the frame copy as a plain
    // variable. With type 5, incoming offset 8 and a copy at -4, x gives "x:p5" with value 8 and
    // then "x:5" with value -4; the order lets the later stab name the place that is current in
    // the body.
    if (differs) {
      if (incoming->loc == LOC_REFERENCE || incoming->loc == LOC_CREFERENCE) {
        const std::string params[2] = {letter + type, std::to_string(incoming->reference.offset)};
        append_symbol_stab(
            list, expand_symbol_template(
                      sym, "\"${name}:$1\"," + stab_fields_from_code(local_in_frame_stab_code, "0", "${line}", "$2"),
                      {params, 2}));
      } else if (stabs_in_register(incoming->loc)) {
        append_register_param_stab(list, sym, letter, type, incoming->register_);
      }
      // Without its letter the stab below describes an ordinary frame variable, so the same
      // parameter isn't declared twice.
      letter.clear();
    }
  }
  const std::string params[2] = {letter + type, std::to_string(loc.reference.offset)};
  append_symbol_stab(list, expand_symbol_template(
                               sym, "\"${name}:$1\"," + stab_fields_from_code(param_in_frame_stab_code, "0", "${line}", "$2"),
                               {params, 2}));
}

void TDebugInfoStabs::append_field_symbol(TAsmList* list, tfieldvarsym* sym) {
  TSymtable* owner = sym->owner;
  // Ordinary fields have no address of their own and belong to the description of their record. A
  // static field is a global variable in storage, so it gets a stab here under a joined name such
  // as TFoo__Count.
  if (owner == nullptr || (owner->table_kind != ObjectSymtable && owner->table_kind != recordsymtable) ||
      !sym->options.contains(sp_static))
    return;
  const std::string params[1] = {sym->var_def != nullptr ? type_number_text(sym->var_def) : std::string()};
  append_symbol_stab(list, expand_symbol_template(sym,
                                                  "\"${ownername}__${name}:S$1\"," +
                                                      stab_fields_from_code(public_var_stab_code, "0", "${line}",
                                                                            "${mangledname}"),
                                                  {params, 1}));
}

// ---------------------------------------------------------------------------
// Constants, type names and labels.

void TDebugInfoStabs::append_constsym(TAsmList* list, tconstsym* sym) {
  if (sym->owner != nullptr && sym->owner->table_kind == parasymtable) return;
  // Constants are left out altogether under the valgrind switch, which also shortens the name in
  // routine_start_stabs.
  if (current_settings.global_switches.contains(cs_gdb_valgrind)) return;
  std::string value;
  switch (sym->const_kind) {
    case constord:
      // The ordinal is printed from the member that matches its signedness; a large unsigned value
      // read as signed would come out negative.
      value = "i" + (sym->value.ordinal.is_signed ? std::to_string(sym->value.ordinal.svalue)
                                                  : std::to_string(sym->value.ordinal.uvalue));
      break;
    case constpointer: value = "i" + std::to_string(sym->value.pointer_ordinal); break;
    case constreal: {
      // A constant without data is written as zero. The cast to long double is required by the "L"
      // in the format, whatever type bestreal is, and 17 significant digits are enough to tell any
      // two IEEE doubles apart.
      const bestreal real = sym->value.data != nullptr ? *static_cast<const bestreal*>(sym->value.data) : 0;
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.17Lg", static_cast<long double>(real));
      value = std::string("r") + buffer;
      break;
    }
    case conststring:
      // The limit applies to the length before escaping: 199 characters are still written and 200
      // are not. Escaping can make the text several times longer, as one apostrophe may take five
      // characters.
      if (sym->value.length > 199)
        value = "<constant string too long>";
      else
        value = "s'" +
                dbgstabsyms_escaped_constant(static_cast<const char*>(sym->value.data), sym->value.length,
                                          target_debug_format.id == dbg_stabs) +
                "'";
      break;
    // Other kinds of constant have no form here; the zero keeps the name known to the debugger
    // without giving its real value.
    default: value = "i0"; break;
  }
  const std::string params[1] = {value};
  append_symbol_stab(list, expand_symbol_template(
                               sym, "\"${name}:c=$1;\"," + stab_fields_from_code(constant_stab_code, "0", "${line}", "0"),
                               {params, 1}));
}

void TDebugInfoStabs::append_typesym(TAsmList* list, ttypesym* sym) {
  tdef* type = sym->type_def;
  if (type == nullptr) report_internal_error(200509262);
  // "t" names a type. For the kinds below, the default prefix "Tt" declares the name as a tag and
  // as a type name in one stab, so that the debugger finds it both ways.
  std::string letter = "t";
  switch (type->def_kind) {
    case recorddef:
    case stringdef:
    case enumdef:
    case objectdef:
    case filedef:
    case variantdef: letter = tag_prefix.substr(0, 2); break;
    default: break;
  }
  // Asking for the number here may be the first use of the type and so assign it. The description
  // itself comes from the definition writers, which look up the same number.
  const std::string params[2] = {letter, type_number_text(type)};
  append_symbol_stab(list, expand_symbol_template(
                               sym, "\"${name}:$1$2\"," + stab_fields_from_code(type_name_stab_code, "0", "${line}", "0"),
                               {params, 2}));
}

// Only the name and line of a label are recorded; its value is 0, not an address.
void TDebugInfoStabs::append_labelsym(TAsmList* list, tlabelsym* sym) {
  append_symbol_stab(list, expand_symbol_template(
                               sym, "\"${name}\"," + stab_fields_from_code(local_in_frame_stab_code, "0", "${line}", "0")));
}

// ---------------------------------------------------------------------------
// Routines.

TAsmList* TDebugInfoStabs::routine_start_stabs(tprocdef* def) {
  // The caller takes over the list and places it in front of the routine's code. Parameters and
  // locals must be added behind this stab, because a debugger attaches them to the routine stab
  // that precedes them.
  auto* list = create<TAsmList>();
  std::string name;
  TSymtable* owner = def->owner;
  const std::string own_name = def->routine_symbol != nullptr ? stabs_symbol_name(def->routine_symbol) : std::string();
  // Methods are named by their type and their own name: Bar of TFoo becomes TFoo__Bar. Two types
  // may thus have methods of the same name.
  if (owner != nullptr && (owner->table_kind == ObjectSymtable || owner->table_kind == recordsymtable))
    name = stabs_table_name(owner) + "__" + own_name;
  else
    name = own_name;
  // "F" is a routine visible outside the module, "f" one local to it. The number of the result
  // type follows directly, and a routine without a result type uses that of void.
  name += def->routine_options.contains(po_global) ? ":F" : ":f";
  name += type_number_text(def->result_def != nullptr ? def->result_def : void_type);
  // A nested routine also names itself and its parent, so Inner inside Outer with result type 3
  // reads "Inner:f3,Inner,Outer".
  if (!current_settings.global_switches.contains(cs_gdb_valgrind))
    if (tprocdef* outer = dbgstabsyms_enclosing_routine(def); outer != nullptr)
      name += "," + own_name + "," + stabs_symbol_name(outer->routine_symbol);
  list->append_item(tai_stab::create_with_text(
      stab_directive_kind, dbgstabsyms_quoted(name, stab_fields_from_code(routine_stab_code, "0",
                                                                       std::to_string(def->declaration_pos.line),
                                                                       dbgstabsyms_routine_address_name(def)))));
  return list;
}

TAsmList* TDebugInfoStabs::routine_end_stabs(tprocdef* def) {
  auto* list = create<TAsmList>();
  TAsmLabel* end_label = nullptr;
  current_asmdata->create_label_of_type(end_label, alt_dbgtype);
  // For this format the result is an empty list, which append_procdef can insert like any other.
  if (format_id == dbg_stabx) return list;
  const std::string address = dbgstabsyms_routine_address_name(def);
  const std::string end_name(end_label->name_text().view());
  const bool absolute = dbgstabsyms_absolute_addresses();
  // With relative addresses the block runs from 0 to the end label minus the routine's address;
  // with absolute ones both ends are plain symbols. For a routine f and end label L the pair is
  // 192,0,0,0 and 224,0,0,L-f, or 192,0,0,f and 224,0,0,L.
  list->append_item(tai_stab::create_with_text(
      stab_stabn, std::to_string(N_LBRAC) + ",0,0," + (absolute ? address : std::string("0"))));
  list->append_item(tai_stab::create_with_text(
      stab_stabn, std::to_string(N_RBRAC) + ",0,0," + end_name + (absolute ? std::string() : "-" + address)));
  // The list is inserted right after the last code item, so this label marks the first address
  // behind the routine.
  list->append_item(tai_label::create_for_label(end_label));
  // Darwin also wants a closing routine stab with an empty name, whose value is the size of the
  // code.
  if (dbgstabsyms_is_darwin())
    list->append_item(tai_stab::create_with_text(
        stab_directive_kind, "\"\"," + stab_fields_from_code(routine_stab_code, "0", "0", end_name + "-" + address)));
  return list;
}

// The list passed in is not used: a routine's stabs must stand next to its code, so they go
// straight into the procedures list. Routines of other modules and those without generated code
// are skipped, as there is nothing to place the stabs around.
void TDebugInfoStabs::append_procdef(TAsmList* /*list*/, tprocdef* def) {
  if (!def->belongs_to_current_module() || def->impl_data == nullptr || def->code_start_item() == nullptr) return;
  // The mark lasts for one module. Recording the definition in labelled_defs lets
  // write_module_debug_info set the state back when it is done.
  def->debug_state = dbg_state_used;
  if (labelled_defs != nullptr) labelled_defs->append(def);
  TAsmList* procedures = current_asmdata->lists[al_procedures];
  TAsmList* end = routine_end_stabs(def);
  // Without an end item the stabs go to the end of the procedures list.
  auto* end_item = static_cast<TLinkedListItem*>(def->code_end_item());
  if (end_item != nullptr)
    procedures->move_list_after(end_item, *end);
  else
    procedures->append_list(*end);
  free_object(end);

  TAsmList* start = routine_start_stabs(def);
  // Parameters are written before locals, both behind the routine stab already in the list.
  if (def->parameter_table != nullptr) write_parameter_symbols(start, def->parameters);
  if (def->local_table != nullptr && def->local_table->table_kind == localsymtable)
    write_symtable_symbols(start, def->local_table);
  // The function result gets stabs of its own if it is used and lives in the frame; a result kept
  // in a register gets none here.
  if (def->result_symbol != nullptr && def->result_symbol->ref_count > 0 &&
      (def->result_symbol->sym_kind == localvarsym || def->result_symbol->sym_kind == paravarsym)) {
    auto* result = static_cast<tabstractnormalvarsym*>(def->result_symbol);
    if (result->local_loc.kind == LOC_REFERENCE && def->routine_symbol != nullptr) {
      // With a hidden result parameter the slot holds the address of the result and not the
      // result, so the type is written as a pointer to it: "X*5" in place of "X5".
      const bool hidden = paramanager != nullptr && paramanager->returns_result_in_hidden_parameter(def->result_def, def);
      const std::string letter = hidden ? "X*" : "X";
      const std::string type = type_number_text(def->result_def);
      const std::string fields =
          stab_fields_from_code(local_in_frame_stab_code, "0", "0", std::to_string(result->local_loc.reference.offset));
      start->append_item(tai_stab::create_with_text(
          stab_directive_kind, dbgstabsyms_quoted(stabs_symbol_name(def->routine_symbol) + ":" + letter + type, fields)));
      // In modes that know the name Result, the same slot is described a second time, so the
      // debugger accepts either name.
      if (current_settings.mode_switches.contains(m_result))
        start->append_item(
            tai_stab::create_with_text(stab_directive_kind, dbgstabsyms_quoted("RESULT:" + letter + type, fields)));
    }
  }
  procedures->move_list_before(static_cast<TLinkedListItem*>(def->code_start_item()), *start);
  free_object(start);
}

// ---------------------------------------------------------------------------
// Line numbers.

void TDebugInfoStabs::append_routine_line_info(TAsmList* code) {
  // Holds the position of the previous code instruction. The loop inserts new items in front of
  // the current one, so it never visits its own stabs.
  tfileposinfo last{};
  std::string function;
  TAsmSectiontype section = sec_code;
  for (TLinkedListItem* item = code->first; item != nullptr; item = item->next) {
    auto* entry = static_cast<tai*>(item);
    switch (entry->item_kind) {
      case ait_section: section = static_cast<tai_section*>(entry)->section_type; continue;
      // Resetting the line makes the next instruction with a line number get a stab, even if its
      // line is the same or lower.
      case ait_force_line: last.line = -1; continue;
      // Line addresses are given relative to this name, so it must precede the instructions of its
      // routine. Until one has been seen, the stabd form is used.
      case ait_function_name:
        function = std::string(static_cast<tai_function_name*>(entry)->function_name.view());
        continue;
      case ait_instruction: break;
      default: continue;
    }
    if (section != sec_code) continue;
    const tfileposinfo p = static_cast<tailineinfo*>(entry)->position;
    // The module is compared as well, since file indexes count within one module. Index 0 means no
    // file, and a file that can't be looked up leaves the debugger on the previous one.
    if (p.file_index != 0 && (p.file_index != last.file_index || p.module_index != last.module_index)) {
      tmodule* module = module_by_number(p.module_index);
      tinputfile* file = module != nullptr && module->source_files != nullptr
                             ? module->source_files->file_by_index(p.file_index)
                             : nullptr;
      if (file != nullptr) {
        TAsmLabel* label = nullptr;
        current_asmdata->create_label_of_type(label, alt_dbgfile);
        std::string directory = dbgstabsyms_slashes(file->path);
        // A relative directory is completed with the current one: with /work and inc/ the file is
        // named under /work/inc/. Paths that begin with a slash are kept.
        if (current_settings.debug_switches.contains(ds_stabs_abs_include_files) &&
            (directory.empty() || directory[0] != '/')) {
          std::string current = current_directory_path();
          if (!current.empty() && current.back() != '/') current.push_back('/');
          directory = dbgstabsyms_slashes(current) + directory;
        }
        const std::string text = dbgstabsyms_cut("\"" + directory + file->name + "\"," + std::to_string(N_SOL) +
                                              ",0,0," + std::string(label->name_text().view()));
        code->link_before(tai_stab::create_with_text(stab_directive_kind, text), item);
        code->link_before(tai_label::create_for_label(label), item);
        // Lines of the new file have no relation to those of the old one, so the next comparison
        // must succeed even for a lower number.
        last.line = -1;
      }
    }
    if (p.line != 0 && p.line > last.line) {
      if (function.empty() || dbgstabsyms_absolute_addresses()) {
        // A stabd has no value operand: the assembler takes the current location, so no label is
        // needed.
        code->link_before(tai_stab::create_with_text(stab_stabd, std::to_string(N_SLINE) + ",0," + std::to_string(p.line)),
                          item);
      } else {
        TAsmLabel* label = nullptr;
        current_asmdata->create_label_of_type(label, alt_dbgline);
        code->link_before(tai_stab::create_with_text(stab_stabn, std::to_string(N_SLINE) + ",0," +
                                                                     std::to_string(p.line) + "," +
                                                                     std::string(label->name_text().view()) + " - " +
                                                                     function),
                          item);
        code->link_before(tai_label::create_for_label(label), item);
      }
    }
    // Stored for every code instruction, with or without a stab. An instruction without a line
    // therefore sets the line to 0, and the next numbered one gets a stab again.
    last = p;
  }
}

// ---------------------------------------------------------------------------
// The module.

void TDebugInfoStabs::write_module_markers_and_line_header() {
  // The two lists frame the module's code: the sections are ordered to the beginning and to the
  // end, so the opening and closing markers enclose all routines.
  TAsmList* start = current_asmdata->lists[al_start];
  TAsmList* end = current_asmdata->lists[al_end];
  TSymtable* table = active_module->implementation_symtable;
  const bool darwin = dbgstabsyms_is_darwin();

  TAsmLabel* file_label = nullptr;
  current_asmdata->create_label_of_type(file_label, alt_dbgfile);
  const shortstring start_name = compose_assembler_name(shortstring("DEBUGSTART"), table, shortstring());
  append_section_with_alignment(start, sec_code, start_name, 4, secorder_begin);
  // The global symbol lets other objects refer to this section, as reference_used_unit_sections
  // does. That method writes nothing for Darwin, so the symbol isn't needed there.
  if (!darwin) {
    TAsmSymbol* marker = current_asmdata->enter_plain_symbol_definition(start_name, AB_GLOBAL, AT_METADATA, nullptr);
    start->append_item(tai_symbol::start_global_symbol(marker, 0));
  }
  const std::string file_name(file_label->name_text().view());
  std::string current = dbgstabsyms_slashes(current_directory_path());
  // The trailing slash is what tells a debugger that the first of the two N_SO stabs is a
  // directory; the second names the source file within it. Both carry the same label as address.
  if (!current.empty() && current.back() != '/') current.push_back('/');
  start->append_item(tai_stab::create_with_text(
      stab_directive_kind, dbgstabsyms_quoted(current, stab_fields_from_code(N_SO, "0", "0", file_name))));
  // File 1 of the module is taken as its main source. If it can't be found, the stab is still
  // written, with an empty name.
  std::string main_name;
  if (active_module->source_files != nullptr)
    if (tinputfile* main = active_module->source_files->file_by_index(1); main != nullptr)
      main_name = dbgstabsyms_slashes(main->path) + main->name;
  start->append_item(tai_stab::create_with_text(
      stab_directive_kind, dbgstabsyms_quoted(main_name, stab_fields_from_code(N_SO, "0", "0", file_name))));
  start->append_item(tai_label::create_for_label(file_label));
  if (darwin)
    start->append_item(
        tai_stab::create_with_text(stab_directive_kind, "\"\"," + stab_fields_from_code(N_EMPTY_SO, "0", "0", "0")));

  TAsmLabel* end_label = nullptr;
  current_asmdata->create_label_of_type(end_label, alt_dbgfile);
  const shortstring end_name = compose_assembler_name(shortstring("DEBUGEND"), table, shortstring());
  append_section_with_alignment(end, sec_code, end_name, 4, secorder_end);
  if (!darwin) {
    TAsmSymbol* marker = current_asmdata->enter_plain_symbol_definition(end_name, AB_GLOBAL, AT_METADATA, nullptr);
    end->append_item(tai_symbol::start_global_symbol(marker, 0));
  }
  // An N_SO with an empty name closes the compilation unit; its value is the first address behind
  // the module's code.
  end->append_item(tai_stab::create_with_text(
      stab_directive_kind,
      "\"\"," + stab_fields_from_code(N_SO, "0", "0", std::string(end_label->name_text().view()))));
  end->append_item(tai_label::create_for_label(end_label));
}

void TDebugInfoStabs::write_module_debug_info() {
  // Type numbers hold within one module, so numbering starts afresh and entries left from an
  // earlier module are dropped.
  last_type_number = 0;
  type_numbers.clear();
  record_part_defs.clear();
  labelled_defs = create<TKZObjectList>(false);
  defs_to_write = create<TKZObjectList>(false);
  // Symbols and types are gathered in separate lists because they are produced in one order and
  // emitted in the other.
  TAsmList symbols;
  TAsmList types;

  // Stays nil when there is no system unit or it has no such type, so users of the field must
  // allow for that.
  variant_data_record = nullptr;
  if (system_unit_symtable != nullptr)
    if (ttypesym* record = find_optional_system_type(shortstring("TVARDATA")); record != nullptr)
      variant_data_record = record->type_def;
  // reference_used_unit_sections tests this flag and refers to the markers of flagged modules
  // only.
  active_module->flags |= mf_has_stabs_debuginfo;

  TSymtable* global = active_module->interface_symtable;
  TSymtable* local_table = active_module->implementation_symtable;
  TAsmList* stabs = current_asmdata->lists[al_stabs];
  const shortstring section_name(stabs_table_name(local_table));
  if (dbgstabsyms_is_darwin()) {
    append_section_with_alignment(stabs, sec_code, section_name, 4, secorder_default);
  } else {
    append_section_with_alignment(stabs, sec_data, section_name, 4, secorder_default);
    TAsmSymbol* marker = current_asmdata->enter_plain_symbol_definition(
        compose_assembler_name(shortstring("DEBUGINFO"), local_table, shortstring()), AB_GLOBAL, AT_METADATA, nullptr);
    stabs->append_item(tai_symbol::start_global_symbol(marker, 0));
  }

  // Symbols and routines come before the type definitions, as describing them shows which types
  // are used and gives those their numbers. Routine stabs don't end up in this list;
  // append_procdef puts them beside the code.
  if (global != nullptr) write_symtable_symbols(&symbols, global);
  if (local_table != nullptr) write_symtable_symbols(&symbols, local_table);
  if (global != nullptr) write_symtable_routines(&symbols, global);
  if (local_table != nullptr) write_symtable_routines(&symbols, local_table);

  reset_unit_type_info();
  write_used_unit_type_info(&types, active_module);
  if (global != nullptr) write_symtable_definitions(&types, global);
  if (local_table != nullptr) write_symtable_definitions(&types, local_table);
  // Must come after the other definition passes, since these can still queue classes that had to
  // wait for an ancestor.
  write_queued_definitions(&types);

  // Types go in front, so the debugger has read a type's description before a symbol refers to its
  // number.
  stabs->append_list(types);
  stabs->append_list(symbols);

  // The definitions outlive this writer's pass, so the marks set on them have to be undone before
  // the lists are freed.
  for (std::int32_t i = 0; i < labelled_defs->item_count(); ++i)
    static_cast<tdef*>(labelled_defs->item_at(i))->debug_state = dbg_state_unused;
  type_numbers.clear();
  free_and_nil(labelled_defs);
  free_and_nil(defs_to_write);
}

void TDebugInfoStabs::reference_used_unit_sections(TAsmList* list) {
  // Darwin modules define no marker symbols, so there is nothing to refer to.
  if (dbgstabsyms_is_darwin() || target_system.system == system_powerpc_macosclassic) return;
  append_section_with_alignment(list, sec_kzr, shortstring("links"), 0, secorder_default);
  if (loaded_modules == nullptr) return;
  for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
    auto* module = static_cast<tmodule*>(item);
    // Skips modules without stabs, those that belong to a package, and those without the symbol
    // table from which the marker names are composed.
    if ((module->flags & mf_has_stabs_debuginfo) == 0 || module->package != nullptr || module->implementation_symtable == nullptr)
      continue;
    // These prefixes and the way the names are composed must match those in
    // write_module_debug_info and write_module_markers_and_line_header. As the references are
    // weak, a mismatch would not show up as a link error.
    for (const char* prefix : {"DEBUGINFO", "DEBUGSTART", "DEBUGEND"}) {
      const shortstring name = compose_assembler_name(shortstring(prefix), module->implementation_symtable, shortstring());
      // Weak: a unit whose object the link leaves out must not make it fail.
      list->append_item(
          tai_const::new_symbol_address(current_asmdata->reference_weak_external_symbol(name, AT_METADATA)));
    }
  }
}

}  // namespace qxc
