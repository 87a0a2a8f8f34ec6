// The XCOFF flavour of the stabs writer.
#include "cpu/powerpc64/dbgstabx.h"

#include <string>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"
#include "driver/cfileutl.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc::powerpc64 {

namespace {

// XCOFF storage classes.
constexpr std::uint8_t C_GSYM = 128;
constexpr std::uint8_t C_LSYM = 129;
constexpr std::uint8_t C_PSYM = 130;
constexpr std::uint8_t C_RPSYM = 132;
constexpr std::uint8_t C_STSYM = 133;
constexpr std::uint8_t C_DECL = 140;
constexpr std::uint8_t C_FUN = 142;


// Accepts both the symbol that opens a routine and the one that closes it;
// `append_routine_line_info` tells them apart by item kind. An item without a symbol is not a
// function.
bool dbgstabx_is_function_symbol(const tai* item) {
  if (item->item_kind == ait_symbol) {
    const TAsmSymbol* symbol = static_cast<const tai_symbol*>(item)->symbol;
    return symbol != nullptr && symbol->symbol_type == AT_FUNCTION;
  }
  if (item->item_kind == ait_symbol_end) {
    const TAsmSymbol* symbol = static_cast<const tai_symbol_end*>(item)->symbol;
    return symbol != nullptr && symbol->symbol_type == AT_FUNCTION;
  }
  return false;
}

bool dbgstabx_is_stab_of(const tai* item, TStabType type) {
  return item->item_kind == ait_stab && static_cast<const tai_stab*>(item)->stab_type == type;
}

// Items a line's include and file items are put in front of together with
// the instruction.
bool dbgstabx_precedes_code(taitype kind) {
  // A kind that is not listed, such as an instruction, stops the backward walk in
  // `append_routine_line_info`, so file items never move in front of earlier code.
  switch (kind) {
    case ait_section:
    case ait_comment:
    case ait_symbol:
    case ait_symbol_end:
    case ait_directive:
    case ait_stab:
    case ait_force_line:
    case ait_function_name:
    case ait_regalloc:
    case ait_tempalloc:
    case ait_marker:
    case ait_varloc:
    case ait_seh_directive: return true;
    default: return false;
  }
}

// The quoted name of a source file of a module; empty when the module has
// no such file.
std::string dbgstabx_quoted_file_name(const tfileposinfo& position) {
  tinputfile* file = source_file_of_module(position.module_index, position.file_index);
  // Callers that open an include test for the empty string and then emit no item for it.
  if (file == nullptr) return std::string();
  return "\"" + adapt_file_name_to_host(file->name) + "\"";
}

// The label of a routine's code: with function descriptors the name with a
// "." in front.
std::string dbgstabx_entry_name(tprocdef* def) {
  // A "$" is replaced before the dot goes in front. `routine_start_stabs` and `routine_end_stabs`
  // both build their names here, so the size expression of one matches the label defined by the
  // other.
  const std::string name = stabs_replace_dollar(def->assembler_name().str());
  return target_uses_function_descriptors() ? "." + name : name;
}

tai_stab* dbgstabx_item(TStabType type, const std::string& text) { return tai_stab::create_with_text(type, text); }

}  // namespace

// Sets the directive and storage classes that take the place of the usual stab codes. Global and
// static variables share one class, since the enclosing block written by `append_staticvarsym`
// tells their csects apart.
TDebugInfoStabx::TDebugInfoStabx() {
  format_id = dbg_stabx;
  stab_directive_kind = stab_stabx;
  type_stab_code = C_DECL;
  register_var_stab_code = C_RPSYM;
  routine_stab_code = C_FUN;
  constant_stab_code = C_GSYM;
  type_name_stab_code = C_DECL;
  public_var_stab_code = C_STSYM;
  public_const_var_stab_code = C_STSYM;
  static_var_stab_code = C_STSYM;
  static_const_var_stab_code = C_STSYM;
  local_in_frame_stab_code = C_LSYM;
  param_in_frame_stab_code = C_PSYM;
  tag_prefix = "T";
}

// The value comes first and the storage class second, while the other and desc fields are dropped:
// value "0" with code "140" gives "0,140,0".
std::string TDebugInfoStabx::stab_fields_text(const std::string& code, const std::string& /*other*/,
                                              const std::string& /*desc*/, const std::string& value) {
  return value + "," + code + ",0";
}

std::string TDebugInfoStabx::static_var_assembler_name(tstaticvarsym* sym) {
  return stabs_replace_dollar(std::string(sym->name_text().view()));
}

void TDebugInfoStabx::append_vmt_symbol(TAsmList* /*list*/, tobjectdef* /*def*/) {}
void TDebugInfoStabx::append_labelsym(TAsmList* /*list*/, tlabelsym* /*sym*/) {}
void TDebugInfoStabx::write_module_markers_and_line_header() {}
void TDebugInfoStabx::reference_used_unit_sections(TAsmList* /*list*/) {}

// ---------------------------------------------------------------------------
// Static variables: a block in the data csect for a global, in the bss one
// otherwise.

void TDebugInfoStabx::append_staticvarsym(TAsmList* list, tstaticvarsym* sym) {
  // An external variable gets no stab here, and so no block around one either.
  if (sym->var_options.contains(vo_is_external)) return;
  // A variable held in a register lies in no csect, so its stab is written without the enclosing
  // block.
  const bool in_memory = !stabs_in_register(sym->local_loc.kind);
  if (in_memory) {
    // The symbol is looked up for its binding, which picks the csect name. The block has to be
    // open before the inherited method adds the variable's stab and closed right after it.
    TAsmSymbol* symbol = current_asmdata->reference_external_symbol(sym->assembler_name(), AT_DATA);
    list->append_item(dbgstabx_item(stabx_bs, symbol->binding == AB_GLOBAL ? ".data[RW]" : "_data.bss_"));
  }
  TDebugInfoStabs::append_staticvarsym(list, sym);
  if (in_memory) list->append_item(dbgstabx_item(stabx_es, std::string()));
}

// ---------------------------------------------------------------------------
// Types.  A tagged type of another unit's interface is described under a
// number of its own and named by a second stab, since the assembler takes
// one name per stab.

void TDebugInfoStabx::write_type_stab(TAsmList* list, tdef* def, const std::string& description) {
  const std::string letter = uses_tag_prefix(def) ? tag_prefix : std::string("t");
  std::string head;
  std::string number;
  // The record part of a class has a number separate from that of the class type itself, so the
  // two descriptions do not collide.
  if (is_class_type(def) && describes_record_part(def)) {
    head = expand_type_template(def, "${sym_name}");
    number = class_record_number_text(def);
  } else {
    TSymtable* owner = def->owner;
    // The name is filled in only for a type from another unit's interface. Otherwise it stays
    // empty, and the type is written as a single stab that carries just its number.
    if (owner != nullptr && owner->table_kind == globalsymtable && !owner->is_in_current_module())
      head = expand_type_template(def, "${sym_name}");
    number = type_number_text(def);
  }
  const std::string fields = stab_fields_from_code(type_stab_code, "0", "0", "0");
  bool named_apart = false;
  // Only these kinds are split into two stabs, and only when there is a name to give; everything
  // else takes the single stab at the end.
  switch (def->def_kind) {
    case recorddef:
    case stringdef:
    case enumdef:
    case objectdef:
    case filedef:
    case variantdef: named_apart = !head.empty(); break;
    default: break;
  }
  if (named_apart) {
    // Takes a fresh number for the description and then ties name and real number to it. With 41
    // as the last number, a type REC numbered 7 and tag letter T, the stabs begin ":T42=..." and
    // "REC:t7=42".
    ++last_type_number;
    const std::string tagged = std::to_string(last_type_number);
    list->append_item(dbgstabx_item(stab_directive_kind, "\":" + letter + tagged + "=" + description + "\"," + fields));
    list->append_item(dbgstabx_item(stab_directive_kind, "\"" + head + ":t" + number + "=" + tagged + "\"," + fields));
    return;
  }
  list->append_item(
      dbgstabx_item(stab_directive_kind, "\"" + head + ":" + letter + number + "=" + description + "\"," + fields));
}

// ---------------------------------------------------------------------------
// Routines.

TAsmList* TDebugInfoStabx::routine_start_stabs(tprocdef* def) {
  TAsmList* stabs = TDebugInfoStabs::routine_start_stabs(def);
  // A routine without generated code has no entry label to refer to, so it keeps just the
  // inherited stabs.
  if (def->impl_data == nullptr || def->code_start_item() == nullptr) return stabs;
  const std::string entry = dbgstabx_entry_name(def);
  // The last field is the code size as a label difference: for entry .FOO it is LT..FOO-.FOO.
  // `routine_end_stabs` defines the LT. label.
  stabs->append_item(
      dbgstabx_item(stabx_function, entry + "," + entry + ",16,044,LT." + entry + "-" + entry));

  // The routine's begin-of-function item, and the include that was opened
  // before it, move in front of the routine with its stabs.
  TAsmList* procedures = current_asmdata->lists[al_procedures];
  auto* start = static_cast<TLinkedListItem*>(def->code_start_item());
  TLinkedListItem* include_begin = nullptr;
  TLinkedListItem* function_begin = nullptr;
  // Relies on `append_routine_line_info` having already put its items into the code. The search
  // ends at the first begin-of-function item or at the closing symbol, and remembers the last
  // include opened on the way.
  for (TLinkedListItem* item = start; item != nullptr; item = item->next) {
    const auto* entry_item = static_cast<const tai*>(item);
    if (entry_item->item_kind == ait_symbol_end) break;
    if (dbgstabx_is_stab_of(entry_item, stabx_bf)) {
      function_begin = item;
      break;
    }
    if (dbgstabx_is_stab_of(entry_item, stabx_bi)) include_begin = item;
  }
  // Without a begin-of-function item nothing is moved, and the routine's symbols stay in the code
  // as well.
  if (function_begin == nullptr) return stabs;
  // The include goes in ahead of the begin-of-function item, so the function opens inside the file
  // it belongs to. Each item is unlinked first because its links can serve only one list.
  if (include_begin != nullptr) {
    procedures->unlink_item(include_begin);
    stabs->append_item(include_begin);
  }
  procedures->unlink_item(function_begin);
  stabs->append_item(function_begin);

  // The routine's global symbols go first, so that they label its stabs.
  TLinkedListItem* item = start;
  while (item != nullptr && static_cast<const tai*>(item)->item_kind != ait_symbol_end) {
    // The successor is fetched first, because moving the item to the other list overwrites its
    // links.
    TLinkedListItem* next = item->next;
    const auto* entry_item = static_cast<const tai*>(item);
    if (entry_item->item_kind == ait_symbol && dbgstabx_is_function_symbol(entry_item)) {
      procedures->unlink_item(item);
      stabs->prepend_item(item);
      if (item == start) def->set_code_start_item(next);
    }
    item = next;
  }
  return stabs;
}

TAsmList* TDebugInfoStabx::routine_end_stabs(tprocdef* def) {
  TAsmList* stabs = TDebugInfoStabs::routine_end_stabs(def);
  if (def->impl_data == nullptr || def->code_start_item() == nullptr) return stabs;
  // The end of the routine's code, for the size in its function item.
  const shortstring name("LT." + dbgstabx_entry_name(def));
  // The symbol is local and typed as an address, not a function, so `dbgstabx_is_function_symbol`
  // does not take it for the start of a routine.
  TAsmSymbol* end = current_asmdata->enter_plain_symbol_definition(name, AB_LOCAL, AT_ADDR, void_pointer_type);
  TAsmList* procedures = current_asmdata->lists[al_procedures];
  tai_symbol* item = tai_symbol::start_local_symbol(end, 0);
  // The label goes in front of the item that marks the end of the code, or at the end of the
  // procedure list when there is no such item.
  if (auto* code_end = static_cast<TLinkedListItem*>(def->code_end_item()); code_end != nullptr)
    procedures->link_before(item, code_end);
  else
    procedures->append_item(item);
  return stabs;
}

// ---------------------------------------------------------------------------
// Line numbers, counted from the line before the routine's first one.

void TDebugInfoStabx::append_routine_line_info(TAsmList* code) {
  // Walks the code once, inserting file, function and line items around the instructions. Only
  // instructions in the code section carry positions that count; the other items just update the
  // state used at the next instruction.
  tfileposinfo current{};   // the instruction's position
  tfileposinfo previous{};  // the last instruction taken into account
  tfileposinfo include{};   // the include file that is open
  tfileposinfo base{};      // the position line numbers count from
  TAsmSectiontype section = sec_code;
  bool function_pending = false;
  std::int32_t open_functions = 0;
  std::int32_t suppressed = 0;
  for (TLinkedListItem* item = code->first; item != nullptr; item = item->next) {
    auto* entry = static_cast<tai*>(item);
    switch (entry->item_kind) {
      case ait_section: section = static_cast<tai_section*>(entry)->section_type; break;
      // A line of -1 is below any real one, so the next instruction gets a line item even if its
      // line has not changed.
      case ait_force_line: previous.line = -1; break;
      case ait_symbol:
        // The begin-of-function item needs a line number, which is known only at the next
        // instruction, so the symbol just leaves a note.
        if (dbgstabx_is_function_symbol(entry)) function_pending = true;
        break;
      case ait_symbol_end:
        // The end item carries the line of the last instruction seen, as an absolute number. The
        // count keeps an end symbol from closing a function that was never opened.
        if (dbgstabx_is_function_symbol(entry) && open_functions > 0) {
          code->link_before(dbgstabx_item(stabx_ef, std::to_string(current.line)), item);
          --open_functions;
        }
        break;
      case ait_marker: {
        const TAsmMarker marker = static_cast<tai_marker*>(entry)->marker;
        // A counter rather than a flag, so nested regions without line information end only with
        // the outermost one.
        if (marker == mark_NoLineInfoStart) ++suppressed;
        if (marker == mark_NoLineInfoEnd) --suppressed;
        break;
      }
      default: break;
    }
    if (entry->item_kind != ait_instruction || section != sec_code) continue;
    current = static_cast<tailineinfo*>(entry)->position;

    // The file items go before the symbols, directives and stabs that lead
    // up to the instruction.
    TLinkedListItem* place = item;
    // Stepping back over the leading items keeps an include from opening between a routine's
    // symbol and its first instruction.
    while (place->previous != nullptr && dbgstabx_precedes_code(static_cast<tai*>(place->previous)->item_kind))
      place = place->previous;

    // A file index of 0 names no file and does not count as a change by itself; a different module
    // always does, since file indexes are per module.
    if ((current.file_index != 0 && current.file_index != previous.file_index) ||
        current.module_index != previous.module_index) {
      // An open include is closed before another can open, so they never nest; index 0 marks that
      // none is open.
      if (include.file_index != 0) {
        code->link_before(dbgstabx_item(stabx_ei, dbgstabx_quoted_file_name(include)), place);
        include.file_index = 0;
      }
      // File 1 is handled without an include item. In both branches the previous line is reset,
      // because line numbers of different files cannot be compared.
      if (current.file_index == 1) {
        previous.line = -1;
      } else if (const std::string name = dbgstabx_quoted_file_name(current); !name.empty()) {
        code->link_before(dbgstabx_item(stabx_bi, name), place);
        include = current;
        previous.line = -1;
      }
      if (function_pending) {
        base = current;
        code->link_before(dbgstabx_item(stabx_bf, std::to_string(current.line)), item);
        ++open_functions;
        --base.line;
        function_pending = false;
      }
    }
    // Reached when the file did not change at this instruction; the function is opened, and the
    // base stays as it was.
    if (function_pending) {
      code->link_before(dbgstabx_item(stabx_bf, std::to_string(current.line)), item);
      ++open_functions;
      function_pending = false;
    }
    // Leaves before `previous` is updated, so the first instruction after the region is compared
    // with the last one counted before it.
    if (suppressed != 0) continue;
    if (previous.line < current.line && current.line != 0) {
      const bool same_file = current.file_index == base.file_index && current.module_index == base.module_index;
      // Lines in a file other than the base's are written as absolute numbers, since the base
      // means nothing there.
      const std::int32_t relative = same_file ? current.line - base.line : current.line;
      if (relative > 0) code->link_before(dbgstabx_item(stabx_line, std::to_string(relative)), item);
    }
    previous = current;
  }
  // An include still open at the end is closed here, in front of the last item rather than after
  // it.
  if (include.file_index != 0 && code->last != nullptr)
    code->link_before(dbgstabx_item(stabx_ei, dbgstabx_quoted_file_name(include)), code->last);
}

// ---------------------------------------------------------------------------
// Registration.

namespace {
TDebugInfo* dbgstabx_construct() { return create<TDebugInfoStabx>(); }
}  // namespace

const TDebugInfo_class TDebugInfoStabx_record = {TDebugInfoStabx::static_class(), &dbgstabx_construct};

void dbgstabx_initialisation() {
  // The check makes a repeated call harmless: a writer already registered for this format stays in
  // place.
  if (debug_info_classes[dbg_stabx] == nullptr)
    register_debug_info_writer(tdbginfo{dbg_stabx, "STABX"}, &TDebugInfoStabx_record);
}

}  // namespace qxc::powerpc64
