// A system unit for node-tree tests: the built-in types plus the run-time
// helper routines and system types that lowering finds by name, all made
// from one table of rows (fixture_system_rows in fixturesystem.cpp).
//
// A test that needs another helper or system type adds a row to that
// table; no code changes.  Type names in rows are looked up in the system
// unit as written ("AnsiString", "Pointer", "$void_pointer", or a type of
// an earlier row); the names "@native_sint", "@native_uint", "@size_sint"
// and "@size_uint" stand for the target-dependent integer types.
// A parameter may begin with "var ", "const " or "out ".
//
// The system unit of the node-tree tests, the built-in types plus the
// run-time helpers and system types that lowering finds by name, made from
// one table of rows (`fixture_system_rows`: name, kind, result type,
// parameter types); `SystemUnitFixture` registers it as the system unit. New
// helpers are new rows. `enter_fixture_rows` fills another unit's table from
// rows of the same form. The rows have the form of the compiler's in-memory
// system unit (`modules/memsystem`), whose own rows (`system_unit_rows`, with
// the helpers of parsed trees) the fixture enters first; a helper is a row of
// one table or the other, never both.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "modules/memsystem.h"
#include "symbols/symsym.h"
#include "symtable_fixture.h"

namespace qxc::testing_nodes {

// The rows have the form of the compiler's in-memory system unit, whose
// rows (TGUID, JMP_BUF, TEXCEPTADDR, ...) come first.
using tfixturekind = tsystemrowkind;
using tfixturerow = tsystemrow;
inline constexpr std::size_t fixture_max_parameters = system_row_max_parameters;

extern const tfixturerow fixture_system_rows[];
extern const std::size_t fixture_system_row_count;

// The Linux target of the deliverable under test, and its calling
// convention (ELFv2 for PowerPC64, the default ABI elsewhere).
tsystem build_linux_target();
tabi build_linux_abi();

// Enters the built-in types, the in-memory system unit's rows and every row
// into system_unit_symtable, which must be set (symtable_stack too).  A type
// name that no earlier row or built-in type gives is an internal error.
void build_fixture_system_unit();

// Enters the rows into the table of a unit (the system unit's or another
// unit's); type names are the unit's own, then the system unit's.  Routines
// of other units keep their names, without the system unit's "$".
void enter_fixture_rows(TSymtable* table, const tfixturerow* rows, std::size_t count);

// The helper of that name in the system unit, as lowering finds it; nil
// when there is none.
tprocsym* find_fixture_helper(const char* name);

// The symbol tables with a system unit made from the table ("SYSTEM", id 1)
// and a current unit "TESTUNIT" (id 2) that uses it, on a Linux target with
// a floating-point unit and variants.
class SystemUnitFixture : public testing_symtable::SymtableFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  testing_symtable::ttestmodule* system_module = nullptr;
  testing_symtable::ttestmodule* test_module = nullptr;

 private:
  tsysteminfo saved_target_{};
  tfputype saved_fpu_{};
  tfputype saved_current_fpu_{};
  tfeatures saved_features_;
};

}  // namespace qxc::testing_nodes
