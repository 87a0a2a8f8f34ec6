// Tokens: every token the scanner hands to the parser and every reserved and
// directive word of the language, with the keyword table and its index.
//
// `ttoken` (281 tokens), the keyword table and its index;
// `exchange_keyword_modes`, which the parser uses to reserve FAIL in
// constructor bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/enumset.h"
#include "driver/globtype.h"
#include "driver/shortstr.h"

namespace qxc {

// The order of the values is fixed: the word index and recorded token streams
// depend on it.  Values 0 to 68 are operators, punctuation and token classes;
// values 69 to 280 are the words, sorted by length and then byte-wise by
// their upper-case text (the name without the leading underscore).
enum ttoken : std::uint16_t {
  NOTOKEN,  // 0
  _PLUS,
  _MINUS,
  _STAR,
  _SLASH,
  _EQ,
  _GT,
  _LT,
  _GTE,
  _LTE,
  _NE,
  _SYMDIF,
  _STARSTAR,
  _OP_AS,
  _OP_IN,
  _OP_IS,
  _OP_OR,
  _OP_AND,
  _OP_DIV,
  _OP_MOD,
  _OP_NOT,
  _OP_SHL,
  _OP_SHR,
  _OP_XOR,
  _ASSIGNMENT,
  _OP_EXPLICIT,
  _OP_ENUMERATOR,
  _OP_INITIALIZE,
  _OP_FINALIZE,
  _OP_ADDREF,
  _OP_COPY,
  _OP_INC,
  _OP_DEC,
  _CARET,
  _LECKKLAMMER,
  _RECKKLAMMER,
  _POINT,
  _COMMA,
  _LKLAMMER,
  _RKLAMMER,
  _COLON,
  _SEMICOLON,
  _KLAMMERAFFE,
  _POINTPOINT,
  _POINTPOINTPOINT,
  _PIPE,
  _AMPERSAND,
  _EOF,  // 47
  _ID,  // 48
  _NOID,
  _REALNUMBER,
  _INTCONST,
  _CSTRING,
  _CCHAR,
  _CWSTRING,
  _CWCHAR,
  _LSHARPBRACKET,
  _RSHARPBRACKET,
  _PLUSASN,
  _MINUSASN,
  _ANDASN,
  _ORASN,
  _STARASN,
  _SLASHASN,
  _MODASN,
  _DIVASN,
  _NOTASN,
  _XORASN,
  _GENERICSPECIALTOKEN,  // 68
  _C,  // 69
  _AS,
  _AT,
  _DO,
  _IF,
  _IN,
  _IS,
  _OF,
  _ON,
  _OR,
  _TO,
  _ADD,
  _AND,
  _ASM,
  _DEC,
  _DIV,
  _END,
  _FAR,
  _FOR,
  _INC,
  _MOD,
  _NIL,
  _NOT,
  _OUT,
  _SET,
  _SHL,
  _SHR,
  _TRY,
  _VAR,
  _XOR,
  _CASE,
  _COPY,
  _CVAR,
  _ELSE,
  _EXIT,
  _FAIL,
  _FILE,
  _GOTO,
  _HUGE,
  _NAME,
  _NEAR,
  _READ,
  _SELF,
  _SYSV,
  _THEN,
  _TYPE,
  _UNIT,
  _UNIV,
  _USES,
  _WITH,
  _ALIAS,
  _ARRAY,
  _BEGIN,
  _BREAK,
  _CDECL,
  _CLASS,
  _CONST,
  _EQUAL,
  _FAR16,
  _FINAL,
  _INDEX,
  _LABEL,
  _LOCAL,
  _RAISE,
  _UNTIL,
  _WHILE,
  _WRITE,
  _ADDREF,
  _CBLOCK,
  _DISPID,
  _DIVIDE,
  _DOWNTO,
  _EXCEPT,
  _EXPORT,
  _HELPER,
  _INLINE,
  _LEGACY,
  _NESTED,
  _OBJECT,
  _PACKED,
  _PASCAL,
  _PUBLIC,
  _RECORD,
  _REPEAT,
  _RESULT,
  _RETURN,
  _SEALED,
  _STATIC,
  _STORED,
  _STRICT,
  _STRING,
  _SYSTEM,
  _WINAPI,
  _ASMNAME,
  _BASEREG,
  _CPPDECL,
  _DEFAULT,
  _DYNAMIC,
  _EXPORTS,
  _FINALLY,
  _FORWARD,
  _GENERIC,
  _IOCHECK,
  _LIBRARY,
  _MESSAGE,
  _MODULUS,
  _PACKAGE,
  _PRIVATE,
  _PROGRAM,
  _R12BASE,
  _RTLPROC,
  _SECTION,
  _STDCALL,
  _SYSCALL,
  _VARARGS,
  _VIRTUAL,
  _ABSOLUTE,
  _ABSTRACT,
  _BASELAST,
  _BASENONE,
  _BASESYSV,
  _CONSTREF,
  _CONTAINS,
  _CONTINUE,
  _CPPCLASS,
  _EXPLICIT,
  _EXTERNAL,
  _FINALIZE,
  _FUNCTION,
  _IMPLICIT,
  _LESSTHAN,
  _LOCATION,
  _MULTIPLY,
  _MWPASCAL,
  _NEGATIVE,
  _NORETURN,
  _NOTEQUAL,
  _OPERATOR,
  _OPTIONAL,
  _OVERLOAD,
  _OVERRIDE,
  _PLATFORM,
  _POSITIVE,
  _PROPERTY,
  _READONLY,
  _REGISTER,
  _REQUIRED,
  _REQUIRES,
  _RESIDENT,
  _SAFECALL,
  _SUBTRACT,
  _SYSVBASE,
  _ASSEMBLER,
  _BASEFIRST,
  _BITPACKED,
  _BITWISEOR,
  _HARDFLOAT,
  _INHERITED,
  _INTDIVIDE,
  _INTERFACE,
  _INTERRUPT,
  _LEFTSHIFT,
  _LOGICALOR,
  _NODEFAULT,
  _OBJCCLASS,
  _OTHERWISE,
  _PROCEDURE,
  _PROTECTED,
  _PUBLISHED,
  _REFERENCE,
  _SOFTFLOAT,
  _THREADVAR,
  _WRITEONLY,
  _BITWISEAND,
  _BITWISEXOR,
  _DEPRECATED,
  _DESTRUCTOR,
  _ENUMERATOR,
  _IMPLEMENTS,
  _INITIALIZE,
  _INTERNPROC,
  _LOGICALAND,
  _LOGICALNOT,
  _LOGICALXOR,
  _OLDKZRCALL,
  _OPENSTRING,
  _RIGHTSHIFT,
  _SPECIALIZE,
  _VECTORCALL,
  _CONSTRUCTOR,
  _GREATERTHAN,
  _INTERNCONST,
  _REINTRODUCE,
  _SHORTSTRING,
  _COMPILERPROC,
  _EXPERIMENTAL,
  _FINALIZATION,
  _MS_ABI_CDECL,
  _NOSTACKFRAME,
  _OBJCCATEGORY,
  _OBJCPROTOCOL,
  _WEAKEXTERNAL,
  _DISPINTERFACE,
  _UNIMPLEMENTED,
  _IMPLEMENTATION,
  _INITIALIZATION,
  _MS_ABI_DEFAULT,
  _RESOURCESTRING,
  _SYSV_ABI_CDECL,
  _LESSTHANOREQUAL,
  _SYSV_ABI_DEFAULT,
  _GREATERTHANOREQUAL,  // 280
};
inline constexpr std::size_t ttoken_count = static_cast<std::size_t>(_GREATERTHANOREQUAL) + 1;
static_assert(ttoken_count == 281);
static_assert(_EOF == 47 && _ID == 48 && _GENERICSPECIALTOKEN == 68 && _C == 69);

inline constexpr ttoken first_word_token = _C;
inline constexpr ttoken last_word_token = _GREATERTHANOREQUAL;
inline constexpr int max_word_length = 18;

// A set of tokens; only the special tokens (below 256) can be members.
using ttokenset = enumset<ttoken, 32>;

// One record of the token table.
struct tokenrec {
  sstring<18> text;              // upper case for words, the symbol for operators
  bool is_special = false;       // operators, punctuation and token classes
  tmodeswitches keyword_modes;   // dialects reserving the word; {m_none}: never reserved
  ttoken operator_token = NOTOKEN;  // the operator a word stands for, else NOTOKEN
};

using ttokenarray = tokenrec[ttoken_count];

// The smallest and largest word of one length and first letter; both
// NOTOKEN when there is none.
struct tokenidxrec {
  ttoken first_word = NOTOKEN;
  ttoken last_word = NOTOKEN;
};

// Indexed by length - 1 (0 to 17) and first letter - 'A' (0 to 25).
using ttokenidx = tokenidxrec[max_word_length][26];

// The token table once the index is built, nil before and after.
extern const ttokenarray* token_records;
// The word index, nil before create_keyword_index and after free_keyword_index.
extern ttokenidx* word_index;

// Operator precedence levels, climbed by the expression readers.
enum toperator_precedence : std::uint8_t { opcompare, opaddition, opmultiply, oppower };
inline constexpr std::size_t toperator_precedence_count = 4;
extern const ttokenset precedence_operator_sets[toperator_precedence_count];

// Builds the index (and points token_records at the table) unless it exists.
void create_keyword_index();
// Releases the index and clears token_records.
void free_keyword_index();

// The word spelled by an upper-case text, NOTOKEN when it is none; reserved
// or not.  The index must exist.
ttoken search_word(std::string_view upper_text);
// The word is reserved in one of the current dialect's mode switches.
bool is_reserved_word(ttoken word);
// Replaces the dialects that reserve the word; the set it had.
tmodeswitches exchange_keyword_modes(ttoken word, tmodeswitches modes);
// The text is a word reserved in the current dialect.
bool is_keyword(std::string_view upper_text);

// The printable text of a token (its table text), built index or not.
std::string_view token_text(ttoken t);

// Frees the index (tests).
void reset_tokens_state();

}  // namespace qxc
