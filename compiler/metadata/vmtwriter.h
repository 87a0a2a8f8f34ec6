// The writer of virtual method tables: for every class-like type of a module
// its table with class name, message, method, field, class and interface
// tables, the identifiers of its interfaces and the interface wrappers.
//
// `TVMTWriter`, the writer of virtual method tables, reached through
// `vmt_writer_class` (`TVMTWriter_class`: `create_writer`, the hook
// `writes_vmts`): `write_vmts` (the module-level code generators made for the
// first class with interfaces, for its wrappers, and released at the end),
// called by `finish_unit_compilation` for the interface and implementation
// tables and by `compile_program` for its table when there were no errors;
// the walk `write_symtable_vmts` (records, routines' local and parameter
// tables, object types once each by `ds_vmt_written`, generics and forward
// declarations skipped); `write_vmt` (the layout record of
// `tobjectdef.vmt_layout_record_def` filled in field order, 2015052501 from
// the lookup, 2015071403: sizes, the parent through its indirect symbol, for
// classes the class name, message, method and field tables as internal data
// in `al_const`, type information and initialisation table marked used, the
// interface table and string message table typed by the system's
// "PINTERFACETABLE"/"PSTRINGMESSAGETABLE"; the entries; a nil terminator; the
// global symbol in `al_globals`, in a section named after it);
// `write_vmt_entries` (200611082, 200611083; "KZR_ABSTRACTERROR" with
// `alias_abstract_method` (the generated body calling "ABSTRACTERROR"; none
// when the helper has a "$" name no source reaches, as in the system unit
// held in memory), "KZR_EMPTYMETHOD" with `can_use_empty_method`,
// whole-program replacements, the routine's own name); the message search
// tree (`message_tree_node`, `collect_message_handlers`, 03145),
// `write_int_message_table`, `write_string_message_table`,
// `write_published_method_table`, `write_field_tables`
// ("$kzr_intern_classtable_" + classes - 1, "$kzr_intern_fieldinfo_" + name
// length; 200611032, 200611033); the interface operations are declared here
// and built in `vmtwriter_intf.cpp`.
//
// vmtwriter_intf.cpp: the interface half of `TVMTWriter`: the "IID" (GUID)
// and "IIDSTR" (identifier string, empty without one) data of each interface
// in `al_globals` (`write_interface_ids`, names from
// `interface_iid_name`/`interface_iidstr_name`); a class's interface table
// for VMT field 11 (`write_interface_table`: count and one "TINTERFACEENTRY"
// per implemented interface, fields chosen by name, an entry sharing
// another's method table taking its label, offsets or getter slot offsets or
// getter addresses by entry kind (200802162), references to another unit's
// identifiers recorded as external); one method table per owning entry
// (`write_interface_vtable`, the wrappers' addresses, or one zero pointer
// without a routine list); the wrapper routines in `al_procedures`
// (`write_interface_wrappers`, through
// `thlcgobj.emit_interface_method_wrapper`, their called slots recorded for
// whole-program optimisation, none without code generators) and their names
// (`wrapper_name`: class, interface, index and routine, over 100 characters
// cut with "$CRC" and the CRC-32 of the rest; upper case as every table
// symbol).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmbase.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class TAsmList;
class TImplementedInterface;
class TSymtable;
class tdef;
class tobjectdef;
class tprocdef;
class trecorddef;
class ttai_typedconstbuilder;

// One message handler in the search tree of a message table; an in-order
// walk gives the handlers in ascending key order.
struct message_tree_node {
  tprocdef* routine = nullptr;
  TAsmLabel* data_label = nullptr;  // the label of the message string
  message_tree_node* left = nullptr;
  message_tree_node* right = nullptr;
};

class TVMTWriter;

// The class record of the writers: the constructor and the class-level hook
// the walk asks.
struct TVMTWriter_class {
  const TClassInfo* info;
  TVMTWriter* (*create_writer)(tobjectdef* def);
  bool (*writes_vmts)();
};

class TVMTWriter : public TObject {
  QXC_CLASS(TVMTWriter, TObject)

  explicit TVMTWriter(tobjectdef* def);
  ~TVMTWriter() override;
  static TVMTWriter* create_writer(tobjectdef* def);
  // Whether tables are written at all; true in this class.
  static bool writes_vmts();

  // The entry of a module: the tables of the definitions of the table,
  // with the global code generators made for the interface wrappers.
  static void write_vmts(TSymtable* table, bool is_interface_table);
  // The walk over the definitions of the table.
  static void write_symtable_vmts(TSymtable* table, bool is_interface_table);

  // The table of the writer's definition, with its auxiliary tables.
  void write_vmt();
  // The code pointers of the virtual methods in slot order.
  void write_vmt_entries(ttai_typedconstbuilder* builder);
  // Gives an abstract method a body that calls the abstract-call error.
  virtual void alias_abstract_method(TAsmList* list, tprocdef* routine);
  // An empty routine whose parameters all travel in registers.
  bool can_use_empty_method(tprocdef* routine);

  // ---- message, published-method, field and class tables
  //
  // Each writes its table as internal data of the table's builder and
  // gives back the label the table's field points to, nil when there is
  // no table.
  TAsmLabel* write_string_message_table(ttai_typedconstbuilder* vmt_builder);
  TAsmLabel* write_int_message_table(ttai_typedconstbuilder* vmt_builder);
  TAsmLabel* write_published_method_table(ttai_typedconstbuilder* vmt_builder);
  TAsmLabel* write_field_tables(ttai_typedconstbuilder* vmt_builder);
  // The class-name short string.
  TAsmLabel* write_class_name(ttai_typedconstbuilder* vmt_builder);
  // Fills message_root with the handlers of one kind of the class's own
  // member table (03145 for a duplicate key); the number inserted.
  std::int32_t collect_message_handlers(bool string_messages);
  void free_message_tree(message_tree_node* node);
  // The record of a collected message table: the count, then per handler in
  // key order its key (written by write_key) and its code address; the tree
  // is freed after it.
  using tmessagekeywriter = void (*)(ttai_typedconstbuilder* builder, message_tree_node* node);
  TAsmLabel* write_message_table_record(ttai_typedconstbuilder* vmt_builder, trecorddef* table_def, tdef* array_def,
                                        tdef* entry_def, std::int32_t count, tmessagekeywriter write_key);

  // ---- interface identifiers, tables and wrappers (vmtwriter_intf.cpp)
  //
  // The interface table that field 11 points to, with the method table of
  // every entry that owns one (their labels in interface_labels).
  TAsmLabel* write_interface_table(ttai_typedconstbuilder* vmt_builder);
  // The method table of one entry, under a new label.
  void write_interface_vtable(ttai_typedconstbuilder* vmt_builder, TImplementedInterface* entry,
                              TAsmLabel*& label);
  // One TINTERFACEENTRY record of the table.
  void write_interface_entry(ttai_typedconstbuilder* builder, TImplementedInterface* entry,
                             TAsmLabel* vtable_label);
  // The IID and IIDSTR data of the writer's interface, into al_globals.
  void write_interface_ids();
  // The wrapper routines of a class's interfaces, into al_procedures.
  static void write_interface_wrappers(tobjectdef* def);
  // The assembler name of the wrapper of the routine at index of the entry.
  static shortstring wrapper_name(tobjectdef* def, TImplementedInterface* entry, tprocdef* routine,
                                  std::int32_t index);
  // The assembler names of an interface's GUID and identifier string.
  static shortstring interface_iid_name(tobjectdef* intf);
  static shortstring interface_iidstr_name(tobjectdef* intf);

  tobjectdef* def;
  message_tree_node* message_root = nullptr;
  // One data label per entry of the class's implemented-interface list.
  std::vector<TAsmLabel*> interface_labels;
};

extern const TVMTWriter_class TVMTWriter_record;
// The writer class the walk creates writers through.
extern const TVMTWriter_class* vmt_writer_class;

}  // namespace qxc
