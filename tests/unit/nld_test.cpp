// Tests of the load, type and type-information nodes: result types and
// expected locations by symbol kind, loads reaching enclosing routines,
// routine loads, their messages, copies, comparison and dumps.
#include "nodes/nld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/systems.h"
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
using testing_nodes::load_routine;
using testing_nodes::normalised_dump;
using testing_symtable::shown_messages;

// Passes var, out and constref parameters by address, and const ones
// larger than eight bytes.
class tloadtestparamanager : public tparamanager {
  QXC_CLASS(tloadtestparamanager, tparamanager)

 public:
  // No location is assigned here, and the same holds for the result and varargs methods below.
  // What the loads draw from this manager is the answer of passes_by_address.
  std::int64_t compute_parameter_locations(tabstractprocdef*, tcallercallee) override { return 0; }
  bool passes_by_address(tvarspez spez, tdef* def, tproccalloption) override {
    // The definition is read for vs_const alone, because the other kinds decide before the size
    // test is reached. A const LongInt of four bytes is passed by value, while a const ShortString
    // exceeds eight bytes and is passed by address.
    return spez == vs_var || spez == vs_out || spez == vs_constref || (spez == vs_const && def->byte_size() > 8);
  }
  void compute_result_location(tabstractprocdef*, tcallercallee, tdef*, TCGPara&) override {}
  std::int64_t compute_varargs_locations(tabstractprocdef*, tvarargsparalist*) override { return 0; }
};

// An outer routine at unit level and a routine nested in it; the nested one
// is being compiled unless a test enters the outer one.
class LoadNodes : public testing_nodes::NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    // Settings and parameter manager are globals that outlive a test, so both are saved before
    // this fixture or a test body changes them.
    saved_settings_ = current_settings;
    saved_manager_ = paramanager;
    manager_ = create<tloadtestparamanager>();
    paramanager = manager_;
    outer_ = create<tprocdef>(2, false);
    inner_ = create<tprocdef>(3, false);
    // Ownership by the outer routine's local table is what makes inner_ a nested routine. Loads
    // compare a symbol's routine with the current one, and the enclosing routine is found through
    // this link.
    inner_->owner = outer_->local_table;
    // From here on inner_ is the current routine: symbols in its tables count as its own, and
    // symbols of outer_ must be reached through a frame pointer.
    enter_routine().procdef = inner_;
  }

  void TearDown() override {
    // The base fixture is torn down while the routines still exist, since the kept trees refer to
    // their symbols and definitions. The owner link is then cut, so that inner_ holds no pointer
    // into a table of outer_ when the two are freed.
    NodeTreeFixture::TearDown();
    inner_->owner = nullptr;
    free_object(inner_);
    free_object(outer_);
    // The global goes back to the saved manager before manager_ is freed, so it does not point at
    // a deleted object at any moment.
    paramanager = saved_manager_;
    free_object(manager_);
    current_settings = saved_settings_;
  }

  // The symbol goes into the routine's own local table, which decides whether a later load counts
  // as local or as belonging to an enclosing routine. The regable value is set after construction,
  // so a test states it outright and does not depend on what the constructor chose.
  tlocalvarsym* local(tprocdef* routine, const char* name, tdef* type, tvarregable regable = vr_none) {
    auto* v = create<tlocalvarsym>(name, vs_value, type, tvaroptions{});
    v->var_regable = regable;
    routine->local_table->insert_symbol(v, false);
    return v;
  }
  // Works as local() does, but inserts into the parameter table. The passing kind matters together
  // with the type, because passes_by_address looks at both.
  tparavarsym* param(tprocdef* routine, const char* name, tvarspez spez, tdef* type, tvarregable regable = vr_none) {
    auto* p = create<tparavarsym>(name, 1, spez, type, tvaroptions{});
    p->var_regable = regable;
    routine->parameter_table->insert_symbol(p, false);
    return p;
  }
  // Hands back the pointer it was given, so a symbol can be created and inserted in one
  // expression. The static type is lost on the way, and callers that need members of the concrete
  // class cast the result back.
  tsym* global(tsym* sym) {
    system_unit_symtable->insert_symbol(sym, false);
    return sym;
  }

  // The load after both passes, kept for the test.
  tnode* passed(tnode* node) {
    // The slot is a reference because either pass may replace the node in place. The result is
    // read from the slot afterwards, so callers must use it and not the pointer they passed in,
    // which may be stale.
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    first_pass_in_place(slot);
    return slot;
  }

  tprocdef* outer_ = nullptr;
  tprocdef* inner_ = nullptr;

 private:
  tsettings saved_settings_;
  tparamanager* saved_manager_ = nullptr;
  tloadtestparamanager* manager_ = nullptr;
};

TEST_F(LoadNodes, ResultTypeAndLocationFollowTheSymbolKind) {
  // Register variables are enabled for the whole table, so the rows differ only in the symbol's
  // kind, passing mode, type and regable value.
  current_settings.optimizer_switches.include(cs_opt_regvar);
  struct row {
    const char* what;
    // Creation is deferred to the loop, so each symbol is made and inserted when its own row runs
    // and a failure there is reported under the row's trace.
    std::function<tsym*()> make;
    tdef* type;
    TCGLoc loc;
  };
  // Names run from a to l because rows share the symbol tables. Const parameters expect the
  // constant form of a memory location, LOC_CREFERENCE, where locals and var parameters expect
  // LOC_REFERENCE. For a ShortString const the by-address rule wins over vr_intreg: the register
  // could hold only the address, not the string.
  const row rows[] = {
      {"local in memory", [&] { return local(inner_, "a", longint_type); }, longint_type, LOC_REFERENCE},
      {"local in an integer register", [&] { return local(inner_, "b", longint_type, vr_intreg); }, longint_type,
       LOC_CREGISTER},
      {"local in a float register", [&] { return local(inner_, "c", s64real_type, vr_fpureg); }, s64real_type,
       LOC_CFPUREGISTER},
      {"local in a vector register", [&] { return local(inner_, "d", s64real_type, vr_mmreg); }, s64real_type,
       LOC_CMMREGISTER},
      {"const parameter passed by address", [&] { return param(inner_, "e", vs_const, shortstring_type); },
       shortstring_type, LOC_CREFERENCE},
      {"const parameter by address ignores its register",
       [&] { return param(inner_, "f", vs_const, shortstring_type, vr_intreg); }, shortstring_type, LOC_CREFERENCE},
      {"var parameter", [&] { return param(inner_, "g", vs_var, longint_type); }, longint_type, LOC_REFERENCE},
      {"const parameter by value in a register", [&] { return param(inner_, "h", vs_const, longint_type, vr_intreg); },
       longint_type, LOC_CREGISTER},
      {"const parameter by value in memory", [&] { return param(inner_, "i", vs_const, longint_type); },
       longint_type, LOC_CREFERENCE},
      {"global variable",
       [&] {
         auto* v = create<tstaticvarsym>("j", vs_value, int64_type, tvaroptions{});
         // Set explicitly, so that the expected memory location does not rest on the constructor's
         // choice while register variables are enabled.
         v->var_regable = vr_none;
         return global(v);
       },
       int64_type, LOC_REFERENCE},
      {"absolute variable", [&] { return global(create<tabsolutevarsym>("k", word_type)); }, word_type,
       LOC_REFERENCE},
      {"resource string",
       [&] {
         // Six bytes hold the five characters and a closing zero, and the length passed on is 5,
         // without the zero. The test does not delete the buffer after handing it to the symbol.
         char* text = new char[6]{'h', 'e', 'l', 'l', 'o', 0};
         return global(tconstsym::construct_string("l", constresourcestring, text, 5, nullptr));
       },
       current_ansistring_type(), LOC_CREFERENCE},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    tnode* n = passed(load(r.make()));
    EXPECT_EQ(n->resultdef, r.type);
    EXPECT_EQ(n->expectloc, r.loc);
    // Symbols of the current routine and of the unit need no frame pointer, so the child that
    // would carry one stays empty in each row.
    EXPECT_EQ(static_cast<tloadnode*>(n)->left, nullptr);
  }
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(LoadNodes, WhatLoadsAskOfTheRoutine) {
  // Position-independent code is switched on first, so that the missing pi_needs_got below is due
  // to the symbols being in the frame and not to the setting.
  current_settings.module_switches.include(cs_create_pic);
  passed(load(local(inner_, "a", longint_type)));
  passed(load(param(inner_, "b", vs_value, longint_type)));
  EXPECT_FALSE(current_procinfo->flags.contains(pi_needs_got)) << "locals and parameters live in the frame";
  EXPECT_FALSE(current_procinfo->flags.contains(pi_do_call));

  // The thread variable has to come after the checks on locals and parameters: routine flags
  // accumulate, and once this load has set them the earlier expectations of absence could not
  // hold.
  auto* threadvar = create<tstaticvarsym>("t", vs_value, longint_type, tvaroptions{vo_is_thread_var});
  global(threadvar);
  tnode* n = passed(load(threadvar));
  EXPECT_EQ(n->nodetype, loadn) << "no back end rewrites thread variables here";
  EXPECT_TRUE(current_procinfo->flags.contains(pi_needs_got));
  EXPECT_TRUE(current_procinfo->flags.contains(pi_do_call));
}

TEST_F(LoadNodes, VariableOfTheEnclosingRoutineIsReachedThroughItsFrame) {
  // The outer routine starts out inlinable, so the test can see which load takes that away.
  // Loading the inner routine's own variable must leave the option alone; loading a variable of
  // the outer one must remove it.
  outer_->routine_options.include(po_inline);
  tlocalvarsym* mine = local(inner_, "mine", longint_type);
  // Starts as a candidate for an integer register. A nested routine can reach it only in memory
  // through the outer frame, so the load has to withdraw the candidacy, which the last expectation
  // checks.
  tlocalvarsym* theirs = local(outer_, "theirs", longint_type, vr_intreg);

  tnode* own = passed(load(mine));
  EXPECT_EQ(normalised_dump(own), "loadn:LongInt mine");
  EXPECT_TRUE(outer_->routine_options.contains(po_inline));
  EXPECT_FALSE(mine->different_scope);

  tnode* far = passed(load(theirs));
  EXPECT_EQ(normalised_dump(far), "loadn:LongInt theirs(loadparentfpn:^untyped)");
  // For a variable of an enclosing routine the load's left child holds the frame pointer of the
  // routine that owns the variable. The dump shows it as the child in parentheses.
  auto* frame = static_cast<tloadparentfpnode*>(static_cast<tloadnode*>(far)->left);
  EXPECT_EQ(frame->parentpd, outer_);
  EXPECT_EQ(frame->kind, lpf_forload);
  EXPECT_EQ(frame->expectloc, LOC_REGISTER);
  EXPECT_FALSE(outer_->routine_options.contains(po_inline));
  EXPECT_TRUE(theirs->different_scope);
  EXPECT_EQ(theirs->var_regable, vr_none);
}

TEST_F(LoadNodes, SelfOfARecordMethodAsPointer) {
  tdef* record = static_cast<ttypesym*>(system_unit_symtable->find_plain("TGUID"))->type_def;
  ASSERT_NE(record, nullptr);
  tparavarsym* self = param(inner_, "self", vs_var, record);
  self->var_options.include(vo_is_self);
  tloadnode* as_pointer = load(self);
  // The flag must be set before the type check, which picks the result type from it. The second
  // load of the same symbol lacks the flag and gives the record itself, so the difference comes
  // from the node and not from the symbol.
  as_pointer->loadnodeflags.include(loadnf_load_self_pointer);
  EXPECT_EQ(passed(as_pointer)->resultdef, tpointerdef::shared_pointer_to(record));
  EXPECT_EQ(passed(load(self))->resultdef, record);
}

// "self" typed as the Objective-C object reference is the class in a class
// method of the class, and stays the object reference in an instance method.
TEST_F(LoadNodes, SelfOfAnObjectiveCClassMethodIsTheClass) {
  // The object reference type is a global. It is replaced by a pointer to a record for this test
  // and put back at the end.
  tdef* saved_id = objc_id_type;
  tdef* record = static_cast<ttypesym*>(system_unit_symtable->find_plain("TGUID"))->type_def;
  ASSERT_NE(record, nullptr);
  objc_id_type = tpointerdef::shared_pointer_to(record);
  auto* cls = create<tobjectdef>(odt_objcclass, shortstring("NSThing"), nullptr, false);
  // This link alone makes inner_ a method of the class. It is cleared before cls is freed.
  inner_->owner_struct = cls;
  tparavarsym* self = param(inner_, "self", vs_value, objc_id_type);
  self->var_options.include(vo_is_self);
  EXPECT_EQ(passed(load(self))->resultdef, objc_id_type) << "an instance method";
  // The same symbol is loaded again with only this option changed, so the different result type
  // follows from the routine being a class method.
  inner_->routine_options.include(po_classmethod);
  // The class reference is a new definition of the routine's table.
  const bool with_stack = symtable_stack != nullptr;
  // With the inner routine's table on top of the stack, the new class reference is registered
  // there and owned by that table. Push and pop must stay paired around the load.
  if (with_stack) symtable_stack->push_table(inner_->local_table);
  tdef* loaded = passed(load(self))->resultdef;
  if (with_stack) symtable_stack->pop_table(inner_->local_table);
  ASSERT_EQ(loaded->def_kind, classrefdef);
  EXPECT_EQ(static_cast<tclassrefdef*>(loaded)->pointed_def, cls);
  inner_->owner_struct = nullptr;
  objc_id_type = saved_id;
  // A class reference that no table took over has no owner and is freed here; an owned one is left
  // to its table. It goes before cls, to which it points.
  if (loaded->owner == nullptr) free_object(loaded);
  free_object(cls);
}

TEST_F(LoadNodes, RoutineLoads) {
  auto* sym = static_cast<tprocsym*>(global(create<tprocsym>("p")));
  tprocdef* first = create<tprocdef>(2, false);
  tprocdef* local_one = create<tprocdef>(2, false);
  local_one->routine_options.include(po_kylixlocal);
  sym->overloads->append(first);
  sym->overloads->append(local_one);

  // No definition is given here, so the load settles on the first one in the overload list. The
  // next load names the second definition explicitly.
  tnode* chosen_first = passed(load(sym));
  EXPECT_EQ(static_cast<tloadnode*>(chosen_first)->procdef, first);
  EXPECT_EQ(chosen_first->resultdef, first);
  EXPECT_TRUE(shown_messages.empty());

  tnode*& marked_local = keep(load_routine(sym, local_one));
  // The line is set before the check so that the reported position can be told apart from a
  // default one.
  marked_local->pos.line = 41;
  check_types_in_place(marked_local);
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 4076);
  EXPECT_EQ(shown_messages[0].position.line, 41);
  // The symbol stays in the system unit's table after the test, so its overload list is emptied
  // before the definitions it points to are freed.
  sym->overloads->clear_all();
  free_object(first);
  free_object(local_one);
}

TEST_F(LoadNodes, NestedRoutineAsProcedureValue) {
  auto* sym = global(create<tprocsym>("nested"));
  tloadnode* plain = load_routine(sym, nullptr);
  keep(plain);
  // Without nested procedure variables a nested routine cannot serve as a value. The definition is
  // still bound to the node, but the message is reported and no frame pointer is attached.
  current_settings.mode_switches.exclude(m_nested_procvars);
  set_routine_load_definition(plain, inner_);
  EXPECT_EQ(plain->procdef, inner_);
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 4076);
  EXPECT_EQ(plain->left, nullptr);

  shown_messages.clear();
  // Clearing the messages is not enough: this flag also carries over from the error above and has
  // to be reset before the second half.
  error_already_reported = false;
  current_settings.mode_switches.include(m_nested_procvars);
  tloadnode* with_frame = load_routine(sym, nullptr);
  keep(with_frame);
  set_routine_load_definition(with_frame, inner_);
  EXPECT_TRUE(shown_messages.empty());
  ASSERT_NE(with_frame->left, nullptr);
  ASSERT_EQ(with_frame->left->nodetype, loadparentfpn);
  // The kind is lpf_forpara here, unlike the lpf_forload of a variable access, since the frame is
  // handed on with the routine's address. It is the frame of outer_, which owns inner_.
  EXPECT_EQ(static_cast<tloadparentfpnode*>(with_frame->left)->kind, lpf_forpara);
  EXPECT_EQ(static_cast<tloadparentfpnode*>(with_frame->left)->parentpd, outer_);
  // The first pass binds the routine again: still one frame child.
  with_frame->first_pass();
  ASSERT_NE(with_frame->left, nullptr);
  EXPECT_EQ(with_frame->left->nodetype, loadparentfpn);

  // A routine at unit level takes no frame pointer.
  EXPECT_EQ(internal_error_of([&] { set_routine_load_definition(with_frame, outer_); }), 2010072201);
}

TEST_F(LoadNodes, LabelLoads) {
  auto* known = static_cast<tlabelsym*>(global(create<tlabelsym>("here")));
  auto* outside = static_cast<tlabelsym*>(global(create<tlabelsym>("there")));
  TObject marker;
  // A label whose asm_label is set can be loaded without a message, and any object will do for
  // that. The marker lives on the stack while the symbol stays in the system unit's table, so the
  // pointer is cleared again below.
  known->asm_label = &marker;
  tnode* ok = passed(load(known));
  EXPECT_EQ(ok->resultdef, void_type);
  EXPECT_TRUE(known->used);
  EXPECT_TRUE(shown_messages.empty());
  known->asm_label = nullptr;

  // This label has no asm_label. Both passes run over the load, yet the message must appear
  // exactly once and at the load's own line.
  tnode*& bad = keep(load(outside));
  bad->pos.line = 7;
  check_types_in_place(bad);
  first_pass_in_place(bad);
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 3231);
  EXPECT_EQ(shown_messages[0].position.line, 7);
}

TEST_F(LoadNodes, InternalErrors) {
  auto* ordinal = global(tconstsym::construct_ordinal("c", constord, constexprint_from_int64(1), longint_type));
  auto* type_name = global(create<ttypesym>("t", longint_type));
  auto* label = global(create<tlabelsym>("lab"));
  struct row {
    const char* what;
    std::function<void()> action;
    std::int32_t code;
  };
  // The first-pass row calls first_pass without a type check before it. Otherwise the check would
  // stop with its own code, 200104141, and the code of the first pass would not be reached.
  const row rows[] = {
      {"load of nothing", [] { loadnode_class->create_load(nullptr, nullptr); }, 200108121},
      {"routine load of nothing", [] { loadnode_class->create_load_of_routine(nullptr, nullptr, nullptr); },
       200108122},
      {"ordinary constant", [&] { keep(load(ordinal))->check_types(); }, 22799},
      {"type symbol checked", [&] { keep(load(type_name))->check_types(); }, 200104141},
      {"type symbol in the first pass", [&] { keep(load(type_name))->first_pass(); }, 200104143},
      {"type node as self",
       [&] { set_load_self_node(static_cast<tloadnode*>(keep(load(label))), keep(typenode_class->create_type_node(longint_type))); },
       200301042},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(internal_error_of(r.action), r.code);
  }
}

TEST_F(LoadNodes, CopyCompareAndDump) {
  // Both variables belong to the outer routine, so the checked load carries a frame pointer child.
  // Copying and comparing therefore cover a tree and not just a single node.
  tlocalvarsym* a = local(outer_, "a", longint_type);
  tlocalvarsym* b = local(outer_, "b", longint_type);
  tnode* original = passed(load(a));
  tnode* copy = keep(copy_node_tree(original));
  EXPECT_TRUE(node_trees_equal(original, copy));
  EXPECT_EQ(normalised_dump(copy), normalised_dump(original));
  EXPECT_FALSE(node_trees_equal(original, keep(load(b))));
  // The same symbol is loaded through two different tables. The comparison must tell them apart,
  // so the table is part of a load's identity along with the symbol.
  tnode* elsewhere = keep(loadnode_class->create_load(a, inner_->local_table));
  EXPECT_FALSE(node_trees_equal(keep(loadnode_class->create_load(a, outer_->local_table)), elsewhere));

  std::string text;
  original->dump_tree(text);
  // The raw dump prints the symbol's name in upper case, unlike the normalised dump, which keeps
  // the spelling of the source.
  EXPECT_NE(text.find("   symbol = A\n"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Type and type-information nodes

TEST_F(LoadNodes, TypeNodeMessages) {
  ttypenode* not_allowed = typenode_class->create_type_node(longint_type);
  tnode*& slot = keep(not_allowed);
  // The constructor takes the type symbol from the definition. A copy does not carry it over, as a
  // later test shows.
  EXPECT_EQ(not_allowed->typesym, longint_type->type_sym);
  not_allowed->pos.line = 12;
  check_types_in_place(slot);
  EXPECT_EQ(not_allowed->resultdef, longint_type);
  first_pass_in_place(slot);
  EXPECT_EQ(not_allowed->expectloc, LOC_VOID);
  // One message after both passes: a type node that is not allowed as an expression is reported
  // once, although it still receives its result type and location.
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 3046);
  EXPECT_EQ(shown_messages[0].position.line, 12);

  shown_messages.clear();
  error_already_reported = false;
  ttypenode* allowed = typenode_class->create_type_node(longint_type);
  allowed->allowed = true;
  passed(allowed);
  EXPECT_TRUE(shown_messages.empty());

  ttypenode* erroneous = typenode_class->create_type_node(error_definition);
  // Allowed is set so that the message about a misplaced type cannot appear, which leaves the one
  // about the erroneous definition as the only one.
  erroneous->allowed = true;
  passed(erroneous);
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 3203);
}

TEST_F(LoadNodes, TypeAndTypeInformationNodesCopyAndCompare) {
  ttypenode* t = typenode_class->create_type_node(longint_type);
  t->allowed = true;
  tnode* tcopy = keep(copy_node_tree(keep(t)));
  EXPECT_TRUE(node_trees_equal(t, tcopy));
  // The copy counts as equal although its type symbol is null, so the symbol does not take part in
  // the comparison.
  EXPECT_EQ(static_cast<ttypenode*>(tcopy)->typesym, nullptr);
  ttypenode* other = typenode_class->create_type_node(longint_type);
  // Both nodes name the same type and differ in the allowed flag, which is true only in t. That
  // flag alone makes them unequal.
  EXPECT_FALSE(node_trees_equal(t, keep(other)));

  trttinode* r = rttinode_class->create_rtti(longint_type, initrtti, rdt_normal);
  tnode* rcopy = keep(copy_node_tree(keep(r)));
  EXPECT_TRUE(node_trees_equal(r, rcopy));
  // Each of these two nodes differs from r in a single argument, first the kind of type
  // information and then the data wanted, so either one must be compared.
  EXPECT_FALSE(node_trees_equal(r, keep(rttinode_class->create_rtti(longint_type, fullrtti, rdt_normal))));
  EXPECT_FALSE(node_trees_equal(r, keep(rttinode_class->create_rtti(longint_type, initrtti, rdt_ord2str))));
}

TEST_F(LoadNodes, TypeInformationAddress) {
  current_settings.module_switches.include(cs_create_pic);
  // The target flag is set along with the position-independent code switch before the passes run,
  // so that the address of the type information has to ask the routine for pi_needs_got.
  target_system.flags.include(tf_pic_uses_got);
  tnode* r = passed(rttinode_class->create_rtti(longint_type, fullrtti, rdt_normal));
  EXPECT_EQ(r->resultdef, void_pointer_type);
  EXPECT_EQ(r->expectloc, LOC_CREFERENCE);
  EXPECT_TRUE(current_procinfo->flags.contains(pi_needs_got));
}

}  // namespace
}  // namespace qxc
