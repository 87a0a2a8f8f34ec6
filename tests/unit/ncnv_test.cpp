// Tests of the conversion node: conversion insertion, the hints of its
// constructor, the dispatch of the kinds to a back end's class, variable
// arguments, the stored form and the main type check's verdicts on casts.
#include "nodes/ncnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/paramgr.h"
#include "driver/globals.h"
#include "driver/utilroutines.h"
#include "nodes/nadd.h"
#include "nodes/ncal.h"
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

using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_symtable::internal_errors;
using testing_symtable::shown_messages;

// The numbers of the messages given so far, "4001;4055;".
std::string message_list() {
  // Every number is followed by a semicolon, the last one too, so no message at all gives the
  // empty string. One comparison thus checks which messages came, how many and in what order.
  std::string out;
  for (const auto& m : shown_messages) out += std::to_string(m.number) + ";";
  return out;
}

// Passes everything in registers, as the processor's manager would pass
// the small values of these tests.
class tregisterparamanager : public tparamanager {
  QXC_CLASS(tregisterparamanager, tparamanager)

 public:
  std::int64_t compute_parameter_locations(tabstractprocdef*, tcallercallee) override { return 0; }
  // Only vs_value parameters count as passed by value; every other parameter kind counts as passed
  // by address, whatever its type. The other methods answer with zero or leave the location they
  // are given untouched.
  bool passes_by_address(tvarspez spez, tdef*, tproccalloption) override { return spez != vs_value; }
  bool returns_result_in_hidden_parameter(tdef*, tabstractprocdef*) override { return false; }
  void compute_result_location(tabstractprocdef*, tcallercallee, tdef*, TCGPara&) override {}
  std::int64_t compute_varargs_locations(tabstractprocdef*, tvarargsparalist*) override { return 0; }
};

// A routine being compiled, with variables of its own.
class ConversionNodes : public testing_nodes::NodeTreeFixture {
 protected:
  // The base fixture has to be set up first, as the steps below use what it prepares. The settings
  // are copied before the test body runs, so switches a test sets on current_settings are undone
  // in TearDown.
  void SetUp() override {
    NodeTreeFixture::SetUp();
    saved_settings_ = current_settings;
    routine_ = create<tprocdef>(2, false);
    enter_routine().procdef = routine_;
    symtable_stack->push_table(test_module->interface_symtable);
    // Uses of symbols are counted while source is read.
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    // ... in the test unit's unit map.
    test_module->unit_map.resize(3);
    saved_manager_ = paramanager;
    // The global now points at a member of the fixture, so TearDown must put the saved manager
    // back before the fixture object goes away.
    paramanager = &manager_;
  }

  void TearDown() override {
    paramanager = saved_manager_;
    lookup_scanner_state = nullptr;
    // Popped while the base fixture still stands, since test_module is needed to name the table
    // that SetUp pushed.
    symtable_stack->pop_table(test_module->interface_symtable);
    NodeTreeFixture::TearDown();
    // The routine's local table holds the variables that the loads in the test trees refer to, so
    // the routine is freed only after the base fixture has been torn down.
    free_object(routine_);
    current_settings = saved_settings_;
  }

 public:
  // The rows of the tables below build their values through these.

  // A local that counts as set, so that reading it gives no warning; nil
  // for the name gives a fresh one.
  tlocalvarsym* local(const char* name, tdef* type) {
    // The variables of one test share the routine's local table, so fresh names are numbered:
    // "v1", "v2" and so on. A name that is passed in leaves the counter alone and must itself be
    // new within the test.
    const std::string own = name != nullptr ? std::string(name) : "v" + std::to_string(++locals_);
    auto* v = create<tlocalvarsym>(shortstring(own), vs_value, type, tvaroptions{});
    v->var_state = vs_written;
    routine_->local_table->insert_symbol(v, false);
    return v;
  }

  trecorddef* record_of(std::initializer_list<std::pair<const char*, tdef*>> fields) {
    auto* table = create<trecordsymtable>("R", current_settings.record_packing, 1, 1);
    trecorddef* record = crecorddef->construct(shortstring("R"), table);
    // Fields are appended in the order given, under the record packing of the current settings,
    // which decides the record's size. A single LongInt field gives the four bytes that the cast
    // tests rely on.
    for (auto [name, type] : fields) record->append_field(shortstring(name), type);
    return record;
  }

  tobjectdef* object_of(tobjecttyp kind, const char* name, tobjectdef* parent = nullptr) {
    tobjectdef* def = tobjectdef::construct(kind, name, parent, false);
    // The unit's interface table takes the definition, unlike the records of record_of, which are
    // not entered in the unit.
    test_module->interface_symtable->add_definition(def);
    return def;
  }

  // A routine of its own symbol in the unit's table, with one value
  // parameter of `parameter` unless that is nil.
  static tprocdef* unit_routine(TSymtable* unit, const char* name, tproctypeoption kind, tdef* result,
                                tdef* parameter) {
    tprocdef* routine = tprocdef::construct(1, false);
    unit->add_definition(routine);
    auto* symbol = tprocsymclass->construct(shortstring(name));
    unit->insert_symbol(symbol, true);
    // Symbol and routine are linked both ways: a call is built from the symbol and finds the
    // routine among its overloads, while the tests start from the routine and reach the symbol
    // through routine_symbol.
    symbol->overloads->append(routine);
    routine->routine_symbol = symbol;
    routine->routine_kind = kind;
    routine->result_def = result;
    if (parameter != nullptr)
      routine->parameter_table->insert_symbol(
          tparavarsymclass->construct(shortstring("x"), 1, vs_value, parameter, tvaroptions()), false);
    // This comes after the parameter has gone into its table, because the list is built from that
    // table. It also runs for a routine without parameters.
    routine->rebuild_parameter_list();
    return routine;
  }

  // A fresh message list and error flag.
  static void clear_messages() {
    // Both variables are global, so without this the messages and the error flag of one table row
    // would still be there when the next row is compared.
    shown_messages.clear();
    error_already_reported = false;
  }

  tnode* checked(tnode* node) {
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    return slot;
  }

  tprocdef* routine_ = nullptr;

 private:
  // Counts the fresh names given by local. It starts at zero in each test, because the test
  // framework makes a new fixture object for each one.
  int locals_ = 0;
  tregisterparamanager manager_;
  tparamanager* saved_manager_ = nullptr;
  tsettings saved_settings_;
};

// ---------------------------------------------------------------------------
// Conversion insertion

TEST_F(ConversionNodes, WrappingRetypesOrInsertsAConversionOfTheKindAsked) {
  struct row {
    const char* name;
    tdef* from;
    // 0 asks for an implicit conversion, 1 for an explicit one and 2 for an internal one. The
    // internal kind sets nf_explicit as well as nf_internal, which is why its row expects both
    // flags.
    std::uint8_t kind;
    const char* dump;
    bool is_explicit;
    bool is_internal;
  };
  // In the first row the source already is LongInt, so the load itself stays in the slot and its
  // dump shows no typeconvn. The other rows start from Byte and get a conversion around the load,
  // which differs only in its flags.
  const row rows[] = {
      {"the same type is only retyped", longint_type, 0, "loadn:LongInt same", false, false},
      {"implicit", byte_type, 0, "typeconvn:LongInt(loadn:Byte implicit)", false, false},
      {"explicit", byte_type, 1, "typeconvn:LongInt(loadn:Byte explicit)", true, false},
      {"internal", byte_type, 2, "typeconvn:LongInt(loadn:Byte internal)", true, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    clear_messages();
    // Parallel to the rows: &r - rows is the index of the current row, and the name found there
    // appears in the expected dump. A new row needs a new name at the same position.
    const char* names[] = {"same", "implicit", "explicit", "internal"};
    // The slot is a reference to the kept pointer, not a copy of it. Wrapping may put another node
    // in its place, and both the checks below and the owner of the tree must see that new node.
    tnode*& slot = keep(load(local(names[&r - rows], r.from)));
    wrap_in_conversion_of_kind(slot, longint_type, r.kind);
    EXPECT_EQ(normalised_dump(slot), r.dump);
    if (slot->nodetype == typeconvn) {
      EXPECT_EQ(static_cast<ttypeconvnode*>(slot)->convtype, tc_int_2_int);
    }
    EXPECT_EQ(slot->flags.contains(nf_explicit), r.is_explicit);
    EXPECT_EQ(slot->flags.contains(nf_internal), r.is_internal);
    EXPECT_EQ(message_list(), "");
  }
}

// A raw byte string takes any ansi string as it is: the value keeps its
// type, so that what makes it (a typecast, a concatenation) makes it in
// its own code page.
TEST_F(ConversionNodes, AStringConstantAndAnAnsiStringKeepTheirTypesForTheRawByteString) {
  tstringdef* raw = tstringdef::construct_ansi(65535, false);
  test_module->interface_symtable->add_definition(raw);
  tstringdef* cyrillic = tstringdef::construct_ansi(1251, false);
  test_module->interface_symtable->add_definition(cyrillic);
  tnode*& constant = keep(stringconstnode_class->create_from_shortstring("abc"));
  check_types_in_place(constant);
  // Set by hand after the check, so that the constant counts as an ansi string of the current code
  // page, whatever type its own check chose.
  constant->resultdef = current_ansistring_type();
  tnode*& variable = keep(load(local("cyrillic", cyrillic)));
  check_types_in_place(variable);
  for (tnode** slot : {&constant, &variable}) {
    tdef* own = (*slot)->resultdef;
    const tnodetype kind = (*slot)->nodetype;
    // The premise of the test: the types count as equal although their code pages differ. For
    // equal types the wrapping could retype the value, and the last two comparisons show that it
    // leaves both the node and its type alone.
    ASSERT_TRUE(types_are_equal(own, raw));
    wrap_in_type_conversion(*slot, raw);
    EXPECT_EQ((*slot)->nodetype, kind);
    EXPECT_EQ((*slot)->resultdef, own);
  }
}

// ---------------------------------------------------------------------------
// The hints about the converted expression, given when the conversion is made

TEST_F(ConversionNodes, HintsAboutTheConvertedOperation) {
  struct row {
    const char* what;
    tnodetype operation;
    tdef* operation_type;  // as the operation's own check gave it
    tdef* target;
    const char* messages;
  };
  // The hint depends on the operation's type being narrower than the target. A sum typed as Byte
  // ends at 255, so 200 + 100 would not fit although a LongInt could hold it. With an equal or
  // wider operation type there is nothing to gain, and no hint comes. Addition, subtraction and
  // multiplication each have their own number.
  const row rows[] = {
      {"byte sum to longint", addn, byte_type, longint_type, "4079;"},
      {"byte difference to longint", subn, byte_type, longint_type, "4080;"},
      {"byte product to longint", muln, byte_type, longint_type, "4081;"},
      {"sum of the target's own range", addn, longint_type, longint_type, ""},
      {"sum of a wider range", addn, longint_type, byte_type, ""},
      {"real division to an integer", slashn, s64real_type, longint_type, "4015;"},
      {"real division to a real", slashn, s64real_type, s32real_type, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    clear_messages();
    tnode* operation =
        addnode_class->create_binary_operator(r.operation, ord(1, byte_type), ord(2, byte_type));
    // No type check runs here, so the type is set by hand. It has to be there before the
    // conversion is made, because the constructor reads it to decide on the hint.
    operation->resultdef = r.operation_type;
    keep(typeconvnode_class->create_conversion(operation, r.target));
    EXPECT_EQ(message_list(), r.messages);
  }
}

TEST_F(ConversionNodes, TheHintNamesTheTargetType) {
  tnode* sum = addnode_class->create_binary_operator(addn, ord(1, byte_type), ord(2, byte_type));
  sum->resultdef = byte_type;
  keep(typeconvnode_class->create_conversion(sum, longint_type));
  // An assertion rather than an expectation: it ends the test before element 0 of an empty list
  // could be read.
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_NE(shown_messages[0].text.find("\"LongInt\""), std::string::npos) << shown_messages[0].text;
}

TEST_F(ConversionNodes, AConversionWithoutTargetIsAnInternalError) {
  // Held in a variable of its own, because the constructor fails before keep is reached and so no
  // kept tree takes over the operand.
  tnode* value = ord(1, longint_type);
  EXPECT_EQ(internal_error_of([&] { keep(typeconvnode_class->create_conversion(value, nullptr)); }), 200103281);
  delete value;  // the operand stays with its creator
}

// ---------------------------------------------------------------------------
// A back end's class overrides single kinds

// Counts the calls of the two operations of one kind it overrides.
class tbackendtypeconvnode : public ttypeconvnode {
  QXC_NODE_CLASS(tbackendtypeconvnode, ttypeconvnode)

 public:
  using ttypeconvnode::ttypeconvnode;

  // Returning nil means that no other node replaces this one, so the conversion stays in the tree.
  // The same holds for the first pass below.
  tnode* check_types_int_2_int() override {
    ++checks;
    return nullptr;
  }
  tnode* first_pass_int_2_int() override {
    ++first_passes;
    // A visible mark on the node itself: the test finds this location after the first pass and so
    // knows that the override's result was kept.
    expectloc = LOC_FLAGS;
    return nullptr;
  }

  // The counters are static because the wrapping functions create the nodes and the test does not
  // choose the instance. They outlive a test, so they are set to zero before use.
  static inline int checks = 0;
  static inline int first_passes = 0;
};

ttypeconvnode* new_backend_conversion(tnode* node, tdef* def) { return new tbackendtypeconvnode(node, def); }

TEST_F(ConversionNodes, ABackEndClassInTheClassVariableOverridesOneKind) {
  // A copy of the ordinary class record in which only the class information and two of the
  // creating functions are exchanged; whatever else it holds stays as it was.
  ttypeconvnode_class record = ttypeconvnode_class_record;
  record.info = tbackendtypeconvnode::static_class();
  record.create_empty = bare_node<tbackendtypeconvnode>;
  record.create_conversion = new_backend_conversion;
  const ttypeconvnode_class* saved = typeconvnode_class;
  // From here on, conversions made through the class variable are of the back end's class. The
  // record is a local variable, so the pointer must be put back before this function ends.
  typeconvnode_class = &record;
  tbackendtypeconvnode::checks = 0;
  tbackendtypeconvnode::first_passes = 0;

  tnode*& slot = keep(load(local("b", byte_type)));
  wrap_in_internal_type_conversion(slot, longint_type);
  tnode*& other = keep(load(local("w", word_type)));
  // Word to Double is an integer-to-real conversion, so it must pass by the overridden integer
  // check. The count of exactly 1 below belongs to the Byte to LongInt conversion alone.
  wrap_in_explicit_type_conversion(other, s64real_type);
  first_pass_in_place(slot);
  // Restored ahead of the assertions, since a failing ASSERT returns at once and would leave the
  // global pointing at a dead local.
  typeconvnode_class = saved;

  ASSERT_EQ(slot->nodetype, typeconvn);
  EXPECT_TRUE(slot->is_a(tbackendtypeconvnode::static_class()));
  EXPECT_TRUE(slot->flags.contains(nf_internal));
  EXPECT_EQ(tbackendtypeconvnode::checks, 1);
  EXPECT_EQ(tbackendtypeconvnode::first_passes, 1);
  EXPECT_EQ(slot->expectloc, LOC_FLAGS);
  // The other kinds keep the conversion node's own work.
  EXPECT_TRUE(other->is_a(tbackendtypeconvnode::static_class()));
  EXPECT_EQ(static_cast<ttypeconvnode*>(other)->convtype, tc_int_2_real);
}

TEST_F(ConversionNodes, EveryKindHasCodeAndTheEmptyFirstPassEntriesAreInternalErrors) {
  for (std::size_t kind = 0; kind < tconverttype_count; ++kind)
    EXPECT_NE(ttypeconvnode_generate_code_table[kind], nullptr) << tconverttype_names[kind];
  // Kinds whose type check always replaces the node never reach the first
  // pass; one that does stops the compilation.
  for (tconverttype kind : {tc_none, tc_real_2_currency, tc_pchar_2_string, tc_variant_2_enum}) {
    SCOPED_TRACE(tconverttype_names[kind]);
    ttypeconvnode* node = typeconvnode_class->create_conversion(ord(1, longint_type), longint_type);
    keep(node);
    // The kind is forced onto a node that has had no type check, as a real check would replace
    // such a node. Calling the kind's first pass directly then reaches the empty entry.
    node->convtype = kind;
    EXPECT_EQ(internal_error_of([&] { node->run_kind_first_pass(kind); }), 200312081);
  }
}

// ---------------------------------------------------------------------------
// Elements of variable argument lists

TEST_F(ConversionNodes, CVariableArgumentsArePassedAsCExpectsThem) {
  struct row {
    const char* what;
    // A function instead of a ready node, so that each value is built in its own turn with the
    // fixture's helpers. Those helpers are public because a test class may not reach protected
    // members of its base through a plain ConversionNodes reference.
    tnode* (*value)(ConversionNodes& t);
    const char* type;  // the element's type afterwards; nil: the element is left as it was
    const char* messages;
  };
  // These follow C's default promotions: a Single becomes a Double and a Byte becomes an integer
  // of LongInt size, while an Int64 is left at its width. Values with no C counterpart here, such
  // as records, variants and objects, give 4024 and stay unconverted.
  const row rows[] = {
      {"single", [](ConversionNodes& t) -> tnode* { return load(t.local(nullptr, s32real_type)); }, "Double", ""},
      {"real constant",
       [](ConversionNodes&) -> tnode* { return realconstnode_class->create_real_constant(s32real_type, 1.5); },
       "Double", "4059;"},
      {"explicit real constant",
       [](ConversionNodes&) -> tnode* {
         tnode* c = realconstnode_class->create_real_constant(s32real_type, 1.5);
         // The only difference from the row before. A constant the user has typed explicitly is
         // widened to Double just the same, but without message 4059.
         c->flags.include(nf_explicit);
         return c;
       },
       "Double", ""},
      {"byte", [](ConversionNodes& t) -> tnode* { return load(t.local(nullptr, byte_type)); }, "LongInt", ""},
      {"int64 stays", [](ConversionNodes& t) -> tnode* { return load(t.local(nullptr, int64_type)); }, "Int64", ""},
      {"record", [](ConversionNodes& t) -> tnode* { return load(t.local(nullptr, t.record_of({{"A", byte_type}}))); },
       nullptr, "4024;"},
      {"variant", [](ConversionNodes& t) -> tnode* { return load(t.local(nullptr, variant_type)); }, nullptr,
       "4024;"},
      {"object", [](ConversionNodes& t) -> tnode* { return load(t.local(nullptr, t.object_of(odt_object, "TOLD"))); },
       nullptr, "4024;"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    clear_messages();
    tnode*& slot = keep(r.value(*this));
    check_types_in_place(slot);
    // Drops whatever the type check of the value itself said, so that the list compared below
    // holds only messages of the varargs conversion.
    shown_messages.clear();
    insert_varargs_conversion(slot, true);
    if (r.type != nullptr) {
      EXPECT_EQ(std::string(slot->resultdef->type_display_name().view()), r.type);
    } else {
      // Still the bare load: no conversion was put around a value that cannot be passed.
      EXPECT_EQ(slot->nodetype, loadn);
    }
    EXPECT_EQ(message_list(), r.messages);
  }
}

TEST_F(ConversionNodes, ArrayOfConstElementsWidenReals) {
  tnode*& slot = keep(load(local(nullptr, s32real_type)));
  check_types_in_place(slot);
  // False selects the rules for an array of const instead of those for C. The Single then becomes
  // best_real_type, compared here as the very same definition and not by its name.
  insert_varargs_conversion(slot, false);
  EXPECT_EQ(slot->resultdef, best_real_type);
  EXPECT_EQ(message_list(), "");
}

// ---------------------------------------------------------------------------
// Stored form

TEST_F(ConversionNodes, TheStoredFormKeepsKindFlagsAndTarget) {
  // As the type check leaves it.
  ttypeconvnode* node = typeconvnode_class->create_explicit_conversion(ord(5, byte_type), ptr_uint_type);
  keep(node);
  node->resultdef = ptr_uint_type;
  node->convtype = tc_int_2_int;
  node->convnodeflags.include(tcnf_proc_2_procvar_get_offset_only);
  // Set to true so that the False expected after loading proves that this field is not part of the
  // stored form.
  node->used_as_lvalue = true;

  tnode* loaded = stored_and_reloaded(node);
  ASSERT_EQ(loaded->nodetype, typeconvn);
  auto* back = static_cast<ttypeconvnode*>(loaded);
  EXPECT_EQ(back->convtype, node->convtype);
  EXPECT_EQ(back->convnodeflags, node->convnodeflags);
  EXPECT_EQ(back->targetdef, ptr_uint_type);
  EXPECT_TRUE(back->flags.contains(nf_explicit));
  EXPECT_FALSE(back->used_as_lvalue);
  // Equal although used_as_lvalue differs between the two, so the comparison of trees does not
  // look at that field. It does look at convnodeflags, as the end of the test shows.
  EXPECT_TRUE(node_trees_equal(back, node));

  // A copy keeps what the stored form leaves out.
  tnode* copy = keep(copy_node_tree(node));
  EXPECT_TRUE(static_cast<ttypeconvnode*>(copy)->used_as_lvalue);
  EXPECT_TRUE(node_trees_equal(copy, node));
  // Another flag set makes another conversion.
  static_cast<ttypeconvnode*>(copy)->convnodeflags.include(tcnf_proc_2_procvar_2_voidpointer);
  EXPECT_FALSE(node_trees_equal(copy, node));
}

TEST_F(ConversionNodes, AStoredKindOutsideTheKindsIsADamagedFile) {
  ttypeconvnode* node = typeconvnode_class->create_internal_conversion(ord(3, byte_type), longint_type);
  keep(node);
  node->resultdef = longint_type;
  // The count is the first value past the last kind, so it is the smallest number that reading the
  // node back has to refuse.
  node->convtype = static_cast<tconverttype>(tconverttype_count);
  const std::vector<std::string> texts = abort_messages([&] { stored_and_reloaded(node); });
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back().substr(0, 5), "10014");
  // The kept node outlives the test body, so it gets a valid kind again.
  node->convtype = tc_int_2_int;
}

TEST_F(ConversionNodes, TheDumpNamesKindAndFlags) {
  ttypeconvnode* node = typeconvnode_class->create_proc_to_procvar(ord(0, longint_type));
  keep(node);
  node->convnodeflags.include(tcnf_proc_2_procvar_2_voidpointer);
  node->convnodeflags.include(tcnf_proc_2_procvar_get_offset_only);
  std::string text;
  // No type check has run, so the kind in the text is the one that create_proc_to_procvar set
  // itself.
  node->dump_header(text);
  EXPECT_NE(text.find(", convtype = tc_proc_2_procvar, convnodeflags = "
                      "[tcnf_proc_2_procvar_2_voidpointer,tcnf_proc_2_procvar_get_offset_only]"),
            std::string::npos)
      << text;
}

// ---------------------------------------------------------------------------
// Writing through a cast, and casts that move a value out of its register

TEST_F(ConversionNodes, WritingThroughAReinterpretationTakesTheVariableOutOfItsRegister) {
  struct row {
    const char* what;
    tdef* from;
    tdef* to;
    bool tp7;
    bool assignable;
    bool stays_in_register;
  };
  // LongInt has four bytes and SmallInt two. The same-sized unsigned type may be written through,
  // at the price of the register; the SmallInt target may be written only in TP7 mode, with the
  // same price. Where the cast is refused, or changes neither size nor signedness, the variable
  // keeps its register.
  const row rows[] = {
      {"other signedness, same size", longint_type, unsigned_integer_type_of_same_size(longint_type), false, true,
       false},
      {"smaller target", longint_type, smallint_type, false, false, true},
      {"smaller target in TP7 mode", longint_type, smallint_type, true, true, false},
      {"same signedness, same size", smallint_type, smallint_type, false, true, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    clear_messages();
    // Set or cleared in every row, because current_settings is shared: the TP7 mode of the third
    // row would otherwise still hold in the fourth.
    if (r.tp7) {
      current_settings.mode_switches.include(m_tp7);
    } else {
      current_settings.mode_switches.exclude(m_tp7);
    }
    tlocalvarsym* v = local(nullptr, r.from);
    v->var_regable = vr_intreg;
    ttypeconvnode* node = typeconvnode_class->create_explicit_conversion(load(v), r.to);
    keep(node);
    // As the type check leaves such a cast.
    node->resultdef = r.to;
    node->convtype = tc_int_2_int;
    // Only the operand is checked. The conversion keeps the kind and type set by hand above, so
    // the row tests the question asked next and nothing a full check might change.
    check_types_in_place(node->left);
    // The question has a side effect: a yes can take the variable out of its register. The
    // register state is therefore compared only afterwards.
    EXPECT_EQ(node->is_assignable_reinterpretation(), r.assignable);
    EXPECT_EQ(v->var_regable == vr_intreg, r.stays_in_register);
  }
}

TEST_F(ConversionNodes, AFloatReinterpretedAsAnIntegerLeavesTheFloatRegisters) {
  tlocalvarsym* v = local(nullptr, s64real_type);
  v->var_regable = vr_fpureg;
  tnode*& slot = keep(typeconvnode_class->create_explicit_conversion(load(v), int64_type));
  check_types_in_place(slot);
  ASSERT_EQ(slot->nodetype, typeconvn);
  EXPECT_EQ(static_cast<ttypeconvnode*>(slot)->convtype, tc_equal);
  // The type check settles only the kind; the variable loses its float register in the first pass.
  // Comparing before and after pins the change to that step.
  EXPECT_EQ(v->var_regable, vr_fpureg);
  first_pass_in_place(slot);
  EXPECT_EQ(v->var_regable, vr_none);
  EXPECT_EQ(message_list(), "");
}

// ---------------------------------------------------------------------------
// The main type check: casts accepted, warned about or rejected

TEST_F(ConversionNodes, CastsAcceptedOrRejected) {
  struct row {
    const char* what;
    tnode* (*value)(ConversionNodes& t);
    tdef* (*target)(ConversionNodes& t);
    bool is_explicit;
    bool error;
    const char* messages;   // of the type check
    // Compared only when the type check found no error, since a node with nf_error is not taken
    // through the first pass. Rows that expect an error leave it empty.
    const char* first_pass; // added by the first pass
  };
  auto pointer_var = [](ConversionNodes& t) -> tnode* { return load(t.local(nullptr, void_pointer_type)); };
  auto longint_var = [](ConversionNodes& t) -> tnode* { return load(t.local(nullptr, longint_type)); };
  auto four_byte_record = [](ConversionNodes& t) -> tdef* { return t.record_of({{"A", longint_type}}); };
  // Pointer casts give 4055 when the integer has the pointer's size and 4056 when it has not, and
  // the first pass adds 4082 for the signed targets. For records the sizes must match, four bytes
  // against four, and the value must be a variable: the constant 5 is refused even at the right
  // size. Unrelated classes only earn a warning, an unrelated interface an error.
  const row rows[] = {
      {"pointer to a signed integer of its size", pointer_var, [](ConversionNodes&) { return ptr_sint_type; },
       true, false, "4055;", "4082;"},
      {"pointer to an unsigned integer of its size", pointer_var, [](ConversionNodes&) { return ptr_uint_type; },
       true, false, "4055;", ""},
      {"pointer to an integer of another size", pointer_var,
       [](ConversionNodes&) -> tdef* { return smallint_type; }, true, false, "4056;", "4082;"},
      {"integer to pointer implicitly", longint_var, [](ConversionNodes&) { return void_pointer_type; }, false, true,
       "4001;", ""},
      {"variable to a record of its size", longint_var, four_byte_record, true, false, "", ""},
      {"constant to a record of its size", [](ConversionNodes&) { return ord(5, longint_type); }, four_byte_record,
       true, true, "4054;", ""},
      {"variable to a record of another size", longint_var,
       [](ConversionNodes& t) -> tdef* { return t.record_of({{"A", byte_type}}); }, true, true, "4054;", ""},
      {"unrelated classes",
       [](ConversionNodes& t) -> tnode* { return load(t.local(nullptr, t.object_of(odt_class, "TA"))); },
       [](ConversionNodes& t) -> tdef* { return t.object_of(odt_class, "TB"); }, true, false, "4040;", ""},
      {"class to an unrelated interface",
       [](ConversionNodes& t) -> tnode* { return load(t.local(nullptr, t.object_of(odt_class, "TA"))); },
       [](ConversionNodes& t) -> tdef* { return t.object_of(odt_interfacecom, "IB"); }, true, true, "4039;", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    clear_messages();
    tnode* value = r.value(*this);
    tdef* target = r.target(*this);
    tnode*& slot = keep(r.is_explicit ? typeconvnode_class->create_explicit_conversion(value, target)
                                      : typeconvnode_class->create_conversion(value, target));
    check_types_in_place(slot);
    EXPECT_EQ(message_list(), r.messages);
    EXPECT_EQ(slot->flags.contains(nf_error), r.error);
    if (!slot->flags.contains(nf_error)) {
      // Cleared between the two steps, so that messages of the type check are not counted again as
      // messages of the first pass.
      shown_messages.clear();
      first_pass_in_place(slot);
      EXPECT_EQ(message_list(), r.first_pass);
    }
  }
}


// Under run-time object checks a class cast is made safe: the operand is
// kept in a temp, checked with `as` against the target, then reinterpreted.
TEST_F(ConversionNodes, ClassCastsAreCheckedWhenObjectChecksAreOn) {
  if (asnode_class == nullptr || assignmentnode_class == nullptr) GTEST_SKIP() << "as and assignment nodes not built";
  tobjectdef* base = object_of(odt_class, "TBASE");
  tobjectdef* derived = object_of(odt_class, "TDERIVED", base);
  for (bool checks_on : {false, true}) {
    SCOPED_TRACE(checks_on ? "checks on" : "checks off");
    clear_messages();
    ttypeconvnode* cast = typeconvnode_class->create_explicit_conversion(load(local(nullptr, base)), derived);
    // The switch is set on the node, which carries local switches of its own, and it has to be set
    // before the type check reads it.
    if (checks_on) {
      cast->localswitches.include(cs_check_object);
    } else {
      cast->localswitches.exclude(cs_check_object);
    }
    tnode*& slot = keep(cast);
    check_types_in_place(slot);
    // TDERIVED descends from TBASE, so the message about unrelated classes must not come, with or
    // without the checks.
    EXPECT_EQ(message_list(), "");
    EXPECT_EQ(slot->resultdef, derived);
    if (!checks_on) {
      EXPECT_EQ(slot->nodetype, typeconvn);
      continue;
    }
    ASSERT_EQ(slot->nodetype, blockn);
    // The statements after the block's empty first one.
    std::vector<tnode*> kinds;
    // In the chain of statements, left holds the statement and right leads to the next link, with
    // nil at the end. The six entries are the empty one, the temp's creation, the assignment to
    // it, the `as` check, the temp's release and the conversion.
    for (auto* s = static_cast<tstatementnode*>(static_cast<tblocknode*>(slot)->left); s != nullptr;
         s = static_cast<tstatementnode*>(s->right))
      kinds.push_back(s->left);
    ASSERT_EQ(kinds.size(), 6u);
    EXPECT_EQ(kinds[1]->nodetype, tempcreaten);
    // Only the first 28 characters are compared, up to the start of the temp's pointer type. The
    // addrn looked for next shows that an address is taken in this assignment.
    EXPECT_EQ(normalised_dump(kinds[2]).substr(0, 28), "assignn:untyped(temprefn:^un");
    EXPECT_NE(normalised_dump(kinds[2]).find("addrn"), std::string::npos);
    ASSERT_EQ(kinds[3]->nodetype, asn);
    tnode* class_ref = static_cast<tbinarynode*>(kinds[3])->right;
    ASSERT_EQ(class_ref->nodetype, loadvmtaddrn);
    EXPECT_EQ(static_cast<ttypenode*>(static_cast<tunarynode*>(class_ref)->left)->typedef_, derived);
    // The release stands before the final conversion, not after it, because the last statement has
    // to be the one that gives the block its value and type.
    EXPECT_EQ(normalised_dump(kinds[4]), "tempdeleten:untyped to-normal");
    EXPECT_EQ(kinds[5]->nodetype, typeconvn);
    EXPECT_EQ(kinds[5]->resultdef, derived);
  }
}

// A routine named without arguments stands for itself where a procedure
// variable is wanted, in the modes with procedural variables of that kind.
TEST_F(ConversionNodes, ARoutineNamedWithoutArgumentsBecomesAProcedureVariable) {
  // Without this mode the bare name would not be taken for the routine itself. TearDown restores
  // the settings.
  current_settings.mode_switches.include(m_tp_procvar);
  TSymtable* unit = test_module->interface_symtable;
  tprocdef* routine = unit_routine(unit, "P", potype_procedure, void_type, nullptr);
  tprocsym* symbol = routine->routine_symbol;

  auto* plain = create<tprocvardef>(1, false);
  plain->result_def = void_type;
  unit->add_definition(plain);
  auto* with_parameter = create<tprocvardef>(1, false);
  with_parameter->result_def = void_type;
  with_parameter->parameter_table->insert_symbol(
      tparavarsymclass->construct(shortstring("x"), 1, vs_value, longint_type, tvaroptions()), false);
  with_parameter->rebuild_parameter_list();
  unit->add_definition(with_parameter);

  struct row {
    const char* what;
    tprocvardef* target;
    const char* messages;
    tconverttype kind;
  };
  // A wrong signature is reported with 4001, yet the tree has the same shape in both rows: a
  // conversion to a procedure variable over a load.
  const row rows[] = {
      {"matching signature", plain, "", tc_proc_2_procvar},
      {"other signature", with_parameter, "4001;", tc_proc_2_procvar},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    clear_messages();
    // The source is a call without arguments, as the bare name is read at first. The type check
    // has to turn it back into a load of the routine, which is what the test finds below the
    // conversion.
    tnode* call = callnode_class->create_call(nullptr, symbol, unit, nullptr, tcallnodeflags{}, nullptr);
    tnode*& slot = keep(typeconvnode_class->create_conversion(call, r.target));
    check_types_in_place(slot);
    EXPECT_EQ(message_list(), r.messages);
    ASSERT_EQ(slot->nodetype, typeconvn);
    auto* conversion = static_cast<ttypeconvnode*>(slot);
    EXPECT_EQ(conversion->convtype, r.kind);
    ASSERT_NE(conversion->left, nullptr);
    EXPECT_EQ(conversion->left->nodetype, loadn);
    // An empty message text marks the matching row; only there must the load name exactly this
    // routine.
    if (r.messages[0] == 0) {
      EXPECT_EQ(static_cast<tloadnode*>(conversion->left)->procdef, routine);
    }
  }
}


// The user's conversion operator that the search finds, and how often it ran.
tprocdef* user_operator = nullptr;
int operator_searches = 0;
tprocdef* find_user_operator(tdef*, tdef*, bool) {
  // The answer is the same whatever types are asked for, so a count of zero means that the search
  // was never started, not that it found nothing suitable.
  ++operator_searches;
  return user_operator;
}

TEST_F(ConversionNodes, AUserConversionOperatorBecomesItsCall) {
  // Declared in a unit the test unit uses.
  TSymtable* unit = system_unit_symtable;
  trecorddef* record = record_of({{"A", int64_type}});
  // The operator takes a LongInt and returns the record, which is exactly the conversion asked for
  // below.
  user_operator = unit_routine(unit, "$assign", potype_operator, record, longint_type);
  tprocsym* symbol = user_operator->routine_symbol;
  const tconversionoperatorsearch saved_search = conversion_operator_search;
  conversion_operator_search = find_user_operator;
  const tblock_type saved_block = block_type;

  struct row {
    const char* what;
    tblock_type block;
    bool called;
    const char* messages;
  };
  // A constant declaration cannot run a routine, so there the operator is not even searched for
  // and the conversion fails with 4001 as if none existed.
  const row rows[] = {
      {"in a routine body", bt_body, true, ""},
      {"in a constant declaration", bt_const, false, "4001;"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    clear_messages();
    operator_searches = 0;
    // The first row sets this flag when the call is made. It is cleared for each row, so that the
    // second can show that no call was noted.
    current_procinfo->flags.exclude(pi_do_call);
    block_type = r.block;
    tnode*& slot = keep(typeconvnode_class->create_conversion(load(local(nullptr, longint_type)), record));
    check_types_in_place(slot);
    EXPECT_EQ(message_list(), r.messages);
    EXPECT_EQ(operator_searches, r.called ? 1 : 0);
    EXPECT_EQ(current_procinfo->flags.contains(pi_do_call), r.called);
    if (!r.called) continue;
    ASSERT_EQ(slot->nodetype, calln);
    auto* call = static_cast<tcallnode*>(slot);
    EXPECT_EQ(call->proc, user_operator);
    EXPECT_EQ(call->routine_symbol, symbol);
    // The converted variable has moved into the call as its argument: the parameter node's left is
    // the original load.
    ASSERT_NE(call->left, nullptr);
    EXPECT_EQ(static_cast<tcallparanode*>(call->left)->left->nodetype, loadn);
  }
  block_type = saved_block;
  conversion_operator_search = saved_search;
}

}  // namespace
}  // namespace qxc
