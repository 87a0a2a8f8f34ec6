// Calls on dispatch interfaces and variants: the descriptor bytes the
// run-time dispatchers read, the argument record and the dispatcher call.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/passdriver.h"
#include "ncal_firstpass_fixture.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::nothing;
using testing_nodes::ord;
using testing_nodes::shown_message_numbers;

// What a dispatch call left in the module's typed constants.
struct tdescriptordata {
  // Bytes of the integer constants run together in list order, with no mark between two
  // descriptors. A test that lowers two dispatch calls would therefore see both descriptors joined
  // here.
  std::vector<std::uint8_t> bytes;
  // This and the symbol stay null when the list holds no such item. When it holds several, the
  // last one met is kept.
  const tai_section* section = nullptr;
  const tai_symbol* symbol = nullptr;
};

// Dispatcher calls are checked like other helper calls, so the routine's
// calls get their parameters placed.
class DispatchCalls : public testing_nodes::CallPassFixture {
 protected:
  void SetUp() override {
    CallPassFixture::SetUp();
    // String constants become wide strings from the source code page.
    current_settings.source_code_page = 1252;
    // The descriptor's name contains this table's name:
    // TheDescriptorIsAPublicTypedConstantOfTheModule expects "TESTUNIT" in the middle of the
    // symbol it looks up, so the two have to change together.
    test_module->implementation_symtable = create<tstaticsymtable>("TESTUNIT", 2);
    // Built before the locals, because target is declared with this type.
    dispatch_interface = tobjectdef::construct(odt_dispinterface, "IAutomated", nullptr, true);
    target = local("target", dispatch_interface);
    variant = local("v", variant_type);
  }

  // An argument written before `next` in the source, bound to a parameter
  // of that passing mode; a variant call's arguments have no parameter.
  tnode* argument(tnode* value, tnode* next, tvarspez spez = vs_value, bool bound = true) {
    auto* node = callparanode_class->create_para(value, next);
    if (bound) {
      // Numbers start at 1 and follow the order in which calls run, not the chain. Nested calls
      // finish from the inside out, so in argument(a, argument(b, nullptr)) b gets p1 and a gets
      // p2.
      const std::int32_t number = ++parameters_;
      auto* parameter = tparavarsymclass->construct(shortstring("p") + shortstring(std::to_string(number)),
                                                    static_cast<std::uint16_t>(number), spez, longint_type,
                                                    tvaroptions());
      // The parameter type is LongInt whatever the value is. Tests passing a boolean or a string
      // still expect that value's own type code, so the descriptor must be typed from the value
      // and not from this parameter.
      routine->parameter_table->insert_symbol(parameter, false);
      node->parameter_symbol = parameter;
    }
    return node;
  }
  tnode* named(tnode* value, const char* name, tnode* next) {
    auto* node = static_cast<tcallparanode*>(argument(value, next, vs_value, false));
    // The name travels as a string constant in the node's third child. The node stays unbound,
    // since a variant call has no declared parameter to match the name against.
    node->third = stringconstnode_class->create_from_shortstring(shortstring(name));
    return node;
  }

  // The descriptor's items as the builder recorded them: sized integer
  // constants read back as little-endian bytes.
  tdescriptordata descriptor() {
    tdescriptordata data;
    for (auto* item = current_asmdata->lists[al_typedconsts]->first; item != nullptr; item = item->next) {
      const auto* ai = static_cast<const tai*>(item);
      if (ai->item_kind == ait_section) data.section = static_cast<const tai_section*>(ai);
      if (ai->item_kind == ait_symbol) data.symbol = static_cast<const tai_symbol*>(ai);
      // Sections, symbols and other kinds of item add no bytes; past this line the cast to
      // tai_const is valid.
      if (ai->item_kind != ait_const) continue;
      const auto* c = static_cast<const tai_const*>(ai);
      // The lowest byte goes first: a four-byte 0x01020304 is read back as 04 03 02 01. Widening
      // to an unsigned 64-bit value before the shift keeps negative constants well defined.
      for (std::int32_t i = 0; i < c->get_byte_size(); ++i)
        data.bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(c->value) >> (8 * i)));
    }
    return data;
  }

  tnode*& lowered(tnode* block) {
    // The slot is returned by reference because checking works in place and may put another node
    // there; a copied pointer could then name the old node.
    tnode*& slot = keep(block);
    check_types_in_place(slot);
    return slot;
  }

  // A method of the dispatch interface with parameters of the modes given
  // (all LongInt), in declaration order.
  tprocdef* method(const char* name, std::initializer_list<tvarspez> modes, tdef* result, std::int32_t dispid) {
    TSymtable* table = dispatch_interface->member_table;
    tprocdef* def = tprocdef::construct(1, false);
    table->add_definition(def);
    auto* sym = tprocsymclass->construct(shortstring(name));
    table->insert_symbol(sym, true);
    // Symbol and definition are linked both ways. call_of starts from the definition and reaches
    // the symbol and its owning table through routine_symbol, so the symbol has to be in the table
    // before a call is built.
    sym->overloads->append(def);
    def->routine_symbol = sym;
    // A result type makes the routine a plain function. A test that wants a property getter
    // changes the kind afterwards.
    def->routine_kind = result == void_type ? potype_procedure : potype_function;
    def->result_def = result;
    def->dispatch_id = dispid;
    std::uint16_t number = 0;
    for (tvarspez spez : modes) {
      ++number;
      def->parameter_table->insert_symbol(
          tparavarsymclass->construct(shortstring("a") + shortstring(std::to_string(number)), number, spez,
                                      longint_type, tvaroptions()),
          false);
    }
    // The list is derived from the parameter table, so it is rebuilt once the last parameter is
    // in.
    def->rebuild_parameter_list();
    return def;
  }
  // The call target.NAME(source_order...) as the parser makes it.
  tnode* call_of(tprocdef* def, std::initializer_list<tnode*> source_order, tcallnodeflags flags = {}) {
    tnode* head = nullptr;
    // Each value becomes the new head, so the chain runs from the last written argument back to
    // the first. For (2, counter) the chain is counter, then 2, and the descriptor lists counter
    // first.
    for (tnode* value : source_order) head = callparanode_class->create_para(value, head);
    return callnode_class->create_call(head, def->routine_symbol, def->routine_symbol->owner, load(target), flags,
                                       nullptr);
  }

  tobjectdef* dispatch_interface = nullptr;
  tlocalvarsym* target = nullptr;
  tlocalvarsym* variant = nullptr;

 private:
  // GoogleTest creates a new fixture object for each test, so numbering restarts with p1.
  std::int32_t parameters_ = 0;
};

// Takes int so that expected values such as 3 | 0x80 need no casts; each is cut to its low eight
// bits.
std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> result;
  for (int v : values) result.push_back(static_cast<std::uint8_t>(v));
  return result;
}

std::vector<std::uint8_t> text_bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(DispatchCalls, AMethodCallDescribesItsArgumentsInChainOrder) {
  tlocalvarsym* counter = local("counter", longint_type);
  tlocalvarsym* total = local("total", longint_type);
  // target.add(total, counter) with counter passed to a var parameter; the
  // hidden self placeholder of the bound call is no argument.
  tnode* arguments = argument(load(counter), argument(load(total), argument(nothing(), nullptr)), vs_var);
  // The number has four different bytes, so a wrong byte order would show. The 0 after the
  // arguments selects a method call, written to the descriptor as 1; a property read passes 1 and
  // is written as 2.
  tnode*& block = lowered(lower_dispatch_call(load(target), arguments, 0, shortstring(), 0x01020304, void_type));

  EXPECT_EQ(descriptor().bytes, bytes({0x04, 0x03, 0x02, 0x01,  // dispatch number
                                       0,                       // no result
                                       1, 2, 0,                 // method call, two arguments, none named
                                       3 | 0x80, 3}));          // counter by reference, then total
  const std::string dump = normalised_dump(block);
  EXPECT_NE(dump.find("kzr_dispatch_by_id"), std::string::npos) << dump;
  // The var argument's field holds its address, the value argument's field
  // the value itself.
  EXPECT_NE(dump.find("addrn"), std::string::npos) << dump;
  EXPECT_EQ(shown_message_numbers(), "");
}

// Starts from an ordinary call node instead of calling lower_dispatch_call, so type checking
// itself has to recognise the dispatch interface and take number, result and passing modes from
// the declared method.
TEST_F(DispatchCalls, ACheckedCallOnADispatchInterfaceBecomesTheDispatcherCall) {
  tlocalvarsym* counter = local("counter", longint_type);
  tprocdef* update = method("update", {vs_value, vs_var}, void_type, 5);
  tnode*& slot = lowered(call_of(update, {ord(2, longint_type), load(counter)}));
  EXPECT_EQ(descriptor().bytes, bytes({5, 0, 0, 0, 0, 1, 2, 0, 3 | 0x80, 3}));
  EXPECT_NE(normalised_dump(slot).find("kzr_dispatch_by_id"), std::string::npos) << normalised_dump(slot);
  EXPECT_EQ(shown_message_numbers(), "");
}

TEST_F(DispatchCalls, ACheckedPropertyReadDescribesItsResult) {
  tprocdef* getter = method("count", {}, longint_type, 9);
  getter->routine_kind = potype_propgetter;
  tnode*& slot = lowered(call_of(getter, {}, tcallnodeflags{cnf_return_value_used}));
  EXPECT_EQ(descriptor().bytes, bytes({9, 0, 0, 0, 3, 2, 0, 0}));
  // The checked call has the declared type, whereas the block lowered directly in
  // APropertyReadWritesItsResultType has the variant type.
  EXPECT_EQ(slot->resultdef, longint_type);
}

TEST_F(DispatchCalls, AVariantCallEndsWithTheMethodAndArgumentNames) {
  // v.Open(, Mode := 5): the left-out argument counts and is typed as an
  // error value.
  tnode* arguments = named(ord(5, longint_type), "Mode", argument(nothing(), nullptr, vs_value, false));
  tnode*& block = lowered(lower_dispatch_call(load(variant), arguments, 0, shortstring("Open"), 0, void_type));

  // A variant call has no dispatch number and no result byte, so the data opens with the call
  // kind: method, two arguments, one of them named. Then come 3 for Mode and 10 for the left-out
  // argument.
  std::vector<std::uint8_t> expected = bytes({1, 2, 1, 3, 10});
  // The zero bytes are appended as characters, because a string built from a literal with an
  // embedded zero would stop at the first one. The method name precedes the argument name.
  for (std::uint8_t b : text_bytes(std::string("Open") + '\0' + "Mode" + '\0')) expected.push_back(b);
  EXPECT_EQ(descriptor().bytes, expected);
  EXPECT_NE(normalised_dump(block).find("kzr_dispinvoke_variant"), std::string::npos);
}

TEST_F(DispatchCalls, AVariableArgumentOfAVariantCallGoesByReference) {
  tlocalvarsym* count = local("count", longint_type);
  // With no parameter to give a passing mode, the value decides: the variable count yields 3 |
  // 0x80, while the constant 5 in the previous test yields plain 3.
  tnode* arguments = argument(load(count), nullptr, vs_value, false);
  lowered(lower_dispatch_call(load(variant), arguments, 0, shortstring("Bump"), 0, void_type));
  EXPECT_EQ(descriptor().bytes, bytes({1, 1, 0, 3 | 0x80, 'B', 'u', 'm', 'p', 0}));
}

TEST_F(DispatchCalls, APropertyReadWritesItsResultType) {
  tnode*& block = lowered(lower_dispatch_call(load(target), nullptr, 1, shortstring(), 7, longint_type));
  EXPECT_EQ(descriptor().bytes, bytes({7, 0, 0, 0, 3, 2, 0, 0}));
  // The block's value is the result variant.
  EXPECT_EQ(block->resultdef, olevariant_type);
}

TEST_F(DispatchCalls, ValuesAreConvertedToTypesTheDispatcherTakes) {
  tlocalvarsym* flag = local("flag", boolean_type);
  tnode* arguments = argument(load(flag), argument(stringconstnode_class->create_from_shortstring("abc"), nullptr));
  tnode*& block = lowered(lower_dispatch_call(load(target), arguments, 0, shortstring(), 1, void_type));
  // Chain order: the boolean (as a WordBool), then the string (as a wide
  // string).
  const std::vector<std::uint8_t> data = descriptor().bytes;
  // Four bytes of number, one of result and three of kind and counts make eight, so the argument
  // types sit at 8 and 9. The assertion stops the test before those indexes could run past the
  // end.
  ASSERT_EQ(data.size(), 10u);
  EXPECT_EQ(data[8], 11);
  EXPECT_EQ(data[9], dispatch_variant_type_code(widestring_type));
  const std::string dump = normalised_dump(block);
  // The string is a constant, so it is expected as a constant node already of the wide type. The
  // boolean is a variable and needs a conversion node in the tree.
  EXPECT_NE(dump.find("stringconstn:" + std::string(widestring_type->type_display_name().view())), std::string::npos) << dump;
  EXPECT_NE(dump.find("typeconvn:WordBool"), std::string::npos) << dump;
}

TEST_F(DispatchCalls, AnArgumentThatCannotBePassedIsReported) {
  tlocalvarsym* guid = local("guid", find_system_type_symbol("TGUID")->type_def);
  tnode* arguments = argument(load(guid), nullptr);
  lowered(lower_dispatch_call(load(target), arguments, 0, shortstring(), 1, void_type));
  // The message numbers are joined with a semicolon after each, so this also checks that nothing
  // else was reported.
  EXPECT_EQ(shown_message_numbers(), "4078;");
}

TEST_F(DispatchCalls, TheDescriptorIsAPublicTypedConstantOfTheModule) {
  // The descriptor's name ends in the number of symbols the table held before it was added, so the
  // count has to be taken before lowering.
  const std::int32_t symbols_before = test_module->implementation_symtable->symbols->item_count();
  // Before the block is checked, which records the uses of the variable.
  keep(lower_dispatch_call(load(target), nullptr, 0, shortstring(), 1, void_type));

  const std::string name = "$itp_vardisp_calldesc$TESTUNIT$" + std::to_string(symbols_before);
  auto* sym = static_cast<tsym*>(test_module->implementation_symtable->find_plain(symbol_lookup_name(shortstring(name))));
  ASSERT_NE(sym, nullptr);
  // The kind is asserted before the downcast to tstaticvarsym, which does no check of its own.
  ASSERT_EQ(sym->sym_kind, staticvarsym);
  auto* variable = static_cast<tstaticvarsym*>(sym);
  EXPECT_EQ(variable->var_spez, vs_const);
  EXPECT_TRUE(variable->var_options.contains(vo_is_public));
  EXPECT_TRUE(variable->var_options.contains(vo_is_typed_const));
  EXPECT_EQ(variable->var_state, vs_initialised);

  const shortstring asm_name = variable->assembler_name();
  TAsmSymbol* asm_symbol = current_asmdata->find_symbol(asm_name);
  ASSERT_NE(asm_symbol, nullptr);
  EXPECT_EQ(asm_symbol->binding, AB_GLOBAL);
  EXPECT_EQ(asm_symbol->symbol_type, AT_DATA);
  const tdescriptordata data = descriptor();
  ASSERT_NE(data.section, nullptr);
  EXPECT_EQ(data.section->section_type, sec_rodata_norel);
  EXPECT_EQ(data.section->section_name.view(), lowercase_shortstring(asm_name).view());
  EXPECT_EQ(data.section->section_alignment, 8);
}

TEST_F(DispatchCalls, VariantTypeCodesOfStringsAndInterfaces) {
  // The type is a global shared with other tests, so it is replaced for this one and put back at
  // the end.
  tobjectdef* saved_idispatch = interface_idispatch_type;
  tobjectdef* idispatch = tobjectdef::construct(odt_interfacecom, "IDISPATCH", nullptr, true);
  interface_idispatch_type = idispatch;
  tobjectdef* derived = tobjectdef::construct(odt_interfacecom, "IDocument", idispatch, true);
  tobjectdef* plain = tobjectdef::construct(odt_interfacecom, "IPlain", nullptr, true);
  struct tcase {
    const char* what;
    tdef* def;
    std::int32_t code;
  };
  const tcase cases[] = {
      {"ansi string", default_ansistring_type, 0x48},
      {"unicode string", unicodestring_type, 0x49},
      {"longint", longint_type, 3},
      {"variant", variant_type, 12},
      {"IDISPATCH itself", idispatch, 9},
      {"interface derived from IDISPATCH", derived, 9},
      {"other interface", plain, 13},
  };
  // EXPECT instead of ASSERT lets the remaining cases run after a mismatch and makes sure the
  // restoring line below is reached.
  for (const tcase& c : cases) EXPECT_EQ(dispatch_variant_type_code(c.def), c.code) << c.what;
  interface_idispatch_type = saved_idispatch;
}

}  // namespace
}  // namespace qxc
