// ELF objects of the internal assembler (i386 build): the sections and
// tables of a written object, local references, common symbols, the
// section names and the symbol table's info, the OS ABI byte, objects that
// read back and write again to the same bytes, and a hand-built program
// linked by the host linker and run, as object and as archive.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cpubase.h"
#include "output/assemble.h"
#include "output/ogelf.h"
#include "output/owbase.h"
#include "test_support.h"
#include "x86_object_fixture.h"

namespace qxc {
namespace {

using qxc_test::run_command;

// Reads the whole file in binary mode, so that two outputs can be compared byte for byte and
// header fields picked out at their offsets. A file that cannot be opened gives an empty string,
// which the size assertions below turn into a plain failure instead of a read past the end.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lookups are chained with &&, so the status is nonzero as soon as one of the three tools is
// missing. Tests that need the host's view of a file skip on false instead of failing.
bool have_binutils() { return run_command("command -v readelf && command -v ld && command -v objdump").exit_code == 0; }

// The helpers check a written file through readelf's text, which is independent of the reader that
// read_object uses: an error made alike in writer and reader would still show up here.
class ElfObjects : public qxc_test::X86ObjectFixture {
 protected:
  // readelf has nothing to say against the file.
  void expect_readelf_silent(const std::string& path) {
    // The listing goes to /dev/null, so output stays empty unless readelf complains elsewhere. The
    // exit code alone is not enough, because readelf can warn about a damaged table and still
    // return 0.
    const qxc_test::tcommandrun run = run_command("readelf -a -W " + path + " > /dev/null");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "") << path;
  }
  // The section names in file order.
  std::vector<std::string> section_names(const std::string& path) {
    std::vector<std::string> names;
    std::istringstream in(run_command("readelf -S -W " + path).output);
    for (std::string line; std::getline(in, line);) {
      const std::size_t open = line.find('[');
      const std::size_t close = line.find(']');
      // Section lines look like "[ 1] .text PROGBITS ...". The number may be padded with a blank,
      // so the line is split after the bracket and not by fields from its start. The heading "[Nr]
      // Name" has brackets too and is dropped by its "Nr]".
      if (open == std::string::npos || close == std::string::npos || line.find("Nr]") != std::string::npos) continue;
      std::istringstream fields(line.substr(close + 1));
      std::string name;
      fields >> name;
      // The null section at index 0 has an empty name, so the first field read for it is its type,
      // NULL; it is left out of the result.
      if (name != "NULL") names.push_back(name);
    }
    return names;
  }
  // Code with a call to a routine of another module and data.
  void emit_module_with_relocations() {
    // The code is a five-byte call and a one-byte return, six bytes in all, with a relocation in
    // the call's field because "routine" is not defined here. The data is the address of "entry"
    // and the number 7, four bytes each, which gives the size 8 of "table". Both sections
    // therefore need a relocation section.
    TAsmSymbol* routine = external("routine");
    TAsmSymbol* entry = global("entry");
    emit(code_section(), create<tai_symbol>(entry, 0, true), taicpu::create_with_symbol_operand(A_CALL, S_NO, routine),
         taicpu::create_bare(A_RET));
    emit(create<tai_section>(sec_data, shortstring(), 4, secorder_default),
         create<tai_symbol>(global("table", AT_DATA), 8, true), tai_const::new_symbol_address(entry),
         tai_const::new_int32(7));
  }
};

TEST_F(ElfObjects, AModuleWithoutRelocationsHasItsSectionsAndTheTables) {
  if (!have_binutils()) GTEST_SKIP() << "no binutils";
  emit(code_section(), create<tai_symbol>(global("entry"), 0, true), taicpu::create_bare(A_RET));
  emit(create<tai_section>(sec_bss, shortstring(), 4, secorder_default));
  emit(create<tai_datablock>(global("counter", AT_DATA), 4, true));
  const std::string path = assemble();
  expect_readelf_silent(path);
  EXPECT_EQ(section_names(path),
            (std::vector<std::string>{".text", ".bss", ".symtab", ".strtab", ".shstrtab", ".note.GNU-stack"}));
  const std::string bytes = file_bytes(path);
  ASSERT_GE(bytes.size(), 52u);
  std::uint16_t shnum = 0;
  // In a 32-bit ELF header of 52 bytes the number of section headers is the 16-bit field at offset
  // 48. It counts the null section as well, so the six names above make 7.
  std::memcpy(&shnum, bytes.data() + 48, 2);
  EXPECT_EQ(shnum, 7);
  EXPECT_EQ(bytes[7], 0);  // the OS ABI of Linux
}

TEST_F(ElfObjects, AReferenceToALocalLabelOfItsOwnSectionIsResolved) {
  if (!have_binutils()) GTEST_SKIP() << "no binutils";
  TAsmLabel* local = new_label();
  // The call occupies offsets 0 to 4 and the return offset 5, so the label lies at 6. The
  // displacement counts from the end of the call: 6 - 5 = 1, stored as 01 00 00 00.
  emit(code_section(), taicpu::create_with_symbol_operand(A_CALL, S_NO, local), taicpu::create_bare(A_RET),
       create<tai_label>(local), taicpu::create_bare(A_RET));
  const std::string path = assemble();
  expect_readelf_silent(path);
  TObjData* read = read_object(path);
  ASSERT_NE(read, nullptr);
  // Six bytes printed as two digits each with five blanks between them make the 17 characters
  // compared.
  EXPECT_EQ(qxc_test::hex_bytes(section_bytes(read, ".text")).substr(0, 17), "E8 01 00 00 00 C3");
  EXPECT_EQ(read->find_section(".text")->relocations->item_count(), 0);
  // With the reference resolved in place there is no .rel.text; what remains is .text, the three
  // tables and the note of the stack.
  EXPECT_EQ(section_names(path).size(), 5u);
  // The label is no symbol of the file.
  EXPECT_EQ(read->symbols->find_by_name(local->name_text()), nullptr);
}

TEST_F(ElfObjects, CommonSymbolsAndRelocationsAgainstThem) {
  if (!have_binutils()) GTEST_SKIP() << "no binutils";
  // Made in the object data directly: the passes do not define common
  // symbols.
  auto* data = create<TElfObjData>("common.o");
  // write_relocated_value further down stores into the current section, so one has to be created
  // before it.
  data->create_section_of_type(sec_code, "", secorder_default);
  TObjSymbol* small = data->create_symbol("small");
  small->bind = AB_COMMON;
  // The sizes are chosen for the alignment derived from them, which ELF keeps in the value field
  // of a common symbol. Size 3 is expected to give 4, and size 40 gives 32 (hexadecimal 20), not
  // the next power of two, 64.
  small->size = 3;
  TObjSymbol* large = data->create_symbol("large");
  large->bind = AB_COMMON;
  large->size = 40;
  data->write_relocated_value(0, 4, small, RELOC_ABSOLUTE);
  auto* writer = create<tobjectwriter>();
  auto* output = create<TElfObjectOutput>(writer);
  const std::string path = scratch_ + "common.o";
  output->start_object_file(path);
  output->write_object_file(data);
  // The output was built on the writer, so it is freed before it. The object data was made by this
  // test and is freed once the file is written.
  free_object(output);
  free_object(writer);
  free_object(data);
  expect_readelf_silent(path);
  const std::string symbols = run_command("readelf -s -W " + path).output;
  EXPECT_NE(symbols.find("00000004     3 NOTYPE  GLOBAL DEFAULT  COM small"), std::string::npos) << symbols;
  EXPECT_NE(symbols.find("00000020    40 NOTYPE  GLOBAL DEFAULT  COM large"), std::string::npos) << symbols;
  // The relocation names the symbol (whose value is its alignment).
  const std::string relocations = run_command("readelf -r -W " + path).output;
  EXPECT_NE(relocations.find("R_386_32               00000004   small"), std::string::npos) << relocations;
  TObjData* read = read_object(path);
  ASSERT_NE(read, nullptr);
  // Reading the object back has to recover the binding and the size 40; the alignment in the value
  // field must not be taken for an address or a size.
  auto* back = static_cast<TObjSymbol*>(read->symbols->find_by_name(shortstring("large")));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->bind, AB_COMMON);
  EXPECT_EQ(back->size, 40u);
}

TEST_F(ElfObjects, SectionNamesAndTheSymbolTable) {
  if (!have_binutils()) GTEST_SKIP() << "no binutils";
  emit_module_with_relocations();
  // A second code section item with the default name is no new section: the helper that follows
  // lands at offset 6, right behind the call and the return, although the item asks for an
  // alignment of 16.
  emit(create<tai_section>(sec_code, shortstring(), 16, secorder_default));
  emit(create<tai_symbol>(data->enter_plain_symbol_definition("helper", AB_LOCAL, AT_FUNCTION, nullptr), 0, false),
       taicpu::create_bare(A_RET));
  const std::string path = assemble();
  expect_readelf_silent(path);
  EXPECT_EQ(section_names(path), (std::vector<std::string>{".text", ".data", ".symtab", ".strtab", ".shstrtab",
                                                           ".note.GNU-stack", ".rel.text", ".rel.data"}));
  // ".rel.text" and ".text" share one string.
  TObjData* read = read_object(path);
  ASSERT_NE(read, nullptr);
  const std::string bytes = file_bytes(path);
  const std::string names = run_command("readelf -p .shstrtab -W " + path).output;
  EXPECT_NE(names.find(".rel.text"), std::string::npos);
  // ".rel" is four characters long, so the first ".text" at the end of a line must lie four
  // characters into ".rel.text". A separate ".text" string placed earlier in the table would be
  // found first and break the equation.
  EXPECT_EQ(names.find(".text\n"), names.find(".rel.text\n") + 4) << names;
  // The symbol table's info is the index of the first global symbol: the
  // null entry, the file, three section symbols (the second code section
  // item continues .text) and the local helper.
  const std::string sections = run_command("readelf -S -W " + path).output;
  const std::size_t at = sections.find(".symtab");
  ASSERT_NE(at, std::string::npos);
  // The columns are name, type, address, offset, size, entry size, flags, link, info and
  // alignment. The symbol table has no flags and readelf leaves that column blank, so info moves
  // up to index 7; the tenth field already comes from the next line.
  std::istringstream fields(sections.substr(at));
  std::string field;
  std::vector<std::string> columns;
  while (fields >> field && columns.size() < 10) columns.push_back(field);
  ASSERT_EQ(columns.size(), 10u);
  EXPECT_EQ(columns[7], "6") << sections;  // Inf
  const std::string symbols = run_command("readelf -s -W " + path).output;
  // Locals have to precede globals in an ELF symbol table. The helper is therefore entry 5 and
  // "entry" is entry 6, although "entry" was emitted first.
  EXPECT_NE(symbols.find("5: 00000006     0 FUNC    LOCAL  DEFAULT    1 helper"), std::string::npos) << symbols;
  EXPECT_NE(symbols.find("6: 00000000     0 FUNC    GLOBAL DEFAULT    1 entry"), std::string::npos) << symbols;
  EXPECT_NE(symbols.find("NOTYPE  GLOBAL DEFAULT  UND routine"), std::string::npos) << symbols;
}

TEST_F(ElfObjects, TheOsAbiByteFollowsTheTarget) {
  if (!have_binutils()) GTEST_SKIP() << "no binutils";
  const std::pair<tsystem, int> cases[] = {{system_i386_linux, 0}, {system_i386_freebsd, 9}, {system_i386_openbsd, 12}};
  for (const auto& [system, abi] : cases) {
    target_system.system = system;
    // The list still holds the code of the round before. Without emptying it, the next object
    // would contain that code as well.
    list()->free_all_items();
    emit(code_section(), taicpu::create_bare(A_RET));
    const std::string path = assemble("abi" + std::to_string(abi));
    expect_readelf_silent(path);
    const std::string bytes = file_bytes(path);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[7], abi) << system;
    // Only the Linux-like targets have the note of a stack without code.
    const std::vector<std::string> names = section_names(path);
    // Looking at the last name is enough because this code has no relocations; with relocations,
    // .rel sections would follow the note, as in the test of the section names. Both sides are
    // truth values, so the line also demands that the note is missing for OpenBSD.
    EXPECT_EQ(names.back() == ".note.GNU-stack", system != system_i386_openbsd) << system;
  }
}

TEST_F(ElfObjects, AnObjectReadBackWritesTheSameBytes) {
  if (!have_binutils()) GTEST_SKIP() << "no binutils";
  emit_module_with_relocations();
  // An uninitialized section and a local symbol join the module, so the round trip also covers a
  // section without file contents and the order of locals and globals.
  emit(create<tai_section>(sec_bss, shortstring(), 16, secorder_default),
       create<tai_datablock>(data->enter_plain_symbol_definition("buffer", AB_LOCAL, AT_DATA, nullptr), 100, false));
  const std::string path = assemble();
  TObjData* read = read_object(path);
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->executable_stack);
  auto* writer = create<tobjectwriter>();
  auto* output = create<TElfObjectOutput>(writer);
  output->start_object_file(scratch_ + "again.o");
  output->write_object_file(read);
  free_object(output);
  free_object(writer);
  expect_readelf_silent(scratch_ + "again.o");
  // The second file has another name, so equal bytes also mean that nothing in the object depends
  // on the path it is written to. Section order, string tables and symbol indexes must all survive
  // the reading.
  EXPECT_EQ(file_bytes(scratch_ + "again.o"), file_bytes(path));
}

TEST_F(ElfObjects, MalformedObjectsAreReadErrorsNamingTheFile) {
  emit_module_with_relocations();
  const std::string valid = file_bytes(assemble());
  // Gives a copy of the valid object with some bytes replaced from offset `at` on. As `valid`
  // itself stays unchanged, the cases do not influence each other.
  auto patched = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    std::string copy = valid;
    std::size_t i = at;
    for (std::uint8_t b : bytes) copy[i++] = static_cast<char>(b);
    return copy;
  };
  std::uint32_t shoff = 0;
  // The offset of the section headers is the 32-bit field at 32 of the ELF header. Each section
  // header has 40 bytes, so shoff + 100 cuts the file within the third one, and shoff + 40 + 16 is
  // the file offset field of the first section after the null one.
  std::memcpy(&shoff, valid.data() + 32, 4);
  struct Case {
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {valid.substr(0, 40), "Can't read ELF header"},
      {patched(1, {'X'}), "Illegal ELF magic"},
      {patched(4, {2}), "Wrong ELF file class (32/64 bit mismatch)"},
      {patched(5, {2}), "ELF endianness does not match target"},
      {patched(18, {62}), "ELF file is for different CPU"},
      {patched(16, {2}), "Not a relocatable or dynamic ELF file"},
      {valid.substr(0, shoff + 100), "Can't read ELF section headers"},
      {patched(50, {40}), "Invalid section-name table index"},
      // The section data of .text far beyond the end of the file.
      {patched(shoff + 40 + 16, {0x00, 0x00, 0x00, 0x70}), "Can't read object data"},
  };
  for (const Case& c : cases) {
    // The messages are cleared for each case, so that the last text examined below cannot come
    // from an earlier one.
    texts.clear();
    const std::string path = scratch_ + "bad.o";
    {
      // The stream is a temporary that closes at the end of the statement, so the bytes are on
      // disk before read_object opens the file.
      std::ofstream(path, std::ios::binary) << c.bytes;
    }
    EXPECT_EQ(read_object(path), nullptr) << c.error;
    ASSERT_FALSE(texts.empty()) << c.error;
    EXPECT_NE(texts.back().find(std::string(c.error) + " while reading " + path), std::string::npos)
        << texts.back();
  }
}

TEST_F(ElfObjects, TheReaderTakesObjectsAndSharedObjectsOfTheHostTools) {
  if (!have_binutils()) GTEST_SKIP() << "no binutils";
  {
    // One source covers what the internal assembler does not write in these tests: a comdat group,
    // a debug section and a common symbol with an explicit alignment, and no note of the stack.
    std::ofstream(scratch_ + "host.s") << "\t.text\n\t.globl entry\nentry:\n\tcall routine\n\tret\n"
                                          "\t.section .text.inline,\"axG\",@progbits,copy,comdat\n"
                                          "\t.globl copy\ncopy:\n\tret\n"
                                          "\t.section .debug_info,\"\",@progbits\n\t.long 0\n"
                                          "\t.comm block,40,32\n";
    std::ofstream(scratch_ + "so.s") << "\t.text\n\t.globl exported\n\t.type exported,@function\nexported:\n\tret\n"
                                        "\t.globl hidden_one\n\t.type hidden_one,@function\nhidden_one:\n\tret\n";
    // The version script exports one routine under VERS_1 and makes everything else local, which
    // keeps hidden_one out of the dynamic symbols although the source declares it global.
    std::ofstream(scratch_ + "v.map") << "VERS_1 { global: exported; local: *; };\n";
  }
  ASSERT_EQ(run_command("as --32 -o " + scratch_ + "host.o " + scratch_ + "host.s").exit_code, 0);
  ASSERT_EQ(run_command("as --32 -o " + scratch_ + "so.o " + scratch_ + "so.s").exit_code, 0);
  ASSERT_EQ(run_command("ld -m elf_i386 -shared -soname libmine.so.1 --version-script " + scratch_ + "v.map -o " +
                        scratch_ + "libmine.so " + scratch_ + "so.o")
                .exit_code,
            0);
  TObjData* object = read_object(scratch_ + "host.o");
  ASSERT_NE(object, nullptr);
  // No note of the stack: the stack stays executable.
  EXPECT_TRUE(object->executable_stack);
  TObjSection* debug = object->find_section(".debug_info");
  ASSERT_NE(debug, nullptr);
  EXPECT_TRUE(debug->options.contains(oso_debug));
  ASSERT_NE(object->groups, nullptr);
  ASSERT_EQ(object->groups->item_count(), 1);
  auto* group = static_cast<TObjSectionGroup*>(object->groups->item_at(0));
  EXPECT_EQ(group->name_text().view(), "copy");
  EXPECT_TRUE(group->is_comdat);
  TObjSection* inline_copy = object->find_section(".text.inline");
  ASSERT_NE(inline_copy, nullptr);
  EXPECT_EQ(inline_copy->group, group);
  auto* block = static_cast<TObjSymbol*>(object->symbols->find_by_name(shortstring("block")));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->bind, AB_COMMON);
  EXPECT_EQ(block->size, 40u);
  TObjSection* text = object->find_section(".text");
  ASSERT_EQ(text->relocations->item_count(), 1);
  auto* call = static_cast<TObjRelocation*>(text->relocations->item_at(0));
  // A relocation from a foreign object keeps the number of the file format instead of being mapped
  // to an internal kind: 2 is R_386_PC32, the pc-relative reference of a call.
  EXPECT_EQ(call->effective_type(), RELOC_RAW);
  EXPECT_EQ(call->reloc_type, 2u);
  EXPECT_EQ(call->target_name(), "routine");
  // A shared object: its name, and the symbols of a visible version.
  TObjData* shared = read_object(scratch_ + "libmine.so");
  ASSERT_NE(shared, nullptr);
  // The name comes from the soname recorded by the linker, not from the file name libmine.so.
  EXPECT_EQ(shared->name, "libmine.so.1");
  auto* exported = dynamic_cast<TVersionedObjSymbol*>(shared->symbols->find_by_name(shortstring("exported")));
  ASSERT_NE(exported, nullptr);
  ASSERT_NE(exported->version, nullptr);
  EXPECT_EQ(exported->version->name_text().view(), "VERS_1");
  EXPECT_EQ(shared->symbols->find_by_name(shortstring("hidden_one")), nullptr);
}

class ElfPrograms : public ElfObjects {
 protected:
  // _start calls a routine whose result becomes the status of the exit
  // system call; with `cut` each is a smartlink piece of its own.
  void emit_exit_program(TAsmSymbol* start, TAsmSymbol* routine, bool cut) {
    // On i386 Linux the exit system call takes its number 1 in EAX and the status in EBX. The
    // routine's result arrives in EAX, so it must be moved to EBX before EAX is loaded with 1.
    emit(code_section(), create<tai_symbol>(start, 0, true), taicpu::create_with_symbol_operand(A_CALL, S_NO, routine),
         taicpu::create_with_two_registers(A_MOV, S_L, NR_EAX, NR_EBX),
         taicpu::create_with_constant_then_register(A_MOV, S_L, 1, NR_EAX),
         taicpu::create_with_constant(A_INT, S_B, 0x80));
    // The code section item is repeated after the cut, so that the piece starting there has a
    // section for the routine.
    if (cut) emit(tai_cutobject::create_normal(), code_section());
    emit(create<tai_symbol>(routine, 0, true), taicpu::create_with_constant_then_register(A_MOV, S_L, 42, NR_EAX),
         taicpu::create_bare(A_RET));
  }
};

TEST_F(ElfPrograms, AHandBuiltProgramLinksAndRunsAsObjectAndAsArchive) {
  if (!have_binutils()) GTEST_SKIP() << "no binutils";
  emit_exit_program(global("_start"), global("answer"), false);
  const std::string object = assemble("prog");
  expect_readelf_silent(object);
  ASSERT_EQ(run_command("ld -m elf_i386 -o " + scratch_ + "prog " + object).exit_code, 0);
  EXPECT_EQ(run_command(scratch_ + "prog").exit_code, 42);
  // Smartlinked: each routine a member of the unit's archive.
  list()->free_all_items();
  // The same program again, now cut in two, so that linking it depends on the references between
  // the archive's members.
  emit_exit_program(global("_start"), global("answer"), true);
  assemble("lib", true);
  const std::string archive = scratch_ + "lib.o.a";
  const qxc_test::tcommandrun members = run_command("ar t " + archive);
  ASSERT_EQ(members.exit_code, 0) << members.output;
  EXPECT_EQ(members.output, "lib0s1.o\nlib0s2.o\n");
  // The linker takes a member from an archive when it defines a symbol that is still undefined. -u
  // makes _start such a symbol; its member in turn needs "answer" and pulls in the second one.
  ASSERT_EQ(run_command("ld -m elf_i386 -u _start -o " + scratch_ + "prog2 " + archive).exit_code, 0);
  EXPECT_EQ(run_command(scratch_ + "prog2").exit_code, 42);
}

}  // namespace
}  // namespace qxc

#endif
