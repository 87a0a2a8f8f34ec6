// Tests of the AArch64 register table, conditions and operand-size helpers,
// and of the logical-immediate test against the cross assembler.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "codegen/cgbase.h"
#include "codegen_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;

// Each case runs through the table in both directions, so number, name and index must agree with
// one another. The w and x views of a register sit next to each other: x0 is entry 2 and x29 is
// entry 2 + 2 * 29 = 60.
TEST(Aarch64Registers, TableEntriesByNumberNameAndDwarfNumber) {
  struct Case {
    const char* name;
    std::uint32_t number;
    int index;
    // Views of one register share this number, as w0 and x0 do with 0. The zero register and the
    // stack pointer both give 31, so the mapping cannot be reversed.
    int dwarf;
  } cases[] = {
      {"w0", 0x01040000, 1, 0},         {"x0", 0x01050000, 2, 0},         {"x29", 0x0105001D, 60, 29},
      {"x30", 0x0105001E, 62, 30},      {"wzr", 0x0104001F, 63, 31},      {"xzr", 0x0105001F, 64, 31},
      {"wsp", 0x01040020, 65, 31},      {"sp", 0x01050020, 66, 31},       {"b0", 0x04010000, 67, 64},
      {"s0", 0x04090000, 69, 64},       {"d1", 0x040A0001, 75, 65},       {"q31", 0x0405001F, 226, 95},
      {"nzcv", 0x05000000, 227, 0},     {"fpsr", 0x05000002, 229, 0},     {"tpidr_el0", 0x05000003, 230, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(register_table_index_by_number(c.number), c.index);
    EXPECT_EQ(register_table_index_by_name(shortstring(c.name)), c.index);
    EXPECT_EQ(find_register_by_name(shortstring(c.name)), c.number);
    EXPECT_EQ(assembler_name_of_register(c.number).str(), c.name);
    EXPECT_EQ(dwarf_register_number(c.number), c.dwarf);
  }
}

// The round trip also shows that numbers and names are unique: if two entries shared one, the
// lookup could return only one index and the other entry would fail.
TEST(Aarch64Registers, EveryEntryIsFoundByItsNumberAndItsName) {
  // Index 0 is what the lookups return for "not found", so real entries start at 1.
  for (int i = 1; i < register_table_size; ++i) {
    const tregistertableentry& e = register_table_entry(i);
    EXPECT_EQ(register_table_index_by_number(e.number), i) << e.name;
    EXPECT_EQ(register_table_index_by_name(shortstring(e.name)), i) << e.name;
  }
}

// A failed lookup answers 0 and raises no error; the assembler name then falls back to the text
// used for virtual registers.
TEST(Aarch64Registers, NumbersAndNamesOutsideTheTable) {
  const TRegister virtual_register = make_register(R_INTREGISTER, 40, R_SUBQ);
  const TRegister odd_subregister = make_register(R_INTREGISTER, 3, R_SUBW);
  // The last number is one past sp, which is 0x01050020.
  for (TRegister r : {virtual_register, odd_subregister, TRegister{0x01050021}}) {
    EXPECT_EQ(register_table_index_by_number(r), 0);
    EXPECT_EQ(assembler_name_of_register(r).str(), virtual_register_name(r).str());
  }
  // The lookup is exact and case-sensitive: "sp" is in the table, "SP" is not. Number 31 is
  // reached as wzr or xzr, so x31 and w31 are no names.
  for (const char* name : {"x31", "w31", "", "SP", "zz", "v0"}) {
    EXPECT_EQ(register_table_index_by_name(shortstring(name)), 0) << name;
    EXPECT_EQ(find_register_by_name(shortstring(name)), 0u) << name;
  }
  // Two variants exist for callers: this one stops with an internal error, the unchecked one below
  // answers -1.
  EXPECT_EQ(internal_error_of([&] { dwarf_register_number(virtual_register); }), 200603251);
  EXPECT_EQ(dwarf_register_number_unchecked(virtual_register), -1);
}

TEST(Aarch64Registers, SizesOfSubregistersAndSubregistersOfSizes) {
  EXPECT_EQ(subregister_for_tcgsize(R_INTREGISTER, OS_64), R_SUBQ);
  EXPECT_EQ(subregister_for_tcgsize(R_INTREGISTER, OS_S64), R_SUBQ);
  // A byte in an integer register gets the R_SUBD view; there is no narrower choice for it here.
  EXPECT_EQ(subregister_for_tcgsize(R_INTREGISTER, OS_8), R_SUBD);
  EXPECT_EQ(subregister_for_tcgsize(R_MMREGISTER, OS_F32), R_SUBMMS);
  EXPECT_EQ(subregister_for_tcgsize(R_MMREGISTER, OS_F64), R_SUBMMD);
  EXPECT_EQ(subregister_for_tcgsize(R_SPECIALREGISTER, OS_32), R_SUBQ);
  EXPECT_EQ(subregister_for_tcgsize(R_MMREGISTER, OS_32), R_SUBMMS);
  EXPECT_EQ(subregister_for_tcgsize(R_MMREGISTER, OS_M64), R_SUBMMD);
  EXPECT_EQ(subregister_for_tcgsize(R_MMREGISTER, OS_M128), R_SUBMMWHOLE);
  // Vector registers accept OS_M128 but not the integer size OS_128, so a caller must pick the
  // vector size itself.
  for (TCgSize size : {OS_8, OS_16, OS_128, OS_F80, OS_M256})
    EXPECT_EQ(internal_error_of([&] { subregister_for_tcgsize(R_MMREGISTER, size); }), 2009112701) << int(size);

  EXPECT_EQ(tcgsize_of_register(NR_WSP), OS_32);
  EXPECT_EQ(tcgsize_of_register(NR_X16), OS_64);
  EXPECT_EQ(tcgsize_of_register(make_register(R_MMREGISTER, 2, R_SUBMMS)), OS_F32);
  EXPECT_EQ(tcgsize_of_register(make_register(R_MMREGISTER, 2, R_SUBMMD)), OS_F64);
  // Register 40 is not in the table, yet the size is found, because it follows from the kind and
  // view and not from the number.
  EXPECT_EQ(tcgsize_of_register(make_register(R_MMREGISTER, 40, R_SUBMMWHOLE)), OS_M128);
  // A q register looked up by name has no operand size here, unlike one built with R_SUBMMWHOLE
  // above, so the two are not interchangeable.
  EXPECT_EQ(internal_error_of([] { tcgsize_of_register(find_register_by_name(shortstring("q3"))); }), 2009112903);
  EXPECT_EQ(internal_error_of([] { tcgsize_of_register(NR_FPSR); }), 200303181);
  EXPECT_EQ(internal_error_of([] { tcgsize_of_register(0); }), 200303181);
}

TEST(Aarch64Conditions, InversionsAndFlagConditions) {
  const TAsmCond pairs[][2] = {{C_EQ, C_NE}, {C_HS, C_LO}, {C_MI, C_PL}, {C_VS, C_VC},
                               {C_HI, C_LS}, {C_GE, C_LT}, {C_GT, C_LE}};
  for (const auto& p : pairs) {
    EXPECT_EQ(inverse_condition(p[0]), p[1]) << condition_text(p[0]);
    EXPECT_EQ(inverse_condition(p[1]), p[0]) << condition_text(p[1]);
  }
  // These conditions have no opposite, so C_None comes back and a caller must not take it for a
  // usable inversion.
  for (TAsmCond c : {C_None, C_AL, C_NV}) EXPECT_EQ(inverse_condition(c), C_None) << condition_text(c);

  const TResFlags flag_pairs[][2] = {{F_EQ, F_NE}, {F_CS, F_CC}, {F_MI, F_PL}, {F_VS, F_VC},
                                     {F_HI, F_LS}, {F_GE, F_LT}, {F_GT, F_LE}};
  for (const auto& p : flag_pairs) {
    // inverse_flags changes its argument in place, hence the copy. Applying it twice must restore
    // the first value.
    TResFlags f = p[0];
    inverse_flags(f);
    EXPECT_EQ(f, p[1]);
    inverse_flags(f);
    EXPECT_EQ(f, p[0]);
    // A flag condition and its inversion give inverse condition codes.
    EXPECT_EQ(inverse_condition(condition_of_flags(p[0])), condition_of_flags(p[1]));
  }
  // The carry-set flag maps to a condition with another name, hs, because "carry set" and
  // "unsigned higher or same" are the same test.
  EXPECT_EQ(condition_of_flags(F_CS), C_HS);
  EXPECT_EQ(condition_of_flags(F_LE), C_LE);
  // The value just past F_LE must be refused instead of yielding some condition.
  EXPECT_EQ(internal_error_of([] { condition_of_flags(static_cast<TResFlags>(F_LE + 1)); }), 200112301);
}

TEST(Aarch64Texts, MnemonicsConditionsAndPostfixes) {
  EXPECT_STREQ(opcode_text(A_NONE), "none");
  EXPECT_STREQ(opcode_text(A_LDR), "ldr");
  EXPECT_STREQ(opcode_text(A_UXT), "uxt");
  EXPECT_STREQ(opcode_text(A_MOVI), "movi");
  // Adding or removing an opcode changes this count, so the number must be kept in step with the
  // enumeration.
  EXPECT_EQ(TAsmOp_count, 188);
  EXPECT_STREQ(condition_text(C_None), "");
  EXPECT_STREQ(condition_text(C_HS), "hs");
  EXPECT_STREQ(condition_text(C_NV), "nv");
  EXPECT_STREQ(postfix_text(PF_None), "");
  EXPECT_STREQ(postfix_text(PF_S), "s");
  EXPECT_STREQ(postfix_text(PF_SW), "sw");
}

TEST(Aarch64Sizes, AccessSizeLog2) {
  // Entry s belongs to the size whose enumeration value is s, so reordering TCgSize breaks the
  // table. Results are powers of two in bytes: 3 means 8 bytes.
  const int expected[16] = {0, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 2, 3, 0, 3, 4};
  for (int s = 0; s < 16; ++s) EXPECT_EQ(tcgsize_log2_size(static_cast<TCgSize>(s)), expected[s]) << s;
}

TEST(Aarch64LogicalImmediates, ValuesOfTheRules) {
  // The same value can differ by size: 0xFFFFFFFF is all ones in 32 bits, which has no encoding,
  // but a run of 32 ones in 64 bits, which has one. 0x00FF00FF works as the 16-bit element 0x00FF
  // repeated; 5 has two separate runs and fails.
  struct Case {
    std::uint64_t value;
    TCgSize size;
    bool encodable;
  } cases[] = {
      {0, OS_64, false},
      {0, OS_32, false},
      {~std::uint64_t{0}, OS_64, false},
      {~std::uint64_t{0}, OS_S64, false},
      {0xFFFFFFFF, OS_32, false},
      {0xFFFFFFFF, OS_64, true},
      {0x5555555555555555, OS_64, true},
      {0x5555555555555555, OS_S64, true},
      {5, OS_32, false},
      {0x00FF00FF, OS_32, true},
      {0x0000FFFF, OS_32, true},
      {0x123400000000FFFF, OS_32, true},   // only the low 32 bits count
      {0xFFFFFFFF00000000, OS_8, false},   // low 32 bits zero
      {0x8000000000000001, OS_64, true},   // a run across the top
      {0x0F0F0F0F0F0F0F0E, OS_64, false},  // not a replicated element
      {0x00000000FFFF0000, OS_64, true},
      {0x7FFFFFFFFFFFFFFF, OS_64, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_logical_immediate(c.value, c.size), c.encodable) << std::hex << c.value << " size " << int(c.size);
}

// The values for the comparison with the assembler: the rules' own, all
// rotated runs of every element size, and random values.
std::vector<std::uint64_t> logical_immediate_candidates(int width) {
  std::vector<std::uint64_t> values = {0, 1, 5, 0x00FF00FF, 0x0000FFFF, 0x5555555555555555, 0xFFFFFFFF,
                                       ~std::uint64_t{0}, 0x8000000000000001, 0xAAAAAAAAAAAAAAAB};
  for (int e = 2; e <= width; e *= 2) {
    // Shifting a 64-bit value by 64 is undefined in C++, so the full-width mask is written out.
    const std::uint64_t mask = e == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << e) - 1;
    // Elements above 16 bits are sampled in steps of 3 and 5 to keep the list short. Lengths may
    // reach the whole element, which gives all ones, a value without an encoding.
    for (int ones = 1; ones <= e; ones += (e > 16 ? 3 : 1))
      for (int rotation = 0; rotation < e; rotation += (e > 16 ? 5 : 1)) {
        std::uint64_t run = ones == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << ones) - 1;
        // Rotates left within e bits. With e = 8, three ones and rotation 6, 7 << 6 is 0x1C0 and 7
        // >> 2 is 1, so the masked result is 0xC1. Rotation 0 is separate because run >> e would
        // be undefined for e = 64.
        std::uint64_t element = rotation == 0 ? run : ((run << rotation) | (run >> (e - rotation))) & mask;
        std::uint64_t value = 0;
        // Repeats the element over the width: 0xC1 becomes 0xC1C1C1C1 for 32 bits.
        for (int shift = 0; shift < width; shift += e) value |= element << shift;
        values.push_back(value);
        values.push_back(value ^ 4);  // one bit off: mostly not encodable
      }
  }
  // A fixed seed gives the same candidates on each run, so a mismatch can be reproduced.
  std::mt19937_64 random(20261228);
  for (int i = 0; i < 2000; ++i) {
    std::uint64_t v = random();
    // Sparse and dense values too, so that runs are common.
    if (i % 3 == 1) v &= random();
    if (i % 3 == 2) v |= random();
    values.push_back(v);
  }
  // Cuts the 64-bit random values down, so that the w instruction and the helper see the same
  // 32-bit number.
  if (width == 32)
    for (std::uint64_t& v : values) v &= 0xFFFFFFFF;
  return values;
}

TEST(Aarch64LogicalImmediates, TheAssemblerAcceptsExactlyTheEncodableValues) {
  const char* assembler = "aarch64-linux-gnu-as";
  if (std::system("command -v aarch64-linux-gnu-as >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no " << assembler << " on this machine";
  // The process id keeps test processes running at the same time out of each other's files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qxc_logical_immediates_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path source = dir / "imm.s";
  const std::filesystem::path messages = dir / "imm.err";

  // One instruction per line; line n + 1 holds candidate n.
  struct Line {
    std::uint64_t value;
    bool is_64bit;
  };
  std::vector<Line> lines;
  for (int width : {64, 32})
    for (std::uint64_t v : logical_immediate_candidates(width)) lines.push_back({v, width == 64});
  {
    // The inner block closes the stream, so the source is completely written before the assembler
    // reads it.
    std::ofstream out(source);
    for (const Line& l : lines)
      out << (l.is_64bit ? "and x0,x0,#0x" : "and w0,w0,#0x") << std::hex << l.value << std::dec << "\n";
  }
  const std::string command = std::string(assembler) + " -o " + (dir / "imm.o").string() + " " + source.string() +
                              " 2>" + messages.string();
  // A failing exit status is expected, since many candidates are meant to be rejected; the
  // messages decide the outcome.
  [[maybe_unused]] int status = std::system(command.c_str());

  // The assembler names each line it rejects.
  std::set<std::size_t> rejected;
  std::ifstream in(messages);
  const std::string prefix = source.string() + ":";
  for (std::string text; std::getline(in, text);) {
    // Keeps messages of the form "path:12: ..." and skips headings, where no digit follows the
    // prefix.
    if (text.rfind(prefix, 0) != 0 || text.size() <= prefix.size() || !std::isdigit(text[prefix.size()]))
      continue;
    // stoul stops at the next colon, so "12: ..." gives 12.
    rejected.insert(std::stoul(text.substr(prefix.size())));
  }
  // Without this check, a run that printed nothing would make it look as if each value had been
  // accepted. Zero is among the candidates, so at least one rejection must appear.
  ASSERT_FALSE(rejected.empty()) << "the assembler reported nothing: " << command;
  int mismatches = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool accepted = rejected.count(i + 1) == 0;
    const bool encodable = is_logical_immediate(lines[i].value, lines[i].is_64bit ? OS_64 : OS_32);
    // The counter rises only on a mismatch; the first 20 are printed, but the total below includes
    // the rest.
    if (accepted != encodable && ++mismatches <= 20)
      ADD_FAILURE() << (lines[i].is_64bit ? "x " : "w ") << std::hex << "0x" << lines[i].value
                    << ": assembler " << (accepted ? "accepts" : "rejects") << ", test answers " << encodable;
  }
  EXPECT_EQ(mismatches, 0) << "of " << lines.size() << " values";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qxc

#endif
