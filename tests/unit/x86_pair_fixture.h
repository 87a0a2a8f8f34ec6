// The kit of the 64-bit pair tests (i386 build): an x86 code generator with
// its integer and vector allocators as the current one, a temporary area,
// a routine, the i386 parameter manager, and a type-aware generator whose range check of a 32-bit half
// is written into the list as a comment; the list's text shows labels,
// comments and the allocation marks of the flags register between the
// instructions.
#pragma once

#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>
#include <functional>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/cg64.h"
#include "codegen/hlcg2ll.h"
#include "codegen/paramgr.h"
#include "codegen/tgobj.h"
#include "cpu/x86/cgx86.h"
#include "cpu/x86/cpupi.h"
#include "cpu/x86/rgcpu.h"
#include "driver/constint.h"
#include "driver/globals.h"
#include "symbols/symdef.h"
#include "x86_fixture.h"

namespace qxc_test {

// MMX loads and stores are written as movq.
class x86pair_test_generator : public qxc::tcgx86 {
  QXC_CLASS(x86pair_test_generator, qxc::tcgx86)

  void load_reference_to_mm_register(qxc::TAsmList* list, qxc::TCgSize, qxc::TCgSize, const qxc::treference& ref,
                                     qxc::TRegister r, qxc::pmmshuffle) override {
    list->append_item(qxc::taicpu::create_with_reference_then_register(qxc::A_MOVQ, qxc::S_NO, ref, r));
  }
  void store_mm_register_to_reference(qxc::TAsmList* list, qxc::TCgSize, qxc::TCgSize, qxc::TRegister r,
                                      const qxc::treference& ref, qxc::pmmshuffle) override {
    list->append_item(qxc::taicpu::create_with_register_then_reference(qxc::A_MOVQ, qxc::S_NO, r, ref));
  }
};

// Range checks are noted as "check <from kind> [low,high] <location> to
// <to kind>", the 32-bit field operations as "field load|store|const
// <offset> bit <start> length <length>".
class x86pair_test_hlcg : public qxc::thlcg2ll {
  QXC_CLASS(x86pair_test_hlcg, qxc::thlcg2ll)

  void emit_range_check(qxc::TAsmList* list, const qxc::tlocation& loc, qxc::tdef* fromdef,
                        qxc::tdef* todef) override;
  void load_memory_bitfield_to_register(qxc::TAsmList* list, qxc::tdef* fielddef, qxc::tdef* todef,
                                        const qxc::tsubsetreference& sref, qxc::TRegister r) override;
  void store_register_to_memory_bitfield(qxc::TAsmList* list, qxc::tdef* fromdef, qxc::tdef* fielddef,
                                         qxc::TRegister r, const qxc::tsubsetreference& sref) override;
  void load_constant_to_memory_bitfield(qxc::TAsmList* list, qxc::tdef* fielddef, qxc::aint value,
                                        const qxc::tsubsetreference& sref) override;
};

class X86PairFixture : public X86WriterFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The text of what the operation appends.
  std::string listing(const std::function<void()>& operation);

  qxc::torddef* ordinal(qxc::tordtype kind, std::int64_t low, std::uint64_t high, bool high_unsigned = false);

  x86pair_test_generator* cg = nullptr;
  qxc::tcpuprocinfo* routine = nullptr;
  qxc::TAsmList list;
  qxc::torddef* s32 = nullptr;
  qxc::torddef* u32 = nullptr;
  qxc::torddef* s64 = nullptr;
  qxc::torddef* u64 = nullptr;

 private:
  qxc::tsettings saved_settings_;
  qxc::tprocinfo* saved_procinfo_ = nullptr;
  qxc::tcg* saved_cg_ = nullptr;
  qxc::thlcgobj* saved_hlcg_ = nullptr;
  qxc::ttgobj* saved_tg_ = nullptr;
  qxc::tdef* saved_ulong_ = nullptr;
  qxc::ttgobj* tg_ = nullptr;
  qxc::tparamanager* saved_manager_ = nullptr;
  qxc::tparamanager* manager_ = nullptr;
  x86pair_test_hlcg* hlcg_ = nullptr;
  std::vector<qxc::TObject*> owned_;
};

}  // namespace qxc_test

#endif
