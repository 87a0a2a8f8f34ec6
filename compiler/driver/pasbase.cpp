// Base notions: class identity, the object pools, clean-up that never
// throws, and rounding helpers.
#include "driver/pasbase.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cmath>
#include <cstdint>
#include <mutex>
#include <new>

namespace qxc {

TClassInfo::TClassInfo(const char* class_name, const TClassInfo* parent_class)
    : name(class_name), parent(parent_class), depth(parent_class == nullptr ? 0 : parent_class->depth + 1), ancestors{} {
  if (parent_class != nullptr)
    for (std::uint32_t d = 0; d < display_size && d < depth; ++d) ancestors[d] = parent_class->ancestors[d];
  if (depth < display_size) ancestors[depth] = this;
}

bool fault_in_clean_up = false;

bool run_before_destruction(TObject& obj) noexcept {
  try {
    obj.before_destruction();
    return true;
  } catch (...) {
    fault_in_clean_up = true;
    return false;
  }
}

// ---------------------------------------------------------------------------
// Object pools.  Blocks are grouped by size in steps of 8 bytes up to 512;
// a block whose size is a multiple of 16 starts on a 16-byte boundary, the
// others on an 8-byte one (a type aligned on 16 bytes has a size that is a
// multiple of 16, so every type gets the alignment it needs); each thread
// carves its blocks from 2 MiB slabs and keeps the freed ones on a list per
// size, from which the next block of that size comes.  A slab is mapped in
// small pages, touched only as it fills: a large page would be cleared whole
// at its first touch, and on a machine whose memory is fragmented the kernel
// first compacts memory to find one, which stalled the compiler for tens of
// milliseconds.  Where mapping fails the slab comes from the heap.  Slabs
// are never given back (a block freed by one thread may be reused by
// another); they are chained from `last_slab` so that they stay reachable.
// Under AddressSanitizer every object is a heap block of its own, so that
// a use after free or a leak of one object is still found.

namespace {

using pool_detail::free_block;
using pool_detail::largest_pooled_block;
using pool_detail::pool_step;
using pool_detail::thread_pools;

constexpr std::size_t widest_alignment = 16;
constexpr std::size_t slab_size = 2 * 1024 * 1024;
constexpr std::size_t slab_header_size = pool_step;  // the link to the slab before

std::mutex slab_mutex;
void* last_slab = nullptr;

// A slab of `slab_size` bytes, or nil.
[[maybe_unused]] char* map_slab() {
#if defined(__linux__)
  void* mapped = mmap(nullptr, slab_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
#else
  return nullptr;
#endif
}

[[maybe_unused]] void take_new_slab(thread_pools& p) {
  char* slab = map_slab();
  if (slab == nullptr) slab = static_cast<char*>(::operator new(slab_size));
  {
    std::lock_guard<std::mutex> lock(slab_mutex);
    *reinterpret_cast<void**>(slab) = last_slab;
    last_slab = slab;
  }
  p.slab_next = slab + slab_header_size;
  p.slab_end = slab + slab_size;
}

}  // namespace

constinit thread_local pool_detail::thread_pools pool_detail::pools{};

void* TObject::allocate_new_block(std::size_t size) {
  if (!QXC_OBJECT_POOLS || size > largest_pooled_block) return ::operator new(size);
  const std::size_t index = size == 0 ? 0 : (size - 1) / pool_step;
  thread_pools& p = pool_detail::pools;
  if (free_block* block = p.free_lists[index]) {
    p.free_lists[index] = block->next;
    return block;
  }
  const std::size_t block_size = (index + 1) * pool_step;
  // Slabs start on a 16-byte boundary, and every block on at least an
  // 8-byte one; a multiple of 16 may need to skip one step.
  std::size_t skip = 0;
  if (block_size % widest_alignment == 0)
    skip = static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(p.slab_next)) % widest_alignment;
  if (static_cast<std::size_t>(p.slab_end - p.slab_next) < skip + block_size) {
    take_new_slab(p);
    skip = 0;
  }
  void* block = p.slab_next + skip;
  p.slab_next += skip + block_size;
  return block;
}

void TObject::release_unpooled_block(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  if (!QXC_OBJECT_POOLS || size > largest_pooled_block) {
    ::operator delete(block);
    return;
  }
  const std::size_t index = size == 0 ? 0 : (size - 1) / pool_step;
  thread_pools& p = pool_detail::pools;
  auto* freed = static_cast<free_block*>(block);
  freed->next = p.free_lists[index];
  p.free_lists[index] = freed;
}

const TClassInfo* TObject::static_class() {
  static const TClassInfo info{"TObject", nullptr};
  return &info;
}

std::int64_t round_to_int64(double x) { return static_cast<std::int64_t>(std::llrint(x)); }

double frac_part(double x) { return x - std::trunc(x); }

std::int64_t trunc_to_int64(double x) { return static_cast<std::int64_t>(std::trunc(x)); }

std::int64_t round_to_int64(long double x) { return static_cast<std::int64_t>(std::llrint(x)); }

long double frac_part(long double x) { return x - std::trunc(x); }

std::int64_t trunc_to_int64(long double x) { return static_cast<std::int64_t>(std::trunc(x)); }

}  // namespace qxc
