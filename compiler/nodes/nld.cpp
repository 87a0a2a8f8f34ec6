// The load, type, type-information, assignment and array-constructor nodes.
#include "nodes/nld.h"

#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "nodes/htypechk.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Helpers

namespace {

// The routine whose local or parameter table this is, or nil.
tprocdef* routine_of_table(const TSymtable* table) {
  // Both a missing table and a table without an owner give nil, and so does an owner that is not a
  // routine. The kind test must come before the downcast, since owning_def may be any tdef.
  if (table == nullptr || table->owning_def == nullptr) return nullptr;
  auto* def = static_cast<tdef*>(table->owning_def);
  return def->def_kind == procdef ? static_cast<tprocdef*>(def) : nullptr;
}

// The routine being compiled, or nil outside a routine body.

void note_pic_got_use() {
  // The flag lives in the current procinfo, so with no routine in progress there is nothing to
  // mark and the call does nothing. Without cs_create_pic it also does nothing, which lets callers
  // skip that test.
  if (current_settings.module_switches.contains(cs_create_pic) && current_procinfo != nullptr)
    current_procinfo->flags.include(pi_needs_got);
}

}  // namespace

// ---------------------------------------------------------------------------
// tloadnode

tloadnode::tloadnode(tsym* symbol, tprocdef* procdef, TSymtable* symtable)
    : tunarynode(loadn, nullptr), procdef(procdef), symbol(symbol), found_in_table(symtable) {}

tloadnode::tloadnode(tnode_empty_tag e) : tunarynode(e) {}

// Reads the fields in exactly the order write_to_unit_file puts them out. Only references are
// filled in here; symbol, procdef and found_in_table become usable after resolve_deref_data.
void tloadnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tunarynode::load_from_unit_file(nodetype, file);
  symbolref = file.read_reference();
  procdefref = file.read_reference();
  file.read_small_set(loadnodeflags);
}

// Writes the references, not the pointers, so build_deref_data must have recorded the targets
// first. found_in_table is not stored, because loading derives it again from the symbol's owner.
void tloadnode::write_to_unit_file(Tcompilerqxufile& file) {
  tunarynode::write_to_unit_file(file);
  file.write_reference(symbolref);
  file.write_reference(procdefref);
  file.write_small_set(loadnodeflags);
}

void tloadnode::build_deref_data() {
  tunarynode::build_deref_data();
  symbolref.record_target(symbol);
  procdefref.record_target(procdef);
}

// A reference that names no symbol, or a routine reference that names no
// routine, comes from a damaged file: a load without its symbol cannot be
// checked or generated.
void tloadnode::resolve_deref_data() {
  tunarynode::resolve_deref_data();
  // The lookup asks only for a TObject, so the is_a test is what makes the later static_cast to
  // tsym valid.
  TObject* sym = look_up_checked_target(symbolref, TObject::static_class());
  if (sym == nullptr || !sym->is_a(tsym::static_class())) {
    report_damaged_unit_file();
    return;
  }
  symbol = static_cast<tsym*>(sym);
  TObject* def = look_up_checked_target(procdefref, TObject::static_class());
  // A nil routine is accepted, because loads of anything but a routine carry none. Only an object
  // of the wrong class counts as damage.
  if (def != nullptr && !def->is_a(tprocdef::static_class())) {
    report_damaged_unit_file();
    return;
  }
  procdef = static_cast<tprocdef*>(def);
  found_in_table = symbol->owner;
}

// Sets resultdef by symbol kind, adds a use to variables and may attach a left child that
// first_pass relies on later. A nil result keeps this node in the tree.
tnode* tloadnode::check_types() {
  switch (symbol->sym_kind) {
    case staticvarsym: {
      auto* var = static_cast<tstaticvarsym*>(symbol);
      var->add_uses(1);
      tprocdef* routine = current_routine();
      TSymtable* table = var->owner;
      // A unit-level variable must stay in memory when it is read from a routine at another level,
      // for example table level 1 against local level 2, because a register of one routine is not
      // visible in another. Unit finalization is excluded by its kind even where the levels agree.
      if (routine != nullptr && table != nullptr && table->table_kind == staticsymtable &&
          ((routine->local_table != nullptr && table->level != routine->local_table->level) ||
           routine->routine_kind == potype_unitfinalize))
        mark_unfit_for_register(this, tregableinfoflags{ra_different_scope});
      resultdef = var->var_def;
      // The type must already be set here, since a nil result from optional_rewrite leaves this
      // very node in the tree.
      if (var->var_options.contains(vo_is_thread_var)) return optional_rewrite();
      return nullptr;
    }
    case localvarsym:
    case paravarsym: {
      auto* var = static_cast<tabstractnormalvarsym*>(symbol);
      var->add_uses(1);
      tprocdef* routine = current_routine();
      TSymtable* table = var->owner;
      // Equal levels mean the variable belongs to the routine being compiled and needs no frame
      // lookup. With a parameter table at level 3 and a variable table at level 2, the variable
      // belongs to an enclosing routine and the branch is taken.
      if (routine != nullptr && table != nullptr &&
          (table->table_kind == localsymtable || table->table_kind == parasymtable) &&
          routine->parameter_table != nullptr && table->level != routine->parameter_table->level) {
        // A variable of an enclosing routine is reached through its frame.
        if (left != nullptr) report_internal_error(200309289);
        tprocdef* owner = routine_of_table(table);
        if (owner == nullptr) report_internal_error(200309289);
        // From here on left holds the frame pointer of the owning routine. Because the branch
        // demands an empty left on entry, it must not run a second time on the same node.
        left = loadparentfpnode_class->create_load_parent_frame_pointer(owner, lpf_forload);
        // The nested routine needs a real frame of the owner to reach the variable, and an inlined
        // owner would not have one of its own.
        owner->routine_options.exclude(po_inline);
        mark_unfit_for_register(this, tregableinfoflags{ra_different_scope});
      }
      resultdef = var->var_def;
      if (var->var_options.contains(vo_is_self) && resultdef != nullptr) {
        // For old-style objects and records, self can be loaded as the address of the instance
        // instead of the instance itself. The flag selects that, so the type becomes a pointer to
        // the record.
        if ((is_old_object_type(resultdef) || is_record_type(resultdef)) &&
            loadnodeflags.contains(loadnf_load_self_pointer)) {
          resultdef = tpointerdef::shared_pointer_to(resultdef);
        } else if (objc_id_type != nullptr && resultdef == objc_id_type) {
          // "self" of an Objective-C class method is the class itself.
          TSymtable* params = var->owner;
          // The table's owner is looked at directly, not through current_routine, so a self
          // belonging to an enclosing method is typed by that method.
          auto* routine = params != nullptr ? static_cast<tdef*>(params->owning_def) : nullptr;
          if (routine != nullptr && routine->def_kind == tdeftyp::procdef) {
            auto* method = static_cast<tprocdef*>(routine);
            if (method->routine_options.contains(po_classmethod) && method->owner_struct != nullptr)
              resultdef = cclassrefdef->construct(method->owner_struct);
          }
        }
      }
      return nullptr;
    }
    case procsym: {
      auto* routines = static_cast<tprocsym*>(symbol);
      // With no overload chosen yet the first one in the list stands in, so the load has a type at
      // once. set_routine_load_definition can replace it later.
      if (procdef == nullptr) {
        if (routines->overloads != nullptr && routines->overloads->item_count() > 0)
          procdef = static_cast<tprocdef*>(routines->overloads->item_at(0));
        if (procdef == nullptr) {
          // The routine's own name inside its heading, before it has a
          // declaration: no value yet.
          emit_message_at_guarded(pos, parser_e_illegal_expression);
          // The error type marks the node as checked and lets checking go on after the message.
          resultdef = error_definition;
          return nullptr;
        }
      } else if (procdef->routine_options.contains(po_kylixlocal)) {
        emit_message_at_guarded(pos, type_e_cant_take_address_subroutine);
      }
      resultdef = procdef;
      if (left != nullptr) {
        check_types_in_place(left);
        // A class method takes the class, not an instance, as self. When left is an instance, it
        // is wrapped in a node that loads its VMT address, and the new node needs its own type
        // check. A nil literal is left alone because there is no instance to read a VMT from.
        if (procdef != nullptr && procdef->routine_options.contains(po_classmethod) &&
            is_class_type(left->resultdef) && left->nodetype != niln && loadvmtaddrnode_class != nullptr) {
          left = loadvmtaddrnode_class->create_load_vmt_address(left);
          check_types_in_place(left);
        }
      }
      return nullptr;
    }
    case constsym:
      // Resource strings are the one kind of constant that remains a load, since their text is
      // looked up at run time. Any other constant arriving here is an internal error.
      if (static_cast<tconstsym*>(symbol)->const_kind != constresourcestring) report_internal_error(22799);
      resultdef = current_ansistring_type();
      return nullptr;
    case labelsym:
      // Marks the label as used even when the load merely takes its address.
      static_cast<tlabelsym*>(symbol)->used = true;
      resultdef = void_type;
      return nullptr;
    case absolutevarsym:
      resultdef = static_cast<tabsolutevarsym*>(symbol)->var_def;
      return nullptr;
    default:
      report_internal_error(200104141);
  }
}

// Predicts where the value will be found. LOC_REFERENCE is the default, and the branches below
// change it only for registers and read-only memory, so a kind that sets nothing is expected in
// memory.
tnode* tloadnode::first_pass() {
  expectloc = LOC_REFERENCE;
  // Locals and parameters are addressed through the frame or a register, so only the other symbol
  // kinds can need the GOT.
  if (symbol->sym_kind != localvarsym && symbol->sym_kind != paravarsym) note_pic_got_use();
  switch (symbol->sym_kind) {
    case staticvarsym:
    case localvarsym:
    case paravarsym: {
      auto* var = static_cast<tabstractnormalvarsym*>(symbol);
      if (left != nullptr) first_pass_in_place(left);
      // This test comes before the register test because a parameter passed by address is read
      // through that address, whatever var_regable says. A const parameter gives LOC_CREFERENCE,
      // while a var parameter keeps LOC_REFERENCE.
      if (is_reference_parameter_load()) {
        if (var->var_spez == vs_const) expectloc = LOC_CREFERENCE;
      } else if (var->may_use_register(false)) {
        switch (var->var_regable) {
          case vr_intreg:
          case vr_addr:
            expectloc = LOC_CREGISTER;
            break;
          case vr_fpureg:
            expectloc = LOC_CFPUREGISTER;
            break;
          case vr_mmreg:
            expectloc = LOC_CMMREGISTER;
            break;
          default:
            break;
        }
      } else if (var->var_spez == vs_const) {
        expectloc = LOC_CREFERENCE;
      }
      // Reaching a thread variable may take a call to a run-time helper, so the routine must be
      // set up as one that makes calls.
      if (var->var_options.contains(vo_is_thread_var) && current_procinfo != nullptr)
        current_procinfo->flags.include(pi_do_call);
      return nullptr;
    }
    case procsym:
      // This must come before the test of left, because for a nested routine it installs a frame
      // pointer node there, which then needs its own first pass and changes the expected location.
      if (current_settings.mode_switches.contains(m_nested_procvars)) set_routine_load_definition(this, procdef);
      if (left != nullptr) {
        expectloc = LOC_CREGISTER;
        first_pass_in_place(left);
      }
      return nullptr;
    case constsym:
      expectloc = LOC_CREFERENCE;
      return nullptr;
    case labelsym: {
      auto* label = static_cast<tlabelsym*>(symbol);
      // A label whose address is taken must be tied to either a statement or an assembler label;
      // with neither there is no address to give.
      if (label->code == nullptr && label->asm_label == nullptr)
        emit_message_at_guarded(pos, parser_e_taking_address_labels_defined);
      return nullptr;
    }
    case absolutevarsym:
      return nullptr;
    default:
      report_internal_error(200104143);
  }
}

void tloadnode::flag_as_written() { flags.include(nf_write); }

bool tloadnode::compare_contents(const tnode* other) const {
  // The cast relies on the caller passing a node of the same type. Flags in loadnodeflags do not
  // take part in the comparison.
  const auto* o = static_cast<const tloadnode*>(other);
  return symbol == o->symbol && procdef == o->procdef && found_in_table == o->found_in_table &&
         tunarynode::compare_contents(other);
}

// The inherited copy deals with the base part and its child; the fields declared by the load are
// copied here. Symbol, routine and table are shared pointers, not clones.
tnode* tloadnode::copy_node() const {
  auto* n = static_cast<tloadnode*>(tunarynode::copy_node());
  n->procdef = procdef;
  n->loadnodeflags = loadnodeflags;
  n->symbol = symbol;
  n->found_in_table = found_in_table;
  return n;
}

void tloadnode::dump_children(std::string& text) const {
  tunarynode::dump_children(text);
  text += dump_indent;
  text += "symbol = ";
  text += symbol->name_text().view();
  if (symbol->sym_kind == procsym && procdef != nullptr) {
    text += dump_indent;
    text += "procdef = ";
    text += procdef->assembler_name().view();
  }
  text += '\n';
}

tnode* tloadnode::optional_rewrite() { return nullptr; }

// Tells whether the parameter slot holds an address instead of the value. A parameter with a local
// copy is read from that copy, and a self loaded as a pointer wants the slot's own content, so
// both answer false.
bool tloadnode::is_reference_parameter_load() {
  if (symbol->sym_kind != paravarsym || found_in_table == nullptr || found_in_table->table_kind != parasymtable)
    return false;
  auto* para = static_cast<tparavarsym*>(symbol);
  if (para->var_options.contains(vo_has_local_copy) || loadnodeflags.contains(loadnf_load_self_pointer)) return false;
  const auto* owner = static_cast<tabstractprocdef*>(found_in_table->owning_def);
  // Passing by address depends on the calling convention as well as on the parameter's type and
  // mode, hence the lookup of the owning routine. A table without an owner falls back to
  // pocall_none.
  const tproccalloption convention = owner != nullptr ? owner->calling_convention : pocall_none;
  return paramanager->passes_by_address(para->var_spez, para->var_def, convention);
}

void set_load_self_node(tloadnode* load, tnode* node) {
  // A type node has no value and cannot serve as self. The old left is overwritten without being
  // deleted, so the caller must deal with any earlier child.
  if (node != nullptr && node->nodetype == typen) report_internal_error(200301042);
  load->left = node;
}

void set_routine_load_definition(tloadnode* load, tprocdef* procdef) {
  load->procdef = procdef;
  load->resultdef = procdef;
  if (procdef == nullptr || !is_nested_routine_type(procdef)) {
    // A load that already carries a frame pointer was bound to a nested routine. Rebinding it to a
    // non-nested one would leave a stale frame pointer in left.
    if (load->left != nullptr && load->left->nodetype == loadparentfpn) report_internal_error(2010072201);
    return;
  }
  if (!current_settings.mode_switches.contains(m_nested_procvars)) {
    emit_message_at_guarded(load->pos, type_e_cant_take_address_subroutine);
    return;
  }
  tprocdef* enclosing = routine_of_table(procdef->owner);
  if (enclosing == nullptr) return;
  // The load owns its left child, so the old one is deleted before the frame pointer of the
  // enclosing routine takes its place. lpf_forpara asks for the pointer as a value to be passed
  // on, unlike lpf_forload in check_types.
  delete load->left;
  load->left = loadparentfpnode_class->create_load_parent_frame_pointer(enclosing, lpf_forpara);
}

// ---------------------------------------------------------------------------
// ttypenode

ttypenode::ttypenode(tdef* def) : tnode(typen), typedef_(def), typesym(def != nullptr ? def->type_sym : nullptr) {}

ttypenode::ttypenode(tnode_empty_tag e) : tnode(e) {}

void ttypenode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(nodetype, file);
  typedefref = file.read_reference();
  typesymref = file.read_reference();
  // Any nonzero byte reads as true, while the writer only produces 0 or 1.
  allowed = file.read_uint8() != 0;
  helperallowed = file.read_uint8() != 0;
}

void ttypenode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  file.write_reference(typedefref);
  file.write_reference(typesymref);
  file.write_uint8(allowed ? 1 : 0);
  file.write_uint8(helperallowed ? 1 : 0);
}

void ttypenode::build_deref_data() {
  tnode::build_deref_data();
  typedefref.record_target(typedef_);
  typesymref.record_target(typesym);
}

void ttypenode::resolve_deref_data() {
  tnode::resolve_deref_data();
  TObject* def = look_up_checked_target(typedefref, TObject::static_class());
  TObject* sym = look_up_checked_target(typesymref, TObject::static_class());
  // The type itself is required, but its symbol may be nil because a type can be anonymous. The
  // constructor allows for the same case.
  if (def == nullptr || !def->is_a(tdef::static_class()) || (sym != nullptr && !sym->is_a(tsym::static_class()))) {
    report_damaged_unit_file();
    return;
  }
  typedef_ = static_cast<tdef*>(def);
  typesym = static_cast<tsym*>(sym);
}

tnode* ttypenode::check_types() {
  resultdef = typedef_;
  // resultdef is set even when the message is given, so it may be nil or the error type
  // afterwards.
  if (typedef_ == nullptr || typedef_->def_kind == errordef) emit_message_at_guarded(pos, parser_e_illegal_expression);
  return nullptr;
}

tnode* ttypenode::first_pass() {
  expectloc = LOC_VOID;
  // Whether a bare type is legal depends on the parent node, which must set allowed before this
  // pass. The test waits until first_pass to give the parent that chance.
  if (!allowed) emit_message_at_guarded(pos, parser_e_type_identifier_not_allowed);
  if (!helperallowed && typedef_ != nullptr && is_helper_type(typedef_))
    emit_message_at_guarded(pos, parser_e_objective_c_categories_object);
  return nullptr;
}

bool ttypenode::compare_contents(const tnode* other) const {
  const auto* o = static_cast<const ttypenode*>(other);
  return typedef_ == o->typedef_ && allowed == o->allowed && helperallowed == o->helperallowed &&
         tnode::compare_contents(other);
}

tnode* ttypenode::copy_node() const {
  auto* n = static_cast<ttypenode*>(tnode::copy_node());
  n->typedef_ = typedef_;
  n->allowed = allowed;
  n->helperallowed = helperallowed;
  return n;
}

// ---------------------------------------------------------------------------
// trttinode

trttinode::trttinode(tdef* def, trttitype rttitype, Trttidatatype rttidatatype)
    : tnode(rttin), rttitype(rttitype), rttidef(def), rttidatatype(rttidatatype) {}

trttinode::trttinode(tnode_empty_tag e) : tnode(e) {}

void trttinode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(nodetype, file);
  rttidefref = file.read_reference();
  const std::uint8_t kind = file.read_uint8();
  const std::uint8_t table = file.read_uint8();
  // The bytes are range-checked before the casts, so the enum fields never take a value past their
  // last accepted member. Both checks depend on the order of the enumerators.
  if (kind > objcclassrortti || table > rdt_str2ord) {
    report_damaged_unit_file();
    return;
  }
  rttitype = static_cast<trttitype>(kind);
  rttidatatype = static_cast<Trttidatatype>(table);
}

void trttinode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  file.write_reference(rttidefref);
  file.write_uint8(rttitype);
  file.write_uint8(rttidatatype);
}

void trttinode::build_deref_data() {
  tnode::build_deref_data();
  rttidefref.record_target(rttidef);
}

void trttinode::resolve_deref_data() {
  tnode::resolve_deref_data();
  TObject* def = look_up_checked_target(rttidefref, TObject::static_class());
  if (def == nullptr || !def->is_a(tdef::static_class())) {
    report_damaged_unit_file();
    return;
  }
  rttidef = static_cast<tdef*>(def);
}

tnode* trttinode::check_types() {
  // The value is the address of a type-information table, so it is an untyped pointer whatever
  // type the table describes.
  resultdef = void_pointer_type;
  return nullptr;
}

tnode* trttinode::first_pass() {
  expectloc = LOC_CREFERENCE;
  // Only targets whose position-independent code goes through the GOT need the flag here, and
  // note_pic_got_use still requires cs_create_pic.
  if (target_system.flags.contains(tf_pic_uses_got)) note_pic_got_use();
  return nullptr;
}

bool trttinode::compare_contents(const tnode* other) const {
  const auto* o = static_cast<const trttinode*>(other);
  return rttidef == o->rttidef && rttitype == o->rttitype && rttidatatype == o->rttidatatype &&
         tnode::compare_contents(other);
}

tnode* trttinode::copy_node() const {
  auto* n = static_cast<trttinode*>(tnode::copy_node());
  n->rttidef = rttidef;
  n->rttitype = rttitype;
  n->rttidatatype = rttidatatype;
  return n;
}

// ---------------------------------------------------------------------------
// Class records and class variables.

namespace {

tloadnode* new_load(tsym* symbol, TSymtable* symtable) {
  if (symbol == nullptr) report_internal_error(200108121);
  return new tloadnode(symbol, nullptr, symtable);
}

tloadnode* new_load_of_routine(tsym* symbol, tprocdef* procdef, TSymtable* symtable) {
  if (symbol == nullptr) report_internal_error(200108122);
  return new tloadnode(symbol, procdef, symtable);
}

ttypenode* new_type_node(tdef* def) { return new ttypenode(def); }

trttinode* new_rtti(tdef* def, trttitype rttitype, Trttidatatype rttidatatype) {
  return new trttinode(def, rttitype, rttidatatype);
}

}  // namespace

// The record pairs the class with its factories: an empty node, a node read from a unit file, and
// the two typed constructors. New nodes are meant to be made through loadnode_class.
const tloadnode_class tloadnode_class_record{
    {tloadnode::static_class(), bare_node<tloadnode>, load_node<tloadnode>}, new_load, new_load_of_routine};
// The record is constant but the pointer is not, so it can be redirected to another record.
const tloadnode_class* loadnode_class = &tloadnode_class_record;

const ttypenode_class ttypenode_class_record{
    {ttypenode::static_class(), bare_node<ttypenode>, load_node<ttypenode>}, new_type_node};
const ttypenode_class* typenode_class = &ttypenode_class_record;

const trttinode_class trttinode_class_record{{trttinode::static_class(), bare_node<trttinode>, load_node<trttinode>},
                                             new_rtti};
const trttinode_class* rttinode_class = &trttinode_class_record;

tassignmentnode* current_assignment_node = nullptr;

// Clears only the assignment pointer; the three class pointers keep what they hold.
void reset_nld_state() { current_assignment_node = nullptr; }

}  // namespace qxc
