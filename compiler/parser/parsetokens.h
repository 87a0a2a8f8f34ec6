// The token readers every parser routine goes through: expected and optional
// tokens, skipping, identifiers with their unit or namespace qualifiers,
// unknown identifiers, the hint directives after a declaration, and the one
// nesting-depth guard of the recursive readers.
//
// The token readers: `consume_expected_token` (02003 with what was found),
// `consume_token_if`, `skip_tokens_until`, `skip_semicolons`, the position of
// the last `end` (`last_end_position`), `report_identifier_not_found` (05000,
// 03162), `read_identifier_symbol` with `resolve_unit_qualifier` (unit and
// namespace qualifiers, default namespaces, `System.string`),
// `parse_symbol_hint_directives` (03333); the one nesting guard of the
// recursive readers, `tparsernestingguard` (fatal 03001 beyond
// `max_parser_nesting`), and the depth of operator chains, argument lists and
// set constructors, `texpressionchain` (fatal 03001 beyond
// `max_expression_depth` levels of reading and chains together).
#pragma once

#include <cstdint>

#include "driver/finput.h"
#include "driver/shortstr.h"
#include "scanner/tokens.h"
#include "symbols/symconst.h"

namespace qxc {

class tsym;
class TSymtable;

// The position of the last `end` consumed.
extern tfileposinfo last_end_position;

// Consumes the expected token (also a keyword spelled as an identifier);
// otherwise fatal 02003 and nothing is consumed.
void consume_expected_token(ttoken expected);
// Consumes the token when it is there.
bool consume_token_if(ttoken t);
// Consumes tokens until the given one is current; at the end of the file
// fatal 02003 for it, then 02000.
void skip_tokens_until(ttoken t);
void skip_semicolons();

// 05000, then 03162 when the name is a word that the class modes reserve
// and they are off.
void report_identifier_not_found(const shortstring& name);
void report_identifier_not_found_at(const tfileposinfo& position, const shortstring& name);

// Reads an identifier, possibly qualified by a unit or namespace, and looks
// it up; not found: 05000 and the error symbol with no table.
bool read_identifier_symbol(tsym*& sym, TSymtable*& table);
bool read_identifier_symbol_and_name(tsym*& sym, TSymtable*& table, shortstring& original_name);

// Resolves a unit or namespace qualifier in front of the next identifier
// (see the implementation); true when a qualifier was handled.  A unit's
// name that no point follows is looked up again past the unit symbols;
// the name is then consumed already and token_to_consume is NOTOKEN.
bool resolve_unit_qualifier(tsym*& sym, TSymtable*& table, ttoken& token_to_consume, bool consume_id,
                            bool allow_specialize, bool& is_specialize, const shortstring& identifier);
bool resolve_unit_qualifier_simple(tsym*& sym, TSymtable*& table, ttoken& token_to_consume, bool consume_id,
                                   const shortstring& identifier);

// Reads library, platform, deprecated ['text'], experimental and
// unimplemented; a repeated one gives 03333.  True when one was read.
bool parse_symbol_hint_directives(tsymoptions& options, pshortstring& deprecation_text);

// The recursive readers enter this guard: a source nested deeper than
// max_parser_nesting levels of reading (statements, expressions in
// parentheses, argument lists and indexes, types) ends with fatal 03001 at
// its position instead of overflowing the stack.  The operands of one
// operator chain, argument list or set constructor make a tree as deep as
// the chain is long, which the later passes descend: each of them counts as
// a level of texpressionchain, and the levels of reading and of chains
// together are bounded by max_expression_depth.  Both limits are set for the
// stack of the compilation's thread (main_block_stack_size, rtlprocess.h).
inline constexpr std::int32_t max_parser_nesting = 10000;
inline constexpr std::int32_t max_expression_depth = 100000;
extern std::int32_t parser_nesting_depth;
extern std::int32_t expression_chain_depth;
class tparsernestingguard {
 public:
  tparsernestingguard();
  ~tparsernestingguard() { --parser_nesting_depth; }
  tparsernestingguard(const tparsernestingguard&) = delete;
  tparsernestingguard& operator=(const tparsernestingguard&) = delete;
};

// The links of one chain read so far; they count until the chain is read.
class texpressionchain {
 public:
  texpressionchain() = default;
  ~texpressionchain() { expression_chain_depth -= links_; }
  texpressionchain(const texpressionchain&) = delete;
  texpressionchain& operator=(const texpressionchain&) = delete;
  // One more operand; fatal 03001 beyond max_expression_depth.
  void add_link();

 private:
  std::int32_t links_ = 0;
};

// Back to the start-up state (tests).
void reset_parsetokens_state();

}  // namespace qxc
