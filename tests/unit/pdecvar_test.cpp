// Tests of variable entries: absolute targets and their access paths, the
// storage of static variables, linkage names by target, custom sections and
// thread variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/buildcfg.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "modulecompile_fixture.h"
#include "modules/fmodule.h"
#include "parser/parsestart.h"
#include "routine_fixture.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// Each test compiles a program with variable entries and checks the resulting symbols, the error
// numbers in the order shown, and where needed the data blocks or import libraries of the module.
// Target and feature settings are globals that the compile reads, so a test changes them before
// calling compile_program. The lookups variable() and absolute() give null both for a missing name
// and for a symbol of the other kind, which lets tests tell a plain variable from an alias. The
// parameterised suites derive from this class and compile one program per case.
class VariableEntries : public ModuleFixture {
 protected:
  void compile_program(const std::string& source) {
    shown_messages.clear();
    compiler_status.error_count = 0;
    // A correct program ends in this exception too, so tests judge the source by error_numbers()
    // and by the symbols.
    EXPECT_THROW(compile_module_from_file(write_file("main.pp", source)), ECompilerAbort);
    set_aside_declaration_messages();
  }

  // The name is converted to its lookup form first, so tests can write it as it stands in the
  // program.
  static tsym* symbol(const char* name) {
    return static_cast<tsym*>(main_source_module->implementation_symtable->find_plain(symbol_lookup_name(shortstring(name))));
  }

  static tstaticvarsym* variable(const char* name) {
    tsym* sym = symbol(name);
    // The kind is checked before the cast, so an absolute alias yields null here and not a wrongly
    // typed pointer.
    return sym != nullptr && sym->sym_kind == staticvarsym ? static_cast<tstaticvarsym*>(sym) : nullptr;
  }

  static tabsolutevarsym* absolute(const char* name) {
    tsym* sym = symbol(name);
    return sym != nullptr && sym->sym_kind == absolutevarsym ? static_cast<tabsolutevarsym*>(sym) : nullptr;
  }

  // The numbers keep the order in which the messages were shown, so comparing with a vector checks
  // order and count as well as the numbers.
  std::vector<std::int32_t> error_numbers() const {
    // Progress (a generated routine read too) and the fatal end.
    static constexpr std::int32_t progress[] = {2032, 3049, 3101, 3104, 3106, 3319, 8001, 10026};
    std::vector<std::int32_t> numbers;
    for (const auto& m : shown_messages)
      if (std::find(std::begin(progress), std::end(progress), m.number) == std::end(progress))
        numbers.push_back(m.number);
    return numbers;
  }

  // The names of the data blocks of the module's global data list.
  static std::vector<std::string> global_data_blocks() {
    std::vector<std::string> names;
    TAsmData* data = main_source_module->asm_data;
    // A module without assembler data yields an empty list.
    if (data == nullptr) return names;
    // The list can hold other kinds of items, so the class is tested before the cast to a data
    // block.
    for (TLinkedListItem* item = data->lists[al_globals]->first; item != nullptr; item = item->next)
      if (item->is_a(tai_datablock::static_class()))
        names.push_back(static_cast<tai_datablock*>(item)->symbol->name_text().str());
    return names;
  }
};

// One program covers the three kinds of target: tovar for a path from a variable, toasm for a
// quoted symbol name and toaddr for a number. The pairs i/low and j/same compare aliases of
// different and of equal size.
TEST_F(VariableEntries, AbsoluteTargetsAreAVariablePathASymbolNameOrAnAddress) {
  compile_program(
      "program p;\n"
      "type TR = record a, b: LongInt; arr: array[1..4] of Word; end;\n"
      "var x: TR;\n"
      "  whole: LongInt absolute x;\n"
      "  part: Word absolute x.arr[3];\n"
      "  named: Byte absolute 'start_marker';\n"
      "  one: Byte absolute 'c';\n"
      "  fixed: LongInt absolute $1000;\n"
      "  i, j: LongInt;\n"
      "  low: Byte absolute i;\n"
      "  same: LongInt absolute j;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty());
  tabsolutevarsym* whole = absolute("whole");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->abs_kind, tovar);
  ASSERT_NE(whole->ref, nullptr);
  // A whole variable is a path of one step, a load of x, with nothing after it.
  EXPECT_EQ(whole->ref->first->kind, sl_load);
  EXPECT_EQ(whole->ref->first->sym, variable("x"));
  EXPECT_EQ(whole->ref->first->next, nullptr);
  // A variable aliased by one of another size must stay in memory.
  EXPECT_EQ(variable("i")->var_regable, vr_none);
  // same has the size of j, so this alias does not force j into memory.
  EXPECT_NE(variable("j")->var_regable, vr_none);

  tabsolutevarsym* part = absolute("part");
  ASSERT_NE(part, nullptr);
  ASSERT_NE(part->ref, nullptr);
  std::vector<tsltype> kinds;
  for (tpropaccesslistitem* i = part->ref->first; i != nullptr; i = i->next) kinds.push_back(i->kind);
  // x.arr[3] is read from the left: load x, select the field arr, index the array.
  EXPECT_EQ(kinds, (std::vector<tsltype>{sl_load, sl_subscript, sl_vec}));
  // The index is kept as written: 3, not the zero-based 2 that the lower bound 1 would give.
  EXPECT_EQ(part->ref->last->value.svalue, 3);
  EXPECT_EQ(part->var_def, word_type);

  ASSERT_NE(absolute("named"), nullptr);
  EXPECT_EQ(absolute("named")->abs_kind, toasm);
  EXPECT_EQ(absolute("named")->asm_name.value().str(), "start_marker");
  // One quoted character is a character constant in Pascal, yet here it still counts as a symbol
  // name.
  ASSERT_NE(absolute("one"), nullptr);
  EXPECT_EQ(absolute("one")->asm_name.value().str(), "c");
  ASSERT_NE(absolute("fixed"), nullptr);
  EXPECT_EQ(absolute("fixed")->abs_kind, toaddr);
  EXPECT_EQ(absolute("fixed")->address, 0x1000u);
}

// Each case compiles its own program, so each runs in a fresh fixture.
struct tbadabsolutecase {
  // The text is placed after "absolute" in the declaration of y, so it may be any piece of source,
  // valid or not.
  const char* target;
  std::int32_t error;
};

class BadAbsoluteTargets : public VariableEntries, public testing::WithParamInterface<tbadabsolutecase> {};

// A rejected target costs exactly one error. y must still exist afterwards as an ordinary static
// variable, so that later uses of the name would find it.
TEST_P(BadAbsoluteTargets, AreReportedAndLeaveThePlainVariable) {
  const tbadabsolutecase& c = GetParam();
  compile_program(std::string("program p;\n"
                              "type TR = record a, b: LongInt; arr: array[1..4] of Word; end;\n"
                              "var x: TR; pr: ^TR;\n"
                              "  y: LongInt absolute ") +
                  c.target + ";\nbegin end.\n");
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{c.error});
  EXPECT_EQ(absolute("y"), nullptr);
  EXPECT_NE(variable("y"), nullptr);
}

// Four of the cases share 3096: a type, a dereferenced pointer, an address value and nil. Faults
// inside a path that does start at a variable have their own numbers.
INSTANTIATE_TEST_SUITE_P(VariableEntries, BadAbsoluteTargets,
                         testing::Values(tbadabsolutecase{"TR", 3096},         // a type
                                         tbadabsolutecase{"x.c", 5035},        // no such field
                                         tbadabsolutecase{"x.a.b", 5098},      // a field of no record
                                         tbadabsolutecase{"x[1]", 3205},       // indexing a record
                                         tbadabsolutecase{"x.arr[TR]", 4007},  // no constant index
                                         tbadabsolutecase{"nowhere", 5000},    // not declared
                                         tbadabsolutecase{"pr^", 3096},        // through a pointer
                                         tbadabsolutecase{"@x", 3096},         // an address value
                                         tbadabsolutecase{"nil", 3096}));

// A target written as an expression (a conversion, parentheses) aliases the
// variable at its bottom along the same path steps.
TEST_F(VariableEntries, AbsoluteTargetsMayBeConversionsOfVariables) {
  compile_program(
      "program p;\n"
      "type TR = record a, b: LongInt; end;\n"
      "  TS = record c, d: LongInt; end;\n"
      "  TW = array[0..3] of Word;\n"
      "var x: TR; q: Int64;\n"
      "  second: LongInt absolute TS(x).d;\n"
      "  first: LongInt absolute (x).a;\n"
      "  word2: Word absolute TW(q)[2];\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty());
  struct tcase {
    const char* name;
    // The expected steps in order, beginning with the load of the base variable.
    std::vector<tsltype> kinds;
    const char* base;
  };
  // A conversion adds an sl_typeconv step between the load and what follows, so TS(x).d has three
  // steps. Parentheses add none, so (x).a has the same path as x.a.
  const tcase cases[] = {
      {"second", {sl_load, sl_typeconv, sl_subscript}, "x"},
      {"first", {sl_load, sl_subscript}, "x"},
      {"word2", {sl_load, sl_typeconv, sl_vec}, "q"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    tabsolutevarsym* alias = absolute(c.name);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->abs_kind, tovar);
    ASSERT_NE(alias->ref, nullptr);
    std::vector<tsltype> kinds;
    for (tpropaccesslistitem* i = alias->ref->first; i != nullptr; i = i->next) kinds.push_back(i->kind);
    EXPECT_EQ(kinds, c.kinds);
    // However the target is written, the first step must load the variable itself and not some
    // temporary value.
    EXPECT_EQ(alias->ref->first->sym, variable(c.base));
  }
  // Aliased by a variable of another size, q must stay in memory.
  EXPECT_EQ(variable("q")->var_regable, vr_none);
}

// Both indexes lie outside 1..4. x[9] is read before {$R+} and gives 4110; x[0] comes after it and
// gives 4109. The directive thus takes effect between two entries of one var section.
TEST_F(VariableEntries, AnIndexOutsideTheArrayIsARangeErrorUnderRangeChecks) {
  compile_program(
      "program p;\n"
      "var x: array[1..4] of Word;\n"
      "  lax: Word absolute x[9];\n"
      "{$R+}\n"
      "  strict: Word absolute x[0];\n"
      "begin end.\n");
  EXPECT_EQ(error_numbers(), (std::vector<std::int32_t>{4110, 4109}));
}

TEST_F(VariableEntries, AnAbsoluteAddressMustFitTheTargetsAddresses) {
  compile_program("program p;\nvar far: LongInt absolute $100000000;\nbegin end.\n");
  // $100000000 is 2 to the power of 32, one more than the highest 32-bit address. With 4-byte
  // pointers it is an error and no alias is made; otherwise the address is kept whole.
  if (build_pointer_size == 4) {
    EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{4109});
    EXPECT_EQ(absolute("far"), nullptr);
  } else {
    EXPECT_TRUE(error_numbers().empty());
    ASSERT_NE(absolute("far"), nullptr);
    EXPECT_EQ(absolute("far")->address, 0x100000000u);
  }
}

// Of the four variables only kept and shown get a data block: alias shares the storage of kept,
// and outside is defined elsewhere.
TEST_F(VariableEntries, StaticVariablesGetStorageUnlessExternalOrAbsolute) {
  compile_program(
      "program p;\n"
      "var kept: LongInt;\n"
      "  alias: LongInt absolute kept;\n"
      "  outside: LongInt; external name 'outside_c';\n"
      "  shown: LongInt; public name 'shown_c';\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty());
  const std::vector<std::string> blocks = global_data_blocks();
  // The exact count matters, because the searches below would not notice an extra block for alias
  // or outside.
  EXPECT_EQ(blocks.size(), 2u);
  // The block carries the assembler name, so it is taken from the symbol and not written out here.
  EXPECT_NE(std::find(blocks.begin(), blocks.end(), variable("kept")->assembler_name().str()), blocks.end());
  EXPECT_NE(std::find(blocks.begin(), blocks.end(), "shown_c"), blocks.end());
  EXPECT_EQ(variable("outside")->assembler_name().str(), "outside_c");
  EXPECT_TRUE(variable("outside")->var_options.contains(vo_is_external));
  // A public name must also be recorded among the symbols that the module defines.
  EXPECT_NE(main_source_module->defined_asm_symbols->find_by_name(shortstring("shown_c")), nullptr);
}

struct tlinkagecase {
  tsystem system;
  // Set as the target's prefix for C names; with "_" a cvar v becomes "_v".
  const char* c_prefix;
  const char* directive;
  const char* name;
  // Whether the variable is to be marked as living in a DLL.
  bool dll_var;
  std::int32_t error;  // 0 for none
};

class LinkageNames : public VariableEntries, public testing::WithParamInterface<tlinkagecase> {
  // The Darwin entry stub's call through to the library's start-up is a call.
  testing_routines::tdeliverableparamanager manager_;
};

// The same declaration of v is compiled for several targets, since the assembler name depends on
// the target's system and prefix as well as on the directive.
TEST_P(LinkageNames, FollowTheTarget) {
  const tlinkagecase& c = GetParam();
  // Both settings must be in place before the compile, which forms the names.
  target_system.system = c.system;
  target_system.c_prefix = c.c_prefix;
  compile_program(std::string("program p;\nvar v: LongInt; ") + c.directive + ";\nbegin end.\n");
  EXPECT_EQ(error_numbers(), c.error == 0 ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{c.error});
  tstaticvarsym* v = variable("v");
  // v must exist even in the case that reports an error, because its name is checked there too.
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->assembler_name().str(), c.name);
  EXPECT_EQ(v->var_options.contains(vo_is_dll_var), c.dll_var);
}

// With prefix "_", external 'libz' name 'zv' gives "_zv" on Darwin, where the library leaves no
// trace in the name. On Win32 the library is part of it, "_$dll$zlib$zv", and the variable is
// marked as a DLL variable. There weakexternal is refused with 3248 and v keeps its name without a
// prefix.
INSTANTIATE_TEST_SUITE_P(
    VariableEntries, LinkageNames,
    testing::Values(tlinkagecase{system_aarch64_linux, "", "cvar; external", "v", false, 0},
                    tlinkagecase{system_aarch64_darwin, "_", "cvar; external", "_v", false, 0},
                    tlinkagecase{system_aarch64_darwin, "_", "external 'libz' name 'zv'", "_zv", false, 0},
                    tlinkagecase{system_aarch64_linux, "", "external 'libz' name 'zv'", "zv", false, 0},
                    tlinkagecase{system_i386_Win32, "_", "external 'zlib' name 'zv'", "_$dll$zlib$zv", true, 0},
                    tlinkagecase{system_aarch64_linux, "", "weakexternal", "v", false, 0},
                    tlinkagecase{system_i386_Win32, "_", "weakexternal", "v", false, 3248}));

// An external variable of a library is imported from it, the library
// named with the target's extension where it has none; on the targets that
// import by library name the imported symbol is the library-qualified name.
struct tvariableimportcase {
  tsystem system;
  // The target's extension for shared libraries, added to a library name that has none.
  const char* extension;
  const char* directive;
  const char* library;  // "" when nothing is imported
  // The name under which the library exports the variable, without any qualification.
  const char* name;
  const char* mangled;
};

class VariableImports : public VariableEntries, public testing::WithParamInterface<tvariableimportcase> {};

// A case with a library must give exactly one import library holding exactly one symbol; a case
// without one must give no import library at all.
TEST_P(VariableImports, NameTheLibraryAndTheSymbol) {
  const tvariableimportcase& c = GetParam();
  target_system.system = c.system;
  target_system.shared_lib_ext = c.extension;
  compile_program(std::string("program p;\nvar v: LongInt; ") + c.directive + ";\nbegin end.\n");
  EXPECT_TRUE(error_numbers().empty());
  TKZHashObjectList* libraries = main_source_module->import_libraries;
  // An empty expected library means nothing is imported. The test returns here because there is no
  // list item to look at.
  if (*c.library == 0) {
    EXPECT_EQ(libraries->item_count(), 0);
    return;
  }
  ASSERT_EQ(libraries->item_count(), 1);
  auto* library = static_cast<TImportLibrary*>(libraries->item_at(0));
  EXPECT_EQ(library->name_text().str(), c.library);
  ASSERT_EQ(library->import_symbols->item_count(), 1);
  auto* sym = static_cast<TImportSymbol*>(library->import_symbols->item_at(0));
  EXPECT_EQ(sym->name_text().str(), c.name);
  EXPECT_EQ(sym->mangled_name.str(), c.mangled);
  EXPECT_TRUE(sym->is_variable);
  // No directive here gives an ordinal, so the import is by name and the field stays 0.
  EXPECT_EQ(sym->ordinal, 0);
}

// The extension is added as it is, so 'm' becomes "m.so" without a "lib" in front, and 'libz.so'
// is left alone. On Win32 the library is listed as "zlib.dll", while the qualified name uses plain
// "zlib".
INSTANTIATE_TEST_SUITE_P(
    VariableEntries, VariableImports,
    testing::Values(tvariableimportcase{system_aarch64_linux, ".so", "external 'm'", "m.so", "v", "v"},
                    tvariableimportcase{system_aarch64_linux, ".so", "cvar; external 'libz.so'", "libz.so", "v", "v"},
                    tvariableimportcase{system_aarch64_linux, ".so", "external 'z' name 'zv'", "z.so", "zv", "zv"},
                    tvariableimportcase{system_aarch64_linux, ".so", "external name 'zv'", "", "", ""},
                    tvariableimportcase{system_aarch64_linux, ".so", "external", "", "", ""},
                    tvariableimportcase{system_i386_Win32, ".dll", "external 'zlib' name 'zv'", "zlib.dll", "zv",
                                        "_$dll$zlib$zv"}));

// placed has storage of its own and takes the section. ext is external, so its section directive
// is refused with 3305 and leaves no mark on the symbol.
TEST_F(VariableEntries, SectionsAreNamedOnTargetsThatHaveThem) {
  // The target is chosen before compiling because it decides whether `section` is read as a
  // directive.
  target_system.system = system_aarch64_embedded;
  compile_program(
      "program p;\n"
      "var placed: LongInt; section '.fast';\n"
      "  ext: LongInt; external; section '.slow';\n"
      "begin end.\n");
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{3305});
  ASSERT_NE(variable("placed"), nullptr);
  EXPECT_TRUE(variable("placed")->var_options.contains(vo_has_section));
  EXPECT_EQ(variable("placed")->section_name, ".fast");
  EXPECT_FALSE(variable("ext")->var_options.contains(vo_has_section));
}

// On the default target of the fixture the same word is an ordinary identifier, so the program
// declares two variables and reports no error.
TEST_F(VariableEntries, SectionIsNoDirectiveOnOtherTargets) {
  // `section` starts the next entry.
  compile_program("program p;\nvar placed: LongInt; section: Byte;\nbegin end.\n");
  EXPECT_TRUE(error_numbers().empty());
  EXPECT_FALSE(variable("placed")->var_options.contains(vo_has_section));
  EXPECT_NE(variable("section"), nullptr);
}

TEST_F(VariableEntries, ThreadVariablesAreMarkedAndCannotBeInitialised) {
  // The feature set is global, so it is copied before the test changes it.
  const tfeatures saved_features = features;
  features.include(f_threading);
  compile_program("program p;\nthreadvar t: LongInt;\nbegin end.\n");
  EXPECT_TRUE(error_numbers().empty());
  ASSERT_NE(variable("t"), nullptr);
  EXPECT_TRUE(variable("t")->var_options.contains(vo_is_thread_var));
  features = saved_features;
}

TEST_F(VariableEntries, AThreadVariableCannotBeInitialised) {
  const tfeatures saved_features = features;
  features.include(f_threading);
  compile_program("program p;\nthreadvar t: LongInt = 1;\nbegin end.\n");
  // front() on an empty vector is undefined, so the list must be known to hold something first.
  ASSERT_FALSE(error_numbers().empty());
  // Only the first error is fixed; the rest of the initialiser may cause further ones.
  EXPECT_EQ(error_numbers().front(), 3192);
  features = saved_features;
}

// With f_threading taken out, the threadvar section itself is reported with 3092, even though the
// entry in it is well formed.
TEST_F(VariableEntries, ThreadVariablesNeedATargetWithThreads) {
  const tfeatures saved_features = features;
  features.exclude(f_threading);
  compile_program("program p;\nthreadvar t: LongInt;\nbegin end.\n");
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{3092});
  features = saved_features;
}

}  // namespace
}  // namespace qxc
