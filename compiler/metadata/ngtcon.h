// The readers of typed-constant values: the common reader that parses an
// initialiser and dispatches on the declared type, the assembler-data
// builder (static data) and the node-tree builder (assignment statements).
//
// The typed-constant readers: `tparsedtypedconstbuilder` (`read_value`, the
// dispatch on the declared type: 03039 for files, routines, formal and
// variant types, the error type skipped; the field lists of records and
// objects with the order checks 05035, 05000, 03078, 03175/03176, 03177 and
// the GUID record, 03165), `tasmlisttypedconstbuilder`
// (`tasmlisttypedconstbuilder_record`), installed as
// `typed_const_reader_class` by `ngtcon_initialisation`, which module
// compilation calls at start-up: the data symbol global or local in its
// declared section, read-only constants without addresses in
// `sec_rodata_norel`, with addresses in `sec_rodata`, writable ones in
// `sec_data`; `ngtcon_scalars.cpp`: ordinals fitted to their range,
// characters, currency (04109 and 0 beyond 64 bits), floating-point values,
// class references to the table symbol, pointers (nil, ordinal values,
// character and wide-character data in the internal list, addresses of
// variables, other constants' fields and elements, routines, labels and
// resource strings through the offset query, which an error ends with nil:
// 03203, 03040, 04004, 04050), sets (mirrored and byte-swapped for big-endian
// targets), enumerations, short, ansi and wide strings (03141, 03293; a
// Windows-compatible wide string nil with an item in the module's wide-string
// initialisations); `ngtcon_struct.cpp`: static arrays (03285), character
// arrays (03142), dynamic arrays in the internal list, bit-packed arrays and
// records through the bit stream `tbitpackedconststream` in both byte orders
// (04109 for negative values), records, objects with their table pointer
// (04065, 03230), routine variables (03183, 03296); `ngtcon_nodes.cpp`:
// `tnodetreetypedconstbuilder` (`tnodetreetypedconstbuilder_record`),
// assignments to each element and field for the targets that initialise data
// by code.
#pragma once

#include <cstdint>

#include "parser/parsetypedconst.h"

namespace qxc {

class TAsmLabel;
class tabstractrecorddef;
class tarraydef;
class tfieldvarsym;
class tobjectdef;
class tprocvardef;
class trecorddef;
class ttai_typedconstbuilder;
class tstatementnode;

// Parses an initialiser: structured values token by token, scalars through
// the expression parser.  The subclasses emit what was read.
class tparsedtypedconstbuilder : public ttypedconstbuilder {
  QXC_CLASS(tparsedtypedconstbuilder, ttypedconstbuilder)

  explicit tparsedtypedconstbuilder(tstaticvarsym* symbol) : ttypedconstbuilder(symbol) {}

  // Reads one value of the type: the whole constant, an element or a field.
  void read_value(tdef* def);

  virtual void read_array_constant(tarraydef* def) = 0;
  virtual void read_procvar_constant(tprocvardef* def) = 0;
  virtual void read_record_constant(trecorddef* def) = 0;
  virtual void read_object_constant(tobjectdef* def) = 0;
  // The node is the parsed value; the emitter frees it or takes it over
  // (and clears the slot).
  virtual void emit_ordinal_constant(tdef* def, tnode*& node) = 0;
  virtual void emit_float_constant(tdef* def, tnode*& node) = 0;
  virtual void emit_classref_constant(tdef* def, tnode*& node) = 0;
  virtual void emit_pointer_constant(tdef* def, tnode*& node) = 0;
  virtual void emit_set_constant(tdef* def, tnode*& node) = 0;
  virtual void emit_enum_constant(tdef* def, tnode*& node) = 0;
  virtual void emit_string_constant(tdef* def, tnode*& node) = 0;

 protected:
  // The field list of a record or object value, "(" to ")": each named
  // field is checked against the declaration order and handed to
  // read_field_value.  Objects look fields up in their ancestors too.
  void read_structure_fields(tabstractrecorddef* def, bool is_object);
  virtual void read_field_value(tabstractrecorddef* def, tfieldvarsym* field) = 0;
  // Before the first field value lies after `next_offset` (-1: after the
  // last value): objects put their table pointer there.
  virtual void before_structure_field(tabstractrecorddef* /*def*/, std::int64_t /*next_offset*/) {}
  // The GUID record given as a text or a GUID constant.
  bool read_guid_value(trecorddef* def);
  virtual void emit_guid_value(trecorddef* def, tnode*& node) = 0;
};

// Bits of bit-packed elements collected into bytes, in the target's byte
// order.
struct tbitpackedconststream {
  std::uint64_t buffer = 0;
  std::uint64_t next_buffer = 0;
  std::int16_t bit_count = 0;
  std::uint8_t element_bits = 0;
};

// Emits a typed constant's value as static data of its symbol.
class tasmlisttypedconstbuilder : public tparsedtypedconstbuilder {
  QXC_CLASS(tasmlisttypedconstbuilder, tparsedtypedconstbuilder)

  explicit tasmlisttypedconstbuilder(tstaticvarsym* symbol);
  ~tasmlisttypedconstbuilder() override;

  // read_value with the symbol's type.
  void read_constant() override;
  // Defines the data symbol and seals the data in its section.
  void finish_constant(TAsmList*& data_list, TAsmList*& internal_list) override;

  void read_array_constant(tarraydef* def) override;
  void read_procvar_constant(tprocvardef* def) override;
  void read_record_constant(trecorddef* def) override;
  void read_object_constant(tobjectdef* def) override;
  void emit_ordinal_constant(tdef* def, tnode*& node) override;
  void emit_float_constant(tdef* def, tnode*& node) override;
  void emit_classref_constant(tdef* def, tnode*& node) override;
  void emit_pointer_constant(tdef* def, tnode*& node) override;
  void emit_set_constant(tdef* def, tnode*& node) override;
  void emit_enum_constant(tdef* def, tnode*& node) override;
  void emit_string_constant(tdef* def, tnode*& node) override;

  tstaticvarsym* tcsym;
  // Where the value now being read lies inside the whole constant.
  std::int64_t offset = 0;
  ttai_typedconstbuilder* builder;  // owned
  TAsmList* internal_list;          // owned until handed over

 protected:
  void read_field_value(tabstractrecorddef* def, tfieldvarsym* field) override;
  void before_structure_field(tabstractrecorddef* def, std::int64_t next_offset) override;
  void emit_guid_value(trecorddef* def, tnode*& node) override;

 private:
  void read_dynamic_array_constant(tarraydef* def);
  void read_char_array_constant(tarraydef* def);
  void read_bitpacked_array_constant(tarraydef* def);
  // A pointer into another constant, a variable, a routine or a label.
  void emit_address_constant(tdef* def, tnode*& node);
  // An 8-bit or wide character string the pointer points to.
  void emit_pchar_data(tdef* def, tnode*& node);
  void emit_pwidechar_data(tdef* def, tnode*& node);
  // One ordinal value into the bit stream; false when it was refused.
  bool add_bitpacked_value(tbitpackedconststream& stream, tdef* element_def);
  void flush_bitpacked_stream(tbitpackedconststream& stream, bool all);
  void put_bits(tbitpackedconststream& stream, std::uint64_t value);

  // The bit stream of the bit-packed record being read (nil outside one)
  // and the bit where its next field starts.
  tbitpackedconststream* record_stream_ = nullptr;
  std::int64_t record_bits_done_ = 0;
  // The offset of the structure being read, for the field offsets.
  std::int64_t structure_offset_ = 0;
  bool vmt_written_ = false;
};

// Builds the initialiser as assignments to the variable, for targets that
// initialise their data by code.
class tnodetreetypedconstbuilder : public tparsedtypedconstbuilder {
  QXC_CLASS(tnodetreetypedconstbuilder, tparsedtypedconstbuilder)

  // The block starts with the given statements (taken over, may be nil).
  tnodetreetypedconstbuilder(tstaticvarsym* symbol, tnode* first_statements);
  ~tnodetreetypedconstbuilder() override;

  void read_constant() override;
  tnode* take_statements() override;

  void read_array_constant(tarraydef* def) override;
  void read_procvar_constant(tprocvardef* def) override;
  void read_record_constant(trecorddef* def) override;
  void read_object_constant(tobjectdef* def) override;
  void emit_ordinal_constant(tdef* def, tnode*& node) override;
  void emit_float_constant(tdef* def, tnode*& node) override;
  void emit_classref_constant(tdef* def, tnode*& node) override;
  void emit_pointer_constant(tdef* def, tnode*& node) override;
  void emit_set_constant(tdef* def, tnode*& node) override;
  void emit_enum_constant(tdef* def, tnode*& node) override;
  void emit_string_constant(tdef* def, tnode*& node) override;

  tnode* block = nullptr;        // owned until taken
  tstatementnode* statements = nullptr;  // the last statement of the block
  tnode* destination = nullptr;  // owned; nil while no value is pending

 protected:
  void read_field_value(tabstractrecorddef* def, tfieldvarsym* field) override;
  void emit_guid_value(trecorddef* def, tnode*& node) override;

 private:
  // destination := node; both are taken over.
  void assign_value(tnode*& node);
};

extern const ttypedconstbuilder_class tasmlisttypedconstbuilder_record;
extern const ttypedconstbuilder_class tnodetreetypedconstbuilder_record;

// Installs the assembler-data builder as typed_const_reader_class.
void ngtcon_initialisation();

}  // namespace qxc
