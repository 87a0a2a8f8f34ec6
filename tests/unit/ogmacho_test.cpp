// i386 Mach-O objects: the section names, options and alignments, the
// values and relocations recorded for each kind of reference, and the
// objects the internal assembler "MACHO" writes, read back record by record
// (header, section records, relocation entries, symbols, the dynamic symbol
// table, the stab entries) and checked with the host's Mach-O reader.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "cpu/x86/aasmcpu.h"
#include "codegen_fixture.h"
#include "cpu/x86/cpubase.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "formats/machoutils.h"
#include "formats/ogmacho.h"
#include "link/targetdescdarwin.h"
#include "output/owbase.h"
#include "codegen_fixture.h"
#include "test_support.h"
#include "x86_object_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::run_command;
using qxc_test::shell_quoted;

// Lets TMachoReader work on a file held in memory. It keeps a reference to the bytes and no copy,
// so the vector has to outlive the reader and must not be changed while it is in use.
class tmachofilereader : public TRawReader {
  QXC_CLASS(tmachofilereader, TRawReader)

  explicit tmachofilereader(const std::vector<std::uint8_t>& bytes) : image(bytes) {}
  std::int64_t read_raw(void* buffer, std::int64_t count) override {
    // A request that runs past the end is cut short: with 100 bytes and the position at 96, asking
    // for 8 delivers 4 and returns 4, and the next call returns 0. The caller recognizes truncated
    // input by the smaller count.
    const std::int64_t left = static_cast<std::int64_t>(image.size()) - at;
    const std::int64_t n = count < left ? count : left;
    if (n <= 0) return 0;
    std::memcpy(buffer, image.data() + at, static_cast<std::size_t>(n));
    at += n;
    return n;
  }
  bool seek(std::int64_t position) override {
    // The position just behind the last byte is allowed; a read there returns 0. Anything outside
    // the image is refused and leaves the position as it was.
    if (position < 0 || position > static_cast<std::int64_t>(image.size())) return false;
    at = position;
    return true;
  }
  std::int64_t position() override { return at; }

  const std::vector<std::uint8_t>& image;
  std::int64_t at = 0;
};

// Puts the word together byte by byte, so the result does not depend on the byte order or
// alignment rules of the host. The casts come before the shifts because a byte of 0x80 or more
// shifted by 24 would not fit a signed int. There is no range check: four bytes must exist from
// `at` on.
std::uint32_t macho_le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// A written object, taken apart through the reader.
struct tmachofile {
  // The complete file. The words that the reader does not deliver as records, such as relocations
  // and the dynamic symbol table, are fetched from here by word_at.
  std::vector<std::uint8_t> bytes;
  TMachHeader header;
  TMachoSegment segment;
  std::vector<TMachoSection> sections;
  // Runs parallel to `sections`: element i holds the entries of section i, and is empty for a
  // section without relocations.
  std::vector<std::vector<TMachoRelocation>> relocations;  // words in file order, per section
  // Stays empty when the file has no such command. The tests use fields 0 to 5 for the start and
  // count of the local, defined global and undefined symbols, and 12 and 13 for the offset and
  // count of the indirect table.
  std::vector<std::uint32_t> dysymtab;                     // the 18 fields
  TMachoSymtabCommand symtab;
  // Parallel to `symbols`, with the string offset of each entry already resolved.
  std::vector<std::string> names;
  std::vector<TMachoSymbolEntry> symbols;
  // Indexes into `symbols`, one for each stub or pointer that stands for an external symbol.
  std::vector<std::uint32_t> indirect;
  std::string strings;

  // Looks a section up by its segment and section name joined with a blank, such as "__TEXT
  // __text". The result points into `sections` and is nil when there is no match.
  const TMachoSection* section(const std::string& name) const {
    for (const TMachoSection& s : sections)
      if (macho_join_section_name(s.segname.view(), s.sectname.view()) == name) return &s;
    return nullptr;
  }
  // The index counts from 0, while symbol entries and relocations number the sections from 1, so
  // the tests add 1 when they compare. An absent section gives sections.size().
  std::size_t section_index(const std::string& name) const {
    for (std::size_t i = 0; i < sections.size(); ++i)
      if (macho_join_section_name(sections[i].segname.view(), sections[i].sectname.view()) == name) return i;
    return sections.size();
  }
  // The entry of a symbol name; nil when absent.
  const TMachoSymbolEntry* symbol(const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return &symbols[i];
    return nullptr;
  }
  std::uint32_t word_at(std::size_t at) const { return macho_le32(bytes, at); }
};

// Goes through the header, the load commands in file order and then the symbol table, and gives up
// with false at the first record that cannot be read. The results are appended, so `file` should
// be fresh; after a failure it holds what was read up to then.
bool read_macho_file(const std::string& path, tmachofile& file) {
  std::ifstream in(path, std::ios::binary);
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Refers to file.bytes, which is filled just before and not touched again until the function
  // returns.
  tmachofilereader raw(file.bytes);
  TMachoReader reader(&raw, 0);
  if (!reader.read_header(file.header)) return false;
  for (std::uint32_t i = 0; i < reader.load_command_count(); ++i) {
    TMachoLoadCommand command;
    reader.load_command(i, command);
    if (command.cmd == macho_lc_segment) {
      if (!reader.segment_command(i, file.segment)) return false;
      for (std::uint32_t k = 0; k < file.segment.nsects; ++k) {
        TMachoSection section;
        if (!reader.section(i, k, section)) return false;
        file.sections.push_back(section);
        std::vector<TMachoRelocation> entries;
        // A relocation entry is two words of four bytes. They are kept raw instead of being
        // decoded, because a scattered entry divides its bits differently from a plain one.
        for (std::uint32_t r = 0; r < section.nreloc; ++r)
          entries.push_back({file.word_at(section.reloff + 8 * r), file.word_at(section.reloff + 8 * r + 4)});
        file.relocations.push_back(entries);
      }
    } else if (command.cmd == macho_lc_dysymtab) {
      // The fields follow the command's type and size, two words, hence the 8.
      for (std::uint32_t f = 0; f < 18; ++f)
        file.dysymtab.push_back(file.word_at(static_cast<std::size_t>(reader.load_command_positions[i]) + 8 + 4 * f));
    }
  }
  if (!reader.symbol_table_command(file.symtab)) return false;
  // Checked before the strings are copied, since the copy takes its start and length straight from
  // the symbol table command.
  if (file.symtab.stroff + file.symtab.strsize > file.bytes.size()) return false;
  file.strings.assign(reinterpret_cast<const char*>(file.bytes.data()) + file.symtab.stroff, file.symtab.strsize);
  for (std::uint32_t i = 0; i < file.symtab.nsyms; ++i) {
    TMachoSymbolEntry entry;
    // A symbol entry of a 32-bit Mach-O file has 12 bytes: name offset, type, section, description
    // and value.
    if (!reader.symbol_entry(file.symtab.symoff + 12 * i, entry)) return false;
    file.symbols.push_back(entry);
    // c_str() ends the name at its zero byte, or at the end of the table if the last name has
    // none. A name offset outside the table becomes "?", which makes a comparison of names fail
    // visibly.
    file.names.push_back(entry.n_strx < file.strings.size() ? std::string(file.strings.c_str() + entry.n_strx) : "?");
  }
  // Field 12 is the file offset of the indirect table and field 13 its number of words. Without
  // the dynamic symbol table command, `indirect` stays empty.
  if (file.dysymtab.size() == 18)
    for (std::uint32_t i = 0; i < file.dysymtab[13]; ++i) file.indirect.push_back(file.word_at(file.dysymtab[12] + 4 * i));
  return true;
}

// A memory operand that is just the symbol's address, with offset 0; build_module uses it to load
// a variable.
treference macho_symbol_ref(TAsmSymbol* symbol) {
  treference ref;
  make_symbol_reference(ref, symbol, 0, 1, tvolatilityset{});
  return ref;
}

// A memory operand at a register without offset, such as (%esp), which is where a called routine
// finds its return address.
treference macho_base_ref(TRegister base) {
  treference ref;
  make_base_reference(ref, base, 0, no_temp_position, 1, tvolatilityset{});
  return ref;
}

bool macho_have_tool(const std::string& name) { return run_command("command -v " + name).exit_code == 0; }

// The tests reach a file in two ways: assemble_macho runs the whole assembler on instruction
// lists, while write takes object data built by hand, for cases that are easier to set up without
// instructions. Either path returns the file name, which read_macho_file then takes apart.
class MachoObjects : public qxc_test::X86ObjectFixture {
 protected:
  // The base class goes first, so that nothing it sets up can replace the Darwin target chosen
  // after it. The debug format and the module switches are saved before this fixture changes them.
  void SetUp() override {
    X86ObjectFixture::SetUp();
    target_system = system_i386_darwin_info;
    target_assembler = i386_macho_assembler_info;
    saved_debug_ = target_debug_format;
    saved_switches_ = current_settings.module_switches;
    // Position-independent code and debug information start switched off, so the expected sections
    // and symbols do not depend on earlier settings. A test that wants stabs calls use_stabs.
    current_settings.module_switches.exclude(cs_create_pic);
    current_settings.module_switches.exclude(cs_debuginfo);
  }
  void TearDown() override {
    // The fixture's own globals are put back before the base class cleans up, in the reverse order
    // of SetUp. Tests may therefore change the debug format or the switches without restoring
    // them.
    target_debug_format = saved_debug_;
    current_settings.module_switches = saved_switches_;
    X86ObjectFixture::TearDown();
  }

  // Runs the internal assembler "MACHO" on the lists; the object's path.
  std::string assemble_macho(const std::string& name) {
    auto* assembler = create<TMachoAssembler>(target_assembler, false);
    assembler->obj_file_name = scratch_ + name;
    assembler->asm_file_name = scratch_ + name + ".s";
    assembler->smartlink_directory = scratch_;
    assembler->smartlink_prefix = shortstring(name);
    // An error in the assembler arrives as an exception. The object is freed on that way too, and
    // the exception goes on to the test.
    try {
      assembler->produce_object_file();
    } catch (...) {
      free_object(assembler);
      throw;
    }
    free_object(assembler);
    return scratch_ + name;
  }

  // Writes hand-made object data.
  std::string write(TObjData* object, const std::string& name) {
    auto* writer = create<tobjectwriter>();
    auto* output = create<TMachoObjectOutput>(writer);
    try {
      // The file is opened first and the object data written into it after that. The data is not
      // freed here; the callers keep it.
      output->start_object_file(scratch_ + name);
      output->write_object_file(object);
    } catch (...) {
      free_object(output);
      free_object(writer);
      throw;
    }
    // The output works on the writer, so it goes first, here as well as in the handler above.
    free_object(output);
    free_object(writer);
    return scratch_ + name;
  }

  // Neither host tool finds fault with the file; what objdump says of it.
  std::string host_view(const std::string& path) {
    // Without the tool the result is empty, and callers look for text in it after testing for
    // that. The expectations in this function still count when a caller ignores the result.
    if (!macho_have_tool("llvm-objdump-14")) return "";
    // Error output is merged into the listing, so that the searches for "error" and "malformed"
    // see both streams.
    const qxc_test::tcommandrun dump = run_command("llvm-objdump-14 --macho -h -r -t -d " + shell_quoted(path) + " 2>&1");
    EXPECT_EQ(dump.exit_code, 0) << dump.output;
    EXPECT_EQ(dump.output.find("error"), std::string::npos) << dump.output;
    EXPECT_EQ(dump.output.find("malformed"), std::string::npos) << dump.output;
    return dump.output;
  }

  // Sets the format as well as the switch for debug information. It has to be called before the
  // module is assembled, and TearDown undoes both.
  void use_stabs() {
    target_debug_format.id = dbg_stabs;
    current_settings.module_switches.include(cs_debuginfo);
  }

  // A module through the internal assembler: code with a call to an
  // external through its stub, references to data of another section, a
  // local label, data with addresses, and the stub with its indirect symbol.
  void build_module() {
    TAsmSymbol* routine = global("_f");
    TAsmSymbol* other = global("_g");
    TAsmSymbol* variable = global("_d", AT_DATA);
    TAsmLabel* local = new_label();
    TAsmSymbol* stub = data->enter_plain_symbol_definition(shortstring("L_ext$stub"), AB_LOCAL, AT_FUNCTION, nullptr);
    // The offsets the tests rely on: calls at 0, 5 and 10, the load of _d at 15, a return at 20,
    // the local label at 21 and _g at 22. Each call and the load take five bytes, with the address
    // field in the last four, so the fields lie at 1, 6, 11 and 16.
    emit(code_section(), create<tai_symbol>(routine, 0, true),
           taicpu::create_with_symbol_operand(A_CALL, S_NO, other),
           taicpu::create_with_symbol_operand(A_CALL, S_NO, local),
           taicpu::create_with_symbol_operand(A_CALL, S_NO, stub),
           taicpu::create_with_reference_then_register(A_MOV, S_L, macho_symbol_ref(variable), NR_EAX),
           taicpu::create_bare(A_RET), tai_label::create_for_label(local), taicpu::create_bare(A_RET),
           create<tai_symbol>(other, 0, true), taicpu::create_bare(A_RET));
    TAsmList* globals = list(al_globals);
    // Three words of data: the number 1 at offset 0, where _d is, the address of _f at 4 and that
    // of the local label at 8. The two addresses need relocations although both targets are in
    // this module, because the linker may move the text.
    globals->append_item(create<tai_section>(sec_data, shortstring(), 4, secorder_default));
    globals->append_item(create<tai_symbol>(variable, 4, true));
    globals->append_item(tai_const::new_int32(1));
    globals->append_item(tai_const::new_symbol_address(routine));
    globals->append_item(tai_const::new_symbol_address(local));
    TAsmList* imports = list(al_imports);
    imports->append_item(create<tai_section>(sec_stub, shortstring(), 4, secorder_default));
    imports->append_item(tai_symbol::start_local_symbol(stub, 0));
    // Ties the stub to the external name. "_ext" is mentioned nowhere else in the module, so its
    // symbol entry and its place in the indirect table come from this directive alone.
    imports->append_item(tai_directive::create_with_text(asd_indirect_symbol, "_ext"));
    // Five one-byte HLT instructions form the body of the stub, which gives the stub size of 5
    // found in the section record.
    for (int i = 0; i < 5; ++i) imports->append_item(taicpu::create_without_operands(A_HLT, S_NO));
  }

  tdbginfo saved_debug_{};
  tmoduleswitches saved_switches_{};
};

TEST_F(MachoObjects, SectionNamesOptionsAndAlignments) {
  struct tcase {
    TAsmSectiontype type;
    const char* suffix;
    const char* name;
  };
  // Suffixes do not make separate sections in general: "somefunc" and "x" disappear. The
  // kzr_geteipas helpers are the exception and go to the coalesced text, and for sec_user the
  // suffix is the name itself.
  const tcase cases[] = {
      {sec_code, "", "__TEXT __text"},
      {sec_code, "somefunc", "__TEXT __text"},
      {sec_code, "kzr_geteipasebx", "__TEXT __textcoal_nt"},
      {sec_code, "kzr_geteipasecx", "__TEXT __textcoal_nt"},
      {sec_user, "__SEG __mine", "__SEG __mine"},
      {sec_data, "x", "__DATA __data"},
      {sec_threadvar, "", "__DATA __data"},
      {sec_none, "", "__DATA __data"},
      {sec_heap, "", "__DATA __data"},
      {sec_rodata, "", "__DATA __const"},
      {sec_rodata_norel, "", "__TEXT __const"},
      {sec_bss, "", "__DATA __common"},
      {sec_stub, "", "__IMPORT __jump_table"},
      {sec_data_nonlazy, "", "__DATA __nl_symbol_ptr"},
      {sec_data_lazy, "", "__DATA __la_symbol_ptr"},
      {sec_init_func, "", "__DATA __mod_init_func"},
      {sec_term_func, "", "__DATA __mod_term_func"},
      {sec_stab, "", ".stabs"},
      {sec_stabstr, "", ".stabsstr"},
      {sec_debug_line, "", "__DWARF __debug_line"},
      {sec_debug_ranges, "", "__DWARF __debug_ranges"},
      {sec_kzr, "", "__TEXT .kzr"},
      {sec_objc_selector_strs, "", "__TEXT __cstring"},
      {sec_objc_string_object, "", "__OBJC __cstring"},
      {sec_objc_sup_refs, "", "__OBJC __supc_refs"},
      {sec_objc_instance_vars, "", "__OBJC __inst_vars"},
      {sec_objc_class, "", "__OBJC __class"},
      {sec_objc_message_refs, "", "__OBJC __message_refs"},
      {sec_objc_nlcatlist, "", "__OBJC __nlcatlist"},
  };
  TmachoObjData object("names.o");
  for (const tcase& c : cases) EXPECT_EQ(object.section_name_for(c.type, c.suffix, secorder_default), c.name) << c.name;

  // Objective-C class names are loaded data without the executable option, which the code section
  // has in addition.
  EXPECT_EQ(object.default_section_options(sec_objc_class_names), (TObjSectionOptions{oso_Data, oso_load}));
  EXPECT_EQ(object.default_section_options(sec_code), (TObjSectionOptions{oso_Data, oso_load, oso_executable}));
  for (auto [type, alignment] : std::vector<std::pair<TAsmSectiontype, std::int32_t>>{
           {sec_bss, 4}, {sec_stub, 4}, {sec_data_nonlazy, 4}, {sec_data_lazy, 4}, {sec_stab, 1}, {sec_stabstr, 1},
           {sec_code, 16}, {sec_data, 16}, {sec_debug_info, 1}})
    EXPECT_EQ(object.default_section_alignment(type), alignment) << type;

  // The kind follows the name; the coalesced text is aligned to 4 whatever
  // it is asked for.
  struct tkind {
    TAsmSectiontype type;
    const char* suffix;
    TMachoSectionType kind;
    std::int32_t alignment;
  };
  // The sections are created in one object, and the kind is read from what was created. The row
  // for sec_objc_class is compared by its kind alone; the others by their alignment as well.
  for (const tkind& k : {tkind{sec_stab, "", mst_Stabs, 1}, tkind{sec_stabstr, "", mst_Stabs, 1},
                         tkind{sec_debug_info, "", mst_Dwarf, 1}, tkind{sec_objc_class, "", mst_ObjC, 8},
                         tkind{sec_code, "kzr_geteipasecx", mst_Normal, 4}, tkind{sec_bss, "", mst_Normal, 4}}) {
    auto* section = static_cast<TmachoObjSection*>(object.create_section_of_type(k.type, k.suffix, secorder_default));
    EXPECT_EQ(section->macho_kind, k.kind) << section->name_text().view();
    if (k.type != sec_objc_class) {
      EXPECT_EQ(section->alignment, k.alignment) << section->name_text().view();
    }
  }
  // The object knows the section by the joined name, while the file format wants segment and
  // section name apart; both halves must come back without the blank.
  auto* coalesced = static_cast<TmachoObjSection*>(object.find_section("__TEXT __textcoal_nt"));
  EXPECT_EQ(coalesced->segname.view(), "__TEXT");
  EXPECT_EQ(coalesced->sectname.view(), "__textcoal_nt");

  // Stab sections only with the stabs format.
  for (tdbg format : {dbg_dwarf2, dbg_stabs}) {
    target_debug_format.id = format;
    // A fresh object for each format, since the format in force when create_debug_sections runs
    // decides whether the two stab sections exist.
    TmachoObjData debug("debug.o");
    debug.create_debug_sections();
    EXPECT_EQ(debug.stab_section != nullptr, format == dbg_stabs);
    EXPECT_EQ(debug.stab_string_section != nullptr, format == dbg_stabs);
  }
}

// Each kind of reference: the relocation recorded and the value stored.
TEST_F(MachoObjects, ValuesAndRelocationsOfEachReference) {
  auto* object = create<TmachoObjData>("values.o");
  // The object is handed to read_back_ and not freed in the test, so an assertion that leaves
  // early needs no cleanup here.
  read_back_.push_back(object);
  TObjSection* data = object->create_section_of_type(sec_data, "", secorder_default);
  const std::vector<std::uint8_t> zeros(8);
  object->write_bytes(zeros.data(), 8);
  // Eight bytes were written before, so _g lies at 8 of the data section, and with four more _ld
  // lies at 12. The nonzero offsets tell an address that was added from one that was left out.
  TObjSymbol* global = object->define_symbol_here("_g", AB_GLOBAL, AT_DATA);
  object->write_bytes(zeros.data(), 4);
  TObjSymbol* local_data = object->define_symbol_here("_ld", AB_LOCAL, AT_DATA);
  TObjSection* text = object->create_section_of_type(sec_code, "", secorder_default);
  object->write_bytes(zeros.data(), 6);
  // The label and _r share offset 6. They differ in binding, which shows that a relative reference
  // within the section is resolved for a global just as for a local.
  TObjSymbol* label = object->define_symbol_here("L1", AB_LOCAL, AT_LABEL);
  TObjSymbol* routine = object->define_symbol_here("_r", AB_GLOBAL, AT_FUNCTION);
  object->write_bytes(zeros.data(), 2);
  TObjSymbol* outside = object->create_symbol("_ext");
  TObjSymbol* stub = object->create_symbol("L_ext$stub");
  stub->bind = AB_LOCAL;
  stub->symbol_type = AT_FUNCTION;
  // Makes the symbol a stub for _ext. It has a local binding but no definition, so a reference to
  // it has to keep the symbol.
  stub->indirect_symbol = outside;

  struct tcase {
    const char* what;
    TObjSymbol* target;
    TObjRelocationType type;
    std::int64_t value;
    // A relative value counts from the end of its field. The first case has its field at 8, which
    // ends at 12, so the label at 6 gives -6. An external has no address yet, so its field at 32
    // stores just -36. An absolute reference to _g adds its offset 8 to the given 4, while one to
    // the local _ld keeps the given 2 and leaves the rest to the symbol.
    std::int32_t stored;          // the value in the section
    // Both pointers nil means that the value was resolved in place: that holds for targets in the
    // same section and for a plain number without a symbol.
    TObjSymbol* reloc_symbol;     // the relocation recorded: a symbol ...
    TObjSection* reloc_section;   // ... or a section; neither: none
  };
  // Field offsets in the text: 8, 12, 16, ... (each case writes 4 bytes).
  const tcase cases[] = {
      {"a local label of the section, relative", label, RELOC_RELATIVE, 0, 6 - 12, nullptr, nullptr},
      {"a global of the section, relative", routine, RELOC_RELATIVE, 0, 6 - 16, nullptr, nullptr},
      {"a global of another section, absolute", global, RELOC_ABSOLUTE, 4, 8 + 4, nullptr, data},
      {"a global of another section, relative", global, RELOC_RELATIVE, 0, 8 - 24, nullptr, data},
      {"a local of another section, absolute", local_data, RELOC_ABSOLUTE, 2, 2, local_data, nullptr},
      {"an external, absolute", outside, RELOC_ABSOLUTE, 3, 3, outside, nullptr},
      {"an external, relative", outside, RELOC_RELATIVE, 0, -36, outside, nullptr},
      {"a stub, relative", stub, RELOC_RELATIVE, 0, -40, stub, nullptr},
      {"a pair", global, RELOC_PIC_PAIR, 6, 6, global, nullptr},
      {"no symbol", nullptr, RELOC_ABSOLUTE, 0x1234, 0x1234, nullptr, nullptr},
  };
  // Counts on through the cases, because the relocations of all of them collect in the one text
  // section.
  std::int32_t expected_relocations = 0;
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // Writing appends to the section, so its size before the call is the offset of the new field.
    const std::uint64_t at = text->size;
    object->write_relocated_value(c.value, 4, c.target, c.type);
    std::vector<std::uint8_t> bytes(4);
    text->data->seek_to(static_cast<std::uint32_t>(at));
    text->data->read_bytes(bytes.data(), 4);
    EXPECT_EQ(static_cast<std::int32_t>(macho_le32(bytes, 0)), c.stored);
    if (c.reloc_symbol == nullptr && c.reloc_section == nullptr) {
      // An unchanged count proves that no entry was recorded for a value that is already final.
      EXPECT_EQ(text->relocations->item_count(), expected_relocations);
      continue;
    }
    ASSERT_EQ(text->relocations->item_count(), ++expected_relocations);
    auto* relocation = static_cast<TObjRelocation*>(text->relocations->last_pointer());
    EXPECT_EQ(relocation->data_offset, at);
    EXPECT_EQ(relocation->symbol, c.reloc_symbol);
    // A relocation names either a symbol or a section, so the section must be nil when a symbol is
    // expected.
    EXPECT_EQ(relocation->section, c.reloc_symbol != nullptr ? nullptr : c.reloc_section);
    EXPECT_EQ(relocation->effective_type(), c.type);
  }

  // In the stab section the value is the symbol's address and the symbol is
  // kept; in a DWARF section the relocation is against the section.
  target_debug_format.id = dbg_stabs;
  object->create_debug_sections();
  object->set_current_section(object->stab_section);
  // The given 99 does not reach the section: what is stored is 6, the offset of _r in the text.
  object->write_relocated_value(99, 4, routine, RELOC_ABSOLUTE);
  ASSERT_EQ(object->stab_section->relocations->item_count(), 1);
  EXPECT_EQ(static_cast<TObjRelocation*>(object->stab_section->relocations->item_at(0))->symbol, routine);
  EXPECT_EQ(qxc_test::hex_bytes(section_bytes(object, ".stabs")), "06 00 00 00");
  TObjSection* dwarf = object->create_section_of_type(sec_debug_info, "", secorder_default);
  // The 99 is dropped here too. The field holds 8, the offset of _g, and the section it belongs to
  // is named by the relocation.
  object->write_relocated_value(99, 4, global, RELOC_ABSOLUTE);
  ASSERT_EQ(dwarf->relocations->item_count(), 1);
  EXPECT_EQ(static_cast<TObjRelocation*>(dwarf->relocations->item_at(0))->section, data);
  EXPECT_EQ(qxc_test::hex_bytes(section_bytes(object, "__DWARF __debug_info")), "08 00 00 00");
  // A value against a section at the section's end: absolute as given, a
  // pc-relative one from the end of its field; nothing else.
  const std::uint64_t end = text->size;
  text->add_section_relocation(data, 4, 4, RELOC_ABSOLUTE);
  // Every call also appends the four-byte field it describes. The second field starts at 52 and
  // ends at 56, so the relative value stored is 4 - 56 = -52.
  text->add_section_relocation(data, 4, 4, RELOC_RELATIVE);
  std::vector<std::uint8_t> tail(8);
  text->data->seek_to(static_cast<std::uint32_t>(end));
  text->data->read_bytes(tail.data(), 8);
  EXPECT_EQ(static_cast<std::int32_t>(macho_le32(tail, 0)), 4);
  EXPECT_EQ(static_cast<std::int32_t>(macho_le32(tail, 4)), 4 - static_cast<std::int32_t>(end + 8));
  auto* last = static_cast<TObjRelocation*>(text->relocations->last_pointer());
  EXPECT_EQ(last->section, data);
  EXPECT_EQ(last->data_offset, end + 4);
  EXPECT_EQ(last->effective_type(), RELOC_RELATIVE);
  // Section relocations other than absolute and relative ones are refused with an internal error,
  // as the RVA kind shows.
  EXPECT_EQ(internal_error_of([&] { text->add_section_relocation(data, 0, 4, RELOC_RVA); }), 2012062401);
  // A value needs a section to go to; without a current one the call must stop with an internal
  // error and write nothing.
  object->current_section = nullptr;
  EXPECT_EQ(internal_error_of([&] { object->write_relocated_value(0, 4, nullptr, RELOC_ABSOLUTE); }), 2026122940);
}

TEST_F(MachoObjects, AModuleRecordByRecord) {
  build_module();
  const std::string path = assemble_macho("module.o");
  tmachofile file;
  // Prints the messages of the assembler when the file cannot be read, as they usually tell the
  // cause.
  ASSERT_TRUE(read_macho_file(path, file)) << message_numbers();
  // Processor type 7 and subtype 3 are the Mach-O numbers for a general i386, and file type 1 is a
  // relocatable object.
  EXPECT_EQ(file.header.cputype, 7);
  EXPECT_EQ(file.header.cpusubtype, 3);
  EXPECT_EQ(file.header.filetype, 1u);
  EXPECT_EQ(file.header.ncmds, 3u);
  // The three commands are one segment command of 56 bytes with 68 more for each of its three
  // sections, the symbol table command of 24 and the dynamic symbol table command of 80: 364 bytes
  // in all.
  EXPECT_EQ(file.header.sizeofcmds, 3 * 68u + 56 + 24 + 80);
  ASSERT_EQ(file.sections.size(), 3u);
  const TMachoSection& text = *file.section("__TEXT __text");
  const TMachoSection& data_section = *file.section("__DATA __data");
  const TMachoSection& stubs = *file.section("__IMPORT __jump_table");
  EXPECT_EQ(text.flags, 0x80000400u);
  // Mach-O records the alignment as a power of two, so 4 means 16 bytes. The line after it checks
  // that the file offset follows the same alignment.
  EXPECT_EQ(text.align, 4u);
  EXPECT_EQ(text.offset % 16, 0u);
  // The low byte 8 marks a section of symbol stubs. For such a section the record also tells where
  // its entries start in the indirect table and how long one stub is, which the two lines below
  // check.
  EXPECT_EQ(stubs.flags, 0x04000408u);
  EXPECT_EQ(stubs.indirect_index, 0);
  EXPECT_EQ(stubs.stub_size, 5);
  // The segment spans every section at its aligned address.
  for (const TMachoSection& s : file.sections) EXPECT_LE(s.addr + s.size, file.segment.vmsize);
  // The single segment of an object starts in the file with its first section, here the text.
  EXPECT_EQ(file.segment.fileoff, text.offset);
  EXPECT_EQ(file.segment.maxprot, 7);

  // Code: call _g (same section: no entry), call .L (no entry), call
  // stub (entry 1), movl _d (entry 2); listed in reverse order.
  const std::size_t text_index = file.section_index("__TEXT __text");
  ASSERT_EQ(file.relocations[text_index].size(), 2u);
  const TMachoRelocation& mov = file.relocations[text_index][0];
  const TMachoRelocation& call = file.relocations[text_index][1];
  EXPECT_EQ(mov.first, 16u);
  // The second word holds everything but the address, so 0 is passed for the address and the first
  // word is compared on its own. The entry is not extern, so the number in it is that of a
  // section, counted from 1.
  EXPECT_EQ(mov.second, macho_pack_relocation(0, file.section_index("__DATA __data") + 1, 0, ril_long, false, false).second);
  EXPECT_EQ(call.first, 11u);
  EXPECT_EQ(call.second,
            macho_pack_relocation(0, file.section_index("__IMPORT __jump_table") + 1, 0, ril_long, true, false).second);
  // The stored values are the final ones: distances and addresses.
  auto text_word = [&](std::uint32_t at) { return static_cast<std::int32_t>(file.word_at(text.offset + at)); };
  // The field of the first call covers offsets 1 to 4, so the distance counts from 5 and comes to
  // 17. For the label it is 21 - 10 = 11, and the stub is reached by its address less 15, the end
  // of the third call.
  EXPECT_EQ(text_word(1), 22 - 5);                                          // _g at 22
  EXPECT_EQ(text_word(6), 21 - 10);                                         // the label at 21
  EXPECT_EQ(text_word(11), static_cast<std::int32_t>(stubs.addr) - 15);     // the stub
  EXPECT_EQ(text_word(16), static_cast<std::int32_t>(data_section.addr));   // _d
  // Data: _d, then the addresses of _f and of the label, entries against
  // the text section.
  const std::size_t data_index = file.section_index("__DATA __data");
  ASSERT_EQ(file.relocations[data_index].size(), 2u);
  EXPECT_EQ(file.relocations[data_index][0].first, 8u);
  EXPECT_EQ(file.relocations[data_index][1].first, 4u);
  // The stored words are complete addresses, the start of the text section plus the offset of the
  // symbol. The relocation has to name just the section that could move.
  EXPECT_EQ(file.word_at(data_section.offset + 4), text.addr + 0);
  EXPECT_EQ(file.word_at(data_section.offset + 8), text.addr + 21);
  for (const TMachoRelocation& r : file.relocations[data_index])
    EXPECT_EQ(r.second, macho_pack_relocation(0, text_index + 1, 0, ril_long, false, false).second);

  // Symbols: the defined globals, then the undefined one; the stub and the
  // label are not entered; the indirect entry names the external.
  EXPECT_EQ(file.names, (std::vector<std::string>{"_f", "_g", "_d", "_ext"}));
  // Type 0x0F combines "defined in a section" with "external". The description 0x20 on the
  // function asks the linker not to strip it as dead code; the variable does not get it.
  EXPECT_EQ(file.symbol("_f")->n_type, 0x0F);
  EXPECT_EQ(file.symbol("_f")->n_desc, 0x20);
  EXPECT_EQ(file.symbol("_d")->n_type, 0x0F);
  EXPECT_EQ(file.symbol("_d")->n_desc, 0);
  EXPECT_EQ(file.symbol("_d")->n_sect, data_index + 1);
  EXPECT_EQ(file.symbol("_g")->n_value, 22u);
  // Type 1 is an external symbol without a definition.
  EXPECT_EQ(file.symbol("_ext")->n_type, 1);
  // Referenced through its stub only: lazily bound.
  EXPECT_EQ(file.symbol("_ext")->n_desc, 1);
  // The table starts with a zero byte, so name offset 0 stands for an empty name and the first
  // real name begins at 1.
  EXPECT_EQ(file.strings.substr(0, 4), std::string("\0_f\0", 4));
  // No locals, three defined globals from index 0 and one undefined symbol from index 3. Field 12
  // is compared with itself because it is a file offset that depends on the layout; the indirect
  // table read through it is checked next.
  EXPECT_EQ(file.dysymtab, (std::vector<std::uint32_t>{0, 0, 0, 3, 3, 1, 0, 0, 0, 0, 0, 0, file.dysymtab[12], 1, 0,
                                                       0, 0, 0}));
  // The entry is the index of _ext among the symbols: the stub leads the linker to the external
  // without an entry of its own.
  EXPECT_EQ(file.indirect, (std::vector<std::uint32_t>{3}));

  const std::string view = host_view(path);
  if (!view.empty()) {
    EXPECT_NE(view.find("symbol stub for: _ext"), std::string::npos) << view;
    EXPECT_NE(view.find("calll\t_g"), std::string::npos) << view;
  }
}

// The cases of the writer that decide the symbol table and the entries.
TEST_F(MachoObjects, TheWritersCases) {
  struct tcase {
    const char* what;
    // Fills the object data; `check` then looks at the file written from it. Keeping both in one
    // row lets the loop at the end do the writing and reading alike for each case.
    std::function<void(TmachoObjData&)> build;
    std::function<void(const tmachofile&)> check;
  };
  // The build functions capture this vector by reference, so it is declared before the cases and
  // lives until the last has run. Its 16 bytes cover the longest write from it, which is 8.
  const std::vector<std::uint8_t> zeros(16);
  const tcase cases[] = {
      {"only undefined symbols: nothing defined, the undefined after the locals",
       [&](TmachoObjData& o) {
         o.create_section_of_type(sec_code, "", secorder_default);
         o.write_relocated_value(0, 4, o.create_symbol("_a"), RELOC_ABSOLUTE);
         o.write_relocated_value(0, 4, o.create_symbol("_b"), RELOC_RELATIVE);
       },
       [](const tmachofile& f) {
         EXPECT_EQ(f.dysymtab[3], 0u);   // nextdefsym
         EXPECT_EQ(f.dysymtab[4], f.dysymtab[1]);  // iundefsym = nlocalsym
         EXPECT_EQ(f.dysymtab[5], 2u);
         // No stabs: one zero byte, then the names.
         EXPECT_EQ(f.strings.substr(0, 7), std::string("\0_a\0_b\0", 7));
         EXPECT_EQ(f.dysymtab[1], 0u);
         ASSERT_EQ(f.relocations[0].size(), 2u);
         // Extern entries with the symbol indexes, the relative one first.
         EXPECT_EQ(f.relocations[0][0].second, macho_pack_relocation(0, 1, 0, ril_long, true, true).second);
         EXPECT_EQ(f.relocations[0][1].second, macho_pack_relocation(0, 0, 0, ril_long, false, true).second);
         // The relative field is the second one, at offset 4, so it ends at 8. With the target
         // unknown, the stored value is 0 - 8.
         EXPECT_EQ(static_cast<std::int32_t>(f.word_at(f.sections[0].offset + 4)), -8);
       }},
      {"a section of zero size has no file offset",
       [&](TmachoObjData& o) {
         o.create_section_of_type(sec_code, "", secorder_default);
         o.write_bytes(zeros.data(), 3);
         o.create_section_of_type(sec_rodata, "", secorder_default);
         o.create_section_of_type(sec_bss, "", secorder_default);
         // alloc reserves 12 bytes without supplying contents, so the section has a size but
         // nothing to place in the file.
         o.alloc(12);
       },
       [](const tmachofile& f) {
         ASSERT_EQ(f.sections.size(), 3u);
         EXPECT_NE(f.sections[0].offset, 0u);
         EXPECT_EQ(f.sections[1].offset, 0u);
         EXPECT_EQ(f.sections[1].size, 0u);
         EXPECT_EQ(f.sections[2].offset, 0u);  // zero fill
         EXPECT_EQ(f.sections[2].size, 12u);
         // Type 1 is a zero-fill section. Its size counts towards the addresses in the segment but
         // not towards the file.
         EXPECT_EQ(f.sections[2].flags, 1u);
       }},
      {"a pair counts twice and is written scattered",
       [&](TmachoObjData& o) {
         o.create_section_of_type(sec_code, "", secorder_default);
         // Five bytes place Lpicbase at 5, and two more put the first field at 7 and the second at
         // 11.
         o.write_bytes(zeros.data(), 5);
         o.define_symbol_here("Lpicbase", AB_LOCAL, AT_LABEL);
         o.write_bytes(zeros.data(), 2);
         o.create_section_of_type(sec_data_nonlazy, "", secorder_default);
         // The pointer lies at 0 of its section and _shared at 4, so the two targets can be told
         // apart by address.
         TObjSymbol* pointer = o.define_symbol_here("L_x$non_lazy_ptr", AB_LOCAL, AT_DATA);
         o.write_bytes(zeros.data(), 4);
         TObjSymbol* shared = o.define_symbol_here("_shared", AB_GLOBAL, AT_DATA);
         o.write_bytes(zeros.data(), 4);
         // Creating the pointer section made it the current one; without going back to the text,
         // the two pairs would be written there.
         o.set_current_section(o.find_section("__TEXT __text"));
         // The value passed is 5, the offset of Lpicbase. It is the base subtracted from the
         // target and returns as the value of each pair entry.
         o.write_relocated_value(5, 4, pointer, RELOC_PIC_PAIR);
         o.write_relocated_value(5, 4, shared, RELOC_PIC_PAIR);
       },
       [](const tmachofile& f) {
         const TMachoSection& text = f.sections[0];
         const TMachoSection& pointers = f.sections[1];
         ASSERT_EQ(text.nreloc, 4u);
         ASSERT_EQ(f.relocations[0].size(), 4u);
         // Reverse order: the global (type 2) first, then the local (type 4),
         // each followed by its pair (type 1) holding the base.
         EXPECT_EQ(f.relocations[0][0].first, 0xA2000000u | 11);
         EXPECT_EQ(f.relocations[0][0].second, pointers.addr + 4);
         EXPECT_EQ(f.relocations[0][1].first, 0xA1000000u);
         EXPECT_EQ(f.relocations[0][1].second, 5u);
         EXPECT_EQ(f.relocations[0][2].first, 0xA4000000u | 7);
         EXPECT_EQ(f.relocations[0][2].second, pointers.addr);
         EXPECT_EQ(f.relocations[0][3].second, 5u);
         // The field holds the distance from the base.
         EXPECT_EQ(f.word_at(text.offset + 7), pointers.addr - 5);
         EXPECT_EQ(pointers.flags, 6u);
       }},
      {"a stab of a place in a section gets the section and its address",
       [&](TmachoObjData& o) {
         // This stays in force for the case after it and is put back by TearDown.
         target_debug_format.id = dbg_stabs;
         o.create_debug_sections();
         o.create_section_of_type(sec_code, "", secorder_default);
         o.write_bytes(zeros.data(), 3);
         // The data section comes after the text and is thus number 2. Its address is not 0, so a
         // stab that got no address could not pass for a correct one.
         TObjSection* d = o.create_section_of_type(sec_data, "", secorder_default);
         o.write_bytes(zeros.data(), 8);
         o.stab_section->write_zeros(12);  // the header entry
         // The first eight bytes of a stab of twelve: the name offset, the type 38, another byte
         // and the description. The value in the last four bytes is appended by
         // add_section_relocation.
         const std::uint8_t entry[8] = {0, 0, 0, 0, 38, 0, 0, 0};
         o.stab_section->write_data(entry, 8);
         o.stab_section->add_section_relocation(d, 4, 4, RELOC_ABSOLUTE);
       },
       [](const tmachofile& f) {
         ASSERT_EQ(f.sections.size(), 2u);
         ASSERT_GE(f.symbols.size(), 1u);
         // A single local symbol: the header entry at the front of the stab section does not
         // become a symbol.
         EXPECT_EQ(f.dysymtab[1], 1u);
         EXPECT_EQ(f.symbols[0].n_type, 38);
         EXPECT_EQ(f.symbols[0].n_sect, 2);
         EXPECT_EQ(f.symbols[0].n_value, f.sections[1].addr + 4);
         EXPECT_NE(f.sections[1].addr, 0u);
       }},
      {"relocations of a section in the reverse of their order",
       [&](TmachoObjData& o) {
         o.create_section_of_type(sec_code, "", secorder_default);
         for (const char* name : {"_one", "_two", "_three"}) o.write_relocated_value(0, 4, o.create_symbol(name), RELOC_ABSOLUTE);
       },
       [](const tmachofile& f) {
         ASSERT_EQ(f.relocations[0].size(), 3u);
         for (std::uint32_t i = 0; i < 3; ++i) {
           // The fields were written at 0, 4 and 8 and are listed as 8, 4 and 0, so for i = 1 the
           // offset is 8 - 4 = 4. The low 24 bits of the second word give the symbol's index,
           // which runs down from 2 in step.
           EXPECT_EQ(f.relocations[0][i].first, 8 - 4 * i);
           EXPECT_EQ(f.relocations[0][i].second & 0xFFFFFFu, 2 - i);
         }
       }},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets new object data, while the file name is reused and the file overwritten, so
    // it must be read before the next round.
    auto* object = create<TmachoObjData>("case.o");
    read_back_.push_back(object);
    c.build(*object);
    tmachofile file;
    ASSERT_TRUE(read_macho_file(write(object, "case.o"), file));
    c.check(file);
    // The returned text is not needed; the call is made for the expectations inside host_view.
    host_view(scratch_ + "case.o");
  }
}

// Calls to the two helpers of position-independent code: their own
// coalesced section, extern entries, and symbols of their own though they
// are local.
TEST_F(MachoObjects, TheProgramCounterHelpers) {
  TAsmSymbol* routine = global("_f");
  TAsmSymbol* ebx = data->enter_plain_symbol_definition(shortstring("kzr_geteipasebx"), AB_LOCAL, AT_FUNCTION, nullptr);
  TAsmSymbol* ecx = data->enter_plain_symbol_definition(shortstring("kzr_geteipasecx"), AB_LOCAL, AT_FUNCTION, nullptr);
  emit(code_section(), create<tai_symbol>(routine, 0, true), taicpu::create_with_symbol_operand(A_CALL, S_NO, ebx),
       taicpu::create_with_symbol_operand(A_CALL, S_NO, ecx), taicpu::create_bare(A_RET));
  TAsmList* helpers = list(al_procedures);
  // The helpers are in another list than the code that calls them. Their two section items carry
  // different suffixes but lead to the same coalesced section.
  helpers->append_item(code_section("kzr_geteipasebx"));
  helpers->append_item(tai_symbol::start_local_symbol(ebx, 0));
  // On entry the top of the stack holds the return address, which is the address of the
  // instruction after the call. Loading it into a register gives the caller its own position.
  helpers->append_item(taicpu::create_with_reference_then_register(A_MOV, S_L, macho_base_ref(NR_ESP), NR_EBX));
  helpers->append_item(taicpu::create_bare(A_RET));
  helpers->append_item(code_section("kzr_geteipasecx"));
  helpers->append_item(tai_symbol::start_local_symbol(ecx, 0));
  helpers->append_item(taicpu::create_with_reference_then_register(A_MOV, S_L, macho_base_ref(NR_ESP), NR_ECX));
  helpers->append_item(taicpu::create_bare(A_RET));
  const std::string path = assemble_macho("geteip.o");
  tmachofile file;
  ASSERT_TRUE(read_macho_file(path, file)) << message_numbers();
  const TMachoSection* coalesced = file.section("__TEXT __textcoal_nt");
  ASSERT_NE(coalesced, nullptr);
  // The low byte 0x0B marks a coalesced section, where the linker keeps one of several equal
  // definitions. The other bits tell that it holds instructions.
  EXPECT_EQ(coalesced->flags, 0x8000040Bu);
  // 2 stands for an alignment of 4 bytes, less than the 16 of ordinary text.
  EXPECT_EQ(coalesced->align, 2u);
  EXPECT_EQ(file.names, (std::vector<std::string>{"_f", "kzr_geteipasebx", "kzr_geteipasecx"}));
  for (const char* name : {"kzr_geteipasebx", "kzr_geteipasecx"}) {
    SCOPED_TRACE(name);
    const TMachoSymbolEntry* entry = file.symbol(name);
    ASSERT_NE(entry, nullptr);
    // Type 0x1F is a defined external symbol that is private to the linked image, and the
    // description 0x80 marks a weak definition. Together they let the linker merge the copies of
    // several objects without exporting the helper.
    EXPECT_EQ(entry->n_type, 0x1F);
    EXPECT_EQ(entry->n_desc, 0x80);
    EXPECT_EQ(entry->n_sect, file.section_index("__TEXT __textcoal_nt") + 1);
  }
  // Both calls: extern, pc-relative, against the helpers' indexes; the
  // fields hold minus the end of the field.
  const std::size_t text = file.section_index("__TEXT __text");
  ASSERT_EQ(file.relocations[text].size(), 2u);
  EXPECT_EQ(file.relocations[text][0].first, 6u);
  // The later call comes first in the table and names symbol 2, kzr_geteipasecx; the earlier one
  // names symbol 1. The numbers are symbol indexes counted from 0 because the entries are extern.
  EXPECT_EQ(file.relocations[text][0].second, macho_pack_relocation(0, 2, 0, ril_long, true, true).second);
  EXPECT_EQ(file.relocations[text][1].first, 1u);
  EXPECT_EQ(file.relocations[text][1].second, macho_pack_relocation(0, 1, 0, ril_long, true, true).second);
  // The first field ends at 5 and the second at 10. The helper's address is left out of the stored
  // value, as the linker adds it through the symbol.
  EXPECT_EQ(static_cast<std::int32_t>(file.word_at(file.sections[text].offset + 1)), -5);
  EXPECT_EQ(static_cast<std::int32_t>(file.word_at(file.sections[text].offset + 6)), -10);
  const std::string view = host_view(path);
  if (!view.empty()) {
    EXPECT_NE(view.find("calll\tkzr_geteipasecx"), std::string::npos) << view;
  }
}

// With stabs the stab entries come first and count among the locals; the
// routine stabs give line and block stabs their section and address.
TEST_F(MachoObjects, StabEntriesComeFirst) {
  use_stabs();
  TAsmSymbol* routine = global("_f");
  TAsmSymbol* variable = global("_v", AT_DATA);
  // A NOP in front puts _f at 1 instead of 0, so that values counted from the routine differ from
  // values counted from the section.
  emit(code_section(), taicpu::create_bare(A_NOP), create<tai_symbol>(routine, 0, true), taicpu::create_bare(A_NOP),
       taicpu::create_bare(A_RET));
  TAsmList* stabs = list(al_stabs);
  // The text lists name, type, a spare field, description and value. This stab opens the routine;
  // the values of the line and block stabs after it count from its start until the one with an
  // empty name closes it.
  stabs->append_item(tai_stab::create_with_text(stab_stabs, "\"f:F1\",36,0,3,_f"));
  stabs->append_item(tai_stab::create_with_text(stab_stabn, "68,0,4,1"));
  stabs->append_item(tai_stab::create_with_text(stab_stabn, "192,0,0,0"));
  stabs->append_item(tai_stab::create_with_text(stab_stabn, "224,0,0,2"));
  // The closing stab of the routine: its value 2 is the length of _f, one NOP and one return, and
  // no address. It must come out unchanged and with section 0.
  stabs->append_item(tai_stab::create_with_text(stab_stabs, "\"\",36,0,0,2"));
  stabs->append_item(tai_stab::create_with_text(stab_stabs, "\"v:G1\",32,0,0,_v"));
  stabs->append_item(tai_stab::create_with_text(stab_stabs, "\"\",102,0,0,0"));
  TAsmList* globals = list(al_globals);
  globals->append_item(create<tai_section>(sec_data, shortstring(), 4, secorder_default));
  globals->append_item(create<tai_symbol>(variable, 4, true));
  globals->append_item(tai_const::new_int32(7));
  const std::string path = assemble_macho("stabs.o");
  tmachofile file;
  ASSERT_TRUE(read_macho_file(path, file)) << message_numbers();
  // Neither stab section is a section of the file.
  ASSERT_EQ(file.sections.size(), 2u);
  EXPECT_EQ(file.section(".stabs"), nullptr);
  // Seven stab entries and the two globals _f and _v.
  ASSERT_EQ(file.symbols.size(), 9u);
  EXPECT_EQ(file.dysymtab[1], 7u);  // nlocalsym: the stab entries
  EXPECT_EQ(file.dysymtab[2], 7u);
  EXPECT_EQ(file.dysymtab[3], 2u);
  // Section numbers count from 1 and take one byte in a symbol entry, hence the addition and the
  // cast.
  const std::uint8_t text_number = static_cast<std::uint8_t>(file.section_index("__TEXT __text") + 1);
  const std::uint8_t data_number = static_cast<std::uint8_t>(file.section_index("__DATA __data") + 1);
  struct tstab {
    const char* name;
    std::uint8_t type;
    std::uint8_t sect;
    std::uint64_t value;
  };
  const TMachoSection& data_section = *file.section("__DATA __data");
  // The line stab with value 1 becomes 1 + 1 = 2 and the closing block stab with value 2 becomes
  // 3, since _f starts at 1. The stab of the variable gets the number of the data section and its
  // address there.
  const tstab expected[] = {
      {"f:F1", 36, text_number, 1},                  // the routine at 1
      {"", 68, text_number, 1 + 1},                  // line 4 one byte in
      {"", 192, text_number, 1},
      {"", 224, text_number, 1 + 2},
      {"", 36, 0, 2},                                // the end: no start any more
      {"v:G1", 32, data_number, data_section.addr},
      {"", 102, 0, 0},
  };
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(file.names[i], expected[i].name);
    EXPECT_EQ(file.symbols[i].n_type, expected[i].type);
    EXPECT_EQ(file.symbols[i].n_sect, expected[i].sect);
    EXPECT_EQ(file.symbols[i].n_value, expected[i].value);
  }
  // The empty source stab names the end of the stab strings.
  EXPECT_NE(file.symbols[6].n_strx, 0u);
  EXPECT_EQ(file.names[7], "_f");
  EXPECT_EQ(file.names[8], "_v");
  // Relocations against the symbols count past the stab entries.
  EXPECT_EQ(file.symbol("_f")->n_value, 1u);
  if (macho_have_tool("llvm-nm-14")) {
    const std::string nm = run_command("llvm-nm-14 -a " + shell_quoted(path)).output;
    // The stab of the routine has to be listed before its ordinary symbol. If " FUN " were
    // missing, the search would return the largest position and the comparison would fail as well.
    EXPECT_LT(nm.find(" FUN "), nm.find(" T _f")) << nm;
    EXPECT_NE(nm.find(" GSYM "), std::string::npos) << nm;
    EXPECT_NE(nm.find(" SLINE "), std::string::npos) << nm;
  }
}

TEST_F(MachoObjects, TheAssemblerIsRegisteredForTheDarwinTargets) {
  // Checks the description of the assembler itself and writes no object: its id and name, the two
  // i386 targets it is offered for, and that it produces binary files.
  EXPECT_EQ(i386_macho_assembler_info.id, as_i386_macho);
  EXPECT_EQ(i386_macho_assembler_info.id_text.view(), "MACHO");
  EXPECT_TRUE(i386_macho_assembler_info.supported_targets.contains(system_i386_darwin));
  EXPECT_TRUE(i386_macho_assembler_info.supported_targets.contains(system_i386_iphonesim));
  EXPECT_TRUE(i386_macho_assembler_info.flags.contains(af_outputbinary));
  // The flag must be absent because line and block stabs reach this assembler as distances from
  // the start of their routine, as the stab test passes them.
  EXPECT_FALSE(i386_macho_assembler_info.flags.contains(af_stabs_use_function_absolute_addresses));
}

}  // namespace
}  // namespace qxc

#endif
