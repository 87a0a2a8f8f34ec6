// The assembler-data builder's scalar values: ordinals, floating-point
// values, class references, pointers, sets, enumerations and strings.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/widechars.h"
#include "metadata/cresstr.h"
#include "metadata/ngtcon.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The value an illegal or mistyped constant is reported with: 04001 for a
// constant of another type, else 03203.
void ngtcon_report_bad_value(tnode* node, tdef* expected) {
  // An error node gets no further message, so one mistake is not reported twice.
  if (node == nullptr || node->nodetype == errorn) return;
  const bool constant = node->nodetype == ordconstn || node->nodetype == realconstn ||
                        node->nodetype == stringconstn || node->nodetype == setconstn ||
                        node->nodetype == pointerconstn || node->nodetype == niln;
  if (constant && node->resultdef != nullptr)
    report_incompatible_types(node->resultdef, expected);
  else
    emit_message(parser_e_illegal_expression);
}

Tconstexprint ngtcon_ordinal_value(tnode* node) { return static_cast<tordconstnode*>(node)->value; }

std::string ngtcon_real_text(bestreal value) {
  // The value passes through double and is cut to 15 significant digits. The text is used in
  // messages only, never for emitted data.
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", static_cast<double>(value));
  return text;
}

// A value rounded to a 64-bit integer; 04109 and 0 when it does not fit.
std::int64_t ngtcon_checked_int64(bestreal value, const char* low, const char* high, const std::string& shown) {
  const bestreal rounded = std::nearbyint(value);
  constexpr bestreal limit = 9223372036854775808.0;
  // The limit is 2^63, which is exact in binary floating point. The upper bound is exclusive
  // because 2^63 itself does not fit, while -2^63 does. The negated form also sends NaN, which
  // fails every comparison, to the error path before the cast.
  if (!(rounded >= -limit && rounded < limit)) {
    emit_message3(type_e_range_check_error_while, shown, low, high);
    return 0;
  }
  return static_cast<std::int64_t>(rounded);
}

// Reverses the bit order within one byte: bit 0 becomes bit 7 and so on, so 0x01 gives 0x80 and
// 0x06 gives 0x60.
std::uint8_t ngtcon_mirror_bits(std::uint8_t b) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if ((b & (1u << i)) != 0) r = static_cast<std::uint8_t>(r | (0x80u >> i));
  return r;
}

bool ngtcon_target_big_endian() { return target_system.endian == endian_big; }

// The host keeps its set bytes least significant bit first; a target of
// the other byte order reads each byte mirrored.
bool ngtcon_mirror_set_bytes() { return ngtcon_target_big_endian(); }

// Peels off wrappers that do not change the address, until a pass finds nothing more to remove: a
// conversion to the wanted type around an address or nil, a `ptr_uint_type` conversion around an
// address, and the address of a dereference, where `@p^` becomes `p`. It frees the removed nodes
// and returns the remaining one, so the caller must replace its own pointer with the result.
tnode* ngtcon_strip_pointer_conversions(tnode* node, tdef* def) {
  for (;;) {
    if (node->nodetype == typeconvn) {
      auto* conv = static_cast<ttypeconvnode*>(node);
      tnode* inner = conv->left;
      if (inner != nullptr &&
          ((types_are_equal(conv->resultdef, def) && (inner->nodetype == addrn || inner->nodetype == niln)) ||
           (conv->resultdef == ptr_uint_type && inner->nodetype == addrn))) {
        // The child is detached before the wrapper is deleted, otherwise the part that is kept
        // would be freed along with it.
        conv->left = nullptr;
        delete node;
        node = inner;
        continue;
      }
    }
    if (node->nodetype == addrn) {
      auto* addr = static_cast<taddrnode*>(node);
      if (addr->left != nullptr && addr->left->nodetype == derefn) {
        auto* deref = static_cast<tderefnode*>(addr->left);
        tnode* pointer = deref->left;
        // Deleting the address node takes the dereference below it too, so the pointer expression
        // is cut loose first.
        deref->left = nullptr;
        delete node;
        node = pointer;
        continue;
      }
    }
    return node;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Ordinals and floating-point values

void tasmlisttypedconstbuilder::emit_ordinal_constant(tdef* def, tnode*& node) {
  auto* ord = static_cast<torddef*>(def);
  switch (ord->ord_kind) {
    case u8bit:
    case u16bit:
    case u32bit:
    case u64bit:
    case s8bit:
    case s16bit:
    case s32bit:
    case s64bit:
    case pasbool1:
    case pasbool8:
    case pasbool16:
    case pasbool32:
    case pasbool64:
    case bool8bit:
    case bool16bit:
    case bool32bit:
    case bool64bit: {
      // Booleans and integers are not interchangeable: a boolean type needs a boolean constant,
      // and an integer type needs an integer one.
      const bool want_boolean = is_boolean_type(def);
      if (node->nodetype != ordconstn ||
          (want_boolean ? !is_boolean_type(node->resultdef) : !is_integer_type(node->resultdef))) {
        ngtcon_report_bad_value(node, def);
        return;
      }
      Tconstexprint value = ngtcon_ordinal_value(node);
      // The range check works on the local copy, and the item is built from that copy afterwards,
      // so any adjustment reaches the data while the node keeps its value.
      fit_constant_to_type_range(def, value, false, false, false);
      builder->add_sized_integer_constant(value.svalue, def);
      return;
    }
    case uchar: {
      if (node->nodetype == ordconstn && is_widechar_type(node->resultdef)) {
        const Tconstexprint value = ngtcon_ordinal_value(node);
        // In Delphi mode a wide character up to 255 is stored under its own number, so 0xE9
        // becomes the byte 0xE9 without a conversion to the character type. Higher values, and the
        // other modes, go through the conversion below.
        if (current_settings.mode_switches.contains(m_delphi) && value.uvalue <= 255) {
          builder->add_item_value(tai_const::new_int8(static_cast<std::int64_t>(value.uvalue)), def);
          return;
        }
        wrap_in_type_conversion(node, char_type);
      }
      // The conversion may have replaced the node, so its kind and type are tested again before
      // the value is read.
      if (node->nodetype != ordconstn || !is_char_type(node->resultdef)) {
        ngtcon_report_bad_value(node, def);
        return;
      }
      builder->add_item_value(tai_const::new_int8(static_cast<std::int64_t>(ngtcon_ordinal_value(node).uvalue & 0xFF)),
                              def);
      return;
    }
    case uwidechar: {
      // A narrow character is widened through a type conversion rather than by copying its number,
      // and the result is then checked like a constant that was wide from the start.
      if (node->nodetype == ordconstn && is_char_type(node->resultdef)) wrap_in_type_conversion(node, widechar_type);
      if (node->nodetype != ordconstn || !is_widechar_type(node->resultdef)) {
        ngtcon_report_bad_value(node, def);
        return;
      }
      builder->add_item_value(
          tai_const::new_int16(static_cast<std::int64_t>(ngtcon_ordinal_value(node).uvalue & 0xFFFF)), def);
      return;
    }
    case scurrency: {
      // Currency is stored as a 64-bit integer scaled by 10000, so the integer constant 5 is
      // written as 50000. The value starts at 0, and the error branches leave it there, so the
      // item added at the end still fills the place of the constant.
      std::int64_t value = 0;
      if (node->nodetype == ordconstn && is_integer_type(node->resultdef)) {
        // The scaled value must stay within 64 bits.
        const Tconstexprint v = ngtcon_ordinal_value(node);
        // The division gives 922337203685477, the largest whole amount whose scaled value fits:
        // times 10000 it is 9223372036854770000. Testing before multiplying keeps the product from
        // overflowing. Signed and unsigned constants are compared separately, so that a large
        // unsigned value is not mistaken for a negative one.
        constexpr std::int64_t limit = INT64_MAX / 10000;
        if (!v.is_signed && v.uvalue > static_cast<std::uint64_t>(limit)) {
          emit_message3(type_e_range_check_error_while, constexprint_to_text(v).view(), "-922337203685477",
                        "922337203685477");
        } else if (v.is_signed && (v.svalue > limit || v.svalue < -limit)) {
          emit_message3(type_e_range_check_error_while, constexprint_to_text(v).view(), "-922337203685477",
                        "922337203685477");
        } else {
          value = v.is_signed ? v.svalue * 10000 : static_cast<std::int64_t>(v.uvalue) * 10000;
        }
      } else if (node->nodetype == realconstn) {
        // The constant's value times 10000 is exact (a literal's from its
        // digits); 0 for a value that is not 0 is one beyond the range.
        const auto* constant = static_cast<trealconstnode*>(node);
        value = constant->value_currency;
        // A zero result is legitimate for small amounts: 0.00001 scales to less than one unit and
        // passes without a message. With a magnitude of 1 or more, zero can only mean that the
        // value was out of range.
        if (value == 0 && !(std::fabs(constant->value_real) < 1))
          emit_message3(type_e_range_check_error_while, ngtcon_real_text(constant->value_real),
                        "-922337203685477.5808", "922337203685477.5807");
      } else {
        ngtcon_report_bad_value(node, def);
      }
      builder->add_item_value(tai_const::new_int64(value), def);
      return;
    }
    default:
      report_internal_error(200611052);
  }
}

void tasmlisttypedconstbuilder::emit_float_constant(tdef* def, tnode*& node) {
  // The value stays 0 when the constant has the wrong type. The error is reported, and an item of
  // the proper width is still added, so the layout of a surrounding structure holds.
  bestreal value = 0;
  if (node->nodetype == realconstn) {
    value = static_cast<trealconstnode*>(node)->value_real;
  } else if (node->nodetype == ordconstn && is_integer_type(node->resultdef)) {
    const Tconstexprint v = ngtcon_ordinal_value(node);
    // Signedness decides which half of the constant is converted. Read as signed, an unsigned
    // value of 2^64 - 1 would turn into -1.
    value = v.is_signed ? static_cast<bestreal>(v.svalue) : static_cast<bestreal>(v.uvalue);
  } else {
    ngtcon_report_bad_value(node, def);
  }
  tai_realconst* item = nullptr;
  switch (static_cast<tfloatdef*>(def)->float_kind) {
    case s32real:
      item = tai_realconst::create_single(static_cast<float>(value));
      break;
    case s64real:
      item = tai_realconst::create_double(static_cast<double>(value));
      break;
    case s80real:
    case sc80real:
      // The type's byte size goes along with the value because the two extended kinds share this
      // call and only the size tells how much room the item takes.
      item = tai_realconst::create_extended(value, static_cast<std::uint8_t>(def->byte_size()));
      break;
    case s64comp:
      // A comp value is a whole number held in 64 bits, so fractions are rounded. Under the
      // default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
      item = tai_realconst::create_comp(
          ngtcon_checked_int64(value, "-9223372036854775808", "9223372036854775807", ngtcon_real_text(value)));
      break;
    case s64currency:
      // The scaling comes before the rounding, so four decimals survive: 1.5 becomes 15000. The
      // range is tested on the scaled value, but the message shows the unscaled one together with
      // unscaled limits.
      item = tai_realconst::create_comp(ngtcon_checked_int64(value * 10000, "-922337203685477.5808",
                                                             "922337203685477.5807", ngtcon_real_text(value)));
      break;
    case s128real:
      item = tai_realconst::create_128bit(static_cast<double>(value));
      break;
    default:
      report_internal_error(200611053);
  }
  builder->add_item_value(item, def);
}

// ---------------------------------------------------------------------------
// Class references and pointers

void tasmlisttypedconstbuilder::emit_classref_constant(tdef* def, tnode*& node) {
  if (node->nodetype == niln) {
    builder->add_item_value(tai_const::new_null_pointer(), def);
    return;
  }
  if (node->nodetype == loadvmtaddrn && node->resultdef != nullptr && node->resultdef->def_kind == classrefdef) {
    tdef* given = static_cast<tclassrefdef*>(node->resultdef)->pointed_def;
    tdef* wanted = static_cast<tclassrefdef*>(def)->pointed_def;
    // The constant may name the class itself or a descendant of the declared one. An ancestor is
    // refused, since it lacks what the declared class adds.
    if (given != nullptr && given->def_kind == objectdef && (given == wanted || type_derives_from(given, wanted))) {
      auto* object = static_cast<tobjectdef*>(given);
      object->record_vmt_reference();
      // The table is referred to by its assembler name, so the class need not be defined in the
      // module being compiled. The linker fills in the address.
      TAsmSymbol* vmt = current_asmdata->reference_external_symbol(object->vmt_assembler_name(), AT_DATA);
      builder->add_symbol_address(vmt, 0, def);
      return;
    }
    report_incompatible_types(node->resultdef, def);
    builder->add_item_value(tai_const::new_null_pointer(), def);
    return;
  }
  ngtcon_report_bad_value(node, def);
  builder->add_item_value(tai_const::new_null_pointer(), def);
}

// Sorts the stripped node into a number, nil, an address, character data or a type's table. The
// order matters: addresses are tested before the pointed type, so `@c` assigned to a character
// pointer stays the address of the variable and is not read as text.
void tasmlisttypedconstbuilder::emit_pointer_constant(tdef* def, tnode*& node) {
  node = ngtcon_strip_pointer_conversions(node, def);
  if (node->nodetype == pointerconstn) {
    // A numeric pointer also goes through the offset query. The conversion from the integer type
    // is recorded first, because ending the query produces the item.
    builder->start_offset_query(def);
    builder->offset_add_type_conversion(ptr_uint_type, def);
    builder->offset_end_with_ordinal(static_cast<std::int64_t>(static_cast<tpointerconstnode*>(node)->value),
                                     ptr_uint_type);
    return;
  }
  if (node->nodetype == niln) {
    builder->add_item_value(tai_const::new_null_pointer(), def);
    return;
  }
  // A routine's address reaches here as the routine made a routine value.
  const bool procvar_name =
      node->nodetype == typeconvn && static_cast<ttypeconvnode*>(node)->convtype == tc_proc_2_procvar;
  if (node->nodetype == addrn || procvar_name) {
    emit_address_constant(def, node);
    return;
  }
  tdef* pointed = static_cast<tpointerdef*>(def)->pointed_def;
  if (is_char_type(pointed)) {
    emit_pchar_data(def, node);
    return;
  }
  if (is_widechar_type(pointed)) {
    emit_pwidechar_data(def, node);
    return;
  }
  if (node->nodetype == inlinen && node->resultdef != nullptr) {
    // The table of a type, as an untyped pointer.
    auto* call = static_cast<tunarynode*>(node);
    if (call->left != nullptr && call->left->nodetype == typen) {
      tdef* type = static_cast<ttypenode*>(call->left)->typedef_;
      if (type != nullptr && type->def_kind == objectdef) {
        auto* object = static_cast<tobjectdef*>(type);
        // The table address is added directly, with offset 0 and as an untyped pointer. No offset
        // query is open here, so none has to be ended.
        TAsmSymbol* vmt = current_asmdata->reference_external_symbol(object->vmt_assembler_name(), AT_DATA);
        builder->add_symbol_address(vmt, 0, void_pointer_type);
        return;
      }
    }
  }
  ngtcon_report_bad_value(node, def);
  builder->add_item_value(tai_const::new_null_pointer(), def);
}

// Writes the characters with a closing zero into the internal list under a new label, then makes
// the constant point to the first of them. The nested builder is finished before the query on the
// outer builder starts.
void tasmlisttypedconstbuilder::emit_pchar_data(tdef* def, tnode*& node) {
  ttai_typedconstbuilder* nested = nullptr;
  TAsmLabel* label = nullptr;
  builder->start_internal_data(internal_list, sec_rodata_norel, shortstring(), nested, label);
  tdef* data_def = nullptr;
  std::int64_t full_length = 1;
  if (node->nodetype == stringconstn && !static_cast<tstringconstnode*>(node)->is_wide()) {
    auto* text = static_cast<tstringconstnode*>(node);
    std::int64_t length = text->len;
    // `full_length` counts the closing zero and serves only to choose the alignment.
    full_length = length + 1;
    // In this mode the text is cut to 255 characters. For a 300-character text `full_length`
    // starts at 301 and is set to 256 after the cut, so the alignment follows what is written.
    if (current_settings.mode_switches.contains(m_tp7) && length > 255) length = 255;
    data_def = nested->add_pchar_data(text->as_text(), length, true);
    if (length != text->len) full_length = length + 1;
  } else if (node->nodetype == ordconstn && is_char_type(node->resultdef)) {
    // A single character becomes a string of length 1 with its own closing zero, so the pointer
    // leads to proper zero-terminated text.
    char one[2] = {static_cast<char>(ngtcon_ordinal_value(node).uvalue & 0xFF), '\0'};
    data_def = nested->add_pchar_data(one, 1, true);
    full_length = 2;
  } else {
    ngtcon_report_bad_value(node, def);
    // Even after an error some data is added: the nested builder and its label are already open,
    // and the steps below need a data type to finish them.
    data_def = nested->add_pchar_data(nullptr, 0, true);
  }
  builder->finish_internal_data(nested, label, data_def,
                                bound_constant_alignment(size_alignment_class(full_length)));
  builder->start_offset_query(def);
  // The label marks an array, while the constant points to a character. Index 0 records the step
  // from the array to its first element without moving the address.
  builder->offset_add_array_index(data_def, constexprint_from_int64(0));
  builder->offset_end_with_symbol(label, data_def);
}

void tasmlisttypedconstbuilder::emit_pwidechar_data(tdef* def, tnode*& node) {
  const bool text = node->nodetype == stringconstn ||
                    (node->nodetype == ordconstn && (is_char_type(node->resultdef) || is_widechar_type(node->resultdef)));
  // This test comes before any internal data is started, so the error path needs just a nil
  // pointer and has nothing to close.
  if (!text) {
    ngtcon_report_bad_value(node, def);
    builder->add_item_value(tai_const::new_null_pointer(), def);
    return;
  }
  // Narrow text and single characters are turned into wide text here, so the code below deals with
  // one form. The node is examined again afterwards because the conversion may not yield a wide
  // string constant.
  wrap_in_type_conversion(node, unicodestring_type);
  if (node->nodetype != stringconstn || !static_cast<tstringconstnode*>(node)->is_wide()) {
    builder->add_item_value(tai_const::new_null_pointer(), def);
    return;
  }
  const tcompilerwidecharptr units = static_cast<tstringconstnode*>(node)->as_widestring();
  const std::int64_t count = widestring_unit_count(units);
  ttai_typedconstbuilder* nested =
      typed_const_builder_class->create_builder(ttcasmlistoptions{tcalo_is_lab, tcalo_make_dead_strippable,
                                                                  tcalo_apply_constalign});
  // The array has one element more than the text for the closing zero: two units of text make an
  // array of three.
  tdef* data_def = tarraydef::shared_array_of(widechar_type, count + 1);
  TAsmLabel* label = typed_const_builder_class->new_data_label();
  try {
    nested->open_aggregate(data_def);
    for (std::int64_t i = 0; i < count; ++i) nested->add_item_value(tai_const::new_int16(units->units[i]), widechar_type);
    nested->add_item_value(tai_const::new_int16(0), widechar_type);
    nested->close_aggregate(data_def);
    TAsmList* data = nested->finalize_list(label, data_def, sec_rodata, label->name_text(), bound_constant_alignment(8));
    // The section count is added to the receiving list and cleared in the source before the items
    // move, so the sections are accounted for in one list.
    internal_list->section_count += data->section_count;
    data->section_count = 0;
    internal_list->append_list(*data);
  } catch (...) {
    // The nested builder is owned by this method alone, so it is freed here before the exception
    // goes on, and once more on the normal path below.
    free_object(nested);
    throw;
  }
  free_object(nested);
  builder->start_offset_query(def);
  builder->offset_add_array_index(data_def, constexprint_from_int64(0));
  builder->offset_end_with_symbol(label, data_def);
}

// Walks from the outside of the expression down to the symbol it rests on and records each step in
// the offset query. For `@r.a[3]` it passes the address operator, adds index 3 of `a`, then field
// `a` of `r`, and ends with the variable `r`. The query is ended by a symbol, a routine, a label,
// a resource string or nil.
void tasmlisttypedconstbuilder::emit_address_constant(tdef* def, tnode*& node) {
  // A routine's address is taken as it is: its conversion ends the chain.
  const bool routine_value =
      node->nodetype == typeconvn && static_cast<ttypeconvnode*>(node)->convtype == tc_proc_2_procvar;
  if (!routine_value) wrap_in_type_conversion(node, def);
  if (error_already_reported || node->nodetype == errorn) {
    // The query has not started yet at this point, so nil is added as an ordinary item instead of
    // through `end_with_nil`.
    builder->add_item_value(tai_const::new_null_pointer(), def);
    return;
  }
  builder->start_offset_query(def);
  // Every way out of the query gives a value: an error ends it with nil.
  const auto end_with_nil = [&](tmsgnumber message) {
    emit_message(message);
    builder->offset_end_with_ordinal(0, def);
  };
  tnode* walk = node;
  for (;;) {
    switch (walk->nodetype) {
      case subscriptn: {
        auto* field = static_cast<tsubscriptnode*>(walk);
        builder->offset_add_field(field->left->resultdef, field->fieldsym);
        walk = field->left;
        continue;
      }
      case addrn:
        walk = static_cast<taddrnode*>(walk)->left;
        continue;
      case typeconvn: {
        auto* conv = static_cast<ttypeconvnode*>(walk);
        // Only conversions that leave the value as it is may stand in the chain. One that computes
        // something has no address the linker could resolve.
        if (conv->convtype != tc_equal && conv->convtype != tc_proc_2_procvar) {
          end_with_nil(parser_e_illegal_expression);
          return;
        }
        builder->offset_add_type_conversion(conv->left->resultdef, conv->resultdef);
        walk = conv->left;
        continue;
      }
      case vecn: {
        auto* index = static_cast<tvecnode*>(walk);
        tdef* array = index->left->resultdef;
        tnode* value = index->right;
        const bool constant_index = value != nullptr && value->nodetype == ordconstn &&
                                    (is_integer_type(value->resultdef) || is_enumeration_type(value->resultdef) ||
                                     is_any_char_type(value->resultdef) || is_boolean_type(value->resultdef));
        // The index must be a known constant to give a fixed offset. Elements of dynamic arrays
        // and managed strings lie behind a pointer that is set at run time, so their address
        // cannot be expressed as symbol plus offset.
        if (!constant_index || is_dynamic_array_or_managed_string_type(array)) {
          end_with_nil(parser_e_illegal_expression);
          return;
        }
        builder->offset_add_array_index(array, ngtcon_ordinal_value(value));
        walk = index->left;
        continue;
      }
      case loadn: {
        auto* load = static_cast<tloadnode*>(walk);
        tsym* sym = load->symbol;
        switch (sym->sym_kind) {
          case staticvarsym:
            builder->offset_end_with_static_variable(static_cast<tstaticvarsym*>(sym));
            return;
          case procsym: {
            auto* routines = static_cast<tprocsym*>(sym);
            // Overloading is reported, but the walk goes on with the routine recorded in the load
            // node or, failing that, the first overload, so the query is still ended properly.
            if (routines->overloads->item_count() > 1) emit_message(parser_e_functions_variables_overloaded_functions);
            tprocdef* routine = load->procdef != nullptr ? load->procdef
                                                         : static_cast<tprocdef*>(routines->overloads->item_at(0));
            // An abstract method has no body and therefore no address to store.
            if (routine->routine_options.contains(po_abstractmethod)) {
              end_with_nil(type_e_address_abstract_method_cannot);
              return;
            }
            builder->offset_end_with_routine(routine);
            return;
          }
          case constsym:
            // Of the constant symbols only resource strings have a place in memory to point to.
            // The others leave the switch and end with the error below it.
            if (static_cast<tconstsym*>(sym)->const_kind == constresourcestring) {
              builder->offset_end_with_resource_string(static_cast<tconstsym*>(sym));
              return;
            }
            break;
          case labelsym:
            builder->offset_end_with_label(static_cast<tlabelsym*>(sym));
            return;
          default:
            break;
        }
        end_with_nil(type_e_variable_identifier_expected);
        return;
      }
      default:
        end_with_nil(parser_e_illegal_expression);
        return;
    }
  }
}

// ---------------------------------------------------------------------------
// Sets and enumerations

void tasmlisttypedconstbuilder::emit_set_constant(tdef* def, tnode*& node) {
  // The kind is checked both before and after the conversion, since the conversion may replace the
  // node. The second message is dropped when an error has already been reported.
  if (node->nodetype != setconstn) {
    emit_message(parser_e_illegal_expression);
    return;
  }
  wrap_in_type_conversion(node, def);
  if (node->nodetype != setconstn) {
    if (!error_already_reported) emit_message(parser_e_illegal_expression);
    return;
  }
  auto* set = static_cast<tsetconstnode*>(node);
  shift_set_constant_to_base(set);
  const std::int64_t size = def->byte_size();
  const auto byte_at = [&](std::int64_t i) -> std::uint8_t {
    // A set constant holds at most 32 bytes, that is 256 elements. Reading beyond them, or without
    // a value array, gives 0, which means no elements.
    const std::uint8_t b = set->value_set != nullptr && i < 32 ? set->value_set[i] : 0;
    return ngtcon_mirror_set_bytes() ? ngtcon_mirror_bits(b) : b;
  };
  if (is_small_set_type(def)) {
    std::uint32_t value = 0;
    // Byte 0 goes into the lowest bits, so set bytes 0x01 and 0x02 make 0x0201, which a
    // little-endian target stores as 01 02 again.
    for (std::int64_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(byte_at(i)) << (8 * i);
    // The swap undoes the byte order of the integer item, so that set byte 0 stays at the lowest
    // address. On a big-endian target the bytes 0x01 and 0x02 are mirrored to 0x80 and 0x40 and
    // combined to 0x4080; the swap gives 0x8040, which is stored as 80 40.
    if (ngtcon_target_big_endian()) {
      switch (size) {
        case 2: value = static_cast<std::uint32_t>(((value & 0xFF) << 8) | (value >> 8)); break;
        case 4: value = __builtin_bswap32(value); break;
        default: break;
      }
    }
    switch (size) {
      case 1: builder->add_item_value(tai_const::new_int8(value), def); break;
      case 2: builder->add_item_value(tai_const::new_int16(value), def); break;
      case 4: builder->add_item_value(tai_const::new_int32(static_cast<std::int32_t>(value)), def); break;
      default: report_internal_error(2015112207);
    }
    return;
  }
  // Larger sets are written byte by byte, so the order of the bytes needs no correction and just
  // the mirroring within each byte applies.
  builder->open_aggregate(def);
  for (std::int64_t i = 0; i < size; ++i) builder->add_item_value(tai_const::new_int8(byte_at(i)), byte_type);
  builder->close_aggregate(def);
}

void tasmlisttypedconstbuilder::emit_enum_constant(tdef* def, tnode*& node) {
  if (node->nodetype != ordconstn) {
    emit_message(parser_e_illegal_expression);
    return;
  }
  tdef* given = node->resultdef;
  // Subranges and the enumeration they come from share a root, so a constant of either is accepted
  // for the other. Two separate enumerations are refused even when their ordinal values agree.
  const bool same_family = given != nullptr && given->def_kind == enumdef &&
                           static_cast<tenumdef*>(given)->root_enumeration() ==
                               static_cast<tenumdef*>(def)->root_enumeration();
  if (!same_family) {
    report_incompatible_types(given, def);
    return;
  }
  Tconstexprint value = ngtcon_ordinal_value(node);
  fit_constant_to_type_range(def, value, false, false, false);
  switch (given->byte_size()) {
    case 1: builder->add_item_value(tai_const::new_int8(value.svalue), def); break;
    case 2: builder->add_item_value(tai_const::new_int16(value.svalue), def); break;
    case 4: builder->add_item_value(tai_const::new_int32(value.svalue), def); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Strings

void tasmlisttypedconstbuilder::emit_string_constant(tdef* def, tnode*& node) {
  auto* string_def = static_cast<tstringdef*>(def);
  if (is_resourcestring_load(node))
    take_resource_string_value(node, tcsym, offset, string_def->string_kind == st_shortstring, saved_block_type);
  // For wide targets the test lets other nodes through and leaves the decision to the conversion,
  // whose result is checked below.
  const bool wide_target = is_wide_or_unicode_string_type(def);
  const bool accepted = node->nodetype == stringconstn || wide_target ||
                        (node->nodetype == ordconstn && is_any_char_type(node->resultdef));
  if (!accepted) {
    if (node->nodetype != errorn) emit_message(parser_e_illegal_expression);
    return;
  }
  // The count is compared after the conversion, so the general message appears only if the
  // conversion failed without reporting anything itself.
  const std::int32_t errors_before = compiler_status.error_count;
  wrap_in_type_conversion(node, def);
  if (node->nodetype != stringconstn) {
    if (compiler_status.error_count == errors_before && !error_already_reported)
      emit_message(parser_e_unicodechar_string_constants_cannot);
    return;
  }
  auto* text = static_cast<tstringconstnode*>(node);
  switch (string_def->string_kind) {
    case st_shortstring: {
      if (text->is_wide()) {
        emit_message(parser_e_unicodechar_string_constants_cannot);
        return;
      }
      const std::int64_t size = def->byte_size();
      std::int64_t length = text->len;
      // The size includes the length byte: a string[10] takes 11 bytes and holds 10 characters. A
      // text of 11 or more is cut to 10 with a warning that names 10 as the limit.
      if (length >= size) {
        emit_message2(parser_w_string_longer, std::string_view(text->as_text(), static_cast<std::size_t>(length)),
                      std::to_string(size - 1));
        length = size - 1;
      }
      builder->open_aggregate(def);
      builder->add_item_value(tai_const::new_int8(length), char_type);
      // A type of size 1 has room for the length byte alone, so no character array is added.
      if (size > 1) {
        tdef* characters = tarraydef::shared_array_of(char_type, size - 1);
        // The buffer holds the `size - 1` characters of the item and a closing zero that is not
        // part of it. With size 11 and the text "abc", position 3 is zero, 4 to 9 are spaces and
        // 10 is the closing zero. Filling the rest keeps uninitialised bytes out of the data.
        char* buffer = new char[static_cast<std::size_t>(size)];
        if (length > 0) std::memcpy(buffer, text->as_text(), static_cast<std::size_t>(length));
        if (length < size - 1) {
          buffer[length] = '\0';
          for (std::int64_t i = length + 1; i < size - 1; ++i) buffer[i] = ' ';
        }
        buffer[size - 1] = '\0';
        builder->add_item_value(tai_string::create_from_buffer(buffer, static_cast<std::int32_t>(size - 1)),
                                characters);
      }
      builder->close_aggregate(def);
      return;
    }
    case st_ansistring: {
      // An empty ansistring is represented by a nil pointer, so no data is written for it.
      if (text->len == 0 || text->is_wide()) {
        builder->add_item_value(tai_const::new_null_pointer(), def);
        return;
      }
      // The characters go into the internal list and the constant itself holds just their address,
      // which is why the data must be added first: its label and offset are needed for the
      // pointer.
      const tasmlabofs where = builder->add_ansistring_data(internal_list, text->as_text(), text->len,
                                                            string_def->code_page);
      builder->add_symbol_address_typed(where, text->len, st_ansistring, false, char_pointer_type);
      return;
    }
    case st_widestring:
    case st_unicodestring: {
      if (!text->is_wide() || widestring_unit_count(text->as_widestring()) == 0) {
        builder->add_item_value(tai_const::new_null_pointer(), def);
        return;
      }
      const bool winlike =
          string_def->string_kind == st_widestring && target_system.flags.contains(tf_winlikewidestring);
      const tasmlabofs where =
          builder->add_unicodestring_data(internal_list, text->as_widestring(), string_def->code_page, winlike);
      // A Windows-compatible wide string is allocated at start-up from its
      // data, where a resource string would be: the constant holds nil.
      if (winlike && tcsym->owner != nullptr && (tcsym->owner->level < 2 || saved_block_type == bt_const)) {
        // The start-up item records the label but not an offset, so the text has to begin exactly
        // at the label.
        if (where.ofs != 0) report_internal_error(2012051704);
        current_asmdata->wide_string_inits->append_item(
            create<TTCInitItem>(tcsym, offset, where.lab, widechar_pointer_type));
        // The variable will own an allocated string after start-up, although its static value is
        // nil, so it is marked for finalisation.
        tcsym->var_options.include(vo_force_finalize);
        builder->add_item_value(tai_const::new_null_pointer(), def);
        return;
      }
      // Otherwise the constant points straight at the static data, and the length passed along is
      // counted in wide units, not bytes.
      builder->add_symbol_address_typed(where, widestring_unit_count(text->as_widestring()),
                                        string_def->string_kind, winlike, widechar_pointer_type);
      return;
    }
    default:
      report_internal_error(200107081);
  }
}

}  // namespace qxc
