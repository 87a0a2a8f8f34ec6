// The AArch64 routine prologue and epilogue with the saving of the
// callee-saved registers, and the copying of memory blocks inline (unrolled
// or as a loop) or through the run-time move routine.
#include "cpu/aarch64/cgcpu.h"

#include <cstdint>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "cpu/aarch64/aasmcpu.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Register number 0: none.
constexpr TRegister a64frame_no_register = 0;

// The bytes that one save or restore instruction moves sp by.
constexpr aint a64frame_slot_bytes = 16;

// Division truncates, so adding multiple - 1 first carries a partial unit up to a full one: 20
// with 16 gives 35 / 16 * 16 = 32, while 32 stays 32 and 0 stays 0. It holds for non-negative
// values; a negative one is not rounded to the next multiple.
aint a64frame_round_up(aint value, aint multiple) { return (value + multiple - 1) / multiple * multiple; }

// The prologue uses this with a negative offset and pre-indexing, which lowers sp before the
// store, and the epilogue with a positive one and post-indexing, which raises sp after the load.
// Both write sp back, so no separate adjustment is needed around a push or pop.
treference a64frame_sp_reference(aint offset, taddressmode mode) {
  treference ref;
  make_base_reference(ref, NR_SP, static_cast<std::int32_t>(offset), no_temp_position, 16, tvolatilityset());
  ref.address_mode = mode;
  return ref;
}

// The processor registers of one file in [low, high] that the routine uses,
// in increasing order.
std::vector<TSuperRegister> a64frame_used_registers(const trgobj* allocator, TSuperRegister low,
                                                    TSuperRegister high) {
  // Saving, restoring and the call-frame notes each rebuild this list on their own, so they agree
  // on the pairs only while used_in_routine holds the same set at every call. A register added
  // between the prologue and the epilogue would shift the pairing and reload values from the wrong
  // slots.
  std::vector<TSuperRegister> used;
  if (allocator == nullptr) return used;
  for (TSuperRegister n = low; n <= high && n <= highest_cpu_superregister; ++n)
    if (allocator->used_in_routine.contains(static_cast<std::uint8_t>(n))) used.push_back(n);
  return used;
}

// Moves every sp-based variable or parameter of the table to the same place
// addressed from x29, which lies `distance` bytes above sp.
void a64frame_rebase_on_frame_pointer(TSymtable* table, aint distance) {
  // With distance 64 a variable at sp + 24 becomes x29 - 40, the same address. This is right only
  // when distance is exactly x29 minus the final sp. Entries already moved no longer have sp as
  // base and are skipped, so a second pass changes nothing.
  if (table == nullptr || table->symbols == nullptr) return;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (sym->sym_kind != localvarsym && sym->sym_kind != paravarsym) continue;
    tlocation& loc = static_cast<tabstractnormalvarsym*>(sym)->local_loc;
    if (!is_memory_kind(loc.kind) || loc.reference.base != NR_SP) continue;
    loc.reference.base = NR_X29;
    loc.reference.offset -= distance;
  }
}

// Tells the call-frame writer where each register of the range that
// save_register_range pushed lies: pairs below `frame_offset` (the offset
// of sp from the frame address), which moves down past them.
void a64frame_note_saved_registers(TAsmList* list, const trgobj* allocator, TRegisterType type,
                                   TSuperRegister low, TSuperRegister high, TSubRegister sub, aint& frame_offset) {
  // The walk repeats the pairing of save_register_range without emitting instructions. Starting at
  // -16 with x19, x20 and x21 in use, it notes x19 at -32, x20 at -24 and x21 at -48, and leaves
  // frame_offset at -48 for the next register file. The second copy of an odd last register gets
  // no note.
  const std::vector<TSuperRegister> used = a64frame_used_registers(allocator, low, high);
  for (std::size_t i = 0; i < used.size(); i += 2) {
    frame_offset -= a64frame_slot_bytes;
    current_asmdata->cfi->note_register_saved_at_offset(list, make_register(type, used[i], sub), frame_offset);
    if (i + 1 < used.size())
      current_asmdata->cfi->note_register_saved_at_offset(list, make_register(type, used[i + 1], sub),
                                                          frame_offset + 8);
  }
}

// The order does not matter here, unlike in the restoring itself, because each note names one
// register and carries no offset.
void a64frame_note_restored_registers(TAsmList* list, const trgobj* allocator, TRegisterType type,
                                      TSuperRegister low, TSuperRegister high, TSubRegister sub) {
  for (TSuperRegister n : a64frame_used_registers(allocator, low, high))
    current_asmdata->cfi->note_register_restored(list, make_register(type, n, sub));
}

}  // namespace

// ---------------------------------------------------------------------------
// Prologue and epilogue.

aint tcgaarch64::save_register_range(TAsmList* list, TRegisterType type, std::uint16_t low, std::uint16_t high,
                                     TSubRegister sub) {
  // For x19, x20 and x21 this emits a push of x19 with x20, then one of x21 with x21, and returns
  // 32. Each push takes 16 bytes even for a single register, which keeps sp a multiple of 16 as
  // AArch64 asks of an sp used as a base.
  const std::vector<TSuperRegister> used = a64frame_used_registers(allocators[type], low, high);
  aint pushed = 0;
  for (std::size_t i = 0; i < used.size(); i += 2) {
    const TRegister first = make_register(type, used[i], sub);
    // An odd last register is stored as a pair with itself.
    const TRegister second = i + 1 < used.size() ? make_register(type, used[i + 1], sub) : first;
    list->append_item(
        taicpu::create_reg_reg_ref(A_STP, first, second, a64frame_sp_reference(-a64frame_slot_bytes, AM_PREINDEXED)));
    // The caller adds this sum to the size of the locals to learn how far sp lies below x29.
    pushed += a64frame_slot_bytes;
  }
  return pushed;
}

void tcgaarch64::restore_register_range(TAsmList* list, TRegisterType type, std::uint16_t low,
                                        std::uint16_t high, TSubRegister sub) {
  // Pops in the reverse order of save_register_range, so sp must stand at the last pair that was
  // pushed. For x19, x20 and x21 it loads x21 alone, then x19 with x20.
  std::vector<TSuperRegister> used = a64frame_used_registers(allocators[type], low, high);
  const treference pop = a64frame_sp_reference(a64frame_slot_bytes, AM_POSTINDEXED);
  // A single load is used since a pair load may not name the same register twice as its target.
  // The post-index is still 16, so the whole slot is released.
  if (used.size() % 2 != 0) {
    // The last pair pushed holds the highest register twice.
    list->append_item(taicpu::create_reg_ref(A_LDR, make_register(type, used.back(), sub), pop));
    used.pop_back();
  }
  while (!used.empty()) {
    // The odd register has been removed above, so the count is even here and falls by two each
    // round.
    if (used.size() < 2) report_internal_error(2014112602);
    const TRegister higher = make_register(type, used[used.size() - 1], sub);
    // The lower register was stored at the lower address, so it has to come first in the load as
    // it did in the store.
    const TRegister lower = make_register(type, used[used.size() - 2], sub);
    list->append_item(taicpu::create_reg_reg_ref(A_LDP, lower, higher, pop));
    used.resize(used.size() - 2);
  }
}

// Builds the frame downwards: the x29 and x30 record, the used integer registers, the used vector
// registers, then the locals. With 20 bytes of locals and three integer registers in use, the
// locals take 32 bytes, the registers 32, and sp ends 64 below x29. emit_routine_exit undoes these
// steps in reverse, so a change to the order here must be made there as well.
void tcgaarch64::emit_routine_entry(TAsmList* list, aint local_size, bool no_stack_frame) {
  if (no_stack_frame) return;
  // sp has to stay a multiple of 16, so the locals are reserved in whole 16-byte units.
  const aint locals = a64frame_round_up(local_size, 16);
  TAsmCFI* cfi = current_asmdata->cfi;
  // This comes first because x29 is about to be overwritten, and x30 holds the return address that
  // any call in the body would replace.
  list->append_item(taicpu::create_reg_reg_ref(A_STP, NR_X29, NR_X30,
                                               a64frame_sp_reference(-a64frame_slot_bytes, AM_PREINDEXED)));
  // The frame address is sp at entry; the frame record lies just below it.
  cfi->note_frame_offset(list, a64frame_slot_bytes);
  cfi->note_register_saved_at_offset(list, NR_X29, -a64frame_slot_bytes);
  cfi->note_register_saved_at_offset(list, NR_X30, -a64frame_slot_bytes + 8);
  // x29 now points at the frame record and stays fixed while sp moves on, so the frame address can
  // be described as x29 + 16 from here to the epilogue. That is why the pushes and the reservation
  // below need no further note of the frame offset.
  list->append_item(taicpu::create_reg_reg(A_MOV, NR_X29, NR_SP));
  cfi->note_frame_register(list, NR_X29);
  aint total = locals;
  // x19 to x28, and below d8 to d15, are the registers that the AArch64 procedure call standard
  // makes a routine preserve. For the vector registers this covers the low 64 bits, hence the
  // 8-byte subregister.
  total += save_register_range(list, R_INTREGISTER, 19, 28, R_SUBQ);
  total += save_register_range(list, R_MMREGISTER, 8, 15, R_SUBMMD);
  // The frame record takes the 16 bytes just below the frame address, so the first saved pair is
  // noted under it. The two calls that follow must keep the order of the pushes, since the offset
  // runs on from one to the next.
  aint frame_offset = -a64frame_slot_bytes;
  a64frame_note_saved_registers(list, allocators[R_INTREGISTER], R_INTREGISTER, 19, 28, R_SUBQ, frame_offset);
  a64frame_note_saved_registers(list, allocators[R_MMREGISTER], R_MMREGISTER, 8, 15, R_SUBMMD, frame_offset);
  if (locals != 0) {
    // emit_routine_exit reads this rounded size back to release exactly what is reserved here.
    current_procinfo->final_local_size = locals;
    emit_immediate_operation(list, A_SUB, OS_64, NR_SP, locals, NR_SP, NR_X16, false, true);
  }
  // This waits until total is complete, as it is the distance between x29 and the final sp.
  if (current_procinfo->has_nested_routines() && current_procinfo->procdef != nullptr) {
    // Nested routines reach this frame through x29.
    a64frame_rebase_on_frame_pointer(current_procinfo->procdef->parameter_table, total);
    a64frame_rebase_on_frame_pointer(current_procinfo->procdef->local_table, total);
  }
}

// Without a frame just the return is emitted. Otherwise sp is brought back to the saved registers,
// these are popped, and the frame record goes last.
void tcgaarch64::emit_routine_exit(TAsmList* list, aint /*parameter_size*/, bool no_stack_frame) {
  if (!no_stack_frame) {
    const aint locals = current_procinfo->final_local_size;
    // The ranges must be the same as in emit_routine_entry, as this test decides whether saved
    // registers lie between the locals and the frame record.
    const bool saved = !a64frame_used_registers(allocators[R_INTREGISTER], 19, 28).empty() ||
                       !a64frame_used_registers(allocators[R_MMREGISTER], 8, 15).empty();
    if (saved) {
      // The pops read at sp, so the locals have to be released first. Setting sp to x29 here would
      // skip over the saved registers.
      if (locals != 0) emit_immediate_operation(list, A_ADD, OS_64, NR_SP, locals, NR_SP, NR_X16, false, true);
      // The vector registers were pushed last and so come off first.
      restore_register_range(list, R_MMREGISTER, 8, 15, R_SUBMMD);
      restore_register_range(list, R_INTREGISTER, 19, 28, R_SUBQ);
      a64frame_note_restored_registers(list, allocators[R_MMREGISTER], R_MMREGISTER, 8, 15, R_SUBMMD);
      a64frame_note_restored_registers(list, allocators[R_INTREGISTER], R_INTREGISTER, 19, 28, R_SUBQ);
    } else if (locals != 0) {
      // With nothing saved, x29 is exactly sp plus the locals, so one move releases them. When
      // there are no locals either, sp already equals x29 and no instruction is needed.
      list->append_item(taicpu::create_reg_reg(A_MOV, NR_SP, NR_X29));
    }
    list->append_item(taicpu::create_reg_reg_ref(A_LDP, NR_X29, NR_X30,
                                                 a64frame_sp_reference(a64frame_slot_bytes, AM_POSTINDEXED)));
    // Back at the state of the entry: sp is the frame address again.
    TAsmCFI* cfi = current_asmdata->cfi;
    cfi->note_frame_register(list, NR_SP);
    cfi->note_frame_offset(list, 0);
    cfi->note_register_restored(list, NR_X29);
    cfi->note_register_restored(list, NR_X30);
  }
  // The return goes through x30, which the load of the frame record has just put back.
  list->append_item(taicpu::create_none(A_RET));
}

// Both are empty since emit_routine_entry and emit_routine_exit already push and pop these
// registers as part of the frame.
void tcgaarch64::save_callee_saved_registers(TAsmList* /*list*/) {}
void tcgaarch64::restore_callee_saved_registers(TAsmList* /*list*/) {}

// ---------------------------------------------------------------------------
// Block copies.

namespace {

// One side of a block copy: its reference as it advances, and whether its
// base was already replaced by a copy that post-indexing may move.
struct a64copy_side {
  // Holds the address of the next byte to copy: the emitter changes it after each access, or
  // leaves it alone when the instruction moves the base.
  treference ref;
  // Once set, the base is a register that the emitter created itself, so moving it cannot change a
  // value used elsewhere.
  bool base_copied = false;
};

// The access width of one chunk of a copy.
struct a64copy_chunk {
  aint bytes;
  TCgSize size;
  // Bytes and halfwords need their own load and store forms. For 4 and 8 bytes the width follows
  // from the register, so no postfix is given.
  TOpPostfix postfix;
};

// Any width other than 1, 2 or 4 becomes 8, the widest chunk used here. A common alignment of 16
// therefore yields 8, and copy_block reads the width back from the result.
a64copy_chunk a64copy_chunk_of(aint bytes) {
  switch (bytes) {
    case 1: return {1, OS_8, PF_B};
    case 2: return {2, OS_16, PF_H};
    case 4: return {4, OS_32, PF_None};
    default: return {8, OS_64, PF_None};
  }
}

// The largest power of two dividing both alignments; an unknown (0)
// alignment counts as 1.
aint a64copy_common_alignment(std::uint8_t a, std::uint8_t b) {
  // ORing keeps the lowest set bit of either value, and the AND with the two's complement isolates
  // it: 8 and 4 give 12, whose lowest bit is 4. With one side unknown the result is 1.
  const unsigned both = static_cast<unsigned>(a == 0 ? 1 : a) | static_cast<unsigned>(b == 0 ? 1 : b);
  return static_cast<aint>(both & (~both + 1));
}

// Must be called after the access has been emitted. A plain offset is raised by the bytes copied,
// while a post-indexed instruction has already moved the base at run time, so its reference stays
// unchanged.
void a64copy_advance(treference& ref, aint bytes) {
  switch (ref.address_mode) {
    case AM_OFFSET: ref.offset += bytes; break;
    case AM_PREINDEXED:
      ref.address_mode = AM_OFFSET;
      ref.offset = 0;
      break;
    case AM_POSTINDEXED: break;
  }
}

constexpr TCgSize a64copy_address_size = OS_64;

// The inline copy of one block: both sides, and the emission of its
// accesses through the code generator.
class a64copy_emitter {
 public:
  a64copy_emitter(tcgaarch64& cg, TAsmList* list, const treference& source, const treference& destination)
      : cg_(cg), list_(list) {
    // The references are copied, so those of the caller keep their base and offset while the
    // emitter advances its own.
    source_.ref = source;
    destination_.ref = destination;
  }

  // The whole block of n bytes in chunks of `chunk`, as a loop of `rounds`
  // rounds or unrolled, then the tail.
  void copy_in_loop(const a64copy_chunk& chunk, bool pairs, aint n);
  // Values are held in registers between the loads and the stores, so the size of the block
  // decides how many registers are live at once.
  void copy_unrolled(const a64copy_chunk& chunk, bool pairs, aint n);

 private:
  void prepare_post_indexed(a64copy_side& side, TAsmOp op, const a64copy_chunk& chunk, aint step);
  void prepare_in_place(a64copy_side& side, TAsmOp op, const a64copy_chunk& chunk);
  bool keeps_scaled_access(const a64copy_side& side, TAsmOp scaled, TAsmOp unscaled, const a64copy_chunk& chunk,
                           aint last_offset) const;
  void access(a64copy_side& side, TAsmOp op, const a64copy_chunk& chunk, TRegister r);
  void access_pair(a64copy_side& side, TAsmOp op, const a64copy_chunk& chunk, TRegister r1, TRegister r2);
  void copy_tail(aint rest);

  tcgaarch64& cg_;
  TAsmList* list_;
  a64copy_side source_;
  a64copy_side destination_;
};

// Sets the side up for accesses that each advance its base by `step`.
void a64copy_emitter::prepare_post_indexed(a64copy_side& side, TAsmOp op, const a64copy_chunk& chunk, aint step) {
  // Two ways lead to a walking base. If the reference is a plain base that takes this step, the
  // base is just copied to a new register; otherwise the full address, with offset or index, is
  // computed into one. Either way the reference ends with the step as its post-index offset.
  treference& ref = side.ref;
  // A trial reference with the step as its offset, since that is the immediate the instruction has
  // to encode.
  treference post = ref;
  post.address_mode = AM_POSTINDEXED;
  post.offset = step;
  if (ref.address_mode == AM_POSTINDEXED ||
      (ref.offset == 0 && classify_reference(op, chunk.size, chunk.postfix, post) == sr_simple)) {
    ref.address_mode = AM_POSTINDEXED;
    ref.offset = step;
    if (!side.base_copied) {
      // The original base keeps its value; the copy walks.
      const TRegister walker = cg_.new_address_register(list_, a64copy_address_size);
      cg_.move_register_to_register(list_, OS_64, OS_64, ref.base, walker);
      ref.base = walker;
      side.base_copied = true;
    }
    return;
  }
  const TRegister walker = cg_.new_address_register(list_, a64copy_address_size);
  cg_.load_address_to_register(list_, ref, walker);
  // These are read out before make_base_reference rebuilds the reference they are stored in.
  const std::uint8_t alignment = ref.alignment;
  const tvolatilityset volatility = ref.volatility;
  make_base_reference(ref, walker, 0, no_temp_position, alignment, volatility);
  ref.address_mode = AM_POSTINDEXED;
  ref.offset = step;
  side.base_copied = true;
}

// Makes the side encodable for `op` with room for the accesses that follow
// at rising offsets; where there is no room its address goes into a
// register.
void a64copy_emitter::prepare_in_place(a64copy_side& side, TAsmOp op, const a64copy_chunk& chunk) {
  // Should run before the first access of a run, because a_later offset that no longer fits would
  // otherwise need its own address computation. It leaves the side in plain offset mode.
  treference& ref = side.ref;
  ref.address_mode = AM_OFFSET;
  TAsmOp rewritten = op;
  // The opcode chosen here is dropped; just the simplified reference is kept, and each access
  // settles its own opcode when it is emitted.
  cg_.make_simple_reference(list_, rewritten, chunk.size, chunk.postfix, ref, a64frame_no_register);
  // The room is smaller than the encodable range so that later accesses fit too. A pair of 8-byte
  // registers reaches offset 504; the room is 448, so a start at 440 still allows a fourth pair at
  // 488.
  aint room = 0;
  switch (op) {
    case A_LDP:
    case A_STP: room = 56 * chunk.bytes; break;
    case A_LDUR:
    case A_STUR: room = 255 - 8 * chunk.bytes; break;
    default: room = 4088 * chunk.bytes; break;
  }
  // An index also rules the reference out, because the register-offset form has no immediate that
  // could rise from access to access.
  if (ref.index == a64frame_no_register && ref.offset < room) return;
  const TRegister address = cg_.new_address_register(list_, a64copy_address_size);
  cg_.load_address_to_register(list_, ref, address);
  const std::uint8_t alignment = ref.alignment;
  const tvolatilityset volatility = ref.volatility;
  make_base_reference(ref, address, 0, no_temp_position, alignment, volatility);
}

// Whether the scaled opcode is to be used on the side: it is unless only
// the unscaled one encodes both the first and the last access as they are.
bool a64copy_emitter::keeps_scaled_access(const a64copy_side& side, TAsmOp scaled, TAsmOp unscaled,
                                          const a64copy_chunk& chunk, aint last_offset) const {
  // A pair has no unscaled form to fall back on, so its caller passes A_NONE.
  if (unscaled == A_NONE) return true;
  // Checking the first and the last offset is enough, since those between lie in the same range
  // and differ by whole steps.
  treference last = side.ref;
  last.offset = last_offset;
  const bool scaled_fits = classify_reference(scaled, chunk.size, chunk.postfix, side.ref) == sr_simple &&
                           classify_reference(scaled, chunk.size, chunk.postfix, last) == sr_simple;
  const bool unscaled_fits = classify_reference(unscaled, chunk.size, chunk.postfix, side.ref) == sr_simple &&
                             classify_reference(unscaled, chunk.size, chunk.postfix, last) == sr_simple;
  // An offset such as 3 with 8-byte chunks suits the unscaled form, which takes any value from
  // -256 to 255. If neither form fits, the answer is true and prepare_in_place then makes the
  // address usable.
  return scaled_fits || !unscaled_fits;
}

void a64copy_emitter::access(a64copy_side& side, TAsmOp op, const a64copy_chunk& chunk, TRegister r) {
  // The emission must come first, as advancing changes the very reference it uses.
  cg_.emit_load_store(list_, op, chunk.size, chunk.postfix, r, side.ref);
  a64copy_advance(side.ref, chunk.bytes);
}

void a64copy_emitter::access_pair(a64copy_side& side, TAsmOp op, const a64copy_chunk& chunk, TRegister r1,
                                  TRegister r2) {
  // A copy is simplified, so the side keeps its own form and can still be advanced by both chunks.
  treference ref = side.ref;
  TAsmOp rewritten = op;
  cg_.make_simple_reference(list_, rewritten, chunk.size, chunk.postfix, ref, a64frame_no_register);
  list_->append_item(taicpu::create_reg_reg_ref(rewritten, r1, r2, ref));
  a64copy_advance(side.ref, 2 * chunk.bytes);
}

// The test is at the bottom, so there must be at least one full round; copy_block ensures this by
// coming here only above its unrolling limit. For 11 bytes in chunks of 2 this gives 5 rounds and
// a tail of 1.
void a64copy_emitter::copy_in_loop(const a64copy_chunk& chunk, bool pairs, aint n) {
  const aint step = pairs ? 2 * chunk.bytes : chunk.bytes;
  // Both bases are set up before the label, so the address work runs once and not in each round.
  prepare_post_indexed(source_, pairs ? A_LDP : A_LDR, chunk, step);
  prepare_post_indexed(destination_, pairs ? A_STP : A_STR, chunk, step);
  TAsmLabel* again = nullptr;
  current_asmdata->create_jump_label(again);
  const TRegister counter = cg_.new_integer_register(list_, OS_32);
  cg_.load_constant_to_register(list_, OS_32, n / step, counter);
  cg_.emit_label(list_, again);
  // The counter may be lowered before the copy because the branch at the end tests the register
  // itself and not the flags.
  cg_.operation_constant_register(list_, OP_SUB, OS_32, 1, counter);
  if (pairs) {
    const TRegister first = cg_.new_integer_register(list_, chunk.size);
    const TRegister second = cg_.new_integer_register(list_, chunk.size);
    access_pair(source_, A_LDP, chunk, first, second);
    access_pair(destination_, A_STP, chunk, first, second);
  } else {
    const TRegister value = cg_.new_integer_register(list_, chunk.size);
    access(source_, A_LDR, chunk, value);
    access(destination_, A_STR, chunk, value);
  }
  taicpu* back = taicpu::create_reg_sym_offset(A_CBNZ, counter, again, 0);
  back->is_jump = true;
  list_->append_item(back);
  copy_tail(n % step);
}

// The chunk count is made even for pairs and the remainder goes to the tail: 28 bytes in chunks of
// 4 are 7 chunks, of which 6 are copied as three pairs, leaving 4 bytes.
void a64copy_emitter::copy_unrolled(const a64copy_chunk& chunk, bool pairs, aint n) {
  aint count = n / chunk.bytes;
  if (pairs) count &= ~static_cast<aint>(1);
  const aint step = pairs ? 2 * chunk.bytes : chunk.bytes;
  const aint accesses = pairs ? count / 2 : count;
  const TAsmOp scaled_load = pairs ? A_LDP : A_LDR;
  const TAsmOp scaled_store = pairs ? A_STP : A_STR;
  const TAsmOp unscaled_load = pairs ? A_NONE : A_LDUR;
  const TAsmOp unscaled_store = pairs ? A_NONE : A_STUR;
  TAsmOp load = scaled_load;
  TAsmOp store = scaled_store;
  if (accesses > 0) {
    // The offset of the last access relative to the first: three pairs of 4-byte chunks give 2 * 8
    // = 16.
    const aint last = (accesses - 1) * step;
    // The two sides are decided separately, so the loads may use the scaled form while the stores
    // use the unscaled one.
    if (keeps_scaled_access(source_, scaled_load, unscaled_load, chunk, source_.ref.offset + last))
      prepare_in_place(source_, load, chunk);
    else
      load = unscaled_load;
    if (keeps_scaled_access(destination_, scaled_store, unscaled_store, chunk, destination_.ref.offset + last))
      prepare_in_place(destination_, store, chunk);
    else
      store = unscaled_store;
  }
  // All loads of the chunks come before the first store, so each chunk needs its own register. The
  // limits in copy_block keep this to eight at most.
  std::vector<TRegister> values;
  values.reserve(static_cast<std::size_t>(count));
  for (aint i = 0; i < count; ++i) values.push_back(cg_.new_integer_register(list_, chunk.size));
  for (aint i = 0; i < count; i += pairs ? 2 : 1) {
    if (pairs) access_pair(source_, load, chunk, values[i], values[i + 1]);
    else access(source_, load, chunk, values[i]);
  }
  for (aint i = 0; i < count; i += pairs ? 2 : 1) {
    if (pairs) access_pair(destination_, store, chunk, values[i], values[i + 1]);
    else access(destination_, store, chunk, values[i]);
  }
  copy_tail(n - count * chunk.bytes);
}

// What the chunks left: at most one access each of 8, 4, 2 and 1 bytes.
void a64copy_emitter::copy_tail(aint rest) {
  // After a loop the walking base stands at the first byte not yet copied, so plain offset 0
  // continues there. After an unrolled copy the offsets have already been raised and are kept.
  for (a64copy_side* side : {&source_, &destination_}) {
    // The bases already point past the copied part.
    if (side->ref.address_mode != AM_POSTINDEXED) continue;
    side->ref.address_mode = AM_OFFSET;
    side->ref.offset = 0;
  }
  // The rest is below 16, so it splits into distinct powers of two: 7 becomes 4, 2 and 1.
  for (aint bytes : {8, 4, 2, 1}) {
    if (rest < bytes) continue;
    const a64copy_chunk chunk = a64copy_chunk_of(bytes);
    // Repeated for each width, since the offsets an instruction can encode depend on the size of
    // the access.
    prepare_in_place(source_, A_LDR, chunk);
    prepare_in_place(destination_, A_STR, chunk);
    const TRegister value = cg_.new_integer_register(list_, chunk.size);
    access(source_, A_LDR, chunk, value);
    access(destination_, A_STR, chunk, value);
    rest -= bytes;
  }
}

}  // namespace

// Picks the cheapest form by size and alignment. With 8-byte chunks up to 64 bytes are unrolled
// and more goes to the move routine; with 2-byte chunks up to 8 are unrolled, 9 to 16 use the loop
// and more is a call.
void tcgaarch64::copy_block(TAsmList* list, const treference& source, const treference& destination, aint length) {
  const aint n = length;
  if (n <= 0) return;
  aint b = a64copy_common_alignment(source.alignment, destination.alignment);
  // A block that fits one register is copied by a single load and store when the common alignment
  // is at least half its size or one side is fully aligned. Eight bytes with both sides aligned to
  // 2 fail this and are copied in halfwords.
  if ((n == 1 || n == 2 || n == 4 || n == 8) && (b >= n / 2 || source.alignment >= n || destination.alignment >= n)) {
    const TCgSize size = integer_tcgsize(n);
    copy_reference_to_reference(list, size, size, source, destination);
    return;
  }
  while (b > n) b /= 2;
  const a64copy_chunk chunk = a64copy_chunk_of(b);
  // The chunk may be narrower than the alignment, as with 16, and the limits below count in
  // chunks.
  b = chunk.bytes;
  // Load and store pair exist for 4- and 8-byte integer registers, not for bytes or halfwords.
  const bool pairs = b >= 4 && n >= 2 * b;
  aint limit = pairs ? 8 * b : 4 * b;
  // Halving the limit makes the loop reachable for pairs: 8-byte chunks then unroll up to 32 bytes
  // and loop from 33 to 64.
  if (current_settings.optimizer_switches.contains(cs_opt_size)) limit /= 2;
  if (n > limit && n > 8 * b) {
    copy_block_by_move_call(list, source, destination, n);
    return;
  }
  a64copy_emitter emitter(*this, list, source, destination);
  if (n > limit) emitter.copy_in_loop(chunk, pairs, n);
  else emitter.copy_unrolled(chunk, pairs, n);
}

void tcgaarch64::copy_block_by_move_call(TAsmList* list, const treference& source, const treference& destination,
                                         aint length) {
  tprocdef* move = find_runtime_helper_routine("MOVE");
  if (move == nullptr) return;
  TCGPara source_para;
  TCGPara destination_para;
  TCGPara length_para;
  // The indexes follow the parameter order of the routine, source first, then destination and
  // length, while the values are loaded in the opposite order.
  paramanager->parameter_location_by_index(move, 1, source_para);
  paramanager->parameter_location_by_index(move, 2, destination_para);
  paramanager->parameter_location_by_index(move, 3, length_para);
  load_constant_to_parameter(list, OS_S64, length, length_para);
  load_address_to_parameter(list, destination, destination_para);
  load_address_to_parameter(list, source, source_para);
  // Released before the volatile registers are reserved as a whole, so that a register in both
  // groups is not held twice.
  paramanager->release_parameter_registers(list, length_para);
  paramanager->release_parameter_registers(list, destination_para);
  paramanager->release_parameter_registers(list, source_para);
  const tcpuregisterset integers = paramanager->volatile_integer_registers(pocall_stdcall);
  const tcpuregisterset vectors = paramanager->volatile_mm_registers(pocall_stdcall);
  // Reserving the volatile sets across the call keeps the register allocator from leaving live
  // values in registers that the callee may overwrite.
  reserve_cpu_register_set(list, R_INTREGISTER, integers);
  reserve_cpu_register_set(list, R_MMREGISTER, vectors);
  call_routine_by_name(list, "KZR_MOVE", false);
  release_cpu_register_set(list, R_MMREGISTER, vectors);
  release_cpu_register_set(list, R_INTREGISTER, integers);
}

}  // namespace qxc
