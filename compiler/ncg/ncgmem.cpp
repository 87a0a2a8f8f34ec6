// The processor-independent code generation of method-table addresses,
// enclosing frames, address-of, dereference and field access, and the
// installation of the memory-access node classes.
#include "ncg/ncgmem.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/pasbase.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "metadata/objcwriter.h"
#include "modules/fmodule.h"
#include "ncg/pass_2.h"
#include "nodes/nadd.h"
#include "nodes/ncon.h"
#include "nodes/nutils.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

TAsmList* ncgmem_list() { return current_asmdata->current_list; }

// A missing type or a natural alignment of zero or less counts as 1, so the references built from
// this result carry an alignment of at least 1.
std::uint8_t ncgmem_alignment_of(tdef* def) {
  const std::int8_t a = def != nullptr ? def->natural_alignment() : 1;
  return static_cast<std::uint8_t>(a > 0 ? a : 1);
}

// The largest power of two up to the alignment that divides the offset.
// Alignments stay below 256, so the offset's low byte decides.
std::uint8_t ncgmem_dividing_alignment(std::uint8_t alignment, aint offset) {
  // An alignment of 0 stays 0. With alignment 8 and offset 12 the low byte 12 is divisible by 4
  // but not by 8, so the result is 4. A negative offset works too: -4 has the low byte 252, which
  // again gives 4.
  if (alignment == 0) return 0;
  const auto low_byte = static_cast<std::int32_t>(static_cast<std::uint64_t>(offset) & 0xFFu);
  return static_cast<std::uint8_t>(largest_dividing_alignment(alignment, low_byte));
}

// The unsigned integer type of 1, 2, 4 or 8 bytes.
tdef* ncgmem_unsigned_of_size(aint bytes) {
  // Any size other than 1, 2 and 4 gets the 8-byte type, including odd sizes such as 3, so the
  // type may be wider than the value it is chosen for.
  switch (bytes) {
    case 1: return byte_type;
    case 2: return word_type;
    case 4: return ulong_type;
    default: return qword_type;
  }
}

// Counts only records and objects whose member table aligns fields to 1. The dereference below
// then claims an alignment of 1 for them, whatever their natural alignment is.
bool ncgmem_is_packed_record(tdef* def) {
  if (def == nullptr || (def->def_kind != recorddef && def->def_kind != objectdef)) return false;
  auto* record = static_cast<tabstractrecorddef*>(def);
  return record->member_table != nullptr && record->member_table->field_alignment == 1;
}

// The targets whose Objective-C run time has the non-fragile ABI.
bool ncgmem_objc_nonfragile_target() { return objc_nonfragile_targets.contains(target_system.system); }

// Whether the heap-tracing pointer check applies to code of this module.
bool ncgmem_pointer_check_wanted(const tnode* node) {
  // Two of the switches come from the current settings, but `cs_checkpointer` is read from the
  // node, so the check follows the switches stored with that piece of source.
  return current_settings.global_switches.contains(cs_use_heaptrc) &&
         node->localswitches.contains(cs_checkpointer) &&
         !current_settings.module_switches.contains(cs_compilesystem);
}

// Passes the address of the reference to the heap-tracing unit's pointer
// check; `missing_code` is the internal error when the unit has none.
void ncgmem_emit_pointer_check(const treference& ref, tdef* def, std::int32_t missing_code) {
  TAsmList* list = ncgmem_list();
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  if (!lookup_symbol_in_named_unit(shortstring("HEAPTRC"), shortstring("CHECKPOINTER"), sym, table) ||
      sym == nullptr || sym->sym_kind != procsym) {
    report_internal_error(missing_code);
    return;
  }
  // The first overload supplies the parameter layout, while the call itself goes by the assembler
  // name.
  auto* routines = static_cast<tprocsym*>(sym);
  if (routines->overloads == nullptr || routines->overloads->item_count() == 0) {
    report_internal_error(missing_code);
    return;
  }
  auto* pd = static_cast<tprocdef*>(routines->overloads->item_at(0));
  // The caller-side locations must exist before the first parameter's location is asked for on the
  // lines below.
  pd->ensure_parameter_locations(callerside);
  TCGPara para;
  paramanager->parameter_location_by_index(pd, 1, para);
  current_hlcg->load_address_to_parameter(list, def, ref, para);
  // The parameter's registers are released before the volatile registers are reserved, so that a
  // register belonging to both sets is not held twice across the call.
  paramanager->release_parameter_registers(list, para);
  current_hlcg->reserve_volatile_registers(list);
  TCGPara result;
  TCGPara* paras[] = {&para};
  current_hlcg->call_routine_by_name(list, pd, shortstring("KZR_CHECKPOINTER"), paras, nullptr, false, result);
  current_hlcg->release_volatile_registers(list);
  result.clear_if_temporary();
  // Set only once a call has really been emitted; the error exits above leave the module switch as
  // it was.
  current_settings.module_switches.include(cs_checkpointer_called);
}

// A pointer held in `loc` as the base register of `ref`: a constant becomes
// the offset, a register the base, a pointer in memory or a bit field is
// loaded first.  False for any other location.
bool ncgmem_pointer_into_base(TAsmList* list, const tlocation& loc, tdef* pointer_def, treference& ref,
                              bool bit_fields_too) {
  // Changes only the base or the offset of `ref`. The caller must have set up the rest, and must
  // treat false as "nothing written". A constant pointer leaves the base at its old value, so a
  // cleared reference then addresses by offset alone.
  switch (loc.kind) {
    case LOC_CONSTANT:
      ref.offset = wrap_add<aint>(ref.offset, loc.value);
      return true;
    case LOC_REGISTER:
    case LOC_CREGISTER:
      ref.base = loc.register_;
      return true;
    case LOC_SUBSETREG:
    case LOC_CSUBSETREG:
    case LOC_SUBSETREF:
    case LOC_CSUBSETREF:
      if (!bit_fields_too) return false;
      [[fallthrough]];
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      // The pointer itself lies in memory or in a bit field, so it is loaded into a fresh address
      // register, and the reference then points at what it addresses rather than at where it is
      // stored.
      ref.base = current_hlcg->new_address_register(list, pointer_def);
      current_hlcg->load_location_to_register(list, pointer_def, pointer_def, loc, ref.base);
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Method-table addresses

void tcgloadvmtaddrnode::generate_code() {
  TAsmList* list = ncgmem_list();
  // The operand is only a type node. No code is generated for it, and its result type alone names
  // the class.
  if (left == nullptr || left->nodetype != typen) {
    report_internal_error(2015052801);
    return;
  }
  // The location and its register are set up before the two cases part, because the Objective-C
  // path loads into `location.register_` as well.
  clear_location(location, LOC_REGISTER, tcgsize_of_type(void_pointer_type));
  location.register_ = current_hlcg->new_address_register(list, resultdef);
  tdef* class_def = left->resultdef;

  if (is_objc_class_type(class_def)) {
    load_objc_class_reference(static_cast<tobjectdef*>(class_def));
    return;
  }

  if (class_def->def_kind != objectdef) {
    report_internal_error(2015052801);
    return;
  }
  auto* object = static_cast<tobjectdef*>(class_def);
  TSymtable* unit_table = enclosing_unit_table(object->owner);
  // A class without an enclosing unit table counts as belonging to the current module, so it is
  // neither reached indirectly nor recorded as an external symbol.
  const bool other_module = unit_table != nullptr && !unit_table->is_in_current_module();
  const bool indirect =
      target_system.flags.contains(tf_supports_packages) && is_windows_family(target_system.system) &&
      other_module;
  const shortstring name = object->vmt_assembler_name();
  TAsmSymbol* symbol = current_asmdata->reference_external_symbol(name, AT_DATA, indirect);
  treference ref;
  make_symbol_reference(ref, symbol, 0, ncgmem_alignment_of(resultdef), tvolatilityset{});
  // Takes the address of the table symbol. The Objective-C path instead reads the pointer stored
  // at its label.
  current_hlcg->load_address_to_register(list, object, resultdef, ref, location.register_);
  if (other_module && active_module != nullptr) active_module->add_referenced_asm_symbol_name(name, AB_EXTERNAL, AT_DATA);
}

void tcgloadvmtaddrnode::load_objc_class_reference(tobjectdef* objc_class) {
  TAsmList* list = ncgmem_list();
  // A class without an external name is looked up under the empty string. The name is the pool
  // key, so two uses of one name share a single entry.
  const shortstring name = objc_class->external_name.is_nil() ? shortstring() : objc_class->external_name.value();
  const std::string_view key = name.view();
  THashSetItem* entry = current_asmdata->get_constant_pool(sp_objcclassnamerefs)
                            ->look_up_or_insert(key.data(), static_cast<std::int32_t>(key.size()));
  if (ncgmem_objc_nonfragile_target())
    objc_make_class_reference(entry, objc_class);
  else
    objc_make_string_reference(entry, sp_objcclassnames, sec_objc_cls_refs, sec_objc_class_names);
  // The label is read only after one of the two calls above has had the chance to complete the
  // entry. An entry still without data has nothing to load from and ends in an internal error.
  auto* label = static_cast<TAsmLabel*>(entry->data);
  if (label == nullptr) {
    report_internal_error(2027010661);
    return;
  }
  tdef* id_def = objc_id_type != nullptr ? objc_id_type : void_pointer_type;
  treference ref;
  make_symbol_reference(ref, label, 0, ncgmem_alignment_of(id_def), tvolatilityset{});
  current_hlcg->load_reference_to_register(list, id_def, resultdef, ref, location.register_);
}

// ---------------------------------------------------------------------------
// Enclosing frames

void tcgloadparentfpnode::generate_code() {
  TAsmList* list = ncgmem_list();
  tprocinfo* info = current_procinfo;
  clear_location(location, LOC_REGISTER, tcgsize_of_type(parentfp_void_pointer_type));
  // The search compares nesting levels of parameter tables: the routine whose frame is wanted is
  // known by its level, not by its identity.
  const std::uint8_t wanted_level = parentpd->parameter_table->level;
  if (info->procdef->parameter_table->level == wanted_level) {
    // The result is the frame pointer register itself and not a copy, so no load is emitted and
    // users of this location must not write to it.
    location.register_ = info->frame_pointer;
    return;
  }
  tdef* frame_def = parentfp_void_pointer_type;
  auto* own = static_cast<tparavarsym*>(info->procdef->parameter_table->find_plain(shortstring("parentfp")));
  if (own == nullptr) {
    report_internal_error(200309281);
    return;
  }
  location.register_ = current_hlcg->new_address_register(list, frame_def);
  // The routine's own `parentfp` may be in a register or in memory, so it is loaded through its
  // general location. This single load already gives the frame of the directly enclosing routine.
  current_hlcg->load_location_to_register(list, frame_def, frame_def, own->local_loc, location.register_);

  // Each step reads the frame of the routine one level further out from
  // the saved parameter of the routine reached so far.
  tprocdef* step = info->procdef;
  // Goes on while the routine reached is owned by a table deeper than the wanted level. With
  // wanted level 2 and an owner at level 3 one step is taken; if the next routine's owner is at
  // level 2, the loop ends with the wanted frame in the register.
  while (step->owner != nullptr && wanted_level < step->owner->level) {
    info = info->parent;
    if (info == nullptr) {
      report_internal_error(200311201);
      return;
    }
    step = info->procdef;
    auto* outer = static_cast<tparavarsym*>(step->parameter_table->find_plain(shortstring("parentfp")));
    if (outer == nullptr) {
      report_internal_error(200309282);
      return;
    }
    // An outer routine's parameter is read through its frame from another routine, which works
    // only if it was saved in memory. A parameter kept in a register would be out of reach here.
    if (outer->local_loc.kind != LOC_REFERENCE) {
      report_internal_error(200309283);
      return;
    }
    treference ref;
    make_base_reference(ref, location.register_, 0, no_temp_position, ncgmem_alignment_of(frame_def),
                        tvolatilityset{});
    // Only the offset of the saved parameter is reused. Its own base register has meaning inside
    // the outer routine alone, so the frame reached so far takes its place.
    ref.offset = outer->local_loc.reference.offset;
    // Source base and destination are the same register: each load replaces a frame by the next
    // one outwards, so the chain needs one register however deep the nesting is.
    current_hlcg->load_reference_to_register(list, frame_def, frame_def, ref, location.register_);
  }
}

// ---------------------------------------------------------------------------
// Address-of

void tcgaddrnode::generate_code() {
  TAsmList* list = ncgmem_list();
  // The operand comes first, since the test for a value in memory and the address taken below both
  // depend on the location it ends up in.
  generate_node_code(left);
  clear_location(location, LOC_REGISTER, integer_tcgsize(resultdef->byte_size()));
  location.register_ = current_hlcg->new_address_register(list, resultdef);
  if (!is_memory_kind(left->location.kind)) {
    // A value outside memory has no address. Only a node marked `nf_internal` may have the value
    // spilled for it; any other such node is an internal error.
    if (!flags.contains(nf_internal)) {
      report_internal_error(2006111510);
      return;
    }
    current_hlcg->force_location_into_memory(list, left->location, left->resultdef);
  }
  current_hlcg->load_address_to_register(list, left->resultdef, resultdef, left->location.reference,
                                         location.register_);
}

// ---------------------------------------------------------------------------
// Dereference

aint tcgderefnode::fold_constant_displacement() {
  // `slot` is a reference to the pointer field inside the tree, below neutral conversions, so
  // assigning to it later replaces the operation in place and keeps the conversions above it. For
  // p + 12 the tree becomes p and the result is 12; for p - 12 it is -12. The constant is taken as
  // it stands, without scaling by an element size.
  tnode*& slot = skip_neutral_type_conversions(left);
  if (slot->nodetype != addn && slot->nodetype != subn) return 0;
  auto* operation = static_cast<tbinarynode*>(slot);
  tnode* kept = nullptr;
  aint displacement = 0;
  if (node_is_integer_constant(operation->right)) {
    displacement = static_cast<tordconstnode*>(operation->right)->value.svalue;
    if (slot->nodetype == subn) displacement = wrap_neg<aint>(displacement);
    kept = operation->left;
    // Detached so that deleting the operation does not take the kept operand with it.
    operation->left = nullptr;
  } else if (slot->nodetype == addn && node_is_integer_constant(operation->left)) {
    // A constant on the left is folded for an addition only, because a constant minus a pointer is
    // not the pointer plus a displacement.
    displacement = static_cast<tordconstnode*>(operation->left)->value.svalue;
    kept = operation->right;
    operation->right = nullptr;
  } else {
    return 0;
  }
  // The parent link is copied while the old operation still exists; after the `delete` it could no
  // longer be read.
  kept->parent = slot->parent;
  delete slot;
  slot = kept;
  return displacement;
}

void tcgderefnode::generate_code() {
  TAsmList* list = ncgmem_list();
  const std::uint8_t alignment = ncgmem_is_packed_record(resultdef) ? 1 : ncgmem_alignment_of(resultdef);
  // Folding changes the tree, so it has to come before code is generated for the pointer.
  // Otherwise the addition would be emitted and then counted again in the offset.
  const aint displacement = fold_constant_displacement();
  generate_node_code(left);
  clear_reference_location(location, LOC_REFERENCE, tcgsize_of_type(resultdef), alignment, tvolatilityset{});
  switch (left->location.kind) {
    case LOC_CONSTANT:
      // A constant pointer becomes an absolute address: the offset holds it and the base stays
      // empty, which also keeps it out of the pointer check below.
      location.reference.offset = left->location.value;
      break;
    case LOC_REGISTER:
    case LOC_CREGISTER:
      // The base is read from the node's location only after this call, as the call is handed the
      // node and may give it another register.
      current_hlcg->give_register_variable_new_register(list, left, true);
      location.reference.base = left->location.register_;
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      location.reference.base = current_cg->new_address_register(list, tcgsize_of_type(void_pointer_type));
      current_hlcg->load_location_to_register(list, left->resultdef, left->resultdef, left->location,
                                              location.reference.base);
      break;
    default:
      // Every other kind of location is forced into a register, and the result must be an integer
      // register, since only such a register can serve as a base here.
      current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
      if (!is_integer_register_kind(left->location.kind)) {
        report_internal_error(200507031);
        return;
      }
      location.reference.base = left->location.register_;
  }
  // Added after the switch so that it also reaches constant pointers: pointer 4096 with
  // displacement 8 gives offset 4104. The sum wraps instead of overflowing.
  location.reference.offset = wrap_add<aint>(location.reference.offset, displacement);

  // An operand whose type is not a pointer type passes this test; for a pointer type its address
  // kind decides whether the check may apply.
  const bool same_kind = left->resultdef->def_kind != pointerdef ||
                         static_cast<tpointerdef*>(left->resultdef)->same_address_kind(nullptr);
  if (ncgmem_pointer_check_wanted(this) && same_kind && !flags.contains(nf_no_checkpointer) &&
      location.reference.base != 0)
    ncgmem_emit_pointer_check(location.reference, resultdef, 2012010601);
}

// ---------------------------------------------------------------------------
// Field access

void tcgsubscriptnode::generate_code() {
  generate_node_code(left);
  // After a failure the operand's location cannot be relied on, so no field is taken from it.
  if (code_generation_failed) return;
  // For implicit reference types the operand's value is a pointer to the instance, so the field
  // lies behind it. For all other types the operand's location is the record itself.
  if (is_implicit_reference_type(left->resultdef)) {
    access_instance_field();
    return;
  }
  access_field_of_value();
}

void tcgsubscriptnode::access_instance_field() {
  TAsmList* list = ncgmem_list();
  tdef* record_def = left->resultdef;
  const bool java_target =
      target_system.system == system_jvm_java32 || target_system.system == system_jvm_android32;
  if (record_def->needs_managed_init() && !java_target) {
    report_internal_error(2011011901);
    return;
  }
  if (record_def->def_kind != recorddef && record_def->def_kind != objectdef) {
    report_internal_error(2018021601);
    return;
  }
  auto* record = static_cast<tabstractrecorddef*>(record_def);
  const std::uint8_t record_alignment =
      record->member_table != nullptr ? record->member_table->record_alignment : ncgmem_alignment_of(record_def);
  // The field can promise no more than its offset allows: in a record aligned to 8, a field at
  // offset 12 gets alignment 4.
  const std::uint8_t alignment = ncgmem_dividing_alignment(record_alignment, fieldsym->field_offset);
  const tlocation instance = left->location;
  clear_reference_location(location, LOC_REFERENCE, tcgsize_of_type(resultdef), alignment, tvolatilityset{});
  if (!ncgmem_pointer_into_base(list, instance, record_def, location.reference, true)) {
    report_internal_error(2009092401);
    return;
  }
  if (ncgmem_pointer_check_wanted(this)) {
    // The check runs before the field offset is added, so the helper receives the address of the
    // instance and not that of the field.
    treference pointer_ref = location.reference;
    ncgmem_emit_pointer_check(pointer_ref, record_def, 2012010602);
  }

  if (is_objc_class_type(record_def) && ncgmem_objc_nonfragile_target()) {
    access_objc_nonfragile_field();
    return;
  }
  // A true result means the back end has already applied the offset; adding it again would address
  // the wrong field.
  if (!back_end_field_hook())
    location.reference.offset = wrap_add<aint>(location.reference.offset, fieldsym->field_offset);
}

void tcgsubscriptnode::access_objc_nonfragile_field() {
  TAsmList* list = ncgmem_list();
  // The field offset will occupy the index register of the reference, so that place must still be
  // free.
  if (location.kind != LOC_REFERENCE || location.reference.index != 0) {
    report_internal_error(2009092402);
    return;
  }
  TAsmSymbol* offset_symbol = current_asmdata->reference_external_symbol(fieldsym->assembler_name(), AT_DATA);
  tdef* pointer = tpointerdef::shared_pointer_keep_unregistered(resultdef);
  current_hlcg->retype_reference(list, left->resultdef, pointer, location.reference);
  treference offset_ref;
  make_symbol_reference(offset_ref, offset_symbol, 0, ncgmem_alignment_of(ptr_sint_type), tvolatilityset{});
  location.reference.index = current_hlcg->new_integer_register(list, ptr_sint_type);
  // Loads the value stored at the offset symbol, not its address. The field is then at base plus
  // index, and the offset is read when the program runs instead of being fixed in the code.
  current_hlcg->load_reference_to_register(list, ptr_sint_type, ptr_sint_type, offset_ref, location.reference.index);
  // The offset is not a known number here, so the alignment cannot be derived from it and is taken
  // from the field's type.
  location.reference.alignment = ncgmem_alignment_of(fieldsym->var_def);
}

void tcgsubscriptnode::access_field_of_value() {
  TAsmList* list = ncgmem_list();
  // Starts from a copy of the operand's location, which the access methods then narrow in place to
  // the field.
  location = left->location;
  switch (location.kind) {
    case LOC_CONSTANT:
    case LOC_REGISTER:
    case LOC_CREGISTER:
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
    case LOC_MMXREGISTER:
    case LOC_CMMXREGISTER:
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER:
      // Ends in one of two ways: a subset register, which is the finished result and leaves at the
      // memory test below, or the whole record forced into memory, which goes on to the ordinary
      // memory access.
      access_field_in_register();
      break;
    case LOC_SUBSETREG:
    case LOC_CSUBSETREG:
      access_field_in_subset_register();
      return;
    case LOC_SUBSETREF:
    case LOC_CSUBSETREF:
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      break;
    default:
      report_internal_error(2006031901);
      return;
  }
  (void)list;
  if (!is_memory_kind(location.kind)) return;
  if (is_objc_class_type(left->resultdef) && ncgmem_objc_nonfragile_target()) {
    access_objc_nonfragile_field();
    return;
  }
  if (!back_end_field_hook()) access_field_in_memory();
}

void tcgsubscriptnode::access_field_in_register() {
  TAsmList* list = ncgmem_list();
  tdef* record_def = left->resultdef;
  tdef* field_def = fieldsym->var_def;
  const bool bitpacked = is_bitpacked_record_type(record_def);
  const aint record_size = record_def->byte_size();
  const aint field_size = field_def->byte_size();
  const aint offset = fieldsym->field_offset;
  // Offsets in a bit-packed record count bits. A field of 6 bits at bit 12 touches bytes 1 to (12
  // + 6 - 1) / 8 = 2. In other records, 4 bytes at offset 4 touch bytes 4 to 7.
  const aint byte_offset = bitpacked ? offset / 8 : offset;
  const aint last_byte = bitpacked ? (offset + field_def->bits_when_packed() - 1) / 8 : offset + field_size - 1;
  // A record twice the width of a register lives in a pair of registers.
  constexpr aint half_bytes = build_word_size;
  const bool pair = record_size == 2 * half_bytes;
  // In a pair, the field's first and last byte must fall into the same half. With 8-byte halves,
  // bytes 4 to 7 fit, but bytes 6 to 9 give halves 0 and 1 and send the record to memory.
  // Constants and floating-point registers go there too.
  const bool fits =
      is_register_candidate_type(record_def) && is_register_candidate_type(field_def) &&
      (!pair || byte_offset / half_bytes == last_byte / half_bytes) && location.kind != LOC_CONSTANT &&
      location.kind != LOC_FPUREGISTER && location.kind != LOC_CFPUREGISTER;
  if (!fits) {
    current_hlcg->force_location_into_memory(list, location, record_def);
    return;
  }
  if (location.kind == LOC_MMREGISTER || location.kind == LOC_CMMREGISTER) {
    // The move below goes into one integer of at most 8 bytes, so a wider record takes the way
    // through memory.
    if (record_size > 8) {
      current_hlcg->force_location_into_memory(list, location, record_def);
      return;
    }
    tdef* integer_def = ncgmem_unsigned_of_size(record_size);
    TRegister r = current_hlcg->new_integer_register(list, integer_def);
    current_hlcg->move_mm_register_to_integer_register(list, record_def, integer_def, location.register_, r,
                                                       scalar_move_shuffle);
    // From here on the record counts as a plain integer register, and the location's size is that
    // of the integer type, which the bit positions below depend on.
    clear_location(location, LOC_REGISTER, tcgsize_of_type(integer_def));
    location.register_ = r;
  }

  // Read after the move out of a vector register, so a record that came from one yields a writable
  // subset register of the new integer register.
  const bool constant_record = location.kind == LOC_CREGISTER;
  const bool big = target_system.endian == endian_big;
  TRegister r = location.register_;
  TCgSize register_size = location.size;
  aint register_bits = 8 * static_cast<aint>(tcgsize_byte_size[register_size]);
  aint half_adjustment = 0;
  if (pair) {
    // The upper half holds the fields from its first byte on; big-endian
    // targets keep them in the other register.
    const bool upper = bitpacked ? offset >= 8 * half_bytes : offset >= half_bytes;
    // Little-endian: the upper half is in `register_high`. Big-endian: the lower half is there,
    // and the upper half stays in `register_`.
    const bool high_register = upper != big;
    if (high_register) r = location.register_high;
    register_size = integer_tcgsize(half_bytes);
    // Positions are first computed over the whole pair, 128 bits with 8-byte halves; the
    // adjustment subtracted later brings them back into the chosen register.
    register_bits = 16 * half_bytes;
    half_adjustment = high_register ? 8 * half_bytes : 0;
  }
  aint length = 0;
  aint start = 0;
  if (bitpacked) {
    length = field_def->bits_when_packed();
    // Big-endian targets count from the other end: in a 32-bit register, a 3-bit field at bit 5
    // starts at 32 - 3 - 5 = 24.
    start = big ? register_bits - length - offset : offset;
  } else {
    length = 8 * field_size;
    // For one byte at offset 1 of a 4-byte register, big-endian gives (4 - 1 - 1) * 8 = 16 and
    // little-endian gives 8.
    start = big ? (register_bits / 8 - offset - field_size) * 8 : 8 * offset;
  }
  // With 8-byte halves, a 4-byte field at offset 12 starts at bit 96 on a little-endian target,
  // and 96 - 64 = 32 is its place in the high register. Big-endian gives (16 - 12 - 4) * 8 = 0 in
  // the low register, with nothing to subtract.
  start -= half_adjustment;
  // Register and register size were copied to locals beforehand, because clearing the location
  // discards them. A constant register keeps its constant kind in the subset.
  clear_location(location, constant_record ? LOC_CSUBSETREG : LOC_SUBSETREG, tcgsize_of_type(resultdef));
  location.sreg.subset_register = r;
  location.sreg.subset_size = register_size;
  location.sreg.start_bit = static_cast<std::uint8_t>(start);
  location.sreg.bit_length = static_cast<std::uint8_t>(length);
}

void tcgsubscriptnode::access_field_in_subset_register() {
  tdef* field_def = fieldsym->var_def;
  const bool big = target_system.endian == endian_big;
  const aint offset = fieldsym->field_offset;
  const aint outer_length = location.sreg.bit_length;
  aint length = 0;
  // The record is itself a bit range of a register, so the field's position is added to the
  // record's start. For a record of 4 bytes starting at bit 8, the byte at offset 1 starts at 8 +
  // 8 = 16 on a little-endian target and at 8 + 8 * (4 - 1 - 1) = 24 on a big-endian one.
  aint start = location.sreg.start_bit;
  if (is_bitpacked_record_type(left->resultdef)) {
    length = field_def->bits_when_packed();
    start += big ? outer_length - length - offset : offset;
  } else {
    const aint field_size = field_def->byte_size();
    length = 8 * field_size;
    start += big ? 8 * (left->resultdef->byte_size() - offset - field_size) : 8 * offset;
  }
  // Only size, start and length change; the register and its full size still hold for the narrower
  // range.
  location.size = tcgsize_of_type(resultdef);
  location.sreg.start_bit = static_cast<std::uint8_t>(start);
  location.sreg.bit_length = static_cast<std::uint8_t>(length);
}

void tcgsubscriptnode::access_field_in_memory() {
  tdef* field_def = fieldsym->var_def;
  const aint offset = fieldsym->field_offset;
  aint added = offset;
  if (is_bitpacked_record_type(left->resultdef)) {
    const aint bits = field_def->bits_when_packed();
    added = offset / 8;
    // A packed field that begins on a byte boundary and fills its type exactly is an ordinary
    // memory operand. 16 bits at bit 16 of a 2-byte type fall through with a byte offset of 2. A
    // 3-bit field at bit 19 needs a subset reference: byte offset 2, start bit 3.
    if (offset % 8 != 0 || bits % 8 != 0 || bits != 8 * field_def->byte_size()) {
      // The reference and the kind are saved first, since clearing the location would lose them.
      const treference ref = location.reference;
      const TCGLoc kind = location.kind == LOC_CREFERENCE ? LOC_CSUBSETREF : LOC_SUBSETREF;
      clear_location(location, kind, tcgsize_of_type(resultdef));
      location.sref.ref = ref;
      location.sref.ref.offset = wrap_add<aint>(ref.offset, added);
      location.sref.ref.alignment = ncgmem_dividing_alignment(ref.alignment, added);
      // The field's bit position is known at compile time, so `start_bit` alone expresses it and
      // no register is involved.
      location.sref.bit_index_register = 0;
      location.sref.start_bit = static_cast<std::uint8_t>(offset % 8);
      location.sref.bit_length = static_cast<std::uint8_t>(bits);
      // Tells later loads whether the extracted bits are to be read as a signed value.
      location.sref.signed_field = is_signed_type(field_def);
      return;
    }
  }
  location.reference.offset = wrap_add<aint>(location.reference.offset, added);
  // Uses the alignment of the record's reference, lowered to what the added offset permits.
  location.reference.alignment = ncgmem_dividing_alignment(location.reference.alignment, added);
  location.size = tcgsize_of_type(resultdef);
}

// ---------------------------------------------------------------------------
// Class records

namespace {

// These records have static storage because the global class variables keep pointing at them after
// the installation returns.
tloadvmtaddrnode_class ncgmem_loadvmtaddr_record{};
tloadparentfpnode_class ncgmem_loadparentfp_record{};
taddrnode_class ncgmem_addr_record{};
tderefnode_class ncgmem_deref_record{};
tsubscriptnode_class ncgmem_subscript_record{};
tvecnode_class ncgmem_vec_record{};

template <class T>
tnode_class ncgmem_head() {
  // The part all node classes share: the class itself, a creator of a bare node and a loader. The
  // creators with operands are filled in separately for each record.
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

taddrnode* ncgmem_new_internal_address_of(tnode* operand) {
  auto* node = new tcgaddrnode(operand);
  // This mark is what lets `tcgaddrnode::generate_code` force an operand outside memory into
  // memory instead of reporting an internal error.
  node->flags.include(nf_internal);
  return node;
}

taddrnode* ncgmem_new_internal_address_of_unmarked(tnode* operand) {
  taddrnode* node = ncgmem_new_internal_address_of(operand);
  node->mark_read_written = false;
  return node;
}

}  // namespace

void ncgmem_initialisation() {
  // Assigns only the common base part of the record, leaving the specific creators to the next
  // statements. The class variable is set last in each group, so it points at a completely filled
  // record.
  static_cast<tnode_class&>(ncgmem_loadvmtaddr_record) = ncgmem_head<tcgloadvmtaddrnode>();
  ncgmem_loadvmtaddr_record.create_load_vmt_address = [](tnode* operand) -> tloadvmtaddrnode* {
    return new tcgloadvmtaddrnode(operand);
  };
  loadvmtaddrnode_class = &ncgmem_loadvmtaddr_record;

  static_cast<tnode_class&>(ncgmem_loadparentfp_record) = ncgmem_head<tcgloadparentfpnode>();
  ncgmem_loadparentfp_record.create_load_parent_frame_pointer = [](tprocdef* pd,
                                                                   tloadparentfpkind kind) -> tloadparentfpnode* {
    return new tcgloadparentfpnode(pd, kind);
  };
  loadparentfpnode_class = &ncgmem_loadparentfp_record;

  static_cast<tnode_class&>(ncgmem_addr_record) = ncgmem_head<tcgaddrnode>();
  ncgmem_addr_record.create_address_of = [](tnode* operand) -> taddrnode* { return new tcgaddrnode(operand); };
  // The two internal variants share one constructor path and differ only in `mark_read_written`,
  // which the second one switches off.
  ncgmem_addr_record.create_internal_address_of = &ncgmem_new_internal_address_of;
  ncgmem_addr_record.create_internal_address_of_unmarked = &ncgmem_new_internal_address_of_unmarked;
  addrnode_class = &ncgmem_addr_record;

  static_cast<tnode_class&>(ncgmem_deref_record) = ncgmem_head<tcgderefnode>();
  ncgmem_deref_record.create_deref = [](tnode* operand) -> tderefnode* { return new tcgderefnode(operand); };
  derefnode_class = &ncgmem_deref_record;

  static_cast<tnode_class&>(ncgmem_subscript_record) = ncgmem_head<tcgsubscriptnode>();
  ncgmem_subscript_record.create_field_access = [](tfieldvarsym* field, tnode* operand) -> tsubscriptnode* {
    return new tcgsubscriptnode(field, operand);
  };
  subscriptnode_class = &ncgmem_subscript_record;

  static_cast<tnode_class&>(ncgmem_vec_record) = ncgmem_head<tcgvecnode>();
  ncgmem_vec_record.create_index = [](tnode* value, tnode* index) -> tvecnode* {
    return new tcgvecnode(value, index);
  };
  vecnode_class = &ncgmem_vec_record;
}

}  // namespace qxc
