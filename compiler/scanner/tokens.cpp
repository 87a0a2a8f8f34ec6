// The token table, the (length, first letter) word index and the keyword search.
#include "scanner/tokens.h"

#include <cstring>

#include "driver/globals.h"
#include "symbols/symtable.h"

namespace qxc {

// The symbol tables name the operator tokens by their ordinals.
static_assert(NOTOKEN == 0 && _OP_DEC + 1 == operator_token_count);
// These seven tokens also have constants of their own in the symbol tables, so each is tied to its
// constant here. A token inserted ahead of _ASSIGNMENT would move it from ordinal 24 to 25, and
// the build would then stop here instead of giving the operators wrong numbers.
static_assert(_ASSIGNMENT == assignment_operator_token && _OP_EXPLICIT == explicit_operator_token &&
              _OP_ENUMERATOR == enumerator_operator_token && _OP_INITIALIZE == initialize_operator_token &&
              _OP_FINALIZE == finalize_operator_token && _OP_ADDREF == addref_operator_token &&
              _OP_COPY == copy_operator_token);

namespace {

// The table in constant form; create_keyword_index copies it into the
// records that token_records points at.
struct tokensource {
  // A plain pointer, so that the whole table can be a constant. A word must fit the sstring<18> it
  // is copied into; the longest, GREATERTHANOREQUAL, has exactly 18 letters. Words are written in
  // upper case because search_word compares bytes and folds nothing.
  const char* text;
  // True keeps the row out of the word index, so search_word cannot return it whatever its text
  // is.
  bool is_special;
  // A word is reserved when this set shares at least one member with the current mode switches.
  tmodeswitches keyword_modes;
  // Links a word to the operator it spells, as SHL to _OP_SHL; words that spell none and the
  // special rows hold NOTOKEN.
  ttoken operator_token;
};

// For the special rows. The value equals never_reserved; the separate name marks rows that are not
// words.
constexpr tmodeswitches m_none_set{m_none};
// For words that no dialect reserves, such as NAME or INDEX. search_word still finds them; it is
// is_reserved_word and is_keyword that turn them down.
constexpr tmodeswitches never_reserved{m_none};
// One active switch out of the seven is enough to reserve a word that carries this set.
constexpr tmodeswitches all_dialects{m_kzr, m_objkzr, m_delphi, m_tp7, m_mac, m_iso, m_extpas};
// Leaves out m_iso, so that switch does not reserve ASM, XOR and OTHERWISE, while m_extpas still
// does.
constexpr tmodeswitches all_but_iso{m_kzr, m_objkzr, m_delphi, m_tp7, m_mac, m_extpas};
// Leaves out both m_iso and m_extpas: UNIT, USES, SHL and STRING are reserved under m_tp7, for
// example, but not by either of those two.
constexpr tmodeswitches tp_like_dialects{m_kzr, m_objkzr, m_delphi, m_tp7, m_mac};
// From here on each set names a single switch. AS, IS, CLASS and DISPINTERFACE become reserved
// with m_class, whichever dialect turned it on.
constexpr tmodeswitches with_class{m_class};
// Reserves TRY, EXCEPT, FINALLY and RAISE together, so without m_except none of the four is
// reserved.
constexpr tmodeswitches with_except{m_except};
// For INITIALIZATION and FINALIZATION; the shorter INITIALIZE and FINALIZE are separate words and
// carry never_reserved.
constexpr tmodeswitches with_initfinal{m_initfinal};
constexpr tmodeswitches with_property{m_property};
constexpr tmodeswitches with_objectivec1{m_objectivec1};
constexpr tmodeswitches with_mac{m_mac};
// OPERATOR and CPPCLASS need m_kzr itself; m_objkzr alone does not reserve them.
constexpr tmodeswitches with_kzr{m_kzr};

// The position of a row is the ordinal of its token, so a row added, dropped or moved here needs
// the same change in ttoken. Row 70 is "AS", the word, and row 13 is "as", the operator it stands
// for. The words must stay sorted by length and then by bytes, because the index keeps just the
// first and last word of a group and search_word halves the range between them.
constexpr tokensource token_source[ttoken_count] = {
    {"", true, m_none_set, NOTOKEN},  // NOTOKEN
    {"+", true, m_none_set, NOTOKEN},  // _PLUS
    {"-", true, m_none_set, NOTOKEN},  // _MINUS
    {"*", true, m_none_set, NOTOKEN},  // _STAR
    {"/", true, m_none_set, NOTOKEN},  // _SLASH
    {"=", true, m_none_set, NOTOKEN},  // _EQ
    {">", true, m_none_set, NOTOKEN},  // _GT
    {"<", true, m_none_set, NOTOKEN},  // _LT
    {">=", true, m_none_set, NOTOKEN},  // _GTE
    {"<=", true, m_none_set, NOTOKEN},  // _LTE
    {"<>", true, m_none_set, NOTOKEN},  // _NE
    {"><", true, m_none_set, NOTOKEN},  // _SYMDIF
    {"**", true, m_none_set, NOTOKEN},  // _STARSTAR
    {"as", true, m_none_set, NOTOKEN},  // _OP_AS
    {"in", true, m_none_set, NOTOKEN},  // _OP_IN
    {"is", true, m_none_set, NOTOKEN},  // _OP_IS
    {"or", true, m_none_set, NOTOKEN},  // _OP_OR
    {"and", true, m_none_set, NOTOKEN},  // _OP_AND
    {"div", true, m_none_set, NOTOKEN},  // _OP_DIV
    {"mod", true, m_none_set, NOTOKEN},  // _OP_MOD
    {"not", true, m_none_set, NOTOKEN},  // _OP_NOT
    {"shl", true, m_none_set, NOTOKEN},  // _OP_SHL
    {"shr", true, m_none_set, NOTOKEN},  // _OP_SHR
    {"xor", true, m_none_set, NOTOKEN},  // _OP_XOR
    {":=", true, m_none_set, NOTOKEN},  // _ASSIGNMENT
    {"explicit", true, m_none_set, NOTOKEN},  // _OP_EXPLICIT
    {"enumerator", true, m_none_set, NOTOKEN},  // _OP_ENUMERATOR
    {"initialize", true, m_none_set, NOTOKEN},  // _OP_INITIALIZE
    {"finalize", true, m_none_set, NOTOKEN},  // _OP_FINALIZE
    {"addref", true, m_none_set, NOTOKEN},  // _OP_ADDREF
    {"copy", true, m_none_set, NOTOKEN},  // _OP_COPY
    {"inc", true, m_none_set, NOTOKEN},  // _OP_INC
    {"dec", true, m_none_set, NOTOKEN},  // _OP_DEC
    {"^", true, m_none_set, NOTOKEN},  // _CARET
    {"[", true, m_none_set, NOTOKEN},  // _LECKKLAMMER
    {"]", true, m_none_set, NOTOKEN},  // _RECKKLAMMER
    {".", true, m_none_set, NOTOKEN},  // _POINT
    {",", true, m_none_set, NOTOKEN},  // _COMMA
    {"(", true, m_none_set, NOTOKEN},  // _LKLAMMER
    {")", true, m_none_set, NOTOKEN},  // _RKLAMMER
    {":", true, m_none_set, NOTOKEN},  // _COLON
    {";", true, m_none_set, NOTOKEN},  // _SEMICOLON
    {"@", true, m_none_set, NOTOKEN},  // _KLAMMERAFFE
    {"..", true, m_none_set, NOTOKEN},  // _POINTPOINT
    {"...", true, m_none_set, NOTOKEN},  // _POINTPOINTPOINT
    {"|", true, m_none_set, NOTOKEN},  // _PIPE
    {"&", true, m_none_set, NOTOKEN},  // _AMPERSAND
    {"end of file", true, m_none_set, NOTOKEN},  // _EOF
    {"identifier", true, m_none_set, NOTOKEN},  // _ID
    {"non identifier", true, m_none_set, NOTOKEN},  // _NOID
    {"const real", true, m_none_set, NOTOKEN},  // _REALNUMBER
    {"ordinal const", true, m_none_set, NOTOKEN},  // _INTCONST
    {"const string", true, m_none_set, NOTOKEN},  // _CSTRING
    {"const char", true, m_none_set, NOTOKEN},  // _CCHAR
    {"const wstring", true, m_none_set, NOTOKEN},  // _CWSTRING
    {"const wchar", true, m_none_set, NOTOKEN},  // _CWCHAR
    {"<", true, m_none_set, NOTOKEN},  // _LSHARPBRACKET
    {">", true, m_none_set, NOTOKEN},  // _RSHARPBRACKET
    {"+=", true, m_none_set, NOTOKEN},  // _PLUSASN
    {"-=", true, m_none_set, NOTOKEN},  // _MINUSASN
    {"&=", true, m_none_set, NOTOKEN},  // _ANDASN
    {"|=", true, m_none_set, NOTOKEN},  // _ORASN
    {"*=", true, m_none_set, NOTOKEN},  // _STARASN
    {"/=", true, m_none_set, NOTOKEN},  // _SLASHASN
    {"", true, m_none_set, NOTOKEN},  // _MODASN
    {"", true, m_none_set, NOTOKEN},  // _DIVASN
    {"", true, m_none_set, NOTOKEN},  // _NOTASN
    {"", true, m_none_set, NOTOKEN},  // _XORASN
    {"generic specialisation", true, m_none_set, NOTOKEN},  // _GENERICSPECIALTOKEN: marks the extra records of a recorded token stream
    {"C", false, never_reserved, NOTOKEN},
    {"AS", false, with_class, _OP_AS},
    {"AT", false, never_reserved, NOTOKEN},
    {"DO", false, all_dialects, NOTOKEN},
    {"IF", false, all_dialects, NOTOKEN},
    {"IN", false, all_dialects, _OP_IN},
    {"IS", false, with_class, _OP_IS},
    {"OF", false, all_dialects, NOTOKEN},
    {"ON", false, never_reserved, NOTOKEN},
    {"OR", false, all_dialects, _OP_OR},
    {"TO", false, all_dialects, NOTOKEN},
    {"ADD", false, never_reserved, NOTOKEN},
    {"AND", false, all_dialects, _OP_AND},
    {"ASM", false, all_but_iso, NOTOKEN},
    {"DEC", false, never_reserved, NOTOKEN},
    {"DIV", false, all_dialects, _OP_DIV},
    {"END", false, all_dialects, NOTOKEN},
    {"FAR", false, never_reserved, NOTOKEN},
    {"FOR", false, all_dialects, NOTOKEN},
    {"INC", false, never_reserved, NOTOKEN},
    {"MOD", false, all_dialects, _OP_MOD},
    {"NIL", false, all_dialects, NOTOKEN},
    {"NOT", false, all_dialects, _OP_NOT},
    {"OUT", false, never_reserved, NOTOKEN},
    {"SET", false, all_dialects, NOTOKEN},
    {"SHL", false, tp_like_dialects, _OP_SHL},
    {"SHR", false, tp_like_dialects, _OP_SHR},
    {"TRY", false, with_except, NOTOKEN},
    {"VAR", false, all_dialects, NOTOKEN},
    {"XOR", false, all_but_iso, _OP_XOR},
    {"CASE", false, all_dialects, NOTOKEN},
    {"COPY", false, never_reserved, NOTOKEN},
    {"CVAR", false, never_reserved, NOTOKEN},
    {"ELSE", false, all_dialects, NOTOKEN},
    {"EXIT", false, never_reserved, NOTOKEN},
    {"FAIL", false, never_reserved, NOTOKEN},
    {"FILE", false, all_dialects, NOTOKEN},
    {"GOTO", false, all_dialects, NOTOKEN},
    {"HUGE", false, never_reserved, NOTOKEN},
    {"NAME", false, never_reserved, NOTOKEN},
    {"NEAR", false, never_reserved, NOTOKEN},
    {"READ", false, never_reserved, NOTOKEN},
    {"SELF", false, never_reserved, NOTOKEN},
    {"SYSV", false, never_reserved, NOTOKEN},
    {"THEN", false, all_dialects, NOTOKEN},
    {"TYPE", false, all_dialects, NOTOKEN},
    {"UNIT", false, tp_like_dialects, NOTOKEN},
    {"UNIV", false, with_mac, NOTOKEN},
    {"USES", false, tp_like_dialects, NOTOKEN},
    {"WITH", false, all_dialects, NOTOKEN},
    {"ALIAS", false, never_reserved, NOTOKEN},
    {"ARRAY", false, all_dialects, NOTOKEN},
    {"BEGIN", false, all_dialects, NOTOKEN},
    {"BREAK", false, never_reserved, NOTOKEN},
    {"CDECL", false, never_reserved, NOTOKEN},
    {"CLASS", false, with_class, NOTOKEN},
    {"CONST", false, all_dialects, NOTOKEN},
    {"EQUAL", false, never_reserved, NOTOKEN},
    {"FAR16", false, never_reserved, NOTOKEN},
    {"FINAL", false, never_reserved, NOTOKEN},
    {"INDEX", false, never_reserved, NOTOKEN},
    {"LABEL", false, all_dialects, NOTOKEN},
    {"LOCAL", false, never_reserved, NOTOKEN},
    {"RAISE", false, with_except, NOTOKEN},
    {"UNTIL", false, all_dialects, NOTOKEN},
    {"WHILE", false, all_dialects, NOTOKEN},
    {"WRITE", false, never_reserved, NOTOKEN},
    {"ADDREF", false, never_reserved, NOTOKEN},
    {"CBLOCK", false, never_reserved, NOTOKEN},
    {"DISPID", false, never_reserved, NOTOKEN},
    {"DIVIDE", false, never_reserved, NOTOKEN},
    {"DOWNTO", false, all_dialects, NOTOKEN},
    {"EXCEPT", false, with_except, NOTOKEN},
    {"EXPORT", false, never_reserved, NOTOKEN},
    {"HELPER", false, never_reserved, NOTOKEN},
    {"INLINE", false, never_reserved, NOTOKEN},
    {"LEGACY", false, never_reserved, NOTOKEN},
    {"NESTED", false, never_reserved, NOTOKEN},
    {"OBJECT", false, tp_like_dialects, NOTOKEN},
    {"PACKED", false, all_dialects, NOTOKEN},
    {"PASCAL", false, never_reserved, NOTOKEN},
    {"PUBLIC", false, never_reserved, NOTOKEN},
    {"RECORD", false, all_dialects, NOTOKEN},
    {"REPEAT", false, all_dialects, NOTOKEN},
    {"RESULT", false, never_reserved, NOTOKEN},
    {"RETURN", false, with_mac, NOTOKEN},
    {"SEALED", false, never_reserved, NOTOKEN},
    {"STATIC", false, never_reserved, NOTOKEN},
    {"STORED", false, never_reserved, NOTOKEN},
    {"STRICT", false, never_reserved, NOTOKEN},
    {"STRING", false, tp_like_dialects, NOTOKEN},
    {"SYSTEM", false, never_reserved, NOTOKEN},
    {"WINAPI", false, never_reserved, NOTOKEN},
    {"ASMNAME", false, never_reserved, NOTOKEN},
    {"BASEREG", false, never_reserved, NOTOKEN},
    {"CPPDECL", false, never_reserved, NOTOKEN},
    {"DEFAULT", false, never_reserved, NOTOKEN},
    {"DYNAMIC", false, never_reserved, NOTOKEN},
    {"EXPORTS", false, tp_like_dialects, NOTOKEN},
    {"FINALLY", false, with_except, NOTOKEN},
    {"FORWARD", false, never_reserved, NOTOKEN},
    {"GENERIC", false, never_reserved, NOTOKEN},
    {"IOCHECK", false, never_reserved, NOTOKEN},
    {"LIBRARY", false, tp_like_dialects, NOTOKEN},
    {"MESSAGE", false, never_reserved, NOTOKEN},
    {"MODULUS", false, never_reserved, NOTOKEN},
    {"PACKAGE", false, never_reserved, NOTOKEN},
    {"PRIVATE", false, never_reserved, NOTOKEN},
    {"PROGRAM", false, all_dialects, NOTOKEN},
    {"R12BASE", false, never_reserved, NOTOKEN},
    {"RTLPROC", false, never_reserved, NOTOKEN},
    {"SECTION", false, never_reserved, NOTOKEN},
    {"STDCALL", false, never_reserved, NOTOKEN},
    {"SYSCALL", false, never_reserved, NOTOKEN},
    {"VARARGS", false, never_reserved, NOTOKEN},
    {"VIRTUAL", false, never_reserved, NOTOKEN},
    {"ABSOLUTE", false, never_reserved, NOTOKEN},
    {"ABSTRACT", false, never_reserved, NOTOKEN},
    {"BASELAST", false, never_reserved, NOTOKEN},
    {"BASENONE", false, never_reserved, NOTOKEN},
    {"BASESYSV", false, never_reserved, NOTOKEN},
    {"CONSTREF", false, never_reserved, NOTOKEN},
    {"CONTAINS", false, never_reserved, NOTOKEN},
    {"CONTINUE", false, never_reserved, NOTOKEN},
    {"CPPCLASS", false, with_kzr, NOTOKEN},
    {"EXPLICIT", false, never_reserved, NOTOKEN},
    {"EXTERNAL", false, never_reserved, NOTOKEN},
    {"FINALIZE", false, never_reserved, NOTOKEN},
    {"FUNCTION", false, all_dialects, NOTOKEN},
    {"IMPLICIT", false, never_reserved, NOTOKEN},
    {"LESSTHAN", false, never_reserved, NOTOKEN},
    {"LOCATION", false, never_reserved, NOTOKEN},
    {"MULTIPLY", false, never_reserved, NOTOKEN},
    {"MWPASCAL", false, never_reserved, NOTOKEN},
    {"NEGATIVE", false, never_reserved, NOTOKEN},
    {"NORETURN", false, never_reserved, NOTOKEN},
    {"NOTEQUAL", false, never_reserved, NOTOKEN},
    {"OPERATOR", false, with_kzr, NOTOKEN},
    {"OPTIONAL", false, never_reserved, NOTOKEN},
    {"OVERLOAD", false, never_reserved, NOTOKEN},
    {"OVERRIDE", false, never_reserved, NOTOKEN},
    {"PLATFORM", false, never_reserved, NOTOKEN},
    {"POSITIVE", false, never_reserved, NOTOKEN},
    {"PROPERTY", false, with_property, NOTOKEN},
    {"READONLY", false, never_reserved, NOTOKEN},
    {"REGISTER", false, never_reserved, NOTOKEN},
    {"REQUIRED", false, never_reserved, NOTOKEN},
    {"REQUIRES", false, never_reserved, NOTOKEN},
    {"RESIDENT", false, never_reserved, NOTOKEN},
    {"SAFECALL", false, never_reserved, NOTOKEN},
    {"SUBTRACT", false, never_reserved, NOTOKEN},
    {"SYSVBASE", false, never_reserved, NOTOKEN},
    {"ASSEMBLER", false, never_reserved, NOTOKEN},
    {"BASEFIRST", false, never_reserved, NOTOKEN},
    {"BITPACKED", false, tp_like_dialects, NOTOKEN},
    {"BITWISEOR", false, never_reserved, NOTOKEN},
    {"HARDFLOAT", false, never_reserved, NOTOKEN},
    {"INHERITED", false, tp_like_dialects, NOTOKEN},
    {"INTDIVIDE", false, never_reserved, NOTOKEN},
    {"INTERFACE", false, tp_like_dialects, NOTOKEN},
    {"INTERRUPT", false, never_reserved, NOTOKEN},
    {"LEFTSHIFT", false, never_reserved, NOTOKEN},
    {"LOGICALOR", false, never_reserved, NOTOKEN},
    {"NODEFAULT", false, never_reserved, NOTOKEN},
    {"OBJCCLASS", false, with_objectivec1, NOTOKEN},
    {"OTHERWISE", false, all_but_iso, NOTOKEN},
    {"PROCEDURE", false, all_dialects, NOTOKEN},
    {"PROTECTED", false, never_reserved, NOTOKEN},
    {"PUBLISHED", false, never_reserved, NOTOKEN},
    {"REFERENCE", false, never_reserved, NOTOKEN},
    {"SOFTFLOAT", false, never_reserved, NOTOKEN},
    {"THREADVAR", false, tp_like_dialects, NOTOKEN},
    {"WRITEONLY", false, never_reserved, NOTOKEN},
    {"BITWISEAND", false, never_reserved, NOTOKEN},
    {"BITWISEXOR", false, never_reserved, NOTOKEN},
    {"DEPRECATED", false, never_reserved, NOTOKEN},
    {"DESTRUCTOR", false, tp_like_dialects, NOTOKEN},
    {"ENUMERATOR", false, never_reserved, _OP_ENUMERATOR},
    {"IMPLEMENTS", false, never_reserved, NOTOKEN},
    {"INITIALIZE", false, never_reserved, NOTOKEN},
    {"INTERNPROC", false, never_reserved, NOTOKEN},
    {"LOGICALAND", false, never_reserved, NOTOKEN},
    {"LOGICALNOT", false, never_reserved, NOTOKEN},
    {"LOGICALXOR", false, never_reserved, NOTOKEN},
    {"OLDKZRCALL", false, never_reserved, NOTOKEN},
    {"OPENSTRING", false, never_reserved, NOTOKEN},
    {"RIGHTSHIFT", false, never_reserved, NOTOKEN},
    {"SPECIALIZE", false, never_reserved, NOTOKEN},
    {"VECTORCALL", false, never_reserved, NOTOKEN},
    {"CONSTRUCTOR", false, tp_like_dialects, NOTOKEN},
    {"GREATERTHAN", false, never_reserved, NOTOKEN},
    {"INTERNCONST", false, never_reserved, NOTOKEN},
    {"REINTRODUCE", false, never_reserved, NOTOKEN},
    {"SHORTSTRING", false, never_reserved, NOTOKEN},
    {"COMPILERPROC", false, never_reserved, NOTOKEN},
    {"EXPERIMENTAL", false, never_reserved, NOTOKEN},
    {"FINALIZATION", false, with_initfinal, NOTOKEN},
    {"MS_ABI_CDECL", false, never_reserved, NOTOKEN},
    {"NOSTACKFRAME", false, never_reserved, NOTOKEN},
    {"OBJCCATEGORY", false, with_objectivec1, NOTOKEN},
    {"OBJCPROTOCOL", false, with_objectivec1, NOTOKEN},
    {"WEAKEXTERNAL", false, never_reserved, NOTOKEN},
    {"DISPINTERFACE", false, with_class, NOTOKEN},
    {"UNIMPLEMENTED", false, never_reserved, NOTOKEN},
    {"IMPLEMENTATION", false, tp_like_dialects, NOTOKEN},
    {"INITIALIZATION", false, with_initfinal, NOTOKEN},
    {"MS_ABI_DEFAULT", false, never_reserved, NOTOKEN},
    {"RESOURCESTRING", false, tp_like_dialects, NOTOKEN},
    {"SYSV_ABI_CDECL", false, never_reserved, NOTOKEN},
    {"LESSTHANOREQUAL", false, never_reserved, NOTOKEN},
    {"SYSV_ABI_DEFAULT", false, never_reserved, NOTOKEN},
    {"GREATERTHANOREQUAL", false, never_reserved, NOTOKEN},
};

// The working copy of token_source. It cannot be constant, since exchange_keyword_modes changes
// the modes in it during a run.
tokenrec token_array[ttoken_count];
// Static storage, so building the index allocates nothing; whether the index is in use shows in
// word_index alone.
ttokenidx word_index_storage;
// Stays true once set, also across free_keyword_index, so modes set by exchange_keyword_modes
// outlive a rebuild of the index.
bool token_array_filled = false;

// Copies the constant table once. create_keyword_index and exchange_keyword_modes both call it, in
// either order, and a second copy would overwrite modes exchanged in between.
void fill_token_array() {
  if (token_array_filled) return;
  for (std::size_t i = 0; i < ttoken_count; ++i) {
    token_array[i].text = token_source[i].text;
    token_array[i].is_special = token_source[i].is_special;
    token_array[i].keyword_modes = token_source[i].keyword_modes;
    token_array[i].operator_token = token_source[i].operator_token;
  }
  token_array_filled = true;
}

}  // namespace

// Points at the whole array, so a record is reached as (*token_records)[t]. Readers see it as
// constant, but it is the same storage that exchange_keyword_modes writes to, so a change shows
// here at once.
const ttokenarray* token_records = nullptr;
// Doubles as the flag for an existing index: creating, freeing and searching all test it for null.
ttokenidx* word_index = nullptr;

// Row n belongs to level n of toperator_precedence. The members are symbols and _OP_ tokens, not
// words, so a word such as AND (_AND) has to be replaced by its operator_token, _OP_AND, before it
// is looked up here. A token may be in two rows: _STARSTAR is in those of opmultiply and oppower.
const ttokenset precedence_operator_sets[toperator_precedence_count] = {
    {_EQ, _GT, _LT, _GTE, _LTE, _NE, _OP_IN},
    {_PLUS, _MINUS, _OP_OR, _OP_XOR, _PIPE},
    {_STAR, _SLASH, _SYMDIF, _STARSTAR, _OP_AS, _OP_IS, _OP_AND, _OP_DIV, _OP_MOD, _OP_SHL, _OP_SHR, _CARET,
     _AMPERSAND},
    {_STARSTAR},
};

// A second call does nothing while the index exists. The records are filled before token_records
// is set, so code that finds the pointer non-null also finds filled records.
void create_keyword_index() {
  if (word_index != nullptr) return;
  fill_token_array();
  token_records = &token_array;
  word_index = &word_index_storage;
  // Clearing comes first because NOTOKEN in first_word marks a group that has no word yet, and
  // after a free the storage still holds the previous entries.
  for (auto& row : *word_index)
    for (auto& entry : row) entry = tokenidxrec{};
  for (std::size_t i = 0; i < ttoken_count; ++i) {
    const tokenrec& rec = token_array[i];
    // Special rows must be left out before the cell is computed: an empty text has no row for
    // length - 1, and a symbol such as "+" has no column between A and Z.
    if (rec.is_special) continue;
    // The column comes from text[1], which must be the same letter that search_word reads as
    // upper_text[0]. "AS" goes to row 1, column 0, and GREATERTHANOREQUAL to row 17, column 6.
    tokenidxrec& entry = (*word_index)[rec.text.length() - 1][static_cast<unsigned char>(rec.text[1]) - 'A'];
    // The loop runs in token order over sorted words, so the first word met in a group is its
    // smallest and the latest its largest. The three-letter words with A are ADD, AND and ASM,
    // tokens 80 to 82, which leaves first_word at 80 and last_word at 82. A group of one word has
    // both equal.
    if (entry.first_word == NOTOKEN) entry.first_word = static_cast<ttoken>(i);
    entry.last_word = static_cast<ttoken>(i);
  }
}

// Drops the two pointers and nothing else, as the storage is static. token_array keeps its
// records, exchanged modes included.
void free_keyword_index() {
  if (word_index == nullptr) return;
  token_records = nullptr;
  word_index = nullptr;
}

// Picks the one cell for the length and first letter of the text, then does a binary search over
// the tokens of that cell. They are neighbours in ttoken, so a pair of ordinals describes the
// whole group.
ttoken search_word(std::string_view upper_text) {
  // The length is checked before it becomes a row: 19 letters would give row 18, past the last
  // row, 17.
  if (upper_text.empty() || upper_text.size() > static_cast<std::size_t>(max_word_length)) return NOTOKEN;
  unsigned char first = static_cast<unsigned char>(upper_text[0]);
  // Guards the column in the same way. Lower-case text also ends here, so "begin" gives NOTOKEN
  // and the caller has to upper-case it first.
  if (first < 'A' || first > 'Z' || word_index == nullptr) return NOTOKEN;
  const tokenidxrec& entry = (*word_index)[upper_text.size() - 1][first - 'A'];
  int low = entry.first_word;
  int high = entry.last_word;
  // Narrows the range so that a match, if there is one, stays inside it. For "AND" it starts at 80
  // to 82: mid is 81 and "AND" is not below itself, so low becomes 81; mid is then 82 and "AND" is
  // below "ASM", so high becomes 81 and the loop ends on _AND.
  while (low < high) {
    // Rounding up is needed because low is set to mid itself: with low 81 and high 82, rounding
    // down would give 81 again and the loop would not end.
    int mid = (low + high + 1) / 2;
    if (upper_text < (*token_records)[mid].text.view())
      high = mid - 1;
    else
      low = mid;
  }
  // An empty entry leaves high at NOTOKEN, whose empty text never matches.
  if ((*token_records)[high].text.view() == upper_text) return static_cast<ttoken>(high);
  // The loop also ends on a candidate for an unknown text: "ANY" stops at 81 too, and the
  // comparison with "AND" rejects it.
  return NOTOKEN;
}

// Reads the working copy, so exchanged modes count from the next call on. Without an index the
// answer is false for any word.
bool is_reserved_word(ttoken word) {
  if (word == NOTOKEN || token_records == nullptr) return false;
  // The product is the intersection of the two sets. With m_delphi and m_class as the active
  // switches, CLASS gives {m_class} and is reserved, while OPERATOR, which asks for m_kzr, gives
  // the empty set and is not.
  return !((*token_records)[word].keyword_modes * current_settings.mode_switches).empty();
}

// Returns the old set so that the caller can put it back with a second call once the reservation
// should end. The word is used directly as an index, so it must be a valid token.
tmodeswitches exchange_keyword_modes(ttoken word, tmodeswitches modes) {
  // The copy has to exist before it is changed; otherwise a later create_keyword_index would fill
  // the array and wipe out the new modes.
  fill_token_array();
  const tmodeswitches old = token_array[word].keyword_modes;
  token_array[word].keyword_modes = modes;
  return old;
}

// An unknown text becomes NOTOKEN, for which is_reserved_word answers false, so no test is needed
// between the two calls.
bool is_keyword(std::string_view upper_text) { return is_reserved_word(search_word(upper_text)); }

std::string_view token_text(ttoken t) {
  // An ordinal of 281 or more gives an empty view instead of a read past the table.
  if (static_cast<std::size_t>(t) >= ttoken_count) return std::string_view();
  // Taken from the constant table and not from the records, so it needs no index and is not bound
  // to the 18 characters of tokenrec::text. The view refers to a string literal and stays valid
  // for the whole run.
  return token_source[t].text;
}

void reset_tokens_state() { free_keyword_index(); }

}  // namespace qxc
