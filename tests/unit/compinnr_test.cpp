// Tests of the intrinsic numbers: the fixed values, the names tree dumps
// print for them, and their agreement with the registered intrinsic routines.
#include "nodes/compinnr.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "symbols/builtinsyms.h"
#include "symbols/symsym.h"
#include "symtable_fixture.h"

namespace qxc {
namespace {

// Numbers that compiled-unit files and the run-time library rely on.
static_assert(in_none == -1);
// These are checked while compiling, so a shifted constant stops the build before any test can
// run. The sampled numbers sit beside gaps that the name table below tests: 7 is named and 8 is
// not, 14 is named and 13 is not.
static_assert(in_lo_word == 1 && in_chr_byte == 7 && in_write_x == 14);
static_assert(in_unaligned_x == 54 && in_get_frame == 56);
static_assert(in_ismanagedtype_x == 99 && in_const_sqr == 100 && in_prefetch_var == 109);
static_assert(in_trunc_real == 120 && in_fma_float128 == 136);
static_assert(in_mmx_pcmpeqb == 200 && in_mmx_pcmpgtd == 205);
#if defined(QXC_CPU_I386)
// The two port and segment constants are asserted on i386 only. On other processors the test below
// expects number 10000 to have no name at all.
static_assert(in_x86_inportb == 10000 && in_x86_get_gs == 10013);
#endif
// Four bytes match the std::int32_t in which the cases below carry a number.
static_assert(sizeof(tinlinenumber) == 4);

// Probes both sides of the gaps in the numbering: 109 has a name and 110 has none, 119 has none
// and 120 has one. A constant moved by one position therefore fails twice, once for the name and
// once for the hole. 10014 must be unnamed on every processor, being one past the last i386 number
// tested.
TEST(InlineNumbers, DumpNamesFollowTheNumbers) {
  struct {
    std::int32_t number;
    const char* name;  // nil: the number is unused
  } const cases[] = {
      {-1, "in_none"},          {0, nullptr},           {1, "in_lo_word"},
      {7, "in_chr_byte"},       {8, nullptr},           {13, nullptr},
      {14, "in_write_x"},       {55, nullptr},          {56, "in_get_frame"},
      {97, "in_faraddr_x"},     {98, nullptr},          {99, "in_ismanagedtype_x"},
      {109, "in_prefetch_var"}, {110, nullptr},         {119, nullptr},
      {120, "in_trunc_real"},   {136, "in_fma_float128"}, {137, nullptr},
      {205, "in_mmx_pcmpgtd"},  {206, nullptr},
#if defined(QXC_CPU_I386)
      {10000, "in_x86_inportb"}, {10013, "in_x86_get_gs"},
#else
      {10000, nullptr},
#endif
      {10014, nullptr},
  };
  for (const auto& c : cases) {
    const char* name = inline_number_name(c.number);
    // An unused number must give a null pointer, not an empty string, so the pointer itself is
    // compared.
    if (c.name == nullptr) {
      EXPECT_EQ(name, nullptr) << c.number;
    } else {
      // ASSERT leaves the whole test at the first missing name, so later rows stay unchecked until
      // that one is repaired.
      ASSERT_NE(name, nullptr) << c.number;
      EXPECT_STREQ(name, c.name) << c.number;
    }
  }
}

// The intrinsic routines the system unit registers by number must carry the
// numbers of the node tree: the parser hands those numbers to intrinsic nodes.
class RegisteredIntrinsics : public testing_symtable::SymtableFixture {
 protected:
  // The order matters: the registry is reset before anything is registered, and
  // system_unit_symtable is set before create_intrinsic_symbols runs, because the test looks the
  // names up in that table.
  void SetUp() override {
    SymtableFixture::SetUp();
    reset_builtinsyms_state();
    symtable_stack = create<TSymtablestack>();
    system_unit_symtable = new_module("SYSTEM", 1)->interface_symtable;
    create_intrinsic_symbols();
  }

  // Undoes SetUp in reverse, with the base fixture last. Resetting the registry again keeps the
  // global state from reaching the next test.
  void TearDown() override {
    free_and_nil(symtable_stack);
    reset_builtinsyms_state();
    SymtableFixture::TearDown();
  }
};

// Looks up each routine by number and by name and requires one and the same symbol. If the numbers
// of LOW and HIGH were exchanged, both lookups would still succeed, but the pointers would differ.
TEST_F(RegisteredIntrinsics, EveryRegisteredNameHasItsNumber) {
  struct {
    const char* lookup_name;
    tinlinenumber number;
  } const registered[] = {
      {"ORD", in_ord_x},
      {"LENGTH", in_length_x},
      {"WRITE", in_write_x},
      {"WRITELN", in_writeln_x},
      {"READ", in_read_x},
      {"READLN", in_readln_x},
      {"CONCAT", in_concat_x},
      {"ASSIGNED", in_assigned_x},
      {"STR", in_str_x_string},
      {"OFS", in_ofs_x},
      {"SIZEOF", in_sizeof_x},
      {"TYPEOF", in_typeof_x},
      {"VAL", in_val_x},
      {"LOW", in_low_x},
      {"HIGH", in_high_x},
      {"SEG", in_seg_x},
      {"PRED", in_pred_x},
      {"SUCC", in_succ_x},
      {"INC", in_inc_x},
      {"DEC", in_dec_x},
      {"INCLUDE", in_include_x_y},
      {"EXCLUDE", in_exclude_x_y},
      {"BREAK", in_break},
      {"CONTINUE", in_continue},
      {"ASSERT", in_assert_x_y},
      {"ADDR", in_addr_x},
      {"TYPEINFO", in_typeinfo_x},
      {"SETLENGTH", in_setlength_x},
      {"FINALIZE", in_finalize_x},
      {"NEW", in_new_x},
      {"DISPOSE", in_dispose_x},
      {"EXIT", in_exit},
      {"COPY", in_copy_x},
      {"INITIALIZE", in_initialize_x},
      {"LEAVE", in_leave},
      {"CYCLE", in_cycle},
      {"SLICE", in_slice_x},
      {"UNALIGNED", in_unaligned_x},
      {"GET_FRAME", in_get_frame},
      {"PACK", in_pack_x_y_z},
      {"UNPACK", in_unpack_x_y_z},
      {"BITSIZEOF", in_bitsizeof_x},
      {"WRITESTR", in_writestr_x},
      {"READSTR", in_readstr_x},
      {"OBJCSELECTOR", in_objc_selector_x},
      {"OBJCENCODE", in_objc_encode_x},
      {"DEFAULT", in_default_x},
      {"ALIGNED", in_aligned_x},
      {"SETSTRING", in_setstring_x_y_z},
      {"INSERT", in_insert_x_y_z},
      {"DELETE", in_delete_x_y_z},
      {"GETTYPEKIND", in_gettypekind_x},
      {"ISMANAGEDTYPE", in_ismanagedtype_x},
  };
  // Ties the table's length to the count expected below; a newly registered routine needs a row
  // and a change to both figures.
  static_assert(sizeof(registered) / sizeof(registered[0]) == 53);
  for (const auto& r : registered) {
    tsyssym* sym = tsyssym::find_by_number(r.number);
    ASSERT_NE(sym, nullptr) << r.lookup_name;
    EXPECT_EQ(system_unit_symtable->find_plain(r.lookup_name), sym) << r.lookup_name;
  }

  // Nothing else is registered: every other number reaches the parser only
  // through the run-time library's declarations.
  std::int32_t registered_numbers = 0;
  // The rows above have already been found, so a total of 53 leaves no room for a further
  // registered number among the entries of inline_number_names. A number missing from that list
  // would not be noticed here.
  for (const tinlinenumbername& entry : inline_number_names)
    if (tsyssym::find_by_number(entry.number) != nullptr) ++registered_numbers;
  EXPECT_EQ(registered_numbers, 53);
  // The fixture collects internal errors in a list, so one raised during registration or lookup
  // shows up only through this check.
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
}

}  // namespace
}  // namespace qxc
