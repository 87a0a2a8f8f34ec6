// The temporary generator: slots in the current routine's stack frame for
// intermediate values, reused, split and merged as they are reserved and
// released, each reservation and release marked in the instruction list.
//
// `ttgobj`, the temporary generator: frame slots by kind (`ttemptype`),
// reuse, splitting and merging of free slots, the allocation markers,
// `current_tg`, `release_location_temp`.
#pragma once

#include <cstdint>

#include "codegen/cgbase.h"
#include "driver/enumset.h"
#include "driver/pasbase.h"

namespace qxc {

class TAsmList;
class tdef;

enum ttemptype : std::uint8_t {
  tt_none,
  tt_free,
  tt_normal,
  tt_persistent,
  tt_noreuse,
  tt_freenoreuse,
  tt_regallocator,
  tt_freeregallocator
};
using ttemptypeset = enumset<ttemptype, 1>;

// One slot of the frame.
struct ttemprecord {
  ttemptype temptype = tt_none;
  bool fini = false;  // reserved for a value of `def` that needs finalisation
  std::int8_t alignment = 0;
  std::int64_t pos = 0;
  std::int64_t size = 0;
  tdef* def = nullptr;
  ttemprecord* next = nullptr;       // in the list of all slots
  ttemprecord* next_free = nullptr;  // in the free list
};

class ttgobj : public TObject {
  QXC_CLASS(ttgobj, TObject)

  ttgobj() = default;
  ~ttgobj() override { reset(); }

  ttemprecord* free_list = nullptr;
  // Every slot, starting from the one farthest from the area's start.
  ttemprecord* all_temps = nullptr;
  std::int32_t first_temp = 0;
  std::int32_t last_temp = 0;
  // How far the frame base is off the temporary alignment, times the direction.
  std::int32_t alignment_offset = 0;
  std::int8_t direction = 1;  // +1: the area grows to higher offsets

  // Internal error 200208201 for a type that cannot be reserved; a size
  // beyond 0x7FFFFFF0 bytes is error 06043 and gives a 0-byte slot.
  virtual void allocate_temp_core(TAsmList* list, std::int64_t size, std::int32_t alignment, ttemptype temptype,
                                  tdef* def, bool fini, treference& ref);
  // Frees the slot at `position` when its type is one of `types`; nothing
  // for an unknown position or a slot already free.
  virtual void release_temp_at_offset(TAsmList* list, std::int64_t position, ttemptypeset types);
  // Internal error 200204221 for a start on the wrong side of the frame base.
  virtual void set_temp_area_start(std::int32_t offset);
  virtual void set_alignment_offset(std::int8_t n) { alignment_offset = n * direction; }
  virtual void allocate_temp_for_type(TAsmList* list, std::int64_t size, tdef* def, ttemptype temptype,
                                      treference& ref);
  virtual void allocate_temp_bound_to_type(TAsmList* list, tdef* def, ttemptype temptype, treference& ref);
  virtual void temp_reference(const ttemprecord& record, treference& ref);
  virtual bool is_temp_reference(const treference& ref) { return ref.temp_position != no_temp_position; }
  virtual void free_if_normal_temp(TAsmList* list, const treference& ref);
  virtual void allocate_temp_with_alignment(TAsmList* list, std::int64_t size, std::int32_t alignment, tdef* def,
                                            treference& ref);

  void reset();
  void allocate_temp(TAsmList* list, std::int64_t size, std::int32_t alignment, ttemptype temptype,
                     treference& ref);
  void allocate_temp_for_def(TAsmList* list, std::int64_t size, tdef* def, treference& ref);
  void release_temp(TAsmList* list, const treference& ref);
  void release_persistent_temp(TAsmList* list, const treference& ref);
  // -1 when no slot starts at the reference's temporary position.
  std::int64_t temp_size(const treference& ref) const;
  // False for a tt_free slot or no slot.
  bool retype_temp(const treference& ref, ttemptype temptype);
  // tt_none without a slot; internal error 2007020810 for a tt_free slot.
  ttemptype temp_type(const treference& ref) const;
  // Internal error 2018042601 when no slot has the reference's position.
  bool reference_is_whole_temp(const treference& ref);

 private:
  ttemprecord* find_slot(treftemppos position) const;
};

// The temporary generator of the routine body being compiled.
extern ttgobj* current_tg;

// Frees the temporary that a memory location stands in, if it is a normal one.
void release_location_temp(TAsmList* list, const tlocation& location);

}  // namespace qxc
