// Type encodings of the Objective-C run time: the encoder, which builds the
// text, and the checker, which answers the same question without it.
#include "symbols/objcdef.h"

#include <string>
#include <vector>

#include "codegen/paramgr.h"
#include "driver/messageout.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Turns a type definition into Objective-C encoding text, or tests whether that can be done, with
// two parallel recursions over the definition kinds. append_objc_type_encoding and
// check_objc_var_type wrap the internal switches and set failing; the switches call back into them
// for elements, fields and pointed types. The state passed down advances at a pointer and decides
// whether a record prints its fields or its name only. A kind added to one switch needs an answer
// in the other. Text is appended to one shared string, so after a failure it holds a partial
// encoding.
trecordinfostate next_state(trecordinfostate state) {
  return state == ris_initial ? ris_afterpointer : ris_dontprint;
}

shortstring external_name_of(tobjectdef* def) {
  return def->external_name.is_nil() ? shortstring() : def->external_name.value();
}

// The record type that stands for variants.
tdef* variant_record_def() {
  // Looked up by name on each call. A nullptr result is passed on, and both callers turn it into
  // an internal error.
  ttypesym* sym = find_system_type_symbol("TVARDATA");
  return sym != nullptr ? sym->type_def : nullptr;
}

// A member table can hold entries that are not fields. They give nullptr, so a loop over
// item_count must test the result before using it.
tfieldvarsym* field_of(TSymtable* table, std::int32_t i) {
  auto* entry = static_cast<TSymEntry*>(table->symbols->item_at(i));
  return entry != nullptr && entry->is_a(tfieldvarsym::static_class()) ? static_cast<tfieldvarsym*>(entry) : nullptr;
}

// The letter of an ordinal by its size, upper case when unsigned.
void append_ordinal(tdef* def, bool bitpacked, std::string& encoding) {
  // A field of a bit-packed record gets its width instead of a letter, for example b3 for 3 bits.
  // The flag matters only for a field whose own type is an ordinal or enumeration, because array
  // elements and pointed types are encoded with false.
  if (bitpacked && !is_void_type(def)) {
    encoding += "b" + std::to_string(def->bits_when_packed());
    return;
  }
  if (is_void_type(def)) {
    encoding += "v";
    return;
  }
  const asizeint size = def->byte_size();
  // Only one-byte booleans have a letter of their own. Wider ones go on to the size switch and are
  // written like integers.
  if (is_boolean_type(def) && size == 1) {
    encoding += "B";
    return;
  }
  char letter;
  switch (size) {
    case 1: letter = 'c'; break;
    case 2: letter = 's'; break;
    case 4: letter = 'i'; break;
    case 8: letter = 'q'; break;
    default: report_internal_error(2009081502);
  }
  // The low bound decides the case of the letter: a one-byte subrange 0..5 gives C, while -1..5
  // gives c.
  if (!is_signed_type(def)) letter = static_cast<char>(letter - 'a' + 'A');
  encoding += letter;
}

// Records and old-style objects behind a further pointer are named only.
bool append_named_or_fields(const shortstring& name, TSymtable* table, trecordinfostate state,
                            std::string& encoding, tdef*& failing) {
  // Stopping at the name ends the recursion for a record with a pointer to itself: R with the
  // single field ^R encodes as {R=^{R}}.
  if (state == ris_dontprint) {
    encoding += "{" + name.str() + "}";
    return true;
  }
  return encode_objc_record_fields(name, table, encoding, failing);
}

bool append_object(tobjectdef* def, trecordinfostate state, std::string& encoding, tdef*& failing) {
  switch (def->object_kind) {
    case odt_class:
    case odt_helper:
      // A class value is a pointer to its instance.
      encoding += "^";
      // Forces the short form whatever the state was, so a class is written as ^{Name} and its
      // fields are not visited.
      state = ris_dontprint;
      [[fallthrough]];
    case odt_object:
    case odt_cppclass:
      return append_named_or_fields(def->type_name_with_owner(), def->member_table, state, encoding, failing);
    case odt_interfacecom:
    case odt_interfacecom_property:
    case odt_interfacecom_function:
    case odt_dispinterface:
      // Names the interface here because the caller marks every false from this function as a
      // nested failure and then leaves failing as it is.
      failing = def;
      return false;
    case odt_interfacecorba:
      // The = with nothing after it describes a structure without fields, unlike the bare name
      // written for classes.
      encoding += "^{" + def->type_name_with_owner().str() + "=}";
      return true;
    case odt_objcclass:
    case odt_objcprotocol:
      encoding += "@";
      return true;
    default:
      report_internal_error(2009081509);
  }
}

bool append_class_reference(tclassrefdef* def, trecordinfostate state, std::string& encoding, tdef*& failing) {
  encoding += "^";
  // A class reference is itself a pointer, so the state advances before anything is printed.
  // Fields can appear only when the reference stood at ris_initial.
  state = next_state(state);
  tdef* pointed = def->pointed_def;
  // References to other classes show no fields: ^{Name=} at top level and ^{Name} behind a
  // pointer, with ? for a definition that has no type symbol.
  if (!is_objc_class_type(pointed)) {
    encoding += "{";
    encoding += def->type_sym != nullptr ? def->type_name_with_owner().str() : std::string("?");
    if (state != ris_dontprint) encoding += "=";
    encoding += "}";
    return true;
  }
  auto* class_def = static_cast<tobjectdef*>(pointed);
  const shortstring name = external_name_of(class_def);
  if (state == ris_dontprint) {
    encoding += "{" + name.str() + "}";
    return true;
  }
  // The fields of an Objective-C class can always be encoded: its
  // declaration was checked.
  if (!encode_objc_record_fields(name, class_def->member_table, encoding, failing)) report_internal_error(2009081702);
  return true;
}

// The encoding of def; false with failing left alone when the failure is
// def's own, so that the caller names def.
bool append_encoding(tdef* def, trecordinfostate state, bool bitpacked, std::string& encoding, tdef*& failing,
                     bool& nested_failure) {
  // Marks a failure for which failing is already set. Without the mark, append_objc_type_encoding
  // would overwrite it with the outer definition, and an array of COM interfaces would be reported
  // as the array instead of the interface.
  auto nested = [&](bool ok) {
    if (!ok) nested_failure = true;
    return ok;
  };
  switch (def->def_kind) {
    case arraydef: {
      auto* array = static_cast<tarraydef*>(def);
      if (is_array_of_const_type(def)) return true;
      // Must come before the count is taken: an open array is indexed 0..-1 and would otherwise be
      // written as an array of 0 elements.
      if (is_special_array_type(def)) return false;
      // Both bounds are inclusive, so 2..5 gives 4.
      const asizeint count = array->high_range - array->low_range + 1;
      if (is_bitpacked_array_type(def)) {
        encoding += "[" + std::to_string((count + 7) / 8) + "C]";
        return true;
      }
      encoding += "[" + std::to_string(count);
      // Elements start again at ris_initial, so a record inside an array prints its fields even
      // when the array itself lies behind pointers.
      if (!nested(append_objc_type_encoding(array->element_def, ris_initial, false, encoding, failing))) return false;
      encoding += "]";
      return true;
    }
    case recorddef: {
      auto* record = static_cast<trecorddef*>(def);
      const shortstring name = def->type_sym != nullptr ? def->type_name_with_owner() : shortstring("?");
      return nested(append_named_or_fields(name, record->member_table, state, encoding, failing));
    }
    case pointerdef: {
      // The order of these tests matters. The special Objective-C types are pointer definitions
      // too and are recognised by identity, so they must be tried before the general case writes ^
      // and descends. A global that is nullptr matches nothing.
      if (is_pointer_to_char_type(def)) {
        encoding += "*";
      } else if (objc_id_type != nullptr && def == objc_id_type) {
        encoding += "@";
      } else if (objc_sel_type != nullptr && def == objc_sel_type) {
        encoding += ":";
      } else if (objc_class_pointer_type != nullptr && def == objc_class_pointer_type) {
        encoding += "#";
      } else {
        encoding += "^";
        return nested(append_objc_type_encoding(static_cast<tpointerdef*>(def)->pointed_def, next_state(state), false,
                                                encoding, failing));
      }
      return true;
    }
    case orddef:
    case enumdef:
      append_ordinal(def, bitpacked, encoding);
      return true;
    case stringdef: {
      auto* string_def = static_cast<tstringdef*>(def);
      if (string_def->string_kind != st_shortstring) return false;
      // One byte more than the maximum length, because a short string starts with its length byte:
      // a maximum of 255 gives [256C].
      encoding += "[" + std::to_string(string_def->max_length + 1) + "C]";
      return true;
    }
    case procdef:
      report_internal_error(2009081511);
    case objectdef:
      return nested(append_object(static_cast<tobjectdef*>(def), state, encoding, failing));
    case errordef:
    case undefineddef:
    case filedef:
      return false;
    case formaldef:
      encoding += "^v";
      return true;
    case setdef: {
      // A set that the C convention passes by value travels as a structure.
      if (paramanager == nullptr) report_internal_error(2026122794);
      // A set of 4 bytes gives {?=[4C]} when passed by value and [4C] when passed by address.
      const bool wrap = !paramanager->passes_by_address(vs_value, def, pocall_cdecl);
      if (wrap) encoding += "{?=";
      encoding += "[" + std::to_string(def->byte_size()) + "C]";
      if (wrap) encoding += "}";
      return true;
    }
    case procvardef:
      encoding += static_cast<tprocvardef*>(def)->routine_options.contains(po_is_block) ? "@?" : "^?";
      return true;
    case floatdef:
      switch (static_cast<tfloatdef*>(def)->float_kind) {
        case s32real: encoding += "f"; return true;
        case s64real: encoding += "d"; return true;
        // The ! stays in the text although the result is false, so callers may use the string only
        // after success.
        default: encoding += "!"; return false;
      }
    case classrefdef:
      return nested(append_class_reference(static_cast<tclassrefdef*>(def), state, encoding, failing));
    case variantdef: {
      // A variant is encoded through this record and follows the same state rule: at ris_dontprint
      // only the record's name is written.
      tdef* record = variant_record_def();
      if (record == nullptr || record->def_kind != recorddef) report_internal_error(2026122795);
      return nested(append_named_or_fields(record->type_name_with_owner(),
                                           static_cast<trecorddef*>(record)->member_table, state, encoding, failing));
    }
    default:
      report_internal_error(2009150812);
  }
}

bool check_object(tobjectdef* def, trecordinfostate state, tdef*& failing, bool& nested_failure) {
  switch (def->object_kind) {
    case odt_class:
    case odt_helper:
    case odt_interfacecorba:
    case odt_objcclass:
    case odt_objcprotocol:
      // The encoder writes these kinds without visiting their fields, so no field type can make
      // them fail.
      return true;
    case odt_object:
    case odt_cppclass:
      if (state == ris_dontprint) return true;
      if (check_objc_record_fields(def->member_table, state, failing)) return true;
      // The field check has already set failing; the mark keeps check_objc_var_type from replacing
      // it with the object.
      nested_failure = true;
      return false;
    case odt_interfacecom:
    case odt_interfacecom_property:
    case odt_interfacecom_function:
    case odt_dispinterface:
      // No mark is set, so the caller names the interface itself as the failing definition.
      return false;
    default:
      report_internal_error(2009081709);
  }
}

bool check_type(tdef* def, trecordinfostate state, tdef*& failing, bool& nested_failure) {
  auto nested = [&](bool ok) {
    if (!ok) nested_failure = true;
    return ok;
  };
  switch (def->def_kind) {
    case arraydef:
      if (is_array_of_const_type(def)) return true;
      if (is_special_array_type(def)) return false;
      // The encoder writes a packed array as plain bytes without visiting the element type, so the
      // element is not checked here either.
      if (is_bitpacked_array_type(def)) return true;
      return nested(check_objc_var_type(static_cast<tarraydef*>(def)->element_def, ris_initial, failing));
    case recorddef:
      // Only the name would be written, so the field types do not matter.
      if (state == ris_dontprint) return true;
      return nested(check_objc_record_fields(static_cast<trecorddef*>(def)->member_table, state, failing));
    case pointerdef:
      return nested(check_objc_var_type(static_cast<tpointerdef*>(def)->pointed_def, next_state(state), failing));
    case orddef:
    case enumdef:
    case formaldef:
    case setdef:
    case procvardef:
      return true;
    case stringdef:
      return static_cast<tstringdef*>(def)->string_kind == st_shortstring;
    case procdef:
    case errordef:
    case undefineddef:
    case filedef:
      // A routine definition simply answers false here, whereas append_encoding reports an
      // internal error for it.
      return false;
    case objectdef:
      return check_object(static_cast<tobjectdef*>(def), state, failing, nested_failure);
    case floatdef: {
      const tfloattype kind = static_cast<tfloatdef*>(def)->float_kind;
      return kind == s32real || kind == s64real;
    }
    case classrefdef: {
      tdef* pointed = static_cast<tclassrefdef*>(def)->pointed_def;
      if (!is_objc_class_type(pointed)) return true;
      // The reference counts as one pointer level. Unless it stands at ris_initial, only the class
      // name is written and the fields need no check.
      if (next_state(state) == ris_dontprint) return true;
      return nested(check_objc_record_fields(static_cast<tobjectdef*>(pointed)->member_table, state, failing));
    }
    case variantdef: {
      if (state == ris_dontprint) return true;
      tdef* record = variant_record_def();
      if (record == nullptr || record->def_kind != recorddef) report_internal_error(2026122795);
      return nested(check_objc_record_fields(static_cast<trecorddef*>(record)->member_table, state, failing));
    }
    default:
      report_internal_error(2009170812);
  }
}

}  // namespace

bool encode_objc_type_string(tdef* def, std::string& encoding, tdef*& failing) {
  encoding.clear();
  return append_objc_type_encoding(def, ris_initial, false, encoding, failing);
}

bool append_objc_type_encoding(tdef* def, trecordinfostate state, bool bitpacked, std::string& encoding,
                               tdef*& failing) {
  bool nested_failure = false;
  const bool ok = append_encoding(def, state, bitpacked, encoding, failing, nested_failure);
  // A failure without the mark belongs to def itself. As each level of the recursion applies this
  // rule, failing ends up as the innermost definition that has no encoding.
  if (!ok && !nested_failure) failing = def;
  return ok;
}

bool encode_objc_record_fields(const shortstring& name, TSymtable* table, std::string& encoding, tdef*& failing) {
  auto* record_table = static_cast<tabstractrecordsymtable*>(table);
  const bool bitpacked = record_table->uses_bit_packing();
  const std::int32_t count = table->symbols->item_count();

  // The record has variant parts when a later branch starts at the offset
  // of the first field: the whole record is then one union.
  tfieldvarsym* first = nullptr;
  bool has_variants = false;
  for (std::int32_t i = 0; i < count; ++i) {
    tfieldvarsym* field = field_of(table, i);
    if (field == nullptr) continue;
    if (first == nullptr) {
      first = field;
    } else if (field->var_options.contains(vo_is_first_field) && field->field_offset == first->field_offset) {
      has_variants = true;
      break;
    }
  }

  encoding += "{" + name.str() + "=";
  // The first fields of the open union branches, outermost first.
  std::vector<tfieldvarsym*> unions;
  for (std::int32_t i = 0; i < count; ++i) {
    tfieldvarsym* field = field_of(table, i);
    if (field == nullptr) continue;
    // The first field opens a branch only when the scan above found another branch at its offset.
    // For later fields the option alone decides.
    const bool opens_branch =
        field == first ? has_variants : field->var_options.contains(vo_is_first_field);
    if (opens_branch) {
      // A branch beyond the start of the innermost open union begins a nested one. A signed 4-byte
      // field at offset 0 followed by two branches at offset 4, each with one such field, gives
      // {R=i(?={?=i}{?=i})}.
      if (unions.empty() || unions.back()->field_offset < field->field_offset) {
        encoding += "(?={?=";
        unions.push_back(field);
      } else {
        // A later branch of an open union: close the unions nested deeper.
        std::size_t top = unions.size();
        // Offsets in unions grow from outermost to innermost, so unions that start after this
        // field are finished. With unions open at 0, 4 and 8, a branch at 4 closes only the one at
        // 8.
        while (field->field_offset < unions[top - 1]->field_offset) {
          // The brace ends the last branch and the parenthesis ends its union.
          encoding += "})";
          --top;
          if (top == 0) report_internal_error(2009081805);
        }
        if (unions[top - 1]->field_offset != field->field_offset) report_internal_error(2009081804);
        unions.resize(top);
        if (unions.back()->field_offset != field->field_offset) report_internal_error(2009081601);
        // Ends the previous branch and starts the next one within the same union.
        encoding += "}{?=";
      }
    }
    // Fields are encoded at ris_afterpointer, so a pointer in a field leads to ris_dontprint and
    // its record is only named. On failure the open braces are left unclosed.
    if (!append_objc_type_encoding(field->var_def, ris_afterpointer, bitpacked, encoding, failing)) return false;
  }
  // Each union still open needs its last branch and itself closed before the brace of the record.
  // Without variant parts this adds nothing.
  for (std::size_t i = 0; i < unions.size(); ++i) encoding += "})";
  encoding += "}";
  return true;
}

bool check_objc_type(tdef* def, tdef*& failing) { return check_objc_var_type(def, ris_initial, failing); }

bool check_objc_var_type(tdef* def, trecordinfostate state, tdef*& failing) {
  bool nested_failure = false;
  const bool ok = check_type(def, state, failing, nested_failure);
  if (!ok && !nested_failure) failing = def;
  return ok;
}

bool check_objc_record_fields(TSymtable* table, trecordinfostate state, tdef*& failing) {
  // Checking R with a field ^R visits R at ris_initial, again at ris_afterpointer, and stops at
  // ris_dontprint. Without the step made here, the second visit would still advance only at the
  // pointer.
  const trecordinfostate field_state = state == ris_afterpointer ? ris_dontprint : state;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    tfieldvarsym* field = field_of(table, i);
    if (field != nullptr && !check_objc_var_type(field->var_def, field_state, failing)) return false;
  }
  return true;
}

}  // namespace qxc
