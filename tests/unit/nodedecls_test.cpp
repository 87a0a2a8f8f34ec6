// The node class headers together in one file (each unit's .cpp checks its
// own header alone), and the names that tree dumps print for conversions.
#include <gtest/gtest.h>

#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"

namespace qxc {
namespace {

TEST(ConversionDumpNames, NameTablesFollowTheirEnumerations) {
  struct {
    const char* shown;
    const char* expected;
  } const cases[] = {
      {tconverttype_names[tc_none], "tc_none"},
      {tconverttype_names[tc_int_2_int], "tc_int_2_int"},
      {tconverttype_names[tc_proc_2_procvar], "tc_proc_2_procvar"},
      {tconverttype_names[tc_arrayconstructor_2_dynarray], "tc_arrayconstructor_2_dynarray"},
      {ttypeconvnodeflag_names[tcnf_proc_2_procvar_2_voidpointer], "tcnf_proc_2_procvar_2_voidpointer"},
      {ttypeconvnodeflag_names[tcnf_proc_2_procvar_get_offset_only], "tcnf_proc_2_procvar_get_offset_only"},
      {taddrnodeflag_names[anf_ofs], "anf_ofs"},
      {taddrnodeflag_names[anf_typedaddr], "anf_typedaddr"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.shown, c.expected);
}

}  // namespace
}  // namespace qxc
