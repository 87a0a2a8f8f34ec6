// The constant nodes: construction, type check, first pass, comparison,
// copy, compiled-unit form and dumps, and the constant helper routines.
#include "nodes/ncon.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "codegen/procinfo.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "nodes/nld.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Indexed by the string kind of a type, so the entries must stand in the order of that
// enumeration. change_string_constant_type relies on it to set the kind, which in turn decides
// what the node's value pointer holds.
const tconststringtype constant_kind_of_string_type[tstringtype_count] = {
    cst_shortstring, cst_longstring, cst_ansistring, cst_widestring, cst_unicodestring};

namespace {

// The float kind of a real constant's type; Currency is an ordinal type of
// its own kind but is held as a real constant like the float kinds.
bool float_kind_of(const tdef* def, tfloattype& kind) {
  // On false the output is left untouched, so callers must not use it then. A null type is
  // accepted and answers false.
  if (def == nullptr) return false;
  if (def->def_kind == floatdef) {
    kind = static_cast<const tfloatdef*>(def)->float_kind;
    return true;
  }
  if (def->def_kind == orddef && static_cast<const torddef*>(def)->ord_kind == scurrency) {
    kind = s64currency;
    return true;
  }
  return false;
}

// 2^63, exactly, in the best real type.
constexpr bestreal two_to_63 = static_cast<bestreal>(9223372036854775808.0);

// Whether a value scaled and rounded lies in the signed 64-bit range; NaN
// does not.
bool fits_int64(bestreal value) { return value >= -two_to_63 && value < two_to_63; }

// The currency form of a value: times 10000, rounded to nearest with ties
// to even; 0 when that does not fit (the type check reports it).
std::int64_t scaled_currency(bestreal value) {
  // 1.5 becomes 15000; the largest value that fits is 922337203685477.5807. The range is tested
  // before the cast, because converting a real outside the 64-bit range to an integer is
  // undefined.
  const bestreal scaled = std::nearbyint(value * 10000);
  if (!fits_int64(scaled)) return 0;
  return static_cast<std::int64_t>(scaled);
}

// Marks the current routine as needing the global offset table when
// position-independent code is made and the value is not an immediate.
void note_got_use(TCGLoc loc) {
  // An immediate needs no address and so no table. The current routine may be null, for instance
  // when a constant is handled outside a routine, and then there is nothing to mark.
  if (loc == LOC_CONSTANT) return;
  if (!current_settings.module_switches.contains(cs_create_pic)) return;
  if (current_procinfo != nullptr) current_procinfo->flags.include(pi_needs_got);
}

tdef* resolved_def(const tderef& ref) { return resolve_reference<tdef>(ref); }

// The code page of a string type, with 0 meaning the source code page.
std::uint16_t code_page_or_source(const tdef* def) {
  // A null type or one that is not a string type counts as having no code page and also yields the
  // source code page.
  std::uint16_t cp = 0;
  if (def != nullptr && def->def_kind == stringdef) cp = static_cast<const tstringdef*>(def)->code_page;
  return cp == 0 ? current_settings.source_code_page : cp;
}

// Error 11039 unless a map for the code page exists; true when it does.
bool check_code_page(std::uint16_t cp) {
  if (code_page_supported(cp)) return true;
  emit_message1(option_e_unknown_codepage, std::to_string(cp));
  return false;
}

// The code page text is converted through: 0 and 65535 stand for the
// source code page, and a page without a map is reported and replaced by
// the source code page, so that a user's code page never reaches the
// conversions without a map.
std::uint16_t convertible_code_page(std::uint16_t cp) {
  if (cp == cp_none || cp == cp_raw) return current_settings.source_code_page;
  // UTF-8 is accepted before the map lookup, because it is converted without a map and would
  // otherwise be reported as unknown.
  if (cp == cp_utf8 || check_code_page(cp)) return cp;
  return current_settings.source_code_page;
}

// Replaces the node's 8-bit text by a new block of len bytes and a zero.
void replace_text(tstringconstnode* node, char* text, std::int64_t len) {
  // The new block must have room for len + 1 bytes and must not be the node's present text, which
  // is deleted next. The node has to hold 8-bit text, since a wide string is released differently.
  text[len] = '\0';
  delete[] node->as_text();
  node->value_str = text;
  node->len = static_cast<std::int32_t>(len);
}

// The 8-bit text as wide string, decoded in the code page.
tcompilerwidecharptr decode_text(const tstringconstnode* node, std::uint16_t cp) {
  // The caller owns the result: it either frees it or hands it to a node, as
  // change_string_constant_type does.
  tcompilerwidecharptr ws = nullptr;
  widestring_create(ws);
  widestring_from_code_page_text(node->as_text(), node->len, cp, ws, true);
  return ws;
}

// A new block holding the wide string encoded in the code page (UTF-8 or
// a mapped one) with a terminating zero; len gets its length.
char* encode_text(const _tcompilerwidestring* ws, std::uint16_t cp, std::int64_t& len) {
  if (cp == cp_utf8) {
    // The first call has no destination and only measures; the second fills a block of exactly
    // that size plus the zero.
    len = utf8_encode(ws->units, ws->length, nullptr);
    char* text = new char[static_cast<std::size_t>(len) + 1];
    utf8_encode(ws->units, ws->length, text);
    text[len] = '\0';
    return text;
  }
  // In a mapped code page one unit becomes one byte, so the unit count is already the length.
  len = ws->length;
  char* text = new char[static_cast<std::size_t>(len) + 1];
  widestring_to_code_page_text(ws, text, cp);
  text[len] = '\0';
  return text;
}

// The current code page of an 8-bit string constant.
std::uint16_t current_code_page_of(const tstringconstnode* node) {
  switch (node->cst_type) {
    case cst_ansistring: {
      // The checked type comes first, since a type change records the new string type there. A
      // node that has not been checked yet falls back to the type it was built with, then to the
      // current ansistring type.
      tdef* def = node->resultdef;
      if (def == nullptr) def = node->astringdef != nullptr ? node->astringdef : current_ansistring_type();
      return code_page_or_source(def);
    }
    case cst_conststring:
    case cst_shortstring:
    case cst_longstring:
      return current_settings.source_code_page;
    default:
      // Wide constants have no 8-bit code page; asking for one is an internal error.
      report_internal_error(2013112916);
  }
}

// Converts 8-bit text to the ansistring code page c from its code page d.
void recode_ansistring(tstringconstnode* node, std::uint16_t c, std::uint16_t d) {
  if (c == d || node->len <= 0) return;
  if (code_page_supported(c) && code_page_supported(d)) {
    // With maps on both sides a character stays one byte, so the text is converted in its own
    // buffer and the length does not change.
    convert_between_code_pages(node->as_text(), node->len, d, node->as_text(), c);
    return;
  }
  // Raw text has no known encoding, so its bytes are left as they are and no error is given.
  if (c == cp_raw || d == cp_raw) return;
  if (d == cp_utf8 || c == cp_utf8) {
    // One side is UTF-8, which needs no map; the other must have one.
    if (!check_code_page(d == cp_utf8 ? c : d)) return;
    // The length can change when UTF-8 is involved, so the text goes through a wide string into a
    // new block. An e with acute accent is the single byte E9 in code page 1252 and the two bytes
    // C3 A9 in UTF-8.
    tcompilerwidecharptr ws = decode_text(node, d);
    std::int64_t len = 0;
    char* text = encode_text(ws, c, len);
    widestring_free(ws);
    replace_text(node, text, len);
    return;
  }
  // Each unsupported page gets its own error, and the text keeps its old bytes.
  check_code_page(c);
  check_code_page(d);
}

// Appends the value as hexadecimal digits, two per byte of the target
// pointer.
void append_pointer_hex(std::string& text, aword value) {
  // The buffer is sized for the widest pointer this build can represent, while the printed width
  // follows the target: with 4-byte pointers the value 255 prints as 000000FF.
  char digits[2 * sizeof(aword) + 1];
  std::snprintf(digits, sizeof digits, "%0*llX", 2 * build_pointer_size, static_cast<unsigned long long>(value));
  text += digits;
}

}  // namespace

// ---------------------------------------------------------------------------
// Floating-point constants.

trealconstnode::trealconstnode(bestreal value, tdef* def) : tnode(realconstn), typedef_(def) {
  // A real constant cannot exist without floating-point support, and the type must be a float kind
  // or Currency.
  if (current_settings.fpu_type == fpu_none) report_internal_error(2008022401);
  tfloattype kind{};
  if (!float_kind_of(def, kind)) report_internal_error(2013102702);
  switch (kind) {
    case s32real:
      // The value is rounded to single precision at once, so later folding and comparison see what
      // the target will hold: 0.1 becomes roughly 0.10000000149.
      value = static_cast<float>(value);
      break;
    case s64real:
      // The i386 build holds reals as extended; a double constant has
      // double precision.
      value = static_cast<double>(value);
      break;
    case s80real:
    case sc80real:
    case s64comp:
    case s64currency:
      break;
    case s128real:
      report_internal_error(2013102701);
  }
  value_real = value;
  // The scaled form is computed for each kind, not just Currency, and from the value after
  // rounding. It is 0 when the scaled value leaves the 64-bit range.
  value_currency = scaled_currency(value);
}

void trealconstnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  // The reads must mirror write_to_unit_file field by field. The type is still only a reference
  // here; it becomes a pointer in resolve_deref_data, and nothing may use it before that.
  tnode::load_from_unit_file(nodetype, file);
  typedefref = file.read_reference();
  value_real = file.read_real();
  value_currency = file.read_int64();
  lab_real = static_cast<TAsmLabel*>(file.skip_stored_pointer());
}

void trealconstnode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  file.write_reference(typedefref);
  file.write_real(value_real);
  file.write_int64(value_currency);
  // A label has no meaning in another compilation, so a placeholder takes its position and the
  // loader skips it.
  file.write_pointer_placeholder();
}

void trealconstnode::build_deref_data() {
  tnode::build_deref_data();
  // The reference has to be recorded before the node is written, because write_to_unit_file stores
  // the reference and not the type pointer.
  typedefref.record_target(typedef_);
}

void trealconstnode::resolve_deref_data() {
  tnode::resolve_deref_data();
  typedef_ = resolved_def(typedefref);
}

tnode* trealconstnode::first_pass() {
  // Real constants live in memory, so in position-independent code the routine is marked as
  // needing the global offset table.
  expectloc = LOC_CREFERENCE;
  note_got_use(expectloc);
  return nullptr;
}

tnode* trealconstnode::check_types() {
  resultdef = typedef_;
  tfloattype kind{};
  if (!float_kind_of(typedef_, kind)) report_internal_error(2016112902);
  // Comp and Currency are held as 64-bit integers, so their range is checked even when errors for
  // float constants are switched off.
  if (!float_constant_errors_enabled() && kind != s64comp && kind != s64currency) return nullptr;
  const bestreal inf = std::numeric_limits<bestreal>::infinity();
  bool out_of_range = false;
  switch (kind) {
    case s32real:
      // A value too large for the type turns into infinity when narrowed, and that is the sign
      // looked for: 1e39 is beyond single precision but not beyond double.
      out_of_range = static_cast<float>(value_real) == std::numeric_limits<float>::infinity();
      break;
    case s64real:
      out_of_range = static_cast<double>(value_real) == std::numeric_limits<double>::infinity();
      break;
    case s80real:
    case sc80real:
    case s128real:
      out_of_range = value_real == inf;
      break;
    case s64comp:
      // Comp holds a signed 64-bit integer: 2^63 itself does not fit.
      out_of_range = value_real >= two_to_63 || value_real < -two_to_63;
      break;
    case s64currency:
      // The stored form is the value times 10000, so that is what must fit.
      out_of_range = !fits_int64(std::nearbyint(value_real * 10000));
      break;
  }
  if (out_of_range) emit_message_guarded(parser_e_range_check_error_while);
  return nullptr;
}

bool trealconstnode::compare_contents(const tnode* other) const {
  if (!tnode::compare_contents(other)) return false;
  const auto* o = static_cast<const trealconstnode*>(other);
  tfloattype a{}, b{};
  // The kinds must agree before the values are compared, so a single 0.5 and a double 0.5 are
  // different constants.
  if (!float_kind_of(typedef_, a) || !float_kind_of(o->typedef_, b) || a != b) return false;
  // Currency is compared by its exact scaled integer, not by the real it was computed from.
  if (a == s64currency) return value_currency == o->value_currency;
  // Infinities are kept apart even when equal, and NaN never equals itself, so constants that are
  // not finite do not count as the same.
  return value_real == o->value_real && std::isfinite(value_real) && std::isfinite(o->value_real);
}

tnode* trealconstnode::copy_node() const {
  auto* n = static_cast<trealconstnode*>(tnode::copy_node());
  n->typedef_ = typedef_;
  n->value_real = value_real;
  n->value_currency = value_currency;
  // The copy keeps the label and thereby refers to the same data as the original.
  n->lab_real = lab_real;
  n->typed_by_value = typed_by_value;
  return n;
}

tdef* real_literal_type(bestreal value) {
  // A literal becomes single only when it survives the round trip through float: 0.5 does, 0.1
  // does not and ends up as the best real type. NaN fails the comparison and ends there too.
  if (current_settings.min_float_const_precision == s32real && s32real_type != nullptr &&
      static_cast<bestreal>(static_cast<float>(value)) == value)
    return s32real_type;
  if (current_settings.min_float_const_precision == s64real && s64real_type != nullptr && !std::isnan(value))
    return s64real_type;
  return best_real_type;
}

void trealconstnode::dump_children(std::string& text) const {
  tnode::dump_children(text);
  text += dump_indent;
  text += "value = ";
  // The narrowing to double affects the dump only; the node keeps its full precision.
  text += real_to_text(static_cast<double>(value_real)).view();
  if (resultdef != nullptr && is_currency_type(resultdef)) {
    text += ", value_currency = ";
    text += int64_to_text(value_currency).view();
  }
  text += '\n';
}

// ---------------------------------------------------------------------------
// Ordinal constants.

tordconstnode::tordconstnode(Tconstexprint value, tdef* def, bool rangecheck)
    : tnode(ordconstn), typedef_(def), value(value), rangecheck(rangecheck) {}

void tordconstnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(nodetype, file);
  typedefref = file.read_reference();
  value = file.read_constexprint();
  // The range check flag is not stored, so a loaded constant is not checked against its type's
  // range a second time.
  rangecheck = false;
}

void tordconstnode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  file.write_reference(typedefref);
  file.write_constexprint(value);
}

void tordconstnode::build_deref_data() {
  tnode::build_deref_data();
  typedefref.record_target(typedef_);
}

void tordconstnode::resolve_deref_data() {
  tnode::resolve_deref_data();
  typedef_ = resolved_def(typedefref);
}

tnode* tordconstnode::first_pass() {
  expectloc = LOC_CONSTANT;
  return nullptr;
}

tnode* tordconstnode::check_types() {
  resultdef = typedef_;
  // Only ordinal types have a range to fit the value to; a constant of another type just takes
  // over that type.
  if (typedef_ != nullptr && is_ordinal_type(typedef_))
    fit_constant_to_type_range(typedef_, value, flags.contains(nf_internal), false, rangecheck);
  return nullptr;
}

bool tordconstnode::compare_contents(const tnode* other) const {
  if (!tnode::compare_contents(other)) return false;
  const auto* o = static_cast<const tordconstnode*>(other);
  // The type counts as well as the value, so 1 as an integer and 1 as a boolean are not the same
  // constant.
  return constexprint_equal(value, o->value) && types_are_equal(typedef_, o->typedef_);
}

tnode* tordconstnode::copy_node() const {
  auto* n = static_cast<tordconstnode*>(tnode::copy_node());
  n->typedef_ = typedef_;
  n->value = value;
  // A copy does not ask for the range check again, so one bad constant that is copied often is not
  // reported once per copy.
  n->rangecheck = false;
  return n;
}

void tordconstnode::dump_children(std::string& text) const {
  tnode::dump_children(text);
  text += dump_indent;
  text += "value = ";
  text += constexprint_to_text(value).view();
  text += '\n';
}

// ---------------------------------------------------------------------------
// Pointer constants.

tpointerconstnode::tpointerconstnode(aword value, tdef* def) : tnode(pointerconstn), typedef_(def), value(value) {}

void tpointerconstnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(nodetype, file);
  typedefref = file.read_reference();
  // The value is stored in the pointer width of the target, which can differ from the width of
  // aword in this compiler.
  value = static_cast<aword>(file.read_target_ptruint());
}

void tpointerconstnode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  file.write_reference(typedefref);
  file.write_target_ptruint(value);
}

void tpointerconstnode::build_deref_data() {
  tnode::build_deref_data();
  typedefref.record_target(typedef_);
}

void tpointerconstnode::resolve_deref_data() {
  tnode::resolve_deref_data();
  typedef_ = resolved_def(typedefref);
}

tnode* tpointerconstnode::first_pass() {
  expectloc = LOC_CONSTANT;
  return nullptr;
}

tnode* tpointerconstnode::check_types() {
  resultdef = typedef_;
  return nullptr;
}

bool tpointerconstnode::compare_contents(const tnode* other) const {
  // This class adds only the address to the inherited comparison; typedef_ takes no part in it
  // here.
  return tnode::compare_contents(other) && value == static_cast<const tpointerconstnode*>(other)->value;
}

tnode* tpointerconstnode::copy_node() const {
  auto* n = static_cast<tpointerconstnode*>(tnode::copy_node());
  n->typedef_ = typedef_;
  n->value = value;
  return n;
}

void tpointerconstnode::dump_children(std::string& text) const {
  tnode::dump_children(text);
  text += dump_indent;
  text += "value = $";
  append_pointer_hex(text, value);
  text += '\n';
}

// ---------------------------------------------------------------------------
// String constants.

tstringconstnode::tstringconstnode(const shortstring& s) : tnode(stringconstn) {
  // The text is copied by length and not up to a zero byte, because a zero can be an ordinary
  // character of the string. The final zero is extra and not counted in the length.
  len = s.length();
  char* text = new char[static_cast<std::size_t>(len) + 1];
  std::memcpy(text, s.data(), static_cast<std::size_t>(len));
  text[len] = '\0';
  value_str = text;
}

tstringconstnode::tstringconstnode(char* buffer, std::int32_t len, tdef* def)
    : tnode(stringconstn), value_str(buffer), len(len) {
  // The node takes over the buffer and later releases it with delete[], so it must come from new
  // char[] and have a single owner. Only an ansistring type is remembered; any other type leaves
  // the kind at its default.
  if (def != nullptr && is_ansistring_type(def)) {
    cst_type = cst_ansistring;
    astringdef = def;
  }
}

tstringconstnode::tstringconstnode(const _tcompilerwidestring* w) : tnode(stringconstn), cst_type(cst_unicodestring) {
  // The units are copied, so the caller keeps its own wide string and still has to free it.
  tcompilerwidecharptr ws = nullptr;
  widestring_create(ws);
  widestring_copy_to(w, ws);
  value_str = ws;
  len = static_cast<std::int32_t>(widestring_unit_count(ws));
}

tstringconstnode::~tstringconstnode() {
  // The kind decides how the value is released. Code that replaces the value must therefore leave
  // the kind and the storage in agreement.
  if (is_wide()) {
    tcompilerwidecharptr ws = as_widestring();
    widestring_free(ws);
  } else {
    delete[] as_text();
  }
  value_str = nullptr;
}

void tstringconstnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(nodetype, file);
  const std::uint8_t kind = file.read_uint8();
  // The kind decides what `value_str` holds, so a kind out of range and a
  // length beyond what the entry holds are a damaged file; nothing is
  // allocated for such a length.
  if (kind >= tconststringtype_count) emit_message(unit_f_error_reading_qxu_file);
  cst_type = static_cast<tconststringtype>(kind);
  const std::int32_t stored_len = file.read_int32();
  // Wide text takes two bytes per unit, so an entry with 10 bytes left can hold at most 5 units.
  // Dividing the remaining bytes avoids the overflow that multiplying a damaged length could
  // cause.
  const std::int32_t unit_size = is_wide() ? 2 : 1;
  if (stored_len < 0 || stored_len > file.entry_bytes_left() / unit_size) emit_message(unit_f_error_reading_qxu_file);
  if (is_wide()) {
    tcompilerwidecharptr ws = nullptr;
    widestring_create(ws);
    // The empty wide string is attached before any unit is read, so from here on the node owns it
    // and its destructor frees it.
    value_str = ws;
    widestring_ensure_capacity(ws, stored_len);
    for (std::int32_t i = 0; i < stored_len; ++i) widestring_append_unit(ws, file.read_uint16());
  } else {
    char* text = new char[static_cast<std::size_t>(stored_len) + 1];
    value_str = text;
    file.read_bytes(text, stored_len);
    text[stored_len] = '\0';
  }
  len = stored_len;
  lab_str = static_cast<TAsmLabel*>(file.skip_stored_pointer());
  // The type reference is present only for ansistrings. The writer uses the same condition; if the
  // two differed, everything read after this node would be shifted.
  if (cst_type == cst_ansistring) astringdefref = file.read_reference();
}

void tstringconstnode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  file.write_uint8(cst_type);
  file.write_int32(len);
  if (is_wide()) {
    const tcompilerwidecharptr ws = as_widestring();
    for (std::int32_t i = 0; i < len; ++i) file.write_uint16(widestring_unit_at(ws, i));
  } else if (len > 0) {
    // The terminating zero is not written; the loader adds it again.
    file.append_bytes(value_str, len);
  }
  file.write_pointer_placeholder();
  if (cst_type == cst_ansistring) file.write_reference(astringdefref);
}

void tstringconstnode::build_deref_data() {
  tnode::build_deref_data();
  if (cst_type == cst_ansistring) astringdefref.record_target(astringdef);
}

void tstringconstnode::resolve_deref_data() {
  tnode::resolve_deref_data();
  if (cst_type == cst_ansistring) astringdef = resolved_def(astringdefref);
}

tnode* tstringconstnode::first_pass() {
  switch (cst_type) {
    case cst_conststring:
    case cst_shortstring:
    case cst_longstring:
      expectloc = LOC_CREFERENCE;
      break;
    // The value of a managed string is the address of its data, which is loaded into a register.
    // An empty string has no data, so it is the immediate nil and needs no global offset table.
    default:
      // The managed kinds are pointers; the empty one is nil.
      expectloc = len == 0 ? LOC_CONSTANT : LOC_REGISTER;
      break;
  }
  // This must follow the switch, since the location decides whether the table is needed.
  note_got_use(expectloc);
  return nullptr;
}

tnode* tstringconstnode::check_types() {
  switch (cst_type) {
    case cst_conststring: {
      // The literal's type is an array of char with one element per character: 'abc' gets the
      // bounds 0..2. An empty literal gets 0..0, because the upper bound is not allowed to drop to
      // -1.
      tarraydef* def = carraydef->construct(0, len > 0 ? len - 1 : 0, longint_type);
      def->assign_element_def(char_type);
      def->array_options.include(ado_IsConstString);
      resultdef = def;
      break;
    }
    case cst_shortstring:
      resultdef = shortstring_type;
      break;
    case cst_longstring:
      resultdef = longstring_type;
      break;
    case cst_ansistring:
      // Without a type of its own the constant takes whichever ansistring type is current when it
      // is checked.
      resultdef = astringdef != nullptr ? astringdef : current_ansistring_type();
      break;
    case cst_widestring:
      resultdef = widestring_type;
      break;
    case cst_unicodestring:
      resultdef = unicodestring_type;
      break;
  }
  return nullptr;
}

bool tstringconstnode::compare_contents(const tnode* other) const {
  if (!tnode::compare_contents(other)) return false;
  const auto* o = static_cast<const tstringconstnode*>(other);
  // The labels are compared before the text: a constant with a label and one without differ even
  // when their characters agree.
  if (len != o->len || lab_str != o->lab_str) return false;
  // Both carry the same label here, so they refer to the same data and the text need not be
  // compared.
  if (lab_str != nullptr) return true;
  // The kind is tested first because compare_string_constants treats differing kinds as an
  // internal error.
  return cst_type == o->cst_type && compare_string_constants(this, o) == 0;
}

tnode* tstringconstnode::copy_node() const {
  auto* n = static_cast<tstringconstnode*>(tnode::copy_node());
  n->len = len;
  n->lab_str = lab_str;
  n->astringdef = astringdef;
  n->cst_type = cst_type;
  // The text is duplicated, not shared, because the destructor of each node frees its own.
  if (is_wide()) {
    tcompilerwidecharptr ws = nullptr;
    widestring_create(ws);
    widestring_copy_to(as_widestring(), ws);
    n->value_str = ws;
  } else {
    n->value_str = copy_string_constant_buffer(this);
  }
  return n;
}

// ---------------------------------------------------------------------------
// Set constants.

tsetconstnode::tsetconstnode(const std::uint8_t* data, tdef* def) : tunarynode(setconstn, nullptr), typedef_(def) {
  // Without data the map stays null, which the other routines read as the empty set. Otherwise 32
  // bytes are copied and the caller keeps its own array.
  if (data == nullptr) return;
  value_set = new std::uint8_t[set_constant_bytes];
  std::memcpy(value_set, data, set_constant_bytes);
}

tsetconstnode::~tsetconstnode() { delete[] value_set; }

void tsetconstnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tunarynode::load_from_unit_file(nodetype, file);
  typedefref = file.read_reference();
  // A loaded node has a map even if the written one had none; is_empty_set_constant recognises
  // both forms as empty.
  value_set = new std::uint8_t[set_constant_bytes];
  file.read_normal_set(value_set);
}

void tsetconstnode::write_to_unit_file(Tcompilerqxufile& file) {
  tunarynode::write_to_unit_file(file);
  file.write_reference(typedefref);
  // A set constant without data is stored as the empty set.
  std::uint8_t empty[set_constant_bytes] = {};
  file.write_normal_set(value_set != nullptr ? value_set : empty);
}

void tsetconstnode::build_deref_data() {
  tunarynode::build_deref_data();
  typedefref.record_target(typedef_);
}

void tsetconstnode::resolve_deref_data() {
  tunarynode::resolve_deref_data();
  typedef_ = resolved_def(typedefref);
}

tnode* tsetconstnode::first_pass() {
  // A small set fits in a register and is used as an immediate; a larger one is read from memory.
  // A node without a type is treated as large.
  expectloc = typedef_ != nullptr && is_small_set_type(typedef_) ? LOC_CONSTANT : LOC_CREFERENCE;
  note_got_use(expectloc);
  return nullptr;
}

tnode* tsetconstnode::check_types() {
  resultdef = typedef_;
  return nullptr;
}

bool tsetconstnode::compare_contents(const tnode* other) const {
  if (!tunarynode::compare_contents(other)) return false;
  const auto* o = static_cast<const tsetconstnode*>(other);
  // The maps are compared byte by byte only when both exist. Two missing maps are equal, and a
  // missing one differs from one that is present.
  if (value_set == nullptr || o->value_set == nullptr) return value_set == o->value_set;
  return std::memcmp(value_set, o->value_set, set_constant_bytes) == 0;
}

tnode* tsetconstnode::copy_node() const {
  auto* n = static_cast<tsetconstnode*>(tunarynode::copy_node());
  n->typedef_ = typedef_;
  n->lab_set = lab_set;
  // The map is duplicated because each node deletes its own; shift_set_constant_to_base also
  // changes it in place, which must not reach the original.
  if (value_set != nullptr) {
    n->value_set = new std::uint8_t[set_constant_bytes];
    std::memcpy(n->value_set, value_set, set_constant_bytes);
  }
  return n;
}

// ---------------------------------------------------------------------------
// nil.

tnilnode::tnilnode() : tnode(niln) {}

tnode* tnilnode::first_pass() {
  expectloc = LOC_CONSTANT;
  return nullptr;
}

tnode* tnilnode::check_types() {
  // nil starts out as an untyped pointer.
  resultdef = void_pointer_type;
  return nullptr;
}

// ---------------------------------------------------------------------------
// GUID constants.

tguidconstnode::tguidconstnode(const tguid& guid) : tnode(guidconstn), value(guid) {}

void tguidconstnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(nodetype, file);
  value = file.read_guid();
}

void tguidconstnode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  file.write_guid(value);
}

tnode* tguidconstnode::first_pass() {
  expectloc = LOC_CREFERENCE;
  // Here the target must also declare that its position-independent code uses the table, a
  // condition that note_got_use does not test.
  if (current_settings.module_switches.contains(cs_create_pic) && target_system.flags.contains(tf_pic_uses_got) &&
      current_procinfo != nullptr)
    current_procinfo->flags.include(pi_needs_got);
  return nullptr;
}

tnode* tguidconstnode::check_types() {
  resultdef = guid_record_type;
  return nullptr;
}

bool tguidconstnode::compare_contents(const tnode* other) const {
  // The two values are compared through their formatted text, so equality means that both print
  // the same.
  return tnode::compare_contents(other) &&
         format_guid(value) == format_guid(static_cast<const tguidconstnode*>(other)->value);
}

tnode* tguidconstnode::copy_node() const {
  auto* n = static_cast<tguidconstnode*>(tnode::copy_node());
  n->value = value;
  n->lab_guid = lab_guid;
  return n;
}

// ---------------------------------------------------------------------------
// Class records and class variables.

namespace {

// The factory takes the type first and the constructor takes the value first, so the arguments
// change places here.
trealconstnode* new_real_constant(tdef* def, bestreal value) { return new trealconstnode(value, def); }
tordconstnode* new_ordinal_constant(Tconstexprint value, tdef* def, bool rangecheck) {
  return new tordconstnode(value, def, rangecheck);
}
tpointerconstnode* new_pointer_constant(aword value, tdef* def) { return new tpointerconstnode(value, def); }
tstringconstnode* new_string_from_shortstring(const shortstring& s) { return new tstringconstnode(s); }
// Ownership of the buffer passes through to the node; the caller must not delete it afterwards.
tstringconstnode* new_string_from_buffer(char* buffer, std::int32_t len, tdef* def) {
  return new tstringconstnode(buffer, len, def);
}
tstringconstnode* new_string_from_widestring(const _tcompilerwidestring* w) { return new tstringconstnode(w); }
// The answer belongs to the class record, so a class put in place of this one can give a different
// one.
bool string_can_be_shortstring_constant() { return true; }
tsetconstnode* new_set_constant(const std::uint8_t* data, tdef* def) { return new tsetconstnode(data, def); }
tnilnode* new_nil() { return new tnilnode(); }
tguidconstnode* new_guid_constant(const tguid& guid) { return new tguidconstnode(guid); }

}  // namespace

// The inner braces hold the class and the functions that make an empty node and a node for
// loading; the creation function follows them. The initialisers are positional and must keep the
// order of the record's fields.
const trealconstnode_class trealconstnode_class_record{
    {trealconstnode::static_class(), bare_node<trealconstnode>, load_node<trealconstnode>}, new_real_constant};
// Constants are created through this pointer. The pointer itself is not const, so it can be set to
// the record of a derived class, and the callers then build that class without being changed.
const trealconstnode_class* realconstnode_class = &trealconstnode_class_record;

const tordconstnode_class tordconstnode_class_record{
    {tordconstnode::static_class(), bare_node<tordconstnode>, load_node<tordconstnode>}, new_ordinal_constant};
const tordconstnode_class* ordconstnode_class = &tordconstnode_class_record;

const tpointerconstnode_class tpointerconstnode_class_record{
    {tpointerconstnode::static_class(), bare_node<tpointerconstnode>, load_node<tpointerconstnode>},
    new_pointer_constant};
const tpointerconstnode_class* pointerconstnode_class = &tpointerconstnode_class_record;

// The three creation functions differ in ownership: the short string and the wide string are
// copied, while the character buffer is taken over.
const tstringconstnode_class tstringconstnode_class_record{
    {tstringconstnode::static_class(), bare_node<tstringconstnode>, load_node<tstringconstnode>},
    new_string_from_shortstring,
    new_string_from_buffer,
    new_string_from_widestring,
    string_can_be_shortstring_constant};
const tstringconstnode_class* stringconstnode_class = &tstringconstnode_class_record;

const tsetconstnode_class tsetconstnode_class_record{
    {tsetconstnode::static_class(), bare_node<tsetconstnode>, load_node<tsetconstnode>}, new_set_constant};
const tsetconstnode_class* setconstnode_class = &tsetconstnode_class_record;

const tnilnode_class tnilnode_class_record{{tnilnode::static_class(), bare_node<tnilnode>, load_node<tnilnode>},
                                           new_nil};
const tnilnode_class* nilnode_class = &tnilnode_class_record;

const tguidconstnode_class tguidconstnode_class_record{
    {tguidconstnode::static_class(), bare_node<tguidconstnode>, load_node<tguidconstnode>}, new_guid_constant};
const tguidconstnode_class* guidconstnode_class = &tguidconstnode_class_record;

// ---------------------------------------------------------------------------
// Building constants and reading their values.

tordconstnode* create_ordinal_constant_node(Tconstexprint value) {
  // The smallest integer type that holds the value is chosen first, so the range check that is
  // requested here has a type able to represent the value.
  return ordconstnode_class->create_ordinal_constant(value, smallest_integer_type_for_value(value), true);
}

tordconstnode* create_enum_constant_node(tenumsym* enumsym) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(enumsym->value), enumsym->enum_def,
                                                     true);
}

Tconstexprint ordinal_constant_value_of(const tnode* node) {
  if (node->nodetype == ordconstn) return static_cast<const tordconstnode*>(node)->value;
  // The message depends on the node: a constant of another kind lacks an ordinal value, and
  // anything else is not a constant. The 0 returned afterwards lets the caller go on.
  emit_message(node_is_constant(node) ? type_e_ordinal_expression_expected : type_e_constant_expression_expected);
  return constexprint_from_int64(0);
}

bool boolean_constant_value_of(const tnode* node) {
  // The caller must already know that the node is a boolean constant; anything else is an internal
  // error and not a user's mistake. Any nonzero value counts as true.
  if (!node_is_boolean_constant(node)) report_internal_error(2013111601);
  return static_cast<const tordconstnode*>(node)->value.uvalue != 0;
}

// The node kind already tells the class.
bool is_resourcestring_load(const tnode* node) {
  if (node->nodetype != loadn) return false;
  // The symbol may be null, so it is tested before its kind. The kind has to be checked before the
  // cast to a constant symbol.
  const tsym* sym = static_cast<const tloadnode*>(node)->symbol;
  return sym != nullptr && sym->sym_kind == constsym &&
         static_cast<const tconstsym*>(sym)->const_kind == constresourcestring;
}

bool is_empty_set_constant(const tnode* node) {
  if (node->nodetype != setconstn) return false;
  const std::uint8_t* data = static_cast<const tsetconstnode*>(node)->value_set;
  // A missing map and a map of 32 zero bytes are both the empty set.
  if (data == nullptr) return true;
  for (int i = 0; i < set_constant_bytes; ++i)
    if (data[i] != 0) return false;
  return true;
}

tnode* create_constant_node_for_symbol(tconstsym* constsym) {
  // The kind of the symbol decides which field of the value is valid and what its data pointer
  // refers to, so each case casts it differently.
  const tconstvalue& v = constsym->value;
  switch (constsym->const_kind) {
    case constord:
      if (constsym->const_def == nullptr) report_internal_error(200403232);
      return ordconstnode_class->create_ordinal_constant(v.ordinal, constsym->const_def, true);
    case conststring: {
      std::int32_t len = v.length;
      // Without reference-counted strings the limit is that of a short string: a constant of 300
      // characters is reported and continues with its first 255.
      if (len > 255 && !current_settings.local_switches.contains(cs_refcountedstrings)) {
        emit_message(parser_e_string_constant_too_long);
        len = 255;
      }
      // The node takes over its buffer, so it gets a copy and the symbol keeps its own text for
      // later uses.
      char* text = new char[static_cast<std::size_t>(len) + 1];
      if (len > 0) std::memcpy(text, v.data, static_cast<std::size_t>(len));
      text[len] = '\0';
      return stringconstnode_class->create_from_buffer(text, len, constsym->const_def);
    }
    case constreal:
      return realconstnode_class->create_real_constant(constsym->const_def, *static_cast<const bestreal*>(v.data));
    case constset:
      return setconstnode_class->create_set_constant(static_cast<const std::uint8_t*>(v.data), constsym->const_def);
    case constpointer:
      return pointerconstnode_class->create_pointer_constant(static_cast<aword>(v.pointer_ordinal),
                                                             constsym->const_def);
    case constnil:
      return nilnode_class->create_nil();
    case constwstring:
      // The wide string is copied by the node's constructor, so the symbol's data can be passed
      // directly.
      return stringconstnode_class->create_from_widestring(static_cast<const _tcompilerwidestring*>(v.data));
    case constguid:
      return guidconstnode_class->create_guid_constant(*static_cast<const tguid*>(v.data));
    default:
      report_internal_error(200205103);
  }
}

tstringconstnode* make_string_constant_node(const tnode* node, tdef* stringdef) {
  tstringconstnode* result = nullptr;
  // Each path builds a new node, so the given one stays unchanged and the caller owns the result.
  // A value that is no string or character is reported and replaced by an empty string, which
  // gives the type change below something to work on.
  if (node_is_char_constant(node)) {
    char* text = new char[2];
    text[0] = static_cast<char>(static_cast<const tordconstnode*>(node)->value.uvalue);
    text[1] = '\0';
    result = stringconstnode_class->create_from_buffer(text, 1, nullptr);
  } else if (node_is_widechar_constant(node)) {
    tcompilerwidecharptr ws = nullptr;
    widestring_create(ws);
    widestring_append_unit(ws, static_cast<tcompilerwidechar>(static_cast<const tordconstnode*>(node)->value.uvalue));
    result = stringconstnode_class->create_from_widestring(ws);
    widestring_free(ws);
  } else if (node->nodetype == stringconstn) {
    // The type change converts its node in place, hence the copy of the tree.
    result = static_cast<tstringconstnode*>(copy_node_tree(node));
  } else {
    emit_message(type_e_string_expression_expected);
    result = stringconstnode_class->create_from_shortstring("");
  }
  change_string_constant_type(result, stringdef);
  return result;
}

void change_string_constant_type(tstringconstnode* node, tdef* stringdef) {
  // The parameter hides the enumerator of the same name, so the enumerator is written with its
  // namespace.
  if (stringdef == nullptr || stringdef->def_kind != qxc::stringdef) report_internal_error(200510011);
  const auto* sd = static_cast<const tstringdef*>(stringdef);
  const tstringtype new_kind = sd->string_kind;
  const std::uint16_t cp = sd->code_page;
  const std::uint16_t src = current_settings.source_code_page;
  const bool new_wide = new_kind == st_widestring || new_kind == st_unicodestring;

  // Text is converted when the width changes or when the target is an ansistring. Wide to wide,
  // and 8-bit text to a short or long string, keep the stored text and change only the kind and
  // the type.
  if (new_wide && !node->is_wide()) {
    // An ansistring constant may already be in a code page of its own.
    tcompilerwidecharptr ws = decode_text(node, convertible_code_page(current_code_page_of(node)));
    // The old text may go only now that it has been decoded; the length then changes from bytes to
    // units.
    delete[] node->as_text();
    node->value_str = ws;
    node->len = static_cast<std::int32_t>(widestring_unit_count(ws));
  } else if (node->is_wide() && !new_wide) {
    const std::uint16_t target = convertible_code_page(cp);
    tcompilerwidecharptr ws = node->as_widestring();
    std::int64_t len = 0;
    char* text = encode_text(ws, target, len);
    // The wide string is freed after encoding, and the length now counts bytes: a single unit
    // U+00E9 becomes length 2 in UTF-8 and length 1 in code page 1252.
    widestring_free(ws);
    node->value_str = text;
    node->len = static_cast<std::int32_t>(len);
  } else if (new_kind == st_ansistring && !node->is_wide()) {
    // A type without a code page stands for the source code page here. Text already in the right
    // page is left alone by recode_ansistring.
    recode_ansistring(node, cp == cp_none ? src : cp, current_code_page_of(node));
  }
  // The kind is set last, because the conversions above still ask the node for its old width and
  // its old code page.
  node->cst_type = constant_kind_of_string_type[new_kind];
  node->resultdef = stringdef;
}

std::int64_t compare_string_constants(const tstringconstnode* a, const tstringconstnode* b) {
  // Different kinds may store bytes on one side and 16-bit units on the other, so they must not be
  // compared. The callers have to make sure that the kinds agree.
  if (a->cst_type != b->cst_type) report_internal_error(2009121701);
  if (a->is_wide()) return widestring_order(a->as_widestring(), b->as_widestring());
  // Both lengths are passed, so zero bytes inside the text take part in the comparison. A result
  // of 0 means equal.
  return compare_byte_ranges(a->value_str, b->value_str, a->len, b->len);
}

// For 8-bit constants only, since len + 1 bytes are copied as characters. The caller owns the
// block and releases it with delete[].
char* copy_string_constant_buffer(const tstringconstnode* node) {
  char* text = nullptr;
  try {
    text = new char[static_cast<std::size_t>(node->len) + 1];
  } catch (const std::bad_alloc&) {
    // The failure is reported to the user first and then passed on, so no caller continues with a
    // null buffer.
    emit_message(general_f_no_memory_left);
    throw;
  }
  if (node->len > 0) std::memcpy(text, node->value_str, static_cast<std::size_t>(node->len));
  text[node->len] = '\0';
  return text;
}

void shift_set_constant_to_base(tsetconstnode* node) {
  const auto* def = static_cast<const tsetdef*>(node->typedef_);
  const asizeint base = def->set_base;
  // With base 0 the map already has the layout of the data, and without a map there is nothing to
  // move.
  if (base == 0 || node->value_set == nullptr) return;
  // The move works in whole bytes, so a base such as 4, which would need the bits shifted as well,
  // is refused.
  if (base % 8 != 0) report_internal_error(2007091501);
  // With base 16 the shift is 2: member 20, bit 4 of byte 2, moves to bit 4 of byte 0, which is
  // its distance of 4 from the base. A second call would shift the map again, so this must run
  // once per node.
  const asizeint shift = base / 8;
  const asizeint size = const_cast<tsetdef*>(def)->byte_size();
  std::uint8_t* data = node->value_set;
  // The member map is 32 bytes: bytes beyond it read as empty.
  for (asizeint i = 0; i < size && i < set_constant_bytes; ++i) {
    const asizeint from = i + shift;
    if (from >= set_constant_bytes) {
      data[i] = 0;
      continue;
    }
    // The loop runs upwards, so a byte is read as a source before its own turn to be overwritten
    // comes. Clearing the source keeps moved members from remaining at their old position.
    data[i] = data[from];
    data[from] = 0;
  }
}

// The member map holds the members by their values until the data is laid
// out, whatever the type's base: all of it is counted.
std::int32_t count_set_constant_elements(const tsetconstnode* node) {
  if (node->value_set == nullptr) return 0;
  std::int32_t count = 0;
  // The bits set in each byte are added up: a map whose only nonzero byte is $05 has two members.
  // Counting after the shift to the base could miss members that no longer lie in the map.
  for (asizeint i = 0; i < set_constant_bytes; ++i) count += std::popcount(node->value_set[i]);
  return count;
}

void retype_set_constant(tsetconstnode* node, tdef* def) {
  // The members are not converted or checked against the new type. Both fields are set because
  // check_types copies typedef_ into resultdef, so a later check would otherwise bring back the
  // old type.
  node->typedef_ = def;
  node->resultdef = def;
}

}  // namespace qxc
