// The binding unit "OBJC" of the Objective-C tests, from one table of rows.
#include "objc_fixture.h"

#include <string>

#include "nodes/nobjc.h"
#include "symbols/builtinsyms.h"
#include "symbols/symtable.h"

namespace qxc::testing_nodes {

namespace {

using K = tfixturekind;

// The types and routines of the binding unit that the compiler looks up.
const tfixturerow objc_rows[] = {
    {"OBJC_OBJECT", K::record, nullptr, {"ISA:Pointer", "SUPERCLASS:Pointer"}},
    {"ID", K::pointer, "OBJC_OBJECT", {}},
    {"OBJC_SELECTOR", K::record, nullptr, {"NAME:$char_pointer"}},
    {"SEL", K::pointer, "OBJC_SELECTOR", {}},
    {"POBJC_CLASS", K::pointer, "OBJC_OBJECT", {}},
    {"OBJC_SUPER", K::record, nullptr, {"RECEIVER:ID", "_CLASS:POBJC_CLASS"}},
    {"POBJC_SUPER", K::pointer, "OBJC_SUPER", {}},

    {"OBJC_MSGSEND", K::routine, "ID", {"ID", "SEL"}},
    {"OBJC_MSGSENDSUPER", K::routine, "ID", {"POBJC_SUPER", "SEL"}},
    {"OBJC_MSGSENDSUPER2", K::routine, "ID", {"POBJC_SUPER", "SEL"}},
    {"OBJC_GETPROTOCOL", K::routine, "Pointer", {"$char_pointer"}},
    {"OBJC_GETMETACLASS", K::routine, "ID", {"$char_pointer"}},
    {"OBJC_ENUMERATIONMUTATION", K::routine, nullptr, {"ID"}},
};

}  // namespace

// Any side but the callee's goes to the base manager. For the callee the result is the plain sum
// of the passed sizes, with no alignment between them: sizes 8 and 2 give 10. A null parameter
// list gives 0, because the loop tests it before asking for the count.
std::int64_t tobjcparamanager::compute_parameter_locations(tabstractprocdef* def, tcallercallee side) {
  if (side != calleeside) return tplacingparamanager::compute_parameter_locations(def, side);
  std::int64_t total = 0;
  for (std::int32_t i = 0; def->parameters != nullptr && i < def->parameters->item_count(); ++i) {
    auto* para = static_cast<tparavarsym*>(def->parameters->item_at(i));
    // The size is stored in the location the parameter already has, so callee_loc must be set
    // before this runs.
    para->callee_loc->byte_size = parameter_passing_size(para->var_spez, para->var_def, def->calling_convention);
    total += para->callee_loc->byte_size;
  }
  return total;
}

void ObjcFixture::SetUp() {
  CallPassFixture::SetUp();
  // This replaces the global manager after the base SetUp; TearDown puts `manager` back before the
  // base fixture is taken down.
  paramanager = &objc_manager;
  objc_module = new_module("OBJC", 3);
  testing_symtable::current_test_module = test_module;
  // Four entries make index 3, the number given to the OBJC module, a valid one.
  test_module->unit_map.resize(4);  // uses of the binding unit are counted too
  // The rows stand in dependency order: a row names types of rows above it, or types such as
  // Pointer that have no row here. ID, for example, needs OBJC_OBJECT first.
  enter_fixture_rows(objc_module->interface_symtable, objc_rows, std::size(objc_rows));
  symtable_stack->push_table(objc_module->interface_symtable);
  load_objc_base_types();
  objc_protocol_class_type = objc_class("PROTOCOL");
  objcselectornode_class = &tobjcselectornode_class_record;
  objcprotocolnode_class = &tobjcprotocolnode_class_record;
  current_settings.mode_switches.include(m_objectivec1);
}

// The globals are cleared so that no later test sees definitions of this one. The pop must name
// the table that SetUp pushed, and the base TearDown comes last because the steps before it still
// use the fixture's modules.
void ObjcFixture::TearDown() {
  objcselectornode_class = nullptr;
  objcprotocolnode_class = nullptr;
  objc_class_pointer_type = objc_super_pointer_type = objc_id_type = objc_sel_type = objc_object_type = nullptr;
  objc_protocol_class_type = nullptr;
  symtable_stack->pop_table(objc_module->interface_symtable);
  paramanager = manager;
  CallPassFixture::TearDown();
}

tobjectdef* ObjcFixture::objc_class(const char* name, tobjectdef* parent) {
  tobjectdef* def = tobjectdef::construct(odt_objcclass, shortstring(name), parent, false);
  def->external_name = pshortstring(name);
  test_module->interface_symtable->add_definition(def);
  test_module->interface_symtable->insert_symbol(ttypesymclass->construct(shortstring(name), def), true);
  return def;
}

// A category has the kind odt_objcclass and no parent. What sets it apart is the oo_is_classhelper
// option together with extended_def, so code that looks at the kind alone takes it for a class.
tobjectdef* ObjcFixture::objc_category(const char* name, tobjectdef* extended) {
  tobjectdef* def = objc_class(name);
  def->object_options.include(oo_is_classhelper);
  def->extended_def = extended;
  return def;
}

tobjectdef* ObjcFixture::objc_protocol(const char* name) {
  tobjectdef* def = tobjectdef::construct(odt_objcprotocol, shortstring(name), nullptr, false);
  def->external_name = pshortstring(name);
  test_module->interface_symtable->add_definition(def);
  test_module->interface_symtable->insert_symbol(ttypesymclass->construct(shortstring(name), def), true);
  return def;
}

// A null result declares a procedure with void_type as its result. Each call makes a new routine
// symbol with one overload, so two calls do not add overloads to one symbol.
tprocdef* ObjcFixture::objc_method(tobjectdef* owner, const char* name, tdef* result,
                                   std::initializer_list<tdef*> parameters) {
  auto* def = create<tprocdef>(2, false);
  owner->member_table->add_definition(def);
  auto* sym = tprocsymclass->construct(shortstring(name));
  owner->member_table->insert_symbol(sym, true);
  sym->overloads->append(def);
  def->routine_symbol = sym;
  def->owner_struct = owner;
  def->routine_options.include(po_objc);
  def->routine_kind = result == nullptr ? potype_procedure : potype_function;
  def->result_def = result != nullptr ? result : void_type;
  std::uint16_t number = 1;
  for (tdef* type : parameters) {
    // Names follow the position: two parameters become a1 and a2.
    const std::string para_name = "a" + std::to_string(number);
    def->parameter_table->insert_symbol(
        create<tparavarsym>(para_name.c_str(), number, vs_value, type, tvaroptions{}), false);
    ++number;
  }
  // The list is rebuilt after the last insert, so that it covers all the parameters just entered.
  def->rebuild_parameter_list();
  return def;
}

tstaticvarsym* ObjcFixture::global(const char* name, tdef* type) {
  auto* v = create<tstaticvarsym>(name, vs_value, type, tvaroptions{});
  v->var_state = vs_initialised;
  test_module->interface_symtable->insert_symbol(v, false);
  return v;
}

}  // namespace qxc::testing_nodes
