// Tests of the token table, the word index and the keyword search.
#include <gtest/gtest.h>

#include <string>

#include "driver/globals.h"
#include "scanner/tokens.h"

namespace qxc {
namespace {

// Checks run against process-wide state: the token table and word index behind two global
// pointers, and the mode switches in current_settings. SetUp saves the switches and asks for the
// index before each test; TearDown puts back the switches but does not free the index, so it stays
// built from one test to the next. A text is looked up by its length and first letter, which lead
// to a run of table entries, and is_keyword adds the current dialect to that answer.
class TokensTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_modes_ = current_settings.mode_switches;
    create_keyword_index();
  }
  void TearDown() override { current_settings.mode_switches = saved_modes_; }

  static void set_modes(tmodeswitches modes) { current_settings.mode_switches = modes; }

  tmodeswitches saved_modes_;
};

const tmodeswitches kzr_mode{m_kzr, m_string_pchar, m_cvar_support, m_nested_comment, m_repeat_forward,
                             m_initfinal, m_hintdirective, m_property, m_default_inline};
// Extends kzr_mode by seven switches, so a word whose reservation differs between the two sets,
// such as CLASS, owes it to one of these.
const tmodeswitches objkzr_mode = kzr_mode + tmodeswitches{m_objkzr, m_class, m_objpas, m_result, m_out,
                                                           m_default_para, m_except};
const tmodeswitches iso_mode{m_iso, m_tp_procvar, m_duplicate_names};

TEST_F(TokensTest, TableIsOrderedAndEveryWordIsFoundThroughTheIndex) {
  ASSERT_NE(token_records, nullptr);
  ASSERT_NE(word_index, nullptr);
  int words = 0;
  for (std::size_t i = 0; i < ttoken_count; ++i) {
    const tokenrec& rec = (*token_records)[i];
    // Special tokens lie below first_word_token and words from there on, so a token's number alone
    // tells its kind.
    EXPECT_EQ(rec.is_special, i < first_word_token) << i;
    if (rec.is_special) continue;
    ++words;
    ASSERT_GE(rec.text.length(), 1);
    ASSERT_LE(rec.text.length(), max_word_length);
    if (i > first_word_token) {
      const tokenrec& prev = (*token_records)[i - 1];
      // Length comes first, then text, and the order is strict, so a duplicate fails. AT stands
      // before ADD because it is shorter. Words of equal length and first letter are thus
      // neighbours, and an index entry needs no more than their two ends.
      bool ordered = prev.text.length() < rec.text.length() ||
                     (prev.text.length() == rec.text.length() && prev.text.view() < rec.text.view());
      EXPECT_TRUE(ordered) << prev.text.str() << " before " << rec.text.str();
    }
    EXPECT_EQ(search_word(rec.text.view()), static_cast<ttoken>(i)) << rec.text.str();
  }
  EXPECT_EQ(words, 212);
}

TEST_F(TokensTest, IndexEntriesSpanTheirRuns) {
  // The first subscript is the word length minus one, the second the letter's distance from 'A'.
  // last_word belongs to the run.
  const tokenidxrec& two_a = (*word_index)[1]['A' - 'A'];
  EXPECT_EQ(two_a.first_word, _AS);
  EXPECT_EQ(two_a.last_word, _AT);
  const tokenidxrec& three_a = (*word_index)[2]['A' - 'A'];
  EXPECT_EQ(three_a.first_word, _ADD);
  EXPECT_EQ(three_a.last_word, _ASM);
  const tokenidxrec& none = (*word_index)[1]['Q' - 'A'];
  EXPECT_EQ(none.first_word, NOTOKEN);
  EXPECT_EQ(none.last_word, NOTOKEN);
}

TEST_F(TokensTest, WordsAndNonWords) {
  struct Case {
    const char* text;
    ttoken expected;
  };
  // QQ meets an empty run, while _AND and 1AND begin with characters that have no place among the
  // letters 'A' to 'Z'.
  const Case cases[] = {
      {"C", _C},
      {"GREATERTHANOREQUAL", _GREATERTHANOREQUAL},
      {"AND", _AND},
      {"ENUMERATOR", _ENUMERATOR},
      {"MS_ABI_CDECL", _MS_ABI_CDECL},
      {"SYSV_ABI_DEFAULT", _SYSV_ABI_DEFAULT},
      {"QQ", NOTOKEN},
      {"", NOTOKEN},
      {"_AND", NOTOKEN},
      {"1AND", NOTOKEN},
      {"and", NOTOKEN},  // the search takes upper-case text only
      {"GREATERTHANOREQUALX", NOTOKEN},
      {"ANDX", NOTOKEN},
      {"BEGI", NOTOKEN},
      {"ZZZZZZZZZZZZZZZZZZ", NOTOKEN},
  };
  for (const Case& c : cases) EXPECT_EQ(search_word(c.text), c.expected) << c.text;
}

TEST_F(TokensTest, ReservationFollowsTheCurrentDialect) {
  struct Case {
    const char* text;
    tmodeswitches modes;
    bool reserved;
  };
  const Case cases[] = {
      {"AND", kzr_mode, true},
      {"AND", iso_mode, true},
      {"ENUMERATOR", objkzr_mode, false},
      {"CLASS", kzr_mode, false},
      {"CLASS", objkzr_mode, true},
      {"TRY", kzr_mode, false},
      {"TRY", objkzr_mode, true},
      {"ASM", iso_mode, false},
      {"ASM", kzr_mode, true},
      {"UNIT", iso_mode, false},
      {"OPERATOR", kzr_mode, true},
      {"OPERATOR", tmodeswitches{m_delphi, m_class}, false},
      {"UNIV", tmodeswitches{m_mac}, true},
      {"PROPERTY", iso_mode, false},
      {"FOO", kzr_mode, false},
      {"RESULT", objkzr_mode, false},
  };
  for (const Case& c : cases) {
    // is_keyword takes no dialect argument, so the switches must be in place before the call.
    set_modes(c.modes);
    EXPECT_EQ(is_keyword(c.text), c.reserved) << c.text;
  }
}

TEST_F(TokensTest, WordOperatorsAndTexts) {
  EXPECT_EQ((*token_records)[_AND].operator_token, _OP_AND);
  EXPECT_EQ((*token_records)[_IS].operator_token, _OP_IS);
  EXPECT_EQ((*token_records)[_ENUMERATOR].operator_token, _OP_ENUMERATOR);
  EXPECT_EQ((*token_records)[_BEGIN].operator_token, NOTOKEN);
  EXPECT_EQ(token_text(_ASSIGNMENT), ":=");
  EXPECT_EQ(token_text(_EOF), "end of file");
  EXPECT_EQ(token_text(_GENERICSPECIALTOKEN), "generic specialisation");
  EXPECT_EQ(token_text(_MODASN), "");
  EXPECT_EQ(token_text(_OP_AND), "and");
  EXPECT_EQ(token_text(_PROCEDURE), "PROCEDURE");
}

TEST_F(TokensTest, PrecedenceLevels) {
  EXPECT_TRUE(precedence_operator_sets[opcompare].contains(_OP_IN));
  EXPECT_FALSE(precedence_operator_sets[opcompare].contains(_PLUS));
  EXPECT_TRUE(precedence_operator_sets[opaddition].contains(_OP_XOR));
  EXPECT_TRUE(precedence_operator_sets[opmultiply].contains(_OP_SHR));
  // _STARSTAR belongs to two levels, so the sets are not disjoint.
  EXPECT_TRUE(precedence_operator_sets[opmultiply].contains(_STARSTAR));
  EXPECT_TRUE(precedence_operator_sets[oppower].contains(_STARSTAR));
  EXPECT_FALSE(precedence_operator_sets[oppower].contains(_STAR));
}

TEST_F(TokensTest, IndexLifeCycle) {
  free_keyword_index();
  EXPECT_EQ(token_records, nullptr);
  EXPECT_EQ(word_index, nullptr);
  EXPECT_EQ(search_word("AND"), NOTOKEN);
  EXPECT_FALSE(is_keyword("AND"));
  create_keyword_index();
  // A second creation must keep the existing index; SetUp relies on this for every test after the
  // first.
  ttokenidx* first = word_index;
  create_keyword_index();
  EXPECT_EQ(word_index, first);
  EXPECT_EQ(search_word("AND"), _AND);
}

}  // namespace
}  // namespace qxc
