// Managed values: reference counting, initialisation and finalisation
// through the run-time support routines, short-string and variant
// assignment, the nil-object check and private copies of value open arrays.
#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "metadata/rttiwriter.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

using tmanagedloaders = std::vector<thlcgobj::tparameterloader>;

// Loads the address of the memory as an untyped pointer.
thlcgobj::tparameterloader managed_address_of(TAsmList* list, tdef* def, const treference& ref) {
  return [list, def, ref](const TCGPara& para) { current_hlcg->load_address_to_parameter(list, def, ref, para); };
}

// The reference of the type's initialisation information.
treference managed_type_information(tdef* def) {
  if (rtti_writer == nullptr) report_internal_error(2026122981);
  TAsmSymbol* symbol =
      rtti_writer->rtti_symbol_for_def(def, initrtti, current_hlcg->rtti_needs_indirect_reference(def), "");
  treference ref;
  make_symbol_reference(ref, symbol, 0, 8, tvolatilityset{});
  return ref;
}

thlcgobj::tparameterloader managed_type_information_of(TAsmList* list, tdef* def) {
  return managed_address_of(list, void_pointer_type, managed_type_information(def));
}

bool managed_is_counted_string_or_interface(tdef* def) {
  return is_com_interface_type(def) || is_ansistring_type(def) || is_widestring_type(def) ||
         is_unicodestring_type(def);
}

}  // namespace

void thlcgobj::assign_short_string(TAsmList* list, const treference& source, const treference& destination,
                                   tdef* string_def) {
  const aint length = static_cast<aint>(static_cast<tstringdef*>(string_def)->max_length);
  call_helper_with_arguments(list, "kzr_shortstr_to_shortstr",
                             {managed_address_of(list, string_def, destination),
                              [list, length](const TCGPara& para) {
                                current_hlcg->load_constant_to_parameter(list, longint_type, length, para);
                              },
                              managed_address_of(list, string_def, source)});
}

void thlcgobj::assign_variant(TAsmList* list, const treference& source, const treference& destination,
                              tdef* variant_def) {
  call_helper_with_arguments(list, "kzr_variant_copy_overwrite",
                             {managed_address_of(list, variant_def, source),
                              managed_address_of(list, variant_def, destination)});
}

void thlcgobj::increment_reference_count(TAsmList* list, tdef* def, const treference& ref) {
  const char* name = nullptr;
  if (is_com_interface_type(def))
    name = "kzr_intf_incr_ref";
  else if (is_ansistring_type(def))
    name = "kzr_ansistr_incr_ref";
  else if (is_widestring_type(def))
    name = "kzr_widestr_incr_ref";
  else if (is_unicodestring_type(def))
    name = "kzr_unicodestr_incr_ref";
  else if (is_dynamic_array_type(def))
    name = "kzr_dynarray_incr_ref";
  if (name != nullptr) {
    // A widestring is counted by address, the others by value.
    if (is_widestring_type(def)) {
      call_helper_with_arguments(list, name, {managed_address_of(list, def, ref)});
    } else {
      call_helper_with_arguments(list, name, {[list, def, ref](const TCGPara& para) {
                                   current_hlcg->load_reference_to_parameter(list, def, ref, para);
                                 }});
    }
    return;
  }
  if (is_open_array_type(def)) report_internal_error(201103054);
  call_helper_with_arguments(list, "kzr_addref", {managed_address_of(list, def, ref), managed_type_information_of(list, def)});
}

void thlcgobj::initialize_managed_value(TAsmList* list, tdef* def, const treference& ref) {
  if (managed_is_counted_string_or_interface(def) || is_dynamic_array_type(def)) {
    store_constant_to_reference(list, def, 0, ref);
  } else if (def->def_kind == variantdef) {
    call_helper_with_arguments(list, "kzr_variant_init", {managed_address_of(list, def, ref)});
  } else {
    if (is_open_array_type(def)) report_internal_error(201103052);
    call_helper_with_arguments(list, "kzr_initialize",
                               {managed_address_of(list, def, ref), managed_type_information_of(list, def)});
  }
}

void thlcgobj::finalize_managed_value(TAsmList* list, tdef* def, const treference& ref) {
  const char* name = nullptr;
  if (is_com_interface_type(def))
    name = "kzr_intf_decr_ref";
  else if (is_ansistring_type(def))
    name = "kzr_ansistr_decr_ref";
  else if (is_widestring_type(def))
    name = "kzr_widestr_decr_ref";
  else if (is_unicodestring_type(def))
    name = "kzr_unicodestr_decr_ref";
  else if (def->def_kind == variantdef)
    name = "kzr_variant_clear";
  if (name != nullptr) {
    call_helper_with_arguments(list, name, {managed_address_of(list, def, ref)});
    return;
  }
  if (is_open_array_type(def)) report_internal_error(201103051);
  call_helper_with_arguments(list, is_dynamic_array_type(def) ? "kzr_dynarray_clear" : "kzr_finalize",
                             {managed_address_of(list, def, ref), managed_type_information_of(list, def)});
}

void thlcgobj::call_managed_array_helper(TAsmList* list, tdef* element_def, const treference& ref,
                                         const tlocation& high_loc, const shortstring& name) {
  auto count = [list, high_loc](const TCGPara& para) {
    if (high_loc.kind == LOC_CONSTANT) {
      current_hlcg->load_constant_to_parameter(list, size_sint_type, high_loc.value + 1, para);
      return;
    }
    TRegister high = high_loc.register_;
    if (!is_integer_register_kind(high_loc.kind)) {
      high = current_hlcg->new_integer_register(list, size_sint_type);
      current_hlcg->load_location_to_register(list, size_sint_type, size_sint_type, high_loc, high);
    }
    TRegister n = current_hlcg->new_integer_register(list, size_sint_type);
    current_hlcg->operation_constant_register_to_register(list, OP_ADD, size_sint_type, 1, high, n);
    current_hlcg->load_register_to_parameter(list, size_sint_type, n, para);
  };
  call_helper_with_arguments(list, name,
                             {managed_address_of(list, element_def, ref),
                              managed_type_information_of(list, element_def), count});
}

bool thlcgobj::rtti_needs_indirect_reference(tdef* def) {
  if (!target_system.flags.contains(tf_supports_packages)) return false;
  if (!is_windows_family(target_system.system)) return false;
  if (!current_settings.local_switches.contains(cs_imported_data)) return false;
  TSymtable* unit = def->owner != nullptr ? enclosing_unit_table(def->owner) : nullptr;
  return unit != nullptr && !unit->is_in_current_module();
}

void thlcgobj::emit_nil_object_check(TAsmList* list, tdef* def, TRegister r) {
  if (!current_settings.local_switches.contains(cs_check_object) &&
      !current_settings.local_switches.contains(cs_check_range))
    return;
  TAsmLabel* fine = nullptr;
  current_asmdata->create_jump_label(fine);
  compare_constant_register_and_branch(list, def, OC_NE, 0, r, fine);
  call_helper_with_arguments(list, "kzr_handleerror", {[list](const TCGPara& para) {
                               current_hlcg->load_constant_to_parameter(list, longint_type, 210, para);
                             }});
  emit_label(list, fine);
}

void thlcgobj::copy_value_open_array_to_heap(TAsmList* list, const treference& ref, const tlocation& high_loc,
                                             tarraydef* array_def, TRegister destination) {
  tdef* p = ptr_sint_type;
  current_procinfo->flags.include(pi_has_open_array_parameter);
  TRegister high = high_loc.register_;
  if (!is_integer_register_kind(high_loc.kind)) {
    high = new_integer_register(list, p);
    load_location_to_register(list, p, p, high_loc, high);
  }
  TRegister size = new_integer_register(list, p);
  operation_constant_register_to_register(list, OP_ADD, p, 1, high, size);
  operation_constant_register(list, OP_IMUL, p, static_cast<aint>(array_def->element_byte_size()), size);
  tdef* pointer = tpointerdef::shared_pointer_keep_unregistered(array_def);
  TRegister source = new_address_register(list, pointer);
  load_address_to_register(list, array_def, pointer, ref, source);

  tprocdef* getmem = find_runtime_helper_routine("kzr_getmem");
  if (getmem == nullptr) return;
  TCGPara size_para;
  paramanager->parameter_location_by_index(getmem, 1, size_para);
  load_register_to_parameter(list, p, size, size_para);
  paramanager->release_parameter_registers(list, size_para);
  TCGPara result;
  TCGPara* getmem_paras[] = {&size_para};
  call_compiler_helper(list, getmem, getmem_paras, pointer, result);
  tlocation copy;
  clear_location(copy, LOC_REGISTER, build_pointer_size == 8 ? OS_64 : OS_32);
  copy.register_ = destination;
  store_incoming_parameter(list, pointer, result, copy, false);
  // The result lands in a register of its own; the caller reads `destination`.
  if (copy.register_ != destination) move_register_to_register(list, pointer, pointer, copy.register_, destination);

  call_helper_with_arguments(list, "MOVE",
                             {[list, pointer, source](const TCGPara& para) {
                                current_hlcg->load_register_to_parameter(list, pointer, source, para);
                              },
                              [list, pointer, destination](const TCGPara& para) {
                                current_hlcg->load_register_to_parameter(list, pointer, destination, para);
                              },
                              [list, size](const TCGPara& para) {
                                current_hlcg->load_register_to_parameter(list, size_sint_type, size, para);
                              }});
  result.clear_if_temporary();
}

void thlcgobj::free_value_open_array_copy(TAsmList* list, tdef* array_def, const tlocation& loc) {
  tdef* pointer = tpointerdef::shared_pointer_keep_unregistered(array_def);
  call_helper_with_arguments(list, "kzr_freemem", {[list, pointer, loc](const TCGPara& para) {
                               current_hlcg->load_location_to_parameter(list, pointer, loc, para);
                             }});
}

}  // namespace qxc
