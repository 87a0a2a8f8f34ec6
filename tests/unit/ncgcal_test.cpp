// Calls on the test machine: direct, inherited and virtual calls, calls
// through routine variables and method pointers, results in registers and
// in memory, unused results, the checks after I/O-checked and safecall
// routines, and the internal errors of inconsistent call trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "hlcg_fixture.h"
#include "hlcgcall_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgcal.h"
#include "ncg/ncgcon.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

// A value that lies in memory already: the entry a table load finds, the
// memory a result is returned into.
class ncgcaltest_memory_node : public tcgnothingnode {
  // The node emits no code and just reports a place in memory that the test has prepared.
  QXC_NODE_CLASS(ncgcaltest_memory_node, tcgnothingnode)

  ncgcaltest_memory_node(const treference& ref, tdef* def) : ref(ref) {
    // The type is changed from the nothing node's, which would stand for an argument without a
    // value.
    nodetype = derefn;
    resultdef = def;
  }
  explicit ncgcaltest_memory_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  void generate_code() override {
    clear_reference_location(location, LOC_REFERENCE, tcgsize_of_type(resultdef), 8, tvolatilityset());
    // Assigned after the clearing, which resets the reference. The same memory is reported each
    // time code is generated.
    location.reference = ref;
  }

  treference ref{};
};

namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcall;
using testing_cpu::ttestcallrecorder;
using testing_cpu::ttestcallsession;
using testing_cpu::ttestinstruction;
using testing_cpu::ttestmachine;
using testing_hlcg::error_of;

// A value that lies in registers already: one register, or the two halves
// of a method pointer.
class ncgcaltest_register_node : public tcgnothingnode {
  // Lets a test choose the exact registers of a value, so that it can tell afterwards which of
  // them the call used.
  QXC_NODE_CLASS(ncgcaltest_register_node, tcgnothingnode)

  ncgcaltest_register_node(TCgSize size, TRegister low, TRegister high, tdef* def)
      : size(size), low(low), high(high) {
    nodetype = derefn;
    resultdef = def;
  }
  explicit ncgcaltest_register_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  void generate_code() override {
    // The size decides how the location is read: OS_64 means a single register, with `high` left
    // at 0, and the size of two pointers means a pair.
    clear_location(location, LOC_REGISTER, size);
    location.register128.reglo = low;
    location.register128.reghi = high;
  }

  TCgSize size = OS_NO;
  TRegister low = 0;
  TRegister high = 0;
};

// Builds call trees by hand and generates their code without the earlier compiler passes. The
// helpers therefore fill in what those passes would have set: the routine, the result type, the
// parameter links and the table load.
class NcgCalTest : public testing_cpu::HlCallFixture {
 protected:
  void SetUp() override {
    HlCallFixture::SetUp();
    // The order matters: TearDown casts the entries back by index. They are read before the
    // initialisation calls below replace the class variables.
    saved_classes = {nothingnode_class, statementnode_class, blocknode_class, ordconstnode_class};
    saved_para_class = callparanode_class;
    saved_call_class = callnode_class;
    ncgbas_initialisation();
    ncgcon_initialisation();
    ncgcal_initialisation();
    ncgutil_initialisation();
    // Code generation keeps state of its own between nodes; resetting it here and in TearDown
    // keeps one test from influencing the next.
    reset_pass_2_state();
    own_list = current_asmdata->current_list;
    // Starts without I/O checking, so a check appears only in tests that switch it on.
    current_settings.local_switches.exclude(cs_check_io);
  }
  void TearDown() override {
    // No test here expects a compiler message, so each one shown is turned into a failure.
    for (const auto& m : testing_scanner::shown_messages) ADD_FAILURE() << "message " << m.number << " " << m.text;
    // The nodes are deleted first, since they refer to the routines, types and classes released
    // after them.
    for (tnode* node : nodes) delete node;
    for (auto it = routines.rbegin(); it != routines.rend(); ++it) free_object(*it);
    for (tdef* def : procvars) free_object(def);
    for (tobjectdef* cls : classes) {
      // virtual_method merely assigned the owner and never entered the class into that table, so
      // the link is cut before the class is released.
      cls->owner = nullptr;
      free_object(cls);
    }
    nothingnode_class = static_cast<const tnothingnode_class*>(saved_classes[0]);
    statementnode_class = static_cast<const tstatementnode_class*>(saved_classes[1]);
    blocknode_class = static_cast<const tblocknode_class*>(saved_classes[2]);
    ordconstnode_class = static_cast<const tordconstnode_class*>(saved_classes[3]);
    callparanode_class = saved_para_class;
    callnode_class = saved_call_class;
    reset_pass_2_state();
    current_call_node = nullptr;
    // The current list still points to the session of the last generated call, which no longer
    // exists at this point.
    current_asmdata->current_list = own_list;
    HlCallFixture::TearDown();
  }

  // A routine of the default convention; its parameters are values of the
  // types, in order, and a record or managed result goes through a hidden
  // first parameter.
  tprocdef* routine(const char* name, tdef* result, const std::vector<tdef*>& parameters,
                    tprocoptions options = {}) {
    // The definition is complete when it is returned, with caller-side locations, so a test that
    // wants a broken routine has to damage it afterwards.
    tprocdef* def = create<tprocdef>(2, false);
    routines.push_back(def);
    def->result_def = result;
    def->calling_convention = pocall_register;
    def->routine_options = options;
    def->routine_options.include(po_global);
    // The recorder reports a call under this name, and it is the name the tests compare.
    def->assign_assembler_name(shortstring(name));
    std::uint16_t number = 1;
    // A result returned through memory takes number 1 and moves the other parameters up by one.
    // The caller of arguments must then give the result's memory as the first value.
    if (!is_void_type(result) && paramanager->returns_result_in_hidden_parameter(result, def)) {
      auto* hidden = create<tparavarsym>(shortstring("result"), number++, vs_out, result,
                                         tvaroptions{vo_is_funcret, vo_is_hidden_para});
      def->parameter_table->insert_symbol(hidden, false);
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      auto* para = create<tparavarsym>(shortstring("P" + std::to_string(i)), number++, vs_value, parameters[i],
                                       tvaroptions{});
      def->parameter_table->insert_symbol(para, false);
    }
    // Needed after the insertions and before the locations are computed, because both the
    // locations and parameter_at rely on the finished list.
    def->rebuild_parameter_list();
    def->ensure_parameter_locations(callerside);
    return def;
  }
  tnode* constant(std::int64_t value, tdef* def) {
    tnode* node = ordconstnode_class->create_ordinal_constant(testing_hlcg::ordinal_value(value), def, false);
    // Set by hand, as no type-checking pass runs over these trees.
    node->resultdef = def;
    return node;
  }
  // The argument chain of the values, one per parameter in order (the
  // chain's head is the last one).
  tnode* arguments(tabstractprocdef* def, const std::vector<tnode*>& values) {
    // Puts each value in front of the earlier ones: for two values the head is the second, linked
    // to the first. Values are matched to parameters by position, a hidden result included.
    tnode* chain = nullptr;
    for (std::size_t i = 0; i < values.size(); ++i) {
      tcallparanode* para = callparanode_class->create_para(values[i], chain);
      para->parameter_symbol = def->parameter_at(static_cast<std::int32_t>(i));
      chain = para;
    }
    return chain;
  }
  tcgcallnode* call(tabstractprocdef* def, tnode* args, tnode* methodpointer = nullptr) {
    // A method pointer makes this a call on an instance; for plain routines it stays null.
    tcallnode* node = callnode_class->create_call(args, nullptr, nullptr, methodpointer, tcallnodeflags{}, nullptr);
    node->proc = def;
    node->resultdef = def->result_def;
    // Registered here, so the node is deleted in TearDown even when generating its code ends in an
    // error.
    nodes.push_back(node);
    // The cast is valid because SetUp installed the code-generating classes, which
    // TheClassVariablesMakeCodeGeneratingCallNodes confirms.
    return static_cast<tcgcallnode*>(node);
  }
  tcgcallnode* procvar_call(tabstractprocdef* def, tnode* expression) {
    // Here the callee comes from an expression, and `def` merely describes its type, so there is
    // no name to call directly.
    tcallnode* node = callnode_class->create_procvar_call(nullptr, expression);
    node->proc = def;
    node->resultdef = def->result_def;
    nodes.push_back(node);
    return static_cast<tcgcallnode*>(node);
  }
  void generate(ttestcallsession& session, tnode* node) {
    // The list stays set after the call; the next generate or TearDown replaces it.
    current_asmdata->current_list = &session.list;
    // Cleared first, so the check below speaks about this node and not about an earlier one.
    code_generation_failed = false;
    generate_node_code(node);
    EXPECT_FALSE(code_generation_failed);
  }
  // The size of a method pointer in a register pair: two pointers.
  static TCgSize pair_size() { return integer_tcgsize(2 * void_pointer_type->byte_size()); }
  // A fresh register holding the value at the start of the list.
  static TRegister value_register(ttestcallsession& session, std::uint64_t value) {
    // Appends the load to the end of the list, so it has to be called before generate for the
    // value to be there when the call's code runs.
    TRegister r = session.cg->new_integer_register(&session.list, OS_64);
    session.cg->load_constant_to_register(&session.list, OS_64, static_cast<aint>(value), r);
    return r;
  }
  // Runs the list with the routines and the system unit's helpers
  // answering through `on_call`; indirect calls are recorded as "*".
  std::vector<ttestcall> run_calls(ttestmachine& machine, const TAsmList& list,
                                   const std::vector<tprocdef*>& callees, ttestcallrecorder::tcallback on_call = {}) {
    // The system unit's helpers are answered along with the test's own routines, so a helper call
    // that a test did not expect appears in the result.
    std::vector<tprocdef*> all = all_helpers();
    all.insert(all.end(), callees.begin(), callees.end());
    ttestcallrecorder recorder(machine, all, std::move(on_call));
    // The handler refers to the local recorder, so the machine must not run code with indirect
    // calls again once this function has returned.
    machine.routines["*"] = [&recorder](ttestmachine&) { recorder.calls.push_back({"*", {}}); };
    ttestcallrecorder::prepare(machine);
    // A failed run is reported with the complete list, since the calls recorded up to then would
    // not explain it.
    EXPECT_TRUE(machine.run(list)) << machine.failure << "\n" << list_text(list);
    return recorder.calls;
  }
  static std::vector<std::string> names_of(const std::vector<ttestcall>& calls) {
    std::vector<std::string> names;
    for (const auto& c : calls) names.push_back(c.name);
    return names;
  }
  // The register operand of the one indirect call of the list.
  static TRegister indirect_call_register(const TAsmList& list) {
    // Returns the operand of the first indirect call found. The tests read that register after the
    // run to see which address was called.
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next) {
      auto* i = dynamic_cast<ttestinstruction*>(item);
      if (i != nullptr && i->test_op == testing_cpu::tm_callr) return i->operands[0]->reg;
    }
    // Returns 0 after the failure, so the test goes on with a value that matches none of the
    // expected addresses.
    ADD_FAILURE() << "no indirect call in\n" << list_text(list);
    return 0;
  }
  static int count_calls(const TAsmList& list, testing_cpu::ttestop op) {
    int n = 0;
    // Items that are not test instructions fail the cast and are passed over.
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next)
      if (auto* i = dynamic_cast<ttestinstruction*>(item); i != nullptr && i->test_op == op) ++n;
    return n;
  }
  // A class with one virtual method in slot `slot`.
  tprocdef* virtual_method(const char* name, std::uint16_t slot) {
    auto* cls = create<tobjectdef>(odt_class, shortstring("TC"), nullptr, false);
    classes.push_back(cls);
    // Assigned directly, without entering the class into the table; TearDown undoes this before it
    // releases the class.
    cls->owner = test_module->interface_symtable;
    cls->object_options.include(oo_has_vmt);
    tprocdef* def = routine(name, void_type, {}, tprocoptions{po_virtualmethod});
    def->owner_struct = cls;
    // no_virtual_slot may be given too, which leaves a virtual method without a place in the
    // table, as one of the error cases needs.
    def->virtual_slot_number = slot;
    return def;
  }
  // A reference to the address through a new register of the session.
  static treference memory(ttestcallsession& session, std::uint64_t address) {
    // The address is loaded by code in the list, so the reference is valid only for code appended
    // after this point.
    TRegister base = value_register(session, address);
    treference ref;
    make_base_reference(ref, base, 0, no_temp_position, 8, tvolatilityset());
    return ref;
  }
  // A routine variable type without parameters: a plain code address, or
  // a method pointer.
  tprocvardef* procvar_type(bool method_pointer) {
    auto* def = create<tprocvardef>(2, false);
    procvars.push_back(def);
    def->result_def = void_type;
    def->calling_convention = pocall_register;
    // This option alone separates the two kinds: with it the value consists of two pointers,
    // without it of one.
    if (method_pointer) def->routine_options.include(po_methodpointer);
    def->rebuild_parameter_list();
    def->ensure_parameter_locations(callerside);
    return def;
  }
  trecorddef* record_of_two_int64() {
    // Two 8-byte fields make 16 bytes, a type that these tests expect back in memory.
    auto* table = create<trecordsymtable>("R", 8, 1, 8);
    for (const char* name : {"A", "B"}) {
      tfieldvarsym* field = tfieldvarsymclass->construct(shortstring(name), vs_value, int64_type, tvaroptions());
      table->insert_symbol(field, false);
      table->insert_field(field, vis_public);
    }
    table->align_record_size();
    // The record goes into the unit's table, which frees it.
    return create<trecorddef>(shortstring("R"), table);
  }
  testing_cpu::ttestmachine machine_for(bool big) {
    // The generator's target and the machine have to agree on the byte order, so both are set from
    // the same argument.
    target_system.endian = big ? endian_big : endian_little;
    return testing_cpu::ttestmachine(big);
  }
  // Used before code is generated when a test depends on the byte order, because machine_for comes
  // only after that. Both need the same value.
  void set_byte_order(bool big) { target_system.endian = big ? endian_big : endian_little; }

  // Holds different class pointers without their types, so TearDown has to cast them back in the
  // order in which they were stored.
  std::vector<const void*> saved_classes;
  const tcallparanode_class* saved_para_class = nullptr;
  const tcallnode_class* saved_call_class = nullptr;
  std::vector<tnode*> nodes;
  std::vector<tprocdef*> routines;
  std::vector<tobjectdef*> classes;
  std::vector<tdef*> procvars;
  TAsmList* own_list = nullptr;
};

// ---------------------------------------------------------------------------
// Classes and direct calls

TEST_F(NcgCalTest, TheClassVariablesMakeCodeGeneratingCallNodes) {
  tcallparanode* para = callparanode_class->create_para(constant(1, int64_type), nullptr);
  tcallnode* node = callnode_class->create_call(para, nullptr, nullptr, nullptr, tcallnodeflags{}, nullptr);
  tcallnode* procvar = callnode_class->create_procvar_call(nullptr, constant(0, int64_type));
  // The argument hangs on the first call's chain, so only the two calls are registered for
  // deletion.
  nodes.insert(nodes.end(), {node, procvar});
  EXPECT_EQ(para->class_type(), tcgcallparanode::static_class());
  EXPECT_EQ(node->class_type(), tcgcallnode::static_class());
  EXPECT_EQ(procvar->class_type(), tcgcallnode::static_class());
}

// The arguments reach the routine in registers and, past the eighth, on
// the stack; the result comes back in a register of the call's location.
TEST_F(NcgCalTest, DirectCallPassesArgumentsAndTakesTheResultFromItsRegister) {
  // The machine's parameter registers are integer registers 0 to 7, which
  // hold the stack pointer of some processors: stack arguments only where
  // they do not.
  const bool stack_pointer_is_a_parameter_register =
      register_type_of(NR_STACK_POINTER_REG) == R_INTREGISTER && superregister_of(NR_STACK_POINTER_REG) < 8;
  // Two arguments stay within the registers; ten also put the ninth and tenth on the stack.
  for (std::size_t count : {std::size_t{2}, std::size_t{10}}) {
    SCOPED_TRACE(count);
    if (count > 8 && stack_pointer_is_a_parameter_register) continue;
    ttestcallsession session;
    tprocdef* f = routine("F", int64_type, std::vector<tdef*>(count, int64_type));
    std::vector<tnode*> values;
    // Gives 11, 22, 33 and so on, so each argument can be recognised by its value.
    for (std::size_t i = 0; i < count; ++i) values.push_back(constant(static_cast<std::int64_t>(i + 1) * 11, int64_type));
    tcgcallnode* node = call(f, arguments(f, values));
    generate(session, node);
    ASSERT_EQ(node->location.kind, LOC_REGISTER) << list_text(session.list);
    // The current call is set while the call's code is generated and must be cleared again at the
    // end.
    EXPECT_EQ(current_call_node, nullptr);

    ttestmachine machine = machine_for(false);
    // The answer depends on the order of the arguments: 11, 22 gives 11 * 2 + 22 = 44, while 22,
    // 11 would give 55. A swap therefore shows in the result as well.
    const auto calls = run_calls(machine, session.list, {f}, [](const ttestcall& c, ttestmachine&) {
      std::uint64_t sum = 0;
      for (std::uint64_t a : c.arguments) sum = sum * 2 + a;
      return sum;
    });
    ASSERT_EQ(calls.size(), 1u);
    std::vector<std::uint64_t> expected;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
      expected.push_back((i + 1) * 11);
      sum = sum * 2 + (i + 1) * 11;
    }
    EXPECT_EQ(calls[0].arguments, expected);
    // Read from the register named by the call's location, so the result must have been moved
    // there after the call.
    EXPECT_EQ(machine.read_register(node->location.register_), sum);
  }
}

// The result of a record type goes to the memory of the hidden result
// argument, which becomes the call's location.
TEST_F(NcgCalTest, ResultInMemoryIsTheHiddenArgumentsMemory) {
  ttestcallsession session;
  trecorddef* record = record_of_two_int64();
  tprocdef* f = routine("F", record, {int64_type});
  treference result_memory;
  // The temporary belongs to the calling routine's frame; the callee is expected to get its
  // address.
  current_tg->allocate_temp_for_type(&session.list, 16, record, tt_normal, result_memory);
  tcgcallnode* node =
      call(f, arguments(f, {new ncgcaltest_memory_node(result_memory, record), constant(5, int64_type)}));
  generate(session, node);
  ASSERT_EQ(node->location.kind, LOC_REFERENCE);
  // The call has to take over this very reference, so that no copy of the record is needed.
  EXPECT_TRUE(same_reference(node->location.reference, result_memory));

  ttestmachine machine = machine_for(false);
  const auto calls = run_calls(machine, session.list, {f});
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].arguments.size(), 2u);
  // The first argument seen by the callee is the address of the temporary, the frame address plus
  // its offset. The offset is widened with its sign, so a negative one works too.
  EXPECT_EQ(calls[0].arguments[0], ttestcallsession::frame_address + static_cast<std::uint64_t>(result_memory.offset));
  EXPECT_EQ(calls[0].arguments[1], 5u);
}

// A result nobody uses: a register result's register is given back after
// the call, a managed result in memory is finalised; either way the call
// has no location.
TEST_F(NcgCalTest, UnusedResultsAreReleasedOrFinalised) {
  {
    ttestcallsession session;
    tprocdef* f = routine("F", int64_type, {});
    tcgcallnode* node = call(f, nullptr);
    // Marks the result as unused, which is the condition for releasing it right after the call.
    node->call_flags.exclude(cnf_return_value_used);
    generate(session, node);
    EXPECT_EQ(node->location.kind, LOC_VOID);
    const std::string text = list_text(session.list);
    // The search for the release starts at the call, because a register given back earlier in the
    // list would prove nothing.
    const auto at_call = text.find("call F");
    ASSERT_NE(at_call, std::string::npos) << text;
    EXPECT_NE(text.find("dealloc ireg0q", at_call), std::string::npos) << text;
  }
  {
    ttestcallsession session;
    tprocdef* f = routine("G", default_ansistring_type, {});
    // An ansistring is reference counted, so dropping its result without lowering the count would
    // leak the string.
    treference result_memory;
    current_tg->allocate_temp_for_type(&session.list, 8, default_ansistring_type, tt_normal, result_memory);
    tcgcallnode* node = call(f, arguments(f, {new ncgcaltest_memory_node(result_memory, default_ansistring_type)}));
    node->call_flags.exclude(cnf_return_value_used);
    generate(session, node);
    EXPECT_EQ(node->location.kind, LOC_VOID);
    // A second temporary of the same size and type serves as a probe: it gets the same offset only
    // if the first one has been given back.
    treference next;
    current_tg->allocate_temp_for_type(&session.list, 8, default_ansistring_type, tt_normal, next);
    EXPECT_EQ(next.offset, result_memory.offset) << "the result's temporary is free again";
    ttestmachine machine = machine_for(false);
    const auto calls = run_calls(machine, session.list, {f});
    // The order matters: the reference count can be lowered only after the callee has written the
    // result.
    EXPECT_EQ(names_of(calls), (std::vector<std::string>{"G", name_of("kzr_ansistr_decr_ref")}));
  }
}

// ---------------------------------------------------------------------------
// Virtual and inherited calls

// Through an instance the entry at the slot's offset in the table is
// loaded and called through a register; an inherited call (through the
// type) and a call with a fixed target name are direct.
TEST_F(NcgCalTest, VirtualMethodsAreCalledThroughTheTableUnlessInheritedOrNamed) {
  struct virtual_case {
    const char* what;
    bool through_type;
    bool inherited;
    const char* fixed_name;
    // Names the routine expected to be called directly; null stands for an indirect call.
    const char* expected_call;  // nil: through the table
  };
  const virtual_case cases[] = {
      {"through an instance", false, false, nullptr, nullptr},
      {"inherited", true, true, nullptr, "M"},
      {"a fixed target", false, false, "OTHER", "OTHER"},
  };
  constexpr std::uint64_t table_address = 0x3000;
  // Reaches the generator through the table load built below. The test does not derive it from the
  // slot number 9.
  constexpr std::int32_t slot_offset = 0x68;
  constexpr std::uint64_t code_address = 0xC0DE;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ttestcallsession session;
    tprocdef* m = virtual_method("M", 9);
    // The instance is just a register holding 1; its value is never followed, because the table
    // load is supplied ready-made.
    tnode* methodpointer = new ncgcaltest_register_node(OS_64, value_register(session, 1), 0, void_pointer_type);
    // Turned into a type node, as in a call that names the ancestor's type instead of an instance.
    if (c.through_type) methodpointer->nodetype = typen;
    tcgcallnode* node = call(m, nullptr, methodpointer);
    if (c.inherited) node->call_flags.include(cnf_inherited);
    // A replacement name wins over the virtual call, although the method and its instance are the
    // same as in the first case.
    if (c.fixed_name != nullptr) node->replacement_routine_name = pshortstring(shortstring(c.fixed_name));
    treference entry = memory(session, table_address);
    entry.offset = slot_offset;
    // Supplied in all three cases, so the direct calls are chosen although a table entry could
    // have been used.
    node->vmt_entry_load = new ncgcaltest_memory_node(entry, void_pointer_type);
    generate(session, node);

    ttestmachine machine = machine_for(false);
    // Puts the code address at 0x3000 + 0x68 = 0x3068, where the generated load has to find it.
    machine.store(table_address + slot_offset, 8, code_address);
    // The machine needs a routine of this name for the fixed target; in the other cases it must
    // not be called.
    tprocdef* other = routine("OTHER", void_type, {});
    const auto calls = run_calls(machine, session.list, {m, other});
    if (c.expected_call == nullptr) {
      EXPECT_EQ(names_of(calls), std::vector<std::string>{"*"});
      // The register of the call holds the entry's contents, which shows that the entry was loaded
      // rather than its address used.
      EXPECT_EQ(machine.read_register(indirect_call_register(session.list)), code_address) << list_text(session.list);
    } else {
      EXPECT_EQ(names_of(calls), std::vector<std::string>{c.expected_call});
      // No indirect call may be left in the list, not even one that the run did not reach.
      EXPECT_EQ(count_calls(session.list, testing_cpu::tm_callr), 0) << list_text(session.list);
    }
  }
}

// ---------------------------------------------------------------------------
// Routine variables and method pointers

TEST_F(NcgCalTest, RoutineVariablesCallTheirCodeAddress) {
  ttestcallsession session;
  tprocvardef* type = procvar_type(false);
  // A plain routine variable is the code address itself, so this number must arrive unchanged in
  // the register of the call.
  const TRegister value = value_register(session, 0xAB0);
  tcgcallnode* node = procvar_call(type, new ncgcaltest_register_node(OS_64, value, 0, type));
  generate(session, node);
  ttestmachine machine = machine_for(false);
  EXPECT_EQ(names_of(run_calls(machine, session.list, {})), std::vector<std::string>{"*"});
  EXPECT_EQ(machine.read_register(indirect_call_register(session.list)), 0xAB0u);
}

// A method pointer held in a register pair calls its code half: the first
// register on little-endian targets, the second on big-endian ones.
TEST_F(NcgCalTest, MethodPointersInRegistersCallTheirCodeHalf) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    // The byte order is set before the code is generated, since the choice between the two halves
    // is made then.
    set_byte_order(big);
    ttestcallsession session;
    tprocvardef* type = procvar_type(true);
    // The halves get different values, so the address that is called tells which register was
    // taken.
    const TRegister first = value_register(session, 0x111);
    const TRegister second = value_register(session, 0x222);
    // Passed as low and high in the same order for both byte orders; only the generator's choice
    // changes.
    tcgcallnode* node = procvar_call(type, new ncgcaltest_register_node(pair_size(), first, second, type));
    generate(session, node);
    ttestmachine machine = machine_for(big);
    run_calls(machine, session.list, {});
    // The pair is 0x111, 0x222: little-endian calls 0x111 and big-endian 0x222.
    EXPECT_EQ(machine.read_register(indirect_call_register(session.list)), big ? 0x222u : 0x111u);
  }
}

// ---------------------------------------------------------------------------
// Checks after the call

// "kzr_iocheck" follows a call of an I/O-checked routine under I/O
// checking, but not from a routine that is I/O-checked itself, nor for an
// indirect call.
TEST_F(NcgCalTest, IoCheckFollowsCallsOfIoCheckedRoutines) {
  struct io_case {
    const char* what;
    bool checking;
    bool callee_checked;
    bool caller_checked;
    bool expected;
  };
  // A check is expected in the first row alone; each of the others changes one condition from it.
  const io_case cases[] = {
      {"checked routine", true, true, false, true},
      {"from a checked routine", true, true, true, false},
      {"checking off", false, true, false, false},
      {"routine not checked", true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ttestcallsession session;
    tprocdef* caller = routine("CALLER", void_type, {}, c.caller_checked ? tprocoptions{po_iocheck} : tprocoptions{});
    // The generator takes the calling routine from the session, so this is where the caller's own
    // I/O checking becomes visible to it.
    session.routine->procdef = caller;
    tprocdef* f = routine("F", void_type, {}, c.callee_checked ? tprocoptions{po_iocheck} : tprocoptions{});
    if (c.checking) current_settings.local_switches.include(cs_check_io);
    tcgcallnode* node = call(f, nullptr);
    generate(session, node);
    // Switched off right after generation, so the next case starts without checking unless it asks
    // for it.
    current_settings.local_switches.exclude(cs_check_io);
    ttestmachine machine = machine_for(false);
    std::vector<std::string> expected{"F"};
    // The check has to come after the call, since it inspects the outcome of the operation just
    // made.
    if (c.expected) expected.push_back(name_of("kzr_iocheck"));
    EXPECT_EQ(names_of(run_calls(machine, session.list, {f})), expected);
  }
}

TEST_F(NcgCalTest, IoCheckDoesNotFollowIndirectCalls) {
  ttestcallsession session;
  tprocvardef* type = procvar_type(false);
  // The type carries the option and checking is switched on, so the indirect call is the only
  // reason left for the check to be missing.
  type->routine_options.include(po_iocheck);
  current_settings.local_switches.include(cs_check_io);
  generate(session, procvar_call(type, new ncgcaltest_register_node(OS_64, value_register(session, 1), 0, type)));
  current_settings.local_switches.exclude(cs_check_io);
  ttestmachine machine = machine_for(false);
  EXPECT_EQ(names_of(run_calls(machine, session.list, {})), std::vector<std::string>{"*"});
}

// On a target whose safecall routines report failures through their
// result, the result register is handed to the check.
TEST_F(NcgCalTest, SafecallCheckTakesTheResultRegister) {
  // The same call is generated with and without the target flag, which must be the only thing that
  // decides on the check.
  for (bool exceptions : {true, false}) {
    SCOPED_TRACE(exceptions ? "with safecall exceptions" : "without");
    if (exceptions)
      target_system.flags.include(tf_safecall_exceptions);
    else
      target_system.flags.exclude(tf_safecall_exceptions);
    ttestcallsession session;
    tprocdef* f = routine("F", void_type, {});
    f->calling_convention = pocall_safecall;
    generate(session, call(f, nullptr));
    ttestmachine machine = machine_for(false);
    std::vector<std::uint64_t> checked;
    // Takes the place of the real check and notes what integer register 0 holds when it is called.
    machine.routines["KZR_SAFECALLCHECK"] = [&checked](ttestmachine& m) {
      checked.push_back(m.read_register(make_register(R_INTREGISTER, 0, R_SUBQ)));
    };
    std::vector<tprocdef*> callees{f};
    ttestcallrecorder recorder(machine, callees, [](const ttestcall&, ttestmachine& m) {
      // Written as the callee would leave its result, so the check must find this number in the
      // register and nothing may overwrite it in between.
      m.write_register(make_register(R_INTREGISTER, 0, R_SUBQ), 0x80004005u);
      return std::uint64_t{0};
    });
    ttestcallrecorder::prepare(machine);
    ASSERT_TRUE(machine.run(session.list)) << machine.failure << "\n" << list_text(session.list);
    // Without the flag the list stays empty, because the check is not called at all.
    EXPECT_EQ(checked, exceptions ? std::vector<std::uint64_t>{0x80004005u} : std::vector<std::uint64_t>{});
  }
}

// ---------------------------------------------------------------------------
// Internal errors

TEST_F(NcgCalTest, InconsistentCallTreesAreInternalErrors) {
  struct error_case {
    const char* what;
    // Each case builds its own broken tree in a fresh session; the fixture's helpers are reached
    // through the captured `this`.
    std::function<void(ttestcallsession&)> run;
    std::int32_t code;
  };
  const error_case cases[] = {
      {"no routine",
       [this](ttestcallsession& session) {
         // The routine is removed after call has read its result type, so the tree is otherwise
         // complete.
         tcgcallnode* node = call(routine("F", void_type, {}), nullptr);
         node->proc = nullptr;
         generate(session, node);
       },
       200305264},
      {"no caller-side locations",
       [this](ttestcallsession& session) {
         tprocdef* f = routine("F", void_type, {});
         // Claims that only the callee's side has been computed, so the caller cannot know where
         // arguments and result belong.
         f->location_sides = calleeside;
         generate(session, call(f, nullptr));
       },
       200305264},
      {"virtual method without slot",
       [this](ttestcallsession& session) {
         // The method is virtual and called on an instance, but has no slot from which an entry
         // could be found.
         tprocdef* m = virtual_method("M", no_virtual_slot);
         tnode* self = new ncgcaltest_register_node(OS_64, value_register(session, 1), 0, void_pointer_type);
         generate(session, call(m, nullptr, self));
       },
       200304021},
      {"virtual call without its table load",
       [this](ttestcallsession& session) {
         // The slot is valid this time; what is missing is the node that loads the entry, since
         // vmt_entry_load is never assigned.
         tprocdef* m = virtual_method("M", 3);
         tnode* self = new ncgcaltest_register_node(OS_64, value_register(session, 1), 0, void_pointer_type);
         generate(session, call(m, nullptr, self));
       },
       2027010542},
      {"table entry not in memory",
       [this](ttestcallsession& session) {
         tprocdef* m = virtual_method("M", 3);
         tnode* self = new ncgcaltest_register_node(OS_64, value_register(session, 1), 0, void_pointer_type);
         tcgcallnode* node = call(m, nullptr, self);
         // The entry is given as a register value, but the call needs a memory reference from
         // which it can load the code address.
         node->vmt_entry_load = new ncgcaltest_register_node(OS_64, value_register(session, 2), 0, void_pointer_type);
         generate(session, node);
       },
       2015052502},
      {"method pointer in one register",
       [this](ttestcallsession& session) {
         // The type asks for two pointers and the value has the size of one, so there is no code
         // half to select.
         tprocvardef* type = procvar_type(true);
         generate(session,
                  procvar_call(type, new ncgcaltest_register_node(integer_tcgsize(void_pointer_type->byte_size()),
                                                                  value_register(session, 1), 0, type)));
       },
       2014081401},
      {"call through memory on a target without it",
       [this](ttestcallsession&) {
         // The method is called directly with an empty reference: the error has to come before the
         // reference is used.
         treference ref{};
         call(routine("F", void_type, {}), nullptr)->emit_call_via_memory(ref);
       },
       2014012901},
      {"result in memory without memory",
       [this](ttestcallsession& session) {
         tcgcallnode* node = call(routine("F", record_of_two_int64(), {}), nullptr);
         // Set by hand, because this case goes straight to handle_call_result and does not use
         // generate.
         current_asmdata->current_list = &session.list;
         // A record result needs memory from a hidden argument, and none was passed. The void
         // location stands for that gap.
         clear_location(node->location, LOC_VOID, OS_NO);
         node->handle_call_result();
       },
       200304241},
      {"block call",
       [this](ttestcallsession& session) {
         tprocvardef* type = procvar_type(false);
         // Marks the type as a block, whose call is refused even though its value is a valid code
         // address.
         type->routine_options.include(po_is_block);
         generate(session,
                  procvar_call(type, new ncgcaltest_register_node(OS_64, value_register(session, 1), 0, type)));
       },
       2027010540},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ttestcallsession session;
    EXPECT_EQ(error_of([&] { c.run(session); }), c.code);
    // The error left code generation in the middle of a call, so the current call is cleared
    // before the next case begins.
    current_call_node = nullptr;
  }
}

}  // namespace
}  // namespace qxc

// ---------------------------------------------------------------------------
// Calls in AArch64 routines, run under qemu against C

#if defined(QXC_CPU_AARCH64)

#include "aarch64_run_fixture.h"

namespace qxc::testing_a64run {
namespace {

// Generates calls into real AArch64 routines and runs or disassembles them. Unlike the tests
// above, the argument values are constant nodes or memory, and the processor decides whether the
// registers were right.
class NcgCalAArch64Run : public AArch64RunFixture {
 protected:
  void SetUp() override {
    AArch64RunFixture::SetUp();
    // Three entries in a fixed order; TearDown casts them back by index.
    saved_classes = {nothingnode_class, ordconstnode_class, realconstnode_class};
    saved_para_class = callparanode_class;
    saved_call_class = callnode_class;
    ncgbas_initialisation();
    ncgcon_initialisation();
    ncgcal_initialisation();
    reset_pass_2_state();
  }
  void TearDown() override {
    // Deleted before the class variables are restored and before the base fixture releases the
    // definitions that the nodes refer to.
    for (tnode* node : nodes) delete node;
    nothingnode_class = static_cast<const tnothingnode_class*>(saved_classes[0]);
    ordconstnode_class = static_cast<const tordconstnode_class*>(saved_classes[1]);
    realconstnode_class = static_cast<const trealconstnode_class*>(saved_classes[2]);
    callparanode_class = saved_para_class;
    callnode_class = saved_call_class;
    reset_pass_2_state();
    AArch64RunFixture::TearDown();
  }
  // The call of the routine with the values, one per parameter in order,
  // generated into the routine's body.
  tcgcallnode* generate_call(ta64routinebuilder& routine, tprocdef* callee, const std::vector<tnode*>& values,
                             tnode* methodpointer = nullptr, tnode* vmt_entry_load = nullptr) {
    // The first value ends up at the end of the chain. A callee that returns a record through
    // memory takes the result's memory as its first value.
    tnode* chain = nullptr;
    for (std::size_t i = 0; i < values.size(); ++i) {
      tcallparanode* para = callparanode_class->create_para(values[i], chain);
      para->parameter_symbol = callee->parameter_at(static_cast<std::int32_t>(i));
      chain = para;
    }
    tcallnode* node = callnode_class->create_call(chain, nullptr, nullptr, methodpointer, tcallnodeflags{}, nullptr);
    node->proc = callee;
    node->resultdef = callee->result_def;
    // Stays null for ordinary routines; a virtual call needs it to find the code address.
    node->vmt_entry_load = vmt_entry_load;
    nodes.push_back(node);
    // Comes before generation, because a call to a routine without caller-side locations is an
    // internal error.
    callee->ensure_parameter_locations(callerside);
    // The body belongs to the routine builder of the test, so the earlier list is put back before
    // the builder goes away.
    TAsmList* saved = current_asmdata->current_list;
    current_asmdata->current_list = &routine.body;
    code_generation_failed = false;
    generate_node_code(node);
    current_asmdata->current_list = saved;
    EXPECT_FALSE(code_generation_failed);
    return static_cast<tcgcallnode*>(node);
  }
  tnode* integer(std::int64_t value) {
    tnode* node = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), int64_type, false);
    // No type-checking pass runs here, so the type is set on the node directly.
    node->resultdef = int64_type;
    return node;
  }
  tnode* real(double value) {
    tnode* node = realconstnode_class->create_real_constant(s64real_type, value);
    node->resultdef = s64real_type;
    return node;
  }

  std::vector<const void*> saved_classes;
  const tcallparanode_class* saved_para_class = nullptr;
  const tcallnode_class* saved_call_class = nullptr;
  std::vector<tnode*> nodes;
};

TEST_F(NcgCalAArch64Run, CallsPassRegisterArgumentsAndTakeResultsFromX0AndThroughX8) {
  // qx_call_mixed: c_mixed(11, 22, ..., 88, 1.5, 2.5, 3.5, 4.5).
  {
    // Eight integers and four doubles just fit the registers, x0 to x7 and d0 to d3, so nothing
    // goes on the stack.
    std::vector<std::pair<std::string, tdef*>> parameters;
    for (int i = 1; i <= 8; ++i) parameters.emplace_back("a" + std::to_string(i), int64_type);
    for (int i = 1; i <= 4; ++i) parameters.emplace_back("d" + std::to_string(i), s64real_type);
    tprocdef* callee = declare_routine("c_mixed", int64_type, parameters);
    ta64routinebuilder routine(declare_routine("qx_call_mixed", int64_type, {}));
    std::vector<tnode*> values;
    for (int i = 1; i <= 8; ++i) values.push_back(integer(11 * i));
    // Gives 1.5, 2.5, 3.5 and 4.5; the fractions would be lost if a value were passed as an
    // integer.
    for (int i = 1; i <= 4; ++i) values.push_back(real(i + 0.5));
    tcgcallnode* node = generate_call(routine, callee, values);
    ASSERT_EQ(node->location.kind, LOC_REGISTER);
    routine.return_register(int64_type, node->location.register_);
    routine.finish();
  }
  // qx_call_triple: the record c_triple(7, 8, 9) gives, as a + 2b + 3c.
  {
    // With 24 bytes the record is too large for result registers, so the convention has the callee
    // write it to memory whose address is in x8.
    trecorddef* triple = record_of("TTriple", {int64_type, int64_type, int64_type});
    tprocdef* callee = declare_routine("c_triple", triple, {{"a", int64_type}, {"b", int64_type}, {"c", int64_type}});
    ta64routinebuilder routine(declare_routine("qx_call_triple", int64_type, {}));
    treference result;
    current_tg->allocate_temp_for_type(&routine.body, 24, triple, tt_normal, result);
    // The result's memory comes first, matching the hidden parameter in front of a, b and c.
    tcgcallnode* node = generate_call(
        routine, callee, {new ncgcaltest_memory_node(result, triple), integer(7), integer(8), integer(9)});
    ASSERT_EQ(node->location.kind, LOC_REFERENCE);
    const TRegister sum = current_hlcg->new_register_matching_def(&routine.body, int64_type);
    current_hlcg->load_constant_to_register(&routine.body, int64_type, 0, sum);
    for (int i = 0; i < 3; ++i) {
      // A copy of the reference, so the offsets 0, 8 and 16 are each counted from the start of the
      // record.
      treference field = node->location.reference;
      field.offset += 8 * i;
      const TRegister value = current_hlcg->new_register_matching_def(&routine.body, int64_type);
      current_hlcg->load_reference_to_register(&routine.body, int64_type, int64_type, field, value);
      // Weighs the fields 1, 2 and 3, so exchanged fields change the sum: 7, 8, 9 gives 7 + 16 +
      // 27 = 50, but 9, 8, 7 gives 9 + 16 + 21 = 46.
      current_hlcg->operation_constant_register(&routine.body, OP_IMUL, int64_type, i + 1, value);
      current_hlcg->operation_register_register(&routine.body, OP_ADD, int64_type, value, sum);
    }
    routine.return_register(int64_type, sum);
    routine.finish();
  }
  // Zero means that the harness was built, ran and found no difference.
  EXPECT_EQ(run_with_harness({"calls.c"}), 0);
  // The result's address is put into x8 before the record function is called.
  const std::string text = disassembly();
  const auto call = text.find("bl 0 <c_triple>");
  ASSERT_NE(call, std::string::npos) << text;
  // Limits the search to the code since the previous routine's return, so an x8 used elsewhere
  // does not count. This relies on qx_call_mixed standing in front of qx_call_triple.
  const auto routine_start = text.rfind("ret\n", call);
  EXPECT_NE(text.substr(routine_start, call - routine_start).find(" x8, "), std::string::npos) << text;
}

// The entry at the slot's offset from the table pointer is loaded into a
// register, and the call goes through that register.
TEST_F(NcgCalAArch64Run, AVirtualCallLoadsTheSlotsEntryAndBranchesThroughItsRegister) {
  auto* cls = create<tobjectdef>(odt_class, shortstring("TC"), nullptr, false);
  // Assigned without entering the class into the table, and cut again before the class is released
  // at the end of the test.
  cls->owner = test_module->interface_symtable;
  cls->object_options.include(oo_has_vmt);
  tprocdef* method = declare_routine("TC_M", void_type, {});
  method->routine_options.include(po_virtualmethod);
  method->owner_struct = cls;
  method->virtual_slot_number = 9;
  {
    ta64routinebuilder routine(declare_routine("qx_virtual", void_type, {{"table", void_pointer_type}}));
    // The table pointer arrives as the routine's parameter, so the load uses a register whose
    // value is unknown when the code is generated.
    const TRegister table = routine.parameter_value(0);
    treference entry;
    // The offset 0x68 is 104 in decimal, which is the number searched for in the disassembly.
    make_base_reference(entry, table, 0x68, no_temp_position, 8, tvolatilityset());
    // The same register also serves as the instance, which the call needs for a virtual method but
    // does not look into here.
    generate_call(routine, method, {}, new ncgcaltest_register_node(OS_64, table, 0, void_pointer_type),
                  new ncgcaltest_memory_node(entry, void_pointer_type));
    routine.finish();
  }
  // The routines are assembled but not run; the test reads the instructions instead.
  ASSERT_TRUE(assemble_routines());
  const std::string text = disassembly();
  const auto load = text.find(", #104]");
  ASSERT_NE(load, std::string::npos) << text;
  // Steps back to the start of the line that contains the offset, so the mnemonic can be compared.
  const auto line = text.rfind('\n', load) + 1;
  ASSERT_EQ(text.compare(line, 4, "ldr "), 0) << text;
  // Cuts out the text between "ldr " and the first comma: from "ldr x9, [x0, #104]" it takes x9,
  // and the branch must then read "blr x9".
  const std::string target = text.substr(line + 4, text.find(',', line) - line - 4);
  // Searched from the load onwards, because the register holds the entry only after it.
  EXPECT_NE(text.find("blr " + target + "\n", load), std::string::npos) << text;
  // A relocation or branch that names the method would mean that the table had been bypassed.
  EXPECT_EQ(text.find("<TC_M>"), std::string::npos) << "no direct call: " << text;
  // The owner is cleared first, as the table does not hold this class, and then the test releases
  // it itself.
  cls->owner = nullptr;
  free_object(cls);
}

}  // namespace
}  // namespace qxc::testing_a64run

#endif
