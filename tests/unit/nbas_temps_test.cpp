// Tests of the compiler's temporaries: register eligibility, passes, copies
// that give a copied tree its own temps, the stored form, dumps, and the
// statement-list builders.
#include <gtest/gtest.h>

#include <string>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/node.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "nodetestkit.h"

using namespace qxc;
using namespace qxc::testing_nodes;

namespace {

// The tests hold most trees through the reference that keep returns, so a pass that puts another
// node in the root's place is seen through the same name.
class Temps : public NodeTreeFixture {
 protected:
  // Returns statement i of a block, counted from 0, by following right i times and then taking
  // left. The casts and the walk check nothing: n must be a block with more than i statements.
  static tnode* child(tnode* n, int i) {
    auto* element = static_cast<tstatementnode*>(static_cast<tblocknode*>(n)->left);
    for (; i > 0; --i) element = static_cast<tstatementnode*>(element->right);
    return element->left;
  }
  static tnode* real(double v) { return realconstnode_class->create_real_constant(s64real_type, v); }
};

// Being asked for a register is necessary but not sufficient: the flag is set only when the type
// qualifies too.
TEST_F(Temps, OnlyRegisterSizedUnmanagedTypesMayLiveInARegister) {
  struct tcase {
    tdef* type;
    bool asked;
    bool in_register;
  };
  // Each row is created with the same size, 8, so it is the type that decides. On i386 the LongInt
  // row still gets the flag while the Int64 row does not.
  const tcase cases[] = {
      {longint_type, true, true},
      {longint_type, false, false},
      {int64_type, true, build_is_64bit},  // wider than a register on i386
      {s64real_type, true, true},
      {default_ansistring_type, true, false},  // managed
  };
  for (const tcase& c : cases) {
    ttempcreatenode* t = temp(c.type, 8, tt_normal, c.asked);
    // The deletion frees the temp's record, so the creation is paired with one even though no
    // block joins the two here.
    keep(temp_delete(t));
    keep(t);
    EXPECT_EQ(get_temp_info_flags(t).contains(ti_may_be_in_reg), c.in_register)
        << c.type->type_display_name().view() << " asked " << c.asked;
  }
}

TEST_F(Temps, AReferenceIsExpectedWhereItsTempLives) {
  // On aarch64 a floating-point temp is expected in a vector register (the MM locations), on the
  // other targets in an FPU register.
  const bool vector_floats = build_cpu == tbuild_cpu::aarch64;
  struct tcase {
    tdef* type;
    ttemptype kind;
    bool asked;
    TCGLoc expected;
  };
  // The kind picks between the two register forms: persistent gives the LOC_C... location, normal
  // the plain one. Without the register flag the result is LOC_REFERENCE, as for the string, which
  // is managed and so loses the flag although it was asked for.
  const tcase cases[] = {
      {longint_type, tt_persistent, true, LOC_CREGISTER},
      {longint_type, tt_normal, true, LOC_REGISTER},
      {longint_type, tt_normal, false, LOC_REFERENCE},
      {default_ansistring_type, tt_normal, true, LOC_REFERENCE},
      {s64real_type, tt_normal, true, vector_floats ? LOC_MMREGISTER : LOC_FPUREGISTER},
      {s64real_type, tt_persistent, true, vector_floats ? LOC_CMMREGISTER : LOC_CFPUREGISTER},
  };
  for (const tcase& c : cases) {
    ttempcreatenode* t = temp(c.type, 8, c.kind, c.asked);
    // The reference is a root of its own, outside the block, so the pass below runs on it alone.
    // Its type and location must therefore come from the temp's record, not from an earlier pass
    // over the creation.
    tnode*& ref = keep(temp_ref(t));
    keep(blocknode_class->create_block(statements({t, temp_delete(t)})));
    first_pass_in_place(ref);
    EXPECT_EQ(ref->resultdef, c.type);
    EXPECT_EQ(ref->expectloc, c.expected) << c.type->type_display_name().view() << " kind " << int(c.kind);
  }
}

TEST_F(Temps, TheCreationsFirstPassCountsItsSizeAndAsksForTheFinalisationOfManagedTemps) {
  // The passes write their size estimate and flags into this routine, and both trees below add to
  // the same one.
  tprocinfo& routine = enter_routine();
  ttempcreatenode* plain = temp(longint_type, 4);
  ttempcreatenode* managed = temp(default_ansistring_type, 8);
  ttempcreatenode* constant = temp(default_ansistring_type, 8);
  // The flag has to be set before the first pass, which reads it to decide whether a managed temp
  // needs finalisation.
  include_temp_info_flag(constant, ti_const);
  // The ordinary managed temp is left out of this first tree. Once its pass has set
  // pi_needs_implicit_finally, the const temp could no longer be shown to leave the flag alone.
  tnode*& tree = keep(block({plain, constant, temp_delete(plain), temp_delete(constant)}));
  first_pass_in_place(tree);
  // 4 for the LongInt plus 8 for the const string: a const temp still takes up space.
  EXPECT_EQ(routine.estimated_temp_size, 12u);
  EXPECT_FALSE(routine.flags.contains(pi_needs_implicit_finally)) << "a const temp is not finalised";
  tnode*& second = keep(block({managed, temp_delete(managed)}));
  first_pass_in_place(second);
  EXPECT_TRUE(routine.flags.contains(pi_needs_implicit_finally));
  // The estimate accumulates over trees: 12 from the first plus 8 from this one.
  EXPECT_EQ(routine.estimated_temp_size, 20u);
  EXPECT_EQ(normalised_dump(second),
            "blockn:untyped(statementn(tempcreaten:untyped size=8), statementn(tempdeleten:untyped))");
}

// { create; ref; ref; delete } copied: the copy's references and deletion
// share the copy's own record, and the original keeps its own.
TEST_F(Temps, ACopiedTempGetsOneNewRecordSharedByItsReferencesAndDeletion) {
  ttempcreatenode* t = temp(longint_type, 4, tt_normal, true);
  // One flag that a copy keeps and one that it drops, so the comparison of flags below covers both
  // cases.
  include_temp_info_flag(t, ti_addr_taken);
  include_temp_info_flag(t, ti_valid);
  tnode*& original = keep(block({t, temp_ref(t), temp_ref(t), temp_delete(t)}));
  // The order of statements matters while copying: the creation's copy sets copy_link in the
  // original record, the references follow it to the new record, and the deletion follows it and
  // then clears it.
  tnode*& copy = keep(copy_node_tree(original));
  auto* copied = static_cast<ttempcreatenode*>(child(copy, 0));
  ttempinfo* record = copied->tempinfo;
  ASSERT_NE(record, t->tempinfo);
  EXPECT_EQ(record->owner, copied);
  EXPECT_EQ(record->temptypedef, longint_type);
  EXPECT_EQ(record->flags, (ttempinfoflags{ti_may_be_in_reg, ti_addr_taken})) << "ti_valid is not copied";
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(static_cast<ttempbasenode*>(child(copy, i))->tempinfo, record) << i;
  EXPECT_EQ(t->tempinfo->copy_link, nullptr) << "the deletion ends the copy link";
  // The two still compare equal although the original has ti_valid and the copy does not.
  EXPECT_TRUE(node_trees_equal(copied, t)) << "creations compare by size, kept flags, type and code";
  EXPECT_FALSE(node_trees_equal(child(copy, 1), child(original, 1))) << "references compare by record";
  EXPECT_TRUE(node_trees_equal(child(original, 2), child(original, 1)));

  // A reference copied without its creation keeps the temp it names.
  tnode*& lone = keep(copy_node_tree(child(original, 1)));
  // The deletion copied above has already cleared copy_link, so there is no new record to follow
  // and the copy falls back on the original one.
  EXPECT_EQ(static_cast<ttemprefnode*>(lone)->tempinfo, t->tempinfo);
}

TEST_F(Temps, AReleaseToNormalLeavesTheLinkForTheNextCopiedReference) {
  // The temp is persistent because it is released to normal below. The same release on a temp of
  // the default kind is internal error 200204211 in the misuse test.
  ttempcreatenode* t = temp(longint_type, 4, tt_persistent);
  // The release is the temp's last deletion: it frees the record.
  tnode*& original = keep(block({t, tempdeletenode_class->create_release_to_normal(t), temp_ref(t), temp_ref(t)}));
  ttempinfo* source = t->tempinfo;
  // Copy up to the first reference after the release: it still reaches the
  // copy and clears the link.
  auto* creation_copy = static_cast<ttempcreatenode*>(keep(copy_node_tree(child(original, 0))));
  // Unlike a plain deletion, a copied release does not clear the link at once. It sets
  // ti_nextref_set_hookoncopy_nil and leaves the clearing to the next reference that is copied.
  keep(copy_node_tree(child(original, 1)));
  EXPECT_TRUE(source->flags.contains(ti_nextref_set_hookoncopy_nil));
  tnode*& after = keep(copy_node_tree(child(original, 2)));
  EXPECT_EQ(static_cast<ttemprefnode*>(after)->tempinfo, creation_copy->tempinfo);
  EXPECT_EQ(source->copy_link, nullptr);
  // With the link gone, a further reference copied from the same tree names the original temp
  // again.
  tnode*& later = keep(copy_node_tree(child(original, 3)));
  EXPECT_EQ(static_cast<ttemprefnode*>(later)->tempinfo, source);
}

TEST_F(Temps, MisusedTempsAreInternalErrors) {
  ttempcreatenode* t = temp(longint_type, 4);
  keep(block({t, temp_delete(t)}));
  // A creation copied twice without its deletion in between.
  tnode* first = copy_node_tree(t);
  // The first copy succeeded and has a record of its own, so it needs its own deletion. That node
  // is newly made and not copied, which leaves the link on t set and makes the second copy fail.
  keep(temp_delete(static_cast<ttempcreatenode*>(first)));
  keep(first);
  EXPECT_EQ(internal_error_of([&] { keep(copy_node_tree(t)); }), 200211262);
  // No deletion of t was copied to end the link, so it is cleared by hand.
  t->tempinfo->copy_link = nullptr;

  // A deletion copied without its creation.
  ttempdeletenode* deletion = temp_delete(t);
  // A null record stands for the missing creation. It also keeps this extra deletion from freeing
  // the record that the block's deletion already frees.
  deletion->tempinfo = nullptr;
  keep(deletion);
  EXPECT_EQ(internal_error_of([&] { keep(copy_node_tree(deletion)); }), 200108234);
  EXPECT_EQ(internal_error_of([&] { tempdeletenode_class->create_release_to_normal(t); }), 200204211);

  // A temp without a type can be created; the error comes only when a reference to it is
  // type-checked.
  ttempcreatenode* untyped = temp(nullptr, 4);
  keep(block({untyped, temp_delete(untyped)}));
  tnode*& ref = keep(temp_ref(untyped));
  EXPECT_EQ(internal_error_of([&] { check_types_in_place(ref); }), 200108233);
}

TEST_F(Temps, FlagChangesGoThroughTheAccessorClass) {
  // A static can be used in the lambda without a capture. It is set to 0 again on each run because
  // its value outlives the test body.
  static int stores = 0;
  stores = 0;
  // Starting from a copy of the standard record replaces store_field alone and keeps the other
  // entries as they are.
  ttempinfoaccessor_class counting = ttempinfoaccessor_class_record;
  counting.store_field = [](ttempinfoflags& field, ttempinfoflags value) {
    ++stores;
    field = value;
  };
  // The class pointer is global while counting lives on this stack frame, so the old pointer must
  // be back in place before the test returns.
  const ttempinfoaccessor_class* saved = tempinfoaccessor_class;
  tempinfoaccessor_class = &counting;
  ttempcreatenode* t = temp(longint_type, 4);
  keep(block({t, temp_delete(t)}));
  include_temp_info_flag(t, ti_const);
  exclude_temp_info_flag(t, ti_const);
  set_temp_info_flags(t, {ti_nofini});
  tempinfoaccessor_class = saved;
  // One store each for include, exclude and set. Creating the temp, which happens with the
  // counting class already installed, adds none.
  EXPECT_EQ(stores, 3);
  EXPECT_EQ(get_temp_info_flags(t), ttempinfoflags{ti_nofini});
}

TEST_F(Temps, DumpsNameTheTypeFlagsAndRecord) {
  ttempcreatenode* t = temp(longint_type, 4, tt_persistent, true);
  ttemprefnode* ref = temp_ref(t);
  ttempdeletenode* deletion = tempdeletenode_class->create_release_to_normal(t);
  keep(block({t, ref, deletion}));
  // The text needs 18 characters: the dollar sign, 16 hexadecimal digits and the closing zero.
  char address[24];
  std::snprintf(address, sizeof address, "$%016llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(t->tempinfo)));
  // The expected type text is built from the type itself, so the test fixes the layout of the dump
  // and not the names.
  const std::string type = std::string(longint_type->qualified_type_name().view()) + " = \"" +
                           std::string(longint_type->type_display_name().view()) + "\"";
  std::string text;
  t->dump_children(text);
  // The creation prints its flags on a line of their own, then its initialisation code, which is
  // nil here. The reference below puts the flags in line, and the deletion shows the temp's kind
  // instead of them.
  EXPECT_EQ(text, "size = 4, temptypedef = " + type + ", tempinfo = " + address + "\n[ti_may_be_in_reg]\ntempinit =\nnil\n");
  text.clear();
  ref->dump_children(text);
  EXPECT_EQ(text, "temptypedef = " + type + ", (tempinfo = " + address + " flags = [ti_may_be_in_reg])\n");
  text.clear();
  deletion->dump_children(text);
  EXPECT_EQ(text, "release_to_normal: TRUE, temptypedef = " + type + ", temptype = tt_persistent, tempinfo = " +
                      address + "\n");
}

// ---------------------------------------------------------------------------
// Stored form

// Read back with the classes of every kind, as the test kit's stored trees.
class StoredTemps : public Temps {
 protected:
  void SetUp() override {
    Temps::SetUp();
    register_node_classes();
  }
};

// The size is stored in full: one above 4 GiB comes back unchanged.
TEST_F(StoredTemps, ATempTreeReadsBackWithItsReferencesLinkedAndItsFullSize) {
  // 2^33 + 5 is 8589934597; cut to 32 bits it would come back as 5.
  const std::int64_t big = (std::int64_t{1} << 33) + 5;
  ttempcreatenode* t = temp(longint_type, big, tt_persistent, true);
  include_temp_info_flag(t, ti_nofini);
  tnode* root = keep(block({t, temp_ref(t), temp_delete(t)}));
  tnode* loaded = stored_and_reloaded(root);
  auto* creation = static_cast<ttempcreatenode*>(child(loaded, 0));
  EXPECT_EQ(creation->size, big);
  // The owner link and the links of the reference and the deletion are pointers, so reading has to
  // rebuild them to point into the loaded tree.
  EXPECT_EQ(creation->tempinfo->owner, creation);
  EXPECT_EQ(creation->tempinfo->temptype, tt_persistent);
  EXPECT_EQ(creation->tempinfo->temptypedef, longint_type);
  EXPECT_EQ(creation->tempinfo->flags, (ttempinfoflags{ti_may_be_in_reg, ti_nofini}));
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(static_cast<ttempbasenode*>(child(loaded, i))->tempinfo, creation->tempinfo);
  EXPECT_EQ(static_cast<ttempdeletenode*>(child(loaded, 2))->release_to_normal, 0);
  EXPECT_TRUE(node_trees_equal(child(loaded, 0), t));
}

// A reference temp keeps its expression as its initialisation code.
TEST_F(StoredTemps, AReferenceTempReadsBackWithItsExpression) {
  tnode* value = nothingnode_class->create_nothing();
  ttempcreatenode* t = tempcreatenode_class->create_reference_temp(longint_type, 4, tt_persistent, false, value, true);
  tnode* loaded = stored_and_reloaded(keep(block({t, tempdeletenode_class->create_release_to_normal(t)})));
  auto* creation = static_cast<ttempcreatenode*>(child(loaded, 0));
  EXPECT_EQ(static_cast<ttempdeletenode*>(child(loaded, 1))->release_to_normal, 1);
  ASSERT_NE(creation->tempinfo->tempinitcode, nullptr);
  // The record and the creation must name the same node, not two loaded copies of the expression.
  EXPECT_EQ(creation->tempinfo->tempinitcode, creation->init_value);
  EXPECT_EQ(creation->tempinfo->tempinitcode->nodetype, nothingn);
  EXPECT_EQ(creation->tempinfo->flags, (ttempinfoflags{ti_reference, ti_readonly}));
}

TEST_F(StoredTemps, AStoredReferenceToAnotherKindOfNodeIsAnInternalError) {
  ttempcreatenode* t = temp(longint_type, 4);
  tnode* other = nothingnode_class->create_nothing();
  ttemprefnode* ref = temp_ref(t);
  tnode* root = keep(block({other, ref, t, temp_delete(t)}));
  // This must come before build_deref_data, which prepares the references for writing. The nothing
  // node is part of the tree, so the stored reference leads to a node that exists but is of the
  // wrong kind.
  t->tempinfo->owner = reinterpret_cast<ttempcreatenode*>(other);  // the damage: the reference names the nothing node
  root->build_deref_data();
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { write_node_tree_entry(out, root); });
  // The file is already written, so the tree in memory gets its proper owner back.
  t->tempinfo->owner = t;
  EXPECT_EQ(internal_error_of([&] { keep(load_node_tree_entry(*f)); }), 200311075);
}

// Two stored deletions of one temp would both free its record: the second
// is a damaged file.
TEST_F(StoredTemps, TwoStoredDeletionsOfOneTempAreADamagedFile) {
  ttempcreatenode* t = temp(longint_type, 4);
  ttempdeletenode* second = temp_delete(t);
  tnode* root = keep(block({t, temp_delete(t), second}));
  root->build_deref_data();
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { write_node_tree_entry(out, root); });
  second->tempinfo = nullptr;  // the tree in memory frees the record once
  const std::vector<std::string> texts = abort_messages([&] { keep(load_node_tree_entry(*f)); });
  ASSERT_EQ(texts.size(), 1u);
  // Only the message number at the start is compared, which leaves the rest of the wording free.
  EXPECT_EQ(texts[0].substr(0, 5), "10014");
}

// ---------------------------------------------------------------------------
// Statement-list builders

TEST_F(Temps, ChainedStatementsFollowTheEmptyFirstStatement) {
  // create_internal_block points the cursor at the block's first statement, and each
  // chain_statement moves it to the element it appended.
  tstatementnode* cursor = nullptr;
  tblocknode* b = create_internal_block(cursor);
  keep(b);
  EXPECT_EQ(last_statement_of_block(b), cursor);
  chain_statement(cursor, ord(1, longint_type));
  tstatementnode* first_appended = cursor;
  chain_statement(cursor, ord(2, longint_type));
  EXPECT_EQ(normalised_dump(b),
            "blockn(statementn(nothingn), statementn(ordconstn 1), statementn(ordconstn 2))");
  EXPECT_EQ(last_statement_of_block(b), cursor);
  // After the second append this element is no longer the last. Chaining to it would have to
  // displace the statement that follows, so it is refused.
  tstatementnode* stale = first_appended;
  // The failed call does not take the node over, so the test keeps it itself.
  tnode*& extra = keep(ord(3, longint_type));
  EXPECT_EQ(internal_error_of([&] { chain_statement(stale, extra); }), 200204201);
  EXPECT_EQ(last_statement_of_block(static_cast<tblocknode*>(keep(block({})))), nullptr);
}

TEST_F(Temps, OnlyAnExpressionCostlierThanFourMovesIntoATemp) {
  // Two real constants cost 4, three cost 6.
  tnode*& cheap = keep(block({real(1), real(2)}));
  // Checking gives the block the type of its last statement, Double, which the reference that
  // replaces the costly block must show later.
  check_types_in_place(cheap);
  tnode* before = cheap;
  tblocknode* b = nullptr;
  tstatementnode* cursor = nullptr;
  // The cost of 4 is at the limit, not above it. The result is null, and neither the expression
  // nor the block pointer is changed, so a caller must be ready for no temp at all.
  EXPECT_EQ(replace_complex_expression_by_temp(cheap, b, cursor, 8, false), nullptr);
  EXPECT_EQ(cheap, before);
  EXPECT_EQ(b, nullptr);

  tnode*& costly = keep(block({real(1), real(2), real(3)}));
  check_types_in_place(costly);
  tnode* expression = costly;
  // The block pointer is still null here, so the call makes the block as well as the temp. The
  // last argument, true, goes with the ti_readonly flag expected below.
  ttempcreatenode* t = replace_complex_expression_by_temp(costly, b, cursor, 8, true);
  ASSERT_NE(t, nullptr);
  keep(b);
  // The helper makes the creation and the reference; the deletion is left to its caller.
  keep(temp_delete(t));
  // The expression itself is moved into the temp, not copied, and the caller's variable now holds
  // the reference instead.
  EXPECT_EQ(t->tempinfo->tempinitcode, expression);
  EXPECT_EQ(t->tempinfo->temptype, tt_persistent);
  EXPECT_TRUE(get_temp_info_flags(t).contains(ti_reference));
  EXPECT_TRUE(get_temp_info_flags(t).contains(ti_readonly));
  EXPECT_EQ(costly->nodetype, temprefn);
  EXPECT_EQ(costly->resultdef, s64real_type);
  EXPECT_EQ(static_cast<ttemprefnode*>(costly)->tempinfo, t->tempinfo);
  EXPECT_EQ(cursor->left, t);
  // rfind with start 0 can match only at the beginning, so this checks a prefix of the dump.
  EXPECT_EQ(normalised_dump(b).rfind("blockn(statementn(nothingn), statementn(tempcreaten:untyped size=8(blockn:Double", 0), 0u);
}

}  // namespace
