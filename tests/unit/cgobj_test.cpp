// Tests of the low-level code generator on the test machine: register
// requests without their allocators, resizing and markers, the volatile
// claims around helper calls, every form of the integer operations over
// sizes and operands, the simplification of operations with a constant,
// and division by a constant.
#include "codegen/cgobj.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/rgobj.h"
#include "codegen_fixture.h"
#include "driver/globals.h"
#include "testcpu.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestmachine;

// Address registers and the constant loaded into them use this size, so the tests below run
// unchanged on builds with 4-byte and 8-byte pointers.
constexpr TCgSize cgt_address_size = build_pointer_size == 8 ? OS_64 : OS_32;

class CgObjTest : public qxc_test::AsmDataFixture {
 protected:
  // The base fixture runs first, so the copy kept here holds whatever that set up. Overflow
  // checking is then switched off because it changes what is generated: with it on, a
  // multiplication by 8 has to stay a multiplication instead of becoming a shift.
  void SetUp() override {
    AsmDataFixture::SetUp();
    saved_settings = current_settings;
    current_settings.local_switches.exclude(cs_check_overflow);
  }
  // The settings are global and a test may switch overflow checking on again, so they are put back
  // before the base fixture is torn down.
  void TearDown() override {
    current_settings = saved_settings;
    AsmDataFixture::TearDown();
  }
  tsettings saved_settings;
};

// ---------------------------------------------------------------------------
// Registers, claims and markers.

TEST_F(CgObjTest, AnAddressRegisterWithoutAddressAllocatorIsAnIntegerRegisterOfTheAddressWidth) {
  ttestcgsession session;
  // OS_8 is asked for on purpose: the register must come back as wide as a pointer whatever size
  // the caller names.
  TRegister r = session.cg->new_address_register(&session.list, OS_8);
  EXPECT_EQ(register_type_of(r), R_INTREGISTER);
  EXPECT_EQ(subregister_of(r), build_pointer_size == 8 ? R_SUBQ : R_SUBD);
  // A number from this bound upwards marks a virtual register, which is still to be given a real
  // one.
  EXPECT_GE(superregister_of(r), first_virtual_int_superregister);

  // With true the session has an address allocator, so the same request now yields a register of
  // the address type.
  ttestcgsession with_address(true);
  EXPECT_EQ(register_type_of(with_address.cg->new_address_register(&with_address.list, OS_8)), R_ADDRESSREGISTER);
}

TEST_F(CgObjTest, RequestsWithoutTheirAllocatorStopWithTheirInternalError) {
  ttestcgsession session;
  tcg* cg = session.cg;
  TAsmList* list = &session.list;
  // The pointers are kept so that the last loop can restore them before the session is destroyed.
  // No assertion in between may leave the test early, which is why the checks use EXPECT and not
  // ASSERT.
  trgobj* saved[TRegisterType_count];
  for (std::size_t t = 0; t < TRegisterType_count; ++t) {
    saved[t] = cg->allocators[t];
    cg->allocators[t] = nullptr;
  }
  // Each row pairs a call with the number of the internal error it must stop with. The closures
  // are only stored here and run later, once every allocator pointer is null.
  struct request_case {
    const char* what;
    std::int32_t error;
    std::function<void()> run;
  };
  // A fixed register number is used because no allocator is left to hand one out.
  const TRegister cpu3 = make_register(R_INTREGISTER, 3, R_SUBD);
  // The high product row names tcg:: explicitly, which turns off virtual dispatch, so the base
  // class version runs even if the generator of the session overrides it.
  const std::vector<request_case> cases = {
      {"integer", 200312122, [&] { cg->new_integer_register(list, OS_32); }},
      {"address", 200312121, [&] { cg->new_address_register(list, cgt_address_size); }},
      {"fpu", 200312123, [&] { cg->new_fpu_register(list, OS_F64); }},
      {"vector", 2003121214, [&] { cg->new_mm_register(list, OS_M128); }},
      {"flags", 200807238, [&] { cg->new_flags_register(list); }},
      {"claim", 200312125, [&] { cg->reserve_cpu_register(list, cpu3); }},
      {"release", 200312126, [&] { cg->release_cpu_register(list, cpu3); }},
      {"claim set", 200310092, [&] { cg->reserve_cpu_register_set(list, R_INTREGISTER, tcpuregisterset()); }},
      {"release set", 200310093, [&] { cg->release_cpu_register_set(list, R_INTREGISTER, tcpuregisterset()); }},
      {"move", 200310095,
       [&] {
         auto move = create<testing_cpu::ttestinstruction>(testing_cpu::tm_mov);
         move->set_register_operand(0, cpu3);
         move->set_register_operand(1, cpu3);
         list->append_item(move);
         cg->record_move_instruction(move);
       }},
      {"high product", 2014060801, [&] { cg->tcg::multiply_high_registers(list, OS_64, cpu3, cpu3, cpu3); }},
      {"bit scan", 2014070601, [&] { cg->bit_scan_register(list, false, OS_32, OS_32, cpu3, cpu3); }},
      {"stack space", 2014070602, [&] { cg->allocate_stack_space(list, 16); }},
  };
  for (const auto& c : cases) EXPECT_EQ(internal_error_of(c.run), c.error) << c.what;
  for (std::size_t t = 0; t < TRegisterType_count; ++t) cg->allocators[t] = saved[t];
}

TEST_F(CgObjTest, ResizeAppendsAMarkerOnlyForANewSizeAndReleaseOfNoRegisterAppendsNothing) {
  ttestcgsession session;
  // OS_32 and OS_S32 differ only in sign and share a sub-register, so the resize must return the
  // very same register and leave the list empty.
  TRegister r = session.cg->new_integer_register(&session.list, OS_32);
  EXPECT_EQ(session.cg->resize_register(&session.list, r, OS_S32), r);
  EXPECT_EQ(session.list.first, nullptr);
  // A processor whose registers carry no sub-register never resizes one.
  TRegister wide = session.cg->resize_register(&session.list, r, OS_64);
  // The expected sub-register is asked of the target instead of being written out, since a target
  // may use one sub-register for both sizes. In that case the text expected below is empty.
  const TSubRegister wide_sub = subregister_for_tcgsize(R_INTREGISTER, OS_64);
  EXPECT_EQ(subregister_of(wide), wide_sub);
  // A resize changes only the sub-register. The number must stay, as it is what ties both names to
  // the same register.
  EXPECT_EQ(superregister_of(wide), superregister_of(r));
  EXPECT_EQ(list_text(session.list), wide_sub == subregister_of(r)
                                         ? std::string()
                                         : "resize " + virtual_register_name(wide).str() + "\n");

  // The resize marker, if there was one, is removed so that the next checks see only what the
  // releases append.
  session.list.free_all_items();
  // Register 0 stands for no register here, and releasing it must leave no marker behind.
  session.cg->mark_register_released(&session.list, 0);
  EXPECT_EQ(session.list.first, nullptr);
  session.cg->mark_register_released(&session.list, r);
  EXPECT_EQ(list_text(session.list), "dealloc " + virtual_register_name(r).str() + "\n");
}

// The claims around a helper call, by which register files are in use.
TEST_F(CgObjTest, HelperCallsClaimTheVolatileRegistersOfTheFilesInUse) {
  // The first two flags choose which register files have had a request before the call; the other
  // two say which files the call must then claim.
  struct claim_case {
    const char* what;
    bool use_fpu;
    bool use_mm;
    bool fpu_claimed;
    bool mm_claimed;
  };
  const claim_case cases[] = {
      {"integers only", false, false, false, false},
      {"with floating point", true, false, true, false},
      // Floats kept in vector registers must survive a helper call too.
      {"with vector registers", false, true, false, true},
  };
  // A file counts as in use once a register of it has been requested, so each row needs its own
  // session; a shared one would carry the use over to later rows.
  for (const auto& c : cases) {
    ttestcgsession session;
    if (c.use_fpu) session.cg->new_fpu_register(&session.list, OS_F64);
    if (c.use_mm) session.cg->new_mm_register(&session.list, OS_F64);
    // Only the list is emptied. The generator still knows which files were used, and the text
    // examined below starts with the helper call itself.
    session.list.free_all_items();
    session.cg->call_helper_by_name(&session.list, "kzr_helper");
    const std::string text = list_text(session.list);
    // The match covers a whole line. Without the newline in front, "dealloc x" would count as
    // "alloc x", and without the one behind, a name would also match any longer name that begins
    // with it. The rfind at position 0 covers the first line, which has no newline before it.
    auto claimed = [&](TRegisterType type, TSuperRegister n, TSubRegister sub) {
      return text.find("\nalloc " + virtual_register_name(make_register(type, n, sub)).str() + "\n") !=
                 std::string::npos ||
             text.rfind("alloc " + virtual_register_name(make_register(type, n, sub)).str() + "\n", 0) == 0;
    };
    const TSubRegister word = build_pointer_size == 8 ? R_SUBQ : R_SUBD;
    // Registers 0 and 7 are the ends of the claimed integer range, and 8 is the first one that
    // must be left alone.
    EXPECT_TRUE(claimed(R_INTREGISTER, 0, word)) << c.what;
    EXPECT_TRUE(claimed(R_INTREGISTER, 7, word)) << c.what;
    EXPECT_FALSE(claimed(R_INTREGISTER, 8, word)) << c.what;
    EXPECT_EQ(claimed(R_FPUREGISTER, 0, R_SUBNONE), c.fpu_claimed) << c.what;
    // Register 16 is a processor register only if the virtual ones start above it, so it is
    // checked on such targets alone.
    if (first_virtual_mm_superregister > 16) {
      EXPECT_EQ(claimed(R_MMREGISTER, 16, R_SUBMMWHOLE), c.mm_claimed) << c.what;
    }
    // The request was for an OS_F64, yet the claim must name the whole vector register, since a
    // helper may change all of it.
    EXPECT_EQ(claimed(R_MMREGISTER, 0, R_SUBMMWHOLE), c.mm_claimed) << c.what;
    EXPECT_NE(text.find("call kzr_helper\n"), std::string::npos) << c.what;
    EXPECT_NE(text.find("dealloc " + virtual_register_name(make_register(R_INTREGISTER, 0, word)).str()),
              std::string::npos)
        << c.what;
  }
}

// ---------------------------------------------------------------------------
// Integer operations in every form.

struct cgt_size_info {
  TCgSize size;
  int bytes;
  bool is_signed;
};

// Keeps the low bytes of a value: with 2 bytes the mask is 0xFFFF and 0x12345 becomes 0x2345.
// Eight bytes are handled apart because shifting a 64-bit value by 64 is undefined.
std::uint64_t cgt_mask(int bytes, std::uint64_t v) {
  return bytes == 8 ? v : v & ((std::uint64_t{1} << (8 * bytes)) - 1);
}

// Casting to the narrow signed type and widening again copies the sign bit upwards: 0xF8 is -8 at
// 1 byte but 248 at 2 bytes.
std::int64_t cgt_signed(int bytes, std::uint64_t v) {
  switch (bytes) {
    case 1: return static_cast<std::int8_t>(v);
    case 2: return static_cast<std::int16_t>(v);
    case 4: return static_cast<std::int32_t>(v);
    default: return static_cast<std::int64_t>(v);
  }
}

// The value the operation must give, from the language's own integers.
bool cgt_expected(topcg op, int bytes, std::uint64_t a, std::uint64_t b, std::uint64_t& result) {
  const int bits = 8 * bytes;
  const std::uint64_t ua = cgt_mask(bytes, a), ub = cgt_mask(bytes, b);
  const std::int64_t sa = cgt_signed(bytes, a), sb = cgt_signed(bytes, b);
  // Shift counts are taken modulo the operand width, so 33 at 4 bytes means 1. This also keeps the
  // shifts below within what C++ defines.
  const unsigned n = static_cast<unsigned>(ub % static_cast<std::uint64_t>(bits));
  switch (op) {
    case OP_ADD: result = ua + ub; break;
    case OP_SUB: result = ua - ub; break;
    case OP_AND: result = ua & ub; break;
    case OP_OR: result = ua | ub; break;
    case OP_XOR: result = ua ^ ub; break;
    case OP_MUL:
    // Signed and unsigned products agree in their low bits, so one formula serves both: at 1 byte
    // 0xF8 times 2 is -16 or 496, and both end in 0xF0. Multiplying as unsigned avoids signed
    // overflow, which is undefined.
    case OP_IMUL: result = static_cast<std::uint64_t>(sa) * static_cast<std::uint64_t>(sb); break;
    case OP_SHL: result = ua << n; break;
    case OP_SHR: result = ua >> n; break;
    // The shift works on the sign-extended value, so copies of the sign bit move in: 0x80 at 1
    // byte shifted by 3 is -128 >> 3 = -16, or 0xF0.
    case OP_SAR: result = static_cast<std::uint64_t>(sa >> n); break;
    // A count of 0 is handled apart because the other half would shift by the full width, which is
    // undefined at 64 bits. At narrower widths the surplus high bits fall to the final mask: 0x5A
    // rotated by 3 at 1 byte gives 0x2D0 | 0x2 = 0x2D2, cut to 0xD2.
    case OP_ROL: result = n == 0 ? ua : (ua << n) | (ua >> (bits - n)); break;
    case OP_ROR: result = n == 0 ? ua : (ua >> n) | (ua << (bits - n)); break;
    case OP_DIV:
      // False tells the caller that there is no defined result and that the case must be skipped.
      if (ub == 0) return false;
      result = ua / ub;
      break;
    case OP_IDIV:
      // Besides zero, the smallest value divided by -1 is refused: at 1 byte -128 / -1 would be
      // 128, which does not fit, and at 8 bytes the C++ division itself would be undefined.
      if (sb == 0 || (sb == -1 && sa == cgt_signed(bytes, std::uint64_t{1} << (bits - 1)))) return false;
      result = static_cast<std::uint64_t>(sa / sb);
      break;
    // The unary operations read b alone, so the caller passes their operand there.
    case OP_NEG: result = 0 - ub; break;
    case OP_NOT: result = ~ub; break;
    default: return false;
  }
  // The work is done in 64 bits, so carries beyond the operand are cut here: 0xFF + 1 at 1 byte
  // gives 0.
  result = cgt_mask(bytes, result);
  return true;
}

bool cgt_is_shift(topcg op) { return op == OP_SHL || op == OP_SHR || op == OP_SAR || op == OP_ROL || op == OP_ROR; }
bool cgt_is_unary(topcg op) { return op == OP_NEG || op == OP_NOT; }

// The values sit at the edges of the width: zero, one, all bits set, small powers of two, -8, the
// sign bit alone, the largest signed value, a bit in the middle and a mixed pattern. At 1 byte
// they are 0, 1, 0xFF, 2, 8, 0xF8, 0x80, 0x7F, 0x10 and 0x5A.
std::vector<std::uint64_t> cgt_operands(int bytes) {
  const int bits = 8 * bytes;
  const std::uint64_t top = std::uint64_t{1} << (bits - 1);
  return {0, 1, cgt_mask(bytes, ~std::uint64_t{0}), 2, 8, cgt_mask(bytes, 0 - std::uint64_t{8}), top, top - 1,
          std::uint64_t{1} << (bits / 2), 0x5A};
}

// One form of an operation: builds code that leaves the result in a
// register or at the memory address 0x100, from the operands a and b.
enum cgt_form : std::uint8_t {
  cgt_form_register,           // d := a; d := d op b
  cgt_form_constant,           // d := a; d := d op #b
  cgt_form_register_memory,    // [m] := a; [m] := [m] op b
  cgt_form_memory_register,    // d := a; d := d op [m = b]
  cgt_form_constant_memory,    // [m] := a; [m] := [m] op #b
  cgt_form_three,              // d := a op b, three registers
  cgt_form_three_shared,       // d := b; d := a op d
  cgt_form_three_constant,     // d := a op #b
};
// Indexed by the value of cgt_form, so the order must follow the enumerators.
const char* const cgt_form_names[] = {"register", "constant", "register to memory", "memory to register",
                                      "constant to memory", "three registers", "three with shared destination",
                                      "three with constant"};

TEST_F(CgObjTest, EveryFormOfEveryOperationComputesTheRightValue) {
  const cgt_size_info sizes[] = {{OS_8, 1, false},  {OS_16, 2, false}, {OS_32, 4, false}, {OS_64, 8, false},
                                 {OS_S8, 1, true},  {OS_S16, 2, true}, {OS_S32, 4, true}, {OS_S64, 8, true}};
  const topcg ops[] = {OP_ADD, OP_SUB, OP_AND, OP_OR,  OP_XOR, OP_MUL,  OP_IMUL, OP_SHL,
                       OP_SHR, OP_SAR, OP_ROL, OP_ROR, OP_DIV, OP_IDIV, OP_NEG,  OP_NOT};
  // Counts the cases that really ran, so that the skips below cannot leave the test passing with
  // next to nothing checked.
  int checked = 0;
  for (const auto& s : sizes) {
    if (s.bytes > build_pointer_size) continue;
    for (topcg op : ops) {
      ttestcgsession session;
      tcg* cg = session.cg;
      std::vector<std::uint64_t> as = cgt_operands(s.bytes);
      // Shifts and rotations get counts instead of operands: none, one, a few and the largest
      // below the width, which is 7 at 1 byte.
      std::vector<std::uint64_t> bs = cgt_is_shift(op)
                                          ? std::vector<std::uint64_t>{0, 1, 3, std::uint64_t(8 * s.bytes - 1)}
                                          : as;
      for (std::uint64_t a : as) {
        for (std::uint64_t b : bs) {
          // Walking the forms by number relies on the enumerators being consecutive, with
          // cgt_form_three_constant last.
          for (int f = cgt_form_register; f <= cgt_form_three_constant; ++f) {
            const auto form = static_cast<cgt_form>(f);
            const bool memory_result = form == cgt_form_register_memory || form == cgt_form_constant_memory;
            const bool constant_form =
                form == cgt_form_constant || form == cgt_form_constant_memory || form == cgt_form_three_constant;
            // The unary operations take no constant and no second source, so only three forms
            // remain for them: register, register to memory and memory to register.
            if (cgt_is_unary(op) && (constant_form || form == cgt_form_three || form == cgt_form_three_shared)) continue;
            std::uint64_t want = 0;
            // The unary operations work on the operand their form reads.
            const std::uint64_t unary_operand = form == cgt_form_register_memory ? a : b;
            if (!cgt_expected(op, s.bytes, cgt_is_unary(op) ? 0 : a, cgt_is_unary(op) ? unary_operand : b, want))
              continue;
            TAsmList* list = &session.list;
            // The session serves every operand pair of this operation, so the list is emptied to
            // let the machine run the code of this case only.
            list->free_all_items();
            TRegister base = cg->new_address_register(list, cgt_address_size);
            cg->load_constant_to_register(list, cgt_address_size, 0x100, base);
            treference m;
            make_base_reference(m, base, 0, no_temp_position, static_cast<std::uint8_t>(s.bytes), tvolatilityset());
            TRegister ra = cg->new_integer_register(list, s.size);
            TRegister rb = cg->new_integer_register(list, s.size);
            TRegister d = cg->new_integer_register(list, s.size);
            // The operands are bit patterns cut to their size, so -8 reaches the generator as 0xF8
            // at 1 byte even for the signed size. At 8 bytes the cast turns a pattern with the top
            // bit set into a negative number.
            cg->load_constant_to_register(list, s.size, static_cast<aint>(a), ra);
            cg->load_constant_to_register(list, s.size, static_cast<aint>(b), rb);
            switch (form) {
              case cgt_form_register:
                cg->move_register_to_register(list, s.size, s.size, ra, d);
                cg->operation_register_register(list, op, s.size, rb, d);
                break;
              case cgt_form_constant:
                cg->move_register_to_register(list, s.size, s.size, ra, d);
                cg->operation_constant_register(list, op, s.size, static_cast<aint>(b), d);
                break;
              case cgt_form_register_memory:
                cg->store_register_to_reference(list, s.size, s.size, ra, m);
                // A unary operation has no source register, so 0 is passed for it.
                cg->operation_register_reference(list, op, s.size, cgt_is_unary(op) ? 0 : rb, m);
                break;
              case cgt_form_memory_register:
                cg->store_register_to_reference(list, s.size, s.size, rb, m);
                cg->move_register_to_register(list, s.size, s.size, ra, d);
                cg->operation_reference_register(list, op, s.size, m, d);
                break;
              case cgt_form_constant_memory:
                cg->store_register_to_reference(list, s.size, s.size, ra, m);
                cg->operation_constant_reference(list, op, s.size, static_cast<aint>(b), m);
                break;
              // The right operand comes first in this call: rb, ra, d means d := a op b. Swapping
              // the two would go unnoticed for an addition but not for subtraction, division or
              // shifts.
              case cgt_form_three: cg->operation_register_register_to_register(list, op, s.size, rb, ra, d); break;
              case cgt_form_three_shared:
                cg->move_register_to_register(list, s.size, s.size, rb, d);
                // Here d is both the right operand and the destination, so the generator must read
                // b from it before writing a there.
                cg->operation_register_register_to_register(list, op, s.size, d, ra, d);
                break;
              case cgt_form_three_constant:
                cg->operation_constant_register_to_register(list, op, s.size, static_cast<aint>(b), ra, d);
                break;
            }
            // A new machine for each case keeps registers and memory left by an earlier form from
            // supplying the expected value.
            ttestmachine machine(false, 0x1000);
            ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
            const std::uint64_t got = memory_result ? machine.load(0x100, s.bytes) : machine.read_register(d);
            // Only the low bytes are compared, since a narrow operation may leave other bits above
            // them in the register. ASSERT ends the test at the first wrong value, with the
            // generated code printed to explain it.
            ASSERT_EQ(cgt_mask(s.bytes, got), want)
                << tcgsize_name(s.size).str() << " " << static_cast<int>(op) << " " << cgt_form_names[f] << " a=" << a
                << " b=" << b << "\n"
                << list_text(*list);
            ++checked;
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

// For d := a - d, copying a into d first would destroy the right operand. The result is therefore
// built in a new register t: with a = 7 and d = 5, t becomes 7, then 2, and is copied to d.
TEST_F(CgObjTest, ASharedDestinationOfANonCommutativeOperationGoesThroughANewRegister) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  TRegister a = session.cg->new_integer_register(list, OS_32);
  TRegister d = session.cg->new_integer_register(list, OS_32);
  session.cg->operation_register_register_to_register(list, OP_SUB, OS_32, d, a, d);
  const std::string text = list_text(*list);
  // The name of t is predicted as the number right after d, so no other register may be requested
  // between d and the operation.
  const std::string t = virtual_register_name(make_register(R_INTREGISTER, superregister_of(d) + 1,
                                                            subregister_for_tcgsize(R_INTREGISTER, OS_32)))
                            .str();
  EXPECT_EQ(text, "movx4 " + t + ", " + virtual_register_name(a).str() + "\nopr.sub4 " + t + ", " +
                      virtual_register_name(d).str() + "\nmovx4 " + virtual_register_name(d).str() + ", " + t + "\n");

  list->free_all_items();
  // An addition may swap its operands, so a is added straight to d and no new register is needed.
  session.cg->operation_register_register_to_register(list, OP_ADD, OS_32, d, a, d);
  EXPECT_EQ(list_text(*list), "opr.add4 " + virtual_register_name(d).str() + ", " + virtual_register_name(a).str() + "\n");
}

// ---------------------------------------------------------------------------
// Simplification of operations with a constant.

TEST_F(CgObjTest, OperationsWithAConstantAreSimplified) {
  // The operation and the constant can both be rewritten, so each row states what is expected of
  // both, including rows where nothing changes.
  struct simplify_case {
    TCgSize size;
    topcg op;
    aint value;
    bool overflow_checked;
    topcg want_op;
    aint want_value;
  };
  // AND with 0xFF keeps every bit at OS_8 and is dropped, but clears the upper byte at OS_16 and
  // stays. AND with 0 and OR with all ones give the same result for any operand, so they become
  // moves. Unsigned division by 16 turns into a right shift by 4, as 16 is 2 to the 4th. The
  // signed one must stay, because an arithmetic shift rounds down while division rounds towards
  // zero: -1 >> 4 is -1 but -1 / 16 is 0.
  const simplify_case cases[] = {
      {OS_8, OP_AND, 0xFF, false, OP_NONE, 0xFF},
      {OS_16, OP_AND, 0xFF, false, OP_AND, 0xFF},
      {OS_32, OP_AND, 0, false, OP_MOVE, 0},
      {OS_16, OP_OR, 0xFFFF, false, OP_MOVE, 0xFFFF},
      {OS_32, OP_OR, 0, false, OP_NONE, 0},
      {OS_64, OP_XOR, 0, false, OP_NONE, 0},
      {OS_32, OP_IMUL, 8, false, OP_SHL, 3},
      {OS_32, OP_IMUL, 8, true, OP_IMUL, 8},
      {OS_32, OP_MUL, 1, false, OP_NONE, 1},
      {OS_32, OP_MUL, 0, false, OP_MOVE, 0},
      {OS_32, OP_DIV, 16, false, OP_SHR, 4},
      {OS_32, OP_DIV, 16, true, OP_DIV, 16},
      {OS_32, OP_IDIV, 16, false, OP_IDIV, 16},
      {OS_32, OP_IDIV, 1, false, OP_NONE, 1},
      {OS_32, OP_ROL, 32, false, OP_NONE, 0},
      {OS_32, OP_ROL, 33, false, OP_ROL, 1},
      {OS_8, OP_ROR, 9, false, OP_ROR, 1},
      {OS_64, OP_ROL, 64, false, OP_NONE, 0},
      {OS_32, OP_SUB, 5, false, OP_SUB, 5},
  };
  for (const auto& c : cases) {
    // The switch is set either way for each row, so no row depends on the one before it.
    if (c.overflow_checked) current_settings.local_switches.include(cs_check_overflow);
    else current_settings.local_switches.exclude(cs_check_overflow);
    topcg op = c.op;
    aint value = c.value;
    // Both arguments are changed in place, hence the copies. Rotation counts are reduced by the
    // operand width even when the operation stays: 33 at 32 bits becomes 1, and 9 at 8 bits
    // becomes 1.
    simplify_constant_operation(c.size, op, value);
    EXPECT_EQ(op, c.want_op) << tcgsize_name(c.size).str() << " " << static_cast<int>(c.op) << " " << c.value;
    EXPECT_EQ(value, c.want_value) << tcgsize_name(c.size).str() << " " << static_cast<int>(c.op) << " " << c.value;
  }
}

TEST_F(CgObjTest, ADroppedOperationWithAConstantEmitsNothing) {
  ttestcgsession session;
  TRegister r = session.cg->new_integer_register(&session.list, OS_8);
  session.cg->operation_constant_register(&session.list, OP_AND, OS_8, 0xFF, r);
  EXPECT_EQ(session.list.first, nullptr);
  TRegister s = session.cg->new_integer_register(&session.list, OS_32);
  // A rotation by the full width changes nothing and leaves a plain copy. Source and destination
  // are the same register here, so even that copy must not appear.
  session.cg->operation_constant_register_to_register(&session.list, OP_ROL, OS_32, 32, s, s);
  EXPECT_EQ(session.list.first, nullptr);
}

// ---------------------------------------------------------------------------
// Division by a constant.

TEST_F(CgObjTest, DivisionByAConstantGivesTheExactQuotient) {
  struct division_size {
    TCgSize size;
    int bytes;
    bool is_signed;
  };
  const division_size sizes[] = {{OS_32, 4, false}, {OS_S32, 4, true}, {OS_64, 8, false}, {OS_S64, 8, true}};
  // Odd divisors, even ones and a power of two are mixed, up to the largest signed 32-bit value.
  // The negative ones are used for the signed sizes only.
  const std::int64_t divisors[] = {3, 5, 6, 7, 10, 16, 641, 1000, 65537, 0x7FFFFFFF, -3, -7, -10, -641};
  // The same numbers serve signed and unsigned sizes: -1 is read as 0xFFFFFFFF at OS_32. The
  // smallest 32-bit value is written as a subtraction so that the expression stays within int.
  const std::int64_t dividends[] = {0,     1,          -1,          2,          3,         7,
                                    100,   -100,       12345,       -12345,     0x7FFFFFFF, -0x7FFFFFFF - 1,
                                    65536, 1234567890, -1234567890, 0x40000000, -2,         999};
  for (const auto& s : sizes) {
    if (s.bytes > build_pointer_size) continue;
    for (std::int64_t divisor : divisors) {
      if (!s.is_signed && divisor < 0) continue;
      ttestcgsession session;
      for (std::int64_t n : dividends) {
        std::vector<std::int64_t> values = {n};
        // At 8 bytes a second dividend fills the upper half too: 3 becomes 0x300000015. The
        // product is formed as unsigned, where wrapping round is defined.
        if (s.bytes == 8)
          values.push_back(static_cast<std::int64_t>(static_cast<std::uint64_t>(n) * 0x100000007u));
        for (std::int64_t v : values) {
          TAsmList* list = &session.list;
          list->free_all_items();
          TRegister source = session.cg->new_integer_register(list, s.size);
          TRegister destination = session.cg->new_integer_register(list, s.size);
          session.cg->load_constant_to_register(list, s.size, v, source);
          session.cg->divide_by_constant(list, s.size, divisor, source, destination);
          ttestmachine machine(false, 0x100);
          ASSERT_TRUE(machine.run(*list)) << machine.failure;
          std::uint64_t want;
          // The dividend is first cut to the operand size and then divided as that size reads it.
          // For OS_32, -1 is 4294967295 and a tenth of it is 429496729; for OS_S32, -100 / 7 is
          // -14, rounded towards zero. No divisor is 0 or -1, so the C++ division is defined
          // throughout.
          if (s.is_signed)
            want = cgt_mask(s.bytes, static_cast<std::uint64_t>(cgt_signed(s.bytes, static_cast<std::uint64_t>(v)) /
                                                                divisor));
          else
            want = cgt_mask(s.bytes, static_cast<std::uint64_t>(v)) / static_cast<std::uint64_t>(divisor);
          // Unlike in the test of the forms, the value read is not masked before the comparison.
          EXPECT_EQ(machine.read_register(destination), want)
              << tcgsize_name(s.size).str() << " " << v << " / " << divisor << "\n"
              << list_text(*list);
        }
      }
    }
  }
}

TEST_F(CgObjTest, DivisionByAConstantOfOtherSizesStops) {
  ttestcgsession session;
  TRegister r = session.cg->new_integer_register(&session.list, OS_16);
  // The 16-bit register is passed along with every size, and the size argument alone must bring
  // the stop, for sizes narrower than 32 bits and for the 128-bit one.
  for (TCgSize size : {OS_16, OS_S16, OS_8, OS_128})
    EXPECT_EQ(internal_error_of([&] { session.cg->divide_by_constant(&session.list, size, 3, r, r); }), 2014060601)
        << tcgsize_name(size).str();
}

}  // namespace
}  // namespace qxc
