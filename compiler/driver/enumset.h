// Sets of enumerations and of characters with the exact memory layout that
// files and checksums see: `Bytes` bytes, element i in byte i/8 at bit i%8,
// least significant bit first.  See docs/conventions.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace qxc {

template <class E, std::size_t Bytes>
class enumset {
 public:
  static constexpr std::size_t byte_size = Bytes;
  static constexpr std::size_t bit_count = Bytes * 8;

  constexpr enumset() : bytes_{} {}
  constexpr enumset(std::initializer_list<E> elements) : bytes_{} {
    for (E e : elements) include(e);
  }

  static constexpr std::size_t ord(E e) { return static_cast<std::size_t>(e); }

  constexpr bool contains(E e) const {
    std::size_t i = ord(e);
    return i < bit_count && (bytes_[i / 8] >> (i % 8)) & 1u;
  }
  constexpr enumset& include(E e) {
    std::size_t i = ord(e);
    if (i < bit_count) bytes_[i / 8] = static_cast<std::uint8_t>(bytes_[i / 8] | (1u << (i % 8)));
    return *this;
  }
  constexpr enumset& exclude(E e) {
    std::size_t i = ord(e);
    if (i < bit_count) bytes_[i / 8] = static_cast<std::uint8_t>(bytes_[i / 8] & ~(1u << (i % 8)));
    return *this;
  }
  constexpr enumset& include_range(E lo, E hi) {
    for (std::size_t i = ord(lo); i <= ord(hi) && i < bit_count; ++i)
      bytes_[i / 8] = static_cast<std::uint8_t>(bytes_[i / 8] | (1u << (i % 8)));
    return *this;
  }
  constexpr bool empty() const {
    for (std::uint8_t b : bytes_)
      if (b) return false;
    return true;
  }
  constexpr void clear() {
    for (auto& b : bytes_) b = 0;
  }

  // Union, difference and intersection: the +, - and * of Pascal-style sets.
  constexpr enumset operator+(const enumset& o) const {
    enumset r;
    for (std::size_t i = 0; i < Bytes; ++i) r.bytes_[i] = bytes_[i] | o.bytes_[i];
    return r;
  }
  constexpr enumset operator-(const enumset& o) const {
    enumset r;
    for (std::size_t i = 0; i < Bytes; ++i) r.bytes_[i] = bytes_[i] & static_cast<std::uint8_t>(~o.bytes_[i]);
    return r;
  }
  constexpr enumset operator*(const enumset& o) const {
    enumset r;
    for (std::size_t i = 0; i < Bytes; ++i) r.bytes_[i] = bytes_[i] & o.bytes_[i];
    return r;
  }
  constexpr enumset& operator+=(const enumset& o) { return *this = *this + o; }
  constexpr enumset& operator-=(const enumset& o) { return *this = *this - o; }
  constexpr enumset& operator*=(const enumset& o) { return *this = *this * o; }
  constexpr enumset& operator+=(E e) { return include(e); }
  constexpr enumset& operator-=(E e) { return exclude(e); }

  // Subset test: the <= of Pascal-style sets.
  constexpr bool subset_of(const enumset& o) const {
    for (std::size_t i = 0; i < Bytes; ++i)
      if (bytes_[i] & ~o.bytes_[i]) return false;
    return true;
  }
  constexpr bool operator==(const enumset& o) const {
    for (std::size_t i = 0; i < Bytes; ++i)
      if (bytes_[i] != o.bytes_[i]) return false;
    return true;
  }

  // The bytes as written to files and fed to checksums.
  const std::uint8_t* bytes() const { return bytes_; }
  std::uint8_t* bytes() { return bytes_; }

 private:
  std::uint8_t bytes_[Bytes];
};

// Set of characters: 32 bytes, character c at bit c.
using charset = enumset<unsigned char, 32>;

inline charset charset_of(std::string_view chars) {
  charset s;
  for (char c : chars) s.include(static_cast<unsigned char>(c));
  return s;
}
inline charset charset_range(unsigned char lo, unsigned char hi) {
  charset s;
  return s.include_range(lo, hi);
}
inline bool in_charset(char c, const charset& s) { return s.contains(static_cast<unsigned char>(c)); }

}  // namespace qxc
