// Tests of what the routine reader records for external routines: the
// imports of a module from its libraries, and the assembler symbols and
// library-scanner names of routines that name no library.
#include <gtest/gtest.h>

#include <string>

#include "codegen/aasmbase.h"
#include "codegen_fixture.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "parser/psub.h"
#include "routine_fixture.h"
#include "symbols/symdef.h"

namespace qxc {
namespace {

using ExternalRoutines = testing_routines::RoutineFixture;

TImportSymbol* imported(const char* library, const char* name) {
  auto* found = static_cast<TImportLibrary*>(main_source_module->import_libraries->find_by_name(library));
  if (found == nullptr) return nullptr;
  return static_cast<TImportSymbol*>(found->import_symbols->find_by_name(name));
}

// With an import name the index is stored negated; without one (an import
// by index alone) the composed import name stands for both names and the
// index is kept.
TEST_F(ExternalRoutines, ARoutineOfALibraryIsImportedFromIt) {
  target_system.shared_lib_prefix = "lib";
  target_system.shared_lib_ext = ".so";
  compile_program(
      "program t;\n"
      "procedure a; external 'm';\n"
      "procedure b; external 'libm.so' name 'sin';\n"
      "procedure c; cdecl; external 'm' name 'cos';\n"
      "procedure d; external 'm' name 'tan' index 4;\n"
      "procedure e; external 'z' index 7;\n"
      "begin end.\n");
  EXPECT_TRUE(message_numbers().empty()) << shown_texts();
  const std::string c_cos = std::string(target_system.c_prefix.view()) + "cos";
  struct {
    const char* library;
    const char* name;
    std::string mangled;
    std::int32_t ordinal;
  } cases[] = {
      {"libm.so", "a", "a", 0},
      {"libm.so", "sin", "sin", 0},
      {"libm.so", "cos", c_cos, 0},
      {"libm.so", "tan", "tan", -4},
      {"libz.so", "_index_7", "_index_7", 7},
  };
  ASSERT_EQ(main_source_module->import_libraries->item_count(), 2);
  EXPECT_EQ(main_source_module->import_libraries->item_at(0)->name_text().str(), "libm.so");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TImportSymbol* sym = imported(c.library, c.name);
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(sym->mangled_name.str(), c.mangled);
    EXPECT_EQ(sym->ordinal, c.ordinal);
    EXPECT_FALSE(sym->is_variable);
  }
  // Routines of libraries are not among the module's external symbols.
  EXPECT_EQ(main_source_module->referenced_asm_symbols->find_by_name(shortstring("sin")), nullptr);
}

// A routine that names no library is an external function symbol of the
// module; the library scanner sees it only on targets that have one.
TEST_F(ExternalRoutines, ARoutineWithoutALibraryIsAnExternalSymbolAndOnScannerTargetsAScanName) {
  for (bool scanner : {false, true}) {
    SCOPED_TRACE(scanner ? "with a library scanner" : "without");
    reset_fixture();
    if (scanner) target_system.flags.include(tf_has_dllscanner);
    compile_program("program t;\nprocedure h; external name 'hh';\nbegin end.\n");
    EXPECT_TRUE(message_numbers().empty()) << shown_texts();
    EXPECT_EQ(main_source_module->import_libraries->item_count(), 0);
    auto* sym =
        static_cast<tmoduleasmsymbol*>(main_source_module->referenced_asm_symbols->find_by_name(shortstring("hh")));
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(sym->binding, AB_EXTERNAL);
    EXPECT_EQ(sym->symbol_type, AT_FUNCTION);
    TKZHashList* scan = main_source_module->library_scan_names;
    const bool listed = scan != nullptr && scan->find_by_name(shortstring("hh")) != nullptr;
    EXPECT_EQ(listed, scanner);
    if (listed) {
      EXPECT_EQ(scan->find_by_name(shortstring("hh")), static_cast<void*>(program_routine("h")));
    }
  }
}

TEST_F(ExternalRoutines, OnlyAnExternalRoutineCanBeImported) {
  compile_program("program t;\nprocedure q; begin end;\nbegin end.\n");
  tprocdef* q = program_routine("q");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(qxc_test::internal_error_of([&] { record_external_routine_import(q); }), 2015121101);
}

}  // namespace
}  // namespace qxc
