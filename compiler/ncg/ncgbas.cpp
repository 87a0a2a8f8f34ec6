// The code generation of the basic nodes and the installation of their
// code-generating classes.
#include "ncg/ncgbas.h"

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/nld.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

void ncgbas_set_void_location(tnode* node) { clear_location(node->location, LOC_VOID, OS_NO); }

// The largest power of two that divides both the alignment and the offset.
std::uint8_t ncgbas_alignment_with_offset(std::uint8_t alignment, std::int64_t offset) {
  if (offset == 0 || alignment == 0) return alignment;
  const std::uint64_t low_bit = static_cast<std::uint64_t>(offset) & (~static_cast<std::uint64_t>(offset) + 1);
  return low_bit < alignment ? static_cast<std::uint8_t>(low_bit) : alignment;
}

TRegister ncgbas_function_result_register() { return make_register(R_INTREGISTER, 0, R_SUBQ); }

void ncgbas_make_register_operand(toper& operand, TRegister r) {
  delete operand.localoper;
  operand.operand_type = top_reg;
  operand.reg = r;
}

void ncgbas_make_reference_operand(toper& operand, const treference& ref) {
  delete operand.localoper;
  operand.operand_type = top_ref;
  operand.ref = new treference(ref);
}

void ncgbas_make_constant_operand(toper& operand, std::int64_t value) {
  delete operand.localoper;
  operand.operand_type = top_const;
  operand.val = value;
}

void ncgbas_resolve_instruction(tcgasmnode* node, tai* item) {
  auto* instruction = static_cast<tai_cpu_abstract*>(item);
  for (int i = 0; i < instruction->operand_count; ++i)
    if (instruction->operands[i] != nullptr) node->resolve_asm_operand(instruction->position, *instruction->operands[i]);
}

void ncgbas_relabel_copy(tai* copy) {
  switch (copy->item_kind) {
    case ait_instruction: {
      auto* instruction = static_cast<tai_cpu_abstract*>(copy);
      for (int i = 0; i < instruction->operand_count; ++i) {
        toper* operand = instruction->operands[i];
        if (operand == nullptr || operand->operand_type != top_ref) continue;
        if (operand->ref->symbol != nullptr) relabel_for_inline_copy(operand->ref->symbol);
        if (operand->ref->relative_symbol != nullptr) relabel_for_inline_copy(operand->ref->relative_symbol);
      }
      break;
    }
    case ait_label: {
      auto* label_item = static_cast<tai_label*>(copy);
      TAsmSymbol* symbol = label_item->label;
      relabel_for_inline_copy(symbol);
      label_item->label = static_cast<TAsmLabel*>(symbol);
      break;
    }
    case ait_const: {
      auto* constant = static_cast<tai_const*>(copy);
      if (constant->symbol != nullptr) relabel_for_inline_copy(constant->symbol);
      if (constant->end_symbol != nullptr) relabel_for_inline_copy(constant->end_symbol);
      break;
    }
    default:
      break;
  }
}

bool ncgbas_routine_is_inline() {
  return current_procinfo != nullptr && current_procinfo->procdef != nullptr &&
         current_procinfo->procdef->routine_options.contains(po_inline);
}

bool ncgbas_in_plain_register(TCGLoc kind) {
  return kind == LOC_REGISTER || kind == LOC_FPUREGISTER || kind == LOC_MMREGISTER;
}

}  // namespace

void relabel_for_inline_copy(TAsmSymbol*& symbol) {
  if (symbol == nullptr || symbol->symbol_type != AT_LABEL || !symbol->is_a(TAsmLabel::static_class())) return;
  TAsmSymbol* alternative = current_asmdata->get_alternative_symbol(symbol);
  symbol = alternative;
  alternative->count_reference();
}

// ---------------------------------------------------------------------------

void tcgnothingnode::generate_code() { ncgbas_set_void_location(this); }

void tcgstatementnode::generate_code() {
  ncgbas_set_void_location(this);
  for (auto* element = static_cast<tstatementnode*>(this); element != nullptr;
       element = static_cast<tstatementnode*>(element->right)) {
    if (element->left == nullptr) continue;
    generate_node_code(element->left);
    element->location = element->left->location;
  }
}

void tcgblocknode::generate_code() {
  ncgbas_set_void_location(this);
  const bool own_exit = flags.contains(nf_block_with_exit);
  TAsmLabel* saved_exit_label = nullptr;
  tflowcontrol saved_flow_control;
  if (own_exit) {
    saved_exit_label = current_procinfo->exit_label;
    current_asmdata->create_jump_label(current_procinfo->exit_label);
    saved_flow_control = active_flow_control;
    active_flow_control.exclude(fc_exit);
    active_flow_control.include(fc_no_direct_exit);
  }
  for (auto* element = static_cast<tstatementnode*>(left); element != nullptr;
       element = static_cast<tstatementnode*>(element->right)) {
    if (element->left != nullptr) {
      generate_node_code(element->left);
      element->location = element->left->location;
    }
    location = element->location;
  }
  if (own_exit) {
    current_cg->emit_label(current_asmdata->current_list, current_procinfo->exit_label);
    current_procinfo->exit_label = saved_exit_label;
    tflowcontrol inner = active_flow_control;
    inner.exclude(fc_exit);
    inner.exclude(fc_no_direct_exit);
    active_flow_control = saved_flow_control + inner;
  }
}

// ---------------------------------------------------------------------------

void tcgasmnode::generate_code() {
  ncgbas_set_void_location(this);
  TAsmList* current = current_asmdata->current_list;
  if (flags.contains(nf_get_asm_position)) {
    current->append_item(create<tai_marker>(mark_Position));
    position_item = static_cast<tai*>(current->last);
    return;
  }
  if (asm_list == nullptr) asm_list = TAsmList::create_list();  // an empty block
  current->append_item(tai_directive::create_with_text(asd_cpu, cpu_type_names[current_settings.asm_cpu_type]));
  if (has_register_list == 0) current_cg->reserve_volatile_registers(current);
  if (ncgbas_routine_is_inline()) {
    // The routine's own block must stay as it is: it is copied again
    // wherever the routine is expanded.
    for (TLinkedListItem* item = asm_list->first; item != nullptr; item = item->next) {
      auto* copy = static_cast<tai*>(item->make_copy());
      if (copy->item_kind == ait_instruction) ncgbas_resolve_instruction(this, copy);
      ncgbas_relabel_copy(copy);
      current->append_item(copy);
    }
    current_asmdata->reset_alternative_symbols();
  } else {
    for (TLinkedListItem* item = asm_list->first; item != nullptr; item = item->next)
      if (static_cast<tai*>(item)->item_kind == ait_instruction) ncgbas_resolve_instruction(this, static_cast<tai*>(item));
    current->append_list(*asm_list);
  }
  current->section_count += asm_list->section_count;
  if (has_register_list == 0) current_cg->release_volatile_registers(current);
  current->append_item(tai_directive::create_with_text(asd_cpu, cpu_type_names[current_settings.cpu_type]));
}

void tcgasmnode::resolve_asm_operand(const tfileposinfo& position, toper& operand) {
  if (operand.operand_type != top_local) return;
  const tlocaloper local = *operand.localoper;
  auto* symbol = static_cast<tabstractnormalvarsym*>(local.local_symbol);
  const tlocation& loc = symbol->local_loc;
  switch (loc.kind) {
    case LOC_INVALID:
      if (symbol->var_options.contains(vo_is_funcret)) {
        emit_message_at(position, asmr_e_functions_result_location_cannot);
        code_generation_failed = true;
      } else {
        report_internal_error(2012082101);
      }
      ncgbas_make_register_operand(operand, ncgbas_function_result_register());
      break;
    case LOC_REGISTER:
    case LOC_FPUREGISTER:
    case LOC_MMXREGISTER:
    case LOC_MMREGISTER: {
      if (local.local_get_offset) {
        emit_message_at(position, asmr_e_invalid_reference_syntax);
        code_generation_failed = true;
        break;
      }
      if (!local.local_flag && local.local_offset == 0) {
        ncgbas_make_register_operand(operand, loc.register_);
        break;
      }
      if (loc.kind != LOC_REGISTER) {
        emit_message1_at(position, asmr_e_invalid_register_used_memory,
                         assembler_name_of_register(loc.register_).view());
        code_generation_failed = true;
        break;
      }
      treference ref;
      make_base_reference(ref, loc.register_, local.local_offset, no_temp_position, 1, tvolatilityset());
      ref.index = local.local_index_register;
      ncgbas_make_reference_operand(operand, ref);
      break;
    }
    case LOC_REFERENCE: {
      const std::int64_t offset = loc.reference.offset + local.local_offset;
      if (!local.local_get_offset) {
        treference ref = loc.reference;
        ref.offset = offset;
        ref.alignment = ncgbas_alignment_with_offset(loc.reference.alignment, local.local_offset);
        ref.index = local.local_index_register;
        ncgbas_make_reference_operand(operand, ref);
      } else if (local.local_index_register == 0) {
        ncgbas_make_constant_operand(operand, offset);
      } else {
        treference ref;
        make_base_reference(ref, local.local_index_register, static_cast<std::int32_t>(offset), no_temp_position,
                            ncgbas_alignment_with_offset(loc.reference.alignment, local.local_offset),
                            tvolatilityset());
        ncgbas_make_reference_operand(operand, ref);
      }
      break;
    }
    default:
      report_internal_error(201001031);
  }
}

// ---------------------------------------------------------------------------

namespace {

// The x87 stack holds no values across statements: its top is the depth of
// the expression being computed, so a temporary of a float kept there would
// be popped by the first use.  Such temporaries stay in memory.
bool ncgbas_float_on_x87_stack(tdef* def) {
  if constexpr (build_cpu != tbuild_cpu::i386) {
    return false;
  } else {
    return def->def_kind == floatdef && !current_settings.module_switches.contains(cs_fp_emulation) &&
           !floats_in_vector_registers(static_cast<tfloatdef*>(def));
  }
}

}  // namespace

void tcgtempcreatenode::generate_code() {
  ncgbas_set_void_location(this);
  if (tempinfo->flags.contains(ti_valid)) report_internal_error(200108222);
  TAsmList* list = current_asmdata->current_list;
  tdef* def = tempinfo->temptypedef;
  if (!tempinfo->flags.contains(ti_reference)) {
    if (is_managed_type(def) && !tempinfo->flags.contains(ti_const)) {
      clear_reference_location(tempinfo->location, LOC_REFERENCE, tcgsize_of_type(def), 0, tvolatilityset());
      current_tg->allocate_temp_bound_to_type(list, def, tempinfo->temptype, tempinfo->location.reference);
      if (!tempinfo->flags.contains(ti_nofini))
        current_hlcg->finalize_managed_value(list, def, tempinfo->location.reference);
    } else if (tempinfo->flags.contains(ti_may_be_in_reg) && !ncgbas_float_on_x87_stack(def)) {
      allocate_register_location(list, tempinfo->location, def, tempinfo->temptype == tt_persistent);
    } else {
      clear_reference_location(tempinfo->location, LOC_REFERENCE, tcgsize_of_type(def), 0, tvolatilityset());
      current_tg->allocate_temp_for_type(list, size, def, tempinfo->temptype, tempinfo->location.reference);
    }
  }
  include_temp_info_flag(this, ti_valid);
  if (tempinfo->tempinitcode != nullptr) include_temp_info_flag(this, ti_executeinitialisation);
}

void tcgtemprefnode::generate_code() {
  if (tempinfo->flags.contains(ti_executeinitialisation)) {
    exclude_temp_info_flag(this, ti_executeinitialisation);
    generate_node_code(tempinfo->tempinitcode);
    if (tempinfo->flags.contains(ti_reference)) {
      const tlocation& init = tempinfo->tempinitcode->location;
      const bool variable = init.kind == LOC_CREGISTER || init.kind == LOC_CFPUREGISTER ||
                            init.kind == LOC_CMMREGISTER || init.kind == LOC_CSUBSETREG;
      if (variable && !tempinfo->flags.contains(ti_readonly)) report_internal_error(2011031407);
      current_hlcg->copy_location_to_new_registers(current_asmdata->current_list, tempinfo->tempinitcode->resultdef,
                                                   init, tempinfo->location);
    }
  }
  if (!tempinfo->flags.contains(ti_valid)) report_internal_error(200108231);
  location = tempinfo->location;
  if (ncgbas_in_plain_register(tempinfo->location.kind)) exclude_temp_info_flag(this, ti_valid);
}

void tcgtempdeletenode::generate_code() {
  if (tempinfo->flags.contains(ti_reference)) {
    if (release_to_normal != 0) report_internal_error(2011052205);
    exclude_temp_info_flag(this, ti_valid);
    return;
  }
  ncgbas_set_void_location(this);
  if (tempinfo->flags.contains(ti_cleanup_only)) return;
  TAsmList* list = current_asmdata->current_list;
  if (tempinfo->flags.contains(ti_const) && tempinfo->tempinitcode != nullptr) {
    if (tempinfo->tempinitcode->nodetype != assignn) report_internal_error(2016081201);
    const tnode* value = static_cast<tbinarynode*>(tempinfo->tempinitcode)->right;
    if (value->location.kind == LOC_CREFERENCE || value->location.kind == LOC_REFERENCE)
      current_tg->free_if_normal_temp(list, value->location.reference);
  }
  tlocation& loc = tempinfo->location;
  switch (loc.kind) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER: {
      const bool allocator_tracks = current_settings.optimizer_switches.contains(cs_opt_regvar) &&
                                    !current_procinfo->flags.contains(pi_has_label);
      if (!allocator_tracks && !tempinfo->flags.contains(ti_no_final_regsync))
        current_cg->mark_register_synchronised(list, loc.register_);
      if (release_to_normal != 0) {
        if (loc.kind == LOC_CREGISTER) loc.kind = LOC_REGISTER;
        else if (loc.kind == LOC_CFPUREGISTER) loc.kind = LOC_FPUREGISTER;
        else if (loc.kind == LOC_CMMREGISTER) loc.kind = LOC_MMREGISTER;
      } else {
        exclude_temp_info_flag(this, ti_valid);
      }
      break;
    }
    case LOC_REFERENCE:
      if (release_to_normal != 0) {
        current_tg->retype_temp(loc.reference, tt_normal);
      } else {
        current_tg->release_temp(list, loc.reference);
        exclude_temp_info_flag(this, ti_valid);
      }
      break;
    default:
      report_internal_error(200507161);
  }
}

void move_temp_to_reference(ttempbasenode* temp, const treference& new_reference) {
  ttempinfo* info = temp->tempinfo;
  if (!info->flags.contains(ti_valid)) report_internal_error(200306081);
  if (info->location.kind != LOC_REFERENCE) report_internal_error(2004020203);
  TAsmList* list = current_asmdata->current_list;
  if (info->temptype == tt_persistent) current_tg->retype_temp(info->location.reference, tt_normal);
  current_tg->release_temp(list, info->location.reference);
  info->location.reference = new_reference;
  current_tg->retype_temp(info->location.reference, info->temptype);
  temp->location.reference = new_reference;
}

// ---------------------------------------------------------------------------
// Class installation

namespace {

tnothingnode_class ncgbas_nothing_record{};
tasmnode_class ncgbas_asm_record{};
tstatementnode_class ncgbas_statement_record{};
tblocknode_class ncgbas_block_record{};
ttempcreatenode_class ncgbas_tempcreate_record{};
ttemprefnode_class ncgbas_tempref_record{};
ttempdeletenode_class ncgbas_tempdelete_record{};

template <class T>
tnode_class ncgbas_head() {
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

}  // namespace

void ncgbas_initialisation() {
  ncgbas_nothing_record = tnothingnode_class_record;
  static_cast<tnode_class&>(ncgbas_nothing_record) = ncgbas_head<tcgnothingnode>();
  ncgbas_nothing_record.create_nothing = []() -> tnothingnode* { return new tcgnothingnode(); };
  nothingnode_class = &ncgbas_nothing_record;

  ncgbas_asm_record = tasmnode_class_record;
  static_cast<tnode_class&>(ncgbas_asm_record) = ncgbas_head<tcgasmnode>();
  ncgbas_asm_record.create_asm = [](TAsmList* list) -> tasmnode* { return new tcgasmnode(list); };
  ncgbas_asm_record.create_position_marker = []() -> tasmnode* {
    auto* marker = new tcgasmnode(nullptr);
    marker->flags.include(nf_get_asm_position);
    return marker;
  };
  asmnode_class = &ncgbas_asm_record;

  ncgbas_statement_record = tstatementnode_class_record;
  static_cast<tnode_class&>(ncgbas_statement_record) = ncgbas_head<tcgstatementnode>();
  ncgbas_statement_record.create_statement = [](tnode* statement, tnode* next) -> tstatementnode* {
    return new tcgstatementnode(statement, next);
  };
  statementnode_class = &ncgbas_statement_record;

  ncgbas_block_record = tblocknode_class_record;
  static_cast<tnode_class&>(ncgbas_block_record) = ncgbas_head<tcgblocknode>();
  ncgbas_block_record.create_block = [](tnode* first) -> tblocknode* { return new tcgblocknode(first); };
  blocknode_class = &ncgbas_block_record;

  // The other constructors make their node through create_temp.
  ncgbas_tempcreate_record = ttempcreatenode_class_record;
  static_cast<tnode_class&>(ncgbas_tempcreate_record) = ncgbas_head<tcgtempcreatenode>();
  ncgbas_tempcreate_record.create_temp = [](tdef* type, std::int64_t size, ttemptype temptype,
                                            bool may_be_in_register) -> ttempcreatenode* {
    return new tcgtempcreatenode(type, size, temptype, may_be_in_register);
  };
  tempcreatenode_class = &ncgbas_tempcreate_record;

  ncgbas_tempref_record = ttemprefnode_class_record;
  static_cast<tnode_class&>(ncgbas_tempref_record) = ncgbas_head<tcgtemprefnode>();
  ncgbas_tempref_record.create_temp_ref = [](const ttempcreatenode* creation) -> ttemprefnode* {
    return new tcgtemprefnode(creation);
  };
  temprefnode_class = &ncgbas_tempref_record;

  ncgbas_tempdelete_record = ttempdeletenode_class_record;
  static_cast<tnode_class&>(ncgbas_tempdelete_record) = ncgbas_head<tcgtempdeletenode>();
  ncgbas_tempdelete_record.create_temp_delete = [](const ttempcreatenode* creation) -> ttempdeletenode* {
    return new tcgtempdeletenode(creation);
  };
  tempdeletenode_class = &ncgbas_tempdelete_record;
}

}  // namespace qxc
