// A fixture for module compilation: the scanner fixture's scratch directory
// and message capture, the symbol tables started, the directive handlers
// registered, the parser's and module compilation's hooks installed, on a
// Linux target of the deliverable.  Modules made with new_module are loaded
// (numbered) and freed at the end.
//
// `ModuleFixture`, the scanner fixture with the symbol tables started, the
// directive handlers registered and the parser's and module compilation's
// hooks installed, on a Linux target; `new_module` makes loaded modules,
// `start_caller` the state of a main program in the middle of its source (for
// nested compilations); `set_aside_declaration_messages` moves the
// end-of-scope checks' messages (05005, 05014, the unused-symbol hints and
// notes) that programs of declarations alone give into
// `declaration_messages`, so that their fixtures compare the other messages.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fixturesystem.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "modules/modulecompile.h"
#include "output/dbgbase.h"
#include "parser/parsestatement.h"
#include "parser/parsetokens.h"
#include "parser/psub.h"
#include "scanner/directives.h"
#include "scanner_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc::testing_modules {

using testing_nodes::build_linux_target;

class ModuleFixture : public testing_scanner::ScannerFixture {
 protected:
  void SetUp() override {
    ScannerFixture::SetUp();
    saved_target_ = target_system;
    target_system.system = build_linux_target();
    target_system.abi = testing_nodes::build_linux_abi();
    reset_symtable_state();
    symtable_init();
    reset_builtinsyms_state();
    init_scanner();
    register_directive_handlers();
    psub_initialisation();
    modulecompile_initialisation();
    reset_parsetokens_state();
    reset_parsestatement_state();
    reset_psub_state();
    loaded_modules = create<TLinkedList>();
    unloaded_modules = create<TLinkedList>();
    system_unit_in_memory_only = true;
    declaration_messages.clear();
  }

  void TearDown() override {
    system_unit_in_memory_only = false;
    make_module_current(nullptr);
    current_procinfo = nullptr;
    if (symtable_stack != own_stack_) free_and_nil(symtable_stack);
    symtable_stack = nullptr;
    free_and_nil(own_stack_);
    // The fixture's scanner belongs to the scanner fixture, not to a module;
    // it goes before the modules whose input files it reads.
    for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
      auto* m = static_cast<tmodule*>(item);
      if (m->scanner == scanner) m->scanner = nullptr;
    }
    if (active_scanner == scanner) active_scanner = nullptr;
    free_and_nil(scanner);
    loaded_modules->free_all_items();
    testing_scanner::test_module = nullptr;
    system_unit_symtable = nullptr;
    reset_builtinsyms_state();
    reset_directives_state();
    done_scanner();
    reset_symtable_state();
    reset_dbgbase_state();
    compile_level = 0;
    target_system = saved_target_;
    ScannerFixture::TearDown();
  }

  // A loaded module (numbered in load order).
  tmodule* new_module(const std::string& name, bool is_unit) {
    auto* m = create<tmodule>(nullptr, shortstring(name), dir() + name + ".pp", is_unit);
    register_loaded_module(m);
    return m;
  }

  // The state of a caller in the middle of its own source: a current main
  // program at compile level 1 with its scanner after the first tokens, its
  // own lookup stack and a switch of its own.
  tmodule* start_caller(const std::string& source, int tokens) {
    caller_ = create<tmodule>(nullptr, shortstring(), dir() + "main.pp", false);
    register_loaded_module(caller_);
    main_source_module = caller_;
    caller_->state = ms_compile;
    make_module_current(caller_);
    open(source);
    caller_->scanner = scanner;
    own_stack_ = create<tdefawaresymtablestack>();
    symtable_stack = own_stack_;
    compile_level = 1;
    for (int i = 0; i < tokens; ++i) scanner->read_next_token();
    return caller_;
  }

  // A program of declarations alone gives the messages of the end-of-scope
  // checks by its nature: routines and methods declared without a body
  // (05005), labels never defined (05014), symbols declared and never used
  // (05024 to 05031, 05033, 05061, 05071 to 05073).  The declaration-only
  // programs' fixtures move them from shown_messages to
  // declaration_messages after each compilation, so that their tests
  // compare the other messages, and look at these where they are what the
  // test is about.
  static bool is_declaration_check_message(std::int32_t number) {
    return number == 5005 || number == 5014 || (number >= 5024 && number <= 5031) || number == 5033 ||
           number == 5061 || (number >= 5071 && number <= 5073);
  }
  static void set_aside_declaration_messages() {
    std::vector<testing_scanner::shown_message> kept;
    for (testing_scanner::shown_message& m : testing_scanner::shown_messages)
      (is_declaration_check_message(m.number) ? declaration_messages : kept).push_back(std::move(m));
    testing_scanner::shown_messages = std::move(kept);
  }
  // The numbers of the messages set aside, in order.
  static std::vector<std::int32_t> declaration_message_numbers() {
    std::vector<std::int32_t> numbers;
    for (const testing_scanner::shown_message& m : declaration_messages) numbers.push_back(m.number);
    return numbers;
  }
  inline static std::vector<testing_scanner::shown_message> declaration_messages;

  // The scratch directory, with its separator.
  std::string dir() {
    const std::string probe = write_file(".probe", "");
    return probe.substr(0, probe.size() - 6);
  }

 private:
  tsysteminfo saved_target_{};
  tmodule* caller_ = nullptr;
  TSymtablestack* own_stack_ = nullptr;
};

}  // namespace qxc::testing_modules
