// The generators of code and data that no source text spells out: the
// class methods of `tnodeutils`, called through `nodeutils_class`.
//
// `tnodeutils` and its class record `tnodeutils_class` (`nodeutils_class`):
// the generators of implicit code, entry stubs, static storage and the data
// tables; `tinitfinalentry`, `add_variable_initialisations`,
// `add_variable_finalisations`, `write_program_initfinal_table`; the
// program's tables list the units in the order their loading finished (the
// program's list of used units).
#pragma once

#include <cstdint>
#include <string>

#include "driver/pasbase.h"
#include "driver/shortstr.h"
#include "symbols/symconst.h"
#include "symbols/symtype.h"

namespace qxc {

class TAsmList;
class TKZList;
class TLinkedList;
class tabstractvarsym;
class tmodule;
class tnode;
class tprocdef;
class tprocsym;
class tstatementnode;
class tstaticvarsym;

// Never instantiated: its operations are the class methods in the class
// record, so that a back end could install a record of its own.
class tnodeutils : public TObject {
  QXC_CLASS(tnodeutils, TObject)

 public:
  // The class methods of the record `tnodeutils_record`, in slot order.
  // Generated statements and routines (ngenutil.cpp).
  static tnode* make_constructor_fail_code();
  static tnode* make_initialize_node(tnode* node, bool flag);
  static tnode* make_finalize_node(tnode* node);
  static void add_class_constructor_calls(tmodule* module, tproctypeoption kind, tstatementnode*& cursor);
  static bool force_unit_init();
  static bool force_unit_final();
  static tnode* wrap_routine_code(tprocdef* routine, tnode* body);
  static void trash_variable(tstatementnode*& cursor, tabstractvarsym* symbol, tnode* destination);
  static bool trashing_enabled_for(tprocdef* routine);
  static bool symbol_needs_trashing(tabstractvarsym* symbol);
  static void add_assignment(tstatementnode*& cursor, tnode* destination, tnode* source);
  static void add_fill_memory_call(tstatementnode*& cursor, tnode* destination, tnode* size, std::uint64_t pattern);
  // Static variables and generated data tables (ngenutil_tables.cpp).
  static void emit_static_variable_storage(TAsmList* list, tstaticvarsym* symbol, asizeint size,
                                           std::int32_t alignment);
  static void allocate_static_variable(tstaticvarsym* symbol);
  // Generated statements and routines (ngenutil.cpp).
  static tprocdef* create_entry_stub_routine(const std::string& assembler_name, tproctypeoption kind,
                                             tprocsym* routine_symbol);
  // Static variables and generated data tables (ngenutil_tables.cpp).
  static void write_unit_item_table(const std::string& prefix, TLinkedList* items, std::uint32_t module_flag);
  static void write_program_unit_tables(const std::string& prefix, const std::string& table_name,
                                        std::uint32_t module_flag);
  static void write_initfinal_table(TKZList* entries);
  static void write_threadvar_tables();
  static void write_unit_threadvar_list();
  static void write_wideinit_tables();
  static void write_unit_wideinit_list();
  static void write_unit_resstrinit_list();
  static void write_resstrinit_tables();
  static void write_resourcestring_tables();
  static void write_resource_symbols(bool has_resources);
  static void write_identification_string();
  // Generated statements and routines (ngenutil.cpp).
  static void program_end_hook();
  static void add_entry_stub_parameters(tprocdef* stub);
};

// The kind argument of `add_class_constructor_calls`: `potype_class_constructor`
// or `potype_class_destructor`.
using tstructinifinipotype = tproctypeoption;

// One unit's entry of the INITFINAL table, made while the table is written.
struct tinitfinalentry {
  shortstring init_name;   // empty when the unit has no initialisation
  shortstring final_name;  // empty when the unit has no finalisation
  tprocdef* init_routine = nullptr;
  tprocdef* final_routine = nullptr;
  tmodule* module = nullptr;
};

// The class methods of `tnodeutils`, in their slot order.  An operation
// that calls another calls it through `nodeutils_class`.  Statements are
// appended through a statement-list cursor (`chain_statement`).
struct tnodeutils_class {
  const TClassInfo* info;
  // The statements run when a constructor of the current structured type fails.
  tnode* (*make_constructor_fail_code)();
  // Consume the node; the flag is ignored.
  tnode* (*make_initialize_node)(tnode* node, bool flag);
  tnode* (*make_finalize_node)(tnode* node);
  void (*add_class_constructor_calls)(tmodule* module, tstructinifinipotype kind, tstatementnode*& cursor);
  // Whether an initialisation (finalisation) routine is generated even
  // without code.
  bool (*force_unit_init)();
  bool (*force_unit_final)();
  tnode* (*wrap_routine_code)(tprocdef* routine, tnode* body);
  void (*trash_variable)(tstatementnode*& cursor, tabstractvarsym* symbol, tnode* destination);
  bool (*trashing_enabled_for)(tprocdef* routine);
  bool (*symbol_needs_trashing)(tabstractvarsym* symbol);
  void (*add_assignment)(tstatementnode*& cursor, tnode* destination, tnode* source);
  void (*add_fill_memory_call)(tstatementnode*& cursor, tnode* destination, tnode* size, std::uint64_t pattern);
  void (*emit_static_variable_storage)(TAsmList* list, tstaticvarsym* symbol, asizeint size, std::int32_t alignment);
  void (*allocate_static_variable)(tstaticvarsym* symbol);
  tprocdef* (*create_entry_stub_routine)(const std::string& assembler_name, tproctypeoption kind,
                                         tprocsym* routine_symbol);
  void (*write_unit_item_table)(const std::string& prefix, TLinkedList* items, std::uint32_t module_flag);
  void (*write_program_unit_tables)(const std::string& prefix, const std::string& table_name,
                                    std::uint32_t module_flag);
  // The entries are `tinitfinalentry` records.
  void (*write_initfinal_table)(TKZList* entries);
  void (*write_threadvar_tables)();
  void (*write_unit_threadvar_list)();
  void (*write_wideinit_tables)();
  void (*write_unit_wideinit_list)();
  void (*write_unit_resstrinit_list)();
  void (*write_resstrinit_tables)();
  void (*write_resourcestring_tables)();
  void (*write_resource_symbols)(bool has_resources);
  void (*write_identification_string)();
  void (*program_end_hook)();
  void (*add_entry_stub_parameters)(tprocdef* stub);
};

// The record of `tnodeutils` itself; `nodeutils_class` points at it unless
// a back end installs its own.
extern const tnodeutils_class tnodeutils_record;
extern const tnodeutils_class* nodeutils_class;

// Installed by the parser: inserts the hidden result parameter of a routine
// whose result the parameter manager returns through one.  An entry stub
// that needs one while it is nil is internal error 2026122803.
using tresultparameterinsertion = void (*)(tprocdef* routine);
extern tresultparameterinsertion insert_result_parameter_hook;

// The initialisation and finalisation of the managed variables of the
// routine being compiled (of the unit, for its initialisation and
// finalisation routines).
void add_variable_initialisations(const tnodeutils_class* cls, tprocdef* routine, tstatementnode*& cursor);
void add_variable_finalisations(const tnodeutils_class* cls, tprocdef* routine, tstatementnode*& cursor);
// The INITFINAL table of a program or library.
void write_program_initfinal_table(const tnodeutils_class* cls);

// The method of a class type that a constructor's or destructor's generated
// code calls (NEWINSTANCE, FREEINSTANCE, ...), by its upper-case name.  The
// built-in system unit's root class declares none of them: without one the
// compilation stops with a fatal message; internal error `error_number`
// when the name is there and is no routine.
tprocsym* class_instance_method(tdef* structure, const char* name, std::int32_t error_number);

}  // namespace qxc
