// The variable symbols: fields, locals, parameters, static and absolute
// variables, with their compiled-unit entries, register kinds and assembler
// names.
#include <cstring>
#include <string>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "driver/systems.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The width of a general register: records up to this size may live in one.
constexpr asizeint general_register_size = build_pointer_size;

// Clears the location as raw bytes, so every field starts at zero whichever of them is read first;
// the cast to void pointer tells the compiler that this is intended.
void zero_location(tlocation& loc) { std::memset(static_cast<void*>(&loc), 0, sizeof(loc)); }

// These wrappers turn constructors, whose address cannot be taken, into plain functions that a
// class record can point to. Each kind has one for a fresh symbol and one that reads a unit entry.
tfieldvarsym* construct_field(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options) {
  return create<tfieldvarsym>(name, spez, def, options);
}
tfieldvarsym* load_field(Tcompilerqxufile& f) { return create<tfieldvarsym>(f); }
tlocalvarsym* construct_local(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options) {
  return create<tlocalvarsym>(name, spez, def, options);
}
tlocalvarsym* load_local(Tcompilerqxufile& f) { return create<tlocalvarsym>(f); }
tparavarsym* construct_para(const shortstring& name, std::uint16_t number, tvarspez spez, tdef* def,
                            tvaroptions options) {
  return create<tparavarsym>(name, number, spez, def, options);
}
tparavarsym* load_para(Tcompilerqxufile& f) { return create<tparavarsym>(f); }
tstaticvarsym* construct_static(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options) {
  return create<tstaticvarsym>(name, spez, def, options);
}
tstaticvarsym* load_static(Tcompilerqxufile& f) { return create<tstaticvarsym>(f); }
tabsolutevarsym* construct_absolute(const shortstring& name, tdef* def) { return create<tabsolutevarsym>(name, def); }
tabsolutevarsym* load_absolute(Tcompilerqxufile& f) { return create<tabsolutevarsym>(f); }

// The class pointer is read when an entry is loaded, not when the loader is registered, so a
// pointer redirected after registration decides which class is created. The return type widens to
// tstoredsym so that all five fit one loader table.
tstoredsym* load_field_entry(Tcompilerqxufile& f) { return tfieldvarsymclass->load(f); }
tstoredsym* load_local_entry(Tcompilerqxufile& f) { return tlocalvarsymclass->load(f); }
tstoredsym* load_para_entry(Tcompilerqxufile& f) { return tparavarsymclass->load(f); }
tstoredsym* load_static_entry(Tcompilerqxufile& f) { return tstaticvarsymclass->load(f); }
tstoredsym* load_absolute_entry(Tcompilerqxufile& f) { return tabsolutevarsymclass->load(f); }

}  // namespace

const tfieldvarsym_class tfieldvarsym_record{tfieldvarsym::static_class(), construct_field, load_field};
const tlocalvarsym_class tlocalvarsym_record{tlocalvarsym::static_class(), construct_local, load_local};
const tparavarsym_class tparavarsym_record{tparavarsym::static_class(), construct_para, load_para};
const tstaticvarsym_class tstaticvarsym_record{tstaticvarsym::static_class(), construct_static, load_static};
const tabsolutevarsym_class tabsolutevarsym_record{tabsolutevarsym::static_class(), construct_absolute,
                                                   load_absolute};
// The records are constant but these pointers are not: code that creates symbols through a pointer
// gets whichever class it names at that moment.
const tfieldvarsym_class* tfieldvarsymclass = &tfieldvarsym_record;
const tlocalvarsym_class* tlocalvarsymclass = &tlocalvarsym_record;
const tparavarsym_class* tparavarsymclass = &tparavarsym_record;
const tstaticvarsym_class* tstaticvarsymclass = &tstaticvarsym_record;
const tabsolutevarsym_class* tabsolutevarsymclass = &tabsolutevarsym_record;

// Puts the five class pointers back to the records above and fills the loader table. Code that
// redirects a pointer must therefore do so after this call, or its choice is overwritten.
void register_variable_entry_loaders() {
  tfieldvarsymclass = &tfieldvarsym_record;
  tlocalvarsymclass = &tlocalvarsym_record;
  tparavarsymclass = &tparavarsym_record;
  tstaticvarsymclass = &tstaticvarsym_record;
  tabsolutevarsymclass = &tabsolutevarsym_record;
  // The index is the entry kind that the same class passes to write_entry_end. Both must stay
  // paired, or an entry would be read by the constructor of another class.
  symbol_entry_loaders[ibstaticvarsym] = load_static_entry;
  symbol_entry_loaders[ibabsolutevarsym] = load_absolute_entry;
  symbol_entry_loaders[ibfieldvarsym] = load_field_entry;
  symbol_entry_loaders[iblocalvarsym] = load_local_entry;
  symbol_entry_loaders[ibparavarsym] = load_para_entry;
}

// ---------------------------------------------------------------------------
// tabstractvarsym

tabstractvarsym::tabstractvarsym(tsymtyp kind, const shortstring& name, tvarspez spez, tdef* def,
                                 tvaroptions options)
    : tstoredsym(kind, name), var_options(options), var_spez(spez) {
  // Runs in the body because compute_register_kind reads the symbol kind, var_options and
  // var_spez, which the initialisers must have set first.
  assign_type(def);
}

// Reads the fields in exactly the order write_to_unit_file stores them. The register kind comes
// from the file and is not computed again, and the type is known only as a reference until
// resolve_reference_records runs.
tabstractvarsym::tabstractvarsym(tsymtyp kind, Tcompilerqxufile& f) : tstoredsym(kind, f) {
  // The state is not part of the common fields, so a loaded variable counts as both read and
  // written. A parameter replaces this with its own stored state.
  var_state = vs_readwritten;
  var_spez = static_cast<tvarspez>(f.read_uint8());
  var_regable = static_cast<tvarregable>(f.read_uint8());
  addr_taken = f.read_uint8() != 0;
  different_scope = f.read_uint8() != 0;
  var_def_ref = f.read_reference();
  f.read_small_set(var_options);
}

void tabstractvarsym::write_to_unit_file(Tcompilerqxufile& f) {
  tstoredsym::write_to_unit_file(f);
  f.write_uint8(var_spez);
  {
    // These three bytes are written but kept out of the checksum, so a change in them alone leaves
    // it the same. The block ends the pause before the type reference and the options, which do
    // count.
    tchecksumpause guard(f.count_crc);
    f.write_uint8(var_regable);
    f.write_uint8(addr_taken ? 1 : 0);
    f.write_uint8(different_scope ? 1 : 0);
  }
  f.write_reference(var_def_ref);
  f.write_small_set(var_options);
}

// Must run before write_to_unit_file, which stores var_def_ref and not the pointer itself.
void tabstractvarsym::build_reference_records() {
  tstoredsym::build_reference_records();
  var_def_ref.record_target(var_def);
}

// Sets the type directly and not through assign_type, so the register kind read from the file
// stays as it was stored.
void tabstractvarsym::resolve_reference_records() { var_def = resolve_reference<tdef>(var_def_ref); }

void tabstractvarsym::assign_type(tdef* def) {
  var_def = def;
  compute_register_kind();
}

// Decides which kind of register could hold the variable, from its table, its type and its role.
// It gives only the candidate kind; may_use_register later weighs the switches, the current
// routine and the variable's state.
void tabstractvarsym::compute_register_kind() {
  if (var_def == nullptr) return;
  // Locals and parameters go straight on to the type tests, and so does a symbol without an owner,
  // such as one still under construction. A variable in any other table except the static one
  // keeps the kind it has.
  if (owner != nullptr && owner->table_kind != localsymtable && owner->table_kind != parasymtable) {
    // Only an implementation-part variable may still get a register, and
    // only when no position-independent code is made.
    if (owner->table_kind != staticsymtable) return;
    if (current_settings.module_switches.contains(cs_create_pic)) return;
  }
  const bool is_parameter = sym_kind == paravarsym;
  // Parameters and function results pass whatever their size, while other records must fit one
  // general register. With 8-byte pointers, a candidate local record of 8 bytes gets vr_intreg and
  // one of 12 bytes does not.
  if (is_register_candidate_type(var_def) &&
      (is_parameter || var_options.contains(vo_is_funcret) || var_def->def_kind != recorddef ||
       var_def->byte_size() <= general_register_size)) {
    var_regable = vr_intreg;
  } else if (is_language_managed_pointer_type(var_def) && is_parameter && var_spez == vs_const) {
    // This branch admits a managed pointer only as a const parameter; a local or a value parameter
    // of such a type goes on to the floating-point test.
    var_regable = vr_intreg;
  } else if (is_fpu_register_candidate_type(var_def)) {
    if (build_cpu == tbuild_cpu::i386) {
      // The x87 stack keeps no register variables: its eight places are
      // the depth of the expressions.
      if (floats_in_vector_registers(static_cast<tfloatdef*>(var_def))) var_regable = vr_mmreg;
    } else {
      // On AArch64 scalar floating-point values live in the vector registers, hence vr_mmreg; the
      // remaining processors use vr_fpureg.
      var_regable = build_cpu == tbuild_cpu::aarch64 ? vr_mmreg : vr_fpureg;
    }
  }
}

// Tells whether the variable may live in a register in the routine being compiled. With check_only
// set, a variable of kind vr_addr passes as well; otherwise it is refused.
bool tabstractvarsym::may_use_register(bool check_only) {
  if (!current_settings.optimizer_switches.contains(cs_opt_regvar)) return false;
  // Outside any routine there are no flags to test. Inside one, an assembler block, exception
  // handling or a label reached from another routine rules out registers for all its variables.
  if (current_procinfo != nullptr) {
    const tprocinfoflags& flags = current_procinfo->flags;
    if (flags.contains(pi_has_assembler_block) || flags.contains(pi_uses_exceptions) ||
        flags.contains(pi_has_interproclabel))
      return false;
  }
  if (var_regable == vr_none) return false;
  if (!check_only && var_regable == vr_addr) return false;
  // A record that has been written to is refused unless its kind is vr_addr. A record variable
  // loaded from a unit starts as vs_readwritten and so fails here, while one that is merely
  // vs_initialised passes.
  return !(var_def != nullptr && var_def->def_kind == recorddef && var_regable != vr_addr &&
           (var_state == vs_written || var_state == vs_readwritten));
}

// Gives the storage size in bytes, and zero when no type is set.
asizeint tabstractvarsym::value_byte_size() {
  if (var_def == nullptr) return 0;
  if (var_def->def_kind == arraydef) {
    auto* array = static_cast<tarraydef*>(var_def);
    // An array whose upper bound lies below its lower one has no elements: bounds 0 and -1 give
    // size 0. Dynamic arrays skip this test and report the size of their type, whatever bounds
    // they carry.
    if (!array->array_options.contains(ado_IsDynamicArray) && array->high_range < array->low_range) return 0;
  }
  return var_def->byte_size();
}

// Precondition: the type is set and ordinal. The null test comes first so that the type test is
// never given a missing type, and the internal error must not return, since the next line uses the
// type.
asizeint tabstractvarsym::packed_bit_size() {
  if (var_def == nullptr || !is_ordinal_type(var_def)) report_internal_error(2006082010);
  return var_def->bits_when_packed();
}

// ---------------------------------------------------------------------------
// tfieldvarsym

tfieldvarsym::tfieldvarsym(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options)
    : tabstractvarsym(fieldvarsym, name, spez, def, options) {}

tfieldvarsym::tfieldvarsym(Tcompilerqxufile& f) : tabstractvarsym(fieldvarsym, f) {
  field_offset = static_cast<asizeint>(f.read_target_sizeint());
  // The name is present only when the option is set. The test works because the base constructor
  // has already read var_options.
  if (var_options.contains(vo_has_mangledname)) external_name = f.read_heap_shortstring();
  read_target_extra(f);
}

void tfieldvarsym::write_to_unit_file(Tcompilerqxufile& f) {
  tabstractvarsym::write_to_unit_file(f);
  f.write_target_sizeint(field_offset);
  // A missing name is stored as an empty string, because the reader expects a string whenever the
  // option is set and would otherwise take the following bytes for one.
  if (var_options.contains(vo_has_mangledname))
    f.write_shortstring(external_name.is_nil() ? shortstring() : external_name.value());
  // Only the final class closes the entry, after its last field. The base writers leave it open so
  // that derived fields can follow.
  write_entry_end(f, ibfieldvarsym);
}

// Takes one of three ways: an ordinary instance field uses the general symbol name, an Objective-C
// instance variable uses its offset symbol, and a class-level field borrows the name of the static
// variable that holds it.
shortstring tfieldvarsym::assembler_name() {
  if (!options.contains(sp_static)) {
    // An instance variable of an Objective-C class is reached through the
    // run time's offset symbol, named after the class and the field.
    TDefEntry* structure = owner != nullptr ? owner->owning_def : nullptr;
    if (structure == nullptr || !is_objc_class_type(static_cast<tdef*>(structure))) return tsym::assembler_name();
    // Built on first use and then kept, so a later change to the class's external name has no
    // effect here. With a C prefix of one underscore, class TFoo and field bar give
    // _OBJC_IVAR_$_TFoo.bar.
    if (ivar_name.is_nil()) {
      const pshortstring& class_name = static_cast<tobjectdef*>(structure)->external_name;
      ivar_name = pshortstring(shortstring(target_system.c_prefix) + "OBJC_IVAR_$_" +
                               (class_name.is_nil() ? shortstring() : class_name.value()) + "." + source_name());
    }
    return ivar_name.value();
  }
  // A class-level field lives in a static variable named after the
  // structure and the field.
  if (owner == nullptr || owner->name.is_nil()) report_internal_error(2007012501);
  // Only the structure's name is lowered; the field contributes its lookup name as it is.
  // Structure TPoint and a field with lookup name count are searched as tpoint_count.
  const shortstring storage_name = lowercase_shortstring(owner->name.value()) + "_" + lookup_name();
  tsym* found = nullptr;
  TSymtable* found_table = nullptr;
  // The ordinary search depends on the scope being compiled, which need not see the storage
  // variable. The second search goes to the module that this field belongs to; if both fail, the
  // compiler stops with an internal error.
  if (!lookup_symbol(storage_name, found, found_table) || found == nullptr)
    lookup_symbol_in_module(symbol_module(), storage_name, found, found_table);
  if (found == nullptr) report_internal_error(2007012501);
  return found->assembler_name();
}

void tfieldvarsym::unsupported_hook() { report_internal_error(2014033001); }

// ---------------------------------------------------------------------------
// tabstractnormalvarsym

tabstractnormalvarsym::tabstractnormalvarsym(tsymtyp kind, const shortstring& name, tvarspez spez, tdef* def,
                                             tvaroptions options)
    : tabstractvarsym(kind, name, spez, def, options) {
  // Both locations must be cleared in each constructor, since neither is read from a unit file.
  zero_location(initial_loc);
  zero_location(local_loc);
}

tabstractnormalvarsym::tabstractnormalvarsym(tsymtyp kind, Tcompilerqxufile& f) : tabstractvarsym(kind, f) {
  zero_location(initial_loc);
  zero_location(local_loc);
  default_const_ref = f.read_reference();
}

void tabstractnormalvarsym::write_to_unit_file(Tcompilerqxufile& f) {
  tabstractvarsym::write_to_unit_file(f);
  f.write_reference(default_const_ref);
}

// The default constant is another symbol, so it is stored as a reference, just like the type, and
// turned back into a pointer in resolve_reference_records.
void tabstractnormalvarsym::build_reference_records() {
  tabstractvarsym::build_reference_records();
  default_const_ref.record_target(default_const);
}

void tabstractnormalvarsym::resolve_reference_records() {
  tabstractvarsym::resolve_reference_records();
  default_const = resolve_reference<tsym>(default_const_ref);
}

// ---------------------------------------------------------------------------
// tlocalvarsym

tlocalvarsym::tlocalvarsym(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options)
    : tabstractnormalvarsym(localvarsym, name, spez, def, options) {}

tlocalvarsym::tlocalvarsym(Tcompilerqxufile& f) : tabstractnormalvarsym(localvarsym, f) { read_target_extra(f); }

void tlocalvarsym::write_to_unit_file(Tcompilerqxufile& f) {
  tabstractnormalvarsym::write_to_unit_file(f);
  write_entry_end(f, iblocalvarsym);
}

// ---------------------------------------------------------------------------
// tparavarsym

tparavarsym::tparavarsym(const shortstring& name, std::uint16_t number, tvarspez spez, tdef* def,
                         tvaroptions options)
    : tabstractnormalvarsym(paravarsym, name, spez, def, options),
      caller_loc(new TCGPara()),
      callee_loc(new TCGPara()),
      para_number(number) {
  // A parameter passed in one of these modes already has a value on entry, so reading it before
  // any assignment is legitimate. A function result passed as a parameter has none yet and keeps
  // the default state.
  if ((spez == vs_value || spez == vs_const || spez == vs_var || spez == vs_constref) &&
      !options.contains(vo_is_funcret))
    var_state = vs_initialised;
}

tparavarsym::tparavarsym(Tcompilerqxufile& f)
    : tabstractnormalvarsym(paravarsym, f), caller_loc(new TCGPara()), callee_loc(new TCGPara()) {
  para_number = f.read_uint16();
  univ_para = f.read_uint8() != 0;
  // Replaces the vs_readwritten set by the base constructor, so the stored state survives loading.
  var_state = static_cast<tvarstate>(f.read_uint8());
  ref_count = f.read_uint8();
  // The locations are this object's own until the constructor ends.
  try {
    // Only an explicitly given caller location is stored. In all other cases both locations start
    // as new objects after loading, and callee_loc does so even here.
    if (var_options.contains(vo_has_explicit_paraloc)) caller_loc->load_from_unit_file(f);
    read_target_extra(f);
  } catch (...) {
    // A constructor that throws does not run its own destructor, so both locations are deleted by
    // hand before the error is passed on.
    delete caller_loc;
    delete callee_loc;
    throw;
  }
}

tparavarsym::~tparavarsym() {
  delete caller_loc;
  delete callee_loc;
}

void tparavarsym::write_to_unit_file(Tcompilerqxufile& f) {
  tabstractnormalvarsym::write_to_unit_file(f);
  f.write_uint16(para_number);
  f.write_uint8(univ_para ? 1 : 0);
  {
    // The state and the use count follow from how the routine's body treats the parameter, so they
    // are left out of the checksum, which then does not change with them.
    tchecksumpause guard(f.count_crc);
    f.write_uint8(var_state);
    // Whether the parameter is used at all is what later compilations read.
    f.write_uint8(ref_count > 0 ? 1 : static_cast<std::uint8_t>(ref_count & 0xff));
  }
  if (var_options.contains(vo_has_explicit_paraloc)) {
    // The single-part check has to come before the location is written, as it must hold for what
    // goes into the file.
    caller_loc->require_single_part();
    caller_loc->write_to_unit_file(f);
  }
  write_entry_end(f, ibparavarsym);
}

void tparavarsym::build_reference_records() {
  tabstractnormalvarsym::build_reference_records();
  // The stored caller location names its type by reference.
  if (var_options.contains(vo_has_explicit_paraloc)) caller_loc->record_type_reference();
}

void tparavarsym::resolve_reference_records() {
  tabstractnormalvarsym::resolve_reference_records();
  // Uses the same condition as the build step and the reader, so a type reference is resolved only
  // for a location that was loaded with one.
  if (var_options.contains(vo_has_explicit_paraloc)) caller_loc->resolve_type_reference();
}

// Tells whether the callee must make its own copy of the parameter; this can be so only for one
// passed by value.
bool tparavarsym::needs_callee_copy() {
  if (var_spez != vs_value || var_def == nullptr) return false;
  // Tested before the calling convention, so a value parameter of a managed type needs the copy
  // under every convention and even without an owning routine.
  if (var_def->needs_managed_init()) return true;
  // Outside the C-like conventions the caller passes open arrays by
  // reference, and the callee makes the value copy.
  TDefEntry* routine = owner != nullptr ? owner->owning_def : nullptr;
  // The kind check also protects the cast below, which is valid only for a routine or a procedural
  // type.
  if (routine == nullptr || (routine->def_kind != procdef && routine->def_kind != procvardef)) return false;
  if (c_like_conventions.contains(static_cast<tabstractprocdef*>(routine)->calling_convention)) return false;
  return is_open_array_type(var_def) || is_array_of_const_type(var_def);
}

// ---------------------------------------------------------------------------
// tstaticvarsym

tstaticvarsym::tstaticvarsym(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options)
    : tabstractnormalvarsym(staticvarsym, name, spez, def, options) {}

tstaticvarsym::tstaticvarsym(Tcompilerqxufile& f) : tabstractnormalvarsym(staticvarsym, f) {
  // Each optional field is guarded by the same option as in write_to_unit_file; changing one side
  // alone would shift all later reads.
  if (var_options.contains(vo_has_mangledname)) mangled_name = f.read_heap_shortstring();
  if (var_options.contains(vo_has_section)) section_name = f.read_ansistring();
  static_field_ref = f.read_reference();
  read_target_extra(f);
}

tstaticvarsym::~tstaticvarsym() = default;

tstaticvarsym* tstaticvarsym::construct_dll_variable(const shortstring& name, tvarspez spez, tdef* def) {
  return tstaticvarsymclass->construct(name, spez, def, tvaroptions{vo_is_dll_var});
}

// The name is used exactly as given, with no prefix or module part, and assign_assembler_name sets
// the option that gets it stored in the unit.
tstaticvarsym* tstaticvarsym::construct_with_assembler_name(const shortstring& name, const shortstring& asm_name,
                                                            tvarspez spez, tdef* def) {
  tstaticvarsym* result = tstaticvarsymclass->construct(name, spez, def, tvaroptions());
  result->assign_assembler_name(asm_name);
  return result;
}

// Makes the static storage for a field: it shares the field's type and access mode but not its
// options, and static_field leads back to the field. A field called count gets the symbol name
// $_static_count.
tstaticvarsym* tstaticvarsym::construct_from_variable(const shortstring& name, tabstractvarsym* field) {
  tstaticvarsym* result =
      tstaticvarsymclass->construct(shortstring("$_static_") + name, field->var_spez, field->var_def, tvaroptions());
  result->static_field = field;
  return result;
}

void tstaticvarsym::write_to_unit_file(Tcompilerqxufile& f) {
  tabstractnormalvarsym::write_to_unit_file(f);
  // Calls assembler_name and not the stored member, because set_mangled_base_name sets the option
  // while leaving the full name empty. The file thus receives the finished name, and the base name
  // needs no place of its own.
  if (var_options.contains(vo_has_mangledname)) f.write_shortstring(assembler_name());
  if (var_options.contains(vo_has_section)) f.write_ansistring(section_name);
  f.write_reference(static_field_ref);
  write_entry_end(f, ibstaticvarsym);
}

void tstaticvarsym::build_reference_records() {
  tabstractnormalvarsym::build_reference_records();
  static_field_ref.record_target(static_field);
}

void tstaticvarsym::resolve_reference_records() {
  tabstractnormalvarsym::resolve_reference_records();
  static_field = resolve_reference<tsym>(static_field_ref);
}

// Composes the name on first use and keeps it. Owner, typed-constant option and base name must be
// settled before the first call, since later changes to the owner or the option no longer show in
// the result.
shortstring tstaticvarsym::assembler_name() {
  if (mangled_name.is_nil()) {
    const shortstring prefix = var_options.contains(vo_is_typed_const) ? "TC" : "U";
    const shortstring base = mangled_base_name.is_nil() ? lookup_name() : mangled_base_name.value();
    mangled_name = pshortstring(compose_assembler_name(prefix, owner, base).view());
  }
  return mangled_name.value();
}

void tstaticvarsym::assign_assembler_name(const shortstring& name) {
  mangled_name = pshortstring(name.view());
  var_options.include(vo_has_mangledname);
}

void tstaticvarsym::set_mangled_base_name(const shortstring& name) {
  // The kept name has to be dropped, or assembler_name would go on returning the one made from the
  // former base.
  mangled_name.reset();
  mangled_base_name = pshortstring(name.view());
  var_options.include(vo_has_mangledname);
}

// Tells whether the variable's symbol must be visible outside its own object file. The first
// reason that applies decides, and vo_is_public is the last resort.
bool tstaticvarsym::needs_global_symbol() {
  if (owner != nullptr && owner->table_kind == globalsymtable) return true;
  // Smart linking through a library splits a module into separate object files, which can reach
  // each other's variables only by global symbols. Targets that use sections instead are excluded.
  if (current_settings.module_switches.contains(cs_create_smart) &&
      target_system.flags.contains(tf_smartlink_library) && !target_system.flags.contains(tf_smartlink_sections))
    return true;
  if (tsymbolmodule* module = symbol_module(); module != nullptr && module->is_library_module()) return true;
  if (is_implementation_table_of_generics_unit(owner)) return true;
  // Code of an inline routine may be expanded in another module, which then refers to this
  // variable from outside. With automatic inlining on, any routine may be expanded so, whatever
  // its own options say. The answer thus depends on the routine being compiled.
  if (current_procinfo != nullptr &&
      ((current_procinfo->procdef != nullptr && current_procinfo->procdef->routine_options.contains(po_inline)) ||
       current_settings.optimizer_switches.contains(cs_opt_autoinline)))
    return true;
  return var_options.contains(vo_is_public);
}

// ---------------------------------------------------------------------------
// tabsolutevarsym

tabsolutevarsym::tabsolutevarsym(const shortstring& name, tdef* def)
    : tabstractvarsym(absolutevarsym, name, vs_value, def, tvaroptions()) {}

tabsolutevarsym::tabsolutevarsym(Tcompilerqxufile& f) : tabstractvarsym(absolutevarsym, f) {
  // The kind is stored first because it decides which single payload follows: an access path, an
  // assembler name or an address.
  abs_kind = static_cast<absolutetyp>(f.read_uint8());
  switch (abs_kind) {
    case tovar:
      ref = f.read_access_list();
      break;
    case toasm:
      asm_name = f.read_heap_shortstring();
      break;
    case toaddr:
      address = f.read_target_uint();
      break;
    default:
      // The kind comes from the file: any other value means a damaged file.
      report_damaged_unit_file();
      break;
  }
  read_target_extra(f);
}

tabsolutevarsym::~tabsolutevarsym() { free_and_nil(ref); }

// The new symbol takes over the path, which its destructor frees, so the caller must not free it
// or hand it to a second symbol.
tabsolutevarsym* tabsolutevarsym::construct_with_reference(const shortstring& name, tdef* def,
                                                           tpropaccesslist* path) {
  tabsolutevarsym* result = tabsolutevarsymclass->construct(name, def);
  result->ref = path;
  return result;
}

void tabsolutevarsym::write_to_unit_file(Tcompilerqxufile& f) {
  tabstractvarsym::write_to_unit_file(f);
  f.write_uint8(abs_kind);
  switch (abs_kind) {
    case tovar:
      // The reader expects a path for every tovar entry, so something has to be written even when
      // there is none.
      if (ref == nullptr) {
        // An overlay without a path stores the empty path.
        tpropaccesslist empty;
        f.write_access_list(empty);
      } else {
        f.write_access_list(*ref);
      }
      break;
    case toasm:
      f.write_shortstring(asm_name.is_nil() ? shortstring() : asm_name.value());
      break;
    case toaddr:
      f.write_target_uint(address);
      break;
  }
  write_entry_end(f, ibabsolutevarsym);
}

void tabsolutevarsym::build_reference_records() {
  tabstractvarsym::build_reference_records();
  // Only an access path refers to other symbols or types; an assembler name or an address is
  // stored by value and needs no resolving.
  if (abs_kind == tovar && ref != nullptr) ref->build_reference_records();
}

void tabsolutevarsym::resolve_reference_records() {
  tabstractvarsym::resolve_reference_records();
  if (abs_kind == tovar && ref != nullptr) ref->resolve_reference_records();
}

// Only overlays on an assembler name or a fixed address have a name of their own. An address is
// given in decimal after a dollar sign, so 4096 becomes $4096.
shortstring tabsolutevarsym::assembler_name() {
  switch (abs_kind) {
    case toasm:
      return asm_name.is_nil() ? shortstring() : asm_name.value();
    case toaddr:
      return shortstring("$") + shortstring(std::to_string(address));
    // An overlay on another variable has no symbol to name, so asking for one is an internal
    // error; its storage is reached through the access path.
    default:
      report_internal_error(200411062);
  }
}

}  // namespace qxc
