// The PowerPC register table, built at compile time from one description of
// the register groups, its searches by number and standard name, and the
// condition and flag rules.
#include "cpu/powerpc64/cpubase.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "codegen/cgbase.h"
#include "cpu/powerpc64/ppcregtables.h"
#include "driver/messageout.h"

namespace qxc::powerpc64 {

namespace {

// One group of registers of the table: `count` registers of a type, named
// by prefixes and their ordinal (or by one name when count is 1), with the
// debug number of the first one (-1: none) counted up through the group.
struct tregistergroup {
  const char* standard_prefix;
  const char* assembler_prefix;
  const char* numeric_prefix;  // nullptr: the numeric name is the assembler name
  std::uint8_t type;
  // This is the super-register of the group's first member; member i gets first_super + i. Whole
  // CR holds 0, so the condition fields start at 1 and CR7 is 8.
  std::uint16_t first_super;
  int count;
  int first_debug_number;
};

// The rows must run in rising order of type and then super-register, because the table is filled
// in this order and searched by number without sorting. That is why whole CR (super 0) stands
// before its fields (1 .. 8). Reordering rows, or adding one out of place, fails the order
// assertion below.
constexpr tregistergroup ppc_register_groups[] = {
    {"INVALID", "INVALID", nullptr, 0, 0, 1, -1},
    {"r", "r", "", ppc_int_type, 0, 32, 0},
    {"F", "f", "", ppc_fpu_type, 0, 32, 32},
    {"M", "v", "", ppc_vector_type, 0, 32, -1},
    {"CR", "cr", nullptr, ppc_special_type, 0, 1, -1},
    {"CR", "cr", nullptr, ppc_special_type, 1, 8, 68},
    {"XER", "xer", nullptr, ppc_special_type, 9, 1, 76},
    {"LR", "lr", nullptr, ppc_special_type, 10, 1, 65},
    {"CTR", "ctr", nullptr, ppc_special_type, 11, 1, 66},
    {"FPSCR", "fpscr", nullptr, ppc_special_type, 12, 1, -1},
};

// Writes prefix + (ordinal when numbered) into a fixed buffer.
template <std::size_t N>
constexpr void ppc_compose_name(char (&out)[N], const char* prefix, bool numbered, int ordinal) {
  // Handles ordinals 0 .. 99 without a leading zero: 7 gives "7", 31 gives "31". The longest name,
  // "INVALID", takes seven characters and leaves one terminating zero in the eight-byte columns. A
  // longer prefix would write past the array, which constant evaluation rejects at compile time.
  std::size_t k = 0;
  for (const char* p = prefix; *p != '\0'; ++p) out[k++] = *p;
  if (numbered) {
    if (ordinal >= 10) out[k++] = static_cast<char>('0' + ordinal / 10);
    out[k++] = static_cast<char>('0' + ordinal % 10);
  }
  while (k < N) out[k++] = '\0';
}

// Expands the groups row by row into consecutive entries: INVALID is 0, r0 .. r31 are 1 .. 32, F0
// .. F31 are 33 .. 64, M0 .. M31 are 65 .. 96, whole CR is 97, CR0 .. CR7 are 98 .. 105, and XER,
// LR, CTR and FPSCR end the table at 109.
constexpr std::array<tregistertableentry, register_table_size> build_ppc_register_table() {
  std::array<tregistertableentry, register_table_size> table{};
  int index = 0;
  for (const tregistergroup& group : ppc_register_groups) {
    for (int i = 0; i < group.count; ++i) {
      tregistertableentry& e = table[static_cast<std::size_t>(index++)];
      // The whole CR register is one name; its fields and the groups count.
      const bool numbered = group.count > 1;
      ppc_compose_name(e.standard_name, group.standard_prefix, numbered, i);
      ppc_compose_name(e.assembler_name, group.assembler_prefix, numbered, i);
      if (group.numeric_prefix != nullptr)
        ppc_compose_name(e.numeric_name, group.numeric_prefix, true, i);
      else
        ppc_compose_name(e.numeric_name, group.assembler_prefix, numbered, i);
      e.number = ppc_register(group.type, static_cast<std::uint16_t>(group.first_super + i));
      // A group without debug numbers gives -1 to each member instead of counting up from -1. The
      // highest number in use is 75 + 0 fields above CR0's 68 or XER's 76, so the narrowing to
      // eight signed bits loses nothing.
      const int debug = group.first_debug_number < 0 ? -1 : group.first_debug_number + i;
      e.stabs_number = static_cast<std::int8_t>(debug);
      e.dwarf_number = static_cast<std::int8_t>(debug);
    }
  }
  return table;
}

constexpr std::array<tregistertableentry, register_table_size> ppc_register_table = build_ppc_register_table();

constexpr int ppc_register_group_total() {
  int total = 0;
  for (const tregistergroup& group : ppc_register_groups) total += group.count;
  return total;
}
// Too few registers would leave zeroed entries at the end of the table, so the sum of the group
// counts has to match the table size exactly.
static_assert(ppc_register_group_total() == register_table_size);

// Checks for strictly rising numbers, which also rules out duplicates. register_index_by_number
// depends on it, since it bisects the table itself and has no separate index.
constexpr bool ppc_table_in_number_order() {
  for (int i = 1; i < register_table_size; ++i)
    if (ppc_register_table[static_cast<std::size_t>(i - 1)].number >= ppc_register_table[static_cast<std::size_t>(i)].number)
      return false;
  return true;
}
static_assert(ppc_table_in_number_order(), "the number index is the identity");

// The table positions sorted by the byte-wise order of a name column.
template <auto Column>
constexpr std::array<std::uint8_t, register_table_size> build_ppc_name_index() {
  // Starts from the identity permutation and sorts positions, not entries, so the table stays in
  // number order. A position fits a byte because the table has 110 entries. The order is textual:
  // "r10" comes before "r2", and upper-case names come before lower-case ones.
  std::array<std::uint8_t, register_table_size> index{};
  for (int i = 0; i < register_table_size; ++i) index[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  std::sort(index.begin(), index.end(), [](std::uint8_t a, std::uint8_t b) {
    return register_name_text(ppc_register_table[a].*Column) < register_name_text(ppc_register_table[b].*Column);
  });
  return index;
}

constexpr auto ppc_standard_name_index = build_ppc_name_index<&tregistertableentry::standard_name>();

// These spot checks pin the layout at its group boundaries: r8 is at 1 + 8 = 9, whole CR follows
// the 1 + 96 earlier entries at 97, and CR7 is at 98 + 7 = 105.
static_assert(register_name_text(ppc_register_table[9].standard_name) == "r8");
static_assert(register_name_text(ppc_register_table[97].assembler_name) == "cr");
static_assert(register_name_text(ppc_register_table[105].standard_name) == "CR7");
static_assert(register_name_text(ppc_register_table[1].numeric_name) == "0");
static_assert(ppc_register_table[107].dwarf_number == 65);

// Compares with the same byte-wise string_view order that sorted the index; a different order here
// would make the search in find_register_by_name miss names.
bool ppc_standard_name_before(int index, std::string_view key) {
  return register_name_text(ppc_register_table[static_cast<std::size_t>(index)].standard_name) < key;
}

}  // namespace

// The index is used unchecked, so callers must keep it within 0 .. 109.
const tregistertableentry& register_table_entry(int index) {
  return ppc_register_table[static_cast<std::size_t>(index)];
}

// The index is a static constant, so the returned pointer stays valid for the whole run. It points
// to register_table_size positions into the register table, sorted by assembler name.
const std::uint8_t* assembler_name_search_index() {
  static constexpr auto index = build_ppc_name_index<&tregistertableentry::assembler_name>();
  return index.data();
}

// Narrows to the first entry whose number is not below r, then tests it for equality. For r5 the
// upper bound falls 109, 54, 27, 13, 6, then the lower bound climbs 4, 6, and entry 6 matches. The
// result 0 stands both for an absent number and for NR_NO itself, so callers that care must tell
// them apart.
int register_index_by_number(std::uint32_t r) {
  int lo = 0;
  int hi = register_table_size - 1;
  while (lo != hi) {
    const int mid = (lo + hi) / 2;
    if (ppc_register_table[static_cast<std::size_t>(mid)].number < r)
      lo = mid + 1;
    else
      hi = mid;
  }
  return ppc_register_table[static_cast<std::size_t>(lo)].number == r ? lo : 0;
}

// Bisects the sorted name index, not the table, and turns the final position back into a table
// entry. An unknown or empty name ends at some neighbour, fails the equality test and yields the
// number of entry 0, which is also the answer for "INVALID".
std::uint32_t find_register_by_name(const shortstring& name) {
  const std::string_view key = name.view();
  int lo = 0;
  int hi = register_table_size - 1;
  while (lo != hi) {
    const int mid = (lo + hi) / 2;
    if (ppc_standard_name_before(ppc_standard_name_index[static_cast<std::size_t>(mid)], key))
      lo = mid + 1;
    else
      hi = mid;
  }
  const tregistertableentry& e = ppc_register_table[ppc_standard_name_index[static_cast<std::size_t>(lo)]];
  return register_name_text(e.standard_name) == key ? e.number : ppc_register_table[0].number;
}

shortstring standard_name_of_register(std::uint32_t r) {
  const int index = register_index_by_number(r);
  // Index 0 is ambiguous: only r == 0 really is the INVALID entry, and any other number that lands
  // there is outside the table and is named as a virtual register.
  if (index == 0 && r != 0) return virtual_register_name(r);
  return shortstring(ppc_register_table[static_cast<std::size_t>(index)].standard_name);
}

// An absent number falls on entry 0, whose debug number is -1, so it gives the same answer as
// registers listed without one, such as the vector registers, whole CR and FPSCR.
int dwarf_register_number_unchecked(std::uint32_t r) {
  return ppc_register_table[static_cast<std::size_t>(register_index_by_number(r))].dwarf_number;
}

int dwarf_register_number(std::uint32_t r) {
  const int number = dwarf_register_number_unchecked(r);
  if (number == -1) report_internal_error(200603251);
  return number;
}

int stabs_register_number(std::uint32_t r) {
  return ppc_register_table[static_cast<std::size_t>(register_index_by_number(r))].stabs_number;
}

TCgSize tcgsize_of_register(std::uint32_t r) {
  switch (register_type_of(r)) {
    case R_INTREGISTER: return OS_64;
    case R_FPUREGISTER: return OS_F64;
    // The table's vector registers are of the type below R_MMREGISTER.
    case R_MMXREGISTER:
    case R_MMREGISTER: return OS_M128;
    default: report_internal_error(200303181);
  }
}

TSubRegister subregister_for_tcgsize(TRegisterType, TCgSize) { return R_SUBNONE; }

bool is_cr_field_register(std::uint32_t r) {
  const TSuperRegister super = superregister_of(r);
  // The type test is needed because r1 .. r8 share these super-register numbers. The range leaves
  // out whole CR at 0 and XER at 9.
  return register_type_of(r) == R_SPECIALREGISTER && super >= 1 && super <= 8;
}

// ---------------------------------------------------------------------------
// Conditions and flags.

bool opcode_transfers_control(TAsmOp op) {
  // The range test depends on the order of the opcode list: an opcode placed between a_b and
  // a_bclrl there becomes a jump here as well.
  return (op >= a_b && op <= a_bclrl) || op == a_tw || op == a_twi || op == a_bf || op == a_bt;
}

// The pairs are symmetric, so inverting twice restores the original flag.
void invert_result_flags(TResFlags& flags) {
  switch (flags.flag) {
    case F_EQ: flags.flag = F_NE; break;
    case F_NE: flags.flag = F_EQ; break;
    case F_LT: flags.flag = F_GE; break;
    case F_LE: flags.flag = F_GT; break;
    case F_GT: flags.flag = F_LE; break;
    case F_GE: flags.flag = F_LT; break;
    case F_FA: flags.flag = F_FBE; break;
    case F_FBE: flags.flag = F_FA; break;
    case F_FAE: flags.flag = F_FB; break;
    case F_FB: flags.flag = F_FAE; break;
    default: report_internal_error(2014041901);
  }
}

namespace {

// BO bits: 0x10 ignores the condition bit, 0x08 branches when it is set,
// 0x04 leaves the count register alone.
constexpr std::uint8_t bo_ignore_condition = 0x10;
constexpr std::uint8_t bo_branch_if_true = 0x08;
constexpr std::uint8_t bo_ignore_counter = 0x04;

// C_NL and C_NG are second spellings of C_GE and C_LE, so inverting them twice gives C_GE and
// C_LE, not the original enumerator. Code that compares conditions after a double inversion must
// allow for that.
TAsmCondFlag opposite_condition_flag(TAsmCondFlag cond) {
  switch (cond) {
    case C_None: return C_None;
    case C_LT: return C_GE;
    case C_GE: return C_LT;
    case C_LE: return C_GT;
    case C_GT: return C_LE;
    case C_EQ: return C_NE;
    case C_NE: return C_EQ;
    case C_NL: return C_LT;
    case C_NG: return C_GT;
    case C_SO: return C_NS;
    case C_NS: return C_SO;
    case C_UN: return C_NU;
    case C_NU: return C_UN;
    case C_T: return C_F;
    case C_F: return C_T;
    case C_DNZT: return C_DNZF;
    case C_DNZF: return C_DNZT;
    case C_DZT: return C_DZF;
    case C_DZF: return C_DZT;
    default: report_internal_error(2005022501);
  }
}

}  // namespace

TAsmCond invert_condition(const TAsmCond& c) {
  TAsmCond result = c;
  if (c.simple) {
    result.cond = opposite_condition_flag(c.cond);
  } else {
    // Only "branch on the bit, leave the counter" has a one-instruction
    // opposite; the counting and unconditional forms do not.
    if ((c.bo & bo_ignore_condition) != 0 || (c.bo & bo_ignore_counter) == 0) report_internal_error(2005022501);
    // With BO 0x0C (bit set, counter ignored) the flip gives 0x04, the branch on a clear bit, and
    // flipping again gives 0x0C. BO 0x14 is refused for its 0x10 bit and BO 0x08 for its missing
    // 0x04 bit.
    result.bo = static_cast<std::uint8_t>(c.bo ^ bo_branch_if_true);
  }
  return result;
}

// Conditions in BO/BI form never compare equal, even with identical bytes. The prediction hint is
// left out of the comparison.
bool same_condition(const TAsmCond& a, const TAsmCond& b) {
  return a.simple && b.simple && a.cond == b.cond && a.cr == b.cr;
}

TAsmCond condition_from_flags(const TResFlags& flags) {
  // Starting from no_condition sets the simple form and clears the hint; only the field and the
  // condition are filled in afterwards. The field needs no adjustment, as both structures count
  // CR0 as 1.
  TAsmCond c = no_condition;
  c.cr = flags.cr;
  switch (flags.flag) {
    case F_EQ: c.cond = C_EQ; break;
    case F_NE: c.cond = C_NE; break;
    case F_LT: c.cond = C_LT; break;
    case F_LE: c.cond = C_LE; break;
    case F_GT: c.cond = C_GT; break;
    case F_GE: c.cond = C_GE; break;
    case F_SO: c.cond = C_SO; break;
    default: report_internal_error(200112301);
  }
  if (flags.cr == 0) report_message_text(vl_error, "Wrong use of whole CR register in falgs_to_cond");
  return c;
}

void condition_from_bo_bi(std::uint8_t bo, std::uint8_t bi, TAsmCond& c) {
  c.simple = false;
  c.bo = bo;
  c.bi = bi;
}

void condition_for_cr_field(TAsmCondFlag cond, std::uint8_t field, TAsmCond& c) {
  c.dirhint = DH_None;
  c.simple = true;
  c.cond = cond;
  // C_None tests nothing, so the field byte is left as the caller had it.
  if (cond == C_None) return;
  // Relies on the enumerators from C_T on being the bit-testing ones. Bit numbers are stored
  // unchanged, while fields are shifted by one: field 0 is stored as 1, which keeps 0 free for
  // whole CR.
  if (cond >= C_T)
    c.crbit = field;
  else
    c.cr = static_cast<std::uint8_t>(field + 1);
}

}  // namespace qxc::powerpc64
