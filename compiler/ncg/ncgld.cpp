// The code generation of loads of symbols and of type-information
// addresses, and the installation of the load-family node classes.
#include "ncg/ncgld.h"

#include "driver/messageout.h"
#include "nodes/ncnv.h"

namespace qxc {

void tcgloadnode::generate_code() { tnode::generate_code(); }

void tcgloadnode::emit_enclosing_frame_access(tabstractnormalvarsym*) {}

void tcgloadnode::generate_absolute_address(tabsolutevarsym*) {}

void tcgloadnode::emit_thread_variable_address(tstaticvarsym*) {}

bool tcgloadnode::needs_indirect_data_access(tstaticvarsym*) { return false; }

void tcgrttinode::generate_code() { tnode::generate_code(); }

// ---------------------------------------------------------------------------
// Start-up

namespace {

tloadnode_class ncgld_load_record{};
tassignmentnode_class ncgld_assignment_record{};
tarrayconstructornode_class ncgld_arrayconstructor_record{};
trttinode_class ncgld_rtti_record{};

template <class T>
tnode_class ncgld_head() {
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

}  // namespace

void ncgld_initialisation() {
  ncgld_load_record = tloadnode_class_record;
  static_cast<tnode_class&>(ncgld_load_record) = ncgld_head<tcgloadnode>();
  ncgld_load_record.create_load = [](tsym* symbol, TSymtable* symtable) -> tloadnode* {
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
  ncgld_rtti_record.create_rtti = [](tdef* def, trttitype rttitype, Trttidatatype rttidatatype) -> trttinode* {
    return new tcgrttinode(def, rttitype, rttidatatype);
  };
  rttinode_class = &ncgld_rtti_record;
}

}  // namespace qxc
