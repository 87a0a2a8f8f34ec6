// Tests of the assembler list items: alignment, constants, instructions and
// their operands, symbols, copies, and the processor's item classes.
#include "codegen/aasmtai.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codegen/cgutils.h"
#include "codegen_fixture.h"
#include "driver/globals.h"

namespace qxc {
namespace {

using qxc_test::AsmDataFixture;
using qxc_test::internal_error_of;

// Builds assembler list items through their create functions and checks the fields, sizes and
// symbol use counts that result. Most items pass through keep, which hands them to the fixture to
// be freed after the test; an item the test frees itself must stay out of keep. Misuse is checked
// with internal_error_of, which gives the number of the internal error a call raised, or 0 if it
// raised none. Symbols are entered in the fixture's `data` and looked up there again. Tests that
// change the module switches put them back before they end.
class AsmItems : public AsmDataFixture {
 protected:
  // The items go first, because some of them point to symbols entered in the base fixture's
  // `data`.
  void TearDown() override {
    for (TLinkedListItem* item : items) free_object(item);
    // The hook may be bound to a listener on the stack of the finished test. Left set, the next
    // register operand set in another test would call into that dead object.
    add_reg_instruction_hook = {};
    AsmDataFixture::TearDown();
  }
  // Returns the pointer with its own static type, so a create call can be wrapped in place and its
  // fields read at once. Keeping the same item twice, or freeing it in the test as well, would
  // free it twice.
  template <class T>
  T* keep(T* item) {
    items.push_back(item);
    return item;
  }
  std::vector<TLinkedListItem*> items;
};

TEST_F(AsmItems, AlignmentsOutsideThePowersOfTwoUpTo64BecomeOne) {
  // `plain` is the alignment expected without a fill value, `filled` the one expected with a fill
  // value or with zero fill. 3 is no power of two, 128 is one but lies above 64, and 0 is neither,
  // so these three requests end as alignment 1.
  struct Case {
    std::uint8_t requested, plain, filled;
  } cases[] = {{1, 1, 1}, {16, 16, 16}, {32, 32, 32}, {64, 64, 64}, {3, 1, 1}, {128, 1, 1}, {0, 1, 1}};
  for (const Case& c : cases) {
    auto* plain = keep(tai_align_abstract::create_with_alignment(c.requested));
    // A 64-byte alignment keeps its fill byte: the fill buffer holds 64 bytes.
    auto* filled = keep(tai_align_abstract::create_with_alignment_and_fill(c.requested, 0x90));
    auto* zero = keep(tai_align_abstract::create_with_zero_fill(c.requested));
    // The cast to int makes a failure print the number; a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(plain->alignment, c.plain) << int(c.requested);
    EXPECT_EQ(filled->alignment, c.filled) << int(c.requested);
    EXPECT_EQ(zero->alignment, c.filled) << int(c.requested);
    EXPECT_FALSE(plain->use_fill_value);
    EXPECT_TRUE(filled->use_fill_value);
    EXPECT_TRUE(zero->use_fill_value);
    EXPECT_EQ(filled->fill_value, 0x90);
    EXPECT_EQ(zero->fill_value, 0);
  }
}

TEST_F(AsmItems, FillBytes) {
  auto* align = keep(tai_align_abstract::create_with_alignment_and_fill(64, 0xCC));
  tfillbuffer buffer;
  // The number of bytes wanted is set by hand here. 64 fills the buffer exactly, so checking bytes
  // 0 and 63 covers both of its ends.
  align->fill_size = 64;
  const std::uint8_t* bytes = align->get_fill_bytes(buffer, false);
  EXPECT_EQ(bytes[0], 0xCC);
  EXPECT_EQ(bytes[63], 0xCC);
  // One byte more than the buffer holds has to stop with an internal error instead of writing past
  // its end.
  align->fill_size = 65;
  EXPECT_EQ(internal_error_of([&] { align->get_fill_bytes(buffer, false); }), 200404293);
}

TEST_F(AsmItems, ProcessorItemClassesAreInstalledAtStartUp) {
  // This has to run before the next two lines: it puts the processor's own classes behind
  // alignment_item_class and instruction_item_class, and items made through these then have the
  // types tai_align and taicpu.
  aasmcpu_initialisation();
  auto* align = keep(alignment_item_class->create_with_alignment(8));
  auto* instruction = keep(instruction_item_class->create_with_opcode(A_NONE));
  EXPECT_EQ(align->class_type(), tai_align::static_class());
  EXPECT_EQ(instruction->class_type(), taicpu::static_class());
  EXPECT_EQ(instruction->item_kind, ait_instruction);

  TAsmList list;
  // One call appends two items, the section and then its alignment. That is why section_count is 1
  // while count is 2, and why the alignment is found at list.last.
  tai_section* section = append_section_with_alignment(&list, sec_code, "text", 16, secorder_default);
  EXPECT_EQ(list.section_count, 1);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.first, section);
  EXPECT_EQ(section->section_name.view(), "text");
  auto* section_align = static_cast<tai_align_abstract*>(list.last);
  EXPECT_EQ(section_align->class_type(), tai_align::static_class());
  EXPECT_EQ(section_align->alignment, 16);
  // A copy made through the item keeps its class.
  EXPECT_EQ(keep(section_align->make_copy())->class_type(), tai_align::static_class());
}

TEST_F(AsmItems, ConstantSizes) {
  // The checks after the loop pick rows 3, 8 and 9 by index, so new rows belong at the end. LEB128
  // stores seven bits a byte: unsigned 128 needs eight bits and so two bytes. Signed 64 also needs
  // two, because its bit 6 would be read as the sign in a single byte, while -1 fits in one.
  struct Case {
    tai_const* item;
    std::int32_t size;
  } cases[] = {
      {keep(tai_const::new_signed_leb128(-1)), 1},
      {keep(tai_const::new_signed_leb128(64)), 2},
      {keep(tai_const::new_unsigned_leb128(128)), 2},
      {keep(tai_const::new_int8(0x1FF)), 1},
      {keep(tai_const::new_char(2, 'A')), 2},
      {keep(tai_const::new_unaligned_int16(1)), 2},
      {keep(tai_const::new_int32(1)), 4},
      {keep(tai_const::new_int64(1)), 8},
      {keep(tai_const::new_pointer_sized_value(1)), build_pointer_size},
      {keep(tai_const::new_null_unaligned_pointer()), build_pointer_size},
      {keep(tai_const::create_of_type(aitconst_gotoff_symbol, 0)), 4},
      {keep(tai_const::create_of_type(aitconst_got, 0)), 8},
      // What the object writers write: a size pass that counted more would
      // put every later label of the section behind its data.
      {keep(tai_const::create_of_type(aitconst_secrel32_symbol, 0)), 4},
      {keep(tai_const::new_rva_symbol(nullptr)), build_pointer_size},
  };
  for (const Case& c : cases) EXPECT_EQ(c.item->get_byte_size(), c.size) << int(c.item->const_type);
  // 0x1FF is cut to its low eight bits and kept as 255, not sign-extended to -1.
  EXPECT_EQ(cases[3].item->value, 0xFF);
  EXPECT_EQ(cases[8].item->const_type, build_pointer_size == 8 ? aitconst_64bit : aitconst_32bit);
  EXPECT_EQ(cases[9].item->const_type, build_pointer_size == 8 ? aitconst_64bit_unaligned : aitconst_32bit_unaligned);

  // The size of an RVA symbol depends on the target: the row above expects the pointer size, while
  // for 64-bit Windows it is 4 bytes.
  target_system.system = system_x86_64_win64;
  EXPECT_EQ(keep(tai_const::new_rva_symbol(nullptr))->get_byte_size(), 4);
  // A 128-bit constant can be created, but asking for its byte size is an internal error.
  auto* wide = keep(tai_const::new_int128(1));
  EXPECT_EQ(internal_error_of([&] { wide->get_byte_size(); }), 200603253);
  // A character constant of size 4 is refused by the create function itself, so there is no item
  // to keep.
  EXPECT_EQ(internal_error_of([&] { tai_const::new_char(4, 'A'); }), 2010030701);
}

TEST_F(AsmItems, ConstantsCountUsesOfTheirSymbolsAlsoInCopies) {
  TAsmSymbol* start = data->enter_plain_symbol_definition("start", AB_GLOBAL, AT_DATA, nullptr);
  TAsmSymbol* end = data->enter_plain_symbol_definition("end", AB_GLOBAL, AT_DATA, nullptr);
  // Not passed to keep, because the test frees this item itself further down. Creating it counts
  // one use of each of the two symbols.
  auto* distance = tai_const::new_symbol_distance(aitconst_32bit, start, end);
  EXPECT_EQ(start->get_reference_count(), 1);
  EXPECT_EQ(end->get_reference_count(), 1);
  // The copy counts its own use, which takes `start` from 1 to 2. Freeing the first item leaves
  // the count at 2, so the count tells how many uses were made, not how many items are still
  // alive.
  auto* copy = keep(distance->make_copy());
  EXPECT_EQ(start->get_reference_count(), 2);
  free_object(distance);  // freeing does not uncount
  EXPECT_EQ(start->get_reference_count(), 2);
  EXPECT_EQ(static_cast<tai_const*>(copy)->end_symbol, end);

  // No symbol "ext" exists yet. Naming it enters one in `data`, external and without a type, since
  // nothing has defined it.
  auto* named = keep(tai_const::new_address_of_named_symbol("ext", 8));
  EXPECT_EQ(named->symbol, data->find_symbol("ext"));
  EXPECT_EQ(named->symbol->binding, AB_EXTERNAL);
  EXPECT_EQ(named->symbol->symbol_type, AT_NONE);
  EXPECT_EQ(named->symbol_offset, 8);
}

TEST_F(AsmItems, RealConstantSizes) {
  EXPECT_EQ(keep(tai_realconst::create_single(1.5f))->get_byte_size(), 4);
  EXPECT_EQ(keep(tai_realconst::create_double(1.5))->get_byte_size(), 8);
  // The value takes 10 bytes but the item reserves 12. get_byte_size gives the 10 and save_size
  // the 12, so the two must not be exchanged when space is counted.
  auto* extended = keep(tai_realconst::create_extended(1.5, 12));
  EXPECT_EQ(extended->get_byte_size(), 10);
  EXPECT_EQ(extended->save_size, 12);
  EXPECT_EQ(keep(tai_realconst::create_128bit(1.5))->get_byte_size(), 16);
  // A comp constant holds a 64-bit integer, so -3 is kept exactly in the integer member of the
  // value.
  auto* comp = keep(tai_realconst::create_comp(-3));
  EXPECT_EQ(comp->get_byte_size(), 8);
  EXPECT_EQ(comp->value.s64compval, -3);
}

TEST_F(AsmItems, OperandsGrowZeroedAndOwnTheirRecords) {
  auto* instruction = keep(tai_cpu_abstract::create_with_opcode(A_NONE));
  // Setting operand 2 of an instruction without operands grows the list to exactly three. The two
  // skipped entries exist and have the kind top_none, so code that walks the operands can read
  // them.
  instruction->set_constant_operand(2, 42);
  EXPECT_EQ(instruction->operand_count, 3);
  EXPECT_EQ(instruction->operand_capacity, 3);
  EXPECT_EQ(instruction->operands[0]->operand_type, top_none);
  EXPECT_EQ(instruction->operands[1]->operand_type, top_none);
  EXPECT_EQ(instruction->operands[2]->val, 42);

  TAsmSymbol* symbol = data->enter_plain_symbol_definition("var", AB_GLOBAL, AT_DATA, nullptr);
  // The symbol operand is stored as a reference record with the address kind addr_full, and
  // setting it counts one use of the symbol.
  instruction->set_symbol_operand(0, symbol, 4);
  EXPECT_EQ(symbol->get_reference_count(), 1);
  EXPECT_EQ(instruction->operands[0]->ref->address_kind, addr_full);
  EXPECT_EQ(instruction->operands[0]->ref->offset, 4);

  // A copy has its own reference record; replacing the original's leaves it intact.
  auto* copy = static_cast<tai_cpu_abstract*>(keep(instruction->make_copy()));
  EXPECT_NE(copy->operands[0]->ref, instruction->operands[0]->ref);
  instruction->set_register_operand(0, make_register(R_INTREGISTER, 1, R_SUBQ));
  EXPECT_EQ(copy->operands[0]->ref->symbol, symbol);
  EXPECT_EQ(instruction->operands[0]->operand_type, top_reg);

  // The valid indexes end at max_operands - 1, so this is the first one refused. A local-variable
  // operand without a symbol is refused as well.
  EXPECT_EQ(internal_error_of([&] { instruction->set_constant_operand(max_operands, 1); }), 2004040903);
  EXPECT_EQ(internal_error_of([&] { instruction->set_local_variable_operand(0, nullptr, 0, 0, 1, false, false); }),
            200204251);
  tsym* variable = reinterpret_cast<tsym*>(copy);  // only its address is stored
  instruction->set_local_variable_operand(1, variable, 8, 0, 1, true, false);
  toper local = *instruction->operands[1];
  // set_operand_from must give the target a record of its own. If it took over the pointer it was
  // handed, both instructions would hold the same record, and a change or release through one
  // would reach the other.
  copy->set_operand_from(1, local);
  EXPECT_NE(copy->operands[1]->localoper, local.localoper);
  EXPECT_EQ(copy->operands[1]->localoper->local_offset, 8);
}

TEST_F(AsmItems, TheRegisterHookHearsEveryRegisterUsed) {
  struct Listener {
    std::vector<TRegister> seen;
    void note(tai_cpu_abstract*, TRegister r) { seen.push_back(r); }
  } listener;
  // The listener is a local object, so this binding is valid only until the test returns; TearDown
  // removes it.
  add_reg_instruction_hook = tadd_reg_instruction_proc::bind<&Listener::note>(&listener);
  auto* instruction = keep(tai_cpu_abstract::create_with_opcode(A_NONE));
  TRegister a = make_register(R_INTREGISTER, 40, R_SUBQ);
  TRegister b = make_register(R_INTREGISTER, 41, R_SUBQ);
  instruction->set_register_operand(0, a);
  treference ref;
  make_base_reference(ref, b, 0, no_temp_position, 8, tvolatilityset());
  // The reference now has b as its base and a as its index. The hook hears the base before the
  // index, and hears `a` again although the register operand already reported it, which gives the
  // sequence a, b, a.
  ref.index = a;
  instruction->set_reference_operand(1, ref);
  EXPECT_EQ(listener.seen, (std::vector<TRegister>{a, b, a}));
}

TEST_F(AsmItems, PositionIndependentReferencesMustSayHowTheSymbolIsAddressed) {
  // The switches are global, so they are saved here and put back at the end for the tests that
  // follow.
  tmoduleswitches saved = current_settings.module_switches;
  current_settings.module_switches.include(cs_create_pic);
  auto* instruction = keep(tai_cpu_abstract::create_with_opcode(A_NONE));
  TAsmSymbol* symbol = data->enter_plain_symbol_definition("g", AB_GLOBAL, AT_DATA, nullptr);
  treference ref;
  // The helper leaves the address kind unspecified. With position-independent code switched on, a
  // reference to a symbol is then refused, and the same reference is accepted once it says
  // addr_pic.
  make_symbol_reference(ref, symbol, 0, 1, tvolatilityset());
  EXPECT_EQ(internal_error_of([&] { instruction->set_reference_operand(0, ref); }), 200502052);
  ref.address_kind = addr_pic;
  EXPECT_EQ(internal_error_of([&] { instruction->set_reference_operand(0, ref); }), 0);
  current_settings.module_switches = saved;
}

// The instruction is of the general class, not a processor's. Two of the questions raise internal
// errors there, so a processor class that is asked them has to answer them itself; the other two
// have defaults, read access and an encoded size of 0.
TEST_F(AsmItems, QuestionsOnlyABackEndAnswers) {
  auto* instruction = keep(tai_cpu_abstract::create_with_opcode(A_NONE));
  EXPECT_EQ(internal_error_of([&] { instruction->is_move_to_same_register(R_INTREGISTER); }), 2004040901);
  EXPECT_EQ(internal_error_of([&] { instruction->get_operand_access_type(0); }), 2004040902);
  EXPECT_EQ(instruction->get_reference_register_access_type(0, 0), operand_read);
  EXPECT_EQ(instruction->compute_encoded_size(nullptr), 0);
}

TEST_F(AsmItems, SymbolItems) {
  TAsmSymbol* global = data->enter_plain_symbol_definition("g", AB_GLOBAL, AT_DATA, nullptr);
  // A symbol whose binding is global cannot be started as a local one.
  EXPECT_EQ(internal_error_of([&] { tai_symbol::start_local_symbol(global, 4); }), 2013081601);
  TAsmSymbol* private_extern = data->enter_plain_symbol_definition("p", AB_PRIVATE_EXTERN, AT_DATA, nullptr);
  // The item counts as global, yet the symbol keeps its private-extern binding and is not raised
  // to AB_GLOBAL.
  EXPECT_TRUE(keep(tai_symbol::start_global_symbol(private_extern, 4))->is_global);
  EXPECT_EQ(private_extern->binding, AB_PRIVATE_EXTERN);

  auto* valued = keep(tai_symbol::start_global_symbol_with_value("v", AT_DATA, 4, 77, nullptr));
  EXPECT_TRUE(valued->has_value);
  EXPECT_EQ(valued->symbol_value, 77);
  EXPECT_EQ(valued->symbol->binding, AB_GLOBAL);

  // Ending a symbol by name only looks the name up. It finds the "v" entered just above, and an
  // unknown name is an internal error, not a new symbol.
  EXPECT_EQ(keep(tai_symbol_end::end_symbol_by_name("v"))->symbol, valued->symbol);
  EXPECT_EQ(internal_error_of([] { tai_symbol_end::end_symbol_by_name("missing"); }), 2013080301);

  // A block of size 0 gets 8 bytes. Other sizes are not rounded to eight: the block of 100 below
  // stays at 100.
  auto* block = keep(tai_datablock::create_local("buf", 0, nullptr));
  EXPECT_EQ(block->block_size, 8);
  EXPECT_FALSE(block->is_global);
  EXPECT_EQ(block->symbol->binding, AB_LOCAL);
  EXPECT_EQ(block->symbol->symbol_type, AT_DATA);
  EXPECT_EQ(keep(tai_datablock::create_global("big", 100, nullptr))->block_size, 100);

  TAsmLabel* label;
  data->create_jump_label(label);
  // Creating the item is what marks the label as defined.
  keep(tai_label::create_for_label(label));
  EXPECT_TRUE(label->is_defined);
}

TEST_F(AsmItems, AllocationMarkersBelongToInstructions) {
  auto* comment = keep(tai_comment::create_with_text(new char[2]{'x', '\0'}));
  auto* instruction = keep(tai_cpu_abstract::create_with_opcode(A_NONE));
  // An allocation or release marker can be tied only to an instruction, so a comment is refused by
  // both calls, each with its own number. A release may also be tied to nothing, as the null below
  // shows.
  EXPECT_EQ(internal_error_of([&] { tai_regalloc::create_allocation(1, comment); }), 200411011);
  EXPECT_EQ(internal_error_of([&] { tai_regalloc::create_release(1, comment); }), 200411012);
  EXPECT_EQ(keep(tai_regalloc::create_allocation(1, instruction))->instruction, instruction);
  EXPECT_EQ(keep(tai_regalloc::create_release(1, nullptr))->allocation_type, ra_dealloc);
}

TEST_F(AsmItems, CopiesOfItemsWithOwnedDataAreIndependent) {
  // The originals are not kept, because the test frees them between copying and reading. Reading
  // the copies only after that shows a buffer shared with an original.
  tai* originals[] = {
      tai_comment::create_with_text(new char[6]{'h', 'e', 'l', 'l', 'o', '\0'}),
      tai_string::create_from_shortstring("data"),
      create<tai_section>(sec_data, "d", 8, secorder_default),
      tai_stab::create_with_text(stab_stabs, "stab"),
      tai_function_name::create_with_name("f"),
      tai_symbolpair::create_pair(spk_set, "a", "b"),
      tai_seh_directive::create_with_name(ash_proc, "p"),
  };
  std::vector<TLinkedListItem*> copies;
  for (tai* item : originals) copies.push_back(keep(item->make_copy()));
  for (tai* item : originals) free_object(item);
  // The copies still read their own data (the sanitizer build checks the reads).
  EXPECT_STREQ(static_cast<tai_comment*>(copies[0])->text, "hello");
  EXPECT_EQ(std::string(static_cast<tai_string*>(copies[1])->bytes), "data");
  EXPECT_EQ(static_cast<tai_section*>(copies[2])->section_name.view(), "d");
  EXPECT_STREQ(static_cast<tai_stab*>(copies[3])->stab_text, "stab");
  EXPECT_EQ(static_cast<tai_function_name*>(copies[4])->function_name.view(), "f");
  EXPECT_EQ(static_cast<tai_symbolpair*>(copies[5])->pair_value.view(), "b");
  auto* seh = static_cast<tai_seh_directive*>(copies[6]);
  EXPECT_EQ(seh->data.seh_name.view(), "p");
  EXPECT_EQ(seh->data.data_type, sd_string);
}

TEST_F(AsmItems, SehDirectivesTakeTheirDataTypeFromTheKind) {
  // No data type is passed in these calls, yet it must agree with the arguments: a register with
  // an offset, an offset alone, a register alone, or nothing.
  EXPECT_EQ(keep(tai_seh_directive::create_with_register_and_offset(ash_savereg, 3, 16))->data.data_type,
            sd_regoffset);
  EXPECT_EQ(keep(tai_seh_directive::create_with_offset(ash_stackalloc, 32))->data.data_type, sd_offset);
  EXPECT_EQ(keep(tai_seh_directive::create_with_register(ash_pushnv, 3))->data.data_type, sd_reg);
  EXPECT_EQ(keep(tai_seh_directive::create_of_kind(ash_savenv))->data.data_type, sd_none);
}

TEST_F(AsmItems, CutMarkersOnlyWhenSmartlinkingByLibrary) {
  tmoduleswitches saved = current_settings.module_switches;
  TAsmList list;
  // The target and assembler flags are fixed for both calls, so the module switch alone decides
  // between no marker and one.
  target_system.flags = tsystemflagset{tf_smartlink_library};
  target_assembler.flags = tasmflagset{};
  current_settings.module_switches.exclude(cs_create_smart);
  append_cut_marker_if_smartlinking(&list);
  EXPECT_EQ(list.count, 0);
  current_settings.module_switches.include(cs_create_smart);
  append_cut_marker_if_smartlinking(&list);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(static_cast<tai_cutobject*>(list.first)->cut_place, cut_normal);
  current_settings.module_switches = saved;
}

}  // namespace
}  // namespace qxc
