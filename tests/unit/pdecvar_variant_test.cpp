// Tests of the descriptions records keep of their variant parts: the tag
// field, the labels of each branch and the parts nested in branches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "modulecompile_fixture.h"
#include "parser/parsestart.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// Each test compiles a record declaration and walks the description of its variant part, from the
// record's variant_desc through the branches to any nested description. record_of does the
// compiling and also checks that the declarations caused no unexpected message, so the tests look
// only at the structure. It returns null when the name is no record type, so callers must assert
// on the result before using it.
class VariantDescriptions : public ModuleFixture {
 protected:
  // The record type `name` of a program with the declarations.
  trecorddef* record_of(const std::string& declarations, const char* name) {
    shown_messages.clear();
    compiler_status.error_count = 0;
    EXPECT_THROW(compile_module_from_file(write_file("main.pp", "program p;\n" + declarations + "\nbegin\nend.\n")),
                 ECompilerAbort);
    set_aside_declaration_messages();
    // The declarations read without a message beside the progress and the
    // missing code generation at the end.
    static constexpr std::int32_t progress[] = {2032, 3101, 3104, 3106, 8001, 10026};
    // Any message that is not in the list fails the test and is printed with its number and text.
    for (const auto& m : shown_messages)
      EXPECT_NE(std::find(std::begin(progress), std::end(progress), m.number), std::end(progress))
          << m.number << " " << m.text;
    auto* sym =
        static_cast<tsym*>(main_source_module->implementation_symtable->find_plain(symbol_lookup_name(shortstring(name))));
    // The symbol kind is checked before the cast and the definition kind after it, so a variable
    // or a type of another kind gives null.
    if (sym == nullptr || sym->sym_kind != typesym) return nullptr;
    tdef* def = static_cast<ttypesym*>(sym)->type_def;
    return def != nullptr && def->def_kind == recorddef ? static_cast<trecorddef*>(def) : nullptr;
  }

  static tsym* field(trecorddef* record, const char* name) {
    return static_cast<tsym*>(record->record_table()->find_plain(symbol_lookup_name(shortstring(name))));
  }

  // Gives the labels as plain signed numbers in the order they are kept, ready to compare with a
  // literal list.
  static std::vector<std::int64_t> labels(const tvariantrecbranch& branch) {
    std::vector<std::int64_t> values;
    for (const Tconstexprint& v : branch.values) values.push_back(v.svalue);
    return values;
  }
};

// The outer part has a tag field k and two branches, and the second branch holds another variant
// part. The test follows that nesting and checks each level separately.
TEST_F(VariantDescriptions, KeepTheTagFieldTheLabelsOfEachBranchAndTheNestedParts) {
  trecorddef* record = record_of(
      "type TR = record\n"
      "  a: LongInt;\n"
      "  case k: Byte of\n"
      "    1, 2: (b: LongInt);\n"
      "    3: (c: Word; case Boolean of True: (d: Byte); False: ())\n"
      "end;",
      "TR");
  ASSERT_NE(record, nullptr);
  const tvariantrecdesc* outer = record->variant_desc;
  ASSERT_NE(outer, nullptr);
  // The selector must be the very symbol of field k in the record's table, not a copy.
  EXPECT_EQ(outer->variant_selector, field(record, "K"));
  ASSERT_EQ(outer->branches.size(), 2u);
  EXPECT_EQ(labels(outer->branches[0]), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(outer->branches[0].nested_variant, nullptr);
  EXPECT_EQ(labels(outer->branches[1]), (std::vector<std::int64_t>{3}));
  // The nested part has no tag field; an empty branch is a branch too.
  const tvariantrecdesc* inner = outer->branches[1].nested_variant;
  ASSERT_NE(inner, nullptr);
  // "case Boolean of" gives only a type, so there is no field to point to.
  EXPECT_EQ(inner->variant_selector, nullptr);
  ASSERT_EQ(inner->branches.size(), 2u);
  // Boolean labels are kept as their ordinal values, True as 1 and False as 0, in source order.
  EXPECT_EQ(labels(inner->branches[0]), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(labels(inner->branches[1]), (std::vector<std::int64_t>{0}));
}

// The first branch is labelled 1..3, 5 but keeps only the 5. The range is accepted without a
// message and does not disturb the label after it or the next branch.
TEST_F(VariantDescriptions, ARangeLabelIsReadButNotKept) {
  trecorddef* record = record_of("type TR = record case Byte of 1..3, 5: (x: Byte); 7: (y: Word) end;", "TR");
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->variant_desc, nullptr);
  ASSERT_EQ(record->variant_desc->branches.size(), 2u);
  EXPECT_EQ(labels(record->variant_desc->branches[0]), (std::vector<std::int64_t>{5}));
  EXPECT_EQ(labels(record->variant_desc->branches[1]), (std::vector<std::int64_t>{7}));
}

// Without a case part the pointer stays null, so code reading it must test for null and not for an
// empty list of branches.
TEST_F(VariantDescriptions, ARecordWithoutVariantPartHasNone) {
  trecorddef* record = record_of("type TR = record a, b: LongInt end;", "TR");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->variant_desc, nullptr);
}

}  // namespace
}  // namespace qxc
