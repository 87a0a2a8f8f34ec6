// Loads of every kind of symbol and the type-information nodes: where each
// value is found, the code that computes an address first (run on the test
// machine), and thread variables found through the relocation handler, run
// under qemu.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/procinfo.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "hlcgcall_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgflw.h"
#include "ncg/ncgld.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "testcpu.h"

#if defined(QXC_CPU_AARCH64)
#include "aarch64_run_fixture.h"
#endif

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestinstruction;
using testing_cpu::ttestmachine;

// OS_64 when build_pointer_size is 8 and OS_32 otherwise. Registers and locations that hold
// addresses in these tests take this size, so they agree with the memory cells of
// build_pointer_size bytes that the tests store on the machine.
constexpr TCgSize ncgld_test_address_size = build_pointer_size == 8 ? OS_64 : OS_32;

// A value that is already somewhere: in a register loaded with `value`, in
// memory at the address `value`, or a constant.  It stands for the object of
// a method pointer or for the parent frame pointer.
class ncgld_placed_value_node : public tcgnothingnode {
  // The node is hung on the left of the load under test, where a compiled program would have an
  // arbitrary expression. Choosing the location kind directly lets a test present places, such as
  // the flags or a constant, that the load has to refuse.
  QXC_NODE_CLASS(ncgld_placed_value_node, tcgnothingnode)

  ncgld_placed_value_node(tdef* def, TCGLoc kind, std::uint64_t value) : kind(kind), value(value) {
    // The type matters as much as the place. A register typed as a class holds an instance, whose
    // table pointer must still be read, while one typed as a class reference already holds the
    // address of the table.
    resultdef = def;
  }
  // Leaves kind and value at their defaults, LOC_INVALID and 0, so a bare instance would take the
  // default branch of generate_code and emit nothing.
  explicit ncgld_placed_value_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  // Code goes to whichever list is current when the node is generated, not to one remembered at
  // construction, so the constant load lands in the same list as the instructions of the load that
  // uses it.
  void generate_code() override {
    TAsmList* list = current_asmdata->current_list;
    switch (kind) {
      case LOC_REGISTER:
      // Both kinds put the value into a fresh register first and differ in what it then means.
      // With 0x100 and LOC_REGISTER the object itself is 0x100. With 0x200 and LOC_REFERENCE the
      // result is the memory cell at 0x200, and the object is whatever the test stored there.
      case LOC_REFERENCE: {
        TRegister r = current_cg->new_address_register(list, ncgld_test_address_size);
        current_cg->load_constant_to_register(list, ncgld_test_address_size, static_cast<aint>(value), r);
        if (kind == LOC_REGISTER) {
          clear_location(location, LOC_REGISTER, ncgld_test_address_size);
          location.register_ = r;
        } else {
          clear_reference_location(location, LOC_REFERENCE, ncgld_test_address_size, 8, tvolatilityset{});
          make_base_reference(location.reference, r, 0, no_temp_position, 8, tvolatilityset{});
        }
        break;
      }
      case LOC_CONSTANT:
        clear_location(location, LOC_CONSTANT, ncgld_test_address_size);
        location.value = static_cast<std::int64_t>(value);
        break;
      default:
        // Only the kind is recorded, without a register or a value. That is enough for LOC_FLAGS,
        // which is used solely to provoke an internal error.
        clear_location(location, kind, OS_NO);
        break;
    }
  }

  TCGLoc kind = LOC_INVALID;
  std::uint64_t value = 0;
};

// Each test builds symbols and nodes by hand, calls generate_code directly and then looks at two
// results: node->location, which says where the value is, and the session's list, which holds the
// instructions emitted on the way. Where the computed address matters, the list is also run on the
// test machine. Kept nodes belong to the fixture, while symbols and types belong to symbol tables.
class LoadCodeGeneration : public testing_cpu::HlCallFixture {
 protected:
  void SetUp() override {
    HlCallFixture::SetUp();
    // These class variables are global, and a test that calls ncgld_initialisation replaces them
    // for the whole process. The pointers lose their types here, so TearDown casts them back by
    // position: 0 is the load, 1 the assignment, 2 the array constructor and 3 the type
    // information. A change of order has to be made in both places.
    saved_classes = {loadnode_class, assignmentnode_class, arrayconstructornode_class, rttinode_class};
    ncgutil_initialisation();
    reset_pass_2_state();
    // Taken before the session's list becomes current, so that TearDown can put the former list
    // back. All generate_code calls write to current_asmdata->current_list, which makes this
    // switch the link between the nodes and the session.
    own_list = current_asmdata->current_list;
    session = std::make_unique<ttestcgsession>(true);
    current_asmdata->current_list = &session->list;
    // The default home of symbols and types, which makes them the module's own. Tests that need
    // data of another unit pass the system module's table instead.
    table = test_module->interface_symtable;
  }
  void TearDown() override {
    // Nodes point to symbols and types, so they are deleted before the base fixture tears down its
    // environment.
    for (tnode* node : nodes) delete node;
    session.reset();
    current_asmdata->current_list = own_list;
    loadnode_class = static_cast<const tloadnode_class*>(saved_classes[0]);
    assignmentnode_class = static_cast<const tassignmentnode_class*>(saved_classes[1]);
    arrayconstructornode_class = static_cast<const tarrayconstructornode_class*>(saved_classes[2]);
    rttinode_class = static_cast<const trttinode_class*>(saved_classes[3]);
    reset_pass_2_state();
    HlCallFixture::TearDown();
  }

  // Hands the node to the fixture, which deletes it in TearDown. A node must be passed here once
  // only, as each entry is deleted. A node that hangs on the left of a kept one is not kept
  // itself.
  template <class T>
  T* keep_node(T* node) {
    nodes.push_back(node);
    return node;
  }
  // The unit's table owns the type; some types enter the table on
  // construction already.
  template <class T>
  T* keep_def(T* def) {
    if (def->owner == nullptr) table->add_definition(def);
    return def;
  }
  // With no table given, the symbol goes into the module's interface table. Declaring has to come
  // before loading, because load_of by default takes the symbol's owner as the table it was found
  // in.
  template <class T>
  T* declare(T* sym, TSymtable* into = nullptr) {
    (into != nullptr ? into : table)->insert_symbol(sym, false);
    return sym;
  }
  tstaticvarsym* global(const char* name, tdef* def, tvaroptions options = {}, tvarspez spez = vs_value,
                        TSymtable* into = nullptr) {
    return declare(create<tstaticvarsym>(shortstring(name), spez, def, options), into);
  }
  // A load of the symbol as found in the table, typed as `def`.
  tcgloadnode* load_of(tsym* sym, tdef* def, TSymtable* found_in = nullptr) {
    // No type-checking pass runs over these nodes, so the result type is set by hand on the next
    // line. Code generation would otherwise meet a load without a type.
    auto* node = keep_node(new tcgloadnode(sym, nullptr, found_in != nullptr ? found_in : sym->owner));
    node->resultdef = def;
    return node;
  }
  tcgloadnode* generated(tcgloadnode* node) {
    node->generate_code();
    return node;
  }
  // The internal error that generating the node reports; 0 for none.
  std::int32_t error_generating(tnode* node) {
    // Only errors raised by generate_code are caught, since the node has already been built when
    // it arrives here. The shared record of errors is emptied afterwards so that an expected error
    // does not linger into the next case.
    const std::int32_t code = internal_error_of([node] { node->generate_code(); });
    testing_symtable::internal_errors.clear();
    return code;
  }
  // Describes a place relative to the frame pointer of the current routine, with a signed offset:
  // -12 for a local below it, 16 for a parameter above it. It only fills in the reference and
  // emits no instruction.
  TRegister frame_reference(treference& ref, std::int32_t offset, std::uint8_t alignment) {
    make_base_reference(ref, current_procinfo->frame_pointer, offset, no_temp_position, alignment, tvolatilityset{});
    return current_procinfo->frame_pointer;
  }
  // Runs the session's list on a machine whose memory the test filled.
  void run(ttestmachine& machine) {
    // Frame offsets become concrete addresses through this value: a slot at offset 24 is at 0x800
    // + 24 = 0x818. Tests have to fill the memory before calling, and can read registers of the
    // generated location afterwards.
    machine.write_register(testing_cpu::ttestbackend::frame_register(), 0x800);
    EXPECT_TRUE(machine.run(session->list, 10000)) << machine.failure << "\n" << list_text(session->list);
  }
  // The instructions of the session's list of that operation.
  std::vector<ttestinstruction*> instructions(testing_cpu::ttestop op) {
    // The result keeps the order of the list and skips items that are no test instructions. It
    // holds pointers into the session's list, so it must not be used after free_all_items.
    std::vector<ttestinstruction*> found;
    for (TLinkedListItem* item = session->list.first; item != nullptr; item = item->next)
      if (auto* i = dynamic_cast<ttestinstruction*>(item); i != nullptr && i->test_op == op) found.push_back(i);
    return found;
  }
  // Whether an instruction of the session's list refers to the symbol.
  bool names_symbol(const std::string& name) {
    // Looks at memory operands only. It lets a test prove an absence, namely that a virtual
    // method's pointer is built without mentioning the method's own symbol.
    for (TLinkedListItem* item = session->list.first; item != nullptr; item = item->next) {
      auto* i = dynamic_cast<ttestinstruction*>(item);
      if (i == nullptr) continue;
      for (int n = 0; n < i->operand_count; ++n)
        if (i->operands[n]->operand_type == top_ref && symbol_name(*i->operands[n]->ref) == name) return true;
    }
    return false;
  }
  // A reference without a symbol gives a readable placeholder, so a failed comparison prints a
  // message instead of following a null pointer.
  static std::string symbol_name(const treference& ref) {
    return ref.symbol != nullptr ? ref.symbol->name_text().str() : std::string("<none>");
  }

  // A class with a table pointer at the start of its instances, its table's
  // layout record (twelve header fields, then `slots` code pointers) and a
  // method in each slot, the one in `virtual_slot` virtual.
  tobjectdef* class_with_table(std::int32_t slots) {
    // The table field must be in the class before a load through an instance can find the table.
    // The layout record is found by its name and limits the valid slots: with slots = 3 it has 15
    // fields and slots 0 to 2 exist. With fields of 8 bytes, slot 2 is at (12 + 2) * 8 = 112.
    auto* cls = keep_def(create<tobjectdef>(odt_class, shortstring("TTHING"), nullptr, false));
    declare(create<ttypesym>(shortstring("TTHING"), cls));
    cls->insert_vmt_field();
    trecorddef* layout = trecorddef::construct_internal(cls->vmt_layout_record_name(), 0, 1, 8);
    for (int i = 0; i < 12; ++i) layout->append_field(shortstring(), void_pointer_type);
    for (int i = 0; i < slots; ++i) layout->append_field(shortstring(), code_pointer_type);
    return cls;
  }
  // The slot is ignored unless the method is virtual, and it is not compared with the size of the
  // class's table. The owner may be null. The error cases depend on both to build methods that no
  // table can serve.
  tprocdef* method_of(tobjectdef* owner, const char* name, bool is_virtual, std::uint16_t slot) {
    auto* method = keep_def(create<tprocdef>(2, false));
    method->owner_struct = owner;
    method->assign_assembler_name(shortstring(name));
    if (is_virtual) {
      method->routine_options.include(po_virtualmethod);
      method->virtual_slot_number = slot;
    }
    return method;
  }
  tprocvardef* method_pointer_type() {
    auto* def = keep_def(create<tprocvardef>(2, false));
    // This option separates a pair of code and object from a plain code address. The test of
    // ordinary routines leaves it out and gets a single pointer.
    def->routine_options.include(po_methodpointer);
    return def;
  }
  // A load of `method` as a method pointer of the object `self`.
  tcgloadnode* method_pointer(tprocdef* method, tnode* self) {
    // The number of nodes kept so far makes the name unique in the table, because every call also
    // keeps one more node. With four nodes kept the symbol is M4, and the next call gets at least
    // M5.
    auto* sym = declare(create<tprocsym>(shortstring("M") + std::to_string(nodes.size())));
    auto* node = keep_node(new tcgloadnode(sym, method, table));
    node->resultdef = method_pointer_type();
    // The object hangs on the load and is not registered with keep_node. A null method is allowed
    // and gives the case of a routine without its definition.
    node->left = self;
    return node;
  }

  std::vector<const void*> saved_classes;
  std::vector<tnode*> nodes;
  std::unique_ptr<ttestcgsession> session;
  TAsmList* own_list = nullptr;
  TSymtable* table = nullptr;
};

// ---------------------------------------------------------------------------
// Installation

TEST_F(LoadCodeGeneration, TheInitialisationInstallsTheFourCodeGeneratingClasses) {
  // Replaces the global class variables, which is why the fixture saves them. The nodes below are
  // made through those variables and not by naming the code-generating classes, so the check
  // covers the path by which other code creates them.
  ncgld_initialisation();
  tstaticvarsym* var = global("V", longint_type);
  struct made_case {
    tnode* node;
    const TClassInfo* expected;
  };
  // Null operands are enough here, since only the class of each node is looked at and none is
  // generated. Both ways of creating a load and both ways of creating an assignment are listed, as
  // each could be redirected separately.
  const made_case cases[] = {
      {loadnode_class->create_load(var, table), tcgloadnode::static_class()},
      {loadnode_class->create_load_of_routine(var, nullptr, table), tcgloadnode::static_class()},
      {assignmentnode_class->create_assignment(nullptr, nullptr), tcgassignmentnode::static_class()},
      {assignmentnode_class->create_internal_assignment(nullptr, nullptr), tcgassignmentnode::static_class()},
      {arrayconstructornode_class->create_array_constructor(nullptr, nullptr), tcgarrayconstructornode::static_class()},
      {rttinode_class->create_rtti(longint_type, fullrtti, rdt_normal), tcgrttinode::static_class()},
  };
  for (const made_case& c : cases) {
    keep_node(c.node);
    EXPECT_EQ(c.node->class_type(), c.expected);
  }
  // Index 3 is the internal assignment in the array above. An entry inserted before it would shift
  // the index.
  EXPECT_TRUE(cases[3].node->flags.contains(nf_internal));
  // The bare instances of unit files and copies are of the same classes.
  tnode* bare = keep_node(loadnode_class->create_empty());
  EXPECT_EQ(bare->class_type(), tcgloadnode::static_class());
}

// ---------------------------------------------------------------------------
// Variables

TEST_F(LoadCodeGeneration, EachKindOfVariableIsFoundWhereItLives) {
  const TRegister frame = current_procinfo->frame_pointer;
  const TRegister variable_register = session->cg->new_integer_register(&session->list, OS_32);
  // Each variable is made by a function called inside the loop, so its creation falls under the
  // trace of its own case. For LOC_CREGISTER, base holds the expected register and the remaining
  // fields are not compared, as a register has neither offset nor symbol.
  struct variable_case {
    const char* what;
    std::function<tabstractnormalvarsym*()> make;
    TCGLoc kind;
    TRegister base;
    std::int64_t offset;
    bool has_symbol;
  };
  // The table shows two independent choices. The place comes from local_loc if that is set and
  // otherwise from the variable's symbol. The access comes from the declaration: vs_const gives
  // the read-only LOC_CREFERENCE, both for a static variable and for a parameter, where the others
  // in memory give LOC_REFERENCE.
  const variable_case cases[] = {
      {"global", [&] { return global("G", longint_type); }, LOC_REFERENCE, 0, 0, true},
      {"typed constant", [&] { return global("TC", longint_type, {}, vs_const); }, LOC_CREFERENCE, 0, 0, true},
      {"weak external", [&] { return global("W", longint_type, tvaroptions{vo_is_weak_external}); }, LOC_REFERENCE, 0,
       0, true},
      {"register variable",
       [&] {
         tstaticvarsym* var = global("R", longint_type);
         // A static variable normally lives at its symbol. A register recorded in local_loc takes
         // precedence, and the load must then hand out exactly that register without copying it.
         clear_location(var->local_loc, LOC_CREGISTER, OS_32);
         var->local_loc.register_ = variable_register;
         return var;
       },
       LOC_CREGISTER, variable_register, 0, false},
      {"local in the frame",
       [&] {
         auto* var = declare(create<tlocalvarsym>(shortstring("L"), vs_value, longint_type, tvaroptions{}));
         clear_reference_location(var->local_loc, LOC_REFERENCE, tcgsize_of_type(longint_type), 4, tvolatilityset{});
         frame_reference(var->local_loc.reference, -12, 4);
         return var;
       },
       LOC_REFERENCE, frame, -12, false},
      {"value parameter in the frame",
       [&] {
         auto* var = declare(create<tparavarsym>(shortstring("P"), std::uint16_t(10), vs_value, longint_type,
                                                 tvaroptions{}));
         clear_reference_location(var->local_loc, LOC_REFERENCE, tcgsize_of_type(longint_type), 4, tvolatilityset{});
         frame_reference(var->local_loc.reference, 16, 4);
         return var;
       },
       LOC_REFERENCE, frame, 16, false},
      {"const parameter in the frame",
       [&] {
         auto* var = declare(create<tparavarsym>(shortstring("C"), std::uint16_t(20), vs_const, longint_type,
                                                 tvaroptions{}));
         clear_reference_location(var->local_loc, LOC_REFERENCE, tcgsize_of_type(longint_type), 4, tvolatilityset{});
         frame_reference(var->local_loc.reference, 20, 4);
         return var;
       },
       LOC_CREFERENCE, frame, 20, false},
  };
  for (const variable_case& c : cases) {
    SCOPED_TRACE(c.what);
    tabstractnormalvarsym* var = c.make();
    tcgloadnode* node = generated(load_of(var, longint_type));
    EXPECT_EQ(node->location.kind, c.kind);
    if (c.kind == LOC_CREGISTER) {
      EXPECT_EQ(node->location.register_, c.base);
      continue;
    }
    EXPECT_EQ(node->location.size, tcgsize_of_type(longint_type));
    EXPECT_EQ(node->location.reference.base, c.base);
    EXPECT_EQ(node->location.reference.offset, c.offset);
    EXPECT_EQ(node->location.reference.alignment, 4);
    if (c.has_symbol) {
      ASSERT_NE(node->location.reference.symbol, nullptr);
      EXPECT_EQ(symbol_name(node->location.reference),
                static_cast<tstaticvarsym*>(var)->assembler_name().str());
      // Loading a variable only mentions its symbol and does not define it, so the binding is
      // external even for a variable of the module itself. A weak one must stay weak, as the
      // linker may then leave it unresolved.
      EXPECT_EQ(node->location.reference.symbol->binding,
                var->var_options.contains(vo_is_weak_external) ? AB_WEAK_EXTERNAL : AB_EXTERNAL);
    } else {
      EXPECT_EQ(node->location.reference.symbol, nullptr);
    }
  }
  // None of these needs an instruction.
  EXPECT_TRUE(instructions(testing_cpu::tm_ldx).empty()) << list_text(session->list);
}

TEST_F(LoadCodeGeneration, AnImportedVariableIsReachedThroughThePointerAtItsSymbol) {
  tstaticvarsym* var = global("IMPORTED", longint_type, tvaroptions{vo_is_dll_var});
  tcgloadnode* node = generated(load_of(var, longint_type));
  ASSERT_EQ(node->location.kind, LOC_REFERENCE);
  EXPECT_EQ(node->location.reference.symbol, nullptr);
  EXPECT_EQ(node->location.reference.offset, 0);
  // Register number 0 stands for no base, so a nonzero base shows that the pointer was fetched
  // into a register. The symbol must be gone from the final reference, because it names the
  // pointer and not the variable.
  ASSERT_NE(node->location.reference.base, 0u);
  const auto loads = instructions(testing_cpu::tm_ldx);
  ASSERT_EQ(loads.size(), 1u) << list_text(session->list);
  EXPECT_EQ(loads[0]->from_bytes, build_pointer_size);
  EXPECT_EQ(symbol_name(*loads[0]->operands[1]->ref), var->assembler_name().str());
  // The symbol lies at address 0 on the machine.
  ttestmachine machine(false);
  // The emitted load reads the cell at 0 and finds 0x340, which is then the address of the
  // variable. If the code took the symbol's own address instead, the base would be 0.
  machine.store(0, build_pointer_size, 0x340);
  run(machine);
  EXPECT_EQ(machine.read_register(node->location.reference.base), 0x340u);
}

TEST_F(LoadCodeGeneration, AParameterPassedByReferenceIsAccessedThroughItsPointer) {
  auto* packed_table = create<trecordsymtable>("TPACKED", 1, 1, 8);
  auto* packed = keep_def(create<trecorddef>(shortstring("TPACKED"), packed_table));
  // The record contains an Int64, yet the expected alignment below is 1, because a packed record
  // may start at any address. Code that assumed 8 could use an access that the processor does not
  // allow there.
  packed->append_fields({byte_type, int64_type});
  auto* routine = keep_def(create<tprocdef>(2, false));
  struct reference_case {
    const char* what;
    tdef* type;
    tvarspez spez;
    bool pointer_in_register;
    // A limit of 0 leaves the type's own alignment in force, so Int64 gives 8. A limit of 4 lowers
    // that to 4, since the caller's variable may have been placed under the same limit.
    std::int32_t var_align_max;
    std::uint8_t alignment;
    TCGLoc kind;
  };
  const reference_case cases[] = {
      {"var Int64, pointer in a register", int64_type, vs_var, true, 0, 8, LOC_REFERENCE},
      {"var Int64, pointer in the frame", int64_type, vs_var, false, 0, 8, LOC_REFERENCE},
      {"var Int64 under a variable alignment limit of 4", int64_type, vs_var, true, 4, 4, LOC_REFERENCE},
      {"var packed record", packed, vs_var, true, 0, 1, LOC_REFERENCE},
      {"constref Int64", int64_type, vs_constref, true, 0, 8, LOC_REFERENCE},
      {"out LongInt", longint_type, vs_out, false, 0, 4, LOC_REFERENCE},
  };
  // Serves as the parameter's position and as part of its name. The six cases use 10 to 60, giving
  // P10 to P60, so the value parameter added after the loop with 90 does not collide with them.
  std::uint16_t number = 10;
  for (const reference_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty list, so a run executes the code of that case alone. The
    // alignment limit is likewise set anew every time and does not carry over from the case with
    // 4.
    session->list.free_all_items();
    current_settings.alignment.var_align_max = c.var_align_max;
    auto* para = create<tparavarsym>(shortstring("P") + std::to_string(number), number, c.spez, c.type, tvaroptions{});
    number = static_cast<std::uint16_t>(number + 10);
    routine->parameter_table->insert_symbol(para, false);
    TRegister pointer = 0;
    if (c.pointer_in_register) {
      pointer = session->cg->new_address_register(&session->list, ncgld_test_address_size);
      // The number only makes the register defined. In this variant no code is run, and the check
      // is that the load uses this very register as its base and not a copy.
      session->cg->load_constant_to_register(&session->list, ncgld_test_address_size, 0x500, pointer);
      clear_location(para->local_loc, LOC_REGISTER, ncgld_test_address_size);
      para->local_loc.register_ = pointer;
    } else {
      clear_reference_location(para->local_loc, LOC_REFERENCE, ncgld_test_address_size, 8, tvolatilityset{});
      // The frame slot holds the pointer and not the value. The load therefore has to fetch 0x5A0
      // from 0x800 + 24 into a register and use that as the base with offset 0. The alignment
      // expected is the variable's and not the slot's: for the LongInt it is 4 although the slot
      // is aligned to 8.
      frame_reference(para->local_loc.reference, 24, 8);
    }
    tcgloadnode* node = generated(load_of(para, c.type, routine->parameter_table));
    EXPECT_EQ(node->location.kind, c.kind);
    EXPECT_EQ(node->location.reference.offset, 0);
    EXPECT_EQ(node->location.reference.alignment, c.alignment);
    EXPECT_EQ(node->location.reference.symbol, nullptr);
    if (c.pointer_in_register) {
      EXPECT_EQ(node->location.reference.base, pointer);
    } else {
      ttestmachine machine(false);
      machine.store(0x800 + 24, build_pointer_size, 0x5A0);
      run(machine);
      EXPECT_EQ(machine.read_register(node->location.reference.base), 0x5A0u);
    }
  }
  // A parameter passed by value stays where it is.
  auto* value = create<tparavarsym>(shortstring("V"), std::uint16_t(90), vs_value, int64_type, tvaroptions{});
  routine->parameter_table->insert_symbol(value, false);
  clear_reference_location(value->local_loc, LOC_REFERENCE, OS_64, 8, tvolatilityset{});
  frame_reference(value->local_loc.reference, 32, 8);
  tcgloadnode* node = generated(load_of(value, int64_type, routine->parameter_table));
  EXPECT_EQ(node->location.reference.base, current_procinfo->frame_pointer);
  EXPECT_EQ(node->location.reference.offset, 32);
}

TEST_F(LoadCodeGeneration, AVariableOfAnEnclosingRoutineIsReachedThroughTheParentFrame) {
  auto* var = declare(create<tlocalvarsym>(shortstring("OUTER"), vs_value, int64_type, tvaroptions{}));
  clear_reference_location(var->local_loc, LOC_REFERENCE, OS_64, 8, tvolatilityset{});
  frame_reference(var->local_loc.reference, -16, 8);
  // Volatility belongs to the variable and must survive when the reference is rebuilt on another
  // frame. Without it, a read from a nested routine could be optimised away.
  var->local_loc.reference.volatility = tvolatilityset{vol_read};
  tcgloadnode* node = load_of(var, int64_type);
  node->left = new ncgld_placed_value_node(void_pointer_type, LOC_REGISTER, 0x1000);
  generated(node);
  ASSERT_EQ(node->location.kind, LOC_REFERENCE);
  // Only the base changes: the offset -16 was assigned in the frame of the enclosing routine and
  // is valid there alone. Using the current frame pointer would read an unrelated slot of the
  // nested routine.
  EXPECT_EQ(node->location.reference.base, node->left->location.register_);
  EXPECT_NE(node->location.reference.base, current_procinfo->frame_pointer);
  EXPECT_EQ(node->location.reference.offset, -16);
  EXPECT_EQ(node->location.reference.alignment, 8);
  EXPECT_TRUE(node->location.reference.volatility.contains(vol_read));
}

// ---------------------------------------------------------------------------
// Routines and method pointers

TEST_F(LoadCodeGeneration, ARoutineLoadsAsTheAddressOfItsSymbol) {
  struct routine_case {
    const char* name;
    bool weak;
    TAsmsymbind binding;
  };
  const routine_case cases[] = {{"QX_PLAIN", false, AB_EXTERNAL}, {"QX_WEAK", true, AB_WEAK_EXTERNAL}};
  for (const routine_case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* routine = keep_def(create<tprocdef>(2, false));
    routine->assign_assembler_name(shortstring(c.name));
    if (c.weak) routine->routine_options.include(po_weakexternal);
    auto* sym = declare(create<tprocsym>(shortstring(c.name)));
    // The definition is given explicitly, and its assembler name and weak option decide the
    // symbol. No object is attached, so the address remains a plain reference and no instruction
    // is needed.
    auto* node = keep_node(new tcgloadnode(sym, routine, table));
    node->resultdef = keep_def(create<tprocvardef>(2, false));
    generated(node);
    EXPECT_EQ(node->location.kind, LOC_REFERENCE);
    EXPECT_EQ(node->location.size, tcgsize_of_type(code_pointer_type));
    EXPECT_EQ(symbol_name(node->location.reference), c.name);
    EXPECT_EQ(node->location.reference.symbol->binding, c.binding);
    EXPECT_EQ(node->location.reference.symbol->symbol_type, AT_FUNCTION);
  }
  EXPECT_TRUE(session->list.is_empty());
}

TEST_F(LoadCodeGeneration, AMethodPointerHoldsTheCodeAndTheObject) {
  tobjectdef* cls = class_with_table(3);
  tprocdef* plain = method_of(cls, "TTHING_PLAIN", false, 0);
  tcgloadnode* node = generated(method_pointer(plain, new ncgld_placed_value_node(cls, LOC_REGISTER, 0x100)));
  ASSERT_EQ(node->location.kind, LOC_CREGISTER);
  // The value is a pair of registers treated as one integer of twice the pointer size, 16 bytes
  // when pointers have 8. register_ holds the code address and register_high the object.
  EXPECT_EQ(node->location.size, integer_tcgsize(2 * build_pointer_size));
  const auto addresses = instructions(testing_cpu::tm_lea);
  // A method that is not virtual has a fixed address, so one address computation is all that is
  // needed for the code half. The table of the object must not be read.
  ASSERT_EQ(addresses.size(), 1u) << list_text(session->list);
  EXPECT_EQ(symbol_name(*addresses[0]->operands[1]->ref), "TTHING_PLAIN");
  EXPECT_EQ(addresses[0]->operands[0]->reg, node->location.register_);
  ttestmachine machine(false);
  run(machine);
  EXPECT_EQ(machine.read_register(node->location.register_high), 0x100u);
}

TEST_F(LoadCodeGeneration, AVirtualMethodPointerTakesItsCodeFromTheTableOfTheObject) {
  tobjectdef* cls = class_with_table(3);
  const std::uint64_t table_address = 0x400;
  // The slot is located as the class itself computes it. With the table at 0x400 and 8-byte
  // pointers, slot 2 follows twelve header fields and two slots, at 0x400 + 112 = 0x470.
  const std::uint64_t slot_address = table_address + static_cast<std::uint64_t>(cls->virtual_slot_byte_offset(2));
  struct virtual_case {
    const char* what;
    tdef* self_type;
    TCGLoc self_kind;
    std::uint64_t self_value;
    bool inherited;
  };
  auto* class_reference = keep_def(create<tclassrefdef>(cls));
  // The cases differ in how many reads lead to the code. An instance in a register needs two, its
  // table pointer and the slot. A variable in memory needs one more to fetch the instance first. A
  // class reference is already the table, so only the slot is read. An inherited call needs none.
  const virtual_case cases[] = {
      {"instance in a register", cls, LOC_REGISTER, 0x100, false},
      {"instance variable in memory", cls, LOC_REFERENCE, 0x200, false},
      {"class reference", class_reference, LOC_REGISTER, table_address, false},
      {"inherited call", cls, LOC_REGISTER, 0x100, true},
  };
  for (const virtual_case& c : cases) {
    SCOPED_TRACE(c.what);
    session->list.free_all_items();
    tprocdef* method = method_of(cls, "TTHING_VIRT", true, 2);
    tcgloadnode* node = method_pointer(method, new ncgld_placed_value_node(c.self_type, c.self_kind, c.self_value));
    if (c.inherited) node->loadnodeflags.include(loadnf_inherited);
    generated(node);
    ttestmachine machine(false);
    // All cells are filled for every case, though not every case reads them all. For the variable
    // in memory the chain is 0x200 to 0x100, then the table pointer to 0x400, then the slot to
    // 0xC0DE.
    machine.store(0x100 + static_cast<std::uint64_t>(cls->vmt_field_offset()), build_pointer_size, table_address);
    machine.store(0x200, build_pointer_size, 0x100);  // the variable holds the instance
    machine.store(slot_address, build_pointer_size, 0xC0DE);
    run(machine);
    // The object half must be the object itself and not the place it was read from: 0x100 for the
    // variable at 0x200. For the class reference it is the table address, 0x400.
    EXPECT_EQ(machine.read_register(node->location.register_high), c.self_kind == LOC_REFERENCE ? 0x100u : c.self_value);
    if (c.inherited) {
      // The static address: the symbol, at 0 on the machine.
      EXPECT_EQ(machine.read_register(node->location.register_), 0u);
      ASSERT_EQ(instructions(testing_cpu::tm_lea).size(), 1u);
      EXPECT_EQ(symbol_name(*instructions(testing_cpu::tm_lea)[0]->operands[1]->ref), "TTHING_VIRT");
    } else {
      EXPECT_EQ(machine.read_register(node->location.register_), 0xC0DEu) << list_text(session->list);
      EXPECT_FALSE(names_symbol("TTHING_VIRT")) << list_text(session->list);
    }
  }
}

// ---------------------------------------------------------------------------
// Constants, labels, absolute variables

TEST_F(LoadCodeGeneration, AResourceStringIsTheCurrentValueOfItsRecord) {
  auto* text = declare(tconstsym::construct_string(shortstring("GREETING"), constresourcestring, new char[3]{'h', 'i', 0},
                                                   2, nullptr));
  tcgloadnode* node = generated(load_of(text, default_ansistring_type));
  EXPECT_EQ(node->location.kind, LOC_CREFERENCE);
  EXPECT_EQ(node->location.size, tcgsize_of_type(default_ansistring_type));
  // The load refers to the record of the string and not to its text. A value put there at run
  // time, for instance a translation, is therefore seen by every later use.
  EXPECT_EQ(symbol_name(node->location.reference),
            compose_assembler_name(shortstring("RESSTR"), table, shortstring("GREETING")).str());
  // The fixture's record: a pointer, then the current value.
  EXPECT_EQ(node->location.reference.offset, build_pointer_size);
  EXPECT_TRUE(session->list.is_empty());
}

TEST_F(LoadCodeGeneration, ALabelIsTheAddressOfItsAssemblerLabel) {
  TAsmLabel* own = nullptr;
  current_asmdata->create_jump_label(own);
  auto* labelled = declare(create<tlabelsym>(shortstring("L1")));
  labelled->asm_label = own;
  EXPECT_EQ(generated(load_of(labelled, void_pointer_type))->location.reference.symbol, own);

  // Without one of its own: the label of its statement.
  auto* stated = declare(create<tlabelsym>(shortstring("L2")));
  // Creating the statement's node is what connects it with the symbol, as nothing else here does.
  // The statement has not been generated when the label is loaded, as with a label that stands
  // further down, and both must still agree on one assembler label.
  auto* statement = keep_node(new tcglabelnode(nullptr, stated));
  tcgloadnode* node = generated(load_of(stated, void_pointer_type));
  EXPECT_EQ(node->location.reference.symbol, statement->get_asm_label());
}

TEST_F(LoadCodeGeneration, AbsoluteVariablesLieAtTheirSymbolOrAddress) {
  auto* at_address = declare(create<tabsolutevarsym>(shortstring("SCREEN"), word_type));
  at_address->abs_kind = toaddr;
  at_address->address = 0xB8000;
  tcgloadnode* node = generated(load_of(at_address, word_type));
  EXPECT_EQ(node->location.kind, LOC_REFERENCE);
  // The whole address sits in the offset, with neither base nor symbol. Reads and writes are both
  // volatile, because memory at a fixed address may change or have effects outside the program, so
  // no access may be dropped or merged.
  EXPECT_EQ(node->location.reference.offset, 0xB8000);
  EXPECT_EQ(node->location.reference.base, 0u);
  EXPECT_EQ(node->location.reference.symbol, nullptr);
  EXPECT_TRUE(node->location.reference.volatility.contains(vol_read));
  EXPECT_TRUE(node->location.reference.volatility.contains(vol_write));

  auto* at_symbol = declare(create<tabsolutevarsym>(shortstring("PORTS"), word_type));
  at_symbol->abs_kind = toasm;
  at_symbol->asm_name = pshortstring("qx_ports");
  EXPECT_EQ(symbol_name(generated(load_of(at_symbol, word_type))->location.reference), "qx_ports");
}

// ---------------------------------------------------------------------------
// Loads that cannot be generated

TEST_F(LoadCodeGeneration, LoadsThatCannotBeGeneratedAreInternalErrors) {
  tobjectdef* cls = class_with_table(1);
  // An old-style object is the memory itself and not a pointer to it, so a method pointer needs
  // its address. In a register it fails with 200304234. In memory it passes that step, and a
  // virtual method then fails with 2015112501, as this type was given no table field.
  auto* old_object = keep_def(create<tobjectdef>(odt_object, shortstring("TOLD"), nullptr, false));
  declare(create<ttypesym>(shortstring("TOLD"), old_object));
  tprocdef* plain = method_of(cls, "TTHING_P", false, 0);
  tprocdef* old_virtual = method_of(old_object, "TOLD_V", true, 0);
  tprocdef* unplaced_virtual = method_of(cls, "TTHING_U", true, no_virtual_slot);
  // The class was made with one slot, so only slot 0 exists. Slot 5 has a number, unlike the
  // method before it, but no field in the layout, and therefore reports a different error.
  tprocdef* beyond_table = method_of(cls, "TTHING_B", true, 5);
  tprocdef* ownerless_virtual = method_of(nullptr, "LOOSE_V", true, 0);
  auto* outer = declare(create<tlocalvarsym>(shortstring("OUTER"), vs_value, int64_type, tvaroptions{}));
  // A nested routine reaches outer variables through the parent's frame in memory. A register of
  // the enclosing routine has no address, so such a variable cannot be accessed that way.
  clear_location(outer->local_loc, LOC_CREGISTER, OS_64);
  outer->local_loc.register_ = session->cg->new_integer_register(&session->list, OS_64);
  auto* framed = declare(create<tlocalvarsym>(shortstring("FRAMED"), vs_value, int64_type, tvaroptions{}));
  clear_reference_location(framed->local_loc, LOC_REFERENCE, OS_64, 8, tvolatilityset{});
  frame_reference(framed->local_loc.reference, -8, 8);
  // Varies the two inputs of an access through the parent frame separately: where the variable
  // lives and where the frame pointer is. The frame pointer has to be in a register to serve as a
  // base.
  const auto through_frame = [&](tabstractnormalvarsym* var, TCGLoc parent_kind) -> tnode* {
    tcgloadnode* node = load_of(var, int64_type);
    node->left = new ncgld_placed_value_node(void_pointer_type, parent_kind, 0x1000);
    return node;
  };
  auto* over_variable = declare(create<tabsolutevarsym>(shortstring("OVER"), word_type));
  auto* thread_variable = global("TV", int64_type, tvaroptions{vo_is_thread_var});
  struct error_case {
    const char* what;
    // The symbols are created only when their case is reached. This matters for the relocation
    // handler, whose entry changes how thread variables are loaded from then on.
    std::function<tnode*()> make;
    std::int32_t code;
  };
  const error_case cases[] = {
      {"parent frame pointer not in a register", [&] { return through_frame(framed, LOC_CONSTANT); }, 200309286},
      {"outer variable not in memory", [&] { return through_frame(outer, LOC_REGISTER); }, 200409241},
      {"routine without its definition",
       [&] { return method_pointer(nullptr, new ncgld_placed_value_node(cls, LOC_REGISTER, 0x100)); }, 200312011},
      {"old-style object in a register",
       [&] { return method_pointer(plain, new ncgld_placed_value_node(old_object, LOC_REGISTER, 0x100)); },
       200304234},
      {"object in the flags",
       [&] { return method_pointer(plain, new ncgld_placed_value_node(cls, LOC_FLAGS, 0)); }, 200610311},
      {"virtual method of an object without table field",
       [&] { return method_pointer(old_virtual, new ncgld_placed_value_node(old_object, LOC_REFERENCE, 0x100)); },
       2015112501},
      {"virtual method without its slot",
       [&] { return method_pointer(unplaced_virtual, new ncgld_placed_value_node(cls, LOC_REGISTER, 0x100)); },
       2027010481},
      {"virtual slot beyond the table's layout",
       [&] { return method_pointer(beyond_table, new ncgld_placed_value_node(cls, LOC_REGISTER, 0x100)); },
       2027010483},
      {"virtual method of no object type",
       [&] { return method_pointer(ownerless_virtual, new ncgld_placed_value_node(cls, LOC_REGISTER, 0x100)); },
       2027010480},
      {"constant other than a resource string",
       [&] {
         return load_of(declare(tconstsym::construct_ordinal(shortstring("N"), constord, constexprint_from_int64(3),
                                                             longint_type)),
                        longint_type);
       },
       22798},
      {"label without assembler label or statement",
       [&] { return load_of(declare(create<tlabelsym>(shortstring("LOST"))), void_pointer_type); }, 2027010482},
      {"absolute over a variable", [&] { return load_of(over_variable, word_type); }, 200310283},
      {"type symbol", [&] { return load_of(declare(create<ttypesym>(shortstring("TN"), longint_type)), longint_type); },
       200510032},
      {"relocation handler that is no routine type",
       [&] {
         // The type is found by this name but is an integer, so there is no signature to call. The
         // entry stays in the system unit's table, and any case placed after this one would see it
         // too.
         system_unit_symtable->insert_symbol(create<ttypesym>(shortstring("TRELOCATETHREADVARHANDLER"), longint_type),
                                             false);
         return load_of(thread_variable, int64_type);
       },
       2012120901},
  };
  for (const error_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(error_generating(c.make()), c.code);
  }
  // Type information needs the writer of the compilation.
  TRTTIWriter* writer = rtti_writer;
  // The writer is a global shared with other tests, so it is put back straight after the check.
  rtti_writer = nullptr;
  EXPECT_EQ(error_generating(keep_node(new tcgrttinode(longint_type, fullrtti, rdt_normal))), 2027010484);
  rtti_writer = writer;
}

// ---------------------------------------------------------------------------
// Import indirection

TEST_F(LoadCodeGeneration, OnlyDataOfAnotherUnitOfAPackageTargetIsReachedIndirectly) {
  tstaticvarsym* own = global("OWN", longint_type);
  tstaticvarsym* foreign = global("FOREIGN", longint_type, {}, vs_value, system_module->interface_symtable);
  // Lies in the other unit's table like the one above, but is declared external. Its owner is then
  // not the unit that defines it, so the table alone does not decide on the indirection.
  tstaticvarsym* external = global("EXT", longint_type, tvaroptions{vo_is_external}, vs_value,
                                   system_module->interface_symtable);
  struct indirect_case {
    const char* what;
    tsystem system;
    bool packages;
    bool imported_data;
    tstaticvarsym* var;
    bool indirect;
  };
  // The first case meets every condition for indirect access, and each later one breaks a single
  // condition: another owner, an external variable, the switch turned off, packages not supported,
  // or a different system. A new condition needs its own line here.
  const indirect_case cases[] = {
      {"another unit's variable", system_i386_Win32, true, true, foreign, true},
      {"the module's own variable", system_i386_Win32, true, true, own, false},
      {"an external variable", system_i386_Win32, true, true, external, false},
      {"without imported data", system_i386_Win32, true, false, foreign, false},
      {"a target without packages", system_i386_Win32, false, true, foreign, false},
      {"a package target of another kind", testing_nodes::build_linux_target(), true, true, foreign, false},
  };
  for (const indirect_case& c : cases) {
    SCOPED_TRACE(c.what);
    target_system.system = c.system;
    // The flag and the switch below are set or cleared in every round, so no case depends on what
    // the previous one left behind.
    if (c.packages)
      target_system.flags.include(tf_supports_packages);
    else
      target_system.flags.exclude(tf_supports_packages);
    if (c.imported_data)
      current_settings.local_switches.include(cs_imported_data);
    else
      current_settings.local_switches.exclude(cs_imported_data);
    tcgloadnode* node = load_of(c.var, longint_type);
    // The question is put to the node directly and then confirmed on the generated symbol, so the
    // decision and its use in the code cannot drift apart.
    EXPECT_EQ(node->needs_indirect_data_access(c.var), c.indirect);
    generated(node);
    EXPECT_EQ(node->location.reference.symbol->binding == AB_EXTERNAL_INDIRECT, c.indirect);
  }
}

// ---------------------------------------------------------------------------
// Type information

TEST_F(LoadCodeGeneration, TypeInformationIsReadOnlyMemoryAtTheTableSymbolOfItsKind) {
  tenumdef* colours = keep_def(testing_nodes::enumeration({{"RED", 0}, {"GREEN", 1}}, false));
  declare(create<ttypesym>(shortstring("TCOLOUR"), colours));
  struct rtti_case {
    trttitype kind;
    Trttidatatype data;
    const char* suffix;
  };
  const rtti_case cases[] = {
      {fullrtti, rdt_normal, ""}, {initrtti, rdt_normal, ""}, {fullrtti, rdt_ord2str, "_o2s"},
      {fullrtti, rdt_str2ord, "_s2o"}};
  for (const rtti_case& c : cases) {
    SCOPED_TRACE(c.suffix);
    session->list.free_all_items();
    auto* node = keep_node(new tcgrttinode(colours, c.kind, c.data));
    node->generate_code();
    EXPECT_EQ(node->location.kind, LOC_CREFERENCE);
    // The node stands for a table whose address is wanted, not for a value of some width, so the
    // location has no operand size.
    EXPECT_EQ(node->location.size, OS_NO);
    EXPECT_EQ(node->location.reference.alignment, 8);
    // The full and the initialisation tables differ in the name the type itself gives. The two
    // string conversion tables build on the name of the full one, with _o2s for ordinal to string
    // and _s2o for the reverse.
    EXPECT_EQ(symbol_name(node->location.reference), colours->type_info_symbol_name(c.kind).str() + c.suffix);
    EXPECT_EQ(node->location.reference.symbol->binding, AB_EXTERNAL);
  }

  // A type of another unit on a package target with imported data: through
  // the import indirection.
  target_system.system = system_i386_Win32;
  target_system.flags.include(tf_supports_packages);
  current_settings.local_switches.include(cs_imported_data);
  // The enumeration was entered in the table of the module under test, so its type information is
  // addressed directly even under these settings. LongInt belongs to the system unit and takes the
  // indirect symbol.
  auto* own = keep_node(new tcgrttinode(colours, fullrtti, rdt_normal));
  own->generate_code();
  EXPECT_EQ(own->location.reference.symbol->binding, AB_EXTERNAL);
  auto* foreign = keep_node(new tcgrttinode(longint_type, fullrtti, rdt_normal));
  foreign->generate_code();
  EXPECT_EQ(foreign->location.reference.symbol->binding, AB_EXTERNAL_INDIRECT);
}

}  // namespace
}  // namespace qxc

// ---------------------------------------------------------------------------
// Thread variables, run

#if defined(QXC_CPU_AARCH64)

namespace qxc {
namespace {

// The test machine does not suffice here, as the load contains a call that depends on a handler
// present only at run time. The routines are therefore built for the real processor, linked with a
// C program and executed.
class ThreadVariableLoads : public testing_a64run::AArch64RunFixture {
 protected:
  void SetUp() override {
    AArch64RunFixture::SetUp();
    // The compiler's records are looked up as the source is read.
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    test_module->unit_map.resize(3);
    // With this flag, thread variables would be placed in sections of their own. Clearing it
    // selects the scheme in which the handler turns a variable's index into an address.
    target_system.flags.exclude(tf_section_threadvars);
    // function(index: LongWord): Pointer, the handler the run-time library
    // installs for programs with threads.
    auto* handler = create<tprocvardef>(2, false);
    // The load takes the handler's signature from this type to build the call: an unsigned index
    // goes in, a pointer comes back.
    handler->result_def = void_pointer_type;
    handler->calling_convention = current_settings.default_calling_convention;
    handler->parameter_table->insert_symbol(
        create<tparavarsym>(shortstring("INDEX"), std::uint16_t(10), vs_value, ulong_type, tvaroptions{}), false);
    // The list is derived from the parameter table, so it is rebuilt only after the parameter has
    // been inserted. A call built on the earlier list would pass no index.
    handler->rebuild_parameter_list();
    system_unit_symtable->add_definition(handler);
    system_unit_symtable->insert_symbol(create<ttypesym>(shortstring("TRELOCATETHREADVARHANDLER"), handler), false);
  }

  void TearDown() override {
    // The hook is global and would otherwise stay active in tests that follow.
    lookup_scanner_state = nullptr;
    AArch64RunFixture::TearDown();
  }

  // A routine that returns the value of the thread variable.
  void read_routine(tstaticvarsym* variable, const char* name) {
    testing_a64run::ta64routinebuilder routine(declare_routine(name, int64_type, {}));
    TAsmList* saved_list = current_asmdata->current_list;
    // The node writes to the current list, so the routine's body takes that role while the load is
    // generated, and the former list comes back at the end.
    current_asmdata->current_list = &routine.body;
    tcgloadnode node(variable, nullptr, variable->owner);
    node.resultdef = int64_type;
    node.generate_code();
    ASSERT_EQ(node.location.kind, LOC_REFERENCE);
    const TRegister value = current_hlcg->new_register_matching_def(&routine.body, int64_type);
    // The node yields only a reference to the variable of the running thread. This separate load
    // fetches the value that the routine returns, so a wrong address shows up as a wrong result.
    current_hlcg->load_reference_to_register(&routine.body, int64_type, int64_type, node.location.reference, value);
    routine.return_register(int64_type, value);
    routine.finish();
    current_asmdata->current_list = saved_list;
  }
};

TEST_F(ThreadVariableLoads, TheRelocationHandlerIsAskedOnlyOnceItIsInstalled) {
  // The assembler name is fixed here and not composed from the module, which gives code outside
  // the compiler a stable name to link to.
  tstaticvarsym* variable = tstaticvarsym::construct_with_assembler_name(shortstring("TV"), shortstring("qx_tv"),
                                                                         vs_value, int64_type);
  variable->var_options.include(vo_is_thread_var);
  test_module->interface_symtable->insert_symbol(variable, false);
  read_routine(variable, "qx_tv_read");
  // Optimising for size, the variable's address is taken once first.
  current_settings.optimizer_switches.include(cs_opt_size);
  read_routine(variable, "qx_tv_read_small");
  current_settings.optimizer_switches.exclude(cs_opt_size);
  // The harness decides on success through its exit status, where 0 means that its checks passed.
  EXPECT_EQ(run_with_harness({"threadvars.c"}), 0);
}

}  // namespace
}  // namespace qxc

#endif
