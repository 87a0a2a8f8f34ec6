// Tests of the routine bodies read from generated source text: the texts
// made for each kind of compiler-made routine, the warnings around an
// abstract method's stub, nothing after an error, and the scanner handed
// back as it was.
#include <gtest/gtest.h>

#include <string>

#include "codegen_fixture.h"
#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "driver/widechars.h"
#include "modulecompile_fixture.h"
#include "modules/fmodule.h"
#include "parser/innersource.h"
#include "parser/parsestart.h"
#include "parser/pparautl.h"
#include "scanner/scanner.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

constexpr const char* unit_u_source =
    "unit U;\ninterface\nfunction q(a, b: LongInt): LongInt;\nprocedure r;\n"
    "implementation\nfunction q(a, b: LongInt): LongInt; begin result := a + b end;\n"
    "procedure r; begin end;\nend.\n";

class GeneratedBodies : public ModuleFixture {
 protected:
  // Compiles unit U, then stands in the middle of a program that sees it,
  // with a table of its own for the generated routines.
  void SetUp() override {
    ModuleFixture::SetUp();
    try {
      compile_module_from_file(write_file("u.pp", unit_u_source));
    } catch (const ECompilerAbort&) {
    }
    unit_ = main_source_module;
    ASSERT_NE(unit_, nullptr);
    ASSERT_NE(unit_->interface_symtable, nullptr);
    shown_messages.clear();
    compiler_status.error_count = 0;
    tmodule* caller = start_caller("program p;\nbegin end.\n", 3);
    table_ = create<tstaticsymtable>("P", caller->module_number);
    caller->implementation_symtable = table_;
    caller->parsing_interface = false;
    // The program uses U.
    table_->insert_unit_with_namespaces(tunitsymclass->construct(shortstring("U"), unit_));
    caller->update_unit_map();
    symtable_stack->push_table(unit_->interface_symtable);
    symtable_stack->push_table(table_);
  }

  void TearDown() override {
    symtable_stack->pop_table(table_);
    symtable_stack->pop_table(unit_->interface_symtable);
    ModuleFixture::TearDown();
  }

  tprocsym* unit_routine(const char* lookup_name) {
    auto* sym = static_cast<tsym*>(unit_->interface_symtable->find_plain(shortstring(lookup_name)));
    return sym != nullptr && sym->sym_kind == procsym ? static_cast<tprocsym*>(sym) : nullptr;
  }

  // A routine of the program's table with the target's signature, waiting
  // for its generated body.
  tprocdef* generated_routine(const char* name, tprocsym* target, tsynthetickind kind) {
    auto* original = static_cast<tprocdef*>(target->overloads->item_at(0));
    auto* def = static_cast<tprocdef*>(original->copy_signature_as(procdef, pc_bareproc, shortstring()));
    insert_result_parameter(def);
    finish_copied_routine(def, shortstring(name), table_, nullptr);
    def->set_forward_declared(true);
    def->synthetic_kind = kind;
    def->set_generated_body_target(target);
    return def;
  }

  static std::string generated_texts() {
    std::string all;
    for (const auto& m : shown_messages)
      if (m.number == 3319) all += m.text + "\n";
    return all;
  }

  static std::string all_texts() {
    std::string all;
    for (const auto& m : shown_messages) all += std::to_string(m.number) + " " + m.text + "\n";
    return all;
  }

  tmodule* unit_ = nullptr;
  tstaticsymtable* table_ = nullptr;
};

TEST_F(GeneratedBodies, ACallThroughCallsItsTargetInItsUnitWithEveryVisibleParameter) {
  struct tcase {
    const char* target;
    const char* body;
  };
  const tcase cases[] = {{"Q", "begin result:=U.q(&a,&b) end;"}, {"R", "begin U.r() end;"}};
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.target);
    tprocsym* target = unit_routine(c.target);
    ASSERT_NE(target, nullptr);
    tprocdef* def = generated_routine((std::string("W") + c.target).c_str(), target, tsk_callthrough);
    EXPECT_EQ(synthetic_body_text(def), c.body);
    def->synthetic_kind = tsk_none;
  }
}

// The routines of the unit outlive its compilation here, the in-memory
// system unit's types do not: the body read calls a routine without
// parameters.
TEST_F(GeneratedBodies, ABodyIsReadIntoItsRoutineAndTheCallersScannerComesBack) {
  tprocdef* def = generated_routine("WR", unit_routine("R"), tsk_callthrough);
  const ttoken token_before = current_token;
  const shortstring text_before = token_original_text;
  const tmodeswitches modes_before = current_settings.mode_switches;
  tscannerfile* scanner_before = active_scanner;
  try {
    add_synthetic_method_implementations(table_);
  } catch (const ECompilerAbort&) {
    ADD_FAILURE() << all_texts();
  }
  EXPECT_EQ(active_scanner, scanner_before);
  EXPECT_EQ(current_token, token_before);
  EXPECT_EQ(token_original_text.str(), text_before.str());
  EXPECT_TRUE(current_settings.mode_switches == modes_before);
  EXPECT_FALSE(def->is_forward_declared());
  EXPECT_EQ(generated_texts(), "Parsing internally generated code: procedure WR;begin U.r() end;\n") << all_texts();
  EXPECT_EQ(compiler_status.error_count, 0) << all_texts();
}

// Whether warnings were shown when the generated text was announced.
bool warnings_at_generated_text = false;
bool note_warnings_at_generated_text(std::uint32_t level, const std::string& text) {
  if (text.rfind("(3319) ", 0) == 0) warnings_at_generated_text = (compiler_status.verbosity & vl_warning) != 0;
  return testing_scanner::capture_message(level, text);
}

TEST_F(GeneratedBodies, AnAbstractStubIsReadWithWarningsOffAndLeavesThemAsTheyWere) {
  tprocsym* target = unit_routine("R");
  ASSERT_NE(target, nullptr);
  tprocdef* def = generated_routine("STUB", target, tsk_call_no_parameters);
  EXPECT_EQ(synthetic_body_text(def), "begin U.r; end;");
  comment_hook = note_warnings_at_generated_text;
  for (bool warnings_before : {true, false}) {
    SCOPED_TRACE(warnings_before ? "warnings on" : "warnings off");
    def->set_forward_declared(true);
    shown_messages.clear();
    warnings_at_generated_text = true;
    apply_verbosity_letters(warnings_before ? "W+" : "W-");
    add_synthetic_method_implementations(table_);
    EXPECT_NE(generated_texts().find("begin U.r; end;"), std::string::npos) << all_texts();
    EXPECT_FALSE(warnings_at_generated_text);
    EXPECT_EQ((compiler_status.verbosity & vl_warning) != 0, warnings_before);
  }
  EXPECT_EQ(compiler_status.error_count, 0) << all_texts();
}

TEST_F(GeneratedBodies, NoBodyIsMadeAfterAnError) {
  tprocdef* def = generated_routine("WQ", unit_routine("Q"), tsk_callthrough);
  compiler_status.error_count = 1;
  add_synthetic_method_implementations(table_);
  EXPECT_EQ(generated_texts(), "");
  EXPECT_TRUE(def->is_forward_declared());
  compiler_status.error_count = 0;
}

// A string token (here of a source that goes on after a block literal
// made in the middle of a statement) comes back with its text, which the
// generated text's own strings replaced in between.
TEST_F(GeneratedBodies, AStringTokenComesBackWithItsText) {
  const ttoken saved = current_token;
  for (ttoken token : {_CSTRING, _CWSTRING}) {
    current_token = token;
    string_token_text = "ab";
    widestring_resize(wide_token_text, 0);
    widestring_append_unit(wide_token_text, 0x263A);
    widestring_append_unit(wide_token_text, 'x');
    tsavedscannerstate state;
    replace_scanner(shortstring("t"), state);
    EXPECT_TRUE(state.valid);
    string_token_text = "zzz";
    widestring_resize(wide_token_text, 0);
    restore_scanner(state);
    EXPECT_EQ(current_token, token);
    EXPECT_EQ(string_token_text, "ab");
    ASSERT_EQ(widestring_unit_count(wide_token_text), 2);
    EXPECT_EQ(widestring_unit_at(wide_token_text, 0), 0x263A);
    EXPECT_EQ(widestring_unit_at(wide_token_text, 1), 'x');
  }
  current_token = saved;
}

}  // namespace
}  // namespace qxc
