// The AT&T opcode and register names and the suffix tables.
#include "cpu/x86/itcpugas.h"

#include <array>

#include "codegen/cgbase.h"

namespace qxc {

// Supplies the AT&T spelling as tables indexed by opcode, operand size or register table index.
// The opcode names and their suffix classes are two columns expanded from the same list, so one
// opcode number selects matching entries in both. The register names are built in three
// constant-evaluated steps: a store of texts, pointers into that store, and an index sorted by
// text. The two functions at the end translate between names and register numbers through these
// tables.
const char* const att_opcode_names[TAsmOp_count] = {
#define QXC_X86_OPCODE(ident, standard_name, att_name, suffix_class) att_name,
#include "cpu/x86/x86ops.def"
#undef QXC_X86_OPCODE
};

const TAttSuffix att_opcode_suffix_classes[TAsmOp_count] = {
#define QXC_X86_OPCODE(ident, standard_name, att_name, suffix_class) suffix_class,
#include "cpu/x86/x86ops.def"
#undef QXC_X86_OPCODE
};

// Entries are matched to topsize by position, so both must change together. Texts repeat: "l"
// stands at indexes 3, 9 and 12, so a text alone does not identify a size.
const char* const att_size_suffix_texts[topsize_count] = {
    "",  "b", "w", "l", "q", "bw", "bl", "wl", "s", "l", "q", "s",
    "l", "t", "v", "",  "d", "",   "",   "",   "t", "x", "y", "z"};

const char* const att_suffix_texts[att_suffix_count] = {"", "BW", "BL", "WL", "B", "W", "L",
                                                        "S", "Q", "T", "X", "Y", "Z"};

// Rows follow tattsuffixtable and columns follow att_suffix_texts. The suffix "L" (column 6) gives
// S_L, S_FL, S_IL and S_NO in the four rows; S_NO marks a suffix without a size in that class.
const topsize att_suffix_sizes[4][att_suffix_count] = {
    {S_NO, S_BW, S_BL, S_WL, S_B, S_W, S_L, S_NO, S_NO, S_NO, S_NO, S_NO, S_NO},
    {S_NO, S_NO, S_NO, S_NO, S_NO, S_NO, S_FL, S_FS, S_NO, S_FX, S_NO, S_NO, S_NO},
    {S_NO, S_NO, S_NO, S_NO, S_NO, S_NO, S_IL, S_IS, S_IQ, S_NO, S_NO, S_NO, S_NO},
    {S_NO, S_NO, S_NO, S_NO, S_NO, S_NO, S_NO, S_NO, S_NO, S_NO, S_XMM, S_YMM, S_ZMM}};

namespace {

// "%" before each standard name of the register table, made when the
// compiler is built.
struct tattnamestore {
  // Sixteen bytes hold the "%", the name and the terminating zero, which leaves 14 characters for
  // a standard name.
  char text[x86_register_table_size][16];
};

constexpr tattnamestore att_build_names() {
  constexpr const char* standard[x86_register_table_size] = {
#define QXC_X86_REGISTER(name, number, dwarf, stabs, operand_type) name,
#include "cpu/x86/x86regs.def"
#undef QXC_X86_REGISTER
  };
  // The zero fill supplies the terminators, because the copy loop stops before writing one.
  tattnamestore store{};
  for (int i = 0; i < x86_register_table_size; ++i) {
    int k = 0;
    if (i != 0) store.text[i][k++] = '%';
    for (const char* p = standard[i]; *p != 0; ++p) store.text[i][k++] = *p;
  }
  return store;
}
constexpr tattnamestore att_name_store = att_build_names();

constexpr int att_compare_names(const char* a, const char* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(static_cast<unsigned char>(*a)) - static_cast<int>(static_cast<unsigned char>(*b));
}

constexpr std::array<const char*, x86_register_table_size> att_build_name_pointers() {
  std::array<const char*, x86_register_table_size> names{};
  for (int i = 0; i < x86_register_table_size; ++i) names[i] = att_name_store.text[i];
  return names;
}

constexpr std::array<std::uint8_t, x86_register_table_size> att_build_name_index() {
  std::array<std::uint8_t, x86_register_table_size> index{};
  for (int i = 0; i < x86_register_table_size; ++i) index[i] = static_cast<std::uint8_t>(i);
  // Insertion sort on the texts. "INVALID" has no "%", and "I" sorts after "%", so index 0 ends up
  // last.
  for (int i = 1; i < x86_register_table_size; ++i)
    for (int j = i; j > 0 && att_compare_names(att_name_store.text[index[j]], att_name_store.text[index[j - 1]]) < 0;
         --j) {
      const std::uint8_t k = index[j];
      index[j] = index[j - 1];
      index[j - 1] = k;
    }
  return index;
}

}  // namespace

const std::array<const char*, x86_register_table_size> att_register_names = att_build_name_pointers();
const std::array<std::uint8_t, x86_register_table_size> att_register_name_index = att_build_name_index();

std::uint32_t find_att_register_by_name(const shortstring& name) {
  return x86_register_numbers[find_x86_register_index_by_name(name, att_register_names.data(),
                                                               att_register_name_index.data())];
}

shortstring att_register_name(std::uint32_t r) {
  const int index = find_x86_register_index(r);
  // Index 0 means that the number is not in the table.
  if (index != 0) return shortstring(att_register_names[index]);
  shortstring text("%");
  text.append(virtual_register_name(r).view());
  return text;
}

}  // namespace qxc
