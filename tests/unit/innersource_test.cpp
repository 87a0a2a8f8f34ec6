// Tests of the routines and symbols the compiler builds for itself: static
// fields become global variables with an alias in their type, and the
// library entry routine's body.
#include <gtest/gtest.h>

#include <string>

#include "driver/comphook.h"
#include "driver/utilroutines.h"
#include "modulecompile_fixture.h"
#include "nodes/node.h"
#include "parser/innersource.h"
#include "parser/parsestart.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// Compiles tiny programs through the module fixture and then inspects the symbol tables they leave
// in main_source_module. compile_program has to run first, because the two field tests look up
// their types in that module's implementation table. One test calls make_field_static itself on a
// record field, and the next checks that parsing a class var section leaves the same pair of
// symbols: a variable in the program's table and an alias among the members. The last test builds
// a library entry body for a bare routine definition and inspects the node.
class GeneratedSymbols : public ModuleFixture {
 protected:
  // The compile is expected to end in ECompilerAbort even for these correct programs; the tests go
  // on with the tables that remain. Messages and the error count are global, so both are reset
  // first.
  void compile_program(const std::string& source) {
    shown_messages.clear();
    compiler_status.error_count = 0;
    EXPECT_THROW(compile_module_from_file(write_file("main.pp", source)), ECompilerAbort);
  }
};

TEST_F(GeneratedSymbols, AStaticFieldLivesInAGlobalVariableNamedAfterItsRecord) {
  compile_program("program p;\ntype TCounter = record Count: LongInt; end;\nbegin end.\n");
  TSymtable* program_table = main_source_module->implementation_symtable;
  auto* type = static_cast<ttypesym*>(program_table->find_plain(shortstring("TCOUNTER")));
  ASSERT_NE(type, nullptr);
  auto* record = static_cast<trecorddef*>(type->type_def);
  TSymtable* members = record->member_table;
  auto* field = static_cast<tfieldvarsym*>(members->find_plain(shortstring("COUNT")));
  ASSERT_NE(field, nullptr);

  tstaticvarsym* global = make_field_static(members, field);
  ASSERT_NE(global, nullptr);
  // The name joins the record's name in lower case and the field's in upper case: TCounter and
  // Count give tcounter_COUNT.
  EXPECT_EQ(global->source_name().str(), "tcounter_COUNT");
  EXPECT_TRUE(global->options.contains(sp_internal));
  EXPECT_EQ(global->var_def, field->var_def);
  EXPECT_EQ(global->owner, program_table);
  EXPECT_TRUE(field->options.contains(sp_static));
  // The alias inside the record reaches the variable; no identifier finds it.
  auto* alias = static_cast<tsym*>(members->find_plain(shortstring("tcounter_COUNT")));
  ASSERT_NE(alias, nullptr);
  ASSERT_EQ(alias->sym_kind, absolutevarsym);
  tpropaccesslist* path = static_cast<tabsolutevarsym*>(alias)->ref;
  ASSERT_NE(path, nullptr);
  ASSERT_NE(path->first, nullptr);
  EXPECT_EQ(path->first->sym, global);
  EXPECT_EQ(members->find_plain(shortstring("TCOUNTER_COUNT")), nullptr);
}

TEST_F(GeneratedSymbols, ClassFieldsOfAClassVarSectionBecomeStaticMembers) {
  compile_program(
      "{$mode objkzr}\nprogram p;\ntype TC = class\n  class var Count, Total: LongInt;\n  Shared: Byte;\n"
      "  var Own: LongInt;\nend;\nbegin end.\n");
  TSymtable* program_table = main_source_module->implementation_symtable;
  auto* type = static_cast<ttypesym*>(program_table->find_plain(shortstring("TC")));
  ASSERT_NE(type, nullptr);
  TSymtable* members = static_cast<tobjectdef*>(type->type_def)->member_table;
  struct tcase {
    const char* field;
    const char* storage;  // empty: an instance field
  };
  // SHARED has a line of its own but still belongs to the class var section, which lasts until the
  // plain var before Own.
  const tcase cases[] = {
      {"COUNT", "tc_COUNT"}, {"TOTAL", "tc_TOTAL"}, {"SHARED", "tc_SHARED"}, {"OWN", ""}};
  for (const tcase& c : cases) {
    auto* field = static_cast<tfieldvarsym*>(members->find_plain(shortstring(c.field)));
    ASSERT_NE(field, nullptr) << c.field;
    const bool is_class_field = c.storage[0] != '\0';
    EXPECT_EQ(field->options.contains(sp_static), is_class_field) << c.field;
    if (!is_class_field) continue;
    // The program's table holds the variable under the upper-case key TC_COUNT, while the alias
    // among the members keeps the mixed-case key tc_COUNT.
    auto* global = static_cast<tsym*>(program_table->find_plain(upcase_shortstring(shortstring(c.storage))));
    ASSERT_NE(global, nullptr) << c.storage;
    EXPECT_EQ(global->sym_kind, staticvarsym) << c.storage;
    EXPECT_NE(members->find_plain(shortstring(c.storage)), nullptr) << c.storage;
  }
}

TEST_F(GeneratedSymbols, TheLibraryEntryBodyIsEmptyOnLinux) {
  compile_program("program p;\nbegin end.\n");
  tprocdef* def = tprocdef::construct(2, false);
  tnode* body = build_dll_entry_body(def);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->nodetype, nothingn);
  EXPECT_EQ(def->result_symbol, nullptr);
  // The body was never attached to the definition, so each is deleted separately.
  delete body;
  delete def;
}

}  // namespace
}  // namespace qxc
