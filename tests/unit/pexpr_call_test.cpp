// Tests of the call and property builders on symbols that source cannot
// declare yet: a property read through a routine gets its index as the
// last argument and is marked as a property read, and a property without
// the accessor wanted is an error node with 03059.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ncal_firstpass_fixture.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/node.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "parser/pexpr.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using testing_nodes::normalised_dump;
using testing_symtable::shown_messages;

class PropertyAccess : public testing_nodes::CallPassFixture {
 protected:
  void SetUp() override {
    CallPassFixture::SetUp();
    reset_pexpr_state();
    shown_messages.clear();
    saved_token_ = current_token;
    // Neither `[` nor `:=` follows: a plain read.
    current_token = _SEMICOLON;
    static const testing_nodes::tfixturerow rows[] = {
        {"GetItem", testing_nodes::tfixturekind::routine, "LongInt", {"LongInt"}},
    };
    testing_nodes::enter_fixture_rows(test_module->interface_symtable, rows, 1);
    getter = static_cast<tprocsym*>(test_module->interface_symtable->find_plain(shortstring("GETITEM")));
  }
  void TearDown() override {
    current_token = saved_token_;
    for (tpropertysym* p : properties_) free_object(p);
    CallPassFixture::TearDown();
  }

  // A unit-level property of LongInt, read through `reader` (nil: none).
  tpropertysym* property(tsym* reader, bool indexed) {
    tpropertysym* p = tpropertysymclass->construct(shortstring("ITEM"));
    properties_.push_back(p);
    p->prop_def = longint_type;
    if (indexed) {
      p->property_options.include(ppo_indexed);
      p->index_value = 7;
      p->index_def = longint_type;
    }
    if (reader != nullptr) {
      p->access[palt_read]->append_entry(sl_call, reader);
      if (reader->sym_kind == procsym)
        p->access[palt_read]->proc_def = static_cast<tdef*>(static_cast<tprocsym*>(reader)->overloads->item_at(0));
    }
    return p;
  }

  tprocsym* getter = nullptr;

 private:
  ttoken saved_token_ = NOTOKEN;
  std::vector<tpropertysym*> properties_;
};

TEST_F(PropertyAccess, AnIndexedPropertyReadCallsItsGetterWithTheIndex) {
  tnode* node = nullptr;
  handle_property_access(property(getter, true), test_module->interface_symtable, node);
  ASSERT_NE(node, nullptr);
  tnode*& slot = keep(node);
  ASSERT_EQ(node->nodetype, calln);
  EXPECT_TRUE(node->flags.contains(nf_isproperty));
  EXPECT_TRUE(node->flags.contains(nf_no_lvalue));
  EXPECT_FALSE(static_cast<tcallnode*>(node)->call_flags.contains(cnf_member_call));
  // The overload is chosen on the index as the argument.
  check_types_in_place(slot);
  EXPECT_EQ(normalised_dump(slot), "calln:LongInt GETITEM(callparan:LongInt(ordconstn:LongInt 7))");
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(PropertyAccess, WithoutTheAccessorWantedTheReadIsAnErrorNode) {
  struct tcase {
    tsym* reader;
    std::int32_t message;
  };
  // A reader that is neither a field nor a routine is a type mismatch.
  tsym* other = static_cast<tsym*>(system_unit_symtable->find_plain(shortstring("LONGINT")));
  ASSERT_NE(other, nullptr);
  const tcase cases[] = {{nullptr, 3059}, {other, 4000}};
  for (const tcase& c : cases) {
    shown_messages.clear();
    tnode* node = nullptr;
    handle_property_access(property(c.reader, false), test_module->interface_symtable, node);
    ASSERT_NE(node, nullptr);
    keep(node);
    EXPECT_EQ(node->nodetype, errorn);
    ASSERT_EQ(shown_messages.size(), 1u);
    EXPECT_EQ(shown_messages[0].number, c.message);
  }
}

}  // namespace
}  // namespace qxc
