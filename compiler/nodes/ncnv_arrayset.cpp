// Array constructors used as set constructors: the constant members are
// collected into one set constant, the others become set elements joined to
// it by additions, under a set type inferred from the elements.
#include <cstdint>
#include <cstring>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nset.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

constexpr std::int64_t highest_member = 255;

// What one conversion collects: the member map, the element type and the
// bounds seen so far.
struct set_builder {
  std::uint8_t members[set_constant_bytes] = {};
  tdef* element_def = nullptr;
  std::int64_t low = 0;
  std::int64_t high = 0;

  // One constant member; a value outside 0..255 or one already present is
  // reported, and its low eight bits still enter the map.  In the ISO modes
  // a member may be denoted more than once: the set is the union.
  void add_set_element_value(std::int64_t v) {
    if (v < 0 || v > highest_member) emit_message(parser_e_range_check_error_set);
    if (v > high) high = v;
    if (v < low) low = v;
    const auto bit = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) & 0xff);
    if (v >= 0 && v <= highest_member && (members[bit / 8] & (1u << (bit % 8))) != 0 &&
        !current_settings.mode_switches.contains(m_iso) && !current_settings.mode_switches.contains(m_extpas))
      emit_message(parser_e_range_check_error_set);
    members[bit / 8] = static_cast<std::uint8_t>(members[bit / 8] | (1u << (bit % 8)));
  }

  // Every member from lo to hi.  Only the part inside 0..255 can be members;
  // a part outside is reported once (a range may span far more values than
  // a set can hold, so it is not walked value by value).
  void add_set_range(std::int64_t lo, std::int64_t hi) {
    if (hi < lo) return;
    if (lo < 0 || hi > highest_member) {
      emit_message(parser_e_range_check_error_set);
      if (hi > high) high = hi;
      if (lo < low) low = lo;
    }
    const std::int64_t from = lo < 0 ? 0 : lo;
    const std::int64_t to = hi > highest_member ? highest_member : hi;
    for (std::int64_t v = from; v <= to; ++v) add_set_element_value(v);
  }

  void clamp_bounds() {
    if (high > highest_member) high = highest_member;
    if (low < 0) low = 0;
  }

  // The bounds a set of values of def needs; constant enumeration values
  // (clamp) keep the bounds within what a set can hold.
  void widen_set_bounds_for_type(tdef* def, bool clamp) {
    if (def->def_kind == orddef) {
      auto* ord = static_cast<torddef*>(def);
      const std::int64_t def_low = constexprint_value(ord->low);
      const std::int64_t def_high = constexprint_value(ord->high);
      if (def_high < high && def_low > low) return;
      if (ord->ord_kind == uchar) {
        high = highest_member;
        low = 0;
        if (element_def == nullptr) element_def = def;
        return;
      }
      if (def_high >= high) high = def_high;
      if (def_low <= low) low = def_low;
      if (element_def == nullptr) element_def = high <= highest_member && def_low >= 0 ? def : byte_type;
      clamp_bounds();
    } else if (def->def_kind == enumdef) {
      auto* en = static_cast<tenumdef*>(def);
      if (en->max_value < high && en->min_value > low) return;
      if (element_def == nullptr) element_def = def;
      if (en->max_value >= high) high = en->max_value;
      if (en->min_value <= low) low = en->min_value;
      if (clamp) clamp_bounds();
    }
  }

  // An ordinal bound as a signed value; an unsigned one beyond the signed
  // range counts as far above any member.
  static std::int64_t constexprint_value(const Tconstexprint& v) {
    if (!v.is_signed && v.uvalue > static_cast<std::uint64_t>(INT64_MAX)) return INT64_MAX;
    return v.svalue;
  }
};

std::int64_t ordinal_value(const tnode* node) {
  return set_builder::constexprint_value(static_cast<const tordconstnode*>(node)->value);
}

// A two-byte character bound becomes a one-byte character; one that does
// not fold to a constant cannot.
void narrow_widechar_bound(tnode*& bound) {
  if (!is_widechar_type(bound->resultdef)) return;
  wrap_in_type_conversion(bound, char_type);
  if (bound->nodetype != ordconstn) report_incompatible_types(widechar_type, char_type);
}

void free_node(tnode*& node) {
  delete node;
  node = nullptr;
}

// A string element adds each character of a constant; the element type
// must already be the character type for that.
void add_string_elements(set_builder& set, tnode*& lower, tnode*& upper) {
  if (lower->nodetype == stringconstn) {
    auto* text = static_cast<tstringconstnode*>(lower);
    if (set.element_def != nullptr && is_char_type(set.element_def) && !text->is_wide()) {
      for (std::int32_t i = 0; i < text->len; ++i)
        set.add_set_element_value(static_cast<std::uint8_t>(text->as_text()[i]));
    } else {
      emit_message_guarded(type_e_type_conflict_between_set);
    }
  } else {
    emit_message(parser_e_illegal_expression);
  }
  if (set.element_def == nullptr) set.element_def = char_type;
  free_node(lower);
  free_node(upper);
}

// A single ordinal element: a constant becomes a member, another value a
// set element node of the set's element type (returned).
tnode* single_ordinal_element(set_builder& set, tnode*& lower) {
  tnode* element = nullptr;
  tdef* target = set.element_def != nullptr ? set.element_def : byte_type;
  if (lower->nodetype == ordconstn) {
    if (!is_integer_type(lower->resultdef)) set.widen_set_bounds_for_type(lower->resultdef, true);
    target = set.element_def != nullptr ? set.element_def : byte_type;
    const std::int64_t value = ordinal_value(lower);
    wrap_in_type_conversion(lower, target);
    set.add_set_element_value(value);
    free_node(lower);
  } else {
    set.widen_set_bounds_for_type(lower->resultdef, false);
    target = set.element_def != nullptr ? set.element_def : byte_type;
    wrap_in_type_conversion(lower, target);
    element = setelementnode_class->create_set_element(lower, nullptr);
    lower = nullptr;
  }
  return element;
}

// A range of ordinal elements: constant bounds add their members, others
// become a set element node (returned); bounds of another type than the
// element type are a conflict.
tnode* ordinal_range_element(set_builder& set, tnode*& lower, tnode*& upper) {
  tnode* element = nullptr;
  current_file_position = upper->pos;
  narrow_widechar_bound(upper);
  current_file_position = lower->pos;
  tdef* upper_def = upper->resultdef;
  if (set.element_def == nullptr || types_are_equal(set.element_def, upper_def)) {
    if (lower->nodetype == ordconstn && upper->nodetype == ordconstn) {
      const std::int64_t lo = ordinal_value(lower);
      const std::int64_t hi = ordinal_value(upper);
      if (is_integer_type(upper_def)) {
        wrap_in_type_conversion(lower, byte_type);
        wrap_in_type_conversion(upper, byte_type);
      } else {
        set.element_def = upper_def;
      }
      if (hi < lo) emit_message_at_guarded(lower->pos, type_w_first_value_set_constructur);
      set.add_set_range(lo, hi);
      free_node(lower);
      free_node(upper);
    } else {
      set.widen_set_bounds_for_type(lower->resultdef, false);
      wrap_in_type_conversion(lower, set.element_def != nullptr ? set.element_def : byte_type);
      set.widen_set_bounds_for_type(upper->resultdef, false);
      wrap_in_type_conversion(upper, set.element_def != nullptr ? set.element_def : byte_type);
      element = setelementnode_class->create_set_element(lower, upper);
      lower = nullptr;
      upper = nullptr;
    }
  } else {
    emit_message_at_guarded(upper->pos, type_e_type_conflict_between_set);
    free_node(lower);
    free_node(upper);
  }
  return element;
}

}  // namespace

tnode* array_constructor_to_set(tarrayconstructornode* node, bool free_constructor) {
  if (node == nullptr || node->nodetype != arrayconstructorn) report_internal_error(200205105);

  set_builder set;
  tsetconstnode* constant = setconstnode_class->create_set_constant(nullptr, nullptr);
  tnode* result = constant;

  const bool node_was_empty = node->left == nullptr;
  if (node_was_empty) {
    if (free_constructor) delete node;
  } else {
    set.low = INT64_MAX;
    set.high = 0;
    tarrayconstructornode* list = node;
    while (list != nullptr) {
      tnode* lower;
      tnode* upper = nullptr;
      if (list->left == nullptr) {
        // Only the first node of a list may be empty, and then it is alone.
        report_internal_error(2026122726);
      }
      if (list->left->nodetype == arrayconstructorrangen) {
        auto* range = static_cast<tarrayconstructorrangenode*>(list->left);
        lower = range->left;
        upper = range->right;
        range->left = nullptr;
        range->right = nullptr;
        if (free_constructor) free_node(list->left);
      } else {
        lower = list->left;
        list->left = nullptr;
      }
      auto* next = static_cast<tarrayconstructornode*>(list->right);
      if (free_constructor) {
        list->right = nullptr;
        delete list;
      }
      list = next;

      check_types_in_place(lower);
      record_variable_access(lower, vs_read, tvarstateflags{vsf_must_be_valid});
      if (upper != nullptr) {
        check_types_in_place(upper);
        record_variable_access(upper, vs_read, tvarstateflags{vsf_must_be_valid});
      }
      if (error_already_reported) {
        delete lower;
        delete upper;
        if (free_constructor) delete list;
        break;
      }

      const tfileposinfo saved_position = current_file_position;
      current_file_position = lower->pos;
      tnode* element = nullptr;
      tdef* lower_def = lower->resultdef;

      if (lower->nodetype == stringconstn || lower_def->def_kind == stringdef) {
        add_string_elements(set, lower, upper);
      } else if (lower_def->def_kind == orddef || lower_def->def_kind == enumdef) {
        narrow_widechar_bound(lower);
        element = upper == nullptr ? single_ordinal_element(set, lower) : ordinal_range_element(set, lower, upper);
      } else {
        emit_message_guarded(type_e_ordinal_expression_expected);
        free_node(lower);
        free_node(upper);
      }
      current_file_position = saved_position;

      if (element != nullptr) {
        if (addnode_class == nullptr) report_internal_error(2026122725);
        result = addnode_class->create_binary_operator(addn, result, element);
      }
    }
  }

  // The empty constructor is the empty set, of no element type, which every
  // set type takes; a constructor whose elements fixed no type is of Byte.
  if (set.element_def == nullptr && !node_was_empty) set.element_def = byte_type;
  // Nothing collected leaves the bounds as they started; the type also
  // never describes members the map cannot hold (those were reported).
  if (set.low > set.high) set.low = set.high;
  set.clamp_bounds();
  if (set.low > set.high) set.low = set.high;
  auto* def =
      csetdef->construct(set.element_def, static_cast<asizeint>(set.low), static_cast<asizeint>(set.high), true);
  constant->value_set = new std::uint8_t[set_constant_bytes];
  std::memcpy(constant->value_set, set.members, set_constant_bytes);
  constant->typedef_ = def;
  constant->resultdef = def;
  check_types_in_place(result);
  return result;
}

void convert_array_constructor_to_set(tnode*& slot) {
  slot = array_constructor_to_set(static_cast<tarrayconstructornode*>(slot), true);
}

bool array_constructor_fits_set(tarrayconstructornode* node) {
  if (node == nullptr) report_internal_error(2015050401);
  if (node->left == nullptr) {
    if (node->right != nullptr) report_internal_error(2015050103);
    return true;
  }
  // One bound: an ordinal or enumeration value (a two-byte character only
  // as a constant that a one-byte set can hold), or a string constant.
  auto bound_fits = [](const tnode* bound) {
    if (bound == nullptr) return true;
    if (bound->nodetype == stringconstn) return true;
    tdef* def = bound->resultdef;
    if (def == nullptr) return false;
    if (def->def_kind == enumdef) return true;
    if (def->def_kind != orddef) return false;
    if (!is_widechar_type(def)) return true;
    return bound->nodetype == ordconstn && ordinal_value(bound) >= 0 && ordinal_value(bound) <= highest_member;
  };
  for (tarrayconstructornode* hp = node; hp != nullptr; hp = static_cast<tarrayconstructornode*>(hp->right)) {
    const tnode* element = hp->left;
    if (element == nullptr) return false;
    if (element->nodetype == arrayconstructorrangen) {
      const auto* range = static_cast<const tarrayconstructorrangenode*>(element);
      if (!bound_fits(range->left) || !bound_fits(range->right)) return false;
    } else if (!bound_fits(element)) {
      return false;
    }
  }
  return true;
}

}  // namespace qxc
