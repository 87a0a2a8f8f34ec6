// Routine headings: names (qualified method names and operator names), the
// result part and the closing of a heading.
#include "parser/pdecsub.h"

#include <string>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "modules/qxu.h"
#include "nodes/htypechk.h"
#include "parser/parsetokens.h"
#include "parser/pgentype.h"
#include "parser/specialization.h"
#include "parser/pparautl.h"
#include "parser/psub.h"
#include "parser/ptype.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Reads the heading of one routine and turns it into a tprocdef tied to a symbol in the right
// table. parse_routine_declaration maps the keyword to a routine kind, has parse_routine_name read
// the name, find or create the symbol, build the definition and read the parameters, then has
// parse_result_and_finish read the result part and the semicolon. A tpdecsub_name carries names,
// owner and found symbol between the naming helpers, while current_operator_token carries the
// operator from the name to the result checks. Tables pushed on symtable_stack must be popped in
// reverse order on each way out, exceptions included. A specialised routine takes a shorter path
// with no name, and record methods add directives and registration at the end.
ttoken current_operator_token = NOTOKEN;
// True while a record method's heading is read through parse_record_method_declaration. It
// silences the complaint about constructors and class operators without a type, and makes a
// function without a result type an error unless its owner is an interface.
bool parsing_declarations_only = false;

namespace {

// The naming state of one heading.
struct tpdecsub_name {
  // The key for table searches. Any suffix added to it, a parameter count or a line number, must
  // also go on `written`, because new symbols are built from `written`.
  shortstring upper;
  shortstring written;
  ttoken token = NOTOKEN;
  ttoken id_token = NOTOKEN;
  // Either the type whose declaration is being read, passed in by the caller, or the type found
  // from a qualified name. Nil means a plain routine, and error paths reset it to nil so that
  // parsing goes on as for one.
  tabstractrecorddef* owner = nullptr;
  // The existing routine symbol the new definition joins, as an overload or as the body of an
  // earlier heading. When it stays nil, parse_routine_name creates the symbol.
  tprocsym* found = nullptr;
  // The type parameters written after a generic method's qualified name.
  TKZHashObjectList* params = nullptr;
  // Tells the qualified-name reader whether `<` after the method name opens a type-parameter list.
  // It is set for a heading marked generic and in mode Delphi, where no marker is needed.
  bool generic_allowed = false;
};

bool pdecsub_is_struct(tdef* def) { return def != nullptr && (def->def_kind == recorddef || def->def_kind == objectdef); }

bool pdecsub_is_struct_table(TSymtable* st) {
  return st != nullptr && (st->table_kind == ObjectSymtable || st->table_kind == recordsymtable);
}

// The innermost global, static or local table of the stack.
TSymtable* pdecsub_home_table() {
  // Walks from the top of the stack outwards, passing over object, record and parameter tables.
  // The new routine's level is this table's level plus one, so a method gets the level of its
  // surroundings and not one that counts its type's table.
  for (TSymtablestackitem* item = symtable_stack->top; item != nullptr; item = item->next) {
    const TSymtabletype k = item->symtable->table_kind;
    if (k == globalsymtable || k == staticsymtable || k == localsymtable) return item->symtable;
  }
  report_internal_error(2026123000);
}

// The type that holds the structured type, when it is one itself.
tabstractrecorddef* pdecsub_enclosing_struct(tabstractrecorddef* def) {
  TSymtable* st = def->owner;
  // Nil here ends the walk of the push and pop functions below, so both visit the same chain of
  // types.
  if (!pdecsub_is_struct_table(st) || !pdecsub_is_struct(static_cast<tdef*>(st->owning_def))) return nullptr;
  return static_cast<tabstractrecorddef*>(st->owning_def);
}

bool pdecsub_is_class_kind(tproctypeoption kind) {
  return kind == potype_class_constructor || kind == potype_class_destructor;
}

// The name in the member tables: class constructors and destructors in
// lower case, operators under their operator name, others in upper case.
shortstring pdecsub_member_key(const tpdecsub_name& st, tproctypeoption kind) {
  if (kind == potype_operator) return st.upper;
  // Lower case keeps a class constructor `Create`, with key `create`, apart from an instance
  // constructor `Create` in the same type, with key `CREATE`.
  if (pdecsub_is_class_kind(kind)) return lowercase_shortstring(st.written);
  return st.upper;
}

// Takes the operator of the current token; false (03089 given unless
// quiet) when none.
bool pdecsub_set_operator_name(tpdecsub_name& st, bool quiet) {
  ttoken op = NOTOKEN;
  // Relies on the overloadable operators standing side by side in the token enumeration from _PLUS
  // to _OP_DEC. Moving or inserting a token there changes what is accepted as an operator name.
  if (current_token >= _PLUS && current_token <= _OP_DEC) {
    op = current_token;
  } else if (current_token == _CARET) {
    // This branch and the last one report even when quiet is set. The quiet probe is made only at
    // an identifier, so it does not come this way.
    emit_message1(parser_e_not_possible_overload_operator, "**");
  } else if (current_token == _ID) {
    struct tpdecsub_word {
      ttoken word;
      ttoken op;
    };
    // Words accepted as operator names in each mode. They are compared by identifier token, so
    // they remain ordinary identifiers elsewhere.
    static constexpr tpdecsub_word always[] = {
        {_DEC, _OP_DEC},           {_INC, _OP_INC},         {_COPY, _OP_COPY},
        {_ADDREF, _OP_ADDREF},     {_EXPLICIT, _OP_EXPLICIT}, {_FINALIZE, _OP_FINALIZE},
        {_ENUMERATOR, _OP_ENUMERATOR}, {_INITIALIZE, _OP_INITIALIZE}};
    // Words that name operators in mode Delphi only. Several share one operator: `Add` and
    // `Positive` both give _PLUS, `BitwiseOr` and `LogicalOr` both give _OP_OR. Such pairs
    // therefore end up under one symbol as overloads and differ by their parameters.
    static constexpr tpdecsub_word word_operators[] = {
        {_IN, _OP_IN},           {_ADD, _PLUS},         {_POSITIVE, _PLUS},
        {_EQUAL, _EQ},           {_DIVIDE, _SLASH},     {_MODULUS, _OP_MOD},
        {_IMPLICIT, _ASSIGNMENT}, {_LESSTHAN, _LT},      {_MULTIPLY, _STAR},
        {_NEGATIVE, _MINUS},     {_SUBTRACT, _MINUS},   {_NOTEQUAL, _NE},
        {_BITWISEOR, _OP_OR},    {_LOGICALOR, _OP_OR},  {_INTDIVIDE, _OP_DIV},
        {_LEFTSHIFT, _OP_SHL},   {_BITWISEAND, _OP_AND}, {_LOGICALAND, _OP_AND},
        {_BITWISEXOR, _OP_XOR},  {_LOGICALXOR, _OP_XOR}, {_LOGICALNOT, _OP_NOT},
        {_RIGHTSHIFT, _OP_SHR},  {_GREATERTHAN, _GT},    {_LESSTHANOREQUAL, _LTE},
        {_GREATERTHANOREQUAL, _GTE}};
    for (const tpdecsub_word& w : always)
      if (current_id_token == w.word) op = w.op;
    if (op == NOTOKEN && current_settings.mode_switches.contains(m_delphi))
      for (const tpdecsub_word& w : word_operators)
        if (current_id_token == w.word) op = w.op;
    if (op == NOTOKEN && !quiet) emit_message1(parser_e_not_possible_overload_operator, "");
  } else {
    emit_message1(parser_e_not_possible_overload_operator, "");
  }
  if (op == NOTOKEN) return false;
  // Set even by a quiet probe that succeeds. pdecsub_finish_operator reads it after the parameter
  // list, so nothing in between may leave another value in it.
  current_operator_token = op;
  st.upper = shortstring(overloaded_operator_names[op].view());
  st.written = st.upper;
  return true;
}

// Reads one name part: an identifier, or for an operator its token.  With
// may_qualify an identifier that names no operator is taken as the type
// part of a qualified operator name (03089 when no `.` follows).
bool pdecsub_consume_name(tpdecsub_name& st, tproctypeoption kind, bool may_qualify = false) {
  st.token = current_token;
  st.id_token = current_id_token;
  if (kind == potype_operator) {
    if (may_qualify && current_token == _ID) {
      // The probe works on its own state, so a word that is no operator leaves `st` untouched.
      // When the probe succeeds, the code falls through and the same token is read again into
      // `st`.
      tpdecsub_name probe;
      if (!pdecsub_set_operator_name(probe, true)) {
        // Kept before the word is consumed, since whether it was a type name shows only at the
        // next token and the message must point at the word.
        const tfileposinfo word_pos = current_token_position;
        st.upper = token_upper_text;
        st.written = token_original_text;
        consume_expected_token(_ID);
        // For `TVec.+` the word `TVec` is now in `st` and the current token is `.`.
        // pdecsub_read_qualified_name looks the type up and calls this function again, without
        // may_qualify, to take the `+`.
        if (current_token == _POINT) return true;
        emit_message1_at(word_pos, parser_e_not_possible_overload_operator, "");
        return false;
      }
    }
    const bool ok = pdecsub_set_operator_name(st, false);
    if (ok || current_token != _ID) {
      // A rejected symbol token is consumed too, so that recovery moves forward. A semicolon, an
      // opening parenthesis and the end of the file stay, because the skipping that follows needs
      // them, and a rejected identifier stays for parse_routine_declaration to consume.
      if (current_token != _SEMICOLON && current_token != _LKLAMMER && current_token != _EOF) consume_token_if(current_token);
    }
    return ok;
  }
  st.upper = token_upper_text;
  st.written = token_original_text;
  consume_expected_token(_ID);
  return true;
}

// The type-parameter list after a generic routine's name; both spellings of
// the name get "$" and the count.  Nil for an empty list (04003).
TKZHashObjectList* pdecsub_read_generic_parameters(tpdecsub_name& st) {
  // An empty list may come as one token.
  if (current_token == _NE) {
    emit_message(type_e_type_identifier_expected);
    consume_expected_token(_NE);
    return nullptr;
  }
  consume_expected_token(current_token == _LT ? _LT : _LSHARPBRACKET);
  if (current_token == _GT || current_token == _RSHARPBRACKET) {
    // The closing bracket is consumed after the message and nil is returned, so the heading goes
    // on as that of a routine without type parameters.
    emit_message(type_e_type_identifier_expected);
    consume_expected_token(current_token);
    return nullptr;
  }
  TKZHashObjectList* params = parse_generic_parameters(true);
  if (params == nullptr) report_internal_error(2015061201);
  if (params->item_count() == 0) report_internal_error(2015061202);
  consume_expected_token(current_token == _GT ? _GT : _RSHARPBRACKET);
  // `Max<T, U>` becomes `MAX$2` for lookup and `Max$2` as written. A plain `Max` and generics with
  // other parameter counts thus have symbols of their own. The caller takes over the returned
  // list.
  const shortstring count = shortstring("$") + shortstring(std::to_string(params->item_count()));
  st.upper = st.upper + count;
  st.written = st.written + count;
  return params;
}

// The placeholder type under a generic routine's plain name, unless the
// table (or, from the implementation, the interface) has a symbol of that
// name already.  A unit's own symbol of that name is left to the duplicate
// check of the insertion (mode delphi hides it).
void pdecsub_add_generic_dummy(TSymtable* table, const shortstring& plain_written) {
  const shortstring upper = symbol_lookup_name(plain_written);
  if (TSymEntry* existing = table->find_plain(upper);
      existing != nullptr && static_cast<tsym*>(existing)->sym_kind != unitsym)
    return;
  // A generic routine declared in the interface already has its placeholder there, so its
  // implementation must not add a second one that would hide it.
  if (active_module != nullptr && table == active_module->implementation_symtable && active_module->interface_symtable != nullptr &&
      active_module->interface_symtable->find_plain(upper) != nullptr)
    return;
  // The definition and its symbol refer to each other, so the definition is made first and its
  // type_sym is filled in once the symbol exists. For `Max<T>` the routine is `MAX$1`, and this
  // symbol is what the plain name `Max` finds.
  auto* undefined = create<tundefineddef>(true);
  auto* dummy = ttypesymclass->construct(plain_written, undefined);
  dummy->options += sp_generic_dummy;
  dummy->visibility = table->current_visibility;
  table->insert_symbol(dummy, true);
  undefined->type_sym = dummy;
  record_generic_dummy(dummy);
}

// A specialised routine: each parameter of the generic names its argument
// type in the parameter table, and the arguments are the definition's
// generic parameters.
void pdecsub_insert_specialized_parameters(tprocdef* def, tprocdef* generic, TKZHashObjectList* map) {
  def->generic_def = generic;
  def->options += df_specialization;
  if (map == nullptr || generic->generic_params == nullptr) return;
  if (def->generic_params == nullptr) def->generic_params = create<TKZHashObjectList>(false);
  // Arguments and parameters are paired by position. The loop stops at the shorter list, so a
  // count that differs does not read past either end.
  for (std::int32_t i = 0; i < map->item_count() && i < generic->generic_params->item_count(); ++i) {
    auto* argument = static_cast<ttypesym*>(static_cast<TObject*>(map->item_at(i)));
    auto* param = static_cast<tsym*>(static_cast<TObject*>(generic->generic_params->item_at(i)));
    // The copy has the parameter's name and the argument's type. With `T` specialised for Integer,
    // the table gets a `T` that means Integer, and the generic's recorded tokens can be parsed
    // again unchanged.
    auto* copy = ttypesymclass->construct(param->source_name(), argument->type_def);
    copy->options += sp_generic_para;
    def->parameter_table->insert_symbol(copy, false);
    // The list records the argument symbol itself under its name in the map, unlike the table,
    // which holds the copy made above.
    def->generic_params->add_named(map->name_at(i), argument);
  }
}

TKZHashObjectList* pdecsub_read_generic_parameters(tpdecsub_name& st);

// Frees a list of type parameters read for a routine that will not get
// them, with the placeholder type of each.
void pdecsub_free_type_parameters(TKZHashObjectList*& params) {
  for (std::int32_t i = 0; i < params->item_count(); ++i) {
    auto* written = static_cast<ttypesym*>(static_cast<TObject*>(params->item_at(i)));
    tdef* placeholder = written->type_def;
    // A placeholder is freed only when it is undefined and points back to this very parameter
    // symbol. A type that belongs to another symbol is left alone.
    if (placeholder != nullptr && placeholder->def_kind == undefineddef && placeholder->type_sym == written) {
      TSymtable* owner = placeholder->owner;
      // A table whose list owns its definitions frees the one it drops.
      const bool freed_by_owner = owner != nullptr && owner->definitions->free_objects;
      // Taken out of its table before it is freed, so the table keeps no pointer to a dead
      // definition.
      if (owner != nullptr) owner->drop_definition(placeholder);
      if (!freed_by_owner) free_object(placeholder);
    }
    free_object(written);
  }
  // The list comes in by reference, so the caller's pointer becomes nil. parse_routine_name
  // depends on this: its later tests for `params` then see no type parameters and do not treat the
  // method as generic.
  free_and_nil(params);
}

// The type parameters written after a generic type's name in the heading of
// one of its methods, `TBox<T>.Get`: each must be named as in the type's
// declaration.  They name nothing of their own (the type's table holds its
// parameters), so they are dropped with the placeholder types made for
// them, which would otherwise stay among the module's definitions.
void pdecsub_drop_type_parameters(const tpdecsub_name& st, TKZHashObjectList*& params) {
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  lookup_symbol(st.upper, sym, table);
  // An unknown name, or one that is no structured type, passes without a message here.
  // pdecsub_read_qualified_name looks up the same name next and reports it.
  if (sym != nullptr && sym->sym_kind == typesym && pdecsub_is_struct(static_cast<ttypesym*>(sym)->type_def)) {
    auto* declared = static_cast<tstoreddef*>(static_cast<ttypesym*>(sym)->type_def);
    if (declared->generic_params == nullptr) report_internal_error(2018090102);
    // The name looked up already ends in the count, such as `TBOX$1` for `TBox<T>`, so a type
    // found under it should have as many parameters. A difference is therefore an internal error
    // and not a message to the user.
    if (declared->generic_params->item_count() != params->item_count()) report_internal_error(2018090103);
    for (std::int32_t i = 0; i < params->item_count(); ++i) {
      auto* written = static_cast<tsym*>(static_cast<TObject*>(params->item_at(i)));
      auto* own = static_cast<tsym*>(static_cast<TObject*>(declared->generic_params->item_at(i)));
      if (own == nullptr) report_internal_error(2018090104);
      // Compares lookup names, not source spellings. On a mismatch two messages are given, one at
      // the name in the heading and one at the parameter's own declaration.
      if (written->lookup_name().view() == own->lookup_name().view()) continue;
      emit_message1_at(written->file_pos, sym_e_generic_type_parameter_does, written->source_name().view());
      emit_message1_at(own->file_pos, sym_e_generic_type_parameter_declared, own->source_name().view());
    }
  }
  pdecsub_free_type_parameters(params);
}

bool pdecsub_opens_generic_list() {
  // `<>` counts as an opening because the scanner may deliver an empty list as one token;
  // pdecsub_read_generic_parameters then reports it.
  return current_token == _LT || current_token == _LSHARPBRACKET || current_token == _NE;
}

// The qualified name of a method implementation: Type.Method, also through
// nested types.  Leaves the owner nil when a part is not usable.
void pdecsub_read_qualified_name(tpdecsub_name& st, tproctypeoption kind, const tfileposinfo& first_pos) {
  tfileposinfo part_pos = first_pos;
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  // Only the first part of the name is searched through the whole table stack. Later parts are
  // searched in the member table of the type before them.
  lookup_symbol(st.upper, sym, table);
  for (;;) {
    if (sym == nullptr || sym->sym_kind != typesym || !pdecsub_is_struct(static_cast<ttypesym*>(sym)->type_def)) {
      emit_message_at(part_pos, parser_e_class_identifier_expected);
      st.owner = nullptr;
      // The rest of the name becomes the routine's name.
      while (consume_token_if(_POINT)) pdecsub_consume_name(st, kind);
      return;
    }
    st.owner = static_cast<tabstractrecorddef*>(static_cast<ttypesym*>(sym)->type_def);
    consume_expected_token(_POINT);
    part_pos = current_token_position;
    pdecsub_consume_name(st, kind);
    if (st.generic_allowed && kind != potype_operator && pdecsub_opens_generic_list())
      st.params = pdecsub_read_generic_parameters(st);
    // With type parameters read just before, the key has their count, so `TBox.Map<U>` looks for
    // `MAP$1`. Operators and class constructors go through symbol_lookup_name with a leading `$`,
    // the same form in which parse_routine_name creates their symbols.
    TSymEntry* member = st.owner->member_table->find_plain(symbol_lookup_name(
        kind == potype_operator || pdecsub_is_class_kind(kind) ? shortstring("$") + pdecsub_member_key(st, kind)
                                                               : st.upper));
    tsym* m = static_cast<tsym*>(member);
    if (m == nullptr) {
      emit_message_at(part_pos, parser_e_method_identifier_expected);
      // Without an owner the heading is carried on as a plain routine, so its parameters and body
      // are still parsed after the message.
      st.owner = nullptr;
      return;
    }
    if (m->sym_kind == procsym) {
      st.found = static_cast<tprocsym*>(m);
      return;
    }
    // One more round for a nested type. In `TOuter.TInner.Run` the first round has TOuter as owner
    // and finds the type TInner before a `.`; the second makes TInner the owner and finds `Run`.
    if (m->sym_kind == typesym && pdecsub_is_struct(static_cast<ttypesym*>(m)->type_def) && current_token == _POINT) {
      sym = m;
      continue;
    }
    if (current_settings.mode_switches.contains(m_kzr))
      emit_message1_at(part_pos, parser_e_overloaded_identifier_isnt_function, st.written.view());
    else
      emit_message_at(part_pos, parser_e_method_identifier_expected);
    const shortstring line = shortstring("$") + shortstring(std::to_string(current_token_position.line));
    st.upper = st.upper + line;
    st.written = st.written + line;
    return;
  }
}

// The symbol of an unqualified name in the top table (and, from the
// implementation, the interface); another kind of symbol gives a fresh name.
void pdecsub_find_plain_symbol(tpdecsub_name& st, tproctypeoption kind) {
  const bool delphi = current_settings.mode_switches.contains(m_delphi);
  if (!parsing_declarations_only &&
      (kind == potype_constructor || kind == potype_destructor || pdecsub_is_class_kind(kind) ||
       (delphi && kind == potype_operator)))
    emit_message(parser_e_constructors_destructors_class_operators);
  TSymtable* top = symtable_stack->top_table();
  const shortstring key = kind == potype_operator || pdecsub_is_class_kind(kind)
                              ? shortstring(pdecsub_member_key(st, kind))
                              : st.upper;
  const auto find = [&] {
    // Only the top table is searched, so a local routine with the name of an outer one gets a
    // symbol of its own instead of becoming its overload.
    TSymEntry* e = top->find_plain(key);
    // A body in the implementation must join the symbol its interface heading created, which lives
    // in another table.
    if (e == nullptr && active_module != nullptr && top == active_module->implementation_symtable &&
        active_module->interface_symtable != nullptr)
      e = active_module->interface_symtable->find_plain(key);
    return static_cast<tsym*>(e);
  };
  tsym* sym = find();
  // A unit's (or the program's) own name gives way to the routine.
  while (sym != nullptr && sym->sym_kind == unitsym && !current_settings.mode_switches.contains(m_tp7)) {
    // The search is repeated because the interface table may hold a further symbol of that name
    // once the first is hidden. The loop ends only if hide_symbol takes the symbol out of reach of
    // the next search. In mode tp7 nothing is hidden and the name is reported below.
    hide_symbol(sym);
    sym = find();
  }
  if (sym == nullptr) return;
  if (sym->sym_kind == procsym) {
    st.found = static_cast<tprocsym*>(sym);
    return;
  }
  if (current_settings.mode_switches.contains(m_kzr))
    emit_message1(parser_e_overloaded_identifier_isnt_function, st.written.view());
  else
    emit_message1(sym_e_duplicate_identifier, st.written.view());
  const shortstring line = shortstring("$") + shortstring(std::to_string(current_token_position.line));
  st.upper = st.upper + line;
  st.written = st.written + line;
}

// `Interface.Method = Implementation` inside a class that implements the
// interface: the mapping goes to the class's entry of the interface; true
// when one was added (no routine is declared).
bool pdecsub_read_method_resolution(const tpdecsub_name& st, tabstractrecorddef* owner, tdef* specialized = nullptr) {
  TImplementedInterface* entry = nullptr;
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  // With a specialisation given, the interface type is already known and `st` holds just the
  // generic's name, so no lookup is made.
  if (specialized == nullptr) lookup_symbol(st.upper, sym, table);
  if (owner->def_kind == objectdef && (specialized != nullptr || (sym != nullptr && sym->sym_kind == typesym))) {
    TKZObjectList* list = static_cast<tobjectdef*>(static_cast<tdef*>(owner))->implemented_interfaces;
    tdef* type = specialized != nullptr ? specialized : static_cast<ttypesym*>(sym)->type_def;
    for (std::int32_t i = 0; list != nullptr && i < list->item_count(); ++i) {
      auto* e = static_cast<TImplementedInterface*>(list->item_at(i));
      // Types are compared by identity: the class must list this very definition. An ancestor of a
      // listed interface does not match.
      if (e->interface_def == type) entry = e;
    }
  }
  consume_expected_token(_POINT);
  if (entry == nullptr) {
    // The method name, the `=` and the target are consumed after the message, which leaves the
    // parser at the end of the clause. The false result keeps the caller from treating it as a
    // resolution.
    emit_message(parser_e_interface_identifier_expected);
    consume_expected_token(_ID);
    if (consume_token_if(_EQ)) consume_expected_token(_ID);
    return false;
  }
  // The interface is already implemented through another symbol. This is reported, but the mapping
  // is still added below.
  if (entry->implementing_symbol != nullptr)
    emit_message2(parser_e_interface_cannot_method_resolutions, st.written.view(),
                  entry->implementing_symbol->source_name().view());
  const shortstring method = token_upper_text;
  consume_expected_token(_ID);
  consume_expected_token(_EQ);
  const shortstring target = token_upper_text;
  consume_expected_token(_ID);
  // `IFoo.Bar = DoBar` stores `BAR` with `DOBAR`. The true result together with a nil definition
  // tells parse_routine_declaration that the heading is complete and only the semicolon is left.
  entry->add_name_mapping(method, target);
  return true;
}


// The parameter list of a heading, when one follows: a method implemented
// outside its type sees the type's members, a generic routine is the
// current generic while its parameters are read.
bool pdecsub_read_parameters(tprocdef* def, tabstractrecorddef* owner, TSymtable* top) {
  if (current_token != _LKLAMMER) return true;
  std::int32_t pushed = 0;
  const tgenericcontextguard context;
  // Inside the type's own declaration the member table is already on top of the stack, and pushing
  // it again would be wrong. Only a heading written outside needs the owner and its enclosing
  // types.
  const bool outside_type = owner != nullptr && def->parameter_table->level > 1 && !pdecsub_is_struct_table(top);
  if (outside_type) {
    pushed = push_owner_struct_symtables(owner);
    current_structure_def = owner;
  }
  if (def->options.contains(df_generic) && def->generic_params != nullptr) {
    current_generic_def = def;
    parsing_generic = true;
  }
  // Pushed after the owner's tables so that it is innermost: a type parameter of the routine is
  // found before a member of the same name.
  symtable_stack->push_table(def->parameter_table);
  try {
    parse_parameter_list(def);
  } catch (...) {
    // The parser can leave by an exception, and the stack must then be as it was on entry. The
    // parameter table goes first because it was pushed last.
    symtable_stack->pop_table(def->parameter_table);
    if (outside_type) pop_owner_struct_symtables(owner);
    throw;
  }
  symtable_stack->pop_table(def->parameter_table);
  if (outside_type && pop_owner_struct_symtables(owner) != pushed) report_internal_error(201011260);
  return true;
}

// The heading of a specialised routine read again from its generic's
// tokens: no name, the generic's owner and the arguments for its
// parameters.
bool pdecsub_specialized_heading(tpdecsub_name& st, tproctypeoption kind, tprocdef* generic, TKZHashObjectList* map,
                                 tprocdef*& definition) {
  TSymtable* top = symtable_stack->top_table();
  if (st.owner == nullptr) st.owner = static_cast<tabstractrecorddef*>(generic->owner_struct);
  TSymtable* home = pdecsub_home_table();
  // A routine at unit level, whose table has level 1, gets level 2, and one inside it gets level
  // 3. The check for local operators in pdecsub_finish_operator relies on this numbering.
  tprocdef* def = tprocdef::construct(static_cast<std::uint8_t>(home->level + 1), true);
  def->owner_struct = st.owner;
  def->routine_kind = kind;
  // Of the generic's options only po_global is taken over here, and only when the generic has it.
  def->routine_options = def->routine_options + (generic->routine_options * tprocoptions{po_global});
  def->declaration_pos = generic->declaration_pos;
  def->visibility = generic->visibility;
  definition = def;
  // Must come before the parameter list is read, because the parameter types may name the
  // generic's type parameters.
  pdecsub_insert_specialized_parameters(def, generic, map);
  return pdecsub_read_parameters(def, st.owner, top);
}

}  // namespace

std::int32_t push_owner_struct_symtables(tabstractrecorddef* owner) {
  if (owner == nullptr) return 0;
  // The recursion comes first, so the outermost type is pushed first and the innermost ends on
  // top. For `TOuter.TInner` it pushes TOuter, then TInner, and returns 2. A nil owner pushes
  // nothing and returns 0.
  std::int32_t count = push_owner_struct_symtables(pdecsub_enclosing_struct(owner));
  symtable_stack->push_table(owner->member_table);
  return count + 1;
}

std::int32_t pop_owner_struct_symtables(tabstractrecorddef* owner) {
  std::int32_t count = 0;
  // Goes from the inner type outwards, the reverse of the push. Callers compare the returned count
  // with that of the push to detect an unbalanced stack.
  for (tabstractrecorddef* d = owner; d != nullptr; d = pdecsub_enclosing_struct(d)) {
    symtable_stack->pop_table(d->member_table);
    ++count;
  }
  return count;
}

void skip_to_semicolon() {
  if (current_token == _COLON) emit_message(parser_e_fields_cannot_appear_after);
  skip_tokens_until(_SEMICOLON);
  consume_expected_token(_SEMICOLON);
}

// Returns false when the heading cannot be used. True with a nil definition means a method
// resolution was stored and no routine exists. The definition is assigned before the parameters
// are read, so the caller can still reach it when that reading throws.
bool parse_routine_name(tabstractrecorddef* owner, tproctypeoption kind, bool is_generic, tprocdef* generic_definition,
                        TKZHashObjectList* generic_parameters, tprocdef*& definition) {
  definition = nullptr;
  const tfileposinfo start = current_token_position;
  tpdecsub_name st;
  st.owner = owner;
  if (generic_definition != nullptr) return pdecsub_specialized_heading(st, kind, generic_definition, generic_parameters, definition);
  TSymtable* top_at_start = symtable_stack->top_table();
  // `specialize I<A>.Method = Implementation`: the interface is a
  // specialisation of a generic interface.
  if (owner != nullptr && kind != potype_operator && current_token == _ID && current_id_token == _SPECIALIZE &&
      !current_settings.mode_switches.contains(m_delphi)) {
    consume_expected_token(_ID);
    st.upper = token_upper_text;
    st.written = token_original_text;
    consume_expected_token(_ID);
    tdef* specialized = nullptr;
    specialize_type(specialized, false, st.written, nullptr, nullptr);
    if (current_token != _POINT) {
      emit_message(parser_e_interface_identifier_expected);
      return false;
    }
    return pdecsub_read_method_resolution(st, owner, specialized);
  }
  // A type name before the operator is allowed only outside a type and at unit level, where method
  // bodies are written. Elsewhere the word must name an operator itself.
  if (!pdecsub_consume_name(st, kind, owner == nullptr && top_at_start->level <= 1)) return false;
  TKZHashObjectList* params = nullptr;
  // Copied before the type-parameter count is appended, because the placeholder symbol and the
  // search for a generic interface need the name without it.
  shortstring plain_written = st.written;
  st.generic_allowed = is_generic || current_settings.mode_switches.contains(m_delphi);
  if (kind != potype_operator && st.generic_allowed && pdecsub_opens_generic_list()) {
    params = pdecsub_read_generic_parameters(st);
    // Inside a class of the Delphi mode `I<A>.M = N` names a specialised
    // interface: the list held its arguments.
    if (params != nullptr && current_token == _POINT && owner != nullptr && !is_generic &&
        current_settings.mode_switches.contains(m_delphi)) {
      tspecializationcontext* context = nullptr;
      tdef* specialized = find_generic_for_named_arguments(context, plain_written, params, start);
      // The names read as parameters were in fact arguments, and their list is dropped once the
      // search has used it. The specialisation is then built from the context alone; with no
      // context, the definition the search returned is used as it stands.
      pdecsub_free_type_parameters(params);
      if (context != nullptr) specialized = build_specialization(context, specialized, false, shortstring());
      free_object(context);
      return pdecsub_read_method_resolution(st, owner, specialized);
    }
    // Before a `.` they are the parameters of the method's generic type,
    // whose own table names them.
    if (params != nullptr && current_token == _POINT) pdecsub_drop_type_parameters(st, params);
  }

  // Inside a type's declaration a dot after the name can only start a method resolution, since
  // bodies are not written there.
  if (owner != nullptr && current_token == _POINT) return pdecsub_read_method_resolution(st, owner);

  TSymtable* top = symtable_stack->top_table();
  if (owner == nullptr && top->level <= 1 && current_token == _POINT) {
    pdecsub_read_qualified_name(st, kind, start);
    if (st.params != nullptr) {
      params = st.params;
      st.params = nullptr;
      plain_written = st.written;
      // Cuts the count off again at the last `$`: `Map$1` gives `Map` for the placeholder. Here
      // the name came from the qualified reader with its suffix already on.
      const std::size_t cut = plain_written.view().rfind('$');
      if (cut != std::string_view::npos) plain_written = shortstring(plain_written.view().substr(0, cut));
    }
  }
  // A generic routine cannot be declared while another generic is being parsed. The list is freed
  // first, as no definition will take it over.
  if (params != nullptr && parsing_generic) {
    pdecsub_free_type_parameters(params);
    emit_message(parser_f_declaration_generic_inside_another);
    return false;
  }
  // Only the type's own table is searched, so an inherited method of the same name is not found
  // and the new method gets its own symbol.
  if (owner != nullptr && st.found == nullptr) {
    // A method inside its type's declaration: the type's own table.
    TSymEntry* e = top->find_plain(kind == potype_operator || pdecsub_is_class_kind(kind)
                                       ? shortstring(pdecsub_member_key(st, kind))
                                       : st.upper);
    if (e != nullptr && static_cast<tsym*>(e)->sym_kind == procsym) st.found = static_cast<tprocsym*>(e);
    else if (e != nullptr) {
      emit_message1(sym_e_duplicate_identifier, st.written.view());
      const shortstring line = shortstring("$") + shortstring(std::to_string(current_token_position.line));
      st.upper = st.upper + line;
      st.written = st.written + line;
    }
  } else if (st.owner == nullptr && st.found == nullptr) {
    pdecsub_find_plain_symbol(st, kind);
  }

  // A qualified body belongs in its type's member table even though the unit's table is on top.
  // Inside a declaration the top table is already the type's own.
  TSymtable* sym_table = st.owner != nullptr && owner == nullptr ? static_cast<TSymtable*>(st.owner->member_table) : top;
  if (st.found == nullptr) {
    shortstring name = st.written;
    if (kind == potype_operator) name = shortstring("$") + st.upper;
    else if (pdecsub_is_class_kind(kind)) name = shortstring("$") + lowercase_shortstring(st.written);
    st.found = tprocsymclass->construct(name);
    st.found->visibility = sym_table->current_visibility;
    st.found->file_pos = start;
    sym_table->insert_symbol(st.found, true);
  }

  TSymtable* home = pdecsub_home_table();
  tprocdef* def = tprocdef::construct(static_cast<std::uint8_t>(home->level + 1), true);
  def->owner_struct = st.owner;
  def->routine_symbol = st.found;
  def->routine_kind = kind;
  // Methods count as global when declared in a type or implemented at unit level, whatever section
  // they appear in.
  if (st.owner != nullptr && (pdecsub_is_struct_table(top) || top->level <= 1)) def->routine_options.include(po_global);
  def->declaration_pos = start;
  def->visibility = top->current_visibility;
  if (top->current_optional) def->routine_options.include(po_optional);
  definition = def;

  // A method of a generic type is generic itself; one of a specialisation
  // is made only by the specialisation.
  if (st.owner != nullptr && (st.owner->options.contains(df_generic) || (owner != nullptr && parsing_generic))) {
    def->options += df_generic;
  } else if (st.owner != nullptr && owner == nullptr && st.owner->options.contains(df_specialization)) {
    // Reported at the start of the heading, but the definition is kept so that parsing can
    // continue.
    emit_message_at(start, parser_e_explicit_implementation_methods_specializations);
  }
  if (params != nullptr) {
    // The type parameters must be in the definition before its parameter list is read, since the
    // parameter types may name them.
    insert_generic_parameters(def, nullptr, params);
    free_object(params);
    pdecsub_add_generic_dummy(sym_table, plain_written);
    // The heading's tokens from here on, and its directives, are what a
    // specialisation reads again.
    auto* stored = static_cast<tstoreddef*>(def);
    if (stored->generic_tokens == nullptr) stored->create_generic_token_buffer();
    // When a capture is already running, for instance for an enclosing generic, it is left in
    // charge and no second one starts. pdecsub_end_heading_capture compares the buffers for this
    // reason.
    if (!active_scanner->is_capturing()) active_scanner->begin_token_capture(stored->generic_tokens);
  }
  return pdecsub_read_parameters(def, st.owner, top);
}

tdef* parse_result_type(tprocdef* def) {
  const tgenericcontextguard context;
  // The contexts are cleared first so that a generic or specialisation that happens to surround
  // the heading does not influence the result type. The branches below set what belongs to this
  // routine.
  current_generic_def = nullptr;
  current_specialization_def = nullptr;
  tabstractrecorddef* owner = static_cast<tabstractrecorddef*>(def->owner_struct);
  const bool outside_type = owner != nullptr && !pdecsub_is_struct_table(symtable_stack->top_table());
  const std::int32_t pushed = outside_type ? push_owner_struct_symtables(owner) : 0;
  if (outside_type) current_structure_def = owner;
  // A generic routine's result may name its type parameters; the result of
  // a method of a generic or of a specialisation is read in the context of
  // its type, where the type may name itself.
  const bool generic = def->options.contains(df_generic);
  parsing_generic = generic;
  if (generic) {
    // The routine's own type parameters take precedence over its type's. A routine marked generic
    // with neither is an internal error; the specialised case follows the same order.
    if (def->generic_params != nullptr) current_generic_def = def;
    else if (owner != nullptr) current_generic_def = owner;
    else report_internal_error(2016090202);
  } else if (def->options.contains(df_specialization)) {
    if (def->generic_params != nullptr) current_specialization_def = def;
    else if (owner != nullptr) current_specialization_def = owner;
    else report_internal_error(2016090203);
  }
  // Puts the type parameters within reach, so that a result such as `T` can be found. They live in
  // the routine's parameter table, which is no longer on the stack after the parameter list.
  if (generic) symtable_stack->push_table(def->parameter_table);
  tdef* result = nullptr;
  try {
    result = read_parameter_type();
  } catch (...) {
    if (generic) symtable_stack->pop_table(def->parameter_table);
    if (outside_type) pop_owner_struct_symtables(owner);
    throw;
  }
  if (generic) symtable_stack->pop_table(def->parameter_table);
  if (outside_type && pop_owner_struct_symtables(owner) != pushed) report_internal_error(201012020);
  return result;
}

namespace {

bool pdecsub_has_parameter_of_type(tprocdef* def, tdef* type) {
  // The parameter list is derived from the parameter table, so it is brought up to date before it
  // is searched.
  def->rebuild_parameter_list();
  for (std::int32_t i = 0; def->parameters != nullptr && i < def->parameters->item_count(); ++i)
    if (def->parameter_at(i)->var_def == type) return true;
  return false;
}

// The result part of an operator heading and its checks.
void pdecsub_finish_operator(tprocdef* def, bool is_class_method, tabstractrecorddef* owner) {
  // Operators overload without the directive, since several types share one symbol such as the one
  // for `+`.
  def->routine_options.include(po_overload);
  if (def->routine_symbol != nullptr && def->routine_symbol->owner != nullptr)
    def->routine_symbol->owner->set_option_upwards(sto_has_operator);
  // An operator at unit level has level 2, so a higher level means it is declared inside another
  // routine.
  if (def->parameter_table->level > 2) emit_message(parser_e_local_operators_not_supported);
  if (is_class_method) {
    def->routine_options.include(po_classmethod);
    def->routine_options.include(po_staticmethod);
  }
  if (current_token == _ID) {
    // An operator may name its result before the colon, as in `operator + (a, b: TVec) r: TVec`.
    // Without the m_result switch the name is required, and the branch below reports its absence.
    def->set_result_name(token_original_text);
    consume_expected_token(_ID);
  } else if (!current_settings.mode_switches.contains(m_result)) {
    consume_expected_token(_ID);
  }
  const ttoken op = current_operator_token;
  // These operators have no result part. They are checked by their exact parameters and leave the
  // function before a colon is looked for.
  const bool management = op == _OP_INITIALIZE || op == _OP_FINALIZE || op == _OP_ADDREF || op == _OP_COPY;
  if (management) {
    def->rebuild_parameter_list();
    const std::int32_t n = def->parameters != nullptr ? def->parameters->item_count() : 0;
    bool ok;
    // Copy takes a constref source and a var destination, both of the owner's type; the other
    // three take one var parameter of that type. A Copy with two var parameters is therefore
    // refused.
    if (op == _OP_COPY)
      ok = n == 2 && def->parameter_at(0)->var_def == owner && def->parameter_at(0)->var_spez == vs_constref &&
           def->parameter_at(1)->var_def == owner && def->parameter_at(1)->var_spez == vs_var;
    else
      ok = n == 1 && def->parameter_at(0)->var_def == owner && def->parameter_at(0)->var_spez == vs_var;
    if (owner == nullptr) ok = false;
    if (!ok) emit_message(parser_e_impossible_operator_overload);
    if (ok && owner->def_kind == recorddef) {
      // The record declares the operator: its tables and those of the
      // records holding it call the operator.
      trecordsymtable* table = static_cast<trecorddef*>(owner)->record_table();
      const tmanagementoperator mop = management_operator_of_token(op);
      table->add_own_management_operator(mop);
      table->management_operators.include(mop);
    }
    // Set for a refused operator as well, so the definition has a result type in either case.
    def->result_def = void_type;
    return;
  }
  if (current_token != _COLON) {
    consume_expected_token(_COLON);
    // The error type stands in for the missing result, so later steps find a definition and not
    // nil.
    def->result_def = error_definition;
    skip_tokens_until(_SEMICOLON);
    return;
  }
  consume_expected_token(_COLON);
  def->result_def = parse_result_type(def);
  def->rebuild_parameter_list();
  // A class operator must involve its type. In TVec, `+ (a: Integer; b: TVec): Integer` passes
  // because of `b`, while one with Integer throughout is reported.
  if (is_class_method && def->result_def != owner) {
    if (owner == nullptr)
      emit_message_at(def->declaration_pos, type_e_type_identifier_expected);
    else if (!pdecsub_has_parameter_of_type(def, owner))
      emit_message1(parser_e_either_result_least_one, owner->record_source_name.view());
  }
  if (owner == nullptr || !is_class_method) {
    if ((op == _ASSIGNMENT || op == _OP_EXPLICIT) && def->parameters != nullptr && def->parameters->item_count() > 0) {
      tdef* first = def->parameter_at(0)->var_def;
      // A conversion from a type to itself is refused, such as `:=` from Integer to Integer.
      // Undefined types are left out, because type parameters of a generic have no real type to
      // compare yet.
      if (first != undefined_type && def->result_def != undefined_type && types_are_equal(def->result_def, first)) {
        emit_message(parser_e_impossible_overload_assignment_equal);
        return;
      }
    }
    if (!operator_declaration_acceptable(def, op)) emit_message(parser_e_impossible_operator_overload);
  }
}

}  // namespace

void parse_result_and_finish(tprocdef* def, bool is_class_method, tabstractrecorddef* owner) {
  tabstractrecorddef* real_owner = static_cast<tabstractrecorddef*>(def->owner_struct);
  switch (def->routine_kind) {
    case potype_constructor:
    case potype_class_constructor:
      if (def->routine_kind == potype_constructor && real_owner != nullptr) {
        auto* obj = real_owner->def_kind == objectdef ? static_cast<tobjectdef*>(static_cast<tdef*>(real_owner)) : nullptr;
        // Records, classes and Java classes return the constructed type, and a helper returns the
        // type it extends. Other object kinds return a boolean as wide as a pointer: qwordbool for
        // 8 bytes, otherwise longbool.
        if (obj == nullptr || obj->object_kind == odt_class || obj->object_kind == odt_javaclass)
          def->result_def = real_owner;
        else if (obj->object_kind == odt_helper && obj->extended_def != nullptr)
          def->result_def = obj->extended_def;
        else
          def->result_def = build_pointer_size == 8 ? qwordbool_type : longbool_type;
      } else {
        def->result_def = void_type;
      }
      break;
    case potype_destructor:
    case potype_class_destructor:
      def->result_def = void_type;
      break;
    case potype_operator:
      // A body outside its type has no owner argument, so the type is taken from the definition.
      pdecsub_finish_operator(def, is_class_method, owner != nullptr ? owner : real_owner);
      break;
    case potype_procedure:
      def->result_def = void_type;
      if (is_class_method) def->routine_options.include(po_classmethod);
      break;
    case potype_function:
      if (current_token == _COLON) {
        consume_expected_token(_COLON);
        def->result_def = parse_result_type(def);
      } else {
        const bool intf_owner = real_owner != nullptr && real_owner->def_kind == objectdef &&
                                is_interface_type(real_owner);
        // A body may leave out the result type its heading already gave, unless m_repeat_forward
        // asks for it again. While declarations are read it is required, except in an interface
        // type.
        if ((parsing_declarations_only && !intf_owner) || current_settings.mode_switches.contains(m_repeat_forward)) {
          consume_expected_token(_COLON);
          skip_tokens_until(_SEMICOLON);
        }
      }
      if (is_class_method) def->routine_options.include(po_classmethod);
      break;
    default:
      report_internal_error(2015052202);
  }
  if (def->result_def != nullptr && def->result_def->def_kind == filedef) emit_message(parser_e_illegal_function_result_type);
  // A directive may follow the heading without a semicolon, so none is demanded in that case.
  if (!is_routine_directive(false)) {
    if (current_token == _COLON && !is_void_type(def->result_def)) {
      emit_message(parser_e_fields_cannot_appear_after);
      skip_tokens_until(_SEMICOLON);
    }
    consume_expected_token(_SEMICOLON);
  }
}

namespace {

// The rules of constructor and destructor headings inside a structure:
// parameters, the required names and parameterless record constructors.
void pdecsub_check_structor_heading(tprocdef* def, tabstractrecorddef* owner) {
  const tfileposinfo& at = def->declaration_pos;
  // The counts of the definition are made later; the table is complete.
  bool has_parameters = false;
  TKZHashObjectList* symbols = def->parameter_table->symbols;
  for (std::int32_t i = 0; i < symbols->item_count() && !has_parameters; ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    // Hidden parameters, which the compiler adds itself, do not count. Otherwise a constructor
    // written without parameters could seem to have some.
    has_parameters = sym->sym_kind == paravarsym &&
                     !static_cast<tparavarsym*>(sym)->var_options.contains(vo_is_hidden_para);
  }
  const bool required_names = current_settings.global_switches.contains(cs_constructor_name);
  const shortstring name = def->routine_symbol != nullptr ? def->routine_symbol->name_text() : shortstring();
  switch (def->routine_kind) {
    case potype_class_constructor:
      if (has_parameters) emit_message_at(at, parser_e_class_constructors_cannot_parameters);
      // The module's initialisation and finalisation call them.
      if (active_module != nullptr) active_module->flags |= mf_classinits;
      break;
    case potype_class_destructor:
      if (has_parameters) emit_message_at(at, parser_e_class_destructors_cannot_parameters);
      if (active_module != nullptr) active_module->flags |= mf_classinits;
      break;
    case potype_constructor: {
      // The symbol's name is compared in upper case, so `Init` and `init` both satisfy the switch.
      if (required_names && name != shortstring("INIT")) emit_message_at(at, parser_e_constructor_name_must_init);
      // Records and helpers of records or plain types have a default
      // constructor of their own.
      bool without_own_default = owner->def_kind == recorddef;
      if (owner->def_kind == objectdef) {
        auto* object = static_cast<tobjectdef*>(owner);
        // A helper for a class or object is exempt: only helpers of records and of plain types
        // fall under the rule against parameterless constructors.
        without_own_default = object->object_kind == odt_helper && object->extended_def != nullptr &&
                              object->extended_def->def_kind != objectdef;
      }
      if (without_own_default && !has_parameters) emit_message_at(at, parser_e_parameterless_constructors_not_allowed);
      break;
    }
    case potype_destructor:
      if (required_names && name != shortstring("DONE")) emit_message_at(at, parser_e_destructor_name_must_done);
      if (has_parameters && current_settings.mode_switches.contains(m_kzr))
        emit_message_at(at, parser_e_destructors_cannot_parameters);
      break;
    default:
      break;
  }
}

// The recording of a generic routine's heading stops with the heading.
void pdecsub_end_heading_capture(tprocdef* def) {
  if (def == nullptr || !def->options.contains(df_generic) || def->generic_params == nullptr) return;
  if (static_cast<tstoreddef*>(def)->generic_tokens == nullptr || !active_scanner->is_capturing()) return;
  // Stops the capture only when it writes into this routine's own buffer. A recording begun for
  // something else, such as a generic type around the method, has to go on.
  if (active_scanner->record_buffer == static_cast<tstoreddef*>(def)->generic_tokens) active_scanner->end_token_capture();
}

}  // namespace

tprocdef* parse_routine_declaration(bool is_class_method, tabstractrecorddef* owner, bool is_generic) {
  tparsernestingguard guard;
  // Restored on each way out, errors included, so a heading read in the middle of another one does
  // not change the outer one's operator.
  const ttoken saved_operator = current_operator_token;
  current_operator_token = NOTOKEN;
  tprocdef* def = nullptr;
  bool ok = false;
  tproctypeoption kind = potype_none;
  switch (current_token) {
    case _FUNCTION:
      kind = potype_function;
      break;
    case _PROCEDURE:
      kind = potype_procedure;
      break;
    case _DESTRUCTOR:
      kind = is_class_method ? potype_class_destructor : potype_destructor;
      break;
    case _CONSTRUCTOR:
      kind = is_class_method ? potype_class_constructor : potype_constructor;
      break;
    default:
      // `operator` may arrive as a keyword or as a plain identifier with that identifier token, so
      // both forms are tested.
      if (current_token == _OPERATOR || (current_token == _ID && current_id_token == _OPERATOR)) kind = potype_operator;
      break;
  }
  if (kind == potype_none) {
    // The offending token is not consumed; the caller has to move past it.
    emit_message(parser_e_procedure_function_expected);
    current_operator_token = saved_operator;
    return nullptr;
  }
  // An operator's name is read as in a body, where `<` and `>` are no
  // generic brackets; the name is the token after `operator`, which the
  // scanner reads as that keyword is consumed.
  const tblock_type saved_block = block_type;
  if (kind == potype_operator) block_type = bt_body;
  try {
    consume_token_if(current_token);
  } catch (...) {
    block_type = saved_block;
    throw;
  }
  try {
    if (kind == potype_operator) {
      try {
        ok = parse_routine_name(owner, kind, is_generic, nullptr, nullptr, def);
      } catch (...) {
        block_type = saved_block;
        throw;
      }
      // Back to the former block type before the result is read, so that `<` and `>` in a result
      // type are treated as type brackets again.
      block_type = saved_block;
      if (def == nullptr) {
        if (current_token == _ID) consume_expected_token(_ID);
        if (current_token == _COLON) consume_expected_token(_COLON);
        skip_tokens_until(_SEMICOLON);
        consume_expected_token(_SEMICOLON);
        // The recovery has already consumed the semicolon. Setting ok keeps the general recovery
        // below from running a second time and taking a token of the next declaration.
        ok = true;
      }
    } else {
      ok = parse_routine_name(owner, kind, is_generic, nullptr, nullptr, def);
      // A function whose name failed still has a result part, which is skipped up to the
      // semicolon; the recovery below then takes the semicolon.
      if (!ok && kind == potype_function) {
        consume_expected_token(_COLON);
        skip_tokens_until(_SEMICOLON);
      }
      if (ok && def == nullptr) skip_to_semicolon();
    }
    if (ok && def != nullptr) {
      parse_result_and_finish(def, is_class_method, owner);
      // Runs only inside a type's declaration, so a body written outside does not repeat the
      // messages. The parameters have been read by then, which the check needs.
      if (owner != nullptr) pdecsub_check_structor_heading(def, owner);
    }
    pdecsub_end_heading_capture(def);
    if (!ok && !is_routine_directive(false)) {
      if (current_token == _COLON) {
        emit_message(parser_e_fields_cannot_appear_after);
        skip_tokens_until(_SEMICOLON);
      }
      consume_token_if(_SEMICOLON);
    }
  } catch (...) {
    // Without this the scanner would go on recording later source into the failed routine's
    // buffer.
    pdecsub_end_heading_capture(def);
    current_operator_token = saved_operator;
    throw;
  }
  current_operator_token = saved_operator;
  return def;
}

tprocdef* parse_record_method_declaration(tabstractrecorddef* owner, bool is_class_method, bool is_generic) {
  const bool saved = parsing_declarations_only;
  parsing_declarations_only = true;
  tprocdef* def = nullptr;
  try {
    def = parse_routine_declaration(is_class_method, owner, is_generic);
  } catch (...) {
    parsing_declarations_only = saved;
    throw;
  }
  parsing_declarations_only = saved;
  if (def != nullptr) {
    // Directives come before the check for `static`, which is itself one of them, and before the
    // calling convention, which they may set. The definition is registered last.
    parse_record_method_directives(def);
    // Class operators are exempt here, as pdecsub_finish_operator has already made them static.
    if (is_class_method && def->routine_kind != potype_operator && !def->routine_options.contains(po_staticmethod))
      emit_message_at(def->declaration_pos, parser_e_class_methods_must_static);
    handle_calling_convention(def, thccflags{hcc_declaration, hcc_check});
    add_routine_definition(def);
  }
  // The hints are read even when the heading gave no definition, so that words such as
  // `deprecated` are not left for the next declaration.
  tsymoptions hints;
  pshortstring text;
  while (parse_symbol_hint_directives(hints, text)) consume_token_if(_SEMICOLON);
  if (def != nullptr) {
    def->symbol_options = def->symbol_options + hints;
    // Moved only when a text was given, so a hint without one does not clear a message stored
    // earlier.
    if (text) def->deprecated_message = std::move(text);
  }
  return def;
}

}  // namespace qxc
