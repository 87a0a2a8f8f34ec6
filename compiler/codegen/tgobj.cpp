// The temporary generator: the search for a reusable slot, splitting a larger
// free slot, growing the area, and merging freed neighbours.
#include "codegen/tgobj.h"

#include <cstdlib>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "symbols/symtype.h"

namespace qxc {

// Hands out slots in the stack frame of a routine and takes them back for reuse. all_temps links
// the slots through next, from the far end of the area towards its start, and free_list threads
// the freed ones through next_free. Reservations end in allocate_temp_core, which reuses a slot,
// splits a larger one or moves last_temp in the growth direction; releases end in
// release_temp_at_offset, which merges free neighbours. A reference finds its slot again by
// temp_position, and set_temp_area_start has to come before the first reservation.
ttgobj* current_tg = nullptr;

namespace {

// Sizes and positions are computed in 64 bits and checked against this bound before they are
// narrowed to 32 bits.
constexpr std::int64_t max_temp_extent = 0x7FFFFFF0;

// The free kind of a type; tt_none for the types that cannot be reserved.
ttemptype free_kind_of(ttemptype t) {
  // Each kind in use returns to its own free kind, and the search compares these, so a slot given
  // up by one kind is not handed to a request of another. Normal and persistent slots share one
  // pool.
  switch (t) {
    case tt_normal:
    case tt_persistent:
      return tt_free;
    case tt_noreuse:
      return tt_freenoreuse;
    case tt_regallocator:
      return tt_freeregallocator;
    default:
      return tt_none;
  }
}

bool is_free_kind(ttemptype t) { return t == tt_free || t == tt_freenoreuse || t == tt_freeregallocator; }

bool is_aligned(std::int64_t x, std::int32_t alignment) { return align_up_int64(x, alignment) == x; }

// Whether x is better aligned than y, by their magnitudes.
bool better_aligned(std::int64_t x, std::int64_t y) {
  return offset_better_aligned(static_cast<std::uint32_t>(std::llabs(x)), static_cast<std::uint32_t>(std::llabs(y)),
                               static_cast<std::uint32_t>(current_settings.alignment.local_align_max));
}

std::int32_t clamped_alignment(std::int32_t alignment) {
  return bound_alignment(alignment, current_settings.alignment.local_align_min,
                         current_settings.alignment.local_align_max);
}

// Slots tied to a type and those of the other free kinds stay apart, even when they lie side by
// side.
bool mergeable(const ttemprecord* a, const ttemprecord* b) {
  return a->temptype == tt_free && b->temptype == tt_free && a->def == nullptr && b->def == nullptr;
}

}  // namespace

void ttgobj::allocate_temp_core(TAsmList* list, std::int64_t size, std::int32_t alignment, ttemptype temptype,
                                tdef* def, bool fini, treference& ref) {
  current_procinfo->raise_stack_alignment(alignment);
  // A request for nothing still gets 4 bytes, so its position is not shared with the next slot.
  if (size == 0) size = 4;
  ttemptype free_kind = free_kind_of(temptype);
  if (free_kind == tt_none) report_internal_error(200208201);
  if (size > max_temp_extent) {
    emit_message_guarded(cg_e_local_variables_size_exceeds);
    // After the message the work goes on with an empty slot, so the sums below stay in range and
    // the caller still receives a reference.
    size = 0;
  }
  // Rounded so that slots hold whole units of alignment: 10 bytes aligned to 8 take 16.
  size = align_up_int64(size, alignment);

  // Search the free list for an exact fit, else for the best-aligned part
  // of a larger slot; `taken_prev` is the free-list predecessor of the pick.
  ttemprecord* taken = nullptr;
  ttemprecord* taken_prev = nullptr;
  bool taken_at_end = false;
  if (temptype != tt_noreuse) {
    ttemprecord* prev = nullptr;
    for (ttemprecord* hp = free_list; hp != nullptr; prev = hp, hp = hp->next_free) {
      // The type only matters for slots that carry fini; others can be reused for any type.
      if (hp->temptype != free_kind || hp->fini != fini || (hp->def != def && fini) || hp->size < size) continue;
      std::int64_t p = static_cast<std::int32_t>(hp->pos + alignment_offset);
      // The start of the piece when it is cut from the upper end. A slot at -32 of 32 bytes offers
      // 8 bytes at -32 or at -8 when alignment_offset is 0.
      std::int64_t end_part = p + hp->size - size;
      bool at_begin = is_aligned(p, alignment);
      bool at_end = is_aligned(end_part, alignment);
      if (!at_begin && !at_end) continue;
      // An exact fit leaves no remainder, so it wins over any larger slot picked before and ends
      // the search.
      if (hp->size == size) {
        taken = hp;
        taken_prev = prev;
        taken_at_end = false;
        break;
      }
      if (taken != nullptr) {
        at_end = at_end && ((!taken_at_end && direction == -1) ||
                            (taken_at_end && better_aligned(taken->pos + hp->size - size, end_part)));
        at_begin = at_begin && (!taken_at_end || direction == 1) && better_aligned(p + size, taken->pos + size);
      }
      // When both ends would do, the better aligned start is taken. A tie goes to the end nearer
      // the start of the area: the lower one when it grows upwards, the upper one when it grows
      // downwards.
      if (at_end && at_begin) {
        if (better_aligned(end_part, p + size))
          at_begin = false;
        else if (better_aligned(p + size, end_part))
          at_end = false;
        else if (direction == 1)
          at_end = false;
        else
          at_begin = false;
      }
      if (at_end || at_begin) {
        taken = hp;
        taken_prev = prev;
        taken_at_end = at_end;
      }
    }
  }

  ttemprecord* used;
  if (taken != nullptr && taken->size == size) {
    (taken_prev != nullptr ? taken_prev->next_free : free_list) = taken->next_free;
    // Only the free list lets go of the record; its place in all_temps is still right.
    taken->next_free = nullptr;
    used = taken;
  } else if (taken != nullptr) {
    // Split: the first record keeps the part farther from the area's start,
    // the remainder takes the slot's place in the free list.
    ttemprecord* added = new ttemprecord(*taken);
    taken->next = added;
    // New slots are put at the front of all_temps, so the list must run from far to near. The
    // first record of the pair is therefore the higher part when the area grows upwards and the
    // lower part otherwise.
    ttemprecord* high = direction == 1 ? taken : added;
    ttemprecord* low = direction == 1 ? added : taken;
    used = taken_at_end ? high : low;
    ttemprecord* remainder = used == high ? low : high;
    // Read before the parts are filled in, since one of them is the very record that is being
    // split.
    std::int64_t slot_pos = taken->pos;
    std::int64_t slot_size = taken->size;
    // Taking 8 bytes from the upper end of a slot at -32 of 32 bytes puts the used part at -8 and
    // leaves 24 bytes at -32.
    used->pos = taken_at_end ? slot_pos + slot_size - size : slot_pos;
    remainder->pos = taken_at_end ? slot_pos : slot_pos + size;
    remainder->size = slot_size - size;
    remainder->next_free = taken->next_free;
    (taken_prev != nullptr ? taken_prev->next_free : free_list) = remainder;
    // Cleared only after the remainder has taken over the link, because the used part may be the
    // record that held it.
    used->next_free = nullptr;
  } else {
    used = new ttemprecord;
    if (direction == 1) {
      // With last_temp 20, alignment 8 and no offset, the slot starts at 24, and 8 bytes move
      // last_temp to 32.
      used->pos = align_up_int64(last_temp + alignment_offset, alignment) - alignment_offset;
      if (size + used->pos > max_temp_extent) {
        emit_message_guarded(cg_e_local_variables_size_exceeds);
        size = 0;
      }
      last_temp = static_cast<std::int32_t>(used->pos + size);
    } else {
      // Growing downwards, the distance is rounded instead: last_temp -20 with alignment 8 gives
      // 24, and 8 bytes put both the slot and last_temp at -32.
      std::int64_t d = align_up_int64(-static_cast<std::int64_t>(last_temp) - alignment_offset, alignment);
      if (size + alignment_offset + d > max_temp_extent) {
        emit_message_guarded(cg_e_local_variables_size_exceeds);
        size = 0;
      }
      last_temp = static_cast<std::int32_t>(-size - d - alignment_offset);
      used->pos = last_temp;
    }
    used->next = all_temps;
    all_temps = used;
  }
  used->size = size;
  used->fini = fini;
  used->temptype = temptype;
  used->def = def;
  used->alignment = static_cast<std::int8_t>(alignment);
  list->append_item(tai_tempalloc::create_allocation(static_cast<std::int32_t>(used->pos),
                                                     static_cast<std::int32_t>(used->size)));
  temp_reference(*used, ref);
}

void ttgobj::release_temp_at_offset(TAsmList* list, std::int64_t position, ttemptypeset types) {
  ttemprecord* prev = nullptr;
  ttemprecord* prev_free = nullptr;
  ttemprecord* hp = all_temps;
  while (hp != nullptr && hp->pos != position) {
    // Remembers the last free slot passed, behind which the released one is linked into the free
    // list.
    if (hp->temptype == tt_free) prev_free = hp;
    prev = hp;
    hp = hp->next;
  }
  // An unknown position, a slot already free or a kind the caller did not name is passed over
  // silently. Releasing twice therefore does nothing, and free_if_normal_temp can be called for
  // any temporary.
  if (hp == nullptr || is_free_kind(hp->temptype) || !types.contains(hp->temptype)) return;
  list->append_item(
      tai_tempalloc::create_release(static_cast<std::int32_t>(hp->pos), static_cast<std::int32_t>(hp->size)));
  hp->temptype = free_kind_of(hp->temptype);

  if (prev_free == nullptr) {
    hp->next_free = free_list;
    free_list = hp;
  } else if (prev != nullptr && mergeable(prev, hp)) {
    // The previous slot is free and already in the free list: it grows.
    prev->size += hp->size;
    // A position is the lowest address of a slot. Growing upwards the previous record lies above
    // this one, so the joined slot starts at the lower one; growing downwards it already does.
    if (direction == 1) prev->pos = hp->pos;
    prev->next = hp->next;
    delete hp;
    // Continuing with the grown slot lets it absorb the following one too, so that three free
    // neighbours end as a single slot.
    hp = prev;
  } else {
    hp->next_free = prev_free->next_free;
    prev_free->next_free = hp;
  }

  ttemprecord* following = hp->next;
  if (following == nullptr || !mergeable(hp, following)) return;
  hp->size += following->size;
  if (direction == 1) hp->pos = following->pos;
  hp->next = following->next;
  // The free list does not always run in frame order (a slot freed before
  // every tt_free one goes to its front), so the absorbed slot is unlinked
  // wherever it stands rather than assumed to follow this one.
  for (ttemprecord** link = &free_list; *link != nullptr; link = &(*link)->next_free) {
    if (*link == following) {
      *link = following->next_free;
      break;
    }
  }
  delete following;
}

void ttgobj::set_temp_area_start(std::int32_t offset) {
  // The start must lie on the side of zero towards which the area grows. An odd start then moves
  // one byte further out, so -13 becomes -14.
  if (static_cast<std::int64_t>(offset) * direction < 0) report_internal_error(200204221);
  if ((offset & 1) != 0) offset += direction;
  first_temp = offset;
  last_temp = offset;
}

void ttgobj::allocate_temp_for_type(TAsmList* list, std::int64_t size, tdef* def, ttemptype temptype,
                                    treference& ref) {
  // The type only supplies the alignment and is not recorded, so the freed slot can merge with its
  // neighbours.
  allocate_temp(list, size, def->natural_alignment(), temptype, ref);
}

void ttgobj::allocate_temp_bound_to_type(TAsmList* list, tdef* def, ttemptype temptype, treference& ref) {
  // Passing the type together with fini means that the slot can later be reused only for the same
  // type.
  allocate_temp_core(list, def->byte_size(), clamped_alignment(def->natural_alignment()), temptype, def, true, ref);
}

void ttgobj::temp_reference(const ttemprecord& record, treference& ref) {
  // The position is passed twice, as the offset and as the temp position. The latter identifies
  // the slot when the reference is released or queried.
  make_base_reference(ref, current_procinfo->frame_pointer, static_cast<std::int32_t>(record.pos), record.pos,
                      static_cast<std::uint8_t>(record.alignment), tvolatilityset());
}

void ttgobj::free_if_normal_temp(TAsmList* list, const treference& ref) {
  if (is_temp_reference(ref)) release_temp_at_offset(list, ref.temp_position, {tt_normal});
}

void ttgobj::allocate_temp_with_alignment(TAsmList* list, std::int64_t size, std::int32_t alignment, tdef* def,
                                          treference& ref) {
  // The type is recorded without fini: another type may reuse the slot after its release, but it
  // no longer merges with its neighbours.
  allocate_temp_core(list, size, clamped_alignment(alignment), tt_persistent, def, false, ref);
}

void ttgobj::reset() {
  // all_temps holds the free slots as well, so deleting along it covers everything and the free
  // list is merely emptied.
  while (all_temps != nullptr) {
    ttemprecord* next = all_temps->next;
    delete all_temps;
    all_temps = next;
  }
  free_list = nullptr;
  first_temp = 0;
  last_temp = 0;
  alignment_offset = 0;
}

void ttgobj::allocate_temp(TAsmList* list, std::int64_t size, std::int32_t alignment, ttemptype temptype,
                           treference& ref) {
  allocate_temp_core(list, size, clamped_alignment(alignment), temptype, nullptr, false, ref);
}

void ttgobj::allocate_temp_for_def(TAsmList* list, std::int64_t size, tdef* def, treference& ref) {
  allocate_temp_with_alignment(list, size, def->natural_alignment(), def, ref);
}

void ttgobj::release_temp(TAsmList* list, const treference& ref) {
  release_temp_at_offset(list, ref.temp_position, {tt_normal, tt_persistent, tt_noreuse, tt_regallocator});
}

void ttgobj::release_persistent_temp(TAsmList* list, const treference& ref) {
  release_temp_at_offset(list, ref.temp_position, {tt_persistent});
}

ttemprecord* ttgobj::find_slot(treftemppos position) const {
  for (ttemprecord* hp = all_temps; hp != nullptr; hp = hp->next)
    if (hp->pos == position) return hp;
  return nullptr;
}

std::int64_t ttgobj::temp_size(const treference& ref) const {
  const ttemprecord* hp = find_slot(ref.temp_position);
  // A released slot is still found and gives its size; -1 means that no slot starts at this
  // position.
  return hp != nullptr ? hp->size : -1;
}

bool ttgobj::retype_temp(const treference& ref, ttemptype temptype) {
  ttemprecord* hp = find_slot(ref.temp_position);
  if (hp == nullptr || hp->temptype == tt_free) return false;
  // The new kind decides which releases take effect: a normal temporary made persistent is no
  // longer freed by free_if_normal_temp.
  hp->temptype = temptype;
  return true;
}

ttemptype ttgobj::temp_type(const treference& ref) const {
  const ttemprecord* hp = find_slot(ref.temp_position);
  if (hp == nullptr) return tt_none;
  if (hp->temptype == tt_free) report_internal_error(2007020810);
  return hp->temptype;
}

bool ttgobj::reference_is_whole_temp(const treference& ref) {
  if (ref.temp_position == no_temp_position) return false;
  const ttemprecord* hp = find_slot(ref.temp_position);
  if (hp == nullptr) report_internal_error(2018042601);
  // The slot is described afresh and compared, so a reference to a place inside it, which has the
  // same temp position but another offset, does not count as the whole.
  treference own;
  temp_reference(*hp, own);
  return same_reference(own, ref);
}

void release_location_temp(TAsmList* list, const tlocation& location) {
  // Locations that are not in memory hold no temporary. Of the others only normal ones are freed,
  // so persistent slots survive.
  if (location.kind == LOC_REFERENCE || location.kind == LOC_CREFERENCE)
    current_tg->free_if_normal_temp(list, location.reference);
}

}  // namespace qxc
