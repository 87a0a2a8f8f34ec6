// The first pass of the conversion kinds: the location each converted value
// will have, or the lowering of the conversion into helper calls.
#include "codegen/procinfo.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncnv_kinds_helpers.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

bool is_subset_location(TCGLoc loc) {
  return loc == LOC_SUBSETREG || loc == LOC_CSUBSETREG || loc == LOC_SUBSETREF || loc == LOC_CSUBSETREF;
}

bool is_memory_location(TCGLoc loc) { return loc == LOC_REFERENCE || loc == LOC_CREFERENCE; }

void note_routine_flag(tprocinfoflag flag) {
  if (current_procinfo != nullptr) current_procinfo->flags.include(flag);
}

// An explicit reinterpretation of a value of the same size that lies in a
// variable keeps the variable's location.
bool keeps_explicit_location(const ttypeconvnode* node) {
  // Equal sizes mean the bytes can be read as they lie. A value in a temporary register, in flags
  // or in a jump does not qualify, and the callers then choose a location themselves.
  const TCGLoc loc = node->left->expectloc;
  return node->flags.contains(nf_explicit) && node->left->resultdef->byte_size() == node->resultdef->byte_size() &&
         (loc == LOC_CREGISTER || is_memory_location(loc));
}

tnode* ordinal_constant(std::int64_t value, tdef* type) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), type, false);
}

}  // namespace

tnode* ttypeconvnode::first_pass_int_2_int() {
  tdef* source = left->resultdef;
  if (is_void_type(source)) return nullptr;
  const TCGLoc loc = left->expectloc;
  // A value already in LOC_REGISTER needs no change at any size. Otherwise widening asks for a
  // register, as does a subset location, which covers part of a register or memory cell. A
  // register variable also gets one when it is narrowed, say from Longint to Byte.
  if (loc != LOC_REGISTER && (resultdef->byte_size() > source->byte_size() || is_subset_location(loc)))
    expectloc = LOC_REGISTER;
  else if (loc == LOC_CREGISTER && resultdef->byte_size() < source->byte_size())
    expectloc = LOC_REGISTER;
  return nullptr;
}

tnode* ttypeconvnode::first_pass_cstring_2_pchar() {
  expectloc = LOC_REGISTER;
  // Position-independent code reaches the constant's address through the global offset table, so
  // the current routine is marked as needing it.
  if (current_settings.module_switches.contains(cs_create_pic)) note_routine_flag(pi_needs_got);
  return nullptr;
}

tnode* ttypeconvnode::first_pass_ansistring_2_pchar() { return first_pass_cstring_2_pchar(); }

// The type check folds this kind or reports it, and nodes with errors do
// not get here.
tnode* ttypeconvnode::first_pass_cstring_2_int() { report_internal_error(200510014); }

tnode* ttypeconvnode::first_pass_string_2_chararray() {
  expectloc = left->expectloc;
  return nullptr;
}

tnode* ttypeconvnode::first_pass_char_2_string() {
  // A shortstring takes up to 256 bytes, a length byte and 255 characters, and the estimate of the
  // routine's temporary space grows by that much.
  if (is_shortstring_type(resultdef) && current_procinfo != nullptr) current_procinfo->estimated_temp_size += 256;
  expectloc = LOC_REFERENCE;
  return nullptr;
}

tnode* ttypeconvnode::first_pass_char_2_chararray() {
  // An array of one byte has the same contents as the character. A larger one is reached in two
  // steps, character to shortstring and shortstring to array, and the returned tree replaces this
  // node.
  if (resultdef->byte_size() == 1) return nullptr;
  tnode* value = take_left(this);
  wrap_in_type_conversion(value, shortstring_type);
  wrap_in_type_conversion(value, resultdef);
  return value;
}

tnode* ttypeconvnode::first_pass_no_work() { return nullptr; }

tnode* ttypeconvnode::first_pass_array_2_pointer() {
  expectloc = LOC_REGISTER;
  return nullptr;
}

tnode* ttypeconvnode::first_pass_int_2_real() {
  tdef* source = left->resultdef;
  const bool wide = is_64bit_integer_type(source) || is_currency_type(source);
  const bool is_signed = is_signed_type(source);
  const bool double_target =
      resultdef->def_kind == floatdef && static_cast<tfloatdef*>(resultdef)->float_kind == s64real;
  // A currency value is passed as its scaled 64-bit integer.
  if (wide) {
    // Relabelling keeps the stored number, where a real conversion from currency to Int64 would
    // divide it by 10000. For a real target, check_types_int_2_real has already placed the
    // division around this node. The signedness was read above, before the type changes.
    if (is_currency_type(source)) left->resultdef = int64_type;
  } else {
    first_pass_in_place(left);
  }
  shortstring name;
  const bool wince = target_system.system == system_arm_wince || target_system.system == system_i386_wince;
  if (wince) {
    name = wide ? (is_signed ? "i64to" : "ui64to") : (is_signed ? "ito" : "uto");
    name += double_target ? "d" : "s";
  } else {
    // A narrow unsigned value uses the signed 64-bit helper, since 4000000000 does not fit an
    // int32 but does fit an int64. Int64 to Double thus gives int64_to_float64, and Longword to
    // Single gives int64_to_float32.
    name = wide ? (is_signed ? "int64_to_" : "qword_to_") : (is_signed ? "int32_to_" : "int64_to_");
    name += double_target ? "float64" : "float32";
  }
  tnode* call = callnode_class->create_helper_call(name, argument_chain({take_left(this)}));
  if (!wince) call = typeconvnode_class->create_internal_conversion(call, resultdef);
  first_pass_in_place(call);
  return call;
}

tnode* ttypeconvnode::first_pass_real_2_real() {
  expectloc = floats_in_vector_registers() ? LOC_MMREGISTER : LOC_FPUREGISTER;
  return nullptr;
}

tnode* ttypeconvnode::first_pass_pointer_2_array() {
  expectloc = LOC_REFERENCE;
  return nullptr;
}

// The type check always replaces a character constant converted to a
// character pointer.
tnode* ttypeconvnode::first_pass_cchar_2_pchar() { report_internal_error(200104021); }

tnode* ttypeconvnode::first_pass_bool_2_int() {
  expectloc = keeps_explicit_location(this) ? left->expectloc : LOC_REGISTER;
  return nullptr;
}

tnode* ttypeconvnode::first_pass_int_2_bool() {
  if (keeps_explicit_location(this)) {
    expectloc = left->expectloc;
    return nullptr;
  }
  tdef* source = left->resultdef;
  const asizeint widest = build_cpu == tbuild_cpu::i386 ? 4 : 8;
  if (!is_boolean_type(source) && source->byte_size() > widest && source->byte_size() != resultdef->byte_size() &&
      is_c_style_boolean_type(resultdef)) {
    wrap_in_internal_type_conversion(left, longint_type);
    first_pass_in_place(left);
    return nullptr;
  }
  expectloc = LOC_REGISTER;
  return nullptr;
}

tnode* ttypeconvnode::first_pass_bool_2_bool() {
  const TCGLoc loc = left->expectloc;
  // A condition still held as a jump or in flags can be passed on as it is. C-style booleans are
  // excluded because their True is stored with all bits set and has to be built as a value.
  if ((loc == LOC_JUMP || loc == LOC_FLAGS) && !is_c_style_boolean_type(resultdef)) {
    expectloc = loc;
    return nullptr;
  }
  tdef* source = left->resultdef;
  // The same size and the same style mean the same stored form, so the value can be treated as a
  // number. Otherwise, as from Boolean to LongBool, it goes the way of an integer turned into a
  // boolean.
  if (source->byte_size() == resultdef->byte_size() &&
      is_c_style_boolean_type(source) == is_c_style_boolean_type(resultdef))
    return first_pass_bool_2_int();
  return first_pass_int_2_bool();
}

tnode* ttypeconvnode::first_pass_proc_2_procvar() {
  auto* procvar = static_cast<tabstractprocdef*>(resultdef);
  // A procedure variable type at this level can refer to a nested routine, which reaches its
  // parent's variables through the frame, so the current routine has to keep one.
  if (procvar->parameter_table != nullptr && procvar->parameter_table->level > 2)
    note_routine_flag(pi_needs_stackframe);
  // A plain address fits a register; a procedure variable with a second part, such as a method's
  // instance, stays where the operand has it.
  expectloc = procvar->is_plain_address() ? LOC_REGISTER : left->expectloc;
  return nullptr;
}

tnode* ttypeconvnode::first_pass_nil_2_methodprocvar() {
  expectloc = LOC_REGISTER;
  return nullptr;
}

tnode* ttypeconvnode::first_pass_set_to_set() {
  if (left->nodetype == setconstn) {
    retype_set_constant(static_cast<tsetconstnode*>(left), resultdef);
    return take_left(this);
  }
  auto* source = static_cast<tsetdef*>(left->resultdef);
  auto* target = static_cast<tsetdef*>(resultdef);
  // With equal size and base the bytes mean the same elements, so the operand itself replaces the
  // conversion.
  if (source->byte_size() == target->byte_size() && source->set_base == target->set_base) return take_left(this);
  if (!is_memory_location(left->expectloc)) {
    // The helper reads the source set from memory.
    tstatementnode* cursor = nullptr;
    tblocknode* block = create_internal_block(cursor);
    ttempcreatenode* temp = tempcreatenode_class->create_temp(source, source->byte_size(), tt_persistent, false);
    chain_statement(cursor, temp);
    chain_statement(cursor,
                    assignmentnode_class->create_internal_assignment(temprefnode_class->create_temp_ref(temp), left));
    chain_statement(cursor, tempdeletenode_class->create_release_to_normal(temp));
    chain_statement(cursor, temprefnode_class->create_temp_ref(temp));
    // The old operand now belongs to the assignment inside the block, so left can be overwritten
    // without losing it. The block is new and needs its own first pass.
    left = block;
    first_pass_in_place(left);
  }
  // The offset counts bytes, eight elements to a byte. A source base of 16 and a target base of 0
  // give 2 - 0 = 2; the reverse gives -2, and the casts before the subtraction keep that negative.
  const std::int64_t base_offset =
      static_cast<std::int64_t>(source->set_base / 8) - static_cast<std::int64_t>(target->set_base / 8);
  tnode* source_set = take_left(this);
  return result_temp_block(
      "kzr_varset_load", target, true,
      {source_set, ordinal_constant(source->byte_size(), native_sint_type), nullptr,
       ordinal_constant(target->byte_size(), native_sint_type), ordinal_constant(base_offset, native_sint_type)});
}

// Both kinds are replaced by their type check.
tnode* ttypeconvnode::first_pass_cord_2_pointer() { report_internal_error(200104043); }
tnode* ttypeconvnode::first_pass_arrayconstructor_2_set() { report_internal_error(200104022); }

// Finds how the class, or its nearest ancestor with an entry, provides the interface. A standard
// entry leaves this node in place with a register result; an entry delegated to a property is
// replaced by a call or a field access on the object.
tnode* ttypeconvnode::first_pass_class_2_intf() {
  expectloc = LOC_REGISTER;
  auto* interface_def = static_cast<tobjectdef*>(resultdef);
  TImplementedInterface* entry = nullptr;
  for (auto* c = static_cast<tobjectdef*>(left->resultdef); c != nullptr && entry == nullptr; c = c->parent)
    entry = implemented_interface_entry_for(c, interface_def);
  if (entry == nullptr) report_internal_error(200802164);
  const bool to_interface = is_interface_type(resultdef);
  switch (entry->entry_type) {
    case etStandard:
      return nullptr;
    case etVirtualMethodResult:
    case etStaticMethodResult:
    case etVirtualMethodClass:
    case etStaticMethodClass: {
      if (!to_interface) report_internal_error(is_class_type(resultdef) ? 200802211 : 200802231);
      // The interface is what the delegating property's read routine returns.
      auto* property = static_cast<tpropertysym*>(entry->implementing_symbol);
      tpropaccesslist* read = property->access[palt_read];
      auto* routine = static_cast<tprocsym*>(read->first->sym);
      record_symbol_use(routine);
      tnode* call =
          callnode_class->create_call(nullptr, routine, routine->owner, take_left(this), tcallnodeflags{}, nullptr);
      check_types_in_place(call);
      // A property typed as a class gives an object, not an interface, so its result is converted
      // once more to the wanted interface.
      if (!is_interface_type(call->resultdef)) wrap_in_type_conversion(call, resultdef);
      return call;
    }
    case etFieldValue:
    case etFieldValueClass: {
      if (!to_interface) report_internal_error(200802213);
      auto* property = static_cast<tpropertysym*>(entry->implementing_symbol);
      tnode* value = take_left(this);
      property_access_list_to_node(value, property->owner, property->access[palt_read]);
      check_types_in_place(value);
      if (!is_interface_type(value->resultdef)) wrap_in_type_conversion(value, resultdef);
      return value;
    }
  }
  report_internal_error(200802165);
}

tnode* ttypeconvnode::first_pass_char_2_char() {
  const shortstring name = is_char_type(resultdef) && is_widechar_type(left->resultdef)   ? "kzr_uchar_to_char"
                           : is_widechar_type(resultdef) && is_char_type(left->resultdef) ? "kzr_char_to_uchar"
                                                                                          : "";
  if (name.length() == 0) report_internal_error(2007081201);
  return callnode_class->create_helper_call(name, argument_chain({take_left(this)}));
}

tnode* ttypeconvnode::first_pass_string_2_string() {
  tdef* source = left->resultdef;
  tdef* target = resultdef;
  const shortstring name = shortstring("kzr_") + string_kind_part(source) + "_to_" + string_kind_part(target);
  // A shortstring result comes back through a temp passed as the first argument; for other targets
  // it is the helper's function result.
  if (is_shortstring_type(target)) return result_temp_block(name, target, false, {nullptr, take_left(this)});
  // An ansistring target also passes its code page, which tells the helper the encoding to
  // produce. A longstring source goes without it.
  if (is_ansistring_type(target) && !is_longstring_type(source))
    return typed_helper_call(name, argument_chain({take_left(this), code_page_argument(target)}), target);
  return typed_helper_call(name, argument_chain({take_left(this)}), target);
}

}  // namespace qxc
