// The token readers of the parser.
#include "parser/parsetokens.h"

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "scanner/scanner.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Wraps the scanner's current token for the parser: matching, consuming and skipping tokens,
// turning a possibly qualified name into a symbol, and reading hint directives. Tokens are
// consumed through consume_expected_token or consume_token_if, which share one matching test and
// one advance step, so last_end_position stays right however an `end` is passed.
// read_identifier_symbol_and_name looks up the first word, lets resolve_unit_qualifier step past
// units and namespaces, then consumes the final word itself. The two depth counters are shared by
// the guard and chain objects, which must be undone in scope order.
tfileposinfo last_end_position{};
std::int32_t parser_nesting_depth = 0;
std::int32_t expression_chain_depth = 0;

tparsernestingguard::tparsernestingguard() {
  ++parser_nesting_depth;
  // The count already includes this level. With 10000 levels of reading open, chains may add up to
  // 90000 links before the combined limit is reached.
  if (parser_nesting_depth > max_parser_nesting ||
      parser_nesting_depth + expression_chain_depth > max_expression_depth) {
    // An exception leaving a constructor means the destructor never runs, so the level is given
    // back before the fatal message is raised.
    --parser_nesting_depth;
    emit_message(parser_f_source_nested_too_deeply);
    // A fatal message always aborts; the guard is never left half entered.
    ++parser_nesting_depth;
  }
}

void texpressionchain::add_link() {
  // Tested before counting, hence `>=` where the guard uses `>`: both allow a sum of exactly
  // max_expression_depth. The link is counted only after the test, so links_ equals what the
  // destructor subtracts.
  if (parser_nesting_depth + expression_chain_depth >= max_expression_depth)
    emit_message(parser_f_source_nested_too_deeply);
  ++links_;
  ++expression_chain_depth;
}

namespace {

// A keyword spelled as an identifier has _ID as current_token and its own token in
// current_id_token, so such a word matches both _ID and its keyword.
bool parsetokens_token_matches(ttoken t) { return current_token == t || current_id_token == t; }

void parsetokens_take_matching() {
  // The position must be saved before the read, which moves the current token on to the next one.
  if (current_token == _END) last_end_position = current_token_position;
  active_scanner->read_next_token();
}

}  // namespace

void consume_expected_token(ttoken expected) {
  if (parsetokens_token_matches(expected)) {
    parsetokens_take_matching();
    return;
  }
  std::string found;
  // An identifier is reported with its upper-case text, other tokens by their token text. Nothing
  // has been consumed on this path.
  if (current_token == _ID)
    found = "identifier " + token_upper_text.str();
  else
    found = std::string(token_text(current_token));
  emit_message2(scan_f_syntax_error_expected_but, token_text(expected), found);
}

bool consume_token_if(ttoken t) {
  if (!parsetokens_token_matches(t)) return false;
  parsetokens_take_matching();
  return true;
}

void skip_tokens_until(ttoken t) {
  while (!parsetokens_token_matches(t)) {
    // Without this test the loop would have no way to stop at the end of the file. Skipping to
    // _EOF itself never gets here, since the loop condition already matches it.
    if (current_token == _EOF) {
      consume_expected_token(t);
      emit_message(scan_f_unexpected_end_file);
      return;
    }
    // The current token matches itself, so this cannot fail; going through the common path records
    // the position of a skipped `end`.
    consume_expected_token(current_token);
  }
}

void skip_semicolons() {
  while (consume_token_if(_SEMICOLON)) {
  }
}

namespace {

// The name is the current word, which only the class modes reserve while
// they are off: the source needs one of those modes (03162).
bool parsetokens_needs_class_mode(const shortstring& name) {
  if (current_settings.mode_switches.contains(m_class)) return false;
  // The hint is given only while the unknown name is still the current token; once the name has
  // been consumed, current_id_token describes another word.
  if (upcase_ansistring(name.view()) != token_upper_text.view()) return false;
  // Plain identifiers have no keyword record to look at, and the table pointer is tested before
  // the next line dereferences it.
  if (current_id_token == _ID || current_id_token == _NOID || token_records == nullptr) return false;
  return (*token_records)[current_id_token].keyword_modes.contains(m_class);
}

}  // namespace

void report_identifier_not_found(const shortstring& name) {
  emit_message1(sym_e_identifier_not_found, name.view());
  if (parsetokens_needs_class_mode(name)) emit_message(parser_f_you_need_objkzr_s2);
}

void report_identifier_not_found_at(const tfileposinfo& position, const shortstring& name) {
  emit_message1_at(position, sym_e_identifier_not_found, name.view());
  if (parsetokens_needs_class_mode(name)) emit_message_at(position, parser_f_you_need_objkzr_s2);
}

namespace {

constexpr std::size_t parsetokens_qualified_name_limit = 127;

bool parsetokens_is_unit_or_namespace(const tsym* sym) {
  return sym != nullptr && (sym->sym_kind == unitsym || sym->sym_kind == namespacesym);
}

// The symbol of the dotted name in the module, when there is one.
tsym* parsetokens_lookup_in_module(tmodule* module, const std::string& name) {
  // The limit covers the whole dotted name, including a default namespace put in front. A name of
  // 128 characters counts as not found.
  if (name.size() > parsetokens_qualified_name_limit) return nullptr;
  tsym* found = nullptr;
  TSymtable* table = nullptr;
  if (!lookup_symbol_in_module(module, shortstring(upcase_ansistring(name)), found, table)) return nullptr;
  return found;
}

// The first default namespace that, put in front of the name, gives a unit
// or namespace symbol of the module.
tsym* parsetokens_lookup_with_scopes(tmodule* module, const std::string& name) {
  // Callers check first that unit_scopes exists and is not empty. Order decides: with the scopes
  // `A` and `B`, the name `C` is tried as `A.C`, then as `B.C`, and the first unit or namespace
  // wins.
  for (TCmdStrListItem* item = unit_scopes->first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next)) {
    tsym* found = parsetokens_lookup_in_module(module, item->str + "." + name);
    if (parsetokens_is_unit_or_namespace(found)) return found;
  }
  return nullptr;
}

tmodule* parsetokens_module_of_table(TSymtable* table) {
  // A unit or namespace symbol is expected to sit in a module-level table, whose module_id leads
  // back to the module.
  if (table->table_kind != globalsymtable && table->table_kind != staticsymtable) report_internal_error(200501154);
  for (TLinkedListItem* item = loaded_modules != nullptr ? loaded_modules->first : nullptr; item != nullptr;
       item = item->next) {
    auto* module = static_cast<tmodule*>(item);
    if (module->module_number == table->module_id) return module;
  }
  // With no list of loaded modules at all, the active module stands in as the owner.
  if (loaded_modules == nullptr && active_module != nullptr) return active_module;
  report_internal_error(201001120);
}

}  // namespace

bool resolve_unit_qualifier(tsym*& sym, TSymtable*& table, ttoken& token_to_consume, bool consume_id,
                            bool allow_specialize, bool& is_specialize, const shortstring& identifier) {
  token_to_consume = _ID;
  is_specialize = false;
  const bool have_scopes = unit_scopes != nullptr && unit_scopes->first_item() != nullptr;
  tmodule* current = module_by_number(current_file_position.module_index);
  // Default namespaces are tried only when the ordinary lookup found nothing, so a symbol already
  // in sight takes precedence.
  if (sym == nullptr && !identifier.empty() && have_scopes) {
    if (current == nullptr) report_internal_error(2018050301);
    sym = parsetokens_lookup_with_scopes(current, identifier.str());
    if (sym != nullptr) table = sym->owner;
  }
  if (!parsetokens_is_unit_or_namespace(sym)) return false;
  if (table == nullptr) table = sym->owner;
  tmodule* owner_module = parsetokens_module_of_table(table);
  // A unit symbol found through another module's table does not qualify names in the current
  // source. Clearing sym and returning true makes the caller treat the name as unknown; it has not
  // been consumed.
  if (current == nullptr || owner_module->module_index != current->module_index) {
    sym = nullptr;
    table = nullptr;
    return true;
  }
  if (consume_id) {
    // identifier may refer to the scanner's own token text, which changes when the name is
    // consumed, so the copy is made first.
    const shortstring name = identifier;
    consume_expected_token(_ID);
    // A unit's name that no point follows qualifies nothing: it is the
    // symbol of that name further out (`halt(3)` in a program named
    // "halt"), and the name is consumed already.
    if (sym->sym_kind == unitsym && current_token != _POINT) {
      token_to_consume = NOTOKEN;
      lookup_symbol_with_flags(name, tsymbol_search_flags{ssf_no_unit_symbols}, sym, table);
      return false;
    }
  }
  // With consume_id false the caller has consumed the name already, and the point must be the
  // current token here.
  consume_expected_token(_POINT);
  if (sym->sym_kind == namespacesym) {
    std::string full = sym->source_name().str();
    // Each round extends the dotted name by one word. For `A.B.C` with namespace `A` and unit
    // `A.B`, full becomes `A.B`, `B` and the point are consumed, and the loop stops at the unit
    // with `C` current.
    while (sym != nullptr && sym->sym_kind == namespacesym && current_token == _ID) {
      full += "." + token_original_text.str();
      tsym* next = parsetokens_lookup_in_module(current, full);
      if (next == nullptr && have_scopes) next = parsetokens_lookup_with_scopes(current, full);
      sym = next;
      if (parsetokens_is_unit_or_namespace(sym)) {
        consume_expected_token(_ID);
        consume_expected_token(_POINT);
      }
    }
    // The word that could not be resolved has not been consumed, so the caller's message names
    // that part of the qualifier.
    if (sym == nullptr) {
      table = nullptr;
      return true;
    }
    if (sym->sym_kind != unitsym) report_internal_error(201108260);
  }
  auto* unit = static_cast<tunitsym*>(sym);
  auto* unit_module = static_cast<tmodule*>(unit->module);
  const bool is_system =
      unit_module != nullptr && system_unit_symtable != nullptr && unit_module->interface_symtable == system_unit_symtable;
  shortstring wanted;
  bool have_name = false;
  if (current_token == _ID) {
    // In the system unit `char` depends on the mode, so it is looked up under the name of the
    // character type in force.
    if (is_system && token_upper_text.view() == "CHAR") {
      wanted = current_settings.mode_switches.contains(m_default_unicodestring) ? "WIDECHAR" : "ANSICHAR";
      have_name = true;
    } else if (allow_specialize && current_id_token == _SPECIALIZE) {
      // The word `specialize` is consumed here so that the generic's name becomes current. If no
      // identifier follows, nothing is looked up and sym ends up nil.
      consume_expected_token(_ID);
      is_specialize = true;
      if (current_token == _ID) {
        wanted = token_upper_text;
        have_name = true;
      }
    } else {
      wanted = token_upper_text;
      have_name = true;
    }
  } else if (current_token == _STRING && is_system) {
    // `string` is a keyword, not an identifier, so the caller must consume _STRING. Without
    // cs_refcountedstrings it means SHORTSTRING whatever the mode says.
    if (!current_settings.local_switches.contains(cs_refcountedstrings))
      wanted = "SHORTSTRING";
    else if (current_settings.mode_switches.contains(m_default_unicodestring))
      wanted = "UNICODESTRING";
    else
      wanted = "ANSISTRING";
    have_name = true;
    token_to_consume = _STRING;
  }
  // sym still holds the unit here; it is cleared so that a failed lookup cannot pass the unit off
  // as the result. The return value says only that a qualifier was handled, so callers must test
  // sym.
  sym = nullptr;
  table = nullptr;
  if (have_name && unit_module != nullptr) lookup_symbol_in_module(unit_module, wanted, sym, table);
  return true;
}

bool resolve_unit_qualifier_simple(tsym*& sym, TSymtable*& table, ttoken& token_to_consume, bool consume_id,
                                   const shortstring& identifier) {
  bool is_specialize = false;
  return resolve_unit_qualifier(sym, table, token_to_consume, consume_id, false, is_specialize, identifier);
}

bool read_identifier_symbol_and_name(tsym*& sym, TSymtable*& table, shortstring& original_name) {
  if (current_token != _ID) {
    consume_expected_token(_ID);
    sym = error_symbol;
    table = nullptr;
    return false;
  }
  sym = nullptr;
  table = nullptr;
  lookup_symbol(token_upper_text, sym, table);
  ttoken next = _ID;
  const shortstring written = token_original_text;
  // The return value is not needed: sym tells whether the name was found and next tells which
  // token is left to consume.
  resolve_unit_qualifier_simple(sym, table, next, true, token_upper_text);
  bool found = sym != nullptr;
  if (found) {
    emit_symbol_hints(sym, sym->options, sym->deprecation_message);
  } else {
    // With NOTOKEN the name is already behind the current token, so the saved spelling is reported
    // instead.
    report_identifier_not_found(next != NOTOKEN ? token_original_text : written);
    sym = error_symbol;
    table = nullptr;
  }
  // The word is consumed even when unknown, so the parser moves on after the error. Its spelling
  // is taken before the read.
  if (next != NOTOKEN) {
    original_name = token_original_text;
    consume_expected_token(next);
  } else {
    original_name = written;
  }
  return found;
}

bool read_identifier_symbol(tsym*& sym, TSymtable*& table) {
  shortstring ignored;
  return read_identifier_symbol_and_name(sym, table, ignored);
}

bool parse_symbol_hint_directives(tsymoptions& options, pshortstring& deprecation_text) {
  // Outside this mode the words are left unread for the caller.
  if (!current_settings.mode_switches.contains(m_hintdirective)) return false;
  struct thintword {
    ttoken word;
    tsymoption option;
  };
  static constexpr thintword hint_words[] = {{_LIBRARY, sp_hint_library},
                                             {_PLATFORM, sp_hint_platform},
                                             {_DEPRECATED, sp_hint_deprecated},
                                             {_EXPERIMENTAL, sp_hint_experimental},
                                             {_UNIMPLEMENTED, sp_hint_unimplemented}};
  bool any = false;
  for (;;) {
    const thintword* hint = nullptr;
    for (const thintword& h : hint_words)
      if (current_id_token == h.word) hint = &h;
    if (hint == nullptr) break;
    // A repeated word is reported but still consumed below, which keeps the loop moving.
    if (options.contains(hint->option))
      emit_message1(parser_e_directive_not_allowed_here, token_text(hint->word));
    else
      options.include(hint->option);
    consume_expected_token(hint->word);
    any = true;
    if (hint->word == _DEPRECATED && (current_token == _CSTRING || current_token == _CCHAR)) {
      // Only the first text is kept, and it must be stored before the string token is consumed.
      if (deprecation_text.is_nil())
        deprecation_text = pshortstring(current_token == _CSTRING ? std::string_view(string_token_text)
                                                                    : token_upper_text.view());
      consume_expected_token(current_token);
      options.include(sp_has_deprecated_msg);
    }
  }
  return any;
}

// Call this only when no guard or chain object is alive: their destructors would take the cleared
// counters below zero.
void reset_parsetokens_state() {
  last_end_position = tfileposinfo{};
  parser_nesting_depth = 0;
  expression_chain_depth = 0;
}

}  // namespace qxc
