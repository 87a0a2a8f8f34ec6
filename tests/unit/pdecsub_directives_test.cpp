// Tests of routine directives and import names: the directive table, the
// conventions the directives give (also where the processor lacks one and
// the table is rewritten for the run), the target rules of winapi, weak
// externals and exported C names, the internal routine numbers, and the
// library, import and public names of compiled routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/systems.h"
#include "parser/pdecsub.h"
#include "routine_fixture.h"
#include "scanner/localswitch.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using RoutineDirectives = testing_routines::RoutineFixture;
using testing_scanner::shown_messages;

// Walks the linked list from first through next, so the names keep list order and duplicates stay
// in. Each item is cast without a check, which relies on the list holding only TCmdStrListItem
// objects. An empty list gives an empty vector.
std::vector<std::string> alias_list(tprocdef* def) {
  std::vector<std::string> names;
  for (TLinkedListItem* item = def->alias_names->first; item != nullptr; item = item->next)
    names.push_back(static_cast<TCmdStrListItem*>(item)->text());
  return names;
}

// The alias names but the routine's own assembler name, which its body
// puts first.
std::vector<std::string> public_aliases(tprocdef* def) {
  // std::erase drops every entry equal to the assembler name, not just the first. An alias that
  // matches that name therefore can't show up in the result, and a routine with no further alias
  // gives an empty vector.
  std::vector<std::string> names = alias_list(def);
  std::erase(names, def->assembler_name().str());
  return names;
}

// Keeps an unset name apart from an empty one, so a table of expected strings can ask for either.
// A nil pointer is never dereferenced.
std::string name_or_nil(const pshortstring& s) { return s.is_nil() ? std::string("(nil)") : s.value().str(); }

// Rows count from 0 here, but find_routine_directive returns the row number from 1 and gives -1
// for a word that is no directive. The round trip also catches a word used twice: one lookup can't
// return both row numbers.
TEST(RoutineDirectiveTable, EveryRowIsFoundUnderItsOwnWord) {
  for (std::int32_t i = 0; i < routine_directive_count; ++i) {
    const ttoken word = routine_directive_table[i].directive;
    EXPECT_NE(word, NOTOKEN) << "row " << i + 1;
    EXPECT_EQ(find_routine_directive(word), i + 1) << token_text(word);
  }
  EXPECT_EQ(find_routine_directive(_BEGIN), -1);
  EXPECT_EQ(find_routine_directive(NOTOKEN), -1);
}

TEST_F(RoutineDirectives, ConventionsOverrideWithAWarningAndAMissingOneBecomesStdcallForTheRun) {
  compile_program(
      "program t;\n"
      "procedure p; cdecl; cdecl; begin end;\n"
      "procedure q; vectorcall; begin end;\n"
      "procedure r; vectorcall; begin end;\n"
      "procedure s; [cdecl, noreturn]; begin end;\n"
      "procedure u; virtual; begin end;\n"
      "begin end.\n");
  // The processor has no vector call: one warning, both routines stdcall.
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{3182, 3195})) << shown_texts();
  // Repeating the same convention still counts as an override, so both names in the text are
  // equal.
  EXPECT_EQ(message_text(3182), "Overriding calling convention \"CDecl\" with \"CDecl\"");
  EXPECT_EQ(message_text(3195), "Calling convention directive ignored: \"VectorCall\"");
  EXPECT_EQ(program_routine("p")->calling_convention, pocall_cdecl);
  EXPECT_EQ(program_routine("q")->calling_convention, pocall_stdcall);
  EXPECT_EQ(program_routine("r")->calling_convention, pocall_stdcall);
  tprocdef* s = program_routine("s");
  EXPECT_EQ(s->calling_convention, pocall_cdecl);
  // Options in square brackets must all take effect: the convention comes from the first word and
  // this flag from the second.
  EXPECT_TRUE(s->routine_options.contains(po_noreturn));
  // virtual for a routine of no class is taken and changes nothing.
  EXPECT_FALSE(program_routine("u")->routine_options.contains(po_virtualmethod));
  // The lookup result counts from 1, so 1 is taken off to index the table.
  const std::int32_t row = find_routine_directive(_VECTORCALL) - 1;
  EXPECT_EQ(routine_directive_table[row].calling_convention, pocall_stdcall);
  // The table is shared state, and the rewritten row outlives the compile. The reset puts the
  // processor's own convention word back, which the next line confirms.
  reset_routine_directive_table();
  EXPECT_EQ(routine_directive_table[row].calling_convention, pocall_vectorcall);
}

TEST_F(RoutineDirectives, WinapiAndWeakExternalsFollowTheTarget) {
  struct {
    tsystem system;
    tproccalloption winapi;
    // Expected message numbers in order. The same source must compile silently for the first
    // target and give exactly one message for the second.
    std::vector<std::int32_t> messages;
  } cases[] = {
      {testing_nodes::build_linux_target(), pocall_cdecl, {}},
      {system_i386_Win32, pocall_stdcall, {3248}},
  };
  for (const auto& c : cases) {
    reset_fixture();
    // The system is chosen after the reset and before the compile, so that each case is parsed for
    // its own target.
    target_system.system = c.system;
    compile_program(
        "program t;\n"
        "procedure p; winapi; begin end;\n"
        "procedure w; weakexternal 'c' name 'w';\n"
        "begin end.\n");
    EXPECT_EQ(message_numbers(), c.messages) << static_cast<int>(c.system) << "\n" << shown_texts();
    EXPECT_EQ(program_routine("p")->calling_convention, c.winapi);
    EXPECT_TRUE(program_routine("p")->routine_options.contains(po_hascallingconvention));
  }
}

TEST_F(RoutineDirectives, MacintoshModeMakesEveryRoutineVisibleUnderItsCName) {
  compile_program("program t;\n{$mode macpas}{$Z+}\nprocedure Pub; begin end;\nbegin end.\n");
  EXPECT_TRUE(message_numbers().empty()) << shown_texts();
  tprocdef* p = program_routine("Pub");
  // The alias is the target's C prefix plus the name as written, with its capital letter: a prefix
  // of "_" would give "_Pub". The source has no public directive, so the name and both flags below
  // come from the mode and switch alone.
  EXPECT_EQ(public_aliases(p), std::vector<std::string>{std::string(target_system.c_prefix.view()) + "Pub"});
  EXPECT_TRUE(p->routine_options.contains(po_public));
  EXPECT_TRUE(p->routine_options.contains(po_has_public_name));
}

TEST_F(RoutineDirectives, InternalRoutineNumbersFitTheirSixteenBits) {
  struct {
    const char* argument;
    // 65535 stands for "no number", which is why it is refused although it fits in sixteen bits.
    // Plain truncation would turn 65541 into 5, a number that looks usable, so the stored value
    // must be 65535 instead. For -1 truncation would give 65535 as well, and only the message
    // shows that the range was checked.
    std::uint16_t stored;
    const char* message;  // 04109 text, empty when none
  } cases[] = {
      {": 70;", 70, ""},
      {": 65535;", 65535, "range check error while evaluating constants (65535 must be between 0 and 65534)"},
      {": 65541;", 65535, "range check error while evaluating constants (65541 must be between 0 and 65534)"},
      {": 3000000000;", 65535,
       "range check error while evaluating constants (3000000000 must be between 0 and 65534)"},
      {": -1;", 65535, "range check error while evaluating constants (-1 must be between 0 and 65534)"},
  };
  for (const auto& c : cases) {
    for (auto handler : {&directive_internconst, &directive_internproc}) {
      // A program first, for the system unit's types that constants take.
      compile_program("program t;\nbegin end.\n");
      start_caller(c.argument, 1);
      tprocdef* def = cprocdef->construct(2, false);
      // Drops whatever the compile and the set-up reported, so the texts checked below come from
      // the handler.
      shown_messages.clear();
      handler(def);
      EXPECT_EQ(def->intrinsic_number, c.stored) << c.argument;
      EXPECT_EQ(current_token, _SEMICOLON) << c.argument << ": the argument is read whole";
      EXPECT_EQ(message_text(4109), *c.message ? c.message : "(not given)") << c.argument;
      // The definition was constructed by hand in this loop, and each round frees its own.
      free_object(def);
    }
  }
  // A number within the range that no intrinsic has stays unset: 03346.
  compile_program("program t;\nbegin end.\n");
  // 65534 is the highest number the range check accepts, so this reaches the later lookup among
  // the known intrinsics.
  start_caller(": 65534;", 1);
  tprocdef* def = cprocdef->construct(2, false);
  shown_messages.clear();
  directive_internproc(def);
  EXPECT_EQ(def->intrinsic_number, 65535);
  EXPECT_EQ(message_text(3346), "Index 65534 is not a valid internal function index");
  free_object(def);
}

TEST_F(RoutineDirectives, ExternalNamesTheLibraryAndTheImport) {
  // The fixture sets only the system; these are the names of its description.
  target_system.shared_lib_prefix = "lib";
  // Both affixes are set before the compile, which needs them to complete the library names.
  target_system.shared_lib_ext = ".so";
  compile_program(
      "program t;\n"
      "procedure a; external 'c';\n"
      "procedure b; external 'libm.so' name 'sin';\n"
      "procedure c; cdecl; external 'libm.so' name 'cos';\n"
      "procedure d; external 'dir/x.so';\n"
      "procedure e; external 'dir/libx';\n"
      "procedure f; external 'c' index 7;\n"
      "procedure g; cdecl; external;\n"
      "procedure h; external name 'hh';\n"
      "begin end.\n");
  EXPECT_TRUE(message_numbers().empty()) << shown_texts();
  const std::string prefix = target_system.shared_lib_prefix.str();
  const std::string ext = target_system.shared_lib_ext.str();
  const std::string c_prefix(target_system.c_prefix.view());
  // Pins the joined name to a literal, since expectations built from empty affixes would prove
  // little.
  EXPECT_EQ(prefix + "c" + ext, "libc.so");
  struct {
    const char* routine;
    std::string library;
    std::string import;
    // The assembler name follows the import name, with the C prefix added for cdecl: routine c
    // imports "cos" unprefixed but is c_prefix + "cos" to the assembler. An import by index has no
    // import name, so f gets "_index_7".
    std::string assembler;
  } cases[] = {
      {"a", prefix + "c" + ext, "a", "a"},
      {"b", "libm.so", "sin", "sin"},
      {"c", "libm.so", "cos", c_prefix + "cos"},
      // The prefix goes before the file name, not before the directory.
      {"d", "dir/" + prefix + "x.so", "d", "d"},
      {"e", "dir/libx" + ext, "e", "e"},
      {"f", prefix + "c" + ext, "(nil)", "_index_7"},
      {"g", "(nil)", "(nil)", c_prefix + "g"},
      {"h", "(nil)", "hh", "hh"},
  };
  for (const auto& c : cases) {
    tprocdef* def = program_routine(c.routine);
    // A missing routine ends the test here, before the pointer is used.
    ASSERT_NE(def, nullptr) << c.routine;
    EXPECT_TRUE(def->routine_options.contains(po_external)) << c.routine;
    EXPECT_EQ(name_or_nil(def->import_library), c.library) << c.routine;
    EXPECT_EQ(name_or_nil(def->import_name), c.import) << c.routine;
    EXPECT_EQ(def->assembler_name().str(), c.assembler) << c.routine;
  }
  EXPECT_EQ(program_routine("f")->import_index, 7);
}

TEST_F(RoutineDirectives, ExternalArgumentsAreChecked) {
  struct {
    const char* declaration;
    std::int32_t message;
  } cases[] = {
      {"procedure p; external 'x' index 70000;", 3035},
      {"procedure p; external 'x' index -1;", 3035},
      {"procedure p; external name '';", 3136},
      {"procedure p; external 'x' name '';", 3136},
  };
  for (const auto& c : cases) {
    compile_program(std::string("program t;\n") + c.declaration + "\nbegin end.\n");
    // The braces build a vector of one element, so the message must be the only one reported.
    EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{c.message}) << c.declaration << "\n" << shown_texts();
  }
}

TEST_F(RoutineDirectives, PublicAndExportedRoutinesGetTheAliasOfTheirConvention) {
  struct {
    tsystem system;
    const char* declaration;
    std::vector<std::string> aliases;
  } cases[] = {
      {testing_nodes::build_linux_target(), "procedure p; cdecl; public; begin end;", {"_p"}},
      {testing_nodes::build_linux_target(), "procedure p; public; begin end;", {}},
      {testing_nodes::build_linux_target(), "procedure p; public name 'pp'; begin end;", {"pp"}},
      {testing_nodes::build_linux_target(), "procedure p; alias: 'al'; begin end;", {"al"}},
      {testing_nodes::build_linux_target(), "procedure p; cdecl; export; begin end;", {"_p"}},
      // Windows-like targets export C routines under their written names.
      {system_i386_Win32, "procedure p; cdecl; export; begin end;", {"p"}},
      {system_i386_Win32, "procedure p; cdecl; public; begin end;", {"_p"}},
  };
  for (const auto& c : cases) {
    reset_fixture();
    target_system.system = c.system;
    // A visible prefix is needed to tell the two kinds of alias apart; with an empty one, "_p" and
    // "p" would be the same name.
    target_system.c_prefix = "_";
    compile_program(std::string("program t;\n") + c.declaration + "\nbegin end.\n");
    EXPECT_TRUE(message_numbers().empty()) << c.declaration << "\n" << shown_texts();
    tprocdef* p = program_routine("p");
    ASSERT_NE(p, nullptr) << c.declaration;
    EXPECT_EQ(public_aliases(p), c.aliases) << static_cast<int>(c.system) << ": " << c.declaration;
    // Holds for every row, even for plain public, whose list of further aliases is empty.
    EXPECT_TRUE(p->routine_options.contains(po_has_public_name)) << c.declaration;
  }
}

}  // namespace
}  // namespace qxc
