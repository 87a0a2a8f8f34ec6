// The AArch64 symbol and definition classes and their installation in the
// class variables of the symbol code.
#include "cpu/aarch64/symcpu.h"

#include "driver/widechars.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Definitions.
tpointerdef* symcpu_construct_pointerdef(tdef* pointed, bool register_now) {
  return create<tcpupointerdef>(pointed, register_now);
}
tarraydef* symcpu_construct_arraydef(asizeint low, asizeint high, tdef* index_def) {
  return create<tcpuarraydef>(low, high, index_def);
}
trecorddef* symcpu_construct_recorddef(const shortstring& name, tabstractrecordsymtable* table) {
  return create<tcpurecorddef>(name, table);
}
trecorddef* symcpu_load_recorddef(Tcompilerqxufile& f) { return create<tcpurecorddef>(f); }
tforwarddef* symcpu_construct_forwarddef(const shortstring& name, const tfileposinfo& pos) {
  return create<tcpuforwarddef>(name, pos);
}
tundefineddef* symcpu_construct_undefineddef(bool register_now) { return create<tcpuundefineddef>(register_now); }
tundefineddef* symcpu_load_undefineddef(Tcompilerqxufile& f) { return create<tcpuundefineddef>(f); }
terrordef* symcpu_construct_errordef() { return create<tcpuerrordef>(); }
tprocvardef* symcpu_construct_procvardef(std::uint8_t level, bool register_now) {
  return create<tcpuprocvardef>(level, register_now);
}
tprocdef* symcpu_construct_procdef(std::uint8_t level, bool register_now) {
  return create<tcpuprocdef>(level, register_now);
}
tobjectdef* symcpu_construct_objectdef(tobjecttyp kind, const shortstring& name, tobjectdef* parent,
                                       bool register_now) {
  return create<tcpuobjectdef>(kind, name, parent, register_now);
}
tobjectdef* symcpu_load_objectdef(Tcompilerqxufile& f) { return create<tcpuobjectdef>(f); }

// Symbols.
tnamespacesym* symcpu_construct_namespacesym(const shortstring& name) { return create<tcpunamespacesym>(name); }
tnamespacesym* symcpu_load_namespacesym(Tcompilerqxufile& f) { return create<tcpunamespacesym>(f); }
tlabelsym* symcpu_construct_labelsym(const shortstring& name) { return create<tcpulabelsym>(name); }
tlabelsym* symcpu_load_labelsym(Tcompilerqxufile& f) { return create<tcpulabelsym>(f); }
tunitsym* symcpu_construct_unitsym(const shortstring& name, TObject* module) {
  return create<tcpuunitsym>(name, module);
}
tunitsym* symcpu_load_unitsym(Tcompilerqxufile& f) { return create<tcpuunitsym>(f); }
tprogramparasym* symcpu_construct_programparasym(const shortstring& name, std::int32_t number) {
  return create<tcpuprogramparasym>(name, number);
}
tprocsym* symcpu_construct_procsym(const shortstring& name) { return create<tcpuprocsym>(name); }
tprocsym* symcpu_load_procsym(Tcompilerqxufile& f) { return create<tcpuprocsym>(f); }
tpropertysym* symcpu_construct_propertysym(const shortstring& name) { return create<tcpupropertysym>(name); }
tpropertysym* symcpu_load_propertysym(Tcompilerqxufile& f) { return create<tcpupropertysym>(f); }
tenumsym* symcpu_construct_enumsym(const shortstring& name, tdef* def, std::int32_t value) {
  return create<tcpuenumsym>(name, def, value);
}
tenumsym* symcpu_load_enumsym(Tcompilerqxufile& f) { return create<tcpuenumsym>(f); }
ttypesym* symcpu_construct_typesym(const shortstring& name, tdef* def) { return create<tcputypesym>(name, def); }
ttypesym* symcpu_load_typesym(Tcompilerqxufile& f) { return create<tcputypesym>(f); }
tsyssym* symcpu_construct_syssym(const shortstring& name, std::int32_t number) {
  return create<tcpusyssym>(name, number);
}
tsyssym* symcpu_load_syssym(Tcompilerqxufile& f) { return create<tcpusyssym>(f); }

tconstsym* symcpu_construct_const_ordinal(const shortstring& name, tconsttyp kind, const Tconstexprint& v,
                                          tdef* def) {
  auto* sym = create<tcpuconstsym>(name, kind, def);
  sym->value.ordinal = v;
  return sym;
}
tconstsym* symcpu_construct_const_value(const shortstring& name, tconsttyp kind, std::uint64_t v, tdef* def) {
  auto* sym = create<tcpuconstsym>(name, kind, def);
  sym->value.pointer_ordinal = v;
  return sym;
}
tconstsym* symcpu_construct_const_value_reference(const shortstring& name, tconsttyp kind, void* data,
                                                  tdef* def) {
  auto* sym = create<tcpuconstsym>(name, kind, def);
  sym->value.data = data;
  return sym;
}
tconstsym* symcpu_construct_const_string(const shortstring& name, tconsttyp kind, char* text, std::int32_t length,
                                         tdef* def) {
  if (def == nullptr) def = tarraydef::shared_array_of(char_type, length);
  auto* sym = create<tcpuconstsym>(name, kind, def);
  sym->value.data = text;
  sym->value.length = length;
  return sym;
}
tconstsym* symcpu_construct_const_widestring(const shortstring& name, tconsttyp kind, tcompilerwidecharptr ws) {
  const auto length = static_cast<std::int32_t>(widestring_unit_count(ws));
  auto* sym = create<tcpuconstsym>(name, kind, tarraydef::shared_array_of(widechar_type, length));
  sym->value.data = ws;
  sym->value.length = length;
  return sym;
}
tconstsym* symcpu_load_constsym(Tcompilerqxufile& f) { return create<tcpuconstsym>(f); }

tfieldvarsym* symcpu_construct_field(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options) {
  return create<tcpufieldvarsym>(name, spez, def, options);
}
tfieldvarsym* symcpu_load_field(Tcompilerqxufile& f) { return create<tcpufieldvarsym>(f); }
tlocalvarsym* symcpu_construct_local(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options) {
  return create<tcpulocalvarsym>(name, spez, def, options);
}
tlocalvarsym* symcpu_load_local(Tcompilerqxufile& f) { return create<tcpulocalvarsym>(f); }
tparavarsym* symcpu_construct_para(const shortstring& name, std::uint16_t number, tvarspez spez, tdef* def,
                                   tvaroptions options) {
  return create<tcpuparavarsym>(name, number, spez, def, options);
}
tparavarsym* symcpu_load_para(Tcompilerqxufile& f) { return create<tcpuparavarsym>(f); }
tstaticvarsym* symcpu_construct_static(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options) {
  return create<tcpustaticvarsym>(name, spez, def, options);
}
tstaticvarsym* symcpu_load_static(Tcompilerqxufile& f) { return create<tcpustaticvarsym>(f); }
tabsolutevarsym* symcpu_construct_absolute(const shortstring& name, tdef* def) {
  return create<tcpuabsolutevarsym>(name, def);
}
tabsolutevarsym* symcpu_load_absolute(Tcompilerqxufile& f) { return create<tcpuabsolutevarsym>(f); }

const tpointerdef_class symcpu_pointerdef_record{tcpupointerdef::static_class(), symcpu_construct_pointerdef};
const tarraydef_class symcpu_arraydef_record{tcpuarraydef::static_class(), symcpu_construct_arraydef};
// Records the compiler makes for itself keep the base class.
const trecorddef_class symcpu_recorddef_record{tcpurecorddef::static_class(), symcpu_construct_recorddef,
                                               trecorddef::construct_internal, symcpu_load_recorddef};
const tforwarddef_class symcpu_forwarddef_record{tcpuforwarddef::static_class(), symcpu_construct_forwarddef};
const tundefineddef_class symcpu_undefineddef_record{tcpuundefineddef::static_class(), symcpu_construct_undefineddef,
                                                     symcpu_load_undefineddef};
const terrordef_class symcpu_errordef_record{tcpuerrordef::static_class(), symcpu_construct_errordef};
const tprocvardef_class symcpu_procvardef_record{tcpuprocvardef::static_class(), symcpu_construct_procvardef};
const tprocdef_class symcpu_procdef_record{tcpuprocdef::static_class(), symcpu_construct_procdef};
const tobjectdef_class symcpu_objectdef_record{tcpuobjectdef::static_class(), symcpu_construct_objectdef,
                                               symcpu_load_objectdef};

const tnamespacesym_class symcpu_namespacesym_record{tcpunamespacesym::static_class(), symcpu_construct_namespacesym,
                                                     symcpu_load_namespacesym};
const tlabelsym_class symcpu_labelsym_record{tcpulabelsym::static_class(), symcpu_construct_labelsym,
                                             symcpu_load_labelsym};
const tunitsym_class symcpu_unitsym_record{tcpuunitsym::static_class(), symcpu_construct_unitsym,
                                           symcpu_load_unitsym};
const tprogramparasym_class symcpu_programparasym_record{tcpuprogramparasym::static_class(),
                                                         symcpu_construct_programparasym};
const tprocsym_class symcpu_procsym_record{tcpuprocsym::static_class(), symcpu_construct_procsym,
                                           symcpu_load_procsym};
const tpropertysym_class symcpu_propertysym_record{tcpupropertysym::static_class(), symcpu_construct_propertysym,
                                                   symcpu_load_propertysym};
const tenumsym_class symcpu_enumsym_record{tcpuenumsym::static_class(), symcpu_construct_enumsym,
                                           symcpu_load_enumsym};
const ttypesym_class symcpu_typesym_record{tcputypesym::static_class(), symcpu_construct_typesym,
                                           symcpu_load_typesym};
const tsyssym_class symcpu_syssym_record{tcpusyssym::static_class(), symcpu_construct_syssym, symcpu_load_syssym};
const tconstsym_class symcpu_constsym_record{tcpuconstsym::static_class(),
                                             symcpu_construct_const_ordinal,
                                             symcpu_construct_const_value,
                                             symcpu_construct_const_value_reference,
                                             symcpu_construct_const_string,
                                             symcpu_construct_const_widestring,
                                             symcpu_load_constsym};
const tfieldvarsym_class symcpu_fieldvarsym_record{tcpufieldvarsym::static_class(), symcpu_construct_field,
                                                   symcpu_load_field};
const tlocalvarsym_class symcpu_localvarsym_record{tcpulocalvarsym::static_class(), symcpu_construct_local,
                                                   symcpu_load_local};
const tparavarsym_class symcpu_paravarsym_record{tcpuparavarsym::static_class(), symcpu_construct_para,
                                                 symcpu_load_para};
const tstaticvarsym_class symcpu_staticvarsym_record{tcpustaticvarsym::static_class(), symcpu_construct_static,
                                                     symcpu_load_static};
const tabsolutevarsym_class symcpu_absolutevarsym_record{tcpuabsolutevarsym::static_class(),
                                                         symcpu_construct_absolute, symcpu_load_absolute};

}  // namespace

void install_cpu_symbol_classes() {
  cpointerdef = &symcpu_pointerdef_record;
  carraydef = &symcpu_arraydef_record;
  crecorddef = &symcpu_recorddef_record;
  cforwarddef = &symcpu_forwarddef_record;
  cundefineddef = &symcpu_undefineddef_record;
  terrordefclass = &symcpu_errordef_record;
  cprocvardef = &symcpu_procvardef_record;
  cprocdef = &symcpu_procdef_record;
  cobjectdef = &symcpu_objectdef_record;
  tnamespacesymclass = &symcpu_namespacesym_record;
  tlabelsymclass = &symcpu_labelsym_record;
  tunitsymclass = &symcpu_unitsym_record;
  tprogramparasymclass = &symcpu_programparasym_record;
  tprocsymclass = &symcpu_procsym_record;
  tpropertysymclass = &symcpu_propertysym_record;
  tenumsymclass = &symcpu_enumsym_record;
  ttypesymclass = &symcpu_typesym_record;
  tsyssymclass = &symcpu_syssym_record;
  tconstsymclass = &symcpu_constsym_record;
  tfieldvarsymclass = &symcpu_fieldvarsym_record;
  tlocalvarsymclass = &symcpu_localvarsym_record;
  tparavarsymclass = &symcpu_paravarsym_record;
  tstaticvarsymclass = &symcpu_staticvarsym_record;
  tabsolutevarsymclass = &symcpu_absolutevarsym_record;
}

void symcpu_initialisation() {
  back_end_symbol_class_installer = &install_cpu_symbol_classes;
  install_cpu_symbol_classes();
}

}  // namespace qxc
