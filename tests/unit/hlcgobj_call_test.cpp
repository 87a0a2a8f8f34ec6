// Tests of call parameters and calls on the test machine: values in memory
// reaching their parameter parts in both byte orders, the order in which a
// support routine's arguments are loaded, the use of a helper recorded for
// the module, a missing helper, and the result location of a call.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codegen/cgobj.h"
#include "codegen/hlcg2ll.h"
#include "driver/comphook.h"
#include "codegen_fixture.h"
#include "hlcgcall_fixture.h"
#include "symbols/defutil.h"
#include "symbols/symsym.h"

namespace qxc::testing_cpu {
namespace {

// Most tests build a TCGPara by hand, have the generator emit into the session's list, run that
// list on a ttestmachine and compare registers or stack memory with bytes written beforehand. Many
// calls are spelled thlcgobj::name, which switches off virtual dispatch, so the base class body
// runs even where the session's object overrides it.
class HlCgCallTest : public HlCallFixture {
 protected:
  // The bounds 0 to count - 1 with one-byte elements make the byte size equal to count, so a count
  // of 7 gives the range 0..6.
  tarraydef* bytes_type(asizeint count) {
    auto* a = create<tarraydef>(0, count - 1, longint_type);
    a->assign_element_def(byte_type);
    return a;
  }
  // Parts are appended, so the order of the calls decides which bytes of the value each register
  // stands for. OS_32 selects R_SUBD and any other size selects R_SUBQ, so the helper suits parts
  // of 32 or 64 bits. The returned part lets a caller adjust it further, as the shift test does
  // with shiftval.
  static TCGParaLocation* register_part(TCGPara& para, TSuperRegister n, TCgSize size, tdef* def) {
    TCGParaLocation* part = para.append_part();
    part->loc = LOC_REGISTER;
    part->size = size;
    part->def = def;
    part->register_ = make_register(R_INTREGISTER, n, size == OS_32 ? R_SUBD : R_SUBQ);
    return part;
  }
};

// The machine's value of `bytes` bytes at the address, in its byte order.
std::uint64_t hcall_memory_value(ttestmachine& machine, std::uint64_t address, int bytes) {
  // For the bytes 11 12 13 (hex) the result is 0x131211 in little-endian order and 0x111213 in
  // big-endian order. The count may be at most 8, since a larger one would shift past the 64 bits
  // of the result.
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    // The byte is widened before it is shifted; as a plain int it could not be shifted by 32 bits
    // or more.
    const std::uint64_t b = machine.memory[address + static_cast<std::uint64_t>(i)];
    v |= machine.big_endian ? b << (8 * (bytes - 1 - i)) : b << (8 * i);
  }
  return v;
}

// The expected values are computed from the machine's memory, not written down, so one table
// serves both byte orders.
TEST_F(HlCgCallTest, MemoryValuesReachTheirPartsInBothByteOrders) {
  if (build_pointer_size != 8) GTEST_SKIP() << "parts of 8 bytes are a 64-bit layout";
  struct part_case {
    const char* what;
    asizeint size;
    std::vector<int> register_bytes;  // the register parts in order
    int stack_bytes;                  // a last part on the stack, 0 for none
  };
  const part_case cases[] = {
      {"7 bytes in one register", 7, {7}, 0},
      {"24 bytes in three registers", 24, {8, 8, 8}, 0},
      {"12 bytes in a register and on the stack", 12, {8}, 4},
  };
  for (bool big : {false, true}) {
    // The generator reads the byte order from this global while the machine receives it as a
    // constructor argument, and the two must agree for the loads to mean the same thing.
    target_system.endian = big ? endian_big : endian_little;
    for (const auto& c : cases) {
      ttestcallsession session;
      tarraydef* record = bytes_type(c.size);
      TCGPara para;
      para.def = record;
      para.byte_size = c.size;
      para.alignment = 8;
      TSuperRegister n = 0;
      for (int bytes : c.register_bytes) {
        (void)bytes;
        // A part is declared as a full 8-byte register even when it carries 7 bytes. The generator
        // has to work out the short tail from the parameter's byte size, and the table's count is
        // used just for the expected value.
        register_part(para, n++, OS_64, qword_type);
      }
      if (c.stack_bytes != 0) {
        TCGParaLocation* part = para.append_part();
        part->loc = LOC_REFERENCE;
        part->size = OS_32;
        part->def = ulong_type;
        // The slot sits at offset 0 from the stack pointer, which is why the check below reads it
        // at stack_address itself.
        part->reference.base = NR_STACK_POINTER_REG;
        part->reference.offset = 0;
      }
      session.hlcg->thlcgobj::load_reference_to_parameter(&session.list, record, at(session, 0x100), para);
      ttestmachine machine(big, 0x10000);
      // The bytes run 0x11, 0x12 and so on without repeats, up to 0x28 for the 24-byte record, so
      // a swapped or misplaced byte changes the result.
      for (int i = 0; i < c.size; ++i) machine.memory[0x100 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x11 + i);
      run(machine, session.list);
      // The walk repeats the order in which the parts were appended. For the 12-byte record it
      // ends at offset 8, so the stack check compares the four bytes from 0x108.
      std::uint64_t offset = 0;
      n = 0;
      for (int bytes : c.register_bytes) {
        // A short record sits in the low bytes of its register as the
        // value of its bytes in the target's order.
        EXPECT_EQ(machine.read_register(make_register(R_INTREGISTER, n, R_SUBQ)),
                  hcall_memory_value(machine, 0x100 + offset, bytes))
            << c.what << (big ? " big" : " little") << " register " << n << "\n"
            << list_text(session.list);
        offset += static_cast<std::uint64_t>(bytes);
        ++n;
      }
      if (c.stack_bytes != 0) {
        EXPECT_EQ(hcall_memory_value(machine, ttestcallsession::stack_address, c.stack_bytes),
                  hcall_memory_value(machine, 0x100 + offset, c.stack_bytes))
            << c.what << (big ? " big" : " little");
      }
    }
  }
}

TEST_F(HlCgCallTest, SevenByteRecordIsAssembledFromShiftedPieces) {
  if (build_pointer_size != 8) GTEST_SKIP() << "a 7-byte register part is a 64-bit layout";
  struct shift_case {
    bool big;
    const char* shifts;  // the shift amounts in the order they are emitted
  };
  // Seven bytes are read as pieces of 4, 2 and 1. In little-endian order the first piece stays in
  // place, the second moves up by 4 * 8 = 32 and the last by 6 * 8 = 48. In big-endian order the
  // first piece lies above three bytes and moves by 24, the second above one byte and moves by 8,
  // and the last stays.
  const shift_case cases[] = {{false, "32 48 "}, {true, "24 8 "}};
  for (const auto& c : cases) {
    target_system.endian = c.big ? endian_big : endian_little;
    ttestcallsession session;
    tarraydef* record = bytes_type(7);
    TCGPara para;
    para.def = record;
    para.byte_size = 7;
    para.alignment = 8;
    register_part(para, 0, OS_64, qword_type);
    session.hlcg->thlcgobj::load_reference_to_parameter(&session.list, record, at(session, 0x100), para);
    std::string shifts;
    int ors = 0;
    for (auto* item = session.list.first; item != nullptr; item = item->next) {
      // The list also holds items that are not instructions, and the cast to ttestinstruction is
      // valid only after this test.
      if (static_cast<tai*>(item)->item_kind != ait_instruction) continue;
      auto* i = static_cast<ttestinstruction*>(item);
      // A shift by a constant is a tm_opc instruction with its amount in operand 1, while the
      // pieces are joined by register operations of kind tm_opr.
      if (i->test_op == tm_opc && i->cg_op == OP_SHL) shifts += std::to_string(i->operands[1]->val) + " ";
      if (i->test_op == tm_opr && i->cg_op == OP_OR) ++ors;
    }
    EXPECT_EQ(shifts, c.shifts) << list_text(session.list);
    // Three pieces need two joins.
    EXPECT_EQ(ors, 2);
  }
}

TEST_F(HlCgCallTest, SingleInMemoryReachesAnIntegerPartAsItsBitPattern) {
  ttestcallsession session;
  TCGPara para;
  para.def = ulong_type;
  para.byte_size = 4;
  para.alignment = 4;
  register_part(para, 3, OS_32, ulong_type);
  session.hlcg->thlcgobj::load_fpu_reference_to_parameter(&session.list, s32real_type, at(session, 0x200, 4),
                                                          para);
  ttestmachine machine(target_system.endian == endian_big, 0x10000);
  const float value = 1.5f;
  std::uint32_t bits;
  // The copy takes the bits of the float without converting its value. 1.5 has the exponent field
  // 127 and the top fraction bit set, which gives 0x3FC00000.
  std::memcpy(&bits, &value, 4);
  machine.store(0x200, 4, bits);
  run(machine, session.list);
  EXPECT_EQ(machine.read_register(make_register(R_INTREGISTER, 3, R_SUBD)), 0x3FC00000u) << list_text(session.list);

  // A part of another size cannot hold the value.
  TCGPara wide;
  wide.def = qword_type;
  wide.byte_size = 8;
  register_part(wide, 3, OS_64, qword_type);
  // The parameter is now 8 bytes wide while the source is still a 4-byte single, and the generator
  // must stop with this number instead of emitting a partial load.
  EXPECT_EQ(qxc_test::internal_error_of([&] {
              session.hlcg->thlcgobj::load_fpu_reference_to_parameter(&session.list, s32real_type,
                                                                      at(session, 0x200, 4), wide);
            }),
            2014080603);
  // The shared record of internal errors is emptied so that the deliberate one is not left for
  // later code to find.
  testing_symtable::internal_errors.clear();
}

TEST_F(HlCgCallTest, ConstantsAndRegistersGoToTheHighEndOfAShiftedPart) {
  if (build_pointer_size != 8) GTEST_SKIP() << "a shifted 64-bit part";
  ttestcallsession session;
  TCGPara para;
  para.def = qword_type;
  para.byte_size = 4;
  TCGParaLocation* part = register_part(para, 2, OS_64, qword_type);
  // A negative shift moves the value up: 0x1234 shifted by 32 bits becomes 0x123400000000, leaving
  // the low half of the register zero.
  part->shiftval = -32;
  session.hlcg->thlcgobj::load_constant_to_parameter(&session.list, ulong_type, 0x1234, para);
  TCGPara second;
  second.def = qword_type;
  second.byte_size = 4;
  // The second parameter uses register 4, so both sequences can run in one list without one
  // overwriting the other's result.
  register_part(second, 4, OS_64, qword_type)->shiftval = -32;
  TRegister r = session.hlcg->new_integer_register(&session.list, qword_type);
  session.hlcg->load_constant_to_register(&session.list, qword_type, 0x55, r);
  session.hlcg->thlcgobj::load_register_to_parameter(&session.list, qword_type, r, second);
  ttestmachine machine(false, 0x10000);
  run(machine, session.list);
  EXPECT_EQ(machine.read_register(make_register(R_INTREGISTER, 2, R_SUBQ)), 0x123400000000u);
  EXPECT_EQ(machine.read_register(make_register(R_INTREGISTER, 4, R_SUBQ)), 0x5500000000u);
}

TEST_F(HlCgCallTest, SupportRoutineArgumentsLoadInTheOrderTheirConventionPushes) {
  struct order_case {
    tproccalloption convention;
    std::vector<int> order;
  };
  // Only on i386 does the table expect the pascal convention to load from the first argument on;
  // elsewhere it expects the same last-to-first order as the other two.
  const bool pascal_left_to_right = build_cpu == tbuild_cpu::i386;
  const order_case cases[] = {
      {pocall_stdcall, {3, 2, 1}},
      {pocall_cdecl, {3, 2, 1}},
      {pocall_pascal, pascal_left_to_right ? std::vector<int>{1, 2, 3} : std::vector<int>{3, 2, 1}},
  };
  tprocdef* routine = helper("kzr_initialize_array");
  // The loop changes the helper's definition in place, so its convention is noted here and put
  // back after the loop.
  const tproccalloption saved = routine->calling_convention;
  for (const auto& c : cases) {
    routine->calling_convention = c.convention;
    ttestcallsession session;
    std::vector<int> order;
    std::vector<thlcgobj::tparameterloader> loaders;
    // Each loader takes i by value because it is called after this loop has ended. The session and
    // the order list are taken by reference, so the loaders must be used within this pass of the
    // outer loop.
    for (int i = 1; i <= 3; ++i)
      loaders.push_back([&, i](const TCGPara& para) {
        order.push_back(i);
        session.hlcg->load_constant_to_parameter(&session.list, size_sint_type, 100 + i, para);
      });
    session.hlcg->call_helper_with_arguments(&session.list, "kzr_initialize_array", loaders);
    // The order records when each loader ran, while the arguments seen by the machine must stay
    // 101, 102, 103 for each convention. Load order may vary, but which parameter gets which value
    // may not.
    EXPECT_EQ(order, c.order) << static_cast<int>(c.convention);
    ttestmachine machine(target_system.endian == endian_big, 0x10000);
    auto calls = run(machine, session.list);
    // This has to stop the test on failure, because the lines below index the first call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, name_of("kzr_initialize_array"));
    EXPECT_EQ(calls[0].arguments, (std::vector<std::uint64_t>{101, 102, 103}));
  }
  routine->calling_convention = saved;
}

TEST_F(HlCgCallTest, HelperUseIsRecordedUnlessTheSystemUnitIsCompiled) {
  tprocdef* routine = helper("kzr_rangeerror");
  auto recorded = [&] {
    TKZObjectList* used = test_module->foreign_symbols_used;
    // A missing list means that no foreign symbol has been recorded yet, which counts as not
    // recorded.
    if (used == nullptr) return false;
    for (std::int32_t i = 0; i < used->item_count(); ++i)
      if (used->item_at(i) == routine->routine_symbol) return true;
    return false;
  };
  {
    ttestcallsession session;
    // The system-unit half must come first: a symbol recorded by the other half would stay in the
    // module's list and make this check fail. The switch is taken out again before the second
    // call.
    current_settings.module_switches.include(cs_compilesystem);
    TCGPara result;
    session.hlcg->call_compiler_helper_by_name(&session.list, "kzr_rangeerror", {}, nullptr, result);
    EXPECT_FALSE(recorded());
    current_settings.module_switches.exclude(cs_compilesystem);
  }
  ttestcallsession session;
  TCGPara result;
  session.hlcg->call_compiler_helper_by_name(&session.list, "kzr_rangeerror", {}, nullptr, result);
  EXPECT_TRUE(recorded());
  // The call goes to the helper's assembler name, with the volatile
  // registers claimed around it.
  const std::string text = list_text(session.list);
  EXPECT_NE(text.find("call " + name_of("kzr_rangeerror")), std::string::npos) << text;
  EXPECT_NE(text.find("alloc"), std::string::npos) << text;
}

TEST_F(HlCgCallTest, AMissingHelperIsFatal) {
  ttestcallsession session;
  bool aborted = false;
  try {
    // The name matches no helper. The exception is caught here so that the test can go on to check
    // the reported message as well.
    session.hlcg->call_helper_with_arguments(&session.list, "kzr_no_such_helper", {});
  } catch (const ECompilerAbort&) {
    aborted = true;
  }
  EXPECT_TRUE(aborted);
  EXPECT_TRUE(has_message(6046));
}

TEST_F(HlCgCallTest, ResultLocationIsTheRoutinesOrANewOneForAForcedType) {
  ttestcallsession session;
  tprocdef* getmem = helper("kzr_getmem");
  TCGPara own;
  // Without a forced type the result is the routine's own location, which is not marked temporary.
  // With one, a temporary location of that type is built, and clear_if_temporary must release its
  // parts, leaving no first part.
  session.hlcg->call_result_location(getmem, nullptr, own);
  ASSERT_NE(own.first_part, nullptr);
  EXPECT_FALSE(own.temporary);
  EXPECT_EQ(own.first_part->loc, LOC_REGISTER);
  TCGPara forced;
  session.hlcg->call_result_location(getmem, qword_type, forced);
  EXPECT_TRUE(forced.temporary);
  EXPECT_EQ(forced.def, qword_type);
  forced.clear_if_temporary();
  EXPECT_EQ(forced.first_part, nullptr);
}

TEST_F(HlCgCallTest, ForwardingRoutineJumpsToItsTarget) {
  ttestcallsession session;
  tprocdef* routine = helper("kzr_rangeerror");
  session.hlcg->emit_forwarding_routine(&session.list, routine, "local_name", "target_name", true);
  TAsmSymbol* symbol = data->find_symbol("local_name");
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->binding, AB_GLOBAL);
  // The jump counter takes in any instruction, so a count of 1 also means that the routine's body
  // is that single instruction.
  int sections = 0, starts = 0, ends = 0, jumps = 0;
  for (auto* item = session.list.first; item != nullptr; item = item->next) {
    switch (static_cast<tai*>(item)->item_kind) {
      case ait_section: ++sections; break;
      case ait_symbol: ++starts; break;
      case ait_symbol_end: ++ends; break;
      case ait_instruction: ++jumps; break;
      default: break;
    }
  }
  EXPECT_EQ(sections, 1);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(jumps, 1);
}

}  // namespace
}  // namespace qxc::testing_cpu

namespace qxc::testing_cpu {
namespace {

TEST_F(HlCgCallTest, FloatingPointValuesReachPartsOfEveryKind) {
  enum class hcall_from { fpu_register, mm_register, memory };
  struct float_case {
    const char* what;
    hcall_from from;
    TCGLoc part_kind;
    bool single;
  };
  const float_case cases[] = {
      {"single in a floating-point register to an integer part", hcall_from::fpu_register, LOC_REGISTER, true},
      {"double in a floating-point register to a stack slot", hcall_from::fpu_register, LOC_REFERENCE, false},
      {"double in memory to a floating-point part", hcall_from::memory, LOC_FPUREGISTER, false},
      {"single in memory to an integer part", hcall_from::memory, LOC_REGISTER, true},
      {"single in a vector register to an integer part", hcall_from::mm_register, LOC_REGISTER, true},
      {"double in memory to a vector part", hcall_from::memory, LOC_MMREGISTER, false},
  };
  for (const auto& c : cases) {
    ttestcallsession session;
    // The casts give both branches the common type tdef*, which the conditional operator needs.
    tdef* def = c.single ? static_cast<tdef*>(s32real_type) : static_cast<tdef*>(s64real_type);
    const TCgSize size = c.single ? OS_F32 : OS_F64;
    const TCgSize int_size = c.single ? OS_32 : OS_64;
    const int bytes = c.single ? 4 : 8;
    const treference source = at(session, 0x300, 8);
    tlocation loc;
    // The two register cases begin by emitting a load from the source address, so the value under
    // test starts in memory for each case and merely takes a different path from there.
    switch (c.from) {
      case hcall_from::fpu_register:
        clear_location(loc, LOC_FPUREGISTER, size);
        loc.register_ = session.hlcg->new_fpu_register(&session.list, def);
        session.hlcg->load_reference_to_fpu_register(&session.list, def, def, source, loc.register_);
        break;
      case hcall_from::mm_register:
        clear_location(loc, LOC_MMREGISTER, size);
        loc.register_ = session.hlcg->new_mm_register(&session.list, def);
        session.hlcg->load_reference_to_mm_register(&session.list, def, def, source, loc.register_,
                                                    scalar_move_shuffle);
        break;
      case hcall_from::memory:
        clear_reference_location(loc, LOC_REFERENCE, size, 8, tvolatilityset{});
        loc.reference = source;
        break;
    }
    TCGPara para;
    para.def = def;
    para.byte_size = bytes;
    para.alignment = 8;
    TCGParaLocation* part = para.append_part();
    part->loc = c.part_kind;
    part->def = c.part_kind == LOC_REGISTER ? (c.single ? ulong_type : qword_type) : def;
    // Integer and stack parts are described by the integer size of the same width, since they
    // carry the bit pattern; floating-point and vector parts keep the floating-point size.
    part->size = c.part_kind == LOC_REGISTER || c.part_kind == LOC_REFERENCE ? int_size : size;
    TRegisterType type = c.part_kind == LOC_FPUREGISTER ? R_FPUREGISTER
                         : c.part_kind == LOC_MMREGISTER ? R_MMREGISTER
                                                         : R_INTREGISTER;
    if (c.part_kind == LOC_REFERENCE) {
      part->reference.base = NR_STACK_POINTER_REG;
      part->reference.offset = 8;
    } else {
      part->register_ = make_register(type, 1, subregister_for_tcgsize(type, part->size));
    }
    session.hlcg->thlcgobj::pass_location_value_to_parameter(&session.list, def, loc, para, bytes);
    ttestmachine machine(target_system.endian == endian_big, 0x10000);
    const std::uint64_t bits = c.single ? 0x3FC00000u : 0x4009000000000000u;  // 1.5 and 3.125
    // Memory is filled after the code has been emitted but before it runs, which is early enough
    // because nothing is loaded until run executes the list. 3.125 is 1.5625 * 2, so its exponent
    // field is 0x400 and its fraction begins with 9.
    machine.store(0x300, bytes, bits);
    run(machine, session.list);
    const std::uint64_t got = c.part_kind == LOC_REFERENCE
                                  ? machine.load(ttestcallsession::stack_address + 8, bytes)
                                  : machine.read_register(part->register_);
    EXPECT_EQ(got, bits) << c.what << "\n" << list_text(session.list);
  }

  // A value that is in no register file and not in memory.
  ttestcallsession session;
  // A constant location matches none of the register or memory cases of the dispatch, so it must
  // end in the internal error.
  tlocation constant;
  clear_location(constant, LOC_CONSTANT, OS_F64);
  TCGPara para;
  para.def = s64real_type;
  register_part(para, 1, OS_64, qword_type);
  EXPECT_EQ(qxc_test::internal_error_of([&] {
              session.hlcg->thlcgobj::pass_location_value_to_parameter(&session.list, s64real_type, constant, para, 8);
            }),
            2011010212);
  testing_symtable::internal_errors.clear();
}

}  // namespace
}  // namespace qxc::testing_cpu
