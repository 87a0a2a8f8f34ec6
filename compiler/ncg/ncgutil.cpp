// Code-generation utilities for locations and parameters, and the routines
// the type-aware code generator's bridge reaches through its hooks.
#include "ncg/ncgutil.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cg128.h"
#if defined(QXC_CPU_I386)
#include "codegen/cg64.h"
#endif
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/parabase.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "ncg/pass_2.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// OS_F128 does not count here, so code that also keeps a 128-bit float in two integer registers
// has to test for that size separately.
bool ncgutil_is_128bit(TCgSize size) { return size == OS_128 || size == OS_S128; }

// A value that lives in two integer registers, low register first: the
// 128-bit integers, and on the 32-bit processor the 64-bit ones too.
bool ncgutil_in_register_pair(TCgSize size) {
#if defined(QXC_CPU_I386)
  if (size == OS_64 || size == OS_S64) return true;
#endif
  return ncgutil_is_128bit(size);
}

// The size of either register of such a pair.
#if defined(QXC_CPU_I386)
constexpr TCgSize ncgutil_pair_half_size = OS_32;
#else
constexpr TCgSize ncgutil_pair_half_size = OS_64;
#endif

// Physical integer registers are numbered below 33, floating-point and
// vector registers below 32.
bool ncgutil_is_physical(TRegister r, std::uint32_t limit) { return superregister_of(r) < limit; }

// A register numbered at or above the limit is left alone: with limit 33, number 32 is released
// and number 33 is not. Callers can therefore pass either sort without checking first.
void ncgutil_release_if_physical(TAsmList* list, TRegister r, std::uint32_t limit) {
  if (ncgutil_is_physical(r, limit)) current_cg->release_cpu_register(list, r);
}

}  // namespace

// Gives back what the location occupies but leaves its fields as they are, so the caller must not
// read the value through it afterwards. Kinds without a case, such as LOC_JUMP, LOC_FLAGS or the
// subset kinds, end in an internal error.
void release_location_registers(TAsmList* list, const tlocation& loc) {
  switch (loc.kind) {
    case LOC_VOID:
      break;
    case LOC_REGISTER:
    case LOC_CREGISTER:
      // For a pair the register numbers are in register128 and each half is tested on its own, so
      // one half may be released while the other is skipped.
      if (ncgutil_in_register_pair(loc.size)) {
        ncgutil_release_if_physical(list, loc.register128.reglo, 33);
        ncgutil_release_if_physical(list, loc.register128.reghi, 33);
      } else {
        ncgutil_release_if_physical(list, loc.register_, 33);
      }
      break;
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER:
      ncgutil_release_if_physical(list, loc.register_, 32);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      // Memory is handed back only when outgoing parameters have a fixed area; otherwise a memory
      // location passes through here unchanged.
      if (paramanager->has_fixed_outgoing_area()) release_location_temp(list, loc);
      break;
    default:
      report_internal_error(2004110211);
  }
}

// Swaps the operands so that the more demanding one comes first, measured by floating-point
// registers and then by tree cost. The location code that follows relies on nothing but the node's
// own operand order, so this has to run before the operands are generated.
void order_binary_operands(tbinarynode* node) {
  if ((node->nodetype == orn || node->nodetype == andn) && node->left->resultdef != nullptr &&
      is_boolean_type(node->left->resultdef)) {
    // Boolean and/or evaluate left to right (short-circuit order).
    if (node->flags.contains(nf_swapped)) report_internal_error(200709253);
    return;
  }
  const std::int32_t need_left = estimate_fpu_register_need(node->left);
  const std::int32_t need_right = estimate_fpu_register_need(node->right);
  const std::int32_t cost_left = estimate_tree_cost(node->left);
  const std::int32_t cost_right = estimate_tree_cost(node->right);
  // With needs of 1 left and 2 right the operands are swapped. With 0 left and 2 right neither
  // condition holds and the order stays, whatever the costs are.
  if (need_right > need_left && need_left > 0) {
    node->swap_operands();
  } else if ((need_right == need_left || need_right == 0) && cost_right > cost_left) {
    node->swap_operands();
  }
}

// Turns a node's Boolean value into jumps to the two labels and then rewrites its location as a
// jump location. Unless the node is a constant, its code must already have been generated, because
// the location kind selects the instructions. A node marked with nf_error produces nothing and
// keeps its location.
void branch_on_boolean_location(TAsmList* list, tnode* node, TAsmLabel* true_label, TAsmLabel* false_label) {
  if (node->flags.contains(nf_error)) return;
  // The position is switched to the node while its jumps are emitted and put back at the end, so
  // the caller's following code keeps its own position.
  const tfileposinfo saved_position = current_file_position;
  current_file_position = node->pos;
  if (node->resultdef == nullptr || !is_boolean_type(node->resultdef)) report_internal_error(200112305);
  tlocation& loc = node->location;
  // Constants are handled before the location kind is looked at: one unconditional jump is enough,
  // and the other label gets no jump from here.
  if (node_is_boolean_constant(node)) {
    const bool value = static_cast<tordconstnode*>(node)->value.uvalue != 0;
    current_cg->jump_always(list, value ? true_label : false_label);
  } else {
    switch (loc.kind) {
      case LOC_JUMP:
        // The node's code already jumps to labels of its own. Where such a label is the wanted one
        // nothing is emitted; where it differs, it is placed here and followed by a jump onwards.
        // If only the false labels differ, a single label and a single jump result.
        if (loc.true_label != true_label) {
          current_cg->emit_label(list, loc.true_label);
          current_cg->jump_always(list, true_label);
        }
        if (loc.false_label != false_label) {
          current_cg->emit_label(list, loc.false_label);
          current_cg->jump_always(list, false_label);
        }
        break;
      case LOC_FLAGS:
        current_hlcg->jump_on_flags(list, loc.resflags, true_label);
        // The flags are marked as released only after the conditional jump, since that jump is
        // what reads them.
        current_cg->mark_register_released(list, make_register(R_SPECIALREGISTER, 0, R_SUBNONE));
        current_cg->jump_always(list, false_label);
        break;
      case LOC_REGISTER:
      case LOC_CREGISTER:
      case LOC_REFERENCE:
      case LOC_CREFERENCE:
#if defined(QXC_CPU_I386)
        if (loc.size == OS_64 || loc.size == OS_S64) {
          // A 64-bit Boolean in a register pair or in memory is true when
          // either half is not 0.
          tregister64 pair = make_register_pair(loc.register_, loc.register_high);
          if (loc.kind == LOC_REFERENCE || loc.kind == LOC_CREFERENCE) {
            pair.reglo = current_cg->new_integer_register(list, OS_32);
            pair.reghi = current_cg->new_integer_register(list, OS_32);
            current_cg64->load_reference_to_register_pair(list, loc.reference, pair);
            current_tg->free_if_normal_temp(list, loc.reference);
          }
          // One OR and one comparison cover both halves: low 0 and high 1 give 1, so the jump to
          // true_label is taken, where testing the low half alone would miss it. The result goes
          // to a new register, so the halves keep their values.
          const TRegister value = current_cg->new_integer_register(list, OS_32);
          current_cg->operation_register_register_to_register(list, OP_OR, OS_32, pair.reglo, pair.reghi, value);
          current_cg->compare_constant_register_and_branch(list, OS_32, OC_NE, 0, value, true_label);
          current_cg->jump_always(list, false_label);
          break;
        }
#endif
        if (ncgutil_is_128bit(loc.size)) {
          // This has to be a copy, because the location is cleared further down while its
          // registers are still part of the emitted code.
          tregister128 pair = loc.register128;
          if (loc.kind == LOC_REFERENCE || loc.kind == LOC_CREFERENCE) {
            pair.reglo = current_cg->new_integer_register(list, OS_64);
            pair.reghi = current_cg->new_integer_register(list, OS_64);
#if !defined(QXC_CPU_I386)
            current_cg128->load_reference_to_register_pair(list, loc.reference, pair);
#else
            report_internal_error(2026123080);  // no 128-bit values in memory here
#endif
            current_tg->free_if_normal_temp(list, loc.reference);
          }
          const TRegister value = current_cg->new_integer_register(list, OS_64);
          current_cg->operation_register_register_to_register(list, OP_OR, OS_64, pair.reglo, pair.reghi, value);
          // From here the location describes the single 64-bit OR result instead of the pair. The
          // size passed to the comparison has to match that, hence OS_64.
          clear_location(loc, LOC_REGISTER, OS_64);
          loc.register_ = value;
          current_cg->compare_constant_register_and_branch(list, OS_64, OC_NE, 0, value, true_label);
        } else {
          current_hlcg->compare_constant_location_and_branch(list, node->resultdef, OC_NE, 0, loc, true_label);
        }
        // Shared by the 128-bit and the ordinary path. The i386 pair path above leaves the switch
        // early and therefore emits its own jump.
        current_cg->jump_always(list, false_label);
        break;
      case LOC_SUBSETREG:
      case LOC_CSUBSETREG: {
        TRegister value;
        TCgSize size;
        // A single bit is masked where it stands, without shifting it down: start_bit 5 gives the
        // mask 32, the result is 0 or 32, and comparing with 0 is enough. The register holding the
        // other bits is not changed, because the result goes to a new one.
        if (loc.sreg.bit_length == 1) {
          size = loc.sreg.subset_size;
          value = current_cg->new_integer_register(list, size);
          current_cg->operation_constant_register_to_register(list, OP_AND, size, aint(1) << loc.sreg.start_bit,
                                                              loc.sreg.subset_register, value);
        } else {
          // A wider field is first extracted into a full 64-bit register, so that neighbouring
          // bits cannot make the comparison come out true.
          size = OS_64;
          value = current_cg->new_integer_register(list, OS_64);
          current_hlcg->load_location_to_register(list, node->resultdef, qword_type, loc, value);
        }
        current_cg->compare_constant_register_and_branch(list, size, OC_NE, 0, value, true_label);
        current_cg->jump_always(list, false_label);
        break;
      }
      case LOC_SUBSETREF:
      case LOC_CSUBSETREF: {
        const TRegister value = current_cg->new_integer_register(list, OS_64);
        // The short form needs the bit position as a constant, so a position held in an index
        // register takes the general load instead. It also loads just one byte, so start_bit must
        // be between 0 and 7.
        if (loc.sref.bit_length == 1 && loc.sref.bit_index_register == 0) {
          // On a big-endian target bits are counted from the top of the byte: start_bit 2 becomes
          // shift 5 and mask 32, where a little-endian target uses shift 2 and mask 4.
          const int shift = target_system.endian == endian_big ? 7 - loc.sref.start_bit : loc.sref.start_bit;
          current_hlcg->load_reference_to_register(list, byte_type, qword_type, loc.sref.ref, value);
          current_cg->operation_constant_register(list, OP_AND, OS_64, aint(1) << shift, value);
        } else {
          current_hlcg->load_location_to_register(list, node->resultdef, qword_type, loc, value);
        }
        current_cg->compare_constant_register_and_branch(list, OS_64, OC_NE, 0, value, true_label);
        current_cg->jump_always(list, false_label);
        break;
      }
      default: {
        // The node tree is printed before the internal error is raised, so that the unexpected
        // location kind can be traced to its expression.
        std::string text;
        dump_child_or_nil(text, node);
        std::fputs(text.c_str(), stdout);
        report_internal_error(200308241);
      }
    }
  }
  // Every path that gets this far ends with the caller's labels in the location. Calling again for
  // a non-constant node with the same two labels therefore reaches the LOC_JUMP case and emits
  // nothing.
  make_jump_location(loc, true_label, false_label);
  current_file_position = saved_position;
}

// Subtracts in place only when the register is the location's own to change. A value of 0 returns
// before the kind is checked, so then even a memory location is accepted and a LOC_CREGISTER stays
// what it is.
void subtract_constant_from_register_location(TAsmList* list, tdef* def, tlocation& loc, aint value) {
  if (value == 0) return;
  if (loc.kind == LOC_REGISTER) {
    current_hlcg->operation_constant_register(list, OP_SUB, def, value, loc.register_);
  } else if (loc.kind == LOC_CREGISTER) {
    // A LOC_CREGISTER may belong to a variable, so the difference goes to a new register:
    // subtracting 3 from a register holding 10 leaves the 10 there and puts 7 in the new one. The
    // location then turns into LOC_REGISTER, which later code may modify.
    const TRegister result = current_hlcg->new_register_matching_def(list, def);
    current_hlcg->operation_constant_register_to_register(list, OP_SUB, def, value, loc.register_, result);
    loc.kind = LOC_REGISTER;
    loc.register_ = result;
  } else {
    report_internal_error(2007091502);
  }
}

// Afterwards the value is in a vector register. With allow_constant a LOC_CMMREGISTER is accepted
// as it is; without it the value is copied, so that the caller can overwrite the register without
// touching a variable.
void force_location_into_vector_register(TAsmList* list, tlocation& loc, bool allow_constant) {
  if (loc.kind == LOC_MMREGISTER || (loc.kind == LOC_CMMREGISTER && allow_constant)) return;
  const TRegister r = current_cg->new_mm_register(list, OS_M128);
  current_cg->load_location_to_mm_register(list, loc.size, loc, r, nullptr);
  // The order matters: the value is loaded before its temporary is given up, and the location is
  // cleared last because both earlier calls still read it.
  release_location_temp(list, loc);
  clear_location(loc, LOC_MMREGISTER, OS_M128);
  loc.register_ = r;
}

// Picks the register class from the type and the float settings, then sets kind, size and
// registers together. No value is loaded; the registers have to be written before they are read.
// With constant the kinds for variables are used, which other routines here do not modify in
// place.
void allocate_register_location(TAsmList* list, tlocation& loc, tdef* def, bool constant) {
  const TCgSize size = tcgsize_of_type(def);
  if (!is_float_type(def) || current_settings.module_switches.contains(cs_fp_emulation)) {
    clear_location(loc, constant ? LOC_CREGISTER : LOC_REGISTER, size);
    // A 128-bit float gets here when cs_fp_emulation is set, and then it is held in two integer
    // registers like a 128-bit integer.
    if (ncgutil_in_register_pair(size) || size == OS_F128) {
      loc.register128.reglo = current_cg->new_integer_register(list, ncgutil_pair_half_size);
      loc.register128.reghi = current_cg->new_integer_register(list, ncgutil_pair_half_size);
    } else {
      loc.register_ = current_hlcg->new_register_matching_def(list, def);
    }
  } else if (floats_in_vector_registers()) {
    clear_location(loc, constant ? LOC_CMMREGISTER : LOC_MMREGISTER, size);
    loc.register_ = current_cg->new_mm_register(list, size);
  } else {
    clear_location(loc, constant ? LOC_CFPUREGISTER : LOC_FPUREGISTER, size);
    loc.register_ = current_cg->new_fpu_register(list, size);
  }
}

// Unlike allocate_register_location this chooses neither kind nor size: both must already be in
// the location, and only the register fields are filled in. Any kind other than the three variable
// kinds is left untouched without an error.
void allocate_variable_registers(TAsmList* list, tlocation& loc, tdef* def) {
  switch (loc.kind) {
    case LOC_CREGISTER:
      if (ncgutil_in_register_pair(loc.size)) {
        loc.register128.reglo = current_cg->new_integer_register(list, ncgutil_pair_half_size);
        loc.register128.reghi = current_cg->new_integer_register(list, ncgutil_pair_half_size);
      } else if (register_type_for_def(def) == R_ADDRESSREGISTER) {
        loc.register_ = current_cg->new_address_register(list, loc.size);
      } else {
        loc.register_ = current_cg->new_integer_register(list, loc.size);
      }
      break;
    case LOC_CFPUREGISTER:
      loc.register_ = current_cg->new_fpu_register(list, loc.size);
      break;
    case LOC_CMMREGISTER:
      loc.register_ = current_cg->new_mm_register(list, loc.size);
      break;
    default:
      break;
  }
}

// Records in the instruction list which register or pair holds the variable. With allocate the
// registers are chosen first; without it the location must already have them.
void announce_register_variable(TAsmList* list, tabstractnormalvarsym* variable, bool allocate) {
  tlocation& loc = variable->initial_loc;
  if (allocate) {
    tdef* def = variable->var_def;
    if (variable->sym_kind == paravarsym) {
      const TCGPara* callee = static_cast<tparavarsym*>(variable)->callee_loc;
      // A parameter may have a different type in the callee's location than in its declaration.
      // That type then decides, for instance, between an address register and an integer register.
      if (callee != nullptr && callee->def != nullptr) def = callee->def;
    }
    allocate_variable_registers(list, loc, def);
  }
  const bool pair = loc.kind == LOC_CREGISTER && ncgutil_in_register_pair(loc.size);
  // Both halves of a pair are marked, since each is a register of its own. Without a current
  // procedure nothing is marked.
  if (current_procinfo != nullptr && current_procinfo->flags.contains(pi_has_label)) {
    current_cg->mark_register_synchronised(list, pair ? loc.register128.reglo : loc.register_);
    if (pair) current_cg->mark_register_synchronised(list, loc.register128.reghi);
  }
  if (pair)
    list->append_item(tai_varloc::create_for_register_pair(variable, loc.register128.reglo, loc.register128.reghi));
  else
    list->append_item(tai_varloc::create_for_register(variable, loc.register_));
}

namespace {

// The bounds match the limits 33 and 32 used for locations, written as the highest number allowed.
// Parts in memory give false, so the release and reserve routines below do nothing for them.
bool ncgutil_part_has_physical_register(const TCGParaLocation& part) {
  if (part.loc == LOC_REGISTER) return superregister_of(part.register_) <= 32;
  if (part.loc == LOC_FPUREGISTER || part.loc == LOC_MMREGISTER) return superregister_of(part.register_) <= 31;
  return false;
}

}  // namespace

// Once this has run, the allocator may hand the register out again. Callers must therefore either
// have read the part already or be sure that nothing else is written to the register before it is
// read.
void release_parameter_part_register(TAsmList* list, const TCGParaLocation& part) {
  if (ncgutil_part_has_physical_register(part)) current_cg->release_cpu_register(list, part.register_);
}

void reserve_parameter_part_register(TAsmList* list, const TCGParaLocation& part) {
  if (ncgutil_part_has_physical_register(part)) current_cg->reserve_cpu_register(list, part.register_);
}


namespace {

std::uint8_t ncgutil_alignment_at(std::int8_t alignment, std::int64_t offset) {
  // An alignment of 0 or below counts as 1, which also keeps the remainder below from dividing by
  // zero. Halving then goes on until the offset is a multiple: alignment 8 at offset 4 gives 4, at
  // offset 6 gives 2, and at offset 0 stays 8. It stops at 1 at the latest.
  std::int64_t a = alignment > 0 ? alignment : 1;
  while (offset % a != 0) a /= 2;
  return static_cast<std::uint8_t>(a);
}

// Fresh registers for a destination of any register kind.
void ncgutil_allocate_destination(TAsmList* list, tlocation& destination, tdef* def) {
  // Kind and size must be set beforehand; old register numbers are overwritten. Every kind without
  // a case of its own gets a vector register, so this must be called for register destinations
  // only.
  switch (destination.kind) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
      if (ncgutil_in_register_pair(destination.size) || destination.size == OS_F128) {
        destination.register128.reglo = current_cg->new_integer_register(list, ncgutil_pair_half_size);
        destination.register128.reghi = current_cg->new_integer_register(list, ncgutil_pair_half_size);
      } else if (register_type_for_def(def) == R_ADDRESSREGISTER) {
        destination.register_ = current_cg->new_address_register(list, destination.size);
      } else {
        destination.register_ = current_cg->new_integer_register(list, destination.size);
      }
      break;
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
      destination.register_ = current_cg->new_fpu_register(list, destination.size);
      break;
    default:
      destination.register_ = current_cg->new_mm_register(list, destination.size);
      break;
  }
}

// Unlike ncgutil_is_128bit this includes OS_F128, because a float of that size can arrive in
// integer registers too.
bool ncgutil_is_128bit_parameter(TCgSize size) { return size == OS_128 || size == OS_S128 || size == OS_F128; }

// A value that arrived in four 32-bit parts, lowest first: two parts into
// one 64-bit register.
void ncgutil_join_32bit_parts(TAsmList* list, const TCGParaLocation& low, const TCGParaLocation* high,
                              std::int32_t missing, TRegister r, std::uint8_t alignment) {
  // The number in missing is the internal error to report when the value ends too early, which
  // tells the caller's two uses apart.
  if (high == nullptr) report_internal_error(missing);
  const TRegister scratch = current_cg->new_integer_register(list, OS_64);
  current_cg->load_parameter_part_to_register(list, OS_64, low, scratch, alignment);
  current_cg->load_parameter_part_to_register(list, OS_64, *high, r, alignment);
  // The high part moves up by 32 bits and the low part is merged in: low 0x11111111 and high
  // 0x22222222 give 0x2222222211111111. The OR needs the upper half of scratch to be 0, which is
  // why the low part is loaded as a full 64-bit value.
  current_cg->operation_constant_register(list, OP_SHL, OS_64, 32, r);
  current_cg->operation_register_register(list, OP_OR, OS_64, scratch, r);
}

// Handles floats, method pointers and records of 128 bits, arriving as two 8-byte parts, as four
// 4-byte parts or in memory. The size of the first part alone tells the two register forms apart.
// Destination registers are allocated here, so the caller supplies only kind and size.
void ncgutil_load_128bit_parameter(TAsmList* list, tdef* def, const TCGPara& parameter, tlocation& destination) {
  const TCGParaLocation& first = *parameter.first_part;
  const std::uint8_t alignment = ncgutil_alignment_at(parameter.alignment, 0);
  switch (first.loc) {
    case LOC_REGISTER:
    case LOC_MMREGISTER: {
      const TCGParaLocation* second = first.next;
      if (second == nullptr) report_internal_error(200410104);
      const int part_bytes = tcgsize_byte_size[first.size];
      if (part_bytes == 8) {
        ncgutil_allocate_destination(list, destination, def);
        // The parts come in memory order, so on a big-endian target the first one is the high
        // half.
        const bool big = target_system.endian == endian_big;
        current_cg->load_parameter_part_to_register(
            list, OS_64, first, big ? destination.register128.reghi : destination.register128.reglo, alignment);
        current_cg->load_parameter_part_to_register(
            list, OS_64, *second, big ? destination.register128.reglo : destination.register128.reghi, alignment);
      } else if (part_bytes == 4) {
        if (target_system.endian == endian_big) report_internal_error(2018101702);
        ncgutil_allocate_destination(list, destination, def);
        // Parts one and two make up the low register, parts three and four the high one. Each
        // missing part has its own error number.
        ncgutil_join_32bit_parts(list, first, second, 2018101703, destination.register128.reglo, alignment);
        const TCGParaLocation* third = second->next;
        if (third == nullptr) report_internal_error(2018101704);
        ncgutil_join_32bit_parts(list, *third, third->next, 2018101705, destination.register128.reghi, alignment);
      } else {
        report_internal_error(2018101701);
      }
      break;
    }
    case LOC_REFERENCE: {
      ncgutil_allocate_destination(list, destination, def);
      treference ref;
      make_base_reference(ref, first.reference.base, static_cast<std::int32_t>(first.reference.offset),
                          no_temp_position, alignment, tvolatilityset());
#if !defined(QXC_CPU_I386)
      current_cg128->load_reference_to_register_pair(list, ref, destination.register128);
#else
      report_internal_error(2026123081);  // no 128-bit values in memory here
#endif
      release_parameter_part_register(list, first);
      break;
    }
    default:
      report_internal_error(2012090607);
  }
}

#if defined(QXC_CPU_I386)
// A 64-bit integer into a register pair: two 32-bit parts half by half, low
// part first; a value in one memory part in one pair load; any other shape
// through a temporary.
void ncgutil_load_parameter_to_register_pair(TAsmList* list, tdef* def, const TCGPara& parameter,
                                             tlocation& destination) {
  const TCGParaLocation& first = *parameter.first_part;
  const TCGParaLocation* second = first.next;
  const std::uint8_t alignment = ncgutil_alignment_at(parameter.alignment, 0);
  // Calling this allocates the destination registers, so the place of the call decides which
  // incoming registers are still taken at that moment.
  const auto pair = [&] {
    ncgutil_allocate_destination(list, destination, def);
    return make_register_pair(destination.register128.reglo, destination.register128.reghi);
  };
  // Only two 4-byte parts outside the floating-point registers can be moved half by half. A third
  // part, another size or a floating-point part goes through the temporary at the end.
  if (second != nullptr && second->next == nullptr && tcgsize_byte_size[first.size] == 4 &&
      tcgsize_byte_size[second->size] == 4 && first.loc != LOC_FPUREGISTER && second->loc != LOC_FPUREGISTER) {
    // The second part's register stays live until it is read: released
    // before the first move, it could be the low register that move
    // writes (edx taking the low half of an eax:edx result).
    release_parameter_part_register(list, first);
    const tregister64 registers = pair();
    current_cg->load_parameter_part_to_register(list, OS_32, first, registers.reglo, alignment);
    release_parameter_part_register(list, *second);
    // The high half lies 4 bytes into the value, so a parameter aligned to 8 gives this part an
    // alignment of 4.
    current_cg->load_parameter_part_to_register(list, OS_32, *second, registers.reghi,
                                                ncgutil_alignment_at(parameter.alignment, 4));
    return;
  }
  if (second == nullptr && first.loc == LOC_REFERENCE) {
    const tregister64 registers = pair();
    treference ref;
    make_base_reference(ref, first.reference.base, static_cast<std::int32_t>(first.reference.offset),
                        no_temp_position, alignment, tvolatilityset());
    current_cg64->load_reference_to_register_pair(list, ref, registers);
    return;
  }
  treference temp;
  current_tg->allocate_temp(list, 8, alignment, tt_persistent, temp);
  std::int64_t offset = 0;
  for (const TCGParaLocation* part = &first; part != nullptr && offset < 8; part = part->next) {
    // A part without a size stands for everything still missing. The minimum keeps the last part
    // from writing past the 8 bytes of the temporary.
    const std::int64_t bytes =
        part->size == OS_NO ? 8 - offset : std::min<std::int64_t>(tcgsize_byte_size[part->size], 8 - offset);
    // The offset is added to a copy, because temp itself must keep its start for the load and the
    // release after the loop.
    treference at = temp;
    at.offset += offset;
    at.alignment = ncgutil_alignment_at(alignment, offset);
    current_cg->store_parameter_part_to_reference(list, *part, at, bytes, at.alignment);
    release_parameter_part_register(list, *part);
    offset += bytes;
  }
  // The parts must fill the temporary exactly; with fewer bytes the load below would pick up
  // undefined contents.
  if (offset != 8) report_internal_error(2014122807);
  current_cg64->load_reference_to_register_pair(list, temp, pair());
  current_tg->release_temp(list, temp);
}
#endif

// Tries the shapes from special to general: 128-bit record-like values, i386 register pairs, a
// single part, two 64-bit halves, and finally any split, which is put together in memory. The
// order matters, because the later branches rely on the earlier ones having taken their cases
// away.
void ncgutil_load_parameter_to_integer_registers(TAsmList* list, tdef* def, const TCGPara& parameter,
                                                 tlocation& destination) {
  const TCGParaLocation& first = *parameter.first_part;
  // 128-bit integers are not among these types, so they pass this test and are taken further down.
  const bool record_like = is_float_type(def) || is_method_pointer_type(def) || is_record_type(def);
  if (ncgutil_is_128bit_parameter(parameter.size) && record_like) {
    ncgutil_load_128bit_parameter(list, def, parameter, destination);
    return;
  }
  const std::uint8_t alignment = ncgutil_alignment_at(parameter.alignment, 0);
#if defined(QXC_CPU_I386)
  if (ncgutil_in_register_pair(destination.size)) {
    ncgutil_load_parameter_to_register_pair(list, def, parameter, destination);
    return;
  }
#endif
  if (first.next == nullptr) {
    // Releasing the incoming register before the destination is allocated allows both to become
    // the same register, which makes the move unnecessary.
    release_parameter_part_register(list, first);
    ncgutil_allocate_destination(list, destination, def);
    if (first.loc == LOC_FPUREGISTER || first.loc == LOC_MMREGISTER) {
      // Through memory: the bit pattern of the float into an integer register.
      const std::int32_t bytes = tcgsize_byte_size[first.size];
      treference temp;
      current_tg->allocate_temp(list, bytes, bytes, tt_persistent, temp);
      current_cg->store_parameter_part_to_reference(list, first, temp, bytes, ncgutil_alignment_at(8, bytes));
      // The value is read back as an integer of the same width, so its bits are kept and not
      // converted: a 4-byte float uses a 4-byte temporary and a 4-byte integer load.
      const TCgSize size = integer_tcgsize(bytes);
      current_cg->load_reference_to_register(list, size, size, temp, destination.register_);
      current_tg->release_temp(list, temp);
    } else {
      current_cg->load_parameter_part_to_register(list, destination.size, first, destination.register_, alignment);
    }
    return;
  }
  if (ncgutil_is_128bit(destination.size) && ncgutil_is_128bit(parameter.size)) {
    ncgutil_allocate_destination(list, destination, def);
    current_cg->load_parameter_part_to_register(list, OS_64, first, destination.register128.reglo, alignment);
    current_cg->load_parameter_part_to_register(list, OS_64, *first.next, destination.register128.reghi, alignment);
    return;
  }
  // From here the parts are gathered in memory and read back in one load, so parameter, type and
  // destination register must all have the same number of bytes.
  if (parameter.byte_size != def->byte_size()) report_internal_error(2014122806);
  if (parameter.byte_size != tcgsize_byte_size[destination.size]) report_internal_error(200410105);
  treference temp;
  current_tg->allocate_temp(list, parameter.byte_size, ncgutil_alignment_at(parameter.alignment, 0), tt_persistent,
                            temp);
  // Here the destination is allocated while the incoming registers are still in use, unlike the
  // single-part case; each of them is released only after its contents have been stored.
  ncgutil_allocate_destination(list, destination, def);
  std::int64_t offset = 0;
  std::int64_t left = parameter.byte_size;
  const TCGParaLocation* part = &first;
  while (left > 0) {
    if (part == nullptr) report_internal_error(2014122807);
    // A part without a size takes all the remaining bytes, so it can only be the last one.
    if (part->size == OS_NO && part->next != nullptr) report_internal_error(2014122805);
    const std::int64_t bytes = part->size == OS_NO ? left : std::min<std::int64_t>(tcgsize_byte_size[part->size], left);
    treference at = temp;
    at.offset += offset;
    // For 8 bytes aligned to 8 in two 4-byte parts, the first is stored at offset 0 with alignment
    // 8 and the second at offset 4 with alignment 4, after which left is 0.
    at.alignment = ncgutil_alignment_at(parameter.alignment, offset);
    current_cg->store_parameter_part_to_reference(list, *part, at, bytes, at.alignment);
    release_parameter_part_register(list, *part);
    offset += bytes;
    left -= bytes;
    part = part->next;
  }
  current_cg->load_reference_to_register(list, parameter.size, parameter.size, temp, destination.register_);
  current_tg->release_temp(list, temp);
}

}  // namespace

// Moves an incoming parameter to where the procedure wants it; the kind of the destination selects
// the way. Register destinations get their registers here, so only kind and size need to be set. A
// parameter in LOC_VOID has no value, and its destination is left as it is.
void load_parameter_from_incoming_location(TAsmList* list, tdef* def, const TCGPara& parameter,
                                           tlocation& destination, bool reuse) {
  const TCGParaLocation* first = parameter.first_part;
  if (first == nullptr) report_internal_error(200408203);
  if (first->loc == LOC_VOID) return;
  switch (destination.kind) {
    case LOC_REFERENCE: {
      // With reuse no copy is made for a memory destination. Register destinations do not look at
      // this flag and are loaded in either case.
      if (reuse) return;
      // This copy moves forward part by part, while the destination keeps pointing to the start of
      // the value.
      treference at = destination.reference;
      std::int64_t left = parameter.byte_size;
      for (const TCGParaLocation* part = first; part != nullptr && left > 0; part = part->next) {
        std::int64_t bytes;
        if (part->size == OS_NO) {
          if (part->next != nullptr || part->loc != LOC_REFERENCE) report_internal_error(2005013010);
          bytes = left;
        } else {
          bytes = tcgsize_byte_size[part->size];
          if (destination.size != OS_NO) bytes = std::min<std::int64_t>(bytes, tcgsize_byte_size[destination.size]);
          // Never stores more than the parameter has: 3 bytes arriving in a 4-byte register are
          // stored as 3, so the byte after the variable is not overwritten.
          bytes = std::min(bytes, left);
        }
        current_cg->store_parameter_part_to_reference(list, *part, at, bytes, destination.reference.alignment);
        at.offset += bytes;
        left -= bytes;
        release_parameter_part_register(list, *part);
      }
      break;
    }
    case LOC_REGISTER:
    case LOC_CREGISTER:
      ncgutil_load_parameter_to_integer_registers(list, def, parameter, destination);
      break;
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
      // A floating-point register takes its value from one part only, and a split value is an
      // internal error. The vector case below keeps the same rule.
      if (first->next != nullptr) report_internal_error(200410109);
      release_parameter_part_register(list, *first);
      ncgutil_allocate_destination(list, destination, def);
      current_cg->load_parameter_part_to_register(list, destination.size, *first, destination.register_,
                                                  ncgutil_alignment_at(parameter.alignment, 0));
      break;
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER:
      if (first->next != nullptr) report_internal_error(200410108);
      release_parameter_part_register(list, *first);
      ncgutil_allocate_destination(list, destination, def);
      current_cg->load_parameter_part_to_register(list, destination.size, *first, destination.register_,
                                                  ncgutil_alignment_at(parameter.alignment, 0));
      break;
    default:
      report_internal_error(2010052903);
  }
}

namespace {

// What the type-aware generator's Boolean jump reads of a node.
bool ncgutil_node_has_error(tnode* node) { return node->flags.contains(nf_error); }
void ncgutil_make_node_position_current(tnode* node) { current_file_position = node->pos; }
tdef* ncgutil_node_result_type(tnode* node) { return node->resultdef; }
// The value is written only when the result is true, so callers must check the result before using
// it.
bool ncgutil_node_boolean_constant(tnode* node, bool& value) {
  if (!node_is_boolean_constant(node)) return false;
  value = static_cast<tordconstnode*>(node)->value.uvalue != 0;
  return true;
}
tlocation& ncgutil_node_location(tnode* node) { return node->location; }
void ncgutil_print_node_tree(tnode* node) {
  std::string text;
  dump_child_or_nil(text, node);
  std::fputs(text.c_str(), stdout);
}

// The entries are matched by position, so their order must follow the declaration of
// tnodejumpaccess. Two entries with the same signature could be exchanged without the compiler
// noticing.
const tnodejumpaccess ncgutil_node_jump_access = {
    ncgutil_node_has_error, ncgutil_make_node_position_current, ncgutil_node_result_type,
    ncgutil_node_boolean_constant, ncgutil_node_location, ncgutil_print_node_tree,
};

// A register variable may move to a new register only where the code runs
// straight through: not under a branch or loop, no label, and not while the
// right side of an assignment whose left side is done is generated.
bool ncgutil_may_move_register_variables() {
  return !active_flow_control.contains(fc_inflowcontrol) && !active_flow_control.contains(fc_gotolabel) &&
         !active_flow_control.contains(fc_lefthandled);
}
bool ncgutil_exit_pending() { return active_flow_control.contains(fc_exit); }

// The tree walk passes on a single untyped pointer, so the generator and the replacement travel
// together in this struct.
struct ncgutil_rename_walk {
  thlcgobj* generator;
  treplaceregrec* replacement;
};

foreachnoderesult ncgutil_rename_callback(tnode*& node, void* arg) {
  // The cast is correct only for the pointer that ncgutil_walk_for_renaming hands over; this
  // callback must not be used with any other argument.
  auto* walk = static_cast<ncgutil_rename_walk*>(arg);
  return walk->generator->rename_register_in_node(node, *walk->replacement);
}

// Parents are visited before their children, which is what lets a step keep the walk out of a
// whole subtree. The replacement is passed by address, so what a step records in it reaches the
// caller.
bool ncgutil_walk_for_renaming(tnode*& tree, thlcgobj* generator, treplaceregrec& replacement) {
  ncgutil_rename_walk walk{generator, &replacement};
  return walk_node_tree_preorder(tree, ncgutil_rename_callback, &walk);
}

bool ncgutil_holds_old_register(const tlocation& loc, const treplaceregrec& replacement) {
  // Only the variable kinds count. A plain LOC_REGISTER with the same number holds a temporary
  // value, not the variable, and must not be renamed.
  const bool variable_kind = loc.kind == LOC_CREGISTER || loc.kind == LOC_CFPUREGISTER ||
                             loc.kind == LOC_CMMXREGISTER || loc.kind == LOC_CMMREGISTER;
  if (!variable_kind || loc.register_ != replacement.old_register) return false;
  // For a pair both halves have to match; an equal low register with a different high one is not
  // the same variable.
  return !replacement.pair || loc.register_high == replacement.old_register_high;
}

void ncgutil_take_new_register(tlocation& loc, const treplaceregrec& replacement) {
  loc.register_ = replacement.new_register;
  if (replacement.pair) loc.register_high = replacement.new_register_high;
}

// Examines one node and, when it stands for the variable in the old register, redirects it to the
// new one. The fen_false result lets the walk go on below the node, fen_norecurse_true reports a
// rename, and fen_norecurse_false closes off the subtree.
foreachnoderesult ncgutil_rename_step(tnode*& node, treplaceregrec& replacement, bool exit_pending) {
  // While an exit is pending the function result has to stay in its register. This test covers
  // nodes that carry the flag, and the comparison with function_result below covers loads of the
  // result's symbol.
  if (node->flags.contains(nf_is_funcret) && exit_pending) return fen_false;
  switch (node->nodetype) {
    case loadn: {
      auto* load = static_cast<tloadnode*>(node);
      tsym* symbol = load->symbol;
      const bool variable = symbol->sym_kind == staticvarsym || symbol->sym_kind == localvarsym ||
                            symbol->sym_kind == paravarsym;
      // The cast below depends on the three symbol kinds tested here. A load with a left child is
      // not renamed itself, but the walk still goes on to its children.
      if (!variable || load->left != nullptr) return fen_false;
      auto* var = static_cast<tabstractnormalvarsym*>(symbol);
      if (var->var_options.contains(vo_is_dll_var) || var->var_options.contains(vo_is_thread_var)) return fen_false;
      if (exit_pending && symbol == replacement.function_result) return fen_false;
      if (!ncgutil_holds_old_register(var->local_loc, replacement)) return fen_false;
      // The change is made in the symbol, not in the node, so every later use of the variable
      // finds the new register too. For this reason the move is allowed only in straight-line
      // code.
      ncgutil_take_new_register(var->local_loc, replacement);
      replacement.variable_found = symbol;
      return fen_norecurse_true;
    }
    case temprefn: {
      auto* ref = static_cast<ttemprefnode*>(node);
      // A temporary that is not valid at present has no location to rely on, so its register
      // fields are not compared.
      if (ref->tempinfo == nullptr || !get_temp_info_flags(ref).contains(ti_valid)) return fen_false;
      if (!ncgutil_holds_old_register(ref->tempinfo->location, replacement)) return fen_false;
      // The location belongs to the shared tempinfo, so all references to this temporary change
      // together. Unlike for a variable, variable_found is not set.
      ncgutil_take_new_register(ref->tempinfo->location, replacement);
      return fen_norecurse_true;
    }
    // Below these the value is a new one: the variable's register is not
    // searched for.
    case derefn:
    case addrn:
    case calln:
    case inlinen:
    case casen:
    case addn:
    case subn:
    case muln:
    case divn:
    case andn:
    case orn:
    case xorn:
    case ltn:
    case lten:
    case gtn:
    case gten:
    case equaln:
    case unequaln:
    case slashn:
    case shrn:
    case shln:
    case notn:
    case inn:
    case asn:
    case isn:
      return fen_norecurse_false;
    default:
      // Node types not listed above are passed through, so a variable beneath them can still be
      // found.
      return fen_false;
  }
}

// Matched by position like the jump table above, so the order must follow the declaration of
// tregistervariableaccess.
const tregistervariableaccess ncgutil_register_variable_access = {
    ncgutil_may_move_register_variables,
    ncgutil_exit_pending,
    ncgutil_walk_for_renaming,
    ncgutil_rename_step,
};

}  // namespace

// Has to run before any code is generated through these hooks. The two tables have static storage,
// so the pointers stored here remain valid for the whole run, and running it again just stores the
// same values.
void ncgutil_initialisation() {
  register_variable_access = &ncgutil_register_variable_access;
  node_jump_access = &ncgutil_node_jump_access;
  branch_on_boolean_location_hook = branch_on_boolean_location;
  store_incoming_parameter_values_hook = store_incoming_parameter_values;
  load_parameter_from_incoming_location_hook = load_parameter_from_incoming_location;
}

}  // namespace qxc
