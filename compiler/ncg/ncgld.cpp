// The code generation of loads of symbols and of type-information
// addresses, and the installation of the load-family node classes.
#include "ncg/ncgld.h"

#include <algorithm>

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "metadata/rttiwriter.h"
#include "modules/fmodule.h"
#include "ncg/ncgflw.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/ncnv.h"
#include "optimise/wpobase.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Gives a load node its `location`: where the symbol's value or address can be found, with
// instructions emitted just where a base register, a frame pointer or a method pointer has to be
// computed first. `generate_code` presets a memory reference with the size and alignment of the
// result type, and the helper for the kind of symbol refines or replaces it, so the helpers count
// on that preset. Nodes for type information resolve to a constant reference to the symbol that
// the RTTI writer names. `ncgld_initialisation` makes the node factories build these classes, by
// pointing the global class pointers at records kept in this unit.
constexpr TCgSize ncgld_address_size = build_pointer_size == 8 ? OS_64 : OS_32;

// A missing type or a natural alignment of zero or less gives 1, so callers can pass the result on
// as an alignment without a test of their own.
std::uint8_t ncgld_alignment_of(tdef* def) {
  const std::int8_t a = def != nullptr ? def->natural_alignment() : 1;
  return static_cast<std::uint8_t>(a > 0 ? a : 1);
}

// Targets whose packages reach the data of other modules through an
// import indirection.
bool ncgld_uses_package_indirection() {
  return target_system.flags.contains(tf_supports_packages) && is_windows_family(target_system.system);
}

// The assembler symbol of a static variable: weak for a weak external,
// else external (through the import indirection when asked).
TAsmSymbol* ncgld_static_variable_symbol(tstaticvarsym* var, bool indirect) {
  // A weak external ignores `indirect`. That agrees with `needs_indirect_data_access`, which
  // answers false for such variables.
  if (var->var_options.contains(vo_is_weak_external))
    return current_asmdata->reference_weak_external_symbol(var->assembler_name(), AT_DATA);
  return current_asmdata->reference_external_symbol(var->assembler_name(), AT_DATA, indirect);
}

// The alignment of data reached through a pointer: that of the type, bound
// by the limits of variables, locals and record fields of the settings.
std::uint8_t ncgld_pointed_data_alignment(tdef* def) {
  // A record or object laid out with record alignment 1 may start at any address, so nothing
  // better than 1 may be assumed for data reached through a pointer, whatever its fields would ask
  // for.
  if ((def->def_kind == recorddef || def->def_kind == objectdef) &&
      static_cast<tabstractrecorddef*>(def)->member_table != nullptr &&
      static_cast<tabstractrecorddef*>(def)->member_table->record_alignment == 1)
    return 1;
  std::int32_t alignment = ncgld_alignment_of(def);
  const talignmentinfo& limits = current_settings.alignment;
  // A limit of zero or less means no limit and is skipped; the smallest of the others wins. A
  // natural alignment of 16 with limits 8, 0 and 4 goes to 8, stays 8, and ends as 4.
  for (std::int32_t limit : {limits.var_align_max, limits.local_align_max, limits.record_align_max})
    if (limit > 0) alignment = std::min(alignment, limit);
  return static_cast<std::uint8_t>(alignment);
}

bool ncgld_is_register_kind(TCGLoc kind) { return kind == LOC_REGISTER || kind == LOC_CREGISTER; }

// Whether the module being compiled counts as the system unit for the
// thread-variable relocation: a program does, and so does the unit whose
// interface (or, without one, implementation) table is the system unit's.
bool ncgld_compiling_system_unit() {
  // With no active module the answer is true as well. The thread-variable code then refers to the
  // relocation handler directly and does not note it as an external symbol of the module.
  if (active_module == nullptr || !active_module->is_unit) return true;
  TSymtable* own = active_module->interface_symtable != nullptr ? active_module->interface_symtable
                                                           : active_module->implementation_symtable;
  return own != nullptr && own == system_unit_symtable;
}

}  // namespace

// ---------------------------------------------------------------------------
// Loads

bool tcgloadnode::needs_indirect_data_access(tstaticvarsym* sym) {
  // The indirection is used when all of these hold: the target has it, the variable is not
  // declared external or weak external, it lives in a unit's global or static table, imported data
  // is switched on, and that table belongs to another module. The tests on `owner` need the null
  // check that precedes them.
  if (!ncgld_uses_package_indirection()) return false;
  if (sym->var_options.contains(vo_is_external) || sym->var_options.contains(vo_is_weak_external)) return false;
  TSymtable* owner = sym->owner;
  if (owner == nullptr || (owner->table_kind != globalsymtable && owner->table_kind != staticsymtable)) return false;
  if (!current_settings.local_switches.contains(cs_imported_data)) return false;
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) return false;
  // A variable in either of the module's own two tables is addressed directly. A module without an
  // implementation table has just the interface table to compare, so passing this line is then
  // enough to make the variable foreign.
  if (owner == module->interface_symtable) return false;
  return module->implementation_symtable == nullptr || owner != module->implementation_symtable;
}

void tcgloadnode::generate_absolute_address(tabsolutevarsym* sym) {
  // Just the offset is set, with neither symbol nor base register, so the constant is the whole
  // address. Marking both reads and writes volatile keeps accesses to a fixed address, which may
  // be a device register, from being dropped or merged.
  location.reference.offset = static_cast<aint>(sym->address);
  location.reference.volatility = tvolatilityset{vol_read, vol_write};
}

void tcgloadnode::emit_enclosing_frame_access(tabstractnormalvarsym* sym) {
  // `left` yields the frame pointer of the routine that owns the variable. Its code has to come
  // first, and its result has to be in a register, because that register becomes the base of the
  // reference.
  generate_node_code(left);
  if (!ncgld_is_register_kind(left->location.kind)) report_internal_error(200309286);
  const tlocation& own = sym->local_loc;
  // A variable reached from a nested routine must have a memory slot in its owner's frame; one
  // kept in a register could not be found through the frame pointer. Of that slot the offset,
  // alignment and volatility are reused, while its base register is replaced by the one just
  // computed.
  if (own.kind != LOC_REFERENCE) report_internal_error(200409241);
  // The slot lies in the frame of another routine: it is none of this
  // routine's temporaries, whatever its position there.
  current_hlcg->init_base_offset_reference(resultdef, location.reference, left->location.register_,
                                           own.reference.offset, no_temp_position, own.reference.alignment,
                                           own.reference.volatility);
  // The slot has the size of what the variable keeps there: for a
  // parameter passed by address, the address, not the data.
  location.size = own.size;
}

void tcgloadnode::emit_thread_variable_address(tstaticvarsym* sym) {
  TAsmList* list = current_asmdata->current_list;
  // With thread variables in a section of their own, no run-time lookup is needed: the variable's
  // assigned location or a plain symbol reference is the result, and the code below is skipped.
  if (target_system.flags.contains(tf_section_threadvars)) {
    if (sym->local_loc.kind != LOC_INVALID) {
      location = sym->local_loc;
    } else {
      make_symbol_reference(location.reference, ncgld_static_variable_symbol(sym, needs_indirect_data_access(sym)), 0,
                            location.reference.alignment, tvolatilityset{});
    }
    return;
  }

  tfieldvarsym* index_field = nullptr;
  tfieldvarsym* value_field = nullptr;
  // Without such a section the variable's symbol names a record with an index field and a value
  // field. The code generated from here on tests the relocation handler at run time: if it is set,
  // it is called with the index and returns the address; if it is nil, the address of the value
  // field inside the record is used. Both paths deliver the address in the same register.
  trecorddef* record = get_threadvar_record_def(resultdef, index_field, value_field);
  tdef* pointer = tpointerdef::shared_pointer_keep_unregistered(resultdef);
  TAsmLabel* no_relocation_label = nullptr;
  TAsmLabel* end_label = nullptr;
  current_asmdata->create_jump_label(no_relocation_label);
  current_asmdata->create_jump_label(end_label);

  ttypesym* handler_sym = find_system_type_symbol(shortstring("TRELOCATETHREADVARHANDLER"));
  if (handler_sym == nullptr || handler_sym->type_def == nullptr || handler_sym->type_def->def_kind != procvardef)
    report_internal_error(2012120901);
  auto* handler = static_cast<tprocvardef*>(handler_sym->type_def);

  const bool system_unit = ncgld_compiling_system_unit();
  // The system unit is excluded, so it refers to the handler directly even when imported data is
  // switched on.
  const bool indirect_handler = ncgld_uses_package_indirection() &&
                                current_settings.local_switches.contains(cs_imported_data) && !system_unit;

  treference variable;
  make_symbol_reference(variable, ncgld_static_variable_symbol(sym, needs_indirect_data_access(sym)), 0, 8,
                        tvolatilityset{});
  // The record is referenced twice, for the index and for the value. When optimising for size, or
  // with position-independent code that goes through the global offset table, its address is
  // therefore computed once into a register and both references use that as base. This must happen
  // before the branch on the handler, since either path may be the one taken and both need the
  // register.
  const bool address_first = current_settings.optimizer_switches.contains(cs_opt_size) ||
                             (current_settings.module_switches.contains(cs_create_pic) &&
                              target_system.flags.contains(tf_pic_uses_got));
  if (address_first) {
    tdef* record_pointer = tpointerdef::shared_pointer_keep_unregistered(record);
    TRegister base = current_hlcg->new_address_register(list, record_pointer);
    current_hlcg->load_address_to_register(list, record, record_pointer, variable, base);
    make_base_reference(variable, base, 0, no_temp_position, 8, tvolatilityset{});
  }

  TCGPara index_para;
  paramanager->parameter_location_by_index(handler, 1, index_para);
  TRegister handler_register = current_hlcg->new_address_register(list, handler);
  TAsmSymbol* relocate = current_asmdata->reference_external_symbol(shortstring("KZR_THREADVAR_RELOCATE"), AT_DATA,
                                                                    indirect_handler);
  if (!system_unit && active_module != nullptr)
    active_module->add_referenced_asm_symbol_name(shortstring("KZR_THREADVAR_RELOCATE"), AB_EXTERNAL, AT_DATA);
  treference handler_ref;
  make_symbol_reference(handler_ref, relocate, 0, ncgld_alignment_of(handler), tvolatilityset{});
  // The handler is read once; the same register serves the nil test and the call, so the routine
  // called is the one that was tested.
  current_hlcg->load_reference_to_register(list, handler, handler, handler_ref, handler_register);
  current_hlcg->compare_constant_register_and_branch(list, handler, OC_EQ, 0, handler_register, no_relocation_label);

  // Works on a copy, because `point_reference_at_field` changes the reference it is given and
  // `variable` is needed unchanged for the value field on the other path.
  treference index_ref = variable;
  current_hlcg->point_reference_at_field(list, record, index_field, index_ref);
  current_hlcg->load_reference_to_parameter(list, index_field->var_def, index_ref, index_para);
  // The registers of the index parameter are given back before the volatile registers are claimed
  // for the call, as the parameter may occupy one of them and would otherwise be claimed twice.
  paramanager->release_parameter_registers(list, index_para);
  current_hlcg->reserve_volatile_registers(list);
  TCGPara result;
  TCGPara* paras[] = {&index_para};
  current_hlcg->call_routine_by_register(list, handler, handler_register, paras, result);
  current_hlcg->release_volatile_registers(list);
  // The returned pointer's registers stay claimed until it is taken over,
  // which releases them.
  for (const TCGParaLocation* part = result.first_part; part != nullptr; part = part->next)
    reserve_parameter_part_register(list, *part);
  tlocation address;
  clear_location(address, LOC_REGISTER, ncgld_address_size);
  // The register that receives the returned pointer is also the destination on the path without
  // relocation below. That shared register is what makes `address.register_` valid after the end
  // label whichever way control came.
  current_hlcg->store_incoming_parameter(list, pointer, result, address, false);
  result.clear_if_temporary();
  current_hlcg->jump_always(list, end_label);

  current_hlcg->emit_label(list, no_relocation_label);
  treference value_ref = variable;
  current_hlcg->point_reference_at_field(list, record, value_field, value_ref);
  current_hlcg->load_address_to_register(list, value_field->var_def, pointer, value_ref, address.register_);

  current_hlcg->emit_label(list, end_label);
  const std::uint8_t alignment = ncgld_alignment_of(resultdef);
  // Any earlier contents of `location` are discarded: the variable is now plain memory at offset 0
  // from the computed address, with the alignment of its type.
  clear_reference_location(location, LOC_REFERENCE, tcgsize_of_type(resultdef), alignment, tvolatilityset{});
  make_base_reference(location.reference, address.register_, 0, no_temp_position, alignment, tvolatilityset{});
}

void tcgloadnode::generate_code() {
  TAsmList* list = current_asmdata->current_list;
  // The preset matters beyond its kind: several branches pass `location.reference.alignment` back
  // in when they build the final reference, so it has to hold the type's alignment before the
  // switch.
  clear_reference_location(location, LOC_REFERENCE, tcgsize_of_type(resultdef), ncgld_alignment_of(resultdef),
                           tvolatilityset{});
  switch (symbol->sym_kind) {
    case staticvarsym:
      load_static_variable(list, static_cast<tstaticvarsym*>(symbol));
      break;
    case localvarsym:
    case paravarsym:
      load_routine_variable(list, static_cast<tabstractnormalvarsym*>(symbol));
      break;
    case procsym:
      load_routine_address(list);
      break;
    case constsym:
      load_resource_string(list, static_cast<tconstsym*>(symbol));
      break;
    case labelsym: {
      auto* label = static_cast<tlabelsym*>(symbol);
      TAsmLabel* target = static_cast<TAsmLabel*>(label->asm_label);
      // A label may be loaded before its assembler label is recorded in the symbol. The label node
      // is then asked for it, and the class test guards the cast that follows.
      if (target == nullptr) {
        if (label->code == nullptr || !label->code->is_a(tcglabelnode::static_class()))
          report_internal_error(2027010482);
        target = static_cast<tcglabelnode*>(label->code)->get_asm_label();
      }
      make_symbol_reference(location.reference, target, 0, location.reference.alignment, tvolatilityset{});
      break;
    }
    case absolutevarsym: {
      auto* absolute = static_cast<tabsolutevarsym*>(symbol);
      // The two forms handled here are an assembler name and a fixed address. Any other kind of
      // absolute variable must have been replaced before code generation, or it ends in the
      // internal error.
      switch (absolute->abs_kind) {
        case toasm:
          make_symbol_reference(location.reference,
                                current_asmdata->reference_external_symbol(absolute->assembler_name(), AT_DATA), 0,
                                location.reference.alignment, tvolatilityset{});
          break;
        case toaddr:
          generate_absolute_address(absolute);
          break;
        default:
          report_internal_error(200310283);
      }
      break;
    }
    default:
      report_internal_error(200510032);
  }
}

void tcgloadnode::load_static_variable(TAsmList* list, tstaticvarsym* var) {
  // For a variable in a dynamic library the symbol names a pointer cell, not the data. The pointer
  // is loaded first, with the alignment of a pointer, and the variable is then memory at offset 0
  // from it, with the alignment of its own type. This test precedes the others, so such a variable
  // never takes the thread-variable or assigned-location path.
  if (var->var_options.contains(vo_is_dll_var)) {
    TAsmSymbol* import = var->var_options.contains(vo_is_weak_external)
                             ? current_asmdata->reference_weak_external_symbol(var->assembler_name(), AT_DATA)
                             : current_asmdata->reference_external_symbol(var->assembler_name(), AT_DATA);
    treference pointer_ref;
    make_symbol_reference(pointer_ref, import, 0, ncgld_alignment_of(void_pointer_type), tvolatilityset{});
    TRegister base = current_hlcg->new_address_register(list, void_pointer_type);
    current_hlcg->load_reference_to_register(list, void_pointer_type, void_pointer_type, pointer_ref, base);
    make_base_reference(location.reference, base, 0, no_temp_position, location.reference.alignment,
                        tvolatilityset{});
  } else if (var->var_options.contains(vo_is_thread_var)) {
    emit_thread_variable_address(var);
  } else if (var->local_loc.kind != LOC_INVALID) {
    location = var->local_loc;
  } else {
    make_symbol_reference(location.reference, ncgld_static_variable_symbol(var, needs_indirect_data_access(var)), 0,
                          location.reference.alignment, tvolatilityset{});
  }
  // A constant in memory becomes a constant reference, so later code can tell that it may not be
  // written. A constant held in a register keeps its kind.
  if (var->var_spez == vs_const && location.kind == LOC_REFERENCE) location.kind = LOC_CREFERENCE;
}

void tcgloadnode::load_routine_variable(TAsmList* list, tabstractnormalvarsym* var) {
  if (left != nullptr)
    emit_enclosing_frame_access(var);
  else
    location = var->local_loc;
  // For a parameter passed by address, the location found so far holds the address of the data. It
  // is brought into a register, unless it is in one already, and `location` is rebuilt to describe
  // the data behind it. The alignment comes from the pointed-to type with the settings' limits
  // applied, since the caller decides where the data lies.
  if (is_reference_parameter_load()) {
    TRegister base;
    if (ncgld_is_register_kind(location.kind)) {
      base = location.register_;
    } else {
      tdef* pointer = tpointerdef::shared_pointer_keep_unregistered(resultdef);
      base = current_hlcg->new_address_register(list, pointer);
      current_hlcg->load_location_to_register(list, pointer, pointer, location, base);
    }
    const std::uint8_t alignment = ncgld_pointed_data_alignment(resultdef);
    clear_reference_location(location, LOC_REFERENCE, tcgsize_of_type(resultdef), alignment, tvolatilityset{});
    make_base_reference(location.reference, base, 0, no_temp_position, alignment, tvolatilityset{});
  }
  if (var->var_spez == vs_const && location.kind == LOC_REFERENCE) location.kind = LOC_CREFERENCE;
}

void tcgloadnode::load_routine_address(TAsmList* list) {
  if (procdef == nullptr) report_internal_error(200312011);
  const bool routine_type = resultdef->def_kind == tdeftyp::procdef || resultdef->def_kind == procvardef;
  // Without an object, or when the result is not a routine type or is one that takes an address
  // only, the result is a reference to the routine's symbol and no instruction is emitted.
  if (left == nullptr || !routine_type ||
      static_cast<tabstractprocdef*>(resultdef)->routine_options.contains(po_addressonly)) {
    location.size = tcgsize_of_type(procdef->code_address_def());
    make_symbol_reference(location.reference, routine_symbol(), 0, location.reference.alignment, tvolatilityset{});
    return;
  }

  // A method pointer is held as two address registers: `register_` for the code and
  // `register_high` for the object. With 8-byte pointers the location has 16 bytes. This
  // assignment holds until the swap at the end, and `load_virtual_entry` depends on it.
  clear_location(location, LOC_CREGISTER, integer_tcgsize(2 * void_pointer_type->byte_size()));
  location.register_ = current_cg->new_integer_register(list, ncgld_address_size);
  location.register_high = current_cg->new_integer_register(list, ncgld_address_size);

  // The object.
  generate_node_code(left);
  tdef* self_def = left->resultdef;
  // The switch below has no case for constants, so an object operand that is a constant is put
  // into a register first.
  if (left->location.kind == LOC_CONSTANT)
    current_hlcg->force_location_into_register(list, left->location, self_def, self_def, false);
  switch (left->location.kind) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
      // An old-style object is represented in a method pointer by its address, and a value in a
      // register has none.
      if (is_old_object_type(self_def)) report_internal_error(200304234);
      current_hlcg->move_register_to_register(list, self_def, self_def, left->location.register_,
                                              location.register_high);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      // A class, interface or class reference is itself a pointer, so the value stored at the
      // reference is loaded. For other types the object is the memory at the reference, and its
      // address is taken instead.
      if (is_class_or_interface_type(self_def) || self_def->def_kind == classrefdef) {
        current_hlcg->load_reference_to_register(list, self_def, self_def, left->location.reference,
                                                 location.register_high);
      } else {
        current_hlcg->load_address_to_register(list, self_def, tpointerdef::shared_pointer_keep_unregistered(self_def),
                                               left->location.reference, location.register_high);
      }
      release_location_temp(list, left->location);
      break;
    default:
      report_internal_error(200610311);
  }

  // The code.
  const bool virtual_entry = procdef->routine_options.contains(po_virtualmethod) &&
                             !loadnodeflags.contains(loadnf_inherited) && !is_helper_type(procdef->owner_struct);
  if (!virtual_entry) {
    treference code;
    make_symbol_reference(code, routine_symbol(), 0, 1, tvolatilityset{});
    current_hlcg->load_address_to_register(list, procdef, code_pointer_type, code, location.register_);
  } else {
    // Must follow the loading of the object, because the table is found through `register_high`.
    load_virtual_entry(list, self_def);
  }

  // In memory the code pointer comes first. A big-endian target stores the high half at the lower
  // address, so the two registers trade places there. The swap is last because all the code above
  // fills them by their little-endian roles.
  if (target_system.endian == endian_big) std::swap(location.register_, location.register_high);
}

TAsmSymbol* tcgloadnode::routine_symbol() {
  if (procdef->routine_options.contains(po_weakexternal))
    return current_asmdata->reference_weak_external_symbol(procdef->assembler_name(), AT_FUNCTION);
  return current_asmdata->reference_external_symbol(procdef->assembler_name(), AT_FUNCTION);
}

void tcgloadnode::load_virtual_entry(TAsmList* list, tdef* self_def) {
  if (procdef->owner_struct == nullptr || procdef->owner_struct->def_kind != objectdef)
    report_internal_error(2027010480);
  auto* owner = static_cast<tobjectdef*>(procdef->owner_struct);
  if (procdef->virtual_slot_number == no_virtual_slot) report_internal_error(2027010481);
  const std::int32_t slot = procdef->virtual_slot_number;
  // Whole-program optimisation may drop table entries that nothing calls, so the use of the slot
  // is recorded. It is left out just when the routine being compiled is known to be dead; with no
  // current routine it is recorded, which errs on the side of keeping the entry.
  const bool routine_dead = current_procinfo != nullptr && current_procinfo->procdef != nullptr &&
                            !global_wpo_manager->symbol_may_be_live(current_procinfo->procdef->assembler_name());
  if (!routine_dead) owner->record_called_vmt_entry(slot);

  // The table pointer.
  TRegister table = current_hlcg->new_address_register(list, void_pointer_type);
  const TRegister self = location.register_high;
  treference table_ref;
  // How the table is found depends on the static type of the object: through the table-pointer
  // field at its offset in the object, as the value itself for a class reference, or as the first
  // word for an interface. An object type without a table field that is not interface-like ends in
  // the internal error.
  if (self_def->def_kind == objectdef && static_cast<tobjectdef*>(self_def)->vmt_field != nullptr) {
    make_base_reference(table_ref, self, static_cast<std::int32_t>(static_cast<tobjectdef*>(self_def)->vmt_field_offset()),
                        no_temp_position, ncgld_alignment_of(void_pointer_type), tvolatilityset{});
    current_hlcg->load_reference_to_register(list, void_pointer_type, void_pointer_type, table_ref, table);
  } else if (self_def->def_kind == classrefdef) {
    current_hlcg->move_register_to_register(list, self_def, void_pointer_type, self, table);
  } else if (is_interface_like_type(self_def)) {
    make_base_reference(table_ref, self, 0, no_temp_position, ncgld_alignment_of(void_pointer_type), tvolatilityset{});
    current_hlcg->load_reference_to_register(list, void_pointer_type, void_pointer_type, table_ref, table);
  } else {
    report_internal_error(2015112501);
  }

  // The entry of the slot.
  trecorddef* layout = owner->vmt_layout_record_def();
  // The slot's byte offset is mapped to a field of the table's record type, so that the entry is
  // read with its declared type and not as raw memory. A missing layout and a missing field share
  // the check below.
  tfieldvarsym* entry =
      layout == nullptr ? nullptr : layout->member_table->field_at_or_after_offset(owner->virtual_slot_byte_offset(slot));
  if (entry == nullptr) report_internal_error(2027010483);
  treference entry_ref;
  make_base_reference(entry_ref, table, 0, no_temp_position, ncgld_alignment_of(void_pointer_type), tvolatilityset{});
  current_hlcg->point_reference_at_field(list, layout, entry, entry_ref);
  current_hlcg->load_reference_to_register(list, entry->var_def, code_pointer_type, entry_ref, location.register_);
}

void tcgloadnode::load_resource_string(TAsmList* list, tconstsym* constant) {
  if (constant->const_kind != constresourcestring) report_internal_error(22798);
  // The result is the current-value field of the string's record, as a constant reference. It is
  // set up first because the record's reference below borrows its alignment. The string pointer
  // itself is not loaded here.
  clear_reference_location(location, LOC_CREFERENCE, tcgsize_of_type(default_ansistring_type),
                           ncgld_alignment_of(default_ansistring_type), tvolatilityset{});
  // A constant without an owner counts as belonging to the current module, so it is neither
  // reached indirectly nor noted as an external use.
  const bool other_module = constant->owner != nullptr && !constant->owner->is_in_current_module();
  const bool indirect = ncgld_uses_package_indirection() &&
                        current_settings.local_switches.contains(cs_imported_data) && other_module;
  if (other_module && symbol_module() != nullptr) symbol_module()->note_external_symbol_use(constant);
  const shortstring name = compose_assembler_name(shortstring("RESSTR"), constant->owner, constant->name_text());
  treference record_ref;
  make_symbol_reference(record_ref, current_asmdata->reference_external_symbol(name, AT_DATA, indirect), 0,
                        location.reference.alignment, tvolatilityset{});
  ttypesym* record = find_system_type_symbol(shortstring("TRESOURCESTRINGRECORD"));
  tdef* field_def = nullptr;
  current_hlcg->named_field_reference(list, record->type_def, shortstring("CURRENTVALUE"), record_ref,
                                      location.reference, field_def);
}

// ---------------------------------------------------------------------------
// Type information

void tcgrttinode::generate_code() {
  // The node stands for the address of a data block and not for a value of some scalar size, hence
  // `OS_NO`.
  clear_reference_location(location, LOC_CREFERENCE, OS_NO, 8, tvolatilityset{});
  // Just a `tstoreddef` can be asked for its module, so the class test has to come before the
  // cast; a definition of another class is treated as local.
  const bool other_module =
      rttidef->is_a(tstoreddef::static_class()) && !static_cast<tstoreddef*>(rttidef)->belongs_to_current_module();
  const bool indirect = ncgld_uses_package_indirection() &&
                        current_settings.local_switches.contains(cs_imported_data) && other_module;
  if (rtti_writer == nullptr) report_internal_error(2027010484);
  shortstring suffix;
  // The tables for converting between ordinals and names have symbols of their own, told apart
  // from the type information itself by the suffix.
  switch (rttidatatype) {
    case rdt_ord2str:
      suffix = shortstring("_o2s");
      break;
    case rdt_str2ord:
      suffix = shortstring("_s2o");
      break;
    default:
      break;
  }
  make_symbol_reference(location.reference, rtti_writer->rtti_symbol_for_def(rttidef, rttitype, indirect, suffix), 0,
                        8, tvolatilityset{});
}

// ---------------------------------------------------------------------------
// Start-up

namespace {

// These records need static storage: the global class pointers keep their addresses after
// `ncgld_initialisation` returns.
tloadnode_class ncgld_load_record{};
tassignmentnode_class ncgld_assignment_record{};
tarrayconstructornode_class ncgld_arrayconstructor_record{};
trttinode_class ncgld_rtti_record{};

// Builds the part common to the class records: the class identity and the two functions that
// create an empty node or load one. Instantiating them for `T` makes nodes created that way
// code-generating nodes too, not just those from the specific factories.
template <class T>
tnode_class ncgld_head() {
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

}  // namespace

// Each block copies the base class record, overwrites its common part, replaces the factories and
// then redirects the class pointer. The copy has to come first, as it would undo the other two;
// entries not replaced keep their base behaviour. Whatever the four class pointers held before is
// dropped, so a back end that installs subclasses of its own has to do so after this call.
void ncgld_initialisation() {
  ncgld_load_record = tloadnode_class_record;
  static_cast<tnode_class&>(ncgld_load_record) = ncgld_head<tcgloadnode>();
  ncgld_load_record.create_load = [](tsym* symbol, TSymtable* symtable) -> tloadnode* {
    // A null symbol is caught here because `generate_code` reads the symbol's kind without a test.
    if (symbol == nullptr) report_internal_error(200108121);
    return new tcgloadnode(symbol, nullptr, symtable);
  };
  ncgld_load_record.create_load_of_routine = [](tsym* symbol, tprocdef* procdef, TSymtable* symtable) -> tloadnode* {
    if (symbol == nullptr) report_internal_error(200108122);
    return new tcgloadnode(symbol, procdef, symtable);
  };
  loadnode_class = &ncgld_load_record;

  ncgld_assignment_record = tassignmentnode_class_record;
  static_cast<tnode_class&>(ncgld_assignment_record) = ncgld_head<tcgassignmentnode>();
  // The internal form goes through `create_assignment`, so it needs no
  // entry of its own.
  ncgld_assignment_record.create_assignment = [](tnode* left, tnode* right) -> tassignmentnode* {
    // The target is marked as written when the node is built, so passes that run before code
    // generation already see the write.
    if (left != nullptr) left->flag_as_written();
    // The value is assigned, so converting a pointer to a signed integer
    // here is what the user asked for.
    if (right != nullptr && right->is_a(ttypeconvnode::static_class()))
      static_cast<ttypeconvnode*>(right)->warn_pointer_to_signed = false;
    return new tcgassignmentnode(left, right);
  };
  assignmentnode_class = &ncgld_assignment_record;

  ncgld_arrayconstructor_record = tarrayconstructornode_class_record;
  static_cast<tnode_class&>(ncgld_arrayconstructor_record) = ncgld_head<tcgarrayconstructornode>();
  ncgld_arrayconstructor_record.create_array_constructor = [](tnode* element, tnode* next) -> tarrayconstructornode* {
    return new tcgarrayconstructornode(element, next);
  };
  arrayconstructornode_class = &ncgld_arrayconstructor_record;

  ncgld_rtti_record = trttinode_class_record;
  static_cast<tnode_class&>(ncgld_rtti_record) = ncgld_head<tcgrttinode>();
  // The three arguments are passed on unchanged and decide the symbol later: `generate_code` hands
  // the definition and `rttitype` to the writer and derives the suffix from `rttidatatype`.
  ncgld_rtti_record.create_rtti = [](tdef* def, trttitype rttitype, Trttidatatype rttidatatype) -> trttinode* {
    return new tcgrttinode(def, rttitype, rttidatatype);
  };
  rttinode_class = &ncgld_rtti_record;
}

}  // namespace qxc
