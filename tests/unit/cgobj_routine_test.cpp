// Tests of the low-level routine support and the pair generators on the
// test machine: the save area of callee-saved registers, indirect symbol
// entries, and double-width values in register pairs.
#include "codegen/cgobj.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmtai.h"
#include "codegen/cg128.h"
#include "codegen/cg64.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "codegen_fixture.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"
#include "testcpu.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using testing_cpu::list_text;
using testing_cpu::ttestbackend;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestmachine;

// Names the whole integer register of the build, so that saving and restoring cover its full
// width.
constexpr TSubRegister cgrtt_word_sub = build_pointer_size == 8 ? R_SUBQ : R_SUBD;
constexpr TCgSize cgrtt_address_size = build_pointer_size == 8 ? OS_64 : OS_32;

class CgObjRoutineTest : public qxc_test::AsmDataFixture {
 protected:
  static treference at(ttestcgsession& session, std::uint64_t address, std::uint8_t alignment) {
    // Emits the address load into the session's list, so the call must come before the code that
    // uses the reference.
    TRegister base = session.cg->new_address_register(&session.list, cgrtt_address_size);
    session.cg->load_constant_to_register(&session.list, cgrtt_address_size, static_cast<aint>(address), base);
    treference ref;
    make_base_reference(ref, base, 0, no_temp_position, alignment, tvolatilityset());
    return ref;
  }
};

// ---------------------------------------------------------------------------
// Callee-saved registers.

TEST_F(CgObjRoutineTest, ARoutineThatUsesNoCalleeSavedRegisterHasNoSaveArea) {
  ttestcgsession session;
  // Asking for a virtual register does not make the routine use a callee-saved one. The list is
  // then emptied, so whatever appears afterwards comes from the save call.
  session.cg->new_integer_register(&session.list, OS_32);
  session.list.free_all_items();
  session.cg->save_callee_saved_registers(&session.list);
  EXPECT_EQ(session.list.first, nullptr);
  EXPECT_FALSE(current_procinfo->flags.contains(pi_has_saved_regs));
  // Restoring must be the exact counterpart of saving: where no area was made, no code may be
  // emitted either.
  session.cg->restore_callee_saved_registers(&session.list);
  EXPECT_EQ(session.list.first, nullptr);
}

TEST_F(CgObjRoutineTest, SavedRegistersComeBackWithTheirValuesAndVectorsStartAtAMultipleOf16) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  const TRegister saved_int = make_register(R_INTREGISTER, 9, cgrtt_word_sub);
  const TRegister saved_mm = make_register(R_MMREGISTER, 5, R_SUBMMWHOLE);
  // Reserving marks the two registers as used, which is what makes the save code store them. The
  // list is cleared afterwards so that it starts with the save code.
  session.cg->reserve_cpu_register(list, saved_int);
  session.cg->reserve_cpu_register(list, saved_mm);
  list->free_all_items();

  session.cg->save_callee_saved_registers(list);
  ASSERT_TRUE(current_procinfo->flags.contains(pi_has_saved_regs));
  // Every listed register of a walked list is dealt with, saved or not.
  EXPECT_TRUE(session.cg->allocators[R_INTREGISTER]->preserved_by_routine.contains(9));
  // Register 10 was not reserved, yet it is marked as preserved like register 9, because the mark
  // covers the whole list of callee-saved registers and not just the stored ones.
  EXPECT_TRUE(session.cg->allocators[R_INTREGISTER]->preserved_by_routine.contains(10));
  EXPECT_TRUE(session.cg->allocators[R_MMREGISTER]->preserved_by_routine.contains(4));
  const treference area = current_procinfo->save_area;
  // One word for the integer register, then the vector part: its 16-byte
  // lead and one vector register from the next multiple of 16.
  const std::string text = list_text(*list);
  const std::string mm_name = virtual_register_name(saved_mm).str();
  const std::size_t mm_store = text.find("stx8 " + mm_name);
  ASSERT_NE(mm_store, std::string::npos) << text;
  // The integer part takes one word, rounded up to the next multiple of 16: (8 + 15) / 16 * 16 =
  // 16, and (4 + 15) / 16 * 16 = 16 as well. The vector is therefore expected 16 bytes above the
  // start of the area on both builds.
  const std::string mm_offset =
      "+" + std::to_string(area.offset + ((build_pointer_size + 15) / 16) * 16) + "]";
  // The search starts at the vector store, so an equal offset in an earlier instruction cannot
  // satisfy it.
  EXPECT_NE(text.find(mm_offset, mm_store), std::string::npos) << text;

  ttestmachine machine(false, 0x2000);
  // The frame register points to the middle of the 0x2000 bytes, which leaves room for the save
  // area on either side of it.
  machine.write_register(ttestbackend::frame_register(), 0x1000);
  machine.write_register(saved_int, 0x1122334455667788u);
  machine.write_register(saved_mm, 0x0102030405060708u);
  ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << text;
  // Both registers are wiped between the two runs, so the values checked below can come only from
  // the save area in memory.
  machine.write_register(saved_int, 0);
  machine.write_register(saved_mm, 0);

  list->free_all_items();
  session.cg->restore_callee_saved_registers(list);
  ASSERT_TRUE(machine.run(*list)) << machine.failure;
  // A 32-bit build keeps just the low half of the written value.
  EXPECT_EQ(machine.read_register(saved_int), build_pointer_size == 8 ? 0x1122334455667788u : 0x55667788u);
  EXPECT_EQ(machine.read_register(saved_mm), 0x0102030405060708u);
  const std::string restore_text = list_text(*list);
  // Position 0 means that the restore code opens by announcing the allocation of the integer
  // register, before anything is loaded into it.
  EXPECT_EQ(restore_text.find("alloc " + virtual_register_name(saved_int).str()), 0u) << restore_text;
}

// ---------------------------------------------------------------------------
// Indirect symbols.

TEST_F(CgObjRoutineTest, IndirectSymbolsHaveOneEntryPerSymbolWhereTheTargetNeedsThem) {
  {
    // This target needs no indirection: the call returns register 0 and leaves both the code and
    // the list of indirect symbols empty. The block ends this session before the target is changed
    // for the next one.
    target_system.system = system_aarch64_linux;
    ttestcgsession session;
    EXPECT_EQ(session.cg->load_indirect_symbol(&session.list, "FOO", tindsymflags{is_data}), 0u);
    EXPECT_EQ(session.list.first, nullptr);
    EXPECT_EQ(current_asmdata->lists[al_indirectglobals]->first, nullptr);
  }
  target_system.system = system_i386_darwin;
  ttestcgsession session;
  TRegister first = session.cg->load_indirect_symbol(&session.list, "FOO", tindsymflags{is_data});
  TRegister second = session.cg->load_indirect_symbol(&session.list, "FOO", tindsymflags{is_data});
  session.cg->load_indirect_symbol(&session.list, "BAR", tindsymflags{is_weak});
  EXPECT_NE(first, 0u);
  // The two calls share one table entry, but each loads it into a new register, so a caller does
  // not depend on the register of an earlier call.
  EXPECT_NE(first, second);
  int entries = 0;
  // Counts the entries by their symbol items, since an entry can consist of several items. FOO was
  // requested twice and BAR once, which makes two.
  for (TLinkedListItem* item = current_asmdata->lists[al_indirectglobals]->first; item != nullptr; item = item->next)
    if (static_cast<tai*>(item)->item_kind == ait_symbol) ++entries;
  EXPECT_EQ(entries, 2);
  // The entry has a name derived from the symbol's own, here LFOO$non_lazy_ptr for FOO, and is
  // local to the output. Looking it up by that name is what lets a second request find it.
  TAsmSymbol* entry = current_asmdata->find_symbol("LFOO$non_lazy_ptr");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->binding, AB_LOCAL);
  TAsmSymbol* bar = current_asmdata->find_symbol("BAR");
  ASSERT_NE(bar, nullptr);
  // The flags passed with the request decide how the target symbol is declared: is_weak gives the
  // weak external binding, and without is_data the symbol counts as a function.
  EXPECT_EQ(bar->binding, AB_WEAK_EXTERNAL);
  EXPECT_EQ(bar->symbol_type, AT_FUNCTION);
}

// ---------------------------------------------------------------------------
// The self adjustment of method thunks.

class CgObjSelfTest : public testing_symtable::SymtableFixture {
 protected:
  // The base fixture comes first because the module is created through it. current_asmdata is
  // global, so it is set here for each test and cleared again in TearDown().
  void SetUp() override {
    SymtableFixture::SetUp();
    module = new_module("U", 1);
    cgbase_initialisation();
    asmdata = create<TAsmData>(&module_name);
    current_asmdata = asmdata;
  }
  void TearDown() override {
    // The routines are freed before the base fixture takes down the module whose types their
    // parameters use. The global pointer is cleared before the object behind it is freed, so it
    // never points to released memory.
    for (tprocdef* def : routines) free_object(def);
    current_asmdata = nullptr;
    free_object(asmdata);
    SymtableFixture::TearDown();
  }
  // A method whose caller-side locations are given: `self` in the part.
  tprocdef* method_with_self(const TCGParaLocation& self_part, const char* self_name = "$self") {
    tprocdef* def = create<tprocdef>(2, false);
    // The fixture owns the routine from here on and frees it in TearDown().
    routines.push_back(def);
    auto* self = create<tparavarsym>(self_name, std::uint16_t{1}, vs_value, module_pointer_def(), tvaroptions());
    def->parameter_table->insert_symbol(self, false);
    // The parameter list is derived from the parameter table, so it has to be rebuilt after the
    // symbol was inserted.
    def->rebuild_parameter_list();
    *self->caller_loc->append_part() = self_part;
    // The assignment above copies the whole part, including its link to a next part. Cutting the
    // link keeps self a one-part location.
    self->caller_loc->first_part->next = nullptr;
    // Marks the locations of both sides as present, to match the caller-side part that was filled
    // in by hand.
    def->location_sides = callbothsides;
    return def;
  }
  // An integer type as wide as a pointer is enough for self, since the adjustment works on the
  // size of the value. Each call adds a new definition to the module's interface table.
  tdef* module_pointer_def() {
    tdef* def = create<torddef>(build_pointer_size == 8 ? s64bit : s32bit, constexprint_from_int64(0),
                                constexprint_from_int64(0), false);
    module->interface_symtable->add_definition(def);
    return def;
  }

  testing_symtable::ttestmodule* module = nullptr;
  shortstring module_name{"U"};
  TAsmData* asmdata = nullptr;
  std::vector<tprocdef*> routines;
};

TEST_F(CgObjSelfTest, SelfIsAdjustedInItsRegisterOrInMemoryAboveTheReturnWord) {
  ttestcgsession session;
  TCGParaLocation in_register{};
  in_register.loc = LOC_REGISTER;
  in_register.size = cgrtt_address_size;
  in_register.register_ = make_register(R_INTREGISTER, 3, cgrtt_word_sub);
  // The offset is subtracted: self at 0x1000 with 24 must become 0xFE8. This and the memory case
  // below are emitted into one list and run together.
  session.cg->adjust_self_parameter(&session.list, method_with_self(in_register), 24);
  TCGParaLocation in_memory{};
  in_memory.loc = LOC_REFERENCE;
  in_memory.size = cgrtt_address_size;
  in_memory.reference.base = NR_STACK_POINTER_REG;
  // The offset is counted without the return address, which lies on top of the stack when a thunk
  // is entered. The adjusted word is thus at 0x100 + 0x10 plus one pointer, that is 0x118 on a
  // 64-bit build and 0x114 on a 32-bit one.
  in_memory.reference.offset = 0x10;
  session.cg->adjust_self_parameter(&session.list, method_with_self(in_memory), 8);
  ttestmachine machine(false, 0x200);
  machine.write_register(in_register.register_, 0x1000);
  machine.write_register(NR_STACK_POINTER_REG, 0x100);
  machine.store(0x110 + build_pointer_size, build_pointer_size, 0x2000);
  ASSERT_TRUE(machine.run(session.list)) << machine.failure << "\n" << list_text(session.list);
  EXPECT_EQ(machine.read_register(in_register.register_), 0x1000u - 24);
  EXPECT_EQ(machine.load(0x110 + build_pointer_size, build_pointer_size), 0x2000u - 8);

  // self can be in an integer register or in memory. A floating-point register is refused with an
  // error of its own.
  TCGParaLocation in_fpu{};
  in_fpu.loc = LOC_FPUREGISTER;
  EXPECT_EQ(internal_error_of([&] { session.cg->adjust_self_parameter(&session.list, method_with_self(in_fpu), 8); }),
            200309189);
  EXPECT_EQ(internal_error_of([&] {
              // The location is a valid one here, so it is the parameter's name that leads to the
              // error: a method without $self has nothing to adjust.
              session.cg->adjust_self_parameter(&session.list, method_with_self(in_register, "other"), 8);
            }),
            200305251);
}

// ---------------------------------------------------------------------------
// Register pairs.

#if !defined(QXC_CPU_I386)

TEST_F(CgObjRoutineTest, APairIsStoredAndLoadedInTheTargetByteOrder) {
  for (bool big : {false, true}) {
    target_system.endian = big ? endian_big : endian_little;
    ttestcgsession session;
    TAsmList* list = &session.list;
    // The first argument is the low half and the second the high half. The constants below are
    // given in the same order.
    tregister128 pair = make_register_pair(session.cg->new_integer_register(list, OS_64),
                                           session.cg->new_integer_register(list, OS_64));
    current_cg128->load_constant_to_register_pair(list, 0x1111111111111111, 0x2222222222222222, pair);
    current_cg128->store_register_pair_to_reference(list, pair, at(session, 0x100, 8));
    ttestmachine machine(big, 0x200);
    ASSERT_TRUE(machine.run(*list)) << machine.failure;
    // The half at the lower address depends on the byte order: the low half in little-endian and
    // the high half in big-endian. The halves have different digits, so an exchange is visible.
    EXPECT_EQ(machine.load(0x100, 8), big ? 0x2222222222222222u : 0x1111111111111111u) << big;
    EXPECT_EQ(machine.load(0x108, 8), big ? 0x1111111111111111u : 0x2222222222222222u) << big;

    // A pair loaded through the register that receives the first half.
    list->free_all_items();
    TRegister first = session.cg->new_integer_register(list, OS_64);
    TRegister second = session.cg->new_integer_register(list, OS_64);
    // The base address is placed in a register that is also part of the destination.
    session.cg->load_constant_to_register(list, OS_64, 0x100, first);
    treference ref;
    make_base_reference(ref, first, 0, no_temp_position, 8, tvolatilityset());
    // The pair is arranged so that the base register receives the half at 0x100, the lower
    // address, in both byte orders. Loading the halves in ascending order would destroy the base
    // before the half at 0x108 is read, so the generator must avoid that order or keep a copy of
    // the address.
    tregister128 loaded = big ? make_register_pair(second, first) : make_register_pair(first, second);
    current_cg128->load_reference_to_register_pair(list, ref, loaded);
    // The same machine is used again, so memory still holds the pair stored by the first run.
    ASSERT_TRUE(machine.run(*list)) << machine.failure;
    EXPECT_EQ(machine.read_register(loaded.reglo), 0x1111111111111111u) << big << "\n" << list_text(*list);
    EXPECT_EQ(machine.read_register(loaded.reghi), 0x2222222222222222u) << big;
  }
}

TEST_F(CgObjRoutineTest, APairGoesToRegisterAndMemoryLocations) {
  target_system.endian = endian_little;
  ttestcgsession session;
  TAsmList* list = &session.list;
  tregister128 pair = make_register_pair(session.cg->new_integer_register(list, OS_64),
                                         session.cg->new_integer_register(list, OS_64));
  tregister128 other = make_register_pair(session.cg->new_integer_register(list, OS_64),
                                          session.cg->new_integer_register(list, OS_64));
  current_cg128->load_constant_to_register_pair(list, 5, 6, pair);
  tlocation in_registers;
  // Clearing sets the kind and size and resets the rest, so the register pair must be filled in
  // afterwards.
  clear_location(in_registers, LOC_REGISTER, OS_128);
  in_registers.register128 = other;
  current_cg128->store_register_pair_to_location(list, pair, in_registers);
  tlocation in_memory;
  clear_reference_location(in_memory, LOC_REFERENCE, OS_128, 8, tvolatilityset());
  // The reference is assigned after the clearing call for the same reason. at() also emits its
  // address load here, before the store that needs it.
  in_memory.reference = at(session, 0x40, 8);
  current_cg128->store_register_pair_to_location(list, pair, in_memory);
  // This is the opposite way in: the source is given as a location and the target as a plain
  // reference. It reads the pair that the first transfer left in the other registers.
  current_cg128->store_register_pair_location_to_reference(list, in_registers, at(session, 0x80, 8));
  ttestmachine machine(false, 0x100);
  ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
  EXPECT_EQ(machine.read_register(other.reglo), 5u);
  EXPECT_EQ(machine.read_register(other.reghi), 6u);
  EXPECT_EQ(machine.load(0x40, 8), 5u);
  EXPECT_EQ(machine.load(0x48, 8), 6u);
  EXPECT_EQ(machine.load(0x80, 8), 5u);
  EXPECT_EQ(machine.load(0x88, 8), 6u);

  tlocation jump;
  // A location of kind LOC_VOID is neither a register nor memory. The two directions report it
  // with different numbers, which tells them apart in a failure.
  clear_location(jump, LOC_VOID, OS_128);
  EXPECT_EQ(internal_error_of([&] { current_cg128->store_register_pair_to_location(list, pair, jump); }), 201209062);
  EXPECT_EQ(internal_error_of([&] { current_cg128->store_register_pair_location_to_reference(list, jump, in_memory.reference); }),
            201209061);
}

TEST_F(CgObjRoutineTest, AOnePartMemoryParameterOf128BitsIsPassedAsTwoHalvesHighFirst) {
  target_system.endian = endian_little;
  ttestcgsession session;
  TAsmList* list = &session.list;
  TCGPara location;
  location.size = OS_128;
  location.byte_size = 16;
  location.alignment = 16;
  // The location has one part that spans all sixteen bytes, so the generator must split it into
  // two 8-byte halves itself.
  TCGParaLocation* part = location.append_part();
  part->loc = LOC_REFERENCE;
  part->size = OS_128;
  part->reference.base = NR_STACK_POINTER_REG;
  part->reference.offset = 0x20;
  tlocation value;
  clear_location(value, LOC_REGISTER, OS_128);
  value.register128 = make_register_pair(session.cg->new_integer_register(list, OS_64),
                                         session.cg->new_integer_register(list, OS_64));
  session.cg->load_constant_to_register(list, OS_64, 0xAAAA, value.register128.reglo);
  session.cg->load_constant_to_register(list, OS_64, 0xBBBB, value.register128.reghi);
  // Remembers the last item before the call, so that the loop below sees just the passing code.
  // The constant loads above guarantee that there is one.
  TLinkedListItem* before = list->last;
  current_cg128->load_register_pair_to_parameter(list, value, location);
  std::string passing;
  // Only instruction items are collected. Notes such as register allocations are skipped, so the
  // text can be compared as a whole.
  for (TLinkedListItem* item = before->next; item != nullptr; item = item->next)
    if (static_cast<tai*>(item)->item_kind == ait_instruction)
      passing += testing_cpu::instruction_text(*static_cast<testing_cpu::ttestinstruction*>(item)) + "\n";
  const std::string sp = virtual_register_name(NR_STACK_POINTER_REG).str();
  // The part starts at offset 0x20, which is 32. The high half goes to 32 + 8 = 40 and is written
  // first, and the low half follows at 32.
  EXPECT_EQ(passing, "stx8 " + virtual_register_name(value.register128.reghi).str() + ", [" + sp + "+40]\nstx8 " +
                         virtual_register_name(value.register128.reglo).str() + ", [" + sp + "+32]\n");
  ttestmachine machine(false, 0x100);
  // With the stack pointer at 0x40, the parameter's offset 0x20 leads to 0x60 for the low half and
  // 0x68 for the high half.
  machine.write_register(NR_STACK_POINTER_REG, 0x40);
  ASSERT_TRUE(machine.run(*list)) << machine.failure;
  EXPECT_EQ(machine.load(0x60, 8), 0xAAAAu);
  EXPECT_EQ(machine.load(0x68, 8), 0xBBBBu);

  // A memory value goes the same way, half by half.
  list->free_all_items();
  tlocation in_memory;
  clear_reference_location(in_memory, LOC_REFERENCE, OS_128, 8, tvolatilityset());
  // The source is the parameter that the first run wrote at 0x60.
  in_memory.reference = at(session, 0x60, 8);
  current_cg128->load_register_pair_to_parameter(list, in_memory, location);
  // Moving the stack pointer to 0x80 puts the new parameter at 0xA0, clear of the source at 0x60
  // to 0x6F. Otherwise the copy would land on its own source, and the check would prove nothing.
  machine.write_register(NR_STACK_POINTER_REG, 0x80);
  ASSERT_TRUE(machine.run(*list)) << machine.failure;
  EXPECT_EQ(machine.load(0xA0, 8), 0xAAAAu);
  EXPECT_EQ(machine.load(0xA8, 8), 0xBBBBu);

  TCGPara narrow;
  // The value is 128 bits wide, but the location is described as 64 bits, which is refused with an
  // error separate from the one for an unusable part.
  narrow.size = OS_64;
  narrow.append_part()->loc = LOC_REFERENCE;
  EXPECT_EQ(internal_error_of([&] { current_cg128->load_register_pair_to_parameter(list, value, narrow); }),
            2012090604);
  TCGPara one_register;
  one_register.size = OS_128;
  // The size is right this time, but one register part cannot take both halves of the value.
  one_register.append_part()->loc = LOC_REGISTER;
  EXPECT_EQ(internal_error_of([&] { current_cg128->load_register_pair_to_parameter(list, value, one_register); }),
            2012090606);
}

#else

TEST_F(CgObjRoutineTest, APairOperationSharingItsDestinationGoesThroughANewPair) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  // The low half is requested before the high half, so the numbers rise from low to high. The
  // prediction of the next free register below relies on this.
  auto new_pair = [&] {
    TRegister low = session.cg->new_integer_register(list, OS_32);
    TRegister high = session.cg->new_integer_register(list, OS_32);
    return make_register_pair(low, high);
  };
  tregister64 a = new_pair();
  tregister64 b = new_pair();
  tregister64 d = new_pair();
  auto run = [&](tregister64 source1, tregister64 source2, tregister64 destination) {
    // Each run starts with an empty list and a new machine, so the constants are loaded again and
    // nothing is left over from the run before.
    list->free_all_items();
    session.cg->load_constant_to_register(list, OS_32, 0x0F0F0F0F, source1.reglo);
    session.cg->load_constant_to_register(list, OS_32, 0x00FF00FF, source1.reghi);
    if (source2.reglo != source1.reglo) {
      session.cg->load_constant_to_register(list, OS_32, 0x33333333, source2.reglo);
      session.cg->load_constant_to_register(list, OS_32, 0x55555555, source2.reghi);
    }
    current_cg64->operation_register_pair_register_pair_to_register_pair(list, OP_XOR, OS_64, source1, source2,
                                                                         destination);
    ttestmachine machine(false, 0x100);
    EXPECT_TRUE(machine.run(*list)) << machine.failure;
    return std::make_pair(machine.read_register(destination.reglo), machine.read_register(destination.reghi));
  };
  auto direct = run(a, b, d);
  // XOR works on each half alone, with no carry between them: the low half gives 0x3C3C3C3C and
  // the high half 0x55AA55AA.
  EXPECT_EQ(direct.first, 0x0F0F0F0Fu ^ 0x33333333u);
  EXPECT_EQ(direct.second, 0x00FF00FFu ^ 0x55555555u);
  const std::string direct_text = list_text(*list);
  // Predicts the next register the allocator would hand out. d.reghi was the last one requested,
  // so a new pair would begin one number above it. The prediction holds as long as no other
  // register is requested between creating d and the operation.
  const std::string fresh_low =
      virtual_register_name(make_register(R_INTREGISTER, superregister_of(d.reghi) + 1, R_SUBD)).str();
  EXPECT_EQ(direct_text.find(fresh_low), std::string::npos)
      << "no new register without sharing\n"
      << direct_text;

  // The destination is the first source: the second source goes to a new
  // pair first, so the first source is still intact when it is read.
  auto shared = run(a, b, a);
  // The result must equal that of the direct run, although the destination overwrites the first
  // source.
  EXPECT_EQ(shared.first, 0x0F0F0F0Fu ^ 0x33333333u);
  EXPECT_EQ(shared.second, 0x00FF00FFu ^ 0x55555555u);
  // The copy of the second source's low half into the predicted register shows that the detour was
  // really taken, which the values alone could not prove.
  EXPECT_NE(list_text(*list).find("movx4 " + fresh_low + ", " + virtual_register_name(b.reglo).str()),
            std::string::npos)
      << list_text(*list);
}

#endif

}  // namespace
}  // namespace qxc
