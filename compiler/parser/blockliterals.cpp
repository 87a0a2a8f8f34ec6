// Block literals: flags, generated names and the source texts of the
// descriptor and global literal constants.
#include "parser/blockliterals.h"

#include <cstdio>

#include "codegen/paramgr.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

std::string hex_text(std::uint32_t value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", width, value);
  return buffer;
}

}  // namespace

std::uint32_t block_literal_flags(bool plain_routine, bool hidden_result) {
  std::uint32_t flags = block_has_signature;
  if (hidden_result) flags |= block_uses_hidden_result;
  if (plain_routine) flags |= block_is_global;
  return flags;
}

std::uint32_t block_literal_flags(tprocdef* invoke, bool plain_routine) {
  const bool hidden_result =
      paramanager != nullptr && paramanager->returns_result_in_hidden_parameter(invoke->result_def, invoke);
  return block_literal_flags(plain_routine, hidden_result);
}

std::string block_invoke_routine_name(const std::string& routine_name, std::int32_t module_number,
                                      std::int32_t definition_index) {
  std::string name = routine_name.substr(0, 60);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return "__KZR_BLOCK_INVOKE_" + name + "_" + std::to_string(module_number) + "_" +
         hex_text(static_cast<std::uint32_t>(definition_index), 1);
}

std::string block_descriptor_name(std::int32_t invoke_definition_index) {
  return "__KZR_BLOCK_DESCRIPTOR_SIMPLE_" + hex_text(static_cast<std::uint32_t>(invoke_definition_index), 8);
}

std::string global_block_literal_name(const std::string& invoke_name) { return "block_literal_for_" + invoke_name; }

std::string block_descriptor_text(std::int64_t literal_size, const std::string& signature) {
  return "(reserved: 0; Block_size: " + std::to_string(literal_size) + "; signature: '" + signature + "');";
}

std::string global_block_literal_text(const std::string& isa_name, std::uint32_t flags,
                                      const std::string& invoke_name, const std::string& descriptor_name) {
  return "(base: (isa        : @" + isa_name + "; flags     : " + std::to_string(flags) + "; reserved  : 0" +
         "; invoke    : @" + invoke_name + "; descriptor: @" + descriptor_name + "));";
}

}  // namespace qxc
