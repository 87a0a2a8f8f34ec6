// The processor symbol and definition classes that every back end declares:
// one subclass of each symbol and definition kind, named tcpu<kind>, so that
// a back end can add to them, and the installer that makes the symbol
// code's class variables create them.  Included only by the back ends'
// symcpu units.
//
// The 34 processor symbol and definition classes every back end declares in
// its own namespace (`QXC_PROCESSOR_SYMBOL_CLASSES`,
// `QXC_DECLARE_PROCESSOR_SYMBOL_CLASS`) and `tprocessorsymbolrecords<C>`, the
// class records and installer of a back end's classes named after their bases
// (`QXC_NAME_PROCESSOR_SYMBOL_CLASS`); included only by the back ends'
// `symcpu` units (header only).
#pragma once

#include "driver/widechars.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

// The classes as (processor class, base class) pairs.
#define QXC_PROCESSOR_SYMBOL_CLASSES(X)                                                                     \
  X(tcpufiledef, tfiledef) X(tcpuvariantdef, tvariantdef) X(tcpuformaldef, tformaldef)                   \
  X(tcpuforwarddef, tforwarddef) X(tcpuundefineddef, tundefineddef) X(tcpuerrordef, terrordef)           \
  X(tcpupointerdef, tpointerdef) X(tcpurecorddef, trecorddef)                                             \
  X(tcpuimplementedinterface, TImplementedInterface) X(tcpuobjectdef, tobjectdef)                         \
  X(tcpuclassrefdef, tclassrefdef) X(tcpuarraydef, tarraydef) X(tcpuorddef, torddef)                      \
  X(tcpufloatdef, tfloatdef) X(tcpuprocvardef, tprocvardef) X(tcpuprocdef, tprocdef)                      \
  X(tcpustringdef, tstringdef) X(tcpuenumdef, tenumdef) X(tcpusetdef, tsetdef)                            \
  X(tcpulabelsym, tlabelsym) X(tcpuunitsym, tunitsym) X(tcpuprogramparasym, tprogramparasym)              \
  X(tcpunamespacesym, tnamespacesym) X(tcpuprocsym, tprocsym) X(tcputypesym, ttypesym)                    \
  X(tcpufieldvarsym, tfieldvarsym) X(tcpulocalvarsym, tlocalvarsym) X(tcpuparavarsym, tparavarsym)        \
  X(tcpustaticvarsym, tstaticvarsym) X(tcpuabsolutevarsym, tabsolutevarsym)                               \
  X(tcpupropertysym, tpropertysym) X(tcpuconstsym, tconstsym) X(tcpuenumsym, tenumsym)                    \
  X(tcpusyssym, tsyssym)

// Declares one processor class that adds nothing to its base.
#define QXC_DECLARE_PROCESSOR_SYMBOL_CLASS(Name, Base) \
  class Name : public Base {                           \
    QXC_CLASS(Name, Base)                              \
                                                       \
    using Base::Base;                                  \
  };

// Inside a back end's struct of its classes: the class that stands for a
// base kind, named after the base.
#define QXC_NAME_PROCESSOR_SYMBOL_CLASS(Name, Base) using Base = Name;

namespace qxc {

// The class records that create the classes of C, a struct that names each
// processor class after its base (QXC_NAME_PROCESSOR_SYMBOL_CLASS).
template <class C>
struct tprocessorsymbolrecords {
  // Definitions.
  static tpointerdef* pointerdef(tdef* pointed, bool register_now) {
    return create<typename C::tpointerdef>(pointed, register_now);
  }
  static tpointerdef* load_pointerdef(Tcompilerqxufile& f) { return create<typename C::tpointerdef>(f); }
  static tarraydef* arraydef(asizeint low, asizeint high, tdef* index_def) {
    return create<typename C::tarraydef>(low, high, index_def);
  }
  static tarraydef* load_arraydef(Tcompilerqxufile& f) { return create<typename C::tarraydef>(f); }
  static tfiledef* filedef(tfiletyp kind, tdef* element) { return create<typename C::tfiledef>(kind, element); }
  static tfiledef* load_filedef(Tcompilerqxufile& f) { return create<typename C::tfiledef>(f); }
  static tvariantdef* variantdef(tvarianttype kind) { return create<typename C::tvariantdef>(kind); }
  static tvariantdef* load_variantdef(Tcompilerqxufile& f) { return create<typename C::tvariantdef>(f); }
  static tformaldef* formaldef(bool typed) { return create<typename C::tformaldef>(typed); }
  static tformaldef* load_formaldef(Tcompilerqxufile& f) { return create<typename C::tformaldef>(f); }
  static tclassrefdef* classrefdef(tdef* class_def) { return create<typename C::tclassrefdef>(class_def); }
  static tclassrefdef* load_classrefdef(Tcompilerqxufile& f) { return create<typename C::tclassrefdef>(f); }
  static torddef* orddef(tordtype kind, Tconstexprint low, Tconstexprint high, bool register_now) {
    return create<typename C::torddef>(kind, low, high, register_now);
  }
  static torddef* load_orddef(Tcompilerqxufile& f) { return create<typename C::torddef>(f); }
  static tfloatdef* floatdef(tfloattype kind, bool register_now) {
    return create<typename C::tfloatdef>(kind, register_now);
  }
  static tfloatdef* load_floatdef(Tcompilerqxufile& f) { return create<typename C::tfloatdef>(f); }
  static tstringdef* stringdef(bool register_now) {
    return create<typename C::tstringdef>(qxc::stringdef, register_now);
  }
  static tstringdef* load_stringdef(tstringtype kind, Tcompilerqxufile& f) {
    return create<typename C::tstringdef>(kind, f);
  }
  static tenumdef* enumdef(bool with_table) { return create<typename C::tenumdef>(with_table); }
  static tenumdef* load_enumdef(Tcompilerqxufile& f) { return create<typename C::tenumdef>(f); }
  static tsetdef* setdef(tdef* element, asizeint low, asizeint high, bool register_now) {
    return create<typename C::tsetdef>(element, low, high, register_now);
  }
  static tsetdef* load_setdef(Tcompilerqxufile& f) { return create<typename C::tsetdef>(f); }
  static TImplementedInterface* implementedinterface(tobjectdef* implemented) {
    return create<typename C::TImplementedInterface>(implemented);
  }
  static TImplementedInterface* load_implementedinterface(const tderef& interface_ref, const tderef& symbol_ref) {
    return create<typename C::TImplementedInterface>(interface_ref, symbol_ref);
  }
  static trecorddef* recorddef(const shortstring& name, tabstractrecordsymtable* table) {
    return create<typename C::trecorddef>(name, table);
  }
  static trecorddef* load_recorddef(Tcompilerqxufile& f) { return create<typename C::trecorddef>(f); }
  static tforwarddef* forwarddef(const shortstring& name, const tfileposinfo& pos) {
    return create<typename C::tforwarddef>(name, pos);
  }
  static tundefineddef* undefineddef(bool register_now) { return create<typename C::tundefineddef>(register_now); }
  static tundefineddef* load_undefineddef(Tcompilerqxufile& f) { return create<typename C::tundefineddef>(f); }
  static terrordef* errordef() { return create<typename C::terrordef>(); }
  static tprocvardef* procvardef(std::uint8_t level, bool register_now) {
    return create<typename C::tprocvardef>(level, register_now);
  }
  static tprocdef* procdef(std::uint8_t level, bool register_now) {
    return create<typename C::tprocdef>(level, register_now);
  }
  static tobjectdef* objectdef(tobjecttyp kind, const shortstring& name, tobjectdef* parent, bool register_now) {
    return create<typename C::tobjectdef>(kind, name, parent, register_now);
  }
  static tobjectdef* load_objectdef(Tcompilerqxufile& f) { return create<typename C::tobjectdef>(f); }

  // Symbols.
  static tnamespacesym* namespacesym(const shortstring& name) { return create<typename C::tnamespacesym>(name); }
  static tnamespacesym* load_namespacesym(Tcompilerqxufile& f) { return create<typename C::tnamespacesym>(f); }
  static tlabelsym* labelsym(const shortstring& name) { return create<typename C::tlabelsym>(name); }
  static tlabelsym* load_labelsym(Tcompilerqxufile& f) { return create<typename C::tlabelsym>(f); }
  static tunitsym* unitsym(const shortstring& name, TObject* module) {
    return create<typename C::tunitsym>(name, module);
  }
  static tunitsym* load_unitsym(Tcompilerqxufile& f) { return create<typename C::tunitsym>(f); }
  static tprogramparasym* programparasym(const shortstring& name, std::int32_t number) {
    return create<typename C::tprogramparasym>(name, number);
  }
  static tprocsym* procsym(const shortstring& name) { return create<typename C::tprocsym>(name); }
  static tprocsym* load_procsym(Tcompilerqxufile& f) { return create<typename C::tprocsym>(f); }
  static tpropertysym* propertysym(const shortstring& name) { return create<typename C::tpropertysym>(name); }
  static tpropertysym* load_propertysym(Tcompilerqxufile& f) { return create<typename C::tpropertysym>(f); }
  static tenumsym* enumsym(const shortstring& name, tdef* def, std::int32_t value) {
    return create<typename C::tenumsym>(name, def, value);
  }
  static tenumsym* load_enumsym(Tcompilerqxufile& f) { return create<typename C::tenumsym>(f); }
  static ttypesym* typesym(const shortstring& name, tdef* def) { return create<typename C::ttypesym>(name, def); }
  static ttypesym* load_typesym(Tcompilerqxufile& f) { return create<typename C::ttypesym>(f); }
  static tsyssym* syssym(const shortstring& name, std::int32_t number) {
    return create<typename C::tsyssym>(name, number);
  }
  static tsyssym* load_syssym(Tcompilerqxufile& f) { return create<typename C::tsyssym>(f); }

  static tconstsym* const_ordinal(const shortstring& name, tconsttyp kind, const Tconstexprint& v, tdef* def) {
    auto* sym = create<typename C::tconstsym>(name, kind, def);
    sym->value.ordinal = v;
    return sym;
  }
  static tconstsym* const_value(const shortstring& name, tconsttyp kind, std::uint64_t v, tdef* def) {
    auto* sym = create<typename C::tconstsym>(name, kind, def);
    sym->value.pointer_ordinal = v;
    return sym;
  }
  static tconstsym* const_value_reference(const shortstring& name, tconsttyp kind, void* data, tdef* def) {
    auto* sym = create<typename C::tconstsym>(name, kind, def);
    sym->value.data = data;
    return sym;
  }
  static tconstsym* const_string(const shortstring& name, tconsttyp kind, char* text, std::int32_t length,
                                 tdef* def) {
    if (def == nullptr) def = tarraydef::shared_array_of(char_type, length);
    auto* sym = create<typename C::tconstsym>(name, kind, def);
    sym->value.data = text;
    sym->value.length = length;
    return sym;
  }
  static tconstsym* const_widestring(const shortstring& name, tconsttyp kind, tcompilerwidecharptr ws) {
    const auto length = static_cast<std::int32_t>(widestring_unit_count(ws));
    auto* sym = create<typename C::tconstsym>(name, kind, tarraydef::shared_array_of(widechar_type, length));
    sym->value.data = ws;
    sym->value.length = length;
    return sym;
  }
  static tconstsym* load_constsym(Tcompilerqxufile& f) { return create<typename C::tconstsym>(f); }

  static tfieldvarsym* field(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options) {
    return create<typename C::tfieldvarsym>(name, spez, def, options);
  }
  static tfieldvarsym* load_field(Tcompilerqxufile& f) { return create<typename C::tfieldvarsym>(f); }
  static tlocalvarsym* local(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options) {
    return create<typename C::tlocalvarsym>(name, spez, def, options);
  }
  static tlocalvarsym* load_local(Tcompilerqxufile& f) { return create<typename C::tlocalvarsym>(f); }
  static tparavarsym* para(const shortstring& name, std::uint16_t number, tvarspez spez, tdef* def,
                           tvaroptions options) {
    return create<typename C::tparavarsym>(name, number, spez, def, options);
  }
  static tparavarsym* load_para(Tcompilerqxufile& f) { return create<typename C::tparavarsym>(f); }
  static tstaticvarsym* static_var(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options) {
    return create<typename C::tstaticvarsym>(name, spez, def, options);
  }
  static tstaticvarsym* load_static(Tcompilerqxufile& f) { return create<typename C::tstaticvarsym>(f); }
  static tabsolutevarsym* absolute(const shortstring& name, tdef* def) {
    return create<typename C::tabsolutevarsym>(name, def);
  }
  static tabsolutevarsym* load_absolute(Tcompilerqxufile& f) { return create<typename C::tabsolutevarsym>(f); }

  static inline const tpointerdef_class pointerdef_record{C::tpointerdef::static_class(), pointerdef,
                                                          load_pointerdef};
  static inline const tarraydef_class arraydef_record{C::tarraydef::static_class(), arraydef, load_arraydef};
  static inline const tfiledef_class filedef_record{C::tfiledef::static_class(), filedef, load_filedef};
  static inline const tvariantdef_class variantdef_record{C::tvariantdef::static_class(), variantdef,
                                                          load_variantdef};
  static inline const tformaldef_class formaldef_record{C::tformaldef::static_class(), formaldef, load_formaldef};
  static inline const tclassrefdef_class classrefdef_record{C::tclassrefdef::static_class(), classrefdef,
                                                            load_classrefdef};
  static inline const torddef_class orddef_record{C::torddef::static_class(), orddef, load_orddef};
  static inline const tfloatdef_class floatdef_record{C::tfloatdef::static_class(), floatdef, load_floatdef};
  static inline const tstringdef_class stringdef_record{C::tstringdef::static_class(), stringdef, load_stringdef};
  static inline const tenumdef_class enumdef_record{C::tenumdef::static_class(), enumdef, load_enumdef};
  static inline const tsetdef_class setdef_record{C::tsetdef::static_class(), setdef, load_setdef};
  static inline const TImplementedInterface_class implementedinterface_record{
      C::TImplementedInterface::static_class(), implementedinterface, load_implementedinterface};
  // Records the compiler makes for itself are made through construct, so
  // they are of the processor class too.
  static inline const trecorddef_class recorddef_record{C::trecorddef::static_class(), recorddef,
                                                        trecorddef::construct_internal, load_recorddef};
  static inline const tforwarddef_class forwarddef_record{C::tforwarddef::static_class(), forwarddef};
  static inline const tundefineddef_class undefineddef_record{C::tundefineddef::static_class(), undefineddef,
                                                              load_undefineddef};
  static inline const terrordef_class errordef_record{C::terrordef::static_class(), errordef};
  static inline const tprocvardef_class procvardef_record{C::tprocvardef::static_class(), procvardef};
  static inline const tprocdef_class procdef_record{C::tprocdef::static_class(), procdef};
  static inline const tobjectdef_class objectdef_record{C::tobjectdef::static_class(), objectdef, load_objectdef};

  static inline const tnamespacesym_class namespacesym_record{C::tnamespacesym::static_class(), namespacesym,
                                                              load_namespacesym};
  static inline const tlabelsym_class labelsym_record{C::tlabelsym::static_class(), labelsym, load_labelsym};
  static inline const tunitsym_class unitsym_record{C::tunitsym::static_class(), unitsym, load_unitsym};
  static inline const tprogramparasym_class programparasym_record{C::tprogramparasym::static_class(),
                                                                  programparasym};
  static inline const tprocsym_class procsym_record{C::tprocsym::static_class(), procsym, load_procsym};
  static inline const tpropertysym_class propertysym_record{C::tpropertysym::static_class(), propertysym,
                                                            load_propertysym};
  static inline const tenumsym_class enumsym_record{C::tenumsym::static_class(), enumsym, load_enumsym};
  static inline const ttypesym_class typesym_record{C::ttypesym::static_class(), typesym, load_typesym};
  static inline const tsyssym_class syssym_record{C::tsyssym::static_class(), syssym, load_syssym};
  static inline const tconstsym_class constsym_record{C::tconstsym::static_class(),
                                                      const_ordinal,
                                                      const_value,
                                                      const_value_reference,
                                                      const_string,
                                                      const_widestring,
                                                      load_constsym};
  static inline const tfieldvarsym_class fieldvarsym_record{C::tfieldvarsym::static_class(), field, load_field};
  static inline const tlocalvarsym_class localvarsym_record{C::tlocalvarsym::static_class(), local, load_local};
  static inline const tparavarsym_class paravarsym_record{C::tparavarsym::static_class(), para, load_para};
  static inline const tstaticvarsym_class staticvarsym_record{C::tstaticvarsym::static_class(), static_var,
                                                              load_static};
  static inline const tabsolutevarsym_class absolutevarsym_record{C::tabsolutevarsym::static_class(), absolute,
                                                                  load_absolute};

  // Makes the class variables create (and load) the processor classes.
  static void install() {
    cpointerdef = &pointerdef_record;
    carraydef = &arraydef_record;
    cfiledef = &filedef_record;
    cvariantdef = &variantdef_record;
    cformaldef = &formaldef_record;
    cclassrefdef = &classrefdef_record;
    corddef = &orddef_record;
    cfloatdef = &floatdef_record;
    cstringdef = &stringdef_record;
    cenumdef = &enumdef_record;
    csetdef = &setdef_record;
    cimplementedinterface = &implementedinterface_record;
    crecorddef = &recorddef_record;
    cforwarddef = &forwarddef_record;
    cundefineddef = &undefineddef_record;
    terrordefclass = &errordef_record;
    cprocvardef = &procvardef_record;
    cprocdef = &procdef_record;
    cobjectdef = &objectdef_record;
    tnamespacesymclass = &namespacesym_record;
    tlabelsymclass = &labelsym_record;
    tunitsymclass = &unitsym_record;
    tprogramparasymclass = &programparasym_record;
    tprocsymclass = &procsym_record;
    tpropertysymclass = &propertysym_record;
    tenumsymclass = &enumsym_record;
    ttypesymclass = &typesym_record;
    tsyssymclass = &syssym_record;
    tconstsymclass = &constsym_record;
    tfieldvarsymclass = &fieldvarsym_record;
    tlocalvarsymclass = &localvarsym_record;
    tparavarsymclass = &paravarsym_record;
    tstaticvarsymclass = &staticvarsym_record;
    tabsolutevarsymclass = &absolutevarsym_record;
  }
};

}  // namespace qxc
