// The inline-assembler readers' shared toolkit: the expression evaluator,
// escapes and number conversion, operand sizes and references, the integer
// data helper and the block's local labels.
#include <gtest/gtest.h>

#include <string>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "output/rasm.h"
#include "output/rautils.h"
#include "scanner_fixture.h"

namespace qxc {
namespace {

using testing_scanner::shown_messages;

// Feeds texts, operands and labels straight to the assembler readers' helpers and compares both
// the result and the messages each call gives. Messages collect in the shared shown_messages,
// which numbers() joins into one string, so a test clears the list before a check that must see
// only its own. The fixture provides a TAsmData as current_asmdata for the length of each test.
// Many checks pair a message with a fallback value, since the helpers carry on after an error.
class ReaderUtilities : public testing_scanner::ScannerFixture {
 protected:
  void SetUp() override {
    ScannerFixture::SetUp();
    asmdata_ = create<TAsmData>(&asmdata_name_);
    current_asmdata = asmdata_;
  }
  void TearDown() override {
    // Cleared before the object is freed, so the global never points at freed memory.
    current_asmdata = nullptr;
    free_and_nil(asmdata_);
    ScannerFixture::TearDown();
  }
  static std::string numbers() {
    std::string out;
    for (const auto& m : shown_messages) out += (out.empty() ? "" : " ") + std::to_string(m.number);
    return out;
  }

  TAsmData* asmdata_ = nullptr;
  // Kept as a member because create receives its address.
  shortstring asmdata_name_{"MAIN"};
};

TEST_F(ReaderUtilities, ExpressionsEvaluate) {
  // Here '<' and '>' shift and '~' inverts. Division truncates toward zero, so -7/2 is -3 with
  // remainder -1. For "6&3^1", (6&3)^1 is 2^1 = 3, while the other grouping would give 2. A zero
  // divisor yields 1 with its message, and the space in "1+ 2" is reported yet the sum is still 3.
  const struct {
    const char* text;
    std::int64_t value;
    const char* messages;
  } cases[] = {
      {"2+3*4", 14, ""},
      {"(2+3)*4", 20, ""},
      {"-5", -5, ""},
      {"2*-3", -6, ""},
      {"~0", -1, ""},
      {"1<4", 16, ""},
      {"256>4", 16, ""},
      {"-16>1", static_cast<std::int64_t>((1ULL << 63) - 8), ""},  // a logical shift
      {"-7/2", -3, ""},
      {"-7%2", -1, ""},
      {"(1|2)", 3, ""},
      {"[1]-2", -1, ""},  // a '-' after ']' is binary
      {"6&3^1", 3, ""},   // '&' binds tighter than '^'
      {"5/0", 1, "7025"},
      {"5%0", 1, "7025"},
      {"", 0, ""},
      {"1+ 2", 3, "7026"},
      {"99999999999999999999", 1, "7026"},
      {"-9223372036854775807-1", INT64_MIN, ""},
      {"9223372036854775807+1", INT64_MIN, ""},  // wraps as on the target
  };
  for (const auto& c : cases) {
    shown_messages.clear();
    EXPECT_EQ(calculate_expression(c.text), c.value) << c.text;
    EXPECT_EQ(numbers(), c.messages) << c.text;
  }
}

TEST_F(ReaderUtilities, StackLimitsAreReportedNotOverrun) {
  // Eleven values pending before the first operator can be applied.
  std::string text;
  // Each parenthesis holds back its '+', so nothing can be reduced until the first ')' arrives.
  for (int i = 0; i < 11; ++i) text += "(1+";
  text += "1";
  for (int i = 0; i < 11; ++i) text += ")";
  calculate_expression(text);
  // Only the message is required; the value of an expression that exceeds the limit is not
  // checked.
  EXPECT_NE(numbers().find("7026"), std::string::npos);
  shown_messages.clear();
  // Thirty open parentheses also exceed a limit, yet the single value inside still comes out.
  EXPECT_EQ(calculate_expression(std::string(30, '(') + "1" + std::string(30, ')')), 1);
  EXPECT_NE(numbers().find("7026"), std::string::npos);
}

TEST_F(ReaderUtilities, EscapesAndNumbers) {
  // Octal 101 and hexadecimal 41 are both 65, the letter A. An unknown escape loses its backslash
  // and is reported; a lone backslash at the end is kept without a message.
  const struct {
    const char* text;
    std::string result;
    const char* messages;
  } escapes[] = {
      {"a\\tb", "a\tb", ""},
      {"\\101", "A", ""},
      {"\\x41", "A", ""},
      {"\\\"\\\\", "\"\\", ""},
      {"\\q", "q", "7027"},
      {"end\\", "end\\", ""},
  };
  for (const auto& c : escapes) {
    shown_messages.clear();
    EXPECT_EQ(unescape_string(c.text), c.result) << c.text;
    EXPECT_EQ(numbers(), c.messages) << c.text;
  }
  // A failed conversion returns 0, and each base has its own message. Sixteen F digits fill all 64
  // bits and read as -1, whereas decimal 9223372036854775808, one above the signed maximum, is
  // refused.
  const struct {
    const char* digits;
    int base;
    std::int64_t value;
    const char* messages;
  } numbers_in_base[] = {
      {"101", 2, 5, ""},
      {"17", 8, 15, ""},
      {"1F", 16, 31, ""},
      {"FFFFFFFFFFFFFFFF", 16, -1, ""},  // the bit pattern
      {"12", 2, 0, "7037"},
      {"8", 8, 0, "7036"},
      {"9223372036854775808", 10, 0, "7035"},
      {"G", 16, 0, "7038"},
  };
  for (const auto& c : numbers_in_base) {
    shown_messages.clear();
    EXPECT_EQ(parse_number_in_base(c.digits, c.base), c.value) << c.digits;
    EXPECT_EQ(numbers(), c.messages) << c.digits;
  }
}

TEST_F(ReaderUtilities, OperandSizeAndReferences) {
  TOperand* operand = create<TOperand>();
  operand->size = OS_8;
  // Without the force argument a size that is already set stays.
  operand->apply_byte_size(4, false);
  EXPECT_EQ(operand->size, OS_8);
  operand->apply_byte_size(4, true);
  EXPECT_EQ(operand->size, OS_32);
  // A byte count of 32 changes nothing here, even when forced, and gives no message.
  operand->apply_byte_size(32, true);
  EXPECT_EQ(operand->size, OS_32);

  // A constant becomes the reference's offset; a local cannot be one.
  operand->add_constant_offset(12);
  operand->make_memory_reference();
  EXPECT_EQ(operand->opr.kind, OPR_REFERENCE);
  EXPECT_EQ(operand->opr.reference.offset, 12);
  EXPECT_EQ(numbers(), "");
  // The operand still ends as a reference after the error, but with offset 0: the earlier 12 is
  // not carried over.
  operand->change_kind(OPR_LOCAL);
  operand->make_memory_reference();
  EXPECT_EQ(numbers(), "7021");
  EXPECT_EQ(operand->opr.kind, OPR_REFERENCE);
  EXPECT_EQ(operand->opr.reference.offset, 0);
  free_object(operand);
}

TEST_F(ReaderUtilities, IntegerDataIsTruncatedAndChecked) {
  // A value fits if the size can hold it as signed or unsigned, so 4294967295 passes in 4 bytes
  // and is stored as -1. Others are reported and keep their low bytes, sign-extended: 300 - 256 =
  // 44, and -32769 ends in the bits 0x7FFF, which is 32767.
  const struct {
    std::int64_t value;
    int size;
    std::int64_t stored;
    const char* messages;
  } cases[] = {
      {300, 1, 44, "7034"},
      {-1, 4, -1, ""},
      {4294967295LL, 4, -1, ""},
      {4294967296LL, 4, 0, "7034"},
      {-32769, 2, 32767, "7034"},
      {INT64_MIN, 8, INT64_MIN, ""},
  };
  for (const auto& c : cases) {
    shown_messages.clear();
    TAsmList* list = TAsmList::create_list();
    concat_integer_constant(list, c.value, c.size);
    auto* item = static_cast<tai_const*>(list->first);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->value, c.stored) << c.value;
    EXPECT_EQ(numbers(), c.messages) << c.value;
    free_object(list);
  }
}

// The tests call only the label methods, so there is no block to read and the override returns
// nullptr.
class tlabelreader : public tasmreader {
  QXC_CLASS(tlabelreader, tasmreader)
  TAsmList* read_assembler_block() override { return nullptr; }
};

TEST_F(ReaderUtilities, LocalLabels) {
  tlabelreader* reader = create<tlabelreader>();
  TAsmLabel* used = nullptr;
  TAsmLabel* defined = nullptr;
  TAsmLabel* again = nullptr;
  // The last argument tells a definition from a mere use. A use creates the label, and the later
  // definition must find that same one.
  EXPECT_TRUE(reader->find_or_create_local_label(".LLOOP", used, false));
  EXPECT_TRUE(reader->find_or_create_local_label(".LLOOP", defined, true));
  EXPECT_EQ(used, defined);
  EXPECT_EQ(numbers(), "");
  // A second definition is refused but still hands back the existing label.
  EXPECT_FALSE(reader->find_or_create_local_label(".LLOOP", again, true));
  EXPECT_EQ(again, used);
  EXPECT_EQ(numbers(), "7060");
  shown_messages.clear();
  TAsmLabel* missing = nullptr;
  reader->find_or_create_local_label(".LMISSING", missing, false);
  reader->check_local_labels();
  // Only .LMISSING is reported, as .LLOOP has been defined.
  ASSERT_EQ(numbers(), "7062");
  EXPECT_EQ(shown_messages[0].text, "Unknown label identifier .LMISSING");
  // The list is empty afterwards: a new block starts afresh.
  shown_messages.clear();
  reader->check_local_labels();
  EXPECT_EQ(numbers(), "");
  free_object(reader);
}

// The error limit reached at the second unknown label ends the compilation
// in the middle of the check; the reader freed while it ends frees each of
// its labels once (the first used to be freed a second time).
TEST_F(ReaderUtilities, LocalLabelsCheckedAtTheErrorLimit) {
  tlabelreader* reader = create<tlabelreader>();
  TAsmLabel* label = nullptr;
  // All three are used and none is defined, so the check has three errors to report but may reach
  // only two.
  for (const char* name : {".LA", ".LB", ".LC"}) reader->find_or_create_local_label(name, label, false);
  compiler_status.max_error_count = 2;
  EXPECT_THROW(reader->check_local_labels(), ECompilerAbort);
  // Two unknown labels, then the message that goes with the abort; .LC is never reported.
  EXPECT_EQ(numbers(), "7062 7062 10026");
  free_object(reader);
}

}  // namespace
}  // namespace qxc
