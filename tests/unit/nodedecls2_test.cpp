// Tests of the operator, set, case, string-concatenation, Objective-C,
// overload, utility and generator units of the node tree: each header
// compiles on its own, and the few parts built so far behave.
#include <gtest/gtest.h>

#include <cstring>

#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/ngenutil.h"
#include "nodes/nmat.h"
#include "nodes/nobjc.h"
#include "nodes/nopt.h"
#include "nodes/nset.h"
#include "nodes/nutils.h"
#include "nodes/objcnodes.h"

namespace qxc {
namespace {

// The sub kinds of the append nodes are stored with the node.
static_assert(addsstringcharoptn == 0 && addsstringcsstringoptn == 1);
// The class constructor kinds form a two-value subrange.
static_assert(potype_class_destructor == potype_class_constructor + 1);
static_assert(operator_table_count == 27 && management_operator_table_count == 4);
static_assert(ltOrdinal == 0 && ltConstString == 1);  // the label kind byte of stored case nodes

TEST(ObjcSelectorName, AcceptsOnlyWellFormedNames) {
  struct Case {
    const char* name;
    bool valid;
  } const cases[] = {
      {"alloc", true},         {"init_with_2", true}, {"initWithX:y:", true}, {"initWithX:y", false},
      {"a-b", false},          {"", false},           {":", true},            {":::", true},
      {":a", false},           {"a:", true},          {"a b", false},         {"\xc3\xa4:", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_valid_objc_selector_name(c.name, static_cast<std::int32_t>(std::strlen(c.name))), c.valid)
        << c.name;
}

TEST(ObjcSelectorName, LooksOnlyAtTheGivenLength) {
  EXPECT_TRUE(is_valid_objc_selector_name("a:b", 2));    // "a:"
  EXPECT_FALSE(is_valid_objc_selector_name("a:b:", 3));  // "a:b"
  EXPECT_TRUE(is_valid_objc_selector_name("ab-", 2));    // "ab"
  EXPECT_FALSE(is_valid_objc_selector_name("abc", 0));
}

// The operator node types are replaced through the search token of the
// first operator-table row of their node type; messages name the operator
// by the same row.
TEST(OperatorTable, FirstRowOfANodeTypeIsItsSearchToken) {
  struct Case {
    tnodetype nodetype;
    ttoken token;
  } const cases[] = {
      {addn, _PLUS},     {muln, _STAR},        {subn, _MINUS},    {divn, _OP_DIV},   {symdifn, _SYMDIF},
      {modn, _OP_MOD},   {ltn, _LT},           {lten, _LTE},      {gtn, _GT},        {gten, _GTE},
      {equaln, _EQ},     {unequaln, _NE},      {inn, _OP_IN},     {orn, _OP_OR},     {xorn, _OP_XOR},
      {shrn, _OP_SHR},   {shln, _OP_SHL},      {slashn, _SLASH},  {andn, _OP_AND},   {starstarn, _STARSTAR},
      {notn, _OP_NOT},   {assignn, _ASSIGNMENT}, {inlinen, _OP_INC},
  };
  for (const Case& c : cases) {
    const Ttok2nodeRec* first = nullptr;
    for (const Ttok2nodeRec& row : operator_table)
      if (row.node_type == c.nodetype) {
        first = &row;
        break;
      }
    ASSERT_NE(first, nullptr) << static_cast<int>(c.nodetype);
    EXPECT_EQ(first->token, c.token) << static_cast<int>(c.nodetype);
  }
}

TEST(ManagementOperators, TokenGivesItsOperator) {
  struct Case {
    ttoken token;
    tmanagementoperator op;
  } const cases[] = {
      {_OP_INITIALIZE, mop_initialize}, {_OP_FINALIZE, mop_finalize}, {_OP_ADDREF, mop_addref},
      {_OP_COPY, mop_copy},             {_OP_ENUMERATOR, mop_none},   {_ASSIGNMENT, mop_none},
      {NOTOKEN, mop_none},
  };
  for (const Case& c : cases) EXPECT_EQ(management_operator_of_token(c.token), c.op) << c.token;
}

}  // namespace
}  // namespace qxc
