// The rating of parameter lists and of routines against routine variables,
// and whether one type derives from another.
#include "codegen/parabase.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symhelpers.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The cast is unchecked, so the list may hold nothing but parameter symbols. The list must not be
// nil here; callers stay below parameter_count, which is zero for a nil list.
tparavarsym* parameter_of(tparalist* list, std::int32_t i) { return static_cast<tparavarsym*>(list->item_at(i)); }

std::int32_t parameter_count(tparalist* list) { return list != nullptr ? list->item_count() : 0; }

// Moves i past the parameters the comparison does not look at.
void skip_parameters(tparalist* list, std::int32_t& i, tcompare_paras_options options) {
  // Both indices of rate_parameter_lists go through here before the first pair and again after
  // each one, so a skipped parameter may stand anywhere in its list, not only at the front.
  const std::int32_t n = parameter_count(list);
  if (options.contains(cpo_ignorehidden))
    while (i < n && parameter_of(list, i)->var_options.contains(vo_is_hidden_para)) ++i;
  // Steps over one parameter at most, and only where the walk stands on it. If hidden parameters
  // are not ignored, a frame pointer behind another hidden one is skipped when the walk gets
  // there.
  if (options.contains(cpo_ignoreframepointer) && i < n && parameter_of(list, i)->var_options.contains(vo_is_parentfp))
    ++i;
}

bool is_unique_type(tdef* def) { return def->options.contains(df_unique); }

// Rates by type alone: there is no expression node, so nothingn is passed, and both the conversion
// kind and any operator found are dropped. The strict option keeps generic parameter types from
// matching everything, which leaves their pairing to generic_parameters_correspond.
tequaltype rate_pair(tdef* a, tdef* b) {
  tconverttype conversion = tc_not_possible;
  tprocdef* unused = nullptr;
  return rate_type_conversion_full(a, b, nothingn, conversion, unused,
                                   {cdo_check_operator, cdo_allow_variant, cdo_parameter, cdo_strict_undefined_check});
}

// Value and const parameters are both absent here, which is what lets cp_value_equal_const treat
// the two as interchangeable.
bool by_reference_spez(tvarspez spez) { return spez == vs_var || spez == vs_out || spez == vs_constref; }

bool is_register_like(tdef* def) {
  switch (def->def_kind) {
    case pointerdef:
    case orddef:
    case enumdef:
    case procvardef:
    case classrefdef: return true;
    case objectdef: {
      const tobjecttyp kind = static_cast<tobjectdef*>(def)->object_kind;
      return kind == odt_class || kind == odt_interfacecom || kind == odt_interfacecorba || kind == odt_objcclass ||
             kind == odt_objcprotocol;
    }
    default:
      // Sets count only at 1, 2 or 4 bytes. Wide strings are not in this group;
      // univ_types_incompatible compares them with a test of their own.
      return is_dynamic_array_type(def) || is_small_set_type(def) || is_ansistring_type(def) ||
             is_unicodestring_type(def);
  }
}

// Parameters of a routine at unit or program level sit at level 2, so a table at level 3 belongs
// to a routine declared inside another. Without a parameter table the answer is false.
bool is_nested_level(tabstractprocdef* def) { return def->parameter_table != nullptr && def->parameter_table->level > 2; }

bool is_method(tabstractprocdef* def) {
  return def->needs_self_reference() && !def->routine_options.contains(po_staticmethod);
}

// A routine without a result type returns void.
bool results_equal(tdef* a, tdef* b) {
  // Also covers two nil results, so at most one side is nil in the tests that follow.
  if (a == b) return true;
  if (a == nullptr) return is_void_type(b);
  if (b == nullptr) return is_void_type(a);
  return types_are_equal(a, b);
}

}  // namespace

// Pairs the lists through two separate indices, because skipping may advance one list further than
// the other, and keeps the lowest rating seen. Pairs rated te_exact, te_equal and te_exact give
// te_equal; two empty lists give te_exact. The order of the lists matters: the univ flag is read
// from list2 only, and the default value test is one-sided.
tequaltype rate_parameter_lists(tparalist* list1, tparalist* list2, tcompare_paras_type compare,
                                tcompare_paras_options options) {
  tequaltype running = te_exact;
  const std::int32_t n1 = parameter_count(list1);
  const std::int32_t n2 = parameter_count(list2);
  std::int32_t i = 0;
  std::int32_t j = 0;
  skip_parameters(list1, i, options);
  skip_parameters(list2, j, options);
  const bool ignore_spez = options.contains(cpo_ignorevarspez);
  while (i < n1 && j < n2) {
    tparavarsym* p1 = parameter_of(list1, i);
    tparavarsym* p2 = parameter_of(list2, j);
    tdef* t1 = p1->var_def;
    tdef* t2 = p2->var_def;
    // Returns at once rather than marking the pair incompatible, so neither a univ parameter nor a
    // generic correspondence can rescue a unique type that differs.
    if ((is_unique_type(t1) || is_unique_type(t2)) && t1 != t2) return te_incompatible;
    tequaltype pair = te_incompatible;
    const bool hidden1 = p1->var_options.contains(vo_is_hidden_para);
    const bool hidden2 = p2->var_options.contains(vo_is_hidden_para);
    if (hidden1 || hidden2) {
      if (hidden1 != hidden2) return te_incompatible;
      const bool self_or_vmt = p1->var_options.contains(vo_is_self) || p1->var_options.contains(vo_is_vmt) ||
                               p2->var_options.contains(vo_is_self) || p2->var_options.contains(vo_is_vmt);
      // The types of self and vmt parameters are left out of the comparison: two methods of
      // unrelated classes still agree here, as long as both parameters play the same role.
      if (self_or_vmt) {
        const bool same = p1->var_options.contains(vo_is_self) == p2->var_options.contains(vo_is_self) &&
                          p1->var_options.contains(vo_is_vmt) == p2->var_options.contains(vo_is_vmt);
        pair = same ? te_exact : te_incompatible;
      } else {
        if (!ignore_spez && p1->var_spez != p2->var_spez) return te_incompatible;
        pair = rate_pair(t1, t2);
      }
    } else {
      switch (compare) {
        case cp_none_: pair = rate_pair(t1, t2); break;
        case cp_value_equal_const:
          // Differing passing kinds matter only if one of them is by reference: var against const
          // fails, while value against const goes on to the type rating.
          if (!ignore_spez && p1->var_spez != p2->var_spez &&
              (by_reference_spez(p1->var_spez) || by_reference_spez(p2->var_spez)))
            return te_incompatible;
          pair = rate_pair(t1, t2);
          break;
        case cp_all:
          if (!ignore_spez && p1->var_spez != p2->var_spez) return te_incompatible;
          if (p1->univ_para != p2->univ_para) return te_incompatible;
          pair = rate_pair(t1, t2);
          break;
        case cp_procvar:
          if (!ignore_spez && p1->var_spez != p2->var_spez) return te_incompatible;
          pair = rate_pair(t1, t2);
          // A convertible type is not enough for a routine variable: a pair rated te_convert_l1
          // drops to te_incompatible here. The univ rule below can still lift it to te_convert_l5.
          if (pair < te_equal) pair = te_incompatible;
          break;
      }
    }
    if (pair == te_incompatible) {
      // The types need only agree in size, and t1 must have a size known at compile time, which
      // rules out open arrays, void and untyped parameters.
      if (!options.contains(cpo_ignoreuniv) && p2->univ_para && has_compile_time_size(t1) &&
          t1->byte_size() == t2->byte_size()) {
        // The warning does not change the outcome: the coercion is accepted either way.
        if (compare == cp_procvar && options.contains(cpo_warn_incompatible_univ) && univ_types_incompatible(t1, t2))
          emit_message2(type_w_coerced_univ_parameter_type, t1->type_name_with_owner().view(),
                        t2->type_name_with_owner().view());
        pair = te_convert_l5;
      } else if (options.contains(cpo_generic) && generic_parameters_correspond(t1, t2, p1->owner, p2->owner)) {
        pair = te_exact;
      } else {
        return te_incompatible;
      }
    }
    // Raises te_equal to te_exact where separate generic declarations necessarily produce separate
    // definitions: open arrays whose element types are corresponding generic parameters, and pairs
    // of specializations.
    if (options.contains(cpo_generic) && pair == te_equal) {
      const bool open_correspond =
          is_open_array_type(t1) && is_open_array_type(t2) &&
          generic_parameters_correspond(static_cast<tarraydef*>(t1)->element_def,
                                        static_cast<tarraydef*>(t2)->element_def, p1->owner, p2->owner);
      if (open_correspond || (t1->options.contains(df_specialization) && t2->options.contains(df_specialization)))
        pair = te_exact;
    }
    // These parameter types have no name that two declarations could share, so writing the same
    // header twice yields two equal definitions. With this option such a pair still counts as
    // exact.
    if (options.contains(cpo_openequalisexact) && pair == te_equal &&
        (is_array_of_const_type(t1) || is_open_shortstring_type(t1) ||
         (t1->def_kind == procvardef && t1->type_sym == nullptr)))
      pair = te_exact;
    if (pair < running) running = pair;
    // A default value that only list1 has is accepted; one that only list2 has is not. If both
    // have one, the constants must be equal.
    if (options.contains(cpo_comparedefaultvalue)) {
      auto* d1 = static_cast<tconstsym*>(p1->default_const);
      auto* d2 = static_cast<tconstsym*>(p2->default_const);
      if (d1 != nullptr && d2 != nullptr && !const_symbols_equal(d1, d2, true)) return te_incompatible;
      if (d1 == nullptr && d2 != nullptr) return te_incompatible;
    }
    // Code page 65535 marks a raw byte string. If exactly one side has it, a rating of te_equal or
    // te_exact drops to te_convert_l1; two raw strings, or two other differing pages, are left as
    // rated. Helper routines of the compiler and run-time library are exempt.
    if (!options.contains(cpo_compilerproc) && !options.contains(cpo_rtlproc) && is_ansistring_type(t1) &&
        is_ansistring_type(t2)) {
      const std::uint16_t c1 = static_cast<tstringdef*>(t1)->code_page;
      const std::uint16_t c2 = static_cast<tstringdef*>(t2)->code_page;
      if (c1 != c2 && (c1 == 65535 || c2 == 65535) && te_convert_l1 < running) running = te_convert_l1;
    }
    ++i;
    ++j;
    skip_parameters(list1, i, options);
    skip_parameters(list2, j, options);
  }
  if (i >= n1 && j >= n2) return running;
  if (options.contains(cpo_allowdefaults)) {
    // The loop ended because one list ran out, so only the other has parameters left. Looking at
    // the first of them is enough, since in Pascal every parameter after one with a default value
    // needs a default too.
    tparavarsym* rest = i < n1 ? parameter_of(list1, i) : parameter_of(list2, j);
    if (rest->default_const != nullptr) return running;
  }
  return te_incompatible;
}

bool univ_types_incompatible(tdef* a, tdef* b) {
  switch (a->def_kind) {
    case arraydef:
    case recorddef:
    case filedef:
    case floatdef:
    case variantdef:
      // These kinds go only with their own kind. The switch looks at a alone; an ordinal a against
      // a float b of the same size is caught by the register test below.
      if (b->def_kind != a->def_kind) return true;
      break;
    default: break;
  }
  // Pointers and ANSI strings are both register-like, so such a pair passes this and the remaining
  // tests and counts as compatible.
  if (is_register_like(a) != is_register_like(b)) return true;
  if (is_shortstring_type(a) != is_shortstring_type(b)) return true;
  if (is_widestring_type(a) != is_widestring_type(b)) return true;
  return is_old_object_type(a) != is_old_object_type(b);
}

bool generic_parameters_correspond(tdef* a, tdef* b, TSymtable* t1, TSymtable* t2) {
  if (a == nullptr || b == nullptr || a->type_sym == nullptr || b->type_sym == nullptr) return false;
  if (!a->type_sym->options.contains(sp_generic_para) || !b->type_sym->options.contains(sp_generic_para))
    return false;
  if (a->type_sym->owner != t1 || b->type_sym->owner != t2) return false;
  // The roles differ: b must be unconstrained, while a may carry a constraint. Swapping the
  // arguments can therefore change the answer.
  if (b->def_kind != undefineddef || b->options.contains(df_genconstraint)) return false;
  return a->def_kind == undefineddef || a->options.contains(df_genconstraint);
}

// Takes the routine or variable being assigned as d1 and the variable type as d2. The checks on
// the kind of routine come first and are skipped for blocks; options, result and parameters are
// compared for both.
tequaltype rate_routine_against_procvar(tabstractprocdef* d1, tabstractprocdef* d2, bool warn) {
  if (d1 == nullptr || d2 == nullptr) return te_incompatible;
  const bool block = is_block_type(d2);
  const bool nested1 = is_nested_level(d1);
  const bool nested2 = is_nested_level(d2);
  if (!block) {
    if (is_method(d1) != is_method(d2)) return te_incompatible;
    // The one mismatch let through is a routine that is not nested going into a nested routine
    // variable; it ends up as te_convert_l1 at best.
    if (d1->is_plain_address() != d2->is_plain_address() && (nested1 || !nested2)) return te_incompatible;
    // A routine itself may be less nested than the variable, but a routine variable must match the
    // nesting of the target exactly.
    if (d1->def_kind == procdef) {
      if (nested1 && (!d1->routine_options.contains(po_delphi_nested_cc) || !nested2)) return te_incompatible;
    } else if (nested1 != nested2) {
      return te_incompatible;
    }
    if (d1->calling_convention != d2->calling_convention) return te_incompatible;
  }
  tprocoptions compared{po_interrupt, po_iocheck, po_varargs, po_far};
  // Whether a method is static is compared only if both sides take a self reference; otherwise a
  // difference in that option is ignored.
  if (d1->needs_self_reference() && d2->needs_self_reference()) compared.include(po_staticmethod);
  if (current_settings.mode_switches.contains(m_delphi)) compared.exclude(po_varargs);
  if ((d1->routine_options * compared) != (d2->routine_options * compared)) return te_incompatible;
  if (!results_equal(d1->result_def, d2->result_def)) return te_incompatible;
  tcompare_paras_options options{cpo_ignoreframepointer};
  if (block) options.include(cpo_ignorehidden);
  if (warn) options.include(cpo_warn_incompatible_univ);
  tequaltype r = rate_parameter_lists(d1->parameters, d2->parameters, cp_procvar, options);
  // A routine and a routine variable never rate better than te_equal. The next test relies on
  // this: it lowers only te_equal, so te_exact has to be turned into it first.
  if (r == te_exact) r = te_equal;
  if (r == te_equal && (d1->routine_options.contains(po_is_block) != d2->routine_options.contains(po_is_block) ||
                        nested1 != nested2))
    r = te_convert_l1;
  return r;
}

namespace {

bool same_text(const pshortstring& a, const pshortstring& b) {
  if (a.is_nil() || b.is_nil()) return a.is_nil() == b.is_nil();
  return a.view() == b.view();
}

// Whether a protocol or Java interface is the ancestor or extends it
// through the interfaces it lists, at any depth.
bool protocol_extends(tobjectdef* protocol, tobjectdef* ancestor) {
  // Interfaces are matched by identity here, not by types_are_equal. The recursion ends only
  // because interface lists contain no cycles.
  if (protocol == ancestor) return true;
  if (protocol->implemented_interfaces == nullptr) return false;
  for (std::int32_t i = 0; i < protocol->implemented_interfaces->item_count(); ++i) {
    auto* entry = static_cast<TImplementedInterface*>(protocol->implemented_interfaces->item_at(i));
    if (entry->interface_def != nullptr && protocol_extends(entry->interface_def, ancestor)) return true;
  }
  return false;
}

// A formally declared and a full declaration of one foreign class: the
// same kind and name, at least one of them formal; Java classes must also
// come from the same package.
bool same_foreign_class(tobjectdef* a, tobjectdef* b) {
  if (a->object_kind != b->object_kind) return false;
  const bool objc = a->object_kind == odt_objcclass || a->object_kind == odt_objcprotocol;
  const bool java = a->object_kind == odt_javaclass || a->object_kind == odt_interfacejava;
  if (!objc && !java) return false;
  if (!a->object_options.contains(oo_is_formal) && !b->object_options.contains(oo_is_formal)) return false;
  if (a->record_name.is_nil() || b->record_name.is_nil() || a->record_name.view() != b->record_name.view())
    return false;
  return objc || same_text(a->package_path, b->package_path);
}

bool object_derives_from(tobjectdef* object, tdef* ancestor) {
  // Both sides are resolved before the identity test, so that a formal declaration and the full
  // class it stands for compare as one.
  object = resolve_formal_class(object, false);
  ancestor = resolve_if_formal_class(ancestor, false);
  if (object == ancestor) return true;
  const bool objc = object->object_kind == odt_objcclass || object->object_kind == odt_objcprotocol;
  if (objc && objc_id_type != nullptr && ancestor == objc_id_type) return true;
  if (ancestor == nullptr || ancestor->def_kind != objectdef) return false;
  auto* target = static_cast<tobjectdef*>(ancestor);
  // For these two kinds the interface list alone decides; the parent chain below is not followed.
  if (object->object_kind == odt_objcprotocol || object->object_kind == odt_interfacejava)
    return protocol_extends(object, target);
  if (same_foreign_class(object, target)) return true;
  for (tobjectdef* a = object->parent; a != nullptr; a = a->parent)
    if (types_are_equal(a, ancestor)) return true;
  return false;
}

}  // namespace

bool type_derives_from(tdef* def, tdef* ancestor) {
  if (def == nullptr) report_internal_error(2013102303);
  switch (def->def_kind) {
    case objectdef:
      return object_derives_from(static_cast<tobjectdef*>(def), ancestor);
    case recorddef: {
      // Records are instances of the base record class on the Java targets.
      if (!is_java_vm_target() || ancestor == nullptr) return false;
      ancestor = resolve_if_formal_class(ancestor, false);
      return ancestor == java_jlobject_type || ancestor == java_base_record_type;
    }
    case stringdef: {
      if (!is_java_vm_target() || ancestor == nullptr) return false;
      // Short strings match none of the string tests, so they derive from nothing even on the Java
      // targets.
      if (ancestor == java_jlobject_type) return is_wide_or_unicode_string_type(def) || is_ansistring_type(def);
      if (is_wide_or_unicode_string_type(def)) return ancestor == java_jlstring_type;
      return is_ansistring_type(def) && ancestor == java_ansistring_class_type;
    }
    default: return false;
  }
}

bool is_java_vm_target() {
  return target_system.system == system_jvm_java32 || target_system.system == system_jvm_android32;
}

// The ancestor comes first and the descendant second, the reverse of type_derives_from, hence the
// swapped call.
bool type_equal_or_derived(tdef* a, tdef* b) {
  if (types_are_equal(a, b)) return true;
  return a != nullptr && b != nullptr && is_reference_kind_object_type(a) && is_reference_kind_object_type(b) &&
         type_derives_from(b, a);
}

TImplementedInterface* implemented_interface_entry_for(tobjectdef* class_def, tobjectdef* interface_def) {
  if (class_def == nullptr) report_internal_error(2013102301);
  if (interface_def == nullptr) report_internal_error(2013102302);
  TKZObjectList* entries = class_def->implemented_interfaces;
  if (entries == nullptr) return nullptr;
  for (std::int32_t i = 0; i < entries->item_count(); ++i) {
    auto* entry = static_cast<TImplementedInterface*>(entries->item_at(i));
    // Compares with types_are_equal rather than by pointer, and the first matching entry wins. A
    // class without an interface list returns nil above.
    if (types_are_equal(entry->interface_def, interface_def)) return entry;
  }
  return nullptr;
}

}  // namespace qxc
