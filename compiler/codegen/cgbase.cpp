// Register names, the super-register work list, size tables and the
// comparison, operation and shuffle helpers of the code-generator base types.
#include "codegen/cgbase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "driver/messageout.h"

namespace qxc {

namespace {

// Holds the tables and small algorithms that the code generator's value types rest on. Most
// functions here translate one enumeration into another or into text, by a table indexed with the
// enumerator or by a switch, so the tables must stay in step with the order of the enums. The work
// list is the part with state: `init` must come before any other use, `add` grows the pooled
// buffer, and `done` gives it back. The shared scalar shuffle is likewise valid only between
// `cgbase_initialisation` and `cgbase_finalisation`.
const char* const register_type_prefixes[TRegisterType_count] = {"", "ireg", "freg", "xreg", "mreg", "sreg", "areg", ""};

// Suffixes of the sub-registers up to R_SUBMMZ; nil where there is none to print.
const char* const subregister_suffixes[R_SUBFLAGCARRY] = {"",   "l",  "h",  "w",  "d",  "q",  "fs", "fd",
                                                          nullptr, "ms", "md", "ma", "mx", "my", "mz"};

// Indexed directly by the enumerator, so a new `TCgSize` needs its name at the same position here
// and a matching entry in the byte-size, unsigned and signed tables.
const char* const tcgsize_names[TCgSize_count] = {
    "OS_NO",    "OS_8",     "OS_16",    "OS_32",    "OS_64",    "OS_128",   "OS_S8",    "OS_S16",
    "OS_S32",   "OS_S64",   "OS_S128",  "OS_F32",   "OS_F64",   "OS_F80",   "OS_C64",   "OS_F128",
    "OS_M8",    "OS_M16",   "OS_M32",   "OS_M64",   "OS_M128",  "OS_M256",  "OS_M512",  "OS_MS8",
    "OS_MS16",  "OS_MS32",  "OS_MS64",  "OS_MS128", "OS_MS256", "OS_MS512", "OS_MF32",  "OS_MF128",
    "OS_MF256", "OS_MF512", "OS_MD64",  "OS_MD128", "OS_MD256", "OS_MD512"};

// Moves the buffer of `capacity` entries, `length` of them used, to one of
// `wanted` entries.  The buffers come from the object pools: the allocator
// makes one list of neighbours per virtual register, thousands per routine.
TSuperRegister* reallocate_entries(TSuperRegister* buffer, std::uint32_t capacity, std::uint32_t length,
                                   std::uint32_t wanted) {
  // The count is widened to `std::size_t` before the multiplication, so the byte size is not
  // computed in 32 bits.
  auto* moved = static_cast<TSuperRegister*>(TObject::allocate_pooled(std::size_t{wanted} * sizeof(TSuperRegister)));
  if (buffer != nullptr) {
    std::memcpy(moved, buffer, std::size_t{std::min(length, wanted)} * sizeof(TSuperRegister));
    // The release is given the old buffer's size in bytes, so `capacity` must be the exact count
    // with which it was allocated and not the number of entries in use.
    TObject::release_pooled(buffer, std::size_t{capacity} * sizeof(TSuperRegister));
  }
  return moved;
}

}  // namespace

pmmshuffle scalar_move_shuffle = nullptr;

// Takes the packed number apart field by field: 0x0104000C has type 1, sub-register 4 and
// super-register 12, which gives "ireg12d".
shortstring virtual_register_name(TRegister r) {
  TRegisterType type = register_type_of(r);
  // The type is a raw byte of the number and can exceed the enum, so this test also keeps the
  // prefix table from being read past its end.
  if (type == R_INVALIDREGISTER || type >= R_TEMPREGISTER) return shortstring("INVALID");
  shortstring name(register_type_prefixes[type]);
  name.append(std::to_string(superregister_of(r)));
  TSubRegister sub = subregister_of(r);
  // The range test has to come first, as the suffix table ends before the flag sub-registers.
  // R_SUBFQ lies inside the table but has no suffix, so it is an internal error as well.
  if (sub >= R_SUBFLAGCARRY || subregister_suffixes[sub] == nullptr) report_internal_error(200308252);
  name.append(subregister_suffixes[sub]);
  return name;
}

// Works in whole bytes counted from bit 0 and leaves the bytes after them untouched. A `count` of
// 10 gives (10 + 7) / 8 = 2 bytes, so bits 0 to 15 take the value.
void superregister_set_fill(tsuperregisterset& set, bool value, std::uint32_t count) {
  std::size_t bytes = (static_cast<std::size_t>(count) + 7) / 8;
  if (bytes > sizeof(set.bits)) bytes = sizeof(set.bits);
  std::memset(set.bits, value ? 0xFF : 0x00, bytes);
}

// ---------------------------------------------------------------------------
// Tsuperregisterworklist

void Tsuperregisterworklist::init() {
  capacity = 0;
  growth = 16;
  length = 0;
  buffer = nullptr;
}

// Overwrites the buffer pointer without releasing it, so the target must not own a buffer at the
// call. The copy gets its own buffer of the source's full capacity, which keeps `capacity` true
// for the later release.
void Tsuperregisterworklist::copy_from(const Tsuperregisterworklist& other) {
  capacity = other.capacity;
  growth = other.growth;
  length = other.length;
  buffer = nullptr;
  if (capacity == 0) return;
  buffer = reallocate_entries(nullptr, 0, 0, capacity);
  std::memcpy(buffer, other.buffer, static_cast<std::size_t>(length) * sizeof(TSuperRegister));
}

// Leaves `growth` as it is. A list that is filled again without `init` therefore starts with the
// last step it had reached, not with 16.
void Tsuperregisterworklist::done() {
  TObject::release_pooled(buffer, std::size_t{capacity} * sizeof(TSuperRegister));
  buffer = nullptr;
  capacity = 0;
  length = 0;
}

void Tsuperregisterworklist::add(TSuperRegister n) {
  // The length is raised before the test, so `length - 1` below is both the number of old entries
  // to move and the index of the new one. From an empty list the 1st entry makes the capacity 16,
  // the 16th makes it 48 and the 48th makes it 112; the step doubles up to 256.
  ++length;
  // The capacity always stays above the length.
  if (length >= capacity) {
    buffer = reallocate_entries(buffer, capacity, length - 1, capacity + growth);
    capacity += growth;
    growth *= 2;
    if (growth > 256) growth = 256;
  }
  buffer[length - 1] = n;
}

// Searches the whole list, so the cost grows with its length. Uniqueness holds only if entries are
// never put in through plain `add`.
bool Tsuperregisterworklist::add_unique(TSuperRegister n) {
  for (std::uint32_t i = 0; i < length; ++i)
    if (buffer[i] == n) return false;
  add(n);
  return true;
}

void Tsuperregisterworklist::delete_at(std::uint32_t i) {
  if (i >= length) report_internal_error(200310144);
  // The last entry fills the gap, so the order is not kept. A loop that deletes while it walks
  // forward must look at index `i` again.
  buffer[i] = buffer[length - 1];
  --length;
}

TSuperRegister Tsuperregisterworklist::item_at(std::uint32_t i) const {
  if (i >= length) report_internal_error(2005010601);
  return buffer[i];
}

// Moves the last entry to the front instead of shifting the rest: from {5, 7, 9} it returns 5 and
// leaves {9, 7}. Callers therefore cannot count on first-in, first-out order.
TSuperRegister Tsuperregisterworklist::take_first() {
  if (length == 0) report_internal_error(200310142);
  TSuperRegister first = buffer[0];
  buffer[0] = buffer[length - 1];
  --length;
  return first;
}

// Removes one occurrence only; if `n` was added twice, the second stays and another call is
// needed.
bool Tsuperregisterworklist::remove(TSuperRegister n) {
  for (std::uint32_t i = 0; i < length; ++i) {
    if (buffer[i] != n) continue;
    delete_at(i);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Shuffles

bool shuffle_reorders(const tmmshuffle* shuffle) {
  if (shuffle == nullptr) return false;
  for (int i = 0; i < shuffle->len; ++i) {
    std::uint8_t entry = shuffle->shuffles[i];
    // An entry whose two element indexes agree, such as 0x11, leaves its element in place, while
    // 0x21 moves one. A single such entry decides the result.
    if ((entry >> 4) != (entry & 0x0F)) return true;
  }
  return false;
}

// Unlike `shuffle_reorders`, this does not accept nil.
bool shuffle_is_empty(const tmmshuffle* shuffle) { return shuffle->len == 0; }

void strip_shuffle(tmmshuffle* shuffle) {
  for (int i = 0; i < shuffle->len; ++i) {
    std::uint8_t entry = shuffle->shuffles[i];
    shuffle->shuffles[i] = static_cast<std::uint8_t>((entry & 0x0F) | ((entry & 0xF0) >> 4));
  }
}

// ---------------------------------------------------------------------------
// Sizes

const std::int32_t tcgsize_byte_size[TCgSize_count] = {
    0, 1, 2, 4, 8, 16,        // unsigned integers
    1, 2, 4, 8, 16,           // signed integers
    4, 8, 10, 8, 16,          // floating point
    1, 2, 4, 8, 16, 32, 64,   // vectors, unsigned
    1, 2, 4, 8, 16, 32, 64,   // vectors, signed
    4, 16, 32, 64,            // single vectors
    8, 16, 32, 64};           // double vectors

// Sizes without a signed twin, such as the floating-point ones, map to themselves, so the table
// can be applied to any size without testing its kind first.
const TCgSize tcgsize_unsigned[TCgSize_count] = {
    OS_NO,   OS_8,    OS_16,   OS_32,   OS_64,   OS_128,  OS_8,    OS_16,   OS_32,   OS_64,
    OS_128,  OS_F32,  OS_F64,  OS_F80,  OS_C64,  OS_F128, OS_M8,   OS_M16,  OS_M32,  OS_M64,
    OS_M128, OS_M256, OS_M512, OS_M8,   OS_M16,  OS_M32,  OS_M64,  OS_M128, OS_M256, OS_M512,
    OS_MF32, OS_MF128, OS_MF256, OS_MF512, OS_MD64, OS_MD128, OS_MD256, OS_MD512};

const TCgSize tcgsize_signed[TCgSize_count] = {
    OS_NO,    OS_S8,    OS_S16,   OS_S32,   OS_S64,   OS_S128,  OS_S8,    OS_S16,   OS_S32,   OS_S64,
    OS_S128,  OS_F32,   OS_F64,   OS_F80,   OS_C64,   OS_F128,  OS_MS8,   OS_MS16,  OS_MS32,  OS_MS64,
    OS_MS128, OS_MS256, OS_MS512, OS_MS8,   OS_MS16,  OS_MS32,  OS_MS64,  OS_MS128, OS_MS256, OS_MS512,
    OS_MF32,  OS_MF128, OS_MF256, OS_MF512, OS_MD64,  OS_MD128, OS_MD256, OS_MD512};

// Several floating-point types share a size, so a type cannot be recovered from its `TCgSize`.
const TCgSize float_type_tcgsize[tfloattype_count] = {OS_F32, OS_F64, OS_F80, OS_F80, OS_C64, OS_C64, OS_F128};

TCgSize integer_tcgsize(aint bytes) {
  switch (bytes) {
    case 1: return OS_8;
    case 2: return OS_16;
    case 4: return OS_32;
    case 8: return OS_64;
    case 16: return OS_128;
    // A size such as 3 or 0 is an ordinary answer here and not an error, so callers must be ready
    // for OS_NO.
    default: return OS_NO;
  }
}

// Strict where `integer_tcgsize` is lenient: a byte count without a case stops with an internal
// error. Eight bytes always give OS_F64, so OS_C64 has to be chosen by the caller.
TCgSize float_tcgsize(aint bytes) {
  switch (bytes) {
    case 4: return OS_F32;
    case 8: return OS_F64;
    case 10: return OS_F80;
    case 16: return OS_F128;
    default: report_internal_error(200603211);
  }
}

TCgSize single_vector_tcgsize(aint bytes) {
  switch (bytes) {
    case 4: return OS_MF32;
    case 16: return OS_MF128;
    case 32: return OS_MF256;
    case 64: return OS_MF512;
    // Sizes that hold no single vector fall back to an integer size: 8 bytes give OS_64, and 3
    // bytes give OS_NO.
    default: return integer_tcgsize(bytes);
  }
}

TCgSize double_vector_tcgsize(aint bytes) {
  switch (bytes) {
    case 8: return OS_MD64;
    case 16: return OS_MD128;
    case 32: return OS_MD256;
    case 64: return OS_MD512;
    default: return integer_tcgsize(bytes);
  }
}

shortstring tcgsize_name(TCgSize size) { return shortstring(tcgsize_names[size]); }

// ---------------------------------------------------------------------------
// Locations, comparisons, operations

const char* const location_kind_names[TCGLoc_count] = {
    "LOC_INVALID", "LOC_VOID",    "LOC_CONST",    "LOC_JUMP",    "LOC_FLAGS",    "LOC_REG",     "LOC_CREG",
    "LOC_FPUREG",  "LOC_CFPUREG", "LOC_MMXREG",   "LOC_CMMXREG", "LOC_MMREG",    "LOC_CMMREG",  "LOC_SSETREG",
    "LOC_CSSETREG", "LOC_SSETREF", "LOC_CSSETREF", "LOC_CREF",   "LOC_REF"};

const TCGLoc register_variable_location[tvarregable_count] = {LOC_VOID, LOC_CREGISTER, LOC_CFPUREGISTER,
                                                               LOC_CMMREGISTER, LOC_CREGISTER};

// Gives the comparison that is true exactly when `c` is false for ordered operands: a > b becomes
// a <= b. Signed and unsigned forms stay apart, and applying it twice returns `c`.
TOpCmp inverse_comparison(TOpCmp c) {
  static const TOpCmp table[TOpCmp_count] = {OC_NONE, OC_NE, OC_LTE, OC_GTE, OC_LT, OC_GT,
                                             OC_EQ,   OC_A,  OC_AE,  OC_B,   OC_BE};
  return table[c];
}

// Gives the comparison to use once the operands have changed places: a > b becomes b < a, while
// equality and inequality stay the same. It must not be confused with the logical inverse above.
TOpCmp swapped_comparison(TOpCmp c) {
  static const TOpCmp table[TOpCmp_count] = {OC_NONE, OC_EQ, OC_LT, OC_GT, OC_LTE, OC_GTE,
                                             OC_NE,   OC_AE, OC_A,  OC_BE, OC_B};
  return table[c];
}

// Operations not listed, among them subtraction, division, shifts and rotations, count as not
// commutative, so a new `topcg` is treated that way until it is added here.
bool is_commutative_operation(topcg op) {
  switch (op) {
    case OP_NONE:
    case OP_ADD:
    case OP_AND:
    case OP_IMUL:
    case OP_MUL:
    case OP_OR:
    case OP_XOR:
      return true;
    default:
      return false;
  }
}

void cgbase_initialisation() {
  // A repeated call keeps the existing record, so pointers already handed out stay valid.
  if (scalar_move_shuffle != nullptr) return;
  // `calloc` clears the record, and the zero `len` is what marks it as a plain scalar move.
  scalar_move_shuffle = static_cast<pmmshuffle>(std::calloc(1, sizeof(tmmshuffle)));
  if (scalar_move_shuffle == nullptr) throw std::bad_alloc();
}

void cgbase_finalisation() {
  std::free(scalar_move_shuffle);
  // Clearing the pointer lets a later initialisation allocate again and makes a second
  // finalisation harmless, since freeing nil does nothing.
  scalar_move_shuffle = nullptr;
}

TSubRegister common_subregister_for_tcgsize(TRegisterType type, TCgSize size) {
  switch (type) {
    case R_INTREGISTER:
    case R_ADDRESSREGISTER:
    case R_TEMPREGISTER:
      switch (tcgsize_byte_size[size]) {
        case 1: return R_SUBL;
        case 2: return R_SUBW;
        case 4: return R_SUBD;
        case 8: return R_SUBQ;
        // Every other byte count ends here too, so OS_NO with 0 bytes and OS_128 with 16 both
        // yield the 64-bit sub-register.
        default: return R_SUBQ;
      }
    case R_FPUREGISTER:
      if (size == OS_F32) return R_SUBFS;
      if (size == OS_F64) return R_SUBFD;
      return R_SUBNONE;
    // Compares the exact enumerators and not the byte counts, so OS_MF32 selects the whole
    // register although it is as wide as OS_F32.
    case R_MMREGISTER:
      if (size == OS_F32) return R_SUBMMS;
      if (size == OS_F64) return R_SUBMMD;
      return R_SUBMMWHOLE;
    default: return R_SUBNONE;
  }
}

// Not a full inverse of the function above, because a sub-register carries no sign: OS_S16 maps to
// R_SUBW, which comes back as OS_16. Sub-registers without a case, such as R_SUBMMY, give OS_NO.
TCgSize common_tcgsize_of_register(std::uint32_t r) {
  switch (subregister_of(r)) {
    case R_SUBL:
    case R_SUBH: return OS_8;
    case R_SUBW: return OS_16;
    case R_SUBD: return OS_32;
    case R_SUBQ: return OS_64;
    case R_SUBFS:
    case R_SUBMMS: return OS_F32;
    case R_SUBFD:
    case R_SUBMMD: return OS_F64;
    case R_SUBMMWHOLE: return OS_M128;
    default: return OS_NO;
  }
}

}  // namespace qxc
