// The register names of the AArch64 assembler syntax.
#include "cpu/aarch64/asmregnames.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "cpu/aarch64/cpubase.h"

namespace qxc {

namespace {

// The table positions ordered by name (byte-wise), built once.
const std::array<std::uint8_t, register_table_size>& assembler_register_positions_by_name() {
  static const std::array<std::uint8_t, register_table_size> sorted = [] {
    std::array<std::uint8_t, register_table_size> positions{};
    for (int i = 0; i < register_table_size; ++i) positions[i] = static_cast<std::uint8_t>(i);
    std::stable_sort(positions.begin(), positions.end(), [](std::uint8_t a, std::uint8_t b) {
      return std::string_view(register_table_entry(a).name) < std::string_view(register_table_entry(b).name);
    });
    return positions;
  }();
  return sorted;
}

}  // namespace

// The largest position whose name is at most the wanted one, found in steps
// of 128, 64, ... 1; the entry there is the answer when its name is equal.
int assembler_register_index_by_name(const shortstring& name) {
  const auto& sorted = assembler_register_positions_by_name();
  const std::string_view wanted = name.view();
  int position = 0;
  for (int step = 128; step >= 1; step /= 2) {
    const int next = position + step;
    if (next <= register_table_size - 1 && std::string_view(register_table_entry(sorted[next]).name) <= wanted)
      position = next;
  }
  return wanted == std::string_view(register_table_entry(sorted[position]).name) ? sorted[position] : 0;
}

TRegister assembler_register_by_name(const shortstring& name) {
  return register_table_entry(assembler_register_index_by_name(name)).number;
}

shortstring assembler_register_name(TRegister r) {
  const int index = register_table_index_by_number(r);
  if (index == 0) return virtual_register_name(r);
  return shortstring(register_table_entry(index).name);
}

}  // namespace qxc
