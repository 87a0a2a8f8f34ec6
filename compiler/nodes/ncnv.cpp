// The type-conversion node: constructors, stored form, the dispatch of the
// conversion kinds, the main type check and first-pass frame, and the
// routines through which other nodes put conversions on their operands.
#include "nodes/ncnv.h"

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Indexed by the numeric value of tconverttype, so the order here has to follow that enum exactly.
// A name left out shifts the ones behind it and leaves a null pointer at the end, which
// dump_header would append to its text.
const char* const tconverttype_names[tconverttype_count] = {
    "tc_none", "tc_equal", "tc_not_possible", "tc_string_2_string", "tc_char_2_string",
    "tc_char_2_chararray", "tc_pchar_2_string", "tc_cchar_2_pchar", "tc_cstring_2_pchar",
    "tc_cstring_2_int", "tc_ansistring_2_pchar", "tc_string_2_chararray", "tc_chararray_2_string",
    "tc_array_2_pointer", "tc_pointer_2_array", "tc_int_2_int", "tc_int_2_bool", "tc_bool_2_bool",
    "tc_bool_2_int", "tc_real_2_real", "tc_int_2_real", "tc_real_2_currency", "tc_proc_2_procvar",
    "tc_nil_2_methodprocvar", "tc_arrayconstructor_2_set", "tc_set_to_set", "tc_cord_2_pointer",
    "tc_intf_2_string", "tc_intf_2_guid", "tc_class_2_intf", "tc_char_2_char",
    "tc_dynarray_2_openarray", "tc_pwchar_2_string", "tc_variant_2_dynarray",
    "tc_dynarray_2_variant", "tc_variant_2_enum", "tc_enum_2_variant", "tc_interface_2_variant",
    "tc_variant_2_interface", "tc_array_2_dynarray", "tc_elem_2_openarray",
    "tc_arrayconstructor_2_dynarray"};

// Indexed by ttypeconvnodeflag in the same way; dump_header looks up a name for each flag it finds
// in the set.
const char* const ttypeconvnodeflag_names[ttypeconvnodeflag_count] = {"tcnf_proc_2_procvar_2_voidpointer",
                                                                     "tcnf_proc_2_procvar_get_offset_only"};

namespace {

// A conversion needs its target before the node takes the operand, so that
// a failure leaves the operand with its owner.
tnode* operand_with_target(tnode* node, tdef* def) {
  // This runs while the argument of the tunarynode base initializer is evaluated, which is before
  // the base constructor has been entered.
  if (def == nullptr) report_internal_error(200103281);
  return node;
}

// Both bounds must lie within outer and at least one must be tighter. 0..255 lies strictly inside
// -32768..32767; 0..255 against 0..255 gives false because no bound is tighter, and against
// -128..127 it gives false because 255 is above 127.
bool range_strictly_inside(torddef* inner, torddef* outer) {
  return constexprint_greater_equal(inner->low, outer->low) && constexprint_less_equal(inner->high, outer->high) &&
         (constexprint_greater(inner->low, outer->low) || constexprint_less(inner->high, outer->high));
}

// Hints about the expression being converted: `/` gives no integer, and an
// add, subtract or multiply of narrower operands may overflow before it is
// widened.
void hint_about_converted_expression(tnode* node, tdef* def) {
  // Only ordinal targets are of interest. A null operand is accepted, since the constructor passes
  // its node on unchecked.
  if (node == nullptr || def->def_kind != orddef) return;
  // Returning here keeps a division from reaching the test of the widening operators below.
  if (node->nodetype == slashn) {
    emit_message_at(node->pos, type_h_use_div_instead_get);
    return;
  }
  if (node->nodetype != addn && node->nodetype != muln && node->nodetype != subn) return;
  // An operand that has not been type-checked yet has no resultdef, and then nothing is known
  // about its range, so no hint is given.
  if (node->resultdef == nullptr || node->resultdef->def_kind != orddef) return;
  // The hint is for a true widening only. An addition typed -32768..32767 that is converted to a
  // 32-bit signed type qualifies; one whose type already has the range of the target does not.
  if (!range_strictly_inside(static_cast<torddef*>(node->resultdef), static_cast<torddef*>(def))) return;
  // The three operators left at this point each have a message of their own, and the name of the
  // target type is filled into it.
  const tmsgnumber hint = node->nodetype == addn   ? type_h_converting_operands_before_doing
                          : node->nodetype == muln ? type_h_converting_operands_before_doing_multiply
                                                   : type_h_converting_operands_before_doing_subtract;
  emit_message1_at(node->pos, hint, def->type_name_with_owner().view());
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and the node's own data.

ttypeconvnode::ttypeconvnode(tnode* node, tdef* def)
    : tunarynode(typeconvn, operand_with_target(node, def)), targetdef(def) {
  // Messages about the conversion point at the operand. Without an operand the position set by the
  // base constructor stays.
  if (node != nullptr) pos = node->pos;
  // This happens during construction, before the creation functions below add nf_explicit or
  // nf_internal, so those flags have no influence on these hints.
  hint_about_converted_expression(node, def);
}

ttypeconvnode::ttypeconvnode(tnode_empty_tag e) : tunarynode(e) {}

// The order of the reads mirrors write_to_unit_file: base part, target reference, kind byte, flag
// set. A change to one of the two needs the same change in the other, or everything stored behind
// this node is read from the wrong place.
void ttypeconvnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tunarynode::load_from_unit_file(nodetype, file);
  targetdefref = file.read_reference();
  const std::uint8_t kind = file.read_uint8();
  // The flags are read before the kind is judged, so the whole record of the node is consumed even
  // when the kind is refused.
  file.read_small_set(convnodeflags);
  // The byte is checked before the cast because convtype later indexes the dispatch tables. On a
  // bad value a message is given and convtype keeps what it had.
  if (kind >= tconverttype_count) {
    emit_message(unit_f_error_reading_qxu_file);
    return;
  }
  convtype = static_cast<tconverttype>(kind);
}

// The target goes out as targetdefref, not as the targetdef pointer, so build_deref_data must have
// recorded the target before this is called.
void ttypeconvnode::write_to_unit_file(Tcompilerqxufile& file) {
  tunarynode::write_to_unit_file(file);
  file.write_reference(targetdefref);
  file.write_uint8(convtype);
  file.write_small_set(convnodeflags);
}

// Turns the targetdef pointer into the reference that write_to_unit_file stores;
// resolve_deref_data does the opposite after loading.
void ttypeconvnode::build_deref_data() {
  tunarynode::build_deref_data();
  targetdefref.record_target(targetdef);
}

// After load_from_unit_file only targetdefref is filled from the file. The node gets its targetdef
// here, so code that needs the target, such as check_types, has to wait for this step.
void ttypeconvnode::resolve_deref_data() {
  tunarynode::resolve_deref_data();
  TObject* def = look_up_checked_target(targetdefref, TObject::static_class());
  // The class test guards the static_cast below. If the reference leads to nothing or to an object
  // that is not a type, a message is given and targetdef is left as it was.
  if (def == nullptr || !def->is_a(tdef::static_class())) {
    emit_message(unit_f_error_reading_qxu_file);
    return;
  }
  targetdef = static_cast<tdef*>(def);
}

// Writing through a conversion writes its operand.
void ttypeconvnode::flag_as_written() {
  if (left != nullptr) left->flag_as_written();
}

bool ttypeconvnode::compare_contents(const tnode* other) const {
  // The cast presumes that other is a conversion node too. The fields behind it are read only once
  // the base comparison has returned true. Targets are compared as types rather than as pointers,
  // so two definitions that count as equal match.
  const auto* o = static_cast<const ttypeconvnode*>(other);
  return tunarynode::compare_contents(other) && convtype == o->convtype && convnodeflags == o->convnodeflags &&
         types_are_equal(targetdef, o->targetdef);
}

// The copy takes over convtype as well as the target. That matters because check_types rates a
// conversion only while its kind is tc_none; a copy of a node that was already rated keeps its
// kind and is not rated afresh.
tnode* ttypeconvnode::copy_node() const {
  auto* n = static_cast<ttypeconvnode*>(tunarynode::copy_node());
  n->convtype = convtype;
  n->convnodeflags = convnodeflags;
  n->targetdef = targetdef;
  n->used_as_lvalue = used_as_lvalue;
  return n;
}

void ttypeconvnode::dump_header(std::string& text) const {
  tunarynode::dump_header(text);
  text += ", convtype = ";
  // A kind beyond the table is printed as tc_none, so a dump of a damaged node does not read past
  // the names.
  text += tconverttype_names[convtype < tconverttype_count ? convtype : tc_none];
  text += ", convnodeflags = [";
  // Tracks whether a comma is due: one is written between two names, none before the first, and an
  // empty set prints as [].
  bool first = true;
  for (std::size_t i = 0; i < ttypeconvnodeflag_count; ++i) {
    if (!convnodeflags.contains(static_cast<ttypeconvnodeflag>(i))) continue;
    if (!first) text += ",";
    text += ttypeconvnodeflag_names[i];
    first = false;
  }
  text += "]";
}

// Asked by check_types once the operand has its type and before the conversion is rated. An
// override that returns true ends the type check there, so the rating, the hints and the kind's
// own check are all skipped.
bool ttypeconvnode::back_end_handles_conversion() { return false; }
// Asked by check_explicit_reinterpretation after it has accepted a cast. With true, the cast is
// folded if possible and the usual tail of the type check is left out.
bool ttypeconvnode::back_end_folds_explicit_conversion() { return false; }

// ---------------------------------------------------------------------------
// The class record.  The derived constructors go through the class variable,
// so that a back end's record that keeps them still makes its own class.

namespace {

// The one creation function that names the class directly. The three below call create_conversion
// through typeconvnode_class, so replacing this entry is enough to make them build a subclass.
ttypeconvnode* new_conversion(tnode* node, tdef* def) { return new ttypeconvnode(node, def); }

// The flag has to be set before the node is type-checked, because check_types hands it to the
// rating as cdo_explicit and check_types_incompatible refuses a reinterpretation without it.
ttypeconvnode* new_explicit_conversion(tnode* node, tdef* def) {
  ttypeconvnode* n = typeconvnode_class->create_conversion(node, def);
  n->flags.include(nf_explicit);
  return n;
}

// An internal conversion is also explicit. The extra flag turns off the search for conversion
// operators, the hints about ordinals and pointers, the messages about unrelated classes, and the
// run-time object check, none of which apply to a cast the compiler inserts itself.
ttypeconvnode* new_internal_conversion(tnode* node, tdef* def) {
  ttypeconvnode* n = typeconvnode_class->create_conversion(node, def);
  n->flags.include(nf_explicit);
  n->flags.include(nf_internal);
  return n;
}

// The constructor refuses a null target, so void_type stands in until the caller stores the real
// one in targetdef, as redo_proc_to_procvar does. Because convtype is preset, check_types goes
// past the rating and straight to its tail.
ttypeconvnode* new_proc_to_procvar(tnode* node) {
  ttypeconvnode* n = typeconvnode_class->create_conversion(node, void_type);
  n->convtype = tc_proc_2_procvar;
  return n;
}

// Default answer to the question wrap_in_conversion_of_kind asks about two types that are
// otherwise equal: retyping the node is enough.
bool no_conversion_required(tdef*, tdef*) { return false; }

}  // namespace

// The first three entries describe the node class and how to make a bare or a loaded node. The
// rest are the creation functions and the query for required conversions, which callers reach
// through typeconvnode_class.
const ttypeconvnode_class ttypeconvnode_class_record{
    {ttypeconvnode::static_class(), bare_node<ttypeconvnode>, load_node<ttypeconvnode>},
    new_conversion,
    new_explicit_conversion,
    new_internal_conversion,
    new_proc_to_procvar,
    no_conversion_required};
// The pointer itself is not const, so it can be set to another record. The conversions built in
// this code are requested through it, and a different record therefore takes effect for them
// without changes at the callers.
const ttypeconvnode_class* typeconvnode_class = &ttypeconvnode_class_record;

// ---------------------------------------------------------------------------
// The dispatch tables.  Each type-check and first-pass entry only calls the
// kind's virtual operation, so that a subclass overriding one operation
// changes that kind.

#define QXC_CHECK_ENTRY(op) [](ttypeconvnode* n) -> tnode* { return n->check_types_##op(); }
// A lambda without captures converts to the plain function pointer that the table stores, so the
// entries need no named helper functions. Both macros are undefined again after the tables.
#define QXC_FIRST_ENTRY(op) [](ttypeconvnode* n) -> tnode* { return n->first_pass_##op(); }

// A null entry means that the kind has nothing left to check: run_kind_check_types then returns
// null and the conversion stays in the tree. The position is the value of tconverttype, so a new
// kind needs an entry at the same place in this table, in the two below and in tconverttype_names.
const ttypeconvnode_check_types_entry ttypeconvnode_check_types_table[tconverttype_count] = {
    nullptr,                                      // tc_none
    nullptr,                                      // tc_equal
    nullptr,                                      // tc_not_possible
    QXC_CHECK_ENTRY(string_2_string),             // tc_string_2_string
    QXC_CHECK_ENTRY(char_2_string),               // tc_char_2_string
    QXC_CHECK_ENTRY(char_2_chararray),            // tc_char_2_chararray
    QXC_CHECK_ENTRY(pchar_2_string),              // tc_pchar_2_string
    QXC_CHECK_ENTRY(cchar_2_pchar),               // tc_cchar_2_pchar
    QXC_CHECK_ENTRY(cstring_2_pchar),             // tc_cstring_2_pchar
    QXC_CHECK_ENTRY(cstring_2_int),               // tc_cstring_2_int
    nullptr,                                      // tc_ansistring_2_pchar
    QXC_CHECK_ENTRY(string_2_chararray),          // tc_string_2_chararray
    QXC_CHECK_ENTRY(chararray_2_string),          // tc_chararray_2_string
    nullptr,                                      // tc_array_2_pointer
    nullptr,                                      // tc_pointer_2_array
    QXC_CHECK_ENTRY(int_2_int),                   // tc_int_2_int
    nullptr,                                      // tc_int_2_bool
    nullptr,                                      // tc_bool_2_bool
    nullptr,                                      // tc_bool_2_int
    QXC_CHECK_ENTRY(real_2_real),                 // tc_real_2_real
    QXC_CHECK_ENTRY(int_2_real),                  // tc_int_2_real
    QXC_CHECK_ENTRY(real_2_currency),             // tc_real_2_currency
    QXC_CHECK_ENTRY(proc_2_procvar),              // tc_proc_2_procvar
    nullptr,                                      // tc_nil_2_methodprocvar
    QXC_CHECK_ENTRY(arrayconstructor_2_set),      // tc_arrayconstructor_2_set
    QXC_CHECK_ENTRY(set_to_set),                  // tc_set_to_set
    QXC_CHECK_ENTRY(cord_2_pointer),              // tc_cord_2_pointer
    QXC_CHECK_ENTRY(intf_2_string),               // tc_intf_2_string
    QXC_CHECK_ENTRY(intf_2_guid),                 // tc_intf_2_guid
    nullptr,                                      // tc_class_2_intf
    QXC_CHECK_ENTRY(char_2_char),                 // tc_char_2_char
    QXC_CHECK_ENTRY(dynarray_2_openarray),        // tc_dynarray_2_openarray
    QXC_CHECK_ENTRY(pwchar_2_string),             // tc_pwchar_2_string
    QXC_CHECK_ENTRY(variant_2_dynarray),          // tc_variant_2_dynarray
    QXC_CHECK_ENTRY(dynarray_2_variant),          // tc_dynarray_2_variant
    QXC_CHECK_ENTRY(variant_2_enum),              // tc_variant_2_enum
    QXC_CHECK_ENTRY(enum_2_variant),              // tc_enum_2_variant
    QXC_CHECK_ENTRY(interface_2_variant),         // tc_interface_2_variant
    QXC_CHECK_ENTRY(variant_2_interface),         // tc_variant_2_interface
    QXC_CHECK_ENTRY(array_2_dynarray),            // tc_array_2_dynarray
    QXC_CHECK_ENTRY(elem_2_openarray),            // tc_elem_2_openarray
    QXC_CHECK_ENTRY(arrayconstructor_2_dynarray)  // tc_arrayconstructor_2_dynarray
};

// Empty for tc_none and for the kinds whose type check always replaces the
// node, which therefore never reach the first pass.
const ttypeconvnode_first_pass_entry ttypeconvnode_first_pass_table[tconverttype_count] = {
    nullptr,                                 // tc_none
    QXC_FIRST_ENTRY(no_work),                // tc_equal
    QXC_FIRST_ENTRY(no_work),                // tc_not_possible
    QXC_FIRST_ENTRY(string_2_string),        // tc_string_2_string
    QXC_FIRST_ENTRY(char_2_string),          // tc_char_2_string
    QXC_FIRST_ENTRY(char_2_chararray),       // tc_char_2_chararray
    nullptr,                                 // tc_pchar_2_string
    QXC_FIRST_ENTRY(cchar_2_pchar),          // tc_cchar_2_pchar
    QXC_FIRST_ENTRY(cstring_2_pchar),        // tc_cstring_2_pchar
    QXC_FIRST_ENTRY(cstring_2_int),          // tc_cstring_2_int
    QXC_FIRST_ENTRY(ansistring_2_pchar),     // tc_ansistring_2_pchar
    QXC_FIRST_ENTRY(string_2_chararray),     // tc_string_2_chararray
    nullptr,                                 // tc_chararray_2_string
    QXC_FIRST_ENTRY(array_2_pointer),        // tc_array_2_pointer
    QXC_FIRST_ENTRY(pointer_2_array),        // tc_pointer_2_array
    QXC_FIRST_ENTRY(int_2_int),              // tc_int_2_int
    QXC_FIRST_ENTRY(int_2_bool),             // tc_int_2_bool
    QXC_FIRST_ENTRY(bool_2_bool),            // tc_bool_2_bool
    QXC_FIRST_ENTRY(bool_2_int),             // tc_bool_2_int
    QXC_FIRST_ENTRY(real_2_real),            // tc_real_2_real
    QXC_FIRST_ENTRY(int_2_real),             // tc_int_2_real
    nullptr,                                 // tc_real_2_currency
    QXC_FIRST_ENTRY(proc_2_procvar),         // tc_proc_2_procvar
    QXC_FIRST_ENTRY(nil_2_methodprocvar),    // tc_nil_2_methodprocvar
    QXC_FIRST_ENTRY(arrayconstructor_2_set), // tc_arrayconstructor_2_set
    QXC_FIRST_ENTRY(set_to_set),             // tc_set_to_set
    QXC_FIRST_ENTRY(cord_2_pointer),         // tc_cord_2_pointer
    QXC_FIRST_ENTRY(no_work),                // tc_intf_2_string
    QXC_FIRST_ENTRY(no_work),                // tc_intf_2_guid
    QXC_FIRST_ENTRY(class_2_intf),           // tc_class_2_intf
    QXC_FIRST_ENTRY(char_2_char),            // tc_char_2_char
    QXC_FIRST_ENTRY(no_work),                // tc_dynarray_2_openarray
    QXC_FIRST_ENTRY(no_work),                // tc_pwchar_2_string
    nullptr,                                 // tc_variant_2_dynarray
    nullptr,                                 // tc_dynarray_2_variant
    nullptr,                                 // tc_variant_2_enum
    nullptr,                                 // tc_enum_2_variant
    nullptr,                                 // tc_interface_2_variant
    nullptr,                                 // tc_variant_2_interface
    nullptr,                                 // tc_array_2_dynarray
    QXC_FIRST_ENTRY(no_work),                // tc_elem_2_openarray
    QXC_FIRST_ENTRY(no_work)                 // tc_arrayconstructor_2_dynarray
};

#undef QXC_CHECK_ENTRY
#undef QXC_FIRST_ENTRY

// Never empty: a kind without code of its own generates nothing.
const ttypeconvnode_generate_code_entry ttypeconvnode_generate_code_table[tconverttype_count] = {
    &ttypeconvnode::dispatch_code_nothing,             // tc_none
    &ttypeconvnode::dispatch_code_nothing,             // tc_equal
    &ttypeconvnode::dispatch_code_nothing,             // tc_not_possible
    &ttypeconvnode::dispatch_code_nothing,             // tc_string_2_string
    &ttypeconvnode::dispatch_code_char_2_string,       // tc_char_2_string
    &ttypeconvnode::dispatch_code_nothing,             // tc_char_2_chararray
    &ttypeconvnode::dispatch_code_nothing,             // tc_pchar_2_string
    &ttypeconvnode::dispatch_code_nothing,             // tc_cchar_2_pchar
    &ttypeconvnode::dispatch_code_cstring_2_pchar,     // tc_cstring_2_pchar
    &ttypeconvnode::dispatch_code_cstring_2_int,       // tc_cstring_2_int
    &ttypeconvnode::dispatch_code_ansistring_2_pchar,  // tc_ansistring_2_pchar
    &ttypeconvnode::dispatch_code_string_2_chararray,  // tc_string_2_chararray
    &ttypeconvnode::dispatch_code_nothing,             // tc_chararray_2_string
    &ttypeconvnode::dispatch_code_array_2_pointer,     // tc_array_2_pointer
    &ttypeconvnode::dispatch_code_pointer_2_array,     // tc_pointer_2_array
    &ttypeconvnode::dispatch_code_int_2_int,           // tc_int_2_int
    &ttypeconvnode::dispatch_code_int_2_bool,          // tc_int_2_bool
    &ttypeconvnode::dispatch_code_bool_2_bool,         // tc_bool_2_bool
    &ttypeconvnode::dispatch_code_bool_2_int,          // tc_bool_2_int
    &ttypeconvnode::dispatch_code_real_2_real,         // tc_real_2_real
    &ttypeconvnode::dispatch_code_int_2_real,          // tc_int_2_real
    &ttypeconvnode::dispatch_code_nothing,             // tc_real_2_currency
    &ttypeconvnode::dispatch_code_proc_2_procvar,      // tc_proc_2_procvar
    &ttypeconvnode::dispatch_code_nil_2_methodprocvar, // tc_nil_2_methodprocvar
    &ttypeconvnode::dispatch_code_nothing,             // tc_arrayconstructor_2_set
    &ttypeconvnode::dispatch_code_nothing,             // tc_set_to_set
    &ttypeconvnode::dispatch_code_cord_2_pointer,      // tc_cord_2_pointer
    &ttypeconvnode::dispatch_code_nothing,             // tc_intf_2_string
    &ttypeconvnode::dispatch_code_nothing,             // tc_intf_2_guid
    &ttypeconvnode::dispatch_code_class_2_intf,        // tc_class_2_intf
    &ttypeconvnode::dispatch_code_char_2_char,         // tc_char_2_char
    &ttypeconvnode::dispatch_code_nothing,             // tc_dynarray_2_openarray
    &ttypeconvnode::dispatch_code_nothing,             // tc_pwchar_2_string
    &ttypeconvnode::dispatch_code_nothing,             // tc_variant_2_dynarray
    &ttypeconvnode::dispatch_code_nothing,             // tc_dynarray_2_variant
    &ttypeconvnode::dispatch_code_nothing,             // tc_variant_2_enum
    &ttypeconvnode::dispatch_code_nothing,             // tc_enum_2_variant
    &ttypeconvnode::dispatch_code_nothing,             // tc_interface_2_variant
    &ttypeconvnode::dispatch_code_nothing,             // tc_variant_2_interface
    &ttypeconvnode::dispatch_code_nothing,             // tc_array_2_dynarray
    &ttypeconvnode::dispatch_code_elem_2_openarray,    // tc_elem_2_openarray
    &ttypeconvnode::dispatch_code_nothing              // tc_arrayconstructor_2_dynarray
};

// The kind is always one of the table's: a stored kind outside it is
// refused when the tree is read.
tnode* ttypeconvnode::run_kind_check_types(tconverttype kind) {
  // The bound is tested before the table is read, since convtype may hold any value its type can
  // represent.
  if (kind >= tconverttype_count) report_internal_error(2026122706);
  ttypeconvnode_check_types_entry entry = ttypeconvnode_check_types_table[kind];
  // Null means "keep this node", both when the kind has no entry and when its operation returns
  // null; any other result replaces the conversion.
  return entry != nullptr ? entry(this) : nullptr;
}

tnode* ttypeconvnode::run_kind_first_pass(tconverttype kind) {
  if (kind >= tconverttype_count) report_internal_error(2026122706);
  ttypeconvnode_first_pass_entry entry = ttypeconvnode_first_pass_table[kind];
  // Unlike in the type check, an empty entry is an internal error here. It means that a node
  // arrived whose type check should have replaced it, or one that was never rated and still has
  // tc_none.
  if (entry == nullptr) report_internal_error(200312081);
  return entry(this);
}

void ttypeconvnode::run_kind_generate_code(tconverttype kind) {
  // Only the bound needs a test; there is no null check because the code table has an operation
  // for every kind.
  if (kind >= tconverttype_count) report_internal_error(2026122706);
  (this->*ttypeconvnode_generate_code_table[kind])();
}

// ---------------------------------------------------------------------------
// Code generation: each dispatch operation calls its generate-code
// operation, which the code-generating classes implement.

void ttypeconvnode::dispatch_code_int_2_int() { generate_code_int_2_int(); }
// These forwarders separate choosing the operation for a kind from producing its code, so a class
// can override the second without touching the table.
void ttypeconvnode::dispatch_code_unassigned_a() { generate_code_unassigned_a(); }
void ttypeconvnode::dispatch_code_cstring_2_pchar() { generate_code_cstring_2_pchar(); }
void ttypeconvnode::dispatch_code_cstring_2_int() { generate_code_cstring_2_int(); }
void ttypeconvnode::dispatch_code_string_2_chararray() { generate_code_string_2_chararray(); }
void ttypeconvnode::dispatch_code_array_2_pointer() { generate_code_array_2_pointer(); }
void ttypeconvnode::dispatch_code_pointer_2_array() { generate_code_pointer_2_array(); }
void ttypeconvnode::dispatch_code_unassigned_b() { generate_code_unassigned_b(); }
void ttypeconvnode::dispatch_code_char_2_string() { generate_code_char_2_string(); }
void ttypeconvnode::dispatch_code_int_2_real() { generate_code_int_2_real(); }
void ttypeconvnode::dispatch_code_real_2_real() { generate_code_real_2_real(); }
void ttypeconvnode::dispatch_code_cord_2_pointer() { generate_code_cord_2_pointer(); }
void ttypeconvnode::dispatch_code_proc_2_procvar() { generate_code_proc_2_procvar(); }
void ttypeconvnode::dispatch_code_nil_2_methodprocvar() { generate_code_nil_2_methodprocvar(); }
void ttypeconvnode::dispatch_code_bool_2_int() { generate_code_bool_2_int(); }
void ttypeconvnode::dispatch_code_int_2_bool() { generate_code_int_2_bool(); }
void ttypeconvnode::dispatch_code_bool_2_bool() { generate_code_bool_2_bool(); }
void ttypeconvnode::dispatch_code_unassigned_c() { generate_code_unassigned_c(); }
void ttypeconvnode::dispatch_code_ansistring_2_pchar() { generate_code_ansistring_2_pchar(); }
void ttypeconvnode::dispatch_code_class_2_intf() { generate_code_class_2_intf(); }
void ttypeconvnode::dispatch_code_char_2_char() { generate_code_char_2_char(); }
void ttypeconvnode::dispatch_code_elem_2_openarray() { generate_code_elem_2_openarray(); }
// Kinds without code also end in an operation that a code-generating class has to supply. Where
// generate_code_nothing is not overridden, even a tc_equal conversion stops with the run-time
// error below.
void ttypeconvnode::dispatch_code_nothing() { generate_code_nothing(); }

// The base versions fail when they are called instead of being pure virtual. That keeps
// ttypeconvnode a class that can be instantiated, which new_conversion relies on, and the
// front-end passes can work with such nodes as long as no code is generated from them.
void ttypeconvnode::generate_code_int_2_int() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_unassigned_a() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_cstring_2_pchar() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_cstring_2_int() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_string_2_chararray() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_array_2_pointer() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_pointer_2_array() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_unassigned_b() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_char_2_string() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_int_2_real() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_real_2_real() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_cord_2_pointer() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_proc_2_procvar() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_nil_2_methodprocvar() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_bool_2_int() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_int_2_bool() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_bool_2_bool() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_unassigned_c() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_ansistring_2_pchar() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_class_2_intf() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_char_2_char() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_elem_2_openarray() { run_time_error(rte_abstract_method); }
void ttypeconvnode::generate_code_nothing() { run_time_error(rte_abstract_method); }

// ---------------------------------------------------------------------------
// Value-preserving conversions.

// A conversion that only renames the value: the same bits, read the same way.
bool ttypeconvnode::leaves_value_unchanged() {
  if (convtype == tc_equal) return true;
  tdef* source = left != nullptr ? left->resultdef : nullptr;
  // A void or untyped operand has no representation of its own that would have to be converted.
  if (source != nullptr && (is_void_type(source) || source->def_kind == formaldef)) return true;
  // Before the type check resultdef may still be null, and then the requested target is used. If
  // either type is missing after that, the answer is the cautious one, false.
  tdef* target = resultdef != nullptr ? resultdef : targetdef;
  if (source == nullptr || target == nullptr) return false;
  switch (convtype) {
    case tc_int_2_int:
      // Equal sizes suffice even if the signs differ, so a 1-byte unsigned value read as a 1-byte
      // signed one counts as unchanged. An operand that needs bit extraction does not, as its bits
      // must first be moved into place. Under m_tp7 narrowing counts too: 4 bytes to 2 passes, 2
      // bytes to 4 does not.
      return (!needs_bit_extraction(left) && target->byte_size() == source->byte_size()) ||
             (current_settings.mode_switches.contains(m_tp7) && target->byte_size() < source->byte_size());
    case tc_int_2_bool:
    case tc_bool_2_bool:
    case tc_bool_2_int:
      // Between booleans and integers only a cast of equal size keeps the bits. An implicit
      // conversion is treated as one that may have to change the value.
      return flags.contains(nf_explicit) && target->byte_size() == source->byte_size();
    case tc_elem_2_openarray:
      // On the two JVM targets a single element cannot simply be regarded as an open array, so
      // there the conversion is real work.
      return target_system.system != system_jvm_java32 && target_system.system != system_jvm_android32;
    default:
      return false;
  }
}

// Writing through such a conversion writes the operand's storage with other
// bits or another width, so the variable under it cannot stay in a register.
bool ttypeconvnode::is_assignable_reinterpretation() {
  // Despite reading like a plain query this has a side effect: a true answer may also mark the
  // operand as unfit for a register. Ask it only where the conversion really is used as a target.
  if (!leaves_value_unchanged()) return false;
  tdef* source = left != nullptr ? left->resultdef : nullptr;
  tdef* target = resultdef != nullptr ? resultdef : targetdef;
  // With a type missing, the sizes cannot be compared; the answer is still true, but the operand
  // is left unmarked.
  if (source == nullptr || target == nullptr) return true;
  const asizeint source_size = source->byte_size();
  const asizeint target_size = target->byte_size();
  // Three cases mark the operand: an open array target, a narrower target, and equal sizes up to 7
  // with different signs. A 4-byte variable written through a 2-byte type is marked, and so is a
  // 1-byte one with the other sign. At 8 bytes a difference in sign alone does not mark it.
  if (is_open_array_type(target) || target_size < source_size ||
      (target_size == source_size && target_size <= 7 && is_signed_type(source) != is_signed_type(target)))
    mark_unfit_for_register(left, tregableinfoflags{});
  return true;
}

// ---------------------------------------------------------------------------
// The first pass: the operand first, then the kind's own work.

tnode* ttypeconvnode::first_pass() {
  // The flag was set by check_types_tail. Giving the warning only now means that a conversion
  // which was folded away or replaced during the type check does not produce it.
  if (warn_pointer_to_signed) emit_message_at_guarded(pos, type_w_converting_pointers_signed_integers);
  first_pass_in_place(left);
  // After an error the operand may be incomplete, so neither its location nor the kind's operation
  // is used.
  if (error_already_reported) return nullptr;
  // The operand's location is the starting assumption. It is set before the kind's operation runs,
  // so that operation can still choose another.
  expectloc = left->expectloc;
  // A cast may read the operand's bits as something that does not live in the same sort of
  // register. If the target fits no register, or a float is reinterpreted as a non-float, the
  // operand must stay in memory: a 4-byte real cast to a 4-byte integer is such a case.
  if (flags.contains(nf_explicit)) {
    tdef* target = resultdef;
    const bool target_in_registers = is_register_candidate_type(target) ||
                                     is_language_managed_pointer_type(target) ||
                                     is_fpu_register_candidate_type(target);
    if (!target_in_registers || (is_float_type(left->resultdef) && !is_float_type(target)))
      mark_unfit_for_register(left, tregableinfoflags{});
  }
  return run_kind_first_pass(convtype);
}

// ---------------------------------------------------------------------------
// Putting conversions on nodes.  A node that has the target type already is
// only retyped; one that needs a conversion node gets one from the
// conversion class.

void wrap_in_conversion_of_kind(tnode*& slot, tdef* def, std::uint8_t kind) {
  // The decision below compares types, so the node must have one. If its check fails, the slot is
  // left without a conversion.
  if (slot->resultdef == nullptr) {
    check_types_in_place(slot);
    if (error_already_reported) return;
  }
  tdef* own = slot->resultdef;
  // Types that count as equal can still differ in kind, and an operand that needs bit extraction
  // holds its value in a packed form. Both need a real node, because retyping would leave the
  // value as it is.
  bool needed = !types_are_equal(own, def) || own->def_kind != def->def_kind || needs_bit_extraction(slot);
  // The back end is asked only when nothing else demands a node, and not for nodes from a constant
  // block.
  if (!needed && slot->blocktype != bt_const) needed = typeconvnode_class->conversion_required_between(own, def);
  if (needed) {
    tnode* value = slot;
    const tfileposinfo value_pos = value->pos;
    // 0 is an implicit conversion and 1 an explicit one; any other number makes an internal one.
    // The three wrappers below pass 0, 1 and 2.
    switch (kind) {
      case 0:
        slot = typeconvnode_class->create_conversion(value, def);
        break;
      case 1:
        slot = typeconvnode_class->create_explicit_conversion(value, def);
        break;
      default:
        slot = typeconvnode_class->create_internal_conversion(value, def);
        break;
    }
    // The position of the wrapped value is put back whatever the creation function has set, so
    // messages stay at the source text of the value.
    slot->pos = value_pos;
    // The check may replace the new conversion by a folded value, an operator call or the bare
    // operand. Afterwards the slot need not hold a conversion node, and callers have to read it
    // again instead of keeping a pointer.
    check_types_in_place(slot);
    return;
  }
  // The raw byte string keeps the own type of a string constant and of an
  // ansi string: a typecast or a concatenation that makes the string makes
  // it in its own code page.
  if (is_rawbytestring_type(def) && (slot->nodetype == stringconstn || is_ansistring_type(own))) return;
  // No node is added here: the node already in the slot takes the wanted definition as its own
  // type.
  slot->resultdef = def;
}

void wrap_in_type_conversion(tnode*& slot, tdef* def) { wrap_in_conversion_of_kind(slot, def, 0); }
void wrap_in_explicit_type_conversion(tnode*& slot, tdef* def) { wrap_in_conversion_of_kind(slot, def, 1); }
void wrap_in_internal_type_conversion(tnode*& slot, tdef* def) { wrap_in_conversion_of_kind(slot, def, 2); }


// ---------------------------------------------------------------------------
// Variable arguments: each element is passed as the run-time library or the
// C calling convention expects it.

void insert_varargs_conversion(tnode*& slot, bool c_varargs) {
  // An open array of values takes the result of a procedure variable, so the variable is called.
  // With C varargs the variable itself is passed and is turned into a plain pointer by the
  // procvardef case.
  if (!c_varargs) convert_procvar_to_call(slot, false);
  // Read only after the step above, which can put a different node into the slot.
  tnode* node = slot;
  tdef* type = node->resultdef;
  // The type only selects an action and a target; the node is built in one place below. With keep,
  // the element is passed as it stands.
  enum { keep, implicit, internal, reject } action = keep;
  tdef* target = nullptr;
  // String constants with a kind up to cst_longstring are passed as ansi strings. Other string
  // constants go on to the stringdef case, which keeps them unless C varargs are wanted.
  if (!c_varargs && node->nodetype == stringconstn &&
      static_cast<tstringconstnode*>(node)->cst_type <= cst_longstring) {
    action = internal;
    target = current_ansistring_type();
  } else if (type == nullptr) {
    action = reject;
  } else {
    switch (type->def_kind) {
      case arraydef:
        // Arrays of characters are passed as a pointer to them. Other arrays have no form that the
        // receiver could take and are rejected.
        if (is_char_array_type(type)) {
          action = internal;
          target = char_pointer_type;
        } else if (is_widechar_array_type(type)) {
          action = internal;
          target = widechar_pointer_type;
        } else {
          action = reject;
        }
        break;
      case recorddef:
        if (c_varargs) action = reject;
        break;
      case pointerdef:
        break;
      case orddef:
        // Integers below 8 bytes are brought to longint, so a 1-byte and a 2-byte value arrive in
        // the same form; an 8-byte integer is kept. Under m_delphi the conversion is internal and
        // so skips the checks that nf_internal turns off, otherwise it is an ordinary implicit
        // one.
        if (is_integer_type(type) && type->byte_size() < 8) {
          action = current_settings.mode_switches.contains(m_delphi) ? internal : implicit;
          target = longint_type;
        } else if (is_void_type(type)) {
          action = reject;
        } else if (c_varargs && is_currency_type(type) && current_settings.fpu_type != fpu_none) {
          action = implicit;
          target = s64real_type;
        }
        break;
      case stringdef:
        if (c_varargs) {
          action = implicit;
          target = char_pointer_type;
        }
        break;
      case enumdef:
        // There is no implicit conversion from an enumeration to an integer, so this one has to be
        // internal.
        action = internal;
        target = longint_type;
        break;
      case objectdef:
        // Objective-C classes and protocols travel as plain pointers. Other class instances are
        // kept for an open array of values but rejected for C, and old-style objects are rejected
        // for both.
        if (is_objc_class_or_protocol_type(type)) {
          action = implicit;
          target = void_pointer_type;
        } else if (c_varargs || is_old_object_type(type)) {
          action = reject;
        }
        break;
      case procvardef:
        action = implicit;
        target = void_pointer_type;
        break;
      case floatdef: {
        const tfloattype kind = static_cast<tfloatdef*>(type)->float_kind;
        if (!c_varargs) {
          // The open array carries reals in the widest type, best_real_type. Currency is left
          // alone, because it has a form of its own there.
          if (kind != s64currency) {
            action = implicit;
            target = best_real_type;
          }
          break;
        }
        // A real constant without a cast has a type the compiler picked, so passing it to C as a
        // double is reported. Writing a cast around the constant states the type and silences the
        // warning.
        const bool plain_real_constant = node_is_real_constant(node) && !node->flags.contains(nf_explicit);
        if (plain_real_constant) emit_message_at(node->pos, type_w_converting_constant_real_value);
        // C promotes a float argument to double in a variable argument list, so single values are
        // widened. A variable that is already a double, or one of another real type not named
        // here, goes through unchanged.
        if (kind == s32real || kind == s64currency || plain_real_constant) {
          action = implicit;
          target = s64real_type;
        }
        break;
      }
      case classrefdef:
        if (c_varargs) {
          action = implicit;
          target = void_pointer_type;
        }
        break;
      case variantdef:
        if (c_varargs) action = reject;
        break;
      default:
        action = reject;
        break;
    }
  }
  switch (action) {
    case keep:
      break;
    case implicit:
      slot = typeconvnode_class->create_conversion(node, target);
      break;
    case internal:
      slot = typeconvnode_class->create_internal_conversion(node, target);
      break;
    case reject:
      // The slot keeps its node after the error. An element without any type is reported with an
      // empty type name.
      emit_message1_at(node->pos, type_e_wrong_type_array_constructor,
                       type != nullptr ? type->type_name_with_owner().view() : std::string_view{});
      break;
  }
  // Reached for every action, so a kept or rejected element has been type-checked on return as
  // well as a converted one.
  check_types_in_place(slot);
}

// ---------------------------------------------------------------------------
// The two routine-to-procedure-variable conversions that are redone for
// another procedure-variable type.

namespace {

// The routine or procedure-variable type of a conversion's operand, when the
// operand has one.
tabstractprocdef* routine_type_of(tnode* node) {
  tdef* type = node != nullptr ? node->resultdef : nullptr;
  if (type == nullptr || (type->def_kind != procdef && type->def_kind != procvardef)) return nullptr;
  return static_cast<tabstractprocdef*>(type);
}

// The level is that of the parameter table. Anything that is not a routine type, and a routine
// type without such a table, yields 0 and so fails the test for a level above 2 in
// convert_to_nested_procvar.
std::uint8_t declaration_level(tdef* type) {
  if (type == nullptr || (type->def_kind != procdef && type->def_kind != procvardef)) return 0;
  TSymtable* params = static_cast<tabstractprocdef*>(type)->parameter_table;
  return params != nullptr ? params->level : 0;
}

// Recognizes a conversion by its settled kind, so one that has not been rated yet, still tc_none,
// is not found.
ttypeconvnode* as_proc_to_procvar(tnode* node) {
  if (node == nullptr || node->nodetype != typeconvn) return nullptr;
  auto* conversion = static_cast<ttypeconvnode*>(node);
  return conversion->convtype == tc_proc_2_procvar ? conversion : nullptr;
}

// Replaces the conversion in the slot by a new routine-to-procedure-variable
// conversion of its operand to def.
void redo_proc_to_procvar(tnode*& slot, tnode* operand, tdef* def) {
  // The operand must already be detached from the conversion in the slot. It now belongs to the
  // new node, and deleting the old one with the operand still attached would destroy it.
  ttypeconvnode* conversion = typeconvnode_class->create_proc_to_procvar(operand);
  conversion->targetdef = def;
  tnode* old = slot;
  slot = conversion;
  delete old;
  check_types_in_place(slot);
}

}  // namespace

// Handles a routine that was already converted to an ordinary procedure variable although a nested
// one is wanted. False means that the slot was not touched, so callers can go on with another
// attempt.
bool convert_to_nested_procvar(tnode*& slot, tdef* def) {
  const tmodeswitches& modes = current_settings.mode_switches;
  if (!modes.contains(m_nested_procvars) || modes.contains(m_tp_procvar)) return false;
  // A level of 2 or below, as well as the 0 of a type without parameters table, means that the
  // wanted type is not a nested one.
  if (def == nullptr || def->def_kind != procvardef || declaration_level(def) <= 2) return false;
  ttypeconvnode* conversion = as_proc_to_procvar(slot);
  // The conversion present must be for a type that is not nested; if its own type is above level 2
  // already, there is nothing to redo.
  if (conversion == nullptr || declaration_level(conversion->resultdef) > 2) return false;
  tabstractprocdef* routine = routine_type_of(conversion->left);
  // The original routine is rated against the new type, not the procedure variable it was
  // converted to. Everything is checked before the operand is detached, so a refusal leaves the
  // tree intact.
  if (routine == nullptr ||
      rate_routine_against_procvar(routine, static_cast<tabstractprocdef*>(def), false) < te_convert_l1)
    return false;
  tnode* operand = conversion->left;
  conversion->left = nullptr;
  redo_proc_to_procvar(slot, operand, def);
  return true;
}

// The counterpart for class methods: the slot holds one converted to a method pointer, and it is
// converted again for the method pointer type in def. As above, false leaves the slot unchanged.
bool convert_class_method_to_method_pointer(tnode*& slot, tdef* def) {
  if (current_settings.mode_switches.contains(m_tp_procvar)) return false;
  if (def == nullptr || !is_method_pointer_type(def)) return false;
  ttypeconvnode* conversion = as_proc_to_procvar(slot);
  if (conversion == nullptr || !is_method_pointer_type(conversion->resultdef)) return false;
  const tprocoptions& options = static_cast<tabstractprocdef*>(conversion->resultdef)->routine_options;
  // A static class method has no class reference passed to it, so it is excluded along with
  // ordinary methods.
  if (!options.contains(po_classmethod) || options.contains(po_staticmethod)) return false;
  tabstractprocdef* routine = routine_type_of(conversion->left);
  if (routine == nullptr ||
      rate_routine_against_procvar(routine, static_cast<tabstractprocdef*>(def), false) < te_convert_l1)
    return false;
  tnode* operand = conversion->left;
  conversion->left = nullptr;
  // A class method loaded without an instance is called through the class
  // that owns it.
  if (operand->nodetype == loadn && static_cast<tloadnode*>(operand)->left == nullptr &&
      routine->def_kind == procdef && static_cast<tprocdef*>(routine)->owner_struct != nullptr) {
    // The class reference is attached before the conversion is redone, because the new type check
    // then finds a load that already has its self value.
    tnode* owner_type = typenode_class->create_type_node(static_cast<tprocdef*>(routine)->owner_struct);
    set_load_self_node(static_cast<tloadnode*>(operand),
                       loadvmtaddrnode_class->create_load_vmt_address(owner_type));
  }
  redo_proc_to_procvar(slot, operand, def);
  return true;
}


// ---------------------------------------------------------------------------
// The main type check: rate the conversion, then let the kind do its work.

namespace {

bool is_pointer_like_type(tdef* type) {
  return type->def_kind == pointerdef || type->def_kind == procvardef || type->def_kind == classrefdef;
}

// A call written without arguments: every argument it holds was supplied
// for a hidden parameter or a default value.
bool call_has_no_written_arguments(tcallnode* call) {
  // The arguments form a list linked through right. An empty list gives true. An argument without
  // a parameter symbol cannot be shown to be supplied by the compiler and counts as written. A
  // call of a routine with one parameter, filled in from its default value, passes.
  for (tnode* arg = call->left; arg != nullptr; arg = static_cast<tcallparanode*>(arg)->right) {
    tparavarsym* parameter = static_cast<tcallparanode*>(arg)->parameter_symbol;
    if (parameter == nullptr) return false;
    if (!parameter->var_options.contains(vo_is_hidden_para) && parameter->default_const == nullptr) return false;
  }
  return true;
}

// The signed integer type of a byte size, nil for other sizes.
tdef* signed_integer_of_size(asizeint size) {
  switch (size) {
    case 1:
      return shortint_type;
    case 2:
      return smallint_type;
    case 4:
      return longint_type;
    case 8:
      return int64_type;
    default:
      return nullptr;
  }
}

// Kinds whose values are more than a single number or address. check_explicit_reinterpretation
// uses this to refuse a constant cast to one of them merely because the sizes agree; a 4-byte
// integer constant does not become a 4-byte record.
bool is_structured_constant_target(tdef* type) {
  switch (type->def_kind) {
    case arraydef:
    case recorddef:
    case stringdef:
    case objectdef:
    case filedef:
    case setdef:
    case variantdef:
      return true;
    default:
      return false;
  }
}

}  // namespace

tnode* ttypeconvnode::check_types() {
  // Set first, since every later step, including the error messages, reads the target from
  // resultdef.
  resultdef = targetdef;
  check_types_in_place(left);
  if (error_already_reported) return nullptr;

  // The operand and the result share storage, so there is nothing to rate. If the two would live
  // in different sorts of registers or differ in size, the variable must stay in memory: a 4-byte
  // integer laid over an 8-byte one is marked, one over another 4-byte integer is not.
  if (flags.contains(nf_absolute)) {
    convtype = tc_equal;
    tdef* source = left->resultdef;
    const bool source_regable = is_register_candidate_type(source);
    const bool target_fpu = is_fpu_register_candidate_type(resultdef);
    if ((source_regable || target_fpu) &&
        (source_regable != is_register_candidate_type(resultdef) ||
         is_fpu_register_candidate_type(source) != target_fpu || source->byte_size() != resultdef->byte_size()))
      mark_unfit_for_register(left, tregableinfoflags{});
    return nullptr;
  }

  // The value of a procedure variable is normally its call's result. For a procedure variable as
  // target the variable itself is meant, and records and sets are left out too. nf_load_procvar
  // lets the creator of the node demand the variable.
  if (!flags.contains(nf_load_procvar) && resultdef->def_kind != recorddef && resultdef->def_kind != setdef &&
      resultdef->def_kind != procvardef)
    convert_procvar_to_call(left, false);

  if (back_end_handles_conversion()) return nullptr;

  // A kind that is already set, by create_proc_to_procvar or by an earlier check, is final, and
  // control goes straight to the tail.
  if (convtype == tc_none) {
    tcompare_defs_options options{cdo_allow_variant, cdo_warn_incompatible_univ};
    // A conversion operator is a routine call, which a constant block cannot contain, and an
    // internal conversion must not run user code.
    if (block_type != bt_const && !flags.contains(nf_internal)) options.include(cdo_check_operator);
    if (flags.contains(nf_explicit)) options.include(cdo_explicit);
    if (flags.contains(nf_internal)) options.include(cdo_internal);
    tprocdef* operator_routine = nullptr;
    // The rating answers in three ways: the return value tells how good the match is, convtype
    // receives the kind, and operator_routine the operator to call, if one was found.
    const tequaltype rating =
        rate_type_conversion_full(left->resultdef, resultdef, left->nodetype, convtype, operator_routine, options);
    switch (rating) {
      case te_incompatible: {
        bool done = false;
        tnode* result = check_types_incompatible(done);
        // When done is false the tail still runs on this node, also after a reported error.
        if (done) return result;
        break;
      }
      case te_convert_operator:
        return call_conversion_operator(operator_routine);
      case te_convert_l6:
      case te_convert_l5:
      case te_convert_l4:
      case te_convert_l3:
      case te_convert_l2:
      case te_convert_l1:
        break;
      case te_equal:
      case te_exact: {
        // Folding comes before the node is dropped, since a constant operand may yield a new
        // constant of the target type.
        if (tnode* folded = try_simplify(false)) return folded;
        // Equal types do not make the conversion superfluous if the operand needs bit extraction.
        // Giving it the integer kind makes the condition below fail, so the node stays and its
        // code extracts the value.
        if (needs_bit_extraction(left)) convtype = tc_int_2_int;
        // The node is superfluous and the operand takes its place under the target type. For a
        // type with managed initialization that is done only if both definitions are the very
        // same, because retyping would attach other type information to the managed data.
        if ((convtype == tc_equal || convtype == tc_not_possible) &&
            (!left->resultdef->needs_managed_init() || left->resultdef == resultdef)) {
          left->resultdef = resultdef;
          // A cast around an address operator that vanishes here would lose the pointer type it
          // named, so the address is marked as typed.
          if (flags.contains(nf_explicit) && left->nodetype == addrn)
            static_cast<taddrnode*>(left)->addrnodeflags.include(anf_typedaddr);
          // `Single(1.0)`: the type the program named is the constant's own.
          if (flags.contains(nf_explicit) && left->nodetype == realconstn)
            static_cast<trealconstnode*>(left)->typed_by_value = false;
          tnode* operand = left;
          // The operand is handed to the caller. Clearing left keeps it from being destroyed
          // together with this node.
          left = nullptr;
          return operand;
        }
        break;
      }
      default:
        report_internal_error(200211231);
    }
  }
  return check_types_tail();
}

// A user-defined conversion operator: the conversion becomes its call.
tnode* ttypeconvnode::call_conversion_operator(tprocdef* routine) {
  // Outside a routine there is no procinfo to mark. Inside one, it must know that the conversion
  // has become a call.
  if (current_procinfo != nullptr) current_procinfo->flags.include(pi_do_call);
  tprocsym* symbol = routine->routine_symbol;
  record_symbol_use(symbol);
  tnode* argument = callparanode_class->create_para(left, nullptr);
  // The operand now belongs to the argument list.
  left = nullptr;
  tcallnode* call = callnode_class->create_call(argument, symbol, symbol != nullptr ? symbol->owner : nullptr,
                                                nullptr, tcallnodeflags{}, nullptr);
  // The rating has already selected the routine among those sharing the symbol, so it is stored in
  // the call directly.
  call->proc = routine;
  return call;
}

// The hints about ordinals and pointers, then folding or the kind's work.
tnode* ttypeconvnode::check_types_tail() {
  tdef* source = left->resultdef;
  // Constants are left out, so a cast of a literal number to a pointer gives no hint, and so are
  // internal conversions. For the rest, one side has to be ordinal and the other pointer-like.
  if (!flags.contains(nf_internal) && left->nodetype != ordconstn && !is_void_type(source) &&
      ((source->def_kind == orddef && is_pointer_like_type(resultdef)) ||
       (resultdef->def_kind == orddef && is_pointer_like_type(source)))) {
    // Only a signed ordinal target sets the flag, and the warning itself is given later, in
    // first_pass.
    if (resultdef->def_kind == orddef) {
      const tordtype kind = static_cast<torddef*>(resultdef)->ord_kind;
      warn_pointer_to_signed = kind == s8bit || kind == s16bit || kind == s32bit || kind == s64bit;
    } else {
      warn_pointer_to_signed = false;
    }
    // Equal sizes lose no bits and earn just a hint. An 8-byte pointer converted to a 4-byte
    // integer gets the warning.
    emit_message_at_guarded(pos, source->byte_size() == resultdef->byte_size()
                                     ? type_h_conversion_between_ordinals_pointers
                                     : type_w_conversion_between_ordinals_pointers);
  }
  // An ordinal constant converted to a pointer is not folded here but left to that kind's own
  // check.
  if (convtype != tc_cord_2_pointer) {
    if (tnode* folded = try_simplify(false)) return folded;
  }
  return run_kind_check_types(convtype);
}

// The rating found no value conversion.  Sets `done` when the result is
// final; otherwise the tail follows.
tnode* ttypeconvnode::check_types_incompatible(bool& done) {
  done = true;
  // A bracket list is parsed as an array constructor. If the target is no array, it can only be
  // meant as a set, and the result is checked again because it is a new node with a new type.
  if (resultdef->def_kind != arraydef && is_array_constructor_type(left->resultdef)) {
    tnode* set = array_constructor_to_set(static_cast<tarrayconstructornode*>(left), true);
    left = set;
    check_types_in_place(left);
  }

  const tmodeswitches& modes = current_settings.mode_switches;
  // Only these two modes let a routine name stand for the routine where a procedure variable is
  // expected. Written arguments show that a call was really meant.
  if (left->nodetype == calln && resultdef->def_kind == procvardef &&
      (modes.contains(m_tp_procvar) || modes.contains(m_mac_procvar)) &&
      call_has_no_written_arguments(static_cast<tcallnode*>(left)))
    return procedure_reference_to_procvar();

  // Both attempts work on left in place. After a success left already has the wanted type, and
  // this node gives way to it.
  if (convert_to_nested_procvar(left, resultdef) || convert_class_method_to_method_pointer(left, resultdef)) {
    tnode* operand = left;
    left = nullptr;
    return operand;
  }

  if (!flags.contains(nf_explicit)) {
    report_incompatible_types(left->resultdef, resultdef);
    // The error is out, but the node remains and the tail is still run, so check_types finishes in
    // the usual way.
    done = false;
    return nullptr;
  }
  return check_explicit_reinterpretation(done);
}

// A routine named without arguments where a procedure variable is wanted
// stands for the routine itself, or for the procedure variable it calls.
tnode* ttypeconvnode::procedure_reference_to_procvar() {
  auto* call = static_cast<tcallnode*>(left);
  tnode* operand;
  tdef* routine_type;
  // The call goes through an expression that yields a procedure variable. That expression is the
  // wanted value and is copied, because the call holding it is deleted below.
  if (call->right != nullptr) {
    convtype = tc_equal;
    operand = copy_node_tree(call->right);
    routine_type = operand->resultdef;
  } else if (call->routine_symbol == nullptr) {
    // Nothing names a routine that could stand for itself.
    report_incompatible_types(left->resultdef, resultdef);
    return nullptr;
  } else {
    convtype = tc_proc_2_procvar;
    // The overload that fits the target is looked for. If none does, routine is null, the load is
    // made without a fixed routine, and only an explicit cast gets past the test below.
    tdef* match = call->routine_symbol->find_procvar_match(resultdef);
    auto* routine = match != nullptr && match->def_kind == procdef ? static_cast<tprocdef*>(match) : nullptr;
    tloadnode* load = loadnode_class->create_load_of_routine(call->routine_symbol, routine, call->routine_table);
    // A method needs an instance to form a method pointer: the one the call was written with, or
    // Self when the method was named alone.
    if (call->routine_symbol->owner != nullptr && call->routine_symbol->owner->table_kind == ObjectSymtable)
      set_load_self_node(load,
                         call->methodpointer != nullptr ? copy_node_tree(call->methodpointer) : make_self_load());
    operand = load;
    check_types_in_place(operand);
    routine_type = routine;
  }
  // Deleted only now, because the steps above still take the symbol, the tables and the method
  // pointer from the call.
  delete left;
  left = operand;
  // An explicit cast skips the comparison of the signatures; otherwise any rating but
  // te_incompatible will do.
  if (flags.contains(nf_explicit) ||
      (routine_type != nullptr &&
       (routine_type->def_kind == procdef || routine_type->def_kind == procvardef) &&
       rate_routine_against_procvar(static_cast<tabstractprocdef*>(routine_type),
                                    static_cast<tabstractprocdef*>(resultdef), false) != te_incompatible))
    return run_kind_check_types(convtype);
  report_incompatible_types(left->resultdef, resultdef);
  return nullptr;
}

// An explicit cast that no value conversion serves: accepted as a
// reinterpretation of the bits when the sizes agree.
tnode* ttypeconvnode::check_explicit_reinterpretation(bool& done) {
  tdef* source = left->resultdef;
  // A routine cast to a procedure variable still needs its address taken. Everything else accepted
  // here keeps its bits.
  convtype = source->def_kind == procdef && resultdef->def_kind == procvardef ? tc_proc_2_procvar : tc_equal;
  if (left->nodetype == ordconstn) {
    // The constant is first brought to the width of the target, so that the size test below
    // compares like with like: for a 2-byte target it becomes a smallint. A target of 3 bytes has
    // no matching integer, and the cast is reported as illegal.
    tdef* integer = signed_integer_of_size(resultdef->byte_size());
    if (integer != nullptr) {
      wrap_in_internal_type_conversion(left, integer);
    } else {
      emit_message2_at_guarded(pos, type_e_illegal_type_conversion, source->type_name_with_owner().view(),
                               resultdef->type_name_with_owner().view());
    }
    // Read again, as the wrapping may have put another node with another type into left.
    source = left->resultdef;
  }

  bool accepted = false;
  // Both sides are references, so the sizes need no comparison. Casts up or down the same
  // hierarchy pass silently. Unrelated types give a warning, or an error when something that is
  // not an interface is cast to an interface type.
  if (is_implicit_reference_type(source) && is_implicit_reference_type(resultdef)) {
    if (!flags.contains(nf_internal) && !type_derives_from(source, resultdef) &&
        !type_derives_from(resultdef, source)) {
      const shortstring source_name = type_name_for_message(source, resultdef);
      const shortstring target_name = type_name_for_message(resultdef, source);
      if (is_interface_type(resultdef) && !is_interface_type(source)) {
        emit_message2_at_guarded(pos, type_e_class_object_types_not, source_name.view(), target_name.view());
      } else {
        emit_message2_at_guarded(pos, type_w_class_types_not_related, source_name.view(), target_name.view());
      }
    }
    // With cs_check_object in force the cast is verified at run time. If that code cannot be
    // built, checked_class_cast returns null and the cast is accepted as a plain reinterpretation.
    if (!is_objc_class_or_protocol_type(source) && !is_objc_class_or_protocol_type(resultdef) &&
        localswitches.contains(cs_check_object) && !flags.contains(nf_internal)) {
      if (tnode* checked = checked_class_cast()) return checked;
    }
    accepted = true;
  } else if (source->def_kind == formaldef || (is_void_type(source) && left->nodetype == derefn)) {
    // An untyped parameter or a dereferenced untyped pointer has no size to compare; the program
    // vouches for the type.
    accepted = true;
  } else if (!is_open_array_type(source) && !is_array_constructor_type(source) && !is_array_of_const_type(source) &&
             source->byte_size() == resultdef->byte_size() &&
             !(node_is_constant(left) && is_structured_constant_target(resultdef) &&
               !is_implicit_reference_type(resultdef) && !flags.contains(nf_internal))) {
    accepted = true;
  } else {
    emit_message2_at_guarded(pos, type_e_illegal_type_conversion, source->type_name_with_owner().view(),
                             resultdef->type_name_with_owner().view());
  }
  // Here done is still true, so a null from try_simplify ends the type check with this node kept
  // and without the tail.
  if (accepted && back_end_folds_explicit_conversion()) return try_simplify(false);
  done = false;
  return nullptr;
}

// A class cast under run-time object checks: the operand is kept in a temp,
// checked with `as` against the target, and then reinterpreted.  Nil while
// the nodes it needs are not available.
tnode* ttypeconvnode::checked_class_cast() {
  if (asnode_class == nullptr || assignmentnode_class == nullptr) return nullptr;
  tdef* source = left->resultdef;
  tstatementnode* cursor = nullptr;
  // Each chained statement is appended at cursor, so the order of the calls below is the order in
  // which the generated code runs.
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* temp;
  tnode* operand;
  // An operand that can be assigned to is kept by address, so the result of the cast still denotes
  // the original variable. Dereferencing the temp and reinterpreting it gives back the operand's
  // type. Any other operand is a value and is stored itself. Either way the operand is evaluated
  // only once.
  if (is_valid_assignment_target(left, false)) {
    temp = tempcreatenode_class->create_temp(void_pointer_type, void_pointer_type->byte_size(), tt_persistent, true);
    chain_statement(cursor, temp);
    chain_statement(cursor, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(temp),
                                                                    addrnode_class->create_address_of(left)));
    operand = typeconvnode_class->create_internal_conversion(
        derefnode_class->create_deref(temprefnode_class->create_temp_ref(temp)), source);
  } else {
    temp = tempcreatenode_class->create_temp(source, source->byte_size(), tt_persistent, true);
    chain_statement(cursor, temp);
    chain_statement(cursor, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(temp), left));
    operand = temprefnode_class->create_temp_ref(temp);
  }
  // The assignment in the chosen branch has taken over the operand, so this node must let go of
  // it.
  left = nullptr;
  tnode* class_ref = loadvmtaddrnode_class->create_load_vmt_address(typenode_class->create_type_node(resultdef));
  // The result of `as` is not used; the statement is there for its run-time check. It works on a
  // copy because operand itself becomes part of the final conversion, and a node can have only one
  // parent.
  chain_statement(cursor, asnode_class->create_as(copy_node_tree(operand), class_ref));
  // The temp is still read by the statement that follows, hence the release to a normal temp
  // instead of an outright deletion.
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(temp));
  // This conversion must be internal. Without nf_internal its own type check would arrive at the
  // object check again and build another block, and so on without end.
  chain_statement(cursor, typeconvnode_class->create_internal_conversion(operand, resultdef));
  return block;
}

}  // namespace qxc
