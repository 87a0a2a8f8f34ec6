// Tests of assembler list items in compiled-unit entries: the frames, every
// stored kind read back, instruction operands per processor (local-variable
// operands by the reference of their symbol), compressed positions, and
// damaged or unstorable data.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codegen/aasmcfi.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmsym.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen_fixture.h"
#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/aasmcpu.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/aasmcpu.h"
#elif defined(QXC_CPU_POWERPC64)
#include "cpu/powerpc64/aasmcpu.h"
#endif
#include "driver/globals.h"
#include "entryfile_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/symsym.h"
#include "symbols/symtype.h"
#include "symtable_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using testing_entryfile::bytes;

// Writes assembler list items to real unit files, reads them back and compares fields, classes and
// raw bytes. The StoredItems fixture puts one entry, numbered with this constant, in each file:
// write_list stores the items followed by an end frame, and read_list reads frames until that end
// frame. Damaged input is written byte by byte into the same kind of entry and must give either an
// internal error or the file's error flag. StoredLocalOperands adds a module with a variable,
// because a local-variable operand is stored through a recorded reference that has to exist before
// writing and be resolved after loading. The last test copies call-frame items in memory only.
constexpr std::uint8_t list_entry = 120;

class StoredItems : public testing_entryfile::EntryFileFixture {
 protected:
  // The processor's classes are put in place before the item classes are registered, and items
  // read back are expected to have those processor classes. Both steps must be done before the
  // first frame is read. The file position is saved because tests overwrite that global.
  void SetUp() override {
    EntryFileFixture::SetUp();
    saved_position = current_file_position;
    cgbase_initialisation();
    aasmcpu_initialisation();
    register_assembler_item_classes();
    // The assembler data is given the address of module_name, not its text, so that member has to
    // live at least as long as `data`.
    data = create<TAsmData>(&module_name);
    current_asmdata = data;
  }
  // The lists go before `data`, since their items point to symbols entered there. The global
  // pointer is cleared before the object behind it is freed, so it never points to freed memory.
  void TearDown() override {
    for (TAsmList* list : lists) free_object(list);
    current_asmdata = nullptr;
    free_object(data);
    current_file_position = saved_position;
    EntryFileFixture::TearDown();
  }

  // The fixture owns the list, so tests must not free it. The pointer stays valid when more lists
  // are made, because the vector holds pointers and not the lists themselves.
  TAsmList* new_list() {
    lists.push_back(TAsmList::create_list());
    return lists.back();
  }

  // A unit whose one entry holds what `body` writes.
  std::string write_entry(const std::string& name, const std::function<void(Tcompilerqxufile&)>& body) {
    // The entry is completed before the header is stored, and the writer is freed before the path
    // is returned, so the caller reopens a finished file. The body may write nothing, which leaves
    // an entry without bytes.
    auto* f = create<Tcompilerqxufile>(path(name));
    EXPECT_TRUE(f->open_for_writing());
    body(*f);
    f->complete_entry(list_entry);
    f->store_header();
    EXPECT_FALSE(f->error);
    free_object(f);
    return path(name);
  }

  // Every item of the list, then the end frame, as the inline-assembler
  // node stores its block.
  std::string write_list(const std::string& name, const TAsmList& list) {
    return write_entry(name, [&](Tcompilerqxufile& f) {
      // The item kind is part of what write_list_item stores, so no count is needed; the null item
      // after the loop writes the end frame that stops the reader.
      for (TLinkedListItem* p = list.first; p != nullptr; p = p->next) write_list_item(f, static_cast<tai*>(p));
      write_list_item(f, nullptr);
    });
  }

  // The unit opened at its entry.
  Tcompilerqxufile* open_entry(const std::string& file) {
    // The caller owns the returned object. It is returned even if the file did not open, with the
    // failure already recorded, so callers can free it without a check.
    auto* f = create<Tcompilerqxufile>(file);
    if (f->open_for_reading())
      EXPECT_EQ(f->next_entry(), list_entry);
    else
      ADD_FAILURE() << "cannot open " << file;
    return f;
  }

  // Frames read into a new list up to the end frame, as the inline-assembler
  // node reads its block.
  TAsmList* read_list(const std::string& file) {
    TAsmList* list = new_list();
    Tcompilerqxufile* f = open_entry(file);
    // The end frame reads as null and ends the loop. An entry without one would not end it
    // cleanly, which is why every list is written with it.
    while (tai* item = read_list_item(*f)) {
      list->append_item(item);
      // append_item does not count sections, so the count is kept here, as it would otherwise stay
      // 0 in a list that has been read.
      if (item->item_kind == ait_section) ++list->section_count;
      item->resolve_references_after_loading();
    }
    // Bytes left after the end frame would mean that writer and reader disagree about the size of
    // some item, even if its fields happened to look right.
    EXPECT_TRUE(f->at_end_of_entry());
    EXPECT_FALSE(f->error);
    free_object(f);
    return list;
  }

  bytes entry_body(const std::string& file) {
    // Gives the stored bytes themselves, so two entries can be compared in full without naming
    // each field.
    Tcompilerqxufile* f = open_entry(file);
    bytes body(static_cast<std::size_t>(f->entry_size()));
    f->read_bytes(body.data(), f->entry_size());
    free_object(f);
    return body;
  }

  // The code of the internal error that reading the first frame of the entry
  // gives.
  std::int32_t read_error_of(const std::string& file) {
    Tcompilerqxufile* f = open_entry(file);
    // If the read raises nothing, its item is freed on the spot and the result is 0. The file
    // object is freed in both cases, because internal_error_of returns normally after catching the
    // error.
    std::int32_t code = internal_error_of([&] { free_object(read_list_item(*f)); });
    free_object(f);
    return code;
  }

  TAsmSymbol* symbol(const char* name) {
    return data->enter_plain_symbol_definition(shortstring(name), AB_GLOBAL, AT_DATA, nullptr);
  }

  shortstring module_name{"MYUNIT"};
  TAsmData* data = nullptr;
  std::vector<TAsmList*> lists;
  tfileposinfo saved_position;
};

// Lets tests reach items by position. The pointers are borrowed: the list still owns the items,
// and the vector is of no use once the list is freed.
std::vector<tai*> items_of(const TAsmList& list) {
  std::vector<tai*> items;
  for (TLinkedListItem* p = list.first; p != nullptr; p = p->next) items.push_back(static_cast<tai*>(p));
  return items;
}

TEST_F(StoredItems, AnEmptyListIsTheEndFrameAlone) {
  TAsmList* empty = new_list();
  std::string file = write_list("empty.qxu", *empty);
  // A frame opens with the byte 254 followed by the item kind; kind 0 is the end frame.
  EXPECT_EQ(entry_body(file), (bytes{254, 0}));
  EXPECT_TRUE(read_list(file)->is_empty());
}

TEST_F(StoredItems, EveryStoredKindReadsBackAsItWasWritten) {
  TAsmLabel* label;
  data->create_jump_label(label);
  current_file_position = tfileposinfo{1234, 56, 3, 0};

  TAsmList* list = new_list();
  // This one call appends two items, a section at index 0 and its alignment at index 1, so the
  // comment after it has index 2. The checks below use these indexes, so an item inserted in the
  // middle shifts them.
  append_section_with_alignment(list, sec_data, shortstring("mydata"), 16, secorder_default);
  list->append_item(create<tai_comment>(new char[6]{'h', 'e', 'l', 'l', 'o', '\0'}));
  // The text has a zero inside its length of 3, so it survives only if it is stored by length and
  // not up to the first zero. The fourth byte is the terminator and is not counted.
  list->append_item(tai_string::create_from_buffer(new char[4]{'a', '\0', 'b', '\0'}, 3));
  // The opcode and the condition are given as numbers, so that the test does not depend on one
  // processor's names.
  auto* instruction = instruction_item_class->create_with_opcode(static_cast<TAsmOp>(1));
  instruction->assign_condition(qxc_test::numbered_condition(1));
  instruction->set_constant_operand(0, -5);
  instruction->is_jump = true;
  list->append_item(instruction);
  list->append_item(tai_datablock::create_global(shortstring("block"), 24, nullptr));
  list->append_item(tai_symbol::start_global_symbol(symbol("sym"), 12));
  list->append_item(tai_symbol_end::create_for_symbol(symbol("sym")));
  list->append_item(tai_directive::create_with_text(asd_weak_reference, "a directive text"));
  list->append_item(tai_label::create_for_label(label));
  list->append_item(tai_const::new_symbol_distance(aitconst_32bit, symbol("a"), symbol("b")));
  // The value needs more than 32 bits and is negative, so a store that kept only the low half or
  // lost the sign would show.
  list->append_item(tai_const::new_int64(-0x123456789));
  list->append_item(tai_realconst::create_single(1.5f));
  list->append_item(tai_realconst::create_double(-2.25));
  list->append_item(tai_realconst::create_extended(3.0, 10));
  list->append_item(tai_realconst::create_128bit(0.5));
  list->append_item(tai_realconst::create_comp(-7));
  list->append_item(tai_stab::create_with_text(stab_stabn, "ignored"));
  list->append_item(create<tai_force_line>());
  list->append_item(tai_function_name::create_with_name(shortstring("ignored too")));
  list->append_item(tai_symbolpair::create_pair(spk_localentry, shortstring("x"), shortstring("y")));
  list->append_item(tai_cutobject::create_end());
  list->append_item(tai_regalloc::create_resize(make_register(R_INTREGISTER, 40, R_SUBD)));
  list->append_item(tai_tempalloc::create_release(-16, 8));
  list->append_item(tai_marker::create_of_kind(mark_AsmBlockEnd));
  list->append_item(tai_seh_directive::create_with_name(ash_proc, shortstring("proc")));
  list->append_item(tai_seh_directive::create_with_register_and_offset(ash_savereg, 7, 0x12345678));
  list->append_item(tai_seh_directive::create_of_kind(ash_endprologue));

  std::string file = write_list("all.qxu", *list);
  TAsmList* read = read_list(file);
  std::vector<tai*> written = items_of(*list);
  std::vector<tai*> loaded = items_of(*read);
  ASSERT_EQ(loaded.size(), written.size());
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    EXPECT_EQ(loaded[i]->item_kind, written[i]->item_kind) << i;
    // The class has to be the one registered for the kind, not just some class that carries the
    // same kind. For alignments and instructions that is the processor's class, as the next two
    // checks state.
    EXPECT_EQ(loaded[i]->class_type(), item_class_table[written[i]->item_kind]->info) << i;
  }
  EXPECT_EQ(loaded[1]->class_type(), tai_align::static_class());
  EXPECT_EQ(loaded[4]->class_type(), taicpu::static_class());
  EXPECT_EQ(read->section_count, 1);

  // Every stored field reads back: the items read write the same entry again.
  EXPECT_EQ(entry_body(write_list("again.qxu", *read)), entry_body(file));

  auto* string = static_cast<tai_string*>(loaded[3]);
  ASSERT_EQ(string->length, 3);
  // Comparing four bytes for a length of 3 also checks that the reader put a terminating zero
  // behind the text.
  EXPECT_EQ(std::memcmp(string->bytes, "a\0b", 4), 0);
  EXPECT_EQ(string->position.line, 1234);
  EXPECT_EQ(string->position.column, 56);
  EXPECT_EQ(string->position.file_index, 3);
  auto* block = static_cast<tai_datablock*>(loaded[5]);
  // Symbols and labels come back as null here, even though read_list has resolved references. The
  // second write still gave the same bytes as the first, so the stored form of these items does
  // not depend on the pointers being set.
  EXPECT_EQ(block->symbol, nullptr);
  EXPECT_EQ(block->block_size, 24);
  EXPECT_TRUE(block->is_global);
  EXPECT_EQ(static_cast<tai_label*>(loaded[9])->label, nullptr);
  auto* distance = static_cast<tai_const*>(loaded[10]);
  EXPECT_EQ(distance->symbol, nullptr);
  EXPECT_EQ(distance->end_symbol, nullptr);
  EXPECT_EQ(static_cast<tai_const*>(loaded[11])->value, -0x123456789);
  // Reals keep their values, and each reserves the size of its type again.
  auto* single = static_cast<tai_realconst*>(loaded[12]);
  EXPECT_EQ(single->value.s32val, 1.5f);
  // The reserved size follows from the real type that was read: 4 for a single, and 10 and 16 for
  // the extended and 128-bit items below.
  EXPECT_EQ(single->save_size, 4);
  EXPECT_EQ(static_cast<tai_realconst*>(loaded[13])->value.s64val, -2.25);
  EXPECT_EQ(static_cast<tai_realconst*>(loaded[14])->save_size, 10);
  EXPECT_EQ(static_cast<tai_realconst*>(loaded[15])->save_size, 16);
  EXPECT_EQ(static_cast<tai_realconst*>(loaded[16])->value.s64compval, -7);
  // Stabs and function names store nothing but their kind; they read back empty.
  EXPECT_STREQ(static_cast<tai_stab*>(loaded[17])->stab_text, "");
  EXPECT_EQ(static_cast<tai_function_name*>(loaded[19])->function_name.view(), "");
  auto* saved_register = static_cast<tai_seh_directive*>(loaded[26]);
  EXPECT_EQ(saved_register->data.seh_register, 7u);
  // The offset has a different value in each of its four bytes, so a shortened or reordered store
  // would be noticed.
  EXPECT_EQ(saved_register->data.seh_offset, 0x12345678u);
}

TEST_F(StoredItems, InstructionOperandsAreStoredByTheProcessorsBuilds) {
  // The reference sets its base, index, offset, scale and address kind to values of their own, so
  // two fields exchanged between writer and reader cannot cancel out. The offset is negative to
  // test its sign.
  treference ref;
  make_symbol_reference(ref, symbol("target"), -40, 1, tvolatilityset());
  ref.base = make_register(R_INTREGISTER, 3, R_SUBD);
  ref.index = make_register(R_INTREGISTER, 4, R_SUBD);
  ref.address_kind = addr_full;
  ref.scale_factor = 8;
  TRegister reg = make_register(R_INTREGISTER, 5, R_SUBD);

  TAsmList* list = new_list();
  auto* instruction = instruction_item_class->create_with_opcode(A_NONE);
  instruction->set_register_operand(0, reg);
  // This is the largest signed 32-bit value, so it reads back unchanged whether constants are
  // stored in 32 or in 64 bits.
  instruction->set_constant_operand(1, 0x7FFFFFFF);
  instruction->set_reference_operand(2, ref);
  // The flags belong to the operand and not to its value, so they are set directly, after the call
  // that made the operand a constant.
  instruction->operands[1]->operand_flags = 9;
  list->append_item(instruction);

  TAsmList* read = read_list(write_list("operands.qxu", *list));
  ASSERT_EQ(read->count, 1);
  auto* loaded = static_cast<tai_cpu_abstract*>(read->first);
  ASSERT_EQ(loaded->operand_count, 3);
  ASSERT_EQ(loaded->operands[0]->operand_type, top_reg);
  EXPECT_EQ(loaded->operands[0]->reg, reg);
  ASSERT_EQ(loaded->operands[1]->operand_type, top_const);
  EXPECT_EQ(loaded->operands[1]->val, 0x7FFFFFFF);
  EXPECT_EQ(loaded->operands[1]->operand_flags, 9);
  ASSERT_EQ(loaded->operands[2]->operand_type, top_ref);
  const treference& back = *loaded->operands[2]->ref;
  // The reference named the symbol "target" when it was written, but the pointer is not restored,
  // while the plain fields around it are.
  EXPECT_EQ(back.symbol, nullptr);
  EXPECT_EQ(back.relative_symbol, nullptr);
  EXPECT_EQ(back.offset, -40);
  EXPECT_EQ(back.base, ref.base);
  EXPECT_EQ(back.index, ref.index);
  EXPECT_EQ(back.address_kind, addr_full);
  EXPECT_EQ(back.scale_factor, 8);
  // The record is new: nothing claims a temporary that was never there.
  EXPECT_EQ(back.temp_position, no_temp_position);
}

#if defined(QXC_CPU_AARCH64)
// An inline routine's asm block read from another unit must come back with
// every operand and the postfix, or it would be emitted without them.
TEST_F(StoredItems, Aarch64InstructionsKeepShifterConditionAndAddressParts) {
  const TRegister x0 = make_register(R_INTREGISTER, 0, R_SUBQ);
  const TRegister x1 = make_register(R_INTREGISTER, 1, R_SUBQ);
  const TRegister w2 = make_register(R_INTREGISTER, 2, R_SUBD);
  // Addresses x1 plus w2, with w2 sign-extended to 64 bits and shifted left by 3, that is, times
  // 8.
  treference ref;
  clear_reference(ref, 8, tvolatilityset());
  ref.base = x1;
  ref.index = w2;
  ref.shift_mode = SM_SXTW;
  ref.shift_amount = 3;
  // Post-indexed: the access uses x1 as it is, and 16 is subtracted from x1 afterwards. If the
  // mode were lost on reading, the access itself would move to x1 - 16.
  treference post;
  clear_reference(post, 8, tvolatilityset());
  post.base = x1;
  post.offset = -16;
  post.address_mode = AM_POSTINDEXED;

  TAsmList* list = new_list();
  // The shifter is operand 3, behind the three registers, and has a record of its own. The postfix
  // belongs to the instruction and is stored apart from the operands.
  list->append_item(taicpu::create_reg_reg_reg_shift(A_ADD, x0, x1, x1, tshifterop{SM_LSL, 12})->set_postfix(PF_S));
  list->append_item(taicpu::create_reg_reg_reg_cond(A_CSEL, x0, x1, x0, C_HS));
  list->append_item(taicpu::create_reg_ref(A_LDR, w2, ref)->set_postfix(PF_SH));
  list->append_item(taicpu::create_reg_ref(A_STR, x0, post)->assign_condition(C_None));

  TAsmList* read = read_list(write_list("aarch64.qxu", *list));
  ASSERT_EQ(read->count, 4);
  // The four instructions are reached through their next pointers, in the order in which they were
  // appended.
  auto* add = static_cast<taicpu*>(read->first);
  auto* csel = static_cast<taicpu*>(add->next);
  auto* ldr = static_cast<taicpu*>(csel->next);
  auto* str = static_cast<taicpu*>(ldr->next);
  ASSERT_TRUE(add->is_a(taicpu::static_class()));

  EXPECT_EQ(add->opcode, A_ADD);
  EXPECT_EQ(add->oppostfix, PF_S);
  ASSERT_EQ(add->operand_count, 4);
  EXPECT_EQ(add->operands[2]->reg, x1);
  ASSERT_EQ(add->operands[3]->operand_type, top_shifterop);
  const auto& so = *static_cast<const tshifterop*>(add->operands[3]->shifterop);
  EXPECT_EQ(so.shiftmode, SM_LSL);
  EXPECT_EQ(so.shiftimm, 12);

  ASSERT_EQ(csel->operand_count, 4);
  ASSERT_EQ(csel->operands[3]->operand_type, top_conditioncode);
  EXPECT_EQ(csel->operands[3]->cc, C_HS);
  // No postfix was set on this instruction, and it must not pick up the PF_S of the one read
  // before it.
  EXPECT_EQ(csel->oppostfix, PF_None);

  EXPECT_EQ(ldr->oppostfix, PF_SH);
  ASSERT_EQ(ldr->operands[1]->operand_type, top_ref);
  const treference& back = *ldr->operands[1]->ref;
  EXPECT_EQ(back.base, x1);
  EXPECT_EQ(back.index, w2);
  EXPECT_EQ(back.shift_mode, SM_SXTW);
  EXPECT_EQ(back.shift_amount, 3);
  // The mode was never set on this reference, so it comes back as clear_reference left it. The
  // same holds for the shift mode of the post-indexed one below.
  EXPECT_EQ(back.address_mode, AM_OFFSET);

  const treference& post_back = *str->operands[1]->ref;
  EXPECT_EQ(post_back.address_mode, AM_POSTINDEXED);
  EXPECT_EQ(post_back.offset, -16);
  EXPECT_EQ(post_back.shift_mode, SM_None);

  // A copy of a read-back instruction owns its shifter record.
  auto* copy = static_cast<taicpu*>(add->make_copy());
  EXPECT_NE(copy->operands[3]->shifterop, add->operands[3]->shifterop);
  // The copy was never put in a list, so the fixture does not know it and the test frees it.
  free_object(copy);
}

TEST_F(StoredItems, Aarch64OperandValuesOutsideTheirKindsMarkTheFileDamaged) {
  // Each case puts one value just past the last of its kind into a valid instruction. The writer
  // does not refuse it, so the check being tested is the reader's.
  struct Case {
    const char* what;
    std::function<void(taicpu*)> spoil;
  } cases[] = {
      {"postfix", [](taicpu* i) { i->oppostfix = static_cast<TOpPostfix>(PF_SW + 1); }},
      {"condition operand", [](taicpu* i) { i->operands[1]->cc = static_cast<TAsmCond>(C_NV + 1); }},
  };
  for (const Case& c : cases) {
    taicpu* instruction = taicpu::create_reg_cond(A_CSET, make_register(R_INTREGISTER, 0, R_SUBQ), C_EQ);
    c.spoil(instruction);
    TAsmList* list = new_list();
    list->append_item(instruction);
    Tcompilerqxufile* f = open_entry(write_list(std::string("spoilt_") + c.what + ".qxu", *list));
    // Damage of this sort raises no internal error: the read returns normally and sets the file's
    // error flag. The caller has to look at the flag, and still has an item to free.
    tai* item = read_list_item(*f);
    EXPECT_TRUE(f->error) << c.what;
    free_object(item);
    free_object(f);
  }
}
#endif

#if defined(QXC_CPU_I386)
// An x86 instruction keeps its operand size and the segment of its
// reference; a segment that is no segment register or an operand size
// outside its kind marks the file damaged.
TEST_F(StoredItems, X86InstructionsKeepOperandSizeAndSegment) {
  treference ref;
  clear_reference(ref, 4, tvolatilityset());
  ref.base = NR_EBX;
  ref.segment = NR_FS;
  TAsmList* list = new_list();
  // The operand size S_BL stands for a byte widened to a long. It names two sizes at once, so it
  // could not be worked out again from the 32-bit destination register alone.
  list->append_item(taicpu::create_with_reference_then_register(A_MOVZX, S_BL, ref, NR_EAX));
  TAsmList* read = read_list(write_list("x86.qxu", *list));
  ASSERT_EQ(read->count, 1);
  auto* back = static_cast<taicpu*>(read->first);
  ASSERT_TRUE(back->is_a(taicpu::static_class()));
  EXPECT_EQ(back->opcode, A_MOVZX);
  EXPECT_EQ(back->opsize, S_BL);
  ASSERT_EQ(back->operands[0]->operand_type, top_ref);
  EXPECT_EQ(back->operands[0]->ref->segment, NR_FS);
  EXPECT_EQ(back->operands[0]->ref->base, NR_EBX);
  // The FS segment is part of the reference. It must not turn up as a segment prefix of the whole
  // instruction too.
  EXPECT_EQ(back->segment_prefix, NR_NO);

  // topsize_count is the first number past the operand sizes. NR_EAX is a real register but no
  // segment register, so a test for a valid register number alone would let it through.
  struct Case {
    const char* what;
    std::function<void(taicpu*)> spoil;
  } cases[] = {
      {"operand size", [](taicpu* i) { i->opsize = static_cast<topsize>(topsize_count); }},
      {"segment", [](taicpu* i) { i->operands[0]->ref->segment = NR_EAX; }},
  };
  for (const Case& c : cases) {
    taicpu* instruction = taicpu::create_with_reference_then_register(A_MOV, S_L, ref, NR_EAX);
    c.spoil(instruction);
    TAsmList* spoilt = new_list();
    spoilt->append_item(instruction);
    Tcompilerqxufile* f = open_entry(write_list(std::string("spoilt_x86_") + c.what + ".qxu", *spoilt));
    tai* item = read_list_item(*f);
    EXPECT_TRUE(f->error) << c.what;
    free_object(item);
    free_object(f);
  }
}
#endif

#if defined(QXC_CPU_POWERPC64)

// The whole four-byte branch condition, Boolean operands and the address
// pieces of references come back.
TEST_F(StoredItems, Ppc64InstructionsKeepTheirConditionBooleansAndAddressPieces) {
  using namespace qxc::powerpc64;
  TAsmLabel* label = nullptr;
  data->create_jump_label(label);
  // A condition comes in two forms. The simple one holds a condition flag and a condition-register
  // field; the other holds the BO and BI numbers of the branch as they are. The test uses one of
  // each, with different direction hints.
  TAsmCond simple{DH_Plus, true, {C_NE}, {8}};
  TAsmCond raw{DH_Minus, false, {C_None}, {0}};
  // BI 29 is a bit number in the condition register: 29 = 7 * 4 + 1, the second bit of field 7.
  // The call leaves the minus hint set above in place, as the checks on `bcl` show.
  condition_from_bo_bi(12, 29, raw);
  treference low;
  clear_reference(low, 8, tvolatilityset());
  low.base = NR_R(9);
  // -32768 is the lowest signed 16-bit value, the edge of what a displacement can hold.
  low.offset = -32768;
  low.address_kind = addr_low;

  TAsmList* list = new_list();
  list->append_item(taicpu::create_cond_sym(a_bc, simple, label));
  list->append_item(taicpu::create_cond_sym(a_bcl, raw, label));
  // The Boolean is the operand of cmp that selects a 64-bit comparison. Lost or read as false, it
  // would turn this into a 32-bit one.
  list->append_item(taicpu::create_reg_bool_reg_reg(a_cmp, NR_CR1, true, NR_R(3), NR_R(4)));
  list->append_item(taicpu::create_reg_ref(A_LD, NR_R(5), low));

  const std::string file = write_list("ppc64.qxu", *list);
  TAsmList* read = read_list(file);
  ASSERT_EQ(read->count, 4);
  const std::vector<tai*> loaded = items_of(*read);
  auto* bc = static_cast<taicpu*>(loaded[0]);
  EXPECT_EQ(bc->condition.dirhint, DH_Plus);
  EXPECT_TRUE(bc->condition.simple);
  EXPECT_EQ(bc->condition.cond, C_NE);
  EXPECT_EQ(bc->condition.cr, 8);
  auto* bcl = static_cast<taicpu*>(loaded[1]);
  EXPECT_EQ(bcl->condition.dirhint, DH_Minus);
  EXPECT_FALSE(bcl->condition.simple);
  EXPECT_EQ(bcl->condition.bo, 12);
  EXPECT_EQ(bcl->condition.bi, 29);
  auto* cmp = static_cast<taicpu*>(loaded[2]);
  ASSERT_EQ(cmp->operand_count, 4);
  EXPECT_EQ(cmp->operands[1]->operand_type, top_bool);
  EXPECT_TRUE(cmp->operands[1]->b);
  EXPECT_EQ(cmp->operands[3]->reg, NR_R(4));
  const treference& back = *static_cast<taicpu*>(loaded[3])->operands[1]->ref;
  EXPECT_EQ(back.address_kind, addr_low);
  EXPECT_EQ(back.offset, -32768);
  EXPECT_EQ(back.base, NR_R(9));
  EXPECT_EQ(entry_body(write_list("ppc64_again.qxu", *read)), entry_body(file));
}

TEST_F(StoredItems, Ppc64ConditionsOutsideTheirKindsMarkTheFileDamaged) {
  using namespace qxc::powerpc64;
  // Each case has one value out of range. In the last row `simple` is false, so the number in the
  // place of the condition flag is taken as BO; 32 does not fit its five bits, which end at 31.
  struct Case {
    const char* what;
    TAsmCond condition;
  } cases[] = {
      {"hint", TAsmCond{static_cast<TDirHint>(3), true, {C_EQ}, {1}}},
      {"condition", TAsmCond{DH_None, true, {static_cast<TAsmCondFlag>(TAsmCondFlag_count)}, {1}}},
      {"field", TAsmCond{DH_None, true, {C_EQ}, {32}}},
      {"BO", TAsmCond{DH_None, false, {static_cast<TAsmCondFlag>(32)}, {0}}},
  };
  for (const Case& c : cases) {
    TAsmList* list = new_list();
    list->append_item(taicpu::create_none(a_bclr)->assign_condition(c.condition));
    Tcompilerqxufile* f = open_entry(write_list(std::string("ppc_spoilt_") + c.what + ".qxu", *list));
    tai* item = read_list_item(*f);
    EXPECT_TRUE(f->error) << c.what;
    // The next lines read through the pointer, so the test has to stop here if there is no item.
    ASSERT_NE(item, nullptr) << c.what;
    // A condition that fails its check is replaced as a whole by the simple form with C_None. This
    // also holds for the BO case, which was written with `simple` false, so later code never meets
    // half of a damaged condition.
    EXPECT_TRUE(static_cast<taicpu*>(item)->condition.simple) << c.what << ": read as no condition";
    EXPECT_EQ(static_cast<taicpu*>(item)->condition.cond, C_None) << c.what;
    free_object(item);
    free_object(f);
  }
}

#endif

TEST_F(StoredItems, PositionsAreCompressedAndCountInNoChecksum) {
  // Stores one forced-line item at the given position and hands the checksum back through `crc`.
  // The position is set before the item is created, because the item takes it at that moment, and
  // the checksum is read once the item's frame has been written.
  auto write_forced_line = [&](const std::string& name, tfileposinfo pos, std::uint32_t& crc) {
    return write_entry(name, [&](Tcompilerqxufile& f) {
      current_file_position = pos;
      tai_force_line* item = create<tai_force_line>();
      write_list_item(f, item);
      crc = f.crc;
      write_list_item(f, nullptr);
      free_object(item);
    });
  };
  std::uint32_t crc_far, crc_near;
  std::string far = write_forced_line("far.qxu", tfileposinfo{70000, 300, 2, 0}, crc_far);
  write_forced_line("near.qxu", tfileposinfo{1, 1, 1, 0}, crc_near);
  // Lead byte: line code 2 (a byte and 16 bits), column code 1 (16 bits).
  EXPECT_EQ(entry_body(far), (bytes{254, ait_force_line, 24, 2, 0x01, 0x70, 0x11, 0x2C, 0x01, 254, 0}));
  // The two entries differ in content and in length, yet their checksums agree. Code that only
  // moves within its source therefore leaves the checksum as it was.
  EXPECT_EQ(crc_far, crc_near);

  TAsmList* read = read_list(far);
  ASSERT_EQ(read->count, 1);
  const tfileposinfo& pos = static_cast<tai_force_line*>(read->first)->position;
  EXPECT_EQ(pos.line, 70000);
  EXPECT_EQ(pos.column, 300);
  EXPECT_EQ(pos.file_index, 2);
}

TEST_F(StoredItems, DamagedFramesAreInternalErrors) {
  // The cases separate what can go wrong at the start of a frame. 253 is not the byte that opens
  // one, and 25 is no known kind. The next three kinds do exist but have no stored form, so they
  // give a code of their own. An entry without bytes gives the same code as a wrong opening byte.
  struct Case {
    const char* what;
    bytes body;
    std::int32_t code;
  } cases[] = {
      {"frame byte", {253, ait_marker, 0}, 200208181},
      {"kind beyond the last", {254, 25}, 200208182},
      {"variable location", {254, ait_varloc}, 200208183},
      {"typed constant", {254, ait_typedconst}, 200208183},
      {"call-frame item", {254, ait_cfi}, 200208183},
      {"real type", {254, ait_realconst, 5, 0, 0, 0, 0, 0, 0, 0, 0}, 2014050602},
      {"directive kind", {254, ait_seh_directive, 16}, 2011091201},
      {"more operands than the processor has", {254, ait_instruction, 0, 0, 0, 0, 0, 7}, 2004040903},
      {"entry ends before the frame", {}, 200208181},
  };
  for (const Case& c : cases) {
    // The same file name serves each case. This works because read_error_of frees its file object
    // before the next case writes the file again.
    std::string file = write_entry("damaged.qxu", [&](Tcompilerqxufile& f) {
      for (std::uint8_t b : c.body) f.write_uint8(b);
    });
    EXPECT_EQ(read_error_of(file), c.code) << c.what;
  }
}

TEST_F(StoredItems, OperandsOfKindsThatCannotBeStored) {
  // An instruction at position 0 whose one operand is of kind top_realconst.
  std::string file = write_entry("operand.qxu", [&](Tcompilerqxufile& f) {
    // The frame is well formed up to the operand's kind, so the error comes from the operand
    // reader and not from the checks on the frame or the operand count.
    for (std::uint8_t b : bytes{254, ait_instruction, 0, 0, 0, 0, 0, 1, top_realconst, 0, 0, 0, 0}) f.write_uint8(b);
  });
  EXPECT_EQ(read_error_of(file), 2007010210);

  tai_cpu_abstract* instruction = instruction_item_class->create_with_opcode(A_NONE);
  // The operand is first made a valid constant, and only its kind is then changed. The writer
  // chooses by kind and has to refuse this one.
  instruction->set_constant_operand(0, 1);
  instruction->operands[0]->operand_type = top_realconst;
  auto* f = create<Tcompilerqxufile>(path("unstorable.qxu"));
  ASSERT_TRUE(f->open_for_writing());
  // Calls the operand writer directly, without a frame around it, so that nothing else can raise
  // the error.
  EXPECT_EQ(internal_error_of([&] { instruction->write_operand_to_unit_file(*f, *instruction->operands[0]); }),
            2007010211);
  free_object(f);
  // The kind says which member of the operand is in use, so it is put back to match the stored
  // constant before the instruction is freed.
  instruction->operands[0]->operand_type = top_const;
  free_object(instruction);
}

TEST_F(StoredItems, ValuesOutsideTheirKindsCannotBeWritten) {
  // Both items start out valid and then get a type number outside their enumeration. The writer
  // has to stop there, because the type decides which bytes follow.
  tai_realconst* real = tai_realconst::create_double(1);
  real->real_type = static_cast<tairealconsttype>(7);
  tai_seh_directive* seh = tai_seh_directive::create_of_kind(ash_endproc);
  seh->data.data_type = static_cast<TSehDirectiveDatatype>(9);
  struct Case {
    tai* item;
    std::int32_t code;
  } cases[] = {{real, 2014050601}, {seh, 2011091202}};
  for (const Case& c : cases) {
    auto* f = create<Tcompilerqxufile>(path("bad.qxu"));
    ASSERT_TRUE(f->open_for_writing());
    EXPECT_EQ(internal_error_of([&] { write_list_item(*f, c.item); }), c.code);
    // The entry was never completed, since writing stopped inside the frame. The file is dropped
    // as it is and not read back.
    free_object(f);
    free_object(c.item);
  }
}

TEST_F(StoredItems, DamagedValuesSetTheErrorFlagAndNeverReadOutOfBounds) {
  // Unlike the damaged frames above, these have a known kind, or end too early, and the reader
  // reports them through the error flag without raising an internal error. The comment's length
  // bytes, low byte first, give 0x7FFFFFFF, while only one byte of text follows.
  struct Case {
    const char* what;
    bytes body;
  } cases[] = {
      {"section type", {254, ait_section, 200, 0, 0, 0, 0, 0, 0, 0}},
      {"directive", {254, ait_directive, 0, 0, 0, 0, 0, 0, 0, 0, 99}},
      {"constant type", {254, ait_const, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"marker", {254, ait_marker, 8}},
      {"entry ends inside the frame", {254}},
      // A text longer than the rest of the entry allocates nothing.
      {"comment length", {254, ait_comment, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}},
  };
  for (const Case& c : cases) {
    std::string file = write_entry("values.qxu", [&](Tcompilerqxufile& f) {
      for (std::uint8_t b : c.body) f.write_uint8(b);
    });
    Tcompilerqxufile* f = open_entry(file);
    // Starts as null so that the cleanup below has a defined value even if the read never assigns
    // one.
    tai* item = nullptr;
    EXPECT_EQ(internal_error_of([&] { item = read_list_item(*f); }), 0) << c.what;
    EXPECT_TRUE(f->error) << c.what;
    free_object(item);
    free_object(f);
  }
}

// Local-variable operands name their symbol through its stored reference,
// which lives in the current module's reference data.
class StoredLocalOperands : public testing_symtable::SymtableFixture {
 protected:
  // The variable is put into the interface symbol table of a module, so that a reference to it can
  // be recorded and later looked up. TearDown frees the items of the tests but not the variable.
  void SetUp() override {
    SymtableFixture::SetUp();
    saved_position = current_file_position;
    cgbase_initialisation();
    aasmcpu_initialisation();
    register_assembler_item_classes();
    module = new_module("MAIN", 1);
    // A number that does not occur in the positions the tests write, so that a position read back
    // shows whether it took its module from the loading side.
    module->module_index = 7;
    variable = create<tlocalvarsym>(shortstring("X"), vs_value, nullptr, tvaroptions());
    module->interface_symtable->insert_symbol(variable, false);
  }
  void TearDown() override {
    // The instructions point to the variable, so they are freed before the base fixture takes down
    // the modules and their symbol tables.
    for (tai* item : items) free_object(item);
    current_file_position = saved_position;
    SymtableFixture::TearDown();
  }

  // An instruction of the processor's class: a register operand, then a
  // local-variable operand naming `variable`.
  tai_cpu_abstract* instruction_with_local() {
    tai_cpu_abstract* instruction = instruction_item_class->create_with_opcode(A_NONE);
    items.push_back(instruction);
    instruction->set_register_operand(0, index_register);
    // After the variable come the offset -12, the index register, the scale 4, the get-offset mark
    // and the flag. Both marks are true, so that a test can tell the stored one from the one that
    // is not stored.
    instruction->set_local_variable_operand(1, variable, -12, index_register, 4, true, true);
    instruction->operands[1]->operand_flags = 3;
    return instruction;
  }

  // The item read back from an entry holding it and the end frame.
  tai* stored_and_loaded(tai* item) {
    // The caller must have recorded the references of a local-variable operand beforehand, because
    // the writer refuses an operand without one.
    Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) {
      write_list_item(out, item);
      write_list_item(out, nullptr);
      out.complete_entry(list_entry);
    });
    EXPECT_EQ(f->next_entry(), list_entry);
    tai* loaded = read_list_item(*f);
    // The loaded item is handed to the fixture at once, so the caller must not free it. The second
    // read has to give null, which shows that the item used up exactly its own bytes.
    if (loaded != nullptr) items.push_back(loaded);
    EXPECT_EQ(read_list_item(*f), nullptr);
    EXPECT_TRUE(f->at_end_of_entry());
    return loaded;
  }

  testing_symtable::ttestmodule* module = nullptr;
  tabstractvarsym* variable = nullptr;
  TRegister index_register = make_register(R_INTREGISTER, 6, R_SUBD);
  std::vector<tai*> items;
  tfileposinfo saved_position;
};

TEST_F(StoredLocalOperands, ReferencesAreRecordedBeforeWritingAndResolvedAfterLoading) {
  // The symbol-aware class itself, in every build.
  auto* instruction = create<tai_cpu_abstract_sym>(A_NONE);
  items.push_back(instruction);
  instruction->set_register_operand(0, index_register);
  instruction->set_local_variable_operand(1, variable, 0, 0, 1, false, false);
  // Refers to the operand's record itself, so the checks below see what preparing and resolving
  // change in it.
  tlocaloper& local = *instruction->operands[1]->localoper;
  EXPECT_EQ(local.local_symbol_ref.data_index, -1) << "a new operand has no reference yet";

  // Writing takes only the index of a recorded reference, and this step creates it: data_index
  // goes from -1 to a valid index, and the variable becomes registered. The register operand is
  // left alone.
  instruction->prepare_references_for_writing();
  ASSERT_GE(local.local_symbol_ref.data_index, 0);
  EXPECT_EQ(local.local_symbol_ref.look_up_target(), variable);
  EXPECT_TRUE(variable->is_registered());
  EXPECT_EQ(instruction->operands[0]->reg, index_register);

  // Clearing the pointer imitates an operand that has just been loaded, which has an index but no
  // symbol. Resolving then finds the variable from the index alone.
  local.local_symbol = nullptr;
  instruction->resolve_references_after_loading();
  EXPECT_EQ(local.local_symbol, variable);

  // Copies keep the recorded reference with their own record.
  auto* copy = static_cast<tai_cpu_abstract*>(instruction->make_copy());
  items.push_back(copy);
  EXPECT_EQ(copy->class_type(), tai_cpu_abstract_sym::static_class());
  // The copy needs a record of its own, and with it the same index; without the index it could not
  // be written or resolved later.
  ASSERT_NE(copy->operands[1]->localoper, &local);
  EXPECT_EQ(copy->operands[1]->localoper->local_symbol_ref.data_index, local.local_symbol_ref.data_index);
}

TEST_F(StoredLocalOperands, AnInstructionReadsBackWithItsLocalVariable) {
  current_file_position = tfileposinfo{40, 2, 1, 0};
  tai_cpu_abstract* instruction = instruction_with_local();
  // Has to come before the item is written. Without it the operand's index is still -1 and the
  // writer raises an internal error.
  instruction->prepare_references_for_writing();
  auto* loaded = static_cast<tai_cpu_abstract*>(stored_and_loaded(instruction));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->position.line, 40);
  EXPECT_EQ(loaded->position.module_index, 7) << "positions read back belong to the loading module";
  ASSERT_EQ(loaded->operand_count, 2);
  EXPECT_EQ(loaded->operands[0]->reg, index_register);
  ASSERT_EQ(loaded->operands[1]->operand_type, top_local);
  EXPECT_EQ(loaded->operands[1]->operand_flags, 3);
  // Bound to the loaded record, not a copy of it, so the last check sees the symbol that resolving
  // fills in.
  const tlocaloper& local = *loaded->operands[1]->localoper;
  EXPECT_EQ(local.local_symbol, nullptr) << "the symbol waits for its reference to be resolved";
  EXPECT_EQ(local.local_symbol_ref.data_index, instruction->operands[1]->localoper->local_symbol_ref.data_index);
  EXPECT_EQ(local.local_offset, -12);
  EXPECT_EQ(local.local_index_register, index_register);
  EXPECT_EQ(local.local_scale, 4);
  EXPECT_TRUE(local.local_get_offset);
  EXPECT_FALSE(local.local_flag) << "the flag is not stored";
  loaded->resolve_references_after_loading();
  EXPECT_EQ(local.local_symbol, variable);
}

TEST_F(StoredLocalOperands, TheOperandRecordHoldsTheReferenceIndexAndTheTargetSizedOffset) {
  tai_cpu_abstract* instruction = instruction_with_local();
  tlocaloper& local = *instruction->operands[1]->localoper;
  // The index is set by hand, without recording a reference, which is enough because the writer
  // only stores the number. Its four bytes differ, so their order can be seen in the record.
  local.local_symbol_ref.data_index = 0x01020304;
  local.local_offset = -2;
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) {
    // Writes the operand alone, without a frame or an instruction, so the entry holds just this
    // record.
    instruction->write_operand_to_unit_file(out, *instruction->operands[1]);
    out.complete_entry(list_entry);
  });
  ASSERT_EQ(f->next_entry(), list_entry);
  bytes record(static_cast<std::size_t>(f->entry_size()));
  f->read_bytes(record.data(), f->entry_size());
  // Gives the lowest `n` bytes of `v`, lowest first. For -2 and n = 8 that is FE followed by seven
  // FF, so the sign is kept across the full width.
  auto little_endian = [](std::uint64_t v, int n) {
    bytes b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
  };
  // The record starts with the kind, the flags in four bytes and the index in four. The offset
  // follows in the size of a target pointer, then the register in four bytes, the scale and the
  // get-offset mark in one byte each. With 8-byte pointers that makes 23 bytes.
  bytes expected = {top_local, 3, 0, 0, 0, 0x04, 0x03, 0x02, 0x01};
  for (bytes part : {little_endian(static_cast<std::uint64_t>(-2), build_pointer_size),
                     little_endian(static_cast<std::uint32_t>(index_register), 4), bytes{4, 1}})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(record, expected);
}

TEST_F(StoredLocalOperands, AnOperandWhoseReferenceWasNeverRecordedCannotBeWritten) {
  // The references are deliberately not prepared, so data_index is still -1. Refusing it here
  // keeps an index that leads nowhere out of a unit file.
  tai_cpu_abstract* instruction = instruction_with_local();
  write_and_reopen([&](Tcompilerqxufile& out) {
    EXPECT_EQ(internal_error_of([&] { instruction->write_operand_to_unit_file(out, *instruction->operands[1]); }),
              2019022201);
    // What the writer put out before it stopped closes an entry, so that
    // the file itself is complete.
    out.complete_entry(1);
  });
}

TEST(CallFrameItems, CopiesKeepTheirClassAndArguments) {
  // One item of each argument shape, with arguments that differ from each other, so that a copy
  // which exchanged two of them would be noticed. The checks after the loop pick items 3, 4, 6 and
  // 7 by index.
  std::vector<tai_cfi_base*> items = {
      create<tai_cfi_op_none>(cfi_startproc),
      create<tai_cfi_op_val>(cfi_def_cfa_offset, -8),
      create<tai_cfi_op_string>(cfi_personality, shortstring("p")),
      create<tai_cfi_op_val_string>(cfi_personality_id, 3, shortstring("q")),
      create<tai_cfi_op_string_string>(cfi_escape, shortstring("r"), shortstring("s")),
      create<tai_cfi_op_reg>(cfi_restore, 5),
      create<tai_cfi_op_reg_val>(cfi_offset, 6, -16),
      create<tai_cfi_op_reg_reg>(cfi_register, 7, 8),
  };
  for (tai_cfi_base* item : items) {
    auto* copy = static_cast<tai_cfi_base*>(item->make_copy());
    ASSERT_NE(copy, nullptr);
    // The copy is made through a base pointer. A class that did not provide its own copying would
    // show up here with another class or lose its arguments.
    EXPECT_EQ(copy->class_type(), item->class_type()) << item->class_type()->name;
    EXPECT_EQ(copy->item_kind, ait_cfi);
    EXPECT_EQ(copy->cfi_operation, item->cfi_operation);
    free_object(copy);
  }
  // These are fresh copies, since those from the loop are already freed. They are cast to their
  // own classes to read the arguments that the loop could not see.
  auto* val_string = static_cast<tai_cfi_op_val_string*>(items[3]->make_copy());
  EXPECT_EQ(val_string->cfi_value, 3);
  EXPECT_EQ(val_string->cfi_text, shortstring("q"));
  auto* strings = static_cast<tai_cfi_op_string_string*>(items[4]->make_copy());
  EXPECT_EQ(strings->cfi_text, shortstring("r"));
  EXPECT_EQ(strings->cfi_second_text, shortstring("s"));
  auto* reg_val = static_cast<tai_cfi_op_reg_val*>(items[6]->make_copy());
  EXPECT_EQ(reg_val->cfi_register, 6u);
  EXPECT_EQ(reg_val->cfi_value, -16);
  auto* regs = static_cast<tai_cfi_op_reg_reg*>(items[7]->make_copy());
  EXPECT_EQ(regs->cfi_second_register, 8u);
  for (tai* item : {static_cast<tai*>(val_string), static_cast<tai*>(strings), static_cast<tai*>(reg_val),
                    static_cast<tai*>(regs)})
    free_object(item);
  for (tai_cfi_base* item : items) free_object(item);
}

}  // namespace
}  // namespace qxc
