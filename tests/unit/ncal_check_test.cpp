// Tests of the call's type check: choosing the routine, missing arguments
// and default values, calls through procedure variables, and the binding
// of arguments with the hidden parameters and their values.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codegen/paramgr.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/compinnr.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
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

// Passes var, out and constref parameters by address; results come back
// in registers.
class tcheckparamanager : public tparamanager {
  QXC_CLASS(tcheckparamanager, tparamanager)

 public:
  // Reports 0 and fills in no location, as do the other two overrides below. Tests on this manager
  // can look at trees, messages and symbols, but not at where parameters or results live.
  std::int64_t compute_parameter_locations(tabstractprocdef*, tcallercallee) override { return 0; }
  // The mode alone decides; the type and the calling convention are ignored. A const open array or
  // a const record therefore counts as not passed by address here, whatever its size.
  bool passes_by_address(tvarspez spez, tdef*, tproccalloption) override {
    return spez == vs_var || spez == vs_out || spez == vs_constref;
  }
  void compute_result_location(tabstractprocdef*, tcallercallee, tdef*, TCGPara&) override {}
  std::int64_t compute_varargs_locations(tabstractprocdef*, tvarargsparalist*) override { return 0; }
};

// A range a..b as the parser writes it in an index: typed as its low bound.
class ttestrangenode : public tbinarynode {
  QXC_NODE_CLASS(ttestrangenode, tbinarynode)

 public:
  ttestrangenode(tnode* low, tnode* high) : tbinarynode(rangen, low, high) {}
  explicit ttestrangenode(tnode_empty_tag e) : tbinarynode(e) {}
  // Returning nullptr leaves the node in its slot, so a slice reaches the call's binding code
  // still as a rangen node with both bounds.
  tnode* check_types() override {
    check_types_in_place(left);
    check_types_in_place(right);
    // Read after both bounds are checked, because a bound such as a call has no type of its own
    // until then.
    resultdef = left->resultdef;
    return nullptr;
  }
  tnode* first_pass() override {
    expectloc = LOC_VOID;
    return nullptr;
  }
};

// Ord, High, Low and Length as far as the high values use them, and the
// real Sqr and Abs: typed without folding, High, Low and Length as the
// pointer-sized integer, the others as their operand.  One without
// arguments or with several is typed as nothing.
class tboundsintrinsic : public tinlinenode {
  QXC_NODE_CLASS(tboundsintrinsic, tinlinenode)

 public:
  tboundsintrinsic(tinlinenumber number, bool is_constant, tnode* argument)
      : tinlinenode(number, is_constant, argument) {}
  explicit tboundsintrinsic(tnode_empty_tag e) : tinlinenode(e) {}
  // Keeps the node as written and just gives it a type, so that the dumps show which intrinsic the
  // call's check built and around which operand.
  tnode* check_types() override {
    // Without arguments, or with a whole chain: typed as nothing.
    if (left == nullptr || left->nodetype == callparan) {
      resultdef = void_type;
      return nullptr;
    }
    // From here on there is exactly one plain argument; the cases below read left without testing
    // it again.
    switch (inlinenumber) {
      case in_ord_x:
        check_types_in_place(left);
        resultdef = left->resultdef;
        return nullptr;
      case in_sqr_real:
      case in_abs_real:
        check_types_in_place(left);
        // The operand's type is taken over unchanged: for a variant v the dump is "inlinen:Variant
        // in_sqr_real(loadn:Variant v)", for a LongInt operand it starts with "inlinen:LongInt".
        resultdef = left->resultdef;
        return nullptr;
      case in_high_x:
      case in_low_x:
      case in_length_x:
        check_types_in_place(left);
        // The result does not depend on the operand's type and no value is computed. High of a
        // dynamic array thus stays visible as in_high_x in the high value's expected dump.
        resultdef = ptr_sint_type;
        return nullptr;
      default:
        // Numbers not handled above keep the check of the base class.
        return tinlinenode::check_types();
    }
  }
};

tinlinenode* new_bounds_intrinsic(tinlinenumber number, bool is_constant, tnode* argument) {
  return new tboundsintrinsic(number, is_constant, argument);
}
// The same node with nf_internal added, for intrinsics the compiler itself inserts. It goes
// through new_bounds_intrinsic, so both ways of creating a node yield a tboundsintrinsic.
tinlinenode* new_internal_bounds_intrinsic(tinlinenumber number, bool is_constant, tnode* argument) {
  tinlinenode* n = new_bounds_intrinsic(number, is_constant, argument);
  n->flags.include(nf_internal);
  return n;
}
// Replaces the inline node class for the tests that assign its address to inlinenode_class: the
// class reference, the functions that make a bare and a loaded node, and the two creators. The
// tests do not undo the assignment; TearDown does.
const tinlinenode_class bounds_intrinsic_class{
    {tboundsintrinsic::static_class(), bare_node<tboundsintrinsic>, load_node<tboundsintrinsic>},
    new_bounds_intrinsic,
    new_internal_bounds_intrinsic};

// A parameter as declared; `default_value` set gives it a default constant.
struct tparaspec {
  const char* name;
  tdef* type;
  tvarspez spez = vs_value;
  tvaroptions options = {};
  // A pointer, so that "no default" (null) differs from a default of 0. add_parameters copies the
  // value into a constant symbol, so the variable pointed to has to live until that call returns
  // and no longer.
  const std::int64_t* default_value = nullptr;
};

// The options of a parameter that carries an open array's high value: hidden from the source, and
// marked as the high of the array declared before it.
const tvaroptions high_para{vo_is_hidden_para, vo_is_high_para};

// Gives each test a routine under compilation with this file's parameter manager in place, and
// helpers to declare routines, build calls, check them and print the outcome. SetUp swaps compiler
// globals and TearDown puts them back, so a test that changes a further global has to restore it
// itself.
class CallChecks : public testing_nodes::RoutineBodyFixture {
 protected:
  void SetUp() override {
    RoutineBodyFixture::SetUp();
    // Both globals are saved before anything replaces them. inlinenode_class is changed later by
    // single tests, not here, but it is saved for all of them.
    saved_inline_class_ = inlinenode_class;
    saved_manager_ = paramanager;
    manager_ = create<tcheckparamanager>();
    paramanager = manager_;
    // Answers the symbol lookup's question about the scanner; no scanner runs in these tests, so
    // the hook claims that source is being read.
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    test_module->unit_map.resize(3);
  }

  void TearDown() override {
    lookup_scanner_state = nullptr;
    RoutineBodyFixture::TearDown();
    // Parameter symbols point at these constants through default_const, so the constants go after
    // the base class has torn down what it owns.
    for (tconstsym* c : constants_) free_object(c);
    inlinenode_class = saved_inline_class_;
    // The global is set back before the manager is freed, so it does not point at a freed object
    // in between.
    paramanager = saved_manager_;
    free_object(manager_);
  }

  // Fills the parameter table of a routine or procedure type, numbering the
  // parameters in declaration order.
  void add_parameters(tabstractprocdef* def, std::initializer_list<tparaspec> parameters) {
    std::uint16_t number = 0;
    for (const tparaspec& wanted : parameters) {
      // Numbers rise in steps of ten: three parameters get 10, 20 and 30. Hidden parameters count
      // like the others, so the order in the braces is the order of the parameter list.
      number = static_cast<std::uint16_t>(number + 10);
      auto* p = tparavarsymclass->construct(shortstring(wanted.name), number, wanted.spez, wanted.type, wanted.options);
      if (wanted.default_value != nullptr) {
        // The default is an ordinal constant of the parameter's own type, so the value bound for a
        // LongInt parameter with default 7 dumps as "ordconstn:LongInt 7".
        tconstsym* c = tconstsymclass->construct_ordinal(shortstring("default"), constord,
                                                         constexprint_from_int64(*wanted.default_value), wanted.type);
        // The fixture owns the constant; the parameter symbol just refers to it.
        constants_.push_back(c);
        p->default_const = c;
      }
      def->parameter_table->insert_symbol(p, false);
    }
    // The list is derived from the table, so it is rebuilt once after the last insertion. An empty
    // parameter list passes through here too.
    def->rebuild_parameter_list();
  }

  // Declares a routine in the test unit (or the table given); routines of
  // one name are overloads of one symbol.
  tprocdef* declare(const char* name, std::initializer_list<tparaspec> parameters, tdef* result = longint_type,
                    TSymtable* table = nullptr) {
    // Without a table the routine becomes a global one of the test unit. Methods are declared by
    // passing the member table of their class, nested routines by passing the local table of the
    // routine around them.
    if (table == nullptr) table = test_module->interface_symtable;
    tprocdef* def = tprocdef::construct(1, false);
    table->add_definition(def);
    // Looked up in this one table under the normalised name. The same name in two tables gives two
    // symbols, and the routines are then no overloads of each other.
    auto* sym = static_cast<tprocsym*>(table->find_plain(symbol_lookup_name(shortstring(name))));
    if (sym == nullptr) {
      sym = tprocsymclass->construct(shortstring(name));
      table->insert_symbol(sym, true);
    } else {
      // A second declaration marks the earlier ones as well as itself with po_overload, while a
      // name declared once carries no mark. The test of anonymous inherited calls depends on this
      // difference.
      for (std::int32_t i = 0; i < sym->overloads->item_count(); ++i)
        static_cast<tprocdef*>(sym->overloads->item_at(i))->routine_options.include(po_overload);
      def->routine_options.include(po_overload);
    }
    sym->overloads->append(def);
    def->routine_symbol = sym;
    // Only procedures and functions come out of here. Tests that need a constructor, destructor or
    // filter overwrite routine_kind after the call.
    def->routine_kind = result == void_type ? potype_procedure : potype_function;
    def->result_def = result;
    add_parameters(def, parameters);
    return def;
  }

  // Builds the chain the way a call holds it, last argument first: for {1, 2} the head is the
  // argument 2 and its right is the argument 1. An empty list gives a null chain.
  static tnode* arguments(std::initializer_list<tnode*> source_order) {
    tnode* head = nullptr;
    for (tnode* value : source_order) head = callparanode_class->create_para(value, head);
    return head;
  }

  tcallnode* call(tprocdef* def, std::initializer_list<tnode*> source_order, tnode* methodpointer = nullptr,
                  tcallnodeflags flags = {}) {
    // The call receives the symbol, not the routine, so the check chooses among all overloads of
    // that name. A test that wants a certain routine sets the node's proc before checking.
    return callnode_class->create_call(arguments(source_order), def->routine_symbol, def->routine_symbol->owner,
                                       methodpointer, flags, nullptr);
  }

  // A load of the variable as the load of "self" the parser makes.
  static tnode* self_load_of(tlocalvarsym* self_variable) {
    tloadnode* l = load(self_variable);
    // The flag, not the variable's name, marks the load as self. A plain load of a variable named
    // "self" is treated like that of any other variable.
    l->loadnodeflags.include(loadnf_is_self);
    return l;
  }
  // A type in the place of an instance, for calls written through a type name.
  static tnode* type_of(tdef* def) { return typenode_class->create_type_node(def); }

  static tarraydef* static_array(asizeint low, asizeint high) {
    // Both bounds are included: static_array(0, 9) has ten elements and a high value of 9.
    tarraydef* a = carraydef->construct(low, high, longint_type);
    a->element_def = longint_type;
    return a;
  }
  static tarraydef* open_array_of(tdef* element) {
    tarraydef* a = tarraydef::construct_open();
    a->element_def = element;
    return a;
  }

  // Type-checks the node in its slot; the number of the internal error
  // that stopped it, 0 when it went through.
  static std::int32_t checked(tnode*& slot) {
    // The check may put another node into the slot, so callers read the slot afterwards instead of
    // a pointer kept from before. Ordinary error messages do not throw; a call that was rejected
    // with messages still yields 0 here.
    try {
      check_types_in_place(slot);
    } catch (const ECompilerAbort&) {
      // Takes the first recorded number, or -1 if the abort recorded none. The list is not cleared
      // here, so a loop that expects several aborts clears it before each case.
      return internal_errors.empty() ? -1 : internal_errors.front();
    }
    return 0;
  }

  // The arguments in source order as "parameter=value" with the value's
  // normalised dump, separated by "; ".
  static std::string bound_arguments(const tnode* call) {
    // Walks the chain from the last argument to the first, hidden arguments and variable arguments
    // included.
    std::vector<std::string> items;
    for (auto* para = static_cast<const tcallparanode*>(static_cast<const tcallnode*>(call)->left); para != nullptr;
         para = static_cast<const tcallparanode*>(para->right)) {
      // An argument that was never bound to a parameter shows up as "?" instead of crashing the
      // test.
      std::string name = para->parameter_symbol != nullptr ? para->parameter_symbol->source_name().str() : "?";
      // Inserting at the front turns the chain's order round: the chain 2, 1 becomes "a=...1;
      // b=...2".
      items.insert(items.begin(), name + "=" + normalised_dump(para->left));
    }
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : "; ") + item;
    return out;
  }

  // Each number is followed by a semicolon, so two messages give "3026;5088;" and none gives the
  // empty string. Messages pile up over a test; loops that compare them clear shown_messages for
  // each case.
  static std::string messages() {
    std::string out;
    for (const auto& m : shown_messages) out += std::to_string(m.number) + ";";
    return out;
  }

  // "$ptr" stands for the pointer-sized signed integer's name, "$vptr" for
  // the untyped pointer's.
  static std::string with_target_names(std::string text) {
    // The names of the pointer-sized types differ between targets, so expected dumps are written
    // with keys and filled in here. Neither key contains the other, so replacing one leaves the
    // other intact.
    const std::pair<std::string, std::string> names[] = {{"$vptr", void_pointer_type->type_display_name().str()},
                                                         {"$ptr", ptr_sint_type->type_display_name().str()}};
    // The search goes on behind the inserted name, so the loop ends even if a name contained its
    // own key.
    for (const auto& [key, name] : names)
      for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + name.size()))
        text.replace(at, key.size(), name);
    return text;
  }


 private:
  const tinlinenode_class* saved_inline_class_ = nullptr;
  tparamanager* saved_manager_ = nullptr;
  // The manager made by SetUp, owned by the fixture.
  tparamanager* manager_ = nullptr;
  // The default constants made by add_parameters, owned until TearDown.
  std::vector<tconstsym*> constants_;
};

// ---------------------------------------------------------------------------
// Missing arguments

TEST_F(CallChecks, MissingTrailingArgumentsTakeTheirDefaultValues) {
  const std::int64_t seven = 7;
  const std::int64_t nine = 9;
  // The first parameter has no default. One written argument is thus the least that fits, and the
  // cases run from there up to all three.
  tprocdef* f = declare("f", {{"a", longint_type}, {"b", longint_type, vs_value, {}, &seven},
                              {"c", longint_type, vs_value, {}, &nine}});
  struct tcase {
    std::vector<std::int64_t> written;
    const char* bound;
  } cases[] = {
      {{1}, "a=ordconstn:LongInt 1; b=ordconstn:LongInt 7; c=ordconstn:LongInt 9"},
      {{1, 2}, "a=ordconstn:LongInt 1; b=ordconstn:LongInt 2; c=ordconstn:LongInt 9"},
      {{1, 2, 3}, "a=ordconstn:LongInt 1; b=ordconstn:LongInt 2; c=ordconstn:LongInt 3"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.written.size());
    tnode* head = nullptr;
    // The same last-first chain as arguments() builds, here from a vector that is known at run
    // time.
    for (std::int64_t v : c.written) head = callparanode_class->create_para(ord(v, longint_type), head);
    // keep hands back a reference to the slot that holds the tree, so a node replaced by the check
    // is seen through the same name.
    tnode*& slot = keep(callnode_class->create_call(head, f->routine_symbol, f->owner, nullptr, {}, nullptr));
    ASSERT_EQ(checked(slot), 0);
    EXPECT_EQ(messages(), "");
    ASSERT_EQ(slot->nodetype, calln);
    EXPECT_EQ(static_cast<tcallnode*>(slot)->proc, f);
    // Counts what the source wrote, not what ends up in the chain: with {1} it is 1, although the
    // bound chain then holds three arguments with the defaults 7 and 9.
    EXPECT_EQ(static_cast<tcallnode*>(slot)->argument_count, static_cast<std::int16_t>(c.written.size()));
    EXPECT_EQ(slot->resultdef, longint_type);
    EXPECT_EQ(bound_arguments(slot), c.bound);
    // Arguments that stand for default values are not required.
    EXPECT_EQ(count_required_arguments(static_cast<tcallnode*>(slot)), 1);
  }
}

// One argument fits neither two nor three parameters. The expected list is one 3026 for the call
// and one 5088 for each of the two declarations, and no routine stays chosen.
TEST_F(CallChecks, TooFewArgumentsListEveryDeclaration) {
  tprocdef* two = declare("g", {{"a", longint_type}, {"b", longint_type}});
  declare("g", {{"a", longint_type}, {"b", longint_type}, {"c", longint_type}});
  tnode*& slot = keep(call(two, {ord(1, longint_type)}));
  ASSERT_EQ(checked(slot), 0);
  EXPECT_EQ(messages(), "3026;5088;5088;");
  ASSERT_FALSE(shown_messages.empty());
  EXPECT_NE(shown_messages.front().text.find("\"g\""), std::string::npos) << shown_messages.front().text;
  EXPECT_EQ(static_cast<tcallnode*>(slot)->proc, nullptr);
}

// ---------------------------------------------------------------------------
// High values of open arrays

TEST_F(CallChecks, HighValuesOfOpenArrayArguments) {
  inlinenode_class = &bounds_intrinsic_class;
  tarraydef* open_ints = open_array_of(longint_type);
  tarraydef* open_chars = open_array_of(char_type);
  tlocalvarsym* zero_to_nine = local("arr", static_array(0, 9));
  tlocalvarsym* one_to_ten = local("tens", static_array(1, 10));
  tlocalvarsym* single = local("one", longint_type);
  // A dynamic array is declared with the bounds 0..-1 and this option. Its length is not known
  // when compiling, so the high value must be the difference of two intrinsics, not a constant.
  tarraydef* dynamic_type = carraydef->construct(0, -1, ptr_sint_type);
  dynamic_type->array_options.include(ado_IsDynamicArray);
  dynamic_type->element_def = longint_type;
  tlocalvarsym* dynamic = local("dyn", dynamic_type);
  tlocalvarsym* short_string = local("ss", shortstring_type);
  auto string_constant = [](const char* text) {
    return stringconstnode_class->create_from_shortstring(shortstring(text));
  };
  // The expected high counts from zero whatever the bounds are: the slice 2..5 gives 5 - 2 = 3,
  // the array 1..10 gives 10 - 1 = 9, a single variable gives 0, and the five characters of
  // "hello" give 4.
  struct tcase {
    const char* what;
    tdef* parameter;
    // A function, because each case needs freshly built nodes that its own tree can take over.
    std::function<tnode*()> value;
    std::string high;         // the high argument's value
    const char* array_value;  // what the array argument's value starts with
  } cases[] = {
      {"a slice passes its first element", open_ints,
       [&] { return testing_nodes::index(load(zero_to_nine), new ttestrangenode(ord(2, longint_type), ord(5, longint_type))); },
       "ordconstn:$ptr 3", "vecn:LongInt(loadn:"},
      {"a static array passes high minus low", open_ints, [&] { return load(one_to_ten); }, "ordconstn:$ptr 9",
       "loadn:"},
      {"one element is an array of one", open_ints, [&] { return load(single); }, "ordconstn:$ptr 0", "loadn:LongInt one"},
      {"a string constant passes its last index", open_chars, [&] { return string_constant("hello"); },
       "ordconstn:$ptr 4", "stringconstn"},
      {"an empty string constant passes 0", open_chars, [&] { return string_constant(""); }, "ordconstn:$ptr 0",
       "stringconstn"},
      {"a dynamic array passes high minus low", open_ints, [&] { return load(dynamic); },
       "subn:$ptr(inlinen:$ptr in_ord_x(inlinen:$ptr in_high_x(loadn:" + dynamic_type->type_display_name().str() +
           " dyn)), inlinen:$ptr in_ord_x(inlinen:$ptr in_low_x(loadn:" + dynamic_type->type_display_name().str() +
           " dyn)))",
       "loadn:"},
      {"a short string passes the High of its type", openshortstring_type, [&] { return load(short_string); },
       "inlinen:$ptr in_high_x(loadn:" + shortstring_type->type_display_name().str() + " ss)", "loadn:"},
  };
  int n = 0;
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new name per case keeps the routines from becoming overloads of one symbol.
    const std::string name = "takes" + std::to_string(++n);
    tprocdef* takes = declare(name.c_str(), {{"a", c.parameter, vs_const}, {"higha", ptr_sint_type, vs_const, high_para}},
                              void_type);
    tnode*& slot = keep(call(takes, {c.value()}));
    // With the routine already set, the test is about binding the arguments and not about choosing
    // among candidates.
    static_cast<tcallnode*>(slot)->proc = takes;
    ASSERT_EQ(checked(slot), 0);
    EXPECT_EQ(messages(), "");
    // The high parameter is declared last, so its argument heads the chain and the array's
    // argument is its right.
    auto* high = static_cast<tcallparanode*>(static_cast<tcallnode*>(slot)->left);
    auto* array = static_cast<tcallparanode*>(high->right);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(high->parameter_symbol->source_name(), "higha");
    EXPECT_EQ(normalised_dump(high->left), with_target_names(c.high));
    // A match anywhere in the dump is enough, so a node wrapped around the array value does not
    // matter. The full dump is printed on a mismatch.
    EXPECT_NE(normalised_dump(array->left).find(c.array_value), std::string::npos) << normalised_dump(array->left);
  }
}

// An expression holding a call is evaluated once before the call into a
// temp (through its address for values kept in memory); loads stay.
TEST_F(CallChecks, ComplexExpressionsAreEvaluatedIntoTemps) {
  // A record is a value kept in memory: the temp holds its address, and the argument becomes a
  // dereference of that temp.
  auto* table = create<trecordsymtable>("R", current_settings.record_packing, 1, 1);
  trecorddef* record = crecorddef->construct(shortstring("R"), table);
  record->append_field(shortstring("x"), longint_type);
  tprocdef* number = declare("number", {});
  tprocdef* make = declare("make", {}, record);
  tlocalvarsym* v = local("v", longint_type);
  tprocdef* receiver = declare("receiver", {}, void_type);
  const std::string rec = record->type_display_name().str();
  struct tcase {
    const char* what;
    std::function<tnode*()> expression;
    std::string replaced;  // the slot afterwards
    std::string init;      // the statements before the call ("" for none)
  } cases[] = {
      {"a variable", [&] { return load(v); }, "loadn:LongInt v", ""},
      {"an integer call", [&] { return call(number, {}); }, "temprefn:LongInt",
       "blockn:untyped(statementn(tempcreaten:untyped size=4), statementn(assignn:untyped(temprefn:LongInt, "
       "calln:LongInt NUMBER)))"},
      {"a record call", [&] { return call(make, {}); }, "derefn:" + rec + "(temprefn:^" + rec + ")", "addrn"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own call node, because the statements before and after the call are
    // collected on the node and would mix between cases.
    tcallnode* call_node = call(receiver, {});
    keep(call_node);
    tnode*& slot = keep(c.expression());
    // The expression is typed first; the temp takes its type and size from it, such as size=4 for
    // a LongInt.
    ASSERT_EQ(checked(slot), 0);
    call_node->load_into_temp_if_complex(slot);
    EXPECT_EQ(normalised_dump(slot), c.replaced);
    if (c.init.empty()) {
      // A variable can be read twice without harm, so no temp is made and neither block comes into
      // being.
      EXPECT_EQ(call_node->callinitblock, nullptr);
      EXPECT_EQ(call_node->callcleanupblock, nullptr);
      continue;
    }
    ASSERT_NE(call_node->callinitblock, nullptr);
    EXPECT_NE(normalised_dump(call_node->callinitblock).find(c.init), std::string::npos)
        << normalised_dump(call_node->callinitblock);
    // The temp created before the call is deleted after it, and the cleanup block holds nothing
    // else.
    EXPECT_EQ(normalised_dump(call_node->callcleanupblock), "blockn:untyped(statementn(tempdeleten:untyped))");
  }
  // An absent expression is accepted and stays absent, so callers need no test of their own.
  tnode* empty = nullptr;
  tcallnode* call_node = call(receiver, {});
  keep(call_node);
  call_node->load_into_temp_if_complex(empty);
  EXPECT_EQ(empty, nullptr);
}

// The old elements of a managed open array passed as `out` are finalised
// before the call; the argument keeps the high value for that.
TEST_F(CallChecks, AnOutOpenArrayOfManagedElementsKeepsItsHighValue) {
  // Bounds 0..4 for both arrays, so that the high value is 4 in each case and just the element
  // type and the mode differ.
  tarraydef* strings = carraydef->construct(0, 4, longint_type);
  strings->element_def = default_ansistring_type;
  tlocalvarsym* names = local("names", strings);
  tlocalvarsym* counts = local("counts", static_array(0, 4));
  struct tcase {
    const char* what;
    tdef* element;
    tlocalvarsym* argument;
    tvarspez spez;
    // Whether the array argument's third child is expected to hold the high value. Both conditions
    // are needed: mode out and elements that have to be finalised.
    bool kept;
  } cases[] = {
      {"out, managed elements", default_ansistring_type, names, vs_out, true},
      {"var, managed elements", default_ansistring_type, names, vs_var, false},
      {"out, plain elements", longint_type, counts, vs_out, false},
  };
  int n = 0;
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "fill" + std::to_string(++n);
    // Each routine gets its own open array type around the element type of its case.
    tprocdef* fill = declare(name.c_str(), {{"a", open_array_of(c.element), c.spez},
                                            {"higha", ptr_sint_type, vs_const, high_para}},
                             void_type);
    tnode*& slot = keep(call(fill, {load(c.argument)}));
    static_cast<tcallnode*>(slot)->proc = fill;
    ASSERT_EQ(checked(slot), 0);
    EXPECT_EQ(messages(), "");
    // The chain starts with higha; its right is the array's argument.
    auto* array = static_cast<tcallparanode*>(static_cast<tcallparanode*>(static_cast<tcallnode*>(slot)->left)->right);
    // The high value then stands in the tree twice: as the argument for higha and in third, here
    // as the constant 4 from 4 - 0.
    if (c.kept)
      EXPECT_EQ(normalised_dump(array->third), with_target_names("ordconstn:$ptr 4"));
    else
      EXPECT_EQ(array->third, nullptr);
  }
}

// The low bound of a slice is both the first element passed and part of
// the high value: a bound with a side effect is evaluated once.
TEST_F(CallChecks, SliceBoundsWithSideEffectsAreEvaluatedOnce) {
  inlinenode_class = &bounds_intrinsic_class;
  tprocdef* f = declare("f", {});
  tprocdef* g = declare("g", {});
  tlocalvarsym* arr = local("arr", static_array(0, 9));
  tprocdef* takes = declare("takes", {{"a", open_array_of(longint_type), vs_const},
                                      {"higha", ptr_sint_type, vs_const, high_para}}, void_type);
  // Both bounds are calls: arr[f..g] passes the element arr[f] with the high value g - f. The low
  // bound is needed in both places, the high bound in one.
  tnode* slice = testing_nodes::index(load(arr), new ttestrangenode(call(f, {}), call(g, {})));
  tnode*& slot = keep(call(takes, {slice}));
  static_cast<tcallnode*>(slot)->proc = takes;
  ASSERT_EQ(checked(slot), 0);
  EXPECT_EQ(messages(), "");
  // The dump of the call covers the statements in front of it too. That is why f is still found
  // once, although it has moved out of the arguments.
  const std::string tree = normalised_dump(slot);
  auto occurrences = [&](const std::string& what) {
    int count = 0;
    // Counts every place where the text begins, by restarting one character behind the last match.
    for (std::size_t at = tree.find(what); at != std::string::npos; at = tree.find(what, at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(occurrences("calln:LongInt F"), 1) << tree;
  EXPECT_EQ(occurrences("calln:LongInt G"), 1) << tree;
  // f's value goes to a temp before the call; the element passed and the
  // high value both read the temp.
  auto* call_node = static_cast<tcallnode*>(slot);
  ASSERT_NE(call_node->callinitblock, nullptr);
  EXPECT_NE(normalised_dump(call_node->callinitblock).find("calln:LongInt F"), std::string::npos);
  auto* high = static_cast<tcallparanode*>(call_node->left);
  auto* array = static_cast<tcallparanode*>(high->right);
  EXPECT_NE(normalised_dump(high->left).find("temprefn"), std::string::npos) << normalised_dump(high->left);
  EXPECT_NE(normalised_dump(array->left).find("temprefn"), std::string::npos) << normalised_dump(array->left);
}

// ---------------------------------------------------------------------------
// Values of the hidden parameters

TEST_F(CallChecks, VmtValuesOfConstructorAndDestructorCalls) {
  tobjectdef* object = tobjectdef::construct(odt_object, "TObj", nullptr, true);
  tobjectdef* cls = tobjectdef::construct(odt_class, "TCls", nullptr, true);
  auto* cls_ref = create<tclassrefdef>(cls);
  // These routines stand in the unit's own table; for the value to build, the routine's kind and
  // the method pointer's type matter, not an owning class.
  tprocdef* constructor = declare("init", {}, void_type);
  constructor->routine_kind = potype_constructor;
  tprocdef* destructor = declare("done", {}, void_type);
  destructor->routine_kind = potype_destructor;
  tprocdef* plain = declare("plain", {}, void_type);
  tlocalvarsym* obj_var = local("o", object);
  tlocalvarsym* cls_var = local("c", cls);
  tlocalvarsym* ref_var = local("r", cls_ref);
  tlocalvarsym* self_var = local("self", cls);
  // Stands for the vmt parameter of the call. The cases with cnf_create_failed expect a load of
  // exactly this variable as the value.
  tlocalvarsym* vmt_var = local("vmtlocal", void_pointer_type);
  auto self_load = [&] { return self_load_of(self_var); };
  // All bits set at the target's address width. The cast to aword makes the text the unsigned
  // number, since the dump prints the pointer constant that way.
  const std::string minus_one = "pointerconstn:$vptr " + std::to_string(static_cast<aword>(-1));
  const std::string object_name = object->type_display_name().str();
  // For an object type the value is the address of its VMT, loaded through a type node and not
  // through the instance.
  const std::string object_vmt = "loadvmtaddrn:Class Of " + object_name + "(typen:" + object_name + ")";

  // The value follows from the method pointer, the call flags and the kind of the routine being
  // compiled. For a class constructor called on self it is 0 inside a constructor and -1
  // elsewhere; a class destructor gets 1, but 0 as a member call in a constructor; an object gets
  // its VMT address in New and on a plain variable.
  struct tcase {
    const char* what;
    tprocdef* routine;
    std::function<tnode*()> methodpointer;
    tcallnodeflags flags;
    bool in_constructor;   // the routine being compiled is a constructor
    std::string value;     // the dump of the value, or empty ...
    std::int32_t failure;  // ... for this internal error
  } cases[] = {
      {"class reference, constructor", constructor, [&] { return load(ref_var); }, {}, false, "pointerconstn:$vptr 1", 0},
      {"class reference, destructor", destructor, [&] { return load(ref_var); }, {}, false, "", 2014020601},
      {"object in New", constructor, [&] { return load(obj_var); }, {cnf_new_call}, false, object_vmt, 0},
      {"object in Dispose", destructor, [&] { return load(obj_var); }, {cnf_dispose_call}, false, minus_one, 0},
      {"object whose construction failed", destructor, [&] { return load(obj_var); }, {cnf_create_failed}, false,
       "loadn:$vptr vmtlocal", 0},
      {"object, inherited", constructor, [&] { return load(obj_var); }, {cnf_inherited}, false,
       "pointerconstn:$vptr 0", 0},
      {"object, member call", constructor, [&] { return load(obj_var); }, {cnf_member_call}, false,
       "pointerconstn:$vptr 0", 0},
      {"object constructor through the type", constructor, [&] { return type_of(object); }, {}, false,
       "pointerconstn:$vptr 0", 0},
      {"object constructor on a variable", constructor, [&] { return load(obj_var); }, {}, false,
       object_vmt, 0},
      {"object destructor", destructor, [&] { return load(obj_var); }, {}, false, "pointerconstn:$vptr 0", 0},
      {"class, inherited", constructor, [&] { return load(cls_var); }, {cnf_inherited}, false,
       "pointerconstn:$vptr 0", 0},
      {"class destructor as member call in a constructor", destructor, [&] { return load(cls_var); },
       {cnf_member_call}, true, "pointerconstn:$vptr 0", 0},
      {"class destructor as member call elsewhere", destructor, [&] { return load(cls_var); }, {cnf_member_call},
       false, "pointerconstn:$vptr 1", 0},
      {"class constructor as member call in a constructor", constructor, [&] { return load(cls_var); },
       {cnf_member_call}, true, "pointerconstn:$vptr 0", 0},
      {"class constructor as member call elsewhere", constructor, [&] { return load(cls_var); }, {cnf_member_call},
       false, minus_one, 0},
      {"class destructor after a failed construction", destructor, [&] { return load(cls_var); },
       {cnf_create_failed}, false, "loadn:$vptr vmtlocal", 0},
      {"class destructor", destructor, [&] { return load(cls_var); }, {}, false, "pointerconstn:$vptr 1", 0},
      {"class constructor on self in a constructor", constructor, self_load, {}, true, "pointerconstn:$vptr 0", 0},
      {"class constructor on self elsewhere", constructor, self_load, {}, false, minus_one, 0},
      {"class constructor", constructor, [&] { return load(cls_var); }, {}, false, minus_one, 0},
      {"no constructor or destructor", plain, [&] { return load(cls_var); }, {}, false, "", 200305051},
      {"method pointer is a call", constructor, [&] { return call(plain, {}); }, {}, false, "", 200405122},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The comparison below is with the whole list, so numbers left from an earlier case would
    // break it.
    internal_errors.clear();
    // Set for every case, since a kind left from the case before would change the value of those
    // that depend on it.
    routine->routine_kind = c.in_constructor ? potype_constructor : potype_procedure;
    tnode* mp = c.methodpointer();
    // build_vmt_value reads the type of the method pointer, so it has to be checked first. The one
    // case that passes a call leaves it unchecked, because being a call is already what stops it.
    if (mp->nodetype != calln) check_types_in_place(mp);
    tcallnode* call_node = callnode_class->create_call(nullptr, c.routine->routine_symbol, c.routine->owner, mp,
                                                       c.flags, nullptr);
    keep(call_node);
    // The call node itself is never checked here; the fields that build_vmt_value needs are set by
    // hand.
    call_node->proc = c.routine;
    call_node->vmt_argument = load(vmt_var);
    // Stays null when the build aborts. Cases that expect a value then fail at the assertion
    // below, the others compare the recorded number.
    tnode* value = nullptr;
    try {
      value = call_node->build_vmt_value();
    } catch (const ECompilerAbort&) {
    }
    if (c.failure != 0) {
      EXPECT_EQ(internal_errors, std::vector<std::int32_t>{c.failure});
      EXPECT_EQ(value, nullptr);
      continue;
    }
    ASSERT_NE(value, nullptr);
    // The value comes back unattached, so it is given a slot before the check, which may replace
    // it. After the check the dump contains the type names.
    tnode*& value_slot = keep(value);
    ASSERT_EQ(checked(value_slot), 0);
    EXPECT_EQ(normalised_dump(value_slot), with_target_names(c.value));
  }
}

// Hidden arguments go next to the parameters they belong to, in the order
// of the parameter list; the values known only in the first pass wait as
// placeholders until then.
TEST_F(CallChecks, HiddenArgumentsFollowTheParameterOrder) {
  inlinenode_class = &bounds_intrinsic_class;
  tobjectdef* object = tobjectdef::construct(odt_object, "TObj", nullptr, true);
  // Two hidden parameters stand in front of the written one and one behind it. The source passes
  // just arr, so the check has to insert three arguments at the right places.
  tprocdef* init = declare("init",
                           {{"self", object, vs_var, tvaroptions{vo_is_hidden_para, vo_is_self}},
                            {"vmt", void_pointer_type, vs_value, tvaroptions{vo_is_hidden_para, vo_is_vmt}},
                            {"a", open_array_of(longint_type), vs_const},
                            {"higha", ptr_sint_type, vs_const, high_para}},
                           void_type, object->member_table);
  // declare made it a procedure, as it returns nothing. The kind has to change before the check,
  // because the VMT value depends on it.
  init->routine_kind = potype_constructor;
  init->owner_struct = object;
  tlocalvarsym* o = local("o", object);
  tlocalvarsym* arr = local("arr", static_array(0, 9));

  tnode*& slot = keep(call(init, {load(arr)}, load(o)));
  static_cast<tcallnode*>(slot)->proc = init;
  ASSERT_EQ(checked(slot), 0);
  EXPECT_EQ(messages(), "");
  // The high value is complete at once, 9 for 0..9, whereas self and vmt are still empty nodes
  // holding their places.
  EXPECT_EQ(bound_arguments(slot),
            with_target_names("self=nothingn:untyped; vmt=nothingn:untyped; a=loadn:Array[0..9] Of LongInt arr; higha=ordconstn:$ptr 9"));

  // Fills the placeholders in place: self becomes the variable the method is called on, vmt the
  // VMT address of the object type, since a constructor is called on a plain variable. The other
  // two arguments stay as they were.
  static_cast<tcallnode*>(slot)->fill_hidden_parameter_values();
  const std::string object_name = object->type_display_name().str();
  EXPECT_EQ(bound_arguments(slot),
            with_target_names("self=loadn:" + object_name + " o; vmt=loadvmtaddrn:Class Of " + object_name + "(typen:" +
                              object_name + "); a=loadn:Array[0..9] Of LongInt arr; higha=ordconstn:$ptr 9"));
}

// Calls build_self_value directly on prepared call nodes, one for each way of naming what a method
// is called on. The value may be an instance, a class reference, a VMT address, a null pointer or
// a fresh temp.
TEST_F(CallChecks, SelfValues) {
  tobjectdef* cls = tobjectdef::construct(odt_class, "TThing", nullptr, true);
  cls->object_options.include(oo_has_vmt);
  auto* cls_ref = create<tclassrefdef>(cls);
  auto* table = create<trecordsymtable>("R", current_settings.record_packing, 1, 1);
  trecorddef* record = crecorddef->construct(shortstring("R"), table);
  record->append_field(shortstring("x"), longint_type);
  // Sets kind, options and owner after declare. Assigning the options as a whole loses no overload
  // mark, because every name here is declared once.
  auto method_of = [&](const char* name, tabstractrecorddef* owner, tproctypeoption kind, tprocoptions options) {
    tprocdef* def = declare(name, {}, void_type, owner->member_table);
    def->routine_kind = kind;
    def->routine_options = options;
    def->owner_struct = owner;
    return def;
  };
  tprocdef* method = method_of("method", cls, potype_procedure, {});
  tprocdef* class_method = method_of("classmethod", cls, potype_procedure, {po_classmethod});
  tprocdef* constructor = method_of("create", cls, potype_constructor, {});
  tprocdef* record_static = method_of("rstatic", record, potype_procedure, {po_staticmethod});
  tprocdef* record_constructor = method_of("rcreate", record, potype_constructor, {});
  tlocalvarsym* instance = local("c", cls);
  tlocalvarsym* reference = local("r", cls_ref);
  // The self of the routine around the call. It is the value when a method is named through its
  // type, and an inherited class method takes its VMT from it instead of from the method pointer.
  tlocalvarsym* outer_self = local("self", cls);
  const std::string name = cls->type_display_name().str();

  struct tcase {
    const char* what;
    tprocdef* routine;
    std::function<tnode*()> methodpointer;
    tcallnodeflags flags;
    // Whether the call has a self to fall back on. A method named through its type without one
    // gives the message 3203 and an error node as the value.
    bool with_self_argument;
    std::string value;
    const char* messages;
  } cases[] = {
      {"method through an instance", method, [&] { return load(instance); }, {}, false, "loadn:" + name + " c", ""},
      {"method through the type", method, [&] { return type_of(cls); }, {}, true, "loadn:" + name + " self", ""},
      {"method through the type without a self", method, [&] { return type_of(cls); }, {}, false, "errorn", "3203;"},
      {"class method through an instance", class_method, [&] { return load(instance); }, {}, false,
       "loadvmtaddrn(loadn:" + name + " c)", ""},
      {"class method through a class reference", class_method, [&] { return load(reference); }, {}, false,
       "loadn:Class Of " + name + " r", ""},
      {"inherited class method", class_method, [&] { return load(instance); }, {cnf_inherited}, true,
       "loadvmtaddrn(loadn:" + name + " self)", ""},
      {"constructor through a class reference", constructor, [&] { return load(reference); }, {}, false,
       "loadn:Class Of " + name + " r", ""},
      {"constructor in New", constructor, [&] { return load(instance); }, {cnf_new_call}, false, "pointerconstn 0", ""},
      {"static method of a record", record_static, [&] { return type_of(record); }, {}, false, "pointerconstn 0", ""},
      {"record constructor through the type", record_constructor, [&] { return type_of(record); }, {}, false,
       "temprefn", ""},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    shown_messages.clear();
    tnode* mp = c.methodpointer();
    check_types_in_place(mp);
    tcallnode* call_node =
        callnode_class->create_call(nullptr, c.routine->routine_symbol, c.routine->owner, mp, c.flags, nullptr);
    keep(call_node);
    call_node->proc = c.routine;
    if (c.with_self_argument) {
      call_node->self_argument = load(outer_self);
      // Checked by hand, because the call's own check, which would do it, is not run.
      check_types_in_place(call_node->self_argument);
    }
    // The value is dumped as built, without a check. Nodes made inside the function therefore
    // appear without a type, as in "pointerconstn 0", while the loads checked above show theirs.
    tnode*& value = keep(call_node->build_self_value());
    EXPECT_EQ(normalised_dump(value), c.value);
    EXPECT_EQ(messages(), c.messages);
    // A record built by its constructor lives in a temp of the call.
    EXPECT_EQ(call_node->callinitblock != nullptr, c.routine == record_constructor);
  }
}

// The hidden frame pointer depends on where the called routine stands: one nested in the routine
// being compiled and a filter get a frame, while a global routine with such a parameter is an
// internal error.
TEST_F(CallChecks, ParentFramePointers) {
  // Declared in the local table of the routine being compiled, which is what makes it nested.
  tprocdef* nested = declare("inner", {{"parentfp", parentfp_void_pointer_type, vs_value,
                                        tvaroptions{vo_is_hidden_para, vo_is_parentfp}}},
                             void_type, routine->local_table);
  tprocdef* filter = declare("filter", {{"parentfp", parentfp_void_pointer_type, vs_value,
                                         tvaroptions{vo_is_hidden_para, vo_is_parentfp}}},
                             void_type);
  filter->routine_kind = potype_exceptfilter;
  tprocdef* global = declare("outer", {{"parentfp", parentfp_void_pointer_type, vs_value,
                                        tvaroptions{vo_is_hidden_para, vo_is_parentfp}}},
                             void_type);
  for (tprocdef* def : {nested, filter, global}) {
    SCOPED_TRACE(def->routine_symbol->name_text().str());
    // checked reports the first number in the list, so each round starts with an empty one.
    internal_errors.clear();
    tnode*& slot = keep(call(def, {}));
    static_cast<tcallnode*>(slot)->proc = def;
    const std::int32_t failure = checked(slot);
    if (def == global) {
      EXPECT_EQ(failure, 200309287);
      // The call being checked is forgotten also when the check fails.
      EXPECT_EQ(current_call_node, nullptr);
      continue;
    }
    ASSERT_EQ(failure, 0);
    // No argument is written and one parameter is declared, so the chain consists of the frame
    // pointer alone.
    tnode* value = static_cast<tcallparanode*>(static_cast<tcallnode*>(slot)->left)->left;
    ASSERT_EQ(value->nodetype, loadparentfpn);
    // The owner's frame for a nested routine, the own one for a filter.
    EXPECT_EQ(static_cast<tloadparentfpnode*>(value)->parentpd, routine);
  }

  // Through a nested procedure variable: the variable's frame-pointer field.
  tprocvardef* nested_type = tprocvardef::construct(3);
  add_parameters(nested_type, {{"parentfp", parentfp_void_pointer_type, vs_value,
                                tvaroptions{vo_is_hidden_para, vo_is_parentfp}}});
  nested_type->result_def = void_type;
  // There is no routine to look at in this case; the parameter comes from the variable's type and
  // the frame from the variable's value.
  tnode*& slot = keep(callnode_class->create_procvar_call(nullptr, load(local("pv", nested_type))));
  ASSERT_EQ(checked(slot), 0);
  EXPECT_EQ(messages(), "");
  const std::string bound = bound_arguments(slot);
  // rfind with position 0 tests whether the text begins with the given start.
  EXPECT_EQ(bound.rfind("parentfp=subscriptn:", 0), 0u) << bound;
  EXPECT_NE(bound.find(" $parentfp("), std::string::npos) << bound;
  EXPECT_NE(bound.find("loadn:"), std::string::npos) << bound;
}

// None of the three parameters is written in the source. The call keeps placeholders until
// fill_hidden_parameter_values, which reads the result node and the current local switches.
TEST_F(CallChecks, ResultAndCheckSwitchValues) {
  tprocdef* helper = declare("helper",
                             {{"result", longint_type, vs_out, tvaroptions{vo_is_hidden_para, vo_is_funcret}},
                              {"rc", boolean_type, vs_value, tvaroptions{vo_is_hidden_para, vo_is_range_check}},
                              {"oc", boolean_type, vs_value, tvaroptions{vo_is_hidden_para, vo_is_overflow_check}}},
                             void_type);
  tlocalvarsym* destination = local("dest", longint_type);
  // One temp serves all cases, with a new reference made in each. Its create and delete nodes are
  // both kept, as the references point back to the create node.
  ttempcreatenode* result_temp = static_cast<ttempcreatenode*>(keep(testing_nodes::temp(longint_type, 4)));
  keep(testing_nodes::temp_delete(result_temp));
  struct tcase {
    const char* what;
    bool range_checks;
    bool overflow_checks;
    bool result_in_temp;
    tcallnodeflags flags;
    const char* bound;
    bool result_node_kept;  // a copy was taken; the call keeps its own
  } cases[] = {
      {"switches off, result into a variable", false, false, false, {},
       "result=loadn:LongInt dest; rc=ordconstn:Boolean 0; oc=ordconstn:Boolean 0", false},
      {"range checks on", true, false, false, {}, "result=loadn:LongInt dest; rc=ordconstn:Boolean 1; oc=ordconstn:Boolean 0",
       false},
      {"overflow checks on", false, true, false, {},
       "result=loadn:LongInt dest; rc=ordconstn:Boolean 0; oc=ordconstn:Boolean 1", false},
      {"result into a temp", false, false, true, {},
       "result=temprefn:LongInt; rc=ordconstn:Boolean 0; oc=ordconstn:Boolean 0", true},
      {"result into a temp of an inlined call whose value is unused", false, false, true, {cnf_do_inline},
       "result=temprefn:LongInt; rc=ordconstn:Boolean 0; oc=ordconstn:Boolean 0", false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tlocalswitches& switches = current_settings.local_switches;
    // Both switches are set or cleared in every case, so none carries over into the next.
    c.range_checks ? switches.include(cs_check_range) : switches.exclude(cs_check_range);
    c.overflow_checks ? switches.include(cs_check_overflow) : switches.exclude(cs_check_overflow);
    tnode*& slot = keep(call(helper, {}, nullptr, c.flags));
    auto* call_node = static_cast<tcallnode*>(slot);
    call_node->proc = helper;
    ASSERT_EQ(checked(slot), 0);
    // Separates the last two cases: the result goes to a temp in both, but just the inlined call
    // has a value nobody uses.
    if (!c.flags.contains(cnf_do_inline)) call_node->call_flags.include(cnf_return_value_used);
    else call_node->call_flags.exclude(cnf_return_value_used);
    tnode* result = c.result_in_temp ? static_cast<tnode*>(testing_nodes::temp_ref(result_temp)) : load(destination);
    // Set after the check and before the filling, which takes the result argument from it.
    call_node->funcretnode = result;
    call_node->fill_hidden_parameter_values();
    EXPECT_EQ(bound_arguments(slot), c.bound);
    // Null means the node itself moved into the argument. That happens for a variable and for the
    // unused value of an inlined call; with a temp whose value is used the argument gets a copy,
    // and the call still has its own node to read the result from.
    EXPECT_EQ(call_node->funcretnode != nullptr, c.result_node_kept);
  }
}

// Arguments beyond the declared parameters of a C-style routine get
// parameters of their own, numbered down along the chain.
TEST_F(CallChecks, SurplusArgumentsOfACStyleRoutineBecomeVariableArguments) {
  tprocdef* printf_like = declare("printf", {{"a", longint_type}, {"b", longint_type}}, void_type);
  printf_like->calling_convention = pocall_cdecl;
  printf_like->routine_options.include(po_varargs);
  // Five arguments for two parameters: 1 and 2 are bound to a and b, the other three are surplus.
  tnode*& slot = keep(call(printf_like, {ord(1, longint_type), ord(2, longint_type), ord(3, longint_type),
                                         ord(4, longint_type), ord(5, longint_type)}));
  auto* call_node = static_cast<tcallnode*>(slot);
  call_node->proc = printf_like;
  ASSERT_EQ(checked(slot), 0);
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(bound_arguments(slot),
            "a=ordconstn:LongInt 1; b=ordconstn:LongInt 2; va1=ordconstn:LongInt 3; va2=ordconstn:LongInt 4; "
            "va3=ordconstn:LongInt 5");
  // The chain runs backwards, so the marks read from argument 5 down to argument 1: three variable
  // arguments, then the two declared ones.
  std::string chain_flags;
  for (auto* para = static_cast<tcallparanode*>(call_node->left); para != nullptr;
       para = static_cast<tcallparanode*>(para->right))
    chain_flags += para->argument_flags.contains(cpf_varargs_para) ? "v" : "-";
  EXPECT_EQ(chain_flags, "vvv--");
  ASSERT_NE(call_node->varargs_parameters, nullptr);
  std::string listed;
  // The list is in source order, unlike the chain, and its numbers start from 1 apart from those
  // of the declared parameters.
  for (std::int32_t i = 0; i < call_node->varargs_parameters->item_count(); ++i) {
    auto* p = static_cast<tparavarsym*>(call_node->varargs_parameters->item_at(i));
    listed += p->source_name().str() + "#" + std::to_string(p->para_number) + " ";
  }
  EXPECT_EQ(listed, "va1#1 va2#2 va3#3 ");
  // The use is noted twice: on the call itself and on the procedure being compiled.
  EXPECT_TRUE(call_node->call_flags.contains(cnf_uses_varargs));
  EXPECT_TRUE(current_procinfo->flags.contains(pi_calls_c_varargs));

  // A copy has parameters of its own for its variable arguments.
  tnode*& copy = keep(copy_node_tree(slot));
  EXPECT_EQ(bound_arguments(copy), bound_arguments(slot));
  // The dumps are equal but the symbols differ, so changing or freeing one call leaves the
  // parameters of the other untouched.
  EXPECT_NE(static_cast<tcallparanode*>(static_cast<tcallnode*>(copy)->left)->parameter_symbol,
            static_cast<tcallparanode*>(call_node->left)->parameter_symbol);
}

// An array of const passed to a C-style routine is passed as its elements.
TEST_F(CallChecks, AnArrayOfConstOfACStyleRoutineIsPassedAsVariableArguments) {
  tarraydef* array_of_const = tarraydef::construct_open();
  array_of_const->element_def = longint_type;
  array_of_const->array_options.include(ado_IsArrayOfConst);
  tprocdef* format = declare("format", {{"fmt", longint_type}, {"args", array_of_const, vs_const}}, void_type);
  format->calling_convention = pocall_cdecl;
  const tproccalloptions saved_c_like = c_like_conventions;
  // A compiler global, narrowed to cdecl for this test and put back at its end, because the
  // binding asks it which conventions count as C-style.
  c_like_conventions = tproccalloptions{pocall_cdecl};
  tlocalvarsym* not_a_constructor = local("notlist", longint_type);

  tlocalvarsym* first = local("first", longint_type);
  tlocalvarsym* second = local("second", int64_type);
  // Array constructors are linked in source order, unlike arguments: first is the head and second
  // follows it.
  tarrayconstructornode* elements = arrayconstructornode_class->create_array_constructor(
      load(first), arrayconstructornode_class->create_array_constructor(load(second), nullptr));
  // An argument may be an array value.
  elements->allow_array_constructor = true;
  tnode*& slot = keep(call(format, {ord(0, longint_type), elements}));
  static_cast<tcallnode*>(slot)->proc = format;
  ASSERT_EQ(checked(slot), 0);
  EXPECT_EQ(messages(), "");
  // The elements follow in order, each with a parameter of its own type.
  EXPECT_EQ(bound_arguments(slot),
            "fmt=ordconstn:LongInt 0; args=nothingn:untyped; va1=loadn:LongInt first; va2=loadn:Int64 second");
  EXPECT_TRUE(static_cast<tcallnode*>(slot)->call_flags.contains(cnf_uses_varargs));

  // A plain variable is not an array constructor and has no elements to pass on, so the check
  // reports 4024 with the type it found.
  tnode*& wrong = keep(call(format, {ord(0, longint_type), load(not_a_constructor)}));
  static_cast<tcallnode*>(wrong)->proc = format;
  shown_messages.clear();
  // The return value does not matter here; just the first message is looked at.
  checked(wrong);
  ASSERT_FALSE(shown_messages.empty());
  EXPECT_EQ(shown_messages.front().number, 4024);
  EXPECT_NE(shown_messages.front().text.find("\"LongInt\""), std::string::npos) << shown_messages.front().text;
  c_like_conventions = saved_c_like;
}

// ---------------------------------------------------------------------------
// Calls through procedure variables

TEST_F(CallChecks, ProcedureVariableCallsCountTheirArguments) {
  const std::int64_t five = 5;
  // The type takes its parameters from the same helper as routines do, so defaults work alike. No
  // result type is set, and the test compares with whatever the constructor of the type chose.
  auto procvar_type = [&](std::initializer_list<tparaspec> parameters) {
    tprocvardef* def = tprocvardef::construct(1);
    add_parameters(def, parameters);
    return def;
  };
  struct tcase {
    const char* what;
    tprocvardef* type;
    std::vector<std::int64_t> written;
    const char* messages;
    // Null marks a case that must be rejected. The empty string is a valid expectation: a call
    // with no parameters and no arguments.
    const char* bound;
  } cases[] = {
      {"all written", procvar_type({{"a", longint_type}, {"b", longint_type}}), {1, 2}, "",
       "a=ordconstn:LongInt 1; b=ordconstn:LongInt 2"},
      {"one missing", procvar_type({{"a", longint_type}, {"b", longint_type}}), {1}, "3026;", nullptr},
      {"one missing with a default", procvar_type({{"a", longint_type}, {"b", longint_type, vs_value, {}, &five}}),
       {1}, "", "a=ordconstn:LongInt 1; b=ordconstn:LongInt 5"},
      {"one too many", procvar_type({{"a", longint_type}}), {1, 2}, "3026;", nullptr},
      {"none for none", procvar_type({}), {}, "", ""},
  };
  int n = 0;
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    shown_messages.clear();
    const std::string name = "pv" + std::to_string(++n);
    tnode* head = nullptr;
    for (std::int64_t v : c.written) head = callparanode_class->create_para(ord(v, longint_type), head);
    tnode*& slot = keep(callnode_class->create_procvar_call(head, load(local(name.c_str(), c.type))));
    ASSERT_EQ(checked(slot), 0);
    EXPECT_EQ(messages(), c.messages);
    if (c.bound == nullptr) {
      ASSERT_FALSE(shown_messages.empty());
      // There is no routine whose name could be shown, so the message carries this fixed text. No
      // 5088 follows either, as there is no declaration to list.
      EXPECT_NE(shown_messages.front().text.find("\"<Procedure Variable>\""), std::string::npos);
      continue;
    }
    EXPECT_EQ(bound_arguments(slot), c.bound);
    // The call has the result type of the variable's type, not that of some routine.
    EXPECT_EQ(slot->resultdef, c.type->result_def);
  }
}

// ---------------------------------------------------------------------------
// Choosing the routine

TEST_F(CallChecks, SquareAndAbsOfAVariantInTheSystemUnitAreIntrinsics) {
  inlinenode_class = &bounds_intrinsic_class;
  // The system unit has two overloads of SQR, one for variants and one for integers. The integer
  // case shows that the chosen overload decides, and not the name alone.
  declare("SQR", {{"x", variant_type}}, variant_type, system_unit_symtable);
  declare("ABS", {{"x", variant_type}}, variant_type, system_unit_symtable);
  declare("SQR", {{"x", longint_type}}, longint_type, system_unit_symtable);
  // The same name and parameter type in the test unit, but another symbol, since the table
  // differs. A call through it has to remain a call.
  tprocdef* own_sqr = declare("SQR", {{"x", variant_type}}, variant_type);
  tlocalvarsym* v = local("v", variant_type);
  auto system_routine = [](const char* name) {
    // Searched without normalising, which is why the names here are written in capitals.
    return static_cast<tprocsym*>(system_unit_symtable->find_plain(shortstring(name)));
  };
  struct tcase {
    const char* what;
    tprocsym* symbol;
    std::function<tnode*()> argument;
    const char* result;
  } cases[] = {
      {"Sqr of a variant", system_routine("SQR"), [&] { return load(v); }, "inlinen:Variant in_sqr_real(loadn:Variant v)"},
      {"Abs of a variant", system_routine("ABS"), [&] { return load(v); }, "inlinen:Variant in_abs_real(loadn:Variant v)"},
      {"Sqr of an integer", system_routine("SQR"), [] { return ord(3, longint_type); },
       "calln:LongInt SQR(callparan:LongInt(ordconstn:LongInt 3))"},
      {"another unit's Sqr", own_sqr->routine_symbol, [&] { return load(v); },
       "calln:Variant SQR(callparan:Variant(loadn:Variant v))"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The routine is left open, so the check first chooses the overload by the argument's type and
    // then decides whether an intrinsic takes its place.
    tnode*& slot = keep(callnode_class->create_call(callparanode_class->create_para(c.argument(), nullptr), c.symbol,
                                                    c.symbol->owner, nullptr, {}, nullptr));
    ASSERT_EQ(checked(slot), 0);
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(normalised_dump(slot), c.result);
  }
}

// h needs one argument and gets none. Two modes take the bare name as the routine itself and put a
// load in the slot; under m_delphi the call stays and is reported as having too few arguments.
TEST_F(CallChecks, ARoutineNamedWithoutArgumentsIsLoadedUnderProcedureVariableModes) {
  tprocdef* h = declare("h", {{"a", longint_type}});
  struct tcase {
    tmodeswitch mode;
    const char* messages;
    tnodetype result;
  } cases[] = {
      {m_tp_procvar, "", loadn},
      {m_mac_procvar, "", loadn},
      {m_delphi, "3026;5088;", calln},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.mode);
    shown_messages.clear();
    // Replaces the whole set, so that exactly one mode is active in each case.
    current_settings.mode_switches = tmodeswitches{c.mode};
    tnode*& slot = keep(call(h, {}));
    ASSERT_EQ(checked(slot), 0);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(slot->nodetype, c.result);
  }
}

// None of the calls has arguments, though every declaration needs at least one. Just the anonymous
// call of an overloaded name vanishes silently into an empty node; the others report 3026 and one
// 5088 for each declaration.
TEST_F(CallChecks, AnonymousInheritedCallsOfOverloadedMethodsThatDoNotFitAreDropped) {
  current_settings.mode_switches = tmodeswitches{m_delphi};
  tobjectdef* cls = tobjectdef::construct(odt_class, "TBase", nullptr, true);
  tprocdef* overloaded = declare("m", {{"a", longint_type}}, void_type, cls->member_table);
  declare("m", {{"a", longint_type}, {"b", longint_type}}, void_type, cls->member_table);
  tprocdef* single = declare("n", {{"a", longint_type}}, void_type, cls->member_table);
  struct tcase {
    const char* what;
    tprocdef* routine;
    tcallnodeflags flags;
    const char* messages;
    tnodetype result;
  } cases[] = {
      {"overloaded, anonymous", overloaded, {cnf_inherited, cnf_anon_inherited}, "", nothingn},
      {"overloaded, named", overloaded, {cnf_inherited}, "3026;5088;5088;", calln},
      {"not overloaded, anonymous", single, {cnf_inherited, cnf_anon_inherited}, "3026;5088;", calln},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    shown_messages.clear();
    tnode*& slot = keep(call(c.routine, {}, nullptr, c.flags));
    ASSERT_EQ(checked(slot), 0);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(slot->nodetype, c.result);
  }
}

// With two LongInt arguments each overload has one exact and one widened match, so neither wins.
// The result is one 4057 and one 5039 for each candidate, except in a generic routine where the
// argument's type is still undefined.
TEST_F(CallChecks, EquallyGoodOverloadsAreAmbiguousOutsideGenerics) {
  // Each takes one argument as it is and widens the other.
  tprocdef* first = declare("k", {{"a", longint_type}, {"b", int64_type}});
  declare("k", {{"a", int64_type}, {"b", longint_type}});
  struct tcase {
    const char* what;
    bool in_generic;
    tdef* argument_type;
    const char* messages;
  } cases[] = {
      {"plain routine", false, longint_type, "4057;5039;5039;"},
      {"generic routine, known type", true, longint_type, "4057;5039;5039;"},
      {"generic routine, undefined type", true, undefined_type, ""},
  };
  int n = 0;
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    shown_messages.clear();
    // The option belongs to the routine being compiled, which all cases share, so each case sets
    // or clears it.
    c.in_generic ? routine->options.include(df_generic) : routine->options.exclude(df_generic);
    const std::string name = "arg" + std::to_string(++n);
    tlocalvarsym* argument = local(name.c_str(), c.argument_type);
    // Two separate loads of one variable, because each argument owns its node.
    tnode*& slot = keep(call(first, {load(argument), load(argument)}));
    ASSERT_EQ(checked(slot), 0);
    EXPECT_EQ(messages(), c.messages);
    // The check goes on with one of them.
    EXPECT_NE(static_cast<tcallnode*>(slot)->proc, nullptr);
  }
}

// Routines that stand for compiler intrinsics become intrinsic nodes; a
// foldable one only where its value is needed as a constant.
TEST_F(CallChecks, IntrinsicsWrittenAsCalls) {
  inlinenode_class = &bounds_intrinsic_class;
  const tblock_type saved_block = block_type;
  tlocalvarsym* x = local("x", longint_type);
  // Declares a routine that carries an intrinsic number. Foldable ones are marked with
  // po_internconst and, in this test, keep an ordinary convention; the others have the convention
  // pocall_internproc.
  auto intrinsic = [&](const char* name, tproccalloption convention, bool foldable, std::uint16_t number,
                       std::initializer_list<tparaspec> parameters) {
    tprocdef* def = declare(name, parameters);
    def->calling_convention = convention;
    if (foldable) def->routine_options.include(po_internconst);
    def->intrinsic_number = number;
    return def;
  };
  tprocdef* ord_routine = intrinsic("ord", pocall_internproc, false, in_ord_x, {{"x", longint_type}});
  tprocdef* pi_routine = intrinsic("pi", pocall_internproc, false, in_pi_real, {});
  tprocdef* sqr_routine = intrinsic("sqr", pocall_register, true, in_sqr_real, {{"x", longint_type}});
  // Reuses a number that is already taken. The test looks at how several arguments are handed on,
  // and the number is simply carried over into the node.
  tprocdef* two_routine = intrinsic("two", pocall_internproc, false, in_pi_real, {{"a", longint_type}, {"b", longint_type}});
  struct tcase {
    const char* what;
    tprocdef* routine;
    std::function<std::vector<tnode*>()> written;
    // Decides together with the argument for foldable routines: sqr(3) becomes an intrinsic even
    // in a body, sqr(x) in a constant declaration but not in a body, where it remains a call.
    tblock_type block;
    const char* result;
    bool constant;
  } cases[] = {
      {"one argument is handed over alone", ord_routine, [&] { return std::vector<tnode*>{load(x)}; }, bt_body,
       "inlinen:LongInt in_ord_x(loadn:LongInt x)", false},
      {"no arguments", pi_routine, [] { return std::vector<tnode*>{}; }, bt_body, "inlinen:untyped in_pi_real", false},
      {"several arguments stay a chain", two_routine,
       [] { return std::vector<tnode*>{ord(1, longint_type), ord(2, longint_type)}; }, bt_body,
       "inlinen:untyped in_pi_real(callparan:LongInt(ordconstn:LongInt 2, callparan:LongInt(ordconstn:LongInt 1)))",
       false},
      {"foldable with a constant argument", sqr_routine, [] { return std::vector<tnode*>{ord(3, longint_type)}; },
       bt_body, "inlinen:LongInt in_sqr_real(ordconstn:LongInt 3)", true},
      {"foldable in a constant declaration", sqr_routine, [&] { return std::vector<tnode*>{load(x)}; }, bt_const,
       "inlinen:LongInt in_sqr_real(loadn:LongInt x)", true},
      {"foldable with a variable in a body", sqr_routine, [&] { return std::vector<tnode*>{load(x)}; }, bt_body,
       "calln:LongInt SQR(callparan:LongInt(loadn:LongInt x))", false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    block_type = c.block;
    tnode* head = nullptr;
    // For two(1, 2) this makes 2 the head, and the intrinsic receives the chain in that order, as
    // the expected dump shows.
    for (tnode* value : c.written()) head = callparanode_class->create_para(value, head);
    tnode*& slot = keep(callnode_class->create_call(head, c.routine->routine_symbol, c.routine->owner, nullptr, {},
                                                    nullptr));
    static_cast<tcallnode*>(slot)->proc = c.routine;
    ASSERT_EQ(checked(slot), 0);
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(normalised_dump(slot), c.result);
    // The flag tells that the intrinsic was chosen for its constant value. It is absent from
    // ordinary intrinsics such as ord and from the call that was left alone.
    EXPECT_EQ(slot->flags.contains(nf_inlineconst), c.constant);
  }
  block_type = saved_block;
}

// ---------------------------------------------------------------------------
// The instance or class a method is called on

TEST_F(CallChecks, MethodPointerChecks) {
  tobjectdef* cls = tobjectdef::construct(odt_class, "TThing", nullptr, true);
  tobjectdef* object = tobjectdef::construct(odt_object, "TOld", nullptr, true);
  tobjectdef* interface = tobjectdef::construct(odt_interfacecom, "IThing", nullptr, true);
  auto* cls_ref = create<tclassrefdef>(cls);
  tprocdef* abstract = declare("paint", {}, void_type, cls->member_table);
  abstract->routine_options.include(po_abstractmethod);
  tprocdef* method = declare("method", {}, void_type, cls->member_table);
  tprocdef* class_method = declare("classmethod", {}, void_type, cls->member_table);
  class_method->routine_options.include(po_classmethod);
  tprocdef* old_constructor = declare("init", {}, void_type, object->member_table);
  old_constructor->routine_kind = potype_constructor;
  tprocdef* interface_method = declare("query", {}, void_type, interface->member_table);
  tlocalvarsym* self_var = local("self", cls);
  tlocalvarsym* ref_var = local("r", cls_ref);
  tlocalvarsym* old_self = local("oldself", object);
  auto self_load = [&] { return self_load_of(self_var); };
  struct tcase {
    const char* what;
    tprocdef* routine;
    std::function<tnode*()> methodpointer;
    tcallnodeflags flags;
    tmodeswitch mode;
    // Matters for the last two cases, which are the same call: reported with 6016 from a procedure
    // and accepted without a message from a constructor.
    tproctypeoption compiling;  // the kind of the routine being compiled
    const char* messages;
    // Most findings are reported and the call stays. The anonymous inherited call of an abstract
    // method is replaced by an empty node, with 6048 instead of the 6020 that the named one gives.
    tnodetype result;
  } cases[] = {
      {"inherited abstract method", abstract, self_load, {cnf_inherited}, m_objkzr, potype_procedure, "6020;", calln},
      {"anonymous inherited abstract method", abstract, self_load, {cnf_inherited, cnf_anon_inherited}, m_delphi,
       potype_procedure, "6048;", nothingn},
      {"method through an interface type", interface_method,
       [&] { return type_of(interface); }, {}, m_objkzr, potype_procedure, "4009;", calln},
      {"method through a class reference", method, [&] { return load(ref_var); }, {}, m_objkzr, potype_procedure,
       "3054;", calln},
      {"class method through a class reference", class_method, [&] { return load(ref_var); }, {}, m_objkzr,
       potype_procedure, "", calln},
      {"inherited constructor of an object from a plain routine", old_constructor, [&] { return load(old_self); },
       {cnf_inherited}, m_objkzr, potype_procedure, "6016;", calln},
      {"inherited constructor of an object from a constructor", old_constructor, [&] { return load(old_self); },
       {cnf_inherited}, m_objkzr, potype_constructor, "", calln},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    shown_messages.clear();
    current_settings.mode_switches = tmodeswitches{c.mode};
    // The fixture's routine plays the caller, so its kind is changed for every case.
    routine->routine_kind = c.compiling;
    tnode*& slot = keep(call(c.routine, {}, c.methodpointer(), c.flags));
    static_cast<tcallnode*>(slot)->proc = c.routine;
    // Messages do not abort the check, so 0 is expected for the rejected calls as well.
    ASSERT_EQ(checked(slot), 0);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(slot->nodetype, c.result);
  }
}

// ---------------------------------------------------------------------------
// Constructor calls of classes with abstract methods

TEST_F(CallChecks, ConstructingAClassWithAbstractMethodsListsThem) {
  tobjectdef* base = tobjectdef::construct(odt_class, "TShape", nullptr, true);
  tprocdef* create = declare("create", {}, void_type, base->member_table);
  create->routine_kind = potype_constructor;
  declare("draw", {}, void_type, base->member_table)->routine_options.include(po_abstractmethod);
  declare("area", {}, longint_type, base->member_table)->routine_options.include(po_abstractmethod);
  // The count is set by hand, because declare does not maintain it. It has to agree with the
  // abstract methods declared: two here, and one for the descendant that implements draw.
  base->abstract_method_count = 2;
  // The descendant implements draw only.
  tobjectdef* square = tobjectdef::construct(odt_class, "TSquare", base, true);
  declare("draw", {}, void_type, square->member_table);
  square->abstract_method_count = 1;
  tobjectdef* whole = tobjectdef::construct(odt_class, "TWhole", nullptr, true);
  tlocalvarsym* self_var = local("self", base);

  // The method pointer of a constructor call through a class name: the VMT address of the type.
  auto through_class = [](tobjectdef* def) -> tnode* {
    return loadvmtaddrnode_class->create_load_vmt_address(typenode_class->create_type_node(def));
  };
  struct tcase {
    const char* what;
    std::function<tnode*()> methodpointer;
    // Two texts per abstract method: first the one naming the class and the method, then one with
    // the method's name. Two methods thus give four entries.
    std::vector<std::string> texts;  // the messages' texts in order
  } cases[] = {
      {"a class with two abstract methods", [&] { return through_class(base); },
       {"Constructing a class \"TShape\" with abstract method \"draw\"", "draw",
        "Constructing a class \"TShape\" with abstract method \"area\"", "area"}},
      {"a descendant that implements one of them", [&] { return through_class(square); },
       {"Constructing a class \"TSquare\" with abstract method \"area\"", "area"}},
      {"a class without abstract methods", [&] { return through_class(whole); }, {}},
      {"the constructor called on self", [&] { return self_load_of(self_var); }, {}},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    shown_messages.clear();
    tnode* mp = c.methodpointer();
    check_types_in_place(mp);
    // The same constructor is used throughout, even for TWhole, which does not descend from
    // TShape. The class examined is that of the method pointer, not the one that owns the
    // constructor.
    tcallnode* call_node = callnode_class->create_call(nullptr, create->routine_symbol, create->owner, mp, {}, nullptr);
    keep(call_node);
    call_node->proc = create;
    // Run directly on the prepared node, without a check of the call, so that no other message can
    // get among the expected ones.
    call_node->check_abstract_instantiation();
    // The map is a working store of the search and must be gone when the function returns, also
    // when there was nothing to list.
    EXPECT_EQ(call_node->abstract_method_map, nullptr);
    // An assertion, because the loop below indexes shown_messages up to the number of expected
    // texts.
    ASSERT_EQ(shown_messages.size(), c.texts.size()) << messages();
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      // Even positions hold the warning about the class, odd ones the line that points at the
      // method.
      EXPECT_EQ(shown_messages[i].number, i % 2 == 0 ? 4046 : 5062);
      EXPECT_NE(shown_messages[i].text.find(c.texts[i]), std::string::npos) << shown_messages[i].text;
    }
  }
}

}  // namespace
}  // namespace qxc
