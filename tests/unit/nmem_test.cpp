// Tests of the memory-access nodes: the index type an indexed value asks
// for, element types and messages of indexing, address-of folding and its
// messages, dereference and field access, locations, copies, comparison and
// the stored form's fields.
#include "nodes/nmem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/utilroutines.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::addr;
using testing_nodes::deref;
using testing_nodes::index;
using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_nodes::subscript;
using testing_symtable::internal_errors;
using testing_symtable::shown_messages;

// Joins the numbers of the shown messages in order, with ";" after each, and skips those from 5000
// to 5999. A lone 4001 gives "4001;", while 5036 / 1000 is 5 and adds nothing. An empty string
// therefore means that no message outside that range was shown, not that the list is empty.
std::string error_numbers() {
  std::string out;
  for (const auto& m : shown_messages)
    if (m.number / 1000 != 5) out += std::to_string(m.number) + ";";
  return out;
}

// A routine at unit level being compiled, with variables of its own.
class MemoryNodes : public testing_nodes::NodeTreeFixture {
 protected:
  // The settings are saved before a test can touch them, because many tests switch local settings
  // on and leave them on. The new routine becomes the one being compiled, so the checks see its
  // locals as those of the current routine.
  void SetUp() override {
    NodeTreeFixture::SetUp();
    saved_settings_ = current_settings;
    routine_ = create<tprocdef>(2, false);
    enter_routine().procdef = routine_;
    // Types that the checks make go to the unit.
    symtable_stack->push_table(test_module->interface_symtable);
  }

  // Takes back what SetUp did. The unit's table was pushed last, after the base set-up, so it is
  // popped before the base fixture tears down. The settings come back last, which undoes every
  // switch the test left changed.
  void TearDown() override {
    symtable_stack->pop_table(test_module->interface_symtable);
    NodeTreeFixture::TearDown();
    free_object(routine_);
    current_settings = saved_settings_;
  }

  // A local that counts as set, so that reading it gives no warning.
  tlocalvarsym* local(const char* name, tdef* type) {
    // The same name may go into the local table several times within one test, as the row loops do
    // with "v", "s" and "p". That does no harm to the trees, since load() is given the symbol
    // itself and not its name.
    auto* v = create<tlocalvarsym>(name, vs_value, type, tvaroptions{});
    v->var_state = vs_written;
    routine_->local_table->insert_symbol(v, false);
    return v;
  }

  // A record of the fields in order; with `bitpacked` offsets count bits.
  trecorddef* record_of(std::initializer_list<std::pair<const char*, tdef*>> fields, bool bitpacked = false) {
    // A packing of -2 asks for the bit-packed layout; otherwise the record follows the packing in
    // the current settings. With two LongInt fields the second lies at 32 in the first case and at
    // 4 in the second.
    auto* table = create<trecordsymtable>("R", bitpacked ? std::int8_t{-2} : current_settings.record_packing, 1, 1);
    trecorddef* record = crecorddef->construct(shortstring("R"), table);
    // Fields are appended one after the other, so the order of the list decides their offsets.
    for (auto [name, type] : fields) record->append_field(shortstring(name), type);
    return record;
  }
  // The name is upper-cased before the lookup, so a test can pass it as it was written in
  // record_of(). The cast is not checked, so the name must be that of a field and not of another
  // kind of symbol.
  tfieldvarsym* field_of(trecorddef* record, const char* name) {
    return static_cast<tfieldvarsym*>(record->member_table->find_plain(upcase_shortstring(shortstring(name))));
  }

  // Type checking may put another node in place of the one passed in, as when an address folds to
  // a pointer constant. The result is therefore read back from the kept slot, and the caller must
  // go on with the returned node, not with its argument.
  tnode* checked(tnode* node) {
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    return slot;
  }
  // Like checked(), but runs the first pass as well. That pass works on whatever tree type
  // checking left in the slot, so the order of the two calls matters. Tests that look at
  // `expectloc` use this one.
  tnode* passed(tnode* node) {
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    first_pass_in_place(slot);
    return slot;
  }

  // Made anew for each test and freed in TearDown. Its local table receives the variables of the
  // test.
  tprocdef* routine_ = nullptr;

 private:
  // The settings as they were after the base set-up, before the test changed any switch.
  tsettings saved_settings_;
};

// ---------------------------------------------------------------------------
// Indexing

TEST_F(MemoryNodes, IndexTypeFollowsTheIndexedType) {
  // Bounds and index type are given apart, so an array may cover less than its index type does: 2
  // to 5 over LongInt is one of the rows. The shared element type has no influence on the index
  // type expected.
  auto static_array = [](asizeint low, asizeint high, tdef* range) -> tdef* {
    tarraydef* a = carraydef->construct(low, high, range);
    a->element_def = longint_type;
    return a;
  };
  tarraydef* open = tarraydef::construct_open();
  open->element_def = longint_type;
  // The bounds 0 to -1 describe an empty range; it is the option included next that makes this a
  // dynamic array.
  tarraydef* dynamic = carraydef->construct(0, -1, ptr_sint_type);
  dynamic->array_options.include(ado_IsDynamicArray);
  dynamic->element_def = longint_type;

  // An enumeration with the range 0 to 4 and no named elements, which is enough here because just
  // the bounds and the root type are looked at. `middle` covers 1 to 3 of it and has `colours` as
  // its root.
  tenumdef* colours = new tenumdef();
  colours->set_min_value(0);
  colours->set_max_value(4);
  tenumdef* middle = tenumdef::construct_subrange(colours, 1, 3);

  // An index expression of the type: a variable, or a constant.
  auto variable = [&](tdef* type) { return checked(load(local("v", type))); };
  auto constant = [&](tdef* type) { return checked(ord(1, type)); };

  // What the index must become; `kind` and bounds describe a new ordinal or
  // enumeration type, `same` names a type that must be returned as it is.
  struct row {
    const char* what;
    tdef* operand;
    // A function rather than a node, so that the index expression is built and type-checked when
    // its row runs and not while the table is being filled.
    std::function<tnode*()> index;
    tdef* same;
    tdeftyp kind;
    std::int64_t low, high;
  };
  // Rows with a type in `same` are compared by identity and their kind and bounds are not read,
  // hence the zeros there. The others expect a new type: an array from 2 to 5 indexed by a LongInt
  // needs an ordinal from 2 to 5, and a short string of length 10 needs one from 0 to 10.
  const row rows[] = {
      {"open array, signed variable", open, [&] { return variable(longint_type); }, ptr_sint_type, orddef, 0, 0},
      {"open array, signed constant", open, [&] { return constant(longint_type); }, ptr_uint_type, orddef, 0, 0},
      {"open array, unsigned variable", open, [&] { return variable(word_type); }, ptr_uint_type, orddef, 0, 0},
      {"dynamic array", dynamic, [&] { return variable(longint_type); }, native_uint_type, orddef, 0, 0},
      {"static array over its own index type", static_array(0, 255, byte_type),
       [&] { return variable(byte_type); }, byte_type, orddef, 0, 0},
      {"static array with narrower bounds", static_array(2, 5, longint_type),
       [&] { return variable(longint_type); }, nullptr, orddef, 2, 5},
      {"static array indexed by another ordinal kind", static_array(0, 255, byte_type),
       [&] { return variable(word_type); }, nullptr, orddef, 0, 255},
      {"static array indexed by a boolean", static_array(0, 1, boolean_type),
       [&] { return variable(boolean_type); }, boolean_type, orddef, 0, 0},
      {"array over an enumeration subrange indexed by the whole enumeration", static_array(1, 3, middle),
       [&] { return variable(colours); }, middle, enumdef, 0, 0},
      {"array over an enumeration with narrower bounds", static_array(1, 2, colours),
       [&] { return variable(colours); }, nullptr, enumdef, 1, 2},
      {"typed pointer", tpointerdef::shared_pointer_to(longint_type), [&] { return variable(longint_type); },
       ptr_sint_type, orddef, 0, 0},
      {"open short string", openshortstring_type, [&] { return variable(longint_type); }, byte_type, orddef, 0, 0},
      {"short string", tstringdef::construct_short(10, true), [&] { return variable(longint_type); }, nullptr,
       orddef, 0, 10},
      {"ansistring", current_ansistring_type(), [&] { return variable(longint_type); }, native_uint_type, orddef, 0,
       0},
      {"variant", variant_type, [&] { return variable(longint_type); }, native_sint_type, orddef, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The index handed over has been through type checking already, so its type is known and can
    // decide between signed and unsigned results.
    tdef* got = index_type_for_indexing(r.operand, r.index());
    ASSERT_NE(got, nullptr);
    if (r.same != nullptr) {
      EXPECT_EQ(got, r.same);
      // An identical type needs no look at kind or bounds.
      continue;
    }
    ASSERT_EQ(got->def_kind, r.kind);
    if (r.kind == orddef) {
      auto* o = static_cast<torddef*>(got);
      EXPECT_TRUE(constexprint_equal(o->low, constexprint_from_int64(r.low)));
      EXPECT_TRUE(constexprint_equal(o->high, constexprint_from_int64(r.high)));
    } else {
      auto* e = static_cast<tenumdef*>(got);
      EXPECT_EQ(e->min_value, r.low);
      EXPECT_EQ(e->max_value, r.high);
      // The new range 1 to 2 must still lead back to the enumeration it was cut from, or its
      // values would count as those of an unrelated type.
      EXPECT_EQ(e->root_enumeration(), colours);
    }
  }
  // The kind of the new ordinal follows the index, not the array.
  tdef* by_word = index_type_for_indexing(static_array(0, 255, byte_type), variable(word_type));
  // The array is indexed by Byte and the variable is a Word, so the new type with bounds 0 to 255
  // is 16 bits wide.
  EXPECT_EQ(static_cast<torddef*>(by_word)->ord_kind, u16bit);
}

// Index 0 of an ansistring, wide string or unicode string is refused with 6035 unless strings are
// zero-based. A short string accepts 0 in either case, so its row expects no message.
TEST_F(MemoryNodes, ElementZeroOfAManagedStringIsAnError) {
  struct row {
    const char* what;
    tdef* type;
    std::int64_t at;
    bool zero_based;
    const char* errors;
    tdef* element;
  };
  const row rows[] = {
      {"ansistring at 0", current_ansistring_type(), 0, false, "6035;", char_type},
      {"ansistring at 1", current_ansistring_type(), 1, false, "", char_type},
      {"unicode string at 0", unicodestring_type, 0, false, "6035;", widechar_type},
      {"wide string at 0", widestring_type, 0, false, "6035;", widechar_type},
      {"ansistring at 0, zero-based strings", current_ansistring_type(), 0, true, "", char_type},
      {"short string at 0", shortstring_type, 0, false, "", char_type},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // All rows share one test, so messages and the error mark of the row before are cleared first.
    // Otherwise an early 6035 would show up again in the rows that expect none.
    shown_messages.clear();
    error_already_reported = false;
    if (r.zero_based)
      current_settings.local_switches.include(cs_zerobasedstrings);
    else
      current_settings.local_switches.exclude(cs_zerobasedstrings);
    tnode* n = checked(index(load(local("s", r.type)), ord(r.at, longint_type)));
    EXPECT_EQ(error_numbers(), r.errors);
    // The node survives the error: it is still an index node and still has the element type, so
    // code further up the tree finds a usable result type. The error shows in the flag alone.
    EXPECT_EQ(n->nodetype, vecn);
    EXPECT_EQ(n->resultdef, r.element);
    // The first character of "6035;" is not zero, so the flag is expected; that of "" is the
    // terminator, so it is not.
    EXPECT_EQ(n->flags.contains(nf_error), r.errors[0] != 0);
  }
}

TEST_F(MemoryNodes, OnlyArraysStringsVariantsAndSomePointersMayBeIndexed) {
  tpointerdef* to_char = tpointerdef::shared_pointer_to(char_type);
  tpointerdef* to_int = tpointerdef::shared_pointer_to(longint_type);
  // A pointer type of its own instead of the shared one, because the flag set below would
  // otherwise reach other users of the shared pointer to Int64.
  auto* made_with_math = new tpointerdef(int64_type);
  made_with_math->has_pointer_math = true;
  struct row {
    const char* what;
    tdef* operand;
    bool pointer_math;
    const char* errors;
    // Null where indexing fails; the type of the node is then left unchecked.
    tdef* element;
  };
  const row rows[] = {
      {"untyped pointer, even with pointer arithmetic", void_pointer_type, true, "4033;", nullptr},
      {"typed pointer without pointer arithmetic", to_int, false, "4033;", nullptr},
      {"typed pointer with pointer arithmetic", to_int, true, "", longint_type},
      {"pointer type made with pointer arithmetic", made_with_math, false, "", int64_type},
      {"pointer to Char", to_char, false, "", char_type},
      {"integer", longint_type, false, "4033;", nullptr},
      {"variant", variant_type, false, "", variant_type},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shown_messages.clear();
    error_already_reported = false;
    // The switch has to be set before the node is checked, and it is set or cleared in every row
    // so that nothing carries over. The row with `made_with_math` runs with it off, which shows
    // that the flag on the pointer type is enough by itself.
    if (r.pointer_math)
      current_settings.local_switches.include(cs_pointermath);
    else
      current_settings.local_switches.exclude(cs_pointermath);
    tnode* n = checked(index(load(local("p", r.operand)), ord(1, longint_type)));
    EXPECT_EQ(error_numbers(), r.errors);
    if (r.element != nullptr) {
      EXPECT_EQ(n->resultdef, r.element);
    }
  }
}

TEST_F(MemoryNodes, ArrayElementHasTheElementTypeAndAReferenceLocation) {
  tarraydef* words = carraydef->construct(0, 3, longint_type);
  words->assign_element_def(word_type);
  // `expectloc` is compared below, so the tree goes through the first pass as well and not just
  // through type checking.
  tnode* n = passed(index(load(local("a", words)), load(local("i", longint_type))));
  EXPECT_EQ(error_numbers(), "");
  EXPECT_EQ(n->resultdef, word_type);
  EXPECT_EQ(n->expectloc, LOC_REFERENCE);

  // An index that does not fit the array's index type.
  tnode* bad = checked(index(load(local("b", words)), load(local("s", shortstring_type))));
  // The good index before this one showed nothing, so the whole list consists of the message for
  // the short string used as an index. The node stays an index node.
  EXPECT_EQ(error_numbers(), "4001;");
  EXPECT_EQ(bad->nodetype, vecn);
}

// ---------------------------------------------------------------------------
// Address-of, dereference and field access

TEST_F(MemoryNodes, AddressOfAFieldThroughNilFoldsToItsOffset) {
  struct row {
    const char* what;
    bool bitpacked;
    bool typed;
    const char* dump;
  };
  // b starts after a: 4 bytes, or 32 bits in a bit-packed record.
  const row rows[] = {
      {"plain record", false, false, "pointerconstn:^untyped 4"},
      {"typed addresses", false, true, "pointerconstn:^LongInt 4"},
      {"bit-packed record", true, false, "pointerconstn:^untyped 4"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The switch decides the type of the folded constant: a pointer to LongInt when it is on, an
    // untyped pointer when it is off. The value is 4 in both cases.
    if (r.typed)
      current_settings.local_switches.include(cs_typed_addresses);
    else
      current_settings.local_switches.exclude(cs_typed_addresses);
    trecorddef* rec = record_of({{"a", longint_type}, {"b", longint_type}}, r.bitpacked);
    tfieldvarsym* b = field_of(rec, "b");
    ASSERT_NE(b, nullptr);
    // Guards the rows below. In the bit-packed record the offset is 32 bits, which must be divided
    // by 8 to reach the expected 4; a fold that forgot this would print 32.
    ASSERT_EQ(b->field_offset, r.bitpacked ? 32 : 4);
    // nil typed as a pointer to the record, as a cast of nil would leave it.
    tnode* nil = nilnode_class->create_nil();
    // Set by hand because a bare nil does not say which record it points to, and the dereference
    // needs that to give the field access a record.
    nil->resultdef = tpointerdef::shared_pointer_to(rec);
    tnode* n = checked(addr(subscript(deref(nil), b)));
    EXPECT_EQ(error_numbers(), "");
    EXPECT_EQ(normalised_dump(n), r.dump);
  }
}

TEST_F(MemoryNodes, AddressOfAVariableIsATypedOrUntypedPointer) {
  tlocalvarsym* v = local("v", longint_type);
  tnode* untyped = passed(addr(load(v)));
  EXPECT_EQ(untyped->resultdef, void_pointer_type);
  EXPECT_EQ(untyped->expectloc, LOC_REGISTER);
  // Counts as such an address while typed addresses are off; the same expression built with the
  // switch on does not, as checked further down.
  EXPECT_TRUE(is_big_untyped_address(untyped));

  // Left on for the rest of the test, so the address of `w` below is typed too. TearDown restores
  // the setting.
  current_settings.local_switches.include(cs_typed_addresses);
  tnode* typed = checked(addr(load(v)));
  EXPECT_EQ(typed->resultdef, tpointerdef::shared_pointer_to(longint_type));
  EXPECT_EQ(normalised_dump(typed), "addrn:^LongInt typed(loadn:LongInt v)");
  EXPECT_FALSE(is_big_untyped_address(typed));
  EXPECT_EQ(error_numbers(), "");

  // Taking the address notes the variable as written and then read.
  tlocalvarsym* fresh = local("w", longint_type);
  // local() marks its variables as written, which would hide the change looked for here, so the
  // state goes back to merely declared.
  fresh->var_state = vs_declared;
  checked(addr(load(fresh)));
  EXPECT_EQ(fresh->var_state, vs_readwritten);
}

TEST_F(MemoryNodes, AddressOfAConstantIsAnError) {
  // A constant has no place in memory whose address could be taken. The node is kept as an address
  // node and carries the error flag.
  tnode* n = checked(addr(ord(5, longint_type)));
  EXPECT_EQ(error_numbers(), "4028;");
  EXPECT_EQ(n->nodetype, addrn);
  EXPECT_TRUE(n->flags.contains(nf_error));
}

TEST_F(MemoryNodes, AbsoluteVariableAtAFixedAddressAddsFieldOffsets) {
  trecorddef* rec = record_of({{"a", longint_type}, {"b", longint_type}});
  auto* at = create<tabsolutevarsym>("screen", rec);
  at->abs_kind = toaddr;
  // 0x1000 is 4096, and b starts 4 bytes into the record, so the address folds to the constant
  // 4100 in the dump below.
  at->address = 0x1000;
  routine_->local_table->insert_symbol(at, false);
  tnode* n = checked(addr(subscript(load(at), field_of(rec, "b"))));
  EXPECT_EQ(error_numbers(), "");
  EXPECT_EQ(normalised_dump(n), "pointerconstn:^untyped 4100");

  // A field of a bit-packed record that does not start on a byte.
  trecorddef* bits = record_of({{"f", boolean_type}, {"g", boolean_type}}, true);
  tfieldvarsym* g = field_of(bits, "g");
  // The case needs a field that starts inside a byte. If the layout ever put g on a byte boundary,
  // its address could be folded and the error below would not be due.
  ASSERT_NE(g->field_offset % 8, 0);
  auto* packed = create<tabsolutevarsym>("flags", bits);
  packed->abs_kind = toaddr;
  packed->address = 0x2000;
  routine_->local_table->insert_symbol(packed, false);
  shown_messages.clear();
  tnode* bad = checked(addr(subscript(load(packed), g)));
  EXPECT_EQ(error_numbers(), "3221;");
  // No folding takes place after the error; the address node is still there.
  EXPECT_EQ(bad->nodetype, addrn);
}

TEST_F(MemoryNodes, DereferenceNeedsAPointer) {
  tnode* p = passed(deref(load(local("p", tpointerdef::shared_pointer_to(word_type)))));
  EXPECT_EQ(p->resultdef, word_type);
  EXPECT_EQ(p->expectloc, LOC_REFERENCE);
  EXPECT_EQ(error_numbers(), "");

  // An integer is not a pointer, so this gives 3205 and the error flag. The message stays in the
  // list until it is cleared for the next case.
  tnode* bad = checked(deref(load(local("i", longint_type))));
  EXPECT_EQ(error_numbers(), "3205;");
  EXPECT_TRUE(bad->flags.contains(nf_error));

  // A generic placeholder dereferences to a new placeholder.
  shown_messages.clear();
  tnode* generic = checked(deref(load(local("u", undefined_type))));
  EXPECT_EQ(error_numbers(), "");
  ASSERT_NE(generic->resultdef, nullptr);
  EXPECT_EQ(generic->resultdef->def_kind, undefineddef);
  // The result must be a definition of its own. Handing back `undefined_type` would make the
  // pointer and what it points to the same placeholder.
  EXPECT_NE(generic->resultdef, undefined_type);
}

TEST_F(MemoryNodes, FieldAccessTakesTheFieldTypeAndPassesWritesOn) {
  trecorddef* rec = record_of({{"a", longint_type}, {"d", s64real_type}});
  tlocalvarsym* r = local("r", rec);
  tnode* n = passed(subscript(load(r), field_of(rec, "d")));
  EXPECT_EQ(n->resultdef, s64real_type);
  EXPECT_EQ(n->expectloc, LOC_REFERENCE);
  EXPECT_EQ(normalised_dump(n), "subscriptn:Double d(loadn:<record type> r)");

  // Writing one field changes the record that holds it, so the mark must travel down to the load
  // of `r`.
  n->flag_as_written();
  EXPECT_TRUE(n->flags.contains(nf_write));
  EXPECT_TRUE(static_cast<tsubscriptnode*>(n)->left->flags.contains(nf_write));

  // A dereference takes the mark itself only.
  tnode* d = checked(deref(load(local("p", tpointerdef::shared_pointer_to(longint_type)))));
  d->flag_as_written();
  EXPECT_TRUE(d->flags.contains(nf_write));
  // Writing through a pointer changes what it points to and leaves the pointer variable as it was,
  // so the load of `p` must stay unmarked.
  EXPECT_FALSE(static_cast<tderefnode*>(d)->left->flags.contains(nf_write));
}

// ---------------------------------------------------------------------------
// Copies, comparison and dumps

TEST_F(MemoryNodes, CopiesKeepTheirFieldsButNotTheAccessMark) {
  trecorddef* rec = record_of({{"a", longint_type}, {"b", longint_type}});
  tlocalvarsym* r = local("r", rec);

  // The fields are set on the node before it is copied, so the comparisons below show what the
  // copy takes over.
  auto* a = addr(load(r));
  a->addrnodeflags.include(anf_ofs);
  a->procvar_type = longint_type;
  tnode*& slot = keep(a);
  tnode*& copy = keep(copy_node_tree(slot));
  auto* c = static_cast<taddrnode*>(copy);
  EXPECT_EQ(c->addrnodeflags, a->addrnodeflags);
  EXPECT_EQ(c->procvar_type, longint_type);
  // The copy starts without the mark, while the node it was made from keeps it, so one address
  // expression is not noted twice. The trees still compare equal, which shows that the comparison
  // leaves this field out.
  EXPECT_FALSE(c->mark_read_written);
  EXPECT_TRUE(a->mark_read_written);
  EXPECT_TRUE(node_trees_equal(slot, copy));
  // Changing one flag in the copy alone must make the trees differ, which proves that the
  // comparison looks at the flags.
  c->addrnodeflags.exclude(anf_ofs);
  EXPECT_FALSE(node_trees_equal(slot, copy));

  tnode*& fa = keep(subscript(load(r), field_of(rec, "a")));
  tnode*& fb = keep(subscript(load(r), field_of(rec, "b")));
  tnode*& fa2 = keep(copy_node_tree(fa));
  EXPECT_TRUE(node_trees_equal(fa, fa2));
  // Both trees load the same record, so the field symbol is the one thing that can tell them
  // apart.
  EXPECT_FALSE(node_trees_equal(fa, fb));

  auto* vmt = loadvmtaddrnode_class->create_load_vmt_address(load(r));
  vmt->is_message_receiver = true;
  tnode*& v1 = keep(vmt);
  tnode*& v2 = keep(copy_node_tree(v1));
  EXPECT_TRUE(static_cast<tloadvmtaddrnode*>(v2)->is_message_receiver);
  // The copy has taken the mark over, as the line above confirms. Clearing it on one side must
  // make the trees unequal.
  static_cast<tloadvmtaddrnode*>(v2)->is_message_receiver = false;
  EXPECT_FALSE(node_trees_equal(v1, v2));
}

TEST_F(MemoryNodes, AddressDumpNamesItsFlags) {
  // This way of making an address node sets the internal flag and leaves the read and write mark
  // off, unlike addr() in the test of copies.
  auto* a = addrnode_class->create_internal_address_of_unmarked(load(local("v", longint_type)));
  tnode*& slot = keep(a);
  EXPECT_TRUE(a->flags.contains(nf_internal));
  EXPECT_FALSE(a->mark_read_written);
  std::string text;
  a->dump_header(text);
  EXPECT_NE(text.find(", addrnodeflags = []"), std::string::npos) << text;
  a->addrnodeflags = taddrnodeflags{anf_ofs, anf_typedaddr};
  // dump_header() adds to the text it is given, so the first dump is removed before the second.
  // Otherwise the search would also cover the old text.
  text.clear();
  slot->dump_header(text);
  EXPECT_NE(text.find(", addrnodeflags = [anf_ofs,anf_typedaddr]"), std::string::npos) << text;
}

// A generic naming itself stands for the specialisation being built from
// it; outside one, or inside one of another generic, it is an error.
TEST_F(MemoryNodes, AGenericNamingItselfGetsTheClassReferenceOfItsSpecialisation) {
  // Makes a generic class with one parameter, T, that has the placeholder type. The parameter is
  // entered twice, in the member table and in the list of generic parameters.
  auto generic_class = [&](const char* name) {
    tobjectdef* def = tobjectdef::construct(odt_class, shortstring(name), nullptr, false);
    test_module->interface_symtable->add_definition(def);
    def->options.include(df_generic);
    auto* parameter = create<ttypesym>(shortstring("T"), undefined_type);
    def->member_table->insert_symbol(parameter, false);
    def->generic_params = create<TKZHashObjectList>(false);
    def->generic_params->add_named("T", parameter);
    return def;
  };
  tobjectdef* list = generic_class("TList");
  tobjectdef* other = generic_class("TOther");
  // Makes a class marked as a specialisation of `origin`. Null is allowed and gives a
  // specialisation that does not know where it came from, which one of the rows needs.
  auto specialisation_of = [&](tobjectdef* origin) {
    tobjectdef* def = tobjectdef::construct(odt_class, shortstring("TList$LongInt"), nullptr, false);
    test_module->interface_symtable->add_definition(def);
    def->options.include(df_specialization);
    def->generic_def = origin;
    return def;
  };
  // Static because the hook is a plain function pointer: the lambda assigned to it cannot capture,
  // but it can read a static variable.
  static tdef* building = nullptr;
  struct tcase {
    const char* what;
    bool hooked;
    tdef* specialisation;
    tdef* referenced;
    const char* messages;
  };
  tobjectdef* of_list = specialisation_of(list);
  const tcase cases[] = {
      {"no parser hook", false, nullptr, list, "3225;"},
      {"outside a specialisation", true, nullptr, list, "3225;"},
      {"inside its own specialisation", true, of_list, of_list, ""},
      {"inside a specialisation without origin", true, specialisation_of(nullptr), list, ""},
      {"inside a specialisation of another generic", true, specialisation_of(other), list, "3225;"},
  };
  for (const tcase& c : cases) {
    shown_messages.clear();
    error_already_reported = false;
    building = c.specialisation;
    // The plus sign turns the lambda into a function pointer, without which the two sides of the
    // conditional would have no common type.
    lookup_current_specialization = c.hooked ? +[]() -> tdef* { return building; } : nullptr;
    tnode* n = checked(loadvmtaddrnode_class->create_load_vmt_address(typenode_class->create_type_node(list)));
    // Reset before the assertions, since a failing ASSERT leaves the test at once and would keep
    // the hook installed for later tests.
    lookup_current_specialization = nullptr;
    ASSERT_NE(n->resultdef, nullptr) << c.what;
    ASSERT_EQ(n->resultdef->def_kind, classrefdef) << c.what;
    // Inside its own specialisation the generic is replaced by that specialisation. In the other
    // rows the reference still points to the generic, whether or not 3225 is shown.
    EXPECT_EQ(static_cast<tclassrefdef*>(n->resultdef)->pointed_def, c.referenced) << c.what;
    EXPECT_EQ(error_numbers(), c.messages) << c.what;
  }
}

// An element of a bit-packed array of an enumeration is read in the bits
// its range needs: its type is a copy as wide as the range.
TEST_F(MemoryNodes, AnEnumerationElementOfABitPackedArrayIsAsWideAsItsRange) {
  const std::int8_t saved_packing = current_settings.enum_packing;
  // Forces the enumeration to 4 bytes although its values 0 to 2 would fit in one. Without that,
  // the packed and the plain element might have the same size and the test would show nothing. The
  // setting is put back at once, so it does not affect the element types made later.
  current_settings.enum_packing = 4;
  tenumdef* colour = testing_nodes::enumeration({{"RED", 0}, {"GREEN", 1}, {"BLUE", 2}}, false);
  current_settings.enum_packing = saved_packing;
  ASSERT_EQ(colour->byte_size(), 4);
  struct tcase {
    const char* what;
    bool bitpacked;
    asizeint element_size;
  };
  const tcase cases[] = {{"bit-packed", true, 1}, {"plain", false, 4}};
  for (const tcase& c : cases) {
    tarraydef* array = carraydef->construct(0, 7, longint_type);
    array->assign_element_def(colour);
    if (c.bitpacked) array->array_options.include(ado_IsBitPacked);
    tnode* n = checked(vecnode_class->create_index(load(local(c.bitpacked ? "packed" : "plain", array)),
                                                   ord(1, longint_type)));
    ASSERT_EQ(n->resultdef->def_kind, enumdef) << c.what;
    auto* element = static_cast<tenumdef*>(n->resultdef);
    // The range 0 to 2 fits in one byte, so the packed element has size 1, while the plain one
    // keeps the 4 bytes of the enumeration. Root type and bounds must be the same in both.
    EXPECT_EQ(element->byte_size(), c.element_size) << c.what;
    EXPECT_EQ(element->root_enumeration(), colour) << c.what;
    EXPECT_EQ(element->min_value, 0) << c.what;
    EXPECT_EQ(element->max_value, 2) << c.what;
  }
  EXPECT_EQ(error_numbers(), "");
}

TEST_F(MemoryNodes, ClassReferenceOfAVmtLoad) {
  tnode* n = checked(loadvmtaddrnode_class->create_load_vmt_address(load(local("i", longint_type))));
  EXPECT_EQ(error_numbers(), "3075;");
  EXPECT_TRUE(n->flags.contains(nf_error));
  // The wrong operand must be reported to the user as an ordinary error and must not end in an
  // internal one.
  EXPECT_TRUE(internal_errors.empty());
}

}  // namespace
}  // namespace qxc
