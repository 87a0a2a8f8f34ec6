// The stabs writer of the i386 build: the templates every stab is built
// from, with their internal errors, and the type stabs of definitions that
// no source declares (a record whose only field is hidden, the open short
// string, classes without and with a table of virtual methods).
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstring>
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

namespace qxc {
namespace {

using testing_symtable::SymtableFixture;
using testing_symtable::ttestmodule;

std::string dbgstabs_test_variable(void* /*context*/, std::string_view name) {
  if (name == "v") return "value";
  if (name == "dollar") return "$x";
  if (name == "long") return std::string(300, 'L');
  return std::string();
}

std::string expand(const std::string& text, std::vector<std::string> params, bool none = false) {
  return expand_stab_template(text, &dbgstabs_test_variable, nullptr,
                              {params.data(), none ? -1 : static_cast<std::int32_t>(params.size())});
}

class Stabs : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    saved_target_ = target_system;
    saved_settings_ = current_settings;
    target_system.system = system_i386_linux;
    reset_builtinsyms_state();
    symtable_stack = create<TSymtablestack>();
    ttestmodule* system = new_module("SYSTEM", 1);
    system_unit_symtable = system->globalsymtable;
    create_builtin_types();
    symtable_stack->push_table(system_unit_symtable);
    writer_ = create<TDebugInfoStabs>();
    writer_->labelled_defs = create<TKZObjectList>(false);
    writer_->defs_to_write = create<TKZObjectList>(false);
    list_ = create<TAsmList>();
  }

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
    for (TLinkedListItem* item = list_->first; item != nullptr; item = item->next)
      if (static_cast<tai*>(item)->item_kind == ait_stab) texts.emplace_back(static_cast<tai_stab*>(item)->stab_text);
    list_->free_all_items();
    return texts;
  }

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
  EXPECT_EQ(internal_error_of([] { expand("$3", {"a", "b"}); }), 200509263);
  EXPECT_EQ(internal_error_of([] { expand("$1", {}, true); }), 200509263);
  // Four values of 255 characters fill the area of 1,024 bytes; a fifth
  // finds it full.
  EXPECT_EQ(internal_error_of([] { expand("${long}${long}${long}${long}", {}); }), 0);
  EXPECT_EQ(internal_error_of([] { expand("${long}${long}${long}${long}${v}", {}); }), 200411152);
  tconstsym* constant = tconstsym::construct_value(shortstring("C"), constord, 1, longint_type);
  system_unit_symtable->insert_symbol(constant, false);
  EXPECT_EQ(internal_error_of([&] { writer_->expand_symbol_template(constant, "${name}${other}"); }), 200401152);
  EXPECT_EQ(writer_->expand_symbol_template(constant, "${name}:${line}"), "C:" + std::to_string(constant->file_pos.line));
}

TEST_F(Stabs, RecordWithOnlyAHiddenField) {
  auto* table = create<trecordsymtable>("R", 1, 1, 8);
  auto* record = create<trecorddef>(shortstring("R"), table);
  auto* hidden = create<tfieldvarsym>(shortstring("H"), vs_value, int64_type, tvaroptions{});
  hidden->visibility = vis_hidden;
  table->insert_symbol(hidden, false);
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
  EXPECT_EQ(std::stoi(b) - std::stoi(a), 2);
  std::vector<std::string> stabs = take_stabs();
  std::vector<std::string> own;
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

}  // namespace
}  // namespace qxc

#endif
