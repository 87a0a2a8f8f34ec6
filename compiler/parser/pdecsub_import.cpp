// Import and public names of routines: the arguments of `external` (library,
// `name`, `index`), the import name of an external routine, and the
// assembler name and public alias a routine gets from its directives.
#include <string>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "parser/parsetokens.h"
#include "parser/pdecsub.h"
#include "parser/pexpr.h"
#include "scanner/scanner.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// The C++ convention is left out on purpose: both callers test pocall_cppdecl separately, because
// it takes the Itanium mangled name and not the C-level one.
bool is_c_style_import_convention(tproccalloption convention) {
  return convention == pocall_cdecl || convention == pocall_sysv_abi_cdecl || convention == pocall_ms_abi_cdecl;
}

// Gives an empty name for a routine without a symbol, so callers need no null test of their own.
shortstring import_routine_source_name(const tprocdef* routine) {
  return routine->routine_symbol != nullptr ? routine->routine_symbol->source_name() : shortstring();
}

// The owner's name as written, for the C-level names of methods.
shortstring import_owner_source_name(const tprocdef* routine) {
  tdef* owner = routine->owner_struct;
  if (owner == nullptr || (owner->def_kind != objectdef && owner->def_kind != recorddef)) return shortstring();
  const pshortstring& name = static_cast<tabstractrecorddef*>(owner)->record_source_name;
  return name.is_nil() ? shortstring() : name.value();
}

// The C-level name of a routine: the C prefix, for a method the owner's
// name and "_", then the routine's name as written.
shortstring c_level_routine_name(const tprocdef* routine) {
  // With the prefix "_", a method Bar of TFoo becomes "_TFoo_Bar" and a plain routine Bar becomes
  // "_Bar". Names keep the case they were written in, as C symbols are case-sensitive.
  shortstring name(target_system.c_prefix.view());
  if (routine->owner_struct != nullptr) name += import_owner_source_name(routine) + "_";
  return name + import_routine_source_name(routine);
}

// `name 'text'`: the import name, which may not be empty.
void read_import_name(tprocdef* routine) {
  // `name` arrives as an identifier token whose current_id_token is _NAME, so it is consumed as
  // _ID. The callers have checked the word with import_at_word.
  consume_expected_token(_ID);
  const shortstring name = parse_string_constant();
  // After this error neither the name nor po_has_importname is set. directive_external still
  // counts the routine as named and gives it no default name.
  if (name.empty()) {
    emit_message(parser_e_import_name_required);
    return;
  }
  routine->import_name = pshortstring(name.view());
  routine->routine_options.include(po_has_importname);
}

bool import_at_word(ttoken word) { return current_token == _ID && current_id_token == word; }

// Windows-like targets export a C routine under its name as written.
bool exports_c_routines_undecorated(tsystem system) {
  switch (system) {
    case system_i386_OS2:
    case system_i386_Win32:
    case system_i386_EMX:
    case system_x86_64_win64:
    case system_arm_wince:
    case system_i386_wince:
    case system_i8086_win16:
      return true;
    default:
      return false;
  }
}

// The public alias a calling convention gives; empty when it gives none.
shortstring public_alias_by_convention(tprocdef* routine) {
  if (is_c_style_import_convention(routine->calling_convention)) {
    // The undecorated name needs all three conditions. A method, or a routine that is public but
    // not exported, gets the C-level name on these targets too.
    if (routine->owner_struct == nullptr && routine->routine_options.contains(po_exports) &&
        exports_c_routines_undecorated(target_system.system))
      return import_routine_source_name(routine);
    return c_level_routine_name(routine);
  }
  if (routine->calling_convention == pocall_cppdecl)
    return shortstring(target_system.c_prefix.view()) + routine->itanium_mangled_name();
  return shortstring();
}

}  // namespace

// Completes a library name to the target's form while leaving the directory alone. With prefix
// "lib" and extension ".so", "/opt/foo" becomes "/opt/libfoo.so", and "libfoo.so" stays as it is.
std::string external_library_file_name(const std::string& written) {
  const std::string directory = extract_file_path(written);
  std::string file = written.substr(directory.size());
  // Only a missing extension is filled in, so a file written with another extension keeps it. The
  // prefix test below looks at the file part alone, and an empty prefix matches at once and adds
  // nothing.
  if (extract_file_ext(file).empty()) file += target_system.shared_lib_ext.str();
  const std::string prefix = target_system.shared_lib_prefix.str();
  if (file.compare(0, prefix.size(), prefix) != 0) file = prefix + file;
  return directory + file;
}

// Reads what follows the word `external`. The definition must be a routine: a routine type passed
// here is an internal error.
void directive_external(tabstractprocdef* def) {
  if (def == nullptr || def->def_kind != procdef) report_internal_error(2003042615);
  auto* routine = static_cast<tprocdef*>(def);
  // set_routine_assembler_names reads this flag when it decides whether an external routine is
  // given its import name.
  routine->set_forward_declared(false);
  // A global routine's parameters are at level 2, so a higher level means a routine nested in
  // another. Reading goes on after the message, so the rest of the directive is still consumed.
  if (routine->parameter_table != nullptr && routine->parameter_table->level > 2)
    emit_message(parser_e_cannot_declare_local_procedure);
  tdef* owner = routine->owner_struct;
  const bool external_java_owner = owner != nullptr && owner->def_kind == objectdef &&
                                   static_cast<tobjectdef*>(owner)->object_options.contains(oo_is_external) &&
                                   is_java_class_or_interface_type(owner);
  // The forms without a library, `external;` and `external name 'x';`, end here without
  // po_has_importdll. `name` must be tested before a string constant is read, or the word would be
  // parsed as part of that constant.
  if (external_java_owner || current_token == _SEMICOLON || import_at_word(_NAME)) {
    if (import_at_word(_NAME)) read_import_name(routine);
    return;
  }
  const std::string library = external_library_file_name(parse_string_constant().str());
  routine->import_library = pshortstring(library);
  routine->routine_options.include(po_has_importdll);
  bool named = false;
  bool numbered = false;
  if (import_at_word(_NAME)) {
    read_import_name(routine);
    named = true;
  }
  if (import_at_word(_INDEX)) {
    consume_expected_token(_ID);
    const Tconstexprint index = parse_integer_constant();
    numbered = true;
    // import_index has 16 bits, so the range is checked before the cast: 70000 would otherwise be
    // stored as 4464.
    if (index.overflow || constexprint_less(index, constexprint_from_int64(0)) ||
        constexprint_greater(index, constexprint_from_int64(65535)))
      emit_message(parser_e_range_check_error_while);
    else
      routine->import_index = static_cast<std::uint16_t>(index.uvalue);
  }
  // A library import with neither part is imported under the routine's name as written. With
  // `index` alone the name stays nil, so the import goes by number.
  if (!named && !numbered) {
    routine->import_name = pshortstring(import_routine_source_name(routine).view());
    routine->routine_options.include(po_has_importname);
  }
}

shortstring external_import_name(tprocdef* def) {
  if (!def->routine_options.contains(po_external)) report_internal_error(200412151);
  // An import index of 0 means that there is none. A library import written without name or index
  // also takes this branch, since directive_external gave it a name; a bare `external;` goes on to
  // the convention's name.
  if (!def->import_name.is_nil() || def->import_index != 0) {
    const std::string library = def->import_library.is_nil() ? std::string() : def->import_library.value().str();
    const shortstring name = def->import_name.is_nil() ? shortstring() : def->import_name.value();
    return compose_import_name(library, name, def->import_index, def->calling_convention);
  }
  if (is_c_style_import_convention(def->calling_convention)) return c_level_routine_name(def);
  if (def->calling_convention == pocall_cppdecl)
    return shortstring(target_system.c_prefix.view()) + def->itanium_mangled_name();
  if (current_settings.mode_switches.contains(m_mac))
    return shortstring(target_system.c_prefix.view()) + import_routine_source_name(def);
  return import_routine_source_name(def);
}

void set_routine_assembler_names(tprocdef* def) {
  // A routine that already has po_has_mangledname keeps its name; only the public alias below can
  // still be added.
  if (!def->routine_options.contains(po_has_mangledname)) {
    if (def->routine_options.contains(po_external)) {
      // The name is withheld just when the routine is no longer forward and has matched a
      // redeclaration.
      if (def->is_forward_declared() || !def->has_matched_redeclaration()) {
        const shortstring name = external_import_name(def);
        if (!name.empty()) def->assign_assembler_name(name);
        if (def->routine_options.contains(po_compilerproc)) def->hide_routine_symbol();
      }
    } else if (def->routine_options.contains(po_compilerproc) && def->routine_symbol != nullptr) {
      // A compiler routine with a body is known by its lookup name in lower case, so MYPROC gets
      // the symbol "myproc".
      def->assign_assembler_name(lowercase_shortstring(def->routine_symbol->lookup_name()));
    }
  }
  if ((def->routine_options.contains(po_exports) || def->routine_options.contains(po_public)) &&
      !def->routine_options.contains(po_has_public_name)) {
    const shortstring alias = public_alias_by_convention(def);
    if (!alias.empty()) def->alias_names->insert_string_first(alias.str());
    // Set even when the convention gave no alias, so that a second call for the same routine does
    // not insert one again.
    def->routine_options.include(po_has_public_name);
  }
}

}  // namespace qxc
