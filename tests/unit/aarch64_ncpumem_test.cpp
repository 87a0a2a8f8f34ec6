// The AArch64 indexing and enclosing-frame nodes as the assembler text shows
// them: index registers scaled and extended by the addressing mode, other
// element sizes through a multiplication, and the frame register in place of
// the stack pointer.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cstdint>
#include <string>

#include "aarch64_run_fixture.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "cpu/aarch64/cpubase.h"
#include "cpu/aarch64/ncpumem.h"
#include "driver/globals.h"
#include "hlcg_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/pass_2.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc::testing_a64run {
namespace {

using testing_hlcg::ordinal_value;

// A value whose code is already in place.
class ncpumem_value_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncpumem_value_node, tcgnothingnode)

  ncpumem_value_node(const tlocation& loc, tdef* def) : preset(loc) {
    resultdef = def;
    expectloc = loc.kind;
  }
  explicit ncpumem_value_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  // The array and the index are already in place, so the address arithmetic in the text is the
  // work of the indexing node.
  void generate_code() override { location = preset; }

  tlocation preset;
};

class NcpuMemAArch64 : public AArch64RunFixture {
 protected:
  // qx_<name>(a: Pointer; i: index): the element a[i] of an array of
  // `element` from 0, as the text of the module.
  std::string element_text(const std::string& name, tdef* element, tdef* index_def) {
    tarraydef* array = array_of(99, element);
    ta64routinebuilder routine(declare_routine(name, int64_type, {{"a", void_pointer_type}, {"i", index_def}}));
    tlocation memory;
    clear_reference_location(memory, LOC_REFERENCE, OS_NO, 8, tvolatilityset{});
    // The array starts exactly where the pointer parameter points, with offset 0, so whatever is
    // added to the base in the final operand comes from the index.
    make_base_reference(memory.reference, routine.parameter_value(0), 0, no_temp_position, 8, tvolatilityset{});
    tlocation index;
    // The size is derived from the index type and carries its signedness: LongInt leads to sxtw
    // and LongWord to uxtw in the address.
    clear_location(index, LOC_REGISTER, tcgsize_of_type(index_def));
    index.register_ = routine.parameter_value(1);
    auto* node = new taarch64vecnode(new ncpumem_value_node(memory, array), new ncpumem_value_node(index, index_def));
    node->resultdef = element;
    TAsmList* saved = current_asmdata->current_list;
    current_asmdata->current_list = &routine.body;
    code_generation_failed = false;
    node->localswitches = current_settings.local_switches;
    generate_node_code(node);
    EXPECT_FALSE(code_generation_failed);
    // The indexing node yields just a reference. A load through it has to follow, since the shift
    // and the extension become visible in the operand of a memory access.
    const TRegister r = current_hlcg->new_integer_register(&routine.body, int64_type);
    // An element wider than a register cannot be loaded whole, so its first 8 bytes are read as an
    // Int64. The 12-byte record takes this path, while a byte or a Word is loaded as its own type.
    tdef* loaded = element->byte_size() <= 8 ? element : int64_type;
    treference ref = node->location.reference;
    current_hlcg->load_reference_to_register(&routine.body, loaded, int64_type, ref, r);
    current_asmdata->current_list = saved;
    delete node;
    routine.return_register(int64_type, r);
    routine.finish();
    return write_assembler_text();
  }
  // An array from 0 of the element, owned by the unit's table.
  tarraydef* array_of(asizeint high, tdef* element) {
    auto* array = create<tarraydef>(0, high, ptr_sint_type);
    // The definition is added to the table just when it has no owner yet, so it does not get a
    // second one.
    if (array->owner == nullptr) test_module->interface_symtable->add_definition(array);
    array->assign_element_def(element);
    return array;
  }
};

// The shift is the base-2 logarithm of the element size: 8-byte elements give #3 and 2-byte
// elements #1. A 64-bit index needs no extension and gets a plain lsl, while a 32-bit index is
// extended by its signedness in the same operand, with no separate instruction.
TEST_F(NcpuMemAArch64, AnIndexRegisterIsShiftedAndExtendedByTheAddressingMode) {
  struct mode_case {
    const char* name;
    tdef* element;
    tdef* index;
    const char* operand;
  };
  const mode_case cases[] = {
      {"qx_int64_by_int64", int64_type, int64_type, ", lsl #3]"},
      {"qx_int64_by_longint", int64_type, longint_type, ", sxtw #3]"},
      {"qx_int64_by_longword", int64_type, ulong_type, ", uxtw #3]"},
      {"qx_word_by_longint", word_type, longint_type, ", sxtw #1]"},
  };
  for (const mode_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = element_text(c.name, c.element, c.index);
    // The text is that of the whole module, so the search starts at the label of this routine and
    // cannot match anything that stands before it.
    const std::size_t body = text.find(std::string(c.name) + ":");
    ASSERT_NE(body, std::string::npos) << text;
    EXPECT_NE(text.find(c.operand, body), std::string::npos) << text.substr(body);
  }
}

// Elements of one byte need no shift. Writing a w register clears the upper half of its x
// register, so an unsigned 32-bit index can be used as the 64-bit register without uxtw.
TEST_F(NcpuMemAArch64, AByteIndexOfAnUnsignedWordUsesItsWholeRegister) {
  const std::string text = element_text("qx_byte_by_longword", byte_type, ulong_type);
  const std::size_t body = text.find("qx_byte_by_longword:");
  ASSERT_NE(body, std::string::npos);
  const std::string code = text.substr(body);
  EXPECT_EQ(code.find("uxtw"), std::string::npos) << code;
  EXPECT_NE(code.find("ldrb\tw"), std::string::npos) << code;
  EXPECT_NE(code.find(", x"), std::string::npos) << "the index as a 64-bit register\n" << code;
}

// The addressing mode can shift an index but not multiply it by 12, so the byte offset is computed
// first: element 5 lies at 60. The product is already in bytes, which is why no lsl may remain in
// the operand.
TEST_F(NcpuMemAArch64, TwelveByteElementsAreIndexedThroughAMultiplication) {
  trecorddef* twelve = record_of("$a64twelve", {longint_type, longint_type, longint_type});
  const std::string text = element_text("qx_twelve", twelve, int64_type);
  const std::size_t body = text.find("qx_twelve:");
  ASSERT_NE(body, std::string::npos);
  const std::string code = text.substr(body);
  EXPECT_NE(code.find("mul\t"), std::string::npos) << code;
  EXPECT_EQ(code.find("lsl #"), std::string::npos) << code;
}

TEST_F(NcpuMemAArch64, TheIndexRegisterIsUsableByElementSizeOnly) {
  struct usable_case {
    tdef* element;
    bool bitpacked;
    bool usable;
  };
  trecorddef* twelve = record_of("$a64twelve2", {longint_type, longint_type, longint_type});
  // Sizes 1 and 8 can be reached by a shift of 0 and 3, and 12 by none. The last case repeats the
  // byte element to show that bit packing alone rules the register out, as a packed element need
  // not start on a byte.
  for (const usable_case c : {usable_case{byte_type, false, true}, usable_case{int64_type, false, true},
                              usable_case{twelve, false, false}, usable_case{byte_type, true, false}}) {
    tarraydef* array = array_of(9, c.element);
    // array_of creates a new array on each call, so setting the option here does not affect the
    // other byte case.
    if (c.bitpacked) array->array_options.include(ado_IsBitPacked);
    tlocation none;
    clear_location(none, LOC_VOID, OS_NO);
    // No code is generated in this test, so operands without a location are enough; the answer
    // rests on the types of the node and its array.
    taarch64vecnode node(new ncpumem_value_node(none, array), new ncpumem_value_node(none, longint_type));
    node.resultdef = c.element;
    EXPECT_EQ(node.index_register_usable(OS_S32), c.usable) << c.element->byte_size() << " " << c.bitpacked;
  }
}

}  // namespace
}  // namespace qxc::testing_a64run

#endif
