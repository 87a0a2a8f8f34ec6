// Routines and symbols the compiler builds for itself: completed signature
// copies, static fields, call-throughs of external routines and the body of
// the library entry routine, and the bodies and constants read from
// generated source text.
#include "parser/innersource.h"

#include <string>


#include "driver/constint.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/widechars.h"
#include "modules/fmodule.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "parser/parsetypedconst.h"
#include "parser/pdecsub.h"
#include "parser/pparautl.h"
#include "parser/psub.h"
#include "scanner/scanner.h"
#include "symbols/defutil.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symbols/symtype.h"

namespace qxc {

// Builds routines, variables and bodies that no written source spells out. Copied signatures get
// their symbol, owner and self type from `finish_copied_routine`, and an external routine becomes
// a call-through by having a target and a `synthetic_kind` stored on it. Later
// `add_synthetic_method_implementations` looks for such marks, swaps in a scanner, writes each
// marked body as source text and lets the ordinary parser read it. `tsavedscannerstate` carries
// the scanner globals across that swap, so `replace_scanner` must come before the text is read and
// `restore_scanner` after it, on the exception path too.
void finish_copied_routine(tprocdef*& def, const shortstring& written_name, TSymtable* st,
                           tabstractrecorddef* owner) {
  if (owner != nullptr && owner->options.contains(df_generic)) def->options.include(df_generic);
  const bool class_kind = def->routine_kind == potype_class_constructor || def->routine_kind == potype_class_destructor;
  // An ordinary routine written DoIt is looked up as DOIT; class constructors and destructors use
  // a lower-case key instead.
  const shortstring key = class_kind ? lowercase_shortstring(written_name) : upcase_shortstring(written_name);
  tprocsym* sym = nullptr;
  if (TSymEntry* e = st->find_plain(key)) {
    // Reusing a found symbol makes the routine a further definition under that name. A variable or
    // type under the same key cannot hold routines, hence the internal error.
    if (static_cast<tsym*>(e)->sym_kind != procsym) report_internal_error(2011040601);
    sym = static_cast<tprocsym*>(e);
  } else {
    sym = tprocsymclass->construct(class_kind ? shortstring("$") + written_name : written_name);
    st->insert_symbol(sym, true);
  }
  def->routine_symbol = sym;
  def->owner_struct = owner;
  if (owner != nullptr) {
    // Self still has the type it had in the copied signature, so it is retyped to the new owner: a
    // class reference becomes a reference to the owner, otherwise the owner itself. Other
    // parameters keep their types, and a routine without an owner skips this step.
    symtable_stack->push_table(def->parameter_table);
    TKZHashObjectList* symbols = def->parameter_table->symbols;
    for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
      auto* s = static_cast<tsym*>(symbols->item_at(i));
      if (s->sym_kind != paravarsym) continue;
      auto* para = static_cast<tparavarsym*>(s);
      if (!para->var_options.contains(vo_is_self)) continue;
      const bool class_reference = para->var_def != nullptr && para->var_def->def_kind == classrefdef;
      para->assign_type(class_reference ? static_cast<tdef*>(cclassrefdef->construct(owner)) : owner);
    }
    if (def->routine_kind == potype_constructor) def->result_def = owner;
    symtable_stack->pop_table(def->parameter_table);
  }
  // The list is rebuilt once self has its final type and before the routine joins its symbol's
  // definitions.
  def->rebuild_parameter_list();
  add_routine_definition(def);
}

// The field's storage moves to a global variable with the same type, options and access kind,
// while the structure keeps an alias to it. With a qualified name of TRec and a lookup name of
// COUNT, the variable is called trec_COUNT.
tstaticvarsym* make_field_static(TSymtable* st, tfieldvarsym* field) {
  field->options.include(sp_static);
  const shortstring name =
      lowercase_shortstring(qualified_structure_name(st, "_")) + shortstring("_") + field->lookup_name();
  tstaticvarsym* global = tstaticvarsymclass->construct(name, field->var_spez, field->var_def, field->var_options);
  global->options.include(sp_internal);
  // The variable goes into the table that holds the structure's own definition. A table without an
  // owning definition has no such place and ends in an internal error.
  TSymtable* home = st->owning_def != nullptr ? st->owning_def->owner : nullptr;
  if (home == nullptr) report_internal_error(2026123002);
  home->insert_symbol(global, true);
  auto* path = create<tpropaccesslist>();
  path->append_entry(sl_load, global);
  // The alias is an absolute variable whose access path loads the global, so a lookup inside the
  // structure reaches the same storage.
  st->insert_symbol(tabsolutevarsym::construct_with_reference(shortstring("$") + name, field->var_def, path), true);
  return global;
}

// Splits an external routine in two: a bare copy takes over the import, and the routine itself is
// left as a forward declaration whose generated body calls that copy.
void make_external_redirect(tprocdef* def, const shortstring& assembler_name) {
  auto* copy = static_cast<tprocdef*>(def->copy_signature_as(procdef, pc_bareproc, shortstring()));
  insert_result_parameter(copy);
  // These options must be copied before they are removed from the original below; otherwise the
  // copy would not count as external.
  for (tprocoption o : {po_external, po_has_importdll, po_has_importname})
    if (def->routine_options.contains(o)) copy->routine_options.include(o);
  // Name and library are moved and the index is cleared on the original, so the import belongs to
  // the copy alone.
  copy->import_name = std::move(def->import_name);
  copy->import_library = std::move(def->import_library);
  copy->import_index = def->import_index;
  def->import_index = 0;
  copy->assign_assembler_name(assembler_name);
  if (active_module == nullptr || active_module->implementation_symtable == nullptr) report_internal_error(2026123003);
  // The generated body calls the copy by this name, so a character of the
  // assembler name that no identifier holds (the "." prefix of AIX) is
  // written as "_".
  std::string name = "__KZR_IMPL_EXTERNAL_REDIRECT_" + assembler_name.str();
  // An assembler name ".foo" gives `__KZR_IMPL_EXTERNAL_REDIRECT__foo`; the assembler name
  // assigned to the copy above keeps its dot.
  for (char& c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) c = '_';
  finish_copied_routine(copy, shortstring(name), active_module->implementation_symtable, nullptr);
  copy->set_forward_declared(false);
  // `finish_copied_routine` has just set the copy's symbol, so this line cannot move above that
  // call. `synthetic_body_text` later reads the target to write the call.
  def->set_generated_body_target(copy->routine_symbol);
  def->synthetic_kind = tsk_callthrough;
  def->routine_options.exclude(po_external);
  def->routine_options.exclude(po_has_importdll);
  def->routine_options.exclude(po_has_importname);
  // The original is forward again because its body arrives later, when the generated text is
  // parsed; the copy, being external, was cleared of that state.
  def->set_forward_declared(true);
}

// On the listed Windows-like targets the body is a single `result:=1`; on other targets it is an
// empty statement node.
tnode* build_dll_entry_body(tprocdef* def) {
  static const tsystemset windows_like{system_i386_Win32,  system_x86_64_win64,  system_arm_wince,
                                       system_i386_wince,  system_i386_nativent, system_i8086_win16};
  if (!windows_like.contains(target_system.system)) return nothingnode_class->create_nothing();
  // The result variable must be inserted first, since the assignment below loads `result_symbol`.
  insert_result_local(def);
  if (def->result_symbol == nullptr) report_internal_error(2026123004);
  tnode* target = loadnode_class->create_load(def->result_symbol, def->local_table);
  tnode* one = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(1), def->result_def, false);
  return assignmentnode_class->create_assignment(target, one);
}

// ---------------------------------------------------------------------------
// Generated source text.

namespace {

// Generated text is read under this fixed set, so the mode of the module being compiled does not
// change its meaning. Generated function bodies assign to `result`, which relies on `m_result`.
const tmodeswitches generated_text_mode_switches{
    m_kzr,          m_objkzr,       m_class,      m_objpas,           m_result,         m_string_pchar,
    m_cvar_support, m_nested_comment, m_repeat_forward, m_initfinal, m_out,         m_default_para,
    m_hintdirective, m_property,    m_default_inline, m_except};

// Shows the text being read when debug messages are shown.
void announce_generated_text(const std::string& text, tprocdef* def, bool is_class_method) {
  // Leaving early avoids describing the routine when nobody would see the text.
  if (!verbosity_level_enabled(vl_debug)) return;
  std::string shown;
  if (def != nullptr)
    shown = def->describe_routine(tprocnameoptions{pno_proctypeoption, pno_paranames, pno_ownername,
                                                   pno_noclassmarker, pno_noleadingdollar}) +
            text;
  else
    shown = (is_class_method ? std::string("class ") : std::string()) + text;
  emit_message1(parser_d_parsing_internally_generated_code, shown);
}

// Leaves the macro input of one text.
void leave_generated_text() {
  active_scanner->release_current_input();
  active_scanner->leave_input_file();
  active_scanner->reopen_input();
}

}  // namespace

// Takes over the scanner globals by value, because reading generated text overwrites them. The
// caller keeps `saved` until `restore_scanner`, and a second replacement needs its own record.
void replace_scanner(const shortstring& name, tsavedscannerstate& saved) {
  saved.scanner = active_scanner;
  saved.position = current_file_position;
  saved.token = current_token;
  saved.character = current_char;
  saved.original_text = token_original_text;
  // A string token's text is the scanner's until the next string.
  saved.string_text = string_token_text;
  // The wide text is copied unit by unit, since the global buffer is refilled by the next string
  // token. Without a buffer the saved text stays empty.
  saved.wide_text.clear();
  for (std::int64_t i = 0; wide_token_text != nullptr && i < widestring_unit_count(wide_token_text); ++i)
    saved.wide_text.push_back(widestring_unit_at(wide_token_text, i));
  saved.mode_switches = current_settings.mode_switches;
  saved.id_token = current_id_token;
  saved.valid = true;
  // The new scanner starts a general block; the parser's block goes on.
  const tblock_type saved_block = block_type;
  active_scanner = create<tscannerfile>(std::string("_Macro_.") + name.str());
  block_type = saved_block;
  current_settings.mode_switches = generated_text_mode_switches;
}

void restore_scanner(tsavedscannerstate& saved) {
  // `valid` is cleared at the end, so a second restore does not free the scanner that was just
  // brought back.
  if (!saved.valid) return;
  // The batch scanner is freed while it is still current; the next line makes the saved one
  // current again.
  free_object(active_scanner);
  active_scanner = saved.scanner;
  current_file_position = saved.position;
  current_token = saved.token;
  current_settings.mode_switches = saved.mode_switches;
  current_char = saved.character;
  token_original_text = saved.original_text;
  // The upper-case text is not saved, as it can be derived from the original spelling.
  token_upper_text = upcase_shortstring(saved.original_text);
  current_id_token = saved.id_token;
  string_token_text = saved.string_text;
  if (wide_token_text != nullptr) {
    // Emptied first, so units left by a generated string do not stay in front of the saved ones.
    widestring_resize(wide_token_text, 0);
    for (std::uint16_t unit : saved.wide_text) widestring_append_unit(wide_token_text, unit);
  }
  saved.valid = false;
}

bool parse_method_body_text_at(const std::string& text, tprocdef* def, bool is_class_method, std::int32_t line,
                               std::int32_t file_index) {
  announce_generated_text(text, def, is_class_method);
  // A new declaration section ends the declaration reader after the body.
  const std::string input = text + "const;";
  active_scanner->push_macro_text(shortstring("meth_impl_macro"), input.data(),
                                  static_cast<std::int32_t>(input.size()), line, file_index);
  // The parser works on the current token, so the first token of the pushed text has to be read
  // before it starts.
  active_scanner->read_next_token();
  const bool saved_only = parsing_declarations_only;
  // A body needs full parsing even when the surrounding code reads declarations only; the former
  // value returns on both exits.
  parsing_declarations_only = false;
  try {
    parse_routine(is_class_method, def, false);
  } catch (...) {
    // The macro input is not left here. `add_synthetic_method_implementations` frees the whole
    // scanner when the exception reaches it.
    parsing_declarations_only = saved_only;
    throw;
  }
  parsing_declarations_only = saved_only;
  leave_generated_text();
  // The result is true whenever the function returns; a failure that throws leaves through the
  // handler above.
  return true;
}

bool parse_method_body_text(const std::string& text, tprocdef* def, bool is_class_method) {
  return parse_method_body_text_at(text, def, is_class_method, active_scanner->line_number,
                                   current_file_position.file_index);
}

// Mirrors the body reader, but with declarations-only parsing on and the constant block type set.
// The appended "type " starts a new section, which ends the constant. It does not swap the scanner
// itself.
void parse_typed_constant_text(TAsmList* list, const std::string& text, tstaticvarsym* sym) {
  announce_generated_text(text, nullptr, false);
  const std::string input = text + "type ";
  active_scanner->push_macro_text(shortstring("typed_const_macro"), input.data(),
                                  static_cast<std::int32_t>(input.size()), active_scanner->line_number,
                                  current_file_position.file_index);
  active_scanner->read_next_token();
  const bool saved_only = parsing_declarations_only;
  parsing_declarations_only = true;
  const tblock_type saved_block = block_type;
  block_type = bt_const;
  try {
    // The last argument tells the reader whether the constant belongs to a record or object table.
    read_typed_constant(list, sym, is_record_or_object_table(sym->owner));
  } catch (...) {
    parsing_declarations_only = saved_only;
    block_type = saved_block;
    throw;
  }
  parsing_declarations_only = saved_only;
  block_type = saved_block;
  leave_generated_text();
}

std::string parameter_call_list(tprocdef* def) {
  std::string list;
  if (def->parameters == nullptr) return list;
  for (std::int32_t i = 0; i < def->parameters->item_count(); ++i) {
    tparavarsym* para = def->parameter_at(i);
    // Hidden parameters such as self are not written in a source-level call, so passing them here
    // would give the call too many arguments.
    if (para->var_options.contains(vo_is_hidden_para)) continue;
    if (!list.empty()) list += ",";
    // "&" keeps keywords usable as names.
    list += "&";
    list += para->source_name().str();
  }
  return list;
}

std::string target_unit_prefix(tsym* target) {
  TSymtable* home = target != nullptr ? target->owner : nullptr;
  // Only a unit's interface is reached through its name: a program's name
  // names nothing inside it.
  const bool module_table = home != nullptr && home->table_kind == globalsymtable;
  // Methods and nested routines live in other kinds of table and get no prefix. For an interface
  // routine the unit name keeps a nearer symbol of the same name from being found instead.
  if (!module_table || home->owning_def != nullptr || home->source_name.is_nil()) return std::string();
  return home->source_name.value().str() + ".";
}

std::string synthetic_body_text(tprocdef* def) {
  tsym* target = def->synthetic_kind == tsk_none ? nullptr : def->generated_body_target();
  // A procedure has no result to assign, so its body is the bare call.
  const std::string result = is_void_type(def->result_def) ? std::string() : std::string("result:=");
  const std::string target_name = target != nullptr ? target->source_name().str() : std::string();
  switch (def->synthetic_kind) {
    case tsk_none: return std::string();
    case tsk_callthrough:
      // For a function with parameters a and b whose target Impl is in the interface of unit U,
      // the text is `begin result:=U.Impl(&a,&b) end;`.
      return "begin " + result + target_unit_prefix(target) + target_name + "(" + parameter_call_list(def) +
             ") end;";
    case tsk_block_invoke_procvar:
      // The block's own literal is cast to its record, the stored routine value `pv` is taken from
      // it, cast to the procedure type and called. Both type names and `KZR_Block_Self` must
      // therefore be visible where the body is parsed.
      return "begin " + result +
             "__KZR_BLOCK_INVOKE_PV_TYPE(PKZR_Block_literal_complex_procvar(KZR_Block_Self)^.pv)(" +
             parameter_call_list(def) + ") end;";
    // Neither arguments nor a result are passed on, even for a function.
    case tsk_call_no_parameters: return "begin " + target_unit_prefix(target) + target_name + "; end;";
  }
  return std::string();
}

namespace {

bool is_plain_class_method(tprocdef* def) {
  // Constructors and destructors of both sorts answer false whatever their options say; only other
  // routines are judged by `po_classmethod`.
  switch (def->routine_kind) {
    case potype_constructor:
    case potype_destructor:
    case potype_class_constructor:
    case potype_class_destructor: return false;
    default: return def->routine_options.contains(po_classmethod);
  }
}

void generate_synthetic_bodies(TSymtable* st) {
  if (st == nullptr || st->definitions == nullptr) return;
  // The reader adds definitions to the table while it goes.
  for (std::int32_t i = 0; i < st->definitions->item_count(); ++i) {
    auto* d = static_cast<tdef*>(st->definitions->item_at(i));
    if (d->def_kind != procdef) continue;
    auto* def = static_cast<tprocdef*>(d);
    // Routines owned by another table are left alone here.
    if (def->owner != st || def->synthetic_kind == tsk_none) continue;
    const std::string text = synthetic_body_text(def);
    if (def->synthetic_kind == tsk_call_no_parameters) {
      // The earlier state is remembered so that warnings the user had switched off are not turned
      // on afterwards. These stubs ignore their parameters and set no result.
      const bool warnings_were_on = (compiler_status.verbosity & vl_warning) != 0;
      apply_verbosity_letters("W-");
      try {
        parse_method_body_text(text, def, is_plain_class_method(def));
      } catch (...) {
        if (warnings_were_on) apply_verbosity_letters("W+");
        throw;
      }
      if (warnings_were_on) apply_verbosity_letters("W+");
    } else {
      parse_method_body_text(text, def, is_plain_class_method(def));
    }
  }
  // Nested tables come after the table's own bodies. A missing table is handled by the check at
  // the top, and external classes are skipped.
  for (std::int32_t i = 0; i < st->definitions->item_count(); ++i) {
    auto* d = static_cast<tdef*>(st->definitions->item_at(i));
    switch (d->def_kind) {
      case procdef: generate_synthetic_bodies(static_cast<tprocdef*>(d)->local_table); break;
      case objectdef: {
        auto* object = static_cast<tobjectdef*>(d);
        if (!object->object_options.contains(oo_is_external)) generate_synthetic_bodies(object->member_table);
        break;
      }
      case recorddef: generate_synthetic_bodies(static_cast<trecorddef*>(d)->member_table); break;
      default: break;
    }
  }
}

// Whether the table or one nested in it holds a compiler-made routine.
bool has_synthetic_routines(TSymtable* st) {
  // Walks the same tables under the same conditions as `generate_synthetic_bodies`. The two must
  // change together, or marked routines could be missed because no scanner is set up for them.
  if (st == nullptr || st->definitions == nullptr) return false;
  for (std::int32_t i = 0; i < st->definitions->item_count(); ++i) {
    auto* d = static_cast<tdef*>(st->definitions->item_at(i));
    switch (d->def_kind) {
      case procdef: {
        auto* def = static_cast<tprocdef*>(d);
        if ((def->owner == st && def->synthetic_kind != tsk_none) || has_synthetic_routines(def->local_table))
          return true;
        break;
      }
      case objectdef:
        if (!static_cast<tobjectdef*>(d)->object_options.contains(oo_is_external) &&
            has_synthetic_routines(static_cast<tobjectdef*>(d)->member_table))
          return true;
        break;
      case recorddef:
        if (has_synthetic_routines(static_cast<trecorddef*>(d)->member_table)) return true;
        break;
      default: break;
    }
  }
  return false;
}

}  // namespace

void add_synthetic_method_implementations(TSymtable* st) {
  // After an error the marked routines stay without bodies.
  if (compiler_status.error_count != 0) return;
  // A module without compiler-made routines gets no scanner of its own
  // (whose input would be listed among the module's source files).
  if (!has_synthetic_routines(st)) return;
  tsavedscannerstate saved;
  replace_scanner(shortstring("synthetic_impl"), saved);
  try {
    // The whole table tree shares one scanner, and the handler restores the old one before passing
    // an exception on.
    generate_synthetic_bodies(st);
  } catch (...) {
    restore_scanner(saved);
    throw;
  }
  restore_scanner(saved);
}

}  // namespace qxc
