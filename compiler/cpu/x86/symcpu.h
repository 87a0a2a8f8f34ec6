// The i386 symbol and definition classes: pointers, routine types, routines
// and absolute variables of the x86 and i386 classes, and subclasses of
// every other symbol and definition kind that add nothing; their
// installation into the symbol code's class variables and entry loaders.
//
// The i386 processor symbol classes (`tcpupointerdef`, `tcpuprocdef`,
// `tcpuabsolutevarsym` ... over the x86 and i386 classes, the rest over the
// base classes; `tcpuprocdef` stores a system-call routine's numbers and
// library-base variable in its target extra, read through `tprocdef`'s
// loading constructor that stops before the target extra and
// `tprocdef::load_tables`) and `install_cpu_symbol_classes`, which also makes
// the compiled-unit entries of pointers, routine types and routines load
// them; `symcpu_initialisation`.
#pragma once

#include "cpu/x86/symi86.h"
#include "symbols/symcpuclasses.h"

namespace qxc::x86 {

class tcpupointerdef : public tx86pointerdef {
  QXC_CLASS(tcpupointerdef, tx86pointerdef)

  using tx86pointerdef::tx86pointerdef;
};

class tcpuprocvardef : public ti86procvardef {
  QXC_CLASS(tcpuprocvardef, ti86procvardef)

  using ti86procvardef::ti86procvardef;
};

// A routine with its system-call data: the call numbers of a routine of
// the system-call convention and the reference of its library-base
// variable, stored in the routine's target extra.
class tcpuprocdef : public ti86procdef {
  QXC_CLASS(tcpuprocdef, ti86procdef)

  using ti86procdef::ti86procdef;
  // Reads the target extra itself, before the parameter table.
  explicit tcpuprocdef(Tcompilerqxufile& f);

  tderef syscall_library_symbol_ref;

  void build_reference_records() override;
  void resolve_reference_records() override;
  void write_target_extra(Tcompilerqxufile& f) override;
  void read_target_extra(Tcompilerqxufile& f) override;
  tabstractprocdef* copy_signature_as(tdeftyp new_kind, tproccopytyp copy_kind, const shortstring& prefix) override;
};

class tcpuabsolutevarsym : public ti86absolutevarsym {
  QXC_CLASS(tcpuabsolutevarsym, ti86absolutevarsym)

  using ti86absolutevarsym::ti86absolutevarsym;
};

QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpufiledef, tfiledef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuvariantdef, tvariantdef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuformaldef, tformaldef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuforwarddef, tforwarddef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuundefineddef, tundefineddef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuerrordef, terrordef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpurecorddef, trecorddef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuimplementedinterface, TImplementedInterface)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuobjectdef, tobjectdef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuclassrefdef, tclassrefdef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuarraydef, tarraydef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuorddef, torddef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpufloatdef, tfloatdef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpustringdef, tstringdef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuenumdef, tenumdef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpusetdef, tsetdef)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpulabelsym, tlabelsym)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuunitsym, tunitsym)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuprogramparasym, tprogramparasym)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpunamespacesym, tnamespacesym)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuprocsym, tprocsym)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcputypesym, ttypesym)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpufieldvarsym, tfieldvarsym)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpulocalvarsym, tlocalvarsym)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuparavarsym, tparavarsym)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpustaticvarsym, tstaticvarsym)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpupropertysym, tpropertysym)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuconstsym, tconstsym)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpuenumsym, tenumsym)
QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(tcpusyssym, tsyssym)

// The classes by the kind they stand for.
struct ti386symbolclasses {
  QXC_PROCESSOR_SYMBOL_CLASSES(QXC_NAME_PROCESSOR_SYMBOL_CLASS)
};

// Makes the class variables create (and load) the classes above where the
// symbol code has a class variable for the kind, and the compiled-unit
// entries of pointers, routine types and routines load them.
void install_cpu_symbol_classes();
// The unit initialisation: installs them, and has the symbol tables'
// initialisation install them again after it has reset the variables.
void symcpu_initialisation();

}  // namespace qxc::x86

namespace qxc {
using x86::symcpu_initialisation;
}  // namespace qxc
