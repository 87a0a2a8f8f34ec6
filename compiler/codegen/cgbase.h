// The small value types every code producer shares: register numbers and
// register sets, the super-register work list, operand sizes, location kinds,
// operations and comparisons, vector shuffles, and the operand records
// (references and locations) built from them.
//
// Register numbers (`TRegister`) with their packing and listing names,
// register sets, the allocator's work list `Tsuperregisterworklist` (32-bit
// counters), `TCgSize` and its tables, `TCGLoc`, `topcg`, `TOpCmp`, shuffles,
// `aint`/`aword`, and the records `treference`, `tsubsetregister`,
// `tsubsetreference`, `tlocation`; it includes the `cpubase` header of its
// deliverable's back end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "driver/buildcfg.h"
#include "driver/enumset.h"
#include "driver/globtype.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"
#include "symbols/symconst.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/cpubase.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/cpubase.h"
#elif defined(QXC_CPU_POWERPC64)
#include "cpu/powerpc64/cpubase.h"
#endif

namespace qxc {

class TAsmSymbol;        // codegen/aasmbase.h
class TAsmLabel;         // codegen/aasmbase.h
class TLinkedListItem;   // driver/classes/cclasses.h

// Native-width integers of the target: 64-bit on the 64-bit builds, 32-bit on i386.
using aint = std::conditional_t<build_word_size == 8, std::int64_t, std::int32_t>;
using aword = std::conditional_t<build_word_size == 8, std::uint64_t, std::uint32_t>;

// ---------------------------------------------------------------------------
// Registers.  A register number packs its type (bits 31-24), its sub-register
// (bits 23-16) and its super-register number (bits 15-0); 0 means no
// register.  Super-register numbers below an allocator's first virtual number
// are processor registers, the others virtual registers.

using TRegister = std::uint32_t;
using TSuperRegister = std::uint16_t;

enum TRegisterType : std::uint8_t {
  R_INVALIDREGISTER,
  R_INTREGISTER,
  R_FPUREGISTER,
  R_MMXREGISTER,
  R_MMREGISTER,
  R_SPECIALREGISTER,
  R_ADDRESSREGISTER,
  R_TEMPREGISTER
};
inline constexpr std::size_t TRegisterType_count = static_cast<std::size_t>(R_TEMPREGISTER) + 1;
static_assert(TRegisterType_count == 8);

enum TSubRegister : std::uint8_t {
  R_SUBNONE,
  R_SUBL,
  R_SUBH,
  R_SUBW,
  R_SUBD,
  R_SUBQ,
  R_SUBFS,
  R_SUBFD,
  R_SUBFQ,
  R_SUBMMS,
  R_SUBMMD,
  R_SUBMMWHOLE,
  R_SUBMMX,
  R_SUBMMY,
  R_SUBMMZ,
  R_SUBFLAGCARRY,
  R_SUBFLAGPARITY,
  R_SUBFLAGAUXILIARY,
  R_SUBFLAGZERO,
  R_SUBFLAGSIGN,
  R_SUBFLAGOVERFLOW,
  R_SUBFLAGINTERRUPT,
  R_SUBFLAGDIRECTION
};
inline constexpr std::size_t TSubRegister_count = static_cast<std::size_t>(R_SUBFLAGDIRECTION) + 1;
static_assert(TSubRegister_count == 23);
using TSubRegisterSet = enumset<TSubRegister, 4>;

// The same 32 bits seen field by field.
struct TRegisterRec {
  TSuperRegister superregister;
  std::uint8_t subregister;
  std::uint8_t register_type;
};

// A 128-bit value in two 64-bit registers.
struct tregister128 {
  TRegister reglo;
  TRegister reghi;
};

using Tregistermmxset = TRegister[4];

constexpr TRegister make_register(TRegisterType type, TSuperRegister super, TSubRegister sub) {
  return (static_cast<TRegister>(type) << 24) | (static_cast<TRegister>(sub) << 16) | super;
}
constexpr TRegisterType register_type_of(TRegister r) { return static_cast<TRegisterType>(r >> 24); }
constexpr TSubRegister subregister_of(TRegister r) { return static_cast<TSubRegister>((r >> 16) & 0xFF); }
constexpr TSuperRegister superregister_of(TRegister r) { return static_cast<TSuperRegister>(r & 0xFFFF); }
constexpr void set_subregister(TRegister& r, TSubRegister sub) {
  r = (r & 0xFF00FFFFu) | (static_cast<TRegister>(sub) << 16);
}
constexpr void set_superregister(TRegister& r, TSuperRegister super) { r = (r & 0xFFFF0000u) | super; }

// The listing name of a register: the type prefix, the super-register number
// and the sub-register suffix ("ireg12d"), or "INVALID".
shortstring virtual_register_name(TRegister r);

// ---------------------------------------------------------------------------
// Register sets.

// Processor super-registers 0 up to the back end's highest register number.
using tcpuregisterset = enumset<std::uint8_t, ((highest_cpu_superregister / 8 + 1) + 3) / 4 * 4>;

// A bit set over all 65536 super-register numbers: bit n in byte n div 8.
struct tsuperregisterset {
  std::uint8_t bits[8192];
};
void superregister_set_fill(tsuperregisterset& set, bool value, std::uint32_t count);
inline void superregister_set_include(tsuperregisterset& set, TSuperRegister n) {
  set.bits[n / 8] = static_cast<std::uint8_t>(set.bits[n / 8] | (1u << (n % 8)));
}
inline void superregister_set_exclude(tsuperregisterset& set, TSuperRegister n) {
  set.bits[n / 8] = static_cast<std::uint8_t>(set.bits[n / 8] & ~(1u << (n % 8)));
}
inline bool superregister_set_contains(const tsuperregisterset& set, TSuperRegister n) {
  return (set.bits[n / 8] >> (n % 8)) & 1u;
}

// ---------------------------------------------------------------------------
// The growable list of super-register numbers of the register allocator.
// Its counters are 32 bits wide: with up to 0xFFFE virtual registers a 16-bit
// capacity would wrap past 65535 and leave the buffer too small.

struct Tsuperregisterworklist {
  QXC_POOLED_RECORD

  std::uint32_t capacity;
  std::uint32_t growth;
  std::uint32_t length;
  TSuperRegister* buffer;

  void init();
  void copy_from(const Tsuperregisterworklist& other);
  void done();
  void add(TSuperRegister n);
  bool add_unique(TSuperRegister n);
  void clear() { length = 0; }
  void delete_at(std::uint32_t i);
  TSuperRegister item_at(std::uint32_t i) const;
  TSuperRegister take_first();
  bool remove(TSuperRegister n);
};

// ---------------------------------------------------------------------------
// Vector shuffles: a length byte followed by that many entries of two 4-bit
// element indexes.  Nil or length 0 means a plain whole-register copy.

struct tmmshuffle {
  std::uint8_t len;
  std::uint8_t shuffles[1];  // `len` entries; the allocation holds them all
};
using pmmshuffle = tmmshuffle*;

// The shuffle of length 0 that stands for a scalar move; set up by
// cgbase_initialisation.
extern pmmshuffle scalar_move_shuffle;

bool shuffle_reorders(const tmmshuffle* shuffle);
bool shuffle_is_empty(const tmmshuffle* shuffle);
void strip_shuffle(tmmshuffle* shuffle);

// ---------------------------------------------------------------------------
// Operand sizes.

enum TCgSize : std::uint8_t {
  OS_NO,
  OS_8, OS_16, OS_32, OS_64, OS_128,
  OS_S8, OS_S16, OS_S32, OS_S64, OS_S128,
  OS_F32, OS_F64, OS_F80, OS_C64, OS_F128,
  OS_M8, OS_M16, OS_M32, OS_M64, OS_M128, OS_M256, OS_M512,
  OS_MS8, OS_MS16, OS_MS32, OS_MS64, OS_MS128, OS_MS256, OS_MS512,
  OS_MF32, OS_MF128, OS_MF256, OS_MF512,
  OS_MD64, OS_MD128, OS_MD256, OS_MD512
};
inline constexpr std::size_t TCgSize_count = static_cast<std::size_t>(OS_MD512) + 1;
static_assert(TCgSize_count == 38);

extern const std::int32_t tcgsize_byte_size[TCgSize_count];
extern const TCgSize tcgsize_unsigned[TCgSize_count];
extern const TCgSize tcgsize_signed[TCgSize_count];

TCgSize integer_tcgsize(aint bytes);
TCgSize float_tcgsize(aint bytes);
TCgSize single_vector_tcgsize(aint bytes);
TCgSize double_vector_tcgsize(aint bytes);
shortstring tcgsize_name(TCgSize size);

// Size of each floating-point type.
extern const TCgSize float_type_tcgsize[tfloattype_count];

// ---------------------------------------------------------------------------
// Location kinds.  The kinds with a C are the read-only forms, owned by a
// variable, of the kind after which they stand.

enum TCGLoc : std::uint8_t {
  LOC_INVALID,
  LOC_VOID,
  LOC_CONSTANT,
  LOC_JUMP,
  LOC_FLAGS,
  LOC_REGISTER,
  LOC_CREGISTER,
  LOC_FPUREGISTER,
  LOC_CFPUREGISTER,
  LOC_MMXREGISTER,
  LOC_CMMXREGISTER,
  LOC_MMREGISTER,
  LOC_CMMREGISTER,
  LOC_SUBSETREG,
  LOC_CSUBSETREG,
  LOC_SUBSETREF,
  LOC_CSUBSETREF,
  LOC_CREFERENCE,
  LOC_REFERENCE
};
inline constexpr std::size_t TCGLoc_count = static_cast<std::size_t>(LOC_REFERENCE) + 1;
static_assert(TCGLoc_count == 19);
// The kinds without and with a memory reference, as ranges of TCGLoc.
inline constexpr TCGLoc TCGNonRefLoc_first = LOC_INVALID;
inline constexpr TCGLoc TCGNonRefLoc_last = LOC_CSUBSETREF;
inline constexpr TCGLoc TCGRefLoc_first = LOC_CREFERENCE;
inline constexpr TCGLoc TCGRefLoc_last = LOC_REFERENCE;

// Names of the location kinds in node-tree dumps (at most 12 characters).
extern const char* const location_kind_names[TCGLoc_count];
// The location kind of a variable kept in a register.
extern const TCGLoc register_variable_location[tvarregable_count];

// How a reference's symbol is addressed.
enum trefaddr : std::uint8_t {
  addr_no,
  addr_full,
  addr_pic,
  addr_pic_no_got,
  addr_page,
  addr_pageoffset,
  addr_gotpage,
  addr_gotpageoffset,
  // PowerPC: the 16-bit pieces of an address from bit 0, 16, 32 and 48, and
  // those from bit 16, 32 and 48 adjusted for the sign of the pieces below.
  addr_low,
  addr_high,
  addr_higher,
  addr_highest,
  addr_higha,
  addr_highera,
  addr_highesta
};
inline constexpr std::size_t trefaddr_count = static_cast<std::size_t>(addr_highesta) + 1;

enum topcg : std::uint8_t {
  OP_NONE, OP_MOVE, OP_ADD, OP_AND, OP_DIV, OP_IDIV, OP_IMUL, OP_MUL, OP_NEG,
  OP_NOT, OP_OR, OP_SAR, OP_SHL, OP_SHR, OP_SUB, OP_XOR, OP_ROL, OP_ROR
};
inline constexpr std::size_t topcg_count = static_cast<std::size_t>(OP_ROR) + 1;
static_assert(topcg_count == 18);

// Comparisons; OC_BE, OC_B, OC_AE and OC_A are the unsigned ones.
enum TOpCmp : std::uint8_t { OC_NONE, OC_EQ, OC_GT, OC_LT, OC_GTE, OC_LTE, OC_NE, OC_BE, OC_B, OC_AE, OC_A };
inline constexpr std::size_t TOpCmp_count = static_cast<std::size_t>(OC_A) + 1;
static_assert(TOpCmp_count == 11);

enum tindsymflag : std::uint8_t { is_data, is_weak };
using tindsymflags = enumset<tindsymflag, 4>;

TOpCmp inverse_comparison(TOpCmp c);
TOpCmp swapped_comparison(TOpCmp c);
bool is_commutative_operation(topcg op);

// ---------------------------------------------------------------------------
// References and locations.  They are compared byte by byte, so every
// producer clears the whole record, padding included, before filling it
// (codegen/cgutils.h).

// The position of a temporary in the stack frame; no_temp_position means none.
using treftemppos = std::int64_t;
inline constexpr treftemppos no_temp_position = INT64_MIN;

enum tvolatility : std::uint8_t { vol_read, vol_write };
using tvolatilityset = enumset<tvolatility, 1>;

// A memory operand.
// The pointers come first and the bytes last, so that no padding lies
// between them (every memory operand is one).
struct treference {
  aint offset;
  TAsmSymbol* symbol;
  TAsmSymbol* relative_symbol;
  treftemppos temp_position;
#if defined(QXC_CPU_AARCH64)
  TLinkedListItem* symbol_data;  // the constant-pool item holding the symbol's address
#endif
#if defined(QXC_CPU_I386)
  TRegister segment;
#endif
  TRegister base;
  TRegister index;
  trefaddr address_kind;
  std::uint8_t scale_factor;
#if defined(QXC_CPU_AARCH64)
  std::uint8_t shift_amount;
  taddressmode address_mode;
  tshiftmode shift_mode;
#endif
  tvolatilityset volatility;
  std::uint8_t alignment;

  // Every memory operand of an instruction is one of these.
  QXC_POOLED_RECORD
};
using preference = treference*;

// A bit field inside a register.
struct tsubsetregister {
  TRegister subset_register;
  std::uint8_t start_bit;
  std::uint8_t bit_length;
  TCgSize subset_size;
};

// A bit field in memory; bit_index_register is 0 when the start bit is constant.
// signed_field: the field's values extend by their top bit (a type whose
// range has negative values); read by the 64-bit fields of the i386
// compiler, whose operations on register pairs know no type.
struct tsubsetreference {
  treference ref;
  TRegister bit_index_register;
  std::uint8_t start_bit;
  std::uint8_t bit_length;
  bool signed_field;
};

// Any place an operand can be.  `kind` says which variant is valid; the
// location owns nothing it names.
struct tlocation {
  // Leaves the record uninitialised, as the set-ups clear it whole.
  tlocation() {}

  TCGLoc kind;
  TCgSize size;
  union {
    TResFlags resflags;
    std::int64_t value;
    std::uint64_t uvalue;  // the same constant read unsigned
    treference reference;
    struct {
      TRegister register_;  // `register` is reserved in C++
      TRegister register_high;
    };
    tregister128 register128;
    tsubsetregister sreg;
    tsubsetreference sref;
    struct {
      TAsmLabel* true_label;
      TAsmLabel* false_label;
    };
  };
};

// The sub-register of a register type that holds a value of a size, and the
// size a register's sub-register holds, as every back end answers them until
// its register table has its own: integer, address and temporary registers
// by byte count, floating-point and vector registers by scalar size or the
// whole register, other types without sub-register.
TSubRegister common_subregister_for_tcgsize(TRegisterType type, TCgSize size);
TCgSize common_tcgsize_of_register(std::uint32_t r);

// Start-up and shutdown of the unit: the scalar move shuffle.
void cgbase_initialisation();
void cgbase_finalisation();

}  // namespace qxc
