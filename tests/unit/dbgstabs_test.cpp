// The stabs writer of the i386 build: the templates every stab is built
// from, with their internal errors, and the type stabs of definitions that
// no source declares (a record whose only field is hidden, the open short
// string, two classes).  And the .stab records the internal assembler
// writes for stabs, stabn and stabd items, against the GNU assembler's.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "formats/dbgstabs.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"
#include "test_support.h"
#include "x86_object_fixture.h"

namespace qxc {
namespace {

using testing_symtable::SymtableFixture;
using testing_symtable::ttestmodule;

// Each name serves one expansion case. "long" yields 300 characters, more than the 255 that a
// value may keep, and "dollar" yields text that itself holds a dollar, to show that a substituted
// value is not expanded again. An unknown name gives an empty string here, not an error.
std::string dbgstabs_test_variable(void* /*context*/, std::string_view name) {
  if (name == "v") return "value";
  if (name == "dollar") return "$x";
  if (name == "long") return std::string(300, 'L');
  return std::string();
}

// The parameters are taken by value so that the array behind params.data() lives for the whole
// call. With none set the count passed is -1, which is a different thing from an empty list, whose
// count is 0.
std::string expand(const std::string& text, std::vector<std::string> params, bool none = false) {
  return expand_stab_template(text, &dbgstabs_test_variable, nullptr,
                              {params.data(), none ? -1 : static_cast<std::int32_t>(params.size())});
}

class Stabs : public SymtableFixture {
 protected:
  // The target is set before the builtin types are created, and the globals changed here are saved
  // first for TearDown. Each test gets a new writer; the hidden-field test relies on this, because
  // it expects type numbers to start at 1.
  void SetUp() override {
    SymtableFixture::SetUp();
    saved_target_ = target_system;
    saved_settings_ = current_settings;
    target_system.system = system_i386_linux;
    reset_builtinsyms_state();
    symtable_stack = create<TSymtablestack>();
    ttestmodule* system = new_module("SYSTEM", 1);
    system_unit_symtable = system->interface_symtable;
    create_builtin_types();
    symtable_stack->push_table(system_unit_symtable);
    writer_ = create<TDebugInfoStabs>();
    writer_->labelled_defs = create<TKZObjectList>(false);
    writer_->defs_to_write = create<TKZObjectList>(false);
    list_ = create<TAsmList>();
  }

  // The two definition lists are reached through the writer, so they go before it. The unit's
  // table is popped while the stack still exists, and the base fixture is torn down last.
  void TearDown() override {
    free_object(list_);
    free_object(writer_->labelled_defs);
    free_object(writer_->defs_to_write);
    free_object(writer_);
    symtable_stack->pop_table(system_unit_symtable);
    free_and_nil(symtable_stack);
    reset_builtinsyms_state();
    current_settings = saved_settings_;
    target_system = saved_target_;
    SymtableFixture::TearDown();
  }

  // The texts of the stab items appended so far, the list emptied.
  std::vector<std::string> take_stabs() {
    std::vector<std::string> texts;
    // The list may hold items of other kinds, so the kind is tested before the cast to tai_stab.
    // Emptying the list afterwards makes the next call return just the stabs appended since this
    // one.
    for (TLinkedListItem* item = list_->first; item != nullptr; item = item->next)
      if (static_cast<tai*>(item)->item_kind == ait_stab) texts.emplace_back(static_cast<tai_stab*>(item)->stab_text);
    list_->free_all_items();
    return texts;
  }

  // The class gets a type symbol of its own name, which is where the name in its stab comes from.
  // A definition without one, like the record in the hidden-field test, is written with nothing
  // before the colon.
  tobjectdef* new_class(const char* name, tobjectdef* parent) {
    auto* def = create<tobjectdef>(odt_class, shortstring(name), parent, false);
    system_unit_symtable->add_definition(def);
    system_unit_symtable->insert_symbol(create<ttypesym>(shortstring(name), def), false);
    return def;
  }

  tsysteminfo saved_target_{};
  tsettings saved_settings_{};
  TDebugInfoStabs* writer_ = nullptr;
  TAsmList* list_ = nullptr;
};

TEST(StabTemplates, ExpandDollarsVariablesAndParameters) {
  struct tcase {
    const char* text;
    std::vector<std::string> params;
    const char* expected;
  };
  // A dollar before an ordinary character is dropped and one at the end stays: "x$ay$" copies x,
  // turns $a into a, copies y and keeps the last dollar, giving "xay$". Parameters count from 1
  // and may be used repeatedly, as $1 is in "$1=$2;$1".
  const tcase cases[] = {
      {"$$", {}, "$"},
      {"$a", {}, "a"},
      {"x$ay$", {}, "xay$"},
      {"a$$b$", {}, "a$b$"},
      {"${v}:${v}", {}, "value:value"},
      {"${dollar}", {}, "$x"},
      {"${unknown}.", {}, "."},
      {"$1=$2;$1", {"p", "$q"}, "p=$q;p"},
      {"${long}", {}, nullptr},
  };
  for (const tcase& c : cases) {
    const std::string result = expand(c.text, c.params);
    if (c.expected != nullptr)
      EXPECT_EQ(result, c.expected) << c.text;
    else
      EXPECT_EQ(result, std::string(255, 'L')) << "a value is cut to 255 characters";
  }
}

TEST_F(Stabs, TemplateFaultsAreInternalErrors) {
  // The first call names parameter 3 where two were passed, the second asks for parameter 1 with a
  // count of -1. Both end in the same internal error.
  EXPECT_EQ(internal_error_of([] { expand("$3", {"a", "b"}); }), 200509263);
  EXPECT_EQ(internal_error_of([] { expand("$1", {}, true); }), 200509263);
  // Four values of 255 characters fill the area of 1,024 bytes; a fifth
  // finds it full.
  EXPECT_EQ(internal_error_of([] { expand("${long}${long}${long}${long}", {}); }), 0);
  // Four values cut to 255 take 4 * 255 = 1,020 bytes, and the five of "value" would bring that to
  // 1,025.
  EXPECT_EQ(internal_error_of([] { expand("${long}${long}${long}${long}${v}", {}); }), 200411152);
  tconstsym* constant = tconstsym::construct_value(shortstring("C"), constord, 1, longint_type);
  system_unit_symtable->insert_symbol(constant, false);
  // Unlike the test callback above, the expansion for a symbol treats an unknown variable name as
  // an internal error instead of replacing it with nothing.
  EXPECT_EQ(internal_error_of([&] { writer_->expand_symbol_template(constant, "${name}${other}"); }), 200401152);
  EXPECT_EQ(writer_->expand_symbol_template(constant, "${name}:${line}"), "C:" + std::to_string(constant->file_pos.line));
}

TEST_F(Stabs, RecordWithOnlyAHiddenField) {
  auto* table = create<trecordsymtable>("R", 1, 1, 8);
  auto* record = create<trecorddef>(shortstring("R"), table);
  auto* hidden = create<tfieldvarsym>(shortstring("H"), vs_value, int64_type, tvaroptions{});
  hidden->visibility = vis_hidden;
  table->insert_symbol(hidden, false);
  // The size is set by hand and is what appears as s8 in the expected record stab. Int64 is
  // described first and takes number 1, so the record gets number 2.
  table->data_size = 8;
  writer_->append_definition(list_, record);
  // The hidden field's type is described; the field is not.
  EXPECT_EQ(take_stabs(), (std::vector<std::string>{"\":t1=-31;\",128,0,0,0", "\":Tt2=s8;\",128,0,0,0"}));
}

TEST_F(Stabs, OpenShortStringIsDescribedAs255Characters) {
  writer_->append_definition(list_, openshortstring_type);
  const std::vector<std::string> stabs = take_stabs();
  ASSERT_FALSE(stabs.empty());
  const std::string& last = stabs.back();
  const std::string n = writer_->type_number_text(openshortstring_type);
  const std::string b = writer_->type_number_text(byte_type);
  const std::string c = writer_->type_number_text(char_type);
  // The string is 1 length byte plus 255 characters, hence s256. The length lies at bit 0 and is 8
  // bits wide; the characters start at bit 8 and take 255 * 8 = 2,040 bits.
  EXPECT_NE(last.find(":Tt" + n + "=s256length:" + b + ",0,8;st:ar" + b + ";1;255;" + c + ",8,2040;;\""),
            std::string::npos)
      << last;
}

TEST_F(Stabs, ClassesTakeTwoNumbersAndTheirPointerIsUnnamed) {
  tobjectdef* first = new_class("TFIRST", nullptr);
  tobjectdef* second = new_class("TSECOND", nullptr);
  writer_->append_definition(list_, first);
  writer_->append_definition(list_, second);
  const std::string a = writer_->type_number_text(first);
  const std::string b = writer_->type_number_text(second);
  // A class uses one number for its record and the next for the pointer to it, and
  // type_number_text returns the pointer's. If the first class has 5, its record is 4 and the
  // second class has 6 and 7.
  EXPECT_EQ(std::stoi(b) - std::stoi(a), 2);
  std::vector<std::string> stabs = take_stabs();
  std::vector<std::string> own;
  // Stabs of other types may be mixed in, so the classes' own are picked out. The pointer stabs
  // carry no name and are found by the record number they point to; the closing quote keeps "=*4"
  // from matching "=*41".
  for (const std::string& s : stabs)
    if (s.find("TFIRST") != std::string::npos || s.find("TSECOND") != std::string::npos ||
        s.find("=*" + std::to_string(std::stoi(a) - 1) + "\"") != std::string::npos ||
        s.find("=*" + std::to_string(std::stoi(b) - 1) + "\"") != std::string::npos)
      own.push_back(s);
  const std::string ra = std::to_string(std::stoi(a) - 1);
  const std::string rb = std::to_string(std::stoi(b) - 1);
  EXPECT_EQ(own, (std::vector<std::string>{"\"TFIRST:Tt" + ra + "=s0;\",128,0,0,0",
                                           "\":Tt" + a + "=*" + ra + "\",128,0,0,0",
                                           "\"TSECOND:Tt" + rb + "=s0;\",128,0,0,0",
                                           "\":Tt" + b + "=*" + rb + "\",128,0,0,0"}));
  // The type symbol is back after the pointer is written.
  EXPECT_NE(first->type_sym, nullptr);
}

class StabObjects : public qxc_test::X86ObjectFixture {
 protected:
  void SetUp() override {
    X86ObjectFixture::SetUp();
    saved_format_ = target_debug_format;
    saved_main_ = main_source_name;
    saved_switches_ = current_settings.module_switches;
    current_settings.module_switches.include(cs_debuginfo);
    // The stabs format and the debug switch are both set for these tests. The source name equals
    // the one in the .file directive of the external source, so that the two objects can agree.
    target_debug_format = tdbginfo{dbg_stabs, "STABS"};
    main_source_name = "t.pas";
  }
  void TearDown() override {
    main_source_name = saved_main_;
    current_settings.module_switches = saved_switches_;
    target_debug_format = saved_format_;
    X86ObjectFixture::TearDown();
  }
  tdbginfo saved_format_{};
  std::string saved_main_;
  tmoduleswitches saved_switches_{};
};

TEST_F(StabObjects, RecordsStringsAndRelocationsAreTheAssemblers) {
  if (qxc_test::run_command("command -v as && command -v objdump && command -v readelf").exit_code != 0)
    GTEST_SKIP() << "no binutils";
  // A string with the assembler's escapes, a value that is a symbol, a line
  // relative to the routine, and lines at the current address.
  TAsmLabel* line = new_label();
  TAsmSymbol* routine = global("f");
  const std::string line_name(line->name_text().view());
  // A nop is one byte long, so the first stabd stands at address 1 and the second at 3. The label
  // follows directly, which makes the label minus f equal to 3 as well.
  emit(code_section(), create<tai_symbol>(routine, 0, true),
       tai_stab::create_with_text(stab_stabs, "\"a\\\\b\\\"c\\101\\n\\x41\",36,0,3,f"),
       taicpu::create_bare(A_NOP), tai_stab::create_with_text(stab_stabd, "68,0,7"), taicpu::create_bare(A_NOP),
       taicpu::create_bare(A_NOP), tai_stab::create_with_text(stab_stabd, "68,0,9"),
       tai_stab::create_with_text(stab_stabn, "68,0,10," + line_name + " - f"), tai_label::create_for_label(line),
       taicpu::create_bare(A_RET), tai_stab::create_with_text(stab_stabs, "\"\",100,0,0,0"));
  const std::string internal = assemble("internal");
  std::ofstream(scratch_ + "external.s") << "\t.file \"t.pas\"\n\t.text\n\t.globl f\nf:\n"
                                         << "\t.stabs \"a\\\\b\\\"c\\101\\n\\x41\",36,0,3,f\n\tnop\n\t.stabd 68,0,7\n"
                                         << "\tnop\n\tnop\n\t.stabd 68,0,9\n\t.stabn 68,0,10,L1 - f\nL1:\n\tret\n"
                                         << "\t.stabs \"\",100,0,0,0\n";
  ASSERT_EQ(run("as --32 -o " + scratch_ + "external.o " + scratch_ + "external.s"), 0);
  // The first three lines of each objdump output are cut because that heading names the object
  // file, which differs between the two objects.
  auto dump = [&](const std::string& object) {
    return qxc_test::run_command("objdump -G " + object + " | sed 1,3d").output +
           qxc_test::run_command("objdump -r -j .stab " + object + " | sed 1,3d").output +
           qxc_test::run_command("readelf -x .stabstr " + object).output;
  };
  const std::string expected = dump(scratch_ + "external.o");
  // Without this check two empty dumps would compare equal and the test would pass with nothing
  // compared.
  EXPECT_NE(expected.find("SLINE  0      9      00000003"), std::string::npos) << expected;
  EXPECT_EQ(dump(internal), expected);
}

}  // namespace
}  // namespace qxc

#endif
