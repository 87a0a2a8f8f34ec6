// The Intel-syntax register names: lookups by name through the sorted
// index, and by number through the register table.
#include "cpu/x86/intelregnames.h"

#include <string_view>

#include "codegen/cgbase.h"

namespace qxc {

const std::array<const char*, x86_register_table_size>& intel_register_names = x86_standard_register_names;
const std::array<std::uint8_t, x86_register_table_size>& intel_register_name_index = x86_register_name_index;

int find_intel_register_index(const shortstring& name) {
  // Character traits compare as unsigned bytes: "INVALID" sorts first.
  const std::string_view wanted = name.view();
  const auto name_at = [](int position) {
    return std::string_view(intel_register_names[intel_register_name_index[position]]);
  };
  // Lower bound: the first position whose name does not sort below the one
  // wanted; past the end when every name does.
  int low = 0;
  int high = x86_register_table_size;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (name_at(middle) < wanted)
      low = middle + 1;
    else
      high = middle;
  }
  if (high > x86_register_table_size - 1 || name_at(high) != wanted) return 0;
  return intel_register_name_index[high];
}

std::uint32_t intel_register_by_name(const shortstring& name) {
  return x86_register_numbers[find_intel_register_index(name)];
}

shortstring intel_register_name(std::uint32_t r) {
  const int index = find_x86_register_index(r);
  if (index != 0) return shortstring(intel_register_names[index]);
  return virtual_register_name(r);
}

}  // namespace qxc
