// Short strings: Pascal-style bounded strings of at most N (normally 255)
// characters with a length byte, cut on every write, and the nil-able heap
// short string.  See docs/conventions.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qxc {

// A string of at most N characters (1 <= N <= 255).  Every write that would
// make it longer is cut at N characters.  Positions are 1-based as in a
// Pascal-style short string: s[1] is the first character and s[0] the length byte.
template <int N>
class sstring {
  static_assert(N >= 1 && N <= 255, "a short string holds at most 255 characters");

 public:
  static constexpr int max_length = N;

  constexpr sstring() : buf_{} {}
  sstring(const char* s) { assign(s == nullptr ? std::string_view() : std::string_view(s)); }
  sstring(std::string_view s) { assign(s); }
  sstring(const std::string& s) { assign(std::string_view(s)); }
  explicit sstring(char c) : buf_{} { buf_[0] = 1; buf_[1] = static_cast<unsigned char>(c); }
  template <int M>
  sstring(const sstring<M>& other) { assign(other.view()); }

  int length() const { return buf_[0]; }
  bool empty() const { return buf_[0] == 0; }

  // 1-based access; index 0 reads the length byte.
  char operator[](int i) const { return static_cast<char>(buf_[i]); }
  // Writable access to a character; the caller keeps 1 <= i <= length().
  char& at(int i) { return reinterpret_cast<char&>(buf_[i]); }

  // Sets the length (cut at N); new positions beyond the old length are not
  // cleared, as when the length byte is assigned directly.
  void set_length(int n) { buf_[0] = static_cast<unsigned char>(n < 0 ? 0 : (n > N ? N : n)); }

  const char* data() const { return reinterpret_cast<const char*>(buf_ + 1); }
  char* data() { return reinterpret_cast<char*>(buf_ + 1); }
  std::string_view view() const { return std::string_view(data(), length()); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }

  // The length byte followed by the characters, as stored in files and in
  // the name buffers of the hash lists.
  const unsigned char* raw() const { return buf_; }
  unsigned char* raw() { return buf_; }

  void assign(std::string_view s) {
    std::size_t n = s.size() > static_cast<std::size_t>(N) ? N : s.size();
    if (n) std::memmove(buf_ + 1, s.data(), n);
    buf_[0] = static_cast<unsigned char>(n);
  }
  sstring& operator=(std::string_view s) { assign(s); return *this; }
  sstring& operator=(const char* s) { assign(s == nullptr ? std::string_view() : std::string_view(s)); return *this; }
  sstring& operator=(const std::string& s) { assign(std::string_view(s)); return *this; }
  template <int M>
  sstring& operator=(const sstring<M>& s) { assign(s.view()); return *this; }

  sstring& append(std::string_view s) {
    int room = N - length();
    int n = static_cast<int>(s.size()) > room ? room : static_cast<int>(s.size());
    if (n > 0) std::memmove(buf_ + 1 + length(), s.data(), n);
    buf_[0] = static_cast<unsigned char>(length() + (n > 0 ? n : 0));
    return *this;
  }
  sstring& append(char c) {
    if (length() < N) { buf_[length() + 1] = static_cast<unsigned char>(c); ++buf_[0]; }
    return *this;
  }
  sstring& operator+=(std::string_view s) { return append(s); }
  sstring& operator+=(const char* s) { return append(std::string_view(s)); }
  sstring& operator+=(const std::string& s) { return append(std::string_view(s)); }
  template <int M>
  sstring& operator+=(const sstring<M>& s) { return append(s.view()); }
  sstring& operator+=(char c) { return append(c); }

  // Copy of `count` characters from 1-based position `pos`, as Pascal's copy().
  sstring substr(int pos, int count) const {
    if (pos < 1) pos = 1;
    if (pos > length() || count <= 0) return sstring();
    if (count > length() - pos + 1) count = length() - pos + 1;
    return sstring(std::string_view(data() + pos - 1, count));
  }
  // 1-based position of the first occurrence of `sub`, 0 when absent.
  int pos(std::string_view sub) const {
    if (sub.empty()) return 0;
    std::size_t p = view().find(sub);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
  }
  int pos(char c) const {
    std::size_t p = view().find(c);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
  }
  // Deletes `count` characters from 1-based position `pos`, as Pascal's delete().
  void erase(int pos, int count) {
    if (pos < 1 || pos > length() || count <= 0) return;
    if (count > length() - pos + 1) count = length() - pos + 1;
    std::memmove(buf_ + pos, buf_ + pos + count, length() - pos - count + 1);
    buf_[0] = static_cast<unsigned char>(length() - count);
  }
  // Inserts `s` before 1-based position `pos` (cut at N), as Pascal's insert().
  void insert(std::string_view s, int pos) {
    if (pos < 1) pos = 1;
    if (pos > length() + 1) pos = length() + 1;
    std::string t(view());
    t.insert(static_cast<std::size_t>(pos - 1), s);
    assign(t);
  }

  friend bool operator==(const sstring& a, const sstring& b) { return a.view() == b.view(); }
  friend bool operator==(const sstring& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const sstring& a, const char* b) { return a.view() == std::string_view(b); }
  friend auto operator<=>(const sstring& a, const sstring& b) { return a.view() <=> b.view(); }

 private:
  unsigned char buf_[N + 1];
};

using shortstring = sstring<255>;

template <int N>
sstring<N> operator+(sstring<N> a, std::string_view b) { a.append(b); return a; }
template <int N>
sstring<N> operator+(sstring<N> a, const char* b) { a.append(std::string_view(b)); return a; }
template <int N>
sstring<N> operator+(sstring<N> a, char b) { a.append(b); return a; }
template <int N, int M>
sstring<N> operator+(sstring<N> a, const sstring<M>& b) { a.append(b.view()); return a; }
inline shortstring operator+(const char* a, const shortstring& b) { shortstring r(a); r.append(b.view()); return r; }

// A short string on the heap that can be nil: a block of exactly length + 1
// bytes (length byte, characters).  Nil is distinct from the empty string.
// Move-only; the block is freed with the handle.
class pshortstring {
 public:
  pshortstring() = default;
  explicit pshortstring(std::string_view s);  // cut at 255 characters
  pshortstring(const pshortstring&) = delete;
  pshortstring& operator=(const pshortstring&) = delete;
  pshortstring(pshortstring&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  pshortstring& operator=(pshortstring&& other) noexcept;
  ~pshortstring() { reset(); }

  bool is_nil() const { return block_ == nullptr; }
  explicit operator bool() const { return block_ != nullptr; }
  // The string; the empty string for nil.
  std::string_view view() const {
    return block_ ? std::string_view(reinterpret_cast<const char*>(block_ + 1), block_[0]) : std::string_view();
  }
  shortstring value() const { return shortstring(view()); }
  int length() const { return block_ ? block_[0] : 0; }
  // The block itself: length byte, then the characters; nil for nil.
  const unsigned char* raw() const { return block_; }
  // Bytes allocated for the block (0 for nil).
  std::size_t block_size() const { return block_ ? block_[0] + 1u : 0u; }
  void reset();

 private:
  unsigned char* block_ = nullptr;
};

}  // namespace qxc
