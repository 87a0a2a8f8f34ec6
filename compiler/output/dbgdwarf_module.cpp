// The DWARF writer's routines, variables, constants and other symbols, the
// compile unit of a module, its sections and the line-number program.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"
#include "codegen/paramgr.h"
#include "driver/cfileutl.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/versiontext.h"
#include "modules/fmodule.h"
#include "output/cfidwarf.h"
#include "output/dbgdwarf.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The standard and extended opcodes of the line-number program.
enum : std::uint8_t {
  DW_LNS_copy = 1,
  DW_LNS_advance_pc = 2,
  DW_LNS_advance_line = 3,
  DW_LNS_set_file = 4,
  DW_LNS_set_column = 5,
  DW_LNS_negate_stmt = 6,
  // The extended opcodes reuse the numbers of the standard ones. The prefix tells them apart: an
  // extended opcode follows a zero byte and a ULEB128 length, so a bare 1 is a copy, while 0, 1, 1
  // ends the sequence.
  DW_LNE_end_sequence = 1,
  DW_LNE_set_address = 2
};

constexpr std::uint8_t DW_LANG_C_plus_plus = 4;
constexpr std::uint8_t DW_LANG_Pascal83 = 9;
constexpr std::uint8_t DW_ID_case_insensitive = 3;
constexpr std::uint8_t DW_CC_normal = 1;
constexpr std::uint8_t DW_CC_nocall = 3;
// This code lies in the range that DWARF leaves to vendors, which starts at 0x40.
constexpr std::uint8_t DW_CC_GNU_borland_fastcall_i386 = 0x41;
constexpr std::uint8_t DW_VIRTUALITY_virtual = 1;
constexpr std::uint8_t DW_VIRTUALITY_pure_virtual = 2;

// Maps a calling convention to its DWARF code. append_procdef writes the attribute only when the
// result differs from DW_CC_normal, so the conventions of the first group leave no trace in the
// entry, and an unlisted one is reported as DW_CC_nocall.
std::uint8_t dwm_calling_convention_code(tproccalloption cc) {
  switch (cc) {
    case pocall_cdecl:
    case pocall_cppdecl:
    case pocall_stdcall:
    case pocall_mwpascal: return DW_CC_normal;
    case pocall_register: return DW_CC_GNU_borland_fastcall_i386;
    default: return DW_CC_nocall;
  }
}

// Darwin targets differ in several places here: they get no address-range or range sections, their
// module markers are local, each row of the line program sets its full address, and no references
// to used units are written.
bool dwm_is_darwin() { return is_darwin_family(target_system.system); }

shortstring dwm_prefixed(const char* text) { return shortstring(target_assembler.label_prefix.str() + text); }

// Enters a local metadata symbol under the assembler's label prefix. This only makes the symbol
// known; its place in the output is fixed when a tai_symbol for it is appended to a list.
TAsmSymbol* dwm_local_symbol(const char* text) {
  return current_asmdata->enter_plain_symbol_definition(dwm_prefixed(text), AB_LOCAL, AT_METADATA, nullptr);
}

// A 32-bit length field: the distance from its own end to `end`.
void dwm_append_length_to(TAsmList* list, taiconst_type type, TAsmSymbol* end) {
  // The label goes directly behind the field, so the length excludes the field itself, as DWARF
  // requires. If 100 bytes follow a four-byte field, the value is 100, not 104.
  TAsmLabel* field_end = nullptr;
  current_asmdata->create_label_of_type(field_end, alt_dbgframe);
  list->append_item(tai_const::new_symbol_distance(type, field_end, end));
  list->append_item(tai_label::create_for_label(field_end));
}

// The extended opcode that sets the address of the line program to `at`
// (address 0 without a symbol).
void dwm_append_set_address(TAsmList* list, TAsmSymbol* at) {
  // An extended opcode is a zero byte, the ULEB128 length of what follows, the opcode and its
  // operand. With eight-byte pointers this gives 0, 9, 2 and eight bytes of address; the 9 counts
  // the opcode byte as well.
  list->append_item(tai_const::new_int8(0));
  list->append_item(tai_const::new_unsigned_leb128(1 + build_pointer_size));
  list->append_item(tai_const::new_int8(DW_LNE_set_address));
  list->append_item(at != nullptr ? tai_const::new_typed_symbol_address(aitconst_ptr_unaligned, at)
                                  : tai_const::new_zero_unaligned_address_sized());
}

// The module's variables that hold the class variables of its generic
// records and objects: "<structure>_<field>" in the unit's tables.
void dwm_collect_generic_class_variables(TSymtable* table, TSymtable* global, TSymtable* local,
                                         std::unordered_set<const tsym*>& found) {
  // A module may lack one of its two symbol tables, so a null table simply contributes nothing.
  if (table == nullptr) return;
  for (std::int32_t i = 0; i < table->definitions->item_count(); ++i) {
    auto* def = static_cast<tdef*>(table->definitions->item_at(i));
    if (def == nullptr || (def->def_kind != objectdef && def->def_kind != recorddef) ||
        !def->options.contains(df_generic))
      continue;
    // Both records and objects reach their fields through the common base class. A structure whose
    // member table has no name is passed over, because the storage name below is built from it.
    TSymtable* members = static_cast<tabstractrecorddef*>(def)->member_table;
    if (members == nullptr || members->name.is_nil()) continue;
    for (std::int32_t j = 0; j < members->symbols->item_count(); ++j) {
      auto* field = static_cast<tsym*>(members->symbols->item_at(j));
      if (field == nullptr || field->sym_kind != fieldvarsym || !field->options.contains(sp_static)) continue;
      // A static field "Count" of a structure whose table is named "TLIST" is looked up as
      // "TLIST_Count", spelled as name_text gives it. Both module tables are searched, since the
      // type and its storage need not be in the same one.
      const shortstring storage = shortstring(std::string(members->name.view()) + "_" + field->name_text().str());
      for (TSymtable* home : {global, local})
        if (home != nullptr)
          if (TSymEntry* variable = home->find_plain(storage); variable != nullptr)
            found.insert(static_cast<const tsym*>(variable));
    }
  }
}

// The main source file of the current module (index 1 of its files).
tinputfile* dwm_main_source_file() {
  // Returns null when there is no module or it has no file list; append_empty_line_sequence treats
  // that as an internal error, while the other callers go on without a main file.
  if (active_module == nullptr || active_module->source_files == nullptr) return nullptr;
  return active_module->source_files->file_by_index(1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Symbols.

void TDebugInfoDwarf::begin_sym_entry(TAsmList* /*list*/, tsym* sym) {
  append_comment(info_list(), "Symbol " + debugger_symbol_name(sym, true));
}

void TDebugInfoDwarf::append_staticvarsym(TAsmList* /*list*/, tstaticvarsym* sym) { append_variable(sym); }
void TDebugInfoDwarf::append_paravarsym(TAsmList* /*list*/, tparavarsym* sym) { append_variable(sym); }
void TDebugInfoDwarf::append_localvarsym(TAsmList* /*list*/, tlocalvarsym* sym) { append_variable(sym); }

// The plain case of the general writer: the symbol's own name and type, no extra offset, and the
// tag left to the symbol's kind. Absolute variables and properties call the general writer with
// another name, type and offset.
void TDebugInfoDwarf::append_variable(tabstractnormalvarsym* sym) {
  append_variable_with_name_type_offset(sym, debugger_symbol_name(sym, false), sym->var_def, 0, false);
}

void TDebugInfoDwarf::append_typesym(TAsmList* /*list*/, ttypesym* sym) {
  // The label is asked for only for its side effect: def_label marks the type as used and queues
  // it, so that it is described later even if no variable refers to it.
  if (sym->type_def != nullptr) def_label(sym->type_def);
}

void TDebugInfoDwarf::append_variable_with_name_type_offset(tabstractnormalvarsym* sym, const std::string& name,
                                                            tdef* type, std::int64_t offset, bool force_local) {
  // Writes nothing for a variable defined elsewhere, nor for a local that is not referenced. The
  // name comes in without its terminating zero, which is added when the entry is made; callers
  // that already hold a terminated name must strip it first.
  if (sym->var_options.contains(vo_is_external)) return;
  if (sym->owner != nullptr && sym->owner->table_kind == localsymtable && sym->ref_count == 0) return;
  // A generic type is never described, so nothing may refer to it; and the
  // variables of a generic class's class variables have no storage (only
  // the specialisations' variables have).
  if (type != nullptr && type->options.contains(df_generic)) return;
  if (generic_class_variables.count(sym) != 0) return;

  // The location expression, built first for its length.
  std::vector<std::uint8_t> bytes;
  // A 64-bit value takes at most ten LEB128 bytes, so sixteen are enough for either helper.
  std::uint8_t leb[16];
  auto put_uleb = [&](std::uint64_t v) {
    bytes.insert(bytes.end(), leb, leb + write_unsigned_leb128(static_cast<aword>(v), leb));
  };
  auto put_sleb = [&](std::int64_t v) {
    bytes.insert(bytes.end(), leb, leb + write_signed_leb128(static_cast<aint>(v), leb));
  };
  // A static variable's address is known only to the assembler or linker, so it cannot go into the
  // byte buffer. The flag makes the length and the output below use an address item instead.
  bool address_expression = false;  // DW_OP_addr and the symbol's address
  const tlocation& loc = sym->local_loc;
  // The routine is needed for its calling convention, which helps to decide whether a parameter is
  // passed by address. It stays null for locals and for parameters without an owning definition,
  // and by_address then answers false.
  tabstractprocdef* routine = nullptr;
  if (sym->sym_kind == paravarsym && sym->owner != nullptr && sym->owner->owning_def != nullptr)
    routine = static_cast<tabstractprocdef*>(sym->owner->owning_def);
  auto by_address = [&]() {
    return sym->sym_kind == paravarsym && routine != nullptr && paramanager != nullptr &&
           paramanager->passes_by_address(sym->var_spez, sym->var_def, routine->calling_convention);
  };
  bool in_register = false;
  switch (sym->sym_kind) {
    case staticvarsym: address_expression = true; break;
    case localvarsym:
    case paravarsym:
      switch (loc.kind) {
        case LOC_REGISTER:
        case LOC_CREGISTER:
        case LOC_FPUREGISTER:
        case LOC_CFPUREGISTER:
        case LOC_MMREGISTER:
        case LOC_CMMREGISTER: {
          in_register = true;
          // A negative number means that the register has no DWARF number. The branches below then
          // add no bytes, and the entry gets a location block of length zero.
          const int r = dwarf_number_of_register(loc.register_, false);
          // Only integer registers can form a pair; r2 stays -1 when there is no high half.
          int r2 = -1;
          if ((loc.kind == LOC_REGISTER || loc.kind == LOC_CREGISTER) && loc.register_high != 0)
            r2 = dwarf_number_of_register(loc.register_high, false);
          if ((loc.kind == LOC_REGISTER || loc.kind == LOC_CREGISTER) && by_address() &&
              !sym->var_options.contains(vo_has_local_copy) && !is_open_shortstring_type(sym->var_def) && r >= 0) {
            // The register holds the address of the value, not the value itself, so the location
            // is the memory at register plus 0. This does not apply when the callee made its own
            // copy, nor to open short strings.
            bytes.push_back(DW_OP_bregx);
            put_uleb(static_cast<std::uint64_t>(r));
            put_sleb(0);
          } else if (r2 != -1 && r >= 0) {
            // The value is split over two registers, and the pieces are listed from the low half
            // up. On a 32-bit target a 64-bit integer becomes: regx low, piece 4, regx high, piece
            // 4. Swapping the registers would exchange the halves in the debugger.
            append_comment(info_list(), "high:low reg pair variable");
            bytes.push_back(DW_OP_regx);
            put_uleb(static_cast<std::uint64_t>(r));
            bytes.push_back(DW_OP_piece);
            put_uleb(build_pointer_size);
            bytes.push_back(DW_OP_regx);
            put_uleb(static_cast<std::uint64_t>(r2));
            bytes.push_back(DW_OP_piece);
            put_uleb(build_pointer_size);
          } else if (r >= 0) {
            // DW_OP_regx names the register as the place of the value, in contrast to DW_OP_bregx
            // above, which uses its content as an address.
            bytes.push_back(DW_OP_regx);
            put_uleb(static_cast<std::uint64_t>(r));
          }
          break;
        }
        // No location was assigned, so the buffer stays empty. In DWARF an empty expression says
        // that the object exists in the source but not in the code.
        case LOC_INVALID: break;
        case LOC_REFERENCE:
        case LOC_CREFERENCE: {
          const int b = dwarf_number_of_register(loc.reference.base, true);
          // The caller's offset is folded into the frame offset here, so a field reached through
          // an absolute variable needs no further operation.
          const std::int64_t value = offset + loc.reference.offset;
          // The first 32 registers have one-byte opcodes. Base register 5 with offset -8 gives
          // 0x75 0x78, two bytes; register 33 needs DW_OP_bregx, its number 0x21 and then the
          // offset. A parameter passed by address adds DW_OP_deref, one byte more.
          if (b < 32) {
            bytes.push_back(static_cast<std::uint8_t>(DW_OP_breg0 + b));
          } else {
            bytes.push_back(DW_OP_bregx);
            put_uleb(static_cast<std::uint64_t>(b));
          }
          put_sleb(value);
          // A value the callee copied lies at the location itself: only
          // the address that came in must be followed.
          if (by_address() && !sym->var_options.contains(vo_has_local_copy)) bytes.push_back(DW_OP_deref);
          break;
        }
        default: break;
      }
      break;
    default: report_internal_error(200601288);
  }
  // The block's length is written before its content, so it must match exactly what is emitted
  // below. An address expression takes one opcode and one pointer, 9 bytes on a 64-bit target.
  const std::int32_t length =
      address_expression ? 1 + build_pointer_size : static_cast<std::int32_t>(bytes.size());

  // The function result can be a parameter symbol but is shown as a variable. force_local does the
  // same for an absolute variable that overlays a parameter; otherwise the routine would seem to
  // have an extra parameter.
  const std::uint32_t tag = sym->sym_kind == paravarsym && !sym->var_options.contains(vo_is_funcret) && !force_local
                                ? DW_TAG_formal_parameter
                                : DW_TAG_variable;
  // A parameter without a location still gets an entry with name and type, so that the routine's
  // signature is complete. This happens for routines that are described without having code here.
  if (sym->owner != nullptr && sym->owner->table_kind == parasymtable && loc.kind == LOC_INVALID &&
      sym->sym_kind == paravarsym) {
    append_entry(tag, false, {{DW_AT_name, DW_FORM_string, name + '\0'}});
  } else {
    const bool global_table = sym->owner != nullptr && sym->owner->table_kind == globalsymtable;
    // A variable is marked external when it belongs to the interface table, is static or is
    // public. One that lives in a register has no address to share, so it is not marked even then.
    if (in_register ||
        (!global_table && !sym->options.contains(sp_static) && !sym->var_options.contains(vo_is_public))) {
      append_entry(tag, false, {{DW_AT_name, DW_FORM_string, name + '\0'}, {DW_AT_location, DW_FORM_block1, length}});
    } else {
      append_entry(tag, false,
                   {{DW_AT_name, DW_FORM_string, name + '\0'},
                    {DW_AT_external, DW_FORM_flag, true},
                    {DW_AT_location, DW_FORM_block1, length}});
    }
    if (address_expression) {
      std::int64_t address_offset = offset;
      // For a thread variable the described address lies one pointer beyond its symbol, so symbol
      // plus 8 on a 64-bit target, in addition to any offset from the caller.
      if (sym->var_options.contains(vo_is_thread_var)) address_offset += build_pointer_size;
      append_expression_byte(DW_OP_addr);
      info_list()->append_item(tai_const::new_typed_address_of_named_symbol(
          aitconst_ptr_unaligned, sym->assembler_name(), address_offset));
    } else {
      for (std::uint8_t b : bytes) append_expression_byte(b);
    }
  }
  // The abbreviation is open until finish_entry, so further attributes can still be added here,
  // after the location block is complete.
  if (sym->var_options.contains(vo_is_self)) append_attribute(DW_AT_artificial, DW_FORM_flag, true);
  // Taking the label also queues the type for writing, so the reference will have a target.
  if (type != nullptr) append_reference(DW_AT_type, def_label(type));
  finish_entry();
}

void TDebugInfoDwarf::append_constsym(TAsmList* /*list*/, tconstsym* sym) { append_constant(sym, false); }

void TDebugInfoDwarf::append_constant(tconstsym* sym, bool member) {
  // Constants that belong to a parameter table get no entry.
  if (sym->owner != nullptr && sym->owner->table_kind == parasymtable) return;
  if (sym->const_kind == constnone) report_internal_error(200601292);
  // DW_FORM_string is zero-terminated, and the terminator is passed as part of the text.
  const std::string name = debugger_symbol_name(sym, false) + '\0';
  // A constant of a structure is written as a declared external member, one outside as a plain
  // variable. Both then receive the same type and value attributes.
  if (member)
    append_entry(DW_TAG_member, false,
                 {{DW_AT_name, DW_FORM_string, name},
                  {DW_AT_declaration, DW_FORM_flag, true},
                  {DW_AT_external, DW_FORM_flag, true}});
  else
    append_entry(DW_TAG_variable, false, {{DW_AT_name, DW_FORM_string, name}});
  tdef* type = nullptr;
  // Length 254 is still a short string, 255 is a long one; the value below must use the same
  // limit, because its layout has to fit the type chosen here. Resource and wide strings get no
  // type at all.
  switch (sym->const_kind) {
    case conststring:
      type = sym->value.length < 255 ? static_cast<tdef*>(shortstring_type) : static_cast<tdef*>(longstring_type);
      break;
    case constresourcestring:
    case constwstring: break;
    default: type = sym->const_def; break;
  }
  if (type != nullptr) append_reference(DW_AT_type, def_label(type));
  // The value is written by hand because its form depends on the kind of constant. The attribute
  // and then the form must be recorded in the abbreviation, in this order, and the bytes appended
  // to the entry must be exactly what that form announces, or a reader loses its place in the rest
  // of the section.
  abbrev_step(DW_AT_const_value, false);
  TAsmList* list = info_list();
  switch (sym->const_kind) {
    case constord:
      // Only negative values need the signed form. -1 is written as the single byte 0x7F, while
      // 200 goes out unsigned as 0xC8 0x01.
      if (sym->value.ordinal.is_signed && sym->value.ordinal.svalue < 0) {
        abbrev_step(DW_FORM_sdata, false);
        list->append_item(tai_const::new_signed_leb128(sym->value.ordinal.svalue));
      } else {
        abbrev_step(DW_FORM_udata, false);
        list->append_item(tai_const::new_unsigned_leb128(static_cast<std::int64_t>(sym->value.ordinal.uvalue)));
      }
      break;
    case conststring: {
      const std::int32_t n = sym->value.length;
      const char* text = static_cast<const char*>(sym->value.data);
      // The block mirrors the string in memory. "abc" becomes a block of 4 bytes: the length byte
      // 3 and the characters. With n at most 254 the block length is at most 255 and still fits
      // DW_FORM_block1.
      if (n < 255) {
        abbrev_step(DW_FORM_block1, false);
        list->append_item(tai_const::new_int8(n + 1));
        list->append_item(tai_const::new_int8(n));
      } else {
        abbrev_step(DW_FORM_block, false);
        // A long string starts with a length of pointer size. 300 characters on a 64-bit target
        // make a block of 308 bytes, whose own length no longer fits one byte and is written as
        // ULEB128.
        list->append_item(tai_const::new_unsigned_leb128(build_pointer_size + n));
        list->append_item(tai_const::new_unaligned_pointer_sized_value(n));
      }
      for (std::int32_t i = 0; i < n; ++i)
        list->append_item(tai_const::new_int8(static_cast<std::uint8_t>(text[i])));
      break;
    }
    case constreal: {
      auto* real = static_cast<tfloatdef*>(sym->const_def);
      // The value is stored in the build's best real type.
      const bestreal value = sym->value.data != nullptr ? *static_cast<const bestreal*>(sym->value.data) : 0.0;
      abbrev_step(DW_FORM_block1, false);
      // The block must hold the number in the size and format of its declared type, as the
      // debugger reads it by that type; hence the conversion from the wider stored value.
      switch (real->float_kind) {
        case s32real:
          list->append_item(tai_const::new_int8(4));
          list->append_item(tai_realconst::create_single(static_cast<float>(value)));
          break;
        case s64real:
          list->append_item(tai_const::new_int8(8));
          list->append_item(tai_realconst::create_double(static_cast<double>(value)));
          break;
        case s80real:
        case sc80real:
          // The type's size serves both as the block length and as the size given to the constant,
          // so the two agree on targets that pad extended values differently.
          list->append_item(tai_const::new_int8(static_cast<std::int64_t>(real->size)));
          list->append_item(tai_realconst::create_extended(value, static_cast<std::uint8_t>(real->size)));
          break;
        case s64comp:
        case s64currency:
          list->append_item(tai_const::new_int8(8));
          list->append_item(tai_const::new_unaligned_int64(static_cast<std::int64_t>(value)));
          break;
        default: report_internal_error(200601291);
      }
      break;
    }
    case constset:
    case constguid: {
      const std::int64_t size = sym->const_def != nullptr ? sym->const_def->byte_size() : 0;
      abbrev_step(DW_FORM_block1, false);
      // The length takes one byte, which limits the value to 255 bytes; a GUID needs 16. When the
      // data is absent, zeros are written in its place so that the block still has the announced
      // length.
      list->append_item(tai_const::new_int8(size));
      const auto* data = static_cast<const std::uint8_t*>(sym->value.data);
      for (std::int64_t i = 0; i < size; ++i) list->append_item(tai_const::new_int8(data != nullptr ? data[i] : 0));
      break;
    }
    case constpointer:
    case constnil: {
      const std::int64_t v = sym->const_kind == constnil ? 0 : static_cast<std::int64_t>(sym->value.pointer_ordinal);
      // The form has to match the pointer size, since data8 and data4 carry no length of their
      // own. Nil is written as zero in the same form.
      if (build_pointer_size == 8) {
        abbrev_step(DW_FORM_data8, false);
        list->append_item(tai_const::new_unaligned_int64(v));
      } else {
        abbrev_step(DW_FORM_data4, false);
        list->append_item(tai_const::new_unaligned_int32(v));
      }
      break;
    }
    case constresourcestring:
    case constwstring: {
      // Only a terminator is written, an empty string: the constant shows up by name, but its text
      // is not included.
      abbrev_step(DW_FORM_string, false);
      list->append_item(tai_const::new_int8(0));
      break;
    }
    default: report_internal_error(200601292);
  }
  finish_entry();
}

bool TDebugInfoDwarf::resolve_access_path(tpropaccesslist* path, tabstractvarsym*& base, std::int64_t& offset) {
  // Walks the path from its load item outwards, keeping the type reached so far in `current` and
  // adding up byte offsets. For a record variable R with field A at byte 8, an array [5..10] of
  // four-byte elements, the path R.A[7] gives base R and offset 8 + 4 * (7 - 5) = 16.
  base = nullptr;
  offset = 0;
  tdef* current = nullptr;
  bool dereferenced = false;
  for (tpropaccesslistitem* item = path != nullptr ? path->first : nullptr; item != nullptr; item = item->next) {
    switch (item->kind) {
      case sl_load: {
        // A path has one starting point; a second load would silently discard the offsets
        // collected so far.
        if (base != nullptr) report_internal_error(2009031203);
        tsym* sym = item->sym;
        // Only variables and fields have a place that can be described; for other symbols the
        // caller writes no entry.
        if (sym == nullptr || (sym->sym_kind != staticvarsym && sym->sym_kind != localvarsym &&
                               sym->sym_kind != paravarsym && sym->sym_kind != fieldvarsym))
          return false;
        base = static_cast<tabstractvarsym*>(sym);
        // The base of such a parameter is reached through a pointer, and one offset from the frame
        // cannot express a step behind it. Any later subscript or index therefore gives up, while
        // a path that is only the parameter itself still works.
        if (sym->sym_kind == paravarsym) {
          auto* para = static_cast<tparavarsym*>(sym);
          auto* routine = para->owner != nullptr ? static_cast<tabstractprocdef*>(para->owner->owning_def) : nullptr;
          if (routine != nullptr && paramanager != nullptr &&
              paramanager->passes_by_address(para->var_spez, para->var_def, routine->calling_convention))
            dereferenced = true;
        }
        current = base->var_def;
        break;
      }
      case sl_subscript: {
        if (current == nullptr) report_internal_error(2009031301);
        if (item->sym == nullptr || item->sym->sym_kind != fieldvarsym) report_internal_error(2009031202);
        if (dereferenced) return false;
        auto* field = static_cast<tfieldvarsym*>(item->sym);
        std::int64_t field_offset = field->field_offset;
        // In a bit-packed record the field offset counts bits. Bit 24 becomes byte 3, whereas bit
        // 12 is not on a byte boundary and cannot be described.
        if (is_bitpacked_record_type(current)) {
          if (field_offset % 8 != 0) return false;
          field_offset /= 8;
        }
        offset += field_offset;
        current = field->var_def;
        break;
      }
      case sl_vec: {
        if (current == nullptr || current->def_kind != arraydef) report_internal_error(2009031201);
        if (dereferenced) return false;
        auto* array = static_cast<tarraydef*>(current);
        // Packed elements count only if they fill whole bytes: 16 bits give an element size of 2,
        // 3 bits end the search.
        std::int64_t element_size = array->element_byte_size();
        if (is_bitpacked_array_type(array)) {
          if (array->element_bit_size() % 8 != 0) return false;
          element_size = array->element_bit_size() / 8;
        }
        // The index is counted from the array's lower bound, which need not be zero and may be
        // negative.
        offset += element_size * (item->value.svalue - array->low_range);
        current = array->element_def;
        break;
      }
      // A conversion changes how the following items are read, not where the data lies, so the
      // offset is kept.
      case sl_typeconv:
      case sl_absolutetype: current = item->def; break;
      default: report_internal_error(2009031401);
    }
  }
  // A null or empty path, or one without a load item, also ends here.
  if (base == nullptr) report_internal_error(2009031205);
  return true;
}

void TDebugInfoDwarf::append_absolutevarsym(TAsmList* /*list*/, tabsolutevarsym* sym) {
  const std::string name = debugger_symbol_name(sym, false) + '\0';
  switch (sym->abs_kind) {
    case tovar: {
      tabstractvarsym* base = nullptr;
      std::int64_t offset = 0;
      // A path that cannot be described leaves the variable out of the debug information, without
      // an error.
      if (!resolve_access_path(sym->ref, base, offset)) return;
      if (base->sym_kind == fieldvarsym) report_internal_error(2009031402);
      // An absolute variable declared among a routine's locals may lie over a parameter. The flag
      // keeps it a local variable in the output, although the base symbol is of the parameter
      // kind.
      const bool force_local = sym->owner != nullptr && sym->owner->table_kind == localsymtable;
      // The general writer adds the terminating zero itself, so the one appended above is cut off
      // again. Location and options come from the base variable; only name, type and offset are
      // those of the absolute one.
      append_variable_with_name_type_offset(static_cast<tabstractnormalvarsym*>(base), name.substr(0, name.size() - 1),
                                            sym->var_def, offset, force_local);
      return;
    }
    case toasm:
    case toaddr:
      append_entry(DW_TAG_variable, false,
                   {{DW_AT_name, DW_FORM_string, name},
                    {DW_AT_external, DW_FORM_flag, true},
                    {DW_AT_location, DW_FORM_block1, 1 + build_pointer_size}});
      // The announced length of 1 plus the pointer size covers this opcode and the address behind
      // it, which is either that of a named assembler symbol or a fixed number.
      append_expression_byte(DW_OP_addr);
      if (sym->abs_kind == toasm)
        info_list()->append_item(
            tai_const::new_typed_address_of_named_symbol(aitconst_ptr_unaligned, sym->asm_name.value(), 0));
      else
        info_list()->append_item(tai_const::new_unaligned_address_sized_value(static_cast<std::int64_t>(sym->address)));
      if (sym->var_def != nullptr) append_reference(DW_AT_type, def_label(sym->var_def));
      finish_entry();
      return;
    default: report_internal_error(2013120111);
  }
}

void TDebugInfoDwarf::append_propertysym(TAsmList* /*list*/, tpropertysym* sym) {
  tpropaccesslist* read = sym->access[palt_read];
  // Only a property that reads a variable or field directly has a place to show. One read through
  // a routine, or not readable, is left out.
  if (read == nullptr || read->first == nullptr || read->proc_def != nullptr) return;
  tabstractvarsym* base = nullptr;
  std::int64_t offset = 0;
  if (!resolve_access_path(read, base, offset)) return;
  const std::string name = debugger_symbol_name(sym, false);
  TSymtable* owner = base->owner;
  // A property that ends at a field of a record or object is written like a second field with the
  // property's name and type. The offset passed on holds only what later subscripts added, since
  // the field's own position is known from the symbol.
  if (owner != nullptr && (owner->table_kind == recordsymtable || owner->table_kind == ObjectSymtable)) {
    append_field_with_name_offset(static_cast<tfieldvarsym*>(base), name, sym->prop_def, offset);
    return;
  }
  if (base->sym_kind == fieldvarsym) report_internal_error(2009031404);
  append_variable_with_name_type_offset(static_cast<tabstractnormalvarsym*>(base), name, sym->prop_def, offset,
                                        false);
}

// ---------------------------------------------------------------------------
// Routines.

void TDebugInfoDwarf::append_procdef(TAsmList* list, tprocdef* def) {
  // Describes a routine of this module with its code, or a method of a structure from elsewhere
  // without code. In the second case the entry has neither addresses nor locals and serves only to
  // complete the structure.
  const bool local = def->belongs_to_current_module();
  const bool is_method = def->owner_struct != nullptr;
  if (!(local || is_method)) return;
  // A routine for which no code was generated has nothing to point at.
  if (local && (def->impl_data == nullptr || def->code_start_item() == nullptr)) return;
  // The state guards against a second entry when the routine is reached by more than one way.
  if (def->debug_state == dbg_state_writing || def->debug_state == dbg_state_written) return;
  // A method's entry must be a child of its structure's entry, so it is accepted only while that
  // structure is being written.
  if (is_method && def->owner_struct->debug_state != dbg_state_writing) return;
  // Entering the routine in this list lets write_module_debug_info reset its state at the end.
  labelled_defs->append(def);
  def->debug_state = dbg_state_writing;
  append_comment(info_list(), "Procdef " + std::string(def->describe_routine_short(true).view()));
  const std::string name = debugger_symbol_name(def->routine_symbol, false) + '\0';
  // The entry is declared as having children even if none follow, which obliges this method to
  // call finish_children on every path from here on.
  append_entry(DW_TAG_subprogram, true, {{DW_AT_name, DW_FORM_string, name}, {DW_AT_prototyped, DW_FORM_flag, true}});
  const std::uint8_t cc = dwm_calling_convention_code(def->calling_convention);
  if (cc != DW_CC_normal) append_attribute(DW_AT_calling_convention, DW_FORM_data1, static_cast<std::int32_t>(cc));
  // A level above 2 means a routine nested in another one; it cannot be reached from outside and
  // is not marked external.
  if (def->routine_options.contains(po_global) && def->parameter_table->level <= 2)
    append_attribute(DW_AT_external, DW_FORM_flag, true);
  if (is_method && (def->routine_options.contains(po_virtualmethod) ||
                    def->routine_options.contains(po_abstractmethod) ||
                    def->routine_options.contains(po_overridingmethod))) {
    auto* owner = static_cast<tobjectdef*>(def->owner_struct);
    // Objective-C classes and protocols and helpers have no slot in such a table, and a method may
    // also have none assigned yet; all these are written without virtuality.
    if (owner->def_kind == objectdef && owner->object_kind != odt_objcclass &&
        owner->object_kind != odt_objcprotocol && owner->object_kind != odt_helper &&
        def->virtual_slot_number != no_virtual_slot) {
      append_attribute(DW_AT_virtuality, DW_FORM_data1,
                       static_cast<std::int32_t>(def->routine_options.contains(po_abstractmethod)
                                                     ? DW_VIRTUALITY_pure_virtual
                                                     : DW_VIRTUALITY_virtual));
      const std::int64_t slot_offset = owner->virtual_slot_byte_offset(def->virtual_slot_number);
      // The expression has three opcodes of one byte each and one ULEB128 operand. A slot offset
      // of 200 takes two bytes, so the block is 5 bytes long.
      append_block1(DW_AT_vtable_elem_location, 3 + uleb128_size(static_cast<std::uint64_t>(slot_offset)));
      // The debugger starts with the object's address on the stack; these steps follow it to the
      // method table and add the slot's offset.
      append_expression_byte(DW_OP_deref);
      append_expression_byte(DW_OP_constu);
      append_expression_uleb(static_cast<std::uint64_t>(slot_offset));
      append_expression_byte(DW_OP_plus);
    }
  }
  if (is_method) append_accessibility(def->visibility);
  if (def->result_def != nullptr && !is_void_type(def->result_def))
    append_reference(DW_AT_type, def_label(def->result_def));
  if (local) {
    TAsmLabel* end_label = nullptr;
    current_asmdata->create_label_of_type(end_label, alt_dbgtype);
    TAsmList* procedures = current_asmdata->lists[al_procedures];
    // The end label must lie directly behind the routine's code. It is linked into the finished
    // code list before the end item, or at the list's end when there is no such item, so code
    // generation has to be done before this runs.
    auto* end_item = static_cast<TLinkedListItem*>(def->code_end_item());
    if (end_item != nullptr) procedures->link_before(tai_label::create_for_label(end_label), end_item);
    else procedures->append_item(tai_label::create_for_label(end_label));
    shortstring code_name = def->assembler_name();
    // On these targets the code itself is reached under the name with a leading dot.
    if (target_system.flags.contains(tf_use_function_relative_addresses)) code_name = shortstring("." + code_name.str());
    TAsmSymbol* start = current_asmdata->reference_external_symbol(code_name, AT_FUNCTION);
    append_label_address(DW_AT_low_pc, start);
    append_label_address(DW_AT_high_pc, end_label);
    if (!dwm_is_darwin()) {
      // Each address-range entry is a start address and a length, both of pointer size. They go
      // into the set whose header write_module_debug_info has already opened, and which it closes
      // afterwards.
      TAsmList* aranges = current_asmdata->lists[al_dwarf_aranges];
      aranges->append_item(tai_const::new_typed_symbol_address(aitconst_ptr_unaligned, start));
      aranges->append_item(tai_const::new_symbol_distance(aitconst_ptr_unaligned, start, end_label));
    }
  }
  // The entry's attributes must be complete before its first child. All that is written from here
  // to finish_children is nested in the routine: parameters, locals, and then the definitions of
  // both tables.
  finish_entry();
  if (def->parameter_table != nullptr) write_parameter_symbols(list, def->parameters);
  if (local && def->local_table != nullptr && def->local_table->table_kind == localsymtable)
    write_symtable_symbols(list, def->local_table);
  if (def->parameter_table != nullptr) write_symtable_definitions(list, def->parameter_table);
  if (local && def->local_table != nullptr && def->local_table->table_kind == localsymtable)
    write_symtable_definitions(list, def->local_table);
  finish_children();
}

// ---------------------------------------------------------------------------
// The module.

shortstring TDebugInfoDwarf::marker_name(bool end) {
  // reference_used_unit_sections builds the same names for the used units, so any change here must
  // be made there too. The "L" makes the name local to the assembler on Darwin.
  shortstring name = compose_assembler_name(shortstring(end ? "DEBUGEND" : "DEBUGSTART"),
                                            active_module->implementation_symtable, shortstring());
  if (dwm_is_darwin()) name = shortstring("L" + name.str());
  return name;
}

void TDebugInfoDwarf::write_module_debug_info() {
  // Later runs of reference_used_unit_sections look at this flag to decide whether the module's
  // markers may be referred to.
  active_module->flags |= mf_has_dwarf_debuginfo;
  // The label table lives for one run only; finding one here means that the previous run did not
  // finish or that this one was entered twice.
  if (def_labels != nullptr) report_internal_error(2015100301);
  def_labels = new TDwarfLabHashSet();
  abbrev_count = 0;
  labelled_defs = create<TKZObjectList>(false);
  defs_to_write = create<TKZObjectList>(false);
  variant_record_def = nullptr;
  // The record behind variants is optional: without a system table or without this type, the
  // definition stays null.
  if (system_unit_symtable != nullptr)
    if (ttypesym* variant_record = find_optional_system_type(shortstring("TVARDATA")); variant_record != nullptr)
      variant_record_def = variant_record->type_def;

  TAsmList* info = info_list();
  append_section_with_alignment(info, sec_debug_info, shortstring(), 1, secorder_default);
  // The start symbol stands before the unit header, since the address-range set refers to the unit
  // by the position of its length field.
  TAsmSymbol* info_start = dwm_local_symbol("debug_info0");
  info->append_item(tai_symbol::start_local_symbol(info_start, 0));
  append_section_with_alignment(current_asmdata->lists[al_dwarf_abbrev], sec_debug_abbrev, shortstring(), 1,
                                secorder_default);
  TAsmSymbol* aranges_end = nullptr;
  if (!dwm_is_darwin()) {
    TAsmList* aranges = current_asmdata->lists[al_dwarf_aranges];
    append_section_with_alignment(aranges, sec_debug_aranges, shortstring(), 1, secorder_default);
    aranges_end = dwm_local_symbol("earanges0");
    dwm_append_length_to(aranges, offset_rel_type, aranges_end);
    // The set's header is the length, version 2, the position of the unit, the pointer size and a
    // segment size of zero, which makes 12 bytes with 32-bit offsets. The entries must start at a
    // multiple of twice the pointer size, so four bytes of padding bring it to 16.
    aranges->append_item(tai_const::new_unaligned_int16(2));
    // Where the target wants relative addresses, a position is written as the distance from the
    // start of its section instead of as a symbol for the linker to resolve.
    if (target_system.flags.contains(tf_dwarf_relative_addresses))
      aranges->append_item(
          tai_const::new_symbol_distance(offset_rel_type, dwm_local_symbol("debug_infosection0"), info_start));
    else
      aranges->append_item(tai_const::new_typed_symbol_address(offset_abs_type, info_start));
    aranges->append_item(tai_const::new_int8(build_pointer_size));
    aranges->append_item(tai_const::new_int8(0));
    for (int i = 0; i < 4; ++i) aranges->append_item(tai_const::new_int8(0));
    append_section_with_alignment(current_asmdata->lists[al_dwarf_ranges], sec_debug_ranges, shortstring(), 1,
                                  secorder_default);
  }

  // The unit header.
  TAsmSymbol* info_end = dwm_local_symbol("edebug_info0");
  dwm_append_length_to(info, offset_rel_type, info_end);
  info->append_item(tai_const::new_unaligned_int16(dwarf_version()));
  // The start of the abbreviations is placed only by write_module_markers_and_line_header, so it
  // is taken as a reference here.
  TAsmSymbol* abbrev_start = current_asmdata->reference_external_symbol(dwm_prefixed("debug_abbrev0"), AT_METADATA);
  if (target_system.flags.contains(tf_dwarf_relative_addresses))
    info->append_item(tai_const::new_symbol_distance(
        offset_rel_type,
        current_asmdata->reference_external_symbol(dwm_prefixed("debug_abbrevsection0"), AT_METADATA),
        abbrev_start));
  else
    info->append_item(tai_const::new_typed_symbol_address(offset_abs_type, abbrev_start));
  info->append_item(tai_const::new_int8(build_pointer_size));

  // The compile unit.
  std::string main_name;
  if (tinputfile* main = dwm_main_source_file(); main != nullptr) {
    // A file in the current directory is named alone; with the directory "src" the name becomes
    // "src/" followed by the file name. Without a main file the name is empty.
    std::string dir = debug_directory_name(main->path);
    main_name = dir.empty() || dir == "." ? main->name : dir + "/" + main->name;
  }
  std::string comp_dir = current_directory_path();
  if (comp_dir.empty() || comp_dir.back() != '/') comp_dir.push_back('/');
  for (char& c : comp_dir)
    if (c == '\\') c = '/';
  const std::string producer =
      std::string("Corvane ") + compiler_full_version_label().str() + " " + build_date_text + '\0';
  append_entry(DW_TAG_compile_unit, true,
               {{DW_AT_name, DW_FORM_string, main_name + '\0'},
                {DW_AT_producer, DW_FORM_string, producer},
                {DW_AT_comp_dir, DW_FORM_string, comp_dir + '\0'},
                {DW_AT_language, DW_FORM_data1,
                 static_cast<std::int32_t>(current_settings.debug_switches.contains(ds_dwarf_cpp)
                                               ? DW_LANG_C_plus_plus
                                               : DW_LANG_Pascal83)},
                {DW_AT_identifier_case, DW_FORM_data1, static_cast<std::int32_t>(DW_ID_case_insensitive)}});
  TAsmSymbol* line_start = current_asmdata->reference_external_symbol(dwm_prefixed("debug_line0"), AT_METADATA);
  if (target_system.flags.contains(tf_dwarf_relative_addresses))
    append_section_offset_relative(
        DW_AT_stmt_list,
        current_asmdata->reference_external_symbol(dwm_prefixed("debug_linesection0"), AT_METADATA), line_start);
  else
    append_section_offset(DW_AT_stmt_list, line_start);
  // The markers are global so that other units' objects can refer to them by name; on Darwin no
  // such references are made.
  const TAsmsymbind marker_binding = dwm_is_darwin() ? AB_LOCAL : AB_GLOBAL;
  TAsmSymbol* start_marker =
      current_asmdata->enter_plain_symbol_definition(marker_name(false), marker_binding, AT_METADATA, nullptr);
  TAsmSymbol* end_marker =
      current_asmdata->enter_plain_symbol_definition(marker_name(true), marker_binding, AT_METADATA, nullptr);
  // Both markers are still without a place. write_module_markers_and_line_header puts them at the
  // two ends of the module's code, so the unit's address range covers everything between.
  append_label_address(DW_AT_low_pc, start_marker);
  append_label_address(DW_AT_high_pc, end_marker);
  finish_entry();

  // The contents.
  TSymtable* global = active_module->interface_symtable;
  TSymtable* local_table = active_module->implementation_symtable;
  generic_class_variables.clear();
  // Both tables are scanned before the first variable is written, because a generic type in one
  // may have its storage symbols in the other.
  dwm_collect_generic_class_variables(global, global, local_table, generic_class_variables);
  dwm_collect_generic_class_variables(local_table, global, local_table, generic_class_variables);
  // The contents become children of the compile unit. Writing symbols and routines asks for type
  // labels and so fills the queue of definitions, which is why the types follow and the queue
  // comes last, when the last references have been made.
  if (global != nullptr) write_symtable_symbols(info, global);
  if (local_table != nullptr) write_symtable_symbols(info, local_table);
  if (global != nullptr) write_symtable_routines(info, global);
  if (local_table != nullptr) write_symtable_routines(info, local_table);
  reset_unit_type_info();
  write_used_unit_type_info(info, active_module);
  if (global != nullptr) write_symtable_definitions(info, global);
  if (local_table != nullptr) write_symtable_definitions(info, local_table);
  write_queued_definitions(info);
  finish_children();

  info->append_item(tai_symbol::start_local_symbol(info_end, 0));
  // A zero code ends the abbreviation table.
  current_asmdata->lists[al_dwarf_abbrev]->append_item(tai_const::new_int8(0));
  if (!dwm_is_darwin()) {
    TAsmList* aranges = current_asmdata->lists[al_dwarf_aranges];
    // A pair of zeros for address and length ends the set; it must come after all routines have
    // added their ranges.
    aranges->append_item(tai_const::new_zero_unaligned_address_sized());
    aranges->append_item(tai_const::new_zero_unaligned_address_sized());
    aranges->append_item(tai_symbol::start_local_symbol(aranges_end, 0));
  }

  // The states hold for one run only. Without this reset, append_procdef and the other writers
  // would take these definitions as already described the next time.
  for (std::int32_t i = 0; i < labelled_defs->item_count(); ++i)
    static_cast<tdef*>(labelled_defs->item_at(i))->debug_state = dbg_state_unused;
  delete def_labels;
  def_labels = nullptr;
  free_and_nil(labelled_defs);
  free_and_nil(defs_to_write);
}

// Gives a module without routine line information a minimal sequence: a file, address zero and the
// end mark. It also registers the main file, so the header's file table is not empty.
void TDebugInfoDwarf::append_empty_line_sequence() {
  tinputfile* main = dwm_main_source_file();
  if (main == nullptr) report_internal_error(2006020211);
  line_program->append_item(tai_const::new_int8(DW_LNS_set_file));
  line_program->append_item(tai_const::new_unsigned_leb128(file_index_of(main)));
  dwm_append_set_address(line_program, nullptr);
  line_program->append_item(tai_const::new_int8(0));
  line_program->append_item(tai_const::new_unsigned_leb128(1));
  line_program->append_item(tai_const::new_int8(DW_LNE_end_sequence));
  append_comment(line_program, "###################");
}

// Must run after the routines have added their line information, since the header lists the
// directories and files registered on the way and is followed by the collected line program.
void TDebugInfoDwarf::write_module_markers_and_line_header() {
  TAsmList* start = current_asmdata->lists[al_start];
  TAsmList* end = current_asmdata->lists[al_end];
  const TAsmsymbind marker_binding = dwm_is_darwin() ? AB_LOCAL : AB_GLOBAL;
  const shortstring start_name = marker_name(false);
  const shortstring end_name = marker_name(true);
  // The section orders for begin and end, together with the two separate lists, place the markers
  // around the module's code.
  append_section_with_alignment(start, sec_code, start_name, 0, secorder_begin);
  TAsmSymbol* start_marker =
      current_asmdata->enter_plain_symbol_definition(start_name, marker_binding, AT_METADATA, nullptr);
  start->append_item(marker_binding == AB_GLOBAL ? tai_symbol::start_global_symbol(start_marker, 0)
                                                 : tai_symbol::start_local_symbol(start_marker, 0));
  append_section_with_alignment(end, sec_code, end_name, 0, secorder_end);
  TAsmSymbol* end_marker =
      current_asmdata->enter_plain_symbol_definition(end_name, marker_binding, AT_METADATA, nullptr);
  end->append_item(marker_binding == AB_GLOBAL ? tai_symbol::start_global_symbol(end_marker, 0)
                                               : tai_symbol::start_local_symbol(end_marker, 0));

  {
    TAsmList front;
    append_section_with_alignment(&front, sec_debug_abbrev, shortstring(), 1, secorder_default);
    front.append_item(tai_symbol::start_local_symbol(dwm_local_symbol("debug_abbrevsection0"), 0));
    front.append_item(tai_symbol::start_local_symbol(dwm_local_symbol("debug_abbrev0"), 0));
    // The list is moved to the very front so that the section's start symbols come before any
    // content of that section. The line section below is moved the same way and so ends up ahead
    // of this one.
    start->move_list_to_front(front);
  }
  {
    TAsmList front;
    append_section_with_alignment(&front, sec_debug_line, shortstring(), 1, secorder_default);
    front.append_item(tai_symbol::start_local_symbol(dwm_local_symbol("debug_linesection0"), 0));
    front.append_item(tai_symbol::start_local_symbol(dwm_local_symbol("debug_line0"), 0));
    start->move_list_to_front(front);
  }

  // The flag was set by append_routine_line_info and is cleared for the next module.
  if (!line_info_written) append_empty_line_sequence();
  else line_info_written = false;

  TAsmList* lines = current_asmdata->lists[al_dwarf_line];
  append_section_with_alignment(lines, sec_debug_line, shortstring(), 1, secorder_default);
  append_comment(lines, "=== header start ===");
  TAsmSymbol* line_end = dwm_local_symbol("edebug_line0");
  TAsmSymbol* header_end = dwm_local_symbol("ehdebug_line0");
  // The header holds two lengths: the first covers everything up to the end of the line program,
  // the second only the rest of the header, so that a reader can find the first opcode.
  dwm_append_length_to(lines, offset_rel_type, line_end);
  lines->append_item(tai_const::new_unaligned_int16(dwarf_version()));
  dwm_append_length_to(lines, offset_rel_type, header_end);
  // These bytes fix the meaning of the special opcodes: minimum instruction length 1, in version 4
  // also one operation per instruction, rows are statements by default, line base 1, line range
  // 255 and first special opcode 13. append_routine_line_info relies on them when it writes a line
  // step d as d + 12.
  lines->append_item(tai_const::new_int8(1));
  if (dwarf_version() == 4) lines->append_item(tai_const::new_int8(1));
  lines->append_item(tai_const::new_int8(1));
  lines->append_item(tai_const::new_int8(1));
  lines->append_item(tai_const::new_int8(255));
  lines->append_item(tai_const::new_int8(13));
  // One operand count for each standard opcode from 1 to 12, one less than the first special
  // opcode. Readers use them to skip opcodes that they do not know.
  for (std::uint8_t n : {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1}) lines->append_item(tai_const::new_int8(n));
  auto append_text = [&](const std::string& text) {
    char* bytes = new char[text.size() + 2];
    text.copy(bytes, text.size());
    bytes[text.size()] = '\0';
    bytes[text.size() + 1] = '\0';
    // The length includes one zero, which ends the text in the table: "src" takes four bytes.
    lines->append_item(tai_string::create_from_buffer(bytes, static_cast<std::int32_t>(text.size() + 1)));
  };
  append_comment(lines, "include_directories");
  for (const TDirIndexItem& d : dirs)
    if (d.dir_index != 0) append_text(d.name);
  lines->append_item(tai_const::new_int8(0));
  append_comment(lines, "file_names");
  std::vector<const TFileIndexItem*> files;
  for (const TDirIndexItem& d : dirs)
    for (const TFileIndexItem& f : d.files) files.push_back(&f);
  // A file's number is its position in this table, but the files are stored by directory. Without
  // sorting, the numbers used by DW_LNS_set_file would name the wrong files.
  std::sort(files.begin(), files.end(),
            [](const TFileIndexItem* a, const TFileIndexItem* b) { return a->file_index < b->file_index; });
  for (const TFileIndexItem* f : files) {
    append_text(f->name);
    // Behind the name come the directory, the modification time and the size; zero means that the
    // last two are not known.
    lines->append_item(tai_const::new_unsigned_leb128(f->dir_index));
    lines->append_item(tai_const::new_unsigned_leb128(0));
    lines->append_item(tai_const::new_unsigned_leb128(0));
  }
  lines->append_item(tai_const::new_int8(0));
  // This label must directly precede the line program, as the header length above is measured to
  // it.
  lines->append_item(tai_symbol::start_local_symbol(header_end, 0));
  append_comment(lines, "=== header end ===");
  lines->append_list(*line_program);
  lines->append_item(tai_symbol::start_local_symbol(line_end, 0));
}

void TDebugInfoDwarf::append_routine_line_info(TAsmList* code) {
  line_info_written = true;
  if (tinputfile* main = dwm_main_source_file(); main != nullptr) file_index_of(main);
  tfileposinfo last{};
  TAsmSectiontype section = sec_code;
  // This is the line register of the machine, from which steps are computed. It differs from
  // last_line, which only decides whether a new row is due and is set to -1 to force one.
  std::int32_t last_row_line = 1;
  std::uint32_t last_file = 1;
  TAsmLabel* last_label = nullptr;
  std::int32_t last_column = 0;
  bool is_statement = true;
  std::int32_t no_line_depth = 0;
  std::int32_t last_line = 0;
  auto emit = [&](tai* item) { line_program->append_item(item); };
  for (TLinkedListItem* item = code->first; item != nullptr; item = item->next) {
    auto* entry = static_cast<tai*>(item);
    switch (entry->item_kind) {
      case ait_section: section = static_cast<tai_section*>(entry)->section_type; break;
      // The next instruction gets a row even if its line is the same as before.
      case ait_force_line: last_line = -1; break;
      case ait_function_name:
        append_comment(line_program,
                       "function: " + std::string(static_cast<tai_function_name*>(entry)->function_name.view()));
        break;
      case ait_marker: {
        const TAsmMarker marker = static_cast<tai_marker*>(entry)->marker;
        // The markers may be nested, so a depth is counted instead of a flag.
        if (marker == mark_NoLineInfoStart) ++no_line_depth;
        else if (marker == mark_NoLineInfoEnd) --no_line_depth;
        break;
      }
      case ait_instruction: {
        // Instructions outside the code section get no rows.
        if (section != sec_code) break;
        const tfileposinfo p = static_cast<tailineinfo*>(entry)->position;
        // File index 0 means that the instruction has no known file. The module is compared too,
        // because the same index in another module means another file.
        if (p.file_index != 0 && (p.file_index != last.file_index || p.module_index != last.module_index)) {
          tmodule* module = module_by_number(p.module_index);
          tinputfile* file = module != nullptr && module->source_files != nullptr
                                 ? module->source_files->file_by_index(p.file_index)
                                 : nullptr;
          if (file != nullptr) {
            const std::uint32_t index = file_index_of(file);
            // Two source positions can lead to the same table entry, so the opcode is written only
            // when the entry changes.
            if (index != last_file) {
              TAsmList before;
              append_comment(&before, "path: " + file->path);
              append_comment(&before, "file: " + file->name);
              append_comment(&before, "indx: " + std::to_string(index));
              code->move_list_before(item, before);
              append_comment(line_program, "path: " + file->path);
              append_comment(line_program, "file: " + file->name);
              emit(tai_const::new_int8(DW_LNS_set_file));
              emit(tai_const::new_unsigned_leb128(index));
              last_file = index;
            }
          }
          last_line = -1;
        }
        const std::int32_t line = no_line_depth > 0 ? 0 : p.line;
        if (line != last_line && (line != 0 || no_line_depth > 0)) {
          TAsmLabel* label = nullptr;
          current_asmdata->create_label_of_type(label, alt_dbgline);
          // The label is linked before the current item, so the loop, which goes on with the next
          // one, does not meet it.
          code->link_before(tai_label::create_for_label(label), item);
          append_comment(line_program, "[" + std::to_string(line) + ":" + std::to_string(p.column) + "]");
          // The first row needs a full address. Later ones advance by the distance between two
          // labels, which is shorter and needs no relocation, except on Darwin and with the
          // Solaris assembler, where the address is set anew for each row.
          if (last_label == nullptr || dwm_is_darwin() || target_assembler.id == as_solaris_as) {
            dwm_append_set_address(line_program, label);
          } else {
            emit(tai_const::new_int8(DW_LNS_advance_pc));
            emit(tai_const::new_symbol_distance(aitconst_uleb128bit, last_label, label));
          }
          last_label = label;
          if (p.column != last_column) {
            emit(tai_const::new_int8(DW_LNS_set_column));
            emit(tai_const::new_unsigned_leb128(p.column));
            last_column = p.column;
          }
          if (line == 0 && is_statement) {
            emit(tai_const::new_int8(DW_LNS_negate_stmt));
            is_statement = false;
          } else if (line > 0 && !is_statement) {
            emit(tai_const::new_int8(DW_LNS_negate_stmt));
            is_statement = true;
          }
          const std::int32_t d = line - last_row_line;
          last_row_line = line;
          // A special opcode moves the line and writes the row in one byte: step 1 is 13, step 243
          // is 255. A step of 0, backwards or of 244 and more does not fit; it takes an explicit
          // line advance, unless it is 0, and then a copy, which writes the row.
          if (d < 1 || d + 12 > 255) {
            if (d != 0) {
              emit(tai_const::new_int8(DW_LNS_advance_line));
              emit(tai_const::new_signed_leb128(d));
            }
            emit(tai_const::new_int8(DW_LNS_copy));
          } else {
            emit(tai_const::new_int8(static_cast<std::uint8_t>(d + 12)));
          }
        }
        last_line = line;
        last = p;
        break;
      }
      default: break;
    }
  }
  // A sequence must end at the first address behind its code, or the last row would have no
  // extent. The label after the last item supplies it; an empty list has no such place.
  if (code->first != nullptr) {
    TAsmLabel* label = nullptr;
    current_asmdata->create_label_of_type(label, alt_dbgline);
    code->link_after(tai_label::create_for_label(label), code->last);
    dwm_append_set_address(line_program, label);
  }
  // The end mark also resets the line machine, which is why the next routine can start from the
  // initial values again.
  emit(tai_const::new_int8(0));
  emit(tai_const::new_unsigned_leb128(1));
  emit(tai_const::new_int8(DW_LNE_end_sequence));
  append_comment(line_program, "###################");
}

void TDebugInfoDwarf::reference_used_unit_sections(TAsmList* list) {
  if (dwm_is_darwin() || target_system.system == system_powerpc_macosclassic) return;
  append_section_with_alignment(list, sec_kzr, shortstring("links"), 0, secorder_default);
  if (loaded_modules == nullptr) return;
  for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
    auto* module = static_cast<tmodule*>(item);
    // Only units that were written with debug information have markers; those that belong to a
    // package are left out.
    if ((module->flags & mf_has_dwarf_debuginfo) == 0 || module->package != nullptr) continue;
    if (module->implementation_symtable == nullptr) continue;
    // The names must equal those of marker_name for that module. The Darwin prefix is not needed,
    // as those targets have already returned.
    const shortstring start = compose_assembler_name(shortstring("DEBUGSTART"), module->implementation_symtable, shortstring());
    const shortstring end = compose_assembler_name(shortstring("DEBUGEND"), module->implementation_symtable, shortstring());
    // Weak references: a unit whose object the link leaves out (one without
    // code of its own) must not make the link fail.
    list->append_item(
        tai_const::new_symbol_address(current_asmdata->reference_weak_external_symbol(start, AT_METADATA)));
    list->append_item(tai_const::new_symbol_address(current_asmdata->reference_weak_external_symbol(end, AT_METADATA)));
  }
}

}  // namespace qxc
