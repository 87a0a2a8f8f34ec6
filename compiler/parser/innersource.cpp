// Routines and symbols the compiler builds for itself: completed signature
// copies, static fields, call-throughs of external routines and the body of
// the library entry routine.
#include "parser/innersource.h"

#include "driver/constint.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "parser/pparautl.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symbols/symtype.h"

namespace qxc {

void finish_copied_routine(tprocdef*& def, const shortstring& written_name, TSymtable* st,
                           tabstractrecorddef* owner) {
  if (owner != nullptr && owner->options.contains(df_generic)) def->options.include(df_generic);
  const bool class_kind = def->routine_kind == potype_class_constructor || def->routine_kind == potype_class_destructor;
  const shortstring key = class_kind ? lowercase_shortstring(written_name) : upcase_shortstring(written_name);
  tprocsym* sym = nullptr;
  if (TSymEntry* e = st->find_plain(key)) {
    if (static_cast<tsym*>(e)->sym_kind != procsym) report_internal_error(2011040601);
    sym = static_cast<tprocsym*>(e);
  } else {
    sym = tprocsymclass->construct(class_kind ? shortstring("$") + written_name : written_name);
    st->insert_symbol(sym, true);
  }
  def->routine_symbol = sym;
  def->owner_struct = owner;
  if (owner != nullptr) {
    symtable_stack->push_table(def->parameter_table);
    TKZHashObjectList* symbols = def->parameter_table->symbols;
    for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
      auto* s = static_cast<tsym*>(symbols->item_at(i));
      if (s->sym_kind != paravarsym) continue;
      auto* para = static_cast<tparavarsym*>(s);
      if (!para->var_options.contains(vo_is_self)) continue;
      const bool class_reference = para->var_def != nullptr && para->var_def->def_kind == classrefdef;
      para->assign_type(class_reference ? static_cast<tdef*>(create<tclassrefdef>(owner)) : owner);
    }
    if (def->routine_kind == potype_constructor) def->result_def = owner;
    symtable_stack->pop_table(def->parameter_table);
  }
  def->rebuild_parameter_list();
  add_routine_definition(def);
}

tstaticvarsym* make_field_static(TSymtable* st, tfieldvarsym* field) {
  field->options.include(sp_static);
  const shortstring name =
      lowercase_shortstring(qualified_structure_name(st, "_")) + shortstring("_") + field->lookup_name();
  tstaticvarsym* global = tstaticvarsymclass->construct(name, field->var_spez, field->var_def, field->var_options);
  global->options.include(sp_internal);
  TSymtable* home = st->owning_def != nullptr ? st->owning_def->owner : nullptr;
  if (home == nullptr) report_internal_error(2026123002);
  home->insert_symbol(global, true);
  auto* path = create<tpropaccesslist>();
  path->append_entry(sl_load, global);
  st->insert_symbol(tabsolutevarsym::construct_with_reference(shortstring("$") + name, field->var_def, path), true);
  return global;
}

void make_external_redirect(tprocdef* def, const shortstring& assembler_name) {
  auto* copy = static_cast<tprocdef*>(def->copy_signature_as(procdef, pc_bareproc, shortstring()));
  insert_result_parameter(copy);
  for (tprocoption o : {po_external, po_has_importdll, po_has_importname})
    if (def->routine_options.contains(o)) copy->routine_options.include(o);
  copy->import_name = std::move(def->import_name);
  copy->import_library = std::move(def->import_library);
  copy->import_index = def->import_index;
  def->import_index = 0;
  copy->assign_assembler_name(assembler_name);
  if (active_module == nullptr || active_module->localsymtable == nullptr) report_internal_error(2026123003);
  finish_copied_routine(copy, shortstring("__KZR_IMPL_EXTERNAL_REDIRECT_") + assembler_name,
                        active_module->localsymtable, nullptr);
  copy->set_forward_declared(false);
  def->set_generated_body_target(copy->routine_symbol);
  def->synthetic_kind = tsk_callthrough;
  def->routine_options.exclude(po_external);
  def->routine_options.exclude(po_has_importdll);
  def->routine_options.exclude(po_has_importname);
  def->set_forward_declared(true);
}

tnode* build_dll_entry_body(tprocdef* def) {
  static const tsystemset windows_like{system_i386_Win32,  system_x86_64_win64,  system_arm_wince,
                                       system_i386_wince,  system_i386_nativent, system_i8086_win16};
  if (!windows_like.contains(target_system.system)) return nothingnode_class->create_nothing();
  insert_result_local(def);
  if (def->result_symbol == nullptr) report_internal_error(2026123004);
  tnode* target = loadnode_class->create_load(def->result_symbol, def->local_table);
  tnode* one = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(1), def->result_def, false);
  return assignmentnode_class->create_assignment(target, one);
}

}  // namespace qxc
