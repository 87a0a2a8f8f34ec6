// The in-memory system unit and the rows it is made of.
#include "modules/memsystem.h"

#include <string>
#include <string_view>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "metadata/vmtbuilder.h"
#include "parser/pparautl.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

using memsystem_kind = tsystemrowkind;

// The records and types the parser and the code generator look up in every
// system unit, and the run-time helpers that parsed trees call by name.
const tsystemrow system_unit_rows[] = {
    {"TGUID", memsystem_kind::record, nullptr, {"DATA1:LongWord", "DATA2:Word", "DATA3:Word", "DATA4:@byte8"}},
    {"JMP_BUF", memsystem_kind::record, nullptr, {"REGS:Int64", "SP:Pointer"}},
    {"TEXCEPTADDR", memsystem_kind::record, nullptr, {"BUF:Pointer", "NEXT:Pointer", "FRAMETYPE:LongInt"}},
    {"TObject", memsystem_kind::class_type, nullptr, {}},
    {"IUnknown", memsystem_kind::com_interface, nullptr, {}},
    {"IDispatch", memsystem_kind::com_interface, "IUnknown", {}},

    // The integer types of the helpers' parameters.
    {"SIZEINT", memsystem_kind::alias, "@size_sint", {}},
    {"VALSINT", memsystem_kind::alias, "@native_sint", {}},
    {"VALUINT", memsystem_kind::alias, "@native_uint", {}},
    // Method pointers and variants as the helpers see them; a variant's
    // record is as large as a variant (16 bytes, 24 on 64-bit targets).
    {"TMETHOD", memsystem_kind::record, nullptr, {"CODE:Pointer", "DATA:Pointer"}},
    {"TVARDATA",
     memsystem_kind::record,
     nullptr,
     {"VTYPE:Word", "RES1:Word", "RES2:Word", "RES3:Word", "VDATA:Pointer", "VEXTRA:Pointer"}},
    {"PVARDATA", memsystem_kind::pointer, "TVARDATA", {}},
    // The record of each resource string in the module's resource-string
    // table; references point at its current value.
    {"TRESOURCESTRINGRECORD",
     memsystem_kind::record,
     nullptr,
     {"NAME:AnsiString", "CURRENTVALUE:AnsiString", "DEFAULTVALUE:AnsiString", "HASHVALUE:LongWord"}},

    // The run-time helpers that the parser's trees call by name, with their
    // arguments in call order.  Heap memory and the initialisation and
    // finalisation of managed values (New, Dispose, Initialize, Finalize):
    {"kzr_getmem", memsystem_kind::routine, "Pointer", {"@size_sint"}},
    {"kzr_freemem", memsystem_kind::routine, nullptr, {"Pointer"}},
    {"kzr_initialize", memsystem_kind::routine, nullptr, {"Pointer", "Pointer"}},
    {"kzr_finalize", memsystem_kind::routine, nullptr, {"Pointer", "Pointer"}},
    {"kzr_copy_proc", memsystem_kind::routine, nullptr, {"Pointer", "Pointer", "Pointer"}},
    {"kzr_widestr_decr_ref", memsystem_kind::routine, nullptr, {"var Pointer"}},
    {"kzr_unicodestr_decr_ref", memsystem_kind::routine, nullptr, {"var Pointer"}},
    {"kzr_intf_decr_ref", memsystem_kind::routine, nullptr, {"var Pointer"}},
    {"kzr_variant_init", memsystem_kind::routine, nullptr, {"var TVARDATA"}},
    {"kzr_variant_clear", memsystem_kind::routine, nullptr, {"var TVARDATA"}},
    {"kzr_initialize_array", memsystem_kind::routine, nullptr, {"Pointer", "Pointer", "@size_sint"}},
    {"kzr_finalize_array", memsystem_kind::routine, nullptr, {"Pointer", "Pointer", "@size_sint"}},
    {"kzr_dynarray_clear", memsystem_kind::routine, nullptr, {"var Pointer", "Pointer"}},
    // Routine entry and exit: default variables, jump-back points of
    // non-local labels, instances of old-style objects.
    {"kzr_zeromem", memsystem_kind::routine, nullptr, {"Pointer", "@size_sint"}},
    {"kzr_setjmp", memsystem_kind::routine, "LongInt", {"var JMP_BUF"}},
    {"kzr_help_constructor", memsystem_kind::routine, "Pointer", {"Pointer", "Pointer", "@native_sint"}},
    {"kzr_help_destructor", memsystem_kind::routine, nullptr, {"Pointer", "Pointer", "@native_sint"}},
    {"kzr_help_fail", memsystem_kind::routine, nullptr, {"Pointer", "Pointer", "LongInt"}},
    // Start and end of a program's main body, the stack check of routine entry.
    {"kzr_initializeunits", memsystem_kind::routine, nullptr, {}},
    {"kzr_libinitializeunits", memsystem_kind::routine, nullptr, {}},
    {"kzr_do_exit", memsystem_kind::routine, nullptr, {}},
    {"kzr_stackcheck", memsystem_kind::routine, nullptr, {"@size_uint"}},
    // Leaving exception frames and non-local goto.
    {"kzr_popaddrstack", memsystem_kind::routine, nullptr, {}},
    {"kzr_reraise", memsystem_kind::routine, nullptr, {}},
    // The frames of protected regions: the push (a constant 1, the jump
    // buffer, the exception-address record) returns the buffer to set;
    // a handler asks whether the exception is of its class.
    {"kzr_pushexceptaddr", memsystem_kind::routine, "Pointer", {"LongInt", "Pointer", "Pointer"}},
    {"kzr_catches", memsystem_kind::routine, "Pointer", {"Pointer"}},
    {"kzr_doneexception", memsystem_kind::routine, nullptr, {}},
    {"kzr_raise_nested", memsystem_kind::routine, nullptr, {}},
    {"kzr_longjmp", memsystem_kind::routine, nullptr, {"var JMP_BUF", "@size_sint"}},
    // SetString by string kind and buffer: string, buffer, length and, for
    // an ansistring, its code page.
    {"kzr_setstring_shortstr", memsystem_kind::routine, nullptr, {"out ShortString", "$char_pointer", "@size_sint"}},
    {"kzr_setstring_ansistr_pansichar", memsystem_kind::routine, nullptr,
     {"out AnsiString", "$char_pointer", "@size_sint", "Word"}},
    {"kzr_setstring_ansistr_pwidechar", memsystem_kind::routine, nullptr,
     {"out AnsiString", "$widechar_pointer", "@size_sint", "Word"}},
    {"kzr_setstring_widestr_pansichar", memsystem_kind::routine, nullptr,
     {"out WideString", "$char_pointer", "@size_sint"}},
    {"kzr_setstring_widestr_pwidechar", memsystem_kind::routine, nullptr,
     {"out WideString", "$widechar_pointer", "@size_sint"}},
    {"kzr_setstring_unicodestr_pansichar", memsystem_kind::routine, nullptr,
     {"out UnicodeString", "$char_pointer", "@size_sint"}},
    {"kzr_setstring_unicodestr_pwidechar", memsystem_kind::routine, nullptr,
     {"out UnicodeString", "$widechar_pointer", "@size_sint"}},
    // Dynamic-array construction: the array, its initialisation type
    // information, the dimension count and the address of the lengths.
    {"kzr_dynarray_setlength", memsystem_kind::routine, nullptr, {"var Pointer", "Pointer", "@size_sint", "Pointer"}},
    // Calls on variants and dispatch interfaces: the result, the variant or
    // interface, the call descriptor and the packed arguments.
    {"kzr_dispatch_by_id", memsystem_kind::routine, nullptr, {"PVARDATA", "Pointer", "Pointer", "Pointer"}},
    {"kzr_dispinvoke_variant", memsystem_kind::routine, nullptr, {"PVARDATA", "const TVARDATA", "Pointer", "Pointer"}},
    // The buffer variable of a file in the ISO modes.
    {"kzr_getbuf_text", memsystem_kind::routine, "Pointer", {"var Text"}},
    {"kzr_getbuf_typedfile", memsystem_kind::routine, "Pointer", {"var $formal"}},
    // Indexing a variant array: the result or the variant, the variant or
    // the value, the address of the index array and the index count.
    {"kzr_vararray_get", memsystem_kind::routine, nullptr, {"var $formal", "const $formal", "Pointer", "@size_sint"}},
    {"kzr_vararray_put", memsystem_kind::routine, nullptr, {"var $formal", "const $formal", "Pointer", "@size_sint"}},

    // Strings: assignments, conversions, concatenation, comparison and the
    // string intrinsics.
    {"kzr_ansistr_assign", memsystem_kind::routine, nullptr, {"var Pointer", "Pointer"}},
    {"kzr_widestr_assign", memsystem_kind::routine, nullptr, {"var Pointer", "Pointer"}},
    {"kzr_unicodestr_assign", memsystem_kind::routine, nullptr, {"var Pointer", "Pointer"}},
    // The library's destination is an open string: its highest index
    // follows it, as the code generator passes it.
    {"kzr_shortstr_to_shortstr", memsystem_kind::routine, nullptr, {"var @open_shortstring", "const ShortString"}},
    {"kzr_ansistr_to_shortstr", memsystem_kind::routine, nullptr, {"out ShortString", "AnsiString"}},
    {"kzr_unicodestr_to_shortstr", memsystem_kind::routine, nullptr, {"out ShortString", "UnicodeString"}},
    {"kzr_shortstr_to_ansistr", memsystem_kind::routine, "AnsiString", {"const ShortString", "Word"}},
    // The library takes a string of any code page (a raw byte string),
    // which passing untyped stands for here.
    {"kzr_ansistr_to_ansistr", memsystem_kind::routine, "AnsiString", {"const $formal", "Word"}},
    {"kzr_ansistr_to_unicodestr", memsystem_kind::routine, "UnicodeString", {"AnsiString"}},
    {"kzr_unicodestr_to_ansistr", memsystem_kind::routine, "AnsiString", {"UnicodeString", "Word"}},
    {"PSHORTSTRING", memsystem_kind::pointer, "ShortString", {}},
    {"TSHORTSTRINGPTRARRAY", memsystem_kind::open_array, "PSHORTSTRING", {}},
    {"kzr_shortstr_concat_multi", memsystem_kind::routine, nullptr, {"var ShortString", "const TSHORTSTRINGPTRARRAY"}},
    {"kzr_shortstr_concat", memsystem_kind::routine, nullptr,
     {"var ShortString", "const ShortString", "const ShortString"}},
    {"kzr_ansistr_concat", memsystem_kind::routine, nullptr, {"var AnsiString", "AnsiString", "AnsiString", "Word"}},
    {"TANSISTRINGARRAY", memsystem_kind::open_array, "AnsiString", {}},
    {"kzr_ansistr_concat_multi", memsystem_kind::routine, nullptr,
     {"var AnsiString", "const TANSISTRINGARRAY", "Word"}},
    {"kzr_unicodestr_concat", memsystem_kind::routine, nullptr,
     {"var UnicodeString", "UnicodeString", "UnicodeString"}},
    {"kzr_shortstr_compare", memsystem_kind::routine, "SIZEINT", {"const ShortString", "const ShortString"}},
    {"kzr_shortstr_compare_equal", memsystem_kind::routine, "SIZEINT", {"const ShortString", "const ShortString"}},
    {"kzr_ansistr_compare", memsystem_kind::routine, "SIZEINT", {"AnsiString", "AnsiString"}},
    {"kzr_ansistr_compare_equal", memsystem_kind::routine, "SIZEINT", {"AnsiString", "AnsiString"}},
    {"kzr_unicodestr_compare", memsystem_kind::routine, "SIZEINT", {"UnicodeString", "UnicodeString"}},
    {"kzr_unicodestr_compare_equal", memsystem_kind::routine, "SIZEINT", {"UnicodeString", "UnicodeString"}},
    {"kzr_ansistr_unique", memsystem_kind::routine, "Pointer", {"var Pointer"}},
    {"kzr_ansistr_decr_ref", memsystem_kind::routine, nullptr, {"var Pointer"}},
    {"kzr_pchar_length", memsystem_kind::routine, "SIZEINT", {"$char_pointer"}},
    {"kzr_pwidechar_length", memsystem_kind::routine, "SIZEINT", {"$widechar_pointer"}},
    {"kzr_ansistr_setlength", memsystem_kind::routine, nullptr, {"var AnsiString", "SIZEINT", "Word"}},
    {"kzr_shortstr_setlength", memsystem_kind::routine, nullptr, {"var ShortString", "SIZEINT"}},
    {"kzr_unicodestr_setlength", memsystem_kind::routine, nullptr, {"var UnicodeString", "SIZEINT"}},
    {"kzr_ansistr_copy", memsystem_kind::routine, "AnsiString", {"AnsiString", "SIZEINT", "SIZEINT"}},
    {"kzr_unicodestr_copy", memsystem_kind::routine, "UnicodeString", {"UnicodeString", "SIZEINT", "SIZEINT"}},
    {"kzr_shortstr_copy", memsystem_kind::routine, "ShortString", {"const ShortString", "SIZEINT", "SIZEINT"}},
    {"kzr_char_copy", memsystem_kind::routine, "ShortString", {"Char", "SIZEINT", "SIZEINT"}},
    {"kzr_shortstr_insert", memsystem_kind::routine, nullptr, {"const ShortString", "var ShortString", "SIZEINT"}},
    {"kzr_shortstr_insert_char", memsystem_kind::routine, nullptr, {"Char", "var ShortString", "SIZEINT"}},
    {"kzr_ansistr_insert", memsystem_kind::routine, nullptr, {"AnsiString", "var AnsiString", "SIZEINT"}},
    {"kzr_unicodestr_insert", memsystem_kind::routine, nullptr, {"UnicodeString", "var UnicodeString", "SIZEINT"}},
    {"kzr_shortstr_delete", memsystem_kind::routine, nullptr, {"var ShortString", "SIZEINT", "SIZEINT"}},
    {"kzr_ansistr_delete", memsystem_kind::routine, nullptr, {"var AnsiString", "SIZEINT", "SIZEINT"}},
    {"kzr_unicodestr_delete", memsystem_kind::routine, nullptr, {"var UnicodeString", "SIZEINT", "SIZEINT"}},
    {"kzr_shortstr_to_chararray", memsystem_kind::routine, nullptr, {"out $formal", "const ShortString"}},
    {"kzr_ansistr_to_chararray", memsystem_kind::routine, nullptr, {"out $formal", "AnsiString"}},
    {"kzr_chararray_to_shortstr", memsystem_kind::routine, nullptr, {"out ShortString", "const $formal", "Boolean"}},
    {"kzr_chararray_to_ansistr", memsystem_kind::routine, "AnsiString", {"const $formal", "Word", "Boolean"}},
    {"kzr_pchar_to_ansistr", memsystem_kind::routine, "AnsiString", {"$char_pointer", "Word"}},
    {"kzr_char_to_ansistr", memsystem_kind::routine, "AnsiString", {"Char", "Word"}},
    {"kzr_uchar_to_ansistr", memsystem_kind::routine, "AnsiString", {"WideChar", "Word"}},
    {"kzr_uchar_to_unicodestr", memsystem_kind::routine, "UnicodeString", {"WideChar"}},
    {"kzr_uchar_to_char", memsystem_kind::routine, "Char", {"WideChar"}},
    {"kzr_char_to_uchar", memsystem_kind::routine, "WideChar", {"Char"}},

    // Dynamic arrays: assignments, bounds and the array intrinsics.
    {"kzr_dynarray_assign", memsystem_kind::routine, nullptr, {"var Pointer", "Pointer", "Pointer"}},
    {"kzr_dynarray_high", memsystem_kind::routine, "SIZEINT", {"Pointer"}},
    // Its result is forced to the copied array's type; any managed result
    // is returned alike.
    {"kzr_dynarray_copy", memsystem_kind::routine, "AnsiString", {"Pointer", "Pointer", "SIZEINT", "SIZEINT"}},
    {"kzr_dynarray_insert", memsystem_kind::routine, nullptr,
     {"var Pointer", "SIZEINT", "Pointer", "SIZEINT", "Pointer"}},
    {"kzr_dynarray_delete", memsystem_kind::routine, nullptr, {"var Pointer", "SIZEINT", "SIZEINT", "Pointer"}},
    {"kzr_dynarray_concat", memsystem_kind::routine, nullptr, {"var Pointer", "Pointer", "Pointer", "Pointer"}},
    {"kzr_dynarray_concat_multi", memsystem_kind::routine, nullptr, {"var Pointer", "Pointer", "const $formal"}},

    // Text input and output, which Write, Read, Str and Val become when
    // they are type-checked.
    {"kzr_get_output", memsystem_kind::routine, "Pointer", {}},
    {"kzr_get_input", memsystem_kind::routine, "Pointer", {}},
    {"kzr_write_text_sint", memsystem_kind::routine, nullptr, {"LongInt", "var Text", "VALSINT"}},
    {"kzr_write_text_ansistr", memsystem_kind::routine, nullptr, {"LongInt", "var Text", "AnsiString"}},
    {"kzr_write_end", memsystem_kind::routine, nullptr, {"var Text"}},
    {"kzr_writeln_end", memsystem_kind::routine, nullptr, {"var Text"}},
    {"kzr_write_text_uint", memsystem_kind::routine, nullptr, {"LongInt", "var Text", "VALUINT"}},
    {"kzr_write_text_shortstr", memsystem_kind::routine, nullptr, {"LongInt", "var Text", "const ShortString"}},
    {"kzr_write_text_char", memsystem_kind::routine, nullptr, {"LongInt", "var Text", "Char"}},
    {"kzr_write_text_boolean", memsystem_kind::routine, nullptr, {"LongInt", "var Text", "Boolean"}},
    {"kzr_write_text_float", memsystem_kind::routine, nullptr,
     {"LongInt", "LongInt", "LongInt", "var Text", "Extended"}},
    {"kzr_write_text_enum", memsystem_kind::routine, nullptr, {"Pointer", "Pointer", "LongInt", "var Text", "LongInt"}},
    {"kzr_write_text_sint_iso", memsystem_kind::routine, nullptr, {"LongInt", "var Text", "VALSINT"}},
    {"kzr_read_text_sint", memsystem_kind::routine, nullptr, {"var Text", "out VALSINT"}},
    {"kzr_read_text_uint", memsystem_kind::routine, nullptr, {"var Text", "out VALUINT"}},
    {"kzr_read_text_check_range", memsystem_kind::routine, nullptr, {"var Text", "VALSINT", "VALSINT", "VALSINT"}},
    {"kzr_read_text_shortstr", memsystem_kind::routine, nullptr, {"var Text", "out ShortString"}},
    {"kzr_read_end", memsystem_kind::routine, nullptr, {"var Text"}},
    {"kzr_readln_end", memsystem_kind::routine, nullptr, {"var Text"}},
    {"kzr_typed_write", memsystem_kind::routine, nullptr, {"LongInt", "var $formal", "const $formal"}},
    {"kzr_shortstr_sint", memsystem_kind::routine, nullptr, {"VALSINT", "LongInt", "out ShortString"}},
    {"kzr_shortstr_uint", memsystem_kind::routine, nullptr, {"VALUINT", "LongInt", "out ShortString"}},
    {"kzr_shortstr_bool", memsystem_kind::routine, nullptr, {"Boolean", "LongInt", "out ShortString"}},
    {"kzr_shortstr_float", memsystem_kind::routine, nullptr,
     {"Extended", "LongInt", "LongInt", "LongInt", "out ShortString"}},
    {"kzr_shortstr_enum", memsystem_kind::routine, nullptr,
     {"LongInt", "LongInt", "Pointer", "Pointer", "out ShortString"}},
    {"kzr_ansistr_sint", memsystem_kind::routine, nullptr, {"VALSINT", "LongInt", "out AnsiString", "Word"}},
    {"kzr_val_sint_shortstr", memsystem_kind::routine, "VALSINT", {"LongInt", "const ShortString", "out VALSINT"}},
    {"kzr_val_uint_shortstr", memsystem_kind::routine, "VALUINT", {"const ShortString", "out VALSINT"}},
    {"kzr_val_real_shortstr", memsystem_kind::routine, "Extended", {"const ShortString", "out VALSINT"}},
    {"kzr_val_enum_shortstr", memsystem_kind::routine, "LongInt", {"Pointer", "const ShortString", "out VALSINT"}},
    // The body of an abstract method calls it.
    {"ABSTRACTERROR", memsystem_kind::routine, nullptr, {}},

    // The virtual method table as the run-time library declares it: 27
    // symbols, of which the first twelve are the header of every class's
    // table (sizes, parent, name and the tables the library reads), the
    // rest the slots of the root class.
    {"PINTERFACETABLE", memsystem_kind::alias, "Pointer", {}},
    {"PSTRINGMESSAGETABLE", memsystem_kind::alias, "Pointer", {}},
    // An entry of a class's string message table.
    {"TMSGSTRTABLE", memsystem_kind::record, nullptr, {"NAME:PSHORTSTRING", "METHOD:Pointer"}},
    {"TVMT", memsystem_kind::record, nullptr, {"VINSTANCESIZE:SIZEINT", "VINSTANCESIZE2:SIZEINT"}},
    {"PVMT", memsystem_kind::pointer, "TVMT", {}},
    {"TVMT",
     memsystem_kind::record_more,
     nullptr,
     {"VPARENTREF:PVMT", "VCLASSNAME:PSHORTSTRING", "VDYNAMICTABLE:Pointer", "VMETHODTABLE:Pointer",
      "VFIELDTABLE:Pointer", "VTYPEINFO:Pointer"}},
    {"TVMT",
     memsystem_kind::record_more,
     nullptr,
     {"VINITTABLE:Pointer", "VAUTOTABLE:Pointer", "VINTFTABLE:PINTERFACETABLE", "VMSGSTRPTR:PSTRINGMESSAGETABLE",
      "VSLOT1:Pointer", "VSLOT2:Pointer"}},
    {"TVMT",
     memsystem_kind::record_more,
     nullptr,
     {"VSLOT3:Pointer", "VSLOT4:Pointer", "VSLOT5:Pointer", "VSLOT6:Pointer", "VSLOT7:Pointer", "VSLOT8:Pointer"}},
    {"TVMT",
     memsystem_kind::record_more,
     nullptr,
     {"VSLOT9:Pointer", "VSLOT10:Pointer", "VSLOT11:Pointer", "VSLOT12:Pointer", "VSLOT13:Pointer",
      "VSLOT14:Pointer"}},
    {"TVMT", memsystem_kind::record_more, nullptr, {"VSLOT15:Pointer"}},
    // The entries of a class's interface table: the interface's identity,
    // its method table, where the interface is found (an offset, or the
    // getter's address in the second field) and the kind of entry.
    {"TINTERFACEENTRYTYPE", memsystem_kind::alias, "LongInt", {}},
    {"TINTERFACEENTRY",
     memsystem_kind::record,
     nullptr,
     {"IIDREF:Pointer", "VTABLE:Pointer", "IOFFSET:@size_uint", "IOFFSETASCODEPTR:Pointer", "IIDSTRREF:Pointer",
      "ITYPE:TINTERFACEENTRYTYPE"}},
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
  if (n == "@open_shortstring") return openshortstring_type;
  // The eight bytes that end a GUID.
  if (n == "@byte8") {
    TSymtablestack* saved = symtable_stack;
    symtable_stack = nullptr;
    tarraydef* bytes = carraydef->construct(0, 7, ptr_sint_type);
    symtable_stack = saved;
    bytes->assign_element_def(byte_type);
    table->add_definition(bytes);
    return bytes;
  }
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
  // The library declares its helpers without a convention: they take the
  // default one.
  def->calling_convention = current_settings.default_calling_convention;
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
    // An open string's highest index is passed after it.
    if (is_open_shortstring_type(para->var_def)) {
      ++number;
      def->parameter_table->insert_symbol(
          tparavarsymclass->construct(shortstring("$highP") + shortstring(std::to_string(number - 1)), number,
                                      vs_const, ptr_sint_type, {vo_is_high_para, vo_is_hidden_para}),
          false);
    }
  }
  // A result the caller passes the memory of (a managed string, a record)
  // comes back through the hidden result parameter, as the library's own
  // declaration of the helper has it.
  insert_result_parameter(def);
  def->rebuild_parameter_list();
}

void memsystem_add_fields(TSymtable* unit_table, tabstractrecordsymtable* table, const tsystemrow& row) {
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
}

trecorddef* memsystem_make_record(TSymtable* unit_table, const tsystemrow& row) {
  const talignmentinfo& a = current_settings.alignment;
  auto* table = create<trecordsymtable>(row.name, current_settings.record_packing,
                                        static_cast<std::uint8_t>(a.record_align_min),
                                        static_cast<std::uint8_t>(a.max_c_record_align));
  trecorddef* record = crecorddef->construct(shortstring(row.name), table);
  memsystem_add_fields(unit_table, table, row);
  return record;
}

// The fields of a record_more row go to the record of its name.
void memsystem_extend_record(TSymtable* unit_table, const tsystemrow& row) {
  tdef* def = memsystem_row_type(unit_table, row.name);
  if (def->def_kind != recorddef) report_internal_error(2027010320);
  memsystem_add_fields(unit_table, static_cast<trecorddef*>(def)->member_table, row);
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

// `destructor Destroy; virtual;` as a method of the unit's class.
void memsystem_add_virtual_destructor(tobjectdef* object) {
  tabstractrecordsymtable* members = object->member_table;
  TSymtable* unit_table = enclosing_unit_table(object->owner);
  tprocdef* def = tprocdef::construct(static_cast<std::uint8_t>(unit_table->level + 1), false);
  members->add_definition(def);
  auto* sym = tprocsymclass->construct(shortstring("Destroy"));
  sym->visibility = vis_public;
  members->insert_symbol(sym, true);
  sym->overloads->append(def);
  def->routine_symbol = sym;
  def->owner_struct = object;
  def->routine_kind = potype_destructor;
  def->visibility = vis_public;
  def->routine_options.include(po_global);
  def->routine_options.include(po_virtualmethod);
  object->object_options.include(oo_has_virtual);
  symtable_stack->push_table(members);
  handle_calling_convention(def, thccflags{hcc_check, hcc_insert_hidden_paras});
  symtable_stack->pop_table(members);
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
    case memsystem_kind::record: {
      trecorddef* record = memsystem_make_record(table, row);
      // The records the compiler knows by name, as a loaded system unit
      // registers them.
      const std::string_view name = row.name;
      if (name == "TGUID")
        guid_record_type = record;
      else if (name == "JMP_BUF")
        jmp_buf_record_type = record;
      else if (name == "TEXCEPTADDR")
        exception_address_record_type = record;
      add_memsystem_row_type(table, row.name, record);
      return;
    }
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
      // exist, which every class inherits; its virtual destructor is the one
      // that classes override.
      object->object_options.include(oo_has_constructor);
      object->object_options.include(oo_has_destructor);
      if (row.result == nullptr) memsystem_add_virtual_destructor(object);
      add_memsystem_row_type(table, row.name, object);
      return;
    }
    case memsystem_kind::com_interface:
      add_memsystem_row_type(table, row.name, memsystem_make_object(table, row, odt_interfacecom));
      return;
    case memsystem_kind::record_more:
      memsystem_extend_record(table, row);
      return;
  }
}

}  // namespace

void enter_system_rows(TSymtable* table, const tsystemrow* rows, std::size_t count) {
  symtable_stack->push_table(table);
  for (std::size_t i = 0; i < count; ++i) memsystem_enter_row(table, rows[i]);
  // The system unit's classes and interfaces get their tables laid out once
  // its rows, "TVMT" among them, are there.
  if (table == system_unit_symtable)
    for (std::size_t i = 0; i < count; ++i) {
      if (rows[i].kind != memsystem_kind::class_type && rows[i].kind != memsystem_kind::com_interface) continue;
      tdef* def = memsystem_row_type(table, rows[i].name);
      TVMTBuilder builder(static_cast<tobjectdef*>(def));
      builder.generate_vmt();
    }
  symtable_stack->pop_table(table);
}

void build_memory_system_unit() {
  create_builtin_types();
  create_intrinsic_symbols();
  enter_system_rows(system_unit_symtable, system_unit_rows, system_unit_row_count);
}

}  // namespace qxc
