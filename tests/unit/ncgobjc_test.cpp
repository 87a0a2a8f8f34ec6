// The code of Objective-C selectors: one selector reference per name and
// module, whether the name comes from a method or from a string, and the
// operands that cannot reach code generation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codegen/cgbase.h"
#include "ncg/ncgobjc.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/passdriver.h"
#include "objcwriter_fixture.h"

namespace qxc::testing_nodes {
namespace {

class ObjcSelectorCode : public ObjcWriter {
 protected:
  void SetUp() override {
    ObjcWriter::SetUp();
    ncgobjc_initialisation();
  }

  // The selector of the operand, checked and given its code.
  tobjcselectornode* selector(tnode* operand) {
    // A reference to the kept pointer, because the type check works on the slot and may put
    // another node there; the code below goes on with whatever the slot then holds.
    tnode*& slot = keep(objcselectornode_class->create_selector(operand));
    check_types_in_place(slot);
    EXPECT_EQ(shown_message_numbers(), "");
    slot->generate_code();
    return static_cast<tobjcselectornode*>(slot);
  }

  static tnode* text(const char* s) { return stringconstnode_class->create_from_shortstring(shortstring(s)); }
};

TEST_F(ObjcSelectorCode, OneReferencePerSelectorName) {
  tobjectdef* cls = objc_class("Counter");
  tprocdef* count = method(cls, "COUNT", "count");
  tobjcselectornode* first = selector(text("count"));
  tobjcselectornode* second = selector(text("count"));
  // Here the operand is a load of the routine, so the name has to come from the method's message
  // name "count", not from "COUNT".
  tobjcselectornode* of_method = selector(load_routine(count->routine_symbol, count));
  tobjcselectornode* other = selector(text("reset:"));
  EXPECT_TRUE(first->is_a(tcgobjcselectornode::static_class()));

  for (tobjcselectornode* node : {first, second, of_method, other}) {
    EXPECT_EQ(node->location.kind, LOC_CREFERENCE);
    EXPECT_EQ(node->location.reference.alignment, 8);
    EXPECT_EQ(node->location.size, tcgsize_of_type(node->resultdef));
    // Without this check the equalities below would also hold if no node had been given a symbol.
    EXPECT_NE(node->location.reference.symbol, nullptr);
  }
  TAsmSymbol* reference = first->location.reference.symbol;
  EXPECT_EQ(second->location.reference.symbol, reference);
  EXPECT_EQ(of_method->location.reference.symbol, reference) << "a method's message name is the same selector";
  // Guards against one symbol shared by all selectors, which would satisfy the two equalities
  // above.
  EXPECT_NE(other->location.reference.symbol, reference);

  // Each reference holds the address of its pooled name, written once.
  const std::vector<std::string> slot = objcwriter_test_record(current_asmdata->lists[al_objc_pools],
                                                                std::string(reference->name_text().view()));
  // An assertion that ends the test, since slot[0] is read next.
  ASSERT_EQ(slot.size(), 1u);
  EXPECT_EQ(pooled_text(slot[0]), "count");
  EXPECT_EQ(objcwriter_test_count(pools(), "lab:" + std::string(reference->name_text().view())), 1);
  // The zero is appended separately: inside the literal it would end the string at "count" and be
  // lost in the conversion to std::string.
  EXPECT_EQ(objcwriter_test_count(pools(), std::string("str:count") + '\0'), 1);
}

// The nodes skip the type check and go straight to generate_code, which has to refuse each operand
// with its own internal error.
TEST_F(ObjcSelectorCode, OperandsThatCannotReachCodeGeneration) {
  tobjectdef* cls = objc_class("Counter");
  tprocdef* count = method(cls, "COUNT", "count");
  // A second routine under the same symbol: an overloaded method.
  tprocdef* overload = method(cls, "COUNTTOO", "countToo");
  // The load in the first case still names count as its routine, but the symbol now lists another
  // one too, and that alone makes it fail.
  count->routine_symbol->overloads->append(overload);
  tstaticvarsym* number = global("number", longint_type);
  tobjectdef* protocol = objc_protocol("Drawing");

  struct Case {
    const char* what;
    // A function rather than a node, so that each node is built only when the loop reaches its
    // case.
    std::function<tnode*()> node;
    std::int32_t internal_error;
  };
  const Case cases[] = {
      {"an overloaded method",
       [&] { return objcselectornode_class->create_selector(load_routine(count->routine_symbol, count)); }, 2009051701},
      {"a variable", [&] { return objcselectornode_class->create_selector(load(number)); }, 2009051602},
      {"a number", [] { return objcselectornode_class->create_selector(ord(3, longint_type)); }, 2009030701},
      {"a protocol", [&] {
         // The only case for the protocol node class; the other three go through the selector
         // node.
         ttypenode* type = typenode_class->create_type_node(protocol);
         return objcprotocolnode_class->create_protocol(type);
       }, 2009072601},
  };
  for (const Case& c : cases) {
    tnode*& node = keep(c.node());
    // Set by hand because no type check has run to fill it in.
    node->resultdef = objc_sel_type;
    EXPECT_EQ(qxc_test::internal_error_of([&] { node->generate_code(); }), c.internal_error) << c.what;
  }
}

}  // namespace
}  // namespace qxc::testing_nodes
