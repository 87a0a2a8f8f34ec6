// Parameter and result locations: the part list, its conversion to an
// operand location and its stored form in compiled-unit entries.
#include "codegen/parabase.h"

#include <cstring>

#include "codegen/cgutils.h"
#include "driver/messageout.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// Keeps a parameter's or result's location as a singly linked list of heap-allocated parts that
// the TCGPara owns, and copies, clears, converts and stores that list. Writing and loading must
// agree on the order and width of each field. After loading, only the type reference is set, and
// resolve_type_reference has to run before def is used.
std::int32_t compare_parameter_numbers(void* item1, void* item2) {
  return static_cast<std::int32_t>(static_cast<tparavarsym*>(item1)->para_number) -
         static_cast<std::int32_t>(static_cast<tparavarsym*>(item2)->para_number);
}

}  // namespace

// Also decides the stored layout: the loader reads a shift value and a register for exactly these
// kinds, so a change here affects the unit format.
bool is_register_location_kind(TCGLoc loc) {
  switch (loc) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER:
      return true;
    default:
      return false;
  }
}

void TCGPara::clear_parts() {
  while (first_part != nullptr) {
    // The link is read before the part that holds it is deleted.
    TCGParaLocation* next = first_part->next;
    delete first_part;
    first_part = next;
  }
  alignment = 0;
  size = OS_NO;
  byte_size = 0;
}

void TCGPara::clear_if_temporary() {
  // Lists not marked temporary stay intact, so callers may use this on any result description.
  if (temporary) clear_parts();
}

void TCGPara::copy(TCGPara& target) const {
  // Frees the target's old parts first, so the target must be a different object from the source.
  target.clear_parts();
  target.def_reference.reset();
  // The copy owns its parts and is not temporary, so clear_if_temporary leaves it alone.
  target.temporary = false;
  for (const TCGParaLocation* part = first_part; part != nullptr; part = part->next) {
    TCGParaLocation* added = target.append_part();
    *added = *part;
    // The assignment also copied the link into the source's list; without the reset both lists
    // would share parts.
    added->next = nullptr;
  }
  target.alignment = alignment;
  target.size = size;
  target.byte_size = byte_size;
  target.def = def;
}

TCGParaLocation* TCGPara::append_part() {
  TCGParaLocation* part = new TCGParaLocation;
  // Zeroing makes next null, which every walk over the list relies on to stop.
  std::memset(static_cast<void*>(part), 0, sizeof(TCGParaLocation));
  if (first_part == nullptr) {
    first_part = part;
  } else {
    TCGParaLocation* last = first_part;
    while (last->next != nullptr) last = last->next;
    last->next = part;
  }
  return part;
}

// The two error numbers tell an empty list from one with several parts.
void TCGPara::require_single_part() const {
  if (first_part == nullptr) report_internal_error(200408161);
  if (first_part->next != nullptr) report_internal_error(200408162);
}

// Only the first part is converted, while the size is that of the whole parameter; callers that
// need a single part check that separately.
void TCGPara::to_location(tlocation& target) const {
  if (first_part == nullptr) report_internal_error(200408205);
  // Fields that the chosen kind does not fill stay zero.
  std::memset(static_cast<void*>(&target), 0, sizeof(tlocation));
  target.kind = first_part->loc;
  target.size = size;
  switch (first_part->loc) {
    case LOC_REGISTER:
    case LOC_FPUREGISTER:
    case LOC_MMREGISTER:
      target.register_ = first_part->register_;
      break;
    case LOC_REFERENCE:
      target.reference.base = first_part->reference.base;
      target.reference.offset = static_cast<aint>(first_part->reference.offset);
      target.reference.alignment = static_cast<std::uint8_t>(alignment);
      break;
    default:
      break;
  }
}

std::int32_t TCGPara::part_count() const {
  std::int32_t n = 0;
  for (const TCGParaLocation* part = first_part; part != nullptr; part = part->next) ++n;
  return n;
}

void TCGPara::resolve_type_reference() {
  // Loading stores only the reference, so def must not be relied on before this call.
  def = resolve_reference<tdef>(def_reference);
}

void TCGPara::write_to_unit_file(Tcompilerqxufile& f) const {
  f.write_uint8(static_cast<std::uint8_t>(alignment));
  f.write_uint8(size);
  f.write_target_int(byte_size);
  f.write_reference(def_reference);
  // A location has at most 255 parts, the width of the stored count.
  f.write_uint8(static_cast<std::uint8_t>(part_count()));
  for (const TCGParaLocation* part = first_part; part != nullptr; part = part->next) {
    // Rejects kinds the loader could not read back before any field of the part is written.
    if (part->loc != LOC_VOID && part->loc != LOC_REFERENCE && !is_register_location_kind(part->loc))
      report_internal_error(2010053115);
    f.write_uint8(part->size);
    f.write_uint8(part->loc);
    // The kind selects what follows: base and offset for memory, shift value and register for
    // registers, nothing for LOC_VOID.
    if (part->loc == LOC_REFERENCE) {
      f.write_uint32(part->reference.base);
      f.write_target_int(part->reference.offset);
    } else if (part->loc != LOC_VOID) {
      f.write_uint8(static_cast<std::uint8_t>(part->shiftval));
      f.write_uint32(part->register_);
    }
  }
}

namespace {

// An operand size of one byte.  A value outside the sizes is bad data: the
// file's error flag is set and OS_NO read instead, so that no size table is
// read out of bounds.
TCgSize read_stored_operand_size(Tcompilerqxufile& f) {
  const std::uint8_t b = f.read_uint8();
  if (b >= TCgSize_count) {
    f.error = true;
    return OS_NO;
  }
  return static_cast<TCgSize>(b);
}

}  // namespace

void TCGPara::load_from_unit_file(Tcompilerqxufile& f) {
  // Parts from earlier use are freed, since append_part would otherwise add the loaded ones behind
  // them.
  clear_parts();
  // The byte is turned back into a signed value, so an alignment of -1, stored as 255, is read as
  // -1.
  alignment = static_cast<std::int8_t>(f.read_uint8());
  size = read_stored_operand_size(f);
  byte_size = f.read_target_int();
  def_reference = f.read_reference();
  std::uint8_t count = f.read_uint8();
  for (std::uint8_t i = 0; i < count; ++i) {
    TCGParaLocation* part = append_part();
    part->size = read_stored_operand_size(f);
    part->loc = static_cast<TCGLoc>(f.read_uint8());
    if (part->loc == LOC_REFERENCE) {
      part->reference.base = f.read_uint32();
      part->reference.offset = f.read_target_int();
    } else if (is_register_location_kind(part->loc)) {
      part->shiftval = static_cast<std::int8_t>(f.read_uint8());
      part->register_ = f.read_uint32();
    } else if (part->loc != LOC_VOID) {
      // The length of an unknown kind's data is not known, so reading cannot continue sensibly
      // past it.
      report_internal_error(2010051301);
    }
  }
}

// The comparison subtracts the second number from the first: 2 against 5 gives -3.
void tparalist::sort_parameters() { sort_by(compare_parameter_numbers); }

}  // namespace qxc
