// Base notions: class identity, the object pools, clean-up that never
// throws, and rounding helpers.
#include "driver/pasbase.h"

#include <cmath>
#include <mutex>
#include <new>

namespace qxc {

bool TClassInfo::inherits_from(const TClassInfo* other) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->parent)
    if (c == other) return true;
  return false;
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
// Object pools.  Blocks are grouped by size in steps of 16 bytes up to 512;
// each thread carves its blocks from 64 KiB slabs and keeps the freed ones
// on a list per size, from which the next block of that size comes.  Slabs
// are never given back (a block freed by one thread may be reused by
// another); they are chained from `last_slab` so that they stay reachable.
// Under AddressSanitizer every object is a heap block of its own, so that
// a use after free or a leak of one object is still found.

#if defined(__SANITIZE_ADDRESS__)
#define QXC_OBJECT_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QXC_OBJECT_POOLS 0
#endif
#endif
#ifndef QXC_OBJECT_POOLS
#define QXC_OBJECT_POOLS 1
#endif

namespace {

constexpr std::size_t pool_step = 16;
constexpr std::size_t largest_pooled_block = 512;
constexpr std::size_t pool_count = largest_pooled_block / pool_step;
constexpr std::size_t slab_size = 64 * 1024;
constexpr std::size_t slab_header_size = pool_step;  // the link to the slab before

struct free_block {
  free_block* next;
};

struct thread_pools {
  free_block* free_lists[pool_count];
  char* slab_next;
  char* slab_end;
};

[[maybe_unused]] thread_local thread_pools pools{};

std::mutex slab_mutex;
void* last_slab = nullptr;

[[maybe_unused]] void take_new_slab(thread_pools& p) {
  auto* slab = static_cast<char*>(::operator new(slab_size));
  {
    std::lock_guard<std::mutex> lock(slab_mutex);
    *reinterpret_cast<void**>(slab) = last_slab;
    last_slab = slab;
  }
  p.slab_next = slab + slab_header_size;
  p.slab_end = slab + slab_size;
}

}  // namespace

void* TObject::allocate_pooled(std::size_t size) {
  if (!QXC_OBJECT_POOLS || size > largest_pooled_block) return ::operator new(size);
  const std::size_t index = size == 0 ? 0 : (size - 1) / pool_step;
  thread_pools& p = pools;
  if (free_block* block = p.free_lists[index]) {
    p.free_lists[index] = block->next;
    return block;
  }
  const std::size_t block_size = (index + 1) * pool_step;
  if (static_cast<std::size_t>(p.slab_end - p.slab_next) < block_size) take_new_slab(p);
  void* block = p.slab_next;
  p.slab_next += block_size;
  return block;
}

void TObject::release_pooled(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  if (!QXC_OBJECT_POOLS || size > largest_pooled_block) {
    ::operator delete(block);
    return;
  }
  const std::size_t index = size == 0 ? 0 : (size - 1) / pool_step;
  thread_pools& p = pools;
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

}  // namespace qxc
