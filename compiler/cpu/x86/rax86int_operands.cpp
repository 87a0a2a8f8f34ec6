// The operand grammar of the Intel-syntax reader: constant expressions
// with at most one relocatable symbol, record-field paths, memory
// references in square brackets, and whole operands with size keywords,
// PTR, type casts, registers, labels and Pascal names.
#include <utility>

#include "codegen/procinfo.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/rax86int.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

bool intel_is_size_keyword(tx86intreader::tasmtoken t) {
  return t >= tx86intreader::AS_BYTE && t <= tx86intreader::AS_YMMWORD;
}

std::int64_t intel_size_keyword_bytes(tx86intreader::tasmtoken t) {
  switch (t) {
    case tx86intreader::AS_BYTE: return 1;
    case tx86intreader::AS_WORD: return 2;
    case tx86intreader::AS_DWORD: return 4;
    case tx86intreader::AS_QWORD: return 8;
    case tx86intreader::AS_TBYTE: return 10;
    case tx86intreader::AS_DQWORD: case tx86intreader::AS_OWORD: case tx86intreader::AS_XMMWORD: return 16;
    case tx86intreader::AS_YWORD: case tx86intreader::AS_YMMWORD: return 32;
    default: return 0;
  }
}

bool intel_ends_in_operator(const std::string& text) {
  if (text.empty()) return false;
  const char c = text.back();
  return c == '+' || c == '-' || c == '*' || c == '/';
}

// A record-field path may step over a name that is also a keyword.
bool intel_token_is_name(tx86intreader::tasmtoken t, const std::string& text) {
  if (t == tx86intreader::AS_ID || t == tx86intreader::AS_REGISTER) return true;
  if (text.empty()) return false;
  const char c = text[0];
  return (c >= 'A' && c <= 'Z') || c == '_';
}

bool intel_is_memory(const TOperand& oper) { return oper.opr.kind == OPR_LOCAL || oper.opr.kind == OPR_REFERENCE; }

}  // namespace

TAsmSymbol* tx86intreader::symbol_of_expression(const tconstsymbolexpression& e) {
  if (e.label != nullptr) return e.label;
  return current_asmdata->reference_external_symbol(shortstring(e.symbol_name), e.symbol_type);
}

// ---------------------------------------------------------------------------
// Expressions.

void tx86intreader::build_record_offset_size(const std::string& start, std::int64_t& offset, std::int64_t& size,
                                             std::string& routine_name, bool vmt_offset_wanted, bool& has_type_cast) {
  std::string path = start;
  while (current_token == AS_DOT) {
    consume(AS_DOT);
    if (!intel_token_is_name(current_token, token_text)) {
      consume(AS_ID);  // fatal
      break;
    }
    path += '.';
    path += token_text;
    consume(current_token);
  }
  shortstring routine;
  if (!record_offset_and_size(path, offset, size, routine, vmt_offset_wanted, has_type_cast))
    emit_message(asmr_e_error_building_record_offset);
  routine_name = routine.str();
}

void tx86intreader::read_sizeof_or_type(std::string& text) {
  consume(current_token);
  const bool parenthesised = current_token == AS_LPAREN;
  if (parenthesised) consume(AS_LPAREN);
  std::int64_t size = 0;
  if (current_token != AS_ID) {
    emit_message(asmr_e_type_used_without_identifier);
  } else {
    const std::string name = token_text;
    consume(AS_ID);
    if (current_token == AS_DOT) {
      std::int64_t offset = 0;
      std::string routine;
      bool cast = false;
      build_record_offset_size(name, offset, size, routine, false, cast);
      if (!routine.empty()) emit_message(asmr_e_wrong_symbol_type);
    } else {
      tsym* symbol = nullptr;
      TSymtable* table = nullptr;
      search_assembler_identifier(shortstring(name), symbol, table);
      if (symbol == nullptr) {
        emit_message1(sym_e_unknown_identifier, name);
      } else if (symbol->sym_kind == staticvarsym || symbol->sym_kind == localvarsym ||
                 symbol->sym_kind == paravarsym) {
        size = static_cast<tabstractvarsym*>(symbol)->var_def->byte_size();
      } else if (symbol->sym_kind == typesym && static_cast<ttypesym*>(symbol)->type_def != nullptr) {
        size = static_cast<ttypesym*>(symbol)->type_def->byte_size();
      } else {
        emit_message(asmr_e_wrong_symbol_type);
      }
    }
  }
  if (parenthesised) consume(AS_RPAREN);
  text += std::to_string(size);
}

void tx86intreader::read_expression_identifier(tconstsymbolexpressioninputflags in_flags,
                                               tconstsymbolexpression& result, std::string& text) {
  const std::string name = token_text;
  const tasmtoken token_before = previous_token;
  std::string symbol_name;
  TAsmsymtype symbol_type = AT_DATA;
  TAsmLabel* label = nullptr;
  bool type_name = false;
  std::string field_path;  // a field found by its bare name: the path from its owner
  tarraydef* array = nullptr;
  std::int64_t value = 0;
  if (name == "@CODE" || name == "@DATA") {
    symbol_name = name;
    symbol_type = AT_SECTION;
  } else if (get_constant_of_identifier(shortstring(name), value)) {
    text += std::to_string(value);
    consume(AS_ID);
    return;
  } else if (is_local_label(name)) {
    find_or_create_local_label(name, label, false);
    symbol_name = label->name_text().str();
    symbol_type = AT_FUNCTION;
  } else if (get_label_of_pascal_label(shortstring(name), label, false)) {
    symbol_name = label->name_text().str();
    symbol_type = AT_FUNCTION;
  } else {
    tsym* symbol = nullptr;
    TSymtable* table = nullptr;
    search_assembler_identifier(shortstring(name), symbol, table);
    if (symbol == nullptr) {
      emit_message1(sym_e_unknown_identifier, name);
    } else {
      switch (symbol->sym_kind) {
        case staticvarsym: {
          auto* var = static_cast<tabstractvarsym*>(symbol);
          symbol_name = symbol->assembler_name().str();
          if (var->var_def != nullptr && var->var_def->def_kind == arraydef)
            array = static_cast<tarraydef*>(var->var_def);
          break;
        }
        case localvarsym:
        case paravarsym: emit_message(asmr_e_cannot_use_local_variable); break;
        case fieldvarsym: {
          TSymtable* owner = symbol->owner;
          const std::string owner_name = owner != nullptr ? std::string(owner->name.view()) : std::string();
          field_path = upcase_ansistring(owner_name) + "." + name;
          break;
        }
        case typesym: {
          tdef* def = static_cast<ttypesym*>(symbol)->type_def;
          if (def != nullptr && (def->def_kind == recorddef || def->def_kind == objectdef)) {
            type_name = true;
            result.size = def->byte_size();
          } else {
            emit_message(asmr_e_wrong_symbol_type);
          }
          break;
        }
        case procsym: {
          auto* routine = static_cast<tprocsym*>(symbol);
          if (routine->overloads != nullptr && routine->overloads->item_count() > 0) {
            if (routine->overloads->item_count() > 1) emit_message(asmr_w_calling_overload_function_assembler);
            symbol_name = static_cast<tprocdef*>(routine->overloads->item_at(0))->assembler_name().str();
            symbol_type = AT_FUNCTION;
          }
          break;
        }
        default: emit_message(asmr_e_wrong_symbol_type); break;
      }
    }
  }
  const auto take_symbol = [&](const std::string& taken, TAsmsymtype type, TAsmLabel* taken_label) {
    if (!result.symbol_name.empty()) {
      emit_message(asmr_e_cannot_use_multiple_relocatable);
      return;
    }
    if (!text.empty() && text.back() != '+') {
      if (!in_flags.contains(cseif_needofs))
        emit_message(asmr_e_relocatable_symbol_can_only);
      else if (token_before != AS_OFFSET)
        emit_message(asmr_e_need_use_offset_here);
    }
    result.symbol_name = taken;
    result.symbol_type = type;
    result.label = taken_label;
  };
  if (!symbol_name.empty()) take_symbol(symbol_name, symbol_type, label);
  consume(AS_ID);
  if (current_token == AS_DOT || !field_path.empty()) {
    std::int64_t offset = 0;
    std::int64_t size = 0;
    std::string routine;
    bool cast = false;
    build_record_offset_size(field_path.empty() ? name : field_path, offset, size, routine, false, cast);
    if (!routine.empty()) {
      // A method reached through its type: its entry is the symbol.
      if (result.symbol_name.empty()) take_symbol(routine, AT_FUNCTION, nullptr);
      if (!text.empty() && text.back() == '+') text.pop_back();
    } else {
      text += std::to_string(offset);
      if (size > 0) result.size = size;
    }
  } else if (!symbol_name.empty() && !text.empty() && text.back() == '+') {
    text.pop_back();
  } else if (type_name) {
    text += '0';
  } else if (intel_ends_in_operator(text)) {
    text.pop_back();
  }
  if (array != nullptr && current_token == AS_LBRACKET) {
    consume(AS_LBRACKET);
    const std::int64_t index = build_const_expression();
    if (index < array->low_range) {
      emit_message(asmr_e_constant_value_out_bounds);
    } else {
      if (!text.empty() && !intel_ends_in_operator(text)) text += '+';
      text += std::to_string((index - array->low_range) * array->element_byte_size());
    }
    consume(AS_RBRACKET);
  }
  if (!symbol_name.empty()) {
    switch (current_token) {
      case AS_COMMA: case AS_RBRACKET: case AS_SEPARATOR: case AS_END: case AS_PLUS: case AS_MINUS: break;
      default: emit_message(asmr_e_relocatable_symbol_can_only); break;
    }
  }
}

tconstsymbolexpression tx86intreader::build_const_symbol_expression(tconstsymbolexpressioninputflags in_flags) {
  tconstsymbolexpression result;
  std::string text = in_flags.contains(cseif_startingminus) ? "-" : "";
  bool failed = false;
  int depth = 0;
  const bool saved_in_expression = in_expression;
  in_expression = true;
  const bool reference_like = in_flags.contains(cseif_referencelike);
  const bool in_reference = in_flags.contains(cseif_isref);
  for (bool done = false; !done;) {
    if (reference_like && intel_is_size_keyword(current_token)) {
      consume(current_token);
      consume(AS_PTR);
      continue;
    }
    switch (current_token) {
      case AS_LBRACKET:
        if (!reference_like) {
          if (!failed) emit_message(asmr_e_invalid_constant_expression);
          failed = true;
          consume(AS_LBRACKET);
          break;
        }
        if (!text.empty() && text.back() != '+' && text.back() != '-') text += '+';
        text += '[';
        consume(AS_LBRACKET);
        break;
      case AS_RBRACKET:
        if (!reference_like) {
          done = true;
          break;
        }
        text += ']';
        consume(AS_RBRACKET);
        break;
      case AS_STRING: {
        if (token_text.empty() || token_text.size() > 4) {
          emit_message1(asmr_e_invalid_string_opcode_operand, token_text);
          text += '0';
        } else {
          std::uint64_t packed = 0;
          for (char c : token_text) packed = (packed << 8) | static_cast<unsigned char>(c);
          text += std::to_string(packed);
        }
        consume(AS_STRING);
        break;
      }
      case AS_INTNUM:
        text += token_text;
        consume(AS_INTNUM);
        break;
      case AS_LPAREN:
        text += '(';
        ++depth;
        consume(AS_LPAREN);
        break;
      case AS_RPAREN:
        if (depth == 0) {
          done = true;
          break;
        }
        text += ')';
        --depth;
        consume(AS_RPAREN);
        break;
      case AS_PLUS:
        consume(AS_PLUS);
        if (in_reference && (current_token == AS_REGISTER || current_token == AS_LBRACKET)) {
          done = true;
          break;
        }
        text += '+';
        break;
      case AS_STAR:
        consume(AS_STAR);
        if (in_reference && current_token == AS_REGISTER) {
          done = true;
          break;
        }
        text += '*';
        break;
      case AS_MINUS: text += '-'; consume(current_token); break;
      case AS_SLASH: text += '/'; consume(current_token); break;
      case AS_MOD: text += '%'; consume(current_token); break;
      case AS_SHL: text += '<'; consume(current_token); break;
      case AS_SHR: text += '>'; consume(current_token); break;
      case AS_NOT: text += '~'; consume(current_token); break;
      case AS_AND: text += '&'; consume(current_token); break;
      case AS_OR: text += '|'; consume(current_token); break;
      case AS_XOR: text += '^'; consume(current_token); break;
      case AS_OFFSET:
        result.out_flags.include(cseof_hasofs);
        in_flags.include(cseif_needofs);
        consume(AS_OFFSET);
        if (current_token != AS_ID) emit_message(asmr_e_offset_used_without_identifier);
        break;
      case AS_VMTOFFSET: {
        consume(AS_VMTOFFSET);
        if (current_token != AS_ID) {
          emit_message(asmr_e_offset_used_without_identifier);
          break;
        }
        const std::string name = token_text;
        consume(AS_ID);
        std::int64_t offset = 0;
        std::int64_t size = 0;
        std::string routine;
        bool cast = false;
        build_record_offset_size(name, offset, size, routine, true, cast);
        text += std::to_string(offset);
        break;
      }
      case AS_SIZEOF:
      case AS_TYPE: read_sizeof_or_type(text); break;
      case AS_ID:
        // An instruction right after a complete term ends the data.
        if ((previous_token == AS_INTNUM || previous_token == AS_RPAREN || previous_token == AS_ID) &&
            is_opcode(token_text)) {
          done = true;
          break;
        }
        read_expression_identifier(in_flags, result, text);
        break;
      case AS_COMMA: case AS_COLON: case AS_SEPARATOR: case AS_ALIGN: case AS_DB: case AS_DW: case AS_DD:
      case AS_DQ: case AS_END: case AS_PTR:
        done = true;
        break;
      default:
        if (!failed) emit_message(asmr_e_invalid_constant_expression);
        failed = true;
        consume(current_token);
        break;
    }
  }
  result.value = failed ? 0 : calculate_expression(text);
  in_expression = saved_in_expression;
  return result;
}

std::int64_t tx86intreader::build_const_expression() {
  const tconstsymbolexpression e = build_const_symbol_expression({});
  if (!e.symbol_name.empty()) emit_message(asmr_e_relocatable_symbol_not_allowed);
  return e.value;
}

std::int64_t tx86intreader::build_ref_const_expression(std::int64_t& size, bool starting_minus) {
  tconstsymbolexpressioninputflags flags{cseif_isref};
  if (starting_minus) flags.include(cseif_startingminus);
  const tconstsymbolexpression e = build_const_symbol_expression(flags);
  if (!e.symbol_name.empty()) emit_message(asmr_e_relocatable_symbol_not_allowed);
  size = e.size;
  return e.value;
}

// ---------------------------------------------------------------------------
// Merging references.

void tx86intreader::set_index_scale(Tx86IntelOperand& oper, std::int64_t scale) {
  // The encoder knows 1, 2, 4 and 8 only; 0 stands for no scale.
  if (scale != 0 && scale != 1 && scale != 2 && scale != 4 && scale != 8) {
    emit_message(asmr_e_wrong_scale_factor_specified);
    scale = 0;
  }
  if (oper.opr.kind == OPR_LOCAL)
    oper.opr.local_scale = static_cast<std::uint8_t>(scale);
  else
    oper.opr.reference.scale_factor = static_cast<std::uint8_t>(scale);
}

void tx86intreader::add_register(Tx86IntelOperand& oper, TRegister r, std::uint8_t scale) {
  treference& ref = oper.opr.reference;
  if (ref.base == NR_NO && scale <= 1) {
    ref.base = r;
  } else if (ref.index == NR_NO) {
    ref.index = r;
    set_index_scale(oper, scale);
  } else if (ref.index == r) {
    set_index_scale(oper, (ref.scale_factor == 0 ? 1 : ref.scale_factor) + (scale == 0 ? 1 : scale));
  } else {
    emit_message(asmr_e_multiple_index_register_usage);
  }
}

void tx86intreader::set_segment_override(Tx86IntelOperand& oper, TRegister r) {
  if (!is_x86_segment_register(r)) {
    emit_message(asmr_e_invalid_segment_override_expression);
    return;
  }
  if (oper.opr.kind != OPR_REFERENCE && oper.opr.kind != OPR_LOCAL) oper.make_memory_reference();
  if (oper.opr.kind != OPR_REFERENCE) return;
  if (oper.opr.reference.segment != NR_NO) {
    if (current_settings.mode_switches.contains(m_tp7))
      emit_message(asmr_w_multiple_segment_overrides_only);
    else
      emit_message(asmr_e_cannot_use_multiple_segment);
  }
  oper.opr.reference.segment = r;
}

void tx86intreader::add_references(Tx86IntelOperand& oper, Tx86IntelOperand& second) {
  const TOprType first_kind = oper.opr.kind;
  const TOprType second_kind = second.opr.kind;
  const auto merge_into_local = [](Tx86IntelOperand& local, const Tx86IntelOperand& reference) {
    const treference& ref = reference.opr.reference;
    for (TRegister r : {ref.base, ref.index}) {
      if (r == NR_NO) continue;
      if (local.opr.local_index_register == NR_NO) {
        local.opr.local_index_register = r;
        local.opr.local_scale = r == ref.index ? ref.scale_factor : 1;
      } else if (local.opr.local_index_register == r) {
        local.opr.local_scale = 2;
      } else {
        emit_message(asmr_e_multiple_index_register_usage);
      }
    }
    local.opr.local_symbol_offset += ref.offset;
    local.opr.constant_offset += reference.opr.constant_offset;
  };
  if (first_kind == OPR_REFERENCE && second_kind == OPR_REFERENCE) {
    treference& ref = oper.opr.reference;
    const treference& other = second.opr.reference;
    if (other.base != NR_NO) add_register(oper, other.base, 1);
    if (other.index != NR_NO) add_register(oper, other.index, other.scale_factor);
    if (other.segment != NR_NO) set_segment_override(oper, other.segment);
    ref.offset += other.offset;
    oper.opr.constant_offset += second.opr.constant_offset;
    oper.has_variable = oper.has_variable || second.has_variable;
    oper.has_routine = oper.has_routine || second.has_routine;
    oper.refers_to_label = oper.refers_to_label || second.refers_to_label;
    if (other.symbol != nullptr) {
      if (ref.symbol != nullptr)
        emit_message(asmr_e_cannot_use_multiple_relocatable);
      else
        ref.symbol = other.symbol;
    }
    if (other.relative_symbol != nullptr) {
      if (ref.relative_symbol != nullptr)
        emit_message(asmr_e_cannot_use_multiple_relocatable);
      else
        ref.relative_symbol = other.relative_symbol;
    }
    if (ref.address_kind == addr_no) ref.address_kind = other.address_kind;
    return;
  }
  if (first_kind == OPR_LOCAL && second_kind == OPR_REFERENCE) {
    merge_into_local(oper, second);
    return;
  }
  if (first_kind == OPR_REFERENCE && second_kind == OPR_LOCAL) {
    Tx86IntelOperand reference;
    reference.opr = oper.opr;
    reference.has_variable = oper.has_variable;
    oper.opr = second.opr;
    oper.has_variable = oper.has_variable || second.has_variable;
    oper.size = second.size;
    oper.opsize = second.opsize;
    merge_into_local(oper, reference);
    return;
  }
  if (first_kind == OPR_LOCAL && second_kind == OPR_LOCAL) {
    emit_message(asmr_e_cannot_use_local_variable);
    return;
  }
  if (first_kind != OPR_LOCAL && first_kind != OPR_REFERENCE) report_internal_error(2018030701);
  if (second_kind != OPR_LOCAL && second_kind != OPR_REFERENCE) report_internal_error(2018030702);
  report_internal_error(2018030703);
}

// ---------------------------------------------------------------------------
// Memory references.

void tx86intreader::add_constant_to_memory_operand(Tx86IntelOperand& oper, std::int64_t value) {
  if (oper.opr.kind == OPR_LOCAL) {
    oper.opr.local_symbol_offset += value;
  } else {
    oper.opr.reference.offset += value;
  }
  oper.opr.constant_offset += value;
}

std::int64_t tx86intreader::read_scale_factor() {
  std::int64_t value = 0;
  if (current_token == AS_INTNUM) {
    value = calculate_expression(token_text);
    consume(AS_INTNUM);
  } else if (current_token == AS_LPAREN) {
    consume(AS_LPAREN);
    value = build_const_expression();
    consume(AS_RPAREN);
  } else if (current_token == AS_ID && get_constant_of_identifier(shortstring(token_text), value)) {
    consume(AS_ID);
  } else {
    emit_message(asmr_e_invalid_reference_syntax);
  }
  return value;
}

// The state after a constant term, from the operator at which it ended.
void tx86intreader::read_reference_constant(Tx86IntelOperand& oper, treferencestate& state, bool identifier) {
  std::int64_t value = 0;
  std::int64_t size = 0;
  if (identifier) {
    value = build_ref_const_expression(size, state.negative);
    if (size > 0) oper.apply_byte_size(size, false);
    if (state.after_star) {
      if (oper.opr.kind == OPR_LOCAL)
        emit_message(asmr_e_invalid_reference_syntax);
      else
        set_index_scale(oper, value);
    } else {
      add_constant_to_memory_operand(oper, value);
    }
  } else {
    tconstsymbolexpressioninputflags flags{cseif_needofs, cseif_isref};
    if (state.negative) flags.include(cseif_startingminus);
    const tconstsymbolexpression e = build_const_symbol_expression(flags);
    value = e.value;
    if (!e.symbol_name.empty()) {
      if (state.after_star) {
        emit_message(asmr_e_relocatable_symbol_can_only);
      } else if (oper.opr.kind != OPR_REFERENCE || oper.opr.reference.symbol != nullptr) {
        emit_message(asmr_e_cannot_use_multiple_relocatable);
      } else {
        oper.opr.reference.symbol = symbol_of_expression(e);
        if (e.label != nullptr) oper.refers_to_label = true;
      }
    }
    if (state.after_star) {
      set_index_scale(oper, value);
    } else if (previous_token == AS_STAR && current_token == AS_REGISTER) {
      state.pending_scale = state.pending_scale != 0 ? state.pending_scale * value : value;
    } else {
      add_constant_to_memory_operand(oper, value);
    }
  }
  state.after_star = false;
  state.negative = false;
  if (previous_token == AS_PLUS && (current_token == AS_REGISTER || current_token == AS_LBRACKET)) {
    state.expect_term = true;
  } else if (previous_token == AS_STAR && current_token == AS_REGISTER) {
    state.expect_term = true;
  } else {
    state.expect_term = false;
  }
}

void tx86intreader::read_reference_register(Tx86IntelOperand& oper, treferencestate& state) {
  const TRegister r = current_register;
  // Reported at the register: an index where one is already set.
  const bool index_wanted = state.after_star || state.pending_scale != 0 ||
                            (oper.opr.kind == OPR_LOCAL ? true : oper.opr.reference.base != NR_NO);
  const bool index_taken = oper.opr.kind == OPR_LOCAL ? oper.opr.local_index_register != NR_NO
                                                      : oper.opr.reference.index != NR_NO;
  const bool segment = is_x86_segment_register(r);
  if (!segment && index_wanted && index_taken) emit_message(asmr_e_multiple_index_register_usage);
  const std::int64_t scale = state.pending_scale;
  if (!segment && scale != 0 && scale != 1 && scale != 2 && scale != 4 && scale != 8) {
    emit_message(asmr_e_wrong_scale_factor_specified);
    state.pending_scale = 0;
  }
  consume(AS_REGISTER);
  if (current_token == AS_COLON) {
    consume(AS_COLON);
    set_segment_override(oper, r);
    return;
  }
  if (!((state.expect_term && !state.negative) || state.after_star)) {
    emit_message(asmr_e_invalid_reference_syntax);
    return;
  }
  if (index_wanted && index_taken) {
    state.pending_scale = 0;
    state.after_star = false;
    state.expect_term = false;
    return;
  }
  if (state.after_star && state.pending_scale == 0) emit_message(asmr_e_wrong_scale_factor_specified);
  if (oper.opr.kind == OPR_LOCAL) {
    if (oper.opr.local_index_register != NR_NO) {
      emit_message(asmr_e_multiple_index_register_usage);
    } else {
      oper.opr.local_index_register = r;
      set_index_scale(oper, state.pending_scale);
    }
  } else {
    treference& ref = oper.opr.reference;
    if (state.after_star || state.pending_scale != 0 || current_token == AS_STAR || ref.base != NR_NO) {
      if (ref.index != NR_NO) {
        emit_message(asmr_e_multiple_index_register_usage);
      } else {
        ref.index = r;
        set_index_scale(oper, state.pending_scale);
      }
    } else {
      ref.base = r;
    }
  }
  state.pending_scale = 0;
  state.after_star = false;
  state.expect_term = false;
}

void tx86intreader::read_reference_identifier(Tx86IntelOperand& oper, treferencestate& state) {
  const std::string name = token_text;
  std::int64_t constant = 0;
  if (current_token == AS_VMTOFFSET || get_constant_of_identifier(shortstring(name), constant) ||
      is_record_or_object_name(shortstring(name))) {
    read_reference_constant(oper, state, true);
    return;
  }
  // A relocatable term.
  if (state.negative && !oper.has_variable) {
    emit_message(asmr_e_relocatable_symbol_can_only);
  } else if (!state.negative && oper.has_variable && !state.offset_pending) {
    emit_message(asmr_e_cannot_use_multiple_relocatable);
  }
  consume(AS_ID);
  std::int64_t type_size = 0;
  if (current_token == AS_LPAREN && find_type_size_by_name(shortstring(name), type_size)) {
    consume(AS_LPAREN);
    build_operand(oper, true);
    consume(AS_RPAREN);
    oper.has_type_cast = true;
    oper.type_size = type_size;
  } else if (is_local_label(name)) {
    TAsmLabel* label = nullptr;
    find_or_create_local_label(name, label, false);
    if (oper.opr.kind == OPR_REFERENCE) {
      if (state.negative)
        oper.opr.reference.relative_symbol = label;
      else
        oper.opr.reference.symbol = label;
    }
    oper.refers_to_label = true;
  } else if (state.negative) {
    tsym* symbol = nullptr;
    TSymtable* table = nullptr;
    search_assembler_identifier(shortstring(name), symbol, table);
    if (symbol != nullptr && symbol->sym_kind == staticvarsym && oper.opr.kind == OPR_REFERENCE)
      oper.opr.reference.relative_symbol =
          current_asmdata->reference_external_symbol(symbol->assembler_name(), AT_DATA);
    else if (symbol == nullptr)
      emit_message1(sym_e_unknown_identifier, name);
    else
      emit_message(asmr_e_relocatable_symbol_can_only);
  } else {
    if (!oper.set_from_pascal_identifier(shortstring(name), state.offset_pending)) {
      emit_message1(sym_e_unknown_identifier, name);
    } else {
      if (oper.opr.kind == OPR_LOCAL && is_register_parameter_of_assembler_routine(oper.opr.local_symbol))
        oper.convert_register_parameter_to_reference();
      if (current_token == AS_DOT) {
        std::int64_t offset = 0;
        std::int64_t size = 0;
        std::string routine;
        bool cast = false;
        build_record_offset_size(name, offset, size, routine, false, cast);
        if (!routine.empty()) {
          emit_message(asmr_e_invalid_symbol_reference);
        } else {
          add_constant_to_memory_operand(oper, offset);
          oper.has_type_cast = true;
          oper.apply_byte_size(size, true);
        }
      }
      if (state.offset_pending && oper.opr.kind == OPR_REFERENCE && current_procinfo != nullptr &&
          oper.opr.reference.base == current_procinfo->frame_pointer) {
        oper.opr.reference.base = NR_NO;
        oper.has_variable = false;
      }
    }
  }
  state.offset_pending = false;
  state.negative = false;
  state.after_star = false;
  state.expect_term = false;
}

void tx86intreader::build_reference(Tx86IntelOperand& oper) {
  treferencestate state;
  if (current_token == AS_LBRACKET) {
    consume(AS_LBRACKET);
    state.bracketed = true;
  }
  if (!intel_is_memory(oper)) oper.make_memory_reference();
  const auto fail = [this]() {
    emit_message(asmr_e_invalid_reference_syntax);
    recover_consume(true);
  };
  for (;;) {
    switch (current_token) {
      case AS_OFFSET:
        consume(AS_OFFSET);
        if (current_token != AS_ID) {
          fail();
          return;
        }
        state.offset_pending = true;
        break;
      case AS_INTNUM: case AS_STRING: case AS_LPAREN: case AS_TYPE: case AS_NOT:
        if (!state.expect_term && !state.after_star) {
          fail();
          return;
        }
        read_reference_constant(oper, state, false);
        break;
      case AS_PLUS:
      case AS_MINUS:
      case AS_DOT:
        state.negative = current_token == AS_MINUS;
        consume(current_token);
        state.expect_term = true;
        state.pending_scale = 0;
        break;
      case AS_STAR:
        consume(AS_STAR);
        if (current_token == AS_REGISTER) {
          state.after_star = true;
        } else if (current_token == AS_INTNUM || current_token == AS_LPAREN || current_token == AS_ID) {
          // A wrong scale is reported at its first token.
          const tfileposinfo scale_position = current_file_position;
          const std::int64_t scale = read_scale_factor();
          const tfileposinfo after = current_file_position;
          current_file_position = scale_position;
          set_index_scale(oper, scale);
          current_file_position = after;
          state.expect_term = false;
        } else {
          fail();
          return;
        }
        break;
      case AS_REGISTER: read_reference_register(oper, state); break;
      case AS_ID:
      case AS_VMTOFFSET:
        if (!state.expect_term) {
          fail();
          return;
        }
        read_reference_identifier(oper, state);
        break;
      case AS_LBRACKET: {
        if (state.negative || state.after_star) {
          fail();
          return;
        }
        auto* group = create<Tx86IntelOperand>();
        try {
          build_reference(*group);
          add_references(oper, *group);
        } catch (...) {
          free_object(group);
          throw;
        }
        free_object(group);
        state.expect_term = false;
        break;
      }
      case AS_RBRACKET: {
        if (!state.bracketed || previous_token == AS_PLUS || previous_token == AS_MINUS ||
            previous_token == AS_STAR) {
          fail();
          return;
        }
        consume(AS_RBRACKET);
        if (current_token == AS_LBRACKET) {
          auto* group = create<Tx86IntelOperand>();
          try {
            build_reference(*group);
            add_references(oper, *group);
          } catch (...) {
            free_object(group);
            throw;
          }
          free_object(group);
        }
        return;
      }
      case AS_COMMA:
      case AS_SEPARATOR:
      case AS_END:
        if (state.bracketed) fail();
        return;
      default: fail(); return;
    }
  }
}

// ---------------------------------------------------------------------------
// Operands.

void tx86intreader::build_constant_operand(Tx86IntelOperand& oper) {
  const TOprType kind = oper.opr.kind;
  const tconstsymbolexpression e = build_const_symbol_expression({});
  if (kind != OPR_NONE && kind != OPR_CONSTANT) {
    emit_message(asmr_e_invalid_operand_type);
    return;
  }
  if (!e.symbol_name.empty()) {
    const std::int64_t before = kind == OPR_CONSTANT ? oper.opr.value : 0;
    oper.change_kind(OPR_SYMBOL);
    oper.opr.symbol = symbol_of_expression(e);
    oper.opr.symbol_offset = before + e.value;
    oper.opr.symbol_flag_1 = e.out_flags.contains(cseof_isseg);
    oper.opr.symbol_flag_2 = e.out_flags.contains(cseof_is_farproc_entry);
    if (e.label != nullptr) oper.refers_to_label = true;
  } else if (kind == OPR_NONE) {
    oper.change_kind(OPR_CONSTANT);
    oper.opr.value = e.value;
  } else {
    oper.opr.value += e.value;
  }
}

void tx86intreader::add_label_operand(Tx86IntelOperand& oper, TAsmLabel* label) {
  if (is_x86_jump_or_call_opcode(instruction_opcode_) && oper.opr.kind == OPR_NONE) {
    oper.change_kind(OPR_SYMBOL);
    oper.opr.symbol = label;
    return;
  }
  oper.make_memory_reference();
  if (oper.opr.kind != OPR_REFERENCE) return;
  oper.opr.reference.symbol = label;
  oper.refers_to_label = true;
}

void tx86intreader::read_operand_field_path(Tx86IntelOperand& oper, const std::string& start) {
  std::int64_t offset = 0;
  std::int64_t size = 0;
  std::string routine;
  bool cast = false;
  build_record_offset_size(start, offset, size, routine, false, cast);
  if (!routine.empty() && oper.opr.kind != OPR_NONE) emit_message(asmr_e_wrong_symbol_type);
  if (size > 0) {
    oper.apply_byte_size(size, true);
    oper.type_size = 0;
  }
  if (cast) oper.has_type_cast = true;
  switch (oper.opr.kind) {
    case OPR_NONE:
      if (!routine.empty()) {
        oper.change_kind(OPR_SYMBOL);
        oper.opr.symbol = current_asmdata->reference_external_symbol(shortstring(routine), AT_FUNCTION);
      } else {
        oper.change_kind(OPR_CONSTANT);
        oper.opr.value = offset;
      }
      break;
    case OPR_CONSTANT: oper.opr.value += offset; break;
    case OPR_SYMBOL: emit_message(asmr_e_invalid_symbol_reference); break;
    case OPR_LOCAL:
      if (!oper.has_type_cast) check_parameter_field_access(oper.opr.local_symbol);
      oper.opr.local_force_reference = true;
      [[fallthrough]];
    case OPR_REFERENCE:
      add_constant_to_memory_operand(oper, offset);
      if (size > 0) oper.opr.variable_size = size;
      break;
    case OPR_REGISTER: emit_message(asmr_e_invalid_reference_syntax); break;
    default: report_internal_error(200309222);
  }
}

void tx86intreader::read_type_cast_contents(Tx86IntelOperand& oper) {
  consume(AS_LPAREN);
  build_operand(oper, true);
  if (oper.opr.kind == OPR_REGISTER) {
    const TRegister r = oper.opr.register_;
    oper.change_kind(OPR_REFERENCE);
    oper.opr.reference.base = r;
    oper.size = OS_NO;
    oper.opsize = S_NO;
  }
  consume(AS_RPAREN);
}

void tx86intreader::read_operand_name(Tx86IntelOperand& oper, std::string& last_name) {
  const std::string name = token_text;
  const auto function_result = [&]() {
    consume(AS_ID);
    if (oper.set_to_function_result()) last_name = "RESULT";
  };
  if (name.size() > 1 && name[0] == '@') {
    if (name == "@RESULT") {
      function_result();
    } else if (name == "@CODE" || name == "@DATA") {
      emit_message(asmr_w_code_data_not_supported);
      consume(AS_ID);
    } else {
      TAsmLabel* label = nullptr;
      find_or_create_local_label(name, label, false);
      consume(AS_ID);
      add_label_operand(oper, label);
    }
    return;
  }
  if (name == "RESULT" && current_settings.mode_switches.contains(m_objpas)) {
    function_result();
    return;
  }
  std::int64_t constant = 0;
  if (get_constant_of_identifier(shortstring(name), constant)) {
    switch (oper.opr.kind) {
      case OPR_NONE:
      case OPR_CONSTANT: build_constant_operand(oper); break;
      case OPR_LOCAL:
      case OPR_REFERENCE: {
        std::int64_t size = 0;
        const std::int64_t value = build_ref_const_expression(size, false);
        add_constant_to_memory_operand(oper, value);
        if (size > 0) oper.apply_byte_size(size, false);
        break;
      }
      default:
        emit_message(asmr_e_invalid_operand_type);
        consume(AS_ID);
        break;
    }
    return;
  }
  TAsmLabel* label = nullptr;
  if (get_label_of_pascal_label(shortstring(name), label, false)) {
    consume(AS_ID);
    add_label_operand(oper, label);
    return;
  }
  std::int64_t type_size = 0;
  if (find_type_size_by_name(shortstring(name), type_size)) {
    consume(AS_ID);
    oper.has_type_cast = true;
    oper.type_size = type_size;
    last_name = name;
    if (current_token == AS_LBRACKET && oper.opr.kind == OPR_SYMBOL) oper.make_memory_reference();
    if (current_token == AS_LPAREN) read_type_cast_contents(oper);
    return;
  }
  if (oper.set_from_pascal_identifier(shortstring(name), false)) {
    consume(AS_ID);
    last_name = name;
    if (intel_is_memory(oper) && current_token == AS_LBRACKET) {
      oper.size = OS_NO;
      oper.opsize = S_NO;
    }
    return;
  }
  if (name == "SELF") {
    consume(AS_ID);
    if (oper.set_to_self()) last_name = "SELF";
    return;
  }
  emit_message1(sym_e_unknown_identifier, name);
  consume(AS_ID);
  // Reported once: the operand is not also empty.
  if (oper.opr.kind == OPR_NONE) oper.change_kind(OPR_CONSTANT);
}

void tx86intreader::build_operand(Tx86IntelOperand& oper, bool in_type_cast) {
  std::string last_name;
  bool size_keyword_seen = false;
  for (;;) {
    if (current_token == AS_DOT) {
      if (last_name.empty()) {
        consume(AS_DOT);
      } else {
        read_operand_field_path(oper, last_name);
        last_name.clear();
      }
      continue;
    }
    last_name.clear();
    switch (current_token) {
      case AS_INTNUM: case AS_STRING: case AS_LPAREN: case AS_PLUS: case AS_MINUS: case AS_OFFSET: case AS_SIZEOF:
      case AS_VMTOFFSET: case AS_TYPE: case AS_NOT:
        switch (oper.opr.kind) {
          case OPR_NONE:
          case OPR_CONSTANT: build_constant_operand(oper); break;
          case OPR_LOCAL: {
            std::int64_t size = 0;
            add_constant_to_memory_operand(oper, build_ref_const_expression(size, false));
            break;
          }
          case OPR_REFERENCE:
            if (current_token == AS_OFFSET && current_settings.module_switches.contains(cs_create_pic)) {
              oper.opr.reference.address_kind = addr_pic;
              consume(AS_OFFSET);
            } else {
              std::int64_t size = 0;
              const std::int64_t value = build_ref_const_expression(size, false);
              if (size > 0) oper.apply_byte_size(size, false);
              add_constant_to_memory_operand(oper, value);
            }
            break;
          default:
            emit_message(asmr_e_invalid_operand_type);
            recover_consume(true);
            break;
        }
        break;
      case AS_COMMA:
      case AS_COLON:
      case AS_SEPARATOR:
      case AS_END: goto finished;
      case AS_RPAREN:
        if (in_type_cast) goto finished;
        emit_message(asmr_e_assembler_syntax_error_operand);
        recover_consume(true);
        goto finished;
      case AS_LBRACKET: build_reference(oper); break;
      case AS_ID: read_operand_name(oper, last_name); break;
      case AS_REGISTER: {
        const TRegister r = current_register;
        consume(AS_REGISTER);
        if (current_token == AS_COLON) {
          consume(AS_COLON);
          set_segment_override(oper, r);
          build_reference(oper);
          break;
        }
        if (oper.opr.kind != OPR_NONE) {
          emit_message(asmr_e_assembler_syntax_error_operand);
          break;
        }
        oper.change_kind(OPR_REGISTER);
        oper.opr.register_ = r;
        oper.apply_byte_size(tcgsize_byte_size[x86_register_cgsize(r)], true);
        break;
      }
      case AS_BYTE: case AS_WORD: case AS_DWORD: case AS_QWORD: case AS_TBYTE: case AS_DQWORD: case AS_OWORD:
      case AS_XMMWORD: case AS_YWORD: case AS_YMMWORD: {
        const std::int64_t bytes = intel_size_keyword_bytes(current_token);
        oper.has_type_cast = true;
        oper.type_size = bytes;
        size_keyword_seen = true;
        consume(current_token);
        if (current_token == AS_LPAREN) {
          consume(AS_LPAREN);
          build_operand(oper, true);
          consume(AS_RPAREN);
          oper.apply_byte_size(bytes, true);
        }
        break;
      }
      case AS_PTR: {
        if (!size_keyword_seen) {
          if (oper.opr.kind == OPR_CONSTANT) {
            oper.type_size = oper.opr.value;
            oper.has_type_cast = true;
            oper.change_kind(OPR_NONE);
          } else {
            emit_message(asmr_e_assembler_syntax_error_operand);
          }
        }
        consume(AS_PTR);
        if (!current_settings.mode_switches.contains(m_delphi)) oper.make_memory_reference();
        const std::int64_t bytes = oper.type_size;
        build_operand(oper, in_type_cast);
        if (bytes > 0) oper.apply_byte_size(bytes, true);
        return;
      }
      case AS_SEG:
        emit_message(asmr_e_seg_not_supported);
        consume(AS_SEG);
        break;
      default:
        emit_message(asmr_e_assembler_syntax_error_operand);
        recover_consume(true);
        goto finished;
    }
  }
finished:
  if (oper.has_type_cast && oper.type_size > 0 && intel_is_memory(oper)) oper.apply_byte_size(oper.type_size, true);
}

}  // namespace qxc
