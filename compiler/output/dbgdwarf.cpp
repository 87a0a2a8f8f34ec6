// The DWARF writer's machinery: entries and their shared abbreviations, the
// attribute forms, the labels of definitions, the file table, the writer's
// life and the registration of the three versions.
#include "output/dbgdwarf.h"

#include <filesystem>
#include <string>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"
#include "driver/cfileutl.h"
#include "driver/finput.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Turns definitions and symbols into DWARF entries, with the values going to the al_dwarf_info
// list and the abbreviations that describe their layout to al_dwarf_abbrev. append_entry opens an
// entry with a provisional code, the attribute calls step through a shared tree of abbreviation
// values while they emit their data, and finish_entry fills in the final code. The open entry is
// kept in entry_code_item and abbrev_node, so one entry must be finished before the next is begun.
// Entries refer to types through labels from def_labels_of, which also queues a type on its first
// use so that it gets described.
TDebugInfo* dwarf_construct2() { return create<TDebugInfoDwarf2>(); }
TDebugInfo* dwarf_construct3() { return create<TDebugInfoDwarf3>(); }
TDebugInfo* dwarf_construct4() { return create<TDebugInfoDwarf4>(); }

const TDebugInfo_class TDebugInfoDwarf2_record = {TDebugInfoDwarf2::static_class(), &dwarf_construct2};
const TDebugInfo_class TDebugInfoDwarf3_record = {TDebugInfoDwarf3::static_class(), &dwarf_construct3};
const TDebugInfo_class TDebugInfoDwarf4_record = {TDebugInfoDwarf4::static_class(), &dwarf_construct4};

// Siblings are freed in the loop and only children by recursion, so the depth follows the longest
// abbreviation and not their number. The next pointer is read before its node is deleted.
void dwarf_free_abbrev_tree(TDwarfAbbrevNode* node) {
  while (node != nullptr) {
    dwarf_free_abbrev_tree(node->first_child);
    TDwarfAbbrevNode* next = node->next;
    delete node;
    node = next;
  }
}

// The children flag of an abbreviation is a plain byte, while tags, attributes and forms are
// LEB128 numbers; the node remembers which of the two it needs.
tai_const* dwarf_value_item(TDwarfAbbrevNode* node) {
  return node->one_byte ? tai_const::new_int8(static_cast<std::int64_t>(node->value))
                        : tai_const::new_unsigned_leb128(static_cast<std::int64_t>(node->value));
}

bool dwarf_is_darwin() { return is_darwin_family(target_system.system); }

}  // namespace

// ---------------------------------------------------------------------------
// Life.

TDebugInfoDwarf::TDebugInfoDwarf() {
  offset_rel_type = dwarf_is_darwin() ? aitconst_darwin_dwarf_delta32 : aitconst_32bit_unaligned;
  // On these Windows targets a plain symbol address would not give an offset within the section,
  // so section offsets use the section-relative constant kind.
  offset_abs_type = tsystemset{system_i386_Win32, system_x86_64_win64, system_arm_wince, system_i386_wince}.contains(
                            target_system.system)
                        ? aitconst_secrel32_symbol
                        : aitconst_32bit_unaligned;
  // Directory 0 stands for files without a path. Having it in place from the start also keeps each
  // dir_index equal to the item's position in dirs.
  dirs.push_back(TDirIndexItem{".", 0, {}});
  line_program = TAsmList::create_list();
  abbrev_root = new TDwarfAbbrevNode();
}

TDebugInfoDwarf::~TDebugInfoDwarf() {
  if (line_program != nullptr) line_program->free_all_items();
  free_object(line_program);
  dwarf_free_abbrev_tree(abbrev_root);
  delete def_labels;
}

void TDebugInfoDwarf::append_comment(TAsmList* list, const std::string& text) {
  char* owned = new char[text.size() + 1];
  text.copy(owned, text.size());
  owned[text.size()] = '\0';
  list->append_item(tai_comment::create_with_text(owned));
}

TAsmList* TDebugInfoDwarf::info_list() { return current_asmdata->lists[al_dwarf_info]; }

// ---------------------------------------------------------------------------
// Entries and abbreviations.

void TDebugInfoDwarf::abbrev_step(std::uint64_t value, bool one_byte) {
  // Moves abbrev_node one value down the tree, where the path from the root spells an
  // abbreviation: tag, children flag, then pairs of attribute and form. As long as the values
  // match an earlier entry, nothing is emitted; the first value without a matching child begins a
  // new abbreviation.
  TAsmList* abbrevs = current_asmdata->lists[al_dwarf_abbrev];
  // The current node was itself just created and has no children, so there is nothing to search
  // and the new node becomes its first child.
  if (abbrev_in_progress) {
    auto* node = new TDwarfAbbrevNode();
    node->value = value;
    node->one_byte = one_byte;
    node->parent = abbrev_node;
    abbrev_node->first_child = node;
    abbrev_node = node;
    abbrevs->append_item(dwarf_value_item(node));
    return;
  }
  TDwarfAbbrevNode* last = nullptr;
  for (TDwarfAbbrevNode* child = abbrev_node->first_child; child != nullptr; child = child->next) {
    if (child->value == value && child->one_byte == one_byte) {
      abbrev_node = child;
      return;
    }
    last = child;
  }
  // A new abbreviation begins: its code, then the path to here again.
  abbrev_in_progress = true;
  ++abbrev_count;
  append_comment(abbrevs, "Abbrev " + std::to_string(abbrev_count));
  abbrevs->append_item(tai_const::new_unsigned_leb128(abbrev_count));
  // The values matched so far were not emitted, so they are written now. If 36, 0, 3, 8 is known
  // and an entry brings 36, 0, 11, 11, the first two only move down the tree; at the first 11 the
  // new code is written, then 36 and 0 again, then 11.
  if (abbrev_node != abbrev_root) {
    std::vector<TDwarfAbbrevNode*> path;
    for (TDwarfAbbrevNode* n = abbrev_node; n != nullptr; n = n->parent) path.push_back(n);
    for (auto it = path.rbegin(); it != path.rend(); ++it) abbrevs->append_item(dwarf_value_item(*it));
  }
  auto* node = new TDwarfAbbrevNode();
  node->value = value;
  node->one_byte = one_byte;
  // A node directly below the root keeps a nil parent, so the walk up that rebuilds a path stops
  // before the root, whose value belongs to no abbreviation.
  if (abbrev_node != abbrev_root) node->parent = abbrev_node;
  if (last != nullptr) last->next = node;
  else abbrev_node->first_child = node;
  abbrev_node = node;
  abbrevs->append_item(dwarf_value_item(node));
}

// Gives the code of the path the entry has taken. A new abbreviation is closed and gets the latest
// code, a path that ended here before returns its stored code, and a path that so far was only
// passed through gets an abbreviation of its own.
std::uint32_t TDebugInfoDwarf::finish_abbrev() {
  TAsmList* abbrevs = current_asmdata->lists[al_dwarf_abbrev];
  auto end_abbrev = [&] {
    // A pair of zeros, where the next attribute and form would stand, ends the abbreviation's
    // list.
    abbrevs->append_item(tai_const::new_int8(0));
    abbrevs->append_item(tai_const::new_int8(0));
    abbrev_node->code = abbrev_count;
    abbrev_in_progress = false;
  };
  if (abbrev_in_progress) end_abbrev();
  // Code 0 means that no abbreviation ends at this node yet. After 36, 0, 3, 8, 11, 11 has been
  // written, an entry with only 36, 0, 3, 8 comes here, and its four values are emitted again
  // under a new code.
  if (abbrev_node->code == 0) {
    // The entry's items are a prefix of a longer abbreviation.
    ++abbrev_count;
    append_comment(abbrevs, "Abbrev " + std::to_string(abbrev_count));
    abbrevs->append_item(tai_const::new_unsigned_leb128(abbrev_count));
    std::vector<TDwarfAbbrevNode*> path;
    for (TDwarfAbbrevNode* n = abbrev_node; n != nullptr; n = n->parent) path.push_back(n);
    for (auto it = path.rbegin(); it != path.rend(); ++it) abbrevs->append_item(dwarf_value_item(*it));
    abbrev_in_progress = true;
    end_abbrev();
  }
  return abbrev_node->code;
}

void TDebugInfoDwarf::append_entry(std::uint32_t tag, bool has_children,
                                   std::initializer_list<TDwarfAttr> attributes) {
  // The code depends on all attributes still to come, yet it stands first in the entry. The count
  // is only a provisional value, and the item is kept so that finish_entry can replace it.
  entry_code_item = tai_const::new_unsigned_leb128(abbrev_count);
  info_list()->append_item(entry_code_item);
  abbrev_node = abbrev_root;
  abbrev_step(tag, false);
  abbrev_step(has_children ? 1 : 0, true);
  for (const TDwarfAttr& a : attributes) append_attribute(a.attribute, a.form, a.value);
}

// The attribute and form go to the abbreviation and only the value to the entry. A reader pairs
// them by position, so the value has to be emitted in the same order as the steps.
void TDebugInfoDwarf::append_attribute(std::uint32_t attribute, std::uint32_t form, const TDwarfValue& value) {
  abbrev_step(attribute, false);
  abbrev_step(form, false);
  append_attribute_value(form, value);
}

void TDebugInfoDwarf::append_attribute_value(std::uint32_t form, const TDwarfValue& value) {
  TAsmList* list = info_list();
  // Text and booleans are refused by the number forms with an internal error that tells which form
  // was asked for; the flag form takes its value without this test.
  const bool integer = value.kind != TDwarfValue::v_text && value.kind != TDwarfValue::v_bool;
  auto need_integer = [&](std::int32_t code) {
    if (!integer) report_internal_error(code);
  };
  switch (form) {
    case DW_FORM_data1: need_integer(200602143); list->append_item(tai_const::new_int8(value.integer)); break;
    case DW_FORM_data2:
      need_integer(200602144);
      list->append_item(tai_const::new_unaligned_int16(value.integer));
      break;
    case DW_FORM_data4:
      need_integer(200602145);
      list->append_item(tai_const::new_unaligned_int32(value.integer));
      break;
    case DW_FORM_data8:
      need_integer(200602146);
      list->append_item(tai_const::new_unaligned_int64(value.integer));
      break;
    case DW_FORM_block1: need_integer(200602141); list->append_item(tai_const::new_int8(value.integer)); break;
    case DW_FORM_flag: list->append_item(tai_const::new_int8(value.integer != 0 ? 1 : 0)); break;
    case DW_FORM_sdata:
      need_integer(200601285);
      list->append_item(tai_const::new_signed_leb128(value.integer));
      break;
    case DW_FORM_udata:
      need_integer(200601284);
      list->append_item(tai_const::new_unsigned_leb128(value.integer));
      break;
    case DW_FORM_string: {
      if (value.kind != TDwarfValue::v_text) report_internal_error(200601264);
      // The caller's text carries its terminating NUL; a long text is cut
      // to 255 characters, the last of them the NUL again, so that the
      // entries after it still read.
      const std::size_t n = value.text.size() > 255 ? 255 : value.text.size();
      // A text of 300 characters, its NUL included, keeps its first 254 and gets a NUL as the
      // 255th. The extra byte of the array lies beyond the length passed on and is not emitted.
      char* bytes = new char[n + 1];
      value.text.copy(bytes, n);
      if (n > 0) bytes[n - 1] = '\0';
      bytes[n] = '\0';
      list->append_item(tai_string::create_from_buffer(bytes, static_cast<std::int32_t>(n)));
      break;
    }
    default: report_internal_error(200601263);
  }
}

// Emits only the length byte. The caller must follow it with exactly that many bytes through the
// append_expression methods, or the attributes after it are read from the wrong place. An
// operation byte with the unsigned operand 300 needs length 3, as uleb128_size(300) is 2.
void TDebugInfoDwarf::append_block1(std::uint32_t attribute, std::int32_t length) {
  append_attribute(attribute, DW_FORM_block1, length);
}

void TDebugInfoDwarf::append_label_address(std::uint32_t attribute, TAsmSymbol* symbol) {
  abbrev_step(attribute, false);
  abbrev_step(DW_FORM_addr, false);
  info_list()->append_item(tai_const::new_typed_symbol_address(aitconst_ptr_unaligned, symbol));
}

// With local labels only, the reference is the label's distance from the start of the unit's debug
// information and so stays within the unit. Otherwise it is the label's address, which can also
// name an entry described in another unit's object.
void TDebugInfoDwarf::append_reference(std::uint32_t attribute, TAsmSymbol* label) {
  abbrev_step(attribute, false);
  if (target_system.flags.contains(tf_dwarf_only_local_labels)) {
    abbrev_step(DW_FORM_ref4, false);
    TAsmSymbol* unit_start = current_asmdata->reference_external_symbol(
        shortstring(target_assembler.label_prefix.str() + "debug_info0"), AT_METADATA);
    info_list()->append_item(tai_const::new_symbol_distance(offset_rel_type, unit_start, label));
    return;
  }
  append_label_reference(label);
}

void TDebugInfoDwarf::append_label_reference(TAsmSymbol* label) {
  abbrev_step(DW_FORM_ref_addr, false);
  info_list()->append_item(tai_const::new_typed_symbol_address(aitconst_ptr_unaligned, label));
}

// From version 3 on, this form has the size of a section offset and not of a target address. With
// the pointer-sized item of the base, a 64-bit target would put 8 bytes where 4 are read, and the
// rest of the entry would be misread.
void TDebugInfoDwarf3::append_label_reference(TAsmSymbol* label) {
  abbrev_step(DW_FORM_ref_addr, false);
  info_list()->append_item(tai_const::new_typed_symbol_address(aitconst_32bit_unaligned, label));
}

// Targets with relative addresses cannot use a symbol's address as an offset; for them
// append_section_offset_relative writes the distance between two symbols.
void TDebugInfoDwarf::append_section_offset(std::uint32_t attribute, TAsmSymbol* symbol) {
  if (target_system.flags.contains(tf_dwarf_relative_addresses)) report_internal_error(2007020210);
  abbrev_step(attribute, false);
  abbrev_step(section_offset_form(), false);
  info_list()->append_item(tai_const::new_typed_symbol_address(offset_abs_type, symbol));
}

void TDebugInfoDwarf::append_section_offset_relative(std::uint32_t attribute, TAsmSymbol* start, TAsmSymbol* end) {
  abbrev_step(attribute, false);
  abbrev_step(section_offset_form(), false);
  info_list()->append_item(tai_const::new_symbol_distance(offset_rel_type, start, end));
}

// Version 4 gave section offsets a form of their own; a 4-byte constant no
// longer reads as one there.
std::uint32_t TDebugInfoDwarf::section_offset_form() {
  return dwarf_version() >= 4 ? DW_FORM_sec_offset : DW_FORM_data4;
}

void TDebugInfoDwarf::finish_entry() { entry_code_item->value = finish_abbrev(); }

// The zero stands where the code of another child would be and closes the list of children. An
// entry begun with has_children set needs it after its last child.
void TDebugInfoDwarf::finish_children() { info_list()->append_item(tai_const::new_int8(0)); }

void TDebugInfoDwarf::append_expression_byte(std::uint8_t b) { info_list()->append_item(tai_const::new_int8(b)); }

void TDebugInfoDwarf::append_expression_uleb(std::uint64_t v) {
  info_list()->append_item(tai_const::new_unsigned_leb128(static_cast<std::int64_t>(v)));
}

void TDebugInfoDwarf::append_expression_sleb(std::int64_t v) {
  info_list()->append_item(tai_const::new_signed_leb128(v));
}

// ---------------------------------------------------------------------------
// Labels of definitions.

TAsmSymbol* TDebugInfoDwarf::new_label() {
  TAsmLabel* label = nullptr;
  if (target_system.flags.contains(tf_dwarf_only_local_labels)) current_asmdata->create_address_label(label);
  else current_asmdata->create_local_data_label(label);
  return label;
}

namespace {

TAsmSymbol* global_label(const shortstring& name) {
  return current_asmdata->enter_plain_symbol_definition(name, AB_GLOBAL, AT_METADATA, nullptr);
}

}  // namespace

void TDebugInfoDwarf::place_label(TAsmSymbol* label) {
  // Labels from new_label are label items, while those from global_label are named symbols and
  // need a symbol start with their binding. A symbol with any other binding has no definition to
  // place here.
  if (label->is_a(TAsmLabel::static_class())) {
    info_list()->append_item(tai_label::create_for_label(static_cast<TAsmLabel*>(label)));
    return;
  }
  if (label->binding == AB_GLOBAL) info_list()->append_item(tai_symbol::start_global_symbol(label, 0));
  else if (label->binding == AB_LOCAL) info_list()->append_item(tai_symbol::start_local_symbol(label, 0));
  else report_internal_error(2013082001);
}

// Asking for a label is what gets a type described: the first request marks the definition as
// used, creates its labels and queues it. Later requests return the stored labels and queue
// nothing.
TDwarfHashSetItem& TDebugInfoDwarf::def_labels_of(tdef* def) {
  if (def->debug_state == dbg_state_unused) def->debug_state = dbg_state_used;
  bool added = false;
  TDwarfHashSetItem& item = def_labels->find_or_add(def, added);
  if (!added) return item;
  const bool with_struct_label = is_implicit_reference_type(def);
  TSymtable* owner = def->owner;
  // Tested first, because labels here cannot be shared between objects: each module makes its own
  // and describes the type itself, even when the declaring unit has done so.
  if (target_system.flags.contains(tf_dwarf_only_local_labels)) {
    item.lab = new_label();
    item.ref_lab = new_label();
    if (with_struct_label) item.struct_lab = new_label();
  } else if (def->states.contains(ds_dwarf_dbg_info_written)) {
    // The declaring unit's object describes the type under global labels.
    if (def->type_sym == nullptr) report_internal_error(200610011);
    const shortstring name(debugger_symbol_name(def->type_sym, true));
    // These names must be composed exactly as in the branch that defines the global labels, with
    // the same prefixes, owner and symbol name, or the references would not resolve when the units
    // are linked.
    item.lab = current_asmdata->reference_external_symbol(compose_assembler_name("DBG", owner, name), AT_METADATA);
    item.ref_lab = current_asmdata->reference_external_symbol(compose_assembler_name("DBGREF", owner, name), AT_METADATA);
    if (with_struct_label)
      item.struct_lab = current_asmdata->reference_external_symbol(compose_assembler_name("DBG2", owner, name), AT_METADATA);
    // Keeps the definition out of defs_to_write below and makes append_definition pass over it, so
    // this module only refers to the description.
    def->debug_state = dbg_state_written;
  } else if (def->type_sym != nullptr && owner != nullptr && owner->table_kind == globalsymtable &&
             owner->is_in_current_module()) {
    // A type of this unit's interface: the units that use it refer to these
    // labels instead of describing the type again.
    const shortstring name(debugger_symbol_name(def->type_sym, true));
    item.lab = global_label(compose_assembler_name("DBG", owner, name));
    item.ref_lab = global_label(compose_assembler_name("DBGREF", owner, name));
    if (with_struct_label) item.struct_lab = global_label(compose_assembler_name("DBG2", owner, name));
    // This mark leads a later module that uses the type into the branch above, which refers to
    // these labels.
    def->states.include(ds_dwarf_dbg_info_written);
  } else {
    item.lab = new_label();
    item.ref_lab = new_label();
    if (with_struct_label) item.struct_lab = new_label();
  }
  // Definitions described elsewhere are not queued, but they still go into labelled_defs, as their
  // changed state has to be set back at the end of the module too.
  if (def->debug_state == dbg_state_used) defs_to_write->append(def);
  labelled_defs->append(def);
  return item;
}

TAsmSymbol* TDebugInfoDwarf::def_label(tdef* def) { return def_labels_of(def).lab; }
TAsmSymbol* TDebugInfoDwarf::def_ref_label(tdef* def) { return def_labels_of(def).ref_lab; }
TAsmSymbol* TDebugInfoDwarf::def_struct_label(tdef* def) {
  TDwarfHashSetItem& item = def_labels_of(def);
  // def_labels_of gives this label only to implicit reference types and to no others, so for the
  // rest it is made at the first request and kept in the item.
  if (item.struct_lab == nullptr) item.struct_lab = new_label();
  return item.struct_lab;
}

// ---------------------------------------------------------------------------
// Names.

shortstring TDebugInfoDwarf::symbol_name(tsym* sym) { return sym->name_text(); }

shortstring TDebugInfoDwarf3::symbol_name(tsym* sym) { return sym->source_name(); }

std::string TDebugInfoDwarf::debugger_symbol_name(tsym* sym, bool for_label) {
  if (sym->sym_kind == paravarsym && static_cast<tparavarsym*>(sym)->var_options.contains(vo_is_self)) {
    TSymtable* owner = sym->owner;
    // The owner of a method's parameters is the routine; a routine type's
    // parameters (a method pointer's self) belong to the type.
    TDefEntry* owning = owner != nullptr ? owner->owning_def : nullptr;
    if (owning != nullptr && owning->def_kind == procdef &&
        static_cast<tprocdef*>(owning)->routine_options.contains(po_classmethod))
      return "self";
    return "this";
  }
  // A label takes name_text directly and not symbol_name, which version 3 overrides with the
  // source spelling. Label names therefore do not depend on the version's choice of spelling.
  return std::string(for_label ? sym->name_text().view() : symbol_name(sym).view());
}

// ---------------------------------------------------------------------------
// Files.

std::string debug_directory_name(const std::string& path) {
  // With /work/proj as the current directory, /work/proj/src/ becomes src and /work/lib becomes
  // ../lib.
  const std::string full = expand_file_name(path);
  std::string result = full;
  if (const std::string& current = current_directory_path(); !current.empty()) {
    // The result is empty when no relative path exists, for example between two drives; the full
    // path is then kept.
    const std::string relative =
        std::filesystem::path(full).lexically_relative(std::filesystem::path(current)).generic_string();
    if (!relative.empty()) result = relative;
  }
  while (!result.empty() && (result.back() == '/' || result.back() == '\\')) result.pop_back();
  for (char& c : result)
    if (c == '\\') c = '/';
  return result;
}

std::uint32_t TDebugInfoDwarf::file_index_of(tinputfile* file) {
  std::string dir = file->path.empty() ? std::string(".") : debug_directory_name(file->path);
  if (dir.empty()) dir = ".";
  TDirIndexItem* found = nullptr;
  for (TDirIndexItem& d : dirs)
    if (d.name == dir) found = &d;
  if (found == nullptr) {
    // The index is the size before the item is added, so the first directory after "." gets 1. The
    // pointer is taken only after the push, because growing the vector can move its items.
    dirs.push_back(TDirIndexItem{dir, static_cast<std::uint32_t>(dirs.size()), {}});
    found = &dirs.back();
  }
  // Names are compared only within their directory, so two files of the same name in different
  // directories get numbers of their own.
  for (const TFileIndexItem& f : found->files)
    if (f.name == file->name) return f.file_index;
  // One counter serves all directories, so a file number alone identifies a file of the module.
  ++file_count;
  found->files.push_back(TFileIndexItem{found->dir_index, file_count, file->name});
  return file_count;
}

std::int32_t uleb128_size(std::uint64_t value) {
  // The value is encoded into a scratch buffer only to learn its length: 127 takes 1 byte and 128
  // takes 2. A 64-bit value needs at most 10 bytes of 7 bits each, so 16 are enough.
  std::uint8_t buffer[16];
  return write_unsigned_leb128(static_cast<aword>(value), buffer);
}

// ---------------------------------------------------------------------------
// Registration.

void dbgdwarf_initialisation() {
  // The ids select the class when a module's writer is created; until these calls have run, asking
  // for one of the three formats finds no class.
  register_debug_info_writer(tdbginfo{dbg_dwarf2, "DWARF2"}, &TDebugInfoDwarf2_record);
  register_debug_info_writer(tdbginfo{dbg_dwarf3, "DWARF3"}, &TDebugInfoDwarf3_record);
  register_debug_info_writer(tdbginfo{dbg_dwarf4, "DWARF4"}, &TDebugInfoDwarf4_record);
}

}  // namespace qxc
