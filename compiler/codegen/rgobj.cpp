// The register allocator: register numbers, live ranges, the interference
// graph, and the colouring with iterated coalescing.
#include "codegen/rgobj.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "codegen/aasmdata.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"

namespace qxc {

// Gives each virtual register of a routine a processor register by colouring an interference
// graph, merging the two ends of a move where it can so that the move disappears. While code is
// generated, trgobj hands out numbers and records uses and moves in reginfo, which is indexed by
// register number and shared by the later steps. allocate_registers then turns the recorded spans
// into allocation and release markers in the instruction list, builds the graph from those
// markers, and alternates colouring passes with spilling until nothing is left to spill. Only
// after that may the numbers in the list be replaced by colours. The bitmap blocks, block tables
// and register records are recycled through thread-local stores, because each routine makes new
// allocators.
const tspill_instruction_class* spill_instruction_class = nullptr;

namespace {

// Numbers have 16 bits, and 0xFFFF serves as the "none" mark in alias, move_end_partner_ and
// move_end_owner_, so the numbering has to end below it.
constexpr std::uint32_t rg_highest_number = 0xFFFE;

// Shell sort of a work list by the length of each register's adjacency,
// ascending; the gaps start at the largest power of two below the length.
void rg_sort_by_adjacency(Tsuperregisterworklist& list, const std::vector<Treginfo>& reginfo) {
  // A register without an adjacency list has no neighbours and sorts first, as length 0.
  auto key = [&](TSuperRegister n) -> std::uint32_t {
    const Tsuperregisterworklist* adj = reginfo[n].adjacency;
    return adj == nullptr ? 0 : adj->length;
  };
  std::uint32_t len = list.length;
  if (len < 2) return;
  // For 10 entries the gaps are 8, 4, 2 and 1; for 8 entries they start at 4. The last gap of 1 is
  // a plain insertion sort, so the list ends up sorted whatever the wider gaps left.
  std::uint32_t gap = 1;
  while (gap * 2 < len) gap *= 2;
  for (; gap > 0; gap /= 2) {
    for (std::uint32_t i = gap; i < len; ++i) {
      TSuperRegister t = list.buffer[i];
      std::uint32_t kt = key(t);
      std::uint32_t j = i;
      while (j >= gap && key(list.buffer[j - gap]) > kt) {
        list.buffer[j] = list.buffer[j - gap];
        j -= gap;
      }
      list.buffer[j] = t;
    }
  }
}

// Frees the array of pointers only. The moves it points to belong to the allocator's linked lists
// and may stand in the lists of two or more registers.
void rg_free_move_list(Tmovelist* ml) {
  if (ml == nullptr) return;
  std::free(ml->data);
  delete ml;
}

}  // namespace

// ---------------------------------------------------------------------------
// The interference bitmap.

namespace {

// A block covers 256 by 256 registers; a routine needs one or more per
// register type, and the next routine's allocator takes the blocks the last
// one freed (cleared again) instead of fresh zeroed memory from the heap.
// Only a bounded number is kept, so that one very large routine does not
// hold its blocks to the end.
constexpr std::size_t bitmap_block_size = 8192;
// With blocks of 8192 bytes this keeps at most 2 MiB for each thread.
constexpr std::size_t kept_bitmap_blocks_limit = 256;

// The link is written over the first bytes of the block's own bits, so a kept block needs no extra
// memory but holds garbage until it is cleared again.
struct kept_bitmap_block {
  kept_bitmap_block* next;
};

struct kept_bitmap_blocks {
  kept_bitmap_block* first = nullptr;
  std::size_t count = 0;

  // Runs at the end of the thread and frees what the thread still keeps.
  ~kept_bitmap_blocks() {
    while (first != nullptr) {
      kept_bitmap_block* next = first->next;
      std::free(first);
      first = next;
    }
  }
};

// The store is per thread, so blocks are taken and given back without a lock.
[[maybe_unused]] thread_local kept_bitmap_blocks kept_blocks;

void* take_cleared_bitmap_block() {
  if (QXC_OBJECT_POOLS && kept_blocks.first != nullptr) {
    kept_bitmap_block* block = kept_blocks.first;
    kept_blocks.first = block->next;
    --kept_blocks.count;
    // The whole block is cleared, since it still has the last routine's bits and the link at its
    // start. A leftover bit would read as an interference that does not exist.
    std::memset(static_cast<void*>(block), 0, bitmap_block_size);
    return block;
  }
  void* block = std::calloc(1, bitmap_block_size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// Accepts nil, because the bitmap's destructor passes every entry of its table and many of them
// never got a block.
void give_back_bitmap_block(void* block) {
  if (block == nullptr) return;
  if (!QXC_OBJECT_POOLS || kept_blocks.count >= kept_bitmap_blocks_limit) {
    std::free(block);
    return;
  }
  auto* kept = static_cast<kept_bitmap_block*>(block);
  kept->next = kept_blocks.first;
  kept_blocks.first = kept;
  ++kept_blocks.count;
}

// The register records of finished allocators, kept for the next ones: an
// allocator's records are one array of a few thousand bytes, and every
// routine makes an allocator per register type.
constexpr std::size_t kept_register_records_limit = 8;
// This bound counts records, not bytes. It keeps the array of one huge routine from staying
// allocated.
constexpr std::size_t kept_register_records_largest = 16384;

[[maybe_unused]] thread_local std::vector<std::vector<Treginfo>> kept_register_records;

// The result is always empty, but may come with the capacity of an earlier allocator. The swap
// takes over the storage without copying records.
std::vector<Treginfo> take_register_records() {
  std::vector<Treginfo> records;
  if (QXC_OBJECT_POOLS && !kept_register_records.empty()) {
    records.swap(kept_register_records.back());
    kept_register_records.pop_back();
  }
  return records;
}

// When the store is full or the array too large, the records stay with the caller, whose vector
// then frees them itself.
void give_back_register_records(std::vector<Treginfo>& records) {
  if (!QXC_OBJECT_POOLS || kept_register_records.size() >= kept_register_records_limit ||
      records.capacity() > kept_register_records_largest)
    return;
  // The elements go but the capacity stays, which is what makes keeping the vector worthwhile. The
  // raw pointers in the records are dropped unfreed, so the caller must have freed their targets
  // before.
  records.clear();
  kept_register_records.push_back(std::move(records));
}

// The block tables of a new bitmap (two rows of 256 block pointers), kept
// empty from the allocators before in the same way.
constexpr std::size_t first_level_entries = 2 * 256;
constexpr std::size_t kept_first_levels_limit = 8;

struct kept_first_levels {
  void* tables[kept_first_levels_limit] = {};
  std::size_t count = 0;

  ~kept_first_levels() {
    while (count > 0) std::free(tables[--count]);
  }
};

[[maybe_unused]] thread_local kept_first_levels kept_tables;

void* take_empty_first_level() {
  // Unlike a block, a kept table is not cleared here: whoever gives it back has already set its
  // entries to nil.
  if (QXC_OBJECT_POOLS && kept_tables.count > 0) return kept_tables.tables[--kept_tables.count];
  void* table = std::calloc(first_level_entries, sizeof(void*));
  if (table == nullptr) throw std::bad_alloc();
  return table;
}

// Takes a table of the first size whose entries are all nil again.
void give_back_first_level(void* table) {
  if (!QXC_OBJECT_POOLS || kept_tables.count >= kept_first_levels_limit) {
    std::free(table);
    return;
  }
  kept_tables.tables[kept_tables.count++] = table;
}

}  // namespace

// The table starts with two rows of 256 entries, enough for first-operand numbers up to 511;
// set_bit enlarges it when a higher one comes.
Tinterferencebitmap::Tinterferencebitmap() { first_level_ = static_cast<block**>(take_empty_first_level()); }

Tinterferencebitmap::~Tinterferencebitmap() {
  static_assert(sizeof(block) == bitmap_block_size);
  // Blocks exist only up to the highest column block written.
  for (std::size_t row = 0; row <= max_row_block; ++row)
    for (std::size_t column = 0; column <= max_column_block; ++column) {
      block*& entry = first_level_[row * 256 + column];
      give_back_bitmap_block(entry);
      // The entry must be nil before the table is kept, because the next bitmap takes it without
      // clearing and would otherwise use a block that now belongs to the store.
      entry = nullptr;
    }
  // A highest row of 1 means that set_bit never enlarged the table, so it still has the size the
  // store expects. An enlarged one goes back to the heap.
  if (max_row_block == 1)
    give_back_first_level(first_level_);
  else
    std::free(first_level_);
}

// The high bytes of u and v choose the block, and the low bytes the bit in it. For u = 0x105 and v
// = 0x203 that is table entry 1 * 256 + 2 = 258, byte 3 * 32 + 0 = 96, bit 5. The order of u and v
// matters here; add_edge sets both orders to make the relation symmetric.
bool Tinterferencebitmap::get_bit(TSuperRegister u, TSuperRegister v) const {
  unsigned row_block = u >> 8;
  unsigned column_block = v >> 8;
  if (row_block > max_row_block || column_block > max_column_block) return false;
  const block* b = first_level_[row_block * 256 + column_block];
  // A block that was never allocated stands for 65536 clear bits.
  if (b == nullptr) return false;
  unsigned bit = u & 0xFF;
  return ((*b)[(v & 0xFF) * 32 + bit / 8] >> (bit % 8)) & 1u;
}

void Tinterferencebitmap::set_bit(TSuperRegister u, TSuperRegister v) {
  unsigned row_block = u >> 8;
  unsigned column_block = v >> 8;
  if (row_block > max_row_block) {
    // Going from highest row 1 to row 3 enlarges the table from 512 to 1024 entries.
    std::size_t old_entries = (static_cast<std::size_t>(max_row_block) + 1) * 256;
    std::size_t new_entries = (static_cast<std::size_t>(row_block) + 1) * 256;
    auto grown = static_cast<block**>(std::realloc(first_level_, new_entries * sizeof(block*)));
    if (grown == nullptr) throw std::bad_alloc();
    // realloc leaves the added part undefined, while nil is what tells get_bit and set_bit that a
    // block does not exist yet.
    std::memset(static_cast<void*>(grown + old_entries), 0, (new_entries - old_entries) * sizeof(block*));
    first_level_ = grown;
    max_row_block = static_cast<std::uint8_t>(row_block);
  }
  // The highest column has to be raised together with the block: get_bit answers false beyond it,
  // and the destructor frees blocks only up to it.
  if (column_block > max_column_block) max_column_block = static_cast<std::uint8_t>(column_block);
  block*& b = first_level_[row_block * 256 + column_block];
  if (b == nullptr) b = static_cast<block*>(take_cleared_bitmap_block());
  unsigned bit = u & 0xFF;
  (*b)[(v & 0xFF) * 32 + bit / 8] = static_cast<std::uint8_t>((*b)[(v & 0xFF) * 32 + bit / 8] | (1u << (bit % 8)));
}

// Where the row, column or block does not exist, the bit is already clear, so nothing is allocated
// for it.
void Tinterferencebitmap::clear_bit(TSuperRegister u, TSuperRegister v) {
  unsigned row_block = u >> 8;
  unsigned column_block = v >> 8;
  if (row_block > max_row_block || column_block > max_column_block) return;
  block* b = first_level_[row_block * 256 + column_block];
  if (b == nullptr) return;
  unsigned bit = u & 0xFF;
  (*b)[(v & 0xFF) * 32 + bit / 8] = static_cast<std::uint8_t>((*b)[(v & 0xFF) * 32 + bit / 8] & ~(1u << (bit % 8)));
}

// ---------------------------------------------------------------------------
// Construction and register numbers.

trgobj::trgobj(TRegisterType type, TSubRegister default_sub, const TSuperRegister* usable, std::int32_t last_usable,
               TSuperRegister first_virtual_number, const tcpuregisterset& reserved)
    : reserved_set(reserved),
      next_virtual(first_virtual_number),
      register_type(type),
      default_subregister(default_sub),
      first_virtual(first_virtual_number) {
  if (last_usable == -1) report_internal_error(200210181);
  // The colours are processor registers of a register set.
  if (last_usable < -1 || last_usable >= 32) report_internal_error(2026122884);
  // A colour is itself a register number, so it has to lie below the virtual numbers and fit the
  // processor register sets.
  for (std::int32_t i = 0; i <= last_usable; ++i)
    if (usable[i] >= first_virtual || usable[i] > highest_cpu_superregister) report_internal_error(2026122884);
  live_registers.init();
  spilled_nodes.init();
  simplify_worklist.init();
  freeze_worklist.init();
  spill_worklist.init();
  coalesced_nodes.init();
  select_stack.init();
  worklist_moves = create<TLinkedList>();
  processed_moves = create<TLinkedList>();
  // The capacity is the number of records in the vector, not the room reserved for more. The first
  // virtual register therefore already goes through the growth in take_next_number, which the
  // reserve makes cheap.
  reginfo_capacity = first_virtual;
  // Room for the virtual registers of a short routine, so that most
  // routines never move the array.
  reginfo = take_register_records();
  reginfo.reserve(std::size_t{first_virtual} + 256);
  reginfo.assign(first_virtual, Treginfo{});
  for (Treginfo& info : reginfo) {
    // A processor register counts as having more neighbours than there are colours. Degrees are
    // only changed for virtual registers, so this value stays, and briggs_test always counts such
    // a neighbour.
    info.degree = 0xFFFF;
    info.alias = 0xFFFF;
  }
  // last_usable is an index, so the number of colours is one more; every degree comparison in the
  // colouring is made against this count.
  usable_count = static_cast<std::uint16_t>(last_usable + 1);
  for (std::int32_t i = 0; i <= last_usable; ++i) {
    usable_registers[i] = usable[i];
    usable_set.include(static_cast<std::uint8_t>(usable[i]));
  }
}

trgobj::~trgobj() {
  for (Treginfo& info : reginfo) {
    rg_free_move_list(info.move_list);
    if (info.adjacency != nullptr) {
      info.adjacency->done();
      delete info.adjacency;
    }
  }
  // allocate_registers empties spill_info when it runs to its end, so entries are found here only
  // where it did not.
  for (tspillinfo& s : spill_info) free_and_nil(s.saved_interference);
  live_registers.done();
  spilled_nodes.done();
  simplify_worklist.done();
  freeze_worklist.done();
  spill_worklist.done();
  coalesced_nodes.done();
  select_stack.done();
  free_move_lists();
  free_and_nil(worklist_moves);
  free_and_nil(processed_moves);
  free_and_nil(interference);
  free_and_nil(seen_backwards);
  free_and_nil(end_open_backwards);
  // This comes last, after the move lists and adjacency lists that the records point to have been
  // freed above.
  give_back_register_records(reginfo);
}

// These four lists exist only during a colouring pass. worklist_moves and processed_moves are left
// alone because they live as long as the allocator.
void trgobj::free_move_lists() {
  free_and_nil(active_moves);
  free_and_nil(frozen_moves);
  free_and_nil(coalesced_moves);
  free_and_nil(constrained_moves);
}

// Growing may move the whole array, so a reference to a record must not be held across this call;
// the callers index reginfo again afterwards.
TSuperRegister trgobj::take_next_number() {
  TSuperRegister n = next_virtual;
  next_virtual = static_cast<std::uint16_t>(next_virtual + 1);
  // The array grows before the fatal message, so that the allocator stays
  // whole while the compilation is abandoned.
  if (next_virtual >= reginfo_capacity) {
    std::uint32_t capacity = std::min<std::uint32_t>(std::uint32_t{reginfo_capacity} + reginfo_growth,
                                                     rg_highest_number);
    // At the upper bound the minimum above can leave no room for n itself. One record is then
    // still added, so that the writes to reginfo[n] stay inside the array.
    if (capacity <= n) capacity = n + 1u;
    reginfo.resize(capacity, Treginfo{});
    reginfo_capacity = static_cast<std::uint16_t>(capacity);
    // The step doubles until it reaches 256 or more, so short routines grow little and long ones
    // do not resize at every few registers.
    if (reginfo_growth < 256) reginfo_growth = static_cast<std::uint16_t>(reginfo_growth * 2);
  }
  if (next_virtual >= rg_highest_number) emit_message(parser_f_procedure_too_complex_requires);
  reginfo[n].subregister = default_subregister;
  return n;
}

TRegister trgobj::new_virtual_register(TAsmList*, TSubRegister sub) {
  // A register type without subregisters ignores the caller's choice.
  if (default_subregister == R_SUBNONE) sub = R_SUBNONE;
  TSuperRegister n = take_next_number();
  reginfo[n].subregister = sub;
  return make_register(register_type, n, sub);
}

// Makes a register while the graph already exists: it enters the live set and gets its edges at
// once instead of through markers. add_edge reads the interference bitmap, so allocate_registers
// must have created that first. The register is as wide as the highest member of the set; an empty
// set leaves R_SUBNONE.
TRegister trgobj::new_register_for_subregister_set(TAsmList* list, const TSubRegisterSet& subs) {
  TSubRegister highest = R_SUBNONE;
  for (int s = static_cast<int>(TSubRegister_count) - 1; s > 0; --s)
    if (subs.contains(static_cast<TSubRegister>(s))) {
      highest = static_cast<TSubRegister>(s);
      break;
    }
  TRegister r = new_virtual_register(list, highest);
  TSuperRegister n = superregister_of(r);
  // n is now in the list that the next loop walks, but add_edge ignores an edge from a register to
  // itself.
  live_registers.add(n);
  for (std::uint32_t i = 0; i < live_registers.length; ++i) add_edge(n, live_registers.buffer[i]);
  constrain_new_register(r);
  for (int s = static_cast<int>(highest) - 1; s > 0; --s)
    if (subs.contains(static_cast<TSubRegister>(s)))
      constrain_new_register(make_register(register_type, n, static_cast<TSubRegister>(s)));
  return r;
}

// Only notes the register as used and appends a marker. The conflict with virtual registers arises
// later, when build_graph reads the marker, so the marker's place in the list decides what it
// conflicts with.
void trgobj::reserve_cpu_register(TAsmList* list, TRegister r) {
  TSuperRegister n = superregister_of(r);
  if (n >= first_virtual) report_internal_error(2003121503);
  used_in_routine.include(static_cast<std::uint8_t>(n));
  cpu_registers_claimed = true;
  list->append_item(tai_regalloc::create_allocation(r, nullptr));
}

// The register stays in used_in_routine, which describes the routine as a whole and not what is
// reserved at the moment.
void trgobj::release_cpu_register(TAsmList* list, TRegister r) {
  if (superregister_of(r) >= first_virtual) report_internal_error(2004020901);
  list->append_item(tai_regalloc::create_release(r, nullptr));
}

void trgobj::reserve_cpu_register_set(TAsmList* list, const tcpuregisterset& set) {
  for (unsigned n = 0; n < first_virtual && n <= static_cast<unsigned>(highest_cpu_superregister); ++n)
    if (set.contains(static_cast<std::uint8_t>(n)))
      reserve_cpu_register(list, make_register(register_type, static_cast<TSuperRegister>(n), default_subregister));
}

void trgobj::release_cpu_register_set(TAsmList* list, const tcpuregisterset& set) {
  for (unsigned n = 0; n < first_virtual && n <= static_cast<unsigned>(highest_cpu_superregister); ++n)
    if (set.contains(static_cast<std::uint8_t>(n)))
      release_cpu_register(list, make_register(register_type, static_cast<TSuperRegister>(n), default_subregister));
}

// Three independent signs count: a virtual number was handed out, build_graph met a use mark on a
// processor register, or a processor register was reserved directly.
bool trgobj::is_in_use() const { return next_virtual > first_virtual || marked_used || cpu_registers_claimed; }

// ---------------------------------------------------------------------------
// Uses, moves and scan direction.

void trgobj::record_register_use(tai_cpu_abstract* instruction, TRegister r, std::int32_t weight) {
  TSuperRegister n = superregister_of(r);
  // Processor registers have no recorded span; their ranges come from the markers that
  // reserve_cpu_register and release_cpu_register append.
  if (n < first_virtual || n >= next_virtual) return;
  Treginfo& info = reginfo[n];
  // The sum is formed in 64 bits and capped: 2147483000 + 1000 gives 2147483647 instead of
  // wrapping to a negative weight, which would make a heavily used register look cheap to spill.
  std::int64_t sum = std::int64_t{info.weight} + weight;
  info.weight = sum > 2147483647 ? 2147483647 : static_cast<std::int32_t>(sum);
  // In a forward scan the first use fixes the start of the span and each later use moves its end.
  if (!backward_scan) {
    if (info.live_start == nullptr) info.live_start = instruction;
    info.live_end = instruction;
    return;
  }
  // In a backward scan only the first use recorded for a register replaces the start of its span;
  // further uses leave it where it is.
  if (!seen_backwards->bit_is_set(n)) {
    info.live_start = instruction;
    seen_backwards->set_bit(n);
    // Only a register that had no end when it was first seen lets this scan move its end. One that
    // a forward scan already recorded keeps its later end, or its span would become too short.
    if (info.live_end == nullptr) end_open_backwards->set_bit(n);
  }
  if (end_open_backwards->bit_is_set(n)) info.live_end = instruction;
}

void trgobj::set_scan_direction(TRADirection direction) {
  if (direction == rad_forward) {
    backward_scan = false;
    return;
  }
  if (seen_backwards == nullptr) {
    seen_backwards = tbitset::construct_for_bits(std::uint32_t{next_virtual} + 1);
    end_open_backwards = tbitset::construct_for_bits(std::uint32_t{next_virtual} + 1);
  } else {
    // A plain backward scan forgets which ends were open but remembers the registers already seen,
    // so their starts stay. The reinit direction forgets both, and the next use sets a new start.
    end_open_backwards->clear_all_bits();
    if (direction == rad_backwards_reinit) seen_backwards->clear_all_bits();
  }
  backward_scan = true;
}

// The list begins with 16 entries and doubles when full, up to 65536. New moves go behind the
// sorted part, so the search in combine stays valid without sorting again here.
void trgobj::add_move_to_register(TSuperRegister n, Tmoveins* move) {
  Tmovelist*& ml = reginfo[n].move_list;
  if (ml == nullptr) {
    ml = new Tmovelist{{0, 16, 0}, nullptr};
    ml->data = static_cast<Tmoveins**>(std::malloc(16 * sizeof(Tmoveins*)));
    if (ml->data == nullptr) throw std::bad_alloc();
  } else if (ml->header.count == ml->header.capacity) {
    if (ml->header.capacity >= 65536) report_internal_error(2026122885);
    auto grown = static_cast<Tmoveins**>(std::realloc(ml->data, 2 * ml->header.capacity * sizeof(Tmoveins*)));
    if (grown == nullptr) throw std::bad_alloc();
    ml->data = grown;
    ml->header.capacity *= 2;
  }
  ml->data[ml->header.count++] = move;
}

void trgobj::record_move(tai_cpu_abstract* instruction) {
  if (instruction->operand_count < 2 || instruction->operands[0]->operand_type != top_reg ||
      instruction->operands[1]->operand_type != top_reg)
    report_internal_error(2026122886);
  TRegister source = instruction->operands[1]->reg;
  TRegister destination = instruction->operands[0]->reg;
  // A move between two register types cannot be coalesced, as each type is coloured by itself.
  if (register_type_of(source) != register_type_of(destination)) return;
  auto move = create<Tmoveins>();
  move->move_set = ms_worklist_moves;
  move->move_source = superregister_of(source);
  move->move_destination = superregister_of(destination);
  // coalesce takes moves from the front, so the move recorded last is tried first.
  worklist_moves->prepend_item(move);
  add_move_to_register(move->move_source, move);
  // A move of a register to itself is entered once, or its register would list it twice.
  if (move->move_source != move->move_destination) add_move_to_register(move->move_destination, move);
}

// Valid once assign_colours has run. A processor register has its own number as its colour, so
// translating it changes nothing.
void trgobj::translate_register(TRegister& r) const {
  if (register_type_of(r) != register_type) report_internal_error(200602021);
  set_superregister(r, reginfo[superregister_of(r)].colour);
}

// Follows a chain of merges, since the register that n was merged into can be merged further. The
// flag ends the walk, not the alias value, which means nothing for a register that was not merged.
TSuperRegister trgobj::get_alias(TSuperRegister n) const {
  while (reginfo[n].flags.contains(ri_coalesced)) n = reginfo[n].alias;
  return n;
}

void trgobj::merge_register_into(TSuperRegister target, TSuperRegister n) {
  auto outside_usable = [&](TSuperRegister r) {
    return r < first_virtual && !usable_set.contains(static_cast<std::uint8_t>(r));
  };
  // A processor register that the allocator may not hand out takes part in no merge; the request
  // is silently dropped.
  if (outside_usable(target) || outside_usable(n)) return;
  Treginfo& info = reginfo[n];
  // The constructor gives processor registers the alias 0xFFFF, so this also rejects a processor
  // register as the one that vanishes.
  if (info.alias != 0) report_internal_error(200712291);
  info.flags.include(ri_coalesced);
  info.alias = get_alias(target);
  // assign_colours copies colours along this list; a merged register missing from it would keep
  // its own virtual number.
  coalesced_nodes.add(n);
}

// Without a bitmap, as before allocate_registers and after it has finished, no two registers
// interfere.
bool trgobj::interfere(TSuperRegister u, TSuperRegister v) const {
  return interference != nullptr && interference->get_bit(u, v);
}

// The ends are taken through their aliases: after a colouring pass has
// coalesced registers (the spill code of the next round asks for edges
// between its temporaries and the registers live there, and the back end
// for edges of the instructions it rewrites), an edge on a register's own
// number would bind only that number, which colouring passes over, and
// leave the register it was merged into free to take the same colour.
void trgobj::add_edge(TSuperRegister u, TSuperRegister v) {
  u = get_alias(u);
  v = get_alias(v);
  if (u == v || interference->get_bit(u, v)) return;
  // Both orders are set because get_bit distinguishes them and callers ask in either order.
  interference->set_bit(u, v);
  interference->set_bit(v, u);
  auto adjacency_of = [&](TSuperRegister n) -> Tsuperregisterworklist& {
    Tsuperregisterworklist*& adj = reginfo[n].adjacency;
    if (adj == nullptr) {
      adj = new Tsuperregisterworklist;
      adj->init();
    }
    return *adj;
  };
  // Only virtual registers keep a list of neighbours; for a processor register the bits alone have
  // to do. The degree is not touched here: run_colouring_pass derives it from the list length, and
  // combine adjusts it itself.
  if (is_virtual(u)) adjacency_of(u).add(v);
  if (is_virtual(v)) adjacency_of(v).add(u);
}

// ---------------------------------------------------------------------------
// Live ranges and the graph.

void trgobj::insert_live_range_markers(TAsmList* list, TSuperRegister n) {
  Treginfo& info = reginfo[n];
  // A register that no instruction used gets no markers, hence no place in the live set.
  if (info.live_start == nullptr) return;
  TRegister r = make_register(register_type, n, info.subregister);
  auto instruction_of = [](tai* item) -> tai* { return item->item_kind == ait_instruction ? item : nullptr; };
  list->link_before(tai_regalloc::create_allocation(r, instruction_of(info.live_start)), info.live_start);
  tai* p = info.live_end;
  while (p->next != nullptr) {
    auto next = static_cast<tai*>(p->next);
    if (next->item_kind != ait_regalloc) break;
    auto marker = static_cast<tai_regalloc*>(next);
    if (marker->allocation_type != ra_alloc ||
        (register_type_of(marker->register_) == register_type && superregister_of(marker->register_) == n))
      break;
    p = next;
  }
  if (p->item_kind == ait_regalloc && static_cast<tai_regalloc*>(p)->allocation_type == ra_sync)
    p = static_cast<tai*>(p->next);
  if (p == nullptr)
    list->append_item(tai_regalloc::create_release(r, nullptr));
  else
    list->link_before(tai_regalloc::create_release(r, instruction_of(p)), p);
}

namespace {

// Items between instructions that neither read nor write registers.
bool is_between_instructions(const tai* item) {
  return item->item_kind == ait_regalloc || item->item_kind == ait_tempalloc || item->item_kind == ait_varloc;
}

bool is_allocation_marker_of(const tai* item, TRegAllocType type, TRegisterType register_type, TSuperRegister n) {
  if (item->item_kind != ait_regalloc) return false;
  auto marker = static_cast<const tai_regalloc*>(item);
  return marker->allocation_type == type && register_type_of(marker->register_) == register_type &&
         superregister_of(marker->register_) == n;
}

// What of an instruction's use of a register rgobj_use_of asks about.
enum class tregisteruse { any, write, other_than_write };

// Whether the instruction's operands use register n of the type so: at all,
// to write it (also as a base that the address mode updates), or other than
// by writing it as a register operand (reading it, also as a base or index).
bool rgobj_use_of(const tai_cpu_abstract* instruction, TRegisterType type, TSuperRegister n, tregisteruse use) {
  // A zero register stands for an absent base or index and must match nothing.
  auto same = [&](TRegister r) { return r != 0 && register_type_of(r) == type && superregister_of(r) == n; };
  for (int i = 0; i < instruction->operand_count; ++i) {
    const toper* operand = instruction->operands[i];
    if (operand == nullptr) continue;
    if (operand->operand_type == top_reg && same(operand->reg)) {
      const topertype access = instruction->get_operand_access_type(i);
      if (use == tregisteruse::any || (use == tregisteruse::write && access != operand_read) ||
          (use == tregisteruse::other_than_write && access != operand_write))
        return true;
    } else if (operand->operand_type == top_ref && operand->ref != nullptr) {
      // A base or index is read to form the address, so it counts for every question except
      // writing, where the address mode has to update it.
      for (TRegister r : {operand->ref->base, operand->ref->index})
        if (same(r) && (use != tregisteruse::write || instruction->get_reference_register_access_type(i, r) != operand_read))
          return true;
    }
  }
  return false;
}

}  // namespace

// The ends of a move need not interfere where the move itself is what the
// spans of their live ranges overlap in: the spans run from a register's
// first to its last use in the list, so a source s that dies in the move
// overlaps the destination r where r becomes live, and a register variable
// r that keeps its span over a loop overlaps the temporary s its new value
// was computed in.  The edge between them is left out
// - at r's allocation right before the move and s's release beside it, when
//   r becomes live at the move (the move is r's first value);
// - at s's allocation and release, when s lives only from the instruction
//   right before the move to the move, that instruction does not write r
//   and r is virtual: r's old value is dead there, the move overwrites it.
// Then coalescing can join s and r and the move disappears.
void trgobj::note_move_ends(TAsmList* list) {
  (void)list;
  // The tables cover the registers that exist now. Spilling can add more later, which is why the
  // readers compare with the table size before they index.
  move_end_partner_.assign(next_virtual, 0xFFFF);
  // Each register s has two slots, at 2s and 2s + 1, for the two markers at which its edge to the
  // partner is left out.
  move_end_markers_.assign(2 * std::size_t{next_virtual}, nullptr);
  move_end_owner_.assign(next_virtual, 0xFFFF);
  for (std::uint32_t k = first_virtual; k < next_virtual; ++k) {
    const auto s = static_cast<TSuperRegister>(k);
    const Treginfo& info = reginfo[s];
    // The candidate s must have its last use in an instruction, and must be an end of at least one
    // recorded move.
    if (info.live_end == nullptr || info.live_end->item_kind != ait_instruction || info.move_list == nullptr) continue;
    auto* move = static_cast<tai_cpu_abstract*>(info.live_end);
    if (move->operand_count != 2 || move->operands[0]->operand_type != top_reg ||
        move->operands[1]->operand_type != top_reg)
      continue;
    // Which operand is written comes from the instruction: the operand
    // order differs between processors.
    const int written = move->get_operand_access_type(0) == operand_write ? 0 : 1;
    const TRegister destination = move->operands[written]->reg;
    const TRegister source = move->operands[1 - written]->reg;
    if (register_type_of(destination) != register_type || register_type_of(source) != register_type ||
        superregister_of(source) != s || superregister_of(destination) == s ||
        move->get_operand_access_type(written) != operand_write ||
        move->get_operand_access_type(1 - written) != operand_read)
      continue;
    const TSuperRegister r = superregister_of(destination);
    // The move is noted as one (with its ends in either order).
    bool recorded = false;
    for (std::uint32_t i = 0; i < info.move_list->header.count && !recorded; ++i) {
      const Tmoveins* m = info.move_list->data[i];
      recorded = (m->move_source == s && m->move_destination == r) || (m->move_source == r && m->move_destination == s);
    }
    // Leaving out the edge serves coalescing, which only tries recorded moves, so any other
    // instruction of this shape is passed over.
    if (!recorded) continue;
    // s's release beside the move, r's allocation right before it.
    const tai* release = nullptr;
    const tai* allocation = nullptr;
    // Any marker of r here, not only an allocation, rules out the second case below, which relies
    // on r having no event at the move.
    bool r_marked_before = false;
    for (auto p = static_cast<tai*>(move->previous); p != nullptr && is_between_instructions(p);
         p = static_cast<tai*>(p->previous)) {
      if (is_allocation_marker_of(p, ra_dealloc, register_type, s)) release = p;
      if (is_allocation_marker_of(p, ra_alloc, register_type, r)) allocation = p;
      if (p->item_kind == ait_regalloc && register_type_of(static_cast<tai_regalloc*>(p)->register_) == register_type &&
          superregister_of(static_cast<tai_regalloc*>(p)->register_) == r)
        r_marked_before = true;
    }
    for (auto p = static_cast<tai*>(move->next); release == nullptr && p != nullptr && p->item_kind == ait_regalloc;
         p = static_cast<tai*>(p->next))
      if (is_allocation_marker_of(p, ra_dealloc, register_type, s)) release = p;
    if (release == nullptr) continue;
    if (allocation != nullptr) {
      // For a move from 40 to 41 with 41 allocated right before it, the partner of 40 becomes 41,
      // slot 80 holds the allocation of 41 and slot 81 the release of 40.
      move_end_partner_[s] = r;
      move_end_markers_[2 * std::size_t{s}] = allocation;
      move_end_markers_[2 * std::size_t{s} + 1] = release;
      // The first marker belongs to r although it is noted under s. This back reference lets
      // forget_move_end_marker find the note when r is spilled.
      move_end_owner_[r] = s;
      continue;
    }
    if (!is_virtual(r) || r_marked_before || info.live_start == nullptr ||
        info.live_start->item_kind != ait_instruction)
      continue;
    // From s's first instruction to the move: straight code (no label, no
    // jump) in which nothing uses r, but the first instruction may read it.
    auto* definition = static_cast<tai_cpu_abstract*>(info.live_start);
    bool straight = true;
    auto p = static_cast<tai*>(move->previous);
    // The walk must arrive exactly at the definition. Stopping earlier, or running off the start
    // of the list, means that the span is not straight code, and the edge is kept.
    for (; p != nullptr && p != definition && straight; p = static_cast<tai*>(p->previous)) {
      if (is_between_instructions(p)) {
        straight = p->item_kind != ait_regalloc ||
                   register_type_of(static_cast<tai_regalloc*>(p)->register_) != register_type ||
                   superregister_of(static_cast<tai_regalloc*>(p)->register_) != r;
      } else {
        straight = p->item_kind == ait_instruction && !static_cast<tai_cpu_abstract*>(p)->is_jump &&
                   !rgobj_use_of(static_cast<tai_cpu_abstract*>(p), register_type, r, tregisteruse::any);
      }
    }
    // The definition may not read s, since s would then have had a value before it, and may not
    // write r, since r and s would then hold two values at once.
    if (!straight || p != definition || definition->is_jump ||
        rgobj_use_of(definition, register_type, s, tregisteruse::other_than_write) ||
        rgobj_use_of(definition, register_type, r, tregisteruse::write))
      continue;
    const tai* s_allocation = nullptr;
    // The loop does not stop at the first match, so the marker farthest from the definition is the
    // one kept.
    for (auto q = static_cast<tai*>(definition->previous); q != nullptr && is_between_instructions(q);
         q = static_cast<tai*>(q->previous))
      if (is_allocation_marker_of(q, ra_alloc, register_type, s)) s_allocation = q;
    if (s_allocation == nullptr) continue;
    // Both markers are s's own here, so no entry in move_end_owner_ is needed.
    move_end_partner_[s] = r;
    move_end_markers_[2 * std::size_t{s}] = s_allocation;
    move_end_markers_[2 * std::size_t{s} + 1] = release;
  }
}

// The exemption holds only at the two noted markers. If the same two registers overlap at any
// other marker, the edge is made there and coalescing is refused.
bool trgobj::move_end_exempts(const tai_regalloc* marker, TSuperRegister n, TSuperRegister m) const {
  auto exempt = [&](TSuperRegister s, TSuperRegister r) {
    return s >= first_virtual && s < move_end_partner_.size() && move_end_partner_[s] == r &&
           (move_end_markers_[2 * std::size_t{s}] == marker || move_end_markers_[2 * std::size_t{s} + 1] == marker);
  };
  return exempt(n, m) || exempt(m, n);
}

// Spilling removes the markers of a spilled register: their notes go too.
void trgobj::forget_move_end_marker(const tai_regalloc* marker) {
  const TSuperRegister n = superregister_of(marker->register_);
  // The marker may be noted under its own register, or under the source of the move when it is the
  // allocation of a destination. A cleared slot makes join_move_ends skip the pair, so it does not
  // touch a marker that is gone from the list.
  for (TSuperRegister s : {n, n < move_end_owner_.size() ? move_end_owner_[n] : TSuperRegister{0xFFFF}}) {
    if (s >= move_end_partner_.size()) continue;
    for (std::size_t k = 2 * std::size_t{s}; k < 2 * std::size_t{s} + 2; ++k)
      if (move_end_markers_[k] == marker) move_end_markers_[k] = nullptr;
  }
}

// Where the ends of such a move got one register, their two markers sit
// inside that register's one live range: s's release would end it at the
// move although r goes on in it (and r's allocation, or s's, is no news).
// Both go, so that the list after allocation says the register is live
// from s's first value to r's last use.
// A register's allocation can be noted twice (as r of one move and as s
// of the next), so the markers are gathered first and each goes once.
void trgobj::join_move_ends(TAsmList* list) {
  std::vector<const tai*> joined;
  for (std::size_t s = first_virtual; s < move_end_partner_.size(); ++s) {
    const TSuperRegister r = move_end_partner_[s];
    const tai* first = move_end_markers_[2 * s];
    const tai* second = move_end_markers_[2 * s + 1];
    // Equal colours are enough, whether coalescing joined the two or the colouring happened to
    // choose the same register. With different colours both markers describe real ends and stay.
    if (r == 0xFFFF || first == nullptr || second == nullptr || reginfo[s].colour != reginfo[r].colour) continue;
    joined.push_back(first);
    joined.push_back(second);
  }
  // Sorting puts equal pointers side by side for unique. Without this, a marker noted twice would
  // be unlinked and freed twice.
  std::sort(joined.begin(), joined.end());
  joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
  for (const tai* marker : joined) {
    auto item = const_cast<tai*>(marker);
    list->unlink_item(item);
    free_object(item);
  }
}

void trgobj::build_graph(TAsmList* list) {
  // Walks the list once with the set of registers live at the current item, and connects a
  // register to that set at its markers. With 40 and 41 live, the allocation of 42 gives the edges
  // 42-40 and 42-41.
  live_registers.clear();
  for (TLinkedListItem* item = list->first; item != nullptr; item = item->next) {
    auto hp = static_cast<tai*>(item);
    if (hp->item_kind == ait_regalloc) {
      auto marker = static_cast<tai_regalloc*>(hp);
      if (register_type_of(marker->register_) == register_type) {
        TSuperRegister n = superregister_of(marker->register_);
        switch (marker->allocation_type) {
          case ra_alloc:
          case ra_dealloc:
            if (marker->allocation_type == ra_alloc)
              live_registers.add_unique(n);
            else
              live_registers.remove(n);
            // On a release n has already left the set, so it is connected to those that stay live
            // after it.
            for (std::uint32_t i = 0; i < live_registers.length; ++i)
              if (!move_end_exempts(marker, n, live_registers.buffer[i])) add_edge(n, live_registers.buffer[i]);
            break;
          case ra_markused:
            // A use mark opens no live range and makes no edge here; it only records that the
            // routine touches the register.
            if (n < first_virtual) {
              used_in_routine.include(static_cast<std::uint8_t>(n));
              marked_used = true;
            }
            break;
          default:
            break;
        }
        constrain_new_register(marker->register_);
      }
    }
    // This runs for every item, markers included, after the live set has been brought up to date
    // for it.
    note_instruction_register_conflicts(hp);
  }
  live_registers.clear();
}

// The order is fixed: the markers come first because the graph is built from them, and
// note_move_ends needs the markers but must run before build_graph, which asks it for exemptions.
// When this returns normally after colouring, the bitmap and the move-end tables are gone.
void trgobj::allocate_registers(TAsmList* list, tai* head) {
  spilled_in_allocation_.clear();
  for (std::uint32_t n = first_virtual; n < next_virtual; ++n)
    insert_live_range_markers(list, static_cast<TSuperRegister>(n));
  free_and_nil(interference);
  interference = create<Tinterferencebitmap>();
  note_move_ends(list);
  build_graph(list);
  // With this switch the list keeps its virtual numbers and markers, and the graph stays in place.
  if (current_settings.global_switches.contains(cs_no_regalloc)) return;
  std::int32_t spill_rounds = 0;
  for (;;) {
    run_colouring_pass();
    if (spilled_nodes.length == 0) break;
    // Each round of spill code brings new temporaries that need registers too. The limit of 20
    // turns a routine that never settles into an internal error instead of an endless loop.
    if (++spill_rounds > 20) report_internal_error(200309041);
    if (!spill_registers_in_list(list, head)) break;
  }
  free_and_nil(interference);
  // This needs the final colours and the noted markers, so it stands between the last pass and the
  // clearing of the tables.
  join_move_ends(list);
  move_end_partner_.clear();
  move_end_markers_.clear();
  move_end_owner_.clear();
  translate_registers(list);
  for (tspillinfo& s : spill_info) free_and_nil(s.saved_interference);
  spill_info.clear();
}

// ---------------------------------------------------------------------------
// Colouring.

bool trgobj::is_move_related(TSuperRegister n) const {
  const Tmovelist* ml = reginfo[n].move_list;
  if (ml == nullptr) return false;
  for (std::uint32_t i = 0; i < ml->header.count; ++i) {
    Tmoveset s = ml->data[i]->move_set;
    if (s == ms_worklist_moves || s == ms_active_moves) return true;
  }
  return false;
}

TLinkedList* trgobj::move_list_of(Tmoveset set) const {
  switch (set) {
    case ms_coalesced_moves: return coalesced_moves;
    case ms_constrained_moves: return constrained_moves;
    case ms_frozen_moves: return frozen_moves;
    case ms_worklist_moves: return worklist_moves;
    case ms_active_moves: return active_moves;
  }
  return nullptr;
}

// move_set is the only record of which list holds the move, so the move has to be unlinked before
// the field changes. The lists other than worklist_moves exist only during a pass.
void trgobj::shift_move(Tmoveins* move, Tmoveset to, bool at_front) {
  move_list_of(move->move_set)->unlink_item(move);
  move->move_set = to;
  if (at_front)
    move_list_of(to)->prepend_item(move);
  else
    move_list_of(to)->append_item(move);
}

// Neighbours are not removed from adjacency lists when they leave the graph; these two flags are
// what hides them.
bool trgobj::is_adjacent_node(TSuperRegister t) const {
  const Treginfoflagset& f = reginfo[t].flags;
  return !f.contains(ri_coalesced) && !f.contains(ri_selected);
}

// A move that failed its test earlier may pass now that a degree has fallen, so it is queued again
// behind the waiting ones.
void trgobj::enable_moves(TSuperRegister n) {
  const Tmovelist* ml = reginfo[n].move_list;
  if (ml == nullptr) return;
  for (std::uint32_t i = 0; i < ml->header.count; ++i)
    if (ml->data[i]->move_set == ms_active_moves) shift_move(ml->data[i], ms_worklist_moves, false);
}

void trgobj::decrement_degree(TSuperRegister m) {
  Treginfo& info = reginfo[m];
  // A degree of 0 would wrap to 65535 here and make the register look impossible to colour.
  if (info.degree == 0) report_internal_error(200312151);
  TSuperRegister old = info.degree;
  info.degree = static_cast<TSuperRegister>(old - 1);
  // Only the step from usable_count to one below it changes anything: with 8 colours, going from 8
  // to 7. Above it the register stays a spill candidate, and below it was already certain of a
  // colour.
  if (old != usable_count) return;
  enable_moves(m);
  // The neighbours' moves are retried too, because briggs_test no longer counts m against them.
  if (const Tsuperregisterworklist* adj = info.adjacency)
    for (std::uint32_t i = 0; i < adj->length; ++i)
      if (is_adjacent_node(adj->buffer[i])) enable_moves(adj->buffer[i]);
  // A register of high degree that is still in the graph has to be in the spill list; not finding
  // it there means that the work lists and the degrees disagree.
  if (!spill_worklist.remove(m)) report_internal_error(200310145);
  if (is_move_related(m))
    freeze_worklist.add(m);
  else
    simplify_worklist.add(m);
}

// Called once a move of u has been settled. If u then has no open move left and a low degree, it
// must have been waiting in the freeze list and can now be simplified.
void trgobj::add_to_worklist(TSuperRegister u) {
  if (!is_virtual(u) || is_move_related(u) || reginfo[u].degree >= usable_count) return;
  if (!freeze_worklist.remove(u)) report_internal_error(200308161);
  simplify_worklist.add(u);
}

// A neighbour t does no harm to the merge if it is a processor register, is sure of a colour
// because of its low degree, or conflicts with r already.
bool trgobj::ok_for_coalescing(TSuperRegister t, TSuperRegister r) const {
  return !is_virtual(t) || reginfo[t].degree < usable_count || interfere(t, r);
}

// Looks only at the neighbours of v, which suits a processor register u, as that has no adjacency
// list of its own.
bool trgobj::george_test(TSuperRegister u, TSuperRegister v) const {
  const Tsuperregisterworklist* adj = reginfo[v].adjacency;
  if (adj == nullptr) return true;
  for (std::uint32_t i = 0; i < adj->length; ++i) {
    TSuperRegister t = adj->buffer[i];
    if (is_adjacent_node(t) && !ok_for_coalescing(t, u)) return false;
  }
  return true;
}

// The merged register is sure of a colour if fewer than usable_count of its neighbours have a high
// degree. With 4 colours, high-degree neighbours a and b of u and b and c of v give 3, so the
// merge is allowed.
bool trgobj::briggs_test(TSuperRegister u, TSuperRegister v) const {
  std::uint32_t k = 0;
  std::vector<TSuperRegister> counted;
  auto count_of = [&](TSuperRegister n) {
    const Tsuperregisterworklist* adj = reginfo[n].adjacency;
    if (adj == nullptr) return;
    for (std::uint32_t i = 0; i < adj->length; ++i) {
      TSuperRegister t = adj->buffer[i];
      if (!is_adjacent_node(t) || reginfo[t].degree < usable_count) continue;
      // A common neighbour of u and v is one neighbour after the merge, so it is counted once.
      if (std::find(counted.begin(), counted.end(), t) != counted.end()) continue;
      counted.push_back(t);
      ++k;
    }
  };
  count_of(u);
  count_of(v);
  return k < usable_count;
}

void trgobj::simplify() {
  TSuperRegister n = simplify_worklist.take_first();
  select_stack.add(n);
  // From here on the register counts as removed. The flag has to be set before the neighbours'
  // degrees are lowered, so that they no longer see it as adjacent.
  reginfo[n].flags.include(ri_selected);
  if (const Tsuperregisterworklist* adj = reginfo[n].adjacency)
    for (std::uint32_t i = 0; i < adj->length; ++i) {
      TSuperRegister t = adj->buffer[i];
      if (is_virtual(t) && is_adjacent_node(t)) decrement_degree(t);
    }
}

void trgobj::coalesce() {
  auto move = static_cast<Tmoveins*>(worklist_moves->first);
  TSuperRegister x = get_alias(move->move_source);
  TSuperRegister y = get_alias(move->move_destination);
  TSuperRegister u = x;
  TSuperRegister v = y;
  // u is the register that survives. A processor register is put there, so that v can only be one
  // if both ends are.
  if (!is_virtual(y)) {
    u = y;
    v = x;
  }
  if (u == v) {
    // The move is shifted first in each branch, because add_to_worklist would otherwise still find
    // it open and leave the register waiting.
    shift_move(move, ms_coalesced_moves, true);
    add_to_worklist(u);
  } else if (!is_virtual(v) || interfere(u, v)) {
    // An edge between the ends never goes away during the pass, so this move is given up for good.
    shift_move(move, ms_constrained_moves, true);
    add_to_worklist(u);
    add_to_worklist(v);
  } else if (((!is_virtual(u) && george_test(u, v)) || briggs_test(u, v)) &&
             (is_virtual(u) || usable_set.contains(static_cast<std::uint8_t>(u)))) {
    shift_move(move, ms_coalesced_moves, true);
    combine(u, v);
    add_to_worklist(u);
  } else {
    // The merge is not certain to be harmless yet. The move waits here until enable_moves queues
    // it again.
    shift_move(move, ms_active_moves, true);
  }
}

void trgobj::combine(TSuperRegister u, TSuperRegister v) {
  // A register of low degree with an open move waits in the freeze list, one of high degree in the
  // spill list, so v is removed from whichever holds it.
  if (!freeze_worklist.remove(v)) spill_worklist.remove(v);
  coalesced_nodes.add(v);
  reginfo[v].flags.include(ri_coalesced);
  reginfo[v].alias = u;
  // The moves of v join those of u.
  if (Tmovelist* vm = reginfo[v].move_list) {
    Tmovelist*& um = reginfo[u].move_list;
    if (um != nullptr && um->header.count >= 2 &&
        8ull * (um->header.count - um->header.sorted_upto) > um->header.count) {
      // The list is sorted again only when more than an eighth of it lies behind the sorted part.
      // With 100 moves sorted up to index 90, 8 * 10 = 80 is not above 100, and the tail is
      // searched one by one instead.
      std::sort(um->data, um->data + um->header.count, std::less<Tmoveins*>());
      um->header.sorted_upto = um->header.count - 1;
    }
    for (std::uint32_t i = 0; i < vm->header.count; ++i) {
      Tmoveins* m = vm->data[i];
      bool found = false;
      if (um != nullptr && um->header.count > 0) {
        std::uint32_t upto = std::min(um->header.sorted_upto, um->header.count - 1);
        found = std::binary_search(um->data, um->data + upto + 1, m, std::less<Tmoveins*>());
        for (std::uint32_t j = upto + 1; !found && j < um->header.count; ++j) found = um->data[j] == m;
      }
      if (!found) add_move_to_register(u, m);
    }
  }
  // Moves of v that waited are tried again, since they now concern the merged register with its
  // different neighbours.
  enable_moves(v);
  if (Tsuperregisterworklist* adj = reginfo[v].adjacency)
    for (std::uint32_t i = 0; i < adj->length; ++i) {
      TSuperRegister t = adj->buffer[i];
      if (reginfo[t].flags.contains(ri_coalesced)) continue;
      // A selected neighbour has left the graph, but assign_colours reads u's adjacency list, so
      // the edge must exist for it as well.
      bool selected = reginfo[t].flags.contains(ri_selected);
      if (!interfere(t, u) || selected) {
        bool was_edge = interfere(t, u);
        add_edge(t, u);
        // t has lost v and gained u, so its degree stays the same; only u gains a neighbour, and
        // only if t is still in the graph.
        if (!was_edge && is_virtual(u) && !selected)
          reginfo[u].degree = static_cast<TSuperRegister>(reginfo[u].degree + 1);
      } else if (is_virtual(t)) {
        // t was a neighbour of both and now has one register where it had two.
        decrement_degree(t);
      }
    }
  // The added neighbours can lift u to a high degree: with 8 colours, 6 neighbours and 3 new ones
  // make 9, and u becomes a spill candidate.
  if (is_virtual(u) && reginfo[u].degree >= usable_count && freeze_worklist.remove(u)) spill_worklist.add(u);
}

void trgobj::freeze_moves(TSuperRegister u) {
  Tmovelist* ml = reginfo[u].move_list;
  if (ml == nullptr) return;
  for (std::uint32_t i = 0; i < ml->header.count; ++i) {
    Tmoveins* m = ml->data[i];
    if (m->move_set != ms_worklist_moves && m->move_set != ms_active_moves) continue;
    TSuperRegister x = get_alias(m->move_source);
    TSuperRegister y = get_alias(m->move_destination);
    // v is the other end of the move, seen through its merges.
    TSuperRegister v = y == get_alias(u) ? x : y;
    shift_move(m, ms_frozen_moves, true);
    // Giving up this move may have been all that held the other end back. The removal from the
    // freeze list also guards against entering a register twice.
    if (is_virtual(v) && !is_move_related(v) && reginfo[v].degree < usable_count && freeze_worklist.remove(v))
      simplify_worklist.add(v);
  }
}

// Gives up the moves of one register of low degree so that simplifying can go on. It is taken off
// the freeze list first, so freeze_moves cannot enter it a second time.
void trgobj::freeze() {
  TSuperRegister u = freeze_worklist.take_first();
  simplify_worklist.add(u);
  freeze_moves(u);
}

// Prefers the register with the longest adjacency list and, among equals, the lightest. Of lengths
// 12, 15 and 15 with weights 50, 90 and 20 it takes the third. This only names a candidate: the
// register goes on the stack like any other and is spilled only if assign_colours finds no colour
// for it.
void trgobj::select_spill() {
  std::uint32_t chosen = 0;
  std::uint32_t best_length = 0;
  std::int32_t best_weight = 0;
  bool found = false;
  for (std::uint32_t i = 0; i < spill_worklist.length; ++i) {
    const Treginfo& info = reginfo[spill_worklist.buffer[i]];
    if (info.adjacency == nullptr) continue;
    // The length also counts neighbours that have already left the graph, so it can be larger than
    // the current degree.
    std::uint32_t length = info.adjacency->length;
    if (!found || length > best_length || (length == best_length && info.weight < best_weight)) {
      chosen = i;
      best_length = length;
      best_weight = info.weight;
      found = true;
    }
  }
  TSuperRegister n = spill_worklist.buffer[chosen];
  spill_worklist.delete_at(chosen);
  simplify_worklist.add(n);
  freeze_moves(n);
}

void trgobj::assign_colours() {
  spilled_nodes.clear();
  coloured_.assign(next_virtual, false);
  // Each register starts with its own number as its colour. Processor registers thereby have their
  // final one, and a register that gets none can be recognised by its unchanged virtual number.
  for (std::uint32_t n = 0; n < next_virtual; ++n) reginfo[n].colour = static_cast<TSuperRegister>(n);
  for (std::uint32_t n = 0; n < first_virtual; ++n) coloured_[n] = true;
  const bool forbid_stack_pointer = register_type == R_INTREGISTER;
  const TSuperRegister stack_pointer = superregister_of(NR_STACK_POINTER_REG);
  static_assert(highest_cpu_superregister < 64, "colours are kept in a 64-bit mask");
  while (select_stack.length > 0) {
    // Registers come back in the reverse of their removal, so one that was simplified at low
    // degree meets fewer coloured neighbours than there are colours.
    TSuperRegister n = select_stack.buffer[--select_stack.length];
    std::uint64_t forbidden = 0;
    // This holds even if the stack pointer is among the usable registers.
    if (forbid_stack_pointer) forbidden |= std::uint64_t{1} << stack_pointer;
    if (const Tsuperregisterworklist* adj = reginfo[n].adjacency)
      for (std::uint32_t i = 0; i < adj->length; ++i) {
        TSuperRegister a = get_alias(adj->buffer[i]);
        // A neighbour without a colour yet forbids nothing; it comes later and will see the colour
        // of n. The comparison with 64 keeps the shift inside the mask.
        if (coloured_[a] && reginfo[a].colour < 64) forbidden |= std::uint64_t{1} << reginfo[a].colour;
      }
    bool done = false;
    for (std::uint32_t i = 0; i < usable_count; ++i) {
      // The order of usable_registers is the order of preference. With 0, 1 and 2 usable and
      // neighbours coloured 0 and 2, n gets 1.
      TSuperRegister c = usable_registers[i];
      if ((forbidden >> c) & 1u) continue;
      reginfo[n].colour = c;
      coloured_[n] = true;
      done = true;
      break;
    }
    if (!done) spilled_nodes.add(n);
  }
  // Merged registers were never on the stack. They are served last, when the register they ended
  // up in has its final colour.
  for (std::uint32_t i = 0; i < coalesced_nodes.length; ++i) {
    TSuperRegister n = coalesced_nodes.buffer[i];
    reginfo[n].colour = reginfo[get_alias(n)].colour;
  }
}

void trgobj::run_colouring_pass() {
  simplify_worklist.clear();
  freeze_worklist.clear();
  spill_worklist.clear();
  for (std::uint32_t n = first_virtual; n < next_virtual; ++n) {
    Treginfo& info = reginfo[n];
    // Degrees are taken afresh from the lists in each pass, because the last pass lowered them and
    // spill code may have added edges.
    info.degree = static_cast<TSuperRegister>(info.adjacency == nullptr ? 0 : info.adjacency->length);
    // A register merged earlier stays merged and enters no work list; it follows its alias.
    if (info.flags.contains(ri_coalesced)) continue;
    if (info.degree >= usable_count)
      spill_worklist.add(static_cast<TSuperRegister>(n));
    else if (is_move_related(static_cast<TSuperRegister>(n)))
      freeze_worklist.add(static_cast<TSuperRegister>(n));
    else
      simplify_worklist.add(static_cast<TSuperRegister>(n));
  }
  // Registers with few neighbours are simplified first, go to the bottom of the stack and are
  // coloured last.
  rg_sort_by_adjacency(simplify_worklist, reginfo);
  free_move_lists();
  active_moves = create<TLinkedList>();
  frozen_moves = create<TLinkedList>();
  coalesced_moves = create<TLinkedList>();
  constrained_moves = create<TLinkedList>();
  select_stack.clear();
  while (simplify_worklist.length > 0 || freeze_worklist.length > 0 || spill_worklist.length > 0 ||
         !worklist_moves->is_empty()) {
    // The order of the branches matters: moves are tried only when nothing can be simplified,
    // moves are given up only when none is left to try, and a spill candidate is chosen as the
    // last resort.
    if (simplify_worklist.length > 0)
      simplify();
    else if (!worklist_moves->is_empty())
      coalesce();
    else if (freeze_worklist.length > 0)
      freeze();
    else
      select_spill();
  }
  assign_colours();
  // A move left unresolved stays out of the next passes' coalescing: it
  // counts as frozen, so that no later step looks for it in a list of this
  // pass.
  for (TLinkedList* moves : {worklist_moves, active_moves})
    for (TLinkedListItem* m = moves->first; m != nullptr; m = m->next)
      static_cast<Tmoveins*>(m)->move_set = ms_frozen_moves;
  // The registers' move lists still point to these moves, so they are handed to processed_moves,
  // which outlives the pass, before the lists of the pass are freed.
  processed_moves->append_list(*worklist_moves);
  processed_moves->append_list(*active_moves);
  processed_moves->append_list(*frozen_moves);
  processed_moves->append_list(*coalesced_moves);
  processed_moves->append_list(*constrained_moves);
  free_move_lists();
}

}  // namespace qxc
