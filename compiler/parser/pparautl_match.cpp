// Forward and overload matching: a freshly read routine definition is the
// later declaration of an earlier one, a new overload, or an error.
#include "parser/pparautl.h"

#include <string>

#include "codegen/aasmbase.h"
#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symhelpers.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

bool pparautl_match_mode(tmodeswitch m) { return current_settings.mode_switches.contains(m); }

// The short implementation heading: no parameters at all and a void result
// (or a constructor).
bool pparautl_match_is_bare(tprocdef* def) {
  // The count includes hidden symbols, so a heading whose self or hidden result is already in the
  // table is not bare.
  return def->parameter_table->symbols->item_count() == 0 &&
         (is_void_type(def->result_def) || def->routine_kind == potype_constructor);
}

// Inside its own declaration a generic named with other arguments stands
// for itself (its tokens are not recorded yet); the method's implementation
// heading, read later, names the specialisation of those arguments.
bool pparautl_match_generic_stand_in(tdef* declared, tdef* implemented) {
  // The test runs one way: the declared type must be the open generic and the implemented one its
  // specialisation. Swapping the arguments changes the answer, so callers pass the earlier
  // declaration first.
  if (declared == nullptr || implemented == nullptr || !declared->options.contains(df_generic) ||
      declared->options.contains(df_specialization) || !implemented->options.contains(df_specialization))
    return false;
  return static_cast<tstoreddef*>(implemented)->generic_def == declared;
}

bool pparautl_match_results_exact(tprocdef* a, tprocdef* b) {
  return rate_implicit_conversion(a->result_def, b->result_def, nothingn) == te_exact ||
         pparautl_match_generic_stand_in(a->result_def, b->result_def);
}

// The options that must agree between two declarations of one routine.
tprocoptions pparautl_match_option_mask() {
  // Kept apart from the parameter comparison: a difference in one of these is reported, but does
  // not stop the two declarations from being merged.
  tprocoptions mask{po_classmethod, po_methodpointer};
  if (pparautl_match_mode(m_kzr)) {
    mask.include(po_interrupt);
    mask.include(po_varargs);
  }
  return mask;
}

void pparautl_match_register_aliases(tprocdef* def) {
  // Without an active module there is no symbol list to extend, so nothing is done.
  if (active_module == nullptr) return;
  for (auto* item = static_cast<TCmdStrListItem*>(def->alias_names->first); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next))
    active_module->add_defined_asm_symbol_name(shortstring(item->str), AB_GLOBAL, AT_FUNCTION);
}

// The first pair of parameters whose names differ: 03030.
void pparautl_match_check_names(tprocdef* earlier, tprocdef* later) {
  // Both tables are walked in step, counting just parameters, and the walk ends with the shorter
  // one. For (A, B) against (A, C) the second pair gives one message with B and C, and later pairs
  // are not looked at. Names compare by lookup name but are shown as written; a pair with an
  // implicitly renamed symbol is skipped.
  TKZHashObjectList* a = earlier->parameter_table->symbols;
  TKZHashObjectList* b = later->parameter_table->symbols;
  std::int32_t i = 0;
  std::int32_t j = 0;
  for (;;) {
    while (i < a->item_count() && static_cast<tsym*>(a->item_at(i))->sym_kind != paravarsym) ++i;
    while (j < b->item_count() && static_cast<tsym*>(b->item_at(j))->sym_kind != paravarsym) ++j;
    if (i >= a->item_count() || j >= b->item_count()) return;
    auto* sa = static_cast<tsym*>(a->item_at(i));
    auto* sb = static_cast<tsym*>(b->item_at(j));
    if (!sa->options.contains(sp_implicitrename) && !sb->options.contains(sp_implicitrename) &&
        sa->lookup_name() != sb->lookup_name()) {
      emit_message3(parser_h_function_header_doesnt_match, later->routine_symbol->source_name().view(),
                    sa->source_name().view(), sb->source_name().view());
      return;
    }
    ++i;
    ++j;
  }
}

// The earlier declaration takes over what the later one adds.
void pparautl_match_merge(tprocdef* earlier, tprocdef* later) {
  // The earlier definition survives, so it takes the forward state of the later one: an
  // implementation clears it, a repeated forward leaves it set. Options are united, so a directive
  // given in either heading holds afterwards.
  earlier->set_forward_declared(later->is_forward_declared());
  earlier->set_matched_redeclaration(true);
  earlier->routine_options = earlier->routine_options + later->routine_options;
  if (earlier->routine_options.contains(po_kylixlocal) && earlier->owner != nullptr &&
      earlier->owner->table_kind == globalsymtable)
    emit_message_at(earlier->declaration_pos, type_e_cant_export_subroutine_marked);
  // Inserting the later aliases in front one at a time reverses them: later a, b and earlier c end
  // up as b, a, c.
  if (earlier->intrinsic_number == 65535) earlier->intrinsic_number = later->intrinsic_number;
  // The later names go in front, one by one.
  for (auto* item = static_cast<TCmdStrListItem*>(later->alias_names->first); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next))
    earlier->alias_names->insert_string_first(item->str);
  // From here on messages about the routine, and its result symbol, point to the later heading.
  earlier->declaration_pos = later->declaration_pos;
  if (earlier->result_symbol != nullptr) earlier->result_symbol->file_pos = later->declaration_pos;
  // The texts are taken over just where the later heading has them, so a message or import name
  // given in the first declaration is not lost when the second leaves it out.
  if (later->deprecated_message) earlier->deprecated_message = pshortstring(later->deprecated_message.view());
  if (later->import_library) earlier->import_library = pshortstring(later->import_library.view());
  if (later->import_name) earlier->import_name = pshortstring(later->import_name.view());
  earlier->import_index = later->import_index;
  if (earlier->routine_options.contains(po_compilerproc) && earlier->routine_symbol != nullptr) {
    // The symbol gets a lowercase name with a leading '$', for example "$docopy" for DoCopy, and
    // the same name is entered as a global function symbol of the module.
    const shortstring name = shortstring("$") + lowercase_shortstring(earlier->routine_symbol->source_name());
    earlier->routine_symbol->change_name(name);
    if (active_module != nullptr) active_module->add_defined_asm_symbol_name(name, AB_GLOBAL, AT_FUNCTION);
  }
  // Comes after the alias lists were joined, so names from both declarations are registered.
  if (earlier->routine_options.contains(po_public)) pparautl_match_register_aliases(earlier);
}

// The later declaration of a forward one; true when it was merged (def is
// then the earlier one) or matched only by name (03029).
void pparautl_match_forward(tprocdef* earlier, tprocdef*& def) {
  // The new definition is kept in a local because the caller's reference is redirected to the
  // earlier one at the end.
  tprocdef* later = def;
  tprocsym* sym = later->routine_symbol;
  const bool delphi = pparautl_match_mode(m_delphi);
  const bool repeat = pparautl_match_mode(m_repeat_forward);
  bool conventions_differed = false;
  if (earlier->calling_convention != later->calling_convention) {
    conventions_differed = true;
    const bool e_explicit = earlier->routine_options.contains(po_hascallingconvention);
    const bool l_explicit = later->routine_options.contains(po_hascallingconvention);
    // In Delphi mode a directive may stand in one heading: if the later has none it takes the
    // earlier convention, otherwise the earlier one takes the later's. With stdcall written just
    // in the implementation, the declaration becomes stdcall. Two different explicit conventions,
    // or another mode, give an error, and the earlier one is used from there on.
    if (delphi && !(e_explicit && l_explicit)) {
      if (!l_explicit) later->calling_convention = earlier->calling_convention;
      else earlier->calling_convention = later->calling_convention;
    } else {
      emit_message_at(later->declaration_pos, parser_e_calling_convention_doesnt_match);
      sym->report_other_declarations(later);
      later->calling_convention = earlier->calling_convention;
    }
  }
  // The implementation need not repeat the static directive. Its heading was completed without it,
  // so a class method may hold a self parameter that a static one lacks; it is removed and the
  // list rebuilt before the parameters are compared.
  if (earlier->routine_options.contains(po_staticmethod) && !later->routine_options.contains(po_staticmethod)) {
    later->routine_options.include(po_staticmethod);
    if (later->routine_options.contains(po_classmethod)) {
      TSymEntry* self = later->parameter_table->find_plain(shortstring("self"));
      if (self != nullptr) later->parameter_table->remove_symbol(self);
      later->rebuild_parameter_list();
    }
  }
  bool full = false;
  // Three ways to agree: a bare heading is accepted without a comparison unless the mode demands
  // repeated headings, two generics compare by signature, and the rest need exact parameters and
  // results.
  if (!repeat && pparautl_match_is_bare(later)) {
    full = true;
  } else if (earlier->options.contains(df_generic) && later->options.contains(df_generic)) {
    full = generic_routine_signatures_match(earlier, later);
  } else {
    tcompare_paras_options options{cpo_comparedefaultvalue, cpo_openequalisexact, cpo_ignoreuniv};
    // Hidden parameters were made under the convention each heading had at the time, so after a
    // difference they may not correspond and are left out of the comparison.
    if (conventions_differed && !repeat) options.include(cpo_ignorehidden);
    full = rate_parameter_lists(earlier->parameters, later->parameters, cp_all, options) == te_exact &&
           pparautl_match_results_exact(earlier, later);
  }
  // Returns before anything is merged, so the earlier declaration stays forward and the reference
  // still names the new definition.
  if (!full) {
    emit_message1_at(later->declaration_pos, parser_e_function_header_doesnt_match,
                     earlier->describe_routine_short(false).view());
    sym->report_other_declarations(later);
    return;
  }
  // This error and those below do not end the matching: the two are still merged, so the routine
  // keeps one definition.
  if (earlier->is_forward_declared() && later->is_forward_declared())
    emit_message1_at(later->declaration_pos, parser_e_function_already_declared_public,
                     later->describe_routine_short(false).view());
  if (earlier->calling_convention == pocall_internproc) later->calling_convention = pocall_internproc;
  if (later->calling_convention == pocall_internproc) earlier->calling_convention = pocall_internproc;
  const tprocoptions mask = pparautl_match_option_mask();
  // An overload directive may be missing from the implementation, but it may not appear there for
  // the first time.
  if (!((earlier->routine_options * mask) == (later->routine_options * mask)) ||
      earlier->routine_kind != later->routine_kind ||
      (later->routine_options.contains(po_overload) && !earlier->routine_options.contains(po_overload))) {
    emit_message1_at(later->declaration_pos, parser_e_function_header_doesnt_match,
                     earlier->describe_routine_short(false).view());
    sym->report_other_declarations(later);
  }
  if (earlier->routine_options.contains(po_external)) emit_message(parser_e_procedure_already_declared_external);
  if (earlier->routine_options.contains(po_virtualmethod)) {
    // These directives cannot be added to a virtual method by its later heading. The intersection
    // holds just the offending ones, so the message names them.
    const tprocoptions not_addable{po_staticmethod, po_overridingmethod, po_interrupt, po_exports, po_inline};
    const tprocoptions added = later->routine_options * not_addable;
    if (!added.empty())
      emit_message2(parser_e_procedure_directive_cannot_used, "VIRTUAL", routine_option_text(added).view());
  }
  // A bare heading has no names to compare, so an empty table is passed over unless headings must
  // be repeated.
  if (repeat || later->parameter_table->symbols->item_count() > 0) pparautl_match_check_names(earlier, later);
  if (earlier->options.contains(df_generic) && later->options.contains(df_generic))
    check_generic_parameter_names_equal(earlier, later);
  // Has to follow the checks, because merging unites the options and overwrites the position that
  // they read. The later definition then leaves its table, and the caller goes on with the earlier
  // one.
  pparautl_match_merge(earlier, later);
  if (later->owner != nullptr) later->owner->drop_definition(later);
  def = earlier;
}

}  // namespace

bool generic_routine_signatures_match(tprocdef* earlier, tprocdef* later) {
  TKZHashObjectList* ge = earlier->generic_params;
  TKZHashObjectList* gl = later->generic_params;
  // A missing list counts as zero parameters, so a generic without parameters of its own passes
  // this part and is judged by parameters and result alone.
  const std::int32_t n = ge != nullptr ? ge->item_count() : 0;
  if (n != (gl != nullptr ? gl->item_count() : 0)) return false;
  for (std::int32_t i = 0; i < n; ++i) {
    // Type parameters in the later heading must be plain undefined types; one that carries a
    // constraint makes the match fail.
    auto* sym = static_cast<tsym*>(gl->item_at(i));
    if (sym->sym_kind != typesym) return false;
    tdef* t = static_cast<ttypesym*>(sym)->type_def;
    if (t == nullptr || t->def_kind != undefineddef || t->options.contains(df_genconstraint)) return false;
  }
  // The type parameters of two headings are different definitions, so a result that is one of them
  // is compared by position. Pick<T>(a: T): T and Pick<S>(a: S): S both hit index 0 and agree; if
  // one returns its first parameter and the other its second, index 0 already differs and the
  // match fails.
  bool results_generic = false;
  for (std::int32_t i = 0; i < n; ++i) {
    const bool e_is = static_cast<ttypesym*>(ge->item_at(i))->type_def == earlier->result_def;
    const bool l_is = static_cast<ttypesym*>(gl->item_at(i))->type_def == later->result_def;
    if (e_is != l_is) return false;
    if (e_is) {
      results_generic = true;
      break;
    }
  }
  if (rate_parameter_lists(earlier->parameters, later->parameters, cp_none_,
                           tcompare_paras_options{cpo_ignorehidden, cpo_openequalisexact, cpo_ignoreuniv, cpo_generic}) !=
      te_exact)
    return false;
  // The positions agreed above, and an exact type comparison would see two different definitions,
  // so it is skipped.
  if (results_generic) return true;
  if (earlier->result_def->options.contains(df_specialization) && later->result_def->options.contains(df_specialization))
    return types_are_equal(earlier->result_def, later->result_def);
  return pparautl_match_results_exact(earlier, later);
}

bool check_generic_parameter_names_equal(tprocdef* earlier, tprocdef* later) {
  TKZHashObjectList* ge = earlier->generic_params;
  TKZHashObjectList* gl = later->generic_params;
  const std::int32_t n = ge != nullptr ? ge->item_count() : 0;
  // Callers must have matched the counts before, since the lists are read pairwise; unequal counts
  // are an internal error.
  if (n != (gl != nullptr ? gl->item_count() : 0)) report_internal_error(2018090101);
  bool equal = true;
  for (std::int32_t i = 0; i < n; ++i) {
    auto* se = static_cast<tsym*>(ge->item_at(i));
    auto* sl = static_cast<tsym*>(gl->item_at(i));
    if (se->lookup_name() == sl->lookup_name()) continue;
    // Each differing pair gives two messages, one at the later name and one at the earlier. The
    // loop goes on, so further differences are reported too.
    emit_message1_at(sl->file_pos, sym_e_generic_type_parameter_does, sl->source_name().view());
    emit_message1_at(se->file_pos, sym_e_generic_type_parameter_declared, se->source_name().view());
    equal = false;
  }
  return equal;
}

// Walks the overloads until one settles the case. A forward match returns at once; errors leave
// the loop by break, after which the new definition is still appended and false returned, so later
// code finds it under its symbol.
bool add_routine_definition(tprocdef*& def) {
  tprocdef* later = def;
  tprocsym* sym = later->routine_symbol;
  if (sym == nullptr) report_internal_error(2026123001);
  if (sym->overloads == nullptr) sym->overloads = create<TKZObjectList>(false);
  const bool delphi_like = !pparautl_match_mode(m_kzr);
  const bool repeat = pparautl_match_mode(m_repeat_forward);
  const bool both_generic_possible = later->options.contains(df_generic);
  for (std::int32_t i = 0; i < sym->overloads->item_count(); ++i) {
    auto* earlier = static_cast<tprocdef*>(sym->overloads->item_at(i));
    // The definition is in the list already, so a second call for it changes nothing.
    if (earlier == later) return true;
    if (earlier->routine_symbol != sym) continue;
    const bool both_generic = both_generic_possible && earlier->options.contains(df_generic);
    bool candidates = false;
    // A bare implementation heading matches by name alone. That is ruled out when the earlier one
    // is marked overload, because the name would not say which overload is meant.
    if (!repeat && !later->is_forward_declared() && pparautl_match_is_bare(later) &&
        !earlier->routine_options.contains(po_overload))
      candidates = true;
    else if (both_generic && generic_routine_signatures_match(earlier, later))
      candidates = true;
    else if (rate_parameter_lists(earlier->parameters, later->parameters, cp_none_,
                                  tcompare_paras_options{cpo_ignorehidden, cpo_openequalisexact, cpo_ignoreuniv}) ==
                 te_exact &&
             pparautl_match_results_exact(earlier, later))
      candidates = true;
    if (candidates) {
      // The earlier one already has its implementation, so an equal heading is a duplicate; an
      // abstract method gets its own message, as it may not have a body.
      if (!earlier->is_forward_declared()) {
        if (earlier->routine_options.contains(po_abstractmethod)) {
          emit_message_at(later->declaration_pos, parser_e_abstract_methods_shouldnt_any);
        } else {
          emit_message_at(later->declaration_pos, parser_e_overloaded_functions_same_parameter);
          sym->report_other_declarations(later);
        }
        break;
      }
      // Returns true even if the full comparison inside fails, so callers must not take true as
      // proof of a merge.
      pparautl_match_forward(earlier, def);
      return true;
    }
    if (delphi_like) {
      const bool e_over = earlier->routine_options.contains(po_overload);
      const bool l_over = later->routine_options.contains(po_overload);
      // With overload on one side, an error is due when both are plain routines in the same
      // forward state and the earlier has not been matched yet. Two forward headings, one with
      // overload and one without, are reported; a forward heading and an implementation are not
      // compared this way.
      if (e_over || l_over) {
        if (!earlier->has_matched_redeclaration() && later->owner_struct == nullptr &&
            earlier->is_forward_declared() == later->is_forward_declared() && !(e_over && l_over)) {
          emit_message1_at(later->declaration_pos, parser_e_not_all_declarations_declared,
                           sym->source_name().view());
          break;
        }
      } else if (!earlier->is_forward_declared()) {
        if (pparautl_match_mode(m_tp7))
          emit_message_at(later->declaration_pos, parser_e_procedure_overloading_switched_off);
        else
          emit_message1_at(later->declaration_pos, parser_e_not_all_declarations_declared, sym->source_name().view());
        break;
      }
    }
  }
  // Checked after the loop because an implementation may leave out the result type: one that
  // matched its forward declaration has returned by now, so a function without a result here has
  // no declaration to take it from.
  if (later->routine_kind == potype_function && is_void_type(later->result_def))
    emit_message1_at(later->declaration_pos, parser_e_no_function_result_type, sym->source_name().view());
  sym->overloads->append(later);
  // A forward definition waits with its public names; pparautl_match_merge registers them once the
  // later declaration is merged.
  if (later->routine_options.contains(po_public) && !later->is_forward_declared()) pparautl_match_register_aliases(later);
  return false;
}

}  // namespace qxc
