// Tests of program and library compilation: the main routine and its names
// on the targets that name or start programs differently, what the export
// library is told, the relocation rules of the Windows targets, and what a
// written unit's implementation table keeps.  Each
// compilation runs through its main block and stops at the output stage,
// which has no assembler yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/comphook.h"
#include "link/export.h"
#include "modulecompile_fixture.h"
#include "parser/parsestart.h"
#include "routine_fixture.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using testing_nodes::build_linux_target;
using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

using ImplementationEntries = ModuleFixture;

class ProgramCompilation : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    saved_debug_format_ = target_debug_format;
    saved_relocation_ = relocation_section;
    saved_relocation_given_ = relocation_section_given;
    create_export_library();
    main_routine_name = "main";
  }

  void TearDown() override {
    free_export_library();
    target_debug_format = saved_debug_format_;
    relocation_section = saved_relocation_;
    relocation_section_given = saved_relocation_given_;
    ModuleFixture::TearDown();
  }

  // Compiles the source as the main module on the target; the output stage
  // ends it with fatal 08001.
  void compile_main(tsystem target, const char* c_prefix, const std::string& source) {
    target_system.system = target;
    target_system.c_prefix = c_prefix;
    shown_messages.clear();
    compiler_status.error_count = 0;
    EXPECT_THROW(compile_module_from_file(write_file("main.pp", source)), ECompilerAbort);
    ASSERT_FALSE(shown_messages.empty());
    EXPECT_EQ(shown_messages.back().number, 8001);
    EXPECT_EQ(compile_level, 0);
  }

  // The routine definition of the module-level routine "$" + name.
  static tprocdef* routine(const char* name) {
    TSymtable* table = main_source_module->implementation_symtable;
    TSymEntry* sym = table->find_plain(symbol_lookup_name(shortstring(name)));
    if (sym == nullptr || static_cast<tsym*>(sym)->sym_kind != procsym) return nullptr;
    return static_cast<tprocdef*>(static_cast<tprocsym*>(sym)->overloads->item_at(0));
  }

  static std::string first_alias(tprocdef* def) {
    return def->alias_names->first_item() == nullptr ? std::string() : def->alias_names->first_item()->str;
  }

  bool given(std::int32_t number) const {
    for (const auto& m : shown_messages)
      if (m.number == number) return true;
    return false;
  }

 private:
  // The entry stub's call through to the library's start-up is a call.
  testing_routines::tdeliverableparamanager manager_;
  tdbginfo saved_debug_format_{};
  bool saved_relocation_ = false;
  bool saved_relocation_given_ = false;
};

TEST_F(ProgramCompilation, TheMainRoutineOfAProgramOnEachKindOfTarget) {
  struct tcase {
    const char* what;
    tsystem target;
    const char* c_prefix;
    bool stub;  // an entry stub under the entry name, the main routine PASCALMAIN
  };
  const tcase cases[] = {
      {"Linux", build_linux_target(), "", false},
      {"Darwin", system_aarch64_darwin, "_", true},
      {"iOS", system_arm_ios, "_", true},
      {"AIX", system_powerpc64_aix, ".", true},
      {"NetWare", system_i386_Netware, "", true},
      {"Windows", system_i386_Win32, "_", false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    compile_main(c.target, c.c_prefix, "program p; begin end.");
    const std::string prefix = c.c_prefix;
    tprocdef* entry = routine("$main");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->assembler_name().str(), prefix + "main");
    if (c.stub) {
      EXPECT_EQ(entry->routine_kind, potype_mainstub);
      // The stub calls through to the library's start-up.
      EXPECT_EQ(entry->synthetic_kind, tsk_callthrough);
      tsym* target = entry->generated_body_target();
      ASSERT_NE(target, nullptr);
      ASSERT_EQ(target->sym_kind, procsym);
      EXPECT_EQ(static_cast<tprocdef*>(static_cast<tprocsym*>(target)->overloads->item_at(0))->assembler_name().str(),
                prefix + "KZR_SYSTEMMAIN");
      tprocdef* main = routine("$PASCALMAIN");
      ASSERT_NE(main, nullptr);
      EXPECT_EQ(main->routine_kind, potype_proginit);
      EXPECT_EQ(main->assembler_name().str(), prefix + "PASCALMAIN");
    } else {
      EXPECT_EQ(entry->routine_kind, potype_proginit);
      EXPECT_EQ(first_alias(entry), "PASCALMAIN");
      EXPECT_EQ(routine("$PASCALMAIN"), nullptr);
    }
    loaded_modules->free_all_items();
  }
}

TEST_F(ProgramCompilation, ALibraryTellsTheExportLibraryItsRoutines) {
  struct tcase {
    const char* what;
    tsystem target;
    const char* c_prefix;
    const char* main_symbol;  // named after the library's table
    const char* alias;
    const char* init_routine;  // nil: the main routine's own name
  };
  const tcase cases[] = {
      {"Linux", build_linux_target(), "", "$P$LIB_$$_main", "PASCALMAIN", nullptr},
      {"Darwin", system_x86_64_darwin, "_", "$_P$LIB_$$_main", "_PASCALMAIN", "_KZR_LIBMAIN"},
      {"AIX", system_powerpc_aix, ".", "$P$LIB_$$_main", ".PASCALMAIN", nullptr},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    compile_main(c.target, c.c_prefix, "library lib; begin end.");
    tprocdef* main = routine(c.main_symbol);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->routine_kind, potype_proginit);
    EXPECT_EQ(first_alias(main), c.alias);
    EXPECT_EQ(active_export_library->init_routine_name.str(),
              c.init_routine != nullptr ? std::string(c.init_routine) : main->assembler_name().str());
    EXPECT_EQ(active_export_library->exit_routine_name.str(), "KZR_LIB_EXIT");
    EXPECT_EQ(active_export_library->exports_module_name, "lib");
    loaded_modules->free_all_items();
  }
}

// A program tells the export library its name only where the export library
// takes the module name.
TEST_F(ProgramCompilation, AProgramNamesItsExportsOnTheTargetsThatTakeTheName) {
  compile_main(build_linux_target(), "", "program tool; begin end.");
  EXPECT_EQ(active_export_library->exports_module_name, "tool");
  loaded_modules->free_all_items();
  active_export_library->exports_module_name.clear();
  compile_main(system_aarch64_darwin, "_", "program tool; begin end.");
  EXPECT_EQ(active_export_library->exports_module_name, "");
}

TEST_F(ProgramCompilation, RelocatableWindowsOutputCannotCarryStabs) {
  target_debug_format = tdbginfo{dbg_stabs, "stabs"};
  initial_settings.global_switches.include(cs_link_extern);
  initial_settings.module_switches.include(cs_debuginfo);
  struct tcase {
    const char* what;
    tsystem target;
    bool relocation;
    bool warned;
  };
  const tcase cases[] = {
      {"relocatable on Windows", system_i386_Win32, true, true},
      {"not relocatable", system_i386_Win32, false, false},
      {"relocatable elsewhere", build_linux_target(), true, false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    relocation_section = c.relocation;
    relocation_section_given = true;
    compile_main(c.target, "", "program p; begin end.");
    EXPECT_EQ(given(3011), c.warned);
    EXPECT_EQ(given(3012), c.warned);
    loaded_modules->free_all_items();
  }
}

// With ISO-like program parameters the heading's files other than input
// and output become parameters, numbered from 1; otherwise none.
TEST_F(ProgramCompilation, ProgramParametersOfTheHeading) {
  for (bool iso_like : {true, false}) {
    SCOPED_TRACE(iso_like);
    if (iso_like)
      initial_settings.mode_switches.include(m_isolike_program_para);
    else
      initial_settings.mode_switches.exclude(m_isolike_program_para);
    compile_main(build_linux_target(), "", "program p(input, output, data, log); begin end.");
    TSymtable* table = main_source_module->implementation_symtable;
    for (const char* standard : {"INPUT", "OUTPUT"}) EXPECT_EQ(table->find_plain(shortstring(standard)), nullptr);
    auto* data = static_cast<tsym*>(table->find_plain(shortstring("DATA")));
    auto* log = static_cast<tsym*>(table->find_plain(shortstring("LOG")));
    if (!iso_like) {
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(log, nullptr);
    } else {
      ASSERT_NE(data, nullptr);
      ASSERT_NE(log, nullptr);
      ASSERT_EQ(data->sym_kind, programparasym);
      EXPECT_EQ(static_cast<tprogramparasym*>(data)->number, 1);
      EXPECT_EQ(static_cast<tprogramparasym*>(log)->number, 2);
    }
    loaded_modules->free_all_items();
  }
}

// A library makes its output relocatable unless an option decided it.
TEST_F(ProgramCompilation, ALibraryIsRelocatableUnlessAnOptionSaidOtherwise) {
  relocation_section = false;
  relocation_section_given = true;
  compile_main(build_linux_target(), "", "library l; begin end.");
  EXPECT_FALSE(relocation_section);
  loaded_modules->free_all_items();
  relocation_section_given = false;
  compile_main(build_linux_target(), "", "library l; begin end.");
  EXPECT_TRUE(relocation_section);
}

// The call-frame list is made afresh by the assembler data's call-frame
// writer where the target needs one or the module is compiled with DWARF
// debug information (not merely where DWARF is the target's format: the
// output without -g stays as it was), and left alone on Darwin and for
// smart-linked libraries.
TEST(CallFrameList, IsRemadeOnlyWhereFrameInformationIsNeeded) {
  struct frame_case {
    tsystem system;
    bool needs_cfi;
    tdbg debug_format;
    bool debug_info;
    bool smart_library;
    bool remade;
  };
  const frame_case cases[] = {
      {system_aarch64_linux, true, dbg_none, false, false, true},
      {system_aarch64_linux, false, dbg_none, true, false, false},
      {system_aarch64_linux, false, dbg_dwarf2, false, false, false},
      {system_aarch64_linux, false, dbg_dwarf2, true, false, true},
      {system_aarch64_linux, false, dbg_dwarf3, true, false, true},
      {system_aarch64_linux, false, dbg_dwarf4, true, false, true},
      {system_aarch64_linux, false, dbg_stabs, true, false, false},
      {system_aarch64_darwin, true, dbg_dwarf2, true, false, false},
      {system_aarch64_linux, true, dbg_dwarf2, true, true, false},
  };
  cgbase_initialisation();
  const tsysteminfo saved_system = target_system;
  const tdbginfo saved_debug = target_debug_format;
  const tasminfo saved_assembler = target_assembler;
  const tsettings saved_settings = current_settings;
  shortstring name("P");
  for (const frame_case& c : cases) {
    TAsmData* data = create<TAsmData>(&name);
    current_asmdata = data;
    target_system.system = c.system;
    if (c.needs_cfi)
      target_system.flags.include(tf_needs_dwarf_cfi);
    else
      target_system.flags.exclude(tf_needs_dwarf_cfi);
    target_debug_format.id = c.debug_format;
    if (c.debug_info)
      current_settings.module_switches.include(cs_debuginfo);
    else
      current_settings.module_switches.exclude(cs_debuginfo);
    if (c.smart_library) {
      current_settings.module_switches.include(cs_create_smart);
      target_system.flags.include(tf_smartlink_library);
      target_assembler.flags.exclude(af_smartlink_sections);
    } else {
      current_settings.module_switches.exclude(cs_create_smart);
    }
    data->lists[al_dwarf_frame]->append_item(tai_comment::create_with_text(new char[2]{'x', '\0'}));
    prepare_call_frame_list();
    EXPECT_EQ(data->lists[al_dwarf_frame]->is_empty(), c.remade)
        << "system " << static_cast<int>(c.system) << ", format " << static_cast<int>(c.debug_format)
        << (c.debug_info ? ", -g" : "");
    current_asmdata = nullptr;
    free_object(data);
    target_system = saved_system;
    target_debug_format = saved_debug;
    target_assembler = saved_assembler;
    current_settings = saved_settings;
  }
}


// A fatal message halfway through a statement or a declaration (here a
// library helper or type that the in-memory system unit lacks) ends the
// compilation with every node and symbol made so far freed: the sanitizer
// build of these tests finds what is left.
TEST_F(ProgramCompilation, AFatalMessageHalfwayLeavesNothingBehind) {
  struct tcase {
    const char* what;
    const char* source;
    std::int32_t fatal;
  };
  const tcase cases[] = {
      {"a read helper", "program p; var d: Double; begin readln(d); end.", 6046},
      {"the type of GetTypeKind", "program p; var k: LongInt; begin k := Ord(GetTypeKind(LongInt)); end.", 6047},
      {"a generic method of a generic",
       "program p; {$mode objkzr} {$modeswitch advancedrecords}\n"
       "type generic TBox<T> = record generic function Inner<U>(a: U): T; end;\nbegin end.",
       3297},
      {"type parameters of a method resolution",
       "program p; {$mode delphi} {$interfaces corba}\n"
       "type IPut<T> = interface procedure Put(a: T); end;\n"
       "  TBad = class(IPut<LongInt>) procedure Store(a: LongInt); procedure IPut<Word>.Put = Store; end;\n"
       "procedure TBad.Store(a: LongInt); begin end;\nbegin end.",
       10026},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    target_system.system = build_linux_target();
    shown_messages.clear();
    compiler_status.error_count = 0;
    EXPECT_THROW(compile_module_from_file(write_file("main.pp", c.source)), ECompilerAbort);
    EXPECT_TRUE(given(c.fatal));
    EXPECT_EQ(compile_level, 0);
    loaded_modules->free_all_items();
  }
}

// Once a unit's file is written, its implementation table keeps what the
// file holds: what was never registered is freed, but for a shared cached
// definition that could not be registered, and a routine leaves the
// overloads of a registered routine symbol before it goes.
TEST_F(ImplementationEntries, WhatTheFileDoesNotHoldGoesOnceItIsWritten) {
  tmodule* unit = new_module("U", true);
  make_module_current(unit);
  auto* table = create<tstaticsymtable>("U", unit->module_index);
  auto ordinal = [&](bool registered) {
    auto* def = create<torddef>(u8bit, constexprint_from_int64(0), constexprint_from_int64(255), registered);
    table->add_definition(def);
    return def;
  };
  torddef* kept = ordinal(true);
  ordinal(false);
  torddef* cached = ordinal(false);
  cached->options.include(df_not_registered_no_free);
  auto* shown = create<tprocsym>(shortstring("Shown"));
  table->insert_symbol(shown, false);
  shown->register_in_module();
  auto* routine = create<tprocdef>(1, false);
  routine->routine_symbol = shown;
  shown->overloads->append(routine);
  table->add_definition(routine);
  auto* hidden = create<tprocsym>(shortstring("Hidden"));
  table->insert_symbol(hidden, false);
  auto* hidden_routine = create<tprocdef>(1, false);
  hidden_routine->routine_symbol = hidden;
  hidden->overloads->append(hidden_routine);
  table->add_definition(hidden_routine);
  table->insert_symbol(create<tstaticvarsym>(shortstring("Gone"), vs_value, kept, tvaroptions()), false);

  remove_unregistered_implementation_entries(table);
  ASSERT_EQ(table->definitions->item_count(), 2);
  EXPECT_EQ(table->definitions->item_at(0), kept);
  EXPECT_EQ(table->definitions->item_at(1), cached);
  ASSERT_EQ(table->symbols->item_count(), 1);
  EXPECT_EQ(table->symbols->item_at(0), shown);
  EXPECT_EQ(shown->overloads->item_count(), 0);
  EXPECT_EQ(table->find_plain(symbol_lookup_name(shortstring("Gone"))), nullptr);
  EXPECT_EQ(table->find_plain(symbol_lookup_name(shortstring("Shown"))), shown);
  TSymtable::release(table);
}

}  // namespace
}  // namespace qxc
