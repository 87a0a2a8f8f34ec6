// The load, type, type-information, assignment and array-constructor nodes.
#include "nodes/nld.h"

#include "driver/messageout.h"

namespace qxc {

// ---------------------------------------------------------------------------
// tloadnode

tloadnode::tloadnode(tsym* symbol, tprocdef* procdef, TSymtable* symtable)
    : tunarynode(loadn, nullptr), procdef(procdef), symbol(symbol), found_in_table(symtable) {}

tloadnode::tloadnode(tnode_empty_tag e) : tunarynode(e) {}

void tloadnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tunarynode::load_from_unit_file(nodetype, file);
}

void tloadnode::write_to_unit_file(Tcompilerqxufile& file) { tunarynode::write_to_unit_file(file); }

void tloadnode::build_deref_data() { tunarynode::build_deref_data(); }

void tloadnode::resolve_deref_data() { tunarynode::resolve_deref_data(); }

tnode* tloadnode::first_pass() {
  expectloc = LOC_REFERENCE;
  return nullptr;
}

tnode* tloadnode::check_types() { return nullptr; }

void tloadnode::flag_as_written() { flags.include(nf_write); }

bool tloadnode::compare_contents(const tnode* other) const {
  const auto* o = static_cast<const tloadnode*>(other);
  return symbol == o->symbol && procdef == o->procdef && found_in_table == o->found_in_table &&
         tunarynode::compare_contents(other);
}

tnode* tloadnode::copy_node() const {
  auto* n = static_cast<tloadnode*>(tunarynode::copy_node());
  n->procdef = procdef;
  n->loadnodeflags = loadnodeflags;
  n->symbol = symbol;
  n->found_in_table = found_in_table;
  return n;
}

void tloadnode::dump_children(std::string& text) const { tunarynode::dump_children(text); }

tnode* tloadnode::optional_rewrite() { return nullptr; }

bool tloadnode::is_reference_parameter_load() { return false; }

// ---------------------------------------------------------------------------
// Class records and class variables.

namespace {

template <class T>
tnode* bare_node() {
  return new T(tnode_empty);
}

template <class T>
tnode* load_node(tnodetype nodetype, Tcompilerqxufile& file) {
  return finish_loading_node(new T(tnode_empty), nodetype, file);
}

tloadnode* new_load(tsym* symbol, TSymtable* symtable) {
  if (symbol == nullptr) report_internal_error(200108121);
  return new tloadnode(symbol, nullptr, symtable);
}

tloadnode* new_load_of_routine(tsym* symbol, tprocdef* procdef, TSymtable* symtable) {
  if (symbol == nullptr) report_internal_error(200108122);
  return new tloadnode(symbol, procdef, symtable);
}

}  // namespace

const tloadnode_class tloadnode_class_record{
    {tloadnode::static_class(), bare_node<tloadnode>, load_node<tloadnode>}, new_load, new_load_of_routine};
const tloadnode_class* loadnode_class = &tloadnode_class_record;

// The other class variables stay nil until their classes are built: the
// node tree then installs their records.  Until then a stored tree that
// holds such a node is reported as a damaged file.
const ttypenode_class* typenode_class = nullptr;
const trttinode_class* rttinode_class = nullptr;
const tassignmentnode_class* assignmentnode_class = nullptr;
const tarrayconstructornode_class* arrayconstructornode_class = nullptr;
const tarrayconstructorrangenode_class* arrayconstructorrangenode_class = nullptr;

tassignmentnode* current_assignment_node = nullptr;

void reset_nld_state() { current_assignment_node = nullptr; }

}  // namespace qxc
