// Tests of block literals: the flags word of each kind of block, the names
// of the generated invoke routine, descriptor and literal, and the constant
// texts they are read from.
#include <gtest/gtest.h>

#include <string>

#include "parser/blockliterals.h"

namespace qxc {
namespace {

TEST(BlockLiterals, FlagsTellGlobalBlocksAndHiddenResultsApart) {
  struct tcase {
    bool plain_routine;
    bool hidden_result;
    std::uint32_t flags;
  };
  const tcase cases[] = {
      {true, false, 0x50000000u}, {true, true, 0x70000000u}, {false, false, 0x40000000u}, {false, true, 0x60000000u}};
  for (const tcase& c : cases)
    EXPECT_EQ(block_literal_flags(c.plain_routine, c.hidden_result), c.flags)
        << c.plain_routine << " " << c.hidden_result;
}

TEST(BlockLiterals, TheInvokeNameKeepsSixtyCharactersOfTheRoutinesName) {
  const std::string long_name(70, 'q');
  const std::string name = block_invoke_routine_name(long_name, 3, 0x2a);
  EXPECT_EQ(name, "__KZR_BLOCK_INVOKE_" + std::string(60, 'Q') + "_3_2A");
  EXPECT_EQ(block_invoke_routine_name("Sum", 12, 255), "__KZR_BLOCK_INVOKE_SUM_12_FF");
  EXPECT_EQ(global_block_literal_name("__KZR_BLOCK_INVOKE_SUM_12_FF"), "block_literal_for___KZR_BLOCK_INVOKE_SUM_12_FF");
  EXPECT_EQ(block_descriptor_name(0x2a), "__KZR_BLOCK_DESCRIPTOR_SIMPLE_0000002A");
}

TEST(BlockLiterals, TheConstantTextsNameEveryField) {
  EXPECT_EQ(block_descriptor_text(32, "v16@?0i8"), "(reserved: 0; Block_size: 32; signature: 'v16@?0i8');");
  EXPECT_EQ(global_block_literal_text("_NSCONCRETEGLOBALBLOCK", 0x50000000u, "INV", "DESC"),
            "(base: (isa        : @_NSCONCRETEGLOBALBLOCK; flags     : 1342177280; reserved  : 0; "
            "invoke    : @INV; descriptor: @DESC));");
}

}  // namespace
}  // namespace qxc
