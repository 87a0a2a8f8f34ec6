// Shared set-up of the type-aware code-generator tests on the test machine:
// the standard integer, floating-point and pointer types the generator
// looks up by kind, an assembler data, and helpers that put values into
// registers and memory of the machine.
//
// `HlCgFixture`, the symbol-table fixture with the standard integer,
// floating-point and pointer types that the type-aware code generator looks
// up by kind, an assembler data, references to machine memory and a test
// machine whose frame register points at the session's temporaries.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen_fixture.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symtable_fixture.h"
#include "testcpu.h"

namespace qxc::testing_hlcg {

// The internal error `f` reports, not counted as an unexpected one.
template <class F>
std::int32_t error_of(F f) {
  const std::int32_t code = qxc_test::internal_error_of(f);
  testing_symtable::internal_errors.clear();
  return code;
}

inline Tconstexprint ordinal_value(std::int64_t v) { return constexprint_from_int64(v); }

constexpr TCgSize address_size = build_pointer_size == 8 ? OS_64 : OS_32;

// Where the machine's frame register points while a test runs: the
// temporaries of the session lie just below.
constexpr std::uint64_t frame_address = 0x800;

class HlCgFixture : public testing_symtable::SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    cgbase_initialisation();
    saved_assembler = target_assembler;
    saved_system = target_system;
    saved_settings = current_settings;
    target_assembler.label_prefix = ".L";
    data = create<TAsmData>(&module_name);
    current_asmdata = data;
    current_settings.local_switches.exclude(cs_check_overflow);
    saved_types = {byte_type, shortint_type, word_type, smallint_type, nullptr, longint_type, qword_type,
                   int64_type};
    saved_ulong = ulong_type;
    saved_reals = {s32real_type, s64real_type};
    saved_void_pointer = void_pointer_type;
    saved_ptr_sint = ptr_sint_type;
    saved_ptr_uint = ptr_uint_type;
    byte_type = u8 = keep(create<torddef>(u8bit, ordinal_value(0), ordinal_value(255), false));
    shortint_type = s8 = keep(create<torddef>(s8bit, ordinal_value(-128), ordinal_value(127), false));
    word_type = u16 = keep(create<torddef>(u16bit, ordinal_value(0), ordinal_value(65535), false));
    smallint_type = s16 = keep(create<torddef>(s16bit, ordinal_value(-32768), ordinal_value(32767), false));
    ulong_type = u32 = keep(create<torddef>(u32bit, ordinal_value(0), ordinal_value(UINT32_MAX), false));
    longint_type = s32 = keep(create<torddef>(s32bit, ordinal_value(INT32_MIN), ordinal_value(INT32_MAX), false));
    qword_type = u64 = keep(create<torddef>(u64bit, ordinal_value(0), constexprint_from_qword(UINT64_MAX), false));
    int64_type = s64 = keep(create<torddef>(s64bit, ordinal_value(INT64_MIN), ordinal_value(INT64_MAX), false));
    s32real_type = single_type = keep(create<tfloatdef>(s32real, false));
    s64real_type = double_type = keep(create<tfloatdef>(s64real, false));
    void_pointer_type = keep(create<tpointerdef>(u8, false));
    ptr_sint_type = build_pointer_size == 8 ? s64 : s32;
    ptr_uint_type = build_pointer_size == 8 ? u64 : u32;
  }
  void TearDown() override {
    for (std::int32_t code : testing_symtable::internal_errors) ADD_FAILURE() << "internal error " << code;
    byte_type = saved_types[0];
    shortint_type = saved_types[1];
    word_type = saved_types[2];
    smallint_type = saved_types[3];
    ulong_type = saved_ulong;
    longint_type = saved_types[5];
    qword_type = saved_types[6];
    int64_type = saved_types[7];
    s32real_type = saved_reals[0];
    s64real_type = saved_reals[1];
    void_pointer_type = saved_void_pointer;
    ptr_sint_type = saved_ptr_sint;
    ptr_uint_type = saved_ptr_uint;
    for (auto it = defs.rbegin(); it != defs.rend(); ++it) free_object(*it);
    current_asmdata = nullptr;
    free_object(data);
    target_assembler = saved_assembler;
    target_system = saved_system;
    current_settings = saved_settings;
    SymtableFixture::TearDown();
  }
  template <typename T>
  T* keep(T* def) {
    defs.push_back(def);
    return def;
  }
  // The standard integer of that many bytes and signedness.
  torddef* ordinal(int bytes, bool is_signed) {
    switch (bytes) {
      case 1: return is_signed ? s8 : u8;
      case 2: return is_signed ? s16 : u16;
      case 4: return is_signed ? s32 : u32;
      default: return is_signed ? s64 : u64;
    }
  }
  // The widest integer the compiler keeps in one register.
  torddef* native_unsigned() { return build_word_size == 8 ? u64 : u32; }
  // A reference with a base register loaded with `address`.
  treference memory_at(TAsmList* list, std::uint64_t address, std::uint8_t alignment) {
    TRegister base = current_cg->new_address_register(list, address_size);
    current_cg->load_constant_to_register(list, address_size, static_cast<aint>(address), base);
    treference ref;
    make_base_reference(ref, base, 0, no_temp_position, alignment, tvolatilityset());
    return ref;
  }
  // A machine of the byte order whose frame register is set.
  testing_cpu::ttestmachine machine_for(bool big, std::size_t memory_size = 0x1000) {
    testing_cpu::ttestmachine machine(big, memory_size);
    machine.write_register(testing_cpu::ttestbackend::frame_register(), frame_address);
    return machine;
  }
  void set_byte_order(bool big) { target_system.endian = big ? endian_big : endian_little; }

  shortstring module_name{"MYUNIT"};
  TAsmData* data = nullptr;
  tasminfo saved_assembler{};
  tsysteminfo saved_system{};
  tsettings saved_settings;
  std::vector<tdef*> defs;
  std::vector<torddef*> saved_types;
  std::vector<tfloatdef*> saved_reals;
  tdef* saved_void_pointer = nullptr;
  tdef* saved_ulong = nullptr;
  tdef* saved_ptr_sint = nullptr;
  tdef* saved_ptr_uint = nullptr;
  torddef *s8 = nullptr, *u8 = nullptr, *s16 = nullptr, *u16 = nullptr, *s32 = nullptr, *u32 = nullptr,
          *s64 = nullptr, *u64 = nullptr;
  tfloatdef *single_type = nullptr, *double_type = nullptr;
};

}  // namespace qxc::testing_hlcg
