// The writer of virtual method tables: for every class-like type of a module
// its table with class name, message, method, field, class and interface
// tables, the identifiers of its interfaces and the interface wrappers.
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
