// The node-tree builder of typed constants: every value becomes an
// assignment to its element or field of the initialised variable.
#include <string>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "metadata/ngtcon.h"
#include "nodes/nbas.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "parser/parsetokens.h"
#include "parser/pexpr.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Turns an initialiser into a block of assignments, one for each value that is read. The pending
// target sits in `destination`: it starts as a load of the whole variable, arrays and fields
// narrow it to an index or field access on a copy, and `assign_value` uses it up. Reading starts
// at `read_constant`, and the shared reader calls back into the methods here by type.
// `take_statements` then hands the finished block over, so it belongs after the reading.
tnodetreetypedconstbuilder::tnodetreetypedconstbuilder(tstaticvarsym* symbol, tnode* first_statements)
    : tparsedtypedconstbuilder(symbol) {
  destination = loadnode_class->create_load(symbol, symbol->owner);
  block = create_internal_block(statements);
  if (first_statements != nullptr) chain_statement(statements, first_statements);
}

tnodetreetypedconstbuilder::~tnodetreetypedconstbuilder() {
  // Both pointers are cleared when their trees are handed on, so this frees only what was never
  // assigned or taken, for example after an exception in the middle of a value.
  delete destination;
  delete block;
}

void tnodetreetypedconstbuilder::read_constant() { read_value(sym->var_def); }

tnode* tnodetreetypedconstbuilder::take_statements() {
  tnode* taken = block;
  block = nullptr;
  statements = nullptr;
  return taken;
}

// Moves both trees into the new assignment and clears both slots, so neither the destructor nor
// the caller frees them again. A second value without a new destination stops with the internal
// error.
void tnodetreetypedconstbuilder::assign_value(tnode*& node) {
  if (destination == nullptr) report_internal_error(2027010761);
  tnode* assignment = assignmentnode_class->create_assignment(destination, node);
  destination = nullptr;
  node = nullptr;
  chain_statement(statements, assignment);
}

void tnodetreetypedconstbuilder::emit_ordinal_constant(tdef*, tnode*& node) { assign_value(node); }
void tnodetreetypedconstbuilder::emit_float_constant(tdef*, tnode*& node) { assign_value(node); }
void tnodetreetypedconstbuilder::emit_classref_constant(tdef*, tnode*& node) { assign_value(node); }
void tnodetreetypedconstbuilder::emit_pointer_constant(tdef*, tnode*& node) { assign_value(node); }
void tnodetreetypedconstbuilder::emit_set_constant(tdef*, tnode*& node) { assign_value(node); }
void tnodetreetypedconstbuilder::emit_enum_constant(tdef*, tnode*& node) { assign_value(node); }
void tnodetreetypedconstbuilder::emit_string_constant(tdef*, tnode*& node) { assign_value(node); }

void tnodetreetypedconstbuilder::read_array_constant(tarraydef* def) {
  if (is_dynamic_array_type(def)) {
    consume_expected_token(_NIL);
    tnode* nil = nilnode_class->create_nil();
    assign_value(nil);
    return;
  }
  if (current_token == _LKLAMMER) {
    consume_expected_token(_LKLAMMER);
    // The array's own access is set aside here, and each element is addressed through a copy of
    // it. Clearing `destination` leaves this tree with one owner while the elements are read.
    tnode* whole = destination;
    destination = nullptr;
    try {
      for (asizeint i = def->low_range; i <= def->high_range; ++i) {
        tnode* index = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(i), def->range_def, false);
        destination = vecnode_class->create_index(whole->copy_node(), index);
        read_value(def->element_def);
        // A scalar element has already used up its destination, but a record element puts it back
        // for further fields, so whatever is left must be freed before the next index.
        delete destination;
        destination = nullptr;
        // Leaving before the increment means no comma is expected after the last element and `i`
        // never steps past `high_range`.
        if (i == def->high_range) break;
        if (current_token == _RKLAMMER) {
          // The count is of the elements still to come: with bounds 0..4 and ")" after element 2,
          // it is 4 - 2 = 2.
          emit_message1(parser_e_expected_another_array_elements, std::to_string(def->high_range - i));
          break;
        }
        consume_expected_token(_COMMA);
      }
    } catch (...) {
      delete whole;
      throw;
    }
    delete whole;
    consume_expected_token(_RKLAMMER);
    return;
  }
  // Without a "(", a character array takes one expression, assigned to the array as a whole and
  // not element by element.
  if (is_any_char_type(def->element_def)) {
    tnode* node = parse_typed_expression(texprflags{});
    assign_value(node);
    return;
  }
  consume_expected_token(_LKLAMMER);
}

void tnodetreetypedconstbuilder::read_procvar_constant(tprocvardef*) {
  tnode* node = parse_typed_expression(texprflags{});
  assign_value(node);
}

void tnodetreetypedconstbuilder::read_field_value(tabstractrecorddef*, tfieldvarsym* field) {
  tnode* whole = destination;
  destination = subscriptnode_class->create_field_access(field, whole->copy_node());
  try {
    read_value(field->var_def);
  } catch (...) {
    delete whole;
    throw;
  }
  // Unlike an array, a structure needs its own access again for the next field, so `whole` goes
  // back into `destination` after the field's leftover is freed.
  delete destination;
  destination = whole;
}

void tnodetreetypedconstbuilder::emit_guid_value(trecorddef*, tnode*& node) {
  if (node->nodetype == guidconstn) {
    // A GUID constant is assigned as its text form. The original node is not taken over on this
    // path, so its slot stays set for the caller.
    const shortstring text = format_guid(static_cast<tguidconstnode*>(node)->value);
    tnode* string = stringconstnode_class->create_from_shortstring(text);
    assign_value(string);
    return;
  }
  if (node->nodetype != stringconstn) {
    if (node->nodetype != errorn) emit_message(parser_e_illegal_expression);
    return;
  }
  assign_value(node);
}

void tnodetreetypedconstbuilder::read_record_constant(trecorddef* def) {
  if (def == guid_record_type && read_guid_value(def)) return;
  read_structure_fields(def, false);
}

void tnodetreetypedconstbuilder::read_object_constant(tobjectdef* def) {
  if (def->uses_bit_packing()) {
    emit_message(type_e_constant_packed_records_objects);
    skip_tokens_until(_SEMICOLON);
    return;
  }
  // Types other than old-style objects accept only nil here. The error paths skip to the semicolon
  // so that parsing resumes behind the initialiser.
  if (!is_old_object_type(def)) {
    if (current_token == _NIL) {
      consume_expected_token(_NIL);
      tnode* nil = nilnode_class->create_nil();
      assign_value(nil);
      return;
    }
    emit_message(parser_e_typed_constants_classes_interfaces);
    skip_tokens_until(_SEMICOLON);
    return;
  }
  if (current_settings.mode_switches.contains(m_kzr) && def->vmt_field != nullptr) {
    emit_message(parser_e_constants_objects_containing_vmt);
    skip_tokens_until(_SEMICOLON);
    return;
  }
  read_structure_fields(def, true);
}

}  // namespace qxc
