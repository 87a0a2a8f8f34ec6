// The type check of the string and character conversion kinds: constants
// are folded, everything else becomes a call of a run-time helper.
#include <cstring>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/widechars.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncnv_kinds_helpers.h"
#include "nodes/ncon.h"
#include "nodes/nmat.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// "widechar" for arrays of two-byte characters, "char" otherwise.
const char* element_name(tdef* array) {
  // The cast is unchecked, so the caller must pass an array definition. The result is spliced into
  // helper names: with a target fragment of "ansistr", an array of one-byte characters leads to
  // "kzr_chararray_to_ansistr".
  return is_widechar_type(static_cast<tarraydef*>(array)->element_def) ? "widechar" : "char";
}

bool is_ansi_wide_or_unicode(tdef* def) { return is_ansistring_type(def) || is_wide_or_unicode_string_type(def); }

// Types of string messages name the source and then the target.
void string_message(tmsgnumber number, tdef* source, tdef* target) {
  // Both names are temporaries that live until the end of this statement, so their views are valid
  // for the call but must not be kept in variables.
  emit_message2_guarded(number, source->type_name_with_owner().view(), target->type_name_with_owner().view());
}

// The warnings for a string conversion that widens to, or narrows from, a
// wide or unicode string.
void warn_widening(const tnode* node, tdef* source, tdef* target) {
  // An explicit cast gets a message number of its own, so the two situations are told apart by the
  // flag on the conversion node, not by the types.
  string_message(node->flags.contains(nf_explicit) ? type_w_explicit_string_typecast
                                                   : type_w_implicit_string_type_conversion,
                 source, target);
}

void warn_narrowing(const tnode* node, tdef* source, tdef* target) {
  string_message(node->flags.contains(nf_explicit) ? type_w_explicit_string_typecast_potential
                                                   : type_w_implicit_string_type_conversion_potential,
                 source, target);
}

tstringconstnode* one_character_constant(const char* bytes, std::int32_t count) {
  // The extra byte holds the terminating zero and is not part of the length. The new node takes
  // over the buffer and releases it with delete[], which is why the bytes are copied instead of
  // passing on a caller's stack array.
  char* buffer = new char[count + 1];
  std::memcpy(buffer, bytes, static_cast<std::size_t>(count));
  buffer[count] = 0;
  return stringconstnode_class->create_from_buffer(buffer, count, nullptr);
}

// The helper that turns a character pointer into the target string; the
// prefix names the pointer's character kind.
tnode* pointer_to_string(ttypeconvnode* node, const char* prefix) {
  // The operand is detached once, before the target kind is examined, because each path below puts
  // it into a different call. A short string comes back through a temp whose reference is the nil
  // first argument; an ansistring is a function result and needs its code page as well.
  tdef* target = node->targetdef;
  const shortstring name = shortstring(prefix) + string_kind_part(target);
  tnode* pointer = take_left(node);
  if (is_shortstring_type(target)) return result_temp_block(name, target, false, {nullptr, pointer});
  if (is_ansistring_type(target))
    return typed_helper_call(name, argument_chain({pointer, code_page_argument(target)}), target);
  return typed_helper_call(name, argument_chain({pointer}), target);
}

}  // namespace

tnode* ttypeconvnode::check_types_chararray_2_string() {
  tdef* target = targetdef;
  // The array type is read while the operand is still attached; after take_left this node has no
  // operand to ask.
  auto* array = static_cast<tarraydef*>(left->resultdef);
  const shortstring name = shortstring("kzr_") + element_name(array) + "array_to_" + string_kind_part(target);
  // The helper is told with a boolean whether the array starts at index 0: 1 for array[0..9], 0
  // for array[1..10]. It is the last argument in each of the three calls below.
  tnode* zero_based =
      ordconstnode_class->create_ordinal_constant(constexprint_from_int64(array->low_range == 0 ? 1 : 0), boolean_type, false);
  tnode* value = take_left(this);
  if (is_shortstring_type(target)) return result_temp_block(name, target, false, {nullptr, value, zero_based});
  if (is_ansistring_type(target))
    return typed_helper_call(name, argument_chain({value, code_page_argument(target), zero_based}), target);
  return typed_helper_call(name, argument_chain({value, zero_based}), target);
}

tnode* ttypeconvnode::check_types_string_2_chararray() {
  auto* array = static_cast<tarraydef*>(targetdef);
  // The element count below is high - low + 1, so an array with its bounds reversed must not get
  // that far.
  if (array->high_range < array->low_range) report_internal_error(200501051);
  const std::int64_t n = static_cast<std::int64_t>(array->high_range) - array->low_range + 1;
  if (left->nodetype == stringconstn && static_cast<tstringconstnode*>(left)->cst_type == cst_conststring) {
    auto* text = static_cast<tstringconstnode*>(left);
    // A literal of exactly the array's length passes this test as well and is kept untouched. Only
    // a shorter one is rebuilt, and a longer one goes on to the run-time helper.
    if (text->len <= n && is_char_type(array->element_def)) {
      // The literal fits: it is stored padded with zero bytes.
      if (text->len < n) {
        // For 'ab' and array[0..4] of char, n is 5: six zero bytes are allocated, two are
        // overwritten, and the new constant has length 5. The text must be copied before the old
        // operand is deleted, because it belongs to that node.
        char* buffer = new char[n + 1];
        std::memset(buffer, 0, static_cast<std::size_t>(n + 1));
        std::memcpy(buffer, text->as_text(), static_cast<std::size_t>(text->len));
        delete left;
        left = stringconstnode_class->create_from_buffer(buffer, static_cast<std::int32_t>(n), nullptr);
        check_types_in_place(left);
      }
      return nullptr;
    }
    // The literal is given a real string type first, because the helper name is built from the
    // operand's type. A short string holds at most 255 characters, so a longer literal becomes an
    // ansistring.
    if (is_widechar_type(array->element_def))
      wrap_in_type_conversion(left, unicodestring_type);
    else if (text->len < 256)
      wrap_in_type_conversion(left, shortstring_type);
    else
      wrap_in_type_conversion(left, current_ansistring_type());
  }
  const shortstring name =
      shortstring("kzr_") + string_kind_part(left->resultdef) + "_to_" + element_name(array) + "array";
  return result_temp_block(name, targetdef, false, {nullptr, take_left(this)});
}

tnode* ttypeconvnode::check_types_string_2_string() {
  tdef* source = left->resultdef;
  tdef* target = targetdef;
  auto* constant = left->nodetype == stringconstn ? static_cast<tstringconstnode*>(left) : nullptr;
  // A wide literal can be encoded at compile time once the target has a definite code page. A raw
  // target is left out and takes the general path below.
  if (constant != nullptr && is_ansistring_type(target) && static_cast<tstringdef*>(target)->code_page != cp_raw &&
      constant->is_wide()) {
    change_string_constant_type(constant, target);
    return take_left(this);
  }
  // Two ansistring types with different code pages need their bytes converted at run time; the
  // helper gets the target page as its second argument.
  if (is_ansistring_type(source) && is_ansistring_type(target) &&
      static_cast<tstringdef*>(source)->code_page != static_cast<tstringdef*>(target)->code_page)
    return typed_helper_call("kzr_ansistr_to_ansistr", argument_chain({take_left(this), code_page_argument(target)}),
                             target);
  if (constant != nullptr && constant->is_wide() && is_shortstring_type(target)) {
    // Text beyond ASCII depends on the code page, so it is not folded and the conversion node
    // stays. Pure ASCII text is converted here and replaces the node without a warning.
    if (widestring_has_non_ascii(constant->as_widestring())) return nullptr;
    change_string_constant_type(constant, target);
    return take_left(this);
  }
  const bool wide_source = is_wide_or_unicode_string_type(source);
  const bool wide_target = is_wide_or_unicode_string_type(target);
  // Only a change between wide and one-byte strings is reported; wide to unicode, or ansistring to
  // shortstring, passes silently.
  if (wide_source && !wide_target)
    warn_narrowing(this, source, target);
  else if (wide_target && !wide_source)
    warn_widening(this, source, target);
  return nullptr;
}

tnode* ttypeconvnode::check_types_char_2_string() {
  tdef* target = targetdef;
  tdef* source = left->resultdef;
  const bool two_byte = is_widechar_type(source);
  // Constants are folded here. A constant whose type is neither character type is accepted only
  // when the target is an ansistring, widestring or unicodestring.
  if (left->nodetype == ordconstn && (is_char_type(source) || two_byte || is_ansi_wide_or_unicode(target))) {
    const std::uint64_t value = static_cast<tordconstnode*>(left)->value.uvalue;
    tstringconstnode* text = nullptr;
    if (is_wide_or_unicode_string_type(target)) {
      tcompilerwidecharptr units = nullptr;
      widestring_create(units);
      widestring_append_unit(units, two_byte ? static_cast<tcompilerwidechar>(value)
                                             : char_to_unicode_current_code_page(static_cast<char>(value)));
      // The constant keeps a copy of the units, so the local wide string is freed right after. The
      // node starts out as a unicodestring constant, and the type change then gives it the exact
      // target type.
      text = stringconstnode_class->create_from_widestring(units);
      widestring_free(units);
      change_string_constant_type(text, target);
      return text;
    }
    if (two_byte) {
      const auto unit = static_cast<tcompilerwidechar>(value);
      if (current_settings.source_code_page == cp_utf8) {
        // One 16-bit unit takes at most three bytes in UTF-8, so four are enough: U+00E9 becomes
        // C3 A9 with count 2. The encoder runs while the arguments are evaluated, so the bytes are
        // filled in before the callee copies them.
        char bytes[4];
        text = one_character_constant(bytes, static_cast<std::int32_t>(utf8_encode(&unit, 1, bytes)));
      } else if (value > 127) {
        // Outside a UTF-8 source, a character above 127 has no fixed one-byte form at compile
        // time, so it is converted by the run-time helper. Values from 0 to 127 are folded in the
        // branch below.
        emit_message_guarded(type_w_unicode_constant_cast_potential);
        const shortstring name = shortstring("kzr_uchar_to_") + string_kind_part(target);
        tnode* character = take_left(this);
        if (is_ansistring_type(target))
          return typed_helper_call(name, argument_chain({character, code_page_argument(target)}), target);
        return typed_helper_call(name, argument_chain({character}), target);
      } else {
        const char c = unicode_to_char_current_code_page(unit);
        text = one_character_constant(&c, 1);
      }
    } else {
      const char c = static_cast<char>(value);
      text = one_character_constant(&c, 1);
    }
    tdef* as = target;
    // A target without a definite code page cannot say how the bytes are encoded, so the constant
    // takes the current ansistring type instead.
    if (is_ansistring_type(target)) {
      const std::uint16_t code_page = static_cast<tstringdef*>(target)->code_page;
      if (code_page == cp_none || code_page == cp_raw) as = current_ansistring_type();
    }
    change_string_constant_type(text, as);
    return text;
  }
  if (is_shortstring_type(target) && is_char_type(source) && target_system.system != system_jvm_java32 &&
      target_system.system != system_jvm_android32) {
    // The character becomes the 16-bit image of a one-character short
    // string: the length byte 1 first in memory, then the character.
    wrap_in_internal_type_conversion(left, native_uint_type);
    auto constant = [](std::int64_t v) {
      return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(v), native_uint_type, false);
    };
    // For 'A' (65) a little-endian target computes 65 shl 8 or 1 = $4101, and a big-endian one 65
    // or 256 = $0141. Both lie in memory as the bytes 01 41, a length of 1 followed by the
    // character.
    if (target_system.endian == endian_little)
      left = binary_operator(orn, binary_operator(shln, left, constant(8)), constant(1));
    else
      left = binary_operator(orn, left, constant(256));
    // The arithmetic was done in the native unsigned type; narrowing to a word leaves the two
    // bytes of the string image. The new operand tree has to be type-checked before this node is
    // used further.
    left = typeconvnode_class->create_internal_conversion(left, word_type);
    check_types_in_place(left);
    return nullptr;
  }
  shortstring name;
  // What remains are characters not known at compile time, or constants with no folding rule
  // above. A warning is given only when the width of the characters changes.
  if (two_byte) {
    name = shortstring("kzr_uchar_to_") + string_kind_part(target);
    if (!is_wide_or_unicode_string_type(target)) warn_narrowing(this, source, target);
  } else {
    name = shortstring("kzr_char_to_") + string_kind_part(target);
    if (is_wide_or_unicode_string_type(target)) warn_widening(this, source, target);
  }
  tnode* character = take_left(this);
  if (is_ansistring_type(target))
    return typed_helper_call(name, argument_chain({character, code_page_argument(target)}), target);
  return typed_helper_call(name, argument_chain({character}), target);
}

tnode* ttypeconvnode::check_types_char_2_chararray() { return nullptr; }

tnode* ttypeconvnode::check_types_cchar_2_pchar() {
  wrap_in_type_conversion(left, unicodestring_type);
  // The operand has just become a string, so the kind chosen for a character no longer applies. It
  // is cleared before the type check runs again on the new operand.
  convtype = tc_none;
  return check_types();
}

tnode* ttypeconvnode::check_types_cstring_2_pchar() {
  // A pointer to two-byte characters needs two-byte text, so the literal is widened; a wide
  // literal for a one-byte pointer is narrowed to an ansistring. Other combinations keep the
  // operand as it is.
  if (is_pointer_to_widechar_type(targetdef)) {
    wrap_in_type_conversion(left, unicodestring_type);
  } else if (is_pointer_to_char_type(targetdef) && is_wide_or_unicode_string_type(left->resultdef)) {
    wrap_in_type_conversion(left, current_ansistring_type());
    // A value that is no longer a constant still has to become the
    // pointer the node stands for.
    if (left->nodetype != stringconstn) return conversion_like(this, take_left(this), targetdef);
  }
  return nullptr;
}

tnode* ttypeconvnode::check_types_cstring_2_int() {
  if (left->nodetype != stringconstn) report_internal_error(200510012);
  auto* text = static_cast<tstringconstnode*>(left);
  // The packing applies only in the Mac mode, to a one-byte literal of exactly four characters
  // with an integer target. Everything else ends in the error below.
  if (current_settings.mode_switches.contains(m_mac) && is_integer_type(targetdef) && text->cst_type == cst_conststring &&
      text->len == 4) {
    // A four-character code: the characters packed big-endian.
    const auto* c = reinterpret_cast<const unsigned char*>(text->as_text());
    // 'ABCD' gives $41424344, whatever the byte order of the target. Reading through unsigned char
    // keeps characters above 127 from being sign-extended into the higher bytes.
    const std::uint64_t code = (std::uint64_t{c[0]} << 24) | (std::uint64_t{c[1]} << 16) | (std::uint64_t{c[2]} << 8) | c[3];
    return ordconstnode_class->create_ordinal_constant(constexprint_from_qword(code), ulong_type, false);
  }
  string_message(type_e_illegal_type_conversion, left->resultdef, targetdef);
  return nullptr;
}

tnode* ttypeconvnode::check_types_pchar_2_string() { return pointer_to_string(this, "kzr_pchar_to_"); }

tnode* ttypeconvnode::check_types_pwchar_2_string() { return pointer_to_string(this, "kzr_pwidechar_to_"); }

}  // namespace qxc
