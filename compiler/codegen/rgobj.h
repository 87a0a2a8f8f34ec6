// The register allocator: one object per register type maps a routine's
// virtual registers onto processor registers by graph colouring with
// iterated coalescing of moves, spills what finds no colour into frame
// temporaries, and finally rewrites the instruction list with the colours.
//
// `trgobj`, the register allocator of one register type: virtual register
// numbers, processor-register claims, live ranges from the instruction hook
// and allocation markers (forward and backward recording), the sparse
// interference bitmap `Tinterferencebitmap` (its 8 KiB blocks kept per thread
// for the next routine, cleared), and `was_spilled`, which tells the debug
// information the registers the last allocation spilled; the class reference
// `spill_instruction_class` through which it makes the processor's spill
// loads and stores, moves and move lists (`note_move_ends`: the graph leaves
// out the edge between a move's ends where the move is what their live spans
// overlap in, so that coalescing can join them), the colouring with iterated
// coalescing, freezing and spill selection (`rgobj.cpp`); spilling into
// `tt_noreuse` temporaries with load and store temporaries per instruction,
// slot sharing of move-joined spills at `cs_opt_level3`, and the final
// translation that drops moves onto the same register, reduces the markers
// and turns variable locations into comments (`rgobj_spill.cpp`); the class
// reference `spill_instruction_class` through which it makes the processor's
// spill loads and stores.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"
#include "driver/classes/cclasses.h"
#include "driver/enumset.h"
#include "driver/pasbase.h"

namespace qxc {

class TAsmList;

// ---------------------------------------------------------------------------
// The processor's spill instructions, reached through one class reference:
// the back end installs its record at start-up (`rgobj_spill_instructions`
// of each processor).

struct tspill_instruction_class {
  // The instruction that reloads `r` from the temporary at `ref`.
  tai_cpu_abstract* (*create_spill_load)(const treference& ref, TRegister r);
  // The instruction that stores `r` into the temporary at `ref`.
  tai_cpu_abstract* (*create_spill_store)(TRegister r, const treference& ref);
};
// Nil until a back end installs its record; spilling without one is
// internal error 2026122881.
extern const tspill_instruction_class* spill_instruction_class;

// ---------------------------------------------------------------------------
// Per-register data.

enum Treginfoflag : std::uint8_t { ri_coalesced, ri_selected };
using Treginfoflagset = enumset<Treginfoflag, 1>;

enum Tmoveset : std::uint8_t {
  ms_coalesced_moves,
  ms_constrained_moves,
  ms_frozen_moves,
  ms_worklist_moves,
  ms_active_moves
};

// One move instruction between two registers of the allocator's type.
class Tmoveins : public TLinkedListItem {
  QXC_CLASS(Tmoveins, TLinkedListItem)

  Tmoveins() = default;

  Tmoveset move_set = ms_worklist_moves;
  TSuperRegister move_source = 0;
  TSuperRegister move_destination = 0;
};

struct Tmovelistheader {
  std::uint32_t count;
  std::uint32_t capacity;
  std::uint32_t sorted_upto;  // entries 0 to sorted_upto are sorted by address
};

// The moves a register takes part in: 16 entries at first, doubled when full.
struct Tmovelist {
  Tmovelistheader header;
  Tmoveins** data;  // header.capacity entries, malloc'd
};

// A sparse bit matrix over pairs of super-register numbers: 256 x 256 bit
// blocks allocated on first write; reads outside the allocated area are false.
class Tinterferencebitmap : public TObject {
  QXC_CLASS(Tinterferencebitmap, TObject)

  Tinterferencebitmap();
  ~Tinterferencebitmap() override;
  Tinterferencebitmap(const Tinterferencebitmap&) = delete;
  Tinterferencebitmap& operator=(const Tinterferencebitmap&) = delete;

  bool get_bit(TSuperRegister u, TSuperRegister v) const;
  void set_bit(TSuperRegister u, TSuperRegister v);
  void clear_bit(TSuperRegister u, TSuperRegister v);

  std::uint8_t max_row_block = 1;     // row blocks allocated, minus one
  std::uint8_t max_column_block = 0;  // highest column block written

 private:
  using block = std::uint8_t[8192];
  // (max_row_block + 1) * 256 block pointers: row block r, column block c at r * 256 + c.
  block** first_level_;
};

struct Treginfo {
  tai* live_start;
  tai* live_end;
  TSubRegister subregister;
  TSuperRegister alias;
  TSuperRegister colour;
  Tmovelist* move_list;
  Tsuperregisterworklist* adjacency;
  TSuperRegister degree;
  Treginfoflagset flags;
  std::int32_t weight;
};

// The temporary and the saved interference row of a spilled register.
struct tspillinfo {
  treference spill_location;
  bool spilled;
  Tinterferencebitmap* saved_interference;  // row 0: the row when it was spilled
};

// One register that an instruction being rewritten uses.
struct tspillreginfo {
  TSubRegisterSet constraints;
  TSuperRegister spilled_register;  // 0xFFFF when the entry is free
  TRegister load_register;          // TRegister(-1) when none
  TRegister store_register;         // TRegister(-1) when none
  bool is_read;
  bool is_written;
  bool must_be_spilled;
};

struct tspillregsinfo {
  std::int32_t entry_count;
  tspillreginfo entries[4];
};

using Tspill_temp_list = std::vector<treference>;

enum TRADirection : std::uint8_t { rad_forward, rad_backwards, rad_backwards_reinit };

// ---------------------------------------------------------------------------
// The allocator of one register type.

class trgobj : public TObject {
  QXC_CLASS(trgobj, TObject)

  // `usable` holds the colours in preference order, `last_usable` the index
  // of its last entry (-1: internal error 200210181).
  trgobj(TRegisterType type, TSubRegister default_sub, const TSuperRegister* usable, std::int32_t last_usable,
         TSuperRegister first_virtual_number, const tcpuregisterset& reserved);
  ~trgobj() override;
  trgobj(const trgobj&) = delete;
  trgobj& operator=(const trgobj&) = delete;

  // The virtual operations, in slot order.
  virtual TRegister new_virtual_register(TAsmList* list, TSubRegister sub);
  virtual void reserve_cpu_register(TAsmList* list, TRegister r);
  virtual void release_cpu_register(TAsmList* list, TRegister r);
  virtual void reserve_cpu_register_set(TAsmList* list, const tcpuregisterset& set);
  virtual void release_cpu_register_set(TAsmList* list, const tcpuregisterset& set);
  virtual bool is_in_use() const;
  virtual void allocate_registers(TAsmList* list, tai* head);
  virtual void note_instruction_register_conflicts(tai* item) { (void)item; }
  virtual void constrain_new_register(TRegister r) { (void)r; }
  virtual TSubRegister spill_subregister(TRegister r) const;
  virtual bool try_spill_operand_in_place(tai_cpu_abstract* instruction, tspillreginfo& entry) const;
  virtual void insert_spill_load(TAsmList* list, tai* position, const treference& spill_temp, TRegister temp_register,
                                 TSuperRegister spilled);
  virtual void insert_spill_store(TAsmList* list, tai* position, const treference& spill_temp,
                                  TRegister temp_register, TSuperRegister spilled);
  virtual bool note_spilled_operand_use(tspillregsinfo& info, const tsuperregisterset& spilled_set,
                                        tai_cpu_abstract* instruction, int n);
  virtual void substitute_spilled_operand(const tspillregsinfo& info, tai_cpu_abstract* instruction, int n);
  virtual bool spill_instruction_registers(TAsmList* list, tai_cpu_abstract* instruction,
                                           const tsuperregisterset& spilled_set, const Tspill_temp_list& temps);
  virtual void run_colouring_pass();
  virtual void reserve_spill_temp(TAsmList* list, Tspill_temp_list& temps, TSuperRegister n);
  virtual bool spill_registers_in_list(TAsmList* list, tai* head);

  // A new register whose sub-register is the highest of the set, live from
  // here with every register in `live_registers`.
  TRegister new_register_for_subregister_set(TAsmList* list, const TSubRegisterSet& subs);
  // Called for every register operand of an instruction (through the
  // instruction hook of the low-level code generator).
  void record_register_use(tai_cpu_abstract* instruction, TRegister r, std::int32_t weight);
  void set_scan_direction(TRADirection direction);
  // Notes a move between two registers of this type (operand 1 to operand 0).
  void record_move(tai_cpu_abstract* instruction);
  // Internal error 200602021 for a register of another type.
  void translate_register(TRegister& r) const;
  void merge_register_into(TSuperRegister target, TSuperRegister n);
  // The final rewrite of the list with the colours.
  void translate_registers(TAsmList* list);

  // Queries of the state, for the low-level code generator and its tests.
  bool interfere(TSuperRegister u, TSuperRegister v) const;
  TSuperRegister get_alias(TSuperRegister n) const;
  const Treginfo& info_of(TSuperRegister n) const { return reginfo[n]; }
  // Whether the last allocation spilled the register: its colour then names
  // no register that holds its value.
  bool was_spilled(TSuperRegister n) const { return n < spilled_in_allocation_.size() && spilled_in_allocation_[n]; }

  tcpuregisterset reserved_set;
  tcpuregisterset used_in_routine;
  // The callee-saved registers the routine's save code has dealt with.
  tcpuregisterset preserved_by_routine;
  bool separate_spill_registers = false;
  std::uint16_t reginfo_capacity = 0;
  std::uint16_t reginfo_growth = 16;
  std::uint16_t next_virtual;
  TRegisterType register_type;
  TSubRegister default_subregister;
  Tsuperregisterworklist live_registers;
  Tsuperregisterworklist spilled_nodes;
  std::vector<Treginfo> reginfo;
  bool backward_scan = false;
  std::uint16_t first_virtual;
  std::uint16_t usable_count;
  TSuperRegister usable_registers[32];
  tcpuregisterset usable_set;
  Tinterferencebitmap* interference = nullptr;
  Tsuperregisterworklist simplify_worklist;
  Tsuperregisterworklist freeze_worklist;
  Tsuperregisterworklist spill_worklist;
  Tsuperregisterworklist coalesced_nodes;
  Tsuperregisterworklist select_stack;
  TLinkedList* worklist_moves;
  TLinkedList* active_moves = nullptr;
  TLinkedList* frozen_moves = nullptr;
  TLinkedList* coalesced_moves = nullptr;
  TLinkedList* constrained_moves = nullptr;
  TLinkedList* processed_moves;
  tbitset* seen_backwards = nullptr;
  tbitset* end_open_backwards = nullptr;
  bool marked_used = false;
  bool cpu_registers_claimed = false;
  std::vector<tspillinfo> spill_info;

 protected:
  void add_edge(TSuperRegister u, TSuperRegister v);
  // Links the allocation markers around the live range of virtual register n.
  void insert_live_range_markers(TAsmList* list, TSuperRegister n);

 private:
  TSuperRegister take_next_number();
  bool is_virtual(TSuperRegister n) const { return n >= first_virtual; }
  bool is_move_related(TSuperRegister n) const;
  TLinkedList* move_list_of(Tmoveset set) const;
  void shift_move(Tmoveins* move, Tmoveset to, bool at_front);
  void add_move_to_register(TSuperRegister n, Tmoveins* move);
  void build_graph(TAsmList* list);
  void decrement_degree(TSuperRegister m);
  void add_to_worklist(TSuperRegister u);
  bool ok_for_coalescing(TSuperRegister t, TSuperRegister r) const;
  bool george_test(TSuperRegister u, TSuperRegister v) const;
  bool briggs_test(TSuperRegister u, TSuperRegister v) const;
  bool is_adjacent_node(TSuperRegister t) const;
  void simplify();
  void coalesce();
  void combine(TSuperRegister u, TSuperRegister v);
  void freeze();
  void freeze_moves(TSuperRegister u);
  void select_spill();
  void assign_colours();
  void enable_moves(TSuperRegister n);
  void remove_from_graph(TSuperRegister g);
  bool may_share_slot_of(TSuperRegister g, TSuperRegister holder_owner) const;
  void give_colour(TRegister& r) const;
  void translate_instruction(TAsmList* list, tai_cpu_abstract* instruction);
  void translate_marker(TAsmList* list, tai_regalloc* marker);
  void translate_location(TAsmList* list, tai_varloc* varloc);
  void save_interference_row(TSuperRegister g);
  bool borrow_partner_slot(Tspill_temp_list& temps, TSuperRegister g);
  bool rewrite_spilled_uses(TAsmList* list, tai* head, const tsuperregisterset& spilled_set,
                            const Tspill_temp_list& temps);
  static void reset_spill_entries(tspillregsinfo& info);
  tai* enter_released_registers(tai_cpu_abstract* instruction, Tsuperregisterworklist& released);
  void choose_separate_temporaries(const tspillregsinfo& info, tai_cpu_abstract* instruction,
                                   bool separate[4]) const;
  std::int32_t temporary_weight(const tspillreginfo& entry) const;
  void insert_spill_loads(TAsmList* list, tai_cpu_abstract* instruction, tai* position, tspillregsinfo& info,
                          const bool separate[4], const Tspill_temp_list& temps);
  void insert_spill_stores(TAsmList* list, tai_cpu_abstract* instruction, tspillregsinfo& info,
                           const bool separate[4], const Tspill_temp_list& temps);
  void record_spill_register(tspillregsinfo& info, const tsuperregisterset& spilled_set, TRegister r,
                             topertype access, bool& uses_spilled);
  void substitute_register(const tspillregsinfo& info, TRegister& r, topertype access) const;
  void free_move_lists();
  void note_move_ends(TAsmList* list);
  bool move_end_exempts(const tai_regalloc* marker, TSuperRegister n, TSuperRegister m) const;
  void forget_move_end_marker(const tai_regalloc* marker);
  void join_move_ends(TAsmList* list);

  std::vector<bool> coloured_;
  // Moves whose ends need not interfere (note_move_ends): for a virtual
  // register s that dies in a move into r, r (0xFFFF for none) and the two
  // allocation markers at which the graph leaves out the edge between them.
  std::vector<TSuperRegister> move_end_partner_;
  std::vector<const tai*> move_end_markers_;
  // For r, the s whose allocation marker of r is noted (0xFFFF for none).
  std::vector<TSuperRegister> move_end_owner_;
  std::vector<bool> spilled_in_allocation_;
  // For each spilled register the register that reserved its temporary, and
  // for each reserving register every register holding that temporary.
  std::vector<TSuperRegister> slot_owner_;
  std::unordered_map<TSuperRegister, std::vector<TSuperRegister>> slot_holders_;
};

}  // namespace qxc
