// Tests of the base notions: short strings, enumeration sets, class identity,
// the object pools, method pointers and wrapping arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/enumset.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"

using namespace qxc;

TEST(ShortString, CutsAt255OnEveryWrite) {
  std::string long_text(300, 'x');
  shortstring s(long_text);
  EXPECT_EQ(s.length(), 255);
  s = "abc";
  s += long_text;
  EXPECT_EQ(s.length(), 255);
  EXPECT_EQ(s[1], 'a');
  sstring<12> small("0123456789abcdef");
  EXPECT_EQ(small.view(), "0123456789ab");
  EXPECT_EQ((shortstring("ab") + 'c' + "de").view(), "abcde");
  // Assignment between sizes cuts at the target's size.
  small = shortstring("xyz");
  EXPECT_EQ(small.view(), "xyz");
  small = shortstring(long_text);
  EXPECT_EQ(small.length(), 12);
  shortstring wide;
  wide = small;
  EXPECT_EQ(wide.length(), 12);
}

TEST(ShortString, OneBasedPositionsAndEditing) {
  shortstring s("hello world");
  EXPECT_EQ(s[0], 11);
  EXPECT_EQ(s.pos("world"), 7);
  EXPECT_EQ(s.pos("xyz"), 0);
  EXPECT_EQ(s.substr(7, 100).view(), "world");
  s.erase(1, 6);
  EXPECT_EQ(s.view(), "world");
  s.insert("new ", 1);
  EXPECT_EQ(s.view(), "new world");
}

TEST(ShortString, HeapFormDistinguishesNilFromEmpty) {
  pshortstring nil;
  pshortstring empty{std::string_view()};
  EXPECT_TRUE(nil.is_nil());
  EXPECT_FALSE(empty.is_nil());
  EXPECT_EQ(empty.block_size(), 1u);
  pshortstring text("abc");
  EXPECT_EQ(text.block_size(), 4u);
  pshortstring moved = std::move(text);
  EXPECT_TRUE(text.is_nil());
  EXPECT_EQ(moved.view(), "abc");
}

enum class tcolour : std::uint8_t { red, green, blue, c31 = 31, c32 = 32 };

TEST(EnumSet, BitOrderMatchesFileLayout) {
  enumset<tcolour, 4> s{tcolour::red, tcolour::blue, tcolour::c31};
  EXPECT_EQ(s.bytes()[0], 0x05);
  EXPECT_EQ(s.bytes()[3], 0x80);
  EXPECT_TRUE(s.contains(tcolour::blue));
  EXPECT_FALSE(s.contains(tcolour::green));
  // An element past the set's size is never a member.
  s.include(tcolour::c32);
  EXPECT_FALSE(s.contains(tcolour::c32));
  enumset<tcolour, 32> big{tcolour::c32};
  EXPECT_EQ(big.bytes()[4], 0x01);
  EXPECT_TRUE((s - enumset<tcolour, 4>{tcolour::red}).subset_of(s));
  EXPECT_EQ((s * enumset<tcolour, 4>{tcolour::red, tcolour::green}), (enumset<tcolour, 4>{tcolour::red}));
  charset digits = charset_range('0', '9');
  EXPECT_TRUE(in_charset('5', digits));
  EXPECT_FALSE(in_charset('a', digits));
}

class TAnimal : public TObject {
  QXC_CLASS(TAnimal, TObject)
};
class TDog : public TAnimal {
  QXC_CLASS(TDog, TAnimal)
  void after_construction() override { built = true; }
  bool built = false;
};

TEST(ClassIdentity, ExactAndInheritedTests) {
  TDog* d = create<TDog>();
  EXPECT_TRUE(d->built);
  EXPECT_EQ(d->class_type(), TDog::static_class());
  EXPECT_TRUE(d->is_a(TAnimal::static_class()));
  EXPECT_TRUE(d->is_a(TObject::static_class()));
  EXPECT_FALSE(TAnimal::static_class()->inherits_from(TDog::static_class()));
  free_and_nil(d);
  EXPECT_EQ(d, nullptr);
}

struct Counter {
  int total = 0;
  void add(int n) { total += n; }
};

namespace {

// A block filled with one byte, checked before it is released.
struct filled_block {
  unsigned char* data;
  std::size_t size;
  unsigned char fill;
  bool intact() const {
    for (std::size_t i = 0; i < size; ++i)
      if (data[i] != fill) return false;
    return true;
  }
};

filled_block take_filled(std::size_t size, unsigned char fill) {
  auto* data = static_cast<unsigned char*>(TObject::allocate_pooled(size));
  std::memset(data, fill, size);
  return {data, size, fill};
}

// The alignment a type of this size may need: the largest power of two
// that divides the size, up to the 16 bytes of the widest scalar.
std::uintptr_t alignment_for_size(std::size_t size) {
  std::uintptr_t alignment = 1;
  while (alignment < 16 && size % (alignment * 2) == 0) alignment *= 2;
  return alignment;
}

// Blocks of the sizes around the pools' steps, slab ends and largest size,
// taken, partly released and taken again: no block overlaps another, and
// each is aligned for any type of its size (sizes of 8 and 16 bytes taken
// in turn leave the slab's free space on either boundary).
void exercise_pools(unsigned char first_fill, bool* all_intact) {
  const std::size_t sizes[] = {1, 8, 15, 16, 17, 24, 48, 56, 100, 255, 511, 512, 513, 4000};
  std::vector<filled_block> blocks;
  unsigned char fill = first_fill;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 150; ++i)
      for (std::size_t size : sizes) {
        blocks.push_back(take_filled(size, fill++));
        if (reinterpret_cast<std::uintptr_t>(blocks.back().data) % alignment_for_size(size) != 0) *all_intact = false;
      }
    std::vector<filled_block> kept;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (!blocks[i].intact()) *all_intact = false;
      if (i % 2 == 0)
        TObject::release_pooled(blocks[i].data, blocks[i].size);
      else
        kept.push_back(blocks[i]);
    }
    blocks = kept;
  }
  for (const filled_block& b : blocks) {
    if (!b.intact()) *all_intact = false;
    TObject::release_pooled(b.data, b.size);
  }
}

class TPooledObject : public TObject {
  QXC_CLASS(TPooledObject, TObject)
  explicit TPooledObject(int value) { std::fill(std::begin(values), std::end(values), value); }
  int values[37];
};

}  // namespace

TEST(ObjectPools, BlocksOfEverySizeStayApart) {
  bool all_intact = true;
  exercise_pools(1, &all_intact);
  EXPECT_TRUE(all_intact);
}

TEST(ObjectPools, ThreadsTakeAndReleaseAtTheSameTime) {
  bool intact[4] = {true, true, true, true};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(exercise_pools, static_cast<unsigned char>(t * 60), &intact[t]);
  for (std::thread& t : threads) t.join();
  for (bool b : intact) EXPECT_TRUE(b);
  // An object made by one thread is freed by another, and its block is
  // used again there.
  std::vector<TPooledObject*> objects;
  std::thread maker([&] {
    for (int i = 0; i < 500; ++i) objects.push_back(create<TPooledObject>(i));
  });
  maker.join();
  for (int i = 0; i < 500; i += 2) free_and_nil(objects[i]);
  std::vector<TPooledObject*> again;
  for (int i = 0; i < 250; ++i) again.push_back(create<TPooledObject>(-i));
  for (int i = 1; i < 500; i += 2) {
    EXPECT_EQ(objects[i]->values[0], i);
    EXPECT_EQ(objects[i]->values[36], i);
    free_object(objects[i]);
  }
  for (int i = 0; i < 250; ++i) {
    EXPECT_EQ(again[i]->values[36], -i);
    free_object(again[i]);
  }
}

TEST(Method, BindsObjectAndMember) {
  Counter c;
  auto m = method<void(int)>::bind<&Counter::add>(&c);
  m(3);
  m(4);
  EXPECT_EQ(c.total, 7);
  EXPECT_FALSE(method<void(int)>());
}

TEST(WrappingArithmetic, WrapsWithoutUndefinedBehaviour) {
  EXPECT_EQ(wrap_add<std::int32_t>(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(wrap_mul<std::uint32_t>(5381u * 33u, 0x10000000u), (5381u * 33u) * 0x10000000u);
  EXPECT_EQ(wrap_neg<std::int64_t>(INT64_MIN), INT64_MIN);
  EXPECT_EQ(wrap_mul<std::uint16_t>(0xFFFF, 0xFFFF), 1);
}

TEST(Rounding, TiesGoToEven) {
  EXPECT_EQ(round_to_int64(2.5), 2);
  EXPECT_EQ(round_to_int64(3.5), 4);
  EXPECT_EQ(round_to_int64(-2.5), -2);
}

TEST(BuildConfig, TargetPropertiesComeFromTheBuild) {
#if defined(QXC_CPU_I386)
  EXPECT_EQ(build_pointer_size, 4);
  EXPECT_EQ(build_bestreal_size, 10);
#else
  EXPECT_EQ(build_pointer_size, 8);
  EXPECT_EQ(build_bestreal_size, 8);
#endif
}
