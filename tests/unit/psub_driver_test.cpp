// The routine-body driver: which routines reach code generation and in
// which order, and that no code generator, temporary generator or current
// routine outlives a body, also when the body has errors or code
// generation aborts; the trees of a routine and its nested routines are
// freed once they are compiled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/hlcgobj.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "codegen/tgobj.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "nodes/nbas.h"
#include "nodes/nutils.h"
#include "parser/psub.h"
#include "routine_fixture.h"
#include "symbols/symdef.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/aasmcpu_spill.h"
#include "cpu/aarch64/cpupi.h"
#include "cpu/aarch64/hlcgcpu.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgutil.h"
#endif

namespace qxc::testing_routines {
namespace {

// ---------------------------------------------------------------------------
// Trees are freed after compilation (no code generation involved).

class PsubDriverTrees : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_asmdata_ = current_asmdata;
    current_asmdata = TAsmData_record.create(&name_);
  }
  void TearDown() override {
    compiler_status.error_count = 0;
    current_procinfo = nullptr;
    free_object(current_asmdata);
    current_asmdata = saved_asmdata_;
  }

 private:
  const shortstring name_{"trees"};
  TAsmData* saved_asmdata_ = nullptr;
};

TEST_F(PsubDriverTrees, CompilingARoutineFreesItsTreeAndThoseOfItsNestedRoutines) {
  auto* parent = create<tcgprocinfo>(nullptr);
  auto* nested = create<tcgprocinfo>(nullptr);
  auto* inner = create<tcgprocinfo>(nullptr);
  parent->add_nested_routine(nested);
  nested->add_nested_routine(inner);
  for (tcgprocinfo* info : {parent, nested, inner}) info->code_tree = blocknode_class->create_block(nullptr);
  // An error counted earlier keeps the passes from running: only the trees go.
  compiler_status.error_count = 1;
  compile_routine_tree(parent);
  EXPECT_EQ(parent->code_tree, nullptr);
  EXPECT_EQ(nested->code_tree, nullptr);
  EXPECT_EQ(inner->code_tree, nullptr);
  EXPECT_EQ(current_procinfo, nullptr);
  parent->free_routine_tree();
}

#if defined(QXC_CPU_AARCH64)

// ---------------------------------------------------------------------------
// Whole programs through the AArch64 code generator.

// The routines in the order they reached code generation, with what the
// parent's tree looked like at that moment.
struct psubdrv_generation_record {
  std::string routine;
  bool parent_tree_present;
};
std::vector<psubdrv_generation_record> psubdrv_generated;
// The routine whose code generation aborts in the middle (empty: none).
std::string psubdrv_abort_in;

void psubdrv_recording_maker() {
  tprocinfo* info = current_procinfo;
  const bool parent_tree = info->parent != nullptr && static_cast<tcgprocinfo*>(info->parent)->code_tree != nullptr;
  tprocdef* def = info->procdef;
  psubdrv_generated.push_back(
      {def->routine_kind == potype_proginit ? "(main)" : def->describe_routine_short(false).str(), parent_tree});
  make_code_generators();
}

// Aborts late in code generation, after the code generators, the temporary
// generator and the register allocation have been set up and used.
class psubdrv_aborting_procinfo : public tcpuprocinfo {
  QXC_CLASS(psubdrv_aborting_procinfo, tcpuprocinfo)

  explicit psubdrv_aborting_procinfo(tprocinfo* parent_info) : tcpuprocinfo(parent_info) {}

  void post_process_code() override {
    if (!psubdrv_abort_in.empty() && procdef->describe_routine_short(false).str() == psubdrv_abort_in)
      throw ECompilerAbort();
  }
};

tprocinfo* psubdrv_create_aborting(tprocinfo* parent) { return create<psubdrv_aborting_procinfo>(parent); }
const tprocinfo_class psubdrv_aborting_record = {psubdrv_aborting_procinfo::static_class(),
                                                 &psubdrv_create_aborting};

class PsubDriver : public RoutineFixture {
 protected:
  void SetUp() override {
    RoutineFixture::SetUp();
    saved_procinfo_class_ = procinfo_class;
    procinfo_class = &psubdrv_aborting_record;
    saved_maker_ = code_generator_maker;
    code_generator_maker = &psubdrv_recording_maker;
    saved_node_classes_ = {nothingnode_class, asmnode_class, statementnode_class, blocknode_class};
    saved_temp_classes_ = {tempcreatenode_class, temprefnode_class, tempdeletenode_class};
    saved_spill_class_ = spill_instruction_class;
    ncgbas_initialisation();
    ncgutil_initialisation();
    aasmcpu_spill_initialisation();
    psubdrv_generated.clear();
    psubdrv_abort_in.clear();
  }

  void TearDown() override {
    code_generator_maker = saved_maker_;
    procinfo_class = saved_procinfo_class_;
    spill_instruction_class = saved_spill_class_;
    nothingnode_class = static_cast<const tnothingnode_class*>(saved_node_classes_[0]);
    asmnode_class = static_cast<const tasmnode_class*>(saved_node_classes_[1]);
    statementnode_class = static_cast<const tstatementnode_class*>(saved_node_classes_[2]);
    blocknode_class = static_cast<const tblocknode_class*>(saved_node_classes_[3]);
    tempcreatenode_class = static_cast<const ttempcreatenode_class*>(saved_temp_classes_[0]);
    temprefnode_class = static_cast<const ttemprefnode_class*>(saved_temp_classes_[1]);
    tempdeletenode_class = static_cast<const ttempdeletenode_class*>(saved_temp_classes_[2]);
    RoutineFixture::TearDown();
  }

  static std::string generated_routines() {
    std::string out;
    for (const auto& record : psubdrv_generated) out += record.routine + "\n";
    return out;
  }

  // Nothing of a routine's code generation is left behind.
  static void expect_nothing_left_behind() {
    EXPECT_EQ(current_cg, nullptr);
    EXPECT_EQ(current_hlcg, nullptr);
    EXPECT_EQ(current_tg, nullptr);
    EXPECT_EQ(current_procinfo, nullptr);
  }

 private:
  const tprocinfo_class* saved_procinfo_class_ = nullptr;
  tcodegeneratormaker saved_maker_ = nullptr;
  std::vector<const void*> saved_node_classes_;
  std::vector<const void*> saved_temp_classes_;
  const tspill_instruction_class* saved_spill_class_ = nullptr;
};

constexpr const char* psubdrv_nested_program =
    "program p;\n"
    "procedure q(a, b: longint);\n"
    "var c: longint;\n"
    "  procedure r; begin end;\n"
    "begin end;\n"
    "begin end.\n";

TEST_F(PsubDriver, RoutinesAreGeneratedParentFirstWithTheMainRoutineLast) {
  compile_program(psubdrv_nested_program);
  // Only the output stage of the fixture's target stops it (08001).
  EXPECT_TRUE(message_numbers().empty()) << shown_texts();
  EXPECT_EQ(generated_routines(), "q(LongInt;LongInt);\nr is nested;\n(main)\n") << shown_texts();
  ASSERT_EQ(psubdrv_generated.size(), 3u);
  // r follows its parent's code generation, whose tree is still there.
  EXPECT_TRUE(psubdrv_generated[1].parent_tree_present);
  expect_nothing_left_behind();
}

TEST_F(PsubDriver, ABodyWithAnErrorGeneratesNoCodeAndLeavesNothingBehind) {
  compile_program(
      "program p;\n"
      "procedure q;\n"
      "begin undefined_name end;\n"
      "begin end.\n");
  EXPECT_GT(compiler_status.error_count, 0);
  EXPECT_EQ(generated_routines(), "");
  expect_nothing_left_behind();
}

TEST_F(PsubDriver, AnAbortDuringCodeGenerationStillCleansUp) {
  psubdrv_abort_in = "r is nested;";
  compile_program(psubdrv_nested_program);
  // q was generated, r aborted in the middle; the main routine never came.
  EXPECT_EQ(generated_routines(), "q(LongInt;LongInt);\nr is nested;\n") << shown_texts();
  expect_nothing_left_behind();
}


// With automatic inlining switched on, a routine of up to 10 nodes is made
// inline (06055); one node more, constructors, virtual methods and safecall
// routines are not.
TEST_F(PsubDriver, SmallRoutinesAreInlinedAutomatically) {
  compile_program(
      "program p;\n{$mode objkzr}{$optimization autoinline}{$inline on}\n"
      "type TObj = object constructor Init; procedure V; virtual; end;\n"
      "var x: LongInt; b: Byte;\n"
      // The block, then 4 nodes for `x := 1` and 5 for `x := b` (with the
      // widening conversion).
      "procedure ten; begin x := 1; x := b end;\n"
      "procedure eleven; begin x := b; x := b end;\n"
      "procedure sc; safecall; begin x := 1 end;\n"
      "constructor TObj.Init; begin x := 1 end;\n"
      "procedure TObj.V; begin x := 1 end;\n"
      "begin end.\n");
  std::vector<std::string> inlined;
  for (const auto& m : shown_messages)
    if (m.number == 6055) inlined.push_back(m.text);
  EXPECT_EQ(inlined, std::vector<std::string>{"Auto inlining: ten;"}) << shown_texts();
  ASSERT_NE(program_routine("ten"), nullptr);
  EXPECT_TRUE(program_routine("ten")->routine_options.contains(po_inline));
  ASSERT_TRUE(program_routine("ten")->has_inline_body());
  EXPECT_EQ(count_nodes(static_cast<tnode*>(program_routine("ten")->inline_body->inline_code)), 10);
  for (const char* name : {"eleven", "sc"}) {
    ASSERT_NE(program_routine(name), nullptr) << name;
    EXPECT_FALSE(program_routine(name)->routine_options.contains(po_inline)) << name;
  }
  for (const char* name : {"Init", "V"}) {
    ASSERT_NE(method("TObj", name), nullptr) << name;
    EXPECT_FALSE(method("TObj", name)->routine_options.contains(po_inline)) << name;
  }
}

#endif  // QXC_CPU_AARCH64

}  // namespace
}  // namespace qxc::testing_routines
