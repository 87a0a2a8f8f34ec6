// Tests of the for-in loop lowering: the kind of enumeration chosen for each
// collection, the trees built for each kind and the errors of collections
// that cannot be enumerated.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "driver/globals.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/nld.h"
#include "nodes/passdriver.h"
#include "ncal_firstpass_fixture.h"
#include "nodetestkit.h"
#include "scanner_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::enumeration;
using testing_nodes::normalised_dump;
using testing_nodes::nothing;
using testing_nodes::ord;
using testing_nodes::shown_message_numbers;

// Each test builds a for-in loop from hand-made symbols and nodes and compares its dumped tree, or
// the numbers of the messages it gave, with fixed text. The locals `i` and `n` are set up anew for
// each test.
class ForInLoops : public testing_nodes::CallPassFixture {
 protected:
  void SetUp() override {
    CallPassFixture::SetUp();
    i = local("i", longint_type);
    n = local("n", longint_type);
  }

  // A node typed as the parser hands it over.
  tnode* checked(tnode* node) {
    // The check works on the local pointer and may put another node in its place, so callers must
    // go on with the returned pointer and not with the one they passed in.
    check_types_in_place(node);
    return node;
  }

  // The loop built for `for v in collection do body`, with the messages it
  // gave; the collection stays the test's.
  std::string lowered(tnode* variable, tnode* collection, tnode* body) {
    // The variable and the collection are checked first, but the body goes in as it was built.
    // That is why expected trees show `loadn:LongInt i` with a type and the body as a bare `loadn
    // n`. The nodes the lowering adds show no type either, because the finished loop is dumped
    // before any check of its own.
    tnode*& kept = keep(checked(collection));
    return normalised_dump(keep(create_for_in_loop(checked(variable), body, kept)));
  }

  // An array constructor where the parser allows one, elements in source order.
  tnode* constructor(std::initializer_list<tnode*> elements) {
    // The chain is built from the back, since each call puts its element in front of the chain
    // made so far. For {1, 3, 5} the steps give 5, then 3 followed by 5, then 1 followed by 3 and
    // 5, which is the source order again.
    tarrayconstructornode* head = nullptr;
    for (auto it = std::rbegin(elements); it != std::rend(elements); ++it)
      head = arrayconstructornode_class->create_array_constructor(*it, head);
    // An empty list still needs a node to stand for `[]`, so it becomes a single constructor with
    // neither an element nor a successor.
    if (head == nullptr) head = arrayconstructornode_class->create_array_constructor(nullptr, nullptr);
    // Set after the loop because each step makes a new head; only the final head carries the flag.
    head->allow_array_constructor = true;
    return head;
  }

  // Every message number shown so far, each followed by ";".
  static std::string message_numbers() {
    // The numbers keep the order in which the messages were shown, and no message gives an empty
    // string. The list grows until someone clears it, so a test with several cases has to clear it
    // before each one.
    std::string out;
    for (const auto& m : testing_scanner::shown_messages) out += std::to_string(m.number) + ";";
    return out;
  }

  // Both bounds are inclusive and the index type is LongInt whatever the element is. Nesting two
  // calls gives a matrix: array_of(1, 3, array_of(1, 4, longint_type)) has 3 rows of 4 values.
  tarraydef* array_of(asizeint low, asizeint high, tdef* element) {
    tarraydef* def = carraydef->construct(low, high, longint_type);
    def->assign_element_def(element);
    return def;
  }

  // Declares a public routine without parameters on `owner`. The definition and its symbol are
  // both entered in the member table and then linked in both directions: the symbol lists the
  // definition as an overload, and the definition names its symbol and its owner. Leaving out one
  // of these links would give a half-declared member.
  tprocdef* method(tobjectdef* owner, const char* name, tproctypeoption kind, tdef* result) {
    tprocdef* def = tprocdef::construct(1, false);
    owner->member_table->add_definition(def);
    auto* sym = tprocsymclass->construct(shortstring(name));
    owner->member_table->insert_symbol(sym, true);
    sym->overloads->append(def);
    def->routine_symbol = sym;
    def->routine_kind = kind;
    def->result_def = result;
    def->owner_struct = owner;
    def->visibility = vis_public;
    return def;
  }

  // How the enumerator's Current is read.
  enum class tcurrent { field, getter, variable, missing };

  // An enumerator class of LongInt values whose Current reads the field
  // FCURRENT, calls GETCURRENT or reads the local n, and a collection class
  // whose GetEnumerator gives it.
  tobjectdef* collection_class(tobjecttyp kind, tcurrent how, bool with_destructor, bool with_move_next = true) {
    // `kind` applies to the enumerator alone; the collection is a class in every case. The
    // switches leave out single members, so that a test can ask for an enumerator that is
    // incomplete in exactly one way.
    tobjectdef* enumerator = tobjectdef::construct(kind, "TIter", nullptr, true);
    // The field exists for every kind of Current, even when the property does not read it, so its
    // presence alone says nothing about how the value is fetched.
    tfieldvarsym* field = enumerator->append_field(shortstring("FCURRENT"), longint_type);
    if (with_move_next) method(enumerator, "MOVENEXT", potype_function, boolean_type);
    if (how != tcurrent::missing) {
      auto* current = tpropertysymclass->construct("CURRENT");
      current->visibility = vis_public;
      current->prop_def = longint_type;
      // A getter is entered in the read access list as a call, while a field or a variable is
      // entered as a load. The loop's lowering has to tell these apart to build either a `calln`
      // or a `subscriptn`.
      if (how == tcurrent::getter) {
        tprocdef* getter = method(enumerator, "GETCURRENT", potype_function, longint_type);
        current->access[palt_read]->append_entry(sl_call, getter->routine_symbol);
      } else {
        // The cast gives both arms of the conditional the common type `tsym*`. With `variable` the
        // property reads the fixture's local `n`, which is neither a member of the enumerator nor
        // a routine.
        current->access[palt_read]->append_entry(sl_load, how == tcurrent::field ? static_cast<tsym*>(field) : n);
      }
      enumerator->member_table->insert_symbol(current, true);
    }
    if (with_destructor) method(enumerator, "DESTROY", potype_destructor, void_type);
    tobjectdef* bag = tobjectdef::construct(odt_class, "TBag", nullptr, true);
    // The result type of GETENUMERATOR is the link from the collection to its enumerator; tests
    // get the enumerator back through `find_enumerator_getter()->result_def`.
    method(bag, "GETENUMERATOR", potype_function, enumerator);
    return bag;
  }

  // Loop variable of the cases that enumerate LongInt values.
  tlocalvarsym* i = nullptr;
  // Loaded as the loop body, so that the body is easy to spot in a dump, and read by a Current of
  // the kind `tcurrent::variable`.
  tlocalvarsym* n = nullptr;
};

// A collection, the loop variable and the tree the loop becomes.
struct tloopcase {
  const char* what;
  // Builders instead of finished nodes, so that each case gets fresh nodes, made after the message
  // list was cleared for it.
  std::function<tnode*()> variable;
  std::function<tnode*()> collection;
  // Expected dump; an empty string leaves the tree unchecked.
  std::string tree;
  // Expected numbers in the form `message_numbers` gives, such as "3265;", or empty when the loop
  // must be silent.
  const char* messages;
};

TEST_F(ForInLoops, ArraysStringsSetsAndTypes) {
  // The same definition serves as the element type of `grid` and as the type of `r`. The two array
  // cases differ just in the loop variable: `r` matches the element type and receives whole rows,
  // while `i` does not and receives the single values inside them.
  tdef* row = array_of(1, 4, longint_type);
  tlocalvarsym* grid = local("grid", array_of(1, 3, row));
  tlocalvarsym* r = local("r", row);
  tlocalvarsym* s = local("s", default_ansistring_type);
  tlocalvarsym* c = local("c", char_type);
  tenumdef* colour = enumeration({{"RED", 0}, {"GREEN", 1}, {"BLUE", 2}}, false);
  tlocalvarsym* e = local("e", colour);
  // The name is taken from the definition so that the expected text follows whatever the display
  // name turns out to be.
  const std::string colour_name = colour->type_display_name().str();
  // The sizes of a string reference and of the pointer-sized index depend on the target, so they
  // are computed; the LongInt counter of the array cases is fixed at 4.
  const std::string string_size = "size=" + std::to_string(default_ansistring_type->byte_size());
  const std::string index_size = "size=" + std::to_string(ptr_sint_type->byte_size());
  // Seen by an integer, the 3 rows of 4 are 3 * 4 = 12 values in a row, hence a conversion to an
  // array with the bounds 0..11. The same conversion appears in the low bound, the high bound and
  // the element access.
  const std::string flat = "typeconvn:Array[0..11] Of LongInt(loadn:Array[1..3] Of Array[1..4] Of LongInt grid)";
  // Temp references print without saying which temp they mean. In the string case `vecn(temprefn,
  // temprefn)` is the string copy indexed by the counter; in the set case `inn(temprefn,
  // temprefn)` asks whether the counter is in the set, so that 2 and 4 are skipped for [1, 3, 5].
  // Temps are created before the loop and deleted after it. The type case needs none, because the
  // loop variable itself is the counter.
  const tloopcase cases[] = {
      {"a 3x4 array seen by an integer is a flat 0..11 array", [&] { return load(i); }, [&] { return load(grid); },
       "blockn(statementn(nothingn), statementn(tempcreaten size=4), statementn(forn testatbegin(temprefn,"
       " inlinen in_low_x(callparan(" + flat + ")), inlinen in_high_x(callparan(" + flat + ")),"
       " blockn(statementn(nothingn), statementn(assignn(loadn:LongInt i, vecn(" + flat + ", temprefn))),"
       " statementn(loadn n)))), statementn(tempdeleten))",
       ""},
      {"the same array seen by a row runs over its 3 rows", [&] { return load(r); }, [&] { return load(grid); },
       "blockn(statementn(nothingn), statementn(tempcreaten size=4), statementn(forn testatbegin(temprefn,"
       " inlinen in_low_x(callparan(loadn:Array[1..3] Of Array[1..4] Of LongInt grid)),"
       " inlinen in_high_x(callparan(loadn:Array[1..3] Of Array[1..4] Of LongInt grid)),"
       " blockn(statementn(nothingn), statementn(assignn(loadn:Array[1..4] Of LongInt r,"
       " vecn(loadn:Array[1..3] Of Array[1..4] Of LongInt grid, temprefn))), statementn(loadn n)))),"
       " statementn(tempdeleten))",
       ""},
      {"a string runs 1..Length over a copy with a pointer-sized index", [&] { return load(c); },
       [&] { return load(s); },
       "blockn(statementn(nothingn), statementn(tempcreaten " + string_size +
       "), statementn(assignn(temprefn, loadn:AnsiString s)), statementn(tempcreaten " + index_size + "), statementn(forn testatbegin(temprefn, ordconstn 1,"
       " inlinen in_length_x(callparan(temprefn)), blockn(statementn(nothingn), statementn(assignn(loadn:Char c,"
       " vecn(temprefn, temprefn))), statementn(loadn n)))), statementn(tempdeleten), statementn(tempdeleten))",
       ""},
      {"[1, 3, 5] runs over a set and tests membership", [&] { return load(i); },
       [&] { return constructor({ord(1, longint_type), ord(3, longint_type), ord(5, longint_type)}); },
       "blockn(statementn(nothingn), statementn(tempcreaten size=4), statementn(assignn(temprefn,"
       " setconstn:Set Of Byte [1,3,5])), statementn(tempcreaten size=1), statementn(forn testatbegin(temprefn,"
       " inlinen in_low_x(callparan(temprefn)), inlinen in_high_x(callparan(temprefn)), ifn(inn(temprefn, temprefn),"
       " blockn(statementn(nothingn), statementn(assignn(loadn:LongInt i, temprefn)), statementn(loadn n))))),"
       " statementn(tempdeleten), statementn(tempdeleten))",
       ""},
      {"[] gives nothing and warns at the body", [&] { return load(i); },
       [&] { return constructor({}); }, "nothingn", "6018;"},
      {"a type runs from its low to its high value", [&] { return load(e); },
       [&] { return typenode_class->create_type_node(colour); },
       "forn testatbegin(loadn:" + colour_name + " e, inlinen in_low_x(callparan(typen:" + colour_name + ")),"
       " inlinen in_high_x(callparan(typen:" + colour_name + ")), loadn n)",
       ""},
      {"an enumeration with assigned values cannot be a collection", [&] { return load(e); },
       [&] { return typenode_class->create_type_node(enumeration({{"A", 1}, {"B", 5}}, true)); }, "errorn",
       "3265;"},
      {"an integer has no enumerator", [&] { return load(i); }, [&] { return ord(5, longint_type); }, "errorn",
       "5067;"},
  };
  for (const tloopcase& t : cases) {
    SCOPED_TRACE(t.what);
    // Cleared before the nodes are built and checked, so that a message from any of these steps
    // counts for this case and none is left from the one before.
    testing_scanner::shown_messages.clear();
    const std::string tree = lowered(t.variable(), t.collection(), load(n));
    if (!t.tree.empty()) {
      EXPECT_EQ(tree, t.tree);
    }
    EXPECT_EQ(message_numbers(), t.messages);
  }
}

// Enumerator objects: E := c.GetEnumerator; while E.MoveNext do v := E.Current;
// a class enumerator is guarded by E <> nil and freed in a finally block
// when it has a destructor; an old-style object's destructor runs after
// the loop.
TEST_F(ForInLoops, EnumeratorObjects) {
  struct tcase {
    const char* what;
    tobjecttyp kind;
    // Chooses between a field access and a getter call in the assignment to the loop variable.
    tcurrent current;
    bool with_destructor;
    // Just the part that differs between the cases. It starts inside a `statementn(` that the
    // common head opens, so it has to close that parenthesis itself; the deletion of the temp is
    // added when comparing.
    std::string loop;
  } cases[] = {
      {"a class with a destructor sits in try-finally", odt_class, tcurrent::field, true,
       "ifn(unequaln(temprefn, niln), tryfinallyn(whilerepeatn testatbegin(calln MOVENEXT(nil, nil, temprefn),"
       " blockn(statementn(nothingn), statementn(assignn(loadn:LongInt i, subscriptn FCURRENT(temprefn))),"
       " statementn(loadn n))), calln DESTROY(nil, nil, temprefn))))"},
      {"a class without one is only guarded, its getter is called", odt_class, tcurrent::getter, false,
       "ifn(unequaln(temprefn, niln), whilerepeatn testatbegin(calln MOVENEXT(nil, nil, temprefn),"
       " blockn(statementn(nothingn), statementn(assignn(loadn:LongInt i, calln GETCURRENT(nil, nil, temprefn))),"
       " statementn(loadn n)))))"},
      {"an object's destructor follows the loop", odt_object, tcurrent::field, true,
       "whilerepeatn testatbegin(calln MOVENEXT(nil, nil, temprefn), blockn(statementn(nothingn),"
       " statementn(assignn(loadn:LongInt i, subscriptn FCURRENT(temprefn))), statementn(loadn n)))),"
       " statementn(calln DESTROY(nil, nil, temprefn))"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    testing_scanner::shown_messages.clear();
    tobjectdef* bag = collection_class(c.kind, c.current, c.with_destructor);
    // The case's description doubles as the name of the local, which gives each case a collection
    // symbol of its own in the shared table.
    tnode* collection = load(local(c.what, bag));
    const std::string tree = lowered(load(i), collection, load(n));
    // The temp holds the enumerator itself. A class value is a pointer, while an old-style object
    // keeps its fields inline, so the size differs between the cases and is asked from the
    // definition.
    const std::string size = std::to_string(bag->find_enumerator_getter()->result_def->byte_size());
    // Common opening of the three trees: create the temp, then store the result of GetEnumerator
    // in it. The collection is dumped after the loop was built, which works because `lowered`
    // keeps it apart from the loop and dumps do not change it.
    const std::string head = "blockn(statementn(nothingn), statementn(tempcreaten size=" + size +
                             "), statementn(assignn(temprefn,"
                             " calln GETENUMERATOR(nil, nil, " + normalised_dump(collection) + "))), statementn(";
    // Comparing in two parts shows whether a failure lies in fetching the enumerator or in the
    // loop built around it.
    EXPECT_EQ(tree.substr(0, head.size()), head);
    EXPECT_EQ(tree.substr(head.size()), c.loop + ", statementn(tempdeleten))");
    EXPECT_EQ(message_numbers(), "");
  }
}

// An enumerator that lacks MoveNext or Current is an error at the
// collection naming the enumerator's type; a Current that reads something
// other than a field or a getter is a type mismatch.
TEST_F(ForInLoops, IncompleteEnumeratorsAreErrorsAtTheCollection) {
  struct tcase {
    const char* what;
    tcurrent current;
    bool with_move_next;
    // Empty for the type mismatch, where the tree is left unchecked and the position of the
    // message as well.
    const char* tree;
    const char* messages;
  } cases[] = {
      {"no MoveNext", tcurrent::field, false, "errorn", "5068;"},
      {"no Current", tcurrent::missing, true, "errorn", "5069;"},
      {"a Current that reads a variable", tcurrent::variable, true, "", "4000;"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    testing_scanner::shown_messages.clear();
    tobjectdef* bag = collection_class(odt_class, c.current, false, c.with_move_next);
    auto* enumerator = static_cast<tobjectdef*>(bag->find_enumerator_getter()->result_def);
    // Checked before the position is set, so that the position lands on the node that came out of
    // the check.
    tnode* collection = checked(load(local(c.what, bag)));
    // Values that nothing else in the test uses; finding them in the message shows that it was
    // placed at the collection.
    collection->pos.line = 12;
    collection->pos.column = 20;
    const std::string tree = lowered(load(i), collection, load(n));
    if (*c.tree != 0) {
      EXPECT_EQ(tree, c.tree);
    }
    EXPECT_EQ(message_numbers(), c.messages);
    // The EXPECT above does not stop the test, so the list may still be empty here, and reading
    // its first element would then be invalid.
    if (*c.tree != 0 && !testing_scanner::shown_messages.empty()) {
      EXPECT_EQ(testing_scanner::shown_messages[0].position.line, 12);
      EXPECT_EQ(testing_scanner::shown_messages[0].position.column, 20);
      EXPECT_NE(testing_scanner::shown_messages[0].text.find(enumerator->type_name_with_owner().str()),
                std::string::npos);
    }
  }
}

// The nodes of the loop carry the loop variable's position; the scanner's
// position is back as it was afterwards.
TEST_F(ForInLoops, NodesCarryTheLoopVariablesPosition) {
  tlocalvarsym* s = local("s", default_ansistring_type);
  tlocalvarsym* c = local("c", char_type);
  // This test calls `create_for_in_loop` directly, so it has to do the check itself, again before
  // it sets the position.
  tnode* variable = checked(load(c));
  variable->pos.line = 7;
  variable->pos.column = 5;
  tfileposinfo before = current_file_position;
  before.line = 99;
  current_file_position = before;
  tnode*& collection = keep(checked(load(s)));
  // The body is null here: the test looks only at positions, and the lowering has to cope with a
  // loop without a body.
  tnode* loop = keep(create_for_in_loop(variable, nullptr, collection));
  EXPECT_EQ(loop->pos.line, 7);
  EXPECT_EQ(loop->pos.column, 5);
  EXPECT_EQ(current_file_position.line, 99);
}

// The lowered trees type-check as ordinary statements.
TEST_F(ForInLoops, LoweredTreesTypeCheckWithoutMessages) {
  tlocalvarsym* grid = local("grid", array_of(1, 3, array_of(1, 4, longint_type)));
  tlocalvarsym* s = local("s", default_ansistring_type);
  tlocalvarsym* c = local("c", char_type);
  // One loop each for the nested array, the string copy and the set, the three forms that need
  // temps. Their bodies are empty statements, so a message can come only from the nodes the
  // lowering built or from the loop's own parts.
  const std::function<tnode*()> loops[] = {
      [&] { return create_for_in_loop(checked(load(i)), nothing(), keep(checked(load(grid)))); },
      [&] { return create_for_in_loop(checked(load(c)), nothing(), keep(checked(load(s)))); },
      [&] {
        return create_for_in_loop(checked(load(i)), nothing(),
                                  keep(checked(constructor({ord(1, longint_type), ord(3, longint_type)}))));
      },
  };
  for (const auto& loop : loops) {
    testing_scanner::shown_messages.clear();
    // The slot is held by reference because the check may replace the loop's root; the
    // expectations below must look at the node that is there afterwards.
    tnode*& slot = keep(loop());
    check_types_in_place(slot);
    EXPECT_FALSE(slot->flags.contains(nf_error)) << normalised_dump(slot);
    EXPECT_EQ(message_numbers(), "") << normalised_dump(slot);
  }
}

// Objective-C fast enumeration needs its mode switch and the protocol types
// of the framework unit.
TEST_F(ForInLoops, FastEnumerationNeedsItsModeSwitchAndTypes) {
  // Variable and collection share one Objective-C class, so the case does not hinge on a
  // difference between the two types.
  tobjectdef* objc_class = tobjectdef::construct(odt_objcclass, "NSThing", nullptr, true);
  tlocalvarsym* thing = local("thing", objc_class);
  tlocalvarsym* items = local("items", objc_class);
  struct tcase {
    bool mode_switch;
    const char* messages;
  } cases[] = {{false, "3294;"}, {true, "3295;"}};
  for (const tcase& c : cases) {
    testing_scanner::shown_messages.clear();
    // The switch is never taken out again inside the loop, so the case without it has to come
    // first. With the switch on, the complaint moves on from the mode (3294) to the missing
    // protocol types (3295).
    if (c.mode_switch) current_settings.mode_switches.include(m_objectivec2);
    EXPECT_EQ(lowered(load(thing), load(items), load(n)), "errorn");
    EXPECT_EQ(message_numbers(), c.messages);
  }
}

}  // namespace
}  // namespace qxc
