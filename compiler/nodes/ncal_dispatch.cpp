// Calls on dispatch interfaces and variants: the packed argument record,
// the call descriptor and the call of the run-time dispatcher.
#include <algorithm>
#include <string>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The type byte of an argument left out of a variant call (the "error"
// variant the dispatcher passes for a missing optional parameter).
constexpr std::uint8_t omitted_argument_code = 10;
// Set on the type byte of an argument passed by reference.
constexpr std::uint8_t by_reference_flag = 0x80;
// Descriptor call kinds, by the call kind of the caller (method call,
// property read, property write).
constexpr std::uint8_t descriptor_call_kinds[] = {1, 2, 4};

bool is_variant_expression(const tnode* node) {
  return node != nullptr && node->resultdef != nullptr && node->resultdef->def_kind == variantdef;
}

// Extended-precision values travel as doubles, the widest real type the
// dispatchers accept; only where the target has the floating-point types at
// all.
bool builtin_float_types_enabled() { return current_settings.fpu_type != fpu_none; }

// The internal conversions that make a value passable, or error 04078 when
// its type cannot be passed at all (the value is then left as it is).
void convert_dispatch_argument(tnode*& value) {
  tdef* def = value->resultdef;
  if (value->nodetype == stringconstn || is_shortstring_type(def)) {
    wrap_in_internal_type_conversion(value, widestring_type);
  } else if (is_boolean_type(def)) {
    wrap_in_internal_type_conversion(value, wordbool_type);
  } else if (def->def_kind == floatdef && builtin_float_types_enabled() &&
             (static_cast<tfloatdef*>(def)->float_kind == s80real ||
              static_cast<tfloatdef*>(def)->float_kind == sc80real)) {
    wrap_in_internal_type_conversion(value, s64real_type);
  } else {
    if (!is_automation_compatible_type(def))
      emit_message1_at_guarded(value->pos, type_e_type_not_automatable, type_name_for_message(def, nullptr).view());
    return;
  }
  check_types_in_place(value);
}

// The name of a named argument, which the parser gives as a string
// constant.
std::string argument_name_text(const tnode* name) {
  if (name->nodetype != stringconstn) report_internal_error(200611041);
  const auto* constant = static_cast<const tstringconstnode*>(name);
  if (!constant->is_wide()) return std::string(constant->as_text(), static_cast<std::size_t>(constant->len));
  std::string text;
  const std::int64_t count = widestring_unit_count(constant->as_widestring());
  for (std::int64_t i = 0; i < count; ++i)
    text.push_back(static_cast<char>(widestring_unit_at(constant->as_widestring(), i)));
  return text;
}

// Writes the call descriptor: a packed record of bytes and one 32-bit
// number, through the typed-constant builder.
class tdescriptorwriter {
 public:
  // Each descriptor gets a section of its own, which the linker may drop
  // with the code that uses it.
  tdescriptorwriter()
      : builder_(typed_const_builder_class->create_builder(ttcasmlistoptions{tcalo_make_dead_strippable})) {
    builder_->open_layout_record(shortstring(), 1, 1, 1, 1);
  }
  ~tdescriptorwriter() { free_object(builder_); }
  tdescriptorwriter(const tdescriptorwriter&) = delete;
  tdescriptorwriter& operator=(const tdescriptorwriter&) = delete;

  void add_byte(std::uint8_t value) { builder_->add_sized_integer_constant(value, byte_type); }
  void add_int32(std::int32_t value) { builder_->add_sized_integer_constant(value, longint_type); }
  void add_text(const std::string& text) {
    for (char c : text) add_byte(static_cast<std::uint8_t>(c));
  }

  // The descriptor's static variable, its data in the module's typed
  // constants.
  tstaticvarsym* finish() {
    tdef* def = builder_->close_layout_record();
    tsymbolmodule* module = symbol_module();
    TSymtable* table = module != nullptr ? module->localsymtable : nullptr;
    if (table == nullptr || current_asmdata == nullptr) report_internal_error(2026122850);
    const shortstring name = shortstring(internal_type_prefix_names[itp_vardisp_calldesc]) +
                             shortstring(module->module_name.view()) + shortstring("$") +
                             shortstring(std::to_string(table->symbols->item_count()));
    tvaroptions options;
    options.include(vo_is_public);
    options.include(vo_is_typed_const);
    tstaticvarsym* variable = tstaticvarsymclass->construct(name, vs_const, def, options);
    variable->var_state = vs_initialised;
    table->insert_symbol(variable, true);
    const shortstring asm_name = variable->assembler_name();
    TAsmSymbol* symbol = current_asmdata->enter_plain_symbol_definition(asm_name, AB_GLOBAL, AT_DATA, def);
    TAsmList* data =
        builder_->finalize_list(symbol, def, sec_rodata_norel, lowercase_shortstring(asm_name), 8);
    current_asmdata->lists[al_typedconsts]->append_list(*data);
    return variable;
  }

 private:
  ttai_typedconstbuilder* builder_;
};

tnode* address_of_temp(const ttempcreatenode* temp) {
  return addrnode_class->create_address_of(temprefnode_class->create_temp_ref(temp));
}

// Moves the argument's value (or its address) into a new field of the
// record in the temp; gives the argument's type byte.  The record's temp
// takes at least a pointer's room per field.
std::uint8_t store_argument(tcallparanode* argument, ttempcreatenode* record_temp, tstatementnode*& cursor,
                            std::int64_t& record_size) {
  tdef* field_type = nullptr;
  const bool by_reference = dispatch_argument_field(argument, field_type);
  std::uint8_t code = static_cast<std::uint8_t>(dispatch_variant_type_code(argument->left->resultdef));
  if (by_reference) code |= by_reference_flag;
  auto* record = static_cast<trecorddef*>(record_temp->tempinfo->temptypedef);
  tfieldvarsym* field = record->append_field(shortstring(), field_type);
  tnode* value = argument->left;
  argument->left = nullptr;
  if (field_type == void_pointer_type) value = addrnode_class->create_address_of(value);
  wrap_in_internal_type_conversion(value, field_type);
  tnode* destination =
      subscriptnode_class->create_field_access(field, temprefnode_class->create_temp_ref(record_temp));
  chain_statement(cursor, assignmentnode_class->create_assignment(destination, value));
  record_size += std::max<std::int64_t>(field_type->byte_size(), build_pointer_size);
  return code;
}

// The self value as the dispatcher takes it.  A variant that cannot be
// addressed is first copied into a temp, whose creation is appended and
// which the caller releases after the call.
tnode* dispatcher_self(tnode* self_expression, bool variant_call, tstatementnode*& cursor,
                       ttempcreatenode*& self_temp) {
  self_temp = nullptr;
  if (!variant_call) {
    wrap_in_internal_type_conversion(self_expression, void_pointer_type);
    return self_expression;
  }
  if (!is_valid_assignment_target(self_expression, false)) {
    tdef* def = self_expression->resultdef;
    self_temp = tempcreatenode_class->create_temp(def, def->byte_size(), tt_persistent, false);
    chain_statement(cursor, self_temp);
    chain_statement(cursor, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(self_temp),
                                                                    self_expression));
    self_expression = temprefnode_class->create_temp_ref(self_temp);
  }
  wrap_in_internal_type_conversion(self_expression, find_system_type_symbol("TVARDATA")->type_def);
  return self_expression;
}

}  // namespace

std::int32_t dispatch_variant_type_code(tdef* def) {
  if (is_ansistring_type(def)) return 0x48;
  if (is_unicodestring_type(def)) return 0x49;
  if (is_com_interface_type(def))
    return interface_idispatch_type != nullptr && type_derives_from(def, interface_idispatch_type) ? 9 : 13;
  if (is_dispinterface_type(def)) return 9;
  return def->variant_type_code();
}

// A late-bound call on a variant has no declared parameters, so its
// arguments carry no parameter symbol; such an argument goes by reference
// whenever it can be written.
bool dispatch_argument_field(tcallparanode* argument, tdef*& field_type) {
  tnode* value = argument->left;
  bool by_reference = false;
  if (const tparavarsym* parameter = argument->parameter_symbol; parameter != nullptr)
    by_reference = parameter->var_spez == vs_var || parameter->var_spez == vs_out || parameter->var_spez == vs_constref;
  else
    by_reference = is_valid_assignment_target(value, false);
  if (by_reference || is_variant_expression(value)) {
    field_type = void_pointer_type;
    return by_reference;
  }
  const asizeint size = value->resultdef->byte_size();
  if (size >= 1 && size <= 4)
    field_type = ulong_type;
  else if (size == 8)
    field_type = qword_type;
  else
    report_internal_error(2007042801);
  return false;
}

tnode* lower_dispatch_call(tnode* self_expression, tnode* arguments, std::uint8_t call_kind,
                           const shortstring& method_name, std::int32_t dispatch_number, tdef* result_type) {
  if (self_expression == nullptr || call_kind >= std::size(descriptor_call_kinds)) report_internal_error(2026122851);
  check_types_in_place(self_expression);
  const bool variant_call = is_variant_expression(self_expression);

  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  const bool result_used = result_type != nullptr && !is_void_type(result_type);
  ttempcreatenode* result_temp = nullptr;
  if (result_used) {
    result_temp = tempcreatenode_class->create_temp(olevariant_type, olevariant_type->byte_size(), tt_persistent, true);
    chain_statement(cursor, result_temp);
  }

  // Check and convert the arguments; count them.
  std::uint8_t argument_count = 0;
  std::uint8_t named_count = 0;
  for (tnode* node = arguments; node != nullptr; node = static_cast<tcallparanode*>(node)->right) {
    auto* argument = static_cast<tcallparanode*>(node);
    check_types_in_place(argument->left);
    if (argument->left->nodetype == nothingn) {
      if (!variant_call) continue;
    } else {
      convert_dispatch_argument(argument->left);
    }
    ++argument_count;
    if (argument->third != nullptr) ++named_count;
  }

  // Every field takes whole pointer-size slots, whatever the packing in
  // force: the dispatchers read that layout, and the temp is sized by it.
  trecorddef* record = crecorddef->construct_internal(shortstring(), build_pointer_size, build_pointer_size,
                                                       build_pointer_size);
  ttempcreatenode* record_temp = tempcreatenode_class->create_temp(record, 0, tt_persistent, false);
  chain_statement(cursor, record_temp);

  tdescriptorwriter descriptor;
  if (!variant_call) {
    descriptor.add_int32(dispatch_number);
    descriptor.add_byte(result_used ? static_cast<std::uint8_t>(dispatch_variant_type_code(result_type)) : 0);
  }
  descriptor.add_byte(descriptor_call_kinds[call_kind]);
  descriptor.add_byte(argument_count);
  descriptor.add_byte(named_count);

  std::string names(1, '\0');
  std::int64_t record_size = 0;
  for (tnode* node = arguments; node != nullptr; node = static_cast<tcallparanode*>(node)->right) {
    auto* argument = static_cast<tcallparanode*>(node);
    if (argument->left->nodetype == nothingn) {
      if (variant_call) descriptor.add_byte(omitted_argument_code);
      continue;
    }
    if (argument->third != nullptr) {
      names += argument_name_text(argument->third);
      names.push_back('\0');
    }
    if (!is_automation_compatible_type(argument->left->resultdef)) {
      // Reported already; the call cannot be compiled, so the argument is
      // left out of the record rather than given a field it does not fit.
      descriptor.add_byte(static_cast<std::uint8_t>(dispatch_variant_type_code(argument->left->resultdef)));
      continue;
    }
    descriptor.add_byte(store_argument(argument, record_temp, cursor, record_size));
  }
  record->member_table->align_record_size();
  record_temp->size = record_size;
  delete arguments;

  if (variant_call) {
    descriptor.add_text(std::string(method_name.view()));
    descriptor.add_text(names);
  }
  tstaticvarsym* descriptor_symbol = descriptor.finish();

  tnode* result_address = nullptr;
  if (result_used)
    result_address = address_of_temp(result_temp);
  else
    result_address = nilnode_class->create_nil();
  wrap_in_internal_type_conversion(result_address, find_system_type_symbol("PVARDATA")->type_def);

  ttempcreatenode* self_temp = nullptr;
  self_expression = dispatcher_self(self_expression, variant_call, cursor, self_temp);

  tnode* descriptor_address = addrnode_class->create_address_of(
      loadnode_class->create_load(descriptor_symbol, descriptor_symbol->owner));
  tnode* dispatcher_arguments = callparanode_class->create_para(
      address_of_temp(record_temp),
      callparanode_class->create_para(
          descriptor_address, callparanode_class->create_para(
                                  self_expression, callparanode_class->create_para(result_address, nullptr))));
  chain_statement(cursor, callnode_class->create_helper_call(
                              variant_call ? "kzr_dispinvoke_variant" : "kzr_dispatch_by_id", dispatcher_arguments));
  if (self_temp != nullptr) chain_statement(cursor, tempdeletenode_class->create_temp_delete(self_temp));

  chain_statement(cursor, tempdeletenode_class->create_temp_delete(record_temp));
  if (result_used) {
    chain_statement(cursor, tempdeletenode_class->create_release_to_normal(result_temp));
    chain_statement(cursor, temprefnode_class->create_temp_ref(result_temp));
  }
  return block;
}

}  // namespace qxc
