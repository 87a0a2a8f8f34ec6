// The register allocator: spilling registers that found no colour into frame
// temporaries, and the final translation of the list with the colours.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "symbols/symtype.h"

namespace qxc {

namespace {

// Moves registers that found no colour into frame temporaries and, once colouring has succeeded,
// writes the colours into the instruction list. Spilling starts at spill_registers_in_list, which
// takes the spilled registers out of the interference graph, gives them temporaries and walks the
// list, so that an instruction naming one gets short-lived registers instead, loaded before it and
// stored after it. The walk keeps live_registers in step with the allocation markers, because the
// new registers must conflict with what is live around them. translate_registers is the separate
// last pass and stops with an internal error on an operand that still has no colour.
constexpr TRegister rg_spill_no_register = 0xFFFFFFFFu;

// Bytes of a register of the sub-register.
std::int32_t rg_spill_subregister_size(TSubRegister sub) {
  switch (sub) {
    case R_SUBL:
    case R_SUBH: return 1;
    case R_SUBW: return 2;
    case R_SUBD:
    case R_SUBFS:
    case R_SUBMMS: return 4;
    case R_SUBQ:
    case R_SUBFD:
    case R_SUBMMD: return 8;
    case R_SUBFQ:
    case R_SUBMMWHOLE:
    case R_SUBMMX: return 16;
    case R_SUBMMY: return 32;
    case R_SUBMMZ: return 64;
    // Sub-registers not listed above count as a full machine word. reserve_spill_temp uses the
    // result both as the size and as the alignment of a slot.
    default: return build_word_size;
  }
}

// Both list walks set current_file_position to the position of each instruction they visit, so it
// is put back to the exit of the routine afterwards. Without a current procinfo it stays where the
// walk left it.
void rg_spill_restore_position() {
  if (current_procinfo != nullptr) current_file_position = current_procinfo->exit_position;
}

// A null position stands for the place before the first item, which is what
// enter_released_registers returns when only markers precede the instruction.
void rg_spill_link_after(TAsmList* list, tai* item, tai* position) {
  if (position == nullptr)
    list->prepend_item(item);
  else
    list->link_after(item, position);
}

// The item is gone after this call, so a caller that walks the list has to fetch its next pointer
// beforehand.
void rg_spill_remove_item(TAsmList* list, tai* item) {
  list->unlink_item(item);
  free_object(item);
}

}  // namespace

// The argument is ignored here: every register is treated as having the default sub-register,
// which then decides both the slot size and the constraints on the temporaries.
TSubRegister trgobj::spill_subregister(TRegister) const { return default_subregister; }

// False means that nothing was changed and the register still needs a load or store around the
// instruction.
bool trgobj::try_spill_operand_in_place(tai_cpu_abstract*, tspillreginfo&) const { return false; }

// ---------------------------------------------------------------------------
// Spill instructions.

void trgobj::insert_spill_load(TAsmList* list, tai* position, const treference& spill_temp, TRegister temp_register,
                               TSuperRegister) {
  if (spill_instruction_class == nullptr) report_internal_error(2026122881);
  tai_cpu_abstract* load = spill_instruction_class->create_spill_load(spill_temp, temp_register);
  // The use is normally told through the instruction hook.
  if (reginfo[superregister_of(temp_register)].live_start == nullptr) record_register_use(load, temp_register, 1);
  // The conflicts are taken from live_registers as it stands now, so the caller must have brought
  // the set up to date for this point of the list.
  note_instruction_register_conflicts(load);
  rg_spill_link_after(list, load, position);
}

void trgobj::insert_spill_store(TAsmList* list, tai* position, const treference& spill_temp,
                                TRegister temp_register, TSuperRegister) {
  if (spill_instruction_class == nullptr) report_internal_error(2026122881);
  tai_cpu_abstract* store = spill_instruction_class->create_spill_store(temp_register, spill_temp);
  // A store is the last use of its temporary, so live_end shows whether this use has been recorded
  // already. The load tests live_start instead, because it is the first use.
  if (reginfo[superregister_of(temp_register)].live_end != store) record_register_use(store, temp_register, 1);
  note_instruction_register_conflicts(store);
  rg_spill_link_after(list, store, position);
}

void trgobj::reserve_spill_temp(TAsmList* list, Tspill_temp_list& temps, TSuperRegister n) {
  if (current_tg == nullptr) report_internal_error(2026122887);
  std::int32_t size =
      rg_spill_subregister_size(spill_subregister(make_register(register_type, n, reginfo[n].subregister)));
  // Integer and address registers never get less than a machine word: with 8-byte words an R_SUBL
  // register has size 1 here and still receives an 8-byte slot aligned to 8. Other register types
  // keep their own size.
  if ((register_type == R_INTREGISTER || register_type == R_ADDRESSREGISTER) && size < build_word_size)
    size = build_word_size;
  // tt_noreuse makes the generator skip its free list and extend the frame. The slot is needed
  // from the list head on, and a slot that is free by now may still be used by instructions in the
  // middle of the list.
  current_tg->allocate_temp(list, size, size, tt_noreuse, temps[n]);
}

// ---------------------------------------------------------------------------
// Which registers an instruction uses.

void trgobj::record_spill_register(tspillregsinfo& info, const tsuperregisterset& spilled_set, TRegister r,
                                   topertype access, bool& uses_spilled) {
  // Coalesced registers are folded into the one that represents them, so two names for the same
  // register share one entry, one slot and one temporary.
  TSuperRegister n = get_alias(superregister_of(r));
  tspillreginfo* entry = nullptr;
  for (std::int32_t i = 0; i < info.entry_count; ++i)
    if (info.entries[i].spilled_register == n) entry = &info.entries[i];
  if (entry == nullptr) {
    // An entry is taken by every different register of this type, spilled or not, so four is the
    // limit for the whole instruction. The separate[4] arrays rely on the same limit.
    if (info.entry_count == 4) report_internal_error(2003120301);
    entry = &info.entries[info.entry_count++];
    entry->spilled_register = n;
  }
  // The constraints of all operands naming the register are gathered, because the one temporary
  // chosen later has to suit each of them.
  entry->constraints.include(spill_subregister(r));
  if (!superregister_set_contains(spilled_set, n)) return;
  entry->must_be_spilled = true;
  // The flags add up over the operands: a register read by one operand and written by another ends
  // with both set, and so gets a load and a store.
  if (access == operand_read || access == operand_readwrite) entry->is_read = true;
  if (access == operand_write || access == operand_readwrite) entry->is_written = true;
  uses_spilled = true;
}

bool trgobj::note_spilled_operand_use(tspillregsinfo& info, const tsuperregisterset& spilled_set,
                                      tai_cpu_abstract* instruction, int n) {
  bool uses_spilled = false;
  const toper& operand = *instruction->operands[n];
  if (operand.operand_type == top_reg) {
    if (register_type_of(operand.reg) == register_type)
      record_spill_register(info, spilled_set, operand.reg, instruction->get_operand_access_type(n), uses_spilled);
  } else if (operand.operand_type == top_ref &&
             (register_type == R_INTREGISTER || register_type == R_ADDRESSREGISTER)) {
    // Only the integer and address allocators look inside references, since base and index are
    // registers of those types. Zero means that the reference has no such register.
    for (TRegister r : {operand.ref->base, operand.ref->index})
      if (r != 0 && register_type_of(r) == register_type)
        record_spill_register(info, spilled_set, r, instruction->get_reference_register_access_type(n, r),
                              uses_spilled);
  }
  return uses_spilled;
}

void trgobj::substitute_register(const tspillregsinfo& info, TRegister& r, topertype access) const {
  TSuperRegister n = get_alias(superregister_of(r));
  for (std::int32_t i = 0; i < info.entry_count; ++i) {
    const tspillreginfo& entry = info.entries[i];
    if (!entry.must_be_spilled || entry.spilled_register != n) continue;
    // With separate registers, anything but a plain read names the store register. In all other
    // cases the load register is right even for a pure write, because insert_spill_stores copies
    // the store register into load_register when nothing is read.
    TRegister temp = separate_spill_registers && access != operand_read ? entry.store_register : entry.load_register;
    // Only the register number changes. The type and the sub-register of the operand stay, so an
    // access to the low byte remains one.
    set_superregister(r, superregister_of(temp));
    return;
  }
}

void trgobj::substitute_spilled_operand(const tspillregsinfo& info, tai_cpu_abstract* instruction, int n) {
  toper& operand = *instruction->operands[n];
  if (operand.operand_type == top_reg) {
    if (register_type_of(operand.reg) == register_type)
      substitute_register(info, operand.reg, instruction->get_operand_access_type(n));
  } else if (operand.operand_type == top_ref &&
             (register_type == R_INTREGISTER || register_type == R_ADDRESSREGISTER)) {
    treference& ref = *operand.ref;
    // The access type is asked with the register as the instruction holds it.
    if (ref.base != 0 && register_type_of(ref.base) == register_type)
      substitute_register(info, ref.base, instruction->get_reference_register_access_type(n, ref.base));
    if (ref.index != 0 && register_type_of(ref.index) == register_type)
      substitute_register(info, ref.index, instruction->get_reference_register_access_type(n, ref.index));
  }
}

// ---------------------------------------------------------------------------
// Rewriting one instruction.

void trgobj::reset_spill_entries(tspillregsinfo& info) {
  info.entry_count = 0;
  for (tspillreginfo& entry : info.entries) {
    entry.constraints = TSubRegisterSet();
    entry.spilled_register = 0xFFFF;
    entry.load_register = rg_spill_no_register;
    entry.store_register = rg_spill_no_register;
    entry.is_read = false;
    entry.is_written = false;
    entry.must_be_spilled = false;
  }
}

// The markers of the instruction (or of none) stay together right before
// it: the item before them, after which the loads go.  The registers that
// the instruction releases become live for the spill code; `released`
// receives those that were not live already.
tai* trgobj::enter_released_registers(tai_cpu_abstract* instruction, Tsuperregisterworklist& released) {
  // The list walk has already handled these release markers and dropped their registers from
  // live_registers, yet the instruction still reads them. For "release r40; add r41, r40" with r41
  // spilled, the load of r41's temporary goes before the release, where r40 is live. Without
  // adding r40 back, both could get the same colour and the load would destroy r40.
  auto position = static_cast<tai*>(instruction->previous);
  while (position != nullptr && position->item_kind == ait_regalloc) {
    auto marker = static_cast<tai_regalloc*>(position);
    // A marker that belongs to another instruction ends the group. Markers without an instruction
    // are passed over, so the loads land ahead of them too.
    if (marker->instruction != nullptr && marker->instruction != instruction) break;
    if (marker->instruction == instruction && marker->allocation_type == ra_dealloc &&
        register_type_of(marker->register_) == register_type &&
        live_registers.add_unique(superregister_of(marker->register_)))
      released.add(superregister_of(marker->register_));
    position = static_cast<tai*>(position->previous);
  }
  return position;
}

// With separate registers an operand that is both read and written would be
// read from the store register, which nothing loads: such an entry keeps
// one temporary for both.
void trgobj::choose_separate_temporaries(const tspillregsinfo& info, tai_cpu_abstract* instruction,
                                         bool separate[4]) const {
  for (std::int32_t i = 0; i < info.entry_count; ++i) {
    separate[i] = separate_spill_registers;
    if (!separate[i] || !info.entries[i].must_be_spilled) continue;
    for (int n = 0; n < instruction->operand_count; ++n) {
      const toper& operand = *instruction->operands[n];
      // Aliases are compared, as the entries hold the representing register while the operand may
      // still name a coalesced one.
      if (operand.operand_type == top_reg && register_type_of(operand.reg) == register_type &&
          get_alias(superregister_of(operand.reg)) == info.entries[i].spilled_register &&
          instruction->get_operand_access_type(n) == operand_readwrite)
        separate[i] = false;
    }
  }
}

std::int32_t trgobj::temporary_weight(const tspillreginfo& entry) const {
  // The temporary weighs one more than the register it replaces. The sum is formed in 64 bits, so
  // a weight already at 2147483647 is held there instead of wrapping to a negative number.
  std::int64_t w = std::int64_t{reginfo[entry.spilled_register].weight} + 1;
  return w > 2147483647 ? std::int32_t{2147483647} : static_cast<std::int32_t>(w);
}

void trgobj::insert_spill_loads(TAsmList* list, tai_cpu_abstract* instruction, tai* position,
                                tspillregsinfo& info, const bool separate[4], const Tspill_temp_list& temps) {
  // All loads are made before any temporary is ended by the second loop. The instruction needs the
  // loaded values together, so their registers have to be live at the same time and conflict with
  // each other.
  for (std::int32_t i = 0; i < info.entry_count; ++i) {
    tspillreginfo& entry = info.entries[i];
    if (!entry.must_be_spilled || !entry.is_read) continue;
    entry.load_register = new_register_for_subregister_set(list, entry.constraints);
    // Every load is linked right after the same position, so several loads stand in the list in
    // reverse order of their entries.
    insert_spill_load(list, position, temps[entry.spilled_register], entry.load_register, entry.spilled_register);
  }
  // A temporary only read ends at the instruction.
  for (std::int32_t i = 0; i < info.entry_count; ++i) {
    tspillreginfo& entry = info.entries[i];
    // A temporary that is both read and written has to survive the instruction, so its range is
    // left open until insert_spill_stores has placed the store.
    if (!entry.must_be_spilled || !entry.is_read || (entry.is_written && !separate[i])) continue;
    record_register_use(instruction, entry.load_register, temporary_weight(entry));
    // Taking the register out of the live set before the written temporaries are created lets one
    // of those use the same colour.
    live_registers.remove(superregister_of(entry.load_register));
    insert_live_range_markers(list, superregister_of(entry.load_register));
  }
}

void trgobj::insert_spill_stores(TAsmList* list, tai_cpu_abstract* instruction, tspillregsinfo& info,
                                 const bool separate[4], const Tspill_temp_list& temps) {
  for (std::int32_t i = 0; i < info.entry_count; ++i) {
    tspillreginfo& entry = info.entries[i];
    if (!entry.must_be_spilled || !entry.is_written) continue;
    // For "add r40, 1" with r40 spilled the entry is read and written by one operand: the last
    // branch reuses the loaded temporary t, giving load t, add t, store t. A register that is only
    // written gets a fresh temporary and no load.
    if (!entry.is_read || separate[i]) {
      entry.store_register = new_register_for_subregister_set(list, entry.constraints);
      if (!entry.is_read) entry.load_register = entry.store_register;
    } else {
      entry.store_register = entry.load_register;
    }
    record_register_use(instruction, entry.store_register, temporary_weight(entry));
  }
  // The stores and the markers ending their temporaries are linked behind the instruction. When it
  // was the last item, this marker makes sure that something still follows them.
  if (list->last == instruction) list->append_item(tai_marker::create_of_kind(mark_Position));
  // The stores wait until all written temporaries exist. Ending one earlier would hide it from the
  // next, and two results of the same instruction could then share a colour.
  for (std::int32_t i = 0; i < info.entry_count; ++i) {
    tspillreginfo& entry = info.entries[i];
    if (!entry.must_be_spilled || !entry.is_written) continue;
    insert_spill_store(list, instruction, temps[entry.spilled_register], entry.store_register,
                       entry.spilled_register);
    live_registers.remove(superregister_of(entry.store_register));
    insert_live_range_markers(list, superregister_of(entry.store_register));
  }
}

bool trgobj::spill_instruction_registers(TAsmList* list, tai_cpu_abstract* instruction,
                                         const tsuperregisterset& spilled_set, const Tspill_temp_list& temps) {
  tspillregsinfo info;
  reset_spill_entries(info);
  bool uses_spilled = false;
  for (int n = 0; n < instruction->operand_count; ++n)
    if (note_spilled_operand_use(info, spilled_set, instruction, n)) uses_spilled = true;
  // Nothing has been changed up to here, so an instruction without spilled registers keeps its
  // operands and leaves live_registers alone.
  if (!uses_spilled) return false;
#if defined(QXC_CPU_I386)
  // An operand rewritten to use the slot directly no longer counts as spilled, so it gets no load,
  // store or substitution. The function still returns true, because the instruction did change.
  for (std::int32_t i = 0; i < info.entry_count; ++i)
    if (info.entries[i].must_be_spilled && try_spill_operand_in_place(instruction, info.entries[i]))
      info.entries[i].must_be_spilled = false;
#endif
  // The set is altered below to describe the moments just before and just after the instruction.
  // The copy brings back the state that the walk in rewrite_spilled_uses goes on from.
  Tsuperregisterworklist saved_live;
  saved_live.copy_from(live_registers);
  Tsuperregisterworklist released;
  released.init();
  tai* position = enter_released_registers(instruction, released);
  bool separate[4] = {false, false, false, false};
  choose_separate_temporaries(info, instruction, separate);
  insert_spill_loads(list, instruction, position, info, separate, temps);
  // The registers the instruction releases are read by it and dead when it
  // writes: like the read-only temporaries they do not conflict with the
  // temporaries it writes.
  for (std::uint32_t i = 0; i < released.length; ++i) live_registers.remove(released.buffer[i]);
  released.done();
  insert_spill_stores(list, instruction, info, separate, temps);
  live_registers.done();
  // The assignment hands the buffer of the copy to live_registers. The old buffer is therefore
  // released first, and saved_live must not be released as well.
  live_registers = saved_live;
  // Substitution comes last because the load and store registers are only known once the loads and
  // stores have been made, and choosing them needs the original operands.
  for (int n = 0; n < instruction->operand_count; ++n) substitute_spilled_operand(info, instruction, n);
  // The operands now name the temporaries, so the conflicts that the instruction itself imposes
  // are recorded for those.
  note_instruction_register_conflicts(instruction);
  return true;
}

// ---------------------------------------------------------------------------
// Removing a register from the graph and choosing its temporary.

void trgobj::remove_from_graph(TSuperRegister g) {
  // The bitmap is symmetric, so both directions are cleared. The physical registers are handled
  // here by number, the other neighbours through the adjacency list below.
  for (std::uint32_t p = 0; p < first_virtual; ++p) {
    interference->clear_bit(g, static_cast<TSuperRegister>(p));
    interference->clear_bit(static_cast<TSuperRegister>(p), g);
  }
  Tsuperregisterworklist*& adj = reginfo[g].adjacency;
  if (adj == nullptr) return;
  for (std::uint32_t i = 0; i < adj->length; ++i) {
    TSuperRegister t = adj->buffer[i];
    interference->clear_bit(g, t);
    interference->clear_bit(t, g);
    Tsuperregisterworklist*& other = reginfo[t].adjacency;
    if (other == nullptr) continue;
    other->remove(g);
    // A register without neighbours has a null list, not an empty one. The sorting in
    // spill_registers_in_list reads null as zero neighbours.
    if (other->length == 0) {
      other->done();
      delete other;
      other = nullptr;
    }
  }
  adj->done();
  delete adj;
  adj = nullptr;
}

// Whether g may take the temporary reserved by `holder_owner`: only when it
// interfered with none of the registers already holding it.
bool trgobj::may_share_slot_of(TSuperRegister g, TSuperRegister holder_owner) const {
  // Every holder is checked, not just the partner that led here: g may be free of conflicts with
  // its partner and still overlap a third register kept in the same slot.
  auto it = slot_holders_.find(holder_owner);
  if (it == slot_holders_.end()) return false;
  const Tinterferencebitmap* own = spill_info[g].saved_interference;
  for (TSuperRegister h : it->second) {
    const Tinterferencebitmap* row = spill_info[h].saved_interference;
    // Both rows are asked because each was saved when its register was spilled. If h went first,
    // its removal from the graph also wiped its bit for g, so the row of g no longer shows the
    // conflict, but the row of h does.
    if ((row != nullptr && row->get_bit(0, g)) || (own != nullptr && own->get_bit(0, h))) return false;
  }
  return true;
}

bool trgobj::spill_registers_in_list(TAsmList* list, tai* head) {
  live_registers.clear();
  {
    // Ascending by the length of the adjacency, as the colouring sorts.
    std::stable_sort(spilled_nodes.buffer, spilled_nodes.buffer + spilled_nodes.length,
                     [&](TSuperRegister a, TSuperRegister b) {
                       auto len = [&](TSuperRegister n) -> std::uint32_t {
                         return reginfo[n].adjacency == nullptr ? 0 : reginfo[n].adjacency->length;
                       };
                       return len(a) < len(b);
                     });
  }
  // The graph changes below, so the marks of the last selection no longer hold for any virtual
  // register.
  for (std::uint32_t n = first_virtual; n < next_virtual; ++n) reginfo[n].flags.exclude(ri_selected);
  treference empty_reference;
  std::memset(static_cast<void*>(&empty_reference), 0, sizeof(empty_reference));
  // Indexed by register number. Only the entries of spilled registers are filled in, and these are
  // the only ones read.
  Tspill_temp_list temps(next_virtual, empty_reference);
  auto spilled_set = std::make_unique<tsuperregisterset>();
  superregister_set_fill(*spilled_set, false, 0x10000);
  // These tables only grow, so registers spilled by an earlier call keep their slot and their
  // saved row, and borrow_partner_slot can still find them.
  if (spill_info.size() < next_virtual) spill_info.resize(next_virtual, tspillinfo{empty_reference, false, nullptr});
  if (slot_owner_.size() < next_virtual) slot_owner_.resize(next_virtual, 0);
  TAsmList temp_items;
  const bool share_slots = current_settings.optimizer_switches.contains(cs_opt_level3);

  // Most neighbours first.
  for (std::uint32_t i = spilled_nodes.length; i-- > 0;) {
    TSuperRegister g = spilled_nodes.buffer[i];
    // The row has to be saved before remove_from_graph erases the same information.
    // may_share_slot_of depends on it, for this register and for those spilled later.
    save_interference_row(g);
    superregister_set_include(*spilled_set, g);
    remove_from_graph(g);
    // Without sharing, or when no partner fits, the register reserves a slot of its own and
    // becomes its owner and first holder.
    if (!share_slots || !borrow_partner_slot(temps, g)) {
      reserve_spill_temp(&temp_items, temps, g);
      slot_owner_[g] = g;
      slot_holders_[g] = {g};
    }
    spill_info[g].spilled = true;
    spill_info[g].spill_location = temps[g];
    if (spilled_in_allocation_.size() <= g) spilled_in_allocation_.resize(g + 1u, false);
    spilled_in_allocation_[g] = true;
  }
  // The allocation notes were collected apart and go in behind the head in one piece, so the slots
  // are announced before the code that loads and stores them.
  list->move_list_after(head, temp_items);
  bool changed = rewrite_spilled_uses(list, head, *spilled_set, temps);
  rg_spill_restore_position();
  // A shared slot is named by several registers here. The first release frees it, and later ones
  // find it free and do nothing.
  if (current_tg != nullptr)
    for (std::uint32_t i = 0; i < spilled_nodes.length; ++i)
      current_tg->release_temp(list, temps[spilled_nodes.buffer[i]]);
  live_registers.clear();
  return changed;
}

void trgobj::save_interference_row(TSuperRegister g) {
  // A register spilled before still owns a row, which is freed before the new one replaces it.
  free_and_nil(spill_info[g].saved_interference);
  auto row = create<Tinterferencebitmap>();
  spill_info[g].saved_interference = row;
  for (std::uint32_t p = 0; p < first_virtual; ++p)
    if (interference->get_bit(g, static_cast<TSuperRegister>(p))) row->set_bit(0, static_cast<TSuperRegister>(p));
  if (const Tsuperregisterworklist* adj = reginfo[g].adjacency)
    for (std::uint32_t j = 0; j < adj->length; ++j) row->set_bit(0, adj->buffer[j]);
}

// The temporary of a spilled move partner of g that g may share; false
// when there is none.
bool trgobj::borrow_partner_slot(Tspill_temp_list& temps, TSuperRegister g) {
  const Tmovelist* ml = reginfo[g].move_list;
  if (ml == nullptr) return false;
  for (std::uint32_t j = 0; j < ml->header.count; ++j) {
    const Tmoveins* m = ml->data[j];
    TSuperRegister partner;
    // The moves may name registers that were coalesced since, so g is looked for through the
    // aliases and the other side of the move becomes the candidate.
    if (get_alias(m->move_source) == g)
      partner = m->move_destination;
    else if (get_alias(m->move_destination) == g)
      partner = m->move_source;
    else
      continue;
    TSuperRegister a = get_alias(partner);
    // Passes over a move whose two sides have become one register, physical registers, and
    // partners that have no slot yet because they were not spilled or come later in the order.
    if (a == g || a < first_virtual || !spill_info[a].spilled) continue;
    if (!may_share_slot_of(g, slot_owner_[a])) continue;
    temps[g] = spill_info[a].spill_location;
    // The owner is copied, not the partner, so all holders of a slot stay in one list. If 40
    // borrows from 35, which had borrowed from 30, then 40 gets owner 30 and the list of 30
    // becomes 30, 35, 40.
    slot_owner_[g] = slot_owner_[a];
    slot_holders_[slot_owner_[a]].push_back(g);
    return true;
  }
  return false;
}

// Every instruction from the head on is rewritten; the markers of the
// spilled registers go, the others keep `live_registers` up to date.
bool trgobj::rewrite_spilled_uses(TAsmList* list, tai* head, const tsuperregisterset& spilled_set,
                                  const Tspill_temp_list& temps) {
  bool changed = false;
  TLinkedListItem* item = head != nullptr ? head : list->first;
  while (item != nullptr) {
    // Fetched before the rewriting, which may free this marker or link stores behind this
    // instruction. The new stores are thus not visited and not rewritten again.
    TLinkedListItem* next = item->next;
    auto hp = static_cast<tai*>(item);
    if (hp->item_kind == ait_instruction) {
      auto instruction = static_cast<tai_cpu_abstract*>(hp);
      current_file_position = instruction->position;
      if (spill_instruction_registers(list, instruction, spilled_set, temps)) changed = true;
    } else if (hp->item_kind == ait_regalloc) {
      auto marker = static_cast<tai_regalloc*>(hp);
      if (register_type_of(marker->register_) == register_type) {
        TSuperRegister n = superregister_of(marker->register_);
        // A register coalesced into a spilled one has no range of its own any more.
        if (superregister_set_contains(spilled_set, get_alias(n))) {
          // The bookkeeping of the moves may refer to this marker, so it is told before the marker
          // is freed.
          forget_move_end_marker(marker);
          rg_spill_remove_item(list, marker);
        } else if (marker->allocation_type == ra_alloc) {
          live_registers.add_unique(n);
        } else if (marker->allocation_type == ra_dealloc) {
          live_registers.remove(n);
        }
      }
    }
    item = next;
  }
  return changed;
}

// ---------------------------------------------------------------------------
// The final translation.

// The colour of a register of this type; one that is still virtual here
// found no colour, and no output may name it.
void trgobj::give_colour(TRegister& r) const {
  if (r == 0 || register_type_of(r) != register_type) return;
  TSuperRegister n = superregister_of(r);
  // The number is checked before it is used as an index into reginfo. A register 45 with colour 3
  // then becomes register 3 of the same type and sub-register.
  if (n >= next_virtual) report_internal_error(2026122880);
  set_superregister(r, reginfo[n].colour);
  if (reginfo[n].colour >= first_virtual) report_internal_error(2026122880);
}

void trgobj::translate_instruction(TAsmList* list, tai_cpu_abstract* instruction) {
  current_file_position = instruction->position;
  const bool address_registers = register_type == R_INTREGISTER || register_type == R_ADDRESSREGISTER;
  for (int n = 0; n < instruction->operand_count; ++n) {
    toper& operand = *instruction->operands[n];
    if (operand.operand_type == top_reg) {
      give_colour(operand.reg);
    } else if (operand.operand_type == top_ref && address_registers) {
      give_colour(operand.ref->base);
      give_colour(operand.ref->index);
    }
  }
  // With the colours filled in, both sides of a move can be the same register, and such a move is
  // dropped. This has to come last, since it frees the instruction.
  if (instruction->is_move_to_same_register(register_type)) rg_spill_remove_item(list, instruction);
}

void trgobj::translate_marker(TAsmList* list, tai_regalloc* marker) {
  if (register_type_of(marker->register_) != register_type) return;
  // These kinds of marker are removed, so only the others remain in the list after the
  // translation.
  if (marker->allocation_type == ra_sync || marker->allocation_type == ra_resize ||
      marker->allocation_type == ra_markused) {
    rg_spill_remove_item(list, marker);
    return;
  }
  TSuperRegister n = superregister_of(marker->register_);
  if (n < next_virtual) set_superregister(marker->register_, reginfo[n].colour);
  TSuperRegister c = superregister_of(marker->register_);
  // Markers of physical registers count as well as translated ones, so the set covers each
  // register that the remaining markers name.
  if (c < first_virtual && c <= highest_cpu_superregister) used_in_routine.include(static_cast<std::uint8_t>(c));
  // A release directly followed by an allocation of the same register says nothing.
  if (marker->allocation_type != ra_alloc || marker->previous == nullptr ||
      static_cast<tai*>(marker->previous)->item_kind != ait_regalloc)
    return;
  // If virtual registers 40 and 41 both have colour 3, "release 40, allocate 41" has become
  // "release 3, allocate 3", and the pair is removed. The earlier marker already carries its
  // colour because the walk runs forwards.
  auto before = static_cast<tai_regalloc*>(marker->previous);
  if (before->allocation_type == ra_dealloc && register_type_of(before->register_) == register_type &&
      superregister_of(before->register_) == c) {
    rg_spill_remove_item(list, before);
    rg_spill_remove_item(list, marker);
  }
}

void trgobj::translate_location(TAsmList* list, tai_varloc* varloc) {
  if (register_type_of(varloc->new_location) != register_type) return;
  give_colour(varloc->new_location);
  give_colour(varloc->new_location_high);
  if (current_settings.global_switches.contains(cs_asm_source)) {
    std::string text = "Var " + varloc->variable->source_name().str() + " located in register ";
    // A value held in two registers is shown with the high one first, as "high:low".
    if (varloc->new_location_high != 0)
      text += assembler_name_of_register(varloc->new_location_high).str() + ":" +
              assembler_name_of_register(varloc->new_location).str();
    else
      text += assembler_name_of_register(varloc->new_location).str();
    auto buffer = new char[text.size() + 1];
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    list->link_before(tai_comment::create_with_text(buffer), varloc);
  }
  // The item has served its purpose whether or not a comment was written, so it goes in both
  // cases.
  rg_spill_remove_item(list, varloc);
}

void trgobj::translate_registers(TAsmList* list) {
  // Without virtual registers there are no colours to fill in, and the list stays exactly as it
  // is, markers included.
  if (next_virtual == first_virtual) return;
  TLinkedListItem* item = list->first;
  while (item != nullptr) {
    TLinkedListItem* next = item->next;
    auto hp = static_cast<tai*>(item);
    if (hp->item_kind == ait_instruction)
      translate_instruction(list, static_cast<tai_cpu_abstract*>(hp));
    else if (hp->item_kind == ait_regalloc)
      translate_marker(list, static_cast<tai_regalloc*>(hp));
    else if (hp->item_kind == ait_varloc)
      translate_location(list, static_cast<tai_varloc*>(hp));
    item = next;
  }
  rg_spill_restore_position();
}

}  // namespace qxc
