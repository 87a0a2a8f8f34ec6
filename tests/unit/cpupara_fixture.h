// The parameter-manager tests of the back ends: location parts as rows
// ("reg OS_64 x0", "ref OS_S64 sp+16"), the built-in types of a Linux system
// unit, the build's tcpuparamanager as the current manager, and records,
// arrays and routines made of parameters of given types.
//
// (AArch64 and PowerPC64 builds) the build's `tcpuparamanager` over a Linux
// system unit, records, arrays and routines of given parameter types, and
// location parts as rows ("reg OS_64 r3", "ref OS_64 r1+96").
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "codegen/cgbase.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen_fixture.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "fixturesystem.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/cpubase.h"
#include "cpu/aarch64/cpupara.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/cpubase.h"
#include "cpu/x86/cpupara.h"
#elif defined(QXC_CPU_POWERPC64)
#include "cpu/powerpc64/cpubase.h"
#include "cpu/powerpc64/cpupara.h"
#include "cpu/powerpc64/ppcregtables.h"
#endif

namespace qxc::testing_cpupara {

// One location part as a row: kind, size, the register (or a memory
// part's base register) and the memory part's offset.
struct cpupara_partrow {
  qxc::TCGLoc kind;
  qxc::TCgSize size;
  const char* where;
  std::int64_t offset = 0;
};

inline const char* cpupara_kind_name(qxc::TCGLoc kind) {
  switch (kind) {
    case qxc::LOC_VOID: return "void";
    case qxc::LOC_REGISTER: return "reg";
    case qxc::LOC_FPUREGISTER: return "fpureg";
    case qxc::LOC_MMREGISTER: return "mmreg";
    case qxc::LOC_REFERENCE: return "ref";
    default: return "other";
  }
}

inline std::string cpupara_row_text(qxc::TCGLoc kind, qxc::TCgSize size, const std::string& where,
                                    std::int64_t offset) {
  std::string text = std::string(cpupara_kind_name(kind)) + " " + qxc::tcgsize_name(size).str() + " " + where;
  if (kind == qxc::LOC_REFERENCE) text += "+" + std::to_string(offset);
  return text;
}

inline std::vector<std::string> cpupara_rows(const qxc::TCGPara& location) {
  std::vector<std::string> rows;
  for (const qxc::TCGParaLocation* part = location.first_part; part != nullptr; part = part->next) {
    if (part->loc == qxc::LOC_REFERENCE)
      rows.push_back(cpupara_row_text(part->loc, part->size,
                                      qxc::assembler_name_of_register(part->reference.base).str(),
                                      part->reference.offset));
    else if (part->loc == qxc::LOC_VOID)
      rows.push_back(cpupara_row_text(part->loc, part->size, "-", 0));
    else
      rows.push_back(cpupara_row_text(part->loc, part->size,
                                      qxc::assembler_name_of_register(part->register_).str(), 0));
  }
  return rows;
}

inline std::vector<std::string> cpupara_rows(std::initializer_list<cpupara_partrow> expected) {
  std::vector<std::string> rows;
  for (const cpupara_partrow& r : expected) rows.push_back(cpupara_row_text(r.kind, r.size, r.where, r.offset));
  return rows;
}

// The build's parameter manager over a Linux system unit, little-endian and
// with the C-like conventions of the real start-up; the ABI is the derived
// fixture's.  Internal errors left over at the end fail the test.
class CpuParaFixture : public testing_nodes::SystemUnitFixture {
 protected:
  void SetUp() override {
    SystemUnitFixture::SetUp();
    qxc::symtable_stack->push_table(test_module->interface_symtable);
    saved_c_like_ = qxc::c_like_conventions;
    qxc::c_like_conventions = qxc::tproccalloptions{qxc::pocall_cdecl, qxc::pocall_cppdecl, qxc::pocall_mwpascal,
                                                    qxc::pocall_sysv_abi_cdecl, qxc::pocall_ms_abi_cdecl};
    qxc::target_system.endian = qxc::endian_little;
    manager = qxc::create<qxc::tcpuparamanager>();
    saved_manager_ = qxc::paramanager;
    qxc::paramanager = manager;
  }
  void TearDown() override {
    qxc::paramanager = saved_manager_;
    qxc::free_object(manager);
    for (qxc::tprocdef* d : routines_) qxc::free_object(d);
    qxc::c_like_conventions = saved_c_like_;
    for (std::int32_t code : testing_symtable::internal_errors) ADD_FAILURE() << "internal error " << code;
    SystemUnitFixture::TearDown();
  }

  template <class T>
  T* owned(T* def) {
    test_module->interface_symtable->add_definition(def);
    return def;
  }
  qxc::trecorddef* record_of(std::initializer_list<qxc::tdef*> fields) {
    auto* table = qxc::create<qxc::trecordsymtable>("R", qxc::current_settings.record_packing, 1, 1);
    qxc::trecorddef* record = qxc::crecorddef->construct(qxc::shortstring("R"), table);
    int n = 0;
    for (qxc::tdef* type : fields) record->append_field(qxc::shortstring(("F" + std::to_string(++n)).c_str()), type);
    return record;
  }
  // n longints: a record of 4 * n bytes without floats.
  qxc::trecorddef* longint_record(int n) {
    auto* table = qxc::create<qxc::trecordsymtable>("R", qxc::current_settings.record_packing, 1, 1);
    qxc::trecorddef* record = qxc::crecorddef->construct(qxc::shortstring("R"), table);
    for (int i = 0; i < n; ++i)
      record->append_field(qxc::shortstring(("F" + std::to_string(i)).c_str()), qxc::longint_type);
    return record;
  }
  qxc::tarraydef* array_of(qxc::tdef* element, qxc::asizeint count) {
    qxc::tarraydef* a = qxc::carraydef->construct(0, count - 1, qxc::longint_type);
    a->assign_element_def(element);
    return a;
  }
  // Bounds 0..-1 of a static array: no elements.
  qxc::tarraydef* empty_array() {
    qxc::tarraydef* a = array_of(qxc::longint_type, 1);
    a->high_range = -1;
    return a;
  }
  qxc::tarraydef* array_of_const() {
    qxc::tarraydef* a = qxc::tarraydef::construct_open();
    a->assign_element_def(qxc::longint_type);
    a->array_options.include(qxc::ado_IsArrayOfConst);
    return a;
  }

  struct tparam {
    qxc::tdef* type;
    qxc::tvarspez spez = qxc::vs_value;
    qxc::tvaroptions options = {};
  };
  qxc::tprocdef* routine(std::initializer_list<tparam> parameters,
                         qxc::tproccalloption convention = qxc::pocall_register, qxc::tdef* result = nullptr) {
    return routine_of_params(std::vector<tparam>(parameters), convention, result);
  }
  qxc::tprocdef* routine_of(const std::vector<qxc::tdef*>& types,
                            qxc::tproccalloption convention = qxc::pocall_register, qxc::tdef* result = nullptr) {
    std::vector<tparam> parameters;
    for (qxc::tdef* type : types) parameters.push_back({type});
    return routine_of_params(parameters, convention, result);
  }
  static std::vector<qxc::tdef*> repeated(qxc::tdef* type, int n) {
    return std::vector<qxc::tdef*>(static_cast<std::size_t>(n), type);
  }
  static std::vector<qxc::tdef*> joined(std::vector<qxc::tdef*> a, const std::vector<qxc::tdef*>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  static const qxc::TCGPara& location_of(qxc::tprocdef* def, int i, qxc::tcallercallee side) {
    qxc::tparavarsym* para = def->parameter_at(i);
    return side == qxc::callerside ? *para->caller_loc : *para->callee_loc;
  }

  qxc::tcpuparamanager* manager = nullptr;

 private:
  qxc::tprocdef* routine_of_params(const std::vector<tparam>& parameters, qxc::tproccalloption convention,
                                   qxc::tdef* result) {
    qxc::tprocdef* def = qxc::create<qxc::tprocdef>(2, false);
    routines_.push_back(def);
    def->result_def = result != nullptr ? result : qxc::void_type;
    def->calling_convention = convention;
    std::uint16_t n = 0;
    for (const tparam& p : parameters) {
      ++n;
      auto* para = qxc::create<qxc::tparavarsym>(("P" + std::to_string(n)).c_str(), n, p.spez, p.type, p.options);
      def->parameter_table->insert_symbol(para, false);
    }
    def->rebuild_parameter_list();
    return def;
  }

  std::vector<qxc::tprocdef*> routines_;
  qxc::tparamanager* saved_manager_ = nullptr;
  qxc::tproccalloptions saved_c_like_;
};

}  // namespace qxc::testing_cpupara
