// Tests of routine headings and of the matching of a heading against the
// earlier declarations of its name: what a compiled program's table holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "driver/comphook.h"
#include "modulecompile_fixture.h"
#include "parser/parsestart.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// Each test compiles a small Pascal program from main.pp and then inspects the symbols it left in
// the implementation symbol table of main_source_module. compile_program has to run first: it
// clears the shared message list and error count, so later checks see this program alone. Lookups
// then go through routine() or find_plain, and from a routine symbol on to its overloads, whose
// definitions hold the options, parameters and result. A compile ends in an exception even for a
// correct program, so correctness is judged by source_message_count, which leaves out progress
// messages.
class RoutineHeadings : public ModuleFixture {
 protected:
  // Compiles the program; it ends at the output stage (08001) or with the
  // error count (10026).
  void compile_program(const std::string& source) {
    shown_messages.clear();
    compiler_status.error_count = 0;
    // The throw is expected for good and bad programs alike, so it proves nothing about the
    // source; tests that care check the messages as well.
    EXPECT_THROW(compile_module_from_file(write_file("main.pp", source)), ECompilerAbort);
    // Messages set aside here are read back through declaration_messages. That is how a test can
    // count no source messages and still find a 5005 for an operator without a body.
    set_aside_declaration_messages();
  }

  // The messages about the source, without the progress ones and the end.
  static std::int32_t source_message_count() {
    // Both possible ends, 8001 and 10026, are in the list, so a program with one error counts as
    // one message, not two.
    static constexpr std::int32_t progress[] = {2032, 3049, 3101, 3104, 3106, 8001, 10026};
    std::int32_t n = 0;
    for (const auto& m : shown_messages)
      if (std::find(std::begin(progress), std::end(progress), m.number) == std::end(progress)) ++n;
    return n;
  }

  // Compiles q's forward declaration and its bare implementation heading;
  // gives q's overload count.
  std::int32_t overloads_after_bare_heading(const char* mode) {
    // The forward declaration has one parameter and the later heading none, so the result shows
    // whether the mode joins them (1) or keeps them apart (2).
    compile_program(std::string(mode) +
                    "\nprogram p;\nprocedure q(a: LongInt); forward;\nprocedure q;\nbegin end;\nbegin end.\n");
    // An EXPECT is needed here because the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(source_message_count(), 0) << shown_texts();
    tprocsym* q = routine("Q");
    // No expected count equals -1, so a missing Q fails the caller's comparison instead of
    // dereferencing null.
    return q != nullptr ? q->overloads->item_count() : -1;
  }

  static std::string shown_texts() {
    std::string all;
    for (const auto& m : shown_messages) all += std::to_string(m.number) + " " + m.text + "\n";
    return all;
  }

  // The routine symbol entered under the lookup name.
  static tprocsym* routine(const char* lookup_name) {
    // find_plain gets the name as the table stores it: identifiers in upper case ("Q"), operators
    // in lower case ("plus").
    TSymEntry* e = main_source_module->implementation_symtable->find_plain(shortstring(lookup_name));
    if (e == nullptr || static_cast<tsym*>(e)->sym_kind != procsym) return nullptr;
    return static_cast<tprocsym*>(e);
  }
};

// The program declares a variable called plus and an operator +. The operator is entered as "plus"
// and the variable as "PLUS", so the two entries do not collide. The second operator also names
// its result, which must be accepted without a message.
TEST_F(RoutineHeadings, OperatorsAreNamedAfterTheirTokenAndNeverMeetIdentifiers) {
  compile_program(
      "{$mode objkzr}\nprogram p;\n"
      "type r = record a: LongInt; end;\n"
      "var plus: LongInt;\n"
      "operator + (a, b: r): r;\nbegin end;\n"
      "operator ** (a, b: r) c: r;\nbegin end;\n"
      "begin end.\n");
  EXPECT_EQ(source_message_count(), 0) << shown_texts();
  tprocsym* plus = routine("plus");
  ASSERT_NE(plus, nullptr);
  ASSERT_EQ(plus->overloads->item_count(), 1);
  auto* def = static_cast<tprocdef*>(plus->overloads->item_at(0));
  EXPECT_EQ(def->routine_kind, potype_operator);
  // The source has no overload directive; an operator gets the option by itself.
  EXPECT_TRUE(def->routine_options.contains(po_overload));
  EXPECT_NE(routine("starstar"), nullptr);
  // The variable keeps its own name beside the operator.
  TSymEntry* var = main_source_module->implementation_symtable->find_plain(shortstring("PLUS"));
  ASSERT_NE(var, nullptr);
  EXPECT_EQ(static_cast<tsym*>(var)->sym_kind, staticvarsym);
}

// Add and Implicit are entered in the record as "plus" and "assign". Add gets a body after the
// type and Implicit none, which separates the two outcomes checked below.
TEST_F(RoutineHeadings, WordOperatorsOfRecordsNameTheirOperatorInTheDelphiMode) {
  compile_program(
      "{$mode delphi}\nprogram p;\ntype r = record a: LongInt;\n  class operator Add(x, y: r): r;\n"
      "  class operator Implicit(x: LongInt): r;\nend;\n"
      "class operator r.Add(x, y: r): r;\nbegin end;\nbegin end.\n");
  EXPECT_EQ(source_message_count(), 0) << shown_texts();
  auto* type = static_cast<ttypesym*>(main_source_module->implementation_symtable->find_plain(shortstring("R")));
  ASSERT_NE(type, nullptr);
  // Operators of a record live in the record's own member table, not in the module's symbol table.
  TSymtable* members = static_cast<trecorddef*>(type->type_def)->member_table;
  struct tcase {
    const char* name;
    bool body;
  };
  const tcase cases[] = {{"plus", true}, {"assign", false}};
  for (const tcase& c : cases) {
    auto* sym = static_cast<tsym*>(members->find_plain(shortstring(c.name)));
    ASSERT_NE(sym, nullptr) << c.name;
    ASSERT_EQ(sym->sym_kind, procsym) << c.name;
    auto* op = static_cast<tprocsym*>(sym);
    ASSERT_EQ(op->overloads->item_count(), 1) << c.name;
    auto* def = static_cast<tprocdef*>(op->overloads->item_at(0));
    // Both options are expected although the source says only "class operator".
    EXPECT_TRUE(def->routine_options.contains(po_classmethod)) << c.name;
    EXPECT_TRUE(def->routine_options.contains(po_staticmethod)) << c.name;
    // The operator without a body is reported at the end of the program
    // and no longer counts as declared ahead.
    EXPECT_FALSE(def->is_forward_declared()) << c.name;
  }
  const auto unsolved = std::find_if(declaration_messages.begin(), declaration_messages.end(),
                                     [](const auto& m) { return m.number == 5005; });
  ASSERT_NE(unsolved, declaration_messages.end());
  // The message names the operator by its token, :=, and not by the word Implicit that the source
  // uses.
  EXPECT_NE(unsolved->text.find("operator :="), std::string::npos) << unsolved->text;
  const std::vector<std::int32_t> set_aside = declaration_message_numbers();
  // One 5005 in all: Implicit causes it, while Add has its body and adds none.
  EXPECT_EQ(std::count(set_aside.begin(), set_aside.end(), 5005), 1);
  // The word from the source is not entered as an identifier beside the operator name.
  EXPECT_EQ(members->find_plain(shortstring("ADD")), nullptr);
}

TEST_F(RoutineHeadings, ABareImplementationHeadingTakesTheForwardDeclaration) {
  // This has to be an ASSERT, since the next statement dereferences the symbol and its first
  // overload; the helper gives -1 when Q is missing.
  ASSERT_EQ(overloads_after_bare_heading("{$mode delphi}"), 1);
  // The forward one survives with its parameter and takes the body.
  auto* def = static_cast<tprocdef*>(routine("Q")->overloads->item_at(0));
  EXPECT_FALSE(def->is_forward_declared());
  EXPECT_TRUE(def->has_matched_redeclaration());
  // The bare heading has no parameters, so finding A shows that the remaining definition is the
  // forward one.
  EXPECT_NE(def->parameter_table->find_plain(shortstring("A")), nullptr);
}

// In this mode the heading without parameters does not stand for q(a: LongInt); it is entered as a
// second overload, and the helper still expects no source message.
TEST_F(RoutineHeadings, WithRepeatedForwardsABareHeadingIsAnotherOverload) {
  EXPECT_EQ(overloads_after_bare_heading("{$mode kzr}"), 2);
}

// Numbers rise by 10 for each parameter, not for each group: a is 10, then b and c from one group
// are 20 and 30. The var of that group applies to both of its names.
TEST_F(RoutineHeadings, DeclaredParametersAreNumberedByTensAcrossGroups) {
  compile_program("program p;\nprocedure q(a: LongInt; var b, c: Char);\nbegin end;\nbegin end.\n");
  tprocsym* q = routine("Q");
  ASSERT_NE(q, nullptr);
  auto* def = static_cast<tprocdef*>(q->overloads->item_at(0));
  struct tcase {
    const char* name;
    std::uint16_t number;
    tvarspez kind;
  };
  const tcase cases[] = {{"A", 10, vs_value}, {"B", 20, vs_var}, {"C", 30, vs_var}};
  for (const tcase& c : cases) {
    TSymEntry* e = def->parameter_table->find_plain(shortstring(c.name));
    ASSERT_NE(e, nullptr) << c.name;
    auto* para = static_cast<tparavarsym*>(e);
    EXPECT_EQ(para->para_number, c.number) << c.name;
    EXPECT_EQ(para->var_spez, c.kind) << c.name;
  }
}

// r and f are declared with whole routine headings in place of type names. They become const
// parameters of a procvardef type, while the ordinary x stays a value parameter.
TEST_F(RoutineHeadings, InlineRoutineTypesOfParametersArePassedAsConst) {
  compile_program(
      "{$mode objkzr}{$modeswitch nestedprocvars}\nprogram p;\n"
      "procedure q(procedure r(a: LongInt); function f: Byte; x: LongInt);\nbegin end;\nbegin end.\n");
  EXPECT_EQ(source_message_count(), 0) << shown_texts();
  tprocsym* q = routine("Q");
  ASSERT_NE(q, nullptr);
  auto* def = static_cast<tprocdef*>(q->overloads->item_at(0));
  auto* r = static_cast<tparavarsym*>(def->parameter_table->find_plain(shortstring("R")));
  auto* f = static_cast<tparavarsym*>(def->parameter_table->find_plain(shortstring("F")));
  auto* x = static_cast<tparavarsym*>(def->parameter_table->find_plain(shortstring("X")));
  ASSERT_NE(r, nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(r->var_spez, vs_const);
  EXPECT_EQ(f->var_spez, vs_const);
  EXPECT_EQ(x->var_spez, vs_value);
  // x is the third parameter of q, so it gets 30; the parameter a inside r's heading uses up no
  // number of q.
  EXPECT_EQ(x->para_number, 30);
  ASSERT_EQ(r->var_def->def_kind, procvardef);
  ASSERT_EQ(f->var_def->def_kind, procvardef);
  auto* r_type = static_cast<tprocvardef*>(r->var_def);
  // The inner parameter belongs to the parameter table of r's own type.
  EXPECT_NE(r_type->parameter_table->find_plain(shortstring("A")), nullptr);
  EXPECT_EQ(static_cast<tprocvardef*>(f->var_def)->result_def->def_kind, orddef);
}

// The class lists IFoo but not INone. The first resolution is therefore recorded as a mapping from
// Bar to Baz, and the second causes the single 3169.
TEST_F(RoutineHeadings, AMethodResolutionMapsTheInterfaceMethodAndDeclaresNoRoutine) {
  compile_program(
      "{$mode objkzr}{$interfaces corba}\nprogram p;\ntype\n  IFoo = interface procedure Bar; end;\n"
      "  TC = class(TObject, IFoo)\n    procedure IFoo.Bar = Baz;\n    procedure INone.Bar = Baz;\n"
      "    procedure Baz;\n  end;\nprocedure TC.Baz;\nbegin end;\nbegin end.\n");
  // Together with the count of 3169 below, this shows that the wrong resolution causes no
  // follow-on message.
  ASSERT_EQ(source_message_count(), 1) << shown_texts();
  EXPECT_EQ(std::count_if(shown_messages.begin(), shown_messages.end(),
                          [](const auto& m) { return m.number == 3169; }),
            1);
  auto* type = static_cast<ttypesym*>(main_source_module->implementation_symtable->find_plain(shortstring("TC")));
  ASSERT_NE(type, nullptr);
  auto* cls = static_cast<tobjectdef*>(type->type_def);
  ASSERT_NE(cls->implemented_interfaces, nullptr);
  // The rejected INone resolution must not add an interface entry.
  ASSERT_EQ(cls->implemented_interfaces->item_count(), 1);
  auto* entry = static_cast<TImplementedInterface*>(cls->implemented_interfaces->item_at(0));
  EXPECT_EQ(entry->find_name_mapping(shortstring("BAR")).str(), "BAZ");
  // Only Baz is a routine of the class.
  EXPECT_EQ(cls->member_table->find_plain(shortstring("BAR")), nullptr);
  EXPECT_NE(cls->member_table->find_plain(shortstring("BAZ")), nullptr);
}

// What trails the heading decides the kind: "of object" gives a method pointer, "is nested" a
// nested routine type, and nothing a plain one.
TEST_F(RoutineHeadings, RoutineTypesTakeTheirKindFromWhatFollowsTheHeading) {
  compile_program(
      "{$mode objkzr}{$modeswitch nestedprocvars}\nprogram p;\ntype\n  TM = procedure(a: LongInt) of object;\n"
      "  TN = function(b: Byte): LongInt is nested;\n  TP = procedure;\nbegin end.\n");
  EXPECT_EQ(source_message_count(), 0) << shown_texts();
  struct tcase {
    const char* name;
    bool method_pointer;
    bool nested;
    bool function;
  };
  const tcase cases[] = {{"TM", true, false, false}, {"TN", false, true, true}, {"TP", false, false, false}};
  for (const tcase& c : cases) {
    auto* sym = static_cast<ttypesym*>(main_source_module->implementation_symtable->find_plain(shortstring(c.name)));
    ASSERT_NE(sym, nullptr) << c.name;
    ASSERT_EQ(sym->type_def->def_kind, procvardef) << c.name;
    auto* type = static_cast<tprocvardef*>(sym->type_def);
    EXPECT_EQ(type->routine_options.contains(po_methodpointer), c.method_pointer) << c.name;
    EXPECT_EQ(type->routine_options.contains(po_delphi_nested_cc), c.nested) << c.name;
    // The parameter table of a nested routine type sits one level deeper, at 3 instead of 2.
    EXPECT_EQ(type->parameter_table->level, c.nested ? 3 : 2) << c.name;
    // The void test keeps a procedure, whose result type is void, from passing as a function; of
    // the three, only TN returns a value.
    EXPECT_EQ(type->result_def->def_kind == orddef && !is_void_type(type->result_def), c.function) << c.name;
    // None of the types names a calling convention, so each must take the current default.
    EXPECT_EQ(type->calling_convention, current_settings.default_calling_convention) << c.name;
  }
}

}  // namespace
}  // namespace qxc
