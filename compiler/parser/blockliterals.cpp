// Block literals: the literal, descriptor and invoke routine of a routine
// passed as a block, the flags, generated names and constant texts.
#include "parser/blockliterals.h"

#include <cstdio>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/paramgr.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "nodes/nbas.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/objcnodes.h"
#include "nodes/passdriver.h"
#include "parser/innersource.h"
#include "parser/pparautl.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Upper-case hexadecimal, filled with zeros to at least width digits; a longer number is not cut.
// 42 gives "2A" with width 1 and "0000002A" with width 8. A 32-bit value needs at most 8 digits,
// so the buffer holds both widths used here.
std::string hex_text(std::uint32_t value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", width, value);
  return buffer;
}

}  // namespace

// The signature flag is set in every case, because block_descriptor_text writes a signature into
// each descriptor.
std::uint32_t block_literal_flags(bool plain_routine, bool hidden_result) {
  std::uint32_t flags = block_has_signature;
  if (hidden_result) flags |= block_uses_hidden_result;
  if (plain_routine) flags |= block_is_global;
  return flags;
}

// Asks about the invoke routine, not the routine it wraps: the hidden result depends on the
// calling convention, which block_invoke_routine_for has changed to cdecl by then. Without a
// parameter manager the result counts as not hidden.
std::uint32_t block_literal_flags(tprocdef* invoke, bool plain_routine) {
  const bool hidden_result =
      paramanager != nullptr && paramanager->returns_result_in_hidden_parameter(invoke->result_def, invoke);
  return block_literal_flags(plain_routine, hidden_result);
}

// Routine "foo" with index 42 in module 3 gives "__KZR_BLOCK_INVOKE_FOO_3_2A". The name is also
// the key under which block_invoke_routine_for finds the routine again, so equal arguments must
// give equal text.
std::string block_invoke_routine_name(const std::string& routine_name, std::int32_t module_number,
                                      std::int32_t definition_index) {
  // The cut keeps the generated name short. Two routines that share their first 60 characters
  // still differ in the definition index at the end.
  std::string name = routine_name.substr(0, 60);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return "__KZR_BLOCK_INVOKE_" + name + "_" + std::to_string(module_number) + "_" +
         hex_text(static_cast<std::uint32_t>(definition_index), 1);
}

// The index is that of the invoke routine, in eight digits: 42 gives
// "__KZR_BLOCK_DESCRIPTOR_SIMPLE_0000002A".
std::string block_descriptor_name(std::int32_t invoke_definition_index) {
  return "__KZR_BLOCK_DESCRIPTOR_SIMPLE_" + hex_text(static_cast<std::uint32_t>(invoke_definition_index), 8);
}

std::string global_block_literal_name(const std::string& invoke_name) { return "block_literal_for_" + invoke_name; }

// Pascal source for a record constant, read by parse_typed_constant_text; the field names must
// match the descriptor type of the runtime unit. literal_size is the size in bytes of the whole
// literal, not of the descriptor.
std::string block_descriptor_text(std::int64_t literal_size, const std::string& signature) {
  return "(reserved: 0; Block_size: " + std::to_string(literal_size) + "; signature: '" + signature + "');";
}

// The outer brackets are the literal record and the inner ones its field base. The names after @
// are looked up when the text is parsed, so the invoke routine and the descriptor must exist
// before that.
std::string global_block_literal_text(const std::string& isa_name, std::uint32_t flags,
                                      const std::string& invoke_name, const std::string& descriptor_name) {
  return "(base: (isa        : @" + isa_name + "; flags     : " + std::to_string(flags) + "; reserved  : 0" +
         "; invoke    : @" + invoke_name + "; descriptor: @" + descriptor_name + "));";
}

// ---------------------------------------------------------------------------
// The literal, its descriptor and its invoke routine.

namespace {

const char* const block_runtime_unit = "BLOCKRTL";
// Routines deeper than this are nested in another routine.
constexpr std::uint8_t block_routine_level_limit = 2;

// The null test comes first because a plain routine has no owner_struct to ask about.
bool block_owner_is_objc(tprocdef* routine) {
  return routine->owner_struct != nullptr && is_objc_class_or_protocol_type(routine->owner_struct);
}

// A plain routine's block needs no object: its literal is a constant.
bool block_of_plain_routine(tprocdef* routine) { return routine->owner_struct == nullptr; }

tdef* block_runtime_type(const char* name) {
  ttypesym* sym = find_type_in_unit(shortstring(block_runtime_unit), shortstring(name), true);
  // A missing type is fatal in the lookup.
  if (sym == nullptr) report_internal_error(2027011280);
  return sym->type_def;
}

// Searches and insertions both go through this table, which is what lets a later request in the
// same module find a symbol made earlier.
TSymtable* block_home_table() {
  if (active_module == nullptr || active_module->implementation_symtable == nullptr) report_internal_error(2027011281);
  return active_module->implementation_symtable;
}

// Null when the module has no such symbol, which tells the callers to create it. The name is
// upper-cased for the search, so the lower-case "block_literal_for_" names are found too.
TSymEntry* block_symbol_named(const std::string& name) {
  return block_home_table()->find_plain(upcase_shortstring(shortstring(name)));
}

// The definition's index in its module, a provisional one until the module
// registers it.
std::int32_t block_definition_index(tstoreddef* def) {
  // Reads the hexadecimal text back into a number, so "0000002A" gives 42, which the name
  // functions then format in their own widths.
  return static_cast<std::int32_t>(std::stoul(def->index_as_hex().str(), nullptr, 16));
}

// The symbol enters the module's table first, then its value is parsed and the data goes to the
// typed constants list. Without assembler data the list passed on is null.
tstaticvarsym* new_block_constant(const std::string& name, tdef* type, const std::string& value_text) {
  tstaticvarsym* sym = tstaticvarsymclass->construct(shortstring(name), vs_value, type, tvaroptions());
  sym->options.include(sp_internal);
  block_home_table()->insert_symbol(sym, true);
  TAsmList* list = current_asmdata != nullptr ? current_asmdata->lists[al_typedconsts] : nullptr;
  parse_typed_constant_text(list, value_text, sym);
  return sym;
}

// The kind test is what makes the cast to a field valid; a name that is missing or is not a field
// stops with an internal error.
tfieldvarsym* block_field(tdef* record, const char* name) {
  tsym* sym = lookup_structure_member(record, shortstring(name));
  if (sym == nullptr || sym->sym_kind != fieldvarsym) report_internal_error(2027011282);
  return static_cast<tfieldvarsym*>(sym);
}

tnode* address_of_symbol(tsym* sym) {
  return addrnode_class->create_internal_address_of(loadnode_class->create_load(sym, sym->owner));
}

}  // namespace

// A procedural variable type gets the common base, a plain routine at level 2 or less the static
// literal, and a method the one that also stores a routine value. Nested routines and methods of
// Objective-C types stop with an internal error.
tdef* block_literal_base_type(tabstractprocdef* def) {
  if (def->def_kind == procvardef) return block_runtime_type("KZR_BLOCK_LITERAL_BASE");
  auto* routine = static_cast<tprocdef*>(def);
  if (block_of_plain_routine(routine) && routine->parameter_table->level <= block_routine_level_limit)
    return block_runtime_type("KZR_BLOCK_LITERAL_STATIC");
  // Reached by methods and by plain routines that are nested: a plain routine at level 3 fails the
  // test above and ends here.
  if (routine->parameter_table->level > block_routine_level_limit || block_owner_is_objc(routine))
    report_internal_error(2014071304);
  return block_runtime_type("KZR_BLOCK_LITERAL_COMPLEX_PROCVAR");
}

// The choice must agree with where the literal lives: the global symbol for a constant, the stack
// symbol for a temporary. The kind is only tested after a successful lookup, when sym is set.
tstaticvarsym* block_isa_symbol(bool plain_routine) {
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  const char* name = plain_routine ? "_NSCONCRETEGLOBALBLOCK" : "_NSCONCRETESTACKBLOCK";
  if (!lookup_symbol_in_named_unit(shortstring(block_runtime_unit), shortstring(name), sym, table) ||
      sym->sym_kind != staticvarsym)
    report_internal_error(2014071501);
  return static_cast<tstaticvarsym*>(sym);
}

// One descriptor per invoke routine: the name comes from that routine's index, and a second
// request returns the existing symbol. literal_size is used only when the descriptor is made.
tstaticvarsym* block_descriptor_for(tprocdef* invoke, std::int64_t literal_size) {
  const std::string name = block_descriptor_name(block_definition_index(invoke));
  if (TSymEntry* existing = block_symbol_named(name)) {
    if (static_cast<tsym*>(existing)->sym_kind != staticvarsym) report_internal_error(2014071402);
    return static_cast<tstaticvarsym*>(existing);
  }
  // Encoded from the invoke routine, since that is the one a caller of the block reaches.
  std::string signature;
  encode_objc_method_signature(signature, invoke);
  return new_block_constant(name, block_runtime_type("KZR_BLOCK_DESCRIPTOR_SIMPLE"),
                            block_descriptor_text(literal_size, signature));
}

// Makes the cdecl routine whose address the literal carries, or returns the one made earlier for
// the same routine. Only its declaration is built here; synthetic_kind and the body target tell
// how the body is generated later.
tprocdef* block_invoke_routine_for(tprocdef* routine, tdef* procvar_type) {
  const std::string name = block_invoke_routine_name(routine->routine_symbol->lookup_name().str(),
                                                     active_module->module_number,
                                                     block_definition_index(routine));
  if (TSymEntry* existing = block_symbol_named(name)) {
    auto* sym = static_cast<tsym*>(existing);
    // A generated name stands for exactly one routine, so item 0 below is the one wanted; several
    // overloads would make that choice ambiguous.
    if (sym->sym_kind != procsym || static_cast<tprocsym*>(sym)->overloads->item_count() != 1)
      report_internal_error(2014071503);
    return static_cast<tprocdef*>(static_cast<tprocsym*>(sym)->overloads->item_at(0));
  }
  auto* invoke = static_cast<tprocdef*>(routine->copy_signature_as(procdef, pc_bareproc, shortstring()));
  invoke->calling_convention = pocall_cdecl;
  invoke->routine_options.include(po_hascallingconvention);
  invoke->routine_options.include(po_is_block);
  insert_self_and_vmt_parameters(invoke);
  insert_result_parameter(invoke);
  // Enters the copy in the module's table under the generated name, where the search above finds
  // it next time. The lines below need its routine_symbol.
  finish_copied_routine(invoke, shortstring(name), block_home_table(), nullptr);
  invoke->routine_symbol->options.include(sp_internal);
  invoke->set_forward_declared(true);
  invoke->set_generated_body_target(routine->routine_symbol);
  if (block_of_plain_routine(routine)) {
    // A plain routine needs no data from the literal, so the body simply passes the call on to it.
    invoke->synthetic_kind = tsk_callthrough;
  } else {
    // The body calls the routine value of the literal through this type.
    invoke->local_table->insert_symbol(ttypesymclass->construct(shortstring("__KZR_BLOCK_INVOKE_PV_TYPE"), procvar_type),
                                       true);
    invoke->synthetic_kind = tsk_block_invoke_procvar;
  }
  return invoke;
}

// One constant per invoke routine, shared by every use of that routine as a block. The type, isa,
// flags and descriptor matter only on the first request.
tstaticvarsym* global_block_literal_for(tprocdef* invoke, tdef* literal_type, tstaticvarsym* isa,
                                        std::uint32_t flags, tstaticvarsym* descriptor) {
  const std::string invoke_name = invoke->routine_symbol->source_name().str();
  const std::string name = global_block_literal_name(invoke_name);
  if (TSymEntry* existing = block_symbol_named(name)) {
    if (static_cast<tsym*>(existing)->sym_kind != staticvarsym) report_internal_error(2014071506);
    return static_cast<tstaticvarsym*>(existing);
  }
  return new_block_constant(name, literal_type,
                            global_block_literal_text(isa->source_name().str(), flags, invoke_name,
                                                      descriptor->source_name().str()));
}

// Builds a statement block that creates a temporary literal, fills its base fields and its routine
// value, and ends with the temporary's address, which is the value of the whole. It takes over
// routine_value, which becomes part of the tree.
tnode* build_stack_block_literal(tdef* literal_type, tstaticvarsym* isa, std::uint32_t flags, tprocdef* invoke,
                                 tstaticvarsym* descriptor, tnode* routine_value) {
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  // Persistent, because the address handed out at the end refers to this temporary after the
  // statements that fill it.
  ttempcreatenode* temp = tempcreatenode_class->create_temp(literal_type, literal_type->byte_size(), tt_persistent, false);
  chain_statement(cursor, temp);
  tfieldvarsym* base_field = block_field(literal_type, "BASE");
  tdef* base_type = base_field->var_def;
  // Appends the assignment temp.BASE.name := value. Each call makes its own reference to the
  // temporary, since a node can stand in only one place of the tree.
  auto set_base = [&](const char* name, tnode* value) {
    tnode* base = subscriptnode_class->create_field_access(base_field, temprefnode_class->create_temp_ref(temp));
    tnode* field = subscriptnode_class->create_field_access(block_field(base_type, name), base);
    chain_statement(cursor, assignmentnode_class->create_internal_assignment(field, value));
  };
  set_base("ISA", address_of_symbol(isa));
  // The field is a signed longint, so the flags keep their bit pattern and not their unsigned
  // value: 0x80000000 is stored as -2147483648.
  set_base("FLAGS", ordconstnode_class->create_ordinal_constant(
                        constexprint_from_int64(static_cast<std::int32_t>(flags)), longint_type, false));
  set_base("RESERVED", ordconstnode_class->create_ordinal_constant(constexprint_from_int64(0), longint_type, false));
  tnode* invoke_value = typeconvnode_class->create_proc_to_procvar(
      loadnode_class->create_load_of_routine(invoke->routine_symbol, invoke, invoke->routine_symbol->owner));
  // The routine's address, not a call of it.
  ttypeconvnode* invoke_address = typeconvnode_class->create_internal_conversion(invoke_value, void_pointer_type);
  invoke_address->flags.include(nf_load_procvar);
  set_base("INVOKE", invoke_address);
  set_base("DESCRIPTOR", address_of_symbol(descriptor));
  // The field holds the routine value whatever its signature: it is written
  // as the value's type.
  tnode* pv = subscriptnode_class->create_field_access(block_field(literal_type, "PV"),
                                                       temprefnode_class->create_temp_ref(temp));
  // A value without a type yet leaves the field access as it is.
  if (routine_value->resultdef != nullptr)
    pv = typeconvnode_class->create_internal_conversion(pv, routine_value->resultdef);
  chain_statement(cursor, assignmentnode_class->create_internal_assignment(pv, routine_value));
  chain_statement(cursor, addrnode_class->create_internal_address_of(temprefnode_class->create_temp_ref(temp)));
  tnode* result = block;
  // The check works on the variable result, and that variable is returned, so a node the check
  // puts in place of block is the one the caller gets.
  check_types_in_place(result);
  return result;
}

// Turns a loaded routine into the address of a block literal: a module constant for a plain
// routine, a filled temporary for a method. routine_load is only copied and stays with the caller;
// the returned node has its types checked.
tnode* create_block_literal(tnode* routine_load) {
  tdef* type = routine_load->resultdef;
  if (type == nullptr || type->def_kind != procdef) report_internal_error(2014071401);
  auto* routine = static_cast<tprocdef*>(type);
  // Tested before the symbol table stack and the scanner are touched, so nothing has to be undone
  // here.
  if (routine->parameter_table->level > block_routine_level_limit || block_owner_is_objc(routine))
    report_internal_error(2014071401);
  const bool plain = block_of_plain_routine(routine);
  const tfileposinfo position = current_file_position;
  // What is made goes into the module's own table.
  TSymtable* home = block_home_table();
  // From here each way out must restore the scanner and then pop this table, as both the handler
  // and the normal end do.
  symtable_stack->push_table(home);
  tsavedscannerstate saved;
  tnode* converted = nullptr;
  tnode* result = nullptr;
  try {
    replace_scanner(shortstring("block literal creation"), saved);
    // Converted first, because the type of this conversion is the procedural type that the invoke
    // routine and the stored value use.
    converted = typeconvnode_class->create_proc_to_procvar(copy_node_tree(routine_load));
    check_types_in_place(converted);
    tdef* procvar_type = converted->resultdef;
    tdef* literal_type = block_literal_base_type(routine);
    // The order matters: the descriptor takes its name and signature from the invoke routine, and
    // the flags depend on its calling convention.
    tprocdef* invoke = block_invoke_routine_for(routine, procvar_type);
    tstaticvarsym* descriptor = block_descriptor_for(invoke, literal_type->byte_size());
    tstaticvarsym* isa = block_isa_symbol(plain);
    const std::uint32_t flags = block_literal_flags(invoke, plain);
    // The nodes belong to the conversion, not to the generated texts.
    current_file_position = position;
    // Two uses of a plain routine give the address of the same constant. A method's literal holds
    // the object as well, so each use builds its own.
    if (plain) {
      result = address_of_symbol(global_block_literal_for(invoke, literal_type, isa, flags, descriptor));
      check_types_in_place(result);
    } else {
      // Works on a copy, because the new tree keeps its nodes while converted is deleted below.
      tnode* value = typeconvnode_class->create_internal_conversion(copy_node_tree(converted), procvar_type);
      check_types_in_place(value);
      result = build_stack_block_literal(literal_type, isa, flags, invoke, descriptor, value);
    }
  } catch (...) {
    // Still null when the failure came before the conversion; deleting null does nothing. The
    // exception goes on to the caller once scanner and table stack are as they were.
    delete converted;
    restore_scanner(saved);
    symtable_stack->pop_table(home);
    throw;
  }
  delete converted;
  restore_scanner(saved);
  symtable_stack->pop_table(home);
  return result;
}

}  // namespace qxc
