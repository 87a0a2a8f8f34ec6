// The lexer of the GNU ld scripts that the internal linker meets in place of
// libraries (a shared C library is often one), and the splitting of the
// lines of the internal link script into keyword and parameter.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/link.h"
#include "output/owbase.h"

namespace qxc {

namespace {

// Turns the text of a linker script into tokens, and the lines of the internal link script into
// keyword, parameter and rest. A TScriptLexer holds the whole text in its buffer; next_token moves
// a position through it and leaves the kind, the text and the line count in the object, where the
// check and skip methods test them. Nothing is scanned on construction, so a caller has to ask for
// the first token itself. The line functions keep no state, and script_quoted writes names in the
// form that split_script_line reads back unchanged.
bool ldscript_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ldscript_digit(char c) { return c >= '0' && c <= '9'; }
bool ldscript_hex_digit(char c) {
  return ldscript_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters that continue a word: a comma directly behind a file name
// belongs to it.
bool ldscript_word_char(char c) {
  if (ldscript_letter(c) || ldscript_digit(c)) return true;
  switch (c) {
    case '$': case '*': case '+': case ',': case '-': case '.': case '/': case '=': case '?':
    case '[': case '\\': case ']': case '_': case '~':
      return true;
    default:
      return false;
  }
}

// Narrower than the set that continues a word: '-' is missing, so "-lc" gives the operator "-" and
// then the name "lc", and '*' or '=' on its own stays an operator. A leading '/' is decided in
// next_token, which can see the character after it.
bool ldscript_word_start(char c) {
  return c == '$' || c == '.' || c == '_' || c == '\\' || ldscript_letter(c);
}

constexpr std::string_view ldscript_single_operators = "!&()*+-/:;<=>?[]{}|";
constexpr std::string_view ldscript_double_operators[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||",
                                                          "&=", "|=", "+=", "-=", "*=", "/="};

}  // namespace

// A null reader, a failed seek or an empty range leaves the buffer empty, and the first token is
// then stk_end. The length is tested while still signed, because a negative one cast to size_t
// would ask for a huge buffer.
TScriptLexer::TScriptLexer(tobjectreader* reader) {
  if (reader != nullptr && reader->seek(0)) {
    const std::int64_t length = reader->read_end - reader->read_position;
    if (length > 0) {
      buffer.resize(static_cast<std::size_t>(length));
      // A short read leaves zeros, which end the text as an error token.
      reader->read(buffer.data(), length);
    }
  }
}

TScriptLexer::TScriptLexer(std::string_view text) : buffer(text) {}

// The offset counts from the current position; beyond the end of the buffer the answer is false,
// so lookahead needs no bounds check of its own.
bool TScriptLexer::at(std::size_t offset, char c) const {
  return position + offset < buffer.size() && buffer[position + offset] == c;
}

// Each call either reaches the end or consumes at least one character of a token, errors included,
// apart from an unclosed quote, which is consumed up to its line end. The text is cleared first,
// so stk_end and the errors for unclosed comments and strings carry an empty text.
void TScriptLexer::next_token() {
  token_text.clear();
  // Blanks, line ends and comments.
  for (;;) {
    if (position >= buffer.size()) {
      token = stk_end;
      return;
    }
    const char c = buffer[position];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++position;
    } else if (c == '\n') {
      ++line;
      ++position;
    } else if (c == '/' && at(1, '*')) {
      std::size_t p = position + 2;
      while (p + 1 < buffer.size() && !(buffer[p] == '*' && buffer[p + 1] == '/')) {
        if (buffer[p] == '\n') ++line;
        ++p;
      }
      // The loop above stops one character short of the end, so the remainder is still searched
      // for line ends to keep the line count right. The position then moves to the end, and the
      // call after this error returns stk_end.
      if (p + 1 >= buffer.size()) {
        for (; p < buffer.size(); ++p)
          if (buffer[p] == '\n') ++line;
        position = buffer.size();
        token = stk_error;
        return;
      }
      position = p + 2;
    } else if (c == '#') {
      while (position < buffer.size() && buffer[position] != '\n') ++position;
    } else {
      break;
    }
  }

  const char c = buffer[position];
  if (c == '"') {
    std::size_t p = position + 1;
    while (p < buffer.size() && buffer[p] != '"' && buffer[p] != '\n') ++p;
    // A string may not cross a line end. The position stays on the newline, so the next call
    // counts that line and goes on behind it.
    if (p >= buffer.size() || buffer[p] != '"') {
      position = p;
      token = stk_error;
      return;
    }
    token_text.assign(buffer, position + 1, p - position - 1);
    position = p + 1;
    token = stk_string;
    return;
  }
  // A slash begins a name only with a word character directly behind it: "/lib/libc.so.6" is one
  // name, while the slash in "a / 2" is an operator. As '=' also continues a word, "a=b" is one
  // name and "a = b" is three tokens.
  if (ldscript_word_start(c) || (c == '/' && position + 1 < buffer.size() && ldscript_word_char(buffer[position + 1]))) {
    std::size_t p = position + 1;
    while (p < buffer.size() && ldscript_word_char(buffer[p])) ++p;
    token_text.assign(buffer, position, p - position);
    position = p;
    token = stk_name;
    return;
  }
  if (ldscript_digit(c)) {
    std::size_t p = position;
    // The prefix counts only with a hex digit behind it: "0x1F" is one number, but "0xg" gives the
    // number "0" and then the name "xg". A suffix is not part of the number either, so "4K" gives
    // "4" and "K".
    if (c == '0' && (at(1, 'x') || at(1, 'X')) && position + 2 < buffer.size() &&
        ldscript_hex_digit(buffer[position + 2])) {
      p += 2;
      while (p < buffer.size() && ldscript_hex_digit(buffer[p])) ++p;
    } else {
      while (p < buffer.size() && ldscript_digit(buffer[p])) ++p;
    }
    token_text.assign(buffer, position, p - position);
    position = p;
    token = stk_number;
    return;
  }
  const std::string_view rest = std::string_view(buffer).substr(position);
  // Longest operators go first: tested later, "<<=" would come out as "<<" followed by "=".
  if (rest.starts_with("<<=") || rest.starts_with(">>=")) {
    token_text.assign(rest.substr(0, 3));
    position += 3;
    token = stk_operator;
    return;
  }
  for (std::string_view op : ldscript_double_operators) {
    if (rest.starts_with(op)) {
      token_text.assign(op);
      position += 2;
      token = stk_operator;
      return;
    }
  }
  if (ldscript_single_operators.find(c) != std::string_view::npos) {
    token_text.assign(1, c);
    ++position;
    token = stk_operator;
    return;
  }
  token_text.assign(1, c);
  ++position;
  token = stk_error;
}

// The size test keeps '<' from matching "<<" or "<=", which begin with the same character.
bool TScriptLexer::is_operator(char c) const {
  return token == stk_operator && token_text.size() == 1 && token_text[0] == c;
}

void TScriptLexer::skip(char c) {
  if (is_operator(c)) next_token();
}

// Consumes the token only on a match, so a caller can try one alternative after another on the
// same token.
bool TScriptLexer::check_for(char c) {
  if (!is_operator(c)) return false;
  next_token();
  return true;
}

// The comparison is case-sensitive, and a quoted string never matches, since its kind is
// stk_string.
bool TScriptLexer::check_for_name(std::string_view text) {
  if (token != stk_name || token_text != text) return false;
  next_token();
  return true;
}

// ---------------------------------------------------------------------------
// Lines of the internal link script

namespace {

bool script_line_blank(char c) { return c == ' ' || c == '\t'; }

// Cuts control characters as well as blanks, including the carriage return of a CRLF line. Without
// the unsigned cast, bytes above 127 could count as negative and be cut from names that are not
// ASCII.
std::string_view script_trimmed(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// The next blank-separated item of the text from `p` on, as the script's
// item reader takes it: one in single or double quotes runs to the closing
// quote, a doubled quote standing for one.
std::string script_next_item(std::string_view text, std::size_t& p, bool* quoted = nullptr) {
  while (p < text.size() && script_line_blank(text[p])) ++p;
  std::string item;
  if (quoted != nullptr) *quoted = false;
  if (p < text.size() && (text[p] == '"' || text[p] == '\'')) {
    if (quoted != nullptr) *quoted = true;
    const char quote = text[p++];
    while (p < text.size()) {
      // With single quotes, 'it''s' yields it's. A lone quote ends the item even when text follows
      // directly, and without a closing quote the item runs to the end of the line.
      if (text[p] == quote) {
        if (p + 1 < text.size() && text[p + 1] == quote) {
          item += quote;
          p += 2;
          continue;
        }
        ++p;
        return item;
      }
      item += text[p++];
    }
    return item;
  }
  while (p < text.size() && !script_line_blank(text[p])) item += text[p++];
  return item;
}

}  // namespace

// Empty lines and lines of blanks count as comments too, so a line that gets past this test has
// some text to split.
bool is_script_comment_line(std::string_view line) {
  const std::string_view t = script_trimmed(line);
  return t.empty() || t[0] == '#';
}

tscriptline split_script_line(std::string_view line) {
  tscriptline result;
  std::size_t p = 0;
  result.keyword = script_next_item(line, p);
  bool quoted = false;
  std::string parameter = script_next_item(line, p, &quoted);
  // Must follow both item reads, which have moved p behind the parameter. The line "KEY (a.o) x y"
  // gives the keyword "KEY", the parameter "a.o" and the rest "x y".
  result.rest = std::string(script_trimmed(line.substr(std::min(p, line.size()))));
  // A quoted parameter is a name as it stands.
  if (quoted) {
    result.parameter = std::move(parameter);
    return result;
  }
  // Only an unquoted parameter loses its surrounding parentheses, so "(a.o)" becomes "a.o" and
  // "()" becomes empty. The size test also keeps front and back from being called on an empty
  // view.
  std::string_view trimmed = script_trimmed(parameter);
  if (trimmed.size() >= 2 && trimmed.front() == '(' && trimmed.back() == ')')
    trimmed = script_trimmed(trimmed.substr(1, trimmed.size() - 2));
  result.parameter = std::string(trimmed);
  return result;
}

std::string script_quoted(std::string_view name) {
  // Quotes are needed for whatever split_script_line would change: an empty name would vanish, a
  // blank would split it, and a leading parenthesis could be stripped.
  bool plain = !name.empty() && name[0] != '(';
  for (char c : name)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\'') plain = false;
  if (plain) return std::string(name);
  std::string quoted = "\"";
  for (char c : name) {
    // Only the double quote is doubled, as it is the one that encloses: a"b is written as "a""b",
    // while a single quote inside is copied as it is.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace qxc
