// Tests of the register allocator on the test back end: colouring and
// coalescing, spilling, the final translation, the internal errors, and
// generated programs that must compute the same before and after allocation.
#include "codegen/rgobj.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/tgobj.h"
#include "codegen_fixture.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "symbols/symtype.h"
#include "testcpu.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using testing_cpu::tc_eq;
using testing_cpu::tc_ge;
using testing_cpu::tc_lt;
using testing_cpu::tc_ne;
using testing_cpu::ttestbackend;
using testing_cpu::ttestinstruction;
using testing_cpu::ttestmachine;
using testing_cpu::ttestop;

constexpr std::uint64_t rg_test_frame_base = 0x8000;
constexpr std::uint64_t rg_test_data_base = 0x1000;

// An allocator that can be told which registers the first colouring pass
// leaves without colour, and that keeps what that pass gave.
class rg_test_spy_allocator : public trgobj {
  QXC_CLASS(rg_test_spy_allocator, trgobj)

  using trgobj::trgobj;

  void run_colouring_pass() override {
    trgobj::run_colouring_pass();
    ++passes;
    for (std::uint32_t i = 0; i < spilled_nodes.length; ++i) ever_spilled.insert(spilled_nodes.buffer[i]);
    if (passes != 1) return;
    if (!force_spill.empty()) {
      // As a register without colour: its colour is its own number.
      spilled_nodes.clear();
      for (TSuperRegister n : force_spill) {
        spilled_nodes.add(n);
        reginfo[n].colour = n;
      }
    }
    for (tai_cpu_abstract* move : late_moves) record_move(move);
    for (std::uint32_t i = 0; i < spilled_nodes.length; ++i) first_spilled.insert(spilled_nodes.buffer[i]);
    for (std::uint32_t n = 0; n < next_virtual; ++n) first_colours.push_back(reginfo[n].colour);
  }
  bool spill_registers_in_list(TAsmList* list, tai* head) override {
    bool changed = trgobj::spill_registers_in_list(list, head);
    if (after_first_spill.empty()) after_first_spill = testing_cpu::list_text(*list);
    return changed;
  }

  std::vector<TSuperRegister> force_spill;
  // Moves noted only after the first pass, so that it cannot coalesce them.
  std::vector<tai_cpu_abstract*> late_moves;
  std::set<TSuperRegister> first_spilled;
  std::set<TSuperRegister> ever_spilled;  // by the colouring of any pass
  std::vector<TSuperRegister> first_colours;
  std::string after_first_spill;
  int passes = 0;
};

rg_test_spy_allocator* rg_test_spy_for(ttestbackend& be) {
  auto spy = create<rg_test_spy_allocator>(R_INTREGISTER, be.subregister(), be.usable().data(),
                               static_cast<std::int32_t>(be.usable().size()) - 1, first_virtual_int_superregister,
                               tcpuregisterset());
  be.use_allocator(spy);
  return spy;
}

class RegisterAllocator : public qxc_test::AsmDataFixture {
 protected:
  void SetUp() override {
    AsmDataFixture::SetUp();
    saved_settings_ = current_settings;
  }
  void TearDown() override {
    current_settings = saved_settings_;
    AsmDataFixture::TearDown();
  }

  // Runs the list on a fresh machine with the frame pointer set; the data
  // area is what the result is compared by.
  static ttestmachine run(const ttestbackend& be, bool big_endian = false) {
    ttestmachine m(big_endian);
    m.write_register(ttestbackend::frame_register(), rg_test_frame_base);
    m.routines["twice"] = [&be](ttestmachine& mm) {
      TRegister arg = be.cpu(be.usable()[0]);
      mm.write_register(arg, mm.read_register(arg) * 2 + 1);
      // The routine destroys its other scratch register.
      if (be.usable().size() >= 4) mm.write_register(be.cpu(be.usable()[1]), 0x5A5A5A5A5A5A5A5Aull);
    };
    EXPECT_TRUE(m.run(be.list)) << m.failure << "\n" << testing_cpu::list_text(be.list);
    return m;
  }
  static std::vector<std::uint8_t> data_of(const ttestmachine& m) {
    auto start = m.memory.begin() + rg_test_data_base;
    return std::vector<std::uint8_t>(start, start + 0x800);
  }
  // The operands that still name a virtual register.
  static std::string virtual_operands(const TAsmList& list) {
    std::string out;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next) {
      if (static_cast<tai*>(item)->item_kind != ait_instruction) continue;
      auto& i = *static_cast<ttestinstruction*>(item);
      for (int n = 0; n < i.operand_count; ++n) {
        const toper& o = *i.operands[n];
        std::vector<TRegister> regs;
        if (o.operand_type == top_reg) regs.push_back(o.reg);
        if (o.operand_type == top_ref) regs = {o.ref->base, o.ref->index};
        for (TRegister r : regs)
          if (r != 0 && superregister_of(r) >= first_virtual_int_superregister)
            out += testing_cpu::instruction_text(i) + "\n";
      }
    }
    return out;
  }
  // The instructions that read a register released before an earlier
  // instruction (a release stands before the register's last instruction):
  // the peephole optimisers take such a register for dead.
  static std::string reads_of_released_registers(const TAsmList& list) {
    std::set<TSuperRegister> released;
    std::set<TSuperRegister> releasing;
    std::string out;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next) {
      auto hp = static_cast<tai*>(item);
      if (hp->item_kind == ait_regalloc) {
        auto marker = static_cast<tai_regalloc*>(hp);
        const TSuperRegister n = superregister_of(marker->register_);
        if (marker->allocation_type == ra_dealloc) releasing.insert(n);
        if (marker->allocation_type == ra_alloc) {
          releasing.erase(n);
          released.erase(n);
        }
        continue;
      }
      if (hp->item_kind != ait_instruction) continue;
      auto& i = *static_cast<ttestinstruction*>(item);
      for (int n = 0; n < i.operand_count; ++n)
        if (i.operands[n]->operand_type == top_reg && i.get_operand_access_type(n) != operand_write &&
            released.count(superregister_of(i.operands[n]->reg)) != 0)
          out += testing_cpu::instruction_text(i) + "\n";
      released.insert(releasing.begin(), releasing.end());
      releasing.clear();
    }
    return out;
  }
  // How many lines of the text are `line`.
  static int lines_of(const std::string& text, const std::string& line) {
    return count_of("\n" + text, "\n" + line + "\n");
  }
  static int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }

 private:
  tsettings saved_settings_;
};

// ---------------------------------------------------------------------------
// Colouring and coalescing.

TEST_F(RegisterAllocator, ThreeLiveWithTwoColoursSpillsOneAndColoursTheOthersInOrder) {
  ttestbackend be(2);
  rg_test_spy_allocator* spy = rg_test_spy_for(be);
  TRegister base = be.reg();
  TRegister a = be.reg();
  TRegister b = be.reg();
  TRegister c = be.reg();
  be.movi(a, 1);
  be.movi(b, 2);
  be.movi(c, 3);
  be.op2(testing_cpu::tm_add, a, b);
  be.op2(testing_cpu::tm_add, b, c);
  be.op2(testing_cpu::tm_add, c, a);
  be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
  be.st(c, base, 0, 0);
  std::vector<std::uint8_t> before = data_of(run(be));
  spy->allocate_registers(&be.list, nullptr);

  std::set<TSuperRegister> live = {superregister_of(a), superregister_of(b), superregister_of(c)};
  ASSERT_EQ(spy->first_spilled.size(), 1u);
  EXPECT_TRUE(live.count(*spy->first_spilled.begin()));
  std::set<TSuperRegister> colours;
  for (TSuperRegister n : live)
    if (!spy->first_spilled.count(n)) colours.insert(spy->first_colours[n]);
  EXPECT_EQ(colours, (std::set<TSuperRegister>{be.usable()[0], be.usable()[1]}));
  // The registers spilled in any pass are known as spilled after the
  // allocation (their colours name no register of their values), the
  // others are not.
  EXPECT_TRUE(spy->was_spilled(*spy->first_spilled.begin()));
  for (TSuperRegister n = spy->first_virtual; n < spy->next_virtual; ++n)
    EXPECT_EQ(spy->was_spilled(n), spy->ever_spilled.count(n) == 1) << n;
  EXPECT_EQ(virtual_operands(be.list), "");
  EXPECT_EQ(data_of(run(be)), before);
}

TEST_F(RegisterAllocator, AmongEqualCandidatesTheLightestIsSpilled) {
  ttestbackend be(2);
  rg_test_spy_allocator* spy = rg_test_spy_for(be);
  TRegister a = be.reg();
  TRegister b = be.reg();
  TRegister c = be.reg();
  be.movi(a, static_cast<std::int64_t>(rg_test_data_base));
  // b and c are used in a loop body, weighted accordingly.
  be.weight = 100;
  be.movi(b, 2);
  be.movi(c, 3);
  be.op2(testing_cpu::tm_add, b, c);
  be.op2(testing_cpu::tm_add, c, b);
  be.weight = 1;
  be.op2(testing_cpu::tm_add, b, a);
  be.op2(testing_cpu::tm_add, c, b);
  be.st(c, a, 0, 0);
  std::vector<std::uint8_t> before = data_of(run(be));
  spy->allocate_registers(&be.list, nullptr);
  EXPECT_EQ(spy->first_spilled, std::set<TSuperRegister>{superregister_of(a)});
  EXPECT_EQ(data_of(run(be)), before);
}

TEST_F(RegisterAllocator, TranslationDropsSyncResizeAndMarkUsedMarkers) {
  ttestbackend be(3);
  TSuperRegister marked = ttestbackend::usable_order()[5];
  TRegister a = be.reg();
  be.list.append_item(tai_regalloc::create_mark_used(be.cpu(marked)));
  be.movi(a, static_cast<std::int64_t>(rg_test_data_base));
  be.list.append_item(tai_regalloc::create_sync(a));
  be.list.append_item(tai_regalloc::create_resize(a));
  be.st(a, a, 0, 0);
  be.rg->allocate_registers(&be.list, nullptr);
  std::string text = testing_cpu::list_text(be.list);
  EXPECT_EQ(count_of(text, "sync"), 0) << text;
  EXPECT_EQ(count_of(text, "resize"), 0) << text;
  EXPECT_EQ(count_of(text, "markused"), 0) << text;
  EXPECT_TRUE(be.rg->marked_used);
  EXPECT_TRUE(be.rg->used_in_routine.contains(static_cast<std::uint8_t>(marked)));
  EXPECT_TRUE(be.rg->used_in_routine.contains(static_cast<std::uint8_t>(be.rg->info_of(superregister_of(a)).colour)));
  EXPECT_TRUE(be.rg->is_in_use());
}

TEST_F(RegisterAllocator, NonInterferingMoveIsCoalescedAndVanishesWithItsMarkers) {
  ttestbackend be(3);
  TRegister base = be.reg();
  TRegister a = be.reg();
  TRegister b = be.reg();
  be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
  be.movi(a, 7);
  be.mov(b, a);
  be.st(b, base, 0, 0);
  be.rg->allocate_registers(&be.list, nullptr);
  EXPECT_EQ(be.rg->info_of(superregister_of(a)).colour, be.rg->info_of(superregister_of(b)).colour);
  std::string text = testing_cpu::list_text(be.list);
  EXPECT_EQ(count_of(text, "mov "), 0) << text;
  // a is released and b allocated at the move: that pair is gone too, so the
  // shared register has one allocation and one release.
  std::string colour = virtual_register_name(be.cpu(be.rg->info_of(superregister_of(a)).colour)).str();
  EXPECT_EQ(lines_of(text, "alloc " + colour), 1) << text;
  EXPECT_EQ(lines_of(text, "dealloc " + colour), 1) << text;
  EXPECT_EQ(run(be).load(rg_test_data_base, 8) & 0xFF, 7u);
}

// A value computed into a temporary and moved back into a register that
// lives across the whole list (a register variable): the spans overlap, but
// the variable's old value is dead from the temporary's first instruction
// to the move, so the two share a register and the move disappears.  Not
// when the old value is read in between.
TEST_F(RegisterAllocator, TemporaryMovedBackIntoALongLivedRegisterSharesItUnlessTheOldValueIsRead) {
  for (bool read_between : {false, true}) {
    SCOPED_TRACE(read_between ? "old value read in between" : "old value dead in between");
    ttestbackend be(4);
    TRegister base = be.reg();
    TRegister v = be.reg();
    TRegister w = be.reg();
    TRegister t = be.reg();
    be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
    be.movi(v, 5);
    be.movi(w, 3);
    be.add3(t, v, w);
    be.addi(t, 1);
    if (read_between) be.st(v, base, 0, 8);
    be.mov(v, t);
    be.st(v, base, 0, 0);
    be.st(w, base, 0, 16);
    be.rg->allocate_registers(&be.list, nullptr);
    std::string text = testing_cpu::list_text(be.list);
    const bool shared = be.rg->info_of(superregister_of(v)).colour == be.rg->info_of(superregister_of(t)).colour;
    EXPECT_EQ(shared, !read_between) << text;
    EXPECT_EQ(reads_of_released_registers(be.list), "") << text;
    EXPECT_EQ(count_of(text, "mov "), read_between ? 1 : 0) << text;
    ttestmachine m = run(be);
    EXPECT_EQ(m.load(rg_test_data_base, 8), 9u);
    if (read_between) {
      EXPECT_EQ(m.load(rg_test_data_base + 8, 8), 5u);
    }
    EXPECT_EQ(m.load(rg_test_data_base + 16, 8), 3u);
  }
}

// A value moved into a processor register that becomes live at the move (an
// argument register claimed right before it) takes that register: the
// source dies in the move, and the claim does not make them interfere.
TEST_F(RegisterAllocator, ValueMovedIntoARegisterClaimedAtTheMoveTakesThatRegister) {
  ttestbackend be(4);
  TRegister arg = be.cpu(be.usable()[0]);
  TRegister base = be.reg();
  TRegister v = be.reg();
  be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
  be.movi(v, 20);
  // The call destroys the first two usable registers.
  tcpuregisterset scratch;
  scratch.include(static_cast<std::uint8_t>(be.usable()[0]));
  scratch.include(static_cast<std::uint8_t>(be.usable()[1]));
  be.rg->reserve_cpu_register_set(&be.list, scratch);
  be.mov(arg, v);
  be.call("twice");
  be.st(arg, base, 0, 0);
  be.rg->release_cpu_register_set(&be.list, scratch);
  be.rg->allocate_registers(&be.list, nullptr);
  std::string text = testing_cpu::list_text(be.list);
  EXPECT_EQ(be.rg->info_of(superregister_of(v)).colour, be.usable()[0]) << text;
  EXPECT_EQ(reads_of_released_registers(be.list), "") << text;
  EXPECT_EQ(count_of(text, "mov "), 0) << text;
  EXPECT_EQ(run(be).load(rg_test_data_base, 8), 41u);
}

TEST_F(RegisterAllocator, MoveFromRegisterOutsideTheUsableSetIsFrozen) {
  ttestbackend be(3);
  TRegister outside = be.cpu(ttestbackend::usable_order()[3]);
  TRegister base = be.reg();
  TRegister v = be.reg();
  be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
  be.movi(outside, 11);
  be.mov(v, outside);
  be.st(v, base, 0, 0);
  be.rg->allocate_registers(&be.list, nullptr);
  int moves = 0;
  for (TLinkedListItem* m = be.rg->processed_moves->first; m != nullptr; m = m->next) {
    ++moves;
    EXPECT_EQ(static_cast<Tmoveins*>(m)->move_set, ms_frozen_moves);
  }
  EXPECT_EQ(moves, 1);
  EXPECT_NE(be.rg->info_of(superregister_of(v)).colour, superregister_of(outside));
  EXPECT_EQ(count_of(testing_cpu::list_text(be.list), "mov "), 1);
  EXPECT_EQ(run(be).load(rg_test_data_base, 8) & 0xFF, 11u);
}

TEST_F(RegisterAllocator, StackPointerIsNeverAColour) {
  TSuperRegister sp = superregister_of(NR_STACK_POINTER_REG);
  TSuperRegister other = ttestbackend::usable_order()[0];
  ttestbackend be({sp, other}, build_pointer_size == 8 ? R_SUBQ : R_SUBD);
  TRegister base = be.reg();
  be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
  be.st(base, base, 0, 0);
  be.rg->allocate_registers(&be.list, nullptr);
  EXPECT_EQ(be.rg->info_of(superregister_of(base)).colour, other);
  EXPECT_FALSE(be.rg->used_in_routine.contains(static_cast<std::uint8_t>(sp)));
}

TEST_F(RegisterAllocator, NoSubRegisterAllocatorIgnoresTheRequestedOne) {
  TSuperRegister usable[] = {0, 1};
  auto rg = create<trgobj>(R_MMREGISTER, R_SUBNONE, usable, 1, first_virtual_mm_superregister, tcpuregisterset());
  TRegister r = rg->new_virtual_register(nullptr, R_SUBD);
  EXPECT_EQ(subregister_of(r), R_SUBNONE);
  EXPECT_EQ(register_type_of(r), R_MMREGISTER);
  EXPECT_EQ(superregister_of(r), first_virtual_mm_superregister);
  free_object(rg);
}

TEST_F(RegisterAllocator, BackwardRecordedCodePlacedBeforeExtendsTheLiveRanges) {
  ttestbackend be(2);
  TRegister base = be.reg();
  TRegister a = be.reg();
  TRegister c = be.reg();
  // The body, recorded first.
  be.addi(a, 1);
  be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
  ttestinstruction* last_use = be.st(a, base, 0, 0);
  // The entry code, recorded afterwards and placed before the body.
  be.rg->set_scan_direction(rad_backwards);
  TAsmList body;
  body.append_list(be.list);
  ttestinstruction* entry_first = be.movi(c, 3);
  be.movi(a, 5);
  ttestinstruction* entry_last = be.op2(testing_cpu::tm_add, a, c);
  be.rg->set_scan_direction(rad_forward);
  be.list.append_list(body);

  EXPECT_EQ(be.rg->info_of(superregister_of(a)).live_start, entry_first->next);
  EXPECT_EQ(be.rg->info_of(superregister_of(a)).live_end, last_use);
  EXPECT_EQ(be.rg->info_of(superregister_of(c)).live_start, entry_first);
  EXPECT_EQ(be.rg->info_of(superregister_of(c)).live_end, entry_last);
  std::vector<std::uint8_t> before = data_of(run(be));
  be.rg->allocate_registers(&be.list, nullptr);
  EXPECT_NE(be.rg->info_of(superregister_of(a)).colour, be.rg->info_of(superregister_of(c)).colour);
  EXPECT_EQ(data_of(run(be)), before);
  EXPECT_EQ(run(be).load(rg_test_data_base, 8) & 0xFF, 9u);
}

// ---------------------------------------------------------------------------
// Spilling.

struct rg_test_spill_shape_case {
  const char* name;
  bool separate;
  bool read_and_write;  // add3 a, a, b; otherwise movi a (write only)
};

TEST_F(RegisterAllocator, SpilledUseGetsItsLoadAndStoreThroughTemporaries) {
  const rg_test_spill_shape_case cases[] = {
      {"read and write, one temporary", false, true},
      {"read and write, separate temporaries", true, true},
      {"write only", false, false},
  };
  for (const rg_test_spill_shape_case& sc : cases) {
    SCOPED_TRACE(sc.name);
    ttestbackend be(4);
    rg_test_spy_allocator* spy = rg_test_spy_for(be);
    spy->separate_spill_registers = sc.separate;
    TRegister base = be.reg();
    TRegister a = be.reg();
    TRegister b = be.reg();
    be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
    be.movi(b, 4);
    ttestinstruction* target;
    if (sc.read_and_write) {
      be.movi(a, 5);
      target = be.add3(a, a, b);
    } else {
      target = be.movi(a, 6);
    }
    be.st(a, base, 0, 0);
    be.st(b, base, 0, 8);
    std::vector<std::uint8_t> before = data_of(run(be));
    spy->force_spill = {superregister_of(a)};
    spy->allocate_registers(&be.list, nullptr);

    auto prev_instruction = [](tai* p) {
      do p = static_cast<tai*>(p->previous);
      while (p != nullptr && p->item_kind != ait_instruction);
      return static_cast<ttestinstruction*>(p);
    };
    auto next_instruction = [](tai* p) {
      do p = static_cast<tai*>(p->next);
      while (p != nullptr && p->item_kind != ait_instruction);
      return static_cast<ttestinstruction*>(p);
    };
    ttestinstruction* before_target = prev_instruction(target);
    ttestinstruction* after_target = next_instruction(target);
    ASSERT_NE(after_target, nullptr);
    EXPECT_EQ(after_target->test_op, testing_cpu::tm_st);
    EXPECT_EQ(after_target->operands[1]->ref->base, ttestbackend::frame_register());
    TRegister written = target->operands[0]->reg;
    EXPECT_EQ(after_target->operands[0]->reg, written);
    if (sc.read_and_write) {
      ASSERT_NE(before_target, nullptr);
      EXPECT_EQ(before_target->test_op, testing_cpu::tm_ld);
      EXPECT_EQ(before_target->operands[1]->ref->offset, after_target->operands[1]->ref->offset);
      EXPECT_EQ(before_target->operands[0]->reg, target->operands[1]->reg);
      // Before translation the two temporaries are distinct registers only
      // with separate registers; the first rewrite shows them.
      std::string text = spy->after_first_spill;
      EXPECT_EQ(count_of(text, "ld "), 2) << text;
    } else {
      EXPECT_TRUE(before_target == nullptr || before_target->test_op != testing_cpu::tm_ld ||
                  before_target->operands[1]->ref->base != ttestbackend::frame_register());
    }
    EXPECT_EQ(virtual_operands(be.list), "");
    EXPECT_EQ(data_of(run(be)), before);
  }
}

TEST_F(RegisterAllocator, SeparateTemporariesAreDistinctRegistersInTheRewrite) {
  for (bool separate : {false, true}) {
    SCOPED_TRACE(separate ? "separate" : "shared");
    ttestbackend be(4);
    rg_test_spy_allocator* spy = rg_test_spy_for(be);
    spy->separate_spill_registers = separate;
    TRegister a = be.reg();
    TRegister b = be.reg();
    be.movi(a, 1);
    be.movi(b, 2);
    be.add3(a, a, b);
    be.st(a, b, 0, 0);
    spy->force_spill = {superregister_of(a)};
    TSuperRegister first_temp = be.rg->next_virtual;
    spy->allocate_registers(&be.list, nullptr);
    // The write-only movi takes one new register, the add3 one or two.
    EXPECT_EQ(be.rg->next_virtual - first_temp, separate ? 4 : 3);
  }
}

TEST_F(RegisterAllocator, TemporaryMarkersSurroundTheSpillCodeAndTheSpilledOnesVanish) {
  ttestbackend be(4);
  rg_test_spy_allocator* spy = rg_test_spy_for(be);
  TRegister base = be.reg();
  TRegister a = be.reg();
  be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
  be.movi(a, 5);
  be.addi(a, 3);
  be.st(a, base, 0, 0);
  spy->force_spill = {superregister_of(a)};
  TSuperRegister first_temp = be.rg->next_virtual;
  spy->allocate_registers(&be.list, nullptr);
  std::string text = spy->after_first_spill;
  std::string spilled = virtual_register_name(a).str();
  EXPECT_EQ(count_of(text, spilled), 0) << text;
  // The temporary of the addi: allocated before its load, released after
  // the addi, by the store that ends its range.
  std::string t = virtual_register_name(make_register(R_INTREGISTER, static_cast<TSuperRegister>(first_temp + 1),
                                                      be.subregister()))
                      .str();
  std::size_t alloc = text.find("alloc " + t + "\n");
  std::size_t load = text.find("ld " + t);
  std::size_t use = text.find("addi " + t);
  std::size_t release = text.find("dealloc " + t + "\n");
  std::size_t store = text.find("st " + t, use);
  ASSERT_NE(alloc, std::string::npos) << text;
  EXPECT_LT(alloc, load) << text;
  EXPECT_LT(load, use) << text;
  EXPECT_LT(use, release) << text;
  EXPECT_NE(store, std::string::npos) << text;
  EXPECT_LE(release, store) << text;
  EXPECT_EQ(run(be).load(rg_test_data_base, 8) & 0xFF, 8u);
}

// The registers an instruction releases are dead when it writes: a spilled
// result takes the register of one of them, so two colours suffice.
TEST_F(RegisterAllocator, SpilledResultMayTakeTheRegisterOfAReleasedOperand) {
  ttestbackend be(2);
  rg_test_spy_allocator* spy = rg_test_spy_for(be);
  TRegister a = be.reg();
  TRegister b = be.reg();
  TRegister d = be.reg();
  be.movi(a, static_cast<std::int64_t>(rg_test_data_base));
  be.movi(b, 8);
  be.add3(d, a, b);
  be.st(d, d, 0, 0);
  std::vector<std::uint8_t> before = data_of(run(be));
  spy->force_spill = {superregister_of(d)};
  ASSERT_EQ(internal_error_of([&] { spy->allocate_registers(&be.list, nullptr); }), 0);
  EXPECT_EQ(spy->passes, 2);
  EXPECT_EQ(data_of(run(be)), before);
}

// Two registers joined by a move and never interfering, both spilled; the
// move is noted after the first pass, which therefore does not coalesce them.
struct rg_test_slot_sharing_case {
  const char* name;
  bool opt_level3;
  bool same_slot;
};

TEST_F(RegisterAllocator, MoveJoinedSpillsShareASlotOnlyAtTheHighestOptimisation) {
  const rg_test_slot_sharing_case cases[] = {{"level 3", true, true}, {"below level 3", false, false}};
  for (const rg_test_slot_sharing_case& sc : cases) {
    SCOPED_TRACE(sc.name);
    if (sc.opt_level3)
      current_settings.optimizer_switches.include(cs_opt_level3);
    else
      current_settings.optimizer_switches.exclude(cs_opt_level3);
    ttestbackend be(2);
    rg_test_spy_allocator* spy = rg_test_spy_for(be);
    TRegister base = be.reg();
    TRegister x = be.reg();
    TRegister y = be.reg();
    TRegister a = be.reg();
    TRegister b = be.reg();
    be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
    be.movi(x, 1);
    be.movi(y, 2);
    be.movi(a, 3);
    spy->late_moves.push_back(be.mov(b, a, false));
    be.op2(testing_cpu::tm_add, x, b);
    be.op2(testing_cpu::tm_add, x, y);
    be.st(x, base, 0, 0);
    be.st(y, base, 0, 8);
    std::vector<std::uint8_t> before = data_of(run(be));
    spy->force_spill = {superregister_of(a), superregister_of(b)};
    spy->allocate_registers(&be.list, nullptr);
    // The slots of the first rewrite, as the spill code addresses them.
    std::set<std::string> slots;
    std::string text = spy->after_first_spill;
    const std::string frame = "[" + virtual_register_name(ttestbackend::frame_register()).str();
    for (std::size_t p = text.find(frame); p != std::string::npos; p = text.find(frame, p + 1))
      slots.insert(text.substr(p, text.find(']', p) - p));
    EXPECT_EQ(slots.size(), sc.same_slot ? 1u : 2u) << text;
    EXPECT_EQ(data_of(run(be)), before);
  }
}

// p and g interfere; q is joined by moves to both and interferes with
// neither.  The three are spilled in the order p, q, g (most neighbours
// first): q borrows p's slot; g may not take it from q.  The moves are noted
// after the first pass, so that it does not coalesce them.
TEST_F(RegisterAllocator, BorrowedSlotIsNotLentToARegisterThatInterferesWithItsHolder) {
  current_settings.optimizer_switches.include(cs_opt_level3);
  ttestbackend be(2);
  rg_test_spy_allocator* spy = rg_test_spy_for(be);
  TRegister base = be.reg();
  TRegister x = be.reg();
  TRegister y = be.reg();
  TRegister p = be.reg();
  TRegister g1 = be.reg();
  TRegister q = be.reg();
  TRegister z = be.reg();
  TRegister z2 = be.reg();
  TRegister g = be.reg();
  be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
  be.movi(x, 100);
  be.movi(y, 200);
  be.movi(p, 1);
  be.movi(g1, 2);
  be.st(g1, base, 0, 0);
  be.movi(z, 10);
  be.movi(z2, 20);
  be.st(p, base, 0, 8);
  spy->late_moves.push_back(be.mov(q, p, false));
  be.op2(testing_cpu::tm_add, z, z2);
  be.st(z, base, 0, 16);
  spy->late_moves.push_back(be.mov(g, q, false));
  be.st(g, base, 0, 24);
  be.op2(testing_cpu::tm_add, x, y);
  be.st(x, base, 0, 32);
  // g1 and g hold one variable at two different times.
  be.rg->merge_register_into(superregister_of(g), superregister_of(g1));
  std::vector<std::uint8_t> before = data_of(run(be));
  spy->force_spill = {superregister_of(p), superregister_of(q), superregister_of(g)};
  spy->allocate_registers(&be.list, nullptr);
  EXPECT_EQ(virtual_operands(be.list), "");
  std::vector<std::uint8_t> after = data_of(run(be));
  EXPECT_EQ(after, before);
  EXPECT_EQ(after[8], 1u);
}

TEST_F(RegisterAllocator, LocationItemBecomesACommentWithAssemblerSource) {
  struct location_case {
    const char* name;
    bool asm_source;
    bool pair;
  };
  const location_case cases[] = {{"single", true, false}, {"pair", true, true}, {"switch off", false, false}};
  class tlocationsym : public tsym {
    QXC_CLASS(tlocationsym, tsym)
    tlocationsym() : tsym(localvarsym, shortstring("Counter")) {}
    void register_in_module() override {}
  };
  for (const location_case& lc : cases) {
    SCOPED_TRACE(lc.name);
    if (lc.asm_source)
      current_settings.global_switches.include(cs_asm_source);
    else
      current_settings.global_switches.exclude(cs_asm_source);
    auto sym = create<tlocationsym>();
    ttestbackend be(3);
    TRegister base = be.reg();
    TRegister lo = be.reg();
    TRegister hi = be.reg();
    be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
    be.movi(lo, 1);
    be.movi(hi, 2);
    be.list.append_item(lc.pair ? tai_varloc::create_for_register_pair(sym, lo, hi)
                                : tai_varloc::create_for_register(sym, lo));
    be.st(lo, base, 0, 0);
    be.st(hi, base, 0, 8);
    be.rg->allocate_registers(&be.list, nullptr);
    auto name = [&](TRegister r) {
      return assembler_name_of_register(be.cpu(be.rg->info_of(superregister_of(r)).colour)).str();
    };
    std::string text = testing_cpu::list_text(be.list);
    std::string expected = "# Var Counter located in register " + (lc.pair ? name(hi) + ":" + name(lo) : name(lo));
    EXPECT_EQ(count_of(text, expected + "\n"), lc.asm_source ? 1 : 0) << text;
    for (TLinkedListItem* item = be.list.first; item != nullptr; item = item->next)
      EXPECT_NE(static_cast<tai*>(item)->item_kind, ait_varloc);
    free_object(sym);
  }
}

TEST_F(RegisterAllocator, NoRegisterAllocationKeepsTheVirtualNumbers) {
  current_settings.global_switches.include(cs_no_regalloc);
  ttestbackend be(2);
  TRegister base = be.reg();
  TRegister a = be.reg();
  be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
  be.movi(a, 5);
  be.st(a, base, 0, 0);
  EXPECT_EQ(internal_error_of([&] { be.rg->allocate_registers(&be.list, nullptr); }), 0);
  EXPECT_EQ(count_of(testing_cpu::list_text(be.list), virtual_register_name(a).str()), 4);  // two uses, two markers
  EXPECT_NE(virtual_operands(be.list), "");
}

// ---------------------------------------------------------------------------
// Generated programs: straight code, branches, loops and calls over more
// long-lived values than there are registers, some of which move to new
// registers on the way.  Each must leave the same data on the machine after
// allocation as before it, in both byte orders.

class rg_test_program_generator {
 public:
  rg_test_program_generator(ttestbackend& be, std::uint64_t seed) : be_(be), state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

  void generate() {
    k_ = static_cast<int>(be_.usable().size());
    base_ = be_.reg();
    be_.movi(base_, static_cast<std::int64_t>(rg_test_data_base));
    int count = k_ + 2 + pick(4);
    for (int i = 0; i < count; ++i) {
      globals_.push_back(be_.reg());
      be_.movi(globals_.back(), 1 + pick(1000));
    }
    int statements = 10 + pick(6);
    for (int i = 0; i < statements; ++i) statement(0);
    for (std::size_t i = 0; i < globals_.size(); ++i)
      be_.st(globals_[i], base_, 0, static_cast<std::int64_t>(8 * i));
  }

 private:
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_ >> 11);
  }
  int pick(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  TRegister global() { return globals_[static_cast<std::size_t>(pick(static_cast<int>(globals_.size())))]; }
  ttestop arithmetic() {
    const ttestop ops[] = {testing_cpu::tm_add, testing_cpu::tm_sub, testing_cpu::tm_mul, testing_cpu::tm_xor};
    return ops[pick(4)];
  }

  void block(int depth) {
    int statements = 1 + pick(4);
    for (int i = 0; i < statements; ++i) statement(depth);
  }

  void statement(int depth) {
    // A scratch slot of the data area past the results.
    const std::int64_t scratch = 0x200 + 8 * pick(16);
    switch (pick(depth == 0 ? 12 : depth < 2 ? 9 : 7)) {
      case 0: be_.op2(arithmetic(), global(), global()); break;
      case 1: {
        TRegister t = be_.reg();
        be_.movi(t, pick(50) - 25);
        be_.op2(arithmetic(), global(), t);
        break;
      }
      case 2: {
        TRegister t = be_.reg();
        be_.add3(t, global(), global());
        be_.op2(testing_cpu::tm_xor, global(), t);
        break;
      }
      case 3: {
        be_.st(global(), base_, 0, scratch);
        TRegister t = be_.reg();
        be_.ld(t, base_, 0, scratch);
        be_.op2(testing_cpu::tm_add, global(), t);
        break;
      }
      case 4: {
        // Base and index: a store reads three registers, which two colours
        // cannot hold.
        TRegister i = be_.reg();
        be_.movi(i, pick(16));
        if (k_ >= 3) be_.st(global(), base_, i, 0x400, 8);
        TRegister t = be_.reg();
        be_.ld(t, base_, i, 0x400, 8);
        be_.op2(testing_cpu::tm_sub, global(), t);
        break;
      }
      case 5: {
        TRegister t = be_.reg();
        be_.mov(t, global());
        be_.addi(t, pick(9));
        be_.mov(global(), t);
        break;
      }
      case 6: {
        // A call through the first usable register; with four colours or
        // more the second is destroyed by the call too.
        tcpuregisterset scratch_registers;
        scratch_registers.include(static_cast<std::uint8_t>(be_.usable()[0]));
        if (k_ >= 4) scratch_registers.include(static_cast<std::uint8_t>(be_.usable()[1]));
        TRegister arg = be_.cpu(be_.usable()[0]);
        be_.rg->reserve_cpu_register_set(&be_.list, scratch_registers);
        be_.mov(arg, global());
        be_.call("twice");
        be_.mov(global(), arg);
        be_.rg->release_cpu_register_set(&be_.list, scratch_registers);
        break;
      }
      case 7: {
        const testing_cpu::ttestcond conds[] = {tc_eq, tc_ne, tc_lt, tc_ge};
        TAsmLabel* skip = be_.new_label();
        be_.bcc(conds[pick(4)], global(), global(), skip);
        block(depth + 1);
        be_.place(skip);
        break;
      }
      case 8: {
        TRegister counter = be_.reg();
        TRegister zero = be_.reg();
        be_.movi(counter, 1 + pick(3));
        be_.movi(zero, 0);
        TAsmLabel* top = be_.new_label();
        be_.place(top);
        std::int32_t saved_weight = be_.weight;
        be_.weight *= 10;
        block(depth + 1);
        be_.addi(counter, -1);
        be_.bcc(tc_ne, counter, zero, top);
        be_.weight = saved_weight;
        break;
      }
      case 9:
      case 10:
      case 11: {
        // The value moves to a new register for the rest of the program:
        // a move between two long-lived registers that coalescing joins,
        // so that later spill code must keep clear of both names.  Only
        // outside branches and loops, where the old register is dead after
        // the move on every path.
        for (int n = 1 + pick(3); n > 0; --n) {
          std::size_t i = static_cast<std::size_t>(pick(static_cast<int>(globals_.size())));
          TRegister renamed = be_.reg();
          be_.mov(renamed, globals_[i]);
          globals_[i] = renamed;
        }
        break;
      }
    }
  }

  ttestbackend& be_;
  std::uint64_t state_;
  int k_ = 0;
  TRegister base_ = 0;
  std::vector<TRegister> globals_;
};

// Each program also runs with 32-bit registers and with separate spill
// temporaries for reading and writing.
struct rg_test_program_variant {
  const char* name;
  TSubRegister sub;
  bool separate;
};

TEST_F(RegisterAllocator, GeneratedProgramsComputeTheSameAfterAllocation) {
  const TSubRegister full = build_pointer_size == 8 ? R_SUBQ : R_SUBD;
  const rg_test_program_variant variants[] = {
      {"full width", full, false}, {"32-bit", R_SUBD, false}, {"separate temporaries", full, true}};
  int spilling_programs = 0;
  for (const rg_test_program_variant& variant : variants)
    for (int k = 2; k <= 6; ++k)
      for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(std::string(variant.name) + ", K = " + std::to_string(k) + ", seed " + std::to_string(seed));
        std::vector<TSuperRegister> usable = ttestbackend::usable_order();
        usable.resize(static_cast<std::size_t>(k));
        ttestbackend be(usable, variant.sub);
        be.rg->separate_spill_registers = variant.separate;
        rg_test_program_generator(be, seed).generate();
        std::vector<std::uint8_t> little = data_of(run(be, false));
        std::vector<std::uint8_t> big = data_of(run(be, true));
        std::string source = testing_cpu::list_text(be.list);
        ASSERT_EQ(internal_error_of([&] { be.rg->allocate_registers(&be.list, nullptr); }), 0) << source;
        EXPECT_EQ(virtual_operands(be.list), "");
        EXPECT_EQ(data_of(run(be, false)), little) << source << "--\n" << testing_cpu::list_text(be.list);
        EXPECT_EQ(data_of(run(be, true)), big);
        std::string frame = "[" + virtual_register_name(ttestbackend::frame_register()).str();
        if (count_of(testing_cpu::list_text(be.list), frame) > 0) ++spilling_programs;
        if (::testing::Test::HasFailure()) return;
      }
  // Most programs have more live values than registers.
  EXPECT_GT(spilling_programs, 90);
}

TEST_F(RegisterAllocator, ThirtyThousandShortLivedRegistersAllocateQuickly) {
  ttestbackend be(4);
  TRegister base = be.reg();
  be.movi(base, static_cast<std::int64_t>(rg_test_data_base));
  for (int i = 0; i < 15000; ++i) {
    TRegister a = be.reg();
    TRegister b = be.reg();
    be.movi(a, i);
    be.movi(b, 3);
    be.op2(testing_cpu::tm_add, a, b);
    be.st(a, base, 0, 8 * (i % 64));
  }
  ASSERT_GE(be.rg->next_virtual - first_virtual_int_superregister, 30000);
  auto start = std::chrono::steady_clock::now();
  be.rg->allocate_registers(&be.list, nullptr);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The bound is for an optimised build; unoptimised and sanitizer builds
  // run many times slower and get a looser one.
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(seconds, 0.5);
#else
  EXPECT_LT(seconds, 10.0);
#endif
  EXPECT_EQ(virtual_operands(be.list), "");
  ttestmachine m = run(be);
  EXPECT_EQ(m.load(rg_test_data_base + 8 * (14999 % 64), 8) & 0xFFFF, 14999u + 3u);
}

// ---------------------------------------------------------------------------
// Failures.

TEST_F(RegisterAllocator, InternalErrors) {
  TSuperRegister usable[] = {0, 1};
  struct error_case {
    const char* name;
    std::int32_t code;
    void (*provoke)(trgobj& rg, TAsmList& list);
  };
  const error_case cases[] = {
      {"reserve a virtual number", 2003121503,
       [](trgobj& rg, TAsmList& list) {
         rg.reserve_cpu_register(&list, make_register(R_INTREGISTER, first_virtual_int_superregister, R_SUBD));
       }},
      {"release a virtual number", 2004020901,
       [](trgobj& rg, TAsmList& list) {
         rg.release_cpu_register(&list, make_register(R_INTREGISTER, first_virtual_int_superregister, R_SUBD));
       }},
      {"translate another type", 200602021,
       [](trgobj& rg, TAsmList&) {
         TRegister r = make_register(R_MMREGISTER, 0, R_SUBNONE);
         rg.translate_register(r);
       }},
  };
  for (const error_case& ec : cases) {
    SCOPED_TRACE(ec.name);
    auto rg = create<trgobj>(R_INTREGISTER, R_SUBD, usable, 1, first_virtual_int_superregister, tcpuregisterset());
    TAsmList list;
    EXPECT_EQ(internal_error_of([&] { ec.provoke(*rg, list); }), ec.code);
    free_object(rg);
  }
  EXPECT_EQ(internal_error_of([&] {
              trgobj rg(R_INTREGISTER, R_SUBD, usable, -1, first_virtual_int_superregister, tcpuregisterset());
            }),
            200210181);
}

TEST_F(RegisterAllocator, FiveDistinctRegistersInASpilledInstructionAreAnInternalError) {
  ttestbackend be(6);
  rg_test_spy_allocator* spy = rg_test_spy_for(be);
  TRegister r[5];
  for (TRegister& x : r) {
    x = be.reg();
    be.movi(x, 1);
  }
  // Three register operands and a reference with base and index.
  auto wide = create<ttestinstruction>(testing_cpu::tm_add3);
  for (int n = 0; n < 3; ++n) wide->set_register_operand(n, r[n]);
  treference ref;
  make_base_reference(ref, r[3], 0, no_temp_position, 1, tvolatilityset());
  ref.index = r[4];
  wide->set_reference_operand(3, ref);
  be.list.append_item(wide);
  spy->force_spill = {superregister_of(r[4])};
  EXPECT_EQ(internal_error_of([&] { spy->allocate_registers(&be.list, nullptr); }), 2003120301);
}

TEST_F(RegisterAllocator, SpillingThatNeverEndsIsAnInternalError) {
  // With one colour an instruction reading two registers never fits.
  ttestbackend be(1);
  TRegister a = be.reg();
  TRegister b = be.reg();
  TRegister d = be.reg();
  be.movi(a, 1);
  be.movi(b, 2);
  be.add3(d, a, b);
  be.st(d, d, 0, 0);
  EXPECT_EQ(internal_error_of([&] { be.rg->allocate_registers(&be.list, nullptr); }), 200309041);
}

TEST_F(RegisterAllocator, RegisterLeftVirtualByTheRewriteIsAnInternalError) {
  // A spilled register that no instruction uses keeps its number; the
  // location item naming it must not pass into the output.
  class tlocationsym : public tsym {
    QXC_CLASS(tlocationsym, tsym)
    tlocationsym() : tsym(localvarsym, shortstring("V")) {}
    void register_in_module() override {}
  };
  auto sym = create<tlocationsym>();
  ttestbackend be(2);
  rg_test_spy_allocator* spy = rg_test_spy_for(be);
  TRegister a = be.reg();
  TRegister unused = be.reg();
  be.movi(a, 1);
  be.list.append_item(tai_varloc::create_for_register(sym, unused));
  be.st(a, a, 0, 0);
  spy->force_spill = {superregister_of(unused)};
  EXPECT_EQ(internal_error_of([&] { spy->allocate_registers(&be.list, nullptr); }), 2026122880);
  free_object(sym);
}

std::vector<std::string> rg_test_captured;

TEST_F(RegisterAllocator, RunningOutOfRegisterNumbersIsFatal) {
  reset_comphook_state();
  reset_messageout_state();
  init_messages();
  compiler_status.show_message_numbers = true;
  rg_test_captured.clear();
  comment_hook = [](std::uint32_t, const std::string& text) {
    rg_test_captured.push_back(text);
    return false;
  };
  TSuperRegister usable[] = {0, 1};
  auto rg = create<trgobj>(R_INTREGISTER, R_SUBD, usable, 1, first_virtual_int_superregister, tcpuregisterset());
  std::uint32_t handed_out = 0;
  std::uint32_t last = 0;
  bool aborted = false;
  try {
    for (;;) {
      last = superregister_of(rg->new_virtual_register(nullptr, R_SUBD));
      ++handed_out;
    }
  } catch (const ECompilerAbort&) {
    aborted = true;
  }
  EXPECT_TRUE(aborted);
  EXPECT_EQ(last, 0xFFFCu);
  EXPECT_EQ(handed_out, 0xFFFDu - first_virtual_int_superregister);
  ASSERT_FALSE(rg_test_captured.empty());
  EXPECT_NE(rg_test_captured.back().find("(3202)"), std::string::npos) << rg_test_captured.back();
  free_object(rg);
  reset_comphook_state();
  reset_messageout_state();
}

// The bitmap's blocks are reused by the next bitmap once freed: a bit set
// in the first (in every block it touched, both halves of each pair) must
// never show in the next, and the next's own bits must be exact.
TEST(InterferenceBitmap, BlocksOfAFreedBitmapComeBackClear) {
  const std::vector<std::pair<TSuperRegister, TSuperRegister>> first_bits = {
      {0, 0}, {1, 255}, {255, 1}, {256, 3}, {3, 256}, {511, 511}, {700, 40}, {40, 700}};
  auto* first = create<Tinterferencebitmap>();
  for (auto [u, v] : first_bits) first->set_bit(u, v);
  for (auto [u, v] : first_bits) EXPECT_TRUE(first->get_bit(u, v)) << u << "," << v;
  free_and_nil(first);

  for (int round = 0; round < 2; ++round) {
    auto* next = create<Tinterferencebitmap>();
    // Touch every block the first one had, through bits it did not set.
    for (auto [u, v] : first_bits) next->set_bit(static_cast<TSuperRegister>(u ^ 2), v);
    for (auto [u, v] : first_bits) {
      EXPECT_FALSE(next->get_bit(u, v)) << "round " << round << ": " << u << "," << v;
      EXPECT_TRUE(next->get_bit(static_cast<TSuperRegister>(u ^ 2), v)) << u << "," << v;
    }
    next->clear_bit(2, 0);
    EXPECT_FALSE(next->get_bit(2, 0));
    free_and_nil(next);
  }
}

}  // namespace
}  // namespace qxc
