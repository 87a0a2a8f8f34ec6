// The typed-constant builder's layouts as the assembler sees them: lists
// written through the GNU writer, assembled by the target's assembler and
// read back with objdump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "aasmcnst_assembled_fixture.h"
#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "fixturesystem.h"
#include "link/targets_init.h"
#include "nodetestkit.h"
#include "output/aggas.h"
#include "output/assemble.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_nodes;

namespace {

// Each case builds its constant with a builder of its own and seals it into a section named after
// the case. All sections then go through one assembler run, and each is compared byte by byte,
// padding included. Multi-byte values are expected lowest byte first.
TEST_F(AssembledTypedConstants, LayoutsAsAssembledBytes) {
  using tcbbytes = std::vector<std::uint8_t>;
  struct Case {
    // Serves as symbol name and section ending, so it must be unique and must not be the ending of
    // another case's name: the lookup takes the first section that matches.
    const char* name;
    // Emits the data and returns its type, which seal needs for the symbol and for finishing the
    // list.
    std::function<tdef*(ttai_typedconstbuilder*)> build;
    tcbbytes expected;
  };
  const std::vector<Case> cases{
      {"tcbaligned",
       [](ttai_typedconstbuilder* b) {
         // The four-byte integer is aligned to offset 4, so three zero bytes follow the first
         // field.
         trecorddef* r = record_of(4, {byte_type, longint_type});
         emit_record(b, r, {1, 0x0A0B0C0D});
         return r;
       },
       {0x01, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A}},
      {"tcbpacked",
       [](ttai_typedconstbuilder* b) {
         // With packing 1 the integer starts at offset 1 and the record takes five bytes.
         trecorddef* r = record_of(1, {byte_type, longint_type});
         emit_record(b, r, {1, 0x0A0B0C0D});
         return r;
       },
       {0x01, 0x0D, 0x0C, 0x0B, 0x0A}},
      {"tcbtail",
       [](ttai_typedconstbuilder* b) {
         // The fields end at offset 5, and the record is filled up to 8 so that its size is a
         // multiple of its alignment.
         trecorddef* r = record_of(4, {longint_type, byte_type});
         emit_record(b, r, {0x0A0B0C0D, 1});
         return r;
       },
       {0x0D, 0x0C, 0x0B, 0x0A, 0x01, 0, 0, 0}},
      {"tcbarray",
       [](ttai_typedconstbuilder* b) {
         trecorddef* r = record_of(4, {byte_type, longint_type});
         tdef* a = tarraydef::shared_array_of(r, 2);
         // The records are emitted while the array is open; at eight bytes each, the second starts
         // at offset 8.
         b->open_aggregate(a);
         emit_record(b, r, {1, 2});
         emit_record(b, r, {3, 4});
         b->close_aggregate(a);
         return a;
       },
       {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}},
      {"tcbbitpacked",
       [](ttai_typedconstbuilder* b) {
         // The integer follows the byte without a gap, giving five bytes.
         trecorddef* r = record_of(-2, {byte_type, longint_type});
         emit_record(b, r, {1, 2});
         return r;
       },
       {1, 2, 0, 0, 0}},
      {"tcbnested",
       [](ttai_typedconstbuilder* b) {
         trecorddef* outer = b->open_layout_record(shortstring(), 8, 1, 1, 8);
         b->add_sized_integer_constant(0x11, byte_type);
         // The inner record takes the eight-byte alignment of its integer, so seven zero bytes
         // come before it. It must be closed before the outer one.
         b->open_layout_record(shortstring(), 8, 1, 1, 8);
         b->add_sized_integer_constant(0x2122232425262728, int64_type);
         b->close_layout_record();
         b->close_layout_record();
         return outer;
       },
       {0x11, 0, 0, 0, 0, 0, 0, 0, 0x28, 0x27, 0x26, 0x25, 0x24, 0x23, 0x22, 0x21}},
      {"tcbplaceholder",
       [](ttai_typedconstbuilder* b) {
         trecorddef* r = b->open_layout_record(shortstring(), 1, 1, 1, 1);
         // Holds the place of a value not yet known: the 2 is supplied after the 7 has been added,
         // yet comes out in front of it. The placeholder is replaced and then freed here, before
         // the record is closed.
         ttypedconstplaceholder* count = b->add_value_placeholder(longint_type);
         b->add_sized_integer_constant(7, byte_type);
         count->replace(tai_const::new_int32(2), longint_type);
         free_object(count);
         b->close_layout_record();
         return r;
       },
       {2, 0, 0, 0, 7}},
  };
  for (const Case& c : cases) {
    ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder({tcalo_new_section});
    tdef* def = c.build(builder);
    // Also frees the builder, which must not be used afterwards.
    seal(builder, c.name, def);
  }
  const auto sections = assembled_sections();
  for (const Case& c : cases) EXPECT_EQ(section_ending_in(sections, c.name), c.expected) << c.name;
}

}  // namespace
