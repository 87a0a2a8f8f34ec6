// The scanner's directive dispatch and conditional compilation: the
// directive tables, switch lists, the stack of open conditional blocks, the
// skipping of rejected regions, and the argument readers of the handlers.
#include <string>

#include "driver/classes/cclasses.h"
#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "scanner/scannermodule.h"
#include "symbols/symtable.h"

namespace qxc {

const char* const preproc_directive_names[preproctyp_count] = {"$IFDEF", "$IFNDEF", "$IF",
                                                               "$IFOPT", "$ELSE",   "$ELSEIF"};

TKZHashObjectList* general_directives = nullptr;
TKZHashObjectList* mac_directives = nullptr;

namespace {

bool mode_on(tmodeswitch m) { return current_settings.mode_switches.contains(m); }

const char* accepted_text(bool accepting) { return accepting ? "accepted" : "rejected"; }

tscannerfile& scanner() { return *active_scanner; }

// The name of the file with that index: through the current module's file
// manager, else among the files on the scanner's input stack.
std::string file_name_of_index(tscannerfile& s, std::int32_t index) {
  tmodulebase* module = scanner_module();
  if (module != nullptr && module->source_files != nullptr) {
    std::string name = module->source_files->file_name_by_index(index);
    if (!name.empty()) return name;
  }
  for (tinputfile* f = s.input_file; f != nullptr; f = f->including_file)
    if (f->file_index == index && !f->is_memory_text) return f->name;
  return std::string();
}

tdirectiveitem* find_directive(const shortstring& name) {
  TKZHashObjectList* table = current_directive_table();
  if (table == nullptr || name.empty()) return nullptr;
  return static_cast<tdirectiveitem*>(table->find_by_name(name));
}

// ---------------------------------------------------------------------------
// Conditions.

bool evaluate_defined(shortstring& shown_text, bool negate) {
  tscannerfile& s = scanner();
  s.skip_spaces();
  shortstring name = s.read_identifier();
  shown_text = name;
  if (name.empty()) {
    emit_message(scan_e_evaluating_conditional_compiling_expression);
    return negate;
  }
  bool defined = is_macro_defined(name.view());
  return negate ? !defined : defined;
}

bool evaluate_ifdef(shortstring& shown_text) { return evaluate_defined(shown_text, false); }

bool evaluate_ifndef(shortstring& shown_text) { return evaluate_defined(shown_text, true); }

bool evaluate_ifopt(shortstring& shown_text) {
  tscannerfile& s = scanner();
  flush_pending_switches();
  s.skip_spaces();
  shortstring name = s.read_identifier();
  shown_text = name;
  if (name.length() >= 2) {
    emit_message1(scan_w_illegal_compiler_switch, name.view());
    return false;
  }
  char state = s.read_switch_state();
  if (state != '+' && state != '-') {
    emit_message(scan_e_evaluating_conditional_compiling_expression);
    return false;
  }
  shown_text.append(state);
  // Without a name there is no letter: check_switch refuses it.
  return check_switch(name.empty() ? '\0' : name[1], state);
}

// ---------------------------------------------------------------------------
// The scanner's own conditional directives.

void directive_if() { scanner().push_conditional(pp_if, evaluate_if_expression, scan_cl_if_found); }
void directive_ifdef() { scanner().push_conditional(pp_ifdef, evaluate_ifdef, scan_cl_ifdef_found); }
void directive_ifndef() { scanner().push_conditional(pp_ifndef, evaluate_ifndef, scan_cl_ifndef_found); }
void directive_ifopt() { scanner().push_conditional(pp_ifopt, evaluate_ifopt, scan_cl_ifopt_found); }
void directive_else() { scanner().else_conditional(); }
void directive_elseif() { scanner().elseif_conditional(evaluate_if_expression); }
void directive_endif() { scanner().pop_conditional(); }

void add_directive(std::string_view name, tdirectivemode mode, bool conditional, tdirectiveproc handler) {
  shortstring upper = upcase_shortstring(shortstring(name));
  if (mode == directive_all || mode == directive_turbo)
    create<tdirectiveitem>(general_directives, upper, conditional, handler);
  if (mode == directive_all || mode == directive_mac)
    create<tdirectiveitem>(mac_directives, upper, conditional, handler);
}

// Reads the state word after blanks: ON, OFF and, when allowed, DEFAULT;
// '\0' for anything else.
char read_state_word(tscannerfile& s, bool allow_default) {
  s.skip_spaces();
  shortstring word = s.read_identifier();
  if (word == shortstring("ON")) return '+';
  if (word == shortstring("OFF")) return '-';
  if (allow_default && word == shortstring("DEFAULT")) return '*';
  return '\0';
}

bool is_blank(char c) { return c == ' ' || c == 9; }

}  // namespace

// ---------------------------------------------------------------------------
// Blocks and directive items.

tpreprocstack::tpreprocstack(preproctyp kind, bool accepting, tpreprocstack* enclosing)
    : kind(kind), accepting(accepting), enclosing(enclosing) {}

tdirectiveitem::tdirectiveitem(TKZHashObjectList* list, const shortstring& name, bool conditional,
                               tdirectiveproc handler)
    : TKZHashObject(list, name), conditional(conditional), handler(handler) {}

TKZHashObjectList* current_directive_table() { return mode_on(m_mac) ? mac_directives : general_directives; }

void register_directive(std::string_view name, tdirectivemode mode, tdirectiveproc handler) {
  add_directive(name, mode, false, handler);
}

void register_conditional_directive(std::string_view name, tdirectivemode mode, tdirectiveproc handler) {
  add_directive(name, mode, true, handler);
}

namespace {

// What the symbol lookups ask of the active scanner: whether one exists and
// whether it evaluates a $IF (uses made there are not counted).
tlookupscannerstate scanner_state_for_lookups() {
  if (active_scanner == nullptr) return tlookupscannerstate::no_scanner;
  return active_scanner->in_compile_time_expression ? tlookupscannerstate::evaluating_expression
                                                    : tlookupscannerstate::reading_source;
}

}  // namespace

void init_scanner() {
  lookup_scanner_state = scanner_state_for_lookups;
  if (wide_token_text == nullptr) widestring_create(wide_token_text);
  if (general_directives == nullptr) general_directives = create<TKZHashObjectList>(true);
  if (mac_directives == nullptr) mac_directives = create<TKZHashObjectList>(true);

  register_directive("I", directive_all, directive_include);
  register_directive("DEFINE", directive_all, directive_define);
  register_directive("UNDEF", directive_all, directive_undefine);
  register_conditional_directive("IF", directive_all, directive_if);
  register_conditional_directive("IFDEF", directive_all, directive_ifdef);
  register_conditional_directive("IFNDEF", directive_all, directive_ifndef);
  register_conditional_directive("ELSE", directive_all, directive_else);
  register_conditional_directive("ELSEIF", directive_all, directive_elseif);
  register_conditional_directive("ENDIF", directive_all, directive_endif);

  register_directive("INCLUDE", directive_turbo, directive_include);
  register_directive("LIBPREFIX", directive_turbo, directive_libprefix);
  register_directive("LIBSUFFIX", directive_turbo, directive_libsuffix);
  register_directive("EXTENSION", directive_turbo, directive_extension);
  register_conditional_directive("IFEND", directive_turbo, directive_endif);
  register_conditional_directive("IFOPT", directive_turbo, directive_ifopt);

  register_directive("SETC", directive_mac, directive_setc);
  register_directive("DEFINEC", directive_mac, directive_definec);
  register_directive("UNDEFC", directive_mac, directive_undefine);
  register_conditional_directive("IFC", directive_mac, directive_if);
  register_conditional_directive("ELSEC", directive_mac, directive_else);
  register_conditional_directive("ELIFC", directive_mac, directive_elseif);
  register_conditional_directive("ENDC", directive_mac, directive_endif);
}

void done_scanner() {
  lookup_scanner_state = nullptr;
  if (general_directives != nullptr) free_object(general_directives);
  general_directives = nullptr;
  if (mac_directives != nullptr) free_object(mac_directives);
  mac_directives = nullptr;
  widestring_free(wide_token_text);
  release_replayed_message_states();
}

// ---------------------------------------------------------------------------
// Directive dispatch.

void tscannerfile::handle_directive() {
  publish_token_position();
  read_char();  // the "$"
  shortstring name = read_identifier();
  if (name.empty()) {
    emit_message1(scan_w_illegal_compiler_switch, "$");
    return;
  }
  if (reported_unknown_directives->find_by_name(name) == nullptr) {
    // Switch lists: "R+,Q-".
    while (name.length() == 1 && (current_char == '+' || current_char == '-')) {
      char state = current_char;
      emit_message1(scan_cl_handling_switch, std::string("$") + name[1] + state);
      handle_switch(name[1], state);
      read_char();
      name.set_length(0);
      if (current_char != ',') break;
      read_char();
      name = read_identifier();
      if (name.empty() && current_char == '$' && mode_on(m_kzr)) {
        read_char();
        name = read_identifier();
      }
      if (name.empty()) {
        emit_message1(scan_w_illegal_compiler_directive, std::string("$") + current_char);
        break;
      }
    }
    if (!name.empty()) {
      tdirectiveitem* item = find_directive(name);
      if (item == nullptr) {
        reported_unknown_directives->add_named(name, this);
        emit_message1(scan_w_illegal_compiler_directive, std::string("$").append(name.view()));
      } else if (item->conditional) {
        handle_conditional_directive(item);
      } else {
        emit_message1(scan_cl_handling_switch, std::string("$").append(name.view()));
        item->handler();
      }
    }
  }
  if (comment_depth > 0) read_comment_text();
  current_comment_style = comment_none;
}

void tscannerfile::handle_conditional_directive(tdirectiveitem* item) {
  save_token_position();
  for (;;) {
    publish_token_position();
    emit_message1(scan_cl_handling_switch, std::string("$").append(item->name_text().view()));
    item->handler();
    if (conditional_stack == nullptr || conditional_stack->accepting) break;
    emit_message(scan_cl_skipping_until);
    tdirectiveitem* found = nullptr;
    do {
      skip_until_directive();
      found = find_directive(read_identifier());
    } while (found == nullptr || !found->conditional);
    publish_token_position();
    item = found;
  }
  restore_token_position();
}

// ---------------------------------------------------------------------------
// The block stack.

void tscannerfile::push_conditional(preproctyp kind, tconditionevaluator evaluator, tmsgnumber log_message) {
  bool accepting = false;
  shortstring shown;
  if (conditional_stack == nullptr || conditional_stack->accepting) accepting = evaluator(shown);
  tpreprocstack* block = create<tpreprocstack>(kind, accepting, conditional_stack);
  block->shown_text = shown;
  block->line = line_number;
  block->file_index = input_file != nullptr ? input_file->file_index : 0;
  conditional_stack = block;
  emit_message2(log_message, block->shown_text.view(), accepted_text(accepting));
}

void tscannerfile::else_conditional() {
  tpreprocstack* block = conditional_stack;
  if (block == nullptr || block->kind == pp_else) {
    emit_message(scan_e_endif_without_if_n);
    return;
  }
  if (block->kind == pp_elseif)
    block->accepting = false;
  else if (block->enclosing == nullptr || block->enclosing->accepting)
    block->accepting = !block->accepting;
  block->kind = pp_else;
  block->line = line_number;
  block->file_index = input_file != nullptr ? input_file->file_index : 0;
  emit_message2(scan_cl_else_found, block->shown_text.view(), accepted_text(block->accepting));
}

void tscannerfile::elseif_conditional(tconditionevaluator evaluator) {
  tpreprocstack* block = conditional_stack;
  if (block == nullptr || (block->kind != pp_if && block->kind != pp_elseif)) {
    emit_message(scan_e_endif_without_if_n);
    return;
  }
  if (block->kind == pp_elseif) {
    block->accepting = false;
  } else if (block->accepting) {
    block->accepting = false;
    block->kind = pp_elseif;
  } else if (block->enclosing == nullptr || block->enclosing->accepting) {
    shortstring shown;
    bool accepted = evaluator(shown);
    // The end of the input inside the condition has reported and freed
    // every open block, this one too.
    if (conditional_stack == nullptr) return;
    if (accepted) {
      block->accepting = true;
      block->shown_text = shown;
      block->kind = pp_elseif;
    }
  }
  block->line = line_number;
  block->file_index = input_file != nullptr ? input_file->file_index : 0;
  emit_message2(scan_cl_else_found, block->shown_text.view(), accepted_text(block->accepting));
}

void tscannerfile::pop_conditional() {
  tpreprocstack* block = conditional_stack;
  if (block == nullptr) {
    emit_message(scan_e_endif_without_if_n);
    return;
  }
  emit_message1(scan_cl_endif_found, block->shown_text.view());
  conditional_stack = block->enclosing;
  free_object(block);
}

void tscannerfile::report_open_conditionals() {
  while (conditional_stack != nullptr) {
    tpreprocstack* block = conditional_stack;
    emit_message4(scan_e_endif_expected_defined_line, preproc_directive_names[block->kind], block->shown_text.view(),
                  file_name_of_index(*this, block->file_index), int32_to_text(block->line).view());
    pop_conditional();
  }
}

// ---------------------------------------------------------------------------
// Skipping a rejected region.

void tscannerfile::skip_until_directive() {
  // A "{" that opened a comment at depth 0 was just seen: a "$" now starts
  // a directive.
  bool opener = false;
  for (;;) {
    switch (current_char) {
      case '{':
        if (current_comment_style == comment_none || current_comment_style == comment_tp) {
          bool outside = comment_depth == 0;
          current_comment_style = comment_tp;
          enter_comment();
          if (outside) opener = true;
        }
        break;
      case '$':
        if (opener) {
          read_char();
          return;
        }
        break;
      case '}':
        if (current_comment_style == comment_tp ||
            (current_comment_style == comment_oldtp && comment_delimiters_interchangeable())) {
          leave_comment();
          if (comment_depth == 0) current_comment_style = comment_none;
        }
        opener = false;
        break;
      case '(':
        if (current_comment_style == comment_none) {
          read_char();
          if (current_char != '*') continue;  // judge the character after "("
          read_char();
          if (current_char == '$') {
            current_comment_style = comment_oldtp;
            enter_comment();
            read_char();
            return;
          }
          skip_paren_comment(false);
          continue;
        }
        opener = false;
        break;
      case '*':
        opener = false;
        if (current_comment_style == comment_oldtp) {
          read_char();
          if (current_char != ')') continue;  // judge the character after "*"
          leave_comment();
          current_comment_style = comment_none;
        } else if (current_comment_style == comment_tp && comment_delimiters_interchangeable()) {
          read_char();
          if (current_char != ')') continue;
          leave_comment();
          if (comment_depth == 0) current_comment_style = comment_none;
        }
        break;
      case '/':
        if (current_comment_style == comment_none) {
          read_char();
          if (current_char == '/') skip_line_comment();
          continue;
        }
        opener = false;
        break;
      case '\'':
        if (current_comment_style == comment_none) {
          // A string; it ends at its closing quote or at the end of its line
          // (a lone quote), whose line break is then counted below.
          for (;;) {
            read_char();
            if (current_char == end_of_input_char) fail_at_end_of_file();
            if (current_char == 10 || current_char == 13) break;
            if (current_char == '\'') {
              read_char();
              if (current_char != '\'') break;
            }
          }
          continue;
        }
        break;
      case 10:
      case 13:
        line_break();
        break;
      case end_of_input_char:
        advance_input();
        if (input_exhausted()) fail_at_end_of_file();
        continue;
      default:
        opener = false;
        break;
    }
    read_char();
  }
}

// ---------------------------------------------------------------------------
// Argument readers.

shortstring tscannerfile::read_comment_text() { return shortstring(read_whole_comment_text(true)); }

std::string tscannerfile::read_whole_comment_text(bool read_closing_char) {
  std::string text;
  const bool paren = current_comment_style == comment_oldtp;
  // Where the two kinds close alike, "}" and "*)" end either.
  const bool either = comment_delimiters_interchangeable();
  for (;;) {
    switch (current_char) {
      case end_of_input_char:
        advance_input();
        if (input_exhausted()) fail_at_end_of_file();
        continue;
      case 10:
      case 13:
        line_break();
        break;
      case '{':
        if (!paren) enter_comment();
        break;
      case '}':
        if (!paren || either) {
          leave_comment();
          if (comment_depth <= 0) {
            if (read_closing_char) read_char();
            return text;
          }
        }
        break;
      case '*':
        if (paren || either) {
          read_char();
          if (current_char == ')') {
            leave_comment();
            if (read_closing_char) read_char();
            return text;
          }
          text += '*';
          continue;  // judge the character after "*"
        }
        text += '*';
        break;
      default:
        text += current_char;
        break;
    }
    read_char();
  }
}

char tscannerfile::read_switch_state() {
  if (current_char == '+' || current_char == '-') return current_char;
  if (is_blank(current_char)) {
    char state = read_state_word(*this, false);
    if (state != '\0') return state;
  }
  emit_message(scan_e_wrong_switch_toggle_use);
  return '\0';
}

char tscannerfile::read_switch_state_or_default(char default_state) {
  if (current_char == '+' || current_char == '-') return current_char;
  if (is_blank(current_char)) skip_spaces();
  if (current_char == '*' || current_char == '}') return default_state;
  if (current_char == '+' || current_char == '-') return current_char;
  char state = read_state_word(*this, false);
  if (state != '\0') return state;
  emit_message(scan_e_wrong_switch_toggle_use);
  return '\0';
}

char tscannerfile::read_switch_state_with_default_keyword() {
  if (current_char == '+' || current_char == '-' || current_char == '*') return current_char;
  if (is_blank(current_char)) {
    char state = read_state_word(*this, true);
    if (state != '\0') return state;
  }
  emit_message(scan_e_wrong_switch_toggle_use_off);
  return '\0';
}

}  // namespace qxc
