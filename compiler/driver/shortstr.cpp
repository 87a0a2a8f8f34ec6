// Short strings: the heap form.
#include "driver/shortstr.h"

namespace qxc {

pshortstring::pshortstring(std::string_view s) {
  // The length has to fit in one byte: 300 characters give a 256-byte block.
  std::size_t n = s.size() > 255 ? 255 : s.size();
  block_ = new unsigned char[n + 1];
  block_[0] = static_cast<unsigned char>(n);
  if (n) std::memcpy(block_ + 1, s.data(), n);
}

pshortstring& pshortstring::operator=(pshortstring&& other) noexcept {
  // On self-assignment reset() would free the block and leave the handle nil, losing the string.
  if (this != &other) {
    reset();
    block_ = other.block_;
    other.block_ = nullptr;
  }
  return *this;
}

void pshortstring::reset() {
  delete[] block_;
  block_ = nullptr;
}

}  // namespace qxc
