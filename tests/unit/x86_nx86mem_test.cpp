// Tests of the x86 call, load, dereference and index nodes: x87 results
// kept on the stack and popped when unused, the caller's clean-up after a
// call, thread variables in the gs segment, segments of typed pointers,
// and the scaled index of the x86 reference with what a reference that has
// its index already needs first.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>
#include <regex>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "cpu/x86/cgcpu.h"
#include "cpu/x86/cpupara.h"
#include "cpu/x86/cpupi.h"
#include "cpu/x86/n386cal.h"
#include "cpu/x86/n386mem.h"
#include "cpu/x86/nx86ld.h"
#include "cpu/x86/nx86mem.h"
#include "cpu/x86/rgx86.h"
#include "cpu/x86/symx86.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "modules/memsystem.h"
#include "ncg/ncgbas.h"
#include "symbols/builtinsyms.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "targets/targetdescwindows.h"
#include "x86_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_reference;

// A value whose code is already in place.
class nx86mem_value_node : public tcgnothingnode {
  QXC_NODE_CLASS(nx86mem_value_node, tcgnothingnode)

  nx86mem_value_node(const tlocation& loc, tdef* def) : preset(loc) {
    resultdef = def;
    expectloc = loc.kind;
  }
  explicit nx86mem_value_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  // The operand emits no instructions. The parent node finds the preset location as soon as this
  // returns, so whatever the list holds afterwards was written by the node under test.
  void generate_code() override { location = preset; }

  tlocation preset;
};

// A tcg386 with its allocators writing into a list of its own; the
// settings, the target and the globals are restored afterwards.
class X86MemoryNodes : public qxc_test::X86WriterFixture {
 protected:
  // Everything global is saved before the first change, because the tests overwrite settings and
  // target freely and rely on TearDown to put these copies back. The list is connected last, so
  // nothing SetUp does reaches it through current_list.
  void SetUp() override {
    X86WriterFixture::SetUp();
    saved_settings_ = current_settings;
    saved_target_ = target_system;
    saved_procinfo_ = current_procinfo;
    saved_cg_ = current_cg;
    saved_list_ = current_asmdata->current_list;
    current_settings.module_switches.exclude(cs_create_pic);
    current_settings.optimizer_switches.exclude(cs_opt_size);
    // The choice between pop and add in the stack clean-up depends on the tuning, so it is fixed
    // here. A test that wants another processor changes optimize_cpu_type itself.
    current_settings.cpu_type = cpu_Pentium2;
    current_settings.optimize_cpu_type = cpu_Pentium2;
    saved_manager_ = paramanager;
    manager_ = create<tcpuparamanager>();
    paramanager = manager_;
    routine = create<tcpuprocinfo>(nullptr);
    routine->frame_pointer = NR_EBP;
    current_procinfo = routine;
    cg = create<tcg386>();
    current_cg = cg;
    cg->set_up_register_allocators();
    current_asmdata->current_list = &list;
  }
  // Undoes SetUp roughly backwards. The allocators have to be torn down while cg still exists, and
  // the base fixture is torn down last because its SetUp ran first.
  void TearDown() override {
    current_asmdata->current_list = saved_list_;
    cg->tear_down_register_allocators();
    free_object(cg);
    current_cg = saved_cg_;
    current_procinfo = saved_procinfo_;
    free_object(routine);
    paramanager = saved_manager_;
    free_object(manager_);
    target_system = saved_target_;
    current_settings = saved_settings_;
    X86WriterFixture::TearDown();
  }
  // Reading the list also empties it. The loops below depend on this: each case is compared with
  // its own code only, and a bare text() call throws away output so that it can't leak into the
  // next case.
  std::string text() { return lines_of_list(list); }
  // A pointer value known at compile time.
  static tlocation address(aint value) {
    tlocation loc;
    clear_location(loc, LOC_CONSTANT, OS_32);
    loc.value = value;
    return loc;
  }

  TAsmList list;
  tcpuprocinfo* routine = nullptr;
  tcg386* cg = nullptr;

 private:
  tsettings saved_settings_;
  tsysteminfo saved_target_;
  tprocinfo* saved_procinfo_ = nullptr;
  tcg* saved_cg_ = nullptr;
  TAsmList* saved_list_ = nullptr;
  tparamanager* saved_manager_ = nullptr;
  tcpuparamanager* manager_ = nullptr;
};

// The result location is filled in by hand, as no call is generated. An x87 result is already on
// the register stack when the callee returns, so taking it over changes only the allocator's depth
// count. Dropping it needs a real instruction as well as the count.
TEST_F(X86MemoryNodes, AnX87ResultStaysOnTheStackAndIsPoppedWhenUnused) {
  ti386callnode node(tnode_empty);
  TCGParaLocation* part = node.result_para_location.append_part();
  part->loc = LOC_FPUREGISTER;
  part->size = OS_F80;
  part->register_ = NR_ST;
  // A reference, not a copy: the checks below read the allocator's live count through it. The
  // allocator is created here if the generator has none yet.
  std::uint8_t& depth = cg->fpu_allocator != nullptr ? cg->fpu_allocator->stack_depth
                                                     : (cg->fpu_allocator = create<trgx86fpu>())->stack_depth;
  depth = 0;
  node.choose_result_location(s80real_type);
  EXPECT_EQ(node.location.kind, LOC_FPUREGISTER);
  EXPECT_EQ(node.location.size, OS_F80);
  EXPECT_EQ(node.location.register_, NR_ST);
  // The depth went from 0 to 1 with no code written: the callee did the push, and the generator
  // only has to know about it.
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(text(), "");
  node.drop_unused_result();
  EXPECT_EQ(depth, 0);
  // fstp of %st onto itself stores nothing new and pops, which brings the count back to 0. A
  // result left on the stack would use up one of the eight x87 registers with every call.
  EXPECT_EQ(text(), "\tfstp\t%st\n");
}

// Nothing is written for 0 bytes, and 4 bytes cost one pop. For 8 bytes the tuning decides: two
// pops on cpu_Pentium, one add on cpu_Pentium2 or when optimizing for size. The 12 byte case is an
// add.
TEST_F(X86MemoryNodes, TheCallerRemovesWhatItPushedByPopOrAdd) {
  struct cleanup_case {
    std::int64_t bytes;
    tcputype tuning;
    bool for_size;
    const char* code;
  };
  const cleanup_case cases[] = {
      {0, cpu_Pentium2, false, ""},
      {4, cpu_Pentium2, false, "\tpopl\t%r\n"},
      {12, cpu_Pentium2, false, "\taddl\t$12,%esp\n"},
      {8, cpu_Pentium2, false, "\taddl\t$8,%esp\n"},
      {8, cpu_Pentium, false, "\tpopl\t%r\n\tpopl\t%r\n"},
      {8, cpu_Pentium, true, "\taddl\t$8,%esp\n"},
  };
  for (const cleanup_case& c : cases) {
    SCOPED_TRACE(c.bytes);
    current_settings.optimize_cpu_type = c.tuning;
    // Both branches are needed because the settings outlive an iteration. Without the exclude, a
    // case after one with for_size set would still be optimized for size.
    if (c.for_size)
      current_settings.optimizer_switches.include(cs_opt_size);
    else
      current_settings.optimizer_switches.exclude(cs_opt_size);
    ti386callnode node(tnode_empty);
    node.release_parameter_stack(c.bytes);
    // The scratch registers are new virtual ones, each pop its own.
    const std::string code = text();
    std::smatch first;
    std::smatch second;
    const std::regex pop("\tpopl\t(%ireg[0-9]+d)\n");
    // The second search starts where the first match ended, so it can only find a later pop. With
    // no pop or a single one the condition fails and there is nothing to compare; only the 8 byte
    // cpu_Pentium case gets inside.
    if (std::regex_search(code, first, pop) &&
        std::regex_search(first.suffix().first, code.cend(), second, pop)) {
      EXPECT_NE(first[1].str(), second[1].str()) << code;
    }
    // The generator is shared by all cases, so the numbers of its virtual registers depend on what
    // ran before. Each name such as %ireg12d becomes %r, while %esp doesn't match the pattern and
    // stays in the text.
    const std::string names = std::regex_replace(code, std::regex("%ireg[0-9]+d"), "%r");
    EXPECT_EQ(names, c.code);
  }
}

// The segment is the only thing that changes. The reference keeps the variable's symbol, gets no
// base and needs no code, so the operand is simply the symbol relative to gs.
TEST_F(X86MemoryNodes, ThreadVariablesOfSectionTargetsAreGsRelative) {
  target_system.flags.include(tf_section_threadvars);
  target_system.system = system_i386_linux;
  auto* var = new tstaticvarsym("tv", vs_value, nullptr, tvaroptions{vo_is_thread_var});
  TAsmSymbol* symbol = current_asmdata->reference_external_symbol("U_$P$TV", AT_DATA);
  clear_reference_location(var->local_loc, LOC_REFERENCE, OS_32, 4, tvolatilityset{});
  var->local_loc.reference.symbol = symbol;
  tx86loadnode node(var, nullptr, nullptr);
  // The helper is called directly, without generate_code, so the test itself has to give the node
  // a cleared reference to fill in.
  clear_reference_location(node.location, LOC_REFERENCE, OS_32, 4, tvolatilityset{});
  node.emit_thread_variable_address(var);
  EXPECT_EQ(node.location.reference.segment, NR_GS);
  EXPECT_EQ(node.location.reference.symbol, symbol);
  EXPECT_EQ(node.location.reference.base, 0u);
  EXPECT_EQ(text(), "");
  delete var;
}

// On Win32 with thread variables in a TLS section the library finds a
// thread's copy: the address of the variable's symbol goes into the first
// parameter register of kzr_tls_add, "KZR_TLS_ADD" is called by name, and
// the address it leaves in eax is copied into the base of the location,
// which has neither a symbol nor a segment of its own.
TEST_F(X86MemoryNodes, Win32ThreadVariablesAreAddressedThroughTheLibrary) {
  // The whole description is replaced first and the flag added afterwards; in the other order the
  // assignment would wipe out the flag.
  target_system = system_i386_Win32_info;
  target_system.flags.include(tf_section_threadvars);
  // A system unit of one helper, in the default convention (eax first).
  TSymtable* saved_system = system_unit_symtable;
  TSymtablestack* saved_stack = symtable_stack;
  torddef* saved_word = size_uint_type;
  symtable_stack = create<TSymtablestack>();
  auto* system = new tstaticsymtable("SYSTEM", 1);
  system_unit_symtable = system;
  auto* word = create<torddef>(u32bit, constexprint_from_int64(0), constexprint_from_int64(0xFFFFFFFF), false);
  // The 32-bit type stands in as size_uint_type before the helper's row, which names @size_uint,
  // is entered, and it is put back only after the table is gone.
  size_uint_type = word;
  current_settings.default_calling_convention = pocall_register;
  const tsystemrow helper[] = {{"kzr_tls_add", tsystemrowkind::routine, "@size_uint", {"@size_uint"}}};
  enter_system_rows(system, helper, 1);
  tstaticvarsym* var = tstaticvarsym::construct_with_assembler_name("tv", "U_$P$TV", vs_value, word);
  var->var_options.include(vo_is_thread_var);
  tx86loadnode node(var, nullptr, nullptr);
  clear_reference_location(node.location, LOC_REFERENCE, OS_32, 4, tvolatilityset{});
  node.emit_thread_variable_address(var);
  EXPECT_EQ(node.location.reference.segment, 0u);
  EXPECT_EQ(node.location.reference.symbol, nullptr);
  // The base is a virtual register whose number isn't predictable, so it is only checked to be
  // set; the listing below shows that eax was copied into such a register.
  EXPECT_NE(node.location.reference.base, 0u);
  const std::string code = std::regex_replace(text(), std::regex("%ireg[0-9]+d"), "%r");
  EXPECT_EQ(code, "\tmovl\t$U_$P$TV,%eax\n\tcall\tKZR_TLS_ADD\n\tmovl\t%eax,%r\n");
  // The variable was built with word as its type, so it goes first and word last. The global table
  // pointer is restored before the table it pointed to is freed.
  delete var;
  system_unit_symtable = saved_system;
  free_object(system);
  free_object(symtable_stack);
  symtable_stack = saved_stack;
  size_uint_type = saved_word;
  free_object(word);
}

// Each near kind with a segment of its own passes that segment to the reference, and plain
// x86pt_near leaves it at 0. Far and huge pointers are refused, each with its own internal error.
TEST_F(X86MemoryNodes, ADereferencedPointerTakesTheSegmentOfItsKind) {
  struct kind_case {
    tx86pointertyp kind;
    TRegister segment;
  };
  const kind_case cases[] = {{x86pt_near, 0},          {x86pt_near_cs, NR_CS}, {x86pt_near_ds, NR_DS},
                             {x86pt_near_ss, NR_SS},   {x86pt_near_es, NR_ES}, {x86pt_near_fs, NR_FS},
                             {x86pt_near_gs, NR_GS}};
  // The pointers point to a pointer: the tests' types need no module.
  tx86pointerdef* pointed = tx86pointerdef::construct_with_kind(nullptr, x86pt_near, false);
  for (const kind_case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    tx86pointerdef* pointer = tx86pointerdef::construct_with_kind(pointed, c.kind, false);
    // A constant pointer needs no register: its value 0x30 becomes the offset of the reference,
    // which leaves the segment as the one thing that differs between the cases.
    tx86derefnode node(new nx86mem_value_node(address(0x30), pointer));
    // No type pass runs on this node, so its result type is set by hand to the type the pointer
    // points to.
    node.resultdef = pointed;
    node.generate_code();
    EXPECT_EQ(node.location.kind, LOC_REFERENCE);
    EXPECT_EQ(node.location.reference.offset, 0x30);
    EXPECT_EQ(node.location.reference.segment, c.segment);
    text();
    delete pointer;
  }
  struct refused_case {
    tx86pointertyp kind;
    std::int32_t code;
  };
  for (const refused_case c : {refused_case{x86pt_far, 2013050401}, refused_case{x86pt_huge, 2013050402}}) {
    tx86pointerdef* pointer = tx86pointerdef::construct_with_kind(pointed, c.kind, false);
    tx86derefnode node(new nx86mem_value_node(address(0x30), pointer));
    node.resultdef = pointed;
    EXPECT_EQ(internal_error_of([&] { node.generate_code(); }), c.code);
    // Whatever was written before the error was raised is discarded, so the next case starts with
    // an empty list.
    text();
    delete pointer;
  }
  delete pointed;
}

// An x86 address can multiply its index by 1, 2, 4 or 8 only. Element sizes 1, 4 and 8 therefore
// go straight into scale_factor and leave ecx as the index. Other sizes are multiplied beforehand
// in a new register: 16 is 2 to the power 4 and becomes a shift by 4, while 6 is no power of two
// and needs imull. The scale factor then stays 0.
TEST_F(X86MemoryNodes, AnIndexIsScaledByTheReferenceOrInANewRegister) {
  struct scale_case {
    aint element;
    std::uint8_t scale;   // of the reference afterwards
    bool own_register;    // the index went into a new register
    const char* code;     // what that took
  };
  const scale_case cases[] = {
      {1, 1, false, ""},
      {4, 4, false, ""},
      {8, 8, false, ""},
      {16, 0, true, "shll\t$4,"},
      {6, 0, true, "imull\t$6,"},
  };
  for (const scale_case& c : cases) {
    SCOPED_TRACE(c.element);
    tx86vecnode node(tnode_empty);
    clear_reference_location(node.location, LOC_REFERENCE, OS_32, 4, tvolatilityset{});
    node.location.reference.base = NR_EBX;
    node.add_register_index_to_reference(NR_ECX, longint_type, c.element);
    const treference& ref = node.location.reference;
    EXPECT_EQ(ref.base, NR_EBX);
    EXPECT_EQ(ref.scale_factor, c.scale);
    if (c.own_register) {
      // ecx belongs to the caller, so the product must not be computed in place: the value in it
      // may still be needed.
      EXPECT_NE(ref.index, NR_ECX);
    } else {
      EXPECT_EQ(ref.index, NR_ECX);
    }
    const std::string code = text();
    // Finding an empty string succeeds in any text, so for the cases without code this check
    // proves nothing. The exact comparison with an empty string below covers them.
    EXPECT_NE(code.find(c.code), std::string::npos) << code;
    if (!c.own_register) {
      EXPECT_EQ(code, "");
    }
  }
}

// One reference has room for one base and one index. If the index place is taken, the old address
// has to be reduced to a base before ecx can go in.
TEST_F(X86MemoryNodes, AReferenceWithAnIndexAlreadyIsFoldedFirst) {
  // Base and index: lea of the whole reference, the segment kept.
  {
    tx86vecnode node(tnode_empty);
    clear_reference_location(node.location, LOC_REFERENCE, OS_32, 4, tvolatilityset{});
    node.location.reference = x86_reference(NR_EBX, NR_ESI, 4, 12);
    node.location.reference.segment = NR_FS;
    node.location.reference.alignment = 4;
    // The old address, ebx + esi*4 + 12, is computed into a new base register. That uses up the
    // offset, hence 0 below, and frees the index place for ecx with scale 2.
    node.add_register_index_to_reference(NR_ECX, longint_type, 2);
    const treference& ref = node.location.reference;
    EXPECT_EQ(ref.segment, NR_FS);
    EXPECT_EQ(ref.offset, 0);
    EXPECT_EQ(ref.index, NR_ECX);
    EXPECT_EQ(ref.scale_factor, 2);
    EXPECT_NE(ref.base, NR_EBX);
    const std::string code = text();
    EXPECT_NE(code.find("leal\t12(%ebx,%esi,4),"), std::string::npos) << code;
    // lea computes an offset and ignores segments, so fs must not appear there. It has to survive
    // in the reference, where the later memory access uses it.
    EXPECT_EQ(code.find("%fs"), std::string::npos) << "lea takes no segment\n" << code;
  }
  // An index alone becomes the base, shifted by its scale.
  struct alone_case {
    std::uint8_t scale;
    const char* code;
  };
  // Scales 0 and 1 both mean unscaled, so esi can move to the base unchanged. Scale 4 becomes a
  // shift by 2 and scale 8 a shift by 3, done in a new register so that esi keeps its value.
  for (const alone_case c : {alone_case{0, ""}, alone_case{1, ""}, alone_case{4, "shll\t$2,"},
                             alone_case{8, "shll\t$3,"}}) {
    SCOPED_TRACE(c.scale);
    tx86vecnode node(tnode_empty);
    clear_reference_location(node.location, LOC_REFERENCE, OS_32, 4, tvolatilityset{});
    node.location.reference = x86_reference(0, NR_ESI, c.scale, 0);
    node.location.reference.alignment = 4;
    node.add_register_index_to_reference(NR_ECX, longint_type, 4);
    const treference& ref = node.location.reference;
    if (c.scale <= 1) {
      EXPECT_EQ(ref.base, NR_ESI);
    } else {
      EXPECT_NE(ref.base, NR_ESI);
    }
    EXPECT_EQ(ref.index, NR_ECX);
    EXPECT_EQ(ref.scale_factor, 4);
    const std::string code = text();
    EXPECT_NE(code.find(c.code), std::string::npos) << code;
  }
  {
    tx86vecnode node(tnode_empty);
    clear_reference_location(node.location, LOC_REFERENCE, OS_32, 4, tvolatilityset{});
    // 3 is no scale an x86 address can hold and no power of two to shift by, so it must end in an
    // internal error instead of a wrong address.
    node.location.reference = x86_reference(0, NR_ESI, 3, 0);
    EXPECT_EQ(internal_error_of([&] { node.add_register_index_to_reference(NR_ECX, longint_type, 4); }),
              2008091401);
    text();
  }
}

}  // namespace
}  // namespace qxc

#endif
