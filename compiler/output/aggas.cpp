// The GNU assembler text writer: the whole file, one list item by item, and
// the texts of symbols, data, strings, directives and comments.
#include "output/aggas.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codegen/aasmcfi.h"
#include "codegen/aasmdata.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "modules/fmodule.h"

namespace qxc {

// Numbers the end labels made by write_symbol_end_item. write_assembler_file sets it back to 0
// before the lists, so label numbers are unique within one written module, not across modules.
std::uint32_t symbol_end_counter = 0;

// ---------------------------------------------------------------------------
// Target families.

bool is_aix_family(tsystem system) { return system == system_powerpc_aix || system == system_powerpc64_aix; }

// The match is by exact enum value, so an embedded target that is not listed counts as not
// embedded. The list also holds system_jvm_java32, whose name does not say "embedded".
bool is_embedded_family(tsystem system) {
  switch (system) {
    case system_i386_embedded:
    case system_m68k_embedded:
    case system_powerpc_embedded:
    case system_sparc_embedded:
    case obsolete_system_vm_embedded:
    case obsolete_system_ia64_embedded:
    case system_x86_64_embedded:
    case obsolete_system_mips_embedded:
    case system_arm_embedded:
    case system_powerpc64_embedded:
    case system_avr_embedded:
    case system_jvm_java32:
    case system_mipseb_embedded:
    case system_mipsel_embedded:
    case system_i8086_embedded:
      return true;
    default:
      return false;
  }
}

// The assemblers of these targets read the operand of ".align" as a power of two, not as a byte
// count. write_alignment_item asks this to choose between ".align 4" and ".balign 16" for the same
// 16 bytes.
bool is_power_of_two_alignment_family(tsystem system) { return is_darwin_family(system) || is_aix_family(system); }

// Targets whose files end with an empty ".note.GNU-stack" section. GNU linkers can take an object
// without that note as one that needs an executable stack, so leaving a target out here can change
// the stack permissions of the linked program.
bool is_non_executable_stack_family(tsystem system) {
  switch (system) {
    case system_i386_linux:
    case system_i386_freebsd:
    case system_m68k_linux:
    case system_powerpc_linux:
    case system_sparc_linux:
    case system_x86_64_linux:
    case system_arm_linux:
    case system_x86_64_freebsd:
    case system_x86_6432_linux:
    case system_powerpc64_linux:
    case system_mipseb_linux:
    case system_mipsel_linux:
    case system_arm_android:
    case system_i386_android:
    case system_mipsel_android:
    case system_x86_64_dragonfly:
    case system_aarch64_linux:
    case system_sparc64_linux:
    case system_aarch64_android:
    case system_x86_64_android:
      return true;
    default:
      return false;
  }
}

namespace {

// Indexed by TAsmListType, so the order must follow that enum. The names reach the output only
// inside the "Begin asmlist" and "End asmlist" comments. A row missing at the end would compile
// and leave a null pointer.
const char* const gas_asm_list_names[TAsmListType_count] = {
    "al_start",          "al_stabs",         "al_pure_assembler", "al_procedures",     "al_globals",
    "al_const",          "al_typedconsts",   "al_rotypedconsts",  "al_threadvars",     "al_imports",
    "al_exports",        "al_resources",     "al_rtti",           "al_indirectglobals", "al_dwarf_frame",
    "al_dwarf_info",     "al_dwarf_abbrev",  "al_dwarf_line",     "al_dwarf_aranges",  "al_dwarf_ranges",
    "al_picdata",        "al_indirectpicdata", "al_resourcestrings", "al_objc_data",    "al_objc_pools",
    "al_end"};

// Directive keywords by TAsmDirective.
const char* const gas_directive_names[] = {
    "indirect_symbol", "extern", "nasm_import", "tc",    "reference",   "no_dead_strip",  "weak",
    "lazy_reference",  "weak",   "class",       "interface", "super",   "field",          "limit",
    "line",            "ent",    "end",         "data_region", "end_data_region", "thumb_func", "code",
    "cpu",             "omf_line"};
// This checks the number of rows only. Two rows in the wrong order would still compile and give
// the wrong keyword, so a new enum value needs its text at the same position.
static_assert(sizeof(gas_directive_names) / sizeof(gas_directive_names[0]) ==
              static_cast<std::size_t>(asd_omf_linnum_line) + 1);

// Indexed by the stab_type of a stab item. The leading dot is left out, because write_list writes
// the tab and the dot itself.
const char* const gas_stab_names[] = {"stabs", "stabn", "stabd", "stabx", "bi",   "ei",
                                      "bf",    "ef",    "bs",    "es",    "line", "function"};
static_assert(sizeof(gas_stab_names) / sizeof(gas_stab_names[0]) == static_cast<std::size_t>(stabx_function) + 1);

// The closing word of a register comment, picked by allocation_type in write_regalloc_items.
const char* const gas_regalloc_words[] = {"allocated", "released", "sync", "resized", "used"};
static_assert(sizeof(gas_regalloc_words) / sizeof(gas_regalloc_words[0]) ==
              static_cast<std::size_t>(ra_markused) + 1);

const char* const gas_seh_names[TAsmSehDirective_count] = {
    ".seh_proc",      ".seh_endproc",    ".seh_endprologue", ".seh_handler", ".seh_handlerdata", ".seh_eh",
    ".seh_32",        "seh_no32",        ".seh_setframe",    ".seh_stackalloc", ".seh_pushreg",  ".seh_savereg",
    ".seh_savexmm",   ".seh_pushframe",  ".pushnv",          ".savenv"};

// Indexed by cfi_operation. A name in this table does not mean that the directive can be written:
// write_cfi_item handles only some of the kinds and reports an internal error for the others.
const char* const gas_cfi_names[tcfikind_count] = {
    ".cfi_startproc",      ".cfi_endproc",        ".cfi_personality",   ".cfi_personality_id",
    ".cfi_fde_data",       ".cfi_lsda_encoding",  ".cfi_inline_lsda",   ".cfi_def_cfa",
    ".cfi_def_cfa_register", ".cfi_def_cfa_offset", ".cfi_adjust_cfa_offset", ".cfi_offset",
    ".cfi_val_offset",     ".cfi_rel_offset",     ".cfi_register",      ".cfi_restore",
    ".cfi_undefined",      ".cfi_same_value",     ".cfi_remember_state", ".cfi_restore_state",
    ".cfi_return_column",  ".cfi_signal_frame",   ".cfi_window_save",   ".cfi_escape",
    ".cfi_val_encoded_addr"};

// The start of each AIX string line. Its length is also subtracted when write_aix_string_item
// works out how full a line is, so the two uses must share this constant.
constexpr std::string_view gas_aix_byte_prefix = "\t.byte\t";

// Indexed by pair_kind in write_list, which also gives the ".localentry" form a different
// separator.
const char* const gas_symbol_pair_keywords[] = {".set", ".thumb_set", ".localentry"};

// Directives of the standard and Solaris tables, aitconst_128bit to
// aitconst_64bit_unaligned.
const char* const gas_const_directives[] = {
    "\t.fixme128\t", "\t.quad\t",  "\t.long\t",      "\t.short\t",   "\t.byte\t",  "\t.sleb128\t",
    "\t.uleb128\t",  "\t.rva\t",   "\t.secrel32\t",  "\t.quad\t",    "\t.long\t",  "\t.short\t",
    "\t.short\t",    "\t.short\t", "\t.long\t",      "\t.quad\t"};
// Here the size is spelled out in the directive, so the aligned and unaligned kinds of one size
// share the same text. The rows must stay parallel to gas_const_directives, since both tables are
// indexed with the same constant type.
const char* const gas_solaris_const_directives[] = {
    "\t.fixme128\t", "\t.8byte\t", "\t.4byte\t",     "\t.2byte\t",   "\t.byte\t",  "\t.sleb128\t",
    "\t.uleb128\t",  "\t.rva\t",   "\t.secrel32\t",  "\t.8byte\t",   "\t.4byte\t", "\t.2byte\t",
    "\t.2byte\t",    "\t.2byte\t", "\t.4byte\t",     "\t.8byte\t"};
// write_constant_item rejects any type above aitconst_64bit_unaligned before it indexes these
// tables. This check and the next one make sure that the tables reach that far.
static_assert(sizeof(gas_const_directives) / sizeof(gas_const_directives[0]) ==
              static_cast<std::size_t>(aitconst_64bit_unaligned) + 1);
static_assert(sizeof(gas_solaris_const_directives) / sizeof(gas_solaris_const_directives[0]) ==
              static_cast<std::size_t>(aitconst_64bit_unaligned) + 1);

std::string gas_decimal(std::int64_t value) { return std::to_string(value); }
// Used for symbol values, where the 64 bits are printed without a sign: a stored -1 comes out as
// 18446744073709551615.
std::string gas_unsigned_decimal(std::uint64_t value) { return std::to_string(value); }


// Sections in which write_constant_item may put several constants on one line. In other sections a
// constant gets its own directive.
bool gas_is_data_section(TAsmSectiontype type) {
  return type == sec_data || type == sec_rodata || type == sec_rodata_norel;
}

// The base-2 logarithm of a power of two; -1 for any other value.
int gas_log2_exact(std::int64_t n) {
  // n & (n - 1) clears the lowest set bit, so only a power of two gives 0: 8 & 7 is 0, but 12 & 11
  // is 8. Zero and negative values are turned away first, as they have no logarithm.
  if (n <= 0 || (n & (n - 1)) != 0) return -1;
  int result = 0;
  // Counts the shifts needed to reach 1: 16 goes to 8, 4, 2, 1, which gives 4. An n of 1 skips the
  // loop and gives 0.
  while (n > 1) {
    n >>= 1;
    ++result;
  }
  return result;
}

// The escaped text of one character of an ".ascii" string.
void gas_append_ascii_char(std::string& out, unsigned char c) {
  // Control and non-ASCII bytes become a backslash and exactly three octal digits: 10 gives \012
  // and 200 gives \310. The fixed width matters, because with a shorter escape a digit that
  // follows in the string could be read as part of it.
  if (c < 32 || c >= 128) {
    out.push_back('\\');
    out.push_back(static_cast<char>('0' + ((c >> 6) & 3)));
    out.push_back(static_cast<char>('0' + ((c >> 3) & 7)));
    out.push_back(static_cast<char>('0' + (c & 7)));
  } else if (c == '"') {
    out += "\\\"";
  } else if (c == '\\') {
    out += "\\\\";
  } else {
    out.push_back(static_cast<char>(c));
  }
}

// A file name as the text of a quoted ".file" operand.
std::string gas_quoted_file_name(std::string_view name) {
  std::string result = "\"";
  for (char c : name) {
    // A backslash is doubled as well as a quote, so a backslash in the name is not read as the
    // start of an escape.
    if (c == '"' || c == '\\') result.push_back('\\');
    result.push_back(c);
  }
  result.push_back('"');
  return result;
}

}  // namespace

// A name with every '$' replaced by the assembler's substitute.
std::string gas_rewritten_name(std::string_view name, char dollar_sign) {
  std::string result(name);
  for (char& c : result)
    if (c == '$') c = dollar_sign;
  return result;
}

// Yields the symbol's name as the assembler must see it. Callers pass rewrite as true only when
// the assembler's dollar_sign differs from '$'. A label and the references to it must get the same
// treatment, or they would no longer name the same symbol.
std::string gas_symbol_name_text(const TAsmSymbol* symbol, bool rewrite, char dollar_sign) {
  shortstring name = symbol->name_text();
  return rewrite ? gas_rewritten_name(name.view(), dollar_sign) : name.str();
}

// "+value" for a positive value, the value with its sign for a negative one,
// nothing for 0.
std::string gas_offset_suffix(std::int64_t value) {
  // Meant to be put straight after a symbol name: 4 gives "name+4", -4 gives "name-4" and 0 leaves
  // the bare name. The minus sign comes from the number itself.
  if (value > 0) return "+" + gas_decimal(value);
  if (value < 0) return gas_decimal(value);
  return std::string();
}

// The type is used as an index without a range check, so it must be below TAsmListType_count.
const char* asm_list_type_name(TAsmListType type) { return gas_asm_list_names[type]; }

// ---------------------------------------------------------------------------
// Construction.

TGNUAssembler::~TGNUAssembler() {
  // The instruction writer belongs to this object and is released with it. It may be null when no
  // instruction writer was set.
  if (instr_writer != nullptr) free_object(instr_writer);
  instr_writer = nullptr;
}

std::string TGNUAssembler::build_command_line() { return TExternalAssembler::build_command_line(); }

// Adds nothing here. write_assembler_file calls it before it marks the output position, so text
// written at this point would not count as content when write_cut_item asks whether the file is
// still empty.
void TGNUAssembler::write_start_of_file() {}
// Adds nothing here. It is called last, after the final line ending.
void TGNUAssembler::write_end_of_file() {}

void TGNUAssembler::emit_weak_declaration(const TAsmSymbol* symbol) {
  writer->write_long_text_line("\t.weak " + symbol->name_text().str());
}

void TGNUAssembler::emit_directive_keyword(TAsmDirective kind) {
  // The CPU choice goes out as a comment, so the assembler does not act on it. The operand text
  // and the line ending come from the caller in both forms, and with this prefix they become part
  // of the comment.
  if (kind == asd_cpu) {
    writer->write_text(asm_info->comment_prefix);
    writer->write_text(" CPU ");
    return;
  }
  writer->write_char('.');
  writer->write_text(gas_directive_names[kind]);
  writer->write_char(' ');
}

void TAppleGNUAssembler::emit_weak_declaration(const TAsmSymbol* symbol) {
  writer->write_long_text_line("\t.weak_reference " + symbol->name_text().str());
}

// Apple's assembler has separate words for a weak reference and a weak definition, while the base
// table offers only "weak". Other kinds fall back to the base table.
void TAppleGNUAssembler::emit_directive_keyword(TAsmDirective kind) {
  if (kind == asd_weak_reference) {
    writer->write_text(".weak_reference ");
  } else if (kind == asd_weak_definition) {
    writer->write_text(".weak_definition ");
  } else {
    TGNUAssembler::emit_directive_keyword(kind);
  }
}

// ---------------------------------------------------------------------------
// The whole file.

void TGNUAssembler::write_assembler_file() {
  TExternalAssemblerOutputFile& out = *writer;
  const tsystem system = target_system.system;
  // Darwin targets get no ".file" line. For the others, the main source of the active module comes
  // first and the global main source name is used when there is no module or its name is empty.
  // Only the file name without its directory is written.
  if (!is_darwin_family(system)) {
    std::string source;
    if (active_module != nullptr && !active_module->main_source.empty())
      source = active_module->main_source;
    else
      source = main_source_name;
    out.write_long_text_line("\t.file " + gas_quoted_file_name(adapt_file_name_to_host(extract_file_name(source))));
  }
  write_start_of_file();
  out.mark_position();
  // The end labels start again from 0 for this file. Text made earlier by
  // write_handed_over_routines holds no end labels, because symbol ends are kept back for this
  // pass, so the numbers cannot clash.
  symbol_end_counter = 0;
  if (current_asmdata != nullptr) {
    // The lists are written in the order of their enum, which therefore fixes the order of the
    // output. An empty list leaves no trace, not even its begin and end comments.
    for (std::size_t i = 0; i < TAsmListType_count; ++i) {
      TAsmList* list = current_asmdata->lists[i];
      if (list == nullptr || list->is_empty()) continue;
      const std::string name = gas_asm_list_names[i];
      out.write_long_text_line(asm_info->comment_prefix.str() + "Begin asmlist " + name);
      write_list(list);
      out.write_long_text_line(asm_info->comment_prefix.str() + "End asmlist " + name);
    }
    TKZHashObjectList* symbols = current_asmdata->symbol_dictionary;
    // Runs after all lists, over the whole symbol dictionary, and declares the symbols bound as
    // weak externals. The null test sits in the loop condition, so a missing dictionary simply
    // gives no declarations.
    for (std::int32_t i = 0; symbols != nullptr && i < symbols->item_count(); ++i) {
      auto* symbol = static_cast<TAsmSymbol*>(symbols->item_at(i));
      if (symbol != nullptr && symbol->binding == AB_WEAK_EXTERNAL) emit_weak_declaration(symbol);
    }
  }
  // This directive tells the Darwin linker that it may split sections at symbols and drop the
  // unused parts. It is written only if both the assembler and the target support section-wise
  // smart linking.
  if (asm_info->flags.contains(af_smartlink_sections) && target_system.flags.contains(tf_smartlink_sections) &&
      is_darwin_family(system))
    out.write_text_line("\t.subsections_via_symbols");
  // The note section is left out when the module asks for an executable stack.
  if (is_non_executable_stack_family(system) &&
      !current_settings.module_switches.contains(cs_executable_stack))
    out.write_text_line(".section .note.GNU-stack,\"\",%progbits");
  out.write_line_ending();
  write_end_of_file();
}

// ---------------------------------------------------------------------------
// One list.

void TGNUAssembler::write_list(TAsmList* list) {
  // Walks the list once and sends each item to the writer for its kind. State that must outlast
  // one list, such as last_section_type and set_count, lives in the object, while the alignment
  // and the line-info depth start afresh with each call.
  if (list == nullptr) return;
  TExternalAssemblerOutputFile& out = *writer;
  // A depth and not a flag, so that marker pairs can be nested: source comments come back only
  // when the outermost pair has ended.
  int no_line_info_depth = 0;
  // The alignment most recently seen in this list, for data blocks and cuts that follow. It holds
  // an exponent on targets that align by powers of two and a byte count on the others.
  std::int32_t last_alignment = 2;
  const bool rewrite_names = asm_info->dollar_sign != '$';
  // Source comments are written for all lists when assembler source output is requested. With line
  // information alone they are written only for the procedures list.
  const bool write_line_comments =
      current_settings.global_switches.contains(cs_asm_source) ||
      (current_settings.module_switches.contains(cs_lineinfo) && current_asmdata != nullptr &&
       list == current_asmdata->lists[al_procedures]);
  const std::string comment = asm_info->comment_prefix.str();

  // Some cases set item to the last one they used up: packed constants, cuts and merged register
  // notes. The step to item->next then passes over those already written, so a writer that looks
  // ahead must return its last item, not the one after it.
  for (auto* item = static_cast<tai*>(list->first); item != nullptr; item = static_cast<tai*>(item->next)) {
    if (marks_source_position(item)) {
      auto* with_position = static_cast<tailineinfo*>(item);
      // Updated even when no comment is written, so code that reads the current position while
      // this item is handled sees the source line it came from.
      current_file_position = with_position->position;
      if (write_line_comments && no_line_info_depth == 0) write_source_line_comment(*with_position);
    }
    switch (item->item_kind) {
      case ait_align:
        write_alignment_item(static_cast<tai_align_abstract*>(item), last_alignment);
        break;
      case ait_section: {
        auto* section = static_cast<tai_section*>(item);
        // A section item of type sec_none writes nothing, so the output stays in the section it
        // was in.
        if (section->section_type == sec_none) break;
        shortstring name = section->section_name.value();
        if (rewrite_names) name = shortstring(gas_rewritten_name(name.view(), asm_info->dollar_sign));
        write_section_directive(section->section_type, name, section->section_order, section->section_alignment,
                                section->section_flags, section->section_progbits);
        break;
      }
      case ait_comment: {
        auto* c = static_cast<tai_comment*>(item);
        out.write_text(asm_info->comment_prefix);
        if (c->text != nullptr) out.write_c_text(c->text);
        out.write_line_ending();
        break;
      }
      case ait_string:
        write_string_item(static_cast<tai_string*>(item));
        break;
      case ait_instruction:
        // Instructions need a processor-specific writer, which is set up outside this function.
        // Lists that hold only data can be written without one.
        if (instr_writer == nullptr) report_internal_error(2027010140);
        instr_writer->emit_instruction_text(static_cast<tai_cpu_abstract*>(item));
        break;
      case ait_datablock:
        write_datablock_item(static_cast<tai_datablock*>(item), last_alignment, rewrite_names);
        break;
      case ait_symbol:
        write_symbol_item(static_cast<tai_symbol*>(item), rewrite_names);
        break;
      case ait_symbol_end:
        write_symbol_end_item(static_cast<tai_symbol_end*>(item), rewrite_names);
        break;
      case ait_directive: {
        auto* d = static_cast<tai_directive*>(item);
        emit_directive_keyword(d->directive);
        if (!d->directive_text.empty())
          out.write_long_text(rewrite_names ? gas_rewritten_name(d->directive_text, asm_info->dollar_sign)
                                            : d->directive_text);
        out.write_line_ending();
        break;
      }
      case ait_label: {
        auto* l = static_cast<tai_label*>(item);
        // A label that nothing refers to is dropped. For this reason early_writing_keeps_item
        // holds such labels back: a later item may still refer to them.
        if (!l->label->is_referenced()) break;
        const std::string name = gas_symbol_name_text(l->label, rewrite_names, asm_info->dollar_sign);
        if (l->label->binding == AB_PRIVATE_EXTERN)
          out.write_long_text_line("\t.private_extern " + l->label->name_text().str());
        // A private external symbol needs ".globl" as well as its ".private_extern" line, so both
        // bindings come through here.
        if (l->label->binding == AB_GLOBAL || l->label->binding == AB_PRIVATE_EXTERN)
          out.write_long_text_line(".globl\t" + name);
        out.write_long_text_line(name + ":");
        break;
      }
      case ait_const:
        item = write_constant_item(static_cast<tai_const*>(item), rewrite_names);
        break;
      case ait_realconst:
        write_real_const_as_bytes(*static_cast<tai_realconst*>(item), "\t.byte\t", write_line_comments);
        break;
      case ait_stab: {
        auto* s = static_cast<tai_stab*>(item);
        const bool empty = s->stab_text == nullptr || s->stab_text[0] == '\0';
        // The end of a static block takes no operand; other stabs need one.
        if (empty && s->stab_type != stabx_es) break;
        out.write_text("\t.");
        out.write_text(gas_stab_names[s->stab_type]);
        if (!empty) {
          out.write_char(' ');
          out.write_c_text(s->stab_text);
        }
        out.write_line_ending();
        break;
      }
      // These kinds produce no text in this format.
      case ait_force_line:
      case ait_function_name:
        break;
      case ait_symbolpair: {
        auto* p = static_cast<tai_symbolpair*>(item);
        std::string symbol = p->pair_symbol.value().str();
        std::string value = p->pair_value.value().str();
        if (rewrite_names) {
          symbol = gas_rewritten_name(symbol, asm_info->dollar_sign);
          value = gas_rewritten_name(value, asm_info->dollar_sign);
        }
        // For a local entry the second operand is a distance: value "foo" is written as ".-foo",
        // the bytes from foo to this point. The other kinds write the value as it is.
        out.write_long_text_line(std::string("\t") + gas_symbol_pair_keywords[p->pair_kind] + " " + symbol +
                                 (p->pair_kind == spk_localentry ? ", .-" : ", ") + value);
        break;
      }
      case ait_cutobject:
        item = write_cut_item(item, last_alignment);
        break;
      case ait_regalloc:
        // Without the switch the items are passed over one at a time. With it, a run of matching
        // items becomes one comment and item moves to the end of the run.
        if (current_settings.global_switches.contains(cs_asm_regalloc))
          item = write_regalloc_items(static_cast<tai_regalloc*>(item));
        break;
      case ait_tempalloc:
        if (current_settings.global_switches.contains(cs_asm_tempalloc))
          write_temp_comment(*static_cast<tai_tempalloc*>(item));
        break;
      case ait_marker: {
        // Finished text shares the marker kind, so this test must come before the cast to
        // tai_marker.
        if (item->is_a(tai_written_text::static_class())) {
          auto* written = static_cast<tai_written_text*>(item);
          // The text is copied as it stands, since it was made by an earlier write_list call and
          // already has its line endings. The section it ended in is then restored, because the
          // packing of constants and the padding of code depend on last_section_type.
          out.write_long_text(written->text);
          last_section_type = written->section_after;
          break;
        }
        auto* m = static_cast<tai_marker*>(item);
        if (m->marker == mark_NoLineInfoStart)
          ++no_line_info_depth;
        else if (m->marker == mark_NoLineInfoEnd)
          --no_line_info_depth;
        break;
      }
      case ait_varloc:
        write_register_variable_comment(*static_cast<tai_varloc*>(item), &assembler_name_of_register);
        break;
      case ait_seh_directive:
        write_seh_item(static_cast<tai_seh_directive*>(item));
        break;
      case ait_cfi:
        write_cfi_item(item);
        break;
      // Items of these kinds have no text form here, so finding one in a list is an internal
      // error.
      case ait_none:
      case ait_typedconst:
        report_internal_error(2006012201);
    }
  }
}

// ---------------------------------------------------------------------------
// Alignment.

void TGNUAssembler::write_alignment_item(const tai_align_abstract* item, std::int32_t& last_alignment) {
  const std::int32_t n = item->alignment;
  // Recorded before the early return, so an alignment of 0 or 1 also replaces the previous value
  // although no directive is written.
  last_alignment = n;
  if (n <= 1) return;
  TExternalAssemblerOutputFile& out = *writer;
  if (is_power_of_two_alignment_family(target_system.system)) {
    // An alignment of 16 becomes ".align 4". A value such as 12 has no exponent and stops with an
    // internal error. last_alignment then takes the exponent, the unit that the data block
    // directives of these targets expect.
    const int exponent = gas_log2_exact(n);
    if (exponent < 0) report_internal_error(2003010305);
    out.write_long_text("\t.align " + std::to_string(exponent));
    last_alignment = exponent;
  } else {
    out.write_long_text("\t.balign " + std::to_string(n));
    if (item->use_fill_value) {
      out.write_long_text("," + std::to_string(item->fill_value));
    } else if constexpr (build_pointer_size == 4) {
      // i386 code is padded with no-operation bytes.
      if (last_section_type == sec_code && asm_info->id != as_solaris_as) out.write_text(",0x90");
    }
  }
  out.write_line_ending();
}

// ---------------------------------------------------------------------------
// Strings.

void TGNUAssembler::write_string_item(const tai_string* item) {
  if (is_aix_family(target_system.system)) {
    write_aix_string_item(item);
    return;
  }
  TExternalAssemblerOutputFile& out = *writer;
  std::string line;
  int count = 0;
  bool line_open = false;
  // Splits the string into ".ascii" lines. An empty string writes nothing at all, as the loop body
  // does not run.
  for (std::int32_t i = 0; i < item->length; ++i) {
    if (!line_open) {
      line = "\t.ascii\t\"";
      // The count starts at 20, an allowance for the directive, and grows by the characters
      // written, escapes included. Plain text thus closes a line after 51 characters (20 + 51 =
      // 71), and bytes in octal after 13 (20 + 52 = 72).
      count = 20;
      line_open = true;
    }
    const std::size_t before = line.size();
    gas_append_ascii_char(line, static_cast<unsigned char>(item->bytes[i]));
    count += static_cast<int>(line.size() - before);
    // Tested after a whole character has been added, so an escape is not cut in two by a line end.
    // The last byte closes the line whatever its length.
    if (count > 70 || i == item->length - 1) {
      line.push_back('"');
      out.write_long_text_line(line);
      line_open = false;
    }
  }
}

void TGNUAssembler::write_aix_string_item(const tai_string* item) {
  // A line holds either one quoted string or a list of numbers, not a mix. The bytes A, B, 10 thus
  // give two lines, one with "AB" and one with 10. in_quotes says that a string is open, and
  // has_values says that the line already has an operand.
  TExternalAssemblerOutputFile& out = *writer;
  std::string line(gas_aix_byte_prefix);
  int count = 20;
  bool in_quotes = false;
  bool has_values = false;
  // Writes the current line and begins an empty one. It leaves in_quotes alone, so an open string
  // must be closed before the call.
  auto start_new_line = [&] {
    out.write_long_text_line(line);
    line = gas_aix_byte_prefix;
    count = 20;
    has_values = false;
  };
  for (std::int32_t i = 0; i < item->length; ++i) {
    const auto c = static_cast<unsigned char>(item->bytes[i]);
    // The limit is 127 here, not 128, so the delete character is also written as a number.
    if (c < 32 || c >= 127) {
      if (in_quotes) {
        line.push_back('"');
        in_quotes = false;
        start_new_line();
      }
      if (has_values) line += ", ";
      line += std::to_string(c);
      has_values = true;
    } else if (c == '"') {
      if (in_quotes) {
        // Inside a string a quote is written as two quotes.
        line += "\"\"";
      } else {
        if (has_values) start_new_line();
        // The first quote opens the string and the next two stand for the character itself. The
        // string stays open for the bytes that follow.
        line += "\"\"\"";
        in_quotes = true;
        has_values = true;
      }
    } else {
      if (!in_quotes) {
        if (has_values) start_new_line();
        line.push_back('"');
        in_quotes = true;
        has_values = true;
      }
      line.push_back(static_cast<char>(c));
    }
    // Taken from the real length of the line, so doubled quotes and separators are counted too.
    // The prefix is replaced by the same allowance of 20 that an empty line has.
    count = 20 + static_cast<int>(line.size() - gas_aix_byte_prefix.size());
    const bool last = i == item->length - 1;
    if (count > 70 || last) {
      if (in_quotes) line.push_back('"');
      in_quotes = false;
      out.write_long_text_line(line);
      line = gas_aix_byte_prefix;
      count = 20;
      has_values = false;
    }
  }
}

// ---------------------------------------------------------------------------
// Constants.

void TGNUAssembler::write_aix_constant(std::int64_t value, int size) {
  // The pieces below go out with the high half first, which is the memory order of a big-endian
  // target only.
  if (target_system.endian != endian_big) report_internal_error(2012010401);
  TExternalAssemblerOutputFile& out = *writer;
  const auto bits = static_cast<std::uint64_t>(value);
  int remaining = size;
  while (remaining >= 8) {
    // For size 8 the upper 32 bits go out first and the lower 32 are left to the switch below:
    // 0x0000000100000002 gives 1 and then 2, each as a 4-byte value.
    const auto piece = static_cast<std::uint32_t>(bits >> (8 * (remaining - 4)));
    out.write_long_text_line("\t.vbyte\t4, " + std::to_string(piece));
    remaining -= 4;
  }
  // Masks the value to its size, so a negative number is printed as its unsigned pattern: -1 in 2
  // bytes gives 65535. A remainder other than 1, 2 or 4 is an internal error.
  std::uint64_t last = 0;
  switch (remaining) {
    case 1: last = bits & 0xFFu; break;
    case 2: last = bits & 0xFFFFu; break;
    case 4: last = bits & 0xFFFFFFFFu; break;
    default: report_internal_error(2012010402);
  }
  out.write_long_text_line("\t.vbyte\t" + std::to_string(remaining) + ", " + std::to_string(last));
}

// Writes one constant, or a run of simple ones on a single line, and returns the last item it used
// so that write_list continues behind it. Kinds with a form of their own are dealt with first and
// return early; the rest share the directive tables and the operand loop.
tai* TGNUAssembler::write_constant_item(tai_const* item, bool rewrite_names) {
  TExternalAssemblerOutputFile& out = *writer;
  const tsystem system = target_system.system;
  const taiconst_type type = item->const_type;
  switch (type) {
    case aitconst_farptr:
    case aitconst_seg:
    case aitconst_dgroup:
    case aitconst_fardataseg:
      report_internal_error(200704251);
    case aitconst_got:
      // A GOT entry refers to one symbol, so a difference of two symbols is refused here.
      if (item->end_symbol != nullptr) report_internal_error(2015091401);
      out.write_long_text_line("\t.word\t" + gas_symbol_name_text(item->symbol, rewrite_names, asm_info->dollar_sign) +
                               "(GOT)");
      return item;
    case aitconst_gotoff_symbol: {
      if (item->symbol == nullptr) report_internal_error(2014022601);
      const std::string name = gas_symbol_name_text(item->symbol, rewrite_names, asm_info->dollar_sign);
      // Only i386 and MIPS have a form for an offset from the global offset table. The symbol's
      // offset is added after the switch, so both forms leave the line open.
      switch (target_system.cpu) {
        case cpu_i386:
          out.write_long_text("\t.long\t" + name + "-_GLOBAL_OFFSET_TABLE_");
          break;
        case cpu_mipseb:
        case cpu_mipsel:
          out.write_long_text("\t.gpword\t" + name);
          break;
        default:
          report_internal_error(2014022602);
      }
      out.write_long_text(gas_offset_suffix(item->value));
      out.write_line_ending();
      return item;
    }
    default:
      break;
  }
  // A compiler built with 4-byte pointers writes a 64-bit constant as two 32-bit halves, so it
  // must be a plain number and not a symbol address.
  if constexpr (build_pointer_size == 4) {
    if (type == aitconst_128bit) report_internal_error(200404291);
    if (type == aitconst_64bit) {
      if (item->symbol != nullptr) report_internal_error(200404292);
      if (is_aix_family(system)) {
        write_aix_constant(item->value, 8);
        return item;
      }
      const auto bits = static_cast<std::uint64_t>(item->value);
      const std::string low = std::to_string(bits & 0xFFFFFFFFu);
      const std::string high = std::to_string(bits >> 32);
      // The halves follow the target's byte order. For 0x0000000100000002 a big-endian target gets
      // "1,2" and a little-endian one "2,1".
      if (target_system.endian == endian_big)
        out.write_long_text_line("\t.long\t" + high + "," + low);
      else
        out.write_long_text_line("\t.long\t" + low + "," + high);
      return item;
    }
  }
  // Plain AIX numbers take the ".vbyte" route. Constants with a symbol go on to the general code,
  // which uses ".vbyte" with the size in front of the operand.
  if (is_aix_family(system) && type >= aitconst_128bit && type <= aitconst_16bit && item->symbol == nullptr) {
    write_aix_constant(item->value, item->get_byte_size());
    return item;
  }
  // On Darwin the variable-length number is encoded here and written as bytes, instead of leaving
  // it to the assembler: unsigned 300 becomes "172,2". A 64-bit value takes at most 10 bytes, so
  // the buffer of 16 is large enough.
  if (is_darwin_family(system) && (type == aitconst_sleb128bit || type == aitconst_uleb128bit)) {
    std::uint8_t buffer[16];
    const std::int32_t n = type == aitconst_sleb128bit
                               ? write_signed_leb128(static_cast<aint>(item->value), buffer)
                               : write_unsigned_leb128(static_cast<aword>(item->value), buffer);
    std::string line = "\t.byte\t";
    for (std::int32_t i = 0; i < n; ++i) {
      if (i > 0) line.push_back(',');
      line += std::to_string(buffer[i]);
    }
    out.write_long_text_line(line);
    return item;
  }
  // Keeps the table lookups below in range: a kind beyond the last row would read past the end of
  // the tables.
  if (type > aitconst_64bit_unaligned) report_internal_error(2027010141);

  std::string directive;
  const bool unaligned = type >= aitconst_16bit_unaligned && type <= aitconst_64bit_unaligned;
  // Relies on the 16, 32 and 64-bit unaligned kinds following one another in the enum, giving 0, 1
  // and 2. The index is used only when unaligned is true.
  const int unaligned_index = type - aitconst_16bit_unaligned;
  if (unaligned && system == system_sparc_linux) {
    static const char* const sparc[] = {"\t.uahalf\t", "\t.uaword\t", "\t.uaxword\t"};
    directive = sparc[unaligned_index];
  } else if (unaligned && (system == system_mipseb_linux || system == system_mipsel_linux ||
                           system == system_mipsel_android || system == system_mipseb_embedded ||
                           system == system_mipsel_embedded)) {
    static const char* const mips[] = {"\t.2byte\t", "\t.4byte\t", "\t.8byte\t"};
    directive = mips[unaligned_index];
  } else if (is_aix_family(system)) {
    directive = "\t.vbyte\t" + std::to_string(item->get_byte_size()) + ",";
  } else if (asm_info->id == as_solaris_as) {
    directive = gas_solaris_const_directives[type];
  } else {
    directive = gas_const_directives[type];
  }

  std::string operands;
  std::string pending_set;
  tai_const* current = item;
  // Goes round again only from one plain number to the next, so at most one operand of a line has
  // a symbol, and pending_set is filled at most once.
  for (;;) {
    std::string operand;
    if (current->symbol == nullptr) {
      operand = gas_decimal(current->value);
    } else {
      if (current->end_symbol == nullptr) {
        operand = current->symbol->name_text().str();
      } else if (current->const_type == aitconst_darwin_dwarf_delta64 ||
                 current->const_type == aitconst_darwin_dwarf_delta32) {
        // The difference gets a name of its own, which the data line uses, and a ".set" line after
        // it defines that name. set_count is kept between constants, so a new difference gets a
        // new name.
        ++set_count;
        operand = asm_info->label_prefix.str() + "$set$" + std::to_string(set_count);
        pending_set = "\t.set " + operand + "," + current->end_symbol->name_text().str() + "-" +
                      current->symbol->name_text().str();
      } else {
        // The difference is the end symbol minus the start symbol, which gives the length when the
        // end lies behind the start.
        operand = current->end_symbol->name_text().str() + "-" + current->symbol->name_text().str();
      }
      if (rewrite_names) operand = gas_rewritten_name(operand, asm_info->dollar_sign);
      operand += gas_offset_suffix(current->value);
    }
    // The wrapping comes after the offset has been added, so halving applies to the whole
    // expression: "name+4" becomes "(name+4)/2".
    if (current->const_type == aitconst_half16bit)
      operand = "(" + operand + ")/2";
    else if (current->const_type == aitconst_gs)
      operand = "gs(" + operand + ")";
    operands += operand;
    auto* next = static_cast<tai*>(current->next);
    // Packs equal neighbours: the 32-bit constants 1, 2 and 3 in a data section become ".long
    // 1,2,3". The length is tested before an operand is added, so a line can run somewhat past 70
    // characters.
    if (current->symbol == nullptr && gas_is_data_section(last_section_type) && operands.size() <= 70 &&
        next != nullptr && next->item_kind == ait_const) {
      auto* next_const = static_cast<tai_const*>(next);
      // The type must match exactly, as the line has only one directive. A constant with a symbol
      // is left for the next call.
      if (next_const->const_type == type && next_const->symbol == nullptr) {
        operands.push_back(',');
        current = next_const;
        continue;
      }
    }
    break;
  }
  out.write_long_text_line(directive + operands);
  if (!pending_set.empty()) out.write_long_text_line(pending_set);
  return current;
}

// ---------------------------------------------------------------------------
// Data blocks and symbols.

void TGNUAssembler::write_datablock_item(const tai_datablock* item, std::int32_t last_alignment,
                                         bool rewrite_names) {
  TExternalAssemblerOutputFile& out = *writer;
  const tsystem system = target_system.system;
  const std::string size = gas_decimal(item->block_size);
  // Reserves zeroed space. On Darwin and AIX last_alignment is an exponent, which is why it can be
  // written as the last operand as it stands.
  if (is_darwin_family(system)) {
    const std::string name = item->symbol->name_text().str();
    if (!item->is_global) {
      out.write_long_text_line("\t.lcomm\t" + name + "," + size + "," + std::to_string(last_alignment));
      return;
    }
    out.write_long_text_line(".globl " + name);
    out.write_text_line(".data");
    out.write_long_text_line(".zerofill __DATA, __common, " + name + ", " + size + "," +
                             std::to_string(last_alignment));
    // The ".data" line above has changed the current section, so the section in use before is
    // selected again, or the items that follow would land in the wrong one. The shift turns the
    // exponent back into bytes: 3 gives 8. An exponent out of range gives 0.
    if (last_section_type != sec_none && last_section_type != sec_data)
      write_section_directive(last_section_type, shortstring(), secorder_default,
                              last_alignment >= 0 && last_alignment < 31 ? (1 << last_alignment) : 0, SF_None,
                              SPB_None);
    return;
  }
  const std::string name = gas_symbol_name_text(item->symbol, rewrite_names, asm_info->dollar_sign);
  if (is_aix_family(system)) {
    if (!item->is_global) {
      out.write_long_text_line("\t.lcomm " + name + "," + size + "," + "_data.bss_," +
                               std::to_string(last_alignment));
      return;
    }
    out.write_long_text_line("\t.globl " + name);
    out.write_long_text_line(name + ":");
    out.write_long_text_line("\t.space " + size);
    if (last_section_type != sec_none && last_section_type != sec_data)
      write_section_directive(last_section_type, shortstring(), secorder_default,
                              last_alignment >= 0 && last_alignment < 31 ? (1 << last_alignment) : 0, SF_None,
                              SPB_None);
    return;
  }
  if (item->is_global) out.write_long_text_line("\t.globl " + name);
  if (target_system.flags.contains(tf_needs_symbol_type)) {
    // ARM assemblers treat '@' as the start of a comment, so the type needs another prefix there.
    const char prefix = system == system_arm_linux || system == system_arm_android ? '%' : '@';
    out.write_long_text_line("\t.type " + name + "," + prefix + "object");
  }
  // A block of size 0 gets its label but no ".size" line.
  if (target_system.flags.contains(tf_needs_symbol_size) && item->block_size > 0)
    out.write_long_text_line("\t.size " + name + "," + size);
  out.write_long_text_line(name + ":");
  out.write_long_text_line("\t.zero " + size);
}

void TGNUAssembler::write_symbol_item(const tai_symbol* item, bool rewrite_names) {
  TExternalAssemblerOutputFile& out = *writer;
  const tsystem system = target_system.system;
  const TAsmSymbol* symbol = item->symbol;
  const std::string name = gas_symbol_name_text(symbol, rewrite_names, asm_info->dollar_sign);
  const bool is_function = symbol->symbol_type == AT_FUNCTION;
  if (symbol->binding == AB_PRIVATE_EXTERN) out.write_long_text_line("\t.private_extern " + name);
  if (system == system_powerpc64_linux && is_function && current_settings.module_switches.contains(cs_profile))
    out.write_text_line(".globl _mcount");
  if (item->is_global) out.write_long_text_line(".globl\t" + name);
  // With function descriptors the plain name labels a descriptor in ".opd", not the code. It has
  // three 8-byte words: the entry point ".name", the TOC base and 0, which makes the size of 24
  // written below.
  if (system == system_powerpc64_linux && target_uses_function_descriptors() && is_function) {
    out.write_text_line(".section \".opd\", \"aw\"");
    out.write_text_line(".align 3");
    out.write_long_text_line(name + ":");
    out.write_long_text_line(".quad ." + name + ", .TOC.@tocbase, 0");
    out.write_text_line(".previous");
    out.write_long_text_line(".size " + name + ", 24");
    if (item->is_global) out.write_long_text_line(".globl ." + name);
    out.write_long_text_line(".type ." + name + ", @function");
    // Written without a line end, so the label line at the end of the function becomes ".name:"
    // and marks the code itself.
    out.write_char('.');
  } else if (is_aix_family(system) && is_function) {
    const bool is64 = system == system_powerpc64_aix;
    // AIX also splits a function into a descriptor under the plain name and code under the dotted
    // one. The operand 3 or 2 is the alignment exponent, 8 bytes for the 64-bit target and 4 for
    // the 32-bit one.
    out.write_long_text_line("\t.csect " + name + "[DS]," + (is64 ? "3" : "2"));
    out.write_long_text_line(name + ":");
    out.write_long_text_line(std::string(is64 ? "\t.llong ." : "\t.long .") + name + ", TOC[tc0], 0");
    out.write_text_line("\t.csect .text[PR]");
    out.write_long_text_line((item->is_global ? ".globl ." : ".lglobl .") + name);
    // As with the ".opd" form, this dot joins the label written at the end, which names the entry
    // point.
    out.write_char('.');
  } else if (target_system.flags.contains(tf_needs_symbol_type)) {
    const char prefix = system == system_arm_linux || system == system_arm_android ? '#' : '@';
    bool is_object = symbol->symbol_type == AT_DATA || symbol->symbol_type == AT_METADATA;
    // A symbol not marked as data still counts as an object when a data block or a constant
    // follows it. The output thus depends on the next item, so write_handed_over_routines does not
    // write a symbol until that item is in the list.
    if (const auto* next = static_cast<const tai*>(item->next); next != nullptr)
      is_object = is_object || next->item_kind == ait_datablock || next->item_kind == ait_const ||
                  next->item_kind == ait_realconst;
    out.write_long_text_line("\t.type\t" + symbol->name_text().str() + "," + prefix +
                             (is_object ? "object" : "function"));
  }
  // A symbol with a value becomes an assignment, "name=value", and not a label at the current
  // place.
  if (item->has_value)
    out.write_long_text_line(name + "=" + gas_unsigned_decimal(static_cast<std::uint64_t>(item->symbol_value)));
  else
    out.write_long_text_line(name + ":");
}

void TGNUAssembler::write_symbol_end_item(const tai_symbol_end* item, bool rewrite_names) {
  // On targets without symbol sizes neither the label nor the counter is touched.
  if (!target_system.flags.contains(tf_needs_symbol_size)) return;
  TExternalAssemblerOutputFile& out = *writer;
  // With a label prefix of ".L", the first end label is ".Le0", and for foo the size line reads
  // "foo, .Le0 - foo". The label must be written before anything else so that it marks the end of
  // the symbol.
  const std::string label = asm_info->label_prefix.str() + "e" + std::to_string(symbol_end_counter);
  ++symbol_end_counter;
  out.write_long_text_line(label + ":");
  // Functions with a descriptor have their code under the dotted name, so the size must be
  // measured from there. The condition has to agree with the one in write_symbol_item.
  const std::string dot = target_system.system == system_powerpc64_linux && target_uses_function_descriptors() &&
                                  item->symbol->symbol_type == AT_FUNCTION
                              ? "."
                              : "";
  const std::string name = gas_symbol_name_text(item->symbol, rewrite_names, asm_info->dollar_sign);
  out.write_long_text_line("\t.size\t" + dot + name + ", " + label + " - " + dot + name);
}

// ---------------------------------------------------------------------------
// Smart-link cuts, register notes, exception and call-frame directives.

tai* TGNUAssembler::write_cut_item(tai* item, std::int32_t last_alignment) {
  // Without smart linking by separate objects a cut has no effect, and the items behind it are
  // written as usual.
  if (!smart) return item;
  TExternalAssemblerOutputFile& out = *writer;
  const TCutPlace place = static_cast<tai_cutobject*>(item)->cut_place;
  // If nothing was written since the last mark, the current file is simply used on, which avoids
  // an empty object. Otherwise the file must be closed before the assembler reads it, and the next
  // one is opened only after that.
  if (!out.nothing_written_since_mark()) {
    out.close_output();
    run_assembler();
    out.open_output(place);
  }
  // Passes over sections, comments and further cuts directly behind this one. Only the last
  // section type is kept, so several section changes in a row leave a single directive in the new
  // file.
  while (item->next != nullptr) {
    auto* next = static_cast<tai*>(item->next);
    if (next->item_kind == ait_section)
      last_section_type = static_cast<tai_section*>(next)->section_type;
    else if (next->item_kind != ait_comment && next->item_kind != ait_cutobject)
      break;
    item = next;
  }
  // A new file does not inherit the section of the old one, so the current section is selected
  // again.
  if (last_section_type != sec_none)
    write_section_directive(last_section_type, shortstring(), secorder_default, last_alignment, SF_None, SPB_None);
  // The mark comes after the section line, so a file that holds only this line still counts as
  // empty at the next cut.
  out.mark_position();
  return item;
}

// Joins neighbouring items with the same allocation type into one comment, such as "Register
// eax,ebx allocated". It returns the last item joined, which write_list needs in order not to
// repeat the others.
tai* TGNUAssembler::write_regalloc_items(tai_regalloc* item) {
  std::string text = "\t" + asm_info->comment_prefix.str() + "Register ";
  text += assembler_name_of_register(item->register_).str();
  while (item->next != nullptr) {
    auto* next = static_cast<tai*>(item->next);
    if (next->item_kind != ait_regalloc) break;
    auto* next_alloc = static_cast<tai_regalloc*>(next);
    if (next_alloc->allocation_type != item->allocation_type) break;
    text += "," + assembler_name_of_register(next_alloc->register_).str();
    item = next_alloc;
  }
  text += std::string(" ") + gas_regalloc_words[item->allocation_type];
  writer->write_long_text_line(text);
  return item;
}

void TGNUAssembler::write_seh_item(const tai_seh_directive* item) {
  std::string text = gas_seh_names[item->seh_kind];
  const TSehDirectiveData& data = item->data;
  // The operand is chosen by the kind of data that the item carries, not by the directive, so the
  // two must have been matched when the item was made.
  switch (data.data_type) {
    case sd_none:
      break;
    case sd_string:
      text += " " + data.seh_name.value().str();
      // The flags are independent bits: 3 gives "name,@except,@unwind" and 0 gives the name alone.
      if ((data.seh_flags & 1) != 0) text += ",@except";
      if ((data.seh_flags & 2) != 0) text += ",@unwind";
      break;
    case sd_reg:
      text += " " + assembler_name_of_register(data.seh_register).str();
      break;
    case sd_offset:
      text += " " + std::to_string(data.seh_offset);
      break;
    case sd_regoffset:
      text += " " + assembler_name_of_register(data.seh_register).str() + ", " + std::to_string(data.seh_offset);
      break;
  }
  writer->write_long_text_line(text);
}

void TGNUAssembler::write_cfi_item(const tai* item) {
  const auto* cfi = static_cast<const tai_cfi_base*>(item);
  std::string text = gas_cfi_names[cfi->cfi_operation];
  // Operands depend on the operation. The class is tested before each cast, since a mismatch would
  // read fields that the item does not have.
  switch (cfi->cfi_operation) {
    case cfi_startproc:
    case cfi_endproc:
      break;
    case cfi_def_cfa_register:
    case cfi_restore:
    case cfi_undefined:
      if (!cfi->is_a(tai_cfi_op_reg::static_class())) report_internal_error(2027010142);
      text += " " + assembler_name_of_register(static_cast<const tai_cfi_op_reg*>(cfi)->cfi_register).str();
      break;
    case cfi_def_cfa_offset:
      if (!cfi->is_a(tai_cfi_op_val::static_class())) report_internal_error(2027010142);
      text += " " + std::to_string(static_cast<const tai_cfi_op_val*>(cfi)->cfi_value);
      break;
    case cfi_offset: {
      if (!cfi->is_a(tai_cfi_op_reg_val::static_class())) report_internal_error(2027010142);
      const auto* op = static_cast<const tai_cfi_op_reg_val*>(cfi);
      // A register and a signed number, so an offset of -16 is written as the register, a comma
      // and "-16".
      text += " " + assembler_name_of_register(op->cfi_register).str() + "," + std::to_string(op->cfi_value);
      break;
    }
    // Operations not listed above stop here even though the table has a name for them. To support
    // one, add a case with its operands.
    default:
      report_internal_error(2019030203);
  }
  writer->write_long_text_line(text);
}

}  // namespace qxc

namespace qxc {

// ---------------------------------------------------------------------------
// Routines written as they are handed over.

namespace {

// The module's early writer: a back end of the module's own assembler kind
// whose output is a stream in memory, emptied after each piece of text.
class TEarlyRoutineWriter : public TObject {
  QXC_CLASS(TEarlyRoutineWriter, TObject)

  ~TEarlyRoutineWriter() override {
    // Closing the stream (with the back end's output) settles its buffer.
    free_object(back_end);
    // open_memstream allocates this buffer with malloc and leaves it to the caller, so it is
    // released with free. It may still be null if the stream was not opened.
    std::free(stream_buffer);
  }

  TGNUAssembler* back_end = nullptr;
  // The stream updates this pointer and the size when it is flushed or closed. The buffer can move
  // as it grows, so read both again after each flush.
  char* stream_buffer = nullptr;
  std::size_t stream_size = 0;
  // The list's last item when the writer last ran: the items before it
  // are written or kept, and are not looked at again.
  TLinkedListItem* resume_item = nullptr;
};

// Early writing is given up for debug and line information, for extra comments in the output, for
// smart linking by library and for Darwin and AIX. A new option that changes how routines are
// written may need a test here.
bool early_routine_writing_applies() {
  const tsettings& s = current_settings;
  if (s.module_switches.contains(cs_debuginfo) || s.module_switches.contains(cs_lineinfo) ||
      s.global_switches.contains(cs_use_lineinfo) || s.global_switches.contains(cs_asm_source) ||
      s.global_switches.contains(cs_asm_regalloc) || s.global_switches.contains(cs_asm_tempalloc))
    return false;
  const tsystem system = target_system.system;
  return !smartlink_by_library() && !is_darwin_family(system) && !is_aix_family(system);
}

TEarlyRoutineWriter* make_early_routine_writer() {
  const TAssembler_class* cls = assembler_classes[target_assembler.id];
  if (cls == nullptr) return nullptr;
  TAssembler* back_end = cls->create_for_module(target_assembler, false);
  // The early path calls write_list on this object, so it must be a GNU back end, and the Apple
  // variant is excluded. A back end of another kind is released at once, and the null result makes
  // the caller refuse early writing for this module.
  if (!back_end->is_a(TGNUAssembler::static_class()) || back_end->is_a(TAppleGNUAssembler::static_class())) {
    free_object(back_end);
    return nullptr;
  }
  auto* early = create<TEarlyRoutineWriter>();
  early->back_end = static_cast<TGNUAssembler*>(back_end);
  FILE* stream = open_memstream(&early->stream_buffer, &early->stream_size);
  if (stream == nullptr) {
    // Releases the back end too, as the early writer already owns it.
    free_object(early);
    return nullptr;
  }
  // From here on the back end's writer puts its text into memory instead of a file.
  early->back_end->writer->output = stream;
  return early;
}

// Whether the item stays an item of the list: what a later item or the
// whole file decides is written at the module's end.
bool early_writing_keeps_item(const tai* item) {
  switch (item->item_kind) {
    // End labels are numbered by a counter that write_assembler_file resets. A number given out
    // early would be used a second time in the same file.
    case ait_symbol_end: return true;
    // Dropping the label now would be wrong if a later item came to refer to it. Once it is
    // referenced its text is settled.
    case ait_label: return !static_cast<const tai_label*>(item)->label->is_referenced();
    // This item is already text, the result of an earlier run.
    case ait_marker: return item->is_a(tai_written_text::static_class());
    default: return false;
  }
}

}  // namespace

void write_handed_over_routines() {
  TAsmData* data = current_asmdata;
  if (data == nullptr || data->early_routine_writing_refused) return;
  TAsmList* list = data->lists[al_procedures];
  // Covers both an empty list and one with a single item, since the last item is left for later
  // anyway.
  if (list == nullptr || list->first == list->last) return;
  if (!early_routine_writing_applies()) {
    // Once an item stays for the module's end, every later one does.
    data->early_routine_writing_refused = true;
    return;
  }
  // Made on first use and kept in the module's data for later calls. If it cannot be made, the
  // refusal is recorded, so it is not tried again.
  if (data->early_routine_writer == nullptr) {
    data->early_routine_writer = make_early_routine_writer();
    if (data->early_routine_writer == nullptr) {
      data->early_routine_writing_refused = true;
      return;
    }
  }
  auto* early = static_cast<TEarlyRoutineWriter*>(data->early_routine_writer);
  TGNUAssembler& back_end = *early->back_end;
  TExternalAssemblerOutputFile& out = *back_end.writer;
  // write_list moves the current position as it goes through the items, so the caller's value is
  // put back at the end.
  const tfileposinfo saved_position = current_file_position;
  // Holds the items of one stretch while they are written. They are moved out of the module's
  // list, not copied.
  TAsmList run;
  // The last item may yet be joined by what follows it (packed constants),
  // and a symbol before it takes its kind from it.
  TLinkedListItem* stop = list->last;
  if (stop->previous != nullptr && static_cast<tai*>(stop->previous)->item_kind == ait_symbol) stop = stop->previous;
  // Continues where the last call stopped. That item was left in the list on purpose, so it can
  // still serve as the starting point.
  TLinkedListItem* item = early->resume_item != nullptr ? early->resume_item : list->first;
  while (item != nullptr && item != stop) {
    if (early_writing_keeps_item(static_cast<tai*>(item))) {
      item = item->next;
      continue;
    }
    // Finds the end of the stretch, either the next item to be kept or the stop item. Everything
    // from item up to place is then written as one piece of text.
    TLinkedListItem* place = item;
    while (place != stop && !early_writing_keeps_item(static_cast<tai*>(place))) place = place->next;
    while (item != place) {
      // Read before the item is moved, because appending it to the other list changes its links.
      TLinkedListItem* next = item->next;
      list->unlink_item(item);
      run.append_item(item);
      item = next;
    }
    // The same back end serves all stretches, so last_section_type carries over from one to the
    // next as it would in a single pass.
    back_end.write_list(&run);
    run.free_all_items();
    out.flush();
    // Flushing the writer moves its own text to the stream, and flushing the stream makes the
    // buffer and its size current. Both are needed before the text is read.
    if (out.io_error || std::fflush(out.output) != 0) report_internal_error(2026123001);
    // The stream is emptied after each piece: its text starts at the buffer.
    const long length = std::ftell(out.output);
    // The position tells how long this piece is. It must lie within the size reported by the
    // stream, or the copy below would read past the text.
    if (length < 0 || static_cast<std::size_t>(length) > early->stream_size) report_internal_error(2026123002);
    // The text is copied into the new item, so the buffer can be used again. The section in force
    // at its end is stored with it, for write_list to restore later.
    auto* written = create<tai_written_text>(std::string(early->stream_buffer, static_cast<std::size_t>(length)),
                                             back_end.last_section_type);
    std::rewind(out.output);
    // The text takes the place of the items it was made from, so the order of the list stays the
    // same around the items that were kept.
    list->link_before(written, place);
    item = place;
  }
  // The stop item is still in the list, unwritten, and the next call begins with it once more
  // items have been added.
  early->resume_item = stop;
  current_file_position = saved_position;
}

}  // namespace qxc
