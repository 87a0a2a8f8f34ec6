// Tests of the declaration sections and type definitions: the names of
// labels written as digits, and what a compiled program's type section
// leaves in its tables (forward pointer targets, variant layouts, the scope
// of enumeration members).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "driver/comphook.h"
#include "modulecompile_fixture.h"
#include "parser/parsestart.h"
#include "parser/pdecl.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// By value means that leading zeros go but one digit stays: "010" becomes "10", while "000"
// becomes "0" and not an empty name. Without it the text is kept as written, so "010" and "10" are
// two different labels.
TEST(LabelNames, DigitsByValueKeepTheirLastDigit) {
  struct tcase {
    const char* digits;
    bool by_value;
    const char* name;
  };
  const tcase cases[] = {
      {"010", true, "10"}, {"10", true, "10"}, {"0", true, "0"},     {"000", true, "0"},
      {"7", true, "7"},    {"010", false, "010"}, {"0", false, "0"}, {"00", false, "00"},
  };
  for (const tcase& c : cases)
    EXPECT_EQ(label_name_of_digits(shortstring(c.digits), c.by_value).str(), c.name)
        << c.digits << (c.by_value ? " by value" : "");
}

// Each test compiles one program first and then reads the tables it left through
// main_source_module, so the lookups below mean something only after compile_program has run.
class TypeSections : public ModuleFixture {
 protected:
  // Compiles the program; the output stage ends it with fatal 08001, or
  // the errors with fatal 10026.
  void compile_program(const std::string& source) {
    // The message list and the error count both outlive a compilation; without the reset a test
    // would also see what an earlier compilation left.
    shown_messages.clear();
    compiler_status.error_count = 0;
    // The exception is expected for a correct source too. What the declarations left in the tables
    // is read after it has been caught.
    EXPECT_THROW(compile_module_from_file(write_file("main.pp", source)), ECompilerAbort);
    set_aside_declaration_messages();
    // back() needs a non-empty list. A failed ASSERT leaves only this helper, not the test that
    // called it.
    ASSERT_FALSE(shown_messages.empty());
    const std::int32_t last = shown_messages.back().number;
    EXPECT_TRUE(last == 8001 || last == 10026) << last;
  }

  // Takes the name as the source spells it, since symbol_lookup_name turns it into the table's
  // key. Gives null for a name the program's own table does not hold.
  static tsym* symbol(const char* name) {
    TSymEntry* sym = main_source_module->implementation_symtable->find_plain(symbol_lookup_name(shortstring(name)));
    return static_cast<tsym*>(sym);
  }

  // Null stands for two cases, an unknown name and a name that is not a type, so tests check the
  // result before they use it.
  static tdef* type_of(const char* name) {
    tsym* sym = symbol(name);
    if (sym == nullptr || sym->sym_kind != typesym) return nullptr;
    return static_cast<ttypesym*>(sym)->type_def;
  }

  // The offset of the record's field.
  static std::int64_t offset_of(tdef* record, const char* field) {
    // The casts are unchecked: the caller must pass the definition of a record. An unknown name or
    // a member that is no field gives -1, which no expected offset equals.
    auto* table = static_cast<tabstractrecordsymtable*>(static_cast<trecorddef*>(record)->member_table);
    TSymEntry* f = table->find_plain(symbol_lookup_name(shortstring(field)));
    if (f == nullptr || static_cast<tsym*>(f)->sym_kind != fieldvarsym) return -1;
    return static_cast<tfieldvarsym*>(f)->field_offset;
  }

  // The messages about the source: without the progress messages and the
  // fatal that ends the compilation.
  std::vector<std::int32_t> error_numbers() const {
    static constexpr std::int32_t progress[] = {2032, 3101, 3104, 3106, 8001, 10026};
    // Order and repeats are kept, so comparing with a one-element vector also proves that the
    // error was reported just once.
    std::vector<std::int32_t> numbers;
    for (const auto& m : shown_messages)
      if (std::find(std::begin(progress), std::end(progress), m.number) == std::end(progress))
        numbers.push_back(m.number);
    return numbers;
  }
};

TEST_F(TypeSections, APointerToATypeDeclaredLaterInItsSectionPointsToThatType) {
  compile_program(
      "program p;\n"
      "type\n"
      "  PNode = ^TNode;\n"
      "  TNode = record next: PNode; value: LongInt; end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty());
  tdef* pointer = type_of("PNode");
  ASSERT_NE(pointer, nullptr);
  ASSERT_EQ(pointer->def_kind, pointerdef);
  // PNode is read while TNode is still unknown. Comparing addresses shows that the pointer was
  // later given the very definition TNode names, not a substitute or a copy.
  EXPECT_EQ(static_cast<tpointerdef*>(pointer)->pointed_def, type_of("TNode"));
  EXPECT_EQ(type_of("TNode")->type_sym, symbol("TNode"));
}

TEST_F(TypeSections, AnUnresolvedForwardTargetIsTheErrorType) {
  compile_program(
      "program p;\n"
      "type PX = ^TMissing;\n"
      "begin end.\n");
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{5009});
  ASSERT_NE(type_of("PX"), nullptr);
  // The pointer type itself survives the error; only its target is replaced, so code that follows
  // pointed_def still finds a definition.
  EXPECT_EQ(static_cast<tpointerdef*>(type_of("PX"))->pointed_def, error_definition);
}

TEST_F(TypeSections, ADistinctPointerCopyResolvesItsTargetAndReportsAMissingOneOnce) {
  compile_program(
      "program copies;\n"
      "type\n"
      "  P = type ^TLater;\n"
      "  Q = type ^TNone;\n"
      "  TLater = record a: Byte; end;\n"
      "begin end.\n");
  // The single 5009 belongs to TNone. TLater, also unknown when P is read, is declared before the
  // section ends and gives no message.
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{5009});
  ASSERT_NE(type_of("P"), nullptr);
  ASSERT_EQ(type_of("P")->def_kind, pointerdef);
  EXPECT_TRUE(type_of("P")->options.contains(df_unique));
  EXPECT_EQ(static_cast<tpointerdef*>(type_of("P"))->pointed_def, type_of("TLater"));
  EXPECT_EQ(static_cast<tpointerdef*>(type_of("Q"))->pointed_def, error_definition);
}

TEST_F(TypeSections, VariantFieldsLieAfterTheFixedFieldsAtTheUnionsAlignment) {
  compile_program(
      "program p;\n"
      "type\n"
      "  TV = record\n"
      "    a: Byte;\n"
      "    case tag: Byte of\n"
      "      0: (w: Word);\n"
      "      1: (l: LongInt; b: Byte);\n"
      "  end;\n"
      "  TP = packed record\n"
      "    a: Byte;\n"
      "    case Byte of\n"
      "      0: (w: Word);\n"
      "      1: (l: LongInt; b: Byte);\n"
      "  end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty());
  tdef* v = type_of("TV");
  ASSERT_NE(v, nullptr);
  // In TV a lies at 0 and tag at 1, so the fixed part ends at 2. The LongInt gives the union an
  // alignment of 4, hence w starts at 4 although a Word would fit at 2. Then l takes 4 to 7, b
  // lies at 8, and the end at 9 is padded to 12.
  EXPECT_EQ(offset_of(v, "tag"), 1);
  EXPECT_EQ(offset_of(v, "w"), 4);
  EXPECT_EQ(offset_of(v, "l"), 4);
  EXPECT_EQ(offset_of(v, "b"), 8);
  EXPECT_EQ(static_cast<tstoreddef*>(v)->byte_size(), 12);
  tdef* packed = type_of("TP");
  ASSERT_NE(packed, nullptr);
  // Packed, and with a selector that has no name and so no field, the union follows a directly at
  // 1: l takes 1 to 4, b lies at 5 and the size is 6 without padding.
  EXPECT_EQ(offset_of(packed, "w"), 1);
  EXPECT_EQ(offset_of(packed, "b"), 5);
  EXPECT_EQ(static_cast<tstoreddef*>(packed)->byte_size(), 6);
}

TEST_F(TypeSections, EnumerationMembersReachTheEnclosingScopeUnlessScoped) {
  compile_program(
      "program p;\n"
      "type TOpen = (red, green);\n"
      "{$scopedenums on}\n"
      "type TScoped = (left, right);\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty());
  ASSERT_NE(symbol("green"), nullptr);
  EXPECT_EQ(symbol("green")->sym_kind, enumsym);
  // The directive stands between the two types, so it governs TScoped alone: right is missing from
  // the program's table and found only in the enumeration's own.
  EXPECT_EQ(symbol("right"), nullptr);
  auto* scoped = static_cast<tenumdef*>(type_of("TScoped"));
  ASSERT_NE(scoped, nullptr);
  EXPECT_NE(scoped->enum_table->find_plain(symbol_lookup_name(shortstring("right"))), nullptr);
  EXPECT_EQ(scoped->max_value, 1);
}

TEST_F(TypeSections, ARecordFieldOfItsOwnTypeIsIncompleteButADynamicArrayOfItIsNot) {
  compile_program(
      "program p;\n"
      "type TR = record\n"
      "  items: array of TR;\n"
      "  self: TR;\n"
      "end;\n"
      "begin end.\n");
  // The one 4042 is for self, which would have to contain itself. A dynamic array field holds only
  // a reference, so its size does not depend on the size of TR.
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{4042});
  tdef* r = type_of("TR");
  ASSERT_NE(r, nullptr);
  auto* table = static_cast<trecorddef*>(r)->member_table;
  auto* self = static_cast<tfieldvarsym*>(table->find_plain(symbol_lookup_name(shortstring("self"))));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->var_def, error_definition);
}

TEST_F(TypeSections, ConstantsAndResourceStringsBecomeConstantSymbols) {
  compile_program(
      "{$mode objkzr}\n"
      "program p;\n"
      "const k = -2; s = 'abc';\n"
      "resourcestring\n"
      "  r1 = 'hello';\n"
      "  r2 = 'x';\n"
      "  r3 = 5;\n"
      "begin end.\n");
  // The error comes from r3, whose value 5 is no string. The other constants must still be
  // entered, and r3 must leave no symbol behind.
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{3203});
  struct tcase {
    const char* name;
    tconsttyp kind;
    const char* text;  // nil for an ordinal
  };
  const tcase cases[] = {
      {"k", constord, nullptr},
      {"s", conststring, "abc"},
      {"r1", constresourcestring, "hello"},
      {"r2", constresourcestring, "x"},
  };
  for (const tcase& c : cases) {
    tsym* sym = symbol(c.name);
    ASSERT_NE(sym, nullptr) << c.name;
    ASSERT_EQ(sym->sym_kind, constsym) << c.name;
    auto* constant = static_cast<tconstsym*>(sym);
    EXPECT_EQ(constant->const_kind, c.kind) << c.name;
    if (c.text == nullptr) {
      // The value is fixed because k is the only ordinal in the table; another ordinal case would
      // need a field for its own value.
      EXPECT_EQ(constant->value.ordinal.svalue, -2);
    } else {
      // The length is passed explicitly, so the comparison covers exactly the stored characters
      // and does not rely on a closing zero.
      EXPECT_EQ(std::string(static_cast<const char*>(constant->value.data),
                            static_cast<std::size_t>(constant->value.length)),
                c.text)
          << c.name;
    }
  }
  EXPECT_EQ(symbol("r3"), nullptr);
}

}  // namespace
}  // namespace qxc
