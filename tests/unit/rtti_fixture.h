// A fixture for type-information tables: a writer of the target under test,
// named types of the test unit's interface, the tables written into the
// module's lists and, for byte checks, assembled and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "aasmcnst_assembled_fixture.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/utilroutines.h"
#include "metadata/rttiwriter.h"
#include "modules/fmodule.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc::testing_nodes {

using rttibytes = std::vector<std::uint8_t>;

class RttiTableFixture : public AssembledTypedConstants {
 protected:
  void SetUp() override {
    AssembledTypedConstants::SetUp();
    // New definitions land in the test unit's interface.
    symtable_stack->push_table(test_module->interface_symtable);
    module_ = create<tmodule>(nullptr, shortstring("RttiUnit"), std::string(), true);
    saved_module_ = active_module;
    active_module = module_;
    // Lookups of the layout records count no uses (the test unit is in no
    // unit map).
    lookup_scanner_state = [] { return tlookupscannerstate::evaluating_expression; };
    saved_writer_ = rtti_writer;
    writer_ = create<TRTTIWriter>();
    rtti_writer = writer_;
  }

  void TearDown() override {
    rtti_writer = saved_writer_;
    free_object(writer_);
    lookup_scanner_state = nullptr;
    active_module = saved_module_;
    free_object(module_);
    symtable_stack->pop_table(test_module->interface_symtable);
    AssembledTypedConstants::TearDown();
  }

  // Gives the definition a type symbol of that name in the table (the test
  // unit's interface by default).
  template <class D>
  static D* named(const char* name, D* def, TSymtable* table = nullptr) {
    if (table == nullptr) table = testing_symtable::current_test_module->interface_symtable;
    table->insert_symbol(create<ttypesym>(shortstring(name), def), true);
    return def;
  }

  // A record type of the fields in order, named in the table (the test
  // unit's interface by default), laid out with the default packing.
  static trecorddef* user_record(const char* name, const std::vector<std::pair<const char*, tdef*>>& fields,
                                 TSymtable* table = nullptr) {
    auto* members = create<trecordsymtable>(name, current_settings.record_packing,
                                            static_cast<std::uint8_t>(target_system.default_alignment.record_align_min),
                                            static_cast<std::uint8_t>(target_system.default_alignment.max_c_record_align));
    trecorddef* record = crecorddef->construct(shortstring(name), members);
    for (const auto& [field_name, type] : fields) record->append_field(shortstring(field_name), type);
    members->align_record_size();
    return named(name, record, table);
  }

  // The symbol name of the definition's table of that kind.
  static std::string table_name(tdef* def, trttitype kind) {
    const tdefstates saved = def->states;
    const std::string name(def->type_info_symbol_name(kind).view());
    def->states = saved;
    return name;
  }

  // The assembled bytes of the table: its section, without the indirect
  // pointer that shares it.
  static rttibytes table_bytes(const std::map<std::string, rttibytes>& sections, tdef* def, trttitype kind) {
    const std::string name = table_name(def, kind);
    rttibytes bytes = section_ending_in(sections, lowercase(name));
    ttypesym* record = find_type_in_current_module(shortstring("$rttidef$") + name);
    if (record == nullptr || record->type_def == nullptr) {
      ADD_FAILURE() << "no layout record for " << name;
      return bytes;
    }
    const auto size = static_cast<std::size_t>(record->type_def->byte_size());
    if (bytes.size() > size) bytes.resize(size);
    return bytes;
  }

  // The data symbols the items of the list refer to, in order.
  static std::vector<std::string> referenced_symbols(TAsmList* list) {
    std::vector<std::string> names;
    for (auto* link = list->first; link != nullptr; link = link->next) {
      auto* item = static_cast<tai*>(link);
      if (item->item_kind != ait_const) continue;
      auto* value = static_cast<tai_const*>(item);
      if (value->symbol != nullptr) names.emplace_back(value->symbol->TKZHashObject::name_text().view());
    }
    return names;
  }

  // The values of two bytes or more that a table of the module's
  // type-information list holds, in order (the padding bytes left out): an
  // address as "SYMBOL+offset", anything else as its decimal value.
  static std::vector<std::string> table_values(const std::string& name) {
    std::vector<std::string> values;
    bool inside = false;
    for (auto* link = current_asmdata->lists[al_rtti]->first; link != nullptr; link = link->next) {
      auto* item = static_cast<tai*>(link);
      if (item->item_kind == ait_symbol) {
        inside = static_cast<tai_symbol*>(item)->symbol->TKZHashObject::name_text().view() == name;
      } else if (item->item_kind == ait_symbol_end) {
        if (inside) return values;
      } else if (inside && item->item_kind == ait_const) {
        auto* value = static_cast<tai_const*>(item);
        if (value->symbol != nullptr)
          values.push_back(std::string(value->symbol->TKZHashObject::name_text().view()) + "+" +
                           std::to_string(value->symbol_offset));
        else if (value->get_byte_size() >= 2)
          values.push_back(std::to_string(value->value));
      }
    }
    if (!inside) ADD_FAILURE() << "no table " << name;
    return values;
  }

  // The addresses among them.
  static std::vector<std::string> table_addresses(const std::string& name) {
    std::vector<std::string> addresses;
    for (std::string& value : table_values(name))
      if (value.find('+') != std::string::npos) addresses.push_back(std::move(value));
    return addresses;
  }

  // The global symbols the module's type-information list defines, in order.
  static std::vector<std::string> defined_tables() {
    std::vector<std::string> names;
    for (auto* link = current_asmdata->lists[al_rtti]->first; link != nullptr; link = link->next)
      if (auto* item = static_cast<tai*>(link); item->item_kind == ait_symbol)
        names.emplace_back(static_cast<tai_symbol*>(item)->symbol->TKZHashObject::name_text().view());
    return names;
  }

  static std::string lowercase(const std::string& text) {
    return std::string(lowercase_shortstring(shortstring(text)).view());
  }

  // True on the targets whose tables are aligned as C records.
  static bool aligned_target() { return build_cpu != tbuild_cpu::i386; }

  TRTTIWriter* writer_ = nullptr;
  tmodule* module_ = nullptr;

 private:
  TRTTIWriter* saved_writer_ = nullptr;
  tmodule* saved_module_ = nullptr;
};

}  // namespace qxc::testing_nodes
