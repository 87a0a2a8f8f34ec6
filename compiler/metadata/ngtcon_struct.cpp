// The assembler-data builder's structured values: static, character,
// dynamic and bit-packed arrays, records, objects and routine variables,
// and the bit stream of bit-packed data.
#include <string>
#include <vector>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/pasbase.h"
#include "driver/systems.h"
#include "driver/widechars.h"
#include "metadata/ngtcon.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "parser/parsetokens.h"
#include "parser/pexpr.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

bool ngtcon_target_is_big_endian() { return target_system.endian == endian_big; }

// A ")" where another element was due: 03285 with the number missing.
bool ngtcon_array_ended_early(std::int64_t missing) {
  if (current_token != _RKLAMMER) return false;
  emit_message1(parser_e_expected_another_array_elements, std::to_string(missing));
  return true;
}

// A bit-packed array that gets false here is read as an ordinary one, with a builder item per
// element. An element of 3 bits gives 3 % 8 = 3, so such an array goes through the bit stream.
bool ngtcon_bitpacked_elements(tarraydef* def) {
  if (!is_bitpacked_array_type(def)) return false;
  const std::int64_t bits = def->element_bit_size();
  const std::int64_t bytes = def->element_def->byte_size();
  return bits % 8 != 0 || bytes <= 0 || (bytes & (bytes - 1)) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Arrays

void tasmlisttypedconstbuilder::read_array_constant(tarraydef* def) {
  // The order of these tests matters: dynamic and bit-packed arrays have their own syntax or
  // storage, so they must be taken out before the plain "(" list below claims the token.
  if (is_dynamic_array_type(def)) {
    read_dynamic_array_constant(def);
    return;
  }
  if (ngtcon_bitpacked_elements(def)) {
    read_bitpacked_array_constant(def);
    return;
  }
  // An opening parenthesis means an element list even when the elements are characters, so a
  // character array reaches the string reader below only if its value starts with some other
  // token.
  if (current_token == _LKLAMMER) {
    consume_expected_token(_LKLAMMER);
    builder->open_aggregate(def);
    const std::int64_t saved = offset;
    const std::int64_t count = def->number_of_elements();
    const std::int64_t element_size = def->element_def->byte_size();
    for (std::int64_t i = 0; i < count; ++i) {
      // read_value may depend on offset as the position of the value being read, so it is computed
      // afresh from the saved start. With 4-byte elements and a start of 16, element 3 is at 16 +
      // 3 * 4 = 28.
      offset = wrap_add(saved, wrap_mul(i, element_size));
      read_value(def->element_def);
      // Leaving before the comma check means that no comma is wanted after the last element. An
      // early ")" also breaks out, and the consume after the loop then accepts it.
      if (i + 1 == count) break;
      // With 5 elements and a ")" after the third, i is 2 and 5 - 1 - 2 = 2 elements are reported
      // missing.
      if (ngtcon_array_ended_early(count - 1 - i)) break;
      consume_expected_token(_COMMA);
    }
    offset = saved;
    builder->close_aggregate(def);
    consume_expected_token(_RKLAMMER);
    return;
  }
  if (is_any_char_type(def->element_def)) {
    read_char_array_constant(def);
    return;
  }
  // The value is neither a list nor text for a character array. The current token is known not to
  // be "(", so this call serves to report the missing one.
  consume_expected_token(_LKLAMMER);
}

// Works in two stages: the expression is evaluated and its characters copied into a local buffer,
// then the node is deleted and the array written from the copy. Nothing in the second stage may
// refer to the node.
void tasmlisttypedconstbuilder::read_char_array_constant(tarraydef* def) {
  const bool wide = is_widechar_type(def->element_def);
  tnode* node = parse_typed_expression(texprflags{});
  std::string narrow;
  std::vector<tcompilerwidechar> units;
  bool ok = true;
  try {
    if (node->nodetype == stringconstn) {
      auto* text = static_cast<tstringconstnode*>(node);
      // The text is first brought to the array's character width. The conversion can replace the
      // node, which is why its type is checked and text is fetched again before the characters are
      // read.
      if (wide && !text->is_wide()) wrap_in_type_conversion(node, unicodestring_type);
      if (!wide && text->is_wide()) wrap_in_type_conversion(node, current_ansistring_type());
      if (node->nodetype != stringconstn) report_internal_error(wide ? 2010033001 : 2010033002);
      text = static_cast<tstringconstnode*>(node);
      if (wide) {
        if (!text->is_wide()) report_internal_error(2010033003);
        const std::int64_t count = widestring_unit_count(text->as_widestring());
        units.assign(text->as_widestring()->units, text->as_widestring()->units + count);
      } else {
        narrow.assign(text->as_text(), static_cast<std::size_t>(text->len));
      }
    } else if (node->nodetype == ordconstn && is_any_char_type(node->resultdef) &&
               (wide || is_char_type(node->resultdef) || current_settings.source_code_page != 65001)) {
      wrap_in_type_conversion(node, def->element_def);
      if (node->nodetype != ordconstn) report_internal_error(2010033004);
      const std::uint64_t c = static_cast<tordconstnode*>(node)->value.uvalue;
      if (wide)
        units.push_back(static_cast<tcompilerwidechar>(c));
      else
        narrow.push_back(static_cast<char>(c));
    } else {
      if (node->nodetype != errorn) emit_message(parser_e_illegal_expression);
      ok = false;
    }
  } catch (...) {
    delete node;
    throw;
  }
  delete node;
  if (!ok) return;
  std::int64_t length = wide ? static_cast<std::int64_t>(units.size()) : static_cast<std::int64_t>(narrow.size());
  // The cut comes before the size check, so in this mode a 300-character text is accepted by an
  // array of 255 and fills just the first 255 places of a larger one.
  if (current_settings.mode_switches.contains(m_tp7) && length > 255) length = 255;
  const std::int64_t count = def->number_of_elements();
  if (length > count) {
    emit_message(parser_e_string_length_larger_array);
    return;
  }
  builder->open_aggregate(def);
  // The loop runs over the array, not the text, so a short text is filled up with zeros: "abc" in
  // an array of 5 gives 97, 98, 99, 0, 0.
  for (std::int64_t i = 0; i < count; ++i) {
    if (wide) {
      const std::int64_t c = i < length ? units[static_cast<std::size_t>(i)] : 0;
      builder->add_item_value(tai_const::new_int16(c), def->element_def);
    } else {
      // Going through unsigned char keeps codes above 127 positive: byte 0xE9 becomes 233 instead
      // of a sign-extended -23 where char is signed.
      const std::int64_t c = i < length ? static_cast<unsigned char>(narrow[static_cast<std::size_t>(i)]) : 0;
      builder->add_item_value(tai_const::new_int8(c), def->element_def);
    }
  }
  builder->close_aggregate(def);
}

// The variable itself holds one pointer. The elements are written to a separate internal block
// through a nested builder, and the address of that block is then stored in the outer data. Both
// nil and an empty list give a null pointer and no block.
void tasmlisttypedconstbuilder::read_dynamic_array_constant(tarraydef* def) {
  if (current_token == _NIL) {
    consume_expected_token(_NIL);
    builder->add_item_value(tai_const::new_null_pointer(), def);
    return;
  }
  const bool delphi = current_settings.mode_switches.contains(m_delphi);
  const ttoken opening = delphi ? _LECKKLAMMER : _LKLAMMER;
  const ttoken closing = delphi ? _RECKKLAMMER : _RKLAMMER;
  consume_expected_token(opening);
  if (current_token == closing) {
    consume_expected_token(closing);
    builder->add_item_value(tai_const::new_null_pointer(), def);
    return;
  }
  ttai_typedconstbuilder* nested = nullptr;
  TAsmLabel* label = nullptr;
  builder->start_internal_data(internal_list, tcsym->var_spez == vs_const ? sec_rodata : sec_data, shortstring(),
                               nested, label);
  // The element count is unknown until the list has been read, so the place for the high bound is
  // reserved now and filled in by add_high_bound afterwards.
  ttypedconstplaceholder* high = nullptr;
  const tasmlabofs where = nested->add_dynarray_data(def->element_def, label, high);
  ttai_typedconstbuilder* outer = builder;
  // read_value writes through the builder member, so swapping it sends the elements, and whatever
  // they contain, to the nested block. It must be set back before anything is written to the outer
  // data, also when an exception passes through.
  builder = nested;
  std::int64_t count = 0;
  try {
    for (;;) {
      read_value(def->element_def);
      ++count;
      if (current_token != _COMMA) break;
      consume_expected_token(_COMMA);
    }
  } catch (...) {
    builder = outer;
    free_object(high);
    free_object(nested);
    throw;
  }
  builder = outer;
  // The placeholder is still needed by this call and may be freed only after it.
  trecorddef* record = nested->add_high_bound(def, count, high);
  free_object(high);
  builder->finish_internal_data(nested, label, record, 8);
  builder->add_symbol_address(where.lab, where.ofs, def);
  consume_expected_token(closing);
}

// ---------------------------------------------------------------------------
// Bit streams

void tasmlisttypedconstbuilder::put_bits(tbitpackedconststream& stream, std::uint64_t value) {
  const int size = stream.element_bits;
  if (size == 0) return;
  // Surplus high bits would otherwise be ORed into the places of later elements. A width of 64
  // needs no mask, and shifting by 64 would be undefined.
  if (size < 64) value &= (std::uint64_t{1} << size) - 1;
  const int count = stream.bit_count;
  if (!ngtcon_target_is_big_endian()) {
    // Little-endian streams fill from the lowest bit. With 62 bits pending and the 5-bit value 22
    // (10110), the low bits 10 go to the top of buffer and 22 >> 2 = 5 (101) to next_buffer. The
    // count becomes 67, and 3 remain after the flush.
    stream.buffer |= value << count;
    if (count > 0 && count + size > 64) stream.next_buffer = value >> (64 - count);
  } else {
    // Big-endian streams fill from the highest bit. For the same 62 pending bits and value 22, the
    // leading bits 10 end buffer, s is 64 - 5 - 62 = -3, and 22 << 61 puts the remaining 110 at
    // the top of next_buffer.
    stream.buffer |= (value << (64 - size)) >> count;
    const int s = 64 - size - count;
    if (s < 0) stream.next_buffer = value << (64 + s);
  }
  stream.bit_count = static_cast<std::int16_t>(count + size);
  if (stream.bit_count >= 64) flush_bitpacked_stream(stream, false);
}

// Writes the pending bits as bytes. Without all, an incomplete buffer is left alone so that later
// elements can join it; with all, a partial last byte is written too, its unused bits zero.
void tasmlisttypedconstbuilder::flush_bitpacked_stream(tbitpackedconststream& stream, bool all) {
  std::int32_t bytes;
  if (stream.bit_count >= 64) {
    bytes = 8;
  } else {
    if (!all) return;
    // Rounds up to whole bytes: 11 pending bits give (11 + 7) / 8 = 2.
    bytes = (stream.bit_count + 7) / 8;
  }
  const bool big = ngtcon_target_is_big_endian();
  for (std::int32_t i = 0; i < bytes; ++i) {
    // The first byte written is the one that was filled first: the lowest on a little-endian
    // target, the highest on a big-endian one.
    const std::uint64_t b = big ? stream.buffer >> (56 - 8 * i) : stream.buffer >> (8 * i);
    builder->add_item_value(tai_const::new_int8(static_cast<std::int64_t>(b & 0xFF)), byte_type);
  }
  if (stream.bit_count >= 64) {
    // The overflow kept by put_bits becomes the new start of the stream, and next_buffer is
    // cleared below so that its bits are not used twice.
    stream.bit_count = static_cast<std::int16_t>(stream.bit_count - 64);
    stream.buffer = stream.next_buffer;
  } else {
    stream.bit_count = 0;
    stream.buffer = 0;
  }
  stream.next_buffer = 0;
  // Whatever moved into the buffer may itself be complete.
  if (all && stream.bit_count > 0) flush_bitpacked_stream(stream, true);
}

// Reads one ordinal constant and appends it with the width the caller has set in element_bits. On
// false, an error has been dealt with, no bits were added and the tokens up to the semicolon are
// skipped, so a caller reading a list must stop.
bool tasmlisttypedconstbuilder::add_bitpacked_value(tbitpackedconststream& stream, tdef* element_def) {
  tnode* node = parse_typed_expression(texprflags{});
  bool ok = node->nodetype == ordconstn && node->resultdef != nullptr;
  // Enumerations are compared by their root, so a value typed as a subrange of the same
  // enumeration is accepted. Other ordinals must agree in being integer, boolean or character.
  if (ok && element_def->def_kind == enumdef)
    ok = node->resultdef->def_kind == enumdef && static_cast<tenumdef*>(node->resultdef)->root_enumeration() ==
                                                     static_cast<tenumdef*>(element_def)->root_enumeration();
  else if (ok)
    ok = node->resultdef->def_kind == orddef && (is_integer_type(element_def) == is_integer_type(node->resultdef)) &&
         (is_boolean_type(element_def) == is_boolean_type(node->resultdef)) &&
         (is_any_char_type(element_def) == is_any_char_type(node->resultdef));
  if (!ok) {
    if (node->nodetype != errorn) {
      if (node->resultdef != nullptr)
        report_incompatible_types(node->resultdef, element_def);
      else
        emit_message(parser_e_illegal_expression);
    }
    delete node;
    skip_tokens_until(_SEMICOLON);
    return false;
  }
  Tconstexprint value = static_cast<tordconstnode*>(node)->value;
  delete node;
  fit_constant_to_type_range(element_def, value, false, false, false);
  // Zero bits stand in for the refused value and the result is true, so the elements that follow
  // keep their positions and reading goes on.
  if (value.is_signed && value.svalue < 0) {
    emit_message3(type_e_range_check_error_while, constexprint_to_text(value).view(), "0", "18446744073709551615");
    put_bits(stream, 0);
    return true;
  }
  put_bits(stream, value.uvalue);
  return true;
}

void tasmlisttypedconstbuilder::read_bitpacked_array_constant(tarraydef* def) {
  if (!is_ordinal_type(def->element_def)) report_internal_error(2007022010);
  builder->open_aggregate(def);
  consume_expected_token(_LKLAMMER);
  tbitpackedconststream stream;
  stream.element_bits = static_cast<std::uint8_t>(def->element_bit_size());
  const std::int64_t count = def->number_of_elements();
  // Elements are not separate builder items here: they collect in the stream, and the flush after
  // the loop writes what is left. Five elements of 3 bits make 15 bits, hence 2 bytes.
  for (std::int64_t i = 0; i < count; ++i) {
    if (!add_bitpacked_value(stream, def->element_def)) break;
    if (i + 1 == count) break;
    if (ngtcon_array_ended_early(count - 1 - i)) break;
    consume_expected_token(_COMMA);
  }
  flush_bitpacked_stream(stream, true);
  builder->close_aggregate(def);
  consume_expected_token(_RKLAMMER);
}

// ---------------------------------------------------------------------------
// Records and objects

void tasmlisttypedconstbuilder::read_record_constant(trecorddef* def) {
  // A GUID record may be given in a form of its own. If read_guid_value returns true, it has dealt
  // with the value and no field list follows.
  if (def == guid_record_type && read_guid_value(def)) return;
  const std::int64_t saved_structure = structure_offset_;
  // Field offsets are relative to the innermost structure. The previous base is saved because
  // records nest, and the enclosing one still has fields to place after this returns.
  structure_offset_ = offset;
  builder->open_aggregate(def);
  if (def->uses_bit_packing()) {
    // A bit-packed record has its own stream and bit position. Those of an enclosing bit-packed
    // record are put back at the end, so its next field continues from its own count.
    tbitpackedconststream stream;
    tbitpackedconststream* saved_stream = record_stream_;
    const std::int64_t saved_bits = record_bits_done_;
    record_stream_ = &stream;
    record_bits_done_ = 0;
    read_structure_fields(def, false);
    flush_bitpacked_stream(stream, true);
    // Fills the record up to its full size. If the fields end after 11 bits in a 4-byte record,
    // the flush has written 2 bytes and two zero bytes follow.
    const std::int64_t done = (record_bits_done_ + 7) / 8;
    for (std::int64_t i = done; i < def->byte_size(); ++i) builder->add_item_value(tai_const::new_int8(0), byte_type);
    record_stream_ = saved_stream;
    record_bits_done_ = saved_bits;
  } else {
    read_structure_fields(def, false);
  }
  builder->close_aggregate(def);
  structure_offset_ = saved_structure;
}

void tasmlisttypedconstbuilder::read_field_value(tabstractrecorddef* def, tfieldvarsym* field) {
  // Both tests are needed: an ordinary record nested in a bit-packed one still sees the outer
  // stream in record_stream_, but its fields must take the ordinary path below.
  if (record_stream_ != nullptr && def->uses_bit_packing()) {
    tbitpackedconststream& stream = *record_stream_;
    // Zero bits up to the field.
    std::int64_t gap = field->field_offset - record_bits_done_;
    // In a bit-packed record field_offset counts bits. A field that starts before the bits already
    // written gets no filler.
    if (gap < 0) gap = 0;
    if (is_ordinal_type(field->var_def)) {
      while (gap > 0) {
        // Filler goes in as zero elements of at most 32 bits: a gap of 35 becomes one of 32 and
        // one of 3. element_bits is changed for this and must be set to the field's own width
        // before the value is added.
        const std::int64_t piece = gap > 32 ? 32 : gap;
        stream.element_bits = static_cast<std::uint8_t>(piece);
        put_bits(stream, 0);
        gap -= piece;
      }
      stream.element_bits = static_cast<std::uint8_t>(field->var_def->bits_when_packed());
      add_bitpacked_value(stream, field->var_def);
      record_bits_done_ = field->field_offset + stream.element_bits;
      return;
    }
    // A field that is not ordinal is written by read_value as whole items, outside the stream. The
    // pending bits must therefore go out first and the bytes up to the field be filled: after 11
    // bits, a field at bit 32 gets 2 flushed bytes, then zeros for bytes 2 and 3.
    flush_bitpacked_stream(stream, true);
    const std::int64_t done = (record_bits_done_ + 7) / 8;
    for (std::int64_t i = done; i < field->field_offset / 8; ++i)
      builder->add_item_value(tai_const::new_int8(0), byte_type);
    const std::int64_t saved = offset;
    offset = structure_offset_ + field->field_offset / 8;
    read_value(field->var_def);
    offset = saved;
    // Back to bits for the next field: one at bit 32 that takes 4 bytes ends at (4 + 4) * 8 = 64.
    record_bits_done_ = wrap_mul(wrap_add(static_cast<std::int64_t>(field->field_offset / 8),
                                          static_cast<std::int64_t>(field->var_def->byte_size())),
                                 std::int64_t{8});
    return;
  }
  builder->choose_next_field(field);
  const std::int64_t saved = offset;
  // Outside bit-packed records field_offset is used as a byte distance, so it is added to the base
  // without division.
  offset = wrap_add(structure_offset_, static_cast<std::int64_t>(field->field_offset));
  read_value(field->var_def);
  offset = saved;
}

// Writes an object's VMT pointer at its place among the fields, once per object. It waits while
// the coming field lies at or before the VMT slot: with the slot at 8, a field at 4 returns and
// one at 12 triggers the write. A negative next_offset skips this wait, so a pointer still due is
// written at once.
void tasmlisttypedconstbuilder::before_structure_field(tabstractrecorddef* def, std::int64_t next_offset) {
  if (def->def_kind != objectdef || vmt_written_) return;
  auto* object = static_cast<tobjectdef*>(def);
  if (object->vmt_field == nullptr || current_settings.mode_switches.contains(m_kzr)) return;
  if (next_offset >= 0 && next_offset <= object->vmt_field_offset()) return;
  builder->choose_next_field(object->vmt_field);
  TAsmSymbol* vmt = current_asmdata->reference_external_symbol(object->vmt_assembler_name(), AT_DATA);
  builder->add_symbol_address(vmt, 0, object->vmt_field->var_def);
  vmt_written_ = true;
}

// Accepts narrow text or a GUID constant; wide text counts as an illegal expression. After an
// error a GUID is still written, so the record's place in the data is filled. The node is not
// deleted here and stays with the caller.
void tasmlisttypedconstbuilder::emit_guid_value(trecorddef* def, tnode*& node) {
  tguid guid{};
  if (node->nodetype == stringconstn && !static_cast<tstringconstnode*>(node)->is_wide()) {
    auto* text = static_cast<tstringconstnode*>(node);
    if (!parse_guid_text(std::string_view(text->as_text(), static_cast<std::size_t>(text->len)), guid))
      emit_message(parser_e_improper_guid_syntax);
  } else if (node->nodetype == guidconstn) {
    guid = static_cast<tguidconstnode*>(node)->value;
  } else {
    if (node->nodetype != errorn) emit_message(parser_e_illegal_expression);
  }
  builder->open_aggregate(def);
  builder->add_guid(guid);
  builder->close_aggregate(def);
}

void tasmlisttypedconstbuilder::read_object_constant(tobjectdef* def) {
  if (def->uses_bit_packing()) {
    emit_message(type_e_constant_packed_records_objects);
    // Skips the refused value: a parenthesized one up to its ")", which is then consumed, any
    // other up to the semicolon.
    skip_tokens_until(current_token == _LKLAMMER ? _RKLAMMER : _SEMICOLON);
    if (current_token == _RKLAMMER) consume_expected_token(_RKLAMMER);
    return;
  }
  // Types that are not old-style objects can have nil as their sole constant, stored as a single
  // null pointer.
  if (!is_old_object_type(def)) {
    if (current_token == _NIL) {
      consume_expected_token(_NIL);
      builder->add_item_value(tai_const::new_null_pointer(), def);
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
  const std::int64_t saved_structure = structure_offset_;
  // An object may contain another object as a field. Each needs its own record of whether its VMT
  // pointer is written, or the inner one would suppress or repeat the pointer of the outer.
  const bool saved_vmt = vmt_written_;
  structure_offset_ = offset;
  vmt_written_ = false;
  builder->open_aggregate(def);
  read_structure_fields(def, true);
  builder->close_aggregate(def);
  structure_offset_ = saved_structure;
  vmt_written_ = saved_vmt;
}

// ---------------------------------------------------------------------------
// Routine variables

void tasmlisttypedconstbuilder::read_procvar_constant(tprocvardef* def) {
  // A plain address or a block takes one pointer. Other routine variables take two, a code pointer
  // and a second one that is written as null here, also when the value is nil.
  const bool plain = def->is_plain_address() || is_block_type(def);
  if (current_token == _NIL) {
    consume_expected_token(_NIL);
    builder->open_aggregate(def);
    builder->add_item_value(tai_const::new_null_pointer(), plain ? def : code_pointer_type);
    if (!plain) builder->add_item_value(tai_const::new_null_pointer(), void_pointer_type);
    builder->close_aggregate(def);
    return;
  }
  // Checked after nil, so nil is the one constant a method pointer can have.
  if (is_method_pointer_type(def)) {
    emit_message(parser_e_typed_constants_type_procedure);
    skip_tokens_until(_SEMICOLON);
    return;
  }
  const bool nested = is_nested_routine_type(def);
  tnode* node = parse_typed_expression(texprflags{});
  try {
    match_procvar_assignment_source(def, node);
    wrap_in_type_conversion(node, def);
    builder->open_aggregate(def);
    tdef* query_def = is_block_type(def) ? static_cast<tdef*>(def) : tprocvardef::shared_procvar_for(def);
    tnode* walk = node;
    bool done = false;
    bool started = false;
    // Walks from the outermost node inwards, past conversions and address operators, to the node
    // that names the target. For a conversion around @P it records the conversion, steps over the
    // address operator and ends at the load of P. The walk borrows nodes from the tree, which is
    // deleted once at the end.
    while (!done) {
      switch (walk->nodetype) {
        case typeconvn:
          // The query must be open before a conversion is recorded in it. It is started once, here
          // or, if there was no conversion, just before the final node is handled.
          if (!started) {
            builder->start_offset_query(query_def);
            started = true;
          }
          builder->offset_add_type_conversion(static_cast<ttypeconvnode*>(walk)->left->resultdef, walk->resultdef);
          walk = static_cast<ttypeconvnode*>(walk)->left;
          continue;
        case addrn:
          walk = static_cast<taddrnode*>(walk)->left;
          continue;
        default:
          break;
      }
      if (!started) {
        builder->start_offset_query(query_def);
        started = true;
      }
      // From here on each branch ends the query exactly once. Those that report an error end it
      // with 0, so the aggregate still gets its code pointer.
      done = true;
      if (walk->nodetype == loadn && static_cast<tloadnode*>(walk)->symbol->sym_kind == procsym) {
        auto* load = static_cast<tloadnode*>(walk);
        auto* routines = static_cast<tprocsym*>(load->symbol);
        // Without a routine chosen on the load node, the first overload of the symbol is taken.
        tprocdef* routine = load->procdef != nullptr ? load->procdef
                                                     : static_cast<tprocdef*>(routines->overloads->item_at(0));
        if (nested && is_nested_routine_type(routine)) {
          emit_message(parser_e_typed_constants_type_procedure_nested);
          builder->offset_end_with_ordinal(0, query_def);
        } else {
          builder->offset_end_with_routine(routine);
        }
      } else if (walk->nodetype == loadn && static_cast<tloadnode*>(walk)->symbol->sym_kind == staticvarsym) {
        if (nested) {
          emit_message(parser_e_typed_constants_type_procedure_nested);
          builder->offset_end_with_ordinal(0, query_def);
        } else {
          builder->offset_end_with_static_variable(static_cast<tstaticvarsym*>(static_cast<tloadnode*>(walk)->symbol));
        }
      } else if (walk->nodetype == pointerconstn) {
        builder->offset_end_with_ordinal(static_cast<std::int64_t>(static_cast<tpointerconstnode*>(walk)->value),
                                         query_def);
      } else if (walk->nodetype == niln) {
        builder->offset_end_with_ordinal(0, query_def);
      } else {
        if (walk->nodetype != errorn) emit_message(parser_e_illegal_expression);
        builder->offset_end_with_ordinal(0, query_def);
      }
    }
    if (!plain) builder->add_item_value(tai_const::new_null_pointer(), void_pointer_type);
    builder->close_aggregate(def);
  } catch (...) {
    delete node;
    throw;
  }
  delete node;
}

}  // namespace qxc
