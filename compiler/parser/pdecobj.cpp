// Object, class, interface and helper declarations: attributes, parents and
// implemented interfaces, GUIDs, helpers' extended types and the members.
#include "parser/pdecobj.h"

#include <string>

#include "driver/comphook.h"
#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "parser/parsetokens.h"
#include "parser/pdecl.h"
#include "parser/pdecsub.h"
#include "parser/pdecvar.h"
#include "parser/pexpr.h"
#include "parser/pgentype.h"
#include "parser/pparautl.h"
#include "parser/psub.h"
#include "parser/ptype.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Words such as `abstract`, `private` or `name` may reach the parser either as a keyword token or
// as _ID with the word in current_id_token, and both forms match here. After a match the token
// really present can be _ID, so callers consume current_token and not the token they asked for.
bool pdecobj_is(ttoken t) { return current_token == t || (current_token == _ID && current_id_token == t); }


// Java interfaces and Objective-C protocols are left out on purpose of this test: they take no
// GUID, and the places that treat them like interfaces name them separately.
bool pdecobj_is_interface_kind(tobjecttyp kind) {
  return kind == odt_interfacecom || kind == odt_interfacecorba || kind == odt_dispinterface;
}

bool pdecobj_is_objc_kind(tobjecttyp kind) {
  return kind == odt_objcclass || kind == odt_objcprotocol || kind == odt_objccategory;
}

bool pdecobj_is_java_kind(tobjecttyp kind) { return kind == odt_javaclass || kind == odt_interfacejava; }

// Interfaces, protocols and Java interfaces have only virtual methods, none
// of which waits for a body; every method of an Objective-C class is
// virtual too.
void pdecobj_make_methods_virtual(tobjectdef* def) {
  // The kind is read from the definition and not from the kind the declaration began with, because
  // pdecobj_read_parents and parse_object_declaration may have changed it by now. This runs after
  // parse_object_declaration has decided on the method table field, so the oo_has_virtual set here
  // adds no such field to an interface.
  const tobjecttyp kind = def->object_kind;
  const bool interface_like =
      pdecobj_is_interface_kind(kind) || kind == odt_objcprotocol || kind == odt_interfacejava;
  if (!interface_like && kind != odt_objcclass) return;
  TKZObjectList* definitions = def->member_table->definitions;
  for (std::int32_t i = 0; i < definitions->item_count(); ++i) {
    auto* d = static_cast<tdef*>(definitions->item_at(i));
    // The member table's definitions also hold types nested in the structure, so entries that are
    // not routines are passed over before the cast to tprocdef.
    if (d->def_kind != procdef) continue;
    auto* routine = static_cast<tprocdef*>(d);
    routine->routine_options.include(po_virtualmethod);
    if (interface_like) routine->set_forward_declared(false);
  }
  if (interface_like) def->object_options.include(oo_has_virtual);
}

// An Objective-C category is held as an Objective-C class that is a class
// helper.
bool pdecobj_is_category(const tobjectdef* def) {
  // Both forms occur: odt_objccategory holds until parse_object_declaration begins the body, where
  // the kind becomes odt_objcclass with oo_is_classhelper. The second test is therefore the one
  // that counts while parents and members are read.
  return def->object_kind == odt_objccategory ||
         (def->object_kind == odt_objcclass && def->object_options.contains(oo_is_classhelper));
}

std::string pdecobj_source_name(const tabstractrecorddef* def) {
  return def->record_source_name.is_nil() ? std::string() : def->record_source_name.value().str();
}

// Where constructors and destructors may stand, said before the heading.
void pdecobj_check_method_place(tobjectdef* def, bool class_method, tvisibility visibility) {
  // Must run while `constructor` or `destructor` is still the current token. The tests are
  // independent, so one heading can give several messages, and none of them stops the method from
  // being read. A second plain destructor is found through oo_has_new_destructor, a second class
  // constructor or destructor through its own flag; pdecobj_read_method sets these flags after
  // each heading.
  const ttoken kind_token = current_token;
  if (visibility == vis_published && !def->object_options.contains(oo_can_have_published))
    emit_message(parser_e_class_cannot_published_section);
  const bool interface_kind = pdecobj_is_interface_kind(def->object_kind);
  const bool objc_kind = def->object_kind == odt_objcclass || def->object_kind == odt_objcprotocol;
  const bool helper = def->object_kind == odt_helper;
  if (kind_token == _DESTRUCTOR) {
    if (!class_method && def->object_options.contains(oo_has_new_destructor))
      emit_message(parser_n_class_should_one_destructor);
    if (interface_kind) emit_message(parser_e_con_destructors_not_allowed);
    if (helper) emit_message(parser_e_destructors_not_allowed_records);
    // `published` counts as not public here, while the constructor test below accepts it.
    if (visibility != vis_public) emit_message(parser_w_destructor_should_public);
    if (objc_kind) emit_message(parser_e_objective_c_does_not);
    if (class_method && def->object_options.contains(oo_has_class_destructor))
      emit_message1(parser_e_only_one_class_destructor, pdecobj_source_name(def));
  } else if (kind_token == _CONSTRUCTOR) {
    if (visibility != vis_public && visibility != vis_published) emit_message(parser_w_constructor_should_public);
    if (interface_kind) emit_message(parser_e_con_destructors_not_allowed);
    if (objc_kind) emit_message(parser_e_objective_c_does_not);
    if (class_method && helper) emit_message(parser_e_class_constructors_not_allowed);
    if (class_method && def->object_options.contains(oo_has_class_constructor))
      emit_message1(parser_e_only_one_class_constructor, pdecobj_source_name(def));
  }
}

// A method heading inside the declaration, with its directives; its place
// among the declarations of its name and the marks it gives the type.
void pdecobj_read_method(tobjectdef* def, bool class_method, tvisibility visibility, bool is_generic) {
  // Kept because parse_routine_declaration moves past the keyword, and the tests further down
  // still need to know whether this was a constructor, a destructor or a plain routine.
  const ttoken kind_token = current_token;
  pdecobj_check_method_place(def, class_method, visibility);
  // The flag is global parser state. It is put back on the normal path and when the heading
  // throws, before the exception travels on, so code read after this class does not inherit the
  // declarations-only mode.
  const bool saved_only = parsing_declarations_only;
  parsing_declarations_only = true;
  tprocdef* pd = nullptr;
  try {
    pd = parse_routine_declaration(class_method, def, is_generic);
  } catch (...) {
    parsing_declarations_only = saved_only;
    throw;
  }
  parsing_declarations_only = saved_only;
  // Without a definition nothing is recorded in the type: no visibility, no flags and no entry
  // among the routines.
  if (pd == nullptr) return;
  pd->visibility = visibility;
  parse_object_method_directives(pd);
  // A dispinterface method without `dispid` takes the next identifier.
  if (def->object_kind == odt_dispinterface && !pd->routine_options.contains(po_dispid)) {
    // The number is drawn only after the directives were read, because an explicit `dispid` shows
    // itself by po_dispid. Setting po_dispid here as well makes both cases look alike to later
    // code.
    pd->dispatch_id = def->next_dispatch_id();
    pd->routine_options.include(po_dispid);
  }
  // In mode m_mac each method becomes virtual without a directive. This has to stand before the
  // test of po_virtualmethod below, which passes the fact on to the type as oo_has_virtual.
  if (current_settings.mode_switches.contains(m_mac)) pd->routine_options.include(po_virtualmethod);
  // Record and type helpers have no class reference to pass.
  if (class_method && (kind_token == _FUNCTION || kind_token == _PROCEDURE) && def->object_kind == odt_helper &&
      (def->helper_kind == ht_record || def->helper_kind == ht_type) &&
      !pd->routine_options.contains(po_staticmethod))
    emit_message_at(pd->declaration_pos, parser_e_class_methods_must_static);
  handle_calling_convention(pd, hcc_all_flags);
  add_routine_definition(pd);
  // A generic method marks the member table it belongs to and, through set_option_upwards, the
  // tables around it.
  if (pd->generic_params != nullptr && pd->options.contains(df_generic)) def->member_table->set_option_upwards(sto_has_generic);
  if (pd->routine_options.contains(po_msgint)) def->object_options.include(oo_has_msgint);
  if (pd->routine_options.contains(po_msgstr)) def->object_options.include(oo_has_msgstr);
  // Calls of these methods are message sends, their names selectors.
  if (is_objc_class_or_protocol_type(def)) pd->routine_options.include(po_objc);
  // From here on the routine's marks are gathered into the type. parse_object_declaration reads
  // oo_has_virtual, oo_has_constructor and oo_has_destructor once the members are finished, to
  // decide whether the type needs a method table field.
  if (pd->routine_options.contains(po_virtualmethod)) def->object_options.include(oo_has_virtual);
  if (kind_token == _CONSTRUCTOR)
    def->object_options.include(class_method ? oo_has_class_constructor : oo_has_constructor);
  if (kind_token == _DESTRUCTOR) {
    // A class destructor gets a flag of its own and leaves oo_has_destructor alone. An old-style
    // object whose only special member is a class destructor is thus given no method table field
    // on its account; the class constructor above is kept apart in the same way.
    if (class_method) {
      def->object_options.include(oo_has_class_destructor);
    } else {
      def->object_options.include(oo_has_destructor);
      def->object_options.include(oo_has_new_destructor);
    }
  }
  while (parse_symbol_hint_directives(pd->symbol_options, pd->deprecated_message)) consume_token_if(_SEMICOLON);
}

// `external`, the library (C++ classes) and `name` of a foreign class; the
// external name is the name as written unless `name` gives one.  The
// library becomes the type's import library (kept in package_path, which a
// C++ class uses for nothing else: the unit's namespace is no library), under
// which the class's routines are imported.
void pdecobj_read_external_name(tobjectdef* def, const shortstring& written, bool with_library) {
  // The written name is stored before `external` is looked for, so a foreign class without the
  // directive has an external name too. For a C++ class, `external 'foo' name 'bar'` gives the
  // library derived from 'foo' and the name bar; `external name 'bar'` leaves the library empty; a
  // bare `external` keeps the written name.
  def->external_name = pshortstring(written.view());
  if (with_library) def->package_path = pshortstring();
  if (!pdecobj_is(_EXTERNAL)) return;
  consume_expected_token(current_token);
  if (with_library && (current_token == _CSTRING || current_token == _CCHAR))
    def->package_path = pshortstring(external_library_file_name(parse_string_constant().str()));
  if (pdecobj_is(_NAME)) {
    consume_expected_token(current_token);
    def->external_name = pshortstring(parse_string_constant().view());
  }
  // Set only when the directive was present. For an Objective-C type declared ahead,
  // parse_object_declaration uses this flag to turn the type into a formal class instead of
  // waiting for a body.
  def->object_options.include(oo_is_external);
}

// `abstract` and `sealed` of classes and old-style objects, the external
// names of C++ and Objective-C classes.
void pdecobj_read_attributes(tobjectdef* def, const shortstring& written) {
  if (def->object_kind == odt_cppclass) {
    pdecobj_read_external_name(def, written, true);
    return;
  }
  if (pdecobj_is_objc_kind(def->object_kind)) {
    pdecobj_read_external_name(def, written, false);
    return;
  }
  // The foreign kinds have returned above, so only classes and old-style objects reach the loop;
  // for interfaces and helpers nothing is consumed and the next token stays as it was.
  if (def->object_kind != odt_class && def->object_kind != odt_object) return;
  // The two words are accepted in either order and may be repeated. The conflict is tested after
  // the loop, so `abstract sealed` and `sealed abstract` give the same single message, and both
  // options stay set.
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
  // A formal type is refused as well as a forward one; pdecobj_add_protocol below refuses only the
  // forward one, since an external Objective-C type declared ahead is formal and may still be
  // named.
  if (intf->object_options.contains(oo_is_forward) || intf->object_options.contains(oo_is_formal)) {
    emit_message1(parser_e_forward_declaration_must_resolved, type_name_for_message(intf, nullptr).str());
    return;
  }
  // The list is created with the first accepted interface. Duplicates are found by comparing
  // definitions and not names, so a second name for the same definition is still a duplicate; a
  // refused entry leaves the list unchanged.
  if (def->implemented_interfaces == nullptr) def->implemented_interfaces = new TKZObjectList(true);
  for (std::int32_t i = 0; i < def->implemented_interfaces->item_count(); ++i)
    if (static_cast<TImplementedInterface*>(def->implemented_interfaces->item_at(i))->interface_def == intf) {
      emit_message1(sym_e_duplicate_identifier, intf->record_name.value().str());
      return;
    }
  def->implemented_interfaces->append(new TImplementedInterface(intf));
}

// A protocol an Objective-C type conforms to, or an interface a Java class
// implements.
void pdecobj_add_protocol(tobjectdef* def, tdef* type) {
  // One routine serves both languages: the kind of the declaring type chooses the test and the
  // message. An error definition is dropped without a message here, any other wrong type is named
  // in one.
  const bool java = pdecobj_is_java_kind(def->object_kind);
  if (java ? !is_java_interface_type(type) : !is_objc_protocol_type(type)) {
    if (type != error_definition)
      emit_message1(java ? type_e_interface_type_expected_but : type_e_objective_c_protocol_type,
                    type_name_for_message(type, nullptr).str());
    return;
  }
  auto* protocol = static_cast<tobjectdef*>(type);
  if (protocol->object_options.contains(oo_is_forward)) {
    emit_message1(parser_e_forward_declaration_must_resolved, type_name_for_message(protocol, nullptr).str());
    return;
  }
  if (def->implemented_interfaces == nullptr) def->implemented_interfaces = new TKZObjectList(true);
  for (std::int32_t i = 0; i < def->implemented_interfaces->item_count(); ++i)
    if (static_cast<TImplementedInterface*>(def->implemented_interfaces->item_at(i))->interface_def == protocol) {
      emit_message1(sym_e_duplicate_identifier, protocol->record_name.value().str());
      return;
    }
  def->implemented_interfaces->append(new TImplementedInterface(protocol));
}

// The parent in parentheses, then the implemented interfaces of a class.
void pdecobj_read_parents(tobjectdef* def) {
  // The first entry in the parentheses may be a parent or already an interface, which its type
  // alone tells. An interface is held in first_interface until the parent has been settled and is
  // then added ahead of the remaining entries, so the source order is kept.
  tobjectdef* parent = nullptr;
  tdef* first_interface = nullptr;
  const bool category = pdecobj_is_category(def);
  // A category names the class it extends.
  if (category && current_token != _LKLAMMER) consume_expected_token(_LKLAMMER);
  const bool has_list = current_token == _LKLAMMER;
  bool new_objc_root = false;
  if (has_list) {
    consume_expected_token(_LKLAMMER);
    const tfileposinfo pos = current_token_position;
    tdef* first = read_anonymous_type();
    // The entry has been read already, so parsing can go on after the message. The parent stays
    // nil and becomes interface_idispatch_type below.
    if (def->object_kind == odt_dispinterface) {
      emit_message_at(pos, parser_e_dispinterface_cannot_parent_class);
    } else if (first != error_definition && first->def_kind != objectdef) {
      if (category)
        emit_message_at(pos, type_e_objcclass_type_expected);
      else
        emit_message1_at(pos, type_e_class_type_expected_but, type_name_for_message(first, nullptr).str());
    } else if (first != error_definition) {
      auto* object = static_cast<tobjectdef*>(first);
      switch (def->object_kind) {
        case odt_class:
          if (is_class_type(object)) {
            // A sealed parent is reported and still becomes the parent, and so does an object of
            // the wrong kind in the branch below; only the error messages differ from an ordinary
            // declaration.
            if (object->object_options.contains(oo_is_sealed))
              emit_message1_at(pos, parser_e_cannot_create_descendant_sealed, type_name_for_message(object, nullptr).str());
            parent = object;
          } else if (is_interface_type(object)) {
            // In `class(IFoo)` the only entry is an interface, so parent stays nil here and the
            // default below supplies class_tobject_type.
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
            // An interface takes over the kind of its parent: declared as odt_interfacecom with an
            // odt_interfacecorba parent, it becomes odt_interfacecorba. pdecobj_read_guid runs
            // later and applies the rules of the kind set here.
            def->object_kind = object->object_kind;
          }
          parent = object;
          break;
        case odt_cppclass:
          if (!is_cpp_class_type(object)) emit_message_at(pos, parser_e_mix_different_kind_objects);
          parent = object;
          break;
        case odt_objcclass:
          if (category) {
            if (!is_objc_class_type(object)) emit_message_at(pos, type_e_objcclass_type_expected);
            parent = object;
          } else if (is_objc_class_type(object)) {
            parent = resolve_formal_class(object, true);
          } else if (is_objc_protocol_type(object)) {
            first_interface = object;
            // A class that names only protocols has no superclass. The mark distinguishes this
            // from a list whose first entry was wrong, where no hint about a new root is given.
            new_objc_root = true;
          } else {
            emit_message_at(pos, parser_e_mix_different_kind_objects);
            parent = object;
          }
          break;
        case odt_javaclass:
          if (is_java_class_type(object)) {
            parent = resolve_formal_class(object, true);
          } else if (is_java_interface_type(object)) {
            first_interface = object;
          } else {
            emit_message_at(pos, parser_e_mix_different_kind_objects);
            parent = object;
          }
          break;
        case odt_interfacejava:
          if (!is_java_interface_type(object)) emit_message_at(pos, parser_e_mix_different_kind_objects);
          parent = object;
          break;
        // A protocol gets no parent: what it lists first is handled like the protocols after the
        // commas and ends up in implemented_interfaces.
        case odt_objcprotocol:
          if (is_objc_protocol_type(object))
            first_interface = object;
          else
            emit_message_at(pos, parser_e_mix_different_kind_objects);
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
  // Default parents. The tests against nil cover the time before the root types are known, and the
  // tests against def keep the root class and the root interface from becoming their own parent
  // while they are being declared.
  if (parent == nullptr) {
    if (def->object_kind == odt_class && class_tobject_type != nullptr && class_tobject_type != def)
      parent = class_tobject_type;
    else if (def->object_kind == odt_interfacecom && interface_iunknown_type != nullptr && interface_iunknown_type != def)
      parent = interface_iunknown_type;
    else if (def->object_kind == odt_dispinterface)
      parent = interface_idispatch_type;
    else if (def->object_kind == odt_objcclass && !category && (!has_list || new_objc_root))
      new_objc_root = true;
  }
  if (new_objc_root) emit_message(parser_h_defining_new_objective_c);
  if (parent != nullptr) {
    // A parent whose body has not been read is refused, and set_parent is not called. Since def
    // itself carries oo_is_forward until the end of this method, a type that names itself as its
    // parent is caught by the same test.
    if (parent->object_options.contains(oo_is_forward)) {
      emit_message1(parser_e_forward_declaration_class_must, type_name_for_message(parent, nullptr).str());
    } else {
      def->set_parent(parent);
    }
  }
  // For `class(TBase, IA, IB)` the parent is TBase and the loop adds IA and IB; for `class(IA,
  // IB)` first_interface is IA and the loop adds IB. For kinds outside these two branches no comma
  // is read, so the closing parenthesis must follow the first entry.
  if (has_list) {
    if (def->object_kind == odt_class) {
      if (first_interface != nullptr) pdecobj_add_interface(def, first_interface);
      while (consume_token_if(_COMMA)) pdecobj_add_interface(def, read_anonymous_type());
    } else if (def->object_kind == odt_objcclass || def->object_kind == odt_objcprotocol ||
               def->object_kind == odt_javaclass) {
      if (first_interface != nullptr) pdecobj_add_protocol(def, first_interface);
      while (consume_token_if(_COMMA)) pdecobj_add_protocol(def, read_anonymous_type());
    }
    consume_expected_token(_RKLAMMER);
  }
  // From this point the type counts as having its body. This must stay after the parent test
  // above, and before the method table decision in parse_object_declaration, which passes over
  // types that are still forward.
  def->object_options.exclude(oo_is_forward);
}

// `[` GUID text `]` of an interface.
void pdecobj_read_guid(tobjectdef* def) {
  // The bracketed text is optional except for a dispinterface, which gets a message without it.
  // The branch taken depends on the token alone, so other interfaces without a GUID simply go on
  // to their members.
  if (current_token == _LECKKLAMMER) {
    consume_expected_token(_LECKKLAMMER);
    const tfileposinfo pos = current_token_position;
    if (current_token == _CSTRING || current_token == _CCHAR) {
      const shortstring text = parse_string_constant();
      // Has to come before the text is parsed, because the parse writes its result through
      // def->guid.
      def->prepare_guid();
      def->guid_text = pshortstring(text.view());
      if (!parse_guid_text(text.view(), *def->guid)) {
        // A CORBA interface may carry any text as its identifier: with ['myservice'] there is no
        // message, guid_text holds myservice and oo_has_valid_guid stays off. Code that needs a
        // real GUID has to test that option and not whether the text is present.
        if (def->object_kind != odt_interfacecorba) emit_message_at(pos, parser_e_improper_guid_syntax);
      } else {
        def->object_options.include(oo_has_valid_guid);
      }
    } else {
      emit_message(parser_e_illegal_expression);
      // The expression is parsed and its tree thrown away, so that the parser stands at the
      // closing bracket again.
      delete parse_sub_expression(opcompare, texprflags{ef_accept_equal}, nullptr);
    }
    consume_expected_token(_RECKKLAMMER);
  } else if (def->object_kind == odt_dispinterface) {
    emit_message(parser_e_dispinterface_needs_guid);
  }
}

// Types a type helper cannot extend: routines and routine variables, files,
// formal, forward and undefined types, class references and the object
// kinds other than classes, interfaces and dispinterfaces.
bool pdecobj_type_helper_refuses(tdef* type) {
  // Kinds not listed, records among them, fall to the default and may be extended. Old-style
  // objects and the foreign classes are refused by the objectdef case.
  switch (type->def_kind) {
    case procdef:
    case procvardef:
    case filedef:
    case formaldef:
    case classrefdef:
    case forwarddef:
    case undefineddef:
      return true;
    case objectdef:
      return !is_class_type(type) && !is_interface_type(type) && !is_dispinterface_type(type);
    default:
      return false;
  }
}

// The parent helper of a helper being declared; nil without one.
tobjectdef* pdecobj_parent_helper(tobjectdef* def) {
  tobjectdef* parent = def->parent;
  return parent != nullptr && parent->object_kind == odt_helper ? parent : nullptr;
}

// A class (or interface) a helper extends: below its parent helper's class.
tdef* pdecobj_class_extension(tobjectdef* def, tdef* type, const tfileposinfo& pos) {
  // Without a parent helper, or when the parent's own extended type is missing or failed, there is
  // nothing to compare with and the type is taken as it is. That way one wrong parent does not
  // cause a further message in each helper built on it.
  tobjectdef* parent = pdecobj_parent_helper(def);
  if (parent == nullptr || parent->extended_def == error_definition || parent->extended_def == nullptr) return type;
  tdef* base = parent->extended_def;
  // A parent helper of another kind (a record or type helper) extends no
  // class this one could extend a subclass of.
  if (base->def_kind == objectdef && type_derives_from(type, base)) return type;
  // If the parent helper extends TBase, a helper for a class derived from TBase passes above,
  // while one for an unrelated class ends here and gets error_definition, which keeps it from
  // being registered.
  emit_message1_at(pos, type_e_derived_class_helper_must, type_name_for_message(base, nullptr).str());
  return error_definition;
}

// Any other type a record or type helper extends: its parent helper's own.
tdef* pdecobj_plain_extension(tobjectdef* def, tdef* type, const tfileposinfo& pos) {
  // Types without inheritance leave no room for a narrower one: a helper derived from a helper for
  // Integer must itself be for Integer. The same cases as for classes are excused from the
  // comparison.
  tobjectdef* parent = pdecobj_parent_helper(def);
  if (parent == nullptr || parent->extended_def == error_definition || parent->extended_def == nullptr) return type;
  if (types_are_equal(type, parent->extended_def)) return type;
  emit_message1_at(pos, type_e_derived_record_type_helper, type_name_for_message(parent->extended_def, nullptr).str());
  return error_definition;
}

// `for` and the type a helper extends.
void pdecobj_read_extended_type(tobjectdef* def) {
  // Needs the parents to have been read already, as the extended type is checked against that of
  // the parent helper. A helper without a kind is an error of the compiler itself and not of the
  // source.
  if (def->helper_kind == ht_none) report_internal_error(2011021001);
  consume_expected_token(_FOR);
  const tfileposinfo pos = current_token_position;
  tdef* type = read_anonymous_type();
  // Starting from error_definition means that a refused type needs no assignment: each case only
  // replaces the value when the type is accepted. pdecobj_register_helper then passes over helpers
  // left with it.
  tdef* extended = error_definition;
  switch (def->helper_kind) {
    case ht_class:
      if (is_class_type(type)) {
        extended = pdecobj_class_extension(def, type, pos);
      } else if (type != error_definition) {
        emit_message1_at(pos, type_e_class_type_expected_but, type_name_for_message(type, nullptr).str());
      }
      break;
    case ht_record:
      // Object types are refused before the mode is looked at. Of the remaining types, mode
      // m_delphi accepts any kind and the other modes records only, so a record helper for Integer
      // passes in the first and gets the message in the others.
      if (type->def_kind == objectdef) {
        emit_message_at(pos, type_e_record_type_expected);
      } else if (type != error_definition && (is_record_type(type) || current_settings.mode_switches.contains(m_delphi))) {
        extended = pdecobj_plain_extension(def, type, pos);
      } else if (type != error_definition) {
        emit_message_at(pos, type_e_record_type_expected);
      }
      break;
    case ht_type:
      if (type == error_definition) break;
      if (pdecobj_type_helper_refuses(type)) {
        emit_message1_at(pos, type_e_type_cannot_extended_type, type_name_for_message(type, nullptr).str());
      } else if (type->def_kind == objectdef) {
        extended = pdecobj_class_extension(def, type, pos);
      } else {
        extended = pdecobj_plain_extension(def, type, pos);
      }
      break;
    default:
      if (type != error_definition) extended = type;
      break;
  }
  def->extended_def = extended;
}

// What an identifier in the members stands for.
enum class tpdecobj_member_kind : std::uint8_t { fields, types, constants };

// Kinds without visibility sections and fields: interfaces, Objective-C
// protocols and categories, Java interfaces.
bool pdecobj_is_interface_like(const tobjectdef* def) {
  return pdecobj_is_interface_kind(def->object_kind) || def->object_kind == odt_objcprotocol ||
         def->object_kind == odt_interfacejava || pdecobj_is_category(def);
}

// Kinds that may hold nested types, constants and field sections.
bool pdecobj_allows_sections(const tobjectdef* def) {
  // Objective-C and C++ classes are not in this list, so `var`, `type` and `const` inside them
  // bring a message. Java interfaces are in it, although pdecobj_is_interface_like holds for them
  // too.
  return def->object_kind == odt_class || def->object_kind == odt_object || def->object_kind == odt_helper ||
         pdecobj_is_java_kind(def->object_kind);
}

// Where the reader of an object's members stands: the section and the
// prefixes read before a member.
struct tpdecobj_members {
  // fields_allowed, member_kind, class_fields and thread_fields last until a later section or
  // member changes them. class_prefix and pending_generic belong to the next member alone and are
  // cleared when it is read.
  tabstractrecordsymtable* table = nullptr;
  tvisibility visibility = vis_public;
  tpdecobj_member_kind member_kind = tpdecobj_member_kind::fields;
  bool fields_allowed = true;
  bool class_prefix = false;
  bool class_fields = false;
  bool thread_fields = false;
  // `generic` read before a method heading.
  bool pending_generic = false;
  // Set for interface-like kinds and helpers. It is not the reverse of fields_allowed, which
  // changes from member to member; a helper's class fields are let through in spite of it.
  bool no_fields = false;
  // The fields of a class are laid out together at its end.
  TKZList* reorder = nullptr;
};

// A visibility section (`private`, `strict protected`, ...) or an
// Objective-C protocol's `required`/`optional`; false for any other token.
bool pdecobj_read_visibility_section(tobjectdef* def, tpdecobj_members& state) {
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
  if (def->object_kind == odt_objcprotocol && current_token == _ID &&
      (current_id_token == _REQUIRED || current_id_token == _OPTIONAL)) {
    // Marks the methods that follow.
    state.table->current_optional = current_id_token == _OPTIONAL;
    consume_expected_token(_ID);
    return true;
  }
  bool section = false;
  // The loop does not stop at a match, because consuming the word already makes the next one
  // current: a word from a later row, as in `public private`, is taken in the same pass and its
  // visibility wins. Words in another order are left to the next round of pdecobj_read_members.
  for (const tpdecobj_section& sec : pdecobj_sections) {
    if (!pdecobj_is(sec.token)) continue;
    if (sec.visibility == vis_published &&
        (pdecobj_is_objc_kind(def->object_kind) || pdecobj_is_java_kind(def->object_kind)))
      emit_message(parser_e_objective_c_classes_cannot);
    else if (pdecobj_is_interface_like(def))
      emit_message(parser_e_access_specifiers_cannot_used);
    consume_expected_token(current_token);
    state.visibility = sec.visibility;
    if (sec.option != oo_none) def->object_options.include(sec.option);
    section = true;
  }
  if (!section && pdecobj_is(_STRICT)) {
    consume_expected_token(current_token);
    if (pdecobj_is(_PRIVATE)) {
      state.visibility = vis_strictprivate;
      def->object_options.include(oo_has_strictprivate);
    } else if (pdecobj_is(_PROTECTED)) {
      state.visibility = vis_strictprotected;
      def->object_options.include(oo_has_strictprotected);
    } else {
      emit_message(parser_e_protected_private_expected);
    }
    if (pdecobj_is_interface_like(def)) emit_message(parser_e_access_specifiers_cannot_used);
    if (current_token == _ID) consume_expected_token(_ID);
    section = true;
  }
  if (!section) return false;
  // The table keeps its own copy of the visibility. The readers of nested types and constants are
  // not passed state.visibility, so the two must be changed together.
  state.table->current_visibility = state.visibility;
  // A visibility word ends whatever section was open: after `type` entries or after methods, plain
  // fields can follow again, and they are neither class nor thread fields.
  state.fields_allowed = true;
  state.member_kind = tpdecobj_member_kind::fields;
  state.class_prefix = false;
  state.class_fields = false;
  state.thread_fields = false;
  return true;
}

// A property, a `generic` or `class` prefix, a method, or the start of a
// field, type or constant section; false for any other token.
bool pdecobj_read_member_heading(tobjectdef* def, tpdecobj_members& state) {
  if (pdecobj_is(_PROPERTY)) {
    parse_structure_property(state.class_prefix, def, state.visibility);
    state.fields_allowed = false;
    state.class_prefix = false;
    return true;
  }
  // In a type section `generic` belongs to the type entry that follows and is left for
  // parse_type_entries. In mode m_delphi it is no prefix at all and is taken as an ordinary
  // identifier.
  if (current_token == _ID && current_id_token == _GENERIC && state.member_kind != tpdecobj_member_kind::types &&
      !current_settings.mode_switches.contains(m_delphi)) {
    consume_expected_token(_ID);
    state.pending_generic = true;
    if (current_token != _CLASS && current_token != _FUNCTION && current_token != _PROCEDURE) {
      emit_message(parser_e_procedure_function_expected);
      state.pending_generic = false;
    }
    // Only the prefix has been consumed. The member loop comes back with pending_generic set and
    // reads `class`, `function` or `procedure` in its next round.
    return true;
  }
  if (current_token == _CLASS) {
    consume_expected_token(_CLASS);
    // `generic class function` and `class generic function` are both accepted and leave the same
    // state behind: class_prefix and pending_generic both set, with `function` as the current
    // token.
    if (current_token == _ID && current_id_token == _GENERIC && !current_settings.mode_switches.contains(m_delphi)) {
      consume_expected_token(_ID);
      state.pending_generic = true;
    }
    const bool member_follows = current_token == _VAR || current_token == _FUNCTION || pdecobj_is(_PROPERTY) ||
                                current_token == _PROCEDURE || current_token == _THREADVAR ||
                                current_token == _DESTRUCTOR || current_token == _CONSTRUCTOR;
    if (!member_follows)
      emit_message(parser_e_procedure_function_expected);
    else if (pdecobj_is_interface_like(def))
      emit_message(parser_e_class_static_methods_cannot);
    // Set even after one of the messages above, so that what follows is still read as a class
    // member.
    state.class_prefix = true;
    return true;
  }
  if (current_token == _FUNCTION || current_token == _PROCEDURE || current_token == _CONSTRUCTOR ||
      current_token == _DESTRUCTOR) {
    // Constructors and destructors cannot be generic. After the message they are read as ordinary
    // ones, so the rest of the class is not disturbed.
    const bool generic_method =
        state.pending_generic && current_token != _CONSTRUCTOR && current_token != _DESTRUCTOR;
    if (state.pending_generic && !generic_method) emit_message(parser_e_procedure_function_expected);
    state.pending_generic = false;
    pdecobj_read_method(def, state.class_prefix, state.visibility, generic_method);
    // Fields may not follow a method directly: after `procedure P;` an entry `X: Integer;` gets a
    // message, whereas `var X: Integer;` or a new visibility section allows fields again.
    state.fields_allowed = false;
    state.class_prefix = false;
    state.class_fields = false;
    state.thread_fields = false;
    return true;
  }
  if (current_token == _VAR || current_token == _THREADVAR) {
    const bool thread = current_token == _THREADVAR;
    if (thread && !state.class_prefix) emit_message(parser_e_thread_variables_inside_classes);
    if (!pdecobj_allows_sections(def)) emit_message(parser_e_var_type_const_allowed);
    consume_expected_token(current_token);
    state.fields_allowed = true;
    state.member_kind = tpdecobj_member_kind::fields;
    // Thread variables count as class fields even without the `class` prefix, which has its own
    // message above. The prefix is moved into class_fields here because it would be cleared after
    // the first entry, while the section may hold many.
    state.class_fields = state.class_prefix || thread;
    state.thread_fields = thread;
    state.class_prefix = false;
    return true;
  }
  if (current_token == _TYPE || current_token == _CONST) {
    if (!pdecobj_allows_sections(def)) emit_message(parser_e_var_type_const_allowed);
    state.member_kind = current_token == _TYPE ? tpdecobj_member_kind::types : tpdecobj_member_kind::constants;
    consume_expected_token(current_token);
    state.class_prefix = false;
    return true;
  }
  return false;
}

// The entries of the current section that start at an identifier: types,
// constants or fields.
void pdecobj_read_member_entries(tobjectdef* def, tpdecobj_members& state) {
  // A type or constant section can end at `generic` in front of a routine. The reader reports this
  // through the flag, which is turned into pending_generic below so that the method heading that
  // follows is still read as generic.
  bool generic_follows = false;
  if (state.member_kind == tpdecobj_member_kind::types) {
    parse_type_entries(true, generic_follows);
  } else if (state.member_kind == tpdecobj_member_kind::constants) {
    parse_const_entries(true, true, generic_follows);
  } else {
    const bool class_field = state.class_fields || state.class_prefix;
    // None of the messages here ends the entry: it is still read by read_object_field_entry, which
    // moves the parser on to the next member. In a helper only instance fields are refused, class
    // fields are not.
    if (state.no_fields && !(class_field && def->object_kind == odt_helper))
      emit_message(parser_e_interface_helper_objective_c);
    if (!state.fields_allowed) emit_message(parser_e_fields_cannot_appear_after);
    if (state.visibility == vis_published && !def->object_options.contains(oo_can_have_published))
      emit_message(parser_e_class_cannot_published_section);
    tvar_dec_options options{vd_object};
    if (!current_settings.mode_switches.contains(m_delphi)) options.include(vd_check_generic);
    if (class_field) options.include(vd_class);
    if (state.thread_fields) options.include(vd_threadvar);
    // Set only while there is a list to collect the fields in, which pdecobj_read_members creates
    // for odt_class alone. The other kinds keep their fields in the order of the source.
    if (state.reorder != nullptr) options.include(vd_canreorder);
    read_object_field_entry(state.table, state.visibility, options, state.reorder);
  }
  if (generic_follows) state.pending_generic = true;
  state.class_prefix = false;
}

void pdecobj_read_members(tobjectdef* def) {
  tpdecobj_members state;
  state.table = def->member_table;
  // Members before the first visibility word are published when the type can have published
  // members, otherwise public. parse_object_declaration must therefore have set
  // oo_can_have_published before it calls this.
  state.visibility = def->object_options.contains(oo_can_have_published) ? vis_published : vis_public;
  state.table->current_visibility = state.visibility;
  state.no_fields = pdecobj_is_interface_like(def) || def->object_kind == odt_helper;
  state.reorder = def->object_kind == odt_class ? create<TKZList>() : nullptr;
  try {
    for (;;) {
      // The end of the source is treated like `end`, so an unfinished declaration leaves the loop
      // at the expected `end` instead of going round again.
      if (current_token == _END || current_token == _EOF) {
        // The collected fields enter the table only here, when all of them are known, and before
        // `end` is consumed.
        if (state.reorder != nullptr) state.table->insert_field_list(state.reorder, true);
        consume_expected_token(_END);
        break;
      }
      // The order matters: visibility words, `property` and `generic` can arrive as identifiers,
      // so they have to be tried before an identifier is taken as the name of a field, type or
      // constant.
      if (pdecobj_read_visibility_section(def, state) || pdecobj_read_member_heading(def, state)) continue;
      if (current_token != _ID) {
        consume_expected_token(_ID);
        break;
      }
      pdecobj_read_member_entries(def, state);
    }
  } catch (...) {
    free_object(state.reorder);
    throw;
  }
  free_object(state.reorder);
}

// Whether a class may be declared in the top table: a global, static,
// object or record table.
bool pdecobj_declaration_place_allowed() {
  // Other tables, such as that of a routine's local symbols, are refused. parse_object_declaration
  // asks this only when no generic parameters were passed to it.
  const TSymtable* top = symtable_stack->top->symtable;
  return top->table_kind == globalsymtable || top->table_kind == staticsymtable ||
         top->table_kind == ObjectSymtable || top->table_kind == recordsymtable;
}

// A helper is found through the helpers of its extended type, registered in
// the module when it is declared at unit or program level (through nested
// structures).
void pdecobj_register_helper(tobjectdef* def) {
  if (def->extended_def == nullptr || def->extended_def == error_definition) return;
  // Climbs from the helper through the structures around it: for a helper inside a record inside a
  // class of a unit, two steps lead from the record's table over the class's table to the unit's.
  // If the climb ends at any other table, for instance a routine's, the helper is not registered.
  TSymtable* table = def->owner;
  while (table != nullptr && (table->table_kind == ObjectSymtable || table->table_kind == recordsymtable))
    table = table->owning_def != nullptr ? table->owning_def->owner : nullptr;
  if (table == nullptr || (table->table_kind != globalsymtable && table->table_kind != staticsymtable)) return;
  register_extended_type_helper(def);
}

}  // namespace

// Reads one declaration from the point after its introducing words up to its `end` or, for the
// short forms, up to the `;`, which is left unread. The result is a new definition or the
// completed forward one. It is not nil, but it may still carry oo_is_forward when no body came.
tobjectdef* parse_object_declaration(tobjecttyp kind, const shortstring& written, ttypesym* sym, tdef* counterpart,
                                     TKZHashObjectList* params, tobjectdef* forward, thelpertype helper) {
  tparsernestingguard guard;
  tgenericcontextguard context;
  if (params == nullptr && !pdecobj_declaration_place_allowed()) emit_message(parser_e_local_class_definitions_not);
  tobjectdef* def = nullptr;
  if (forward != nullptr && forward->object_kind == kind) {
    // The existing definition is filled in place and not replaced, so whatever already points to
    // it sees the finished type. When the kinds differ, a message is given and a new definition is
    // made.
    def = forward;
  } else {
    if (forward != nullptr) emit_message(parser_e_forward_type_definition_does);
    if (written.empty()) emit_message(parser_f_anonymous_class_definitions_not);
    def = cobjectdef->construct(kind, written, nullptr, true);
    def->helper_kind = helper;
    // A new definition starts as forward, and pdecobj_read_parents takes the mark away. A bare
    // `TFoo = class;` never gets there and so stays forward.
    def->object_options.include(oo_is_forward);
  }
  const bool completion = def == forward;
  // The external name of an Objective-C type may follow a declaration ahead.
  const bool objc = pdecobj_is_objc_kind(kind);
  if (objc) pdecobj_read_attributes(def, written);
  if (current_settings.local_switches.contains(cs_generate_rtti) &&
      (kind == odt_class || kind == odt_interfacecom || kind == odt_helper))
    def->object_options.include(oo_can_have_published);
  // The symbol's type is changed for the time the members are read and put back afterwards, on the
  // normal path as well as in the handler at the end, so the caller finds the symbol as it left
  // it.
  tdef* saved_sym_type = sym != nullptr ? sym->type_def : nullptr;
  current_structure_def = nullptr;
  context.enter(def, counterpart, params);
  // Inside a generic no method table is laid out: each specialisation gets its own.
  const bool generic_parsed = parsing_generic;
  try {
    // A `;` directly after the kind means a declaration ahead, but only for a type not yet
    // declared. `TFoo = class(TBar);` stands at the parenthesis here and goes through the body
    // branch, where the `;` after the parents ends it without members.
    if (completion || current_token != _SEMICOLON) {
      if (kind == odt_objccategory) {
        // The kind changes before the parents are read, and the helper mark with it, because
        // pdecobj_is_category recognises the category by this pair from now on.
        def->object_kind = odt_objcclass;
        def->object_options.include(oo_is_classhelper);
      } else if (kind == odt_helper) {
        def->object_options.include(oo_is_classhelper);
      } else if (!objc) {
        pdecobj_read_attributes(def, written);
      }
      // The type's own name stands for it among its members (not for the
      // foreign kinds, which are found by their external names).
      const bool names_itself = sym != nullptr && kind != odt_cppclass && !objc;
      if (names_itself) sym->type_def = def;
      if (sym != nullptr) def->type_sym = sym;
      // The member table and the declared structure are pushed as a pair and popped in reverse
      // order, in the handler as well. An exception would otherwise leave this class as the place
      // where later declarations land.
      symtable_stack->push_table(def->member_table);
      push_declared_structure(def);
      try {
        add_generic_short_name(written, params);
        // The order of these steps follows the syntax and their needs: the parents may change an
        // interface's kind, which the GUID rules use, and they give the parent helper against
        // which the extended type is checked. The members come last and rely on all of it.
        pdecobj_read_parents(def);
        // The system unit declares the root class and the root interfaces.
        if (current_settings.module_switches.contains(cs_compilesystem)) def->register_well_known_class();
        if (kind == odt_helper) pdecobj_read_extended_type(def);
        if (pdecobj_is_interface_kind(def->object_kind)) pdecobj_read_guid(def);
        if (!((kind == odt_class || kind == odt_objcclass) && current_token == _SEMICOLON)) pdecobj_read_members(def);
      } catch (...) {
        pop_declared_structure();
        symtable_stack->pop_table(def->member_table);
        throw;
      }
      pop_declared_structure();
      symtable_stack->pop_table(def->member_table);
      if (names_itself) sym->type_def = saved_sym_type;
    } else {
      // A helper has no form declared ahead. The current token is `;` here, so asking for `for`
      // brings the message.
      if (kind == odt_helper) consume_expected_token(_FOR);
      if ((objc || pdecobj_is_java_kind(kind)) && def->object_options.contains(oo_is_external)) {
        // An external foreign class declared ahead is complete as a formal class.
        def->object_options.exclude(oo_is_forward);
        def->object_options.include(oo_is_formal);
      } else if (TKZObjectList* pending = pending_type_list()) {
        // Declared ahead: the end of the type section checks that its body came.
        pending->append(def);
      }
    }
  } catch (...) {
    if (sym != nullptr) sym->type_def = saved_sym_type;
    throw;
  }
  // Only a completed type outside a generic gets the field, and only once. A class gets it in any
  // case; an old-style object with nothing but fields and plain methods gets none, while one with
  // a constructor does.
  if (!def->object_options.contains(oo_has_vmt) && !def->object_options.contains(oo_is_forward) &&
      !generic_parsed && kind != odt_helper &&
      (def->object_options.contains(oo_has_virtual) || def->object_options.contains(oo_has_constructor) ||
       def->object_options.contains(oo_has_destructor) || is_class_type(def)))
    def->insert_vmt_field();
  // Tested with objc, which comes from the kind passed in, so a category is excluded although its
  // object_kind has changed meanwhile.
  if (def->object_options.contains(oo_has_vmt) && !def->object_options.contains(oo_has_constructor) &&
      !def->object_options.contains(oo_is_forward) && !objc && !pdecobj_is_java_kind(def->object_kind))
    emit_message1(parser_w_virtual_methods_used_without, def->type_display_name().str());
  pdecobj_make_methods_virtual(def);
  if (kind == odt_helper) pdecobj_register_helper(def);
  // Stands last because the members and the method table field above can still change the size of
  // the record.
  def->member_table->align_record_size();
  return def;
}

}  // namespace qxc
