// Variable and field sections.
#include "parser/pdecvar.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "parser/innersource.h"
#include "parser/parsetokens.h"
#include "parser/pexpr.h"
#include "parser/ptype.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

std::vector<tdef*> pdecvar_structures;

struct tpdecvar_name {
  shortstring written;
  tfileposinfo pos;
};

// The comma-separated names of one entry.
std::vector<tpdecvar_name> pdecvar_read_names() {
  std::vector<tpdecvar_name> names;
  for (;;) {
    names.push_back({token_original_text, current_token_position});
    consume_expected_token(_ID);
    if (current_token != _COMMA) break;
    consume_expected_token(_COMMA);
  }
  return names;
}

// A field type naming a structure being declared (directly or as the
// element of a static array) is not complete; a dynamic array breaks the chain.
bool pdecvar_field_type_complete(tdef* def) {
  tdef* t = def;
  while (t != nullptr && t->def_kind == arraydef) {
    auto* a = static_cast<tarraydef*>(t);
    if (a->array_options.contains(ado_IsDynamicArray)) return true;
    t = a->element_def;
  }
  for (auto it = pdecvar_structures.rbegin(); it != pdecvar_structures.rend(); ++it) {
    if (*it == t) {
      tdef* s = *it;
      const shortstring shown = s->type_sym != nullptr ? s->type_sym->display_name() : s->type_display_name();
      emit_message1(type_e_type_not_completely_defined, shown.str());
      return false;
    }
  }
  return true;
}

// Linkage directives of the entry; returns whether any was read.
bool pdecvar_read_linkage(std::vector<tabstractvarsym*>& vars) {
  bool external = false;
  bool any = false;
  for (;;) {
    if (current_token != _ID) return any;
    const ttoken id = current_id_token;
    if (id != _EXTERNAL && id != _EXPORT && id != _PUBLIC && id != _CVAR && id != _WEAKEXTERNAL) return any;
    if (vars.size() > 1) emit_message1(parser_e_can_associated_only_one, token_upper_text.str());
    if (symtable_stack->top->symtable->table_kind == localsymtable) emit_message(parser_e_cannot_declare_local_variable);
    any = true;
    consume_expected_token(_ID);
    if (id == _EXTERNAL || id == _WEAKEXTERNAL) {
      external = true;
      if (current_token == _CSTRING) consume_expected_token(_CSTRING);
      if (current_token == _ID && current_id_token == _NAME) {
        consume_expected_token(_ID);
        parse_string_constant();
      }
      vars.front()->var_options.include(vo_is_external);
    } else if (id == _EXPORT || id == _PUBLIC) {
      if (external) emit_message(parser_e_cannot_use_both_export);
      if (current_token == _ID && current_id_token == _NAME) {
        consume_expected_token(_ID);
        parse_string_constant();
      }
      vars.front()->var_options.include(vo_is_public);
      vars.front()->ref_count++;
    }
    consume_expected_token(_SEMICOLON);
  }
}

// An alignment between the settings' bounds; an upper bound of 0 sets no limit.
std::int32_t pdecvar_clamp_alignment(std::int32_t value, std::int32_t low, std::int32_t high) {
  if (value < low) value = low;
  if (high > 0 && value > high) value = high;
  return value;
}

[[noreturn]] void pdecvar_not_built_yet(const char* what) {
  report_message_text(vl_fatal, std::string(what) + " cannot be compiled yet");
  throw ECompilerAbort();
}

}  // namespace

void push_declared_structure(tdef* def) { pdecvar_structures.push_back(def); }
void pop_declared_structure() {
  if (!pdecvar_structures.empty()) pdecvar_structures.pop_back();
}

void parse_var_entries() {
  const tblocktypeguard block_guard(bt_var);
  TSymtable* table = symtable_stack->top->symtable;
  while (current_token == _ID) {
    std::vector<tpdecvar_name> names = pdecvar_read_names();
    std::vector<tabstractvarsym*> vars;
    const tfileposinfo saved_pos = current_file_position;
    for (const tpdecvar_name& n : names) {
      current_file_position = n.pos;
      tabstractvarsym* v = nullptr;
      if (table->table_kind == localsymtable)
        v = tlocalvarsymclass->construct(n.written, vs_value, error_definition, tvaroptions());
      else if (table->table_kind == globalsymtable || table->table_kind == staticsymtable)
        v = tstaticvarsymclass->construct(n.written, vs_value, error_definition, tvaroptions());
      else
        report_internal_error(200411064);
      table->insert_symbol(v, true);
      vars.push_back(v);
    }
    current_file_position = saved_pos;
    block_type = bt_var_type;
    consume_expected_token(_COLON);
    tdef* def = read_anonymous_type();
    block_type = bt_var;
    for (tabstractvarsym* v : vars) v->assign_type(def);
    bool directive_read = false;
    if (current_token == _ID && current_id_token == _ABSOLUTE) {
      if (vars.size() > 1) emit_message1(parser_e_can_associated_only_one, "ABSOLUTE");
      pdecvar_not_built_yet("Absolute variables");
    }
    directive_read = pdecvar_read_linkage(vars);
    tsymoptions hints;
    pshortstring deprecation;
    parse_symbol_hint_directives(hints, deprecation);
    for (tabstractvarsym* v : vars) v->options += hints;
    if (!directive_read && current_token == _EQ && !current_settings.mode_switches.contains(m_tp7)) {
      if (vars.size() > 1) emit_message(parser_e_only_one_variable_can);
      pdecvar_not_built_yet("Initial values of variables");
    }
    if (!directive_read) consume_expected_token(_SEMICOLON);
    pdecvar_read_linkage(vars);
  }
}

void read_object_field_entry(tabstractrecordsymtable* table, tvisibility visibility, bool class_fields) {
  const tblocktypeguard block_guard(bt_var);
  std::vector<tpdecvar_name> names = pdecvar_read_names();
  consume_expected_token(_COLON);
  tdef* def = read_anonymous_type();
  if (!class_fields && !pdecvar_field_type_complete(def)) def = error_definition;
  tsymoptions hints;
  pshortstring deprecation;
  parse_symbol_hint_directives(hints, deprecation);
  const tfileposinfo saved_pos = current_file_position;
  for (const tpdecvar_name& n : names) {
    current_file_position = n.pos;
    tfieldvarsym* f = tfieldvarsymclass->construct(n.written, vs_value, def, tvaroptions());
    f->options += hints;
    f->visibility = visibility;
    table->insert_symbol(f, true);
    // A class field lives in a global variable, not in the instances.
    if (class_fields)
      make_field_static(table, f);
    else
      table->insert_field(f, visibility);
  }
  current_file_position = saved_pos;
  if (current_token != _END) consume_expected_token(_SEMICOLON);
}

void read_record_fields(tabstractrecordsymtable* table, bool in_variant) {
  const tblocktypeguard block_guard(bt_var);
  while (current_token == _ID) {
    std::vector<tpdecvar_name> names = pdecvar_read_names();
    consume_expected_token(_COLON);
    tdef* def = read_anonymous_type();
    if (!pdecvar_field_type_complete(def)) def = error_definition;
    if (in_variant && is_managed_type(def)) emit_message(parser_e_data_types_require_initialization);
    tsymoptions hints;
    pshortstring deprecation;
    parse_symbol_hint_directives(hints, deprecation);
    const tfileposinfo saved_pos = current_file_position;
    for (const tpdecvar_name& n : names) {
      current_file_position = n.pos;
      tfieldvarsym* f = tfieldvarsymclass->construct(n.written, vs_value, def, tvaroptions());
      f->options += hints;
      table->insert_symbol(f, true);
      table->insert_field(f, vis_public);
    }
    current_file_position = saved_pos;
    if (current_token != _RKLAMMER && current_token != _END) consume_expected_token(_SEMICOLON);
  }
  if (current_token == _CASE) {
    consume_expected_token(_CASE);
    // A tag field, unless the name is a type.
    tsym* sym = nullptr;
    TSymtable* found = nullptr;
    if (current_token == _ID &&
        !(lookup_symbol(token_upper_text, sym, found) && (sym->sym_kind == typesym || sym->sym_kind == unitsym))) {
      const tpdecvar_name tag{token_original_text, current_token_position};
      consume_expected_token(_ID);
      consume_expected_token(_COLON);
      tdef* tag_type = read_anonymous_type();
      if (!is_ordinal_type(tag_type) && tag_type != error_definition) emit_message(type_e_ordinal_expression_expected);
      const tfileposinfo saved_pos = current_file_position;
      current_file_position = tag.pos;
      tfieldvarsym* f = tfieldvarsymclass->construct(tag.written, vs_value, tag_type, tvaroptions());
      table->insert_symbol(f, true);
      table->insert_field(f, vis_public);
      current_file_position = saved_pos;
    } else {
      tdef* tag_type = read_anonymous_type();
      if (!is_ordinal_type(tag_type) && tag_type != error_definition) emit_message(type_e_ordinal_expression_expected);
    }
    consume_expected_token(_OF);
    const talignmentinfo& a = current_settings.alignment;
    auto* union_table = create<trecordsymtable>("", current_settings.record_packing,
                                                static_cast<std::uint8_t>(a.record_align_min),
                                                static_cast<std::uint8_t>(a.max_c_record_align));
    symtable_stack->push_table(union_table);
    std::int64_t max_size = 0;
    std::int64_t max_bit_size = 0;
    std::uint8_t max_field_alignment = union_table->field_alignment;
    std::uint8_t max_record_alignment = union_table->record_alignment;
    std::uint8_t max_pad_alignment = union_table->pad_alignment;
    const bool iso_like =
        current_settings.mode_switches.contains(m_iso) || current_settings.mode_switches.contains(m_extpas);
    try {
      while (current_token != _END && current_token != _RKLAMMER) {
        for (;;) {
          tconstoperand label = parse_constant_operand();
          if (label.kind != tconstoperandkind::ordinal && label.kind != tconstoperandkind::none)
            emit_message(parser_e_illegal_expression);
          if (!iso_like && current_token == _POINTPOINT) {
            consume_expected_token(_POINTPOINT);
            parse_constant_operand();
          }
          if (current_token != _COMMA) break;
          consume_expected_token(_COMMA);
        }
        consume_expected_token(_COLON);
        consume_expected_token(_LKLAMMER);
        if (current_token != _RKLAMMER) read_record_fields(union_table, true);
        consume_expected_token(_RKLAMMER);
        max_size = std::max(max_size, union_table->data_size);
        max_bit_size = std::max(max_bit_size, union_table->data_bit_size);
        max_field_alignment = std::max(max_field_alignment, union_table->field_alignment);
        max_record_alignment = std::max(max_record_alignment, union_table->record_alignment);
        max_pad_alignment = std::max(max_pad_alignment, union_table->pad_alignment);
        union_table->data_size = 0;
        union_table->data_bit_size = 0;
        if (current_token != _SEMICOLON) break;
        consume_expected_token(_SEMICOLON);
      }
    } catch (...) {
      symtable_stack->pop_table(union_table);
      free_object(union_table);
      throw;
    }
    symtable_stack->pop_table(union_table);
    union_table->data_size = max_size;
    union_table->data_bit_size = max_bit_size;
    union_table->field_alignment = max_field_alignment;
    union_table->record_alignment = max_record_alignment;
    union_table->pad_alignment = max_pad_alignment;
    union_table->align_record_size();
    std::int32_t align = 1;
    const std::int8_t mode = table->field_alignment_mode;
    if (mode == -3) {
      align = 2;
    } else if (mode == -2) {
      align = 1;
    } else if (mode == 0 || mode == -1) {
      align = pdecvar_clamp_alignment(union_table->record_alignment, a.record_align_min, a.max_c_record_align);
    } else {
      align = pdecvar_clamp_alignment(table->field_alignment, a.record_align_min, a.record_align_max);
    }
    std::int64_t offset = table->data_size;
    if (align > 1) offset = (offset + align - 1) / align * align;
    table->insert_variant_part(union_table, offset);
    table->data_size = offset + union_table->data_size;
    if (table->uses_bit_packing()) table->data_bit_size = table->data_size * 8;
    if (table->record_alignment < union_table->record_alignment)
      table->record_alignment = union_table->record_alignment;
    free_object(union_table);
  }
}

}  // namespace qxc
