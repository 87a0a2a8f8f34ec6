// The forward, undefined and error types, the processor's answer whether
// floats live in vector registers, and the tests of object kinds.
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Makes the forward, undefined and error types through class records that hold their constructor
// functions, tells whether a float lives in a vector register, and answers questions about object
// types. Most of the object tests pass a list of kinds to is_object_kind, which answers false for
// null and for types that are not objects, so callers need no check of their own. The wider tests
// are built from the narrower ones, so a change to a small one spreads upwards.
// is_implicit_reference_type also depends on the target system, and floats_in_vector_registers on
// the processor the build is for.
tforwarddef* construct_forwarddef(const shortstring& name, const tfileposinfo& pos) {
  return create<tforwarddef>(name, pos);
}
tundefineddef* construct_undefineddef(bool register_now) { return create<tundefineddef>(register_now); }
tundefineddef* load_undefineddef(Tcompilerqxufile& f) { return create<tundefineddef>(f); }
terrordef* construct_errordef() { return create<terrordef>(); }

// The object kind of an object type; false for anything else.
bool object_kind_of(tdef* def, tobjecttyp& kind) {
  // The cast below is valid only after this test. On false, kind stays unwritten, so a caller must
  // look at the result before reading it.
  if (def == nullptr || def->def_kind != objectdef) return false;
  kind = static_cast<tobjectdef*>(def)->object_kind;
  return true;
}

bool is_object_kind(tdef* def, std::initializer_list<tobjecttyp> kinds) {
  tobjecttyp kind;
  // kind has no value until this call succeeds, so the early return must stay ahead of the loop.
  if (!object_kind_of(def, kind)) return false;
  for (tobjecttyp k : kinds)
    if (k == kind) return true;
  return false;
}

bool is_objc_class_helper(tdef* def) {
  // A class helper has the same object kind as a plain Objective-C class; only the option tells
  // them apart. The kind test runs first and makes the cast valid.
  return is_object_kind(def, {odt_objcclass}) &&
         static_cast<tobjectdef*>(def)->object_options.contains(oo_is_classhelper);
}

bool is_classref_to(tdef* def, bool (*test)(tdef*)) {
  // The test sees the type one level down. A class reference to another class reference answers
  // false with the object tests, as the pointed type is then no object.
  return def != nullptr && def->def_kind == classrefdef && test(static_cast<tclassrefdef*>(def)->pointed_def);
}

}  // namespace

const tforwarddef_class tforwarddef_record{tforwarddef::static_class(), construct_forwarddef};
// make_distinct_copy builds through this pointer, so pointing it at another record changes what
// copies are made of.
const tforwarddef_class* cforwarddef = &tforwarddef_record;
// Of the three records here this one alone has a load function beside the constructor.
const tundefineddef_class tundefineddef_record{tundefineddef::static_class(), construct_undefineddef,
                                               load_undefineddef};
const tundefineddef_class* cundefineddef = &tundefineddef_record;
const terrordef_class terrordef_record{terrordef::static_class(), construct_errordef};
const terrordef_class* terrordefclass = &terrordef_record;

// ---------------------------------------------------------------------------
// tforwarddef

tforwarddef::tforwarddef(const shortstring& name, const tfileposinfo& pos)
    : tstoreddef(forwarddef), forward_name(name), forward_pos(pos) {}

tforwarddef::~tforwarddef() = default;

shortstring tforwarddef::type_display_name() {
  // A nil name reads as empty, so the text then ends after the word "to".
  return shortstring("unresolved forward to ") + (forward_name.is_nil() ? shortstring() : forward_name.value());
}

tstoreddef* tforwarddef::make_distinct_copy() {
  // The copy keeps the position of the original declaration, not that of the place that asked for
  // the copy.
  return cforwarddef->construct(forward_name.is_nil() ? shortstring() : forward_name.value(), forward_pos);
}

// ---------------------------------------------------------------------------
// tundefineddef

tundefineddef::tundefineddef(bool register_now) : tstoreddef(undefineddef, register_now) {}

tundefineddef::tundefineddef(Tcompilerqxufile& f) : tstoreddef(undefineddef, f) { read_target_extra(f); }

void tundefineddef::write_to_unit_file(Tcompilerqxufile& f) {
  tstoreddef::write_to_unit_file(f);
  finish_entry(f, 58);
}

// ---------------------------------------------------------------------------
// terrordef

terrordef::terrordef() : tstoreddef(errordef) { size = 1; }

// An error type has no form in a unit file. Reaching this is an internal error, and nothing is
// written to f.
void terrordef::write_to_unit_file(Tcompilerqxufile& /*f*/) { report_internal_error(200411063); }

// ---------------------------------------------------------------------------
// Floats in vector registers

bool floats_in_vector_registers([[maybe_unused]] tfloatdef* def) {
#if defined(QXC_CPU_AARCH64)
  // The answer holds for every float type without reading def, which is why the parameter is
  // marked as possibly unused.
  return true;
#elif defined(QXC_CPU_I386)
  // The two comparisons rely on the order in which tfputype declares its values: the range up to
  // fpu_avx2 must hold only units with vector registers. With fpu_sse, s32real answers true, while
  // s64real needs at least fpu_sse2 and answers false.
  const tfputype fpu = current_settings.fpu_type;
  if (def->float_kind == s32real) return fpu >= fpu_sse && fpu <= fpu_avx2;
  if (def->float_kind == s64real) return fpu >= fpu_sse2 && fpu <= fpu_avx2;
  // Float kinds other than s32real and s64real end here, whichever unit is set.
  return false;
#else
  return false;
#endif
}

// ---------------------------------------------------------------------------
// Object kinds

bool is_class_type(tdef* def) { return is_object_kind(def, {odt_class}); }
bool is_old_object_type(tdef* def) { return is_object_kind(def, {odt_object}); }
bool is_class_or_object_type(tdef* def) { return is_object_kind(def, {odt_class, odt_object}); }
bool is_cpp_class_type(tdef* def) { return is_object_kind(def, {odt_cppclass}); }
bool is_interfacecom_type(tdef* def) { return is_object_kind(def, {odt_interfacecom}); }
bool is_corba_interface_type(tdef* def) { return is_object_kind(def, {odt_interfacecorba}); }
// Dispatch interfaces are left out here; is_com_interface_type and is_interface_like_type include
// them.
bool is_interface_type(tdef* def) { return is_object_kind(def, {odt_interfacecom, odt_interfacecorba}); }
bool is_dispinterface_type(tdef* def) { return is_object_kind(def, {odt_dispinterface}); }
bool is_com_interface_type(tdef* def) { return is_object_kind(def, {odt_interfacecom, odt_dispinterface}); }

bool is_interface_like_type(tdef* def) {
  // Categories need the extra call because one form of them is an odt_objcclass with an option
  // set. Listing odt_objcclass here would let plain classes through as well.
  return is_object_kind(def, {odt_interfacecom, odt_interfacecorba, odt_dispinterface, odt_objcprotocol,
                              odt_interfacejava}) ||
         is_objc_category_type(def);
}

bool is_class_or_interface_type(tdef* def) {
  return is_object_kind(def, {odt_class, odt_interfacecom, odt_interfacecorba});
}

bool is_class_object_or_interface_type(tdef* def) {
  return is_object_kind(def, {odt_class, odt_object, odt_interfacecom, odt_interfacecorba});
}

bool is_class_interface_or_objc_type(tdef* def) {
  return is_object_kind(def, {odt_class, odt_interfacecom, odt_interfacecorba, odt_objcclass, odt_objcprotocol});
}

bool is_reference_kind_object_type(tdef* def) {
  // Neither odt_dispinterface nor odt_helper is in this list; is_implicit_reference_type adds
  // both.
  return is_object_kind(def, {odt_class, odt_interfacecom, odt_interfacecorba, odt_objcclass, odt_objcprotocol,
                              odt_javaclass, odt_interfacejava});
}

bool is_reference_kind_object_or_dispinterface_type(tdef* def) {
  return is_reference_kind_object_type(def) || is_dispinterface_type(def);
}

bool is_implicit_reference_type(tdef* def) {
  if (is_reference_kind_object_or_dispinterface_type(def) || is_helper_type(def)) return true;
  // On the two Java systems a record is a reference too, so the same record type answers true
  // there and false on other targets.
  const bool java = target_system.system == system_jvm_java32 || target_system.system == system_jvm_android32;
  return java && is_record_type(def);
}

bool is_publishable_object_type(tdef* def) {
  // These are the same four kinds as in tobjectdef::can_be_published. Changing one list alone
  // makes the two answers differ.
  return is_object_kind(def, {odt_class, odt_interfacecom, odt_interfacecorba, odt_dispinterface});
}

bool is_helper_type(tdef* def) { return is_object_kind(def, {odt_helper}); }
bool is_objc_class_type(tdef* def) { return is_object_kind(def, {odt_objcclass}); }
bool is_objc_protocol_type(tdef* def) { return is_object_kind(def, {odt_objcprotocol}); }
bool is_objc_class_or_protocol_type(tdef* def) { return is_object_kind(def, {odt_objcclass, odt_objcprotocol}); }
bool is_objc_category_type(tdef* def) { return is_object_kind(def, {odt_objccategory}) || is_objc_class_helper(def); }

bool is_objc_protocol_or_category_type(tdef* def) {
  return is_object_kind(def, {odt_objcprotocol}) || is_objc_class_helper(def);
}

bool is_helper_or_category_type(tdef* def) { return is_helper_type(def) || is_objc_category_type(def); }
bool is_java_class_type(tdef* def) { return is_object_kind(def, {odt_javaclass}); }
bool is_java_interface_type(tdef* def) { return is_object_kind(def, {odt_interfacejava}); }
bool is_java_class_or_interface_type(tdef* def) { return is_object_kind(def, {odt_javaclass, odt_interfacejava}); }
// The test looks only at the kind, so a reference to a class helper of an Objective-C class passes
// as well.
bool is_objc_classref_type(tdef* def) { return is_classref_to(def, is_objc_class_type); }
bool is_java_classref_type(tdef* def) { return is_classref_to(def, is_java_class_type); }
bool is_record_type(tdef* def) { return def != nullptr && def->def_kind == recorddef; }
bool is_dynamic_array_or_managed_string_type(tdef* def) {
  // The null test comes first, so the called function gets a real type.
  return def != nullptr && is_language_managed_pointer_type(def);
}

}  // namespace qxc
