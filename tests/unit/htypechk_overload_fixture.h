// A unit being compiled for the overload and operator tests: routines and
// operators declared in it, variables of any type and argument chains of
// loads of them, type-checked as a call hands them over.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "nodes/ncal.h"
#include "nodes/nld.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc::testing_nodes {

// A parameter of a declared routine: its type, passing kind and name.
struct tparam {
  tdef* type;
  tvarspez spez = vs_value;
  const char* name = nullptr;
};

class OverloadFixture : public NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    saved_settings_ = current_settings;
    saved_current_routine_ = lookup_current_routine;
    unit = test_module->interface_symtable;
    symtable_stack->push_table(system_unit_symtable);
    symtable_stack->push_table(unit);
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    test_module->unit_map.resize(3);
  }

  void TearDown() override {
    lookup_scanner_state = nullptr;
    symtable_stack->pop_table(unit);
    symtable_stack->pop_table(system_unit_symtable);
    NodeTreeFixture::TearDown();
    current_settings = saved_settings_;
    lookup_current_routine = saved_current_routine_;
  }

  // The routine symbol of that name in the table, made when absent.
  tprocsym* symbol(const char* name, TSymtable* table = nullptr) {
    if (table == nullptr) table = unit;
    TSymEntry* found = table->find_plain(symbol_lookup_name(shortstring(name)));
    if (found != nullptr) return static_cast<tprocsym*>(found);
    tprocsym* sym = tprocsymclass->construct(shortstring(name));
    table->insert_symbol(sym, false);
    return sym;
  }

  // A routine of the symbol, declared at the line, with `overload` unless
  // told otherwise.
  tprocdef* routine(tprocsym* sym, std::initializer_list<tparam> params, std::int32_t line = 0,
                    bool overload = true, tdef* result = nullptr) {
    tprocdef* def = tprocdef::construct(1, false);
    sym->owner->add_definition(def);
    sym->overloads->append(def);
    def->routine_symbol = sym;
    def->declaration_pos.line = line;
    if (overload) def->routine_options.include(po_overload);
    def->routine_kind = result == nullptr ? potype_procedure : potype_function;
    def->result_def = result == nullptr ? void_type : result;
    std::uint16_t number = 0;
    for (const tparam& p : params) {
      ++number;
      const std::string name = p.name != nullptr ? std::string(p.name) : "p" + std::to_string(number);
      auto* para = tparavarsymclass->construct(shortstring(name), number, p.spez, p.type, tvaroptions());
      def->parameter_table->insert_symbol(para, false);
    }
    def->rebuild_parameter_list();
    return def;
  }

  // An operator routine of the unit for the token's name.
  tprocdef* operator_routine(const char* name, std::initializer_list<tparam> params, tdef* result) {
    unit->table_options.include(sto_has_operator);
    tprocdef* def = routine(symbol((std::string("$") + name).c_str()), params, 0, true, result);
    def->routine_kind = potype_operator;
    return def;
  }

  // A variable of the type in the unit.
  tstaticvarsym* variable(tdef* type) {
    const std::string name = "v" + std::to_string(++variables_);
    auto* v = tstaticvarsymclass->construct(shortstring(name), vs_value, type, tvaroptions{});
    unit->insert_symbol(v, false);
    return v;
  }

  // The arguments as a call hands them over: loads of variables of the
  // types, the last argument at the head of the chain, type-checked.
  tcallparanode* arguments(std::initializer_list<tdef*> types) {
    tnode* chain = nullptr;
    for (tdef* type : types) chain = callparanode_class->create_para(load(variable(type)), chain);
    if (chain == nullptr) return nullptr;
    keep(chain);
    error_already_reported = false;
    static_cast<tcallparanode*>(chain)->check_argument_chain();
    return static_cast<tcallparanode*>(chain);
  }

  // A class type of the unit.
  tobjectdef* class_type(const char* name, tobjectdef* parent) {
    tobjectdef* def = create<tobjectdef>(odt_class, shortstring(name), parent, false);
    unit->add_definition(def);
    unit->insert_symbol(ttypesymclass->construct(shortstring(name), def), false);
    return def;
  }

  // A record type of the unit with one LongInt field.
  trecorddef* record_type(const char* name) {
    const talignmentinfo& a = current_settings.alignment;
    auto* table = create<trecordsymtable>(name, current_settings.record_packing,
                                          static_cast<std::uint8_t>(a.record_align_min),
                                          static_cast<std::uint8_t>(a.max_c_record_align));
    trecorddef* record = crecorddef->construct(shortstring(name), table);
    auto* field = tfieldvarsymclass->construct(shortstring("X"), vs_value, longint_type, tvaroptions());
    table->insert_symbol(field, true);
    table->insert_field(field, vis_public);
    unit->insert_symbol(ttypesymclass->construct(shortstring(name), record), false);
    return record;
  }

  // The numbers and texts of the messages shown, one "number text" each.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& m : testing_symtable::shown_messages) out.push_back(std::to_string(m.number) + " " + m.text);
    return out;
  }

  TSymtable* unit = nullptr;

 private:
  tsettings saved_settings_;
  tcurrentroutinefunction saved_current_routine_ = nullptr;
  std::int32_t variables_ = 0;
};

}  // namespace qxc::testing_nodes
