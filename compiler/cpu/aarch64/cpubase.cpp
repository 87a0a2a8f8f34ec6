// The AArch64 register table, mnemonics, condition texts and operand-size
// helpers.
#include "cpu/aarch64/cpubase.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "codegen/cgbase.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

// Answers code-generator questions about registers, mnemonics, conditions and sizes from constant
// arrays and from one register table built at first use. Register look-ups by number or name both
// yield a row index, and the name, number or DWARF value is then read from that row. Row 0 doubles
// as the answer for a miss, so callers test for index 0. The text arrays are indexed by the raw
// enum value and must follow the enum order. The condition, flag and size helpers hold no state
// and rely on the numeric order of their enums.
const char* const aarch64_opcode_texts[TAsmOp_count] = {
  "none", "b", "cbz", "cbnz", "tbz", "tbnz", "bl", "blr", "br", "ret", "brk", "hlt", "hvc", "smc",
  "svc", "eret", "dcps1", "dcps2", "dcps3", "drps", "dc", "at", "tlbi", "hint", "clrex", "dsb",
  "dmb", "isb", "ldr", "str", "ldur", "stur", "ldp", "stp", "ldnp", "stnp", "ldtr", "sttr", "ldxr",
  "ldxp", "stxr", "stxp", "ldar", "stlr", "ldaxr", "stlxr", "stlxp", "ld1", "ld2", "ld3", "ld4",
  "st1", "st2", "st3", "st4", "ld1r", "ld2r", "ld3r", "ld4r", "prfm", "prfum", "add", "sub", "cmp",
  "cmn", "and", "eor", "orr", "orn", "tst", "movz", "movn", "movk", "mrs", "msr", "adrp", "adr",
  "bfm", "sbfm", "ubfm", "extr", "adc", "sbc", "bic", "eon", "asrv", "lslv", "lsrv", "rorv",
  "madd", "msub", "smaddl", "smsubl", "smulh", "umaddl", "umsubl", "umulh", "sdiv", "udiv", "cls",
  "clz", "rbit", "rev", "rev16", "rev32", "csel", "csinc", "csinv", "csneg", "ccmn", "ccmp", "nop",
  "yield", "wfe", "wfi", "sev", "sevl", "mov", "bfi", "bfxil", "sbfiz", "sbfx", "ubfiz", "ubfx",
  "asr", "lsl", "lsr", "ror", "sxt", "uxt", "neg", "ngc", "mvn", "mneg", "mul", "smnegl", "smull",
  "umnegl", "umull", "cset", "csetm", "cinc", "cinv", "cneg", "fmov", "fcvt", "fcvtas", "fcvtau",
  "fcvtms", "fcvtmu", "fcvtns", "fcvtnu", "fcvtps", "fcvtpu", "fcvtzs", "fcvtzu", "scvtf", "ucvtf",
  "frinta", "frinti", "frintm", "frintn", "frintp", "frintx", "frintz", "fabs", "fneg", "fsqrt",
  "fadd", "fdiv", "fmul", "fnmul", "fsub", "fmax", "fmin", "fminnm", "fmadd", "fmsub", "fnmadd",
  "fnmsub", "fcmp", "fcmpe", "fccmp", "fccmpe", "fcsel", "umov", "ins", "movi"
};

const char* const aarch64_condition_texts[] = {"",   "eq", "ne", "hs", "lo", "mi", "pl", "vs", "vc",
                                               "hi", "ls", "ge", "lt", "gt", "le", "al", "nv"};

const char* const aarch64_postfix_texts[TOpPostfix_count] = {"", "s", "b", "sb", "h", "sh", "w", "sw"};

// The table and its two sorted indexes, built once from the layout rules.
struct taarch64registertable {
  std::array<std::string, register_table_size> names;
  std::array<tregistertableentry, register_table_size> entries;
  // Holds row indexes into entries, not register numbers. A byte is enough for 231 rows; a table
  // of more than 256 rows would need a wider type here, in by_name and in by_key.
  std::array<std::uint8_t, register_table_size> by_number;
  std::array<std::uint8_t, register_table_size> by_name;
  // The index of every number of a small type, sub-register and
  // super-register (see number_key), 0 for numbers not in the table: the
  // writers and allocators look a register up for every operand.
  std::array<std::uint8_t, 1u << 14> by_key;
};

// A key below 2^14 for the numbers of types below 8, sub-registers below 32
// and super-registers below 64; -1 for the others.
int number_key(std::uint32_t r) {
  // A number packs the type in bits 24 and up, the sub-register in bits 16 to 23 and the
  // super-register in the low 16 bits. NR_X8, 0x01050008, splits into 1, 5 and 8 and gives key
  // 2048 + 320 + 8 = 2376.
  const std::uint32_t type = r >> 24;
  const std::uint32_t sub = (r >> 16) & 0xFF;
  const std::uint32_t super = r & 0xFFFF;
  // These limits keep the three fields from overlapping in the key: 3 bits of type, 5 of
  // sub-register and 6 of super-register. Raising one of them means changing the shifts below and
  // the size of by_key too.
  if (type >= 8 || sub >= 32 || super >= 64) return -1;
  return static_cast<int>(type << 11 | sub << 6 | super);
}

// Adds the rows first and derives the indexes afterwards, since the sorts and the key table read
// finished entries.
taarch64registertable build_aarch64_register_table() {
  taarch64registertable t;
  int i = 0;
  auto add = [&](std::string name, std::uint32_t number, int dwarf) {
    t.names[i] = std::move(name);
    t.entries[i] = {nullptr, number, static_cast<std::int8_t>(dwarf)};
    ++i;
  };
  // Must stay the first row: the zero fill of by_key, the failed search and the -1 for an unknown
  // DWARF number all rely on index 0 meaning absent.
  add("INVALID", 0, -1);
  for (int n = 0; n <= 30; ++n) {
    add("w" + std::to_string(n), make_register(R_INTREGISTER, n, R_SUBD), n);
    add("x" + std::to_string(n), make_register(R_INTREGISTER, n, R_SUBQ), n);
  }
  // The zero register and the stack pointer share DWARF number 31 but differ in super-register, 31
  // against 32, so a DWARF number alone does not identify a row.
  add("wzr", NR_WZR, 31);
  add("xzr", NR_XZR, 31);
  add("wsp", NR_WSP, 31);
  add("sp", NR_SP, 31);
  const char vector_prefixes[] = {'b', 'h', 's', 'd', 'q'};
  const TSubRegister vector_subs[] = {R_SUBL, R_SUBW, R_SUBMMS, R_SUBMMD, R_SUBQ};
  // The five widths of a vector register share one DWARF number, 64 + n: b7 and q7 both give 71.
  for (int n = 0; n <= 31; ++n)
    for (int k = 0; k < 5; ++k)
      add(std::string(1, vector_prefixes[k]) + std::to_string(n),
          make_register(R_MMREGISTER, static_cast<TSuperRegister>(n), vector_subs[k]), 64 + n);
  add("nzcv", NR_NZCV, 0);
  add("fpcr", NR_FPCR, 0);
  add("fpsr", NR_FPSR, 0);
  add("tpidr_el0", NR_TPIDR_EL0, 0);
  // The rows add up to 1 + 62 + 4 + 160 + 4 = 231. Adding a register means raising
  // register_table_size with it.
  if (i != register_table_size) report_internal_error(2026123100);
  for (int k = 0; k < register_table_size; ++k) {
    t.entries[k].name = t.names[k].c_str();
    t.by_number[k] = static_cast<std::uint8_t>(k);
    t.by_name[k] = static_cast<std::uint8_t>(k);
  }
  std::stable_sort(t.by_number.begin(), t.by_number.end(),
                   [&](std::uint8_t a, std::uint8_t b) { return t.entries[a].number < t.entries[b].number; });
  // Byte order, not numeric order: "x10" comes before "x2". The look-up by name has to compare
  // with strcmp as well, or its binary search would go astray.
  std::stable_sort(t.by_name.begin(), t.by_name.end(), [&](std::uint8_t a, std::uint8_t b) {
    return std::strcmp(t.entries[a].name, t.entries[b].name) < 0;
  });
  t.by_key.fill(0);
  for (int k = register_table_size - 1; k >= 0; --k) {
    // Of numbers named twice the first entry wins, as in the sorted search.
    const int key = number_key(t.entries[k].number);
    if (key >= 0) t.by_key[static_cast<std::size_t>(key)] = static_cast<std::uint8_t>(k);
  }
  return t;
}

const taarch64registertable& aarch64_register_table() {
  // Built on the first call; later calls return the same object, so references to its entries stay
  // valid between calls.
  static const taarch64registertable table = build_aarch64_register_table();
  return table;
}

// The binary search over the sorted index shared by both look-ups.
template <typename Below, typename Equal>
int search_aarch64_register_index(const std::array<std::uint8_t, register_table_size>& sorted, Below below,
                                  Equal equal) {
  // Narrows to the first row that is not below the wanted one. If every row is below it, low stops
  // at the last row, so the equality test decides in each case and no index leaves the array.
  int low = 0;
  int high = register_table_size - 1;
  while (low != high) {
    int middle = (low + high) / 2;
    if (below(sorted[middle]))
      low = middle + 1;
    else
      high = middle;
  }
  return equal(sorted[low]) ? sorted[low] : 0;
}

}  // namespace

// The array has a fixed size, so a mnemonic forgotten at the end would compile and leave a null
// pointer, and one forgotten in the middle would shift all later texts.
const char* opcode_text(TAsmOp op) { return op < TAsmOp_count ? aarch64_opcode_texts[op] : ""; }

const char* condition_text(TAsmCond c) { return c <= C_NV ? aarch64_condition_texts[c] : ""; }

const char* postfix_text(TOpPostfix pf) { return pf < TOpPostfix_count ? aarch64_postfix_texts[pf] : ""; }

const tregistertableentry& register_table_entry(int index) {
  // An index outside the table yields the "INVALID" row instead of an error.
  if (index < 0 || index >= register_table_size) index = 0;
  return aarch64_register_table().entries[index];
}

int register_table_index_by_number(std::uint32_t r) {
  const taarch64registertable& t = aarch64_register_table();
  // A key that fits settles the question, even when the stored index is 0. Only numbers outside
  // the key range, such as virtual registers from 64 up, reach the binary search.
  if (const int key = number_key(r); key >= 0) return t.by_key[static_cast<std::size_t>(key)];
  return search_aarch64_register_index(
      t.by_number, [&](std::uint8_t k) { return t.entries[k].number < r; },
      [&](std::uint8_t k) { return t.entries[k].number == r; });
}

int register_table_index_by_name(const shortstring& name) {
  const taarch64registertable& t = aarch64_register_table();
  const std::string key = name.str();
  return search_aarch64_register_index(
      t.by_name, [&](std::uint8_t k) { return std::strcmp(t.entries[k].name, key.c_str()) < 0; },
      [&](std::uint8_t k) { return key == t.entries[k].name; });
}

std::uint32_t find_register_by_name(const shortstring& name) {
  return aarch64_register_table().entries[register_table_index_by_name(name)].number;
}

shortstring assembler_name_of_register(std::uint32_t r) {
  int index = register_table_index_by_number(r);
  // Number 0 also lands here, so it gets its text from virtual_register_name and not "INVALID".
  if (index == 0) return virtual_register_name(r);
  return shortstring(aarch64_register_table().entries[index].name);
}

int dwarf_register_number_unchecked(std::uint32_t r) {
  return aarch64_register_table().entries[register_table_index_by_number(r)].dwarf_number;
}

int dwarf_register_number(std::uint32_t r) {
  int n = dwarf_register_number_unchecked(r);
  if (n == -1) report_internal_error(200603251);
  return n;
}

TSubRegister subregister_for_tcgsize(TRegisterType type, TCgSize size) {
  switch (type) {
    // Sizes other than the two 64-bit ones, narrower integers included, take the 32-bit form.
    case R_INTREGISTER: return (size == OS_64 || size == OS_S64) ? R_SUBQ : R_SUBD;
    case R_MMREGISTER:
      // Scalars by their precision.  The code-generator core also moves
      // whole 4- and 8-byte values and 128-bit vectors through vector
      // registers; those get the sub-register of their width.
      switch (size) {
        case OS_F32: case OS_32: case OS_S32: case OS_M32: return R_SUBMMS;
        case OS_F64: case OS_64: case OS_S64: case OS_M64: return R_SUBMMD;
        case OS_M128: return R_SUBMMWHOLE;
        default: report_internal_error(2009112701);
      }
    default: return R_SUBQ;
  }
}

// Not a full inverse of subregister_for_tcgsize: a vector register chosen for OS_32 or OS_M32
// reads back as OS_F32, since the sub-register records only the width.
TCgSize tcgsize_of_register(std::uint32_t r) {
  switch (register_type_of(r)) {
    case R_INTREGISTER: return subregister_of(r) == R_SUBD ? OS_32 : OS_64;
    case R_MMREGISTER:
      switch (subregister_of(r)) {
        case R_SUBMMS: return OS_F32;
        case R_SUBMMD: return OS_F64;
        case R_SUBMMWHOLE: return OS_M128;
        default: report_internal_error(2009112903);
      }
    default: report_internal_error(200303181);
  }
}

int tcgsize_log2_size(TCgSize size) {
  // Indexed by the raw TCgSize value, so a reordered enum needs a reordered table. An entry of 3
  // stands for 8 bytes.
  static const std::uint8_t log2_sizes[16] = {0, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 2, 3, 0, 3, 4};
  if (size >= 16) report_internal_error(2026123101);
  return log2_sizes[size];
}

void inverse_flags(TResFlags& f) {
  // The flags come in pairs (F_EQ/F_NE, F_CS/F_CC, ...): flip the low bit.
  if (f <= F_LE) f = static_cast<TResFlags>(f ^ 1);
}

TAsmCond condition_of_flags(TResFlags f) {
  if (f > F_LE) report_internal_error(200112301);
  // Both enums list the conditions in the same order, so a fixed offset is enough: F_CS is 2 and
  // becomes C_HS, which is 3.
  return static_cast<TAsmCond>(static_cast<int>(C_EQ) + static_cast<int>(f));
}

TAsmCond inverse_condition(TAsmCond c) {
  // C_AL and C_NV have no opposite here, so callers must be ready for C_None.
  if (c == C_None || c == C_AL || c == C_NV || c > C_NV) return C_None;
  // C_EQ/C_NE, C_HS/C_LO, ... are pairs starting at an odd value.
  return static_cast<TAsmCond>(((c - 1) ^ 1) + 1);
}

// Tries each element size from 2 bits up to the width and accepts when the low element is a single
// run of ones, possibly wrapped around, whose repetition gives the whole value. For 0x00FF00FF at
// 32 bits, sizes 2 to 8 see only ones and are skipped, and 16 matches. The value 5 fails at every
// size.
bool is_logical_immediate(std::uint64_t value, TCgSize size) {
  int width = 64;
  if (size != OS_64 && size != OS_S64) {
    width = 32;
    value &= 0xFFFFFFFFu;
  }
  const std::uint64_t all_ones = width == 64 ? ~std::uint64_t{0} : std::uint64_t{0xFFFFFFFF};
  if (value == 0 || value == all_ones) return false;
  for (int e = 2; e <= width; e *= 2) {
    // Shifting a 64-bit value by 64 is undefined in C++, so the full mask is written out.
    const std::uint64_t mask = e == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << e) - 1;
    const std::uint64_t element = value & mask;
    // A uniform element would repeat to all zeros or all ones, both ruled out above. It also
    // guarantees that the scan below meets a change before reaching e.
    if (element == 0 || element == mask) continue;
    // From the end of the element's first run, at most one more change from
    // zeros to ones and back: one run of ones after rotation.
    int i = 1;
    const std::uint64_t first = element & 1;
    while (i < e && ((element >> i) & 1) == first) ++i;
    // The change that ended the first run is not counted. Thus 1001 has one change and passes as a
    // wrapped run, while 0101 has two and fails.
    int changes = 0;
    std::uint64_t current = (element >> i) & 1;
    bool rotated_run = true;
    for (++i; i < e; ++i) {
      std::uint64_t bit = (element >> i) & 1;
      if (bit != current) {
        current = bit;
        if (++changes > 1) {
          rotated_run = false;
          break;
        }
      }
    }
    if (!rotated_run) continue;
    std::uint64_t replicated = element;
    // A mismatch here rules out only this element size; a larger one may still fit.
    for (int shift = e; shift < width; shift += e) replicated |= element << shift;
    if (replicated == value) return true;
  }
  return false;
}

}  // namespace qxc
