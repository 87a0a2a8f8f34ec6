// Tests of the section names and section directives of the GNU assembler
// writer on ELF, Android, PE, Darwin, AIX and a.out targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen_fixture.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "output/aggas.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;

// Checks the exact text that the GNU assembler writers produce for a section switch, by driving a
// writer directly and reading back its output buffer. The fixture sets the global target, settings
// and host state that the writers work from, and hands them an assembler description it owns. Most
// tests walk a table: each row sets the target, asks for one directive through a newly created
// writer and compares the whole text, spacing and line ends included. The last test writes a whole
// assembler file instead. Requests that cannot be met are checked by their internal error number.
class GasSectionsTest : public qxc_test::AsmDataFixture {
 protected:
  void SetUp() override {
    AsmDataFixture::SetUp();
    // These two are globals that outlive the test, so they are copied before the first change
    // below. They are saved after the base set-up, so the copies hold whatever it put there.
    saved_settings_ = current_settings;
    saved_host_ = host_system;
    // Clear the switches that tests turn on or depend on, so that each test starts from the same
    // state whatever the defaults are.
    current_settings.global_switches.exclude(cs_link_on_target);
    current_settings.module_switches.exclude(cs_create_pic);
    current_settings.module_switches.exclude(cs_executable_stack);
    // The expected strings are written with a plain line feed, so the host's own line ending must
    // not reach the output.
    host_system.newline = "\n";
    info_.id = as_gas;
    info_.comment_prefix = "// ";
    info_.label_prefix = ".L";
    info_.dollar_sign = '$';
    // The starting target for tests that pick none of their own, such as ExplicitFlagsAndProgbits:
    // ELF with smart-link sections on.
    use_target(system_aarch64_linux, true);
  }

  void TearDown() override {
    // Undo in reverse order: the fixture's own changes go first, then the base class takes down
    // its part.
    current_settings = saved_settings_;
    host_system = saved_host_;
    AsmDataFixture::TearDown();
  }

  // The target, with both smart-link section flags on or off.
  void use_target(tsystem system, bool smartlink_sections) {
    // Only the system field and the smart-link flag change; the other fields of target_system stay
    // as they were. A row that names another target therefore tests what depends on these two, not
    // on a full description of that target.
    target_system.system = system;
    if (smartlink_sections) {
      // The flag exists once in the target and once in the assembler description. Both are set or
      // cleared together, so a row never runs with the two disagreeing.
      target_system.flags.include(tf_smartlink_sections);
      info_.flags.include(af_smartlink_sections);
    } else {
      target_system.flags.exclude(tf_smartlink_sections);
      info_.flags.exclude(af_smartlink_sections);
    }
  }

  // Sets the switch both ways, so a row without position-independent code also clears what an
  // earlier row turned on.
  void set_pic(bool on) {
    if (on)
      current_settings.module_switches.include(cs_create_pic);
    else
      current_settings.module_switches.exclude(cs_create_pic);
  }

  // What the writer of the given class writes for one section switch.
  template <class Writer>
  std::string directive_of(TAsmSectiontype type, const char* name, TAsmSectionOrder order = secorder_default,
                           std::int32_t alignment = 0, TSectionFlags flags = SF_None,
                           TSectionProgbits progbits = SPB_None) {
    // Frees the writer on every way out. Several tests provoke an internal error inside
    // write_section_directive, and the destructor then still runs while the error passes up to
    // internal_error_of.
    struct writer_guard {
      Writer* writer;
      ~writer_guard() { free_object(writer); }
    } guard{create<Writer>(info_, false)};
    guard.writer->write_section_directive(type, shortstring(name), order, alignment, flags, progbits);
    // Checked here so that every directive test also covers it: the writer must remember the type
    // it was asked for, even where the text names another section, as with sec_rodata written as
    // .data.
    EXPECT_EQ(guard.writer->last_section_type, type);
    // The text is taken from the writer's memory buffer, with its length given by buffered_count.
    // The string is built before the guard frees the writer, so the result doesn't point into
    // freed memory.
    return std::string(guard.writer->writer->buffer.get(), guard.writer->writer->buffered_count);
  }

  // Shorthand for the plain ELF-style writer; the tests of the Apple and a.out writers call
  // directive_of with their own class.
  std::string directive(TAsmSectiontype type, const char* name, TAsmSectionOrder order = secorder_default,
                        std::int32_t alignment = 0, TSectionFlags flags = SF_None,
                        TSectionProgbits progbits = SPB_None) {
    return directive_of<TGNUAssembler>(type, name, order, alignment, flags, progbits);
  }

  // Takes ownership of the writer and frees it, so callers pass a newly created one and must not
  // use it afterwards. The text is copied out first because the buffer belongs to the writer.
  std::string whole_file_of(TGNUAssembler* writer) {
    writer->write_assembler_file();
    std::string text(writer->writer->buffer.get(), writer->writer->buffered_count);
    free_object(writer);
    return text;
  }

  // Belongs to the fixture object, which the test framework builds anew for each test, so unlike
  // the globals it needs no restoring.
  tasminfo info_{};
  tsettings saved_settings_;
  tsysteminfo saved_host_{};
};

// One request and its expected result. A row gives the whole state it depends on, so rows can be
// added or moved freely.
struct gas_section_case {
  tsystem system;
  bool smartlink_sections;
  bool pic;
  TAsmSectiontype type;
  const char* name;
  TAsmSectionOrder order;
  const char* written;  // the directive line, between its empty line and its line end
};

// On ELF the suffix is made of a separator chosen by the order and then the name: .text with
// secorder_begin and INIT gives .text.b_INIT, the default order uses n_ and secorder_end uses z_.
// With an empty name, or with smart-link sections off, the suffix and its separator are both
// dropped.
TEST_F(GasSectionsTest, SectionDirectivesByTable) {
  const gas_section_case cases[] = {
      // Smart-link sections take the symbol behind the order's separator.
      {system_aarch64_linux, true, false, sec_code, "P$PROG_$$_FOO", secorder_default, ".section .text.n_P$PROG_$$_FOO"},
      {system_aarch64_linux, true, false, sec_code, "INIT", secorder_begin, ".section .text.b_INIT"},
      {system_aarch64_linux, true, false, sec_code, "DONE", secorder_end, ".section .text.z_DONE"},
      {system_aarch64_linux, true, false, sec_code, "", secorder_default, ".section .text"},
      {system_aarch64_linux, false, false, sec_code, "FOO", secorder_default, ".section .text"},
      {system_aarch64_linux, true, false, sec_data, "V", secorder_default, ".section .data.n_V"},
      // A user section keeps its name exactly.
      {system_aarch64_linux, true, false, sec_user, "my.section", secorder_default, ".section my.section"},
      {system_aarch64_linux, true, false, sec_toc, "T", secorder_default, ".section .toc"},
      // bss takes a suffix only on the embedded family.
      {system_aarch64_linux, true, false, sec_bss, "B", secorder_default, ".section .bss"},
      {system_arm_embedded, true, false, sec_bss, "B", secorder_default, ".section .bss.n_B"},
      // Read-only data with and without position-independent code.
      {system_aarch64_linux, true, false, sec_rodata, "C", secorder_default, ".section .data.n_C"},
      {system_aarch64_linux, true, false, sec_rodata_norel, "C", secorder_default, ".section .rodata.n_C"},
      {system_aarch64_linux, true, true, sec_rodata, "C", secorder_default, ".section .data.rel.n_C"},
      {system_aarch64_linux, true, true, sec_rodata_norel, "C", secorder_default, ".section .data.rel.n_C"},
      {system_aarch64_linux, true, true, sec_data, "", secorder_default, ".section .data.rel"},
      {system_aarch64_android, true, true, sec_rodata, "C", secorder_default, ".section .data.rel.ro.n_C"},
      {system_aarch64_android, true, true, sec_rodata_norel, "", secorder_default, ".section .rodata"},
      {system_aarch64_android, true, false, sec_rodata, "", secorder_default, ".section .data"},
      {system_x86_64_android, false, true, sec_rodata, "", secorder_default, ".section .data.rel.ro"},
      // Resource sections: the pointer table with its attributes.
      {system_aarch64_linux, true, false, sec_kzr, "resptrs", secorder_default,
       ".section .kzr.resptrs, \"a\", @progbits"},
      {system_aarch64_linux, true, false, sec_kzr, "resstrs", secorder_default, ".section .kzr.resstrs"},
      {system_aarch64_linux, false, false, sec_kzr, "", secorder_default, ".section .kzr"},
      // PE targets: thread variables, read-only data and the COFF flag letter.
      {system_x86_64_win64, true, false, sec_data, "D", secorder_default, ".section .data.n_D,\"d\""},
      {system_x86_64_win64, true, false, sec_code, "F", secorder_default, ".section .text.n_F,\"x\""},
      {system_x86_64_win64, true, false, sec_code, "", secorder_default, ".section .text"},
      {system_x86_64_win64, true, false, sec_threadvar, "T", secorder_default, ".section .tls.n_T,\"b\""},
      {system_i386_Win32, false, false, sec_rodata, "", secorder_default, ".section .rodata"},
      {system_arm_wince, true, false, sec_data, "D", secorder_default, ".section .data.n_D"},
      {system_i386_GO32V2, false, false, sec_rodata_norel, "", secorder_default, ".section .data"},
      // No prefix at all on OS/2; on the Amiga only with smart-link sections.
      {system_i386_OS2, false, false, sec_data, "", secorder_default, ".data"},
      {system_m68k_Amiga, false, false, sec_code, "", secorder_default, ".text"},
      {system_m68k_Amiga, true, false, sec_code, "F", secorder_default, ".section .text.n_F"},
      // Darwin: no smart-link names, bare names written as directives.
      {system_aarch64_darwin, true, false, sec_code, "F", secorder_default, ".text"},
      {system_aarch64_darwin, true, true, sec_data, "", secorder_default, ".data"},
      // Stubs keep their prefix and carry their Mach-O attributes.
      {system_arm_ios, false, false, sec_stub, "", secorder_default,
       ".section __TEXT,__symbol_stub4,symbol_stubs,none,12"},
      {system_arm_ios, false, true, sec_stub, "", secorder_default,
       ".section __TEXT,__picsymbolstub4,symbol_stubs,none,16"},
      {system_i386_darwin, false, false, sec_stub, "", secorder_default,
       ".section __IMPORT,__jump_table,symbol_stubs,self_modifying_code+pure_instructions,5"},
      {system_powerpc64_darwin, false, true, sec_stub, "", secorder_default,
       ".section __TEXT,__picsymbolstub1,symbol_stubs,pure_instructions,32"},
  };
  for (const auto& c : cases) {
    // The state must be in place before the directive is requested, since the writer is created
    // and run inside that call.
    use_target(c.system, c.smartlink_sections);
    set_pic(c.pic);
    // The writer puts an empty line before each directive, which the table leaves out and this
    // line adds. The message prints system and type as numbers, enough to find the failing row.
    EXPECT_EQ(directive(c.type, c.name, c.order), std::string("\n") + c.written + "\n")
        << "system " << int(c.system) << " type " << int(c.type) << " name " << c.name;
  }
}

// With explicit flags or progbits, the attributes follow the name without spaces. Progbits without
// flags still needs the flags field, so it is written as an empty pair of quotes; flags without
// progbits simply end the line.
TEST_F(GasSectionsTest, ExplicitFlagsAndProgbits) {
  struct flag_case {
    TSectionFlags flags;
    TSectionProgbits progbits;
    const char* written;
  };
  const flag_case cases[] = {
      {SF_A, SPB_PROGBITS, ".section .note.x,\"a\",%progbits"},
      {SF_W, SPB_NOBITS, ".section .note.x,\"w\",%nobits"},
      {SF_X, SPB_None, ".section .note.x,\"x\""},
      {SF_None, SPB_PROGBITS, ".section .note.x,\"\",%progbits"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(directive(sec_user, ".note.x", secorder_default, 0, c.flags, c.progbits),
              std::string("\n") + c.written + "\n");
  // Explicit flags replace the resource-pointer attributes too.
  EXPECT_EQ(directive(sec_kzr, "resptrs", secorder_default, 0, SF_A, SPB_None),
            "\n.section .kzr.resptrs,\"a\"\n");
}

// Each call is valid up to the one value under test. The second passes SF_A so that the flags are
// accepted and the error comes from the progbits value.
TEST_F(GasSectionsTest, InconsistentRequestsAreInternalErrors) {
  EXPECT_EQ(internal_error_of([&] { directive(sec_user, "x", secorder_default, 0, TSectionFlags(9), SPB_None); }),
            2018101502);
  EXPECT_EQ(internal_error_of([&] { directive(sec_user, "x", secorder_default, 0, SF_A, TSectionProgbits(9)); }),
            2018101503);
  // The stub rows of the table cover targets that have a stub section. A 64-bit ARM Darwin target
  // and a Linux target have none, and both end in the same error.
  use_target(system_aarch64_darwin, false);
  EXPECT_EQ(internal_error_of([&] { directive(sec_stub, ""); }), 2006031101);
  use_target(system_aarch64_linux, false);
  EXPECT_EQ(internal_error_of([&] { directive(sec_stub, ""); }), 2006031101);
}

// The alignment is given in bytes but written as a power of two: 16 becomes 4 because 2 to the 4th
// is 16, and 1 becomes 0. Zero means no alignment was asked for and writes no number at all, which
// differs from the 0 written for 1.
TEST_F(GasSectionsTest, AixAlignmentExponent) {
  use_target(system_powerpc64_aix, false);
  EXPECT_EQ(directive(sec_code, "", secorder_default, 16), "\n.text,4\n");
  EXPECT_EQ(directive(sec_bss, "", secorder_default, 1), "\n.bss,0\n");
  EXPECT_EQ(directive(sec_data, "", secorder_default, 0), "\n.data\n");
  // Only code and data sections carry it.
  EXPECT_EQ(directive(sec_threadvar, "", secorder_default, 8), "\n.threadvar\n");
  // 12 is not a power of two, so it has no exponent to write.
  EXPECT_EQ(internal_error_of([&] { directive(sec_data, "", secorder_default, 12); }), 2012022201);
}

// Most names here are fixed by the section type and the target, so the name passed in is dropped:
// sec_rodata with C gives just .const_data. A user section is the exception and is written as
// given.
TEST_F(GasSectionsTest, AppleNamesOnDarwin) {
  struct apple_case {
    tsystem system;
    TAsmSectiontype type;
    const char* name;
    const char* written;
  };
  // An empty expected text still means two line ends, as for sec_bss, where no directive is
  // written between them. The kzr_geteipasebx row shows the opposite case, one request that yields
  // three lines.
  const apple_case cases[] = {
      {system_aarch64_darwin, sec_rodata, "C", ".const_data"},
      {system_aarch64_darwin, sec_rodata_norel, "", ".const"},
      {system_aarch64_darwin, sec_code, "F", ".text"},
      {system_aarch64_darwin, sec_bss, "B", ""},
      {system_aarch64_darwin, sec_user, "__DATA,__mine", ".section __DATA,__mine"},
      {system_aarch64_darwin, sec_data_nonlazy, "", ".section __DATA, __nl_symbol_ptr,non_lazy_symbol_pointers"},
      {system_aarch64_darwin, sec_init_func, "", ".section __DATA, __mod_init_func, mod_init_funcs"},
      {system_aarch64_darwin, sec_debug_frame, "", ".section __DWARF,__debug_info,regular,debug"},
      {system_aarch64_darwin, sec_debug_line, "", ".section __DWARF,__debug_line,regular,debug"},
      {system_aarch64_darwin, sec_kzr, "", ".section __TEXT, .kzr, regular, no_dead_strip"},
      {system_i386_darwin, sec_code, "kzr_geteipasebx",
       ".section __TEXT,__textcoal_nt,coalesced,pure_instructions\n.weak_definition kzr_geteipasebx\n"
       ".private_extern kzr_geteipasebx"},
      // Objective-C sections of the non-fragile and the fragile run time.
      {system_aarch64_darwin, sec_objc_class, "", ".section __DATA, __objc_const"},
      {system_i386_darwin, sec_objc_class, "", ".section __OBJC, __class, regular, no_dead_strip"},
      {system_aarch64_darwin, sec_objc_message_refs, "",
       ".section __DATA, __objc_selrefs, literal_pointers, no_dead_strip"},
      {system_powerpc_darwin, sec_objc_module_info, "", ".section  __OBJC, __module_info, regular, no_dead_strip"},
      {system_aarch64_darwin, sec_data_coalesced, "", ".section __DATA, __datacoal_nt, coalesced"},
      {system_aarch64_darwin, sec_objc_protolist, "", ".section __DATA, __objc_protolist, coalesced, no_dead_strip"},
      // Outside the Darwin family the writer names sections as the base does.
      {system_aarch64_linux, sec_rodata, "", ".section .data"},
      {system_aarch64_linux, sec_objc_class, "", ".section .objc_class"},
  };
  for (const auto& c : cases) {
    use_target(c.system, false);
    EXPECT_EQ(directive_of<TAppleGNUAssembler>(c.type, c.name), std::string("\n") + c.written + "\n")
        << "system " << int(c.system) << " type " << int(c.type);
  }
}

// Which Objective-C sections exist depends on the run time of the target. sec_objc_module_info,
// for example, is an error on 64-bit ARM here but is written for PowerPC in the test above.
TEST_F(GasSectionsTest, AppleObjectiveCSectionsThatDoNotExist) {
  struct missing_case {
    tsystem system;
    TAsmSectiontype type;
    std::int32_t code;
  };
  const missing_case cases[] = {
      {system_aarch64_darwin, sec_objc_protocol, 2015010605},
      {system_aarch64_darwin, sec_objc_symbols, 2016010603},
      {system_aarch64_darwin, sec_objc_category, 2015010606},
      {system_aarch64_darwin, sec_objc_module_info, 2016010601},
      {system_i386_darwin, sec_objc_string_object, 2016010101},
      {system_aarch64_darwin, sec_objc_selector_strs, 2016010101},
  };
  for (const auto& c : cases) {
    use_target(c.system, false);
    EXPECT_EQ(internal_error_of([&] { directive_of<TAppleGNUAssembler>(c.type, ""); }), c.code) << int(c.type);
  }
}

// Thread variables go to .data, while resources and init code go to .text; .bss stays separate.
// For resptrs only the name is folded: the attributes of the pointer table are still written after
// .text.
TEST_F(GasSectionsTest, AoutFoldsSectionsIntoTextAndData) {
  use_target(system_i386_GO32V2, false);
  EXPECT_EQ(directive_of<TAoutGNUAssembler>(sec_threadvar, ""), "\n.section .data\n");
  EXPECT_EQ(directive_of<TAoutGNUAssembler>(sec_kzr, "resptrs"), "\n.section .text, \"a\", @progbits\n");
  EXPECT_EQ(directive_of<TAoutGNUAssembler>(sec_init, ""), "\n.section .text\n");
  EXPECT_EQ(directive_of<TAoutGNUAssembler>(sec_bss, ""), "\n.section .bss\n");
}

TEST_F(GasSectionsTest, NonExecutableStackNoteEndsTheFile) {
  struct stack_case {
    tsystem system;
    bool executable_stack;
    bool note;
  };
  const stack_case cases[] = {
      {system_aarch64_linux, false, true},
      {system_powerpc64_linux, false, true},
      {system_aarch64_android, false, true},
      {system_aarch64_linux, true, false},
      {system_aarch64_darwin, false, false},
  };
  const std::string note = ".section .note.GNU-stack,\"\",%progbits\n";
  // The last row has the switch off, like the first three, so the missing note on Darwin comes
  // from the target and not from the switch.
  for (const auto& c : cases) {
    use_target(c.system, true);
    // Set or cleared for each row, as the row before may have left the switch on.
    if (c.executable_stack)
      current_settings.module_switches.include(cs_executable_stack);
    else
      current_settings.module_switches.exclude(cs_executable_stack);
    // Gives the file one data section as content, so the note has something to come after.
    data->lists[al_globals]->append_item(create<tai_section>(sec_data, shortstring("V"), 8, secorder_default));
    const std::string text = whole_file_of(create<TGNUAssembler>(info_, false));
    // The list is shared by all rows, so it is emptied once the text has been taken; otherwise the
    // next file would contain this row's section as well.
    data->lists[al_globals]->free_all_items();
    const std::size_t at = text.find(note);
    EXPECT_EQ(at != std::string::npos, c.note) << text;
    if (c.note) {
      // Comparing everything from the note onward proves its position: only one empty line may
      // follow it.
      EXPECT_EQ(text.substr(at), note + "\n") << text;
    }
  }
}

}  // namespace
}  // namespace qxc
