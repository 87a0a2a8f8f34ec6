// The PowerPC assembler names: the register names of the writers (by name,
// or as bare numbers where registers are written so), their search, the
// mnemonics made from the opcode names, and the condition names.
#include "cpu/powerpc64/ppcregtables.h"

#include <array>
#include <string_view>

#include "codegen/aasmbase.h"
#include "codegen/cgbase.h"
#include "driver/systems.h"

namespace qxc::powerpc64 {

namespace {

constexpr std::string_view ppc_opcode_names[] = {
#define PPC_OPCODE(name) #name,
#include "cpu/powerpc64/ppcops.def"
};
static_assert(std::size(ppc_opcode_names) == TAsmOp_count);

// A mnemonic is the opcode's name without its "a_"/"A_" prefix, in lower
// case, with a trailing underscore (the record form) as a full stop.
struct tmnemonic {
  char text[16];
};

constexpr tmnemonic ppc_mnemonic_of(std::string_view name) {
  tmnemonic m{};
  if (name == "A_None") name = "<none>";
  // The one spelling the rule does not give.
  if (name == "a_fctwz_") name = "a_fctiwz_";
  if (name.size() > 2 && (name[0] == 'a' || name[0] == 'A') && name[1] == '_') name.remove_prefix(2);
  std::size_t k = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_' && i + 1 == name.size()) c = '.';
    m.text[k++] = c;
  }
  return m;
}

constexpr std::array<tmnemonic, TAsmOp_count> build_ppc_mnemonics() {
  std::array<tmnemonic, TAsmOp_count> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = ppc_mnemonic_of(ppc_opcode_names[i]);
  return table;
}

constexpr std::array<tmnemonic, TAsmOp_count> ppc_mnemonics = build_ppc_mnemonics();

static_assert(std::string_view(ppc_mnemonics[A_None].text) == "<none>");
static_assert(std::string_view(ppc_mnemonics[a_add_].text) == "add.");
static_assert(std::string_view(ppc_mnemonics[a_fctwz_].text) == "fctiwz.");
static_assert(std::string_view(ppc_mnemonics[A_STDCX_].text) == "stdcx.");
static_assert(std::string_view(ppc_mnemonics[A_LWSYNC].text) == "lwsync");

}  // namespace

const char* opcode_text(TAsmOp op) {
  if (static_cast<int>(op) >= TAsmOp_count) return ppc_mnemonics[A_None].text;
  return ppc_mnemonics[op].text;
}

const char* const condition_names[TAsmCondFlag_count] = {
    "", "lt", "le", "eq", "ge", "gt", "nl", "ne", "ng", "so", "ns", "un", "nu", "t", "f", "dnz", "dnzt", "dnzf",
    "dz", "dzt", "dzf"};

const char* const condition_names_upper[TAsmCondFlag_count] = {
    "", "LT", "LE", "EQ", "GE", "GT", "NL", "NE", "NG", "SO", "NS", "UN", "NU", "T", "F", "DNZ", "DNZT", "DNZF",
    "DZ", "DZT", "DZF"};

std::uint32_t find_register_by_assembler_name(const shortstring& name) {
  const std::uint8_t* index = assembler_name_search_index();
  const std::string_view key = name.view();
  auto name_at = [index](int position) { return register_name_text(register_table_entry(index[position]).assembler_name); };
  int position = 0;
  for (int step = 64; step >= 1; step /= 2)
    if (position + step <= register_table_size - 1 && name_at(position + step) <= key) position += step;
  return name_at(position) == key ? register_table_entry(index[position]).number : 0;
}

shortstring assembler_name_of_register(std::uint32_t r) {
  const int index = register_index_by_number(r);
  if (index == 0 && r != 0) return virtual_register_name(r);
  const tregistertableentry& e = register_table_entry(index);
  if (smartlink_by_library() && target_system.system != system_powerpc64_darwin) return shortstring(e.numeric_name);
  return shortstring(e.assembler_name);
}

}  // namespace qxc::powerpc64
