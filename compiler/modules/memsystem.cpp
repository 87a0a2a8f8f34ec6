// The in-memory system unit and the rows it is made of.
#include "modules/memsystem.h"

#include <string>
#include <string_view>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

using memsystem_kind = tsystemrowkind;

// The records the parser and the code generator look up in every system unit.
const tsystemrow system_unit_rows[] = {
    {"TGUID", memsystem_kind::record, nullptr, {"D1:LongWord", "D2:Word", "D3:Word", "D4:QWord"}},
    {"JMP_BUF", memsystem_kind::record, nullptr, {"REGS:Int64", "SP:Pointer"}},
    {"TEXCEPTADDR", memsystem_kind::record, nullptr, {"BUF:Pointer", "NEXT:Pointer", "FRAMETYPE:LongInt"}},
    {"TObject", memsystem_kind::class_type, nullptr, {}},
    {"IUnknown", memsystem_kind::com_interface, nullptr, {}},
    {"IDispatch", memsystem_kind::com_interface, "IUnknown", {}},
};
const std::size_t system_unit_row_count = std::size(system_unit_rows);

namespace {

// The type of that name as a row of the table's unit writes it: the unit's
// own types first, then the system unit's.
tdef* memsystem_row_type(TSymtable* table, const char* name) {
  std::string_view n = name;
  if (n == "@native_sint") return native_sint_type;
  if (n == "@native_uint") return native_uint_type;
  if (n == "@size_sint") return size_sint_type;
  if (n == "@size_uint") return size_uint_type;
  const shortstring lookup = symbol_lookup_name(shortstring(n));
  TSymEntry* sym = table->find_plain(lookup);
  if (sym == nullptr && table != system_unit_symtable) sym = system_unit_symtable->find_plain(lookup);
  if (sym == nullptr || static_cast<tsym*>(sym)->sym_kind != typesym) report_internal_error(2026122801);
  return static_cast<ttypesym*>(sym)->type_def;
}

// Splits "var Pointer" into the passing mode and the type name.
tvarspez memsystem_split_passing(std::string_view& text) {
  struct tprefix {
    std::string_view word;
    tvarspez spez;
  };
  static constexpr tprefix prefixes[] = {{"var ", vs_var}, {"const ", vs_const}, {"out ", vs_out}};
  for (const tprefix& p : prefixes)
    if (text.substr(0, p.word.size()) == p.word) {
      text.remove_prefix(p.word.size());
      return p.spez;
    }
  return vs_value;
}

void memsystem_enter_routine(TSymtable* table, const tsystemrow& row) {
  tprocdef* def = tprocdef::construct(1, false);
  table->add_definition(def);
  // Helpers of the system unit are entered as the run-time library declares
  // them: under a "$" name that no source identifier reaches.  Other units
  // declare theirs under their own names.
  const shortstring prefix = table == system_unit_symtable ? shortstring("$") : shortstring();
  auto* sym = tprocsymclass->construct(prefix + shortstring(row.name));
  table->insert_symbol(sym, true);
  sym->overloads->append(def);
  def->routine_symbol = sym;
  def->routine_options.include(po_compilerproc);
  def->routine_kind = row.result == nullptr ? potype_procedure : potype_function;
  def->result_def = row.result == nullptr ? void_type : memsystem_row_type(table, row.result);
  std::uint16_t number = 0;
  for (const char* parameter : row.parameters) {
    if (parameter == nullptr) break;
    std::string_view text = parameter;
    tvarspez spez = memsystem_split_passing(text);
    ++number;
    auto* para = tparavarsymclass->construct(shortstring("p") + shortstring(std::to_string(number)), number, spez,
                                             memsystem_row_type(table, std::string(text).c_str()), tvaroptions());
    def->parameter_table->insert_symbol(para, false);
  }
  def->rebuild_parameter_list();
}

trecorddef* memsystem_make_record(TSymtable* unit_table, const tsystemrow& row) {
  const talignmentinfo& a = current_settings.alignment;
  auto* table = create<trecordsymtable>(row.name, current_settings.record_packing,
                                        static_cast<std::uint8_t>(a.record_align_min),
                                        static_cast<std::uint8_t>(a.max_c_record_align));
  trecorddef* record = crecorddef->construct(shortstring(row.name), table);
  for (const char* field : row.parameters) {
    if (field == nullptr) break;
    std::string_view text = field;
    std::size_t colon = text.find(':');
    auto* sym = tfieldvarsymclass->construct(shortstring(text.substr(0, colon)), vs_value,
                                             memsystem_row_type(unit_table, std::string(text.substr(colon + 1)).c_str()),
                                             tvaroptions());
    table->insert_symbol(sym, true);
    table->insert_field(sym, vis_public);
  }
  return record;
}

// A class or interface with no members of its own; the system unit's root
// class and interfaces become the default parents.
tobjectdef* memsystem_make_object(TSymtable* unit_table, const tsystemrow& row, tobjecttyp kind) {
  tobjectdef* parent = nullptr;
  if (row.result != nullptr) {
    tdef* def = memsystem_row_type(unit_table, row.result);
    if (def->def_kind != objectdef) report_internal_error(2026122895);
    parent = static_cast<tobjectdef*>(def);
  }
  tobjectdef* def = cobjectdef->construct(kind, shortstring(row.name), nullptr, true);
  if (parent != nullptr) def->set_parent(parent);
  if (kind == odt_class) def->insert_vmt_field();
  def->member_table->align_record_size();
  if (unit_table == system_unit_symtable) {
    const shortstring upper = symbol_lookup_name(shortstring(row.name));
    if (kind == odt_class && upper == shortstring("TOBJECT")) class_tobject_type = def;
    if (kind == odt_interfacecom && upper == shortstring("IUNKNOWN")) interface_iunknown_type = def;
    if (kind == odt_interfacecom && upper == shortstring("IDISPATCH")) interface_idispatch_type = def;
  }
  return def;
}

void add_memsystem_row_type(TSymtable* table, const char* name, tdef* def) {
  if (table == system_unit_symtable) {
    add_builtin_type(name, def);
  } else {
    table->insert_symbol(ttypesymclass->construct(name, def), true);
  }
}

void memsystem_enter_row(TSymtable* table, const tsystemrow& row) {
  switch (row.kind) {
    case memsystem_kind::routine:
      memsystem_enter_routine(table, row);
      return;
    case memsystem_kind::alias:
      add_memsystem_row_type(table, row.name, memsystem_row_type(table, row.result));
      return;
    case memsystem_kind::record:
      add_memsystem_row_type(table, row.name, memsystem_make_record(table, row));
      return;
    case memsystem_kind::pointer:
      add_memsystem_row_type(table, row.name, cpointerdef->construct(memsystem_row_type(table, row.result), true));
      return;
    case memsystem_kind::open_array: {
      tarraydef* array = tarraydef::construct_open();
      array->assign_element_def(memsystem_row_type(table, row.result));
      add_memsystem_row_type(table, row.name, array);
      return;
    }
    case memsystem_kind::class_type: {
      tobjectdef* object = memsystem_make_object(table, row, odt_class);
      // The root class stands for one whose constructor and destructor
      // exist, which every class inherits.
      object->object_options.include(oo_has_constructor);
      object->object_options.include(oo_has_destructor);
      add_memsystem_row_type(table, row.name, object);
      return;
    }
    case memsystem_kind::com_interface:
      add_memsystem_row_type(table, row.name, memsystem_make_object(table, row, odt_interfacecom));
      return;
  }
}

}  // namespace

void enter_system_rows(TSymtable* table, const tsystemrow* rows, std::size_t count) {
  symtable_stack->push_table(table);
  for (std::size_t i = 0; i < count; ++i) memsystem_enter_row(table, rows[i]);
  symtable_stack->pop_table(table);
}

void build_memory_system_unit() {
  create_builtin_types();
  create_intrinsic_symbols();
  enter_system_rows(system_unit_symtable, system_unit_rows, system_unit_row_count);
}

}  // namespace qxc
