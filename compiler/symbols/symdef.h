// The stored definitions: the common class of every concrete type definition
// with the common head of definition entries, and the error type.
//
// For now only what the symbol tables need: registration, the head without
// the generic data, the default answers, and the error type.
#pragma once

#include <cstdint>

#include "driver/shortstr.h"
#include "symbols/symtype.h"

namespace qxc {

class tstoreddef : public tdef {
  QXC_CLASS(tstoreddef, tdef)

  explicit tstoreddef(tdeftyp kind) : tdef(kind) {}
  // Reads the common head of an entry: the index (the definition takes that
  // place in the loading module's definition list), the type symbol's
  // reference, the options and the states.
  tstoreddef(tdeftyp kind, Tcompilerqxufile& f);
  ~tstoreddef() override;

  tderef type_sym_ref;
  asizeint size = 0;

  void build_reference_records() override;
  void build_body_reference_records() override {}
  void resolve_reference_records() override;
  void resolve_body_reference_records() override {}
  shortstring owner_record_prefix() override;
  asizeint byte_size() override { return size; }
  std::int8_t natural_alignment() override;
  std::int32_t variant_type_code() override { return -1; }
  bool can_be_published() override { return false; }
  bool needs_managed_init() override { return false; }
  bool init_beyond_zeroing() override { return false; }
  bool has_distinct_init_table() override { return false; }
  // Nothing for a definition with an index of -1 or more; -1 without a
  // module; else a provisional index becomes its position, or the
  // definition takes the next place in the module's definition list.
  void register_in_module() override;

  virtual void write_target_extra(Tcompilerqxufile& /*f*/) {}
  virtual void read_target_extra(Tcompilerqxufile& /*f*/) {}
  // Writes the common head; each class adds its fields and closes the entry
  // with finish_entry.
  virtual void write_to_unit_file(Tcompilerqxufile& f);

  bool has_index() const { return index >= -1; }
  void finish_entry(Tcompilerqxufile& f, std::uint8_t entry_number);
};

// The type of expressions and declarations after a type error.
class terrordef : public tstoreddef {
  QXC_CLASS(terrordef, tstoreddef)

  // Stored size 1.
  terrordef();

  shortstring type_display_name() override { return "<erroneous type>"; }
  shortstring parameter_mangling_name() override { return "error"; }
  shortstring type_info_symbol_name(trttitype /*rt*/) override { return shortstring(); }
  shortstring full_owner_prefix(bool /*routine_form*/) override { return shortstring(); }
  // Internal error 200411063: an error type never reaches a compiled-unit
  // file.
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

// The class reference through which error types are created.
struct terrordef_class {
  const TClassInfo* info;
  terrordef* (*construct)();
};
extern const terrordef_class terrordef_record;
extern const terrordef_class* terrordefclass;

}  // namespace qxc

// ---------------------------------------------------------------------------
// Stand-ins until the routine definitions are built: the parameter table
// (whose level is the routine's nesting level) and the callee-side size of
// the parameter area, which the per-routine state reads.

namespace qxc {

class tabstractprocdef : public tstoreddef {
  QXC_CLASS(tabstractprocdef, tstoreddef)

  explicit tabstractprocdef(tdeftyp kind) : tstoreddef(kind) {}

  shortstring type_info_symbol_name(trttitype /*rt*/) override { return shortstring(); }
  shortstring full_owner_prefix(bool /*routine_form*/) override { return shortstring(); }
  // Computes the parameter locations of the sides asked for (1 caller,
  // 2 callee, 3 both); nothing until the parameter manager does it.
  virtual void ensure_parameter_locations(std::uint8_t /*side*/) {}

  TSymtable* parast = nullptr;  // not owned by the stand-in
  std::int64_t callee_para_area_size = 0;
};

class tprocdef : public tabstractprocdef {
  QXC_CLASS(tprocdef, tabstractprocdef)

  tprocdef() : tabstractprocdef(procdef) {}
};

}  // namespace qxc
