// The test kit of the node tree: compact builders of trees and a normalised
// dump that shows a tree's shape, independent of positions and addresses.
//
// Normalised dump grammar (one line):
//   node     := kind ["!"] [":" type] [" " detail] ["(" children ")"]
//   children := child {", " child}
// kind is the node kind's name ("blockn", "ordconstn"); "!" marks a node
// that carries nf_error; type is the display name of `resultdef` (absent
// before the type check; the void type reads "untyped", the error type
// "<erroneous type>"); detail is what the kind's row of the dump table
// adds (a constant's value, a called helper's name).  Children are the
// structural children `left`, `right`, `third` in that order, plus what a
// kind's row adds; a missing child before a present one prints "nil",
// missing children at the end are left out.  A statement list is printed
// flat: each element shows only its statement, and the elements that
// follow it are its siblings, so a block of a and b reads
// "blockn(statementn(a), statementn(b))".
//
// Extending the dump: a node kind with fields of its own gets one row in
// the table in nodetestkit.cpp (detail and/or extra children); the dump
// itself does not change.
//
// The node-tree test kit, linked into every unit-test binary: builders that
// create through the class variables (`ord`, `nothing`, `error_node`,
// `statements`, `block`, `asm_block`, `position_marker`, `temp`, `temp_ref`,
// `temp_delete`), `normalised_dump` (a one-line text of node kinds, error
// marks, result types and per-kind details, independent of positions and
// addresses; a kind with fields of its own adds a row to its table),
// `NodeTreeFixture` (the fixture system unit, a current routine on request,
// trees freed at the end), `RoutineBodyFixture` (a current routine whose
// locals a test declares, settings restored at the end) and
// `shown_message_numbers`.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>

#include "codegen/aasmdata.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "fixturesystem.h"
#include "nodes/nbas.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"

namespace qxc::testing_nodes {

// ---------------------------------------------------------------------------
// Builders.  Each creates through the kind's class variable, as the compiler
// does, and hands the new tree to the caller.

// An ordinal constant of the type (not range-checked), e.g. ord(5, longint_type).
tnode* ord(std::int64_t value, tdef* type);
tnode* nothing();
tnode* error_node();
// A statement list of the statements in order (nil statements allowed);
// nil for an empty list.
tnode* statements(std::initializer_list<tnode*> items);
// A block of those statements; block({}) is an empty block.  For example
// normalised_dump(block({ord(5, longint_type)})) after the type check is
// "blockn:LongInt(statementn(ordconstn:LongInt 5))".
tnode* block(std::initializer_list<tnode*> items);
// An assembler block owning a new list with `sections` section items.
tasmnode* asm_block(int sections = 0);
tasmnode* position_marker();
// A load of the symbol, found in its owner's table (through
// loadnode_class->create_load); load_routine names the chosen routine too.
// A load dumps as "loadn:Type name" with the symbol's source name, e.g.
// "loadn:LongInt i".
tloadnode* load(tsym* symbol);
tloadnode* load_routine(tsym* symbol, tprocdef* routine);
// Memory access through the memory nodes' class variables: address-of,
// dereference, field access and indexing.  A field access dumps as
// "subscriptn:Type name" with the field's name, an address-of adds
// "typed" when its result is a typed pointer, a pointer constant its value.
taddrnode* addr(tnode* operand);
tderefnode* deref(tnode* operand);
tsubscriptnode* subscript(tnode* operand, tfieldvarsym* field);
tvecnode* index(tnode* value, tnode* index);
// A temp of the type and its references and deletion, through the temp
// classes' class variables.
ttempcreatenode* temp(tdef* type, std::int64_t size, ttemptype temptype = tt_normal, bool may_be_in_register = false);
ttemprefnode* temp_ref(const ttempcreatenode* creation);
ttempdeletenode* temp_delete(const ttempcreatenode* creation);

// ---------------------------------------------------------------------------
// Normalised dumps.

std::string normalised_dump(const tnode* node);

// An enumeration of the members and values given, in that order; `gaps`
// tells that the values were assigned explicitly with holes.
tenumdef* enumeration(std::initializer_list<std::pair<const char*, std::int32_t>> members, bool gaps);

// ---------------------------------------------------------------------------
// A fixture for node-tree tests: the fixture system unit, a clear error
// flag, no current routine, and any tree kept with keep() freed at the end.
class NodeTreeFixture : public SystemUnitFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The node is freed when the test ends; returns its slot, which the pass
  // drivers may fill with a replacement.
  tnode*& keep(tnode* node);

  // The tree written as a tree of the system unit (whose types it names),
  // read back with every class variable's class available, its references
  // resolved; the copy read back is kept.  The node classes by kind are
  // then those of the class variables until the test ends.
  tnode* stored_and_reloaded(tnode* root);

  // Makes a fresh routine current (current_procinfo) for the rest of the
  // test, as when a routine body is compiled, with assembler data for the
  // test unit (current_asmdata).
  tprocinfo& enter_routine();

 private:
  tprocinfo* routine_ = nullptr;
  TAsmData* asmdata_ = nullptr;
  shortstring asmdata_name_{"TESTUNIT"};
  std::deque<tnode*> kept_;  // a deque keeps the slots in place as it grows
  const tnode_class* saved_node_classes_[tnodetype_count] = {};
};

// ---------------------------------------------------------------------------
// The numbers of the messages shown so far, each followed by ";" ("3074;4125;"),
// without those of area 05 (symbol hints and notes).
std::string shown_message_numbers();

// A fixture for trees of a routine body at unit level: a current routine
// (`routine`) whose locals the tests declare, the unit's table on the
// symbol-table stack for the types the checks make, and the settings as
// they were before the test restored at its end.
class RoutineBodyFixture : public NodeTreeFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A local of the routine that counts as set, so that reading it gives no
  // warning.
  tlocalvarsym* local(const char* name, tdef* type);

  tprocdef* routine = nullptr;

 private:
  tsettings saved_settings_;
};

}  // namespace qxc::testing_nodes
