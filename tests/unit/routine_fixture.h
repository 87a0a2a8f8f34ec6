// A fixture for routine headings: programs compiled with the deliverable's
// parameter manager and the C-like conventions of the options set up, the
// directive table restored around each test, and finders of the routines,
// types and parameters the tables hold afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codegen/paramgr.h"
#include "driver/comphook.h"
#include "modulecompile_fixture.h"
#include "parser/parsestart.h"
#include "parser/pdecsub.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/cpupara.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/cpupara.h"
#else
#include "cpu/powerpc64/cpupara.h"
#endif

namespace qxc::testing_routines {

using testing_scanner::shown_messages;

// The deliverable's parameter manager while the guard lives (a program
// whose generated routines call others needs one to check the calls); the
// manager before it afterwards.
class tdeliverableparamanager {
 public:
  tdeliverableparamanager() : saved_(paramanager) {
    paramanager = nullptr;
    cpupara_initialisation();
  }
  ~tdeliverableparamanager() {
    free_object(paramanager);
    paramanager = saved_;
  }
  tdeliverableparamanager(const tdeliverableparamanager&) = delete;
  tdeliverableparamanager& operator=(const tdeliverableparamanager&) = delete;

 private:
  tparamanager* saved_;
};

// Programs compiled with the deliverable's parameter manager; the tables
// stay for inspection until the fixture ends.
class RoutineFixture : public testing_modules::ModuleFixture {
 protected:
  void SetUp() override {
    testing_modules::ModuleFixture::SetUp();
    manager_.emplace();
    saved_c_like_ = c_like_conventions;
    c_like_conventions = tproccalloptions{pocall_cdecl, pocall_cppdecl, pocall_mwpascal, pocall_sysv_abi_cdecl,
                                          pocall_ms_abi_cdecl};
    reset_routine_directive_table();
  }

  void TearDown() override {
    reset_routine_directive_table();
    c_like_conventions = saved_c_like_;
    testing_modules::ModuleFixture::TearDown();
    manager_.reset();
  }

  // The fixture's start-up state again: the modules, tables and messages
  // of an earlier program or caller are gone.
  void reset_fixture() {
    TearDown();
    SetUp();
    compiled_ = false;
  }

  void compile_program(const std::string& source) {
    // One program per fixture state: a later one starts afresh.
    if (compiled_) reset_fixture();
    compiled_ = true;
    shown_messages.clear();
    compiler_status.error_count = 0;
    try {
      compile_module_from_file(write_file("main.pp", source));
    } catch (const ECompilerAbort&) {
      // Code generation is not there yet: every program ends in a fatal.
    }
    set_aside_declaration_messages();
  }

  // The messages but the progress lines and the final fatal ones.
  static std::vector<std::int32_t> message_numbers() {
    static constexpr std::int32_t progress[] = {2032, 3049, 3101, 3104, 3106, 8001, 10026};
    std::vector<std::int32_t> numbers;
    for (const auto& m : shown_messages)
      if (std::find(std::begin(progress), std::end(progress), m.number) == std::end(progress))
        numbers.push_back(m.number);
    return numbers;
  }

  static std::string shown_texts() {
    std::string out;
    for (const auto& m : shown_messages) out += std::to_string(m.number) + " " + m.text + "\n";
    return out;
  }

  static tsym* symbol_in(TSymtable* table, const char* name) {
    if (table == nullptr) return nullptr;
    return static_cast<tsym*>(table->find_plain(symbol_lookup_name(shortstring(name))));
  }

  static tprocdef* routine_in(TSymtable* table, const char* name) {
    tsym* sym = symbol_in(table, name);
    if (sym == nullptr || sym->sym_kind != procsym) return nullptr;
    auto* procs = static_cast<tprocsym*>(sym);
    if (procs->overloads->item_count() > 0) return static_cast<tprocdef*>(procs->overloads->item_at(0));
    // A definition not yet added to its symbol is still in the table.
    for (std::int32_t i = 0; i < table->definitions->item_count(); ++i) {
      auto* def = static_cast<tdef*>(table->definitions->item_at(i));
      if (def->def_kind == procdef && static_cast<tprocdef*>(def)->routine_symbol == procs)
        return static_cast<tprocdef*>(def);
    }
    return nullptr;
  }

  static tprocdef* program_routine(const char* name) { return routine_in(main_source_module->implementation_symtable, name); }

  static tdef* program_type(const char* name) {
    tsym* sym = symbol_in(main_source_module->implementation_symtable, name);
    return sym != nullptr && sym->sym_kind == typesym ? static_cast<ttypesym*>(sym)->type_def : nullptr;
  }

  static tprocdef* method(const char* type_name, const char* name) {
    tdef* def = program_type(type_name);
    if (def == nullptr || (def->def_kind != objectdef && def->def_kind != recorddef)) return nullptr;
    return routine_in(static_cast<tabstractrecorddef*>(def)->member_table, name);
  }

  // "NAME number kind marks" per parameter in list order, "; " between.
  static std::string parameter_listing(tabstractprocdef* def) {
    if (def == nullptr) return "(no routine)";
    static const char* const kinds[] = {"value", "const", "var", "out", "constref"};
    static const std::pair<tvaroption, const char*> marks[] = {
        {vo_is_hidden_para, "hidden"}, {vo_is_high_para, "high"},  {vo_is_self, "self"},
        {vo_is_vmt, "vmt"},           {vo_is_parentfp, "parentfp"}, {vo_is_funcret, "funcret"},
        {vo_is_typinfo_para, "typinfo"}};
    std::string out;
    if (def->parameters == nullptr) return out;
    for (std::int32_t i = 0; i < def->parameters->item_count(); ++i) {
      tparavarsym* para = def->parameter_at(i);
      if (!out.empty()) out += "; ";
      out += para->source_name().str() + " " + std::to_string(para->para_number) + " " +
             kinds[static_cast<int>(para->var_spez)];
      for (const auto& [option, text] : marks)
        if (para->var_options.contains(option)) out += std::string(" ") + text;
    }
    return out;
  }

  static tparavarsym* parameter_named(tabstractprocdef* def, const char* name) {
    for (std::int32_t i = 0; def != nullptr && def->parameters != nullptr && i < def->parameters->item_count(); ++i)
      if (def->parameter_at(i)->source_name() == shortstring(name)) return def->parameter_at(i);
    return nullptr;
  }

 private:
  bool compiled_ = false;
  std::optional<tdeliverableparamanager> manager_;
  tproccalloptions saved_c_like_;
};

}  // namespace qxc::testing_routines
