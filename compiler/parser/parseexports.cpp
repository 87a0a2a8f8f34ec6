// The exports clause: each entry's internal name, its export name, index and
// options, its module-definition line, and the export library's item.
#include "parser/parseexports.h"

#include <cstdint>
#include <string>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "link/export.h"
#include "link/gendef.h"
#include "modules/fmodule.h"
#include "modules/qxu.h"
#include "nodes/ncon.h"
#include "nodes/node.h"
#include "nodes/objcnodes.h"
#include "parser/parsetokens.h"
#include "parser/pexpr.h"
#include "scanner/scanner.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// The targets whose definition files carry the index and know no variables.
constexpr tsystemset deffile_index_targets{system_i386_Win32, system_i386_wdosx, system_arm_wince,
                                           system_i386_wince};

// The targets that export a routine under its name as written.
constexpr tsystemset written_name_targets{system_i386_OS2,     system_i386_Win32, system_i386_EMX,
                                          system_x86_64_win64, system_arm_wince,  system_i386_wince,
                                          system_i8086_win16};

// Parses an exports clause and passes its entries to the target's export library.
// `parse_exports_clause` fills one `texportentry` at a time: `read_internal_name` decides whether
// the symbol can be exported, `read_entry_details` reads the optional parts and builds the
// module-definition line, and `hand_over` gives the result to `active_export_library`. The
// `exportable` flag steers that path, so a refused entry is still read but reaches neither the
// definition file nor the library. Definition lines collect in `active_def_file`, which is written
// after the closing semicolon.
bool deffile_wanted() {
  return current_settings.global_switches.contains(cs_link_deffile) && active_def_file != nullptr;
}

// One entry as it is read.
struct texportentry {
  // The symbol stays nil when the lookup yields nothing, and the entry is then dropped.
  tsym* symbol = nullptr;
  shortstring written_name;
  shortstring internal_name;
  shortstring export_name;
  std::int32_t index = 0;
  texportoptions options;
  // Stays empty for a type entry, which skips `read_entry_details`.
  std::string deffile_line;
  bool exportable = false;  // the symbol may be handed to the export library
};

// The Objective-C class a type symbol names, or nil.
tobjectdef* exported_objc_class(tsym* symbol) {
  // A type symbol may have no definition, so that is tested before its kind.
  tdef* def = static_cast<ttypesym*>(symbol)->type_def;
  if (def == nullptr || def->def_kind != objectdef) return nullptr;
  auto* object = static_cast<tobjectdef*>(def);
  return object->object_kind == odt_objcclass ? object : nullptr;
}

// The internal name by the symbol's kind; 03056 for what cannot be exported.
void read_internal_name(texportentry& entry) {
  tsym* symbol = entry.symbol;
  switch (symbol->sym_kind) {
    case staticvarsym:
      entry.internal_name = symbol->assembler_name();
      entry.exportable = true;
      return;
    case typesym:
      // The internal name stays empty for a class, because `hand_over` exports its symbols from
      // the definition instead.
      entry.exportable = exported_objc_class(symbol) != nullptr;
      break;
    case procsym: {
      auto* routines = static_cast<tprocsym*>(symbol);
      // An entry gives just a name, which cannot choose between overloads, so a routine with
      // several is refused.
      if (routines->overloads != nullptr && routines->overloads->item_count() == 1) {
        auto* routine = static_cast<tprocdef*>(routines->overloads->item_at(0));
        // On targets flagged `tf_need_export` the routine must itself be declared with
        // `po_exports`; elsewhere that option is not asked for.
        const bool unmarked = target_system.flags.contains(tf_need_export) &&
                              !routine->routine_options.contains(po_exports);
        if (!routine->routine_options.contains(po_kylixlocal) && !unmarked) {
          entry.internal_name = routine->assembler_name();
          entry.exportable = true;
          return;
        }
      }
      break;
    }
    case errorsym:
      // Not found: reported where it was read.
      return;
    default:
      break;
  }
  // Routine and type entries that failed their checks arrive here with the flag still false, as do
  // symbols of other kinds.
  if (!entry.exportable) emit_message(parser_e_symbol_cannot_exported_library);
}

// `index n`: a 32-bit constant; 04109 outside and index 0.
void read_export_index(texportentry& entry) {
  consume_expected_token(_ID);
  tnode* n = parse_typed_expression(texprflags{});
  if (n->nodetype == ordconstn && is_integer_type(static_cast<tordconstnode*>(n)->typedef_)) {
    const Tconstexprint value = static_cast<tordconstnode*>(n)->value;
    // Overflow is tested first, as such a value cannot be compared reliably. 2147483647 is
    // accepted, while 2147483648 is reported and becomes index 0.
    if (!value.overflow && constexprint_greater_equal(value, constexprint_from_int64(-2147483648LL)) &&
        constexprint_less_equal(value, constexprint_from_int64(2147483647LL))) {
      entry.index = static_cast<std::int32_t>(value.svalue);
    } else {
      emit_message3(type_e_range_check_error_while, constexprint_to_text(value).view(), "-2147483648",
                    "2147483647");
      entry.index = 0;
    }
  } else if (n->nodetype != errorn) {
    // The node is freed before the parser asks for an integer constant, and the pointer is cleared
    // so that the delete below does nothing. An error node gets no second message.
    delete n;
    consume_expected_token(_INTCONST);
    n = nullptr;
  }
  delete n;
  // Set even after a bad value, so the entry counts as having an index.
  entry.options.include(eo_index);
  entry.deffile_line = entry.written_name.str() + "=" + entry.internal_name.str();
  // For Add with internal name add_impl and index 7, these targets get `Add=add_impl @ 7`; others
  // get no index part.
  if (deffile_index_targets.contains(target_system.system))
    entry.deffile_line += " @ " + std::to_string(entry.index);
}

// `name 'text'`: a string or a character constant.
void read_export_name(texportentry& entry) {
  consume_expected_token(_ID);
  tnode* n = parse_typed_expression(texprflags{});
  if (n->nodetype == stringconstn && !static_cast<tstringconstnode*>(n)->is_wide()) {
    auto* text = static_cast<tstringconstnode*>(n);
    // The length is passed explicitly, so the name does not end at an embedded zero character.
    entry.export_name = shortstring(std::string_view(text->as_text(), static_cast<std::size_t>(text->len)));
  } else if (n->nodetype == ordconstn && is_char_type(static_cast<tordconstnode*>(n)->typedef_)) {
    // A one-character literal such as 'A' is parsed as an ordinal constant, not a string, and
    // becomes a name of length 1.
    entry.export_name = shortstring(std::string(1, static_cast<char>(static_cast<tordconstnode*>(n)->value.uvalue)));
  } else if (n->nodetype != errorn) {
    delete n;
    consume_expected_token(_CSTRING);
    n = nullptr;
  }
  delete n;
  // `hand_over` tests this option and then leaves the given name alone instead of deriving one.
  entry.options.include(eo_name);
  entry.deffile_line = entry.export_name.str() + "=" + entry.internal_name.str();
}

// Steps that only variables and routines have: the internal name's form and
// the optional index, name and resident parts.
// An entry already refused is still read to its end, without further
// messages about its name.
void read_entry_details(texportentry& entry) {
  if (entry.exportable) {
    if (!entry.internal_name.empty() && entry.internal_name.view().front() == '_') {
      // One leading underscore is removed: `_foo` becomes `foo`, and `__foo` becomes `_foo`.
      entry.internal_name = shortstring(entry.internal_name.view().substr(1));
    } else if (deffile_index_targets.contains(target_system.system) && deffile_wanted()) {
      emit_message(parser_w_no_deffile_entry_can);
      emit_message(parser_w_compile_without_wd_option);
    }
    // Measured after the underscore is gone, so `_a` counts as one character and is reported.
    if (entry.internal_name.length() < 2) emit_message(parser_e_procedure_name_too_short);
  }
  entry.deffile_line = entry.written_name.str() + "=" + entry.internal_name.str();
  if (current_token == _ID && current_id_token == _INDEX) read_export_index(entry);
  if (current_token == _ID && current_id_token == _NAME) read_export_name(entry);
  if (current_token == _ID && current_id_token == _RESIDENT) {
    consume_expected_token(_ID);
    entry.options.include(eo_resident);
    entry.deffile_line = entry.written_name.str() + "=" + entry.internal_name.str();
  }
  if (entry.exportable && !entry.deffile_line.empty() && deffile_wanted()) active_def_file->add_export(entry.deffile_line);
}

// The item holds the symbol and the external name; the internal name is not copied into it.
texported_item* new_item(const texportentry& entry, const shortstring& name) {
  auto* item = create<texported_item>();
  item->symbol = entry.symbol;
  item->name = pshortstring(name);
  item->index = entry.index;
  item->options = entry.options;
  return item;
}

// The name a routine is exported under without `name`.
shortstring routine_export_name(const texportentry& entry, tprocdef* routine) {
  // This test comes before the calling convention, so on these targets even a C routine gets no
  // prefix.
  if (written_name_targets.contains(target_system.system)) return entry.written_name;
  switch (routine->calling_convention) {
    case pocall_cdecl:
    case pocall_mwpascal:
      // With a C prefix of "_", a cdecl routine written Foo is exported as `_Foo`.
      return shortstring(target_system.c_prefix.str() + entry.written_name.str());
    case pocall_cppdecl:
      // A cppdecl routine uses its mangled name, which also encodes parameter types.
      return shortstring(target_system.c_prefix.str() + routine->itanium_mangled_name().str());
    default:
      return entry.written_name;
  }
}

void hand_over(texportentry& entry) {
  texportlib* writer = active_export_library;
  // Must be called for exportable entries only: the routine branch below takes the first overload
  // without checking that there is one.
  if (writer == nullptr) report_internal_error(2027010840);  // an exports clause outside a compilation
  tsym* symbol = entry.symbol;
  switch (symbol->sym_kind) {
    case staticvarsym: {
      if (!entry.options.contains(eo_name)) {
        auto* variable = static_cast<tstaticvarsym*>(symbol);
        // A variable with an explicit assembler name is exported under it, others under the name
        // as written in the clause.
        entry.export_name =
            variable->var_options.contains(vo_has_mangledname) ? variable->assembler_name() : entry.written_name;
      }
      texported_item* item = new_item(entry, entry.export_name);
      item->is_variable = true;
      writer->export_variable(item);
      return;
    }
    case typesym: {
      tdef* def = static_cast<ttypesym*>(symbol)->type_def;
      // `read_internal_name` has already made both of these checks, so a failure here means the
      // entry skipped it.
      if (def == nullptr || def->def_kind != objectdef) report_internal_error(2009092602);
      if (static_cast<tobjectdef*>(def)->object_kind != odt_objcclass) report_internal_error(2009092601);
      export_objc_class_symbols(static_cast<tobjectdef*>(def));
      return;
    }
    case procsym: {
      auto* routine = static_cast<tprocdef*>(static_cast<tprocsym*>(symbol)->overloads->item_at(0));
      // A routine with several assembler names goes to `export_routine_names` with its options,
      // unless the entry gives an index or a name, which apply to a single item.
      if (!entry.options.contains(eo_index) && !entry.options.contains(eo_name) && routine->alias_names != nullptr &&
          routine->alias_names->count > 1) {
        export_routine_names(symbol, routine, entry.options);
        return;
      }
      if (!entry.options.contains(eo_name)) entry.export_name = routine_export_name(entry, routine);
      writer->export_routine(new_item(entry, entry.export_name));
      return;
    }
    default:
      return;
  }
}

}  // namespace

void parse_exports_clause() {
  // Set before the entries are read, so the module is marked even when they all turn out to be
  // refused.
  if (active_module != nullptr) active_module->flags |= mf_has_exports;
  consume_expected_token(_EXPORTS);
  for (;;) {
    if (current_token != _ID) {
      // A missing name does not end the loop; a following comma still leads to the next entry.
      consume_expected_token(_ID);
    } else {
      texportentry entry;
      TSymtable* table = nullptr;
      read_identifier_symbol_and_name(entry.symbol, table, entry.written_name);
      if (entry.symbol != nullptr) {
        read_internal_name(entry);
        // Types take no index, name or resident part, so such words after a class name are left
        // for the separator check.
        if (entry.symbol->sym_kind != typesym) read_entry_details(entry);
        if (entry.exportable) hand_over(entry);
      }
    }
    if (current_token != _COMMA) break;
    consume_expected_token(_COMMA);
  }
  consume_expected_token(_SEMICOLON);
  // Done per clause, after its last entry has added its line.
  if (active_def_file != nullptr && !active_def_file->nothing_to_write()) active_def_file->write_file();
}

// True when the current target has an export library class registered.
bool target_exports_from_programs() { return export_library_classes[target_system.system] != nullptr; }

// Items without an index sort first, followed by indexed ones from high to low: no index, 5, 3.
// Two items without an index, or with equal ones, give false both ways, as a strict ordering
// requires.
bool export_item_before(const texported_item* a, const texported_item* b) {
  const bool a_indexed = a->options.contains(eo_index);
  const bool b_indexed = b->options.contains(eo_index);
  if (!b_indexed) return false;
  return !a_indexed || b->index < a->index;
}

}  // namespace qxc
