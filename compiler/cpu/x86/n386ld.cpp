// The i386 load node and its installation.
#include "cpu/x86/n386ld.h"

#include "cpu/x86/cpubase.h"
#include "cpu/x86/symi86.h"
#include "driver/messageout.h"

namespace qxc {

// Gives absolute variables with a nonzero segment_flag an FS-relative reference, setting the
// segment before the inherited method runs. Initialisation copies the installed load-node record
// and replaces its head and two creators, so loadnode_class must already point at a filled record.
void ti386loadnode::generate_absolute_address(tabsolutevarsym* sym) {
  if (sym->is_a(ti86absolutevarsym::static_class()) && static_cast<ti86absolutevarsym*>(sym)->segment_flag != 0)
    location.reference.segment = NR_FS;
  tx86loadnode::generate_absolute_address(sym);
}

namespace {
tloadnode_class n386ld_record{};
}  // namespace

void n386ld_initialisation() {
  n386ld_record = *loadnode_class;
  static_cast<tnode_class&>(n386ld_record) = {ti386loadnode::static_class(), &bare_node<ti386loadnode>,
                                              &load_node<ti386loadnode>};
  n386ld_record.create_load = [](tsym* symbol, TSymtable* symtable) -> tloadnode* {
    // A load node needs a symbol; the two creators report different error numbers, which tells
    // which one was called without it.
    if (symbol == nullptr) report_internal_error(200108121);
    return new ti386loadnode(symbol, nullptr, symtable);
  };
  n386ld_record.create_load_of_routine = [](tsym* symbol, tprocdef* procdef, TSymtable* symtable) -> tloadnode* {
    if (symbol == nullptr) report_internal_error(200108122);
    return new ti386loadnode(symbol, procdef, symtable);
  };
  loadnode_class = &n386ld_record;
}

}  // namespace qxc
