// Tests of block literals: the flags word of each kind of block, the names
// of the generated invoke routine, descriptor and literal, the constant
// texts they are read from, and programs converting routines and methods
// to block types against the fixture unit BLOCKRTL.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "blockrtl_fixture.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "parser/blockliterals.h"
#include "routine_fixture.h"

namespace qxc {
namespace {

TEST(BlockLiterals, FlagsTellGlobalBlocksAndHiddenResultsApart) {
  struct tcase {
    bool plain_routine;
    bool hidden_result;
    std::uint32_t flags;
  };
  const tcase cases[] = {
      {true, false, 0x50000000u}, {true, true, 0x70000000u}, {false, false, 0x40000000u}, {false, true, 0x60000000u}};
  for (const tcase& c : cases)
    EXPECT_EQ(block_literal_flags(c.plain_routine, c.hidden_result), c.flags)
        << c.plain_routine << " " << c.hidden_result;
}

TEST(BlockLiterals, TheInvokeNameKeepsSixtyCharactersOfTheRoutinesName) {
  const std::string long_name(70, 'q');
  const std::string name = block_invoke_routine_name(long_name, 3, 0x2a);
  EXPECT_EQ(name, "__KZR_BLOCK_INVOKE_" + std::string(60, 'Q') + "_3_2A");
  EXPECT_EQ(block_invoke_routine_name("Sum", 12, 255), "__KZR_BLOCK_INVOKE_SUM_12_FF");
  EXPECT_EQ(global_block_literal_name("__KZR_BLOCK_INVOKE_SUM_12_FF"), "block_literal_for___KZR_BLOCK_INVOKE_SUM_12_FF");
  EXPECT_EQ(block_descriptor_name(0x2a), "__KZR_BLOCK_DESCRIPTOR_SIMPLE_0000002A");
}

TEST(BlockLiterals, TheConstantTextsNameEveryField) {
  EXPECT_EQ(block_descriptor_text(32, "v16@?0i8"), "(reserved: 0; Block_size: 32; signature: 'v16@?0i8');");
  EXPECT_EQ(global_block_literal_text("_NSCONCRETEGLOBALBLOCK", 0x50000000u, "INV", "DESC"),
            "(base: (isa        : @_NSCONCRETEGLOBALBLOCK; flags     : 1342177280; reserved  : 0; "
            "invoke    : @INV; descriptor: @DESC));");
}

// The fixture unit BLOCKRTL compiled with declarations and a routine `run`
// of the test in its implementation, the generated texts shown and the
// routines' trees written to the log.
class BlockPrograms : public testing_routines::RoutineFixture {
 protected:
  void compile_blocks(const std::string& declarations, const std::string& body) {
    const std::string source = std::string(testing_blocks::blockrtl_interface) + "implementation\n" + declarations +
                               "procedure run;\nbegin\n" + body + "end;\nend.\n";
    reset_fixture();
    char* saved_dir = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir().c_str()), 0);
    node_tree_dump = true;
    apply_verbosity_letters("D+");
    testing_scanner::shown_messages.clear();
    compiler_status.error_count = 0;
    try {
      compile_module_from_file(write_file("blockrtl.pp", source));
    } catch (const ECompilerAbort&) {
      // Code generation is not there yet: every unit ends in a fatal.
    }
    set_aside_declaration_messages();
    apply_verbosity_letters("D-");
    node_tree_dump = false;
    std::ifstream log("tree.log");
    std::stringstream text;
    text << log.rdbuf();
    tree_ = text.str();
    EXPECT_EQ(chdir(saved_dir), 0);
    std::free(saved_dir);
  }

  static std::vector<std::string> generated_texts() {
    std::vector<std::string> texts;
    for (const auto& m : testing_scanner::shown_messages)
      if (m.number == 3319) texts.push_back(m.text);
    return texts;
  }

  // The messages but progress, the generated texts and the final fatal
  // of the missing code generation.
  static std::string unexpected_messages() {
    static constexpr std::int32_t expected[] = {3105, 3319, 10043, 10044};
    const std::vector<std::int32_t> shown = message_numbers();
    std::string out;
    for (const auto& m : testing_scanner::shown_messages) {
      if (std::find(shown.begin(), shown.end(), m.number) == shown.end()) continue;
      if (std::find(std::begin(expected), std::end(expected), m.number) != std::end(expected)) continue;
      out += std::to_string(m.number) + " " + m.text + "\n";
    }
    return out;
  }

  // The program's symbols whose lookup names start with the prefix.
  static std::vector<tsym*> program_symbols(const std::string& prefix) {
    std::vector<tsym*> found;
    TSymtable* table = main_source_module->implementation_symtable;
    for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
      auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
      if (sym->lookup_name().str().rfind(prefix, 0) == 0) found.push_back(sym);
    }
    return found;
  }

  static tprocdef* only_routine(const std::vector<tsym*>& syms) {
    if (syms.size() != 1 || syms[0]->sym_kind != procsym) return nullptr;
    auto* procs = static_cast<tprocsym*>(syms[0]);
    return procs->overloads->item_count() == 1 ? static_cast<tprocdef*>(procs->overloads->item_at(0)) : nullptr;
  }

  static std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  std::string tree_;
};

// The descriptor's signature and the hidden result ask for parameter
// locations, which only the AArch64 build places yet.
bool block_signatures_known() { return build_cpu == tbuild_cpu::aarch64; }

constexpr const char* block_types =
    "type\n"
    "  TBig = record a, b, c, d, e: Int64; end;\n"
    "  TProc = procedure(a: LongInt); cdecl; cblock;\n"
    "  TBigFunc = function(a: LongInt): TBig; cdecl; cblock;\n";

TEST_F(BlockPrograms, APlainRoutinesBlockIsOneGlobalConstantReusedOnTheSecondConversion) {
  if (!block_signatures_known()) GTEST_SKIP() << "no parameter locations on this target yet";
  const std::string long_name = "q" + std::string(69, 'x');
  struct tcase {
    const char* routine;
    const char* type;
    const char* flags;
  };
  const tcase cases[] = {{"procedure %s(a: LongInt); begin end;", "TProc", "1342177280"},
                         {"function %s(a: LongInt): TBig; begin end;", "TBigFunc", "1879048192"}};
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.type);
    std::string routine = c.routine;
    routine.replace(routine.find("%s"), 2, long_name);
    compile_blocks(std::string(block_types) + routine + "\nvar b1, b2: " + c.type + ";\n",
                   "  b1 := @" + long_name + ";\n  b2 := @" + long_name + ";\n");
    EXPECT_EQ(unexpected_messages(), "");
    // The invoke routine keeps 60 characters of the routine's name.
    const std::string invoke_prefix = "__KZR_BLOCK_INVOKE_Q" + std::string(59, 'X') + "_";
    const std::vector<tsym*> invokes = program_symbols("__KZR_BLOCK_INVOKE_");
    tprocdef* invoke = only_routine(invokes);
    ASSERT_NE(invoke, nullptr) << invokes.size();
    const std::string invoke_name = invokes[0]->lookup_name().str();
    EXPECT_EQ(invoke_name.rfind(invoke_prefix, 0), 0u) << invoke_name;
    EXPECT_EQ(invoke_name.find('X', invoke_prefix.size()), std::string::npos) << invoke_name;
    EXPECT_TRUE(invokes[0]->options.contains(sp_internal));
    EXPECT_EQ(invoke->calling_convention, pocall_cdecl);
    EXPECT_TRUE(invoke->routine_options.contains(po_is_block));
    EXPECT_EQ(invoke->synthetic_kind, tsk_callthrough);
    EXPECT_EQ(invoke->generated_body_target(), program_routine(long_name.c_str())->routine_symbol);
    EXPECT_NE(symbol_in(invoke->local_table, "KZR_BLOCK_SELF"), nullptr);
    // One descriptor and one literal for both conversions.
    ASSERT_EQ(program_symbols("__KZR_BLOCK_DESCRIPTOR_SIMPLE_").size(), 1u) << shown_texts();
    const std::vector<tsym*> literals = program_symbols("BLOCK_LITERAL_FOR_" + invoke_prefix);
    ASSERT_EQ(literals.size(), 1u);
    EXPECT_EQ(literals[0]->sym_kind, staticvarsym);
    EXPECT_TRUE(literals[0]->options.contains(sp_internal));
    tsym* literal_type = symbol_in(main_source_module->interface_symtable, "KZR_BLOCK_LITERAL_STATIC");
    ASSERT_NE(literal_type, nullptr);
    const std::string literal_size = std::to_string(static_cast<ttypesym*>(literal_type)->type_def->byte_size());
    std::string literal_text;
    std::size_t descriptor_texts = 0;
    for (const std::string& text : generated_texts()) {
      if (text.find("(base: (isa") != std::string::npos) literal_text += text;
      if (text.find("(reserved: 0; Block_size: " + literal_size + "; signature: '") != std::string::npos)
        ++descriptor_texts;
    }
    EXPECT_EQ(descriptor_texts, 1u) << shown_texts();
    EXPECT_NE(literal_text.find("isa        : @_NSConcreteGlobalBlock; flags     : " + std::string(c.flags) + ";"),
              std::string::npos)
        << literal_text;
    EXPECT_EQ(count_of(literal_text, "(base: (isa"), 1u) << literal_text;
    // Both assignments take the literal's address.
    EXPECT_EQ(count_of(tree_, "symbol = BLOCK_LITERAL_FOR_"), 2u) << tree_;
  }
}

TEST_F(BlockPrograms, AMethodsBlockIsBuiltOnTheStack) {
  if (!block_signatures_known()) GTEST_SKIP() << "no parameter locations on this target yet";
  struct tcase {
    const char* type;
    const char* method;
    const char* flags;
    const char* other_flags;
  };
  const tcase cases[] = {{"TProc", "procedure m(a: LongInt);", "1073741824", "1610612736"},
                         {"TBigFunc", "function m(a: LongInt): TBig;", "1610612736", "1073741824"}};
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string method = c.method;
    std::string body = method;
    body.insert(method.find(' ') + 1, "TObj.");
    compile_blocks(std::string(block_types) + "  TObj = object\n    " + method + "\n  end;\n" + body +
                       " begin end;\nvar o: TObj; b1, b2: " + c.type + ";\n",
                   "  b1 := @o.m;\n  b2 := @o.m;\n");
    EXPECT_EQ(unexpected_messages(), "");
    tprocdef* invoke = only_routine(program_symbols("__KZR_BLOCK_INVOKE_M_"));
    ASSERT_NE(invoke, nullptr) << shown_texts();
    EXPECT_EQ(invoke->synthetic_kind, tsk_block_invoke_procvar);
    EXPECT_EQ(invoke->owner_struct, nullptr);
    tsym* pv_type = symbol_in(invoke->local_table, "__KZR_BLOCK_INVOKE_PV_TYPE");
    ASSERT_NE(pv_type, nullptr);
    ASSERT_EQ(pv_type->sym_kind, typesym);
    EXPECT_EQ(static_cast<ttypesym*>(pv_type)->type_def->def_kind, procvardef);
    EXPECT_EQ(program_symbols("__KZR_BLOCK_DESCRIPTOR_SIMPLE_").size(), 1u) << shown_texts();
    EXPECT_TRUE(program_symbols("BLOCK_LITERAL_FOR_").empty());
    // Each conversion fills a literal of its own with the stack flags.
    EXPECT_EQ(count_of(tree_, std::string("value = ") + c.flags), 2u) << tree_;
    EXPECT_EQ(count_of(tree_, std::string("value = ") + c.other_flags), 0u) << tree_;
    EXPECT_EQ(count_of(tree_, "_NSCONCRETESTACKBLOCK"), 2u) << tree_;
  }
}

TEST_F(BlockPrograms, ABlockTypeTakesTheLiteralAsItsFirstHiddenParameter) {
  compile_blocks(block_types, "");
  EXPECT_EQ(unexpected_messages(), "");
  auto* type = static_cast<tabstractprocdef*>(program_type("TProc"));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(parameter_listing(type).rfind("$_block_literal 1 value hidden parentfp", 0), 0u) << parameter_listing(type);
  tparavarsym* literal = type->parameter_at(0);
  ASSERT_EQ(literal->var_def->def_kind, pointerdef);
  tdef* record = static_cast<tpointerdef*>(literal->var_def)->pointed_def;
  ASSERT_NE(record->type_sym, nullptr);
  EXPECT_EQ(record->type_sym->lookup_name().str(), "KZR_BLOCK_LITERAL_BASE");
}

TEST_F(BlockPrograms, ANestedRoutineIsNoBlock) {
  compile_blocks(std::string(block_types) +
                     "procedure outer;\n  procedure inner(a: LongInt); begin end;\n"
                     "  var b: TProc;\nbegin\n  b := @inner;\nend;\n",
                 "");
  const std::vector<std::int32_t> numbers = message_numbers();
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), 4054), numbers.end()) << shown_texts();
  EXPECT_TRUE(program_symbols("__KZR_BLOCK_INVOKE_").empty());
}

}  // namespace
}  // namespace qxc
