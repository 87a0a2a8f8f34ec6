// Tests of the type-aware code generator's bit fields and single bits, run
// on the test machine in both byte orders: generated tables of fields in
// registers and in memory (every length, constant and register offsets,
// one or two units, both signs) read and written over random contents,
// and the tests and sets of single bits over every location kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcg2ll.h"
#include "codegen/hlcgobj.h"
#include "driver/utilroutines.h"
#include "hlcg_fixture.h"
#include "symbols/symdef.h"
#include "testcpu.h"

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestinstruction;
using testing_cpu::ttestmachine;
using testing_hlcg::error_of;

// The widest register field the tests generate: 64 bits when build_word_size is 8, 32 when it is
// 4. Loop bounds and register masks follow it, so the same tests serve both word sizes.
constexpr int hlbt_native_bits = 8 * build_word_size;
// Address of the first byte of the memory fields. The checks also look at bytes just below it, up
// to eight of them, so it must not be moved close to address 0.
constexpr std::uint64_t hlbt_base = 0x100;

// The n lowest bits as ones; n = 0 gives 0. Shifting a 64-bit value by 64 is undefined in C++, so
// lengths from 64 up take their own branch.
std::uint64_t hlbt_mask(int n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// Models what a register holds after an n-bit field is read into it: the value is cut to n bits,
// the sign bit is copied upwards for signed fields, and the result is cut to the register's width.
// For example 0x10 with n = 5 has bit 4 set, so signed it becomes ...fff0, which is -16, and
// unsigned it stays 16. A signed call needs n of at least 1, because the sign bit is found by
// shifting by n - 1.
std::uint64_t hlbt_extend(std::uint64_t value, int n, bool is_signed) {
  value &= hlbt_mask(n);
  if (is_signed && n < 64 && ((value >> (n - 1)) & 1) != 0) value |= ~hlbt_mask(n);
  // Needed when a register is narrower than 64 bits: the sign copies above its top must go, or the
  // comparison with the machine's register would fail.
  return value & hlbt_mask(hlbt_native_bits);
}

// A memory field seen as a stream of bits from the first byte: least
// significant bit first on little-endian targets, where the first bit is
// the field's lowest; most significant bit first on big-endian ones, where
// it is the field's highest.
bool hlbt_stream_bit(const std::vector<std::uint8_t>& memory, std::uint64_t base, int k, bool big) {
  // Byte k / 8 holds stream bit k in both byte orders; just the position within the byte differs.
  // Bit 10 lies in byte 1, at shift 2 on little-endian and at shift 7 - 2 = 5 on big-endian.
  const std::uint8_t byte = memory[base + static_cast<std::uint64_t>(k / 8)];
  return ((byte >> (big ? 7 - k % 8 : k % 8)) & 1) != 0;
}

// Writes one stream bit and leaves the other seven of its byte alone. Its position formula must
// stay the same as the one in hlbt_stream_bit, as the expected memory is read with one and changed
// with the other.
void hlbt_set_stream_bit(std::vector<std::uint8_t>& memory, std::uint64_t base, int k, bool big, bool value) {
  std::uint8_t& byte = memory[base + static_cast<std::uint64_t>(k / 8)];
  const auto bit = static_cast<std::uint8_t>(1u << (big ? 7 - k % 8 : k % 8));
  // The operands are promoted to int, so ~bit has ones above bit 7; the cast cuts the result back
  // to the byte.
  byte = static_cast<std::uint8_t>(value ? byte | bit : byte & ~bit);
}

// Builds the expected field value bit by bit, on purpose without units or shifts of whole words,
// so that it shares no method with the generated code it judges. In big order the first stream bit
// goes to value bit n - 1: for start 2, n = 5 and a first byte of 0x20, stream bit 2 is set and
// the value is 16.
std::uint64_t hlbt_read_memory_field(const std::vector<std::uint8_t>& memory, int start, int n, bool big) {
  std::uint64_t value = 0;
  // Stream bit start + j may lie in any later byte, so a field that crosses bytes or units needs
  // no case of its own.
  for (int j = 0; j < n; ++j)
    if (hlbt_stream_bit(memory, hlbt_base, start + j, big)) value |= std::uint64_t{1} << (big ? n - 1 - j : j);
  return value;
}

// The inverse of hlbt_read_memory_field, with the same mapping of value bits to stream bits. It
// touches n bits and no others, which makes the changed copy of memory the full expectation,
// neighbours included.
void hlbt_write_memory_field(std::vector<std::uint8_t>& memory, int start, int n, bool big, std::uint64_t value) {
  for (int j = 0; j < n; ++j)
    hlbt_set_stream_bit(memory, hlbt_base, start + j, big, ((value >> (big ? n - 1 - j : j)) & 1) != 0);
}

// How a generated case writes its field.
enum hlbt_write_kind { hlbt_write_register, hlbt_write_constant, hlbt_write_zero, hlbt_write_ones };
// Indexed by hlbt_write_kind, so the order here must follow the enumerators.
const char* const hlbt_write_names[] = {"register", "constant", "zero", "all ones"};

// Adds to the shared fixture what the bit tests have in common: choosing types by length, building
// memory fields, counting emitted operations, and a generator variant that runs the base class's
// location dispatch.
class HlCgBitsTest : public testing_hlcg::HlCgFixture {
 protected:
  // The standard integer of the fewest bytes that holds n bits.
  torddef* field_type(int n, bool is_signed) {
    // Rounds up to a power of two: 8 bits take 1 byte, 9 take 2, 17 take 4 and 33 take 8. The sign
    // of the type decides how a read extends the field.
    const int bytes = n <= 8 ? 1 : n <= 16 ? 2 : n <= 32 ? 4 : 8;
    return ordinal(bytes, is_signed);
  }
  torddef* native_type(bool is_signed) { return ordinal(build_word_size, is_signed); }
  // The machine's generator with the generic location dispatch in place of
  // the bridge's.
  class hlbt_generic_hlcg : public testing_cpu::ttesthlcg {
    QXC_CLASS(hlbt_generic_hlcg, testing_cpu::ttesthlcg)
    void load_constant_to_location(TAsmList* list, tdef* def, aint value, const tlocation& loc) override {
      // The qualified name makes this a non-virtual call, so the body in thlcgobj runs even if
      // ttesthlcg overrides the method. Without the qualifier the call would come back here
      // without end. Virtual calls made inside that body still reach the overrides of this class
      // and its bases.
      thlcgobj::load_constant_to_location(list, def, value, loc);
    }
    void store_register_to_location(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                    const tlocation& loc) override {
      thlcgobj::store_register_to_location(list, fromdef, todef, r, loc);
    }
    void load_location_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                   TRegister r) override {
      thlcgobj::load_location_to_register(list, fromdef, todef, loc, r);
    }
    void store_location_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                     const treference& ref) override {
      thlcgobj::store_location_to_reference(list, fromdef, todef, loc, ref);
    }
    void operation_constant_location(TAsmList* list, topcg op, tdef* def, aint value,
                                     const tlocation& loc) override {
      thlcgobj::operation_constant_location(list, op, def, value, loc);
    }
    void operation_register_location(TAsmList* list, topcg op, tdef* def, TRegister r,
                                     const tlocation& loc) override {
      thlcgobj::operation_register_location(list, op, def, r, loc);
    }
    void compare_constant_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value,
                                              const tlocation& loc, TAsmLabel* label) override {
      thlcgobj::compare_constant_location_and_branch(list, def, cmp, value, loc, label);
    }
    void compare_location_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const tlocation& loc,
                                              TRegister r, TAsmLabel* label) override {
      thlcgobj::compare_location_register_and_branch(list, def, cmp, loc, r, label);
    }
  };

  // Builds a field at hlbt_base whose start is given in one of two ways. With index 0 the start
  // goes into start_bit; with an index register start_bit is 0 and the start argument is ignored,
  // so the caller must load the start into that register itself.
  tsubsetreference memory_field(TAsmList* list, int start, int n, TRegister index) {
    tsubsetreference field{};
    field.ref = memory_at(list, hlbt_base, 1);
    field.bit_index_register = index;
    // The two forms must not be mixed: reads and writes are expected to stop with an error on a
    // field with both an index register and a start bit.
    field.start_bit = static_cast<std::uint8_t>(index == 0 ? start : 0);
    field.bit_length = static_cast<std::uint8_t>(n);
    return field;
  }
  // Collects the arithmetic instructions for one operation, in list order, both the form with a
  // constant and the form with registers. The pointers refer to items of the list and are no use
  // once the list has been freed.
  static std::vector<ttestinstruction*> operations_of(const TAsmList& list, topcg op) {
    std::vector<ttestinstruction*> found;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next) {
      // A list may hold items that are not machine instructions, such as labels; for these the
      // cast gives null and they are passed over.
      auto* i = dynamic_cast<ttestinstruction*>(item);
      if (i != nullptr && (i->test_op == testing_cpu::tm_opc || i->test_op == testing_cpu::tm_opr) && i->cg_op == op)
        found.push_back(i);
    }
    return found;
  }
};

// ---------------------------------------------------------------------------
// Memory fields, generated.

TEST_F(HlCgBitsTest, MemoryFieldsReadAndWriteTheirBitsAndKeepEveryOtherBit) {
  // A fixed seed repeats the same contents and values on each run, so a failure can be reproduced.
  // The draws are taken in loop order; adding, removing or moving one changes the data of the
  // cases after it.
  std::mt19937_64 random(20261228);
  int checked = 0;
  for (bool big : {false, true}) {
    set_byte_order(big);
    for (int n = 1; n <= hlbt_native_bits; ++n) {
      // Size in bits of the load unit taken for this length, capped at a word because a wider unit
      // would not fit a register. It sets which starts are tried.
      const int unit_bits = 8 * std::min<int>(lookup_size_class_table(n), build_word_size);
      for (bool indexed : {false, true}) {
        // The first eight starts cover the positions within a byte. The last one is the final bit
        // of the first unit, so that longer fields cross into the second: with a 16-bit unit, 3
        // bits at start 15 take bits 15 to 17.
        std::vector<int> starts = {0, 1, 2, 3, 4, 5, 6, 7, unit_bits - 1};
        for (int start : starts) {
          // A field is read and written through at most two units, so starts that would need a
          // third are left out.
          if (start >= unit_bits || start + n > 2 * unit_bits) continue;
          if (indexed && n == hlbt_native_bits) continue;  // writes of a whole register need a constant offset
          for (bool is_signed : {false, true}) {
            for (int kind = hlbt_write_register; kind <= hlbt_write_ones; ++kind) {
              // A new session per case gives an empty list, so the code that runs and the listing
              // shown on failure belong to this case alone.
              ttestcgsession session;
              TAsmList* list = &session.list;
              thlcgobj* hl = session.hlcg;
              tdef* fielddef = field_type(n, is_signed);
              tdef* native = native_type(is_signed);
              TRegister index = 0;
              if (indexed) {
                index = hl->new_register_matching_def(list, native_unsigned());
                // This is where the start enters the indexed form, since memory_field ignores it
                // there. It must be emitted ahead of the read and write that use the register.
                hl->load_constant_to_register(list, native_unsigned(), start, index);
              }
              const tsubsetreference field = memory_field(list, start, n, index);
              const TRegister read = hl->new_register_matching_def(list, native);
              // The read is emitted before the write, so the register must receive the field as it
              // was before the case changes it.
              hl->load_memory_bitfield_to_register(list, fielddef, native, field, read);
              // Drawn whatever the kind of write, so the random sequence does not depend on it.
              const std::uint64_t value = random();
              std::uint64_t written = 0;
              switch (kind) {
                case hlbt_write_register: {
                  // The source is as wide as the field's type, not the field: for n = 5 in a byte,
                  // bits 5 to 7 hold random bits that the store must keep out of the neighbouring
                  // bits.
                  const TRegister source = hl->new_register_matching_def(list, fielddef);
                  hl->load_constant_to_register(list, fielddef, static_cast<aint>(value), source);
                  hl->store_register_to_memory_bitfield(list, fielddef, fielddef, source, field);
                  written = value;
                  break;
                }
                case hlbt_write_constant:
                  hl->load_constant_to_memory_bitfield(list, fielddef, static_cast<aint>(value), field);
                  // Takes the value through aint, as the generator receives it. With an aint
                  // narrower than 64 bits the upper part becomes sign copies, but the mask applied
                  // later keeps just the n bits that count.
                  written = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<aint>(value)));
                  break;
                case hlbt_write_zero:
                  // Zero and all ones have cases of their own because the generator emits shorter
                  // code for them. Here the expected value stays at its initial 0.
                  hl->load_constant_to_memory_bitfield(list, fielddef, 0, field);
                  break;
                case hlbt_write_ones:
                  // -1 has more ones than the field has bits unless n fills the type; the surplus
                  // must not reach the bits around it.
                  hl->load_constant_to_memory_bitfield(list, fielddef, -1, field);
                  written = ~std::uint64_t{0};
                  break;
              }
              ttestmachine machine = machine_for(big);
              // Memory is filled after the code has been generated, so the code cannot depend on
              // the contents. The 24 bytes hold the widest case, two 8-byte units, with 8 random
              // bytes to spare.
              for (std::size_t b = hlbt_base; b < hlbt_base + 24; ++b) machine.memory[b] = static_cast<std::uint8_t>(random());
              std::vector<std::uint8_t> want = machine.memory;
              // Must be worked out before the next statement, which overwrites the field in the
              // same copy of memory.
              const std::uint64_t want_read =
                  hlbt_extend(hlbt_read_memory_field(want, start, n, big), n, is_signed);
              // From here the copy is the memory expected after the run: the field changed,
              // everything else as it was.
              hlbt_write_memory_field(want, start, n, big, written & hlbt_mask(n));
              const std::string what = std::string(big ? "big" : "little") + " n=" + std::to_string(n) +
                                       (indexed ? " index=" : " start=") + std::to_string(start) +
                                       (is_signed ? " signed " : " unsigned ") + hlbt_write_names[kind];
              ASSERT_TRUE(machine.run(*list)) << what << ": " << machine.failure << "\n" << list_text(*list);
              ASSERT_EQ(machine.read_register(read), want_read) << what << "\n" << list_text(*list);
              // The window starts 8 bytes before the field and ends 8 bytes after the random ones,
              // to catch a store that goes to a wrong unit or is too wide.
              for (std::size_t b = hlbt_base - 8; b < hlbt_base + 32; ++b)
                ASSERT_EQ(machine.memory[b], want[b]) << what << " byte " << (b - hlbt_base) << "\n"
                                                      << list_text(*list);
              ++checked;
            }
          }
        }
      }
    }
  }
  // A floor under the number of cases, so that a change to the skips above cannot leave the test
  // passing on next to nothing.
  EXPECT_GT(checked, 2000);
}

// ---------------------------------------------------------------------------
// Register fields, generated.

TEST_F(HlCgBitsTest, RegisterFieldsReadWriteAndCopyTheirBitsAndKeepEveryOtherBit) {
  std::mt19937_64 random(1228);
  int checked = 0;
  enum { hlbt_store, hlbt_constant, hlbt_copy, hlbt_copy_shorter };
  for (bool big : {false, true}) {
    set_byte_order(big);
    // Containers of 8, 16, 32 and, where a register has them, 64 bits.
    for (int container_bits = 8; container_bits <= hlbt_native_bits; container_bits *= 2) {
      tdef* container = ordinal(container_bits / 8, false);
      for (int n = 1; n <= container_bits; ++n) {
        // The lowest two starts, the highest one that fits and a random one between. The + 1 lets
        // the random start reach the top and keeps the divisor at 1 or more when the field fills
        // the container.
        std::vector<int> starts = {0, 1, container_bits - n, static_cast<int>(random() % (container_bits - n + 1))};
        for (int start : starts) {
          // Drops start 1 when the field fills its container; the other three starts fit by the
          // way they are computed.
          if (start + n > container_bits) continue;
          for (bool is_signed : {false, true}) {
            for (int kind = hlbt_store; kind <= hlbt_copy_shorter; ++kind) {
              // The shorter copy takes a source of n - 1 bits, which for n = 1 would be empty.
              if (kind == hlbt_copy_shorter && n == 1) continue;
              ttestcgsession session;
              TAsmList* list = &session.list;
              thlcgobj* hl = session.hlcg;
              tdef* fielddef = field_type(n, is_signed);
              tdef* native = native_type(is_signed);
              // Cut to the container, so that the whole holder register can be compared later,
              // with zeros expected above the container.
              const std::uint64_t contents = random() & hlbt_mask(container_bits);
              const std::uint64_t value = random();
              const TRegister holder = hl->new_register_matching_def(list, container);
              hl->load_constant_to_register(list, container, static_cast<aint>(contents), holder);
              const TCgSize size = tcgsize_of_type(container);
              tsubsetregister field{holder, static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(n), size};
              const TRegister read = hl->new_register_matching_def(list, native);
              // As with the memory fields, the read comes first and must see the original
              // contents, not the value written next.
              hl->load_register_bitfield_to_register(list, fielddef, native, field, read);
              std::uint64_t written = 0;
              if (kind == hlbt_store) {
                const TRegister source = hl->new_register_matching_def(list, fielddef);
                hl->load_constant_to_register(list, fielddef, static_cast<aint>(value), source);
                hl->store_register_to_register_bitfield(list, fielddef, fielddef, source, field);
                written = value;
              } else if (kind == hlbt_constant) {
                hl->load_constant_to_register_bitfield(list, fielddef, static_cast<aint>(value), field);
                written = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<aint>(value)));
              } else {
                // From a field of another register, as long or shorter
                // (which the source's type then extends).
                const int source_n = kind == hlbt_copy ? n : n - 1;
                // Keeps the source field inside its own register, whose start is chosen without
                // regard to the start of the destination, so the copy has to move bits both up and
                // down.
                const int source_start = static_cast<int>(random() % (hlbt_native_bits - source_n + 1));
                const TRegister other = hl->new_register_matching_def(list, native_unsigned());
                hl->load_constant_to_register(list, native_unsigned(), static_cast<aint>(value), other);
                const tsubsetregister source{other, static_cast<std::uint8_t>(source_start),
                                             static_cast<std::uint8_t>(source_n),
                                             tcgsize_of_type(native_unsigned())};
                // Chosen from the source's length, so the two types may differ in size: for n = 9
                // the shorter copy goes from a 1-byte type to a 2-byte one.
                tdef* source_type = field_type(source_n, is_signed);
                hl->copy_register_bitfield_to_register_bitfield(list, source_type, fielddef, source, field);
                // Extension matters just for the shorter copy. A signed 3-bit source 101 put into
                // 4 bits gives 1101, an unsigned one 0101. For equal lengths the bits above the
                // field are masked off below anyway.
                written = hlbt_extend(value >> source_start, source_n, is_signed && kind == hlbt_copy_shorter);
              }
              ttestmachine machine(big, 0x100);
              const std::string what = std::string(big ? "big" : "little") + " container " +
                                       std::to_string(container_bits) + " n=" + std::to_string(n) +
                                       " start=" + std::to_string(start) + (is_signed ? " signed" : " unsigned") +
                                       " kind " + std::to_string(kind);
              ASSERT_TRUE(machine.run(*list)) << what << ": " << machine.failure << "\n" << list_text(*list);
              // Register fields count their start from the lowest bit in both byte orders, so
              // there is no case for big here. Contents 0xb4 with start 2 and n = 3 give 101,
              // which reads as 5 unsigned and -3 signed.
              const std::uint64_t want_read = hlbt_extend(contents >> start, n, is_signed);
              ASSERT_EQ(machine.read_register(read), want_read) << what << "\n" << list_text(*list);
              const std::uint64_t field_mask = hlbt_mask(n) << start;
              // The field's bits are cleared and the new ones put in. With contents 0xb4, start 2,
              // n = 3 and a written value of 2 the mask is 0x1c, so 0xb4 becomes 0xa0 and then
              // 0xa8.
              const std::uint64_t want =
                  ((contents & ~field_mask) | ((written & hlbt_mask(n)) << start)) & hlbt_mask(container_bits);
              ASSERT_EQ(machine.read_register(holder), want) << what << "\n" << list_text(*list);
              ++checked;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

// ---------------------------------------------------------------------------
// The classic cases of sign extension and field placement.

TEST_F(HlCgBitsTest, ASignedFiveBitFieldOfOneAndFourZerosReadsMinusSixteen) {
  struct sign_case {
    bool is_signed;
    std::int64_t want;
  };
  for (bool big : {false, true}) {
    set_byte_order(big);
    for (const sign_case& c : {sign_case{true, -16}, sign_case{false, 16}}) {
      for (bool in_memory : {false, true}) {
        ttestcgsession session;
        TAsmList* list = &session.list;
        thlcgobj* hl = session.hlcg;
        // The field has 5 bits and its type 8, so the sign must be taken from bit 4 of the value
        // and not from bit 7, the sign bit of the type.
        tdef* fielddef = ordinal(1, c.is_signed);
        const TRegister read = hl->new_register_matching_def(list, s32);
        if (in_memory) {
          // The bits 10000 at start bit 2 of the first byte.
          const tsubsetreference field = memory_field(list, 2, 5, 0);
          hl->load_memory_bitfield_to_register(list, fielddef, s32, field, read);
        } else {
          const TRegister holder = hl->new_register_matching_def(list, u16);
          // The same five bits for the register case: 0x10 << 3 is 0x80, and the field covers bits
          // 3 to 7, which read 10000.
          hl->load_constant_to_register(list, u16, 0x10 << 3, holder);
          hl->load_register_bitfield_to_register(list, fielddef, s32, tsubsetregister{holder, 3, 5, OS_16}, read);
        }
        ttestmachine machine = machine_for(big);
        // The single one is the field's highest bit. In big order that is the first stream bit,
        // number 2, at shift 7 - 2 = 5. In little order it is the last, number 2 + 4 = 6. The
        // register case does not read this byte.
        machine.memory[hlbt_base] = big ? 0x20 : 0x40;  // 00100000 from the top, 01000000 from the bottom
        ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
        // The destination is a 32-bit type, so the comparison looks at the low 32 bits of the
        // register as a signed number.
        EXPECT_EQ(static_cast<std::int32_t>(machine.read_register(read)), c.want)
            << (big ? "big" : "little") << (in_memory ? " memory" : " register") << "\n"
            << list_text(*list);
      }
    }
  }
}

TEST_F(HlCgBitsTest, AFieldIsReadInUnitsOfItsLengthAndStraddlesOnlyWhenItMust) {
  ttestcgsession session;
  thlcgobj* hl = session.hlcg;
  // A field position and the expected answer: the size of the unit to load, and whether a second
  // unit must be loaded as well.
  struct unit_case {
    int start;
    int length;
    bool indexed;
    int unit_bytes;
    bool extra;
  };
  // For constant starts the second unit depends on where the field ends: 7 bits at 6 end at bit 12
  // and fit 16 bits, while 10 bits at 12 end at bit 21 and do not. With a start in a register the
  // end is unknown, so 5 bits must allow for a second unit; a single bit cannot straddle and needs
  // none.
  std::vector<unit_case> cases = {
      {0, 3, false, 2, false},  {0, 32, false, 4, false}, {6, 7, false, 2, false}, {12, 10, false, 2, true},
      {7, 1, false, 1, false},  {0, 1, true, 1, false},   {0, 5, true, 2, true},   {0, 8, false, 1, false},
  };
  // 33 bits need an 8-byte unit, which exists only where a word has 8 bytes.
  if (build_word_size == 8) cases.push_back({0, 33, false, 8, false});
  for (const unit_case& c : cases) {
    tsubsetreference field{};
    field.start_bit = static_cast<std::uint8_t>(c.start);
    field.bit_length = static_cast<std::uint8_t>(c.length);
    // No code is generated or run in this test, so any valid register other than 0 will do to mark
    // the start as variable.
    field.bit_index_register = c.indexed ? make_register(R_INTREGISTER, 40, R_SUBQ) : 0;
    tdef* unit = nullptr;
    // Starts as true so that an expected false has to be written by the call and cannot be a
    // leftover.
    bool extra = true;
    hl->memory_bitfield_load_unit(field, unit, extra);
    EXPECT_EQ(unit->byte_size(), c.unit_bytes) << c.length << " bits at " << c.start;
    EXPECT_FALSE(is_signed_type(unit));
    EXPECT_EQ(extra, c.extra) << c.length << " bits at " << c.start;
  }
  tsubsetreference too_long{};
  // One bit more than the widest unit. The check asks that an error is raised and does not fix its
  // number.
  too_long.bit_length = 65;
  tdef* unit = nullptr;
  bool extra = false;
  EXPECT_NE(error_of([&] { hl->memory_bitfield_load_unit(too_long, unit, extra); }), 0);
}

TEST_F(HlCgBitsTest, StoringZeroOnlyClearsAndStoringAllOnesOnlySets) {
  struct fill_case {
    aint value;
    std::size_t ands;
    std::size_t ors;
  };
  // A 3-bit field at start bit 2 of a 2-byte unit.
  const std::vector<fill_case> cases = {{0, 1, 0}, {7, 0, 1}, {-1, 0, 1}, {5, 1, 1}};
  for (const fill_case& c : cases) {
    ttestcgsession session;
    TAsmList* list = &session.list;
    const tsubsetreference field = memory_field(list, 2, 3, 0);
    // Drops whatever building the field has put in the list, so that the counts below see the
    // instructions of the store alone. The code is counted, not run.
    list->free_all_items();
    session.hlcg->load_constant_to_memory_bitfield(list, u8, c.value, field);
    EXPECT_EQ(operations_of(*list, OP_AND).size(), c.ands) << c.value << "\n" << list_text(*list);
    EXPECT_EQ(operations_of(*list, OP_OR).size(), c.ors) << c.value << "\n" << list_text(*list);
  }
}

TEST_F(HlCgBitsTest, AFieldStartingAtBitZeroAtLeastAsWideAsTheDestinationIsAPlainMove) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  const TRegister holder = session.hlcg->new_register_matching_def(list, u32);
  const TRegister read = session.hlcg->new_register_matching_def(list, u8);
  list->free_all_items();
  // The destination takes 8 bits and the field supplies 12 from bit 0, so the 8 bits wanted are
  // already in place. No shift is needed, and no mask, as the bits above them do not belong to an
  // 8-bit value.
  session.hlcg->load_register_bitfield_to_register(list, u16, u8, tsubsetregister{holder, 0, 12, OS_32}, read);
  EXPECT_TRUE(operations_of(*list, OP_SHR).empty()) << list_text(*list);
  EXPECT_TRUE(operations_of(*list, OP_SHL).empty()) << list_text(*list);
  EXPECT_TRUE(operations_of(*list, OP_AND).empty()) << list_text(*list);
}

TEST_F(HlCgBitsTest, WritesWithABitIndexRegisterStopOnAStartBitOrAWholeRegister) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  thlcgobj* hl = session.hlcg;
  const TRegister index = hl->new_register_matching_def(list, native_unsigned());
  const TRegister source = hl->new_register_matching_def(list, native_unsigned());
  // The error numbers expected from a write and from a read of the same field. A read_error of 0
  // means that the read is not tried.
  struct index_case {
    const char* what;
    int start;
    int length;
    std::int32_t write_error;
    std::int32_t read_error;
  };
  // The first two rows combine an index register with a start bit; the number differs with whether
  // one or two units are involved. The last has no start bit and is refused on writing for its
  // length: a variable start could spread a full register over two units.
  const std::vector<index_case> cases = {
      {"start bit in one unit", 3, 1, 2006081710, 2006081510},
      {"start bit in two units", 3, 5, 2006081812, 2006080610},
      {"whole register in two units", 0, hlbt_native_bits, 2006081713, 0},
  };
  for (const index_case& c : cases) {
    tsubsetreference field = memory_field(list, 0, c.length, index);
    // Set by hand, because memory_field leaves the start bit at 0 when it is given an index
    // register.
    field.start_bit = static_cast<std::uint8_t>(c.start);
    EXPECT_EQ(error_of([&] {
                hl->store_register_to_memory_bitfield(list, native_unsigned(), native_unsigned(), source, field);
              }),
              c.write_error)
        << c.what;
    if (c.read_error != 0) {
      EXPECT_EQ(error_of([&] { hl->load_memory_bitfield_to_register(list, u8, u8, field, source); }), c.read_error)
          << c.what;
    }
  }
  // A 9-bit field written from an 8-bit type: the source has fewer bits than the field needs, and
  // the store must stop instead of filling in the ninth.
  const tsubsetreference wide = memory_field(list, 0, 9, 0);
  EXPECT_EQ(error_of([&] { hl->store_register_to_memory_bitfield(list, u8, u16, source, wide); }), 2006081613);
}

// ---------------------------------------------------------------------------
// Bit fields through the location dispatch.

TEST_F(HlCgBitsTest, TheLocationDispatchReadsWritesAndOperatesOnBothKindsOfField) {
  // Runs one program of loads, operations, comparisons and stores through the machine's own
  // dispatch and through the generic one. Both must give the same results.
  for (bool generic : {false, true}) {
    for (bool big : {false, true}) {
      set_byte_order(big);
      for (bool in_memory : {false, true}) {
        ttestcgsession session;
        TAsmList* list = &session.list;
        hlbt_generic_hlcg generic_hlcg;
        // The generic generator is an object separate from the session's, but emits into the
        // session's list, so the rest of the test is the same for both.
        thlcgobj* hl = generic ? static_cast<thlcgobj*>(&generic_hlcg) : session.hlcg;
        // A 6-bit unsigned field at start bit 5, holding 0 before the code.
        tlocation loc;
        TRegister holder = 0;
        if (in_memory) {
          clear_location(loc, LOC_SUBSETREF, OS_8);
          loc.sref = memory_field(list, 5, 6, 0);
        } else {
          clear_location(loc, LOC_CSUBSETREG, OS_8);
          holder = hl->new_register_matching_def(list, u16);
          // Gives the register field the same start as the memory one: zeros in the field and
          // around it, so stray bits show up at the end.
          hl->load_constant_to_register(list, u16, 0, holder);
          loc.sreg = tsubsetregister{holder, 5, 6, OS_16};
        }
        hl->load_constant_to_location(list, u8, 20, loc);
        // Operations on a field must load it, compute and store it back. The intermediate values
        // 20, 23 and 18 are below 64, so none is cut by the 6 bits.
        hl->operation_constant_location(list, OP_ADD, u8, 3, loc);  // 23
        const TRegister five = hl->new_register_matching_def(list, u8);
        hl->load_constant_to_register(list, u8, 5, five);
        hl->operation_register_location(list, OP_SUB, u8, five, loc);  // 18
        const TRegister read = hl->new_register_matching_def(list, u8);
        // Must precede the comparison with a register below, which checks the field against this
        // copy.
        hl->load_location_to_register(list, u8, u8, loc, read);
        const treference copy = memory_at(list, 0x200, 1);
        hl->store_location_to_reference(list, u8, u8, loc, copy);
        TAsmLabel* equal = nullptr;
        current_asmdata->create_jump_label(equal);
        const TRegister result = hl->new_register_matching_def(list, u8);
        // The result starts at 0 and is set to 1 only if neither branch is taken. Both branches
        // ask for "not equal", so a 1 shows that the two comparisons found the field equal to 18.
        hl->load_constant_to_register(list, u8, 0, result);
        hl->compare_constant_location_and_branch(list, u8, OC_NE, 18, loc, equal);
        hl->compare_location_register_and_branch(list, u8, OC_NE, loc, read, equal);
        hl->load_constant_to_register(list, u8, 1, result);
        hl->emit_label(list, equal);
        // Comes after the comparisons, which need the field to hold 18 still. It leaves 5 as the
        // final value for the checks on the holder and the memory.
        hl->store_register_to_location(list, u8, u8, five, loc);
        const TRegister last = hl->new_register_matching_def(list, u8);
        hl->load_location_to_register(list, u8, u8, loc, last);
        ttestmachine machine = machine_for(big);
        const std::string what = std::string(generic ? "generic " : "bridge ") + (big ? "big " : "little ") +
                                 (in_memory ? "memory" : "register");
        ASSERT_TRUE(machine.run(*list)) << what << ": " << machine.failure << "\n" << list_text(*list);
        // The register was made for an 8-bit type, so the check is limited to its low 8 bits.
        EXPECT_EQ(machine.read_register(read) & 0xff, 18u) << what << "\n" << list_text(*list);
        EXPECT_EQ(machine.memory[0x200], 18u) << what;
        EXPECT_EQ(machine.read_register(result) & 0xff, 1u) << what << "\n" << list_text(*list);
        EXPECT_EQ(machine.read_register(last) & 0xff, 5u) << what;
        if (in_memory) {
          // Nothing outside the field was touched.
          std::vector<std::uint8_t> want(machine.memory.size(), 0);
          // Stream bits 5 to 10 cross from the first byte into the second. The value 000101 gives
          // the bytes a0 00 in little order and 00 a0 in big order.
          hlbt_write_memory_field(want, 5, 6, big, 5);
          for (std::size_t b = hlbt_base; b < hlbt_base + 4; ++b) EXPECT_EQ(machine.memory[b], want[b]) << what;
        } else {
          // The entire register is compared, so bits changed outside the field would fail here as
          // well.
          EXPECT_EQ(machine.read_register(holder), 5u << 5) << what;
        }
      }
    }
  }
}

TEST_F(HlCgBitsTest, GenericDispatchesStopOnKindsTheyCannotTake) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  hlbt_generic_hlcg hl;
  const TRegister r = hl.new_register_matching_def(list, s32);
  // Flags are neither a register, a memory operand nor a field, which makes one location fit to be
  // refused by every dispatch in the table.
  tlocation flags;
  clear_location(flags, LOC_FLAGS, OS_32);
  const treference ref = memory_at(list, 0x100, 4);
  const tsubsetregister sreg{r, 0, 3, OS_32};
  const tsubsetreference sref = memory_field(list, 0, 3, 0);
  struct error_case {
    const char* what;
    std::int32_t error;
    std::function<void()> run;
  };
  // The lambdas capture by reference and run in the loop below, so the locals they name must
  // outlive the table. The distinct numbers tell which dispatch stopped; the register and the
  // memory operation on flags share one. Calls written with thlcgobj:: go to methods that
  // hlbt_generic_hlcg does not override, and so name the base's body directly. The comparisons can
  // pass a null label because they are expected to stop before branching.
  const std::vector<error_case> cases = {
      {"constant into flags", 2010120401, [&] { hl.load_constant_to_location(list, s32, 1, flags); }},
      {"register into flags", 2010120402, [&] { hl.store_register_to_location(list, s32, s32, r, flags); }},
      {"flags into a register", 2010120201, [&] { hl.load_location_to_register(list, s32, s32, flags, r); }},
      {"flags into memory", 2010120403, [&] { hl.store_location_to_reference(list, s32, s32, flags, ref); }},
      {"constant operation on flags", 2010120428, [&] { hl.operation_constant_location(list, OP_ADD, s32, 1, flags); }},
      {"register operation on flags", 2010120429,
       [&] { hl.operation_register_location(list, OP_ADD, s32, r, flags); }},
      {"memory operation on flags", 2010120429,
       [&] { hl.thlcgobj::operation_reference_location(list, OP_ADD, s32, ref, flags); }},
      {"flags compared with a constant", 2010120430,
       [&] { hl.compare_constant_location_and_branch(list, s32, OC_EQ, 1, flags, nullptr); }},
      {"flags compared with a register", 2010120431,
       [&] { hl.compare_location_register_and_branch(list, s32, OC_EQ, flags, r, nullptr); }},
      {"flags compared with memory", 2010120432,
       [&] { hl.thlcgobj::compare_reference_location_and_branch(list, s32, OC_EQ, ref, flags, nullptr); }},
      {"flags into a register field", 2010120404,
       [&] { hl.store_location_to_register_bitfield(list, s32, s32, flags, sreg); }},
      {"flags into a memory field", 2010120405,
       [&] { hl.store_location_to_memory_bitfield(list, s32, s32, flags, sref); }},
      {"register field into flags", 2010120406,
       [&] { hl.store_register_bitfield_to_location(list, s32, s32, sreg, flags); }},
      {"memory field into flags", 2010120407,
       [&] { hl.store_memory_bitfield_to_location(list, s32, s32, sref, flags); }},
  };
  // Checks the exact number and not merely that a call failed, so an error raised somewhere else
  // does not pass.
  for (const error_case& c : cases) EXPECT_EQ(error_of(c.run), c.error) << c.what;
}

// ---------------------------------------------------------------------------
// Single bits.

TEST_F(HlCgBitsTest, BitTestsAndSetsOverEveryLocationGiveAndChangeTheNumberedBit) {
  std::mt19937_64 random(49);
  int checked = 0;
  enum { hlbt_test, hlbt_set, hlbt_clear };
  const int container_bits = hlbt_native_bits;
  for (bool big : {false, true}) {
    set_byte_order(big);
    for (int bytes : {1, 2, 4, 8}) {
      // A value wider than a word does not fit the single register used here.
      if (bytes > build_word_size) continue;
      for (TCGLoc kind : {LOC_CREGISTER, LOC_CSUBSETREG, LOC_REFERENCE}) {
        // The register field starts at bit 4, so a value of a full word would run past the top: 4
        // + 64 is more than 64.
        if (kind == LOC_CSUBSETREG && 4 + 8 * bytes > container_bits) continue;
        for (bool indexed : {false, true}) {
          for (int what_op = hlbt_test; what_op <= hlbt_clear; ++what_op) {
            // Four random bit numbers and contents for each combination, instead of walking
            // through every bit of every size.
            for (int round = 0; round < 4; ++round) {
              // The bit number stays inside the value; numbers beyond its last bit are not covered
              // by this test.
              const int bit = static_cast<int>(random() % static_cast<std::uint64_t>(8 * bytes));
              ttestcgsession session;
              TAsmList* list = &session.list;
              thlcgobj* hl = session.hlcg;
              tdef* value_type = ordinal(bytes, false);
              const std::uint64_t contents = random();
              tlocation loc;
              TRegister holder = 0;
              if (kind == LOC_REFERENCE) {
                clear_reference_location(loc, LOC_REFERENCE, tcgsize_of_type(value_type), 1, tvolatilityset());
                loc.reference = memory_at(list, hlbt_base, 1);
              } else {
                // A register variable has the value's own type, whereas the register field lies
                // inside a full native register with other bits around it.
                tdef* holder_type = kind == LOC_CREGISTER ? value_type : native_unsigned();
                clear_location(loc, kind, tcgsize_of_type(value_type));
                holder = hl->new_register_matching_def(list, holder_type);
                // The neighbours of a register field are random as well, so a set or clear that
                // spills over shows in the final comparison.
                hl->load_constant_to_register(list, holder_type, static_cast<aint>(contents), holder);
                if (kind == LOC_CREGISTER)
                  loc.register_ = holder;
                else
                  loc.sreg = tsubsetregister{holder, 4, static_cast<std::uint8_t>(8 * bytes), tcgsize_of_type(holder_type)};
              }
              TRegister number = 0;
              if (indexed) {
                number = hl->new_register_matching_def(list, u8);
                hl->load_constant_to_register(list, u8, bit, number);
              }
              const TRegister result = hl->new_register_matching_def(list, u8);
              if (what_op == hlbt_test) {
                if (indexed)
                  hl->test_bit_register_index_in_location(list, u8, value_type, u8, number, loc, result);
                else
                  hl->test_bit_constant_index_in_location(list, value_type, u8, bit, loc, result);
              } else if (indexed) {
                hl->set_bit_register_index_in_location(list, what_op == hlbt_set, u8, value_type, number, loc);
              } else {
                hl->set_bit_constant_index_in_location(list, what_op == hlbt_set, value_type, bit, loc);
              }
              ttestmachine machine = machine_for(big);
              // The bytes go in lowest first in both byte orders. That does no harm, as the
              // expected bit is taken from these bytes and not from the number in contents.
              for (int b = 0; b < 8; ++b)
                machine.memory[hlbt_base + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(contents >> (8 * b));
              std::vector<std::uint8_t> want_memory = machine.memory;
              // Where the numbered bit lies.
              int register_bit = big ? 8 * bytes - 1 - bit : bit;
              // Moves the position up by the start of the register field, so bit 12 of the value
              // is bit 16 of the holder.
              if (kind == LOC_CSUBSETREG) register_bit += 4;
              // What the holder has before the code runs: for a register variable the value's own
              // bits, for a register field the full native register.
              const std::uint64_t holder_contents =
                  contents & hlbt_mask(kind == LOC_CREGISTER ? 8 * bytes : container_bits);
              bool want_bit = false;
              if (kind == LOC_REFERENCE) {
                // Read before the next statement changes the copy. The bit number is used as a
                // stream bit directly, which is what ties memory bit numbers to the byte order.
                want_bit = hlbt_stream_bit(want_memory, hlbt_base, bit, big);
                if (what_op != hlbt_test) hlbt_set_stream_bit(want_memory, hlbt_base, bit, big, what_op == hlbt_set);
              } else {
                want_bit = ((holder_contents >> register_bit) & 1) != 0;
              }
              const std::string what = std::string(big ? "big" : "little") + " bytes " + std::to_string(bytes) +
                                       " kind " + std::to_string(kind) + (indexed ? " indexed" : " constant") +
                                       " op " + std::to_string(what_op) + " bit " + std::to_string(bit);
              ASSERT_TRUE(machine.run(*list)) << what << ": " << machine.failure << "\n" << list_text(*list);
              if (what_op == hlbt_test) {
                ASSERT_EQ(machine.read_register(result), want_bit ? 1u : 0u) << what << "\n" << list_text(*list);
              } else if (kind == LOC_REFERENCE) {
                // The bytes around the value are compared too, to show that the change stays
                // within the one bit.
                for (std::size_t b = hlbt_base - 4; b < hlbt_base + 12; ++b)
                  ASSERT_EQ(machine.memory[b], want_memory[b]) << what << "\n" << list_text(*list);
              } else {
                // The whole register is compared with one bit changed, so the four bits below a
                // register field and those above it must survive.
                const std::uint64_t bit_mask = std::uint64_t{1} << register_bit;
                const std::uint64_t want = what_op == hlbt_set ? holder_contents | bit_mask : holder_contents & ~bit_mask;
                ASSERT_EQ(machine.read_register(holder), want) << what << "\n" << list_text(*list);
              }
              ++checked;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 300);
}

TEST_F(HlCgBitsTest, Bit13OfFourBytesInMemoryIsByteOneBitFive) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  const treference ref = memory_at(list, hlbt_base, 4);
  // 13 / 8 = 1 and 13 % 8 = 5, so the reference moves up one byte and the start bit is 5. One byte
  // past a 4-aligned address no alignment beyond 1 can be relied on.
  const tsubsetreference field = session.hlcg->bit_as_memory_bitfield(13, u32, ref);
  EXPECT_EQ(field.ref.offset, ref.offset + 1);
  EXPECT_EQ(field.ref.alignment, 1);
  EXPECT_EQ(field.start_bit, 5);
  EXPECT_EQ(field.bit_length, 1);
  EXPECT_EQ(field.bit_index_register, 0u);
  for (bool big : {false, true}) {
    set_byte_order(big);
    for (bool set : {false, true}) {
      list->free_all_items();
      // Made again after the list was emptied, so that anything memory_at emits to form the
      // address is part of the code that runs this round.
      const treference at = memory_at(list, hlbt_base, 4);
      const TRegister result = session.hlcg->new_register_matching_def(list, u8);
      session.hlcg->test_bit_constant_index_in_reference(list, u32, u8, 13, at, result);
      ttestmachine machine = machine_for(big);
      // The numbered bit is the odd one out among its neighbours: alone in a zero byte, or the one
      // zero in a byte of ones. Testing a wrong bit of this byte therefore gives the wrong answer
      // both times. Bit 5 is 0x20 from the bottom and 0x04 from the top.
      machine.memory[hlbt_base + 1] = static_cast<std::uint8_t>(set ? (big ? 0x04 : 0x20) : 0xff ^ (big ? 0x04 : 0x20));
      ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
      EXPECT_EQ(machine.read_register(result), set ? 1u : 0u) << (big ? "big" : "little") << "\n" << list_text(*list);
    }
  }
}

TEST_F(HlCgBitsTest, ARegisterNumberedBitInIndexedMemoryTakesTheAddressFirst) {
  for (bool big : {false, true}) {
    set_byte_order(big);
    ttestcgsession session;
    TAsmList* list = &session.list;
    thlcgobj* hl = session.hlcg;
    // Base and index together reach hlbt_base: 4 below it plus an index of 4. As the index is
    // already in use, the byte offset that comes from the variable bit number has no free place in
    // the reference.
    treference ref = memory_at(list, hlbt_base - 4, 1);
    ref.index = hl->new_register_matching_def(list, ptr_uint_type);
    hl->load_constant_to_register(list, ptr_uint_type, 4, ref.index);
    const TRegister number = hl->new_register_matching_def(list, u8);
    hl->load_constant_to_register(list, u8, 21, number);
    const TRegister result = hl->new_register_matching_def(list, u8);
    hl->test_bit_register_index_in_reference(list, u8, u32, u8, number, ref, result);
    bool took_address = false;
    // Looks for an address computation anywhere in the list. The run below then shows that the
    // address and the bit taken from it are right.
    for (TLinkedListItem* item = list->first; item != nullptr; item = item->next) {
      auto* i = dynamic_cast<ttestinstruction*>(item);
      if (i != nullptr && i->test_op == testing_cpu::tm_lea) took_address = true;
    }
    EXPECT_TRUE(took_address) << list_text(*list);
    ttestmachine machine = machine_for(big);
    machine.memory[hlbt_base + 2] = static_cast<std::uint8_t>(big ? 0x04 : 0x20);  // bit 21: byte 2, bit 5
    ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
    EXPECT_EQ(machine.read_register(result), 1u) << list_text(*list);
  }
}

TEST_F(HlCgBitsTest, SettingABitOfAValueThatIsNoVariableStops) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  thlcgobj* hl = session.hlcg;
  const TRegister number = hl->new_register_matching_def(list, u8);
  const TRegister r = hl->new_register_matching_def(list, u32);
  // The counterparts of the kinds that the test over all locations sets bits in: LOC_CREGISTER,
  // LOC_CSUBSETREG and LOC_REFERENCE are accepted there, while these kinds must be refused, with
  // one number for a variable bit and another for a constant one.
  for (TCGLoc kind : {LOC_REGISTER, LOC_SUBSETREG, LOC_CREFERENCE, LOC_FLAGS}) {
    tlocation loc;
    if (is_memory_kind(kind)) {
      clear_reference_location(loc, kind, OS_32, 4, tvolatilityset());
    } else {
      clear_location(loc, kind, OS_32);
      loc.register_ = r;
    }
    EXPECT_EQ(error_of([&] { hl->set_bit_register_index_in_location(list, true, u8, u32, number, loc); }), 2010120408)
        << int(kind);
    EXPECT_EQ(error_of([&] { hl->set_bit_constant_index_in_location(list, true, u32, 3, loc); }), 2010120409)
        << int(kind);
  }
  tlocation flags;
  clear_location(flags, LOC_FLAGS, OS_32);
  // Testing a bit is refused for fewer kinds than setting one; flags are among them, and so is a
  // memory bit field when the bit number is in a register.
  EXPECT_EQ(error_of([&] { hl->test_bit_register_index_in_location(list, u8, u32, u8, number, flags, r); }),
            2010120411);
  EXPECT_EQ(error_of([&] { hl->test_bit_constant_index_in_location(list, u32, u8, 3, flags, r); }), 2010120410);
  tlocation memory_field;
  clear_location(memory_field, LOC_SUBSETREF, OS_32);
  EXPECT_EQ(error_of([&] { hl->test_bit_register_index_in_location(list, u8, u32, u8, number, memory_field, r); }),
            2010120411);
}

TEST_F(HlCgBitsTest, ARegisterNumberedBitOfARegisterIsAShiftedOneOrTheTopBit) {
  // The operations expected, in order, and the constant that the sequence starts from.
  struct sequence_case {
    bool big;
    tdef* value;
    bool set;
    std::vector<topcg> ops;
    std::uint64_t constant;
  };
  // Little order shifts a one left by the bit number. Big order counts from the top, so it shifts
  // the top bit right instead: number 3 in a 64-bit register gives bit 60, with no subtraction
  // from 63. Setting needs an OR; clearing inverts the mask and uses an AND.
  const std::vector<sequence_case> cases = {
      {false, u8, false, {OP_SHL, OP_NOT, OP_AND}, 1},
      {false, u8, true, {OP_SHL, OP_OR}, 1},
      {true, native_unsigned(), true, {OP_SHR, OP_OR}, std::uint64_t{1} << (hlbt_native_bits - 1)},
  };
  for (const sequence_case& c : cases) {
    set_byte_order(c.big);
    ttestcgsession session;
    TAsmList* list = &session.list;
    thlcgobj* hl = session.hlcg;
    const TRegister number = hl->new_register_matching_def(list, u8);
    const TRegister r = hl->new_register_matching_def(list, c.value);
    // Nothing that came from making the registers should appear in the compared sequence.
    list->free_all_items();
    hl->set_bit_register_index_in_register(list, c.set, u8, c.value, number, r);
    std::vector<topcg> ops;
    std::uint64_t constant = 0;
    for (TLinkedListItem* item = list->first; item != nullptr; item = item->next) {
      auto* i = dynamic_cast<ttestinstruction*>(item);
      if (i == nullptr) continue;
      // Keeps the last constant loaded; the cases expect the sequence to load the one that is
      // shifted.
      if (i->test_op == testing_cpu::tm_movi) constant = static_cast<std::uint64_t>(i->operands[1]->val);
      if (i->test_op == testing_cpu::tm_opr || i->test_op == testing_cpu::tm_opc) ops.push_back(i->cg_op);
    }
    EXPECT_EQ(ops, c.ops) << list_text(*list);
    // The mask removes sign copies above the value's width, as when the top bit of a 32-bit word
    // is held as a negative number.
    EXPECT_EQ(constant & hlbt_mask(8 * c.value->byte_size()), c.constant) << list_text(*list);
  }
}

TEST_F(HlCgBitsTest, ASetBitOfASignedValueTestsAsOne) {
  for (bool big : {false, true}) {
    set_byte_order(big);
    for (bool indexed : {false, true}) {
      ttestcgsession session;
      TAsmList* list = &session.list;
      thlcgobj* hl = session.hlcg;
      const TRegister value = hl->new_register_matching_def(list, s32);
      // With all bits set, the tested bit is one whichever end the numbering starts from: number
      // 31 is the sign bit in little order and the lowest bit in big order.
      hl->load_constant_to_register(list, s32, -1, value);
      tlocation loc;
      clear_location(loc, LOC_REGISTER, OS_S32);
      loc.register_ = value;
      const TRegister result = hl->new_register_matching_def(list, s32);
      if (indexed) {
        const TRegister number = hl->new_register_matching_def(list, u8);
        hl->load_constant_to_register(list, u8, 31, number);
        hl->test_bit_register_index_in_location(list, u8, s32, s32, number, loc, result);
      } else {
        hl->test_bit_constant_index_in_location(list, s32, s32, 31, loc, result);
      }
      ttestmachine machine(big, 0x100);
      ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
      // The full register must be 1. A sign-extending shift of -1 without a mask would leave -1
      // here, which is why the value and the result are signed types.
      EXPECT_EQ(machine.read_register(result), 1u) << (big ? "big" : "little") << (indexed ? " indexed" : "") << "\n"
                                                   << list_text(*list);
    }
  }
}

}  // namespace
}  // namespace qxc
