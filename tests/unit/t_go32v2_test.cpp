// Tests of the GO32 V2 linkers: the internal link script and a whole
// program linked internally from go32 COFF objects, the GNU ld script and
// response file with the ld run as the recording tool runner sees it, the
// C library's place in both, and names that neither file can hold.
#if defined(QXC_CPU_I386)
#include "targets/t_go32v2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "formats/ogcoff.h"
#include "formats/ogcoff_exe.h"
#include "link_session_fixture.h"
#include "output/owbase.h"
#include "recording_tool_runner.h"
#include "targets/targetdescgo32v2.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using tgo32internalsession = tlinksession<TInternalLinkerGo32v2>;
using tgo32externalsession = tlinksession<TExternalLinkerGo32v2>;
using Go32v2Linker = LinkerTest;

// Copies the linker's script out of its linked list, in order, so that tests can compare it as
// plain lines. The cast is needed because an item's next pointer has the type of the list's base
// item.
std::vector<std::string> go32_script_lines(TInternalLinker& linker) {
  std::vector<std::string> lines;
  for (TCmdStrListItem* item = linker.link_script->first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next))
    lines.push_back(item->str);
  return lines;
}

// The internal script after the inputs.
const std::vector<std::string> go32_internal_layout_golden = {
    "ENTRYNAME start", "HEADER", "EXESECTION .text", "  OBJSECTION  .text*", "  SYMBOL etext", "  PROVIDE _etext",
    "ENDEXESECTION", "EXESECTION .data", "  SYMBOL djgpp_first_ctor", "  OBJSECTION .ctors.*", "  OBJSECTION .ctor",
    "  OBJSECTION .ctors", "  SYMBOL djgpp_last_ctor", "  SYMBOL djgpp_first_dtor", "  OBJSECTION .dtors.*",
    "  OBJSECTION .dtor", "  OBJSECTION .dtors", "  SYMBOL djgpp_last_dtor", "  SYMBOL __environ",
    "  SYMBOL _environ", "  LONG 0", "  OBJSECTION .data*", "  OBJSECTION .kzr*", "  OBJSECTION .gcc_exc*",
    "  SYMBOL ___EH_FRAME_BEGIN__", "  OBJSECTION .eh_fram*", "  SYMBOL ___EH_FRAME_END__", "  LONG 0",
    "  SYMBOL edata", "  SYMBOL _edata", "ENDEXESECTION", "EXESECTION .bss", "  OBJSECTION .bss*", "  SYMBOL end",
    "  SYMBOL _end", "ENDEXESECTION", "EXESECTION .stab", "  OBJSECTION .stab", "ENDEXESECTION",
    "EXESECTION .stabstr", "  OBJSECTION .stabstr", "ENDEXESECTION", "EXESECTION .debug_aranges",
    "  OBJSECTION .debug_aranges*", "ENDEXESECTION", "EXESECTION .debug_pubnames", "  OBJSECTION .debug_pubnames*",
    "ENDEXESECTION", "EXESECTION .debug_info", "  OBJSECTION .debug_info*", "ENDEXESECTION",
    "EXESECTION .debug_abbrev", "  OBJSECTION .debug_abbrev*", "ENDEXESECTION", "EXESECTION .debug_line",
    "  OBJSECTION .debug_line*", "ENDEXESECTION", "EXESECTION .debug_frame", "  OBJSECTION .debug_frame*",
    "ENDEXESECTION", "EXESECTION .debug_str", "  OBJSECTION .debug_str*", "ENDEXESECTION",
    "EXESECTION .debug_loc", "  OBJSECTION .debug_loc*", "ENDEXESECTION", "EXESECTION .debug_macinfo",
    "  OBJSECTION .debug_macinfo*", "ENDEXESECTION", "STABS", "SYMBOLS"};

// The inputs of a program: the start-up object on the object path, an
// object in a directory with a blank, a static library, and shared
// libraries of which the C library is named first; the static C libraries
// that are there sit in a library directory.
struct tgo32inputs {
  std::string prt0, object, static_library;
};

// Queues the shared inputs on the linker and returns their paths, from which the caller builds the
// expected script lines. The start-up object is provided on disk but not queued, yet the tests
// expect it as the first READOBJECT line, so the linker has to add it itself.
tgo32inputs go32_inputs(tlinksession<TInternalLinkerGo32v2>& s, TLinker& linker) {
  tgo32inputs in;
  in.prt0 = s.provide_prt0();
  in.object = s.write("my dir/prog.o");
  in.static_library = s.write("libimpprog.a");
  linker.object_files->append_string(in.object);
  // An empty name must leave no trace: the expected script goes straight from the READOBJECT line
  // of prog.o to the static library.
  linker.object_files->append_string("");
  linker.static_lib_files->append_string(in.static_library);
  // The names probe two rules. "m.dll" must be looked up as libm.a, without its extension, and "c"
  // must move behind "m" and "os" although it is queued first.
  for (const char* l : {"c", "m.dll", "os"}) linker.shared_lib_files->append_string(l);
  return in;
}

TEST_F(Go32v2Linker, TheInternalScriptPutsTheCLibraryAndGccAfterEveryOtherLibrary) {
  tgo32internalsession s(system_i386_GO32V2_info);
  library_search_path->add_one_directory(s.dir + "lib/", false);
  std::vector<std::string> found;
  // The order here is the order expected in the script: m, os, c, gcc. The checks below index into
  // found, so the two must be kept in step. Nothing queues gcc, yet its library must be read last.
  for (const char* l : {"lib/libm.a", "lib/libos.a", "lib/libc.a", "lib/libgcc.a"}) found.push_back(s.write(l));
  TInternalLinkerGo32v2& linker = s.make_linker();
  const tgo32inputs in = go32_inputs(s, linker);
  // Building the script is the whole step under test. No link runs, so the input files have to
  // exist but need not hold real object code.
  linker.set_default_script();
  // The path of prog.o is expected in quotes because of the blank in "my dir". The other paths are
  // expected bare, which relies on the session's own directory having no blank in its name.
  EXPECT_EQ(link_joined(go32_script_lines(linker)),
            link_joined(std::vector<std::string>{"READOBJECT " + in.prt0, "READOBJECT \"" + in.object + "\"",
                                                 "READSTATICLIBRARY " + in.static_library,
                                                 "READSTATICLIBRARY " + found[0], "READSTATICLIBRARY " + found[1],
                                                 "READSTATICLIBRARY " + found[2], "READSTATICLIBRARY " + found[3]} +
                        go32_internal_layout_golden));
  EXPECT_EQ(messages(), "");
}

// Each missing static C library is an error that names it; the script is
// still written whole, so the link reports everything else it finds.
TEST_F(Go32v2Linker, AMissingStaticCLibraryIsAnErrorAndTheScriptGoesOn) {
  tgo32internalsession s(system_i386_GO32V2_info);
  library_search_path->add_one_directory(s.dir + "lib/", false);
  // Of the four static libraries the script looks for, this one alone is provided, so os, c and
  // gcc must each be reported.
  const std::string libm = s.write("lib/libm.a");
  TInternalLinkerGo32v2& linker = s.make_linker();
  go32_inputs(s, linker);
  // The count is taken before the script is built, so that the check below measures the errors
  // added by this step and not the total.
  const std::int32_t errors = current_error_count();
  linker.set_default_script();
  std::vector<std::string> texts;
  for (const auto& m : testing_scanner::shown_messages) texts.push_back(std::to_string(m.number) + " " + m.text);
  // The messages come in the order in which the script takes the libraries, so c is reported after
  // os although it was queued before it.
  EXPECT_EQ(link_joined(texts), link_joined({"9043 Import library not found for os",
                                             "9043 Import library not found for c",
                                             "9043 Import library not found for gcc"}));
  EXPECT_EQ(current_error_count(), errors + 3);
  const std::vector<std::string> lines = go32_script_lines(linker);
  EXPECT_EQ(lines[3], "READSTATICLIBRARY " + libm);
  EXPECT_EQ(lines[4], "ENTRYNAME start");
  EXPECT_EQ(lines.back(), "SYMBOLS");
}

// Reads a whole file unchanged: binary mode avoids newline translation, and the stream buffer
// iterators do not skip white space. A file that cannot be opened gives an empty vector and no
// error, so callers should check the size before they index.
std::vector<std::uint8_t> go32_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the object data as a go32 COFF file and returns the path, so that the call can stand
// directly where a file name is wanted. It takes ownership of the object and frees it, so the
// caller must not touch the object afterwards.
std::string go32_write_object(TObjData* object, const std::string& path) {
  auto* writer = create<tobjectwriter>();
  auto* output = create<TDJCoffObjOutput>(writer);
  output->start_object_file(path);
  output->write_object_file(object);
  // The output was created on top of the writer, so it goes first, while the writer still exists.
  free_object(output);
  free_object(writer);
  free_object(object);
  return path;
}

const TObjSectionOptions go32_code{oso_Data, oso_load, oso_executable};
const TObjSectionOptions go32_data{oso_Data, oso_load, oso_write};

// The start-up object: "start" calls "_main" and returns.
std::string go32_prt0_object(const std::string& path) {
  auto* object = create<TDJCoffObjData>("prt0.o");
  // The image expected below has _main 8 bytes behind start, at 0x1008, and not 16 bytes behind
  // it, so the 16 passed here and for prog.o does not show as spacing between the two pieces of
  // code.
  object->create_section(".text", 16, go32_code, false);
  // The symbol takes the current position in the section, so it has to be defined before the first
  // byte is written.
  object->define_symbol_here("start", AB_GLOBAL, AT_FUNCTION);
  // 0xE8 is the i386 near call with a 32-bit displacement and 0xC3 is the near return. Together
  // with the four displacement bytes they make the 6 bytes that prt0 adds to the code.
  const std::uint8_t call = 0xE8, ret = 0xC3;
  object->write_bytes(&call, 1);
  // "_main" is not defined in this object, so the field can be filled in only when prog.o is
  // linked in. It is relative because the call counts its target from the end of its own
  // instruction.
  object->write_relocated_value(0, 4, object->create_symbol("_main"), RELOC_RELATIVE);
  object->write_bytes(&ret, 1);
  return go32_write_object(object, path);
}

// The program: "_main" reads a word of its data and returns.
std::string go32_main_object(const std::string& path) {
  auto* object = create<TDJCoffObjData>("prog.o");
  object->create_section(".data", 4, go32_data, false);
  // Defined before the word is written, so it marks offset 0 of this object's data. In the image
  // it ends up at 0x2004, because the script's LONG 0 comes before the objects' .data.
  TObjSymbol* value = object->define_symbol_here("value", AB_GLOBAL, AT_DATA);
  const std::uint8_t word[4] = {0x11, 0x22, 0x33, 0x44};
  object->write_bytes(word, 4);
  // Creating this section also makes it the current one: the symbol and bytes that follow land in
  // .text and no longer in .data.
  object->create_section(".text", 16, go32_code, false);
  object->define_symbol_here("_main", AB_GLOBAL, AT_FUNCTION);
  // 0xA1 loads EAX from a 32-bit absolute address, so the operand needs an absolute relocation,
  // unlike the relative one of the call in prt0.
  const std::uint8_t mov = 0xA1, ret = 0xC3;
  object->write_bytes(&mov, 1);
  object->write_relocated_value(0, 4, value, RELOC_ABSOLUTE);
  object->write_bytes(&ret, 1);
  return go32_write_object(object, path);
}

// The start-up object sits in a directory with a blank: its script line
// holds the path as one quoted parameter, or the link would not find it.
TEST_F(Go32v2Linker, AProgramLinkedInternallyIsTheStubAndAGo32CoffImage) {
  tgo32internalsession s(system_i386_GO32V2_info);
  object_search_path->add_one_directory(s.dir + "my rtl/", false);
  fs::create_directories(s.dir + "my rtl");
  // This test needs a real COFF object that calls _main, so it writes its own start-up file into
  // the searched directory instead of using the session's provide_prt0.
  go32_prt0_object(s.dir + "my rtl/prt0.o");
  // With stripping on, the symbol count and symbol table pointer in the expected file header are
  // zero.
  current_settings.global_switches.include(cs_link_strip);
  TInternalLinkerGo32v2& linker = s.make_linker();
  linker.object_files->append_string(go32_main_object(s.dir + "prog.o"));
  // A fatal check, because everything below reads the file that this link writes.
  ASSERT_TRUE(linker.make_executable());
  ASSERT_EQ(current_error_count(), 0) << messages();

  const std::vector<std::uint8_t> file = go32_file_bytes(s.dir + "prog");
  // This is the end of the .data contents: 2048 bytes of stub, then offset 0x400 in the image,
  // then 12 bytes, 3084 in all. The check keeps the iterator ranges below inside the vector.
  ASSERT_GE(file.size(), 2048u + 0x400u + 12u);
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 2048),
            std::vector<std::uint8_t>(go32_stub, go32_stub + 2048));
  // The table holds 124 bytes: 20 of file header, 28 of optional header, 40 for .text and 36 for
  // .data, whose 4 flag bytes are left out of the comparison. File offsets in it count from the
  // end of the stub, so 0x200 means byte 2560 of the file.
  const std::vector<std::uint8_t> golden = {
      // File header: i386, 2 sections (the bss is empty), no symbols, 28-byte
      // optional header, 0x0107.
      0x4C, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1C,
      0x00, 0x07, 0x01,
      // Optional header: magic; code 14 bytes (prt0's 6, padding to _main's
      // 4-byte alignment, _main's 6), data 12 bytes (LONG 0, the word,
      // LONG 0), no bss; entry 0x1000, code at 0x1000, data at 0x2000.
      0x0B, 0x01, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00,
      // .text at 0x1000, 14 bytes at 0x200 behind the stub, text flags.
      '.', 't', 'e', 'x', 't', 0, 0, 0, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x0E, 0x00, 0x00,
      0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x20, 0x00, 0x00, 0x00,
      // .data at 0x2000, 12 bytes at 0x400 (the fields up to the flags).
      '.', 'd', 'a', 't', 'a', 0, 0, 0, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x0C, 0x00, 0x00,
      0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  };
  const std::vector<std::uint8_t> headers(file.begin() + 2048,
                                          file.begin() + 2048 + static_cast<std::ptrdiff_t>(golden.size()));
  EXPECT_EQ(headers, golden);
  // The code: prt0's call reaches _main at 0x1008; _main reads the word
  // behind the data's leading LONG 0, at 0x2004.
  const std::size_t code = 2048 + 0x200;
  // The displacement is 3 because the call ends at 0x1005 and _main starts at 0x1008. The two zero
  // bytes behind the return are the padding between the objects, and the load's operand is 0x2004
  // in little-endian order.
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + code, file.begin() + code + 14),
            (std::vector<std::uint8_t>{0xE8, 0x03, 0x00, 0x00, 0x00, 0xC3, 0x00, 0x00, 0xA1, 0x04, 0x20, 0x00, 0x00,
                                       0xC3}));
  const std::size_t data = 2048 + 0x400;
  // The linked data is the object's word framed by the two LONG 0 entries of the internal script,
  // which is why 4 bytes of input give 12 bytes of section.
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + data, file.begin() + data + 12),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0}));
}

// ---------------------------------------------------------------------------
// GNU ld.

const std::vector<std::string> go32_script_tail_golden = {
    "    *(.text)",
    "    *(.text.*)",
    "    etext  =  . ;",
    "    PROVIDE(_etext  =  .);",
    "    . = ALIGN(0x200);",
    "  }",
    "    .data  ALIGN(0x200) : {",
    "      djgpp_first_ctor = . ;",
    "      *(SORT(.ctors.*))",
    "      *(.ctor)",
    "      *(.ctors)",
    "      djgpp_last_ctor = . ;",
    "      djgpp_first_dtor = . ;",
    "      *(SORT(.dtors.*))",
    "      *(.dtor)",
    "      *(.dtors)",
    "      djgpp_last_dtor = . ;",
    "      __environ = . ;",
    "      _environ = .;",
    "      LONG(0)",
    "      . = ALIGN(0x20);",
    "      *(.data)",
    "      *(.data.*)",
    "      . = ALIGN(0x20);",
    "      *(.kzr*)",
    "      . = ALIGN(0x20);",
    "      *(.gcc_exc)",
    "      ___EH_FRAME_BEGIN__ = . ;",
    "      *(.eh_fram*)",
    "      ___EH_FRAME_END__ = . ;",
    "      LONG(0)",
    "       edata  =  . ; _edata = .;",
    "       . = ALIGN(0x200);",
    "    }",
    "    .bss  SIZEOF(.data) + ADDR(.data) :",
    "    {",
    "      _object.2 = . ;",
    "      . += 32 ;",
    "      *(.bss)",
    "      *(.bss.*)",
    "      *(COMMON)",
    "       end = . ; _end = .;",
    "       . = ALIGN(0x200);",
    "    }",
    "    /* Stabs debugging sections.  */",
    "    .stab 0 : { *(.stab) }",
    "    .stabstr 0 : { *(.stabstr) }",
    "    /* DWARF 2 */",
    "    .debug_aranges  0 : { *(.debug_aranges) }",
    "    .debug_pubnames 0 : { *(.debug_pubnames) }",
    "    .debug_info     0 : { *(.debug_info) *(.gnu.linkonce.wi.*) }",
    "    .debug_abbrev   0 : { *(.debug_abbrev) }",
    "    .debug_line     0 : { *(.debug_line) }",
    "    .debug_frame    0 : { *(.debug_frame) }",
    "    .debug_str      0 : { *(.debug_str) }",
    "    .debug_loc      0 : { *(.debug_loc) }",
    "    .debug_macinfo  0 : { *(.debug_macinfo) }",
    "  }",
};

// The program of the internal tests linked by ld: the objects only in the
// script, each behind an alignment line; the options and libraries only
// in the response file, which ld reads through "@".
TEST_F(Go32v2Linker, LdReadsTheObjectsFromTheScriptAndTheRestFromTheResponseFile) {
  tgo32externalsession s(system_i386_GO32V2_info);
  trecordingtoolrunner runner;
  utilities_directory = std::string(link_harness_dir) + "/tools/";
  library_search_path->add_one_directory(s.dir + "lib/", false);
  const std::string prt0 = s.provide_prt0();
  TExternalLinkerGo32v2& linker = s.make_linker();
  const std::string object = s.write("my dir/prog.o");
  const std::string unit = s.write("unit1.o");
  const std::string library = s.write("libimpprog.a");
  linker.object_files->append_string(object);
  linker.object_files->append_string(unit);
  linker.static_lib_files->append_string(library);
  for (const char* l : {"c", "m.dll", "os"}) linker.shared_lib_files->append_string(l);
  const std::string script = s.dir + linker.script_file_name;
  // A successful link deletes both files, so their contents have to be captured by the runner
  // while ld is supposedly running. They cannot be read from disk afterwards.
  runner.watched_files = {script, s.response_file()};
  // The assembler description is global state shared with other tests. It is put back before the
  // first fatal check, since a failing ASSERT returns at once and would leave the changed flag
  // behind.
  const tasminfo saved_assembler = target_assembler;
  // This flag is what brings "--gc-sections" into the response file.
  target_assembler.flags.include(af_smartlink_sections);
  const bool linked = linker.make_executable();
  target_assembler = saved_assembler;
  ASSERT_TRUE(linked) << messages();

  ASSERT_EQ(runner.runs.size(), 1u);
  const trecordingtoolrunner::trun& run = runner.runs[0];
  EXPECT_EQ(run.program, utilities_directory + "ld");
  EXPECT_FALSE(run.through_shell);
  EXPECT_TRUE(run.link_step);
  // The recorded parameters are one quoted string, so they are requoted and split before
  // comparing. What remains must be a single argument, the response file behind its "@".
  EXPECT_EQ(split_command_line_arguments(requote_single_quoted_parts(run.parameters)),
            std::vector<std::string>{"@" + s.response_file()});
  // The static library stands between "-(" and "-)", while the shared names become -l options
  // behind the group. "m.dll" turns into "-lm", and c moves to the end, followed by gcc, the same
  // order as in the internal script.
  EXPECT_EQ(run.files.at(s.response_file()),
            link_joined({"--script=" + script, "--gc-sections", "-o " + s.dir + "prog", "-(", library, "-)", "-lm",
                         "-los", "-lc", "-lgcc"}));
  // Neither libimpprog.a nor any -l option shows up here; the library directory does, as the
  // closing SEARCH_DIR line. Again just the path with a blank is quoted.
  EXPECT_EQ(run.files.at(script),
            link_joined(std::vector<std::string>{"OUTPUT_FORMAT(\"coff-go32-exe\")", "ENTRY(start)", "SECTIONS", "{",
                                                 "  .text  0x1000+SIZEOF_HEADERS : {", "  . = ALIGN(16);",
                                                 "  " + prt0 + "(.text)", "  . = ALIGN(16);",
                                                 "  \"" + object + "\"(.text)", "  . = ALIGN(16);",
                                                 "  " + unit + "(.text)"} +
                        go32_script_tail_golden + std::vector<std::string>{"SEARCH_DIR(\"" + s.dir + "lib/\")"}));
  EXPECT_FALSE(fs::exists(s.response_file())) << "deleted after the link";
  EXPECT_FALSE(fs::exists(script)) << "deleted after the link";
  // A successful run leaves exactly one message, 9015. The failing run at the end of these tests
  // adds 9013 to it.
  EXPECT_EQ(messages(), "9015 ");
}

// The optional lines of the response file in their order, and the extra
// options also in place of "$OPT".
TEST_F(Go32v2Linker, TheResponseFileOptionsFollowTheSwitches) {
  struct variant {
    const char* what;
    bool map, strip, smart_assembler;
    std::string extra;
    // An "@" in these lines is a placeholder for the session directory, which is not known when
    // the table is built. It has nothing to do with the "@" in the arguments below.
    std::vector<std::string> head;  // after "--script="
    // The last entry is a bare "@" to which the path of the response file is appended; entries
    // before it are compared as they stand.
    std::vector<std::string> arguments;
  };
  const std::vector<variant> variants = {
      {"nothing", false, false, false, "", {}, {"@"}},
      {"map and strip", true, true, false, "", {"-Map @prog.map", "-s"}, {"@"}},
      {"smart-linking sections and extra options", false, false, true, "-q --verbose",
       {"--gc-sections", "-q --verbose"}, {"-q", "--verbose", "@"}},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    tgo32externalsession s(system_i386_GO32V2_info);
    trecordingtoolrunner runner;
    utilities_directory = std::string(link_harness_dir) + "/tools/";
    s.provide_prt0();
    if (v.map) s.set(cs_link_map);
    if (v.strip) s.set(cs_link_strip);
    const tasminfo saved_assembler = target_assembler;
    // Both branches set the flag outright, so a row does not depend on the value the assembler
    // description had before.
    if (v.smart_assembler)
      target_assembler.flags.include(af_smartlink_sections);
    else
      target_assembler.flags.exclude(af_smartlink_sections);
    linker_option_text = v.extra;
    TExternalLinkerGo32v2& linker = s.make_linker();
    runner.watched_files = {s.response_file()};
    // A non-fatal check on purpose of order: the two globals below must be restored even when the
    // link fails, and a fatal one would leave the function first.
    EXPECT_TRUE(linker.make_executable());
    target_assembler = saved_assembler;
    linker_option_text.clear();
    ASSERT_EQ(runner.runs.size(), 1u);
    std::vector<std::string> expected = {"--script=" + s.dir + linker.script_file_name};
    for (std::string l : v.head) {
      // Works on a copy of the row's line. For example, "-Map @prog.map" becomes "-Map " followed
      // by the session directory and "prog.map"; a line without "@" goes in unchanged.
      if (l.find('@') != std::string::npos) l.replace(l.find('@'), 1, s.dir);
      expected.push_back(l);
    }
    expected.push_back("-o " + s.dir + "prog");
    // No libraries are queued here, so the file must end with the "-o" line, without a "-(" group
    // or -l options.
    EXPECT_EQ(runner.runs[0].files.at(s.response_file()), link_joined(expected));
    std::vector<std::string> arguments = v.arguments;
    // For the row with extra options this gives three arguments: "-q", "--verbose" and "@" with
    // the response file path. The other rows give just the last one.
    arguments.back() += s.response_file();
    EXPECT_EQ(split_command_line_arguments(requote_single_quoted_parts(runner.runs[0].parameters)), arguments);
  }
}

// A name with a double quote fits neither the script nor the response
// file: nothing is written or run, and the name is reported.
TEST_F(Go32v2Linker, ANameNeitherFileCanHoldStopsTheLink) {
  for (const char* which : {"object", "static library", "output"}) {
    SCOPED_TRACE(which);
    // The message list outlives a pass of the loop. Without this, a 9037 from the previous name
    // could satisfy the check at the end of the current pass.
    testing_scanner::shown_messages.clear();
    tgo32externalsession s(system_i386_GO32V2_info);
    trecordingtoolrunner runner;
    utilities_directory = std::string(link_harness_dir) + "/tools/";
    s.provide_prt0();
    TExternalLinkerGo32v2& linker = s.make_linker();
    // The quote is put inside a file name because quoting is how both files cope with blanks, and
    // a name containing the quote character itself would end that quoting early.
    const std::string bad = s.dir + "a\"b.o";
    if (std::string(which) == "object")
      linker.object_files->append_string(bad);
    else if (std::string(which) == "static library")
      linker.static_lib_files->append_string(bad);
    else
      s.module->executable_file_name = bad;
    EXPECT_FALSE(linker.make_executable());
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_FALSE(fs::exists(s.response_file()));
    // Fatal, because taking the last element of an empty list is undefined. Only that last message
    // is compared, so earlier ones do not matter here.
    ASSERT_FALSE(testing_scanner::shown_messages.empty());
    EXPECT_EQ(testing_scanner::shown_messages.back().number, 9037);
  }
}

// A failing ld leaves both files for the script that is written instead.
TEST_F(Go32v2Linker, AFailingLdKeepsTheScriptAndTheResponseFile) {
  tgo32externalsession s(system_i386_GO32V2_info);
  trecordingtoolrunner runner;
  // The answer is keyed by the bare tool name, although the recorded program is the full path
  // below the utilities directory.
  runner.answers["ld"] = trecordingtoolrunner::tanswer::failure;
  utilities_directory = std::string(link_harness_dir) + "/tools/";
  s.provide_prt0();
  TExternalLinkerGo32v2& linker = s.make_linker();
  EXPECT_FALSE(linker.make_executable());
  // The opposite of the successful link, where both files must be gone once ld has returned.
  EXPECT_TRUE(fs::exists(s.response_file()));
  EXPECT_TRUE(fs::exists(s.dir + linker.script_file_name));
  EXPECT_EQ(messages(), "9015 9013 ");
}

// Lets a test register the target from a reset state and afterwards returns the two linker table
// entries to what they were, so that other tests in the same process still find their linkers.
class Go32v2Registration : public ::testing::Test {
 protected:
  void SetUp() override { reset_systems_state(); }
  void TearDown() override {
    // The reset comes before the two assignments, so that the saved entries have the last word
    // whatever the reset or the test did to them.
    reset_systems_state();
    linker_classes[ld_go32v2] = external_;
    linker_classes[ld_int_go32v2] = internal_;
  }
  // These initialisers run when the fixture is constructed, which googletest does before SetUp, so
  // they hold the entries from before the first reset.
  const TLinker_class* external_ = linker_classes[ld_go32v2];
  const TLinker_class* internal_ = linker_classes[ld_int_go32v2];
};

TEST_F(Go32v2Registration, TheUnitRegistersBothLinkersAndTheDescription) {
  // Called by hand because SetUp has just reset the state. The checks compare addresses: each
  // table slot must point at that linker's own class record, with the external and the internal
  // linker not swapped.
  t_go32v2_initialisation();
  EXPECT_EQ(linker_classes[ld_go32v2], &TExternalLinkerGo32v2_record);
  EXPECT_EQ(linker_classes[ld_int_go32v2], &TInternalLinkerGo32v2_record);
  EXPECT_EQ(system_by_name("go32v2"), system_i386_GO32V2);
}

}  // namespace
}  // namespace qxc
#endif
