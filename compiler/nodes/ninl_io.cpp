// The input and output intrinsics: Write, WriteLn, Read, ReadLn, WriteStr,
// ReadStr, Str, Val, the typed-file openers and SetTextBuf, lowered in the
// type check into blocks of run-time helper calls.
#include <string>
#include <vector>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// An argument chain the parser did not build as it should.
constexpr std::int32_t ie_bad_argument_chain = 2026122775;

tnode* para(tnode* value, tnode* next) { return callparanode_class->create_para(value, next); }

tnode* take(tnode*& field) {
  tnode* node = field;
  field = nullptr;
  return node;
}

tnode* longint_constant(std::int64_t value) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), longint_type, false);
}

tnode* word_constant(std::int64_t value) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), word_type, false);
}

tnode* checked_longint_constant(std::int64_t value) {
  return make_ordinal_constant_node(constexprint_from_int64(value), longint_type, true, true);
}

tnode* rtti_address(tdef* def, Trttidatatype form) {
  return addrnode_class->create_internal_address_of(rttinode_class->create_rtti(def, fullrtti, form));
}

bool is_colon_para(const tnode* node) {
  return node != nullptr && static_cast<const tcallparanode*>(node)->argument_flags.contains(cpf_is_colon_para);
}

bool is_iso_io() { return current_settings.mode_switches.contains(m_isolike_io); }

tdef* text_type() { return find_system_type_symbol("TEXT")->type_def; }

// A static array of one-byte characters.
bool is_static_char_array(tdef* def) {
  return is_char_array_type(def) && !is_open_array_type(def) && !is_dynamic_array_type(def);
}

tordtype ord_kind_of(tdef* def) { return static_cast<torddef*>(def)->ord_kind; }

// The own name of an integer kind wider than the native integer; false when
// the kind has none.
bool wide_integer_name(tordtype kind, const char*& name) {
  switch (kind) {
    case u16bit:
      name = "word";
      return true;
    case u32bit:
      name = "longword";
      return true;
    case u64bit:
      name = "qword";
      return true;
    case s16bit:
      name = "smallint";
      return true;
    case s32bit:
      name = "longint";
      return true;
    case s64bit:
    case scurrency:
      name = "int64";
      return true;
    default:
      return false;
  }
}

// The integer-name part of a helper and the integer type the value goes
// through.  Text files and Val name the unsigned kinds "uint" and the
// signed ones "sint"; Str names only the native-width unsigned integer
// "uint".
std::string integer_name_part(tdef* def, bool for_str, tdef*& value_type, std::int32_t wrong_kind,
                              std::int32_t no_name) {
  if (def->def_kind != orddef) report_internal_error(wrong_kind);
  const tordtype kind = ord_kind_of(def);
  if (is_wider_than_native_integer_type(def) || (for_str && kind == scurrency && is_wider_than_native_ordinal_type(def))) {
    const char* name = nullptr;
    if (!wide_integer_name(kind, name)) report_internal_error(no_name);
    value_type = def;
    return name;
  }
  if (!is_integer_type(def)) report_internal_error(wrong_kind);
  if (for_str) {
    value_type = def;
    return is_unsigned_native_integer_type(def) ? "uint" : "sint";
  }
  if (is_signed_type(def)) {
    value_type = native_sint_type;
    return "sint";
  }
  value_type = native_uint_type;
  return "uint";
}

// How a text-file helper treats one argument type.
enum class tioclass : std::uint8_t {
  none,
  char_array,
  char_pointer,
  integer,
  boolean,
  character,
  wide_character,
  currency,
  string,
  enumeration,
  real,
  variant
};

struct tiotype {
  tioclass cls = tioclass::none;
  std::string part;
  tdef* value_type = nullptr;
};

tiotype text_io_type(tdef* def, bool reading) {
  tiotype t;
  if (is_static_char_array(def)) {
    t = {tioclass::char_array, "pchar_as_array", def};
  } else if (is_pointer_to_char_type(def)) {
    if (!reading) t = {tioclass::char_pointer, "pchar_as_pointer", def};
  } else if (is_currency_type(def)) {
    t = {tioclass::currency, "currency", def};
  } else if (is_integer_type(def)) {
    t.cls = tioclass::integer;
    t.part = integer_name_part(def, false, t.value_type, 2013032601, 2013032602);
  } else if (is_boolean_type(def)) {
    if (!reading) t = {tioclass::boolean, "boolean", boolean_type};
  } else if (is_char_type(def)) {
    t = {tioclass::character, "char", char_type};
  } else if (is_widechar_type(def)) {
    t = {tioclass::wide_character, "widechar", widechar_type};
  } else if (is_string_type(def)) {
    t = {tioclass::string, static_cast<tstringdef*>(def)->helper_name_part().str(), def};
  } else if (is_enumeration_type(def)) {
    t = {tioclass::enumeration, "enum", longint_type};
  } else if (is_float_type(def)) {
    t = {tioclass::real, "float", best_real_type};
  } else if (def->def_kind == variantdef) {
    t = {tioclass::variant, "variant", def};
  }
  return t;
}

bool takes_iso_suffix(tioclass cls, bool reading) {
  if (!reading) return true;
  return cls == tioclass::integer || cls == tioclass::character || cls == tioclass::wide_character ||
         cls == tioclass::currency || cls == tioclass::real;
}

// Builds a call chain from arguments listed in call order.
tnode* call_chain(const std::vector<tnode*>& in_call_order) {
  tnode* chain = nullptr;
  for (tnode* argument : in_call_order) chain = para(argument, chain);
  return chain;
}

// The arguments in source order, detached from the node; the chain nodes
// stay in `node->left`.
std::vector<tcallparanode*> source_order_arguments(tinlinenode* node) {
  std::vector<tcallparanode*> arguments;
  if (node->left == nullptr) return arguments;
  if (node->left->nodetype != callparan) report_internal_error(ie_bad_argument_chain);
  reverse_argument_chain(node->left);
  for (tnode* e = node->left; e != nullptr; e = as_para(e)->right) arguments.push_back(as_para(e));
  return arguments;
}

// ---------------------------------------------------------------------------
// Write, WriteLn, Read, ReadLn, WriteStr, ReadStr

class treadwritelowering {
 public:
  explicit treadwritelowering(tinlinenode* node) : node_(node) {
    const tinlinenumber n = node->inlinenumber;
    reading_ = n == in_read_x || n == in_readln_x || n == in_readstr_x;
    string_form_ = n == in_writestr_x || n == in_readstr_x;
  }

  treadwritelowering(const treadwritelowering&) = delete;
  treadwritelowering& operator=(const treadwritelowering&) = delete;
  // A compilation stopped halfway (a missing helper is fatal) leaves the
  // block behind: it goes with the lowering.
  ~treadwritelowering() { release(); }

  tnode* lower();

 private:
  void release();
  bool set_up_file(tcallparanode* first);
  tnode* file_argument() const { return copy_node_tree(file_template_); }
  bool lower_typed_file(const std::vector<tcallparanode*>& arguments, std::size_t first);
  bool lower_argument(tcallparanode* argument, tcallparanode* width, tcallparanode* precision);
  tnode* failed();

  tinlinenode* node_;
  bool reading_ = false;
  bool string_form_ = false;
  tblocknode* block_ = nullptr;
  tstatementnode* cursor_ = nullptr;
  // Temporaries that live until the end of the block.
  std::vector<ttempcreatenode*> temps_;
  tnode* file_template_ = nullptr;
  tdef* file_def_ = nullptr;
};

void treadwritelowering::release() {
  if (block_ != nullptr) {
    // The deletions free the temps' records along with the block.
    for (ttempcreatenode* temp : temps_) chain_statement(cursor_, tempdeletenode_class->create_temp_delete(temp));
    delete block_;
    block_ = nullptr;
  }
  temps_.clear();
  delete file_template_;
  file_template_ = nullptr;
}

tnode* treadwritelowering::failed() {
  release();
  return errornode_class->create_error_node();
}

// The file argument of every call, prepared once; true when it is a typed
// file (the block is then filled by the typed-file lowering).
bool treadwritelowering::set_up_file(tcallparanode* first) {
  if (string_form_) {
    tdef* string_def = first->left->resultdef;
    ttempcreatenode* text = tempcreatenode_class->create_temp(text_type(), text_type()->byte_size(), tt_persistent, false);
    chain_statement(cursor_, text);
    temps_.push_back(text);
    std::vector<tnode*> setup{temprefnode_class->create_temp_ref(text), take(first->left)};
    if (!reading_) {
      record_variable_access(setup[1], vs_written, tvarstateflags());
      if (is_ansistring_type(string_def)) setup.push_back(word_constant(static_cast<tstringdef*>(string_def)->code_page));
    }
    const shortstring kind = static_cast<tstringdef*>(string_def)->helper_name_part();
    const shortstring name = shortstring(reading_ ? "kzr_setupreadstr_" : "kzr_setupwritestr_") + kind;
    chain_statement(cursor_, callnode_class->create_helper_call(name, call_chain(setup)));
    file_template_ = temprefnode_class->create_temp_ref(text);
    file_def_ = text_type();
    return false;
  }
  if (first != nullptr && first->left->resultdef != nullptr && first->left->resultdef->def_kind == filedef) {
    file_def_ = first->left->resultdef;
    record_variable_access(first->left, vs_readwritten, tvarstateflags());
    if (first->left->nodetype == loadn) {
      file_template_ = take(first->left);
    } else {
      tdef* pointer = tpointerdef::shared_pointer_to(file_def_);
      ttempcreatenode* address = tempcreatenode_class->create_temp(pointer, pointer->byte_size(), tt_persistent, true);
      chain_statement(cursor_, address);
      temps_.push_back(address);
      tnode* stored = addrnode_class->create_internal_address_of(take(first->left));
      wrap_in_internal_type_conversion(stored, pointer);
      chain_statement(cursor_, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(address), stored));
      file_template_ = derefnode_class->create_deref(temprefnode_class->create_temp_ref(address));
    }
    return static_cast<tfiledef*>(file_def_)->file_kind == ft_typed;
  }
  // The standard input or output.
  file_def_ = text_type();
  tdef* pointer = tpointerdef::shared_pointer_to(file_def_);
  ttempcreatenode* standard = tempcreatenode_class->create_temp(pointer, pointer->byte_size(), tt_persistent, true);
  chain_statement(cursor_, standard);
  temps_.push_back(standard);
  tnode* file = callnode_class->create_helper_call(reading_ ? "kzr_get_input" : "kzr_get_output", nullptr);
  wrap_in_internal_type_conversion(file, pointer);
  chain_statement(cursor_, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(standard), file));
  file_template_ = derefnode_class->create_deref(temprefnode_class->create_temp_ref(standard));
  return false;
}

// One argument with its width and precision; false when it is in error.
bool treadwritelowering::lower_argument(tcallparanode* argument, tcallparanode* width, tcallparanode* precision) {
  tnode*& value = argument->left;
  if (value->nodetype == typen) {
    if (is_generic_parameter_type(value->resultdef)) return true;
    emit_message_at_guarded(value->pos, type_e_cant_read_write_variables);
    return false;
  }
  if (value->resultdef != nullptr && value->resultdef->def_kind == procvardef) {
    if (convert_procvar_to_call(value, false)) check_types_in_place(value);
  }
  if (!reading_ && value->nodetype == stringconstn) {
    if (is_char_array_type(value->resultdef))
      wrap_in_type_conversion(value, static_cast<tstringconstnode*>(value)->len >= 256 ? current_ansistring_type()
                                                                                        : shortstring_type);
    else if (is_widechar_array_type(value->resultdef))
      wrap_in_type_conversion(value, unicodestring_type);
    check_types_in_place(value);
  }
  tdef* def = value->resultdef;
  if (def == nullptr || is_generic_parameter_type(def)) return true;
  const tiotype io = text_io_type(def, reading_);
  if (io.cls == tioclass::none) {
    emit_message_at_guarded(value->pos, type_e_cant_read_write_variables);
    return false;
  }
  const bool real_like = io.cls == tioclass::real || io.cls == tioclass::currency;
  if (precision != nullptr && !real_like) {
    emit_message_at_guarded(precision->left->pos, parser_e_illegal_use);
    return false;
  }
  if (width != nullptr && reading_) {
    emit_message_at_guarded(width->left->pos, parser_e_illegal_use);
    return false;
  }
  std::string name = std::string(reading_ ? "kzr_read_text_" : "kzr_write_text_") + io.part;
  if (is_iso_io() && takes_iso_suffix(io.cls, reading_)) name += "_iso";

  std::vector<tnode*> args;
  ttempcreatenode* value_temp = nullptr;
  tnode* target = take(value);
  if (!reading_) {
    if (io.cls == tioclass::enumeration) {
      args.push_back(rtti_address(def, rdt_normal));
      args.push_back(rtti_address(def, rdt_ord2str));
    }
    if (real_like) {
      if (io.cls == tioclass::real) args.push_back(longint_constant(static_cast<tfloatdef*>(def)->float_kind));
      args.push_back(precision != nullptr ? take(precision->left) : longint_constant(-1));
      args.push_back(width != nullptr ? take(width->left) : longint_constant(-32767));
    } else {
      args.push_back(width != nullptr ? take(width->left) : longint_constant(is_iso_io() ? -1 : 0));
    }
    args.push_back(file_argument());
    if (io.value_type != def) wrap_in_internal_type_conversion(target, io.value_type);
    args.push_back(target);
    target = nullptr;
  } else {
    if (io.cls == tioclass::enumeration) args.push_back(rtti_address(def, rdt_str2ord));
    args.push_back(file_argument());
    if (!valid_for_assignment(target, true)) {
      delete target;
      for (tnode* a : args) delete a;
      return false;
    }
    record_variable_access(target, vs_written, tvarstateflags());
    if (io.value_type != def) {
      value_temp = tempcreatenode_class->create_temp(io.value_type, io.value_type->byte_size(), tt_persistent, true);
      chain_statement(cursor_, value_temp);
      args.push_back(temprefnode_class->create_temp_ref(value_temp));
    } else {
      args.push_back(target);
      target = nullptr;
    }
  }
  if (io.cls == tioclass::char_array) {
    const bool zero_based = static_cast<tarraydef*>(def)->low_range == 0;
    args.push_back(ordconstnode_class->create_ordinal_constant(constexprint_from_int64(zero_based ? 1 : 0),
                                                               boolean_type, false));
  } else if (reading_ && is_ansistring_type(def)) {
    args.push_back(word_constant(static_cast<tstringdef*>(def)->code_page));
  }
  // A missing helper ends the compilation: the variable read into a
  // temporary is not in the tree yet.
  try {
    chain_statement(cursor_, callnode_class->create_helper_call(shortstring(name), call_chain(args)));
    if (value_temp != nullptr && io.cls == tioclass::integer) {
      // A number outside the range of the variable read is bad input (I/O
      // error 106), not a value cut to fit.
      Tconstexprint low{}, high{}, value_low{}, value_high{};
      type_value_range(def, low, high);
      type_value_range(io.value_type, value_low, value_high);
      if (constexprint_less(value_low, low) || constexprint_less(high, value_high)) {
        // The variable's range fits the signed native integer, and so does a
        // value read unsigned beyond it once its bits are taken as signed.
        tnode* value = temprefnode_class->create_temp_ref(value_temp);
        wrap_in_internal_type_conversion(value, native_sint_type);
        chain_statement(cursor_, callnode_class->create_helper_call(
                                     "kzr_read_text_check_range",
                                     call_chain({file_argument(), value,
                                                 ordconstnode_class->create_ordinal_constant(low, native_sint_type, false),
                                                 ordconstnode_class->create_ordinal_constant(high, native_sint_type, false)})));
      }
    }
  } catch (...) {
    delete target;
    throw;
  }
  if (value_temp != nullptr) {
    tnode* read_value = temprefnode_class->create_temp_ref(value_temp);
    wrap_in_internal_type_conversion(read_value, def);
    chain_statement(cursor_, assignmentnode_class->create_assignment(target, read_value));
    chain_statement(cursor_, tempdeletenode_class->create_temp_delete(value_temp));
  }
  return true;
}

// Elements of a typed file go one by one through the typed helpers.
bool treadwritelowering::lower_typed_file(const std::vector<tcallparanode*>& arguments, std::size_t first) {
  if (first >= arguments.size()) {
    const char* name = reading_ ? (string_form_ ? "ReadStr" : "Read") : (string_form_ ? "WriteStr" : "Write");
    emit_message1_at_guarded(node_->pos, parser_e_wrong_number_parameters_specified, name);
    return false;
  }
  tdef* element = static_cast<tfiledef*>(file_def_)->element_def;
  bool ok = true;
  for (std::size_t i = first; i < arguments.size(); ++i) {
    tnode*& value = arguments[i]->left;
    if (is_colon_para(arguments[i])) {
      emit_message_at_guarded(value->pos, parser_e_illegal_use);
      ok = false;
      while (i + 1 < arguments.size() && is_colon_para(arguments[i + 1])) ++i;
      continue;
    }
    if (value->nodetype == typen) {
      emit_message_at_guarded(value->pos, type_e_cant_read_write_variables);
      ok = false;
      continue;
    }
    if (value->resultdef != nullptr && value->resultdef->def_kind == procvardef) {
      if (convert_procvar_to_call(value, false)) check_types_in_place(value);
    }
    if (reading_) {
      if (!valid_for_assignment(value, true)) {
        ok = false;
        continue;
      }
      record_variable_access(value, vs_written, tvarstateflags());
    }
    tnode* item = take(value);
    wrap_in_type_conversion(item, element);
    ttempcreatenode* stored = nullptr;
    if (!reading_ && item->nodetype != loadn) {
      stored = tempcreatenode_class->create_temp(item->resultdef != nullptr ? item->resultdef : element,
                                                 element->byte_size(), tt_persistent, false);
      chain_statement(cursor_, stored);
      chain_statement(cursor_, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(stored), item));
      item = temprefnode_class->create_temp_ref(stored);
    }
    const char* name = reading_ ? (is_iso_io() ? "kzr_typed_read_iso" : "kzr_typed_read") : "kzr_typed_write";
    std::vector<tnode*> args{checked_longint_constant(element->byte_size()), file_argument(), item};
    chain_statement(cursor_, callnode_class->create_helper_call(name, call_chain(args)));
    if (stored != nullptr) chain_statement(cursor_, tempdeletenode_class->create_temp_delete(stored));
  }
  return ok;
}

tnode* treadwritelowering::lower() {
  std::vector<tcallparanode*> arguments = source_order_arguments(node_);
  tcallparanode* first = arguments.empty() ? nullptr : arguments.front();
  bool typed = false;
  if (string_form_) {
    if (arguments.size() < 2) {
      emit_message1_at_guarded(node_->pos, parser_e_wrong_number_parameters_specified, "ReadStr/WriteStr");
      return errornode_class->create_error_node();
    }
    if (!is_string_type(first->left->resultdef)) {
      wrap_in_type_conversion(first->left, current_ansistring_type());
      if (check_types_report_error(first->left)) return errornode_class->create_error_node();
    }
  } else if (first != nullptr && first->left->resultdef != nullptr && first->left->resultdef->def_kind == filedef) {
    auto* file = static_cast<tfiledef*>(first->left->resultdef);
    const bool line_form = node_->inlinenumber == in_writeln_x || node_->inlinenumber == in_readln_x;
    if (file->file_kind == ft_untyped) {
      emit_message_at_guarded(first->left->pos, type_e_cant_use_read_write);
      return errornode_class->create_error_node();
    }
    if (file->file_kind == ft_typed && line_form) {
      emit_message_at_guarded(first->left->pos, type_e_cant_use_readln_writeln);
      return errornode_class->create_error_node();
    }
  } else {
    first = nullptr;
  }

  block_ = create_internal_block(cursor_);
  typed = set_up_file(first);
  const std::size_t start = first != nullptr ? 1 : 0;
  bool ok = true;
  if (typed) {
    ok = lower_typed_file(arguments, start);
  } else {
    for (std::size_t i = start; i < arguments.size(); ++i) {
      tcallparanode* width = nullptr;
      tcallparanode* precision = nullptr;
      std::size_t j = i;
      if (j + 1 < arguments.size() && is_colon_para(arguments[j + 1])) width = arguments[++j];
      if (j + 1 < arguments.size() && is_colon_para(arguments[j + 1])) precision = arguments[++j];
      // Each bad argument is reported, not only the first.
      const bool earlier_error = error_already_reported;
      error_already_reported = false;
      if (!lower_argument(arguments[i], width, precision)) ok = false;
      error_already_reported = error_already_reported || earlier_error;
      i = j;
    }
    if (ok) {
      const char* closing = nullptr;
      switch (node_->inlinenumber) {
        case in_writeln_x:
          closing = "kzr_writeln_end";
          break;
        case in_read_x:
        case in_readstr_x:
          closing = "kzr_read_end";
          break;
        case in_readln_x:
          closing = is_iso_io() ? "kzr_readln_end_iso" : "kzr_readln_end";
          break;
        default:
          closing = "kzr_write_end";
          break;
      }
      chain_statement(cursor_, callnode_class->create_helper_call(closing, para(file_argument(), nullptr)));
    }
  }
  if (!ok) return failed();
  for (ttempcreatenode* temp : temps_) chain_statement(cursor_, tempdeletenode_class->create_temp_delete(temp));
  delete file_template_;
  file_template_ = nullptr;
  tnode* block = block_;
  block_ = nullptr;
  return block;
}

// ---------------------------------------------------------------------------
// Str

tnode* lower_str(tinlinenode* node) {
  std::vector<tcallparanode*> arguments = source_order_arguments(node);
  if (arguments.size() < 2 || is_colon_para(arguments.back())) {
    emit_message1_at_guarded(node->pos, parser_e_wrong_number_parameters_specified, "Str");
    return errornode_class->create_error_node();
  }
  if (current_routine_is_generic()) {
    node->resultdef = void_type;
    return nullptr;
  }
  tcallparanode* value_para = arguments.front();
  tcallparanode* destination_para = arguments.back();
  tcallparanode* width = arguments.size() > 2 ? arguments[1] : nullptr;
  tcallparanode* precision = arguments.size() > 3 ? arguments[2] : nullptr;
  tdef* value_def = value_para->left->resultdef;
  tdef* destination_def = destination_para->left->resultdef;
  const bool to_chars = is_static_char_array(destination_def);
  if ((!is_string_type(destination_def) && !to_chars) ||
      !(is_float_type(value_def) || is_currency_type(value_def) || is_enumeration_type(value_def) ||
        is_ordinal_type(value_def))) {
    emit_message_at_guarded(node->pos, parser_e_illegal_expression);
    return errornode_class->create_error_node();
  }
  for (tcallparanode* format : {width, precision})
    if (format != nullptr && !is_integer_type(format->left->resultdef)) {
      emit_message1_at_guarded(format->left->pos, type_e_integer_expression_expected_but,
                               std::string_view(type_name_for_message(format->left->resultdef, nullptr)));
      return errornode_class->create_error_node();
    }
  const bool is_currency = is_currency_type(value_def);
  const bool real_like = is_float_type(value_def) || is_currency;
  if (precision != nullptr && !real_like) {
    emit_message_at_guarded(precision->left->pos, parser_e_illegal_use);
    return errornode_class->create_error_node();
  }
  std::string name = to_chars ? std::string("kzr_chararray_")
                              : "kzr_" + std::string(static_cast<tstringdef*>(destination_def)->helper_name_part().str()) + "_";
  std::vector<tnode*> args;
  tnode* value = take(value_para->left);
  if (real_like) {
    name += is_currency ? "currency" : "float";
    args.push_back(value);
    args.push_back(width != nullptr ? take(width->left) : longint_constant(-32767));
    args.push_back(precision != nullptr ? take(precision->left) : longint_constant(-1));
    if (!is_currency) args.push_back(longint_constant(static_cast<tfloatdef*>(value_def)->float_kind));
  } else if (is_enumeration_type(value_def)) {
    name += "enum";
    wrap_in_internal_type_conversion(value, longint_type);
    args.push_back(value);
    args.push_back(width != nullptr ? take(width->left) : longint_constant(-1));
    args.push_back(rtti_address(value_def, rdt_normal));
    args.push_back(rtti_address(value_def, rdt_ord2str));
  } else {
    if (is_boolean_type(value_def)) {
      name += "bool";
    } else {
      tdef* unused = nullptr;
      name += integer_name_part(value_def, true, unused, 2013032603, 2013032604);
    }
    args.push_back(value);
    args.push_back(width != nullptr ? take(width->left) : longint_constant(-1));
  }
  tnode* destination = take(destination_para->left);
  record_variable_access(destination, vs_written, tvarstateflags());
  args.push_back(destination);
  if (is_ansistring_type(destination_def)) args.push_back(word_constant(static_cast<tstringdef*>(destination_def)->code_page));
  return callnode_class->create_helper_call(shortstring(name), call_chain(args));
}

// ---------------------------------------------------------------------------
// Val

tnode* lower_val(tinlinenode* node) {
  std::vector<tcallparanode*> arguments = source_order_arguments(node);
  if (arguments.size() < 2) {
    emit_message1_at_guarded(node->pos, parser_e_wrong_number_parameters_specified, "Val");
    return errornode_class->create_error_node();
  }
  if (current_routine_is_generic()) {
    node->resultdef = void_type;
    return nullptr;
  }
  tdef* code_type = find_system_type_symbol("VALSINT")->type_def;
  tcallparanode* source_para = arguments[0];
  tcallparanode* target_para = arguments[1];
  tcallparanode* code_para = arguments.size() > 2 ? arguments[2] : nullptr;
  if (code_para != nullptr && !is_integer_type(code_para->left->resultdef)) {
    emit_message1_at_guarded(code_para->left->pos, type_e_integer_expression_expected_but,
                             std::string_view(type_name_for_message(code_para->left->resultdef, nullptr)));
    return errornode_class->create_error_node();
  }
  tdef* target_def = target_para->left->resultdef;
  if (!(is_integer_type(target_def) || is_currency_type(target_def) || is_enumeration_type(target_def) ||
        is_float_type(target_def))) {
    emit_message_at_guarded(target_para->left->pos, type_e_integer_real_expression_expected);
    return errornode_class->create_error_node();
  }
  if (!valid_for_assignment(target_para->left, true)) return errornode_class->create_error_node();
  if (code_para != nullptr && !valid_for_assignment(code_para->left, true)) return errornode_class->create_error_node();

  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  std::vector<tnode*> args;
  std::string kind_part;
  if (is_currency_type(target_def)) {
    kind_part = "currency_";
  } else if (is_integer_type(target_def)) {
    tdef* unused = nullptr;
    kind_part = integer_name_part(target_def, false, unused, 200304225, 2013032604) + "_";
    if (kind_part == "sint_") args.push_back(checked_longint_constant(target_def->byte_size()));
  } else if (is_enumeration_type(target_def)) {
    kind_part = "enum_";
    args.push_back(rtti_address(target_def, rdt_str2ord));
  } else if (is_float_type(target_def)) {
    kind_part = "real_";
  } else {
    report_internal_error(200304225);
  }
  tdef* source_def = source_para->left->resultdef;
  std::string string_part;
  if (is_string_type(source_def))
    string_part = static_cast<tstringdef*>(source_def)->helper_name_part().str();
  else if (is_zero_based_array_type(source_def) && is_char_array_type(source_def) &&
           static_cast<tarraydef*>(source_def)->high_range - static_cast<tarraydef*>(source_def)->low_range + 1 > 255)
    string_part = "ansistr";
  else
    string_part = "shortstr";
  tnode* source = take(source_para->left);
  record_variable_access(source, vs_read, tvarstateflags{vsf_must_be_valid});
  args.push_back(source);

  ttempcreatenode* code_temp = nullptr;
  tnode* code_variable = code_para != nullptr ? take(code_para->left) : nullptr;
  if (code_variable != nullptr && code_variable->resultdef->byte_size() == code_type->byte_size()) {
    record_variable_access(code_variable, vs_written, tvarstateflags());
    if (!is_same_integer_kind(code_variable->resultdef, code_type)) wrap_in_internal_type_conversion(code_variable, code_type);
    args.push_back(code_variable);
    code_variable = nullptr;
  } else {
    code_temp = tempcreatenode_class->create_temp(code_type, code_type->byte_size(), tt_persistent, true);
    chain_statement(cursor, code_temp);
    args.push_back(temprefnode_class->create_temp_ref(code_temp));
  }
  tnode* call = callnode_class->create_helper_call(shortstring("kzr_val_" + kind_part + string_part), call_chain(args));
  const bool plain_result =
      is_enumeration_type(target_def) ||
      (target_def->def_kind == floatdef && static_cast<tfloatdef*>(target_def)->float_kind == s64comp);
  if (!plain_result) wrap_in_explicit_type_conversion(call, target_def);
  wrap_in_internal_type_conversion(call, target_def);
  tnode* target = take(target_para->left);
  record_variable_access(target, vs_written, tvarstateflags());
  chain_statement(cursor, assignmentnode_class->create_assignment(target, call));
  if (code_temp != nullptr) {
    if (code_variable != nullptr) {
      record_variable_access(code_variable, vs_written, tvarstateflags());
      tnode* code_value = temprefnode_class->create_temp_ref(code_temp);
      wrap_in_type_conversion(code_value, code_variable->resultdef);
      chain_statement(cursor, assignmentnode_class->create_assignment(code_variable, code_value));
    }
    chain_statement(cursor, tempdeletenode_class->create_temp_delete(code_temp));
  }
  return block;
}

// ---------------------------------------------------------------------------
// Typed-file openers and SetTextBuf

tnode* lower_typed_open(tinlinenode* node) {
  // reset(f) and rewrite(f) arrive with the file itself as the argument.
  if (node->left != nullptr && node->left->nodetype != callparan)
    node->left = callparanode_class->create_para(node->left, nullptr);
  std::vector<tcallparanode*> arguments = source_order_arguments(node);
  if (arguments.empty() || arguments.front()->left->resultdef == nullptr ||
      arguments.front()->left->resultdef->def_kind != filedef)
    report_internal_error(ie_bad_argument_chain);
  tdef* element = static_cast<tfiledef*>(arguments.front()->left->resultdef)->element_def;
  // The openers with a name have helpers of their own: helpers are found
  // by their one assembler name, so they have no overloads.
  struct topener {
    tinlinenumber number;
    const char* helper;
    const char* iso_helper;
  };
  static constexpr topener openers[] = {
      {in_reset_typedfile, "kzr_reset_typed", "kzr_reset_typed_iso"},
      {in_rewrite_typedfile, "kzr_rewrite_typed", "kzr_rewrite_typed_iso"},
      {in_reset_typedfile_name, "kzr_reset_typed_name", "kzr_reset_typed_name_iso"},
      {in_rewrite_typedfile_name, "kzr_rewrite_typed_name", "kzr_rewrite_typed_name_iso"}};
  const topener* opener = nullptr;
  for (const topener& o : openers)
    if (o.number == node->inlinenumber) opener = &o;
  if (opener == nullptr) report_internal_error(2016101501);
  const char* name = is_iso_io() ? opener->iso_helper : opener->helper;
  const bool named = node->inlinenumber == in_reset_typedfile_name || node->inlinenumber == in_rewrite_typedfile_name;
  std::vector<tnode*> args;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    args.push_back(take(arguments[i]->left));
    if (i == (named ? 1U : 0U)) args.push_back(checked_longint_constant(element != nullptr ? element->byte_size() : 0));
  }
  return callnode_class->create_helper_call(name, call_chain(args));
}

tnode* lower_settextbuf(tinlinenode* node) {
  if (is_jvm_target()) {
    emit_message_at_guarded(node->pos, parser_e_language_feature_not_supported);
    return errornode_class->create_error_node();
  }
  std::vector<tcallparanode*> arguments = source_order_arguments(node);
  if (arguments.size() < 2) report_internal_error(ie_bad_argument_chain);
  const asizeint buffer_size = arguments[1]->left->resultdef->byte_size();
  std::vector<tnode*> args;
  for (tcallparanode* argument : arguments) args.push_back(take(argument->left));
  args.push_back(checked_longint_constant(buffer_size));
  return callnode_class->create_helper_call("SETTEXTBUF", call_chain(args));
}

}  // namespace

tnode* tinlinenode::check_types_text_io() {
  switch (inlinenumber) {
    case in_str_x_string:
      return lower_str(this);
    case in_val_x:
      return lower_val(this);
    case in_reset_typedfile:
    case in_rewrite_typedfile:
    case in_reset_typedfile_name:
    case in_rewrite_typedfile_name:
      return lower_typed_open(this);
    case in_settextbuf_file_x:
      resultdef = void_type;
      return lower_settextbuf(this);
    default: {
      treadwritelowering lowering(this);
      return lowering.lower();
    }
  }
}

}  // namespace qxc
