// The typed-constant readers: the dispatch on the declared type, the field
// lists of records and objects, the GUID record, and the assembler-data
// builder's life: creation, the data symbol and its section.
#include "metadata/ngtcon.h"

#include <string>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/pasbase.h"
#include "driver/systems.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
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

// ---------------------------------------------------------------------------
// The dispatcher

void tparsedtypedconstbuilder::read_value(tdef* def) {
  // Saved before the guard is set up, because from then on block_type reads bt_const and the block
  // the declaration stands in could no longer be told.
  saved_block_type = static_cast<std::uint8_t>(block_type);
  const tblocktypeguard guard(bt_const);
  if (def == nullptr) report_internal_error(2027010760);
  switch (def->def_kind) {
    case arraydef:
      read_array_constant(static_cast<tarraydef*>(def));
      return;
    case recorddef:
      read_record_constant(static_cast<trecorddef*>(def));
      return;
    case objectdef:
      read_object_constant(static_cast<tobjectdef*>(def));
      return;
    case procvardef:
      read_procvar_constant(static_cast<tprocvardef*>(def));
      return;
    case pointerdef:
    case orddef:
    case stringdef:
    case enumdef:
    case setdef:
    case floatdef:
    case classrefdef: {
      // The scalar kinds share one pattern: parse a single expression, then let the emitter for
      // the kind turn the node into data. The node belongs to this block, which deletes it after
      // the emitter returns and also when it throws.
      tnode* node = parse_typed_expression(texprflags{});
      // A C-style boolean is converted to the declared type before the ordinal emitter sees it;
      // other ordinals arrive as they were parsed.
      if (def->def_kind == orddef && is_c_style_boolean_type(def)) wrap_in_type_conversion(node, def);
      try {
        switch (def->def_kind) {
          case pointerdef: emit_pointer_constant(def, node); break;
          case orddef: emit_ordinal_constant(def, node); break;
          case stringdef: emit_string_constant(def, node); break;
          case enumdef: emit_enum_constant(def, node); break;
          case setdef: emit_set_constant(def, node); break;
          case floatdef: emit_float_constant(def, node); break;
          // Only classrefdef can reach the default, since the outer case labels admit no other
          // kind. A kind added to those labels needs its own line here.
          default: emit_classref_constant(def, node); break;
        }
      } catch (...) {
        delete node;
        throw;
      }
      delete node;
      return;
    }
    case errordef:
      // The type is already an error, so no further message is given and the value is only passed
      // over. A parenthesised value is skipped together with its closing parenthesis; otherwise
      // the semicolon is left for the caller.
      if (current_token == _LKLAMMER) {
        skip_tokens_until(_RKLAMMER);
        consume_token_if(_RKLAMMER);
      } else
        skip_tokens_until(_SEMICOLON);
      return;
    default:
      // The value is passed over, so that the declarations after it are read.
      emit_message(parser_e_typed_constants_classes_interfaces);
      skip_tokens_until(_SEMICOLON);
      return;
  }
}

// ---------------------------------------------------------------------------
// Record and object field lists

namespace {

// The size of a field in the units of its record: bits in a bit-packed
// record, else bytes.
std::int64_t ngtcon_field_extent(tabstractrecorddef* def, tfieldvarsym* field) {
  // The result must be in the same unit as field_offset, because read_structure_fields adds the
  // two. In a bit-packed record an ordinal counts its packed bits, while a 4-byte field of another
  // kind counts 32.
  tdef* type = field->var_def;
  if (!def->uses_bit_packing()) return type->byte_size();
  if (is_ordinal_type(type)) return type->bits_when_packed();
  return wrap_mul(static_cast<std::int64_t>(type->byte_size()), std::int64_t{8});
}

// Static fields have their storage outside the instance, so they neither take a value in the list
// nor count as the next expected field.
bool ngtcon_is_instance_field(tsym* sym) { return sym->sym_kind == fieldvarsym && !sym->options.contains(sp_static); }

// The next instance field of the record's own table after position `from`;
// -1 when none follows.
std::int32_t ngtcon_next_field_index(tabstractrecorddef* def, std::int32_t from) {
  // Passing -1 starts the search at the first symbol. Only this table is searched, so inherited
  // fields of an object are not found here.
  TKZHashObjectList* symbols = def->member_table->symbols;
  for (std::int32_t i = from + 1; i < symbols->item_count(); ++i)
    if (ngtcon_is_instance_field(static_cast<tsym*>(symbols->item_at(i)))) return i;
  return -1;
}

// After an error in a field: the tokens up to the ";" that ends it, or up
// to the ")" of the field list when it was the last.
void ngtcon_skip_field_value() {
  // Depth counts open parentheses and brackets, so separators inside a nested value do not end the
  // skip: in (1; 2); the stop is at the last semicolon. The stopping token is left for the caller,
  // and the end of the file ends the loop too.
  std::int32_t depth = 0;
  while (current_token != _EOF) {
    if (depth == 0 && (current_token == _SEMICOLON || current_token == _RKLAMMER)) return;
    if (current_token == _LKLAMMER || current_token == _LECKKLAMMER) ++depth;
    if (current_token == _RKLAMMER || current_token == _RECKKLAMMER) --depth;
    // Expecting the current token always matches, so this just moves on by one token.
    consume_expected_token(current_token);
  }
}

// Whether the data holds an address (a symbol the loader relocates).
bool ngtcon_list_has_addresses(TAsmList* list) {
  for (TLinkedListItem* item = list->first; item != nullptr; item = item->next) {
    auto* data = static_cast<tai*>(item);
    if (data->item_kind == ait_const && static_cast<tai_const*>(data)->symbol != nullptr) return true;
  }
  return false;
}

}  // namespace

// Reads name: value pairs between parentheses. Two values track the position: expected, the table
// index of the next instance field in declaration order, and previous_end, the offset just after
// the last value read, in bytes or, for a bit-packed record, bits. Both change only when a value
// has been accepted, so a rejected field does not disturb the checks on those after it.
void tparsedtypedconstbuilder::read_structure_fields(tabstractrecorddef* def, bool is_object) {
  consume_expected_token(_LKLAMMER);
  TKZHashObjectList* symbols = def->member_table->symbols;
  const bool mac_separators = current_settings.mode_switches.contains(m_mac);
  std::int32_t expected = ngtcon_next_field_index(def, -1);
  std::int64_t previous_end = 0;
  tfieldvarsym* last = nullptr;
  while (current_token != _RKLAMMER) {
    if (current_token != _ID) {
      // The token is known not to be an identifier, so this call reports the error; the loop then
      // ends and the closing parenthesis is looked for below.
      consume_expected_token(_ID);
      break;
    }
    // The spelling is kept for the messages, and the lookup is done before the name is consumed,
    // because the token texts then belong to the next token.
    const shortstring written = token_original_text;
    tsym* found = is_object ? lookup_member_in_ancestors(def, token_upper_text)
                            : static_cast<tsym*>(def->member_table->find_plain(token_upper_text));
    consume_expected_token(_ID);
    consume_expected_token(_COLON);
    if (found == nullptr || !ngtcon_is_instance_field(found)) {
      if (is_object && found == nullptr)
        emit_message1(sym_e_identifier_not_found, written.view());
      else
        emit_message1(sym_e_unknown_record_field_identifier, written.view());
      // An unknown field in an object gives up the rest of the list: value after value is skipped
      // up to the closing parenthesis. In a record only the one value is skipped and reading goes
      // on with the next field.
      if (is_object) {
        for (;;) {
          ngtcon_skip_field_value();
          if (current_token != _SEMICOLON) break;
          consume_expected_token(_SEMICOLON);
        }
        break;
      }
      ngtcon_skip_field_value();
    } else {
      auto* field = static_cast<tfieldvarsym*>(found);
      const auto* expected_field = expected >= 0 ? static_cast<tfieldvarsym*>(symbols->item_at(expected)) : nullptr;
      bool ok = true;
      // A field passes without a message if it is the expected one, if it shares the expected
      // field's offset (another alternative of a variant part), or if it starts exactly where the
      // last value ended. Take 4-byte fields a, b and c at 0, 4 and 8: after a, previous_end is 4,
      // so b passes, while c at 8 leaves a gap.
      if (field != expected_field && !(expected_field != nullptr && field->field_offset == expected_field->field_offset) &&
          field->field_offset != previous_end) {
        // The field lies before data already produced, as when a at 0 is named after c, where
        // previous_end is 12. This is an error in every mode.
        if (field->field_offset < previous_end) {
          emit_message(parser_e_illegal_order_record_elements);
          ok = false;
        } else if (current_settings.mode_switches.contains(m_delphi)) {
          // In Delphi mode a gap is only a warning: ok stays true and the value is still read. In
          // the other modes the field is refused and its value skipped.
          emit_message1(parser_w_some_fields_coming_before, field->source_name().view());
        } else {
          emit_message1(parser_e_some_fields_coming_before, field->source_name().view());
          ok = false;
        }
      }
      if (!ok) {
        ngtcon_skip_field_value();
      } else {
        // The hook gets the offset before the value is read, so a builder learns of a gap ahead of
        // the data that follows it. The call with -1 after the loop tells it that no further field
        // comes.
        before_structure_field(def, field->field_offset);
        read_field_value(def, field);
        previous_end = wrap_add(static_cast<std::int64_t>(field->field_offset), ngtcon_field_extent(def, field));
        last = field;
        // For an inherited field the index in this table is negative, so nothing is expected next
        // and only the offset tests apply to the following field.
        const std::int32_t index = symbols->find_index(field);
        expected = index >= 0 ? ngtcon_next_field_index(def, index) : -1;
      }
    }
    if (current_token == _SEMICOLON || (mac_separators && current_token == _COMMA)) {
      // Either separator is taken as it stands; in Mac mode a comma serves as well as a semicolon.
      // A separator right before the closing parenthesis is accepted, since the loop condition
      // then ends the list.
      consume_expected_token(current_token);
    } else {
      break;
    }
  }
  // Fields of the declaration after the last value (not the alternatives of
  // a variant part that the values already covered) stay zero.
  if (last != nullptr) {
    for (std::int32_t i = expected; i >= 0; i = ngtcon_next_field_index(def, i)) {
      // With the last value ending at 8, a field at 8 is reported, but a variant alternative at 4
      // is not, as its place is already filled. One warning covers all the missing fields, and an
      // empty list gives none because last is null.
      if (static_cast<tfieldvarsym*>(symbols->item_at(i))->field_offset >= previous_end) {
        emit_message1(parser_w_some_fields_coming_after, last->source_name().view());
        break;
      }
    }
  }
  before_structure_field(def, -1);
  consume_expected_token(_RKLAMMER);
}

// Handles a GUID written as an identifier or a string literal. For any other token it returns
// false without consuming anything, so the caller can still read the value as a field list.
bool tparsedtypedconstbuilder::read_guid_value(trecorddef* def) {
  if (current_token == _ID) {
    tnode* node = parse_typed_expression(texprflags{});
    try {
      emit_guid_value(def, node);
    } catch (...) {
      delete node;
      throw;
    }
    delete node;
    return true;
  }
  if (current_token == _CSTRING || current_token == _CCHAR) {
    tnode* node = parse_typed_expression(texprflags{});
    try {
      // A literal may parse to something other than a string constant node, as a single character
      // can, so it is converted to a short string before the GUID emitter gets it.
      if (node->nodetype != stringconstn) wrap_in_type_conversion(node, shortstring_type);
      emit_guid_value(def, node);
    } catch (...) {
      delete node;
      throw;
    }
    delete node;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// The assembler-data builder's life

tasmlisttypedconstbuilder::tasmlisttypedconstbuilder(tstaticvarsym* symbol)
    : tparsedtypedconstbuilder(symbol),
      tcsym(symbol),
      builder(typed_const_builder_class->create_builder(
          ttcasmlistoptions{tcalo_make_dead_strippable, tcalo_apply_constalign})),
      internal_list(TAsmList::create_list()) {}

tasmlisttypedconstbuilder::~tasmlisttypedconstbuilder() {
  // After finish_constant internal_list is null, since that list then belongs to the caller; only
  // a list that was never handed over is still freed here.
  free_object(internal_list);
  free_object(builder);
}

// Has to run before finish_constant, which seals what the builder has gathered up to then.
void tasmlisttypedconstbuilder::read_constant() { read_value(tcsym->var_def); }

void tasmlisttypedconstbuilder::finish_constant(TAsmList*& data_list, TAsmList*& internal_data) {
  const shortstring name = tcsym->assembler_name();
  const TAsmsymbind bind = tcsym->needs_global_symbol() ? AB_GLOBAL : AB_LOCAL;
  TAsmSymbol* data_sym = current_asmdata->enter_plain_symbol_definition(name, bind, AT_DATA, tcsym->var_def);
  TAsmSectiontype section;
  shortstring section_name;
  if (tcsym->var_options.contains(vo_has_section)) {
    // A section named in the declaration takes precedence over the choice by contents, even for a
    // read-only constant.
    section = sec_user;
    section_name = shortstring(tcsym->section_name);
  } else {
    // Read-only data without addresses needs no relocation at load time: it
    // goes with the other relocation-free constants.
    if (tcsym->var_spez == vs_const && !tcsym->var_options.contains(vo_force_finalize))
      section = ngtcon_list_has_addresses(builder->list) ? sec_rodata : sec_rodata_norel;
    else
      section = sec_data;
    section_name = name;
  }
  TAsmList* sealed = builder->finalize_list(data_sym, tcsym->var_def, section, section_name,
                                            tcsym->var_def->natural_alignment());
  // The sealed items are moved to a fresh list that the caller receives, and the section count is
  // moved with them, so the builder can be freed without taking the data along.
  data_list = TAsmList::create_list();
  data_list->section_count = sealed->section_count;
  sealed->section_count = 0;
  data_list->append_list(*sealed);
  internal_data = internal_list;
  // Ownership passes with the pointer; clearing the member keeps the destructor from freeing a
  // list the caller now holds.
  internal_list = nullptr;
}

// A reader record pairs the class with two creation functions, of which one is null. This reader
// needs only the symbol and fills the first; calling the other through this record would call a
// null pointer.
const ttypedconstbuilder_class tasmlisttypedconstbuilder_record{
    tasmlisttypedconstbuilder::static_class(),
    [](tstaticvarsym* sym) -> ttypedconstbuilder* { return create<tasmlisttypedconstbuilder>(sym); },
    nullptr,
};

// The node-tree reader also needs the statement node it works with, so it fills the second
// creation function and leaves the first null.
const ttypedconstbuilder_class tnodetreetypedconstbuilder_record{
    tnodetreetypedconstbuilder::static_class(),
    nullptr,
    [](tstaticvarsym* sym, tnode* statements) -> ttypedconstbuilder* {
      return create<tnodetreetypedconstbuilder>(sym, statements);
    },
};

// Selects the assembler-data reader as the one used through typed_const_reader_class, so this must
// run before the first typed constant is read that way. The pointer stays valid because the record
// has static lifetime.
void ngtcon_initialisation() { typed_const_reader_class = &tasmlisttypedconstbuilder_record; }

}  // namespace qxc
