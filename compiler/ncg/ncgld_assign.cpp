// The code generation of assignments between every kind of location (with
// the short-string special cases and the reuse of the value's temporary)
// and of array constructors, the array-of-const form included.
#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgld.h"
#include "ncg/pass_2.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
#include "nodes/nutils.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

#if defined(QXC_CPU_I386)
#include "codegen/cg64.h"
#else
#include "codegen/cg128.h"
#endif

namespace qxc {

namespace {

// The flags register, released as soon as the flags have been read.
void ncgld_assign_release_flags(TAsmList* list) {
  current_cg->mark_register_released(list, make_register(R_SPECIALREGISTER, 0, R_SUBNONE));
}

// Whether a location of this size lives in a register pair: 128-bit values
// on the 64-bit compilers, 64-bit values on i386.
// Whether the pair generator stores constants as well as register pairs.
#if defined(QXC_CPU_I386)
constexpr bool ncgld_assign_pairs_hold_constants = true;
#else
constexpr bool ncgld_assign_pairs_hold_constants = false;
#endif

bool ncgld_assign_is_pair_size(TCgSize size) {
#if defined(QXC_CPU_I386)
  return size == OS_64 || size == OS_S64;
#else
  return size == OS_128 || size == OS_S128;
#endif
}

void ncgld_assign_store_pair_to_location(TAsmList* list, const tlocation& source, const tlocation& destination) {
#if defined(QXC_CPU_I386)
  current_cg64->store_register_pair_to_location(list, make_register_pair(source.register_, source.register_high),
                                                destination);
#else
  current_cg128->store_register_pair_to_location(list, source.register128, destination);
#endif
}

void ncgld_assign_load_reference_to_pair(TAsmList* list, const treference& ref, const tlocation& destination) {
#if defined(QXC_CPU_I386)
  current_cg64->load_reference_to_register_pair(
      list, ref, make_register_pair(destination.register_, destination.register_high));
#else
  current_cg128->load_reference_to_register_pair(list, ref, destination.register128);
#endif
}

void ncgld_assign_store_pair_location_to_reference(TAsmList* list, const tlocation& source, const treference& ref) {
#if defined(QXC_CPU_I386)
  current_cg64->store_location_to_reference(list, source, ref);
#else
  current_cg128->store_register_pair_location_to_reference(list, source, ref);
#endif
}

// True when the left side is a reference to a temp that stands for a
// constant value: the value's memory then belongs to the temp.
bool ncgld_assign_left_is_constant_temp(tnode* left) {
  if (left->nodetype != temprefn) return false;
  return get_temp_info_flags(static_cast<ttempbasenode*>(left)).contains(ti_const);
}

// The symbol an exit writes: "self" of a constructor, otherwise the
// function result when the body refers to it.
tsym* ncgld_assign_exit_result_symbol() {
  if (current_procinfo == nullptr || current_procinfo->procdef == nullptr) return nullptr;
  tprocdef* pd = current_procinfo->procdef;
  if (pd->routine_kind == potype_constructor) {
    if (pd->parameter_table == nullptr) return nullptr;
    return static_cast<tsym*>(pd->parameter_table->find_plain(shortstring("self")));
  }
  if (pd->result_def == nullptr || is_void_type(pd->result_def)) return nullptr;
  tsym* result = pd->result_symbol;
  return result != nullptr && result->ref_count > 0 ? result : nullptr;
}

// What the walk over the left side of a reusing assignment needs.
struct ncgld_assign_reuse_walk {
  const treference* left_reference;
  const treference* right_reference;
  tsym* result_symbol;
};

bool ncgld_assign_is_variable_symbol(const tsym* sym) {
  return sym->sym_kind == staticvarsym || sym->sym_kind == localvarsym || sym->sym_kind == paravarsym;
}

foreachnoderesult ncgld_assign_reuse_variable(tloadnode* load, const ncgld_assign_reuse_walk& walk) {
  auto* var = static_cast<tabstractnormalvarsym*>(load->symbol);
  if (var->var_options.contains(vo_is_dll_var) || var->var_options.contains(vo_is_thread_var)) return fen_false;
  if (load->left != nullptr) return fen_false;  // reached through a parent frame
  if (active_flow_control.contains(fc_exit) &&
      (var == walk.result_symbol || var->var_options.contains(vo_is_funcret)))
    return fen_false;
  if (var->local_loc.kind != LOC_REFERENCE || !same_reference(var->local_loc.reference, *walk.left_reference))
    return fen_false;
  if (var->addr_taken || var->different_scope) return fen_false;
  move_variable_to_reference(load, *walk.right_reference);
  return fen_norecurse_true;
}

foreachnoderesult ncgld_assign_reuse_temp(ttempbasenode* temp, const ncgld_assign_reuse_walk& walk) {
  const ttempinfo* info = temp->tempinfo;
  if (info == nullptr || !info->flags.contains(ti_valid) || info->flags.contains(ti_addr_taken) ||
      info->location.kind != LOC_REFERENCE || !same_reference(info->location.reference, *walk.left_reference))
    return fen_false;
  move_temp_to_reference(temp, *walk.right_reference);
  return fen_norecurse_true;
}

// A field or element of a container is the whole container only when it
// is as large; a part of one cannot take over a temporary.
foreachnoderesult ncgld_assign_reuse_part(tnode* node) {
  tnode* container = static_cast<tunarynode*>(node)->left;
  tdef* def = container != nullptr ? container->resultdef : nullptr;
  if (def == nullptr || node->resultdef == nullptr) return fen_norecurse_false;
  const bool plain_container = (def->def_kind == arraydef && !is_special_array_type(def)) ||
                               def->def_kind == recorddef || def->def_kind == stringdef ||
                               def->def_kind == objectdef;
  if (!plain_container) return fen_norecurse_false;
  return node->resultdef->byte_size() == def->byte_size() ? fen_false : fen_norecurse_false;
}

foreachnoderesult ncgld_assign_reuse_step(tnode*& node, void* arg) {
  const auto& walk = *static_cast<const ncgld_assign_reuse_walk*>(arg);
  switch (node->nodetype) {
    case loadn: {
      auto* load = static_cast<tloadnode*>(node);
      if (load->symbol == nullptr || !ncgld_assign_is_variable_symbol(load->symbol)) return fen_false;
      return ncgld_assign_reuse_variable(load, walk);
    }
    case temprefn:
      return ncgld_assign_reuse_temp(static_cast<ttempbasenode*>(node), walk);
    case subscriptn:
    case vecn:
      return ncgld_assign_reuse_part(node);
    case addn:
    case muln:
    case subn:
    case divn:
    case derefn:
    case addrn:
    case calln:
    case notn:
    case inlinen:
    case casen:
    case isn:
    case asn:
      return fen_norecurse_false;
    default:
      if (node->nodetype >= ltn && node->nodetype <= andn) return fen_norecurse_false;
      return fen_false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Reuse of the value's temporary

void move_variable_to_reference(tloadnode* load, const treference& ref) {
  if (load->location.kind != LOC_REFERENCE) report_internal_error(2007020812);
  const treference old = load->location.reference;
  if (!current_tg->reference_is_whole_temp(old)) report_internal_error(2007020813);
  TAsmList* list = current_asmdata->current_list;
  const ttemptype old_type = current_tg->temp_type(old);
  if (old_type == tt_persistent) current_tg->retype_temp(old, tt_normal);
  current_tg->release_temp(list, old);
  load->location.reference = ref;
  current_tg->retype_temp(ref, old_type);
  static_cast<tabstractnormalvarsym*>(load->symbol)->local_loc = load->location;
}

bool tcgassignmentnode::try_reuse_right_temp(TAsmList*, tnode*& left_node, treference& right_ref) {
  if (!current_settings.optimizer_switches.contains(cs_opt_level2)) return false;
  if (left_node->location.kind != LOC_REFERENCE) return false;
  if (active_flow_control.contains(fc_inflowcontrol) || active_flow_control.contains(fc_gotolabel)) return false;
  if (left_node->resultdef == nullptr || left_node->resultdef->needs_managed_init()) return false;

  const treference left_ref = left_node->location.reference;
  if (!current_tg->reference_is_whole_temp(right_ref) || !current_tg->reference_is_whole_temp(left_ref)) return false;
  if (current_tg->temp_size(left_ref) != current_tg->temp_size(right_ref)) return false;
  if (current_tg->temp_type(right_ref) != tt_normal) return false;
  const ttemptype left_type = current_tg->temp_type(left_ref);
  if (left_type != tt_normal && left_type != tt_persistent) return false;

  ncgld_assign_reuse_walk walk{&left_ref, &right_ref, ncgld_assign_exit_result_symbol()};
  if (!walk_node_tree_preorder(left_node, ncgld_assign_reuse_step, &walk)) return false;
  left_node->location.reference = right_ref;
  return true;
}

// ---------------------------------------------------------------------------
// Assignment

namespace {

// Generates both sides in the order the assignment wants; false when one
// of them failed.
bool ncgld_assign_generate_assignment_sides(tassignmentnode* node) {
  tnode* left = node->left;
  tnode* right = node->right;
  const bool right_first = right->expectloc != LOC_JUMP && right->expectloc != LOC_FLAGS &&
                           estimate_tree_cost(right) > estimate_tree_cost(left);
  if (right_first) {
    generate_node_code(right);
    if (code_generation_failed) return false;
    generate_node_code(left);
    return !code_generation_failed;
  }
  generate_node_code(left);
  if (code_generation_failed) return false;
  const bool was_handled = active_flow_control.contains(fc_lefthandled);
  active_flow_control.include(fc_lefthandled);
  generate_node_code(node->right);
  if (!was_handled) active_flow_control.exclude(fc_lefthandled);
  return !code_generation_failed;
}

// A character into a short string: the length byte 1 and the character.
void ncgld_assign_char_to_shortstring(TAsmList* list, tnode* right, const treference& destination) {
  if (node_is_char_constant(right)) {
    // Length and character in one 16-bit store, in the target's byte order.
    const aword ch = static_cast<aword>(static_cast<tordconstnode*>(right)->value.uvalue & 0xFF);
    const aword both = target_system.endian == endian_big ? (ch | 256) : ((ch << 8) | 1);
    current_hlcg->store_constant_to_reference(list, word_type, static_cast<aint>(both),
                                              reference_with_alignment(destination, 1));
    return;
  }
  current_hlcg->store_constant_to_reference(list, char_type, 1, destination);
  treference text = reference_with_alignment(destination, 1);
  text.offset += 1;
  const tlocation& loc = right->location;
  if (is_integer_register_kind(loc.kind)) {
    const TRegister r = current_cg->resize_register(list, loc.register_, OS_8);
    current_hlcg->store_register_to_reference(list, byte_type, byte_type, r, text);
  } else if (is_memory_kind(loc.kind)) {
    current_hlcg->copy_reference_to_reference(list, char_type, char_type, loc.reference, text);
  } else {
    report_internal_error(200205111);
  }
}

// The short-string destinations the first pass leaves to code generation.
void ncgld_assign_to_shortstring(TAsmList* list, tassignmentnode* node) {
  tnode* right = node->right;
  const treference& destination = node->left->location.reference;
  if ((right->nodetype == blockn || right->nodetype == calln) && is_shortstring_type(right->resultdef)) {
    // The value was written into the destination by the right side itself.
    if (!node->flags.contains(nf_assign_done_in_right)) report_internal_error(2015042201);
    return;
  }
  if (right->nodetype == stringconstn && static_cast<tstringconstnode*>(right)->len == 0) {
    treference length = destination;
    current_hlcg->retype_reference(list, tpointerdef::shared_pointer_to(node->left->resultdef),
                                   tpointerdef::shared_pointer_to(char_type), length);
    current_hlcg->store_constant_to_reference(list, char_type, 0, length);
    return;
  }
  if (is_char_type(right->resultdef)) {
    ncgld_assign_char_to_shortstring(list, right, destination);
    return;
  }
  report_internal_error(2002042410);
}

// A Boolean as jumps: the true value (1 for the Pascal Booleans, all ones
// for the others) at the true label, 0 at the false one.
void ncgld_assign_jump(TAsmList* list, tnode* left, const tlocation& source) {
  const aint truth = is_pascal_boolean_type(left->resultdef) ? 1 : -1;
  TAsmLabel* done = nullptr;
  current_asmdata->create_jump_label(done);
  current_hlcg->emit_label(list, source.true_label);
  current_hlcg->load_constant_to_location(list, left->resultdef, truth, left->location);
  current_hlcg->jump_always(list, done);
  current_hlcg->emit_label(list, source.false_label);
  current_hlcg->load_constant_to_location(list, left->resultdef, 0, left->location);
  current_hlcg->emit_label(list, done);
}

void ncgld_assign_flags(TAsmList* list, tnode* left, const tlocation& source) {
  tdef* def = left->resultdef;
  const tlocation& destination = left->location;
  if (!is_pascal_boolean_type(def)) {
    // Every bit set for true: 0 or 1 negated.
    const TRegister r = current_hlcg->new_integer_register(list, def);
    current_hlcg->flags_to_register(list, def, source.resflags, r);
    ncgld_assign_release_flags(list);
    current_hlcg->operation_register_register(list, OP_NEG, def, r, r);
    current_hlcg->store_register_to_location(list, def, def, r, destination);
    return;
  }
  switch (destination.kind) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
      current_hlcg->flags_to_register(list, def, source.resflags, destination.register_);
      ncgld_assign_release_flags(list);
      break;
    case LOC_REFERENCE:
      current_hlcg->flags_to_reference(list, def, source.resflags, destination.reference);
      ncgld_assign_release_flags(list);
      break;
    case LOC_SUBSETREG:
    case LOC_CSUBSETREG:
    case LOC_SUBSETREF: {
      const TRegister r = current_hlcg->new_integer_register(list, def);
      current_hlcg->flags_to_register(list, def, source.resflags, r);
      ncgld_assign_release_flags(list);
      current_hlcg->store_register_to_location(list, def, def, r, destination);
      break;
    }
    default:
      report_internal_error(200203273);
  }
}

// A value of the x87 stack (an extended one, say) reaches a vector register
// through memory, stored as the destination's type.
void ncgld_assign_fpu_to_mm_register(TAsmList* list, tdef* fromdef, TRegister source, tnode* left) {
  tdef* def = left->resultdef;
  treference temp;
  current_tg->allocate_temp_for_type(list, def->byte_size(), def, tt_normal, temp);
  current_hlcg->store_fpu_register_to_reference(list, fromdef, def, source, temp);
  current_hlcg->load_reference_to_mm_register(list, def, def, temp, left->location.register_, scalar_move_shuffle);
  current_tg->release_temp(list, temp);
}

void ncgld_assign_fpu_register(TAsmList* list, tnode* left, tnode* right) {
  if (is_mm_register_kind(left->location.kind) && is_fpu_register_kind(right->location.kind)) {
    ncgld_assign_fpu_to_mm_register(list, right->resultdef, right->location.register_, left);
    return;
  }
  if (is_mm_register_kind(left->location.kind)) {
    tdef* def = right->resultdef;
    current_hlcg->force_location_into_mm_register(list, right->location, def, false);
    current_hlcg->move_mm_register_to_register(list, def, left->resultdef, right->location.register_,
                                               left->location.register_, scalar_move_shuffle);
    return;
  }
  current_hlcg->store_fpu_register_to_location(list, right->resultdef, left->resultdef, right->location.register_,
                                               left->location);
}

void ncgld_assign_mm_register(TAsmList* list, tnode* left, tnode* right) {
  // A vector type moves the whole register, anything else its scalar.
  pmmshuffle shuffle = is_single_or_double_array_type(left->resultdef) ? nullptr : scalar_move_shuffle;
  const TRegister r = right->location.register_;
  tdef* todef = left->resultdef;
  if (todef->def_kind == floatdef && !floats_in_vector_registers(static_cast<tfloatdef*>(todef))) {
    // The vector registers cannot hold the destination's type (extended):
    // the value goes through memory as its own type and the x87 stack
    // widens it.
    tdef* fromdef = right->resultdef;
    treference temp;
    current_tg->allocate_temp_for_type(list, fromdef->byte_size(), fromdef, tt_normal, temp);
    current_hlcg->store_mm_register_to_reference(list, fromdef, fromdef, r, temp, scalar_move_shuffle);
    if (is_memory_kind(left->location.kind))
      current_hlcg->copy_fpu_reference_to_reference(list, fromdef, todef, temp, left->location.reference);
    else if (is_fpu_register_kind(left->location.kind))
      current_hlcg->load_reference_to_fpu_register(list, fromdef, todef, temp, left->location.register_);
    else
      report_internal_error(2009112601);
    current_tg->release_temp(list, temp);
    return;
  }
  if (is_mm_register_kind(left->location.kind))
    current_hlcg->move_mm_register_to_register(list, right->resultdef, left->resultdef, r, left->location.register_,
                                               shuffle);
  else if (is_memory_kind(left->location.kind))
    current_hlcg->store_mm_register_to_reference(list, right->resultdef, left->resultdef, r,
                                                 left->location.reference, shuffle);
  else
    report_internal_error(2009112601);
}

// Memory to memory: the aligned copy when both references and the value's
// type allow accesses of the copy's size (at most 8 bytes), else the
// unaligned one.
void ncgld_assign_copy_memory_block(TAsmList* list, tnode* left, tnode* right) {
  const treference& source = right->location.reference;
  const treference& destination = left->location.reference;
  asizeint n = left->resultdef->byte_size();
  if (n == 0) n = 8;
  const aint a = n < 1 ? 1 : (n > 8 ? 8 : static_cast<aint>(n));
  const auto allows = [a](const treference& ref) {
    return ref.offset % a == 0 && (ref.alignment == 0 || ref.alignment >= a);
  };
  if (allows(source) && allows(destination) && right->resultdef->natural_alignment() >= a)
    current_hlcg->copy_block(list, left->resultdef, source, destination);
  else
    current_hlcg->copy_block_unaligned(list, left->resultdef, source, destination);
}

void ncgld_assign_from_memory(TAsmList* list, tnode* left, tnode* right) {
  const treference& source = right->location.reference;
  const tlocation& destination = left->location;
  tdef* fromdef = right->resultdef;
  tdef* todef = left->resultdef;
  switch (destination.kind) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
      if (ncgld_assign_is_pair_size(destination.size))
        ncgld_assign_load_reference_to_pair(list, source, destination);
      else
        current_hlcg->load_reference_to_register(list, fromdef, todef, source, destination.register_);
      break;
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
      current_hlcg->load_reference_to_fpu_register(list, fromdef, todef, source, destination.register_);
      break;
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER:
      // A floating-point type the vector registers do not hold (extended)
      // is read by the x87 stack, which rounds it to the destination's type.
      if (fromdef->def_kind == floatdef && !floats_in_vector_registers(static_cast<tfloatdef*>(fromdef))) {
        const TRegister r = current_hlcg->new_fpu_register(list, fromdef);
        current_hlcg->load_reference_to_fpu_register(list, fromdef, fromdef, source, r);
        ncgld_assign_fpu_to_mm_register(list, fromdef, r, left);
        break;
      }
      current_hlcg->load_reference_to_mm_register(list, fromdef, todef, source, destination.register_,
                                                  scalar_move_shuffle);
      break;
    case LOC_SUBSETREG:
    case LOC_CSUBSETREG:
      current_hlcg->load_reference_to_register_bitfield(list, fromdef, todef, source, destination.sreg);
      break;
    case LOC_SUBSETREF:
    case LOC_CSUBSETREF:
#if defined(QXC_CPU_I386)
      if (ncgld_assign_is_pair_size(destination.size)) {
        current_cg64->copy_reference_to_subset_reference(list, source, destination.sref);
        break;
      }
#endif
      current_hlcg->load_reference_to_memory_bitfield(list, fromdef, todef, source, destination.sref);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      if (fromdef->def_kind == floatdef && todef->def_kind == floatdef && fromdef->byte_size() != todef->byte_size()) {
        // A converting copy, through whichever registers hold the values.
        if (floats_in_vector_registers(static_cast<tfloatdef*>(fromdef)) &&
            floats_in_vector_registers(static_cast<tfloatdef*>(todef)))
          current_hlcg->copy_reference_to_reference_via_mm(list, fromdef, todef, source, destination.reference,
                                                           scalar_move_shuffle);
        else
          current_hlcg->copy_fpu_reference_to_reference(list, fromdef, todef, source, destination.reference);
      } else {
        ncgld_assign_copy_memory_block(list, left, right);
      }
      break;
    default:
      report_internal_error(200203284);
  }
}

// The copy, chosen by where the value is.
void ncgld_assign_value(TAsmList* list, tnode* left, tnode* right) {
  tlocation& source = right->location;
  switch (source.kind) {
    case LOC_CONSTANT:
#if defined(QXC_CPU_I386)
      // A 64-bit constant takes both halves, which a constant of the
      // machine word's size cannot carry; so does a bit-packed field of a
      // 64-bit type.
      if (ncgld_assign_is_pair_size(left->location.size)) {
        current_cg64->load_constant_to_location(list, source.value, left->location);
        break;
      }
#endif
      current_hlcg->load_constant_to_location(list, left->resultdef, static_cast<aint>(source.value), left->location);
      break;
    case LOC_JUMP:
      ncgld_assign_jump(list, left, source);
      break;
    case LOC_FLAGS:
      ncgld_assign_flags(list, left, source);
      break;
    case LOC_REGISTER:
    case LOC_CREGISTER:
      if (ncgld_assign_is_pair_size(left->location.size))
        ncgld_assign_store_pair_to_location(list, source, left->location);
      else
        current_hlcg->store_register_to_location(list, right->resultdef, left->resultdef, source.register_,
                                                 left->location);
      break;
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
      ncgld_assign_fpu_register(list, left, right);
      break;
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER:
      ncgld_assign_mm_register(list, left, right);
      break;
#if defined(QXC_CPU_I386)
    case LOC_MMXREGISTER:
    case LOC_CMMXREGISTER:
      // An MMX result (an operator on an 8-byte array) is stored whole.
      if (!is_memory_kind(left->location.kind)) report_internal_error(2009112601);
      current_cg->store_mm_register_to_reference(list, OS_M64, OS_M64, source.register_, left->location.reference,
                                                 nullptr);
      break;
#endif
    case LOC_SUBSETREG:
    case LOC_CSUBSETREG:
      current_hlcg->store_register_bitfield_to_location(list, right->resultdef, left->resultdef, source.sreg,
                                                        left->location);
      break;
    case LOC_SUBSETREF:
    case LOC_CSUBSETREF:
#if defined(QXC_CPU_I386)
      // A field of a 64-bit type goes through a register pair.
      if (ncgld_assign_is_pair_size(source.size)) {
        tlocation pair;
        clear_location(pair, LOC_REGISTER, source.size);
        pair.register_ = current_cg->new_integer_register(list, OS_32);
        pair.register_high = current_cg->new_integer_register(list, OS_32);
        current_cg64->load_location_to_register_pair(list, source,
                                                     make_register_pair(pair.register_, pair.register_high));
        ncgld_assign_store_pair_to_location(list, pair, left->location);
        break;
      }
#endif
      current_hlcg->store_memory_bitfield_to_location(list, right->resultdef, left->resultdef, source.sref,
                                                      left->location);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      ncgld_assign_from_memory(list, left, right);
      break;
    default:
      break;  // nothing to copy
  }
}

}  // namespace

void tcgassignmentnode::generate_code() {
  clear_location(location, LOC_VOID, OS_NO);
  TAsmList* list = current_asmdata->current_list;
  if (!ncgld_assign_generate_assignment_sides(this)) return;

  // The value's temporary is freed at the end, unless the destination now
  // lives in it or belongs to a temp that stands for a constant.
  bool release_right = !ncgld_assign_left_is_constant_temp(left);
  if (is_shortstring_type(left->resultdef)) {
    ncgld_assign_to_shortstring(list, this);
  } else if (right->location.kind == LOC_REFERENCE && try_reuse_right_temp(list, left, right->location.reference)) {
    release_right = false;
  } else {
    current_hlcg->give_register_variable_new_register(list, left, false);
    current_hlcg->give_register_variable_new_register(list, right, true);
    ncgld_assign_value(list, left, right);
  }
  if (release_right) release_location_temp(list, right->location);
}

// ---------------------------------------------------------------------------
// Array constructor

namespace {

// How an element of an array of const is passed: its tag, the field of the
// element record, and whether the field holds the element's address.
struct ncgld_assign_vararg_kind {
  std::int32_t tag;
  const char* field;
  bool by_address;
};

// The element kinds of an array of const; a kind without a tag is an
// internal error.
ncgld_assign_vararg_kind ncgld_assign_vararg_kind_of(tdef* def) {
  switch (def->def_kind) {
    case enumdef:
      return {0, "VINTEGER", false};
    case orddef:
      switch (static_cast<torddef*>(def)->ord_kind) {
        case s64bit: return {16, "VINT64", true};
        case u64bit: return {17, "VQWORD", true};
        case scurrency: return {12, "VCURRENCY", true};
        case uchar: return {2, "VINTEGER", false};
        case uwidechar: return {9, "VINTEGER", false};
        default:
          if (is_boolean_type(def)) return {1, "VINTEGER", false};
          if (is_integer_type(def)) return {0, "VINTEGER", false};
          break;
      }
      break;
    case floatdef:
      if (is_currency_type(def)) return {12, "VCURRENCY", true};
      return {3, "VEXTENDED", true};
    case stringdef:
      switch (static_cast<tstringdef*>(def)->string_kind) {
        case st_shortstring: return {4, "VSTRING", true};
        case st_ansistring: return {11, "VANSISTRING", false};
        case st_widestring: return {15, "VWIDESTRING", false};
        case st_unicodestring: return {18, "VUNICODESTRING", false};
        default: break;
      }
      break;
    case pointerdef:
      if (is_pointer_to_char_type(def)) return {6, "VPCHAR", false};
      if (is_pointer_to_widechar_type(def)) return {10, "VPWIDECHAR", false};
      return {5, "VPOINTER", false};
    case procvardef:
      return {5, "VPOINTER", false};
    case objectdef:
      if (is_class_type(def)) return {7, "VOBJECT", false};
      if (is_interface_type(def)) return {14, "VINTERFACE", false};
      report_internal_error(200505171);
    case classrefdef:
      return {8, "VCLASS", false};
    case variantdef:
      return {13, "VVARIANT", true};
    default:
      break;
  }
  report_internal_error(14357);
}

// Whether the element's temporary may go once it is stored: the string
// kinds and the ones passed by address must stay until the call.
bool ncgld_assign_vararg_frees_temp(const ncgld_assign_vararg_kind& kind) {
  if (kind.by_address) return false;
  return kind.tag != 11 && kind.tag != 15 && kind.tag != 18;
}

tfieldvarsym* ncgld_assign_record_field(tdef* record_def, const char* name, std::int32_t missing_error) {
  if (record_def == nullptr || record_def->def_kind != recorddef) report_internal_error(missing_error);
  tsym* field = lookup_structure_member(record_def, shortstring(name));
  if (field == nullptr || field->sym_kind != fieldvarsym) report_internal_error(missing_error);
  return static_cast<tfieldvarsym*>(field);
}

// One element of an array of const: its value or address in the field of
// its kind, and the kind's tag.
void ncgld_assign_store_vararg_element(TAsmList* list, tnode* element, tdef* recorddef, tfieldvarsym* vtype,
                                const treference& ref) {
  const ncgld_assign_vararg_kind kind = ncgld_assign_vararg_kind_of(element->resultdef);
  tfieldvarsym* field = ncgld_assign_record_field(recorddef, kind.field, 2015102901);
  treference field_ref = ref;
  current_hlcg->point_reference_at_field(list, recorddef, field, field_ref);
  if (kind.by_address) {
    current_hlcg->force_location_into_memory(list, element->location, element->resultdef);
    tdef* pointer = tpointerdef::shared_pointer_to(element->resultdef);
    const TRegister r = current_hlcg->new_address_register(list, pointer);
    current_hlcg->load_address_to_register(list, element->resultdef, pointer, element->location.reference, r);
    current_hlcg->store_register_to_reference(list, pointer, field->var_def, r, field_ref);
  } else {
    current_hlcg->store_location_to_reference(list, element->resultdef, field->var_def, element->location,
                                              field_ref);
  }
  treference tag_ref = ref;
  current_hlcg->point_reference_at_field(list, recorddef, vtype, tag_ref);
  current_hlcg->store_constant_to_reference(list, vtype->var_def, kind.tag, tag_ref);
  if (ncgld_assign_vararg_frees_temp(kind)) release_location_temp(list, element->location);
}

// One element of a plain array, stored where it belongs.
void ncgld_assign_store_array_element(TAsmList* list, tnode* element, tdef* element_def, const treference& ref) {
  const tlocation& loc = element->location;
  switch (loc.kind) {
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
      current_hlcg->store_fpu_register_to_reference(list, element->resultdef, element_def, loc.register_, ref);
      break;
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER:
      current_hlcg->store_mm_register_to_reference(list, element->resultdef, element_def, loc.register_, ref,
                                                   scalar_move_shuffle);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      if (is_shortstring_type(element_def))
        current_hlcg->assign_short_string(list, loc.reference, ref, element_def);
      else
        current_hlcg->copy_block(list, element_def, loc.reference, ref);
      break;
    default:
      // A value of two registers' width goes to the pair generator, and on
      // i386 so does a 64-bit constant: the 32-bit store wrote its low half
      // only and left the high half as the temporary held it.
      if ((is_integer_register_kind(loc.kind) || (ncgld_assign_pairs_hold_constants && loc.kind == LOC_CONSTANT)) &&
          ncgld_assign_is_pair_size(loc.size))
        ncgld_assign_store_pair_location_to_reference(list, loc, ref);
      else
        current_hlcg->store_location_to_reference(list, element->resultdef, element_def, loc, ref);
      break;
  }
}

}  // namespace

void tcgarrayconstructornode::advance_element_hook(treference&) {}

void tcgarrayconstructornode::advance_element_offset(treference& ref, asizeint elesize) {
  ref.offset = wrap_add(ref.offset, static_cast<aint>(elesize));
  ref.alignment =
      static_cast<std::uint8_t>(largest_dividing_alignment(ref.alignment, static_cast<std::int32_t>(elesize)));
}

void tcgarrayconstructornode::generate_code() {
  TAsmList* list = current_asmdata->current_list;
  // The first pass types every constructor as an array.
  if (resultdef == nullptr || resultdef->def_kind != arraydef) report_internal_error(2027010500);
  auto* arraydef_ = static_cast<tarraydef*>(resultdef);
  if (is_bitpacked_array_type(arraydef_)) report_internal_error(200608042);
  tdef* element_def = arraydef_->element_def;
  const bool vararg = (flags.contains(nf_forcevaria) || is_variant_array_type(arraydef_)) &&
                      target_system.system != system_jvm_java32 && target_system.system != system_jvm_android32;
  tfieldvarsym* vtype = vararg ? ncgld_assign_record_field(element_def, "VTYPE", 2015102901) : nullptr;

  const asizeint element_size = arraydef_->element_byte_size();
  clear_reference_location(location, LOC_CREFERENCE, OS_NO, 1, tvolatilityset());
  current_tg->allocate_temp_for_type(list, element_size * (arraydef_->high_range + 1), arraydef_, tt_normal,
                                     location.reference);
  treference ref = location.reference;
  advance_element_hook(ref);

  const bool frees_plain_elements = !arraydef_->needs_managed_init();
  for (auto* hp = this; hp != nullptr; hp = static_cast<tcgarrayconstructornode*>(hp->right)) {
    tnode* element = hp->left;
    if (element == nullptr) continue;
    generate_node_code(element);
    if (code_generation_failed) return;
    if ((element->location.kind == LOC_JUMP) != (element->expectloc == LOC_JUMP)) report_internal_error(2007103101);
    if (element->location.kind == LOC_JUMP || element->location.kind == LOC_FLAGS)
      current_hlcg->force_location_into_register(list, element->location, element->resultdef, element->resultdef,
                                                 false);
    if (vararg) {
      ncgld_assign_store_vararg_element(list, element, element_def, vtype, ref);
    } else {
      ncgld_assign_store_array_element(list, element, element_def, ref);
      if (frees_plain_elements) release_location_temp(list, element->location);
    }
    advance_element_offset(ref, element_size);
  }
}

}  // namespace qxc
