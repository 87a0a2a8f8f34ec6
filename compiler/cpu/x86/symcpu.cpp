// The installation of the i386 symbol classes.
#include "cpu/x86/symcpu.h"

#include "symbols/symtable.h"

namespace qxc::x86 {

namespace {

// Gives definitions read from compiled units their i386 classes and stores the system-call data of
// routines. Installation replaces the class variables and three entry loaders, each of which
// constructs its class straight from the file. A routine's library symbol travels as a reference,
// which has to be recorded before the entry is written and resolved to a symbol after it is read.
tstoreddef* symcpu_load_pointerdef(Tcompilerqxufile& f) { return create<tcpupointerdef>(f); }
tstoreddef* symcpu_load_procvardef(Tcompilerqxufile& f) { return create<tcpuprocvardef>(f); }
tstoreddef* symcpu_load_procdef(Tcompilerqxufile& f) { return create<tcpuprocdef>(f); }

}  // namespace

// A virtual call made in the base constructor could not reach this class's override, so the base
// stops early and the extra is read here. The parameter tables follow it in the entry, hence
// load_tables comes last.
tcpuprocdef::tcpuprocdef(Tcompilerqxufile& f) : ti86procdef(f, tdefer_target_extra{}) {
  read_target_extra(f);
  load_tables(f);
}

void tcpuprocdef::build_reference_records() {
  ti86procdef::build_reference_records();
  if (routine_options.contains(po_syscall_has_libsym)) syscall_library_symbol_ref.record_target(syscall_library_symbol);
}

void tcpuprocdef::resolve_reference_records() {
  ti86procdef::resolve_reference_records();
  // Set to null without the option, so no stale pointer survives the load.
  syscall_library_symbol = routine_options.contains(po_syscall_has_libsym)
                               ? resolve_reference<tsym>(syscall_library_symbol_ref)
                               : nullptr;
}

void tcpuprocdef::write_target_extra(Tcompilerqxufile& f) {
  ti86procdef::write_target_extra(f);
  if (routine_options.contains(po_syscall_has_libsym)) f.write_reference(syscall_library_symbol_ref);
  if (calling_convention == pocall_syscall) {
    // Six bytes, four and then two, present only for the syscall convention. The reader tests the
    // same conditions in the same order; a change on one side alone would shift everything read
    // afterwards.
    f.write_uint32(syscall_number);
    f.write_uint16(syscall_second_number);
  }
}

void tcpuprocdef::read_target_extra(Tcompilerqxufile& f) {
  ti86procdef::read_target_extra(f);
  if (routine_options.contains(po_syscall_has_libsym)) syscall_library_symbol_ref = f.read_reference();
  if (calling_convention == pocall_syscall) {
    syscall_number = f.read_uint32();
    syscall_second_number = f.read_uint16();
  }
}

tabstractprocdef* tcpuprocdef::copy_signature_as(tdeftyp new_kind, tproccopytyp copy_kind, const shortstring& prefix) {
  tabstractprocdef* copy = ti86procdef::copy_signature_as(new_kind, copy_kind, prefix);
  // The copy may also be a routine type, which is no tprocdef, so the kind is checked before the
  // cast.
  if (copy->def_kind == procdef) {
    auto* routine = static_cast<tprocdef*>(copy);
    routine->syscall_library_symbol = syscall_library_symbol;
    routine->syscall_number = syscall_number;
    routine->syscall_second_number = syscall_second_number;
  }
  return copy;
}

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
