// The installation of the i386 symbol classes.
#include "cpu/x86/symcpu.h"

#include "symbols/symtable.h"

namespace qxc::x86 {

namespace {

tstoreddef* symcpu_load_pointerdef(Tcompilerqxufile& f) { return create<tcpupointerdef>(f); }
tstoreddef* symcpu_load_procvardef(Tcompilerqxufile& f) { return create<tcpuprocvardef>(f); }
tstoreddef* symcpu_load_procdef(Tcompilerqxufile& f) { return create<tcpuprocdef>(f); }

}  // namespace

void install_cpu_symbol_classes() {
  tprocessorsymbolrecords<ti386symbolclasses>::install();
  definition_entry_loaders[41] = symcpu_load_pointerdef;
  definition_entry_loaders[ibprocvardef] = symcpu_load_procvardef;
  definition_entry_loaders[ibprocdef] = symcpu_load_procdef;
}

void symcpu_initialisation() {
  back_end_symbol_class_installer = &install_cpu_symbol_classes;
  install_cpu_symbol_classes();
}

}  // namespace qxc::x86
