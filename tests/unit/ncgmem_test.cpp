// Addresses, dereferences, fields and indexing on the test machine: where
// the result lives, what is folded into the reference, and the values the
// generated code reaches when it runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/procinfo.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "hlcg_fixture.h"
#include "hlcgcall_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgcon.h"
#include "ncg/ncgmem.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/nadd.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "testcpu.h"

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestinstruction;
using testing_cpu::ttestmachine;

constexpr TCgSize ncgmem_test_address_size = build_pointer_size == 8 ? OS_64 : OS_32;

// A value whose code is already in place: a register loaded with `value`
// (two for a 16-byte value), memory at the address `value`, or a constant.
class ncgmem_placed_node : public tcgnothingnode {
  // The instructions it emits are part of what the tests count: one load for a single register or
  // for an address, two for a register pair, and none for a constant. Changing that number would
  // upset the expectations that compare instruction counts before and after.
  QXC_NODE_CLASS(ncgmem_placed_node, tcgnothingnode)

  ncgmem_placed_node(tdef* def, TCGLoc kind, std::uint64_t value, std::uint64_t high = 0)
      : kind(kind), value(value), high(high) {
    resultdef = def;
    expectloc = kind;
  }
  explicit ncgmem_placed_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  void generate_code() override {
    TAsmList* list = current_asmdata->current_list;
    switch (kind) {
      case LOC_REGISTER: {
        // Whether a value takes two registers depends on the processor: 16 bytes on a 64-bit one,
        // 8 bytes on a 32-bit one. A record of two LongInts is therefore a single register on the
        // former and a pair on the latter.
        const bool pair = resultdef->byte_size() == 2 * build_word_size;
        const TCgSize size = integer_tcgsize(resultdef->byte_size());
        clear_location(location, LOC_REGISTER, size);
        const TCgSize part = pair ? integer_tcgsize(build_word_size) : size;
        location.register_ = current_cg->new_integer_register(list, part);
        current_cg->load_constant_to_register(list, part, static_cast<aint>(value), location.register_);
        if (pair) {
          location.register_high = current_cg->new_integer_register(list, part);
          current_cg->load_constant_to_register(list, part, static_cast<aint>(high), location.register_high);
        }
        break;
      }
      case LOC_REFERENCE: {
        TRegister r = current_cg->new_address_register(list, ncgmem_test_address_size);
        current_cg->load_constant_to_register(list, ncgmem_test_address_size, static_cast<aint>(value), r);
        // Memory operands have no upper half, so `high` carries the alignment here, with 0
        // standing for the default of 8.
        const auto alignment = static_cast<std::uint8_t>(high != 0 ? high : 8);
        clear_reference_location(location, LOC_REFERENCE, tcgsize_of_type(resultdef), alignment, tvolatilityset{});
        // The base reference starts at offset 0, so an offset in the final location was added by
        // the node under test.
        make_base_reference(location.reference, r, 0, no_temp_position, alignment, tvolatilityset{});
        break;
      }
      case LOC_CONSTANT:
        clear_location(location, LOC_CONSTANT, tcgsize_of_type(resultdef));
        location.value = static_cast<std::int64_t>(value);
        break;
      default:
        clear_location(location, kind, OS_NO);
    }
  }

  TCGLoc kind = LOC_INVALID;
  std::uint64_t value = 0;
  // The upper register of a pair for LOC_REGISTER, the alignment in bytes for LOC_REFERENCE; the
  // other kinds ignore it.
  std::uint64_t high = 0;
};

// One session serves the whole test, and the nodes generated in it append to the same list. Loops
// therefore compare instruction counts with a count taken beforehand, and running the list also
// executes the code of earlier iterations.
class MemoryCodeGeneration : public testing_cpu::HlCallFixture {
 protected:
  void SetUp() override {
    HlCallFixture::SetUp();
    // Saved because installing the code-generating classes replaces these variables. The tests
    // mostly construct the tcg classes directly, so SetUp does not call ncgmem_initialisation; the
    // test of the installation does that itself.
    saved_classes = {loadvmtaddrnode_class, loadparentfpnode_class, addrnode_class,
                     derefnode_class,       subscriptnode_class,    vecnode_class};
    ncgutil_initialisation();
    reset_pass_2_state();
    own_list = current_asmdata->current_list;
    session = std::make_unique<ttestcgsession>(true);
    current_asmdata->current_list = &session->list;
    table = test_module->interface_symtable;
  }
  void TearDown() override {
    for (tnode* node : nodes) delete node;
    // The session's list was the current list during the test, so the pointer is set back right
    // after the session is destroyed and before the base fixture does its own cleaning up.
    session.reset();
    current_asmdata->current_list = own_list;
    loadvmtaddrnode_class = static_cast<const tloadvmtaddrnode_class*>(saved_classes[0]);
    loadparentfpnode_class = static_cast<const tloadparentfpnode_class*>(saved_classes[1]);
    addrnode_class = static_cast<const taddrnode_class*>(saved_classes[2]);
    derefnode_class = static_cast<const tderefnode_class*>(saved_classes[3]);
    subscriptnode_class = static_cast<const tsubscriptnode_class*>(saved_classes[4]);
    vecnode_class = static_cast<const tvecnode_class*>(saved_classes[5]);
    reset_pass_2_state();
    HlCallFixture::TearDown();
  }

  template <class T>
  T* keep_node(T* node) {
    nodes.push_back(node);
    return node;
  }
  // Hands a new definition to the module's interface symbol table. One that already has an owner
  // is left where it is, so that it is not entered in two tables.
  template <class T>
  T* keep_def(T* def) {
    if (def->owner == nullptr) table->add_definition(def);
    return def;
  }
  // Generates the node with the current settings as its switches.
  template <class T>
  T* generated(T* node) {
    node->localswitches = current_settings.local_switches;
    // The failure flag is reset but not examined here. Several tests wrap this call in error_of
    // and expect an internal error to come out of it.
    code_generation_failed = false;
    generate_node_code(node);
    return node;
  }
  static tnode* constant(std::int64_t v, tdef* def) {
    tnode* node = new tcgordconstnode(constexprint_from_int64(v), def, false);
    node->resultdef = def;
    return node;
  }
  // A record of the fields, laid out naturally (or packed).
  trecorddef* record_of(const char* name, const std::vector<tdef*>& fields, bool packed = false) {
    // Packed records use 1 where natural layout uses 0 and 8, so their fields follow each other
    // without gaps and can lie across a register boundary. The fields get empty names, which is
    // why field_of finds them by position.
    trecorddef* record = trecorddef::construct_internal(shortstring(name), packed ? 1 : 0, 1, packed ? 1 : 8);
    for (tdef* field : fields) record->append_field(shortstring(), field);
    return record;
  }
  // Counts field symbols only, so other symbols in the record's table do not shift the numbering.
  // The first field is 0, and a number past the last field gives null.
  tfieldvarsym* field_of(trecorddef* record, std::int32_t n) {
    std::int32_t seen = 0;
    for (std::int32_t i = 0; i < record->member_table->symbols->item_count(); ++i) {
      auto* sym = static_cast<tsym*>(record->member_table->symbols->item_at(i));
      if (sym->sym_kind != fieldvarsym) continue;
      if (seen++ == n) return static_cast<tfieldvarsym*>(sym);
    }
    return nullptr;
  }
  // The list can hold items other than machine instructions; the cast filters those out, here and
  // in instruction_count().
  std::vector<ttestinstruction*> instructions(testing_cpu::ttestop op) {
    std::vector<ttestinstruction*> found;
    for (TLinkedListItem* item = session->list.first; item != nullptr; item = item->next)
      if (auto* i = dynamic_cast<ttestinstruction*>(item); i != nullptr && i->test_op == op) found.push_back(i);
    return found;
  }
  std::int32_t instruction_count() {
    std::int32_t n = 0;
    for (TLinkedListItem* item = session->list.first; item != nullptr; item = item->next)
      if (dynamic_cast<ttestinstruction*>(item) != nullptr) ++n;
    return n;
  }
  // The address a base-and-index reference designates on the machine.
  static std::uint64_t address_in(ttestmachine& machine, const treference& ref) {
    // Register number 0 means that the part is absent. The index register is added unscaled, and
    // the registers hold useful values only after the machine has run the list that loads them.
    std::uint64_t address = static_cast<std::uint64_t>(ref.offset);
    if (ref.base != 0) address += machine.read_register(ref.base);
    if (ref.index != 0) address += machine.read_register(ref.index);
    return address;
  }
  // Runs the session's list on a fresh little-endian machine.
  ttestmachine run_list() {
    ttestmachine machine(false);
    // Temporaries are addressed relative to the frame register, so it needs a value before the
    // run; the machine does not get one from the list.
    machine.write_register(testing_cpu::ttestbackend::frame_register(), 0x800);
    EXPECT_TRUE(machine.run(session->list, 10000)) << machine.failure << "\n" << list_text(session->list);
    return machine;
  }

  std::vector<const void*> saved_classes;
  std::vector<tnode*> nodes;
  std::unique_ptr<ttestcgsession> session;
  TAsmList* own_list = nullptr;
  TSymtable* table = nullptr;
};

// The operands are null because nothing is generated: what counts is which class the replaced
// variables construct. The internal address-of must in addition carry nf_internal, and an empty
// node must come from the installed class as well.
TEST_F(MemoryCodeGeneration, TheInitialisationInstallsTheSixCodeGeneratingClasses) {
  ncgmem_initialisation();
  struct made_case {
    tnode* node;
    const TClassInfo* expected;
  };
  const made_case cases[] = {
      {loadvmtaddrnode_class->create_load_vmt_address(nullptr), tcgloadvmtaddrnode::static_class()},
      {loadparentfpnode_class->create_load_parent_frame_pointer(nullptr, lpf_forload),
       tcgloadparentfpnode::static_class()},
      {addrnode_class->create_address_of(nullptr), tcgaddrnode::static_class()},
      {addrnode_class->create_internal_address_of(nullptr), tcgaddrnode::static_class()},
      {derefnode_class->create_deref(nullptr), tcgderefnode::static_class()},
      {subscriptnode_class->create_field_access(nullptr, nullptr), tcgsubscriptnode::static_class()},
      {vecnode_class->create_index(nullptr, nullptr), tcgvecnode::static_class()},
  };
  for (const made_case& c : cases) {
    keep_node(c.node);
    EXPECT_EQ(c.node->class_type(), c.expected);
  }
  EXPECT_TRUE(cases[3].node->flags.contains(nf_internal));
  EXPECT_EQ(keep_node(vecnode_class->create_empty())->class_type(), tcgvecnode::static_class());
}

// ---------------------------------------------------------------------------
// Dereference

TEST_F(MemoryCodeGeneration, AConstantAddedToOrSubtractedFromThePointerBecomesTheOffset) {
  tdef* pointer = keep_def(create<tpointerdef>(longint_type, false));
  struct fold_case {
    const char* what;
    tnodetype op;
    bool constant_left;
    std::int64_t constant;
    std::int64_t offset;
  };
  // The constant is accepted on either side of an addition, but for a subtraction the table only
  // has it on the right. In the last row the offset would be the negated minimum, which does not
  // fit, so the wrapped value, the minimum itself, is expected.
  const fold_case cases[] = {
      {"p + 4", addn, false, 4, 4},
      {"4 + p", addn, true, 4, 4},
      {"p - 8", subn, false, 8, -8},
      // The negation of the lowest offset wraps to itself.
      {"p - lowest", subn, false, std::numeric_limits<aint>::min(), std::numeric_limits<aint>::min()},
  };
  for (const fold_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier rows have left their code in the same list, so only the growth of the count says
    // something about this one.
    const std::int32_t before = instruction_count();
    auto* value = new ncgmem_placed_node(pointer, LOC_REGISTER, 0x1000);
    tnode* amount = constant(c.constant, ptr_sint_type);
    auto* sum = new taddnode(c.op, c.constant_left ? amount : value, c.constant_left ? value : amount);
    sum->resultdef = pointer;
    auto* deref = keep_node(new tcgderefnode(sum));
    deref->resultdef = longint_type;
    generated(deref);
    // The pointer operand takes the place of the sum as the child of the dereference. After
    // generation neither `sum` nor `amount` is touched again here.
    EXPECT_EQ(deref->left, value) << "the sum leaves the tree";
    EXPECT_EQ(deref->location.kind, LOC_REFERENCE);
    EXPECT_EQ(deref->location.reference.base, value->location.register_);
    EXPECT_EQ(deref->location.reference.offset, c.offset);
    EXPECT_EQ(deref->location.reference.alignment, 4);
    // A single instruction means that no addition was emitted: the constant lives in the
    // reference, and the base is the very register that the operand loaded.
    EXPECT_EQ(instruction_count() - before, 1) << "only the pointer's own load\n" << list_text(session->list);
  }
}

// The pointer variable sits at 0x300 and contains 0x480. The result has to designate 0x480, so one
// load from memory must come first; a result designating 0x300 would be the pointer instead of its
// target.
TEST_F(MemoryCodeGeneration, APointerInMemoryIsLoadedAndAConstantOneIsTheOffset) {
  tdef* pointer = keep_def(create<tpointerdef>(int64_type, false));
  auto* in_memory = keep_node(new tcgderefnode(new ncgmem_placed_node(pointer, LOC_REFERENCE, 0x300)));
  in_memory->resultdef = int64_type;
  generated(in_memory);
  ASSERT_EQ(in_memory->location.kind, LOC_REFERENCE);
  ttestmachine machine(false);
  // Eight bytes are stored whatever the size of a pointer. The machine is little-endian, so a
  // 4-byte load from the same address reads 0x480 as well.
  machine.store(0x300, 8, 0x480);
  machine.write_register(testing_cpu::ttestbackend::frame_register(), 0x800);
  ASSERT_TRUE(machine.run(session->list, 10000)) << machine.failure << "\n" << list_text(session->list);
  EXPECT_EQ(address_in(machine, in_memory->location.reference), 0x480u);

  auto* at_constant = keep_node(new tcgderefnode(new ncgmem_placed_node(pointer, LOC_CONSTANT, 0x640)));
  at_constant->resultdef = int64_type;
  generated(at_constant);
  // A constant pointer needs no register at all: base 0 means none, and the whole address 0x640 is
  // carried by the offset.
  EXPECT_EQ(at_constant->location.reference.base, 0u);
  EXPECT_EQ(at_constant->location.reference.offset, 0x640);
}

// With the pointer switch on but heap tracing off, no call may be emitted, and the module must not
// be marked as having called the check.
TEST_F(MemoryCodeGeneration, ThePointerCheckNeedsHeapTracing) {
  tdef* pointer = keep_def(create<tpointerdef>(longint_type, false));
  current_settings.local_switches.include(cs_checkpointer);
  current_settings.global_switches.exclude(cs_use_heaptrc);
  auto* deref = keep_node(new tcgderefnode(new ncgmem_placed_node(pointer, LOC_REGISTER, 0x1000)));
  deref->resultdef = longint_type;
  generated(deref);
  EXPECT_TRUE(instructions(testing_cpu::tm_call).empty()) << list_text(session->list);
  EXPECT_FALSE(current_settings.module_switches.contains(cs_checkpointer_called));
}

// ---------------------------------------------------------------------------
// Enclosing frames

// The routine information of an enclosing routine, which only names its
// routine here.
class ncgmem_enclosing_info : public tprocinfo {
  QXC_CLASS(ncgmem_enclosing_info, tprocinfo)

 public:
  explicit ncgmem_enclosing_info(tprocinfo* parent_info) : tprocinfo(parent_info) {}
  void compute_frame_size() override {}
};

// Builds three nested routines and makes the innermost the current one, so that a test can ask for
// the frame of any level. The nesting exists twice, in the definitions through their local tables
// and in the routine information through its parents, and the two have to match.
class EnclosingFrames : public MemoryCodeGeneration {
 protected:
  void SetUp() override {
    MemoryCodeGeneration::SetUp();
    ASSERT_NE(parentfp_void_pointer_type, nullptr);
    // outer (level 1) holds middle (level 2), which holds inner (level 3).
    outer = keep_def(create<tprocdef>(1, false));
    middle = create<tprocdef>(2, false);
    // The enclosing routine's local table takes the nested definition, which records the nesting.
    // That is why only `outer` goes through keep_def.
    outer->local_table->add_definition(middle);
    inner = create<tprocdef>(3, false);
    middle->local_table->add_definition(inner);
    outer_info = create<ncgmem_enclosing_info>(nullptr);
    outer_info->procdef = outer;
    middle_info = create<ncgmem_enclosing_info>(outer_info);
    middle_info->procdef = middle;
    // The current routine information belongs to the base fixture, so its routine and parent are
    // only borrowed and must be back in place before that fixture is torn down.
    saved_procdef = current_procinfo->procdef;
    saved_parent = current_procinfo->parent;
    current_procinfo->procdef = inner;
    current_procinfo->parent = middle_info;
  }
  void TearDown() override {
    // Detaches the current routine information from the two objects before they are freed, so that
    // it does not keep a pointer to freed memory; the nested one goes before its parent.
    current_procinfo->procdef = saved_procdef;
    current_procinfo->parent = saved_parent;
    free_object(middle_info);
    free_object(outer_info);
    MemoryCodeGeneration::TearDown();
  }
  // The routine's hidden frame parameter, saved at `offset` from its own
  // frame register.
  void give_parentfp(tprocdef* pd, std::int32_t offset) {
    // The name is given with a leading `$`, yet the lookup in the test of the missing parameter
    // uses plain "parentfp"; the two spellings refer to the same symbol.
    tparavarsym* para = tparavarsymclass->construct(shortstring("$parentfp"), 2, vs_value,
                                                    parentfp_void_pointer_type, {vo_is_parentfp});
    pd->parameter_table->insert_symbol(para, false);
    clear_reference_location(para->local_loc, LOC_REFERENCE, ncgmem_test_address_size, 8, tvolatilityset{});
    // The base register is that of the current routine even when the parameter belongs to an
    // enclosing one. Code that climbs a level has to replace this base by the frame address it has
    // just read, and keep the offset alone.
    make_base_reference(para->local_loc.reference, current_procinfo->frame_pointer, offset, no_temp_position, 8,
                        tvolatilityset{});
  }
  tcgloadparentfpnode* frame_of(tprocdef* pd) {
    auto* node = keep_node(new tcgloadparentfpnode(pd, lpf_forload));
    node->resultdef = parentfp_void_pointer_type;
    return node;
  }

  tprocdef* outer = nullptr;
  tprocdef* middle = nullptr;
  tprocdef* inner = nullptr;
  tprocinfo* outer_info = nullptr;
  tprocinfo* middle_info = nullptr;
  tprocdef* saved_procdef = nullptr;
  tprocinfo* saved_parent = nullptr;
};

// The current routine's frame is already in the frame register, so the node only names that
// register, and the list stays empty.
TEST_F(EnclosingFrames, TheOwnFrameIsTheFrameRegister) {
  tcgloadparentfpnode* node = generated(frame_of(inner));
  EXPECT_EQ(node->location.kind, LOC_REGISTER);
  EXPECT_EQ(node->location.register_, current_procinfo->frame_pointer);
  EXPECT_EQ(instruction_count(), 0);
}

// The inner frame is at 0x800, so its parameter is read at 0x800 + 16 = 0x810 and yields the
// middle frame, 0x600. The parameter of the middle routine is read at 0x600 - 24 = 0x5E8 and
// yields the outer frame, 0x400. Using the frame register again for the second load would read
// 0x7E8 instead.
TEST_F(EnclosingFrames, TwoLevelsUpTheFrameParametersAreReadOneAfterTheOther) {
  give_parentfp(inner, 16);
  give_parentfp(middle, -24);
  tcgloadparentfpnode* node = generated(frame_of(outer));
  ASSERT_EQ(node->location.kind, LOC_REGISTER);
  EXPECT_EQ(instructions(testing_cpu::tm_ldx).size(), 2u) << list_text(session->list);
  ttestmachine machine(false);
  machine.write_register(testing_cpu::ttestbackend::frame_register(), 0x800);
  machine.store(0x810, build_pointer_size, 0x600);
  machine.store(0x600 - 24, build_pointer_size, 0x400);
  ASSERT_TRUE(machine.run(session->list, 10000)) << machine.failure << "\n" << list_text(session->list);
  EXPECT_EQ(machine.read_register(node->location.register_), 0x400u);
}

// Each step removes the cause of the previous error, so the order matters: first the inner routine
// has no parameter, then the middle one has none, and last the middle one has it in a register,
// where a nested routine cannot reach it through a frame address.
TEST_F(EnclosingFrames, AMissingOrRegisterFrameParameterIsAnInternalError) {
  EXPECT_EQ(testing_hlcg::error_of([&] { generated(frame_of(outer)); }), 200309281);
  give_parentfp(inner, 16);
  EXPECT_EQ(testing_hlcg::error_of([&] { generated(frame_of(outer)); }), 200309282);
  give_parentfp(middle, -24);
  auto* para = static_cast<tparavarsym*>(middle->parameter_table->find_plain(shortstring("parentfp")));
  ASSERT_NE(para, nullptr);
  clear_location(para->local_loc, LOC_REGISTER, ncgmem_test_address_size);
  EXPECT_EQ(testing_hlcg::error_of([&] { generated(frame_of(outer)); }), 200309283);
}

// ---------------------------------------------------------------------------
// Address-of

TEST_F(MemoryCodeGeneration, TheAddressOfAValueInARegisterIsForcedIntoMemoryOnlyForCompilerMadeNodes) {
  tdef* pointer = keep_def(create<tpointerdef>(ptr_sint_type, false));
  auto* made = keep_node(new tcgaddrnode(new ncgmem_placed_node(ptr_sint_type, LOC_REGISTER, 77)));
  made->flags.include(nf_internal);
  made->resultdef = pointer;
  generated(made);
  ASSERT_EQ(made->location.kind, LOC_REGISTER);
  ttestmachine machine = run_list();
  // The result register holds an address, so the value is checked one step further on: the memory
  // it points to must contain 77.
  EXPECT_EQ(machine.load(machine.read_register(made->location.register_), build_pointer_size), 77u);

  auto* written = keep_node(new tcgaddrnode(new ncgmem_placed_node(ptr_sint_type, LOC_REGISTER, 77)));
  written->resultdef = pointer;
  EXPECT_EQ(testing_hlcg::error_of([&] { generated(written); }), 2006111510);
}

// The operand is an ordinary pointer value in a register and not a type node, which has to end in
// an internal error.
TEST_F(MemoryCodeGeneration, AMethodTableAddressNeedsATypeNode) {
  auto* node = keep_node(new tcgloadvmtaddrnode(new ncgmem_placed_node(void_pointer_type, LOC_REGISTER, 1)));
  node->resultdef = void_pointer_type;
  EXPECT_EQ(testing_hlcg::error_of([&] { generated(node); }), 2015052801);
}

// ---------------------------------------------------------------------------
// Fields

TEST_F(MemoryCodeGeneration, AFieldOfARecordInRegistersIsASubsetOfOneRegister) {
  trecorddef* pair = keep_def(record_of("$pair", {longint_type, longint_type}));
  // Laid out naturally, the fields start at bytes 0, 8 and 12 of 16. With 8-byte registers the two
  // LongInts share the upper one, at bits 0 and 32.
  trecorddef* wide = keep_def(record_of("$wide", {int64_type, longint_type, longint_type}));
  struct field_case {
    const char* what;
    trecorddef* record;
    std::int32_t field;
    std::uint64_t low, high;
    bool in_high_register;
    std::uint8_t start_bit;
    std::uint64_t value;
  };
  // The expected values follow from the patterns: 0x0000000600000005 holds 6 from bit 32 on, and
  // the upper register 0x0000000900000008 holds 8 in its low half and 9 in its high half.
  const field_case cases[] = {
      // On a 32-bit processor the two fields are the two registers of a pair.
      build_word_size == 8 ? field_case{"second half of one register", pair, 1, 0x0000000600000005u, 0, false, 32, 6}
                           : field_case{"the upper register of a pair", pair, 1, 5, 6, true, 0, 6},
      {"first field of the upper register", wide, 1, 1, 0x0000000900000008u, true, 0, 8},
      {"second field of the upper register", wide, 2, 1, 0x0000000900000008u, true, 32, 9},
  };
  for (const field_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Skipping leaves the whole test and not just this row, so the rows that follow are not tried
    // either.
    if (!is_register_candidate_type(c.record)) GTEST_SKIP() << "records are not held in registers here";
    const std::int32_t before = instruction_count();
    auto* value = new ncgmem_placed_node(c.record, LOC_REGISTER, c.low, c.high);
    auto* access = keep_node(new tcgsubscriptnode(field_of(c.record, c.field), value));
    access->resultdef = longint_type;
    generated(access);
    ASSERT_EQ(access->location.kind, LOC_SUBSETREG);
    EXPECT_EQ(access->location.sreg.subset_register,
              c.in_high_register ? value->location.register_high : value->location.register_);
    EXPECT_EQ(access->location.sreg.start_bit, c.start_bit);
    EXPECT_EQ(access->location.sreg.bit_length, 32);
    EXPECT_TRUE(instructions(testing_cpu::tm_stx).empty()) << "no store\n" << list_text(session->list);
    // The count covers only the operand's own constant loads, one for each register, which shows
    // that selecting the field emitted nothing. It has to be taken before the load that follows,
    // which adds code.
    EXPECT_EQ(instruction_count() - before, c.record->byte_size() == 2 * build_word_size ? 2 : 1);
    const TRegister r = session->hlcg->new_integer_register(&session->list, longint_type);
    session->hlcg->load_location_to_register(&session->list, longint_type, longint_type, access->location, r);
    ttestmachine machine = run_list();
    // A LongInt fills 32 bits, so the comparison ignores whatever the register holds above them.
    EXPECT_EQ(machine.read_register(r) & 0xFFFFFFFFu, c.value);
  }
}

// Packed, the fields start at bytes 0, 4, 6, 7, 11 and 15. Field 3 covers bytes 7 to 10: the last
// byte of the lower register and the first three of the upper one. No single register contains it,
// so the pair has to be written to memory and the field read from there.
TEST_F(MemoryCodeGeneration, AFieldAcrossTheHalvesOfARegisterPairIsReadFromMemory) {
  if (build_word_size != 8) GTEST_SKIP() << "register pairs of 64-bit halves only";
  trecorddef* split = keep_def(record_of("$split", {longint_type, word_type, byte_type, longint_type,
                                                    longint_type, byte_type}, true));
  ASSERT_EQ(split->byte_size(), 16);
  ASSERT_EQ(field_of(split, 3)->field_offset, 7);
  auto* value = new ncgmem_placed_node(split, LOC_REGISTER, 0x44000000'00000000u, 0x00000000'00332211u);
  auto* access = keep_node(new tcgsubscriptnode(field_of(split, 3), value));
  access->resultdef = longint_type;
  generated(access);
  ASSERT_EQ(access->location.kind, LOC_REFERENCE);
  const TRegister r = session->hlcg->new_integer_register(&session->list, longint_type);
  session->hlcg->load_location_to_register(&session->list, longint_type, longint_type, access->location, r);
  ttestmachine machine = run_list();
  // In memory order the four bytes are 44, 11, 22 and 33. Read as a little-endian LongInt they
  // give 0x33221144.
  EXPECT_EQ(machine.read_register(r) & 0xFFFFFFFFu, 0x33221144u);
}

TEST_F(MemoryCodeGeneration, AFieldInMemoryAddsItsOffsetAndKeepsTheAlignmentItCan) {
  trecorddef* record = keep_def(record_of("$three", {longint_type, longint_type, int64_type}));
  struct memory_case {
    std::int32_t field;
    std::int64_t offset;
    std::uint8_t alignment;
  };
  for (const memory_case c : {memory_case{0, 0, 8}, memory_case{1, 4, 4}, memory_case{2, 8, 8}}) {
    SCOPED_TRACE(c.field);
    auto* access = keep_node(
        new tcgsubscriptnode(field_of(record, c.field), new ncgmem_placed_node(record, LOC_REFERENCE, 0x200)));
    access->resultdef = field_of(record, c.field)->var_def;
    generated(access);
    ASSERT_EQ(access->location.kind, LOC_REFERENCE);
    EXPECT_EQ(access->location.reference.offset, c.offset);
    EXPECT_EQ(access->location.reference.alignment, c.alignment);
  }
}

// ---------------------------------------------------------------------------
// Indexing

TEST_F(MemoryCodeGeneration, AConstantIndexIsCountedFromTheLowBound) {
  struct index_case {
    const char* what;
    asizeint low, high;
    tdef* element;
    std::uint8_t alignment;
    std::int64_t index;
    std::int64_t offset;
    std::uint8_t element_alignment;
  };
  // The offset is (index - low bound) * element size: (5 - 2) * 4 = 12, (0 + 3) * 8 = 24 and 3 * 2
  // = 6. In the last row memory aligned to 4 plus 6 bytes leaves an alignment of 2.
  const index_case cases[] = {
      {"element 5 of 2..9 of LongInt", 2, 9, longint_type, 4, 5, 12, 4},
      {"element 0 of -3..3 of Int64", -3, 3, int64_type, 8, 0, 24, 8},
      {"element 3 of 0..9 of Word in 4-aligned memory", 0, 9, word_type, 4, 3, 6, 2},
  };
  for (const index_case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* array = keep_def(create<tarraydef>(c.low, c.high, ptr_sint_type));
    array->assign_element_def(c.element);
    auto* value = new ncgmem_placed_node(array, LOC_REFERENCE, 0x400, c.alignment);
    auto* index = keep_node(new tcgvecnode(value, constant(c.index, ptr_sint_type)));
    index->resultdef = c.element;
    generated(index);
    ASSERT_EQ(index->location.kind, LOC_REFERENCE);
    // The unchanged base shows that a constant index needs no address arithmetic at run time; all
    // of it went into the offset.
    EXPECT_EQ(index->location.reference.base, value->location.reference.base);
    EXPECT_EQ(index->location.reference.offset, c.offset);
    EXPECT_EQ(index->location.reference.alignment, c.element_alignment);
  }
}

// Element 6 of an array starting at 1 lies 5 * 12 = 60 bytes in, at 0x43C. The test runs the code
// and compares the address alone, so the generator may divide the work between base, index and
// offset as it likes.
TEST_F(MemoryCodeGeneration, AVariableIndexIsScaledByTheElementSize) {
  auto* array = keep_def(create<tarraydef>(1, 20, ptr_sint_type));
  trecorddef* twelve = keep_def(record_of("$twelve", {longint_type, longint_type, longint_type}));
  array->assign_element_def(twelve);
  auto* value = new ncgmem_placed_node(array, LOC_REFERENCE, 0x400, 4);
  auto* index = keep_node(new tcgvecnode(value, new ncgmem_placed_node(ptr_sint_type, LOC_REGISTER, 6)));
  index->resultdef = twelve;
  generated(index);
  ASSERT_TRUE(is_memory_kind(index->location.kind));
  ttestmachine machine = run_list();
  EXPECT_EQ(address_in(machine, index->location.reference), 0x400u + (6 - 1) * 12);
}

TEST_F(MemoryCodeGeneration, ABitPackedElementOfThreeBitsIsASubsetOfATwoByteUnit) {
  // The range 0..7 is what makes the element three bits wide in a bit-packed array.
  tdef* three_bits = keep_def(create<torddef>(u8bit, constexprint_from_int64(0), constexprint_from_int64(7), false));
  auto* array = keep_def(create<tarraydef>(1, 40, ptr_sint_type));
  array->array_options.include(ado_IsBitPacked);
  array->assign_element_def(three_bits);
  ASSERT_EQ(array->element_bit_size(), 3);
  struct bit_case {
    std::int64_t index;
    std::uint64_t unit_address;
    std::uint64_t bit;
  };
  // The bit position is (index - 1) * 3, split into 16-bit units. Element 6 starts at bit 15, the
  // last of unit 0, and so reaches into the next unit. Element 7 starts at 18 = 16 + 2, in the
  // unit at 0x402. Element 40 starts at 117 = 7 * 16 + 5, in the unit at 0x40E.
  for (const bit_case c : {bit_case{1, 0x400, 0}, bit_case{6, 0x400, 15}, bit_case{7, 0x402, 2},
                           bit_case{40, 0x40E, 5}}) {
    SCOPED_TRACE(c.index);
    auto* value = new ncgmem_placed_node(array, LOC_REFERENCE, 0x400, 1);
    auto* index = keep_node(new tcgvecnode(value, new ncgmem_placed_node(ptr_sint_type, LOC_REGISTER, c.index)));
    index->resultdef = three_bits;
    generated(index);
    ASSERT_EQ(index->location.kind, LOC_SUBSETREF);
    const tsubsetreference& sref = index->location.sref;
    // The position within the unit is known only at run time, so it sits in a register and the
    // fixed start bit remains 0.
    EXPECT_NE(sref.bit_index_register, 0u);
    EXPECT_EQ(sref.start_bit, 0);
    EXPECT_EQ(sref.bit_length, 3);
    ttestmachine machine = run_list();
    EXPECT_EQ(address_in(machine, sref.ref), c.unit_address);
    // The register must hold the position within the unit, already reduced below 16, and not the
    // position counted from the start of the array.
    EXPECT_EQ(machine.read_register(sref.bit_index_register), c.bit);
  }
}

TEST_F(MemoryCodeGeneration, AConstantIndexIntoABitPackedArrayNeedsNoRegister) {
  tdef* five_bits = keep_def(create<torddef>(u8bit, constexprint_from_int64(0), constexprint_from_int64(31), false));
  auto* array = keep_def(create<tarraydef>(0, 40, ptr_sint_type));
  array->array_options.include(ado_IsBitPacked);
  array->assign_element_def(five_bits);
  // Element 7 starts at bit 35: unit 2 of the 2-byte units, bit 3.
  auto* value = new ncgmem_placed_node(array, LOC_REFERENCE, 0x400, 1);
  auto* index = keep_node(new tcgvecnode(value, constant(7, ptr_sint_type)));
  index->resultdef = five_bits;
  generated(index);
  ASSERT_EQ(index->location.kind, LOC_SUBSETREF);
  // Register 0 means none. Unit and bit are both known beforehand, so they go into the offset, 2
  // units * 2 bytes = 4, and into the fixed start bit.
  EXPECT_EQ(index->location.sref.bit_index_register, 0u);
  EXPECT_EQ(index->location.sref.ref.offset, 4);
  EXPECT_EQ(index->location.sref.start_bit, 3);
  EXPECT_EQ(index->location.sref.bit_length, 5);
}

// Both rounds ask for the first character, as index 0 when strings are zero-based and as index 1
// otherwise, and both must arrive at offset 0. The switch is set or cleared explicitly in each
// round, so neither relies on the setting it finds.
TEST_F(MemoryCodeGeneration, AStringCharacterCountsFromOneUnlessStringsAreZeroBased) {
  tdef* ansi = keep_def(tstringdef::construct_ansi(0, false));
  for (const bool zero_based : {false, true}) {
    SCOPED_TRACE(zero_based);
    if (zero_based)
      current_settings.local_switches.include(cs_zerobasedstrings);
    else
      current_settings.local_switches.exclude(cs_zerobasedstrings);
    auto* value = new ncgmem_placed_node(ansi, LOC_REGISTER, 0x500);
    auto* index = keep_node(new tcgvecnode(value, constant(zero_based ? 0 : 1, ptr_sint_type)));
    index->resultdef = char_type;
    generated(index);
    ASSERT_EQ(index->location.kind, LOC_REFERENCE);
    // The string's register holds the address of its first character, so it serves directly as the
    // base. Characters are one byte long, which leaves an alignment of 1.
    EXPECT_EQ(index->location.reference.base, value->location.register_);
    EXPECT_EQ(index->location.reference.offset, 0);
    EXPECT_EQ(index->location.reference.alignment, 1);
  }
}

}  // namespace
}  // namespace qxc
