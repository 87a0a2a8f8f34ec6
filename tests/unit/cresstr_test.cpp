// Tests of the resource strings: the hash of a value, the escaped text of
// the .rsj file, the records of a module's table in the collected sections
// and the file beside the unit, and the failures to write it.
#include "metadata/cresstr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "modules/qxu.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "scanner/scanner.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_nodes;

namespace {

// The test programs of the three processors run side by side: each process
// writes files of its own.
std::string cresstr_scratch_name(const char* base) {
  return testing::TempDir() + base + "_" + std::to_string(getpid());
}

class ResourceStrings : public NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    enter_routine();
    saved_target_ = target_system;
    saved_settings_ = current_settings;
    target_system.system = system_aarch64_linux;
    current_settings.source_code_page = 65001;
    module_ = create<tmodule>(nullptr, shortstring("DEMO"), std::string(), true);
    module_->interface_symtable = create<tglobalsymtable>("DEMO", 7);
    module_->implementation_symtable = create<tstaticsymtable>("DEMO", 7);
    module_->unit_file_name = cresstr_scratch_name("cresstr_demo") + ".qxu";
    rsj_name_ = cresstr_scratch_name("cresstr_demo") + ".rsj";
    std::remove(rsj_name_.c_str());
    active_module = module_;
    lookup_scanner_state = [] { return tlookupscannerstate::evaluating_expression; };
  }

  void TearDown() override {
    std::remove(rsj_name_.c_str());
    lookup_scanner_state = nullptr;
    active_module = nullptr;
    free_object(module_);
    target_system = saved_target_;
    current_settings = saved_settings_;
    NodeTreeFixture::TearDown();
  }

  // A constant of the table: a resource string unless kind says otherwise.
  static tconstsym* declare(TSymtable* table, const std::string& name, const std::string& text,
                            tconsttyp kind = constresourcestring) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size() + 1);
    tconstsym* sym = tconstsymclass->construct_string(shortstring(name), kind, copy,
                                                      static_cast<std::int32_t>(text.size()), nullptr);
    table->insert_symbol(sym, false);
    return sym;
  }

  std::string rsj_text() const {
    std::ifstream in(rsj_name_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The sections of the resource-string list in order, each with the
  // symbols it defines and its integer values ("@" for an address).
  static std::vector<std::string> table_outline() {
    std::vector<std::string> outline;
    for (TLinkedListItem* link = current_asmdata->lists[al_resourcestrings]->first; link != nullptr;
         link = link->next) {
      auto* item = static_cast<tai*>(link);
      if (item->item_kind == ait_section) {
        outline.push_back(std::string(static_cast<tai_section*>(item)->section_name.view()) + ":");
      } else if (item->item_kind == ait_symbol && !outline.empty()) {
        outline.back() += " " + static_cast<tai_symbol*>(item)->symbol->name_text().str();
      } else if (item->item_kind == ait_const && !outline.empty()) {
        auto* value = static_cast<tai_const*>(item);
        outline.back() += value->symbol != nullptr ? std::string(" @") : " " + std::to_string(value->value);
      }
    }
    return outline;
  }

  tmodule* module_ = nullptr;
  std::string rsj_name_;

 private:
  tsysteminfo saved_target_{};
  tsettings saved_settings_{};
};

// The symbol hash of the ELF tables over the value bytes; the empty value's
// 0 becomes all ones.
TEST_F(ResourceStrings, TheHashIsTheElfSymbolHashAndNeverZero) {
  struct Case {
    std::string value;
    std::uint32_t hash;
  };
  const Case cases[] = {
      {"abc", 26499},
      {"Hi", 1257},
      {"\xC3\xA9", 3289},
      // Long enough for the top bits to fold back in.
      {"printf", 0x077905A6u},
      {"a resource string of some length", 0x0AAD60C8u},
      {"", 0xFFFFFFFFu},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string name = "SText" + std::to_string(++number);
    auto* item = create<TResourceStringItem>(declare(module_->implementation_symtable, name, c.value));
    EXPECT_EQ(item->hash, c.hash) << c.value;
    EXPECT_EQ(item->len, static_cast<std::int32_t>(c.value.size())) << c.value;
    EXPECT_EQ(std::string(item->name.view()), "demo.stext" + std::to_string(number));
    free_object(item);
  }
}

// Each 16-bit unit of the decoded value is written as itself, as a short
// escape or as \u with four upper-case digits; characters beyond 16 bits
// become their surrogate pair.
TEST_F(ResourceStrings, ValuesAreEscapedByUnitAfterDecodingWithTheSourceCodePage) {
  struct Case {
    std::uint16_t code_page;
    std::string value;
    std::string text;
  };
  const Case cases[] = {
      {65001, "say \"hi\"", "say \\\"hi\\\""},
      {65001, "a/b\\c", "a\\/b\\\\c"},
      {65001, std::string("\x08\x09\x0A\x0C\x0D", 5), "\\b\\t\\n\\f\\r"},
      {65001, std::string("\x01\x1F \x7E\x7F", 5), "\\u0001\\u001F ~\x7F"},
      {65001, "\xC3\xA9", "\\u00E9"},
      {65001, "\xF0\x9D\x84\x9E", "\\uD834\\uDD1E"},
      // In an 8-bit code page each byte is one character.
      {28591, "\xC3\xA9", "\\u00C3\\u00A9"},
      {65001, "", ""},
  };
  for (const Case& c : cases) {
    current_settings.source_code_page = c.code_page;
    EXPECT_EQ(rsj_escaped_value(c.value.data(), static_cast<std::int32_t>(c.value.size())), c.text) << c.value;
  }
}

// Interface strings first, then implementation strings, each in declaration
// order; other constants are not listed.  The start record names the
// module, each item record its name, value twice and hash, the end record
// is empty; each lies in its own part of the collected "RESSTR" sections.
TEST_F(ResourceStrings, AModuleWritesItsRecordsAndTheFileInDeclarationOrder) {
  declare(module_->interface_symtable, "SHello", "Hi");
  declare(module_->interface_symtable, "Plain", "not listed", conststring);
  declare(module_->interface_symtable, "SEmpty", "");
  declare(module_->implementation_symtable, "SLater", "abc");
  testing_symtable::shown_messages.clear();
  TSymtablestackitem* top = symtable_stack->top;
  generate_resource_strings();

  EXPECT_NE(module_->flags & mf_has_resourcestrings, 0u);
  EXPECT_EQ(table_outline(), (std::vector<std::string>{
                                 "RESSTR_$DEMO_$$_1_START: RESSTR_$DEMO_$$_START @ 0 0 0",
                                 "RESSTR_$DEMO_$$_2_SHELLO: RESSTR_$DEMO_$$_SHELLO @ @ @ 1257",
                                 "RESSTR_$DEMO_$$_2_SEMPTY: RESSTR_$DEMO_$$_SEMPTY @ 0 0 4294967295",
                                 "RESSTR_$DEMO_$$_2_SLATER: RESSTR_$DEMO_$$_SLATER @ @ @ 26499",
                                 "RESSTR_$DEMO_$$_3_END: RESSTR_$DEMO_$$_END",
                             }));
  EXPECT_EQ(rsj_text(),
            "{\"version\":1,\"strings\":[\n"
            "{\"hash\":1257,\"name\":\"demo.shello\",\"sourcebytes\":[72,105],\"value\":\"Hi\"},\n"
            "{\"hash\":4294967295,\"name\":\"demo.sempty\",\"sourcebytes\":[],\"value\":\"\"},\n"
            "{\"hash\":26499,\"name\":\"demo.slater\",\"sourcebytes\":[97,98,99],\"value\":\"abc\"}\n"
            "]}\n");
  ASSERT_FALSE(testing_symtable::shown_messages.empty());
  EXPECT_EQ(testing_symtable::shown_messages.back().number, 1010);
  EXPECT_EQ(symtable_stack->top, top) << "both tables are popped again";
}

TEST_F(ResourceStrings, WithoutResourceStringsThereIsNoFlagNoTableAndNoFile) {
  declare(module_->interface_symtable, "Plain", "text", conststring);
  generate_resource_strings();
  EXPECT_EQ(module_->flags & mf_has_resourcestrings, 0u);
  EXPECT_TRUE(current_asmdata->lists[al_resourcestrings]->is_empty());
  EXPECT_FALSE(std::ifstream(rsj_name_).good());
}

// A file that cannot be created, and one whose data cannot be written out,
// are error 01011; the tables are written all the same.
TEST_F(ResourceStrings, AFileThatCannotBeWrittenIsAnError) {
  struct Case {
    const char* what;
    std::string unit_file_name;
  };
  // The file of the second case is a link to a device on which every
  // write fails once the data reaches it.
  const std::string full = cresstr_scratch_name("cresstr_full");
  std::remove((full + ".rsj").c_str());
  ASSERT_EQ(symlink("/dev/full", (full + ".rsj").c_str()), 0);
  const Case cases[] = {
      {"no such directory", testing::TempDir() + "cresstr_missing/demo.qxu"},
      {"a full device", full + ".qxu"},
  };
  declare(module_->interface_symtable, "SHello", "Hi");
  for (const Case& c : cases) {
    module_->unit_file_name = c.unit_file_name;
    current_asmdata->lists[al_resourcestrings]->free_all_items();
    testing_symtable::shown_messages.clear();
    const std::int32_t errors = compiler_status.error_count;
    generate_resource_strings();
    EXPECT_EQ(compiler_status.error_count, errors + 1) << c.what;
    ASSERT_FALSE(testing_symtable::shown_messages.empty()) << c.what;
    EXPECT_EQ(testing_symtable::shown_messages.back().number, 1011) << c.what;
    const std::string rsj = c.unit_file_name.substr(0, c.unit_file_name.size() - 4) + ".rsj";
    EXPECT_NE(testing_symtable::shown_messages.back().text.find(rsj), std::string::npos) << c.what;
    EXPECT_FALSE(current_asmdata->lists[al_resourcestrings]->is_empty()) << c.what;
    compiler_status.error_count = errors;
  }
  std::remove((full + ".rsj").c_str());
}

// A typed constant read from a resource string holds the current text; a
// long string of a global constant or of a constant section is filled in at
// run time from the string's record, at the place being read.
TEST_F(ResourceStrings, ATypedConstantFromAResourceStringIsFilledInAtRunTimeWhereItLivesLong) {
  struct Case {
    const char* what;
    std::uint8_t level;
    std::uint8_t block_type;
    bool short_string;
    bool filled_in;
  };
  const Case cases[] = {
      {"a global constant", 1, bt_const, false, true},
      {"a global initialised variable", 1, bt_general, false, true},
      {"a routine's typed constant", 2, bt_const, false, true},
      {"a routine's initialised variable", 2, bt_general, false, false},
      {"a short string", 1, bt_const, true, false},
  };
  tconstsym* greeting = declare(module_->interface_symtable, "SGreeting", "hello");
  // The text's type goes into the table being declared.
  symtable_stack->push_table(module_->implementation_symtable);
  int number = 0;
  for (const Case& c : cases) {
    auto* table = create<tstaticsymtable>("DEMO", 7);
    table->level = c.level;
    auto* constant = create<tstaticvarsym>(shortstring("C" + std::to_string(++number)), vs_const,
                                           default_ansistring_type, tvaroptions{});
    table->insert_symbol(constant, false);
    current_asmdata->resource_string_inits->free_all_items();
    tnode* node = loadnode_class->create_load(greeting, module_->interface_symtable);
    take_resource_string_value(node, constant, 24, c.short_string, c.block_type);
    ASSERT_EQ(node->nodetype, stringconstn) << c.what;
    EXPECT_EQ(std::string(static_cast<tstringconstnode*>(node)->as_text()), "hello") << c.what;
    delete node;
    auto* item = static_cast<TTCInitItem*>(current_asmdata->resource_string_inits->first);
    EXPECT_EQ(item != nullptr, c.filled_in) << c.what;
    EXPECT_EQ(constant->var_options.contains(vo_force_finalize), c.filled_in) << c.what;
    if (item != nullptr) {
      EXPECT_EQ(item->constant_symbol, constant) << c.what;
      EXPECT_EQ(item->constant_offset, 24) << c.what;
      EXPECT_EQ(item->data_label->name_text().str(), "RESSTR_$DEMO_$$_SGREETING") << c.what;
      EXPECT_EQ(item->next, nullptr) << c.what;
    }
    TSymtable::release(table);
  }
  symtable_stack->pop_table(module_->implementation_symtable);
  current_asmdata->resource_string_inits->free_all_items();
}

}  // namespace
