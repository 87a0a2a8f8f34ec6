// Tests of the input and output intrinsics: Write, WriteLn, Read, ReadLn,
// Str and Val become blocks of run-time helper calls in their type check.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "symbols/symdef.h"
#include "nodes/ninl.h"
#include "nodes/passdriver.h"
#include "ncal_firstpass_fixture.h"
#include "symbols/builtinsyms.h"

namespace qxc {
namespace {

using testing_nodes::normalised_dump;
using testing_nodes::shown_message_numbers;

class TextIntrinsics : public testing_nodes::CallPassFixture {
 protected:
  // The arguments in source order, built as the parser does: last first.
  static tnode* args(std::initializer_list<tnode*> in_source_order) {
    tnode* chain = nullptr;
    for (tnode* a : in_source_order) chain = callparanode_class->create_para(a, chain);
    return chain;
  }
  std::string checked(tinlinenumber number, tnode* arguments) {
    tnode*& slot = keep(create_inline_node(number, false, arguments));
    check_types_in_place(slot);
    return normalised_dump(slot);
  }
};

TEST_F(TextIntrinsics, Explore) {
  using testing_nodes::load;
  tlocalvarsym* i = local("i", longint_type);
  tlocalvarsym* b = local("b", byte_type);
  tlocalvarsym* s = local("s", shortstring_type);
  tlocalvarsym* w = local("w", word_type);
  tlocalvarsym* bo = local("bo", boolean_type);
  auto* colour = create<tenumdef>();
  colour->set_min_value(0);
  colour->set_max_value(3);
  tlocalvarsym* e = local("e", colour);
  tlocalvarsym* tf = local("tf", tfiledef::construct_typed(longint_type));
  std::printf("%s\n", checked(in_writeln_x, args({stringconstnode_class->create_from_shortstring("Hello")})).c_str());
  std::printf("%s\n", checked(in_read_x, args({load(b)})).c_str());
  std::printf("%s\n", checked(in_str_x_string, args({load(i), load(s)})).c_str());
  std::printf("%s\n", checked(in_str_x_string, args({load(e), load(s)})).c_str());
  std::printf("%s\n", checked(in_val_x, args({load(s), load(i), load(w)})).c_str());
  std::printf("%s\n", checked(in_write_x, args({load(tf), load(i)})).c_str());
  std::printf("%s\n", checked(in_write_x, args({load(e)})).c_str());
  std::printf("%s\n", shown_message_numbers().c_str());
  std::printf("%s\n", checked(in_read_x, args({load(bo)})).c_str());
  std::printf("%s\n", shown_message_numbers().c_str());
}

}  // namespace
}  // namespace qxc
