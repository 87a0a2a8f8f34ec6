// With, try, raise and asm statements and the bodies of routines declared
// `assembler`.
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/nflw.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "parser/parsestatement.h"
#include "parser/parsetokens.h"
#include "parser/pexpr.h"
#include "parser/psub.h"
#include "parser/ptype.h"
#include "scanner/scanner.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// ---------------------------------------------------------------------------
// With.

// A load of a variable that the with statement may use in place: one of the
// current routine's locals or parameters, or a global or static variable,
// reached through equal-type conversions and constant indices.
bool with_expression_used_directly(tnode* expression) {
  // Peels the designator from the outside in: each round strips neutral conversions, then one
  // constant index. For `a[2][5]` two rounds lead to the load of `a`; `a[i]` stops at the index
  // node and fails the test below, since `i` could change while the with statement runs.
  tnode* n = expression;
  for (;;) {
    n = skip_neutral_type_conversions(n);
    if (n->nodetype == vecn && static_cast<tvecnode*>(n)->right != nullptr &&
        static_cast<tvecnode*>(n)->right->nodetype == ordconstn) {
      n = static_cast<tvecnode*>(n)->left;
      continue;
    }
    break;
  }
  // What remains must be a plain load. A field, a dereference or a call ends here with false and
  // goes through a with-temp.
  if (n->nodetype != loadn) return false;
  auto* load = static_cast<tloadnode*>(n);
  if (load->symbol == nullptr) return false;
  switch (load->symbol->sym_kind) {
    case staticvarsym:
    case localvarsym:
    case paravarsym:
      break;
    default:
      return false;
  }
  // The table the symbol was found in takes precedence; the owner serves when the load recorded
  // none.
  TSymtable* table = load->found_in_table != nullptr ? load->found_in_table : load->symbol->owner;
  if (table == nullptr) return false;
  switch (table->table_kind) {
    case globalsymtable:
    case staticsymtable:
      return true;
    case localsymtable:
    case parasymtable: {
      // Being a local or parameter is not enough: the table must be one of the current routine's
      // own two. A variable of an enclosing routine fails the comparison and gets a with-temp.
      if (current_procinfo == nullptr || current_procinfo->procdef == nullptr) return false;
      tprocdef* routine = current_procinfo->procdef;
      return table == routine->local_table || table == routine->parameter_table;
    }
    default:
      return false;
  }
}

// The with tables of one with expression, in the order they were pushed,
// and the symbol lists made for tables without a structure.
struct twithtables {
  std::vector<twithsymtable*> tables;
  // Owned by this struct, unlike the symbol lists borrowed from a structure's member table;
  // `pop_with_tables` deletes them.
  std::vector<TKZHashObjectList*> own_lists;
};

// Makes one scope level for a with expression and puts it on the symbol stack. The table takes its
// own copy of `reference`, so the caller still owns the original and deletes it once the tables
// are popped.
void push_with_table(twithtables& pushed, tdef* structure, const tnode* reference) {
  TKZHashObjectList* symbols = nullptr;
  if (structure != nullptr && (structure->def_kind == recorddef || structure->def_kind == objectdef) &&
      static_cast<tabstractrecorddef*>(structure)->member_table != nullptr) {
    // The list is borrowed from the structure, so lookups see its members without copying them.
    symbols = static_cast<tabstractrecorddef*>(structure)->member_table->symbols;
  } else {
    // An undefined type of a generic routine, or a structure without a member table, gets an empty
    // list and no structure. It must be remembered in `own_lists`, as no member table owns it.
    symbols = new TKZHashObjectList(true);
    pushed.own_lists.push_back(symbols);
    structure = nullptr;
  }
  auto* table = new twithsymtable(structure, symbols, copy_node_tree(reference));
  pushed.tables.push_back(table);
  symtable_stack->push_table(table);
}

// The tables of a helper and its ancestors, oldest first.
void push_helper_hierarchy(twithtables& pushed, tobjectdef* helper, bool with_helper_itself,
                           const tnode* reference) {
  // The parent links run from newest to oldest, while the stack needs the oldest pushed first,
  // hence the detour through a vector. With helper H2 derived from H1 the chain is H2, H1 and the
  // pushes are H1, H2, so members of H2 hide those of H1.
  std::vector<tobjectdef*> chain;
  for (tobjectdef* h = with_helper_itself ? helper : helper->parent; h != nullptr; h = h->parent)
    chain.push_back(h);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) push_with_table(pushed, *it, reference);
}

// Lookup starts at the table pushed last, so the order decides which member wins. For class C with
// parent B, and helper K of C derived from helper J, the pushes are B, J, C, K: K hides C, C hides
// J, and J hides B.
void push_object_with_tables(twithtables& pushed, tobjectdef* type, const tnode* reference) {
  std::vector<tobjectdef*> ancestors;
  for (tobjectdef* a = type->parent; a != nullptr; a = a->parent) ancestors.push_back(a);
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    push_with_table(pushed, *it, reference);
    tobjectdef* helper = nullptr;
    // An ancestor's active helper goes directly above that ancestor, so it hides the ancestor's
    // members but is itself hidden by the more derived types pushed later.
    if (find_active_helper_for_type(*it, current_structure_def, helper) && helper != nullptr)
      push_with_table(pushed, helper, reference);
  }
  tobjectdef* own_helper = nullptr;
  const bool has_helper = find_active_helper_for_type(type, current_structure_def, own_helper) && own_helper != nullptr;
  // False leaves out the helper itself: its ancestors belong below the type, while the helper goes
  // above it.
  if (has_helper) push_helper_hierarchy(pushed, own_helper, false, reference);
  push_with_table(pushed, type, reference);
  // Last, so that the helper's members are found first.
  if (has_helper) push_with_table(pushed, own_helper, reference);
}

// Undoes the pushes in reverse, so that each table is on top of the stack when it is popped.
void pop_with_tables(twithtables& pushed) {
  for (auto it = pushed.tables.rbegin(); it != pushed.tables.rend(); ++it) {
    symtable_stack->pop_table(*it);
    TSymtable::release(*it);
  }
  pushed.tables.clear();
  // Deleted after the tables, which refer to these lists until they are released.
  for (TKZHashObjectList* list : pushed.own_lists) delete list;
  pushed.own_lists.clear();
}

// Tells whether a type may still be undefined here: either generic code is being parsed or the
// current routine is marked generic. `parse_with_list` accepts an undefined type under this
// condition.
bool with_inside_generic_routine() {
  if (parsing_generic) return true;
  return current_procinfo != nullptr && current_procinfo->procdef != nullptr &&
         current_procinfo->procdef->options.contains(df_generic);
}

// After an expression that is no structure: the rest of the list and the
// statement are read and dropped.
void skip_rest_of_with() {
  // After a comma the recursive call reads everything left, including `do` and the statement, so
  // nothing more is consumed here. Deleting its result is fine when it is nil.
  if (consume_token_if(_COMMA)) {
    delete parse_with_list();
    return;
  }
  consume_expected_token(_DO);
  // In `with x do ;` there is no statement to read; the semicolon is left for the caller's
  // statement list.
  if (current_token != _SEMICOLON) delete parse_statement();
}

// ---------------------------------------------------------------------------
// Try.

// A class type (or the error type) passes; anything else is 04009 and the
// error type.
tdef* check_exception_class_type(tdef* def) {
  // A missing type becomes the error type, so the result can be used without a nil check, as
  // `read_on_clause` does with `type->def_kind`.
  if (def == nullptr) return error_definition;
  // The error type passes silently because its cause was reported where it arose; a second message
  // would only repeat it.
  if (def->def_kind == errordef || is_class_type(def) ||
      (def->def_kind == objectdef && static_cast<tobjectdef*>(def)->object_kind == odt_javaclass))
    return def;
  emit_message1(type_e_class_type_expected_but, def->type_name_with_owner().view());
  return error_definition;
}

// The protected statements up to `except` or `finally`.
tnode* read_protected_statements() {
  tnode* statements = nullptr;
  tstatementnode* last = nullptr;
  try {
    for (;;) {
      // Tested before each statement, so an empty protected part and a semicolon right before
      // `except` or `finally` are both accepted.
      if (current_token == _EXCEPT || current_token == _FINALLY) break;
      tnode* statement = parse_statement();
      if (statement != nullptr) {
        tstatementnode* element = statementnode_class->create_statement(statement, nullptr);
        element->pos = statement->pos;
        if (last == nullptr)
          statements = element;
        else
          last->right = element;
        last = element;
      }
      // Without a semicolon the list ends here. If the next token is neither `finally` nor
      // `except`, the caller reports it when it expects `except`.
      if (!consume_token_if(_SEMICOLON)) break;
      skip_semicolons();
    }
  } catch (...) {
    // The caller has no node to free yet at this point, so the partly built list is deleted here.
    delete statements;
    throw;
  }
  // With no statements the block is created around nil, so the caller can set its position in any
  // case.
  return blocknode_class->create_block(statements);
}

// The counter only grows, while the current number is put back by `parse_try_statement`, so no
// number is handed out twice. Counting from 0, an outer try gets 1, a try-except nested in its
// protected part gets 2 and 3, the current number returns to 1, and the outer handler part gets 4.
std::int32_t next_exception_block_number() {
  ++exception_block_counter;
  current_exception_block = exception_block_counter;
  return current_exception_block;
}

// The type an on clause names through a symbol already looked up, with
// the nested type references after it, checked.
tdef* exception_type_of_symbol(tsym* sym, const tfileposinfo& name_position, const shortstring& written) {
  if (sym == nullptr) {
    report_identifier_not_found_at(name_position, written);
    return error_definition;
  }
  if (sym->sym_kind != typesym) {
    // The error symbol stands for a name already complained about, so it adds no message but still
    // yields the error type.
    if (sym != error_symbol) emit_message_at(name_position, type_e_type_identifier_expected);
    return error_definition;
  }
  tdef* type = static_cast<ttypesym*>(sym)->type_def;
  // A point after the type name leads on to a type nested in it; the check below then applies to
  // the innermost type.
  if (type != nullptr && current_token == _POINT) parse_qualified_type_reference(type);
  return check_exception_class_type(type);
}

// The type after the variable of an on clause: one type named, perhaps
// through its unit and the types it is nested in; no type definition.
tdef* read_exception_type_reference() {
  if (current_token != _ID) {
    emit_message(type_e_type_identifier_expected);
    return error_definition;
  }
  // Saved before anything is consumed, so that an error points at the start of the name and not at
  // the token after it.
  const tfileposinfo name_position = current_token_position;
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  lookup_symbol(token_upper_text, sym, table);
  ttoken next = _ID;
  shortstring written = token_original_text;
  resolve_unit_qualifier_simple(sym, table, next, true, token_upper_text);
  if (next != NOTOKEN) {
    // Read again after the qualifier was resolved: for a type written with its unit, the current
    // token is now the type's name, and a message should show that.
    written = token_original_text;
    consume_expected_token(next);
  }
  return exception_type_of_symbol(sym, name_position, written);
}

// `on` may arrive as its own token or as an identifier whose keyword number is `_ON`; both open a
// clause.
bool on_clause_follows() { return current_token == _ON || (current_token == _ID && current_id_token == _ON); }

// One `on` clause from `on` to its statement; the exception table is
// pushed while the statement is read.
tnode* read_on_clause() {
  consume_expected_token(_ON);
  if (current_token != _ID) {
    consume_expected_token(_ID);  // fatal 02003
    return errornode_class->create_error_node();
  }
  // In `on E: EError do` the first name is a variable, in `on EError do` it is the type, and the
  // token after it decides. Text, position and lookup result are therefore kept until then.
  const shortstring written = token_original_text;
  const tfileposinfo name_position = current_token_position;
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  lookup_symbol(token_upper_text, sym, table);
  ttoken next = _ID;
  const bool qualified = resolve_unit_qualifier_simple(sym, table, next, true, token_upper_text);
  shortstring last_written = written;
  if (next != NOTOKEN) {
    last_written = token_original_text;
    consume_expected_token(next);
  }

  tdef* type = nullptr;
  // The name used when the clause declares no variable. The exception table thus holds one
  // variable of the exception's type in both forms.
  shortstring var_name("$exceptsym");
  // A name written with a unit cannot declare a variable, so a colon after it is not taken here
  // and is reported when `do` is expected. For a real variable the earlier lookup is ignored, so
  // it may reuse or hide any visible name.
  if (!qualified && current_token == _COLON) {
    consume_expected_token(_COLON);
    var_name = written;
    type = check_exception_class_type(read_exception_type_reference());
  } else {
    type = exception_type_of_symbol(sym, name_position, last_written);
  }

  TSymtable* except_table = create<tstt_excepTSymtable>();
  tlocalvarsym* var = tlocalvarsymclass->construct(var_name, vs_value, type, tvaroptions{});
  except_table->insert_symbol(var, true);
  // Pushed before `do` is read so that the handler's statement can name the exception variable.
  symtable_stack->push_table(except_table);
  tnode* handler = nullptr;
  try {
    consume_expected_token(_DO);
    handler = parse_statement();
  } catch (...) {
    symtable_stack->pop_table(except_table);
    TSymtable::release(except_table);
    throw;
  }
  symtable_stack->pop_table(except_table);
  // The statement was parsed even though the type is wrong, to keep the token stream in step and
  // report errors inside it. Its tree and the table are dropped, and the error node tells
  // `read_on_clauses` about the failure.
  if (type->def_kind == errordef) {
    delete handler;
    TSymtable::release(except_table);
    return errornode_class->create_error_node();
  }
  tonnode* clause = onnode_class->create_on(nullptr, handler);
  clause->excepttype = static_cast<tobjectdef*>(type);
  // The table is handed to the clause and not released on this path, since the handler's nodes may
  // refer to its variable.
  clause->exceptsymtable = except_table;
  return clause;
}

// The `on` clauses chained through their left operands; a clause with an
// unknown type leaves one error node at the end of the chain.
tnode* read_on_clauses() {
  tnode* first = nullptr;
  tonnode* last = nullptr;
  bool had_error = false;
  try {
    for (;;) {
      tnode* clause = read_on_clause();
      if (clause->nodetype == onn) {
        if (last == nullptr)
          first = clause;
        else
          last->left = clause;
        last = static_cast<tonnode*>(clause);
      } else {
        delete clause;
        had_error = true;
      }
      if (!consume_token_if(_SEMICOLON)) break;
      skip_semicolons();
      // A semicolon may close the last clause. Both tokens are left for `parse_try_statement`,
      // which reads the `else` part or consumes `end`.
      if (current_token == _END || current_token == _ELSE) break;
      // Anything else after the semicolon also ends the chain, and the caller reports it when it
      // expects `end`.
      if (!on_clause_follows()) break;
    }
  } catch (...) {
    delete first;
    throw;
  }
  if (had_error) {
    tnode* error = errornode_class->create_error_node();
    if (last == nullptr)
      first = error;
    else
      last->left = error;
  }
  return first;
}

// ---------------------------------------------------------------------------
// Asm.

class tassemblerflagguard {
 public:
  // Tied to a scope so that the flag is also cleared when the assembler reader throws.
  tassemblerflagguard() { inside_assembler_block = true; }
  ~tassemblerflagguard() { inside_assembler_block = false; }
  tassemblerflagguard(const tassemblerflagguard&) = delete;
  tassemblerflagguard& operator=(const tassemblerflagguard&) = delete;
};

bool current_routine_is_pure_assembler() {
  return current_procinfo != nullptr && current_procinfo->procdef != nullptr &&
         current_procinfo->procdef->routine_options.contains(po_assembler);
}

// The `['reg', ...]` list after an assembler block.
void read_asm_register_list(tasmnode* node) {
  if (!consume_token_if(_LECKKLAMMER)) return;
  // An empty list `[]` returns before `has_register_list` is set, so the node looks as if no list
  // had been written.
  if (consume_token_if(_RECKKLAMMER)) return;
  const bool pure = current_routine_is_pure_assembler();
  if (pure) emit_message(parser_w_register_list_ignored_pure);
  TAsmList* list = node->asm_list;
  for (;;) {
    if (current_token == _CSTRING || current_token == _CCHAR) {
      // A literal of one character comes as `_CCHAR` and has its text elsewhere than a longer
      // string. Both are looked up in lower case, so 'EAX' finds eax.
      const std::string text = current_token == _CSTRING ? string_token_text : token_original_text.str();
      const TRegister reg = find_register_by_name(lowercase_shortstring(shortstring(text)));
      // Register 0 means the name is unknown. The loop goes on, so further wrong names in the list
      // are reported too.
      if (reg == 0) {
        emit_message(asmr_e_invalid_register_name);
      } else if (!pure && list != nullptr) {
        // Both items are prepended, so the second ends up in front: allocation, use mark, code,
        // release. For two registers A and B the order is allocate B, mark B, allocate A, mark A,
        // code, release A, release B. The block markers were added earlier and so stay inside
        // these notes.
        list->prepend_item(tai_regalloc::create_mark_used(reg));
        list->prepend_item(tai_regalloc::create_allocation(reg, nullptr));
        list->append_item(tai_regalloc::create_release(reg, nullptr));
      }
      consume_expected_token(current_token);
    } else {
      consume_expected_token(_CSTRING);  // fatal 02003
    }
    if (!consume_token_if(_COMMA)) break;
  }
  node->has_register_list = 1;
  consume_expected_token(_RECKKLAMMER);
}

// Whether the symbols of a table are referenced anywhere.
bool table_symbols_referenced(TSymtable* table) {
  if (table == nullptr || table->symbols == nullptr) return false;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (sym != nullptr && sym->ref_count > 0) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------

tnode* parse_with_statement() {
  tparsernestingguard guard;
  consume_expected_token(_WITH);
  return parse_with_list();
}

// `with a, b do s` is read as `with a do with b do s`: the tables of `a` are on the stack while
// `b` is parsed, so `b` may be a member of `a` and its members hide those of `a`. The result is
// the bare statement when the expression is used in place, otherwise a block that sets up and
// deletes the temps.
tnode* parse_with_list() {
  tparsernestingguard guard;
  tnode* expression = parse_typed_expression(texprflags{ef_accept_equal});
  if (expression->flags.contains(nf_memseg)) emit_message(parser_e_cannot_used_variables_different);
  if (expression->resultdef != nullptr && expression->resultdef->def_kind == procvardef) {
    // A procedure variable has no members of its own, so it is called and the type of the result
    // is judged. This must come before `def` is read.
    expression = callnode_class->create_procvar_call(nullptr, expression);
    check_types_report_error(expression);
  }
  tdef* def = expression->resultdef;
  const bool generic_undefined = def != nullptr && def->def_kind == undefineddef && with_inside_generic_routine();
  const bool structure = def != nullptr && (def->def_kind == recorddef || def->def_kind == objectdef ||
                                            def->def_kind == classrefdef || generic_undefined);
  if (!structure) {
    // The expression's own error has been reported already.
    if (def == nullptr || def->def_kind != errordef)
      emit_message1(parser_e_expression_type_must_class,
                    def != nullptr ? def->type_display_name().view() : std::string_view());
    delete expression;
    skip_rest_of_with();
    return nullptr;
  }

  tblocknode* block = nullptr;
  tstatementnode* cursor = nullptr;
  ttempcreatenode* copy_temp = nullptr;
  ttempcreatenode* with_temp = nullptr;
  tnode* reference = nullptr;
  // Even a plain variable goes through a temp if it is of a class type and mode mac is on.
  const bool direct = with_expression_used_directly(expression) &&
                      !(is_class_type(def) && current_settings.mode_switches.contains(m_mac));
  if (direct) {
    // In place, the expression itself serves as the reference and is not part of any tree
    // returned. That is why it is deleted at the end.
    reference = expression;
  } else {
    block = create_internal_block(cursor);
    // A value without an address, such as some function results, is first stored in a temp. It is
    // evaluated once there, and the code below continues with a reference to that temp.
    if (!valid_for_address_of(expression, false)) {
      copy_temp = tempcreatenode_class->create_temp(def, def->byte_size(), tt_persistent, true);
      chain_statement(cursor, copy_temp);
      chain_statement(cursor, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(copy_temp),
                                                                      expression));
      // The old node now belongs to the assignment; from here on `expression` is a fresh node,
      // which goes into the with-temp's assignment.
      expression = temprefnode_class->create_temp_ref(copy_temp);
    }
    const bool vm_pointer_form = is_jvm_target() && (def->def_kind == recorddef || is_old_object_type(def));
    // Classes and class references already are pointers, so their value is kept. For other types
    // the address is kept and the reference dereferences it. Either way the designator is
    // evaluated once: in `with p^.r do`, changing `p` inside the statement does not redirect the
    // member accesses. Records and old object types on the JVM target take the address form
    // although they count as implicit references.
    const bool value_form = (is_implicit_reference_type(def) && !vm_pointer_form) || def->def_kind == classrefdef;
    if (value_form) {
      with_temp = tempcreatenode_class->create_temp_for_node(def, build_pointer_size, tt_persistent, true, expression);
      chain_statement(cursor, with_temp);
      chain_statement(cursor, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(with_temp),
                                                                      expression));
      reference = temprefnode_class->create_temp_ref(with_temp);
    } else {
      tdef* pointer_type = tpointerdef::shared_pointer_to(def);
      with_temp =
          tempcreatenode_class->create_temp_for_node(pointer_type, build_pointer_size, tt_persistent, true, expression);
      chain_statement(cursor, with_temp);
      taddrnode* address = addrnode_class->create_internal_address_of(expression);
      address->addrnodeflags.include(anf_typedaddr);
      chain_statement(cursor,
                      assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(with_temp), address));
      reference = derefnode_class->create_deref(temprefnode_class->create_temp_ref(with_temp));
    }
    // Cleared before the tables take their copies, so the copies start without a source position
    // too.
    reference->pos = tfileposinfo{};
    if (reference->nodetype == derefn) static_cast<tderefnode*>(reference)->left->pos = tfileposinfo{};
  }

  twithtables pushed;
  tnode* statement = nullptr;
  try {
    switch (def->def_kind) {
      case recorddef: {
        tobjectdef* helper = nullptr;
        if (find_active_helper_for_type(def, current_structure_def, helper) && helper != nullptr)
          push_helper_hierarchy(pushed, helper, true, reference);
        push_with_table(pushed, def, reference);
        break;
      }
      case objectdef:
        push_object_with_tables(pushed, static_cast<tobjectdef*>(def), reference);
        break;
      case classrefdef: {
        // A class reference offers the members of the class it refers to, in the same lookup order
        // as an instance.
        tdef* target = static_cast<tclassrefdef*>(def)->pointed_def;
        if (target == nullptr || target->def_kind != objectdef) report_internal_error(200601271);
        push_object_with_tables(pushed, static_cast<tobjectdef*>(target), reference);
        break;
      }
      case undefineddef:
        if (!with_inside_generic_routine()) report_internal_error(2012122802);
        // Nothing is known about the members yet, so the table is empty and lookups in it find
        // nothing.
        push_with_table(pushed, nullptr, reference);
        break;
      default:
        report_internal_error(200601271);
    }
    if (consume_token_if(_COMMA)) {
      statement = parse_with_list();
    } else {
      consume_expected_token(_DO);
      // For `with x do ;` an empty node stands for the statement and the semicolon stays current.
      statement = current_token == _SEMICOLON ? nothingnode_class->create_nothing() : parse_statement();
    }
  } catch (...) {
    pop_with_tables(pushed);
    delete reference;
    delete block;
    throw;
  }
  pop_with_tables(pushed);
  // Without temps there is nothing to wrap, so the statement is returned as it is, nil included if
  // a later expression of the list was no structure.
  if (block == nullptr) {
    delete reference;  // the tables used copies of it
    return statement;
  }
  delete reference;
  // Nil from the rest of the list still needs a node here, because the temps created above must be
  // deleted after it.
  if (statement == nullptr) statement = nothingnode_class->create_nothing();
  chain_statement(cursor, statement);
  // Runs after the statement, in reverse order of creation: the with-temp may hold the address of
  // the copy and so goes first. For a record result the block is: create copy, copy := f, create
  // with-temp, with-temp := @copy, statement, delete with-temp, delete copy.
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(with_temp));
  if (copy_temp != nullptr) chain_statement(cursor, tempdeletenode_class->create_temp_delete(copy_temp));
  return block;
}

tnode* parse_try_statement() {
  tparsernestingguard guard;
  consume_expected_token(_TRY);
  const std::int32_t outer_block = current_exception_block;
  const tblock_type outer_block_type = block_type;
  // The destructor puts both values back on each way out, including the exceptions thrown by a
  // fatal error.
  struct trestore {
    std::int32_t block_number;
    tblock_type type;
    ~trestore() {
      current_exception_block = block_number;
      block_type = type;
    }
  } restore{outer_block, outer_block_type};
  next_exception_block_number();
  // A try nested in a handler leaves `bt_except` here, so a bare `raise` in its protected part is
  // reported by `parse_raise_statement`. The `finally` part keeps this block type too.
  block_type = bt_body;

  // The block's position is the first token after `try`, taken before the statements are read.
  const tfileposinfo protected_start = current_token_position;
  tnode* protected_block = read_protected_statements();
  protected_block->pos = protected_start;
  try {
    if (consume_token_if(_FINALLY)) {
      next_exception_block_number();
      tnode* finally_block = parse_statement_list_until_end();
      return tryfinallynode_class->create_try_finally(protected_block, finally_block);
    }
    consume_expected_token(_EXCEPT);
    // Set before any handler is read: this is what makes a `raise` without an object acceptable
    // there.
    block_type = bt_except;
    next_exception_block_number();
    tnode* handlers = nullptr;
    tnode* else_part = nullptr;
    // The node has three shapes: clauses alone, clauses with an else part, or no clauses and the
    // whole handler as the else part. So `except s end` is stored like an `else` that takes each
    // exception.
    if (on_clause_follows()) {
      handlers = read_on_clauses();
      try {
        // The statement list consumes `end` itself; without `else` it has to be consumed here.
        if (consume_token_if(_ELSE))
          else_part = parse_statement_list_until_end();
        else
          consume_expected_token(_END);
      } catch (...) {
        delete handlers;
        throw;
      }
    } else {
      else_part = parse_statement_list_until_end();
    }
    return tryexceptnode_class->create_try_except(protected_block, handlers, else_part);
  } catch (...) {
    delete protected_block;
    throw;
  }
}

// Omitted operands stay nil, and a frame can be given only after an address. `raise` alone passes
// three nils, `raise E at A` passes E, A and nil.
tnode* parse_raise_statement() {
  tparsernestingguard guard;
  consume_expected_token(_RAISE);
  tnode* object = nullptr;
  tnode* address = nullptr;
  tnode* frame = nullptr;
  if (is_statement_end_token(current_token)) {
    if (block_type != bt_except) emit_message(parser_e_re_raise_isnt_possible);
  } else {
    object = parse_typed_expression(texprflags{ef_accept_equal});
    try {
      // `at` is accepted as its own token or as an identifier with that keyword number, like `on`
      // in a try statement.
      if (current_token == _AT || (current_token == _ID && current_id_token == _AT)) {
        consume_expected_token(_AT);
        address = parse_typed_expression(texprflags{ef_accept_equal});
        if (consume_token_if(_COMMA)) frame = parse_typed_expression(texprflags{ef_accept_equal});
      }
    } catch (...) {
      delete object;
      delete address;
      throw;
    }
  }
  return raisenode_class->create_raise(object, address, frame);
}

tnode* parse_asm_statement() {
  tparsernestingguard guard;
  // Set before the reader starts and kept through the register list, as the scanner's directives
  // consult the flag.
  const tassemblerflagguard in_block;
  const tasmmodeinfo* mode = asm_mode_registry[current_settings.asm_mode];
  // The message is fatal, so the code below can rely on a mode with a reader.
  if (mode == nullptr || mode->reader_class == nullptr) emit_message(parser_f_selected_assembler_reader_not);
  const tfileposinfo position = current_file_position;
  tbaseasmreader* reader = mode->reader_class->create();
  TAsmList* list = nullptr;
  try {
    list = reader->read_assembler_block();
  } catch (...) {
    free_object(reader);
    throw;
  }
  free_object(reader);
  if (list == nullptr) report_internal_error(2026123060);
  // An empty block gets no markers and its list stays empty, so a later emptiness test still
  // works.
  if (!list->is_empty()) {
    list->prepend_item(tai_marker::create_of_kind(mark_AsmBlockStart));
    list->append_item(tai_marker::create_of_kind(mark_AsmBlockEnd));
  }
  tasmnode* node = asmnode_class->create_asm(list);
  node->pos = position;
  try {
    if (current_procinfo != nullptr) current_procinfo->flags.include(pi_has_assembler_block);
    // The `asm` token was left current while the reader took the block from the source. Consuming
    // it now moves on to the token after the block, where a register list may begin.
    consume_expected_token(_ASM);
    // A pure assembler routine counts as having a list even when none is written; the names in a
    // written one are checked but add no notes.
    if (current_routine_is_pure_assembler()) node->has_register_list = 1;
    read_asm_register_list(node);
  } catch (...) {
    delete node;
    throw;
  }
  return node;
}

tnode* parse_assembler_routine_body() {
  tparsernestingguard guard;
  if (parsing_generic) emit_message(parser_e_assembler_blocks_not_allowed);
  tprocdef* routine = current_procinfo != nullptr ? current_procinfo->procdef : nullptr;
  if (routine == nullptr) report_internal_error(2026123061);
  tsym* result = routine->result_symbol;
  // Renamed before the block is read, so the assembler text does not meet the result variable
  // under its former name.
  if (result != nullptr) result->change_name(shortstring("$hiddenresult"));
  const bool pure = routine->routine_options.contains(po_assembler);
  // Register passing becomes the default in mode delphi; a convention written in the declaration
  // is kept. This has to be settled before the block is read, since it bears on where parameters
  // are found.
  if (current_settings.mode_switches.contains(m_delphi) && pure &&
      !routine->routine_options.contains(po_hascallingconvention))
    routine->calling_convention = pocall_register;
  if (current_token != _ASM) consume_expected_token(_ASM);  // fatal 02003
  current_procinfo->flags.include(pi_is_assembler);
  tnode* body = parse_asm_statement();

  const bool generic = routine->options.contains(df_generic);
  // Such a result is reached through an address the caller passes, which counts below against
  // dropping the frame and against marking the result as set.
  const bool result_in_parameter =
      routine->result_def != nullptr && paramanager != nullptr &&
      paramanager->returns_result_in_hidden_parameter(routine->result_def, routine);
  if (pure) {
    const bool locals_referenced = routine->local_table != nullptr &&
                                   routine->local_table->table_kind == localsymtable &&
                                   table_symbols_referenced(routine->local_table);
    const bool result_used_at_most_once = result == nullptr || result->ref_count <= 1;
    // The frame is dropped only if nothing needs it. A plain routine that names no parameter or
    // local and returns nothing, or a value outside a hidden parameter, addresses its frame
    // through the stack pointer. One reference to a parameter, or being a member of a structure,
    // keeps the frame pointer.
    if (!table_symbols_referenced(routine->parameter_table) && !locals_referenced &&
        routine->owner_struct == nullptr && result_used_at_most_once && !generic && !result_in_parameter)
      current_procinfo->frame_pointer = NR_STACK_POINTER_REG;
  }
  if (result != nullptr && !generic && !result_in_parameter && result->sym_kind != constsym) {
    // The assembler code sets the result in ways the parser does not follow, so it is marked as
    // initialised here; otherwise it would look like a result left unset.
    if (auto* var = dynamic_cast<tabstractvarsym*>(result)) var->var_state = vs_initialised;
  }
  // Taken after the block and its register list were read, so it is the position of the token that
  // follows them.
  current_procinfo->exit_position = current_token_position;
  return body;
}

}  // namespace qxc
