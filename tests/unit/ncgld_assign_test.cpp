// Assignments and array constructors: copies between every kind of location,
// Booleans from jumps and flags, the short-string cases, the choice of the
// block copy, the reuse of the value's temporary, and array constructors
// with the tags of an array of const, on the test machine and on AArch64.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "hlcg_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgcon.h"
#include "ncg/ncgld.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/nbas.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "testcpu.h"

#if defined(QXC_CPU_AARCH64)
#include "aarch64_run_fixture.h"
#include "cpu/aarch64/aasmcpu.h"
#endif

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestinstruction;
using testing_hlcg::error_of;
using testing_hlcg::ordinal_value;

// A value whose code is already in place: generating it only gives it the
// location the test chose.
class ncgldassign_value_node : public tcgnothingnode {
  // The constructors set type and expected location by hand, because the tests hand nodes straight
  // to code generation and nothing else fills these fields in.
  QXC_NODE_CLASS(ncgldassign_value_node, tcgnothingnode)

  ncgldassign_value_node(const tlocation& loc, tdef* def) : preset(loc) {
    resultdef = def;
    // Announced up front so that it agrees with the kind generate_code delivers.
    expectloc = loc.kind;
  }
  explicit ncgldassign_value_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  // Emits nothing. Whatever loads the register or the base of the preset location must already be
  // in the list before the tree around this node is generated.
  void generate_code() override { location = preset; }

  tlocation preset;
};

// An empty string constant whose data needs no module: nothing reads it.
class ncgldassign_empty_string_node : public tstringconstnode {
  QXC_NODE_CLASS(ncgldassign_empty_string_node, tstringconstnode)

  explicit ncgldassign_empty_string_node(tdef* def) : tstringconstnode(shortstring("")) { resultdef = def; }
  explicit ncgldassign_empty_string_node(tnode_empty_tag e) : tstringconstnode(e) {}

  // The reference keeps no base or symbol, so it is usable only where the value's length alone
  // matters, as when an empty string is assigned.
  void generate_code() override { clear_reference_location(location, LOC_CREFERENCE, OS_NO, 1, tvolatilityset()); }
};

// A Boolean comparing a register with a constant, left as a jump.
class ncgldassign_compare_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncgldassign_compare_node, tcgnothingnode)

  ncgldassign_compare_node(TRegister r, std::int64_t value, tdef* boolean) : counter(r), value(value) {
    resultdef = boolean;
    expectloc = LOC_JUMP;
  }
  explicit ncgldassign_compare_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  // Emits a branch to the true label on equality and an unconditional jump to the false one.
  // Neither label is placed here: both travel in the location, and the code that consumes the jump
  // has to bind them, or the branches would lead nowhere.
  void generate_code() override {
    TAsmList* list = current_asmdata->current_list;
    TAsmLabel* true_label = nullptr;
    TAsmLabel* false_label = nullptr;
    current_asmdata->create_jump_label(true_label);
    current_asmdata->create_jump_label(false_label);
    // Equality is tested on all 64 bits of the register, so a test must load the whole register
    // and not just its low part.
    current_cg->compare_constant_register_and_branch(list, OS_64, OC_EQ, value, counter, true_label);
    current_cg->jump_always(list, false_label);
    make_jump_location(location, true_label, false_label);
  }

  TRegister counter = 0;
  std::int64_t value = 0;
};

// A load of a variable that lives where the test put it.
class ncgldassign_load_node : public tloadnode {
  QXC_NODE_CLASS(ncgldassign_load_node, tloadnode)

  explicit ncgldassign_load_node(tabstractnormalvarsym* var) : tloadnode(var, nullptr, nullptr) {
    resultdef = var->var_def;
  }
  explicit ncgldassign_load_node(tnode_empty_tag e) : tloadnode(e) {}

  // Reads the variable's place when code is generated, not when the node is built, so the node
  // follows a variable that was moved in the meantime. The cast holds because the constructor
  // accepts no other kind of symbol.
  void generate_code() override { location = static_cast<tabstractnormalvarsym*>(symbol)->local_loc; }
};

// The machine's generator, counting which of the two block copies it is
// asked for.
class ncgldassign_copy_recorder : public testing_cpu::ttesthlcg {
  // Installed as current_hlcg for the length of one generation. Both overrides pass the call on to
  // the base class, so the copy is still emitted and the assignment runs to its end as usual.
  QXC_CLASS(ncgldassign_copy_recorder, testing_cpu::ttesthlcg)

  void copy_block(TAsmList* list, tdef* def, const treference& source, const treference& destination) override {
    ++aligned;
    ttesthlcg::copy_block(list, def, source, destination);
  }
  void copy_block_unaligned(TAsmList* list, tdef* def, const treference& source,
                            const treference& destination) override {
    ++unaligned;
    ttesthlcg::copy_block_unaligned(list, def, source, destination);
  }

  int aligned = 0;
  int unaligned = 0;
};

// Whether the frame slot at the position has been given back.
bool ncgldassign_slot_is_free(treftemppos position) {
  // Walks the records of all slots and compares the start position alone; the size plays no part.
  for (ttemprecord* hp = current_tg->all_temps; hp != nullptr; hp = hp->next)
    if (hp->pos == position) return hp->temptype == tt_free;
  // A position that no record starts at also counts as free, so a freed slot that has lost its own
  // record is still reported correctly.
  return true;
}

// The element record of an array of const: the tag at 0 and the value
// fields over each other at 8.
trecorddef* ncgldassign_vararg_record(const std::vector<std::pair<const char*, tdef*>>& value_fields, tdef* tag_def) {
  // The table belongs to the record definition built from it at the end; the caller receives the
  // definition and decides who frees it.
  auto* table = create<trecordsymtable>(shortstring("TVARREC"), 8, 1, 8);
  auto add = [&](const char* name, tdef* def, asizeint offset) {
    tfieldvarsym* field = tfieldvarsymclass->construct(shortstring(name), vs_value, def, tvaroptions());
    table->insert_symbol(field, false);
    table->insert_field(field, vis_public);
    // Must come after insert_field: the explicit offset replaces whatever layout the table chose,
    // and that is what lets several value fields share offset 8.
    field->field_offset = offset;
  };
  add("VTYPE", tag_def, 0);
  for (const auto& [name, def] : value_fields) add(name, def, 8);
  // Set by hand because the fields overlap: 8 bytes up to the value plus 8 for the widest value
  // make 16. Element i of an array of these records therefore starts at 16 * i, which the checks
  // rely on.
  table->data_size = 16;
  table->align_record_size();
  return create<trecorddef>(shortstring("TVARREC"), table);
}

// Common ground for the tests on the test machine. A test places operands with at_address,
// in_register or a frame slot, builds a tree, calls generate to append its code to the session's
// list, and calls run to execute that list and look at memory and registers. The placing helpers
// emit code themselves, so they have to be called before generate.
class NcgLdAssignTest : public testing_hlcg::HlCgFixture {
 protected:
  void SetUp() override {
    HlCgFixture::SetUp();
    new_module("ASSIGNTEST", 1);  // the shared pointer types live in it
    ncgutil_initialisation();
    reset_pass_2_state();
    // Remembered because generate leaves current_list pointing at a session's list, and the
    // session is gone by the time TearDown runs.
    own_list = current_asmdata->current_list;
    saved_char = char_type;
    // The global character type is replaced for the test, since constants and array elements are
    // recognised as characters by their type; TearDown puts the saved one back.
    char_type = keep(create<torddef>(uchar, ordinal_value(0), ordinal_value(255), false));
    boolean = keep(create<torddef>(pasbool8, ordinal_value(0), ordinal_value(1), false));
    // Four bytes with a signed range, so that true can be stored as -1, all ones, where the
    // one-byte Boolean stores 1.
    longbool = keep(create<torddef>(bool32bit, ordinal_value(INT32_MIN), ordinal_value(INT32_MAX), false));
    // A short string of at most ten characters, stored behind a length byte.
    string10 = keep(tstringdef::construct_short(10, false));
    // No optimisation unless a test asks for it; otherwise taking over a temporary could replace
    // the copy a test wants to see.
    current_settings.optimizer_switches = toptimizerswitches();
  }
  void TearDown() override {
    // Nodes are deleted before the base class tears down, while the types and symbols it looks
    // after can still be reached.
    for (tnode* node : nodes) delete node;
    char_type = saved_char;
    reset_pass_2_state();
    // Without this the base class would find the list of a session that no longer exists.
    current_asmdata->current_list = own_list;
    HlCgFixture::TearDown();
  }

  // Takes ownership until TearDown. A node may be registered once only, since each entry of the
  // list is deleted; generate registers the root it is given.
  tnode* keep_tree(tnode* node) {
    nodes.push_back(node);
    return node;
  }
  tnode* value(const tlocation& loc, tdef* def) { return new ncgldassign_value_node(loc, def); }
  // The result type is repeated on the node because no type check runs to derive it.
  tnode* constant(std::int64_t v, tdef* def) {
    tnode* node = new tcgordconstnode(ordinal_value(v), def, false);
    node->resultdef = def;
    return node;
  }
  tnode* assignment(tnode* left, tnode* right) { return new tcgassignmentnode(left, right); }

  static tlocation in_register(TRegister r, tdef* def) {
    tlocation loc;
    // The size comes from the type, not from the register. Tests pass 64-bit registers for smaller
    // types on purpose, and the bits above the type's size are then not part of the value.
    clear_location(loc, LOC_REGISTER, tcgsize_of_type(def));
    loc.register_ = r;
    return loc;
  }
  static tlocation in_memory(const treference& ref, tdef* def) {
    tlocation loc;
    clear_reference_location(loc, LOC_REFERENCE, tcgsize_of_type(def), ref.alignment, tvolatilityset());
    // The whole reference is copied in after the clearing, so base, offset and temp position
    // survive. The temp position is what lets the assignment recognise a frame slot and give it
    // back.
    loc.reference = ref;
    return loc;
  }
  // A reference to fixed memory of the machine; the base register is loaded
  // at the start of the list.
  tlocation at_address(ttestcgsession& session, std::uint64_t address, tdef* def, std::uint8_t alignment = 8,
                       aint offset = 0) {
    // This puts the load of the base register into the list, so instruction counts meant for the
    // assignment alone must be taken after the operands are placed.
    treference ref = memory_at(&session.list, address, alignment);
    // The offset stays in the reference and is not added to the base register: address 0x200 with
    // offset 1 names byte 0x201.
    ref.offset = offset;
    return in_memory(ref, def);
  }
  TRegister loaded_register(ttestcgsession& session, std::int64_t v) {
    // A fresh 64-bit register for each call, holding the full value, including bits above the size
    // of the type it is later used with.
    const TRegister r = session.cg->new_integer_register(&session.list, OS_64);
    session.cg->load_constant_to_register(&session.list, OS_64, v, r);
    return r;
  }
  // Memory the machine holds before the list runs: 8 bytes at the address.
  void fill(std::uint64_t address, std::uint64_t pattern) { memory_before.emplace_back(address, pattern); }
  // Generates the node into the session's list; whether that failed.
  bool generate(ttestcgsession& session, tnode* node) {
    // Left in place afterwards; the next call or TearDown sets it again.
    current_asmdata->current_list = &session.list;
    // Registered before generation, so the tree is freed at TearDown even when generation ends in
    // an internal error.
    keep_tree(node);
    // Cleared here so that a failure in an earlier case is not taken for one in this case.
    code_generation_failed = false;
    generate_node_code(node);
    return code_generation_failed;
  }
  testing_cpu::ttestmachine run(ttestcgsession& session, bool big = false) {
    testing_cpu::ttestmachine machine = machine_for(big);
    // The patterns are stored through the machine, hence in the byte order it was made with: a
    // byte value such as 0x5A lands at the address itself on the little-endian machine.
    for (const auto& [address, pattern] : memory_before) machine.store(address, 8, pattern);
    // Emptied so that the next case of a loop starts with nothing but its own patterns.
    memory_before.clear();
    // A failed run is reported together with the code, but the machine is still returned and the
    // caller's checks go on.
    EXPECT_TRUE(machine.run(session.list, 10000)) << machine.failure << "\n" << list_text(session.list);
    return machine;
  }
  // Counts the stores writing the given number of bytes; 0 stands for every width.
  static int count_stores(const TAsmList& list, int bytes) {
    int n = 0;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next) {
      auto* i = dynamic_cast<ttestinstruction*>(item);
      if (i != nullptr && (i->test_op == testing_cpu::tm_stx || i->test_op == testing_cpu::tm_st) &&
          (bytes == 0 || i->to_bytes == bytes))
        ++n;
    }
    return n;
  }
  // Counts instructions alone and passes over labels and other list items. Tests compare the count
  // before and after generation, because the code that places the operands is already in the list.
  static int count_instructions(const TAsmList& list) {
    int n = 0;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next)
      if (dynamic_cast<ttestinstruction*>(item) != nullptr) ++n;
    return n;
  }
  // A record of the field types laid out in order.
  trecorddef* record_of(const char* name, const std::vector<tdef*>& fields) {
    auto* table = create<trecordsymtable>(shortstring(name), 8, 1, 8);
    // Here insert_field chooses the offsets, unlike in the variant record. No field types at all
    // give an empty record, which the block copy test uses.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      tfieldvarsym* field =
          tfieldvarsymclass->construct(shortstring("F" + std::to_string(i)), vs_value, fields[i], tvaroptions());
      table->insert_symbol(field, false);
      table->insert_field(field, vis_public);
    }
    // Comes after the last field, since the padding at the end depends on the complete layout.
    table->align_record_size();
    return keep(create<trecorddef>(shortstring(name), table));
  }
  trecorddef* vararg_record(const std::vector<std::pair<const char*, tdef*>>& value_fields) {
    return keep(ncgldassign_vararg_record(value_fields, s32));
  }
  tarraydef* array_of(tdef* element, asizeint count) {
    // The bounds run from 0 to count - 1, so three elements give the range 0 to 2.
    tarraydef* def = keep(create<tarraydef>(0, count - 1, s32));
    def->assign_element_def(element);
    return def;
  }
  // An array constructor of the elements, typed as `def`.
  tnode* constructor(const std::vector<tnode*>& elements, tarraydef* def, bool vararg) {
    tnode* next = nullptr;
    // Built from the last element to the first, because each node takes its successor when it is
    // constructed; the loop ends with the first element as head.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) next = new tcgarrayconstructornode(*it, next);
    // Type and flag are set on the head only, which stands for the whole array. At least one
    // element is required, or there would be no head to set them on.
    next->resultdef = def;
    // Asks for the tagged elements of an array of const; without it the values are stored directly
    // as elements of the array type.
    if (vararg) next->flags.include(nf_forcevaria);
    return next;
  }
  // The address of a frame reference while the machine runs.
  static std::uint64_t frame_address_of(const treference& ref) {
    // Adds nothing but the offset, so the reference must be based on the frame pointer and have no
    // index register.
    return testing_hlcg::frame_address + static_cast<std::uint64_t>(ref.offset);
  }

  std::vector<tnode*> nodes;
  // Address and 8-byte pattern pairs collected by fill; the next run stores them and empties the
  // list.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> memory_before;
  TAsmList* own_list = nullptr;
  tdef* saved_char = nullptr;
  tdef* boolean = nullptr;
  tdef* longbool = nullptr;
  tdef* string10 = nullptr;
};

// ---------------------------------------------------------------------------
// Plain copies

TEST_F(NcgLdAssignTest, ValuesAreCopiedBetweenConstantsRegistersAndMemory) {
  enum kind { constant_value, register_value, memory_value };
  struct copy_case {
    const char* name;
    kind from, to;
    int bytes;
    std::int64_t v;
  };
  // The register destinations use the machine's word size, while the memory destinations vary in
  // width so that the bytes behind the value can be checked.
  const copy_case cases[] = {
      {"constant into memory", constant_value, memory_value, 4, 0x12345678},
      {"constant into a register", constant_value, register_value, build_word_size, -7},
      {"register into memory", register_value, memory_value, 2, 0xBEEF},
      {"memory into a register", memory_value, register_value, build_word_size, 0x0102030405060708},
      {"memory into memory", memory_value, memory_value, 8, -2},
  };
  constexpr std::uint64_t source_address = 0x100;
  constexpr std::uint64_t destination_address = 0x200;
  for (const copy_case& c : cases) {
    ttestcgsession session;
    tdef* def = ordinal(c.bytes, false);
    // A shift by 64 would be undefined, so 8 bytes get their own case. For 2 bytes the mask is (1
    // << 16) - 1 = 0xFFFF.
    const std::uint64_t mask = c.bytes == 8 ? ~0ull : (1ull << (8 * c.bytes)) - 1;
    // A pattern none of the values contains, so both a missing store and one that is too wide
    // become visible.
    fill(destination_address, 0xAAAAAAAAAAAAAAAAull);
    tnode* right = nullptr;
    switch (c.from) {
      case constant_value: right = constant(c.v, def); break;
      case register_value: right = value(in_register(loaded_register(session, c.v), def), def); break;
      case memory_value:
        fill(source_address, static_cast<std::uint64_t>(c.v));
        right = value(at_address(session, source_address, def), def);
        break;
    }
    const TRegister destination_register = session.cg->new_integer_register(&session.list, OS_64);
    // Starts at 0, so a copy that never happens reads as 0, which none of the expected values is.
    session.cg->load_constant_to_register(&session.list, OS_64, 0, destination_register);
    const tlocation destination = c.to == register_value ? in_register(destination_register, def)
                                                         : at_address(session, destination_address, def);
    tnode* node = assignment(value(destination, def), right);
    ASSERT_FALSE(generate(session, node)) << c.name;
    // An assignment is a statement: it leaves no value for a surrounding tree to use.
    EXPECT_EQ(node->location.kind, LOC_VOID) << c.name;
    testing_cpu::ttestmachine machine = run(session);
    const std::uint64_t got = c.to == register_value ? machine.read_register(destination_register) & mask
                                                     : machine.load(destination_address, 8);
    // A store into memory leaves the bytes behind the value alone.
    const std::uint64_t expected = c.to == register_value
                                       ? (static_cast<std::uint64_t>(c.v) & mask)
                                       : ((static_cast<std::uint64_t>(c.v) & mask) | (0xAAAAAAAAAAAAAAAAull & ~mask));
    // For the 2-byte register case the low two bytes are replaced and the rest keeps the pattern,
    // giving 0xAAAAAAAAAAAABEEF; the 4-byte constant gives 0xAAAAAAAA12345678.
    EXPECT_EQ(got, expected) << c.name << "\n" << list_text(session.list);
  }
}

TEST_F(NcgLdAssignTest, BitFieldsAreWrittenAndReadInRegistersAndMemory) {
  // The field is bits 4 to 6 of a byte; the memory around it is all ones
  // (0xFF at the destination, 0x50 at the source: a field holding 5).
  enum kind { constant_value, register_value, memory_field, register_field, memory_byte, register_byte };
  struct field_case {
    const char* name;
    kind from, to;
    std::int64_t v;
    std::uint64_t expected;  // the destination byte or register
  };
  // Writing 5 into 0xFF clears bits 4 to 6 to get 0x8F and then sets 0x50, giving 0xDF; writing 2
  // gives 0x8F + 0x20 = 0xAF. Reading 0x60 through the field gives 6, and writing 3 into 0x0F
  // gives 0x3F.
  const field_case cases[] = {
      {"constant into a field in memory", constant_value, memory_field, 5, 0xDF},
      {"register into a field in memory", register_value, memory_field, 2, 0xAF},
      {"field in memory into a register", memory_field, register_byte, 0, 5},
      {"field in a register into memory", register_field, memory_byte, 0x60, 6},
      {"constant into a field in a register", constant_value, register_field, 3, 0x3F},
  };
  for (const field_case& c : cases) {
    ttestcgsession session;
    fill(0x100, 0x50);
    fill(0x200, 0xFFFFFFFFFFFFFFFFull);
    // One register with two roles: as the destination it starts as 0x0F, so damage to the
    // neighbouring bits shows; otherwise it holds the case's source value.
    const TRegister holder = loaded_register(session, c.to == register_field ? 0x0F : c.v);
    // Emits the load of the base register on each call, so it must be called before the assignment
    // is generated.
    const auto field_in_memory = [&](std::uint64_t address) {
      tlocation loc;
      clear_location(loc, LOC_SUBSETREF, OS_8);
      loc.sref.ref = memory_at(&session.list, address, 1);
      loc.sref.start_bit = 4;
      loc.sref.bit_length = 3;
      return loc;
    };
    const auto field_in_register = [&] {
      tlocation loc;
      clear_location(loc, LOC_SUBSETREG, OS_8);
      // The same bits as in memory, 4 to 6, but cut out of a 64-bit register.
      loc.sreg = tsubsetregister{holder, 4, 3, OS_64};
      return loc;
    };
    tnode* right = nullptr;
    switch (c.from) {
      case constant_value: right = constant(c.v, u8); break;
      case register_value: right = value(in_register(holder, u8), u8); break;
      case memory_field: right = value(field_in_memory(0x100), u8); break;
      case register_field: right = value(field_in_register(), u8); break;
      default: break;
    }
    tlocation destination;
    switch (c.to) {
      case memory_field: destination = field_in_memory(0x200); break;
      case register_field: destination = field_in_register(); break;
      case memory_byte: destination = at_address(session, 0x200, u8, 1); break;
      default: destination = in_register(session.cg->new_integer_register(&session.list, OS_64), u8); break;
    }
    ASSERT_FALSE(generate(session, assignment(value(destination, u8), right))) << c.name;
    testing_cpu::ttestmachine machine = run(session);
    // Registers are compared in their low byte only, the size of the value; in memory a single
    // byte is read.
    const std::uint64_t got = c.to == register_byte    ? machine.read_register(destination.register_) & 0xFF
                              : c.to == register_field ? machine.read_register(holder) & 0xFF
                                                       : machine.load(0x200, 1);
    EXPECT_EQ(got, c.expected) << c.name << "\n" << list_text(session.list);
  }
}

TEST_F(NcgLdAssignTest, ABooleanFromJumpsStoresOneAndALongBoolAllOnes) {
  struct jump_case {
    const char* name;
    bool longbool_destination;
    bool condition;
    std::uint64_t expected;  // the 8 bytes at the destination
  };
  // Boolean true replaces one byte by 01, LongBool true replaces four bytes by FF. The AA bytes
  // that remain prove that neither store is wider than its type.
  const jump_case cases[] = {
      {"Boolean true", false, true, 0xAAAAAAAAAAAAAA01ull},
      {"Boolean false", false, false, 0xAAAAAAAAAAAAAA00ull},
      {"LongBool true", true, true, 0xAAAAAAAAFFFFFFFFull},
      {"LongBool false", true, false, 0xAAAAAAAA00000000ull},
  };
  for (const jump_case& c : cases) {
    ttestcgsession session;
    tdef* def = c.longbool_destination ? longbool : boolean;
    fill(0x200, 0xAAAAAAAAAAAAAAAAull);
    // The node compares with 5, so 5 takes the jump to the true label and 6 falls through to the
    // false one.
    const TRegister r = loaded_register(session, c.condition ? 5 : 6);
    // The comparison carries the destination's type, so the conversion from jumps to a stored
    // value has to choose between 1 and all ones by that type.
    tnode* node = assignment(value(at_address(session, 0x200, def), def), new ncgldassign_compare_node(r, 5, def));
    ASSERT_FALSE(generate(session, node)) << c.name;
    EXPECT_EQ(run(session).load(0x200, 8), c.expected) << c.name << "\n" << list_text(session.list);
  }
}

// ---------------------------------------------------------------------------
// Short strings

TEST_F(NcgLdAssignTest, ACharacterConstantIntoAShortStringIsOneSixteenBitStoreInEitherByteOrder) {
  for (bool big : {false, true}) {
    // Set before the session and the code: the combined constant depends on the byte order in
    // force at generation.
    set_byte_order(big);
    ttestcgsession session;
    fill(0x200, 0xAAAAAAAAAAAAAAAAull);
    // Taken after nothing but the session's own set-up, so the difference counts exactly what the
    // assignment and its operands add.
    const int stores_before = count_stores(session.list, 0);
    // Offset 1 puts the string at 0x201, an odd address, and still a single store is expected.
    tnode* node = assignment(value(at_address(session, 0x200, string10, 8, 1), string10), constant('Q', char_type));
    ASSERT_FALSE(generate(session, node));
    EXPECT_EQ(count_stores(session.list, 0) - stores_before, 1) << list_text(session.list);
    // The list holds one 2-byte store, and the check above allowed one new store of any width, so
    // length and character are written together.
    EXPECT_EQ(count_stores(session.list, 2), 1) << list_text(session.list);
    // The machine has to use the byte order the code was generated for, or the two bytes would
    // change places.
    testing_cpu::ttestmachine machine = run(session, big);
    // The length must come first in memory either way: with 'Q' = 0x51 the stored value is 0x5101
    // on little-endian and 0x0151 on big-endian.
    EXPECT_EQ(machine.load(0x201, 1), 1u) << (big ? "big-endian" : "little-endian");
    EXPECT_EQ(machine.load(0x202, 1), static_cast<std::uint64_t>('Q')) << (big ? "big-endian" : "little-endian");
    EXPECT_EQ(machine.load(0x203, 1), 0xAAu);
  }
}

TEST_F(NcgLdAssignTest, OtherCharactersAndTheEmptyStringWriteLengthAndText) {
  enum kind { char_in_register, char_in_memory, empty_string };
  struct string_case {
    const char* name;
    kind source;
    std::uint64_t expected_first_two;  // length byte, then the character
  };
  // Read as a little-endian 16-bit value, the length is the low byte: 0x5A01 is length 1 followed
  // by 0x5A. The empty string writes length 0 and leaves the text byte at 0xAA.
  const string_case cases[] = {
      {"character in a register", char_in_register, 0x5A01},
      {"character in memory", char_in_memory, 0x5A01},
      {"empty string", empty_string, 0xAA00},
  };
  for (const string_case& c : cases) {
    ttestcgsession session;
    fill(0x200, 0xAAAAAAAAAAAAAAAAull);
    fill(0x100, 0x5A);
    tnode* right = nullptr;
    switch (c.source) {
      case char_in_register:
        // The register holds more than the character: only its low byte counts.
        right = value(in_register(loaded_register(session, 0x75A), char_type), char_type);
        break;
      case char_in_memory: right = value(at_address(session, 0x100, char_type), char_type); break;
      case empty_string: right = new ncgldassign_empty_string_node(string10); break;
    }
    tnode* node = assignment(value(at_address(session, 0x200, string10), string10), right);
    ASSERT_FALSE(generate(session, node)) << c.name;
    EXPECT_EQ(run(session).load(0x200, 2), c.expected_first_two) << c.name << "\n" << list_text(session.list);
  }
}

TEST_F(NcgLdAssignTest, ShortStringValuesTheFirstPassShouldHaveRewrittenAreInternalErrors) {
  struct error_case {
    const char* name;
    tnodetype right_kind;
    tdef* type;
    TCGLoc right_location;
    bool done_in_right;
    std::int32_t expected;  // 0: none
  };
  // A string result is accepted from a call only when the call has already written it to the
  // destination. Other strings, integers, and characters held in flags have no direct code here
  // and end in the numbered error.
  const error_case cases[] = {
      {"a call's string not written by the call", calln, string10, LOC_REFERENCE, false, 2015042201},
      {"a call's string written by the call", calln, string10, LOC_REFERENCE, true, 0},
      {"a string variable", loadn, string10, LOC_REFERENCE, false, 2002042410},
      {"an integer", loadn, s32, LOC_REFERENCE, false, 2002042410},
      {"a character as flags", loadn, char_type, LOC_FLAGS, false, 200205111},
  };
  for (const error_case& c : cases) {
    ttestcgsession session;
    tdef* def = c.type;
    tlocation source;
    if (c.right_location == LOC_FLAGS)
      clear_location(source, LOC_FLAGS, OS_8);
    else
      source = at_address(session, 0x100, def);
    tnode* right = value(source, def);
    // Changes only the kind the assignment looks at; the object is still a value node and
    // generates its preset location.
    right->nodetype = c.right_kind;
    tnode* node = assignment(value(at_address(session, 0x200, string10), string10), right);
    if (c.done_in_right) node->flags.include(nf_assign_done_in_right);
    // Counted after both operands are placed, so their base loads do not hide what the assignment
    // emits.
    const int instructions_before = count_instructions(session.list);
    EXPECT_EQ(error_of([&] { generate(session, node); }), c.expected) << c.name;
    // When the call has written the string itself, the assignment must add nothing.
    if (c.expected == 0) {
      EXPECT_EQ(count_instructions(session.list), instructions_before) << c.name;
    }
  }
}

// ---------------------------------------------------------------------------
// The block copy

TEST_F(NcgLdAssignTest, TheAlignedBlockCopyNeedsBothOffsetsTheTypeAndTheReferencesAligned) {
  trecorddef* rec3 = record_of("REC3", {u8, u8, u8});
  trecorddef* rec8 = record_of("REC8", {u64});
  trecorddef* rec16 = record_of("REC16", {u64, u64});
  trecorddef* empty = record_of("EMPTY", {});
  struct copy_case {
    const char* name;
    trecorddef* type;
    aint source_offset, destination_offset;
    std::uint8_t source_alignment, destination_alignment;
    bool aligned;
  };
  // The access size is the record's size, at most 8: offsets 0 and 8 suit an 8-byte record, offset
  // 4 does not, and 16 bytes at offsets 8 and 16 count as 8-byte accesses. Alignment 0 means
  // unknown and does not rule the aligned copy out, alignment 2 does. For the empty record offsets
  // and references all fit 8, which leaves the type to turn it down.
  const copy_case cases[] = {
      {"3-byte record between offsets 0 and 3", rec3, 0, 3, 1, 1, false},
      {"8-byte record at aligned offsets", rec8, 0, 8, 8, 8, true},
      {"8-byte record at offset 4", rec8, 0, 4, 8, 4, false},
      {"16-byte record: accesses of at most 8 bytes", rec16, 8, 16, 8, 8, true},
      {"a reference of unknown alignment", rec8, 0, 8, 0, 8, true},
      {"a reference aligned less than the copy", rec8, 0, 8, 8, 2, false},
      {"an empty record counts as 8 bytes", empty, 0, 0, 8, 8, false},
  };
  for (const copy_case& c : cases) {
    ttestcgsession session;
    auto* recorder = create<ncgldassign_copy_recorder>();
    thlcgobj* saved = current_hlcg;
    // Replaced just before generation and put back right after it.
    current_hlcg = recorder;
    tnode* node = assignment(
        value(at_address(session, 0x200, c.type, c.destination_alignment, c.destination_offset), c.type),
        value(at_address(session, 0x100, c.type, c.source_alignment, c.source_offset), c.type));
    // Kept in a variable and checked later: an ASSERT here would leave the test with the recorder
    // still installed.
    const bool failed = generate(session, node);
    current_hlcg = saved;
    EXPECT_FALSE(failed) << c.name;
    EXPECT_EQ(recorder->aligned, c.aligned ? 1 : 0) << c.name;
    EXPECT_EQ(recorder->unaligned, c.aligned ? 0 : 1) << c.name;
    // Safe to free only once current_hlcg points at the saved generator again.
    free_object(recorder);
  }
}

// ---------------------------------------------------------------------------
// Reusing the value's temporary

TEST_F(NcgLdAssignTest, TheValuesTemporaryIsTakenOverAtO2OutsideLoopsAndLabelsOnly) {
  struct reuse_case {
    const char* name;
    bool level2;
    tflowcontrol flow;
    bool address_taken;
    bool reused;
  };
  // Taking over the temporary moves the variable from that point on. In a loop, a branch or after
  // a label, other paths may still use the old slot, and a pointer taken earlier would keep
  // pointing at it, so these cases must copy.
  const reuse_case cases[] = {
      {"-O2 in straight code", true, {}, false, true},
      {"without -O2", false, {}, false, false},
      {"inside a loop or if", true, tflowcontrol{fc_inflowcontrol}, false, false},
      {"after a label", true, tflowcontrol{fc_gotolabel}, false, false},
      {"a variable whose address is taken", true, {}, true, false},
  };
  for (const reuse_case& c : cases) {
    ttestcgsession session;
    current_settings.optimizer_switches = c.level2 ? toptimizerswitches{cs_opt_level2} : toptimizerswitches();
    auto* var = create<tlocalvarsym>(shortstring("X"), vs_value, s64, tvaroptions{});
    var->addr_taken = c.address_taken;
    treference home;
    // The variable's own slot is persistent, so it does not go away with the temporaries of an
    // expression.
    current_tg->allocate_temp(&session.list, 8, 8, tt_persistent, home);
    var->local_loc = in_memory(home, s64);
    treference value_temp;
    current_tg->allocate_temp(&session.list, 8, 8, tt_normal, value_temp);
    // The value is in its temporary before the assignment; 77 must be found in the variable
    // afterwards, whether it was copied or the slot changed hands.
    session.cg->store_register_to_reference(&session.list, OS_64, OS_64, loaded_register(session, 77), value_temp);

    // Set for this one generation and cleared straight after, so that the next case does not
    // inherit it.
    active_flow_control = c.flow;
    tnode* node = assignment(new ncgldassign_load_node(var), value(in_memory(value_temp, s64), s64));
    const int instructions_before = count_instructions(session.list);
    EXPECT_FALSE(generate(session, node)) << c.name;
    active_flow_control = tflowcontrol();

    EXPECT_EQ(same_reference(var->local_loc.reference, value_temp), c.reused) << c.name;
    // Taking over the slot emits no instruction at all; copying must emit at least one.
    EXPECT_EQ(count_instructions(session.list) == instructions_before, c.reused)
        << c.name << "\n" << list_text(session.list);
    // The variable keeps its slot whichever it is; the value's own one is
    // free unless the variable took it over.
    EXPECT_FALSE(ncgldassign_slot_is_free(var->local_loc.reference.temp_position)) << c.name;
    // After a copy the value's slot is given back. After a takeover it is the variable's home, and
    // freeing it would let a later temporary overwrite the variable.
    EXPECT_EQ(ncgldassign_slot_is_free(value_temp.temp_position), !c.reused) << c.name;
    // The address is taken from the variable's present location, so the same check serves both
    // outcomes.
    EXPECT_EQ(run(session).load(frame_address_of(var->local_loc.reference), 8), 77u) << c.name;
    free_object(var);
  }
}

TEST_F(NcgLdAssignTest, ANormalTempThatTakesOverTheValuesTemporaryKeepsIt) {
  current_settings.optimizer_switches = toptimizerswitches{cs_opt_level2};
  ttestcgsession session;
  // Lives on the stack and never generates code itself; it is here for the record it shares with
  // the reference node.
  tcgtempcreatenode creation(s64, 8, tt_normal, false);
  ttempinfo* info = creation.tempinfo;
  treference own;
  current_tg->allocate_temp(&session.list, 8, 8, tt_normal, own);
  info->location = in_memory(own, s64);
  // Location and validity are set by hand, standing in for what generating the creation node would
  // have done.
  include_temp_info_flag(&creation, ti_valid);
  treference value_temp;
  current_tg->allocate_temp(&session.list, 8, 8, tt_normal, value_temp);

  tnode* reference = new tcgtemprefnode(&creation);
  reference->resultdef = s64;
  tnode* node = assignment(reference, value(in_memory(value_temp, s64), s64));
  EXPECT_FALSE(generate(session, node));
  EXPECT_TRUE(same_reference(info->location.reference, value_temp));
  // The slot the temp had before is given back, as nothing refers to it any longer.
  EXPECT_TRUE(ncgldassign_slot_is_free(own.temp_position));
  // Both slots are normal temporaries, so the assignment must not release the value's slot as it
  // does after a copy: the temp now lives there.
  EXPECT_FALSE(ncgldassign_slot_is_free(value_temp.temp_position));
  delete info->tempinitcode;
  delete info;
  // The record has just been deleted by hand, so the node's destructor must not find it when the
  // test ends.
  creation.tempinfo = nullptr;
}

TEST_F(NcgLdAssignTest, MovingAVariableNeedsAWholeTemporaryInMemory) {
  ttestcgsession session;
  auto* var = create<tlocalvarsym>(shortstring("X"), vs_value, s64, tvaroptions{});
  ncgldassign_load_node load(var);
  treference target;
  current_tg->allocate_temp(&session.list, 8, 8, tt_normal, target);
  // Set directly because this test calls the move itself and does not go through generate.
  current_asmdata->current_list = &session.list;

  // A variable in a register has no slot that could be exchanged for another.
  clear_location(load.location, LOC_REGISTER, OS_64);
  EXPECT_EQ(error_of([&] { move_variable_to_reference(&load, target); }), 2007020812);
  treference part;
  current_tg->allocate_temp(&session.list, 16, 8, tt_persistent, part);
  // The variable is now the second half of a 16-byte slot. Such a part cannot be exchanged on its
  // own, since the slot also holds the first 8 bytes.
  part.offset += 8;
  load.location = in_memory(part, s64);
  EXPECT_EQ(error_of([&] { move_variable_to_reference(&load, target); }), 2007020813);
  free_object(var);
}

// ---------------------------------------------------------------------------
// Array constructors

TEST_F(NcgLdAssignTest, AnArrayConstructorStoresItsElementsInOneTemporary) {
  ttestcgsession session;
  tnode* array = constructor({constant(10, s32), constant(-20, s32), constant(30, s32)}, array_of(s32, 3), false);
  ASSERT_FALSE(generate(session, array));
  // A constant reference: the array can be read from its temporary but is not a place to assign
  // to.
  ASSERT_EQ(array->location.kind, LOC_CREFERENCE);
  // Three elements of 4 bytes, with no tags and no padding.
  EXPECT_EQ(current_tg->temp_size(array->location.reference), 12);
  testing_cpu::ttestmachine machine = run(session);
  const std::uint64_t base = frame_address_of(array->location.reference);
  EXPECT_EQ(machine.load(base, 4), 10u);
  // The load returns the 4 bytes without sign extension, so -20 is compared as 0xFFFFFFEC.
  EXPECT_EQ(machine.load(base + 4, 4), static_cast<std::uint32_t>(-20));
  EXPECT_EQ(machine.load(base + 8, 4), 30u) << list_text(session.list);
}

TEST_F(NcgLdAssignTest, AnArrayOfConstTagsAnIntegerACharAPointerAndAShortString) {
  ttestcgsession session;
  // There is no field of its own for a character; it is expected as a 4-byte number next to its
  // own tag.
  trecorddef* varrec =
      vararg_record({{"VINTEGER", s32}, {"VPOINTER", void_pointer_type}, {"VSTRING", void_pointer_type}});
  tnode* pointer = value(in_register(loaded_register(session, 0x1234), void_pointer_type), void_pointer_type);
  // Nothing is filled in at 0x300, because a short string is passed by its address and its text is
  // not read.
  tnode* text = value(at_address(session, 0x300, string10), string10);
  tnode* array =
      constructor({constant(-42, s32), constant('A', char_type), pointer, text}, array_of(varrec, 4), true);
  ASSERT_FALSE(generate(session, array));
  testing_cpu::ttestmachine machine = run(session);
  const std::uint64_t base = frame_address_of(array->location.reference);
  struct element_case {
    std::uint64_t tag, value;
    int value_bytes;
  };
  // In order: the integer with tag 0, the character with tag 2, the pointer with tag 5 and the
  // short string with tag 4. The last two are full 8-byte addresses, the first two are 4 bytes
  // wide.
  const element_case expected[] = {
      {0, static_cast<std::uint32_t>(-42), 4}, {2, 'A', 4}, {5, 0x1234, 8}, {4, 0x300, 8}};
  for (std::size_t i = 0; i < 4; ++i) {
    // Each element takes 16 bytes: the tag is at its start, the value 8 bytes further on.
    EXPECT_EQ(machine.load(base + 16 * i, 4), expected[i].tag) << "element " << i;
    EXPECT_EQ(machine.load(base + 16 * i + 8, expected[i].value_bytes), expected[i].value)
        << "element " << i << "\n" << list_text(session.list);
  }
}

TEST_F(NcgLdAssignTest, ArrayConstructorsTheFirstPassShouldHaveRejectedAreInternalErrors) {
  struct error_case {
    const char* name;
    bool bitpacked;
    bool record_element;  // an element kind without a tag
    bool pointer_field;   // the element record has the pointer field
    std::int32_t expected;
  };
  // Each case departs from a valid constructor in one point only, so the error number can be
  // traced to that point.
  const error_case cases[] = {
      {"a bit-packed array", true, false, true, 200608042},
      {"an element kind without a tag", false, true, true, 14357},
      {"a tag whose field the record lacks", false, false, false, 2015102901},
  };
  for (const error_case& c : cases) {
    // A pointer element needs the pointer field. A record with just the integer field has a valid
    // tag for it but nowhere to put the value.
    ttestcgsession session;
    trecorddef* varrec = c.pointer_field ? vararg_record({{"VPOINTER", void_pointer_type}})
                                         : vararg_record({{"VINTEGER", s32}});
    tdef* element_def = c.record_element ? static_cast<tdef*>(record_of("R", {u64})) : void_pointer_type;
    tnode* element = value(at_address(session, 0x100, element_def), element_def);
    tarraydef* def = array_of(varrec, 1);
    if (c.bitpacked) def->array_options.include(ado_IsBitPacked);
    tnode* array = constructor({element}, def, true);
    EXPECT_EQ(error_of([&] { generate(session, array); }), c.expected) << c.name;
  }
}

// ---------------------------------------------------------------------------
// On AArch64, run

#if defined(QXC_CPU_AARCH64)

// A comparison of two registers that leaves "less than" in the flags.
class ncgldassign_a64_less_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncgldassign_a64_less_node, tcgnothingnode)

  ncgldassign_a64_less_node(TRegister a, TRegister b, tdef* boolean) : a(a), b(b) {
    resultdef = boolean;
    expectloc = LOC_FLAGS;
  }
  explicit ncgldassign_a64_less_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  void generate_code() override {
    // The flags last only until another instruction changes them, so the comparison is emitted as
    // the node's last instruction and the consumer has to use the result next.
    current_asmdata->current_list->append_item(taicpu::create_reg_reg(A_CMP, a, b));
    clear_location(location, LOC_FLAGS, OS_NO);
    // The signed "less than", matching the signed 64-bit parameters of the routines built below.
    location.resflags = F_LT;
  }

  TRegister a = 0;
  TRegister b = 0;
};

// Here code goes into real routines that are assembled and, in the first test, called from C. A
// routine builder is made for a declared routine, the trees are generated into its body, and
// finish closes it.
class NcgLdAssignAArch64 : public testing_a64run::AArch64RunFixture {
 protected:
  void SetUp() override {
    AArch64RunFixture::SetUp();
    boolean = own(create<torddef>(pasbool8, ordinal_value(0), ordinal_value(1), false));
    longbool = own(create<torddef>(bool32bit, ordinal_value(INT32_MIN), ordinal_value(INT32_MAX), false));
    string10 = own(tstringdef::construct_short(10, false));
  }
  void TearDown() override {
    // Freed in reverse order of creation, so that a definition goes before those it may have been
    // built from.
    for (auto it = defs.rbegin(); it != defs.rend(); ++it) free_object(*it);
    AArch64RunFixture::TearDown();
  }
  // Hands the definition to the fixture, which frees it in TearDown, and returns it with its own
  // type for use in an initialiser.
  template <typename T>
  T* own(T* def) {
    defs.push_back(def);
    return def;
  }

  // Generates the node into the routine's body and frees it.
  static void generate_into(testing_a64run::ta64routinebuilder& routine, tnode* node) {
    // The previous list is put back at the end, so building one routine leaves no trace for the
    // next.
    TAsmList* saved = current_asmdata->current_list;
    current_asmdata->current_list = &routine.body;
    code_generation_failed = false;
    generate_node_code(node);
    EXPECT_FALSE(code_generation_failed);
    current_asmdata->current_list = saved;
    // The node's location goes with it, so this suits trees whose result is already stored
    // somewhere; the array constructor below needs its location afterwards and is generated by
    // hand.
    delete node;
  }
  static tnode* value(const tlocation& loc, tdef* def) { return new ncgldassign_value_node(loc, def); }
  static tnode* constant(std::int64_t v, tdef* def) {
    tnode* node = new tcgordconstnode(ordinal_value(v), def, false);
    node->resultdef = def;
    return node;
  }
  static tlocation in_register(TRegister r, tdef* def) {
    tlocation loc;
    clear_location(loc, LOC_REGISTER, tcgsize_of_type(def));
    loc.register_ = r;
    return loc;
  }
  // The memory a pointer register points at, plus the offset.
  static tlocation pointed_at(TRegister base, tdef* def, aint offset, std::uint8_t alignment) {
    tlocation loc;
    clear_reference_location(loc, LOC_REFERENCE, tcgsize_of_type(def), alignment, tvolatilityset());
    // Carries no temp position, so the assignment treats it as memory that is not the frame's and
    // has no slot to take over or release.
    make_base_reference(loc.reference, base, static_cast<std::int32_t>(offset), no_temp_position, alignment,
                        tvolatilityset());
    return loc;
  }
  // Shared by the test that runs the routine and the one that reads its machine code, so both look
  // at the same instructions.
  tprocdef* declare_char_into_string() {
    tprocdef* def = declare_routine("qx_char_into_string", void_type, {{"s", void_pointer_type}});
    testing_a64run::ta64routinebuilder routine(def);
    const TRegister s = routine.parameter_value(0);
    // Alignment 1, since a short string passed by pointer may start at any address.
    generate_into(routine, new tcgassignmentnode(value(pointed_at(s, string10, 0, 1), string10),
                                                 constant('Q', char_type)));
    routine.finish();
    return def;
  }

  std::vector<tdef*> defs;
  tdef* boolean = nullptr;
  tdef* longbool = nullptr;
  tdef* string10 = nullptr;
};

TEST_F(NcgLdAssignAArch64, AssignmentsAndAnArrayOfConstAgreeWithC) {
  // qx_less_boolean, qx_less_longbool: a < b as the result.
  for (auto [name, type] :
       {std::pair<const char*, tdef*>{"qx_less_boolean", boolean}, {"qx_less_longbool", longbool}}) {
    testing_a64run::ta64routinebuilder routine(
        declare_routine(name, type, {{"a", int64_type}, {"b", int64_type}}));
    const TRegister a = routine.parameter_value(0);
    const TRegister b = routine.parameter_value(1);
    // Chosen by the result type, so that the register is wide enough for the four bytes of the
    // LongBool.
    const TRegister r = current_hlcg->new_register_matching_def(&routine.body, type);
    generate_into(routine, new tcgassignmentnode(value(in_register(r, type), type),
                                                 new ncgldassign_a64_less_node(a, b, type)));
    routine.return_register(type, r);
    routine.finish();
  }
  // qx_less_into: a < b into a Boolean and a LongBool in memory.
  {
    testing_a64run::ta64routinebuilder routine(declare_routine(
        "qx_less_into", void_type,
        {{"a", int64_type}, {"b", int64_type}, {"boolean", void_pointer_type}, {"longbool", void_pointer_type}}));
    const TRegister a = routine.parameter_value(0);
    const TRegister b = routine.parameter_value(1);
    const TRegister to_boolean = routine.parameter_value(2);
    const TRegister to_longbool = routine.parameter_value(3);
    generate_into(routine, new tcgassignmentnode(value(pointed_at(to_boolean, boolean, 0, 1), boolean),
                                                 new ncgldassign_a64_less_node(a, b, boolean)));
    // The comparison is generated a second time because the flags of the first need not survive
    // the store in between.
    generate_into(routine, new tcgassignmentnode(value(pointed_at(to_longbool, longbool, 0, 4), longbool),
                                                 new ncgldassign_a64_less_node(a, b, longbool)));
    routine.finish();
  }
  declare_char_into_string();
  // qx_copy3: the 3 bytes at src into dst + 3.
  {
    trecorddef* rec3 = record_of("REC3", {byte_type, byte_type, byte_type});
    testing_a64run::ta64routinebuilder routine(
        declare_routine("qx_copy3", void_type, {{"src", void_pointer_type}, {"dst", void_pointer_type}}));
    const TRegister src = routine.parameter_value(0);
    const TRegister dst = routine.parameter_value(1);
    // Offset 3 and alignment 1: the copy may neither assume an aligned address nor write more than
    // 3 bytes.
    generate_into(routine, new tcgassignmentnode(value(pointed_at(dst, rec3, 3, 1), rec3),
                                                 value(pointed_at(src, rec3, 0, 1), rec3)));
    routine.finish();
  }
  // qx_single_to_double, qx_double_to_single: a float in memory into one of
  // the other size.
  using float_copy = std::tuple<const char*, tdef*, tdef*>;
  for (auto [name, from, to] : {float_copy{"qx_single_to_double", s32real_type, s64real_type},
                                float_copy{"qx_double_to_single", s64real_type, s32real_type}}) {
    testing_a64run::ta64routinebuilder routine(
        declare_routine(name, void_type, {{"src", void_pointer_type}, {"dst", void_pointer_type}}));
    const TRegister src = routine.parameter_value(0);
    const TRegister dst = routine.parameter_value(1);
    // The two types differ in size, so a plain copy of the bytes would be wrong and the value has
    // to be converted on the way. Alignment 4 is claimed for the double as well.
    generate_into(routine, new tcgassignmentnode(value(pointed_at(dst, to, 0, 4), to),
                                                 value(pointed_at(src, from, 0, 4), from)));
    routine.finish();
  }
  // qx_varargs: [-42, 'A', out, the short string at out + 64] copied to out.
  {
    trecorddef* varrec = ncgldassign_vararg_record(
        {{"VINTEGER", longint_type}, {"VPOINTER", void_pointer_type}, {"VSTRING", void_pointer_type}}, longint_type);
    tarraydef* array_def = tarraydef::shared_array_of(varrec, 4);
    testing_a64run::ta64routinebuilder routine(declare_routine("qx_varargs", void_type, {{"out", void_pointer_type}}));
    const TRegister out = routine.parameter_value(0);
    tnode* elements = nullptr;
    // The third element is the pointer out itself and the fourth is passed by address, out + 64,
    // so the C side can compute both expected values.
    const std::vector<tnode*> values = {constant(-42, longint_type), constant('A', char_type),
                                        value(in_register(out, void_pointer_type), void_pointer_type),
                                        value(pointed_at(out, string10, 64, 1), string10)};
    // Linked from the last value to the first, as each node needs its successor.
    for (auto it = values.rbegin(); it != values.rend(); ++it) elements = new tcgarrayconstructornode(*it, elements);
    elements->resultdef = array_def;
    elements->flags.include(nf_forcevaria);
    TAsmList* saved = current_asmdata->current_list;
    current_asmdata->current_list = &routine.body;
    code_generation_failed = false;
    generate_node_code(elements);
    EXPECT_FALSE(code_generation_failed);
    // The array lies in the routine's own frame and has to be copied out before the routine
    // returns. Four elements of 16 bytes fill out up to byte 63, which is why the short string
    // sits at offset 64.
    current_hlcg->copy_block(&routine.body, array_def, elements->location.reference,
                             pointed_at(out, array_def, 0, 8).reference);
    current_asmdata->current_list = saved;
    // Deleted only after the copy, which still reads the node's location.
    delete elements;
    routine.finish();
  }
  // The harness calls the routines by the names declared above, so a renamed routine has to be
  // renamed in the C source too.
  EXPECT_EQ(run_with_harness({"assignments.c"}), 0);
}

// The length byte and the character are one 16-bit value; the back end
// writes a store of alignment 1 byte by byte.
TEST_F(NcgLdAssignAArch64, ACharacterConstantIntoAShortStringIsOneSixteenBitValue) {
  declare_char_into_string();
  // Assembling is enough here; nothing is run, since the check is on the constants in the code.
  ASSERT_TRUE(assemble_routines());
  const std::string code = disassembly();
  // Length 1 in the low byte and 'Q' = 0x51 in the high byte make 0x5101 on this little-endian
  // target.
  EXPECT_NE(code.find("#0x5101\n"), std::string::npos) << code;
  // A separate constant 1 would mean that the length is written on its own. The line end in the
  // pattern keeps longer constants that begin with the same digits from matching.
  EXPECT_EQ(code.find("#0x1\n"), std::string::npos) << code;
}

#endif

}  // namespace
}  // namespace qxc
