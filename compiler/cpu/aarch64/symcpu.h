// The AArch64 symbol and definition classes: subclasses of every symbol and
// definition kind that the symbol code creates through its class variables,
// so that the back end can add to them; they add nothing yet.
#pragma once

#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

// Definitions.

class tcpufiledef : public tfiledef {  // file type
  QXC_CLASS(tcpufiledef, tfiledef)

  using tfiledef::tfiledef;
};

class tcpuvariantdef : public tvariantdef {  // variant type
  QXC_CLASS(tcpuvariantdef, tvariantdef)

  using tvariantdef::tvariantdef;
};

class tcpuformaldef : public tformaldef {  // formal type
  QXC_CLASS(tcpuformaldef, tformaldef)

  using tformaldef::tformaldef;
};

class tcpuforwarddef : public tforwarddef {  // forward type
  QXC_CLASS(tcpuforwarddef, tforwarddef)

  using tforwarddef::tforwarddef;
};

class tcpuundefineddef : public tundefineddef {  // undefined type
  QXC_CLASS(tcpuundefineddef, tundefineddef)

  using tundefineddef::tundefineddef;
};

class tcpuerrordef : public terrordef {  // error type
  QXC_CLASS(tcpuerrordef, terrordef)

  using terrordef::terrordef;
};

class tcpupointerdef : public tpointerdef {  // pointer type
  QXC_CLASS(tcpupointerdef, tpointerdef)

  using tpointerdef::tpointerdef;
};

class tcpurecorddef : public trecorddef {  // record type
  QXC_CLASS(tcpurecorddef, trecorddef)

  using trecorddef::trecorddef;
};

class tcpuimplementedinterface : public TImplementedInterface {  // implemented interface
  QXC_CLASS(tcpuimplementedinterface, TImplementedInterface)

  using TImplementedInterface::TImplementedInterface;
};

class tcpuobjectdef : public tobjectdef {  // object or class type
  QXC_CLASS(tcpuobjectdef, tobjectdef)

  using tobjectdef::tobjectdef;
};

class tcpuclassrefdef : public tclassrefdef {  // class reference type
  QXC_CLASS(tcpuclassrefdef, tclassrefdef)

  using tclassrefdef::tclassrefdef;
};

class tcpuarraydef : public tarraydef {  // array type
  QXC_CLASS(tcpuarraydef, tarraydef)

  using tarraydef::tarraydef;
};

class tcpuorddef : public torddef {  // ordinal type
  QXC_CLASS(tcpuorddef, torddef)

  using torddef::torddef;
};

class tcpufloatdef : public tfloatdef {  // floating-point type
  QXC_CLASS(tcpufloatdef, tfloatdef)

  using tfloatdef::tfloatdef;
};

class tcpuprocvardef : public tprocvardef {  // routine-variable type
  QXC_CLASS(tcpuprocvardef, tprocvardef)

  using tprocvardef::tprocvardef;
};

class tcpuprocdef : public tprocdef {  // routine
  QXC_CLASS(tcpuprocdef, tprocdef)

  using tprocdef::tprocdef;
};

class tcpustringdef : public tstringdef {  // string type
  QXC_CLASS(tcpustringdef, tstringdef)

  using tstringdef::tstringdef;
};

class tcpuenumdef : public tenumdef {  // enumeration type
  QXC_CLASS(tcpuenumdef, tenumdef)

  using tenumdef::tenumdef;
};

class tcpusetdef : public tsetdef {  // set type
  QXC_CLASS(tcpusetdef, tsetdef)

  using tsetdef::tsetdef;
};

// Symbols.

class tcpulabelsym : public tlabelsym {  // label
  QXC_CLASS(tcpulabelsym, tlabelsym)

  using tlabelsym::tlabelsym;
};

class tcpuunitsym : public tunitsym {  // unit
  QXC_CLASS(tcpuunitsym, tunitsym)

  using tunitsym::tunitsym;
};

class tcpuprogramparasym : public tprogramparasym {  // program parameter
  QXC_CLASS(tcpuprogramparasym, tprogramparasym)

  using tprogramparasym::tprogramparasym;
};

class tcpunamespacesym : public tnamespacesym {  // namespace
  QXC_CLASS(tcpunamespacesym, tnamespacesym)

  using tnamespacesym::tnamespacesym;
};

class tcpuprocsym : public tprocsym {  // routine
  QXC_CLASS(tcpuprocsym, tprocsym)

  using tprocsym::tprocsym;
};

class tcputypesym : public ttypesym {  // type
  QXC_CLASS(tcputypesym, ttypesym)

  using ttypesym::ttypesym;
};

class tcpufieldvarsym : public tfieldvarsym {  // field
  QXC_CLASS(tcpufieldvarsym, tfieldvarsym)

  using tfieldvarsym::tfieldvarsym;
};

class tcpulocalvarsym : public tlocalvarsym {  // local variable
  QXC_CLASS(tcpulocalvarsym, tlocalvarsym)

  using tlocalvarsym::tlocalvarsym;
};

class tcpuparavarsym : public tparavarsym {  // parameter
  QXC_CLASS(tcpuparavarsym, tparavarsym)

  using tparavarsym::tparavarsym;
};

class tcpustaticvarsym : public tstaticvarsym {  // static variable
  QXC_CLASS(tcpustaticvarsym, tstaticvarsym)

  using tstaticvarsym::tstaticvarsym;
};

class tcpuabsolutevarsym : public tabsolutevarsym {  // absolute variable
  QXC_CLASS(tcpuabsolutevarsym, tabsolutevarsym)

  using tabsolutevarsym::tabsolutevarsym;
};

class tcpupropertysym : public tpropertysym {  // property
  QXC_CLASS(tcpupropertysym, tpropertysym)

  using tpropertysym::tpropertysym;
};

class tcpuconstsym : public tconstsym {  // constant
  QXC_CLASS(tcpuconstsym, tconstsym)

  using tconstsym::tconstsym;
};

class tcpuenumsym : public tenumsym {  // enumeration value
  QXC_CLASS(tcpuenumsym, tenumsym)

  using tenumsym::tenumsym;
};

class tcpusyssym : public tsyssym {  // intrinsic
  QXC_CLASS(tcpusyssym, tsyssym)

  using tsyssym::tsyssym;
};

// Makes the class variables create (and load) the classes above where the
// symbol code has a class variable for the kind.
void install_cpu_symbol_classes();
// The unit initialisation: installs them, and has the symbol tables'
// initialisation install them again after it has reset the variables.
void symcpu_initialisation();

}  // namespace qxc
