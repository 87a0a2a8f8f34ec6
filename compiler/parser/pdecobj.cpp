// Object, class, interface and helper declarations: attributes, parents and
// implemented interfaces, GUIDs, helpers' extended types and the members.
#include "parser/pdecobj.h"

#include <string>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "parser/parsetokens.h"
#include "parser/pdecsub.h"
#include "parser/pdecvar.h"
#include "parser/pexpr.h"
#include "parser/pparautl.h"
#include "parser/psub.h"
#include "parser/ptype.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

bool pdecobj_is(ttoken t) { return current_token == t || (current_token == _ID && current_id_token == t); }

[[noreturn]] void pdecobj_not_built_yet(const char* what) {
  report_message_text(vl_fatal, std::string(what) + " cannot be compiled yet");
  throw ECompilerAbort();
}

bool pdecobj_is_interface_kind(tobjecttyp kind) {
  return kind == odt_interfacecom || kind == odt_interfacecorba || kind == odt_dispinterface;
}

// A method heading inside the declaration, with its directives; its place
// among the declarations of its name and the marks it gives the type.
void pdecobj_read_method(tobjectdef* def, bool class_method, tvisibility visibility) {
  const ttoken kind_token = current_token;
  const bool saved_only = parsing_declarations_only;
  parsing_declarations_only = true;
  tprocdef* pd = nullptr;
  try {
    pd = parse_routine_declaration(class_method, def, false);
  } catch (...) {
    parsing_declarations_only = saved_only;
    throw;
  }
  parsing_declarations_only = saved_only;
  if (pd == nullptr) return;
  pd->visibility = visibility;
  parse_object_method_directives(pd);
  if (current_settings.mode_switches.contains(m_mac)) pd->routine_options.include(po_virtualmethod);
  handle_calling_convention(pd, hcc_all_flags);
  add_routine_definition(pd);
  if (pd->routine_options.contains(po_msgint)) def->object_options.include(oo_has_msgint);
  if (pd->routine_options.contains(po_msgstr)) def->object_options.include(oo_has_msgstr);
  if (pd->routine_options.contains(po_virtualmethod)) def->object_options.include(oo_has_virtual);
  if (kind_token == _CONSTRUCTOR)
    def->object_options.include(class_method ? oo_has_class_constructor : oo_has_constructor);
  if (kind_token == _DESTRUCTOR) {
    if (class_method) {
      def->object_options.include(oo_has_class_destructor);
    } else {
      def->object_options.include(oo_has_destructor);
      def->object_options.include(oo_has_new_destructor);
    }
  }
  while (parse_symbol_hint_directives(pd->symbol_options, pd->deprecated_message)) consume_token_if(_SEMICOLON);
}

// `abstract` and `sealed` of classes and old-style objects.
void pdecobj_read_attributes(tobjectdef* def) {
  if (def->object_kind != odt_class && def->object_kind != odt_object) return;
  for (;;) {
    if (pdecobj_is(_ABSTRACT)) {
      consume_expected_token(current_token);
      def->object_options.include(oo_is_abstract);
    } else if (pdecobj_is(_SEALED)) {
      consume_expected_token(current_token);
      def->object_options.include(oo_is_sealed);
    } else {
      break;
    }
  }
  if (def->object_options.contains(oo_is_abstract) && def->object_options.contains(oo_is_sealed))
    emit_message(parser_e_abstract_sealed_conflict);
}

void pdecobj_add_interface(tobjectdef* def, tdef* type) {
  if (!is_interface_type(type)) {
    emit_message1(type_e_interface_type_expected_but, type_name_for_message(type, nullptr).str());
    return;
  }
  auto* intf = static_cast<tobjectdef*>(type);
  if (intf->object_options.contains(oo_is_forward) || intf->object_options.contains(oo_is_formal)) {
    emit_message1(parser_e_forward_declaration_must_resolved, type_name_for_message(intf, nullptr).str());
    return;
  }
  if (def->implemented_interfaces == nullptr) def->implemented_interfaces = new TKZObjectList(true);
  for (std::int32_t i = 0; i < def->implemented_interfaces->item_count(); ++i)
    if (static_cast<TImplementedInterface*>(def->implemented_interfaces->item_at(i))->interface_def == intf) {
      emit_message1(sym_e_duplicate_identifier, intf->record_name.value().str());
      return;
    }
  def->implemented_interfaces->append(new TImplementedInterface(intf));
}

// The parent in parentheses, then the implemented interfaces of a class.
void pdecobj_read_parents(tobjectdef* def) {
  tobjectdef* parent = nullptr;
  tdef* first_interface = nullptr;
  const bool has_list = current_token == _LKLAMMER;
  if (has_list) {
    consume_expected_token(_LKLAMMER);
    const tfileposinfo pos = current_token_position;
    tdef* first = read_anonymous_type();
    if (def->object_kind == odt_dispinterface) {
      emit_message_at(pos, parser_e_dispinterface_cannot_parent_class);
    } else if (first != error_definition && first->def_kind != objectdef) {
      emit_message1_at(pos, type_e_class_type_expected_but, type_name_for_message(first, nullptr).str());
    } else if (first != error_definition) {
      auto* object = static_cast<tobjectdef*>(first);
      switch (def->object_kind) {
        case odt_class:
          if (is_class_type(object)) {
            if (object->object_options.contains(oo_is_sealed))
              emit_message1_at(pos, parser_e_cannot_create_descendant_sealed, type_name_for_message(object, nullptr).str());
            parent = object;
          } else if (is_interface_type(object)) {
            first_interface = object;
          } else {
            emit_message_at(pos, parser_e_mix_different_kind_objects);
            parent = object;
          }
          break;
        case odt_object:
          if (!is_old_object_type(object)) {
            emit_message_at(pos, parser_e_mix_different_kind_objects);
          } else if (object->object_options.contains(oo_is_sealed)) {
            emit_message1_at(pos, parser_e_cannot_create_descendant_sealed, type_name_for_message(object, nullptr).str());
          }
          parent = object;
          break;
        case odt_interfacecom:
        case odt_interfacecorba:
          if (!is_interface_type(object)) {
            emit_message_at(pos, parser_e_mix_different_kind_objects);
          } else {
            def->object_kind = object->object_kind;
          }
          parent = object;
          break;
        case odt_helper:
          if (is_helper_type(object)) {
            parent = object;
          } else {
            emit_message_at(pos, type_e_helper_type_expected);
          }
          break;
        default:
          emit_message_at(pos, parser_e_mix_different_kind_objects);
          parent = object;
          break;
      }
    }
  }
  if (parent == nullptr) {
    if (def->object_kind == odt_class && class_tobject_type != nullptr && class_tobject_type != def)
      parent = class_tobject_type;
    else if (def->object_kind == odt_interfacecom && interface_iunknown_type != nullptr && interface_iunknown_type != def)
      parent = interface_iunknown_type;
    else if (def->object_kind == odt_dispinterface)
      parent = interface_idispatch_type;
  }
  if (parent != nullptr) {
    if (parent->object_options.contains(oo_is_forward)) {
      emit_message1(parser_e_forward_declaration_class_must, type_name_for_message(parent, nullptr).str());
    } else {
      def->set_parent(parent);
    }
  }
  if (has_list) {
    if (def->object_kind == odt_class) {
      if (first_interface != nullptr) pdecobj_add_interface(def, first_interface);
      while (consume_token_if(_COMMA)) pdecobj_add_interface(def, read_anonymous_type());
    }
    consume_expected_token(_RKLAMMER);
  }
  def->object_options.exclude(oo_is_forward);
}

// `[` GUID text `]` of an interface.
void pdecobj_read_guid(tobjectdef* def) {
  if (current_token == _LECKKLAMMER) {
    consume_expected_token(_LECKKLAMMER);
    const tfileposinfo pos = current_token_position;
    if (current_token == _CSTRING || current_token == _CCHAR) {
      const shortstring text = parse_string_constant();
      def->prepare_guid();
      def->guid_text = pshortstring(text.view());
      if (!parse_guid_text(text.view(), *def->guid)) {
        if (def->object_kind != odt_interfacecorba) emit_message_at(pos, parser_e_improper_guid_syntax);
      } else {
        def->object_options.include(oo_has_valid_guid);
      }
    } else {
      emit_message(parser_e_illegal_expression);
      delete parse_sub_expression(opcompare, texprflags{ef_accept_equal}, nullptr);
    }
    consume_expected_token(_RECKKLAMMER);
  } else if (def->object_kind == odt_dispinterface) {
    emit_message(parser_e_dispinterface_needs_guid);
  }
}

// `for` and the type a helper extends.
void pdecobj_read_extended_type(tobjectdef* def) {
  consume_expected_token(_FOR);
  const tfileposinfo pos = current_token_position;
  tdef* type = read_anonymous_type();
  tdef* extended = error_definition;
  switch (def->helper_kind) {
    case ht_class:
      if (is_class_type(type)) {
        extended = type;
      } else if (type != error_definition) {
        emit_message1_at(pos, type_e_class_type_expected_but, type_name_for_message(type, nullptr).str());
      }
      break;
    case ht_record:
      if (type->def_kind == objectdef) {
        emit_message_at(pos, type_e_record_type_expected);
      } else if (is_record_type(type) || (current_settings.mode_switches.contains(m_delphi) && type != error_definition)) {
        extended = type;
      } else if (type != error_definition) {
        emit_message_at(pos, type_e_record_type_expected);
      }
      break;
    default:
      if (type != error_definition) extended = type;
      break;
  }
  def->extended_def = extended;
}

void pdecobj_read_members(tobjectdef* def) {
  tabstractrecordsymtable* table = def->member_table;
  tvisibility visibility = def->object_options.contains(oo_can_have_published) ? vis_published : vis_public;
  bool fields_allowed = true;
  bool class_prefix = false;
  bool class_fields = false;  // after `class var`, until the next section or member kind
  const bool no_fields = pdecobj_is_interface_kind(def->object_kind) || def->object_kind == odt_helper;
  for (;;) {
    if (current_token == _END) {
      consume_expected_token(_END);
      return;
    }
    if (current_token == _EOF) {
      consume_expected_token(_END);
      return;
    }
    struct tpdecobj_section {
      ttoken token;
      tvisibility visibility;
      tobjectoption option;
    };
    static constexpr tpdecobj_section pdecobj_sections[] = {
        {_PUBLIC, vis_public, oo_none},
        {_PRIVATE, vis_private, oo_has_private},
        {_PROTECTED, vis_protected, oo_has_protected},
        {_PUBLISHED, vis_published, oo_none},
    };
    bool section = false;
    for (const tpdecobj_section& s : pdecobj_sections) {
      if (!pdecobj_is(s.token)) continue;
      if (pdecobj_is_interface_kind(def->object_kind)) emit_message(parser_e_access_specifiers_cannot_used);
      consume_expected_token(current_token);
      visibility = s.visibility;
      if (s.option != oo_none) def->object_options.include(s.option);
      section = true;
    }
    if (!section && pdecobj_is(_STRICT)) {
      consume_expected_token(current_token);
      if (pdecobj_is(_PRIVATE)) {
        visibility = vis_strictprivate;
        def->object_options.include(oo_has_strictprivate);
      } else if (pdecobj_is(_PROTECTED)) {
        visibility = vis_strictprotected;
        def->object_options.include(oo_has_strictprotected);
      } else {
        emit_message(parser_e_protected_private_expected);
      }
      if (pdecobj_is_interface_kind(def->object_kind)) emit_message(parser_e_access_specifiers_cannot_used);
      if (current_token == _ID) consume_expected_token(_ID);
      section = true;
    }
    if (section) {
      fields_allowed = true;
      class_prefix = false;
      class_fields = false;
      continue;
    }
    if (pdecobj_is(_PROPERTY)) {
      parse_structure_property(class_prefix, def, visibility);
      fields_allowed = false;
      class_prefix = false;
      class_fields = false;
      continue;
    }
    if (current_token == _CLASS) {
      consume_expected_token(_CLASS);
      class_prefix = true;
      continue;
    }
    if (current_token == _FUNCTION || current_token == _PROCEDURE || current_token == _CONSTRUCTOR ||
        current_token == _DESTRUCTOR) {
      pdecobj_read_method(def, class_prefix, visibility);
      fields_allowed = false;
      class_prefix = false;
      class_fields = false;
      continue;
    }
    if (current_token == _TYPE || current_token == _CONST || current_token == _THREADVAR)
      pdecobj_not_built_yet("Nested types, constants and thread variables of object types");
    if (current_token == _VAR) {
      consume_expected_token(_VAR);
      fields_allowed = true;
      class_fields = class_prefix;
      class_prefix = false;
      continue;
    }
    if (current_token != _ID) {
      consume_expected_token(_ID);
      return;
    }
    if (no_fields && !(class_prefix && def->object_kind == odt_helper)) emit_message(parser_e_interface_helper_objective_c);
    if (!fields_allowed) emit_message(parser_e_fields_cannot_appear_after);
    if (visibility == vis_published && !def->object_options.contains(oo_can_have_published))
      emit_message(parser_e_class_cannot_published_section);
    read_object_field_entry(table, visibility, class_fields);
    class_prefix = false;
  }
}

}  // namespace

tobjectdef* parse_object_declaration(tobjecttyp kind, const shortstring& written, ttypesym* sym,
                                     tobjectdef* forward, thelpertype helper) {
  tparsernestingguard guard;
  tdef* const saved_structure = current_structure_def;
  tobjectdef* def = nullptr;
  if (forward != nullptr && forward->object_kind == kind) {
    def = forward;
  } else {
    if (forward != nullptr) emit_message(parser_e_forward_type_definition_does);
    if (written.empty()) emit_message(parser_f_anonymous_class_definitions_not);
    def = cobjectdef->construct(kind, written, nullptr, true);
    def->helper_kind = helper;
    def->object_options.include(oo_is_forward);
  }
  const bool completion = def == forward;
  if (current_settings.local_switches.contains(cs_generate_rtti) &&
      (kind == odt_class || kind == odt_interfacecom || kind == odt_helper))
    def->object_options.include(oo_can_have_published);
  tdef* saved_sym_type = sym != nullptr ? sym->type_def : nullptr;
  current_structure_def = def;
  try {
    if (completion || current_token != _SEMICOLON) {
      if (kind == odt_helper)
        def->object_options.include(oo_is_classhelper);
      else
        pdecobj_read_attributes(def);
      if (sym != nullptr) {
        sym->type_def = def;
        def->type_sym = sym;
      }
      symtable_stack->push_table(def->member_table);
      push_declared_structure(def);
      try {
        pdecobj_read_parents(def);
        if (kind == odt_helper) pdecobj_read_extended_type(def);
        if (pdecobj_is_interface_kind(def->object_kind)) pdecobj_read_guid(def);
        if (!(kind == odt_class && current_token == _SEMICOLON)) pdecobj_read_members(def);
      } catch (...) {
        pop_declared_structure();
        symtable_stack->pop_table(def->member_table);
        throw;
      }
      pop_declared_structure();
      symtable_stack->pop_table(def->member_table);
      if (sym != nullptr) sym->type_def = saved_sym_type;
    } else if (kind == odt_helper) {
      consume_expected_token(_FOR);
    }
  } catch (...) {
    if (sym != nullptr) sym->type_def = saved_sym_type;
    current_structure_def = saved_structure;
    throw;
  }
  if (!def->object_options.contains(oo_has_vmt) && !def->object_options.contains(oo_is_forward) &&
      kind != odt_helper &&
      (def->object_options.contains(oo_has_virtual) || def->object_options.contains(oo_has_constructor) ||
       def->object_options.contains(oo_has_destructor) || is_class_type(def)))
    def->insert_vmt_field();
  def->member_table->align_record_size();
  current_structure_def = saved_structure;
  return def;
}

}  // namespace qxc
