// The memory-access nodes: method-table addresses, enclosing frames,
// address-of, dereference, field access and indexing.
#include "nodes/nmem.h"

#include "codegen/procinfo.h"
#include "driver/messageout.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"

namespace qxc {

// ---------------------------------------------------------------------------
// tloadparentfpnode: for now what loads of variables of enclosing routines
// and nested routine references need; the code generator finds the frame.

tloadparentfpnode::tloadparentfpnode(tprocdef* parentpd, tloadparentfpkind kind)
    : tunarynode(loadparentfpn, nullptr), parentpd(parentpd), kind(kind) {}

tloadparentfpnode::tloadparentfpnode(tnode_empty_tag e) : tunarynode(e) {}

void tloadparentfpnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tunarynode::load_from_unit_file(nodetype, file);
  parentpdref = file.read_reference();
  const std::uint8_t k = file.read_uint8();
  if (k > lpf_forload) {
    emit_message(unit_f_error_reading_qxu_file);
    return;
  }
  kind = static_cast<tloadparentfpkind>(k);
}

void tloadparentfpnode::write_to_unit_file(Tcompilerqxufile& file) {
  tunarynode::write_to_unit_file(file);
  file.write_reference(parentpdref);
  file.write_uint8(kind);
}

void tloadparentfpnode::build_deref_data() {
  tunarynode::build_deref_data();
  parentpdref.record_target(parentpd);
}

void tloadparentfpnode::resolve_deref_data() {
  tunarynode::resolve_deref_data();
  TObject* def = parentpdref.look_up_target();
  if (def == nullptr || !def->is_a(tprocdef::static_class())) {
    emit_message(unit_f_error_reading_qxu_file);
    return;
  }
  parentpd = static_cast<tprocdef*>(def);
}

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
  if (current != nullptr && current->parameter_table != nullptr && parentpd->parameter_table != nullptr &&
      current->parameter_table->level < parentpd->parameter_table->level)
    report_internal_error(200309284);
  return new tloadparentfpnode(parentpd, kind);
}

}  // namespace

const tloadparentfpnode_class tloadparentfpnode_class_record{
    {tloadparentfpnode::static_class(), []() -> tnode* { return new tloadparentfpnode(tnode_empty); },
     [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tloadparentfpnode(tnode_empty), t, f); }},
    new_load_parent_frame_pointer};

// The class variables stay nil until the classes are built: the node tree
// then installs their records.  Until then a stored tree that holds such a
// node is reported as a damaged file.
const tloadvmtaddrnode_class* loadvmtaddrnode_class = nullptr;
const tloadparentfpnode_class* loadparentfpnode_class = &tloadparentfpnode_class_record;
const taddrnode_class* addrnode_class = nullptr;
const tderefnode_class* derefnode_class = nullptr;
const tsubscriptnode_class* subscriptnode_class = nullptr;
const tvecnode_class* vecnode_class = nullptr;

const char* const taddrnodeflag_names[taddrnodeflag_count] = {"anf_ofs", "anf_typedaddr"};

}  // namespace qxc
