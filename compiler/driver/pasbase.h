// Base notions every unit of the compiler builds on: the root object with its
// class identity, the root exception class with the run-time exceptions, the
// method-pointer type, and integer arithmetic that wraps.  See
// docs/conventions.md for how these map the compiler's Pascal-style notions
// into C++.
//
// Root object `TObject` with class identity (`TClassInfo`, `QXC_CLASS`), the
// object pools behind its `new` and `delete`
// (`allocate_pooled`/`release_pooled`: blocks in size classes of 8 bytes
// (multiples of 16 on 16-byte boundaries), carved from 2 MiB slabs mapped in
// small pages and kept to the end; `QXC_OBJECT_POOLS` is 0 under
// AddressSanitizer; `QXC_POOLED_RECORD` gives them to a record type; every
// object its own heap block under AddressSanitizer), `create`/`free_object`
// (clean-up that never throws: `run_before_destruction`,
// `fault_in_clean_up`), the root `Exception` and the run-time exceptions,
// `method<>` delegates, wrapping arithmetic, rounding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

namespace qxc {

// ---------------------------------------------------------------------------
// Class identity.  Every class derived from TObject describes itself with one
// TClassInfo record; a class reference is a pointer to such a record (or to a
// larger record of factory functions that starts with one, see
// docs/conventions.md).

struct TClassInfo {
  // How many ancestors a class finds at once; deeper ones by the parents.
  static constexpr std::uint32_t display_size = 16;

  const char* name;
  const TClassInfo* parent;
  // TObject is at depth 0.  ancestors[d] is the ancestor at depth d (the
  // class itself at its own depth), for the depths below display_size.
  std::uint32_t depth;
  const TClassInfo* ancestors[display_size];

  TClassInfo(const char* class_name, const TClassInfo* parent_class);

  // True when this class is `other` or one of its descendants.  Type tests
  // run by the million (node kinds in every walk): one comparison answers.
  bool inherits_from(const TClassInfo* other) const {
    if (other == nullptr || other->depth > depth) return false;
    if (other->depth < display_size) return ancestors[other->depth] == other;
    const TClassInfo* c = this;
    for (std::uint32_t d = depth; d > other->depth; --d) c = c->parent;
    return c == other;
  }
};

// 1 where the compiler keeps freed blocks for reuse (the object pools and
// the like), 0 under AddressSanitizer, where every block is a heap block of
// its own so that a use after free or a leak of one of them is still found.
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

// The object pools' lists of free blocks, one per size step, of the thread
// (pasbase.cpp carves new blocks from slabs).  The lists are reached here
// so that taking and giving back a block of a known size is a few
// instructions where an object is made or freed.
namespace pool_detail {

inline constexpr std::size_t pool_step = 8;
inline constexpr std::size_t largest_pooled_block = 512;

struct free_block {
  free_block* next;
};

struct thread_pools {
  free_block* free_lists[largest_pooled_block / pool_step];
  char* slab_next;
  char* slab_end;
};

extern constinit thread_local thread_pools pools;

}  // namespace pool_detail

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static const TClassInfo* static_class();
  virtual const TClassInfo* class_type() const { return static_class(); }

  // The class of this object is `cls` or a descendant of it.
  bool is_a(const TClassInfo* cls) const { return class_type()->inherits_from(cls); }

  // Virtual work that must dispatch to the derived class during construction
  // or destruction (which C++ constructors and destructors do not do)
  // runs here: create<T>() calls after_construction() once the object is
  // fully built, free_object() calls before_destruction() before deleting it.
  virtual void after_construction() {}
  virtual void before_destruction() {}

  // The compiler makes and frees its objects by the thousand (nodes, list
  // items, symbols): they live in pools of blocks of one size each instead
  // of one heap block apiece.
  static void* operator new(std::size_t size) { return allocate_pooled(size); }
  static void operator delete(void* block, std::size_t size) noexcept { release_pooled(block, size); }

  // The pools themselves, for other small records made as often.  A block
  // is released with the size it was allocated with; sizes beyond the
  // pools' largest go to the heap.  Out of memory is std::bad_alloc, as
  // for operator new.
  static void* allocate_pooled(std::size_t size) {
#if QXC_OBJECT_POOLS
    if (size - 1 < pool_detail::largest_pooled_block) {
      pool_detail::free_block*& first = pool_detail::pools.free_lists[(size - 1) / pool_detail::pool_step];
      if (first != nullptr) {
        pool_detail::free_block* block = first;
        first = block->next;
        return block;
      }
    }
#endif
    return allocate_new_block(size);
  }
  static void release_pooled(void* block, std::size_t size) noexcept {
#if QXC_OBJECT_POOLS
    if (block != nullptr && size - 1 < pool_detail::largest_pooled_block) {
      pool_detail::free_block*& first = pool_detail::pools.free_lists[(size - 1) / pool_detail::pool_step];
      auto* freed = static_cast<pool_detail::free_block*>(block);
      freed->next = first;
      first = freed;
      return;
    }
#endif
    release_unpooled_block(block, size);
  }

  // The rest of the pools: a block carved from a slab when its list is
  // empty, and the blocks of the heap.
  static void* allocate_new_block(std::size_t size);
  static void release_unpooled_block(void* block, std::size_t size) noexcept;
};

// Gives a record type the pools of TObject for its `new` and `delete`.
#define QXC_POOLED_RECORD                                                                           \
  static void* operator new(std::size_t size) { return ::qxc::TObject::allocate_pooled(size); }    \
  static void operator delete(void* block, std::size_t size) noexcept {                             \
    ::qxc::TObject::release_pooled(block, size);                                                    \
  }

// Declares the class identity of a TObject descendant.  Place it at the top
// of the class body; it leaves the access at public.
#define QXC_CLASS(Name, Parent)                                               \
 public:                                                                      \
  static const ::qxc::TClassInfo* static_class() {                            \
    static const ::qxc::TClassInfo info{#Name, Parent::static_class()};       \
    return &info;                                                             \
  }                                                                           \
  const ::qxc::TClassInfo* class_type() const override { return static_class(); }

template <class T, class... Args>
T* create(Args&&... args) {
  T* obj = new T(std::forward<Args>(args)...);
  obj->after_construction();
  return obj;
}

// Clean-up never throws.  An exception raised by before_destruction (an
// internal error found while freeing, an abort while an earlier abort
// unwinds) stops there: the object stays as it is, still reachable from
// whatever holds it, instead of being freed half way, and
// `fault_in_clean_up` is set so that the compilation's next safe point
// (check_for_abort_request, the compile entry) ends it.  True when
// before_destruction ran to its end.
bool run_before_destruction(TObject& obj) noexcept;
extern bool fault_in_clean_up;

// The nil-safe free of the root class.
inline void free_object(TObject* obj) {
  if (obj == nullptr) return;
  if (run_before_destruction(*obj)) delete obj;
}

template <class T>
void free_and_nil(T*& obj) {
  TObject* old = obj;
  obj = nullptr;
  free_object(old);
}

// ---------------------------------------------------------------------------
// Exceptions.  One root for every exception the compiler raises; the
// run-time exceptions of the language's runtime are mapped onto the classes
// below.  Compiler-specific exceptions (ECompilerAbort, EListError, ...) live
// in the units that define them and derive from Exception.

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// Memory exhaustion.  std::bad_alloc thrown by operator new is treated the
// same way by the compile entry.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// An input/output failure, with the run-time I/O error number.
class EInOutError : public Exception {
 public:
  EInOutError(std::string message, int error_code)
      : Exception(std::move(message)), error_code(error_code) {}
  int error_code;
};

// A failing operating-system call, with its errno value.
class EOSError : public Exception {
 public:
  EOSError(std::string message, int error_code)
      : Exception(std::move(message)), error_code(error_code) {}
  int error_code;
};

// A text that does not convert to the number or value asked for.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Integer division by zero and integer overflow with checking on.
class EDivByZero : public Exception {
 public:
  EDivByZero() : Exception("Division by zero") {}
};
class EIntOverflow : public Exception {
 public:
  EIntOverflow() : Exception("Arithmetic overflow") {}
};

// ---------------------------------------------------------------------------
// Method pointers ("procedure of object"): a non-owning pair of an object
// and a function.  Build one with method<Sig>::bind<&Class::member>(obj), or
// from any callable that outlives it with method<Sig>::from(callable).

template <class Sig>
class method;

template <class R, class... Args>
class method<R(Args...)> {
 public:
  method() = default;

  template <auto Member, class C>
  static method bind(C* obj) {
    method m;
    m.self_ = obj;
    m.fn_ = [](void* self, Args... args) -> R {
      return (static_cast<C*>(self)->*Member)(std::forward<Args>(args)...);
    };
    return m;
  }

  template <class F>
  static method from(F& callable) {
    method m;
    m.self_ = &callable;
    m.fn_ = [](void* self, Args... args) -> R {
      return (*static_cast<F*>(self))(std::forward<Args>(args)...);
    };
    return m;
  }

  explicit operator bool() const { return fn_ != nullptr; }
  R operator()(Args... args) const { return fn_(self_, std::forward<Args>(args)...); }
  bool operator==(const method& other) const { return self_ == other.self_ && fn_ == other.fn_; }

 private:
  void* self_ = nullptr;
  R (*fn_)(void*, Args...) = nullptr;
};

// ---------------------------------------------------------------------------
// Integer arithmetic that wraps modulo 2^N (hashes, checksums, counters).  Signed
// overflow is undefined in C++, so these compute in the unsigned type.

template <class T>
constexpr T wrap_add(T a, T b) {
  using U = std::make_unsigned_t<T>;
  return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
}
template <class T>
constexpr T wrap_sub(T a, T b) {
  using U = std::make_unsigned_t<T>;
  return static_cast<T>(static_cast<U>(a) - static_cast<U>(b));
}
template <class T>
constexpr T wrap_mul(T a, T b) {
  using U = std::make_unsigned_t<T>;
  // Promote narrow unsigned types past int so that the product cannot overflow int.
  using W = std::conditional_t<(sizeof(U) < sizeof(unsigned)), unsigned, U>;
  return static_cast<T>(static_cast<U>(static_cast<W>(static_cast<U>(a)) * static_cast<W>(static_cast<U>(b))));
}
template <class T>
constexpr T wrap_neg(T a) {
  using U = std::make_unsigned_t<T>;
  return static_cast<T>(U{0} - static_cast<U>(a));
}

// ---------------------------------------------------------------------------
// Rounding.  Pascal's round() rounds to nearest in the current rounding
// mode (ties to even by default); std::round would round ties away from zero.

std::int64_t round_to_int64(double x);
double frac_part(double x);   // x - trunc(x), with the sign of x
std::int64_t trunc_to_int64(double x);
// The same in the x87 extended precision of the i386 build's best real.
std::int64_t round_to_int64(long double x);
long double frac_part(long double x);
std::int64_t trunc_to_int64(long double x);

}  // namespace qxc
