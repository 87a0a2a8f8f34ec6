// The system unit held in memory while units cannot be loaded from their
// files yet: the built-in types and intrinsics plus the records and helpers
// the compiler finds by name, made from one table of rows.  The unit tests'
// fixture system unit enters the same rows and adds its own.
//
// Type names in rows are looked up in the table's unit as written
// ("AnsiString", "Pointer", "$void_pointer", or a type of an earlier row),
// then in the system unit; "@native_sint", "@native_uint", "@size_sint" and
// "@size_uint" stand for the target-dependent integer types.  A parameter may
// begin with "var ", "const " or "out ".
//
// The in-memory system unit: the rows (`tsystemrow`, `system_unit_rows`:
// `TGUID`, `JMP_BUF`, `TEXCEPTADDR`; the root class `TObject` and the
// interfaces `IUnknown` and `IDispatch`, the default parents, with their
// method tables laid out; the virtual-method-table record `TVMT` (rows of
// kind `record_more` add further fields to a record of an earlier row); the
// integer, method-pointer and variant types and the run-time helpers that
// parsed trees and their type checks call by name: heap memory,
// initialisation and finalisation of managed values, SetString, strings,
// dynamic arrays, dispatch calls, file buffers, variant arrays, text input
// and output), `enter_system_rows` (also used by the unit tests' fixture
// system unit) and `build_memory_system_unit` (built-in types, intrinsics,
// rows).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qxc {

class TSymtable;

enum class tsystemrowkind : std::uint8_t {
  routine,    // a run-time helper; `result` nil for a procedure
  alias,      // a second name for the type `result`
  record,     // a record whose fields are "NAME:Type" entries of `parameters`
  pointer,    // a pointer to the type `result`
  open_array,  // an open array of the type `result`, for open-array parameters
  class_type,  // a class deriving from the class `result` (nil: a root class)
  com_interface,  // an interface deriving from the interface `result` (nil: a root interface)
  record_more     // further "NAME:Type" fields of the record `name` of an earlier row
};

inline constexpr std::size_t system_row_max_parameters = 6;

struct tsystemrow {
  const char* name;
  tsystemrowkind kind;
  const char* result;
  const char* parameters[system_row_max_parameters];
};

// The rows of the in-memory system unit; later parts of the compiler add rows.
extern const tsystemrow system_unit_rows[];
extern const std::size_t system_unit_row_count;

// Enters the rows into the table of a unit (the system unit's or another
// unit's); routines of the system unit are entered under "$" names.  A type
// name no earlier row or built-in type gives is internal error 2026122801.
void enter_system_rows(TSymtable* table, const tsystemrow* rows, std::size_t count);

// In the system unit the rows "TObject", "IUnknown" and "IDispatch" become
// the default parents of classes, interfaces and dispinterfaces.
//
// Fills system_unit_symtable (which must be set, and on the symbol lookup
// stack): the built-in types, the intrinsics and system_unit_rows.
void build_memory_system_unit();

}  // namespace qxc
