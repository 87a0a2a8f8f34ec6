// Tests of the assignment node: the helper calls that managed destinations
// lower to, the conversion of the value and the rejected assignments, the
// folding of real constants, and the stored form.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/passdriver.h"
#include "ncal_firstpass_fixture.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_symtable::shown_messages;

// A routine of the unit being compiled, with locals and parameters of
// whatever types a test needs.
class Assignments : public testing_nodes::CallPassFixture {
 protected:
  // Frees the types in reverse order of creation, so a derived interface goes before its parent
  // and an array before an element type made earlier. This comes before the base class's TearDown
  // because owner has to be read while every type still exists.
  void TearDown() override {
    // Types that went into the unit's table are freed with it.
    for (auto it = types_.rbegin(); it != types_.rend(); ++it)
      if (static_cast<tstoreddef*>(*it)->owner == nullptr) free_object(*it);
    CallPassFixture::TearDown();
  }

  // The symbol goes into the parameter table of the routine being compiled. Its spez decides how
  // an assignment to it is treated: vs_const and vs_constref prevent the helper call, and an
  // untyped vs_var parameter is refused as a destination.
  tparavarsym* param(const char* name, tvarspez spez, tdef* type) {
    auto* p = create<tparavarsym>(name, 1, spez, type, tvaroptions{});
    routine->parameter_table->insert_symbol(p, false);
    return p;
  }

  // Registers a type for TearDown and returns it with its own class, so that creation can be
  // wrapped directly. Each type may be registered once only, or one without an owner would be
  // freed twice.
  template <class T>
  T* keep_type(T* def) {
    types_.push_back(def);
    return def;
  }
  // The bounds 0 to -1 describe an array without elements; the option is what makes it dynamic.
  // Each call creates a separate type, so a test that needs the same type on both sides must call
  // this once and reuse the result.
  tarraydef* dynamic_array_of(tdef* element) {
    auto* a = keep_type(create<tarraydef>(0, -1, size_sint_type));
    a->assign_element_def(element);
    a->array_options.include(ado_IsDynamicArray);
    return a;
  }
  tobjectdef* interface_type(const char* name, tobjectdef* parent, std::uint32_t guid_d1) {
    auto* i = keep_type(create<tobjectdef>(odt_interfacecom, shortstring(name), parent, false));
    // prepare_guid() comes before the write through guid, and callers pass different values so
    // that two interfaces do not share an identifier.
    i->prepare_guid();
    i->guid->data1 = guid_d1;
    return i;
  }
  tstringdef* short_string_of(std::uint8_t length) { return keep_type(tstringdef::construct_short(length, false)); }

  // The internal form carries nf_internal, which marks an assignment made by the compiler and not
  // by the source program.
  tassignmentnode* assignment(tnode* left, tnode* right, bool internal = false) {
    return internal ? assignmentnode_class->create_internal_assignment(left, right)
                    : assignmentnode_class->create_assignment(left, right);
  }

  // The assignment after its type check, kept for the test.
  tnode* checked(tnode* node) {
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    return slot;
  }
  // What the assignment's own type check gives, before the replacement's
  // type check: the intrinsics' checks are not all built yet.
  tnode* replacement_of(tnode* node) {
    keep(node);
    // A null result means that the node stays as it is. A replacement is kept in addition to the
    // original, which is not released here.
    tnode* replacement = node->check_types();
    return replacement != nullptr ? keep(replacement) : node;
  }
  // The assignment after both passes.
  tnode* lowered(tnode* node) {
    tnode*& slot = keep(node);
    // The first pass works on typed nodes, so the type check has to run before it. For a short
    // string the check alone still leaves an assignn; the helper call appears with the first pass.
    check_types_in_place(slot);
    first_pass_in_place(slot);
    return slot;
  }


 private:
  // Kept in order of creation, on which the reverse release in TearDown depends.
  std::vector<tdef*> types_;
};

// Returns a new[] buffer that the receiver has to take over. The extra byte carries the
// terminating zero, so a text of 300 characters takes 301 bytes.
char* strdup_new(const std::string& text) {
  char* buffer = new char[text.size() + 1];
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

// Gives for example "4043;" for one message and an empty string for none. The semicolon after each
// number keeps neighbouring numbers apart.
std::string shown_numbers() {
  std::string out;
  for (const auto& m : shown_messages) out += std::to_string(m.number) + ";";
  return out;
}

// ---------------------------------------------------------------------------
// Lowering to helper calls

// The destination is the helper's first argument, so it is the last
// element of the dumped chain.
TEST_F(Assignments, ManagedDestinationsBecomeHelperCalls) {
  tobjectdef* base = interface_type("IBASE", nullptr, 1);
  // Both interfaces are dumped with the same type text, so the derived row differs from the
  // same-type row only by the additional typeconvn around the source.
  tobjectdef* derived = interface_type("IDERIVED", base, 2);
  tarraydef* numbers = dynamic_array_of(longint_type);
  tdef* pair = find_system_type_symbol("TMANAGEDPAIR")->type_def;
  // An open string's highest index is a pointer-sized integer.
  const std::string high = build_pointer_size == 8 ? "Int64" : "LongInt";
  // Built at run time because the index type depends on the target. It has to live as long as the
  // rows, which hold only a pointer to its characters. The index 255 comes right after the
  // destination it describes.
  const std::string short_copy =
      "calln:untyped kzr_shortstr_to_shortstr(callparan:ShortString(loadn:ShortString s, "
      "callparan:ShortString(loadn:ShortString d, callparan:" + high + "(ordconstn:" + high + " 255))))";
  // The record row has another argument order than the assign helpers: its chain reads type
  // information, d, s, so the value is the first argument and the destination the second. It also
  // passes addresses taken with addrn where strings and interfaces are converted to untyped
  // pointers.
  struct row {
    const char* what;
    tdef* destination;
    tdef* source;
    const char* lowered;
  } rows[] = {
      {"ansistring", default_ansistring_type, default_ansistring_type,
       "calln:untyped kzr_ansistr_assign(callparan:^untyped(typeconvn:^untyped(loadn:AnsiString s), "
       "callparan:^untyped(typeconvn:^untyped(loadn:AnsiString d))))"},
      {"unicode string", unicodestring_type, unicodestring_type,
       "calln:untyped kzr_unicodestr_assign(callparan:^untyped(typeconvn:^untyped(loadn:UnicodeString s), "
       "callparan:^untyped(typeconvn:^untyped(loadn:UnicodeString d))))"},
      {"interface of the same type", base, base,
       "calln:untyped kzr_intf_assign(callparan:^untyped(typeconvn:^untyped(loadn:<Currently Parsed Class> s), "
       "callparan:^untyped(typeconvn:^untyped(loadn:<Currently Parsed Class> d))))"},
      {"interface of a derived type: converted, then assigned plainly", base, derived,
       "calln:untyped kzr_intf_assign(callparan:^untyped(typeconvn:^untyped(typeconvn:<Currently Parsed Class>("
       "loadn:<Currently Parsed Class> s)), callparan:^untyped(typeconvn:^untyped(loadn:<Currently Parsed Class> d))))"},
      {"dynamic array: with the type information last", numbers, numbers,
       "calln:untyped kzr_dynarray_assign(callparan:^untyped(addrn:^untyped(rttin:^untyped), "
       "callparan:^untyped(typeconvn:^untyped(loadn:{Dynamic} Array Of LongInt s), "
       "callparan:^untyped(typeconvn:^untyped(loadn:{Dynamic} Array Of LongInt d)))))"},
      {"short string from short string: the destination an open string with its highest index",
       shortstring_type, shortstring_type,
       short_copy.c_str()},
      {"short string from ansistring", shortstring_type, default_ansistring_type,
       "calln:untyped kzr_ansistr_to_shortstr(callparan:AnsiString(loadn:AnsiString s, "
       "callparan:ShortString(loadn:ShortString d)))"},
      {"record with a managed field: addresses of value and destination, then the type information", pair, pair,
       "calln:untyped kzr_copy_proc(callparan:^untyped(addrn:^untyped(rttin:^untyped), "
       "callparan:^untyped(addrn:^untyped(loadn:<record type> d), "
       "callparan:^untyped(addrn:^untyped(loadn:<record type> s)))))"},
      {"plain integer: code generation assigns", longint_type, longint_type,
       "assignn:untyped(loadn:LongInt d, loadn:LongInt s)"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shown_messages.clear();
    // Each row makes its own pair of variables with the row's types; the short names are part of
    // the expected dumps.
    tlocalvarsym* d = local("d", r.destination);
    tlocalvarsym* s = local("s", r.source);
    // The last row is the counterpart to the others: a plain integer needs no helper, so the
    // assignn must survive both passes unchanged.
    EXPECT_EQ(normalised_dump(lowered(assignment(load(d), load(s)))), r.lowered);
    EXPECT_EQ(shown_numbers(), "");
  }
}

// Nil or an empty list into a dynamic array is already replaced by the
// type check.
TEST_F(Assignments, NilIntoADynamicArraySetsItsLengthToZero) {
  tlocalvarsym* numbers = local("numbers", dynamic_array_of(longint_type));
  auto empty_list = [] {
    tarrayconstructornode* list = arrayconstructornode_class->create_array_constructor(nullptr, nullptr);
    // Allowed as an array value, so that the list is not turned into an empty set before the
    // assignment sees it.
    list->allow_array_constructor = true;
    return list;
  };
  // The casts give both nodes a common type for the braced list. Each node is used by just one
  // assignment, which takes it in as its right side.
  for (tnode* value : {static_cast<tnode*>(nilnode_class->create_nil()), static_cast<tnode*>(empty_list())}) {
    SCOPED_TRACE(node_type_names[value->nodetype]);
    tnode* cleared = replacement_of(assignment(load(numbers), value));
    // The chain starts with the last argument, so the new length 0 stands in front of the array it
    // applies to.
    EXPECT_EQ(normalised_dump(cleared),
              "inlinen in_setlength_x(callparan(ordconstn 0, callparan(loadn:{Dynamic} Array Of LongInt numbers)))");
  }
  EXPECT_EQ(shown_numbers(), "");
}

// A destination that may not be written gets no helper call, even from an
// assignment the compiler made.
TEST_F(Assignments, ReadOnlyDestinationsGetNoHelperCall) {
  for (tvarspez spez : {vs_const, vs_constref}) {
    SCOPED_TRACE(static_cast<int>(spez));
    tparavarsym* p = param("p", spez, default_ansistring_type);
    tlocalvarsym* s = local("s", default_ansistring_type);
    // Passing true makes this an internal assignment. The same types with a writable destination
    // give kzr_ansistr_assign in the table above, so the parameter's spez is what keeps the
    // assignn.
    EXPECT_EQ(normalised_dump(lowered(assignment(load(p), load(s), true))),
              "assignn:untyped(loadn:AnsiString p, loadn:AnsiString s)");
  }
}

// ---------------------------------------------------------------------------
// The type check's conversions and messages

TEST_F(Assignments, ShortStringDestinations) {
  tlocalvarsym* d = local("d", shortstring_type);
  tlocalvarsym* wide = local("w", unicodestring_type);
  // Longer than the 255 characters a ShortString holds, so exactly 45 have to be cut off.
  const std::string long_text(300, 'x');
  struct row {
    const char* what;
    std::function<tnode*()> value;
    const char* messages;
    // A string object and not a pointer, because the first row builds its expected text at run
    // time.
    std::string checked;
  } rows[] = {
      {"a literal longer than the string is cut with a warning",
       [&] { return stringconstnode_class->create_from_buffer(strdup_new(long_text), 300, nullptr); }, "4043;",
       "assignn:untyped(loadn:ShortString d, stringconstn:ShortString '" + std::string(255, 'x') + "')"},
      {"a wide value warns of the loss", [&] { return load(wide); }, "4105;",
       "assignn:untyped(loadn:ShortString d, loadn:UnicodeString w)"},
      {"the empty literal", [&] { return stringconstnode_class->create_from_shortstring(shortstring()); }, "",
       "assignn:untyped(loadn:ShortString d, stringconstn:ShortString '')"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shown_messages.clear();
    error_already_reported = false;
    tnode* n = checked(assignment(load(d), r.value()));
    EXPECT_EQ(shown_numbers(), r.messages);
    // The wide value still stands without a typeconvn after the check: the warning is already
    // given, but the conversion itself has not been put into the tree.
    EXPECT_EQ(normalised_dump(n), r.checked);
  }
  // The loss warning names both types.
  shown_messages.clear();
  checked(assignment(load(d), load(wide)));
  // Asserted, since the text of the first message is read right after it.
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].text,
            "Implicit string type conversion with potential data loss from \"UnicodeString\" to \"ShortString\"");
}

TEST_F(Assignments, ValuesThatCannotBeAssigned) {
  tlocalvarsym* number = local("n", longint_type);
  tprocvardef* procedure_type = keep_type(create<tprocvardef>(2, false));
  tlocalvarsym* handler = local("h", procedure_type);
  tparavarsym* untyped = param("u", vs_var, formal_type);
  struct row {
    const char* what;
    // Builds the whole assignment, because the rows differ in their destination as well as in
    // their value.
    std::function<tnode*()> make;
    const char* messages;
  } rows[] = {
      {"a procedure call has no value",
       [&] { return assignment(load(number), callnode_class->create_helper_call("kzr_reraise", nullptr)); },
       "4103;"},
      {"an untyped parameter cannot be assigned",
       [&] { return assignment(load(untyped), testing_nodes::ord(1, longint_type)); }, "4051;"},
      {"an integer is assigned", [&] { return assignment(load(number), testing_nodes::ord(1, longint_type)); }, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shown_messages.clear();
    error_already_reported = false;
    tnode* n = checked(r.make());
    EXPECT_EQ(shown_numbers(), r.messages);
    // A refused assignment keeps its node kind: the error is reported through the messages and not
    // by replacing the node.
    EXPECT_EQ(n->nodetype, assignn);
  }
  // With a procedure-variable destination the call is not taken for a
  // valueless procedure call.
  shown_messages.clear();
  error_already_reported = false;
  checked(assignment(load(handler), callnode_class->create_helper_call("kzr_reraise", nullptr)));
  // Only the absence of 4103 is required; the call may still be refused for another reason.
  EXPECT_EQ(shown_numbers().find("4103"), std::string::npos);
}

// Values of the floating-point types the target computes in are not
// converted between each other; a constant is folded to the destination's
// precision.
TEST_F(Assignments, FloatingPointValues) {
  tlocalvarsym* single_value = local("f", s32real_type);
  tlocalvarsym* double_value = local("g", s64real_type);
  // The expected dump has no typeconvn around the Single variable, although the destination is a
  // Double.
  EXPECT_EQ(normalised_dump(checked(assignment(load(double_value), load(single_value)))),
            "assignn:untyped(loadn:Double g, loadn:Single f)");
  // The constant starts as a Double and must end with the destination's type. 1.5 is exact in both
  // formats, so no precision is lost and no message is expected.
  tnode* folded = checked(assignment(load(single_value), realconstnode_class->create_real_constant(s64real_type, 1.5)));
  EXPECT_EQ(static_cast<tassignmentnode*>(folded)->right->resultdef, s32real_type);
  EXPECT_EQ(shown_numbers(), "");
}

TEST_F(Assignments, StoredFormKeepsTheKind) {
  // The tree is never type-checked, so a constant can serve as the destination here.
  tassignmentnode* node = assignment(testing_nodes::ord(1, longint_type), testing_nodes::ord(2, longint_type));
  // Set explicitly instead of left as created, so that finding at_minus after reloading shows that
  // the kind was really stored.
  node->assigntype = at_minus;
  keep(node);
  tnode* loaded = stored_and_reloaded(node);
  ASSERT_EQ(loaded->nodetype, assignn);
  EXPECT_EQ(static_cast<tassignmentnode*>(loaded)->assigntype, at_minus);
  EXPECT_TRUE(node_trees_equal(loaded, node));

  tnode* copy = keep(copy_node_tree(node));
  EXPECT_TRUE(node_trees_equal(copy, node));
  // The kind is now the only difference between the trees, so the comparison has to take it into
  // account.
  static_cast<tassignmentnode*>(copy)->assigntype = at_plus;
  EXPECT_FALSE(node_trees_equal(copy, node));
}

// The destination is marked written when the node is made; the compiler's
// own assignments are marked internal.
TEST_F(Assignments, CreationMarksTheDestinationWritten) {
  tlocalvarsym* number = local("n", longint_type);
  // Kept in a variable so that its flags can be read after the assignment has taken it in. No pass
  // runs in this test, so the mark can come only from creating the node.
  tnode* target = load(number);
  keep(assignment(target, testing_nodes::ord(1, longint_type)));
  EXPECT_TRUE(target->flags.contains(nf_write));
  tassignmentnode* internal = assignment(load(number), testing_nodes::ord(1, longint_type), true);
  keep(internal);
  EXPECT_TRUE(internal->flags.contains(nf_internal));
  // Creating assignments, even internal ones, must not leave one of them registered as the current
  // assignment.
  EXPECT_EQ(current_assignment_node, nullptr);
}

}  // namespace
}  // namespace qxc
