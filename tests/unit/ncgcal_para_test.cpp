// Call arguments on the test machine: each kind of argument evaluated into
// its temporary parameter location, run, and the value or address found
// there; the order in which register arguments are moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <regex>
#include <functional>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/paramgr.h"
#include "driver/globals.h"
#include "hlcg_fixture.h"
#include "hlcgcall_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgcal.h"
#include "ncg/ncgutil.h"
#include "nodes/nld.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "testcpu.h"
#include "testcpu_calls.h"

#if defined(QXC_CPU_AARCH64)
#include "aarch64_run_fixture.h"
#include "codegen/tgobj.h"
#include "ncg/pass_2.h"
#endif

namespace qxc {
namespace {

using testing_cpu::HlCallFixture;
using testing_cpu::list_text;
using testing_cpu::ttestcallsession;
using testing_cpu::ttestinstruction;
using testing_cpu::ttestmachine;

// A value whose code the test gives: the function emits it into the current
// list and sets the location.
class ncgcalpara_value_node : public tcgnothingnode {
  // The value node runs the emitter it was built with when code is generated for it. The passing
  // code then sees whatever kind of location the emitter left, so one class covers constants,
  // registers, memory, bit fields and jumps.
  QXC_NODE_CLASS(ncgcalpara_value_node, tcgnothingnode)

  ncgcalpara_value_node(tdef* def, std::function<void(tlocation&)> emit) : emit(std::move(emit)) {
    // A plain nothing node counts as an argument without a value and is skipped, so this one takes
    // another node type although it derives from that class.
    nodetype = derefn;
    resultdef = def;
  }
  // Leaves `emit` empty; calling an empty std::function throws std::bad_function_call, so a node
  // built this way needs an emitter before code is generated for it.
  explicit ncgcalpara_value_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  // `location` goes in by reference: the emitter both appends its instructions and fills in the
  // node's result.
  void generate_code() override { emit(location); }

  // The closure may hold references to the test's session, so the session has to live at least
  // until code has been generated for the node.
  std::function<void(tlocation&)> emit;
};

// The load of the calling routine's own reference parameter, whose pointer
// is already in `pointer`; `offset` is where the loaded reference points
// from it.
class ncgcalpara_reference_load : public tloadnode {
  // Stands in for the load of a by-reference parameter. Its location describes the variable behind
  // the pointer, not the pointer itself, so passing it on by address needs no more than the base
  // register.
  QXC_NODE_CLASS(ncgcalpara_reference_load, tloadnode)

  ncgcalpara_reference_load(tdef* def, TRegister pointer, std::int32_t offset)
      : tloadnode(tnode_empty), pointer(pointer), offset(offset) {
    nodetype = loadn;
    resultdef = def;
  }
  explicit ncgcalpara_reference_load(tnode_empty_tag e) : tloadnode(e) {}

  // Tells the passing code that the base register of the location is already the address to hand
  // on.
  bool is_reference_parameter_load() override { return true; }
  void generate_code() override {
    // The location is cleared first and its reference built afterwards, with the pointer register
    // as base; no instruction is emitted here.
    clear_reference_location(location, LOC_REFERENCE, tcgsize_of_type(resultdef), 8, tvolatilityset());
    make_base_reference(location.reference, pointer, offset, no_temp_position, 8, tvolatilityset());
  }

  TRegister pointer = 0;
  // Zero in the normal case. Any other offset means the base register alone is not the address,
  // which AReferenceParameterPassedOnMustBeAPlainBaseRegister expects to be refused.
  std::int32_t offset = 0;
};

// An aggregate with defaults, so that {integer} describes a plain value parameter and {integer,
// vs_var} a reference one without spelling out the options.
struct ncgcalpara_param {
  tdef* type;
  tvarspez spez = vs_value;
  tvaroptions options = {};
};

// A test runs in four steps: routine declares the callee, arguments_of builds the call and
// redirects the current list to the session, pass_all emits the code, and passed reads the result
// back after the list has run on the test machine.
class NcgCalParaTest : public HlCallFixture {
 protected:
  void SetUp() override {
    HlCallFixture::SetUp();
    // Read before ncgbas_initialisation, so that TearDown puts back the class that was in place
    // earlier.
    saved_nothing_class = nothingnode_class;
    ncgbas_initialisation();
    ncgutil_initialisation();
    // arguments_of later points the current list at a session that is local to the test. Without
    // this copy the pointer would outlive the list it points to.
    saved_list = current_asmdata->current_list;
    // Picks a type exactly as wide as the machine word, so a passed value can be compared with a
    // whole register on 32-bit and 64-bit targets alike.
    integer = build_word_size == 8 ? static_cast<tdef*>(int64_type) : longint_type;
  }
  void TearDown() override {
    // The call goes before the definitions its nodes refer to. Tests that delete it themselves set
    // `call` to null, and deleting null does nothing.
    delete call;
    current_call_node = nullptr;
    current_asmdata->current_list = saved_list;
    nothingnode_class = saved_nothing_class;
    // Definitions entered into the unit's table belong to it.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
      if (!(*it)->is_a(tstoreddef::static_class()) || static_cast<tstoreddef*>(*it)->owner == nullptr) free_object(*it);
    HlCallFixture::TearDown();
  }

  template <typename T>
  T* own(T* object) {
    // Registered objects are released last first, so an object may refer to one that was
    // registered before it, as an open array does to its element type.
    owned.push_back(object);
    return object;
  }

  // The called routine; parameters are numbered in order.
  tprocdef* routine(const std::vector<ncgcalpara_param>& parameters, tproctypeoption kind = potype_procedure) {
    // Registered with own at once, so the definition is released even if the test stops early at a
    // failed assertion.
    tprocdef* def = own(create<tprocdef>(2, false));
    def->result_def = void_type;
    def->routine_kind = kind;
    def->calling_convention = pocall_register;
    // Numbers run 10, 20, 30 and also form the names P10, P20, P30, which keeps the symbols of one
    // routine distinct.
    std::uint16_t number = 10;
    for (const auto& p : parameters) {
      auto* para = create<tparavarsym>(shortstring("P" + std::to_string(number)), number, p.spez, p.type, p.options);
      number = static_cast<std::uint16_t>(number + 10);
      def->parameter_table->insert_symbol(para, false);
    }
    // The list is rebuilt after the last insertion, because arguments_of looks the parameters up
    // by their position.
    def->rebuild_parameter_list();
    return def;
  }

  // Builds a record of `size` one-byte fields, F0 and up. With size 0 the loop does not run and
  // the record has no fields, which is what the zero-size test needs.
  trecorddef* record_of_bytes(asizeint size) {
    auto* table = create<trecordsymtable>("TBYTES" + std::to_string(size), 1, 1, 1);
    for (asizeint i = 0; i < size; ++i) {
      tfieldvarsym* field =
          tfieldvarsymclass->construct(shortstring("F" + std::to_string(i)), vs_value, byte_type, tvaroptions());
      table->insert_symbol(field, false);
      table->insert_field(field, vis_public);
    }
    // Comes after the last field, since the record's final size depends on the fields inserted
    // before.
    table->align_record_size();
    return own(create<trecorddef>(shortstring("TBYTES" + std::to_string(size)), table));
  }

  // Starts from an open array and adds one option, so the dynamic array and the array of const in
  // the tests differ in nothing but that option.
  tarraydef* special_array(tarraydefoption option) {
    tarraydef* a = own(tarraydef::construct_open());
    a->assign_element_def(int64_type);
    a->array_options.include(option);
    return a;
  }

  // The call of `def` whose arguments, given in parameter order, become
  // its chain (the last argument first); it is the current call.
  std::vector<tcgcallparanode*> arguments_of(ttestcallsession& session, tprocdef* def,
                                             const std::vector<tnode*>& values) {
    // The emitters and the passing code write to the current list, so it has to be the session's
    // before any code is generated.
    current_asmdata->current_list = &session.list;
    // Caller-side locations say where each argument has to go; they are computed before the
    // argument nodes are linked to their parameters.
    def->ensure_parameter_locations(callerside);
    call = new tcgcallnode(tnode_empty);
    call->proc = def;
    std::vector<tcgcallparanode*> paras;
    // Each new node takes the chain so far as its successor. For values v0, v1, v2 the chain
    // therefore reads v2, v1, v0, while `paras` keeps the parameter order, so paras[0] is the
    // first parameter.
    tnode* chain = nullptr;
    for (std::size_t i = 0; i < values.size(); ++i) {
      auto* para = new tcgcallparanode(values[i], chain);
      // Links the argument to its parameter by position; passing an argument without this link
      // ends in internal error 200304242.
      para->parameter_symbol = def->parameter_at(static_cast<std::int32_t>(i));
      chain = para;
      paras.push_back(para);
    }
    call->left = chain;
    // Passing code works on the current call. If this were left null, pass_all would end in
    // internal error 2027010520.
    current_call_node = call;
    return paras;
  }

  // Starting at the head is enough, because the argument node goes on to the rest of the chain
  // itself. The call must have at least one argument.
  void pass_all() { static_cast<tcgcallparanode*>(call->left)->pass_argument_code(); }

  // Values the tests pass.
  static tnode* constant(tdef* def, std::int64_t value) {
    // Captures by value, so the node does not depend on the helper's arguments after it returns.
    return new ncgcalpara_value_node(def, [def, value](tlocation& loc) {
      clear_location(loc, LOC_CONSTANT, tcgsize_of_type(def));
      loc.value = value;
    });
  }
  static tnode* in_register(ttestcallsession& session, tdef* def, std::int64_t value) {
    // The session is captured by reference and used when code is generated; the register is
    // allocated and loaded only then, in the order in which the arguments are evaluated.
    return new ncgcalpara_value_node(def, [&session, def, value](tlocation& loc) {
      clear_location(loc, LOC_REGISTER, tcgsize_of_type(def));
      loc.register_ = session.hlcg->new_register_matching_def(&session.list, def);
      session.hlcg->load_constant_to_register(&session.list, def, value, loc.register_);
    });
  }
  static tnode* in_memory(ttestcallsession& session, tdef* def, std::uint64_t address) {
    return new ncgcalpara_value_node(def, [&session, def, address](tlocation& loc) {
      // Declares an alignment of 1, so the passing code may not assume that the data is aligned.
      clear_reference_location(loc, LOC_REFERENCE, tcgsize_of_type(def), 1, tvolatilityset());
      loc.reference = at(session, address, 1);
    });
  }

  // What the temporary location holds after the run: the register's value
  // or the bytes of its stack slot or temporary.
  static std::uint64_t passed(ttestmachine& machine, const TCGPara& location, int bytes = build_word_size) {
    // Looks at the first part of the location only, which is enough while a value or an address
    // fits one word. A location without parts is reported as a failure and reads as 0.
    const TCGParaLocation* part = location.first_part;
    if (part == nullptr) {
      ADD_FAILURE() << "no location";
      return 0;
    }
    // A register is returned in full and `bytes` is ignored, so a test interested in the low byte
    // has to mask the result.
    if (part->loc == LOC_REGISTER) return machine.read_register(part->register_);
    // The signed offset is widened with its sign, and unsigned addition wraps: base 0x2000 with
    // offset -8 gives 0x1FF8.
    const std::uint64_t address =
        machine.read_register(part->reference.base) + static_cast<std::uint64_t>(part->reference.offset);
    return machine.load(address, bytes);
  }

  // Counts real instructions and leaves out the other kinds of items in the list, so a test can
  // state how much code an argument costs.
  static std::int32_t instruction_count(const TAsmList& list) {
    std::int32_t n = 0;
    for (auto* item = list.first; item != nullptr; item = item->next)
      if (static_cast<tai*>(item)->item_kind == ait_instruction) ++n;
    return n;
  }

  // The integer of the machine word: values the tests pass fit one register.
  tdef* integer = nullptr;
  // The call under test, owned by the fixture until a test deletes it. Loops that build several
  // calls delete it and set it to null in each round.
  tcgcallnode* call = nullptr;
  // Definitions and symbols the test created itself; TearDown skips stored definitions that a
  // symbol table has taken over.
  std::vector<TObject*> owned;
  TAsmList* saved_list = nullptr;
  const tnothingnode_class* saved_nothing_class = nullptr;
};

// What the tests store here differs from 0x1000, so a passed value cannot be mistaken for a passed
// address.
constexpr std::uint64_t ncgcalpara_data = 0x1000;

// ---------------------------------------------------------------------------
// Values and addresses

TEST_F(NcgCalParaTest, EachKindOfParameterGetsTheValueOrTheAddressOfItsArgument) {
  // Two records on either side of the rule: the one of 3 bytes is expected to travel as a value,
  // the one of 16 bytes as an address.
  trecorddef* rec3 = record_of_bytes(3);
  trecorddef* rec16 = record_of_bytes(16);
  tformaldef* formal = own(create<tformaldef>(false));
  tarraydef* open = own(tarraydef::construct_open());
  open->assign_element_def(integer);
  // The argument for the open array: a fixed array with bounds 0 and 1, so its type differs from
  // that of the parameter.
  tarraydef* two = own(create<tarraydef>(0, 1, integer));
  two->assign_element_def(integer);
  struct tcase {
    const char* what;
    ncgcalpara_param param;
    tdef* value_type;
    char value_kind;         // 'c' constant, 'r' register, 'm' memory at ncgcalpara_data
    bool expects_address;    // the temporary holds the address of the data
    std::uint64_t expected;  // else the value of a constant or register
  };
  // In the rows of kind 'm' the last column is 0 and not used: the expected value is read from
  // memory, or the expected result is the address.
  const tcase cases[] = {
      {"value from a constant", {integer}, integer, 'c', false, 0x11223344},
      {"value from a register", {integer}, integer, 'r', false, 0x11223344},
      {"value from memory", {integer}, integer, 'm', false, 0},
      {"3-byte record by value", {rec3}, rec3, 'm', false, 0},
      {"16-byte record passed by address", {rec16}, rec16, 'm', true, 0},
      {"var", {integer, vs_var}, integer, 'm', true, 0},
      {"out", {integer, vs_out}, integer, 'm', true, 0},
      {"constref", {integer, vs_constref}, integer, 'm', true, 0},
      {"formal var", {formal, vs_var}, integer, 'm', true, 0},
      {"formal const in memory", {formal, vs_const}, integer, 'm', true, 0},
      {"open array", {open}, two, 'm', true, 0},
      {"upper bound of an open array", {integer, vs_value, {vo_is_high_para, vo_is_hidden_para}}, integer, 'c',
       false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new session for each case gives it an empty list and its own registers.
    ttestcallsession session;
    tprocdef* def = routine({c.param});
    tnode* value = c.value_kind == 'c'   ? constant(c.value_type, static_cast<std::int64_t>(c.expected))
                   : c.value_kind == 'r' ? in_register(session, c.value_type, static_cast<std::int64_t>(c.expected))
                                         : in_memory(session, c.value_type, ncgcalpara_data);
    auto paras = arguments_of(session, def, {value});
    pass_all();
    ttestmachine machine(false, 0x10000);
    // Bytes 1 to 16 all differ, so a load of the wrong width or from a wrong offset gives a
    // different number.
    for (int i = 0; i < 16; ++i) machine.memory[ncgcalpara_data + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    run(machine, session.list);
    // A value is compared over its own size but over no more than a word: 3 bytes for the small
    // record, a whole word for the larger types.
    const int bytes = static_cast<int>(std::min<asizeint>(c.value_type->byte_size(), build_word_size));
    // A value read from memory is its bytes 1, 2, ... in little-endian order.
    const std::uint64_t held = c.value_kind == 'm' ? machine.load(ncgcalpara_data, bytes) : c.expected;
    // For the 3-byte record the expected value is 0x030201. If it was passed in a register the
    // whole register is compared, so the bits above those three bytes must be clear too.
    EXPECT_EQ(passed(machine, paras[0]->temp_para_location, c.expects_address ? build_pointer_size : bytes),
              c.expects_address ? ncgcalpara_data : held)
        << list_text(session.list);
    // Deleted while the session its closures refer to still exists, and set to null so that
    // TearDown does not delete it a second time.
    delete call;
    call = nullptr;
  }
}

// An untyped const parameter takes an address, which a constant does not have. The passing code
// must therefore store the constant in memory first and pass the address of that memory.
TEST_F(NcgCalParaTest, AConstantForAnUntypedConstParameterIsPassedAsTheAddressOfATemporaryHoldingIt) {
  ttestcallsession session;
  tformaldef* formal = own(create<tformaldef>(false));
  auto paras = arguments_of(session, routine({{formal, vs_const}}), {constant(integer, 0x5A5A1234)});
  pass_all();
  ttestmachine machine(false, 0x10000);
  run(machine, session.list);
  const std::uint64_t address = passed(machine, paras[0]->temp_para_location);
  // Checked before the contents, so that a missing address shows up as such and not just as a
  // wrong value.
  EXPECT_NE(address, 0u);
  EXPECT_EQ(machine.load(address, build_word_size), 0x5A5A1234u) << list_text(session.list);
}

TEST_F(NcgCalParaTest, AZeroSizeRecordByValueProducesNoCode) {
  ttestcallsession session;
  trecorddef* empty = record_of_bytes(0);
  // Confirms the premise: were the record padded to some size, the instruction count below would
  // say nothing about empty values.
  ASSERT_EQ(empty->byte_size(), 0);
  // The reference names the stack pointer just to be a valid memory location; nothing is ever read
  // through it.
  auto paras = arguments_of(session, routine({{empty}}), {new ncgcalpara_value_node(empty, [](tlocation& loc) {
                                                            clear_reference_location(loc, LOC_REFERENCE, OS_NO, 1, tvolatilityset());
                                                            make_base_reference(loc.reference, NR_STACK_POINTER_REG, 0,
                                                                                no_temp_position, 1, tvolatilityset());
                                                          })});
  pass_all();
  // Neither the evaluation of the value nor its passing may add an instruction.
  EXPECT_EQ(instruction_count(session.list), 0) << list_text(session.list);
}

TEST_F(NcgCalParaTest, AVarParameterPassedOnGivesItsPointerRegisterWithoutReloadingIt) {
  ttestcallsession session;
  TRegister pointer = session.hlcg->new_address_register(&session.list, void_pointer_type);
  session.hlcg->load_constant_to_register(&session.list, void_pointer_type, ncgcalpara_data, pointer);
  // The code that sets the pointer up is counted first, so the difference below covers the passing
  // alone.
  const std::int32_t before = instruction_count(session.list);
  auto paras = arguments_of(session, routine({{integer, vs_var}}),
                            {new ncgcalpara_reference_load(integer, pointer, 0)});
  pass_all();
  ttestmachine machine(false, 0x10000);
  run(machine, session.list);
  EXPECT_EQ(passed(machine, paras[0]->temp_para_location), ncgcalpara_data);
  // One move of the pointer, no load through it and no address computation.
  EXPECT_EQ(instruction_count(session.list) - before, 1) << list_text(session.list);
  // Walks the whole list, including the set-up of the pointer: a load would mean the pointer was
  // fetched through memory, an lea that the address was computed anew.
  for (auto* item = session.list.first; item != nullptr; item = item->next) {
    if (static_cast<tai*>(item)->item_kind != ait_instruction) continue;
    const auto op = static_cast<ttestinstruction*>(item)->test_op;
    EXPECT_TRUE(op != testing_cpu::tm_ld && op != testing_cpu::tm_ldx && op != testing_cpu::tm_lea)
        << list_text(session.list);
  }
}

TEST_F(NcgCalParaTest, AReferenceParameterPassedOnMustBeAPlainBaseRegister) {
  ttestcallsession session;
  TRegister pointer = session.hlcg->new_address_register(&session.list, void_pointer_type);
  // With offset 8 the address would be pointer + 8, which the base register alone does not give.
  // The pointer needs no value, as the error comes while code is generated and nothing is run.
  arguments_of(session, routine({{integer, vs_var}}), {new ncgcalpara_reference_load(integer, pointer, 8)});
  EXPECT_EQ(testing_hlcg::error_of([&] { pass_all(); }), 200410107);
}

// A dynamic array variable holds a pointer to its elements. That pointer is already the address of
// the data which the array of const expects, so it is loaded and passed instead of the variable's
// own address.
TEST_F(NcgCalParaTest, ADynamicArrayForAnArrayOfConstIsPassedAsItsPointerValue) {
  ttestcallsession session;
  tarraydef* dynamic = special_array(ado_IsDynamicArray);
  tarraydef* array_of_const = special_array(ado_IsArrayOfConst);
  // Makes sure that the parameter is one passed by address; otherwise a loaded value would be the
  // ordinary result and the special case would go untested.
  ASSERT_TRUE(session.manager->passes_by_address(vs_value, array_of_const, pocall_register));
  auto paras = arguments_of(session, routine({{array_of_const}}), {in_memory(session, dynamic, ncgcalpara_data)});
  pass_all();
  ttestmachine machine(false, 0x10000);
  // The variable's contents. Passing the address of the variable by mistake would give 0x1000
  // instead.
  machine.store(ncgcalpara_data, 8, 0xABCDEF00);
  run(machine, session.list);
  EXPECT_EQ(passed(machine, paras[0]->temp_para_location), 0xABCDEF00u) << list_text(session.list);
}

// A jump location holds its value in the flow of control and a bit field holds it inside a wider
// register. Neither can be moved as it is, so both must first become a plain register value.
TEST_F(NcgCalParaTest, JumpsAndBitFieldsArePutIntoARegisterBeforeTheyArePassed) {
  struct tcase {
    const char* what;
    std::int64_t compared;  // jump: the register holds it, true when it is 5
    std::uint64_t expected;
    bool bit_field;
  };
  const tcase cases[] = {
      {"true jump", 5, 1, false}, {"false jump", 4, 0, false}, {"bit field 8..15 of 0x12AB34", 0x12AB34, 0xAB, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ttestcallsession session;
    tdef* type = c.bit_field ? static_cast<tdef*>(byte_type) : boolean_type;
    auto* value = new ncgcalpara_value_node(type, [&session, &c](tlocation& loc) {
      // Both kinds start from the same register: the jump compares it with 5, the bit field takes
      // part of it.
      TRegister r = session.cg->new_integer_register(&session.list, OS_64);
      session.cg->load_constant_to_register(&session.list, OS_64, c.compared, r);
      if (c.bit_field) {
        // Describes bits 8 to 15 of the 64-bit register. For 0x12AB34 a shift by 8 gives 0x12AB,
        // and its low 8 bits are 0xAB.
        clear_location(loc, LOC_SUBSETREG, OS_8);
        loc.sreg.subset_register = r;
        loc.sreg.start_bit = 8;
        loc.sreg.bit_length = 8;
        loc.sreg.subset_size = OS_64;
        return;
      }
      // The emitter jumps to the labels but does not place them. That is left to the code which
      // turns the jump into 1 or 0.
      TAsmLabel* true_label = nullptr;
      TAsmLabel* false_label = nullptr;
      current_asmdata->create_jump_label(true_label);
      current_asmdata->create_jump_label(false_label);
      // Holding 5 the branch is taken and the result is 1; holding 4 it falls through to the jump
      // to the false label and the result is 0.
      session.cg->compare_constant_register_and_branch(&session.list, OS_64, OC_EQ, 5, r, true_label);
      session.cg->jump_always(&session.list, false_label);
      make_jump_location(loc, true_label, false_label);
    });
    auto paras = arguments_of(session, routine({{type}}), {value});
    pass_all();
    ttestmachine machine(false, 0x10000);
    run(machine, session.list);
    // passed returns a register in full, so the mask limits the comparison to the byte that the
    // type defines.
    EXPECT_EQ(passed(machine, paras[0]->temp_para_location, 1) & 0xFF, c.expected) << list_text(session.list);
    delete call;
    call = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Hidden and variable arguments

TEST_F(NcgCalParaTest, TheResultParameterPassesItsAddressAndBecomesTheCallsLocation) {
  // The 16-byte record is a type whose result lies in memory; the class below is the
  // counterexample whose constructor leaves the call's location alone.
  trecorddef* rec16 = record_of_bytes(16);
  tobjectdef* object = own(create<tobjectdef>(odt_class, shortstring("TQX"), nullptr, false));
  struct tcase {
    const char* what;
    ncgcalpara_param param;
    tproctypeoption kind;
    bool call_takes_location;
  };
  const tcase cases[] = {
      {"function result", {rec16, vs_out, {vo_is_funcret, vo_is_hidden_para}}, potype_function, true},
      {"self of a record constructor", {rec16, vs_var, {vo_is_self, vo_is_hidden_para}}, potype_constructor, true},
      {"self of a class constructor", {object, vs_value, {vo_is_self, vo_is_hidden_para}}, potype_constructor, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ttestcallsession session;
    auto paras = arguments_of(session, routine({c.param}, c.kind), {in_memory(session, c.param.type, ncgcalpara_data)});
    // Starts from a void location, so that a reference found afterwards must have been put there
    // while the arguments were passed.
    clear_location(call->location, LOC_VOID, OS_NO);
    pass_all();
    if (c.call_takes_location) {
      ASSERT_EQ(call->location.kind, LOC_REFERENCE);
      // The same base register as in the argument's own location shows that the call took over
      // that location, not a copy of the data elsewhere.
      EXPECT_EQ(call->location.reference.base, paras[0]->left->location.reference.base);
      ttestmachine machine(false, 0x10000);
      run(machine, session.list);
      EXPECT_EQ(passed(machine, paras[0]->temp_para_location), ncgcalpara_data);
    } else {
      // The self of a class constructor is not the memory of the result, so the location must
      // still be as it was set above.
      EXPECT_EQ(call->location.kind, LOC_VOID);
    }
    delete call;
    call = nullptr;
  }
}

TEST_F(NcgCalParaTest, AHiddenSelfIsPassedByAddressForAPointerHelperAndACppClass) {
  tobjectdef* helper = own(create<tobjectdef>(odt_helper, shortstring("TQXHELPER"), nullptr, false));
  // Makes the helper extend the pointer type, which is the property that turns its self into an
  // address.
  helper->extended_def = void_pointer_type;
  tobjectdef* cpp_class = own(create<tobjectdef>(odt_cppclass, shortstring("TQXCPP"), nullptr, false));
  const tvaroptions self = {vo_is_self, vo_is_hidden_para};
  struct tcase {
    const char* what;
    ncgcalpara_param param;
    tobjectdef* owner;  // the structure the called method belongs to
    bool expects_address;
  };
  // The first two rows have the same parameter and differ in the owner alone, so a different
  // outcome can come only from the structure the method belongs to.
  const tcase cases[] = {
      {"pointer self of a plain method", {void_pointer_type, vs_var, self}, nullptr, false},
      {"pointer self of a pointer helper's method", {void_pointer_type, vs_var, self}, helper, true},
      {"self of a C++ class", {cpp_class, vs_value, self}, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ttestcallsession session;
    tprocdef* def = routine({c.param});
    // Set before arguments_of, which has the caller-side locations computed for the routine.
    def->owner_struct = c.owner;
    auto paras = arguments_of(session, def, {in_memory(session, c.param.type, ncgcalpara_data)});
    pass_all();
    ttestmachine machine(false, 0x10000);
    // Contents and address are told apart by number: 0x4321 means that self was loaded, 0x1000
    // that its address was passed.
    machine.store(ncgcalpara_data, build_pointer_size, 0x4321);
    run(machine, session.list);
    EXPECT_EQ(passed(machine, paras[0]->temp_para_location, build_pointer_size),
              c.expects_address ? ncgcalpara_data : 0x4321u)
        << list_text(session.list);
    delete call;
    call = nullptr;
  }
}

TEST_F(NcgCalParaTest, AVariableArgumentIsPassedByAddressOnlyWhenItsTypeWouldBe) {
  trecorddef* rec16 = record_of_bytes(16);
  struct tcase {
    tdef* type;
    bool expects_address;
  };
  // One type on either side of the rule, so the flag for variable arguments alone must not force
  // an address.
  for (const tcase& c : {tcase{integer, false}, tcase{rec16, true}}) {
    ttestcallsession session;
    auto paras = arguments_of(session, routine({{c.type}}), {in_memory(session, c.type, ncgcalpara_data)});
    // The flag is set on the finished node and before pass_all, which is when it is read.
    paras[0]->argument_flags.include(cpf_varargs_para);
    pass_all();
    ttestmachine machine(false, 0x10000);
    // Eight bytes are enough for the record as well, since in that case the address is compared
    // and not the contents.
    machine.store(ncgcalpara_data, 8, 0x77);
    run(machine, session.list);
    EXPECT_EQ(passed(machine, paras[0]->temp_para_location), c.expects_address ? ncgcalpara_data : 0x77u)
        << list_text(session.list);
    delete call;
    call = nullptr;
  }
}

// ---------------------------------------------------------------------------
// The chain

TEST_F(NcgCalParaTest, TheValueOfTheNinthArgumentIsBuiltInItsStackSlotUnlessALaterCallNeedsTheStack) {
  // The ninth argument no longer fits the parameter registers. It can be written straight to its
  // outgoing slot, unless a later argument contains a call that would use the same slots and
  // overwrite it.
  for (bool followed : {false, true}) {
    SCOPED_TRACE(followed ? "followed by a stack call" : "alone");
    ttestcallsession session;
    std::vector<ncgcalpara_param> nine(9, ncgcalpara_param{integer});
    std::vector<tnode*> values;
    // The values 100 to 108 differ, so two arguments that changed places would be noticed.
    for (int i = 0; i < 9; ++i) values.push_back(constant(integer, 100 + i));
    auto paras = arguments_of(session, routine(nine), values);
    // Set by hand in place of an actual nested call, so the test controls just the condition that
    // decides where the value is kept.
    paras[8]->followed_by_stack_argument_call = followed;
    pass_all();
    const TCGParaLocation* part = paras[8]->temp_para_location.first_part;
    ASSERT_NE(part, nullptr);
    // Without a fixed outgoing area a stack value is pushed where it is.
    if (followed && paramanager->has_fixed_outgoing_area()) {
      // Held in a register, the value survives until the stack slot can be filled without being
      // overwritten.
      EXPECT_EQ(part->loc, LOC_REGISTER);
    } else {
      ASSERT_EQ(part->loc, LOC_REFERENCE);
      EXPECT_EQ(part->reference.base, NR_STACK_POINTER_REG);
      // The first stack argument lies at the stack pointer itself, so its offset is 0.
      EXPECT_EQ(part->reference.offset, 0);
    }
    ttestmachine machine(false, 0x10000);
    run(machine, session.list);
    // Read back after the complete list has run, so code for one argument that destroys the
    // temporary of another is caught.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(passed(machine, paras[static_cast<std::size_t>(i)]->temp_para_location), 100u + i);
    delete call;
    call = nullptr;
  }
}

TEST_F(NcgCalParaTest, AnArgumentWithoutAValueIsSkippedAndTheChainGoesOn) {
  ttestcallsession session;
  // The nothing node is the first parameter and so the last in the chain; the head is the
  // constant.
  auto paras = arguments_of(session, routine({{integer}, {integer}}),
                            {new tcgnothingnode(), constant(integer, 9)});
  pass_all();
  // No temporary location may be given out for the skipped argument, which leaves its list of
  // parts empty.
  EXPECT_EQ(paras[0]->temp_para_location.first_part, nullptr);
  ttestmachine machine(false, 0x10000);
  run(machine, session.list);
  EXPECT_EQ(passed(machine, paras[1]->temp_para_location), 9u);
}

TEST_F(NcgCalParaTest, AnArgumentWithoutItsParameterOrOutsideItsCallIsAnInternalError) {
  struct tcase {
    const char* what;
    bool without_parameter;
    std::int32_t code;
  };
  // Each case removes one of the two links that arguments_of sets up, and each has its own error
  // number.
  for (const tcase& c : {tcase{"without its parameter", true, 200304242}, tcase{"outside its call", false, 2027010520}}) {
    SCOPED_TRACE(c.what);
    ttestcallsession session;
    auto paras = arguments_of(session, routine({{integer}}), {constant(integer, 1)});
    if (c.without_parameter)
      paras[0]->parameter_symbol = nullptr;
    else
      current_call_node = nullptr;
    EXPECT_EQ(testing_hlcg::error_of([&] { pass_all(); }), c.code);
    delete call;
    call = nullptr;
  }
}

TEST_F(NcgCalParaTest, RegisterArgumentsBeforeTheLastOneMoveBehindItInReverseOrder) {
  struct tcase {
    const char* kinds;     // per argument in chain order: R in a register, M in memory
    const char* expected;  // the chain afterwards, by the arguments' first positions
  };
  // Take RMRMRM: the last register argument is number 4. Numbers 0 and 2 move behind it in reverse
  // order, giving 4, 2, 0, while the memory arguments 1, 3 and 5 keep their order: 134205. With a
  // single R there is nothing to move.
  const tcase cases[] = {
      {"", ""},
      {"MMM", "012"},
      {"RMM", "012"},
      {"MMR", "012"},
      {"RRR", "210"},
      {"RMRMRM", "134205"},
      {"MRRM", "0213"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kinds);
    call = new tcgcallnode(tnode_empty);
    std::vector<tparavarsym*> symbols;
    // Points at the link to fill next, so the chain comes out in the order of the string, not
    // reversed as in arguments_of.
    tnode** slot = &call->left;
    for (const char* k = c.kinds; *k != '\0'; ++k) {
      // The symbol is named after its first position, '0' for the first, so the order can be read
      // back from the names once the nodes have moved.
      auto* sym = own(create<tparavarsym>(shortstring(std::string(1, static_cast<char>('0' + (k - c.kinds)))),
                                          std::uint16_t(1), vs_value, integer, tvaroptions{}));
      // The kind of the first caller-side part is what marks the argument as a register or a
      // memory one; no code is generated here.
      TCGParaLocation* part = sym->caller_loc->append_part();
      part->loc = *k == 'R' ? LOC_REGISTER : LOC_REFERENCE;
      auto* para = new tcgcallparanode(constant(integer, 0), nullptr);
      para->parameter_symbol = sym;
      *slot = para;
      slot = &para->right;
    }
    reorder_register_arguments(call);
    std::string order;
    // Follows the links as they are after the reordering. For the empty call the loop does not run
    // and the order stays an empty string.
    for (auto* p = as_para(call->left); p != nullptr; p = next_argument(p)) order += p->parameter_symbol->source_name().str();
    EXPECT_EQ(order, c.expected);
    delete call;
    call = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Whole calls from AArch64 routines to C

#if defined(QXC_CPU_AARCH64)

// An argument built in a temporary of the routine: the 8-byte words (the
// last one cut to the value's size) stored there.
class ncgcalpara_temp_value : public tcgnothingnode {
  // Gives whole calls an argument that lies in the routine's own frame, so records and doubles
  // have a real address to be loaded from.
  QXC_NODE_CLASS(ncgcalpara_temp_value, tcgnothingnode)

  ncgcalpara_temp_value(tdef* def, std::vector<std::int64_t> words) : words(std::move(words)) {
    nodetype = derefn;
    resultdef = def;
  }
  explicit ncgcalpara_temp_value(tnode_empty_tag e) : tcgnothingnode(e) {}

  void generate_code() override {
    TAsmList* list = current_asmdata->current_list;
    const std::int64_t size = resultdef->byte_size();
    treference temp;
    current_tg->allocate_temp(list, size, 8, tt_normal, temp);
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::int64_t left_bytes = size - static_cast<std::int64_t>(8 * i);
      // Chooses how much of the word to store: 8 bytes while at least that many are left, then 2,
      // then 1. This fits the sizes used here, which are 3, 8, 16 and 24 bytes.
      tdef* piece = left_bytes >= 8 ? static_cast<tdef*>(int64_type) : left_bytes >= 2 ? word_type : byte_type;
      TRegister r = current_hlcg->new_register_matching_def(list, int64_type);
      current_hlcg->load_constant_to_register(list, int64_type, words[i], r);
      // A copy, so that each offset is counted from the start of the temporary and does not build
      // up from word to word.
      treference at = temp;
      at.offset += static_cast<std::int32_t>(8 * i);
      current_hlcg->store_register_to_reference(list, int64_type, piece, r, at);
      // For the bytes 7, 250, 9 the word is 0x09FA07. The 2-byte store writes 0xFA07, that is 7
      // and 250; the shift by 16 leaves 9, which goes to offset 2.
      if (left_bytes == 3) {
        // The third byte of a 3-byte value.
        current_hlcg->operation_constant_register(list, OP_SHR, int64_type, 16, r);
        at.offset += 2;
        current_hlcg->store_register_to_reference(list, int64_type, byte_type, r, at);
      }
    }
    // Cleared first and given the temporary afterwards, since clearing resets the reference.
    clear_reference_location(location, LOC_REFERENCE, tcgsize_of_type(resultdef), 8, tvolatilityset());
    location.reference = temp;
  }

  std::vector<std::int64_t> words;
};

// Compiles complete calls into AArch64 routines which a C harness then runs, so the placement of
// arguments is checked against a real C compiler's view of the convention.
class NcgCalParaAArch64 : public testing_a64run::AArch64RunFixture {
 protected:
  void SetUp() override {
    AArch64RunFixture::SetUp();
    ncgutil_initialisation();
    // forward_call leaves the current list pointing into its local routine builder, so the earlier
    // list is kept for TearDown.
    saved_list = current_asmdata->current_list;
  }
  void TearDown() override {
    current_asmdata->current_list = saved_list;
    AArch64RunFixture::TearDown();
  }

  // A routine without parameters that returns what `callee` returns for
  // the values, given in parameter order.
  void forward_call(const std::string& name, tprocdef* callee, const std::vector<tnode*>& values) {
    callee->ensure_parameter_locations(callerside);
    testing_a64run::ta64routinebuilder routine(declare_routine(name, int64_type, {}));
    // The ninth argument and the rest lie below the temporaries.
    routine.info->note_outgoing_parameter_area(static_cast<std::int32_t>(callee->caller_param_area_size));
    // Follows the line that notes the outgoing area, because the temporaries are placed beyond
    // that area; in the other order they could overlap the stack arguments.
    routine.info->set_up_temp_area();
    current_asmdata->current_list = &routine.body;
    auto* call = new tcgcallnode(tnode_empty);
    call->proc = callee;
    call->resultdef = callee->result_def;
    // Without this flag the result would count as unused and the call would have no location to
    // return from.
    call->call_flags.include(cnf_return_value_used);
    tnode* chain = nullptr;
    for (std::size_t i = 0; i < values.size(); ++i) {
      auto* para = new tcgcallparanode(values[i], chain);
      para->parameter_symbol = callee->parameter_at(static_cast<std::int32_t>(i));
      chain = para;
    }
    call->left = chain;
    // Generates the entire call, with its arguments, the branch and the result, where the tests
    // above ran the passing of arguments alone.
    generate_node_code(call);
    ASSERT_EQ(call->location.kind, LOC_REGISTER);
    // The generated routine returns the callee's result unchanged, so the harness sees what C
    // computed from the arguments.
    routine.return_register(int64_type, call->location.register_);
    delete call;
    routine.finish();
  }

  static tnode* integer(std::int64_t value) {
    auto* n = new ncgcalpara_temp_value(int64_type, {value});
    return n;
  }
  static tnode* real(double value) {
    // The bits of the double are copied unchanged into an integer, because the temporary is
    // written in integer words; a conversion would change the value.
    std::int64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return new ncgcalpara_temp_value(s64real_type, {bits});
  }

  TAsmList* saved_list = nullptr;
};

TEST_F(NcgCalParaAArch64, NineIntegersFourDoublesAndRecordsByValueReachC) {
  {
    std::vector<std::pair<std::string, tdef*>> parameters;
    for (int i = 1; i <= 9; ++i) parameters.emplace_back("a" + std::to_string(i), int64_type);
    for (int i = 1; i <= 4; ++i) parameters.emplace_back("d" + std::to_string(i), s64real_type);
    tprocdef* callee = declare_routine("c_thirteen", int64_type, parameters);
    std::vector<tnode*> values;
    // Negative numbers and one that needs more than 32 bits show whether the full 64-bit width
    // arrives.
    const std::int64_t integers[] = {-1, 2, -3, 4, -5, 6, -7, 8, 0x123456789};
    // Constants, registers and memory in turn.
    for (int i = 0; i < 9; ++i) {
      const std::int64_t v = integers[i];
      if (i % 3 == 0) {
        values.push_back(new ncgcalpara_value_node(int64_type, [v](tlocation& loc) {
          clear_location(loc, LOC_CONSTANT, OS_S64);
          loc.value = v;
        }));
      } else if (i % 3 == 1) {
        values.push_back(new ncgcalpara_value_node(int64_type, [v](tlocation& loc) {
          clear_location(loc, LOC_REGISTER, OS_S64);
          loc.register_ = current_hlcg->new_register_matching_def(current_asmdata->current_list, int64_type);
          current_hlcg->load_constant_to_register(current_asmdata->current_list, int64_type, v, loc.register_);
        }));
      } else {
        values.push_back(integer(v));
      }
    }
    for (double d : {0.5, -1.25, 2.75, 1000.0}) values.push_back(real(d));
    forward_call("qx_thirteen", callee, values);
  }
  {
    // The AArch64 convention passes composites of up to 16 bytes in registers and larger ones as a
    // pointer to a copy, so these sizes cover both ways and a partly filled register.
    trecorddef* rec3 = record_of("TREC3", {byte_type, byte_type, byte_type});
    trecorddef* rec16 = record_of("TREC16", {int64_type, int64_type});
    trecorddef* rec24 = record_of("TREC24", {int64_type, int64_type, int64_type});
    tprocdef* callee = declare_routine("c_records", int64_type, {{"x", rec3}, {"y", rec16}, {"z", rec24}});
    forward_call("qx_records", callee,
                 {new ncgcalpara_temp_value(rec3, {7 | (250 << 8) | (9 << 16)}),
                  new ncgcalpara_temp_value(rec16, {0x1111, -2}),
                  new ncgcalpara_temp_value(rec24, {3, 0x123456789, -5})});
  }
  EXPECT_EQ(run_with_harness({"callargs.c"}), 0);
  // The ninth integer is built in its outgoing slot at sp itself.
  const std::string text = disassembly();
  // The pattern asks for a store without an offset on a line of its own, so a value moved to some
  // other slot of the frame does not match.
  EXPECT_TRUE(std::regex_search(text, std::regex("\\nstr x[0-9]+, \\[sp\\]\\n"))) << text;
}

#endif

}  // namespace
}  // namespace qxc
