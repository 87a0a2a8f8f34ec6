// Variable and field sections.
#include "parser/pdecvar.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/constint.h"
#include "driver/systems.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "modules/fmodule.h"
#include "nodes/htypechk.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ngenutil.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "parser/innersource.h"
#include "parser/parsetypedconst.h"
#include "parser/parsetokens.h"
#include "parser/pdecsub.h"
#include "parser/pparautl.h"
#include "parser/psub.h"
#include "parser/pexpr.h"
#include "parser/ptype.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The structures whose declarations are open, innermost last. push_declared_structure and
// pop_declared_structure keep it, and field types are checked against it.
std::vector<tdef*> pdecvar_structures;

// A name's spelling and position are kept because its symbol is created later, when the current
// token has moved on.
struct tpdecvar_name {
  shortstring written;
  tfileposinfo pos;
};

// The comma-separated names of one entry.
std::vector<tpdecvar_name> pdecvar_read_names() {
  std::vector<tpdecvar_name> names;
  for (;;) {
    // The text and position must be taken before the token is consumed, since that moves both
    // globals on. The loop reads a name before it looks for a comma, so the list has at least one
    // entry.
    names.push_back({token_original_text, current_token_position});
    consume_expected_token(_ID);
    if (current_token != _COMMA) break;
    consume_expected_token(_COMMA);
  }
  return names;
}

// A field type naming a structure being declared (directly or as the
// element of a static array) is not complete; a dynamic array breaks the chain.
bool pdecvar_field_type_complete(tdef* def) {
  // Inside the declaration of TRec, `array[0..1] of TRec` would make the record contain itself and
  // is reported. `array of TRec` is accepted, as is any type that is not itself on the stack, such
  // as a pointer to TRec.
  tdef* t = def;
  while (t != nullptr && t->def_kind == arraydef) {
    auto* a = static_cast<tarraydef*>(t);
    if (a->array_options.contains(ado_IsDynamicArray)) return true;
    t = a->element_def;
  }
  // A field of a class or interface type holds a reference, whose size is
  // known while the class is still being declared.
  if (t != nullptr && is_implicit_reference_type(t)) return true;
  for (auto it = pdecvar_structures.rbegin(); it != pdecvar_structures.rend(); ++it) {
    if (*it == t) {
      tdef* s = *it;
      // A structure without a type symbol has no declared name to show, so its own display name is
      // used.
      const shortstring shown = s->type_sym != nullptr ? s->type_sym->display_name() : s->type_display_name();
      emit_message1(type_e_type_not_completely_defined, shown.str());
      return false;
    }
  }
  return true;
}

bool pdecvar_is(ttoken t) { return current_token == t || (current_token == _ID && current_id_token == t); }

bool pdecvar_is_linkage_directive() {
  if (current_token != _ID) return false;
  const ttoken id = current_id_token;
  return id == _EXTERNAL || id == _EXPORT || id == _PUBLIC || id == _CVAR || id == _WEAKEXTERNAL;
}

bool pdecvar_static_table(const TSymtable* table) {
  return table->table_kind == globalsymtable || table->table_kind == staticsymtable;
}

// Compares with the current target, so the groups below must be extended when a new system is to
// share their behaviour.
bool pdecvar_target_in(std::initializer_list<tsystem> systems) {
  return std::find(systems.begin(), systems.end(), target_system.system) != systems.end();
}

bool pdecvar_windows_library_target() {
  return pdecvar_target_in({system_i386_Win32, system_x86_64_win64, system_arm_wince, system_i386_wince,
                            system_i8086_win16});
}

bool pdecvar_darwin_target() {
  return pdecvar_target_in({system_powerpc_darwin, system_i386_darwin, system_powerpc64_darwin,
                            system_x86_64_darwin, system_arm_ios, system_i386_iphonesim, system_aarch64_ios,
                            system_x86_64_iphonesim, system_aarch64_darwin});
}

bool pdecvar_weak_external_target() {
  return pdecvar_target_in({system_m68k_linux, system_powerpc_linux, system_i386_linux, system_i386_openbsd,
                            system_powerpc_openbsd, system_i386_solaris, system_sparc_solaris, system_sparc_linux,
                            system_x86_64_linux, system_arm_linux, system_powerpc64_linux, system_x86_6432_linux,
                            system_mipseb_linux, system_mipsel_linux, system_arm_android, system_i386_android,
                            system_x86_64_solaris, system_mipsel_android, system_x86_64_openbsd,
                            system_aarch64_linux, system_aarch64_android, system_x86_64_android,
                            system_sparc64_linux, system_riscv32_linux, system_riscv64_linux,
                            system_sparc64_solaris}) ||
         pdecvar_darwin_target();
}

}  // namespace

bool target_supports_sections() {
  return pdecvar_target_in({system_i386_embedded, system_x86_64_embedded, system_powerpc_embedded,
                            system_avr_embedded, system_arm_embedded, system_powerpc64_embedded,
                            system_sparc_embedded, system_mipseb_embedded, system_mipsel_embedded,
                            system_i8086_embedded, system_m68k_embedded, system_wasm_embedded,
                            system_aarch64_embedded, system_jvm_java32});
}

namespace {

// `section` and a constant string; the name read.
std::string pdecvar_read_section_directive_text() {
  consume_expected_token(_ID);
  return parse_string_constant().str();
}

// An external variable of a library is imported from it (under the
// library-qualified name on the targets that import by library name: the
// import defines that name for the slot that the loader fills with the
// variable's address, so the variable takes it as its assembler name);
// one without a library is left to the library scanner of targets that
// have one.
void pdecvar_record_variable_import(tstaticvarsym* v, bool is_library, const std::string& library_name,
                                    shortstring& asm_name) {
  if (is_library) {
    // The import is recorded under both names, so the original asm_name is still needed here; it
    // is replaced only afterwards. The caller must assign the assembler name after this call.
    const shortstring imported = library_import_name(library_name, asm_name);
    if (active_module != nullptr)
      active_module->record_library_import(shortstring(library_name), asm_name, imported, 0, true, true);
    asm_name = imported;
    return;
  }
  if (active_module == nullptr) return;
  if (!target_system.flags.contains(tf_has_dllscanner)) return;
  // The list is created with the first variable that needs it, so it stays null in a module
  // without such variables.
  if (active_module->library_scan_names == nullptr) active_module->library_scan_names = create<TKZHashList>();
  active_module->library_scan_names->add_named(asm_name, v);
}

// The linkage directives of one static variable, each with its `;`.
void pdecvar_read_var_linkage(tabstractvarsym* var) {
  if (var->sym_kind != staticvarsym) {
    emit_message(parser_e_cannot_declare_local_variable);
    // Read the directives all the same, so that the entry ends where it should.
    while (pdecvar_is_linkage_directive()) {
      consume_expected_token(_ID);
      while (current_token != _SEMICOLON && current_token != _EOF) consume_expected_token(current_token);
      consume_expected_token(_SEMICOLON);
    }
    return;
  }
  auto* v = static_cast<tstaticvarsym*>(var);
  // The default is the name as written; a `name` clause replaces it and the C prefix may be put
  // before it.
  shortstring asm_name = v->source_name();
  bool c_named = false;
  bool is_external = false;
  bool is_weak = false;
  bool is_public = false;
  bool is_library = false;
  std::string library_name;
  std::string section_name;
  // In Macintosh mode the switches alone make a variable external or public under its C name,
  // without any directive in the text. The directives below may still follow.
  if (current_settings.mode_switches.contains(m_mac)) {
    if (current_settings.local_switches.contains(cs_external_var)) {
      is_external = true;
      c_named = true;
    } else if (current_settings.local_switches.contains(cs_externally_visible)) {
      is_public = true;
      c_named = true;
    }
  }
  // `cvar` has a `;` of its own, so `cvar; external;` is read in one call: this step takes the
  // first part and the next step the second.
  if (pdecvar_is(_CVAR)) {
    consume_expected_token(_ID);
    consume_expected_token(_SEMICOLON);
    c_named = true;
  }
  if (pdecvar_is(_EXTERNAL) || pdecvar_is(_WEAKEXTERNAL)) {
    // Must be noted before the token is consumed, which changes current_id_token.
    is_weak = current_id_token == _WEAKEXTERNAL;
    consume_expected_token(_ID);
    // Anything other than `;` or `name` is the library. With the extension ".so", `external 'foo'
    // name 'x'` gives the library "foo.so" and the name "x". Unlike for routines, no library
    // prefix is added.
    if (current_token != _SEMICOLON && !pdecvar_is(_NAME)) {
      library_name = parse_string_constant().str();
      if (extract_file_ext(library_name).empty()) library_name += target_system.shared_lib_ext.str();
      is_library = true;
    }
    // A C-named variable takes its name from the declaration, so `name` is not accepted after
    // `cvar` and the `;` expected next reports it.
    if (!c_named && pdecvar_is(_NAME)) {
      consume_expected_token(_ID);
      asm_name = parse_string_constant();
    }
    consume_expected_token(_SEMICOLON);
    is_external = true;
  }
  if (pdecvar_is(_EXPORT) || pdecvar_is(_PUBLIC)) {
    // Reported but not fatal: the directive is still read to its `;`, so the parser stays in step.
    if (is_external) emit_message(parser_e_cannot_use_both_export);
    consume_expected_token(_ID);
    if (pdecvar_is(_NAME)) {
      consume_expected_token(_ID);
      asm_name = parse_string_constant();
    }
    if (pdecvar_is(_SECTION) &&
        (target_supports_sections() || pdecvar_target_in({system_i386_Win32, system_x86_64_win64})))
      section_name = pdecvar_read_section_directive_text();
    consume_expected_token(_SEMICOLON);
    is_public = true;
  }
  if (is_library && pdecvar_windows_library_target()) v->var_options.include(vo_is_dll_var);
  if (!section_name.empty()) {
    v->section_name = section_name;
    v->var_options.include(vo_has_section);
  }
  // The prefix goes on before the import is recorded, so that the import and the variable agree.
  // With "_", the variable errno becomes "_errno"; on Darwin this holds for a library variable
  // even without `cvar`.
  if (c_named || (is_library && pdecvar_darwin_target())) asm_name = shortstring(target_system.c_prefix.str()) + asm_name;
  if (is_public) {
    v->var_options.include(vo_is_public);
    // Code in other modules reaches a public variable through memory, so it may not live in a
    // register. The extra reference makes it count as used even if this module does not touch it.
    v->var_regable = vr_none;
    v->ref_count++;
  }
  if (is_external) {
    // A typed constant has data of its own, which contradicts a definition elsewhere.
    if (v->var_options.contains(vo_is_typed_const)) emit_message(parser_e_cannot_initialize_variables_declared_external);
    v->var_options.include(vo_is_external);
    if (is_weak) {
      if (pdecvar_weak_external_target())
        v->var_options.include(vo_is_weak_external);
      else
        emit_message(parser_e_weak_external_symbols_not);
    }
    v->var_regable = vr_none;
    // asm_name is passed by reference and can come back library-qualified, so the assignment below
    // has to stay after this call.
    pdecvar_record_variable_import(v, is_library, library_name, asm_name);
  }
  v->assign_assembler_name(asm_name);
}

// The linkage directives of the entry; more than one variable gives 03095
// with the directive's keyword.
void pdecvar_read_var_linkage_single(const std::vector<tabstractvarsym*>& vars) {
  // After the message the directives are applied to the first variable alone; the others remain
  // ordinary variables.
  if (vars.size() > 1) emit_message1(parser_e_can_associated_only_one, token_upper_text.str());
  pdecvar_read_var_linkage(vars.front());
}

// An alignment between the settings' bounds; an upper bound of 0 sets no limit.
std::int32_t pdecvar_clamp_alignment(std::int32_t value, std::int32_t low, std::int32_t high) {
  // With the bounds 1 and 8, a value of 16 gives 8; with an upper bound of 0 it stays 16. The
  // upper bound is applied last and wins if the two conflict.
  if (value < low) value = low;
  if (high > 0 && value > high) value = high;
  return value;
}

// The directives of a variable's anonymous routine type, when one follows:
// read through a stand-in type symbol, which goes afterwards.  Whether they
// were read (they ate their `;` then).
bool pdecvar_read_anonymous_procvar_directives(tdef* def) {
  // Only a routine type without a type symbol takes directives here, so a variable of a named
  // routine type leaves the following words to be read as its own directives.
  if (def->def_kind != procvardef || def->type_sym != nullptr || current_token != _ID || !is_routine_directive(true))
    return false;
  parse_anonymous_procvar_type_directives(def);
  return true;
}

// Settles the calling convention of an anonymous routine type.
void pdecvar_settle_anonymous_procvar(tdef* def) {
  if (def->def_kind == procvardef && def->type_sym == nullptr)
    handle_calling_convention(static_cast<tabstractprocdef*>(def), hcc_all_flags);
}

// `= value` after a variable: a static variable is its own typed constant;
// a local one gets a hidden constant "$default" and its name, whose data
// initialises it.  The entry's `;` and directives are read with the value.
void pdecvar_read_initial_value(tabstractvarsym* var) {
  consume_expected_token(_EQ);
  // Without assembler data there is no list to write to; the value is parsed all the same.
  TAsmList* writable = current_asmdata != nullptr ? current_asmdata->lists[al_typedconsts] : nullptr;
  if (var->sym_kind == staticvarsym) {
    read_typed_constant(writable, static_cast<tstaticvarsym*>(var), false);
  } else if (var->sym_kind == localvarsym) {
    const tfileposinfo saved = current_file_position;
    // The hidden constant is created at the variable's position, so messages about it point to the
    // declaration and not to the value.
    current_file_position = var->file_pos;
    tstaticvarsym* constant = tstaticvarsymclass->construct(shortstring("$default") + var->source_name(), vs_const,
                                                            var->var_def, tvaroptions());
    constant->options.include(sp_internal);
    symtable_stack->top->symtable->insert_symbol(constant, true);
    current_file_position = saved;
    // The value is first written to a private list. It is joined to the module's typed constants
    // only if parsing succeeds and no generic is being read; in a generic the data is dropped.
    TAsmList* own = TAsmList::create_list();
    try {
      read_typed_constant(own, constant, false);
    } catch (...) {
      free_object(own);
      throw;
    }
    if (!parsing_generic && writable != nullptr) {
      // The section count moves over together with the contents. The private list is set to zero
      // so that the sections are not counted twice.
      writable->section_count += own->section_count;
      own->section_count = 0;
      writable->append_list(*own);
    }
    free_object(own);
    static_cast<tabstractnormalvarsym*>(var)->default_const = constant;
  } else {
    report_internal_error(200611051);
  }
  // pdecvar_read_absolute tests this state to refuse an alias for an initialised variable.
  var->var_state = vs_initialised;
}

}  // namespace

void read_var_linkage(tabstractvarsym* var) { pdecvar_read_var_linkage(var); }

// Calls must be paired with pop_declared_structure, or later fields are checked against a
// structure that is already complete. A pop on an empty stack does nothing.
void push_declared_structure(tdef* def) { pdecvar_structures.push_back(def); }
void pop_declared_structure() {
  if (!pdecvar_structures.empty()) pdecvar_structures.pop_back();
}

// Follows `[...]` and `.field` from the given type, adding an entry to the list per step and
// leaving in `type` what the path has reached. False means a bad field selection ended the path. A
// bad index is reported but still gives true, so a caller must also compare the error count.
bool read_access_path_steps(tpropaccesslist* list, tdef*& type) {
  for (;;) {
    if (current_token == _LECKKLAMMER) {
      consume_expected_token(_LECKKLAMMER);
      // `a[1, 2]` is treated like `a[1][2]`: every index adds its own entry and moves the type one
      // dimension down.
      for (;;) {
        const bool is_array = type != nullptr && type->def_kind == arraydef;
        if (!is_array && type != error_definition) emit_message(parser_e_illegal_qualifier);
        const tfileposinfo pos = current_token_position;
        // If parsing the operand already reported an error, the count has changed and the message
        // about an ordinal expression is left out.
        const std::int32_t errors_before = compiler_status.error_count;
        tconstoperand index = parse_constant_operand();
        Tconstexprint value = constexprint_from_int64(0);
        tdef* index_type = index.def != nullptr ? index.def : native_sint_type;
        if (index.kind == tconstoperandkind::ordinal && is_ordinal_type(index.def)) {
          value = index.value;
          const bool too_low = value.is_signed && value.svalue < INT32_MIN;
          // An unsigned value needs its own comparison, as a large one read as signed would look
          // negative. On failure the value becomes 0, so the path can still be built.
          const bool too_high = value.is_signed ? value.svalue > INT32_MAX : value.uvalue > INT32_MAX;
          if (too_low || too_high) {
            emit_message_at(pos, parser_e_range_array_too_large);
            value = constexprint_from_int64(0);
          }
        } else if (compiler_status.error_count == errors_before) {
          emit_message_at(pos, type_e_ordinal_expression_expected);
        }
        if (is_array) {
          auto* array = static_cast<tarraydef*>(type);
          if (index.kind == tconstoperandkind::ordinal) {
            // The entry carries the array's own index type instead of the type of the written
            // constant.
            index_type = array->range_def;
            // The constant index converted to the index type: outside a
            // static array's bounds it is a range error.
            const bool dynamic = array->array_options.contains(ado_IsDynamicArray);
            // An unsigned value above the signed 64-bit range cannot be compared through svalue
            // and is outside any bounds. For `array[1..10]`, 11 is outside and 10 is not.
            const bool outside = value.is_signed || value.uvalue <= static_cast<std::uint64_t>(INT64_MAX)
                                     ? value.svalue < array->low_range || value.svalue > array->high_range
                                     : true;
            // A dynamic array has no bounds known here, so it is not checked. For a static one the
            // message is an error with range checking on and otherwise a warning; the entry is
            // added in both cases.
            if (!dynamic && outside)
              emit_message3_at(pos,
                               current_settings.local_switches.contains(cs_check_range)
                                   ? type_e_range_check_error_while
                                   : type_w_range_check_error_while,
                               constexprint_to_text(value).str(), std::to_string(array->low_range),
                               std::to_string(array->high_range));
          }
          type = array->element_def;
        } else {
          // With error_definition as the type, further indexes on this path do not repeat the
          // illegal qualifier message.
          type = error_definition;
        }
        list->append_typed_entry(sl_vec, value, index_type);
        if (!consume_token_if(_COMMA)) break;
      }
      consume_expected_token(_RECKKLAMMER);
      continue;
    }
    if (current_token == _POINT) {
      consume_expected_token(_POINT);
      // Classes are refused along with other types: their fields lie in the instance and not in
      // the variable's own storage.
      if (type == nullptr || (!is_record_type(type) && !is_old_object_type(type))) {
        emit_message(sym_e_record_object_type_expected);
        if (current_token == _ID) consume_expected_token(_ID);
        type = error_definition;
        return false;
      }
      // Spelling and position are saved for the message, and the lookup uses token_upper_text, so
      // all three must come before the name is consumed.
      const shortstring member_written = token_original_text;
      const tfileposinfo member_pos = current_token_position;
      tsym* member = lookup_member_in_ancestors(type, token_upper_text);
      consume_expected_token(_ID);
      // A method or property is rejected like an unknown name, since only a field has a place in
      // the storage.
      if (member == nullptr || member->sym_kind != fieldvarsym) {
        emit_message1_at(member_pos, sym_e_unknown_record_field_identifier, member_written.str());
        type = error_definition;
        return false;
      }
      list->append_entry(sl_subscript, member);
      type = static_cast<tfieldvarsym*>(member)->var_def;
      continue;
    }
    // Any other token ends the path without being consumed. The caller decides what it means, such
    // as the `^` that pdecvar_read_absolute refuses.
    return true;
  }
}

namespace {

// pdecvar_read_absolute casts an accepted symbol to tabstractvarsym, so a new kind may be added
// only if it derives from that type.
bool pdecvar_is_variable_like(const tsym* sym) {
  switch (sym->sym_kind) {
    case staticvarsym:
    case localvarsym:
    case paravarsym:
    case fieldvarsym:
    case absolutevarsym:
      return true;
    default:
      return false;
  }
}

// The variable at the bottom of an absolute target's expression, reached
// through field selections, conversions and indexings; nil where the path
// leaves the variable's own storage (a dereference, a field of a class
// instance, an element of a long string or dynamic array, a conversion
// that makes a new value) or ends at no variable.
tnode* pdecvar_absolute_base(tnode* n) {
  // Walks from the outermost operation inward. For `r.a[2]` it goes from the indexing to the field
  // selection and ends at the load of r.
  for (;;) {
    switch (n->nodetype) {
      case loadn: {
        tsym* sym = static_cast<tloadnode*>(n)->symbol;
        return sym != nullptr && pdecvar_is_variable_like(sym) ? n : nullptr;
      }
      case subscriptn: {
        tnode* left = static_cast<tsubscriptnode*>(n)->left;
        if (is_class_type(left->resultdef)) return nullptr;
        n = left;
        break;
      }
      case vecn: {
        tnode* left = static_cast<tvecnode*>(n)->left;
        // For these types the variable holds just a reference or pointer, so the element lies in
        // other memory. A static array or short string holds its elements itself and the walk goes
        // on.
        if (is_longstring_type(left->resultdef) || is_managed_string_type(left->resultdef) ||
            is_dynamic_array_type(left->resultdef) ||
            is_pointer_type(left->resultdef) || is_class_type(left->resultdef))
          return nullptr;
        n = left;
        break;
      }
      case typeconvn: {
        // The conversions listed produce a new value or follow a pointer. The others are taken to
        // view the same storage, except one that ends in a class type.
        switch (static_cast<ttypeconvnode*>(n)->convtype) {
          case tc_pchar_2_string:
          case tc_pointer_2_array:
          case tc_intf_2_string:
          case tc_intf_2_guid:
          case tc_dynarray_2_variant:
          case tc_interface_2_variant:
          case tc_array_2_dynarray:
            return nullptr;
          default:
            break;
        }
        if (is_class_type(n->resultdef)) return nullptr;
        n = static_cast<ttypeconvnode*>(n)->left;
        break;
      }
      default:
        return nullptr;
    }
  }
}

// `absolute` and its target; the entry's variable is replaced by an
// absolute variable of the same name and type over that target.
void pdecvar_read_absolute(std::vector<tabstractvarsym*>& vars, TSymtable* table) {
  // As with the linkage directives, the first variable is still processed after the message and
  // the others stay as they are.
  if (vars.size() > 1) emit_message1(parser_e_can_associated_only_one, "ABSOLUTE");
  consume_expected_token(_ID);
  tabstractvarsym* var = vars.front();
  if (var->var_state == vs_initialised) emit_message(parser_e_cannot_initialize_variables_declared_external);
  const tfileposinfo pos = current_token_position;
  tabsolutevarsym* alias = nullptr;
  tsym* sym = nullptr;
  TSymtable* found = nullptr;
  // Only a name that resolves to a variable takes this path; constants, type names and everything
  // else are parsed as an expression below.
  if (current_token == _ID && lookup_symbol(token_upper_text, sym, found) && pdecvar_is_variable_like(sym)) {
    // A variable, or a part of one reached through record fields and
    // constant array elements.
    consume_expected_token(_ID);
    sym->ref_count++;
    auto* target = static_cast<tabstractvarsym*>(sym);
    auto* path = new tpropaccesslist();
    path->append_entry(sl_load, target);
    tdef* type = target->var_def;
    const std::int32_t errors_before = compiler_status.error_count;
    // Both tests are needed, because an index error still returns true. The path is freed and the
    // entry stays an ordinary variable.
    if (!read_access_path_steps(path, type) || compiler_status.error_count != errors_before) {
      delete path;
      return;
    }
    // A dereference leaves the variable's own storage.
    if (current_token == _CARET) {
      // The path has no owner yet, so it is freed here. Skipping to the `;` leaves the token that
      // parse_var_entries expects next.
      delete path;
      emit_message_at(pos, parser_e_absolute_can_only_associated);
      while (current_token != _SEMICOLON && current_token != _EOF) consume_expected_token(current_token);
      return;
    }
    // Where the sizes differ, as with a byte over a 4-byte integer, the target must stay in
    // memory, since the alias reaches only part of it or more than it. The same goes for an open
    // array.
    if (is_open_array_type(target->var_def) ||
        (target->var_def != nullptr && var->var_def != nullptr &&
         target->var_def->byte_size() != var->var_def->byte_size()))
      target->var_regable = vr_none;
    // The alias takes the path over; from here on it is not deleted in this function.
    alias = tabsolutevarsym::construct_with_reference(var->source_name(), var->var_def, path);
    alias->abs_kind = tovar;
  } else {
    tnode* n = parse_typed_expression(texprflags{ef_accept_equal});
    // A string constant names an assembler symbol that the variable lies over. Wide strings are
    // not accepted for this.
    if (n->nodetype == stringconstn && !static_cast<tstringconstnode*>(n)->is_wide()) {
      auto* c = static_cast<tstringconstnode*>(n);
      alias = tabsolutevarsymclass->construct(var->source_name(), var->var_def);
      alias->abs_kind = toasm;
      alias->asm_name = pshortstring(std::string_view(c->as_text(), static_cast<std::size_t>(c->len)));
    } else if (n->nodetype == ordconstn && is_char_type(static_cast<tordconstnode*>(n)->typedef_)) {
      const char one = static_cast<char>(static_cast<tordconstnode*>(n)->value.uvalue);
      alias = tabsolutevarsymclass->construct(var->source_name(), var->var_def);
      alias->abs_kind = toasm;
      alias->asm_name = pshortstring(std::string_view(&one, 1));
    } else if (n->nodetype == ordconstn && is_integer_type(static_cast<tordconstnode*>(n)->typedef_)) {
      const Tconstexprint value = static_cast<tordconstnode*>(n)->value;
      bool in_range = true;
      // With 4-byte pointers the address must lie in 0..4294967295, so -1 is reported. For other
      // pointer sizes no range is checked here.
      if (build_pointer_size == 4)
        in_range = value.is_signed ? value.svalue >= 0 && value.svalue <= 4294967295LL : value.uvalue <= 4294967295ULL;
      if (!in_range) {
        emit_message3_at(pos, type_e_range_check_error_while, constexprint_to_text(value).str(), "0", "4294967295");
      } else {
        alias = tabsolutevarsymclass->construct(var->source_name(), var->var_def);
        alias->abs_kind = toaddr;
        alias->address = value.uvalue;
      }
    } else if (n->nodetype != errorn) {
      // Another variable path, such as a conversion of a variable.
      tnode* base = valid_for_address_of(n, false) ? pdecvar_absolute_base(n) : nullptr;
      // The expression is refused if its address cannot be taken or if the walk found no variable
      // whose own storage it names.
      if (base == nullptr) {
        emit_message_at(pos, parser_e_absolute_can_only_associated);
      } else {
        const std::int32_t errors_before = compiler_status.error_count;
        tpropaccesslist* path = node_to_property_access_list(n);
        if (compiler_status.error_count != errors_before) {
          delete path;
        } else {
          auto* target = static_cast<tabstractvarsym*>(static_cast<tloadnode*>(base)->symbol);
          target->ref_count++;
          if (is_open_array_type(target->var_def) ||
              (target->var_def != nullptr && var->var_def != nullptr &&
               target->var_def->byte_size() != var->var_def->byte_size()))
            target->var_regable = vr_none;
          alias = tabsolutevarsym::construct_with_reference(var->source_name(), var->var_def, path);
          alias->abs_kind = tovar;
        }
      }
    }
    // base points into the tree of n, so the tree may be freed only after the target has been read
    // from it.
    delete n;
  }
  // After an error the original variable stays in the table and in vars, so the rest of the entry
  // is handled as for a plain variable.
  if (alias == nullptr) return;
  alias->options = var->options;
  alias->visibility = var->visibility;
  const tfileposinfo saved = current_file_position;
  current_file_position = var->file_pos;
  // The old symbol has to leave the table first, since the alias has the same name and would be
  // reported as a duplicate. The position is set for the insertion so that messages point to the
  // declared name.
  table->remove_symbol(var);
  table->insert_symbol(alias, true);
  current_file_position = saved;
  // The caller goes on with this list, so hints and later directives reach the alias.
  vars.front() = alias;
}

// The storage of a static variable that is neither initialised nor
// external, and the module's record of a public one.
void pdecvar_reserve_storage(tabstractvarsym* var) {
  if (var->sym_kind != staticvarsym) return;
  auto* v = static_cast<tstaticvarsym*>(var);
  // A typed constant has its space from its data, and an external variable has its space
  // elsewhere; reserving storage here would define either a second time.
  if (!v->var_options.contains(vo_is_typed_const) && !v->var_options.contains(vo_is_external) &&
      current_asmdata != nullptr)
    nodeutils_class->allocate_static_variable(v);
  if (v->var_options.contains(vo_is_public) && active_module != nullptr)
    active_module->add_defined_asm_symbol_name(v->assembler_name(), AB_GLOBAL, AT_DATA);
}

}  // namespace

// Reads entries until the token is no identifier. An entry is names, type, directives or
// `absolute`, hints, and a value or `;`, with more directives allowed after the `;`. The symbols
// are inserted before the type is known, and storage is reserved last.
void parse_var_entries(tvar_dec_options options, bool& generic_follows) {
  const tblocktypeguard block_guard(bt_var);
  generic_follows = false;
  TSymtable* table = symtable_stack->top->symtable;
  const bool check_generic = options.contains(vd_check_generic) && !current_settings.mode_switches.contains(m_delphi);
  bool first = true;
  while (current_token == _ID) {
    // The word must be noted before the names are read. `generic` is a valid variable name, and
    // only the token after it tells whether a generic declaration begins.
    const bool name_was_generic = check_generic && current_id_token == _GENERIC;
    std::vector<tpdecvar_name> names = pdecvar_read_names();
    if (!first && name_was_generic && names.size() == 1 &&
        (current_token == _CLASS || current_token == _FUNCTION || current_token == _PROCEDURE)) {
      // The word `generic` is consumed by now, so the flag is the caller's only sign that the
      // declaration which follows is generic.
      generic_follows = true;
      return;
    }
    first = false;
    std::vector<tabstractvarsym*> vars;
    const tfileposinfo saved_pos = current_file_position;
    for (const tpdecvar_name& n : names) {
      current_file_position = n.pos;
      tabstractvarsym* v = nullptr;
      // The table decides the kind: a local table gives local variables, and a global or static
      // one gives static variables. Thread variables exist only in the static case.
      if (table->table_kind == localsymtable) {
        v = tlocalvarsymclass->construct(n.written, vs_value, error_definition, tvaroptions());
      } else if (pdecvar_static_table(table)) {
        v = tstaticvarsymclass->construct(n.written, vs_value, error_definition, tvaroptions());
        if (options.contains(vd_threadvar)) v->var_options.include(vo_is_thread_var);
      } else {
        report_internal_error(200411064);
      }
      // Inserting at the name's own position makes a duplicate show up at that name and not at the
      // end of the list.
      table->insert_symbol(v, true);
      vars.push_back(v);
    }
    current_file_position = saved_pos;
    // The type is read as a variable's type, and block_type goes back to bt_var before the
    // directives and the value are parsed.
    block_type = bt_var_type;
    consume_expected_token(_COLON);
    tdef* def = read_anonymous_type(false);
    block_type = bt_var;
    for (tabstractvarsym* v : vars) v->assign_type(def);
    const bool semicolon_eaten = pdecvar_read_anonymous_procvar_directives(def);
    bool absolute_read = false;
    bool linkage_read = false;
    if (pdecvar_is(_ABSOLUTE)) {
      pdecvar_read_absolute(vars, table);
      absolute_read = true;
    } else if (pdecvar_is_linkage_directive()) {
      pdecvar_read_var_linkage_single(vars);
      linkage_read = true;
    }
    tsymoptions hints;
    pshortstring deprecation;
    // Hints may stand between the type and the `;`. They are applied to every variable of the
    // entry, including an alias that has replaced the first one.
    parse_symbol_hint_directives(hints, deprecation);
    for (tabstractvarsym* v : vars) {
      v->options += hints;
      if (deprecation) v->deprecation_message = pshortstring(deprecation.view());
    }
    // An entry takes a value only if it has neither `absolute` nor linkage directives so far. The
    // TP mode has no such values, and variables in a parameter table cannot have one.
    const bool may_initialise = !absolute_read && !linkage_read &&
                                !current_settings.mode_switches.contains(m_tp7) &&
                                table->table_kind != parasymtable;
    const auto read_initial_value = [&]() {
      // The message does not stop the reading: the value is parsed for the first variable, so the
      // text after it is understood.
      if (vars.size() > 1) emit_message(parser_e_only_one_variable_can);
      if (vars.front()->var_options.contains(vo_is_thread_var))
        emit_message(parser_e_cannot_initialize_variables_declared);
      pdecvar_read_initial_value(vars.front());
    };
    if (may_initialise && current_token == _EQ) {
      // The routine type needs its calling convention before the value is checked against it, as
      // in `p: procedure = nil;`.
      pdecvar_settle_anonymous_procvar(def);
      read_initial_value();
      // The value's reader has consumed the `;` and written the data, so both the `;` below and
      // the storage step must be skipped.
      continue;
    }
    // Linkage directives and the directives of a routine type each eat their own `;`; expecting
    // one more would give a false error.
    if (!linkage_read && !semicolon_eaten) consume_expected_token(_SEMICOLON);
    // Directives of an anonymous routine type may also follow the `;`, and
    // an initial value after them.
    pdecvar_read_anonymous_procvar_directives(def);
    pdecvar_settle_anonymous_procvar(def);
    // Second chance for a value, after directives that followed the `;`, as in `p: procedure;
    // cdecl = nil;`.
    if (may_initialise && current_token == _EQ) {
      read_initial_value();
      continue;
    }
    const bool mac_linkage = current_settings.mode_switches.contains(m_mac) &&
                             (current_settings.local_switches.contains(cs_external_var) ||
                              current_settings.local_switches.contains(cs_externally_visible));
    // Directives after the `;`, as in `x: integer; cvar;`, need m_cvar_support, while those before
    // it were read above in any mode. The Macintosh switches cause the call even when no directive
    // follows.
    if (!absolute_read && !linkage_read &&
        ((pdecvar_is_linkage_directive() && current_settings.mode_switches.contains(m_cvar_support)) || mac_linkage))
      pdecvar_read_var_linkage_single(vars);
    if (pdecvar_is(_SECTION) && target_supports_sections() && pdecvar_static_table(table)) {
      const std::string section = pdecvar_read_section_directive_text();
      consume_expected_token(_SEMICOLON);
      for (tabstractvarsym* v : vars) {
        // An external variable's section is fixed where it is defined, so a section is refused
        // here. The test runs per variable, and the others still get it.
        if (v->var_options.contains(vo_is_external) || v->var_options.contains(vo_is_weak_external)) {
          emit_message(parser_e_variables_being_declared_external);
        } else if (v->sym_kind != staticvarsym) {
          emit_message(parser_e_non_static_non_global);
        } else {
          static_cast<tstaticvarsym*>(v)->section_name = section;
          v->var_options.include(vo_has_section);
        }
      }
    }
    // Comes last because whether a variable is external or public, and its section, are settled
    // only by the directives above.
    for (tabstractvarsym* v : vars) pdecvar_reserve_storage(v);
  }
}

// Reads one entry of a class or object type: the fields get their symbols first, then become class
// fields where asked, and what remains is laid out in the instance or handed to the caller for
// reordering.
void read_object_field_entry(tabstractrecordsymtable* table, tvisibility visibility, tvar_dec_options options,
                             TKZList* reorder) {
  // Must be taken before the guard changes block_type, as the field's type is read in the caller's
  // block type outside mode delphi.
  const tblock_type caller_block_type = block_type;
  const tblocktypeguard block_guard(bt_var);
  std::vector<tpdecvar_name> names = pdecvar_read_names();
  block_type = current_settings.mode_switches.contains(m_delphi) ? bt_var_type : caller_block_type;
  consume_expected_token(_COLON);
  tdef* def = read_anonymous_type(false);
  // Class fields do not lie in the instance, so they may have the type that is still being
  // declared; the check applies to the other fields.
  if (!options.contains(vd_class) && !pdecvar_field_type_complete(def)) def = error_definition;
  const bool semicolon_eaten = pdecvar_read_anonymous_procvar_directives(def);
  tsymoptions hints;
  pshortstring deprecation;
  parse_symbol_hint_directives(hints, deprecation);
  std::vector<tfieldvarsym*> fields;
  const tfileposinfo saved_pos = current_file_position;
  for (const tpdecvar_name& n : names) {
    current_file_position = n.pos;
    tfieldvarsym* f = tfieldvarsymclass->construct(n.written, vs_value, def, tvaroptions());
    f->options += hints;
    if (deprecation) f->deprecation_message = pshortstring(deprecation.view());
    f->visibility = visibility;
    table->insert_symbol(f, true);
    fields.push_back(f);
  }
  current_file_position = saved_pos;
  // The last field before `end` or `)` needs no `;`.
  if (!semicolon_eaten && current_token != _END && current_token != _RKLAMMER) consume_expected_token(_SEMICOLON);
  // Directives of an anonymous routine type may also follow the `;`.
  pdecvar_read_anonymous_procvar_directives(def);
  pdecvar_settle_anonymous_procvar(def);
  bool class_fields = options.contains(vd_class);
  if (options.contains(vd_object) && !class_fields && pdecvar_is(_STATIC)) {
    // `static;` after an entry of an object type makes its fields class fields.
    consume_expected_token(_ID);
    consume_expected_token(_SEMICOLON);
    class_fields = true;
  }
  if (visibility == vis_published) {
    bool demoted = false;
    // A published field has to be of a class type. A type that failed to parse is let through,
    // since it has been reported already.
    if (!is_class_type(def) && def != error_definition) {
      emit_message_at(names.front().pos, parser_e_symbol_cannot_published_can);
      demoted = true;
    } else if (is_class_type(def) && !static_cast<tobjectdef*>(def)->object_options.contains(oo_can_have_published) &&
               !current_settings.mode_switches.contains(m_delphi)) {
      emit_message_at(names.front().pos, parser_e_only_classes_compiled_m);
      demoted = true;
    }
    if (demoted && class_fields)
      for (tfieldvarsym* f : fields) f->visibility = vis_public;
  }
  for (tfieldvarsym* f : fields) {
    if (class_fields) {
      // The class field's storage is a separate static variable, so thread and final marks go on
      // that variable and not on the field. In a generic no storage is reserved, as its types may
      // still be open.
      tstaticvarsym* global = make_field_static(table, f);
      if (options.contains(vd_threadvar)) global->var_options.include(vo_is_thread_var);
      if (options.contains(vd_final)) global->var_spez = vs_final;
      if (!parsing_generic && current_asmdata != nullptr) nodeutils_class->allocate_static_variable(global);
    } else if (options.contains(vd_final)) {
      f->var_spez = vs_final;
    }
  }
  for (tfieldvarsym* f : fields) {
    // A static field takes no room in the instance, so it must not enter the layout.
    if (f->options.contains(sp_static)) continue;
    // With vd_canreorder the field is already known by name but has no place yet; the caller must
    // lay out the collected fields itself.
    if (options.contains(vd_canreorder) && reorder != nullptr)
      reorder->append(f);
    else
      table->insert_field(f, f->visibility);
  }
}

// Tells whether the identifier at hand starts a new section of the record instead of a field.
// Without m_advanced_records these words are ordinary names, so a field may be called `public`.
bool record_fields_end_here() {
  if (current_token != _ID || !current_settings.mode_switches.contains(m_advanced_records)) return false;
  switch (current_id_token) {
    case _PUBLIC:
    case _STRICT:
    case _PRIVATE:
    case _PROTECTED:
    case _PUBLISHED:
      return true;
    case _FINAL:
      // `final` ends the fields only where final fields exist; elsewhere it is a field name.
      return current_settings.mode_switches.contains(m_final_fields);
    case _GENERIC:
      // A generic method follows.
      return !current_settings.mode_switches.contains(m_delphi);
    default:
      return false;
  }
}

namespace {

// Where a variant part of the table's record is described when the caller
// names no place: the record's own description; nil for other tables.
pvariantrecdesc* pdecvar_own_variant_slot(tabstractrecordsymtable* table) {
  // The table may have no owner, or one that is not a type definition, so the class is tested
  // before the cast.
  TDefEntry* owner = table->owning_def;
  if (owner == nullptr || !owner->is_a(tdef::static_class())) return nullptr;
  auto* def = static_cast<tdef*>(owner);
  return def->def_kind == recorddef ? &static_cast<trecorddef*>(def)->variant_desc : nullptr;
}

// One group of fields with their type, hints and directives.
void pdecvar_read_field_group(tabstractrecordsymtable* table, bool in_variant, tblock_type caller_block_type) {
  std::vector<tpdecvar_name> names = pdecvar_read_names();
  block_type = current_settings.mode_switches.contains(m_delphi) ? bt_var_type : caller_block_type;
  consume_expected_token(_COLON);
  tdef* def = read_anonymous_type(false);
  if (!pdecvar_field_type_complete(def)) def = error_definition;
  // The branches share memory, so it could not be known which branch's managed value is to be
  // initialised or released. The field is still added after the message.
  if (in_variant && is_managed_type(def)) emit_message(parser_e_data_types_require_initialization);
  const bool semicolon_eaten = pdecvar_read_anonymous_procvar_directives(def);
  tsymoptions hints;
  pshortstring deprecation;
  parse_symbol_hint_directives(hints, deprecation);
  const tfileposinfo saved_pos = current_file_position;
  for (const tpdecvar_name& n : names) {
    current_file_position = n.pos;
    tfieldvarsym* f = tfieldvarsymclass->construct(n.written, vs_value, def, tvaroptions());
    f->options += hints;
    f->visibility = table->current_visibility;
    table->insert_symbol(f, true);
    // Each field is placed as soon as it is inserted, so the order of the names is the order in
    // memory.
    table->insert_field(f, table->current_visibility);
  }
  current_file_position = saved_pos;
  // `)` closes a variant branch and `end` the record; before either, the last `;` may be left out.
  if (!semicolon_eaten && current_token != _RKLAMMER && current_token != _END) consume_expected_token(_SEMICOLON);
  // Directives of an anonymous routine type may also follow the `;`.
  pdecvar_read_anonymous_procvar_directives(def);
  pdecvar_settle_anonymous_procvar(def);
}

// The tag field of a variant part, its name read already: `:` and an
// ordinal type.
void pdecvar_read_tag_field(tabstractrecordsymtable* table, tvariantrecdesc* desc, const tpdecvar_name& tag) {
  consume_expected_token(_COLON);
  tdef* tag_type = read_anonymous_type();
  if (!is_ordinal_type(tag_type)) {
    // The field takes no type that is not ordinal: the record itself
    // would contain itself.
    if (tag_type != error_definition) emit_message(type_e_ordinal_expression_expected);
    // The field is still created, so that later uses of its name do not cause further errors.
    tag_type = error_definition;
  }
  const tfileposinfo saved_pos = current_file_position;
  current_file_position = tag.pos;
  tfieldvarsym* f = tfieldvarsymclass->construct(tag.written, vs_value, tag_type, tvaroptions());
  table->insert_symbol(f, true);
  table->insert_field(f, vis_public);
  // desc is null where no description is kept; the tag is then an ordinary field and nothing more.
  if (desc != nullptr) desc->variant_selector = f;
  current_file_position = saved_pos;
}

// The tag of a variant part: a field of an ordinal type, or a type alone.
// A name followed by `:` is the tag field's, a new identifier of the
// record also where it names a type outside.
void pdecvar_read_variant_tag(tabstractrecordsymtable* table, tvariantrecdesc* desc) {
  // Three forms meet here: `case kind: byte of` declares a field, `case byte of` names just a
  // type, and a type written otherwise, such as one qualified by a unit, goes to the general type
  // reader.
  tsym* sym = nullptr;
  TSymtable* found = nullptr;
  const bool known = current_token == _ID && lookup_symbol(token_upper_text, sym, found);
  if (current_token == _ID && !(known && sym->sym_kind == unitsym)) {
    // The name is consumed before it is known whether a `:` follows, so it is saved for the field
    // it may turn out to be.
    const tpdecvar_name tag{token_original_text, current_token_position};
    consume_expected_token(_ID);
    // An unknown name or one that is not a type can only be a tag field; if its `:` is missing,
    // pdecvar_read_tag_field reports that.
    if (!known || sym->sym_kind != typesym || current_token == _COLON) {
      pdecvar_read_tag_field(table, desc, tag);
      return;
    }
    tdef* tag_type = static_cast<ttypesym*>(sym)->type_def;
    // The first part of a dotted type name is consumed already; the rest is resolved starting from
    // that type.
    if (current_token == _POINT && tag_type != error_definition) parse_qualified_type_reference(tag_type);
    if (!is_ordinal_type(tag_type) && tag_type != error_definition) emit_message(type_e_ordinal_expression_expected);
    return;
  }
  tdef* tag_type = read_anonymous_type();
  if (!is_ordinal_type(tag_type) && tag_type != error_definition) emit_message(type_e_ordinal_expression_expected);
}

// The branches of a variant part, each read into the union table, which
// keeps the size and alignments of the largest.
void pdecvar_read_variant_branches(trecordsymtable* union_table, tvariantrecdesc* desc) {
  // The branches overlap, so each is laid out from offset 0 and only the maxima are kept: branches
  // of 4 and 8 bytes make a part of 8.
  std::int64_t max_size = 0;
  std::int64_t max_bit_size = 0;
  std::uint8_t max_field_alignment = union_table->field_alignment;
  std::uint8_t max_record_alignment = union_table->record_alignment;
  std::uint8_t max_pad_alignment = union_table->pad_alignment;
  const bool iso_like =
      current_settings.mode_switches.contains(m_iso) || current_settings.mode_switches.contains(m_extpas);
  try {
    while (current_token != _END && current_token != _RKLAMMER) {
      // The branch is added before its labels are read. The pointer to its nested_variant handed
      // on below stays valid, because the next branch is added only after this one has been read.
      if (desc != nullptr) desc->branches.emplace_back();
      for (;;) {
        tconstoperand label = parse_constant_operand();
        if (label.kind != tconstoperandkind::ordinal && label.kind != tconstoperandkind::none)
          emit_message(parser_e_illegal_expression);
        // A range is read but not kept among the labels.
        if (!iso_like && current_token == _POINTPOINT) {
          consume_expected_token(_POINTPOINT);
          parse_constant_operand();
        } else if (desc != nullptr && label.kind == tconstoperandkind::ordinal) {
          desc->branches.back().values.push_back(label.value);
        }
        if (current_token != _COMMA) break;
        consume_expected_token(_COMMA);
      }
      consume_expected_token(_COLON);
      consume_expected_token(_LKLAMMER);
      // An empty branch such as `1: ()` is allowed and adds nothing to the size. Otherwise the
      // fields are read recursively, so a branch may contain a variant part of its own.
      if (current_token != _RKLAMMER)
        read_record_fields(union_table, true, desc != nullptr ? &desc->branches.back().nested_variant : nullptr);
      consume_expected_token(_RKLAMMER);
      max_size = std::max(max_size, union_table->data_size);
      max_bit_size = std::max(max_bit_size, union_table->data_bit_size);
      max_field_alignment = std::max(max_field_alignment, union_table->field_alignment);
      max_record_alignment = std::max(max_record_alignment, union_table->record_alignment);
      max_pad_alignment = std::max(max_pad_alignment, union_table->pad_alignment);
      // Sets the next branch back to the start of the union. The maxima have to be updated before
      // this, or the branch's size would be lost.
      union_table->data_size = 0;
      union_table->data_bit_size = 0;
      // The last branch needs no `;`. If one is written, the loop's condition ends the list at
      // `end` or `)`.
      if (current_token != _SEMICOLON) break;
      consume_expected_token(_SEMICOLON);
    }
  } catch (...) {
    // The caller pushed the table, but this function pops it on both exits. On an exception it
    // frees the table too, as the caller's own free is then not reached.
    symtable_stack->pop_table(union_table);
    free_object(union_table);
    throw;
  }
  symtable_stack->pop_table(union_table);
  // The table still shows the cleared sizes of the last branch; the maxima are written back before
  // pdecvar_place_variant_part reads them.
  union_table->data_size = max_size;
  union_table->data_bit_size = max_bit_size;
  union_table->field_alignment = max_field_alignment;
  union_table->record_alignment = max_record_alignment;
  union_table->pad_alignment = max_pad_alignment;
}

// The union table of a variant part is placed after the fields, at the
// alignment of the record's packing.
void pdecvar_place_variant_part(tabstractrecordsymtable* table, trecordsymtable* union_table) {
  const talignmentinfo& a = current_settings.alignment;
  // The union's size is rounded first, since it is added to the record's size below.
  union_table->align_record_size();
  std::int32_t align = 1;
  // Mode -3 aligns to 2 and mode -2 to 1. For 0 and -1 the union's own alignment counts, within
  // the settings' bounds; for the remaining modes it is the record's field alignment.
  const std::int8_t mode = table->field_alignment_mode;
  if (mode == -3) {
    align = 2;
  } else if (mode == -2) {
    align = 1;
  } else if (mode == 0 || mode == -1) {
    align = pdecvar_clamp_alignment(union_table->record_alignment, a.record_align_min, a.max_c_record_align);
  } else {
    align = pdecvar_clamp_alignment(table->field_alignment, a.record_align_min, a.record_align_max);
  }
  std::int64_t offset = table->data_size;
  // Rounds up to the next multiple: with 5 bytes of fields and an alignment of 4 the part starts
  // at (5 + 3) / 4 * 4 = 8, and a union of 8 bytes brings the record to 16.
  if (align > 1) offset = (offset + align - 1) / align * align;
  table->insert_variant_part(union_table, offset);
  table->data_size = offset + union_table->data_size;
  // The variant part is placed in whole bytes, so a bit-packed record's bit count is derived again
  // from its byte size.
  if (table->uses_bit_packing()) table->data_bit_size = table->data_size * 8;
  // The record's alignment can only grow here, so that the most demanding branch is still aligned
  // when the whole record is.
  if (table->record_alignment < union_table->record_alignment)
    table->record_alignment = union_table->record_alignment;
}

}  // namespace

// Reads fixed fields and then at most one variant part. It calls itself through
// pdecvar_read_variant_branches, with the union as the table and the branch's slot for a nested
// part. `end` or `)` is left for the caller.
void read_record_fields(tabstractrecordsymtable* table, bool in_variant, tvariantrecdesc** variant_slot) {
  // A field's type is read in the caller's block type (in mode delphi as a
  // variable's), so that a caret begins a pointer type in a type section.
  const tblock_type caller_block_type = block_type;
  const tblocktypeguard block_guard(bt_var);
  while (current_token == _ID && !record_fields_end_here())
    pdecvar_read_field_group(table, in_variant, caller_block_type);
  // The variant part, its tag and its branches' fields too, is read in the
  // block type of the fields, also when no field comes before it.
  block_type = current_settings.mode_switches.contains(m_delphi) ? bt_var_type : caller_block_type;
  if (current_token == _CASE) {
    consume_expected_token(_CASE);
    // A caller that names no slot gets the record's own; if the table has none either, desc stays
    // null and the layout is still built.
    if (variant_slot == nullptr) variant_slot = pdecvar_own_variant_slot(table);
    tvariantrecdesc* desc = nullptr;
    if (variant_slot != nullptr) {
      // A description already in the slot is released before the new one replaces it, so the slot
      // owns one at a time.
      free_variant_record_desc(*variant_slot);
      desc = new tvariantrecdesc();
      *variant_slot = desc;
    }
    pdecvar_read_variant_tag(table, desc);
    consume_expected_token(_OF);
    const talignmentinfo& a = current_settings.alignment;
    auto* union_table = create<trecordsymtable>("", current_settings.record_packing,
                                                static_cast<std::uint8_t>(a.record_align_min),
                                                static_cast<std::uint8_t>(a.max_c_record_align));
    // While it is on the stack, names in the branches are looked up in the union first.
    // pdecvar_read_variant_branches takes it off again.
    symtable_stack->push_table(union_table);
    pdecvar_read_variant_branches(union_table, desc);
    // Placing needs the final size and alignments, so it follows the branches. The temporary table
    // is freed only after its contents have gone into the record.
    pdecvar_place_variant_part(table, union_table);
    free_object(union_table);
  }
}

}  // namespace qxc
