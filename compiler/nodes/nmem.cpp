// The memory-access nodes: method-table addresses, enclosing frames,
// address-of, dereference, field access and indexing.
#include "nodes/nmem.h"

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/objcnodes.h"
#include "nodes/passdriver.h"
#include "optimise/wpobase.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The record or class a field belongs to, or nil.
tdef* owner_of_field(const tfieldvarsym* field) {
  // `owning_def` is set on the symbol table that holds the field, so a field without a table, or
  // in a table without an owner, gives nil instead of a crash.
  if (field == nullptr || field->owner == nullptr || field->owner->owning_def == nullptr) return nullptr;
  return static_cast<tdef*>(field->owner->owning_def);
}

// The field's offset in bytes; a field of a bit-packed record counts bits.
asizeint field_byte_offset(const tfieldvarsym* field) {
  tdef* owner = owner_of_field(field);
  // The division drops the bits within the byte: a bit offset of 24 gives byte 3, and both 8 and
  // 13 give byte 1. `check_types_special_address` therefore tests the remainder before it calls
  // this.
  if (owner != nullptr && is_bitpacked_record_type(owner)) return field->field_offset / 8;
  return field->field_offset;
}

// True for a literal or folded zero. An index that happens to be zero at run time is not an
// `ordconstn` and gives false.
bool is_ordinal_zero(const tnode* node) {
  return node != nullptr && node->nodetype == ordconstn &&
         constexprint_equal(static_cast<const tordconstnode*>(node)->value, constexprint_from_int64(0));
}

}  // namespace

// ---------------------------------------------------------------------------
// tloadvmtaddrnode

tloadvmtaddrnode::tloadvmtaddrnode(tnode* operand) : tunarynode(loadvmtaddrn, operand) {}

tloadvmtaddrnode::tloadvmtaddrnode(tnode_empty_tag e) : tunarynode(e) {}

// A hook that is nil until something installs a function. `tloadvmtaddrnode::check_types` treats a
// nil hook like a hook that returns nil: no specialisation is being built.
tcurrentspecializationfunction lookup_current_specialization = nullptr;

// Gives the node its class reference type. An object type yields a new `tclassrefdef` to it, a
// class reference keeps its own type, and other types are reported. Nothing is replaced here;
// `first_pass` decides how the address is obtained.
tnode* tloadvmtaddrnode::check_types() {
  check_types_in_place(left);
  if (error_already_reported) return nullptr;
  tdef* type = left->resultdef;
  if (type == nullptr) return nullptr;
  switch (type->def_kind) {
    case objectdef: {
      // A generic whose parameters are all its own names the specialisation
      // being built from it; outside one it cannot stand for a class.
      tdef* target = type;
      // Three outcomes when a specialisation is under way: built from this generic, it takes the
      // generic's place; built from another generic, the use is an error; with no `generic_def` at
      // all, the type stays as written.
      if (static_cast<tstoreddef*>(type)->is_own_generic()) {
        tdef* specialization = lookup_current_specialization != nullptr ? lookup_current_specialization() : nullptr;
        if (specialization == nullptr) {
          // A generic's own methods name it, as their specialisations name
          // themselves: the body is only checked.
          if (!current_routine_is_generic()) emit_message_at(pos, parser_e_type_cannot_generic);
        } else {
          tdef* origin = static_cast<tstoreddef*>(specialization)->generic_def;
          if (origin == type)
            target = specialization;
          else if (origin != nullptr)
            emit_message_at_guarded(pos, parser_e_type_cannot_generic);
        }
      }
      // The type is set even after the generic was reported, so that the nodes above still find a
      // `resultdef`.
      resultdef = new tclassrefdef(target);
      break;
    }
    case classrefdef:
      resultdef = type;
      break;
    default:
      emit_message_at_guarded(pos, parser_e_pointer_object_expected);
      break;
  }
  return nullptr;
}

// There are two cases. A type operand has an address known at link time, and the node mostly
// stays. A value operand needs code that reads the class out of the instance, so the node is
// replaced by a call, a field load or a checked load of the method table.
tnode* tloadvmtaddrnode::first_pass() {
  expectloc = LOC_REGISTER;
  if (left->nodetype == typen) {
    if (current_settings.module_switches.contains(cs_create_pic) && current_procinfo != nullptr)
      current_procinfo->flags.include(pi_needs_got);
    tdef* type = static_cast<ttypenode*>(left)->typedef_;
    if (is_objc_class_type(type) || is_objc_classref_type(type)) {
      // An Objective-C class used as a value is obtained by sending it the class message, so the
      // node becomes a call around a copy of itself. A node that is the receiver of a message must
      // stay a plain class address, as otherwise building the receiver would ask for another such
      // call.
      if (is_objc_class_type(type) && !is_message_receiver && callnode_class != nullptr) {
        tsym* method = lookup_structure_member(type, "CLASSCLASS");
        if (method == nullptr || method->sym_kind != procsym) report_internal_error(2011080601);
        return callnode_class->create_method_call(copy_node_tree(this), "CLASSCLASS", nullptr);
      }
      return nullptr;
    }
    // A routine that the linked program dropped records nothing.
    const bool routine_dead = current_procinfo != nullptr && current_procinfo->procdef != nullptr &&
                              !current_procinfo->procdef->routine_options.contains(po_inline) &&
                              global_wpo_manager->checks_symbol_liveness() &&
                              !global_wpo_manager->symbol_may_be_live(current_procinfo->procdef->assembler_name());
    // The reference is recorded for whole-program optimisation. An inline routine does not count
    // as dropped, since its body can live on in its callers after its own symbol has gone. Without
    // a current routine, nothing counts as dropped and the reference is recorded.
    if (!flags.contains(nf_ignore_for_wpo) && !routine_dead) {
      // A class reference type is followed to the class it points to, because the method table
      // belongs to the class. What is not an object type in the end records nothing.
      tdef* cls = type != nullptr && type->def_kind == classrefdef ? static_cast<tclassrefdef*>(type)->pointed_def
                                                                    : type;
      if (cls != nullptr && cls->def_kind == objectdef) static_cast<tobjectdef*>(cls)->record_vmt_reference();
    }
    return nullptr;
  }
  tdef* type = left->resultdef;
  if (is_objc_class_or_protocol_type(type) || is_objc_classref_type(type)) {
    // The operand moves into the replacement tree. `left` is cleared so that the operand does not
    // hang in two trees at once. The same is done below for ordinary objects.
    tnode* operand = left;
    left = nullptr;
    // The listed Apple targets ask the Objective-C run-time for the class of the instance. The
    // others read the `ISA` field of the object directly.
    switch (target_system.system) {
      case system_aarch64_darwin:
      case system_aarch64_ios:
      case system_x86_64_darwin:
      case system_x86_64_iphonesim:
      case system_i386_iphonesim:
      case system_arm_ios:
      case system_powerpc64_darwin: {
        tnode* call = callnode_class->create_helper_call_in_unit(
            "OBJC", "OBJECT_GETCLASS", callparanode_class->create_para(operand, nullptr));
        return typeconvnode_class->create_explicit_conversion(call, resultdef);
      }
      default:
        return make_objc_object_field_load(operand, "ISA");
    }
  }
  tnode* operand = left;
  left = nullptr;
  // `check_types` has already promised `resultdef` to the parent nodes, so the loaded pointer is
  // converted to exactly that type.
  return typeconvnode_class->create_internal_conversion(make_checked_vmt_load(operand), resultdef);
}

// `other` must be known to be a node of the same class, because the cast comes before the base
// class compares anything. The receiver flag counts, since `first_pass` turns two otherwise equal
// nodes into different trees depending on it.
bool tloadvmtaddrnode::compare_contents(const tnode* other) const {
  return is_message_receiver == static_cast<const tloadvmtaddrnode*>(other)->is_message_receiver &&
         tunarynode::compare_contents(other);
}

// The base copy knows nothing of the fields added here, so they are copied by hand. A new field
// must be added here and in `compare_contents` as well.
tnode* tloadvmtaddrnode::copy_node() const {
  auto* n = static_cast<tloadvmtaddrnode*>(tunarynode::copy_node());
  n->is_message_receiver = is_message_receiver;
  return n;
}

// ---------------------------------------------------------------------------
// tloadparentfpnode: the code generator finds the frame.

tloadparentfpnode::tloadparentfpnode(tprocdef* parentpd, tloadparentfpkind kind)
    : tunarynode(loadparentfpn, nullptr), parentpd(parentpd), kind(kind) {}

tloadparentfpnode::tloadparentfpnode(tnode_empty_tag e) : tunarynode(e) {}

// Reads in the order in which `write_to_unit_file` writes: the base part, the reference, then one
// byte for the kind. `parentpd` is not usable until `resolve_deref_data` has run.
void tloadparentfpnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tunarynode::load_from_unit_file(nodetype, file);
  parentpdref = file.read_reference();
  const std::uint8_t k = file.read_uint8();
  // The byte comes from a file, so it is tested before the cast; a value above `lpf_forload` would
  // give a kind that the enumeration does not have.
  if (k > lpf_forload) {
    report_damaged_unit_file();
    return;
  }
  kind = static_cast<tloadparentfpkind>(k);
}

void tloadparentfpnode::write_to_unit_file(Tcompilerqxufile& file) {
  tunarynode::write_to_unit_file(file);
  file.write_reference(parentpdref);
  file.write_uint8(kind);
}

// Has to run before the node is written, since `write_to_unit_file` stores `parentpdref` and not
// the pointer itself.
void tloadparentfpnode::build_deref_data() {
  tunarynode::build_deref_data();
  parentpdref.record_target(parentpd);
}

void tloadparentfpnode::resolve_deref_data() {
  tunarynode::resolve_deref_data();
  // The lookup accepts objects of any class and the wanted class is tested here. A missing target
  // is damage as well, because this node means nothing without its routine.
  TObject* def = look_up_checked_target(parentpdref, TObject::static_class());
  if (def == nullptr || !def->is_a(tprocdef::static_class())) {
    report_damaged_unit_file();
    return;
  }
  parentpd = static_cast<tprocdef*>(def);
}

// The type does not depend on the routine or the kind: a frame address is an untyped pointer.
tnode* tloadparentfpnode::check_types() {
  resultdef = parentfp_void_pointer_type;
  return nullptr;
}

tnode* tloadparentfpnode::first_pass() {
  expectloc = LOC_REGISTER;
  return nullptr;
}

bool tloadparentfpnode::compare_contents(const tnode* other) const {
  const auto* o = static_cast<const tloadparentfpnode*>(other);
  return parentpd == o->parentpd && kind == o->kind && tunarynode::compare_contents(other);
}

tnode* tloadparentfpnode::copy_node() const {
  auto* n = static_cast<tloadparentfpnode*>(tunarynode::copy_node());
  n->parentpd = parentpd;
  n->kind = kind;
  return n;
}

namespace {

// The wanted frame must enclose the current routine: a routine deeper than
// the current one has no frame yet.
tloadparentfpnode* new_load_parent_frame_pointer(tprocdef* parentpd, tloadparentfpkind kind) {
  if (parentpd == nullptr) report_internal_error(200309288);
  const tprocdef* current = current_procinfo != nullptr ? current_procinfo->procdef : nullptr;
  // With the current routine at level 3, frames of levels 3 and 2 may be asked for, while level 4
  // is an internal error. The test is skipped when there is no current routine or when either
  // routine has no parameter table yet.
  if (current != nullptr && current->parameter_table != nullptr && parentpd->parameter_table != nullptr &&
      current->parameter_table->level < parentpd->parameter_table->level)
    report_internal_error(200309284);
  return new tloadparentfpnode(parentpd, kind);
}

}  // namespace

// The record holds an empty constructor, a loader that fills such an empty node from a unit file,
// and the normal constructor. The latter goes through the function above, so that nodes made
// through the record have had their nesting level tested.
const tloadparentfpnode_class tloadparentfpnode_class_record{
    {tloadparentfpnode::static_class(), []() -> tnode* { return new tloadparentfpnode(tnode_empty); },
     [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tloadparentfpnode(tnode_empty), t, f); }},
    new_load_parent_frame_pointer};


// ---------------------------------------------------------------------------
// taddrnode

taddrnode::taddrnode(tnode* operand) : tunarynode(addrn, operand), mark_read_written(true) {}

taddrnode::taddrnode(tnode_empty_tag e) : tunarynode(e) {}

// The order of the reference and the flag set must match `write_to_unit_file`. `procvar_type`
// itself is filled in later, by `resolve_deref_data`.
void taddrnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tunarynode::load_from_unit_file(nodetype, file);
  procvar_typeref = file.read_reference();
  file.read_small_set(addrnodeflags);
}

void taddrnode::write_to_unit_file(Tcompilerqxufile& file) {
  tunarynode::write_to_unit_file(file);
  file.write_reference(procvar_typeref);
  file.write_small_set(addrnodeflags);
}

void taddrnode::build_deref_data() {
  tunarynode::build_deref_data();
  procvar_typeref.record_target(procvar_type);
}

// A reference that names something other than a definition comes from a
// damaged file.
void taddrnode::resolve_deref_data() {
  tunarynode::resolve_deref_data();
  TObject* def = look_up_checked_target(procvar_typeref, TObject::static_class());
  // Unlike the routine of a parent frame or the field of a field access, this reference may be
  // empty: an address that was not taken for a procedure variable has no such type, and nil is
  // then stored below.
  if (def != nullptr && !def->is_a(tdef::static_class())) {
    report_damaged_unit_file();
    return;
  }
  procvar_type = static_cast<tdef*>(def);
}

// Writing to the address counts as a write to the operand, so the mark is passed down and not kept
// on this node.
void taddrnode::flag_as_written() {
  if (left != nullptr) left->flag_as_written();
}

// The flags are part of the comparison because they change the result: `anf_ofs` selects the
// offset of a routine, and `anf_typedaddr` records that the pointer is typed.
bool taddrnode::compare_contents(const tnode* other) const {
  const auto* o = static_cast<const taddrnode*>(other);
  return procvar_type == o->procvar_type && addrnodeflags == o->addrnodeflags && tunarynode::compare_contents(other);
}

tnode* taddrnode::copy_node() const {
  auto* n = static_cast<taddrnode*>(tunarynode::copy_node());
  n->procvar_type = procvar_type;
  n->addrnodeflags = addrnodeflags;
  return n;
}

void taddrnode::dump_header(std::string& text) const {
  tunarynode::dump_header(text);
  text += ", addrnodeflags = [";
  bool first = true;
  for (std::size_t i = 0; i < taddrnodeflag_count; ++i) {
    // The flag's value is the index into `taddrnodeflag_names`. The comma goes before each name
    // but the first, so two flags print as `[anf_ofs,anf_typedaddr]` and none as `[]`.
    if (!addrnodeflags.contains(static_cast<taddrnodeflag>(i))) continue;
    if (!first) text += ",";
    text += taddrnodeflag_names[i];
    first = false;
  }
  text += "]";
}

void taddrnode::set_routine_address_type() { resultdef = code_pointer_type; }

namespace {

// The pointer type an address-of gives: typed with {$T+}, else `Pointer`.
tdef* address_type_of(taddrnode* node, tdef* operand_type) {
  if (node->localswitches.contains(cs_typed_addresses)) {
    // The flag has to be set together with the typed pointer: `is_big_untyped_address` reads the
    // flag and does not look at the type.
    node->addrnodeflags.include(anf_typedaddr);
    return tpointerdef::shared_pointer_to(operand_type);
  }
  return void_pointer_type;
}

// True for a variable declared at a numeric address. Absolute variables of another kind, such as
// one laid over another variable, give false, since `address` is meaningful for `toaddr` alone.
bool is_fixed_address_absolute(const tnode* node) {
  if (node->nodetype != loadn) return false;
  const tsym* sym = static_cast<const tloadnode*>(node)->symbol;
  return sym->sym_kind == absolutevarsym && static_cast<const tabsolutevarsym*>(sym)->abs_kind == toaddr;
}

// The field access of the operand reached through a dereference of nil, or
// nil: `nil^.f` and `T(nil^).f`.
const tsubscriptnode* field_of_nil_dereference(const tnode* operand) {
  if (operand == nullptr || operand->nodetype != subscriptn) return nullptr;
  const auto* field = static_cast<const tsubscriptnode*>(operand);
  const tnode* inner = field->left;
  // At most one conversion is stepped over, and only one to a record type, which is the
  // `T(nil^).f` form. With two nested conversions the result is nil and the address is computed in
  // the ordinary way.
  if (inner != nullptr && inner->nodetype == typeconvn && is_record_type(inner->resultdef))
    inner = static_cast<const tunarynode*>(inner)->left;
  if (inner == nullptr || inner->nodetype != derefn || !is_record_type(inner->resultdef)) return nullptr;
  const tnode* pointer = static_cast<const tunarynode*>(inner)->left;
  return pointer != nullptr && pointer->nodetype == niln ? field : nullptr;
}

}  // namespace

// Returns true when the operand has an address. Then either `resultdef` is set and the node stays,
// or `special_replacement` holds a constant that the caller must return in its place. On false the
// caller reports the error.
bool taddrnode::check_types_special_address(tnode* innermost) {
  if (innermost->nodetype == loadn && static_cast<tloadnode*>(innermost)->symbol->sym_kind == labelsym) {
    set_routine_address_type();
    return true;
  }
  if (is_fixed_address_absolute(innermost)) {
    // Field accesses on top, conversions only below them: the address is
    // the variable's plus the offsets of the fields.
    std::uint64_t address = static_cast<tabsolutevarsym*>(static_cast<tloadnode*>(innermost)->symbol)->address;
    // The walk goes from the outside in. For `@v.a.b` with `v` at $1000, `a` at offset 8 and `b`
    // at offset 4, it adds 4, then 8, and reaches `v` with $100C.
    tnode* walk = left;
    bool fields_done = false;
    bool plain_path = true;
    while (walk != innermost) {
      if (walk->nodetype == subscriptn && !fields_done) {
        auto* field = static_cast<tsubscriptnode*>(walk);
        tdef* owner = owner_of_field(field->fieldsym);
        // A field of a bit-packed record has an address only if it starts on a byte. Bit offset 16
        // is accepted and adds 2; bit offset 13 leaves a remainder of 5 and is refused.
        if (owner != nullptr && is_bitpacked_record_type(owner) && field->fieldsym->field_offset % 8 != 0) {
          emit_message_at_guarded(field->pos, parser_e_address_cannot_taken_bit);
          return false;
        }
        address += static_cast<std::uint64_t>(field_byte_offset(field->fieldsym));
      } else if (walk->nodetype == typeconvn) {
        // From the first conversion on, a further field access ends the walk without a constant,
        // and the address is then left to the general route.
        fields_done = true;
      } else {
        plain_path = false;
        break;
      }
      walk = static_cast<tunarynode*>(walk)->left;
    }
    // Other paths (a dereference on the way) take the general route below.
    if (plain_path) {
      tdef* type = address_type_of(this, left->resultdef);
      special_replacement = pointerconstnode_class->create_pointer_constant(static_cast<aword>(address), type);
      return true;
    }
  }
  // Nodes that the compiler makes itself carry `nf_internal` and skip the test of whether the
  // source program may take this address.
  if (flags.contains(nf_internal) || valid_for_address_of(left, true)) {
    resultdef = address_type_of(this, left->resultdef);
    return true;
  }
  return false;
}

// Routines and procedure variables are handled first, as they turn into conversions or field
// accesses. What is left must end in something with an address, which
// `check_types_special_address` decides. Constant folding comes last because it needs the
// `resultdef` set there.
tnode* taddrnode::check_types() {
  check_types_in_place(left);
  if (error_already_reported) return nullptr;
  // A variable whose address is taken must have one, so it may not be kept in a register. This is
  // done before the cases are told apart, and so holds for the ones that return early too.
  mark_unfit_for_register(left, tregableinfoflags{ra_addr_regable, ra_addr_taken});
  tnode* result = nullptr;
  tdef* type = left->resultdef;
  const bool procvar_mode = current_settings.mode_switches.contains(m_tp_procvar) ||
                            current_settings.mode_switches.contains(m_mac_procvar);
  // The compiler's own nodes may take the address of a string or set constant, which are stored as
  // data. Other constants are refused even for internal nodes.
  if (node_is_constant(left) &&
      !(flags.contains(nf_internal) && (left->nodetype == stringconstn || left->nodetype == setconstn))) {
    emit_message_at_guarded(left->pos, type_e_cant_take_address_constant);
    return nullptr;
  }
  // `@` on a routine comes here in any mode. `@` on a procedure variable does so only in the modes
  // named by `procvar_mode`, where it means the routine stored in it; elsewhere, and for internal
  // nodes, it is the address of the variable.
  if (type != nullptr &&
      (type->def_kind == procdef || (type->def_kind == procvardef && procvar_mode && !flags.contains(nf_internal)))) {
    auto* routine_type = static_cast<tabstractprocdef*>(type);
    if (typeconvnode_class == nullptr) {
      // Without the conversion class a routine's address stays a plain
      // untyped address.
      resultdef = void_pointer_type;
      return nullptr;
    }
    tnode* operand = left;
    if (type->def_kind == procdef) {
      left = nullptr;
      // The routine first becomes a procedure variable value. Outside the procvar modes that
      // conversion is itself the result; in them it is reduced further, to an untyped code
      // address.
      ttypeconvnode* conversion = typeconvnode_class->create_proc_to_procvar(operand);
      conversion->pos = pos;
      if (procvar_mode) conversion->convnodeflags.include(tcnf_proc_2_procvar_2_voidpointer);
      if (addrnodeflags.contains(anf_ofs)) conversion->convnodeflags.include(tcnf_proc_2_procvar_get_offset_only);
      operand = conversion;
      check_types_in_place(operand);
      // The conversion has been checked already and carries its own type, so it can replace this
      // node at once.
      if (!procvar_mode) return operand;
    } else {
      left = nullptr;
    }
    if (routine_type->is_plain_address()) {
      // Marked before its check, so that a procedure variable stands for
      // itself and is not called.
      tnode* address = typeconvnode_class->create_internal_conversion(
          operand, addrnodeflags.contains(anf_ofs) ? routine_type->code_offset_def() : code_pointer_type);
      // The flag must be set before `check_types_in_place`.
      address->flags.include(nf_load_procvar);
      check_types_in_place(address);
      return address;
    }
    // A method or nested routine is more than one address: its value is a pair of the code address
    // and a self or frame pointer. The value is viewed as the matching record and the `proc` field
    // is picked out, which gives the code address alone.
    if (type->def_kind == procvardef || (routine_type->parameter_table != nullptr &&
                                         routine_type->parameter_table->level > 2)) {
      trecorddef* pair = routine_type->needs_self_reference() ? methodpointer_type : nestedprocpointer_type;
      wrap_in_internal_type_conversion(operand, pair);
      TSymEntry* proc = pair->member_table != nullptr ? pair->member_table->find_plain("proc") : nullptr;
      if (proc == nullptr) report_internal_error(200412041);
      tnode* access = subscriptnode_class->create_field_access(static_cast<tfieldvarsym*>(proc), operand);
      check_types_in_place(access);
      return access;
    }
    // `left` was emptied when the operand was taken over. It is put back so that the node is whole
    // again while the error is reported.
    left = operand;
    emit_message_at_guarded(pos, type_e_variable_identifier_expected);
    return nullptr;
  }
  // The innermost node below fields, dereferences and conversions.
  tnode* innermost = left;
  // Fields, dereferences and conversions are stepped through because they do not decide by
  // themselves whether there is an address. For `@T(p^.f)` the loop stops at the load of `p`.
  while (innermost != nullptr &&
         (innermost->nodetype == subscriptn || innermost->nodetype == derefn || innermost->nodetype == typeconvn))
    innermost = static_cast<tunarynode*>(innermost)->left;
  if (innermost == nullptr) report_internal_error(200412042);
  // The field serves as a second result of the call below. It is cleared before and after, so that
  // a replacement from one check cannot be taken for the result of another.
  special_replacement = nullptr;
  if (!check_types_special_address(innermost)) {
    emit_message_at_guarded(pos, type_e_variable_identifier_expected);
    return nullptr;
  }
  result = special_replacement;
  special_replacement = nullptr;
  // Whoever holds the address can write and read through it, so the variable counts as both. The
  // write is recorded ahead of the read that demands a valid value. Nodes made by
  // `new_internal_address_of_unmarked` leave the variable's state alone.
  if (mark_read_written) {
    record_variable_access(left, vs_written, tvarstateflags{});
    record_variable_access(left, vs_read, tvarstateflags{vsf_must_be_valid});
  }
  if (result != nullptr) return result;
  return try_simplify(false);
}

// Folds the offset-of idiom: with `f` at byte 8 of the record, `@nil^.f` becomes the pointer
// constant 8 and nothing is dereferenced. The constant takes over `resultdef`, so an unchecked
// node is left as it is.
tnode* taddrnode::try_simplify(bool /*after_first_pass*/) {
  const tsubscriptnode* field = field_of_nil_dereference(left);
  if (field == nullptr || resultdef == nullptr) return nullptr;
  return pointerconstnode_class->create_pointer_constant(static_cast<aword>(field_byte_offset(field->fieldsym)),
                                                        resultdef);
}

tnode* taddrnode::first_pass() {
  first_pass_in_place(left);
  if (!error_already_reported) expectloc = LOC_REGISTER;
  return nullptr;
}

// True for `@x` with a plain `Pointer` result when `x` takes more than one byte: a four-byte
// integer gives true, a single byte false. An address node whose operand has not been type-checked
// gives false.
bool is_big_untyped_address(const tnode* node) {
  if (node == nullptr || node->nodetype != addrn) return false;
  const auto* address = static_cast<const taddrnode*>(node);
  return !address->addrnodeflags.contains(anf_typedaddr) && address->left != nullptr &&
         address->left->resultdef != nullptr && address->left->resultdef->byte_size() > 1;
}

// ---------------------------------------------------------------------------
// tderefnode

tderefnode::tderefnode(tnode* operand) : tunarynode(derefn, operand) {}

tderefnode::tderefnode(tnode_empty_tag e) : tunarynode(e) {}

// The pointer itself is read here, so it must hold a value, even when the dereference is the
// target of an assignment.
tnode* tderefnode::check_types() {
  check_types_in_place(left);
  record_variable_access(left, vs_read, tvarstateflags{vsf_must_be_valid});
  if (error_already_reported) return nullptr;
  // Without a call, `f^` for a function variable `f` would try to dereference the variable. The
  // call is made first, so that the type tested below is that of the function result.
  convert_procvar_to_call(left, false);
  tdef* type = left->resultdef;
  if (type != nullptr && type->def_kind == pointerdef) {
    resultdef = static_cast<tpointerdef*>(type)->pointed_def;
  } else if (type != nullptr && type->def_kind == undefineddef) {
    // The target of a type that is still undefined is undefined as well. Passing that on lets the
    // check of the surrounding expression continue without a false error.
    resultdef = cundefineddef->construct(true);
  } else {
    emit_message_at_guarded(pos, parser_e_illegal_qualifier);
  }
  return nullptr;
}

tnode* tderefnode::first_pass() {
  first_pass_in_place(left);
  if (!error_already_reported) expectloc = LOC_REFERENCE;
  return nullptr;
}

// The mark is not passed to `left`: `p^ := 1` changes what `p` points to and leaves `p` itself
// unwritten.
void tderefnode::flag_as_written() { flags.include(nf_write); }

// ---------------------------------------------------------------------------
// tsubscriptnode

tsubscriptnode::tsubscriptnode(tfieldvarsym* fieldsym, tnode* operand)
    : tunarynode(subscriptn, operand), fieldsym(fieldsym) {}

tsubscriptnode::tsubscriptnode(tnode_empty_tag e) : tunarynode(e) {}

// The field is stored as a reference. `fieldsym` stays unset until `resolve_deref_data`, so the
// node must not be type-checked before that.
void tsubscriptnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tunarynode::load_from_unit_file(nodetype, file);
  fieldsymref = file.read_reference();
}

void tsubscriptnode::write_to_unit_file(Tcompilerqxufile& file) {
  tunarynode::write_to_unit_file(file);
  file.write_reference(fieldsymref);
}

void tsubscriptnode::build_deref_data() {
  tunarynode::build_deref_data();
  fieldsymref.record_target(fieldsym);
}

// A field access without its field cannot be checked or generated: the
// file is damaged.
void tsubscriptnode::resolve_deref_data() {
  tunarynode::resolve_deref_data();
  TObject* sym = look_up_checked_target(fieldsymref, TObject::static_class());
  if (sym == nullptr || !sym->is_a(tfieldvarsym::static_class())) {
    report_damaged_unit_file();
    return;
  }
  fieldsym = static_cast<tfieldvarsym*>(sym);
}

tnode* tsubscriptnode::check_types() {
  check_types_in_place(left);
  convert_procvar_to_call(left, false);
  resultdef = fieldsym->var_def;
  // The mark is made by the access itself, so a record whose float fields are never accessed by
  // name is not marked here. Objects are not affected, as the test asks for a record type.
  if (is_real_float_type(resultdef) && is_record_type(left->resultdef))
    mark_unfit_for_register(left, tregableinfoflags{ra_addr_regable});
  return nullptr;
}

// With a class instance on the left, `obj.f := 1` writes into the object and not into the variable
// `obj`. For a plain record the field is part of the variable, so the write is passed down to it.
void tsubscriptnode::flag_as_written() {
  flags.include(nf_write);
  if (left != nullptr && !is_implicit_reference_type(left->resultdef)) left->flag_as_written();
}

// The location of a field follows from that of the whole value, which is why `left` has to go
// through its first pass beforehand. A field of a class instance is in memory, wherever the
// reference to the instance is kept.
tnode* tsubscriptnode::first_pass() {
  first_pass_in_place(left);
  if (error_already_reported) return nullptr;
  if (is_implicit_reference_type(left->resultdef)) {
    expectloc = LOC_REFERENCE;
    return nullptr;
  }
  switch (left->expectloc) {
    case LOC_CONSTANT:
    case LOC_REGISTER:
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER:
    case LOC_SUBSETREG:
      // A value of up to 8 bytes can have its field picked out of the register as a subset. A
      // 12-byte one cannot, and its field is expected in memory.
      expectloc = left->resultdef->byte_size() <= 8 ? LOC_SUBSETREG : LOC_REFERENCE;
      break;
    case LOC_CREGISTER:
    case LOC_CSUBSETREG:
      expectloc = LOC_CSUBSETREG;
      break;
    case LOC_CREFERENCE:
    case LOC_REFERENCE:
      expectloc = left->expectloc;
      break;
    // Any other location means that `left` cannot hold a record, or that its first pass did not
    // set `expectloc`.
    default:
      report_internal_error(20060521);
  }
  return nullptr;
}

bool tsubscriptnode::compare_contents(const tnode* other) const {
  return fieldsym == static_cast<const tsubscriptnode*>(other)->fieldsym && tunarynode::compare_contents(other);
}

tnode* tsubscriptnode::copy_node() const {
  auto* n = static_cast<tsubscriptnode*>(tunarynode::copy_node());
  n->fieldsym = fieldsym;
  return n;
}

// ---------------------------------------------------------------------------
// tvecnode

tvecnode::tvecnode(tnode* value, tnode* index) : tbinarynode(vecn, value, index) {}

tvecnode::tvecnode(tnode_empty_tag e) : tbinarynode(e) {}

// Chooses the type to which `tvecnode::check_types` converts the index. For arrays with fixed
// bounds it carries those bounds, so that the conversion can check the index against them; for the
// others it is an integer of suitable width.
tdef* index_type_for_indexing(tdef* operand_type, tnode* index) {
  tdef* index_type = index->resultdef;
  switch (operand_type->def_kind) {
    case arraydef: {
      auto* array = static_cast<tarraydef*>(operand_type);
      if (array->array_options.contains(ado_IsVariant)) report_internal_error(200707031);
      if (is_open_array_type(array) || is_array_constructor_type(array)) {
        // A signed index that is not constant stays signed. When range checks are on,
        // `add_dynamic_range_check` turns it unsigned for the comparison and catches negative
        // values there.
        if (is_signed_type(index_type) && !node_is_constant(index)) return ptr_sint_type;
        return ptr_uint_type;
      }
      if (is_special_array_type(array)) return native_uint_type;
      tdef* range = array->range_def;
      // Both enumerations must come from the same root; a subrange of the same enumeration is
      // enough for that. The array's own range type is used if the array covers all of it.
      // Otherwise a subrange with the array's bounds is made, so that the index is held to the
      // array and not to the whole enumeration.
      if (range != nullptr && range->def_kind == enumdef && index_type != nullptr && index_type->def_kind == enumdef &&
          static_cast<tenumdef*>(range)->root_enumeration() == static_cast<tenumdef*>(index_type)->root_enumeration()) {
        auto* range_enum = static_cast<tenumdef*>(range);
        if (array->low_range == range_enum->min_value && array->high_range == range_enum->max_value) return range;
        return tenumdef::construct_subrange(static_cast<tenumdef*>(index_type)->root_enumeration(), array->low_range,
                                            array->high_range);
      }
      if (range != nullptr && range->def_kind == orddef && index_type != nullptr && index_type->def_kind == orddef &&
          !is_boolean_type(index_type)) {
        auto* range_ord = static_cast<torddef*>(range);
        auto* index_ord = static_cast<torddef*>(index_type);
        const Tconstexprint low = constexprint_from_int64(array->low_range);
        const Tconstexprint high = constexprint_from_int64(array->high_range);
        // The new type combines the index's ordinal kind with the array's bounds: an `s32bit`
        // index into `array[1..10]` whose range type is `u8bit` becomes `s32bit` with 1..10. When
        // kind and bounds agree already, the range type itself serves.
        if (index_ord->ord_kind != range_ord->ord_kind || !constexprint_equal(low, range_ord->low) ||
            !constexprint_equal(high, range_ord->high))
          return new torddef(index_ord->ord_kind, low, high, true);
      }
      // Reached when index and range do not fit together, for instance an integer index into an
      // array over an enumeration. The conversion to the range type then has to accept or refuse
      // it.
      return range;
    }
    case pointerdef:
      return static_cast<tpointerdef*>(operand_type)->integer_companion_def();
    case stringdef: {
      auto* string = static_cast<tstringdef*>(operand_type);
      if (is_open_shortstring_type(string)) return byte_type;
      // The bounds run from 0 to the declared length, so `string[20]` takes 0..20. Index 0 is
      // allowed because a short string keeps its length byte there.
      if (string->string_kind == st_shortstring)
        return new torddef(u8bit, constexprint_from_int64(0), constexprint_from_int64(string->max_length), true);
      return native_uint_type;
    }
    default:
      return native_sint_type;
  }
}

namespace {

// A pointer that may be indexed like an array: with pointer arithmetic on
// now or when the type was made, or a pointer to characters.
bool pointer_may_be_indexed(tpointerdef* pointer, const tlocalswitches& switches) {
  // Untyped pointers are refused first: their elements have no size, so even pointer arithmetic
  // does not make them indexable.
  if (is_untyped_pointer_type(pointer)) return false;
  if (switches.contains(cs_pointermath) || pointer->has_pointer_math) return true;
  tdef* target = pointer->pointed_def;
  if (is_char_type(target) || is_widechar_type(target)) return true;
  return target != nullptr && target->def_kind == arraydef && is_zero_based_array_type(target) &&
         (is_char_type(static_cast<tarraydef*>(target)->element_def) ||
          is_widechar_type(static_cast<tarraydef*>(target)->element_def));
}

// The routine whose parameter table holds the open-array parameter, or nil.
tabstractprocdef* routine_of_parameter(const tsym* parameter) {
  if (parameter == nullptr || parameter->owner == nullptr || parameter->owner->owning_def == nullptr) return nullptr;
  auto* def = static_cast<tdef*>(parameter->owner->owning_def);
  // The owner of the symbol table may be something other than a routine, such as a record; the
  // cast is therefore made for the two routine kinds alone.
  return def->def_kind == procdef || def->def_kind == procvardef ? static_cast<tabstractprocdef*>(def) : nullptr;
}

// Calling conventions under which an open array comes without its high value.
bool passes_no_high_value(tproccalloption convention) {
  switch (convention) {
    case pocall_cdecl:
    case pocall_cppdecl:
    case pocall_mwpascal:
    case pocall_sysv_abi_cdecl:
    case pocall_ms_abi_cdecl:
      return true;
    case pocall_safecall:
      return target_system.flags.contains(tf_safecall_clearstack);
    default:
      return false;
  }
}

// The wrapping function replaces the node through its argument, so what must be used afterwards is
// the returned node and not the one passed in.
tnode* converted(tnode* node, tdef* def, std::uint8_t kind) {
  wrap_in_conversion_of_kind(node, def, kind);
  return node;
}

constexpr std::uint8_t explicit_conversion = 1;
constexpr std::uint8_t internal_conversion = 2;

}  // namespace

// Returns nil when no check is wanted or possible, and otherwise a block that replaces the whole
// node. The block evaluates the index once, compares it with the hidden high value, calls the
// error helper if it is too large, and ends with the indexing itself, which gives the block its
// value.
tnode* tvecnode::add_dynamic_range_check() {
  // A slice has no single index to compare, so it gets no check here.
  if (!localswitches.contains(cs_check_range) || right->nodetype == rangen) return nullptr;
  if (!is_open_array_type(left->resultdef) && !is_array_of_const_type(left->resultdef)) return nullptr;
  // The parameter may have been wrapped in pairs of dereference and address-of. Beneath them there
  // must be a plain load, as its symbol is what leads to the high value.
  tnode* array = skip_deref_address_pairs(left);
  if (array == nullptr || array->nodetype != loadn) report_internal_error(2014040601);
  auto* parameter = static_cast<tloadnode*>(array)->symbol;
  tabstractprocdef* routine = routine_of_parameter(parameter);
  if (routine != nullptr && passes_no_high_value(routine->calling_convention)) return nullptr;
  if (parameter->sym_kind != paravarsym) return nullptr;
  // The check is built of conversions, a comparison, an if statement and a
  // helper call; without those classes no check is made.
  if (typeconvnode_class == nullptr || addnode_class == nullptr || ifnode_class == nullptr ||
      callnode_class == nullptr || assignmentnode_class == nullptr)
    return nullptr;
  // A parameter without its hidden high value was reported as an error.
  tnode* high_load = make_high_load(static_cast<tparavarsym*>(parameter));
  if (high_load == nullptr) return nullptr;

  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* temp = nullptr;
  tdef* index_type = right->resultdef;
  // The index appears in the comparison and in the indexing. An expression such as `next()` would
  // be called twice, so its value goes into a temp first and both places read the temp.
  if (!node_is_read_only_value(right)) {
    // Persistent, so that it can be released to a normal temp for the
    // indexing that follows the check.
    temp = tempcreatenode_class->create_temp(index_type, index_type->byte_size(), tt_persistent, true);
    chain_statement(cursor, temp);
    chain_statement(cursor, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(temp), right));
    right = temprefnode_class->create_temp_ref(temp);
  }
  // Switched off before the node is copied into the block. The copy is type-checked in its turn,
  // and with the switch still on it would build another check around itself without end.
  localswitches.exclude(cs_check_range);
  // One unsigned comparison covers both bounds. With a high value of 9 the limit is 10: index 9
  // passes, 10 fails, and -1 becomes the largest unsigned value and fails too.
  tdef* unsigned_type = unsigned_integer_type_of_same_size(index_type);
  tnode* high = converted(high_load, unsigned_type, explicit_conversion);
  tnode* limit = addnode_class->create_binary_operator(addn, high, ordconstnode_class->create_ordinal_constant(
                                                                       constexprint_from_int64(1), unsigned_type, false));
  // An empty open array has a high value of -1, which is the largest unsigned value; adding 1
  // wraps it to 0, and any index is then too large. The wrap is intended, so neither overflow nor
  // range checks may apply to this addition.
  limit->localswitches.exclude(cs_check_overflow);
  limit->localswitches.exclude(cs_check_range);
  tnode* index_value = converted(copy_node_tree(right), unsigned_type, explicit_conversion);
  chain_statement(cursor,
                ifnode_class->create_internal_if(
                    addnode_class->create_binary_operator(gten, index_value, limit),
                    callnode_class->create_helper_call("kzr_rangeerror", nullptr), nullptr));
  // The release comes before the last statement although that still reads the temp: the temp
  // becomes a normal one here and is not freed on the spot.
  if (temp != nullptr) chain_statement(cursor, tempdeletenode_class->create_release_to_normal(temp));
  // `right` is by now the temp reference, or the original expression if reading it twice does no
  // harm, so the copy does not evaluate the index expression again.
  chain_statement(cursor, copy_node_tree(this));
  return block;
}

// Settles the type of the index, then that of the element, by the kind of the operand. The result
// is nil unless `add_dynamic_range_check` delivers a block to put in the node's place.
tnode* tvecnode::check_types() {
  check_types_in_place(left);
  check_types_in_place(right);
  // A string literal has to become a real string type before it can be indexed. Up to 255
  // characters fit a short string; 256 or more make it an ansistring.
  if (left->nodetype == stringconstn && static_cast<tstringconstnode*>(left)->cst_type == cst_conststring) {
    auto* text = static_cast<tstringconstnode*>(left);
    wrap_in_type_conversion(left, text->len < 256 ? static_cast<tdef*>(shortstring_type) : current_ansistring_type());
  }
  // Read after the literal was converted, since the conversion changes the type of `left`.
  tdef* type = left->resultdef;
  // These operands are pointers underneath, and indexing follows the pointer, so the variable must
  // hold a value even if only an element is written. A fixed array need not be filled before its
  // elements are assigned.
  if (is_dynamic_array_type(type) || is_ansistring_type(type) || is_wide_or_unicode_string_type(type) ||
      (type != nullptr && type->def_kind == pointerdef))
    record_variable_access(left, vs_read, tvarstateflags{vsf_must_be_valid});
  record_variable_access(right, vs_read, tvarstateflags{vsf_must_be_valid});
  if (error_already_reported || type == nullptr) return nullptr;

  const bool slice = right->nodetype == rangen;
  if (!slice) wrap_in_type_conversion(right, index_type_for_indexing(type, right));
  // These values hold their elements in place, and an index computed at run time needs memory to
  // address, so the variable is kept out of a register.
  if ((type->def_kind == arraydef && !is_special_array_type(type)) || is_shortstring_type(type) ||
      is_longstring_type(type))
    mark_unfit_for_register(left, tregableinfoflags{ra_addr_regable});

  switch (type->def_kind) {
    case arraydef: {
      auto* array = static_cast<tarraydef*>(type);
      // A slice of an array keeps the type of the array; a single index gives the element.
      resultdef = slice ? type : array->element_def;
      if (!slice && array->range_def != nullptr && right->resultdef != nullptr &&
          rate_implicit_conversion(right->resultdef, array->range_def, right->nodetype) == te_incompatible) {
        report_incompatible_types(right->resultdef, array->range_def);
        return nullptr;
      }
      // The check can be built only now, as it compares the index in the type it was converted to
      // above.
      if (tnode* check = add_dynamic_range_check()) return check;
      // An enumeration element of a bit-packed array is as wide as its
      // range needs, not as the enumeration's packing made it.
      if (!slice && is_bitpacked_array_type(array) && resultdef->def_kind == enumdef &&
          array->element_bit_size() / 8 != static_cast<asizeint>(resultdef->byte_size())) {
        auto* element = static_cast<tenumdef*>(resultdef);
        tenumdef* narrowed =
            tenumdef::construct_subrange(element->root_enumeration(), element->min_value, element->max_value);
        narrowed->set_storage_size(1);
        resultdef = narrowed;
      }
      return nullptr;
    }
    case pointerdef: {
      auto* pointer = static_cast<tpointerdef*>(type);
      if (!pointer_may_be_indexed(pointer, localswitches)) {
        emit_message_at_guarded(pos, type_e_array_type_required);
        return nullptr;
      }
      // The pointer is viewed as an array of its target type, so that the later passes handle
      // `p[i]` like any other array access.
      tarraydef* view = tarraydef::construct_from_pointer(pointer);
      wrap_in_type_conversion(left, view);
      resultdef = slice ? static_cast<tdef*>(view) : view->element_def;
      return nullptr;
    }
    case stringdef: {
      auto* string = static_cast<tstringdef*>(type);
      tdef* element;
      switch (string->string_kind) {
        case st_shortstring:
        case st_longstring:
        case st_ansistring:
          element = char_type;
          break;
        case st_widestring:
        case st_unicodestring:
          element = widechar_type;
          break;
        default:
          report_internal_error(2013112902);
      }
      if (slice) {
        resultdef = tarraydef::construct_from_pointer(element == char_type ? char_pointer_type : widechar_pointer_type);
      } else {
        resultdef = element;
        // These strings start at 1 unless zero-based strings are switched on, so a constant index
        // of 0 is an error. Short strings are exempt, since their element 0 is the length byte. An
        // index that is zero at run time is not noticed here.
        if (string->string_kind != st_shortstring && !localswitches.contains(cs_zerobasedstrings) &&
            is_ordinal_zero(right))
          emit_message_at_guarded(pos, cg_e_element_zero_ansi_wide);
      }
      return nullptr;
    }
    case variantdef:
      resultdef = variant_type;
      return nullptr;
    default:
      emit_message_at_guarded(pos, type_e_array_type_required);
      return nullptr;
  }
}

// As with fields, an element reached through an implicit reference is not part of the variable, so
// the write stops at this node in that case.
void tvecnode::flag_as_written() {
  flags.include(nf_write);
  if (left != nullptr && !is_implicit_reference_type(left->resultdef)) left->flag_as_written();
}

void tvecnode::set_element_location() {
  const bool constant = left->expectloc == LOC_CREFERENCE;
  // Elements of whole bytes can be addressed like ordinary memory even in a bit-packed array. With
  // 16-bit elements 16 % 8 is 0 and a plain reference is expected; with 3-bit elements the
  // remainder is 3 and a subset reference is needed. The constness of `left` is kept either way.
  if (is_bitpacked_array_type(left->resultdef) && static_cast<tarraydef*>(left->resultdef)->element_bit_size() % 8 != 0)
    expectloc = constant ? LOC_CSUBSETREF : LOC_SUBSETREF;
  else
    expectloc = constant ? LOC_CREFERENCE : LOC_REFERENCE;
}

tnode* tvecnode::first_pass() {
  first_pass_in_place(left);
  first_pass_in_place(right);
  if (error_already_reported) return nullptr;
  tdef* type = left->resultdef;
  // Writing one character must not change other variables that share the same string data, so the
  // string goes through its `_unique` helper first. Wide strings are left out on Windows-like
  // targets, where they are not reference counted.
  if (flags.contains(nf_callunique)) {
    const bool winlike = target_system.flags.contains(tf_winlikewidestring);
    // Without the call and conversion classes the value is used as it is.
    const bool can_call = callnode_class != nullptr && typeconvnode_class != nullptr;
    if (can_call &&
        (is_ansistring_type(type) || is_unicodestring_type(type) || (is_widestring_type(type) && !winlike))) {
      const shortstring name =
          shortstring("kzr_") + static_cast<tstringdef*>(type)->helper_name_part() + shortstring("_unique");
      // The helper takes and returns an untyped pointer. The inner conversion hides the string
      // type from the call, and the outer one gives the result its type back, so that the element
      // type found earlier still holds.
      tnode* operand = converted(left, void_pointer_type, internal_conversion);
      left = converted(callnode_class->create_helper_call(name, callparanode_class->create_para(operand, nullptr)),
                       type, internal_conversion);
      // `left` is a new tree, and its `expectloc` is read below, so it needs a first pass of its
      // own.
      first_pass_in_place(left);
    }
    // Cleared so that another first pass over this node does not wrap the string in a second
    // helper call.
    flags.exclude(nf_callunique);
  }
  // A range index is accepted by the type check, but it has to be consumed by the node above. One
  // that is still here has no element to load and is an error.
  if (right->nodetype == rangen) {
    emit_message_at_guarded(right->pos, parser_e_illegal_expression);
    return nullptr;
  }
  if (type != nullptr && type->def_kind == arraydef)
    set_element_location();
  else
    expectloc = left->expectloc == LOC_CREFERENCE ? LOC_CREFERENCE : LOC_REFERENCE;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Class records

namespace {

tloadvmtaddrnode* new_load_vmt_address(tnode* operand) { return new tloadvmtaddrnode(operand); }

taddrnode* new_address_of(tnode* operand) { return new taddrnode(operand); }

// The `nf_internal` mark lets the compiler take addresses that source code may not: it skips the
// test for a valid operand, admits string and set constants, and takes the address of a procedure
// variable itself.
taddrnode* new_internal_address_of(tnode* operand) {
  auto* n = new taddrnode(operand);
  n->flags.include(nf_internal);
  return n;
}

// For addresses that the compiler needs for its own purposes and that should not make the variable
// count as written or read.
taddrnode* new_internal_address_of_unmarked(tnode* operand) {
  taddrnode* n = new_internal_address_of(operand);
  n->mark_read_written = false;
  return n;
}

tderefnode* new_deref(tnode* operand) { return new tderefnode(operand); }

tsubscriptnode* new_field_access(tfieldvarsym* fieldsym, tnode* operand) {
  return new tsubscriptnode(fieldsym, operand);
}

tvecnode* new_index(tnode* value, tnode* index) { return new tvecnode(value, index); }

}  // namespace

const tloadvmtaddrnode_class tloadvmtaddrnode_class_record{
    {tloadvmtaddrnode::static_class(), []() -> tnode* { return new tloadvmtaddrnode(tnode_empty); },
     [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tloadvmtaddrnode(tnode_empty), t, f); }},
    new_load_vmt_address};

// The last three entries are filled by position and have the same signature, so swapping them
// would compile without a message and change which flags new nodes get.
const taddrnode_class taddrnode_class_record{
    {taddrnode::static_class(), []() -> tnode* { return new taddrnode(tnode_empty); },
     [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new taddrnode(tnode_empty), t, f); }},
    new_address_of,
    new_internal_address_of,
    new_internal_address_of_unmarked};

const tderefnode_class tderefnode_class_record{
    {tderefnode::static_class(), []() -> tnode* { return new tderefnode(tnode_empty); },
     [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tderefnode(tnode_empty), t, f); }},
    new_deref};

const tsubscriptnode_class tsubscriptnode_class_record{
    {tsubscriptnode::static_class(), []() -> tnode* { return new tsubscriptnode(tnode_empty); },
     [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tsubscriptnode(tnode_empty), t, f); }},
    new_field_access};

const tvecnode_class tvecnode_class_record{
    {tvecnode::static_class(), []() -> tnode* { return new tvecnode(tnode_empty); },
     [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tvecnode(tnode_empty), t, f); }},
    new_index};

// Nodes are created through these pointers and not with `new`. The records are constant but the
// pointers are not, so a pointer can be set to a record that creates a derived class, and the
// passes above will then build that class.
const tloadvmtaddrnode_class* loadvmtaddrnode_class = &tloadvmtaddrnode_class_record;
const tloadparentfpnode_class* loadparentfpnode_class = &tloadparentfpnode_class_record;
const taddrnode_class* addrnode_class = &taddrnode_class_record;
const tderefnode_class* derefnode_class = &tderefnode_class_record;
const tsubscriptnode_class* subscriptnode_class = &tsubscriptnode_class_record;
const tvecnode_class* vecnode_class = &tvecnode_class_record;

// Must stay in the order of the `taddrnodeflag` values, because `dump_header` uses the flag as the
// index.
const char* const taddrnodeflag_names[taddrnodeflag_count] = {"anf_ofs", "anf_typedaddr"};

}  // namespace qxc
