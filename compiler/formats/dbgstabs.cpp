// The stabs writer's templates, type numbers and type descriptions.
#include "formats/dbgstabs.h"

#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

constexpr std::size_t stab_text_limit = 255;
constexpr std::size_t stab_value_area = 1024;

struct ttypetemplatecontext {
  TDebugInfoStabs* writer;
  tdef* def;
};

std::string dbgstabs_type_variable(void* context, std::string_view name) {
  auto* c = static_cast<ttypetemplatecontext*>(context);
  if (name == "numberstring") return c->writer->type_number_text(c->def);
  if (name == "sym_name") return c->def->type_sym != nullptr ? stabs_symbol_name(c->def->type_sym) : std::string();
  if (name == "savesize") return std::to_string(c->def->byte_size());
  return std::string();
}

std::string dbgstabs_int(std::int64_t v) { return std::to_string(v); }

}  // namespace

// ---------------------------------------------------------------------------
// Templates.

std::string expand_stab_template(std::string_view text, tstabvariablesource variables, void* context,
                                 const tstabparams& params) {
  // The values of the variables in order of appearance, each taken once.
  std::vector<std::string> values;
  std::size_t area_used = 0;
  const std::size_t n = text.size();
  auto parameter = [&](char digit) -> const std::string& {
    const std::int32_t index = digit - '1';
    if (index >= params.count || params.texts == nullptr) report_internal_error(200509263);
    return params.texts[index];
  };
  // Counting pass.
  std::size_t length = 0;
  for (std::size_t i = 0; i < n;) {
    if (text[i] != '$' || i + 1 >= n) {
      ++length;
      ++i;
      continue;
    }
    const char next = text[i + 1];
    if (next == '$') {
      ++length;
      i += 2;
    } else if (next == '{' && n > 2 && i < n - 2) {
      std::size_t close = text.find('}', i + 2);
      if (close == std::string_view::npos) close = n;
      if (area_used > stab_value_area - 1) report_internal_error(200411152);
      std::string value = variables != nullptr ? variables(context, text.substr(i + 2, close - i - 2)) : std::string();
      if (value.size() > stab_text_limit) value.resize(stab_text_limit);
      area_used += value.size() + 1;
      length += value.size();
      values.push_back(std::move(value));
      i = close + 1;
    } else if (next >= '1' && next <= '9') {
      length += parameter(next).size();
      i += 2;
    } else {
      // The "$" alone goes.
      ++i;
    }
  }
  // Filling pass.
  std::string result;
  result.reserve(length);
  std::size_t value_index = 0;
  for (std::size_t i = 0; i < n;) {
    if (text[i] != '$' || i + 1 >= n) {
      result.push_back(text[i++]);
      continue;
    }
    const char next = text[i + 1];
    if (next == '$') {
      result.push_back('$');
      i += 2;
    } else if (next == '{' && n > 2 && i < n - 2) {
      std::size_t close = text.find('}', i + 2);
      if (close == std::string_view::npos) close = n;
      result += values[value_index++];
      i = close + 1;
    } else if (next >= '1' && next <= '9') {
      result += parameter(next);
      i += 2;
    } else {
      ++i;
    }
  }
  if (result.size() != length) report_internal_error(200802031);
  return result;
}

// ---------------------------------------------------------------------------
// Names.

std::string stabs_symbol_name(tsym* sym) {
  std::string name(current_settings.global_switches.contains(cs_stabs_preservecase) ? sym->source_name().view()
                                                                                    : sym->name_text().view());
  return stabs_replace_dollar(std::move(name));
}

std::string stabs_table_name(TSymtable* table) {
  if (table == nullptr) return std::string();
  std::string name;
  if (current_settings.global_switches.contains(cs_stabs_preservecase) && !table->source_name.is_nil())
    name = std::string(table->source_name.view());
  else if (!table->name.is_nil())
    name = std::string(table->name.view());
  return stabs_replace_dollar(std::move(name));
}

bool uses_tag_prefix(tdef* def) {
  switch (def->def_kind) {
    case recorddef:
    case enumdef:
    case objectdef:
    case filedef:
    case variantdef: return true;
    case stringdef: {
      const tstringtype kind = static_cast<tstringdef*>(def)->string_kind;
      return kind == st_shortstring || kind == st_longstring;
    }
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// The writer.

TDebugInfoStabs::TDebugInfoStabs() = default;

std::uint16_t TDebugInfoStabs::number_of(const tdef* def) const {
  auto it = type_numbers.find(def);
  return it == type_numbers.end() ? 0 : it->second;
}

std::string TDebugInfoStabs::type_number_text(tdef* def) {
  if (def->def_kind == procdef) def->debug_state = dbg_state_written;
  if (def->debug_state == dbg_state_unused) {
    def->debug_state = dbg_state_used;
    if (defs_to_write != nullptr) defs_to_write->append(def);
  }
  std::uint16_t& number = type_numbers[def];
  if (number == 0) {
    ++last_type_number;
    if (is_class_type(def)) ++last_type_number;
    number = last_type_number;
    if (labelled_defs != nullptr) labelled_defs->append(def);
  }
  return std::to_string(number);
}

std::string TDebugInfoStabs::class_record_number_text(tdef* def) {
  std::string text = type_number_text(def);
  if (is_class_type(def)) text = std::to_string(number_of(def) - 1);
  return text;
}

std::string TDebugInfoStabs::stab_fields_text(const std::string& code, const std::string& other,
                                              const std::string& desc, const std::string& value) {
  return code + "," + other + "," + desc + "," + value;
}

std::string TDebugInfoStabs::stab_fields_from_code(std::uint32_t code, const std::string& other,
                                                   const std::string& desc, const std::string& value) {
  return stab_fields_text(std::to_string(code), other, desc, value);
}

std::string TDebugInfoStabs::expand_type_template(tdef* def, std::string_view text, const tstabparams& params) {
  ttypetemplatecontext context{this, def};
  return expand_stab_template(text, &dbgstabs_type_variable, &context, params);
}

void TDebugInfoStabs::write_type_stab(TAsmList* list, tdef* def, const std::string& description) {
  const std::string letter = uses_tag_prefix(def) ? tag_prefix.substr(0, 2) : std::string("t");
  std::string head;
  if (is_class_type(def) && record_part_defs.count(def) != 0) {
    const std::string params[2] = {letter, class_record_number_text(def)};
    head = expand_type_template(def, "${sym_name}:$1$2=", {params, 2});
  } else {
    TSymtable* owner = def->owner;
    if (owner != nullptr && owner->table_kind == globalsymtable && !owner->is_in_current_module())
      head = expand_type_template(def, "${sym_name}");
    head += ":" + letter + type_number_text(def) + "=";
  }
  // The description is not expanded again: a "$" in it (the table pointer's
  // "$vf" field, a name with "$") must reach the debugger as it is.
  const std::string text =
      "\"" + head + description + "\"," + stab_fields_from_code(type_stab_code, "0", "0", "0");
  list->append_item(tai_stab::create_with_text(stab_directive_kind, text));
}

// ---------------------------------------------------------------------------
// Dependencies.

void TDebugInfoStabs::append_field_type(TAsmList* list, TSymtable* table) {
  if (table == nullptr) return;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (sym == nullptr || sym->sym_kind != fieldvarsym || sym->options.contains(sp_static)) continue;
    tdef* type = static_cast<tfieldvarsym*>(sym)->var_def;
    if (type != nullptr) append_definition(list, type);
  }
}

void TDebugInfoStabs::begin_def_entry(TAsmList* list, tdef* def) {
  auto write = [&](tdef* other) {
    if (other != nullptr) append_definition(list, other);
  };
  switch (def->def_kind) {
    case arraydef: {
      auto* array = static_cast<tarraydef*>(def);
      write(array->range_def);
      write(array->element_def);
      break;
    }
    case recorddef: append_field_type(list, static_cast<trecorddef*>(def)->member_table); break;
    case pointerdef: write(static_cast<tpointerdef*>(def)->pointed_def); break;
    case stringdef: {
      const tstringtype kind = static_cast<tstringdef*>(def)->string_kind;
      if (kind == st_widestring || kind == st_unicodestring) {
        write(widechar_type);
      } else {
        write(char_type);
        write(byte_type);
      }
      break;
    }
    case enumdef: write(static_cast<tenumdef*>(def)->base_def); break;
    case procdef: {
      auto* routine = static_cast<tprocdef*>(def);
      write(routine->result_def);
      if (routine->parameter_table != nullptr) write_symtable_definitions(list, routine->parameter_table);
      if (routine->local_table != nullptr && routine->local_table->table_kind == localsymtable)
        write_symtable_definitions(list, routine->local_table);
      break;
    }
    case objectdef: {
      auto* object = static_cast<tobjectdef*>(def);
      for (tobjectdef* ancestor = object->parent; ancestor != nullptr; ancestor = ancestor->parent) {
        if (ancestor->debug_state == dbg_state_writing) {
          // A field of the ancestor has this type: it follows the ancestor.
          def->debug_state = dbg_state_queued;
          if (defs_to_write != nullptr) defs_to_write->append(def);
          return;
        }
      }
      write(vtblarray_type);
      auto write_interfaces = [&](tobjectdef* o) {
        if (o->implemented_interfaces == nullptr) return;
        for (std::int32_t i = 0; i < o->implemented_interfaces->item_count(); ++i)
          write(static_cast<TImplementedInterface*>(o->implemented_interfaces->item_at(i))->interface_def);
      };
      write_interfaces(object);
      for (tobjectdef* ancestor = object->parent; ancestor != nullptr; ancestor = ancestor->parent) {
        type_number_text(ancestor);
        write(ancestor);
        write_interfaces(ancestor);
      }
      break;
    }
    case filedef:
      write(longint_type);
      write(byte_type);
      write(char_type);
      break;
    case setdef: write(static_cast<tsetdef*>(def)->element_def); break;
    case procvardef: {
      auto* routine = static_cast<tprocvardef*>(def);
      write(routine->result_def);
      if (routine->parameter_table != nullptr) write_symtable_definitions(list, routine->parameter_table);
      break;
    }
    case floatdef: write(longint_type); break;
    case classrefdef: write(pvmt_type); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Scalars.

void TDebugInfoStabs::append_orddef(TAsmList* list, torddef* def) {
  const std::string low = dbgstabs_int(static_cast<std::int32_t>(def->low.svalue));
  const std::string high = dbgstabs_int(static_cast<std::int32_t>(def->high.svalue));
  const std::string bounds[2] = {low, high};
  std::string text;
  if (current_settings.global_switches.contains(cs_gdb_valgrind)) {
    switch (def->ord_kind) {
      case uvoid: text = type_number_text(def); break;
      case u32bit:
      case u64bit:
      case u128bit:
      case s64bit:
      case s128bit: text = expand_type_template(def, "r${numberstring};0;-1;"); break;
      case pasbool1:
      case pasbool8:
      case pasbool16:
      case pasbool32:
      case pasbool64:
      case bool8bit:
      case bool16bit:
      case bool32bit:
      case bool64bit: text = expand_type_template(def, "r${numberstring};0;255;"); break;
      default: text = expand_type_template(def, "r${numberstring};$1;$2;", {bounds, 2}); break;
    }
  } else {
    switch (def->ord_kind) {
      case uvoid: text = type_number_text(def); break;
      case uchar: text = "-20;"; break;
      case uwidechar: text = "-30;"; break;
      case pasbool1:
      case pasbool8:
      case bool8bit: text = "-21;"; break;
      case pasbool16:
      case bool16bit: text = "-22;"; break;
      case pasbool32:
      case pasbool64:
      case bool32bit:
      case bool64bit: text = "-23;"; break;
      case u64bit: text = "-32;"; break;
      case s64bit: text = "-31;"; break;
      default:
        if (def->byte_size() != 4) text = "@s" + dbgstabs_int(def->byte_size() * 8) + ";";
        text += expand_type_template(def, "r${numberstring};$1;$2;", {bounds, 2});
        break;
    }
  }
  write_type_stab(list, def, text);
}

void TDebugInfoStabs::append_floatdef(TAsmList* list, tfloatdef* def) {
  const std::string params[1] = {type_number_text(longint_type)};
  std::string text;
  switch (def->float_kind) {
    case s32real:
    case s64real:
    case s80real:
    case sc80real: text = expand_type_template(def, "r$1;${savesize};0;", {params, 1}); break;
    case s64comp:
    case s64currency: text = expand_type_template(def, "r$1;-${savesize};0;", {params, 1}); break;
    default: report_internal_error(200509261);
  }
  write_type_stab(list, def, text);
}

void TDebugInfoStabs::append_filedef(TAsmList* list, tfiledef* def) {
  const std::string params[3] = {type_number_text(longint_type), type_number_text(byte_type),
                                 type_number_text(char_type)};
  write_type_stab(list, def,
                  expand_type_template(def,
                                       "s${savesize}HANDLE:$1,0,32;MODE:$1,32,32;RECSIZE:$1,64,32;"
                                       "_PRIVATE:ar$1;1;32;$3,96,256;USERDATA:ar$1;1;32;$2,352,256;"
                                       "NAME:ar$1;0;255;$3,608,2048;;",
                                       {params, 3}));
}

std::string TDebugInfoStabs::enum_values_text(tenumdef* def, std::int64_t lower_bound) {
  std::string text = def->byte_size() == 4 ? std::string("e") : "@s" + dbgstabs_int(def->byte_size() * 8) + ";e";
  for (std::int64_t v = lower_bound; v < def->min_value; ++v) text += "<invalid>:" + dbgstabs_int(v) + ",";
  TSymtable* table = def->root_enumeration()->enum_table;
  if (table != nullptr) {
    for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
      auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
      if (sym == nullptr || sym->sym_kind != enumsym) continue;
      const std::int64_t value = static_cast<tenumsym*>(sym)->value;
      if (value < def->min_value) continue;
      if (value > def->max_value) break;
      text += stabs_symbol_name(sym) + ":" + dbgstabs_int(value) + ",";
    }
  }
  return text + ";";
}

void TDebugInfoStabs::append_enumdef(TAsmList* list, tenumdef* def) {
  write_type_stab(list, def, enum_values_text(def, def->min_value));
}

void TDebugInfoStabs::append_pointerdef(TAsmList* list, tpointerdef* def) {
  write_type_stab(list, def, "*" + type_number_text(def->pointed_def));
}

// A class reference is described under its own number as the pointer to the
// virtual-method-table record (the base would describe the built-in pointer
// type instead, and leave the reference's own number undefined).
void TDebugInfoStabs::append_classrefdef(TAsmList* list, tclassrefdef* def) {
  write_type_stab(list, def, "*" + type_number_text(pvmt_type->pointed_def));
}

void TDebugInfoStabs::append_stringdef(TAsmList* list, tstringdef* def) {
  switch (def->string_kind) {
    case st_shortstring: {
      std::int64_t n = def->max_length;
      if (n == 0) n = 255;
      const std::string params[5] = {dbgstabs_int(n + 1), type_number_text(byte_type), dbgstabs_int(n),
                                     type_number_text(char_type), dbgstabs_int(n * 8)};
      write_type_stab(list, def, expand_type_template(def, "s$1length:$2,0,8;st:ar$2;1;$3;$4,8,$5;;", {params, 5}));
      return;
    }
    case st_longstring: {
      const std::int64_t n = def->max_length;
      const std::string params[6] = {dbgstabs_int(n + 5), type_number_text(ulong_type), dbgstabs_int(n),
                                     type_number_text(char_type), dbgstabs_int(n * 8), type_number_text(byte_type)};
      write_type_stab(
          list, def,
          expand_type_template(def, "s$1length:$2,0,32;dummy:$6,32,8;st:ar$2;1;$3;$4,40,$5;;", {params, 6}));
      return;
    }
    case st_ansistring: write_type_stab(list, def, "*" + type_number_text(char_type)); return;
    default: write_type_stab(list, def, "*" + type_number_text(widechar_type)); return;
  }
}

void TDebugInfoStabs::append_procvardef(TAsmList* list, tprocvardef* def) {
  write_type_stab(list, def, "*f" + type_number_text(def->result_def != nullptr ? def->result_def : void_type));
}

void TDebugInfoStabs::append_formaldef(TAsmList* list, tformaldef* def) {
  write_type_stab(list, def, expand_type_template(def, "${numberstring};"));
}

void TDebugInfoStabs::append_undefineddef(TAsmList* list, tundefineddef* def) {
  write_type_stab(list, def, expand_type_template(def, "${numberstring};"));
}

// ---------------------------------------------------------------------------
// Arrays and sets.

void TDebugInfoStabs::append_arraydef(TAsmList* list, tarraydef* def) {
  const std::string low = dbgstabs_int(def->low_range);
  const std::string high = dbgstabs_int(def->high_range);
  if (is_bitpacked_array_type(def)) {
    const std::string bounds[2] = {low, high};
    const std::string range = def->range_def != nullptr
                                  ? expand_type_template(def->range_def, "r${numberstring};$1;$2;", {bounds, 2})
                                  : std::string();
    const std::string params[2] = {dbgstabs_int(def->number_of_elements() * def->element_bit_size()), range};
    write_type_stab(list, def, expand_type_template(def, "@s$1;@S;S$2", {params, 2}));
    return;
  }
  const std::string params[4] = {def->range_def != nullptr ? type_number_text(def->range_def) : std::string(),
                                 low, high,
                                 def->element_def != nullptr ? type_number_text(def->element_def) : std::string()};
  std::string text = is_dynamic_array_type(def) ? "*" : "";
  if (def->element_byte_size() == 4)
    text += expand_type_template(def, "ar$1;$2;$3;$4", {params, 4});
  else
    text += "ar@s" + dbgstabs_int(def->element_byte_size() * 8) + expand_type_template(def, ";$1;$2;$3;$4", {params, 4});
  write_type_stab(list, def, text);
}

void TDebugInfoStabs::append_setdef(TAsmList* list, tsetdef* def) {
  tdef* element = def->element_def;
  std::string element_number;
  if (element == nullptr) {
    element_number = type_number_text(void_type);
  } else if (def->set_base == ordinal_type_low_bound(element).svalue) {
    element_number = type_number_text(element);
  } else {
    // An anonymous element type from the set's base.
    ++last_type_number;
    element_number = std::to_string(last_type_number);
    std::string body;
    if (element->def_kind == enumdef) {
      body = enum_values_text(static_cast<tenumdef*>(element), def->set_base);
    } else {
      const std::string bounds[2] = {dbgstabs_int(def->set_base),
                                     dbgstabs_int(ordinal_type_high_bound(element).svalue)};
      body = expand_type_template(element, "r" + element_number + ";$1;$2;", {bounds, 2});
    }
    list->append_item(tai_stab::create_with_text(
        stab_directive_kind,
        "\":t" + element_number + "=" + body + "\"," + stab_fields_from_code(type_stab_code, "0", "0", "0")));
  }
  const std::string params[2] = {dbgstabs_int(def->byte_size() * 8), element_number};
  write_type_stab(list, def, expand_type_template(def, "@s$1;S$2", {params, 2}));
}

// ---------------------------------------------------------------------------
// Records and objects.

std::string TDebugInfoStabs::field_stab(tsym* sym) {
  if (sym == nullptr || sym->sym_kind != fieldvarsym || sym->options.contains(sp_static) ||
      sym->visibility == vis_hidden)
    return std::string();
  auto* field = static_cast<tfieldvarsym*>(sym);
  std::string prefix;
  switch (sym->visibility) {
    case vis_strictprivate:
    case vis_private: prefix = "/0"; break;
    case vis_strictprotected:
    case vis_protected: prefix = "/1"; break;
    default: break;
  }
  tdef* type = field->var_def;
  TSymtable* owner = sym->owner;
  const bool bitpacked = owner != nullptr && owner->owning_def != nullptr &&
                         static_cast<tabstractrecordsymtable*>(owner)->field_alignment_mode == -2;
  std::string offset;
  std::string size;
  if (bitpacked) {
    offset = dbgstabs_int(field->field_offset);
    size = dbgstabs_int(type->bits_when_packed());
  } else {
    offset = dbgstabs_int(field->field_offset * 8);
    std::int64_t bytes = type->byte_size();
    if (bytes > 0x0FFFFFFF) bytes = 0x0FFFFFFF;
    size = dbgstabs_int(bytes * 8);
  }
  const std::string params[4] = {stabs_symbol_name(sym), prefix + type_number_text(type), offset, size};
  return expand_type_template(type, "$1:$2,$3,$4;", {params, 4});
}

std::string TDebugInfoStabs::method_stab(tsym* sym) {
  if (sym == nullptr || sym->sym_kind != procsym) return std::string();
  auto* routines = static_cast<tprocsym*>(sym)->overloads;
  if (routines == nullptr || routines->item_count() == 0) return std::string();
  auto* def = static_cast<tprocdef*>(routines->item_at(0));
  std::string virtual_part = ".";
  if (def->routine_options.contains(po_virtualmethod) && def->owner_struct != nullptr &&
      !is_helper_type(def->owner_struct))
    virtual_part = "*" + dbgstabs_int(def->virtual_slot_number) + ";" + class_record_number_text(def->owner_struct) + ";";
  std::string arguments;
  if (def->routine_kind == potype_constructor) arguments = "__ct__";
  else if (def->routine_kind == potype_destructor) arguments = "__dt__";
  if (def->parameters != nullptr) {
    for (std::int32_t i = 0; i < def->parameters->item_count(); ++i) {
      auto* parameter = static_cast<tparavarsym*>(def->parameters->item_at(i));
      if (parameter == nullptr) continue;
      tdef* type = parameter->var_def;
      if (type == nullptr || type->def_kind == formaldef) {
        switch (parameter->var_spez) {
          case vs_const: arguments += "5const"; break;
          case vs_var: arguments += "3var"; break;
          case vs_out: arguments += "3out"; break;
          case vs_constref: arguments += "8constref"; break;
          default: break;
        }
      } else if (type->type_sym != nullptr) {
        const std::string name = stabs_symbol_name(type->type_sym);
        arguments += std::to_string(name.size()) + name;
      } else {
        arguments += "11unnamedtype";
      }
    }
  }
  std::string visibility = "2";
  switch (def->visibility) {
    case vis_strictprivate:
    case vis_private: visibility = "0"; break;
    case vis_strictprotected:
    case vis_protected: visibility = "1"; break;
    default: break;
  }
  const std::string params[6] = {stabs_symbol_name(sym), type_number_text(def),
                                 type_number_text(def->result_def != nullptr ? def->result_def : void_type),
                                 arguments, visibility, virtual_part};
  return expand_type_template(def, "$1::$2=##$3;:$4;$5A$6;", {params, 6});
}

std::string TDebugInfoStabs::record_body(tabstractrecorddef* def) {
  std::string text = "s" + dbgstabs_int(def->byte_size());
  if (TSymtable* table = def->member_table; table != nullptr)
    for (std::int32_t i = 0; i < table->symbols->item_count(); ++i)
      text += field_stab(static_cast<tsym*>(table->symbols->item_at(i)));
  return text + ";";
}

void TDebugInfoStabs::append_recorddef(TAsmList* list, trecorddef* def) { write_type_stab(list, def, record_body(def)); }

void TDebugInfoStabs::append_variantdef(TAsmList* list, tvariantdef* def) {
  if (variant_data_record == nullptr) return;
  write_type_stab(list, def, record_body(static_cast<tabstractrecorddef*>(variant_data_record)));
}

std::string TDebugInfoStabs::object_body(tobjectdef* def) {
  if (is_class_type(def) && record_part_defs.count(def) == 0) return "*" + class_record_number_text(def);
  TSymtable* table = def->member_table;
  std::string text = "s" + dbgstabs_int(def->member_table != nullptr ? def->member_table->data_size : 0);
  if (def->parent != nullptr) text += "!1,020," + class_record_number_text(def->parent) + ";";
  if (table != nullptr)
    for (std::int32_t i = 0; i < table->symbols->item_count(); ++i)
      text += field_stab(static_cast<tsym*>(table->symbols->item_at(i)));
  const bool has_vmt = def->object_options.contains(oo_has_vmt);
  if (has_vmt && (def->parent == nullptr || !def->parent->object_options.contains(oo_has_vmt)))
    text += "$vf" + class_record_number_text(def) + ":" + type_number_text(vtblarray_type) + "," +
            dbgstabs_int(def->vmt_field_offset() * 8) + ";";
  if (table != nullptr)
    for (std::int32_t i = 0; i < table->symbols->item_count(); ++i)
      text += method_stab(static_cast<tsym*>(table->symbols->item_at(i)));
  if (has_vmt) {
    tobjectdef* top = def;
    while (top->parent != nullptr && top->parent->object_options.contains(oo_has_vmt)) top = top->parent;
    text += ";~%" + class_record_number_text(top) + ";";
  } else {
    text += ";";
  }
  return text;
}

void TDebugInfoStabs::append_objectdef(TAsmList* list, tobjectdef* def) {
  append_field_type(list, def->member_table);
  if (is_class_type(def)) {
    record_part_defs.insert(def);
    write_type_stab(list, def, object_body(def));
    record_part_defs.erase(def);
    // The pointer carries no name.
    tsym* type_sym = def->type_sym;
    def->type_sym = nullptr;
    write_type_stab(list, def, object_body(def));
    def->type_sym = type_sym;
  } else {
    write_type_stab(list, def, object_body(def));
  }
  append_vmt_symbol(list, def);
}

void TDebugInfoStabs::append_vmt_symbol(TAsmList* list, tobjectdef* def) {
  if (!def->object_options.contains(oo_has_vmt) || def->owner == nullptr || def->owner->name.is_nil()) return;
  const std::string name = def->record_name.is_nil() ? std::string() : std::string(def->record_name.view());
  const std::string text = "\"vmt_" + stabs_table_name(def->owner) + name + ":S" + type_number_text(vtbl_ptr_type) +
                           "\"," +
                           stab_fields_from_code(public_const_var_stab_code, "0", "0",
                                                 stabs_replace_dollar(def->vmt_assembler_name().str()));
  list->append_item(tai_stab::create_with_text(stab_directive_kind, text));
}

// ---------------------------------------------------------------------------
// Registration.

namespace {
TDebugInfo* dbgstabs_construct() { return create<TDebugInfoStabs>(); }
}  // namespace

const TDebugInfo_class TDebugInfoStabs_record = {TDebugInfoStabs::static_class(), &dbgstabs_construct};

void dbgstabs_initialisation() {
  if (debug_info_classes[dbg_stabs] == nullptr)
    register_debug_info_writer(tdbginfo{dbg_stabs, "STABS"}, &TDebugInfoStabs_record);
}

}  // namespace qxc
