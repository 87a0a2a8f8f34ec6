// The walk over a module's types and the virtual method tables with their
// message, published-method, field and class tables.
#include "metadata/vmtwriter.h"

#include "codegen/aasmcnst.h"
#include "symbols/symdef.h"

namespace qxc {

const TVMTWriter_class TVMTWriter_record = {TVMTWriter::static_class(), &TVMTWriter::create_writer,
                                            &TVMTWriter::writes_vmts};
const TVMTWriter_class* vmt_writer_class = &TVMTWriter_record;

TVMTWriter::TVMTWriter(tobjectdef* def) : def(def) {}

TVMTWriter::~TVMTWriter() { free_message_tree(message_root); }

TVMTWriter* TVMTWriter::create_writer(tobjectdef* def) { return create<TVMTWriter>(def); }

bool TVMTWriter::writes_vmts() { return true; }

void TVMTWriter::write_vmts(TSymtable*, bool) {}

void TVMTWriter::write_symtable_vmts(TSymtable*, bool) {}

void TVMTWriter::write_vmt() {}

void TVMTWriter::write_vmt_entries(ttai_typedconstbuilder*) {}

void TVMTWriter::alias_abstract_method(TAsmList*, tprocdef*) {}

bool TVMTWriter::can_use_empty_method(tprocdef*) { return false; }

TAsmLabel* TVMTWriter::write_string_message_table(ttai_typedconstbuilder*) { return nullptr; }
TAsmLabel* TVMTWriter::write_int_message_table(ttai_typedconstbuilder*) { return nullptr; }
TAsmLabel* TVMTWriter::write_published_method_table(ttai_typedconstbuilder*) { return nullptr; }
TAsmLabel* TVMTWriter::write_field_tables(ttai_typedconstbuilder*) { return nullptr; }
TAsmLabel* TVMTWriter::write_class_name(ttai_typedconstbuilder*) { return nullptr; }
std::int32_t TVMTWriter::collect_message_handlers(bool) { return 0; }

void TVMTWriter::free_message_tree(message_tree_node* node) {
  if (node == nullptr) return;
  free_message_tree(node->left);
  free_message_tree(node->right);
  delete node;
}

// ---- interface identifiers, tables and wrappers: least bodies until they
// move to their own file.

TAsmLabel* TVMTWriter::write_interface_table(ttai_typedconstbuilder*) { return nullptr; }
void TVMTWriter::write_interface_vtable(ttai_typedconstbuilder*, TImplementedInterface*, TAsmLabel*& label) {
  label = nullptr;
}
void TVMTWriter::write_interface_entry(ttai_typedconstbuilder*, TImplementedInterface*, TAsmLabel*) {}
void TVMTWriter::write_interface_ids() {}
void TVMTWriter::write_interface_wrappers(tobjectdef*) {}
shortstring TVMTWriter::wrapper_name(tobjectdef*, TImplementedInterface*, tprocdef*, std::int32_t) {
  return shortstring();
}
shortstring TVMTWriter::interface_iid_name(tobjectdef*) { return shortstring(); }
shortstring TVMTWriter::interface_iidstr_name(tobjectdef*) { return shortstring(); }

}  // namespace qxc
